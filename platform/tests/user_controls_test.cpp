// The standard and common controls, message for message:
//  - List and combo table: add, insert, delete, reset, count, selection,
//    item data and text with valid and invalid indexes give Windows'
//    results (LB_ERR, CB_ERR; CB_SETCURSEL(-1) and out of range clear the
//    selection, LB_SETCURSEL out of range keeps it); programmatic calls
//    send the parent nothing.
//  - Script selection sends exactly one LBN_SELCHANGE or CBN_SELCHANGE.
//  - Edit table: the limit cuts typing and pastes (EN_CHANGE for each
//    accepted change), backspace, the password character, WM_SETTEXT
//    notifying a single-line edit only; a script `type` and `paste`; an
//    owner that puts the text back in EN_UPDATE sees the caret after the
//    insertion, at the start once it set the text, and where it then set
//    it once the key's handling ends.
//  - Owner drawing: WM_MEASUREITEM before WM_INITDIALOG, ODA_SELECT with
//    ODS_SELECTED on a user selection, the dropped combo's highlight drawn
//    selected and following the pointer.
//  - Scroll bar: an arrow press sends its code then SB_ENDSCROLL (lParam
//    the bar) and leaves the position; a thumb drag tracks; the press
//    returns only after the release (a subclass that passed the press on
//    sees the whole exchange done). Trackbar: 16-bit range halves, user
//    moves change the position.
//  - A list box's and a list view's own vertical bar: shown only with
//    WS_VSCROLL (a list view unless LVS_NOSCROLL) while the entries do not
//    fit, greyed with LBS_DISABLENOSCROLL, taking its width from the
//    client area (a multi-column list box's bar runs across, with
//    WS_HSCROLL); its arrows, track and thumb, the wheel and the keys
//    (arrows, Page Up/Down, Home/End, which move the selection and keep
//    it in view) scroll as Windows' lists do.
//  - A multi-line edit's own bar: kept with WS_VSCROLL, greyed while its
//    lines fit, none without or on a single-line edit; its arrows, track
//    and thumb, the wheel and the keys (arrows, Page Up/Down, Ctrl+Home
//    and Ctrl+End, the view following the caret), EM_LINESCROLL and
//    EM_SCROLL scroll it; lines break at spaces unless ES_AUTOHSCROLL.
//  - A dropped combo list: as many rows as its entries up to the least
//    visible count (30, CB_SETMINVISIBLE) whatever the template's height,
//    a bar of its own while entries pass it, scrolled by its bar and the
//    wheel while it stays dropped.
//  - Tab click (TCN_SELCHANGING, TCN_SELCHANGE); the tab control paints
//    around the visible siblings above it (a property sheet's pages lie
//    over it) and under hidden ones; list-view selection by
//    script and by LVM_SETITEMSTATE (LVN_ITEMCHANGED with state and
//    lParam), tree messages to a list view answer 0.
//  - Auto radio group and BN_CLICKED; the clipboard with no CF_TEXT.
//  - Painting, as Windows draws its controls: a check box is a sunken
//    square with its tick, a radio button a circle with its dot; scroll
//    bars (a spin as short as a field too) show their arrows pointing each
//    its way; a focused drop-down list shows its selection in the
//    selection colours; an owner-drawn combo is cleared with its brush
//    before its owner draws; tabs are as wide and high as their captions
//    in the control's font; list entries are a line of their font high
//    unless the owner measures them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "standin/core.h"
#include "standin/display.h"
#include "standin/loader.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "standin/world.h"
#include "win/windows.h"

namespace user_controls_test {

// What a parent heard from its controls.
struct Heard {
  UINT message = 0;
  int id = 0;
  int code = 0;  // notification, SB_ code or ODA_ action
  int pos = 0;
  HWND from = nullptr;
  UINT item = 0;
  UINT state = 0;
  UINT type = 0;
  LPARAM data = 0;
};

std::vector<Heard> gHeard;
int gMeasureHeight = 20;

void Listen(UINT message, WPARAM wParam, LPARAM lParam) {
  Heard h;
  h.message = message;
  switch (message) {
    case WM_COMMAND:
      h.id = LOWORD(wParam);
      h.code = HIWORD(wParam);
      h.from = reinterpret_cast<HWND>(lParam);
      break;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      h.id = static_cast<int>(nm->idFrom);
      h.code = static_cast<int>(nm->code);
      h.from = nm->hwndFrom;
      if (nm->code == LVN_ITEMCHANGED || nm->code == LVN_ITEMCHANGING) {
        auto* lv = reinterpret_cast<NMLISTVIEW*>(lParam);
        h.item = static_cast<UINT>(lv->iItem);
        h.state = lv->uNewState;
        h.data = lv->lParam;
      }
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      h.code = LOWORD(wParam);
      h.pos = static_cast<int16_t>(HIWORD(wParam));
      h.from = reinterpret_cast<HWND>(lParam);
      break;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      h.id = static_cast<int>(dis->CtlID);
      h.type = dis->CtlType;
      h.item = dis->itemID;
      h.code = static_cast<int>(dis->itemAction);
      h.state = dis->itemState;
      h.from = dis->hwndItem;
      h.data = static_cast<LPARAM>(dis->itemData);
      break;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      h.id = static_cast<int>(mis->CtlID);
      h.item = mis->itemID;
      mis->itemHeight = static_cast<UINT>(gMeasureHeight);
      break;
    }
    case WM_INITDIALOG:
      break;
    default:
      return;
  }
  gHeard.push_back(h);
}

std::vector<Heard> HeardOf(UINT message) {
  std::vector<Heard> out;
  for (const Heard& h : gHeard) {
    if (h.message == message) out.push_back(h);
  }
  return out;
}

int CountCommands(int code) {
  int n = 0;
  for (const Heard& h : gHeard) n += h.message == WM_COMMAND && h.code == code;
  return n;
}

// What a parent does on an edit's EN_UPDATE, when set (not again while it
// runs).
void (*gOnEditUpdate)(HWND edit) = nullptr;

// What a parent does when an edit reports that it lost the focus, when set.
void (*gOnEditKillFocus)(HWND edit) = nullptr;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Listen(message, wParam, lParam);
  if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && gOnEditKillFocus != nullptr) {
    gOnEditKillFocus(reinterpret_cast<HWND>(lParam));
  }
  if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE && gOnEditUpdate != nullptr) {
    void (*handler)(HWND) = gOnEditUpdate;
    gOnEditUpdate = nullptr;
    handler(reinterpret_cast<HWND>(lParam));
    gOnEditUpdate = handler;
  }
  if (message == WM_MEASUREITEM || message == WM_DRAWITEM) return TRUE;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

INT_PTR CALLBACK LoggingDialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  Listen(message, wParam, lParam);
  return message == WM_MEASUREITEM || message == WM_DRAWITEM;
}

// A visible, active host window with the controls as its children.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gHeard.clear();
    gMeasureHeight = 20;
    standin::ClearUnknownControlMessages();
    standin::ClearClipboard();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = u"ControlHost";
    RegisterClassExW(&wc);
    host_ = CreateWindowExW(0, u"ControlHost", u"Host", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    gOnEditUpdate = nullptr;
    gOnEditKillFocus = nullptr;
    DestroyWindow(host_);
    UnregisterClassW(u"ControlHost", nullptr);
    standin::SetUiScript({});
  }

  HWND Make(const char16_t* className, DWORD style, int id, int x, int y, int w, int h, const char16_t* text = u"") {
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host_,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }

  // Runs the script's steps through a message loop until they run out.
  static void Run(const std::string& text, std::vector<standin::UiStep> extra = {}) {
    std::vector<standin::UiStep> steps;
    std::string error;
    ASSERT_TRUE(standin::ParseUiScript(text, "controls.txt", &steps, &error)) << error;
    steps.insert(steps.end(), extra.begin(), extra.end());
    RunSteps(std::move(steps));
  }
  static void RunSteps(std::vector<standin::UiStep> steps) {
    standin::SetUiScript(std::move(steps));
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    EXPECT_EQ(standin::UiScriptFailure(), "");
  }

  HWND host_ = nullptr;
  standin::TempWorld world_;
};

// ---- Lists and combo boxes.

struct ListMessages {
  const char16_t* className;
  DWORD style;
  UINT add, insert, del, reset, count, setSel, getSel, setData, getData, getText, getTextLen;
};

