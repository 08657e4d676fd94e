// Opening and releasing settings contexts, the template they are copied
// from, and the library's attach and detach: the top of the library, which
// calls every folder that a new context is built from.
#include "library/context_open.h"

#include <cstring>
#include <string>

#include "rules/condition_eval.h"
#include "context/context_cache.h"
#include "devmode/saved_copy.h"
#include "files/font_lists.h"
#include "system/printer_names.h"
#include "description/description_list.h"
#include "description/description_loader.h"
#include "context/library_locks.h"
#include "context/library_memory.h"
#include "system/languages.h"
#include "context/library_ops.h"
#include "modules/module_list.h"
#include "context/printer_info.h"
#include "items/font_list_handles.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "win/kernel.h"

namespace {

// The one kind at or below kLastKindWithImage whose open skips GetDriverName, so its model lookup
// sees the driver name copied from the template's work area.
constexpr uint16_t kKindWithoutDriverName = 2;
// The bit of the batch-merger item that keeps a closing context out of the
// cache.
constexpr uint32_t kBatchMergerNoCache = 0x1;

// The template points at this all-zero work area, and BuildContext copies it over each new work
// area, so every field starts at zero before the open fills it.
const ContextWorkArea kZeroWorkArea = {};

// Only the value 1 adds kModeInSpoolerCall to an open; any other non-zero value acts like 0.
thread_local uint32_t gInSpoolerCall = 0;

// Copies the template's item rows field by field into a new table with a parallel array of extras;
// false on a failed allocation, with whatever was allocated already hung on the context for
// FreeContext.
bool CopyItemTable(SettingsContext* context, const ItemTemplateTable* source) {
  auto* table = static_cast<SettingItemTable*>(AllocZero(sizeof(SettingItemTable)));
  // Stored before the null check so that, when the rows or extras fail below, the table is still
  // reachable from the context and freed by the caller's FreeContext.
  context->items = table;
  if (table == nullptr) return false;
  table->count = source->count;
  table->rows = static_cast<SettingItem*>(AllocZero(source->count * sizeof(SettingItem)));
  table->extras = static_cast<SettingItemExtra*>(AllocZero(source->count * sizeof(SettingItemExtra)));
  if (table->rows == nullptr || table->extras == nullptr) return false;
  for (uint16_t i = 0; i < source->count; ++i) {
    const SettingItemTemplate& from = source->rows[i];
    SettingItem& to = table->rows[i];
    to.id = from.id;
    to.nameKey = from.nameKey;
    to.typeWord = from.typeWord;
    to.offset = from.offset;
    to.storageClass = from.storageClass;
    to.section = from.section;
    to.key = from.key;
    to.special = from.special;
    // Only the template's state bits survive the mask; notifyMask below always starts at 0, so a
    // new context carries no notification state from the template.
    to.stateGroup = from.stateGroup & kTemplateStateMask;
    // Row i and extras[i] stay paired, and FreeContext frees both arrays whole, so no extra is
    // ever freed on its own.
    to.extra = &table->extras[i];
    to.extra->optionMap = from.optionMap;
    to.extra->keyName = from.keyName;
    to.notifyMask = 0;
  }
  return true;
}

// Gives the context its own dialog records and control arrays; a template with no dialogs yields
// an empty table with null rows, which FreeContext's loop never touches.
bool CopyDialogTable(SettingsContext* context, const DialogTemplateTable* source) {
  auto* table = static_cast<DialogTable*>(AllocZero(sizeof(DialogTable)));
  context->dialogs = table;
  if (table == nullptr) return false;
  if (source->count == 0) return true;
  table->rows = static_cast<DialogRecord*>(AllocZero(source->count * sizeof(DialogRecord)));
  if (table->rows == nullptr) return false;
  // The count is set only after rows exist, so a failure in the rows allocation leaves count 0 and
  // FreeContext never indexes a null rows array.
  table->count = source->count;
  std::memcpy(table->rows, source->rows, source->count * sizeof(DialogRecord));
  // Until its own copy exists, no record points at the template's
  // controls, so a failure below frees only what this open allocated.
  for (uint16_t i = 0; i < table->count; ++i) table->rows[i].controls = nullptr;
  for (uint16_t i = 0; i < table->count; ++i) {
    const DialogRecord& from = source->rows[i];
    // A dialog with no controls, or a null control pointer, keeps the null set above.
    if (from.controlCount <= 0 || from.controls == nullptr) continue;
    size_t bytes = static_cast<size_t>(from.controlCount) * sizeof(ControlRecord);
    auto* controls = static_cast<ControlRecord*>(AllocZero(bytes));
    // Records after this one still hold null, so FreeContext frees only the arrays already copied.
    if (controls == nullptr) return false;
    std::memcpy(controls, from.controls, bytes);
    table->rows[i].controls = controls;
  }
  return true;
}

// The whole record is copied byte for byte, so the context's model can change without touching the
// template's.
bool CopyModelRecord(SettingsContext* context, const ModelRecord* source) {
  context->model = static_cast<ModelRecord*>(AllocZero(sizeof(ModelRecord)));
  if (context->model == nullptr) return false;
  std::memcpy(context->model, source, sizeof(ModelRecord));
  return true;
}

// A zero-filled block of the settings-image size; on failure the slot holds null.
bool AllocImageCopy(BYTE** slot) {
  *slot = static_cast<BYTE*>(AllocZero(GetSettingsImageSize()));
  return *slot != nullptr;
}

// Frees everything the context owns, in the order the blocks depend on
// one another; a half-built context has null in what it lacks.
void FreeContext(SettingsContext* context, bool freeImageFontLists, ContextStep beforeWorkFreed = nullptr) {
  // The modules hear notification 2 while the context is still whole.
  FreeFeatureModules(context);
  ContextWorkArea* work = context->work;
  if (work != nullptr) {
    FreeSnapshotFontLists(context);
    FreeMem(work->savedCopy);
    work->savedCopy = nullptr;
    FreeMem(work->shadowCopy);
    work->shadowCopy = nullptr;
  }
  // False on every failed build and for close types other than 0, 4 and kCloseFree, where the
  // cache keeps the lists.
  if (freeImageFontLists) FreeSettingsFontLists(context);
  GetLibraryOps()->freeResourceDlls(context);
  if (context->description != nullptr) DestroyEvalStack(context);
  if (context->items != nullptr) {
    FreeMem(context->items->extras);
    FreeMem(context->items->rows);
    FreeMem(context->items);
  }
  // The shared table belongs to every context that holds it and is never freed here.
  if (context->dialogs != nullptr && context->dialogs != GetSharedDialogTable()) {
    for (uint16_t i = 0; i < context->dialogs->count; ++i) FreeMem(context->dialogs->rows[i].controls);
    FreeMem(context->dialogs->rows);
    FreeMem(context->dialogs);
  }
  FreeMem(context->model);
  // The placeholder is the template's block, never a context's own, so it is left alone; the field
  // is nulled either way.
  if (!IsImagePlaceholder(context->image)) FreeMem(context->image);
  context->image = nullptr;
  if (work != nullptr) {
    for (BYTE*& snapshot : work->snapshots) FreeMem(snapshot);
    FreeAllFontListBlocks(context);
    // The step runs while the work area and the context are still allocated.
    if (beforeWorkFreed != nullptr) beforeWorkFreed(context);
  }
  FreeMem(work);
  FreeMem(context);
}

// Builds a new context; null when a block cannot be allocated or the
// description cannot be loaded.
SettingsContext* BuildContext(HANDLE printer, HANDLE printer2, uint16_t openFlags, uint32_t openMode,
                              const PRINTER_INFO_2W* info, DialogTableUse dialogUse,
                              ContextStep beforeFirstSnapshot) {
  auto* context = static_cast<SettingsContext*>(AllocZero(sizeof(SettingsContext)));
  if (context == nullptr) return nullptr;
  const ContextTemplate* source = GetContextTemplate();
  context->printer = printer;
  context->printer2 = printer2;
  // These four tables are shared with the template by pointer and are never freed by FreeContext.
  context->itemNames = source->itemNames;
  context->valueNames = source->valueNames;
  context->resourceSymbols = source->resourceSymbols;
  context->messages = source->messages;
  // Reads before the image is built give 0; writes to it do nothing.
  context->image = const_cast<BYTE*>(source->imagePlaceholder);

  // A shared table needs no allocation, so only the own-copy case can fail here.
  bool dialogsTaken = true;
  if (dialogUse == DialogTableUse::kShared) {
    context->dialogs = GetSharedDialogTable();
  } else {
    dialogsTaken = CopyDialogTable(context, source->dialogs);
  }
  // The item table is copied first even if the dialog copy failed; all three failures end in the
  // same FreeContext, which frees whatever part was built.
  if (!CopyItemTable(context, source->items) || !dialogsTaken || !CopyModelRecord(context, source->model)) {
    FreeContext(context, false);
    return nullptr;
  }
  context->work = static_cast<ContextWorkArea*>(AllocZero(sizeof(ContextWorkArea)));
  if (context->work == nullptr) {
    FreeContext(context, false);
    return nullptr;
  }
  ContextWorkArea* work = context->work;
  // The template's work area overwrites the zero block, so fields set below start from the
  // template's values.
  std::memcpy(work, source->workArea, sizeof(ContextWorkArea));

  // The printer info is cached before the snapshots and the driver-name lookup, and the snapshots
  // are allocated one by one; a failure on any one frees the whole context.
  CachePrinterInfo(info, context);
  for (BYTE*& snapshot : work->snapshots) {
    if (!AllocImageCopy(&snapshot)) {
      FreeContext(context, false);
      return nullptr;
    }
  }
  // Each flag defaults to 1 and is cleared only when its open flag is given.
  work->mutexFlag = (openFlags & kOpenNoMutex) ? 0 : 1;
  work->adminCheckFlag = (openFlags & kOpenNoAdminCheck) ? 0 : 1;
  uint16_t kind = openFlags & kOpenKindMask;
  work->contextKind = kind;
  work->openMode = openMode;
  // For example kind 1 fetches the driver name, while kind 2 and any kind above kLastKindWithImage
  // do not.
  if (kind <= kLastKindWithImage && kind != kKindWithoutDriverName) GetDriverName(context);
  const ModelNameEntry* model = FindModelByName(context, work->driverName);
  // With no model matching the driver name, the model flags are 0.
  work->modelFlags = model != nullptr ? model->flags : 0;
  GetLibraryOps()->copyHelpLanguageCode(context);
  if (!AllocImageCopy(&work->savedCopy) || !AllocImageCopy(&work->shadowCopy)) {
    FreeContext(context, false);
    return nullptr;
  }
  if (!LoadFeatureModules(context)) {
    FreeContext(context, false);
    return nullptr;
  }

  // These kinds get no description, no evaluator stack and no image: the placeholder is dropped,
  // and the context is returned with its work area and modules only.
  if (kind > kLastKindWithImage) {
    context->image = nullptr;
    return context;
  }
  context->description = LoadDescription(context);
  if (context->description == nullptr) {
    FreeContext(context, false);
    return nullptr;
  }
  // Conditions are never evaluated without a stack: no stack, no context.
  if (CreateEvalStack(context) != 0) {
    FreeContext(context, false);
    return nullptr;
  }
  // Built through the ops table, so a DLL that replaced the operation supplies the default image.
  BYTE* image = GetLibraryOps()->createDefaultSettings(context, kind);
  if (image == nullptr) {
    FreeContext(context, false);
    return nullptr;
  }
  context->image = image;
  // Kind 0 always loads stored settings; every other kind loads them only with kOpenLoadStored.
  if (kind == 0 || (openFlags & kOpenLoadStored)) GetLibraryOps()->loadStoredSettingsOnOpen(context);
  // The step sees the loaded image before SaveSettingsSnapshot records it, so its changes become
  // part of the first snapshot.
  if (beforeFirstSnapshot != nullptr) beforeFirstSnapshot(context);
  SaveSettingsSnapshot(context);
  return context;
}

}  // namespace

