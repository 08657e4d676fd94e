// The escape string table.
#include "gr64/device/escape_strings.h"

#include <algorithm>
#include <cstring>
#include <mutex>

// 2 + 2 + 261 two-byte characters make 526 bytes.
static_assert(sizeof(ResourceStringEntry) == kResourceStringRowBytes, "a row is laid out as it is sent");

namespace {

// Rows that carry a text, the end row not counted; this caps how many sent rows are copied.
constexpr uint32_t kTableRows = 3;

// The {0, 0} row stops the scan in FindEscapeString.
ResourceStringEntry g_escapeStrings[] = {
    {731, 15000, {}},
    {733, 15001, {}},
    {735, 15002, {}},
    {0, 0, {}},
};

// Guards the texts: every PDEV of the process may receive escape 122.
std::mutex& EscapeStringLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

const ResourceStringEntry* GetEscapeStringTable() { return g_escapeStrings; }

const ResourceStringEntry* FindEscapeString(uint16_t optionCode) {
  if (optionCode == 0) return nullptr;
  for (const ResourceStringEntry* row = g_escapeStrings; row->optionCode != 0; ++row) {
    if (row->optionCode == optionCode) return row;
  }
  return nullptr;
}

uint32_t CopyEscapeStringTable(const BYTE* input, uint32_t size) {
  if (input == nullptr) return 0;
  // A partial row is dropped: 1100 bytes give 1100 / 526 = 2 rows, and 2000 bytes give 3 rather
  // than 3.8.
  uint32_t rows = std::min(size / kResourceStringRowBytes, kTableRows);
  std::lock_guard<std::mutex> guard(EscapeStringLock());
  for (uint32_t n = 0; n < rows; ++n) {
    WCHAR* text = g_escapeStrings[n].text;
    // Skips the sender's option code and string id and takes all 522 text bytes.
    std::memcpy(text, input + n * kResourceStringRowBytes + kResourceStringTextOffset, sizeof g_escapeStrings[n].text);
    // A sent text that fills all 261 characters gets its last one replaced by the terminator.
    text[kResourceStringChars - 1] = 0;
  }
  return rows;
}

bool GetEscapeStringText(uint16_t optionCode, WCHAR* out, uint32_t chars) {
  if (out == nullptr || chars == 0) return false;
  out[0] = 0;
  const ResourceStringEntry* row = FindEscapeString(optionCode);
  if (row == nullptr) return false;
  // The row is found without the lock because option codes never change; only reading the text
  // needs it.
  std::lock_guard<std::mutex> guard(EscapeStringLock());
  uint32_t n = 0;
  // Stops at chars - 1 to keep room for the terminator: with chars 4, at most 3 characters are
  // copied.
  for (; n + 1 < chars && n < kResourceStringChars && row->text[n] != 0; ++n) out[n] = row->text[n];
  out[n] = 0;
  return true;
}
