// A TPLXDrv handle of the sample printer whose context reads the job and
// page-mark status description (tests/exclude/fixtures/STATUS_JOB.XPD),
// with its gate item (1590) open,
// with the model settings file's folder made, the job-control DLL of the
// driver folder played by the scripted double (an empty script: it answers
// nothing), and a record type for the caller's structures.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exclude/frame/exports.h"
#include "system/file_paths.h"
#include "items/items.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "support/status_fixture.h"
#include "exclude/support/tplx_api.h"

namespace jobstatus {

inline constexpr ItemNameEntry kItems[] = {
    {203, 203, 0, "XPD_UserCode"},     {1590, 1590, 0, "XPD_Gate"},       {207, 207, 0, "XPD_JobPassword"},  {209, 209, 0, "XPD_PrnMethod"},    {116, 116, 0, "XPD_HFFontPoint"},  {512, 512, 0, "XPD_CpColor"},
    {513, 513, 0, "XPD_CpDensity"},    {522, 522, 0, "XPD_CpTileMask"},   {523, 523, 0, "XPD_CpPosi"},
    {526, 526, 0, "XPD_CpFontStyle"},  {527, 527, 0, "XPD_CpFontPoint"},  {528, 528, 0, "XPD_CpAngle"},
    {10354, 1954, 0, "XPD_AuthMode"},  {10355, 1955, 0, "XPD_AuthSecure"}, {1142, 1142, 0, "XPD_AuthUser"},
    {1143, 1143, 0, "XPD_AuthPassword"}, {227, 227, 0, "XPD_LoadShare"}, {60, 60, 0, "XPD_WaterMark"},
    {529, 529, 0, "XPD_CpLinePitch"},  {1024, 1024, 0, "XPD_ChapterTray"}, {1025, 1025, 0, "XPD_ChapterPrint"},
};
// {item, key, option code, flag, 0, symbol, stored value}; option codes are
// those of the items' option maps (the stored values where an item has none;
// load sharing keeps its own codes).
inline constexpr ValueNameEntry kValues[] = {
    {209, 209, 6711, 1, 0, "PM_0", 0},   {209, 209, 6712, 1, 0, "PM_1", 1},   {209, 209, 6713, 1, 0, "PM_2", 2},
    {209, 209, 6714, 1, 0, "PM_3", 3},   {209, 209, 6716, 1, 0, "PM_5", 5},   {209, 209, 6718, 1, 0, "PM_7", 7},
    {209, 209, 6719, 1, 0, "PM_8", 8},   {209, 209, 6720, 1, 0, "PM_9", 9},   {209, 209, 6721, 1, 0, "PM_10", 10},
    {512, 512, 0, 1, 0, "CC_0", 0},   {512, 512, 1, 1, 0, "CC_1", 1},   {522, 522, 1, 1, 0, "TM_1", 1},
    {522, 522, 2, 1, 0, "TM_2", 2},   {523, 523, 0, 1, 0, "CP_0", 0},   {523, 523, 1, 1, 0, "CP_1", 1},
    {526, 526, 0, 1, 0, "CS_0", 0},   {526, 526, 1, 1, 0, "CS_1", 1},   {1024, 1024, 1, 1, 0, "CT_1", 1},
    {1024, 1024, 2, 1, 0, "CT_2", 2}, {1025, 1025, 0, 1, 0, "CPR_0", 0}, {1025, 1025, 1, 1, 0, "CPR_1", 1},
    {1025, 1025, 2, 1, 0, "CPR_2", 2}, {227, 227, 2669, 1, 0, "LS_0", 0},  {227, 227, 2670, 1, 0, "LS_1", 1},
};
inline constexpr ItemNameTable kItemTable = {sizeof kItems / sizeof kItems[0], kItems};
inline constexpr ValueNameTable kValueTable = {sizeof kValues / sizeof kValues[0], kValues};
inline const NameTables kTables = {&kItemTable, &kValueTable, &fixturedesc::kNoResources, &fixturedesc::kNoMessages,
                                   0, nullptr};

// A caller's structure: guard bytes after its size.
struct Record {
  explicit Record(uint32_t version, size_t size = 1024) : bytes(size, 0) { Put(0, version); }
  void Put(size_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }
  void Text(size_t offset, const std::string& text) { std::memcpy(bytes.data() + offset, text.c_str(), text.size() + 1); }
  uint32_t U32(size_t offset) const {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  }
  void* data() { return bytes.data(); }
  std::vector<uint8_t> bytes;
};

inline std::string ReadHostFile(const std::u16string& windowsPath) {
  std::ifstream file(standin::HostPathOf(windowsPath), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class JobStatusTest : public statusfixture::StatusDescriptionTest {
 protected:
  void SetUp() override {
    statusfixture::StatusDescriptionTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UseDescription("exclude/fixtures/STATUS_JOB.XPD", &kTables));
    // The gate item is an item of the sample printer too (its tray list),
    // whose stored default may be any tray code: each test starts with the
    // gate open and closes it itself.
    SetItemValue(context_, statusfixture::kItemGate, 0);
    settingsFile_ = GetSettingsFilePath(context_);
    std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(settingsFile_)).parent_path());
    // Each test starts from no model settings file.
    std::filesystem::remove(standin::HostPathOf(settingsFile_));
    scriptPath_ = world_->root() + "/zanjc.script";
    logPath_ = world_->root() + "/zanjc.log";
    setenv("ZANJC_SCRIPT", scriptPath_.c_str(), 1);
    setenv("ZANJC_LOG", logPath_.c_str(), 1);
    Script("");
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzanjc64_double.so",
                                       standin::DriverFolder() + u"ZANJC64.DLL"));
    // A rollback saves the block-3 job items to the settings file; once
    // so, later rollbacks leave the file byte for byte.
    Record refused(3);
    refused.Put(4, 4);
    Set(STATUS_JOBTYPE, refused);
  }
  void TearDown() override {
    unsetenv("ZANJC_SCRIPT");
    unsetenv("ZANJC_LOG");
    statusfixture::StatusDescriptionTest::TearDown();
  }
  // The job-control double's script, and its log of calls.
  void Script(const std::string& text) {
    std::ofstream(scriptPath_, std::ios::trunc) << text << "\n";
    std::filesystem::remove(logPath_);
  }
  std::string JobLog() const {
    std::ifstream file(logPath_);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  // A set through the interface, the last error cleared first.
  int32_t Set(uint32_t id, Record& record, uint8_t* changedItems = nullptr) {
    SetApiLastError(context_, 0);
    return TPLXDrvSetStatus(handle_, id, record.data(), changedItems, 0);
  }
  int32_t LastError() { return TPLXDrvGetLastError(handle_); }
  std::string Text(uint16_t item) {
    WCHAR buffer[1100] = {};
    GetItemString(context_, FindItem(context_, item), buffer);
    std::string text;
    for (const WCHAR* c = buffer; *c != 0; ++c) text += static_cast<char>(*c);
    return text;
  }
  void SetText(uint16_t item, const std::u16string& text) {
    SetItemString(context_, FindItem(context_, item), text.c_str());
  }

  std::u16string settingsFile_;
  std::string scriptPath_;
  std::string logPath_;
};

}  // namespace jobstatus
