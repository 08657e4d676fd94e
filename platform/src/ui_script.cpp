// The UI script: steps that the message loops ask for when their queue is
// empty, their text form, the queries that find windows, and the actions
// that queue a person's input.
#include "standin/ui_script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "standin/core.h"
#include "standin/user.h"
#include "unicode.h"
#include "user_state.h"
#include "win/commctrl.h"
#include "win/commdlg.h"

namespace standin {
namespace {

using namespace standin::user;

struct ScriptState {
  std::mutex lock;
  std::deque<UiStep> steps;
  size_t asks = 0;
  size_t limit = 10000;
  size_t ran = 0;
  std::string failure;
  std::map<std::string, UiStepKind> kinds;
};

ScriptState& Script() {
  // Allocated once and never freed, so the state stays usable by code that runs during static
  // destruction.
  static ScriptState* state = new ScriptState();
  return *state;
}

// A step read from text is placed by file and line, as "a.ui:12: "; a step built in code has no
// file and is placed by its run index, as "ui script: step 3: ".
std::string Where(const UiStep& step, size_t index) {
  if (!step.file.empty()) return step.file + ":" + std::to_string(step.line) + ": ";
  return "ui script: step " + std::to_string(index) + ": ";
}

// ---- Reading words.

bool SplitWords(std::string_view line, std::vector<std::string>* words, std::string* error) {
  // Splits on spaces, tabs and carriage returns, so CRLF lines split like LF lines. A quote may
  // start anywhere in a word and its content joins that word: ab"c d"e gives the one word "abc
  // de". Inside quotes \n and \t become newline and tab, and any other escaped character stands
  // for itself; outside quotes a backslash is plain.
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string word;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash that ends the line falls to the else branch and is kept as is, and the quote
        // then stays unclosed.
        if (c == '\\' && i < line.size()) {
          char e = line[i++];
          word += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          word += c;
        }
      }
      if (!closed) {
        *error = "unclosed quote";
        return false;
      }
    }
    words->push_back(std::move(word));
  }
  return true;
}

// Accepts only text that strtol consumes fully in base 10: "12" gives 12, while "12x" and "" give
// false and leave *value untouched.
bool ParseInt(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != 0) return false;
  *value = v;
  return true;
}

// Splits off the trailing options of a mouse or key step: "ctrl", "shift"
// and "at x,y"; false with *error for a malformed point.
bool TakeOptions(std::vector<std::string>* args, DWORD* modifiers, bool* hasPoint, POINT* at, std::string* error) {
  // Options may stand anywhere among the words, not only at the end: "1001 at 5,7 ctrl" leaves
  // args as ["1001"], with MK_CONTROL and the point (5,7). Modifiers are ORed into what the caller
  // passed.
  std::vector<std::string> rest;
  for (size_t i = 0; i < args->size(); ++i) {
    const std::string& a = (*args)[i];
    if (a == "ctrl") {
      *modifiers |= MK_CONTROL;
    } else if (a == "shift") {
      *modifiers |= MK_SHIFT;
    } else if (a == "at") {
      if (i + 1 >= args->size()) {
        *error = "\"at\" needs a point x,y";
        return false;
      }
      // The word after "at" is consumed here, so it is never left in args.
      const std::string& p = (*args)[++i];
      size_t comma = p.find(',');
      long x = 0;
      long y = 0;
      if (comma == std::string::npos || !ParseInt(p.substr(0, comma), &x) || !ParseInt(p.substr(comma + 1), &y)) {
        *error = "bad point \"" + p + "\" (want x,y)";
        return false;
      }
      *hasPoint = true;
      *at = {static_cast<LONG>(x), static_cast<LONG>(y)};
    } else {
      rest.push_back(a);
    }
  }
  *args = std::move(rest);
  return true;
}

