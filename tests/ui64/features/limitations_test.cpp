// Limitations and locks, over the sample printer with the summary tests'
// module (its text of the lock question):
// - The limitation dialog's OK: the question with the warning icon, OK and
//   Cancel; Cancel keeps the dialog open with nothing stored, OK takes the
//   locked resolution and marks the lock data changed. The N-up text lists
//   every allowed kind when all kinds are locked.
// - The events through module row 8: the stamp lock sections read only
//   while the document default is locked, the print-method capture that
//   leaves print methods 2, 5 and 7 alone, the library's capture of 312.
// - The notifications: the stamps' locked copies written (the settings as
//   before) and removed; the lock markers of an exported set's preset and
//   quality files, a name too short left alone.
// - The reset to the printer's defaults keeps the bidi flags; the custom
//   setting's name and comment follow the chosen one; the resolution box
//   stores its lock.
// - Module row 8's dialog slot paints the limitation status page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/admin_locks.h"
#include "context/context.h"
#include "context/module_broadcast.h"
#include "description/description_query.h"
#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/settings_image.h"
#include "modules/module_list.h"
#include "outside/resource_strings.h"
#include "standin/user.h"
#include "support/dialog_engine_fixture.h"
#include "support/ui_services_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "ui64/features/limitations.h"
#include "ui64/sheet/settings_summary.h"
#include "ui64/services/context_accessors.h"
#include "ui64/services/data_folders.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/engine_commands.h"
#include "ui64/services/settings_export.h"
#include "win/profile.h"
#include "win/user.h"
#include "win/windows.h"

namespace limitations_test {

inline constexpr char kSummaryModule[] = "UITESTSU.DLL";

class Limitations : public uiservices::UiServicesTest<kSummaryModule> {
 protected:
  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
    windows_.clear();
    UiServicesTest::TearDown();
  }

  // A limitation dialog record shown in a window with the N-up text.
  DialogRecord& LimitationDialog() {
    dialog_ = {};
    dialog_.dialogId = 4031;
    dialog_.window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    windows_.push_back(dialog_.window);
    CreateWindowExW(0, u"Edit", u"", WS_CHILD | ES_MULTILINE, 0, 0, 200, 100, dialog_.window,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(3150)), nullptr, nullptr);
    return dialog_;
  }

  std::u16string Ini(const std::u16string& section, const std::u16string& key, const std::u16string& file) {
    WCHAR text[260] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 260, file.c_str());
    return text;
  }
  // The settings ini, its folder made.
  std::u16string SettingsIni() {
    std::u16string ini = GetSettingsFilePath(context_);
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    return ini;
  }
  std::u16string StampSection(int n) {
    WCHAR name[kListNameChars] = {};
    FormatStampSectionName(name, n, context_);
    return name;
  }
  std::u16string KeyOf(uint16_t item) { return GetItemKeyName(context_, item); }

  // Row 8's handlers, as the module broadcast offers them.
  int32_t Event(uint16_t code) { return GetFeatureModuleList(context_)->rows[8].event(context_, code, nullptr); }
  int32_t Notify(uint32_t code, void* parameter) {
    return GetFeatureModuleList(context_)->rows[8].notify(context_, code, parameter, nullptr);
  }

  DialogRecord dialog_ = {};
  std::vector<HWND> windows_;
};

TEST_F(Limitations, OkAsksBeforeTheLocksAreStored) {
  DialogRecord& dialog = LimitationDialog();
  SetItemValue(context_, kItemLockDstResolutionBoth, 5);
  SetItemValue(context_, kItemLock007Info, 0);
  context_->work->ui.lockDataChanged = 0;

  standin::QueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(LimitationPageHandler(context_, &dialog, nullptr, WM_COMMAND, IDOK, 0), 1);
  EXPECT_EQ(GetItemValue(context_, kItemLock007Info), 0u);
  EXPECT_EQ(context_->work->ui.lockDataChanged, 0);

  standin::QueueMessageBoxAnswer(IDOK);
  EXPECT_EQ(LimitationPageHandler(context_, &dialog, nullptr, WM_COMMAND, IDOK, 0), 0);
  EXPECT_EQ(GetItemValue(context_, kItemLock007Info), 5u);
  EXPECT_EQ(context_->work->ui.lockDataChanged, 1);

  std::vector<standin::MessageBoxRecord> boxes = standin::MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find(u"Store the locks?"), std::u16string::npos);
  EXPECT_EQ(boxes[0].caption, uiservices::kPrinterName);
  EXPECT_EQ(boxes[0].style & (MB_ICONWARNING | MB_OKCANCEL), static_cast<UINT>(MB_ICONWARNING | MB_OKCANCEL));
  // Other commands are not the handler's.
  EXPECT_EQ(LimitationPageHandler(context_, &dialog, nullptr, WM_COMMAND, IDCANCEL, 0), 0);
}

