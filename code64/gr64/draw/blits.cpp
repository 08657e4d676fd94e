// Bit-block transfers, copies and stretches of the page.
#include "gr64/draw/blits.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "gr64/draw/clip_cache.h"
#include "gr64/draw/draw_state.h"
#include "gr64/draw/images.h"
#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"
#include "gr64/device/record_stream.h"
#include "gr64/draw/rop_tables.h"

// The engine calls these through its own function types.
static_assert(std::is_same_v<decltype(&DrvBitBlt), PFN_DrvBitBlt>);
static_assert(std::is_same_v<decltype(&DrvCopyBits), PFN_DrvCopyBits>);
static_assert(std::is_same_v<decltype(&DrvStretchBlt), PFN_DrvStretchBlt>);
static_assert(std::is_same_v<decltype(&DrvStretchBltROP), PFN_DrvStretchBltROP>);

namespace {

// rop4 values the blits tell apart.
constexpr ROP4 kRop4LeaveTarget = 0xAAAA;
constexpr ROP4 kRop4SourceWhereMask = 0xAACC;  // the source where the mask is 1
constexpr ROP4 kRop4SourceWhereNoMask = 0xCCAA;  // the source where the mask is 0
// Source in both halves of the rop4, so the mask does not matter; also the ROP used to put the
// mask onto the white bitmap unchanged.
constexpr ROP4 kRop4Copy = 0xCCCC;
constexpr ROP4 kRop4InvertOnto = 0x6666;  // the mask inverted onto a white bitmap
// ROP3 bytes.
constexpr uint8_t kRop3Blackness = 0x00;
constexpr uint8_t kRop3Whiteness = 0xFF;
constexpr uint8_t kRop3DstInvert = 0x55;
constexpr uint8_t kRop3Nop = 0xAA;
constexpr uint8_t kRop3Copy = 0xCC;
constexpr uint8_t kRop3Paint = 0xEE;
constexpr uint8_t kRop3And = 0x88;

// RGB white, used as the erase colour of the temporary bitmaps and as the default brush colours.
constexpr uint32_t kWhite = 0xFFFFFF;
// The full 32-bit white that DrvCopyBits erases with when the source is not an engine bitmap.
constexpr ULONG kEraseWhite = 0xFFFFFFFF;
// The foreground mix a source blit starts from before its colours are selected.
constexpr uint16_t kMixNop = R2_NOP;
constexpr uint16_t kDrawingFill = 0;
constexpr uint16_t kDrawingBlit = 4;
// Background modes chosen from rop4 bits 8-15: transparent when that byte is 0xAA, which leaves
// the target, else opaque.
constexpr uint8_t kModeTransparent = 1;
constexpr uint8_t kModeOpaque = 2;
// When no temporary bitmap of the full size can be made, StretchBltCore tries each extent divided
// by 2, 3, 4 and then 5.
constexpr int kFirstDivisor = 2;
constexpr int kLastDivisor = 5;

// A temporary bitmap, unlocked and deleted with its holder.
class TempBitmap {
 public:
  TempBitmap() = default;
  ~TempBitmap() { DeleteTempBitmap(bitmap_); }
  TempBitmap(const TempBitmap&) = delete;
  TempBitmap& operator=(const TempBitmap&) = delete;
  // Any bitmap held is deleted first, so a repeated Make, as in the divisor loop, replaces the
  // bitmap instead of leaking it; the result is null when creation fails.
  SURFOBJ* Make(TplxPdev* pdev, int32_t width, int32_t height, ULONG format) {
    DeleteTempBitmap(bitmap_);
    bitmap_ = CreateTempBitmap(pdev, SIZEL{width, height}, format);
    return bitmap_;
  }
  SURFOBJ* get() const { return bitmap_; }

 private:
  SURFOBJ* bitmap_ = nullptr;
};

// A buffer of the PDEV's pool, given back with its holder.
class PoolBuffer {
 public:
  // The PDEV must outlive the holder, because the destructor gives the bytes back to that PDEV's
  // pool.
  explicit PoolBuffer(TplxPdev* pdev) : pdev_(pdev) {}
  ~PoolBuffer() { PoolFree(pdev_->pool, bytes_); }
  PoolBuffer(const PoolBuffer&) = delete;
  PoolBuffer& operator=(const PoolBuffer&) = delete;
  // The address MakeImagePalette fills; the buffer then stays held until the holder goes out of
  // scope.
  BYTE** out() { return &bytes_; }
  const BYTE* get() const { return bytes_; }

