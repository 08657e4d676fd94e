// Resolution lists from the description and the resolution table lookups.
#include "description/description_resolutions.h"

#include "context/context.h"
#include "context/model.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/module_list.h"
#include "items/name_tables.h"
#include "rules/condition_eval.h"

namespace {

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

// The context's value-name tables.
NameTables ValueTables(const SettingsContext* context) {
  return NameTables{context->itemNames, context->valueNames, context->resourceSymbols, context->messages, 0,
                    nullptr};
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
  NameTables tables = ValueTables(context);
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

const ResolutionEntry* FindResolutionById(uint16_t id) {
  if (id == 0) return nullptr;
  for (const ResolutionEntry* row = GetResolutionTable(); row->id != 0; ++row) {
    if (row->id == id) return row;
  }
  return nullptr;
}

uint16_t FindResolutionId(uint16_t xDpi, uint16_t yDpi) {
  if (xDpi == 0 || yDpi == 0) return 0;
  for (const ResolutionEntry* row = GetResolutionTable(); row->id != 0; ++row) {
    if (row->xDpi == xDpi && row->yDpi == yDpi) return row->id;
  }
  return 0;
}

uint16_t FindResolutionIdByX(uint16_t xDpi) {
  for (const ResolutionEntry* row = GetResolutionTable(); row->id != 0; ++row) {
    if (row->xDpi == xDpi) return row->id;
  }
  return 0;
}

uint16_t FindNextResolutionIdByX(uint16_t xDpi, uint16_t id) {
  const ResolutionEntry* row = FindResolutionById(id);
  if (row == nullptr) return 0;
  for (++row; row->id != 0; ++row) {
    if (row->xDpi == xDpi) return row->id;
  }
  return 0;
}
