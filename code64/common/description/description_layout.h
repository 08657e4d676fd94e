// Byte layout of the compiled printer description: the 16,360-byte header
// and every record kind, in their pointer form (links are 64-bit addresses).
// The compiler builds its records in this form and the loader relocates a
// stored block into it, so both are read through the same helpers. Logic
// above this module names fields by the constants here, never by number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "items/byte_fields.h"

// A link field holds an address in pointer form.
inline uint8_t* LoadLink(const uint8_t* rec, size_t off) {
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(LoadU64(rec, off)));
}
inline void StoreLink(uint8_t* rec, size_t off, const void* p) {
  StoreU64(rec, off, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)));
}

// ---- Header.
constexpr size_t kDescHeaderSize = 16360;
constexpr size_t kHdrVersion = 0;           // 16 wide characters
constexpr size_t kHdrVersionChars = 16;
constexpr size_t kHdrVersionKeep = 14;      // characters kept of the version text
constexpr size_t kHdrTotalSize = 32;        // u32
constexpr size_t kHdrCacheCrc = 36;         // u32: CRC-32 of a .BCS file's block, 0 in an image
constexpr size_t kHdrItemList = 40;         // first DescriptionItem
constexpr size_t kHdrUiResDllName = 16272;  // wide text
constexpr size_t kHdrDepDllName = 16280;    // wide text
constexpr size_t kHdrCommandGroups = 16288; // five CommandBlock links
constexpr size_t kHdrDeviceFonts = 16328;   // array of FontIdEntry links
constexpr size_t kHdrFontCartridge = 16336; // array of FontIdEntry links
constexpr size_t kHdrRuleGroups = 16344;    // first ConditionBlock
constexpr size_t kHdrDeviceFontCount = 16352;    // u32
constexpr size_t kHdrFontCartridgeCount = 16356; // u32

// Command-group slots of the header, in header order.
enum CommandGroupSlot { kGroupSlotJobStart = 0, kGroupSlotJobEnd, kGroupSlotDocReset, kGroupSlotPageStart, kGroupSlotPageEnd, kGroupSlotCount };

// Header offset of the direct slot of an item id; 0 for an id without one
// (0, 1587 to 10000, above 10442).
constexpr size_t DescItemSlotOffset(uint32_t id) {
  if (id >= 1 && id <= 717) return 40 + 8 * static_cast<size_t>(id);
  if (id >= 10001 && id <= 10442) return 8 * static_cast<size_t>(id) - 74224;
  if (id >= 718 && id <= 1586) return 8 * static_cast<size_t>(id) + 3576;
  return 0;
}
constexpr size_t kHdrFirstSlot = 48;
constexpr size_t kHdrSlotCount = 2028;

// ---- DescriptionItem (48 bytes).
constexpr size_t kItemNodeSize = 48;
constexpr size_t kNodeNext = 0;
constexpr size_t kNodeCommandTexts = 8;  // OptionCommandTexts
constexpr size_t kNodeRuleGroup = 16;    // ConditionBlock
constexpr size_t kNodeOptions = 24;      // option list or value record
constexpr size_t kNodeNameKey = 32;      // u16
constexpr size_t kNodeLinkedKey = 34;    // u16
constexpr size_t kNodeItemId = 36;       // u16
constexpr size_t kNodeUiType = 38;       // u16
constexpr size_t kNodeDefault = 40;      // i16

// UI types of a node; the low byte is the value kind.
constexpr uint16_t kUiPickOne = 0x1;
constexpr uint16_t kUiPickMany = 0x2;
constexpr uint16_t kUiBoolean = 0x4;
constexpr uint16_t kUiNumeric = 0x8;
constexpr uint16_t kUiString = 0x10;
constexpr uint16_t kUiPickPage = 0x101;
constexpr uint16_t kUiPickSlot = 0x201;
constexpr uint16_t kUiFontTbl = 0x401;
constexpr uint16_t kUiIdentity = 0x1000;
constexpr uint16_t kUiTypeUnknown = 0x2000;
constexpr uint16_t kUiModifierBits = kUiIdentity | kUiTypeUnknown;

// A UI type without its modifier bits.
inline uint16_t BaseType(uint16_t type) { return static_cast<uint16_t>(type & ~kUiModifierBits); }

// ---- OptionCommandTexts (16 bytes).
constexpr size_t kCommandTextsSize = 16;
constexpr size_t kCmdTextFirst = 0;
constexpr size_t kCmdTextSecond = 8;

// ---- Option records.
constexpr size_t kOptNext = 0;
constexpr size_t kOptCode = 8;           // u64
constexpr size_t kOptText = 16;
constexpr size_t kOptPaperWidth = 24;    // i32, PickPage
constexpr size_t kOptPaperLength = 28;   // i32, PickPage
constexpr size_t kOptPaperAreas = 32;    // PaperAreaRecord list, PickPage
constexpr size_t kOptSlotCount = 24;     // i32, PickSlot
constexpr size_t kOptSlotPapers = 32;    // u16 array, PickSlot
constexpr size_t kOptFontCount = 24;     // i32, FontTbl
constexpr size_t kOptFontFirst = 32;     // text-link array, FontTbl
constexpr size_t kOptFontSecond = 40;    // text-link array, FontTbl
constexpr size_t kOptionSizePick = 24;
constexpr size_t kOptionSizePageSlot = 40;
constexpr size_t kOptionSizeFontTbl = 48;

