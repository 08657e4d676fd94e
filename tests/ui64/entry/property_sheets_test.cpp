// The document and device sheet callbacks, called by hand as compstui
// calls them:
// - Document sheet: INIT opens the context with the sheet state of the
//   request and the nine document pages; the header (flags, title, icon);
//   GET_ICON refused, other reasons answered; DESTROY closes the context.
// - A caller's DEVMODE of every short size (table), OK: read only within
//   its bytes.
// - Closing table: OK writes the output DEVMODE and the settings and
//   reports 1; Cancel reports nothing and writes nothing; an applied sheet
//   reports 1; with the printer's bidi answers applied Cancel writes back
//   the settings of INIT and reports 1, and the takeover is recorded once;
//   the image kept for Cancel is freed however the sheet closed.
// - Reasons before INIT, a missing header, a printer that cannot be
//   opened; the spooler's request without an info.
// - Device sheet: the four device pages, the property type, writable or
//   not by DPS_NOPERMISSION, a null title, the directory entry refreshed
//   at every reason; OK of a sheet that is not writable stores nothing.
// - COM for HTML Help only before Vista, once per sheet.
#include "ui64/entry/property_sheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "context/context_cache.h"
#include "context/library_memory.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "standin/core.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/property_sheet_fixture.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "ui64/sheet/sheet_apply.h"
#include "ui64/entry/dll_exports.h"
#include "ui64/entry/entry_points.h"

namespace property_sheets_test {

using PropertySheets = propertysheets::PropertySheetTest;
using propertysheets::FakeSheet;

int LevelSevenUpdates() {
  int count = 0;
  for (const standin::SetPrinterCall& call : standin::SetPrinterJournal()) {
    if (call.level == 7 && call.action == DSPRINT_UPDATE) ++count;
  }
  return count;
}

uint16_t DmCopies(const std::vector<BYTE>& devmode) {
  DEVMODEW public_part = {};
  std::memcpy(&public_part, devmode.data(), sizeof public_part);
  return static_cast<uint16_t>(public_part.dmCopies);
}

TEST_F(PropertySheets, DocumentSheetLifecycle) {
  LONG answer = 0;
  FakeSheet* sheet = Init(DrvDocumentPropertySheets, &header_, &answer);
  ASSERT_EQ(answer, 1);
  SettingsContext* context = SheetContext(sheet);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(sheet->pages.size(), 9u);
  const ContextWorkArea* work = context->work;
  EXPECT_EQ(work->sheetKind, kSheetKindDocument);
  EXPECT_EQ(work->documentFMode, header_.fMode);
  EXPECT_EQ(work->devmodeOut, Output());
  EXPECT_EQ(work->devmodeIn, nullptr);
  EXPECT_EQ(work->sheetAppliedOnce, 0u);
  EXPECT_EQ(work->sheetCancelImage, nullptr);
  EXPECT_EQ(work->ui.sheetOk, 0);
  EXPECT_EQ(GetItemValue(context, kItemPropertyType), 0u);
  EXPECT_EQ(GetItemValue(context, kItemNoPermission), 0u);

  PROPSHEETUI_INFO_HEADER header = {};
  EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_EQ(header.Flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
  EXPECT_EQ(header.pTitle, header_.pszPrinterName);
  EXPECT_EQ(header.IconID, 64082u);
  EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_GET_ICON), -1);
  EXPECT_EQ(Call(sheet, 7), 1);
  EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_DESTROY), 1);
  EXPECT_EQ(sheet->info.UserData, 0u);
  EXPECT_TRUE(sheet->results.empty());

  // DM_NOPERMISSION marks the settings read-only.
  header_.fMode |= DM_NOPERMISSION;
  sheet = Init(DrvDocumentPropertySheets, &header_, &answer);
  ASSERT_EQ(answer, 1);
  EXPECT_EQ(GetItemValue(SheetContext(sheet), kItemNoPermission), 1u);
  EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_DESTROY), 1);
}

