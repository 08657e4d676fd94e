// The settings-set export on a frozen clock (2026-12-14 20:30:05, set code
// UBI6A5, next code UBI6A6).
// - Counter (table): increments, carries, decrements, base-36 formatting
//   and the packed time stamp.
// - A set of two presets and three quality sets: the folder and file
//   names, "OtherFiles1" to "OtherFiles5" in order, "ScenarioInstallData"
//   in every file, the main file's lists.
// - A missing user paper section fails the export and leaves no folder; a
//   stamp count past the stamp sections exports the stamps there are.
// - A long user file name is cut so that the paths fit 260 characters.
// - Delete (table): only a set's own folder is removed; a list naming any
//   other folder or file removes only itself.
#include "ui64/services/settings_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "standin/core.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "ui64/services/data_folders.h"
#include "win/files.h"
#include "win/profile.h"

namespace settings_export_test {

// Each test here exports a settings set and then reads back the INI keys that were written. SetUp
// freezes the clock and creates the settings file's folder. It then fills the printer's section
// with preset and quality lists, ten free-size entries and one stamp. Tests export either through
// SaveSettingsSet or through the separate steps CreateExportFolder, WriteScenarioFileLists and
// ExportPresetFiles. Folder() rebuilds the export folder name from the frozen time, so it must
// change whenever SetUp's clock changes. TearDown restores the real clock before the base fixture
// tears down.
inline constexpr char kNoModule[] = "";

// Each char maps to one UTF-16 unit and back, which is enough for the ASCII names and numbers
// these tests build.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string A(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Any attributes count, so this is true for folders as well as files.
bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The default is empty, so a missing key and an empty value both come back as u"", and the tests
// use that to check a key is absent.
std::u16string ReadText(const char16_t* section, const char16_t* key, const std::u16string& file) {
  WCHAR text[MAX_PATH] = {};
  ReadIniString(section, key, u"", text, MAX_PATH, file.c_str());
  return text;
}

TEST(SettingsExportCounter, CodesStepAndFormat) {
  struct Case {
    const char16_t* before;
    const char16_t* next;
  } cases[] = {{u"000009", u"00000A"}, {u"00000Z", u"000010"}, {u"0000ZZ", u"000100"},
               {u"00001B", u"00001C"}, {u"ZZZZZZ", u"000000"}};
  // Each case also checks that PreviousFileNameCounter undoes the step, including the wrap from
  // ZZZZZZ back to 000000.
  for (const Case& c : cases) {
    std::u16string code = c.before;
    NextFileNameCounter(code.data());
    EXPECT_EQ(code, c.next) << A(c.before);
    PreviousFileNameCounter(code.data());
    EXPECT_EQ(code, c.before) << A(c.before);
  }
  WCHAR out[kSetCodeChars + 1];
  // 35 + 36 * 10 = 395, whose base-36 digits are A (10) and Z (35), padded to six.
  FormatBase36Counter(35u + 36u * 10u, out);
  EXPECT_EQ(std::u16string(out), u"0000AZ");
  FormatBase36Counter(0xFFFFFFFFu, out);  // 1Z141Z3 loses its top digit
  EXPECT_EQ(std::u16string(out), u"Z141Z3");
  // The fields are year, month, day of week, day, then the time, so this is 1970-01-01 00:00:00.
  // The expected (1 * 31 + 1) * 24 * 3600 = 2,764,800 counts month 1 and day 1 each from one, not
  // zero.
  SYSTEMTIME epoch = {1970, 1, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(PackTimeStampSeconds(epoch), ((1u * 31u + 1u) * 24u) * 3600u);
}

class SettingsExport : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    // Same field order. This time gives the "20261214203005" prefix that Folder() expects.
    SYSTEMTIME now = {2026, 12, 1, 14, 20, 30, 5, 0};
    standin::SetLocalTime(now);
    CreateDirectoryW(u"C:\\kst", nullptr);
    ini_ = GetSettingsFilePath(context_);
    // The settings file's folder must exist before WriteIniString can create the file in it.
    CreateDirectoryW(ini_.substr(0, ini_.rfind(u'\\')).c_str(), nullptr);
    // The preset and quality lists are written under the printer name's section of the settings
    // file.
    section_ = context_->work->printerName;
    WCHAR work[MAX_PATH] = {};
    GetTplxDirectory(work, MAX_PATH, context_);
    work_ = work;
    // The default set is two presets and three qualities. A later SetList call rewrites Count and
    // QualityCount but leaves older list keys in place.
    SetList(2, 3);
    // Ten free-size sections are written here; MissingFreeSizeSectionLeavesNoFolder deletes
    // section 3.
    for (int n = 0; n < 10; ++n) SaveFreeSizeEntry(context_, n);
    // The count is 0 while one stamp section exists; the stamp test raises the count past it.
    WriteStampCount(context_, 0);
    SaveStampEntry(context_, 0);
  }
  void TearDown() override {
    standin::UseRealClock();
    UiServicesTest::TearDown();
  }
  // `presets` presets and `qualities` quality sets, each a file of its own.
  void SetList(int presets, int qualities) {
    // Each preset is saved as a real file under C:\kst and listed as PresetList<n>, with the
    // display name "Preset <n>" under PresetList<n>Name.
    for (int n = 0; n < presets; ++n) {
      std::u16string path = U("C:\\kst\\p" + std::to_string(n) + ".kst");
      ASSERT_EQ(SaveSettingsFile(printer_, path.c_str(), kTransferPreset, context_), 1);
      WriteIniString(section_.c_str(), U("PresetList" + std::to_string(n)).c_str(), path.c_str(), ini_.c_str());
      WriteIniString(section_.c_str(), U("PresetList" + std::to_string(n) + "Name").c_str(),
                     U("Preset " + std::to_string(n)).c_str(), ini_.c_str());
    }
    WriteIniString(section_.c_str(), u"Count", U(std::to_string(presets)).c_str(), ini_.c_str());
    for (int n = 0; n < qualities; ++n) {
      std::u16string path = U("C:\\kst\\q" + std::to_string(n) + ".ksq");
      ASSERT_EQ(SaveSettingsFile(printer_, path.c_str(), kTransferQuality, context_), 1);
      WriteIniString(section_.c_str(), U("QualityList" + std::to_string(n)).c_str(), path.c_str(), ini_.c_str());
      WriteIniString(section_.c_str(), U("QualityList" + std::to_string(n) + "Name").c_str(),
                     U("Quality " + std::to_string(n)).c_str(), ini_.c_str());
    }
    WriteIniString(section_.c_str(), u"QualityCount", U(std::to_string(qualities)).c_str(), ini_.c_str());
  }
  // For example, "Mine" gives work_\tplx\20261214203005Mine.
  std::u16string Folder(const std::u16string& name) { return work_ + u"\\tplx\\20261214203005" + name; }

