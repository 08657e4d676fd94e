// Drawing of the display side through memory DCs, read back with GetPixel
// and the test control's pixels. Groups:
// - MemoryDc: a new memory DC holds a 1 x 1 monochrome bitmap that
//   SelectObject hands back; a selected object cannot be deleted; a second
//   delete is reported; live counts per kind return to where they started;
//   huge bitmaps fail cleanly; CreateDCW("DISPLAY") serves the display.
// - Blits: the ROP3 table on 2 x 2 fixtures; a monochrome source takes the
//   text and background colours; StretchBlt doubles and mirrors.
// - Dibs: SetDIBitsToDevice of 4- and 8-bit DIBs reproduces their colour
//   tables, run-length DIBs expanded; CreateDIBitmap of a 1-bit DIB;
//   malformed headers are refused.
// - Shapes: lines leave out their end pixel; rectangles, ellipses, arcs,
//   paths; ExcludeClipRect protects; DrawFocusRect twice restores.
// - Text: extents, glyph boxes in the text colour, escapement, italic
//   overhangs, DrawTextW's layout and the journal.
// - Colours: GetNearestColor with and without the palette-display switch.
// - BmpFiles: a bitmap saved as BMP.
// - WindowDc: GetDC of a live window gives a DC that ReleaseDC takes back
//   for that window only; a child's DC draws at its place in the top-level
//   surface, inside its client area; BeginPaint's DC draws only in the
//   update region; an owner-drawn dialog leaves the live counts as they were.
// - DialogFont: a template's FONT becomes the dialog's font, set on the
//   dialog before WM_INITDIALOG and on each control, and goes with the dialog.
// - Resources: LoadBitmapW and the raw DIB of one RT_BITMAP resource agree;
//   an icon draws its opaque pixels; stand-in icons are shared.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "standin/display.h"
#include "standin/loader.h"
#include "standin/ui_script.h"
#include "standin/world.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/printdc.h"
#include "win/user.h"

