// The watermark module.
#include "modules/watermark_module.h"

#include "context/context.h"
#include "files/settings_lists.h"
#include "items/items.h"

namespace {

constexpr uint16_t kItemWaterMarkOn = 60;  // xdmFuncSelectWaterMark
constexpr uint16_t kItemWaterMarkId = 118;  // xdmWmID
constexpr uint16_t kEventSaveWaterMark = 327;

}  // namespace

int32_t WatermarkModuleEvent(SettingsContext* context, uint16_t code, void*) {
  if (code != kEventSaveWaterMark) return 0;
  if (context == nullptr || GetOptionById(context, kItemWaterMarkOn) == 0) return 1;
  ULONG_PTR entry = GetOptionById(context, kItemWaterMarkId);
  int count = ReadStampCount(context);
  if (count > 0 && entry < static_cast<ULONG_PTR>(count)) SaveStampEntry(context, static_cast<int>(entry));
  return 1;
}
