// Applying a DEVMODE to a context: the library's steps and the builds'
// own. The incoming DEVMODE is prepared in a working copy of the context's
// own DEVMODE; the context's image changes only from the copy of its
// private part on, and data blocks 2 and 3 are never taken from outside.
// The apply runs the administrator's locks and the UI plug-ins, so it sits
// at the top of the library.
#include "library/settings_apply.h"

#include <cstring>

#include "context/context.h"
#include "context/library_ops.h"
#include "context/library_memory.h"
#include "description/description_query.h"
#include "devmode/devmode_merge.h"
#include "devmode/devmode_writeback.h"
#include "devmode/merge_completion.h"
#include "devmode/paper_geometry.h"
#include "devmode/field_rules.h"
#include "devmode/settings_state.h"
#include "devmode/settings_versions.h"
#include "files/stored_items.h"
#include "files/settings_lists.h"
#include "system/registry_values.h"
#include "items/item_ids.h"
#include "items/paper_values.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "admin/admin_locks.h"
#include "context/model_functions.h"
#include "modules/module_list.h"
#include "outside/ui_plugins.h"
#include "rules/item_actions.h"
#include "system/devmode_copy.h"
#include "system/lock_bits.h"
#include "system/printer_queries.h"
#include "system/system_queries.h"

