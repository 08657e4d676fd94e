// uigen: the one source of the data-described dialogs (dialogs.src) made
// into the two things that must agree: the library's dialog table with its
// control records, and the dialog templates of the UI resource modules.
//
// Usage:
//   uigen tables <dialogs.src> <output.cpp>
//       writes the dialog table rows (committed in the settings library;
//       a test checks that the committed file is what uigen writes)
//   uigen script <dialogs.src> <strings.rcs> <output.rcs> [<part.rcs> ...]
//       writes the resource script of one language's UI resource module:
//       the strings script, each further part as it stands, then a dialog
//       template per dialog whose texts come from that language's strings
//
// Source format: one statement a line; '#' starts a comment; fields are
// words or name=value pairs, numbers decimal or 0x hex.
//
//   DIALOG <id> <symbol> key=<name key> flags=<n> help=<help id>
//          caption=<string id> [size=<cx>,<cy>]
//     a dialog record and its template; symbol "-" makes a template
//     without a record (a window the driver makes itself)
//   CONTROL <id> <symbol> key=<name key> type=<type code> help=<help id>
//          [text=<string id>] [hint=<string id>] [info=<string id>]
//          [locked=<string id>] [home=<id>] [partner=<id>] [group=<kind>]
//          [flags=<n>] [extra=<u16>,...] [class=<window class>] [lines]
//          [readonly] [scroll]
//          [at=<x>,<y>,<cx>,<cy>] [height=<cy>] [absent]
//     a control record and its control: class and style follow the type
//     (tools/uigen/control_classes.h); "lines" makes an edit multi-line;
//     "readonly" makes it read-only and "scroll" gives it a vertical bar
//     (a box of lines longer than it shows);
//     "height" gives a control laid out in the flow (no "at") a height of
//     its own, such as a list as high as the entries it is to show;
//     "extra" is the control's extra block as 16-bit words (its kind
//     first, or the item ids of a type-49 list); "absent" makes the record
//     without a control in this model's templates (a variant of a control
//     that the table keeps for the models whose templates hold it: the
//     dialog engine passes over a record whose window is missing)
//     PAGE text=<string id> [controls=<id>,...]
//       (after a tab control, type 104) a page of its tabs: the text of its
//       tab and the controls shown while it is selected; the pages make the
//       control's extra block of kind 6
//     LINK <control id> step=<n>
//       (after any other control) a control of the dialog that the control
//       steps by n each time it repeats; the links make its extra block of
//       kind 5
//   STATIC <id> text=<string id> [at=...]
//   BUTTON <id> text=<string id> [at=...]
//     a control of the template only (a text, or OK, Cancel and Help)
//   END
//     ends the dialog
//   MESSAGE <id> <symbol> text=<string id>
//     a row of the message table: a message the description's rules name
//     by its symbol, shown with the text of that string
//
// Controls without "at" are laid out one under the other, below any placed
// ones, 30 pixels in from the left so that a lock icon fits before them.
//
// Errors are reported as "<source>:<line>: <message>" with exit status 1,
// and no output is written.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control_classes.h"

namespace {

// Dialog flags of the pages: of the document and device sheets, and of
// the sheets of sub-pages.
constexpr uint32_t kPageFlags = 0x33;
// Dialog flags of the file dialogs that the system shows in its own
// Explorer-style form: their records have no template.
constexpr uint32_t kExplorerFileDialogs = 0x3F00;

struct Failure {
  int line;
  std::string message;
};

// A page of a tab control: the string id of its tab and its control ids.
struct Page {
  int line = 0;
  uint32_t text = 0;
  std::vector<uint32_t> controls;
};

// A control that a repeat button steps, and by how much.
struct Link {
  int line = 0;
  uint32_t id = 0;
  int32_t step = 0;
};

struct Control {
  int line = 0;
  bool record = true;  // false: a STATIC or BUTTON of the template only
  uint32_t id = 0;
  std::string symbol;
  std::string className;  // template-only controls and class overrides
  uint32_t key = 0, type = 0, help = 0, text = 0, hint = 0, info = 0, locked = 0, home = 0;
  int32_t partner = 0, group = 0;
  uint32_t flags = 0;
  bool lines = false;
  bool readOnly = false;
  bool scroll = false;
  bool absent = false;  // a record without a control in the templates
  bool placed = false;
  int32_t at[4] = {};
  int32_t height = 0;  // in the flow: the control's own height, 0 for its type's
  std::vector<uint32_t> extra;
  std::vector<Page> pages;
  std::vector<Link> links;
};

// The extra block kinds that the PAGE and LINK statements make.
constexpr uint32_t kLinkBlockKind = 5;
constexpr uint32_t kPageBlockKind = 6;
constexpr uint32_t kTabControlType = 104;

struct Message {
  int line = 0;
  uint32_t id = 0;
  std::string symbol;
  uint32_t text = 0;
};

struct Dialog {
  int line = 0;
  uint32_t id = 0;
  std::string symbol;  // "-": template only
  uint32_t key = 0, flags = 0, help = 0, caption = 0;
  int32_t size[2] = {300, 0};
  std::vector<Control> controls;
};

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line.substr(0, line.find('#')));
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

