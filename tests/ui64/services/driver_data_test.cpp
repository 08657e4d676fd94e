// The interface DLL's printer-data and registry records:
// - The printer-data table after the writers: name, type, byte count and
//   content of every value; SPLUserModePrinterDriver and DriverIniFileName
//   carry their terminator, so a reader taking them as strings stops
//   inside the value.
// - A driver without a help file writes no HelpFileName; the printer name
//   read back is terminated even from a value that fills its buffer.
// - Print-log values: LogFileDirectory missing, empty or set;
//   MaxLogFileSize missing or set (table).
// - SaveDeviceSetup: the DWORD 1 is on; 0, missing, or a first word other
//   than 1 is off (table).
// - Item defaults under the key name: written and read back, the value
//   name put back; an item without a key name answers 0.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/context_cache.h"
#include "description/description_list.h"
#include "system/registry_values.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "ui64/services/driver_data.h"
#include "ui64/entry/interface_context.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/spool.h"

namespace {

// Used both to add the printer and as the expected content of TPLXPrinterName, so the two must
// stay equal.
constexpr char16_t kPrinter[] = u"Printer D";
constexpr char16_t kDriver[] = u"ZANTO Aurel C3140 TPLX";
// The driver for the second printer, which is added with an empty help file so the tests can check
// that no HelpFileName is written.
constexpr char16_t kBareDriver[] = u"ZANTO Aurel C3145 TPLX";
// Kind 4 (no description) with no mutex and no administrator test: what
// the records need of a context.
constexpr uint16_t kRecordsFlags = 0x304;

// The default log folder expected below is built from this. If GetWindowsDirectoryW fails, the
// zeroed buffer yields an empty string.
std::u16string WindowsFolder() {
  WCHAR folder[MAX_PATH] = {};
  GetWindowsDirectoryW(folder, MAX_PATH);
  return folder;
}

class DriverDataTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the printers and any printer data one test writes persist
  // into later tests. The world and the admin user come first, then the driver folder, and the
  // printers last, since adding them needs the driver files in place.
  static void SetUpTestSuite() {
    world_ = new standin::TempWorld();
    standin::SetCurrentUser("admin", true);
    std::filesystem::path folder = standin::HostPathOf(standin::DriverFolder());
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD", folder / "ZTAEE1.XPD",
                               std::filesystem::copy_options::overwrite_existing);
    // The ini's DriversFileName section names ZTAEE140.DLL, the same file the table later expects
    // under DriverEDFileName.
    std::ofstream(folder / "ZTAEE172.ini") << "[DriversFileName]\r\nDriverEDFileName=ZTAEE140.DLL\r\n";
    printer_ = AddPrinterWithDriver(kPrinter, kDriver, u"ZTAEE1US.CHM");
    barePrinter_ = AddPrinterWithDriver(u"Printer E", kBareDriver, u"");
  }
  // Cached contexts and descriptions are released while both printers are still open, and the
  // temporary world is deleted last.
  static void TearDownTestSuite() {
    PurgeContextCache(1);
    FreeAllDescriptions();
    ClosePrinter(printer_);
    ClosePrinter(barePrinter_);
    delete world_;
    world_ = nullptr;
  }
  // Returns nullptr if adding the driver or the printer fails, or if OpenPrinterW leaves the
  // handle unset. SetUp asserts on this only for the first printer.
  static HANDLE AddPrinterWithDriver(const char16_t* name, const char16_t* driverName, const char16_t* help) {
    standin::DriverSetup driver;
    driver.name = driverName;
    driver.driverFile = u"ZTAEE100.DLL";
    driver.configFile = u"ZTAEE130.DLL";
    driver.dataFile = u"ZTAEE1.XPD";
    driver.helpFile = help;
    standin::PrinterSetup printer;
    printer.name = name;
    printer.driver = driverName;
    // OpenPrinterW takes a non-const name pointer, so the name is copied into a mutable string.
    std::u16string printerName = name;
    HANDLE handle = nullptr;
    if (!standin::AddDriver(driver) || !standin::AddPrinter(printer)) return nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(printerName.data(), &handle, &defaults);
    return handle;
  }
  // Each test gets a fresh context on the shared printer. TearDown frees it with kCloseFree.
  void SetUp() override {
    ASSERT_NE(printer_, nullptr);
    context_ = OpenPrinterContextEx(printer_, printer_, nullptr, kRecordsFlags, kModeSheets);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { CloseSettingsContextEx(context_, kCloseFree); }

  struct Value {
    bool present = false;
    DWORD type = 0;
    DWORD bytes = 0;
    std::vector<BYTE> data;
  };
  // Reads into a 2048-byte buffer. The value counts as present only on ERROR_SUCCESS, so a larger
  // value would also read as absent. The data is trimmed to the byte count returned, and is empty
  // when the value is absent.
  static Value ReadValue(HANDLE printer, const char16_t* name) {
    Value v;
    v.data.resize(2048);
    v.present = GetPrinterDataW(printer, name, &v.type, v.data.data(), static_cast<DWORD>(v.data.size()),
                                &v.bytes) == ERROR_SUCCESS;
    v.data.resize(v.present ? v.bytes : 0);
    return v;
  }
  // Gives (length + 1) * 2 bytes with the last two zero. For example, "ZTAEE100.DLL" with 12
  // characters gives 26 bytes. The table compares whole byte counts, so a value stored without its
  // terminator fails.
  static std::vector<BYTE> TextWithTerminator(const std::u16string& text) {
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(WCHAR), 0);
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(WCHAR));
    return bytes;
  }

  // Shared by every test in the suite; set in SetUpTestSuite and cleared in TearDownTestSuite.
  inline static standin::TempWorld* world_ = nullptr;
  inline static HANDLE printer_ = nullptr;
  inline static HANDLE barePrinter_ = nullptr;
  SettingsContext* context_ = nullptr;
};

