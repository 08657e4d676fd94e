// The data-file generator of the benchmarks: the sample model's data file,
// its "Exclusive" statement and its JobStart and PageStart groups widened
// with what is generated, followed by the generated rules and items.
#include "description_generator.h"

#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "items/name_tables.h"

namespace {

// Small deterministic draws (the standard distributions differ between
// libraries; the raw engine does not).
struct Draw {
  // The raw 32-bit output of mt19937 is fixed by the C++ standard for a given seed, so every draw
  // below repeats for the same seed.
  std::mt19937 engine;
  explicit Draw(uint32_t seed) : engine(seed) {}
  // Reduces the raw output modulo n to give 0..n-1, so n must be positive; a raw value of 23 with
  // n = 10 gives 3.
  int Below(int n) { return static_cast<int>(engine() % static_cast<uint32_t>(n)); }
  // Both ends are included: Between(4, 14) adds 4 to Below(11), which gives 4..14.
  int Between(int low, int high) { return low + Below(high - low + 1); }
};

// Only PickOne items receive Judges, constraints and rules, and only they can be named as an
// Identity item's alias.
enum class Ui { PickOne, PickMany, Boolean, Numeric, String, Identity };

// GenerateDescription fills an item in passes: its type and options first, then its Judge number,
// then its constraint entries, then its rule numbers. The Exclusive rows, WriteItem and the
// command groups then read it.
struct GenItem {
  std::string name;
  Ui ui = Ui::PickOne;
  std::vector<std::string> options;  // value names (PickOne, PickMany)
  std::string alias;                 // Identity: the item it stands for
  int judge = 0;                     // number of its Judge, 0 for none
  std::vector<std::string> entries;  // entries of its Item rule
  // The numbers of the item's Item rule, its Action/Transact pair and its Alert, with zero for
  // none. Any non-zero one gives a PickOne item a row of the Exclusive block.
  int itemRule = 0;
  int transact = 0;
  int alert = 0;
};

// The Judge counter and the rule counter each start here, so a Judge and a rule may carry the same
// number.
constexpr int kFirstGeneratedRule = 100;
// The number of constraint pairs is scale times this, truncated: a scale of 0.5 gives 1000 pairs.
constexpr int kPairsAtFullScale = 2000;
// Dialog and control that the sample's AlertAction names; the generated
// ones name the same.
constexpr const char* kAlertDialog = "XPD_IDD_BASIC";
constexpr const char* kAlertControl = "XPD_IDC_BASIC_CHOICE_MEDIATYPE";
// Alert lines index these by i % 4, i % 5 and i % 4. So kIcons and kAlertKinds need at least four
// entries and kButtons at least five.
constexpr const char* kIcons[] = {"MB_ICONEXCLAMATION", "MB_ICONINFORMATION", "MB_ICONQUESTION", "MB_ICONSTOP"};
constexpr const char* kButtons[] = {"MB_OK", "MB_OKCANCEL", "MB_YESNO", "MB_YESNOCANCEL", "MB_RETRYCANCEL"};
constexpr const char* kAlertKinds[] = {"AlertAtOnce", "AlertProperty", "AlertOkApply", "AlertDialog"};

// rfind from position 0 can match only at the start, so this is a prefix test.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// getline drops the '\n' but keeps the '\r' of CRLF text, and a last line without a newline is
// still returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Value names with distinct option codes, in table order.
std::vector<std::string> DistinctValueNames(const NameTables* tables) {
  std::vector<std::string> names;
  std::set<uint16_t> codes;
  for (uint16_t i = 0; i < tables->values->count; ++i) {
    const ValueNameEntry& row = tables->values->rows[i];
    // The first row with each code wins, so no two options drawn from this pool share a code.
    if (codes.insert(static_cast<uint16_t>(row.code)).second) names.push_back(row.symbol);
  }
  return names;
}

// `count` different value names drawn from the pool.
std::vector<std::string> DrawOptions(Draw* draw, const std::vector<std::string>& pool, int count) {
  std::vector<std::string> options;
  std::set<int> taken;
  // Walks the pool from a random start with a random stride of 1..7. A slot that is already taken
  // moves the start by one. With 10 names, start 3 and step 5, the picks are 3 and 8; then 3
  // repeats, start becomes 4, and the next pick is (4 + 15) % 10 = 9.
  int start = draw->Below(static_cast<int>(pool.size()));
  int step = 1 + draw->Below(7);
  for (int i = 0; static_cast<int>(options.size()) < count; ++i) {
    int at = (start + i * step) % static_cast<int>(pool.size());
    if (taken.insert(at).second) {
      options.push_back(pool[static_cast<size_t>(at)]);
    } else {
      ++start;
    }
  }
  return options;
}

// Writes one OpenUI block and counts it. The draw is used only for a PickOne default, so the order
// of the items fixes which draws each item receives.
void WriteItem(std::ostringstream& out, const GenItem& item, int index, Draw* draw, GeneratedCounts* counts) {
  ++counts->items;
  switch (item.ui) {
    case Ui::PickOne: {
      // Every eleventh index is flagged TypeUnknown. Every third index writes its options as one
      // ID list of {name "text"} pairs; the others get one line per option.
      bool unknown = index % 11 == 0;
      out << "*OpenUI *" << item.name << ": PickOne" << (unknown ? "|TypeUnknown" : "") << "\n";
      if (index % 3 == 0) {
        out << "*" << item.name << ": IDList {";
        for (const std::string& o : item.options) out << " {" << o << " \"" << o << "\"}";
        out << " }\n";
      } else {
        for (const std::string& o : item.options) out << "*" << item.name << " " << o << ": \"" << o << "\"\n";
      }
      counts->options += static_cast<int>(item.options.size());
      out << "*Default" << item.name << ": " << item.options[static_cast<size_t>(draw->Below(static_cast<int>(item.options.size())))] << "\n";
      break;
    }
    // A PickMany item is always an ID list of bare names, one per line, with no default and no
    // option command.
    case Ui::PickMany:
      out << "*OpenUI *" << item.name << ": PickMany\n*" << item.name << ": IDList {\n";
      for (const std::string& o : item.options) out << "  " << o << "\n";
      out << "}\n";
      counts->options += static_cast<int>(item.options.size());
      break;
    case Ui::Boolean:
      out << "*OpenUI *" << item.name << ": Boolean\n";
      out << "*" << item.name << " True: \"ON\"\n*" << item.name << " False: \"OFF\"\n";
      // An odd index defaults to True and an even one to False.
      out << "*Default" << item.name << ": " << (index % 2 ? "True" : "False") << "\n";
      counts->options += 2;
      break;
    case Ui::Numeric:
      out << "*OpenUI *" << item.name << ": Numeric\n";
      // The numbers come from the index: index 120 gives "1 20 0 220 0 0 1 1".
      out << "*NumericValue: 0 \"1 " << (index % 50) << " 0 " << (100 + index % 900) << " 0 0 1 1\"\n";
      break;
    case Ui::String:
      out << "*OpenUI *" << item.name << ": String" << (index % 4 == 0 ? "|TypeUnknown" : "") << "\n";
      // The length runs from 8 to 63: index 10 gives "18 Numeric".
      out << "*StringValue: " << (8 + index % 56) << (index % 2 ? " ASCII" : " Numeric") << "\n";
      break;
    case Ui::Identity:
      out << "*OpenUI *" << item.name << ": Identity *" << item.alias << "\n";
      break;
  }
  // The index in the PJL text makes each item's command distinct.
  if (item.ui != Ui::PickMany) out << "*OptionCommand: {\"@PJL SET G" << index << " = \" \" <0D0A>\"}\n";
  out << "*CloseUI\n";
}

}  // namespace