namespace ui_gdi_test {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A memory DC with a 32-bit bitmap of the size selected, white unless told.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = kWhite) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  void Fill(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, 4096, 4096};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  standin::Pixels Pixels() const { return standin::BitmapPixels(bitmap_); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The pixels of a canvas as strings of one letter a pixel: '#' for the
// colour asked, '.' for anything else.
std::vector<std::string> Mask(const standin::Pixels& p, COLORREF color) {
  std::vector<std::string> rows;
  for (LONG y = 0; y < p.height; ++y) {
    std::string row;
    for (LONG x = 0; x < p.width; ++x) row += p.At(x, y) == color ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

bool ReportsContain(const std::string& text) {
  for (const std::string& r : standin::GdiReports()) {
    if (r.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(MemoryDc, StartsWithMonochromeBitmapAndSelectReturnsWhatItReplaces) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HBITMAP first = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  BITMAP info{};
  ASSERT_EQ(GetObjectW(first, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmHeight, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  // A bitmap compatible with the monochrome DC is monochrome too.
  HBITMAP mono = CreateCompatibleBitmap(dc, 8, 8);
  ASSERT_EQ(GetObjectW(mono, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(SelectObject(dc, mono), first);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
  // A second DC cannot take a bitmap another holds.
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, mono), nullptr);
  DeleteDC(other);

  standin::ClearGdiReports();
  EXPECT_FALSE(DeleteObject(mono));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  EXPECT_TRUE(ReportsContain("still selected"));
  EXPECT_EQ(SelectObject(dc, first), mono);
  EXPECT_EQ(SelectObject(dc, oldBrush), brush);
  EXPECT_TRUE(DeleteObject(mono));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ReportsContain("deleted twice"));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

// Draws owner-drawn entries the way a list does: a buffer bitmap in a
// memory DC, brushes, a pen and a font made per entry, the previous
// objects selected back before deleting. Every count returns.
TEST(MemoryDc, LiveCountsReturnAfterOwnerDrawing) {
  using standin::GdiKind;
  const GdiKind kinds[] = {GdiKind::Brush, GdiKind::Pen,     GdiKind::Font,
                           GdiKind::Bitmap, GdiKind::Palette, GdiKind::Dc};
  std::vector<size_t> before;
  for (GdiKind k : kinds) before.push_back(standin::LiveGdiObjectsOf(k));
  HDC screen = GetDC(nullptr);
  for (int entry = 0; entry < 3; ++entry) {
    HDC buffer = CreateCompatibleDC(screen);
    HBITMAP bits = CreateCompatibleBitmap(screen, 40, 16);
    HGDIOBJ oldBits = SelectObject(buffer, bits);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
    LOGFONTW lf{};
    lf.lfHeight = -12;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldPen = SelectObject(buffer, pen);
    HGDIOBJ oldFont = SelectObject(buffer, font);
    RECT r{0, 0, 40, 16};
    FillRect(buffer, &r, face);
    Rectangle(buffer, 0, 0, 40, 16);
    TextOutW(buffer, 2, 2, u"entry", 5);
    BitBlt(screen, 0, 0, 40, 16, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, oldFont);
    SelectObject(buffer, oldPen);
    SelectObject(buffer, oldBits);
    DeleteObject(bits);
    DeleteObject(face);
    DeleteObject(pen);
    DeleteObject(font);
    DeleteDC(buffer);
  }
  ReleaseDC(nullptr, screen);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(standin::LiveGdiObjectsOf(kinds[i]), before[i]) << i;
}

TEST(MemoryDc, BadSizesAndHandlesFailCleanly) {
  HDC screen = GetDC(nullptr);
  size_t bitmaps = standin::LiveGdiObjectsOf(standin::GdiKind::Bitmap);
  EXPECT_EQ(CreateCompatibleBitmap(screen, 100000, 100000), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 4), nullptr);
  EXPECT_EQ(standin::LiveGdiObjectsOf(standin::GdiKind::Bitmap), bitmaps);
  HDC fake = reinterpret_cast<HDC>(0x7777);
  EXPECT_FALSE(BitBlt(fake, 0, 0, 1, 1, screen, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(fake, 0, 0), CLR_INVALID);
  EXPECT_EQ(SelectObject(screen, reinterpret_cast<HGDIOBJ>(0x7777)), nullptr);
  // A stock object survives DeleteObject.
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  EXPECT_TRUE(DeleteObject(white));
  EXPECT_EQ(GetObjectType(white), static_cast<DWORD>(OBJ_BRUSH));
  ReleaseDC(nullptr, screen);
}

TEST(MemoryDc, DisplayDcOfCreateDc) {
  HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(GetDeviceCaps(display, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(display, LOGPIXELSY), 96);
  HDC memory = CreateCompatibleDC(display);
  EXPECT_NE(memory, nullptr);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_TRUE(DeleteDC(display));
  // A DC of GetDC goes back with ReleaseDC only.
  HDC screen = GetDC(nullptr);
  EXPECT_FALSE(DeleteDC(screen));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

// Fixture pixels: destination, source, and the brush's colour.
const COLORREF kDest[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0x12, 0x34, 0x56), kWhite};
const COLORREF kSource[4] = {RGB(255, 255, 0), kBlack, RGB(0xF0, 0x0F, 0x3C), RGB(128, 64, 32)};
constexpr COLORREF kPattern = RGB(0x33, 0xCC, 0x0F);

void Paint(HDC dc, const COLORREF (&pixels)[4]) {
  for (int i = 0; i < 4; ++i) SetPixel(dc, i % 2, i / 2, pixels[i]);
}

TEST(Blits, RopTableOnTwoByTwo) {
  struct Case {
    const char* name;
    DWORD rop;
    std::function<COLORREF(COLORREF p, COLORREF s, COLORREF d)> expect;
  };
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return s; }},
      {"SRCAND", SRCAND, [](COLORREF, COLORREF s, COLORREF d) { return s & d; }},
      {"SRCPAINT", SRCPAINT, [](COLORREF, COLORREF s, COLORREF d) { return s | d; }},
      {"SRCINVERT", SRCINVERT, [](COLORREF, COLORREF s, COLORREF d) { return s ^ d; }},
      {"MERGEPAINT", MERGEPAINT, [](COLORREF, COLORREF s, COLORREF d) { return (~s | d) & 0xFFFFFF; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return ~s & 0xFFFFFF; }},
      {"DSTINVERT", DSTINVERT, [](COLORREF, COLORREF, COLORREF d) { return ~d & 0xFFFFFF; }},
      {"PATCOPY", PATCOPY, [](COLORREF p, COLORREF, COLORREF) { return p; }},
      {"PATINVERT", PATINVERT, [](COLORREF p, COLORREF, COLORREF d) { return p ^ d; }},
      {"0xA000C9", 0xA000C9, [](COLORREF p, COLORREF, COLORREF d) { return p & d; }},
      {"0xFA0089", 0xFA0089, [](COLORREF p, COLORREF, COLORREF d) { return p | d; }},
      {"MERGECOPY", MERGECOPY, [](COLORREF p, COLORREF s, COLORREF) { return p & s; }},
      {"BLACKNESS", BLACKNESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF{0}; }},
      {"WHITENESS", WHITENESS, [](COLORREF, COLORREF, COLORREF) { return kWhite; }},
  };
  Canvas source(2, 2);
  Paint(source.dc(), kSource);
  HBRUSH brush = CreateSolidBrush(kPattern);
  for (const Case& c : cases) {
    Canvas target(2, 2);
    Paint(target.dc(), kDest);
    HGDIOBJ old = SelectObject(target.dc(), brush);
    EXPECT_TRUE(BitBlt(target.dc(), 0, 0, 2, 2, source.dc(), 0, 0, c.rop)) << c.name;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(GetPixel(target.dc(), i % 2, i / 2), c.expect(kPattern, kSource[i], kDest[i])) << c.name << " " << i;
    }
    // PatBlt gives the same for the codes without a source.
    if (c.rop == PATCOPY || c.rop == 0xA000C9 || c.rop == 0xFA0089 || c.rop == DSTINVERT) {
      Paint(target.dc(), kDest);
      EXPECT_TRUE(PatBlt(target.dc(), 0, 0, 2, 2, c.rop)) << c.name;
      EXPECT_EQ(GetPixel(target.dc(), 1, 1), c.expect(kPattern, 0, kDest[3])) << c.name;
    }
    SelectObject(target.dc(), old);
  }
  DeleteObject(brush);
}

TEST(Blits, MonochromeSourceTakesTextAndBackgroundColours) {
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP bits = CreateCompatibleBitmap(mono, 2, 1);
  HGDIOBJ old = SelectObject(mono, bits);
  SetPixel(mono, 0, 0, kWhite);
  SetPixel(mono, 1, 0, kBlack);
  Canvas target(2, 1);
  SetTextColor(target.dc(), kRed);
  SetBkColor(target.dc(), RGB(0, 0, 255));
  BitBlt(target.dc(), 0, 0, 2, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(target.dc(), 1, 0), kRed);
  // Colour onto monochrome: the source's background colour becomes white.
  SetBkColor(target.dc(), kRed);
  BitBlt(mono, 0, 0, 2, 1, target.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(mono, 1, 0), kWhite);
  SelectObject(mono, old);
  DeleteObject(bits);
  DeleteDC(mono);
}

TEST(Blits, StretchDoublesAndMirrors) {
  const COLORREF quad[4] = {kRed, RGB(0, 255, 0), RGB(0, 0, 255), kBlack};
  Canvas source(2, 2);
  Paint(source.dc(), quad);
  Canvas target(4, 4);
  ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(target.dc(), x, y), quad[(y / 2) * 2 + x / 2]) << x << "," << y;
  }
  // A negative width from the right edge mirrors left to right.
  ASSERT_TRUE(StretchBlt(target.dc(), 3, 0, -4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(GetPixel(target.dc(), x, y), quad[(y / 2) * 2 + 1 - x / 2]) << x << "," << y;
    }
  }
}

// A BITMAPINFO with a colour table of n entries.
struct DibInfo {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256]{};
};