// All writers run first, then every value is read back and checked by name, type, byte count and
// bytes.
TEST_F(DriverDataTest, PrinterDataTableAfterTheWriters) {
  DWORD permission = 1;
  EXPECT_EQ(SaveTplxPrinterName(printer_), 1);
  EXPECT_EQ(SaveDriverNameData(printer_), 1);
  EXPECT_EQ(SetSpoolerDriverInfo(printer_, context_), 1);
  EXPECT_EQ(SaveHelpFileNameData(context_), 1);
  EXPECT_EQ(SaveLogFileName(1, context_), 1);
  // A 4-byte DWORD 1, which the table expects as the little-endian bytes 1, 0, 0, 0.
  EXPECT_EQ(SetPermissionData(printer_, &permission, sizeof permission), 1);

  struct Row {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  const Row rows[] = {
      {u"TPLXPrinterName", REG_SZ, TextWithTerminator(kPrinter)},
      {u"DriverName", REG_SZ, TextWithTerminator(kDriver)},
      {u"SPLUserModePrinterDriver", REG_SZ, TextWithTerminator(u"ZTAEC124.DLL")},
      {u"DriverIniFileName", REG_SZ, TextWithTerminator(u"ZTAEE170.ini")},
      {u"DriverGRFileName", REG_SZ, TextWithTerminator(u"ZTAEE100.DLL")},
      {u"DriverEDFileName", REG_SZ, TextWithTerminator(u"ZTAEE140.DLL")},
      {u"HelpFileName", REG_SZ, TextWithTerminator(u"ZTAEE1US.CHM")},
      {u"LogFileName", REG_SZ, TextWithTerminator(u"ZTAEE100.log")},
      {u"Permission", REG_DWORD, {1, 0, 0, 0}},
  };
  // Each name is narrowed character by character into a std::string for failure messages. The
  // names here are ASCII.
  for (const Row& row : rows) {
    std::string name(row.name, row.name + std::char_traits<char16_t>::length(row.name));
    Value v = ReadValue(printer_, row.name);
    ASSERT_TRUE(v.present) << name;
    EXPECT_EQ(v.type, row.type) << name;
    EXPECT_EQ(v.bytes, row.data.size()) << name;
    EXPECT_EQ(v.data, row.data) << name;
  }
}

TEST_F(DriverDataTest, DriverWithoutHelpFileWritesNoHelpFileName) {
  SettingsContext* bare = OpenPrinterContextEx(barePrinter_, barePrinter_, nullptr, kRecordsFlags, kModeSheets);
  ASSERT_NE(bare, nullptr);
  // Prefilled so the test would notice if the call for a missing help file left the old text in
  // place.
  WCHAR name[MAX_PATH] = u"kept";
  EXPECT_EQ(SaveHelpFileNameData(bare), 0);
  EXPECT_EQ(GetHelpFileFileName(nullptr, name, MAX_PATH, bare), 0);
  EXPECT_FALSE(ReadValue(barePrinter_, u"HelpFileName").present);
  // The driver path's file part is there, and is bounded by the buffer.
  EXPECT_EQ(GetDriverPathFileName(nullptr, name, MAX_PATH, bare), 1);
  EXPECT_EQ(std::u16string(name), u"ZTAEE100.DLL");
  // A 12-character buffer cannot hold "ZTAEE100.DLL" plus its terminator (13 characters), so the
  // answer is 0 and the buffer is left empty.
  EXPECT_EQ(GetDriverPathFileName(nullptr, name, 12, bare), 0);
  EXPECT_EQ(name[0], 0);
  CloseSettingsContextEx(bare, kCloseFree);
}

TEST_F(DriverDataTest, PrinterNameReadBackIsTerminated) {
  ASSERT_EQ(SaveTplxPrinterName(printer_), 1);
  ASSERT_EQ(ReadTplxPrinterName(printer_, nullptr, context_), 1);
  EXPECT_EQ(std::u16string(context_->work->printerName), kPrinter);
  // A value of 261 characters without a terminator fills the buffer.
  std::u16string full(261, u'x');
  ASSERT_EQ(SetPrinterDataW(printer_, u"TPLXPrinterName", REG_SZ,
                            reinterpret_cast<LPBYTE>(full.data()), static_cast<DWORD>(full.size() * sizeof(WCHAR))),
            static_cast<DWORD>(ERROR_SUCCESS));
  // Filled with '?' so any character the reader leaves untouched shows up. Of the 261 characters
  // read, only 260 are kept, because the last slot takes the terminator.
  WCHAR buffer[261];
  std::fill(std::begin(buffer), std::end(buffer), u'?');
  ASSERT_EQ(ReadTplxPrinterName(printer_, buffer, context_), 1);
  EXPECT_EQ(std::u16string(buffer), std::u16string(260, u'x'));
  // Once the value is deleted, the reader answers 0.
  DeletePrinterDataW(printer_, u"TPLXPrinterName");
  EXPECT_EQ(ReadTplxPrinterName(printer_, buffer, context_), 0);
}

TEST_F(DriverDataTest, PrintLogSettingsAreMadeWhenMissing) {
  // Both the missing-folder case and the empty-folder case expect this default.
  const std::u16string defaultFolder = WindowsFolder() + u"\\temp\\PrintLog";
  struct Case {
    const char* name;
    const char16_t* folder;  // null: missing
    bool sizeSet;
    std::u16string expectedFolder;
    DWORD expectedSize;
  };
  const Case cases[] = {
      {"both missing", nullptr, false, defaultFolder, 64},
      {"folder empty", u"", true, defaultFolder, 10},
      {"folder set", u"D:\\logs", false, u"D:\\logs", 64},
      {"both set", u"D:\\logs", true, u"D:\\logs", 10},
  };
  // Each case first deletes both values, then writes only what the case sets. The writer must fill
  // in the default folder and the size 64 for whatever is missing or empty, and keep what is set.
  for (const Case& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\ZANTO\\PrintLog", &key), ERROR_SUCCESS);
    RegDeleteValueW(key, u"LogFileDirectory");
    RegDeleteValueW(key, u"MaxLogFileSize");
    if (c.folder != nullptr) {
      std::vector<BYTE> text = TextWithTerminator(c.folder);
      RegSetValueExW(key, u"LogFileDirectory", 0, REG_SZ, text.data(), static_cast<DWORD>(text.size()));
    }
    DWORD ten = 10;
    // The size 10 differs from the default 64, so a kept value can be told apart from a replaced
    // one.
    if (c.sizeSet) RegSetValueExW(key, u"MaxLogFileSize", 0, REG_DWORD, reinterpret_cast<BYTE*>(&ten), sizeof ten);
    RegCloseKey(key);

    EXPECT_EQ(EnsurePrintLogSettings(context_), 1) << c.name;
    WCHAR folder[260] = {};
    DWORD size = 0;
    // ReadRegistryValue takes a byte count, so the size passed is sizeof folder (520 bytes), not
    // 260 characters.
    EXPECT_TRUE(ReadRegistryValue(u"Software\\ZANTO\\PrintLog", u"LogFileDirectory", folder, sizeof folder)) << c.name;
    EXPECT_EQ(std::u16string(folder), c.expectedFolder) << c.name;
    EXPECT_TRUE(ReadRegistryValue(u"Software\\ZANTO\\PrintLog", u"MaxLogFileSize", &size, sizeof size)) << c.name;
    EXPECT_EQ(size, c.expectedSize) << c.name;
  }
}

TEST_F(DriverDataTest, SaveDeviceSetupIsOnForTheWordOne) {
  struct Case {
    const char* name;
    std::vector<BYTE> data;  // empty: missing
    DWORD type;
    int on;
  };
  // Only the low 16-bit word decides. The bytes 1,0,1,0 form 0x00010001, whose low word is 1, so
  // the setting is on. The bytes 1,1,0,0 give the low word 0x101, so it is off.
  const Case cases[] = {
      {"DWORD 1", {1, 0, 0, 0}, REG_DWORD, 1},
      {"DWORD 0", {0, 0, 0, 0}, REG_DWORD, 0},
      {"missing", {}, REG_DWORD, 0},
      {"first word 1 of a larger value", {1, 0, 1, 0}, REG_DWORD, 1},
      {"first word 0x101", {1, 1, 0, 0}, REG_DWORD, 0},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"Software\\ZANTO\\TplxDrvCustomSetup", &key), ERROR_SUCCESS);
    RegDeleteValueW(key, u"SaveDeviceSetup");
    if (!c.data.empty()) {
      RegSetValueExW(key, u"SaveDeviceSetup", 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    }
    RegCloseKey(key);
    EXPECT_EQ(IsSaveDeviceSetupOn(context_), c.on) << c.name;
  }
}