// Names match case-insensitively, with an optional VK_ prefix: "vk_return" becomes "RETURN" and
// gives VK_RETURN. A single letter or digit gives its character code, so "a" gives 0x41 and "5"
// gives 0x35, not 5. Only other text is read as a number from 1 to 255, so "13" gives 13.
bool KeyCode(const std::string& name, UINT* vk) {
  static const std::pair<const char*, UINT> kKeys[] = {
      {"UP", VK_UP},       {"DOWN", VK_DOWN},     {"LEFT", VK_LEFT}, {"RIGHT", VK_RIGHT}, {"SPACE", VK_SPACE},
      {"TAB", VK_TAB},     {"ENTER", VK_RETURN},  {"RETURN", VK_RETURN}, {"ESCAPE", VK_ESCAPE},
      {"BACK", VK_BACK},   {"DELETE", VK_DELETE}, {"HOME", VK_HOME}, {"END", VK_END},     {"F1", VK_F1},
      {"PRIOR", VK_PRIOR}, {"NEXT", VK_NEXT}};
  std::string upper;
  for (char c : name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (upper.rfind("VK_", 0) == 0) upper = upper.substr(3);
  for (const auto& [n, code] : kKeys) {
    if (upper == n) {
      *vk = code;
      return true;
    }
  }
  if (upper.size() == 1 && ((upper[0] >= 'A' && upper[0] <= 'Z') || (upper[0] >= '0' && upper[0] <= '9'))) {
    *vk = static_cast<UINT>(upper[0]);
    return true;
  }
  long number = 0;
  // Parses name, not upper, so a number with a VK_ prefix is not accepted.
  if (ParseInt(name, &number) && number > 0 && number < 256) {
    *vk = static_cast<UINT>(number);
    return true;
  }
  return false;
}

// ---- Built-in steps.

// A step's one target window with its ctrl/shift modifiers and optional
// "at x,y" point.
struct PointedTarget {
  HWND window = nullptr;
  DWORD modifiers = 0;
  bool hasPoint = false;
  POINT at{};
};

// Works on a copy of the words, so the step is unchanged. Once options are removed, exactly one
// word must remain; UiFindTarget resolves it and writes *error when nothing is found.
bool TakeOneTarget(const UiStep& step, PointedTarget* target, std::string* error) {
  std::vector<std::string> args = step.args;
  if (!TakeOptions(&args, &target->modifiers, &target->hasPoint, &target->at, error)) return false;
  if (args.size() != 1) {
    *error = step.verb + " needs one target";
    return false;
  }
  target->window = UiFindTarget(args[0], error);
  return target->window != nullptr;
}

// button 0 is the left button and 1 the right; clicks 2 adds a double-click after the first click.
bool RunMouse(const UiStep& step, std::string* error, int button, int clicks) {
  PointedTarget t;
  if (!TakeOneTarget(step, &t, error)) return false;
  UiClick(t.window, button, clicks, t.modifiers, t.hasPoint ? &t.at : nullptr);
  return true;
}

bool RunClick(const UiStep& s, std::string* e) { return RunMouse(s, e, 0, 1); }
bool RunRClick(const UiStep& s, std::string* e) { return RunMouse(s, e, 1, 1); }
bool RunDblClick(const UiStep& s, std::string* e) { return RunMouse(s, e, 0, 2); }
bool RunRDblClick(const UiStep& s, std::string* e) { return RunMouse(s, e, 1, 2); }

// Only the left button goes down; a later release step queues the matching up wherever the mouse
// will be then.
bool RunPress(const UiStep& step, std::string* error) {
  PointedTarget t;
  if (!TakeOneTarget(step, &t, error)) return false;
  UiPress(t.window, t.modifiers, t.hasPoint ? &t.at : nullptr);
  return true;
}

// wheel <target> up|down [<notches>] [at x,y] [ctrl] [shift]: the pointer
// moved over the target, the wheel turned by notches (one by default).
bool RunWheel(const UiStep& step, std::string* error) {
  std::vector<std::string> args = step.args;
  DWORD modifiers = 0;
  bool hasPoint = false;
  POINT at{};
  if (!TakeOptions(&args, &modifiers, &hasPoint, &at, error)) return false;
  long notches = 1;
  if (args.size() < 2 || args.size() > 3 || (args[1] != "up" && args[1] != "down") ||
      (args.size() == 3 && (!ParseInt(args[2], &notches) || notches < 1 || notches > 100))) {
    *error = "wheel needs a target, up or down and a number of notches from 1 to 100";
    return false;
  }
  HWND target = UiFindTarget(args[0], error);
  if (target == nullptr) return false;
  // Each notch is its own wheel event of one WHEEL_DELTA, so "wheel 1001 down 3" queues three
  // events of -WHEEL_DELTA. Only the first can add a move, because the later ones find the mouse
  // already at the point.
  int notch = args[1] == "up" ? WHEEL_DELTA : -WHEEL_DELTA;
  for (long i = 0; i < notches; ++i) UiWheel(target, notch, modifiers, hasPoint ? &at : nullptr);
  return true;
}

bool RunRelease(const UiStep& step, std::string* error) {
  std::vector<std::string> args = step.args;
  DWORD modifiers = 0;
  bool hasPoint = false;
  POINT at{};
  if (!TakeOptions(&args, &modifiers, &hasPoint, &at, error)) return false;
  // The registry allows up to two words, which TakeOptions must consume as ctrl or shift. A point
  // is refused because the button comes up where the mouse already is.
  if (!args.empty() || hasPoint) {
    *error = "release takes only ctrl and shift";
    return false;
  }
  UiRelease(modifiers);
  return true;
}

bool RunHover(const UiStep& step, std::string* error) {
  PointedTarget t;
  if (!TakeOneTarget(step, &t, error)) return false;
  UiHover(t.window, t.hasPoint ? &t.at : nullptr);
  return true;
}

// The key is the last word, and an optional target comes before it. The target is focused when the
// step runs, while the key down and up only wait in the input queue.
bool RunKey(const UiStep& step, std::string* error) {
  std::vector<std::string> args = step.args;
  DWORD modifiers = 0;
  bool hasPoint = false;
  POINT at{};
  if (!TakeOptions(&args, &modifiers, &hasPoint, &at, error)) return false;
  if (args.empty() || args.size() > 2 || hasPoint) {
    *error = "key needs [target] key";
    return false;
  }
  UINT vk = 0;
  if (!KeyCode(args.back(), &vk)) {
    *error = "unknown key \"" + args.back() + "\"";
    return false;
  }
  if (args.size() == 2) {
    HWND target = UiFindTarget(args[0], error);
    if (target == nullptr) return false;
    UiFocus(target);
  }
  UiKey(vk, modifiers);
  return true;
}

// With two words the first is the target, focused before typing; the text is always the last word,
// converted from UTF-8.
bool RunChars(const UiStep& step, std::string* error) {
  if (step.args.size() == 2) {
    HWND target = UiFindTarget(step.args[0], error);
    if (target == nullptr) return false;
    UiFocus(target);
  }
  UiChars(Utf8ToUtf16(step.args.back()));
  return true;
}

bool RunFocus(const UiStep& step, std::string* error) {
  HWND target = UiFindTarget(step.args[0], error);
  if (target == nullptr) return false;
  UiFocus(target);
  return true;
}

// Negative and non-numeric values fail; the milliseconds are passed on as an unsigned 32-bit
// count.
bool RunAdvance(const UiStep& step, std::string* error) {
  long ms = 0;
  if (!ParseInt(step.args[0], &ms) || ms < 0) {
    *error = "advance needs milliseconds, not \"" + step.args[0] + "\"";
    return false;
  }
  UiAdvance(static_cast<uint32_t>(ms));
  return true;
}

// For "text" the window text, converted to UTF-8, must equal the third word exactly. The other
// expectations read one flag each, with "disabled" and "hidden" true when the flag is false; a
// third word after them is not read.
bool RunExpect(const UiStep& step, std::string* error) {
  HWND target = UiFindTarget(step.args[0], error);
  if (target == nullptr) return false;
  UiWindowState state = UiDescribe(target);
  const std::string& what = step.args[1];
  if (what == "text") {
    if (step.args.size() != 3) {
      *error = "expect text needs the text";
      return false;
    }
    std::string text = Utf16ToUtf8(state.text);
    if (text != step.args[2]) {
      *error = "expected text \"" + step.args[2] + "\" of " + step.args[0] + ", found \"" + text + "\"";
      return false;
    }
    return true;
  }
  bool value = false;
  if (what == "enabled" || what == "disabled") {
    value = state.enabled == (what == "enabled");
  } else if (what == "visible" || what == "hidden") {
    value = state.visible == (what == "visible");
  } else if (what == "focused") {
    value = state.focused;
  } else {
    *error = "unknown expectation \"" + what + "\"";
    return false;
  }
  if (!value) *error = step.args[0] + " is not " + what;
  return value;
}

// "file:line: " of a step read from text; empty for a step made in code.
std::string StepPlace(const UiStep& step) {
  return step.file.empty() ? std::string() : step.file + ":" + std::to_string(step.line) + ": ";
}

// Checks the oldest message box not yet checked: its text and, when given,
// its caption.
bool RunExpectBox(const UiStep& step, std::string* error) {
  // The journal is copied before the lock is taken. The index of the next unchecked box is read
  // and advanced under the user-state lock, so a box counts as checked even when its text or
  // caption then does not match. With two boxes shown, two expect-box steps check them oldest
  // first and a third reports none shown.
  std::vector<MessageBoxRecord> boxes = MessageBoxJournal();
  size_t index = 0;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    index = s.boxesChecked;
    if (index < boxes.size()) s.boxesChecked = index + 1;
  }
  if (index >= boxes.size()) {
    *error = "expected a message box \"" + step.args[0] + "\", none was shown";
    return false;
  }
  const MessageBoxRecord& box = boxes[index];
  std::string text = Utf16ToUtf8(box.text);
  if (text != step.args[0]) {
    *error = "expected a message box \"" + step.args[0] + "\", found \"" + text + "\"";
    return false;
  }
  if (step.args.size() > 1 && Utf16ToUtf8(box.caption) != step.args[1]) {
    *error = "expected the caption \"" + step.args[1] + "\" of the box \"" + text + "\", found \"" +
             Utf16ToUtf8(box.caption) + "\"";
    return false;
  }
  return true;
}

