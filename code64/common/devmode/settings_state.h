// Applying a DEVMODE to a context under the caller's request flags (its
// steps are library/settings_apply.h), and the tests of whether a DEVMODE
// belongs to this driver and model.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// Request flags that ApplySettingsState tests (kept in the work area's
// request flags word until the next apply).
constexpr uint32_t kApplyFromUi = 0x4;
constexpr uint32_t kApplyRequest = 0x8;
constexpr uint32_t kApplyKeepLockPrnMethod = 0x10000;
constexpr uint32_t kApplyImageFormJob = 0x20000;
constexpr uint32_t kApplyKeepJobSupport = 0x400000;
constexpr uint32_t kApplyRequestToo = 0x2000000;
constexpr uint32_t kApplySettingsFile = 0x10000000;
constexpr uint32_t kApplyRewriteDevmode = 0x40000000;
// Groups of flags that switch a step on when any of their bits is set.
constexpr uint32_t kApplyGroundPatternGroup = 0x1023000C;
constexpr uint32_t kApplyLocksGroup = 0x0C220004;
constexpr uint32_t kApplyUiPluginGroup = 0x10220004;
constexpr uint32_t kApplyActionsGroup = 0x1D220004;

// Model functions that switch the plug-in steps on.
constexpr uint32_t kModelFunctionGroundPattern = 8;
constexpr uint32_t kModelFunctionUiPlugins = 10;

// Notification with a pointer to the request flags as a 64-bit value,
// sent to the feature modules after the merge is complete; and the two
// that let them rewrite the presets against the locks.
constexpr uint32_t kNotifySettingsApplied = 52;
constexpr uint32_t kNotifyLocksApplied = 60;
constexpr uint32_t kNotifyPresetsLocked = 59;

// Applies `devmode` (null: the context's own image again) to the context
// under `flags`; the caller's DEVMODE is only read. Without flag 0x8 or
// 0x2000000 nothing happens and the answer is 1. 0 when the context has no
// image or memory runs out (the request flags and item 1040 may then be
// written already), else 1. Runs the form of the DLL's table in force
// (GetLibraryOps), so every caller reaches the build's own steps.
int ApplySettingsState(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags);

// The belonging tests compare a DEVMODE (at least GetDevmodeSize bytes)
// with the library's model record; each is false for null.
// The seven header and private texts are within their lengths.
bool IsSettingsStateValid(const BYTE* image);
// Private signature, size and version, model code and sub-model.
bool IsSameModelSettings(const BYTE* image);
// Private signature, model code and sub-model (any size and version).
bool IsCompatibleSettings(const BYTE* image);
// Private signature and size, model code and sub-model (any version).
bool IsSameModelAndSize(const BYTE* image);
// The sub-model rule: a record sub-model of 0 or 1 asks for that
// xdmDriverType; any other record value accepts every one.
bool IsSubModelAccepted(uint32_t recordSubModel, uint8_t driverType);
