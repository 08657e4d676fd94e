// The compact settings block and the capability block of the private
// DEVMODE header.
#include "ui64/services/compact_settings.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_ops.h"
#include "description/description_options.h"
#include "description/description_query.h"
#include "devmode/default_settings.h"
#include "devmode/devmode_writeback.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "rules/command_values.h"
#include "rules/condition_eval.h"
#include "rules/rule_actions.h"
#include "ui64/services/environment_checks.h"

namespace {

// The output-tray item, set by tray codes and listed by CollectEnabledOutputTrays.
constexpr uint16_t kOutputTrayItem = 53;
constexpr uint16_t kZcomMemberItem = 723;
constexpr uint16_t kZcomCapsItem = 724;
// Added to the work area's applyFlags only when the block is marked present.
constexpr uint32_t kBlockPresent = 0x40000000;
// Also marks unusable table entries, which MapCode rejects.
constexpr uint32_t kInvalidCode = 0xFFFFFFFF;  // -1 in the item

// Bytes of the compact block.
enum CompactByte : size_t {
  kKind = 0,
  kPresent = 1,
  kDuplexByte = 2,
  kSortByte = 3,
  kPunchByte = 4,
  kStapleByte = 5,
  kTrayByte = 6,
  kResolutionByte = 7,
  kPrintAreaByte = 8,
  // A 16-bit field spanning bytes 10 and 11, read with LoadU16.
  kScaleByte = 10,
  kNupByte = 12,
  kPaperByte = 13,
};

// Request kinds.
constexpr uint8_t kKindDefaults = 2;
constexpr uint8_t kKindDevice = 3;
constexpr uint8_t kKindDefaultsStoredDevice = 4;

// Bit i of a change mask stands for entry i. The 19 items fit a uint32_t mask, and the 0xFFFF end
// entry gets no bit.
constexpr uint16_t kCompactItems[] = {
    kItemBatchMerger, kItemDstResolutionW, kItemOutPaperSize, kOutputTrayItem, kItemFuncSelectScale,
    kItemNupOn,       kItemDuplexOn,       kItemSortOn,       kItemPunchOn,    kItemStapleOn,
    kItemScaleType,   kItemScaleH,         kItemNupPostKind,  kItemNupType,    kItemDuplexType,
    kItemSortType,    kItemPunchType,      kItemStapleType,   kItemExtPrintArea, 0xFFFF,
};
constexpr int kCompactItemCount = sizeof(kCompactItems) / sizeof(kCompactItems[0]) - 1;
static_assert(kCompactItemCount == 19);

// Rows of finisher item, first tray and second tray (-1 for none), ended by the row that
// FindInstalledFinisher returns when no finisher is installed.
constexpr FinisherTrays kFinishers[] = {
    {10049, -1, 5},  {10050, -1, 7},  {10058, 31, 32}, {10059, 33, 34}, {10060, -1, 36}, {10061, 37, 38},
    {10074, 31, 32}, {10075, 31, 32}, {10076, 31, 32}, {10077, 31, 32}, {10078, 6, 7},   {10079, 6, 7},
    {10080, 6, 7},   {10081, 6, 7},   {10082, 39, 40}, {10083, 42, 43}, {10084, 44, 45}, {10086, 39, 40},
    {10087, 39, 40}, {10088, 39, 40}, {10089, 39, 40}, {10090, 42, 43}, {10091, 42, 43}, {10092, 42, 43},
    {10093, 42, 43}, {10094, 44, 45}, {10095, 44, 45}, {10096, 44, 45}, {10097, 44, 45}, {10098, -1, 33},
    {10099, -1, 33}, {10100, -1, 33}, {10101, -1, 33}, {10102, -1, 33}, {10103, -1, 33}, {0xFFFF, 0, 0},
};
constexpr int kFinisherCount = sizeof(kFinishers) / sizeof(kFinishers[0]) - 1;
static_assert(kFinisherCount == 35);

// A code map: `values[code - first]` for codes first..first + count - 1.
struct CodeMap {
  uint8_t first;
  uint8_t count;
  const uint32_t* values;
};

constexpr uint32_t kDuplexTypes[] = {1, 2, 3};
constexpr uint32_t kSortTypes[] = {1, 4, 6};
constexpr uint32_t kPunchTypes[] = {1, 2, 3};
// Staple codes 2 to 12 map in order: code 2 gives 34, code 3 gives 33, and so on.
constexpr uint32_t kStapleTypes[] = {34, 33, 50, 49, 50, 49, 65, 67, 66, 50, 49};
constexpr uint32_t kResolutions[] = {400, 600, 1200};
constexpr uint32_t kPrintAreas[] = {0, 1};
// Codes 16 and 17 hit kInvalidCode, so the paper item is stored as -1 for them.
constexpr uint32_t kPapers[] = {8, 9, 11, 70, 12, 13, 88, 1, 5, 43, 6, 3, 267, 268, 66, kInvalidCode, kInvalidCode, 269};
// Codes 0x4001 to 0x4007 pick these percents; any other non-zero scale code is used as the percent
// itself.
constexpr uint16_t kScalePercents[] = {67, 70, 75, 80, 88, 100, 115};
constexpr uint16_t kScaleCodeFirst = 0x4001;

// A code out of range leaves *value untouched. An in-range kInvalidCode entry is written but
// answers false. The callers ignore the answer because they pre-load -1.
bool MapCode(const CodeMap& map, uint8_t code, uint32_t* value) {
  if (code < map.first || code >= map.first + map.count) return false;
  *value = map.values[code - map.first];
  return *value != kInvalidCode;
}

// An on/off field: code 1 turns the switch off, a mapped code turns it on
// with its type, any other code turns it on with type -1.
uint32_t ApplySwitchCode(SettingsContext* context, uint8_t code, uint16_t switchItem, uint16_t typeItem,
                         const CodeMap& types) {
  if (code == 0) return 0;
  // Code 1 turns the switch off and leaves the type item as it was.
  if (code == 1) return SetCompactItemValue(context, switchItem, 0);
  uint32_t type = kInvalidCode;
  // For example, duplex code 3 maps to type 2, while code 9 leaves the type at -1 with the switch
  // on.
  MapCode(types, code, &type);
  uint32_t mask = SetCompactItemValue(context, switchItem, 1);
  return mask | SetCompactItemValue(context, typeItem, type);
}

// A field that sets one item: a mapped code its value, any other -1.
uint32_t ApplyValueCode(SettingsContext* context, uint8_t code, uint16_t item, const CodeMap& values) {
  if (code == 0) return 0;
  uint32_t value = kInvalidCode;
  MapCode(values, code, &value);
  return SetCompactItemValue(context, item, value);
}

uint32_t ApplyTrayCode(SettingsContext* context, uint8_t code) {
  if (code == 0) return 0;
  uint32_t tray = kInvalidCode;
  // With no finisher installed, the end row makes codes 14 and 15 give tray 0.
  const FinisherTrays* finisher = FindInstalledFinisher(context);
  switch (code) {
    case 1: tray = 0; break;
    case 2: tray = 2; break;
    case 3: tray = 13; break;
    case 4: tray = 4; break;
    case 14: tray = static_cast<uint16_t>(finisher->secondTray); break;
    case 15: tray = static_cast<uint16_t>(finisher->firstTray); break;
    case 16: tray = 14; break;
    case 17: tray = 1; break;
    default:
      // For example, code 5 gives tray 15 and code 13 gives tray 23. Codes 18 and above stay -1.
      if (code >= 5 && code <= 13) tray = code + 10u;
      break;
  }
  return SetCompactItemValue(context, kOutputTrayItem, tray);
}

uint32_t ApplyScaleCode(SettingsContext* context, uint16_t code) {
  if (code == 0) return 0;
  uint32_t percent = code;
  if (code >= kScaleCodeFirst && code < kScaleCodeFirst + sizeof(kScalePercents) / sizeof(kScalePercents[0])) {
    percent = kScalePercents[code - kScaleCodeFirst];
  }
  // Any non-zero scale code turns the scale function on with type 1. For example, 0x4003 stores
  // 75, and 90 stores 90.
  uint32_t mask = SetCompactItemValue(context, kItemFuncSelectScale, 1);
  mask |= SetCompactItemValue(context, kItemScaleType, 1);
  return mask | SetCompactItemValue(context, kItemScaleH, percent);
}

uint32_t ApplyNupCode(SettingsContext* context, uint8_t code) {
  struct NupCode {
    uint32_t postKind;
    uint32_t type;
  };
  static constexpr NupCode kNupCodes[] = {{1, 0}, {1, 2}, {2, 33}, {2, 34}, {2, 37}, {2, 38}};  // codes 2-7
  if (code == 0) return 0;
  if (code == 1) return SetCompactItemValue(context, kItemNupOn, 0);
  uint32_t mask = SetCompactItemValue(context, kItemNupOn, 1);
  // Codes from 8 up turn N-up on with type -1 and leave the post kind as it was.
  if (code < 2 || code > 7) return mask | SetCompactItemValue(context, kItemNupType, kInvalidCode);
  NupCode entry = kNupCodes[code - 2];
  // Code 2's type depends on the orientation: 1 for portrait, 3 otherwise, replacing the table's
  // 0.
  if (code == 2) entry.type = GetItemValue(context, kItemOrientation) == kPortrait ? 1 : 3;
  mask |= SetCompactItemValue(context, kItemNupPostKind, entry.postKind);
  return mask | SetCompactItemValue(context, kItemNupType, entry.type);
}

// Steps 7 to 9 of an applied block, on the context's image.
void DecodeFields(SettingsContext* context, const BYTE* block) {
  uint32_t mask = SetCompactItemValue(context, kItemBatchMerger, 0);
  mask |= ApplySwitchCode(context, block[kDuplexByte], kItemDuplexOn, kItemDuplexType, {2, 3, kDuplexTypes});
  mask |= ApplySwitchCode(context, block[kSortByte], kItemSortOn, kItemSortType, {2, 3, kSortTypes});
  // Collate follows the sort switch whether or not the block changed it. It is set directly
  // because it has no bit in the compact list.
  SetItemValue(context, kItemCollate, GetItemValue(context, kItemSortOn) != 0 ? 1 : 0);
  mask |= ApplySwitchCode(context, block[kPunchByte], kItemPunchOn, kItemPunchType, {2, 3, kPunchTypes});
  mask |= ApplySwitchCode(context, block[kStapleByte], kItemStapleOn, kItemStapleType, {2, 11, kStapleTypes});
  mask |= ApplyTrayCode(context, block[kTrayByte]);
  mask |= ApplyValueCode(context, block[kResolutionByte], kItemDstResolutionW, {1, 3, kResolutions});
  mask |= ApplyValueCode(context, block[kPrintAreaByte], kItemExtPrintArea, {1, 2, kPrintAreas});
  mask |= ApplyScaleCode(context, LoadU16(block, kScaleByte));
  mask |= ApplyNupCode(context, block[kNupByte]);
  mask |= ApplyValueCode(context, block[kPaperByte], kItemOutPaperSize,
                         {1, static_cast<uint8_t>(sizeof(kPapers) / sizeof(kPapers[0])), kPapers});
  ApplyCompactItemActions(context, mask);
  SetQualityFromResolution(context->image, context);
  SetDevmodeDuplex(context->image, context);
}

void CopyContextDevmode(const SettingsContext* context, BYTE* devmode) {
  std::memcpy(devmode, context->image, GetDevmodeSize());
}

// ---- Capability block.

struct ValueBit {
  // One capability bit: the item value that earns it, the block byte it lives in, and the bit
  // mask.
  uint32_t value;
  uint8_t byte;
  uint8_t bit;
};

constexpr ValueBit kSortBits[] = {{1, 2, 0x01}, {4, 2, 0x02}, {6, 2, 0x04}};
constexpr ValueBit kPunchBits[] = {{1, 4, 0x01}, {2, 4, 0x02}, {3, 4, 0x04}};
constexpr ValueBit kStapleBits[] = {
    {34, 5, 0x01}, {33, 5, 0x02}, {18, 5, 0x04}, {17, 5, 0x08}, {2, 5, 0x10}, {1, 5, 0x20},
    {65, 5, 0x40}, {67, 5, 0x80}, {66, 6, 0x01}, {50, 6, 0x02}, {49, 6, 0x04},
};
constexpr ValueBit kTrayBits[] = {
    {0, 7, 0x01},  {2, 7, 0x02},  {13, 7, 0x04}, {4, 7, 0x08},  {15, 7, 0x10}, {16, 7, 0x20}, {17, 7, 0x40},
    {18, 7, 0x80}, {19, 8, 0x01}, {20, 8, 0x02}, {21, 8, 0x04}, {22, 8, 0x08}, {23, 8, 0x10}, {14, 8, 0x80},
};
constexpr ValueBit kResolutionBits[] = {{400, 10, 0x01}, {600, 10, 0x02}, {1200, 10, 0x04}};
constexpr ValueBit kPaperBits[] = {
    {8, 13, 0x01},  {9, 13, 0x02},   {11, 13, 0x04},  {70, 13, 0x08},  {12, 13, 0x10}, {13, 13, 0x20},
    {88, 13, 0x40}, {1, 13, 0x80},   {5, 14, 0x01},   {43, 14, 0x02},  {6, 14, 0x04},  {3, 14, 0x08},
    {267, 14, 0x10}, {268, 14, 0x20}, {66, 14, 0x40}, {269, 15, 0x02},
};
// Bits in byte 8 for an enabled tray that is a finisher tray rather than a fixed one.
constexpr uint8_t kFinisherSecondTrayBit = 0x20;
constexpr uint8_t kFinisherFirstTrayBit = 0x40;

template <size_t N>
bool SetValueBit(BYTE* caps, const ValueBit (&bits)[N], uint32_t value) {
  for (const ValueBit& entry : bits) {
    if (entry.value == value) {
      caps[entry.byte] |= entry.bit;
      return true;
    }
  }
  return false;
}

// The values the command offers now, each setting its bit; false when
// memory runs out.
template <size_t N>
bool SetCommandBits(SettingsContext* context, uint16_t command, BYTE* caps, const ValueBit (&bits)[N]) {
  int count = 0;
  // A counting call first. Only kCommandValuesTooSmall with a positive count means there are
  // values to fetch. Any other answer except no-memory sets no bits and succeeds.
  int answer = ListCommandValues(context, command, 0, nullptr, &count);
  if (answer == kCommandValuesNoMemory) return false;
  if (answer != kCommandValuesTooSmall || count <= 0) return true;
  ScopedMem block(AllocZero(sizeof(uint32_t) * static_cast<size_t>(count)));
  auto* values = static_cast<uint32_t*>(block.get());
  if (values == nullptr) return false;
  int found = 0;
  // If the second call fails, the block counts as done only when it found nothing.
  if (ListCommandValues(context, command, count, values, &found) != kCommandValuesCopied) return found == 0;
  // Bounded by both the found and the allocated counts.
  for (int i = 0; i < found && i < count; ++i) SetValueBit(caps, bits, values[i]);
  return true;
}

bool IsFinisherTray(uint16_t tray, bool second) {
  for (int i = 0; i < kFinisherCount; ++i) {
    int16_t code = second ? kFinishers[i].secondTray : kFinishers[i].firstTray;
    if (code >= 0 && static_cast<uint16_t>(code) == tray) return true;
  }
  return false;
}

// A fixed-tray bit wins. Otherwise the second-tray columns are checked before the first, so 33, a
// first tray of 10059 and a second tray of 10098, sets 0x20.
bool SetTrayBits(SettingsContext* context, BYTE* caps) {
  int32_t count = CollectEnabledOutputTrays(context, nullptr);
  // A negative count, meaning failure, is treated as no trays.
  if (count <= 0) return true;
  ScopedMem block(AllocZero(sizeof(uint16_t) * static_cast<size_t>(count)));
  auto* trays = static_cast<uint16_t*>(block.get());
  if (trays == nullptr) return false;
  int32_t found = CollectEnabledOutputTrays(context, trays);
  for (int32_t i = 0; i < found && i < count; ++i) {
    if (SetValueBit(caps, kTrayBits, trays[i])) continue;
    if (IsFinisherTray(trays[i], true)) {
      caps[8] |= kFinisherSecondTrayBit;
    } else if (IsFinisherTray(trays[i], false)) {
      caps[8] |= kFinisherFirstTrayBit;
    }
  }
  return true;
}

bool SetResolutionBits(SettingsContext* context, BYTE* caps) {
  int32_t count = ListResolutionPairs(context, nullptr);
  if (count <= 0) return true;
  ScopedMem block(AllocZero(sizeof(int32_t) * 2 * static_cast<size_t>(count)));
  auto* pairs = static_cast<int32_t*>(block.get());
  if (pairs == nullptr) return false;
  int32_t found = ListResolutionPairs(context, pairs);
  for (int32_t i = 0; i < found && i < count; ++i) {
    // Only pairs with two equal values are looked up: (600, 600) sets byte 10 bit 0x02, while
    // (600, 1200) sets nothing.
    if (pairs[2 * i] == pairs[2 * i + 1]) SetValueBit(caps, kResolutionBits, static_cast<uint32_t>(pairs[2 * i]));
  }
  return true;
}

}  // namespace