// Built on the first call as a function-local static; every later call returns the same template.
const ContextTemplate* GetContextTemplate() {
  static const ContextTemplate kTemplate = {
      GetItemTemplateTable(), GetDialogTemplateTable(), GetItemNameTable(), GetValueNameTable(),
      GetResourceSymbolTable(), GetMessageTable(), GetModelRecord(), GetImagePlaceholder(), &kZeroWorkArea,
  };
  return &kTemplate;
}

// Holds the template's count and rows without copying, so every context that shares it sees the
// same records.
DialogTable* GetSharedDialogTable() {
  // The records are only read through it: the contexts that share it
  // never change a dialog or control record.
  static DialogTable table = {GetDialogTemplateTable()->count,
                              const_cast<DialogRecord*>(GetDialogTemplateTable()->rows)};
  return &table;
}

SettingsContext* OpenSettingsContext(HANDLE printer, HANDLE printer2, void* reserved, uint32_t openMode) {
  // Goes through the ops table, so a DLL that replaced createSettingsContext also serves this
  // shorter call.
  return GetLibraryOps()->createSettingsContext(printer, printer2, reserved, 0, openMode, 0, nullptr);
}

SettingsContext* CreateSettingsContext(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                       uint32_t openMode, int32_t subMode, const PRINTER_INFO_2W* info) {
  return CreateSettingsContextWith(printer, printer2, reserved, openFlags, openMode, subMode, info,
                                   DialogTableUse::kOwnCopy);
}

