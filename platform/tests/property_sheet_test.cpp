// comctl32's property sheets as the UI script plays them:
//  - Sheet table (three pages, the second the start page): the start page
//    is made and activated first; `page` shows the others, each made when
//    first shown; OK tells the current page PSN_KILLACTIVE and applies the
//    shown pages in the order shown; a page answering
//    PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open; Cancel resets; Help
//    reaches the current page; PSM_PRESSBUTTON(PSBTN_OK) closes with OK.
//  - The frame: OK, Cancel and Help are children of the sheet, adjacent,
//    75 pixels wide, 6 apart; Apply appears without PSH_NOAPPLYNOW and is
//    enabled by PSM_CHANGED; the frame's tab captions and buttons are drawn
//    in the font its pages' template names.
//  - compstui: INIT, GET_INFO_HEADER and DESTROY in order, the sheet's
//    caption the header's title; SET_RESULT 1 gives result 1, none 0; INIT
//    failing gives -1 and shows nothing; a missing compstui fails to load.
//  - Page handles: made and destroyed by the caller, taken by handle;
//    a bad handle or header fails with -1; a page the sheet lacks fails the
//    script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/core.h"
#include "standin/display.h"
#include "standin/loader.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "standin/world.h"
#include "win/commctrl.h"
#include "win/compstui.h"
#include "win/windows.h"

namespace property_sheet_test {

// Parses the script under the name "ui.txt", which is the name failure messages cite as
// "ui.txt:<line>"; a parse error fails the current test without stopping it, and whatever steps
// were parsed are returned.
std::vector<standin::UiStep> Steps(const std::string& text) {
  std::vector<standin::UiStep> steps;
  std::string error;
  EXPECT_TRUE(standin::ParseUiScript(text, "ui.txt", &steps, &error)) << error;
  return steps;
}

// Each page's WM_INITDIALOG overwrites the rectangles and flags, so after a sheet closes they
// describe the last page initialised; currentIsSelf starts true and is only ever cleared.
struct Frame {
  RECT ok{}, cancel{}, help{};
  bool hasHelp = false;
  bool hasApply = false;
  bool applyEnabledAfterChange = false;
  bool currentIsSelf = true;
};

// Shared between PageProc and the tests: SetUp resets all of them, and the table tests reset gLog
// and the switches again for each case.
std::vector<std::string> gLog;
int gRefuseApplies = 0;        // PSN_APPLY answers refused on page 2
bool gPressOkOnActivate = false;
bool gChangeOnInit = false;
Frame gFrame;

// Reads back the record's lParam that WM_INITDIALOG stored, 1 to 3 as SetUp numbers the records;
// before that message it reads 0.
int PageNumber(HWND page) { return static_cast<int>(GetWindowLongPtrW(page, DWLP_USER)); }

// Logs each page event as "<event> <page number>" so a test can compare the whole order of
// notifications across pages with one vector.
INT_PTR CALLBACK PageProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, record->lParam);
    gLog.push_back("init " + std::to_string(record->lParam));
    // A page's parent is the sheet frame, so the frame's buttons are looked up there by their
    // dialog IDs.
    HWND sheet = GetParent(hwnd);
    HWND ok = GetDlgItem(sheet, IDOK);
    HWND cancel = GetDlgItem(sheet, IDCANCEL);
    HWND help = GetDlgItem(sheet, IDHELP);
    if (ok != nullptr) GetWindowRect(ok, &gFrame.ok);
    if (cancel != nullptr) GetWindowRect(cancel, &gFrame.cancel);
    gFrame.hasHelp = help != nullptr;
    if (help != nullptr) GetWindowRect(help, &gFrame.help);
    HWND apply = GetDlgItem(sheet, IDAPPLY_NOW);
    gFrame.hasApply = apply != nullptr;
    // PSM_CHANGED is sent, Apply's state read, then PSM_UNCHANGED undoes it, so the reading shows
    // only what the change itself did.
    if (apply != nullptr && gChangeOnInit) {
      SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd), 0);
      gFrame.applyEnabledAfterChange = IsWindowEnabled(apply);
      SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    return TRUE;
  }
  // Any other message returns FALSE and is left to default dialog handling.
  if (message != WM_NOTIFY) return FALSE;
  const auto* note = reinterpret_cast<const PSHNOTIFY*>(lParam);
  std::string page = std::to_string(PageNumber(hwnd));
  LRESULT answer = 0;
  switch (note->hdr.code) {
    case PSN_SETACTIVE:
      gLog.push_back("active " + page);
      // While PSN_SETACTIVE is handled, the sheet must already report this page as current; one
      // mismatch on any page clears the flag for the rest of the test.
      if (SendMessageW(note->hdr.hwndFrom, PSM_GETCURRENTPAGEHWND, 0, 0) != reinterpret_cast<LRESULT>(hwnd)) {
        gFrame.currentIsSelf = false;
      }
      // Used by the case with an empty script, where this press is the only way the sheet can
      // close with OK.
      if (gPressOkOnActivate) SendMessageW(note->hdr.hwndFrom, PSM_PRESSBUTTON, PSBTN_OK, 0);
      break;
    case PSN_KILLACTIVE:
      gLog.push_back("kill " + page);
      break;
    case PSN_APPLY:
      gLog.push_back("apply " + page);
      // Only page 2 refuses, once per remaining count: with a count of 1 the first OK is refused
      // and the sheet reactivates page 2, and the second OK applies, giving "apply 2, active 2,
      // kill 2, apply 2".
      if (PageNumber(hwnd) == 2 && gRefuseApplies > 0) {
        --gRefuseApplies;
        answer = PSNRET_INVALID_NOCHANGEPAGE;
      }
      break;
    case PSN_RESET:
      gLog.push_back("reset " + page);
      break;
    case PSN_HELP:
      gLog.push_back("help " + page);
      break;
    // Notifications not listed return FALSE and set no result.
    default:
      return FALSE;
  }
  // A dialog procedure's return only says the message was handled, so the notification's answer
  // goes through DWLP_MSGRESULT; 0 is PSNRET_NOERROR.
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
  return TRUE;
}

