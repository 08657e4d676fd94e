// The image formats, palettes, temporary bitmaps and the image records the
// blits write themselves.
#include "gr64/draw/images.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"
#include "gr64/device/record_stream.h"
#include "items/byte_fields.h"

namespace {

// Set in byte 2 of the record head whenever no palette follows the head.
constexpr uint8_t kImageNoPalette = 0x20;
// Byte 1 of a record whose rows and pixels were halved.
constexpr uint8_t kImageHalved = 0x02;
// With three bytes an entry, palettes of 6, 48 and 768 bytes hold 2, 16 and 256 entries.
constexpr uint32_t kPaletteEntryBytes = 3;
// The first bytes of a 1-bit row that follow a 6-byte palette in the head.
constexpr uint32_t kRowLead = 2;
constexpr uint32_t kPaletteMonoBytes = 6;
// Pixel bytes of a 32-bit source above which its rows and pixels are halved.
constexpr uint64_t kHalvingBytes = 0xA00000;
// Stretch mode given to EngStretchBlt when a 32-bit row is scaled into the one-row bitmap.
constexpr ULONG kStretchColorOnColor = COLORONCOLOR;

//                                code  bpp palette temp         convert
const ImageFormat kFormatMono = {kImageCodeMono, 1, 6, BMF_1BPP, false};
const ImageFormat kFormat16Color = {kImageCode16Color, 4, 48, BMF_4BPP, false};
const ImageFormat kFormat256Color = {kImageCode256Color, 8, 768, BMF_8BPP, false};
const ImageFormat kFormatRgb = {kImageCodeRgb, 24, 0, BMF_24BPP, false};
// Same code and depth as kFormatRgb; only `convert` differs, marking sources that are first drawn
// into a 24-bit bitmap.
const ImageFormat kFormatConverted = {kImageCodeRgb, 24, 0, BMF_24BPP, true};

// 0 marks a format without a fixed depth, which GetBitmapStride turns into a stride of 0.
uint32_t BitsPerPixelOfFormat(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    case BMF_32BPP:
      return 32;
    default:
      return 0;
  }
}

// Depth from the image code in bits 0-3; any code other than the three indexed ones counts as 24
// bits.
uint32_t BitsPerPixelOfCode(uint32_t flags) {
  switch (flags & 0xF) {
    case kImageCodeMono:
      return 1;
    case kImageCode16Color:
      return 4;
    case kImageCode256Color:
      return 8;
    default:
      return 24;
  }
}

uint32_t PaletteBytesOfCode(uint32_t flags) {
  switch (flags & 0xF) {
    case kImageCodeMono:
      return 6;
    case kImageCode16Color:
      return 48;
    case kImageCode256Color:
      return 768;
    default:
      return 0;
  }
}

// A negative step walks a bottom-up bitmap, with index 1 lying one row before `first` in memory.
const BYTE* RowOf(const BYTE* first, int64_t index, int64_t step) { return first + index * step; }

// The smaller corner and the absolute extent of a rectangle.
void Normalise(const RECTL& r, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  *x = std::min(r.left, r.right);
  *y = std::min(r.top, r.bottom);
  *width = static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t{r.right} - r.left), INT32_MAX));
  *height = static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t{r.bottom} - r.top), INT32_MAX));
}

}  // namespace

const ImageFormat& ImageFormatOf(ULONG bitmapFormat) {
  switch (bitmapFormat) {
    case BMF_1BPP:
      return kFormatMono;
    case BMF_4BPP:
      return kFormat16Color;
    case BMF_8BPP:
      return kFormat256Color;
    case BMF_24BPP:
      return kFormatRgb;
    default:
      return kFormatConverted;
  }
}

uint32_t GetBitmapStride(ULONG format, int64_t width) {
  uint32_t bpp = BitsPerPixelOfFormat(format);
  if (bpp == 0 || width < 1 || width > INT32_MAX) return 0;
  // Bits are rounded up to bytes, then to a multiple of 4: 10 pixels at 4 bits give 5 bytes and a
  // stride of 8, and 3 pixels at 24 bits give 9 bytes and a stride of 12.
  uint64_t bytes = ((static_cast<uint64_t>(width) * bpp + 7) / 8 + 3) & ~uint64_t{3};
  return bytes > INT32_MAX ? 0 : static_cast<uint32_t>(bytes);
}

