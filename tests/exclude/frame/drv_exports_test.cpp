// The TPLXDrv exports in front of the request cores, on a handle of the
// sample printer. Groups:
// - Status: a status id that is not enabled (never enabled, or beyond the
//   current limits) fails with last error 2 before any core runs; the
//   last error is reported only from version 9 on.
// - Init: flag 0 and a missing client record change nothing.
#include <gtest/gtest.h>

#include <cstdint>

#include "exclude/support/api_versions.h"
#include "exclude/frame/exports.h"
#include "support/api_handle_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

using DrvExports = apihandle::ApiHandleTest;

TEST_F(DrvExports, DisabledStatusIdsFailWithError2) {
  uint8_t record[512] = {};
  uint8_t changed[64] = {};
  struct Case {
    int32_t version;
    uint32_t id;
  };
  for (const Case& c : {Case{19, 37}, Case{19, 44}, Case{19, 80}, Case{19, 263}, Case{19, 270}, Case{19, 0}}) {
    SCOPED_TRACE(c.id);
    SetApiVersions(c.version, kApiVersionMax);
    SetApiLastError(context_, 0);
    EXPECT_EQ(TPLXDrvGetStatus(handle_, c.id, record, 1), -1);
    EXPECT_EQ(TPLXDrvGetLastError(handle_), kApiErrorIdDisabled);
    SetApiLastError(context_, 0);
    EXPECT_EQ(TPLXDrvSetStatus(handle_, c.id, record, changed, 0), -1);
    EXPECT_EQ(TPLXDrvGetLastError(handle_), kApiErrorIdDisabled);
  }
  // Below version 9 the failure is the same, the code is not reported.
  SetApiVersions(8, kApiVersionMax);
  EXPECT_EQ(TPLXDrvGetStatus(handle_, 37, record, 1), -1);
  EXPECT_EQ(TPLXDrvGetLastError(handle_), -1);
  EXPECT_EQ(TPLXDrvGetLastError(0), -1);
}

TEST_F(DrvExports, InitWithoutClientChangesNothing) {
  SetApiVersions(5, kApiVersionMax);
  ApiClientInfo client = {sizeof client, 7};
  EXPECT_EQ(TPLXDrvInit(0, &client), 0);
  EXPECT_EQ(TPLXDrvInit(1, nullptr), 0);
  EXPECT_EQ(GetApiVersion(), 5);
  EXPECT_EQ(TPLXDrvInit(1, &client), 1);
  EXPECT_EQ(GetApiVersion(), 7);
}

}  // namespace
