// Stored items in printer data and the model settings file:
// - Block 2 round trip: each value width and registry type ("Logging" as
//   REG_DWORD, a 4-byte REG_BINARY "Logging" read the same), a shorter
//   stored value zero-fills the rest, a longer one is not read.
// - Packed values migrate once: "LockDriver" becomes "xdmLockInfo" and
//   "ACT_SECUREPRINT" becomes "xdmAction"; later loads read only the
//   packed value.
// - Saves: an unchanged kind-0 save writes only the three packed lock
//   values; a remote printer with 10001 = 0 never writes "UserCodeUse";
//   SaveStoredItems moves the chapter rows into the model settings file.
// - Two threads saving two printers' sections of one model settings file
//   at once leave both intact.
#include "files/stored_items.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "context/library_ops.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "items/settings_image.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "support/settings_files_fixture.h"
#include "system/printer_names.h"
#include "library/context_open.h"

namespace {

using settingsfilesfixture::SettingsFilesTest;

class StoredItemsTest : public SettingsFilesTest {
 protected:
  std::u16string IniValue(const char16_t* section, const char16_t* key) {
    WCHAR buffer[64] = {};
    ReadIniString(section, key, u"", buffer, 64, GetSettingsFilePath(context_));
    return buffer;
  }
};

TEST_F(StoredItemsTest, Block2ValuesRoundTripWithTheirWidthsAndTypes) {
  struct Row {
    const char* name;
    uint16_t id;
    const char16_t* valueName;
    ULONG_PTR value;
    DWORD type;
    std::vector<BYTE> bytes;
  };
  const Row rows[] = {
      {"u32", 10012, u"RAM", 0x01020304, REG_BINARY, {4, 3, 2, 1}},
      {"u8", 10013, u"RAMType", 7, REG_BINARY, {7}},
      {"bit", 10014, u"Duplex", 1, REG_BINARY, {1, 0, 0, 0}},
      {"Logging", 10275, u"Logging", 9, REG_DWORD, {9, 0, 0, 0}},
  };
  for (const Row& row : rows) Set(row.id, row.value);
  SetText(1496, u"Upper");
  SaveChangedItems(printer_, context_, 2, kSaveForce);
  for (const Row& row : rows) {
    auto [type, bytes] = Data(printer_, row.valueName);
    EXPECT_EQ(type, row.type) << row.name;
    EXPECT_EQ(bytes, row.bytes) << row.name;
  }
  std::vector<BYTE> tray = Data(printer_, u"Tray1").second;
  ASSERT_EQ(tray.size(), 17u);
  EXPECT_EQ(std::string(tray.begin(), tray.begin() + 5), "Upper");

  for (const Row& row : rows) Set(row.id, 0);
  SetText(1496, u"");
  LoadStoredItems(printer_, context_, 2, kStoredModeNormal, nullptr);
  for (const Row& row : rows) EXPECT_EQ(Get(row.id), row.value) << row.name;
  EXPECT_EQ(Text(1496), u"Upper");

  // "Logging" stored as REG_BINARY is read the same; a shorter value leaves
  // the rest zero; a longer one is not read.
  PutData(printer_, u"Logging", REG_BINARY, {5, 0, 0, 0});
  PutData(printer_, u"RAM", REG_BINARY, {0x11});
  PutData(printer_, u"RAMType", REG_BINARY, {1, 2});
  LoadStoredItems(printer_, context_, 2, kStoredModeNormal, nullptr);
  EXPECT_EQ(Get(10275), 5u);
  EXPECT_EQ(Get(10012), 0x11u);
  EXPECT_EQ(Get(10013), 7u);
}

TEST_F(StoredItemsTest, OldLockValueMigratesOnce) {
  // The open wrote the packed value already; a printer of old has none.
  DeletePrinterDataW(printer_, u"xdmLockInfo");
  PutData(printer_, u"LockDriver", REG_BINARY, {1, 0, 0, 0});
  Set(10386, 0);
  LoadStoredItems(printer_, context_, 2, kStoredModeNormal, nullptr);
  EXPECT_EQ(Get(10386), 1u);
  EXPECT_EQ(Data(printer_, u"xdmLockInfo").second, (std::vector<BYTE>{1, 0, 0, 0}));
  // From now on the packed value alone counts.
  PutData(printer_, u"LockDriver", REG_BINARY, {0, 0, 0, 0});
  Set(10386, 0);
  LoadStoredItems(printer_, context_, 2, kStoredModeNormal, nullptr);
  EXPECT_EQ(Get(10386), 1u);
}

TEST_F(StoredItemsTest, OldJobActionMigratesOnce) {
  const WCHAR* file = GetSettingsFilePath(context_);
  ASSERT_NE(file[0], 0);
  std::u16string path = file;
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(path)).parent_path());
  WriteIniString(GetPrinterName(context_), u"xdmAction", nullptr, path.c_str());
  WriteIniString(GetPrinterName(context_), u"ACT_SECUREPRINT", u"1", path.c_str());
  Set(211, 0);
  LoadStoredItems(printer_, context_, 1, kStoredModeNormal, nullptr);
  EXPECT_EQ(Get(211), 1u);
  // The whole 16-bit action word, in decimal.
  uint32_t word = 0;
  for (uint16_t k = 0; k < 16; ++k) word |= static_cast<uint32_t>(Get(211 + k) != 0) << k;
  EXPECT_EQ(word & 1, 1u);
  std::string decimal = std::to_string(word);
  EXPECT_EQ(IniValue(GetPrinterName(context_), u"xdmAction"), std::u16string(decimal.begin(), decimal.end()));
  WriteIniString(GetPrinterName(context_), u"ACT_SECUREPRINT", u"0", path.c_str());
  LoadStoredItems(printer_, context_, 1, kStoredModeNormal, nullptr);
  EXPECT_EQ(Get(211), 1u);
}