DibInfo MakeInfo(LONG width, LONG height, WORD bits, const std::vector<COLORREF>& table) {
  DibInfo info;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = bits;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = static_cast<DWORD>(table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    info.colors[i] = RGBQUAD{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
  }
  return info;
}

TEST(Dibs, SetDIBitsToDeviceReproducesColourTables) {
  std::vector<COLORREF> table16;
  for (int i = 0; i < 16; ++i) table16.push_back(RGB(i * 16, 255 - i * 16, i * 5));
  DibInfo info4 = MakeInfo(4, 2, 4, table16);
  // Bottom-up: the first row in memory is the bottom row.
  const BYTE bits4[8] = {0x01, 0x23, 0, 0, 0xAB, 0xCF, 0, 0};
  Canvas target(4, 2);
  EXPECT_EQ(SetDIBitsToDevice(target.dc(), 0, 0, 4, 2, 0, 0, 0, 2, bits4,
                              reinterpret_cast<const BITMAPINFO*>(&info4), DIB_RGB_COLORS),
            2);
  const int top[4] = {0xA, 0xB, 0xC, 0xF};
  const int bottom[4] = {0, 1, 2, 3};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(GetPixel(target.dc(), x, 0), table16[top[x]]) << x;
    EXPECT_EQ(GetPixel(target.dc(), x, 1), table16[bottom[x]]) << x;
  }

  DibInfo info8 = MakeInfo(4, 1, 8, {RGB(0xFF, 0x33, 0x33), RGB(0x10, 0x20, 0x30)});
  const BYTE bits8[4] = {0, 1, 1, 0};
  EXPECT_EQ(SetDIBitsToDevice(target.dc(), 0, 0, 4, 1, 0, 0, 0, 1, bits8,
                              reinterpret_cast<const BITMAPINFO*>(&info8), DIB_RGB_COLORS),
            1);
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), RGB(0xFF, 0x33, 0x33));
  EXPECT_EQ(GetPixel(target.dc(), 1, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(GetPixel(target.dc(), 3, 0), RGB(0xFF, 0x33, 0x33));
}

// Run-length pixels are expanded before they are drawn: encoded runs
// (RLE4 taking the two nibbles in turn), absolute runs (padded to 16
// bits), end of line, a delta jump and end of bitmap; a run past the right
// edge is cut there.
TEST(Dibs, RunLengthDibsAreExpanded) {
  std::vector<COLORREF> table16;
  for (int i = 0; i < 16; ++i) table16.push_back(RGB(i * 16, 255 - i * 16, i * 5));
  struct Case {
    const char* name;
    DWORD compression;
    WORD bits;
    std::vector<BYTE> runs;
    int top[4];
    int bottom[4];
  } cases[] = {
      {"RLE4", BI_RLE4, 4, {4, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 3, 0xFF, 0, 1}, {0xA, 0xB, 0xC, 0xF}, {1, 2, 1, 2}},
      {"RLE8", BI_RLE8, 8, {0, 3, 7, 8, 9, 0, 0, 0, 0, 2, 1, 0, 2, 5, 0, 1}, {0, 5, 5, 0}, {7, 8, 9, 0}},
  };
  for (const Case& c : cases) {
    DibInfo info = MakeInfo(4, 2, c.bits, table16);
    info.header.biCompression = c.compression;
    info.header.biSizeImage = static_cast<DWORD>(c.runs.size());
    Canvas target(4, 2);
    EXPECT_EQ(SetDIBitsToDevice(target.dc(), 0, 0, 4, 2, 0, 0, 0, 2, c.runs.data(),
                                reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS),
              2)
        << c.name;
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(GetPixel(target.dc(), x, 0), table16[c.top[x]]) << c.name << " " << x;
      EXPECT_EQ(GetPixel(target.dc(), x, 1), table16[c.bottom[x]]) << c.name << " " << x;
    }
  }
}

TEST(Dibs, MalformedHeadersAreRefusedAndReported) {
  Canvas target(4, 4);
  const BYTE bits[64] = {};
  struct Case {
    const char* name;
    std::function<void(DibInfo*)> spoil;
  } cases[] = {
      {"bit count 7", [](DibInfo* i) { i->header.biBitCount = 7; }},
      {"table past 8 bits", [](DibInfo* i) { i->header.biClrUsed = 300; }},
      {"zero width", [](DibInfo* i) { i->header.biWidth = 0; }},
      {"zero height", [](DibInfo* i) { i->header.biHeight = 0; }},
      {"short header", [](DibInfo* i) { i->header.biSize = 12; }},
      {"compressed", [](DibInfo* i) { i->header.biCompression = 1; }},
      {"RLE4 of 8 bits",
       [](DibInfo* i) {
         i->header.biCompression = BI_RLE4;
         i->header.biSizeImage = 4;
       }},
      {"top-down RLE8",
       [](DibInfo* i) {
         i->header.biCompression = BI_RLE8;
         i->header.biSizeImage = 4;
         i->header.biHeight = -4;
       }},
      {"huge", [](DibInfo* i) { i->header.biWidth = i->header.biHeight = 0x7FFFFFFF; }},
  };
  for (const Case& c : cases) {
    DibInfo info = MakeInfo(4, 4, 8, {kRed});
    c.spoil(&info);
    standin::ClearGdiReports();
    EXPECT_EQ(SetDIBitsToDevice(target.dc(), 0, 0, 4, 4, 0, 0, 0, 4, bits,
                                reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS),
              0)
        << c.name;
    EXPECT_TRUE(ReportsContain("malformed")) << c.name;
    EXPECT_EQ(CreateDIBitmap(target.dc(), &info.header, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                             DIB_RGB_COLORS),
              nullptr)
        << c.name;
  }
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), kWhite);
}

