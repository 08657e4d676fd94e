// Capability lists of the printer's settings file on a handle of the
// sample printer. Groups:
// - Stamps and quality entries: values and names pair entry for entry,
//   and listing leaves the settings image byte-identical.
// - Presets: 1 to the count, names cut to 63 bytes.
// - Colour-matching modes: the option values with xdmAdjustMode 0, then
//   one value per stored entry; an entry without a name is written empty
//   and terminated; xdmAdjustMode is 1 again afterwards.
// - Handlers: 32 and 33 with watermarks selectable list the stamps and
//   leave the image byte-identical, with and without a buffer; 282 with a
//   buffer leaves the last stored colour-matching entry loaded and
//   xdmAdjustMode 1, without one the image as it was.
#include "exclude/caps/caps_stored_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exclude/api/api_printer.h"
#include "exclude/caps/caps_families.h"
#include "exclude/caps/caps_handlers.h"
#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "files/settings_lists.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/color_matching.h"
#include "items/name_tables.h"
#include "support/api_handle_fixture.h"
#include "support/fixture_description.h"
#include "exclude/support/tplx_api.h"
#include "win/files.h"

namespace {

constexpr uint16_t kStampKind = 117;
constexpr uint16_t kStampCharName = 952;
constexpr uint16_t kStampImageName = 953;
constexpr uint16_t kAdjustMode = 128;
constexpr uint16_t kCmmMode = 133;
constexpr uint16_t kUserSetName = 948;   // a text item
constexpr uint16_t kCmmEntryName = 1599;  // the entry-name field
constexpr uint8_t kFill = 0xAA;

class CapsStoredLists : public apihandle::ApiHandleTest {
 protected:
  // As inside a request: the printer is open; the model settings file
  // has its folder.
  void SetUp() override {
    ApiHandleTest::SetUp();
    ASSERT_EQ(OpenApiPrinter(context_, &printer_, nullptr), 1);
    std::u16string file = GetSettingsFilePath(context_);
    CreateDirectoryW(file.substr(0, file.rfind(u'\\')).c_str(), nullptr);
  }
  void TearDown() override {
    CloseApiPrinter(context_, &printer_);
    ApiHandleTest::TearDown();
  }
  void SetText(uint16_t id, const char16_t* text) { SetItemString(context_, FindItem(context_, id), text); }
  std::vector<BYTE> Image() const { return std::vector<BYTE>(context_->image, context_->image + GetSettingsImageSize()); }
  static std::string EntryText(const std::vector<char>& names, int32_t index) {
    const char* entry = names.data() + static_cast<size_t>(index) * kCapsNameMedium;
    EXPECT_EQ(entry[kCapsNameMedium - 1], 0) << index;
    return std::string(entry);
  }
  std::vector<std::string> Names(int32_t (*list)(SettingsContext*, char*), int32_t count) {
    std::vector<char> names(static_cast<size_t>(count + 1) * kCapsNameMedium, static_cast<char>(kFill));
    EXPECT_EQ(list(context_, names.data()), count);
    EXPECT_EQ(static_cast<uint8_t>(names[static_cast<size_t>(count) * kCapsNameMedium]), kFill);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count; ++i) texts.push_back(EntryText(names, i));
    return texts;
  }

  ApiPrinter printer_{};
};

