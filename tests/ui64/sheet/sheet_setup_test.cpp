// The steps the sheets share, on the sample context:
// - Stored-settings check (table): another size or another model gets the
//   defaults, the same model with an older minor version is upgraded, the
//   same model and version stays.
// - Call source and system kind (table over the world's system profile):
//   Windows 2000 before service pack 4, service pack 4 outside the shell,
//   later systems with and without DM_USER_DEFAULT.
// - COM held once per context and given back once.
// - Pages: one per dialog of the sheet, in table order, none for a dialog
//   whose name key the description reports constrained; the OK flag
//   cleared; nothing without the sheet's callback.
#include "ui64/sheet/sheet_setup.h"

#include <gtest/gtest.h>

#include "context/model.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/item_table.h"
#include "items/name_tables.h"
#include "items/settings_image.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "support/dialog_engine_fixture.h"
#include "support/property_sheet_fixture.h"
#include "ui64/services/toolbar_plugin.h"
#include "win/spool.h"

namespace sheet_setup_test {

class SheetSetup : public dialogengine::DialogEngineTest {
 protected:
  void TearDown() override {
    for (const char* key : {"os_major", "os_minor", "sp_major"}) standin::SetProfileValue(key, "");
    DialogEngineTest::TearDown();
  }
};

TEST_F(SheetSetup, StoredSettingsCheck) {
  const uint32_t version = ModelNumber(GetModelRecord(), kModelPrivVersion);
  ASSERT_NE(version % 100, 0u) << "the sample's version has a minor part to go below";
  const uint8_t machine = DmGetMachineId(context_->image);
  struct Case {
    const char* name;
    uint16_t driverExtra;
    uint32_t privVersion;
    uint8_t machine;
    bool kept;  // the settings stay (upgraded or as they are)
  } cases[] = {
      {"another size", 100, version, machine, false},
      {"another model", 1016, version, static_cast<uint8_t>(machine + 1), false},
      {"older minor version: upgraded", 1016, version - 1, machine, true},
      {"same model and version", 1016, version, machine, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetItemValue(context_, kItemCopies, 77);
    StoreU16(context_->image, kDmDriverExtraOffset, c.driverExtra);
    StoreU32(context_->image, kPrivVersionOffset, c.privVersion);
    StoreU8(context_->image, kMachineIdOffset, c.machine);
    CheckStoredSettings(context_);
    EXPECT_EQ(LoadU16(context_->image, kDmSizeOffset) + LoadU16(context_->image, kDmDriverExtraOffset), 1236);
    EXPECT_EQ(GetDevmodePrivVersion(context_->image), version);
    EXPECT_EQ(DmGetMachineId(context_->image), machine);
    EXPECT_EQ(GetItemValue(context_, kItemCopies) == 77, c.kept);
  }
}

TEST_F(SheetSetup, CallSourceAndSystemKind) {
  struct Case {
    const char* name;
    const char* major;
    const char* minor;
    const char* servicePack;
    DWORD fMode;
    ULONG_PTR callSource;
  } cases[] = {
      {"2000 SP3: the driver's own call", "5", "0", "3", 0, 1},
      {"2000 SP4, user default, not the shell", "5", "0", "4", DM_USER_DEFAULT, 0},
      {"2000 SP4, no user default", "5", "0", "4", 0, 0},
      {"XP, user default", "5", "1", "2", DM_USER_DEFAULT, 1},
      {"Vista, no user default", "6", "0", "0", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::SetProfileValue("os_major", c.major);
    standin::SetProfileValue("os_minor", c.minor);
    standin::SetProfileValue("sp_major", c.servicePack);
    SetItemValue(context_, kItemCallSrc, 7);
    SetItemValue(context_, kItemOSKind, 7);
    SetCallSourceAndSystemKind(context_, c.fMode);
    EXPECT_EQ(GetItemValue(context_, kItemCallSrc), c.callSource);
    EXPECT_EQ(GetItemValue(context_, kItemOSKind), kOsKindNt5);
  }
}

TEST_F(SheetSetup, ComOncePerContext) {
  ASSERT_EQ(standin::ComInitDepth(), 0);
  EXPECT_EQ(InitComForContext(context_), 1);
  EXPECT_EQ(InitComForContext(context_), 1);
  EXPECT_EQ(standin::ComInitDepth(), 1);
  UninitComForContext(context_);
  UninitComForContext(context_);
  EXPECT_EQ(standin::ComInitDepth(), 0);
  EXPECT_EQ(InitComForContext(nullptr), 0);
}

TEST_F(SheetSetup, PagesOfTheSheet) {
  ASSERT_TRUE(UseFixture("ui64/sheet/fixtures/PAGES.XPD"));
  // The fixture constrains the print method while stapling is on.
  uint16_t methodKey = FindItem(context_, kItemPrnMethod)->nameKey;
  DialogRecord dialogs[] = {
      {1001, 0, kDialogOnDocumentSheet, "XPD_IDD_PRESET", 0, nullptr, 0, 0, nullptr, 0},
      {1011, 0, kDialogOnDeviceSheet, "XPD_IDD_DIALOG_OPTION", 0, nullptr, 0, 0, nullptr, 0},
      {1002, methodKey, kDialogOnDocumentSheet, "XPD_IDD_BASIC", 0, nullptr, 0, 0, nullptr, 0},
  };
  DialogTable table = {3, dialogs};
  UseDialogs(&table);
  HMODULE comctl = LoadLibraryW(u"comctl32.dll");
  auto destroy = reinterpret_cast<PFNDESTROYPROPSHEETPAGE>(GetProcAddress(comctl, "DestroyPropertySheetPage"));
  EXPECT_EQ(AddPropertyPages(context_, kDialogOnDocumentSheet), 0) << "no sheet yet";
  struct Case {
    const char* name;
    ULONG_PTR staple;
    uint16_t sheetBit;
    int pages;
  } cases[] = {
      {"document sheet", 0, kDialogOnDocumentSheet, 2},
      {"document sheet, the constrained dialog left out", 1, kDialogOnDocumentSheet, 1},
      {"device sheet", 1, kDialogOnDeviceSheet, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    propertysheets::FakeSheet sheet;
    SetSheetPageCallback(context_, reinterpret_cast<SheetPageCallback>(&propertysheets::FakeSheetFunction), &sheet);
    SetItemValue(context_, kItemStapleOn, c.staple);
    // What the sheet run before on this context left.
    context_->work->ui.sheetOk = 1;
    context_->work->ui.firstPageId = 1001;
    EXPECT_EQ(AddPropertyPages(context_, c.sheetBit), c.pages);
    EXPECT_EQ(sheet.pages.size(), static_cast<size_t>(c.pages));
    EXPECT_EQ(context_->work->ui.sheetOk, 0);
    EXPECT_EQ(context_->work->ui.firstPageId, 0) << "the sheet's own first page applies";
    for (HPROPSHEETPAGE page : sheet.pages) destroy(page);
  }
  SetSheetPageCallback(context_, nullptr, nullptr);
  FreeLibrary(comctl);
}

}  // namespace sheet_setup_test
