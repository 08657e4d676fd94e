// Colour transforms of the PDEV over the stand-in colour-management
// module, which reports every release of a handle already released.
// ColorTransform pins: an unreadable profile gives none and a later delete
// still answers TRUE; create then delete releases each handle once; a
// second create releases the first pair; a second delete releases
// nothing; a PDEV disabled without a delete releases its handles; a
// device reset moves the handles, so that a delete on each PDEV releases
// them once.
#include "gr64/entry/icm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gr64/entry/device_reset.h"
#include "standin/engine.h"
#include "support/document_fixture.h"

namespace {

TplxPdev gBroken = {};  // both signatures 0

// The smallest profile the module accepts: an ICC header with "acsp".
std::vector<BYTE> Profile() {
  std::vector<BYTE> bytes(128, 0);
  std::memcpy(bytes.data() + 36, "acsp", 4);
  return bytes;
}

class ColorTransform : public document::DocumentTest {
 public:
  void SetUp() override {
    DocumentTest::SetUp();
    standin::ClearEngineMisuses();
    profiles_ = standin::LiveColorProfiles();
    transforms_ = standin::LiveColorTransforms();
    colorSpace_.lcsSignature = LCS_SIGNATURE;
  }
  HANDLE Create(TplxPdev* pdev, std::vector<BYTE> profile) {
    return DrvIcmCreateColorTransform(reinterpret_cast<DHPDEV>(pdev), &colorSpace_, nullptr, 0, profile.data(),
                                      static_cast<ULONG>(profile.size()), nullptr, 0, 0);
  }
  void Disable(TplxPdev* pdev) { DisablePdev(pdev); }
  BOOL Delete(TplxPdev* pdev, HANDLE transform = nullptr) {
    return DrvIcmDeleteColorTransform(reinterpret_cast<DHPDEV>(pdev), transform);
  }
  // Nothing alive beyond what the test began with, and no double release.
  void ExpectAllReleasedOnce() {
    EXPECT_EQ(standin::LiveColorProfiles(), profiles_);
    EXPECT_EQ(standin::LiveColorTransforms(), transforms_);
    EXPECT_TRUE(standin::EngineMisuses().empty());
  }

  LOGCOLORSPACEW colorSpace_{};
  size_t profiles_ = 0;
  size_t transforms_ = 0;
};

TEST(ColorTransformEntry, AnInvalidPdevIsRefused) {
  auto broken = reinterpret_cast<DHPDEV>(&gBroken);
  SetLastError(0);
  EXPECT_EQ(DrvIcmCreateColorTransform(broken, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(DrvIcmDeleteColorTransform(broken, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ColorTransform, AnUnreadableProfileGivesNone) {
  TplxPdev* pdev = EnablePdev();
  std::vector<BYTE> notAProfile(128, 0);
  EXPECT_EQ(Create(pdev, notAProfile), nullptr);
  EXPECT_EQ(pdev->colorProfile, nullptr);
  EXPECT_TRUE(Delete(pdev));
  ExpectAllReleasedOnce();
}

TEST_F(ColorTransform, EachHandleIsReleasedOnce) {
  struct Case {
    const char* name;
    void (*run)(ColorTransform* t, TplxPdev* pdev);
  };
  const Case cases[] = {
      {"create then delete",
       [](ColorTransform* t, TplxPdev* pdev) {
         HANDLE transform = t->Create(pdev, Profile());
         EXPECT_NE(transform, nullptr);
         EXPECT_EQ(standin::LiveColorTransforms(), t->transforms_ + 1);
         EXPECT_TRUE(t->Delete(pdev, transform));
       }},
      {"create twice, then delete",
       [](ColorTransform* t, TplxPdev* pdev) {
         HANDLE first = t->Create(pdev, Profile());
         HANDLE second = t->Create(pdev, Profile());
         EXPECT_NE(first, second);
         EXPECT_EQ(standin::LiveColorTransforms(), t->transforms_ + 1);
         EXPECT_TRUE(t->Delete(pdev, second));
       }},
      {"delete twice",
       [](ColorTransform* t, TplxPdev* pdev) {
         t->Create(pdev, Profile());
         EXPECT_TRUE(t->Delete(pdev));
         EXPECT_TRUE(t->Delete(pdev));
       }},
      {"create, then the PDEV disabled without a delete",
       [](ColorTransform* t, TplxPdev* pdev) {
         EXPECT_NE(t->Create(pdev, Profile()), nullptr);
         t->Disable(pdev);
       }},
      {"a failed create after a good one",
       [](ColorTransform* t, TplxPdev* pdev) {
         t->Create(pdev, Profile());
         EXPECT_EQ(t->Create(pdev, std::vector<BYTE>(16, 0)), nullptr);
         EXPECT_TRUE(t->Delete(pdev));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TplxPdev* pdev = EnablePdev();
    c.run(this, pdev);
    bool disabled = std::find(pdevs_.begin(), pdevs_.end(), pdev) == pdevs_.end();
    if (!disabled) {
      ExpectAllReleasedOnce();
      DisablePdev(pdev);
    }
    ExpectAllReleasedOnce();
  }
}

TEST_F(ColorTransform, AResetMovesTheHandles) {
  TplxPdev* oldPdev = EnablePdev();
  TplxPdev* newPdev = EnablePdev();
  ASSERT_TRUE(StartDoc(oldPdev, u"icm", 5));
  HANDLE transform = Create(oldPdev, Profile());
  ASSERT_NE(transform, nullptr);
  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(newPdev)));
  EXPECT_EQ(oldPdev->colorTransform, nullptr);
  EXPECT_EQ(newPdev->colorTransform, transform);
  EXPECT_TRUE(Delete(oldPdev));
  EXPECT_TRUE(Delete(newPdev));
  ExpectAllReleasedOnce();
  EXPECT_TRUE(DrvEndDoc(Surface(newPdev), 0));
}

}  // namespace