  std::u16string ini_;
  std::u16string section_;
  std::u16string work_;
};

TEST_F(SettingsExport, SetOfTwoPresetsAndThreeQualities) {
  const std::u16string user = u"C:\\kst\\Mine.kst";
  ASSERT_EQ(SaveSettingsSet(user.c_str(), context_), 1);
  std::u16string folder = Folder(u"Mine");
  // The main file and presets take the set code UBI6A5, and the qualities take the next code
  // UBI6A6, each followed by its index. The vector is in list order: files[0] is DefaultKst,
  // files[1] to files[5] are OtherFiles1 to OtherFiles5.
  std::vector<std::u16string> files = {folder + u"\\KUBI6A51.ksb", folder + u"\\KUBI6A50.ksd",
                                       folder + u"\\KUBI6A51.ksd", folder + u"\\KUBI6A60.ksq",
                                       folder + u"\\KUBI6A61.ksq", folder + u"\\KUBI6A62.ksq"};
  for (const std::u16string& file : files) {
    EXPECT_TRUE(Exists(file)) << A(file);
    EXPECT_EQ(ReadText(u"ScenarioInstallData", u"DriverType", file), u"TPLX") << A(file);
  }
  // The list file sits beside the user's file, with the same base name and ".lst".
  const std::u16string list = u"C:\\kst\\Mine.lst";
  EXPECT_EQ(ReadText(u"ScenarioInstallData", u"DefaultKst", list), files[0]);
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(ReadText(u"ScenarioInstallData", U("OtherFiles" + std::to_string(n)).c_str(), list), files[n]) << n;
  }
  EXPECT_EQ(ReadText(u"ScenarioInstallData", u"OtherFiles6", list), u"");
  EXPECT_EQ(ReadText(u"ScenarioInstallData", u"DriverType", list), u"TPLX");
  EXPECT_EQ(ReadText(u"ScenarioInstallData", u"DriverType", user), u"TPLX");
  const WCHAR* lang = GetLanguageSectionName(context_);
  // Index 2 is the second preset (KUBI6A51.ksd) and index 3 the third quality (KUBI6A62.ksq), so
  // these keys count from one while file names count from zero.
  EXPECT_EQ(ReadText(lang, u"Deficonfiles2", files[0]), u"%sysdir%KUBI6A51.ksd");
  EXPECT_EQ(ReadText(lang, u"Defqualityfiles3", files[0]), u"%sysdir%KUBI6A62.ksq");
  EXPECT_EQ(ReadText(lang, u"setname", files[2]), u"Preset 1");
  EXPECT_EQ(ReadText(lang, u"qualityname", files[5]), u"Quality 2");
  EXPECT_EQ(ReadText(u"ScenarioInstallData", u"DefaultKstName", files[0]), user);

  // Deleting the user's file removes the set and the list.
  EXPECT_EQ(DeleteSettingFileSet(user.c_str(), context_), 1);
  EXPECT_FALSE(Exists(folder));
  EXPECT_FALSE(Exists(list));
}