// The file is read as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadSampleDataFile() {
  std::ifstream file(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string GenerateDescription(uint32_t seed, double scale, GeneratedCounts* counts) {
  GeneratedCounts local;
  // When the caller passes null, a local record takes the counts, and the reset lets a reused
  // record start from zero.
  if (counts == nullptr) counts = &local;
  *counts = GeneratedCounts{};
  std::string sample = ReadSampleDataFile();
  if (sample.empty()) return "";
  const NameTables* tables = GetTemplateNameTables();
  // Every draw comes from this one engine in a fixed order (types and options, then defaults in
  // WriteItem), so reordering those passes changes the text a seed produces.
  Draw draw(seed);

  // The sample's lines: its items are not generated again, its Exclusive
  // rows and its two command groups are widened below.
  std::vector<std::string> head;
  std::vector<std::string> tail;
  std::vector<std::string> exclusiveRows;
  std::set<std::string> sampleItems;
  bool inExclusive = false;
  bool inGroups = false;
  // Lines before the command-group marker go to head, and the marker with everything after it goes
  // to tail. The Exclusive block's inner rows are lifted out, without its opening line or closing
  // brace, so that one widened block can be written later.
  for (const std::string& line : Lines(sample)) {
    if (StartsWith(line, "*OpenUI *")) {
      // The name runs from just past the 9 characters of "*OpenUI *" up to the first space or
      // colon: "*OpenUI *XPD_Foo: PickOne" gives XPD_Foo.
      std::string name = line.substr(9, line.find_first_of(" :", 9) - 9);
      sampleItems.insert(name);
      ++counts->items;
    }
    if (inExclusive) {
      if (line == "}") {
        inExclusive = false;
      } else {
        exclusiveRows.push_back(line);
      }
      continue;
    }
    if (StartsWith(line, "*Exclusive:")) {
      inExclusive = true;
      continue;
    }
    if (StartsWith(line, "*% Command groups")) inGroups = true;
    (inGroups ? tail : head).push_back(line);
  }

  // Items: every name of the item table the sample leaves, but dialog and
  // control names and the names of no setting item (which no condition can
  // test), up to the scale's share.
  std::vector<std::string> pool = DistinctValueNames(tables);
  std::vector<GenItem> items;
  const ItemNameTable* names = tables->items;
  // This is scale times the table size, truncated. Skipped names do not count toward it, and the
  // loop stops at the end of the table even when scale is past 1.
  int wanted = static_cast<int>(scale * names->count);
  std::vector<size_t> pickOnes;
  for (uint16_t i = 0; i < names->count && static_cast<int>(items.size()) < wanted; ++i) {
    std::string name = names->rows[i].symbol;
    if (sampleItems.count(name) || StartsWith(name, "XPD_IDC_") || StartsWith(name, "XPD_IDD_") ||
        names->rows[i].itemId == 0)
      continue;
    GenItem item;
    item.name = name;
    // A draw of 0..99 sets the type: below 58 PickOne, 58–67 PickMany, 68–79 Boolean, 80–87
    // Numeric, 88–94 String, and 95–99 Identity. Identity needs an earlier PickOne to alias, so
    // String is taken while none exists.
    int r = draw.Below(100);
    if (r < 58) {
      item.ui = Ui::PickOne;
      item.options = DrawOptions(&draw, pool, draw.Between(4, 14));
      // Stores the position in items, which stays valid because items only grows.
      pickOnes.push_back(items.size());
    } else if (r < 68) {
      item.ui = Ui::PickMany;
      item.options = DrawOptions(&draw, pool, draw.Between(3, 9));
    } else if (r < 80) {
      item.ui = Ui::Boolean;
    } else if (r < 88) {
      item.ui = Ui::Numeric;
    } else if (r < 95 || pickOnes.empty()) {
      item.ui = Ui::String;
    } else {
      item.ui = Ui::Identity;
      item.alias = items[pickOnes[static_cast<size_t>(draw.Below(static_cast<int>(pickOnes.size())))]].name;
    }
    items.push_back(item);
  }

  std::ostringstream rules;
  // Judges: one per PickOne item, some combined with an earlier Judge.
  int judge = kFirstGeneratedRule;
  int previous = 0;
  for (size_t at : pickOnes) {
    GenItem& item = items[at];
    item.judge = judge++;
    rules << "*Judge " << item.judge << "=GJ" << item.judge << ": ";
    // A Judge whose number is divisible by 5 is ANDed with the previous Judge; otherwise one
    // divisible by 7 is ORed. So 105 becomes (X == opt0) && GJ104 and 112 becomes X != opt1 ||
    // GJ111 == 0. The first Judge is never combined.
    if (previous != 0 && item.judge % 5 == 0) {
      rules << "(" << item.name << " == " << item.options[0] << ") && GJ" << previous << "\n";
    } else if (previous != 0 && item.judge % 7 == 0) {
      rules << item.name << " != " << item.options[1] << " || GJ" << previous << " == 0\n";
    } else {
      rules << item.name << " == " << item.options[0] << "\n";
    }
    previous = item.judge;
    ++counts->judges;
  }
  // Two-way constraints: each pair disables an option of either item while
  // the other item's Judge holds.
  int pairs = pickOnes.size() < 2 ? 0 : static_cast<int>(scale * kPairsAtFullScale);
  int n = static_cast<int>(pickOnes.size());
  for (int p = 0; p < pairs; ++p) {
    // For n = 10 and p = 3, a is item 3 and b is (111 + 11) % 10 = 2. When both would be the same
    // item, b moves one place on.
    GenItem& a = items[pickOnes[static_cast<size_t>(p % n)]];
    int other = (p * 37 + 11) % n;
    if (other == p % n) other = (other + 1) % n;
    GenItem& b = items[pickOnes[static_cast<size_t>(other)]];
    auto entry = [&](GenItem& of, const GenItem& by) {
      // The disabled option comes from options[1..], never options[0], which the Judges test and
      // the Actions restore. With 5 options and p = 6, this is 1 + 6 % 4 = 3.
      const std::string& option = of.options[1 + static_cast<size_t>(p) % (of.options.size() - 1)];
      // Every seventh pair also adds the disabled item's own Judge as a second condition.
      std::string second = p % 7 == 0 ? "GJ" + std::to_string(of.judge) : "NULL";
      of.entries.push_back("{ " + option + " GJ" + std::to_string(by.judge) + " NULL " + second + " }");
      // Each pair calls this twice, so directions grow by two per pair.
      ++counts->directions;
    };
    entry(a, b);
    entry(b, a);
  }
  // Item, Action/Transact and AlertAction/Alert numbers share this one counter, so they interleave
  // in PickOne order.
  int rule = kFirstGeneratedRule;
  for (size_t i = 0; i < pickOnes.size(); ++i) {
    GenItem& item = items[pickOnes[i]];
    if (!item.entries.empty()) {
      item.itemRule = rule++;
      rules << "*Item " << item.itemRule << "=GI" << item.itemRule << ": {\n";
      for (const std::string& e : item.entries) rules << "  " << e << "\n";
      rules << "}\n";
      ++counts->rules;
    }
    // Every fourth PickOne item puts its successor back to its first option
    // while its own Judge holds; every sixteenth asks first.
    if (i % 4 == 0 && i + 1 < pickOnes.size()) {
      const GenItem& next = items[pickOnes[i + 1]];
      int number = rule++;
      if (i % 8 == 0) {
        rules << "*Action " << number << "=GA" << number << ": { " << next.name << " " << next.options[0] << " }\n";
      } else {
        rules << "*Action " << number << "=GA" << number << ": { { " << next.name << " " << next.options[0] << " } { "
              << item.name << " Default } }\n";
      }
      // One number serves the Action, the Transact, the AlertAction and the Alert, told apart by
      // the prefixes GA, GT, GAA and GAL.
      item.transact = number;
      rules << "*Transact " << number << "=GT" << number << ": { { GJ" << item.judge << " GA" << number << " }";
      if (i % 12 == 0) rules << " { NULL GA" << number << " }";
      rules << " }\n";
      counts->rules += 2;
      if (i % 16 == 0) {
        item.alert = number;
        rules << "*AlertAction " << number << "=GAA" << number << ": { { " << item.name << " GT" << number << " "
              << kAlertDialog << " " << kAlertControl << " } }\n";
        // The message cycles through the message table by position.
        const MessageEntry& message = tables->messages->rows[i % tables->messages->count];
        rules << "*Alert " << number << "=GAL" << number << ": { GJ" << item.judge << " " << message.symbol << " "
              << kIcons[i % 4] << " " << kButtons[i % 5] << " " << kAlertKinds[i % 4] << " GAA" << number << " }\n";
        counts->rules += 2;
      }
    }
  }

  // The output order is the sample head, a marker comment, the rules, the widened Exclusive block,
  // the items, and then the tail with its groups widened.
  std::ostringstream out;
  for (const std::string& line : head) out << line << "\n";
  out << "*% ---------------------------------------------------------------------------\n"
      << "*% Generated rules and items (seed " << seed << ").\n";
  out << rules.str();
  out << "*Exclusive: {\n";
  for (const std::string& row : exclusiveRows) out << row << "\n";
  // The index here counts from 1, unlike WriteItem's. PickOne items with any rule get a row, and
  // every ninth one is conditioned on its own Judge. Every fifth Boolean gets a row gated by some
  // PickOne item's Judge.
  int index = 0;
  for (const GenItem& item : items) {
    ++index;
    if (item.ui == Ui::PickOne && (item.itemRule || item.transact || item.alert)) {
      std::string cond = index % 9 == 0 ? "GJ" + std::to_string(item.judge) : "NULL";
      auto ref = [](const char* prefix, int number) {
        return number ? prefix + std::to_string(number) : std::string("NULL");
      };
      out << "  { " << item.name << " NULL " << cond << " " << ref("GI", item.itemRule) << " "
          << ref("GAL", item.alert) << " " << ref("GT", item.transact) << " NULL NULL }\n";
    } else if (item.ui == Ui::Boolean && index % 5 == 0 && !pickOnes.empty()) {
      const GenItem& by = items[pickOnes[static_cast<size_t>(index) % pickOnes.size()]];
      out << "  { " << item.name << " GJ" << by.judge << " NULL NULL NULL NULL NULL NULL }\n";
    }
  }
  out << "}\n";
  index = 0;
  // WriteItem receives a 0-based index, so its index-driven choices do not line up with the
  // 1-based ones above and below.
  for (const GenItem& item : items) WriteItem(out, item, index++, &draw, counts);

  // Command groups: the sample's, with a command for every generated item
  // that has an option command; some under conditions with Else branches.
  std::ostringstream jobStart;
  std::ostringstream pageStart;
  index = 0;
  for (const GenItem& item : items) {
    ++index;
    // PickMany items always go to PageStart. All the others go to JobStart, and only those with a
    // Judge can be conditional.
    if (item.ui == Ui::PickMany) {
      pageStart << "  Type: GroupType " << item.name << "\n";
      ++counts->commands;
      continue;
    }
    ++counts->commands;
    // Index 10 gives a conditional command with an Else branch, and index 26 gives one with an
    // ElseIf branch, each only when the item has a Judge.
    if (item.judge != 0 && index % 10 == 0) {
      jobStart << "  Command: GJ" << item.judge << " { Type: GroupType " << item.name
               << " } Else { Type: StringType 8 }\n";
    } else if (item.judge != 0 && index % 25 == 1) {
      jobStart << "  Command: GJ" << item.judge << " { Type: StringType 4 }\n  ElseIf: NULL { Type: GroupType "
               << item.name << " }\n";
    } else {
      jobStart << "  Type: GroupType " << item.name << "\n";
    }
  }
  // The generated commands go just before the first line that is exactly "}" after each group
  // header, which places them inside that group.
  std::string group;
  for (const std::string& line : tail) {
    if (StartsWith(line, "*CommandGroup: JobStart")) group = "JobStart";
    if (StartsWith(line, "*CommandGroup: PageStart")) group = "PageStart";
    if (line == "}" && !group.empty()) {
      out << (group == "JobStart" ? jobStart.str() : pageStart.str());
      group.clear();
    }
    out << line << "\n";
  }
  return out.str();
}

namespace {

// Counts braces outside double quotes, where each quote toggles the state: {"a{"} balances to 0. A
// quote left open does not carry over to the next line.
int BraceBalance(const std::string& line) {
  int balance = 0;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '{') ++balance;
    if (c == '}') --balance;
  }
  return balance;
}

