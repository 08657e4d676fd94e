// Snapshots, the model's margin and paper routines, the load-share modes
// and bringing the settings of a TPLXDrv request into a valid state.
#include "api_settings.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "api_items.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_query.h"
#include "description/description_ranges.h"
#include "devmode/devmode_writeback.h"
#include "devmode/paper_geometry.h"
#include "devmode/paper_selection.h"
#include "devmode/public_fields.h"
#include "devmode/settings_state.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "modules/module_list.h"
#include "rules/condition_eval.h"
#include "rules/paper_rules.h"
#include "rules/rule_actions.h"
#include "files/settings_lists.h"

namespace {

constexpr uint32_t kMarginStatusDuplex = 15;
constexpr uint32_t kMarginStatusNup = 14;
constexpr uint32_t kUserMacro160 = 160;
constexpr uint16_t kJudgePaperFits = 884;
constexpr int kWorkingStampEntry = 256;
constexpr int kSectionChars = 261;
constexpr int kValueChars = 16;
// Settings-state flags with an input DEVMODE and with the context's own.
constexpr uint32_t kApplyInputFlags = 0x2220000Au;
constexpr uint32_t kApplyOwnFlags = 0x2260000Au;
constexpr uint32_t kCustomSizeFields = DM_PAPERLENGTH | DM_PAPERWIDTH;

// Byte offsets in the public DEVMODEW: dmFields at 72, dmPaperLength at 80 and dmPaperWidth at 82.
// ApplyDevmodeState checks each against dmSize before reading.
constexpr size_t kFieldsOffset = offsetof(DEVMODEW, dmFields);
constexpr size_t kPaperLengthOffset = offsetof(DEVMODEW, dmPaperLength);
constexpr size_t kPaperWidthOffset = offsetof(DEVMODEW, dmPaperWidth);

// Whether the public part of a DEVMODE holds the `bytes` bytes at
// `offset`: a caller's DEVMODE may be shorter than this driver's, and its
// buffer holds no more than its dmSize says.
bool PublicPartHolds(const BYTE* devmode, size_t offset, size_t bytes) {
  // Example: a DEVMODE with dmSize 76 holds dmFields (72 + 4 = 76) but not dmPaperLength (80 + 2 =
  // 82 > 76), so its custom size is not read.
  return offset + bytes <= LoadU16(devmode, kDmSizeOffset);
}

// Items that ResetMarginFunctions clears, in order.
constexpr uint16_t kMarginFunctionItems[] = {
    kItemShiftMarginX,     kItemShiftMarginY,         kItemMarginOdd,
    kItemMarginEven,       kItemHFFuncSelectDate,     kItemHFFuncSelectPage,
    kItemHFFuncSelectString, kItemFunc2SelectEdgeCorner, kItemFuncSelectCrops,
    kItemFuncSelectCropsFirst, kItemCreepMarginInside, kItemCreepMarginOutside,
};

// The finishing functions whose type is kept while their function stays
// forced, as {function item, type item}.
struct KeptType {
  uint16_t function;
  uint16_t type;
};
constexpr KeptType kKeptTypes[] = {
    {kItemDuplexOn, kItemDuplexType},
    {kItemStapleOn, kItemStapleType},
    {kItemPunchOn, kItemPunchType},
    {kItemFoldOn, kItemFoldType},
};
// Four pairs, so ValidateApiDevmode keeps up to four type values.
constexpr int kKeptTypeCount = sizeof kKeptTypes / sizeof kKeptTypes[0];

// Rows are {apiMode, storedValue, optionCode}. MarkLoadShareModes evaluates each row's option code
// against item xdmLoadShare, and the mark array uses the same indices.
constexpr LoadShareRow kLoadShareRows[kLoadShareRowCount] = {
    {0, 0, 2669}, {0, 16, 2672}, {1, 1, 2670}, {1, 17, 2673}, {2, 2, 2671}, {3, 18, 2674},
};

// The marks belong to the loaded DLL; handles on several threads mark and
// read them, so each is atomic.
std::atomic<uint8_t> g_loadShareAvailable[kLoadShareRowCount];

// The caller owns the returned zeroed copy of `bytes` bytes from the image at `offset` and must
// pass it to RestorePart with the same offset and size. The answer is null without an image or
// when allocation fails.
BYTE* SnapshotPart(SettingsContext* context, size_t offset, size_t bytes) {
  if (context == nullptr || context->image == nullptr) return nullptr;
  auto* block = static_cast<BYTE*>(AllocZero(bytes));
  if (block != nullptr) std::memcpy(block, context->image + offset, bytes);
  return block;
}

// The block is freed in every case, so restore 0 simply discards the snapshot. It is copied back
// only while the context still has an image.
void RestorePart(SettingsContext* context, BYTE* block, int restore, size_t offset, size_t bytes) {
  if (block == nullptr) return;
  if (restore != 0 && context != nullptr && context->image != nullptr) std::memcpy(context->image + offset, block, bytes);
  FreeMem(block);
}

// Block 3 follows the DEVMODE part and data block 2 in the image, so its offset is the sum of
// their sizes.
size_t Block3Offset() { return static_cast<size_t>(GetDevmodeSize()) + GetDataBlock2Size(); }

// An item takes its description default as its option.
void SetItemToDefault(SettingsContext* context, uint16_t item) {
  SettingItem* row = FindItem(context, item);
  // The default goes through SetItemOption, not SetItemValue. Nothing happens for an item the
  // context does not have.
  if (row != nullptr) SetItemOption(context, row, static_cast<ULONG_PTR>(GetItemDefault(item, context)));
}

}  // namespace