class PropertySheets : public ::testing::Test {
 protected:
  // UIDIALOG.DLL is installed at a driver path and loaded so its resources supply dialog template
  // 402 for the pages; the three comctl32 entry points are found by name.
  void SetUp() override {
    std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\UIDIALOG.DLL";
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR "/UIDIALOG.DLL"), path));
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr);
    comctl_ = LoadLibraryW(u"comctl32.dll");
    ASSERT_NE(comctl_, nullptr);
    propertySheet_ = reinterpret_cast<PFNPROPERTYSHEETW>(GetProcAddress(comctl_, "PropertySheetW"));
    createPage_ = reinterpret_cast<PFNCREATEPROPSHEETPAGEW>(GetProcAddress(comctl_, "CreatePropertySheetPageW"));
    destroyPage_ = reinterpret_cast<PFNDESTROYPROPSHEETPAGE>(GetProcAddress(comctl_, "DestroyPropertySheetPage"));
    ASSERT_TRUE(propertySheet_ != nullptr && createPage_ != nullptr && destroyPage_ != nullptr);
    // All three records share one template and differ in title and lParam, so the log can tell
    // pages 1, 2 and 3 apart.
    for (int i = 0; i < 3; ++i) {
      PROPSHEETPAGEW& p = pages_[i];
      p.dwSize = sizeof(p);
      p.dwFlags = PSP_USETITLE;
      p.hInstance = module_;
      p.pszTemplate = MAKEINTRESOURCEW(402);
      p.pszTitle = kTitles[i];
      p.pfnDlgProc = PageProc;
      p.lParam = i + 1;
    }
    // Tests share the process, so globals left by a previous test are cleared here.
    gLog.clear();
    gRefuseApplies = 0;
    gPressOkOnActivate = false;
    gChangeOnInit = false;
    gFrame = Frame{};
  }
  void TearDown() override {
    // Clears the script so no leftover steps reach a later test's sheet.
    standin::SetUiScript({});
    if (comctl_ != nullptr) FreeLibrary(comctl_);
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // PSH_PROPSHEETPAGE makes ppsp an array of records, and the zero-based nStartPage of 1 starts on
  // the second record, page 2, hence every log beginning "init 2".
  PROPSHEETHEADERW Header(DWORD flags) {
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof(h);
    h.dwFlags = PSH_PROPSHEETPAGE | flags;
    h.hInstance = module_;
    h.pszCaption = u"Printer";
    h.nPages = 3;
    h.nStartPage = 1;
    h.ppsp = pages_;
    return h;
  }

  // Shown as tab captions through PSP_USETITLE; a script step such as page "Advanced" picks a page
  // by this title.
  static constexpr const char16_t* kTitles[3] = {u"General", u"Paper", u"Advanced"};
  standin::TempWorld world_;
  HMODULE module_ = nullptr;
  HMODULE comctl_ = nullptr;
  PFNPROPERTYSHEETW propertySheet_ = nullptr;
  PFNCREATEPROPSHEETPAGEW createPage_ = nullptr;
  PFNDESTROYPROPSHEETPAGE destroyPage_ = nullptr;
  PROPSHEETPAGEW pages_[3] = {};
};