SettingsContext* CreateSettingsContextWith(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                           uint32_t openMode, int32_t subMode, const PRINTER_INFO_2W* info,
                                           DialogTableUse dialogUse) {
  return CreateSettingsContextWithStep(printer, printer2, reserved, openFlags, openMode, subMode, info, dialogUse,
                                       nullptr);
}

SettingsContext* CreateSettingsContextWithStep(HANDLE printer, HANDLE printer2, void* /*reserved*/,
                                               uint16_t openFlags, uint32_t openMode, int32_t subMode,
                                               const PRINTER_INFO_2W* info, DialogTableUse dialogUse,
                                               ContextStep beforeFirstSnapshot) {
  if (gInSpoolerCall == 1) openMode |= kModeInSpoolerCall;
  // Fetched only when the caller gave no info; ScopedMem frees it on return, so neither the cache
  // lookup nor the build may keep the pointer.
  ScopedMem fetched(info == nullptr ? GetPrinterInfo(printer, kPrinterInfoLevel2) : nullptr);
  if (info == nullptr) info = static_cast<const PRINTER_INFO_2W*>(fetched.get());
  // A rendering open looks up and builds as kModeRenderingKept, so both modes match the same
  // cached contexts.
  if (openMode == kModeRendering) openMode = kModeRenderingKept;

  SettingsContext* cached = FindCachedContext(printer, openFlags, openMode, subMode, info);
  if (cached != nullptr) {
    // The handles of the caller that closed it may be closed by now.
    cached->printer = printer;
    cached->printer2 = printer2;
    return cached;
  }
  // Only a newly built context runs beforeFirstSnapshot; a cached one is returned above without
  // it.
  return BuildContext(printer, printer2, openFlags, openMode, info, dialogUse, beforeFirstSnapshot);
}