// Chooses the command of the popup menu shown now or next: a command id or
// "none".
bool RunMenu(const UiStep& step, std::string* error) {
  // "none" is passed as a flag with id 0. Numeric ids must lie from 1 to 0xFFFF, the range of a
  // WORD command id.
  if (step.args[0] == "none") {
    ChooseMenuCommand(true, 0, StepPlace(step));
    return true;
  }
  long id = 0;
  if (!ParseInt(step.args[0], &id) || id <= 0 || id > 0xFFFF) {
    *error = "menu needs a command id or none, not \"" + step.args[0] + "\"";
    return false;
  }
  ChooseMenuCommand(false, static_cast<UINT>(id), StepPlace(step));
  return true;
}

// Presses a button of the active dialog (or sheet) as its user would:
// WM_COMMAND with BN_CLICKED is posted to the dialog; a button that is
// missing, hidden or disabled cannot be pressed.
bool PressDialogButton(int id, const char* name, std::string* error) {
  // The button is looked up by id among the dialog's children. The message is posted, not sent, so
  // the dialog handles it later in its own loop.
  HWND dialog = UiActiveDialog();
  HWND button = dialog != nullptr ? GetDlgItem(dialog, id) : nullptr;
  if (button == nullptr) {
    *error = std::string("no ") + name + " button in the active dialog";
    return false;
  }
  UiWindowState state = UiDescribe(button);
  // A button that is both hidden and disabled is reported as hidden.
  if (!state.visible || !state.enabled) {
    *error = std::string("the ") + name + " button is " + (state.visible ? "disabled" : "hidden");
    return false;
  }
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return true;
}

