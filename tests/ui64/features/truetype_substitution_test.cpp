// The TrueType substitution page (1009) on the sample printer (printer
// fonts Courier, which stands for no substitution, CG Times, Letter
// Gothic, Univers and two option fonts; its table Arial -> Univers, Times
// New Roman -> CG Times, Courier New -> Courier), over installed families
// that include a vertical face, a raster family and a face of exactly 31
// characters:
// - The rows: TrueType families only, no "@" faces, the face padded to 31
//   characters and " > " before the printer font; the printer-font list.
// - A printer font chosen for the selected row rewrites the row and stores
//   the table; font 0 takes the face out of it; no row selected, nothing.
// - Removing the last substitution stores an empty table that a reopened
//   page shows as such; only Default brings the printer's table back.
// - Row 6 of the module table serves the page through the dialog events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/item_ids.h"
#include "items/items.h"
#include "standin/world.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/features/truetype_substitution.h"
#include "ui64/services/font_tables.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/control_binding.h"
#include "ui64/entry/feature_module_table.h"

namespace truetype_substitution_test {

const std::u16string kLongFace = u"Abcdefghij Klmnopqrst Uvwxyz 12";  // 31 characters

class TrueTypeSubstitution : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    standin::SetProfileValue("font_families",
                             "Arial;@Arial;Times New Roman;Bitmap Face:raster;Courier New;"
                             "Abcdefghij Klmnopqrst Uvwxyz 12;Printer Face:device");
    PrepareDialogItems(context_, nullptr);
  }
  void TearDown() override {
    standin::SetProfileValue("font_families", "");
    DialogEngineTest::TearDown();
  }
  HWND Open() {
    HWND page = OpenPage(kDialogTrueType);
    RunPosted(page);
    return page;
  }
  ControlRecord* Rows() { return Control(kDialogTrueType, kControlTrueTypeRows); }
  ControlRecord* Devices() { return Control(kDialogTrueType, kControlDeviceFonts); }
  static std::vector<std::u16string> Texts(HWND list) {
    std::vector<std::u16string> texts;
    auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR text[kRowChars] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      texts.emplace_back(text);
    }
    return texts;
  }
  static std::u16string Row(const std::u16string& face, const std::u16string& device) {
    WCHAR row[kRowChars] = {};
    BuildSubstitutionRow(face.c_str(), device.c_str(), row);
    return row;
  }
  // Chooses entry `index` of a list as a click would, through the dialog
  // events (LBN_SELCHANGE).
  LRESULT Choose(ControlRecord* list, int index) {
    SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return DispatchDialogEvent(context_, Dialog(kDialogTrueType), list, WM_COMMAND,
                               MAKEWPARAM(list->controlId, 1), reinterpret_cast<LPARAM>(list->window));
  }
  int IndexOf(HWND list, const std::u16string& text) {
    std::vector<std::u16string> texts = Texts(list);
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == text) return static_cast<int>(i);
    }
    return -1;
  }
  std::u16string Substitute(const char16_t* face) {
    WCHAR buffer[64] = {};
    FindSubstituteFontName(context_, face, buffer, 64);
    return buffer;
  }
};

TEST_F(TrueTypeSubstitution, RowsListTrueTypeFamiliesWithTheirPrinterFonts) {
  Open();
  const std::vector<std::u16string> expected = {Row(u"Arial", u"Univers"), Row(u"Times New Roman", u"CG Times"),
                                                Row(u"Courier New", u"Courier"), Row(kLongFace, u"Courier")};
  EXPECT_EQ(Texts(Rows()->window), expected);
  // A face of 31 characters runs straight into " > ".
  EXPECT_EQ(expected[3], kLongFace + u" > Courier");
  EXPECT_EQ(expected[0].substr(0, kRowDeviceOffset), u"Arial" + std::u16string(26, u' ') + u" > ");
  const std::vector<std::u16string> devices = {u"Courier", u"CG Times", u"Letter Gothic", u"Univers",
                                               u"Barcode Cartridge", u"OCR Cartridge"};
  EXPECT_EQ(Texts(Devices()->window), devices);
  EXPECT_EQ(SendMessageW(Rows()->window, LB_GETCURSEL, 0, 0), 0);
  WCHAR face[64] = {};
  GetWindowTextW(Control(kDialogTrueType, kControlTrueTypeFace)->window, face, 64);
  EXPECT_EQ(std::u16string(face), u"Arial");
}