constexpr ListMessages kListBox{u"ListBox", 0, LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                LB_GETCOUNT, LB_SETCURSEL, LB_GETCURSEL, LB_SETITEMDATA, LB_GETITEMDATA,
                                LB_GETTEXT, LB_GETTEXTLEN};
constexpr ListMessages kComboBox{u"ComboBox", CBS_DROPDOWNLIST, CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING,
                                 CB_RESETCONTENT, CB_GETCOUNT, CB_SETCURSEL, CB_GETCURSEL, CB_SETITEMDATA,
                                 CB_GETITEMDATA, CB_GETLBTEXT, CB_GETLBTEXTLEN};

TEST_F(ControlsTest, ListAndComboMessagesGiveWindowsResults) {
  for (const ListMessages& k : {kListBox, kComboBox}) {
    SCOPED_TRACE(std::string(k.className == kListBox.className ? "list box" : "combo box"));
    HWND c = Make(k.className, k.style, 10, 0, 0, 100, 120);
    auto send = [c](UINT m, WPARAM w, LPARAM l) { return SendMessageW(c, m, w, l); };
    auto text = [](const char16_t* t) { return reinterpret_cast<LPARAM>(t); };
    bool isList = k.className == kListBox.className;
    gHeard.clear();
    struct Row {
      const char* what;
      UINT message;
      WPARAM wParam;
      LPARAM lParam;
      LRESULT expected;
    } rows[] = {
        {"add appends", k.add, 0, text(u"beta"), 0},
        {"add appends unsorted", k.add, 0, text(u"alpha"), 1},
        {"insert at 1", k.insert, 1, text(u"gamma"), 1},
        {"insert -1 appends", k.insert, static_cast<WPARAM>(-1), text(u"delta"), 3},
        {"insert past the end", k.insert, 9, text(u"x"), -1},
        {"count", k.count, 0, 0, 4},
        {"no selection", k.getSel, 0, 0, -1},
        {"select 2", k.setSel, 2, 0, 2},
        {"selection", k.getSel, 0, 0, 2},
        {"select out of range", k.setSel, 7, 0, -1},
        {"out of range: list keeps, combo clears", k.getSel, 0, 0, isList ? 2 : -1},
        {"select 3", k.setSel, 3, 0, 3},
        {"select -1 answers the error", k.setSel, static_cast<WPARAM>(-1), 0, -1},
        {"and clears", k.getSel, 0, 0, -1},
        {"set data", k.setData, 1, 0x1234, TRUE},
        {"get data", k.getData, 1, 0, 0x1234},
        {"set data out of range", k.setData, 4, 1, -1},
        {"get data out of range", k.getData, 4, 0, -1},
        {"text length", k.getTextLen, 1, 0, 5},
        {"text length out of range", k.getTextLen, 4, 0, -1},
        {"select 3 again", k.setSel, 3, 0, 3},
        {"delete 1 answers the count left", k.del, 1, 0, 3},
        {"selection moves down with it", k.getSel, 0, 0, 2},
        {"delete out of range", k.del, 3, 0, -1},
        {"reset", k.reset, 0, 0, 0},
        {"empty", k.count, 0, 0, 0},
        {"no selection after reset", k.getSel, 0, 0, -1},
    };
    for (const Row& r : rows) EXPECT_EQ(send(r.message, r.wParam, r.lParam), r.expected) << r.what;
    send(k.add, 0, text(u"one"));
    WCHAR buffer[16] = {};
    EXPECT_EQ(send(k.getText, 0, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::u16string(buffer), u"one");
    EXPECT_EQ(send(k.getText, 5, reinterpret_cast<LPARAM>(buffer)), -1);
    // Programmatic calls never notify.
    EXPECT_EQ(HeardOf(WM_COMMAND).size(), 0u);
    DestroyWindow(c);
  }
}

TEST_F(ControlsTest, SortedListsAndItemDataOfOwnerDrawnLists) {
  HWND sorted = Make(u"ListBox", LBS_SORT, 10, 0, 0, 100, 100);
  for (const char16_t* t : {u"pear", u"Apple", u"fig"}) SendMessageW(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  WCHAR buffer[16] = {};
  SendMessageW(sorted, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(std::u16string(buffer), u"Apple");
  EXPECT_EQ(SendMessageW(sorted, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"FIG")), 1);
  // Without LBS_HASSTRINGS an owner-drawn list keeps the added value as
  // item data.
  HWND owner = Make(u"ListBox", LBS_OWNERDRAWFIXED, 11, 0, 100, 100, 100);
  EXPECT_EQ(SendMessageW(owner, LB_ADDSTRING, 0, 7001), 0);
  EXPECT_EQ(SendMessageW(owner, LB_GETITEMDATA, 0, 0), 7001);
}

TEST_F(ControlsTest, ScriptSelectSendsOneSelectionChange) {
  HWND list = Make(u"ListBox", LBS_NOTIFY, 300, 10, 10, 100, 48);
  HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST, 301, 150, 10, 100, 120);
  for (const char16_t* t : {u"one", u"two", u"three", u"four", u"five"}) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  }
  SetActiveWindow(host_);
  // "five" lies below the list's three visible rows: the step scrolls it
  // into view as a person would.
  Run("select 300 five\nselect 301 two\n");
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
  int listChanges = 0;
  int comboChanges = 0;
  for (const Heard& h : HeardOf(WM_COMMAND)) {
    listChanges += h.id == 300 && h.code == LBN_SELCHANGE;
    comboChanges += h.id == 301 && h.code == CBN_SELCHANGE;
  }
  EXPECT_EQ(listChanges, 1);
  EXPECT_EQ(comboChanges, 1);
  EXPECT_EQ(CountCommands(CBN_DROPDOWN), 1);
  WCHAR text[16] = {};
  GetWindowTextW(combo, text, 16);
  EXPECT_EQ(std::u16string(text), u"two");
}