bool RunOk(const UiStep&, std::string* error) { return PressDialogButton(IDOK, "OK", error); }
bool RunCancel(const UiStep&, std::string* error) { return PressDialogButton(IDCANCEL, "Cancel", error); }
bool RunHelp(const UiStep&, std::string* error) { return PressDialogButton(IDHELP, "Help", error); }

// Chooses a page of the active property sheet as its user would by its
// tab: the sheet is asked to change page (the page shown may refuse).
bool RunPage(const UiStep& step, std::string* error) {
  HWND sheet = UiActiveDialog();
  // A window that returns no tab control for PSM_GETTABCONTROL is taken to be no property sheet.
  HWND tab = sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)) : nullptr;
  if (tab == nullptr) {
    *error = "the active dialog is no property sheet";
    return false;
  }
  long count = static_cast<long>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  long index = -1;
  // A number picks the page counting from 1, so "page 2" posts index 1. Any other word is compared
  // with each tab's full text, read into a 256-character buffer, and the first equal tab wins. A
  // page name that is itself a number is therefore read as a position.
  if (ParseInt(step.args[0], &index)) {
    index -= 1;
  } else {
    std::u16string wanted = Utf8ToUtf16(step.args[0]);
    for (long i = 0; i < count && index < 0; ++i) {
      char16_t text[256] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 256;
      if (SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) &&
          wanted == item.pszText) {
        index = i;
      }
    }
  }
  if (index < 0 || index >= count) {
    *error = "the property sheet has no page " + step.args[0];
    return false;
  }
  // Posted, so the switch happens only when the sheet takes the message, and the page shown may
  // still refuse it.
  PostMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return true;
}

// Types a text into the open or save dialog's name edit and presses its
// OK button, as its user would.
bool TypeIntoFileDialog(const std::u16string& text, std::string* error) {
  // edt1 is the name edit of the standard file dialog. Its text is set at once and the OK click is
  // posted afterwards, so the dialog reads the new text when it handles the click.
  HWND dialog = InnermostFileDialog();
  HWND edit = dialog != nullptr ? GetDlgItem(dialog, edt1) : nullptr;
  if (edit == nullptr) {
    *error = dialog == nullptr ? "no file dialog is open" : "the file dialog has no name edit";
    return false;
  }
  SetWindowTextW(edit, text.c_str());
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  return true;
}

// Chooses one file (a path, or a name in the dialog's folder).
bool RunFile(const UiStep& step, std::string* error) { return TypeIntoFileDialog(Utf8ToUtf16(step.args[0]), error); }

// Chooses several files of one folder: the folder is typed first (the
// dialog moves there), then the names, quoted.
bool RunFiles(const UiStep& step, std::string* error) {
  // Each name is quoted and the names are joined by single spaces: a.txt and b.txt give "a.txt"
  // "b.txt".
  std::u16string names;
  for (size_t i = 1; i < step.args.size(); ++i) {
    if (!names.empty()) names += u' ';
    names += u'"' + Utf8ToUtf16(step.args[i]) + u'"';
  }
  // An empty folder word skips the folder and types the names alone.
  if (step.args[0].empty()) return TypeIntoFileDialog(names, error);
  if (!TypeIntoFileDialog(Utf8ToUtf16(step.args[0]), error)) return false;
  std::string where = StepPlace(step);
  // The names are typed by a call step put at the front of the script, so it runs at the next ask,
  // after the loop has emptied its queue of the posted OK for the folder. Its failure goes to
  // FailUiScript with this step's place, because no handler return value carries it.
  InsertUiSteps({UiCall([names, where] {
    std::string problem;
    if (!TypeIntoFileDialog(names, &problem)) FailUiScript(where, problem);
  })});
  return true;
}