 private:
  TplxPdev* pdev_;
  BYTE* bytes_ = nullptr;
};

// kSkip makes an entry point return TRUE without drawing; kFail makes it return FALSE.
enum class EntryCheck { kGo, kSkip, kFail };

// The checks every entry point makes first.
EntryCheck CheckEntry(const TplxPdev* pdev) {
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return EntryCheck::kFail;
  }
  // Skipped drawing is checked before the failed-output flag, so a PDEV with both returns TRUE;
  // only an invalid PDEV sets the last-error code.
  if (pdev->skipDrawing != 0) return EntryCheck::kSkip;
  if ((pdev->flags & kPdevOutputFailed) != 0) return EntryCheck::kFail;
  return EntryCheck::kGo;
}

bool IsEngineBitmap(const SURFOBJ* surface) { return surface != nullptr && surface->iType == STYPE_BITMAP; }

bool IsMaskedRop(ROP4 rop4, const SURFOBJ* mask) {
  return mask != nullptr && (rop4 == kRop4SourceWhereMask || rop4 == kRop4SourceWhereNoMask);
}

// Clamps a 64-bit value into the int32 range; Magnitude takes the absolute value first, so
// INT32_MIN becomes 2147483648 and is clamped to INT32_MAX.
int32_t ToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int32_t Magnitude(int64_t v) { return ToInt32(std::llabs(v)); }

// True when the surface's rows can be sent as they lie: packed scan lines
// of its own width, as every bitmap the engine makes has them.
bool HasPackedRows(const SURFOBJ* surface, const ImageFormat& format) {
  if (surface->pvScan0 == nullptr || surface->sizlBitmap.cx < 1 || surface->sizlBitmap.cy < 1) return false;
  // The row size rounded up to 32-bit units: cx 10 at 24 bits is 240 bits, (240 + 31) / 32 = 8
  // units, 32 bytes; an lDelta of 32 or -32 (bottom-up) passes.
  uint64_t row = (uint64_t(surface->sizlBitmap.cx) * format.bitsPerPixel + 31) / 32 * 4;
  return uint64_t(std::llabs(int64_t{surface->lDelta})) == row;
}

uint32_t HostIcmFlag(const XLATEOBJ* xlate) {
  return xlate != nullptr && (xlate->flXlate & XO_HOST_ICM) != 0 ? kImageFlagHostIcm : 0;
}

// The translation a draw into a temporary bitmap takes: only one that
// changes the format.
XLATEOBJ* XlateInto(XLATEOBJ* xlate, const ImageFormat& format, const SURFOBJ* source) {
  return format.tempFormat != source->iBitmapFormat ? xlate : nullptr;
}

// Where an image lands and what of the surface it takes.
struct ImagePlace {
  // Signed extents of the destination; after the core functions' setup they are non-negative,
  // except in BitBltCore, which keeps the signed extents of the target rectangle.
  int32_t x, y, width, height;  // destination
  int32_t sourceX, sourceY;
  // The extent of the surface handed to the record, which may differ from the destination's extent
  // when the record stretches.
  uint32_t sourceWidth, rows;
};

// The surface's rows as record 0x20 in the PDEV's form, or row by row
// when that form cannot be had (it leaves nothing behind when it fails);
// not again once the output has failed.
int EmitImage(TplxPdev* pdev, const ImagePlace& at, uint32_t flags, const SURFOBJ* surface, const BYTE* palette) {
  const auto* bits = static_cast<const BYTE*>(surface->pvScan0);
  // Without BMF_TOPDOWN the rows run bottom-up, and the records are told so.
  uint8_t bottomUp = (surface->fjBitmap & BMF_TOPDOWN) == 0 ? 1 : 0;
  if (EmitImageRecords(&pdev->stream, at.x, at.y, at.width, at.height, at.sourceX, at.sourceY, at.sourceWidth,
                       at.rows, flags, bits, palette, bottomUp) != nullptr) {
    return 1;
  }
  // A failed first attempt that set the output-failed flag is not retried row by row.
  if ((pdev->flags & kPdevOutputFailed) != 0) return 0;
  return EmitImageRecordRows(&pdev->stream, at.x, at.y, at.width, at.height, at.sourceX, at.sourceY,
                             at.sourceWidth, at.rows, flags, bits, palette, bottomUp) != nullptr
             ? 1
             : 0;
}

