// The value queries of the Exc interface.
#include "exc_values.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "rules/item_actions.h"
#include "exc_apply.h"
#include "exc_buffer.h"
#include "exc_commands.h"
#include "exc_format.h"
#include "exc_lines.h"
#include "files/settings_lists.h"
#include "exclude/support/handle_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "rules/command_values.h"
#include "exclude/support/tplx_api.h"

namespace {

// Items up to 743 exist in the settings image. Higher item numbers are only recorded on the
// handle, never set.
constexpr int kLastImageItem = 743;
constexpr int kStampSlots = 256;
constexpr int kPunchLeft = 3;
constexpr int kPunchTop = 1;

// The installed-option items read by the value rows live twice: in data
// block 2 (10014 on) and as copies in block 1 that the queries read.
struct ItemRemap {
  uint16_t first;
  uint16_t target;
};
// A block-2 item maps by its offset in the span. For example, 10020 is 6 past 10014 and maps to
// 244 + 6 = 250, while 10290 maps to 412.
constexpr ItemRemap kRemaps[] = {{10014, 244}, {10046, 276}, {10078, 308}, {10290, 412}, {10322, 479}};
constexpr uint16_t kRemapSpan = 32;

bool RemapItem(uint16_t item, uint16_t* target) {
  for (const ItemRemap& r : kRemaps) {
    if (item >= r.first && item < r.first + kRemapSpan) {
      *target = static_cast<uint16_t>(r.target + (item - r.first));
      return true;
    }
  }
  return false;
}

// The watermark list table: which item each line shows, in which form,
// for which stamp kind (16 for every kind).
enum WmType { kWmString, kWmBoolean, kWmNumber, kWmFixed, kWmOption };
// kind selects the stamp kind a row serves (0 or 1, or 16 for both). skip is the number of
// following rows that may be passed over after this row is written.
struct WaterMarkRow {
  int kind;
  int skip;
  WmType type;
  uint16_t item;
};
constexpr int kWmEveryKind = 16;
constexpr WaterMarkRow kWaterMarkRows[] = {
    {0, 0, kWmString, 950},  {1, 0, kWmString, 951},  {16, 2, kWmBoolean, kItemWmPage}, {16, 0, kWmNumber, 963},
    {16, 0, kWmNumber, 964}, {16, 0, kWmFixed, 0},    {16, 0, kWmOption, 960},         {16, 0, kWmBoolean, 956},
    {0, 0, kWmNumber, 958},  {1, 0, kWmNumber, 973},  {0, 0, kWmOption, 959},          {0, 0, kWmNumber, 965},
    {0, 0, kWmString, 966},  {0, 0, kWmNumber, 967},  {0, 0, kWmOption, 972},          {0, 0, kWmNumber, 969},
    {0, 0, kWmNumber, 970},  {0, 0, kWmNumber, 971},
};
// The list builder walks the array by its size, so a change to the row count must be deliberate.
static_assert(std::size(kWaterMarkRows) == 18);

DescValueKind KindOf(WmType type) {
  switch (type) {
    case kWmString: return kDescValueString;
    case kWmBoolean: return kDescValueBoolean;
    case kWmNumber: return kDescValueNumber;
    case kWmOption: return kDescValueOption;
    default: return kDescValueNone;
  }
}

// A copy of the whole settings image, put back when the object goes.
class ImageSnapshot {
 public:
  // The constructor copies the whole image. ok() is false when there is no context or image, or
  // when the allocation fails. In that case the destructor has nothing to put back.
  explicit ImageSnapshot(SettingsContext* context) : context_(context) {
    if (context_ == nullptr || context_->image == nullptr) return;
    size_ = GetSettingsImageSize();
    copy_ = static_cast<BYTE*>(AllocZero(size_));
    if (copy_ != nullptr) std::memcpy(copy_, context_->image, size_);
  }
  ~ImageSnapshot() {
    if (copy_ != nullptr) std::memcpy(context_->image, copy_, size_);
    FreeMem(copy_);
  }
  ImageSnapshot(const ImageSnapshot&) = delete;
  ImageSnapshot& operator=(const ImageSnapshot&) = delete;
  bool ok() const { return copy_ != nullptr; }

