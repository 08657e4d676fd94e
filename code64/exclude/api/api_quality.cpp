// Save and restore of the quality snapshot.
#include "api_quality.h"

#include <cstring>
#include <initializer_list>

#include "context/context.h"
#include "exclude/support/handle_tables.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/item_ids.h"

namespace {


// Answers the snapshot only when the context has an ApiState with a snapshot block and a real
// settings image. A placeholder image counts as no image, so save and restore then do nothing and
// answer 0.
BYTE* SnapshotOf(SettingsContext* context) {
  ApiState* state = GetApiState(context);
  if (state == nullptr || state->qualitySnapshot == nullptr || context->image == nullptr ||
      IsImagePlaceholder(context->image))
    return nullptr;
  return state->qualitySnapshot;
}

// An item the snapshot does not reach is left as it is.
void RestoreItem(SettingsContext* context, SettingItem* row, const BYTE* snapshot) {
  if (row == nullptr || GetItemAddressIn(snapshot, row) == nullptr) return;
  WriteItemValue(context, row, ReadItemValueIn(snapshot, row));
}

}  // namespace

int32_t SaveApiQuality(SettingsContext* context) {
  BYTE* snapshot = SnapshotOf(context);
  if (snapshot == nullptr) return 0;
  // The whole image is copied, not only the quality items, so the snapshot block must hold at
  // least GetSettingsImageSize bytes.
  std::memcpy(snapshot, context->image, GetSettingsImageSize());
  return 1;
}

int32_t RestoreApiQuality(SettingsContext* context) {
  BYTE* snapshot = SnapshotOf(context);
  if (snapshot == nullptr) return 0;
  if (context->items != nullptr) {
    // Only rows with a quality group bit (0x30) are put back. The three macro items follow
    // whatever their group, and RestoreItem passes over any that FindItem does not find.
    for (uint32_t i = 0; i < context->items->count; ++i) {
      SettingItem* row = &context->items->rows[i];
      if ((row->stateGroup & kQualityGroupMask) != 0) RestoreItem(context, row, snapshot);
    }
  }
  for (uint16_t id : {kItemPrintMacro, kItemBalanceMacro, kItemUseUserMacro})
    RestoreItem(context, FindItem(context, id), snapshot);
  return 1;
}