// The palette of the format and the image record.
int EmitWithPalette(TplxPdev* pdev, XLATEOBJ* xlate, const ImageFormat& format, const ImagePlace& at,
                    uint32_t flags, const SURFOBJ* surface) {
  PoolBuffer palette(pdev);
  // The palette buffer lives until this function returns, so EmitImage still reads valid bytes; it
  // is freed on every path.
  if (MakeImagePalette(pdev, xlate, format, palette.out()) == 0) return 0;
  return EmitImage(pdev, at, flags, surface, palette.get());
}

// The mask pass: the mask (inverted for 0xCCAA) on a white 1-bit bitmap
// of the image's source extent, sent under ROP 0xEE so that the masked
// area turns white; then ROP 0x88, under which the source is ANDed onto it.
int SendMask(TplxPdev* pdev, SURFOBJ* mask, POINTL* maskPoint, ROP4 rop4, int32_t width, int32_t height,
             const ImagePlace& destination) {
  TempBitmap bitmap;
  if (bitmap.Make(pdev, width, height, BMF_1BPP) == nullptr) return 0;
  RECTL all{0, 0, width, height};
  if (!EngEraseSurface(bitmap.get(), &all, kWhite)) return 0;
  // Without a mask point the mask is read from its origin.
  POINTL from = maskPoint != nullptr ? *maskPoint : POINTL{0, 0};
  // 0xAACC copies the mask as it is; 0x6666 XORs it onto the white bitmap, which inverts it, so
  // either way a 0 marks where the source goes.
  ROP4 maskRop = rop4 == kRop4SourceWhereMask ? kRop4Copy : kRop4InvertOnto;
  if (!EngBitBlt(bitmap.get(), mask, nullptr, nullptr, nullptr, &all, &from, nullptr, nullptr, nullptr, maskRop)) {
    return 0;
  }
  if (SelectRop(pdev, kRop3Paint) == 0) return 0;
  // The destination is kept, while the source becomes the whole temporary bitmap, which has the
  // image's source extent.
  ImagePlace at = destination;
  at.sourceX = 0;
  at.sourceY = 0;
  at.sourceWidth = static_cast<uint32_t>(width);
  at.rows = static_cast<uint32_t>(height);
  if (EmitImage(pdev, at, kImageCodeMono, bitmap.get(), nullptr) == 0) return 0;
  // AND stays selected for the source image that follows, so the caller must emit that image next.
  return SelectRop(pdev, kRop3And);
}

// The solid slot filled for the brush-less ROPs: black or white on white.
RealizedBrush* SolidSlot(TplxPdev* pdev, uint32_t color) {
  // The PDEV has one solid slot, and each call overwrites it, so an earlier result of this
  // function changes too.
  RealizedBrush* slot = &pdev->solidBrush;
  slot->kind = kBrushSolid;
  slot->originX = 0;
  slot->originY = 0;
  slot->hostIcm = 0;
  slot->color1 = color;
  slot->color2 = kWhite;
  return slot;
}

uint32_t BrushHostFlag(const BRUSHOBJ* brush) {
  return brush != nullptr && (brush->flColorType & BR_HOST_ICM) != 0 ? 1 : 0;
}

// The clip region as span records in place of clip and rectangle, when
// the curve-limit switch is on and the complex clip's path is over the
// limit. 1 when the spans went out.
int FillClipSpans(TplxPdev* pdev, CLIPOBJ* clip, RECTL* targetRect) {
  // Only a complex clip can have spans; a rectangular or trivial clip falls back to the clip and
  // rectangle records.
  if (pdev->curveLimit == 0 || clip == nullptr || clip->iDComplexity != DC_COMPLEX) return 0;
  PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
  if (path == nullptr) return 0;
  int sent = 0;
  // Spans are written only when the path cannot be sent as a clip and clipping could be set up
  // without a clip object.
  if (CanSendClipPath(pdev, path) == 0 && SetupClipping(pdev, nullptr) != kClipFailed) {
    sent = WriteClipPath(&pdev->stream, clip, targetRect) != nullptr ? 1 : 0;
  }
  // The path is deleted whether or not the spans went out.
  EngDeletePath(path);
  return sent;
}

