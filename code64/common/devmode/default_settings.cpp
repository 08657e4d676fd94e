// Building the default settings image.
#include "devmode/default_settings.h"

#include <cstring>
#include <initializer_list>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_ops.h"
#include "context/model.h"
#include "context/printer_info.h"
#include "description/description_query.h"
#include "devmode/default_fixups.h"
#include "devmode/default_font_name.h"
#include "devmode/devmode_writeback.h"
#include "devmode/public_fields.h"
#include "devmode/settings_state.h"
#include "devmode/stored_devmode.h"
#include "system/registry_values.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/value_lists.h"
#include "system/languages.h"
#include "system/lock_bits.h"
#include "system/printer_queries.h"
#include "system/system_queries.h"

namespace {

// The preset item's description default counts its presets from 119.
constexpr int32_t kPresetDefaultBase = 119;
// The rows of data block 3 begin at the 744th row of the table.
constexpr uint16_t kFirstBlock3Row = 743;
// The block number that ItemBlock reports for the rows of data block 3.
constexpr uint32_t kBlock3 = 3;
// Both charset items of the authentication texts.
constexpr uint32_t kAuthCharsetItems = 0x3;
// The device name and form name hold 32 wide characters, or 32 ANSI ones
// in the DEVMODE of Windows 9x.
constexpr uint16_t kDeviceNameItem = 1;
constexpr uint16_t kFormNameItem = 20;
// 32 wide characters take 64 bytes; the ANSI form of the same field takes half of that, 32 bytes.
constexpr uint32_t kWideNameBytes = 64;

// The init steps do nothing unless this holds: a context with work state and an image that is not
// the placeholder.
bool HasOwnImage(const SettingsContext* context) {
  return context != nullptr && context->work != nullptr && context->image != nullptr &&
         !IsImagePlaceholder(context->image);
}

// The default is cut to its low 32 bits and zero-extended, so a default of -1 is passed on as
// 0xFFFFFFFF, not sign-extended to the pointer width.
ULONG_PTR DefaultOf(SettingsContext* context, uint16_t id) {
  return static_cast<uint32_t>(GetItemDefault(id, context));
}

void SetDriverVersionItem(SettingsContext* context) {
  // The context's own model record is preferred, with the global record as the fall-back; without
  // a text the item keeps its value.
  const WCHAR* text = ModelText(context->model != nullptr ? context->model : GetModelRecord(), kModelDriverVersionText);
  if (text != nullptr) SetItemString(context, FindItem(context, kItemDriverVersion), text);
}

// True when an administrator lock keeps the item's value.
bool KeepsLockedValue(const SettingsContext* context, uint16_t id) {
  // Each locked item maps to its own lock query; both colour items share the colour lock, and an
  // item with no lock is never kept.
  switch (id) {
    case kItemSelectedTray:
      return IsTrayLocked(context) != 0;
    case kItemMediaType:
      return IsMediaLocked(context) != 0;
    case kItemNupPostKind:
      return IsNupLocked(context) != 0;
    case kItemDuplexOn:
      return IsDuplexLocked(context) != 0;
    case kItemLockPrnMethod:
      return IsPrintMethodLocked(context) != 0;
    case kItemLockDstResolutionBoth:
      return IsResolutionLocked(context) != 0;
    case kItemColor:
    case kItemXdmColor:
      return IsColorLocked(context) != 0;
    case kItemFuncSelectMargin:
      return IsHeaderFooterLocked(context) != 0;
    default:
      return false;
  }
}

// On Windows 9x the DEVMODE's name fields are ANSI: half the bytes.
void UseAnsiNameFields(SettingsContext* context) {
  // Each of the two name items is looked up on its own; a missing row is skipped.
  for (uint16_t id : {kDeviceNameItem, kFormNameItem}) {
    SettingItem* row = FindItem(context, id);
    // Only an item still sized for 32 wide characters is shrunk. A second call finds 32 bytes, not
    // 64, and changes nothing.
    if (row != nullptr && ItemSize(row->typeWord) == kWideNameBytes) {
      // The upper 16 bits of the type word are kept, and the low 16 bits, where the size sits,
      // become 32.
      row->typeWord = (row->typeWord & ~0xffffu) | (kWideNameBytes / 2);
    }
  }
}

// Both language items get the same id.
void SetHelpLanguageItems(SettingsContext* context) {
  uint16_t language = GetHelpLanguageId(context);
  SetItemValue(context, kItemLanguageId, language);
  SetItemValue(context, kItemDspLanguageId, language);
}

}  // namespace

