// comctl32.dll, answered by the stand-in: DllGetVersion reports the
// common-controls version, 6.0 unless the machine profile's
// "comctl32_version" gives "major.minor"; property sheets run as modal
// dialogs of the headless window system (layout in win/commctrl.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "builtin_modules.h"
#include "standin/user.h"
#include "standin/world.h"
#include "system_texts.h"
#include "user_state.h"
#include "win/commctrl.h"
#include "win/shell.h"

namespace standin {
namespace {

HRESULT CALLBACK DllGetVersion(DLLVERSIONINFO* pdvi) {
  if (pdvi == nullptr || pdvi->cbSize != sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
  std::string version = GetProfileValue("comctl32_version", "6.0");
  char* end = nullptr;
  unsigned long major = std::strtoul(version.c_str(), &end, 10);
  unsigned long minor = 0;
  if (end != nullptr && *end == '.') minor = std::strtoul(end + 1, &end, 10);
  if (end == nullptr || *end != 0 || end == version.c_str()) {
    major = 6;
    minor = 0;
  }
  pdvi->dwMajorVersion = static_cast<DWORD>(major);
  pdvi->dwMinorVersion = static_cast<DWORD>(minor);
  pdvi->dwBuildNumber = 0;
  pdvi->dwPlatformID = DLLVER_PLATFORM_NT;
  return S_OK;
}

// ---- Property sheets.

// A page handle: the sheet's own copy of the caller's record (dwSize bytes,
// at least a whole PROPSHEETPAGEW), which WM_INITDIALOG hands the page.
struct PageObject {
  std::vector<BYTE> bytes;
  PROPSHEETPAGEW* page() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
};

std::mutex gPagesLock;
std::set<void*> gPages;  // the live page handles

bool IsPage(HPROPSHEETPAGE handle) {
  std::lock_guard<std::mutex> guard(gPagesLock);
  return gPages.count(handle) != 0;
}

HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW ppsp) {
  if (ppsp == nullptr || ppsp->dwSize < PROPSHEETPAGEW_V1_SIZE || (ppsp->dwFlags & PSP_DLGINDIRECT) ||
      ppsp->pszTemplate == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* object = new (std::nothrow) PageObject;
  if (object == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  try {
    object->bytes.assign(std::max<size_t>(ppsp->dwSize, sizeof(PROPSHEETPAGEW)), 0);
    std::lock_guard<std::mutex> guard(gPagesLock);
    gPages.insert(object);
  } catch (const std::bad_alloc&) {
    delete object;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(object->bytes.data(), ppsp, ppsp->dwSize);
  PROPSHEETPAGEW* page = object->page();
  if ((page->dwFlags & PSP_USEREFPARENT) && page->pcRefParent != nullptr) ++*page->pcRefParent;
  if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback != nullptr) page->pfnCallback(nullptr, PSPCB_ADDREF, page);
  return reinterpret_cast<HPROPSHEETPAGE>(object);
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
  {
    std::lock_guard<std::mutex> guard(gPagesLock);
    if (gPages.erase(hPage) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  auto* object = reinterpret_cast<PageObject*>(hPage);
  PROPSHEETPAGEW* page = object->page();
  if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback != nullptr) page->pfnCallback(nullptr, PSPCB_RELEASE, page);
  if ((page->dwFlags & PSP_USEREFPARENT) && page->pcRefParent != nullptr) --*page->pcRefParent;
  delete object;
  return TRUE;
}

constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonPitch = 6;

struct SheetPage {
  HPROPSHEETPAGE handle = nullptr;
  HWND hwnd = nullptr;  // null until first shown
};

struct Sheet {
  HWND hwnd = nullptr;
  HWND tab = nullptr;
  DWORD flags = 0;
  std::vector<SheetPage> pages;
  std::vector<size_t> shown;  // pages in the order they were first shown
  int current = -1;
  SIZE pageSize{212, 188};
  bool changed = false;
};

Sheet* SheetOf(HWND hwnd) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

LRESULT NotifyPage(Sheet& sheet, HWND page, UINT code, LPARAM lParam = 0) {
  PSHNOTIFY note{};
  note.hdr.hwndFrom = sheet.hwnd;
  note.hdr.idFrom = 0;
  note.hdr.code = code;
  note.lParam = lParam;
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

// Places the tab control, the pages and the buttons for the page size:
// the tab control is as large as its display area must be to hold a page
// (TCM_ADJUSTRECT, its tab row measured in its font).
void LayOut(Sheet& sheet) {
  RECT area{0, 0, sheet.pageSize.cx, sheet.pageSize.cy};
  SendMessageW(sheet.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
  int tabWidth = area.right - area.left;
  int tabHeight = area.bottom - area.top;
  MoveWindow(sheet.tab, kMargin, kMargin, tabWidth, tabHeight, FALSE);
  for (SheetPage& p : sheet.pages) {
    if (p.hwnd != nullptr) {
      MoveWindow(p.hwnd, kMargin - area.left, kMargin - area.top, sheet.pageSize.cx, sheet.pageSize.cy, FALSE);
    }
  }
  int right = kMargin + tabWidth;
  int y = kMargin + tabHeight + kMargin;
  const int order[] = {IDHELP, IDAPPLY_NOW, IDCANCEL, IDOK};  // right to left
  for (int id : order) {
    HWND button = GetDlgItem(sheet.hwnd, id);
    if (button == nullptr) continue;
    right -= kButtonWidth;
    MoveWindow(button, right, y, kButtonWidth, kButtonHeight, FALSE);
    right -= kButtonPitch;
  }
  RECT client{0, 0, kMargin + tabWidth + kMargin, y + kButtonHeight + kMargin};
  AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongPtrW(sheet.hwnd, GWL_STYLE)), FALSE, 0);
  SetWindowPos(sheet.hwnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Makes page i's dialog (WM_INITDIALOG with the page record) the first time
// it is shown; false when it cannot be made.
bool MakePage(Sheet& sheet, size_t i) {
  SheetPage& p = sheet.pages[i];
  if (p.hwnd != nullptr) return true;
  PROPSHEETPAGEW* record = reinterpret_cast<PageObject*>(p.handle)->page();
  if ((record->dwFlags & PSP_USECALLBACK) && record->pfnCallback != nullptr &&
      record->pfnCallback(nullptr, PSPCB_CREATE, record) == 0) {
    return false;
  }
  HWND page = CreateDialogParamW(record->hInstance, record->pszTemplate, sheet.hwnd, record->pfnDlgProc,
                                 reinterpret_cast<LPARAM>(record));
  if (page == nullptr || (GetWindowLongPtrW(page, GWL_STYLE) & WS_CHILD) == 0) {
    if (page != nullptr) DestroyWindow(page);
    return false;
  }
  p.hwnd = page;
  sheet.shown.push_back(i);
  RECT r{};
  GetWindowRect(page, &r);
  sheet.pageSize.cx = std::max<LONG>(sheet.pageSize.cx, r.right - r.left);
  sheet.pageSize.cy = std::max<LONG>(sheet.pageSize.cy, r.bottom - r.top);
  LayOut(sheet);
  return true;
}

// Shows page i: the current page is hidden, page i made if need be and
// told PSN_SETACTIVE.
bool ShowPage(Sheet& sheet, int i) {
  if (i < 0 || static_cast<size_t>(i) >= sheet.pages.size()) return false;
  if (!MakePage(sheet, static_cast<size_t>(i))) return false;
  if (sheet.current >= 0 && sheet.current != i) ShowWindow(sheet.pages[sheet.current].hwnd, SW_HIDE);
  sheet.current = i;
  SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  HWND page = sheet.pages[i].hwnd;
  // The page lies over the tab control, so that input on its controls
  // reaches them.
  SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(page, SW_SHOW);
  NotifyPage(sheet, page, PSN_SETACTIVE);
  return true;
}

HWND CurrentPage(const Sheet& sheet) { return sheet.current >= 0 ? sheet.pages[sheet.current].hwnd : nullptr; }

// PSN_KILLACTIVE to the current page: true when it lets the user leave.
bool LeavePage(Sheet& sheet) {
  HWND page = CurrentPage(sheet);
  return page == nullptr || NotifyPage(sheet, page, PSN_KILLACTIVE) == 0;
}

// OK or Apply: the current page must let go, then every shown page, in
// the order shown, gets PSN_APPLY (lParam TRUE for OK). A page answering
// PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE stops it; the sheet stays
// open on that page (INVALID) or on the current one.
bool Apply(Sheet& sheet, bool closing) {
  if (!LeavePage(sheet)) return false;
  for (size_t i : sheet.shown) {
    LRESULT answer = NotifyPage(sheet, sheet.pages[i].hwnd, PSN_APPLY, closing ? TRUE : FALSE);
    if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
      if (answer == PSNRET_INVALID) ShowPage(sheet, static_cast<int>(i));
      else if (HWND page = CurrentPage(sheet)) NotifyPage(sheet, page, PSN_SETACTIVE);
      return false;
    }
  }
  sheet.changed = false;
  if (HWND apply = GetDlgItem(sheet.hwnd, IDAPPLY_NOW)) EnableWindow(apply, FALSE);
  return true;
}

INT_PTR Answer(HWND hwnd, LRESULT value) {
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, value);
  return TRUE;
}

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Sheet* sheet = SheetOf(hwnd);
  if (sheet == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (Apply(*sheet, true)) EndDialog(hwnd, 1);
          return TRUE;
        case IDAPPLY_NOW:
          Apply(*sheet, false);
          return TRUE;
        case IDCANCEL:
          for (size_t i : sheet->shown) NotifyPage(*sheet, sheet->pages[i].hwnd, PSN_RESET);
          EndDialog(hwnd, 0);
          return TRUE;
        case IDHELP:
          if (HWND page = CurrentPage(*sheet)) NotifyPage(*sheet, page, PSN_HELP);
          return TRUE;
        default:
          // A command the sheet does not handle (a button a page added to
          // the frame) goes to the page in front.
          if (HWND page = CurrentPage(*sheet)) {
            SendMessageW(page, WM_COMMAND, wParam, lParam);
            return TRUE;
          }
          return FALSE;
      }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->hwndFrom != sheet->tab) return FALSE;
      if (header->code == TCN_SELCHANGING) return Answer(hwnd, LeavePage(*sheet) ? FALSE : TRUE);
      if (header->code == TCN_SELCHANGE) {
        int chosen = static_cast<int>(SendMessageW(sheet->tab, TCM_GETCURSEL, 0, 0));
        if (!ShowPage(*sheet, chosen)) SendMessageW(sheet->tab, TCM_SETCURSEL, static_cast<WPARAM>(sheet->current), 0);
        return Answer(hwnd, 0);
      }
      return FALSE;
    }
    case PSM_SETCURSEL: {
      int chosen = static_cast<int>(wParam);
      if (chosen < 0 || static_cast<size_t>(chosen) >= sheet->pages.size()) return Answer(hwnd, FALSE);
      if (chosen == sheet->current) return Answer(hwnd, TRUE);
      if (!LeavePage(*sheet)) return Answer(hwnd, FALSE);
      return Answer(hwnd, ShowPage(*sheet, chosen) ? TRUE : FALSE);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      sheet->changed = message == PSM_CHANGED;
      if (HWND apply = GetDlgItem(hwnd, IDAPPLY_NOW)) EnableWindow(apply, sheet->changed ? TRUE : FALSE);
      return Answer(hwnd, 0);
    case PSM_PRESSBUTTON: {
      static const int kIds[] = {-1, -1, -1, IDOK, IDAPPLY_NOW, IDCANCEL, IDHELP};
      int id = wParam < 7 ? kIds[wParam] : -1;
      HWND button = id > 0 ? GetDlgItem(hwnd, id) : nullptr;
      if (button != nullptr && IsWindowEnabled(button)) {
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      }
      return Answer(hwnd, 0);
    }
    case PSM_GETCURRENTPAGEHWND:
      return Answer(hwnd, reinterpret_cast<LRESULT>(CurrentPage(*sheet)));
    case PSM_GETTABCONTROL:
      return Answer(hwnd, reinterpret_cast<LRESULT>(sheet->tab));
    default:
      return FALSE;
  }
}

// A control of the frame, in the frame's font.
HWND MakeFrameControl(HWND sheet, const char16_t* className, int id, const char16_t* text, DWORD style, int width,
                      int height) {
  HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, width, height,
                                 sheet, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  auto font = SendMessageW(sheet, WM_GETFONT, 0, 0);
  if (control != nullptr && font != 0) SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return control;
}

HWND MakeButton(HWND sheet, int id, const char16_t* text, DWORD style) {
  return MakeFrameControl(sheet, u"Button", id, text, style, kButtonWidth, kButtonHeight);
}

// The sheet's pages as handles: made from the header's records under
// PSH_PROPSHEETPAGE (and destroyed again by the caller), else checked.
bool TakePages(const PROPSHEETHEADERW& header, std::vector<SheetPage>* pages, std::vector<HPROPSHEETPAGE>* made) {
  for (UINT i = 0; i < header.nPages; ++i) {
    HPROPSHEETPAGE handle = nullptr;
    if (header.dwFlags & PSH_PROPSHEETPAGE) {
      const auto* record = reinterpret_cast<const BYTE*>(header.ppsp);
      // Records follow one another, each dwSize bytes long.
      for (UINT k = 0; k < i; ++k) record += reinterpret_cast<const PROPSHEETPAGEW*>(record)->dwSize;
      handle = CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW*>(record));
      if (handle == nullptr) return false;
      made->push_back(handle);
    } else {
      handle = header.phpage[i];
      if (!IsPage(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
      }
    }
    pages->push_back({handle, nullptr});
  }
  return true;
}

INT_PTR RunSheet(const PROPSHEETHEADERW& header, Sheet& sheet) {
  using namespace standin::user;
  if (!TakePages(header, &sheet.pages, nullptr)) return -1;
  HWND owner = header.hwndParent != nullptr ? GetAncestor(header.hwndParent, GA_ROOT) : nullptr;
  if (header.hwndParent != nullptr && owner == nullptr) return -1;
  std::u16string caption = header.pszCaption != nullptr && !IS_INTRESOURCE(header.pszCaption) ? header.pszCaption : u"";
  if (header.dwFlags & PSH_PROPTITLE) caption += u" Properties";
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  if (!(header.dwFlags & PSH_NOCONTEXTHELP)) exStyle |= WS_EX_CONTEXTHELP;
  sheet.hwnd = CreateWindowExW(exStyle, u"#32770", caption.c_str(), style, 0, 0, 100, 100, owner, nullptr,
                               header.hInstance, nullptr);
  if (sheet.hwnd == nullptr) return -1;
  SetWindowLongPtrW(sheet.hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  SetWindowLongPtrW(sheet.hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&SheetProc));
  // The frame's tabs and buttons are drawn in the dialog font its pages
  // name (the first page's template), as the pages' own controls are.
  const PROPSHEETPAGEW* first = reinterpret_cast<PageObject*>(sheet.pages.front().handle)->page();
  UseTemplateFont(sheet.hwnd, first->hInstance, first->pszTemplate);
  sheet.tab = MakeFrameControl(sheet.hwnd, WC_TABCONTROLW, IDC_SHEET_TAB, u"", 0, 10, 10);
  bool made = sheet.tab != nullptr && MakeButton(sheet.hwnd, IDOK, standin::GetSystemText(standin::SystemText::kOk), BS_DEFPUSHBUTTON) != nullptr &&
              MakeButton(sheet.hwnd, IDCANCEL, standin::GetSystemText(standin::SystemText::kCancel), BS_PUSHBUTTON) != nullptr;
  if (made && !(header.dwFlags & PSH_NOAPPLYNOW)) {
    HWND apply = MakeButton(sheet.hwnd, IDAPPLY_NOW, standin::GetSystemText(standin::SystemText::kApply), BS_PUSHBUTTON);
    made = apply != nullptr;
    if (made) EnableWindow(apply, FALSE);
  }
  if (made && (header.dwFlags & PSH_HASHELP)) made = MakeButton(sheet.hwnd, IDHELP, standin::GetSystemText(standin::SystemText::kHelp), BS_PUSHBUTTON) != nullptr;
  for (size_t i = 0; made && i < sheet.pages.size(); ++i) {
    const PROPSHEETPAGEW* record = reinterpret_cast<PageObject*>(sheet.pages[i].handle)->page();
    // A page without a title of its own shows its dialog template's caption.
    std::u16string title;
    if ((record->dwFlags & PSP_USETITLE) && record->pszTitle != nullptr && !IS_INTRESOURCE(record->pszTitle)) {
      title = record->pszTitle;
    } else if (!(record->dwFlags & PSP_USETITLE)) {
      DialogTemplateCaption(record->hInstance, record->pszTemplate, &title);
    }
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    made = SendMessageW(sheet.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item)) == static_cast<LRESULT>(i);
  }
  // The pages share the size of the largest, known from their templates
  // before any is made: a page looks the same whichever was shown first.
  for (size_t i = 0; made && i < sheet.pages.size(); ++i) {
    const PROPSHEETPAGEW* record = reinterpret_cast<PageObject*>(sheet.pages[i].handle)->page();
    SIZE size{};
    if (DialogTemplateSize(record->hInstance, record->pszTemplate, &size)) {
      sheet.pageSize.cx = std::max<LONG>(sheet.pageSize.cx, size.cx);
      sheet.pageSize.cy = std::max<LONG>(sheet.pageSize.cy, size.cy);
    }
  }
  if (made) LayOut(sheet);
  int start = 0;
  if (header.dwFlags & PSH_USEPSTARTPAGE) {
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
      const PROPSHEETPAGEW* record = reinterpret_cast<PageObject*>(sheet.pages[i].handle)->page();
      if (header.pStartPage != nullptr && record->pszTitle != nullptr && !IS_INTRESOURCE(record->pszTitle) &&
          !IS_INTRESOURCE(header.pStartPage) && std::u16string_view(record->pszTitle) == header.pStartPage) {
        start = static_cast<int>(i);
      }
    }
  } else if (header.nStartPage < sheet.pages.size()) {
    start = static_cast<int>(header.nStartPage);
  }
  if (!made || !ShowPage(sheet, start)) {
    DestroyWindow(sheet.hwnd);
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  PropertySheetRecord record;
  record.caption = caption;
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    const PROPSHEETPAGEW* page = reinterpret_cast<PageObject*>(sheet.pages[i].handle)->page();
    PropertySheetPageRecord p;
    if (IS_INTRESOURCE(page->pszTemplate)) {
      p.templateId = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(page->pszTemplate));
    } else {
      p.templateName = page->pszTemplate;
    }
    char16_t text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    if (SendMessageW(sheet.tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item))) p.title = text;
    record.pages.push_back(std::move(p));
  }
  record.answer = RunModalDialog(sheet.hwnd, owner);
  for (size_t i : sheet.shown) {
    record.pages[i].shown = true;
    record.shownOrder.push_back(i);
  }
  JournalPropertySheet(record);
  return record.answer;
}

INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW ppsh) {
  if (ppsh == nullptr || ppsh->dwSize < offsetof(PROPSHEETHEADERW, pfnCallback) || ppsh->nPages == 0 ||
      ppsh->ppsp == nullptr || (ppsh->dwFlags & PSH_MODELESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  PROPSHEETHEADERW header{};
  std::memcpy(&header, ppsh, std::min<size_t>(ppsh->dwSize, sizeof header));
  std::vector<HPROPSHEETPAGE> made;
  Sheet sheet;
  INT_PTR result = -1;
  if (header.dwFlags & PSH_PROPSHEETPAGE) {
    // Handles of our own for the records; the sheet releases them.
    if (TakePages(header, &sheet.pages, &made)) {
      PROPSHEETHEADERW byHandle = header;
      byHandle.dwFlags &= ~PSH_PROPSHEETPAGE;
      byHandle.phpage = made.data();
      sheet.pages.clear();
      result = RunSheet(byHandle, sheet);
    }
  } else {
    result = RunSheet(header, sheet);
  }
  // The sheet consumes its pages: each handle is destroyed when it closes,
  // or when the sheet could not be shown.
  for (const SheetPage& p : sheet.pages) DestroyPropertySheetPage(p.handle);
  if (!(header.dwFlags & PSH_PROPSHEETPAGE)) {
    for (UINT i = 0; i < header.nPages; ++i) {
      if (IsPage(header.phpage[i])) DestroyPropertySheetPage(header.phpage[i]);
    }
  }
  for (HPROPSHEETPAGE h : made) {
    if (IsPage(h)) DestroyPropertySheetPage(h);
  }
  return result;
}

[[maybe_unused]] const bool kComctl32 = RegisterBuiltinModule(
    u"comctl32.dll", {{"DllGetVersion", 0, ToFarProc(&DllGetVersion)},
                      {"CreatePropertySheetPageW", 0, ToFarProc(&CreatePropertySheetPageW)},
                      {"DestroyPropertySheetPage", 0, ToFarProc(&DestroyPropertySheetPage)},
                      {"PropertySheetW", 0, ToFarProc(&PropertySheetW)}});

}  // namespace
}  // namespace standin
