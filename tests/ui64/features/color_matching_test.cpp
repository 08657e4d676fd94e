// Feature module 2 of the interface DLL on the sample's dialogs:
// - The profile check: a printer profile with the model's signatures
//   passes; one byte off in any tested field, a short file or a missing
//   file does not.
// - Add at the maximum shows 10079 and writes nothing; below it the new
//   entry is the last one and is selected in the list's item.
// - The object-kind rebinding binds the table's controls and points the
//   sample picture at the shared block of the object kind.
// - The profile button flags record 4003 for the profile dialog only while
//   it runs; the list's measuring; row 2 reaches these handlers.
// - A choice in the list survives a close-up reported before it; the add
//   and change dialogs store the entry on OK and nothing on Cancel.
// - The colour quality dialog opens on the settings as they stand: bound
//   to the object kind edited, its balance choice kept; a change of the
//   object kind clears the balance choice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/settings_lists.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "modules/color_matching.h"
#include "outside/resource_strings.h"
#include "standin/ui_script.h"
#include "standin/user.h"
#include "support/dialog_engine_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/languages.h"
#include "system/printer_names.h"
#include "ui64/features/color_matching.h"
#include "ui64/sheet/file_dialogs.h"
#include "ui64/features/user_quality.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/entry/feature_module_table.h"
#include "win/files.h"
#include "win/gdi.h"

namespace color_matching_dialogs_test {

using dialogengine::DialogEngineTest;

constexpr uint16_t kItemAdjustMode = 128;
constexpr uint16_t kItemAdjustObject = 129;
constexpr uint16_t kItemMode = 133;

class ColorMatchDialogs : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    std::u16string ini = GetSettingsFilePath(context_);
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    PrepareDialogItems(context_, nullptr);
    standin::ClearSessionJournals();
  }
  void TearDown() override {
    standin::SetUiScript({});
    DialogEngineTest::TearDown();
  }

  std::u16string String(uint16_t id) {
    WCHAR text[1025] = {};
    LoadResString(context_, id, text, 1025, 0);
    return text;
  }
  bool ShowedOnly(uint16_t id) {
    auto boxes = standin::MessageBoxJournal();
    return boxes.size() == 1 && boxes[0].text.find(String(id)) != std::u16string::npos;
  }
  static void WriteFileBytes(const std::u16string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  static std::string GoodProfile() {
    std::string header(128, '\0');
    std::memcpy(&header[4], kProfileCmmSignature, 4);
    std::memcpy(&header[12], "prtr", 4);
    std::memcpy(&header[20], "RGB ", 4);
    std::memcpy(&header[36], "acsp", 4);
    std::memcpy(&header[48], kProfileMakerSignature, 4);
    return header;
  }
  std::u16string EntryName(int n) {
    std::u16string section = u"ColorMatching" + std::u16string(1, static_cast<char16_t>(u'0' + n)) +
                             GetSettingsLanguageCode(context_);
    WCHAR text[260] = {};
    ReadIniString(section.c_str(), u"xdmColorMatchingMode", u"", text, 260, GetSettingsFilePath(context_));
    return text;
  }
  void SetEntryFields(const WCHAR* name, const WCHAR* path) {
    SetItemString(context_, FindItem(context_, 1599), name);
    SetItemString(context_, FindItem(context_, 1600), path);
  }
  static const uint16_t* PictureItems(const ControlRecord* picture) {
    return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(picture->extra) + 6);
  }
};

