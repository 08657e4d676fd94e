/*
 * Turns a call's brush into its device form, fills the colour operands of a drawing call, and
 * writes the brush, colour, background-mode and ROP records only when they differ from what
 * pdev->sent says the page already holds. Each Select function compares against its own fields in
 * pdev->sent and updates them only after the record was reserved, so a failure leaves the cache as
 * it was. Solid brushes all share the single pdev->solidBrush slot. Callers fill a ColorState with
 * MakeSolidColorState, set its colours and swap them with SwapStateColors before passing it to
 * SelectColor.
 */
#include "gr64/draw/draw_state.h"

#include "gr64/device/pdev.h"

namespace {

// The iSolidColor of a brush without a single colour, which must be realised as a pattern.
constexpr ULONG kNoSolidColor = 0xFFFFFFFF;
// Second colour given to every solid brush; fills send it as their background colour.
constexpr uint32_t kSolidColor2 = 0xFFFFFF;
constexpr uint8_t kMixNop = 11;  // R2_NOP
constexpr uint16_t kBackgroundTransparent = 1;
constexpr uint16_t kBackgroundOpaque = 2;

// 1 when the brush's colour type carries BR_HOST_ICM, else 0.
uint32_t HostIcmOf(const BRUSHOBJ* brush) { return (brush->flColorType & BR_HOST_ICM) != 0 ? 1 : 0; }

// 1 when record 0x30 must be written for `state` after `sent`.
int ColorDiffers(const SentAttributes& sent, const ColorState& state) {
  // Nothing has been sent on this page yet, so the record is needed whatever the values.
  if (sent.color == 0) return 1;
  if (sent.colorKind != state.kind || sent.colorBackgroundMode != state.backgroundMode ||
      sent.colorThirdFlag != state.thirdColorFlag || sent.colorHostIcm != state.hostIcm) {
    return 1;
  }
  if (sent.colorBackground != state.backgroundColor || sent.colorForeground != state.foregroundColor) return 1;
  // The third colour counts only when the state asks for one; with the flag at 0, a different
  // third colour does not force a new record.
  return state.thirdColorFlag != 0 && sent.colorThird != state.thirdColor ? 1 : 0;
}

}  // namespace

RealizedBrush* GetRealizedBrush(TplxPdev* pdev, SURFOBJ* /*target*/, BRUSHOBJ* brush, const POINTL* origin) {
  if (pdev == nullptr || brush == nullptr) return nullptr;
  RealizedBrush* realized = nullptr;
  if (brush->iSolidColor == kNoSolidColor) {
    // The engine calls DrvRealizeBrush on first use and keeps the result.
    realized = static_cast<RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
    if (realized == nullptr) return nullptr;
    // Only the low byte of each origin coordinate is kept; for example, an origin x of 300 becomes
    // 300 & 0xFF = 44.
    realized->originX = origin != nullptr ? static_cast<uint16_t>(origin->x & 0xFF) : 0;
    realized->originY = origin != nullptr ? static_cast<uint16_t>(origin->y & 0xFF) : 0;
  } else {
    // Every solid brush reuses this one slot, so its contents change with the next solid brush
    // realised on this PDEV.
    realized = &pdev->solidBrush;
    realized->kind = kBrushSolid;
    realized->originX = 0;
    realized->originY = 0;
    realized->color1 = brush->iSolidColor;
    realized->color2 = kSolidColor2;
  }
  // Set on both paths, so an engine-realised pattern also carries the host flag of this call.
  realized->hostIcm = HostIcmOf(brush);
  return realized;
}

int MakeSolidColorState(TplxPdev* /*pdev*/, MIX mix, ColorState* state, int thirdColorWanted) {
  if (state == nullptr) return 1;
  // The low byte of the MIX is the foreground mix and bits 8-15 are the background mix; 0x0B0D
  // gives foreground mix 0x0D and, since 0x0B is R2_NOP, a transparent background.
  state->foregroundMix = static_cast<uint16_t>(mix & 0xFF);
  state->backgroundMode = ((mix >> 8) & 0xFF) == kMixNop ? kBackgroundTransparent : kBackgroundOpaque;
  // Colours, kind and hostIcm are left for the caller to set.
  state->thirdColorFlag = thirdColorWanted != 0 ? 1 : 0;
  return 1;
}

uint32_t SwapRedBlue(uint32_t color) {
  // Example: 0xAA112233 becomes 0x00332211.
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

void SwapStateColors(ColorState* state) {
  if (state == nullptr) return;
  state->foregroundColor = SwapRedBlue(state->foregroundColor);
  state->backgroundColor = SwapRedBlue(state->backgroundColor);
  if (state->thirdColor != 0) state->thirdColor = SwapRedBlue(state->thirdColor);
}

int SelectRop(TplxPdev* pdev, uint8_t rop3) {
  if (pdev == nullptr) return 0;
  SentAttributes& sent = pdev->sent;
  // The byte is compared as given, before the record turns PATCOPY into
  // SRCCOPY.
  if (sent.rop != 0 && sent.lastRop == rop3) return 1;
  // The cache changes only after the record is reserved, so after a failed reservation the next
  // call tries again.
  if (EmitRopRecord(&pdev->stream, rop3) == nullptr) return 0;
  sent.lastRop = rop3;
  sent.rop = 1;
  return 1;
}

int SelectBackgroundMode(TplxPdev* pdev, uint8_t mode) {
  if (pdev == nullptr) return 0;
  SentAttributes& sent = pdev->sent;
  if (sent.backgroundMode != 0 && sent.lastBackgroundMode == mode) return 1;
  if (EmitBackgroundModeRecord(&pdev->stream, mode) == nullptr) return 0;
  sent.lastBackgroundMode = mode;
  sent.backgroundMode = 1;
  return 1;
}

int SelectBrush(TplxPdev* pdev, const RealizedBrush* brush) {
  if (pdev == nullptr || brush == nullptr) return 0;
  SentAttributes& sent = pdev->sent;
  // A pattern's bits are not remembered, so a pattern is always sent; a
  // solid brush's colours travel in record 0x30, so one solid record serves
  // every solid brush until a pattern replaces it.
  int needed = brush->kind != kBrushSolid || sent.brush == 0 || sent.lastBrushKind != kBrushSolid;
  if (needed) {
    if (EmitBrushRecord(&pdev->stream, brush) == nullptr) return 0;
    if (EmitBrushOrigin(pdev, brush) == 0) return 0;
    sent.lastBrushKind = brush->kind;
    sent.brush = 1;
  }
  // The origin is remembered even when no record was written.
  sent.lastBrushOriginX = brush->originX;
  sent.lastBrushOriginY = brush->originY;
  return 1;
}

int SelectColor(TplxPdev* pdev, const ColorState* state) {
  if (pdev == nullptr || state == nullptr) return 0;
  SentAttributes& sent = pdev->sent;
  if (ColorDiffers(sent, *state) == 0) return 1;
  if (EmitColorRecord(&pdev->stream, state) == nullptr) return 0;
  sent.colorBackgroundMode = state->backgroundMode;
  sent.colorThirdFlag = state->thirdColorFlag;
  sent.colorBackground = state->backgroundColor;
  sent.colorForeground = state->foregroundColor;
  sent.colorThird = state->thirdColor;
  sent.colorKind = state->kind;
  sent.colorHostIcm = state->hostIcm;
  sent.color = 1;
  return 1;
}
