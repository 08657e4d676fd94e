// The process-wide state of the TPLXDrv interface. Groups:
// - Limits: rows of the two limit tables, versions above 19 read as 19,
//   the extra-row count of any other kind.
// - Enabled: after a rebuild exactly the implemented ids with supported
//   rows are enabled (the capabilities 58, 59, 68, 128-144 and 273 and the
//   status ids 37, 44, 80 and 263 never), the three extra ids always.
// - ClientVersion: flag 0, a lower client, a negative client and a
//   declared version below -1 keep the limit tables in range.
// - LastError: stored and reported only from version 9 on.
#include <gtest/gtest.h>

#include <vector>

#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_table.h"
#include "exclude/status/status_table.h"
#include "support/api_handle_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

TEST(ApiLimits, RowsOfBothTables) {
  struct Case {
    int32_t version;
    uint32_t statusBasic, statusExtended, capsBasic, capsExtended;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},         {1, 35, 35, 55, 55},     {3, 35, 35, 56, 56},     {5, 36, 36, 57, 57},
      {6, 45, 264, 69, 275},   {9, 47, 264, 71, 275},   {10, 54, 269, 83, 282},  {13, 67, 269, 100, 282},
      {15, 78, 269, 123, 282}, {18, 79, 269, 127, 282}, {19, 80, 269, 144, 282}, {25, 80, 269, 144, 282},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(StatusIdLimitOf(c.version, kApiLimitBasic), c.statusBasic);
    EXPECT_EQ(StatusIdLimitOf(c.version, kApiLimitExtended), c.statusExtended);
    EXPECT_EQ(CapsIdLimitOf(c.version, kApiLimitBasic), c.capsBasic);
    EXPECT_EQ(CapsIdLimitOf(c.version, kApiLimitExtended), c.capsExtended);
    EXPECT_EQ(CapsIdLimitOf(c.version, 2), kExtraCapsRowCount);
  }
  // A version-3 lookup has no extended rows: its extended limit is 35.
  EXPECT_EQ(FindStatusItemOf(3, 257), nullptr);
  EXPECT_EQ(FindStatusItemOf(10, 269)->gatingItem, 133);
  EXPECT_EQ(FindCapsItemOf(5, 60), nullptr);
  EXPECT_EQ(FindCapsItemOf(0, 0x40000)->id, 0x40000u);
}

TEST(StatusVersionTables, SizesAndLowestApiVersions) {
  uint32_t count = 99;
  const StatusVersionEntry* table = GetStatusVersionTable(10, &count);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(table[0].size, 0u);
  EXPECT_EQ(table[3].size, 484u);
  EXPECT_EQ(table[3].minApiVersion, 14u);
  table = GetStatusVersionTable(56, &count);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[1].size, 0u);
  EXPECT_EQ(table[2].size, 824u);
  EXPECT_EQ(GetStatusVersionTable(9, &count), nullptr);
  EXPECT_EQ(count, 0u);
}

TEST(ApiEnabled, ExactlyTheImplementedSupportedIds) {
  SetApiVersions(kApiVersionDefault, kApiVersionMax);
  RebuildEnabledIds(IsCapsRowSupported, IsStatusRowSupported);
  EXPECT_EQ(GetApiVersion(), kApiVersionDefault);
  int caps = 0;
  int status = 0;
  for (uint32_t id = 0; id <= 600; ++id) {
    caps += IsApiItemEnabled(kApiKindCaps, id);
    status += IsApiItemEnabled(kApiKindStatus, id);
  }
  EXPECT_EQ(caps, 149);
  EXPECT_EQ(status, 89);
  for (uint32_t id : {58u, 59u, 68u, 128u, 129u, 144u, 273u, 283u, 0u, 513u})
    EXPECT_EQ(IsApiItemEnabled(kApiKindCaps, id), 0) << id;
  for (uint32_t id : {37u, 44u, 80u, 263u, 270u}) EXPECT_EQ(IsApiItemEnabled(kApiKindStatus, id), 0) << id;
  for (uint32_t id : {0x30000u, 0x40000u, 0x50000u}) EXPECT_EQ(IsApiItemEnabled(kApiKindCaps, id), 1) << id;

  // A requested version 5 enables nothing beyond its limits.
  SetApiVersions(kApiVersionDefault, 5);
  RebuildEnabledIds(IsCapsRowSupported, IsStatusRowSupported);
  EXPECT_EQ(IsApiItemEnabled(kApiKindStatus, 36), 1);
  EXPECT_EQ(IsApiItemEnabled(kApiKindStatus, 38), 0);
  EXPECT_EQ(IsApiItemEnabled(kApiKindCaps, 57), 1);
  EXPECT_EQ(IsApiItemEnabled(kApiKindCaps, 257), 0);
  SetApiVersions(kApiVersionDefault, kApiVersionMax);
}

