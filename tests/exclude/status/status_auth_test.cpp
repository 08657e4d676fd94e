// The authentication and load-share status handlers, on a handle whose
// description offers authentication (user name up to 20, password up to
// 16 characters, the secure mode) and load sharing on or off. Groups:
// - Authentication: user name and password checked by length and
//   character before either is stored.
// - Mode: administrators only; the network key of the secure mode in
//   printable ASCII; the two mode items reach printer data, and a refused
//   first or second write leaves items and printer data as before.
// - Load share: a mode without an available row is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exclude/api/api_printer.h"
#include "exclude/api/api_settings.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "exclude/status/status_auth.h"
#include "exclude/status/status_fields.h"
#include "support/job_status_fixture.h"
#include "exclude/support/tplx_api.h"
#include "win/spool.h"

namespace {

using jobstatus::Record;

constexpr uint16_t kItemAuthMode = 10354;
constexpr uint16_t kItemAuthSecure = 10355;

class StatusAuth : public jobstatus::JobStatusTest {
 protected:
  void SetUp() override {
    JobStatusTest::SetUp();
    if (HasFatalFailure()) return;
    standin::SetCurrentUser(standin::GetProfileValue("user", "tester"), true);
    // The advanced dialog lets the secure mode be offered.
    original_ = context_->dialogs;
    if (original_ != nullptr) rows_.assign(original_->rows, original_->rows + original_->count);
    DialogRecord advanced{};
    advanced.dialogId = 4019;
    rows_.push_back(advanced);
    table_ = {static_cast<uint16_t>(rows_.size()), rows_.data()};
    context_->dialogs = &table_;
    SetItemValue(context_, kItemAuthMode, 0);
    SetItemValue(context_, kItemAuthSecure, 0);
    SetText(kItemAuthUserName, u"");
    SetText(kItemAuthPassword, u"");
    SetText(kItemAuthNetworkKey, u"");
  }
  void TearDown() override {
    standin::FailPrinterDataWrites(-1, 0);
    context_->dialogs = original_;
    JobStatusTest::TearDown();
  }
  Record ModeRecord(uint32_t mode, const std::string& key) {
    Record record(1, 44);
    record.Put(4, mode);
    std::memcpy(record.bytes.data() + 8, key.data(), key.size() < 36 ? key.size() : 36);
    return record;
  }
  // A printer-data value of a mode item as a number; -1 when absent.
  int64_t Stored(const char16_t* name) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Sample Printer"), &printer, nullptr)) return -2;
    uint8_t bytes[8] = {};
    DWORD type = 0, needed = 0;
    DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, bytes, sizeof bytes, &needed);
    ClosePrinter(printer);
    if (rc != 0) return -1;
    uint32_t value = 0;
    std::memcpy(&value, bytes, needed < 4 ? needed : 4);
    return value;
  }

  DialogTable* original_ = nullptr;
  std::vector<DialogRecord> rows_;
  DialogTable table_{};
};

TEST_F(StatusAuth, UserAndPasswordCheckedBeforeEitherIsStored) {
  struct Case {
    const char* name;
    std::string user, password;
    int32_t result;
    int32_t error;
  };
  const Case cases[] = {
      {"plain", "Alice", "pw-1", 0, 0},
      {"empty user", "", "pw", -1, 7},
      {"user longer than 20", std::string(21, 'u'), "pw", -1, 7},
      {"control byte in the user", "Al\x01ice", "pw", -1, 11},
      {"quote in the user", "Al\"ice", "pw", -1, 11},
      {"password longer than 16", "Bob", std::string(17, 'p'), -1, 7},
      {"tab in the password", "Bob", "p\tw", -1, 11},
      {"DEL in the password", "Bob", "p\x7Fw", -1, 11},
  };
  // Authentication is on: capability 89 answers the mode.
  SetItemValue(context_, kItemAuthMode, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(kItemAuthUserName, u"");
    Record record(1, 524);
    std::memcpy(record.bytes.data() + 8, c.user.c_str(), c.user.size() + 1);
    std::memcpy(record.bytes.data() + 265, c.password.c_str(), c.password.size() + 1);
    EXPECT_EQ(Set(STATUS_AUTHENTICATION, record), c.result);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(Text(kItemAuthUserName), c.result == 0 ? c.user : "");
  }
}