TEST_F(PropertySheets, ScriptDrivesTheSheet) {
  struct Case {
    const char* name;
    const char* script;
    int refuse;
    bool pressOk;
    INT_PTR result;
    std::vector<std::string> log;
  } cases[] = {
      {"ok", "ok\n", 0, false, 1, {"init 2", "active 2", "kill 2", "apply 2"}},
      {"pages then ok",
       "page 1\npage \"Advanced\"\nok\n",
       0,
       false,
       1,
       {"init 2", "active 2", "kill 2", "init 1", "active 1", "kill 1", "init 3", "active 3", "kill 3", "apply 2",
        "apply 1", "apply 3"}},
      {"cancel", "page 3\ncancel\n", 0, false, 0,
       {"init 2", "active 2", "kill 2", "init 3", "active 3", "reset 2", "reset 3"}},
      {"apply refused", "ok\nok\n", 1, false, 1,
       {"init 2", "active 2", "kill 2", "apply 2", "active 2", "kill 2", "apply 2"}},
      {"help, then no step left", "help\n", 0, false, 0, {"init 2", "active 2", "help 2", "reset 2"}},
      {"PSM_PRESSBUTTON", "", 0, true, 1, {"init 2", "active 2", "kill 2", "apply 2"}},
  };
  for (const Case& c : cases) {
    // A new sheet is run for each case; PSH_NOAPPLYNOW hides Apply and PSH_HASHELP adds Help.
    SCOPED_TRACE(c.name);
    gLog.clear();
    gRefuseApplies = c.refuse;
    gPressOkOnActivate = c.pressOk;
    standin::SetUiScript(Steps(c.script));
    PROPSHEETHEADERW header = Header(PSH_NOAPPLYNOW | PSH_HASHELP | PSH_NOCONTEXTHELP);
    // 1 when the sheet closed through OK, 0 through Cancel or when the script ran out.
    EXPECT_EQ(propertySheet_(&header), c.result);
    EXPECT_EQ(gLog, c.log);
    // An empty failure text means every script step found what it needed.
    EXPECT_EQ(standin::UiScriptFailure(), "");
  }
  // The frame: OK, Cancel and Help adjacent at the sheet's bottom right.
  EXPECT_EQ(gFrame.ok.right - gFrame.ok.left, 75);
  EXPECT_EQ(gFrame.ok.bottom - gFrame.ok.top, 23);
  // 81 is the 75-pixel button width plus the 6-pixel gap.
  EXPECT_EQ(gFrame.cancel.left - gFrame.ok.left, 81);
  EXPECT_TRUE(gFrame.hasHelp);
  EXPECT_EQ(gFrame.help.left - gFrame.cancel.left, 81);
  EXPECT_EQ(gFrame.ok.top, gFrame.cancel.top);
  // These values come from the last case's pages, which were made with PSH_NOAPPLYNOW.
  EXPECT_FALSE(gFrame.hasApply);
  EXPECT_TRUE(gFrame.currentIsSelf);
}

