// Bringing the printer's copy of a shipped settings file up to date from
// the shipped file.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Migration flag: bring paper values to the user's locale (sub-model 1).
constexpr uint32_t kMigrateLocalePaper = 0x4;
// Added to the caller's flags for the read and the write of the settings.
constexpr uint32_t kMigrateTransferFlag = 0x2000;

// Copies the "condition" and "disable" sections and "Readonly" of the
// source into the target, reads the source's settings through the
// description's rules and writes them into the target, and with flag 4 on
// a sub-model 1 model brings "xdmBodyPrint" and "xdmPfectBindFinSize" to
// the locale default paper. The context's settings and change word are as
// before. Without a source file, with the source as the target or without
// memory nothing happens.
void MigrateSettingsFile(const WCHAR* target, const WCHAR* source, uint32_t flags, SettingsContext* context);
