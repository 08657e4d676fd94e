// Device-capability lists from the compiled description.
#include "outside/capability_lists.h"

#include <cstring>

#include "context/context.h"
#include "context/model.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "description/description_resolutions.h"
#include "description/description_ranges.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/text_convert.h"
#include "items/units.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "items/name_tables.h"
#include "outside/resource_strings.h"
#include "rules/condition_eval.h"

namespace {

constexpr int kModelLandscapeRotation = 8;

// The node a list walks and the item id its value names are read under.
struct ListNode {
  const uint8_t* node = nullptr;
  uint16_t nameItem = 0;
  bool skipDisabled = false;
};

bool FindListNode(SettingsContext* context, bool bins, uint16_t item, ListNode* out) {
  if (context == nullptr) return false;
  uint16_t wanted = bins ? kItemSelectedTray : item;
  const uint8_t* node = (bins || item == kItemPaperSize) ? FindItemNode(wanted, context) : FindActiveItemNode(item, context);
  if (node == nullptr || GetNodeItemId(node) == 0 || GetNodeOptions(node) == nullptr) return false;
  uint16_t type = BaseType(GetNodeRawUiType(node));
  uint16_t required = bins ? kUiPickSlot : (item == kItemPaperSize ? kUiPickPage : kUiPickOne);
  if (type != required) return false;
  out->node = node;
  out->nameItem = (bins || item == kItemPaperSize) ? GetNodeItemId(node) : item;
  out->skipDisabled = bins || item == kItemPaperSize;
  return true;
}

bool AllSourcesAsked(SettingsContext* context) {
  uint64_t all = 0;
  BroadcastModuleNotify(context, kNotifyListAllSources, &all);
  return all != 0;
}

// One walk for all lists: an option is listed when it has a value-name row
// with a non-zero flag and, where disabled options are skipped, is not
// disabled. `visit` gets the option, its row and the index it is listed at.
template <typename Visit>
int32_t WalkOptions(SettingsContext* context, bool bins, uint16_t item, Visit visit) {
  ListNode list;
  if (!FindListNode(context, bins, item, &list)) return -1;
  bool all = bins && AllSourcesAsked(context);
  NameTables tables = GetContextNameTables(context);
  int32_t count = 0;
  for (const uint8_t* option = GetNodeOptions(list.node); option != nullptr; option = GetNextOption(option)) {
    uint16_t code = GetOptionCode(option);
    const ValueNameEntry* name = FindValueName(&tables, list.nameItem, code);
    if (name == nullptr || name->flag == 0) continue;
    if (list.skipDisabled && !all && IsOptionDisabled(list.node, code, context) != 0) continue;
    visit(option, code, name, count);
    ++count;
  }
  return count > 0 ? count : -1;
}

void LoadName(SettingsContext* context, uint16_t code, WCHAR* slot, int width) {
  std::memset(slot, 0, sizeof(WCHAR) * static_cast<size_t>(width));
  LoadResString(context, code, slot, width, 1);
}

// 1/1200 inch to 0.1 mm: the smallest 0.1 mm value that reaches it.
int32_t ToTenthMm(int32_t v) {
  return static_cast<int32_t>(DeviceToUserUnits(kUnitTenthMm, static_cast<uint32_t>(v), kInternalDpi));
}

// A one-resolution answer of `dpi` in both directions: its id for kind 1,
// else the pair. An id list holds one entry per id, so a caller that sized
// it by the count gets no second entry.
int32_t SingleResolution(int32_t* out, int kind, uint16_t dpi) {
  if (out == nullptr) return 1;
  if (kind == kListResolutionIds) {
    out[0] = FindResolutionId(dpi, dpi);
  } else {
    out[0] = dpi;
    out[1] = dpi;
  }
  return 1;
}

// The answer every failed walk falls back to: the model's default
// resolution.
int32_t FallBack(SettingsContext* context, int32_t* out, int kind) {
  return SingleResolution(out, kind, static_cast<uint16_t>(ModelNumber(context->model, kModelResolution)));
}

// Appends the entries into `out` (when given) and counts them.
struct Appender {
  int32_t* out;
  int32_t entries = 0;
  int32_t count = 0;
  void Add(int32_t value) {
    if (out != nullptr) out[entries] = value;
    ++entries;
  }
};

// Walks the options of the item's "PickOne" node; false when the answer
// must fall back.
bool WalkResolutionOptions(SettingsContext* context, uint16_t id, const uint8_t* node, bool all, int kind,
                           Appender* list) {
  NameTables tables = GetContextNameTables(context);
  int32_t count = CountListNodes(GetNodeOptions(node));
  uint16_t previousX = 0;
  uint16_t previousY = 0;
  const uint8_t* option = GetNodeOptions(node);
  for (int32_t i = 0; i < count && option != nullptr; ++i, option = GetNextOption(option)) {
    uint16_t code = GetOptionCode(option);
    const ValueNameEntry* name = FindValueName(&tables, id, code);
    if (name == nullptr || name->flag == 0) return false;
    if (!all && IsOptionDisabled(node, code, context) != 0) continue;
    uint32_t value = static_cast<uint32_t>(name->value);
    if (id == kItemDstResolutionW) {
      if (kind == kListResolutionIds) {
        list->Add(FindResolutionId(static_cast<uint16_t>(value), static_cast<uint16_t>(value)));
      } else {
        list->Add(static_cast<int32_t>(value));
        list->Add(static_cast<int32_t>(value));
      }
      ++list->count;
      continue;
    }
    const ResolutionEntry* row = value <= 0xFFFF ? FindResolutionById(static_cast<uint16_t>(value)) : nullptr;
    if (row == nullptr) return false;
    if (kind == kListResolutionIds) {
      list->Add(static_cast<int32_t>(value));
      ++list->count;
      continue;
    }
    if (row->xDpi != row->yDpi) continue;
    // Square rows only, each unless it repeats the square row before it.
    bool repeat = row->xDpi == previousX || row->yDpi == previousY;
    previousX = row->xDpi;
    previousY = row->yDpi;
    if (repeat) continue;
    list->Add(row->xDpi);
    list->Add(row->yDpi);
    ++list->count;
  }
  return list->count > 0;
}

// True when the node can give a list: "PickOne" with options, or "Numeric"
// with a current value.
bool IsUsable(const uint8_t* node, uint16_t current) {
  if (node == nullptr) return false;
  uint16_t type = BaseType(GetNodeRawUiType(node));
  if (type == kUiPickOne) return GetNodeOptions(node) != nullptr;
  return type == kUiNumeric && current != 0;
}

}  // namespace

