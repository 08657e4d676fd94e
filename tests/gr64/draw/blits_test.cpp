// Blits, copies and stretches on a PDEV made by hand, bound to an engine
// device, with its records captured and decoded. The blit table pins what
// each rop4 writes on a fresh page (nothing for 0xAAAA, a brush fill for
// BLACKNESS even with a source, PATCOPY's brush and rectangle, the grey
// ramp's image without palette); the image table pins palettes, formats
// converted through a temporary bitmap, the 1-bit layout, row order and
// host colours; the mask pass its two images under 0xEE and 0x88; the
// stretch table mirroring, the direct-image reduction, the large 32-bit
// source the device scales, the divisor reduction and the raster-mode
// halftone; a fill under a complex clip over the curve limit sends the
// clip's spans instead of clip and rectangle; the failure table that every
// refused bitmap, engine call and allocation leaves no surface and no
// block behind; and the retry row by row after a pool failure, which
// leaves one whole image. An image page (each source format, a stretch, a
// masked blit) is kept whole in tests/golden/.
#include "gr64/draw/blits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "gr64/draw/clip_cache.h"
#include "gr64/draw/draw_state.h"
#include "gr64/draw/images.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_set.h"
#include "gr64/device/record_stream.h"
#include "items/byte_fields.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "stream_format.h"
#include "support/record_capture.h"
#include "support/sha256.h"

namespace {

using Bytes = std::vector<BYTE>;

// A hand-made PDEV of a colour device, its engine device, and the device
// surface drawn on.
class BlitPdev : public records::StreamPdev {
 public:
  // Links both ways: the PDEV holds the engine device, and the engine device is told its PDEV. The
  // target's dhpdev points at the same PDEV, which is what the Drv calls read; TheEntryChecks
  // shows a zeroed PDEV there is refused.
  BlitPdev() {
    hdev_ = standin::CreateEngineDevice(DRVENABLEDATA{});
    pdev()->hdev = hdev_;
    pdev()->colorMachine = 1;
    pdev()->color = 2;
    pdev()->clipCache = CreateClipCache(pdev());
    standin::SetEngineDevicePdev(hdev_, reinterpret_cast<DHPDEV>(pdev()));
    target_.dhpdev = reinterpret_cast<DHPDEV>(pdev());
    target_.iType = STYPE_DEVICE;
    target_.iBitmapFormat = BMF_24BPP;
  }
  ~BlitPdev() { standin::DeleteEngineDevice(hdev_); }
  SURFOBJ* target() { return &target_; }

 private:
  HDEV hdev_ = nullptr;
  SURFOBJ target_{};
};

// A locked engine bitmap, deleted with the holder; pixels from `pixel`
// (x, y) as bytes of the format, or counting bytes without it.
class Bitmap {
 public:
  // Fills the bits with i * 13 + 5, cut to a byte, so neighbouring bytes differ: byte 0 is 5, byte
  // 1 is 18, byte 20 is 265, which becomes 9. Pass 0 as flags for a bottom-up bitmap.
  Bitmap(ULONG format, LONG width, LONG height, FLONG flags = BMF_TOPDOWN) {
    HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, 0, format, flags, nullptr);
    surface_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    auto* bits = static_cast<BYTE*>(surface_->pvBits);
    for (ULONG i = 0; i < surface_->cjBits; ++i) bits[i] = static_cast<BYTE>(i * 13 + 5);
  }
  // The handle is read before unlocking, because the SURFOBJ is not used once it is unlocked.
  ~Bitmap() {
    HSURF handle = surface_->hsurf;
    EngUnlockSurface(surface_);
    EngDeleteSurface(handle);
  }
  // Copies are deleted so that one holder alone unlocks and deletes each surface.
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  SURFOBJ* get() { return surface_; }
  // Goes through pvScan0 and lDelta, so Row(0) is the top row for bottom-up bitmaps as well.
  BYTE* Row(LONG y) { return static_cast<BYTE*>(surface_->pvScan0) + y * surface_->lDelta; }

 private:
  SURFOBJ* surface_;
};

// One decoded record: its bytes when it lies in one block, and the rows
// of an image.
struct Sent {
  uint8_t code;
  // Empty when the record spans more than one block.
  Bytes bytes;
  Bytes rows;
};

