// The built-in colour-management module. Groups:
// - Profiles: a buffer is readable only with an ICC header ("acsp" at
//   offset 36 of at least 128 bytes); profiles also open from files.
// - Lifecycle: open, create, delete and close leave the live counts at
//   zero; a second close or delete of a handle fails and is reported.
// - Module: mscms.dll loads as a built-in module with its four entries, and
//   can be made missing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "standin/engine.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "win/icm.h"
#include "win/windows.h"

namespace {

// Builds the smallest profile these tests open: 132 zero bytes, the low byte of the big-endian
// size field at offset 0 set to 132, and the signature "acsp" at offsets 36 to 39.
std::vector<BYTE> IccHeader() {
  std::vector<BYTE> bytes(132, 0);
  bytes[3] = 132;  // size, big-endian
  bytes[36] = 'a';
  bytes[37] = 'c';
  bytes[38] = 's';
  bytes[39] = 'p';
  return bytes;
}

// Wraps the vector's bytes as a PROFILE_MEMBUFFER whose size is the vector's length in bytes and
// opens it for reading only; the result is null when the open is refused.
HPROFILE OpenMemory(std::vector<BYTE>& bytes) {
  PROFILE p = {PROFILE_MEMBUFFER, bytes.data(), static_cast<DWORD>(bytes.size())};
  return OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

// Fills the fields of an sRGB colour space: signature, version 0x400, the structure's own size,
// the sRGB type and an images intent; LifecycleAndRepeatedReleases passes it to
// CreateColorTransformW.
LOGCOLORSPACEW SrgbSpace() {
  LOGCOLORSPACEW lcs = {};
  lcs.lcsSignature = LCS_SIGNATURE;
  lcs.lcsVersion = 0x400;
  lcs.lcsSize = sizeof(lcs);
  lcs.lcsCSType = LCS_sRGB;
  lcs.lcsIntent = LCS_GM_IMAGES;
  return lcs;
}

// The rows show that the open depends on a length of at least 128 bytes and on "acsp" at offset
// 36: the 128-byte row opens, the 64-byte row still holds the signature at 36 to 39 and is
// refused, and the 132-byte row with the signature at 40 is refused.
TEST(Icm, OnlyIccProfilesOpen) {
  struct Row {
    size_t size;
    int signatureAt;
    bool opens;
    const char* what;
  } rows[] = {
      {132, 36, true, "ICC header"},
      {128, 36, true, "bare header"},
      {132, 40, false, "signature elsewhere"},
      {64, 36, false, "shorter than a header"},
  };
  for (const Row& r : rows) {
    std::vector<BYTE> bytes(r.size, 0);
    std::memcpy(bytes.data() + r.signatureAt, "acsp", 4);
    // Clearing the error first means that ERROR_INVALID_PROFILE, when seen after a refusal, was
    // set by this open.
    SetLastError(0);
    HPROFILE h = OpenMemory(bytes);
    EXPECT_EQ(h != nullptr, r.opens) << r.what;
    if (h == nullptr) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PROFILE)) << r.what;
    } else {
      EXPECT_TRUE(CloseColorProfile(h));
    }
  }
  std::vector<BYTE> good = IccHeader();
  PROFILE p = {PROFILE_MEMBUFFER, good.data(), static_cast<DWORD>(good.size())};
  // Even the good header is refused when asked for read-write access, and a null PROFILE is
  // refused too.
  EXPECT_EQ(OpenColorProfileW(&p, PROFILE_READWRITE, 0, OPEN_EXISTING), nullptr);
  EXPECT_EQ(OpenColorProfileW(nullptr, PROFILE_READ, 0, OPEN_EXISTING), nullptr);
}

TEST(Icm, ProfileFromAFile) {
  standin::TempWorld world;
  std::vector<BYTE> bytes = IccHeader();
  const WCHAR path[] = u"C:\\profile.icm";
  HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  CloseHandle(f);
  // cbDataSize is the array's size in bytes with its terminator: "C:\profile.icm" has 14
  // characters, so 15 WCHARs make 30 bytes.
  PROFILE p = {PROFILE_FILENAME, const_cast<WCHAR*>(path), sizeof(path)};
  HPROFILE h = OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(CloseColorProfile(h));
  const WCHAR missing[] = u"C:\\none.icm";
  PROFILE q = {PROFILE_FILENAME, const_cast<WCHAR*>(missing), sizeof(missing)};
  EXPECT_EQ(OpenColorProfileW(&q, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
}

// The live counts are read as a baseline and compared by difference, so profiles or transforms
// left by other tests do not change the result.
TEST(Icm, LifecycleAndRepeatedReleases) {
  standin::ClearEngineMisuses();
  size_t profiles = standin::LiveColorProfiles();
  size_t transforms = standin::LiveColorTransforms();
  std::vector<BYTE> bytes = IccHeader();
  HPROFILE profile = OpenMemory(bytes);
  ASSERT_NE(profile, nullptr);
  LOGCOLORSPACEW lcs = SrgbSpace();
  HTRANSFORM transform = CreateColorTransformW(&lcs, profile, nullptr, BEST_MODE);
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(standin::LiveColorProfiles(), profiles + 1);
  EXPECT_EQ(standin::LiveColorTransforms(), transforms + 1);

  // The transform is deleted before the profile it was made from is closed.
  EXPECT_TRUE(DeleteColorTransform(transform));
  EXPECT_TRUE(CloseColorProfile(profile));
  EXPECT_EQ(standin::LiveColorProfiles(), profiles);
  EXPECT_EQ(standin::LiveColorTransforms(), transforms);
  EXPECT_TRUE(standin::EngineMisuses().empty());

  // Each handle is released a second time: the close fails with ERROR_INVALID_HANDLE, and both
  // calls are recorded as misuses in the order they were made.
  SetLastError(0);
  EXPECT_FALSE(CloseColorProfile(profile));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(DeleteColorTransform(transform));
  std::vector<standin::EngineMisuse> misuses = standin::EngineMisuses();
  ASSERT_EQ(misuses.size(), 2u);
  EXPECT_EQ(misuses[0].call, "CloseColorProfile");
  EXPECT_EQ(misuses[0].what, "profile already closed");
  EXPECT_EQ(misuses[1].call, "DeleteColorTransform");

  // A transform needs an open profile and a colour space.
  EXPECT_EQ(CreateColorTransformW(&lcs, profile, nullptr, BEST_MODE), nullptr);
  // A null colour space with a null profile is refused as well.
  EXPECT_EQ(CreateColorTransformW(nullptr, nullptr, nullptr, BEST_MODE), nullptr);
  // The misuse log is emptied so these two deliberate misuses do not carry over.
  standin::ClearEngineMisuses();
}

TEST(Icm, BuiltInModule) {
  standin::TempWorld world;
  HMODULE mscms = LoadLibraryW(u"mscms.dll");
  ASSERT_NE(mscms, nullptr);
  for (const char* name : {"OpenColorProfileW", "CloseColorProfile", "CreateColorTransformW", "DeleteColorTransform"}) {
    EXPECT_NE(GetProcAddress(mscms, name), nullptr) << name;
  }
  // The module's entry is the same function this test links directly, not a copy.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(mscms, "OpenColorProfileW")),
            reinterpret_cast<void*>(&OpenColorProfileW));
  FreeLibrary(mscms);
  // While mscms.dll is marked missing its load returns null; the mark is cleared again afterwards.
  standin::SetModuleMissing("mscms.dll", true);
  EXPECT_EQ(LoadLibraryW(u"mscms.dll"), nullptr);
  standin::SetModuleMissing("mscms.dll", false);
}

}  // namespace