TEST_F(DriverDataTest, ItemDefaultsLiveUnderTheKeyName) {
  // Flags 0x300 leave out the kind 4 that kRecordsFlags carries, the kind the file's own comment
  // ties to having no description.
  SettingsContext* context = OpenPrinterContextEx(printer_, printer_, nullptr, 0x300, kModeSheets);
  ASSERT_NE(context, nullptr);
  SettingItem* row = FindItem(context, kItemUserCode);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->extra->keyName, nullptr);
  // Kept so the test can check that saving and reading both restore row->key after using the key
  // name.
  const WCHAR* valueName = row->key;
  // Texts of the item's full size (9 bytes): the item copies that many.
  char code[9] = "4711";
  // The item's value is cleared before the read, so only the stored default can bring back "4711".
  char empty[9] = {};
  SetItemValue(context, kItemUserCode, reinterpret_cast<ULONG_PTR>(code));
  EXPECT_EQ(SaveItemDefault(printer_, context, row), 1);
  EXPECT_EQ(row->key, valueName);
  EXPECT_TRUE(ReadValue(printer_, row->extra->keyName).present);

  SetItemValue(context, kItemUserCode, reinterpret_cast<ULONG_PTR>(empty));
  EXPECT_EQ(ReadItemDefault(printer_, context, row), 1);
  EXPECT_EQ(row->key, valueName);
  EXPECT_STREQ(reinterpret_cast<const char*>(GetItemValue(context, kItemUserCode)), "4711");

  // A row without a key name reads and writes nothing.
  SettingItem nameless = *row;
  // The extra is copied so that clearing keyName on the copy leaves the context's own row
  // untouched.
  SettingItemExtra extra = *row->extra;
  extra.keyName = nullptr;
  nameless.extra = &extra;
  EXPECT_EQ(ReadItemDefault(printer_, context, &nameless), 0);
  EXPECT_EQ(SaveItemDefault(printer_, context, &nameless), 0);
  // A null row also answers 0.
  EXPECT_EQ(ReadItemDefault(printer_, context, nullptr), 0);
  CloseSettingsContextEx(context, kCloseFree);
}

