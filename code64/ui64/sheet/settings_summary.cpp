// The settings summary: the filter tables, the builder and feature module
// 7's dialog slot.
#include "ui64/sheet/settings_summary.h"

#include <cstring>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "outside/resource_strings.h"
#include "rules/condition_eval.h"
#include "system/registry_values.h"
#include "ui64/services/control_items.h"
#include "ui64/services/installable_options.h"
#include "ui64/sheet/control_types.h"
#include "win/user.h"

namespace {

constexpr uint16_t kDialogStatus = 1020;       // XPD_IDD_DIALOG_STATUS
constexpr uint16_t kControlStatusList = 2248;  // XPD_IDC_STATUS_LIST

// ---- Filter tables, keyed by label. Values are compared with the item's
// stored value (GetItemValue).

struct ItemIs {
  uint16_t item;
  uint16_t value;
};

// Filter 1: the row shows only when the item holds the value.
struct SingleValueRow {
  uint16_t label;
  ItemIs test;
};
constexpr SingleValueRow kSingleValueRows[] = {
    {1006, {87, 3}},     {1007, {87, 3}},     {1008, {87, 1}},     {1010, {65, 1}},     {1011, {65, 1}},
    {1127, {66, 1}},     {1128, {66, 1}},     {1016, {64, 1}},     {1017, {64, 1}},     {1142, {70, 1}},
    {1020, {56, 1}},     {1037, {67, 1}},     {1038, {67, 1}},     {1039, {67, 1}},     {1040, {67, 1}},
    {1041, {67, 1}},     {1042, {67, 1}},     {1045, {67, 1}},     {1046, {67, 1}},     {1051, {67, 1}},
    {1052, {67, 1}},     {1053, {67, 1}},     {13077, {67, 1}},    {13164, {79, 1}},    {13165, {79, 1}},
    {13166, {79, 1}},    {13167, {79, 1}},    {13168, {79, 1}},    {13169, {79, 1}},    {13170, {79, 1}},
    {13171, {79, 1}},    {13172, {79, 1}},    {13173, {79, 1}},    {13174, {79, 1}},    {13175, {79, 1}},
    {13176, {79, 1}},    {13177, {79, 1}},    {13178, {79, 1}},    {13179, {79, 1}},    {13379, {8, 256}},
    {13380, {8, 256}},   {13381, {8, 256}},   {13383, {46, 448}},  {13384, {46, 448}},  {13385, {46, 448}},
    {13400, {209, 5}},   {13386, {209, 2}},   {13387, {209, 1}},   {13391, {209, 3}},   {13392, {209, 3}},
    {13388, {209, 8}},   {13393, {209, 8}},   {13389, {209, 9}},   {13394, {209, 9}},   {13401, {209, 9}},
    {13390, {209, 10}},  {13395, {209, 10}},  {13402, {209, 10}},
};

// Filter 2: both values are required.
struct TwoValueRow {
  uint16_t label;
  ItemIs first;
  ItemIs second;
};
constexpr TwoValueRow kTwoValueRows[] = {
    {1104, {130, 1}, {131, 0}},  {1022, {60, 1}, {117, 1}},  {1023, {60, 1}, {117, 1}},
    {1024, {60, 1}, {117, 1}},   {1025, {60, 1}, {117, 1}},  {1026, {60, 1}, {117, 1}},
    {1027, {60, 1}, {117, 1}},   {1028, {60, 1}, {117, 1}},  {1029, {60, 1}, {117, 1}},
    {13075, {60, 1}, {117, 1}},  {1034, {60, 1}, {117, 2}},  {13076, {60, 1}, {117, 2}},
    {1035, {60, 1}, {117, 3}},   {1036, {60, 1}, {117, 3}},
};

// Filter 3: a row per appearance of the label among the rows that reach
// the table; a second test with item 0 is no test.
struct AppearanceTest {
  ItemIs first;
  ItemIs second;
};
struct OccurrenceTable {
  uint16_t label;
  int count;
  AppearanceTest tests[4];
};
constexpr AppearanceTest kWatermarkKind1 = {{60, 1}, {117, 1}};
constexpr AppearanceTest kWatermarkKind2 = {{60, 1}, {117, 2}};
constexpr AppearanceTest kWatermarkKind3 = {{60, 1}, {117, 3}};
constexpr AppearanceTest kIcmType1 = {{130, 1}, {131, 1}};
constexpr AppearanceTest kNoColorMatching = {{130, 0}, {0, 0}};
constexpr AppearanceTest kColorMatching = {{130, 1}, {0, 0}};
constexpr OccurrenceTable kOccurrenceTables[] = {
    {1125, 4, {kIcmType1, kIcmType1, kIcmType1, kIcmType1}},
    {1021, 2, {kWatermarkKind1, kWatermarkKind2}},
    {1030, 2, {kWatermarkKind1, kWatermarkKind2}},
    {1031, 2, {kWatermarkKind1, kWatermarkKind2}},
    {1032, 2, {kWatermarkKind1, kWatermarkKind2}},
    {1033, 3, {kWatermarkKind1, kWatermarkKind2, kWatermarkKind3}},
    {243, 4, {kNoColorMatching, kNoColorMatching, kNoColorMatching, kNoColorMatching}},
    {1113, 4, {kColorMatching, kColorMatching, kColorMatching, kColorMatching}},
    {1043, 3, {{{67, 1}, {100, 1}}, {{67, 1}, {101, 1}}, {{67, 1}, {102, 1}}}},
    {1044, 3, {{{67, 1}, {100, 1}}, {{67, 1}, {101, 1}}, {{67, 1}, {102, 1}}}},
    {1201, 2, {{{56, 1}, {0, 0}}, {{56, 1}, {0, 0}}}},
};
constexpr int kOccurrenceTableCount = static_cast<int>(sizeof(kOccurrenceTables) / sizeof(kOccurrenceTables[0]));

// Filter 4: one required value and one of two alternatives.
struct AlternativeRow {
  uint16_t label;
  ItemIs required;
  uint16_t item;
  uint16_t values[2];
};
constexpr AlternativeRow kAlternativeRows[] = {
    {1047, {67, 1}, 95, {1, 3}},
    {1048, {67, 1}, 95, {2, 4}},
    {1049, {67, 1}, 95, {1, 2}},
    {1050, {67, 1}, 95, {3, 4}},
};

// Filter 5: the row's item B names a control of a page; that page's
// switch item decides.
constexpr uint16_t kLabelControlBound = 1145;
struct ControlBoundRow {
  uint16_t dialogId;
  uint16_t controlId;
  uint16_t item;
};
constexpr ControlBoundRow kControlBoundRows[] = {
    {1030, 2861, 65},
    {1031, 2863, 64},
    {1043, 2865, 66},
    {4014, 2855, 70},
};

// Filter 6: the operating-system kind must be one of the values (0 ends).
struct SystemKindRow {
  uint16_t label;
  uint16_t kinds[2];
};
constexpr SystemKindRow kSystemKindRows[] = {
    {1057, {1, 0}}, {1103, {2, 3}}, {1104, {2, 3}}, {1113, {2, 3}}, {1125, {2, 3}}, {13455, {2, 3}},
};

// Filter 7: the item's text must not be empty, else the line stays empty.
struct TextRow {
  uint16_t label;
  uint16_t item;
};
constexpr TextRow kTextRows[] = {
    {13333, kItemSystemVersion},
    {13334, kItemEmulationVersion},
    {13335, kItemUserCode},
};

// Filter 8: the installed options, listed by the option table.
constexpr uint16_t kLabelInstalledOptions = 13442;

// Filter 9: shown only with the batch-merger companion tool.
constexpr uint16_t kLabelCompanionTool = 13420;

// Filter 10: hidden when the description disables the item.
struct EnabledRow {
  uint16_t label;
  uint16_t item;
};
constexpr EnabledRow kEnabledRows[] = {
    {13420, 215}, {13421, 212}, {13422, 211}, {13423, 213}, {13424, 217},
    {13425, 218}, {13426, 219}, {13427, 220}, {13460, 178},
};

bool Holds(SettingsContext* context, ItemIs test) { return GetItemValue(context, test.item) == test.value; }

// ---- The text being built.

struct SummaryText {
  WCHAR* text;
  int capacity;  // characters, the terminator included
  int length;