TEST(Dibs, CreateDIBitmapOfOneBitDib) {
  DibInfo info = MakeInfo(3, -2, 1, {kRed, RGB(0, 0, 255)});  // top-down
  const BYTE bits[8] = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};       // 101 / 010
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &info.header, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                                  DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(bitmap, nullptr);
  standin::Pixels p = standin::BitmapPixels(bitmap);
  ASSERT_EQ(p.width, 3);
  ASSERT_EQ(p.height, 2);
  EXPECT_EQ(p.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(p.At(1, 0), kRed);
  EXPECT_EQ(p.At(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(p.At(1, 1), RGB(0, 0, 255));
  EXPECT_EQ(p.At(0, 1), kRed);
  DeleteObject(bitmap);
}

TEST(Shapes, LinesLeaveOutTheirEndPixel) {
  Canvas c(8, 4);
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 5, 1);
  const POINT corner[3] = {{1, 3}, {6, 3}, {6, 0}};
  Polyline(c.dc(), corner, 3);
  EXPECT_EQ(Mask(c.Pixels(), kBlack), (std::vector<std::string>{"........", ".####.#.", "......#.", ".######."}));
}

TEST(Shapes, RectangleOutlinesWithPenAndFillsWithBrush) {
  Canvas c(6, 5);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(c.dc(), red);
  Rectangle(c.dc(), 0, 0, 5, 4);
  EXPECT_EQ(Mask(c.Pixels(), kBlack), (std::vector<std::string>{"#####.", "#...#.", "#...#.", "#####.", "......"}));
  EXPECT_EQ(Mask(c.Pixels(), kRed), (std::vector<std::string>{"......", ".###..", ".###..", "......", "......"}));
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  c.Fill(kWhite);
  Rectangle(c.dc(), 0, 0, 5, 4);
  EXPECT_EQ(Mask(c.Pixels(), kRed), (std::vector<std::string>{"####..", "####..", "####..", "......", "......"}));
  SelectObject(c.dc(), old);
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(red);
}

TEST(Shapes, EllipseAndArcStayInTheirBox) {
  Canvas c(12, 12);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(c.dc(), red);
  Ellipse(c.dc(), 1, 1, 10, 10);
  std::vector<std::string> outline = Mask(c.Pixels(), kBlack);
  // Touching every edge of the box at its middle and nothing outside it,
  // not its corners; the centre is filled with the brush.
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      bool inside = x >= 1 && x < 10 && y >= 1 && y < 10;
      if (!inside) {
        EXPECT_EQ(outline[y][x], '.') << x << "," << y;
      }
    }
  }
  EXPECT_EQ(outline[1][5], '#');
  EXPECT_EQ(outline[9][5], '#');
  EXPECT_EQ(outline[5][1], '#');
  EXPECT_EQ(outline[5][9], '#');
  EXPECT_EQ(outline[1][1], '.');
  EXPECT_EQ(outline[9][9], '.');
  EXPECT_EQ(GetPixel(c.dc(), 5, 5), kRed);
  SelectObject(c.dc(), old);
  DeleteObject(red);

  // A quarter arc counter-clockwise from the right to the top stays in the
  // upper-right quarter.
  c.Fill(kWhite);
  Arc(c.dc(), 1, 1, 10, 10, 10, 5, 5, 0);
  std::vector<std::string> arc = Mask(c.Pixels(), kBlack);
  int drawn = 0;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      if (arc[y][x] != '#') continue;
      ++drawn;
      EXPECT_GE(x, 5) << x << "," << y;
      EXPECT_LE(y, 5) << x << "," << y;
    }
  }
  EXPECT_GE(drawn, 5);
}

TEST(Shapes, PathStrokesOnlyWhenAsked) {
  Canvas c(6, 6);
  ASSERT_TRUE(BeginPath(c.dc()));
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 4, 1);
  LineTo(c.dc(), 4, 4);
  ASSERT_TRUE(EndPath(c.dc()));
  EXPECT_EQ(Mask(c.Pixels(), kBlack)[1], "......");
  ASSERT_TRUE(StrokePath(c.dc()));
  EXPECT_EQ(Mask(c.Pixels(), kBlack), (std::vector<std::string>{"......", ".####.", "....#.", "....#.", "......",
                                                                 "......"}));
  EXPECT_FALSE(StrokePath(c.dc()));  // the path went with the first
}

TEST(Shapes, ExcludeClipRectProtectsItsRectangle) {
  Canvas c(6, 4);
  EXPECT_EQ(ExcludeClipRect(c.dc(), 1, 1, 3, 3), COMPLEXREGION);
  c.Fill(kRed);
  EXPECT_EQ(Mask(c.Pixels(), kWhite), (std::vector<std::string>{"......", ".##...", ".##...", "......"}));
  EXPECT_EQ(GetPixel(c.dc(), 1, 1), CLR_INVALID);  // outside the clip
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 6);
}

TEST(Shapes, FocusRectTwiceRestores) {
  Canvas c(6, 5);
  c.Fill(RGB(0x20, 0x40, 0x60));
  standin::Pixels before = c.Pixels();
  RECT r{0, 0, 6, 5};
  DrawFocusRect(c.dc(), &r);
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(0xDF, 0xBF, 0x9F));
  EXPECT_EQ(GetPixel(c.dc(), 1, 0), RGB(0x20, 0x40, 0x60));
  EXPECT_EQ(GetPixel(c.dc(), 2, 2), RGB(0x20, 0x40, 0x60));
  DrawFocusRect(c.dc(), &r);
  EXPECT_EQ(c.Pixels().colors, before.colors);
}

HFONT MakeFont(LONG height, bool italic, LONG escapement = 0) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfEscapement = escapement;
  std::u16string face = u"Standin Sans";
  face.copy(lf.lfFaceName, face.size());
  return CreateFontIndirectW(&lf);
}