// A brush operation: brush, colour, background mode and ROP of the rop4,
// then one fill rectangle (or the clip's spans).
BOOL BrushBlit(TplxPdev* pdev, SURFOBJ* target, CLIPOBJ* clip, RECTL* targetRect, BRUSHOBJ* brush,
               POINTL* brushOrigin, ROP4 rop4) {
  // The low byte of the rop4 is the foreground ROP3.
  auto foreground = static_cast<uint8_t>(rop4);
  RealizedBrush* realized = nullptr;
  // Blackness and whiteness need no brush, and neither does a brush-less DSTINVERT, which takes a
  // white slot.
  if (foreground == kRop3Blackness || foreground == kRop3Whiteness) {
    realized = SolidSlot(pdev, foreground == kRop3Blackness ? 0 : kWhite);
  } else if (foreground == kRop3DstInvert && brush == nullptr) {
    realized = SolidSlot(pdev, kWhite);
  } else {
    realized = GetRealizedBrush(pdev, target, brush, brushOrigin);
  }
  if (SelectBrush(pdev, realized) == 0) return FALSE;

  ColorState state{};
  // The state starts from the rop4's mix; the realized brush's colours then replace the colours it
  // set.
  MakeSolidColorState(pdev, Rop4ToMix(rop4), &state, 0);
  state.foregroundColor = realized->color1;
  state.backgroundColor = realized->color2;
  state.kind = kDrawingFill;
  SwapStateColors(&state);
  state.hostIcm = BrushHostFlag(brush);
  if (SelectColor(pdev, &state) == 0) return FALSE;
  if (SelectBackgroundMode(pdev, static_cast<uint8_t>(state.backgroundMode)) == 0) return FALSE;
  // The ROP3 goes through the mix table and back, so the ROP sent is the one that matches the mix.
  if (SelectRop(pdev, MixToRop3(Rop3ToMixTable[foreground])) == 0) return FALSE;

  if (FillClipSpans(pdev, clip, targetRect) != 0) return TRUE;
  if (SetupClipping(pdev, clip) == kClipFailed) return FALSE;
  // The target rectangle serves as both the bounds and the rectangle of the single fill record.
  return EmitRectRecord(&pdev->stream, targetRect, targetRect, kRectFill) != nullptr ? TRUE : FALSE;
}

// The attributes of a source blit: the brush when there is one, its
// colours (white on white without one), the background mode of rop4 bits
// 8-15, and the ROP (SRCCOPY for 0xCCAA without a mask, else the
// foreground ROP3), before or after the colour.
int SelectSourceState(TplxPdev* pdev, SURFOBJ* target, BRUSHOBJ* brush, POINTL* brushOrigin, SURFOBJ* mask,
                      ROP4 rop4, bool ropBeforeColor) {
  ColorState state{};
  state.foregroundMix = kMixNop;
  // Without a brush nothing is selected as a brush, and both colours stay white.
  RealizedBrush* realized = brush != nullptr ? GetRealizedBrush(pdev, target, brush, brushOrigin) : nullptr;
  if (realized != nullptr && SelectBrush(pdev, realized) == 0) return 0;
  state.foregroundColor = realized != nullptr ? realized->color1 : kWhite;
  state.backgroundColor = realized != nullptr ? realized->color2 : kWhite;
  // For example, 0xAACC has the high byte 0xAA and is transparent, while 0xCCCC is opaque.
  uint8_t mode = static_cast<uint8_t>(rop4 >> 8) == kRop3Nop ? kModeTransparent : kModeOpaque;
  state.backgroundMode = mode;
  if (SelectBackgroundMode(pdev, mode) == 0) return 0;
  // 0xCCAA without a mask has nothing to select by, so plain SRCCOPY is sent; otherwise the low
  // byte is used, 0xCC for 0xAACC.
  uint8_t rop3 = rop4 == kRop4SourceWhereNoMask && mask == nullptr ? kRop3Copy : static_cast<uint8_t>(rop4);
  // DrvBitBlt selects the ROP before the colour and DrvStretchBltROP after it; the flag keeps each
  // order.
  if (ropBeforeColor && SelectRop(pdev, rop3) == 0) return 0;
  SwapStateColors(&state);
  state.kind = kDrawingBlit;
  state.hostIcm = BrushHostFlag(brush);
  if (SelectColor(pdev, &state) == 0) return 0;
  if (!ropBeforeColor && SelectRop(pdev, rop3) == 0) return 0;
  return 1;
}

}  // namespace

