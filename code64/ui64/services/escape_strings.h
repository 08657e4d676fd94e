// The resource-string table the interface DLL hands the rendering DLL with
// private escape 122 at the start of every document: three texts of the
// module named like the help file, which the rendering DLL writes into
// the job under their option codes.
#pragma once

#include <cstdint>

#include "win/types.h"

// The escape that carries the table.
constexpr int kEscapeResourceStrings = 122;
// Characters of an entry's text, terminator included.
constexpr int kResourceStringChars = 261;

// One entry; the rendering DLL reads this layout. Option code 0 ends the
// table.
struct ResourceStringEntry {
  uint16_t optionCode;
  uint16_t stringId;
  WCHAR text[kResourceStringChars];
};
static_assert(sizeof(ResourceStringEntry) == 526);

// Entries of the table, the zero entry included, and its size in bytes.
constexpr int kResourceStringEntries = 4;
constexpr int kResourceStringTableBytes = kResourceStringEntries * static_cast<int>(sizeof(ResourceStringEntry));
static_assert(kResourceStringTableBytes == 2104);

// Fills `table` (kResourceStringEntries entries) with the option codes and
// string ids in their order and each text loaded from `module` (cut to
// 260 characters; empty without the module or the string), then the zero
// entry.
void FillResourceStringTable(HMODULE module, ResourceStringEntry* table);

// Fills a table of the call's own from the printer's help-named module
// and sends it to the DC with escape 122; the module is freed afterwards.
// The escape's answer is not used.
void SendResourceStringTable(HANDLE printer, HDC dc);
