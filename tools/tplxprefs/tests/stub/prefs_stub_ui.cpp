// A printer interface DLL for the preferences host's tests. Its DEVMODE is
// this driver's size (220 public bytes, 1016 private) with the private
// signature, all else zero. Printing preferences show the pages 101
// ("General": the copies in edit 1001, a "Warn" button 1002 that asks a
// yes-or-no question, "Browse" 1003 that opens a file dialog, "Menu" 1004
// that tracks a popup menu) and 102 ("Paper") of STUBPAGE.DLL beside it in
// the driver folder; OK hands back the input DEVMODE with the copies
// typed and writes the printer-data value "StubCopies". Printer properties
// probe write access with "Permission", show page 201 with no title, and
// on OK write "StubDevice".
#include <cstring>
#include <string>
#include <vector>

#include "win/commdlg.h"
#include "win/compstui.h"
#include "win/windows.h"

// Exports the driver entry points by their plain C names so the host can find them with
// GetProcAddress.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The whole DEVMODE: 220 public bytes plus 1016 private ones, so dmDriverExtra comes to 1236 - 220
// = 1016.
constexpr LONG kDevmodeBytes = 1236;
constexpr WORD kPublicBytes = 220;

// State of one property sheet, shared by the callback and every page through lParam and DWLP_USER;
// it lives on the stack of the entry point that runs the sheet.
struct Sheet {
  HANDLE printer = nullptr;
  LPWSTR name = nullptr;
  PDEVMODEW in = nullptr;
  PDEVMODEW out = nullptr;
  DWORD mode = 0;
  bool device = false;
  bool writable = true;
  int copies = 1;
  // Set only when a page receives PSN_APPLY; DESTROY writes results only when it is true.
  bool ok = false;
  HMODULE pages = nullptr;
};

// Builds the default DEVMODE: the public part is written first, then the four-byte signature at
// offset 220, the start of the private part.
void FillDefault(LPCWSTR printer, BYTE* out) {
  std::memset(out, 0, kDevmodeBytes);
  DEVMODEW dm = {};
  // At most CCHDEVICENAME - 1 characters are copied, so the zeroed last character ends the name.
  for (int i = 0; i < CCHDEVICENAME - 1 && printer != nullptr && printer[i] != 0; ++i) dm.dmDeviceName[i] = printer[i];
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = kPublicBytes;
  dm.dmDriverExtra = kDevmodeBytes - kPublicBytes;
  dm.dmFields = DM_COPIES;
  dm.dmCopies = 1;
  std::memcpy(out, &dm, sizeof dm);
  std::memcpy(out + kPublicBytes, "TPLX", 4);
}

// The pages' module, beside this DLL in the driver folder.
HMODULE LoadPages(HANDLE printer) {
  DWORD needed = 0;
  // The first call only asks for the size; its failure is expected and ignored.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  // The extra DRIVER_INFO_2W keeps the cast below inside the buffer even when the size query
  // reports 0.
  std::vector<BYTE> buffer(needed + sizeof(DRIVER_INFO_2W));
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    return nullptr;
  }
  std::u16string path = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data())->pConfigFile;
  // Keeps the folder up to and including the last backslash; with none, npos + 1 wraps to 0 and
  // only "STUBPAGE.DLL" remains.
  path = path.substr(0, path.find_last_of(u'\\') + 1) + u"STUBPAGE.DLL";
  return LoadLibraryW(path.c_str());
}

// An entry of a system module, reached by name as the driver reaches it.
template <class Proc>
Proc SystemEntry(const char16_t* module, const char* name) {
  HMODULE m = LoadLibraryW(module);  // built in: never unloaded
  return m != nullptr ? reinterpret_cast<Proc>(GetProcAddress(m, name)) : nullptr;
}

