// The UI script's steps on controls: select, choose, type, paste, check,
// scroll (also on a list's or an edit's own bar), tab and lvselect
// (standin/ui_script.h). Each finds where a
// person would point or which keys they would press, and queues that
// input; the controls then answer it as they answer a person.
#include <cstdlib>
#include <string>

#include "standin/ui_script.h"
#include "standin/user.h"
#include "unicode.h"
#include "user_controls.h"
#include "win/strings.h"

namespace standin {
namespace {

using namespace standin::user;

// The class key of a window's class name, which the step runners compare against u"combobox",
// u"listbox" and the keys of the common control classes.
std::u16string ClassKeyOf(HWND window) { return ClassKey(WindowClassName(window)); }

// Accepts only one to nine decimal digits, so std::stoi never sees a sign, a blank or a number
// past the int range: "007" gives 7, while "-1", "3a" and "1234567890" are refused.
bool ParseIndex(const std::string& word, int* index) {
  if (word.empty() || word.size() > 9) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  *index = std::stoi(word);
  return true;
}

// The index of an entry named by index or text among count entries whose
// texts textOf gives; false with *error.
template <class TextOf>
bool EntryIndex(const std::string& word, int count, TextOf textOf, int* index, std::string* error) {
  if (ParseIndex(word, index)) {
    if (*index < count) return true;
    *error = "no entry " + word + " (there are " + std::to_string(count) + ")";
    return false;
  }
  // A word that is no index names an entry by its exact text. The prefix "text=" forces that
  // reading, so "text=3" finds an entry whose text is "3" rather than entry 3. The match is
  // case-sensitive, and the first equal entry wins.
  std::u16string text = Utf8ToUtf16(word.rfind("text=", 0) == 0 ? word.substr(5) : word);
  for (int i = 0; i < count; ++i) {
    if (textOf(i) == text) {
      *index = i;
      return true;
    }
  }
  *error = "no entry \"" + word + "\"";
  return false;
}

std::u16string ListText(HWND list, UINT lenMessage, UINT textMessage, int i) {
  // lenMessage gives the entry's length without its terminator; a negative answer, the list's
  // error value, yields empty text.
  LRESULT length = SendMessageW(list, lenMessage, static_cast<WPARAM>(i), 0);
  if (length < 0) return u"";
  // The buffer has room past the reported length for the terminator that the text message writes.
  // The answer then trims it to the characters copied, or to nothing when that count is negative
  // or larger than the length first reported.
  std::u16string text(static_cast<size_t>(length) + 8, u'\0');
  LRESULT got = SendMessageW(list, textMessage, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got >= 0 && got <= length ? static_cast<size_t>(got) : 0);
  return text;
}

bool ComboEntry(HWND combo, const std::string& word, int* index, std::string* error) {
  int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  return EntryIndex(word, count, [combo](int i) { return ListText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, i); }, index,
                    error);
}

bool RunSelect(const UiStep& step, std::string* error) {
  HWND target = UiFindTarget(step.args[0], error);
  if (target == nullptr) return false;
  std::u16string kind = ClassKeyOf(target);
  // A combo box is picked in two steps, because its list must be dropped first. This step only
  // checks the entry and drops the list, then queues a choose step with the same words to click
  // the entry.
  if (kind == u"combobox") {
    if (!IsWindowEnabled(target)) {
      *error = step.args[0] + " is disabled";
      return false;
    }
    int index = 0;
    // The entry is checked now, so a bad word fails this step rather than the choose step that
    // follows it.
    if (!ComboEntry(target, step.args[1], &index, error)) return false;
    // The click on the combo box drops its list; a list that is already dropped is not clicked
    // again.
    if (DroppedListOf(target) == nullptr) UiClick(target, 0, 1, 0, nullptr);
    // The copy keeps the args and changes only the verb, so RunChoose finds the same combo box and
    // entry.
    UiStep choose = step;
    choose.verb = "choose";
    InsertUiSteps({choose});
    return true;
  }
  if (kind != u"listbox") {
    *error = step.args[0] + " is no list box or combo box";
    return false;
  }
  int count = static_cast<int>(SendMessageW(target, LB_GETCOUNT, 0, 0));
  int index = 0;
  if (!EntryIndex(step.args[1], count, [target](int i) { return ListText(target, LB_GETTEXTLEN, LB_GETTEXT, i); },
                  &index, error)) {
    return false;
  }
  POINT at{};
  // The click lands on the point ListEntryCentre gives for the entry; when it gives none, the step
  // fails instead of clicking elsewhere.
  if (!ListEntryCentre(target, index, &at)) {
    *error = "cannot reach entry " + step.args[1];
    return false;
  }
  UiClick(target, 0, 1, 0, &at);
  return true;
}

bool RunChoose(const UiStep& step, std::string* error) {
  HWND target = UiFindTarget(step.args[0], error);
  if (target == nullptr) return false;
  if (ClassKeyOf(target) != u"combobox") {
    *error = step.args[0] + " is no combo box";
    return false;
  }
  // A disabled combo box never drops its list: say so, not that it is
  // not dropped.
  if (!IsWindowEnabled(target)) {
    *error = step.args[0] + " is disabled";
    return false;
  }
  int index = 0;
  if (!ComboEntry(target, step.args[1], &index, error)) return false;
  // The dropped list is a window of its own: the pointer moves and clicks there, at the entry's
  // point from DroppedEntryCentre.
  HWND list = DroppedListOf(target);
  POINT at{};
  if (list == nullptr || !DroppedEntryCentre(target, index, &at)) {
    *error = "the list of " + step.args[0] + " is not dropped";
    return false;
  }
  // The pointer moves onto the entry before the click, as a person's would, so the list sees the
  // move before the press.
  UiHover(list, &at);
  UiClick(list, 0, 1, 0, &at);
  return true;
}

bool RunType(const UiStep& step, std::string* error) {
  HWND target = UiFindTarget(step.args[0], error);
  if (target == nullptr) return false;
  UiFocus(target);
  // Focus comes first, then a selection from 0 to -1 covers all the text, so the typed characters
  // replace the whole text rather than being inserted at the caret.
  SendMessageW(target, EM_SETSEL, 0, -1);
  UiChars(Utf8ToUtf16(step.args[1]));
  return true;
}

bool RunPaste(const UiStep& step, std::string* error) {
  HWND target = UiFindTarget(step.args[0], error);
  if (target == nullptr) return false;
  // With a text word the clipboard is loaded first; with none, the paste uses whatever the
  // clipboard already holds.
  if (step.args.size() == 2) {
    std::u16string text = Utf8ToUtf16(step.args[1]);
    std::string ansi;
    // The text is converted to the ANSI code page in two calls: the first measures the bytes, the
    // second converts into a buffer of that size. Text that converts to nothing, an empty word
    // included, leaves ansi empty, and that empty string is what goes to SetClipboardText.
    int bytes = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(text.data()), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
    if (bytes > 0) {
      ansi.resize(static_cast<size_t>(bytes));
      WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(text.data()), static_cast<int>(text.size()), ansi.data(),
                          bytes, nullptr, nullptr);
    }
    SetClipboardText(ansi);
  }
  UiFocus(target);
  UiChars(u"\x16");  // Ctrl+V
  return true;
}

