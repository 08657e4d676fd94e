// The real faces on the display side. A dialog whose template names a
// dialog face draws its label and button caption in that face at the
// template's size: the pixels are compared with the same text rendered by
// FreeType (the face file the build pins, no hinting) and laid over the
// control's background the same way, on the ink's bounding box, so that
// the controls' placing of the text is not restated here. Groups:
// - Face names: the dialog faces, the common faces of pages and dialogs
//   and the Japanese ones map to their distribution face (the dialog
//   faces to the Japanese face under code page 932); others to none.
// - Text in a named face is that face's glyphs; Japanese text in a face
//   without them is the Japanese face's, never boxes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "standin/display.h"
#include "standin/faces.h"
#include "standin/loader.h"
#include "standin/ui_script.h"
#include "standin/world.h"
#include "win/gdi.h"
#include "win/loader.h"
#include "win/printdc.h"
#include "win/user.h"

namespace display_faces_test {

// An ink picture: width x height COLORREFs.
struct Ink {
  LONG width = 0;
  LONG height = 0;
  std::vector<COLORREF> colors;
  bool operator==(const Ink&) const = default;
};

// The part of pixels that differs from the background, cut to its
// bounding box (within the inset rectangle).
Ink InkOf(const standin::Pixels& p, COLORREF background, LONG inset) {
  LONG left = p.width, top = p.height, right = 0, bottom = 0;
  for (LONG y = inset; y < p.height - inset; ++y) {
    for (LONG x = inset; x < p.width - inset; ++x) {
      if (p.At(x, y) == background) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  Ink ink;
  if (right <= left || bottom <= top) return ink;
  ink.width = right - left;
  ink.height = bottom - top;
  for (LONG y = top; y < bottom; ++y) {
    for (LONG x = left; x < right; ++x) ink.colors.push_back(p.At(x, y));
  }
  return ink;
}

// FreeType's rendering of a text at an em of `em` pixels, black over the
// background: each glyph at its pen on a whole pixel, pens advancing by
// the unhinted advance rounded to the pixel, coverage c moving a channel
// from the background b to black as (b * 255 - b * c + 127) / 255.
standin::Pixels FreeTypeText(const std::u16string& text, double em, COLORREF background,
                             const char* faceFile = standin::RealFaceFile()) {
  standin::Pixels p;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return p;
  if (FT_New_Face(library, faceFile, 0, &face) == 0 &&
      FT_Set_Char_Size(face, std::lround(em * 64), std::lround(em * 64), 72, 72) == 0) {
    p.width = static_cast<LONG>(em * text.size() + 20);
    p.height = static_cast<LONG>(em * 3);
    p.colors.assign(static_cast<size_t>(p.width) * p.height, background);
    LONG pen = 10;
    const LONG baseline = static_cast<LONG>(em * 2);
    for (char16_t c : text) {
      if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      const FT_Bitmap& b = face->glyph->bitmap;
      for (unsigned y = 0; y < b.rows; ++y) {
        for (unsigned x = 0; x < b.width; ++x) {
          int cover = b.buffer[y * b.pitch + x];
          if (cover == 0) continue;
          COLORREF& out = p.colors[static_cast<size_t>(baseline - face->glyph->bitmap_top + y) * p.width + pen +
                                   face->glyph->bitmap_left + x];
          COLORREF mixed = 0;
          for (int shift : {0, 8, 16}) {
            int under = static_cast<int>((out >> shift) & 0xFF);
            mixed |= static_cast<COLORREF>((under * 255 - under * cover + 127) / 255) << shift;
          }
          out = mixed;
        }
      }
      pen += static_cast<LONG>(std::lround(face->glyph->linearHoriAdvance / 65536.0));
    }
  }
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return p;
}

HMODULE LoadTestDialogs() {
  std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\UIDIALOG.DLL";
  if (!standin::InstallModule(std::string(TPLX_BIN_DIR "/UIDIALOG.DLL"), path)) return nullptr;
  return LoadLibraryW(path.c_str());
}

INT_PTR CALLBACK EndOnOk(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST(RealFace, DialogLabelAndButtonCaptionAreFreeTypesGlyphs) {
  standin::TempWorld world;
  HMODULE module = LoadTestDialogs();
  ASSERT_NE(module, nullptr);
  standin::Pixels label, button;
  LOGFONTW font{};
  std::vector<standin::UiStep> steps;
  steps.push_back(standin::UiCall([&] {
    HWND dialog = standin::UiActiveDialog();
    HWND labelWindow = GetDlgItem(dialog, 120);
    auto used = reinterpret_cast<HFONT>(SendMessageW(labelWindow, WM_GETFONT, 0, 0));
    GetObjectW(used, sizeof font, &font);
    label = standin::WindowClientPixels(labelWindow);
    button = standin::WindowClientPixels(GetDlgItem(dialog, 121));
  }));
  steps.push_back(standin::UiStepOf("click", {"1"}));
  standin::SetUiScript(steps);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(403), nullptr, EndOnOk, 0), IDOK);
  EXPECT_EQ(standin::UiScriptFailure(), "");
  FreeLibrary(module);
  // FONT 8 "MS Shell Dlg": an em of 11 pixels at 96 pixels an inch.
  ASSERT_EQ(std::u16string(font.lfFaceName), u"MS Shell Dlg");
  ASSERT_EQ(font.lfHeight, -11);
  ASSERT_GT(label.width, 0);
  ASSERT_GT(button.width, 0);
  struct Case {
    const char* name;
    const standin::Pixels* drawn;
    std::u16string text;
    LONG inset;  // the button's frame is no ink of its caption
  } cases[] = {{"label", &label, u"Label text", 0}, {"button caption", &button, u"Press me", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const COLORREF background = c.drawn->At(c.drawn->width / 2, c.inset);
    Ink drawn = InkOf(*c.drawn, background, c.inset);
    Ink expected = InkOf(FreeTypeText(c.text, 11, background), background, 0);
    ASSERT_GT(expected.width, 30) << "readable text has width";
    EXPECT_EQ(drawn.width, expected.width);
    EXPECT_EQ(drawn.height, expected.height);
    EXPECT_TRUE(drawn == expected) << "the pixels differ from FreeType's";
  }
}

TEST(RealFace, FaceNamesMapToTheirDistributionFaces) {
  using standin::RealFaceId;
  standin::TempWorld world;
  struct Case {
    const char* acp;
    std::u16string name;
    RealFaceId face;
  } cases[] = {
      {"1252", u"MS Shell Dlg", RealFaceId::DejaVuSans},
      {"1252", u"ms shell dlg 2", RealFaceId::DejaVuSans},
      {"1252", u"DejaVu Sans", RealFaceId::DejaVuSans},
      {"1252", u"Arial", RealFaceId::LiberationSans},
      {"1252", u"Times New Roman", RealFaceId::LiberationSerif},
      {"1252", u"Courier New", RealFaceId::LiberationMono},
      {"1252", u"MS Gothic", RealFaceId::IpaGothic},
      {"1252", u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", RealFaceId::IpaGothic},
      {"1252", u"MS PGothic", RealFaceId::IpaPGothic},
      {"1252", u"Sans", RealFaceId::None},
      {"1252", u"Arial Black", RealFaceId::None},
      {"1252", u"", RealFaceId::None},
      {"932", u"MS Shell Dlg", RealFaceId::IpaPGothic},
      {"932", u"Tahoma", RealFaceId::IpaPGothic},
      {"932", u"Arial", RealFaceId::LiberationSans},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.acp) + " " + std::to_string(c.name.size()));
    standin::SetProfileValue("acp", c.acp);
    EXPECT_EQ(standin::RealFaceOf(c.name), c.face);
  }
  // The files are the pinned ones, each a face FreeType opens.
  for (int id = 0; id < standin::kRealFaceCount; ++id) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(library, standin::RealFaceFile(static_cast<RealFaceId>(id)), 0, &face), 0) << id;
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
}

// The ink of a text drawn with TextOutW in a font of that face and an em
// of 11 pixels, black on white, on a memory DC.
Ink DrawnInk(const std::u16string& face, const std::u16string& text) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 40);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 300, 40, WHITENESS);
  LOGFONTW logFont{};
  logFont.lfHeight = -11;
  face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&logFont);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0);
  TextOutW(dc, 10, 10, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  Ink ink = InkOf(standin::BitmapPixels(bitmap), 0xFFFFFF, 0);
  DeleteObject(bitmap);
  return ink;
}

