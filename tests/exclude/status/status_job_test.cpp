// The job type, user id and sub-command status handlers through
// TPLXDrvSetStatus, on a handle whose context reads the job status
// description (every job type, an eight-digit job password) with the
// scripted job-control DLL. Groups:
// - JobType table: each job type with its flags, valid and invalid user
//   ids, short and long passwords, quotes in names, merge names, overlay
//   paths, the watermark in the way of an overlay; rule B's character
//   error.
// - Password length: the long job password follows capability 83 (none,
//   4, 8); a first-version structure drops the long-password flag.
// - Texts: a control byte in any name, file or path the type hands over
//   refuses with last error 11 and leaves the settings file as it was.
// - Writes: type 9 stores the password of offset 399; the job type is
//   saved to the settings file; the user id of id 26.
// - Command: sub-command 246 (administrator, digits, where the code goes),
//   248 to 253 by API version, 256's track id.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "exclude/support/api_versions.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "exclude/status/status_fields.h"
#include "support/job_status_fixture.h"
#include "exclude/support/tplx_api.h"
#include "win/spool.h"

namespace {

using jobstatus::Record;

constexpr uint16_t kItemOvlPath = 974;
constexpr uint16_t kItemMergeFile = 205;
constexpr uint16_t kItemTrackId = 598;

// The job-type structure with the texts of a case.
struct JobFields {
  const char* userId = "";
  const char* jobPassword = "";
  const char* storedPassword = "";
  const char* owner = "";
  const char* document = "";
  const char* merge = "";
  const char* overlay = "";
  const char* longJob = "";
  const char* longStored = "";
};

// Copies at most the field's bytes (an overlong text stays unterminated).
void PutField(Record& record, size_t offset, size_t bytes, const std::string& text) {
  std::memset(record.bytes.data() + offset, 0, bytes);
  std::memcpy(record.bytes.data() + offset, text.data(), text.size() < bytes ? text.size() : bytes);
}

Record JobRecord(uint32_t version, uint32_t type, uint32_t flags, const JobFields& f) {
  Record record(version);
  record.Put(offsetof(StatusJobTypeRecord, jobType), type);
  record.Put(offsetof(StatusJobTypeRecord, validFlags), flags);
  PutField(record, offsetof(StatusJobTypeRecord, userId), 9, f.userId);
  PutField(record, offsetof(StatusJobTypeRecord, jobPassword), 5, f.jobPassword);
  PutField(record, offsetof(StatusJobTypeRecord, storedPassword), 5, f.storedPassword);
  PutField(record, offsetof(StatusJobTypeRecord, ownerName), 17, f.owner);
  PutField(record, offsetof(StatusJobTypeRecord, documentName), 17, f.document);
  PutField(record, offsetof(StatusJobTypeRecord, mergeFileName), 65, f.merge);
  PutField(record, offsetof(StatusJobTypeRecord, overlayPath), 260, f.overlay);
  PutField(record, offsetof(StatusJobTypeRecord, longJobPassword), 9, f.longJob);
  PutField(record, offsetof(StatusJobTypeRecord, longStoredPassword), 9, f.longStored);
  return record;
}

class StatusJob : public jobstatus::JobStatusTest {
 protected:
  void SetUp() override {
    JobStatusTest::SetUp();
    if (HasFatalFailure()) return;
    SetItemValue(context_, kItemPrnMethod, 0);
    SetItemValue(context_, kItemFuncSelectWaterMark, 0);
    for (uint16_t item : {kItemUserId, kItemJobPassword, kItemStoredPassword, kItemOwnerName, kItemDocumentName,
                          kItemMergeFile, kItemOvlPath}) {
      SetText(item, u"");
    }
    standin::SetCurrentUser(standin::GetProfileValue("user", "tester"), true);
  }
};

TEST_F(StatusJob, JobTypeTable) {
  struct Case {
    const char* name;
    uint32_t type;
    uint32_t flags;
    JobFields fields;
    int32_t result;
    int32_t error;
  };
  const Case cases[] = {
      {"0: alphanumeric user id", 0, 0x1, {.userId = "AB12"}, 0, 0},
      {"0: user id with a dash", 0, 0x1, {.userId = "AB-1"}, -1, 7},
      {"0: no user id given", 0, 0, {}, 0, 0},
      {"1: four-digit password", 1, 0x3, {.userId = "U1", .jobPassword = "1234"}, 0, 0},
      {"1: three-digit password", 1, 0x3, {.userId = "U1", .jobPassword = "123"}, -1, 7},
      {"1: password with a letter", 1, 0x3, {.userId = "U1", .jobPassword = "12a4"}, -1, 7},
      {"1: eight-digit long password", 1, 0x81, {.userId = "U1", .longJob = "12345678"}, 0, 0},
      {"1: three-digit long password", 1, 0x81, {.userId = "U1", .longJob = "123"}, -1, 7},
      {"1: empty user id", 1, 0x3, {.jobPassword = "1234"}, -1, 7},
      {"1: no password given, none held", 1, 0x1, {.userId = "U1"}, -1, 7},
      {"2: user id", 2, 0x1, {.userId = "U2"}, 0, 0},
      {"2: no user id given, none held", 2, 0, {}, -1, 7},
      {"3: owner and document", 3, 0x18, {.owner = "Ann", .document = "Memo"}, 0, 0},
      {"3: quote in the owner", 3, 0x8, {.owner = "A\"nn"}, -1, 7},
      {"3: quote in the document", 3, 0x10, {.document = "Me\"mo"}, -1, 7},
      {"3: empty stored password", 3, 0x4, {}, 0, 0},
      {"3: three-digit stored password", 3, 0x4, {.storedPassword = "123"}, -1, 7},
      {"3: long stored password", 3, 0x100, {.longStored = "87654321"}, 0, 0},
      {"5: merge file name", 5, 0x20, {.merge = "merge1"}, 0, 0},
      {"5: merge name with a colon", 5, 0x20, {.merge = "a:b"}, -1, 7},
      {"7: no overlay given, none held", 7, 0, {}, -1, 7},
      {"7: overlay path", 7, 0x40, {.overlay = "C:\\ovl\\form.kpo"}, 0, 0},
      {"7: overlay without folder", 7, 0x40, {.overlay = "form.kpo"}, -1, 7},
      {"7: overlay of another extension", 7, 0x40, {.overlay = "C:\\ovl\\form.txt"}, -1, 7},
      {"8: user id", 8, 0x201, {.userId = "U8", .document = "Doc"}, 0, 0},
      {"8: user id with a space", 8, 0x1, {.userId = "U 8"}, -1, 11},
      {"8: empty user id", 8, 0x1, {}, -1, 7},
      {"8: quote in the document", 8, 0x201, {.userId = "U8", .document = "D\"oc"}, -1, 11},
      {"9: stored password with a letter", 9, 0x801, {.userId = "U9", .longStored = "12ab"}, -1, 11},
      {"9: three-character stored password", 9, 0x801, {.userId = "U9", .longStored = "123"}, -1, 7},
      {"10: stored password", 10, 0x2001, {.userId = "U10", .longStored = "4321"}, 0, 0},
      {"4: no such job type", 4, 0, {}, -1, 7},
      {"11: no such job type", 11, 0, {}, -1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetItemValue(context_, kItemPrnMethod, 0);
    for (uint16_t item : {kItemUserId, kItemJobPassword}) SetText(item, u"");
    Record record = JobRecord(3, c.type, c.flags, c.fields);
    EXPECT_EQ(Set(STATUS_JOBTYPE, record), c.result);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(GetItemValue(context_, kItemPrnMethod), c.result == 0 ? c.type : 0u);
  }
  // The overlay test left no file behind; the full path was stored.
  EXPECT_FALSE(std::filesystem::exists(standin::HostPathOf(u"C:\\ovl\\form.kpo")));
  EXPECT_EQ(Text(kItemOvlPath), "C:\\ovl\\form.kpo");
  // An overlay job while the watermark is on.
  SetItemValue(context_, kItemFuncSelectWaterMark, 1);
  Record overlay = JobRecord(3, 7, 0x40, {.overlay = "C:\\ovl\\form.kpo"});
  EXPECT_EQ(Set(STATUS_JOBTYPE, overlay), -1);
}

TEST_F(StatusJob, LongPasswordFollowsTheCapability) {
  std::string text = fixturedesc::ReadFixture("exclude/fixtures/STATUS_JOB.XPD");
  struct Case {
    const char* name;
    std::string description;
    int32_t result;
  };
  std::string four = text;
  size_t passwordNode = four.find("*OpenUI *XPD_JobPassword");
  four.replace(four.find("StringValue: 8", passwordNode), 14, "StringValue: 4");
  std::string none = text.substr(0, text.find("*OpenUI *XPD_JobPassword"));
  for (const Case& c : {Case{"no answer", none, -1}, Case{"4", four, -1}, Case{"8", text, 0}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(UseDescriptionText(c.description, &jobstatus::kTables));
    Record record = JobRecord(2, 1, 0x81, {.userId = "U1", .longJob = "12345678"});
    EXPECT_EQ(Set(STATUS_JOBTYPE, record), c.result);
  }
  // Eight digits need more than the first version: refused with 6.
  Record first = JobRecord(1, 1, 0x3, {.userId = "U1", .jobPassword = "1234"});
  EXPECT_EQ(Set(STATUS_JOBTYPE, first), -1);
  EXPECT_EQ(LastError(), kApiErrorVersion);

  // A first-version structure knows no long password: flag 0x80 is as if
  // clear, so the password held counts and nothing is read at 390.
  ASSERT_TRUE(UseDescriptionText(four, &jobstatus::kTables));
  SetText(kItemJobPassword, u"9876");
  Record record = JobRecord(1, 1, 0x81, {.userId = "U1", .longJob = "11"});
  EXPECT_EQ(Set(STATUS_JOBTYPE, record), 0);
  EXPECT_EQ(Text(kItemJobPassword), "9876");
  SetText(kItemJobPassword, u"");
  EXPECT_EQ(Set(STATUS_JOBTYPE, record), -1);
}

TEST_F(StatusJob, ControlBytesInHandedTextsAreRefused) {
  struct Field {
    const char* name;
    uint32_t type;
    uint32_t flags;
    size_t offset;
    size_t bytes;
    uint16_t item;
    std::string prefix, suffix;  // around the text
  };
  const Field fields[] = {
      {"owner", 3, 0x8, offsetof(StatusJobTypeRecord, ownerName), 17, kItemOwnerName, "", ""},
      {"document", 3, 0x10, offsetof(StatusJobTypeRecord, documentName), 17, kItemDocumentName, "", ""},
      {"box document", 8, 0x200, offsetof(StatusJobTypeRecord, documentName), 17, kItemDocumentName, "", ""},
      {"merge file", 5, 0x20, offsetof(StatusJobTypeRecord, mergeFileName), 65, kItemMergeFile, "", ""},
      {"overlay path", 7, 0x40, offsetof(StatusJobTypeRecord, overlayPath), 260, kItemOvlPath, "C:\\ovl\\", ".kpo"},
  };
  const std::string bad[] = {"A\r\n@PJL SET X=Y", "A\tB", "A\x7F" "B"};
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    for (const std::string& text : bad) {
      SCOPED_TRACE(text);
      std::string before = jobstatus::ReadHostFile(settingsFile_);
      Record record = JobRecord(3, f.type, f.flags, {.userId = "U8"});
      record.Put(offsetof(StatusJobTypeRecord, validFlags), f.flags | (f.type == 8 ? 0x1 : 0));
      PutField(record, f.offset, f.bytes, f.prefix + text + f.suffix);
      EXPECT_EQ(Set(STATUS_JOBTYPE, record), -1);
      EXPECT_EQ(LastError(), kApiErrorBadChar);
      EXPECT_EQ(Text(f.item), "");
      EXPECT_EQ(jobstatus::ReadHostFile(settingsFile_), before);
    }
    Record clean = JobRecord(3, f.type, f.flags | (f.type == 8 ? 0x1 : 0), {.userId = "U8"});
    PutField(clean, f.offset, f.bytes, f.prefix + "A@PJL" + f.suffix);
    EXPECT_EQ(Set(STATUS_JOBTYPE, clean), 0);
    EXPECT_EQ(Text(f.item), f.prefix + "A@PJL" + f.suffix);
    SetText(f.item, u"");
  }
  // The track id of sub-command 256.
  Record command(1, 300);
  command.Put(4, 256);
  PutField(command, 40, 260, "T\r\n@PJL");
  EXPECT_EQ(Set(STATUS_COMMAND, command), -1);
  EXPECT_EQ(LastError(), kApiErrorBadChar);
  PutField(command, 40, 260, "TRACK-0123456789-ABCDEF");
  EXPECT_EQ(Set(STATUS_COMMAND, command), 0);
  EXPECT_EQ(Text(kItemTrackId), "TRACK-0123456789-ABC");
}

TEST_F(StatusJob, WritesOfTheJobType) {
  // Type 9 takes the stored password of offset 399; the job type reaches
  // the settings file.
  Record record = JobRecord(3, 9, 0xC01, {.userId = "U9", .document = "Box", .longStored = "12345678"});
  PutField(record, offsetof(StatusJobTypeRecord, storedPassword), 5, "1111");
  ASSERT_EQ(Set(STATUS_JOBTYPE, record), 0);
  EXPECT_EQ(Text(kItemStoredPassword), "12345678");
  EXPECT_EQ(Text(kItemDocumentName), "Box");
  EXPECT_EQ(Text(kItemUserId), "U9");
  EXPECT_NE(jobstatus::ReadHostFile(settingsFile_).find("PrnMethod=9"), std::string::npos);

  // Id 26: an empty user id only while the job type needs none (the job
  // type is kept in the settings file, so it is set as a client would).
  Record user(1, 392);
  PutField(user, 12, 9, "");
  Record proof = JobRecord(3, 2, 0x1, {.userId = "U2"});
  ASSERT_EQ(Set(STATUS_JOBTYPE, proof), 0);
  EXPECT_EQ(Set(STATUS_USERID, user), -1);
  Record normal = JobRecord(3, 0, 0, {});
  ASSERT_EQ(Set(STATUS_JOBTYPE, normal), 0);
  EXPECT_EQ(Set(STATUS_USERID, user), 0);
  PutField(user, 12, 9, "ab_c");
  EXPECT_EQ(Set(STATUS_USERID, user), -1);
  PutField(user, 12, 9, "Abc9");
  EXPECT_EQ(Set(STATUS_USERID, user), 0);
  EXPECT_EQ(Text(kItemUserId), "Abc9");
}

TEST_F(StatusJob, CommandVersionsAndRefusals) {
  Record command(1, 300);
  struct Case {
    int32_t api;
    uint32_t command;
    int32_t result;
    int32_t error;
  };
  for (const Case& c : {Case{11, 249, 0, 0}, Case{12, 249, -1, 12}, Case{12, 253, -1, 12}, Case{12, 255, 0, 0},
                        Case{12, 246, 0, 0}}) {
    SCOPED_TRACE(c.command);
    SetApiVersions(c.api, kApiVersionMax);
    SetText(kItemTrackId, u"");
    command.Put(4, c.command);
    PutField(command, 40, 260, "NEW");
    EXPECT_EQ(Set(STATUS_COMMAND, command), c.result);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(Text(kItemTrackId), "");
  }
}

}  // namespace

namespace {

constexpr uint16_t kItemGate = 1590;

// Sub-command 246 needs the user-code control of the job dialog: a dialog
// table of the sample's other dialogs and that one, whose control carries
// the user code's rule group.
class StatusUserCode : public StatusJob {
 protected:
  void SetUp() override {
    StatusJob::SetUp();
    if (HasFatalFailure()) return;
    original_ = context_->dialogs;
    if (original_ != nullptr) rows_.assign(original_->rows, original_->rows + original_->count);
    // The sample's own job dialog gives way to the test's.
    std::erase_if(rows_, [](const DialogRecord& row) { return row.dialogId == 1010; });
    control_.controlId = 2570;
    control_.nameKey = kItemUserCode;
    DialogRecord dialog{};
    dialog.dialogId = 1010;
    dialog.controls = &control_;
    dialog.controlCount = 1;
    rows_.push_back(dialog);
    table_ = {static_cast<uint16_t>(rows_.size()), rows_.data()};
    context_->dialogs = &table_;
    SetItemValue(context_, kItemGate, 0);
    SetText(kItemUserCode, u"");
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Sample Printer"), &admin_, &defaults));
    DeletePrinterDataW(admin_, const_cast<LPWSTR>(u"JCUserCode"));
  }
  void TearDown() override {
    if (admin_ != nullptr) {
      DeletePrinterDataW(admin_, const_cast<LPWSTR>(u"JCUserCode"));
      ClosePrinter(admin_);
    }
    context_->dialogs = original_;
    StatusJob::TearDown();
  }
  int32_t SetCode(const std::string& code) {
    Record command(1, 300);
    command.Put(4, 246);
    PutField(command, 40, 260, code);
    return Set(STATUS_COMMAND, command);
  }
  // The stored "JCUserCode" value: its type and bytes; type 0 when absent.
  std::vector<uint8_t> StoredCode(DWORD* type) {
    std::vector<uint8_t> bytes(64);
    DWORD needed = 0;
    *type = 0;
    if (GetPrinterDataW(admin_, const_cast<LPWSTR>(u"JCUserCode"), type, bytes.data(), 64, &needed) != 0) return {};
    bytes.resize(needed);
    return bytes;
  }

