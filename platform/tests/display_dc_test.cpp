// Display DCs and the font families of the machine profile. Groups:
// - DesktopDc: GetDC(NULL) hands out a DC that ReleaseDC frees once; a
//   DC of a window that does not exist is refused.
// - FontFamilies: EnumFontFamiliesW lists the profile's families in order
//   with their font type (TrueType unless marked), "@" names as they are,
//   one family when named (any case), stops on a zero answer, and refuses
//   a DC that is not a live display DC.
// - GdiObjects: system colours of the default scheme (0 outside the
//   indices), solid brushes counted live until deleted once; a second
//   delete, null or a DC handle is refused.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "standin/display.h"
#include "standin/world.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

using Listed = std::vector<std::pair<std::u16string, DWORD>>;

int CALLBACK Collect(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD type, LPARAM parameter) {
  EXPECT_GT(metric->tmHeight, 0);
  auto* listed = reinterpret_cast<Listed*>(parameter);
  listed->emplace_back(font->lfFaceName, type);
  return 1;
}

int CALLBACK StopAtOnce(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM parameter) {
  ++*reinterpret_cast<int*>(parameter);
  return 0;
}

TEST(DesktopDc, GetAndReleaseOnce) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HDC other = GetDC(nullptr);
  EXPECT_NE(other, dc);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
  EXPECT_EQ(ReleaseDC(nullptr, other), 1);
  SetLastError(0);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x1234)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(FontFamilies, ListsTheProfileFamilies) {
  standin::TempWorld world;
  standin::SetProfileValue("font_families", "Face A;@Face A;Face B:raster;Face C:device;;Face D");
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  Listed all;
  EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, Collect, reinterpret_cast<LPARAM>(&all)), 1);
  const Listed expected = {{u"Face A", TRUETYPE_FONTTYPE},
                           {u"@Face A", TRUETYPE_FONTTYPE},
                           {u"Face B", RASTER_FONTTYPE},
                           {u"Face C", DEVICE_FONTTYPE},
                           {u"Face D", TRUETYPE_FONTTYPE}};
  EXPECT_EQ(all, expected);

  Listed one;
  EXPECT_EQ(EnumFontFamiliesW(dc, u"face b", Collect, reinterpret_cast<LPARAM>(&one)), 1);
  EXPECT_EQ(one, (Listed{{u"Face B", RASTER_FONTTYPE}}));
  Listed none;
  EXPECT_EQ(EnumFontFamiliesW(dc, u"Face Z", Collect, reinterpret_cast<LPARAM>(&none)), 1);
  EXPECT_TRUE(none.empty());

  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, StopAtOnce, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);

  SetLastError(0);
  EXPECT_EQ(EnumFontFamiliesW(dc, nullptr, Collect, reinterpret_cast<LPARAM>(&none)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&none)), 0);
}

TEST(FontFamilies, DefaultFamiliesAndLongNames) {
  standin::TempWorld world;
  HDC dc = GetDC(nullptr);
  Listed all;
  EnumFontFamiliesW(dc, nullptr, Collect, reinterpret_cast<LPARAM>(&all));
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front(), (std::pair<std::u16string, DWORD>{u"Standin Sans", TRUETYPE_FONTTYPE}));
  // A face name keeps at most 31 characters, as LOGFONTW holds it.
  standin::SetProfileValue("font_families", std::string(40, 'x'));
  Listed longName;
  EnumFontFamiliesW(dc, nullptr, Collect, reinterpret_cast<LPARAM>(&longName));
  ASSERT_EQ(longName.size(), 1u);
  EXPECT_EQ(longName[0].first, std::u16string(31, u'x'));
  ReleaseDC(nullptr, dc);
}

}  // namespace

TEST(GdiObjects, SystemColours) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), RGB(105, 105, 105));
  EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), RGB(227, 227, 227));
  EXPECT_EQ(GetSysColor(COLOR_3DLIGHT + 1), 0u);
}

TEST(GdiObjects, BrushesLiveUntilDeletedOnce) {
  size_t before = standin::LiveGdiObjects();
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  ASSERT_NE(face, nullptr);
  ASSERT_NE(white, nullptr);
  EXPECT_NE(face, white);
  EXPECT_EQ(standin::LiveGdiObjects(), before + 2);
  EXPECT_TRUE(DeleteObject(face));
  EXPECT_FALSE(DeleteObject(face));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(DeleteObject(nullptr));
  HDC dc = GetDC(nullptr);
  EXPECT_FALSE(DeleteObject(dc));
  ReleaseDC(nullptr, dc);
  EXPECT_TRUE(DeleteObject(white));
  EXPECT_EQ(standin::LiveGdiObjects(), before);
}