TEST_F(PropertySheets, PagesByHandleAndApply) {
  HPROPSHEETPAGE handles[3] = {};
  for (int i = 0; i < 3; ++i) ASSERT_NE(handles[i] = createPage_(&pages_[i]), nullptr);
  gChangeOnInit = true;
  standin::SetUiScript(Steps("ok\n"));
  PROPSHEETHEADERW header = Header(0);
  // Assigning dwFlags drops PSH_PROPSHEETPAGE, so phpage's handles are used, and the start page is
  // chosen by its title, which makes page 3 the first and only page made.
  header.dwFlags = PSH_USEPSTARTPAGE;
  header.pStartPage = u"Advanced";
  header.phpage = handles;
  EXPECT_EQ(propertySheet_(&header), 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"init 3", "active 3", "kill 3", "apply 3"}));
  EXPECT_TRUE(gFrame.hasApply);
  EXPECT_TRUE(gFrame.applyEnabledAfterChange);
  // This header has no PSH_HASHELP, so the frame has no Help button.
  EXPECT_FALSE(gFrame.hasHelp);
  // The sheet took the handles.
  EXPECT_FALSE(destroyPage_(handles[0]));

  // A destroyed handle, a missing record or no pages fail with -1.
  EXPECT_EQ(propertySheet_(&header), -1);
  // A null header, then one with no pages, each return -1 before any page is made.
  EXPECT_EQ(propertySheet_(nullptr), -1);
  header = Header(0);
  header.nPages = 0;
  EXPECT_EQ(propertySheet_(&header), -1);
  // A dwSize of 40, shorter than the record, is refused with ERROR_INVALID_PARAMETER.
  PROPSHEETPAGEW shortPage = pages_[0];
  shortPage.dwSize = 40;
  EXPECT_EQ(createPage_(&shortPage), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A handle never given to a sheet stays the caller's, so destroying it succeeds, unlike
  // handles[0].
  HPROPSHEETPAGE alone = createPage_(&pages_[0]);
  ASSERT_NE(alone, nullptr);
  EXPECT_TRUE(destroyPage_(alone));

  // A page the sheet lacks fails the script; the sheet ends as cancelled.
  gLog.clear();
  // The first step names page 9 of three; the sheet is cancelled at once, so the log has no kill
  // or apply and the ok step never runs.
  standin::SetUiScript(Steps("page 9\nok\n"));
  header = Header(PSH_NOAPPLYNOW);
  EXPECT_EQ(propertySheet_(&header), 0);
  EXPECT_NE(standin::UiScriptFailure().find("ui.txt:1: the property sheet has no page 9"), std::string::npos)
      << standin::UiScriptFailure();
  EXPECT_EQ(gLog, (std::vector<std::string>{"init 2", "active 2", "reset 2"}));
}

TEST_F(PropertySheets, TheFrameDrawsItsTabsAndButtonsInItsPagesFont) {
  // Pages whose template names the dialog face: the frame's tab captions
  // and buttons are drawn in it, as the pages' own controls are.
  for (PROPSHEETPAGEW& p : pages_) p.pszTemplate = MAKEINTRESOURCEW(404);
  // Clears earlier drawings so only this sheet's text is checked.
  standin::ClearTextJournal();
  standin::SetUiScript(Steps("ok\n"));
  PROPSHEETHEADERW header = Header(PSH_NOAPPLYNOW | PSH_HASHELP);
  EXPECT_EQ(propertySheet_(&header), 1);
  const std::vector<standin::TextDrawn> drawn = standin::TextJournal();
  struct Shown {
    const char* name;
    std::u16string text;
  } shown[] = {{"General tab", u"General"}, {"Paper tab", u"Paper"},     {"Advanced tab", u"Advanced"},
               {"OK button", u"OK"},         {"Cancel button", u"Cancel"}, {"Help button", u"Help"}};
  // Each text must have been drawn at least once, and every drawing of it in the dialog face.
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.name);
    std::vector<std::u16string> faces;
    for (const standin::TextDrawn& t : drawn) {
      if (t.text == s.text) faces.push_back(t.face);
    }
    ASSERT_FALSE(faces.empty());
    for (const std::u16string& face : faces) EXPECT_EQ(face, u"MS Shell Dlg");
  }
}

// Settings and observations for one compstui case, reached by SheetCallback and CaptionPageProc
// through gUi.
struct UiCallback {
  PFNCREATEPROPSHEETPAGEW createPage = nullptr;
  PROPSHEETPAGEW* page = nullptr;
  LONG initAnswer = 1;
  bool setResult = false;
  std::vector<std::string> reasons;
  std::u16string caption;
  LPARAM lParamInit = 0;
  // Starts at 99 so a 0 proves Result was cleared before INIT.
  ULONG_PTR resultAtInit = 99;
};
UiCallback* gUi = nullptr;
// The title returned in GET_INFO_HEADER, which the page later finds as the sheet's caption.
char16_t gTitle[] = u"Test Printer";

