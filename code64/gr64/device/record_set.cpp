// The record set of the page frame, attributes, rectangles and images.
#include "gr64/device/record_set.h"

#include <cstddef>
#include <cstring>

#include "gr64/device/pdev.h"
#include "gr64/device/record_stream.h"
#include "items/byte_fields.h"

namespace {

// A record 0x10 has an 8-byte head (opcode, kind at byte 2, size at byte 4) and 16 bytes per
// rectangle, so one rectangle gives 8 + 16 = 24 and two give 8 + 32 = 40.
constexpr uint32_t kRectOneSize = 24;
constexpr uint32_t kRectTwoSize = 40;
constexpr uint8_t kRectKindOneOnly = 6;
constexpr uint8_t kRopPatCopy = 0xF0;
constexpr uint8_t kRopSrcCopy = 0xCC;
constexpr uint16_t kBackgroundOpaque = 2;
constexpr uint16_t kDrawingText = 2;
constexpr uint8_t kColorAlways = 0x01;
constexpr uint8_t kColorBackground = 0x08;
constexpr uint8_t kColorThird = 0x10;
constexpr uint8_t kColorText = 0x40;
constexpr uint8_t kColorHost = 0x80;
constexpr uint32_t kColorBytes = 3;
constexpr uint8_t kBrushFlag24Bit = 0x01;
constexpr uint8_t kBrushFlagHost = 0x40;
constexpr uint8_t kBrushFlagPattern = 0x80;
// Opcode, flags, side and kBrushOne, then the 16-bit pattern byte count at byte 4; the pattern
// starts right after.
constexpr uint32_t kBrushHeadSize = 6;
constexpr uint8_t kBrushOne = 1;

// Image codes in the low four bits of the image flags, and the marks of
// byte 2 and 3.
constexpr uint32_t kImageCodeMask = 0xF;
// Codes 0 to 2 select 1, 4 and 8 bits per pixel; any other code counts as 24 bits.
constexpr uint32_t kImageCode1Bit = 0;
constexpr uint32_t kImageCode4Bit = 1;
constexpr uint32_t kImageCode8Bit = 2;
constexpr uint32_t kImageFlags24Bit = 4;
constexpr uint8_t kImageGreyCode = 2;
constexpr uint8_t kImageGreyMark = 0x10;
constexpr uint8_t kImageNoPalette = 0x20;
constexpr uint8_t kImageRasterBand = 0x04;
// One three-byte entry per colour value: 2 × 3, 16 × 3 and 256 × 3 bytes. Only 6 is not a multiple
// of 4, so only a 1-bit palette leaves the head 56 + 6 = 62 bytes, which needs padding.
constexpr uint32_t kPalette1Bit = 6;
constexpr uint32_t kPalette4Bit = 48;
constexpr uint32_t kPalette8Bit = 768;
// The first bytes of a 1-bit row that follow a 6-byte palette in the head.
constexpr uint32_t kRowLead = 2;
constexpr uint32_t kPrintMethodFive = 5;
constexpr uint32_t kPrintMethodSeven = 7;

// Grey weights of blue, green and red, in 1/1024.
constexpr uint32_t kGreyBlue = 117;
// The weights add up to 1024, so white (255 in each channel) stays 255 after the shift by 10.
constexpr uint32_t kGreyGreen = 601;
constexpr uint32_t kGreyRed = 306;

// Adds 3 and clears the low two bits: 62 becomes 64, and 64 stays 64. Callers keep n at most
// UINT32_MAX - 3 so the result fits.
uint32_t RoundUp4(uint64_t n) { return static_cast<uint32_t>((n + 3) & ~uint64_t{3}); }

// Only the low three bytes go out, low byte first, so a colour with red in bits 0-7 is written
// red, green, blue; the top byte is dropped.
void PutColor(BYTE* at, uint32_t color) {
  at[0] = static_cast<BYTE>(color);
  at[1] = static_cast<BYTE>(color >> 8);
  at[2] = static_cast<BYTE>(color >> 16);
}

// What an image record is made of.
struct ImageShape {
  uint32_t bitsPerPixel;
  uint32_t rowBytes;     // source row
  uint32_t outRowBytes;  // row as sent
  uint32_t paletteBytes;
  bool grey;
};

uint32_t BitsPerPixelOf(uint32_t flags) {
  switch (flags & kImageCodeMask) {
    case kImageCode1Bit:
      return 1;
    case kImageCode4Bit:
      return 4;
    case kImageCode8Bit:
      return 8;
    default:
      return 24;
  }
}

// Zero without a palette and for 24-bit images, so callers can size and copy the palette without
// testing for null again.
uint32_t PaletteBytesOf(uint32_t flags, const BYTE* palette) {
  if (palette == nullptr) return 0;
  switch (flags & kImageCodeMask) {
    case kImageCode1Bit:
      return kPalette1Bit;
    case kImageCode4Bit:
      return kPalette4Bit;
    case kImageCode8Bit:
      return kPalette8Bit;
    default:
      return 0;
  }
}

// Rounds width × bits up to whole 32-bit words: 10 pixels at 8 bits give 80 bits, (80 + 31) / 32 =
// 3 words, which is 12 bytes.
uint32_t ScanLineBytes(uint32_t width, uint32_t bitsPerPixel) {
  return static_cast<uint32_t>((uint64_t{width} * bitsPerPixel + 31) / 32 * 4);
}

// The shape of the image; false when a row would be 0 bytes or over 4 GB.
bool ShapeImage(uint32_t sourceWidth, uint32_t flags, const BYTE* palette, bool grey, ImageShape* shape) {
  shape->bitsPerPixel = BitsPerPixelOf(flags);
  // Computed in 64 bits so a huge width cannot wrap; a width of 0 gives 0 and fails. For 100
  // pixels at 24 bits this is (2400 + 31) / 32 × 4 = 300 bytes.
  uint64_t rowBytes = (uint64_t{sourceWidth} * shape->bitsPerPixel + 31) / 32 * 4;
  if (rowBytes == 0 || rowBytes > UINT32_MAX) return false;
  shape->rowBytes = static_cast<uint32_t>(rowBytes);
  shape->grey = grey;
  // Grey rows carry one byte per pixel, aligned again: 100 source pixels take 300 bytes in but 100
  // bytes out.
  shape->outRowBytes = grey ? ScanLineBytes(sourceWidth, 8) : shape->rowBytes;
  // A grey image goes without a palette even when one is given.
  shape->paletteBytes = grey ? 0 : PaletteBytesOf(flags, palette);
  return true;
}

// Fills the head of an image record that announces `size` bytes, its
// format bytes taken from the flags and the shape.
void PutImageHead(BYTE* head, uint32_t size, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                  int32_t sourceY, uint32_t sourceWidth, uint32_t rows, uint32_t flags, const ImageShape& shape,
                  bool rasterBand) {
  BYTE low = static_cast<BYTE>(flags);
  // Grey output replaces the image code with the 8-bit code 2 and adds the grey mark; bits 4 to 7
  // of the flags otherwise pass through.
  if (shape.grey) low = static_cast<BYTE>((low & ~kImageCodeMask) | kImageGreyCode | kImageGreyMark);
  // The no-palette mark follows what is actually sent, so both a grey image and a null palette set
  // it.
  if (shape.paletteBytes == 0) low |= kImageNoPalette;
  // Byte 3 is bits 8 to 15 of the flags, plus the raster-band mark when asked for; byte 1 is bits
  // 16 to 23.
  auto third = static_cast<BYTE>(static_cast<BYTE>(flags >> 8) | (rasterBand ? kImageRasterBand : 0));
  PutImageRecordHead(head, static_cast<BYTE>(flags >> 16), low, third, size, x, y, width, height, sourceX, sourceY,
                     sourceWidth, rows);
}

// The source row `index` of the image.
const BYTE* SourceRow(const BYTE* bits, uint32_t index, uint32_t rowBytes, uint8_t bottomUp) {
  // For bottom-up images, row `index` lies `index` rows below `bits` in memory: with 12-byte rows,
  // row 2 starts 24 bytes before `bits`.
  ptrdiff_t step = bottomUp != 0 ? -static_cast<ptrdiff_t>(rowBytes) : static_cast<ptrdiff_t>(rowBytes);
  return bits + step * static_cast<ptrdiff_t>(index);
}

// One source row of 24-bit pixels (blue, green, red) as 8-bit grey, the
// rest of the output row zero.
void GreyRow(BYTE* out, const BYTE* row, uint32_t width, uint32_t outRowBytes) {
  // Clearing first zeroes the alignment bytes past `width`: 10 pixels give 12 output bytes, the
  // last two zero.
  std::memset(out, 0, outRowBytes);
  for (uint32_t i = 0; i < width; ++i) {
    const BYTE* pixel = row + size_t{i} * 3;
    // Red is byte 2 of each source pixel. Pure red gives 255 × 306 = 78030, shifted by 10 to 76.
    out[i] = static_cast<BYTE>((pixel[2] * kGreyRed + pixel[1] * kGreyGreen + pixel[0] * kGreyBlue) >> 10);
  }
}

// The one-piece form; `rasterBand` marks a PDEV in raster mode.
BYTE* EmitWholeImage(RecordStream* stream, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                     int32_t sourceY, uint32_t sourceWidth, uint32_t rows, uint32_t flags, const BYTE* bits,
                     const BYTE* palette, uint8_t bottomUp, bool rasterBand) {
  ImageShape shape;
  if (!ShapeImage(sourceWidth, flags, palette, false, &shape)) return nullptr;
  // The size before padding. The head and every row are already multiples of 4, so only a 6-byte
  // palette leaves the total 2 short.
  uint64_t total = uint64_t{kImageHeadSize} + shape.paletteBytes + uint64_t{rows} * shape.rowBytes;
  // Keeps RoundUp4 from wrapping past 4 GB.
  if (total > UINT32_MAX - 3) return nullptr;
  uint32_t size = RoundUp4(total);
  // The whole record is one reservation, so on failure nothing of it is in the stream.
  BYTE* record = ReserveRecord(stream, size);
  if (record == nullptr) return nullptr;
  PutImageHead(record, size, x, y, width, height, sourceX, sourceY, sourceWidth, rows, flags, shape, rasterBand);
  BYTE* at = record + kImageHeadSize;
  // A null palette has size 0, so it is never read.
  if (shape.paletteBytes != 0) std::memcpy(at, palette, shape.paletteBytes);
  at += shape.paletteBytes;
  // Rows go out in index order; SourceRow decides which way they lie in memory.
  for (uint32_t i = 0; i < rows; ++i) {
    std::memcpy(at, SourceRow(bits, i, shape.rowBytes, bottomUp), shape.rowBytes);
    at += shape.rowBytes;
  }
  // Zeroes the at most 2 padding bytes that RoundUp4 added.
  std::memset(at, 0, record + size - at);
  return record;
}

// Fills one output row of the split form. A 1-bit image with its palette
// sends each row from its third byte on, followed by the first two bytes
// of the next row (zero after the last row).
void FillSplitRow(BYTE* out, const BYTE* bits, uint32_t index, uint32_t rows, uint32_t sourceWidth,
                  const ImageShape& shape, bool shifted, uint8_t bottomUp) {
  // Grey, shifted and plain rows exclude each other: the caller never sets `shifted` for a grey
  // image.
  const BYTE* row = SourceRow(bits, index, shape.rowBytes, bottomUp);
  if (shape.grey) {
    GreyRow(out, row, sourceWidth, shape.outRowBytes);
  } else if (shifted) {
    // rowBytes is a nonzero multiple of 4, so `rest` is at least 2. With 8-byte rows, bytes 2 to 7
    // of row i are followed by bytes 0 and 1 of row i + 1.
    uint32_t rest = shape.rowBytes - kRowLead;
    std::memcpy(out, row + kRowLead, rest);
    if (index + 1 < rows) {
      std::memcpy(out + rest, SourceRow(bits, index + 1, shape.rowBytes, bottomUp), kRowLead);
    } else {
      std::memset(out + rest, 0, kRowLead);
    }
  } else {
    std::memcpy(out, row, shape.rowBytes);
  }
}

// Any one of the four settings is enough for the one-piece form.
bool IsOnePieceImage(const TplxPdev* pdev) {
  return pdev->printMethod == kPrintMethodFive || pdev->printMethod == kPrintMethodSeven || pdev->apiUse != 0 ||
         pdev->settingsBlockWanted != 0;
}

// A colour machine printing with dmColor monochrome counts as not printing colour, so it gets grey
// images.
bool PrintsInColor(const TplxPdev* pdev) { return pdev->colorMachine != 0 && pdev->color != kDmColorMonochrome; }

}  // namespace

