// The structured status getters on a handle of the sample printer, their
// settings written directly into the handle's context. Groups:
// - JobType: the texts of each version at their offsets, passwords never
//   copied out (fields empty, validity bits unset), version 1 writing
//   nothing at or beyond 392; the user id of id 26.
// - Command: the core version text, sub-command 248 answering its size for
//   value 0 and refusing value 1 without touching the structure, 247 from
//   API version 12.
// - SettingsFile: a relative or missing path is refused with the settings
//   unchanged; a saved file answers its name and its comment with "\n"
//   turned into CR LF.
// - Watermark, header and footer, tray and chapter: the edge cases of
//   their structures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exclude/support/api_versions.h"
#include "context/context.h"
#include "exclude/frame/exports.h"
#include "system/file_paths.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/items.h"
#include "rules/command_values.h"
#include "standin/world.h"
#include "exclude/status/status_get.h"
#include "support/api_handle_fixture.h"
#include "support/sample_printer.h"
#include "system/printer_names.h"
#include "exclude/support/tplx_api.h"
#include "win/profile.h"

namespace {

using StatusRecords = apihandle::ApiHandleTest;

constexpr uint8_t kGuard = 0xA5;

struct Record {
  explicit Record(uint32_t version, size_t size = 1024) : bytes(size, kGuard) { Put(0, version); }
  void Put(size_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }
  uint32_t U32(size_t offset) const {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  }
  std::string Text(size_t offset) const { return reinterpret_cast<const char*>(bytes.data() + offset); }
  void* data() { return bytes.data(); }
  std::vector<uint8_t> bytes;
};

void SetText(SettingsContext* context, uint16_t item, const char16_t* text) {
  SettingItem* row = FindItem(context, item);
  ASSERT_NE(row, nullptr) << item;
  SetItemString(context, row, text);
}

TEST_F(StatusRecords, JobTypeNeverCopiesPasswordsOut) {
  SetText(context_, 202, u"USER1");
  SetText(context_, 207, u"123456");  // job password
  SetText(context_, 208, u"4321");    // stored password
  SetText(context_, 204, u"Owner");
  SetText(context_, 206, u"Report");
  struct Case {
    uint32_t version;
    int32_t size;
    uint32_t flags;
  };
  constexpr uint32_t kPasswordBits = 0x2 | 0x4 | 0x80 | 0x100 | 0x800 | 0x2000;
  // Eight-digit job passwords need version 2 (pinned below).
  int32_t passwordLength = TPLXDrvGetCaps(handle_, CAPS_JOBPASSWORDLENGTH, nullptr);
  for (const Case& c : {Case{1, 392, 0x7F & ~kPasswordBits}, Case{2, 408, 0x1F9 & ~kPasswordBits},
                        Case{3, 484, 0x7FF9 & ~kPasswordBits}}) {
    SCOPED_TRACE(c.version);
    if (c.version == 1 && passwordLength == 8) continue;
    Record record(c.version);
    ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_JOBTYPE, record.data(), c.version), c.size);
    EXPECT_EQ(record.U32(offsetof(StatusJobTypeRecord, validFlags)), c.flags);
    EXPECT_EQ(record.Text(offsetof(StatusJobTypeRecord, userId)), "USER1");
    EXPECT_EQ(record.Text(offsetof(StatusJobTypeRecord, ownerName)), "Owner");
    EXPECT_EQ(record.Text(offsetof(StatusJobTypeRecord, documentName)), "Report");
    EXPECT_EQ(record.Text(offsetof(StatusJobTypeRecord, jobPassword)), "");
    EXPECT_EQ(record.Text(offsetof(StatusJobTypeRecord, storedPassword)), "");
    if (c.version >= 2) {
      EXPECT_EQ(record.Text(offsetof(StatusJobTypeRecord, longJobPassword)), "");
      EXPECT_EQ(record.Text(offsetof(StatusJobTypeRecord, longStoredPassword)), "");
    }
    if (c.version >= 3) {
      EXPECT_EQ(record.Text(offsetof(StatusJobTypeRecord, documentName9)), "Report");
      EXPECT_EQ(record.Text(offsetof(StatusJobTypeRecord, storedPassword9)), "");
      EXPECT_EQ(record.Text(offsetof(StatusJobTypeRecord, storedPassword10)), "");
    }
    for (size_t i = static_cast<size_t>(c.size); i < record.bytes.size(); ++i) ASSERT_EQ(record.bytes[i], kGuard) << i;
    // Nothing of the stored password anywhere in the structure.
    std::string all(reinterpret_cast<const char*>(record.bytes.data()), static_cast<size_t>(c.size));
    EXPECT_EQ(all.find("4321"), std::string::npos);
    EXPECT_EQ(all.find("123456"), std::string::npos);
  }
  // The user id alone (id 26): its flag only when a user id is there.
  Record record(1);
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_USERID, record.data(), 1), 392);
  EXPECT_EQ(record.U32(8), 0x1u);
  EXPECT_EQ(record.Text(12), "USER1");
  SetText(context_, 202, u"");
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_USERID, record.data(), 1), 392);
  EXPECT_EQ(record.U32(8), 0u);
  EXPECT_EQ(record.Text(12), "");
}