bool RunCheck(const UiStep& step, std::string* error) {
  HWND target = UiFindTarget(step.args[0], error);
  if (target == nullptr) return false;
  // The button's type comes from its low style bits; push buttons, group boxes and every other
  // type are refused below.
  DWORD type = StyleOf(target) & BS_TYPEMASK;
  bool three = type == BS_3STATE || type == BS_AUTO3STATE;
  bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  if (ClassKeyOf(target) != u"button" || !(three || radio || type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)) {
    *error = step.args[0] + " is no check box or radio button";
    return false;
  }
  std::string want = step.args.size() == 2 ? step.args[1] : "on";
  // Any word other than on or off maps to indeterminate here, but it is refused just below unless
  // it is indeterminate and the box has three states.
  UINT wanted = want == "on" ? BST_CHECKED : want == "off" ? BST_UNCHECKED : BST_INDETERMINATE;
  if (want != "on" && want != "off" && (want != "indeterminate" || !three)) {
    *error = "cannot check " + step.args[0] + " \"" + want + "\"";
    return false;
  }
  UINT now = static_cast<UINT>(SendMessageW(target, BM_GETCHECK, 0, 0));
  // When the box is already in the wanted state nothing is clicked, so a radio button that is
  // already checked is not clicked again.
  if (now == wanted) return true;
  // Clicking a radio button only ever checks it, so off cannot be reached by clicking this one.
  if (radio && wanted == BST_UNCHECKED) {
    *error = "a radio button is unchecked by checking another of its group";
    return false;
  }
  // An automatic three-state box goes unchecked, checked, indeterminate.
  int clicks = type == BS_AUTO3STATE ? static_cast<int>((wanted + 3 - now) % 3) : 1;
  for (int i = 0; i < clicks; ++i) UiClick(target, 0, 1, 0, nullptr);
  return true;
}