// ---- PaperAreaRecord (40 bytes).
constexpr size_t kPaperAreaSize = 40;
constexpr size_t kAreaNext = 0;
constexpr size_t kAreaResolution = 8;     // u16
constexpr size_t kAreaOrientation = 10;   // u16
constexpr size_t kAreaCondKey = 12;       // u16
constexpr size_t kAreaCondValue = 14;     // u16
constexpr size_t kAreaXOffset = 16;       // i32
constexpr size_t kAreaYOffset = 20;
constexpr size_t kAreaPrintWidth = 24;
constexpr size_t kAreaPrintHeight = 28;
constexpr size_t kAreaPaperWidth = 32;
constexpr size_t kAreaPaperHeight = 36;

// ---- Value records.
constexpr size_t kBooleanRecordSize = 24;
constexpr size_t kBoolDefault = 0;    // i64
constexpr size_t kBoolTrueText = 8;
constexpr size_t kBoolFalseText = 16;
constexpr size_t kNumericRecordSize = 24;
constexpr size_t kNumLeading = 0;     // i16
constexpr size_t kNumFirst = 2;       // i16
constexpr size_t kNumFifth = 4;       // i16
constexpr size_t kNumSixth = 6;       // i16
constexpr size_t kNumSeventh = 8;     // i16
constexpr size_t kNumEighth = 10;     // i16
constexpr size_t kNumDefault = 12;    // i32
constexpr size_t kNumMinimum = 16;    // i32
constexpr size_t kNumMaximum = 20;    // i32
constexpr size_t kStringRecordSize = 8;
constexpr size_t kStrDefault = 0;     // i16
constexpr size_t kStrMaxLength = 2;   // i16
constexpr size_t kStrCharKind = 4;    // i16
constexpr size_t kStrDisplay = 6;     // i16

// ---- Rule section records. While compiling, every condition and list
// field holds the referenced rule number instead of a link.
constexpr size_t kOptionConditionSize = 40;
constexpr size_t kOcNext = 0;
constexpr size_t kOcFirst = 8;
constexpr size_t kOcSecond = 16;
constexpr size_t kOcThird = 24;
constexpr size_t kOcCode = 32;        // u16
constexpr size_t kActionEntrySize = 24;
constexpr size_t kAeNext = 0;
constexpr size_t kAeId = 8;           // u16
constexpr size_t kAeKind = 10;        // u16: 0 item, 1 dialog
constexpr size_t kAeValue = 16;       // i32
constexpr size_t kActionRuleSize = 24;
constexpr size_t kArNext = 0;
constexpr size_t kArCondition = 8;
constexpr size_t kArEntries = 16;
constexpr size_t kAlertActionSize = 32;
constexpr size_t kAaNext = 0;
constexpr size_t kAaNameKey = 8;      // u16
constexpr size_t kAaActions = 16;
constexpr size_t kAaDialog = 24;      // u16
constexpr size_t kAaControl = 26;     // u16
constexpr size_t kSwitchRuleSize = 32;
constexpr size_t kSrNext = 0;
constexpr size_t kSrCondition = 8;
constexpr size_t kSrMessage = 16;     // u16
constexpr size_t kSrIcon = 18;        // i16
constexpr size_t kSrButtons = 20;     // i16
constexpr size_t kSrKind = 22;        // i16
constexpr size_t kSrAlertActions = 24;
constexpr size_t kConditionBlockSize = 72;
constexpr size_t kCbNext = 0;
constexpr size_t kCbFirst = 8;
constexpr size_t kCbSecond = 16;
constexpr size_t kCbOptions = 24;
constexpr size_t kCbSwitches = 32;
constexpr size_t kCbActions = 40;
constexpr size_t kCbActions2 = 48;
constexpr size_t kCbThird = 56;
constexpr size_t kCbNameKey = 64;     // u16

// ---- Condition code: cells of u16 opcode and u16 operand.
constexpr size_t kCellSize = 4;
constexpr uint16_t kOpPushItem = 1;
constexpr uint16_t kOpPushConst = 2;
constexpr uint16_t kOpOperator = 3;
constexpr uint16_t kOpGroupEnd = 4;   // only while compiling
constexpr uint16_t kOperatorEnd = 10;
inline uint16_t CellOpcode(const uint8_t* code, size_t index) { return LoadU16(code, index * kCellSize); }
inline uint16_t CellOperand(const uint8_t* code, size_t index) { return LoadU16(code, index * kCellSize + 2); }

// ---- Command groups.
constexpr size_t kCommandBlockSize = 24;
constexpr size_t kBlkCondition = 0;   // Judge number while compiling
constexpr size_t kBlkThen = 8;
constexpr size_t kBlkElse = 16;
constexpr size_t kCnNext = 0;
constexpr size_t kCnKind = 8;         // u64
constexpr size_t kCnNameKey = 16;     // u16, kind 1
constexpr size_t kCnNumber = 18;      // i16, kind 1
constexpr size_t kCnStringNumber = 16;// i64, kind 2 while compiling
constexpr size_t kCnStringLength = 16;// u64, kind 2 after layout
constexpr size_t kCnStringText = 24;  // kind 2 after layout
constexpr size_t kCnBlock = 16;       // kind 3
enum CommandNodeKind : uint64_t { kCmdGroupType = 1, kCmdStringType = 2, kCmdConditional = 3, kCmdFontType = 4 };
constexpr size_t CommandNodeSize(uint64_t kind) {
  return kind == kCmdStringType ? 32 : kind == kCmdFontType ? 16 : 24;
}

// ---- Font lists.
constexpr size_t kFontIdEntrySize = 16;
constexpr size_t kFontId = 0;         // i32
constexpr size_t kFontName = 8;