 private:
  SettingsContext* context_;
  BYTE* copy_ = nullptr;
  size_t size_ = 0;
};

// Copies of the recorded arrays, put back when the object goes.
class RecordedSnapshot {
 public:
  // Both arrays are copied only when both allocations succeed, and they are put back under the
  // same condition, so a partial copy is never restored.
  explicit RecordedSnapshot(ExcHandle* handle) : handle_(handle) {
    flags_ = static_cast<uint8_t*>(AllocZero(kExcWorkLength));
    values_ = static_cast<int32_t*>(AllocZero(kExcWorkLength * sizeof(int32_t)));
    if (ok()) {
      std::memcpy(flags_, handle_->recordedFlags, kExcWorkLength);
      std::memcpy(values_, handle_->recordedValues, kExcWorkLength * sizeof(int32_t));
    }
  }
  ~RecordedSnapshot() {
    if (ok()) {
      std::memcpy(handle_->recordedFlags, flags_, kExcWorkLength);
      std::memcpy(handle_->recordedValues, values_, kExcWorkLength * sizeof(int32_t));
    }
    FreeMem(flags_);
    FreeMem(values_);
  }
  RecordedSnapshot(const RecordedSnapshot&) = delete;
  RecordedSnapshot& operator=(const RecordedSnapshot&) = delete;
  bool ok() const { return flags_ != nullptr && values_ != nullptr; }

 private:
  ExcHandle* handle_;
  uint8_t* flags_ = nullptr;
  int32_t* values_ = nullptr;
};

// Items above 743 are recorded without being set. Every item is recorded, so the command text
// built later sees it as requested.
void SetAndRecord(ExcHandle* handle, uint16_t item, uint32_t value) {
  if (item <= kLastImageItem) SetItemValue(handle->context, item, value);
  RecordItemValue(handle, item, static_cast<int32_t>(value));
}

// Each entry carries its NUL, so a list is a sequence of NUL-ended texts. The builders close it
// with one more NUL.
bool AppendListText(CommandBuffer* out, const char* text) {
  return AppendCommandBytes(out, text, std::strlen(text) + 1);
}

bool AppendNumberEntry(SettingsContext* context, const uint8_t* node, uint16_t item, int32_t value,
                       CommandBuffer* out) {
  return AppendDescValue(context, node, item, static_cast<uint32_t>(value), kDescValueNumber, out) &&
         AppendCommandBytes(out, "", 1);
}

// Yields true with nothing appended when the node has no numeric record, or when settable values
// are asked for and the row's condition fails. Otherwise it appends three entries: the lowest
// value, the highest and the default. With onlySettable, the lowest and highest are replaced by
// what the model keeps after setting them.
bool BuildNumberList(ExcHandle* handle, const PjlOptionRow& row, int onlySettable, CommandBuffer* out) {
  SettingsContext* context = handle->context;
  const uint8_t* node = FindDescCommandNode(context, row.item, row.subKey);
  const uint8_t* record = node == nullptr ? nullptr : GetNodeOptions(node);
  if (record == nullptr || GetNodeValueKind(node) != kDescValueNumber) return true;
  if (onlySettable && !CheckCommandConditions(context, row.number.condition)) return true;
  int32_t lowest = LoadI32(record, kNumMinimum);
  int32_t highest = LoadI32(record, kNumMaximum);
  int32_t initial = LoadI32(record, kNumDefault);
  if (onlySettable) {
    lowest = ResolveNumericValue(context, &row, lowest);
    highest = ResolveNumericValue(context, &row, highest);
  }
  return AppendNumberEntry(context, node, row.item, lowest, out) &&
         AppendNumberEntry(context, node, row.item, highest, out) &&
         AppendNumberEntry(context, node, row.item, initial, out);
}

// `needed` always receives the list length. An empty list succeeds without touching the buffer,
// and a non-empty one needs `size` of at least that length.
int CopyList(const CommandBuffer& list, int size, char* buffer, int* needed) {
  int length = list.length;
  *needed = length;
  if (length > 0 && size < length) return kExcTooSmall;
  if (length > 0) std::memcpy(buffer, list.bytes, static_cast<size_t>(length));
  return kExcDone;
}

}  // namespace