// Presses the open or save dialog's Cancel button.
bool RunFileCancel(const UiStep&, std::string* error) {
  HWND dialog = InnermostFileDialog();
  if (dialog == nullptr) {
    *error = "no file dialog is open";
    return false;
  }
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  return true;
}

// Queues the answer of the next message box ("answer YES" before the
// click that shows it).
bool RunAnswer(const UiStep& step, std::string* error) {
  // Matching ignores case and an ID prefix: "idyes" becomes "YES" and queues IDYES.
  static const std::pair<const char*, int> kAnswers[] = {{"OK", IDOK},       {"CANCEL", IDCANCEL}, {"ABORT", IDABORT},
                                                         {"RETRY", IDRETRY}, {"IGNORE", IDIGNORE}, {"YES", IDYES},
                                                         {"NO", IDNO}};
  std::string upper;
  for (char c : step.args[0]) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (upper.rfind("ID", 0) == 0) upper = upper.substr(2);
  for (const auto& [name, id] : kAnswers) {
    if (upper == name) {
      QueueScriptAnswer(id, StepPlace(step));
      return true;
    }
  }
  *error = "unknown answer \"" + step.args[0] + "\"";
  return false;
}

// Fills the registry only while it is empty, so the built-ins are added once, on first use;
// callers hold the script lock. Every entry point that reads kinds calls this first, so built-in
// verbs are present before a custom verb is checked for clashes.
void RegisterBuiltIns(ScriptState& s) {
  if (!s.kinds.empty()) return;
  // Each entry gives the verb, the fewest and most words after it (checked by ParseUiScript), and
  // the handler.
  const UiStepKind kinds[] = {
      {"click", 1, 6, RunClick},   {"rclick", 1, 6, RunRClick},   {"dblclick", 1, 6, RunDblClick},
      {"rdblclick", 1, 6, RunRDblClick}, {"press", 1, 6, RunPress}, {"release", 0, 2, RunRelease},
      {"hover", 1, 3, RunHover},   {"wheel", 2, 7, RunWheel},   {"key", 1, 4, RunKey},         {"chars", 1, 2, RunChars},
      {"focus", 1, 1, RunFocus},   {"advance", 1, 1, RunAdvance}, {"expect", 2, 3, RunExpect},
      {"answer", 1, 1, RunAnswer}, {"expect-box", 1, 2, RunExpectBox}, {"menu", 1, 1, RunMenu},
      {"ok", 0, 0, RunOk}, {"cancel", 0, 0, RunCancel}, {"help", 0, 0, RunHelp},
      {"page", 1, 1, RunPage}, {"file", 1, 1, RunFile}, {"files", 2, 256, RunFiles},
      {"file-cancel", 0, 0, RunFileCancel},
  };
  for (const UiStepKind& k : kinds) s.kinds[k.verb] = k;
}

// Every window under root (root first), breadth first.
std::vector<HWND> Descendants(HWND root) {
  // Breadth first: the root, then its children in GW_HWNDNEXT order, then their children. The
  // vector grows while it is walked, so the loop indexes it rather than holding iterators that
  // push_back could invalidate.
  std::vector<HWND> all;
  if (root == nullptr) return all;
  all.push_back(root);
  for (size_t i = 0; i < all.size(); ++i) {
    for (HWND c = GetWindow(all[i], GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
  }
  return all;
}

std::vector<HWND> TopLevels() {
  std::vector<HWND> tops;
  for (HWND h = GetTopWindow(nullptr); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) tops.push_back(h);
  return tops;
}

// The first visible match wins. With none visible the first hidden match is returned, and nullptr
// when nothing matches.
HWND FirstMatch(const std::vector<HWND>& windows, const std::function<bool(HWND)>& match) {
  HWND hidden = nullptr;
  for (HWND h : windows) {
    if (!match(h)) continue;
    if (IsWindowVisible(h)) return h;
    if (hidden == nullptr) hidden = h;
  }
  return hidden;
}

// The input queue of the calling thread, and where the mouse will be once
// the input queued so far is taken.
POINT MouseWillBe(UserState& s, ThreadQueue& q) {
  // The caller must hold s.lock. The newest queued mouse message gives the point; with none
  // queued, the current cursor position is used.
  for (auto it = q.input.rbegin(); it != q.input.rend(); ++it) {
    if (it->message >= WM_MOUSEFIRST && it->message <= WM_MOUSELAST) return it->point;
  }
  return s.cursorPos;
}

// Appends to the input queue of the calling thread only, under the user-state lock.
void QueueInput(std::initializer_list<InputEvent> events) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  ThreadQueue& q = QueueOf(s, std::this_thread::get_id());
  for (const InputEvent& e : events) q.input.push_back(e);
}

InputEvent Mouse(UINT message, POINT pt, DWORD modifiers) {
  InputEvent e;
  e.message = message;
  e.point = pt;
  e.modifiers = modifiers;
  return e;
}

// Moves the mouse to the point unless it is there already.
void MoveTo(POINT pt, DWORD modifiers) {
  // Comparing with where the mouse will be, not where it is now, means a second click at the same
  // point queues no extra move.
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  ThreadQueue& q = QueueOf(s, std::this_thread::get_id());
  POINT now = MouseWillBe(s, q);
  if (now.x != pt.x || now.y != pt.y) q.input.push_back(Mouse(WM_MOUSEMOVE, pt, modifiers));
}

// at is in the window's client coordinates; without it the client centre is used. A 100 by 40
// client area gives (50,20), which ClientToScreen then converts to screen coordinates.
POINT ScreenPoint(HWND window, const POINT* at) {
  POINT pt{};
  if (at != nullptr) {
    pt = *at;
  } else {
    RECT client{};
    GetClientRect(window, &client);
    pt = {client.right / 2, client.bottom / 2};
  }
  ClientToScreen(window, &pt);
  return pt;
}

}  // namespace

