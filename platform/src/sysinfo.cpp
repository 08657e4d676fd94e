// System information from the world's machine profile: the OS version and
// its verification, user and computer names, locales, the process's
// UTF-16 environment block and the system message table.
//
// Profile keys and defaults: os_major 10, os_minor 0, os_build 19045,
// platform_id 2, csd "", sp_major 0, sp_minor 0, product_type 1,
// suite_mask 0, lcid 0x409, country (from the lcid unless set), acp (when
// set, the default locale's ANSI code page), computer "TPLXHOST",
// session_id 1, user, windows_dir and system_dir.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "identity.h"
#include "unicode.h"
#include "win/kernel.h"
#include "world.h"

// Answers Windows system-information calls from the world's machine profile instead of the host.
// Version queries rebuild a Version from the profile on each call, and VerifyVersionInfoW compares
// it part by part using the three-bit conditions that VerSetConditionMask packs. The environment
// block is one process-wide list guarded by g_envMutex; every access first calls SeedLocked, which
// rebuilds it from the host environ plus profile-derived Windows paths whenever WorldRoot changes.
// Locale queries match a small fixed table by the low word of the LCID, and FormatMessageW expands
// escapes in caller text or in a built-in message table, writing through the shared CopyOut rule.
extern char** environ;

namespace standin {
namespace {

// ---- Version.

struct Version {
  // Field widths follow the OSVERSIONINFOEXW members each one fills.
  DWORD major, minor, build, platform;
  std::u16string csd;
  WORD spMajor, spMinor, suite;
  BYTE productType;
};

// Every field is read fresh from the profile on each call, so a profile change shows in the next
// query; static_cast narrows values, so a suite_mask above 0xFFFF keeps only its low 16 bits.
Version ProfileVersion() {
  Version v;
  v.major = static_cast<DWORD>(ProfileInt("os_major", 10));
  v.minor = static_cast<DWORD>(ProfileInt("os_minor", 0));
  v.build = static_cast<DWORD>(ProfileInt("os_build", 19045));
  v.platform = static_cast<DWORD>(ProfileInt("platform_id", VER_PLATFORM_WIN32_NT));
  v.csd = Utf8ToUtf16(ProfileString("csd", ""));
  v.spMajor = static_cast<WORD>(ProfileInt("sp_major", 0));
  v.spMinor = static_cast<WORD>(ProfileInt("sp_minor", 0));
  v.suite = static_cast<WORD>(ProfileInt("suite_mask", 0));
  v.productType = static_cast<BYTE>(ProfileInt("product_type", VER_NT_WORKSTATION));
  return v;
}

// Three-way result of -1, 0 or 1; both sides are widened to 64 bits so WORD and DWORD parts
// compare the same way.
int Compare(uint64_t have, uint64_t want) { return have < want ? -1 : (have > want ? 1 : 0); }

// Condition of one type bit in a condition mask (three bits per type).
BYTE ConditionOf(ULONGLONG mask, DWORD typeBit) {
  // Only the lowest set bit counts, and typeBit must be non-zero. Example: a type bit of 4 gives
  // index 2, so the condition is read from mask bits 6 to 8.
  int index = __builtin_ctz(typeBit);
  return static_cast<BYTE>((mask >> (3 * index)) & 7);
}

// Turns a Compare result into a pass or fail under one condition. Any other value, including 0 for
// a type with no condition and the suite conditions VER_AND and VER_OR, yields false.
bool Holds(int comparison, BYTE condition) {
  switch (condition) {
    case VER_EQUAL:
      return comparison == 0;
    case VER_GREATER:
      return comparison > 0;
    case VER_GREATER_EQUAL:
      return comparison >= 0;
    case VER_LESS:
      return comparison < 0;
    case VER_LESS_EQUAL:
      return comparison <= 0;
    default:
      return false;
  }
}

// ---- Locales.

struct Locale {
  // Matched against the low 16 bits of the requested LCID. country and ansiCodePage are decimal
  // digit strings so they can also be answered as numbers.
  LCID lcid;
  const char16_t* country;
  const char16_t* decimal;
  const char16_t* iso639;
  const char16_t* ansiCodePage;
  const char16_t* language;
};

// GetLocaleInfoW uses the first entry as the fallback for a configured locale that is not listed.
const Locale kLocales[] = {
    {0x0409, u"1", u".", u"en", u"1252", u"English (United States)"},
    {0x0411, u"81", u".", u"ja", u"932", u"Japanese (Japan)"},
    {0x0407, u"49", u",", u"de", u"1252", u"German (Germany)"},
    {0x040C, u"33", u",", u"fr", u"1252", u"French (France)"},
    {0x0809, u"44", u".", u"en", u"1252", u"English (United Kingdom)"},
    {0x0410, u"39", u",", u"it", u"1252", u"Italian (Italy)"},
    {0x040A, u"34", u",", u"es", u"1252", u"Spanish (Spain, Traditional Sort)"},
    {0x0804, u"86", u".", u"zh", u"936", u"Chinese (Simplified, China)"},
    {0x0412, u"82", u".", u"ko", u"949", u"Korean (Korea)"},
    {0x0404, u"886", u".", u"zh", u"950", u"Chinese (Traditional, Taiwan)"},
};

// Linear search on the low word only, so bits above it are ignored: 0x00010409 finds the 0x0409
// entry. Returns null when nothing matches.
const Locale* FindLocale(LCID lcid) {
  for (const Locale& l : kLocales) {
    if (l.lcid == (lcid & 0xFFFF)) return &l;
  }
  return nullptr;
}

// All the default LCID and LANGID getters return this one value; the LANGID forms keep only its
// low word.
LCID ProfileLcid() { return static_cast<LCID>(ProfileInt("lcid", 0x0409)); }

// These three values all mean the profile's locale to GetLocaleInfoW.
bool IsDefaultLocale(LCID lcid) {
  return lcid == 0 || lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT;
}

// ---- Environment block.

struct Environment {
  std::string root;  // the world it was seeded from
  // Name and value pairs in insertion order. Names stay unique without regard to case because
  // every addition goes through SetVarLocked.
  std::vector<std::pair<std::u16string, std::u16string>> vars;
};

// Guards g_env. Helpers ending in Locked expect the caller to hold it.
std::mutex g_envMutex;
Environment g_env;

// Case-insensitive linear search. The caller must hold g_envMutex, and the iterator becomes
// invalid once vars is added to or erased from.
auto FindVar(std::u16string_view name) {
  return std::find_if(g_env.vars.begin(), g_env.vars.end(),
                      [&](const auto& v) { return EqualNoCase(v.first, name); });
}

// An existing name keeps its original spelling and position and only its value changes; a new name
// is appended.
void SetVarLocked(const std::u16string& name, const std::u16string& value) {
  auto it = FindVar(name);
  if (it != g_env.vars.end()) {
    it->second = value;
  } else {
    g_env.vars.emplace_back(name, value);
  }
}

// The drive of a Windows folder ("C:"), C: when it has none.
std::u16string DriveOf(const std::u16string& folder) {
  // "D:\\Windows" gives "D:"; "Windows", with no colon second, gives "C:".
  if (folder.size() >= 2 && folder[1] == u':') return folder.substr(0, 2);
  return u"C:";
}

// Seeds the block from the host environment and the profile's Windows
// values, again whenever the process moved to another world.
void SeedLocked() {
  std::string root = WorldRoot();
  // Skips reseeding when this world is already seeded. An empty list also triggers a reseed, so
  // once every variable is deleted, the next access restores the full seeded set.
  if (!g_env.vars.empty() && g_env.root == root) return;
  g_env.root = root;
  // Changes made with SetEnvironmentVariableW in the previous world are discarded here.
  g_env.vars.clear();
  // Tolerates a null environ and stops at the null entry that ends the array.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    // Skips entries without '=' or with an empty name. The name ends at the first '=', so "A=b=c"
    // sets A to "b=c".
    if (eq == nullptr || eq == *e) continue;
    SetVarLocked(Utf8ToUtf16(std::string_view(*e, static_cast<size_t>(eq - *e))), Utf8ToUtf16(eq + 1));
  }
  // Profile values are applied after the host entries, so they replace host variables of the same
  // name regardless of case, PATH included.
  std::u16string windows = ProfileWindowsDir();
  std::u16string system = ProfileSystemDir();
  std::u16string drive = DriveOf(windows);
  std::u16string user = ProfileUser();
  std::u16string profile = drive + u"\\Users\\" + user;
  const std::pair<const char16_t*, std::u16string> values[] = {
      {u"SystemRoot", windows},
      {u"windir", windows},
      {u"SystemDrive", drive},
      {u"USERPROFILE", profile},
      {u"APPDATA", profile + u"\\AppData\\Roaming"},
      {u"LOCALAPPDATA", profile + u"\\AppData\\Local"},
      {u"USERNAME", user},
      {u"COMPUTERNAME", Utf8ToUtf16(ProfileString("computer", "TPLXHOST"))},
      {u"TEMP", windows + u"\\Temp"},
      {u"TMP", windows + u"\\Temp"},
      {u"ProgramFiles", drive + u"\\Program Files"},
      {u"ProgramData", drive + u"\\ProgramData"},
      {u"ALLUSERSPROFILE", drive + u"\\ProgramData"},
      {u"OS", u"Windows_NT"},
      {u"PATH", system + u";" + windows + u";" + system + u"\\Wbem"},
  };
  // Applied in table order through SetVarLocked, so each name ends up with a single entry.
  for (const auto& [name, value] : values) SetVarLocked(name, value);
}

// Locks and seeds before searching, so the first lookup in any world builds the block. The value
// is copied out while the lock is held.
bool LookupVar(std::u16string_view name, std::u16string* value) {
  std::lock_guard<std::mutex> lock(g_envMutex);
  SeedLocked();
  auto it = FindVar(name);
  if (it == g_env.vars.end()) return false;
  *value = it->second;
  return true;
}

// Copies text and its terminator into a buffer of `capacity` units when it
// fits. Returns false when it does not.
bool CopyOut(const std::u16string& text, LPWSTR buffer, size_t capacity) {
  // The capacity must include the terminator: "abc" needs 4. A null buffer always fails, which
  // lets callers use a false result to report the size needed. Nothing is written when the call
  // fails.
  if (buffer == nullptr || capacity < text.size() + 1) return false;
  std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
  buffer[text.size()] = 0;
  return true;
}

// ---- System messages.

struct Message {
  DWORD id;
  const char16_t* text;
};

// Searched linearly by SystemMessage. The texts carry no line end; FormatMessageW appends one
// after escape handling.
const Message kMessages[] = {
    {0, u"The operation succeeded."},
    {1, u"The function is not valid."},
    {2, u"The file cannot be found."},
    {3, u"The path cannot be found."},
    {4, u"Too many files are open."},
    {5, u"Access is denied."},
    {6, u"The handle is not valid."},
    {8, u"Not enough memory is available for the operation."},
    {11, u"The program has a bad format."},
    {13, u"The data is not valid."},
    {14, u"Not enough storage is available for the operation."},
    {18, u"There are no more files."},
    {19, u"The medium is write-protected."},
    {21, u"The device is not ready."},
    {32, u"The file is in use by another process."},
    {33, u"Part of the file is locked by another process."},
    {38, u"The end of the file was reached."},
    {50, u"The request is not supported."},
    {53, u"The network path cannot be found."},
    {80, u"The file already exists."},
    {82, u"The file or folder cannot be created."},
    {87, u"A parameter is not valid."},
    {102, u"The semaphore is already set."},
    {109, u"The pipe has ended."},
    {110, u"The file or device cannot be opened."},
    {111, u"The file name is too long."},
    {112, u"The disk is full."},
    {119, u"The level of the driver call is not supported."},
    {120, u"The function is not implemented."},
    {121, u"The semaphore wait timed out."},
    {122, u"The data area passed to the call is too small."},
    {123, u"The file name, folder name or volume label is not valid."},
    {124, u"The level of the call is not valid."},
    {126, u"The module cannot be found."},
    {127, u"The procedure cannot be found."},
    {145, u"The folder is not empty."},
    {157, u"The memory block has been discarded."},
    {158, u"The memory block is not locked."},
    {161, u"The path is not valid."},
    {170, u"The resource is in use."},
    {183, u"The file or object already exists."},
    {193, u"The program is not a valid application."},
    {203, u"The environment variable cannot be found."},
    {206, u"The file name or extension is too long."},
    {234, u"More data is available."},
    {259, u"There are no more items."},
    {267, u"The folder name is not valid."},
    {288, u"The caller does not own the mutex."},
    {299, u"Only part of the request was completed."},
    {317, u"The message number cannot be found in the message table."},
    {487, u"The address is not valid."},
    {534, u"The arithmetic result does not fit in 32 bits."},
    {587, u"The mutex cannot be taken once more."},
    {1004, u"The flags are not valid."},
    {1008, u"The thread has no token."},
    {1009, u"The configuration database is damaged."},
    {1010, u"The configuration key is not valid."},
    {1011, u"The configuration key cannot be opened."},
    {1012, u"The configuration key cannot be read."},
    {1013, u"The configuration key cannot be written."},
    {1018, u"The configuration key has been deleted."},
    {1114, u"The initialisation routine of a library failed."},
    {1150, u"The program needs a newer version of the system."},
    {1300, u"Not all privileges were assigned."},
    {1314, u"The caller does not hold a required privilege."},
    {1336, u"The access control list is not valid."},
    {1337, u"The security identifier is not valid."},
    {1338, u"The security descriptor is not valid."},
    {1460, u"The operation timed out."},
    {1797, u"The printer driver is unknown."},
    {1801, u"The printer name is not valid."},
    {1802, u"The printer already exists."},
    {1804, u"The data type is not valid."},
    {1805, u"The environment is not valid."},
    {1812, u"The module has no resources."},
    {1813, u"The resource type cannot be found in the module."},
    {1814, u"The resource name cannot be found in the module."},
    {1815, u"The resource language cannot be found in the module."},
    {1902, u"The form name is not valid."},
    {1903, u"The form size is not valid."},
    {3001, u"The printer driver is in use."},
};

// The text of a system message with its line end, or null. A Windows
// error carried in an HRESULT (0x8007xxxx) reads as the error itself.
const char16_t* SystemMessage(DWORD id) {
  // Example: 0x80070005 becomes 5, "Access is denied."; an HRESULT from any other facility keeps
  // its full value and matches nothing.
  if ((id & 0xFFFF0000u) == 0x80070000u) id &= 0xFFFFu;
  for (const Message& m : kMessages) {
    if (m.id == id) return m.text;
  }
  return nullptr;
}

// Applies the escapes of a message: %n line end, %% %. %! literal, %r %t
// %b control characters, %0 ends the text without a line end, and %1..%99
// inserts taken as strings from an argument array. False when an insert
// has no argument array.
bool ApplyEscapes(std::u16string_view in, const DWORD_PTR* args, std::u16string* out) {
  for (size_t i = 0; i < in.size(); ++i) {
    // A '%' that is the last character is copied as it stands.
    if (in[i] != u'%' || i + 1 >= in.size()) {
      *out += in[i];
      continue;
    }
    // Consumes the character after '%', so the loop's ++i moves past the whole escape.
    char16_t c = in[++i];
    switch (c) {
      // Everything after %0 is dropped and the call still succeeds.
      case u'0':
        return true;
      case u'n':
        *out += u"\r\n";
        continue;
      case u'r':
        *out += u'\r';
        continue;
      case u't':
        *out += u'\t';
        continue;
      // %b appends a blank here.
      case u'b':
        *out += u' ';
        continue;
      default:
        break;
    }
    // Any other character is copied without its '%': "%%" gives "%", "%!" gives "!", "%x" gives
    // "x".
    if (c < u'1' || c > u'9') {
      *out += c;
      continue;
    }
    // Reads at most two digits: "%12" is insert 12, and "%123" is insert 12 followed by the text
    // "3".
    size_t number = c - u'0';
    if (i + 1 < in.size() && in[i + 1] >= u'0' && in[i + 1] <= u'9') number = number * 10 + (in[++i] - u'0');
    // Only the string form is supported: "!s!" may follow.
    if (in.substr(i + 1, 3) == u"!s!") i += 3;
    // Without an argument array any insert fails, even after earlier text has already been
    // appended to out.
    if (args == nullptr) return false;
    // Insert n reads args[n - 1] as a pointer to a UTF-16 string, so the array must hold at least
    // n entries. A null entry inserts nothing.
    const char16_t* s = reinterpret_cast<const char16_t*>(args[number - 1]);
    if (s != nullptr) *out += s;
  }
  return true;
}

}  // namespace
}  // namespace standin

