// DevQueryPrintEx and the paper-form check.
#include "ui64/entry/print_query.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_papers.h"
#include "description/description_query.h"
#include "devmode/settings_state.h"
#include "items/byte_fields.h"
#include "items/settings_image.h"
#include "ui64/entry/driver_events.h"
#include "ui64/entry/interface_context.h"
#include "win/kernel.h"

namespace {

// The job's merge: the caller's DEVMODE, taken as a DEVMODE request of
// this DLL.
constexpr uint32_t kMergeJobDevmode = 0x8000008;
// Thousandths of a millimetre in the DEVMODE's 0.1 mm.
constexpr int32_t kFormUnitsPerTenthMm = 100;
// How far a form's size may lie from the DEVMODE's, and from a paper's.
constexpr int32_t kFormSizeTolerance = 1000;
constexpr int32_t kPaperSizeTolerance = 1;
// Bits of a form's Flags read by the check.
constexpr DWORD kFormBuiltinBit = FORM_BUILTIN;
constexpr DWORD kFormPrinterBit = FORM_PRINTER;

// A DEVMODE whose public part reaches past dmFormName: one whose form
// fields may be read and written.
bool CarriesFormFields(const DEVMODEW* devmode) {
  return devmode->dmSize >= offsetof(DEVMODEW, dmFormName) + sizeof(devmode->dmFormName);
}

bool SameName(const WCHAR* a, const WCHAR* b, size_t limit) {
  if (a == nullptr || b == nullptr) return false;
  for (size_t i = 0; i < limit; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return b[limit] == 0;
}

void CopyName(WCHAR* target, size_t chars, const WCHAR* source) {
  std::memset(target, 0, chars * sizeof(WCHAR));
  if (source == nullptr) return;
  for (size_t i = 0; i + 1 < chars && source[i] != 0; ++i) target[i] = source[i];
}

void TakeForm(const FORM_INFO_1W& form, ResolvedForm* resolved) {
  resolved->form = form;
  CopyName(resolved->name, CCHFORMNAME, form.pName);
  resolved->form.pName = resolved->name;
}

// The found form written back into the job's DEVMODE.
void WriteFormBack(const ResolvedForm& resolved, int index, DEVMODEW* devmode) {
  devmode->dmPaperWidth = static_cast<short>(resolved.form.Size.cx / kFormUnitsPerTenthMm);
  devmode->dmPaperLength = static_cast<short>(resolved.form.Size.cy / kFormUnitsPerTenthMm);
  devmode->dmPaperSize = static_cast<short>(index + 1);
  devmode->dmFields |= DM_FORMNAME;
  CopyName(devmode->dmFormName, CCHFORMNAME, resolved.name);
}

int FindFormByName(const FORM_INFO_1W* forms, DWORD count, const WCHAR* name) {
  for (DWORD i = 0; i < count; ++i) {
    if (SameName(forms[i].pName, name, CCHFORMNAME - 1)) return static_cast<int>(i);
  }
  return -1;
}

// The rule that finds the job's form: its index, -1 when the DEVMODE's
// rule finds none; `custom` when its own size is taken.
int FindJobForm(const FORM_INFO_1W* forms, DWORD count, const DEVMODEW* devmode, bool* custom) {
  *custom = false;
  if ((devmode->dmFields & DM_PAPERLENGTH) != 0 && (devmode->dmFields & DM_PAPERWIDTH) != 0 &&
      devmode->dmPaperLength > 0 && devmode->dmPaperWidth > 0) {
    int index = FindFormBySize(forms, count, devmode->dmPaperWidth * kFormUnitsPerTenthMm,
                               devmode->dmPaperLength * kFormUnitsPerTenthMm);
    *custom = index < 0;
    return index;
  }
  if ((devmode->dmFields & DM_PAPERSIZE) != 0 && devmode->dmPaperSize >= 1 &&
      static_cast<DWORD>(devmode->dmPaperSize) <= count) {
    return devmode->dmPaperSize - 1;
  }
  if ((devmode->dmFields & DM_FORMNAME) != 0) {
    WCHAR name[CCHFORMNAME + 1] = {};
    std::memcpy(name, devmode->dmFormName, sizeof(devmode->dmFormName));
    return FindFormByName(forms, count, name);
  }
  return -1;
}

}  // namespace

FORM_INFO_1W* EnumPrinterForms(HANDLE printer, DWORD* count) {
  if (count == nullptr) return nullptr;
  *count = 0;
  DWORD needed = 0;
  DWORD returned = 0;
  if (!EnumFormsW(printer, 1, nullptr, 0, &needed, &returned)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return nullptr;
  }
  if (needed == 0) return nullptr;
  ScopedMem block(AllocZero(needed));
  if (block.get() == nullptr) return nullptr;
  if (!EnumFormsW(printer, 1, static_cast<LPBYTE>(block.get()), needed, &needed, &returned)) return nullptr;
  // The count never claims more forms than the block holds.
  if (static_cast<size_t>(returned) > needed / sizeof(FORM_INFO_1W)) returned = needed / sizeof(FORM_INFO_1W);
  *count = returned;
  return static_cast<FORM_INFO_1W*>(block.release());
}

int FindFormBySize(const FORM_INFO_1W* forms, DWORD count, int32_t width, int32_t length) {
  if (forms == nullptr) return -1;
  for (DWORD i = 0; i < count; ++i) {
    if (std::abs(static_cast<int64_t>(forms[i].Size.cx) - width) <= kFormSizeTolerance &&
        std::abs(static_cast<int64_t>(forms[i].Size.cy) - length) <= kFormSizeTolerance) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int ResolveJobForm(HANDLE printer, DEVMODEW* devmode, ResolvedForm* resolved) {
  if (devmode == nullptr || resolved == nullptr || !CarriesFormFields(devmode)) return kFormNone;
  DWORD count = 0;
  ScopedMem block(EnumPrinterForms(printer, &count));
  const auto* forms = static_cast<const FORM_INFO_1W*>(block.get());
  if (forms == nullptr || count == 0) return kFormNone;
  bool custom = false;
  int index = FindJobForm(forms, count, devmode, &custom);
  if (custom) {
    std::memset(resolved, 0, sizeof(*resolved));
    int32_t width = devmode->dmPaperWidth * kFormUnitsPerTenthMm;
    int32_t length = devmode->dmPaperLength * kFormUnitsPerTenthMm;
    resolved->form.Flags = FORM_USER;
    resolved->form.pName = resolved->name;
    resolved->form.Size = {width, length};
    resolved->form.ImageableArea = {0, 0, width, length};
    return kFormCustomSize;
  }
  if (index < 0) return kFormNone;
  TakeForm(forms[index], resolved);
  WriteFormBack(*resolved, index, devmode);
  return kFormFound;
}

BOOL IsFormSupported(const ResolvedForm* resolved, void* /*reserved*/, int strict, SettingsContext* context) {
  if (resolved == nullptr) return FALSE;
  const FORM_INFO_1W& form = resolved->form;
  if (FindFormEntry(resolved->name, context) != nullptr || (form.Flags & kFormBuiltinBit) == 0) return TRUE;
  if (strict != 0 && (form.Flags & kFormPrinterBit) != 0) return FALSE;
  const uint8_t* node = context != nullptr ? GetPaperTableNode(context) : nullptr;
  const uint8_t* option = node != nullptr ? GetNodeOptions(node) : nullptr;
  if (option == nullptr) return FALSE;
  bool holds = false;
  for (; option != nullptr; option = GetNextOption(option)) {
    int64_t width = static_cast<int64_t>(LoadI32(option, kOptPaperWidth)) * kFormUnitsPerTenthMm;
    int64_t length = static_cast<int64_t>(LoadI32(option, kOptPaperLength)) * kFormUnitsPerTenthMm;
    int64_t dx = width - form.Size.cx;
    int64_t dy = length - form.Size.cy;
    if (std::abs(dx) <= kPaperSizeTolerance && std::abs(dy) <= kPaperSizeTolerance) return TRUE;
    // A paper at least as large in both directions holds the form; the
    // nearest of them is the best match.
    if (dx >= 0 && dy >= 0) holds = true;
  }
  return holds ? TRUE : FALSE;
}

const void* FindFormEntry(const WCHAR* /*formName*/, SettingsContext* /*context*/) { return nullptr; }

BOOL CheckJobForm(SettingsContext* context, int answer, const ResolvedForm* resolved) {
  if (answer == kFormNone) return FALSE;
  if (answer == kFormCustomSize) return IsFormSupported(resolved, nullptr, 0, context);
  const BYTE* image = GetSettingsImage(context);
  if (image != nullptr) {
    DEVMODEW merged;
    std::memcpy(&merged, image, sizeof(merged));
    if ((merged.dmFields & DM_DEFAULTSOURCE) != 0 &&
        (merged.dmDefaultSource == DMBIN_MANUAL || merged.dmDefaultSource == DMBIN_ENVMANUAL)) {
      return IsFormSupported(resolved, nullptr, 0, context);
    }
  }
  return FindFormEntry(resolved->name, context) != nullptr ? TRUE : FALSE;
}

BOOL HandleDevQueryPrintEx(DEVQUERYPRINT_INFO* info) {
  if (info == nullptr) return FALSE;
  if (info->pDevMode == nullptr) return TRUE;
  HANDLE printer = info->hPrinter;
  if (CheckUserFirstUse(printer) != 1) return TRUE;
  SettingsContext* context = OpenPrinterContextEx(printer, printer, nullptr, 0, kModeSheets);
  if (context == nullptr) return FALSE;
  if (ApplySettingsState(context, info->pDevMode, kMergeJobDevmode) == 0) {
    CloseSettingsContextEx(context, kCloseToCache2);
    return FALSE;
  }
  ResolvedForm resolved = {};
  int answer = ResolveJobForm(printer, info->pDevMode, &resolved);
  // The check is not finished: which entries a printer keeps for its
  // forms and how a refusal is worded are open, so a form that fails it
  // still prints.
  CheckJobForm(context, answer, &resolved);
  CloseSettingsContextEx(context, kCloseToCache2);
  return TRUE;
}