// ---- Steps and scripts.

bool RegisterUiStep(const UiStepKind& kind) {
  // Returns false for an empty verb, a null handler, or a verb already taken, built-ins included,
  // since they are registered first.
  ScriptState& s = Script();
  std::lock_guard<std::mutex> guard(s.lock);
  RegisterBuiltIns(s);
  if (kind.verb.empty() || kind.run == nullptr || s.kinds.count(kind.verb) != 0) return false;
  s.kinds[kind.verb] = kind;
  return true;
}

// All or nothing: steps is extended only after every line has parsed. Lines count from 1 and split
// on '\n'. Blank lines and lines whose first word starts with # are skipped. Each verb and its
// word count are checked against the registry now, so a bad script fails before any step runs.
bool ParseUiScript(std::string_view text, const std::string& file, std::vector<UiStep>* steps, std::string* error) {
  ScriptState& s = Script();
  std::vector<UiStep> parsed;
  int number = 0;
  size_t start = 0;
  // The <= lets the text after the last newline form a final line; for text ending in '\n' that
  // line is empty and skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    std::vector<std::string> words;
    std::string problem;
    if (!SplitWords(line, &words, &problem)) {
      *error = file + ":" + std::to_string(number) + ": " + problem;
      return false;
    }
    if (words.empty() || words[0][0] == '#') continue;
    UiStep step;
    step.verb = words[0];
    step.args.assign(words.begin() + 1, words.end());
    step.file = file;
    step.line = number;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      RegisterBuiltIns(s);
      auto it = s.kinds.find(step.verb);
      if (it == s.kinds.end()) {
        *error = file + ":" + std::to_string(number) + ": unknown step \"" + step.verb + "\"";
        return false;
      }
      if (step.args.size() < it->second.minArgs || step.args.size() > it->second.maxArgs) {
        *error = file + ":" + std::to_string(number) + ": wrong number of words for " + step.verb;
        return false;
      }
    }
    parsed.push_back(std::move(step));
  }
  steps->insert(steps->end(), parsed.begin(), parsed.end());
  return true;
}

bool LoadUiScriptFile(const std::string& path, std::vector<UiStep>* steps, std::string* error) {
  // Binary mode keeps the bytes as they are; carriage returns are then dropped by SplitWords as
  // whitespace.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot read";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseUiScript(text, path, steps, error);
}

// The step has no file, so its errors name it by run index. Its verb and word count are checked
// only when it runs.
UiStep UiStepOf(std::string verb, std::vector<std::string> args) {
  UiStep step;
  step.verb = std::move(verb);
  step.args = std::move(args);
  return step;
}

// AskScript runs the action directly without looking up a verb. The action reports its own
// problems, for example through FailUiScript.
UiStep UiCall(std::function<void()> action) {
  UiStep step;
  step.verb = "call";
  step.action = std::move(action);
  return step;
}

// Replaces the queue and clears the ask count, the run count and the failure; the step limit stays
// as set.
void SetUiScript(std::vector<UiStep> steps) {
  ScriptState& s = Script();
  std::lock_guard<std::mutex> guard(s.lock);
  s.steps.assign(steps.begin(), steps.end());
  s.asks = 0;
  s.ran = 0;
  s.failure.clear();
}