TEST_F(TrueTypeSubstitution, AChosenPrinterFontIsStored) {
  Open();
  HWND devices = Devices()->window;
  ASSERT_EQ(Choose(Rows(), 1), 1);
  EXPECT_EQ(SendMessageW(devices, LB_GETCURSEL, 0, 0), IndexOf(devices, u"CG Times"));
  ASSERT_EQ(Choose(Devices(), IndexOf(devices, u"Letter Gothic")), 1);
  EXPECT_EQ(Texts(Rows()->window)[1], Row(u"Times New Roman", u"Letter Gothic"));
  EXPECT_EQ(SendMessageW(Rows()->window, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Substitute(u"Times New Roman"), u"Letter Gothic");
  EXPECT_EQ(GetItemValue(context_, kItemFontTableNum), 2u);

  // The long face is stored without the padding.
  ASSERT_EQ(Choose(Rows(), 3), 1);
  ASSERT_EQ(Choose(Devices(), IndexOf(devices, u"Univers")), 1);
  EXPECT_EQ(Substitute(kLongFace.c_str()), u"Univers");

  // Printer font 0 takes the face out of the table.
  ASSERT_EQ(Choose(Rows(), 0), 1);
  ASSERT_EQ(Choose(Devices(), 0), 1);
  EXPECT_EQ(GetItemValue(context_, kItemFontTableNum), 2u);
  EXPECT_EQ(Substitute(u"Arial"), u"Courier");
}

TEST_F(TrueTypeSubstitution, WithoutASelectedRowAChoiceChangesNothing) {
  Open();
  std::vector<std::u16string> before = Texts(Rows()->window);
  SendMessageW(Rows()->window, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Choose(Devices(), 2), 1);
  EXPECT_EQ(Texts(Rows()->window), before);
  EXPECT_EQ(GetItemValue(context_, kItemFontTableNum), 3u);
  EXPECT_EQ(Substitute(u"Arial"), u"Univers");
}

TEST_F(TrueTypeSubstitution, TheLastRemovalStoresAnEmptyTableUntilDefault) {
  ASSERT_EQ(SaveDefaultFontTable(printer_, context_), 1);
  Open();
  for (int row : {0, 1}) {
    ASSERT_EQ(Choose(Rows(), row), 1);
    ASSERT_EQ(Choose(Devices(), 0), 1);
  }
  EXPECT_EQ(GetItemValue(context_, kItemFontTableNum), 0u);
  EXPECT_EQ(Substitute(u"Arial"), u"Courier");
  EXPECT_EQ(Substitute(u"Times New Roman"), u"Courier");

  // Reopened, every face shows printer font 0: the printer's table is not back.
  DestroyWindow(Dialog(kDialogTrueType)->window);
  Open();
  for (const std::u16string& row : Texts(Rows()->window)) {
    EXPECT_EQ(row.substr(kRowDeviceOffset), u"Courier") << std::string(row.begin(), row.end());
  }

  // Default asks for the printer's table.
  ControlRecord* button = Control(kDialogTrueType, kControlTrueTypeDefault);
  ASSERT_EQ(DispatchDialogEvent(context_, Dialog(kDialogTrueType), button, WM_COMMAND,
                                MAKEWPARAM(kControlTrueTypeDefault, 0), reinterpret_cast<LPARAM>(button->window)),
            1);
  EXPECT_EQ(GetItemValue(context_, kItemFontTableNum), 3u);
  EXPECT_EQ(Texts(Rows()->window)[0], Row(u"Arial", u"Univers"));
}

TEST_F(TrueTypeSubstitution, RowSixServesThePages) {
  int count = 0;
  const FeatureModule* rows = GetInterfaceFeatureModuleTable(&count);
  ASSERT_GT(count, 6);
  EXPECT_EQ(rows[6].dialog, TrueTypeFontDialogProc);
  EXPECT_NE(rows[1].dialog, NullModuleDialogProc);
  Open();
  EXPECT_EQ(TrueTypeFontDialogProc(context_, Dialog(1003), Rows(), WM_INITDIALOG, 0, 0, nullptr), 0);
}

}  // namespace truetype_substitution_test
