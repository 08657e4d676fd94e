// Images of the blits: the image code and temporary format of each source
// format, the palette sent with an indexed image (none for the grey
// ramp), the temporary bitmaps the engine draws a source into, and the
// image records written row by row: a large image split across chunks, a
// 24-bit part of a bitmap, and a source the device scales itself.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct RecordStream;
struct TplxPdev;

// Marks of the image flags beside the image code (bits 0-3).
constexpr uint32_t kImageFlagSource = 0x80;      // the source image of a bit-block transfer
constexpr uint32_t kImageFlagHostIcm = 0x800;    // colours corrected by the host
constexpr uint32_t kImageFlagReduced = 0x20000;  // reduced before sending
// Image codes.
constexpr uint32_t kImageCodeMono = 0;
constexpr uint32_t kImageCode16Color = 1;
constexpr uint32_t kImageCode256Color = 2;
constexpr uint32_t kImageCodeRgb = 4;

// What a source bitmap format is sent as.
struct ImageFormat {
  uint32_t code;          // image code
  uint32_t bitsPerPixel;  // of the image sent
  uint32_t paletteBytes;  // 3 bytes an entry; 0 without palette
  ULONG tempFormat;       // format of a temporary bitmap of the source
  bool convert;           // the source must be drawn into a temporary bitmap first
};

// The entry of a bitmap format (BMF_...); 16 and 32-bit, compressed and
// unknown formats go out as 24-bit images through a temporary bitmap.
const ImageFormat& ImageFormatOf(ULONG bitmapFormat);

// Bytes of a row of `width` pixels in a bitmap format (BMF_1BPP to
// BMF_32BPP), a multiple of 4; 0 for another format, a width below 1 or
// a row over 2 GB.
uint32_t GetBitmapStride(ULONG format, int64_t width);

// 1 when the translation's table is the grey ramp of `entries` entries
// (2, 16 or 256): entry i is the grey i * 255 / (entries - 1) in each of
// the three bytes.
int IsGreyRamp(const XLATEOBJ* xlate, uint32_t entries);
// The palette an image of the format carries: in `palette` a pool buffer
// of the format's palette bytes (the first three bytes of each table
// entry, zero for entries the table lacks), or null when none is sent (a
// 24-bit image, no translation table, or the grey ramp). 0 when the pool
// is exhausted, else 1; the caller gives the buffer back with PoolFree.
int MakeImagePalette(TplxPdev* pdev, const XLATEOBJ* xlate, const ImageFormat& format, BYTE** palette);

// A bitmap of `size` in `format`, top-down and zero-filled, associated
// with the PDEV's device and locked; null when the engine refuses any
// step (nothing is left behind). Released with DeleteTempBitmap.
SURFOBJ* CreateTempBitmap(TplxPdev* pdev, SIZEL size, ULONG format);
// Unlocks and deletes a bitmap of CreateTempBitmap; null is ignored.
void DeleteTempBitmap(SURFOBJ* bitmap);

// Record 0x20 as EmitImageRecords writes it, every row in its own
// reservation, without grey conversion and without the raster-band mark.
// Null when a row would be 0 bytes, the record would exceed 4 GB or a
// reservation fails; the stream is then taken back to before the head.
BYTE* EmitImageRecordRows(RecordStream* stream, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                          int32_t sourceY, uint32_t sourceWidth, uint32_t rows, uint32_t flags, const BYTE* bits,
                          const BYTE* palette, uint8_t bottomUp);

// One 24-bit record 0x20 of the part of a 24-bit source that the target
// rectangle's extent takes from the source point; null when that part
// leaves the bitmap, the source is not 24-bit or the record cannot be
// reserved.
BYTE* WriteBitmapRecords(TplxPdev* pdev, SURFOBJ* source, const POINTL* sourcePoint, const RECTL* targetRect);
// The source rectangle (inside the bitmap) of a 24, 8 or 32-bit source sent
// unscaled for the device to scale onto the target rectangle; a 32-bit
// source goes through a one-row 24-bit bitmap and is halved when it is
// large or shrinks both ways. `greyRamp` leaves an 8-bit palette out. The
// record's head, or null (nothing left on the page) for another format,
// an empty extent or any failure.
BYTE* WriteStretchedImage(TplxPdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, const RECTL* targetRect,
                          const RECTL* sourceRect, int greyRamp);
