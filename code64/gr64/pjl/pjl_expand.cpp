// The walk of a command group.
#include "gr64/pjl/pjl_expand.h"

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "gr64/pjl/pjl_lines.h"
#include "gr64/pjl/pjl_values.h"
#include "gr64/device/record_stream.h"
#include "gr64/device/render_settings.h"
#include "items/items.h"
#include "rules/condition_eval.h"

namespace {

// The answer of any walk step that must end the whole group; every caller passes it up unchanged.
constexpr int kWalkStopped = -1;

const uint8_t* GroupBlock(SettingsContext* context, CommandGroupSlot slot) {
  const uint8_t* header = GetDescriptionHeader(context);
  // One 8-byte link per slot follows kHdrCommandGroups, so slot n sits 8·n bytes past it. Without
  // a description header the group is null and expands to empty text.
  return header != nullptr ? LoadLink(header, kHdrCommandGroups + 8 * static_cast<size_t>(slot)) : nullptr;
}

int ExpandGroupSlot(SettingsContext* context, CommandGroupSlot slot, uint32_t size, BYTE* buffer, uint32_t* length) {
  return ExpandCommandGroup(context, GroupBlock(context, slot), size, buffer, length);
}

// A literal node's text: its length counts the terminator.
void WriteLiteralNode(const uint8_t* node, PjlText* out) {
  const auto* text = reinterpret_cast<const char*>(LoadLink(node, kCnStringText));
  uint64_t length = LoadU64(node, kCnStringLength);
  if (text != nullptr && length > 1) PutPjlBytes(out, text, static_cast<size_t>(length - 1));
}

using TypeWriter = int (*)(PjlText* out, const PjlValueItem& item);

// The writer of a UI type without its modifier bits; null writes nothing.
TypeWriter WriterOfType(uint16_t type) {
  switch (type) {
    case kUiPickOne:
    case kUiPickPage:
    case kUiPickSlot:
    case kUiFontTbl: return WriteOptionLiteral;
    case kUiBoolean: return WriteSwitchLiteral;
    case kUiNumeric: return WriteRatioValue;
    case kUiString: return WriteItemStringValue;
    default: break;
  }
  return nullptr;
}

}  // namespace

int ExpandJobStartCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length) {
  return ExpandGroupSlot(context, kGroupSlotJobStart, size, buffer, length);
}

int ExpandPageStartCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length) {
  return ExpandGroupSlot(context, kGroupSlotPageStart, size, buffer, length);
}

int ExpandPageEndCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length) {
  return ExpandGroupSlot(context, kGroupSlotPageEnd, size, buffer, length);
}

int ExpandCommandGroup(SettingsContext* context, const uint8_t* block, uint32_t size, BYTE* buffer, uint32_t* count) {
  // Filling needs both a buffer and a nonzero size; otherwise the pass only measures.
  bool filling = size != 0 && buffer != nullptr;
  PjlText out = filling ? FillingPjlText(reinterpret_cast<char*>(buffer), size) : MeasuringPjlText();
  // A null block still goes through the overflow and count steps, so the count is 0 and measuring
  // answers 0.
  int result = block != nullptr ? ExpandCommandList(context, block, &out) : 0;
  // A text that no block can hold, or that outgrew the measured size
  // between the passes, fails the group.
  if (out.overflow != 0 || out.position > UINT32_MAX) result = kWalkStopped;
  // A position beyond 32 bits is reported as count 0, together with the stop result.
  if (count != nullptr) *count = out.position > UINT32_MAX ? 0 : static_cast<uint32_t>(out.position);
  if (filling || result == kWalkStopped) return result;
  // Measuring answers 1 for any text and 0 for none. A fill answers the walk's own result, which
  // is 0 on success.
  return out.position > 0 ? 1 : 0;
}

int ExpandCommandList(SettingsContext* context, const uint8_t* block, PjlText* out) {
  if (block == nullptr) return 0;
  const uint8_t* condition = LoadLink(block, kBlkCondition);
  bool taken = condition == nullptr || EvaluateCondition(condition, context) != 0;
  // A missing then-list or else-list is a null node chain, which ExpandCommandNodes answers with
  // 0.
  return ExpandCommandNodes(context, LoadLink(block, taken ? kBlkThen : kBlkElse), out);
}

int ExpandCommandNodes(SettingsContext* context, const uint8_t* node, PjlText* out) {
  int result = 0;
  for (; node != nullptr; node = LoadLink(node, kCnNext)) {
    switch (LoadU64(node, kCnKind)) {
      case kCmdGroupType: result = ExpandCommandItem(context, node, out); break;
      // `continue` skips the stop check and keeps `result` from the previous node, so a group
      // ending in literals answers the last value node's result.
      case kCmdStringType: WriteLiteralNode(node, out); continue;
      case kCmdConditional: result = ExpandCommandList(context, LoadLink(node, kCnBlock), out); break;
      case kCmdFontType:
        WriteDeviceFontCommands(out, context);
        result = 0;
        break;
      // Any unknown node kind stops the whole group.
      default: result = kWalkStopped; break;
    }
    if (result == kWalkStopped) return kWalkStopped;
  }
  return result;
}

int ExpandCommandItem(SettingsContext* context, const uint8_t* node, PjlText* out) {
  uint16_t nameKey = LoadU16(node, kCnNameKey);
  PjlValueItem item = {};
  item.context = context;
  item.row = FindItemByKey(context, nameKey);
  // The setting row and the description node are both found by the same name key; if either is
  // missing, the walk stops.
  item.node = FindCommandNode(nameKey, LoadU16(node, kCnNumber), context);
  if (item.row == nullptr || item.node == nullptr) return kWalkStopped;
  item.value = GetItemOption(context, item.row);
  // Special items go to WriteValueKind first. A nonzero answer means it wrote the value, and the
  // type-based writer is skipped.
  if (item.row->special != 0 && WriteValueKind(out, item) != 0) return 0;
  uint16_t type = LoadU16(item.node, kNodeUiType);
  // Items flagged unknown write nothing but do not stop the walk.
  if ((type & kUiTypeUnknown) != 0) return 0;
  // The identity bits are masked off so the switch sees the bare UI type.
  TypeWriter writer = WriterOfType(static_cast<uint16_t>(type & ~kUiIdentity));
  if (writer == nullptr) return 0;
  // Only a negative writer answer stops the walk, for example a String item without stored text.
  if (writer(out, item) < 0) return kWalkStopped;
  if (static_cast<uint16_t>(type & ~kUiIdentity) == kUiFontTbl) {
    // A font-table item's literal is followed by its substitution line.
    WriteFontSubstitutionCommand(out, context, item.node, item.value);
  }
  return 0;
}

int WriteJobHeaderBlock(RecordStream* stream, SettingsContext* context) {
  return WriteTextBlock(stream, context, kBlockJobStart, ExpandJobStartCommands);
}

int WritePageStartBlock(RecordStream* stream, SettingsContext* context) {
  // A zero answer from WriteTextBlock ends the call before the 0xF0 mark block is written.
  if (WriteTextBlock(stream, context, kBlockPageStart, ExpandPageStartCommands) == 0) return 0;
  return WriteBlockHeader(stream, kBlockPageMark, 0);
}

int WritePageEndBlock(RecordStream* stream, SettingsContext* context) {
  return WriteTextBlock(stream, context, kBlockPageEnd, ExpandPageEndCommands);
}