// Integer midpoint: {10, 20, 31, 41} gives {20, 30}.
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A part with no width or no height has no point to press.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool RunScroll(const UiStep& step, std::string* error) {
  HWND target = UiFindTarget(step.args[0], error);
  if (target == nullptr) return false;
  std::u16string kind = ClassKeyOf(target);
  const std::string& how = step.args[1];
  // A scroll bar, a trackbar, or a window showing its own bar (a list, a
  // multi-line edit):
  // its horizontal one for the steps across, else its vertical one when
  // it shows one.
  bool across = how == "left" || how == "right" || how == "pageleft" || how == "pageright";
  bool bar = kind == u"scrollbar" || kind == ClassKey(TRACKBAR_CLASSW);
  BarParts parts;
  // A scroll bar or trackbar is itself the bar. Another window tries its vertical bar first unless
  // the step goes across, then falls back to its horizontal one, so up on a window showing only a
  // horizontal bar moves that bar.
  bool found = bar ? BarPartsOf(target, &parts)
                   : (!across && OwnBarPartsOf(target, true, &parts)) || OwnBarPartsOf(target, false, &parts);
  if (!found) {
    *error = step.args[0] + (bar ? " is no scroll bar or trackbar" : " shows no scroll bar");
    return false;
  }
  if (how == "thumb") {
    char* end = nullptr;
    // strtol runs only when a third word exists. The check below then needs the whole word
    // consumed and not empty, so "40" passes while "40px" and "" fail.
    long position = step.args.size() == 3 ? std::strtol(step.args[2].c_str(), &end, 10) : 0;
    if (step.args.size() != 3 || end == nullptr || *end != 0 || step.args[2].empty()) {
      *error = "scroll thumb needs a position";
      return false;
    }
    // A drag: press on the thumb's centre, move to the point BarPointOf gives for the position,
    // and release there.
    POINT from = Centre(parts.thumb);
    POINT to{};
    BarPointOf(target, static_cast<int>(position), &to);
    UiPress(target, 0, &from);
    UiHover(target, &to);
    UiRelease(0);
    return true;
  }
  if (step.args.size() != 2) {
    *error = "scroll " + how + " takes no more words";
    return false;
  }
  if (how == "home" || how == "end") {
    // A multi-line edit goes to its text's start or end with Ctrl held
    // (Home and End alone keep to the caret's line).
    UiFocus(target);
    // The key goes to the focused target; a window other than an edit gets Home or End with no
    // modifier.
    UiKey(how == "home" ? VK_HOME : VK_END, kind == u"edit" ? MK_CONTROL : 0);
    return true;
  }
  // Each step word maps to one part: up and left to the line-up part, down and right to the
  // line-down part, and the page words to the page parts.
  bool up = how == "up" || how == "left";
  bool down = how == "down" || how == "right";
  const RECT* part = nullptr;
  if (up) part = &parts.lineUp;
  if (down) part = &parts.lineDown;
  if (how == "pageup" || how == "pageleft") part = &parts.pageUp;
  if (how == "pagedown" || how == "pageright") part = &parts.pageDown;
  // Only an unknown word leaves part null, since thumb, home and end have already returned above.
  if (part == nullptr) {
    *error = "unknown scroll \"" + how + "\"";
    return false;
  }
  if (IsEmpty(*part)) {
    if (up || down) {
      // A trackbar has no arrows: its arrow keys move it by a line.
      UiFocus(target);
      // The key follows the bar's direction: up is VK_UP on a vertical bar and VK_LEFT on a
      // horizontal one.
      UiKey(up ? (parts.vertical ? VK_UP : VK_LEFT) : (parts.vertical ? VK_DOWN : VK_RIGHT), 0);
      return true;
    }
    *error = "no room to press for " + how + " on " + step.args[0];
    return false;
  }
  POINT at = Centre(*part);
  UiClick(target, 0, 1, 0, &at);
  return true;
}