// A press on a button or a list that takes the focus from an edit whose
// owner shows a message there (refusing what was typed) is over: no click,
// no selection, no capture left, whether the owner gives the focus back
// to the edit or not. The next click works as usual.
TEST_F(ControlsTest, APressWhoseFocusChangeShowsAMessageDoesNothingMore) {
  struct Case {
    const char* what;
    void (*onKillFocus)(HWND edit);
  } cases[] = {
      {"a message", [](HWND edit) { MessageBoxW(GetParent(edit), u"refused", u"Host", MB_OK); }},
      {"a message, the focus given back",
       [](HWND edit) {
         MessageBoxW(GetParent(edit), u"refused", u"Host", MB_OK);
         SetFocus(edit);
       }},
  };
  HWND edit = Make(u"Edit", WS_BORDER, 310, 10, 10, 100, 20);
  HWND button = Make(u"Button", BS_PUSHBUTTON, 311, 10, 40, 100, 20, u"Go");
  HWND list = Make(u"ListBox", LBS_NOTIFY, 312, 150, 10, 100, 60);
  for (const char16_t* t : {u"one", u"two", u"three"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  SetActiveWindow(host_);
  for (const Case& c : cases) {
    for (const char* click : {"click 311", "select 312 two"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + click);
      gHeard.clear();
      SetFocus(edit);
      gOnEditKillFocus = c.onKillFocus;
      Run(std::string("answer OK\n") + click + "\n");
      gOnEditKillFocus = nullptr;
      EXPECT_EQ(standin::MessageBoxJournal().size(), 1u);
      standin::ClearMessageBoxJournal();
      EXPECT_EQ(CountCommands(BN_CLICKED), 0);
      EXPECT_EQ(CountCommands(LBN_SELCHANGE), 0);
      EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
      EXPECT_EQ(GetCapture(), nullptr);
      // The next click is a click.
      Run(std::string(click) + "\n");
      EXPECT_EQ(CountCommands(BN_CLICKED) + CountCommands(LBN_SELCHANGE), 1);
      SendMessageW(list, LB_SETCURSEL, 0, 0);
    }
  }
}

// ---- Edit.

TEST_F(ControlsTest, EditTypingPastingAndNotifications) {
  struct Row {
    const char* what;
    DWORD style;
    int limit;
    std::u16string typed;     // WM_CHAR, one by one
    const char* clipboard;    // then pasted, when set
    std::u16string expected;
    int changes;              // EN_CHANGE
  } rows[] = {
      {"typing ten keeps eight", 0, 8, u"abcdefghij", nullptr, u"abcdefgh", 8},
      {"backspace deletes", 0, 8, u"abc\bd", nullptr, u"abd", 5},
      {"paste of 20 bytes inserts 8", 0, 8, u"", "0123456789ABCDEFGHIJ", u"01234567", 1},
      {"paste fills what is left", 0, 8, u"xyz", "0123456789", u"xyz01234", 4},
      {"single line takes the first line", 0, 0, u"", "top\r\nnext", u"top", 1},
      {"multi-line keeps CR LF", ES_MULTILINE, 0, u"", "top\r\nnext", u"top\r\nnext", 1},
      {"enter breaks a multi-line edit", ES_MULTILINE, 0, u"a\rb", nullptr, u"a\r\nb", 3},
      {"paste converts ANSI", 0, 0, u"", "caf\xE9", u"caf\u00E9", 1},
      {"nothing to paste", 0, 0, u"", "", u"", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HWND edit = Make(u"Edit", r.style, 20, 0, 0, 200, 20);
    if (r.limit > 0) SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(r.limit), 0);
    gHeard.clear();
    for (char16_t c : r.typed) SendMessageW(edit, WM_CHAR, c, 0);
    if (r.clipboard != nullptr) {
      standin::SetClipboardText(r.clipboard);
      SendMessageW(edit, WM_PASTE, 0, 0);
    }
    WCHAR text[64] = {};
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::u16string(text), r.expected);
    EXPECT_EQ(CountCommands(EN_CHANGE), r.changes);
    EXPECT_EQ(CountCommands(EN_UPDATE), r.changes);
    DestroyWindow(edit);
  }
}

TEST_F(ControlsTest, EditSetTextPasswordAndSelection) {
  HWND single = Make(u"Edit", 0, 20, 0, 0, 200, 20);
  HWND multi = Make(u"Edit", ES_MULTILINE, 21, 0, 30, 200, 60);
  gHeard.clear();
  SetWindowTextW(single, u"hello");
  SetWindowTextW(multi, u"line\r\nline");
  std::vector<Heard> commands = HeardOf(WM_COMMAND);
  ASSERT_EQ(commands.size(), 2u);  // only the single-line edit notifies
  EXPECT_EQ(commands[0].code, EN_UPDATE);
  EXPECT_EQ(commands[1].code, EN_CHANGE);
  EXPECT_EQ(commands[1].id, 20);

  SendMessageW(single, EM_SETPASSWORDCHAR, u'*', 0);
  EXPECT_EQ(SendMessageW(single, EM_GETPASSWORDCHAR, 0, 0), u'*');
  WCHAR text[16] = {};
  GetWindowTextW(single, text, 16);
  EXPECT_EQ(std::u16string(text), u"hello");

  SendMessageW(single, EM_SETSEL, 1, 3);
  DWORD start = 0;
  DWORD end = 0;
  EXPECT_EQ(SendMessageW(single, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
            MAKELONG(1, 3));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  SendMessageW(single, WM_CHAR, u'E', 0);  // replaces the selection
  GetWindowTextW(single, text, 16);
  EXPECT_EQ(std::u16string(text), u"hElo");
  SendMessageW(single, EM_SETSEL, 0, -1);
  SendMessageW(single, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end, 4u);
}

TEST_F(ControlsTest, ScriptTypesAndPastesIntoAnEdit) {
  HWND edit = Make(u"Edit", WS_TABSTOP, 20, 0, 0, 200, 20, u"old");
  SendMessageW(edit, EM_LIMITTEXT, 6, 0);
  SetActiveWindow(host_);
  gHeard.clear();
  Run("type 20 \"abc\"\npaste 20 \"12345\"\n");
  WCHAR text[16] = {};
  GetWindowTextW(edit, text, 16);
  EXPECT_EQ(std::u16string(text), u"abc123");
  EXPECT_EQ(CountCommands(EN_SETFOCUS), 1);
  EXPECT_EQ(CountCommands(EN_CHANGE), 4);  // three characters and one paste
  EXPECT_EQ(CountCommands(EN_MAXTEXT), 1);
}

// The selection an owner saw in EN_UPDATE: before and after it put the
// text back without its last character.
DWORD gSeenCaret = 0;
DWORD gCaretAfterSetText = 0;

void PutBackWithoutTheLastCharacter(HWND edit) {
  SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&gSeenCaret));
  WCHAR text[16] = {};
  int length = GetWindowTextW(edit, text, 16);
  if (length > 0) text[length - 1] = 0;
  SetWindowTextW(edit, text);
  SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&gCaretAfterSetText));
  SendMessageW(edit, EM_SETSEL, 1, 1);
}

TEST_F(ControlsTest, AnOwnerPuttingTheTextBackInEnUpdateSetsTheCaret) {
  HWND edit = Make(u"Edit", 0, 20, 0, 0, 200, 20, u"abc");
  SendMessageW(edit, EM_SETSEL, 2, 2);
  gOnEditUpdate = PutBackWithoutTheLastCharacter;
  SendMessageW(edit, WM_CHAR, u'X', 0);
  gOnEditUpdate = nullptr;
  EXPECT_EQ(gSeenCaret, 3u);
  EXPECT_EQ(gCaretAfterSetText, 0u);
  WCHAR text[16] = {};
  GetWindowTextW(edit, text, 16);
  EXPECT_EQ(std::u16string(text), u"abX");
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 1u);
}

// ---- Owner drawing in a dialog.

HMODULE LoadDialogs() {
  std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\UIDIALOG.DLL";
  if (!standin::InstallModule(std::string(TPLX_BIN_DIR "/UIDIALOG.DLL"), path)) return nullptr;
  return LoadLibraryW(path.c_str());
}

TEST_F(ControlsTest, OwnerDrawnListAndComboInADialog) {
  HMODULE module = LoadDialogs();
  ASSERT_NE(module, nullptr);
  HWND dialog = nullptr;
  bool droppedSeen = false;
  auto fill = [&dialog] {
    dialog = standin::UiActiveDialog();
    HWND list = GetDlgItem(dialog, 300);
    HWND combo = GetDlgItem(dialog, 301);
    for (LPARAM data : {1001, 1002, 1003}) {
      SendMessageW(list, LB_ADDSTRING, 0, data);
      SendMessageW(combo, CB_ADDSTRING, 0, data);
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    gHeard.clear();
  };
  auto whileDropped = [&dialog, &droppedSeen] {
    HWND combo = GetDlgItem(dialog, 301);
    droppedSeen = SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 1;
    RECT r{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.bottom - r.top, 100);  // the template's height
    // The dropped list drew the highlighted entry (the selection) selected.
    bool drawn = false;
    for (const Heard& h : HeardOf(WM_DRAWITEM)) {
      if (h.id == 301 && h.item == 0 && (h.state & ODS_SELECTED) && h.data == 1001) drawn = true;
    }
    EXPECT_TRUE(drawn);
    gHeard.clear();
  };
  std::vector<standin::UiStep> steps{standin::UiCall(fill)};
  std::string error;
  ASSERT_TRUE(standin::ParseUiScript("select 300 1\nclick 301\n", "od.txt", &steps, &error)) << error;
  steps.push_back(standin::UiCall(whileDropped));
  ASSERT_TRUE(standin::ParseUiScript("hover class=ComboLBox at 10,50\n", "od.txt", &steps, &error)) << error;
  std::vector<Heard> afterHover;
  steps.push_back(standin::UiCall([&afterHover, &dialog] {
    afterHover = gHeard;
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 301), CB_GETCURSEL, 0, 0), 0);
  }));
  standin::SetUiScript(std::move(steps));
  gHeard.clear();
  DialogBoxParamW(module, MAKEINTRESOURCEW(401), nullptr, LoggingDialogProc, 0);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  EXPECT_TRUE(droppedSeen);
  // The highlight followed the pointer to entry 2 (20-pixel entries): the
  // old entry redrawn plain, the new one selected; the selection stays.
  std::vector<std::pair<UINT, UINT>> draws;
  for (const Heard& h : afterHover) {
    if (h.message == WM_DRAWITEM && h.id == 301 && h.code == ODA_SELECT) draws.push_back({h.item, h.state & ODS_SELECTED});
  }
  EXPECT_EQ(draws, (std::vector<std::pair<UINT, UINT>>{{0u, 0u}, {2u, ODS_SELECTED}}));
  FreeLibrary(module);
}

