// The device-font table and the engine's font queries.
#include "gr64/text/device_fonts.h"

#include <cstddef>
#include <cstring>

#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/text/text_math.h"
#include "items/byte_fields.h"
#include "win/kernel.h"

namespace {

// The metric block's head: total size, then the offset of the IFIMETRICS.
constexpr size_t kMetricTotalSize = 0;
constexpr size_t kMetricOffset = 4;
// This is the smallest offset the IFIMETRICS may start at, past the two 4-byte head fields.
constexpr uint32_t kMetricHead = 8;

// The glyph set: a 16-byte head (cjThis, flAccel, cGlyphsSupported,
// cRuns), then 16-byte runs {u16 first character, u16 glyph count, 4
// bytes, 8-byte handle pointer}, then the handles, 4 bytes each.
constexpr size_t kGlyphSetRuns = 12;
constexpr uint32_t kGlyphSetHead = 16;
constexpr uint32_t kRunSize = 16;
constexpr size_t kRunGlyphs = 2;
constexpr size_t kRunHandles = 8;
constexpr uint32_t kHandleSize = 4;

// Resource ids of the glyph sets by kind, and the slot each kind fills.
constexpr int kGlyphSetKinds = 4;
// Indexed by a font row's glyphSetKind. Kinds 0 and 1 load resource 2 into slot 0; kind 2 loads
// resource 3 into slot 2; kind 3 loads resource 3 into slot 3. Slots 2 and 3 therefore each hold
// their own copy of the same resource.
constexpr int kGlyphSetOfKind[kGlyphSetKinds] = {2, 2, 3, 3};
constexpr int kSlotOfKind[kGlyphSetKinds] = {0, 0, 2, 3};
// Kind 1 also stores its set in this slot.
constexpr int kSharedSlot = 1;
constexpr int32_t kKindSharingSlot = 1;

// Characters the printer's resident faces print at the average width.
constexpr uint32_t kSingleByteLimit = 0x100;
constexpr uint32_t kNarrowCode = 0x8640;
constexpr uint32_t kNarrowHighByte = 0x85;

// The unit vector of the width rule and its shift.
constexpr int32_t kWidthUnit = 4096;
constexpr int kWidthShift = 12;
// These values are 28.4 fixed point: 16 is one whole unit, 8 is one half used for rounding, and
// the mask keeps only the whole part.
constexpr int32_t kFixOne = 16;
constexpr uint16_t kFixRound = 8;
constexpr uint16_t kFixWholeMask = 0xFFF0;

// The kerning list of a device font without pairs: only its end entry.
const FD_KERNINGPAIR kNoKerningPairs[1] = {{0, 0, 0}};

constexpr LONG kQueryFailed = -1;

// The font transform of a FONTOBJ; false when the engine gives none.
bool FontTransform(FONTOBJ* font, XFORML* transform) {
  XFORMOBJ* xo = FONTOBJ_pxoGetXform(font);
  if (xo == nullptr) return false;
  XFORMOBJ_iGetXform(xo, transform);
  return true;
}

// The table's metric block of the FONTOBJ's face and its metrics.
bool FontOfTable(const TplxPdev* pdev, const FONTOBJ* font, IFIMETRICS* metrics) {
  if (font == nullptr) return false;
  // iFace is a 1-based face number, and GetDeviceFont returns null for 0 or for one past the
  // table.
  const BYTE* block = GetDeviceFont(pdev->deviceFonts, font->iFace);
  return block != nullptr && ReadDeviceFontMetrics(block, metrics) != 0;
}

LONG FillGlyphData(FONTOBJ* font, const IFIMETRICS& metrics, HGLYPH glyph, GLYPHDATA* data) {
  // With no GLYPHDATA to fill, the query succeeds at once, before the transform is fetched.
  if (data == nullptr) return 0;
  XFORML xf{};
  if (!FontTransform(font, &xf)) return kQueryFailed;
  // The advance is in font units by the width rule. It is multiplied by 16 into 28.4 before being
  // scaled by the transform's x factor.
  const int32_t advance = GetDeviceCharAdvance(&metrics, glyph);
  std::memset(data, 0, sizeof *data);
  data->hg = glyph;
  data->fxD = ScaleByFloat(xf.eM11, advance * kFixOne);
  // The glyph's A+B width is set equal to its advance.
  data->fxAB = data->fxD;
  data->fxInkTop = ScaleByFloat(xf.eM22, metrics.rclFontBox.top * kFixOne);
  data->fxInkBottom = ScaleByFloat(xf.eM22, metrics.rclFontBox.bottom * kFixOne);
  data->rclInk.left = ScaleByFloat(xf.eM11, metrics.rclFontBox.left);
  data->rclInk.right = ScaleByFloat(xf.eM11, metrics.rclFontBox.right);
  // The ink rectangle has y pointing down, so the font box's scaled top and bottom are negated.
  data->rclInk.top = -ScaleByFloat(xf.eM22, metrics.rclFontBox.top);
  data->rclInk.bottom = -ScaleByFloat(xf.eM22, metrics.rclFontBox.bottom);
  // 28.4 to 32.32.
  data->ptqD.x.QuadPart = static_cast<LONGLONG>(data->fxD) * (LONGLONG{1} << 28);
  return 0;
}

LONG FillMaxExtents(FONTOBJ* font, const IFIMETRICS& metrics, PVOID buffer, ULONG size) {
  // The record size is returned both for a null buffer, which asks for the size, and after the
  // record is filled.
  const LONG answer = static_cast<LONG>(sizeof(FD_DEVICEMETRICS));
  if (buffer == nullptr) return answer;
  // A buffer that is too small fails, and nothing is written to it.
  if (size < sizeof(FD_DEVICEMETRICS)) return kQueryFailed;
  XFORML xf{};
  if (!FontTransform(font, &xf)) return kQueryFailed;
  FD_DEVICEMETRICS m{};
  m.pteBase = {xf.eM11, xf.eM12};
  m.pteSide = {xf.eM21, xf.eM22};
  m.lD = ScaleByFloat(xf.eM11, metrics.fwdMaxCharInc);
  m.fxMaxAscender = ScaleByFloat(xf.eM22, metrics.fwdWinAscender * kFixOne);
  m.fxMaxDescender = ScaleByFloat(xf.eM22, metrics.fwdWinDescender * kFixOne);
  // cxMax takes the absolute value of lD, so a negative x scale still gives a positive extent.
  m.cxMax = static_cast<ULONG>(m.lD < 0 ? -m.lD : m.lD);
  m.cyMax = static_cast<ULONG>(ScaleByFloat(xf.eM22, metrics.fwdWinAscender + metrics.fwdWinDescender));
  m.fdxQuantized = {xf.eM11, xf.eM12, xf.eM21, xf.eM22};
  std::memcpy(buffer, &m, sizeof m);
  return answer;
}

}  // namespace

