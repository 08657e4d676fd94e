// The operations of the settings library that a DLL replaces with its own
// build: one small table, filled by each DLL when it loads.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

struct LibraryOps {
  // Builds a new default image for the context (the caller owns it).
  BYTE* (*createDefaultSettings)(SettingsContext* context, uint16_t kind);
  // Loads the printer's stored settings at open.
  int (*loadStoredSettingsOnOpen)(SettingsContext* context);
  // Frees the context's resource modules at close.
  void (*freeResourceDlls)(SettingsContext* context);
  // Writes the names and the common block of the private header.
  void (*writePrivateHeaderNames)(SettingsContext* context);
};

// The table in force; never null.
const LibraryOps* GetLibraryOps();
// Puts a DLL's table in force (copied); null puts the library's own back.
// An empty slot of the given table keeps the library's operation.
void SetLibraryOps(const LibraryOps* ops);
// The library's own operations.
const LibraryOps* GetDefaultLibraryOps();