TEST_F(ControlsTest, MeasureComesBeforeInitDialogAndSelectionDraws) {
  HMODULE module = LoadDialogs();
  ASSERT_NE(module, nullptr);
  gHeard.clear();
  gMeasureHeight = 18;
  std::vector<Heard> startup;
  std::vector<Heard> selection;
  HWND dialog = nullptr;
  std::vector<standin::UiStep> steps{standin::UiCall([&] {
    startup = gHeard;
    dialog = standin::UiActiveDialog();
    HWND list = GetDlgItem(dialog, 300);
    for (LPARAM data : {1001, 1002, 1003}) SendMessageW(list, LB_ADDSTRING, 0, data);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 18);
    gHeard.clear();
  })};
  std::string error;
  ASSERT_TRUE(standin::ParseUiScript("select 300 1\n", "od.txt", &steps, &error)) << error;
  steps.push_back(standin::UiCall([&] { selection = gHeard; }));
  standin::SetUiScript(std::move(steps));
  DialogBoxParamW(module, MAKEINTRESOURCEW(401), nullptr, LoggingDialogProc, 0);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  auto at = [&startup](UINT message, int id) {
    for (size_t i = 0; i < startup.size(); ++i) {
      if (startup[i].message == message && (id == 0 || startup[i].id == id)) return static_cast<int>(i);
    }
    return -1;
  };
  ASSERT_GE(at(WM_MEASUREITEM, 300), 0);
  ASSERT_GE(at(WM_MEASUREITEM, 301), 0);
  EXPECT_LT(at(WM_MEASUREITEM, 300), at(WM_INITDIALOG, 0));
  EXPECT_LT(at(WM_MEASUREITEM, 301), at(WM_INITDIALOG, 0));
  // The user's selection draws the entry selected through ODA_SELECT, with
  // its item data and the measured height; one LBN_SELCHANGE follows.
  bool drawn = false;
  int changes = 0;
  for (const Heard& h : selection) {
    if (h.message == WM_DRAWITEM && h.id == 300 && h.item == 1 && h.code == ODA_SELECT && (h.state & ODS_SELECTED)) {
      drawn = h.data == 1002 && h.type == ODT_LISTBOX;
    }
    changes += h.message == WM_COMMAND && h.id == 300 && h.code == LBN_SELCHANGE;
  }
  EXPECT_TRUE(drawn);
  EXPECT_EQ(changes, 1);
  FreeLibrary(module);
}

// ---- Scroll bars and trackbars.

TEST_F(ControlsTest, ScrollBarReportsAndNeverMovesItself) {
  HWND bar = Make(u"ScrollBar", SBS_VERT, 40, 10, 10, 16, 200);
  SendMessageW(bar, SBM_SETRANGE, 0, 100);
  EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 50, TRUE), 0);
  EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 150, TRUE), 50);  // clamped into the range
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 100);
  SendMessageW(bar, SBM_SETPOS, 50, TRUE);
  SetActiveWindow(host_);
  gHeard.clear();
  Run("scroll 40 up\n");
  std::vector<Heard> scrolls = HeardOf(WM_VSCROLL);
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].code, SB_LINEUP);
  EXPECT_EQ(scrolls[1].code, SB_ENDSCROLL);
  EXPECT_EQ(scrolls[0].from, bar);
  EXPECT_EQ(scrolls[1].from, bar);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 50);

  gHeard.clear();
  Run("scroll 40 thumb 80\nscroll 40 pagedown\nscroll 40 end\n");
  std::vector<int> codes;
  for (const Heard& h : HeardOf(WM_VSCROLL)) codes.push_back(h.code);
  std::vector<Heard> all = HeardOf(WM_VSCROLL);
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[0].code, SB_THUMBTRACK);
  EXPECT_EQ(all[0].pos, 80);
  EXPECT_EQ(codes, (std::vector<int>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL,
                                     SB_BOTTOM, SB_ENDSCROLL}));
  EXPECT_EQ(all[1].pos, 80);
  EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 50);

  // Disabled arrows take no press.
  EXPECT_TRUE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_UP));
  gHeard.clear();
  Run("scroll 40 up\n");
  EXPECT_TRUE(HeardOf(WM_VSCROLL).empty());
  EXPECT_FALSE(EnableScrollBar(bar, SB_VERT, ESB_ENABLE_BOTH));
}

WNDPROC gBarProc = nullptr;
std::vector<int> gCodesWhenPressReturned;

LRESULT CALLBACK PassingPressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CallWindowProcW(gBarProc, hwnd, message, wParam, lParam);
  if (message == WM_LBUTTONDOWN) {
    for (const Heard& h : HeardOf(WM_HSCROLL)) gCodesWhenPressReturned.push_back(h.code);
  }
  return result;
}

TEST_F(ControlsTest, ScrollBarPressReturnsOnceReleased) {
  HWND bar = Make(u"ScrollBar", SBS_HORZ, 41, 10, 10, 200, 16);
  SendMessageW(bar, SBM_SETRANGE, 0, 200);
  gBarProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PassingPressProc)));
  gCodesWhenPressReturned.clear();
  SetActiveWindow(host_);
  gHeard.clear();
  // The press waits in the bar's own loop until the release, a step later;
  // the world clock repeats the arrow meanwhile.
  Run("press 41 at 5,8\nadvance 450\nrelease\n");
  EXPECT_EQ(gCodesWhenPressReturned, (std::vector<int>{SB_LINELEFT, SB_LINELEFT, SB_ENDSCROLL}));
  DestroyWindow(bar);
}

TEST_F(ControlsTest, TrackbarRangeHalvesAndUserMoves) {
  HWND track = Make(TRACKBAR_CLASSW, TBS_HORZ | WS_TABSTOP, 42, 10, 10, 216, 30);
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELONG(0, 40000));
  EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMAX, 0, 0), static_cast<int16_t>(40000));
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELONG(0, 200));
  SendMessageW(track, TBM_SETPOS, TRUE, 100);
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 100);
  EXPECT_TRUE(HeardOf(WM_HSCROLL).empty());
  SetActiveWindow(host_);
  Run("scroll 42 right\nscroll 42 thumb 150\n");
  std::vector<Heard> moves = HeardOf(WM_HSCROLL);
  ASSERT_GE(moves.size(), 4u);
  EXPECT_EQ(moves[0].code, TB_LINEDOWN);
  EXPECT_EQ(moves[1].code, TB_ENDTRACK);
  EXPECT_EQ(moves[2].code, TB_THUMBTRACK);
  EXPECT_EQ(moves.back().code, TB_ENDTRACK);
  EXPECT_EQ(moves[moves.size() - 2].code, TB_THUMBPOSITION);
  EXPECT_EQ(moves[moves.size() - 2].pos, 150);
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 150);
}

// ---- Common controls.

TEST_F(ControlsTest, TabClickSendsSelChange) {
  HWND tabs = Make(WC_TABCONTROLW, 0, 50, 0, 0, 300, 200);
  for (const char16_t* t : {u"General", u"Paper", u"Finish"}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPWSTR>(t);
    item.lParam = 7;
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)),
                 reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 2, 0), 0);  // the old selection, no notification
  SendMessageW(tabs, TCM_SETCURSEL, 0, 0);
  EXPECT_TRUE(HeardOf(WM_NOTIFY).empty());
  RECT r{0, 0, 300, 200};
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  RECT back = r;
  SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
  EXPECT_GT(r.top, 0);
  EXPECT_EQ(back.top, 0);
  EXPECT_EQ(back.bottom, 200);
  SetActiveWindow(host_);
  Run("tab 50 Paper\n");
  std::vector<Heard> notes = HeardOf(WM_NOTIFY);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(static_cast<UINT>(notes[0].code), TCN_SELCHANGING);
  EXPECT_EQ(static_cast<UINT>(notes[1].code), TCN_SELCHANGE);
  EXPECT_EQ(notes[1].id, 50);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
}

TEST_F(ControlsTest, TabPaintLeavesTheSiblingsAboveIt) {
  HWND tabs = Make(WC_TABCONTROLW, 0, 51, 0, 0, 300, 200);
  // Two pages over the tab control, each filled red by its owner; the
  // second is hidden.
  auto page = [&](int x) {
    HWND w = Make(u"Static", 0, 52, x, 60, 80, 80);
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(w);
    HDC dc = GetDC(w);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 80, 80};
    FillRect(dc, &r, red);
    DeleteObject(red);
    ReleaseDC(w, dc);
    return w;
  };
  page(20);
  HWND hidden = page(150);
  ShowWindow(hidden, SW_HIDE);
  InvalidateRect(tabs, nullptr, TRUE);
  UpdateWindow(tabs);
  standin::Pixels pixels = standin::WindowClientPixels(tabs);
  ASSERT_EQ(pixels.width, 300);
  auto at = [&](int x, int y) { return pixels.At(x, y); };
  EXPECT_EQ(at(60, 100), RGB(255, 0, 0)) << "the visible page keeps its pixels";
  EXPECT_EQ(at(190, 100), GetSysColor(COLOR_BTNFACE)) << "the tab control paints under a hidden page";
  EXPECT_EQ(at(250, 100), at(190, 100));
}

