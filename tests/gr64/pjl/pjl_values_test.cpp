// The values of value nodes. Groups:
// - By UI type: option literals of PickOne and PickSlot (through the
//   option map), switch literals, the ratio value (7 x 3/2 gives 10; a
//   denominator of 0 leaves the value), a wide text in the ANSI code page,
//   an 8-bit text that fills its field; absent values write no texts.
// - Value kinds: the scaled margins and the signs xdmShiftDir gives them,
//   DATE and time at a fixed clock, TPLXDRIVERNAME and the quoted printer
//   name, the option text over the escape string table (empty between its
//   texts without the UI resource DLL), paths, the log-file names, the
//   plain text without "-()", the colour files of model 117 and the choice
//   for modes that name no file.
// - A driver folder of 250 characters leaves the colour file out.
#include "gr64/pjl/pjl_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "context/model.h"
#include "system/file_paths.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/languages.h"
#include "gr64/pjl/pjl_expand.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "standin/world.h"
#include "support/pjl_fixture.h"
#include "win/spool.h"

namespace {

using pjlfixture::ExpandGroup;

constexpr uint16_t kItemScaleH = 89;

// Clears the item's whole field, at the size its type word gives, before copying, so bytes from an
// earlier case cannot trail a shorter text. The bytes go in without a terminator, so a text as
// long as its field, like the 33 bytes of the fill case, has none and the writer has to stop at
// the field's size.
void SetText(SettingsContext* context, uint16_t id, const std::string& bytes) {
  SettingItem* row = FindItem(context, id);
  ASSERT_NE(row, nullptr);
  BYTE* address = GetItemAddress(context, row);
  std::memset(address, 0, ItemSize(row->typeWord));
  std::memcpy(address, bytes.data(), bytes.size());
}

// Converts through the ANSI code page into a 600-byte buffer, so expected paths are built the same
// way the value writers build theirs and no host path is written into the test.
std::string Ansi(const WCHAR* text) {
  char buffer[600];
  WideToAnsi(buffer, text, sizeof buffer);
  return buffer;
}

// xdmHFPageForm stores small numbers; its options 731 and 732 come
// through an option map, which the test gives the context's row.
constexpr OptionMapEntry kPageFormMap[] = {{1, 731, 0}, {2, 732, 0}, {0, 0, 0}};
// The map goes on the row before the value is stored, so stored 1 is read as option 731 and stored
// 2 as option 732 when the node looks up its option.
void SetPageForm(SettingsContext* context, ULONG_PTR stored) {
  SettingItem* row = FindItem(context, kItemHFPageForm);
  ASSERT_NE(row, nullptr);
  row->extra->optionMap = kPageFormMap;
  SetItemValue(context, kItemHFPageForm, stored);
}

// `setup` may be empty. `text` is the whole expansion of the group, and it is empty when the node
// writes no texts.
struct ValueCase {
  const char* name;
  const char* nodes;
  std::function<void(SettingsContext*)> setup;
  std::string text;
};

class PjlValues : public pjlfixture::PjlContextTest {
 protected:
  // Model 117, a colour machine and 600 dpi are set before `setup`, so a case can override them;
  // the monochrome case does this. Requiring `filled` to be 0 and `count` to equal `written`
  // checks that the measuring and filling passes agree on every case.
  void Run(const ValueCase& c) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(UseFixture("PJLVALUES.XPD", std::string("*CommandGroup: JobStart { ") + c.nodes + " }\n"));
    context_->model->fields[kModelCode].number = 117;
    SetItemValue(context_, kItemMachineTypeColor, 1);
    SetItemValue(context_, kItemDstResolutionW, 600);
    if (c.setup) c.setup(context_);
    pjlfixture::Expansion e = ExpandGroup(context_, ExpandJobStartCommands);
    EXPECT_EQ(e.filled, 0);
    EXPECT_EQ(e.count, e.written);
    EXPECT_EQ(e.text, c.text);
  }
};