TEST_F(ColorMatchDialogs, ProfileCheck) {
  CreateDirectoryW(u"C:\\profiles", nullptr);
  WriteFileBytes(u"C:\\profiles\\good.ztm", GoodProfile());
  EXPECT_EQ(InterfaceIsValidColorProfile(u"C:\\profiles\\good.ztm"), 1);
  // One byte off in each tested field.
  for (size_t offset : {4u, 12u, 20u, 36u, 48u, 7u, 51u}) {
    std::string header = GoodProfile();
    header[offset] = static_cast<char>(header[offset] ^ 0x20);
    WriteFileBytes(u"C:\\profiles\\off.ztm", header);
    EXPECT_EQ(InterfaceIsValidColorProfile(u"C:\\profiles\\off.ztm"), 0) << "offset " << offset;
  }
  WriteFileBytes(u"C:\\profiles\\short.ztm", GoodProfile().substr(0, 40));
  EXPECT_EQ(InterfaceIsValidColorProfile(u"C:\\profiles\\short.ztm"), 0);
  EXPECT_EQ(InterfaceIsValidColorProfile(u"C:\\profiles\\missing.ztm"), 0);
  EXPECT_EQ(InterfaceIsValidColorProfile(u""), 0);
  EXPECT_EQ(InterfaceIsValidColorProfile(nullptr), 0);
  // The library's judge hook 1337 asks this DLL's check of the path field.
  SetEntryFields(u"Office", u"C:\\profiles\\short.ztm");
  EXPECT_EQ(EvalCmmJudgeHook(context_, 1337), 0);
  SetEntryFields(u"Office", u"C:\\profiles\\good.ztm");
  EXPECT_EQ(EvalCmmJudgeHook(context_, 1337), 1);
}

TEST_F(ColorMatchDialogs, AddAtTheMaximumShowsTheMessageAndWritesNothing) {
  WriteIniString(GetSettingsLanguageCode(context_), u"CmmMax", u"2", GetSettingsFilePath(context_));
  SetCmmCount(context_, 2);
  SetEntryFields(u"Third", u"C:\\third.ztm");
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 111, nullptr), 1);
  EXPECT_TRUE(ShowedOnly(kMessageCmmFull));
  ASSERT_FALSE(standin::MessageBoxJournal().empty());
  EXPECT_EQ(standin::MessageBoxJournal()[0].caption, std::u16string(GetPrinterName(context_)));
  EXPECT_EQ(GetCmmCount(context_), 2);
  EXPECT_EQ(EntryName(2), u"");
}

TEST_F(ColorMatchDialogs, AddBelowTheMaximumSelectsTheNewLastEntry) {
  SetCmmCount(context_, 1);
  SetEntryFields(u"Second", u"C:\\second.ztm");
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 123, nullptr), 1);
  EXPECT_TRUE(standin::MessageBoxJournal().empty());
  EXPECT_EQ(GetCmmCount(context_), 2);
  EXPECT_EQ(EntryName(1), u"Second");
  const ControlRecord* list = FindCmmListControl(context_);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->item, nullptr);
  EXPECT_EQ(list->item->id, kItemMode);
  EXPECT_EQ(GetItemValue(context_, kItemMode), 201u);
  EXPECT_EQ(GetSelectedCmmIndex(context_), 1);
}

int32_t gColorModeNotices = 0;
int32_t CountColorModeNotices(SettingsContext*, uint32_t code, void*, void*) {
  if (code == 36) ++gColorModeNotices;
  return 0;
}

TEST_F(ColorMatchDialogs, ListPageFillsAndDeletingTheLastEntrySelectsTheFirstLine) {
  SetCmmCount(context_, 1);
  SetEntryFields(u"Only", u"C:\\only.ztm");
  SaveCmmProfile(context_, 0);
  SetItemValue(context_, kItemMode, 200);
  ModuleRow(1).notify = CountColorModeNotices;
  gColorModeNotices = 0;
  // The page's first message reaches row 2 through the dialog events.
  OpenDialog(4010);
  ControlRecord* list = Control(4010, 2256);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->window, nullptr);
  LRESULT lines = SendMessageW(list->window, CB_GETCOUNT, 0, 0);
  EXPECT_GT(lines, 0);
  EXPECT_GE(gColorModeNotices, 1) << "the colour modes are validated again after the fill";
  LRESULT first = SendMessageW(list->window, CB_GETITEMDATA, 0, 0);
  ASSERT_GT(first, 0);
  EXPECT_EQ(GetSelectedCmmIndex(context_), 0);

  gColorModeNotices = 0;
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 112, nullptr), 1);
  EXPECT_EQ(GetCmmCount(context_), 0);
  EXPECT_EQ(GetOptionById(context_, kItemMode), static_cast<ULONG_PTR>(first));
  EXPECT_EQ(gColorModeNotices, 1);
}