void PutImageRecordHead(BYTE* head, uint8_t byte1, uint8_t byte2, uint8_t byte3, uint32_t size, int32_t x,
                        int32_t y, int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                        uint32_t sourceWidth, uint32_t rows) {
  std::memset(head, 0, kImageHeadSize);
  head[0] = kRecordImage;
  head[1] = byte1;
  head[2] = byte2;
  head[3] = byte3;
  StoreU32(head, 4, size);
  StoreI32(head, 8, x);
  StoreI32(head, 12, y);
  // The far corners are origin plus extent, added in 64 bits: x 10 with width 100 gives 110. The
  // same destination is stored again as origin and extent at bytes 40 to 52.
  StoreI32(head, 16, static_cast<int32_t>(int64_t{x} + width));
  StoreI32(head, 20, static_cast<int32_t>(int64_t{y} + height));
  StoreI32(head, 24, sourceX);
  StoreI32(head, 28, sourceY);
  StoreU32(head, 32, sourceWidth);
  StoreU32(head, 36, rows);
  StoreI32(head, 40, x);
  StoreI32(head, 44, y);
  StoreI32(head, 48, width);
  StoreI32(head, 52, height);
}

BYTE* EmitRectRecord(RecordStream* stream, const RECTL* rect, const RECTL* second, uint8_t kind) {
  // Kinds 5 and 6 take one rectangle; every other kind, kRectFill included, takes two.
  bool one = kind == kRectClip || kind == kRectKindOneOnly;
  uint32_t size = one ? kRectOneSize : kRectTwoSize;
  BYTE* record = ReserveZeroed(stream, kRecordRect, size);
  if (record == nullptr) return nullptr;
  record[2] = kind;
  StoreU32(record, 4, size);
  // A null rectangle leaves its 16 bytes zero from ReserveZeroed; the second rectangle is dropped
  // for one-rectangle kinds.
  if (rect != nullptr) PutRect(record, 8, rect);
  if (!one && second != nullptr) PutRect(record, 24, second);
  return record;
}

