// The process-wide description list:
// - Keys are whole data-file paths without regard to case: the same 8.3
//   name in two folders gives two entries, a path of any length (also one
//   under 12 characters) is kept once and found again.
// - Nodes refuse null images and paths; an image the list cannot take
//   stays with the caller when memory runs out.
// - FreeAllDescriptions frees every image, path and node and leaves an
//   empty list that takes new entries.
#include <gtest/gtest.h>

#include "description/description_list.h"
#include "context/library_memory.h"
#include "standin/core.h"

namespace {

DescriptionImage* NewImage() { return static_cast<DescriptionImage*>(AllocZero(16)); }

TEST(DescriptionList, KeysAreWholePathsWithoutCase) {
  FreeAllDescriptions();
  size_t baseline = standin::LiveAllocations();
  DescriptionImage* oldDriver = NewImage();
  DescriptionImage* newDriver = NewImage();
  DescriptionImage* shortPath = NewImage();
  ASSERT_EQ(AddLoadedDescription(oldDriver, u"C:\\drivers\\old\\ZTAEE1.XPD", kDescriptionCompiled), 1);
  ASSERT_EQ(AddLoadedDescription(newDriver, u"C:\\drivers\\new\\ZTAEE1.XPD", kDescriptionFromCache), 1);
  ASSERT_EQ(AddLoadedDescription(shortPath, u"C:\\A.XPD", kDescriptionCompiled), 1);
  EXPECT_EQ(CountLoadedDescriptions(), 3u);
  EXPECT_EQ(FindLoadedDescription(u"C:\\drivers\\old\\ZTAEE1.XPD"), oldDriver);
  EXPECT_EQ(FindLoadedDescription(u"c:\\DRIVERS\\NEW\\ztaee1.xpd"), newDriver);
  EXPECT_EQ(FindLoadedDescription(u"C:\\A.XPD"), shortPath);
  EXPECT_EQ(FindLoadedDescription(u"C:\\A.XPD"), shortPath);
  EXPECT_EQ(FindLoadedDescription(u"D:\\drivers\\old\\ZTAEE1.XPD"), nullptr);
  EXPECT_EQ(FindLoadedDescription(u"C:\\drivers\\old\\ZTAEE1.XP"), nullptr);
  EXPECT_EQ(FindLoadedDescription(nullptr), nullptr);
  EXPECT_EQ(GetDescriptionOrigin(newDriver), kDescriptionFromCache);
  EXPECT_EQ(GetDescriptionOrigin(shortPath), kDescriptionCompiled);
  EXPECT_EQ(GetDescriptionOrigin(nullptr), 0u);

  FreeAllDescriptions();
  EXPECT_EQ(standin::LiveAllocations(), baseline);
  EXPECT_EQ(CountLoadedDescriptions(), 0u);
  EXPECT_EQ(FindLoadedDescription(u"C:\\A.XPD"), nullptr);
  // The emptied list takes new entries.
  ASSERT_EQ(AddLoadedDescription(NewImage(), u"C:\\A.XPD", kDescriptionCompiled), 1);
  EXPECT_NE(FindLoadedDescription(u"C:\\A.XPD"), nullptr);
  FreeAllDescriptions();
  EXPECT_EQ(standin::LiveAllocations(), baseline);
}

TEST(DescriptionList, NodesAndFailures) {
  FreeAllDescriptions();
  size_t baseline = standin::LiveAllocations();
  DescriptionImage* image = NewImage();
  EXPECT_EQ(NewDescListNode(nullptr, u"C:\\A.XPD", kDescriptionCompiled), nullptr);
  EXPECT_EQ(NewDescListNode(image, nullptr, kDescriptionCompiled), nullptr);
  EXPECT_EQ(AddLoadedDescription(nullptr, u"C:\\A.XPD", kDescriptionCompiled), 0);
  for (int failing = 0; failing < 2; ++failing) {
    standin::FailAllocationAfter(failing);
    EXPECT_EQ(AddLoadedDescription(image, u"C:\\A.XPD", kDescriptionCompiled), 0) << failing;
    standin::FailAllocationAfter(-1);
    EXPECT_EQ(CountLoadedDescriptions(), 0u);
  }
  FreeMem(image);
  EXPECT_EQ(standin::LiveAllocations(), baseline);
}

}  // namespace
