// compstui.dll, answered by the stand-in: CommonPropertySheetUIW asks the
// caller's callback for its pages and header, runs the pages as one modal
// property sheet of comctl32 and hands back the result the callback set
// (win/compstui.h).
#include <mutex>
#include <set>
#include <vector>

#include "builtin_modules.h"
#include "standin/user.h"
#include "win/compstui.h"
#include "win/kernel.h"
#include "win/loader.h"

namespace standin {
namespace {

// One sheet being built: the caller's callback, the info block handed to the callback on every
// call, and the pages the callback has added so far.
struct ComPropSheet {
  PFNPROPSHEETUI callback = nullptr;
  PROPSHEETUI_INFO info{};
  std::vector<HPROPSHEETPAGE> pages;
};

// Guards gSheets, and every lookup, insert and erase takes it.
std::mutex gSheetsLock;
std::set<ComPropSheet*> gSheets;  // the sheets being asked

// Turns a handle back into its sheet only while that sheet is registered, so an unknown or
// finished handle gives null instead of a dangling pointer.
ComPropSheet* FindSheet(HANDLE handle) {
  std::lock_guard<std::mutex> guard(gSheetsLock);
  auto* sheet = static_cast<ComPropSheet*>(handle);
  return gSheets.count(sheet) != 0 ? sheet : nullptr;
}

// The callback under a reason; the info's reason is put back afterwards,
// since SET_RESULT can come while another reason is being answered.
LONG Ask(ComPropSheet& sheet, WORD reason, LPARAM lParam) {
  WORD before = sheet.info.Reason;
  sheet.info.Reason = reason;
  LONG answer = sheet.callback(&sheet.info, lParam);
  sheet.info.Reason = before;
  return answer;
}

// Answers the callback's requests through its handle. Adding a page returns the page itself, and
// SET_RESULT is passed back to the callback and returns 1. An unknown handle, a null page or any
// other function returns 0.
LONG_PTR CALLBACK ComPropSheetFunction(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  ComPropSheet* sheet = FindSheet(hComPropSheet);
  if (sheet == nullptr) return 0;
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
      auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
      if (page == nullptr) return 0;
      sheet->pages.push_back(page);
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_SET_RESULT: {
      SETRESULT_INFO result{};
      result.cbSize = sizeof(result);
      result.hSetResult = reinterpret_cast<HANDLE>(lParam1);
      result.Result = lParam2;
      // Re-enters the callback while it may be answering another reason, which Ask restores
      // afterwards.
      Ask(*sheet, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result));
      return 1;
    }
    default:
      return 0;
  }
}

// comctl32's entries, loaded for the sheet's run.
struct Comctl32 {
  // Loaded once for each call of CommonPropertySheetUIW and freed when that call returns, after
  // its leftover pages have been destroyed.
  HMODULE module = LoadLibraryW(u"comctl32.dll");
  ~Comctl32() {
    if (module != nullptr) FreeLibrary(module);
  }
  template <typename F>
  F Entry(const char* name) const {
    return module != nullptr ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
  }
};

// Asks the callback for INIT, GET_INFO_HEADER and DESTROY in that order. A failed INIT skips the
// header, the sheet and DESTROY, and returns ERR_CPSUI_GETLASTERROR.
LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult) {
  if (pfnPropSheetUI == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  Comctl32 comctl;
  auto propertySheet = comctl.Entry<PFNPROPERTYSHEETW>("PropertySheetW");
  auto destroyPage = comctl.Entry<PFNDESTROYPROPSHEETPAGE>("DestroyPropertySheetPage");
  if (propertySheet == nullptr || destroyPage == nullptr) return ERR_CPSUI_GETLASTERROR;
  ComPropSheet sheet;
  sheet.callback = pfnPropSheetUI;
  sheet.info.cbSize = sizeof(PROPSHEETUI_INFO);
  sheet.info.Version = PROPSHEETUI_INFO_VERSION;
  // The sheet's own address is its handle, found by FindSheet only between the insert below and
  // the erase after the run.
  sheet.info.hComPropSheet = &sheet;
  sheet.info.pfnComPropSheet = &ComPropSheetFunction;
  sheet.info.lParamInit = lParam;
  sheet.info.Result = 0;
  {
    std::lock_guard<std::mutex> guard(gSheetsLock);
    gSheets.insert(&sheet);
  }
  LONG answer = CPSUI_CANCEL;
  ComPropSheetRecord record;
  // An INIT answer of 0 or less counts as failure.
  if (Ask(sheet, PROPSHEETUI_REASON_INIT, lParam) < 1) {
    answer = ERR_CPSUI_GETLASTERROR;
  } else {
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof(header);
    header.hWndParent = hWndOwner;
    Ask(sheet, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
    record.hasTitle = header.pTitle != nullptr;
    if (record.hasTitle) record.title = header.pTitle;
    record.flags = header.Flags;
    record.iconId = header.IconID;
    INT_PTR shown = 0;
    // With no pages added, no sheet is shown, so shown stays 0 and the answer is CPSUI_CANCEL.
    if (!sheet.pages.empty()) {
      PROPSHEETHEADERW psh{};
      psh.dwSize = sizeof(psh);
      psh.dwFlags = PSH_NOCONTEXTHELP;
      if (header.Flags & PSUIHDRF_NOAPPLYNOW) psh.dwFlags |= PSH_NOAPPLYNOW;
      if (header.Flags & PSUIHDRF_PROPTITLE) psh.dwFlags |= PSH_PROPTITLE;
      psh.hwndParent = header.hWndParent;
      psh.hInstance = header.hInst;
      psh.pszCaption = header.pTitle;
      psh.nPages = static_cast<UINT>(sheet.pages.size());
      psh.phpage = sheet.pages.data();
      shown = propertySheet(&psh);  // takes the pages, shown or not
      // Cleared so the loop below does not destroy pages PropertySheetW has already taken. Pages
      // remain there only when INIT failed after adding some.
      sheet.pages.clear();
    }
    // For example, shown = 1 gives TRUE here and CPSUI_OK, while 0 or -1 gives FALSE and
    // CPSUI_CANCEL.
    Ask(sheet, PROPSHEETUI_REASON_DESTROY, shown > 0 ? TRUE : FALSE);
    answer = shown > 0 ? CPSUI_OK : CPSUI_CANCEL;
  }
  for (HPROPSHEETPAGE page : sheet.pages) destroyPage(page);
  {
    std::lock_guard<std::mutex> guard(gSheetsLock);
    gSheets.erase(&sheet);
  }
  // info.Result holds whatever the callback stored there, or 0 if it never stored anything.
  if (pResult != nullptr) *pResult = static_cast<DWORD>(sheet.info.Result);
  record.answer = answer;
  record.result = sheet.info.Result;
  JournalComPropSheet(record);
  return answer;
}

// Registers CommonPropertySheetUIW as compstui.dll's export when the program's statics are
// initialized.
[[maybe_unused]] const bool kCompstui =
    RegisterBuiltinModule(u"compstui.dll", {{"CommonPropertySheetUIW", 0, ToFarProc(&CommonPropertySheetUIW)}});

}  // namespace
}  // namespace standin