TEST_F(SettingsExport, ElevenPresetsNameTheEleventhWithA) {
  // Presets 0 to 9 take digits 0 to 9, so the eleventh (index 10) takes A: KUBI6A5A.ksd, listed as
  // Deficonfiles11.
  SetList(11, 0);
  WCHAR main[kExportPathChars] = {};
  ASSERT_NE(CreateExportFolder(u"C:\\kst\\Many.kst", main, context_), 0);
  std::vector<WCHAR> copy(kExportCopyChars);
  ASSERT_EQ(WriteScenarioFileLists(main, copy.data(), u"C:\\kst\\Many.kst", context_), 1);
  ASSERT_EQ(ExportPresetFiles(main, copy.data(), context_), 1);
  std::u16string folder = Folder(u"Many");
  EXPECT_TRUE(Exists(folder + u"\\KUBI6A5A.ksd"));
  EXPECT_EQ(ReadText(GetLanguageSectionName(context_), u"Deficonfiles11", folder + u"\\KUBI6A51.ksb"),
            u"%sysdir%KUBI6A5A.ksd");
  // Only the step functions ran, not SaveSettingsSet, so the test removes the export folder
  // itself.
  RemoveExportFolder(main);
}

TEST_F(SettingsExport, MissingFreeSizeSectionLeavesNoFolder) {
  WCHAR section[kListNameChars];
  // A null section text deletes free-size section 3, so the export returns 0 and leaves neither
  // the folder nor the .lst file.
  WritePrivateProfileSectionW(FormatFreeSizeSectionName(section, 3, context_), nullptr, ini_.c_str());
  EXPECT_EQ(SaveSettingsSet(u"C:\\kst\\Broken.kst", context_), 0);
  EXPECT_FALSE(Exists(Folder(u"Broken")));
  EXPECT_FALSE(Exists(u"C:\\kst\\Broken.lst"));
}

