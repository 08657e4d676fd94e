// The look-ups of custom settings by name and the checks of file names:
// - FindPresetByName takes the preferred index when it matches, else the
//   first match; names match exactly; none gives -1.
// - PostPresetSelection posts the later of two custom settings of one name.
// - Both pass over entries without a file, which a killed program left.
// - HasFileDialogExtension: the pattern's letters or their upper case
//   after a dot; CanReadFile only for a file that opens.
#include <gtest/gtest.h>

#include <string>

#include "items/name_tables.h"
#include "modules/preset_cache.h"
#include "support/dialog_engine_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "ui64/sheet/custom_settings.h"
#include "ui64/sheet/file_dialogs.h"
#include "ui64/sheet/dialog_procs.h"

namespace custom_settings_test {

class CustomSettings : public dialogengine::DialogEngineTest {
 protected:
  // The entries of the list, each named and with a file of its own; a
  // name after "-" gives an entry without a file.
  void WriteNames(std::initializer_list<const char16_t*> names) {
    std::u16string ini = GetSettingsFilePath(context_);
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    const WCHAR* section = context_->work->printerName;
    int n = 0;
    for (const char16_t* name : names) {
      std::u16string key = u"PresetList" + std::u16string(1, static_cast<char16_t>(u'0' + n));
      bool withFile = name[0] != u'-';
      WriteIniString(section, (key + u"Name").c_str(), withFile ? name : name + 1, ini.c_str());
      WriteIniString(section, key.c_str(), withFile ? (u"C:\\kst\\" + key + u".kst").c_str() : u"", ini.c_str());
      ++n;
    }
    std::u16string count(1, static_cast<char16_t>(u'0' + n));
    WriteIniString(section, u"Count", count.c_str(), ini.c_str());
  }
};

TEST_F(CustomSettings, FindByNamePrefersTheGivenIndex) {
  WriteNames({u"Default", u"Mine", u"Other", u"Mine", u"-Blank", u"-"});
  struct Case {
    const char16_t* name;
    int preferred;
    int found;
  } cases[] = {{u"Mine", 3, 3}, {u"Mine", 2, 1}, {u"Mine", -1, 1}, {u"Default", 1, 0},
               {u"mine", -1, -1}, {u"Min", -1, -1}, {u"", -1, -1},
               // Entries without a file are passed over.
               {u"Blank", 4, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindPresetByName(context_, c.name, c.preferred), c.found) << std::string(c.name, c.name + 0);
  }
  EXPECT_EQ(FindPresetByName(context_, nullptr, 0), -1);
}

TEST_F(CustomSettings, DuplicateNamePostsTheLaterOne) {
  HWND window = Frame();
  WriteNames({u"Default", u"A", u"B"});
  EXPECT_EQ(PostPresetSelection(context_, window), -1);
  MSG message = {};
  EXPECT_FALSE(PeekMessageW(&message, window, UM_PRESETSELECTED, UM_PRESETSELECTED, PM_REMOVE));
  // Two entries without a file (a killed program's) share no name with
  // anything: they are passed over.
  WriteNames({u"Default", u"A", u"-", u"B", u"-"});
  EXPECT_EQ(PostPresetSelection(context_, window), -1);
  WriteNames({u"Default", u"A", u"B", u"A"});
  EXPECT_EQ(PostPresetSelection(context_, window), 3);
  ASSERT_TRUE(PeekMessageW(&message, window, UM_PRESETSELECTED, UM_PRESETSELECTED, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
}

TEST_F(CustomSettings, FileNameChecks) {
  DialogRecord settings = {4001, 0, 0x0100, "XPD_FILEOPEN", 0, nullptr, 0, 0, nullptr, 0};
  DialogRecord overlay = {1037, 0, 0, "XPD_IDD_OVERLAY", 0, nullptr, 0, 0, nullptr, 0};
  DialogRecord bitmap = {4003, 0, 0x0400, "XPD_FILEREFER", 0, nullptr, 0, 0, nullptr, 0};
  struct Case {
    const DialogRecord* dialog;
    const char16_t* text;
    BOOL accepted;
  } cases[] = {{&settings, u".kst", TRUE}, {&settings, u".KST", TRUE}, {&settings, u".Kst", TRUE},
               {&settings, u"kstx", FALSE}, {&settings, u"p.ks", FALSE}, {&settings, u".ks", FALSE},
               {&overlay, u".kpo", TRUE},  {&overlay, u".txt", FALSE},  {&bitmap, u".bmp", TRUE},
               {&bitmap, u".kst", FALSE}};
  for (const Case& c : cases) {
    EXPECT_EQ(HasFileDialogExtension(c.dialog, c.text), c.accepted) << c.dialog->dialogId;
  }

  CreateDirectoryW(u"C:\\files", nullptr);
  HANDLE file = CreateFileW(u"C:\\files\\ovl.kpo", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(CanReadFile(u"C:\\files\\ovl.kpo"), TRUE);
  EXPECT_EQ(CanReadFile(u"C:\\files\\missing.kpo"), FALSE);
  EXPECT_EQ(CanReadFile(u""), FALSE);
  EXPECT_EQ(CanReadFile(nullptr), FALSE);
}

}  // namespace custom_settings_test
