// Strokes and fills of paths.
#include "gr64/draw/path_draw.h"

#include <type_traits>

#include "gr64/draw/clip_cache.h"
#include "gr64/draw/draw_state.h"
#include "gr64/draw/path_records.h"
#include "gr64/device/pdev.h"
#include "gr64/draw/pen_style.h"
#include "gr64/draw/rop_tables.h"

// The engine calls these through its own function types.
static_assert(std::is_same_v<decltype(&DrvStrokePath), PFN_DrvStrokePath>);
static_assert(std::is_same_v<decltype(&DrvFillPath), PFN_DrvFillPath>);
static_assert(std::is_same_v<decltype(&DrvStrokeAndFillPath), PFN_DrvStrokeAndFillPath>);

namespace {

constexpr ULONG kNoSolidColor = 0xFFFFFFFF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint16_t kBackgroundOpaque = 2;
constexpr uint16_t kDrawFill = 0;
constexpr uint16_t kDrawStroke = 1;
constexpr uint16_t kDrawFillAndStroke = 3;

// A brush with a single colour; a null brush or a pattern brush is not solid.
bool IsSolid(const BRUSHOBJ* brush) { return brush != nullptr && brush->iSolidColor != kNoSolidColor; }

// What a drawing entry point does before it draws: 1 draw, 0 answer
// FALSE, -1 answer TRUE without drawing.
int CheckDrawing(TplxPdev* pdev) {
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Drawing is being skipped: the call succeeds without writing anything.
  if (pdev->skipDrawing != 0) return -1;
  // Once output has failed, every later drawing call fails.
  if ((pdev->flags & kPdevOutputFailed) != 0) return 0;
  return 1;
}

// Called only with check <= 0: -1 gives TRUE and 0 gives FALSE.
BOOL Refused(int check) { return check < 0 ? TRUE : FALSE; }

// The brush of a fill selected; false with ERROR_NOT_ENOUGH_MEMORY.
bool SelectCallBrush(TplxPdev* pdev, const RealizedBrush* brush) {
  // A null realised brush also ends here, since SelectBrush gives 0 for it.
  if (SelectBrush(pdev, brush) != 0) return true;
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return false;
}

// Background mode, ROP of the foreground mix and the clip.
bool SelectModeRopClip(TplxPdev* pdev, uint16_t backgroundMode, const ColorState& state, CLIPOBJ* clip) {
  // Stops at the first step that fails; steps already done stay in the sent cache.
  if (SelectBackgroundMode(pdev, static_cast<uint8_t>(backgroundMode)) == 0) return false;
  if (SelectRop(pdev, MixToRop3(static_cast<uint8_t>(state.foregroundMix))) == 0) return false;
  return SetupClipping(pdev, clip) != kClipFailed;
}

// A colour pattern is drawn opaque whatever the mix says.
uint16_t FillBackgroundMode(const RealizedBrush& brush, const ColorState& state) {
  return brush.kind == kBrushColorPattern ? kBackgroundOpaque : state.backgroundMode;
}

}  // namespace

BOOL StrokePathCore(TplxPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                    BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* lineAttributes, MIX mix) {
  // A stroke needs a solid brush, whose single colour feeds the pen.
  if (path == nullptr || lineAttributes == nullptr || !IsSolid(brush)) return FALSE;
  RealizedPen pen;
  uint32_t geometric = 0;
  if (RealizePenStyle(pdev, lineAttributes, brush->iSolidColor, transform, &pen, &geometric) == 0) return FALSE;
  if (SetupStroke(pdev, &pen) == 0) return FALSE;
  RealizedBrush* realized = GetRealizedBrush(pdev, surface, brush, brushOrigin);
  if (!SelectCallBrush(pdev, realized)) return FALSE;
  ColorState state{};
  MakeSolidColorState(pdev, mix, &state, 0);
  // The stroke selects mode, ROP and clip before its colours, while the fill selects them after.
  if (!SelectModeRopClip(pdev, state.backgroundMode, state, clip)) return FALSE;
  state.foregroundColor = pen.color;
  // A stroke has no background brush colour, so the background is fixed at white.
  state.backgroundColor = kWhite;
  state.thirdColor = 0;
  state.thirdColorFlag = 0;
  // Swapped so red lies in bits 0-7, as SelectColor expects.
  SwapStateColors(&state);
  state.kind = kDrawStroke;
  state.hostIcm = realized->hostIcm;
  if (SelectColor(pdev, &state) == 0) return FALSE;
  // A cosmetic pen's path always goes to the device: the engine would
  // only hand its pieces back as the same kind of stroke.
  if (CanSendClipPath(pdev, path) != 0 || geometric == 0) {
    return WritePathRecords(pdev, path, kPathStroke) != nullptr ? TRUE : FALSE;
  }
  // A geometric pen whose path cannot be sent is handed to the engine's own stroking.
  return EngStrokePath(surface, path, clip, transform, brush, brushOrigin, lineAttributes, mix);
}

