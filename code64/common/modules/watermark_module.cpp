// The watermark module.
#include "modules/watermark_module.h"

#include "context/context.h"
#include "files/settings_lists.h"
#include "items/items.h"
#include "items/item_ids.h"

namespace {

// Event code the watermark module answers; every other code returns 0.
constexpr uint16_t kEventSaveWaterMark = 327;

}  // namespace

int32_t WatermarkModuleEvent(SettingsContext* context, uint16_t code, void*) {
  if (code != kEventSaveWaterMark) return 0;
  // A null context or a switched-off watermark still returns 1, so the event counts as handled
  // with nothing saved.
  if (context == nullptr || GetOptionById(context, kItemFuncSelectWaterMark) == 0) return 1;
  ULONG_PTR entry = GetOptionById(context, kItemWmId);
  int count = CountStoredStamps(context);
  // Saves only an entry below the stored count: entry 3 of 3 stamps, or any entry when none are
  // stored, saves nothing.
  if (count > 0 && entry < static_cast<ULONG_PTR>(count)) SaveStampEntry(context, static_cast<int>(entry));
  return 1;
}
