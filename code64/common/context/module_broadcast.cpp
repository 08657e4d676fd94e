// The broadcasters of the context's feature-module list.
#include "context/module_broadcast.h"

#include "context/context.h"

FeatureModuleList* GetFeatureModuleList(const SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  // The list is kept untyped in the work area, so this cast relies on the work area's
  // featureModules holding a FeatureModuleList.
  return static_cast<FeatureModuleList*>(context->work->featureModules);
}

void BroadcastModuleEvent(SettingsContext* context, uint16_t code) {
  FeatureModuleList* list = GetFeatureModuleList(context);
  if (list == nullptr || list->rows == nullptr) return;
  for (uint32_t i = 0; i < list->count; ++i) {
    const FeatureModule& row = list->rows[i];
    // The first handler that returns non-zero claims the event and ends the loop, so rows later in
    // the list never see it; row order is priority.
    if (row.event != nullptr && row.event(context, code, row.privateBlock) != 0) return;
  }
}

void BroadcastModuleNotify(SettingsContext* context, uint32_t code, void* parameter) {
  FeatureModuleList* list = GetFeatureModuleList(context);
  if (list == nullptr || list->rows == nullptr) return;
  for (uint32_t i = 0; i < list->count; ++i) {
    const FeatureModule& row = list->rows[i];
    // Same stop rule as events; since the broadcast returns nothing, a sender learns of a claim
    // only through what the handler wrote into `parameter`.
    if (row.notify != nullptr && row.notify(context, code, parameter, row.privateBlock) != 0) return;
  }
}

uint32_t QueryHookFlag(SettingsContext* context) {
  // The answer is a full record word; the chapter module writes all of it.
  uint64_t flag = 1;
  // With a null context no module is asked and the answer stays 1.
  if (context != nullptr) BroadcastModuleNotify(context, kNotifyHookFlag, &flag);
  // Only the low 32 bits of the word are returned.
  return static_cast<uint32_t>(flag);
}

void NotifyHooksEvent11(SettingsContext* context) { BroadcastModuleNotify(context, kNotifySettingsLoaded, nullptr); }

void NotifyHooksEvent13(SettingsContext* context) { BroadcastModuleNotify(context, kNotifyMergeSettled, nullptr); }
