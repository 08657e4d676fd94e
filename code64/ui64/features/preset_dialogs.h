// The custom-settings dialogs, feature module 0 of the interface DLL: the
// preset combo, name edit and maintenance button of every tab, the preset
// tab with its icon list and buttons, the maintenance dialog (move, delete,
// refresh, import, name and comment) and the save dialog's name checks.
#pragma once

#include <cstdint>

#include "ui64/sheet/custom_settings.h"
#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// The prefix of the save dialog's suggested name (a string id of the UI
// resource DLL). The messages of a full list and of a name another custom
// setting has are the custom settings' own (custom_settings.h).
constexpr uint16_t kStringPresetCopyPrefix = 564;

// The popup menu of the preset tab's icon list and its two commands
// (change the settings, manage the custom settings).
constexpr uint16_t kMenuPresetList = 20001;
constexpr uint16_t kCommandPresetChange = 20002;
constexpr uint16_t kCommandPresetMaintain = 20003;

// Change-word bits read here: the items depending on the control whose id
// is the change word's low 16 bits are to be refreshed on the preset tab.
constexpr uint32_t kChangeRefreshFollowers = 0x20000000;

// The dialog slot of feature module 0: every page and control message of
// the custom-settings controls. 1 when handled, else 0.
LRESULT PresetDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam, void* privateBlock);
// The notification slot of feature module 0: answers notification 3 (may
// the control be enabled) for the maintenance dialog's buttons by the
// selected entry and the number of custom settings; 1 when answered, 0
// for every other control and code.
int32_t PresetNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);