// The records written since the last flush (with `clearFirst` false: all
// that the capture holds, records flushed while drawing included); the
// stream must decode without findings.
std::vector<Sent> SentRecords(records::StreamPdev& p, bool clearFirst = true) {
  // Clearing first keeps only what this flush writes. Failures are EXPECTs, so a stream with
  // findings still yields its records for the later checks.
  if (clearFirst) p.capture().bytes.clear();
  EXPECT_EQ(FlushRecordStream(p.stream()), 1);
  const Bytes& all = p.capture().bytes;
  tplxstream::DecodedStream decoded = records::Decode(all);
  EXPECT_EQ(decoded.errors, 0u);
  EXPECT_EQ(records::RecordIssues(decoded), 0u);
  std::vector<Sent> out;
  for (const tplxstream::Entry* e : records::Records(decoded)) {
    Sent s{e->code, {}, e->data};
    if (e->blocks == 1) {
      s.bytes.assign(all.begin() + static_cast<long>(e->offset),
                     all.begin() + static_cast<long>(e->offset + e->length));
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Two hex digits per record, space-separated, for example "40 30 32 31 10"; no records give "".
std::string Codes(const std::vector<Sent>& sent) {
  std::string codes;
  for (const Sent& s : sent) {
    char code[4];
    std::snprintf(code, sizeof code, "%02x", s.code);
    if (!codes.empty()) codes += ' ';
    codes += code;
  }
  return codes;
}

const Sent* First(const std::vector<Sent>& sent, uint8_t code) {
  for (const Sent& s : sent) {
    if (s.code == code) return &s;
  }
  return nullptr;
}

// Source and mask origins are passed only when that surface is given, both at (0, 0). No clip and
// no brush origin are passed.
BOOL Blit(BlitPdev& p, SURFOBJ* source, RECTL rect, ROP4 rop4, BRUSHOBJ* brush = nullptr,
          XLATEOBJ* xlate = nullptr, SURFOBJ* mask = nullptr) {
  POINTL origin{0, 0};
  return DrvBitBlt(p.target(), source, mask, nullptr, xlate, &rect, source != nullptr ? &origin : nullptr,
                   mask != nullptr ? &origin : nullptr, brush, nullptr, rop4);
}

// Entry i is i * 0x010101, so entry 0x80 is 0x808080: equal red, green and blue.
std::vector<ULONG> GreyRamp256() {
  std::vector<ULONG> ramp;
  for (ULONG i = 0; i < 256; ++i) ramp.push_back(i * 0x010101u);
  return ramp;
}

TEST(Blits, WhatEachRop4Writes) {
  Bitmap source(BMF_8BPP, 4, 2);
  XLATEOBJ* ramp = standin::CreateTranslation(GreyRamp256());
  // The solid colour 0x00112233 comes back as bytes 0x11 0x22 0x33 at bytes 4 to 6 of the second
  // record in the PATCOPY row.
  BRUSHOBJ solid{0x00112233, nullptr, 0};
  const RECTL rect{10, 20, 14, 22};
  struct Case {
    const char* name;
    ROP4 rop4;
    bool withSource;
    BRUSHOBJ* brush;
    BOOL result;
    const char* codes;
    std::function<void(const std::vector<Sent>&)> check;
  };
  const Case cases[] = {
      {"0xAAAA leaves the target", 0xAAAA, true, nullptr, TRUE, "", nullptr},
      {"BLACKNESS with a source fills black", 0x0000, true, nullptr, TRUE, "40 30 32 31 10",
       [](const std::vector<Sent>& s) {
         // In the 0x31 record, byte 1 is 0xFF under BLACKNESS, 0x00 under WHITENESS and 0xCC under
         // PATCOPY.
         EXPECT_EQ(Bytes(s[1].bytes.begin() + 4, s[1].bytes.begin() + 7), (Bytes{0, 0, 0}));
         EXPECT_EQ(s[3].bytes[1], 0xFF);
         EXPECT_EQ(s[4].bytes[2], kRectFill);
       }},
      {"WHITENESS fills white", 0xFFFF, true, nullptr, TRUE, "40 30 32 31 10",
       [](const std::vector<Sent>& s) {
         EXPECT_EQ(Bytes(s[1].bytes.begin() + 4, s[1].bytes.begin() + 7), (Bytes{0xFF, 0xFF, 0xFF}));
         EXPECT_EQ(s[3].bytes[1], 0x00);
       }},
      {"PATCOPY with a solid brush", 0xF0F0, false, &solid, TRUE, "40 30 32 31 10",
       [](const std::vector<Sent>& s) {
         EXPECT_EQ(s[0].bytes, (Bytes{0x40, 0, 0, 1, 0, 0, 0, 0}));
         EXPECT_EQ(Bytes(s[1].bytes.begin() + 4, s[1].bytes.begin() + 7), (Bytes{0x11, 0x22, 0x33}));
         EXPECT_EQ(s[3].bytes, (Bytes{0x31, 0xCC, 0, 0}));
         // The rectangle's corners appear twice, from byte 8 and again from byte 24, which with
         // the 8 leading bytes makes the 40.
         const int32_t both[] = {10, 20, 14, 22, 10, 20, 14, 22};
         ASSERT_EQ(s[4].bytes.size(), 40u);
         for (int i = 0; i < 8; ++i) EXPECT_EQ(LoadI32(s[4].bytes.data(), 8 + 4 * i), both[i]);
       }},
      {"SRCCOPY of a grey-ramp bitmap", 0xCCCC, true, nullptr, TRUE, "32 31 30 20",
       [](const std::vector<Sent>& s) {
         // A 56-byte head and two rows of 4 bytes for the 4-by-2 8-bit source. The 768 palette
         // bytes of the 8-bit row of ImagesOfEachSourceFormat are absent here.
         EXPECT_EQ(s[3].bytes[2], 0x80 | 0x20 | kImageCode256Color) << "no palette";
         EXPECT_EQ(s[3].bytes.size(), 56u + 2 * 4);
       }},
      {"PATCOPY without a brush fails", 0xF0F0, false, nullptr, FALSE, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh PDEV for each row, so each rop4 is judged on a fresh page.
    BlitPdev p;
    RECTL r = rect;
    BOOL result = Blit(p, c.withSource ? source.get() : nullptr, r, c.rop4, c.brush, ramp);
    EXPECT_EQ(result, c.result);
    std::vector<Sent> sent = SentRecords(p);
    EXPECT_EQ(Codes(sent), c.codes);
    // The check runs only when the codes matched, so its fixed indexes into the records are in
    // range.
    if (c.check != nullptr && Codes(sent) == c.codes) c.check(sent);
  }
  standin::DeleteTranslation(ramp);
}

TEST(Blits, TheEntryChecks) {
  Bitmap source(BMF_24BPP, 2, 2);
  TplxPdev broken{};
  SURFOBJ brokenTarget{};
  brokenTarget.dhpdev = reinterpret_cast<DHPDEV>(&broken);
  RECTL rect{0, 0, 2, 2};
  POINTL origin{0, 0};
  SetLastError(0);
  // The zeroed PDEV is refused with ERROR_INVALID_PARAMETER set.
  EXPECT_FALSE(DrvBitBlt(&brokenTarget, source.get(), nullptr, nullptr, nullptr, &rect, &origin, nullptr, nullptr,
                         nullptr, 0xCCCC));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  BlitPdev skipping;
  // With skipDrawing set, the blit reports success and sends nothing.
  skipping.pdev()->skipDrawing = 1;
  EXPECT_TRUE(Blit(skipping, source.get(), rect, 0xCCCC));
  EXPECT_EQ(Codes(SentRecords(skipping)), "");

  BlitPdev failed;
  failed.pdev()->flags |= kPdevOutputFailed;
  SetLastError(0);
  // After a failed output, the stretch fails and leaves the last error at 0.
  EXPECT_FALSE(DrvStretchBlt(failed.target(), source.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &rect,
                             nullptr, COLORONCOLOR));
  EXPECT_EQ(GetLastError(), 0u) << "no error code but for an invalid PDEV";
}

TEST(Blits, ACopyFromTheDeviceIsWhiteAndSendsNothing) {
  BlitPdev p;
  Bitmap target(BMF_24BPP, 4, 3);
  std::memset(target.get()->pvBits, 0, target.get()->cjBits);
  RECTL rect{1, 1, 3, 2};
  POINTL origin{0, 0};
  // Rectangle {1,1,3,2} covers columns 1 and 2 of row 1, which become bytes 3 to 8 of that row,
  // set to 0xFF. Everything else, and the stream, stays untouched.
  EXPECT_TRUE(DrvCopyBits(target.get(), p.target(), nullptr, nullptr, &rect, &origin));
  EXPECT_EQ(Bytes(target.Row(1), target.Row(1) + 12), (Bytes{0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}));
  EXPECT_EQ(Bytes(target.Row(0), target.Row(0) + 12), Bytes(12, 0));
  EXPECT_EQ(Codes(SentRecords(p)), "");

  Bitmap source(BMF_24BPP, 2, 1);
  // With neither surface the device, the copy is refused.
  EXPECT_FALSE(DrvCopyBits(target.get(), source.get(), nullptr, nullptr, &rect, &origin))
      << "a target other than the device";
}

TEST(Blits, ImagesOfEachSourceFormat) {
  struct Case {
    const char* name;
    ULONG format;
    FLONG bitmapFlags;
    std::vector<ULONG> table;
    FLONG xlateFlags;
    std::function<void(const Sent&, Bitmap&)> check;
  };
  const Case cases[] = {
      {"8-bit with another palette sends 768 bytes", BMF_8BPP, BMF_TOPDOWN, {0x00102030, 0x00405060}, 0,
       [](const Sent& s, Bitmap&) {
         EXPECT_EQ(s.bytes[2], 0x80 | kImageCode256Color);
         // Each 3-pixel 8-bit row is padded from 3 to 4 bytes, and 768 is a 256-entry palette of 3
         // bytes each. The palette starts at byte 56 in blue, green, red order: 0x00102030 gives
         // 0x30 0x20 0x10.
         EXPECT_EQ(LoadU32(s.bytes.data(), 4), 56u + 768 + 3 * 4);
         EXPECT_EQ(Bytes(s.bytes.begin() + 56, s.bytes.begin() + 62), (Bytes{0x30, 0x20, 0x10, 0x60, 0x50, 0x40}));
       }},
      {"16-bit goes out as 24-bit", BMF_16BPP, BMF_TOPDOWN, {}, 0,
       [](const Sent& s, Bitmap&) {
         EXPECT_EQ(s.bytes[2], 0x80 | 0x20 | kImageCodeRgb);
         // Three pixels of 3 bytes is 9, padded to 12 per row, times 3 rows.
         EXPECT_EQ(LoadU32(s.bytes.data(), 4), 56u + 3 * 12);
       }},
      {"32-bit goes out as 24-bit", BMF_32BPP, BMF_TOPDOWN, {}, 0,
       [](const Sent& s, Bitmap& b) {
         EXPECT_EQ(s.bytes[2], 0x80 | 0x20 | kImageCodeRgb);
         for (int y = 0; y < 3; ++y) {
           for (int x = 0; x < 3; ++x) {
             const BYTE* want = b.Row(y) + 4 * x;
             // Each sent pixel is the first 3 bytes of the 4-byte source pixel, with sent rows 12
             // bytes apart.
             EXPECT_EQ(Bytes(s.rows.begin() + 12 * y + 3 * x, s.rows.begin() + 12 * y + 3 * x + 3),
                       Bytes(want, want + 3));
           }
         }
       }},
      {"1-bit with palette has its rows at byte 62", BMF_1BPP, BMF_TOPDOWN, {0, 0x0000FF}, 0,
       [](const Sent& s, Bitmap& b) {
         EXPECT_EQ(s.bytes[2], 0x80 | kImageCodeMono);
         // The two palette entries take 6 bytes, so the rows begin at 62 (56 + 6), and each 1-bit
         // row is 4 bytes.
         EXPECT_EQ(LoadU32(s.bytes.data(), 4), 56u + 6 + 3 * 4 + 2);
         EXPECT_EQ(Bytes(s.bytes.begin() + 62, s.bytes.begin() + 66), Bytes(b.Row(0), b.Row(0) + 4));
       }},
      {"bottom-up 24-bit goes out top row first", BMF_24BPP, 0, {}, 0,
       [](const Sent& s, Bitmap& b) {
         EXPECT_EQ(s.bytes[2], 0x80 | 0x20 | kImageCodeRgb);
         // Sent row 0 is the top row (Row(0)), and the third sent row, at byte 24, is Row(2), even
         // though the bitmap is stored bottom-up.
         EXPECT_EQ(Bytes(s.rows.begin(), s.rows.begin() + 9), Bytes(b.Row(0), b.Row(0) + 9));
         EXPECT_EQ(Bytes(s.rows.begin() + 24, s.rows.begin() + 33), Bytes(b.Row(2), b.Row(2) + 9));
       }},
      {"host-corrected colours set 0x08 in byte 3", BMF_24BPP, BMF_TOPDOWN, {0}, XO_HOST_ICM,
       [](const Sent& s, Bitmap&) { EXPECT_EQ(s.bytes[3], 0x08); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlitPdev p;
    Bitmap source(c.format, 3, 3, c.bitmapFlags);
    XLATEOBJ* xlate = c.table.empty() ? nullptr : standin::CreateTranslation(c.table, c.xlateFlags);
    // The destination is 3 by 3, the same as the source, so the blit does no stretching.
    EXPECT_TRUE(Blit(p, source.get(), RECTL{100, 200, 103, 203}, 0xCCCC, nullptr, xlate));
    std::vector<Sent> sent = SentRecords(p);
    const Sent* image = First(sent, kRecordImage);
    ASSERT_NE(image, nullptr);
    ASSERT_FALSE(image->bytes.empty());
    const int32_t place[] = {100, 200, 103, 203};
    // The destination corners are at bytes 8 to 23 of the image record.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LoadI32(image->bytes.data(), 8 + 4 * i), place[i]);
    c.check(*image, source);
    if (xlate != nullptr) standin::DeleteTranslation(xlate);
  }
}

TEST(Blits, TheMaskPassPaintsTheMaskedAreaWhiteThenAndsTheSource) {
  BlitPdev p;
  Bitmap source(BMF_24BPP, 8, 2);
  Bitmap mask(BMF_1BPP, 8, 2);
  ASSERT_TRUE(Blit(p, source.get(), RECTL{0, 0, 8, 2}, 0xCCAA, nullptr, nullptr, mask.get()));
  std::vector<Sent> sent = SentRecords(p);
  // Expected sequence: 0x31 with 0xAA, then 0x31 with 0xEE and the 1-bit mask image, then 0x31
  // with 0x88 and the source image.
  ASSERT_EQ(Codes(sent), "32 31 30 31 20 31 20");
  EXPECT_EQ(sent[1].bytes[1], 0xAA);
  EXPECT_EQ(sent[3].bytes[1], 0xEE);
  EXPECT_EQ(sent[4].bytes[2], 0x20 | kImageCodeMono) << "1-bit, no palette";
  // Mask byte 0 is 5 from the fill pattern, so the sent byte must be 0xFA.
  EXPECT_EQ(sent[4].rows[0], static_cast<BYTE>(~mask.Row(0)[0])) << "0xCCAA inverts the mask";
  EXPECT_EQ(sent[5].bytes[1], 0x88);
  EXPECT_EQ(sent[6].bytes[2], 0x80 | 0x20 | kImageCodeRgb);
  EXPECT_EQ(standin::EngineMisuses().size(), 0u);
}

TEST(Blits, Stretches) {
  {
    SCOPED_TRACE("a negative width mirrors the pixels and sends a positive extent");
    BlitPdev p;
    Bitmap source(BMF_24BPP, 3, 1);
    // Left 13 is greater than right 10, which marks a mirrored destination.
    RECTL target{13, 5, 10, 6};
    RECTL from{0, 0, 3, 1};
    ASSERT_TRUE(DrvStretchBlt(p.target(), source.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from,
                              nullptr, COLORONCOLOR));
    std::vector<Sent> sent = SentRecords(p);
    const Sent* image = First(sent, kRecordImage);
    ASSERT_NE(image, nullptr);
    // Destination corners normalised to 10..13, then the source rectangle, then the destination
    // origin and a positive extent of 3 by 1.
    const int32_t place[] = {10, 5, 13, 6, 0, 0, 3, 1, 10, 5, 3, 1};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(LoadI32(image->bytes.data(), 8 + 4 * i), place[i]) << "field " << i;
    const BYTE* row = source.Row(0);
    // Pixels go out in reverse order, so source pixel 2 (bytes 6 to 8) comes first.
    EXPECT_EQ(Bytes(image->rows.begin(), image->rows.begin() + 9),
              (Bytes{row[6], row[7], row[8], row[3], row[4], row[5], row[0], row[1], row[2]}));
  }
  {
    SCOPED_TRACE("the direct-image flag after ROP 0xCC sends a shrinking source at the destination extent");
    for (uint32_t direct = 0; direct < 2; ++direct) {
      BlitPdev p;
      p.pdev()->directImage = direct;
      Bitmap source(BMF_24BPP, 8, 6);
      RECTL target{0, 0, 4, 3};
      RECTL from{0, 0, 8, 6};
      ASSERT_TRUE(DrvStretchBlt(p.target(), source.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from,
                                nullptr, COLORONCOLOR));
      std::vector<Sent> sent = SentRecords(p);
      const Sent* image = First(sent, kRecordImage);
      ASSERT_NE(image, nullptr);
      // Bytes 32 and 36 hold the image extent: the source's 8 by 6 without the flag, the
      // destination's 4 by 3 with it.
      EXPECT_EQ(LoadU32(image->bytes.data(), 32), direct != 0 ? 4u : 8u);
      EXPECT_EQ(LoadU32(image->bytes.data(), 36), direct != 0 ? 3u : 6u);
    }
  }
  {
    SCOPED_TRACE("a refused bitmap for a large 32-bit source: every second row and pixel");
    BlitPdev p;
    Bitmap source(BMF_32BPP, 4000, 3000);
    // Counted after the source exists, so only bitmaps made by the stretch can change the count.
    size_t surfaces = standin::LiveSurfaces();
    for (LONG y = 0; y < 3000; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(source.Row(y));
      // Each row is a single colour, y * 0x010203, so a sent row shows which source row it came
      // from.
      for (LONG x = 0; x < 4000; ++x) row[x] = static_cast<uint32_t>(y * 0x010203u);
    }
    RECTL target{0, 0, 1000, 800};
    RECTL from{0, 0, 4000, 3000};
    // The image leaves in 1 MB flushes while it is written.
    p.capture().bytes.clear();
    // The first bitmap the stretch asks for is refused, which forces the fallback path.
    standin::FailEngineCall(standin::EngineFault::CreateBitmap, 1);
    BOOL done = DrvStretchBlt(p.target(), source.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from,
                              nullptr, COLORONCOLOR);
    standin::ClearEngineFaults();
    ASSERT_TRUE(done);
    std::vector<Sent> sent = SentRecords(p, false);
    ASSERT_EQ(Codes(sent), "31 20");
    const Sent& image = sent[1];
    // Halving 4000 by 3000 gives 2000 pixels of 3 bytes (6000 bytes) per row and 1500 rows:
    // 9,000,000 bytes in all.
    EXPECT_EQ(image.rows.size(), 6000u * 1500);
    ASSERT_EQ(image.rows.size(), 6000u * 1500);
    EXPECT_EQ(image.rows[0], 0);
    for (uint32_t i : {1u, 700u, 1499u}) {
      // Sent row i is source row 2i. Bytes 2997 to 2999 are pixel 999, whose colour bytes go out
      // low byte first.
      uint32_t color = 2 * i * 0x010203u;
      EXPECT_EQ(Bytes(image.rows.begin() + 6000 * i + 2997, image.rows.begin() + 6000 * i + 3000),
                (Bytes{static_cast<BYTE>(color), static_cast<BYTE>(color >> 8), static_cast<BYTE>(color >> 16)}))
          << "row " << i << " is source row " << 2 * i;
    }
    EXPECT_EQ(standin::LiveSurfaces(), surfaces) << "the one-row bitmap is gone";
  }
  {
    SCOPED_TRACE("a refused bitmap for a 16-bit source: the first divisor whose bitmap is made");
    BlitPdev p;
    Bitmap source(BMF_16BPP, 12, 9);
    RECTL target{0, 0, 24, 18};
    RECTL from{0, 0, 12, 9};
    standin::FailEngineCall(standin::EngineFault::CreateBitmap, 1);
    ASSERT_TRUE(DrvStretchBlt(p.target(), source.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from,
                              nullptr, COLORONCOLOR));
    standin::ClearEngineFaults();
    std::vector<Sent> sent = SentRecords(p);
    const Sent* image = First(sent, kRecordImage);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bytes[1], 0x02) << "reduced before sending";
    // The refused bitmap leaves 12 by 9 halved by integer division: 6 by 4.
    EXPECT_EQ(LoadU32(image->bytes.data(), 32), 6u);
    EXPECT_EQ(LoadU32(image->bytes.data(), 36), 4u);
    EXPECT_EQ(LoadI32(image->bytes.data(), 48), 24) << "sent at the destination extent";
  }
  {
    SCOPED_TRACE("a monochrome raster stretch goes to the engine in halftone");
    BlitPdev p;
    // A monochrome device in raster mode, drawing on a 1-bit band bitmap that dhpdev ties to this
    // PDEV.
    p.pdev()->rasterMode = 1;
    p.pdev()->colorProcess = 1;
    p.pdev()->color = 1;
    Bitmap source(BMF_24BPP, 4, 4);
    Bitmap band(BMF_1BPP, 8, 8);
    band.get()->dhpdev = reinterpret_cast<DHPDEV>(p.pdev());
    RECTL target{0, 0, 8, 8};
    RECTL from{0, 0, 4, 4};
    standin::ClearEngineJournal();
    EXPECT_TRUE(DrvStretchBlt(band.get(), source.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from,
                              nullptr, COLORONCOLOR));
    std::vector<standin::EngineCall> calls = standin::EngineCalls("EngStretchBlt");
    ASSERT_EQ(calls.size(), 1u);
    // The stretch goes to EngStretchBlt once, in HALFTONE mode, and nothing reaches the stream.
    EXPECT_EQ(calls[0].Arg("mode"), HALFTONE);
    EXPECT_EQ(Codes(SentRecords(p)), "");
  }
}

TEST(Blits, CopiesOfTheWholeBitmapOfAPartAndCutToTheBitmap) {
  struct Case {
    const char* name;
    ULONG format;
    RECTL target;
    POINTL from;
    uint8_t byte2;
    int32_t place[8];  // destination corners, source origin, source extent
  };
  const Case cases[] = {
      {"the whole 24-bit bitmap", BMF_24BPP, {30, 40, 36, 44}, {0, 0}, 0x24, {30, 40, 36, 44, 0, 0, 6, 4}},
      {"a part of a 24-bit bitmap from the source point", BMF_24BPP, {33, 42, 30, 40}, {2, 1}, 0x24,
       {30, 40, 33, 42, 0, 0, 3, 2}},
      {"a 16-bit source cut to what lies beyond the source point", BMF_16BPP, {0, 0, 50, 50}, {2, 1}, 0x24,
       {0, 0, 4, 3, 0, 0, 4, 3}},
      {"an 8-bit source keeps its code", BMF_8BPP, {0, 0, 6, 4}, {0, 0}, 0x22, {0, 0, 6, 4, 0, 0, 6, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlitPdev p;
    Bitmap source(c.format, 6, 4);
    RECTL target = c.target;
    POINTL from = c.from;
    ASSERT_TRUE(DrvCopyBits(p.target(), source.get(), nullptr, nullptr, &target, &from));
    std::vector<Sent> sent = SentRecords(p);
    ASSERT_EQ(Codes(sent), "31 20");
    const Sent& image = sent[1];
    // 0x24 for 16- and 24-bit sources and 0x22 for 8-bit, and never the 0x80 bit that blits carry.
    EXPECT_EQ(image.bytes[2], c.byte2) << "no 0x80 for a copy";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(LoadI32(image.bytes.data(), 8 + 4 * i), c.place[i]) << "field " << i;
    if (c.format == BMF_24BPP) {
      int32_t width = c.place[6];
      // The first sent row must match the source starting at row from.y and pixel from.x.
      const BYTE* want = source.Row(c.from.y) + 3 * c.from.x;
      EXPECT_EQ(Bytes(image.rows.begin(), image.rows.begin() + 3 * width), Bytes(want, want + 3 * width));
    }
  }
}

TEST(Blits, AStretchWithARopSelectsBrushModeColourThenRop) {
  BlitPdev p;
  Bitmap source(BMF_24BPP, 4, 4);
  BRUSHOBJ brush{0x00FF0000, nullptr, BR_HOST_ICM};
  RECTL target{0, 0, 8, 8};
  RECTL from{0, 0, 4, 4};
  ASSERT_TRUE(DrvStretchBltROP(p.target(), source.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from,
                               nullptr, COLORONCOLOR, &brush, 0xAA66));
  std::vector<Sent> sent = SentRecords(p);
  ASSERT_EQ(Codes(sent), "40 32 30 31 20");
  // Under rop4 0xAA66 the 0x32 record carries 1, the 0x30 record has bit 0x80 set from
  // BR_HOST_ICM, and the 0x31 record carries the low byte 0x66.
  EXPECT_EQ(sent[1].bytes[1], 1) << "transparent under 0xAA";
  EXPECT_EQ(sent[2].bytes[2] & 0x80, 0x80) << "host-corrected brush colours";
  EXPECT_EQ(sent[3].bytes[1], 0x66);
  Bitmap device(BMF_24BPP, 4, 4);
  device.get()->iType = STYPE_DEVICE;
  EXPECT_FALSE(DrvStretchBltROP(p.target(), device.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from,
                                nullptr, COLORONCOLOR, &brush, 0xCCCC))
      << "a source that is not an engine bitmap";
  // The type is set back before the holder unlocks and deletes the surface.
  device.get()->iType = STYPE_BITMAP;
}

TEST(Blits, AFillUnderAClipOverTheCurveLimitSendsTheClipsSpans) {
  // 1,251 rectangles: 5,004 lines in the clip's path, over the limit.
  std::vector<RECTL> rects;
  // Rows 2i for i = 0 to 1250, each one pixel high, widths cycling 10 to 16.
  for (LONG i = 0; i < 1251; ++i) rects.push_back(RECTL{0, 2 * i, 10 + i % 7, 2 * i + 1});
  CLIPOBJ* clip = standin::CreateClip(rects);
  ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
  BRUSHOBJ solid{0x00000000, nullptr, 0};
  for (uint32_t curveLimit = 0; curveLimit < 2; ++curveLimit) {
    SCOPED_TRACE(curveLimit != 0 ? "with the curve-limit switch" : "without it");
    BlitPdev p;
    p.pdev()->curveLimit = curveLimit;
    RECTL rect{0, 0, 20, 2502};
    size_t paths = standin::LivePaths();
    ASSERT_TRUE(DrvBitBlt(p.target(), nullptr, nullptr, clip, nullptr, &rect, nullptr, nullptr, &solid, nullptr,
                          0xF0F0));
    EXPECT_EQ(standin::LivePaths(), paths) << "the clip's path is freed";
    std::vector<Sent> sent = SentRecords(p);
    std::string codes = Codes(sent);
    // With the switch, spans are sent as 0x13 records and there is no 0x10. Without it, the stream
    // ends with a rectangle preceded by a 0x11 or 0x12 record.
    if (curveLimit != 0) {
      EXPECT_NE(codes.find("13"), std::string::npos) << codes;
      EXPECT_EQ(codes.find("10"), std::string::npos) << codes;
    } else {
      EXPECT_EQ(codes.find("13"), std::string::npos) << codes;
      ASSERT_GE(sent.size(), 2u);
      EXPECT_EQ(sent.back().code, kRecordRect);
      EXPECT_TRUE(sent[sent.size() - 2].code == 0x11 || sent[sent.size() - 2].code == 0x12) << codes;
    }
  }
  standin::DeleteClip(clip);
}

// A blit whose failures are counted: it runs once untouched (and must
// succeed), then with each engine step and each allocation failing in turn.
struct FailureCase {
  const char* name;
  std::function<BOOL(BlitPdev&)> draw;
};

// The clean run counts bitmaps created, surface associations, engine stretches and allocations.
// Each later attempt uses a fresh PDEV and fails exactly one of them, by position, then lifts the
// faults. A live surface must never remain. Pool blocks are checked only when the draw reports
// failure, since some faults have fallbacks that still succeed.
void CheckFailuresLeaveNothing(const FailureCase& c) {
  SCOPED_TRACE(c.name);
  size_t surfaces = standin::LiveSurfaces();
  int creates = 0, associates = 0, stretches = 0;
  uint64_t allocations = 0;
  {
    BlitPdev p;
    ASSERT_EQ(FlushRecordStream(p.stream()), 1);
    standin::ClearEngineJournal();
    uint64_t before = standin::AllocationCount();
    ASSERT_TRUE(c.draw(p));
    allocations = standin::AllocationCount() - before;
    creates = static_cast<int>(standin::EngineCalls("EngCreateBitmap").size());
    associates = static_cast<int>(standin::EngineCalls("EngAssociateSurface").size());
    stretches = static_cast<int>(standin::EngineCalls("EngStretchBlt").size());
  }
  // Keeps a case that makes no bitmap or buffer from passing without any attempt.
  ASSERT_GT(creates + allocations, 0u) << "the case makes bitmaps or buffers";
  auto attempt = [&](const std::function<void()>& inject, const std::string& what) {
    BlitPdev p;
    ASSERT_EQ(FlushRecordStream(p.stream()), 1);
    // Taken after the flush, so blocks the stream itself holds are not counted as leaks.
    size_t blocks = standin::LiveAllocations();
    inject();
    BOOL done = c.draw(p);
    standin::ClearEngineFaults();
    standin::FailAllocationAfter(-1);
    EXPECT_EQ(standin::LiveSurfaces(), surfaces) << what;
    if (!done) {
      EXPECT_EQ(standin::LiveAllocations(), blocks) << what << ": no pool block is left";
    }
  };
  for (int n = 1; n <= creates; ++n) {
    attempt([n] { standin::FailEngineCall(standin::EngineFault::CreateBitmap, n); }, "bitmap " + std::to_string(n));
  }
  for (int n = 1; n <= associates; ++n) {
    attempt([n] { standin::FailEngineCall(standin::EngineFault::AssociateSurface, n); },
            "association " + std::to_string(n));
  }
  for (int n = 1; n <= stretches; ++n) {
    attempt([n] { standin::FailEngineCall(standin::EngineFault::StretchBlt, n); }, "stretch " + std::to_string(n));
  }
  for (uint64_t n = 0; n < allocations; ++n) {
    attempt([n] { standin::FailAllocationAfter(static_cast<int>(n)); }, "allocation " + std::to_string(n));
  }
  EXPECT_EQ(standin::EngineMisuses().size(), 0u);
}

TEST(Blits, EveryFailureReleasesItsBitmapsAndBuffers) {
  Bitmap wide(BMF_16BPP, 40, 30);
  Bitmap indexed(BMF_8BPP, 40, 30);
  Bitmap deep(BMF_32BPP, 40, 30);
  Bitmap mask(BMF_1BPP, 40, 30);
  XLATEOBJ* table = standin::CreateTranslation({0x00102030, 0x00405060, 0x00708090});
  const FailureCase cases[] = {
      {"masked blit of a 16-bit source",
       [&](BlitPdev& p) { return Blit(p, wide.get(), RECTL{0, 0, 40, 30}, 0xCCAA, nullptr, table, mask.get()); }},
      {"8-bit blit of another size with its palette",
       [&](BlitPdev& p) { return Blit(p, indexed.get(), RECTL{0, 0, 20, 60}, 0xCCCC, nullptr, table); }},
      {"mirrored masked stretch",
       [&](BlitPdev& p) {
         RECTL target{60, 0, 0, 45};
         RECTL from{0, 0, 40, 30};
         POINTL origin{0, 0};
         return DrvStretchBlt(p.target(), indexed.get(), mask.get(), nullptr, table, nullptr, nullptr, &target, &from,
                              &origin, COLORONCOLOR);
       }},
      {"32-bit stretch the device scales",
       [&](BlitPdev& p) {
         RECTL target{0, 0, 20, 15};
         RECTL from{0, 0, 40, 30};
         // The draw refuses its own first bitmap, so even the counted run takes the path the
         // device scales.
         standin::FailEngineCall(standin::EngineFault::CreateBitmap, 1);
         BOOL done = DrvStretchBlt(p.target(), deep.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &target,
                                   &from, nullptr, COLORONCOLOR);
         return done;
       }},
      {"copy of a 16-bit source cut to the bitmap",
       [&](BlitPdev& p) {
         RECTL target{0, 0, 50, 50};
         POINTL from{5, 5};
         return DrvCopyBits(p.target(), wide.get(), nullptr, nullptr, &target, &from);
       }},
  };
  for (const FailureCase& c : cases) CheckFailuresLeaveNothing(c);
  standin::DeleteTranslation(table);
}

TEST(Blits, AnImageRefusedInBatchesIsWrittenOnceRowByRow) {
  BlitPdev p;
  Bitmap source(BMF_24BPP, 200, 100);
  ASSERT_EQ(FlushRecordStream(p.stream()), 1);
  // ROP and background mode are chosen after the flush, so their records come first in the stream,
  // ahead of the image.
  ASSERT_TRUE(SelectRop(p.pdev(), 0xCC));
  ASSERT_TRUE(SelectBackgroundMode(p.pdev(), 2));
  RECTL rect{0, 0, 200, 100};
  POINTL origin{0, 0};
  // The batch of rows needs a chunk of its own: that allocation fails.
  standin::FailAllocationAfter(0);
  BOOL done = DrvCopyBits(p.target(), source.get(), nullptr, nullptr, &rect, &origin);
  standin::FailAllocationAfter(-1);
  ASSERT_TRUE(done);
  std::vector<Sent> sent = SentRecords(p);
  ASSERT_EQ(Codes(sent), "31 32 20");
  Bytes expected;
  // One image with all 100 rows of 600 bytes (200 pixels of 3 bytes) in order, with no row sent
  // twice.
  for (LONG y = 0; y < 100; ++y) expected.insert(expected.end(), source.Row(y), source.Row(y) + 600);
  EXPECT_EQ(sent[2].rows, expected);
}

std::string ReadGolden(const std::string& name) {
  std::ifstream file(std::string(TPLX_SOURCE_DIR) + "/tests/golden/" + name, std::ios::binary);
  // A missing file reads as empty, so the comparison fails instead of the test crashing.
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The image page kept in tests/golden/: its listing with the rows in hex
// and the SHA-256 of its stream. TPLX_WRITE_GOLDEN=1 writes both anew.
TEST(Blits, TheImagePageMatchesItsGolden) {
  BlitPdev p;
  ASSERT_NE(EmitPageStartRecord(p.stream(), 4960, 7015, 600, 600), nullptr);
  XLATEOBJ* twoColors = standin::CreateTranslation({0x00000000, 0x000000FF});
  std::vector<ULONG> sixteen;
  for (ULONG i = 0; i < 16; ++i) sixteen.push_back(i * 0x00110000u);
  XLATEOBJ* sixteenColors = standin::CreateTranslation(sixteen);
  XLATEOBJ* ramp = standin::CreateTranslation(GreyRamp256());
  Bitmap mono(BMF_1BPP, 16, 2);
  Bitmap nibbles(BMF_4BPP, 5, 2);
  Bitmap indexed(BMF_8BPP, 4, 2);
  Bitmap wide(BMF_16BPP, 2, 2);
  Bitmap bottomUp(BMF_24BPP, 2, 2, 0);
  Bitmap deep(BMF_32BPP, 2, 2);
  Bitmap mask(BMF_1BPP, 8, 2);
  // One blit per source format, then a mirrored stretch and a masked blit, all on one page between
  // the page start and end records.
  EXPECT_TRUE(Blit(p, mono.get(), RECTL{10, 10, 26, 12}, 0xCCCC, nullptr, twoColors));
  EXPECT_TRUE(Blit(p, nibbles.get(), RECTL{10, 20, 15, 22}, 0xCCCC, nullptr, sixteenColors));
  EXPECT_TRUE(Blit(p, indexed.get(), RECTL{10, 30, 14, 32}, 0xCCCC, nullptr, ramp));
  EXPECT_TRUE(Blit(p, wide.get(), RECTL{10, 40, 12, 42}, 0xCCCC));
  EXPECT_TRUE(Blit(p, bottomUp.get(), RECTL{10, 50, 12, 52}, 0xCCCC));
  EXPECT_TRUE(Blit(p, deep.get(), RECTL{10, 60, 12, 62}, 0xCCCC));
  RECTL mirrored{40, 70, 20, 74};
  RECTL whole{0, 0, 2, 2};
  EXPECT_TRUE(DrvStretchBlt(p.target(), bottomUp.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &mirrored,
                            &whole, nullptr, COLORONCOLOR));
  EXPECT_TRUE(Blit(p, bottomUp.get(), RECTL{10, 80, 18, 82}, 0xCCAA, nullptr, nullptr, mask.get()));
  ASSERT_NE(EmitPageEndRecord(p.stream()), nullptr);
  // Cleared and then flushed, so the listing and digest cover what this last flush writes.
  p.capture().bytes.clear();
  ASSERT_EQ(FlushRecordStream(p.stream()), 1);
  standin::DeleteTranslation(twoColors);
  standin::DeleteTranslation(sixteenColors);
  standin::DeleteTranslation(ramp);

  const Bytes& stream = p.capture().bytes;
  tplxstream::DecodedStream decoded = records::Decode(stream);
  EXPECT_EQ(records::RecordIssues(decoded), 0u);
  std::ostringstream listing;
  tplxstream::FormatOptions options;
  options.rows = true;
  tplxstream::WriteListing(listing, decoded, options);
  std::string digest = sha256::HexDigest(stream) + "\n";
  const char* write = std::getenv("TPLX_WRITE_GOLDEN");
  // The files are written before the comparison, so a writing run then compares against what it
  // just wrote.
  if (write != nullptr && std::string(write) == "1") {
    std::ofstream(std::string(TPLX_SOURCE_DIR) + "/tests/golden/image_page.txt", std::ios::binary) << listing.str();
    std::ofstream(std::string(TPLX_SOURCE_DIR) + "/tests/golden/image_page.sha256", std::ios::binary) << digest;
  }
  EXPECT_EQ(listing.str(), ReadGolden("image_page.txt"));
  EXPECT_EQ(digest, ReadGolden("image_page.sha256"));
}

}  // namespace
