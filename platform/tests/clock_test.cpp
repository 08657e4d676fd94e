// World clock and time arithmetic. Groups:
// - MulDiv: 64-bit intermediate, halves rounded away from zero, -1 for a
//   zero divisor or a result beyond 32 bits.
// - Tick: a frozen tick moves only when told (or slept on), and wraps at
//   32 bits so that unsigned differences stay right.
// - Time: a frozen local time, the system time behind it through the
//   world's UTC offset, SYSTEMTIME/FILETIME conversion with its
//   validation, and unsigned FILETIME comparison.
#include <gtest/gtest.h>

#include "standin/core.h"
#include "standin/world.h"
#include "win/kernel.h"

namespace {

// Hands the real clock back when a test ends.
struct RealClockAfter {
  ~RealClockAfter() { standin::UseRealClock(); }
};

SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st = {};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  return st;
}

uint64_t Units(const FILETIME& ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

FILETIME Ft(uint64_t v) { return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

TEST(Clock, MulDiv) {
  struct Row {
    int a, b, c, expected;
  } rows[] = {
      {10, 3, 2, 15},
      {1, 1, 2, 1},        // 0.5 rounds up
      {-1, 1, 2, -1},      // -0.5 rounds away from zero
      {3, 1, -2, -2},      // -1.5
      {-3, -1, 2, 2},      // 1.5
      {1, 1, 3, 0},        // 0.33
      {2, 1, 3, 1},        // 0.67
      {300, 1200, 72, 5000},
      {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},  // needs 62 bits inside
      {0x7FFFFFFF, 2, 1, -1},                            // too big
      {-0x7FFFFFFF - 1, 1, 1, -0x7FFFFFFF - 1},          // the lowest fits
      {-0x7FFFFFFF - 1, -1, 1, -1},                      // 2^31 does not
      {5, 7, 0, -1},                                     // divide by zero
  };
  for (const Row& r : rows) {
    EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.expected) << r.a << " * " << r.b << " / " << r.c;
  }
}

TEST(Clock, FrozenTickWraps) {
  RealClockAfter restore;
  standin::SetTick(0xFFFFFFF0u);
  DWORD start = GetTickCount();
  EXPECT_EQ(GetTickCount(), start);
  standin::AdvanceTick(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
  EXPECT_EQ(GetTickCount() - start, 0x20u);
  EXPECT_EQ(GetTickCount64(), 0x100000010ull);
  Sleep(1);  // a poll loop on a frozen tick still ends
  EXPECT_EQ(GetTickCount(), 0x11u);
  standin::UseRealClock();
  ULONGLONG a = GetTickCount64();
  EXPECT_LE(a, GetTickCount64());
}

TEST(Clock, FrozenLocalTimeAndItsSystemTime) {
  standin::TempWorld world;
  RealClockAfter restore;
  standin::SetProfileValue("utc_offset", "540");
  standin::SetLocalTime(Make(2024, 3, 1, 8, 30, 15, 250));
  SYSTEMTIME local, system;
  GetLocalTime(&local);
  GetSystemTime(&system);
  EXPECT_EQ(local.wYear, 2024);
  EXPECT_EQ(local.wMonth, 3);
  EXPECT_EQ(local.wDay, 1);
  EXPECT_EQ(local.wDayOfWeek, 5);  // a Friday
  EXPECT_EQ(local.wHour, 8);
  EXPECT_EQ(local.wMilliseconds, 250);
  // Nine hours back crosses into the leap day.
  EXPECT_EQ(system.wMonth, 2);
  EXPECT_EQ(system.wDay, 29);
  EXPECT_EQ(system.wHour, 23);
  FILETIME utc, localFt, expected;
  GetSystemTimeAsFileTime(&utc);
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &localFt));
  SYSTEMTIME want = Make(2024, 3, 1, 8, 30, 15, 250);
  ASSERT_TRUE(SystemTimeToFileTime(&want, &expected));
  EXPECT_EQ(Units(localFt), Units(expected));
  // The world clock moves the frozen time with the tick.
  standin::AdvanceTick(60000);
  GetLocalTime(&local);
  EXPECT_EQ(local.wMinute, 31);
}

TEST(Clock, SystemTimeToFileTime) {
  struct Row {
    const char* name;
    SYSTEMTIME st;
    bool ok;
    uint64_t units;
    WORD dayOfWeek;
  } rows[] = {
      {"origin", Make(1601, 1, 1), true, 0, 1},
      {"host epoch", Make(1970, 1, 1), true, 116444736000000000ull, 4},
      {"leap day", Make(2000, 2, 29, 12, 34, 56, 789), true, 125963012967890000ull, 2},
      {"february 30", Make(2024, 2, 30), false, 0, 0},
      {"1900 is not leap", Make(1900, 2, 29), false, 0, 0},
      {"month 13", Make(2024, 13, 1), false, 0, 0},
      {"before 1601", Make(1600, 12, 31), false, 0, 0},
      {"hour 24", Make(2024, 1, 1, 24), false, 0, 0},
      {"millisecond 1000", Make(2024, 1, 1, 0, 0, 0, 1000), false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FILETIME ft = {};
    SetLastError(0);
    ASSERT_EQ(SystemTimeToFileTime(&r.st, &ft), r.ok ? TRUE : FALSE);
    if (!r.ok) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      continue;
    }
    EXPECT_EQ(Units(ft), r.units);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, r.st.wYear);
    EXPECT_EQ(back.wMonth, r.st.wMonth);
    EXPECT_EQ(back.wDay, r.st.wDay);
    EXPECT_EQ(back.wSecond, r.st.wSecond);
    EXPECT_EQ(back.wMilliseconds, r.st.wMilliseconds);
    EXPECT_EQ(back.wDayOfWeek, r.dayOfWeek);
  }
  FILETIME tooLate = Ft(0x8000000000000000ull);
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
}

TEST(Clock, CompareFileTimeIsUnsigned) {
  struct Row {
    uint64_t a, b;
    LONG expected;
  } rows[] = {
      {1, 2, -1},
      {2, 2, 0},
      {0x100000000ull, 0xFFFFFFFFull, 1},  // the high word decides
      {0x8000000000000000ull, 1, 1},       // top bit set is later, not negative
  };
  for (const Row& r : rows) {
    FILETIME a = Ft(r.a), b = Ft(r.b);
    EXPECT_EQ(CompareFileTime(&a, &b), r.expected) << std::hex << r.a << " vs " << r.b;
  }
}

}  // namespace