TEST_F(PropertySheets, DocumentSheetClosing) {
  struct Case {
    const char* name;
    bool bidi;      // the printer's bidi answers apply
    int sheetOk;    // the engine's OK flag at DESTROY
    int applied;    // the sheet was applied
    bool reported;  // result 1 reported
    uint16_t copies;  // dmCopies of the output DEVMODE (0: not written)
  } cases[] = {
      {"OK", false, 1, 0, true, 7},
      {"Cancel", false, 0, 0, false, 0},
      {"Cancel after an apply", false, 0, 1, true, 0},
      {"Cancel with bidi answers: the settings of INIT", true, 0, 0, true, 1},
      {"OK with bidi answers", true, 1, 0, true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeletePrinterDataW(printer_, u"BidiExFlag");
    if (c.bidi) {
      SetPrinterDword(u"BidiFlag", 1);
    } else {
      DeletePrinterDataW(printer_, u"BidiFlag");
    }
    std::fill(output_.begin(), output_.end(), 0);
    PurgeContextCache(1);
    size_t live = standin::LiveAllocations();
    LONG answer = 0;
    FakeSheet* sheet = Init(DrvDocumentPropertySheets, &header_, &answer);
    ASSERT_EQ(answer, 1);
    SettingsContext* context = SheetContext(sheet);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->work->sheetCancelImage != nullptr, c.bidi);
    if (c.bidi) {
      EXPECT_EQ(std::memcmp(context->work->sheetCancelImage, context->image, GetSettingsImageSize()), 0);
    }
    SetItemValue(context, kItemCopies, 1);
    if (c.bidi) std::memcpy(context->work->sheetCancelImage, context->image, GetSettingsImageSize());
    SetItemValue(context, kItemCopies, 7);
    context->work->ui.sheetOk = c.sheetOk;
    context->work->sheetAppliedOnce = c.applied;
    EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_DESTROY), 1);
    EXPECT_EQ(sheet->results, c.reported ? std::vector<LPARAM>{1} : std::vector<LPARAM>{});
    EXPECT_EQ(sheet->info.Result, c.reported ? 1u : 0u);
    EXPECT_EQ(DmCopies(output_), c.copies);
    // The takeover of the printer's default trays is recorded when its
    // answers applied.
    EXPECT_EQ(PrinterDword(u"BidiExFlag"), c.bidi ? 1 : -1);
    // The Cancel image goes with the sheet, whichever way it closed.
    PurgeContextCache(1);
    EXPECT_EQ(standin::LiveAllocations(), live);
  }
  // Once recorded, the answers no longer apply: no image is kept.
  LONG answer = 0;
  SetPrinterDword(u"BidiFlag", 1);
  SetPrinterDword(u"BidiExFlag", 1);
  FakeSheet* sheet = Init(DrvDocumentPropertySheets, &header_, &answer);
  ASSERT_EQ(answer, 1);
  EXPECT_EQ(SheetContext(sheet)->work->sheetCancelImage, nullptr);
  EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_DESTROY), 1);
}

// The sheet's caller hands a DEVMODE of every short size, each in a buffer
// of exactly its bytes: the sheet opens on it, and OK writes the output
// and the settings without reading past it (the sanitizer build checks).
TEST_F(PropertySheets, OkWithACallersShortDevmodeReadsOnlyItsBytes) {
  std::vector<BYTE> own;
  DEVMODEW head = {};
  {
    LONG answer = 0;
    FakeSheet* sheet = Init(DrvDocumentPropertySheets, &header_, &answer);
    ASSERT_EQ(answer, 1);
    own.assign(SheetContext(sheet)->image, SheetContext(sheet)->image + GetDevmodeSize());
    EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_DESTROY), 1);
  }
  std::memcpy(&head, own.data(), sizeof head);
  for (uint16_t size : {0, 72, 76, 84, 219, 220}) {
    SCOPED_TRACE(size);
    const size_t bytes = std::max<size_t>(offsetof(DEVMODEW, dmFields), size);
    DEVMODEW fields = head;
    fields.dmFields |= DM_COLLATE;
    fields.dmCollate = DMCOLLATE_TRUE;
    fields.dmSize = size;
    fields.dmDriverExtra = 0;
    std::vector<BYTE> full = own;
    std::memcpy(full.data(), &fields, sizeof fields);
    auto exact = std::make_unique<BYTE[]>(bytes);
    std::memcpy(exact.get(), full.data(), bytes);
    header_.pdmIn = reinterpret_cast<DEVMODEW*>(exact.get());
    LONG answer = 0;
    FakeSheet* sheet = Init(DrvDocumentPropertySheets, &header_, &answer);
    ASSERT_EQ(answer, 1);
    SheetContext(sheet)->work->ui.sheetOk = 1;
    EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_DESTROY), 1);
    EXPECT_EQ(sheet->results, std::vector<LPARAM>{1});
  }
  header_.pdmIn = nullptr;
}

TEST_F(PropertySheets, OkSavesTheSettings) {
  LONG answer = 0;
  FakeSheet* sheet = Init(DrvDocumentPropertySheets, &header_, &answer);
  ASSERT_EQ(answer, 1);
  SettingsContext* context = SheetContext(sheet);
  std::u16string settingsFile = GetSettingsFilePath(context);
  std::u16string section = GetPrinterName(context);
  // The settings file's folder, as an installed printer has it.
  std::filesystem::create_directories(std::filesystem::path(standin::HostPathOf(settingsFile)).parent_path());
  SetItemValue(context, kItemCopies, 5);
  SetItemValue(context, kItemPrnMethod, 3);
  context->work->ui.sheetOk = 1;
  EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_DESTROY), 1);
  EXPECT_EQ(DmCopies(output_), 5u);
  // The printer's job settings as the next request reads them.
  WCHAR text[16] = {};
  ReadIniString(section.c_str(), u"PrnMethod", u"", text, 16, settingsFile.c_str());
  EXPECT_EQ(std::u16string(text), u"3");
}

