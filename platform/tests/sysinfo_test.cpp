// System information from the machine profile. Groups:
// - Version: both record sizes (others refused), the 9x build word, and
//   VerifyVersionInfoW comparing major/minor/service pack as one version,
//   the suite mask with VER_AND / VER_OR.
// - Names: the two-call size protocols of GetUserNameW (terminator
//   counted) and GetComputerNameW (ERROR_BUFFER_OVERFLOW).
// - Locale: the table by LCID, the default locale and country from the
//   profile, the cchData 0 protocol and numbers.
// - Environment: Windows values from the profile, case-insensitive names,
//   set/delete, the size protocol and %NAME% expansion.
// - FormatMessage: system texts, HRESULT ids, inserts, buffers allocated
//   with LocalAlloc (and their allocation failure).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "standin/core.h"
#include "standin/world.h"
#include "win/kernel.h"

namespace {

// Checks version, name, locale, environment and message functions against values written into a
// temporary machine profile. Each test builds a standin::TempWorld and sets profile keys before
// the calls it checks. Text16 turns a returned WCHAR buffer into a std::u16string so results
// compare as whole strings, and maps a null pointer to an empty string. Many cases walk a two-call
// size protocol: a short buffer fails or reports the size needed, and whether the terminator is
// counted differs from function to function.
std::u16string Text16(const char16_t* s) { return s == nullptr ? u"" : std::u16string(s); }

TEST(Version, RecordSizes) {
  standin::TempWorld world;
  standin::SetProfileValue("os_major", "5");
  standin::SetProfileValue("os_build", "2195");
  standin::SetProfileValue("csd", "Service Pack 4");
  standin::SetProfileValue("sp_major", "4");
  standin::SetProfileValue("suite_mask", "0x10");
  // No os_minor or product type is set, so the checks below expect the defaults 0 and
  // VER_NT_WORKSTATION.
  OSVERSIONINFOEXW ex = {};
  ex.dwOSVersionInfoSize = sizeof(ex);
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, 5u);
  EXPECT_EQ(ex.dwMinorVersion, 0u);
  EXPECT_EQ(ex.dwBuildNumber, 2195u);
  EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(Text16(ex.szCSDVersion), u"Service Pack 4");
  EXPECT_EQ(ex.wServicePackMajor, 4);
  EXPECT_EQ(ex.wSuiteMask, VER_SUITE_TERMINAL);
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

  // The short record is filled up to its end and no further.
  struct {
    OSVERSIONINFOW info;
    unsigned char guard[8];
  } shortRecord;
  // Every byte starts as 0xEE, so a guard byte still holding 0xEE proves nothing was written past
  // the short record.
  std::memset(&shortRecord, 0xEE, sizeof(shortRecord));
  shortRecord.info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  ASSERT_TRUE(GetVersionExW(&shortRecord.info));
  EXPECT_EQ(shortRecord.info.dwMajorVersion, 5u);
  EXPECT_EQ(shortRecord.guard[0], 0xEE);

  // None of these equals either record's exact size, so each one is refused with
  // ERROR_INSUFFICIENT_BUFFER.
  for (DWORD size : {0u, 148u, 275u, 280u, 300u}) {
    ex.dwOSVersionInfoSize = size;
    EXPECT_FALSE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex))) << size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  }

  // The 9x platform carries the version in the build's high word.
  standin::SetProfileValue("platform_id", "1");
  standin::SetProfileValue("os_major", "4");
  standin::SetProfileValue("os_minor", "90");
  standin::SetProfileValue("os_build", "3000");
  ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  // Worked number: major 4 sits in the top byte, minor 90 (0x5A) in the next byte, and build 3000
  // (0x0BB8) in the low word, giving 0x045A0BB8.
  EXPECT_EQ(ex.dwBuildNumber, 0x045A0BB8u);
}