using standin::CopyOut;

WINBASEAPI BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  if (lpVersionInformation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The size field must equal one of the two structure sizes. Any other value fails before
  // anything is written.
  DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  standin::Version v = standin::ProfileVersion();
  // Packing example for the 9x build below: major 4, minor 10 and build 2222 give 0x040A08AE.
  lpVersionInformation->dwMajorVersion = v.major;
  lpVersionInformation->dwMinorVersion = v.minor;
  // On the 9x platform the high word of the build carries the version.
  lpVersionInformation->dwBuildNumber =
      v.platform == VER_PLATFORM_WIN32_WINDOWS ? ((v.major << 24) | (v.minor << 16) | (v.build & 0xFFFF)) : v.build;
  lpVersionInformation->dwPlatformId = v.platform;
  // Zeroing the whole array and copying at most 127 units keeps the last unit as the terminator; a
  // longer csd is cut short.
  std::memset(lpVersionInformation->szCSDVersion, 0, sizeof(lpVersionInformation->szCSDVersion));
  size_t n = std::min<size_t>(v.csd.size(), 127);
  std::memcpy(lpVersionInformation->szCSDVersion, v.csd.data(), n * sizeof(char16_t));
  // The extended fields are written only when the caller declared the extended size.
  if (size == sizeof(OSVERSIONINFOEXW)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(lpVersionInformation);
    ex->wServicePackMajor = v.spMajor;
    ex->wServicePackMinor = v.spMinor;
    ex->wSuiteMask = v.suite;
    ex->wProductType = v.productType;
    ex->wReserved = 0;
  }
  return TRUE;
}