// A value flagged as never offered is refused. A value that needs a condition but has none is also
// refused; any other value depends on its conditions.
int IsPjlValueAllowed(SettingsContext* context, const PjlOptionRow*, const PjlValueRow* value) {
  if (value == nullptr) return 0;
  if (value->flags & kPjlValueNeverOffered) return 0;
  if ((value->flags & kPjlValueOnlyWithCondition) && value->condition.count == 0) return 0;
  return CheckCommandConditions(context, value->condition);
}

// Terms whose items fall outside the remapped spans are dropped, and the others point to the
// block-1 copies. At most 64 terms are kept.
int CheckRowCondition(SettingsContext* context, const PjlTermList& terms) {
  // The mapped terms keep their joins; skipped terms leave the list.
  PjlTerm mapped[64];
  uint16_t count = 0;
  for (uint16_t i = 0; i < terms.count && count < std::size(mapped); ++i) {
    uint16_t target = 0;
    if (!RemapItem(terms.terms[i].item, &target)) continue;
    mapped[count] = terms.terms[i];
    mapped[count].item = target;
    ++count;
  }
  return CheckCommandConditions(context, PjlTermList{mapped, count});
}

// Trial run of one value on the current settings. The item, the linked settings, the value's side
// settings and the booklet and punch adjustments are applied, and the command text is rebuilt. The
// value counts as settable only when the change list against the stored base is empty. The
// snapshots put the image and the recorded arrays back on every return.
int TryCommandValue(ExcHandle* handle, const PjlOptionRow* row, const PjlValueRow* value) {
  if (handle == nullptr || handle->context == nullptr || row == nullptr || value == nullptr) return 0;
  if (handle->base == nullptr || !IsPjlValueAllowed(handle->context, row, value)) return 0;
  SettingsContext* context = handle->context;
  RecordedSnapshot recorded(handle);
  ImageSnapshot image(context);
  if (!recorded.ok() || !image.ok()) return 0;
  // A fallback value sets no item of its own; only its linked and side settings take effect.
  if ((value->flags & kPjlValueFallback) == 0) SetAndRecord(handle, row->item, value->value);
  for (uint16_t i = 0; i < row->linkedSettings.count; ++i) {
    SetAndRecord(handle, row->linkedSettings.terms[i].item, row->linkedSettings.terms[i].value);
  }
  for (uint16_t i = 0; i < value->sideSettings.count; ++i) {
    SetAndRecord(handle, value->sideSettings.terms[i].item, value->sideSettings.terms[i].value);
  }
  if ((row->flags & kPjlSpecialBooklet) && IsRecorded(handle, kItemDuplexType)) {
    SetAndRecord(handle, kItemDuplexType,
                 BindingValueForKind(handle, static_cast<uint32_t>(RecordedValue(handle, kItemDuplexType))));
  }
  // The left punch position is tried first. If the item actions change it, the model has refused
  // it, and the top position is set instead. Neither is recorded.
  if ((row->flags & kPjlSpecialPunchHole) && IsRecorded(handle, kItemPunchType)) {
    uint32_t left = PunchValueForKind(handle, kPunchLeft);
    SetItemValue(context, kItemPunchType, left);
    ApplyItemActions(context, kItemPunchType);
    if (GetItemValue(context, kItemPunchType) != left) {
      SetItemValue(context, kItemPunchType, PunchValueForKind(handle, kPunchTop));
    }
  }
  RefreshPaperSettings(context);
  bool keepHoleKind = IsRecorded(handle, kPjlPositionPunchHole) && IsRecorded(handle, kItemPunchType) &&
                      IsRecorded(handle, kItemPunchOn);
  // The kind of hole is kept only when the punch position, the punch type and punch-on were all
  // recorded in this trial.
  SyncRecordedValues(handle, !keepHoleKind);
  CommandBuffer text;
  CommandBuffer changes;
  bool built = CreateCommandBuffer(&text) && CreateCommandBuffer(&changes);
  // The hypothetical update line the change list is read against.
  char line[2 * kPjlTokenBytes + 32];
  // The line has the form the change list compares against; snprintf cuts it at 576 bytes.
  std::snprintf(line, sizeof line, "@PJL SET %s = %s \r\n", row->name, value->text);
  built = built && BuildCommandText(&text, handle) && FormChangeList(handle->base, text.bytes, line, &changes);
  int settable = built && changes.length == 0 ? 1 : 0;
  FreeCommandBuffer(&changes);
  FreeCommandBuffer(&text);
  return settable;
}