TEST(Version, VerifyAgainstTheProfile) {
  standin::TempWorld world;
  standin::SetProfileValue("os_major", "5");
  standin::SetProfileValue("sp_major", "4");
  standin::SetProfileValue("suite_mask", "0x10");
  // Major, minor and service pack are compared as one version, so a higher major wins even when
  // its service pack is lower.
  const DWORD kVersion = VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR;
  struct Row {
    const char* name;
    DWORD types;
    BYTE condition;
    DWORD major, minor;
    WORD sp, suite;
    bool expected;
  } rows[] = {
      {"at least 2000 SP4", kVersion, VER_GREATER_EQUAL, 5, 0, 4, 0, true},
      {"at least 2000 SP5", kVersion, VER_GREATER_EQUAL, 5, 0, 5, 0, false},
      {"at least XP", kVersion, VER_GREATER_EQUAL, 5, 1, 0, 0, false},
      {"major decides over service pack", kVersion, VER_GREATER_EQUAL, 4, 0, 6, 0, true},
      {"below Vista", VER_MAJORVERSION, VER_LESS, 6, 0, 0, 0, true},
      {"terminal suite", VER_SUITENAME, VER_AND, 0, 0, 0, VER_SUITE_TERMINAL, true},
      {"all of two suites", VER_SUITENAME, VER_AND, 0, 0, 0, VER_SUITE_TERMINAL | VER_SUITE_SINGLEUSERTS, false},
      {"any of two suites", VER_SUITENAME, VER_OR, 0, 0, 0, VER_SUITE_TERMINAL | VER_SUITE_SINGLEUSERTS, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    OSVERSIONINFOEXW want = {};
    want.dwOSVersionInfoSize = sizeof(want);
    want.dwMajorVersion = r.major;
    want.dwMinorVersion = r.minor;
    want.wServicePackMajor = r.sp;
    want.wSuiteMask = r.suite;
    ULONGLONG mask = 0;
    // Each type bit from 1 up to VER_PRODUCT_TYPE that the row selects gets the row's condition in
    // the mask.
    for (DWORD bit = 1; bit <= VER_PRODUCT_TYPE; bit <<= 1) {
      if (r.types & bit) mask = VerSetConditionMask(mask, bit, r.condition);
    }
    SetLastError(0);
    // The profile is 5.0 SP4 with suite 0x10; for example, 4.0 SP6 with VER_GREATER_EQUAL passes
    // because the profile's major 5 beats 4.
    EXPECT_EQ(VerifyVersionInfoW(&want, r.types, mask), r.expected ? TRUE : FALSE);
    if (!r.expected) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
    }
  }
  // VER_SUITENAME is bit 6 and each type takes three bits of the mask, so its condition sits at
  // shift 6 × 3 = 18.
  EXPECT_EQ(VerSetConditionMask(0, VER_SUITENAME, VER_AND), ULONGLONG(VER_AND) << 18);
  OSVERSIONINFOEXW any = {};
  // A type mask of 0 selects nothing to compare and is refused with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(VerifyVersionInfoW(&any, 0, VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Names, SizeProtocols) {
  standin::TempWorld world;
  standin::SetProfileValue("user", "alice");
  standin::SetProfileValue("computer", "PRINTHOST");
  WCHAR buf[32];
  DWORD n = 0;
  EXPECT_FALSE(GetUserNameW(nullptr, &n));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // "alice" has 5 characters, and the terminator makes 6.
  EXPECT_EQ(n, 6u);  // terminator counted
  n = 5;
  // n = 5 is one too few, so the call fails but writes the needed 6 back into n, which the next
  // call then uses.
  EXPECT_FALSE(GetUserNameW(buf, &n));
  EXPECT_EQ(n, 6u);
  ASSERT_TRUE(GetUserNameW(buf, &n));
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(Text16(buf), u"alice");

  // "PRINTHOST" needs 9 characters plus a terminator, 10 in all, so 9 is one short.
  n = 9;  // one short
  EXPECT_FALSE(GetComputerNameW(buf, &n));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(n, 10u);
  ASSERT_TRUE(GetComputerNameW(buf, &n));
  EXPECT_EQ(n, 9u);  // terminator not counted on success
  EXPECT_EQ(Text16(buf), u"PRINTHOST");
}

