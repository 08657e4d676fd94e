// Authentication and load-share status handlers.
#include "status_auth.h"

#include <string>

#include "exclude/api/api_printer.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "files/stored_items.h"
#include "items/input_chars.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "status_fields.h"
#include "status_get.h"
#include "system/system_queries.h"
#include "exclude/support/tplx_api.h"
#include "win/strings.h"

namespace {


// The job bits passed to SendJobValue; the user name and password go out together as 0x1800 in one
// call.
constexpr uint32_t kJobAuthUserName = 0x800;
constexpr uint32_t kJobAuthPassword = 0x1000;
constexpr uint32_t kJobNetworkKey = 0x2000;

// Layout of the id 59 record: the user name takes 257 bytes from offset 8 to 265, where the
// 259-byte password starts, and the password ends at 524, the record size.
constexpr size_t kUserNameAt = 8;
constexpr size_t kUserNameBytes = 257;
constexpr size_t kPasswordAt = 265;
constexpr size_t kPasswordBytes = 259;
constexpr size_t kAuthRecordBytes = 524;
// The id 60 record holds the mode at offset 4 and the network key at offset 8, read as
// kNetworkKeyChars + 1 bytes.
constexpr size_t kModeAt = 4;
constexpr size_t kNetworkKeyAt = 8;
constexpr size_t kNetworkKeyChars = 32;

// Modes 0 to 2 are accepted; mode 1 turns authentication on without the secure item.
constexpr uint32_t kModeNone = 0;
constexpr uint32_t kModeSecure = 2;
// Below this API version an empty password is refused while the current mode is secure; from
// version 12 on it is accepted.
constexpr int32_t kEmptySecurePasswordMinApi = 12;

// Every byte an allowed input character of the kind and no lead byte of
// a double-byte character; control bytes never pass.
bool IsAllowedText(const std::string& text, uint32_t kind) {
  if (HasControlBytes(text) != 0) return false;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (IsDBCSLeadByte(byte) || IsValidInputChar(byte, kind) == 0) return false;
  }
  return true;
}

// The network key: printable ASCII only.
bool IsPrintableAscii(const std::string& text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) return false;
  }
  return true;
}

// The current authentication mode, read through the status get of id 59
// on the request's context (its printer handles put back afterwards).
uint32_t CurrentAuthMode(SettingsContext* context) {
  uint8_t record[kAuthRecordBytes] = {};
  record[0] = 1;
  // A failed get counts as mode none, so the empty-password rule then refuses nothing.
  if (GetStatusItemCore(0, context, STATUS_AUTHENTICATION, record, 1) < 0) return kModeNone;
  return GetStatusU32(record, kModeAt);
}

bool WriteToPrinterData(SettingsContext* context, uint16_t item) {
  SettingItem* row = FindItem(context, item);
  // A missing item counts as a failed write, and only a WriteItemToPrinterData result of exactly 1
  // succeeds.
  return row != nullptr && WriteItemToPrinterData(context->printer, context, row) == 1;
}

}  // namespace

int32_t SetAuthenticationStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  if (!IsCapsOffered(context, CAPS_AUTHENTICATIONMODE)) return -1;
  int32_t userMax = CallCapsHandler(0, context, CAPS_USERNAMELENGTH, nullptr);
  int32_t passwordMax = CallCapsHandler(0, context, CAPS_PASSWORDLENGTH, nullptr);
  // A limit of 0 or -1 from either caps handler refuses the record before any field is read.
  if (userMax == 0 || userMax == -1 || passwordMax == 0 || passwordMax == -1) return -1;
  std::string user = StatusFieldText(record, kUserNameAt, kUserNameBytes);
  std::string password = StatusFieldText(record, kPasswordAt, kPasswordBytes);
  // The limits are in bytes: with a limit of 10 an 11-byte name is refused, and, unlike a bad
  // character, a wrong length sets no last error.
  if (user.empty() || user.size() > static_cast<size_t>(userMax)) return -1;
  if (!IsAllowedText(user, kInputKindText)) {
    SetApiLastError(context, kApiErrorBadChar);
    return -1;
  }
  // The version test comes first, so the mode is queried only for clients below API 12.
  if (GetApiVersion() < kEmptySecurePasswordMinApi && CurrentAuthMode(context) == kModeSecure && password.empty()) {
    return -1;
  }
  if (password.size() > static_cast<size_t>(passwordMax)) return -1;
  // The password is checked with kInputKindPlain, a different kind from the user name's
  // kInputKindText.
  if (!IsAllowedText(password, kInputKindPlain)) {
    SetApiLastError(context, kApiErrorBadChar);
    return -1;
  }
  // The items are written only after every check passes, so a refused record leaves both
  // unchanged.
  SetItemAnsiText(context, kItemAuthUserName, user);
  SetItemAnsiText(context, kItemAuthPassword, password);
  SendJobValue(context, kJobAuthUserName | kJobAuthPassword);
  return 1;
}