// Sets the number on the live image, lets the paper settings settle and reads back what the model
// kept. The snapshot then restores the image. If the snapshot fails, the number is returned
// unchanged.
int32_t ResolveNumericValue(SettingsContext* context, const PjlOptionRow* row, int32_t number) {
  if (context == nullptr || row == nullptr) return number;
  ImageSnapshot image(context);
  if (!image.ok()) return number;
  SetOptionById(context, row->item, static_cast<uint32_t>(number));
  RefreshPaperSettings(context);
  return static_cast<int32_t>(GetItemValue(context, row->item));
}

// Whether the value query offers a list value of the row for the current
// settings (without trying it against the base).
bool IsListValueOffered(ExcHandle* handle, const PjlOptionRow& row, const PjlValueRow& value) {
  // For rows that are not option rows, only the flag matters. Option rows also need their remapped
  // condition to hold.
  return (value.flags & kPjlValueOnlyWithCondition) == 0 &&
         ((row.kinds & kPjlKindOption) == 0 || CheckRowCondition(handle->context, value.condition));
}

// Force-feed rows and numeric rows taken from the description accept any text. A text that names
// no list value is also accepted. When several list values share the text, one offered value
// suffices.
bool IsCommandValueOffered(ExcHandle* handle, const PjlOptionRow* row, const char* text) {
  if (handle == nullptr || row == nullptr || text == nullptr) return false;
  if (IsForceFeedRow(row) || (row->valueType == kPjlTypeNumber && (row->flags & kPjlFromDescription))) return true;
  bool named = false;
  for (uint16_t i = 0; i < row->values.count; ++i) {
    const PjlValueRow& value = row->values.rows[i];
    if (std::strcmp(value.text, text) != 0) continue;
    named = true;
    if (IsListValueOffered(handle, *row, value)) return true;
  }
  return !named;
}