int32_t ListBinNumbers(SettingsContext* context, uint16_t* buffer, uint16_t /*item*/) {
  return WalkOptions(context, true, kItemSelectedTray, [&](const uint8_t*, uint16_t, const ValueNameEntry* name, int32_t i) {
    if (buffer != nullptr) buffer[i] = static_cast<uint16_t>(name->value);
  });
}

int32_t ListBinNames(SettingsContext* context, WCHAR* buffer, int width, uint16_t /*item*/) {
  if (buffer != nullptr && width <= 0) return -1;
  return WalkOptions(context, true, kItemSelectedTray, [&](const uint8_t*, uint16_t code, const ValueNameEntry*, int32_t i) {
    if (buffer != nullptr) LoadName(context, code, buffer + static_cast<size_t>(i) * width, width);
  });
}

int32_t ListPaperNumbers(SettingsContext* context, uint16_t* buffer, uint16_t item) {
  return WalkOptions(context, false, item, [&](const uint8_t*, uint16_t, const ValueNameEntry* name, int32_t i) {
    if (buffer != nullptr) buffer[i] = static_cast<uint16_t>(name->value);
  });
}

int32_t ListPaperNames(SettingsContext* context, WCHAR* buffer, int width, uint16_t item) {
  if (buffer != nullptr && width <= 0) return -1;
  if (context != nullptr) LoadFreeSizeList(context);
  return WalkOptions(context, false, item, [&](const uint8_t*, uint16_t code, const ValueNameEntry* name, int32_t i) {
    if (buffer == nullptr) return;
    WCHAR* slot = buffer + static_cast<size_t>(i) * width;
    LoadPaperDisplayName(context, static_cast<uint32_t>(name->value & 0xffff), code, slot, width);
  });
}

void LoadPaperDisplayName(SettingsContext* context, uint32_t paper, uint16_t code, WCHAR* slot, int width) {
  if (slot == nullptr || width <= 0) return;
  if (!IsFreeSizePaper(paper) || context == nullptr || context->work == nullptr) {
    LoadName(context, code, slot, width);
    return;
  }
  std::memset(slot, 0, sizeof(WCHAR) * static_cast<size_t>(width));
  LoadFreeSizeList(context);
  const FreeSizeSlot& s = context->work->freeSizes[GetSlotOfPaperId(paper, context)];
  WCHAR text[kFreeSizeNameBytes + 1] = {};
  AnsiFieldToWide(text, s.displayName1, kFreeSizeNameBytes);
  int n = 0;
  for (; n + 1 < width && text[n] != 0; ++n) slot[n] = text[n];
}