int BitBltCore(TplxPdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* brushOrigin, RECTL* targetRect,
               POINTL* sourcePoint, SURFOBJ* mask, POINTL* maskPoint, ROP4 rop4) {
  if (pdev == nullptr || targetRect == nullptr || source == nullptr || sourcePoint == nullptr) return 0;
  // Only an engine bitmap has pixels to read.
  if (!IsEngineBitmap(source)) return 0;
  // The destination extents keep their sign, and the source extent is the whole bitmap, which is
  // sent as it lies when no temporary bitmap is needed.
  ImagePlace at{targetRect->left,
                targetRect->top,
                ToInt32(int64_t{targetRect->right} - targetRect->left),
                ToInt32(int64_t{targetRect->bottom} - targetRect->top),
                sourcePoint->x,
                sourcePoint->y,
                static_cast<uint32_t>(std::max<LONG>(source->sizlBitmap.cx, 0)),
                static_cast<uint32_t>(std::max<LONG>(source->sizlBitmap.cy, 0))};
  const ImageFormat& format = ImageFormatOf(source->iBitmapFormat);
  uint32_t flags = format.code | kImageFlagSource | HostIcmFlag(xlate);
  bool masked = IsMaskedRop(rop4, mask);
  // A direct send needs a format that needs no conversion, packed rows, no mask and a target of
  // the bitmap's exact size; for example, a 100 by 50 packed bitmap onto a 100 by 50 target goes
  // out unchanged from sourcePoint.
  bool temporary = format.convert || !HasPackedRows(source, format) || masked ||
                   int64_t{at.width} != source->sizlBitmap.cx || int64_t{at.height} != source->sizlBitmap.cy;
  // Absolute extents, so a flipped target rectangle still gives a temporary bitmap of positive
  // size.
  int32_t width = Magnitude(at.width);
  int32_t height = Magnitude(at.height);
  if (temporary) {
    at.sourceX = 0;
    at.sourceY = 0;
    at.sourceWidth = static_cast<uint32_t>(width);
    at.rows = static_cast<uint32_t>(height);
  }
  // A zero extent counts as success without any record.
  if (at.sourceWidth == 0 || at.rows == 0) return 1;  // nothing to draw

  // The mask pass runs first, so the AND ROP it leaves applies to the source image sent below.
  if (masked && SendMask(pdev, mask, maskPoint, rop4, width, height, at) == 0) return 0;
  TempBitmap bitmap;
  if (temporary) {
    if (bitmap.Make(pdev, width, height, format.tempFormat) == nullptr) return 0;
    RECTL all{0, 0, width, height};
    XLATEOBJ* into = XlateInto(xlate, format, source);
    if (masked) {
      // Erasing to white first means the area the mask leaves out stays white, and the AND onto
      // the target then leaves it unchanged.
      if (!EngEraseSurface(bitmap.get(), &all, kWhite)) return 0;
      if (!EngBitBlt(bitmap.get(), source, mask, nullptr, into, &all, sourcePoint, maskPoint, nullptr, brushOrigin,
                     rop4)) {
        return 0;
      }
    } else if (!EngBitBlt(bitmap.get(), source, nullptr, nullptr, into, &all, sourcePoint, nullptr, nullptr, nullptr,
                          kRop4Copy)) {
      return 0;
    }
  }
  return EmitWithPalette(pdev, xlate, format, at, flags, temporary ? bitmap.get() : source);
}

int CopyBitsCore(TplxPdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* sourcePoint, RECTL* targetRect) {
  if (pdev == nullptr || targetRect == nullptr || source == nullptr || sourcePoint == nullptr) return 0;
  if (!IsEngineBitmap(source)) return 0;
  // The rectangle is normalised, so the image always lands at the top-left corner with positive
  // extents.
  ImagePlace at{std::min(targetRect->left, targetRect->right),
                std::min(targetRect->top, targetRect->bottom),
                Magnitude(int64_t{targetRect->right} - targetRect->left),
                Magnitude(int64_t{targetRect->bottom} - targetRect->top),
                0,
                0,
                0,
                0};
  int32_t bitmapWidth = Magnitude(source->sizlBitmap.cx);
  int32_t bitmapHeight = Magnitude(source->sizlBitmap.cy);
  const ImageFormat& format = ImageFormatOf(source->iBitmapFormat);
  bool temporary = format.convert || !HasPackedRows(source, format);
  // A target of another size than the bitmap is scaled: 24-bit bitmaps first try the bitmap
  // records, and everything else goes through a temporary bitmap.
  if (at.width != bitmapWidth || at.height != bitmapHeight) {
    if (source->iBitmapFormat == BMF_24BPP && source->sizlBitmap.cx > 0 && source->sizlBitmap.cy > 0 &&
        WriteBitmapRecords(pdev, source, sourcePoint, targetRect) != nullptr) {
      return 1;
    }
    temporary = true;
  }
  TempBitmap bitmap;
  if (temporary) {
    // The copy is cut to what lies in the source past sourcePoint: a 100-wide bitmap with x at 80
    // and a 50-wide target gives 20.
    at.width = ToInt32(std::min<int64_t>(at.width, int64_t{bitmapWidth} - sourcePoint->x));
    at.height = ToInt32(std::min<int64_t>(at.height, int64_t{bitmapHeight} - sourcePoint->y));
    if (at.width <= 0 || at.height <= 0) return 1;  // nothing of the source lies there
    if (bitmap.Make(pdev, at.width, at.height, format.tempFormat) == nullptr) return 0;
    RECTL all{0, 0, at.width, at.height};
    if (!EngCopyBits(bitmap.get(), source, nullptr, XlateInto(xlate, format, source), &all, sourcePoint)) return 0;
  }
  if (at.width == 0 || at.height == 0) return 1;
  at.sourceWidth = static_cast<uint32_t>(at.width);
  at.rows = static_cast<uint32_t>(at.height);
  // Unlike BitBltCore, the source flag is not set here.
  uint32_t flags = format.code | HostIcmFlag(xlate);
  return EmitWithPalette(pdev, xlate, format, at, flags, temporary ? bitmap.get() : source);
}

