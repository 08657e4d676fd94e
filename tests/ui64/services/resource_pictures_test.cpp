// Pictures of the resource modules and of .bmp files, and the preview
// colour adjustment:
// - Ranges: each picture id comes from the module its first range row
//   names; a row whose module is missing is passed over.
// - .bmp files (table of fixtures built here): valid files load with the
//   right pixels, also when the colour table is shorter than the bit
//   count allows and the pixels start at the file header's offset; files
//   with a bad bit count, an empty size, pixels beyond the file, a short
//   file, compression or more pixels than a picture may have are refused
//   with width and height 0.
// - Colour adjustment: neutral values return the input; contrast alone;
//   grey; integer steps that cut towards zero.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "context/context.h"
#include "standin/display.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "support/ui_services_fixture.h"
#include "ui64/services/resource_pictures.h"
#include "win/files.h"
#include "win/gdi.h"
#include "win/loader.h"

namespace resource_pictures_test {

inline constexpr char kPackageModule[] = "ZTAEC1US.DLL";

class ResourcePictures : public uiservices::UiServicesTest<kPackageModule> {
 protected:
  static void SetUpTestSuite() {
    UiServicesTest::SetUpTestSuite();
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEC1XX.DLL",
                                       standin::DriverFolder() + u"ZTAEC1XX.DLL"));
  }

  // The colour inside the frame of a bitmap of the id, or CLR_INVALID when
  // none loads.
  COLORREF PictureColour(uint32_t id) {
    HBITMAP bitmap = LoadBitmapById(context_, id);
    if (bitmap == nullptr) return CLR_INVALID;
    standin::Pixels pixels = standin::BitmapPixels(bitmap);
    DeleteObject(bitmap);
    return pixels.width > 2 ? pixels.At(2, 2) : CLR_INVALID;
  }

  void SetAdjustment(std::initializer_list<int32_t> values) {
    int i = 0;
    for (int32_t v : values) context_->work->pictures.adjust[i++] = v;
  }
};