TEST_F(Limitations, AllNupKindsLockedListsEveryAllowedKind) {
  DialogRecord& dialog = LimitationDialog();
  SetItemValue(context_, kItemLockNupAll, 1);
  ShowNupLockText(context_, &dialog);
  WCHAR shown[1025] = {};
  GetDlgItemTextW(dialog.window, 3150, shown, 1025);
  // The sample's N-up kinds are the options of the N-up type.
  ASSERT_EQ(FindActiveItemNode(kItemNupPostKind, context_), nullptr);
  const uint8_t* node = FindActiveItemNode(kItemNupType, context_);
  ASSERT_NE(node, nullptr);
  uint16_t values[64] = {};
  int count = ListNodeValues(context_, node, values, 64);
  ASSERT_GT(count, 1);
  std::u16string expected;
  for (int i = 0; i < count; ++i) {
    WCHAR text[1025] = {};
    LoadResString(context_, values[i], text, 1025, 0);
    if (i > 0) expected += u"\r\n";
    expected += text;
  }
  EXPECT_EQ(std::u16string(shown), expected);

  // One kind locked: the locked kind's text alone.
  SetItemValue(context_, kItemLockNupAll, 0);
  SetItemValue(context_, kItemLock003Info, GetItemValue(context_, kItemNupPostKind));
  ShowNupLockText(context_, &dialog);
  GetDlgItemTextW(dialog.window, 3150, shown, 1025);
  EXPECT_EQ(std::u16string(shown).find(u"\r\n"), std::u16string::npos);
}

TEST_F(Limitations, EventsThroughRowEight) {
  FeatureModuleList* modules = GetFeatureModuleList(context_);
  ASSERT_NE(modules, nullptr);
  EXPECT_EQ(modules->rows[8].event, InterfaceLockModuleEvent);
  EXPECT_EQ(modules->rows[8].dialog, LimitDialogProc);
  EXPECT_EQ(modules->rows[8].notify, InterfaceLockModuleNotify);

  // 326: the print method is remembered, except 2, 5 and 7.
  struct Case {
    ULONG_PTR method;
    ULONG_PTR locked;
  } cases[] = {{1, 1}, {5, 1}, {3, 3}, {2, 3}, {7, 3}};
  SetItemValue(context_, kItemLockPrnMethod, 0);
  for (const Case& c : cases) {
    SetItemValue(context_, kItemPrnMethod, c.method);
    ASSERT_EQ(GetItemValue(context_, kItemPrnMethod), c.method);
    EXPECT_EQ(Event(kEventDocumentApply), 1);
    EXPECT_EQ(GetItemValue(context_, kItemLockPrnMethod), c.locked) << c.method;
  }

  // 312: the library's capture still runs through row 8.
  SetItemValue(context_, kItemLock002Info, 0);
  BroadcastModuleEvent(context_, kEventLocksApplied);
  EXPECT_EQ(GetItemValue(context_, kItemLock002Info), GetItemValue(context_, kItemMediaType));
  EXPECT_EQ(GetItemValue(context_, kItemLock006Info), GetItemValue(context_, kItemPrnMethod));
}