// Each append runs even after an earlier failure, because `done` comes after the call in each
// `&&`. The closing NUL is added only when some entry was written.
bool BuildCommandValueList(ExcHandle* handle, const PjlOptionRow* row, int onlySettable, CommandBuffer* out) {
  if (handle == nullptr || row == nullptr || out == nullptr) return false;
  bool done = true;
  if (IsForceFeedRow(row)) {
    for (int feedCase = kFeedShortEdge; feedCase <= kFeedAll; ++feedCase) {
      if (!onlySettable || IsForceFeedCase(handle, feedCase)) {
        done = AppendListText(out, GetForceFeedText(feedCase)) && done;
      }
    }
  } else if (row->valueType == kPjlTypeNumber && (row->flags & kPjlFromDescription)) {
    done = BuildNumberList(handle, *row, onlySettable, out);
  } else {
    for (uint16_t i = 0; i < row->values.count; ++i) {
      const PjlValueRow& value = row->values.rows[i];
      bool listed;
      if (!onlySettable) {
        listed = IsListValueOffered(handle, *row, value);
      } else {
        // With onlySettable, a value that needs a condition must have one, and it must then pass
        // the trial against the base.
        listed = ((value.flags & kPjlValueOnlyWithCondition) == 0 || value.condition.count > 0) &&
                 TryCommandValue(handle, row, &value);
      }
      if (listed) done = AppendListText(out, value.text) && done;
    }
  }
  if (out->length > 0) done = AppendCommandBytes(out, "", 1) && done;
  return done;
}

int FormatPrinterValue(SettingsContext* context, const PjlOptionRow* row, int size, char* buffer, int* length) {
  if (length != nullptr) *length = 0;
  // When the row's linked settings do not hold, the result is 0 with length 0 and nothing written.
  if (context == nullptr || row == nullptr || !CheckCommandConditions(context, row->linkedSettings)) return 0;
  CommandBuffer text;
  if (!CreateCommandBuffer(&text)) return 0;
  if (row->flags & kPjlFromDescription) {
    const uint8_t* node = FindDescCommandNode(context, row->item, row->subKey);
    AppendDescValue(context, node, row->item, GetOptionById(context, row->item), GetNodeValueKind(node), &text);
  } else {
    uint32_t stored = static_cast<uint32_t>(GetItemValue(context, row->item));
    for (uint16_t i = 0; i < row->values.count; ++i) {
      const PjlValueRow& value = row->values.rows[i];
      // Rows are taken in table order, so a fallback row placed before the matching one wins.
      if (value.value == stored || (value.flags & kPjlValueFallback)) {
        AppendCommandText(&text, value.text);
        break;
      }
    }
  }
  int counted = CountedLength(&text);
  int result = 0;
  if (length != nullptr) *length = counted;
  // The needed length is reported even when the buffer is missing or too small; then nothing is
  // copied.
  if (counted > 0 && (buffer == nullptr || size < counted)) {
    result = kExcTooSmall;
  } else if (counted > 0) {
    std::memcpy(buffer, text.bytes, static_cast<size_t>(counted));
  }
  FreeCommandBuffer(&text);
  return result;
}

bool BuildWaterMarkList(CommandBuffer* buffer, SettingsContext* context, int kind) {
  if (buffer == nullptr || context == nullptr) return false;
  // Image stamps (any nonzero request) take the rows of kind 1, so that
  // every image kind keeps its image path.
  int rowKind = kind == 0 ? 0 : 1;
  int start = buffer->length;
  bool done = true;
  for (size_t i = 0; i < std::size(kWaterMarkRows); ++i) {
    const WaterMarkRow& row = kWaterMarkRows[i];
    // A stamp row shows when its kind matches the request, or when it is marked for every kind.
    if (row.kind != rowKind && row.kind != kWmEveryKind) continue;
    bool wrote;
    ULONG_PTR value = 0;
    if (row.type == kWmFixed) {
      wrote = PjlWriteSet(buffer, "WMKORDER", "PAPER");
    } else {
      const uint8_t* node = FindDescCommandNode(context, row.item, 0);
      value = GetOptionById(context, row.item);
      wrote = node != nullptr && AppendDescLine(context, node, row.item, value, KindOf(row.type), true, buffer);
    }
    // The start and end page follow only while the page range is on.
    if (wrote && row.skip > 0 && !(row.item == kItemWmPage && value != 0)) i += static_cast<size_t>(row.skip);
  }
  // A row that fails to be written does not fail the list; only the closing NUL of this stamp's
  // block can.
  if (buffer->length > start) done = AppendCommandBytes(buffer, "", 1);
  return done;
}