int StretchBltCore(TplxPdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, COLORADJUSTMENT* adjustment,
                   POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect, SURFOBJ* mask, POINTL* maskPoint,
                   ROP4 rop4) {
  if (pdev == nullptr || targetRect == nullptr || sourceRect == nullptr || source == nullptr) return 0;
  if (!IsEngineBitmap(source)) return 0;
  LONG bitmapWidth = std::max<LONG>(source->sizlBitmap.cx, 0);
  LONG bitmapHeight = std::max<LONG>(source->sizlBitmap.cy, 0);
  // The source rectangle is clamped into the bitmap: left -5 and right 120 on a 100-wide bitmap
  // give 0 to 100.
  RECTL clamped{std::clamp<LONG>(sourceRect->left, 0, bitmapWidth), std::clamp<LONG>(sourceRect->top, 0, bitmapHeight),
                std::clamp<LONG>(sourceRect->right, 0, bitmapWidth),
                std::clamp<LONG>(sourceRect->bottom, 0, bitmapHeight)};
  int32_t destWidth = ToInt32(int64_t{targetRect->right} - targetRect->left);
  int32_t destHeight = ToInt32(int64_t{targetRect->bottom} - targetRect->top);
  // The source extent can be negative when the source rectangle is inverted; imageWidth takes its
  // magnitude.
  int32_t sourceWidth = clamped.right - clamped.left;
  int32_t sourceHeight = clamped.bottom - clamped.top;
  ImagePlace at{std::min(targetRect->left, targetRect->right),
                std::min(targetRect->top, targetRect->bottom),
                Magnitude(destWidth),
                Magnitude(destHeight),
                clamped.left,
                clamped.top,
                0,
                0};
  const ImageFormat& format = ImageFormatOf(source->iBitmapFormat);
  bool masked = IsMaskedRop(rop4, mask);
  bool wholeBitmap = clamped.left == 0 && clamped.top == 0 && clamped.right == bitmapWidth &&
                     clamped.bottom == bitmapHeight;
  // A partial source rectangle, a mirrored destination or a mask also forces a temporary bitmap,
  // because a direct send uses the whole bitmap from its origin.
  bool temporary = format.convert || !HasPackedRows(source, format) || !wholeBitmap || destWidth < 0 ||
                   destHeight < 0 || masked;
  int32_t imageWidth = Magnitude(sourceWidth);
  int32_t imageHeight = Magnitude(sourceHeight);
  bool deepSource = source->iBitmapFormat == BMF_24BPP || source->iBitmapFormat == BMF_32BPP;
  // Both the sent flag and the last ROP are checked, so this holds only when SRCCOPY was really
  // the last ROP selected.
  bool lastRopCopy = pdev->sent.rop != 0 && pdev->sent.lastRop == kRop3Copy;
  // Under direct images, a deep source drawn smaller is first reduced by the engine into a bitmap
  // of the destination's size: 400 by 400 onto 100 by 100 gives a 100 by 100 bitmap.
  if (pdev->directImage != 0 && lastRopCopy && deepSource && destWidth != 0 && destHeight != 0 &&
      sourceWidth != 0 && sourceHeight != 0 && (at.width < imageWidth || at.height < imageHeight)) {
    temporary = true;
    imageWidth = at.width;
    imageHeight = at.height;
  }
  if (imageWidth == 0 || imageHeight == 0 || at.width == 0 || at.height == 0) return 1;  // nothing to draw
  uint32_t flags = format.code | HostIcmFlag(xlate);
  XLATEOBJ* into = XlateInto(xlate, format, source);

  TempBitmap bitmap;
  if (masked) {
    // The masked path stretches at the image's extent into an unmirrored rectangle and erases to
    // white first, like BitBltCore's masked path.
    if (SendMask(pdev, mask, maskPoint, rop4, imageWidth, imageHeight, at) == 0) return 0;
    if (bitmap.Make(pdev, imageWidth, imageHeight, format.tempFormat) == nullptr) return 0;
    RECTL all{0, 0, imageWidth, imageHeight};
    if (!EngEraseSurface(bitmap.get(), &all, kWhite)) return 0;
    if (!EngStretchBltROP(bitmap.get(), source, mask, nullptr, into, adjustment, halftoneOrigin, &all, &clamped,
                          maskPoint, COLORONCOLOR, nullptr, rop4)) {
      return 0;
    }
  } else if (temporary) {
    // The place inside the bitmap, mirrored for a negative extent.
    auto placeIn = [&](int32_t width, int32_t height) {
      // A negative extent swaps the rectangle's edges: destWidth -100 with width 100 gives left
      // 100 and right 0, so the engine mirrors the image.
      return RECTL{destWidth < 0 ? width : 0, destHeight < 0 ? height : 0, destWidth < 0 ? 0 : width,
                   destHeight < 0 ? 0 : height};
    };
    if (bitmap.Make(pdev, imageWidth, imageHeight, format.tempFormat) == nullptr) {
      // When no bitmap of full size can be had, 8-, 24- and 32-bit sources are written stretched
      // directly, with the palette's entry count, paletteBytes / 3, checked for a grey ramp.
      bool direct = source->iBitmapFormat == BMF_24BPP || source->iBitmapFormat == BMF_32BPP ||
                    source->iBitmapFormat == BMF_8BPP;
      if (direct && source->sizlBitmap.cx > 0 && source->sizlBitmap.cy > 0) {
        int greyRamp = IsGreyRamp(xlate, format.paletteBytes / 3);
        return WriteStretchedImage(pdev, xlate, source, targetRect, &clamped, greyRamp) != nullptr ? 1 : 0;
      }
      // Each divisor is tried until a bitmap is made; the image is then sent reduced and flagged,
      // and an extent that divides to 0 fails the call.
      for (int divisor = kFirstDivisor; divisor <= kLastDivisor && bitmap.get() == nullptr; ++divisor) {
        int32_t width = imageWidth / divisor;
        int32_t height = imageHeight / divisor;
        if (width == 0 || height == 0) return 0;
        if (bitmap.Make(pdev, width, height, format.tempFormat) != nullptr) {
          imageWidth = width;
          imageHeight = height;
          flags |= kImageFlagReduced;
        }
      }
      if (bitmap.get() == nullptr) return 0;
    }
    RECTL place = placeIn(imageWidth, imageHeight);
    if (!EngStretchBlt(bitmap.get(), source, nullptr, nullptr, into, adjustment, halftoneOrigin, &place, &clamped,
                       nullptr, COLORONCOLOR)) {
      return 0;
    }
  }
  if (temporary) {
    at.sourceX = 0;
    at.sourceY = 0;
  }
  // Without a temporary bitmap the whole bitmap goes out, since wholeBitmap held and the source
  // position is 0.
  at.sourceWidth = static_cast<uint32_t>(temporary ? imageWidth : bitmapWidth);
  at.rows = static_cast<uint32_t>(temporary ? imageHeight : bitmapHeight);
  return EmitWithPalette(pdev, xlate, format, at, flags, temporary ? bitmap.get() : source);
}

