// The conversion core of the spooler's DEVMODE conversion and the checked
// copy, on a DEVMODE of the sample printer:
// - ConvertDevmodeCore, table of cases: no size pointer; CDM_CONVERT too
//   small and fitting; CDM_CONVERT351 one byte short and exact (a 188-byte
//   public part followed by the private part); CDM_DRIVER_DEFAULT one byte
//   short and exact; another type. Each checks the answer, the size and
//   the thread's last error; every output buffer holds exactly the size
//   given, so the sanitizer build catches a write past it.
// - CopyDevmodeChecked: the whole source without a pattern, the smaller
//   parts of a pattern, no target.
#include "ui64/services/devmode_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "items/settings_image.h"
#include "support/interface_build_fixture.h"
#include "win/kernel.h"

namespace {

constexpr DWORD kNoError = 0xDEAD;
constexpr size_t kDmDeviceNameBytes = 64;

class DevmodeConversion : public interfacebuild::InterfaceTest {
 protected:
  std::vector<BYTE> Input() { return OwnDevmode(); }
};

struct ConvertCase {
  const char* name;
  DWORD type;
  LONG size;          // bytes of the output buffer; -1: no size pointer
  bool output;        // an output buffer is given
  int answer;
  LONG sizeAfter;
  DWORD error;        // kNoError: the last error is not set
};

TEST_F(DevmodeConversion, AnswersSizesAndErrors) {
  const LONG full = static_cast<LONG>(GetDevmodeSize());
  const LONG size351 = 188 + static_cast<LONG>(GetPrivateDevmodeSize());
  ASSERT_EQ(full, 1236);
  ASSERT_EQ(size351, 1204);
  const ConvertCase cases[] = {
      {"no size pointer", kConvertDevmode, -1, true, 0, -1, ERROR_INVALID_PARAMETER},
      {"convert, too small", kConvertDevmode, full - 1, true, 0, full - 1, ERROR_INVALID_PARAMETER},
      {"convert, no output", kConvertDevmode, full, false, 0, full, ERROR_INVALID_PARAMETER},
      {"convert, fitting", kConvertDevmode, full, true, 1, full, kNoError},
      {"351, one byte short", kConvertDevmode351, size351 - 1, true, 0, size351, ERROR_INSUFFICIENT_BUFFER},
      {"351, no output", kConvertDevmode351, size351, false, 0, size351, ERROR_INSUFFICIENT_BUFFER},
      {"351, exact", kConvertDevmode351, size351, true, 1, size351, kNoError},
      {"default, one byte short", kConvertDriverDefault, full - 1, true, 0, full, ERROR_INSUFFICIENT_BUFFER},
      {"default, exact", kConvertDriverDefault, full, true, 2, full, kNoError},
      {"other type", 3, 17, true, 2, 17, kNoError},
  };
  std::vector<BYTE> input = Input();
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A caller's DEVMODE of this driver, in a buffer of exactly the size.
    std::vector<BYTE> output(c.size > 0 ? static_cast<size_t>(c.size) : 1);
    if (c.size >= full) std::memcpy(output.data(), input.data(), static_cast<size_t>(full));
    if (c.type == kConvertDevmode && c.size > 0 && c.size < full) {
      // The output's own sizes say it needs the full DEVMODE.
      std::memcpy(output.data(), input.data(), static_cast<size_t>(c.size));
    }
    LONG size = c.size;
    SetLastError(kNoError);
    auto* out = c.output ? reinterpret_cast<DEVMODEW*>(output.data()) : nullptr;
    int answer = ConvertDevmodeCore(u"Sample Printer", reinterpret_cast<const DEVMODEW*>(input.data()), out,
                                    c.size < 0 ? nullptr : &size, c.type);
    EXPECT_EQ(answer, c.answer);
    if (c.size >= 0) {
      EXPECT_EQ(size, c.sizeAfter);
    }
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(DevmodeConversion, Convert351WritesTheShortPublicPartAndThePrivatePart) {
  std::vector<BYTE> input = Input();
  const size_t size351 = 188 + GetPrivateDevmodeSize();
  std::vector<BYTE> output(size351, 0xCC);
  LONG size = static_cast<LONG>(size351);
  ASSERT_EQ(ConvertDevmodeCore(nullptr, reinterpret_cast<const DEVMODEW*>(input.data()),
                               reinterpret_cast<DEVMODEW*>(output.data()), &size, kConvertDevmode351),
            1);
  const auto* dm = reinterpret_cast<const DEVMODEW*>(output.data());
  EXPECT_EQ(dm->dmSpecVersion, 0x320);
  EXPECT_EQ(dm->dmSize, 188);
  EXPECT_EQ(dm->dmDriverVersion, 0x350);
  EXPECT_EQ(dm->dmDriverExtra, GetPrivateDevmodeSize());
  EXPECT_EQ(std::memcmp(output.data(), input.data(), kDmDeviceNameBytes), 0);
  EXPECT_EQ(std::memcmp(output.data() + 188, input.data() + GetPublicDevmodeSize(), GetPrivateDevmodeSize()), 0);
}

TEST_F(DevmodeConversion, CheckedCopy) {
  std::vector<BYTE> source = Input();
  std::vector<BYTE> target(source.size());
  EXPECT_EQ(CopyDevmodeChecked(reinterpret_cast<const DEVMODEW*>(source.data()), nullptr,
                               reinterpret_cast<DEVMODEW*>(target.data())),
            1);
  EXPECT_EQ(target, source);
  // A pattern with the 188-byte public part: the target takes that part's
  // version and size, and the source's private part.
  std::vector<BYTE> pattern = source;
  auto* p = reinterpret_cast<DEVMODEW*>(pattern.data());
  p->dmSize = 188;
  p->dmSpecVersion = 0x320;
  std::vector<BYTE> shortTarget(188 + GetPrivateDevmodeSize());
  EXPECT_EQ(CopyDevmodeChecked(reinterpret_cast<const DEVMODEW*>(source.data()), p,
                               reinterpret_cast<DEVMODEW*>(shortTarget.data())),
            1);
  const auto* t = reinterpret_cast<const DEVMODEW*>(shortTarget.data());
  EXPECT_EQ(t->dmSize, 188);
  EXPECT_EQ(t->dmDriverExtra, GetPrivateDevmodeSize());
  EXPECT_EQ(std::memcmp(shortTarget.data() + 188, source.data() + GetPublicDevmodeSize(), GetPrivateDevmodeSize()),
            0);
  EXPECT_EQ(CopyDevmodeChecked(reinterpret_cast<const DEVMODEW*>(source.data()), nullptr, nullptr), -1);
}

}  // namespace
