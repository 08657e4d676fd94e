// The settings-file and custom-setting status handlers through
// TPLXDrvSetStatus. Groups:
// - SettingsFile: a relative or missing path is refused with last error
//   10, a job type that keeps its own files refuses, a saved file is read
//   over the settings.
// - Preset: stored custom settings are chosen by number against the
//   stored count (what was loaded shows in the preset cache); a count
//   beyond the sixteen slots makes no number above 16 loadable (last
//   error 7, nothing loaded).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "modules/preset_cache.h"
#include "exclude/status/status_fields.h"
#include "support/job_status_fixture.h"
#include "support/sample_printer.h"
#include "exclude/support/tplx_api.h"
#include "win/profile.h"

namespace {

using jobstatus::Record;

class StatusSettingsFile : public jobstatus::JobStatusTest {
 protected:
  void SetUp() override {
    JobStatusTest::SetUp();
    if (HasFatalFailure()) return;
    SetItemValue(context_, kItemPrnMethod, 0);
    std::filesystem::create_directories(standin::HostPathOf(u"C:\\kst"));
  }
  // Saves the settings with the copies at `copies` as a settings file.
  void SaveWithCopies(const std::u16string& path, ULONG_PTR copies, uint32_t flags = 0) {
    SetItemValue(context_, kItemCopies, copies);
    ASSERT_EQ(SaveSettingsFile(sampleprinter::SamplePrinter(), path.c_str(), flags, context_), 1);
  }
  Record PathRecord(uint32_t version, const std::string& path, uint32_t entry = 0) {
    Record record(version, 824);
    std::memcpy(record.bytes.data() + 4, path.c_str(), path.size() + 1);
    record.Put(816, entry);
    return record;
  }
};

TEST_F(StatusSettingsFile, ReadOverTheSettings) {
  for (const char* path : {"relative\\file.kst", "C:\\kst\\missing.kst", ""}) {
    SCOPED_TRACE(path);
    Record record = PathRecord(1, path);
    EXPECT_EQ(Set(STATUS_SETTINGSFILE, record), -1);
    EXPECT_EQ(LastError(), kApiErrorBadPath);
  }
  SaveWithCopies(u"C:\\kst\\seven.kst", 7);
  SetItemValue(context_, kItemCopies, 2);
  Record record = PathRecord(1, "C:\\kst\\seven.kst");
  SetItemValue(context_, kItemPrnMethod, 3);
  EXPECT_EQ(Set(STATUS_SETTINGSFILE, record), -1);
  EXPECT_EQ(GetItemValue(context_, kItemCopies), 2u);
  SetItemValue(context_, kItemPrnMethod, 0);
  EXPECT_EQ(Set(STATUS_SETTINGSFILE, record), 0);
  EXPECT_EQ(GetItemValue(context_, kItemCopies), 7u);
}

TEST_F(StatusSettingsFile, PresetByNumberWithinTheStoredCount) {
  // Preset files are saved as the dialogs save them (preset flag).
  SaveWithCopies(u"C:\\kst\\first.kst", 4, kTransferPreset);
  SaveWithCopies(u"C:\\kst\\second.kst", 6, kTransferPreset);
  const WCHAR* section = GetPresetSectionName(context_);
  WritePrivateProfileStringW(section, u"PresetList0", u"C:\\kst\\first.kst", settingsFile_.c_str());
  WritePrivateProfileStringW(section, u"PresetList1", u"C:\\kst\\second.kst", settingsFile_.c_str());
  WritePrivateProfileStringW(section, u"Count", u"2", settingsFile_.c_str());
  // A loaded custom setting is packed into its cache slot (all empty on a
  // new handle): a slot that unpacks shows what was loaded.
  struct Case {
    uint32_t version;
    uint32_t entry;
    int32_t result;
  };
  for (const Case& c : {Case{2, 3, -1}, Case{2, 0, -1}, Case{1, 2, -1}, Case{2, 2, 0}}) {
    SCOPED_TRACE(c.entry);
    Record record = PathRecord(c.version, "", c.entry);
    EXPECT_EQ(Set(STATUS_PRESET, record), c.result);
  }
  EXPECT_EQ(GetItemValue(context_, kItemPresetNo) & 0xFF, 1u);
  EXPECT_EQ(GetItemValue(context_, kItemCopies), 6u);
  EXPECT_EQ(ManagePresetCache(context_, u"PresetList1", kPresetCacheUnpack), 1);
  EXPECT_EQ(ManagePresetCache(context_, u"PresetList0", kPresetCacheUnpack), 0);
  EXPECT_EQ(ManagePresetCache(context_, u"PresetList2", kPresetCacheUnpack), 0);

  // A count of 20 does not reach a 17th setting: refused with 7.
  WritePrivateProfileStringW(section, u"Count", u"20", settingsFile_.c_str());
  Record seventeen = PathRecord(2, "", 17);
  EXPECT_EQ(Set(STATUS_PRESET, seventeen), -1);
  EXPECT_EQ(LastError(), kApiErrorSetFailed);
  EXPECT_EQ(GetItemValue(context_, kItemPresetNo) & 0xFF, 1u);
  Record sixteen = PathRecord(2, "", 16);
  EXPECT_EQ(Set(STATUS_PRESET, sixteen), 0);
  EXPECT_EQ(ManagePresetCache(context_, u"PresetList15", kPresetCacheUnpack), 1);
}

}  // namespace
