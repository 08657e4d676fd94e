// The capability request frame on a handle of the sample printer. Groups:
// - SupportBitmap: 32 bytes below version 6, 64 from 6, the bits exactly
//   the enabled status ids within the current limits, nothing written past
//   the size (guard bytes), an empty bitmap at version 0.
// - Answers: ids that are never enabled and ids beyond the current limits
//   answer 0 at every version; the extra ids 0x40000 and 0x50000 by
//   version; a printer that does not open gives -1 with last error 100.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "support/api_handle_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

using CapsFrame = apihandle::ApiHandleTest;

constexpr uint8_t kGuard = 0xA5;

bool BitOf(const std::vector<uint8_t>& bitmap, uint32_t id) {
  return (bitmap[(id - 1) / 8] & (0x80u >> ((id - 1) % 8))) != 0;
}

TEST_F(CapsFrame, SupportBitmapFollowsTheCurrentVersion) {
  struct Case {
    int32_t version;
    int32_t size;
    uint32_t lastBasic, lastExtended;
  };
  for (const Case& c : {Case{5, 32, 36, 36}, Case{6, 64, 45, 264}, Case{19, 64, 80, 269}, Case{0, 32, 0, 0}}) {
    SCOPED_TRACE(c.version);
    SetApiVersions(c.version, kApiVersionMax);
    EXPECT_EQ(GetApiCaps(handle_, context_, 0, nullptr), c.size);
    std::vector<uint8_t> buffer(80, kGuard);
    ASSERT_EQ(GetApiCaps(handle_, context_, 0, buffer.data()), c.size);
    for (size_t i = static_cast<size_t>(c.size); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard) << i;
    for (uint32_t id = 1; id <= static_cast<uint32_t>(c.size) * 8; ++id) {
      bool inLimits = id <= c.lastBasic || (id >= 257 && id <= c.lastExtended);
      bool enabled = id != 37 && id != 44 && id != 80 && id != 263;
      EXPECT_EQ(BitOf(buffer, id), inLimits && enabled) << id;
    }
  }
}

TEST_F(CapsFrame, NeverEnabledAndOutOfLimitIdsAnswerZero) {
  uint8_t buffer[64] = {};
  for (int32_t version : {0, 5, 6, 16, 19}) {
    SCOPED_TRACE(version);
    SetApiVersions(version, kApiVersionMax);
    for (uint32_t id = 128; id <= 144; ++id) EXPECT_EQ(GetApiCaps(handle_, context_, id, buffer), 0) << id;
    for (uint32_t id : {58u, 59u, 68u, 273u, 283u, 300u, 1000u})
      EXPECT_EQ(GetApiCaps(handle_, context_, id, buffer), 0) << id;
  }
  // Rows beyond the current limits, though enabled for the requested 19.
  SetApiVersions(5, kApiVersionMax);
  for (uint32_t id : {60u, 69u, 257u, 282u}) EXPECT_EQ(GetApiCaps(handle_, context_, id, buffer), 0) << id;
}

TEST_F(CapsFrame, ExtraIdsByVersion) {
  struct Case {
    int32_t version;
    int32_t function1024;
  };
  for (const Case& c : {Case{3, 0}, Case{16, 0}, Case{17, 1}, Case{19, 1}}) {
    SetApiVersions(c.version, kApiVersionMax);
    EXPECT_EQ(GetApiCaps(handle_, context_, 0x40000, nullptr), c.function1024) << c.version;
  }
  SetApiVersions(17, kApiVersionMax);
  EXPECT_EQ(GetApiCaps(handle_, context_, 0x50000, nullptr), 0);
  EXPECT_EQ(GetApiCaps(0, context_, 0x40000, nullptr), -1);
}

TEST_F(CapsFrame, PrinterThatDoesNotOpenGivesError100) {
  SetApiVersions(kApiVersionMax, kApiVersionMax);
  SetApiLastError(context_, 3);
  WCHAR saved[kPrinterNameChars];
  std::memcpy(saved, context_->work->printerName, sizeof saved);
  std::u16string missing = u"No Such Printer";
  std::memcpy(context_->work->printerName, missing.c_str(), (missing.size() + 1) * sizeof(WCHAR));
  EXPECT_EQ(GetApiCaps(handle_, context_, 0x40000, nullptr), -1);
  EXPECT_EQ(GetApiLastError(context_), kApiErrorPrinter);
  // A row without handler answers 0 before the printer is needed.
  SetApiLastError(context_, 3);
  EXPECT_EQ(CallCapsHandler(handle_, context_, 58, nullptr), 0);
  EXPECT_EQ(GetApiLastError(context_), 3);
  std::memcpy(context_->work->printerName, saved, sizeof saved);
}

}  // namespace