TEST(Text, ThreeCellsInRedBoxes) {
  Canvas c(30, 20);
  HFONT font = MakeFont(16, false);
  HGDIOBJ old = SelectObject(c.dc(), font);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(c.dc(), u"abc", 3, &size));
  EXPECT_EQ(size.cx, 24);  // three cells of (16 + 1) / 2
  EXPECT_EQ(size.cy, 16);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(c.dc(), &tm));
  EXPECT_EQ(tm.tmAscent, 12);
  EXPECT_EQ(tm.tmDescent, 4);

  SetTextColor(c.dc(), kRed);
  SetBkMode(c.dc(), TRANSPARENT);
  standin::ClearTextJournal();
  ASSERT_TRUE(TextOutW(c.dc(), 2, 1, u"a c", 3));
  // Boxes of 7 columns and 12 rows at cells 0 and 2; the blank cell stays.
  std::vector<std::string> red = Mask(c.Pixels(), kRed);
  for (int y = 0; y < 20; ++y) {
    std::string expect(30, '.');
    if (y >= 1 && y < 13) {
      for (int x = 2; x < 9; ++x) expect[x] = '#';
      for (int x = 18; x < 25; ++x) expect[x] = '#';
    }
    EXPECT_EQ(red[y], expect) << y;
  }
  std::vector<standin::TextDrawn> journal = standin::TextJournal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].text, u"a c");
  EXPECT_EQ(journal[0].position.x, 2);
  EXPECT_EQ(journal[0].face, u"Standin Sans");
  EXPECT_EQ(journal[0].color, kRed);

  // Opaque mode fills the cells' background first.
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), RGB(0, 0, 255));
  TextOutW(c.dc(), 2, 1, u"a c", 3);
  EXPECT_EQ(GetPixel(c.dc(), 12, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c.dc(), 12, 16), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c.dc(), 12, 17), kWhite);
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

TEST(Text, EscapementTurnsTheBoxes) {
  Canvas c(30, 32);
  HFONT font = MakeFont(16, false, 900);
  HGDIOBJ old = SelectObject(c.dc(), font);
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextColor(c.dc(), kRed);
  TextOutW(c.dc(), 10, 30, u"ab", 2);
  // Turned a quarter to the left, the cells run upwards from the origin.
  EXPECT_EQ(GetPixel(c.dc(), 12, 25), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 12, 22), kWhite);  // the gap column between glyphs
  EXPECT_EQ(GetPixel(c.dc(), 12, 18), kRed);
  EXPECT_EQ(GetPixel(c.dc(), 9, 25), kWhite);
  EXPECT_EQ(GetPixel(c.dc(), 12, 30), kWhite);
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

TEST(Text, ItalicFacesOverhang) {
  Canvas c(4, 4);
  HFONT upright = MakeFont(-16, false);
  HFONT italic = MakeFont(-16, true);
  HGDIOBJ old = SelectObject(c.dc(), upright);
  ABC abc{};
  ASSERT_TRUE(GetCharABCWidthsW(c.dc(), u'a', u'a', &abc));
  EXPECT_EQ(abc.abcA, 0);
  EXPECT_EQ(abc.abcB, 8u);
  EXPECT_EQ(abc.abcC, 0);
  SelectObject(c.dc(), italic);
  ABC two[2]{};
  ASSERT_TRUE(GetCharABCWidthsW(c.dc(), u'a', u'b', two));
  EXPECT_EQ(two[1].abcA, -2);
  EXPECT_EQ(two[1].abcC, -2);
  EXPECT_EQ(two[1].abcA + static_cast<int>(two[1].abcB) + two[1].abcC, 8);
  SelectObject(c.dc(), old);
  DeleteObject(upright);
  DeleteObject(italic);
}