TEST_F(ControlsTest, ListViewSelectionNotifiesWithStateAndParam) {
  HWND view = Make(WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED, 60, 0, 0, 300, 200);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = const_cast<LPWSTR>(u"Name");
  col.cx = 200;
  EXPECT_EQ(SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col)), 0);
  for (int i = 0; i < 3; ++i) {
    std::u16string text = u"item " + std::u16string(1, static_cast<char16_t>(u'1' + i));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = text.data();
    item.lParam = 100 * (i + 1);
    EXPECT_EQ(SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
  }
  UpdateWindow(host_);
  UpdateWindow(view);
  std::vector<LPARAM> drawn;
  for (const Heard& h : HeardOf(WM_DRAWITEM)) {
    if (h.id == 60 && h.type == ODT_LISTVIEW) drawn.push_back(h.data);
  }
  EXPECT_EQ(drawn, (std::vector<LPARAM>{100, 200, 300}));

  SetActiveWindow(host_);
  gHeard.clear();
  Run("lvselect 60 \"item 2\"\n");
  std::vector<Heard> changed;
  for (const Heard& h : HeardOf(WM_NOTIFY)) {
    if (static_cast<UINT>(h.code) == LVN_ITEMCHANGED) changed.push_back(h);
  }
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].item, 1u);
  EXPECT_TRUE(changed[0].state & LVIS_SELECTED);
  EXPECT_EQ(changed[0].data, 200);

  // LVM_SETITEMSTATE notifies too; a single-selection view first takes
  // the selection from the row that had it.
  gHeard.clear();
  LVITEMW state{};
  state.state = LVIS_SELECTED;
  state.stateMask = LVIS_SELECTED;
  EXPECT_TRUE(SendMessageW(view, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state)));
  changed.clear();
  for (const Heard& h : HeardOf(WM_NOTIFY)) {
    if (static_cast<UINT>(h.code) == LVN_ITEMCHANGED) changed.push_back(h);
  }
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].item, 1u);
  EXPECT_FALSE(changed[0].state & LVIS_SELECTED);
  EXPECT_EQ(changed[1].item, 2u);
  EXPECT_EQ(changed[1].data, 300);
  WCHAR text[16] = {};
  LVITEMW read{};
  read.mask = LVIF_TEXT | LVIF_STATE | LVIF_PARAM;
  read.iItem = 2;
  read.stateMask = LVIS_SELECTED;
  read.pszText = text;
  read.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(view, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(std::u16string(text), u"item 3");
  EXPECT_EQ(read.state, LVIS_SELECTED);
  EXPECT_EQ(read.lParam, 300);

  // Tree-view messages to a list view answer 0, change nothing and are
  // recorded as unknown.
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  EXPECT_EQ(SendMessageW(view, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)), 0);
  EXPECT_EQ(SendMessageW(view, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)), 0);
  EXPECT_EQ(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0), 3);
  std::vector<standin::JournalEntry> unknown = standin::UnknownControlMessages();
  ASSERT_EQ(unknown.size(), 2u);
  EXPECT_EQ(unknown[0].message, TVM_INSERTITEMW);
}

// ---- The lists' own scroll bars.

int ListTop(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); }
int ViewTop(HWND view) { return static_cast<int>(SendMessageW(view, LVM_GETTOPINDEX, 0, 0)); }

void AddEntries(HWND list, int count) {
  for (int i = 0; i < count; ++i) {
    std::u16string text = u"entry " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

HWND MakeRows(HWND view, int count) {
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = const_cast<LPWSTR>(u"Name");
  col.cx = 100;
  SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  for (int i = 0; i < count; ++i) {
    std::u16string text = u"row " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text.data();
    SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  return view;
}

TEST_F(ControlsTest, AListShowsItsBarWhenItsStyleAsksAndItsEntriesDoNotFit) {
  // A list box 100 x 64: its bar (17 wide) takes the right of the client
  // area, answers the hit test there and is drawn with its arrows' ink
  // while enabled; greyed (LBS_DISABLENOSCROLL) it has no ink.
  struct Case {
    const char* name;
    DWORD style;
    int entries;
    bool shown;
    bool enabled;
  } cases[] = {
      {"more entries than fit", WS_VSCROLL, 10, true, true},
      {"no WS_VSCROLL", 0, 10, false, false},
      {"every entry fits", WS_VSCROLL, 2, false, false},
      {"every entry fits, LBS_DISABLENOSCROLL", WS_VSCROLL | LBS_DISABLENOSCROLL, 2, true, false},
      {"multi-column", WS_VSCROLL | LBS_MULTICOLUMN, 10, false, false},
  };
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND list = Make(u"ListBox", c.style, 300, 10, 10, 100, 64);
    AddEntries(list, c.entries);
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, c.shown ? 100 - GetSystemMetrics(SM_CXVSCROLL) : 100);
    POINT onBar{10 + 100 - 8, 10 + 32};
    ClientToScreen(host_, &onBar);
    LRESULT hit = SendMessageW(list, WM_NCHITTEST, 0, MAKELPARAM(onBar.x, onBar.y));
    EXPECT_EQ(hit, c.shown ? HTVSCROLL : HTCLIENT);
    InvalidateRect(host_, nullptr, TRUE);
    UpdateWindow(host_);
    UpdateWindow(list);
    standin::Pixels pixels = standin::WindowClientPixels(host_);
    int inked = 0;
    for (int y = 10; y < 74; ++y) {
      for (int x = 10 + 100 - 17; x < 110; ++x) inked += pixels.At(x, y) == ink;
    }
    EXPECT_EQ(inked > 0, c.enabled) << inked;
    DestroyWindow(list);
  }
}

TEST_F(ControlsTest, AListBoxScrollsByItsBarTheWheelAndTheKeys) {
  HWND list = Make(u"ListBox", WS_VSCROLL | LBS_NOTIFY, 300, 10, 10, 100, 64);
  AddEntries(list, 20);
  int rows = 64 / static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GE(rows, 3);
  int last = 20 - rows;  // the top entry of the last page
  SetActiveWindow(host_);
  struct Step {
    const char* script;
    int top;
  } steps[] = {
      {"scroll 300 down", 1},       {"scroll 300 pagedown", 1 + rows}, {"scroll 300 up", rows},
      {"scroll 300 thumb 19", last}, {"scroll 300 thumb 0", 0},         {"wheel 300 down 2", 6},
      {"wheel 300 up", 3},           {"scroll 300 end", last},          {"scroll 300 home", 0},
  };
  for (const Step& step : steps) {
    Run(std::string(step.script) + "\n");
    EXPECT_EQ(ListTop(list), step.top) << step.script;
  }
  // The bar moved the view, never the selection... until Home and End,
  // keys, which select as they scroll.
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  Run("key 300 NEXT\n");
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), rows - 1);
  EXPECT_EQ(ListTop(list), 0);
  Run("key 300 NEXT\n");
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2 * rows - 2);
  EXPECT_EQ(ListTop(list), rows - 1);
  Run("key 300 PRIOR\nkey 300 DOWN\n");
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), rows);

  // A click after scrolling chooses the entry shown there.
  Run("scroll 300 thumb 19\nclick 300 at 10,2\n");
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), last);
  EXPECT_EQ(standin::UiScriptFailure(), "");
}

