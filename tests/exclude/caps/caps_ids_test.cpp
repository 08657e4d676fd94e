// Every capability id through the request frame at API versions 5, 6, 10,
// 16 and 19 on a handle of the sample printer. Groups:
// - EveryIdByVersion: an id below its first version (or never offered)
//   answers 0; from its first version on it answers as at version 19; the
//   constants, the version answers and the sample's copies and scale
//   bounds have their stated values wherever they are enabled.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "support/api_handle_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

using CapsIds = apihandle::ApiHandleTest;

constexpr int32_t kNever = 1000;

// The first API version that offers each id.
int32_t FirstVersionOf(uint32_t id) {
  struct Range {
    uint32_t first, last;
    int32_t version;
  };
  static const Range kRanges[] = {
      {1, 55, 1},     {56, 56, 2},    {57, 57, 4},    {58, 59, kNever}, {60, 67, 6},    {68, 68, kNever},
      {69, 69, 6},    {70, 70, 7},    {71, 71, 8},    {72, 83, 10},     {84, 86, 11},   {87, 92, 12},
      {93, 100, 13},  {101, 117, 14}, {118, 123, 15}, {124, 127, 16},   {128, 144, kNever},
      {257, 272, 6},  {273, 273, kNever}, {274, 275, 6}, {276, 282, 10},
      {0x30000, 0x30000, 0}, {0x40000, 0x40000, 0}, {0x50000, 0x50000, 0},
  };
  for (const Range& r : kRanges) {
    if (id >= r.first && id <= r.last) return r.version;
  }
  return kNever;
}

std::vector<uint32_t> AllIds() {
  std::vector<uint32_t> ids;
  for (uint32_t id = 1; id <= 150; ++id) ids.push_back(id);
  for (uint32_t id = 257; id <= 290; ++id) ids.push_back(id);
  for (uint32_t id : {0x30000u, 0x40000u, 0x50000u}) ids.push_back(id);
  return ids;
}

TEST_F(CapsIds, EveryIdByVersion) {
  // Answers whatever the version, once enabled: the constants, the
  // version answers, and what the sample data file states (copies 1 to
  // 999, scales 20 to 400, binding margins 0 to 2362/1200 inch = 50 mm, a
  // job password of 8 characters, no brightness or contrast node).
  const std::map<uint32_t, int32_t> stated = {
      {CAPS_SETTINGSFILE, 1},
      {CAPS_NUP, 1},
      {CAPS_OUTPUTTRAYS, 1},
      {CAPS_MAXCOPIES, 999},
      {CAPS_MAXSCALE, 400 * 65536 + 400},
      {CAPS_MINSCALE, 20 * 65536 + 20},
      {CAPS_MAXMARGINODD, 500},
      {CAPS_MINMARGINODD, 0},
      {CAPS_MAXMARGINEVEN, 500},
      {CAPS_MINMARGINEVEN, 0},
      {CAPS_COMMAND, 1},
      {CAPS_JOBPASSWORDLENGTH, 8},
      {CAPS_TRAYINFO, 1},
      {CAPS_ECOCOLOR, 0},
      // The colour adjustments run from -50 (a 16-bit word) to 50.
      {CAPS_MAXBRIGHTNESS, 50},
      {CAPS_MINBRIGHTNESS, 65486},
      {CAPS_MAXCONTRAST, 50},
      {CAPS_MINCONTRAST, 65486},
  };
  SetApiVersions(19, kApiVersionMax);
  std::map<uint32_t, int32_t> at19;
  for (uint32_t id : AllIds()) at19[id] = GetApiCaps(handle_, context_, id, nullptr);

  for (int32_t version : {5, 6, 10, 16, 19}) {
    SCOPED_TRACE(version);
    SetApiVersions(version, kApiVersionMax);
    for (uint32_t id : AllIds()) {
      int32_t answer = GetApiCaps(handle_, context_, id, nullptr);
      if (FirstVersionOf(id) > version) {
        EXPECT_EQ(answer, 0) << id;
        continue;
      }
      auto it = stated.find(id);
      if (it != stated.end()) {
        EXPECT_EQ(answer, it->second) << id;
      }
      // The switch of bit 1024 and the header-footer lock read the version
      // themselves.
      if (id == 0x40000 || id == 0x50000) continue;
      EXPECT_EQ(answer, at19[id]) << id;
    }
  }
  // Ids the sample model offers, each proving that its row is reached.
  for (uint32_t id : {CAPS_SETTINGSFILE, CAPS_NUP, CAPS_MAXCOPIES, CAPS_COMMAND, CAPS_TRAYINFO,
                      CAPS_MAXBRIGHTNESS, CAPS_JOBPASSWORDLENGTH})
    EXPECT_NE(at19[id], 0) << id;
  // The driver ini of the sample sets bit 1024: above 16 only.
  for (auto [version, answer] : {std::pair<int32_t, int32_t>{16, 0}, {19, 1}}) {
    SetApiVersions(version, kApiVersionMax);
    EXPECT_EQ(GetApiCaps(handle_, context_, 0x40000, nullptr), answer) << version;
  }
}

}  // namespace