TEST_F(ColorMatchDialogs, RebindingPointsThePictureAtTheObjectKindsItems) {
  ControlRecord* picture = Control(1038, 2249);
  ASSERT_NE(picture, nullptr);
  ControlRecord* list = Control(4010, 2256);
  ASSERT_NE(list, nullptr);
  // From text to image through the object item, with the ICM type per
  // object kind so that the intent follows the kind too.
  SetItemValue(context_, 131, 1);
  SetItemValue(context_, kItemAdjustMode, 1);
  SetItemValue(context_, kItemAdjustObject, 0);
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 109, nullptr), 1);
  ASSERT_NE(list->item, nullptr);
  EXPECT_EQ(list->item->id, 982);
  EXPECT_EQ(std::vector<uint16_t>(PictureItems(picture), PictureItems(picture) + 6),
            (std::vector<uint16_t>{991, 994, 997, 1000, 1003, 1006}));
  SetItemValue(context_, kItemAdjustObject, 2);
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 109, nullptr), 1);
  EXPECT_EQ(list->item->id, 984);
  // Every control of the table the sample has takes its image item.
  struct Bound {
    uint16_t dialog;
    uint16_t control;
    uint16_t image;
    uint16_t page;
  };
  const Bound table[] = {
      {1021, 2258, 990, 137},  {1021, 2256, 984, 133},  {1021, 2260, 987, 134},  {1021, 2574, 981, 132},
      {1021, 2820, 1105, 163}, {1038, 2264, 993, 138},  {1038, 2263, 993, 138},  {1038, 2267, 996, 139},  {1038, 2266, 996, 139},
      {1038, 2270, 999, 140},  {1038, 2269, 999, 140},  {1038, 2273, 1002, 141}, {1038, 2272, 1002, 141},
      {1038, 2275, 1005, 142}, {1038, 2274, 1005, 142}, {1038, 2277, 1008, 143}, {1038, 2276, 1008, 143},
      {4010, 2256, 984, 133},  {4010, 2574, 981, 132},
  };
  ASSERT_EQ(std::size(table), 19u) << "every control of the table but the picture";
  for (const Bound& row : table) {
    ControlRecord* control = Control(row.dialog, row.control);
    ASSERT_NE(control, nullptr) << row.control;
    ASSERT_NE(control->item, nullptr) << row.control;
    EXPECT_EQ(control->item->id, row.image) << row.control;
  }
  EXPECT_EQ(std::vector<uint16_t>(PictureItems(picture), PictureItems(picture) + 6),
            (std::vector<uint16_t>{993, 996, 999, 1002, 1005, 1008}));
  const void* imageBlock = picture->extra;
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 107, nullptr), 1);
  EXPECT_EQ(list->item->id, kItemMode);
  for (const Bound& row : table) EXPECT_EQ(Control(row.dialog, row.control)->item->id, row.page) << row.control;
  EXPECT_EQ(std::vector<uint16_t>(PictureItems(picture), PictureItems(picture) + 6),
            (std::vector<uint16_t>{138, 139, 140, 141, 142, 143}));
  // The blocks are the process's: binding image again takes the same one.
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 103, nullptr), 1);
  EXPECT_EQ(picture->extra, imageBlock);
}

TEST_F(ColorMatchDialogs, TheQualityDialogOpensOnTheBalanceChosen) {
  constexpr uint16_t kItemBalance = 178;  // xdmBalanceMacro
  constexpr ULONG_PTR kFine = 18;
  ControlRecord* dither = Control(1021, 2258);
  ASSERT_NE(dither, nullptr);
  struct Case {
    const char* name;
    ULONG_PTR mode, object;
    uint16_t ditherItem;
  } cases[] = {
      {"the whole page", 0, 0, 137},
      {"image objects", 1, 2, 990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetItemValue(context_, kItemBalance, kFine);
    SetItemValue(context_, kItemAdjustMode, c.mode);
    SetItemValue(context_, kItemAdjustObject, c.object);
    EXPECT_EQ(ColorMatchDialogProc(context_, Dialog(1021), nullptr, WM_INITDIALOG, 0, 0, nullptr), 0);
    EXPECT_EQ(GetItemValue(context_, kItemBalance), kFine);
    ASSERT_NE(dither->item, nullptr);
    EXPECT_EQ(dither->item->id, c.ditherItem);
  }
  // Another object kind chosen in the dialog no longer has the balance.
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 104, nullptr), 1);
  EXPECT_NE(GetItemValue(context_, kItemBalance), kFine);
}

