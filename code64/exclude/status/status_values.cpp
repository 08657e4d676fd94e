// Single-value status handlers.
#include "status_values.h"

#include <cstdlib>
#include <iterator>

#include "exclude/api/api_printer.h"
#include "exclude/support/api_support.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "devmode/value_validation.h"
#include "exclude/api/api_chapters.h"
#include "system/file_paths.h"
#include "system/registry_values.h"
#include "files/stored_items.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "exclude/status/status_fields.h"
#include "status_set.h"
#include "win/spool.h"

namespace {

// Model function number given to HasModelFunction; when the model has it, a colour write
// (Extra::kColour) is mirrored into kItemXdmColor and verified there too.
constexpr uint32_t kModelFunctionColorLock = 19;
// Bit tested in the API function bits by HasApiFunc1Bits before status 73 may be set.
constexpr uint32_t kPageSeparationBit = 0x200;
// Capability queried twice through CallCapsHandler: first with a null buffer for the entry count,
// then into a buffer of that size.
constexpr uint32_t kCapsColorModes = 61;
// Colour mode that status 39 may set only when capability 61 lists it.
constexpr uint32_t kColourModeAll = 255;
// Matching-mode values of status 269 must stay below this base plus the CMM count.
constexpr int32_t kCmmValueBase = 200;
// Base item of the colour balance. ColourValues reads three values for it and pairs them with this
// item and the next two (141, 142 and 143).
constexpr uint16_t kItemColorBalanceR = 141;
// Adjustment object for which colour mode 255 is still allowed in per-object adjust mode.
constexpr uint32_t kImageObject = 2;

// What a plain value needs before its write, and what follows it.
enum class Precondition { kNone, kCaps, kCapsAndMatching, kBatchMerger, kPageSeparation };
// The step run after the value is written: mark a dmFields bit, also mirror the colour, save the
// item as an action, or save the item to the settings file.
enum class Extra { kNone, kDevmodeField, kColour, kAction, kSaveItem };

// One row per status id that SetPlainStatusValue and VerifyPlainStatusValue handle: the item that
// receives the u32 at record offset 4, what must hold first and what follows the write.
struct PlainMember {
  uint32_t statusId;
  uint16_t item;
  Precondition precondition;
  uint32_t caps;  // the capability of kCaps and kCapsAndMatching
  Extra extra;
  uint32_t field;  // the dmFields bit of kDevmodeField and kColour
};

// Searched linearly by statusId and only the first match is used, so ids must be unique. An id
// missing here makes both plain handlers return -1.
constexpr PlainMember kPlainMembers[] = {
    {2, 13, Precondition::kNone, 0, Extra::kDevmodeField, DM_DEFAULTSOURCE},
    {3, 54, Precondition::kNone, 0, Extra::kNone, 0},
    {4, 53, Precondition::kNone, 0, Extra::kNone, 0},
    {5, 15, Precondition::kNone, 0, Extra::kColour, DM_COLOR},
    {6, 7, Precondition::kNone, 0, Extra::kDevmodeField, DM_ORIENTATION},
    {9, 12, Precondition::kNone, 0, Extra::kDevmodeField, DM_COPIES},
    {22, 183, Precondition::kNone, 0, Extra::kNone, 0},
    {23, 184, Precondition::kNone, 0, Extra::kNone, 0},
    {24, 187, Precondition::kNone, 0, Extra::kNone, 0},
    {25, 201, Precondition::kNone, 0, Extra::kNone, 0},
    {27, 173, Precondition::kNone, 0, Extra::kNone, 0},
    {29, 215, Precondition::kBatchMerger, 0, Extra::kAction, 0},
    {30, 212, Precondition::kNone, 0, Extra::kAction, 0},
    {31, 211, Precondition::kNone, 0, Extra::kAction, 0},
    {32, 213, Precondition::kNone, 0, Extra::kAction, 0},
    {33, 217, Precondition::kNone, 0, Extra::kAction, 0},
    {38, 128, Precondition::kNone, 0, Extra::kNone, 0},
    {45, 383, Precondition::kNone, 0, Extra::kNone, 0},
    {48, 193, Precondition::kNone, 0, Extra::kNone, 0},
    {49, 174, Precondition::kNone, 0, Extra::kNone, 0},
    {52, 530, Precondition::kCaps, 80, Extra::kNone, 0},
    {53, 531, Precondition::kCaps, 81, Extra::kNone, 0},
    {57, 601, Precondition::kCaps, 87, Extra::kSaveItem, 0},
    {72, 393, Precondition::kNone, 0, Extra::kNone, 0},
    {73, 539, Precondition::kPageSeparation, 0, Extra::kNone, 0},
    {74, 394, Precondition::kNone, 0, Extra::kNone, 0},
    {76, 218, Precondition::kNone, 0, Extra::kAction, 0},
    {77, 219, Precondition::kNone, 0, Extra::kAction, 0},
    {78, 220, Precondition::kNone, 0, Extra::kAction, 0},
    {257, 129, Precondition::kNone, 0, Extra::kNone, 0},
    {265, 130, Precondition::kCaps, 276, Extra::kNone, 0},
    {266, 131, Precondition::kCapsAndMatching, 277, Extra::kNone, 0},
    {268, 196, Precondition::kCaps, 280, Extra::kNone, 0},
};

// Returns the first row with the id, or null; callers turn null into a refusal.
const PlainMember* FindPlainMember(uint32_t statusId) {
  for (const PlainMember& member : kPlainMembers) {
    if (member.statusId == statusId) return &member;
  }
  return nullptr;
}

// The colour adjustment members: base items and the precondition.
enum class ColourRule { kNone, kColourMode, kIcmIntent, kMatchingMode };
// One colour adjustment status: its base item, which MapAdjustValue may redirect to the current
// object's item, and the rule checked on its first value.
struct ColourMember {
  uint32_t statusId;
  uint16_t item;
  ColourRule rule;
};
// Only id 43 names kItemColorBalanceR, so it alone carries three values.
constexpr ColourMember kColourMembers[] = {
    {39, 134, ColourRule::kColourMode}, {40, 138, ColourRule::kNone}, {41, 139, ColourRule::kNone},
    {42, 140, ColourRule::kNone},       {43, 141, ColourRule::kNone}, {46, 163, ColourRule::kNone},
    {267, 132, ColourRule::kIcmIntent}, {269, 133, ColourRule::kMatchingMode},
};

const ColourMember* FindColourMember(uint32_t statusId) {
  for (const ColourMember& member : kColourMembers) {
    if (member.statusId == statusId) return &member;
  }
  return nullptr;
}

// Reads a u32 at a byte offset of the caller's record; the record must be long enough to hold it.
uint32_t RecordU32(const void* record, size_t offset) {
  return LoadU32(static_cast<const uint8_t*>(record), offset);
}

// Reads 16 bits and reinterprets them as signed, so 0xFFFF gives -1.
int16_t RecordI16(const void* record, size_t offset) {
  return static_cast<int16_t>(LoadU16(static_cast<const uint8_t*>(record), offset));
}

// Only an answer of exactly 1 from IsItemValueValid counts as accepted; every other answer
// refuses.
bool IsValueAccepted(SettingsContext* context, uint16_t item, ULONG_PTR value) {
  return IsItemValueValid(item, value, context) == 1;
}

// The value matters only for kPageSeparation, which limits it to 0 or 1 here in place of the
// item's own validation.
bool PreconditionHolds(SettingsContext* context, const PlainMember& member, uint32_t value) {
  switch (member.precondition) {
    case Precondition::kNone:
      return true;
    case Precondition::kCaps:
      return IsCapsOfferedForSet(context, member.caps) != 0;
    case Precondition::kCapsAndMatching:
      return IsCapsOfferedForSet(context, member.caps) != 0 && GetItemValue(context, kItemColorMatching) != 0;
    case Precondition::kBatchMerger:
      return IsCompanionToolInstalled(kCompanionBatchMerger, context);
    case Precondition::kPageSeparation:
      return HasApiFunc1Bits(context, kPageSeparationBit) != 0 && value <= 1;
  }
  // Reached only for an enumerator outside the cases above.
  return false;
}

// Whether capability 61's list of colour modes holds 255.
bool ColourModesHoldAll(SettingsContext* context) {
  // A count of zero or below means there is no list to search, and the check fails.
  int32_t count = CallCapsHandler(0, context, kCapsColorModes, nullptr);
  if (count <= 0) return false;
  auto* values = static_cast<uint32_t*>(AllocZero(static_cast<size_t>(count) * sizeof(uint32_t)));
  if (values == nullptr) return false;
  // The second call fills the buffer. Only the smaller of listed and count is scanned, so a larger
  // second answer cannot read past the allocation.
  int32_t listed = CallCapsHandler(0, context, kCapsColorModes, values);
  bool found = false;
  for (int32_t i = 0; i < listed && i < count && !found; ++i) found = values[i] == kColourModeAll;
  FreeMem(values);
  return found;
}

// Only the first value is checked, so the green and blue values of the colour balance never reach
// these rules.
bool ColourPreconditionHolds(SettingsContext* context, const ColourMember& member, int16_t value) {
  switch (member.rule) {
    case ColourRule::kNone:
      return true;
    case ColourRule::kColourMode:
      // Any colour mode other than 255 passes without further tests.
      if (static_cast<uint16_t>(value) != kColourModeAll) return true;
      // In per-object adjust mode (kItemAdjustMode 1), mode 255 is refused unless the adjusted
      // object is the image object.
      if (GetItemValue(context, kItemAdjustMode) == 1 && GetItemValue(context, kItemAdjustObject) != kImageObject) {
        return false;
      }
      return ColourModesHoldAll(context);
    case ColourRule::kIcmIntent:
      return IsCapsOfferedForSet(context, 278) != 0 && GetItemValue(context, kItemColorMatching) != 0;
    // Needs capability 281 and colour matching off. Example: with GetCmmCountApi answering 2,
    // value 201 passes and 202 is refused.
    case ColourRule::kMatchingMode:
      return IsCapsOfferedForSet(context, 281) != 0 && GetItemValue(context, kItemColorMatching) == 0 &&
             static_cast<int32_t>(value) < GetCmmCountApi(context) + kCmmValueBase;
  }
  return false;
}

// The values of a colour member (three for the colour balance) and their
// base items.
int ColourValues(const ColourMember& member, const void* record, int16_t* values, uint16_t* items) {
  // Example: id 43 takes values from offsets 8, 10 and 12 for items 141, 142 and 143; every other
  // id takes one value from offset 8.
  int count = member.item == kItemColorBalanceR ? 3 : 1;
  for (int i = 0; i < count; ++i) {
    values[i] = RecordI16(record, 8 + 2 * static_cast<size_t>(i));
    items[i] = static_cast<uint16_t>(member.item + i);
  }
  return count;
}

}  // namespace