BOOL FillPathCore(TplxPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                  MIX mix, FLONG options) {
  if (path == nullptr) return FALSE;
  RealizedBrush* realized = GetRealizedBrush(pdev, surface, brush, brushOrigin);
  if (!SelectCallBrush(pdev, realized)) return FALSE;
  ColorState state{};
  MakeSolidColorState(pdev, mix, &state, 0);
  // For a solid brush, these are its colour and the fixed second colour; for a pattern, they are
  // the colours the realised brush holds.
  state.foregroundColor = realized->color1;
  state.backgroundColor = realized->color2;
  state.thirdColor = 0;
  state.thirdColorFlag = 0;
  SwapStateColors(&state);
  state.kind = kDrawFill;
  state.hostIcm = realized->hostIcm;
  if (SelectColor(pdev, &state) == 0) return FALSE;
  if (!SelectModeRopClip(pdev, FillBackgroundMode(*realized, state), state, clip)) return FALSE;
  // FP_WINDINGMODE picks the winding fill rule, otherwise the alternate rule.
  uint8_t mode = (options & FP_WINDINGMODE) != 0 ? kPathFillWinding : kPathFillAlternate;
  if (CanSendClipPath(pdev, path) != 0) return WritePathRecords(pdev, path, mode) != nullptr ? TRUE : FALSE;
  return EngFillPath(surface, path, clip, brush, brushOrigin, mix, options);
}

BOOL FillAndStrokePath(TplxPdev* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                       BRUSHOBJ* strokeBrush, LINEATTRS* lineAttributes, BRUSHOBJ* fillBrush, POINTL* brushOrigin,
                       MIX fillMix, FLONG options) {
  // The fill goes first so the stroke draws over it, and a failed fill skips the stroke; the
  // single fill mix serves both.
  if (FillPathCore(pdev, surface, path, clip, fillBrush, brushOrigin, fillMix, options) == FALSE) return FALSE;
  return StrokePathCore(pdev, surface, path, clip, transform, strokeBrush, brushOrigin, lineAttributes, fillMix);
}

BOOL APIENTRY DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                            POINTL* brushOrigin, LINEATTRS* lineAttributes, MIX mix) {
  TplxPdev* pdev = PdevOfSurface(surface);
  int check = CheckDrawing(pdev);
  if (check <= 0) return Refused(check);
  return StrokePathCore(pdev, surface, path, clip, transform, brush, brushOrigin, lineAttributes, mix);
}

BOOL APIENTRY DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                          FLONG options) {
  TplxPdev* pdev = PdevOfSurface(surface);
  int check = CheckDrawing(pdev);
  if (check <= 0) return Refused(check);
  return FillPathCore(pdev, surface, path, clip, brush, brushOrigin, mix, options);
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                                   BRUSHOBJ* strokeBrush, LINEATTRS* lineAttributes, BRUSHOBJ* fillBrush,
                                   POINTL* brushOrigin, MIX fillMix, FLONG options) {
  TplxPdev* pdev = PdevOfSurface(surface);
  int check = CheckDrawing(pdev);
  if (check <= 0) return Refused(check);
  if (path == nullptr || lineAttributes == nullptr) return FALSE;
  // A pattern on either side is drawn as a separate fill and stroke.
  if (!IsSolid(fillBrush) || !IsSolid(strokeBrush)) {
    return FillAndStrokePath(pdev, surface, path, clip, transform, strokeBrush, lineAttributes, fillBrush, brushOrigin,
                             fillMix, options);
  }
  RealizedPen pen;
  uint32_t geometric = 0;
  if (RealizePenStyle(pdev, lineAttributes, strokeBrush->iSolidColor, transform, &pen, &geometric) == 0) return FALSE;
  bool withinLimit = CanSendClipPath(pdev, path) != 0;
  // For a cosmetic pen over a path too large to send, separate calls let StrokePathCore still send
  // the stroke while FillPathCore hands the fill to the engine.
  if (!withinLimit && geometric == 0) {
    return FillAndStrokePath(pdev, surface, path, clip, transform, strokeBrush, lineAttributes, fillBrush, brushOrigin,
                             fillMix, options);
  }
  if (SetupStroke(pdev, &pen) == 0) return FALSE;
  RealizedBrush* realized = GetRealizedBrush(pdev, surface, fillBrush, brushOrigin);
  if (!SelectCallBrush(pdev, realized)) return FALSE;
  ColorState state{};
  // Sets thirdColorFlag, so the stroke colour takes part in the colour comparison.
  MakeSolidColorState(pdev, fillMix, &state, 1);
  if (!SelectModeRopClip(pdev, FillBackgroundMode(*realized, state), state, clip)) return FALSE;
  state.foregroundColor = realized->color1;
  state.backgroundColor = realized->color2;
  // The stroke brush's raw solid colour, not the realised pen colour that StrokePathCore uses.
  state.thirdColor = strokeBrush->iSolidColor;
  state.thirdColorFlag = 1;
  SwapStateColors(&state);
  state.kind = kDrawFillAndStroke;
  state.hostIcm = realized->hostIcm;
  if (SelectColor(pdev, &state) == 0) return FALSE;
  uint8_t mode = (options & FP_WINDINGMODE) != 0 ? kPathFillWindingStroke : kPathFillAlternateStroke;
  // Within the limit, one combined record fills and strokes; otherwise the geometric pen case goes
  // to the engine.
  if (withinLimit) return WritePathRecords(pdev, path, mode) != nullptr ? TRUE : FALSE;
  return EngStrokeAndFillPath(surface, path, clip, transform, strokeBrush, lineAttributes, fillBrush, brushOrigin,
                              fillMix, options);
}
