// Tests of DrvTextOut on a hand-made PDEV whose stream is captured: the
// surface bound to the PDEV, fonts and strings of the stand-in engine freed
// with the fixture, and the call with a black foreground (and a white
// opaque brush when an opaque rectangle is given).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr64/draw/clip_cache.h"
#include "gr64/device/pdev.h"
#include "gr64/text/text_out.h"
#include "standin/engine.h"
#include "support/record_capture.h"

namespace textfixture {

// R2_COPYPEN in both mix halves.
constexpr MIX kTextCopyPen = 0x0D0D;

class TextDrawing : public testing::Test {
 protected:
  TextDrawing() {
    p_.pdev()->osVersion.dwMajorVersion = 10;
    p_.pdev()->clipCache = CreateClipCache(p_.pdev());
    surface_.dhpdev = reinterpret_cast<DHPDEV>(p_.pdev());
  }
  ~TextDrawing() override {
    for (STROBJ* s : strings_) standin::DeleteString(s);
    for (FONTOBJ* f : fonts_) standin::DeleteFont(f);
  }
  FONTOBJ* Font(const standin::FontParams& params = {}) {
    FONTOBJ* font = standin::CreateFont(params);
    EXPECT_NE(font, nullptr);
    fonts_.push_back(font);
    return font;
  }
  STROBJ* String(FONTOBJ* font, const std::u16string& text, const standin::StringParams& params = {}) {
    STROBJ* string = standin::CreateString(font, text, POINTL{100, 200}, params);
    EXPECT_NE(string, nullptr);
    strings_.push_back(string);
    return string;
  }
  BOOL Draw(FONTOBJ* font, STROBJ* string, RECTL* opaque = nullptr, RECTL* extra = nullptr) {
    return DrvTextOut(&surface_, string, font, nullptr, extra, opaque, &black_, opaque != nullptr ? &white_ : nullptr,
                      nullptr, kTextCopyPen);
  }
  BOOL Draw(FONTOBJ* font, const std::u16string& text, const standin::StringParams& params = {}) {
    return Draw(font, String(font, text, params));
  }

  records::StreamPdev p_;
  SURFOBJ surface_{};
  BRUSHOBJ black_{0x000000, nullptr, 0};
  BRUSHOBJ white_{0xFFFFFF, nullptr, 0};
  std::vector<FONTOBJ*> fonts_;
  std::vector<STROBJ*> strings_;
};

}  // namespace textfixture