TEST(Locale, TableAndProfile) {
  standin::TempWorld world;
  standin::SetProfileValue("lcid", "0x411");
  struct Row {
    LCID lcid;
    DWORD type;
    const char16_t* expected;
  } rows[] = {
      {0x0411, LOCALE_ICOUNTRY, u"81"},
      {0x0407, LOCALE_SDECIMAL, u","},
      {0x0804, LOCALE_IDEFAULTANSICODEPAGE, u"936"},
      {0x040C, LOCALE_SISO639LANGNAME, u"fr"},
      {0x0809, LOCALE_SLANGUAGE, u"English (United Kingdom)"},
      {0x0404, LOCALE_ICOUNTRY, u"886"},
      {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, u"81"},
      {LOCALE_SYSTEM_DEFAULT, LOCALE_SISO639LANGNAME, u"ja"},
  };
  for (const Row& r : rows) {
    WCHAR buf[64];
    int n = GetLocaleInfoW(r.lcid, r.type, buf, 64);
    // The returned count includes the terminator, so "81" gives 3.
    EXPECT_EQ(n, static_cast<int>(Text16(r.expected).size() + 1)) << std::hex << r.lcid << " " << r.type;
    EXPECT_EQ(Text16(buf), Text16(r.expected)) << std::hex << r.lcid << " " << r.type;
  }
  EXPECT_EQ(GetUserDefaultLCID(), 0x411u);
  EXPECT_EQ(GetSystemDefaultLangID(), 0x411);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x411);

  // A country set in the profile overrides the locale's for the default.
  standin::SetProfileValue("country", "41");
  WCHAR buf[8];
  // 3 is "41" plus its terminator.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 8), 3);
  EXPECT_EQ(Text16(buf), u"41");
  DWORD number = 0;
  // With LOCALE_RETURN_NUMBER the buffer holds one DWORD, two WCHARs wide, and the result is 2.
  // The explicit LCID 0x411 takes the locale's own 81, not the profile's 41, which applies only to
  // the default.
  EXPECT_EQ(GetLocaleInfoW(0x411, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&number), 2), 2);
  EXPECT_EQ(number, 81u);

  // Size protocol.
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SLANGUAGE, nullptr, 0), 24);
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SLANGUAGE, buf, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // 0x1234 has no entry in the table, while an unknown info type (0x7777) gives
  // ERROR_INVALID_FLAGS instead.
  EXPECT_EQ(GetLocaleInfoW(0x1234, LOCALE_ICOUNTRY, buf, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetLocaleInfoW(0x0409, 0x7777, buf, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

std::u16string Env(const char16_t* name) {
  WCHAR buf[512];
  DWORD n = GetEnvironmentVariableW(name, buf, 512);
  return n == 0 || n >= 512 ? u"<none>" : std::u16string(buf, n);
}

TEST(Environment, WindowsValuesAndSizeProtocol) {
  standin::TempWorld world;
  standin::SetProfileValue("user", "bob");
  // Lookups ignore case, so "path" finds the profile's PATH; only its first 31 characters are
  // checked.
  EXPECT_EQ(Env(u"path").substr(0, 31), u"C:\\Windows\\System32;C:\\Windows;");
  EXPECT_EQ(Env(u"SYSTEMROOT"), u"C:\\Windows");
  EXPECT_EQ(Env(u"SystemDrive"), u"C:");
  EXPECT_EQ(Env(u"USERPROFILE"), u"C:\\Users\\bob");
  EXPECT_EQ(Env(u"UserName"), u"bob");
  EXPECT_EQ(Env(u"STANDIN_ROOT"), std::u16string(world.root().begin(), world.root().end()));  // from the host

  WCHAR small[4];
  // "C:\Windows" is 10 characters; a short buffer returns 11, the terminator counted, while a
  // buffer that fits returns 10.
  EXPECT_EQ(GetEnvironmentVariableW(u"windir", small, 4), 11u);  // needed, terminator counted
  WCHAR exact[11];
  EXPECT_EQ(GetEnvironmentVariableW(u"windir", exact, 11), 10u);
  EXPECT_EQ(GetEnvironmentVariableW(u"NoSuchVariable", exact, 11), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

  ASSERT_TRUE(SetEnvironmentVariableW(u"TplxHome", u"D:\\Tplx"));
  EXPECT_EQ(Env(u"TPLXHOME"), u"D:\\Tplx");
  // A null value deletes the variable, matched regardless of case.
  ASSERT_TRUE(SetEnvironmentVariableW(u"tplxhome", nullptr));
  EXPECT_EQ(Env(u"TplxHome"), u"<none>");
  // A name containing '=' is refused.
  EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Environment, Expansion) {
  standin::TempWorld world;
  struct Row {
    const char16_t* in;
    const char16_t* out;
  } rows[] = {
      {u"%SystemRoot%\\System32", u"C:\\Windows\\System32"},
      {u"%systemdrive%%windir%", u"C:C:\\Windows"},
      {u"%NOPE%", u"%NOPE%"},
      {u"%NOPE%windir%", u"%NOPEC:\\Windows"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"", u""},
  };
  for (const Row& r : rows) {
    WCHAR buf[128];
    DWORD n = ExpandEnvironmentStringsW(r.in, buf, 128);
    // The returned count includes the terminator, even for the empty input (1).
    EXPECT_EQ(n, Text16(r.out).size() + 1) << Text16(r.in).size();
    EXPECT_EQ(Text16(buf), Text16(r.out));
  }
  WCHAR small[4] = {u'x', 0};
  // The needed size 11 is returned, and the buffer keeps its 'x'.
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%windir%", small, 4), 11u);
  EXPECT_EQ(small[0], u'x');  // nothing written when it does not fit
}

TEST(FormatMessage, SystemTextsAndBuffers) {
  // Comparing live allocations before and after shows that LocalFree releases each buffer
  // FormatMessageW allocates.
  size_t live = standin::LiveAllocations();
  const DWORD kFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  // 0x80070005 is ERROR_ACCESS_DENIED wrapped as a Win32 HRESULT and must give the same text.
  for (DWORD id : {DWORD(ERROR_ACCESS_DENIED), 0x80070005u}) {
    LPWSTR text = nullptr;
    DWORD n = FormatMessageW(kFlags, nullptr, id, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Text16(text), u"Access is denied.\r\n");
    // 19 is "Access is denied." (17) plus CR LF, with no terminator counted.
    EXPECT_EQ(n, 19u);
    EXPECT_EQ(LocalFree(text), nullptr);
  }
  EXPECT_EQ(standin::LiveAllocations(), live);

  WCHAR buf[8];
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buf, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // An id with no message text gives ERROR_MR_MID_NOT_FOUND.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, buf, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));

  WCHAR line[64];
  DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(u"Tray 2"), reinterpret_cast<DWORD_PTR>(u"empty")};
  // %n becomes CR LF, %% becomes one '%', and %0 ends the output, so " not" is dropped. That gives
  // 16 + 2 + 4 = 22 characters.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1 is %2!s!.%n100%%%0 not",
                           0, 0, line, 64, args),
            22u);
  EXPECT_EQ(Text16(line), u"Tray 2 is empty.\r\n100%");

  // With 0 the allocation in the next call fails and FormatMessageW returns 0 with
  // ERROR_NOT_ENOUGH_MEMORY. The -1 call below undoes the setting.
  standin::FailAllocationAfter(0);
  LPWSTR text = nullptr;
  EXPECT_EQ(FormatMessageW(kFlags, nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  standin::FailAllocationAfter(-1);
}

}  // namespace