int32_t ListPaperSizes(SettingsContext* context, int32_t* buffer, uint16_t item) {
  if (context != nullptr) LoadFreeSizeList(context);
  return WalkOptions(context, false, item, [&](const uint8_t* option, uint16_t, const ValueNameEntry* name, int32_t i) {
    if (buffer == nullptr) return;
    auto paper = static_cast<uint32_t>(name->value & 0xffff);
    int32_t width = LoadI32(option, kOptPaperWidth);
    int32_t length = LoadI32(option, kOptPaperLength);
    if (IsFreeSizePaper(paper) || name->value == kCustomPaperId) {
      int slot = GetSlotOfPaperId(static_cast<uint32_t>(name->value), context);
      if (name->value == kCustomPaperId) StoreCustomPaperSlot(context, kCustomPaperId, slot);
      int32_t w = 0;
      int32_t l = 0;
      if (ReadUserPaperSlotSize(context, slot, &w, &l)) {
        width = ToTenthMm(w);
        length = ToTenthMm(l);
      }
    }
    buffer[2 * i] = width;
    buffer[2 * i + 1] = length;
  });
}

int32_t ListResolutions(SettingsContext* context, int32_t* out, int kind) {
  if (context == nullptr) return 0;
  uint64_t askAll = 0;
  BroadcastModuleNotify(context, kNotifyListAllResolutions, &askAll);
  uint16_t id = kItemDstResolutionW;
  uint16_t current = static_cast<uint16_t>(GetItemValue(context, kItemDstResolutionW));
  const uint8_t* node = FindActiveItemNode(id, context);
  if (!IsUsable(node, current)) return FallBack(context, out, kind);
  if (BaseType(GetNodeRawUiType(node)) == kUiNumeric) {
    id = kItemDstResolutionBoth;
    node = FindActiveItemNode(id, context);
    if (!IsUsable(node, current)) return FallBack(context, out, kind);
  }
  if (BaseType(GetNodeRawUiType(node)) == kUiNumeric) return SingleResolution(out, kind, current);
  // A walk may end in the fall-back after entries were appended; the first
  // walk only counts, so nothing lands beyond what the count asks for.
  Appender counting{nullptr};
  if (!WalkResolutionOptions(context, id, node, askAll != 0, kind, &counting)) return FallBack(context, out, kind);
  if (out == nullptr) return counting.count;
  Appender list{out};
  WalkResolutionOptions(context, id, node, askAll != 0, kind, &list);
  return list.count;
}

int32_t ListResolutionIds(SettingsContext* context, int32_t* out) {
  return ListResolutions(context, out, kListResolutionIds);
}

int32_t GetLandscapeRotation(SettingsContext* context) {
  if (context == nullptr || context->model == nullptr) return 0;
  return static_cast<int32_t>(ModelNumber(context->model, kModelLandscapeRotation));
}

uint32_t GetPaperExtent(SettingsContext* context, int16_t* width, int16_t* length, int kind) {
  int32_t minimum[2] = {};
  int32_t maximum[2] = {};
  if (context == nullptr || !GetCustomPaperLimitsRaw(context, minimum, maximum)) return 0;
  const int32_t* chosen = kind == kExtentMinimum ? minimum : maximum;
  // The extents stay in 0.1 mm whatever the display unit: held within
  // the same limits converted the same way, so the hold never moves them
  // and the inch display unit cannot mix 0.01 inch limits into them.
  int32_t w = ToTenthMm(chosen[0]);
  int32_t l = ToTenthMm(chosen[1]);
  if (width != nullptr) *width = static_cast<int16_t>(w);
  if (length != nullptr) *length = static_cast<int16_t>(l);
  return (static_cast<uint32_t>(static_cast<uint16_t>(l)) << 16) | static_cast<uint16_t>(w);
}

int GetPaperExtentLong(SettingsContext* context, int32_t* width, int32_t* length, int maximum) {
  int32_t minimumSize[2] = {};
  int32_t maximumSize[2] = {};
  if (context == nullptr || !GetCustomPaperLimitsRaw(context, minimumSize, maximumSize)) return 0;
  const int32_t* chosen = maximum != 0 ? maximumSize : minimumSize;
  if (width != nullptr) *width = ToTenthMm(chosen[0]);
  if (length != nullptr) *length = ToTenthMm(chosen[1]);
  return 1;
}