TEST(RealFace, TextIsDrawnInItsFacesGlyphsAndJapaneseNeverAsBoxes) {
  using standin::RealFaceId;
  standin::TempWorld world;
  struct Case {
    const char* acp;
    std::u16string face;
    std::u16string text;
    RealFaceId drawnIn;
  } cases[] = {
      {"1252", u"Arial", u"Custom Size", RealFaceId::LiberationSans},
      {"1252", u"Courier New", u"User Code", RealFaceId::LiberationMono},
      {"932", u"MS Shell Dlg", u"\u7D66\u7D19\u65B9\u6CD5", RealFaceId::IpaPGothic},  // "paper source"
      {"932", u"MS Gothic", u"\u7D66\u7D19\u65B9\u6CD5", RealFaceId::IpaGothic},
      // A face without Japanese glyphs draws them in the Japanese face.
      {"1252", u"DejaVu Sans", u"\u7D66\u7D19\u65B9\u6CD5", RealFaceId::IpaPGothic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.acp) + " " + std::to_string(static_cast<int>(c.drawnIn)));
    standin::SetProfileValue("acp", c.acp);
    Ink drawn = DrawnInk(c.face, c.text);
    Ink expected = InkOf(FreeTypeText(c.text, 11, 0xFFFFFF, standin::RealFaceFile(c.drawnIn)), 0xFFFFFF, 0);
    ASSERT_GT(expected.width, 20);
    EXPECT_EQ(drawn.width, expected.width);
    EXPECT_TRUE(drawn == expected) << "the pixels differ from FreeType's";
  }
}

}  // namespace display_faces_test