int IsGreyRamp(const XLATEOBJ* xlate, uint32_t entries) {
  // The table must have exactly `entries` entries; a longer or shorter table is never taken for
  // the ramp.
  if (xlate == nullptr || xlate->pulXlate == nullptr || entries < 2 || xlate->cEntries != entries) return 0;
  for (uint32_t i = 0; i < entries; ++i) {
    // Integer division: with 16 entries, entry i must be i * 17, so entry 1 is 0x111111 and entry
    // 15 is 0xFFFFFF.
    uint32_t grey = i * 255 / (entries - 1);
    if (xlate->pulXlate[i] != grey * 0x010101u) return 0;
  }
  return 1;
}

int MakeImagePalette(TplxPdev* pdev, const XLATEOBJ* xlate, const ImageFormat& format, BYTE** palette) {
  *palette = nullptr;
  // These cases send no palette but still succeed, with *palette left null.
  if (format.paletteBytes == 0 || xlate == nullptr || (xlate->flXlate & XO_TRIVIAL) != 0 ||
      xlate->pulXlate == nullptr || xlate->cEntries == 0) {
    return 1;
  }
  uint32_t entries = format.paletteBytes / kPaletteEntryBytes;
  if (IsGreyRamp(xlate, entries) != 0) return 1;
  auto* bytes = static_cast<BYTE*>(PoolAlloc(pdev->pool, format.paletteBytes));
  if (bytes == nullptr) return 0;
  // Zeroed so entries beyond the table's count go out as zeros.
  std::memset(bytes, 0, format.paletteBytes);
  uint32_t given = std::min<uint32_t>(entries, xlate->cEntries);
  for (uint32_t i = 0; i < given; ++i) {
    // The entry's first three bytes in memory order.
    std::memcpy(bytes + size_t{i} * kPaletteEntryBytes, &xlate->pulXlate[i], kPaletteEntryBytes);
  }
  *palette = bytes;
  return 1;
}

SURFOBJ* CreateTempBitmap(TplxPdev* pdev, SIZEL size, ULONG format) {
  if (pdev == nullptr || size.cx < 1 || size.cy < 1) return nullptr;
  uint32_t stride = GetBitmapStride(format, size.cx);
  // The whole bitmap must also fit in INT32_MAX bytes, not just one row.
  if (stride == 0 || uint64_t{stride} * static_cast<uint64_t>(size.cy) > INT32_MAX) return nullptr;
  // Zero-filled: the padding of each row goes out with the image, and must
  // not carry whatever the memory held before.
  HBITMAP bitmap = EngCreateBitmap(size, static_cast<LONG>(stride), format, BMF_TOPDOWN, nullptr);
  if (bitmap == nullptr) return nullptr;
  // The bitmap handle serves as the surface handle for association, locking and deletion.
  auto surface = reinterpret_cast<HSURF>(bitmap);
  if (!EngAssociateSurface(surface, pdev->hdev, 0)) {
    // Each failure deletes the surface already created, so the caller has nothing to release.
    EngDeleteSurface(surface);
    return nullptr;
  }
  SURFOBJ* locked = EngLockSurface(surface);
  if (locked == nullptr) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  return locked;
}

void DeleteTempBitmap(SURFOBJ* bitmap) {
  if (bitmap == nullptr) return;
  // Read before unlocking, since the SURFOBJ is not used once unlocked.
  HSURF surface = bitmap->hsurf;
  EngUnlockSurface(bitmap);
  EngDeleteSurface(surface);
}

