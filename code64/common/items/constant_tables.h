// The library's smaller constant tables and fixed switches: the items'
// main dialog controls, the default custom-size ranges, the model
// size-range list, the tray-lock and position-adjust clamp tables (both
// empty), and the fixed answers some callers consult. Read-only and shared
// by every context and thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct SettingsContext;

// Whether `id` is in a list of ids that a 0 ends.
inline bool IsInZeroEndedList(const uint16_t* list, uint16_t id) {
  for (; *list != 0; ++list) {
    if (*list == id) return true;
  }
  return false;
}

// Whether `value` is one of a fixed list's entries (a table of control or
// item ids).
template <typename T, size_t N>
constexpr bool IsOneOf(T value, const T (&list)[N]) {
  for (const T& entry : list) {
    if (entry == value) return true;
  }
  return false;
}

// An item and the dialog control that edits it.
struct ItemMainControl {
  uint16_t itemId;
  uint16_t dialogId;
  uint16_t controlId;
};

constexpr uint16_t kItemMainControlCount = 11;

// A row of a custom-size range table (40 bytes): the platform (1 Windows
// 9x, 2 Windows NT, 3 both), the tray value, the feed orientation (1 or 2),
// then limits in 1/1200 inch, first for metric and then for inch units. A
// table ends with a row whose tray is 0.
struct SizeRangeRow {
  int16_t platform;
  int16_t tray;
  int16_t orientation;
  int16_t reserved;
  int32_t metricLengthMax;
  int32_t metricLengthMin;
  int32_t metricWidthMax;
  int32_t metricWidthMin;
  int32_t inchLengthMax;
  int32_t inchLengthMin;
  int32_t inchWidthMax;
  int32_t inchWidthMin;
};
static_assert(sizeof(SizeRangeRow) == 40);

constexpr int16_t kSizeRangeWin9x = 1;
constexpr int16_t kSizeRangeNt = 2;
constexpr int16_t kSizeRangeBoth = 3;

// A model's own size-range table, chosen by bit i - 1 of the mask for the
// model at position i of the model list. The list ends with a null table.
struct ModelSizeRangeEntry {
  uint32_t modelMask;
  const SizeRangeRow* table;
};

// A tray-lock row: an option code of the selected tray, its replacement
// and the item tested for that tray. The table ends with option code 0.
struct TrayLockEntry {
  uint16_t optionCode;
  uint16_t replacementCode;
  uint16_t lockItem;
};
static_assert(sizeof(TrayLockEntry) == 6);

// A clamp row of a position-adjust item: bounds for metric and inch units.
// The table ends with item id 0.
struct AdjustClampEntry {
  int16_t itemId;
  int16_t metricMin;
  int16_t metricMax;
  int16_t inchMin;
  int16_t inchMax;
};
static_assert(sizeof(AdjustClampEntry) == 10);

// The item main-control table (kItemMainControlCount rows, no end row).
const ItemMainControl* GetItemMainControlTable();
uint16_t GetItemMainControlCount();

// The default custom-size range table (ten rows and the end row).
const SizeRangeRow* GetDefaultSizeRangeTable();
// The model size-range list; empty (only its end entry) in this library.
const ModelSizeRangeEntry* GetModelSizeRangeTables();
// The tray-lock table; empty in this library.
const TrayLockEntry* GetTrayLockTable();
// The position-adjust clamp table; empty in this library.
const AdjustClampEntry* GetAdjustClampTable();

// 0: no print quality is forced when a DEVMODE is merged.
uint32_t GetForcedPrintQuality(SettingsContext* context);
// 0: the user-code provider module is off.
int IsUserCodeModuleEnabled();
// 1: the switch its callers consult is on.
int ReturnOne();