TEST_F(StatusAuth, ModeNeedsAnAdministratorAndAPrintableKey) {
  struct Case {
    const char* name;
    uint32_t mode;
    std::string key;
    int32_t result;
    int32_t error;
  };
  const Case cases[] = {
      {"key with DEL", 2, "Key\x7F", -1, 11},
      {"key with a line break", 2, "Key\r\n", -1, 11},
      {"key above 127", 2, "K\xE9y", -1, 11},
      {"key of 33 characters", 2, std::string(33, 'k'), -1, 7},
      {"no such mode", 3, "", -1, 7},
      {"secure mode", 2, "Key-1", 0, 0},
      {"authentication", 1, "", 0, 0},
      {"off", 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record record = ModeRecord(c.mode, c.key);
    EXPECT_EQ(Set(STATUS_AUTHMODE, record), c.result);
    EXPECT_EQ(LastError(), c.error);
    if (c.result != 0) continue;
    EXPECT_EQ(GetItemValue(context_, kItemAuthMode), c.mode != 0 ? 1u : 0u);
    EXPECT_EQ(GetItemValue(context_, kItemAuthSecure), c.mode == 2 ? 1u : 0u);
    EXPECT_EQ(Stored(u"AuthenticationMode"), c.mode != 0 ? 1 : 0);
    EXPECT_EQ(Stored(u"AuthenticationSecureMode"), c.mode == 2 ? 1 : 0);
    if (c.mode == 2) {
      EXPECT_EQ(Text(kItemAuthNetworkKey), c.key);
    }
  }
  standin::SetCurrentUser(standin::GetProfileValue("user", "tester"), false);
  Record record = ModeRecord(1, "");
  EXPECT_EQ(Set(STATUS_AUTHMODE, record), -1);
  EXPECT_EQ(LastError(), kApiErrorNotAdmin);
}

TEST_F(StatusAuth, RefusedPrinterDataWriteLeavesBothModesAsBefore) {
  Record secure = ModeRecord(2, "Key");
  ASSERT_EQ(Set(STATUS_AUTHMODE, secure), 0);
  ApiPrinter printer = {};
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_EQ(OpenApiPrinter(context_, &printer, &defaults), 1);
  for (int failing : {0, 1}) {
    SCOPED_TRACE(failing);
    standin::FailPrinterDataWrites(failing, 1);
    Record off = ModeRecord(0, "");
    EXPECT_EQ(SetAuthModeStatus(context_, STATUS_AUTHMODE, off.data(), nullptr, 0), -1);
    standin::FailPrinterDataWrites(-1, 0);
    EXPECT_EQ(GetItemValue(context_, kItemAuthMode), 1u);
    EXPECT_EQ(GetItemValue(context_, kItemAuthSecure), 1u);
    EXPECT_EQ(Stored(u"AuthenticationMode"), 1);
    EXPECT_EQ(Stored(u"AuthenticationSecureMode"), 1);
    EXPECT_EQ(VerifyAuthModeStatus(context_, STATUS_AUTHMODE, secure.data(), nullptr, 0), 1);
  }
  CloseApiPrinter(context_, &printer);
}

TEST_F(StatusAuth, LoadShareRefusesModesNotAvailable) {
  // No mode of the loaded DLL is marked available: every mode is refused
  // and the item stays.
  ResetLoadShareModes();
  SetItemValue(context_, kItemLoadShare, 0);
  for (uint32_t mode : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(mode);
    Record record(1, 32);
    record.Put(4, mode);
    EXPECT_EQ(Set(STATUS_LOADSHARE, record), -1);
    EXPECT_EQ(LastError(), kApiErrorSetFailed);
    EXPECT_EQ(GetItemValue(context_, kItemLoadShare), 0u);
  }
}

}  // namespace