// Writes a value through a handle of full access, as the driver's settings
// are saved; the properties use the spooler's handle.
void WriteData(Sheet* s, const char16_t* name, DWORD value) {
  HANDLE own = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // With no name, as in the printer-properties sheet, or when the open fails, the write falls back
  // to the handle the sheet was given.
  if (s->name != nullptr && !OpenPrinterW(s->name, &own, &all)) own = nullptr;
  SetPrinterDataW(own != nullptr ? own : s->printer, name, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
  if (own != nullptr) ClosePrinter(own);
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the sheet, which is why WM_NOTIFY checks it.
  Sheet* s = reinterpret_cast<Sheet*>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<Sheet*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
      // The edit shows the count only when it is 1; any other incoming count is shown as "?".
      std::u16string text = s->copies == 1 ? u"1" : u"?";
      if (GetDlgItem(page, 1001) != nullptr) SetDlgItemTextW(page, 1001, text.c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1002) {
        // The answer is discarded; the button only raises the box.
        MessageBoxW(page, u"Keep the change?", u"Stub", MB_YESNO | MB_ICONWARNING);
      } else if (LOWORD(wParam) == 1003) {
        char16_t file[260] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = page;
        ofn.lpstrFile = file;
        ofn.nMaxFile = 260;
        ofn.lpstrTitle = u"Choose a file";
        ofn.Flags = OFN_EXPLORER;
        if (auto open = SystemEntry<PFNGETOPENFILENAMEW>(u"comdlg32.dll", "GetOpenFileNameW")) open(&ofn);
      } else if (LOWORD(wParam) == 1004) {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 40001, u"First");
        AppendMenuW(menu, MF_STRING, 40002, u"Second");
        TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, page, nullptr);
        DestroyMenu(menu);
      }
      return TRUE;
    // On PSN_APPLY, the leading digits of the edit become the copies, e.g. "12x" gives 12, while
    // "" or "abc" gives 0 and keeps the old count.
    case WM_NOTIFY:
      if (s != nullptr && reinterpret_cast<NMHDR*>(lParam)->code == PSN_APPLY) {
        char16_t text[16] = {};
        if (GetDlgItem(page, 1001) != nullptr) {
          GetDlgItemTextW(page, 1001, text, 16);
          int copies = 0;
          for (const char16_t* c = text; *c >= u'0' && *c <= u'9'; ++c) copies = copies * 10 + (*c - u'0');
          if (copies > 0) s->copies = copies;
        }
        s->ok = true;
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

bool AddPage(PROPSHEETUI_INFO* info, Sheet* s, WORD id) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.hInstance = s->pages;
  page.pszTemplate = MAKEINTRESOURCEW(id);
  page.pfnDlgProc = PageProc;
  page.lParam = reinterpret_cast<LPARAM>(s);
  auto create = SystemEntry<PFNCREATEPROPSHEETPAGEW>(u"comctl32.dll", "CreatePropertySheetPageW");
  HPROPSHEETPAGE handle = create != nullptr ? create(&page) : nullptr;
  // The page is added only if comctl32 created it; a failure in either step fails INIT.
  return handle != nullptr &&
         info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0);
}

LONG CALLBACK SheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam) {
  Sheet* s = reinterpret_cast<Sheet*>(info->lParamInit);
  switch (info->Reason) {
    // Returning -1 from INIT aborts the sheet; a device sheet has page 201 only, a preferences
    // sheet pages 101 and 102.
    case PROPSHEETUI_REASON_INIT:
      s->pages = LoadPages(s->printer);
      if (s->pages == nullptr) return -1;
      if (s->device) return AddPage(info, s, 201) ? 1 : -1;
      return AddPage(info, s, 101) && AddPage(info, s, 102) ? 1 : -1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      header->pTitle = s->device ? nullptr : s->name;
      header->IconID = 64082;
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      // Reached on both OK and Cancel; results are written only after PSN_APPLY.
      if (s->ok) {
        if (s->device) {
          WriteData(s, u"StubDevice", 1);
        } else {
          if (s->out != nullptr) {
            // The input DEVMODE is the base only when the caller passed DM_IN_BUFFER; otherwise
            // the default is built, and in both cases the typed copies are put on top.
            if (s->in != nullptr && (s->mode & DM_IN_BUFFER)) {
              std::memcpy(s->out, s->in, kDevmodeBytes);
            } else {
              FillDefault(s->name, reinterpret_cast<BYTE*>(s->out));
            }
            s->out->dmCopies = static_cast<SHORT>(s->copies);
          }
          WriteData(s, u"StubCopies", static_cast<DWORD>(s->copies));
        }
        // Reports success to compstui, which calls back with PROPSHEETUI_REASON_SET_RESULT.
        info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, 1);
      }
      if (s->pages != nullptr) FreeLibrary(s->pages);
      s->pages = nullptr;
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
      // This value becomes the result that CommonPropertySheetUIW writes to RunSheet's `result`.
      info->Result = reinterpret_cast<SETRESULT_INFO*>(lParam)->Result;
      return 1;
    default:
      return -1;
  }
}

