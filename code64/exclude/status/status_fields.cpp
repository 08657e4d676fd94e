// Fields of the caller's status structures.
#include "status_fields.h"

#include <cstring>
#include <vector>

#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "devmode/value_validation.h"
#include "items/byte_fields.h"
#include "items/item_table.h"
#include "items/items.h"
#include "status_get.h"
#include "status_table.h"
#include "exclude/support/tplx_api.h"
#include "win/strings.h"

namespace {

// Room for the longest text item the handlers write (the overlay path).
constexpr size_t kItemTextChars = 1024;

}  // namespace

// Reads a fixed-size 8-bit field: strnlen stops at the first NUL or at fieldBytes, so an 8-byte
// field holding "ABC" then NULs gives "ABC", and one with no NUL gives all 8 bytes; a null record
// gives an empty text.
std::string StatusFieldText(const void* record, size_t offset, size_t fieldBytes) {
  if (record == nullptr) return {};
  const char* field = static_cast<const char*>(record) + offset;
  return std::string(field, strnlen(field, fieldBytes));
}

int HasControlBytes(const std::string& text) {
  for (char c : text) {
    // Read as unsigned so bytes 0x80 and above, which a signed char would make negative, are not
    // taken for control bytes; tab and line breaks count as control bytes.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return 1;
  }
  return 0;
}

int IsDecimalText(const std::string& text) {
  for (char c : text) {
    // No sign, space or decimal point passes, so "-1" and "1.5" give 0.
    if (c < '0' || c > '9') return 0;
  }
  return 1;
}

int SetItemAnsiText(SettingsContext* context, uint16_t item, const std::string& text) {
  SettingItem* row = context != nullptr ? FindItem(context, item) : nullptr;
  if (row == nullptr) return 0;
  // One slot per input byte plus a NUL; the conversion below is capped at text.size() characters,
  // so the slot at index chars always exists for the terminator.
  std::vector<WCHAR> wide(text.size() + 1, 0);
  if (!text.empty()) {
    int chars = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(text.size()));
    // A failed conversion stores nothing and gives 0.
    if (chars <= 0) return 0;
    wide[static_cast<size_t>(chars)] = 0;
  }
  return SetItemString(context, row, wide.data()) != nullptr ? 1 : 0;
}

std::string GetItemAnsiText(SettingsContext* context, uint16_t item) {
  SettingItem* row = context != nullptr ? FindItem(context, item) : nullptr;
  if (row == nullptr) return {};
  std::vector<WCHAR> wide(kItemTextChars + 1, 0);
  // An item whose ItemSize exceeds kItemTextChars is refused before GetItemString fills the fixed
  // buffer.
  if (ItemSize(row->typeWord) > kItemTextChars) return {};
  if (GetItemString(context, row, wide.data()) == nullptr) return {};
  int length = 0;
  while (wide[static_cast<size_t>(length)] != 0) ++length;
  if (length == 0) return {};
  // Two bytes per wide character, since a double-byte code page can turn one character into two
  // bytes; the last byte is kept out of the conversion's limit.
  std::vector<char> ansi(static_cast<size_t>(length) * 2 + 1, 0);
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, ansi.data(), static_cast<int>(ansi.size()) - 1,
                                  nullptr, nullptr);
  if (bytes <= 0) return {};
  // With an explicit input length the conversion writes no NUL, so `bytes` is the exact text
  // length.
  return std::string(ansi.data(), static_cast<size_t>(bytes));
}

uint32_t SetRecordVersion(SettingsContext* context, uint32_t statusId, const void* record) {
  if (record == nullptr) return 0;
  uint32_t count = 0;
  const StatusVersionEntry* table = GetStatusVersionTable(statusId, &count);
  // A table with fewer than two entries gives 0 without setting a last error.
  if (table == nullptr || count < 2) return 0;
  uint32_t version = GetStatusU32(record, 0);
  // A newer caller version is read as the newest known: with count 3, a caller's version 5 becomes
  // 2.
  if (version >= count) version = count - 1;
  if (table[version].size == 0 || static_cast<uint32_t>(GetApiVersion()) < table[version].minApiVersion) {
    SetApiLastError(context, kApiErrorVersion);
    return 0;
  }
  return version;
}

bool IsItemValueAccepted(SettingsContext* context, uint16_t item, ULONG_PTR value) {
  // Only an answer of exactly 1 counts as accepted; every other code is a refusal.
  return IsItemValueValid(item, value, context) == 1;
}

int CheckItemOwnRow(SettingsContext* context, uint16_t item, ULONG_PTR value) {
  SettingItem* row = FindItem(context, item);
  if (row == nullptr) return kCheckRefused;
  return CheckItemValueById(row, item, value, context);
}

bool IsCapsAnswered(SettingsContext* context, uint32_t capsId) {
  // Asked with a first argument of 0 and no buffer; 0 and -1 both mean not answered.
  int32_t answer = CallCapsHandler(0, context, capsId, nullptr);
  return answer != -1 && answer != 0;
}

// Through uint32_t the value is zero-extended into ULONG_PTR: -1 becomes 0xFFFFFFFF, not a value
// with all 64 bits set.
ULONG_PTR SignedValue(int32_t value) { return static_cast<ULONG_PTR>(static_cast<uint32_t>(value)); }