TEST_F(StoredItemsTest, UnchangedSaveWritesOnlyThePackedLockValues) {
  ASSERT_NE(context_->work->savedCopy, nullptr);
  std::memcpy(context_->work->savedCopy, context_->image, GetSettingsImageSize());
  ClearPrinterData(printer_);
  SaveChangedItems(printer_, context_, 2, 0);
  EXPECT_EQ(PrinterDataNames(printer_),
            (std::set<std::u16string>{u"xdmLockInfo", u"xdmLock000InfoBit", u"xdmLock001InfoBit"}));
  // A changed item is written too.
  Set(10013, 3);
  SaveChangedItems(printer_, context_, 2, 0);
  EXPECT_EQ(Data(printer_, u"RAMType").second, (std::vector<BYTE>{3}));
}

TEST_F(StoredItemsTest, RemotePrinterWithoutServerLogCodeNeverWritesUserCodeUse) {
  context_->work->location = kLocationRemote;
  Set(10001, 0);
  Set(10002, 1);
  SaveChangedItems(printer_, context_, 2, kSaveForce);
  EXPECT_EQ(Data(printer_, u"UserCodeUse").first, 0u);
  Set(10001, 1);
  SaveChangedItems(printer_, context_, 2, kSaveForce);
  EXPECT_EQ(Data(printer_, u"UserCodeUse").second, (std::vector<BYTE>{1}));
}

// The chapter module's claim: every row but the chapter items.
int32_t ClaimAllButChapters(SettingsContext*, uint32_t code, void* parameter, void*) {
  if ((code == 4 || code == 5) && parameter != nullptr) {
    auto* record = static_cast<StoredItemClaimRecord*>(parameter);
    auto* row = reinterpret_cast<SettingItem*>(record->row);
    if (row->id < 1015 || row->id > 1025) record->skip = 1;
  }
  return 0;
}

TEST_F(StoredItemsTest, SaveStoredItemsMovesTheChapterRowsIntoTheSettingsFile) {
  FeatureModule row = {0, nullptr, nullptr, NullModuleDialogProc, ClaimAllButChapters};
  ASSERT_EQ(LoadFeatureModuleRows(context_, &row, 1), 1);
  const WCHAR* file = GetSettingsFilePath(context_);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  Set(1023, 12);
  SettingItem* chapter = FindItem(context_, 1023);
  EXPECT_EQ(chapter->key, nullptr);  // kept nowhere before
  SaveStoredItems(printer_, context_);
  EXPECT_EQ(chapter->storageClass, 2u);
  ASSERT_NE(chapter->key, nullptr);
  EXPECT_EQ(std::u16string(chapter->key), u"wdmChapterKind");
  EXPECT_EQ(IniValue(GetPrinterName(context_), u"wdmChapterKind"), u"12");
  // Claimed rows keep their place.
  EXPECT_EQ(FindItem(context_, 1052)->storageClass, 1u);
}

TEST_F(StoredItemsTest, TwoPrintersSavingAtOnceKeepBothSections) {
  standin::PrinterSetup setup;
  setup.name = u"Second Printer";
  setup.driver = settingsfilesfixture::kDriver;
  standin::AddPrinter(setup);
  HANDLE second = OpenAdmin(u"Second Printer");
  ASSERT_NE(second, nullptr);
  SettingsContext* other = CreateSettingsContext(second, second, nullptr, 0, 0, 0, nullptr);
  ASSERT_NE(other, nullptr);
  const WCHAR* file = GetSettingsFilePath(context_);
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
  auto save = [](HANDLE printer, SettingsContext* context, uint32_t base) {
    for (uint32_t n = 0; n < 20; ++n) {
      SetItemValue(context, 209, base + n);
      SaveChangedItems(printer, context, 1, 0);
    }
  };
  std::thread a(save, printer_, context_, 100u);
  std::thread b(save, second, other, 200u);
  a.join();
  b.join();
  EXPECT_EQ(IniValue(u"Sample Printer", u"PrnMethod"), u"119");
  EXPECT_EQ(IniValue(u"Second Printer", u"PrnMethod"), u"219");
  ReleaseSettingsContext(other, kCloseFree);
  ClosePrinter(second);
}

}  // namespace
