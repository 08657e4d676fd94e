// The interface DLL's own feature-module table: the library's ten rows, in
// the same order and with the same private blocks and event and notify
// handlers, whose dialog slots the feature dialogs of this DLL fill.
#pragma once

struct FeatureModule;

// The ten rows; stores the row count in `count` when it is given. The
// table is constant and owned by the DLL.
const FeatureModule* GetInterfaceFeatureModuleTable(int* count);