// The steps run in order: lookup, precondition, validation, write, extra step. A refusal before
// SetItemValue leaves the settings unchanged. The changed-items bitmap and mode are ignored.
int32_t SetPlainStatusValue(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  const PlainMember* member = FindPlainMember(statusId);
  if (context == nullptr || record == nullptr || member == nullptr) return -1;
  uint32_t value = RecordU32(record, 4);
  if (!PreconditionHolds(context, *member, value)) return -1;
  // Page separation skips item validation because its precondition already limits the value to 0
  // or 1.
  if (member->precondition != Precondition::kPageSeparation && !IsValueAccepted(context, member->item, value)) {
    return -1;
  }
  SetItemValue(context, member->item, value);
  switch (member->extra) {
    case Extra::kNone:
      break;
    case Extra::kDevmodeField:
      // ORs the member's dmFields bit into kItemFields, so bits set earlier stay set.
      SetItemValue(context, kItemFields, GetItemValue(context, kItemFields) | member->field);
      break;
    case Extra::kColour:
      SetItemValue(context, kItemFields, GetItemValue(context, kItemFields) | member->field);
      // With the colour-lock function, kItemXdmColor is written only when it differs from the new
      // colour.
      if (HasModelFunction(kModelFunctionColorLock) != 0 && GetItemValue(context, kItemXdmColor) != value) {
        SetItemValue(context, kItemXdmColor, value);
      }
      break;
    case Extra::kAction:
      // When the item is missing from the context, the save is skipped and the set still returns
      // 1.
      if (SettingItem* row = FindItem(context, member->item)) {
        SaveItemAsAction(context, row, GetSettingsFilePath(context));
      }
      break;
    case Extra::kSaveItem:
      if (SettingItem* row = FindItem(context, member->item)) {
        SaveItem(context->printer, context, row, GetSettingsFilePath(context));
      }
      break;
  }
  return 1;
}

