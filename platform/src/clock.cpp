// The world clock: the millisecond tick and the local and system time,
// each either the host's or frozen by the test control; FILETIME and
// SYSTEMTIME arithmetic; MulDiv.
//
// A FILETIME counts 100 ns units since 1601-01-01 00:00 UTC. The local
// time is the system time moved by the world's UTC offset: the profile
// key "utc_offset" (minutes east of UTC) when set, else the host's.
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "standin/core.h"
#include "win/kernel.h"
#include "world.h"

namespace {

// One millisecond is 10,000 FILETIME units, so kUnitsPerDay comes to 864,000,000,000 units.
constexpr int64_t kUnitsPerMs = 10000;
constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kUnitsPerDay = kUnitsPerSecond * 86400;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochShiftSeconds = 11644473600;

// g_mutex guards every clock field below. The tick and the time freeze independently, so a test
// may freeze one and leave the other on the host.
std::mutex g_mutex;
bool g_tickFrozen = false;
// The tick reported while g_tickFrozen is set; AdvanceTick and Sleep add to it.
uint64_t g_tick = 0;
// Milliseconds added to the host's monotonic tick while the tick is not frozen; UseRealClock
// clears it.
int64_t g_tickOffset = 0;
bool g_timeFrozen = false;
// UTC in FILETIME units, reported while g_timeFrozen is set; SetLocalTime sets it, and AdvanceTick
// and Sleep move it on.
int64_t g_frozenUtc = 0;

uint64_t HostTickMs() {
  timespec ts;
  // CLOCK_MONOTONIC is not moved by changes to the host's wall clock, so setting the host's date
  // does not disturb the tick.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

int64_t HostUtcUnits() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // Seconds are shifted from the 1970 epoch to the 1601 one before scaling, and nanoseconds become
  // 100 ns units by dividing by 100; for example 1970-01-01 00:00:00.5 UTC gives
  // 116444736005000000.
  return (static_cast<int64_t>(ts.tv_sec) + kEpochShiftSeconds) * kUnitsPerSecond + ts.tv_nsec / 100;
}

// Local time minus UTC, in 100 ns units.
int64_t LocalOffsetUnits() {
  // The profile is read on every call, so a change to utc_offset takes effect on the next
  // GetLocalTime or FileTimeToLocalFileTime.
  std::string configured = standin::ProfileString("utc_offset", "");
  if (!configured.empty()) {
    char* end = nullptr;
    long minutes = std::strtol(configured.c_str(), &end, 10);
    // The whole string must be a decimal number strictly inside ±24 hours. For example "-300"
    // gives -300 × 60 × 10,000,000 = -180,000,000,000 units, while "60m" or "1440" falls back to
    // the host's offset.
    if (end != nullptr && *end == 0 && minutes > -24 * 60 && minutes < 24 * 60) {
      return static_cast<int64_t>(minutes) * 60 * kUnitsPerSecond;
    }
  }
  time_t now = time(nullptr);
  tm local;
  if (localtime_r(&now, &local) == nullptr) return 0;
  // tm_gmtoff is the host zone's offset east of UTC, in seconds, at the present moment; if
  // localtime_r fails the offset is 0.
  return static_cast<int64_t>(local.tm_gmtoff) * kUnitsPerSecond;
}

int64_t NowUtcUnits() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_timeFrozen ? g_frozenUtc : HostUtcUnits();
}

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March so that the leap day ends its year, and 400-year eras make the
  // rest of the sum the same for every era. Worked: 1970-01-01 gives y 1969, era 4, yoe 369, doy
  // 306, doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  // This is the inverse of DaysFromCivil, using the same March-based eras. For example z = -134774
  // gives era 4, doe 306, mp 10, and so 1601-01-01.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

bool IsLeapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(unsigned y, unsigned m) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Precondition: m is in 1..12. IsSystemTimeValid checks the month before it asks.
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

bool IsSystemTimeValid(const SYSTEMTIME& st) {
  // wDayOfWeek is neither checked nor used by the conversion.
  if (st.wYear < 1601 || st.wYear > 30827) return false;
  if (st.wMonth < 1 || st.wMonth > 12) return false;
  if (st.wDay < 1 || st.wDay > DaysInMonth(st.wYear, st.wMonth)) return false;
  return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

// DaysFromCivil(1601, 1, 1) is -134774, which matches kEpochShiftSeconds / 86400, so 1970-01-01
// gives 134774 days.
int64_t DaysSince1601(unsigned y, unsigned m, unsigned d) { return DaysFromCivil(y, m, d) - DaysFromCivil(1601, 1, 1); }

int64_t UnitsOfSystemTime(const SYSTEMTIME& st) {
  int64_t days = DaysSince1601(st.wYear, st.wMonth, st.wDay);
  int64_t ms = ((static_cast<int64_t>(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
  return days * kUnitsPerDay + ms * kUnitsPerMs;
}

void SystemTimeOfUnits(int64_t units, SYSTEMTIME* st) {
  // Negative units clamp to 1601-01-01 00:00, so the day count and the remainder below stay
  // non-negative.
  if (units < 0) units = 0;
  int64_t days = units / kUnitsPerDay;
  int64_t ms = (units % kUnitsPerDay) / kUnitsPerMs;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days + DaysFromCivil(1601, 1, 1), &y, &m, &d);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  // 1601-01-01 was a Monday; Sunday is 0.
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  st->wHour = static_cast<WORD>(ms / 3600000);
  st->wMinute = static_cast<WORD>(ms / 60000 % 60);
  st->wSecond = static_cast<WORD>(ms / 1000 % 60);
  st->wMilliseconds = static_cast<WORD>(ms % 1000);
}

// Joins the two 32-bit halves of a FILETIME into one count; Split does the reverse.
uint64_t Join(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

void Split(uint64_t v, FILETIME* ft) {
  ft->dwLowDateTime = static_cast<DWORD>(v);
  ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

void MoveClockOn(uint64_t ms) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_tickFrozen) {
    g_tick += ms;
  } else {
    g_tickOffset += static_cast<int64_t>(ms);
  }
  // A frozen time moves by the same milliseconds, scaled to 100 ns units, whether or not the tick
  // is frozen.
  if (g_timeFrozen) g_frozenUtc += static_cast<int64_t>(ms) * kUnitsPerMs;
}

}  // namespace

WINBASEAPI ULONGLONG WINAPI GetTickCount64() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_tickFrozen) return g_tick;
  // A negative offset is added in unsigned arithmetic, where the wraparound gives the same result
  // as a subtraction.
  return HostTickMs() + static_cast<uint64_t>(g_tickOffset);
}

