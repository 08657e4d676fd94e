// DrvTextOut: the selection of the string's drawing state, its geometry
// from the font transform and the choice between the text methods.
#include "gr64/text/text_out.h"

#include <cstdint>
#include <type_traits>

#include "gr64/draw/clip_cache.h"
#include "gr64/draw/draw_state.h"
#include "gr64/text/font_text.h"
#include "gr64/text/glyph_download.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"
#include "gr64/text/text_math.h"
#include "win/kernel.h"

// Fails the build if DrvTextOut's signature stops matching the DDI's PFN_DrvTextOut type.
static_assert(std::is_same_v<decltype(&DrvTextOut), PFN_DrvTextOut>);

namespace {

// The iSolidColor of a brush that is not a solid colour; its colours then come from the realised
// pattern.
constexpr ULONG kPatternBrush = 0xFFFFFFFF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint16_t kTransparent = 1;
constexpr uint16_t kOpaque = 2;
constexpr uint16_t kDrawingText = 2;
constexpr uint32_t kPrintMethodFive = 5;
constexpr int32_t kTenths = 10;

// Only equal edges count as empty; the extra-rectangle list ends at the first such rectangle.
bool IsEmptyRect(const RECTL& r) { return r.left == r.right || r.top == r.bottom; }

// The colours of a text brush: a pattern's two colours (white when it could
// not be realised) over an opaque background, or a solid colour over white
// and a transparent one. The host flag is the foreground brush's.
void FillTextColors(ColorState* state, const BRUSHOBJ* brush, const RealizedBrush* realized,
                    const BRUSHOBJ* foreground) {
  if (brush->iSolidColor == kPatternBrush) {
    state->backgroundMode = kOpaque;
    state->foregroundColor = realized != nullptr ? realized->color1 : kWhite;
    state->backgroundColor = realized != nullptr ? realized->color2 : kWhite;
  } else {
    state->backgroundMode = kTransparent;
    state->foregroundColor = brush->iSolidColor;
    state->backgroundColor = kWhite;
  }
  state->thirdColor = 0;
  state->thirdColorFlag = 0;
  SwapStateColors(state);
  state->kind = kDrawingText;
  // A null foreground gives 0; for the opaque rectangle the flag still comes from the foreground,
  // not from the brush being drawn.
  state->hostIcm = foreground != nullptr && (foreground->flColorType & BR_HOST_ICM) != 0 ? 1 : 0;
}

// The && chain stops at the first failed select, leaving the later ones unsent. Only the MIX's low
// byte is mapped, so a value above 16 falls back to source copy.
bool SelectTextState(TplxPdev* pdev, const ColorState& state, MIX mix) {
  return SelectColor(pdev, &state) != 0 &&
         SelectBackgroundMode(pdev, static_cast<uint8_t>(state.backgroundMode)) != 0 &&
         SelectRop(pdev, TextMixToRop3(static_cast<uint8_t>(mix & 0xFF))) != 0;
}

bool DrawOpaqueRect(TplxPdev* pdev, SURFOBJ* surface, const RECTL* rect, BRUSHOBJ* brush, BRUSHOBJ* foreground,
                    POINTL* brushOrigin, MIX mix) {
  ColorState state{};
  MakeSolidColorState(pdev, mix, &state, 0);
  // A null result is allowed here: a pattern brush then comes out white on white.
  const RealizedBrush* realized = GetRealizedBrush(pdev, surface, brush, brushOrigin);
  FillTextColors(&state, brush, realized, foreground);
  // A fill rectangle carries its rectangle in both fields.
  return SelectTextState(pdev, state, mix) && EmitRectRecord(&pdev->stream, rect, rect, kRectFill) != nullptr;
}

bool SelectForeground(TplxPdev* pdev, SURFOBJ* surface, BRUSHOBJ* foreground, POINTL* brushOrigin, MIX mix) {
  // Without a foreground brush the string has no colour, and DrvTextOut fails.
  if (foreground == nullptr) return false;
  ColorState state{};
  MakeSolidColorState(pdev, mix, &state, 0);
  const RealizedBrush* realized = GetRealizedBrush(pdev, surface, foreground, brushOrigin);
  // If the brush cannot be selected, no colour state is sent.
  if (SelectBrush(pdev, realized) == 0) return false;
  FillTextColors(&state, foreground, realized, foreground);
  return SelectTextState(pdev, state, mix);
}

// A length of the font's notional square on the page: (e x 10v + 5) / 10.
int32_t ScaleTenths(float e, int32_t v) {
  // Example: e = 0.5 and v = 2048 give (10240 + 5) / 10 = 1024; e = 0.013 gives (266 + 5) / 10 =
  // 27, rounding 26.6 up. The int64 keeps the +5 from overflowing a product clamped to INT32_MAX.
  return static_cast<int32_t>((int64_t{ScaleByFloat(e, kTenths * v)} + 5) / kTenths);
}

// The string's em square, ascent and descent in device pixels.
void ComputeGeometry(const XFORML& xf, const IFIMETRICS* metrics, EmMetrics* em, int32_t* ascent,
                     int32_t* descent) {
  const int32_t u = metrics->fwdUnitsPerEm;
  const int32_t a = metrics->fwdWinAscender;
  const int32_t d = metrics->fwdWinDescender;
  // Width comes from the transform's first row; height, ascent and descent come from the second.
  // Each is taken as a length, so the rotation drops out.
  const int32_t width = GetVectorLength(ScaleTenths(xf.eM11, u), ScaleTenths(xf.eM12, u));
  const int32_t height = GetVectorLength(ScaleTenths(xf.eM21, u), ScaleTenths(xf.eM22, u));
  *ascent = GetVectorLength(ScaleTenths(xf.eM21, a), ScaleTenths(xf.eM22, a));
  *descent = GetVectorLength(ScaleTenths(xf.eM21, d), ScaleTenths(xf.eM22, d));
  // Truncated to 16 bits; lengths above 65535 wrap.
  em->width = static_cast<uint16_t>(width);
  em->height = static_cast<uint16_t>(height);
  // Example: ascent 1900, descent 500 and height 2048 give 352; a height above ascent plus descent
  // gives 0. Lengths are never negative, so the sign of fwdWinDescender does not matter.
  const auto leading = static_cast<int16_t>(int64_t{*ascent} + *descent - height);
  em->internalLeading = static_cast<uint16_t>(leading < 0 ? 0 : leading);
}

bool UsesFontText(const TplxPdev* pdev) {
  return pdev->glyphDownload == 0 || pdev->printMethod == kPrintMethodFive || pdev->apiUse != 0 ||
         pdev->settingsBlockWanted != 0;
}

bool SendString(TplxPdev* pdev, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, IFIMETRICS* metrics) {
  XFORMOBJ* xo = FONTOBJ_pxoGetXform(font);
  if (xo == nullptr) return false;
  XFORML xf{};
  XFORMOBJ_iGetXform(xo, &xf);
  EmMetrics em{};
  int32_t ascent = 0;
  int32_t descent = 0;
  ComputeGeometry(xf, metrics, &em, &ascent, &descent);
  FontDescription description{};
  // Each method fills the description. A by-code kind then goes out as character codes; any other
  // kind goes out as points (font text) or as downloaded glyphs with the transform.
  if (UsesFontText(pdev)) {
    if (WriteFontText(pdev, string, font, metrics, &xf, &em, &description) == FALSE) return false;
    if (description.kind == kFontKindByCode) {
      return WriteFontTextCodes(pdev, font, string, &em, ascent, &description) != FALSE;
    }
    return WriteFontTextPoints(pdev, font, string) != FALSE;
  }
  if (DownloadGlyphText(pdev, string, font, clip, metrics, &xf, &em, &description) == FALSE) return false;
  if (description.kind == kFontKindByCode) {
    return WriteFontTextCodes(pdev, font, string, &em, ascent, &description) != FALSE;
  }
  return WriteGlyphText(pdev, font, string, &em, ascent, descent, &xf, &description) != FALSE;
}

// The extra rectangles up to the first empty one.
bool DrawExtraRects(TplxPdev* pdev, const RECTL* rects) {
  // No list draws nothing. Otherwise each rectangle before the empty terminator becomes a fill in
  // the state SelectForeground left selected, so it takes the text's colour and ROP.
  if (rects == nullptr) return true;
  for (const RECTL* r = rects; !IsEmptyRect(*r); ++r) {
    if (EmitRectRecord(&pdev->stream, r, r, kRectFill) == nullptr) return false;
  }
  return true;
}

}  // namespace