namespace {

// What becomes of the incoming private part.
enum class PrivatePart { kTaken, kConverted, kReplaced };

// The status bytes that describe the environment of the context and stay
// the context's whatever the incoming DEVMODE says.
constexpr uint16_t kKeptStatusItems[] = {
    kItemCallSrc,          kItemOSKind,       kItemBatchInst, kItemPrintLog, kItemBiDirect, kItemNoPermission,
    kItemServerClientMode, kItemPropertyType, kItemTSE,       kItemAdmin,    kItemBidiFunc,
};
constexpr size_t kKeptStatusCount = sizeof(kKeptStatusItems) / sizeof(kKeptStatusItems[0]);

struct KeptEnvironment {
  uint8_t status[kKeptStatusCount];
  uint8_t lockPrnMethod;
  uint32_t frontFunc;
  uint32_t supportWord;
};

constexpr uint16_t kQualityTextBitmapSupportBit = 0x2000;  // item 166 in the quality word
constexpr uint32_t kHidden2Func7Bit = 0x80;                // item 454 in the hidden word
constexpr uint32_t kNupPostKindBooklet = 10;
constexpr uint32_t kNupPostKindPoster = 11;
constexpr uint32_t kNupPostKindSingle = 1;
constexpr uint32_t kNupTypePortrait = 1;
constexpr uint32_t kNupTypeLandscape = 3;
constexpr uint32_t kCustomPaper = 256;
constexpr uint32_t kCustomPrintPaper = 448;
constexpr uint32_t kUpdateAfterApply = 2;

bool IsSet(uint32_t flags, uint32_t bits) { return (flags & bits) != 0; }

PrivatePart ClassifyDevmode(const BYTE* copy) {
  if (!IsSettingsStateValid(copy)) return PrivatePart::kReplaced;
  if (IsSameModelSettings(copy)) return PrivatePart::kTaken;
  if (!IsCompatibleSettings(copy)) return PrivatePart::kReplaced;
  switch (CompareDevmodeVersion(copy)) {
    case kVersionNotOlder:
      return PrivatePart::kTaken;
    case kVersionOlderMinor:
      return PrivatePart::kConverted;
    default:
      return PrivatePart::kReplaced;
  }
}

// Runs the conversion on the copy put in place of the context's own
// DEVMODE for the duration; false when memory runs out.
bool ConvertCopy(SettingsContext* context, BYTE* copy) {
  uint32_t size = GetDevmodeSize();
  ScopedMem own(AllocZero(size));
  if (own.get() == nullptr) return false;
  BYTE* image = context->image;
  std::memcpy(own.get(), image, size);
  std::memcpy(image, copy, size);
  UpgradeDevmode(image, context);
  std::memcpy(copy, image, size);
  std::memcpy(image, own.get(), size);
  return true;
}

// Step 4: the incoming DEVMODE over the working copy, judged and
// converted or given the context's own private part; false when memory
// runs out.
bool PrepareIncoming(SettingsContext* context, const DEVMODEW* devmode, BYTE* copy, const SettingsStateSteps& steps) {
  CopyDevmode(devmode, reinterpret_cast<DEVMODEW*>(copy));
  switch (ClassifyDevmode(copy)) {
    case PrivatePart::kConverted:
      return ConvertCopy(context, copy);
    case PrivatePart::kReplaced:
      std::memcpy(steps.privatePartOf(copy), steps.privatePartOf(context->image), GetPrivateDevmodeSize());
      return true;
    case PrivatePart::kTaken:
      return true;
  }
  return true;
}

KeptEnvironment RememberEnvironment(const BYTE* image) {
  KeptEnvironment kept = {};
  for (size_t i = 0; i < kKeptStatusCount; ++i) kept.status[i] = DmGetStatusByte(image, kKeptStatusItems[i]);
  kept.lockPrnMethod = DmGetLockPrnMethod(image);
  kept.frontFunc = DmGetFrontFunc(image);
  kept.supportWord = DmGetSupportFunc2(image);
  return kept;
}

void RestoreEnvironment(SettingsContext* context, const KeptEnvironment& kept, uint32_t flags) {
  BYTE* image = context->image;
  for (size_t i = 0; i < kKeptStatusCount; ++i) DmSetStatusByte(image, kKeptStatusItems[i], kept.status[i]);
  DmSetFrontFunc(image, kept.frontFunc);
  if (IsPrintMethodLocked(context) && GetItemValue(context, kItemPreviewFlag) == 0 &&
      !IsSet(flags, kApplyKeepLockPrnMethod)) {
    DmSetLockPrnMethod(image, kept.lockPrnMethod);
  }
  if (IsSet(flags, kApplyKeepJobSupport)) {
    DmSetJobCompleteSupport(image, kept.supportWord);
    DmSetJobErrSupport(image, kept.supportWord);
  }
}

// Step 7: two function bits follow the description's defaults.
void ApplyDefaultFunctionBits(SettingsContext* context) {
  BYTE* image = context->image;
  uint16_t quality = DmGetQualityFunc(image);
  if (GetItemDefault(kItemQualityFuncTextBitmapSupport, context) != 0) {
    quality |= kQualityTextBitmapSupportBit;
  } else {
    quality &= static_cast<uint16_t>(~kQualityTextBitmapSupportBit);
  }
  DmSetQualityFunc(image, quality);
  if (GetItemDefault(kItemCustomFunc1, context) != 0)
    DmSetHidden2Func(image, DmGetHidden2Func(image) | kHidden2Func7Bit);
}

// Step 9: the ground-pattern UI plug-in takes over the tint block and the
// copy protection, and ends booklet and poster N-up.
void ApplyGroundPatternPlugin(SettingsContext* context) {
  ContextWorkArea* work = context->work;
  work->groundPatternListed = IsGroundPatternPluginInstalled(context) != 0 ? 1 : 0;
  work->groundPatternFound = FindGroundPatternPlugin(context, nullptr) != 0 ? 1 : 0;
  if (work->groundPatternListed == 0 || work->groundPatternFound == 0) {
    SetItemValue(context, kItemTintBlockUi, 0);
    return;
  }
  SetItemValue(context, kItemTintBlockUi, 1);
  SetItemValue(context, kItemCopyProtect, 1);
  SetItemValue(context, kItemFuncSelectWaterMark, 0);
  SetItemValue(context, kItemTonerSave, 0);
  ULONG_PTR postKind = GetItemValue(context, kItemNupPostKind);
  if (postKind == kNupPostKindBooklet || postKind == kNupPostKindPoster) {
    SetItemValue(context, kItemNupOn, 0);
    SetItemValue(context, kItemNupPostKind, kNupPostKindSingle);
    bool portrait = GetItemValue(context, kItemOrientation) == kPortrait;
    SetItemValue(context, kItemNupType, portrait ? kNupTypePortrait : kNupTypeLandscape);
  }
}

// Step 19 without a rewrite of the DEVMODE: the source edit items from
// the user paper slot of the current paper, and the output paper.
void RefreshPaperSlots(SettingsContext* context) {
  auto paper = static_cast<uint32_t>(GetItemValue(context, kItemPaperSize));
  if (IsUserOrSpecialPaper(paper)) {
    LoadFreeSizeList(context);
    int slot = GetSlotOfPaperId(paper, context);
    if (paper == kCustomPaper || paper == kCustomPrintPaper) StoreCustomPaperSlot(context, paper, slot);
    CopyFreeSizeToSourceEditItems(context, slot);
  }
  ApplyOutputPaper(static_cast<uint32_t>(GetItemValue(context, kItemOutPaperSize)), kItemOutPaperSize, context,
                   context->image);
}

const SettingsStateSteps kLibrarySteps = {DevmodePrivatePart, ApplyRemotePrinterLocks, true};

}  // namespace

BYTE* DevmodePrivatePart(BYTE* devmode) {
  uint32_t publicSize = LoadU16(devmode, kDmSizeOffset);
  if (publicSize + GetPrivateDevmodeSize() > GetDevmodeSize()) publicSize = GetPublicDevmodeSize();
  return devmode + publicSize;
}

void ApplyRemotePrinterLocks(SettingsContext* context, uint32_t flags) {
  if (IsRemotePrinter(context) && !IsWin9x() && IsSet(flags, kApplyLocksGroup)) {
    ApplyAdministratorLocks(context->printer, context);
    BroadcastModuleNotify(context, kNotifyLocksApplied, nullptr);
    BroadcastModuleNotify(context, kNotifyPresetsLocked, nullptr);
  }
}