uint32_t Number(const std::string& text, int line, uint32_t maximum) {
  size_t used = 0;
  unsigned long long value = 0;
  try {
    value = std::stoull(text, &used, 0);
  } catch (...) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value > maximum) throw Failure{line, "bad number '" + text + "'"};
  return static_cast<uint32_t>(value);
}

int32_t Signed16(const std::string& text, int line) {
  int32_t sign = 1;
  std::string digits = text;
  if (!digits.empty() && digits[0] == '-') {
    sign = -1;
    digits.erase(0, 1);
  }
  return sign * static_cast<int32_t>(Number(digits, line, 0x7FFF));
}

std::vector<uint32_t> NumberList(const std::string& text, int line, uint32_t maximum) {
  std::vector<uint32_t> values;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ',')) values.push_back(Number(part, line, maximum));
  return values;
}

// The tallest control the flow lays out with a height of its own.
constexpr uint32_t kMaxFlowHeight = 0x7FFF;

void ReadBox(const std::string& text, int line, int32_t* box, size_t count) {
  std::vector<uint32_t> v = NumberList(text, line, 0x7FFF);
  if (v.size() != count) throw Failure{line, "expected " + std::to_string(count) + " numbers in '" + text + "'"};
  for (size_t i = 0; i < count; ++i) box[i] = static_cast<int32_t>(v[i]);
}