const uint16_t* GetCompactItemList(int* count) {
  if (count != nullptr) *count = kCompactItemCount;
  return kCompactItems;
}

const FinisherTrays* GetFinisherTable(int* count) {
  if (count != nullptr) *count = kFinisherCount;
  return kFinishers;
}

// Never null. It stops at the first row whose item is non-zero, else at the end row.
const FinisherTrays* FindInstalledFinisher(SettingsContext* context) {
  int i = 0;
  while (i < kFinisherCount && GetItemValue(context, kFinishers[i].item) == 0) ++i;
  return &kFinishers[i];
}

uint32_t SetCompactItemValue(SettingsContext* context, uint16_t id, ULONG_PTR value) {
  for (int i = 0; i < kCompactItemCount; ++i) {
    if (kCompactItems[i] == id) {
      SetItemValue(context, id, value);
      // For example, kItemDuplexOn, entry 6, answers 0x40.
      return 1u << i;
    }
  }
  return 0;
}

void ApplyCompactItemActions(SettingsContext* context, uint32_t mask) {
  for (int i = 0; i < kCompactItemCount; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    const uint8_t* node = FindActiveItemNode(kCompactItems[i], context);
    if (node != nullptr) ApplyNodeActions(node, context);
  }
}

int ApplyCompactSettings(SettingsContext* context, BYTE* devmode) {
  if (context == nullptr || context->work == nullptr || context->image == nullptr || devmode == nullptr) return 0;
  BYTE block[kCompactBlockSize];
  // A copy, so rewriting devmode below cannot alter the bytes being decoded.
  std::memcpy(block, devmode + kZcomMemberOffset, kCompactBlockSize);
  // Any value other than 1, including 0, leaves everything as it was and the flag unset.
  if (block[kPresent] != 1) return 1;
  context->work->applyFlags |= kBlockPresent;
  switch (block[kKind]) {
    case kKindDefaults:
      InitDefaultSettings(context);
      CopyContextDevmode(context, devmode);
      return 1;
    case kKindDevice:
      if (GetLibraryOps()->queryDeviceConfigSilently(context) == 0) return 0;
      CopyContextDevmode(context, devmode);
      return 1;
    case kKindDefaultsStoredDevice:
      InitDefaultSettings(context);
      LoadStoredItemsByKind(context->printer, kStoredKindPrinter, context);
      // The first copy puts the defaults and stored items into devmode even if the device query
      // then fails.
      CopyContextDevmode(context, devmode);
      if (GetLibraryOps()->queryDeviceConfigSilently(context) == 0) return 0;
      CopyContextDevmode(context, devmode);
      return 1;
    default:
      break;
  }
  uint32_t size = GetDevmodeSize();
  ScopedMem savedBlock(AllocZero(size));
  auto* saved = static_cast<BYTE*>(savedBlock.get());
  // Allocation fails before either image is touched.
  if (saved == nullptr) return 0;
  // The context's image is saved, overwritten with devmode for decoding, copied back out to
  // devmode, then restored.
  std::memcpy(saved, context->image, size);
  std::memcpy(context->image, devmode, size);
  DecodeFields(context, block);
  std::memcpy(devmode, context->image, size);
  std::memcpy(context->image, saved, size);
  return 1;
}