BYTE* GetDeviceFont(const DeviceFontTable* table, uint32_t index) {
  // Indices are 1-based. They are bounded both by count and by kDeviceFontMax, so the fonts array
  // is never read past its fixed size.
  if (table == nullptr || index == 0 || index > table->count || index > kDeviceFontMax) return nullptr;
  return table->fonts[index - 1].metrics;
}

int ReadDeviceFontMetrics(const BYTE* block, IFIMETRICS* out) {
  if (block == nullptr || out == nullptr) return 0;
  const uint64_t total = LoadU32(block, kMetricTotalSize);
  const uint64_t offset = LoadU32(block, kMetricOffset);
  // The offset is checked against the block's own total size. With a total of 400 and an offset of
  // 8, the copy needs 8 + sizeof(IFIMETRICS) <= 400. The 64-bit operands keep a huge offset from
  // wrapping.
  if (offset < kMetricHead || offset + sizeof(IFIMETRICS) > total) return 0;
  std::memcpy(out, block + offset, sizeof(IFIMETRICS));
  return 1;
}

int32_t GetDeviceCharAdvance(const IFIMETRICS* metrics, uint32_t code) {
  if (metrics == nullptr) return 0;
  // Code 0x41 (below 0x100), 0x8640, and any 0x85xx get the average width. Code 0x8241 gets
  // fwdMaxCharInc.
  const bool narrow = code < kSingleByteLimit || code == kNarrowCode || (code >> 8) == kNarrowHighByte;
  return narrow ? metrics->fwdAveCharWidth : metrics->fwdMaxCharInc;
}