BYTE* SnapshotDevmode(SettingsContext* context) { return SnapshotPart(context, 0, GetDevmodeSize()); }

void RestoreDevmodeSnapshot(SettingsContext* context, BYTE* block, int restore) {
  RestorePart(context, block, restore, 0, GetDevmodeSize());
}

BYTE* SnapshotBlock3(SettingsContext* context) { return SnapshotPart(context, Block3Offset(), GetDataBlock3Size()); }

void RestoreBlock3Snapshot(SettingsContext* context, BYTE* block, int restore) {
  RestorePart(context, block, restore, Block3Offset(), GetDataBlock3Size());
}

int IsMarginStatusActive(SettingsContext* context, uint32_t statusId) {
  // Any status id other than 14 or 15 answers 0 without reading the margin item.
  if (statusId != kMarginStatusNup && statusId != kMarginStatusDuplex) return 0;
  return GetItemValue(context, kItemFuncSelectMargin) != 0 ? 1 : 0;
}

void ResetShiftMarginsIfUnsupported(SettingsContext* context) {
  if (context == nullptr) return;
  int32_t minimum = 0;
  int32_t maximum = 0;
  // A non-zero answer from the range query leaves both items as they are. Only a 0 answer resets
  // them to their defaults.
  if (GetShiftMarginRange(context, nullptr, nullptr, &minimum, &maximum) != 0) return;
  SetItemToDefault(context, kItemShiftDir);
  SetItemToDefault(context, kItemShiftMarginX);
}

void ResetMarginFunctions(SettingsContext* context) {
  if (context == nullptr) return;
  SetItemToDefault(context, kItemShiftDir);
  // The table items are set to 0 in table order after xdmShiftDir takes its default.
  for (uint16_t item : kMarginFunctionItems) SetItemValue(context, item, 0);
}

void ResetMarginsIfNoMarginFunction(SettingsContext* context) {
  if (context != nullptr && GetItemValue(context, kItemFuncSelectMargin) == 0) ResetMarginFunctions(context);
}

void SetSourcePaperFromRecord(SettingsContext* context, const void* record) {
  if (context == nullptr || record == nullptr) return;
  const auto* bytes = static_cast<const uint8_t*>(record);
  // The record holds u32 words at bytes 4, 8 and 12. Width and length keep only their low 16 bits,
  // e.g. 0x00010834 becomes 0x0834. The fields then mark length and width and drop DM_PAPERSIZE,
  // so the paper reads as a custom size.
  SetItemValue(context, kItemPaperSize, LoadU32(bytes, 4));
  SetItemValue(context, kItemPaperWidth, LoadU32(bytes, 8) & 0xFFFFu);
  SetItemValue(context, kItemPaperLength, LoadU32(bytes, 12) & 0xFFFFu);
  ULONG_PTR fields = GetItemValue(context, kItemFields);
  SetItemValue(context, kItemFields, (fields | kCustomSizeFields) & ~static_cast<ULONG_PTR>(DM_PAPERSIZE));
}