bool IsSymbol(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

Control ReadControl(const std::vector<std::string>& w, int line) {
  Control c;
  c.line = line;
  c.record = w[0] == "CONTROL";
  size_t first = c.record ? 3 : 2;
  if (w.size() < first) throw Failure{line, "expected the control's id" + std::string(c.record ? " and symbol" : "")};
  c.id = Number(w[1], line, 0xFFFF);
  if (c.record) {
    c.symbol = w[2];
    if (!IsSymbol(c.symbol)) throw Failure{line, "bad symbol '" + c.symbol + "'"};
  } else {
    c.className = w[0] == "STATIC" ? "Static" : "Button";
  }
  std::set<std::string> seen;
  for (size_t i = first; i < w.size(); ++i) {
    const std::string& f = w[i];
    size_t eq = f.find('=');
    std::string name = f.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : f.substr(eq + 1);
    if (!seen.insert(name).second) throw Failure{line, "field " + name + " given twice"};
    if (name == "text") {
      c.text = Number(value, line, 0xFFFF);
    } else if (name == "at") {
      ReadBox(value, line, c.at, 4);
      c.placed = true;
    } else if (!c.record) {
      throw Failure{line, "a template-only control takes only text and at"};
    } else if (name == "key") {
      c.key = Number(value, line, 0xFFFF);
    } else if (name == "type") {
      c.type = Number(value, line, 0xFFFF);
    } else if (name == "help") {
      c.help = Number(value, line, 0xFFFF);
    } else if (name == "hint") {
      c.hint = Number(value, line, 0xFFFF);
    } else if (name == "info") {
      c.info = Number(value, line, 0xFFFF);
    } else if (name == "locked") {
      c.locked = Number(value, line, 0xFFFF);
    } else if (name == "home") {
      c.home = Number(value, line, 0xFFFF);
    } else if (name == "partner") {
      c.partner = Signed16(value, line);
    } else if (name == "group") {
      c.group = Signed16(value, line);
    } else if (name == "flags") {
      c.flags = Number(value, line, 0xFFFFFFFFu);
    } else if (name == "extra") {
      c.extra = NumberList(value, line, 0xFFFF);
      if (c.extra.empty()) throw Failure{line, "an empty extra block"};
    } else if (name == "class") {
      if (!IsSymbol(value)) throw Failure{line, "bad class '" + value + "'"};
      c.className = value;
    } else if (name == "height") {
      c.height = static_cast<int32_t>(Number(value, line, kMaxFlowHeight));
      if (c.height == 0) throw Failure{line, "a height of 0"};
    } else if (name == "lines" && eq == std::string::npos) {
      c.lines = true;
    } else if (name == "readonly" && eq == std::string::npos) {
      c.readOnly = true;
    } else if (name == "scroll" && eq == std::string::npos) {
      c.scroll = true;
    } else if (name == "absent" && eq == std::string::npos) {
      c.absent = true;
    } else {
      throw Failure{line, "unknown field '" + f + "'"};
    }
  }
  if (c.record) {
    if (seen.count("key") == 0 || seen.count("type") == 0 || seen.count("help") == 0) {
      throw Failure{line, "a control record needs key, type and help"};
    }
    if (uigen::FindControlClass(static_cast<uint16_t>(c.type)) == nullptr) {
      throw Failure{line, "type " + std::to_string(c.type) + " has no window class"};
    }
    if (c.absent && c.placed) throw Failure{line, "an absent control has no place in the template"};
  }
  if (c.placed && c.height != 0) throw Failure{line, "a placed control takes its height from at"};
  return c;
}

// A PAGE statement, added to the tab control `c`.
void ReadPage(const std::vector<std::string>& w, int line, Control* c) {
  if (c->type != kTabControlType) throw Failure{line, "a PAGE follows only a tab control (type 104)"};
  if (!c->extra.empty() || !c->links.empty()) throw Failure{line, "a control with an extra block or links takes no PAGE"};
  Page page;
  page.line = line;
  std::set<std::string> seen;
  for (size_t i = 1; i < w.size(); ++i) {
    size_t eq = w[i].find('=');
    std::string name = w[i].substr(0, eq);
    std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
    if (eq == std::string::npos) throw Failure{line, "unknown field '" + w[i] + "'"};
    if (!seen.insert(name).second) throw Failure{line, "field " + name + " given twice"};
    if (name == "text") {
      page.text = Number(value, line, 0xFFFF);
    } else if (name == "controls") {
      page.controls = NumberList(value, line, 0xFFFF);
    } else {
      throw Failure{line, "unknown field '" + w[i] + "'"};
    }
  }
  if (seen.count("text") == 0) throw Failure{line, "a PAGE needs text"};
  if (c->pages.size() >= 0x7FFF) throw Failure{line, "too many pages"};
  c->pages.push_back(std::move(page));
}

// A LINK statement, added to the control `c`.
void ReadLink(const std::vector<std::string>& w, int line, Control* c) {
  if (c->type == kTabControlType) throw Failure{line, "a tab control takes PAGE, not LINK"};
  if (!c->extra.empty()) throw Failure{line, "a control with an extra block takes no LINK"};
  if (w.size() != 3 || w[2].rfind("step=", 0) != 0) throw Failure{line, "expected LINK <control id> step=<n>"};
  Link link;
  link.line = line;
  link.id = Number(w[1], line, 0xFFFF);
  link.step = Signed16(w[2].substr(5), line);
  if (c->links.size() >= 0x7FFF) throw Failure{line, "too many links"};
  c->links.push_back(link);
}

// At a dialog's END: every page and link names a control of the dialog
// (a link a control record, which has an item to step).
void CheckPagesAndLinks(const Dialog& d) {
  auto find = [&](uint32_t id) -> const Control* {
    for (const Control& c : d.controls) {
      if (c.id == id) return &c;
    }
    return nullptr;
  };
  for (const Control& c : d.controls) {
    for (const Page& p : c.pages) {
      for (uint32_t id : p.controls) {
        if (find(id) == nullptr) throw Failure{p.line, "page control " + std::to_string(id) + " is not in the dialog"};
      }
    }
    for (const Link& l : c.links) {
      const Control* target = find(l.id);
      if (target == nullptr || !target->record) {
        throw Failure{l.line, "linked control " + std::to_string(l.id) + " is no control record of the dialog"};
      }
    }
  }
}

Dialog ReadDialogHead(const std::vector<std::string>& w, int line) {
  Dialog d;
  d.line = line;
  if (w.size() < 3) throw Failure{line, "expected the dialog's id and symbol"};
  d.id = Number(w[1], line, 0xFFFF);
  if (d.id == 0) throw Failure{line, "dialog id 0"};
  d.symbol = w[2];
  if (d.symbol != "-" && !IsSymbol(d.symbol)) throw Failure{line, "bad symbol '" + d.symbol + "'"};
  std::set<std::string> seen;
  for (size_t i = 3; i < w.size(); ++i) {
    size_t eq = w[i].find('=');
    if (eq == std::string::npos) throw Failure{line, "unknown field '" + w[i] + "'"};
    std::string name = w[i].substr(0, eq);
    std::string value = w[i].substr(eq + 1);
    if (!seen.insert(name).second) throw Failure{line, "field " + name + " given twice"};
    if (name == "key") {
      d.key = Number(value, line, 0xFFFF);
    } else if (name == "flags") {
      d.flags = Number(value, line, 0xFFFF);
    } else if (name == "help") {
      d.help = Number(value, line, 0xFFFFFFFFu);
    } else if (name == "caption") {
      d.caption = Number(value, line, 0xFFFF);
    } else if (name == "size") {
      ReadBox(value, line, d.size, 2);
    } else {
      throw Failure{line, "unknown field '" + w[i] + "'"};
    }
  }
  if (d.symbol != "-" && (seen.count("key") == 0 || seen.count("help") == 0)) {
    throw Failure{line, "a dialog record needs key and help"};
  }
  return d;
}

Message ReadMessage(const std::vector<std::string>& w, int line) {
  Message m;
  m.line = line;
  if (w.size() != 4) throw Failure{line, "expected the message's id, symbol and text"};
  m.id = Number(w[1], line, 0xFFFF);
  if (m.id == 0) throw Failure{line, "message id 0"};
  m.symbol = w[2];
  if (!IsSymbol(m.symbol)) throw Failure{line, "bad symbol '" + m.symbol + "'"};
  if (w[3].rfind("text=", 0) != 0) throw Failure{line, "unknown field '" + w[3] + "'"};
  m.text = Number(w[3].substr(5), line, 0xFFFF);
  return m;
}

std::vector<Dialog> ReadSource(std::istream& in, std::vector<Message>* messages) {
  std::vector<Dialog> dialogs;
  std::set<uint32_t> ids;
  std::set<uint32_t> messageIds;
  bool open = false;
  int line = 0;
  for (std::string text; std::getline(in, text);) {
    ++line;
    std::vector<std::string> w = Words(text);
    if (w.empty()) continue;
    if (w[0] == "DIALOG") {
      if (open) throw Failure{line, "DIALOG before END"};
      dialogs.push_back(ReadDialogHead(w, line));
      if (!ids.insert(dialogs.back().id).second) throw Failure{line, "dialog given twice"};
      open = true;
    } else if (w[0] == "CONTROL" || w[0] == "STATIC" || w[0] == "BUTTON") {
      if (!open) throw Failure{line, w[0] + " outside a dialog"};
      Control c = ReadControl(w, line);
      if (c.record && dialogs.back().symbol == "-") throw Failure{line, "a control record in a template-only dialog"};
      for (const Control& other : dialogs.back().controls) {
        if (other.id == c.id && c.id != 0xFFFF) throw Failure{line, "control " + std::to_string(c.id) + " given twice"};
      }
      dialogs.back().controls.push_back(std::move(c));
    } else if (w[0] == "PAGE" || w[0] == "LINK") {
      if (!open || dialogs.back().controls.empty() || !dialogs.back().controls.back().record) {
        throw Failure{line, w[0] + " without a control record before it"};
      }
      Control* c = &dialogs.back().controls.back();
      if (w[0] == "PAGE") {
        ReadPage(w, line, c);
      } else {
        ReadLink(w, line, c);
      }
    } else if (w[0] == "END") {
      if (!open) throw Failure{line, "END outside a dialog"};
      CheckPagesAndLinks(dialogs.back());
      open = false;
    } else if (w[0] == "MESSAGE") {
      if (open) throw Failure{line, "MESSAGE inside a dialog"};
      messages->push_back(ReadMessage(w, line));
      if (!messageIds.insert(messages->back().id).second) throw Failure{line, "message given twice"};
    } else {
      throw Failure{line, "unknown statement " + w[0]};
    }
  }
  if (open) throw Failure{line, "the last dialog has no END"};
  return dialogs;
}

// ---- The dialog table rows.

std::string TablesSource(const std::vector<Dialog>& dialogs, const std::vector<Message>& messages,
                         const std::string& sourceName) {
  std::ostringstream out;
  out << "// Generated by uigen from " << sourceName << "; do not edit. The dialog table\n"
      << "// template and the control records of each dialog, and the message table;\n"
      << "// the same source gives the dialog templates of the UI resource modules.\n"
      << "#include <iterator>\n\n#include \"items/item_table.h\"\n#include \"items/name_tables.h\"\n\nnamespace {\n"
      << "\n// The extra blocks that hold rows (kind 5, a repeat button's linked controls,\n"
      << "// and kind 6, a tab control's pages): the kind, the row count and the rows.\n"
      << "struct RowsBlock {\n  uint16_t kind;\n  int16_t count;\n  const void* rows;\n};\n"
      << "struct LinkRow {\n  uint16_t controlId;\n  uint16_t unused;\n  int16_t increment;\n};\n"
      << "struct PageRow {\n  uint16_t stringId;\n  int16_t count;\n  const uint16_t* ids;\n};\n"
      << "static_assert(sizeof(RowsBlock) == 16 && sizeof(LinkRow) == 6 && sizeof(PageRow) == 16);\n";
  size_t records = 0;
  size_t controls = 0;
  for (const Dialog& d : dialogs) {
    if (d.symbol == "-") continue;
    ++records;
    for (const Control& c : d.controls) {
      if (!c.record) continue;
      std::string name = std::to_string(d.id) + "_" + std::to_string(c.id);
      if (!c.extra.empty()) {
        out << "\nuint16_t kExtra" << name << "[] = {";
        for (size_t i = 0; i < c.extra.size(); ++i) out << (i ? ", " : "") << c.extra[i];
        out << "};";
      } else if (!c.pages.empty()) {
        for (size_t p = 0; p < c.pages.size(); ++p) {
          if (c.pages[p].controls.empty()) continue;
          out << "\nconst uint16_t kPage" << name << "_" << p << "[] = {";
          for (size_t i = 0; i < c.pages[p].controls.size(); ++i) out << (i ? ", " : "") << c.pages[p].controls[i];
          out << "};";
        }
        out << "\nconst PageRow kPages" << name << "[] = {";
        for (size_t p = 0; p < c.pages.size(); ++p) {
          const Page& page = c.pages[p];
          out << (p ? ", " : "") << "{" << page.text << ", " << page.controls.size() << ", "
              << (page.controls.empty() ? "nullptr" : "kPage" + name + "_" + std::to_string(p)) << "}";
        }
        out << "};\nRowsBlock kExtra" << name << " = {" << kPageBlockKind << ", " << c.pages.size() << ", kPages" << name
            << "};";
      } else if (!c.links.empty()) {
        out << "\nconst LinkRow kLinks" << name << "[] = {";
        for (size_t i = 0; i < c.links.size(); ++i) {
          out << (i ? ", " : "") << "{" << c.links[i].id << ", 0, " << c.links[i].step << "}";
        }
        out << "};\nRowsBlock kExtra" << name << " = {" << kLinkBlockKind << ", " << c.links.size() << ", kLinks" << name
            << "};";
      }
    }
    size_t before = controls;
    size_t count = 0;
    for (const Control& c : d.controls) count += c.record ? 1 : 0;
    if (count == 0) continue;  // a dialog without records points at none
    out << "\nControlRecord kControls" << d.id << "[] = {\n";
    for (const Control& c : d.controls) {
      if (!c.record) continue;
      ++controls;
      out << "    {.nameKey = " << c.key << ", .controlId = " << c.id << ", .controlType = " << c.type;
      if (c.text) out << ", .stringId = " << c.text;
      if (c.info) out << ", .messageId = " << c.info;
      if (c.flags) out << ", .flags = 0x" << std::hex << std::uppercase << c.flags << std::dec << std::nouppercase;
      if (!c.extra.empty()) out << ", .extra = kExtra" << d.id << "_" << c.id;
      if (!c.pages.empty() || !c.links.empty()) out << ", .extra = &kExtra" << d.id << "_" << c.id;
      if (c.home) out << ", .homeId = " << c.home;
      out << ", .helpId = " << c.help;
      if (c.hint) out << ", .hintId = " << c.hint;
      if (c.locked) out << ", .lockedMessageId = " << c.locked;
      if (c.partner) out << ", .partnerId = " << c.partner;
      if (c.group) out << ", .groupKind = " << c.group;
      out << "},\n";
    }
    out << "};\nstatic_assert(std::size(kControls" << d.id << ") == " << (controls - before) << ");\n";
  }
  out << "\n// Dialogs in table order (the order of the property sheets' pages).\n"
      << "const DialogRecord kDialogRows[] = {\n";
  for (const Dialog& d : dialogs) {
    if (d.symbol == "-") continue;
    size_t count = 0;
    for (const Control& c : d.controls) count += c.record ? 1 : 0;
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%X", d.flags);
    std::string controlArray = count == 0 ? "nullptr" : "kControls" + std::to_string(d.id);
    out << "    {" << d.id << ", " << d.key << ", " << flags << ", \"" << d.symbol << "\", " << d.help << ", "
        << controlArray << ", 0, " << count << ", nullptr, 0},\n";
  }
  out << "};\n\n// " << records << " dialogs, " << controls << " control records.\n"
      << "static_assert(std::size(kDialogRows) == " << records << ");\n"
      << "const DialogTemplateTable kDialogTable = {" << records << ", kDialogRows};\n\n"
      << "// Messages: message id, string id of its text, symbol.\n"
      << "const MessageEntry kMessageRows[] = {\n";
  for (const Message& m : messages) {
    out << "    {" << m.id << ", " << m.text << ", 0, \"" << m.symbol << "\", 0},\n";
  }
  out << "};\nstatic_assert(std::size(kMessageRows) == " << messages.size() << ");\n"
      << "const MessageTable kMessageTable = {" << messages.size() << ", kMessageRows};\n\n"
      << "}  // namespace\n\nconst DialogTemplateTable* GetDialogTemplateTable() { return &kDialogTable; }\n"
      << "const MessageTable* GetMessageTable() { return &kMessageTable; }\n";
  return out.str();
}

// ---- The resource script of one language.

// The quoted texts of a strings script by string id, as written.
std::map<uint32_t, std::string> ReadStrings(const std::string& script) {
  std::map<uint32_t, std::string> texts;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] < '0' || line[i] > '9') continue;
    size_t quote = line.find('"', i);
    size_t end = line.rfind('"');
    if (quote == std::string::npos || end == quote) continue;
    try {
      texts[static_cast<uint32_t>(std::stoul(line.substr(i, quote - i)))] = line.substr(quote, end - quote + 1);
    } catch (...) {
    }
  }
  return texts;
}

