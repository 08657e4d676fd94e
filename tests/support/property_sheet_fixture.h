// The property sheets' test suite: the dialog engine's world (the sample
// printer "Printer U" and the package's UI resource module), a caller's
// output DEVMODE buffer, and compstui played by the test when it calls a
// sheet callback itself: the pages the sheet adds are kept (and destroyed
// afterwards) and every CPSFUNC_SET_RESULT reaches the callback as
// SET_RESULT, as compstui does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "items/settings_image.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/dialog_engine_fixture.h"
#include "win/commctrl.h"
#include "win/compstui.h"
#include "win/driver_ui.h"
#include "win/loader.h"

namespace propertysheets {

// compstui's side of one sheet run by hand.
struct FakeSheet {
  PROPSHEETUI_INFO info = {};
  PFNPROPSHEETUI callback = nullptr;
  std::vector<HPROPSHEETPAGE> pages;
  std::vector<LPARAM> results;
};

inline LONG_PTR CALLBACK FakeSheetFunction(HANDLE handle, UINT function, LPARAM param1, LPARAM param2) {
  auto* sheet = static_cast<FakeSheet*>(handle);
  if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
    sheet->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(param1));
    return param1;
  }
  if (function == CPSFUNC_SET_RESULT) {
    sheet->results.push_back(param2);
    SETRESULT_INFO result = {sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(param1), param2};
    WORD reason = sheet->info.Reason;
    sheet->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    sheet->callback(&sheet->info, reinterpret_cast<LPARAM>(&result));
    sheet->info.Reason = reason;
    return 1;
  }
  return 0;
}

class PropertySheetTest : public dialogengine::DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    output_.assign(GetDevmodeSize(), 0);
    header_ = {};
    header_.cbSize = sizeof(header_);
    header_.hPrinter = printer_;
    header_.pszPrinterName = name_.data();
    header_.pdmOut = Output();
    header_.fMode = DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER;
    standin::ClearSetPrinterJournal();
  }
  void TearDown() override {
    HMODULE comctl = LoadLibraryW(u"comctl32.dll");
    auto destroy = reinterpret_cast<PFNDESTROYPROPSHEETPAGE>(GetProcAddress(comctl, "DestroyPropertySheetPage"));
    for (FakeSheet* sheet : sheets_) {
      for (HPROPSHEETPAGE page : sheet->pages) destroy(page);
      delete sheet;
    }
    sheets_.clear();
    FreeLibrary(comctl);
    DeletePrinterDataW(printer_, u"BidiFlag");
    DeletePrinterDataW(printer_, u"BidiExFlag");
    standin::SetProfileValue("os_major", "");
    standin::SetProfileValue("os_minor", "");
    standin::SetProfileValue("sp_major", "");
    DialogEngineTest::TearDown();
  }

  DEVMODEW* Output() { return reinterpret_cast<DEVMODEW*>(output_.data()); }

  // A sheet of `callback` given INIT with `lParamInit`; the callback's
  // answer in `answer`.
  FakeSheet* Init(PFNPROPSHEETUI callback, void* lParamInit, LONG* answer) {
    auto* sheet = new FakeSheet;
    sheets_.push_back(sheet);
    sheet->callback = callback;
    sheet->info.cbSize = sizeof(PROPSHEETUI_INFO);
    sheet->info.Version = PROPSHEETUI_INFO_VERSION;
    sheet->info.Reason = PROPSHEETUI_REASON_INIT;
    sheet->info.hComPropSheet = sheet;
    sheet->info.pfnComPropSheet = FakeSheetFunction;
    sheet->info.lParamInit = reinterpret_cast<LPARAM>(lParamInit);
    *answer = callback(&sheet->info, sheet->info.lParamInit);
    return sheet;
  }
  static LONG Call(FakeSheet* sheet, WORD reason, LPARAM lParam = 0) {
    sheet->info.Reason = reason;
    return sheet->callback(&sheet->info, lParam);
  }
  static SettingsContext* SheetContext(const FakeSheet* sheet) {
    return reinterpret_cast<SettingsContext*>(sheet->info.UserData);
  }

  // Printer data as a 32-bit value; -1 when it cannot be read.
  int64_t PrinterDword(const char16_t* name) {
    uint32_t value = 0;
    DWORD type = 0;
    DWORD needed = 0;
    std::u16string text = name;
    if (GetPrinterDataW(printer_, text.data(), &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) !=
        ERROR_SUCCESS) {
      return -1;
    }
    return value;
  }
  void SetPrinterDword(const char16_t* name, uint32_t value) {
    std::u16string text = name;
    SetPrinterDataW(printer_, text.data(), REG_BINARY, reinterpret_cast<LPBYTE>(&value), sizeof value);
  }

  std::u16string name_ = uiservices::kPrinterName;
  std::vector<BYTE> output_;
  DOCUMENTPROPERTYHEADER header_ = {};
  std::vector<FakeSheet*> sheets_;
};

}  // namespace propertysheets