BYTE* EmitColorRecord(RecordStream* stream, const ColorState* state) {
  // Bit 0 is set on every colour record, and the foreground is always sent.
  uint8_t flags = kColorAlways;
  uint32_t count = kColorBytes;
  bool background = state->backgroundMode == kBackgroundOpaque;
  bool third = state->thirdColorFlag != 0;
  if (background) {
    flags |= kColorBackground;
    count += kColorBytes;
  }
  if (third) {
    flags |= kColorThird;
    count += kColorBytes;
  }
  if (state->kind == kDrawingText) flags |= kColorText;
  if (state->hostIcm != 0) flags |= kColorHost;
  // Adds the 4-byte head and rounds up to 4: 3 colour bytes give 8, 6 give 12 and 9 give 16.
  uint32_t size = (count + 7) & ~uint32_t{3};
  BYTE* record = ReserveZeroed(stream, kRecordColor, size);
  if (record == nullptr) return nullptr;
  // The size fits in byte 1 because it is at most 16.
  record[1] = static_cast<BYTE>(size);
  record[2] = flags;
  // Colours follow the head as foreground, background, third, each present only when its flag is
  // set; the padding stays zero.
  uint32_t at = 4;
  PutColor(record + at, state->foregroundColor);
  at += kColorBytes;
  if (background) {
    PutColor(record + at, state->backgroundColor);
    at += kColorBytes;
  }
  if (third) PutColor(record + at, state->thirdColor);
  return record;
}