TEST_F(PjlValues, WritersByUiType) {
  const ValueCase cases[] = {
      {"PickOne literal", "Type: GroupType XPD_Media", [](SettingsContext* c) { SetItemValue(c, kItemMediaType, 257); },
       "@PJL SET MEDIA = THICK \r\n"},
      {"PickOne without a matching option writes no texts", "Type: GroupType XPD_Media",
       [](SettingsContext* c) { SetItemValue(c, kItemMediaType, 9); }, ""},
      {"PickSlot through the option map", "Type: GroupType XPD_Tray",
       [](SettingsContext* c) { SetItemValue(c, kItemSelectedTray, 2); }, "@PJL SET TRAY = TRAY1 \r\n"},
      {"Boolean on", "Type: GroupType XPD_Duplex", [](SettingsContext* c) { SetItemValue(c, kItemDuplexOn, 1); },
       "@PJL SET DUPLEX = ON \r\n"},
      {"Boolean off", "Type: GroupType XPD_Duplex", [](SettingsContext* c) { SetItemValue(c, kItemDuplexOn, 0); },
       "@PJL SET DUPLEX = OFF \r\n"},
      {"Numeric 7 with ratio 3/2", "Type: GroupType XPD_Copies",
       [](SettingsContext* c) { SetItemValue(c, kItemCopies, 7); }, "@PJL SET COPIES = 10 \r\n"},
      {"Numeric with a denominator of 0 keeps the value", "Type: GroupType XPD_Scale",
       [](SettingsContext* c) { SetItemValue(c, kItemScaleH, 7); }, "@PJL SET SCALE = 7 \r\n"},
      {"a wide String in the ANSI code page", "Type: GroupType XPD_FormName",
       [](SettingsContext* c) { SetItemString(c, FindItem(c, kItemFormName), u"A\u00c4 form"); },
       "@PJL SET FORM = A\xc4 form \r\n"},
      {"an 8-bit String that fills its field", "Type: GroupType XPD_HFString",
       [](SettingsContext* c) { SetText(c, kItemHFString, std::string(33, 'x')); },
       "@PJL SET HF = " + std::string(33, 'x') + " \r\n"},
      {"an empty String writes no texts", "Type: GroupType XPD_HFString",
       [](SettingsContext* c) { SetText(c, kItemHFString, ""); }, ""},
  };
  // Each case loads the fixture again, so item values from one case do not carry into the next.
  for (const ValueCase& c : cases) Run(c);
}

// With 120 stored per axis, 120 × 600 / 1200 gives 60 dots. Direction 0 leaves both signs
// positive, 2 negates X, 3 negates Y and 4 negates both.
TEST_F(PjlValues, ShiftMarginsTakeTheirSignFromTheShiftDirection) {
  // 120/1200 inch at 600 dpi is 60 dots.
  const struct {
    uint32_t direction;
    const char* text;
  } rows[] = {
      {0, "@PJL SET SHIFTX = 60 \r\n@PJL SET SHIFTY = 60 \r\n"},
      {2, "@PJL SET SHIFTX = -60 \r\n@PJL SET SHIFTY = 60 \r\n"},
      {3, "@PJL SET SHIFTX = 60 \r\n@PJL SET SHIFTY = -60 \r\n"},
      {4, "@PJL SET SHIFTX = -60 \r\n@PJL SET SHIFTY = -60 \r\n"},
  };
  for (const auto& row : rows) {
    uint32_t direction = row.direction;
    // `direction` is captured by value, which gives every row's setup its own copy of the shift
    // direction.
    Run({"shift direction", "Type: GroupType XPD_ShiftX Type: GroupType XPD_ShiftY",
         [direction](SettingsContext* c) {
           SetItemValue(c, kItemShiftDir, direction);
           SetItemValue(c, kItemShiftMarginX, 120);
           SetItemValue(c, kItemShiftMarginY, 120);
         },
         row.text});
  }
  // Both margins store 100. The even margin, which has no ratio, writes 50, and the odd margin's
  // ratio of 1/2 halves that to 25.
  Run({"margins: ratio 1/2, and none (denominator 0)", "Type: GroupType XPD_MarginOdd Type: GroupType XPD_MarginEven",
       [](SettingsContext* c) {
         SetItemValue(c, kItemMarginOdd, 100);
         SetItemValue(c, kItemMarginEven, 100);
       },
       "@PJL SET MARGINODD = 25 \r\n@PJL SET MARGINEVEN = 50 \r\n"});
}

