// Registry: what these groups pin.
//  Values     - every type keeps its exact bytes; the size probe, the short
//               buffer (ERROR_MORE_DATA with the needed size) and missing
//               values answer as Windows does.
//  Keys       - names are case-insensitive and keep their first case;
//               subkeys enumerate in name order, values in the order set;
//               query-info counts and lengths; delete refuses keys with
//               subkeys and handles of deleted keys say so.
//  Storage    - hives persist as text in the world, a malformed hive is
//               refused without being overwritten, and a second process's
//               writes are seen and never lost under concurrent writers.
//  Access     - machine keys are writable only by an administrator (or a
//               thread reverted to the spooler); HKCU is one hive per user.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "standin/security.h"
#include "standin/world.h"
#include "win/windows.h"

namespace {

// Reinterprets the char16_t storage as raw bytes, two per code unit in host byte order, so an
// embedded or trailing null carried by a string_view is kept: u"abc" gives 6 bytes and the 6-unit
// "Zanto\0" gives 12.
std::vector<BYTE> Utf16Bytes(std::u16string_view s) {
  const BYTE* p = reinterpret_cast<const BYTE*>(s.data());
  return std::vector<BYTE>(p, p + s.size() * 2);
}

// Builds the n low-order bytes of v, least significant first, so Le(0x01020304, 4) is {04, 03, 02,
// 01}; bits above 8*n are dropped.
std::vector<BYTE> Le(uint64_t v, size_t n) {
  std::vector<BYTE> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<BYTE>(v >> (8 * i));
  return out;
}

// Widens each decimal digit to one UTF-16 unit, which works because std::to_string yields only
// ASCII characters.
std::u16string Number(int i) {
  std::string s = std::to_string(i);
  return std::u16string(s.begin(), s.end());
}

// Passes the vector's size as the byte count, so an empty vector stores a zero-length value.
LONG Set(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
  return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// The whole value, read with the two-call protocol; empty type 0 when missing.
std::vector<BYTE> Get(HKEY key, const char16_t* name, DWORD* type = nullptr) {
  // The first call passes null data to probe the size and type; the second fills a buffer of
  // exactly that size. A zero-length value also comes back empty, so an empty result cannot tell a
  // missing value from an empty one.
  DWORD size = 0, t = 0;
  if (RegQueryValueExW(key, name, nullptr, &t, nullptr, &size) != ERROR_SUCCESS) return {};
  std::vector<BYTE> data(size);
  EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &t, data.data(), &size), ERROR_SUCCESS);
  if (type != nullptr) *type = t;
  return data;
}

// Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function returning a value; on
// failure the test is marked failed and nullptr is returned.
HKEY Create(HKEY root, const char16_t* path, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &key, disposition),
            ERROR_SUCCESS);
  return key;
}

