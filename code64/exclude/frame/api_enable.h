// Building and releasing a TPLXDrv handle: the enabling sequence from the
// version check to the registered handle, and the release that frees the
// per-handle state and the context.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Bytes of one chapter entry of the work area's chapter array.
constexpr uint32_t kChapterEntryBytes = 38;
// The quality entry of the interface itself, registered at enabling.
constexpr int kApiQualityEntry = 128;

// Runs the whole enabling sequence for the printer: the new handle, or 0
// when any step fails (nothing then stays allocated and no printer open).
uint32_t EnableApiHandle(const char* printerName);
// Frees the handle's ApiState, closes its context and purges the context
// cache at once; nothing for a null context.
void ReleaseApiContext(SettingsContext* context);
// Registers the interface's quality entry 128 in the printer's section of
// the model settings file: the file of entry 0 with the character before
// its last dot replaced by "y" (nothing when no character precedes the
// dot), and its name from string 922 of the UI resource DLL.
void RegisterApiQualityEntry(SettingsContext* context);
// Makes the settings file's working stamp entry 256 from stamp 0 (its text
// emptied) when the file has none; the settings are left as they were.
void EnsureWorkingStampEntry(SettingsContext* context);