TEST(Text, DrawTextLaysOut) {
  Canvas c(80, 60);
  HFONT font = MakeFont(16, false);
  HGDIOBJ old = SelectObject(c.dc(), font);
  SetBkMode(c.dc(), TRANSPARENT);
  struct Case {
    const char16_t* text;
    UINT format;
    RECT rect;
    std::vector<std::u16string> lines;
    std::vector<POINT> at;
    int height;
  } cases[] = {
      {u"abcdefgh", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 40, 16}, {u"ab..."}, {{0, 0}}, 16},
      {u"a long text here", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 40, 16}, {u"a ..."}, {{0, 0}}, 16},
      {u"ok", DT_SINGLELINE | DT_CENTER | DT_VCENTER, {0, 0, 40, 30}, {u"ok"}, {{12, 7}}, 16},
      {u"ok", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {0, 0, 40, 30}, {u"ok"}, {{24, 14}}, 16},
      {u"aa bb cc", DT_WORDBREAK, {0, 0, 40, 60}, {u"aa bb", u"cc"}, {{0, 0}, {0, 16}}, 32},
      {u"one\r\ntwo", 0, {0, 0, 80, 60}, {u"one", u"two"}, {{0, 0}, {0, 16}}, 32},
      {u"&Save && go", DT_SINGLELINE, {0, 0, 80, 16}, {u"Save & go"}, {{0, 0}}, 16},
      {u"&Save", DT_SINGLELINE | DT_NOPREFIX, {0, 0, 80, 16}, {u"&Save"}, {{0, 0}}, 16},
      {u"a\tb", DT_SINGLELINE | DT_EXPANDTABS, {0, 0, 80, 16}, {u"a       b"}, {{0, 0}}, 16},
  };
  for (const Case& k : cases) {
    standin::ClearTextJournal();
    RECT r = k.rect;
    EXPECT_EQ(DrawTextW(c.dc(), k.text, -1, &r, k.format), k.height) << k.format;
    std::vector<standin::TextDrawn> journal = standin::TextJournal();
    ASSERT_EQ(journal.size(), k.lines.size());
    for (size_t i = 0; i < journal.size(); ++i) {
      EXPECT_EQ(journal[i].text, k.lines[i]);
      EXPECT_EQ(journal[i].position.x, k.at[i].x);
      EXPECT_EQ(journal[i].position.y, k.at[i].y);
    }
  }
  // Clipped to the rectangle unless DT_NOCLIP; DT_CALCRECT measures only.
  c.Fill(kWhite);
  RECT narrow{0, 0, 10, 16};
  DrawTextW(c.dc(), u"abc", 3, &narrow, DT_SINGLELINE);
  EXPECT_EQ(GetPixel(c.dc(), 9, 2), kBlack);
  EXPECT_EQ(GetPixel(c.dc(), 10, 2), kWhite);
  DrawTextW(c.dc(), u"abc", 3, &narrow, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(GetPixel(c.dc(), 10, 2), kBlack);
  RECT calc{5, 5, 6, 6};
  standin::ClearTextJournal();
  EXPECT_EQ(DrawTextW(c.dc(), u"one\ntwo!", -1, &calc, DT_CALCRECT), 32);
  EXPECT_EQ(calc.right, 5 + 32);
  EXPECT_EQ(calc.bottom, 5 + 32);
  EXPECT_TRUE(standin::TextJournal().empty());
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

TEST(Colours, NearestColorAndPaletteDisplay) {
  standin::TempWorld world;
  Canvas c(2, 1);
  EXPECT_EQ(GetNearestColor(c.dc(), RGB(0xFF, 0x33, 0x33)), RGB(0xFF, 0x33, 0x33));
  EXPECT_EQ(GetDeviceCaps(c.dc(), RASTERCAPS) & RC_PALETTE, 0);
  standin::SetProfileValue("palette_display", "1");
  EXPECT_EQ(GetNearestColor(c.dc(), RGB(0xFF, 0x33, 0x33)), RGB(0xFF, 36, 85));
  EXPECT_NE(GetDeviceCaps(c.dc(), RASTERCAPS) & RC_PALETTE, 0);
  // The exact colour still lands: black, then the colour through a brush
  // with P | D.
  HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0x33, 0x33));
  HGDIOBJ old = SelectObject(c.dc(), brush);
  PatBlt(c.dc(), 0, 0, 2, 1, BLACKNESS);
  PatBlt(c.dc(), 0, 0, 2, 1, 0xFA0089);
  EXPECT_EQ(GetPixel(c.dc(), 1, 0), RGB(0xFF, 0x33, 0x33));
  // A realised palette maps its entries on a palette display.
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[1];
  } lp{};
  lp.head.palVersion = 0x300;
  lp.head.palNumEntries = 2;
  HPALETTE palette = CreatePalette(&lp.head);
  ASSERT_NE(palette, nullptr);
  HPALETTE oldPalette = SelectPalette(c.dc(), palette, FALSE);
  EXPECT_EQ(oldPalette, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(c.dc()), 2u);
  lp.head.palVersion = 0x200;
  EXPECT_EQ(CreatePalette(&lp.head), nullptr);
  SelectPalette(c.dc(), oldPalette, FALSE);
  EXPECT_TRUE(DeleteObject(palette));
  SelectObject(c.dc(), old);
  DeleteObject(brush);
  standin::SetProfileValue("palette_display", "0");
}

TEST(BmpFiles, BitmapSavedAsBmp) {
  standin::TempWorld world;
  Canvas c(3, 2);
  SetPixel(c.dc(), 0, 0, RGB(1, 2, 3));
  SetPixel(c.dc(), 2, 1, kRed);
  std::string path = world.root() + "/shot.bmp";
  ASSERT_TRUE(standin::SaveBmp(c.Pixels(), path));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 54u + 2 * 12);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  BITMAPINFOHEADER info;
  std::memcpy(&info, bytes.data() + 14, sizeof info);
  EXPECT_EQ(info.biWidth, 3);
  EXPECT_EQ(info.biHeight, 2);
  EXPECT_EQ(info.biBitCount, 24);
  // Bottom row first, blue-green-red.
  EXPECT_EQ(static_cast<BYTE>(bytes[54 + 6 + 2]), 255);
  EXPECT_EQ(static_cast<BYTE>(bytes[54 + 6]), 0);
  EXPECT_EQ(static_cast<BYTE>(bytes[54 + 12]), 3);
  EXPECT_EQ(static_cast<BYTE>(bytes[54 + 12 + 2]), 1);
  EXPECT_FALSE(standin::SaveBmp(standin::Pixels{}, path));
}