int32_t SetAuthModeStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  int32_t offered = CallCapsHandler(0, context, CAPS_AUTHENTICATION, nullptr);
  // offered also caps the mode: with offered 1, modes 0 and 1 pass and mode 2 is refused.
  if (offered == 0 || offered == -1) return -1;
  // The administrator check is skipped on Win9x.
  if (IsWin9x() == 0 && IsUserAdministrator() == 0) {
    SetApiLastError(context, kApiErrorNotAdmin);
    return -1;
  }
  uint32_t mode = GetStatusU32(record, kModeAt);
  if (mode > kModeSecure || (mode == kModeSecure && offered < 2)) return -1;
  std::string key;
  if (mode == kModeSecure) {
    key = StatusFieldText(record, kNetworkKeyAt, kNetworkKeyChars + 1);
    for (char c : key) {
      // Each character is checked before the length, so a bad character reports kApiErrorBadChar
      // even in a key that is also too long.
      if (IsDBCSLeadByte(static_cast<BYTE>(c)) || !IsPrintableAscii(std::string(1, c))) {
        SetApiLastError(context, kApiErrorBadChar);
        return -1;
      }
    }
    if (key.size() > kNetworkKeyChars) return -1;
  }
  // The old values are kept so that a failed write can restore both items.
  ULONG_PTR oldMode = GetItemValue(context, kItemPrnFuncAuthMode);
  ULONG_PTR oldSecure = GetItemValue(context, kItemPrnFuncAuthSecureMode);
  // Mode 0 stores (off, not secure), mode 1 stores (on, not secure) and mode 2 stores (on,
  // secure).
  SetItemValue(context, kItemPrnFuncAuthMode, mode != kModeNone ? 1 : 0);
  SetItemValue(context, kItemPrnFuncAuthSecureMode, mode == kModeSecure ? 1 : 0);
  auto putBack = [&] {
    SetItemValue(context, kItemPrnFuncAuthMode, oldMode);
    SetItemValue(context, kItemPrnFuncAuthSecureMode, oldSecure);
  };
  if (!WriteToPrinterData(context, kItemPrnFuncAuthMode)) {
    putBack();
    return -1;
  }
  if (!WriteToPrinterData(context, kItemPrnFuncAuthSecureMode)) {
    // The first value already reached printer data: it is written back.
    putBack();
    WriteToPrinterData(context, kItemPrnFuncAuthMode);
    return -1;
  }
  // The key is stored and sent only after both writes succeed, so a refused set never changes it.
  if (mode == kModeSecure) {
    SetItemAnsiText(context, kItemAuthNetworkKey, key);
    SendJobValue(context, kJobNetworkKey);
  }
  return 1;
}

int32_t VerifyAuthModeStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t mode = GetStatusU32(record, kModeAt);
  // A mode above 2, which the set refuses, passes verification.
  if (mode > kModeSecure) return 1;
  bool on = GetItemValue(context, kItemPrnFuncAuthMode) != 0;
  bool secure = GetItemValue(context, kItemPrnFuncAuthSecureMode) != 0;
  // Example: mode 1 holds when the auth mode item is nonzero and the secure item is 0.
  return on == (mode != kModeNone) && secure == (mode == kModeSecure) ? 1 : -1;
}

int32_t SetLoadShareStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t mode = GetStatusU32(record, kModeAt);
  const LoadShareRow* chosen = nullptr;
  // The first available row whose apiMode equals the mode is taken, and later matching rows are
  // not looked at.
  for (int index = 0; index < kLoadShareRowCount && chosen == nullptr; ++index) {
    const LoadShareRow* row = GetLoadShareRow(index);
    if (row != nullptr && row->apiMode == mode && IsLoadShareRowAvailable(index) != 0) chosen = row;
  }
  if (chosen == nullptr) return -1;
  ULONG_PTR old = GetItemValue(context, kItemLoadShare);
  SetItemValue(context, kItemLoadShare, chosen->storedValue);
  // A nonzero result puts the old value back and reports kApiErrorConflict.
  if (RefreshPaperAndCheck884(context) != 0) {
    SetItemValue(context, kItemLoadShare, old);
    SetApiLastError(context, kApiErrorConflict);
    return -1;
  }
  return 1;
}

int32_t VerifyLoadShareStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t mode = GetStatusU32(record, kModeAt);
  // The held value is cut to 32 bits before it is compared with each row's storedValue.
  auto held = static_cast<uint32_t>(GetItemValue(context, kItemLoadShare));
  // The mode holds while the item keeps the value of one of its available
  // rows (mode 0 has two).
  for (int index = 0; index < kLoadShareRowCount; ++index) {
    const LoadShareRow* row = GetLoadShareRow(index);
    if (row != nullptr && row->apiMode == mode && IsLoadShareRowAvailable(index) != 0 && row->storedValue == held) {
      return 1;
    }
  }
  return -1;
}