// Compares only the current item value with the record's u32 at offset 4; the precondition is not
// checked again.
int32_t VerifyPlainStatusValue(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  const PlainMember* member = FindPlainMember(statusId);
  if (context == nullptr || record == nullptr || member == nullptr) return -1;
  uint32_t value = RecordU32(record, 4);
  if (static_cast<uint32_t>(GetItemValue(context, member->item)) != value) return -1;
  if (member->extra == Extra::kColour && HasModelFunction(kModelFunctionColorLock) != 0 &&
      static_cast<uint32_t>(GetItemValue(context, kItemXdmColor)) != value) {
    return -1;
  }
  return 1;
}

// Every value is validated against its base item before any write, so one refusal leaves all three
// colour balance items unchanged.
int32_t SetColourAdjustStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  const ColourMember* member = FindColourMember(statusId);
  if (context == nullptr || record == nullptr || member == nullptr) return -1;
  int16_t values[3] = {};
  uint16_t items[3] = {};
  int count = ColourValues(*member, record, values, items);
  if (!ColourPreconditionHolds(context, *member, values[0])) return -1;
  for (int i = 0; i < count; ++i) {
    if (!IsValueAccepted(context, items[i], SignedValue(values[i]))) return -1;
  }
  // Each value goes to the item MapAdjustValue picks. Example: in per-object mode with object 1,
  // items 141, 142 and 143 are written as 1001, 1004 and 1007.
  for (int i = 0; i < count; ++i) SetItemValue(context, MapAdjustValue(context, items[i]), SignedValue(values[i]));
  return 1;
}