TEST(WindowDc, ReleasedForItsWindowOnly) {
  size_t dcs = standin::LiveGdiObjectsOf(standin::GdiKind::Dc);
  HWND window = CreateWindowExW(0, u"Static", u"Sample", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(ReleaseDC(window, dc), 0);
  DestroyWindow(window);
  EXPECT_EQ(GetDC(window), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(standin::LiveGdiObjectsOf(standin::GdiKind::Dc), dcs);
}

// A child with a client edge in a captioned top-level window: the child's
// client area is 26 x 36 at (12, 22) of the top-level client area.
struct ChildInFrame {
  standin::TempWorld world;  // its own system colours, not a shared root's
  HWND top = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_CAPTION, 100, 50, 206, 125, nullptr, nullptr,
                             nullptr, nullptr);
  HWND child = CreateWindowExW(WS_EX_CLIENTEDGE, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top,
                               reinterpret_cast<HMENU>(5), nullptr, nullptr);
  ~ChildInFrame() { DestroyWindow(top); }

  // Fills far beyond the child's client area in red through its DC.
  static void FloodRed(HDC dc) {
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{-100, -100, 300, 300};
    FillRect(dc, &all, red);
    DeleteObject(red);
  }
  // Expects red exactly on `red` (top-level client coordinates) and the
  // untouched face colour elsewhere.
  void ExpectRedOnly(const RECT& red, const RECT& hole) const {
    standin::Pixels p = standin::WindowClientPixels(top);
    ASSERT_EQ(p.width, 200);
    ASSERT_EQ(p.height, 100);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(face, kRed);
    int wrong = 0;
    for (LONG y = 0; y < p.height; ++y) {
      for (LONG x = 0; x < p.width; ++x) {
        auto in = [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        bool inRed = in(red) && !in(hole);
        if (p.At(x, y) != (inRed ? kRed : face) && wrong++ < 3) ADD_FAILURE() << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

TEST(WindowDc, ChildDrawsAtItsPlaceInsideItsClientArea) {
  ChildInFrame f;
  ASSERT_NE(f.child, nullptr);
  HDC dc = GetDC(f.child);
  ASSERT_NE(dc, nullptr);
  ExcludeClipRect(dc, 0, 0, 5, 4);
  ChildInFrame::FloodRed(dc);
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);  // outside the clip, as on Windows
  EXPECT_EQ(GetPixel(dc, 25, 35), kRed);
  EXPECT_EQ(GetPixel(dc, 26, 0), CLR_INVALID);
  ReleaseDC(f.child, dc);
  f.ExpectRedOnly(RECT{12, 22, 38, 58}, RECT{12, 22, 17, 26});
  standin::Pixels own = standin::WindowClientPixels(f.child);
  ASSERT_EQ(own.width, 26);
  ASSERT_EQ(own.height, 36);
  EXPECT_EQ(own.At(5, 0), kRed);
  EXPECT_EQ(own.At(4, 3), GetSysColor(COLOR_BTNFACE));
}

TEST(WindowDc, PaintDrawsOnlyInTheUpdateRegion) {
  ChildInFrame f;
  ASSERT_NE(f.child, nullptr);
  ValidateRect(f.child, nullptr);
  RECT dirty{2, 3, 6, 8};
  InvalidateRect(f.child, &dirty, FALSE);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(f.child, &ps);
  ASSERT_NE(dc, nullptr);
  ChildInFrame::FloodRed(dc);
  EndPaint(f.child, &ps);
  f.ExpectRedOnly(RECT{14, 25, 18, 30}, RECT{});
  // Nothing left to update: a second paint draws nothing.
  dc = BeginPaint(f.child, &ps);
  ASSERT_NE(dc, nullptr);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 26, 36};
  FillRect(dc, &all, black);
  EndPaint(f.child, &ps);
  f.ExpectRedOnly(RECT{14, 25, 18, 30}, RECT{});
}

// The dialog of the window-system tests with owner-drawn entries painted
// into its picture control through memory DCs.
constexpr UINT kDrawEntries = WM_USER + 20;
standin::Pixels gDrawnPicture;

void DrawEntry(HDC target, int index) {
  HDC buffer = CreateCompatibleDC(target);
  HBITMAP bits = CreateCompatibleBitmap(target, 40, 12);
  HGDIOBJ oldBits = SelectObject(buffer, bits);
  LOGPALETTE palette{0x300, 1, {{0, 0, 255, 0}}};
  HPALETTE pal = CreatePalette(&palette);
  HPALETTE oldPal = SelectPalette(buffer, pal, FALSE);
  RealizePalette(buffer);
  HBRUSH face = CreateSolidBrush(index == 1 ? kRed : kWhite);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
  LOGFONTW lf{};
  lf.lfHeight = -8;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldPen = SelectObject(buffer, pen);
  HGDIOBJ oldFont = SelectObject(buffer, font);
  RECT r{0, 0, 40, 12};
  FillRect(buffer, &r, face);
  TextOutW(buffer, 1, 1, u"entry", 5);
  BitBlt(target, 0, index * 12, 40, 12, buffer, 0, 0, SRCCOPY);
  SelectObject(buffer, oldFont);
  SelectObject(buffer, oldPen);
  SelectPalette(buffer, oldPal, FALSE);
  SelectObject(buffer, oldBits);
  DeleteObject(bits);
  DeleteObject(face);
  DeleteObject(pen);
  DeleteObject(font);
  DeleteObject(pal);
  DeleteDC(buffer);
}

// Installs and loads the window-system tests' dialog module.
HMODULE LoadTestDialogs() {
  std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\UIDIALOG.DLL";
  if (!standin::InstallModule(std::string(TPLX_BIN_DIR "/UIDIALOG.DLL"), path)) return nullptr;
  return LoadLibraryW(path.c_str());
}

// Ends the dialog on a button click with the button's id; the edit box's
// notifications (EN_SETFOCUS ...) reach WM_COMMAND too and are left alone.
INT_PTR EndOnButton(HWND dialog, WPARAM wParam) {
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  EndDialog(dialog, LOWORD(wParam));
  return TRUE;
}

INT_PTR CALLBACK OwnerDrawDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      PostMessageW(dialog, kDrawEntries, 0, 0);
      return TRUE;
    case kDrawEntries: {
      HWND picture = GetDlgItem(dialog, 200);
      HDC dc = GetDC(picture);
      for (int i = 0; i < 3; ++i) DrawEntry(dc, i);
      ReleaseDC(picture, dc);
      gDrawnPicture = standin::WindowClientPixels(picture);
      return TRUE;
    }
    case WM_COMMAND:
      return EndOnButton(dialog, wParam);
    default:
      return FALSE;
  }
}

TEST(WindowDc, OwnerDrawnDialogLeavesLiveCountsWhereTheyWere) {
  standin::TempWorld world;
  HMODULE module = LoadTestDialogs();
  ASSERT_NE(module, nullptr);
  using standin::GdiKind;
  const GdiKind kinds[] = {GdiKind::Brush, GdiKind::Pen,     GdiKind::Font,
                           GdiKind::Bitmap, GdiKind::Palette, GdiKind::Dc};
  std::vector<size_t> before;
  for (GdiKind k : kinds) before.push_back(standin::LiveGdiObjectsOf(k));
  gDrawnPicture = standin::Pixels{};
  std::string error;
  std::vector<standin::UiStep> steps;
  ASSERT_TRUE(standin::ParseUiScript("click 1", "ui.txt", &steps, &error)) << error;
  standin::SetUiScript(steps);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(400), nullptr, OwnerDrawDialogProc, 0), IDOK);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(standin::LiveGdiObjectsOf(kinds[i]), before[i]) << i;
  // The entries reached the picture: the second one red, the others white.
  ASSERT_GE(gDrawnPicture.height, 36);
  EXPECT_EQ(gDrawnPicture.At(39, 0), kWhite);
  EXPECT_EQ(gDrawnPicture.At(39, 12), kRed);
  EXPECT_EQ(gDrawnPicture.At(39, 35), kWhite);
  FreeLibrary(module);
}