constexpr int32_t kLeft = 30;    // room for the lock icon before each control
constexpr int32_t kTop = 10;
constexpr int32_t kRowGap = 6;

// The icon list shows one row of its cells: the cells of the sample's
// icon lists are 107 pixels high, inside the list's one-pixel border,
// above the 17-pixel bar it shows while its cells do not fit across.
constexpr uint32_t kIconListType = 50;
constexpr int32_t kIconListHeight = 126;
// A spin control sits at the right edge of its partner field, as wide as
// an up-down control aligned to its buddy (UDS_ALIGNRIGHT) and as high
// as the field, which gives up that width.
constexpr int32_t kSpinWidth = 16;

int32_t DefaultHeight(const Control& c) {
  if (c.height != 0) return c.height;
  if (!c.record) return 20;
  const uigen::ControlClass* row = uigen::FindControlClass(static_cast<uint16_t>(c.type));
  std::u16string name = row->className;
  if (c.type == kIconListType) return kIconListHeight;
  if (name == u"ListBox" || c.type == 104 || c.type == 105 || c.lines) return 64;
  if (c.type == 23 || c.type == 81) return 40;
  return 20;
}

// A vertical scroll bar coupled to a partner field that the source does
// not place itself: the field's spin.
bool IsSpin(const Control& c) {
  if (!c.record || c.partner == 0 || c.placed) return false;
  const uigen::ControlClass* row = uigen::FindControlClass(static_cast<uint16_t>(c.type));
  return row != nullptr && std::u16string(row->className) == u"ScrollBar" &&
         (row->style & uigen::kScrollVertical) != 0;
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c);  // class names are ASCII
  return out;
}