TEST_F(DriverDataTest, SpoolerDevmodeAndRegistryStrings) {
  // Before any DEVMODE is stored for Printer E the answer is 0. A zeroed DEVMODEW with only dmSize
  // set is then enough to make it 1.
  EXPECT_EQ(HasSpoolerDevmode(barePrinter_), 0);
  std::vector<uint8_t> devmode(sizeof(DEVMODEW), 0);
  DEVMODEW dm = {};
  dm.dmSize = sizeof(DEVMODEW);
  std::memcpy(devmode.data(), &dm, sizeof dm);
  ASSERT_TRUE(standin::SetPrinterDevmode(u"Printer E", devmode));
  EXPECT_EQ(HasSpoolerDevmode(barePrinter_), 1);

  std::vector<BYTE> text = TextWithTerminator(u"C:\\spool");
  // The count is in bytes and includes the terminator: "C:\spool" has 8 characters, so 18 bytes.
  EXPECT_EQ(WriteDrvRegistryString(u"SpoolDirectory", reinterpret_cast<const WCHAR*>(text.data()),
                                   static_cast<uint32_t>(text.size())),
            1);
  WCHAR read[32] = {};
  EXPECT_TRUE(ReadTPLXDrvRegistry(u"SpoolDirectory", read, sizeof read));
  EXPECT_EQ(std::u16string(read), u"C:\\spool");
  // A null value name and a zero count are both rejected.
  EXPECT_FALSE(WritePrinterDataString(printer_, nullptr, 4, u"X"));
  EXPECT_FALSE(WritePrinterDataString(printer_, u"a", 0, u"X"));
}

}  // namespace