BOOL APIENTRY DrvTextOut(SURFOBJ* surface, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extraRects,
                         RECTL* opaqueRect, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin,
                         MIX mix) {
  TplxPdev* pdev = PdevOfSurface(surface);
  IFIMETRICS* metrics = nullptr;
  if (surface == nullptr || string == nullptr || font == nullptr || IsValidPdev(pdev) == 0 ||
      (metrics = FONTOBJ_pifi(font)) == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pdev->skipDrawing != 0) return TRUE;
  if ((pdev->flags & kPdevOutputFailed) != 0) return FALSE;
  // In raster mode the engine draws the string on the surface; a null brush origin is passed as
  // (0, 0).
  if (pdev->rasterMode != 0) {
    POINTL origin{0, 0};
    return EngTextOut(surface, string, font, clip, extraRects, opaqueRect, foreground, opaqueBrush,
                      brushOrigin != nullptr ? brushOrigin : &origin, mix);
  }
  // Clipping is set before any record, so the opaque rectangle, the string and the extra
  // rectangles are all clipped.
  if (SetupClipping(pdev, clip) == kClipFailed) return FALSE;
  // The opaque rectangle goes out before the string so the text lands over it; a missing brush, or
  // an empty or missing rectangle, skips it.
  if (opaqueBrush != nullptr && opaqueRect != nullptr && !IsEmptyRect(*opaqueRect) &&
      !DrawOpaqueRect(pdev, surface, opaqueRect, opaqueBrush, foreground, brushOrigin, mix)) {
    return FALSE;
  }
  // This also replaces the opaque rectangle's colours and ROP before the string goes out.
  if (!SelectForeground(pdev, surface, foreground, brushOrigin, mix)) return FALSE;
  if (!SendString(pdev, string, font, clip, metrics)) return FALSE;
  return DrawExtraRects(pdev, extraRects) ? TRUE : FALSE;
}
