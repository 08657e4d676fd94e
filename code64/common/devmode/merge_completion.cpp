// Settling the settings after a DEVMODE merge.
#include "devmode/merge_completion.h"
#include "devmode/paper_selection.h"

#include <cstddef>

#include "context/context.h"
#include "context/library_ops.h"
#include "context/library_memory.h"
#include "description/description_papers.h"
#include "devmode/default_fixups.h"
#include "devmode/devmode_writeback.h"
#include "devmode/field_rules.h"
#include "devmode/paper_geometry.h"
#include "files/settings_files.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "items/paper_values.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/value_lists.h"
#include "modules/feature_modules.h"
#include "context/model_functions.h"
#include "modules/module_list.h"
#include "rules/device_code_maps.h"
#include "system/lock_bits.h"
#include "system/printer_queries.h"
#include "win/spool.h"

namespace {

constexpr uint32_t kSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
constexpr ULONG_PTR kDuplexVertical = 2;
constexpr ULONG_PTR kDuplexHorizontal = 3;
constexpr ULONG_PTR kMonochrome = 1;
constexpr ULONG_PTR kColor = 2;

// Named value lists of duplex types: those that go with a vertical flip in
// landscape and a horizontal one in portrait (0), with the two other
// combinations (1), and those that pick a replacement (9-12).
constexpr uint32_t kDuplexListFlipMatches = 0;
constexpr uint32_t kDuplexListFlipCrosses = 1;
constexpr uint32_t kDuplexList9 = 9;
constexpr uint32_t kDuplexList10 = 10;
constexpr uint32_t kDuplexList11 = 11;
constexpr uint32_t kDuplexList12 = 12;
// The duplex types that replace one that does not fit: for list 0's
// combinations 17 (a type of list 9), 20 (of list 10), else 1; for list
// 1's 19 (of list 11), 22 (of list 12), else 3.
constexpr ULONG_PTR kTypeForList9 = 17;
constexpr ULONG_PTR kTypeForList10 = 20;
constexpr ULONG_PTR kTypeMatchesFallback = 1;
constexpr ULONG_PTR kTypeForList11 = 19;
constexpr ULONG_PTR kTypeForList12 = 22;
constexpr ULONG_PTR kTypeCrossesFallback = 3;

// Model functions: the colour lock's xdmColor (19) and the A4 fit (4).
constexpr uint32_t kModelFunctionColorLock = 19;
constexpr uint32_t kModelFunctionA4Fit = 4;

// Request flags.
constexpr uint32_t kRequestImageFormJob = 0x20000;
constexpr uint32_t kRequestUserSetName = 0x80000;
constexpr uint32_t kRequestSettingsFile = 0x10000000;

// The A4 fit and what it sets.
constexpr uint32_t kFirstUserPaper = 384;
constexpr uint32_t kLastUserPaper = 393;
constexpr int kFitTolerance = 1;
constexpr ULONG_PTR kExtPrintAreaFit = 2;
constexpr ULONG_PTR kScaleTypeZoom = 1;
constexpr ULONG_PTR kFullScale = 100;
// Duplex types that still allow the A4 fit.
constexpr ULONG_PTR kFirstPlainDuplexType = 1;
constexpr ULONG_PTR kLastPlainDuplexType = 3;

// User macros of item 179 and the settings-file read of their quality
// file (quality items of a quality file).
constexpr uint32_t kUserMacroFirst = 32;
constexpr uint32_t kUserMacroLast = 39;
constexpr uint32_t kQualityFileFlags = 0x1010;
constexpr uint32_t kPathChars = 261;

uint32_t Item(SettingsContext* context, uint16_t id) { return static_cast<uint32_t>(GetItemValue(context, id)); }
int32_t ShortItem(SettingsContext* context, uint16_t id) { return static_cast<int16_t>(Item(context, id)); }

uint32_t RequestFlags(const SettingsContext* context) { return context->work != nullptr ? context->work->applyFlags : 0; }

bool InList(uint32_t list, uint32_t value) { return IsValueInNamedList(list, value) != 0; }

// Step 1: item 58 and the duplex type follow dmDuplex and the orientation,
// unless the administrator's duplex lock holds them (applied just before
// the merge): a job's simplex must not undo the locked duplex.
void SettleDuplex(SettingsContext* context) {
  if (IsDuplexLocked(context) != 0) return;
  ULONG_PTR duplex = GetItemValue(context, kItemDuplex);
  if (duplex != kDuplexVertical && duplex != kDuplexHorizontal) {
    if (GetItemValue(context, kItemCustomFunc0) == 0) SetItemValue(context, kItemDuplexOn, 0);
    return;
  }
  bool landscape = GetItemValue(context, kItemOrientation) == kLandscape;
  // Vertical in landscape and horizontal in portrait take list 0's types.
  bool matches = (duplex == kDuplexVertical) == landscape;
  if (GetItemValue(context, kItemDuplexOn) == 0) {
    SetItemValue(context, kItemDuplexOn, 1);
    SetItemValue(context, kItemDuplexType, matches ? kTypeMatchesFallback : kTypeCrossesFallback);
    return;
  }
  uint32_t type = Item(context, kItemDuplexType);
  if (matches) {
    if (InList(kDuplexListFlipMatches, type)) return;
    ULONG_PTR replacement = kTypeMatchesFallback;
    if (InList(kDuplexList9, type)) {
      replacement = kTypeForList9;
    } else if (InList(kDuplexList10, type)) {
      replacement = kTypeForList10;
    }
    SetItemValue(context, kItemDuplexType, replacement);
  } else {
    if (InList(kDuplexListFlipCrosses, type)) return;
    ULONG_PTR replacement = kTypeCrossesFallback;
    if (InList(kDuplexList11, type)) {
      replacement = kTypeForList11;
    } else if (InList(kDuplexList12, type)) {
      replacement = kTypeForList12;
    }
    SetItemValue(context, kItemDuplexType, replacement);
  }
}

// Step 3: the private colour item and dmColor under or without the
// colour lock.
void SettleColor(const BYTE* source, uint32_t both, SettingsContext* context) {
  if (HasModelFunction(kModelFunctionColorLock) == 0 || (both & DM_COLOR) == 0) return;
  if (GetItemValue(context, kItemXdmColor) == kMonochrome) return;
  if (IsColorLocked(context) == 0) {
    if (LoadI16(source, offsetof(DEVMODEW, dmColor)) == static_cast<int16_t>(kMonochrome)) {
      SetItemValue(context, kItemXdmColor, GetItemValue(context, kItemColor));
    }
  } else if (GetItemValue(context, kItemColor) == kMonochrome) {
    SetItemValue(context, kItemColor, kColor);
  }
}

// Step 5: the requested size in 0.1 mm of an image-form job's custom or
// user paper; false when the job asks for no A4 fit.
bool A4FitRequest(const BYTE* source, uint32_t both, SettingsContext* context, int32_t* width, int32_t* length) {
  if (HasModelFunction(kModelFunctionA4Fit) == 0 || (RequestFlags(context) & kRequestImageFormJob) == 0 ||
      GetItemValue(context, kItemHidden2Func15) != 1) {
    return false;
  }
  int32_t sourceWidth = LoadI16(source, offsetof(DEVMODEW, dmPaperWidth));
  int32_t sourceLength = LoadI16(source, offsetof(DEVMODEW, dmPaperLength));
  int32_t sourcePaper = LoadI16(source, offsetof(DEVMODEW, dmPaperSize));
  bool custom = (both & kSizeBits) == kSizeBits && sourceWidth > 0 && sourceLength > 0 && sourcePaper == DMPAPER_USER;
  bool user = (LoadU32(source, offsetof(DEVMODEW, dmFields)) & DM_PAPERSIZE) != 0 &&
              sourcePaper >= static_cast<int32_t>(kFirstUserPaper) && sourcePaper <= static_cast<int32_t>(kLastUserPaper);
  if (!custom && !user) return false;
  if (Item(context, kItemOutPaperSize) != kPaperSameAsSource || GetItemValue(context, kItemNupOn) != 0) return false;
  ULONG_PTR duplexOn = GetItemValue(context, kItemDuplexOn);
  ULONG_PTR duplexType = GetItemValue(context, kItemDuplexType);
  bool plainDuplex = duplexType >= kFirstPlainDuplexType && duplexType <= kLastPlainDuplexType;
  if (duplexOn != 0 && !(duplexOn == 1 && plainDuplex)) return false;
  if (user) {
    SIZE size = {};
    GetLibraryOps()->getUserSlotPaperSize(context, &size, static_cast<uint32_t>(sourcePaper));
    *width = size.cx;
    *length = size.cy;
  } else {
    *width = sourceWidth;
    *length = sourceLength;
  }
  return true;
}

// Step 5: a standard paper at most 1.7 mm smaller than the request
// becomes the output paper, printed at full scale.
void ApplyA4Fit(const BYTE* source, uint32_t both, SettingsContext* context) {
  int32_t width = 0;
  int32_t length = 0;
  if (!A4FitRequest(source, both, context, &width, &length)) return;
  uint32_t paper = FindPaperValueBySize(context, width, length, kFitTolerance);
  if (paper == 0) return;
  SetItemValue(context, kItemOutPaperSize, paper);
  SetItemValue(context, kItemExtPrintArea, kExtPrintAreaFit);
  SetItemValue(context, kItemFuncSelectScale, 1);
  SetItemValue(context, kItemScaleType, kScaleTypeZoom);
  SetItemValue(context, kItemScaleH, kFullScale);
  SetItemValue(context, kItemScaleV, kFullScale);
}

bool IsCustomSize(uint32_t fields, SettingsContext* context) {
  return (fields & kSizeBits) == kSizeBits && (fields & DM_PAPERSIZE) == 0 &&
         ShortItem(context, kItemPaperWidth) > 0 && ShortItem(context, kItemPaperLength) > 0;
}

// Step 7 on one dmFields word: the custom size, else the paper number.
bool ApplySourceGeometry(BYTE* target, uint32_t fields, SettingsContext* context) {
  if (IsCustomSize(fields, context)) {
    ApplyCustomPaperFromDevmode(target, context);
    return true;
  }
  if ((fields & DM_PAPERSIZE) != 0) {
    ApplySourcePaper(Item(context, kItemPaperSize), kItemPaperSize, context, target);
    return true;
  }
  return false;
}


// Step 10: an empty xdmOther gets the sub-model's text.
void FillOtherText(SettingsContext* context) {
  SettingItem* row = FindItem(context, kItemOther);
  const BYTE* text = row != nullptr ? GetItemAddress(context, row) : nullptr;
  if (text != nullptr && text[0] == 0) SetOtherTextByDriverType(context);
}

}  // namespace