TEST_F(ControlsTest, AMultiColumnListScrollsAcrossByItsBar) {
  // Columns 50 wide in a list 120 wide: two whole columns shown. With
  // WS_HSCROLL the bar takes its height from the bottom of the client area
  // and moves a column a line, the whole columns shown a page.
  HWND list = Make(u"ListBox", LBS_MULTICOLUMN | WS_HSCROLL, 300, 10, 10, 120, 80);
  SendMessageW(list, LB_SETCOLUMNWIDTH, 50, 0);
  AddEntries(list, 20);
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_EQ(client.bottom, 80 - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(client.right, 120);
  int rows = static_cast<int>(client.bottom) / static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GE(rows, 1);
  int columns = (20 + rows - 1) / rows;
  ASSERT_GT(columns, 3);
  SetActiveWindow(host_);
  struct Step {
    const char* script;
    int column;
  } steps[] = {
      {"scroll 300 right", 1}, {"scroll 300 pageright", 3}, {"scroll 300 left", 2}, {"scroll 300 thumb 0", 0},
  };
  for (const Step& step : steps) {
    Run(std::string(step.script) + "\n");
    EXPECT_EQ(ListTop(list), step.column * rows) << step.script;
  }
  // Without WS_HSCROLL no bar: the columns that do not fit are cut.
  HWND bare = Make(u"ListBox", LBS_MULTICOLUMN, 301, 200, 10, 120, 80);
  SendMessageW(bare, LB_SETCOLUMNWIDTH, 50, 0);
  AddEntries(bare, 20);
  GetClientRect(bare, &client);
  EXPECT_EQ(client.bottom, 80);
}

TEST_F(ControlsTest, AListViewScrollsByItsBarTheWheelAndTheKeys) {
  HWND view = MakeRows(Make(WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL, 61, 10, 10, 150, 100), 20);
  int page = static_cast<int>(SendMessageW(view, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GE(page, 3);
  RECT client{};
  GetClientRect(view, &client);
  EXPECT_EQ(client.right, 150 - GetSystemMetrics(SM_CXVSCROLL));
  int last = 20 - page;
  SetActiveWindow(host_);
  struct Step {
    const char* script;
    int top;
  } steps[] = {
      {"scroll 61 down", 1},        {"scroll 61 pagedown", 1 + page}, {"scroll 61 thumb 19", last},
      {"scroll 61 up", last - 1},    {"scroll 61 thumb 0", 0},         {"wheel 61 down", 3},
      {"wheel 61 up 5", 0},
  };
  for (const Step& step : steps) {
    Run(std::string(step.script) + "\n");
    EXPECT_EQ(ViewTop(view), step.top) << step.script;
  }
  // Page Down goes to the last row shown, then a page further, scrolled.
  Run("key 61 NEXT\n");
  EXPECT_EQ(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), page - 1);
  Run("key 61 NEXT\n");
  EXPECT_EQ(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2 * page - 2);
  EXPECT_EQ(ViewTop(view), page - 1);
  Run("key 61 END\n");
  EXPECT_EQ(ViewTop(view), last);

  // With LVS_NOSCROLL, or rows that fit, no bar.
  HWND quiet = MakeRows(Make(WC_LISTVIEWW, LVS_REPORT | LVS_NOSCROLL, 62, 200, 10, 150, 100), 20);
  HWND few = MakeRows(Make(WC_LISTVIEWW, LVS_REPORT, 63, 400, 10, 150, 100), 2);
  for (HWND v : {quiet, few}) {
    GetClientRect(v, &client);
    EXPECT_EQ(client.right, 150);
  }
}

// Twenty lines "line A" .. "line T", as a settings summary fills its box.
std::u16string TwentyLines() {
  std::u16string text;
  for (int i = 0; i < 20; ++i) {
    if (i > 0) text += u"\r\n";
    text += u"line " + std::u16string(1, static_cast<char16_t>(u'A' + i));
  }
  return text;
}

int FirstLine(HWND edit) { return static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); }

TEST_F(ControlsTest, AnEditShowsItsBarWhenItIsMultiLineWithWsVScroll) {
  // An edit 100 x 64: a multi-line one with WS_VSCROLL keeps its bar (17
  // wide, right of the client area, answering the hit test there), its
  // arrows inked while its lines do not fit and greyed while they do;
  // without WS_VSCROLL, or single-line, it has none.
  struct Case {
    const char* name;
    DWORD style;
    const char16_t* text;
    bool shown;
    bool enabled;
  } cases[] = {
      {"more lines than fit", ES_MULTILINE | ES_READONLY | WS_VSCROLL, nullptr, true, true},
      {"every line fits", ES_MULTILINE | ES_READONLY | WS_VSCROLL, u"one\r\ntwo", true, false},
      {"no WS_VSCROLL", ES_MULTILINE | ES_READONLY, nullptr, false, false},
      {"single-line", ES_READONLY | WS_VSCROLL, u"one line", false, false},
  };
  const std::u16string lines = TwentyLines();
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND edit = Make(u"Edit", c.style, 300, 10, 10, 100, 64);
    SetWindowTextW(edit, c.text != nullptr ? c.text : lines.c_str());
    RECT client{};
    GetClientRect(edit, &client);
    EXPECT_EQ(client.right, c.shown ? 100 - GetSystemMetrics(SM_CXVSCROLL) : 100);
    POINT onBar{10 + 100 - 8, 10 + 32};
    ClientToScreen(host_, &onBar);
    EXPECT_EQ(SendMessageW(edit, WM_NCHITTEST, 0, MAKELPARAM(onBar.x, onBar.y)), c.shown ? HTVSCROLL : HTCLIENT);
    InvalidateRect(host_, nullptr, TRUE);
    UpdateWindow(host_);
    UpdateWindow(edit);
    standin::Pixels pixels = standin::WindowClientPixels(host_);
    int inked = 0;
    for (int y = 10; y < 74; ++y) {
      for (int x = 10 + 100 - 17; x < 110; ++x) inked += pixels.At(x, y) == ink;
    }
    EXPECT_EQ(inked > 0, c.enabled) << inked;
    DestroyWindow(edit);
  }
}

TEST_F(ControlsTest, AMultiLineEditScrollsByItsBarTheWheelAndTheKeys) {
  HWND edit = Make(u"Edit", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 300, 10, 10, 100, 64);
  const std::u16string text = TwentyLines();
  SetWindowTextW(edit, text.c_str());
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 20);
  // The lines shown: the first of the last page is as far as it goes.
  SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
  const int last = FirstLine(edit);
  const int shown = 20 - last;
  ASSERT_GE(shown, 3);
  ASSERT_LT(shown, 20);
  SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
  SetActiveWindow(host_);
  struct Step {
    const char* script;
    int first;
  } steps[] = {
      {"scroll 300 down", 1},
      {"scroll 300 pagedown", 1 + shown},
      {"scroll 300 up", shown},
      {"scroll 300 thumb 19", last},
      {"scroll 300 thumb 0", 0},
      {"wheel 300 down 2", 6},
      {"wheel 300 up", 3},
      // The caret at the text's start: Ctrl+End takes it and the view to
      // the end, Page Up a page back, Ctrl+Home to the start.
      {"key 300 END ctrl", last},
      {"key 300 PRIOR", last - shown},
      {"key 300 HOME ctrl", 0},
      {"scroll 300 end", last},
      {"scroll 300 home", 0},
      // Down moves the caret a line; the view follows only once the caret
      // passes the last line shown.
      {"key 300 DOWN", 0},
  };
  for (const Step& step : steps) {
    Run(std::string(step.script) + "\n");
    EXPECT_EQ(FirstLine(edit), step.first) << step.script;
  }
  for (int i = 1; i < shown; ++i) Run("key 300 DOWN\n");
  EXPECT_EQ(FirstLine(edit), 1);
  EXPECT_EQ(standin::UiScriptFailure(), "");

  // The messages: EM_LINESCROLL by lines, held to the last page; EM_SCROLL
  // answers the lines moved and TRUE.
  SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageW(edit, EM_LINESCROLL, 0, 5), TRUE);
  EXPECT_EQ(FirstLine(edit), 5);
  EXPECT_EQ(SendMessageW(edit, EM_LINESCROLL, 0, 100), TRUE);
  EXPECT_EQ(FirstLine(edit), last);
  EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_LINEUP, 0), MAKELONG(static_cast<WORD>(-1), TRUE));
  EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_PAGEDOWN, 0), MAKELONG(1, TRUE));
  EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_PAGEUP, 0), MAKELONG(static_cast<WORD>(-shown), TRUE));
  EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_TOP, 0), FALSE);
  // New text starts at its first line.
  SetWindowTextW(edit, text.c_str());
  EXPECT_EQ(FirstLine(edit), 0);

  // Without WS_VSCROLL: no bar and the wheel is the parent's, but the
  // view keeps the caret shown. A single-line edit does not scroll by lines.
  HWND bare = Make(u"Edit", ES_MULTILINE | ES_READONLY, 301, 200, 10, 100, 64);
  SetWindowTextW(bare, text.c_str());
  Run("wheel 301 down 2\n");
  EXPECT_EQ(FirstLine(bare), 0);
  Run("key 301 END ctrl\n");
  EXPECT_EQ(FirstLine(bare), last);
  HWND single = Make(u"Edit", 0, 302, 200, 100, 100, 20, u"one line");
  EXPECT_EQ(SendMessageW(single, EM_LINESCROLL, 0, 1), FALSE);
  EXPECT_EQ(SendMessageW(single, EM_SCROLL, SB_LINEDOWN, 0), FALSE);
  EXPECT_EQ(FirstLine(single), 0);
}