std::string TemplateScript(const std::vector<Dialog>& dialogs, const std::map<uint32_t, std::string>& texts,
                           const std::string& stringsName) {
  auto text = [&](uint32_t id, int line) -> std::string {
    if (id == 0) return "\"\"";
    auto it = texts.find(id);
    if (it == texts.end()) throw Failure{line, "string " + std::to_string(id) + " is not in " + stringsName};
    return it->second;
  };
  std::ostringstream out;
  out << "\n# Dialog templates, generated by uigen from the dialog source.\n";
  for (const Dialog& d : dialogs) {
    if (d.symbol != "-" && (d.flags & kExplorerFileDialogs) != 0) continue;
    int32_t placedBottom = kTop;
    for (const Control& c : d.controls) {
      if (c.placed) placedBottom = std::max(placedBottom, c.at[1] + c.at[3] + kRowGap);
    }
    int32_t y = placedBottom;
    int32_t width = d.size[0];
    // The field of each spin the source does not place (its partner, a
    // control that is no spin).
    std::vector<size_t> fieldOf(d.controls.size(), d.controls.size());
    for (size_t i = 0; i < d.controls.size(); ++i) {
      if (d.controls[i].absent || d.controls[i].placed || !IsSpin(d.controls[i])) continue;
      for (size_t k = 0; k < d.controls.size(); ++k) {
        if (!d.controls[k].absent && d.controls[k].id == static_cast<uint32_t>(d.controls[i].partner) && !IsSpin(d.controls[k])) {
          fieldOf[i] = k;
          break;
        }
      }
    }
    // Each control's box: placed by the source, else the next row; a spin
    // with its field takes no row of its own and is put beside the field.
    std::vector<std::array<int32_t, 4>> boxes;
    for (size_t i = 0; i < d.controls.size(); ++i) {
      const Control& c = d.controls[i];
      std::array<int32_t, 4> box = {kLeft, y, width - kLeft - 10, DefaultHeight(c)};
      // An absent record keeps its place in the table but takes no row.
      if (c.absent) {
        boxes.push_back(box);
        continue;
      }
      if (c.placed) {
        for (int k = 0; k < 4; ++k) box[static_cast<size_t>(k)] = c.at[k];
      } else if (fieldOf[i] == d.controls.size()) {
        y += box[3] + kRowGap;
      }
      boxes.push_back(box);
    }
    for (size_t i = 0; i < d.controls.size(); ++i) {
      if (fieldOf[i] == d.controls.size()) continue;
      std::array<int32_t, 4>& field = boxes[fieldOf[i]];
      field[2] = std::max(kSpinWidth, field[2] - kSpinWidth);
      boxes[i] = {field[0] + field[2], field[1], kSpinWidth, field[3]};
    }
    std::ostringstream items;
    for (size_t n = 0; n < d.controls.size(); ++n) {
      const Control& c = d.controls[n];
      if (c.absent) continue;
      const std::array<int32_t, 4>& box = boxes[n];
      // The tabs' texts are loaded when the tabs are made: each must be there.
      for (const Page& page : c.pages) text(page.text, page.line);
      std::string cls = c.className;
      uint32_t style = 0;
      if (c.record) {
        const uigen::ControlClass* row = uigen::FindControlClass(static_cast<uint16_t>(c.type));
        if (cls.empty()) cls = Utf8(row->className);
        style = row->style;
        // A list view in place of the type's class is the driver's
        // owner-drawn report: one row a selection, each row's cells drawn
        // by the driver (LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
        // LVS_OWNERDRAWFIXED).
        if (cls == "SysListView32") style = uigen::kListViewOwnerReport | uigen::kBorder | uigen::kTabStop;
        if (c.lines) style |= uigen::kEditMultiLine;
        if (c.readOnly) style |= uigen::kEditReadOnly;
        if (c.scroll) style |= uigen::kVScroll;
      } else if (cls == "Button") {
        style = uigen::kTabStop;
      }
      char styleText[16];
      std::snprintf(styleText, sizeof styleText, "0x%X", style);
      items << "  CONTROL " << text(c.text, c.line) << ", " << c.id << ", " << cls << ", " << styleText << ", "
            << box[0] << ", " << box[1] << ", " << box[2] << ", " << box[3] << "\n";
    }
    int32_t height = d.size[1] != 0 ? d.size[1] : std::max(y, placedBottom) + 10;
    out << "\nDIALOG " << d.id << " 0, 0, " << width << ", " << height << "\n";
    // A page of the property sheets is a child of its sheet: WS_CHILD,
    // WS_CAPTION (its tab's text) and DS_CONTROL.
    if (d.symbol != "-" && (d.flags & kPageFlags) != 0) out << "STYLE 0x40C00400\n";
    out << "FONT 8 \"MS Shell Dlg\"\n";
    out << "CAPTION " << text(d.caption, d.line) << "\nBEGIN\n" << items.str() << "END\n";
  }
  return out.str();
}

