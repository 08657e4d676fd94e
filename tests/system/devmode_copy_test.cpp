// DEVMODE copies. Groups:
// - SpecVersion: by dmSize, else the field.
// - CopyDevmode: a same-driver copy moves both parts and leaves this
//   driver's block starts; another driver version gets the public part
//   only (-1); a 188-byte source goes the any-version way.
// - AnyVersion: refusals (null, no dmSpecVersion, a source that is neither
//   220 bytes nor 0x320, a dmSize too small for the header fields); the
//   target keeps its own version, size and private size fields.
// - Buffers: with the buffer sizes given, a DEVMODE whose dmSize +
//   dmDriverExtra passes its buffer (or a buffer too short for the header
//   fields) is refused by both copies before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "system/devmode_copy.h"
#include "items/settings_image.h"

namespace {

constexpr uint16_t kPrivateSize = 1016;
constexpr size_t kPaperOffset = 78;  // dmPaperSize

// A DEVMODE of `size` public and `extra` private bytes, every byte of both
// parts set to `fill`, with its header fields written (the buffer always
// holds them, whatever the size claims).
std::vector<BYTE> MakeDevmode(uint16_t size, uint16_t extra, uint16_t driverVersion, BYTE fill,
                              uint16_t specVersion = 0x401) {
  std::vector<BYTE> dm(std::max<size_t>(size + extra, kDmDriverExtraOffset + 2), fill);
  StoreU16(dm.data(), kDmSpecVersionOffset, specVersion);
  StoreU16(dm.data(), kDmDriverVersionOffset, driverVersion);
  StoreU16(dm.data(), kDmSizeOffset, size);
  StoreU16(dm.data(), kDmDriverExtraOffset, extra);
  return dm;
}

DEVMODEW* Dm(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }

TEST(SpecVersion, BySizeElseTheField) {
  struct Case {
    uint16_t size;
    uint16_t field;
    uint16_t expected;
  } cases[] = {{188, 0x999, 0x320}, {212, 0x999, 0x400}, {220, 0x999, 0x401}, {156, 0x300, 0x300}, {100, 0, 0}};
  for (const Case& c : cases) {
    std::vector<BYTE> dm = MakeDevmode(c.size, 0, 0x400, 0, c.field);
    EXPECT_EQ(GetDevmodeSpecVersion(Dm(dm)), c.expected) << c.size;
  }
  EXPECT_EQ(GetDevmodeSpecVersion(nullptr), 0);
}

TEST(CopyDevmode, SameDriverCopiesBothPartsAndSetsBlockStarts) {
  std::vector<BYTE> source = MakeDevmode(220, kPrivateSize, 0x400, 0x11);
  StoreU16(source.data(), kBlock2StartOffset, 0x7777);
  std::vector<BYTE> target = MakeDevmode(220, kPrivateSize, 0x400, 0x22, 0x300);
  EXPECT_EQ(CopyDevmode(Dm(source), Dm(target)), 1236);
  EXPECT_EQ(target[kPaperOffset], 0x11);
  EXPECT_EQ(target[1000], 0x11);
  EXPECT_EQ(LoadU16(target.data(), kDmSpecVersionOffset), 0x401);
  EXPECT_EQ(LoadU16(target.data(), kBlock1StartOffset), 0);
  EXPECT_EQ(LoadU16(target.data(), kBlock2StartOffset), 1236);
  EXPECT_EQ(LoadU16(target.data(), kBlock3StartOffset), 6500);
}

TEST(CopyDevmode, OtherDriverVersionGetsThePublicPartOnly) {
  std::vector<BYTE> source = MakeDevmode(220, kPrivateSize, 0x300, 0x11);
  std::vector<BYTE> target = MakeDevmode(220, kPrivateSize, 0x400, 0x22);
  EXPECT_EQ(CopyDevmode(Dm(source), Dm(target)), -1);
  EXPECT_EQ(target[kPaperOffset], 0x11);
  EXPECT_EQ(LoadU16(target.data(), kDmDriverVersionOffset), 0x400);
  EXPECT_EQ(target[1000], 0x22);
  // A private part of another size is refused the same way.
  std::vector<BYTE> shortPrivate = MakeDevmode(220, 500, 0x400, 0x33);
  EXPECT_EQ(CopyDevmode(Dm(shortPrivate), Dm(target)), -1);
  EXPECT_EQ(target[kPaperOffset], 0x33);
  EXPECT_EQ(target[1000], 0x22);
}

TEST(CopyDevmode, OldPublicPartGoesTheAnyVersionWay) {
  std::vector<BYTE> source = MakeDevmode(188, 100, 0x300, 0x11);
  std::vector<BYTE> target = MakeDevmode(220, kPrivateSize, 0x400, 0x22);
  EXPECT_EQ(CopyDevmode(Dm(source), Dm(target)), 188 + 100);
  EXPECT_EQ(target[187], 0x11);
  EXPECT_EQ(target[188], 0x22);       // beyond the source's public part
  EXPECT_EQ(target[220 + 99], 0x11);  // private part, as far as the source has it
  EXPECT_EQ(target[220 + 100], 0x22);
  EXPECT_EQ(LoadU16(target.data(), kDmDriverExtraOffset), kPrivateSize);
}

TEST(AnyVersion, Refusals) {
  std::vector<BYTE> good = MakeDevmode(220, kPrivateSize, 0x400, 0x11);
  std::vector<BYTE> target = MakeDevmode(220, kPrivateSize, 0x400, 0x22);
  std::vector<BYTE> size212 = MakeDevmode(212, kPrivateSize, 0x400, 0x11);
  std::vector<BYTE> noVersion = MakeDevmode(200, kPrivateSize, 0x400, 0x11, 0);
  std::vector<BYTE> tiny = MakeDevmode(40, 0, 0x400, 0x11, 0x401);
  EXPECT_EQ(CopyDevmodeAnyVersion(nullptr, Dm(target)), -1);
  EXPECT_EQ(CopyDevmodeAnyVersion(Dm(good), nullptr), -1);
  EXPECT_EQ(CopyDevmode(nullptr, Dm(target)), -1);
  EXPECT_EQ(CopyDevmodeAnyVersion(Dm(size212), Dm(target)), -1);
  EXPECT_EQ(CopyDevmodeAnyVersion(Dm(good), Dm(noVersion)), -1);
  EXPECT_EQ(CopyDevmodeAnyVersion(Dm(good), Dm(tiny)), -1);
  EXPECT_EQ(CopyDevmode(Dm(good), Dm(tiny)), -1);
  EXPECT_EQ(target[kPaperOffset], 0x22);
  EXPECT_EQ(tiny[20], 0x11);
}

TEST(AnyVersion, TargetKeepsItsHeaderFields) {
  std::vector<BYTE> source = MakeDevmode(220, 300, 0x300, 0x11);
  std::vector<BYTE> target = MakeDevmode(212, 200, 0x400, 0x22, 0x999);
  EXPECT_EQ(CopyDevmodeAnyVersion(Dm(source), Dm(target)), 212 + 200);
  EXPECT_EQ(LoadU16(target.data(), kDmSpecVersionOffset), 0x400);
  EXPECT_EQ(LoadU16(target.data(), kDmDriverVersionOffset), 0x400);
  EXPECT_EQ(LoadU16(target.data(), kDmSizeOffset), 212);
  EXPECT_EQ(LoadU16(target.data(), kDmDriverExtraOffset), 200);
  EXPECT_EQ(target[211], 0x11);
  EXPECT_EQ(target[212], 0x11);  // private part from behind the source's 220 bytes
  EXPECT_EQ(target[411], 0x11);
}

TEST(Buffers, SizesBeyondTheBufferAreRefused) {
  struct Case {
    const char* name;
    size_t sourceCut;  // bytes taken off the source's buffer size
    size_t targetCut;
  } cases[] = {
      {"source one byte short", 1, 0},
      {"target one byte short", 0, 1},
      {"source holds only part of its header", 220 + kPrivateSize - 60, 0},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> source = MakeDevmode(220, kPrivateSize, 0x400, 0x11);
    std::vector<BYTE> target = MakeDevmode(220, kPrivateSize, 0x400, 0x22);
    EXPECT_EQ(CopyDevmode(Dm(source), source.size() - c.sourceCut, Dm(target), target.size() - c.targetCut), -1)
        << c.name;
    EXPECT_EQ(CopyDevmodeAnyVersion(Dm(source), source.size() - c.sourceCut, Dm(target), target.size() - c.targetCut),
              -1)
        << c.name;
    EXPECT_EQ(target[kPaperOffset], 0x22) << c.name;
  }
  std::vector<BYTE> source = MakeDevmode(220, kPrivateSize, 0x400, 0x11);
  std::vector<BYTE> target = MakeDevmode(220, kPrivateSize, 0x400, 0x22);
  EXPECT_EQ(CopyDevmode(Dm(source), source.size(), Dm(target), target.size()), 1236);
}

}  // namespace
