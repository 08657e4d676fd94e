// Steps shared by the property sheets and the document-properties request.
#include "ui64/sheet/sheet_setup.h"

#include "bidi/bidi_cache.h"
#include "context/context.h"
#include "context/os_version.h"
#include "devmode/default_settings.h"
#include "devmode/settings_state.h"
#include "devmode/settings_versions.h"
#include "files/context_queries.h"
#include "files/font_lists.h"
#include "items/name_tables.h"
#include "items/settings_image.h"
#include "outside/resource_strings.h"
#include "system/registry_values.h"
#include "ui64/services/context_accessors.h"
#include "ui64/services/edit_state.h"
#include "ui64/services/environment_checks.h"
#include "ui64/services/toolbar_plugin.h"
#include "ui64/services/value_checks.h"
#include "ui64/sheet/dialog_procs.h"
#include "win/commctrl.h"
#include "win/compstui.h"
#include "win/loader.h"
#include "win/shell.h"
#include "win/spool.h"

namespace {


// Nearly every entry point below needs both the context and its work area, and each returns early
// without either.
bool HasWork(const SettingsContext* context) { return context != nullptr && context->work != nullptr; }

// dmSize + dmDriverExtra of an image.
uint32_t StoredDevmodeBytes(const BYTE* image) {
  // The two 16-bit fields are added in 32 bits, so the sum cannot wrap. For example, 220 + 1000
  // gives 1220, which CheckStoredSettings compares with GetDevmodeSize.
  return static_cast<uint32_t>(LoadU16(image, kDmSizeOffset)) + LoadU16(image, kDmDriverExtraOffset);
}

void ReplaceByDefaults(SettingsContext* context) {
  // The defaults overwrite the image before the font lists are freed and the stored items are
  // loaded again, so the reload starts from defaults rather than from the rejected image.
  InitDefaultSettings(context);
  FreeSettingsFontLists(context);
  LoadStoredSettingsOnOpen(context);
}

// comctl32's page entries, loaded for the pages of one sheet.
class Comctl32Pages {
 public:
  // comctl32 is loaded at run time, and both entries are looked up only if it loaded. Create and
  // Destroy call the pointers unchecked, so callers must test Ready first.
  Comctl32Pages() : module_(LoadLibraryW(u"comctl32.dll")) {
    if (module_ != nullptr) {
      create_ = reinterpret_cast<PFNCREATEPROPSHEETPAGEW>(GetProcAddress(module_, "CreatePropertySheetPageW"));
      destroy_ = reinterpret_cast<PFNDESTROYPROPSHEETPAGE>(GetProcAddress(module_, "DestroyPropertySheetPage"));
    }
  }
  ~Comctl32Pages() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // Copying is deleted so that the one successful LoadLibraryW is matched by exactly one
  // FreeLibrary.
  Comctl32Pages(const Comctl32Pages&) = delete;
  Comctl32Pages& operator=(const Comctl32Pages&) = delete;

  bool Ready() const { return create_ != nullptr && destroy_ != nullptr; }
  HPROPSHEETPAGE Create(const PROPSHEETPAGEW* page) const { return create_(page); }
  void Destroy(HPROPSHEETPAGE page) const { destroy_(page); }

 private:
  HMODULE module_;
  PFNCREATEPROPSHEETPAGEW create_ = nullptr;
  PFNDESTROYPROPSHEETPAGE destroy_ = nullptr;
};

// Items 738 and 726 as recorded.
void SetToolFlags(SettingsContext* context, const KeptStatusItems& kept) {
  // Each flag is either set or cleared explicitly, so a value left in the context from an earlier
  // use does not survive.
  if (kept.batchMergerInstalled) {
    SetBmInstalledFlag(context);
  } else {
    ClearBmInstalledFlag(context);
  }
  if (kept.previewInstalled) {
    SetBrInstalledFlag(context);
  } else {
    ClearBrInstalledFlag(context);
  }
}

}  // namespace

void CheckStoredSettings(SettingsContext* context) {
  if (context == nullptr || context->image == nullptr || context->work == nullptr) return;
  const BYTE* image = context->image;
  // The size is tested first, so an image of the wrong size is replaced before its model or
  // version fields are read.
  if (StoredDevmodeBytes(image) != GetDevmodeSize()) {
    ReplaceByDefaults(context);
    return;
  }
  if (IsSameModelSettings(image)) return;
  // Only a compatible image whose version compares as one minor version older is upgraded in
  // place. Any other comparison result falls to the defaults.
  if (IsCompatibleSettings(image) && CompareDevmodeVersion(image) == kVersionOlderMinor) {
    UpgradeDevmode(image, context);
  } else {
    ReplaceByDefaults(context);
  }
}

void SetSystemKind(SettingsContext* context) {
  if (IsNt5OrLater() != 0) {
    SetOsKindNt5(context);
  } else {
    SetOsKindNt4(context);
  }
}

