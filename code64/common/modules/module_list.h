// Each context's own list of feature modules: a copy of the static table
// with a private block per row, built at open and freed at release, and the
// two broadcasters that offer events and notifications to it.
#pragma once

#include <cstdint>

struct FeatureModule;
struct SettingsContext;

// The list hung from the work area: `count` rows, each a copy of a static
// row whose private block is the context's own.
struct FeatureModuleList {
  uint32_t count;
  FeatureModule* rows;
};

// Builds the context's list from the table of the DLL in force (the
// library's static table unless a DLL gives its own): clears the chapter
// entries, frees the preset caches, copies the rows with zero-filled
// private blocks and sends notification 1. 1 on success; 0 when memory
// runs out, and then the list is empty (or missing) and every broadcast
// does nothing.
int LoadFeatureModules(SettingsContext* context);
// The same from the given rows (for tests and for builds with rows of their
// own); a list the context already has is freed first. The rows are copied.
int LoadFeatureModuleRows(SettingsContext* context, const FeatureModule* rows, int count);
// Frees the chapter entries and the preset caches; with a list, sends
// notification 2, then frees the private blocks, the rows and the list.
void FreeFeatureModules(SettingsContext* context);

// The context's list; null when it has none.
FeatureModuleList* GetFeatureModuleList(const SettingsContext* context);

// Offers the event to the rows' event handlers in row order until one
// returns non-zero; rows without a handler are skipped.
void BroadcastModuleEvent(SettingsContext* context, uint16_t code);
// The same with the notification handlers; answers travel only through
// `parameter`, so a sender initialises its answer field and reads it back.
void BroadcastModuleNotify(SettingsContext* context, uint32_t code, void* parameter);

// The notification that asks the modules for the hook flag.
constexpr uint32_t kNotifyHookFlag = 12;
// A word set to 1 offered to the feature modules with kNotifyHookFlag;
// the word afterwards (a module may clear it).
uint32_t QueryHookFlag(SettingsContext* context);
// Notification 11 (settings were loaded) and 13 (a merge was settled) to
// the feature modules, without parameter.
void NotifyHooksEvent11(SettingsContext* context);
void NotifyHooksEvent13(SettingsContext* context);