TEST_F(ColorMatchDialogs, ProfileButtonFlagsTheFileDialogOnlyWhileItRuns) {
  DialogRecord* refer = Dialog(4003);
  ASSERT_NE(refer, nullptr);
  ControlRecord* button = Control(4011, 2826);
  ASSERT_NE(button, nullptr);
  // No file chosen: the dialog is cancelled.
  standin::SetUiScript({});
  EXPECT_EQ(ColorMatchDialogProc(context_, Dialog(4011), button, WM_COMMAND, MAKEWPARAM(2826, BN_CLICKED), 0,
                                 nullptr),
            1);
  EXPECT_EQ(refer->flags, 0x400);
}

// The add dialog's browse button on the sample: the profile dialog lists
// profiles and all files and remembers its folder; only a printer profile
// with the model's signatures reaches the path field, anything else shows
// 10077 and leaves the field as it was. OK or not, record 4003 is the
// plain file dialog's again afterwards. (The dialog's OK adds the entry,
// so each case starts with room in the list.)
TEST_F(ColorMatchDialogs, BrowseButtonTakesOnlyProfiles) {
  CreateDirectoryW(u"C:\\profiles", nullptr);
  WriteIniString(GetSettingsLanguageCode(context_), u"CmmMax", u"16", GetSettingsFilePath(context_));
  struct Case {
    const char* name;
    const char16_t* file;
    std::string bytes;  // empty: no file
    bool accepted;
  };
  auto off = [](size_t offset) {
    std::string header = GoodProfile();
    header[offset] = static_cast<char>(header[offset] + 1);
    return header;
  };
  const Case cases[] = {
      {"printer profile", u"C:\\profiles\\good.ztm", GoodProfile(), true},
      {"colour module one byte off", u"C:\\profiles\\cmm.ztm", off(5), false},
      {"device class one byte off", u"C:\\profiles\\class.ztm", off(13), false},
      {"colour space one byte off", u"C:\\profiles\\space.ztm", off(22), false},
      {"file signature one byte off", u"C:\\profiles\\sig.ztm", off(39), false},
      {"maker one byte off", u"C:\\profiles\\maker.ztm", off(48), false},
      {"40 bytes", u"C:\\profiles\\short.ztm", GoodProfile().substr(0, 40), false},
      {"missing file", u"C:\\profiles\\missing.ztm", "", false},
  };
  for (const Case& c : cases) {
    if (!c.bytes.empty()) WriteFileBytes(c.file, c.bytes);
    SetEntryFields(u"Office", u"C:\\profiles\\old.ztm");
    SetCmmCount(context_, 0);
    standin::ClearMessageBoxJournal();
    std::string path(c.file, c.file + std::char_traits<char16_t>::length(c.file));
    uint16_t flagsWhileOpen = 0;
    std::u16string pattern;
    standin::UiStep look;
    look.action = [&] {
      flagsWhileOpen = Dialog(4003)->flags;
      const WCHAR* p = GetFileDialogPattern(Dialog(4003));
      pattern = p != nullptr ? p : u"";
    };
    std::vector<standin::UiStep> steps = {standin::UiStepOf("click", {"2826"}), look,
                                          standin::UiStepOf("file", {path})};
    // A missing file keeps the open dialog up: it is cancelled.
    if (c.bytes.empty()) steps.push_back(standin::UiStepOf("file-cancel", {}));
    steps.push_back(standin::UiStepOf("ok", {}));
    RunDialog(4011, steps);
    EXPECT_EQ(flagsWhileOpen, 0x4400) << c.name;
    EXPECT_EQ(pattern, u"*.ztm") << c.name;
    EXPECT_EQ(Dialog(4003)->flags, 0x400) << c.name;
    WCHAR text[1025] = {};
    GetItemString(context_, FindItem(context_, 1600), text);
    EXPECT_EQ(std::u16string(text), c.accepted ? std::u16string(c.file) : u"C:\\profiles\\old.ztm") << c.name;
    if (!c.bytes.empty()) EXPECT_EQ(ShowedOnly(kMessageBadProfile), !c.accepted) << c.name;
  }
  WCHAR folder[260] = {};
  ReadIniString(GetPrinterName(context_), u"RefFile2Path", u"", folder, 260, GetSettingsFilePath(context_));
  EXPECT_EQ(std::u16string(folder), u"C:\\profiles");
}