BYTE* EmitImageRecordRows(RecordStream* stream, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                          int32_t sourceY, uint32_t sourceWidth, uint32_t rows, uint32_t flags, const BYTE* bits,
                          const BYTE* palette, uint8_t bottomUp) {
  if (stream == nullptr || (bits == nullptr && rows != 0)) return nullptr;
  // Rows are padded to 4 bytes: a 1-bit row of 10 pixels gives (10 + 31) / 32 * 4 = 4 bytes, and a
  // 24-bit row of 5 pixels gives (120 + 31) / 32 * 4 = 16.
  uint64_t rowBytes64 = (uint64_t{sourceWidth} * BitsPerPixelOfCode(flags) + 31) / 32 * 4;
  if (rowBytes64 == 0 || rowBytes64 > INT32_MAX) return nullptr;
  auto rowBytes = static_cast<uint32_t>(rowBytes64);
  uint32_t paletteBytes = palette != nullptr ? PaletteBytesOfCode(flags) : 0;
  // A 1-bit image with its palette: the head takes the first two bytes of
  // the first row, and each row the first two of the next.
  bool shifted = paletteBytes == kPaletteMonoBytes;
  uint32_t headSize = shifted ? kImageHeadSize + kPaletteMonoBytes + kRowLead : kImageHeadSize + paletteBytes;
  // A row shorter than the two lead bytes could not supply them.
  if (shifted && rowBytes < kRowLead) return nullptr;
  // The head's size field carries this total, although the rows are reserved one at a time after
  // the head.
  uint64_t total = uint64_t{headSize} + uint64_t{rows} * rowBytes;
  if (total > UINT32_MAX) return nullptr;
  // With bottomUp, `bits` points at the row sent first, and later rows lie at lower addresses.
  int64_t step = bottomUp != 0 ? -int64_t{rowBytes} : int64_t{rowBytes};

  // Marked before the head, so a rollback removes the head together with any rows already written.
  RecordMark mark = MarkRecordStream(stream);
  BYTE* head = ReserveRecord(stream, headSize);
  if (head == nullptr) return nullptr;
  // Bits 0-7 of the flags, plus the no-palette mark, go to byte 2; bits 16-23 and 8-15 go to the
  // other two head bytes.
  uint8_t byte2 = static_cast<uint8_t>(flags) | (paletteBytes == 0 ? kImageNoPalette : 0);
  PutImageRecordHead(head, static_cast<uint8_t>(flags >> 16), byte2, static_cast<uint8_t>(flags >> 8),
                     static_cast<uint32_t>(total), x, y, width, height, sourceX, sourceY, sourceWidth, rows);
  if (paletteBytes != 0) std::memcpy(head + kImageHeadSize, palette, paletteBytes);
  if (shifted) {
    BYTE* lead = head + kImageHeadSize + kPaletteMonoBytes;
    // With no rows, the lead bytes are zeroed instead of being read from `bits`, which may then be
    // null.
    if (rows > 0) {
      std::memcpy(lead, bits, kRowLead);
    } else {
      std::memset(lead, 0, kRowLead);
    }
  }
  for (uint32_t i = 0; i < rows; ++i) {
    BYTE* out = ReserveRecord(stream, rowBytes);
    if (out == nullptr) {
      RollBackRecordStream(stream, mark);
      return nullptr;
    }
    const BYTE* row = RowOf(bits, i, step);
    if (!shifted) {
      std::memcpy(out, row, rowBytes);
      continue;
    }
    // For 2 rows of 4 bytes, the head holds bytes 0-1 of row 0. Output row 0 is row 0 bytes 2-3
    // plus row 1 bytes 0-1, and output row 1 is row 1 bytes 2-3 plus two zeros, so the length
    // stays headSize + rows * rowBytes.
    uint32_t rest = rowBytes - kRowLead;
    std::memcpy(out, row + kRowLead, rest);
    if (i + 1 < rows) {
      std::memcpy(out + rest, RowOf(bits, i + 1, step), kRowLead);
    } else {
      std::memset(out + rest, 0, kRowLead);
    }
  }
  return head;
}