int ExcGetCommandValueCore(ExcHandle* handle, const char* name, int onlySettable, int size, char* buffer,
                           int* needed) {
  *needed = 0;
  if (handle == nullptr) return kExcFailed;
  const PjlOptionRow* row = FindPjlOption(handle, name, kPjlKindCommand);
  // An unknown name, or a row that cannot be set now while onlySettable is asked for, succeeds
  // with `needed` 0.
  if (row == nullptr || (onlySettable && !IsCommandSettable(handle, row))) return kExcDone;
  CommandBuffer list;
  if (!CreateCommandBuffer(&list)) return kExcFailed;
  int result = BuildCommandValueList(handle, row, onlySettable, &list) ? CopyList(list, size, buffer, needed)
                                                                           : kExcFailed;
  FreeCommandBuffer(&list);
  return result;
}

int ExcGetPrinterOptionCore(ExcHandle* handle, const char* name, int size, char* buffer, int* needed) {
  *needed = 0;
  if (handle == nullptr) return kExcFailed;
  const PjlOptionRow* row = FindPjlOption(handle, name, kPjlKindOption);
  // A row without list values succeeds with an empty result.
  if (row == nullptr || row->values.count == 0) return kExcDone;
  CommandBuffer list;
  if (!CreateCommandBuffer(&list)) return kExcFailed;
  bool done = true;
  for (uint16_t i = 0; i < row->values.count; ++i) {
    if (IsPjlValueAllowed(handle->context, row, &row->values.rows[i])) {
      done = AppendListText(&list, row->values.rows[i].text) && done;
    }
  }
  if (list.length > 0) done = AppendCommandBytes(&list, "", 1) && done;
  int result = done ? CopyList(list, size, buffer, needed) : kExcFailed;
  FreeCommandBuffer(&list);
  return result;
}

int ExcGetPrinterValueCore(ExcHandle* handle, const char* name, int size, char* buffer, int* needed) {
  *needed = 0;
  if (handle == nullptr) return kExcFailed;
  const PjlOptionRow* row = FindPjlOption(handle, name, kPjlKindPrinterValue);
  if (row == nullptr) return kExcDone;
  return FormatPrinterValue(handle->context, row, size, buffer, needed);
}

int ExcGetWaterMarkListCore(ExcHandle* handle, int kind, int size, char* buffer, int* needed) {
  *needed = 0;
  if (handle == nullptr || handle->context == nullptr) return kExcFailed;
  SettingsContext* context = handle->context;
  CommandBuffer list;
  if (!CreateCommandBuffer(&list)) return kExcFailed;
  bool done = true;
  {
    // LoadStampEntry loads each stamp into the settings image. The snapshot puts the image back
    // when this block ends, before the list is closed.
    ImageSnapshot image(context);
    if (!image.ok()) {
      FreeCommandBuffer(&list);
      return kExcFailed;
    }
    // A settings file cannot hold more stamp slots than the stamp list
    // has; a larger count read from a damaged file is cut to them.
    int count = std::min(CountStoredStamps(context), kStampSlots);
    for (int n = 0; n < count && done; ++n) {
      LoadStampEntry(context, n);
      ULONG_PTR stampKind = GetItemValue(context, kItemWmKind);
      // Stored stamp kind 1 answers a request of 0, and kind 2 answers any non-zero request. Each
      // matching stamp adds its lines ended by a NUL, and the first failure stops the loop.
      if ((stampKind == 1 && kind == 0) || (stampKind == 2 && kind != 0)) {
        done = BuildWaterMarkList(&list, context, kind);
      }
    }
  }
  // The extra NUL after the last stamp's block ends the whole list.
  if (list.length > 0) done = AppendCommandBytes(&list, "", 1) && done;
  int result = done ? CopyList(list, size, buffer, needed) : kExcFailed;
  FreeCommandBuffer(&list);
  return result;
}