// Reads back through the same mapping and compares as i16, so the mapped items must hold the
// record's values cut to 16 bits.
int32_t VerifyColourAdjustStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  const ColourMember* member = FindColourMember(statusId);
  if (context == nullptr || record == nullptr || member == nullptr) return -1;
  int16_t values[3] = {};
  uint16_t items[3] = {};
  int count = ColourValues(*member, record, values, items);
  for (int i = 0; i < count; ++i) {
    if (static_cast<int16_t>(GetItemValue(context, MapAdjustValue(context, items[i]))) != values[i]) return -1;
  }
  return 1;
}

// Reads four u32 switches at offsets 4, 8, 12 and 16, for kItemPlaneCyan and the three items after
// it.
int32_t SetPlaneUseStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t values[4] = {};
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    values[i] = RecordU32(record, 4 + 4 * static_cast<size_t>(i));
    any = any || values[i] != 0;
  }
  if (!any) return -1;
  // All four values are validated before any is written, so one bad value leaves every plane item
  // as it was.
  for (int i = 0; i < 4; ++i) {
    if (!IsValueAccepted(context, static_cast<uint16_t>(kItemPlaneCyan + i), values[i])) return -1;
  }
  for (int i = 0; i < 4; ++i) SetItemValue(context, static_cast<uint16_t>(kItemPlaneCyan + i), values[i]);
  return 1;
}

// Compares each plane item with the u32 at the matching offset; the first mismatch returns -1.
int32_t VerifyPlaneUseStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  for (int i = 0; i < 4; ++i) {
    if (static_cast<uint32_t>(GetItemValue(context, static_cast<uint16_t>(kItemPlaneCyan + i))) !=
        RecordU32(record, 4 + 4 * static_cast<size_t>(i))) {
      return -1;
    }
  }
  return 1;
}