bool ReadWhole(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return true;
}

bool WriteWhole(const std::string& path, const std::string& content) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "tables" && argc == 4) || (mode == "script" && argc >= 5))) {
    std::fprintf(stderr,
                 "usage: uigen tables <dialogs.src> <output.cpp>\n"
                 "       uigen script <dialogs.src> <strings.rcs> <output.rcs> [<part.rcs> ...]\n");
    return 1;
  }
  std::string sourcePath = argv[2];
  std::ifstream in(sourcePath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the source\n", sourcePath.c_str());
    return 1;
  }
  std::vector<Dialog> dialogs;
  std::vector<Message> messages;
  try {
    dialogs = ReadSource(in, &messages);
  } catch (const Failure& f) {
    std::fprintf(stderr, "%s:%d: %s\n", sourcePath.c_str(), f.line, f.message.c_str());
    return 1;
  }
  std::string output;
  std::string outputPath;
  if (mode == "tables") {
    outputPath = argv[3];
    output = TablesSource(dialogs, messages, FileName(sourcePath));
  } else {
    std::string strings;
    if (!ReadWhole(argv[3], &strings)) {
      std::fprintf(stderr, "%s: cannot read the strings\n", argv[3]);
      return 1;
    }
    outputPath = argv[4];
    output = "# Generated by uigen; do not edit.\n" + strings;
    for (int i = 5; i < argc; ++i) {
      std::string part;
      if (!ReadWhole(argv[i], &part)) {
        std::fprintf(stderr, "%s: cannot read the part\n", argv[i]);
        return 1;
      }
      output += "\n" + part;
    }
    try {
      output += TemplateScript(dialogs, ReadStrings(strings), FileName(argv[3]));
    } catch (const Failure& f) {
      std::fprintf(stderr, "%s:%d: %s\n", sourcePath.c_str(), f.line, f.message.c_str());
      return 1;
    }
  }
  if (!WriteWhole(outputPath, output)) {
    std::fprintf(stderr, "%s: cannot write the output\n", outputPath.c_str());
    return 1;
  }
  return 0;
}