// The sample lists the built-in modes and then the stored entries 565 on:
// with two entries stored the list shows both by name and stops at 567;
// choosing one stores 200 + n and loads it into the fields.
TEST_F(ColorMatchDialogs, ListShowsTheStoredEntriesUpToTheCount) {
  WriteIniString(GetSettingsLanguageCode(context_), u"CmmMax", u"16", GetSettingsFilePath(context_));
  SetCmmCount(context_, 3);
  const char16_t* names[] = {u"Office", u"Photo lab", u"Unlisted"};
  for (int n = 0; n < 3; ++n) {
    SetEntryFields(names[n], (u"C:\\profiles\\" + std::u16string(names[n]) + u".ztm").c_str());
    SaveCmmProfile(context_, n);
  }
  SetCmmCount(context_, 2);
  HWND window = OpenDialog(4010);
  ASSERT_NE(window, nullptr);
  HWND list = GetDlgItem(window, 2256);
  ASSERT_NE(list, nullptr);
  std::vector<LRESULT> data;
  std::vector<std::u16string> texts;
  for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
    data.push_back(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    WCHAR text[260] = {};
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.push_back(text);
  }
  // The built-in modes' codes are their names' string ids.
  EXPECT_EQ(data, (std::vector<LRESULT>{6782, 6783, 6784, 565, 566}));
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], u"Photo");
  EXPECT_EQ(texts[3], u"Office");
  EXPECT_EQ(texts[4], u"Photo lab");

  SendMessageW(list, CB_SETCURSEL, 4, 0);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(2256, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  RunPosted(window);
  EXPECT_EQ(GetItemValue(context_, kItemMode), 201u);
  WCHAR text[1025] = {};
  GetItemString(context_, FindItem(context_, 1599), text);
  EXPECT_EQ(std::u16string(text), u"Photo lab");
}

// A combo box may report that its list closed up before it reports the
// choice (as the stand-in's does when a line is clicked): the choice still
// reaches the item.
TEST_F(ColorMatchDialogs, AChoiceReportedAfterTheListClosesUpIsKept) {
  WriteIniString(GetSettingsLanguageCode(context_), u"CmmMax", u"16", GetSettingsFilePath(context_));
  SetCmmCount(context_, 0);
  SetItemValue(context_, kItemMode, 1);
  RunDialog(4010, {standin::UiStepOf("select", {"2256", "2"}), standin::UiStepOf("ok", {})});
  EXPECT_EQ(GetItemValue(context_, kItemMode), 3u);
}

