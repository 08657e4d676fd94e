// The glyph cache: the bucket of a glyph by its formula; a hit needs the
// font id, generation, code and glyph mode all to match; buckets out of
// range find nothing and take nothing; an addition the pool cannot serve
// adds nothing; emptying frees every entry (over many slabs) and starts
// the next generation, wrapping at 16 bits.
#include "gr64/text/glyph_cache.h"

#include <gtest/gtest.h>

#include "standin/core.h"
#include "support/record_capture.h"

namespace {

TEST(GlyphCache, BucketsAndHits) {
  records::StreamPdev p;
  TplxPdev* pdev = p.pdev();
  EXPECT_EQ(HashGlyph(pdev, 0x12345, 3, 'A'), (0x12345u + 3 + 'A') & 0x3FF);
  EXPECT_EQ(HashGlyph(pdev, 0xFFFFFFFF, 0xFFFF, 0xFFFF), (0xFFFFFFFFu + 0xFFFF + 0xFFFF) & 0x3FF);

  const uint32_t bucket = HashGlyph(pdev, 7, 0, 'a');
  ASSERT_NE(AddGlyphCacheEntry(pdev, bucket, 7, 0, 'a', 2), nullptr);
  struct Case {
    const char* name;
    uint32_t bucket;
    uint32_t font;
    uint16_t generation;
    uint16_t code;
    uint8_t mode;
    bool found;
  };
  const Case cases[] = {
      {"the same glyph", bucket, 7, 0, 'a', 2, true},
      {"another font", bucket, 8, 0, 'a', 2, false},
      {"another generation", bucket, 7, 1, 'a', 2, false},
      {"another code", bucket, 7, 0, 'b', 2, false},
      {"glyph-index text", bucket, 7, 0, 'a', 3, false},
      {"another bucket", (bucket + 1) & 0x3FF, 7, 0, 'a', 2, false},
      {"a bucket out of range", 1024, 7, 0, 'a', 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindGlyphCacheEntry(pdev, c.bucket, c.font, c.generation, c.code, c.mode), c.found);
  }
  EXPECT_EQ(AddGlyphCacheEntry(pdev, 1024, 7, 0, 'a', 2), nullptr);
  // A second entry of the bucket goes behind the first.
  GlyphCacheEntry* second = AddGlyphCacheEntry(pdev, bucket, 7 + 1024, 0, 'a', 2);
  ASSERT_NE(second, nullptr);
  const GlyphCacheEntry* behind = pdev->glyphBuckets[bucket]->next;  // a packed member: read, not bound
  EXPECT_EQ(behind, second);
  EXPECT_TRUE(FindGlyphCacheEntry(pdev, bucket, 7 + 1024, 0, 'a', 2));
}

TEST(GlyphCache, EmptyingFreesEveryEntryAndStartsTheNextGeneration) {
  records::StreamPdev p;
  TplxPdev* pdev = p.pdev();
  const size_t before = standin::LiveAllocations();
  for (uint16_t code = 0; code < 300; ++code) {
    ASSERT_NE(AddGlyphCacheEntry(pdev, HashGlyph(pdev, 1, 0, code), 1, 0, code, 2), nullptr);
  }
  EXPECT_GT(standin::LiveAllocations(), before);
  EXPECT_EQ(ClearGlyphCache(pdev), 1);
  EXPECT_EQ(standin::LiveAllocations(), before);
  EXPECT_EQ(pdev->glyphGeneration, 1);
  for (uint16_t code = 0; code < 300; ++code) {
    EXPECT_FALSE(FindGlyphCacheEntry(pdev, HashGlyph(pdev, 1, 0, code), 1, 0, code, 2));
  }
  pdev->glyphGeneration = 0xFFFF;
  ClearGlyphCache(pdev);
  EXPECT_EQ(pdev->glyphGeneration, 0) << "the generation wraps";
}

TEST(GlyphCache, AnAdditionThePoolCannotServeAddsNothing) {
  records::StreamPdev p;
  TplxPdev* pdev = p.pdev();
  const uint32_t bucket = HashGlyph(pdev, 1, 0, 'x');
  standin::FailAllocationAfter(0);
  EXPECT_EQ(AddGlyphCacheEntry(pdev, bucket, 1, 0, 'x', 2), nullptr);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(pdev->glyphBuckets[bucket], nullptr);
  EXPECT_EQ(pdev->glyphSlabs, nullptr);
  EXPECT_NE(AddGlyphCacheEntry(pdev, bucket, 1, 0, 'x', 2), nullptr);
}

}  // namespace