TEST_F(ControlsTest, AMultiLineEditBreaksLinesAtSpacesUnlessItScrollsAcross) {
  // Without ES_AUTOHSCROLL a line wider than the edit breaks at its
  // spaces; with it the line stays one.
  const char16_t* text = u"alpha beta gamma delta epsilon zeta eta theta";
  HWND wraps = Make(u"Edit", ES_MULTILINE | WS_VSCROLL, 300, 10, 10, 100, 64, text);
  HWND across = Make(u"Edit", ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL, 301, 200, 10, 100, 64, text);
  EXPECT_GT(SendMessageW(wraps, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(across, EM_GETLINECOUNT, 0, 0), 1);
  // A word wider than the line breaks between its characters; spaces past
  // the edge end their line and make none of their own.
  struct Case {
    std::u16string text;
    bool several;
  } cases[] = {
      {u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", true},
      {u"alpha" + std::u16string(60, u' '), false},
      {u"alpha" + std::u16string(60, u' ') + u"\r\nbeta", false},
  };
  for (const Case& c : cases) {
    SetWindowTextW(wraps, c.text.c_str());
    LRESULT hard = c.text.find(u'\r') != std::u16string::npos ? 2 : 1;
    if (c.several) {
      EXPECT_GT(SendMessageW(wraps, EM_GETLINECOUNT, 0, 0), hard);
    } else {
      EXPECT_EQ(SendMessageW(wraps, EM_GETLINECOUNT, 0, 0), hard);
    }
  }
}

TEST_F(ControlsTest, ADroppedComboListShowsUpToItsVisibleCountAndScrolls) {
  // A combo 20 pixels high, as the templates make them: its list drops
  // as many rows as its entries up to 30 (CB_SETMINVISIBLE sets another
  // count), with a bar of its own while entries pass it.
  HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 301, 10, 10, 120, 20);
  const int item = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(item, 0);
  auto fill = [combo](int count) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
      std::string digits = std::to_string(i);
      std::u16string text = u"entry " + std::u16string(digits.begin(), digits.end());
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
  };
  struct Case {
    int entries;
    int minVisible;
    int rows;
    bool bar;
  } cases[] = {{10, 0, 10, false}, {40, 0, 30, true}, {40, 5, 5, true}, {3, 5, 3, false}};
  SetActiveWindow(host_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, visible " + std::to_string(c.minVisible));
    fill(c.entries);
    SendMessageW(combo, CB_SETMINVISIBLE, c.minVisible > 0 ? c.minVisible : 30, 0);
    RECT seen{};
    RECT client{};
    Run("click 301\n", {standin::UiCall([&seen, &client] {
          HWND list = FindWindowW(u"ComboLBox", nullptr);
          ASSERT_NE(list, nullptr);
          GetWindowRect(list, &seen);
          GetClientRect(list, &client);
        })});
    EXPECT_EQ(seen.bottom - seen.top, c.rows * item + 2);
    EXPECT_EQ(client.right, 120 - 2 - (c.bar ? GetSystemMetrics(SM_CXVSCROLL) : 0));
    Run("key 301 ESCAPE\n");
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  }

  fill(40);
  SendMessageW(combo, CB_SETMINVISIBLE, 5, 0);
  // 40 entries in 5 rows, dropped from the first: the bar's arrow, its
  // track and the wheel scroll the list while it stays dropped; the entry
  // at the top is then chosen by the pointer; `select` reaches the last.
  struct Step {
    const char* script;
    int top;
  } steps[] = {
      {"scroll class=ComboLBox down", 1},
      {"scroll class=ComboLBox pagedown", 5},
      {"wheel class=ComboLBox down", 3},
      {"scroll class=ComboLBox pagedown\nwheel class=ComboLBox down 2\nscroll class=ComboLBox up", 10},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    Run(std::string("click 301\n") + step.script + "\n");
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    Run("hover class=ComboLBox at 10,2\nkey 301 RETURN\n");
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), step.top);
    // Dropped again, the list starts from the selection.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
  }
  Run("select 301 39\n");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 39);
  EXPECT_EQ(standin::UiScriptFailure(), "");
}

TEST_F(ControlsTest, TreeViewKeepsItsItems) {
  HWND tree = Make(WC_TREEVIEWW, 0, 70, 0, 0, 200, 200);
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(u"Dialog");
  auto top = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  ASSERT_NE(top, nullptr);
  insert.hParent = top;
  insert.item.pszText = const_cast<LPWSTR>(u"Copies\uFF1A1");
  ASSERT_NE(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)), 0);
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 2);
  auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(top)));
  WCHAR text[32] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = child;
  item.pszText = text;
  item.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(text), u"Copies\uFF1A1");
  EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
}

// ---- Buttons and the clipboard.

TEST_F(ControlsTest, AutoRadioUnchecksItsGroupAndOwnerDrawnButtonDraws) {
  HWND a = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 80, 0, 0, 80, 20);
  HWND b = Make(u"Button", BS_AUTORADIOBUTTON, 81, 0, 20, 80, 20);
  HWND c = Make(u"Button", BS_AUTORADIOBUTTON, 82, 0, 40, 80, 20);
  HWND other = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 83, 0, 60, 80, 20);
  HWND box = Make(u"Button", BS_AUTOCHECKBOX, 84, 0, 80, 80, 20);
  HWND drawn = Make(u"Button", BS_OWNERDRAW, 85, 0, 100, 80, 20);
  CheckDlgButton(host_, 80, BST_CHECKED);
  CheckDlgButton(host_, 83, BST_CHECKED);
  EXPECT_TRUE(HeardOf(WM_COMMAND).empty());
  SetActiveWindow(host_);
  Run("click 82\ncheck 84\ncheck 84 on\nclick 85\n");
  EXPECT_EQ(IsDlgButtonChecked(host_, 80), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(host_, 81), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(host_, 82), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(host_, 83), BST_CHECKED);  // another group
  EXPECT_EQ(IsDlgButtonChecked(host_, 84), BST_CHECKED);  // one click: it was on already
  std::vector<int> clicked;
  for (const Heard& h : HeardOf(WM_COMMAND)) {
    if (h.code == BN_CLICKED) clicked.push_back(h.id);
  }
  EXPECT_EQ(clicked, (std::vector<int>{82, 84, 85}));
  // The owner-drawn button was drawn pressed (ODA_SELECT, ODS_SELECTED),
  // then released; its focus change came as ODA_FOCUS.
  std::vector<std::pair<int, UINT>> draws;
  for (const Heard& h : HeardOf(WM_DRAWITEM)) {
    if (h.id == 85 && h.code != ODA_DRAWENTIRE) draws.push_back({h.code, h.state & (ODS_SELECTED | ODS_FOCUS)});
  }
  std::vector<std::pair<int, UINT>> expected{
      {ODA_FOCUS, ODS_FOCUS}, {ODA_SELECT, ODS_SELECTED | ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS}};
  EXPECT_EQ(draws, expected);
  (void)a;
  (void)b;
  (void)c;
  (void)other;
  (void)box;
  (void)drawn;
}

// ---- Painting.

// The control's client pixels once it painted itself.
standin::Pixels Painted(HWND control) {
  InvalidateRect(control, nullptr, TRUE);
  UpdateWindow(control);
  return standin::WindowClientPixels(control);
}

// The dialog face at a pixel height.
HFONT DialogFont(int height) {
  LOGFONTW font{};
  font.lfHeight = -height;
  font.lfWeight = FW_NORMAL;
  std::u16string face = u"MS Shell Dlg";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  return CreateFontIndirectW(&font);
}

// A line's height and a text's width in the font.
SIZE TextExtent(HFONT font, const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  extent.cy = tm.tmHeight;
  SelectObject(dc, old);
  DeleteDC(dc);
  return extent;
}