TEST_F(Limitations, StampLockSectionsAreWrittenReadAndRemoved) {
  std::u16string ini = SettingsIni();
  std::u16string key = KeyOf(kItemWmKind);
  ASSERT_FALSE(key.empty());
  WritePrivateProfileStringW(GetStampSectionName(context_), u"StampCount", u"2", ini.c_str());
  WritePrivateProfileStringW(StampSection(0).c_str(), key.c_str(), u"2", ini.c_str());
  WritePrivateProfileStringW(StampSection(1).c_str(), key.c_str(), u"3", ini.c_str());
  SetItemValue(context_, kItemWmKind, 1);
  std::u16string printer = GetPrinterName(context_);

  EXPECT_EQ(Notify(kNotifyLockDefaultSaved, nullptr), 1);
  EXPECT_EQ(Ini(StampSection(0) + u"Lock", key, ini), u"2");
  EXPECT_EQ(Ini(StampSection(1) + u"Lock", key, ini), u"3");
  EXPECT_EQ(GetItemValue(context_, kItemWmKind), 1u) << "the settings are as before";
  EXPECT_EQ(std::u16string(GetPrinterName(context_)), printer);

  // 318 to 322 read only while the document default is locked.
  SetItemValue(context_, kItemLockDefault, 0);
  EXPECT_EQ(Event(kEventLoadStampLockFirst), 0);
  EXPECT_EQ(GetItemValue(context_, kItemWmKind), 1u);
  SetItemValue(context_, kItemLockDefault, 1);
  SetOptionById(context_, kItemWmId, 3);
  EXPECT_EQ(Event(kEventLoadStampLockFirst + 1), 1);
  EXPECT_EQ(GetItemValue(context_, kItemWmKind), 3u);
  EXPECT_EQ(GetOptionById(context_, kItemWmId), 1u);
  EXPECT_EQ(Event(kEventLoadStampLockFirst), 1);
  EXPECT_EQ(GetItemValue(context_, kItemWmKind), 2u);
  EXPECT_EQ(GetOptionById(context_, kItemWmId), 0u);
  EXPECT_EQ(std::u16string(GetPrinterName(context_)), printer);

  EXPECT_EQ(Notify(kNotifyLockDefaultOff, nullptr), 1);
  EXPECT_EQ(Ini(StampSection(0) + u"Lock", key, ini), u"<none>");
  EXPECT_EQ(Ini(StampSection(1) + u"Lock", key, ini), u"<none>");
  EXPECT_EQ(Ini(StampSection(0), key, ini), u"2") << "the stamps themselves stay";
}

TEST_F(Limitations, ExportedSetLosesItsLockMarkers) {
  std::u16string folder = standin::DriverFolder();
  std::u16string main = folder + u"KABCDEF1.ksb";
  std::u16string language = GetLanguageSectionName(context_);
  std::u16string tray = KeyOf(kItemSelectedTray) + u"Lock";
  std::u16string media = KeyOf(kItemMediaType) + u"Lock";
  std::u16string resolution = KeyOf(kItemDstResolutionBoth) + u"Lock";
  std::vector<std::u16string> presets;
  for (const char16_t* digit : {u"0", u"1", u"2", u"3", u"C", u"D"}) {
    std::u16string file = folder + u"KABCDEF" + digit + u".ksd";
    WritePrivateProfileStringW(language.c_str(), tray.c_str(), u"5", file.c_str());
    WritePrivateProfileStringW(language.c_str(), media.c_str(), u"6", file.c_str());
    presets.push_back(file);
  }
  std::u16string quality = folder + u"KABCDEG0.ksq";
  std::u16string sameCode = folder + u"KABCDEF0.ksq";
  for (const std::u16string& file : {quality, sameCode}) {
    WritePrivateProfileStringW(language.c_str(), resolution.c_str(), u"2", file.c_str());
  }
  std::u16string settings = SettingsIni();
  std::u16string section = GetPrinterName(context_);
  WritePrivateProfileStringW(section.c_str(), u"Count", u"3", settings.c_str());
  WritePrivateProfileStringW(section.c_str(), u"QualityCount", u"1", settings.c_str());
  SetItemValue(context_, kItemLockSourceTray, 1);
  SetItemValue(context_, kItemLockMediaType, 0);
  SetItemValue(context_, kItemLockResolution, 1);

  EXPECT_EQ(Notify(kNotifyPresetsExported, main.data()), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Ini(language, tray, presets[i]), u"<none>") << i;
    EXPECT_EQ(Ini(language, media, presets[i]), u"6") << "the media lock is not set";
  }
  EXPECT_EQ(Ini(language, tray, presets[3]), u"5") << "past the count";
  EXPECT_EQ(Ini(language, tray, presets[4]), u"5");

  EXPECT_EQ(Notify(kNotifyQualitiesExported, main.data()), 1);
  EXPECT_EQ(Ini(language, resolution, quality), u"<none>") << "the next set code";
  EXPECT_EQ(Ini(language, resolution, sameCode), u"2");
  EXPECT_EQ(main, folder + u"KABCDEF1.ksb") << "the main file's name is not changed";

  // Custom setting 12 is 'C'.
  WritePrivateProfileStringW(section.c_str(), u"Count", u"13", settings.c_str());
  ClearPresetLockMarkers(context_, main.c_str());
  EXPECT_EQ(Ini(language, tray, presets[4]), u"<none>");
  EXPECT_EQ(Ini(language, tray, presets[5]), u"5");

  // Names too short for the character or the set code are left alone.
  WCHAR shortName[] = u"1.ks";
  ClearPresetLockMarkers(context_, shortName);
  ClearQualityLockMarkers(context_, shortName);
  EXPECT_EQ(std::u16string(shortName), u"1.ks");
  ClearQualityLockMarkers(context_, u"C:\\1.ksb");
}