bool RunTab(const UiStep& step, std::string* error) {
  HWND target = UiFindTarget(step.args[0], error);
  if (target == nullptr) return false;
  if (ClassKeyOf(target) != ClassKey(WC_TABCONTROLW)) {
    *error = step.args[0] + " is no tab control";
    return false;
  }
  int count = static_cast<int>(SendMessageW(target, TCM_GETITEMCOUNT, 0, 0));
  // Tab texts are read through a 260-character buffer, so a longer text comes back cut and then
  // matches no full text given in the step.
  auto textOf = [target](int i) {
    WCHAR buffer[260] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 260;
    SendMessageW(target, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    return std::u16string(buffer);
  };
  int index = 0;
  if (!EntryIndex(step.args[1], count, textOf, &index, error)) return false;
  RECT r{};
  // The tab's rectangle is in the control's client coordinates, and its centre is where the click
  // lands.
  SendMessageW(target, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  POINT at = Centre(r);
  UiClick(target, 0, 1, 0, &at);
  return true;
}

bool RunListViewSelect(const UiStep& step, std::string* error) {
  HWND target = UiFindTarget(step.args[0], error);
  if (target == nullptr) return false;
  if (ClassKeyOf(target) != ClassKey(WC_LISTVIEWW)) {
    *error = step.args[0] + " is no list view";
    return false;
  }
  int count = static_cast<int>(SendMessageW(target, LVM_GETITEMCOUNT, 0, 0));
  auto textOf = [target](int i) {
    WCHAR buffer[260] = {};
    // The item is zero-filled, so iSubItem is 0 and the text read is each row's first column.
    LVITEMW item{};
    item.pszText = buffer;
    item.cchTextMax = 260;
    SendMessageW(target, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    return std::u16string(buffer);
  };
  int index = 0;
  if (!EntryIndex(step.args[1], count, textOf, &index, error)) return false;
  POINT at{};
  // ListViewRowCentre scrolls the row into view when needed, so the point lies on a shown row.
  if (!ListViewRowCentre(target, index, &at)) {
    *error = "cannot reach row " + step.args[1];
    return false;
  }
  UiClick(target, 0, 1, 0, &at);
  return true;
}

bool RegisterControlSteps() {
  // Each kind gives a verb, two word counts and its runner. Paste and check read an optional
  // second word and scroll an optional third, as their counts of 1 to 2 and 2 to 3 allow.
  const UiStepKind kinds[] = {
      {"select", 2, 2, RunSelect}, {"choose", 2, 2, RunChoose}, {"type", 2, 2, RunType},
      {"paste", 1, 2, RunPaste},   {"check", 1, 2, RunCheck},   {"scroll", 2, 3, RunScroll},
      {"tab", 2, 2, RunTab},       {"lvselect", 2, 2, RunListViewSelect},
  };
  for (const UiStepKind& k : kinds) RegisterUiStep(k);
  return true;
}

// Registration happens while this translation unit's statics are initialised, with no call from
// elsewhere; the flag itself is never read.
[[maybe_unused]] const bool kControlStepsRegistered = RegisterControlSteps();

}  // namespace
}  // namespace standin