TEST(ApiClientVersion, StaysInsideTheLimitTables) {
  SetApiVersions(kApiVersionDefault, kApiVersionMax);
  EXPECT_EQ(InitClientVersion(0, 7), 0);
  EXPECT_EQ(GetApiVersion(), kApiVersionDefault);
  EXPECT_EQ(InitClientVersion(1, 7), 1);
  EXPECT_EQ(GetApiVersion(), 7);
  EXPECT_EQ(InitClientVersion(1, 25), 1);
  EXPECT_EQ(GetApiVersion(), kApiVersionMax);
  EXPECT_EQ(InitClientVersion(1, -3), 1);
  EXPECT_EQ(GetApiVersion(), 0);
  EXPECT_EQ(GetStatusIdLimit(kApiLimitExtended), 0u);
  EXPECT_EQ(GetCapsItem(1), nullptr);
  SetApiVersions(kApiVersionDefault, kApiVersionMax);
}

using ApiVersionsOfAPrinter = apihandle::ApiHandleTest;

TEST_F(ApiVersionsOfAPrinter, DeclaredVersions) {
  struct Case {
    const char* ini;
    int32_t declared;
    int32_t current;  // after the check, from the load state 3 / 19
  };
  const Case cases[] = {
      {"[TPLXAPI]\nTPLXAPIVer=25\n", 19, 3}, {"[TPLXAPI]\nTPLXAPIVer=2\n", 2, 2},
      {"[TPLXAPI]\nOther=1\n", 3, 3},        {"", 3, 3},
      {"[TPLXAPI]\nTPLXAPIVer=-7\n", 3, 3},  {"[TPLXAPI]\nTPLXAPIVer=-1\n", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    SetApiVersions(kApiVersionDefault, kApiVersionMax);
    apihandle::WriteDriverIni(c.ini);
    EXPECT_EQ(CheckApiVersion(apihandle::kPrinter), c.declared);
    EXPECT_EQ(GetRequestedApiVersion(), c.declared);
    EXPECT_EQ(GetApiVersion(), c.current);
  }
  SetApiVersions(kApiVersionDefault, 19);
  apihandle::WriteDriverIni("[TPLXAPI]\nTPLXAPIVer=5\n");
  EXPECT_EQ(CheckApiVersion(apihandle::kPrinter), 5);
  EXPECT_EQ(GetApiVersion(), kApiVersionDefault);  // 5 is above 3: current unchanged
  EXPECT_EQ(CheckApiVersion(nullptr), 0);
  EXPECT_EQ(CheckApiVersion(""), 0);
  EXPECT_EQ(GetRequestedApiVersion(), 5);
}

TEST_F(ApiVersionsOfAPrinter, LastErrorFromVersionNine) {
  SetApiVersions(8, kApiVersionMax);
  EXPECT_EQ(SetApiLastError(context_, 100), 0);
  EXPECT_EQ(GetApiLastError(context_), -1);
  SetApiVersions(9, kApiVersionMax);
  EXPECT_EQ(GetApiLastError(context_), kApiErrorNone);
  EXPECT_EQ(SetApiLastError(context_, 100), 1);
  EXPECT_EQ(GetApiLastError(context_), 100);
  EXPECT_EQ(SetApiLastError(nullptr, 5), 0);
  EXPECT_EQ(GetApiLastError(nullptr), -1);
}

}  // namespace