TEST_F(PropertySheets, RefusedCalls) {
  // Reasons that arrive before INIT find no context.
  for (int reason : {PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_DESTROY, PROPSHEETUI_REASON_SET_RESULT,
                     PROPSHEETUI_REASON_GET_ICON, 7}) {
    PROPSHEETUI_INFO info = {};
    info.Reason = static_cast<WORD>(reason);
    info.lParamInit = reinterpret_cast<LPARAM>(&header_);
    EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1) << reason;
    DEVICEPROPERTYHEADER device = {sizeof(DEVICEPROPERTYHEADER), 0, printer_, nullptr};
    info.lParamInit = reinterpret_cast<LPARAM>(&device);
    EXPECT_EQ(DrvDevicePropertySheets(&info, 0), -1) << reason;
  }
  PROPSHEETUI_INFO info = {};
  EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1) << "no header";
  EXPECT_EQ(DrvDevicePropertySheets(&info, 0), -1) << "no header";
  EXPECT_EQ(DrvDevicePropertySheets(nullptr, 0), -1) << "no info";
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, 0), -1) << "no info, no header";

  // A printer without a context: INIT fails and keeps nothing.
  header_.hPrinter = nullptr;
  LONG answer = 0;
  FakeSheet* sheet = Init(DrvDocumentPropertySheets, &header_, &answer);
  EXPECT_EQ(answer, -1);
  EXPECT_EQ(sheet->info.UserData, 0u);
  EXPECT_TRUE(sheet->pages.empty());

  // The spooler's request without an info asks only for the size here.
  header_.fMode = 0;
  header_.cbOut = 0;
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header_)), 1236);
  EXPECT_EQ(header_.cbOut, 1236u);
}

TEST_F(PropertySheets, DeviceSheet) {
  struct Case {
    const char* name;
    WORD flags;
    uint32_t writable;
  } cases[] = {
      {"may change the printer", 0, 1},
      {"DPS_NOPERMISSION", DPS_NOPERMISSION, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::ClearSetPrinterJournal();
    DEVICEPROPERTYHEADER header = {sizeof(DEVICEPROPERTYHEADER), c.flags, printer_, nullptr};
    LONG answer = 0;
    FakeSheet* sheet = Init(DrvDevicePropertySheets, &header, &answer);
    ASSERT_EQ(answer, 1);
    SettingsContext* context = SheetContext(sheet);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(sheet->pages.size(), 4u);
    EXPECT_EQ(context->work->sheetKind, kSheetKindDevice);
    EXPECT_EQ(context->work->sheetWritable, c.writable);
    EXPECT_EQ(GetItemValue(context, kItemNoPermission), 1u - c.writable);
    EXPECT_EQ(GetItemValue(context, kItemPropertyType), 1u);
    EXPECT_EQ(GetItemValue(context, kItemCallSrc), 1u);

    PROPSHEETUI_INFO_HEADER info = {};
    info.pTitle = name_.data();
    EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(info.pTitle, nullptr);
    EXPECT_EQ(info.IconID, 64082u);
    // A change of an installable option: OK stores it in printer data
    // unless the sheet is read-only, and reports the OK either way.
    SetPrinterDword(u"OnlyTray", 0);
    SetItemValue(context, kItemOneStepTrayOption, 1);
    context->work->ui.sheetOk = 1;
    EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_DESTROY), 1);
    EXPECT_EQ(sheet->results, std::vector<LPARAM>{1});
    EXPECT_EQ(PrinterDword(u"OnlyTray"), c.writable);
    // INIT, GET_INFO_HEADER, SET_RESULT and DESTROY.
    EXPECT_EQ(LevelSevenUpdates(), 4);
  }
}

TEST_F(PropertySheets, ComForHtmlHelpBeforeVista) {
  struct Case {
    const char* major;
    const char* minor;
    int depth;
  } cases[] = {{"5", "1", 1}, {"6", "1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major);
    standin::SetProfileValue("os_major", c.major);
    standin::SetProfileValue("os_minor", c.minor);
    ASSERT_EQ(standin::ComInitDepth(), 0);
    LONG answer = 0;
    FakeSheet* sheet = Init(DrvDocumentPropertySheets, &header_, &answer);
    ASSERT_EQ(answer, 1);
    EXPECT_EQ(standin::ComInitDepth(), c.depth);
    EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_GET_INFO_HEADER, 0), -1);
    EXPECT_EQ(standin::ComInitDepth(), c.depth);
    EXPECT_EQ(Call(sheet, PROPSHEETUI_REASON_DESTROY), 1);
    EXPECT_EQ(standin::ComInitDepth(), 0);
  }
}

}  // namespace property_sheets_test
