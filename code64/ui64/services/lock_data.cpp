// The administrator's locks in printer data.
#include "ui64/services/lock_data.h"

#include <cstring>

#include "admin/admin_locks.h"
#include "context/library_memory.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "system/lock_bits.h"
#include "system/printer_data.h"

namespace {

// The text buffer: 260 wide characters, of which the first 260 bytes are
// stored.
constexpr int kTextChars = 260;
// 520 bytes: the buffer is cleared to this size before each text value, although only
// kLockedTextBytes of it are written.
constexpr uint32_t kTextBufferBytes = kTextChars * sizeof(WCHAR);

// Writes one locked value: the item's stored 32-bit value as 4 bytes of
// REG_BINARY, or its ANSI text widened into `text` and stored as REG_SZ of
// kLockedTextBytes bytes (zeros for an empty text).
bool WriteLockedValue(HANDLE printer, SettingsContext* context, const LockedValue& value, WCHAR* text) {
  SettingItem* row = nullptr;
  // GetItemValue gives both the number and the item's row; a null row leaves the text empty.
  ULONG_PTR stored = GetItemValue(context, value.item, &row);
  if (!value.text) {
    // The stored value is a ULONG_PTR; only its low 32 bits are written.
    auto number = static_cast<uint32_t>(stored);
    return WritePrinterDataBinary(printer, &number, sizeof number, value.name);
  }
  // One buffer serves every value, so clearing it keeps a short text from carrying the tail of the
  // previous one.
  std::memset(text, 0, kTextBufferBytes);
  const BYTE* field = row != nullptr ? GetItemAddress(context, row) : nullptr;
  if (field != nullptr) {
    size_t bytes = ItemSize(row->typeWord);
    // Caps the converted field at 260 bytes: a 300-byte field converts only its first 260.
    if (bytes > static_cast<size_t>(kTextChars)) bytes = kTextChars;
    AnsiFieldToWide(text, reinterpret_cast<const char*>(field), bytes);
  }
  return WritePrinterDataTyped(printer, text, kLockedTextBytes, REG_SZ, value.name);
}

// Writes a run of values in order; false at the first failure.
bool WriteLockedValues(HANDLE printer, SettingsContext* context, const LockedValue* values, int count, WCHAR* text) {
  for (int i = 0; i < count; ++i) {
    if (!WriteLockedValue(printer, context, values[i], text)) return false;
  }
  return true;
}

}  // namespace

int ReadLockInfoBits(HANDLE printer, BYTE* buffer, uint16_t item) {
  if (buffer == nullptr) return 0;
  const WCHAR* name = nullptr;
  if (item == kItemLockDefault) {
    name = u"xdmLock000InfoBit";
  } else if (item == kItemLockColor) {
    name = u"xdmLock001InfoBit";
  } else {
    return 0;
  }
  return ReadPrinterData(printer, buffer, 1, name) ? 1 : 0;
}

int SaveLockData(HANDLE printer, SettingsContext* context) {
  if (context == nullptr) return 0;
  // One zeroed text buffer is shared by all the writes below and freed on every return.
  ScopedMem buffer(AllocZero(kTextBufferBytes));
  if (buffer.get() == nullptr) return 0;
  auto* text = static_cast<WCHAR*>(buffer.get());

  struct Lock {
    int (*isSet)(const SettingsContext*);
    LockedValue values[2];
    int count;
  };
  // Table order is write order. The N-up lock is the one entry with two values, and count says how
  // many of its values are used.
  const Lock locks[] = {
      {IsTrayLocked, {{u"LockTrayData", kItemSelectedTray, false}}, 1},
      {IsMediaLocked, {{u"LockMediaData", kItemMediaType, false}}, 1},
      {IsPrintMethodLocked, {{u"LockPrnMethodData", kItemLockPrnMethod, false}}, 1},
      {IsColorLocked, {{u"LockColorData", GetLockedColorItem(), false}}, 1},
      {IsNupLocked,
       {{u"LockNUPPOSTKindData", kItemNupPostKind, false}, {u"LockNUPTypeData", kItemNupType, false}},
       2},
      {IsDuplexLocked, {{u"LockDuplexTypeData", kItemDuplexType, false}}, 1},
  };
  for (const Lock& lock : locks) {
    // Unset locks are skipped, not cleared: their printer data keeps whatever it held.
    if (lock.isSet(context) && !WriteLockedValues(printer, context, lock.values, lock.count, text)) return 0;
  }
  // Header/footer values come last, from the shared table kHeaderFooterLockedValues.
  if (IsHeaderFooterLocked(context) &&
      !WriteLockedValues(printer, context, kHeaderFooterLockedValues, kHeaderFooterLockedValueCount, text)) {
    return 0;
  }
  return 1;
}

int ReadAuthenticationMode(HANDLE printer, DWORD* mode) {
  if (mode == nullptr) return 0;
  DWORD value = 0;
  if (!ReadPrinterData(printer, &value, sizeof value, u"AuthenticationMode")) return 0;
  *mode = value;
  return 1;
}