void SetCallSourceAndSystemKind(SettingsContext* context, uint32_t fMode) {
  // On Windows 2000 before SP4, the call source is set whatever fMode holds. The system kind is
  // then forced to NT 5 without consulting SetSystemKind.
  if (IsWindows2000BeforeSp4() != 0) {
    SetCallSrcFlag(context);
    SetOsKindNt5(context);
    return;
  }
  if ((fMode & DM_USER_DEFAULT) != 0) {
    SetCallSrcFlag(context);
    // The flag is set first and cleared again only on SP4 when the host process is not Explorer.
    if (IsWindows2000Sp4() != 0 && IsHostProcessExplorer() == 0) ClearCallSrcFlag(context);
  } else {
    ClearCallSrcFlag(context);
  }
  SetSystemKind(context);
}

KeptStatusItems SetCompanionToolFlags(SettingsContext* context) {
  KeptStatusItems kept = {};
  kept.batchMergerInstalled = IsCompanionToolInstalled(kCompanionBatchMerger, context);
  kept.previewInstalled = IsCompanionToolInstalled(kCompanionPreview, context);
  // Item 737 is only read here, so RestoreKeptStatusItems can put it back as it stood before a
  // merge.
  kept.userCodeGot = GetUserCodeGetFlag(context) == 1;
  SetToolFlags(context, kept);
  return kept;
}

void RestoreKeptStatusItems(SettingsContext* context, const KeptStatusItems& kept) {
  SetToolFlags(context, kept);
  // Items 737 and 740 always move together: both set or both cleared.
  if (kept.userCodeGot) {
    SetUserCodeGetFlag(context);
    SetUserCodeDllFlag(context);
  } else {
    ClearUserCodeUseStatus(context);
    ClearUserCodeDllFlag(context);
  }
}

bool SheetNeedsCom(const SettingsContext* context) {
  return context != nullptr && UsesHtmlHelp(context) != 0 && IsVistaOrLater() == 0;
}

int InitComForContext(SettingsContext* context) {
  if (!HasWork(context)) return 0;
  // A context already holding COM answers 1 without another CoInitialize, so a single
  // UninitComForContext balances it.
  if (context->work->comInitialized == 1) return 1;
  // S_FALSE (the thread had COM already) counts too: it is undone as well.
  if (CoInitialize(nullptr) < 0) return 0;
  context->work->comInitialized = 1;
  return 1;
}

void UninitComForContext(SettingsContext* context) {
  if (!HasWork(context) || context->work->comInitialized != 1) return;
  CoUninitialize();
  // The reset makes a repeated uninit call do nothing.
  context->work->comInitialized = 0;
}

int AddPropertyPages(SettingsContext* context, uint16_t sheetBit) {
  if (!HasWork(context)) return 0;
  ContextWorkArea* work = context->work;
  auto callback = reinterpret_cast<PFNCOMPROPSHEET>(work->sheetPageCallback);
  if (callback == nullptr || work->sheetHandle == nullptr) return 0;
  // This is reached only when the callback and the handle exist. It runs before the dialog table
  // is checked, so a sheet that adds no pages still starts with sheetOk at 0.
  work->ui.sheetOk = 0;
  // The sheet's own first page runs the sheet-level apply: a context taken
  // back from the cache still names the first page of the sheet it ran
  // before (a device sheet after a document sheet would never apply).
  work->ui.firstPageId = 0;
  if (context->dialogs == nullptr) return 0;
  Comctl32Pages pages;
  if (!pages.Ready()) return 0;
  HMODULE resources = LoadResourceDll(context);
  int added = 0;
  for (uint16_t i = 0; i < context->dialogs->count; ++i) {
    const DialogRecord& dialog = context->dialogs->rows[i];
    // A dialog must carry the sheet's bit and must not have its name key constrained.
    if ((dialog.flags & sheetBit) == 0 || IsItemIdConstrained(context, dialog.nameKey) != 0) continue;
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof(page);
    page.dwFlags = PSP_HASHELP;
    page.hInstance = resources;
    page.pszTemplate = MAKEINTRESOURCEW(dialog.dialogId);
    page.pfnDlgProc = ItemPageProc;
    page.lParam = reinterpret_cast<LPARAM>(context);
    HPROPSHEETPAGE handle = pages.Create(&page);
    // A page comctl32 could not create is skipped and not counted.
    if (handle == nullptr) continue;
    if (callback(work->sheetHandle, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0) != 0) {
      ++added;
    } else {
      // The callback answered 0, so the sheet did not take the page and it is destroyed here.
      pages.Destroy(handle);
    }
  }
  // For example, with five dialogs, three carrying sheetBit, and one of those refused, the answer
  // is 2.
  return added;
}