BYTE* WriteBitmapRecords(TplxPdev* pdev, SURFOBJ* source, const POINTL* sourcePoint, const RECTL* targetRect) {
  if (pdev == nullptr || source == nullptr || sourcePoint == nullptr || targetRect == nullptr ||
      source->iBitmapFormat != BMF_24BPP || source->pvScan0 == nullptr) {
    return nullptr;
  }
  int32_t x, y, w, h;
  Normalise(*targetRect, &x, &y, &w, &h);
  // The part taken must lie inside the source; its extent equals the target's, because nothing is
  // scaled.
  if (w == 0 || h == 0 || sourcePoint->x < 0 || sourcePoint->y < 0 ||
      int64_t{sourcePoint->x} + w > source->sizlBitmap.cx || int64_t{sourcePoint->y} + h > source->sizlBitmap.cy) {
    return nullptr;
  }
  // 3 bytes a pixel padded to 4: a width of 5 gives 15 bytes and a stride of 16.
  uint64_t stride = (uint64_t{3} * static_cast<uint32_t>(w) + 3) & ~uint64_t{3};
  uint64_t total = kImageHeadSize + stride * static_cast<uint32_t>(h);
  if (total > UINT32_MAX) return nullptr;
  // The whole record is a single reservation, so no rollback is needed.
  BYTE* record = ReserveRecord(&pdev->stream, static_cast<uint32_t>(total));
  if (record == nullptr) return nullptr;
  PutImageRecordHead(record, 0, kImageNoPalette | kImageCodeRgb, 0, static_cast<uint32_t>(total), x, y, w, h, 0,
                     0, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  BYTE* data = record + kImageHeadSize;
  // Clears the row padding, which the copy below does not write.
  std::memset(data, 0, total - kImageHeadSize);
  const auto* scan0 = static_cast<const BYTE*>(source->pvScan0);
  for (int32_t row = 0; row < h; ++row) {
    // lDelta is signed, so a bottom-up source is walked with a negative step.
    const BYTE* from = RowOf(scan0, int64_t{sourcePoint->y} + row, source->lDelta) + int64_t{3} * sourcePoint->x;
    std::memcpy(data + stride * static_cast<uint32_t>(row), from, size_t{3} * static_cast<uint32_t>(w));
  }
  return record;
}

BYTE* WriteStretchedImage(TplxPdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, const RECTL* targetRect,
                          const RECTL* sourceRect, int greyRamp) {
  if (pdev == nullptr || source == nullptr || targetRect == nullptr || sourceRect == nullptr ||
      source->pvScan0 == nullptr) {
    return nullptr;
  }
  uint32_t pixelBytes = 0;
  uint8_t byte2 = 0;
  bool wide = false;  // 32-bit, sent as 24-bit
  switch (source->iBitmapFormat) {
    case BMF_24BPP:
      pixelBytes = 3;
      byte2 = kImageNoPalette | kImageCodeRgb;
      break;
    case BMF_8BPP:
      pixelBytes = 1;
      byte2 = kImageCode256Color;
      break;
    case BMF_32BPP:
      pixelBytes = 3;
      byte2 = kImageNoPalette | kImageCodeRgb;
      wide = true;
      break;
    default:
      return nullptr;
  }
  // The source rectangle in rows and pixels, inside the bitmap.
  int32_t left, top, srcW, srcH, dx, dy, dstW, dstH;
  // Normalise accepts rectangles given with either corner first.
  Normalise(*sourceRect, &left, &top, &srcW, &srcH);
  Normalise(*targetRect, &dx, &dy, &dstW, &dstH);
  if (srcW == 0 || srcH == 0 || left < 0 || top < 0 || int64_t{left} + srcW > source->sizlBitmap.cx ||
      int64_t{top} + srcH > source->sizlBitmap.cy) {
    return nullptr;
  }

  BYTE* palette = nullptr;
  if (source->iBitmapFormat == BMF_8BPP) {
    // A grey ramp, or a table MakeImagePalette declines, sends the 8-bit image without palette;
    // only a pool failure ends the call.
    if (greyRamp == 0 && MakeImagePalette(pdev, xlate, ImageFormatOf(BMF_8BPP), &palette) == 0) return nullptr;
    if (palette == nullptr) byte2 |= kImageNoPalette;
  }
  uint32_t paletteBytes = palette != nullptr ? ImageFormatOf(BMF_8BPP).paletteBytes : 0;

  uint8_t byte1 = 0;
  uint32_t outW = static_cast<uint32_t>(srcW);
  uint32_t outH = static_cast<uint32_t>(srcH);
  uint32_t stepRows = 1;
  SURFOBJ* rowBitmap = nullptr;
  if (wide) {
    bool shrinks = dstW < srcW && dstH < srcH;
    // A 1024 x 1024 source gives 3,145,728 bytes and stays whole. A 2048 x 2048 source gives
    // 12,582,912, above 0xA00000, and goes out as 1024 x 1024, with byte 1 marking it halved.
    if (shrinks || uint64_t{outW} * outH * 3 > kHalvingBytes) {
      byte1 = kImageHalved;
      outW /= 2;
      outH /= 2;
      stepRows = 2;
      // An extent of 1 halves to 0, which cannot be sent.
      if (outW == 0 || outH == 0) return nullptr;
    }
    // Each output row is scaled into this one-row 24-bit bitmap before being copied into the
    // record.
    rowBitmap = CreateTempBitmap(pdev, SIZEL{static_cast<LONG>(outW), 1}, BMF_24BPP);
    if (rowBitmap == nullptr) return nullptr;
  }

  uint32_t rowBytes = (outW * pixelBytes + 3) & ~uint32_t{3};
  uint64_t total = uint64_t{kImageHeadSize} + paletteBytes + uint64_t{outH} * rowBytes;
  BYTE* result = nullptr;
  RecordMark mark = MarkRecordStream(&pdev->stream);
  // Only the head and palette are reserved here, yet the total written into the head already
  // counts every row still to be reserved.
  BYTE* head = total <= UINT32_MAX ? ReserveRecord(&pdev->stream, kImageHeadSize + paletteBytes) : nullptr;
  bool ok = head != nullptr;
  if (ok) {
    PutImageRecordHead(head, byte1, byte2, 0, static_cast<uint32_t>(total), dx, dy, dstW, dstH, 0, 0, outW, outH);
    if (paletteBytes != 0) std::memcpy(head + kImageHeadSize, palette, paletteBytes);
  }
  const auto* scan0 = static_cast<const BYTE*>(source->pvScan0);
  for (uint32_t i = 0; ok && i < outH; ++i) {
    // When halved, every second source row is taken: output row i reads source row top + 2i.
    int32_t sourceRow = top + static_cast<int32_t>(i * stepRows);
    const BYTE* from = nullptr;
    if (wide) {
      RECTL into{0, 0, static_cast<LONG>(outW), 1};
      RECTL take{left, sourceRow, left + srcW, sourceRow + 1};
      // Translates the 32-bit row through xlate to 24 bits and scales srcW pixels to outW.
      ok = EngStretchBlt(rowBitmap, source, nullptr, nullptr, xlate, nullptr, nullptr, &into, &take, nullptr,
                         kStretchColorOnColor) != FALSE;
      from = static_cast<const BYTE*>(rowBitmap->pvScan0);
    } else {
      from = RowOf(scan0, sourceRow, source->lDelta) + int64_t{left} * pixelBytes;
    }
    BYTE* out = ok ? ReserveRecord(&pdev->stream, rowBytes) : nullptr;
    ok = out != nullptr;
    if (ok) {
      size_t used = size_t{outW} * pixelBytes;
      std::memcpy(out, from, used);
      std::memset(out + used, 0, rowBytes - used);
    }
  }
  if (ok) {
    result = head;
  } else if (head != nullptr) {
    RollBackRecordStream(&pdev->stream, mark);
  }
  // The temporary bitmap and palette are released on every path, whether or not the record
  // succeeded.
  DeleteTempBitmap(rowBitmap);
  PoolFree(pdev->pool, palette);
  return result;
}