TEST_F(PjlValues, LinesAndTextsOfTheValueKinds) {
  // The fields follow SYSTEMTIME order: year, month, day of week, day, hour, minute, second,
  // milliseconds. The day of week appears in neither line.
  SYSTEMTIME frozen = {2026, 3, 2, 17, 9, 5, 7, 0};
  standin::SetLocalTime(frozen);
  Run({"date and time", "Type: GroupType XPD_Time", nullptr,
       "@PJL SET DATE = \"2026/03/17\" \r\n@PJL SET TIME = \"09:05:07\" \r\n"});
  // The real clock comes back right after the one case that reads it, so later cases and tests see
  // the live time.
  standin::UseRealClock();
  Run({"driver and printer name", "Type: GroupType XPD_DeviceName", nullptr,
       "@PJL SET TPLXDRIVERNAME = \"ZANTO Aurel C3140 TPLX\" \r\n@PJL SET PRINTERNAME = \"Sample Printer\" \r\n"});
  // Option 731 is in the escape string table, but its text comes from the UI resource DLL, which
  // is absent here, so the quotes stay empty.
  Run({"an option of the escape table without the UI resource DLL", "Type: GroupType XPD_PageForm",
       [](SettingsContext* c) { SetPageForm(c, 1); }, "@PJL SET PAGEFORM = \"\" \r\n"});
  // Option 732 is not in the table, so the description's own literal is written.
  Run({"an option the escape table lacks", "Type: GroupType XPD_PageForm",
       [](SettingsContext* c) { SetPageForm(c, 2); }, "@PJL SET PAGEFORM = \"PLAINFORM\" \r\n"});
  Run({"plain text without -()", "Type: GroupType XPD_HFString",
       [](SettingsContext* c) {
         // Special 8 marks a plain text that drops '-', '(' and ')', so "(01) 234-56" becomes "01
         // 23456" and its space stays.
         FindItem(c, kItemHFString)->special = 8;
         SetText(c, kItemHFString, "(01) 234-56");
       },
       "@PJL SET HF = 01 23456 \r\n"});
  std::u16string logFile = u"C:\\log\\jobs.log";
  ASSERT_TRUE(pjlfixture::SetLogFileName(&logFile));
  // The DriverFile node swaps the log file's extension for DLL, so jobs.log becomes jobs.DLL.
  Run({"the log file as a DLL name", "Type: GroupType XPD_DriverFile", nullptr,
       "@PJL SET LOGDLL = \"C:\\log\\jobs.DLL\" \r\n"});
  // With the log-file name cleared, the LogFile node writes no line at all, not even an empty one.
  ASSERT_TRUE(pjlfixture::SetLogFileName(nullptr));
  Run({"no log file", "Type: GroupType XPD_LogFile", nullptr, ""});
  // The expected folder is read through the same lookup the writer uses, so the test does not
  // depend on where the host keeps the driver.
  std::string folder = Ansi(GetDriverFolder(context_));
  ASSERT_FALSE(folder.empty());
  Run({"the driver folder", "Type: GroupType XPD_Depends", nullptr, "@PJL SET FOLDER = \"" + folder + "\" \r\n"});
  std::string ini = Ansi(GetSettingsFilePath(context_));
  ASSERT_FALSE(ini.empty());
  Run({"the settings file", "Type: GroupType XPD_IniFile", nullptr, "@PJL SET INI = \"" + ini + "\" \r\n"});
}