TEST_F(CapsStoredLists, StampsPairValuesAndNamesAndLeaveTheSettings) {
  WriteStampCount(context_, 0);
  SetItemValue(context_, kStampKind, 1);
  SetText(kStampCharName, u"Draft");
  SaveStampEntry(context_, 0);
  SetItemValue(context_, kStampKind, 2);
  SetText(kStampImageName, u"Logo");
  SaveStampEntry(context_, 1);
  SetItemValue(context_, kStampKind, 5);
  SaveStampEntry(context_, 2);
  SetText(kStampCharName, u"Current");

  std::vector<BYTE> before = Image();
  ASSERT_EQ(ListStoredStampValues(context_, nullptr), 4);
  std::vector<uint32_t> values(4);
  ASSERT_EQ(ListStoredStampValues(context_, values.data()), 4);
  EXPECT_EQ(values, (std::vector<uint32_t>{256, 1, 2, 3}));
  ASSERT_EQ(ListStoredStampNames(context_, nullptr), 4);
  EXPECT_EQ(Names(ListStoredStampNames, 4), (std::vector<std::string>{"", "Draft", "Logo", ""}));
  EXPECT_EQ(Image(), before);

  // A "StampCount" past the sections present lists the stamps there are,
  // as the preferences' stamp list does, not empty ones up to the count.
  WriteStampCount(context_, 300);
  EXPECT_EQ(ListStoredStampValues(context_, nullptr), 4);
  EXPECT_EQ(Names(ListStoredStampNames, 4), (std::vector<std::string>{"", "Draft", "Logo", ""}));
}

TEST_F(CapsStoredLists, QualityEntriesLeaveTheSettings) {
  const WCHAR* file = GetSettingsFilePath(context_);
  const WCHAR* section = GetPresetSectionName(context_);
  // The interface's own entry 128 lies in a quality file of its own.
  WriteIniString(section, u"QualityList128", u"C:\\own.ksq", file);
  WriteIniString(section, u"QualityList128Name", u"Own", file);
  SetItemValue(context_, kCmmMode, 2);
  ASSERT_EQ(SaveQualityByIndex(context_, 128), 1);
  SetItemValue(context_, kCmmMode, 1);

  std::vector<BYTE> before = Image();
  std::vector<uint32_t> values(2, 0xAAAAAAAAu);
  // The sample does not describe xdmUserPrintMacro: only the own entry.
  ASSERT_EQ(ListUserPrintMacroValues(context_, nullptr), 1);
  ASSERT_EQ(ListUserPrintMacroValues(context_, values.data()), 1);
  EXPECT_EQ(values, (std::vector<uint32_t>{160, 0xAAAAAAAAu}));
  EXPECT_EQ(Names(ListUserPrintMacroNames, 1), (std::vector<std::string>{"Own"}));
  EXPECT_EQ(Image(), before);
}