// Where a text was last drawn, from the text journal; false when it was not.
bool Drawn(const std::u16string& text, standin::TextDrawn* found) {
  bool seen = false;
  for (const standin::TextDrawn& t : standin::TextJournal()) {
    if (t.text == text) {
      *found = t;
      seen = true;
    }
  }
  return seen;
}

TEST_F(ControlsTest, CheckBoxesAreTickedSquaresAndRadioButtonsRound) {
  // A 21-pixel button: its mark, 13 pixels a side, from pixel 4 down.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF edge = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF blank = GetSysColor(COLOR_WINDOW);
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  struct Case {
    const char* name;
    DWORD style;
    UINT check;
    COLORREF corner;  // the mark's top-left pixel: the square's sunken edge, or outside the circle
    COLORREF centre;  // blank, or the tick or dot
  } cases[] = {
      {"check box", BS_AUTOCHECKBOX, BST_UNCHECKED, edge, blank},
      {"ticked check box", BS_AUTOCHECKBOX, BST_CHECKED, edge, ink},
      {"radio button", BS_AUTORADIOBUTTON, BST_UNCHECKED, face, blank},
      {"chosen radio button", BS_AUTORADIOBUTTON, BST_CHECKED, face, ink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND button = Make(u"Button", c.style, 90, 0, 0, 100, 21, u"Choice");
    SendMessageW(button, BM_SETCHECK, c.check, 0);
    standin::Pixels pixels = Painted(button);
    ASSERT_EQ(pixels.height, 21);
    EXPECT_EQ(pixels.At(0, 4), c.corner);
    EXPECT_EQ(pixels.At(6, 10), c.centre);
    DestroyWindow(button);
  }
}

TEST_F(ControlsTest, ScrollBarArrowsPointTheirWays) {
  // The glyph in each half of the bar: its first line (row, or column of a
  // horizontal bar) from the bar's start and its last one; the first
  // arrow's tip comes first, the second arrow's base.
  struct Case {
    const char* name;
    DWORD style;
    int width, height;
  } cases[] = {
      {"spin beside a field", SBS_VERT, 16, 20},
      {"vertical bar", SBS_VERT, 17, 120},
      {"horizontal bar", SBS_HORZ, 120, 17},
  };
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND bar = Make(u"ScrollBar", c.style, 41, 10, 10, c.width, c.height);
    SendMessageW(bar, SBM_SETRANGE, 0, 10);
    standin::Pixels pixels = Painted(bar);
    ASSERT_EQ(pixels.width, c.width);
    bool vertical = c.style == SBS_VERT;
    int length = vertical ? c.height : c.width;
    int across = vertical ? c.width : c.height;
    auto inkAt = [&](int along, int side) { return pixels.At(vertical ? side : along, vertical ? along : side) == ink; };
    auto lineWidth = [&](int along) {
      int n = 0;
      for (int side = 0; side < across; ++side) n += inkAt(along, side);
      return n;
    };
    for (int half = 0; half < 2; ++half) {
      int first = -1, last = -1;
      for (int along = half * length / 2; along < (half + 1) * length / 2; ++along) {
        if (lineWidth(along) == 0) continue;
        if (first < 0) first = along;
        last = along;
      }
      ASSERT_GE(first, 0) << "no glyph in half " << half;
      ASSERT_LT(first, last) << "a glyph of one line in half " << half;
      if (half == 0) {
        EXPECT_LT(lineWidth(first), lineWidth(last)) << "the first arrow points to the bar's start";
      } else {
        EXPECT_GT(lineWidth(first), lineWidth(last)) << "the second arrow points to the bar's end";
      }
    }
    DestroyWindow(bar);
  }
}

TEST_F(ControlsTest, AFocusedDropDownListShowsItsSelectionInTheSelectionColours) {
  struct Case {
    const char* name;
    bool focused;
    int text;
    int background;
  } cases[] = {
      {"without the focus", false, COLOR_WINDOWTEXT, COLOR_WINDOW},
      {"with the focus", true, COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT},
  };
  SetActiveWindow(host_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST, 42, 10, 10, 150, 100);
    for (const char16_t* entry : {u"Letter", u"A4"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SetFocus(c.focused ? combo : host_);
    standin::ClearTextJournal();
    standin::Pixels pixels = Painted(combo);
    standin::TextDrawn letter;
    ASSERT_TRUE(Drawn(u"Letter", &letter));
    EXPECT_EQ(letter.color, GetSysColor(c.text));
    // Inside the field, left of its text and clear of the focus frame.
    EXPECT_EQ(pixels.At(3, pixels.height / 2), GetSysColor(c.background));
    DestroyWindow(combo);
  }
}

TEST_F(ControlsTest, AnOwnerDrawnComboIsClearedBeforeItsOwnerDrawsIt) {
  // The host draws nothing for the field without a selection: the field
  // shows the control's brush, white, and not what lay there before.
  HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 43, 10, 10, 150, 100);
  gHeard.clear();
  standin::Pixels pixels = Painted(combo);
  bool asked = false;
  for (const Heard& h : HeardOf(WM_DRAWITEM)) asked = asked || (h.id == 43 && h.item == static_cast<UINT>(-1));
  EXPECT_TRUE(asked);
  EXPECT_EQ(pixels.At(pixels.width / 3, pixels.height / 2), GetSysColor(COLOR_WINDOW));
}

TEST_F(ControlsTest, TabsHoldTheirCaptionsInTheControlsFont) {
  const std::u16string captions[] = {u"General", u"Colour Adjustment"};
  for (int height : {11, 20}) {
    SCOPED_TRACE(height);
    HFONT font = DialogFont(height);
    HWND tabs = Make(WC_TABCONTROLW, 0, 53, 0, 0, 500, 200);
    SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const std::u16string& caption : captions) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<LPWSTR>(caption.c_str());
      SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)),
                   reinterpret_cast<LPARAM>(&item));
    }
    standin::ClearTextJournal();
    Painted(tabs);
    int previousRight = 0;
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      RECT tab{};
      ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab)));
      SIZE extent = TextExtent(font, captions[i]);
      standin::TextDrawn drawn;
      ASSERT_TRUE(Drawn(captions[i], &drawn));
      // The whole caption lies inside its tab, and the tabs one beside the other.
      EXPECT_GE(tab.left, previousRight);
      EXPECT_GT(drawn.position.x, tab.left);
      EXPECT_LT(drawn.position.x + extent.cx, tab.right);
      EXPECT_GE(tab.bottom - tab.top, extent.cy);
      previousRight = tab.right;
    }
    // The display area starts below the row.
    RECT area{0, 0, 500, 200};
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    RECT first{};
    SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_GE(area.top, first.bottom);
    DestroyWindow(tabs);
    DeleteObject(font);
  }
}

TEST_F(ControlsTest, ListEntriesAreALineOfTheirFontHigh) {
  struct Case {
    const char* name;
    const char16_t* className;
    DWORD style;
    int fontHeight;
    bool fromFont;  // else the owner's measure (20)
  } cases[] = {
      {"list, small font", u"ListBox", 0, 11, true},
      {"list, large font", u"ListBox", 0, 24, true},
      {"combo box's list", u"ComboBox", CBS_DROPDOWNLIST, 24, true},
      {"owner-drawn list", u"ListBox", LBS_OWNERDRAWFIXED, 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HFONT font = DialogFont(c.fontHeight);
    HWND list = Make(c.className, c.style, 44, 0, 0, 150, 120);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    bool combo = std::u16string(c.className) == u"ComboBox";
    LRESULT height = SendMessageW(list, combo ? CB_GETITEMHEIGHT : LB_GETITEMHEIGHT, 0, 0);
    EXPECT_EQ(height, c.fromFont ? TextExtent(font, u"").cy : gMeasureHeight);
    DestroyWindow(list);
    DeleteObject(font);
  }
}

TEST_F(ControlsTest, ClipboardWithoutTextPastesNothing) {
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());

  HWND edit = Make(u"Edit", 0, 20, 0, 0, 200, 20, u"keep");
  gHeard.clear();
  SendMessageW(edit, WM_PASTE, 0, 0);
  WCHAR text[16] = {};
  GetWindowTextW(edit, text, 16);
  EXPECT_EQ(std::u16string(text), u"keep");
  EXPECT_TRUE(HeardOf(WM_COMMAND).empty());

  standin::SetClipboardText("abc");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "abc");
  GlobalUnlock(data);
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  CloseClipboard();
}

}  // namespace user_controls_test
