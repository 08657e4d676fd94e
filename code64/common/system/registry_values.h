// Registry values the driver reads under HKEY_LOCAL_MACHINE: its own key
// SOFTWARE\ZANTO\TplxDrv, any key a caller names, and the marks of the
// package's companion tools.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

constexpr char16_t kDriverRegistryKey[] = u"SOFTWARE\\ZANTO\\TplxDrv";

// Companion tools known to IsCompanionToolInstalled.
constexpr int kCompanionBatchMerger = 2;
constexpr int kCompanionPreview = 8;

// Reads a value of SOFTWARE\ZANTO\TplxDrv, whatever its type, into
// `buffer` of `byteSize` bytes: true when the key opens and the value is
// read whole.
bool ReadTPLXDrvRegistry(const WCHAR* valueName, void* buffer, uint32_t byteSize);
// The same for any key of HKEY_LOCAL_MACHINE.
bool ReadRegistryValue(const WCHAR* key, const WCHAR* valueName, void* buffer, uint32_t byteSize);
// True when the companion tool is installed: tool 2 when "INSTALL_COUNT"
// of Software\ZANTO\ToolSuite\BatchMerger, tool 8 when "VERSION" of
// Software\ZANTO\ToolSuite\Preview reads (at most 4 bytes) as non-zero;
// false for any other tool. The context is not used.
bool IsCompanionToolInstalled(int tool, SettingsContext* context);