int IsUserMacro160(SettingsContext* context) {
  // Both conditions must hold. With the user macro off, the answer is 0 whatever macro number is
  // stored.
  return GetItemValue(context, kItemUseUserMacro) != 0 && GetItemValue(context, kItemUserPrintMacro) == kUserMacro160
             ? 1
             : 0;
}

void ApplyResolutionBothActions(SettingsContext* context) {
  if (context == nullptr) return;
  // The prompt item is 1 only while the actions run, and it is 0 afterwards even when the item has
  // no control node.
  SetItemValue(context, kItemCtrlWorkPrompt, 1);
  const uint8_t* node = FindItemControlNode(kItemDstResolutionBoth, context);
  if (node != nullptr) ApplyNodeActions(node, context);
  SetItemValue(context, kItemCtrlWorkPrompt, 0);
}

int HasWorkingStampEntry(SettingsContext* context) {
  if (context == nullptr) return 0;
  // Zeroed buffers make a section name that was not formatted stay empty, so the check below
  // answers 0.
  WCHAR section[kSectionChars] = {};
  FormatStampSectionName(section, kWorkingStampEntry, context);
  const WCHAR* key = GetItemKeyName(context, kItemWmKind);
  const WCHAR* file = GetSettingsFilePath(context);
  if (section[0] == 0 || key == nullptr || file == nullptr || file[0] == 0) return 0;
  WCHAR value[kValueChars] = {};
  // Any non-empty value counts as an entry. A missing key reads the empty default and so 0
  // characters.
  return ReadIniString(section, key, u"", value, kValueChars, file) > 0 ? 1 : 0;
}

void RunPaperSelectionEvent(SettingsContext* context, uint16_t code) {
  if (context == nullptr) return;
  // The refresh code only applies the paper selection and is not broadcast to the modules.
  if (code == kPaperSelectionRefresh) {
    ApplyPaperSelection(context, kPaperSelectionRefresh);
    return;
  }
  BroadcastModuleEvent(context, code);
}

void ApplyPaperItems(SettingsContext* context) {
  if (context == nullptr || context->image == nullptr) return;
  BYTE* image = context->image;
  // The resolution comes first, then the source paper. It is custom only when both the length and
  // width bits are set, else it comes from the standard size item. The output paper is applied in
  // either case.
  SetResolutionFromQuality(image, context);
  if ((GetItemValue(context, kItemFields) & kCustomSizeFields) == kCustomSizeFields) {
    ApplyCustomPaperFromDevmode(image, context);
  } else {
    ApplySourcePaper(static_cast<uint32_t>(GetItemValue(context, kItemPaperSize)), kItemPaperSize, context, image);
  }
  ApplyOutputPaper(static_cast<uint32_t>(GetItemValue(context, kItemOutPaperSize)), kItemOutPaperSize, context, image);
}

int RefreshPaperAndCheck884(SettingsContext* context) {
  ApplyPaperItems(context);
  // ApplyPaperItems already returns on a null context; this check guards the condition evaluation.
  if (context == nullptr) return 0;
  return EvalConditionItem(context, kJudgePaperFits) != 0 ? 1 : 0;
}

const LoadShareRow* GetLoadShareRow(int index) {
  // Indices outside 0 to 5 answer null.
  return index >= 0 && index < kLoadShareRowCount ? &kLoadShareRows[index] : nullptr;
}

int IsLoadShareRowAvailable(int index) {
  if (index < 0 || index >= kLoadShareRowCount) return 0;
  return g_loadShareAvailable[index].load() != 0 ? 1 : 0;
}

void MarkLoadShareModes(SettingsContext* context) {
  if (context == nullptr) return;
  for (int i = 0; i < kLoadShareRowCount; ++i) {
    // An option without description node evaluates to -1: not marked.
    if (EvalItemCondition(kItemLoadShare, kLoadShareRows[i].optionCode, context) == 0) {
      g_loadShareAvailable[i].store(1);
    }
  }
}

void ResetLoadShareModes() {
  for (auto& flag : g_loadShareAvailable) flag.store(0);
}