int BuildCapabilityBlock(SettingsContext* context) {
  if (context == nullptr || context->image == nullptr) return 0;
  BYTE caps[kCompactBlockSize] = {};
  BYTE member[kCompactBlockSize] = {};
  // Both blocks start zeroed; byte 1 is 7 only with a duplex unit installed.
  caps[1] = IsDuplexUnitInstalled(context) != 0 ? 7 : 0;
  caps[3] = 3;
  // The first memory shortage stops the build before either item is stored.
  if (!SetCommandBits(context, kItemSortType, caps, kSortBits) ||
      !SetCommandBits(context, kItemPunchType, caps, kPunchBits) ||
      !SetCommandBits(context, kItemStapleType, caps, kStapleBits)) {
    return 0;
  }
  // 0x02 is kTrayBits' bit for tray 2, so that tray is always marked.
  caps[7] = 0x02;
  if (!SetTrayBits(context, caps) || !SetResolutionBits(context, caps)) return 0;
  caps[11] = 1;
  caps[12] = 0x3F;
  if (!SetCommandBits(context, kItemOutPaperSize, caps, kPaperBits)) return 0;
  caps[16] = 0;
  caps[17] = 1;
  SetItemValue(context, kZcomCapsItem, reinterpret_cast<ULONG_PTR>(caps));
  SetItemValue(context, kZcomMemberItem, reinterpret_cast<ULONG_PTR>(member));
  return 1;
}

int32_t CollectEnabledOptions(SettingsContext* context, uint16_t* out, uint16_t id) {
  int32_t count = ListItemOptionValues(context, nullptr, id);
  // Negative counts, and counting calls with no out buffer, pass straight through.
  if (count <= 0 || out == nullptr) return count;
  ScopedMem block(AllocZero(sizeof(int32_t) * static_cast<size_t>(count)));
  auto* values = static_cast<int32_t*>(block.get());
  // Allocation failure also answers -1.
  if (values == nullptr) return -1;
  int32_t found = ListItemOptionValues(context, values, id);
  // Values come back as int32_t and are narrowed to uint16_t. The answer can be below the counted
  // number.
  for (int32_t i = 0; i < found && i < count; ++i) out[i] = static_cast<uint16_t>(values[i]);
  return found;
}

int32_t CollectEnabledOutputTrays(SettingsContext* context, uint16_t* out) {
  return CollectEnabledOptions(context, out, kOutputTrayItem);
}
