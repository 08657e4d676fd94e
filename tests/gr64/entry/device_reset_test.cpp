// The device reset. ResetCompatible pins which DEVMODE copies may be
// carried: the same resolution, colour and duplex bit, and both at least
// 1,236 bytes with the driver signature (a public-only or short copy is
// never read at private offsets). DeviceReset pins the hand-over: a PDEV
// without a document changes nothing; after a reset the next page opens a
// job again without the job name, the page counter going on; with the
// take-over switch a 220-byte DEVMODE carries nothing; a compatible copy
// is carried but for the fields of the new DEVMODE; the glyph cache of the
// old PDEV is emptied and the new one goes on with the next generation.
#include "gr64/entry/device_reset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gr64/job/doc_flow.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/job/page_flow.h"
#include "items/item_ids.h"
#include "items/settings_image.h"
#include "support/document_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

DEVMODEW* AsDevmode(Bytes& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }

// A DEVMODE of `size` bytes (public part 220) with the driver signature.
Bytes DriverDevmode(uint32_t size) {
  Bytes bytes(size, 0);
  DEVMODEW header = {};
  header.dmSize = 220;
  header.dmDriverExtra = static_cast<WORD>(size - 220);
  header.dmPrintQuality = 600;
  header.dmColor = 2;
  std::memcpy(bytes.data(), &header, sizeof header);
  if (size >= 224) std::memcpy(bytes.data() + 220, "TPLX", 4);
  return bytes;
}

TEST(ResetCompatible, AsksForTheSameModesInFullDriverCopies) {
  struct Case {
    const char* name;
    void (*change)(Bytes& b);
    uint32_t size;
    int expected;
  };
  const Case cases[] = {
      {"equal copies", [](Bytes&) {}, 1236, 1},
      {"another resolution", [](Bytes& b) { AsDevmode(b)->dmPrintQuality = 300; }, 1236, 0},
      {"another colour", [](Bytes& b) { AsDevmode(b)->dmColor = 1; }, 1236, 0},
      {"another duplex bit", [](Bytes& b) { b[436] |= 0x8; }, 1236, 0},
      {"another bit of the duplex word", [](Bytes& b) { b[436] |= 0x4; }, 1236, 1},
      {"a copy shorter than 1,236 bytes", [](Bytes&) {}, 1235, 0},
      {"a copy without the signature", [](Bytes& b) { b[220] = 'X'; }, 1236, 0},
      {"a public copy", [](Bytes&) {}, 220, 0},
  };
  for (const Case& c : cases) {
    Bytes a = DriverDevmode(1236);
    Bytes b = DriverDevmode(c.size);
    c.change(b);
    EXPECT_EQ(IsResetCompatible(AsDevmode(a), AsDevmode(b)), c.expected) << c.name;
    EXPECT_EQ(IsResetCompatible(AsDevmode(b), AsDevmode(a)), c.expected) << c.name;
  }
  Bytes a = DriverDevmode(1236);
  EXPECT_EQ(IsResetCompatible(AsDevmode(a), nullptr), 0);
}

TEST(CarryDevmode, TheOldCopyComesOverButForTheNewOnesFields) {
  Bytes oldCopy = DriverDevmode(1300);
  Bytes newCopy = DriverDevmode(1236);
  // dmCopies (offset 86) belongs to the new DEVMODE; byte 1000 does not.
  oldCopy[86] = 5;
  newCopy[86] = 2;
  oldCopy[1000] = 0x77;
  newCopy[1000] = 0x11;
  ASSERT_EQ(CarryDevmodeFields(AsDevmode(oldCopy), AsDevmode(newCopy)), 1);
  EXPECT_EQ(newCopy[86], 2);
  EXPECT_EQ(newCopy[1000], 0x77);
  EXPECT_EQ(uint32_t{AsDevmode(newCopy)->dmSize} + AsDevmode(newCopy)->dmDriverExtra, 1236u)
      << "the new copy keeps its own size";
}

class DeviceReset : public document::DocumentTest {};

TEST_F(DeviceReset, APdevWithoutADocumentChangesNothing) {
  TplxPdev* oldPdev = EnablePdev();
  TplxPdev* newPdev = EnablePdev();
  ASSERT_NE(oldPdev, nullptr);
  ASSERT_NE(newPdev, nullptr);
  oldPdev->pageCount = 4;
  EXPECT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(newPdev)));
  EXPECT_EQ(newPdev->pageCount, 0u);
  EXPECT_EQ(oldPdev->flags, 0u);
  EXPECT_EQ(newPdev->flags, 0u);
}