LONG RunSheet(Sheet* s) {
  HMODULE compstui = LoadLibraryW(u"compstui.dll");
  auto run = compstui != nullptr ? reinterpret_cast<PFNCOMMONPROPERTYSHEETUIW>(
                                       GetProcAddress(compstui, "CommonPropertySheetUIW"))
                                 : nullptr;
  DWORD result = 0;
  LONG answer = run != nullptr ? run(nullptr, SheetCallback, reinterpret_cast<LPARAM>(s), &result) : -1;
  if (compstui != nullptr) FreeLibrary(compstui);
  // A negative return from compstui, or a missing entry, becomes -1; otherwise the result set
  // through SET_RESULT is passed on.
  return answer < 0 ? -1 : static_cast<LONG>(result);
}

}  // namespace

STUB_EXPORT LONG DrvDocumentProperties(HWND, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                       PDEVMODEW pdmInput, DWORD fMode) {
  // A zero mode or no output buffer is a size query, answered with 1236.
  if (fMode == 0 || pdmOutput == nullptr) return kDevmodeBytes;
  // Without DM_IN_PROMPT no sheet is shown: the input is copied when DM_IN_BUFFER asks for it,
  // else the default is filled.
  if (!(fMode & DM_IN_PROMPT)) {
    if (pdmInput != nullptr && (fMode & DM_IN_BUFFER)) {
      std::memcpy(pdmOutput, pdmInput, kDevmodeBytes);
    } else {
      FillDefault(pDeviceName, reinterpret_cast<BYTE*>(pdmOutput));
    }
    return IDOK;
  }
  Sheet s;
  s.printer = hPrinter;
  s.name = pDeviceName;
  s.in = pdmInput;
  s.out = pdmOutput;
  s.mode = fMode;
  // The sheet starts from the input's copies, so WM_INITDIALOG shows "1" only when the input holds
  // 1.
  if (pdmInput != nullptr) s.copies = pdmInput->dmCopies;
  LONG result = RunSheet(&s);
  // Maps the sheet result: negative gives -1, positive IDOK, zero IDCANCEL.
  return result < 0 ? -1 : result > 0 ? IDOK : IDCANCEL;
}

STUB_EXPORT LONG DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                               PDEVMODEW pdmInput) {
  if (pdmOutput == nullptr) return kDevmodeBytes;
  // Always prompts and writes the output buffer; only IDOK gives 1, so both Cancel and failure
  // give 0.
  return DrvDocumentProperties(hWnd, hPrinter, pDeviceName, pdmOutput, pdmInput,
                               DM_ADVANCED | DM_IN_PROMPT | DM_OUT_BUFFER) == IDOK ? 1 : 0;
}

STUB_EXPORT BOOL PrinterProperties(HWND, HANDLE hPrinter) {
  Sheet s;
  s.printer = hPrinter;
  s.device = true;
  DWORD one = 1;
  // Probes write access by writing the value 1 to "Permission" on the spooler's handle.
  s.writable = SetPrinterDataW(hPrinter, u"Permission", REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof one) ==
               ERROR_SUCCESS;
  // TRUE only when the sheet ends with a positive result, that is after OK.
  return RunSheet(&s) > 0 ? TRUE : FALSE;
}