// cch goes in as the buffer capacity in characters and comes back as the name's length without its
// terminator; any failure, including running past the last subkey, maps to "-".
std::u16string EnumKey(HKEY key, DWORD index) {
  WCHAR name[256];
  DWORD cch = 256;
  if (RegEnumKeyExW(key, index, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return u"-";
  return std::u16string(name, cch);
}

// Same protocol as EnumKey but over values; data, type and size pointers are null so only the name
// is fetched.
std::u16string EnumValue(HKEY key, DWORD index) {
  WCHAR name[256];
  DWORD cch = 256;
  if (RegEnumValueW(key, index, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return u"-";
  return std::u16string(name, cch);
}

// Runs `body` in a child process; true when it exited with status 0.
template <class Body>
bool InChild(Body body) {
  // _exit in the child skips atexit handlers and gtest's teardown, so the forked copy of the test
  // never reports results itself; a child killed by a signal counts as failure because WIFEXITED
  // is false.
  pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each test gets a fresh TempWorld and starts as the administrator user "tester"; TearDown's
// RevertToSelf drops any impersonation a test left behind.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::SetCurrentUser("tester", true); }
  void TearDown() override { RevertToSelf(); }
  // Reads a hive file under the world root's registry folder; a missing file yields an empty
  // string.
  std::string HiveText(const std::string& file) {
    std::ifstream in(world_.root() + "/registry/" + file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  standin::TempWorld world_;
};

}  // namespace

TEST_F(RegistryTest, ValuesKeepTypeAndExactBytes) {
  struct Row {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  } rows[] = {
      {"string with terminator", REG_SZ, Utf16Bytes(std::u16string_view(u"Zanto\0", 6))},
      {"string without terminator", REG_SZ, Utf16Bytes(u"abc")},
      {"expandable string", REG_EXPAND_SZ, Utf16Bytes(std::u16string_view(u"%windir%\\x\0", 11))},
      {"multi string", REG_MULTI_SZ, Utf16Bytes(std::u16string_view(u"a\0bc\0\0", 6))},
      {"dword", REG_DWORD, Le(0x01020304, 4)},
      {"qword", REG_QWORD, Le(0x0102030405060708ull, 8)},
      {"empty binary", REG_BINARY, {}},
      {"binary with zeros and odd size", REG_BINARY, {0, 0xFF, 0, 0x7F, 0x80}},
      {"unknown type kept", 0x1234, {1, 2}},
  };
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zanto\\Types");
  // Every row rewrites the same value, then reads it back as "value" and "VALUE", so each read
  // also checks case-insensitive lookup.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(Set(key, u"Value", row.type, row.data), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"value", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(size, row.data.size());
    // Empty rows are skipped because size() - 1 would wrap to a huge unsigned size.
    if (!row.data.empty()) {
      // A buffer one byte short must fail with ERROR_MORE_DATA and still report the full size: for
      // the qword row, a 7-byte buffer gets smallSize set to 8.
      std::vector<BYTE> small(row.data.size() - 1);
      DWORD smallSize = static_cast<DWORD>(small.size());
      EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, &type, small.data(), &smallSize), ERROR_MORE_DATA);
      EXPECT_EQ(smallSize, row.data.size());
    }
    EXPECT_EQ(Get(key, u"VALUE"), row.data);
  }
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  BYTE buf[4];
  // Non-null data with a null size pointer is rejected rather than written.
  EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
  // The default value has the empty name (null or "").
  ASSERT_EQ(Set(key, nullptr, REG_SZ, Utf16Bytes(std::u16string_view(u"d\0", 2))), ERROR_SUCCESS);
  // "d\0" is two UTF-16 units, so the default value holds 4 bytes whether it was set through null
  // or read through "".
  EXPECT_EQ(Get(key, u"").size(), 4u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, KeyNamesAreCaseInsensitiveAndKeepFirstCase) {
  DWORD disposition = 0;
  // The first create reports a new key; the second path differs only in case and has a trailing
  // backslash, yet opens that same key.
  HKEY a = Create(HKEY_CURRENT_USER, u"Software\\Zanto\\TplxDrv", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  HKEY b = Create(HKEY_CURRENT_USER, u"SOFTWARE\\zanto\\TPLXDRV\\", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  ASSERT_EQ(Set(a, u"Mode", REG_DWORD, Le(7, 4)), ERROR_SUCCESS);
  EXPECT_EQ(Get(b, u"MODE"), Le(7, 4));
  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software", 0, KEY_READ, &software), ERROR_SUCCESS);
  // The only subkey under Software is listed with its first spelling, "Zanto", not the "zanto" of
  // the second create.
  EXPECT_EQ(EnumKey(software, 0), u"Zanto");
  EXPECT_EQ(EnumKey(software, 1), u"-");

  HKEY bad = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nothing", 0, KEY_READ, &bad), ERROR_FILE_NOT_FOUND);
  // A leading separator, or an empty component from a doubled one, makes the path malformed rather
  // than merely missing.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, KEY_READ, &bad), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\\\Zanto", 0, KEY_READ, &bad), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x1234), u"x", 0, KEY_READ, &bad), ERROR_INVALID_HANDLE);
  RegCloseKey(software);
  RegCloseKey(b);
  RegCloseKey(a);
  // Closing a handle a second time is refused as invalid.
  EXPECT_EQ(RegCloseKey(a), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, EnumerationOrderAndQueryInfo) {
  // HKEY_LOCAL_MACHINE is writable here because SetUp made the user an administrator.
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zanto\\Enum");
  for (const char16_t* sub : {u"beta", u"Alpha", u"gamma-long-name"}) RegCloseKey(Create(key, sub));
  ASSERT_EQ(Set(key, u"zulu", REG_DWORD, Le(1, 4)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"Alpha", REG_BINARY, std::vector<BYTE>(10, 1)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"mike", REG_SZ, Utf16Bytes(u"x")), ERROR_SUCCESS);
  // A set that differs only in case replaces the value in place, so "zulu" keeps its spelling and
  // its first position.
  ASSERT_EQ(Set(key, u"ZULU", REG_DWORD, Le(2, 4)), ERROR_SUCCESS);  // keeps its place

  // Subkeys come back sorted without regard to case, so "Alpha" comes before "beta" even though it
  // was created second.
  EXPECT_EQ(EnumKey(key, 0), u"Alpha");
  EXPECT_EQ(EnumKey(key, 1), u"beta");
  EXPECT_EQ(EnumKey(key, 2), u"gamma-long-name");
  WCHAR name[16];
  // RegEnumKeyW's size is in characters and includes the terminator: the 15-character
  // "gamma-long-name" needs 16, so 15 gives ERROR_MORE_DATA.
  EXPECT_EQ(RegEnumKeyW(key, 0, name, 16), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Alpha");
  EXPECT_EQ(RegEnumKeyW(key, 2, name, 15), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKeyW(key, 3, name, 16), ERROR_NO_MORE_ITEMS);

  EXPECT_EQ(EnumValue(key, 0), u"zulu");
  EXPECT_EQ(EnumValue(key, 1), u"Alpha");
  EXPECT_EQ(EnumValue(key, 2), u"mike");
  EXPECT_EQ(EnumValue(key, 3), u"-");
  // A cch of 4 cannot hold "Alpha" plus its terminator, so the name alone causes ERROR_MORE_DATA.
  DWORD cch = 4, type = 0, size = 2;
  BYTE data[2];
  EXPECT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, &type, data, &size), ERROR_MORE_DATA);  // name
  cch = 16;
  // Now the name fits but the 10-byte value does not fit in 2 bytes; size is updated to the needed
  // 10 and the type is still reported.
  EXPECT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, &type, data, &size), ERROR_MORE_DATA);  // data
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(type, REG_BINARY);

  DWORD subkeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &values, &maxName,
                             &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  // Lengths exclude terminators: the longest subkey name is the 15-character "gamma-long-name",
  // the longest value name is the 5-character "Alpha", and the largest data is Alpha's 10 bytes;
  // there are 3 values because "ZULU" replaced "zulu".
  EXPECT_EQ(subkeys, 3u);
  EXPECT_EQ(maxSub, 15u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 10u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteValuesAndLeafKeys) {
  HKEY parent = Create(HKEY_CURRENT_USER, u"Software\\Del");
  HKEY child = Create(parent, u"Child");
  ASSERT_EQ(Set(child, u"v", REG_DWORD, Le(1, 4)), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(child, u"V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(child, u"V"), ERROR_FILE_NOT_FOUND);
  // A key that still has a subkey cannot be deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Del"), ERROR_ACCESS_DENIED);  // has a subkey
  EXPECT_EQ(RegDeleteKeyW(parent, u"CHILD"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(parent, u"Child"), ERROR_FILE_NOT_FOUND);
  // The child handle stays open after its key is deleted; both writes and reads through it report
  // ERROR_KEY_DELETED rather than recreating the key.
  EXPECT_EQ(Set(child, u"v", REG_DWORD, Le(1, 4)), ERROR_KEY_DELETED);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(child, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  // With its only subkey gone, the parent is deleted even though a handle to it is still open.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Del"), ERROR_SUCCESS);
  RegCloseKey(child);
  RegCloseKey(parent);
}

TEST_F(RegistryTest, HivesPersistAsTextAndMalformedHivesAreNotOverwritten) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zanto");
  // A quote and an equals sign in the name check the hive's escaping, which writes them as %22 and
  // %3d.
  ASSERT_EQ(Set(key, u"Ver\"s=ion", REG_DWORD, Le(3, 4)), ERROR_SUCCESS);
  RegCloseKey(Create(key, u"Empty"));
  // A new world's machine hive already holds the help control's class id.
  const std::string clsid = "[SOFTWARE\\Classes\\CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}";
  // The expected text has a header line, then one bracketed line for each key in path order,
  // starting with the root "[]", and one line per value as quoted name = type number : hex bytes;
  // REG_DWORD is type 4, so 3 is stored as 03000000.
  EXPECT_EQ(HiveText("machine.hive"),
            "tplx-hive 1\n[]\n[SOFTWARE]\n[SOFTWARE\\Classes]\n[SOFTWARE\\Classes\\CLSID]\n" + clsid + "]\n" + clsid +
                "\\InprocServer32]\n\"\"=1:43003a005c00570069006e0064006f00770073005c00530079007300740065006d0033003200"
                "5c00680068006300740072006c002e006f00630078000000\n"
                "[SOFTWARE\\Zanto]\n\"Ver%22s%3dion\"=4:03000000\n[SOFTWARE\\Zanto\\Empty]\n");
  // A hive written by another hand is read back from disk.
  {
    // The hive file is replaced behind the open handle; the next call must load the file's content
    // instead of keeping its own copy.
    std::ofstream out(world_.root() + "/registry/machine.hive", std::ios::trunc);
    // This hand-written hive has no root or parent key lines, a key name with an escaped "]", and
    // a value name with an escaped backslash and a single UTF-16 unit given as %u plus four hex
    // digits.
    out << "tplx-hive 1\n[SOFTWARE\\Zanto\\Sub%5d]\n\"\"=1:41000000\n\"b%5c%uD800\"=3:\n";
  }
  HKEY sub = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\zanto\\sub]", 0, KEY_READ, &sub), ERROR_SUCCESS);
  EXPECT_EQ(Get(sub, nullptr), Utf16Bytes(std::u16string_view(u"A\0", 2)));
  // Index 0 is the default value, so the escaped name is at index 1.
  EXPECT_EQ(EnumValue(sub, 1), std::u16string(u"b\\") + char16_t(0xD800));
  RegCloseKey(sub);
  ASSERT_EQ(Set(key, u"Version", REG_DWORD, Le(4, 4)), ERROR_SUCCESS);
  // After the write, the file holds only what was on disk plus the change: the missing root and
  // parent keys are filled in, the earlier Zanto value, Empty and the class keys are gone, and the
  // %u escape is rewritten in lower case.
  EXPECT_EQ(HiveText("machine.hive"),
            "tplx-hive 1\n[]\n[SOFTWARE]\n[SOFTWARE\\Zanto]\n\"Version\"=4:04000000\n"
            "[SOFTWARE\\Zanto\\Sub%5d]\n\"\"=1:41000000\n\"b%5c%ud800\"=3:\n");

  // The file header is valid, but a line under a key is not a value line.
  const std::string garbage = "tplx-hive 1\n[SOFTWARE]\nnot a value line\n";
  {
    std::ofstream out(world_.root() + "/registry/machine.hive", std::ios::trunc);
    out << garbage;
  }
  DWORD size = 0;
  // A malformed hive makes both reads and writes fail with ERROR_BADDB, and the next check shows
  // the file byte for byte as it was.
  EXPECT_EQ(RegQueryValueExW(key, u"x", nullptr, nullptr, nullptr, &size), ERROR_BADDB);
  EXPECT_EQ(Set(key, u"x", REG_DWORD, Le(1, 4)), ERROR_BADDB);
  EXPECT_EQ(HiveText("machine.hive"), garbage);
  RegCloseKey(key);
}

TEST_F(RegistryTest, SecondProcessWritesAreSeenAndNeverLost) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Shared");
  ASSERT_EQ(Set(key, u"Mine", REG_DWORD, Le(1, 4)), ERROR_SUCCESS);
  // This read loads the hive before the child writes, so the later read shows that a change made
  // by another process is noticed.
  EXPECT_EQ(Get(key, u"FromChild").size(), 0u);  // the parent has the hive cached
  ASSERT_TRUE(InChild([] {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_WRITE, &k) != ERROR_SUCCESS) return false;
    return Set(k, u"FromChild", REG_BINARY, {9, 8, 7}) == ERROR_SUCCESS;
  }));
  DWORD type = 0;
  EXPECT_EQ(Get(key, u"FromChild", &type), (std::vector<BYTE>{9, 8, 7}));
  EXPECT_EQ(type, REG_BINARY);

  // Two processes writing different values at once lose none of them.
  const int kEach = 40;
  // The child writes c0..c39 while the parent writes p0..p39 to the root of HKCU, and the two run
  // at the same time.
  pid_t pid = fork();
  if (pid == 0) {
    bool ok = true;
    for (int i = 0; i < kEach; ++i) {
      std::u16string name = u"c" + Number(i);
      ok = ok && Set(HKEY_CURRENT_USER, name.c_str(), REG_DWORD, Le(i, 4)) == ERROR_SUCCESS;
    }
    _exit(ok ? 0 : 1);
  }
  for (int i = 0; i < kEach; ++i) {
    std::u16string name = u"p" + Number(i);
    EXPECT_EQ(Set(HKEY_CURRENT_USER, name.c_str(), REG_DWORD, Le(i, 4)), ERROR_SUCCESS);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  // The values above sit under Software\Shared, so the root holds exactly the 80 written here; any
  // lost update would lower the count.
  EXPECT_EQ(values, 2u * kEach);
  RegCloseKey(key);
}

TEST_F(RegistryTest, MachineKeysAreWritableOnlyByAnAdministrator) {
  // Created while SetUp's administrator identity is still in effect, so the rows below have a key
  // to open.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zanto"));
  struct Row {
    const char* name;
    bool admin;
    LONG expected;
    // Captureless lambdas convert to this plain function pointer; each row's admin flag is set
    // before its call runs.
    LONG (*call)();
  } rows[] = {
      {"full access open", false, ERROR_ACCESS_DENIED,
       [] {
         HKEY k = nullptr;
         // Full access is refused to a non-administrator even when the 64-bit view flag is added.
         LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zanto", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &k);
         RegCloseKey(k);
         return r;
       }},
      {"read open", false, ERROR_SUCCESS,
       [] {
         HKEY k = nullptr;
         LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zanto", 0, KEY_READ, &k);
         RegCloseKey(k);
         return r;
       }},
      {"greatest access is read access", false, ERROR_ACCESS_DENIED,
       [] {
         HKEY k = nullptr;
         // RegOpenKeyW succeeds for a non-administrator, but the handle grants only read access,
         // so the set through it is denied; -1 separates an open failure from the expected denial.
         if (RegOpenKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zanto", &k) != ERROR_SUCCESS) return LONG(-1);
         LONG r = Set(k, u"v", REG_DWORD, Le(1, 4));
         RegCloseKey(k);
         return r;
       }},
      {"create under the machine", false, ERROR_ACCESS_DENIED,
       [] {
         HKEY k = nullptr;
         // Creating a new key under the machine is denied to a non-administrator even though its
         // parent exists.
         return RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zanto\\New", &k);
       }},
      {"set through the root", false, ERROR_ACCESS_DENIED,
       [] { return Set(HKEY_LOCAL_MACHINE, u"v", REG_DWORD, Le(1, 4)); }},
      {"classes root is the machine's", false, ERROR_ACCESS_DENIED,
       [] { return Set(HKEY_CLASSES_ROOT, u"v", REG_DWORD, Le(1, 4)); }},
      {"own user hive", false, ERROR_SUCCESS,
       [] {
         HKEY k = nullptr;
         // A null subkey opens HKCU itself, and the user's own hive grants full access.
         LONG r = RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_ALL_ACCESS, &k);
         RegCloseKey(k);
         return r;
       }},
      {"administrator full access", true, ERROR_SUCCESS,
       [] {
         HKEY k = nullptr;
         LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zanto", 0, KEY_ALL_ACCESS, &k);
         if (r == ERROR_SUCCESS) r = Set(k, u"v", REG_DWORD, Le(1, 4));
         RegCloseKey(k);
         return r;
       }},
      {"administrator creates", true, ERROR_SUCCESS,
       [] {
         HKEY k = nullptr;
         LONG r = RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zanto\\New", &k);
         RegCloseKey(k);
         return r;
       }},
      {"spooler identity writes for a user", false, ERROR_SUCCESS,
       [] {
         // Between RevertToPrinterSelf and ImpersonatePrinterClient the thread acts as the
         // spooler, so a non-administrator's machine write succeeds; passing back the returned
         // handle restores the client identity.
         HANDLE client = RevertToPrinterSelf();
         LONG r = Set(HKEY_LOCAL_MACHINE, u"v", REG_DWORD, Le(2, 4));
         ImpersonatePrinterClient(client);
         return r;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    standin::SetCurrentUser("tester", row.admin);
    EXPECT_EQ(row.call(), row.expected);
  }
  // HKEY_CLASSES_ROOT shows SOFTWARE\Classes of the machine.
  standin::SetCurrentUser("tester", true);
  // Created as an administrator through HKEY_CLASSES_ROOT and then opened through HKLM with a
  // different case, so the two paths must reach the same key.
  HKEY clsid = Create(HKEY_CLASSES_ROOT, u"CLSID\\{1}");
  ASSERT_EQ(Set(clsid, nullptr, REG_SZ, Utf16Bytes(u"x")), ERROR_SUCCESS);
  HKEY same = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Classes\\CLSID\\{1}", 0, KEY_READ, &same),
            ERROR_SUCCESS);
  EXPECT_EQ(Get(same, nullptr), Utf16Bytes(u"x"));
  RegCloseKey(same);
  RegCloseKey(clsid);
}

TEST_F(RegistryTest, CurrentUserIsOneHivePerUser) {
  // The current user is switched without an administrator right; each user gets a separate HKCU.
  standin::SetCurrentUser("Alice", false);
  ASSERT_EQ(Set(HKEY_CURRENT_USER, u"Who", REG_SZ, Utf16Bytes(u"alice")), ERROR_SUCCESS);
  standin::SetCurrentUser("bob", false);
  EXPECT_TRUE(Get(HKEY_CURRENT_USER, u"Who").empty());
  ASSERT_EQ(Set(HKEY_CURRENT_USER, u"Who", REG_SZ, Utf16Bytes(u"bob")), ERROR_SUCCESS);

  HKEY alice = nullptr;
  // Another user's hive is reached under HKEY_USERS by name, without regard to case, but only for
  // reading by a non-administrator.
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, u"ALICE", 0, KEY_READ, &alice), ERROR_SUCCESS);
  EXPECT_EQ(Get(alice, u"Who"), Utf16Bytes(u"alice"));
  RegCloseKey(alice);
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, u"alice", 0, KEY_WRITE, &alice), ERROR_ACCESS_DENIED);
  // The file name has an invalid percent escape, so enumeration skips it instead of listing it or
  // failing.
  std::ofstream(world_.root() + "/registry/user-%zz.hive") << "stray";  // not a hive name: ignored
  // Users are listed by lower-case hive names in name order, so "Alice" appears as "alice".
  EXPECT_EQ(EnumKey(HKEY_USERS, 0), u"alice");
  EXPECT_EQ(EnumKey(HKEY_USERS, 1), u"bob");
  EXPECT_EQ(EnumKey(HKEY_USERS, 2), u"-");
  standin::SetCurrentUser("Alice", false);
  EXPECT_EQ(Get(HKEY_CURRENT_USER, u"Who"), Utf16Bytes(u"alice"));
}

TEST_F(RegistryTest, EightBitFormsConvertThroughTheAnsiCodePage) {
  // Code page 1252: one byte a character.
  HKEY key = nullptr;
  DWORD disposition = 0;
  // The A form converts the name through the ANSI code page before the key is created.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Caf\xE9", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  // sizeof includes the terminator, so 6 bytes are passed and stored as 6 UTF-16 units.
  const char text[] = "na\xEFve";  // with its terminator: 6 bytes
  ASSERT_EQ(RegSetValueExA(key, "N\xE4me", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, Le(5, 4).data(), 4), ERROR_SUCCESS);
  // Each code page 1252 byte becomes one UTF-16 unit, so the wide read gets 6 units, or 12 bytes.
  EXPECT_EQ(Get(key, u"N\u00E4me"), Utf16Bytes(std::u16string_view(u"na\u00EFve\0", 6)));

  DWORD type = 0, size = 0;
  // The ANSI probe reports the size in ANSI bytes, 6, not the 12 bytes the value holds.
  ASSERT_EQ(RegQueryValueExA(key, "n\xC4ME", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  char buf[16];
  size = 5;
  EXPECT_EQ(RegQueryValueExA(key, "N\xE4me", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueExA(key, "N\xE4me", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf, size), std::string(text, sizeof text));
  size = 4;
  // A REG_DWORD is not a string, so it passes through unconverted at 4 bytes.
  ASSERT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);

  char name[16];
  // cch is the name buffer capacity in characters, and on success it is the converted name's
  // length.
  DWORD cch = sizeof name;
  size = sizeof buf;
  ASSERT_EQ(RegEnumValueA(key, 0, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(name, cch), "N\xE4me");
  EXPECT_EQ(size, 6u);
  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE", &software), ERROR_SUCCESS);
  // The key created above is the only subkey of Software at this point, so it is at index 0.
  ASSERT_EQ(RegEnumKeyA(software, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_EQ(std::string(name), "Caf\xE9");
  RegCloseKey(software);

  RegCloseKey(key);

  // Code page 932: a double-byte name is longer in bytes than in characters.
  standin::SetProfileValue("acp", "932");
  key = Create(HKEY_CURRENT_USER, u"Software\\Nihon");
  ASSERT_EQ(Set(key, u"\u65E5\u672C", REG_SZ, Utf16Bytes(std::u16string_view(u"\u65E5\0", 2))), ERROR_SUCCESS);
  DWORD maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // The wide form counts the 2-character name and 4 data bytes: one UTF-16 unit plus its
  // terminator.
  EXPECT_EQ(maxName, 2u);
  EXPECT_EQ(maxData, 4u);
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // The ANSI form counts the converted lengths: two double-byte characters give a 4-byte name, and
  // the character plus a 1-byte terminator gives 3 data bytes.
  EXPECT_EQ(maxName, 4u);
  EXPECT_EQ(maxData, 3u);
  size = sizeof buf;
  // The value is looked up by the code page 932 bytes of its name.
  ASSERT_EQ(RegQueryValueExA(key, "\x93\xFA\x96\x7B", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf, size), std::string("\x93\xFA\0", 3));
  RegCloseKey(key);
}
