// The engine's blits: on bitmaps they draw through the raster core; a
// device surface has no pixels the engine could touch, so a call that
// targets one is handed to the surface's driver as a simpler call it hooked
// (a stretch becomes a copy of a prepared bitmap), and a call that would
// read one fails unless its driver hooked DrvCopyBits.
#include <algorithm>

#include "gdi/engine_objects.h"
#include "gdi/engine_state.h"
#include "gdi/raster_blt.h"
#include "gdi/raster_rop.h"
#include "gdi/raster_stretch.h"
#include "win/kernel.h"

using standin::EngineFault;
using standin::engine::BitmapOf;
using standin::engine::CallRecord;
using standin::engine::EngineMutex;
using standin::engine::ReportMisuse;
using standin::engine::Surface;
namespace raster = standin::raster;

namespace {

// The low and high bytes are equal, so any call made with this ROP counts as unmasked. It is also
// the only ROP for which a hooked DrvCopyBits is chosen in place of DrvBitBlt.
constexpr ULONG kSrcCopy4 = 0xCCCC;

// A null surface is not a device surface, so callers check for null on their own; any non-null
// surface whose type is not STYPE_BITMAP is one.
bool IsDeviceSurface(const SURFOBJ* so) { return so != nullptr && so->iType != STYPE_BITMAP; }

// Swaps reversed edges so that left <= right and top <= bottom; e.g. {10, 5, 2, 9} becomes {2, 5,
// 10, 9}. Fills and intersections then cover the intended area even when the rectangle was given
// inverted.
RECTL Ordered(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

// v - by, saturated to the range of LONG.
LONG Shifted(LONG v, LONG by) { return static_cast<LONG>(std::clamp<int64_t>(int64_t(v) - by, INT32_MIN, INT32_MAX)); }

// Hooks and device of a surface the engine made (0 and null otherwise).
void HooksOf(const SURFOBJ* so, FLONG* hooks, HDEV* hdev) {
  // The lookup runs under the engine mutex, and its results are copied out so that callers can
  // call the driver after the lock is released.
  std::lock_guard<std::mutex> lock(EngineMutex());
  // A surface that is not associated with a device yields hooks of 0 but still yields its hdev, so
  // no driver call is chosen for it.
  Surface* s = standin::engine::SurfaceOfObject(so);
  *hooks = s != nullptr && s->associated ? s->hooks : 0;
  *hdev = s != nullptr ? s->obj.hdev : nullptr;
}

// Driver entry points entered from the engine on this thread; an entry
// that calls back into the engine in a way that would enter itself again
// is refused instead of recursing without end.
thread_local std::vector<ULONG> t_driverCalls;

// The entry index is pushed only when this thread does not already hold it, and the destructor
// pops only in that case. Because guards nest on the stack, each pop removes that guard's own
// index. A second guard for the same index, made while the first is alive, reports entered() as
// false.
struct DriverCallGuard {
  explicit DriverCallGuard(ULONG index) {
    entered_ = std::find(t_driverCalls.begin(), t_driverCalls.end(), index) == t_driverCalls.end();
    if (entered_) t_driverCalls.push_back(index);
  }
  ~DriverCallGuard() {
    if (entered_) t_driverCalls.pop_back();
  }
  bool entered() const { return entered_; }

 private:
  bool entered_;
};

// Returns FALSE when the device has no DrvCopyBits. It also returns FALSE when this thread is
// already inside DrvCopyBits from the engine, e.g. when that DrvCopyBits calls EngCopyBits on a
// device surface that hooks copies.
BOOL CallDrvCopyBits(HDEV hdev, SURFOBJ* trg, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* rect,
                     POINTL* point) {
  auto fn = reinterpret_cast<PFN_DrvCopyBits>(standin::engine::DeviceFunction(hdev, INDEX_DrvCopyBits));
  if (fn == nullptr) return FALSE;
  DriverCallGuard guard(INDEX_DrvCopyBits);
  // The guard lives until this function returns, so the index stays pushed for the whole driver
  // call.
  if (!guard.entered()) {
    ReportMisuse("DrvCopyBits", reinterpret_cast<uintptr_t>(trg), "driver entry re-entered through the engine");
    return FALSE;
  }
  return fn(trg, src, clip, xlate, rect, point);
}

// Works like CallDrvCopyBits, but the two entries are guarded separately, so DrvBitBlt can still
// reach DrvCopyBits through the engine, and the reverse.
BOOL CallDrvBitBlt(HDEV hdev, SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* rect,
                   POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  auto fn = reinterpret_cast<PFN_DrvBitBlt>(standin::engine::DeviceFunction(hdev, INDEX_DrvBitBlt));
  if (fn == nullptr) return FALSE;
  DriverCallGuard guard(INDEX_DrvBitBlt);
  if (!guard.entered()) {
    ReportMisuse("DrvBitBlt", reinterpret_cast<uintptr_t>(trg), "driver entry re-entered through the engine");
    return FALSE;
  }
  return fn(trg, src, mask, clip, xlate, rect, srcPoint, maskPoint, brush, brushOrigin, rop4);
}

// A bitmap made for one call and deleted with this holder.
class TempBitmap {
 public:
  // If the surface cannot be made, surface_ stays null and obj() returns null; callers must check
  // for that before drawing.
  TempBitmap(SIZEL size, ULONG format) {
    std::lock_guard<std::mutex> lock(EngineMutex());
    surface_ = standin::engine::NewBitmapSurface(size, 0, format, BMF_TOPDOWN, nullptr);
  }
  // The destructor takes EngineMutex itself, so a TempBitmap must never be destroyed while its
  // owner holds that non-recursive mutex.
  ~TempBitmap() {
    if (surface_ == nullptr) return;
    std::lock_guard<std::mutex> lock(EngineMutex());
    standin::engine::DestroySurface(surface_);
  }
  // Copies are deleted because a copy would destroy the same surface twice.
  TempBitmap(const TempBitmap&) = delete;
  TempBitmap& operator=(const TempBitmap&) = delete;
  SURFOBJ* obj() { return surface_ != nullptr ? &surface_->obj : nullptr; }

 private:
  Surface* surface_ = nullptr;
};

// The solid or pattern brush a ROP needs; false when it needs one that
// cannot be had.
bool BrushFor(ULONG rop4, bool masked, BRUSHOBJ* pbo, ULONG format, POINTL* origin, raster::Brush* brush,
              std::vector<ULONG>* storage, bool* have) {
  // The low byte is the ROP used where the mask is 1 or where there is no mask; the high byte is
  // used where the mask is 0.
  BYTE fg = static_cast<BYTE>(rop4);
  BYTE bg = static_cast<BYTE>(rop4 >> 8);
  // For an unmasked call the high byte is ignored.
  bool needed = raster::RopUsesPattern(fg) || (masked && raster::RopUsesPattern(bg));
  *have = false;
  // *have stays false when no pattern is used, so callers pass a null brush instead of an empty
  // one.
  if (!needed) return true;
  POINTL o = origin != nullptr ? *origin : POINTL{0, 0};
  // A null BRUSHOBJ, or a pattern brush the engine cannot find, makes the whole blit fail.
  if (!standin::engine::BrushOf(pbo, format, o, brush, storage)) return false;
  *have = true;
  return true;
}

// Stretches onto a device surface: the source (and mask) are drawn at the
// target's size into bitmaps of the device's format, which the driver then
// receives as a copy or, for other ROPs or a mask, as a block transfer.
BOOL StretchOntoDevice(SURFOBJ* dest, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, POINTL* htOrigin,
                       RECTL* destRect, RECTL* srcRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush,
                       POINTL* brushOrigin, ROP4 rop4) {
  FLONG hooks = 0;
  HDEV hdev = nullptr;
  HooksOf(dest, &hooks, &hdev);
  raster::Bitmap source;
  // Only a bitmap source can be stretched; Stretch has already refused device sources.
  if (src == nullptr || !BitmapOf(src, &source)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL wanted = Ordered(*destRect);
  RECTL bounds{0, 0, dest->sizlBitmap.cx, dest->sizlBitmap.cy};
  RECTL r;
  // A destination that misses the device surface is finished: the function returns TRUE and
  // nothing is sent to the driver.
  if (!raster::IntersectRect(wanted, bounds, &r)) return TRUE;
  // r is the visible part of the destination, and the temporary image covers only r, so a huge or
  // mostly off-surface destination costs only the overlap.
  SIZEL size{r.right - r.left, r.bottom - r.top};

  TempBitmap image(size, dest->iBitmapFormat);
  if (image.obj() == nullptr) return FALSE;
  raster::Bitmap imageBits;
  BitmapOf(image.obj(), &imageBits);
  raster::Translation translation = standin::engine::TranslationOf(xlate);
  raster::StretchArgs a;
  // The destination rectangle is moved into the image's coordinates but keeps its orientation and
  // extent, so the stretch ratio and any flip do not change. E.g. destRect {30, 10, 130, 60} on a
  // 100x100 surface gives r {30, 10, 100, 60}, a 70x50 image and a targetRect of {0, 0, 100, 50}.
  // Shifted saturates so that extreme values cannot overflow.
  a.target = &imageBits;
  a.targetRect = RECTL{Shifted(destRect->left, r.left), Shifted(destRect->top, r.top), Shifted(destRect->right, r.left),
                       Shifted(destRect->bottom, r.top)};
  a.source = &source;
  a.sourceRect = *srcRect;
  a.translation = &translation;
  a.mode = mode;
  // Only the halftone origin's position modulo the dither's 8 pixels counts.
  POINTL ht = htOrigin != nullptr ? *htOrigin : POINTL{0, 0};
  // Shifted by r so the dither lines up with where the image lands. % on a negative int64 keeps
  // its sign, e.g. ht.x 0 with r.left 13 gives -5.
  a.halftoneOrigin =
      POINTL{static_cast<LONG>((int64_t(ht.x) - r.left) % 8), static_cast<LONG>((int64_t(ht.y) - r.top) % 8)};
  // The image is a plain copy of the source; the caller's ROP, brush and mask are applied later by
  // the driver.
  a.rop4 = kSrcCopy4;
  // The caller's clip is not used while the image is drawn; it is handed to the driver together
  // with the image.
  raster::StretchBlt(a, raster::Clip{});

  // The mask, stretched alike, travels beside the image.
  std::unique_ptr<TempBitmap> maskImage;
  BYTE fg = static_cast<BYTE>(rop4);
  BYTE bg = static_cast<BYTE>(rop4 >> 8);
  raster::Bitmap maskBits;
  // A mask is stretched only when the ROP's two bytes differ, because with equal bytes it could
  // not change the result.
  if (mask != nullptr && fg != bg && BitmapOf(mask, &maskBits)) {
    maskImage = std::make_unique<TempBitmap>(size, BMF_1BPP);
    if (maskImage->obj() == nullptr) return FALSE;
    raster::Bitmap stretchedMask;
    BitmapOf(maskImage->obj(), &stretchedMask);
    // Starts from the image's arguments so the mask gets the same target rectangle and halftone
    // origin.
    raster::StretchArgs m = a;
    m.target = &stretchedMask;
    m.source = &maskBits;
    POINTL mp = maskPoint != nullptr ? *maskPoint : POINTL{0, 0};
    LONG sw = srcRect->right - srcRect->left;
    LONG sh = srcRect->bottom - srcRect->top;
    // The mask is read with the source rectangle's extent placed at maskPoint, so mask and image
    // stretch by the same ratio. E.g. srcRect {5, 5, 25, 15} with maskPoint (0, 0) reads the mask
    // at {0, 0, 20, 10}.
    m.sourceRect = RECTL{mp.x, mp.y, mp.x + sw, mp.y + sh};
    // 1 bpp goes to 1 bpp with no translation, and COLORONCOLOR keeps the mask bits unblended.
    m.translation = nullptr;
    m.mode = COLORONCOLOR;
    raster::StretchBlt(m, raster::Clip{});
  }

  // The image and the mask both start at (0, 0) because they were drawn to cover exactly r on the
  // target.
  POINTL origin{0, 0};
  // A plain copy goes to DrvCopyBits when it is hooked. The translation is null because the image
  // is already in the device's format.
  if (rop4 == kSrcCopy4 && (hooks & HOOK_COPYBITS)) {
    return CallDrvCopyBits(hdev, dest, image.obj(), clip, nullptr, &r, &origin);
  }
  if (hooks & HOOK_BITBLT) {
    return CallDrvBitBlt(hdev, dest, image.obj(), maskImage ? maskImage->obj() : nullptr, clip, nullptr, &r, &origin,
                         &origin, brush, brushOrigin, rop4);
  }
  SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}

// Shared by EngStretchBlt and EngStretchBltROP; every exit records its result in rec.
BOOL Stretch(SURFOBJ* dest, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, POINTL* htOrigin,
             RECTL* destRect, RECTL* srcRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, POINTL* brushOrigin,
             ROP4 rop4, CallRecord& rec) {
  if (dest == nullptr || src == nullptr || destRect == nullptr || srcRect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  if (IsDeviceSurface(src)) {
    // Nothing can be read back from a device.
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  if (IsDeviceSurface(dest)) {
    BOOL done = StretchOntoDevice(dest, src, mask, clip, xlate, htOrigin, destRect, srcRect, maskPoint, mode, brush,
                                  brushOrigin, rop4);
    rec.Arg("result", done);
    return done;
  }
  raster::Bitmap target, source, maskBits;
  if (!BitmapOf(dest, &target) || !BitmapOf(src, &source)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  // As in EngBitBlt, the mask counts only when the ROP's bytes differ, and then it must be a
  // readable bitmap.
  bool masked = mask != nullptr && static_cast<BYTE>(rop4) != static_cast<BYTE>(rop4 >> 8);
  if (masked && !BitmapOf(mask, &maskBits)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  raster::Brush rbrush;
  std::vector<ULONG> storage;
  bool haveBrush = false;
  // The pattern is read in the target's format, and storage owns its pixels for as long as rbrush
  // is used below.
  if (!BrushFor(rop4, masked, brush, target.format, brushOrigin, &rbrush, &storage, &haveBrush)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  raster::Translation translation = standin::engine::TranslationOf(xlate);
  raster::StretchArgs a;
  a.target = &target;
  a.targetRect = *destRect;
  a.source = &source;
  a.sourceRect = *srcRect;
  a.translation = &translation;
  a.mask = masked ? &maskBits : nullptr;
  a.maskPoint = maskPoint != nullptr ? *maskPoint : POINTL{0, 0};
  a.brush = haveBrush ? &rbrush : nullptr;
  a.rop4 = rop4;
  a.mode = mode;
  a.halftoneOrigin = htOrigin != nullptr ? *htOrigin : POINTL{0, 0};
  // Unlike the device path, the caller's clip applies directly here.
  bool ok = raster::StretchBlt(a, standin::engine::ClipOf(clip));
  if (!ok) SetLastError(ERROR_INVALID_PARAMETER);
  rec.Arg("result", ok ? TRUE : FALSE);
  return ok ? TRUE : FALSE;
}

}  // namespace

BOOL WINAPI EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  CallRecord rec("EngEraseSurface");
  rec.Handle("surface", pso != nullptr ? pso->hsurf : nullptr).Rect("", prcl).Arg("color", iColor);
  if (pso == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A device surface has nothing the engine could erase.
  if (IsDeviceSurface(pso)) return TRUE;
  raster::Bitmap target;
  if (!BitmapOf(pso, &target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL whole{0, 0, target.width, target.height};
  // A null rectangle erases the whole bitmap. The colour is masked with the format's all-ones
  // value so that bits the format cannot hold are dropped.
  raster::FillRect(target, prcl != nullptr ? Ordered(*prcl) : whole, iColor & raster::AllOnesValue(target.format));
  return TRUE;
}

BOOL WINAPI EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                      POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  CallRecord rec("EngBitBlt");
  rec.Handle("target", psoTrg != nullptr ? psoTrg->hsurf : nullptr)
      .Handle("source", psoSrc != nullptr ? psoSrc->hsurf : nullptr)
      .Arg("mask", psoMask != nullptr ? 1 : 0)
      .Rect("", prclTrg)
      .Point("src", pptlSrc)
      .Arg("rop4", rop4);
  if (psoTrg == nullptr || prclTrg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  BYTE fg = static_cast<BYTE>(rop4);
  BYTE bg = static_cast<BYTE>(rop4 >> 8);
  // With equal ROP bytes the mask cannot change the outcome, so it is neither required nor
  // checked.
  bool masked = psoMask != nullptr && fg != bg;
  // A source is required only when a ROP byte that applies reads it.
  bool needsSource = raster::RopUsesSource(fg) || (masked && raster::RopUsesSource(bg));
  if (needsSource && (psoSrc == nullptr || pptlSrc == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  // A device target is passed whole to its driver, together with the caller's own rectangle, clip
  // and translation.
  if (IsDeviceSurface(psoTrg)) {
    FLONG hooks = 0;
    HDEV hdev = nullptr;
    HooksOf(psoTrg, &hooks, &hdev);
    BOOL done = FALSE;
    if (hooks & HOOK_BITBLT) {
      // DrvBitBlt is preferred because it takes any ROP; DrvCopyBits is chosen only for a plain
      // copy.
      done = CallDrvBitBlt(hdev, psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    } else if (rop4 == kSrcCopy4 && (hooks & HOOK_COPYBITS)) {
      done = CallDrvCopyBits(hdev, psoTrg, psoSrc, pco, pxlo, prclTrg, pptlSrc);
    } else {
      SetLastError(ERROR_INVALID_FUNCTION);
    }
    rec.Arg("result", done);
    return done;
  }
  raster::Bitmap target, source, mask;
  bool ok = BitmapOf(psoTrg, &target);
  // A device source cannot be read, so a bitmap target that needs one fails here.
  if (ok && needsSource) ok = !IsDeviceSurface(psoSrc) && BitmapOf(psoSrc, &source);
  // A mask that is used must be 1 bpp.
  if (ok && masked) ok = BitmapOf(psoMask, &mask) && mask.format == BMF_1BPP;
  raster::Brush brush;
  std::vector<ULONG> storage;
  bool haveBrush = false;
  if (ok) ok = BrushFor(rop4, masked, pbo, target.format, pptlBrush, &brush, &storage, &haveBrush);
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  raster::Translation translation = standin::engine::TranslationOf(pxlo);
  raster::BltArgs a;
  a.target = &target;
  // An inverted target rectangle is normalised; the source point is used as given for its top-left
  // corner.
  a.rect = Ordered(*prclTrg);
  a.source = needsSource ? &source : nullptr;
  a.sourcePoint = pptlSrc != nullptr ? *pptlSrc : POINTL{0, 0};
  a.translation = &translation;
  a.mask = masked ? &mask : nullptr;
  a.maskPoint = pptlMask != nullptr ? *pptlMask : POINTL{0, 0};
  a.brush = haveBrush ? &brush : nullptr;
  a.rop4 = rop4;
  ok = raster::BitBlt(a, standin::engine::ClipOf(pco));
  if (!ok) SetLastError(ERROR_INVALID_PARAMETER);
  rec.Arg("result", ok ? TRUE : FALSE);
  return ok ? TRUE : FALSE;
}

BOOL WINAPI EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                        POINTL* pptlSrc) {
  CallRecord rec("EngCopyBits");
  rec.Handle("target", psoDest != nullptr ? psoDest->hsurf : nullptr)
      .Handle("source", psoSrc != nullptr ? psoSrc->hsurf : nullptr)
      .Rect("", prclDest)
      .Point("src", pptlSrc);
  if (psoDest == nullptr || psoSrc == nullptr || prclDest == nullptr || pptlSrc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  // If either side is a device, the call goes to that device's driver; when both sides are
  // devices, the target's driver is asked.
  if (IsDeviceSurface(psoDest) || IsDeviceSurface(psoSrc)) {
    SURFOBJ* device = IsDeviceSurface(psoDest) ? psoDest : psoSrc;
    FLONG hooks = 0;
    HDEV hdev = nullptr;
    HooksOf(device, &hooks, &hdev);
    BOOL done = FALSE;
    if (hooks & HOOK_COPYBITS) {
      done = CallDrvCopyBits(hdev, psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
    } else if (device == psoDest && (hooks & HOOK_BITBLT)) {
      // DrvBitBlt is used only when the device is the target; a device source with no copy hook is
      // refused.
      done = CallDrvBitBlt(hdev, psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr,
                           kSrcCopy4);
    } else {
      // Nothing can be read back from a device that does not copy itself.
      SetLastError(ERROR_INVALID_FUNCTION);
    }
    rec.Arg("result", done);
    return done;
  }
  raster::Bitmap target, source;
  if (!BitmapOf(psoDest, &target) || !BitmapOf(psoSrc, &source)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  raster::Translation translation = standin::engine::TranslationOf(pxlo);
  raster::BltArgs a;
  a.target = &target;
  a.rect = Ordered(*prclDest);
  a.source = &source;
  a.sourcePoint = *pptlSrc;
  a.translation = &translation;
  a.rop4 = kSrcCopy4;
  // The raster copy's return value is not read; once both bitmaps are valid, TRUE is recorded.
  raster::BitBlt(a, standin::engine::ClipOf(pco));
  rec.Arg("result", TRUE);
  return TRUE;
}

BOOL WINAPI EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                          ULONG iMode) {
  (void)pca;  // colour adjustment is accepted; the engine does not adjust colours
  CallRecord rec("EngStretchBlt");
  rec.Handle("target", psoDest != nullptr ? psoDest->hsurf : nullptr)
      .Handle("source", psoSrc != nullptr ? psoSrc->hsurf : nullptr)
      .Arg("mask", psoMask != nullptr ? 1 : 0)
      .Rect("", prclDest)
      .Rect("src", prclSrc)
      .Arg("mode", iMode);
  // When InjectFailure reports this fault, the call fails as if memory had run out, before any
  // argument is checked.
  if (standin::engine::InjectFailure(EngineFault::StretchBlt)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  // A mask without a ROP of its own keeps the target where the mask is 0.
  ROP4 rop4 = psoMask != nullptr ? 0xAACC : kSrcCopy4;
  return Stretch(psoDest, psoSrc, psoMask, pco, pxlo, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, nullptr, nullptr,
                 rop4, rec);
}

BOOL WINAPI EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                             COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                             ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  (void)pca;
  CallRecord rec("EngStretchBltROP");
  rec.Handle("target", psoDest != nullptr ? psoDest->hsurf : nullptr)
      .Handle("source", psoSrc != nullptr ? psoSrc->hsurf : nullptr)
      .Arg("mask", psoMask != nullptr ? 1 : 0)
      .Rect("", prclDest)
      .Rect("src", prclSrc)
      .Arg("mode", iMode)
      .Arg("rop4", rop4);
  // Takes the same path as EngStretchBlt but with the caller's ROP and brush, and is not subject
  // to the injected StretchBlt failure.
  return Stretch(psoDest, psoSrc, psoMask, pco, pxlo, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, pbo, nullptr, rop4,
                 rec);
}