// A zero type mask or zero condition returns the mask unchanged. Each of the low 8 type bits ORs
// the condition's low three bits into its own slot, so TypeMask 2 with Condition 3 adds 3 << 3 =
// 0x18. Because the bits are ORed, a second call for the same type merges with the first condition
// rather than replacing it.
WINBASEAPI ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
  if (TypeMask == 0 || Condition == 0) return ConditionMask;
  for (int index = 0; index < 8; ++index) {
    if (TypeMask & (1u << index)) ConditionMask |= static_cast<ULONGLONG>(Condition & 7) << (3 * index);
  }
  return ConditionMask;
}

WINBASEAPI BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask,
                                          ULONGLONG dwlConditionMask) {
  if (lpVersionInformation == nullptr || dwTypeMask == 0 || dwlConditionMask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  standin::Version v = standin::ProfileVersion();
  const OSVERSIONINFOEXW& want = *lpVersionInformation;
  bool ok = true;
  // Major, minor and service-pack numbers compare as one version, under
  // the condition of the most significant part asked for.
  const struct {
    DWORD bit;
    uint64_t have;
    uint64_t want;
  } parts[] = {
      {VER_MAJORVERSION, v.major, want.dwMajorVersion},
      {VER_MINORVERSION, v.minor, want.dwMinorVersion},
      {VER_SERVICEPACKMAJOR, v.spMajor, want.wServicePackMajor},
      {VER_SERVICEPACKMINOR, v.spMinor, want.wServicePackMinor},
  };
  // The first part asked for supplies the condition, and the first asked part that differs decides
  // the comparison. Example: a profile of 10.0 checked against 6.1 with major and minor at
  // GREATER_EQUAL compares major as 1, so minor is never consulted and the check holds.
  int comparison = 0;
  BYTE condition = 0;
  for (const auto& p : parts) {
    if (!(dwTypeMask & p.bit)) continue;
    if (condition == 0) condition = standin::ConditionOf(dwlConditionMask, p.bit);
    if (comparison == 0) comparison = standin::Compare(p.have, p.want);
  }
  // Skipped when no version part was asked for or its condition bits are zero.
  if (condition != 0) ok = ok && standin::Holds(comparison, condition);
  const struct {
    DWORD bit;
    uint64_t have;
    uint64_t want;
  } singles[] = {
      {VER_BUILDNUMBER, v.build, want.dwBuildNumber},
      {VER_PLATFORMID, v.platform, want.dwPlatformId},
      {VER_PRODUCT_TYPE, v.productType, want.wProductType},
  };
  // Build, platform and product type each pass or fail on their own condition.
  for (const auto& s : singles) {
    if (dwTypeMask & s.bit) {
      ok = ok && standin::Holds(standin::Compare(s.have, s.want), standin::ConditionOf(dwlConditionMask, s.bit));
    }
  }
  if (dwTypeMask & VER_SUITENAME) {
    BYTE c = standin::ConditionOf(dwlConditionMask, VER_SUITENAME);
    // VER_AND needs every requested suite bit present; VER_OR needs at least one. Any other
    // condition fails at once with ERROR_INVALID_PARAMETER, even when earlier checks had already
    // failed.
    if (c == VER_AND) {
      ok = ok && (v.suite & want.wSuiteMask) == want.wSuiteMask;
    } else if (c == VER_OR) {
      ok = ok && (v.suite & want.wSuiteMask) != 0;
    } else {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  // Every failed comparison is reported as ERROR_OLD_WIN_VERSION, including a check that fails
  // because the system is newer.
  if (!ok) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  if (pcbBuffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The user of the thread's effective token, as Windows answers it.
  std::u16string user = standin::ThreadUserName();
  // The size is counted in characters including the terminator. It is written back both on success
  // and on failure.
  DWORD needed = static_cast<DWORD>(user.size() + 1);
  if (!CopyOut(user, lpBuffer, *pcbBuffer)) {
    *pcbBuffer = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *pcbBuffer = needed;
  return TRUE;
}

// Unlike GetUserNameW, the returned count excludes the terminator on success but includes it on
// failure.
WINBASEAPI BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  if (nSize == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = standin::Utf8ToUtf16(standin::ProfileString("computer", "TPLXHOST"));
  if (!CopyOut(name, lpBuffer, *nSize)) {
    *nSize = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  *nSize = static_cast<DWORD>(name.size());
  return TRUE;
}

// User and system defaults are not told apart; every getter reads the same profile value.
WINBASEAPI LCID WINAPI GetUserDefaultLCID() { return standin::ProfileLcid(); }
WINBASEAPI LCID WINAPI GetSystemDefaultLCID() { return standin::ProfileLcid(); }
WINBASEAPI WORD WINAPI GetUserDefaultLangID() { return static_cast<WORD>(standin::ProfileLcid()); }
WINBASEAPI WORD WINAPI GetSystemDefaultLangID() { return static_cast<WORD>(standin::ProfileLcid()); }
WINBASEAPI WORD WINAPI GetUserDefaultUILanguage() { return static_cast<WORD>(standin::ProfileLcid()); }

WINBASEAPI int WINAPI GetLocaleInfoW(LCID Locale, DWORD LCType, LPWSTR lpLCData, int cchData) {
  // cchData of 0 is a size query, so a null buffer is allowed in that case.
  if (cchData < 0 || (cchData > 0 && lpLCData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool asNumber = (LCType & LOCALE_RETURN_NUMBER) != 0;
  // Any flag bits other than these two stay in type, so the switch reports ERROR_INVALID_FLAGS.
  DWORD type = LCType & ~(LOCALE_RETURN_NUMBER | LOCALE_NOUSEROVERRIDE);
  bool byDefault = standin::IsDefaultLocale(Locale);
  const standin::Locale* locale = standin::FindLocale(byDefault ? standin::ProfileLcid() : Locale);
  // An unknown configured locale still answers, as the first of the table.
  if (locale == nullptr && byDefault) locale = &standin::kLocales[0];
  // An explicit LCID that is not in the table fails; only the default locale falls back.
  if (locale == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string value;
  bool numeric = false;
  switch (type) {
    case LOCALE_ICOUNTRY: {
      // The profile override applies only to the default locale. Explicit LCIDs always answer from
      // the table.
      std::string country = byDefault ? standin::ProfileString("country", "") : "";
      value = country.empty() ? locale->country : standin::Utf8ToUtf16(country);
      numeric = true;
      break;
    }
    case LOCALE_IDEFAULTANSICODEPAGE: {
      // The default locale answers the world's code page, so that it always
      // agrees with GetACP.
      std::string acp = byDefault ? standin::ProfileString("acp", "") : "";
      value = acp.empty() ? locale->ansiCodePage : standin::Utf8ToUtf16(acp);
      numeric = true;
      break;
    }
    case LOCALE_SDECIMAL:
      value = locale->decimal;
      break;
    case LOCALE_SISO639LANGNAME:
      value = locale->iso639;
      break;
    case LOCALE_SLANGUAGE:
      value = locale->language;
      break;
    default:
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
  }
  // Only the country and code page values can be returned as numbers.
  if (asNumber) {
    if (!numeric) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    // The DWORD takes two WCHAR units, and results are counted in those units.
    constexpr int kUnits = sizeof(DWORD) / sizeof(WCHAR);
    if (cchData == 0) return kUnits;
    if (cchData < kUnits) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    DWORD number = 0;
    // Parses leading decimal digits and stops at the first other character: "886" gives 886, and a
    // profile value starting with a non-digit gives 0.
    for (char16_t c : value) {
      if (c < u'0' || c > u'9') break;
      number = number * 10 + static_cast<DWORD>(c - u'0');
    }
    // Copied with memcpy because the WCHAR buffer need not be DWORD aligned.
    std::memcpy(lpLCData, &number, sizeof(number));
    return kUnits;
  }
  int needed = static_cast<int>(value.size() + 1);
  if (cchData == 0) return needed;
  if (!CopyOut(value, lpLCData, static_cast<size_t>(cchData))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return needed;
}

// On success returns the length without the terminator. When the buffer is too small or null it
// returns the size needed with the terminator, which is always greater than nSize.
WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  std::u16string value;
  if (lpName == nullptr || !standin::LookupVar(lpName, &value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  if (!CopyOut(value, lpBuffer, nSize)) return static_cast<DWORD>(value.size() + 1);
  // An empty value returns 0 like a failed lookup, so the error is cleared to tell the two apart.
  if (value.empty()) SetLastError(NO_ERROR);
  return static_cast<DWORD>(value.size());
}

WINBASEAPI BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
  // Rejects a null or empty name and any name containing '='.
  if (lpName == nullptr || *lpName == 0 || std::u16string_view(lpName).find(u'=') != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(standin::g_envMutex);
  standin::SeedLocked();
  // A null value deletes the name; deleting a name that is absent still succeeds.
  if (lpValue == nullptr) {
    auto it = standin::FindVar(lpName);
    if (it != standin::g_env.vars.end()) standin::g_env.vars.erase(it);
    return TRUE;
  }
  standin::SetVarLocked(lpName, lpValue);
  return TRUE;
}

WINBASEAPI DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
  if (lpSrc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view src(lpSrc);
  std::u16string out;
  size_t i = 0;
  while (i < src.size()) {
    // Looks for a closing '%' only when the current character opens a reference.
    size_t close = src[i] == u'%' ? src.find(u'%', i + 1) : std::u16string_view::npos;
    std::u16string value;
    // An empty name, as in "%%", is never looked up and goes to the next branch.
    if (close != std::u16string_view::npos && close > i + 1 &&
        standin::LookupVar(src.substr(i + 1, close - i - 1), &value)) {
      out += value;
      i = close + 1;
    } else if (close != std::u16string_view::npos) {
      // An unknown name stays as written; its closing '%' may open the
      // next reference.
      out += src.substr(i, close - i);
      // Example: "%A%B%" with A unknown copies "%A" and resumes at the second '%', so "%B%" is
      // still expanded.
      i = close;
    } else {
      out += src.substr(i);
      i = src.size();
    }
  }
  // The size with the terminator is returned whether or not it fit, so the caller compares it with
  // nSize.
  CopyOut(out, lpDst, nSize);
  return static_cast<DWORD>(out.size() + 1);
}

WINBASEAPI DWORD WINAPI GetCurrentProcessSessionId() {
  return static_cast<DWORD>(standin::ProfileInt("session_id", 1));
}

WINBASEAPI DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPWSTR lpBuffer, DWORD nSize, void* Arguments) {
  (void)dwLanguageId;
  const char16_t* source = nullptr;
  // FORMAT_MESSAGE_FROM_STRING wins when both source flags are set.
  if (dwFlags & FORMAT_MESSAGE_FROM_STRING) {
    source = static_cast<const char16_t*>(lpSource);
    if (source == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  } else if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) {
    source = standin::SystemMessage(dwMessageId);
    if (source == nullptr) {
      SetLastError(ERROR_MR_MID_NOT_FOUND);
      return 0;
    }
  } else {
    // Message tables of modules are not kept.
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  std::u16string text;
  if (dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) {
    text = source;
  } else {
    // Without FORMAT_MESSAGE_ARGUMENT_ARRAY, Arguments is ignored and any insert makes the call
    // fail.
    const DWORD_PTR* args =
        (dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY) ? static_cast<const DWORD_PTR*>(Arguments) : nullptr;
    if (!standin::ApplyEscapes(source, args, &text)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  // A system message ends with a line end.
  if ((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) && !(dwFlags & FORMAT_MESSAGE_FROM_STRING)) text += u"\r\n";
  // Only the full width mask takes effect; other width values leave the text unchanged.
  if ((dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == FORMAT_MESSAGE_MAX_WIDTH_MASK) {
    // One line: line ends become blanks and trailing blanks go.
    for (char16_t& c : text) {
      if (c == u'\r' || c == u'\n') c = u' ';
    }
    while (!text.empty() && text.back() == u' ') text.pop_back();
  }
  // Here lpBuffer receives the pointer to a LocalAlloc block that the caller releases with
  // LocalFree, and nSize is the minimum size in WCHARs.
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (lpBuffer == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // The block gets at least nSize units and always enough for the text and its terminator.
    size_t units = std::max<size_t>(nSize, text.size() + 1);
    auto* block = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, units * sizeof(WCHAR)));
    // A failed allocation returns 0 without setting an error here.
    if (block == nullptr) return 0;
    CopyOut(text, block, units);
    *reinterpret_cast<LPWSTR*>(lpBuffer) = block;
    // The returned length excludes the terminator, as with a caller buffer.
    return static_cast<DWORD>(text.size());
  }
  if (!CopyOut(text, lpBuffer, nSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return static_cast<DWORD>(text.size());
}