// The ordinary build also fills block 3 and the driver version when the stored DEVMODE is taken.
BYTE* CreateDefaultSettings(SettingsContext* context, uint16_t kind) {
  return CreateDefaultSettingsWith(context, kind, StoredDevmodeDefaults::kFillBlock3);
}

BYTE* CreateDefaultSettingsWith(SettingsContext* context, uint16_t kind, StoredDevmodeDefaults block3) {
  if (context == nullptr) return nullptr;
  // The image starts zero-filled, so any byte that no later step writes stays zero.
  auto* image = static_cast<BYTE*>(AllocZero(GetSettingsImageSize()));
  if (image == nullptr) return nullptr;
  // The item writers work on the context's image: the new one stands in
  // for the duration.
  BYTE* previous = context->image;
  // Every item writer targets context->image, so the new buffer must be installed before the first
  // write.
  context->image = image;
  // LoadPrinterDevmode is called before the kind test, so it runs for every kind, kind 3 included;
  // kind 3 then still takes the description branch.
  if (LoadPrinterDevmode(context) && kind != kDefaultKindFromDescription) {
    SetSettingsHeaderSizes(image);
    if (block3 == StoredDevmodeDefaults::kFillBlock3 && context->items != nullptr) {
      // Only rows from index 743 on are scanned, and of those only the ones in block 3 get their
      // default. A table of 743 rows or fewer leaves this loop empty.
      for (uint16_t i = kFirstBlock3Row; i < context->items->count; ++i) {
        const SettingItem& row = context->items->rows[i];
        if (ItemBlock(row.typeWord) == kBlock3) SetItemOptionOrText(context, row.id, DefaultOf(context, row.id));
      }
    }
    if (block3 == StoredDevmodeDefaults::kFillBlock3) SetDriverVersionItem(context);
    // Only kind 1 refreshes the paper items on this branch.
    if (kind == kDefaultKindWithPaper) RefreshPaperItems(image, context, kDefaultKindWithPaper);
  } else {
    // The description defaults come first, and then the stored DEVMODE may overwrite the head of
    // the image when it matches. Without work state both calls return early and the image stays
    // zero.
    InitDefaultSettings(context);
    InitDocumentDefaults(context);
  }
  // The previous image is restored on both branches; the new one belongs to the caller.
  context->image = previous;
  return image;
}

void InitDefaultSettings(SettingsContext* context) {
  if (!HasOwnImage(context)) return;
  // The item-defaults step is reached through the library ops table, not called directly.
  GetLibraryOps()->initItemDefaults(context);
  SetDriverVersionItem(context);
  // Order matters: the public fields are synced from the items just written, then the derived
  // fields and fix-ups use them, and the status bytes follow.
  SyncPublicDevmode(context->image, kDefaultKindWithPaper, context);
  RefreshDevmodeDerivedFields(context->image, context);
  GetLibraryOps()->initDerivedSettings(context);
  // The help language is written last, so it replaces whatever the earlier steps left in both
  // language items.
  SetHelpLanguageItems(context);
}

void InitItemDefaults(SettingsContext* context) {
  // Ordinary steps: locked items keep their value, name fields shrink on Windows 9x, and the
  // language comes from the help language.
  const ItemDefaultsSteps steps = {true, true, GetHelpLanguageId};
  InitItemDefaultsWith(context, steps);
}

void InitItemDefaultsWith(SettingsContext* context, const ItemDefaultsSteps& steps) {
  // A null language callback stops the whole step, header included.
  if (!HasOwnImage(context) || context->items == nullptr || steps.languageOf == nullptr) return;
  // The private header goes first, before any item is written.
  WriteSettingsHeader(context->image, context);
  // The name sizes are shrunk before the loop, so the name items are written with the ANSI size.
  if (steps.ansiNamesOn9x && IsWin9x()) UseAnsiNameFields(context);
  // The language items choose the resource module, which the first text
  // item of the loop loads and the context keeps: they hold the language
  // before any text is loaded, and the loop leaves them alone.
  uint16_t language = steps.languageOf(context);
  SetItemValue(context, kItemLanguageId, language);
  SetItemValue(context, kItemDspLanguageId, language);
  // Every row is visited in table order, so an item whose default depends on an earlier one sees
  // the earlier item already set.
  for (uint16_t i = 0; i < context->items->count; ++i) {
    uint16_t id = context->items->rows[i].id;
    if (id == kItemLanguageId || id == kItemDspLanguageId) continue;
    if (id == kItemPresetNo) {
      // The preset option is the description default minus 119; for example, a default of 121
      // selects option 2. A default below 119 wraps to a large unsigned option.
      SetOptionById(context, id, static_cast<uint32_t>(GetItemDefault(id, context) - kPresetDefaultBase));
    } else if (IsValueInNamedList(kListFontItems, id) == 0 &&
               !(steps.keepLockedValues && KeepsLockedValue(context, id))) {
      SetItemOptionOrText(context, id, DefaultOf(context, id));
    }
  }
  // The buffer is zeroed, so it holds an empty string if the font-name call writes nothing.
  WCHAR fontName[kFontNameChars] = {};
  GetDefaultFontName(context, fontName);
  SetItemString(context, FindItem(context, kItemHFFontName), fontName);
  SetItemString(context, FindItem(context, kItemCopyProtectFontName), fontName);
  // Mask 0x3 covers both authentication charset items.
  SetAuthCharsetItems(context, kAuthCharsetItems);
  ReadDriverIdItem(context);
  // The charset is written last, after every description default.
  SetItemValue(context, kItemCharSet, GetAnsiCharsetCode());
}