TEST_F(CapsStoredLists, PresetsAreCountedAndNamedFromTheSettingsFile) {
  const WCHAR* file = GetSettingsFilePath(context_);
  const WCHAR* section = GetPresetSectionName(context_);
  WriteIniString(section, u"Count", u"3", file);
  WriteIniString(section, u"PresetList0Name", u"Office", file);
  std::u16string longName(100, u'x');
  WriteIniString(section, u"PresetList2Name", longName.c_str(), file);
  std::vector<uint32_t> values(3);
  ASSERT_EQ(ListPresetValues(context_, nullptr), 3);
  ASSERT_EQ(ListPresetValues(context_, values.data()), 3);
  EXPECT_EQ(values, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(ListPresetNames(context_, nullptr), 3);
  EXPECT_EQ(Names(ListPresetNames, 3), (std::vector<std::string>{"Office", "", std::string(63, 'x')}));
}

TEST_F(CapsStoredLists, ColorMatchingModesAddTheStoredEntries) {
  SetCmmCount(context_, 2);
  SetItemValue(context_, kAdjustMode, 1);
  int32_t options = GetCapsValueList(context_, nullptr, kCmmMode);
  ASSERT_GT(options, 0);
  int32_t count = ListColorMatchingModeValues(context_, nullptr);
  ASSERT_EQ(count, options + 2);
  std::vector<uint32_t> values(static_cast<size_t>(count));
  ASSERT_EQ(ListColorMatchingModeValues(context_, values.data()), count);
  EXPECT_EQ(values[static_cast<size_t>(options)], 200u);
  EXPECT_EQ(values[static_cast<size_t>(options) + 1], 201u);
  EXPECT_EQ(GetItemValue(context_, kAdjustMode), 1u);

  // Entry 0 is named, entry 1 not. The sample binds no item to the name
  // control's key: a dialog whose control names a text item's key stands
  // in for it.
  DialogTable* original = context_->dialogs;
  std::vector<DialogRecord> rows;
  for (uint16_t i = 0; original != nullptr && i < original->count; ++i) {
    if (original->rows[i].dialogId != 4011) rows.push_back(original->rows[i]);
  }
  DialogTable without = {static_cast<uint16_t>(rows.size()), rows.data()};
  SettingItem* nameItem = FindItem(context_, kUserSetName);
  ASSERT_NE(nameItem, nullptr);
  ControlRecord control{};
  control.controlId = 2823;
  control.nameKey = nameItem->nameKey;
  DialogRecord dialog{};
  dialog.dialogId = 4011;
  dialog.controls = &control;
  dialog.controlCount = 1;
  std::vector<DialogRecord> withRows = rows;
  withRows.push_back(dialog);
  DialogTable with = {static_cast<uint16_t>(withRows.size()), withRows.data()};
  context_->dialogs = &with;
  // Entries are saved from the name field's own item.
  SettingItem* fieldItem = FindItem(context_, kCmmEntryName);
  ASSERT_NE(fieldItem, nullptr);
  SetItemString(context_, fieldItem, u"Vivid");
  SaveCmmProfile(context_, 0);
  SetItemString(context_, fieldItem, u"");
  SaveCmmProfile(context_, 1);
  ASSERT_EQ(ListColorMatchingModeNames(context_, nullptr), count);
  std::vector<std::string> names = Names(ListColorMatchingModeNames, count);
  EXPECT_EQ(names[static_cast<size_t>(options)], "Vivid");
  EXPECT_EQ(names[static_cast<size_t>(options) + 1], "");
  EXPECT_EQ(GetItemValue(context_, kAdjustMode), 1u);
  context_->dialogs = original;

  // Without the dialog of the entry names no name can be had: the entries
  // are written empty, not left as the buffer held them.
  context_->dialogs = &without;
  names = Names(ListColorMatchingModeNames, count);
  context_->dialogs = original;
  EXPECT_EQ(names[static_cast<size_t>(options)], "");
  EXPECT_EQ(names[static_cast<size_t>(options) + 1], "");
}

// A description holding only the watermark switch, so that capability 31
// answers 1 on the sample printer.
constexpr ItemNameEntry kWatermarkItems[] = {{60, 60, 0, "XPD_WaterMark"}};
constexpr ItemNameTable kWatermarkItemTable = {1, kWatermarkItems};
constexpr ValueNameTable kNoValues = {0, nullptr};
const NameTables kWatermarkTables = {&kWatermarkItemTable, &kNoValues, &fixturedesc::kNoResources,
                                     &fixturedesc::kNoMessages, 0, nullptr};

TEST_F(CapsStoredLists, WatermarkHandlersLeaveTheImage) {
  std::string text = "*FileVersion: 7.89\n*OpenUI *XPD_WaterMark: Boolean\n*XPD_WaterMark True: \"ON\"\n"
                     "*XPD_WaterMark False: \"OFF\"\n*CloseUI\n";
  DescriptionCompileState* state = ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()),
                                                        static_cast<uint32_t>(text.size()), &kWatermarkTables);
  ASSERT_NE(state, nullptr);
  size_t size = MeasureDescription(state);
  auto* block = static_cast<uint8_t*>(AllocZero(size));
  ASSERT_NE(block, nullptr);
  ScopedMem owned(block);
  ASSERT_EQ(SerializeDescription(block, size, state), 1);
  ASSERT_EQ(RelocateDescription(block, size), 1);
  const DescriptionImage* own = context_->description;
  context_->description = reinterpret_cast<const DescriptionImage*>(block);

  WriteStampCount(context_, 0);
  SetItemValue(context_, kStampKind, 2);
  SetText(kStampImageName, u"Logo");
  SaveStampEntry(context_, 0);
  SetItemValue(context_, kStampKind, 1);
  SetText(kStampCharName, u"Draft");
  SaveStampEntry(context_, 1);
  SetItemValue(context_, kStampKind, 3);
  SetText(kStampImageName, u"Current");
  std::vector<BYTE> before = Image();

  EXPECT_EQ(GetWatermarksCaps(context_, CAPS_WATERMARKS, nullptr), 3);
  std::vector<uint32_t> values(4, 0xAAAAAAAAu);
  EXPECT_EQ(GetWatermarksCaps(context_, CAPS_WATERMARKS, values.data()), 3);
  EXPECT_EQ(values, (std::vector<uint32_t>{256, 1, 2, 0xAAAAAAAAu}));
  EXPECT_EQ(Image(), before);
  EXPECT_EQ(GetWatermarkNamesCaps(context_, CAPS_WATERMARKNAMES, nullptr), 3);
  std::vector<char> names(4 * kCapsNameMedium, static_cast<char>(kFill));
  EXPECT_EQ(GetWatermarkNamesCaps(context_, CAPS_WATERMARKNAMES, names.data()), 3);
  EXPECT_EQ(EntryText(names, 0), "");
  EXPECT_EQ(EntryText(names, 1), "Logo");
  EXPECT_EQ(EntryText(names, 2), "Draft");
  EXPECT_EQ(static_cast<uint8_t>(names[3 * kCapsNameMedium]), kFill);
  EXPECT_EQ(Image(), before);
  context_->description = own;
}