FD_GLYPHSET* LoadGlyphSetResource(TplxPdev* pdev, HANDLE module, int id) {
  if (pdev == nullptr) return nullptr;
  ULONG size = 0;
  const auto* resource = static_cast<const BYTE*>(EngFindResource(module, id, kGlyphSetResourceType, &size));
  if (resource == nullptr || size < kGlyphSetHead) return nullptr;
  // Runs and handles must lie inside the resource.
  const uint64_t runs = LoadU32(resource, kGlyphSetRuns);
  const uint64_t runsEnd = kGlyphSetHead + runs * kRunSize;
  if (runsEnd > size) return nullptr;
  uint64_t handles = 0;
  for (uint64_t r = 0; r < runs; ++r) handles += LoadU16(resource, kGlyphSetHead + r * kRunSize + kRunGlyphs);
  // With two runs of 10 and 5 glyphs, runsEnd is 16 + 32 = 48, and the 15 handles need 48 + 60 =
  // 108 bytes.
  if (runsEnd + handles * kHandleSize > size) return nullptr;
  // The resource is copied into pool memory so that each run's handle pointer can be written. The
  // copy lives until FreeDeviceFonts.
  auto* block = static_cast<BYTE*>(PoolAlloc(pdev->pool, size));
  if (block == nullptr) return nullptr;
  std::memcpy(block, resource, size);
  // This walks the handle area in run order. In the example above, run 0 points to block + 48 and
  // run 1 to block + 88.
  uint64_t share = runsEnd;
  for (uint64_t r = 0; r < runs; ++r) {
    const size_t run = static_cast<size_t>(kGlyphSetHead + r * kRunSize);
    const auto* first = reinterpret_cast<HGLYPH*>(block + share);
    // The address is stored into the run's 8-byte handle pointer field.
    std::memcpy(block + run + kRunHandles, &first, sizeof first);
    share += uint64_t{LoadU16(block, run + kRunGlyphs)} * kHandleSize;
  }
  return reinterpret_cast<FD_GLYPHSET*>(block);
}

FD_GLYPHSET* GetGlyphSet(TplxPdev* pdev, DeviceFontTable* table, uint32_t index) {
  if (table == nullptr || index == 0 || index > table->count || index > kDeviceFontMax) return nullptr;
  const int32_t kind = table->fonts[index - 1].glyphSetKind;
  // A kind outside 0..3 gets no glyph set.
  if (kind < 0 || kind >= kGlyphSetKinds) return nullptr;
  const int slot = kSlotOfKind[kind];
  // A set is loaded once per slot, on the first request. A failed load leaves the slot null, so a
  // later query tries again.
  if (table->glyphSets[slot] == nullptr) {
    table->glyphSets[slot] = LoadGlyphSetResource(pdev, table->module, kGlyphSetOfKind[kind]);
  }
  // Kind 1 uses slot 0, shared with kind 0, and also records that set in slot 1, so two slots can
  // hold the same pointer.
  if (kind == kKindSharingSlot) table->glyphSets[kSharedSlot] = table->glyphSets[slot];
  return table->glyphSets[slot];
}