TEST_F(Limitations, ResetKeepsTheBidiFlags) {
  PutBiDirectFlag(context_, 1);
  SetBidiFuncFlags(context_, 0x5A);
  SetItemValue(context_, kItemPropertyType, 0);
  EXPECT_EQ(Event(kEventResetToPrinterDefaults), 1);
  EXPECT_EQ(GetBiDirectFlag(context_), 1);
  EXPECT_EQ(GetBidiFuncFlags(context_), 0x5A);
  EXPECT_EQ(GetItemValue(context_, kItemPropertyType), 1u);
  PutBiDirectFlag(context_, 0);
  SetBidiFuncFlags(context_, 0);
}

TEST_F(Limitations, CustomSettingTextsFollowTheChosenOne) {
  std::u16string ini = SettingsIni();
  std::u16string section = GetPrinterName(context_);
  WritePrivateProfileStringW(section.c_str(), u"PresetList2Name", u"Office", ini.c_str());
  WritePrivateProfileStringW(section.c_str(), u"PresetList2Comment", u"Two-sided", ini.c_str());
  WCHAR text[1025] = {};
  SetOptionById(context_, kItemPresetNo, 121);
  LoadPresetTextsForLimitation(context_);
  GetItemString(context_, FindItem(context_, 946), text);
  EXPECT_EQ(std::u16string(text), u"Office");
  GetItemString(context_, FindItem(context_, 947), text);
  EXPECT_EQ(std::u16string(text), u"Two-sided");
  // No stored custom setting chosen: both empty.
  SetOptionById(context_, kItemPresetNo, 118);
  LoadPresetTextsForLimitation(context_);
  GetItemString(context_, FindItem(context_, 946), text);
  EXPECT_EQ(std::u16string(text), u"");
  GetItemString(context_, FindItem(context_, 947), text);
  EXPECT_EQ(std::u16string(text), u"");
}

TEST_F(Limitations, ResolutionBoxStoresItsLock) {
  DialogRecord& dialog = LimitationDialog();
  ControlRecord box = {};
  box.controlId = 3147;
  box.window = CreateWindowExW(0, u"Button", u"", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 20, 20, dialog.window,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(3147)), nullptr, nullptr);
  for (WPARAM check : {BST_CHECKED, BST_UNCHECKED}) {
    SendMessageW(box.window, BM_SETCHECK, check, 0);
    EXPECT_EQ(LimitationPageHandler(context_, &dialog, &box, WM_COMMAND, 3147, 0), 1);
    EXPECT_EQ(GetItemValue(context_, kItemLockResolution), check == BST_CHECKED ? 1u : 0u);
  }
}

TEST_F(Limitations, StatusPagePaintsThroughRowEight) {
  DialogRecord dialog = {};
  dialog.dialogId = 4032;
  ControlRecord control = {};
  control.controlId = 3164;
  control.extra = GetSummaryListBlock(4032, 3164);
  ASSERT_NE(control.extra, nullptr);
  control.window = CreateWindowExW(0, u"Edit", u"", WS_POPUP | ES_MULTILINE, 0, 0, 200, 100, nullptr, nullptr,
                                   nullptr, nullptr);
  windows_.push_back(control.window);
  EXPECT_EQ(DispatchDialogEvent(context_, &dialog, &control, WM_PAINT, 0, 0), 0);
  const SummaryRow* rows = nullptr;
  int count = GetControlSummaryRows(&control, &rows);
  ASSERT_GT(count, 0);
  std::u16string expected(kSummaryTextChars, u'\0');
  expected.resize(static_cast<size_t>(BuildSummaryText(context_, rows, count, expected.data(), kSummaryTextChars)));
  WCHAR shown[kSummaryTextChars] = {};
  GetWindowTextW(control.window, shown, kSummaryTextChars);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(std::u16string(shown), expected);
}

}  // namespace limitations_test