TEST_F(CapsStoredLists, ColorMatchingNamesLeaveTheLastEntryLoaded) {
  SetCmmCount(context_, 2);
  // The name control of the entries bound to a text item, as in the
  // colour-matching test above.
  DialogTable* original = context_->dialogs;
  std::vector<DialogRecord> rows;
  for (uint16_t i = 0; original != nullptr && i < original->count; ++i) {
    if (original->rows[i].dialogId != 4011) rows.push_back(original->rows[i]);
  }
  SettingItem* nameItem = FindItem(context_, kUserSetName);
  ASSERT_NE(nameItem, nullptr);
  ControlRecord control{};
  control.controlId = 2823;
  control.nameKey = nameItem->nameKey;
  DialogRecord dialog{};
  dialog.dialogId = 4011;
  dialog.controls = &control;
  dialog.controlCount = 1;
  rows.push_back(dialog);
  DialogTable with = {static_cast<uint16_t>(rows.size()), rows.data()};
  context_->dialogs = &with;
  SettingItem* fieldItem = FindItem(context_, kCmmEntryName);
  ASSERT_NE(fieldItem, nullptr);
  SetItemString(context_, fieldItem, u"First");
  SaveCmmProfile(context_, 0);
  SetItemString(context_, fieldItem, u"Last");
  SaveCmmProfile(context_, 1);
  SetText(kUserSetName, u"Current");
  SetItemValue(context_, kAdjustMode, 1);

  std::vector<BYTE> before = Image();
  int32_t count = GetColorMatchingModeNamesCaps(context_, CAPS_COLORMATCHINGMODENAMES, nullptr);
  ASSERT_GT(count, 2);
  EXPECT_EQ(Image(), before);
  std::vector<char> names(static_cast<size_t>(count) * kCapsNameMedium, static_cast<char>(kFill));
  EXPECT_EQ(GetColorMatchingModeNamesCaps(context_, CAPS_COLORMATCHINGMODENAMES, names.data()), count);
  EXPECT_EQ(EntryText(names, count - 2), "First");
  EXPECT_EQ(EntryText(names, count - 1), "Last");
  // The change left behind: the text the last entry loaded; nothing else.
  EXPECT_NE(Image(), before);
  WCHAR loaded[300] = {};
  GetItemString(context_, nameItem, loaded);
  EXPECT_EQ(std::u16string(loaded), u"Last");
  EXPECT_EQ(GetItemValue(context_, kAdjustMode), 1u);
  SetText(kUserSetName, u"Current");
  EXPECT_EQ(Image(), before);
  context_->dialogs = original;
}

}  // namespace