void AddUiSteps(std::vector<UiStep> steps) {
  ScriptState& s = Script();
  std::lock_guard<std::mutex> guard(s.lock);
  s.steps.insert(s.steps.end(), steps.begin(), steps.end());
}

// The steps go before any still queued, in their given order, so the first of them runs at the
// next ask.
void InsertUiSteps(std::vector<UiStep> steps) {
  ScriptState& s = Script();
  std::lock_guard<std::mutex> guard(s.lock);
  s.steps.insert(s.steps.begin(), steps.begin(), steps.end());
}

// The limit counts AskScript calls since SetUiScript, including calls that find no step. Passing
// it aborts the process through FailHungLoop.
void SetUiStepLimit(size_t limit) {
  ScriptState& s = Script();
  std::lock_guard<std::mutex> guard(s.lock);
  s.limit = limit;
}

size_t UiStepsLeft() {
  ScriptState& s = Script();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.steps.size();
}

std::string UiScriptFailure() {
  ScriptState& s = Script();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.failure;
}

// ---- Queries.

HWND UiActiveDialog() {
  // Falls back from the active window to the innermost modal window, then to the first visible
  // top-level window in z-order whose class is not Shell_TrayWnd.
  HWND active = GetActiveWindow();
  if (active != nullptr && IsWindow(active)) return active;
  if (HWND modal = InnermostModal()) return modal;
  for (HWND top : TopLevels()) {
    if (IsWindowVisible(top) && standin::WindowClassName(top) != u"Shell_TrayWnd") return top;
  }
  return nullptr;
}

HWND UiFindControl(int id) {
  // The dialog itself is removed from the list, so only controls at any depth below it are matched
  // by id.
  std::vector<HWND> all = Descendants(UiActiveDialog());
  if (!all.empty()) all.erase(all.begin());
  return FirstMatch(all, [id](HWND h) { return GetDlgCtrlID(h) == id; });
}

HWND UiFindWindow(std::u16string_view className, std::u16string_view text) {
  // An empty class or text matches any window. The active dialog's windows are searched first,
  // then each top-level window with its descendants, so a window inside the dialog wins over an
  // equal one elsewhere.
  std::u16string key = ClassKey(className);
  auto match = [&](HWND h) {
    if (!key.empty() && ClassKey(standin::WindowClassName(h)) != key) return false;
    return text.empty() || UiDescribe(h).text == text;
  };
  if (HWND h = FirstMatch(Descendants(UiActiveDialog()), match)) return h;
  for (HWND top : TopLevels()) {
    if (HWND h = FirstMatch(Descendants(top), match)) return h;
  }
  return nullptr;
}

HWND UiFindTarget(const std::string& target, std::string* error) {
  HWND found = nullptr;
  long id = 0;
  // A number names a control id in the active dialog. class= and text= search windows by class or
  // by exact text, as in "text=OK". Any other word fails with *error set.
  if (ParseInt(target, &id)) {
    found = UiFindControl(static_cast<int>(id));
    if (found == nullptr) *error = "no control " + target + " in the active dialog";
    return found;
  }
  if (target.rfind("class=", 0) == 0) {
    found = UiFindWindow(Utf8ToUtf16(target.substr(6)), u"");
  } else if (target.rfind("text=", 0) == 0) {
    found = UiFindWindow(u"", Utf8ToUtf16(target.substr(5)));
  } else {
    *error = "bad target \"" + target + "\" (want an id, class=<name> or text=<text>)";
    return nullptr;
  }
  if (found == nullptr) *error = "no window " + target;
  return found;
}

UiWindowState UiDescribe(HWND window) {
  UiWindowState state;
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Read under the user-state lock; for a handle that names no window, the default UiWindowState
  // is returned.
  Window* w = Find(s, window, false);
  if (w == nullptr) return state;
  state.className = w->className;
  state.text = w->text;
  state.id = w->id;
  state.style = w->style;
  state.exStyle = w->exStyle;
  state.visible = Visible(s, *w);
  // enabled is read from WS_DISABLED alone; focused compares the window with the input focus.
  state.enabled = !(w->style & WS_DISABLED);
  state.focused = Input().focus == window;
  // A child's rectangle is shifted by its parent's client origin; a window without a known parent
  // keeps its own rectangle.
  RECT r = w->rect;
  if (Window* parent = Find(s, w->parent, false)) {
    POINT o = ClientOrigin(s, *parent);
    r = {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
  }
  state.rect = r;
  return state;
}

// ---- Actions.

void UiClick(HWND window, int button, int clicks, DWORD modifiers, const POINT* at) {
  POINT pt = ScreenPoint(window, at);
  MoveTo(pt, modifiers);
  UINT down = button == 0 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  UINT up = button == 0 ? WM_LBUTTONUP : WM_RBUTTONUP;
  UINT dbl = button == 0 ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
  QueueInput({Mouse(down, pt, modifiers), Mouse(up, pt, modifiers)});
  // A double click queues down, up, double-click, up, so a handler of the double-click message
  // sees it after a whole first click.
  if (clicks > 1) QueueInput({Mouse(dbl, pt, modifiers), Mouse(up, pt, modifiers)});
}

void UiPress(HWND window, DWORD modifiers, const POINT* at) {
  POINT pt = ScreenPoint(window, at);
  MoveTo(pt, modifiers);
  // Only the down is queued; UiRelease supplies the up.
  QueueInput({Mouse(WM_LBUTTONDOWN, pt, modifiers)});
}

void UiRelease(DWORD modifiers) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  ThreadQueue& q = QueueOf(s, std::this_thread::get_id());
  // No move is queued, so the up lands at the last queued mouse point or at the cursor.
  q.input.push_back(Mouse(WM_LBUTTONUP, MouseWillBe(s, q), modifiers));
}

