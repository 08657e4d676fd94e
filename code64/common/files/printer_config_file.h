// The printer configuration file ZT00C172.txt of the working folder: the
// printer's items of data block 2 in the section "TPLXPrnSection",
// refreshed by every plain save of a settings file; and the per-range
// transfers that also serve the printer's default section.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// With flag 0x8 the file is ZT00C172.txt of the working folder (nothing is
// written when that folder cannot be found); then the printer's section
// of it is written. 1 when the section was written, else 0.
int WritePrinterConfigFile(const WCHAR* path, uint32_t flags, SettingsContext* context);
// Writes ids 10001-10442 and 1496-1586 into "TPLXPrnSection" of the file;
// 1 when every item could be written.
int WritePrinterConfigSection(const WCHAR* path, uint32_t flags, SettingsContext* context);
// Reads (no flag 2) or writes (flag 2) items first to last under their key
// names in the section, one profile call each (the writes gathered in an
// IniKeyBatch, one section write when the file has no such section yet);
// the six font-list items
// travel as 0 and item 10386 as the lock summary, both put back after. 1
// when every item was transferred. `keyBuffer` (261 characters) is scratch.
// WriteItemRange runs the form in force of the table of replaceable
// operations; WriteItemRangeWorker is the library's.
int WriteItemRange(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section, WCHAR* keyBuffer,
                   uint16_t firstId, uint16_t lastId);
int WriteItemRangeWorker(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section,
                         WCHAR* keyBuffer, uint16_t firstId, uint16_t lastId);
