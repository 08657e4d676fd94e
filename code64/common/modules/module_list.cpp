// The context's feature-module list and its broadcasters.
#include "modules/module_list.h"

#include <cstring>

#include "context/context.h"
#include "context/library_ops.h"
#include "modules/feature_modules.h"
#include "context/library_memory.h"
#include "modules/preset_cache.h"

namespace {

void FreeRows(FeatureModule* rows, uint32_t count) {
  if (rows == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) FreeMem(rows[i].privateBlock);
  FreeMem(rows);
}

// Copies the rows and gives each its own private block; null when any
// block cannot be allocated, so a list never holds a row without its block.
FeatureModule* CopyRows(const FeatureModule* source, uint32_t count) {
  auto* rows = static_cast<FeatureModule*>(AllocZero(count * sizeof(FeatureModule)));
  if (rows == nullptr) return nullptr;
  std::memcpy(rows, source, count * sizeof(FeatureModule));
  for (uint32_t i = 0; i < count; ++i) rows[i].privateBlock = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    if (rows[i].privateSize <= 0) continue;
    rows[i].privateBlock = AllocZero(static_cast<size_t>(rows[i].privateSize));
    if (rows[i].privateBlock == nullptr) {
      FreeRows(rows, count);
      return nullptr;
    }
  }
  return rows;
}

void ClearChapterEntries(ContextWorkArea* work) {
  work->chapterEntries = nullptr;
  work->chapterCount = 0;
}

}  // namespace

int LoadFeatureModules(SettingsContext* context) {
  // The table of the DLL in force: the interface DLL gives its feature
  // dialogs their rows' dialog slots.
  int count = 0;
  const FeatureModule* table = GetLibraryOps()->getFeatureModuleTable(&count);
  return LoadFeatureModuleRows(context, table, count);
}

int LoadFeatureModuleRows(SettingsContext* context, const FeatureModule* rows, int count) {
  if (context == nullptr || context->work == nullptr) return 0;
  if (context->work->featureModules != nullptr) FreeFeatureModules(context);
  FreeMem(context->work->chapterEntries);
  ClearChapterEntries(context->work);
  // Slots packed while an earlier list could not be built are freed too.
  ManagePresetCache(context, nullptr, kPresetCacheFree);

  auto* list = static_cast<FeatureModuleList*>(AllocZero(sizeof(FeatureModuleList)));
  if (list == nullptr) return 0;
  context->work->featureModules = list;
  if (rows == nullptr || count <= 0) return 1;
  list->rows = CopyRows(rows, static_cast<uint32_t>(count));
  if (list->rows == nullptr) return 0;
  list->count = static_cast<uint32_t>(count);
  BroadcastModuleNotify(context, kNotifyModulesLoaded, nullptr);
  return 1;
}

void FreeFeatureModules(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  ContextWorkArea* work = context->work;
  FreeMem(work->chapterEntries);
  ClearChapterEntries(work);
  ManagePresetCache(context, nullptr, kPresetCacheFree);

  FeatureModuleList* list = GetFeatureModuleList(context);
  if (list == nullptr) return;
  BroadcastModuleNotify(context, kNotifyModulesFreeing, nullptr);
  FreeRows(list->rows, list->count);
  FreeMem(list);
  work->featureModules = nullptr;
}
