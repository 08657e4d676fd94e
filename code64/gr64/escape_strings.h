// The escape string table of the rendering DLL: rows of an option code and
// a string id of the UI resource DLL, with a text that escape 122 fills
// from the table the interface DLL sends at the start of a document. The
// table is process-wide; its option codes and string ids never change.
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int kResourceStringChars = 261;

// One row: option code (0 ends the table), string id, text.
struct ResourceStringEntry {
  uint16_t optionCode;
  uint16_t stringId;
  WCHAR text[kResourceStringChars];
};

// The table: the rows {731, 15000}, {733, 15001}, {735, 15002} and the end
// row; never null.
const ResourceStringEntry* GetEscapeStringTable();
// The row of an option code (the codes are those of xdmHFPageForm's
// options); null for 0 or a code the table does not hold.
const ResourceStringEntry* FindEscapeString(uint16_t optionCode);