// A "StampCount" past the stamp sections the settings file holds (2 for
// 1): the set holds the one stamp there is and says so.
TEST_F(SettingsExport, AStampCountPastTheSectionsExportsTheStampsThere) {
  WriteStampCount(context_, 2);
  ASSERT_EQ(SaveSettingsSet(u"C:\\kst\\Mine.kst", context_), 1);
  const std::u16string main = Folder(u"Mine") + u"\\KUBI6A51.ksb";
  const WCHAR* lang = GetLanguageSectionName(context_);
  EXPECT_EQ(ReadText(lang, u"StampCount", main), u"1");
  WCHAR section[kListNameChars];
  WCHAR probe[4] = {};
  // GetPrivateProfileSectionW returns the number of characters copied, so nonzero means stamp
  // section 0 is in the main file and zero means section 1 is not.
  EXPECT_NE(GetPrivateProfileSectionW(FormatStampSectionName(section, 0, context_), probe, 4, main.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileSectionW(FormatStampSectionName(section, 1, context_), probe, 4, main.c_str()), 0u);
}

TEST_F(SettingsExport, LongNameIsCutToFit) {
  // From a 300-character name, the returned path fills the buffer to exactly kExportPathChars - 1
  // characters, and its folder is created.
  std::u16string name(300, u'n');
  WCHAR main[kExportPathChars] = {};
  ASSERT_NE(CreateExportFolder((u"C:\\kst\\" + name + u".kst").c_str(), main, context_), 0);
  std::u16string path = main;
  EXPECT_EQ(path.size(), kExportPathChars - 1);
  EXPECT_TRUE(Exists(path.substr(0, path.rfind(u'\\'))));
  RemoveExportFolder(main);
}

TEST_F(SettingsExport, DeleteRemovesOnlyASetsOwnFolder) {
  std::u16string other = u"C:\\keep";
  CreateDirectoryW(other.c_str(), nullptr);
  std::u16string stranger = work_ + u"\\tplx\\20260101000000x";
  CreateDirectoryW((work_ + u"\\tplx").c_str(), nullptr);
  CreateDirectoryW(stranger.c_str(), nullptr);
  struct Case {
    const char* name;
    std::u16string defaultKst;
    std::u16string keptFile;  // must survive
  } cases[] = {
      {"another folder", other + u"\\KUBI6A51.ksb", other + u"\\KUBI6A51.ksb"},
      {"not the set's form", stranger + u"\\notes.txt", stranger + u"\\notes.txt"},
      {"deeper folder", stranger + u"\\x\\KUBI6A51.ksb", stranger + u"\\keep.txt"},
      {"parent steps", work_ + u"\\tplx\\a\\..\\..\\KUBI6A51.ksb", work_ + u"\\tplx\\20260101000000x\\keep.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing a key creates the kept file, and reading the same key afterwards proves the delete
    // left it.
    WriteIniString(u"S", u"K", u"kept", c.keptFile.c_str());
    // Each case points DefaultKst outside a set folder's own form. The "parent steps" path
    // resolves to work_\KUBI6A51.ksb, above tplx.
    WriteIniString(u"ScenarioInstallData", u"DefaultKst", c.defaultKst.c_str(), u"C:\\kst\\Other.lst");
    // Other.kst itself is never created; the delete still returns 1 and removes only the list.
    EXPECT_EQ(DeleteSettingFileSet(u"C:\\kst\\Other.kst", context_), 1);
    EXPECT_FALSE(Exists(u"C:\\kst\\Other.lst"));
    EXPECT_EQ(ReadText(u"S", u"K", c.keptFile), u"kept");
  }
  // Without a list file nothing happens.
  EXPECT_EQ(DeleteSettingFileSet(u"C:\\kst\\Other.kst", context_), 1);
}

}  // namespace settings_export_test
