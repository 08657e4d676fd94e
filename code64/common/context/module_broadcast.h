// The context's list of feature modules as every folder sees it: the row
// record, the list hung from the work area and the broadcasters that offer
// events and notifications to its rows, with the notification codes the
// settings core sends itself. Building and freeing the list from the static
// table belongs to the modules (modules/module_list.h).
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Handler shapes of a row. A handler returns non-zero when it claims the
// message; it answers only by writing into the parameter record and never
// frees it.
typedef int32_t (*ModuleEventHandler)(SettingsContext* context, uint16_t code, void* privateBlock);
typedef LRESULT (*ModuleDialogHandler)(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                       UINT message, WPARAM wParam, LPARAM lParam, void* privateBlock);
typedef int32_t (*ModuleNotifyHandler)(SettingsContext* context, uint32_t code, void* parameter,
                                       void* privateBlock);

// One row: the size of its private block (0: none), the block (null in the
// static table; a context's copy owns a zero-filled block of that size)
// and the three handlers (a null handler is skipped).
struct FeatureModule {
  int64_t privateSize;
  void* privateBlock;
  ModuleEventHandler event;
  ModuleDialogHandler dialog;
  ModuleNotifyHandler notify;
};

// The list hung from the work area: `count` rows, each a copy of a static
// row whose private block is the context's own.
struct FeatureModuleList {
  uint32_t count;
  FeatureModule* rows;
};

// Notification codes the settings core sends itself.
constexpr uint32_t kNotifyModulesLoaded = 1;
constexpr uint32_t kNotifyModulesFreeing = 2;
constexpr uint32_t kNotifySettingsLoaded = 11;
constexpr uint32_t kNotifyHookFlag = 12;
constexpr uint32_t kNotifyMergeSettled = 13;
constexpr uint32_t kNotifySnapshotPushed = 26;
constexpr uint32_t kNotifySnapshotRestored = 27;
constexpr uint32_t kNotifyFitPaperClass = 54;

// The context's list; null when it has none.
FeatureModuleList* GetFeatureModuleList(const SettingsContext* context);

// Offers the event to the rows' event handlers in row order until one
// returns non-zero; rows without a handler are skipped.
void BroadcastModuleEvent(SettingsContext* context, uint16_t code);
// The same with the notification handlers; answers travel only through
// `parameter`, so a sender initialises its answer field and reads it back.
void BroadcastModuleNotify(SettingsContext* context, uint32_t code, void* parameter);

// A word set to 1 offered to the feature modules with kNotifyHookFlag;
// the word afterwards (a module may clear it).
uint32_t QueryHookFlag(SettingsContext* context);
// Notification 11 (settings were loaded) and 13 (a merge was settled) to
// the feature modules, without parameter.
void NotifyHooksEvent11(SettingsContext* context);
void NotifyHooksEvent13(SettingsContext* context);