void FreeDeviceFonts(TplxPdev* pdev, DeviceFontTable* table) {
  if (pdev == nullptr || table == nullptr) return;
  for (uint32_t i = 0; i < kGlyphSetSlots; ++i) {
    FD_GLYPHSET* set = table->glyphSets[i];
    bool freedBefore = false;
    // Earlier slots are searched for the same pointer, so a set stored in two slots is freed only
    // once.
    for (uint32_t j = 0; j < i; ++j) freedBefore = freedBefore || table->glyphSets[j] == set;
    if (set != nullptr && !freedBefore) PoolFree(pdev->pool, set);
  }
  for (DeviceFontRow& row : table->fonts) PoolFree(pdev->pool, row.metrics);
  PoolFree(pdev->pool, table);
}

ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* /*font*/) {
  // An invalid PDEV fails with 0 and ERROR_INVALID_PARAMETER. Any valid one gets glyph handles for
  // every font.
  if (IsValidPdev(PdevOf(dhpdev)) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return FO_HGLYPHS;
}

PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR /*file*/, ULONG face, ULONG_PTR* id) {
  // The id is cleared first, so the caller sees 0 even when the query fails.
  if (id != nullptr) *id = 0;
  TplxPdev* pdev = PdevOf(dhpdev);
  BYTE* block = IsValidPdev(pdev) != 0 ? GetDeviceFont(pdev->deviceFonts, face) : nullptr;
  IFIMETRICS metrics{};
  // The local copy only validates the block. The returned pointer points into the table's own
  // block, so it stays valid as long as the table does.
  if (block == nullptr || ReadDeviceFontMetrics(block, &metrics) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<PIFIMETRICS>(block + LoadU32(block, kMetricOffset));
}

PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR /*file*/, ULONG face, ULONG mode, ULONG_PTR* id) {
  if (id != nullptr) *id = 0;
  TplxPdev* pdev = PdevOf(dhpdev);
  PVOID answer = nullptr;
  if (IsValidPdev(pdev) != 0) {
    // Every face gets the same kerning list, holding only its end entry. Modes other than these
    // two return null.
    if (mode == QFT_KERNPAIRS) {
      answer = const_cast<FD_KERNINGPAIR*>(kNoKerningPairs);
    } else if (mode == QFT_GLYPHSET) {
      answer = GetGlyphSet(pdev, pdev->deviceFonts, face);
    }
  }
  if (answer == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return answer;
}

LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* glyphData,
                               PVOID buffer, ULONG size) {
  TplxPdev* pdev = PdevOf(dhpdev);
  IFIMETRICS metrics{};
  // Both data modes need the face's metrics from the table, so a font the table does not know
  // fails before the mode is looked at.
  if (IsValidPdev(pdev) == 0 || !FontOfTable(pdev, font, &metrics)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kQueryFailed;
  }
  switch (mode) {
    case QFD_GLYPHANDBITMAP:
      return FillGlyphData(font, metrics, glyph, glyphData);
    case QFD_MAXEXTENTS:
      return FillMaxExtents(font, metrics, buffer, size);
    default:
      return kQueryFailed;
  }
}

BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                                    ULONG count) {
  TplxPdev* pdev = PdevOf(dhpdev);
  if (IsValidPdev(pdev) == 0) return FALSE;
  if (mode != QAW_GETWIDTHS && mode != QAW_GETEASYWIDTHS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Zero glyphs succeed without looking at the font or the arrays.
  if (count == 0) return TRUE;
  IFIMETRICS metrics{};
  XFORML xf{};
  if (glyphs == nullptr || widths == nullptr || !FontOfTable(pdev, font, &metrics) || !FontTransform(font, &xf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The length of (4096, 0) after the font transform, in 28.4.
  const int64_t s = GetVectorLength(ScaleByFloat(xf.eM11, kWidthUnit * kFixOne),
                                    ScaleByFloat(xf.eM12, kWidthUnit * kFixOne));
  auto* out = static_cast<BYTE*>(widths);
  for (ULONG i = 0; i < count; ++i) {
    const int64_t advance = GetDeviceCharAdvance(&metrics, glyphs[i]);
    // advance * s >> 12 gives the width in 28.4, and adding 8 then masking rounds it to a whole
    // pixel. With s 1310 and advance 500: 655000 >> 12 = 159, plus 8 is 167, masked to 160, which
    // is 10 pixels.
    const auto width = static_cast<uint16_t>((((advance * s) >> kWidthShift) + kFixRound) & kFixWholeMask);
    // The widths are written as consecutive 16-bit values at byte offsets 2 * i.
    StoreU16(out, size_t{i} * sizeof(uint16_t), width);
  }
  return TRUE;
}