BYTE* EmitRopRecord(RecordStream* stream, uint8_t rop3) {
  BYTE* record = ReserveZeroed(stream, kRecordRop, 4);
  if (record != nullptr) record[1] = rop3 == kRopPatCopy ? kRopSrcCopy : rop3;
  return record;
}

BYTE* EmitBackgroundModeRecord(RecordStream* stream, uint8_t mode) {
  BYTE* record = ReserveZeroed(stream, kRecordBackgroundMode, 4);
  if (record != nullptr) record[1] = mode;
  return record;
}

BYTE* EmitLineWidthRecord(RecordStream* stream, uint16_t width, uint32_t styleMask, uint8_t styleUnit) {
  // Eight bytes: the style unit at byte 1, the width at 2 and the style mask at 4.
  BYTE* record = ReserveZeroed(stream, kRecordLineWidth, 8);
  if (record == nullptr) return nullptr;
  record[1] = styleUnit;
  StoreU16(record, 2, width);
  StoreU32(record, 4, styleMask);
  return record;
}

BYTE* EmitLineStyleRecord(RecordStream* stream, uint8_t phase) {
  BYTE* record = ReserveZeroed(stream, kRecordLineStyle, 4);
  if (record != nullptr) record[1] = phase;
  return record;
}

BYTE* EmitLineEndRecord(RecordStream* stream, uint8_t endCap) {
  BYTE* record = ReserveZeroed(stream, kRecordLineEnd, 4);
  if (record != nullptr) record[1] = endCap;
  return record;
}