  int Free() const { return capacity - 1 - length; }
  // Appends as much of `piece` as fits.
  void Append(std::u16string_view piece) {
    int n = static_cast<int>(piece.size());
    if (n > Free()) n = Free();
    if (n <= 0) return;
    std::memcpy(text + length, piece.data(), static_cast<size_t>(n) * sizeof(WCHAR));
    length += n;
    text[length] = 0;
  }
};

// What one row's filters decided.
enum class RowFate { kShow, kHide, kWrote };

// The summary of one build: the text, a scratch buffer for the pieces and
// the occurrence counters, all started afresh by every build.
struct SummaryBuild {
  SettingsContext* context;
  SummaryText out;
  WCHAR* piece;  // kTextBufferChars
  int appearances[kOccurrenceTableCount];
};

void AppendString(SummaryBuild& build, uint16_t stringId) {
  build.piece[0] = 0;
  LoadResString(build.context, stringId, build.piece, kTextBufferChars, 1);
  build.out.Append(build.piece);
}

void AppendItemText(SummaryBuild& build, uint16_t item) {
  build.piece[0] = 0;
  FormatItemValueText(build.context, item, build.piece, kTextBufferChars);
  build.out.Append(build.piece);
}

// Whether the item's text is empty: read whole into a buffer of the item's
// own size, so that no text item can overrun it.
bool IsItemTextEmpty(SettingsContext* context, uint16_t item) {
  SettingItem* row = FindItem(context, item);
  if (row == nullptr) return true;
  ScopedMem block(AllocZero((ItemSize(row->typeWord) + 2) * sizeof(WCHAR)));
  auto* text = static_cast<WCHAR*>(block.get());
  if (text == nullptr || GetItemString(context, row, text) == nullptr) return true;
  return text[0] == 0;
}

bool PassesSingleValue(SettingsContext* context, uint16_t label) {
  for (const SingleValueRow& row : kSingleValueRows) {
    if (row.label == label) return Holds(context, row.test);
  }
  return true;
}

bool PassesTwoValues(SettingsContext* context, uint16_t label) {
  for (const TwoValueRow& row : kTwoValueRows) {
    if (row.label == label) return Holds(context, row.first) && Holds(context, row.second);
  }
  return true;
}

// Counts the label's appearance in its table, and tests that appearance's
// row when the table has one.
bool PassesOccurrence(SummaryBuild& build, uint16_t label) {
  for (int t = 0; t < kOccurrenceTableCount; ++t) {
    const OccurrenceTable& table = kOccurrenceTables[t];
    if (table.label != label) continue;
    int appearance = build.appearances[t]++;
    if (appearance >= table.count) return true;
    const AppearanceTest& test = table.tests[appearance];
    if (!Holds(build.context, test.first)) return false;
    return test.second.item == 0 || Holds(build.context, test.second);
  }
  return true;
}

bool PassesAlternative(SettingsContext* context, uint16_t label) {
  for (const AlternativeRow& row : kAlternativeRows) {
    if (row.label != label) continue;
    if (!Holds(context, row.required)) return false;
    ULONG_PTR value = GetItemValue(context, row.item);
    return value == row.values[0] || value == row.values[1];
  }
  return true;
}

bool PassesControlBound(SettingsContext* context, const SummaryRow& row) {
  if (row.label != kLabelControlBound) return true;
  for (const ControlBoundRow& pair : kControlBoundRows) {
    DialogRecord* dialog = FindDialog(context, pair.dialogId);
    ControlRecord* control = dialog != nullptr ? FindControlByCtrlId(context, dialog, pair.controlId) : nullptr;
    if (control == nullptr || control->nameKey != row.itemB) continue;
    return GetItemValue(context, pair.item) == 1;
  }
  return true;
}

bool PassesSystemKind(SettingsContext* context, uint16_t label) {
  for (const SystemKindRow& row : kSystemKindRows) {
    if (row.label != label) continue;
    ULONG_PTR kind = GetItemValue(context, kItemOSKind);
    for (uint16_t allowed : row.kinds) {
      if (allowed != 0 && kind == allowed) return true;
    }
    return false;
  }
  return true;
}

// Filter 7: false (after writing the empty line) when the text is empty.
bool PassesText(SummaryBuild& build, uint16_t label) {
  for (const TextRow& row : kTextRows) {
    if (row.label != label) continue;
    if (!IsItemTextEmpty(build.context, row.item)) return true;
    build.out.Append(u"\r\n");
    return false;
  }
  return true;
}

// Filter 8: the label's line and one line per installed option.
void WriteInstalledOptions(SummaryBuild& build, uint16_t label) {
  AppendString(build, label);
  build.out.Append(u"\r\n");
  for (const InstallableOptionRow* row = GetKeyedRecordTableA(0); row != nullptr && row->stringId != 0; ++row) {
    if (GetOptionById(build.context, row->item) != static_cast<ULONG_PTR>(row->onValue)) continue;
    if (row->secondItem != 0 &&
        GetOptionById(build.context, row->secondItem) != static_cast<ULONG_PTR>(row->secondValue)) {
      continue;
    }
    AppendString(build, row->stringId);
    build.out.Append(u"\r\n");
  }
}

bool PassesEnabled(SettingsContext* context, uint16_t label) {
  for (const EnabledRow& row : kEnabledRows) {
    if (row.label != label) continue;
    const uint8_t* node = FindActiveItemNode(row.item, context);
    return IsOptionDisabled(node, 0, context) == 0;
  }
  return true;
}

// The filters in their order; the first that fails decides.
RowFate JudgeRow(SummaryBuild& build, const SummaryRow& row) {
  SettingsContext* context = build.context;
  if (!PassesSingleValue(context, row.label)) return RowFate::kHide;
  if (!PassesTwoValues(context, row.label)) return RowFate::kHide;
  if (!PassesOccurrence(build, row.label)) return RowFate::kHide;
  if (!PassesAlternative(context, row.label)) return RowFate::kHide;
  if (!PassesControlBound(context, row)) return RowFate::kHide;
  if (!PassesSystemKind(context, row.label)) return RowFate::kHide;
  if (!PassesText(build, row.label)) return RowFate::kWrote;
  if (row.label == kLabelInstalledOptions) {
    WriteInstalledOptions(build, row.label);
    return RowFate::kWrote;
  }
  if (row.label == kLabelCompanionTool && !IsCompanionToolInstalled(kCompanionBatchMerger, context)) {
    return RowFate::kHide;
  }
  if (!PassesEnabled(context, row.label)) return RowFate::kHide;
  return RowFate::kShow;
}

// The display rule: the caption, then B's text when A's option is 1 (or
// A is 0), else A's.
void WriteRow(SummaryBuild& build, const SummaryRow& row) {
  AppendString(build, row.label);
  ULONG_PTR option = row.itemA != 0 ? GetOptionById(build.context, row.itemA) : 1;
  if (option == 1 && row.itemB != 0) {
    AppendItemText(build, row.itemB);
  } else if (row.itemA != 0) {
    AppendItemText(build, row.itemA);
  }
}

// Ends the list with the etc mark when little room is left: true then.
bool EndsShort(SummaryBuild& build) {
  if (build.out.Free() >= kSummaryReserveChars) return false;
  build.out.Append(kSummaryEtcMark);
  return true;
}

void BuildSummaryLines(SummaryBuild& build, const SummaryRow* rows, int count) {
  for (int i = 0; i < count; ++i) {
    RowFate fate = JudgeRow(build, rows[i]);
    if (fate == RowFate::kHide) continue;
    if (fate == RowFate::kWrote) {
      // A row that wrote lines of its own ends with its line break; the
      // text is still never cut without the mark.
      if (EndsShort(build)) return;
      continue;
    }
    WriteRow(build, rows[i]);
    if (i == count - 1) return;
    build.out.Append(u"\r\n");
    if (EndsShort(build)) return;
  }
}

// The plain text of a control without a list: its data-block item as text,
// else its window's own text.
void BuildPlainText(SettingsContext* context, ControlRecord* control, SummaryText& out) {
  SettingItem* row = control->item;
  if (row != nullptr && ItemBlock(row->typeWord) != 0) {
    ScopedMem block(AllocZero((ItemSize(row->typeWord) + 2) * sizeof(WCHAR)));
    auto* text = static_cast<WCHAR*>(block.get());
    if (text != nullptr && GetItemString(context, row, text) != nullptr) {
      out.Append(text);
      return;
    }
  }
  int n = GetWindowTextW(control->window, out.text, out.capacity);
  out.length = n > 0 && n < out.capacity ? n : 0;
  out.text[out.length] = 0;
}

// Each backslash-n of the text becomes CR LF, in place (same length).
void ExpandLineBreaks(WCHAR* text) {
  for (; text[0] != 0; ++text) {
    if (text[0] == u'\\' && text[1] == u'n') {
      text[0] = u'\r';
      text[1] = u'\n';
      ++text;
    }
  }
}

// The process-wide summary blocks, one per list, built from the constant
// lists at first use (the initialisation is thread-safe); never written
// afterwards.
struct SummaryBlocks {
  SummaryListBlock blocks[4];
  uint16_t dialogIds[4];
  uint16_t controlIds[4];
  int count;
};

SummaryBlocks& Blocks() {
  static SummaryBlocks blocks = [] {
    SummaryBlocks built = {};
    int count = 0;
    const SummaryListEntry* lists = GetSummaryLists(&count);
    for (int i = 0; i < count && i < 4; ++i) {
      built.blocks[i] = {kExtraBlockRefusal, lists[i].rowCount, 0, lists[i].rows};
      built.dialogIds[i] = lists[i].dialogId;
      built.controlIds[i] = lists[i].controlId;
      built.count = i + 1;
    }
    return built;
  }();
  return blocks;
}

}  // namespace