void CompleteDevmodeMerge(BYTE* target, BYTE* source, SettingsContext* context) {
  if (target == nullptr || source == nullptr || context == nullptr || target != context->image) return;
  uint32_t both = Item(context, kItemFields) & LoadU32(source, offsetof(DEVMODEW, dmFields));
  // Steps 1 to 3.
  if ((both & DM_DUPLEX) != 0) SettleDuplex(context);
  if ((both & DM_MEDIATYPE) != 0) SetItemValue(context, kItemMediaType, GetItemValue(context, kItemDmMediaType));
  SettleColor(source, both, context);
  // Step 4.
  LoadSelectedStamp(context);
  GetLibraryOps()->loadUserMacroSettings(context);
  BroadcastModuleNotify(context, kNotifyColorModesChanged, nullptr);
  NotifyHooksEvent13(context);
  BroadcastModuleEvent(context, kEventColorMatchRefresh);
  // Steps 5 and 6.
  ApplyA4Fit(source, both, context);
  if ((RequestFlags(context) & kRequestSettingsFile) == 0) SetResolutionFromQuality(target, context);
  // Steps 7 and 8.
  if (!ApplySourceGeometry(target, both & (kSizeBits | DM_PAPERSIZE), context) && (both & DM_ORIENTATION) != 0) {
    ApplySourceGeometry(target, Item(context, kItemFields), context);
  }
  ApplyOutputPaper(Item(context, kItemOutPaperSize), kItemOutPaperSize, context, target);
  // Steps 9 to 11.
  RefreshEnvironmentStatus(context);  // step 9: the environment bytes
  FillOtherText(context);
  SetItemValue(context, kItemUIStart, 0);
  ApplyDefaultFixups(target, context, kFixupModeKeepValid);
}