BYTE* EmitLineJoinRecord(RecordStream* stream, uint8_t join, uint32_t miterLimit) {
  BYTE* record = ReserveZeroed(stream, kRecordLineJoin, 8);
  if (record == nullptr) return nullptr;
  record[1] = join;
  StoreU32(record, 4, miterLimit);
  return record;
}

BYTE* EmitClipResetRecord(RecordStream* stream) { return ReserveZeroed(stream, kRecordClipReset, 4); }

BYTE* EmitBrushRecord(RecordStream* stream, const RealizedBrush* brush) {
  if (brush == nullptr) return nullptr;
  uint8_t flags = 0;
  uint32_t side = brush->patternSize;
  uint32_t count = 0;
  switch (brush->kind) {
    case kBrushSolid:
      break;
    case kBrushMonoPattern:
      // One bit per pixel: a 32-pixel side gives 32 × 32 / 8 = 128 bytes.
      count = side * side / 8;
      break;
    case kBrushColorPattern:
      if (brush->bitsPerPixel == 1) {
        count = side * side / 8;
      } else if (brush->bitsPerPixel == 24) {
        // Three bytes per pixel: side 32 gives 3072 bytes, exactly the brush's bits, while side 64
        // gives 12288 and is refused below.
        count = side * side * 3;
        flags |= kBrushFlag24Bit;
      } else {
        return nullptr;
      }
      break;
    default:
      return nullptr;
  }
  // The pattern is read from the brush's own bits, never past them.
  if (count > kBrushPatternBytes) return nullptr;
  if (brush->kind != kBrushSolid) flags |= kBrushFlagPattern;
  if (brush->hostIcm != 0) flags |= kBrushFlagHost;
  // Six head bytes plus the pattern, rounded up to 4: 128 pattern bytes give 134, reserved as 136,
  // and a solid brush gives 8.
  uint32_t size = (count + 9) & ~uint32_t{3};
  BYTE* record = ReserveZeroed(stream, kRecordBrush, size);
  if (record == nullptr) return nullptr;
  record[1] = flags;
  // Only sides 16, 32 and 64 are written here; any other side writes 0.
  record[2] = side == 16 || side == 32 || side == 64 ? static_cast<BYTE>(side) : 0;
  record[3] = kBrushOne;
  // count is at most 3072 here, so 16 bits hold it.
  StoreU16(record, 4, static_cast<uint16_t>(count));
  std::memcpy(record + kBrushHeadSize, brush->bits, count);
  return record + kBrushHeadSize;
}