SummaryListBlock* GetSummaryListBlock(uint16_t dialogId, uint16_t controlId) {
  SummaryBlocks& blocks = Blocks();
  for (int i = 0; i < blocks.count; ++i) {
    if (blocks.dialogIds[i] == dialogId && blocks.controlIds[i] == controlId) return &blocks.blocks[i];
  }
  return nullptr;
}

void AttachSummaryLists(SettingsContext* context) {
  if (context == nullptr) return;
  const SummaryBlocks& blocks = Blocks();
  for (int i = 0; i < blocks.count; ++i) {
    DialogRecord* dialog = FindDialog(context, blocks.dialogIds[i]);
    ControlRecord* control = dialog != nullptr ? FindControlByCtrlId(context, dialog, blocks.controlIds[i]) : nullptr;
    if (control != nullptr) control->extra = GetSummaryListBlock(blocks.dialogIds[i], blocks.controlIds[i]);
  }
}

int GetControlSummaryRows(const ControlRecord* control, const SummaryRow** rows) {
  if (rows != nullptr) *rows = nullptr;
  if (control == nullptr || control->extra == nullptr) return 0;
  SummaryBlocks& blocks = Blocks();
  for (int i = 0; i < blocks.count; ++i) {
    if (control->extra != &blocks.blocks[i]) continue;
    if (rows != nullptr) *rows = blocks.blocks[i].rows;
    return blocks.blocks[i].rowCount;
  }
  return 0;
}