void ApplyPrinterLocksAnySystem(SettingsContext* context, uint32_t flags) {
  bool remote = IsRemotePrinter(context) != 0;
  if (remote && IsSet(flags, kApplyLocksGroup)) {
    ApplyAdministratorLocks(context->printer, context);
    BroadcastModuleNotify(context, kNotifyLocksApplied, nullptr);
    BroadcastModuleNotify(context, kNotifyPresetsLocked, nullptr);
  }
  if (!remote && IsSet(flags, kApplyImageFormJob)) ApplyAdministratorLocks(context->printer, context);
}

int LibraryApplySettingsState(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags) {
  return ApplySettingsStateWith(context, devmode, flags, kLibrarySteps);
}

int ApplySettingsStateWith(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags,
                           const SettingsStateSteps& steps) {
  if (!IsSet(flags, kApplyRequest | kApplyRequestToo)) return 1;
  if (steps.privatePartOf == nullptr || steps.applyLocks == nullptr) return 0;
  if (context == nullptr || context->work == nullptr || context->image == nullptr ||
      IsImagePlaceholder(context->image)) {
    return 0;
  }
  ContextWorkArea* work = context->work;
  // Step 2.
  work->applyFlags = flags;
  if (!IsSet(flags, kApplySettingsFile)) SetItemValue(context, kItemCtrlWorkPrompt, IsSet(flags, kApplyFromUi) ? 1 : 0);
  // Steps 3 and 4.
  uint32_t devmodeSize = GetDevmodeSize();
  ScopedMem copyBlock(AllocZero(devmodeSize));
  auto* copy = static_cast<BYTE*>(copyBlock.get());
  if (copy == nullptr) return 0;
  BYTE* image = context->image;
  std::memcpy(copy, image, devmodeSize);
  if (devmode != nullptr && !PrepareIncoming(context, devmode, copy, steps)) return 0;
  if (devmode != nullptr && steps.prepareWorkingCopy != nullptr) {
    steps.prepareWorkingCopy(context, copy);
    // A block that rewrote the copy asks for the DEVMODE to be rebuilt
    // from the items.
    if (IsSet(work->applyFlags, kApplyRewriteDevmode)) flags |= kApplyRewriteDevmode;
  }
  // Steps 5 and 6.
  KeptEnvironment kept = RememberEnvironment(image);
  std::memcpy(steps.privatePartOf(image), steps.privatePartOf(copy), GetPrivateDevmodeSize());
  RestoreEnvironment(context, kept, flags);
  // Steps 7 to 10.
  ApplyDefaultFunctionBits(context);
  if (IsSet(flags, kApplyImageFormJob) && GetItemValue(context, kItemImageFormJob) != 0) {
    SetItemValue(context, kItemFuncSelectScale, 0);
    SetItemValue(context, kItemOutPaperSize, kOutPaperSameAsSource);
    SetItemValue(context, kItemExtOutput2A4Fit, 0);
  }
  if (HasModelFunction(kModelFunctionGroundPattern) && IsSet(flags, kApplyGroundPatternGroup)) {
    ApplyGroundPatternPlugin(context);
  }
  steps.applyLocks(context, flags);
  // Steps 11 to 15.
  GetLibraryOps()->mergeDevmodeIntoItems(image, copy, context);
  if (steps.refreshCompanionTools) {
    if (IsCompanionToolInstalled(kCompanionBatchMerger, context)) {
      SetBmInstalledFlag(context);
    } else {
      ClearBmInstalledFlag(context);
    }
    if (IsCompanionToolInstalled(kCompanionPreview, context)) {
      SetBrInstalledFlag(context);
    } else {
      ClearBrInstalledFlag(context);
    }
  }
  if (steps.afterCompanionTools != nullptr) steps.afterCompanionTools(context, flags);
  if (!IsSet(flags, kApplySettingsFile) && IsSet(flags, kApplyLocksGroup)) {
    LoadStoredItemsOfBlock(context->printer, context, 1, 0);
  }
  if (HasModelFunction(kModelFunctionUiPlugins) && IsSet(flags, kApplyUiPluginGroup)) InitUiControlPlugins(context);
  CompleteDevmodeMerge(image, copy, context);
  // Steps 16 to 19.
  uint64_t notified = flags;
  BroadcastModuleNotify(context, kNotifySettingsApplied, &notified);
  SetItemValue(context, kItemExtOutputEmfSpool, 1);
  SetItemValue(context, kItemUIStart, 0);
  if (IsSet(flags, kApplyActionsGroup)) ApplyAllItemActions(context);
  if (IsSet(work->applyFlags, kApplyRewriteDevmode | kApplyFromUi)) {
    UpdateDevmodeFromItems(image, context, kUpdateAfterApply);
  } else {
    RefreshPaperSlots(context);
  }
  return 1;
}