// Records each reason by name, taking reasons 0 to 4 in the order of kNames and any other as "?".
LONG CALLBACK SheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam) {
  static const char* const kNames[] = {"INIT", "GET_INFO_HEADER", "DESTROY", "SET_RESULT", "GET_ICON"};
  gUi->reasons.push_back(info->Reason < 5 ? kNames[info->Reason] : "?");
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      gUi->lParamInit = info->lParamInit;
      gUi->resultAtInit = info->Result;
      // An answer below 1 fails INIT; the case with 0 expects -1 from the call, no page made and
      // no later reasons.
      if (gUi->initAnswer < 1) return gUi->initAnswer;
      // Adds one page, made by comctl32 from gUi->page, through compstui's own function.
      info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                            reinterpret_cast<LPARAM>(gUi->createPage(gUi->page)), 0);
      return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      header->Flags = PSUIHDRF_NOAPPLYNOW;
      header->pTitle = gTitle;
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      // Asking for SET_RESULT from DESTROY brings this callback back with that reason, giving the
      // logged order DESTROY then SET_RESULT; the cancel case sets setResult yet logs no
      // SET_RESULT, so lParam is zero there.
      if (gUi->setResult && lParam) info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, 1);
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
      // The result passed with CPSFUNC_SET_RESULT, 1 here, becomes the value the ok case expects
      // in the caller's result.
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<PSETRESULT_INFO>(lParam)->Result);
      return 1;
    default:
      return 0;
  }
}

// Reads the frame's caption when the page starts, then leaves the rest to PageProc.
INT_PTR CALLBACK CaptionPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG && gUi != nullptr) {
    char16_t text[64] = {};
    GetWindowTextW(GetParent(hwnd), text, 64);
    gUi->caption = text;
  }
  return PageProc(hwnd, message, wParam, lParam);
}

TEST_F(PropertySheets, CommonPropertySheetUi) {
  HMODULE compstui = LoadLibraryA("compstui.dll");
  ASSERT_NE(compstui, nullptr);
  auto common = reinterpret_cast<PFNCOMMONPROPERTYSHEETUIW>(GetProcAddress(compstui, "CommonPropertySheetUIW"));
  ASSERT_NE(common, nullptr);
  // Only the first record gets the caption check; it is the page SheetCallback adds.
  pages_[0].pfnDlgProc = CaptionPageProc;
  struct Case {
    const char* name;
    const char* script;
    LONG initAnswer;
    bool setResult;
    LONG answer;
    DWORD result;
    std::vector<std::string> reasons;
  } cases[] = {
      {"ok with SET_RESULT", "ok\n", 1, true, CPSUI_OK, 1, {"INIT", "GET_INFO_HEADER", "DESTROY", "SET_RESULT"}},
      {"ok without", "ok\n", 1, false, CPSUI_OK, 0, {"INIT", "GET_INFO_HEADER", "DESTROY"}},
      {"cancel", "cancel\n", 1, true, CPSUI_CANCEL, 0, {"INIT", "GET_INFO_HEADER", "DESTROY"}},
      {"INIT fails", "", 0, true, -1, 0, {"INIT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiCallback ui;
    ui.createPage = createPage_;
    ui.page = &pages_[0];
    ui.initAnswer = c.initAnswer;
    ui.setResult = c.setResult;
    gUi = &ui;
    gLog.clear();
    standin::SetUiScript(Steps(c.script));
    // Seeded with 7 so each case proves the call writes 0 or 1.
    DWORD result = 7;
    // 1234 must come back as lParamInit at INIT.
    EXPECT_EQ(common(nullptr, SheetCallback, 1234, &result), c.answer);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ui.reasons, c.reasons);
    EXPECT_EQ(ui.lParamInit, 1234);
    EXPECT_EQ(ui.resultAtInit, 0u);
    EXPECT_EQ(ui.caption, c.initAnswer < 1 ? u"" : u"Test Printer");
    EXPECT_EQ(gLog.empty(), c.initAnswer < 1);
    gUi = nullptr;
  }
  FreeLibrary(compstui);
  // Marked missing, the module fails to load; the mark is lifted afterwards so later tests can
  // load it again.
  standin::SetModuleMissing("compstui.dll", true);
  EXPECT_EQ(LoadLibraryA("compstui.dll"), nullptr);
  standin::SetModuleMissing("compstui.dll", false);
}

}  // namespace property_sheet_test