TEST_F(DeviceReset, TheNewPdevOpensAJobAgainWithoutTheName) {
  TplxPdev* oldPdev = EnablePdev();
  ASSERT_NE(oldPdev, nullptr);
  ASSERT_TRUE(StartDoc(oldPdev, u"Reset", 31));
  ASSERT_TRUE(DrvStartPage(Surface(oldPdev)));
  ASSERT_TRUE(DrvSendPage(Surface(oldPdev)));
  TplxPdev* newPdev = EnablePdev();
  ASSERT_NE(newPdev, nullptr);
  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(newPdev)));
  EXPECT_EQ(newPdev->flags & (kPdevDocumentStarted | kPdevJobTakenOver), kPdevDocumentStarted | kPdevJobTakenOver);
  EXPECT_EQ(std::string(newPdev->jobName, newPdev->jobNameLength), "Reset");
  DisablePdev(oldPdev);
  ASSERT_TRUE(StartDoc(newPdev, u"Reset", 31));
  ASSERT_TRUE(DrvStartPage(Surface(newPdev)));
  EXPECT_EQ(newPdev->pageCount, 2u);
  ASSERT_TRUE(DrvSendPage(Surface(newPdev)));
  ASSERT_TRUE(DrvEndDoc(Surface(newPdev), 0));
  EXPECT_EQ(document::Shape(JobBytes(31)), "F3 F3 JOBNAME F4 F0 F5 60 61 F1 F3 F4 F0 F5 60 61 F1");
  EXPECT_EQ(standin::LoadCount(u"ZTAEC124.DLL"), standin::FreeCount(u"ZTAEC124.DLL"));
}

TEST_F(DeviceReset, TheNewPdevTakesTheNextGlyphGeneration) {
  TplxPdev* oldPdev = EnablePdev();
  ASSERT_NE(oldPdev, nullptr);
  ASSERT_TRUE(StartDoc(oldPdev, nullptr, 33));
  ASSERT_TRUE(DrvStartPage(Surface(oldPdev)));
  oldPdev->glyphGeneration = 6;
  const uint32_t bucket = HashGlyph(oldPdev, 9, 6, 'a');
  ASSERT_NE(AddGlyphCacheEntry(oldPdev, bucket, 9, 6, 'a', 2), nullptr);
  TplxPdev* newPdev = EnablePdev();
  ASSERT_NE(newPdev, nullptr);
  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(newPdev)));
  EXPECT_EQ(oldPdev->glyphBuckets[bucket], nullptr) << "the old cache is emptied";
  EXPECT_EQ(newPdev->glyphGeneration, 7);
  DisablePdev(oldPdev);
  EXPECT_TRUE(DrvEndDoc(Surface(newPdev), 0));
}

TEST_F(DeviceReset, APublicOnlyDevmodeIsNeverCarried) {
  std::vector<BYTE> full = rendering::MakeDevmode(printer_, {});
  TplxPdev* oldPdev = EnablePdev(&full);
  ASSERT_NE(oldPdev, nullptr);
  ASSERT_TRUE(StartDoc(oldPdev, nullptr, 32));
  oldPdev->takeOver = 1;
  oldPdev->batchMergeMode = 1;
  std::vector<BYTE> bare(220, 0);
  DEVMODEW header = {};
  header.dmSize = 220;
  std::memcpy(bare.data(), &header, sizeof header);
  TplxPdev* newPdev = EnablePdev(&bare);
  ASSERT_NE(newPdev, nullptr);
  ASSERT_NE(newPdev->devmodeCopy, nullptr);
  std::vector<BYTE> before(reinterpret_cast<BYTE*>(newPdev->devmodeCopy),
                           reinterpret_cast<BYTE*>(newPdev->devmodeCopy) + 220);
  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(newPdev)));
  EXPECT_EQ(std::memcmp(before.data(), newPdev->devmodeCopy, 220), 0);
  EXPECT_EQ(newPdev->batchMergeMode, 0u);
  DisablePdev(oldPdev);
  EXPECT_TRUE(DrvEndDoc(Surface(newPdev), 0));
}

}  // namespace