namespace limitations_test {

// The sample's two pages on the dialog engine.
using LimitationPages = dialogengine::DialogEngineTest;

TEST_F(LimitationPages, TheSamplePagesShowTheLocksAndTheirSummary) {
  SetItemValue(context_, kItemLock001Info, GetItemValue(context_, kItemSelectedTray));
  HWND limits = OpenDialog(4031);
  RunPosted(limits);
  WCHAR expected[kTextBufferChars] = {};
  SettingItem* tray = FindItem(context_, kItemSelectedTray);
  LoadResString(context_, static_cast<uint32_t>(MapValueToOption(context_, tray, GetItemValue(context_, kItemLock001Info))),
                expected, kTextBufferChars, 0);
  WCHAR shown[kSummaryTextChars] = {};
  GetDlgItemTextW(limits, 3142, shown, kTextBufferChars);
  EXPECT_NE(std::u16string(expected), u"");
  EXPECT_EQ(std::u16string(shown), std::u16string(expected));

  HWND status = OpenDialog(4032);
  RunPosted(status);
  ControlRecord* list = Control(4032, 3164);
  ASSERT_NE(list, nullptr);
  const SummaryRow* rows = nullptr;
  int count = GetControlSummaryRows(list, &rows);
  ASSERT_GT(count, 0);
  std::u16string text(kSummaryTextChars, u'\0');
  text.resize(static_cast<size_t>(BuildSummaryText(context_, rows, count, text.data(), kSummaryTextChars)));
  GetDlgItemTextW(status, 3164, shown, kSummaryTextChars);
  EXPECT_EQ(std::u16string(shown), text);
  // Its lines carry their captions: the first is the first row's.
  WCHAR caption[kTextBufferChars] = {};
  ASSERT_GT(LoadResString(context_, rows[0].label, caption, kTextBufferChars, 0), 0);
  EXPECT_EQ(std::u16string(shown).rfind(caption, 0), 0u);
}

// Every line of the four summaries has a caption in the sample's strings,
// but the empty separator line.
TEST_F(LimitationPages, EverySummaryLabelHasACaption) {
  constexpr uint16_t kSeparatorLabel = 1202;
  int lists = 0;
  const SummaryListEntry* entries = GetSummaryLists(&lists);
  ASSERT_EQ(lists, 4);
  for (int l = 0; l < lists; ++l) {
    for (int i = 0; i < entries[l].rowCount; ++i) {
      uint16_t label = entries[l].rows[i].label;
      if (label == kSeparatorLabel) continue;
      WCHAR caption[kTextBufferChars] = {};
      EXPECT_GT(LoadResString(context_, label, caption, kTextBufferChars, 0), 0) << "label " << label;
    }
  }
}

// The "every N-up kind" box of the sample is bound to the all-kinds lock:
// a tick locks every kind and lists them, a second click unlocks.
TEST_F(LimitationPages, EveryNupKindBoxSetsTheLock) {
  HWND limits = OpenDialog(4031);
  RunPosted(limits);
  ASSERT_EQ(GetItemValue(context_, kItemLockNupAll), 0u);
  HWND box = GetDlgItem(limits, 3151);
  ASSERT_NE(box, nullptr);
  // A click: the box's new state, then its notification.
  auto click = [&](WPARAM state) {
    SendMessageW(box, BM_SETCHECK, state, 0);
    SendMessageW(limits, WM_COMMAND, MAKEWPARAM(3151, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    RunPosted(limits);
  };
  click(BST_CHECKED);
  EXPECT_EQ(GetItemValue(context_, kItemLockNupAll), 1u);
  EXPECT_EQ(IsDlgButtonChecked(limits, 3151), BST_CHECKED);
  WCHAR kinds[kSummaryTextChars] = {};
  GetDlgItemTextW(limits, 3150, kinds, kSummaryTextChars);
  EXPECT_NE(std::u16string(kinds).find(u"\r\n"), std::u16string::npos);

  click(BST_UNCHECKED);
  EXPECT_EQ(GetItemValue(context_, kItemLockNupAll), 0u);
  EXPECT_EQ(IsDlgButtonChecked(limits, 3151), BST_UNCHECKED);
}

}  // namespace limitations_test