int LoadUserMacroSettings(SettingsContext* context) {
  if (context == nullptr || GetItemValue(context, kItemUseUserMacro) != 1) return 1;
  uint32_t macro = Item(context, kItemUserPrintMacro);
  if (macro < kUserMacroFirst || macro > kUserMacroLast) return 1;
  WCHAR key[kUserMacroKeyChars] = {};
  if (ReadUserMacroQualityFile(context, static_cast<int>(macro - kUserMacroFirst), key) == 0) return 0;
  if ((RequestFlags(context) & kRequestUserSetName) != 0) LoadUserSetName(context, key);
  return 1;
}

int ReadUserMacroQualityFile(SettingsContext* context, int n, WCHAR* key) {
  if (context == nullptr || key == nullptr) return 0;
  ScopedMem pathBlock(AllocZero(kPathChars * sizeof(WCHAR)));
  auto* path = static_cast<WCHAR*>(pathBlock.get());
  if (path == nullptr) return 0;
  FormatQualityKey(key, n);
  ReadIniString(GetPresetSectionName(context), key, u"", path, kPathChars, GetSettingsFilePath(context));
  // The path comes from a list every user may write: only an existing file
  // named by a drive-letter path without ".." is read; any other is a file
  // that could not be loaded, as a missing file is.
  if (IsListedSettingsFile(path)) {
    ReadSettingsFile(context->printer, path, kQualityFileFlags, context);
  } else {
    SetSettingFileStatus(context, kSettingFileNotOpened);
  }
  return 1;
}

