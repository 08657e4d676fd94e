// DrvStartBanding and DrvNextBand.
#include "gr64/job/banding.h"

#include <algorithm>
#include <cstring>

#include "gr64/draw/blits.h"
#include "gr64/draw/clip_cache.h"
#include "gr64/draw/draw_state.h"
#include "gr64/job/page_flow.h"
#include "gr64/device/pdev.h"
#include "gr64/draw/rop_tables.h"

namespace {

constexpr BYTE kWhiteBits = 0xFF;
constexpr LONG kPageDone = -1;
constexpr DWORD kRopSourceCopy = 0xCC0020;  // SRCCOPY

// The PDEV of a band surface with pixel memory, or null with
// ERROR_INVALID_PARAMETER.
TplxPdev* BandPdev(SURFOBJ* surface, const POINTL* origin) {
  TplxPdev* pdev = PdevOfSurface(surface);
  if (IsValidPdev(pdev) == 0 || origin == nullptr || surface->iType != STYPE_BITMAP || surface->pvBits == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return pdev;
}

constexpr uint64_t kWhiteWord = ~uint64_t{0};
constexpr size_t kBlockBytes = 8 * sizeof(uint64_t);

uint64_t WordAt(const BYTE* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Clears the blocks of eight words from `at` on that hold ink; the
// bytes after the last whole block are left to the caller. Answers the
// end of the blocks it took.
BYTE* ClearBlocks(BYTE* at, BYTE* end) {
  for (; static_cast<size_t>(end - at) >= kBlockBytes; at += kBlockBytes) {
    uint64_t all = (WordAt(at) & WordAt(at + 8)) & (WordAt(at + 16) & WordAt(at + 24)) &
                   ((WordAt(at + 32) & WordAt(at + 40)) & (WordAt(at + 48) & WordAt(at + 56)));
    if (all != kWhiteWord) std::memset(at, kWhiteBits, kBlockBytes);
  }
  return at;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TPLX_BAND_BY_WIDE_LANES 1

// 32-byte lanes as the compiler's vector type (four 64-bit words).
typedef long long WideLane __attribute__((vector_size(32)));
constexpr size_t kWideStep = 16 * sizeof(WideLane);

#define TPLX_WIDE __attribute__((target("avx2")))

TPLX_WIDE inline WideLane WideAt(const BYTE* at) {
  WideLane lane;
  std::memcpy(&lane, at, sizeof lane);
  return lane;
}

// The bits set in all four lanes from `at` on.
TPLX_WIDE inline WideLane FourLanes(const BYTE* at) {
  return WideAt(at) & WideAt(at + 32) & WideAt(at + 64) & WideAt(at + 96);
}

// The same clear with 512 bytes read per step in sixteen 32-byte lanes: a
// white step is a score of instructions, one with ink is cleared by the
// blocks of eight words it holds.
TPLX_WIDE BYTE* ClearWide(BYTE* at, BYTE* end) {
  const WideLane white = {-1, -1, -1, -1};
  for (size_t steps = static_cast<size_t>(end - at) / kWideStep; steps != 0; --steps, at += kWideStep) {
    WideLane all = FourLanes(at) & FourLanes(at + 128) & FourLanes(at + 256) & FourLanes(at + 384);
    // Set when every bit of `all` is set.
    if (__builtin_ia32_ptestc256(all, white) == 0) ClearBlocks(at, at + kWideStep);
  }
  return at;
}

bool HasWideLanes() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Makes every byte of the band white. Most of a band stays white even
// between its first and last drawn byte (the gaps between lines of text,
// the margins beside a picture), so the band is read a block at a time and
// only a block that holds ink is written back; the white ones are only
// read. Where the processor has AVX2 the band is read 512 bytes a step.
void ClearBand(SURFOBJ* surface) {
  auto* at = static_cast<BYTE*>(surface->pvBits);
  BYTE* end = at + surface->cjBits;
#ifdef TPLX_BAND_BY_WIDE_LANES
  if (HasWideLanes()) at = ClearWide(at, end);
#endif
  at = ClearBlocks(at, end);
  for (; at < end; ++at) *at = kWhiteBits;
}

int32_t ToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

BOOL APIENTRY DrvStartBanding(SURFOBJ* surface, POINTL* origin) {
  TplxPdev* pdev = BandPdev(surface, origin);
  if (pdev == nullptr) return FALSE;
  // A spooled metafile's pages reach the driver without DrvStartPage
  // unless the engine calls it itself, which it then does every page.
  if (pdev->emfSpooling != 0 && pdev->enginePageStarted == 0) {
    if (!DrvStartPage(surface)) return FALSE;
    pdev->enginePageStarted = 0;
  }
  pdev->bandOriginX = 0;
  pdev->bandOriginY = 0;
  pdev->bandCount = 0;
  *origin = POINTL{0, 0};
  if (SetupClipping(pdev, nullptr) == kClipFailed) return FALSE;
  if (SelectRop(pdev, GetRop3(kRopSourceCopy)) == 0) return FALSE;
  ClearBand(surface);
  return TRUE;
}

BOOL APIENTRY DrvNextBand(SURFOBJ* surface, POINTL* origin) {
  TplxPdev* pdev = BandPdev(surface, origin);
  if (pdev == nullptr) return FALSE;
  pdev->bandCount += 1;
  RECTL band{pdev->bandOriginX, pdev->bandOriginY, ToInt32(int64_t{pdev->bandOriginX} + surface->sizlBitmap.cx),
             ToInt32(int64_t{pdev->bandOriginY} + surface->sizlBitmap.cy)};
  bool last = int64_t{band.bottom} >= int64_t{pdev->surfaceHeight};
  POINTL next = last ? POINTL{kPageDone, kPageDone} : POINTL{pdev->bandOriginX, band.bottom};
  // The band's pixels are read from its own first row.
  POINTL from{0, 0};
  // A band that could not be sent fails the call, so that the page never
  // counts as printed without it.
  if (CopyBitsCore(pdev, nullptr, surface, &from, &band) == 0) return FALSE;
  ClearBand(surface);
  pdev->bandOriginX = next.x;
  pdev->bandOriginY = next.y;
  *origin = next;
  return last ? DrvSendPage(surface) : TRUE;
}