TEST_F(StatusRecords, CommandAnswers) {
  Record record(1);
  record.Put(4, 0);
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_COMMAND, record.data(), 1), 300);
  EXPECT_EQ(record.Text(offsetof(StatusCommandRecord, text2)), "7.122");

  // Sub-command 248, value 1: refused, the structure as the caller gave it.
  Record refused(1);
  refused.Put(4, 248);
  refused.Put(24, 1);
  refused.Put(28, 0x1000);
  std::vector<uint8_t> before = refused.bytes;
  EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_COMMAND, refused.data(), 1), -1);
  EXPECT_EQ(TPLXDrvGetLastError(handle_), 7);
  EXPECT_EQ(refused.bytes, before);
  // Any value but 0 and 1 too.
  refused.Put(24, 2);
  EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_COMMAND, refused.data(), 1), -1);
  EXPECT_EQ(TPLXDrvGetLastError(handle_), 7);
  // Value 0: the size of the punch value texts, when there are any.
  Record size(1);
  size.Put(4, 248);
  size.Put(24, 0);
  EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_COMMAND, size.data(), 1), 300);
  int needed = 0;
  bool punchTexts = ListCommandValueTexts(context_, 62, 0, nullptr, &needed) == 1 ||
                    ListCommandValueTexts(context_, 744, 0, nullptr, &needed) == 1;
  EXPECT_EQ(size.U32(28), punchTexts ? static_cast<uint32_t>(needed) : 0xA5A5A5A5u);
  EXPECT_EQ(size.U32(24), 0u);
  for (size_t i = 32; i < size.bytes.size(); ++i) ASSERT_EQ(size.bytes[i], kGuard) << i;

  // Sub-command 247: refused with 13 from API version 12; nothing below.
  SetApiVersions(12, kApiVersionMax);
  Record c247(1);
  c247.Put(4, 247);
  EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_COMMAND, c247.data(), 1), -1);
  EXPECT_EQ(TPLXDrvGetLastError(handle_), 13);
  SetApiVersions(11, kApiVersionMax);
  std::vector<uint8_t> c247Before = c247.bytes;
  EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_COMMAND, c247.data(), 1), 300);
  EXPECT_EQ(c247.bytes, c247Before);
}

TEST_F(StatusRecords, SettingsFilePathMustBeAbsoluteAndExist) {
  SetItemValue(context_, 12, 3);
  for (const char* path : {"relative\\file.kst", "C:\\missing\\none.kst", ""}) {
    SCOPED_TRACE(path);
    Record record(1);
    std::memset(record.bytes.data() + 4, 0, 260);
    std::strcpy(reinterpret_cast<char*>(record.bytes.data() + 4), path);
    EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_SETTINGSFILE, record.data(), 1), -1);
    EXPECT_EQ(TPLXDrvGetLastError(handle_), 10);
    EXPECT_EQ(GetItemValue(context_, 12), 3u);
  }
  // A path field without terminator is read up to its 260 bytes only.
  Record unterminated(1);
  std::memset(unterminated.bytes.data() + 4, 'a', 260);
  EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_SETTINGSFILE, unterminated.data(), 1), -1);
  EXPECT_EQ(TPLXDrvGetLastError(handle_), 10);
}

TEST_F(StatusRecords, SettingsFileAnswersNameAndComment) {
  constexpr char16_t kFile[] = u"C:\\kst\\status.kst";
  SetItemValue(context_, 12, 7);
  std::filesystem::create_directories(standin::HostPathOf(u"C:\\kst"));
  ASSERT_EQ(SaveSettingsFile(sampleprinter::SamplePrinter(), kFile, 0, context_), 1);
  const WCHAR* section = GetPrinterName(context_);
  WritePrivateProfileStringW(section, u"wdmPresetName", u"Office", kFile);
  WritePrivateProfileStringW(section, u"wdmPresetComment", u"ab\\ncd", kFile);
  SetItemValue(context_, 12, 2);
  Record record(1);
  std::memset(record.bytes.data() + 4, 0, 260);
  std::strcpy(reinterpret_cast<char*>(record.bytes.data() + 4), "C:\\kst\\status.kst");
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_SETTINGSFILE, record.data(), 1), 824);
  EXPECT_EQ(record.Text(offsetof(StatusSettingsFileRecord, name)), "Office");
  EXPECT_EQ(record.Text(offsetof(StatusSettingsFileRecord, comment)), "ab\r\ncd");
  // Reading the file was only a check: the settings are as before.
  EXPECT_EQ(GetItemValue(context_, 12), 2u);
}

