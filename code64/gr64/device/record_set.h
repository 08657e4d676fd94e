// The records of the page frame, the drawing attributes, rectangles and
// images, each built in place in a reservation of the PDEV's record
// stream. The emitters write unconditionally; their callers decide when a
// record is needed.
#pragma once

#include <cstdint>

#include "win/types.h"

struct RecordStream;
struct TplxPdev;

// Record opcodes of this set.
constexpr uint8_t kRecordRect = 0x10;
constexpr uint8_t kRecordImage = 0x20;
constexpr uint8_t kRecordColor = 0x30;
constexpr uint8_t kRecordRop = 0x31;
constexpr uint8_t kRecordBackgroundMode = 0x32;
constexpr uint8_t kRecordLineWidth = 0x33;
constexpr uint8_t kRecordLineStyle = 0x34;
constexpr uint8_t kRecordLineEnd = 0x35;
constexpr uint8_t kRecordLineJoin = 0x36;
constexpr uint8_t kRecordClipReset = 0x37;
constexpr uint8_t kRecordBrush = 0x40;
constexpr uint8_t kRecordPageStart = 0x60;
constexpr uint8_t kRecordPageEnd = 0x61;

// Rectangle kinds.
constexpr uint8_t kRectFill = 1;
constexpr uint8_t kRectClip = 5;

// The image record's head before its palette.
constexpr uint32_t kImageHeadSize = 56;
// Fills the head (kImageHeadSize bytes) of an image record that announces
// `size` bytes: the record code, the three format bytes, the destination
// as corners and as origin and extent, the source origin, the source
// width and the rows. The far corners are computed without overflow.
void PutImageRecordHead(BYTE* head, uint8_t byte1, uint8_t byte2, uint8_t byte3, uint32_t size, int32_t x,
                        int32_t y, int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                        uint32_t sourceWidth, uint32_t rows);
// The most bytes of rows reserved in one piece.
constexpr uint32_t kImageBatchBytes = 0x100000;

// The colour operands of one drawing call, colours with red in bits 0-7.
struct ColorState {
  uint16_t foregroundMix;
  uint16_t backgroundMode;  // 1 transparent, 2 opaque
  uint32_t backgroundColor;
  uint32_t foregroundColor;
  uint32_t thirdColor;
  uint16_t thirdColorFlag;
  uint16_t kind;  // 0 fill, 1 stroke, 2 text, 3 fill and stroke, 4 blit
  uint32_t hostIcm;
};

// Brush kinds.
constexpr uint16_t kBrushSolid = 0;
constexpr uint16_t kBrushMonoPattern = 2;
constexpr uint16_t kBrushColorPattern = 3;
// Pattern bits a brush holds: 32 rows of 96 bytes.
constexpr uint32_t kBrushPatternBytes = 32 * 96;

// The device form of a brush.
struct RealizedBrush {
  uint16_t kind;
  uint16_t originX;
  uint16_t originY;
  uint32_t color1;
  uint32_t color2;
  uint16_t bitsPerPixel;  // 1 or 24, patterns only
  uint16_t patternSize;   // side in pixels, patterns only
  uint32_t hostIcm;
  BYTE bits[kBrushPatternBytes];
};

// Record 0x10: kinds 5 and 6 carry one rectangle (24 bytes), the others
// two (40 bytes). Null when the record cannot be reserved.
BYTE* EmitRectRecord(RecordStream* stream, const RECTL* rect, const RECTL* second, uint8_t kind);
// Record 0x30 of 8, 12 or 16 bytes from the colour state.
BYTE* EmitColorRecord(RecordStream* stream, const ColorState* state);
// Record 0x31; PATCOPY (0xF0) is sent as SRCCOPY (0xCC).
BYTE* EmitRopRecord(RecordStream* stream, uint8_t rop3);
// Record 0x32 (1 transparent, 2 opaque).
BYTE* EmitBackgroundModeRecord(RecordStream* stream, uint8_t mode);
// Records 0x33 to 0x36 of the line attributes.
BYTE* EmitLineWidthRecord(RecordStream* stream, uint16_t width, uint32_t styleMask, uint8_t styleUnit);
BYTE* EmitLineStyleRecord(RecordStream* stream, uint8_t phase);
BYTE* EmitLineEndRecord(RecordStream* stream, uint8_t endCap);
BYTE* EmitLineJoinRecord(RecordStream* stream, uint8_t join, uint32_t miterLimit);
// Record 0x37, which removes every clip set before it.
BYTE* EmitClipResetRecord(RecordStream* stream);
// Record 0x40 from the brush; the byte after its 6-byte head, or null
// for a missing brush, a kind or depth it cannot carry, pattern bytes
// beyond the brush's bits, or no room.
BYTE* EmitBrushRecord(RecordStream* stream, const RealizedBrush* brush);
// The brush origin travels in no record: 1, nothing written.
int EmitBrushOrigin(TplxPdev* pdev, const RealizedBrush* brush);
// Record 0x60 with the page size in pixels and the resolutions.
BYTE* EmitPageStartRecord(RecordStream* stream, uint32_t width, uint32_t height, uint16_t xResolution,
                          uint16_t yResolution);
// Record 0x61.
BYTE* EmitPageEndRecord(RecordStream* stream);

// Record 0x20 in one reservation: head, palette (none when null) and the
// rows of `bits` (each a 32-bit aligned scan line of the source width;
// with `bottomUp` the rows are taken downwards from `bits`). Null when the
// row size is 0, the record is over 4 GB or cannot be reserved.
BYTE* EmitImageRecord(RecordStream* stream, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                      int32_t sourceY, uint32_t sourceWidth, uint32_t rows, uint32_t flags, const BYTE* bits,
                      const BYTE* palette, uint8_t bottomUp);
// Record 0x20 as the PDEV sends images: in one piece for print methods 5
// and 7, API use or a wanted settings block; otherwise the head and then
// the rows in batches of at most 1 MB, 24-bit images turned grey on a
// device that does not print colour, and the raster-band bit set in
// raster mode. Any failure takes the stream back to before the head (or,
// when part of the record has left already, marks the output failed) and
// answers null; else the head.
BYTE* EmitImageRecords(RecordStream* stream, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                       int32_t sourceY, uint32_t sourceWidth, uint32_t rows, uint32_t flags, const BYTE* bits,
                       const BYTE* palette, uint8_t bottomUp);