void ApplyDevmodeState(SettingsContext* context, const DEVMODEW* input) {
  if (context == nullptr || context->image == nullptr) return;
  const BYTE* state = reinterpret_cast<const BYTE*>(input);
  // An input DEVMODE is used as it stands with the input flags. Without one, a snapshot of the
  // context's own DEVMODE part stands in with the own flags. That snapshot is freed at the end,
  // and the function returns early if it cannot be made.
  uint32_t flags = kApplyInputFlags;
  BYTE* own = nullptr;
  if (input == nullptr) {
    own = SnapshotDevmode(context);
    if (own == nullptr) return;
    state = own;
    flags = kApplyOwnFlags;
  }
  // A custom size that the state marks and fills survives the apply.
  bool keepCustom = false;
  int16_t width = 0;
  int16_t length = 0;
  // Each field is checked against dmSize before it is read, so a short caller DEVMODE is never
  // read past its end.
  if (PublicPartHolds(state, kFieldsOffset, sizeof(uint32_t)) &&
      PublicPartHolds(state, kPaperLengthOffset, sizeof(int16_t)) &&
      PublicPartHolds(state, kPaperWidthOffset, sizeof(int16_t)) &&
      (LoadU32(state, kFieldsOffset) & kCustomSizeFields) == kCustomSizeFields) {
    width = LoadI16(state, kPaperWidthOffset);
    length = LoadI16(state, kPaperLengthOffset);
    // Both sizes must be non-zero. They are read as int16 and later stored as uint16, so the bit
    // pattern is kept: -1 becomes 65535.
    keepCustom = width != 0 && length != 0;
  }
  // ApplySettingsState may change the paper fields, which is why the kept custom size is written
  // back after it.
  ApplySettingsState(context, reinterpret_cast<const DEVMODEW*>(state), flags);
  if (keepCustom) {
    ULONG_PTR fields = GetItemValue(context, kItemFields);
    SetItemValue(context, kItemFields, (fields | kCustomSizeFields) & ~static_cast<ULONG_PTR>(DM_PAPERSIZE));
    SetItemValue(context, kItemPaperWidth, static_cast<ULONG_PTR>(static_cast<uint16_t>(width)));
    SetItemValue(context, kItemPaperLength, static_cast<ULONG_PTR>(static_cast<uint16_t>(length)));
  }
  // The media type's actions run last, after the custom size has been put back.
  const uint8_t* node = FindItemControlNode(kItemMediaType, context);
  if (node != nullptr) ApplyNodeActions(node, context);
  FreeMem(own);
}

void ValidateApiDevmode(SettingsContext* context, const DEVMODEW* input) {
  if (context == nullptr || context->image == nullptr) return;
  bool kept[kKeptTypeCount] = {};
  ULONG_PTR keptValues[kKeptTypeCount] = {};
  // Before the apply, the type of each finishing function whose option 0 has a true second
  // condition is recorded.
  for (int i = 0; i < kKeptTypeCount; ++i) {
    const uint8_t* node = FindItemControlNode(kKeptTypes[i].function, context);
    if (node != nullptr && IsOptionSecondConditionTrue(node, 0, context) == 1) {
      kept[i] = true;
      keptValues[i] = GetItemValue(context, kKeptTypes[i].type);
    }
  }
  // The mode is switched off only when it is exactly 1, and it is set back to 1 after the apply.
  // Other values are left as they are.
  bool adjusting = GetItemValue(context, kItemAdjustMode) == 1;
  if (adjusting) SetItemValue(context, kItemAdjustMode, 0);
  ApplyDevmodeState(context, input);
  if (adjusting) SetItemValue(context, kItemAdjustMode, 1);
  for (int i = 0; i < kKeptTypeCount; ++i) {
    if (!kept[i]) continue;
    const uint8_t* node = FindItemControlNode(kKeptTypes[i].function, context);
    // A recorded type is written back only if its function is still forced after the apply.
    // Otherwise the value from the apply stays.
    if (node != nullptr && IsOptionSecondConditionTrue(node, 0, context) == 1) {
      SetItemValue(context, kKeptTypes[i].type, keptValues[i]);
    }
  }
  // Any non-zero sort value gives collate 1; sort 0 gives collate 0.
  SetItemValue(context, kItemCollate, GetItemValue(context, kItemSortOn) != 0 ? 1 : 0);
  // Whatever set the paper above, the form name names the same paper.
  MatchFormNameToPaper(context);
}