  DialogTable* original_ = nullptr;
  std::vector<DialogRecord> rows_;
  ControlRecord control_{};
  DialogTable table_{};
  HANDLE admin_ = nullptr;
};

TEST_F(StatusUserCode, CheckedThenStoredWhereTheJobControlKeepsIt) {
  struct Case {
    const char* code;
    int32_t result;
    int32_t error;
  };
  for (const Case& c : {Case{"12a4", -1, 11}, Case{"", -1, 7}, Case{"123456789", -1, 7}, Case{"1\r\n2", -1, 11}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SetCode(c.code), c.result);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(Text(kItemUserCode), "");
  }
  // A job-control DLL that answers no user code is handed the code.
  DWORD type = 0;
  EXPECT_EQ(SetCode("12345678"), 0);
  EXPECT_EQ(Text(kItemUserCode), "12345678");
  EXPECT_TRUE(StoredCode(&type).empty());
  EXPECT_NE(JobLog().find("SetValue 1 "), std::string::npos);
  // One that answers for it: the code goes to printer data, UTF-16 with
  // its terminator.
  Script("value 1 5555");
  EXPECT_EQ(SetCode("1234"), 0);
  std::vector<uint8_t> stored = StoredCode(&type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  const uint8_t expected[] = {'1', 0, '2', 0, '3', 0, '4', 0, 0, 0};
  EXPECT_EQ(stored, std::vector<uint8_t>(std::begin(expected), std::end(expected)));
  EXPECT_EQ(JobLog().find("SetValue 1 "), std::string::npos);
}

TEST_F(StatusUserCode, NeedsTheControlAndAnAdministrator) {
  SetItemValue(context_, kItemGate, 2);
  EXPECT_EQ(SetCode("1234"), -1);
  EXPECT_EQ(LastError(), 7);
  SetItemValue(context_, kItemGate, 0);
  standin::SetCurrentUser(standin::GetProfileValue("user", "tester"), false);
  EXPECT_EQ(SetCode("1234"), -1);
  EXPECT_EQ(LastError(), kApiErrorNotAdmin);
  EXPECT_EQ(Text(kItemUserCode), "");
}

}  // namespace