int BuildSummaryText(SettingsContext* context, const SummaryRow* rows, int count, WCHAR* text, int capacity) {
  if (text != nullptr && capacity > 0) text[0] = 0;
  if (context == nullptr || rows == nullptr || count < 0 || text == nullptr || capacity <= kSummaryReserveChars) {
    return -1;
  }
  ScopedMem pieceBlock(AllocZero(kTextBufferChars * sizeof(WCHAR)));
  if (pieceBlock.get() == nullptr) return -1;
  SummaryBuild build = {context, {text, capacity, 0}, static_cast<WCHAR*>(pieceBlock.get()), {}};
  BuildSummaryLines(build, rows, count);
  return build.out.length;
}

void BuildSettingsSummary(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (context == nullptr || control == nullptr || control->window == nullptr) return;
  const SummaryRow* rows = nullptr;
  int count = GetControlSummaryRows(control, &rows);
  int capacity = count > 0 ? kSummaryTextChars : kPlainTextChars;
  ScopedMem textBlock(AllocZero(static_cast<size_t>(capacity) * sizeof(WCHAR)));
  ScopedMem currentBlock(AllocZero(static_cast<size_t>(capacity) * sizeof(WCHAR)));
  if (textBlock.get() == nullptr || currentBlock.get() == nullptr) return;
  SummaryText out = {static_cast<WCHAR*>(textBlock.get()), capacity, 0};
  if (count > 0) {
    if (BuildSummaryText(context, rows, count, out.text, capacity) < 0) return;
  } else {
    BuildPlainText(context, control, out);
  }
  auto* current = static_cast<WCHAR*>(currentBlock.get());
  GetWindowTextW(control->window, current, capacity);
  current[capacity - 1] = 0;
  if ((static_cast<uint32_t>(GetWindowLongW(control->window, GWL_STYLE)) & ES_MULTILINE) != 0) {
    ExpandLineBreaks(out.text);
  }
  if (std::u16string_view(out.text) != std::u16string_view(current)) SetWindowTextW(control->window, out.text);
}

LRESULT PaintStatusSummary(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                           WPARAM /*wParam*/) {
  if (control != nullptr && control->controlId == kControlStatusList && message == WM_PAINT) {
    BuildSettingsSummary(context, dialog, control);
  }
  return 0;
}

LRESULT StatusDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM /*lParam*/, void* /*privateBlock*/) {
  if (dialog != nullptr && dialog->dialogId == kDialogStatus) {
    PaintStatusSummary(context, dialog, control, message, wParam);
  }
  return 0;
}