// The expected file names join the driver folder directly with the file name, so `folder` is used
// as `GetDriverFolder` returns it, with no separator added.
TEST_F(PjlValues, ColourFilesOfModel117) {
  std::string folder = Ansi(GetDriverFolder(context_));
  auto matching = [](uint32_t mode, uint32_t machine) {
    return [mode, machine](SettingsContext* c) {
      // Only the matching cases set special 101 on this row; the conversion cases leave it as the
      // fixture loads it.
      FindItem(c, kItemFuncSelectWaterMark)->special = 101;
      SetItemValue(c, kItemColorMatchingMode, mode);
      SetItemValue(c, kItemMachineTypeColor, machine);
    };
  };
  Run({"matching, mode 1", "Type: GroupType XPD_CmFile", matching(1, 1),
       "@PJL SET CMFILE = " + folder + "ZTAEC151.ztm \r\n"});
  Run({"matching, mode 0", "Type: GroupType XPD_CmFile", matching(0, 1), ""});
  Run({"matching on a monochrome machine", "Type: GroupType XPD_CmFile", matching(1, 0), ""});
  // The trailing 3 after the node's key is the class argument. For the image class, mode 5 folds
  // to 2, and mode 2 names no matching file.
  Run({"matching, image class: mode 5 becomes 2, which names no file", "Type: GroupType XPD_CmFile 3", matching(5, 1),
       ""});
  auto conversion = [](uint32_t mode) {
    return [mode](SettingsContext* c) { SetItemValue(c, kItemColorMatchingMode, mode); };
  };
  Run({"conversion, mode 2", "Type: GroupType XPD_ColorProfile", conversion(2),
       "@PJL SET CCFILE = " + folder + "ZTAEC152.ztm \r\n"});
  Run({"conversion, text class with mode 130 folds to 6", "Type: GroupType XPD_ColorProfile", conversion(130),
       "@PJL SET CCFILE = " + folder + "ZTAEC153.ztm \r\n"});
  Run({"conversion, class 3 with mode 128 folds to 2", "Type: GroupType XPD_ColorProfile 3", conversion(128),
       "@PJL SET CCFILE = " + folder + "ZTAEC152.ztm \r\n"});
  Run({"conversion, mode 131 folds to 0", "Type: GroupType XPD_ColorProfile", conversion(131), ""});
  // Modes 200 to 215 are the user's stored profiles: the first is applied
  // and its path is the value.
  auto stored = [](SettingsContext* c) {
    const WCHAR* file = GetSettingsFilePath(c);
    std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(file)).parent_path());
    std::u16string entry = std::u16string(u"ColorMatching0") + GetSettingsLanguageCode(c);
    ASSERT_EQ(WriteIniString(GetSettingsLanguageCode(c), u"CmmCount", u"1", file), 1);
    ASSERT_EQ(WriteIniString(entry.c_str(), u"xdmColorMatchingMode", u"Office", file), 1);
    ASSERT_EQ(WriteIniString(entry.c_str(), u"wdmColorProfilePath", u"C:\\icc\\office.icc", file), 1);
    // Mode 200 selects stored entry 0, so its path is written as the value.
    SetItemValue(c, kItemColorMatchingMode, 200);
  };
  Run({"conversion, stored profile 200", "Type: GroupType XPD_ColorProfile", stored,
       "@PJL SET CCFILE = C:\\icc\\office.icc \r\n"});
  // Mode 200 + n names entry n's path.
  auto second = [stored](SettingsContext* c) {
    stored(c);
    const WCHAR* file = GetSettingsFilePath(c);
    std::u16string entry = std::u16string(u"ColorMatching1") + GetSettingsLanguageCode(c);
    ASSERT_EQ(WriteIniString(GetSettingsLanguageCode(c), u"CmmCount", u"2", file), 1);
    ASSERT_EQ(WriteIniString(entry.c_str(), u"xdmColorMatchingMode", u"Lab", file), 1);
    ASSERT_EQ(WriteIniString(entry.c_str(), u"wdmColorProfilePath", u"C:\\icc\\lab.icc", file), 1);
    SetItemValue(c, kItemColorMatchingMode, 201);
  };
  Run({"conversion, stored profile 201", "Type: GroupType XPD_ColorProfile", second,
       "@PJL SET CCFILE = C:\\icc\\lab.icc \r\n"});
}

// A second driver is set up whose driver file lies in a padded subfolder. base.size() plus the 250
// − base.size() − 1 'd' characters plus the backslash makes a folder of exactly 250 characters.
// Adding "ZTAEC152.ztm" gives 262 bytes, past the 260 a PJL path may hold.
TEST_F(PjlValues, ADriverFolderOf250CharactersLeavesTheColourFileOut) {
  std::string base = Ansi(GetDriverFolder(context_));
  ASSERT_FALSE(base.empty());
  standin::DriverSetup driver;
  driver.name = u"Long Folder Driver";
  driver.driverFile = std::u16string(250 - base.size() - 1, u'd') + u"\\ZTAEE100.DLL";
  driver.configFile = u"ZTAEE130.DLL";
  driver.dataFile = u"ZTAEE1.XPD";
  standin::PrinterSetup setup;
  setup.name = u"Long Folder Printer";
  setup.driver = driver.name;
  ASSERT_TRUE(standin::AddDriver(driver));
  ASSERT_TRUE(standin::AddPrinter(setup));
  std::u16string name = setup.name;
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  // Both printer handles of the context point at the long-folder printer, so `GetDriverFolder`
  // reads that printer's driver.
  context_->printer = printer;
  context_->printer2 = printer;
  EXPECT_EQ(Ansi(GetDriverFolder(context_)).size(), 250u);
  Run({"the colour file does not fit", "Type: GroupType XPD_ColorProfile",
       [](SettingsContext* c) { SetItemValue(c, kItemColorMatchingMode, 2); }, ""});
  // The FOLDER line carries the 250-character folder alone, which is within 260, so it is still
  // written.
  Run({"the folder alone still fits", "Type: GroupType XPD_Depends", nullptr,
       "@PJL SET FOLDER = \"" + Ansi(GetDriverFolder(context_)) + "\" \r\n"});
  // The fixture's own printer goes back on the context before the new handle is closed, so the
  // context does not keep a closed handle.
  context_->printer = printer_;
  context_->printer2 = printer_;
  ClosePrinter(printer);
}

}  // namespace
