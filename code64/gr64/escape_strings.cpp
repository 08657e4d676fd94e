// The escape string table.
#include "gr64/escape_strings.h"

namespace {

// The `{0, 0}` row must stay last, because FindEscapeString stops at the first option code of 0.
// The texts start zero-filled.
ResourceStringEntry g_escapeStrings[] = {
    {731, 15000, {}},
    {733, 15001, {}},
    {735, 15002, {}},
    {0, 0, {}},
};

}  // namespace

const ResourceStringEntry* GetEscapeStringTable() { return g_escapeStrings; }

// 0 is refused first because it is the end row's code.
const ResourceStringEntry* FindEscapeString(uint16_t optionCode) {
  if (optionCode == 0) return nullptr;
  for (const ResourceStringEntry* row = g_escapeStrings; row->optionCode != 0; ++row) {
    if (row->optionCode == optionCode) return row;
  }
  return nullptr;
}
