// The rendering DLL's own settings functions: the reduced UI type and the
// command-node lookup of the PJL expansion, the print-log file name from
// printer data, the bidi-valid flag refreshed at a document start, and the
// chain of output DLL names of the output binding.
#pragma once

#include <cstdint>

#include "outside/plugin_list.h"
#include "win/types.h"

struct SettingsContext;

// The chain of output DLL names: the filters' install paths in list
// order, then the output DLL, then a null entry; `count` includes the null
// entry. Every string, the array and the record are separate blocks of the
// global heap; FreePluginNameList frees it.
using FilterChain = PluginNameList;

// The low byte of the type word of the item's description node (the
// lookup of GetItemUiType): PickPage, PickSlot and FontTbl answer 1 like
// PickOne, TypeUnknown 0; 0 without a node.
uint16_t GetItemUiTypeLowByte(uint16_t id, SettingsContext* context);
// The first node of the description's item list whose name key is
// `nameKey` and whose second key is `secondKey` or whose type word has bit
// 0x1000; null when none or without a description.
const uint8_t* FindCommandNode(uint16_t nameKey, uint16_t secondKey, SettingsContext* context);
// Reads the printer data value "LogFileName" into `size` bytes of
// `buffer`: 1 when the spooler answered ERROR_SUCCESS, else 0 (also for a
// null buffer or size 0). The buffer holds whatever the call left in it;
// callers bound the text. The last-error code is not set here.
int ReadLogFileNameData(WCHAR* buffer, uint32_t size, SettingsContext* context);
// xdmBiDirect (731) := 1 when the stored bidi flag is set, else 0: bit 0
// of printer data "BidiFlag" when item 735 is 1 or the cache ZT00C171.ini
// has no "BidiFlag" for the printer, else the cache's flag. No query, and
// nothing written but the item.
void RefreshBidiDataValid(SettingsContext* context);
// A new chain of the filters' install paths (entries without one are
// skipped; no list gives none), the output DLL name and a null entry.
// Null without an output DLL name or when memory runs out (nothing is
// then left allocated).
FilterChain* BuildFilterChain(const PluginList* list, const char* outputDll);
