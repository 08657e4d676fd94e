// The escape string table of the rendering DLL: rows of an option code and
// a string id of the UI resource DLL, with a text that escape 122 fills
// from the table the interface DLL sends at the start of a document. The
// table is process-wide; its option codes and string ids never change, and
// its texts are written and read under the table's lock.
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int kResourceStringChars = 261;
// The row as the interface DLL sends it: option code, string id, text.
constexpr uint32_t kResourceStringRowBytes = 526;
constexpr uint32_t kResourceStringTextOffset = 4;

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
// Copies the texts of the rows lying wholly inside `input` (`size` bytes
// of rows as the interface DLL sends them) into the table's rows at the
// same positions, whatever option codes they carry; each text is cut at
// its row's end. Returns the rows copied (0 for a null input).
uint32_t CopyEscapeStringTable(const BYTE* input, uint32_t size);
// Copies the text of the option code's row into `out` of `chars`
// characters, terminated; false (out emptied when it has room) for a code
// the table does not hold.
bool GetEscapeStringText(uint16_t optionCode, WCHAR* out, uint32_t chars);