BOOL APIENTRY DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                        RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                        POINTL* brushOrigin, ROP4 rop4) {
  TplxPdev* pdev = PdevOfSurface(target);
  EntryCheck check = CheckEntry(pdev);
  // A PDEV that skips drawing reports success to the engine.
  if (check != EntryCheck::kGo) return check == EntryCheck::kSkip ? TRUE : FALSE;
  // In raster mode the engine draws everything onto the surface itself.
  if (pdev->rasterMode != 0) {
    return EngBitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin, rop4);
  }
  // Only the low 16 bits of the rop4 are used.
  rop4 &= 0xFFFF;
  // 0xAAAA leaves the target as it is, so there is nothing to send.
  if (rop4 == kRop4LeaveTarget) return TRUE;
  if (targetRect == nullptr) return FALSE;
  auto foreground = static_cast<uint8_t>(rop4);
  // Without a source, or with a ROP3 that ignores the source, only the brush path runs.
  if (source == nullptr || foreground == kRop3Blackness || foreground == kRop3Whiteness) {
    return BrushBlit(pdev, target, clip, targetRect, brush, brushOrigin, rop4);
  }
  if (SelectSourceState(pdev, target, brush, brushOrigin, mask, rop4, true) == 0) return FALSE;
  // Clipping is set after the state, just before the image records.
  if (SetupClipping(pdev, clip) == kClipFailed) return FALSE;
  return BitBltCore(pdev, xlate, source, brushOrigin, targetRect, sourcePoint, mask, maskPoint, rop4) != 0 ? TRUE
                                                                                                            : FALSE;
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                          POINTL* sourcePoint) {
  if (target == nullptr || source == nullptr || targetRect == nullptr) return FALSE;
  // Nothing is read back from the device: the copy is white.
  if (!IsEngineBitmap(source)) return EngEraseSurface(target, targetRect, kEraseWhite);
  // Only a device surface goes on to the PDEV.
  if (target->iType != STYPE_DEVICE) return FALSE;
  TplxPdev* pdev = PdevOfSurface(target);
  EntryCheck check = CheckEntry(pdev);
  if (check != EntryCheck::kGo) return check == EntryCheck::kSkip ? TRUE : FALSE;
  if (SelectRop(pdev, kRop3Copy) == 0) return FALSE;
  if (SetupClipping(pdev, clip) == kClipFailed) return FALSE;
  return CopyBitsCore(pdev, xlate, source, sourcePoint, targetRect) != 0 ? TRUE : FALSE;
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                            COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                            RECTL* sourceRect, POINTL* maskPoint, ULONG mode) {
  TplxPdev* pdev = PdevOfSurface(target);
  EntryCheck check = CheckEntry(pdev);
  if (check != EntryCheck::kGo) return check == EntryCheck::kSkip ? TRUE : FALSE;
  if (pdev->rasterMode != 0) {
    // A monochrome PDEV in raster mode always halftones, whatever mode was passed.
    ULONG engineMode = IsMonochromePdev(pdev) ? HALFTONE : mode;
    return EngStretchBlt(target, source, mask, clip, xlate, adjustment, halftoneOrigin, targetRect, sourceRect,
                         maskPoint, engineMode);
  }
  if (!IsEngineBitmap(source)) return FALSE;
  if (pdev->oneBitSurface != 0 && IsMonochromePdev(pdev)) {
    // The engine halftones onto the one-bit device surface.
    COLORADJUSTMENT neutral{sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
    return EngStretchBlt(target, source, mask, clip, xlate, adjustment != nullptr ? adjustment : &neutral,
                         halftoneOrigin, targetRect, sourceRect, maskPoint, HALFTONE);
  }
  if (SetupClipping(pdev, clip) == kClipFailed) return FALSE;
  if (SelectRop(pdev, kRop3Copy) == 0) return FALSE;
  // With a mask, the source goes where the mask is 0, so the mask pass precedes the image.
  ROP4 rop4 = mask != nullptr ? kRop4SourceWhereNoMask : kRop4Copy;
  return StretchBltCore(pdev, xlate, source, adjustment, halftoneOrigin, targetRect, sourceRect, mask, maskPoint,
                        rop4) != 0
             ? TRUE
             : FALSE;
}

BOOL APIENTRY DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                               COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                               RECTL* sourceRect, POINTL* maskPoint, ULONG /*mode*/, BRUSHOBJ* brush, ROP4 rop4) {
  TplxPdev* pdev = PdevOfSurface(target);
  EntryCheck check = CheckEntry(pdev);
  if (check != EntryCheck::kGo) return check == EntryCheck::kSkip ? TRUE : FALSE;
  if (!IsEngineBitmap(source)) return FALSE;
  // As in DrvBitBlt, only the low 16 bits of the rop4 are used; the mode parameter is not read,
  // and there is no brush origin.
  rop4 &= 0xFFFF;
  // Here the ROP follows the colour, the reverse of DrvBitBlt's order.
  if (SelectSourceState(pdev, target, brush, nullptr, mask, rop4, false) == 0) return FALSE;
  if (SetupClipping(pdev, clip) == kClipFailed) return FALSE;
  return StretchBltCore(pdev, xlate, source, adjustment, halftoneOrigin, targetRect, sourceRect, mask, maskPoint,
                        rop4) != 0
             ? TRUE
             : FALSE;
}