void UiHover(HWND window, const POINT* at) { MoveTo(ScreenPoint(window, at), 0); }

void UiWheel(HWND window, int distance, DWORD modifiers, const POINT* at) {
  POINT pt = ScreenPoint(window, at);
  MoveTo(pt, modifiers);
  InputEvent e = Mouse(WM_MOUSEWHEEL, pt, modifiers);
  // The signed distance is narrowed to 16 bits and kept unsigned, so -WHEEL_DELTA (-120) is stored
  // in key as 0xFF88.
  e.key = static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(distance)));
  QueueInput({e});
}

void UiKey(UINT virtualKey, DWORD modifiers) {
  InputEvent down;
  down.message = WM_KEYDOWN;
  down.key = virtualKey;
  down.modifiers = modifiers;
  // The up copies the down, so both carry the same key and modifiers.
  InputEvent up = down;
  up.message = WM_KEYUP;
  QueueInput({down, up});
}

void UiChars(std::u16string_view text) {
  // Each UTF-16 code unit becomes one WM_CHAR, so a character outside the BMP is sent as two
  // messages, one for each half of its surrogate pair. No key down or key up is queued.
  for (char16_t c : text) {
    InputEvent e;
    e.message = WM_CHAR;
    e.key = c;
    QueueInput({e});
  }
}

// Sets the focus when called, not through the input queue.
void UiFocus(HWND window) { SetFocus(window); }

void UiAdvance(uint32_t ms) { AdvanceTick(ms); }

}  // namespace standin

namespace standin::user {

void FailHungLoop(const std::string& reason) {
  // Writes the reason and the window tree to stderr and flushes it, so the text is out before
  // std::abort ends the process; this never returns.
  std::string tree = DumpWindowTree();
  std::fprintf(stderr, "ui script: %s\n%s", reason.c_str(), tree.c_str());
  std::fflush(stderr);
  std::abort();
}

void FailUiScript(const std::string& where, const std::string& message) {
  ScriptState& s = Script();
  std::lock_guard<std::mutex> guard(s.lock);
  // Only the first failure is kept; clearing the queue makes every later ask return false.
  if (!s.failure.empty()) return;
  s.failure = (where.empty() ? std::string("ui script: ") : where) + message;
  s.steps.clear();
}

// Every ask is counted, even when no step is left. Steps run outside the lock because handlers and
// call actions, such as the one RunFiles queues, call InsertUiSteps and FailUiScript, which take
// the same non-recursive mutex.
bool AskScript() {
  ScriptState& s = Script();
  UiStep step;
  size_t index = 0;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    RegisterBuiltIns(s);
    if (++s.asks > s.limit) {
      size_t limit = s.limit;
      // The mutex is unlocked by hand before FailHungLoop; since that call aborts, the guard never
      // reaches its own unlock.
      s.lock.unlock();
      FailHungLoop("a message loop kept asking past the step limit of " + std::to_string(limit));
    }
    // After a failure, or with nothing queued, the ask returns false without running anything.
    if (s.steps.empty() || !s.failure.empty()) return false;
    step = std::move(s.steps.front());
    s.steps.pop_front();
    index = ++s.ran;
  }
  // A call step always counts as run; only a verb step can fail here.
  if (step.action) {
    step.action();
    return true;
  }
  // The handler is copied out under the lock and called after the lock is released.
  UiStepHandler run = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.kinds.find(step.verb);
    if (it != s.kinds.end()) run = it->second.run;
  }
  std::string error;
  if (run == nullptr) {
    error = "unknown step \"" + step.verb + "\"";
  } else if (run(step, &error)) {
    return true;
  }
  std::lock_guard<std::mutex> guard(s.lock);
  // The failure is placed by file and line or by run index, and the remaining steps are dropped so
  // later asks return false.
  s.failure = Where(step, index) + error;
  s.steps.clear();
  return false;
}

}  // namespace standin::user