int EmitBrushOrigin(TplxPdev* /*pdev*/, const RealizedBrush* /*brush*/) { return 1; }

BYTE* EmitPageStartRecord(RecordStream* stream, uint32_t width, uint32_t height, uint16_t xResolution,
                          uint16_t yResolution) {
  // Sixteen bytes: width at 4, height at 8 and the two resolutions at 12 and 14; bytes 1 to 3 stay
  // zero.
  BYTE* record = ReserveZeroed(stream, kRecordPageStart, 16);
  if (record == nullptr) return nullptr;
  StoreU32(record, 4, width);
  StoreU32(record, 8, height);
  StoreU16(record, 12, xResolution);
  StoreU16(record, 14, yResolution);
  return record;
}

BYTE* EmitPageEndRecord(RecordStream* stream) { return ReserveZeroed(stream, kRecordPageEnd, 4); }

BYTE* EmitImageRecord(RecordStream* stream, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                      int32_t sourceY, uint32_t sourceWidth, uint32_t rows, uint32_t flags, const BYTE* bits,
                      const BYTE* palette, uint8_t bottomUp) {
  // Always one piece and never with the raster-band mark, whatever the PDEV's settings.
  return EmitWholeImage(stream, x, y, width, height, sourceX, sourceY, sourceWidth, rows, flags, bits, palette,
                        bottomUp, false);
}