TEST_F(StatusRecords, WatermarkOfKindTwoAnswersTheScale) {
  SetItemValue(context_, 117, 2);    // xdmWmKind
  SetItemValue(context_, 973, 150);  // wdmWmFontScale
  SetText(context_, 950, u"TEXT");
  SetText(context_, 951, u"C:\\images\\mark.bmp");
  std::filesystem::create_directories(
      std::filesystem::path(standin::HostPathOf(GetSettingsFilePath(context_))).parent_path());
  SaveStampEntry(context_, 256);
  SetItemValue(context_, 117, 1);
  Record record(2);
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_WATERMARK, record.data(), 2), 412) << TPLXDrvGetLastError(handle_);
  EXPECT_EQ(record.U32(offsetof(StatusWatermarkRecord, kind)), 2u);
  EXPECT_EQ(record.U32(offsetof(StatusWatermarkRecord, fontSize)), 150u);
  EXPECT_EQ(record.U32(offsetof(StatusWatermarkRecord, fontStyle)), 0u);
  EXPECT_EQ(record.Text(offsetof(StatusWatermarkRecord, text)), "");
  EXPECT_EQ(record.Text(offsetof(StatusWatermarkRecord, imageFile)), "C:\\images\\mark.bmp");
  for (size_t i = 412; i < record.bytes.size(); ++i) ASSERT_EQ(record.bytes[i], kGuard) << i;
  // The stamp was loaded inside a snapshot: the settings keep kind 1.
  EXPECT_EQ(GetItemValue(context_, 117), 1u);
}

TEST_F(StatusRecords, HeaderFooterFlagsTextsAndOrder) {
  SetItemValue(context_, 100, 1);
  SetItemValue(context_, 101, 0);
  SetItemValue(context_, 102, 1);
  for (uint16_t i = 0; i < 6; ++i) SetItemValue(context_, 108 + i, i + 1);
  SetText(context_, 114, u"Confidential");
  SetItemValue(context_, 116, 12);
  Record record(2);
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_HEADERFOOTER, record.data(), 2), 108);
  EXPECT_EQ(record.U32(4), 0x5u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(record.U32(44 + 4 * i), i + 1);
  EXPECT_EQ(record.Text(68), "Confidential");
  EXPECT_EQ(record.U32(40), 12u);
  // Version 1 ends at 104.
  Record first(1);
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_HEADERFOOTER, first.data(), 1), 104);
  for (size_t i = 104; i < first.bytes.size(); ++i) ASSERT_EQ(first.bytes[i], kGuard) << i;
}

TEST_F(StatusRecords, TrayNotOfferedIsRefused) {
  Record record(1);
  record.Put(4, 9999);
  EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_TRAYINFO, record.data(), 1), -1);
  EXPECT_EQ(TPLXDrvGetLastError(handle_), 7);
  for (size_t i = 8; i < record.bytes.size(); ++i) ASSERT_EQ(record.bytes[i], kGuard) << i;
}

TEST_F(StatusRecords, ChapterZeroFillsOnlySwitchAndCount) {
  SetItemValue(context_, 69, 1);
  SetItemValue(context_, 1017, 2);
  Record record(2);
  record.Put(16, 0);
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_CHAPTER, record.data(), 2), 40);
  EXPECT_EQ(record.U32(4), 1u);
  EXPECT_EQ(record.U32(12), 2u);
  EXPECT_EQ(record.U32(8), 0xA5A5A5A5u);
  for (size_t i = 20; i < record.bytes.size(); ++i) ASSERT_EQ(record.bytes[i], kGuard) << i;
  // A chapter past the count is not offered.
  record.Put(16, 3);
  EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_CHAPTER, record.data(), 2), -1);
  EXPECT_EQ(TPLXDrvGetLastError(handle_), 7);
}

// The getters behind a capability answer as that capability allows: these
// hold whatever the sample printer's capabilities answer.
TEST_F(StatusRecords, JobPasswordsOfEightDigitsNeedVersionTwo) {
  Record record(1);
  int32_t length = TPLXDrvGetCaps(handle_, CAPS_JOBPASSWORDLENGTH, nullptr);
  int32_t answer = TPLXDrvGetStatus(handle_, STATUS_JOBTYPE, record.data(), 1);
  if (length == 8) {
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(TPLXDrvGetLastError(handle_), 6);
  } else {
    EXPECT_EQ(answer, 392);
  }
  EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_JOBTYPE, record.data(), 2), 408);
}

TEST_F(StatusRecords, PresetEntryZeroWithNoCurrentPresetHasNoTexts) {
  SetItemValue(context_, 37, 254);  // xdmPresetNo: 254 + 1 is no entry
  Record record(2);
  std::memset(record.bytes.data() + 4, 0, 820);
  int32_t answer = TPLXDrvGetStatus(handle_, STATUS_PRESET, record.data(), 2);
  int32_t presets = TPLXDrvGetCaps(handle_, CAPS_PRESETS, nullptr);
  if (presets == 0 || presets == -1) {
    EXPECT_EQ(answer, -1);
    return;
  }
  EXPECT_EQ(answer, 824);
  EXPECT_EQ(record.Text(offsetof(StatusSettingsFileRecord, name)), "");
  EXPECT_EQ(record.Text(offsetof(StatusSettingsFileRecord, comment)), "");
  // Entry 0 is refused up to API version 13.
  SetApiVersions(13, kApiVersionMax);
  EXPECT_EQ(TPLXDrvGetStatus(handle_, STATUS_PRESET, record.data(), 2), -1);
  EXPECT_EQ(TPLXDrvGetLastError(handle_), 7);
}

}  // namespace