// What the font test's dialog saw: the font WM_SETFONT gave it before
// WM_INITDIALOG, and at WM_INITDIALOG its own and its edit box's fonts.
struct SeenFonts {
  HFONT setBeforeInit = nullptr;
  bool initialised = false;
  HFONT dialog = nullptr;
  HFONT edit = nullptr;
  LOGFONTW described{};
  size_t liveFonts = 0;
};
SeenFonts gSeen;

INT_PTR CALLBACK FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SETFONT:
      if (!gSeen.initialised) gSeen.setBeforeInit = reinterpret_cast<HFONT>(wParam);
      return FALSE;
    case WM_INITDIALOG:
      gSeen.initialised = true;
      gSeen.dialog = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
      gSeen.edit = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, 100, WM_GETFONT, 0, 0));
      GetObjectW(gSeen.dialog, sizeof gSeen.described, &gSeen.described);
      gSeen.liveFonts = standin::LiveGdiObjectsOf(standin::GdiKind::Font);
      return TRUE;
    case WM_COMMAND:
      return EndOnButton(dialog, wParam);
    default:
      return FALSE;
  }
}

TEST(DialogFont, TemplateFontIsTheDialogsAndGoesWithIt) {
  standin::TempWorld world;
  HMODULE module = LoadTestDialogs();
  ASSERT_NE(module, nullptr);
  size_t before = standin::LiveGdiObjectsOf(standin::GdiKind::Font);
  gSeen = SeenFonts{};
  std::string error;
  std::vector<standin::UiStep> steps;
  ASSERT_TRUE(standin::ParseUiScript("click 1", "ui.txt", &steps, &error)) << error;
  standin::SetUiScript(steps);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(400), nullptr, FontDialogProc, 0), IDOK);
  ASSERT_NE(gSeen.dialog, nullptr);
  EXPECT_EQ(gSeen.setBeforeInit, gSeen.dialog);
  EXPECT_EQ(gSeen.edit, gSeen.dialog);
  // FONT 8 "Sans": 8 points at 96 pixels an inch, rounded.
  EXPECT_EQ(gSeen.described.lfHeight, -11);
  EXPECT_EQ(std::u16string(gSeen.described.lfFaceName), u"Sans");
  EXPECT_EQ(gSeen.liveFonts, before + 1);
  EXPECT_EQ(standin::LiveGdiObjectsOf(standin::GdiKind::Font), before);
  FreeLibrary(module);
}

// Installs and loads the display-side test module.
HMODULE LoadGdiSample() {
  std::string built = std::string(TPLX_BIN_DIR) + "/GDISAMPL.DLL";
  std::u16string path = u"C:\\Windows\\System32\\GDISAMPL.DLL";
  if (!standin::InstallModule(built, path)) return nullptr;
  return LoadLibraryW(path.c_str());
}

TEST(Resources, BitmapAndItsRawDibAgree) {
  standin::TempWorld world;
  HMODULE module = LoadGdiSample();
  ASSERT_NE(module, nullptr);
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(1));
  ASSERT_NE(bitmap, nullptr);
  standin::Pixels p = standin::BitmapPixels(bitmap);
  ASSERT_EQ(p.width, 2);
  EXPECT_EQ(p.At(0, 0), kRed);
  EXPECT_EQ(p.At(1, 0), RGB(0, 0, 255));
  EXPECT_EQ(p.At(0, 1), RGB(0, 0, 255));
  // The raw DIB of the same resource carries the colour table the pixels
  // came from.
  HRSRC raw = FindResourceW(module, MAKEINTRESOURCEW(1), RT_BITMAP);
  const auto* info = static_cast<const BITMAPINFO*>(LockResource(LoadResource(module, raw)));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bmiHeader.biBitCount, 8);
  EXPECT_EQ(RGB(info->bmiColors[0].rgbRed, info->bmiColors[0].rgbGreen, info->bmiColors[0].rgbBlue), p.At(0, 0));
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(2)), nullptr);
  FreeLibrary(module);
}

TEST(Resources, IconsDrawTheirOpaquePixels) {
  standin::TempWorld world;
  HMODULE module = LoadGdiSample();
  ASSERT_NE(module, nullptr);
  size_t icons = standin::LiveGdiObjectsOf(standin::GdiKind::Icon);
  HICON icon = LoadIconW(module, MAKEINTRESOURCEW(1));
  ASSERT_NE(icon, nullptr);
  Canvas c(6, 6);
  ASSERT_TRUE(DrawIcon(c.dc(), 1, 1, icon));
  EXPECT_EQ(Mask(c.Pixels(), RGB(0, 255, 0)),
            (std::vector<std::string>{"......", "..###.", ".####.", ".####.", ".####.", "......"}));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_EQ(standin::LiveGdiObjectsOf(standin::GdiKind::Icon), icons);
  EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(9)), nullptr);

  HICON shared = LoadIconW(nullptr, IDI_WARNING);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, IDI_WARNING), shared);
  Canvas big(34, 34);
  ASSERT_TRUE(DrawIcon(big.dc(), 1, 1, shared));
  EXPECT_EQ(GetPixel(big.dc(), 1, 1), kBlack);
  EXPECT_NE(GetPixel(big.dc(), 10, 10), kWhite);
  EXPECT_EQ(GetPixel(big.dc(), 0, 0), kWhite);
  EXPECT_FALSE(DrawIcon(big.dc(), 0, 0, reinterpret_cast<HICON>(GetStockObject(WHITE_BRUSH))));
  FreeLibrary(module);
}

}  // namespace ui_gdi_test