// Truncates to 32 bits, so the value wraps to 0 every 2^32 ms, about 49.7 days.
WINBASEAPI DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  if (lpSystemTimeAsFileTime == nullptr) return;
  Split(static_cast<uint64_t>(NowUtcUnits()), lpSystemTimeAsFileTime);
}

WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime == nullptr) return;
  SystemTimeOfUnits(NowUtcUnits(), lpSystemTime);
}

WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime == nullptr) return;
  SystemTimeOfUnits(NowUtcUnits() + LocalOffsetUnits(), lpSystemTime);
}

WINBASEAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  // A year outside 1601..30827, an impossible date such as February 29 of a non-leap year, or any
  // out-of-range field fails with ERROR_INVALID_PARAMETER.
  if (lpSystemTime == nullptr || lpFileTime == nullptr || !IsSystemTimeValid(*lpSystemTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Split(static_cast<uint64_t>(UnitsOfSystemTime(*lpSystemTime)), lpFileTime);
  return TRUE;
}

WINBASEAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (lpFileTime == nullptr || lpSystemTime == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t v = Join(*lpFileTime);
  // Windows refuses times with the top bit set (beyond year 30828).
  if (v >= 0x8000000000000000ull) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // v is below 2^63 here, so the signed cast keeps its value.
  SystemTimeOfUnits(static_cast<int64_t>(v), lpSystemTime);
  return TRUE;
}

WINBASEAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (lpFileTime == nullptr || lpLocalFileTime == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The offset may be negative, and the unsigned addition then wraps so that it subtracts; an
  // offset of -1 hour takes 36,000,000,000 units off.
  Split(Join(*lpFileTime) + static_cast<uint64_t>(LocalOffsetUnits()), lpLocalFileTime);
  return TRUE;
}

WINBASEAPI LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  // A null argument compares as equal.
  if (lpFileTime1 == nullptr || lpFileTime2 == nullptr) return 0;
  uint64_t a = Join(*lpFileTime1);
  uint64_t b = Join(*lpFileTime2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

WINBASEAPI void WINAPI Sleep(DWORD dwMilliseconds) {
  timespec ts;
  if (dwMilliseconds == INFINITE) {
    // INFINITE asks for the longest sleep a timespec can hold.
    ts.tv_sec = std::numeric_limits<time_t>::max();
    ts.tv_nsec = 0;
  } else {
    ts.tv_sec = dwMilliseconds / 1000;
    ts.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000;
  }
  // After each EINTR the sleep restarts with the remainder that nanosleep left in ts, so
  // interruptions do not shorten it. Any other error ends the wait.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
  // Passes the requested milliseconds to MoveClockOn, as AdvanceTick does, so a frozen tick and a
  // frozen time advance with the sleep.
  MoveClockOn(dwMilliseconds);
}

WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
  // A zero denominator returns -1, as does a result outside int further down.
  if (nDenominator == 0) return -1;
  int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
  bool negative = (product < 0) != (nDenominator < 0);
  // The work is done on magnitudes in unsigned 64 bits, so INT_MIN operands negate without
  // overflow; the sign is put back at the end.
  uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
  uint64_t divisor = nDenominator < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(nDenominator))
                                      : static_cast<uint64_t>(nDenominator);
  // Rounds half away from zero on the magnitude.
  uint64_t q = (magnitude + divisor / 2) / divisor;
  // Worked: MulDiv(5, 3, 2) gives (15 + 1) / 2 = 8, and MulDiv(-5, 3, 2) gives -8. A negative
  // result may reach 0x80000000, so INT_MIN can be returned.
  if (negative) {
    if (q > 0x80000000ull) return -1;
    return static_cast<int>(0 - static_cast<int64_t>(q));
  }
  if (q > 0x7FFFFFFFull) return -1;
  return static_cast<int>(q);
}

namespace standin {

void SetTick(uint32_t ms) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The tick stays at ms until UseRealClock; AdvanceTick and Sleep add to it meanwhile.
  g_tickFrozen = true;
  g_tick = ms;
}

void AdvanceTick(uint32_t ms) { MoveClockOn(ms); }

void SetLocalTime(const SYSTEMTIME& local) {
  if (!IsSystemTimeValid(local)) return;
  // The local time is turned into UTC with the offset in force now, so a later change of
  // utc_offset changes what GetLocalTime reports. Invalid input returns early and leaves the clock
  // as it was.
  int64_t utc = UnitsOfSystemTime(local) - LocalOffsetUnits();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_timeFrozen = true;
  g_frozenUtc = utc;
}

void UseRealClock() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_tickFrozen = false;
  // Only the flags and the tick offset are reset. The frozen values are not read again until
  // SetTick or SetLocalTime overwrites them.
  g_tickOffset = 0;
  g_timeFrozen = false;
}

}  // namespace standin