BYTE* EmitImageRecords(RecordStream* stream, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                       int32_t sourceY, uint32_t sourceWidth, uint32_t rows, uint32_t flags, const BYTE* bits,
                       const BYTE* palette, uint8_t bottomUp) {
  const TplxPdev* pdev = stream->pdev;
  // The raster-band mark comes from the PDEV in both forms.
  bool rasterBand = pdev->rasterMode != 0;
  if (IsOnePieceImage(pdev)) {
    return EmitWholeImage(stream, x, y, width, height, sourceX, sourceY, sourceWidth, rows, flags, bits, palette,
                          bottomUp, rasterBand);
  }
  // The whole flags word must equal 4, so a 24-bit image with any other flag bit set is sent
  // unchanged.
  bool grey = flags == kImageFlags24Bit && !PrintsInColor(pdev);
  ImageShape shape;
  if (!ShapeImage(sourceWidth, flags, palette, grey, &shape)) return nullptr;
  // Only a 1-bit image with its 6-byte palette takes the shifted form.
  bool shifted = !grey && (flags & kImageCodeMask) == kImageCode1Bit && shape.paletteBytes == kPalette1Bit;
  // This is 56 bytes plus the palette: 56 with none, 104 with 4-bit, 824 with 8-bit. Shifted gives
  // 56 + 6 + 2 = 64, the size RoundUp4(62) would give, but its last two bytes carry row 0's first
  // two bytes instead of padding.
  uint32_t headSize = RoundUp4(uint64_t{kImageHeadSize} + shape.paletteBytes);
  if (shifted) headSize = kImageHeadSize + kPalette1Bit + kRowLead;
  // The announced size covers the head and every output row; rows are multiples of 4, so no
  // padding follows.
  uint64_t total = uint64_t{headSize} + uint64_t{rows} * shape.outRowBytes;
  if (total > UINT32_MAX) return nullptr;
  // Taken before the head, so a later failure drops the head too.
  RecordMark mark = MarkRecordStream(stream);
  BYTE* head = ReserveRecord(stream, headSize);
  if (head == nullptr) return nullptr;
  // The head announces the full size, though only headSize bytes are reserved here; the rows
  // arrive in later reservations or lent chunks.
  PutImageHead(head, static_cast<uint32_t>(total), x, y, width, height, sourceX, sourceY, sourceWidth, rows, flags,
               shape, rasterBand);
  if (shape.paletteBytes != 0) std::memcpy(head + kImageHeadSize, palette, shape.paletteBytes);
  BYTE* rest = head + kImageHeadSize + shape.paletteBytes;
  if (shifted) {
    if (rows > 0) {
      std::memcpy(rest, SourceRow(bits, 0, shape.rowBytes, bottomUp), kRowLead);
    } else {
      std::memset(rest, 0, kRowLead);
    }
  } else {
    std::memset(rest, 0, head + headSize - rest);
  }
  // 1 MB divided by the row size, at least 1: 300-byte rows give 3495 rows per batch, and a row
  // over 1 MB is its own batch.
  uint32_t batchRows = shape.outRowBytes <= kImageBatchBytes ? kImageBatchBytes / shape.outRowBytes : 1;
  // Rows that go out as they lie (top-down, in the shifted form moved by
  // two bytes, which is the same run of bytes; bottom-up rows one by one)
  // are lent to the stream rather than copied, batch by batch, wherever
  // that gives the same blocks; the last batch (whose last row ends in
  // zeros in the shifted form) is always copied.
  bool lendable = !grey && (!shifted || bottomUp == 0);
  bool lent = false;
  for (uint32_t first = 0; first < rows; first += batchRows) {
    uint32_t count = rows - first < batchRows ? rows - first : batchRows;
    uint32_t size = count * shape.outRowBytes;
    // With 5000 rows of 300 bytes, the first batch of 3495 rows leaves 1505 and has 451500 bytes
    // following; the second leaves none and is copied.
    uint32_t left = rows - first - count;
    uint32_t following = (left < batchRows ? left : batchRows) * shape.outRowBytes;
    // CanLendRecord holds only when the current chunk cannot take the batch with a byte to spare,
    // and the unused part of the whole units a copy would open is no more than the next batch.
    if (lendable && left > 0 && CanLendRecord(stream, size, following)) {
      // In the shifted form lending starts at byte 2 of the first row; top-down rows lie back to
      // back, so that run is the shifted rows themselves.
      const BYTE* from = SourceRow(bits, first, shape.rowBytes, bottomUp) + (shifted ? kRowLead : 0);
      ptrdiff_t step = bottomUp != 0 ? -static_cast<ptrdiff_t>(shape.rowBytes) : static_cast<ptrdiff_t>(shape.rowBytes);
      // A failed loan drops everything back to the mark, head included.
      if (LendRecord(stream, from, step, shape.outRowBytes, count) == 0) {
        RollBackRecordStream(stream, mark);
        return nullptr;
      }
      lent = true;
      continue;
    }
    // Copied batches are filled row by row, turned grey or shifted as the shape requires.
    BYTE* out = ReserveRecord(stream, size);
    if (out == nullptr) {
      RollBackRecordStream(stream, mark);
      return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
      FillSplitRow(out + size_t{i} * shape.outRowBytes, bits, first + i, rows, sourceWidth, shape, shifted, bottomUp);
    }
  }
  // The lent rows leave before the caller may change or free them.
  if (lent && SendFullChunks(stream) == 0) return nullptr;
  // A non-null head means success; the record's rows follow it in the stream in index order.
  return head;
}
