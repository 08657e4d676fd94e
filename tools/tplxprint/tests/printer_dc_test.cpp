// The stand-in GDI's printer DCs (platform/src/gdi/printer_dc.cpp and
// printer_draw.cpp), called directly with the recording stub driver; the
// whole-document paths are in script_player_test.cpp. Groups:
// - Arguments: an unknown printer, a malformed DEVMODE, an unknown DC and
//   escape sizes without buffers are refused with the Windows error and a
//   reason; the display is handed to the display side.
// - Order: documents, pages and drawing outside their place are refused;
//   EndDoc ends an open page first.
// - Device: what the DC reports of the driver's surface in each mode.
// - Reset failures: a refused DrvResetPDEV keeps the old device; a new
//   surface that fails after the old device is gone leaves a DC that
//   refuses everything but DeleteDC.
// - Bands: a driver that never ends the page is stopped.
#include <gtest/gtest.h>

#include <algorithm>

#include "print_world.h"

namespace {

using printtest::CallsNamed;
using printtest::Names;
using printtest::PrintWorld;

HDC MakeDc() { return CreateDCW(nullptr, printtest::kPrinter.c_str(), nullptr, nullptr); }

int StartDocument(HDC hdc) {
  DOCINFOW info{sizeof(DOCINFOW), u"doc", nullptr, nullptr, 0};
  return StartDocW(hdc, &info);
}

TEST(Arguments, RefusedWithTheWindowsErrorAndAReason) {
  PrintWorld world;
  EXPECT_EQ(CreateDCW(nullptr, u"Nobody", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(standin::PrinterFailure(), "cannot open the printer 'Nobody' (last error 1801 ERROR_INVALID_PRINTER_NAME)");

  // The display is no printer: its DC comes from the display side.
  HDC display = CreateDCW(u"display", nullptr, nullptr, nullptr);
  EXPECT_NE(display, nullptr);
  EXPECT_EQ(ExtEscape(display, 8, 0, nullptr, 0, nullptr), 0);
  EXPECT_TRUE(DeleteDC(display));

  DEVMODEW small{};
  small.dmSize = 10;
  EXPECT_EQ(CreateDCW(nullptr, printtest::kPrinter.c_str(), nullptr, &small), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  int unknown = 0;
  HDC bogus = reinterpret_cast<HDC>(&unknown);
  EXPECT_FALSE(DeleteDC(bogus));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(ExtEscape(bogus, 8, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  HDC hdc = MakeDc();
  ASSERT_NE(hdc, nullptr);
  char buffer[4] = {};
  EXPECT_EQ(ExtEscape(hdc, 8, -1, buffer, 0, nullptr), 0);
  EXPECT_EQ(ExtEscape(hdc, 8, 4, nullptr, 0, nullptr), 0);
  EXPECT_EQ(ExtEscape(hdc, 8, 0, nullptr, 4, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ExtEscape(hdc, 8, 4, buffer, 4, buffer), 1);  // the stub's answer
  EXPECT_TRUE(DeleteDC(hdc));
}

TEST(Order, CallsOutOfPlaceAreRefused) {
  PrintWorld world;
  HDC hdc = MakeDc();
  ASSERT_NE(hdc, nullptr);
  EXPECT_EQ(StartPage(hdc), SP_ERROR);
  EXPECT_EQ(EndDoc(hdc), SP_ERROR);
  EXPECT_EQ(EndPage(hdc), SP_ERROR);
  EXPECT_EQ(standin::PrinterSurface(hdc), nullptr);
  RECTL r{0, 0, 1, 1};
  EXPECT_FALSE(standin::PrinterBitBlt(hdc, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr,
                                      0x0000));
  EXPECT_EQ(standin::PrinterFailure(), "PrinterBitBlt: nothing may be drawn now (no page is open)");
  ASSERT_GT(StartDocument(hdc), 0);
  EXPECT_EQ(StartDocument(hdc), SP_ERROR);
  ASSERT_EQ(StartPage(hdc), 1);
  EXPECT_EQ(StartPage(hdc), SP_ERROR);
  EXPECT_EQ(ResetDCW(hdc, nullptr), nullptr);
  EXPECT_EQ(standin::PrinterFailure(), "ResetDCW: a page is open");
  EXPECT_TRUE(standin::PrinterBitBlt(hdc, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr,
                                     0x0000));
  // EndDoc sends the open page before it ends the document.
  world.ClearStubCalls();
  EXPECT_EQ(EndDoc(hdc), 1);
  EXPECT_EQ(Names(world.StubCalls()), (std::vector<std::string>{"DrvSendPage", "DrvEndDoc"}));
  EXPECT_TRUE(DeleteDC(hdc));
}

TEST(Device, TheDcFollowsTheSurfaceTheDriverMade) {
  struct Case {
    const char16_t* mode;
    standin::PrinterMode expected;
    LONG surfaceRows;
    FLONG hooks;
  };
  const Case cases[] = {
      {u"vector", standin::PrinterMode::Vector, 1000, 0x24EB},
      {u"raster", standin::PrinterMode::Raster, 512, 0x0B},
      {u"bitmap", standin::PrinterMode::Bitmap, 1000, 0x0B},
  };
  for (const Case& c : cases) {
    PrintWorld world;
    world.Set(u"Mode", c.mode);
    HDC hdc = MakeDc();
    ASSERT_NE(hdc, nullptr);
    standin::PrinterDevice device;
    ASSERT_TRUE(standin::QueryPrinterDevice(hdc, &device));
    EXPECT_EQ(device.mode, c.expected);
    EXPECT_EQ(device.surfaceSize.cy, c.surfaceRows);
    EXPECT_EQ(device.page.cy, 1000);
    EXPECT_EQ(device.hooks, c.hooks);
    EXPECT_FALSE(device.documentEvents);
    EXPECT_TRUE(DeleteDC(hdc));
  }
}

TEST(ResetFailures, ARefusedResetKeepsTheOldDevice) {
  PrintWorld world;
  HDC hdc = MakeDc();
  ASSERT_NE(hdc, nullptr);
  ASSERT_GT(StartDocument(hdc), 0);
  world.Set(u"Refuse", u"DrvResetPDEV");
  world.ClearStubCalls();
  EXPECT_EQ(ResetDCW(hdc, nullptr), nullptr);
  EXPECT_EQ(standin::PrinterFailure(), "DrvResetPDEV refused (last error 87 ERROR_INVALID_PARAMETER)");
  EXPECT_EQ(Names(world.StubCalls()), (std::vector<std::string>{"DrvEnablePDEV", "DrvResetPDEV", "DrvResetPDEV",
                                                                 "DrvDisablePDEV"}));
  world.Set(u"Refuse", u"");
  EXPECT_EQ(StartPage(hdc), 1);
  EXPECT_EQ(EndPage(hdc), 1);
  EXPECT_EQ(EndDoc(hdc), 1);
  EXPECT_TRUE(DeleteDC(hdc));
}

TEST(ResetFailures, ANewSurfaceThatFailsLeavesALostDc) {
  PrintWorld world;
  size_t surfaces = standin::LiveSurfaces();
  HDC hdc = MakeDc();
  ASSERT_NE(hdc, nullptr);
  ASSERT_GT(StartDocument(hdc), 0);
  world.Set(u"Refuse", u"DrvEnableSurface");
  EXPECT_EQ(ResetDCW(hdc, nullptr), nullptr);
  EXPECT_EQ(standin::PrinterFailure(), "DrvEnableSurface gave no surface (last error 87 ERROR_INVALID_PARAMETER)");
  EXPECT_EQ(StartPage(hdc), SP_ERROR);
  EXPECT_EQ(standin::PrinterFailure(), "StartPage: the DC lost its device in a failed reset");
  world.ClearStubCalls();
  EXPECT_TRUE(DeleteDC(hdc));
  // Both PDEVs are gone already; only the driver is left to disable.
  EXPECT_EQ(Names(world.StubCalls()), (std::vector<std::string>{"DrvDisableDriver"}));
  EXPECT_EQ(standin::LiveSurfaces(), surfaces);
}

TEST(Bands, ADriverThatNeverEndsThePageIsStopped) {
  PrintWorld world;
  world.Set(u"Mode", u"raster");
  world.Set(u"Height", u"40");
  world.Set(u"BandHeight", u"16");
  world.Set(u"StallBands", u"1");
  HDC hdc = MakeDc();
  ASSERT_NE(hdc, nullptr);
  ASSERT_GT(StartDocument(hdc), 0);
  ASSERT_EQ(StartPage(hdc), 1);
  int bands = 0;
  standin::SetBandDrawer(hdc, [&](POINTL) {
    ++bands;
    return true;
  });
  EXPECT_EQ(EndPage(hdc), SP_ERROR);
  EXPECT_EQ(standin::PrinterFailure(), "DrvNextBand did not end the page after 41 bands");
  EXPECT_EQ(bands, 41);
  EXPECT_TRUE(DeleteDC(hdc));
}

}  // namespace