// The words of an ID list's body: bare value names, or "{NAME "text"}"
// pairs; each as the option line of the item.
void IdListAsOptions(const std::string& item, const std::string& body, std::string* out) {
  // Skips braces, whitespace and quoted texts, and makes each remaining word an option line: the
  // body {A4 "A4"} {B5 "B5"} gives *ITEM A4/A4: "" and *ITEM B5/B5: "".
  size_t i = 0;
  while (i < body.size()) {
    char c = body[i];
    if (c == '{' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {  // a pair's text: already given as the option's
      size_t end = body.find('"', i + 1);
      i = end == std::string::npos ? body.size() : end + 1;
      continue;
    }
    size_t end = body.find_first_of(" \t\r\n{}\"", i);
    if (end == std::string::npos) end = body.size();
    std::string word = body.substr(i, end - i);
    *out += "*" + item + " " + word + "/" + word + ": \"\"\n";
    i = end;
  }
}

}  // namespace

// Works statement by statement. Comments and blank lines pass through, statements with open braces
// are joined over their lines, OpenUI and CloseUI are rewritten, and shortened item names are
// applied to the item's own statements.
std::string DescriptionAsPpd(const std::string& description) {
  std::string out =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n"
      "*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n*PSVersion: \"(3010.000) 0\"\n";
  std::vector<std::string> lines = Lines(description);
  // A PPD keyword has at most 40 characters, "Default" included: a longer
  // item name is cut to 28 characters and numbered.
  int shortened = 0;
  // 33 characters plus "Default" make 40. A longer name keeps its first 28 characters plus "_" and
  // a running number, so a 40-character name becomes the first 28 characters followed by "_1".
  auto ppdName = [&shortened](const std::string& name) {
    return name.size() <= 33 ? name : name.substr(0, 28) + "_" + std::to_string(++shortened);
  };
  std::string openItem;  // as in the description
  std::string openName;  // as in the PPD
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    // Dropping the trailing CR makes CRLF text join and compare like LF text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || StartsWith(line, "*%")) {
      out += line + "\n";
      continue;
    }
    // A statement and the lines it spans.
    int balance = BraceBalance(line);
    std::string joined = line;
    bool spanned = false;
    // Lines are appended while braces stay open; spanned records that the joined value must be
    // quoted.
    while (balance > 0 && n + 1 < lines.size()) {
      spanned = true;
      std::string next = lines[++n];
      if (!next.empty() && next.back() == '\r') next.pop_back();
      balance += BraceBalance(next);
      joined += "\n" + next;
    }
    if (StartsWith(joined, "*OpenUI *")) {
      size_t colon = joined.find(':');
      openItem = joined.substr(9, colon - 9);
      openName = ppdName(openItem);
      // Any type other than PickMany or Boolean, Numeric and String included, is written as
      // PickOne.
      std::string type = joined.find("PickMany") != std::string::npos  ? "PickMany"
                         : joined.find("Boolean") != std::string::npos ? "Boolean"
                                                                        : "PickOne";
      out += "*OpenUI *" + openName + "/" + openItem + ": " + type + "\n";
      continue;
    }
    if (StartsWith(joined, "*CloseUI")) {
      out += "*CloseUI: *" + openName + "\n";
      openItem.clear();
      continue;
    }
    if (!openItem.empty() && openName != openItem) {
      // The item's own statements under its PPD name.
      for (const std::string& prefix : {"*Default" + openItem, "*" + openItem}) {
        // The rename applies only when the item name is followed by a space or a colon, so another
        // item whose name merely begins with this one stays unchanged.
        if (StartsWith(joined, prefix.c_str()) && joined.size() > prefix.size() &&
            (joined[prefix.size()] == ' ' || joined[prefix.size()] == ':')) {
          joined = prefix.substr(0, prefix.size() - openItem.size()) + openName + joined.substr(prefix.size());
          break;
        }
      }
    }
    // This matches the PPD name, since the rename above has already been applied. The list's
    // newlines are turned into spaces first.
    if (!openItem.empty() && StartsWith(joined, ("*" + openName + ": IDList").c_str())) {
      std::string body = joined.substr(joined.find("IDList") + 6);
      for (char& c : body) {
        if (c == '\n') c = ' ';
      }
      IdListAsOptions(openName, body, &out);
      continue;
    }
    if (spanned) {
      // A statement of several lines: its value quoted (over the same
      // lines), its quotes made single.
      size_t colon = joined.find(':');
      std::string head = colon == std::string::npos ? joined : joined.substr(0, colon);
      std::string value = colon == std::string::npos ? "" : joined.substr(colon + 1);
      for (char& c : value) {
        if (c == '"') c = '\'';
      }
      out += head + ": \"" + value + "\"\n";
      continue;
    }
    out += joined + "\n";
  }
  return out;
}