// The add and change dialogs store what was typed with their OK (the
// group kinds of their OK records), and Cancel stores nothing: add puts a
// new last entry and selects it, change saves over the selected entry.
TEST_F(ColorMatchDialogs, AddAndChangeDialogsStoreTheEntryOnOk) {
  struct Case {
    const char* name;
    uint16_t dialog;
    const char* button;
    int count;             // entries afterwards
    const char16_t* first;  // entry 0's name afterwards
    const char16_t* second;  // entry 1's name afterwards
  } cases[] = {
      {"add, Cancel", 4011, "cancel", 1, u"Office", u""},
      {"add, OK", 4011, "ok", 2, u"Office", u"Mine"},
      {"change, Cancel", 4012, "cancel", 1, u"Office", u""},
      {"change, OK", 4012, "ok", 1, u"Mine", u""},
  };
  for (const Case& c : cases) {
    WriteIniString(GetSettingsLanguageCode(context_), u"CmmMax", u"16", GetSettingsFilePath(context_));
    SetCmmCount(context_, 2);
    SetEntryFields(u"Office", u"C:\\profiles\\office.ztm");
    SaveCmmProfile(context_, 0);
    SetEntryFields(u"", u"");
    SaveCmmProfile(context_, 1);
    SetCmmCount(context_, 1);
    SetItemValue(context_, kItemMode, 200);
    standin::ClearMessageBoxJournal();
    RunDialog(c.dialog, {standin::UiStepOf("type", {"2823", "Mine"}), standin::UiStepOf(c.button, {})});
    EXPECT_EQ(GetCmmCount(context_), c.count) << c.name;
    EXPECT_EQ(EntryName(0), c.first) << c.name;
    EXPECT_EQ(EntryName(1), c.second) << c.name;
    EXPECT_TRUE(standin::MessageBoxJournal().empty()) << c.name;
  }
}

TEST_F(ColorMatchDialogs, MeasuringDoublesTheUserSetList) {
  ControlRecord* sets = Control(1006, 2134);
  ASSERT_NE(sets, nullptr);
  MEASUREITEMSTRUCT measure = {};
  measure.itemHeight = 13;
  EXPECT_EQ(ColorMatchDialogProc(context_, nullptr, sets, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure),
                                 nullptr),
            1);
  EXPECT_EQ(measure.itemHeight, 26u);
}

TEST_F(ColorMatchDialogs, RowTwoOfTheModuleTableIsThisModule) {
  int count = 0;
  const FeatureModule* rows = GetInterfaceFeatureModuleTable(&count);
  ASSERT_GT(count, 2);
  EXPECT_EQ(rows[2].dialog, &ColorMatchDialogProc);
  EXPECT_EQ(rows[2].event, &InterfaceColorMatchModuleEvent);
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 99, nullptr), 0);
}

TEST_F(ColorMatchDialogs, UserSetInUseIsSavedOnlyWhenSetsAreOn) {
  CreateDirectoryW(u"C:\\quality", nullptr);
  WriteIniString(GetPresetSectionName(context_), u"QualityList2", u"C:\\quality\\set2.kst",
                 GetSettingsFilePath(context_));
  SetItemValue(context_, 179, 34);  // set 2
  SetItemValue(context_, 176, 0);
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 325, nullptr), 1);
  EXPECT_EQ(GetFileAttributesW(u"C:\\quality\\set2.kst"), INVALID_FILE_ATTRIBUTES);
  SetItemValue(context_, 176, 1);
  EXPECT_EQ(InterfaceColorMatchModuleEvent(context_, 325, nullptr), 1);
  EXPECT_NE(GetFileAttributesW(u"C:\\quality\\set2.kst"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ColorMatchDialogs, PaintingASetLeavesTheSettingsAsTheyWere) {
  CreateDirectoryW(u"C:\\quality", nullptr);
  WriteIniString(GetPresetSectionName(context_), u"QualityList0", u"C:\\quality\\set0.kst",
                 GetSettingsFilePath(context_));
  SetItemValue(context_, 138, 80);
  ASSERT_EQ(SaveQualityByIndex(context_, 0), 1);
  SetItemValue(context_, 138, 50);
  ControlRecord* sets = Control(1006, 2134);
  ASSERT_NE(sets, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_LISTBOX;
  item.itemID = 0;
  item.itemAction = ODA_DRAWENTIRE;
  item.hDC = dc;
  item.rcItem = {0, 0, 200, 26};
  item.itemData = 135;
  EXPECT_EQ(UserQualityPageProc(context_, Dialog(1006), sets, WM_DRAWITEM, 2134, reinterpret_cast<LPARAM>(&item)), 1);
  DeleteDC(dc);
  EXPECT_EQ(GetItemValue(context_, 138), 50u);
}

}  // namespace color_matching_dialogs_test