void InitDerivedSettings(SettingsContext* context) {
  InitDerivedSettingsWith(context, CompanionToolFlags::kCleared);
}

// Each call rewrites every status flag, so nothing earlier survives the call.
void InitDerivedSettingsWith(SettingsContext* context, CompanionToolFlags companions) {
  if (!HasOwnImage(context)) return;
  SetCallSrcFlag(context);
  if (IsNt5OrLater()) {
    SetOsKindNt5(context);
  } else {
    SetOsKindNt4(context);
  }
  // The bool results become 0 or 1 in the flag bytes.
  SetTerminalServerFlag(context, static_cast<uint8_t>(IsTerminalServerDriver(context->printer)));
  SetAdministratorFlag(context, static_cast<uint8_t>(IsAdministratorCtx(context)));
  SetBatchInstFlag(context);
  ClearPrintLogFlag(context);
  PutBiDirectFlag(context, 0);
  ClearNoPermissionFlag(context);
  RefreshEnvironmentStatus(context);
  // The user-code fix flag follows the log-code item as it stands after the environment status
  // refresh.
  if (GetItemValue(context, kItemLogCodeUse) != 0) {
    SetUserCodeFixFlag(context);
  } else {
    ClearUserCodeFixFlag(context);
  }
  ClearUserCodeUseStatus(context);
  // With kCleared the short-circuit skips the registry query and always clears the flag.
  if (companions == CompanionToolFlags::kFromRegistry && IsCompanionToolInstalled(kCompanionBatchMerger, context)) {
    SetBmInstalledFlag(context);
  } else {
    ClearBmInstalledFlag(context);
  }
  if (companions == CompanionToolFlags::kFromRegistry && IsCompanionToolInstalled(kCompanionPreview, context)) {
    SetBrInstalledFlag(context);
  } else {
    ClearBrInstalledFlag(context);
  }
  ClearPropertyType(context);
  ClearUserCodeDllFlag(context);
}

void InitDocumentDefaults(SettingsContext* context) {
  if (!HasOwnImage(context)) return;
  // ScopedMem frees the printer information on every return below.
  ScopedMem info(GetPrinterInfo(context->printer, kPrinterInfoLevel2));
  const auto* printerInfo = static_cast<const PRINTER_INFO_2W*>(info.get());
  if (printerInfo == nullptr || printerInfo->pDevMode == nullptr) return;
  const auto* stored = reinterpret_cast<const BYTE*>(printerInfo->pDevMode);
  BYTE* image = context->image;
  // Each of the three 16-bit fields must be nonzero and equal to the image's own value; the first
  // mismatch returns with nothing copied.
  for (size_t offset : {kDmSizeOffset, kDmDriverExtraOffset, kDmDriverVersionOffset}) {
    uint16_t value = LoadU16(stored, offset);
    if (value == 0 || value != LoadU16(image, offset)) return;
  }
  // The stored DEVMODE is read as far as a whole DEVMODE of this driver
  // reaches: its own sizes must cover that much.
  if (static_cast<uint32_t>(LoadU16(stored, kDmSizeOffset)) + LoadU16(stored, kDmDriverExtraOffset) <
      GetDevmodeSize()) {
    return;
  }
  if (!IsSameModelSettings(stored)) return;
  // Only the DEVMODE head is overwritten; image bytes past GetDevmodeSize keep the values built
  // from the description.
  std::memcpy(image, stored, GetDevmodeSize());
}

// The fix-ups and the paper refresh use `image`, while the header names step writes through the
// context.
void RefreshDevmodeDerivedFields(BYTE* image, SettingsContext* context) {
  if (context == nullptr) return;
  ApplyDefaultFixups(image, context, kFixupModeDefaults);
  RefreshPaperItems(image, context, kDefaultKindWithPaper);
  GetLibraryOps()->writePrivateHeaderNames(context);
}