void CloseSettingsContext(SettingsContext* context) {
  // Goes through the ops table with type 0, so a replaced release also serves this call.
  GetLibraryOps()->releaseSettingsContext(context, kCloseToCache2);
}

void ReleaseSettingsContext(SettingsContext* context, uint16_t closeType) {
  ReleaseSettingsContextWith(context, closeType, nullptr);
}

void ReleaseSettingsContextWith(SettingsContext* context, uint16_t closeType, ContextStep beforeWorkFreed) {
  if (context == nullptr) return;
  SettingsContext* toFree = context;
  bool freeImageFontLists = true;
  // For types 0 and 4, CacheContext returns the context to free, either an evicted one or null,
  // and its image font lists are freed with it; other cache types free the evicted one but keep
  // its font lists.
  if (closeType == kCloseToCache2 || closeType == kCloseToCache1) {
    // A context whose batch-merger item asks for it is freed, not cached.
    bool keptOut = (GetItemValue(context, kItemBatchMerger) & kBatchMergerNoCache) != 0;
    // When kept out, toFree stays the closing context and it is freed with its font lists.
    if (!keptOut) toFree = CacheContext(context, closeType);
  } else if (closeType != kCloseFree) {
    toFree = CacheContext(context, closeType);
    freeImageFontLists = false;
  }
  if (toFree != nullptr) FreeContext(toFree, freeImageFontLists, beforeWorkFreed);
}

void AttachSettingsLibrary() { InitLibraryLocks(); }

void DetachSettingsLibrary() {
  // Cached contexts are freed before the descriptions, so none is left holding a freed
  // description; the locks go last.
  PurgeContextCache(1);
  FreeAllDescriptions();
  TermLibraryLocks();
}

void SetInSpoolerCallFlag(uint32_t value) { gInSpoolerCall = value; }

uint32_t GetInSpoolerCallFlag() { return gInSpoolerCall; }