constexpr COLORREF Rgb(uint32_t rrggbb) {
  return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

TEST_F(ResourcePictures, EachIdComesFromTheModuleOfItsFirstRangeRow) {
  int count = 0;
  const BitmapRange* table = GetBitmapRangeTable(&count);
  ASSERT_EQ(count, 12);
  EXPECT_EQ(table[0].first, 8213u);
  EXPECT_EQ(table[0].last, 10000u);
  EXPECT_EQ(table[0].module, kPictureModuleShared);
  EXPECT_EQ(table[12].first, 0u);

  EXPECT_EQ(PictureColour(6229), Rgb(0x20A0A0));  // shared
  EXPECT_EQ(PictureColour(6228), Rgb(0x80C040));  // UI
  EXPECT_EQ(PictureColour(6239), Rgb(0xFFFFFF));  // UI: the colour sample's first bar
  EXPECT_EQ(PictureColour(8213), Rgb(0xA0A0FF));  // shared
  EXPECT_EQ(PictureColour(5000), CLR_INVALID);    // no row
  uint32_t size = 0;
  HGLOBAL resource = FindBitmapResource(context_, 6402, &size);
  ASSERT_NE(resource, nullptr);
  EXPECT_GT(size, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(LockResource(resource))->biBitCount, 4);
  FreeResource(resource);
  EXPECT_EQ(FindBitmapResource(context_, 5000), nullptr);
  HBITMAP named = LoadNamedBitmap(context_, u"PAGE_BACKGROUND");
  EXPECT_NE(named, nullptr);
  DeleteObject(named);
}

TEST_F(ResourcePictures, ARowWhoseModuleIsMissingIsPassedOver) {
  standin::SetModuleMissing("ZTAEC1XX.DLL", true);
  EXPECT_EQ(PictureColour(6229), CLR_INVALID);
  EXPECT_EQ(PictureColour(8213), CLR_INVALID);
  EXPECT_EQ(PictureColour(6228), Rgb(0x80C040));  // the UI module still answers
  EXPECT_EQ(LoadNamedBitmap(context_, u"PAGE_BACKGROUND"), nullptr);
  standin::SetModuleMissing("ZTAEC1XX.DLL", false);
}

// ---- .bmp files.

struct BmpLayout {
  int32_t width = 2;
  int32_t height = 2;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  uint32_t infoSize = 40;
  uint32_t tableEntries = 0;  // written after the header
  uint32_t gap = 0;           // bytes between the table and the pixels (named by bfOffBits)
  int64_t pixelBytes = -1;    // -1: as the size asks
};

std::vector<uint8_t> BuildBmp(const BmpLayout& s, const std::vector<uint8_t>& table, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out(14 + 40);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(out.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
  out[0] = 'B';
  out[1] = 'M';
  uint32_t offBits = 14 + 40 + s.tableEntries * 4 + s.gap;
  put32(10, offBits);
  put32(14, s.infoSize);
  put32(18, static_cast<uint32_t>(s.width));
  put32(22, static_cast<uint32_t>(s.height));
  put16(26, 1);
  put16(28, s.bits);
  put32(30, s.compression);
  put32(46, s.clrUsed);
  out.insert(out.end(), table.begin(), table.end());
  out.resize(offBits, 0xEE);  // the gap holds bytes that must not be read as pixels
  out.insert(out.end(), pixels.begin(), pixels.end());
  put32(2, static_cast<uint32_t>(out.size()));
  return out;
}

std::u16string WriteBmp(const std::string& name, const std::vector<uint8_t>& bytes) {
  CreateDirectoryW(u"C:\\pictures", nullptr);
  std::u16string path = u"C:\\pictures\\" + std::u16string(name.begin(), name.end());
  std::ofstream out(standin::HostPathOf(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST_F(ResourcePictures, ValidBmpFilesLoadWithTheirPixels) {
  // 24 bits, 2 x 2, bottom-up rows of 8 bytes (6 and 2 of padding).
  std::vector<uint8_t> pixels24 = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,   // bottom: red, green
                                   0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0};  // top: blue, white
  std::u16string path24 = WriteBmp("valid24.bmp", BuildBmp({}, {}, pixels24));
  // 8 bits with 16 table entries, the pixels named by the file header four
  // bytes after the table.
  BmpLayout layout8;
  layout8.bits = 8;
  layout8.clrUsed = 16;
  layout8.tableEntries = 16;
  layout8.gap = 4;
  std::vector<uint8_t> table(16 * 4, 0);
  table[1 * 4 + 2] = 0xFF;  // entry 1 red
  table[2 * 4 + 0] = 0xFF;  // entry 2 blue
  std::vector<uint8_t> pixels8 = {1, 2, 0, 0,   // bottom: red, blue
                                  2, 1, 0, 0};  // top: blue, red
  std::u16string path8 = WriteBmp("short_table8.bmp", BuildBmp(layout8, table, pixels8));

  struct Case {
    std::u16string path;
    std::vector<COLORREF> topDown;
  } cases[] = {
      {path24, {Rgb(0x0000FF), Rgb(0xFFFFFF), Rgb(0xFF0000), Rgb(0x00FF00)}},
      {path8, {Rgb(0x0000FF), Rgb(0xFF0000), Rgb(0xFF0000), Rgb(0x0000FF)}},
  };
  for (const Case& c : cases) {
    int32_t width = -1;
    int32_t height = -1;
    HBITMAP bitmap = LoadBmpFile(c.path.c_str(), &width, &height);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    standin::Pixels pixels = standin::BitmapPixels(bitmap);
    EXPECT_EQ(pixels.colors, c.topDown);
    DeleteObject(bitmap);
  }
}

TEST_F(ResourcePictures, MalformedBmpFilesAreRefused) {
  standin::ClearGdiReports();
  auto withLayout = [](auto change) {
    BmpLayout s;
    change(s);
    return s;
  };
  // A 1-bit picture one column past the 4096 x 4096 pixels a picture may
  // have, its rows and two-entry table all in the file: made at four bytes
  // a pixel it would take 64 MB.
  const size_t wideBytes = size_t{(4097 + 31) / 32 * 4} * 4096 + 8;
  std::vector<uint8_t> pixels(wideBytes, 0x80);
  struct Case {
    const char* name;
    BmpLayout layout;
    size_t pixelBytes;
  } cases[] = {
      {"bit count 3", withLayout([](BmpLayout& s) { s.bits = 3; }), 16},
      {"width 0", withLayout([](BmpLayout& s) { s.width = 0; }), 16},
      {"height 0", withLayout([](BmpLayout& s) { s.height = 0; }), 16},
      {"negative width", withLayout([](BmpLayout& s) { s.width = -2; }), 16},
      {"size beyond the file", withLayout([](BmpLayout& s) { s.width = 0x40000000; s.height = 0x40000000; }), 16},
      {"truncated pixels", BmpLayout{}, 12},
      {"compressed", withLayout([](BmpLayout& s) { s.compression = 1; }), 16},
      {"info header of 12 bytes", withLayout([](BmpLayout& s) { s.infoSize = 12; }), 16},
      {"more table entries than bits allow", withLayout([](BmpLayout& s) { s.bits = 1; s.clrUsed = 3; }), 16},
      {"more pixels than a picture may have",
       withLayout([](BmpLayout& s) { s.bits = 1; s.width = 4097; s.height = 4096; }), wideBytes},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> body(pixels.begin(), pixels.begin() + static_cast<long>(c.pixelBytes));
    std::u16string path = WriteBmp("bad.bmp", BuildBmp(c.layout, {}, body));
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_EQ(LoadBmpFile(path.c_str(), &width, &height), nullptr) << c.name;
    EXPECT_EQ(width, 0) << c.name;
    EXPECT_EQ(height, 0) << c.name;
  }
  int32_t width = -1;
  EXPECT_EQ(LoadBmpFile(u"C:\\pictures\\missing.bmp", &width, nullptr), nullptr);
  EXPECT_EQ(width, 0);
  EXPECT_TRUE(standin::GdiReports().empty());
}

TEST_F(ResourcePictures, ReadFileInChunksReadsWholeCountsOnly) {
  std::vector<uint8_t> bytes(40000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  std::u16string path = WriteBmp("chunks.bin", bytes);
  std::string ansi(path.begin(), path.end());
  for (uint32_t count : {40000u, 40001u}) {
    HFILE file = _lopen(ansi.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count);
    EXPECT_EQ(ReadFileInChunks(file, block, count), count == 40000u ? 1 : 0) << count;
    auto* read = static_cast<uint8_t*>(GlobalLock(block));
    EXPECT_EQ(std::memcmp(read, bytes.data(), bytes.size()), 0);
    GlobalUnlock(block);
    GlobalFree(block);
    _lclose(file);
  }
}

TEST_F(ResourcePictures, IconsOfTheUiModule) {
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 24, 24);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  size_t live = standin::LiveGdiObjects();
  DrawResourceIcon(context_, dc, 4, 4, 2);  // the landscape icon
  DrawResourceIcon(context_, nullptr, 4, 4, 2);
  DrawResourceIcon(context_, dc, 4, 4, 999);  // no such icon
  EXPECT_EQ(standin::LiveGdiObjects(), live);
  standin::Pixels pixels = standin::BitmapPixels(bitmap);
  EXPECT_EQ(pixels.At(0, 0), 0u);
  EXPECT_EQ(pixels.At(10, 10), Rgb(0xC06030));
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// ---- Colour adjustment.

TEST_F(ResourcePictures, PreviewColourAdjustment) {
  const COLORREF colour = Rgb(0x643296);  // r 100, g 50, b 150
  const int y = (30 * 100 + 59 * 50 + 11 * 150) / 100;  // 76
  struct Case {
    const char* name;
    std::initializer_list<int32_t> values;
    int grey;
    COLORREF expected;
  } cases[] = {
      {"neutral", {50, 50, 50, 50, 50, 50}, 0, colour},
      {"neutral stays itself even asked for grey", {50, 50, 50, 50, 50, 50}, 1, colour},
      // (2 x 150 + 56) x c / 256 - 150 + 100: 100 -> 89, 50 -> 19, 150 -> 158.
      {"contrast 100", {50, 100, 50, 50, 50, 50}, 0, Rgb(0x59139E)},
      {"grey", {50, 50, 50, 50, 50, 49}, 1, Rgb(static_cast<uint32_t>(y * 0x10101))},
      {"balance", {50, 50, 50, 60, 40, 50}, 0, Rgb(0x6E2896)},
      // Brightness 0: B = -75, y = 76 x 53 / 128 = 31; cr 24, cb 74:
      // r 55, g 31 - 12 - 13 = 6 (each division cut towards zero), b 105.
      {"brightness 0", {0, 50, 50, 50, 50, 50}, 0, Rgb(0x370669)},
      // Brightness 100: B = 75, y = 76 x 203 / 128 = 120.
      {"brightness 100", {100, 50, 50, 50, 50, 50}, 0, Rgb(0x905FC2)},
      // Saturation 0: cr = 24 x 53 / 128 = 9, cb = 74 x 53 / 128 = 30.
      {"saturation 0", {50, 50, 0, 50, 50, 50}, 0, Rgb(0x55436A)},
  };
  for (const Case& c : cases) {
    SetAdjustment(c.values);
    EXPECT_EQ(AdjustPreviewColour(context_, colour, c.grey), c.expected) << c.name;
  }
}

TEST_F(ResourcePictures, CommonControlsVersionFromTheDll) {
  standin::SetProfileValue("comctl32_version", "5.82");
  EXPECT_EQ(GetCommonControlsVersion(), 582);
  standin::SetProfileValue("comctl32_version", "6.10");
  EXPECT_EQ(GetCommonControlsVersion(), 610);
  standin::SetModuleMissing("comctl32.dll", true);
  EXPECT_EQ(GetCommonControlsVersion(), 0);
  standin::SetModuleMissing("comctl32.dll", false);
}

}  // namespace resource_pictures_test
