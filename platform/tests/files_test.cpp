// File handles and whole-file operations of the stand-in.
// Groups:
//  - Paths: two spellings of one Windows path reach one file; a path
//    leaving the world is refused.
//  - Dispositions: the five CreateFileW dispositions over a missing and an
//    existing file (result, last error, contents kept or cut), and the
//    missing-file / missing-folder errors.
//  - Sharing: share modes between handles of this process (table), against
//    delete, and across processes (a forked child in both roles, and a
//    holder that dies without closing).
//  - Pointer and size: FILE_END sizing, the high part, the 0xFFFFFFFF
//    position that is not an error, negative seeks, access checks.
//  - Attributes: READONLY blocks writing opens and deletes; attributes
//    follow a move; missing paths answer INVALID_FILE_ATTRIBUTES. A file
//    the user may not write (READONLY, or mode 444) is neither opened for
//    writing nor replaced by a move, its bytes and mode kept; ReplaceFileW
//    keeps a replaced file's attributes and mode.
//  - Times: SetFileTime/GetFileTime round trip on the 1601 epoch.
//  - Failing writes: the test hook lets writes fail part-way as a full
//    disk would, reporting what was written; a size limit does so for one
//    file.
//  - Copy, move, delete and folders: their Windows errors.
//  - Replace hooks: a profile rewrite and a move over an existing file
//    call both with the replaced file's path, before it is replaced; a
//    move to a new name calls neither.
//  - Folder queries: size protocols, current folder, temp names.
//  - 8-bit forms: paths in the ANSI code page reach the same files;
//    _lopen share modes and handles.
//  - Security: descriptors stored per file object in self-relative form,
//    the owner a new file gets, inheritance from the parent folder, owners
//    the token does not hold, hard links sharing one descriptor and ini
//    rewrites keeping it.
//  - Links: hard and folder links in attributes, find data and file
//    identity; deleting a link leaves its target; no link leaves the world.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "standin/files.h"
#include "standin/world.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/security.h"

namespace {

HANDLE Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteText(const std::u16string& path, const std::string& text) {
  HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  ASSERT_EQ(written, text.size());
  CloseHandle(h);
}

// The binary SID of the process token's user.
std::vector<uint8_t> UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  std::vector<uint8_t> buffer(needed);
  bool ok = GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed);
  CloseHandle(token);
  if (!ok) return {};
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  const auto* bytes = static_cast<const uint8_t*>(sid);
  return std::vector<uint8_t>(bytes, bytes + GetLengthSid(sid));
}

// S-1-5-32-544, the Administrators group.
std::vector<uint8_t> AdministratorsSid() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &sid))
    return {};
  const auto* bytes = static_cast<const uint8_t*>(sid);
  std::vector<uint8_t> out(bytes, bytes + GetLengthSid(sid));
  FreeSid(sid);
  return out;
}

// An absolute descriptor: an optional owner and an optional DACL of one
// Everyone entry with the given inheritance flags.
struct TestDescriptor {
  explicit TestDescriptor(std::vector<uint8_t> ownerSid, int aceFlags = -1) : owner(std::move(ownerSid)) {
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    if (!owner.empty()) SetSecurityDescriptorOwner(&sd, owner.data(), FALSE);
    if (aceFlags < 0) return;
    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    PACL acl = reinterpret_cast<PACL>(aclBytes);
    InitializeAcl(acl, sizeof aclBytes, ACL_REVISION);
    AddAccessAllowedAceEx(acl, ACL_REVISION, static_cast<DWORD>(aceFlags), 0x1F01FF, everyone);
    FreeSid(everyone);
    SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
  }
  std::vector<uint8_t> owner;
  alignas(4) uint8_t aclBytes[64] = {};
  SECURITY_DESCRIPTOR sd;
};

// The owner SID and the flags of each DACL entry of a stored descriptor.
struct StoredParts {
  std::vector<uint8_t> owner;
  std::vector<int> aceFlags;
};
StoredParts PartsOf(const std::u16string& path) {
  StoredParts parts;
  std::vector<uint8_t> sd = standin::StoredFileSecurity(path);
  if (sd.size() < 20) return parts;
  uint32_t ownerAt;
  uint32_t daclAt;
  std::memcpy(&ownerAt, sd.data() + 4, 4);
  std::memcpy(&daclAt, sd.data() + 16, 4);
  if (ownerAt != 0) parts.owner.assign(sd.begin() + ownerAt, sd.begin() + ownerAt + 8 + 4 * sd[ownerAt + 1]);
  if (daclAt != 0) {
    uint16_t count;
    std::memcpy(&count, sd.data() + daclAt + 4, 2);
    size_t at = daclAt + 8;
    for (uint16_t i = 0; i < count; ++i) {
      parts.aceFlags.push_back(sd[at + 1]);
      uint16_t size;
      std::memcpy(&size, sd.data() + at + 2, 2);
      at += size;
    }
  }
  return parts;
}

std::string ReadText(const std::u16string& path) {
  HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  char buf[256];
  DWORD read = 0;
  ReadFile(h, buf, sizeof buf, &read, nullptr);
  CloseHandle(h);
  return std::string(buf, read);
}

TEST(Files, TwoSpellingsReachOneFile) {
  standin::TempWorld world;
  WriteText(u"C:\\Windows\\System32\\..\\TEMP\\a.INI", "[s]\r\nk=v\r\n");
  EXPECT_EQ(ReadText(u"c:\\windows\\temp\\A.ini"), "[s]\r\nk=v\r\n");
  EXPECT_EQ(ReadText(u"c:/WINDOWS/Temp/./a.ini"), "[s]\r\nk=v\r\n");

  SetLastError(0);
  EXPECT_EQ(Open(u"C:\\..\\..\\etc\\passwd", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Open(u"C:\\Windows\\..\\..\\x", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
}

TEST(Files, Dispositions) {
  standin::TempWorld world;
  const std::u16string path = u"C:\\Windows\\Temp\\d.txt";
  struct Case {
    const char* name;
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    const char* contentAfter;
  } cases[] = {
      {"create new over nothing", CREATE_NEW, false, true, 0, ""},
      {"create new over a file", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {"create always over nothing", CREATE_ALWAYS, false, true, 0, ""},
      {"create always over a file", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {"open existing over nothing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
      {"open existing over a file", OPEN_EXISTING, true, true, 0, "old"},
      {"open always over nothing", OPEN_ALWAYS, false, true, 0, ""},
      {"open always over a file", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {"truncate over nothing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
      {"truncate over a file", TRUNCATE_EXISTING, true, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(path.c_str());
    if (c.exists) WriteText(path, "old");
    SetLastError(12345);
    HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    EXPECT_EQ(ReadText(path), c.contentAfter);
  }

  // A missing folder is a missing path, whatever the disposition.
  for (DWORD disposition : {CREATE_NEW, CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS}) {
    SetLastError(0);
    EXPECT_EQ(Open(u"C:\\NoSuchDir\\f.txt", GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  }
  // A folder is not a file.
  SetLastError(0);
  EXPECT_EQ(Open(u"C:\\Windows", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Files, ShareModesWithinOneProcess) {
  standin::TempWorld world;
  const std::u16string path = u"C:\\s.bin";
  WriteText(path, "data");
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE,
              SD = FILE_SHARE_DELETE;
  struct Case {
    const char* name;
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {"readers sharing read", R, SR, R, SR, true},
      {"writer refused by a reader not sharing write", R, SR, W, SR | SW, false},
      {"reader refused when it does not share the writer's write", W, SR, R, SR, false},
      {"reader admitted when it shares the writer's write", W, SR, R, SR | SW, true},
      {"no sharing refuses every reader", R, 0, R, SR | SW | SD, false},
      {"writers sharing everything", R | W, SR | SW, R | W, SR | SW, true},
      {"an attributes-only open takes no part", R, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE first = Open(path, c.firstAccess, c.firstShare);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    SetLastError(0);
    HANDLE second = Open(path, c.secondAccess, c.secondShare);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
    if (second != INVALID_HANDLE_VALUE) {
      CloseHandle(second);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    CloseHandle(first);
    // Closing lifts every record: an exclusive open now succeeds.
    HANDLE alone = Open(path, R | W, 0);
    EXPECT_NE(alone, INVALID_HANDLE_VALUE);
    CloseHandle(alone);
  }

  // Deleting needs every open handle to share delete.
  HANDLE h = Open(path, R, SR | SW);
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileW(path.c_str(), u"C:\\moved.bin"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  h = Open(path, R, SR | SD);
  EXPECT_TRUE(DeleteFileW(path.c_str()));
  CloseHandle(h);
}

// Runs fn in a child process and returns its exit status.
template <class Fn>
int InChild(Fn fn) {
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Files, ShareModesAcrossProcesses) {
  standin::TempWorld world;
  const std::u16string path = u"C:\\Windows\\Temp\\shared.ini";
  WriteText(path, "x");
  auto tryOpen = [&]() -> int {
    HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    CloseHandle(h);
    return 0;
  };

  // This process holds the file without sharing: the other one is refused.
  HANDLE mine = Open(path, GENERIC_READ | GENERIC_WRITE, 0);
  ASSERT_NE(mine, INVALID_HANDLE_VALUE);
  EXPECT_EQ(InChild(tryOpen), ERROR_SHARING_VIOLATION);
  CloseHandle(mine);
  EXPECT_EQ(InChild(tryOpen), 0);

  // The other process holds it: this one is refused until the holder is
  // gone, even when it dies without closing.
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t holder = fork();
  if (holder == 0) {
    HANDLE h = Open(path, GENERIC_READ, 0);
    char c = h != INVALID_HANDLE_VALUE ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    _exit(0);  // no CloseHandle: the system must drop the records itself
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(tryOpen(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  ASSERT_EQ(write(release[1], &c, 1), 1);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(tryOpen(), 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST(Files, PointerAndSize) {
  standin::TempWorld world;
  HANDLE h = Open(u"C:\\p.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  // The size taken from the end position.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 10u);
  EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_BEGIN), 3u);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 2u);
  char buf[4] = {};
  ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "234");
  // Reading at the end succeeds with nothing.
  SetFilePointer(h, 0, nullptr, FILE_END);
  ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
  EXPECT_EQ(n, 0u);

  // Before the start: refused, the pointer stays.
  EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u);

  // The high part: 4 GiB + 5, and a file cut there.
  LONG high = 1;
  EXPECT_EQ(SetFilePointer(h, 5, &high, FILE_BEGIN), 5u);
  EXPECT_EQ(high, 1);
  ASSERT_TRUE(SetEndOfFile(h));
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 5u);
  EXPECT_EQ(sizeHigh, 1u);
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 0x100000005LL);
  // Without a high part the new position must fit 32 bits.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(NO_ERROR));
  // 0xFFFFFFFF is a real position when the last error says so.
  high = 0;
  SetLastError(77);
  EXPECT_EQ(SetFilePointer(h, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(high, 0);
  LARGE_INTEGER to;
  to.QuadPart = 4;
  LARGE_INTEGER now;
  ASSERT_TRUE(SetFilePointerEx(h, to, &now, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 4u);
  EXPECT_EQ(GetFileType(h), FILE_TYPE_DISK);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);

  // Access is checked per handle.
  h = Open(u"C:\\p.bin", GENERIC_READ, FILE_SHARE_READ);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(SetEndOfFile(h));
  EXPECT_EQ(_lread(static_cast<HFILE>(reinterpret_cast<intptr_t>(h)), buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(_lclose(static_cast<HFILE>(reinterpret_cast<intptr_t>(h))), 0);
  EXPECT_EQ(GetFileType(h), FILE_TYPE_UNKNOWN);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Files, ReadOnlyAttributeBlocksWritesAndDeletes) {
  standin::TempWorld world;
  const std::u16string path = u"C:\\ro.ini";
  WriteText(path, "keep");
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_ARCHIVE);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(u"c:\\RO.INI"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

  struct Case {
    const char* name;
    DWORD access;
    DWORD disposition;
  } refused[] = {
      {"write access", GENERIC_WRITE, OPEN_EXISTING},
      {"overwrite", GENERIC_READ, CREATE_ALWAYS},
      {"truncate", GENERIC_WRITE, TRUNCATE_EXISTING},
      {"delete access", DELETE, OPEN_EXISTING},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(CreateFileW(path.c_str(), c.access, 0, nullptr, c.disposition, FILE_ATTRIBUTE_HIDDEN, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  WriteText(u"C:\\other.ini", "other");
  EXPECT_FALSE(CopyFileW(u"C:\\other.ini", path.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadText(path), "keep");

  // Attributes travel with a move and are gone with the file.
  ASSERT_TRUE(MoveFileW(path.c_str(), u"C:\\Windows\\ro2.ini"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\ro2.ini"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Windows\\ro2.ini", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\ro2.ini"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileW(u"C:\\Windows\\ro2.ini"));
  WriteText(path, "new");
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_ARCHIVE);

  EXPECT_EQ(GetFileAttributesW(u"C:\\Windows"), FILE_ATTRIBUTE_DIRECTORY);
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\none.ini"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"C:\\None\\none.ini"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(data.nFileSizeLow, 3u);
}

// Whatever makes a file unwritable for the user (its read-only attribute,
// a mode that lets no one write it) refuses writing opens and a move over
// it alike, leaving its bytes and its mode; reading it still works.
TEST(Files, AFileTheUserMayNotWriteIsNeitherWrittenNorReplaced) {
  standin::TempWorld world;
  const std::u16string path = u"C:\\locked.ini";
  const std::u16string other = u"C:\\other.ini";
  struct Case {
    const char* name;
    DWORD attributes;
    mode_t mode;
  } cases[] = {
      {"read-only attribute", FILE_ATTRIBUTE_READONLY, 0644},
      {"mode 444", FILE_ATTRIBUTE_NORMAL, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(path, "keep");
    const std::string host = standin::HostPathOf(path);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.attributes));
    ASSERT_EQ(chmod(host.c_str(), c.mode), 0);
    for (DWORD disposition : {static_cast<DWORD>(OPEN_EXISTING), static_cast<DWORD>(TRUNCATE_EXISTING)}) {
      SetLastError(0);
      EXPECT_EQ(Open(path, GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    WriteText(other, "new");
    SetLastError(0);
    EXPECT_FALSE(MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    SetLastError(0);
    EXPECT_FALSE(ReplaceFileW(path.c_str(), other.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE reader = Open(path, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    EXPECT_EQ(ReadText(path), "keep");
    struct stat info = {};
    ASSERT_EQ(stat(host.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_EQ(chmod(host.c_str(), 0644), 0);
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    ASSERT_TRUE(DeleteFileW(other.c_str()));
  }

  // A file the user may write is replaced by ReplaceFileW with the new
  // contents, keeping its attributes and mode; a missing one is not.
  WriteText(path, "old");
  WriteText(other, "new");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_EQ(chmod(standin::HostPathOf(path).c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFileW(path.c_str(), other.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr));
  EXPECT_EQ(ReadText(path), "new");
  EXPECT_EQ(GetFileAttributesW(other.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  struct stat info = {};
  ASSERT_EQ(stat(standin::HostPathOf(path).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  WriteText(other, "new");
  SetLastError(0);
  EXPECT_FALSE(ReplaceFileW(u"C:\\none.ini", other.c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(ReadText(other), "new");
}

TEST(Files, TimesRoundTrip) {
  standin::TempWorld world;
  const std::u16string path = u"C:\\t.kst";
  WriteText(path, "t");
  // 2001-01-01 00:00:00 UTC plus 1.5 s, in 100 ns units since 1601.
  const uint64_t ticks = 126227808000000000ULL + 15000000ULL;
  FILETIME set = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  HANDLE h = Open(path, GENERIC_WRITE, 0);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &set));
  CloseHandle(h);

  h = Open(path, GENERIC_READ, FILE_SHARE_READ);
  FILETIME write = {};
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &write));
  EXPECT_EQ(write.dwLowDateTime, set.dwLowDateTime);
  EXPECT_EQ(write.dwHighDateTime, set.dwHighDateTime);
  // A read-only handle may not change times.
  EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &set));
  CloseHandle(h);

  struct stat st;
  ASSERT_EQ(stat(standin::HostPathOf(path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 978307201);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);

  // A copy keeps the last-write time.
  ASSERT_TRUE(CopyFileW(path.c_str(), u"C:\\t2.kst", TRUE));
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\t2.kst", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, set.dwLowDateTime);
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, set.dwHighDateTime);
}

TEST(Files, WritesFailAfterTheHooksLimit) {
  standin::TempWorld world;
  HANDLE h = Open(u"C:\\w.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  standin::FailFileWritesAfter(5);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "abc", 3, &written, nullptr));
  EXPECT_EQ(written, 3u);
  SetLastError(0);
  EXPECT_FALSE(WriteFile(h, "defg", 4, &written, nullptr));
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_FALSE(WriteFile(h, "h", 1, &written, nullptr));
  EXPECT_EQ(written, 0u);
  standin::FailFileWritesAfter(-1);
  EXPECT_TRUE(WriteFile(h, "i", 1, &written, nullptr));
  CloseHandle(h);
  EXPECT_EQ(ReadText(u"C:\\w.txt"), "abcdei");
}

// A size limit holds one file, by any spelling of its path, also through a
// handle opened before it was set, and tells that it cut a write; other
// files write on.
TEST(Files, ASizeLimitHoldsOneFile) {
  standin::TempWorld world;
  HANDLE h = Open(u"C:\\w.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  HANDLE other = Open(u"C:\\o.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "ab", 2, &written, nullptr));
  ASSERT_TRUE(standin::LimitFileSize(u"c:\\W.TXT", 5));
  EXPECT_TRUE(WriteFile(h, "c", 1, &written, nullptr));
  EXPECT_FALSE(standin::FileLimitRefusedBytes(u"C:\\w.txt"));
  SetLastError(0);
  EXPECT_FALSE(WriteFile(h, "defg", 4, &written, nullptr));
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_TRUE(standin::FileLimitRefusedBytes(u"C:\\w.txt"));
  EXPECT_FALSE(WriteFile(h, "h", 1, &written, nullptr));
  EXPECT_EQ(written, 0u);
  EXPECT_TRUE(WriteFile(other, "123456", 6, &written, nullptr));
  EXPECT_EQ(written, 6u);
  ASSERT_TRUE(standin::LimitFileSize(u"C:\\w.txt", -1));
  EXPECT_TRUE(WriteFile(h, "i", 1, &written, nullptr));
  CloseHandle(h);
  CloseHandle(other);
  EXPECT_EQ(ReadText(u"C:\\w.txt"), "abcdei");
}

// A limited handle counts the bytes it writes from where its file pointer
// stands: after it is moved back, moved on, by a read or by an overlapped
// write, the limit still holds at the file's size it names, and a new
// limit on the same file replaces the old one for a handle already open.
TEST(Files, ASizeLimitFollowsTheHandlesFilePointer) {
  standin::TempWorld world;
  HANDLE h = Open(u"C:\\p.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(standin::LimitFileSize(u"C:\\p.txt", 6));
  DWORD n = 0;
  char buffer[8];
  struct Step {
    const char* name;
    std::function<BOOL()> call;
    bool ok;
    DWORD bytes;  // written or read
  } steps[] = {
      {"four bytes", [&] { return WriteFile(h, "abcd", 4, &n, nullptr); }, true, 4},
      {"back to the start", [&] { n = SetFilePointer(h, 0, nullptr, FILE_BEGIN); return n == 0 ? TRUE : FALSE; }, true, 0},
      {"six bytes over them", [&] { return WriteFile(h, "ABCDEF", 6, &n, nullptr); }, true, 6},
      {"one past the limit", [&] { return WriteFile(h, "g", 1, &n, nullptr); }, false, 0},
      {"a read from byte 2", [&] {
         SetFilePointer(h, 2, nullptr, FILE_BEGIN);
         return ReadFile(h, buffer, 2, &n, nullptr);
       }, true, 2},
      {"two bytes from byte 4", [&] { return WriteFile(h, "ef", 2, &n, nullptr); }, true, 2},
      {"an overlapped write at byte 5, cut", [&] {
         OVERLAPPED o{};
         o.Offset = 5;
         return WriteFile(h, "xyz", 3, &n, &o);
       }, false, 1},
      {"a wider limit for the open handle", [&] {
         standin::LimitFileSize(u"C:\\p.txt", 8);
         return WriteFile(h, "78", 2, &n, nullptr);
       }, true, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    n = 0;
    EXPECT_EQ(step.call() != FALSE, step.ok);
    EXPECT_EQ(n, step.bytes);
  }
  ASSERT_TRUE(standin::LimitFileSize(u"C:\\p.txt", -1));
  CloseHandle(h);
  EXPECT_EQ(ReadText(u"C:\\p.txt"), "ABCDex78");
}

TEST(Files, CopyMoveDeleteAndFolders) {
  standin::TempWorld world;
  WriteText(u"C:\\a.txt", "A");
  WriteText(u"C:\\b.txt", "B");
  struct Step {
    const char* name;
    std::function<BOOL()> call;
    DWORD error;
  } steps[] = {
      {"copy onto an existing file when told not to", [] { return CopyFileW(u"C:\\a.txt", u"C:\\b.txt", TRUE); },
       ERROR_FILE_EXISTS},
      {"copy of a missing file", [] { return CopyFileW(u"C:\\none.txt", u"C:\\c.txt", FALSE); }, ERROR_FILE_NOT_FOUND},
      {"move onto an existing file", [] { return MoveFileW(u"C:\\a.txt", u"C:\\b.txt"); }, ERROR_ALREADY_EXISTS},
      {"move into a missing folder", [] { return MoveFileW(u"C:\\a.txt", u"C:\\none\\a.txt"); }, ERROR_PATH_NOT_FOUND},
      {"delete of a missing file", [] { return DeleteFileW(u"C:\\none.txt"); }, ERROR_FILE_NOT_FOUND},
      {"delete of a folder", [] { return DeleteFileW(u"C:\\Windows"); }, ERROR_ACCESS_DENIED},
      {"folder that exists", [] { return CreateDirectoryW(u"C:\\WINDOWS", nullptr); }, ERROR_ALREADY_EXISTS},
      {"folder in a missing folder", [] { return CreateDirectoryW(u"C:\\x\\y", nullptr); }, ERROR_PATH_NOT_FOUND},
      {"remove a folder with contents", [] { return RemoveDirectoryW(u"C:\\Windows\\Temp\\.."); }, ERROR_DIR_NOT_EMPTY},
      {"remove a file as a folder", [] { return RemoveDirectoryW(u"C:\\a.txt"); }, ERROR_DIRECTORY},
      {"remove a missing folder", [] { return RemoveDirectoryW(u"C:\\nodir"); }, ERROR_FILE_NOT_FOUND},
      {"remove a drive root", [] { return RemoveDirectoryW(u"C:\\"); }, ERROR_ACCESS_DENIED},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    SetLastError(0);
    EXPECT_FALSE(s.call());
    EXPECT_EQ(GetLastError(), s.error);
  }
  EXPECT_EQ(ReadText(u"C:\\b.txt"), "B");

  ASSERT_TRUE(CopyFileW(u"C:\\a.txt", u"C:\\b.txt", FALSE));
  EXPECT_EQ(ReadText(u"C:\\b.txt"), "A");
  WriteText(u"C:\\c.txt", "C");
  ASSERT_TRUE(MoveFileExW(u"C:\\c.txt", u"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadText(u"C:\\b.txt"), "C");
  EXPECT_EQ(GetFileAttributesW(u"C:\\c.txt"), INVALID_FILE_ATTRIBUTES);
  // A rename that only changes case.
  ASSERT_TRUE(MoveFileW(u"C:\\b.txt", u"C:\\B.TXT"));
  EXPECT_EQ(standin::HostPathOf(u"c:\\b.txt"), world.root() + "/drives/c/B.TXT");

  ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
  ASSERT_TRUE(MoveFileW(u"C:\\Data", u"C:\\Data2"));
  ASSERT_TRUE(RemoveDirectoryW(u"c:\\data2"));
}

std::vector<std::u16string> gReplaced;
int gPlainReplaces = 0;
std::string gWorldRoot;
// The path and the contents the file still has, read on the host (a
// file function called here would wait for the replacement's own locks).
void RecordReplace(const std::u16string& windowsPath) {
  std::string host = gWorldRoot + "/drives/c/";
  for (char16_t c : windowsPath.substr(3)) host += static_cast<char>(std::tolower(static_cast<int>(c)));
  std::ifstream in(host, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gReplaced.push_back(windowsPath + u"=" + std::u16string(text.begin(), text.end()));
}
void CountReplace() { ++gPlainReplaces; }

TEST(Files, ReplaceHooksSeeWholeFileReplacements) {
  standin::TempWorld world;
  gWorldRoot = world.root();
  WriteText(u"C:\\target.txt", "old");
  WriteText(u"C:\\new.txt", "n");
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"1", u"C:\\p.ini"));
  standin::SetReplaceHook(CountReplace);
  standin::SetReplacePathHook(RecordReplace);
  ASSERT_TRUE(MoveFileExW(u"C:\\new.txt", u"C:\\other.txt", 0));
  ASSERT_TRUE(MoveFileExW(u"C:\\other.txt", u"c:\\TARGET.txt", MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"2", u"C:\\p.ini"));
  standin::SetReplaceHook(nullptr);
  standin::SetReplacePathHook(nullptr);
  EXPECT_EQ(ReadText(u"C:\\target.txt"), "n");
  EXPECT_EQ(gReplaced, (std::vector<std::u16string>{u"C:\\TARGET.txt=old", u"C:\\p.ini=[S]\r\nK=1\r\n"}));
  EXPECT_EQ(gPlainReplaces, 2);
}

TEST(Files, FolderQueries) {
  standin::TempWorld world;
  WCHAR buf[MAX_PATH];
  LPWSTR part = nullptr;
  const std::u16string full = u"C:\\Windows\\Temp\\a.INI";
  // Too small: the size needed, terminator included.
  EXPECT_EQ(GetFullPathNameW(u"C:\\Windows\\System32\\..\\Temp\\a.INI", 5, buf, &part), full.size() + 1);
  EXPECT_EQ(GetFullPathNameW(u"C:\\Windows\\System32\\..\\Temp\\a.INI", MAX_PATH, buf, &part), full.size());
  EXPECT_EQ(std::u16string(buf), full);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(std::u16string(part), u"a.INI");
  EXPECT_EQ(GetFullPathNameW(u"C:\\Windows\\", MAX_PATH, buf, &part), 11u);
  EXPECT_EQ(part, nullptr);

  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\windows\\TEMP"));
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buf), 15u);
  EXPECT_EQ(std::u16string(buf), u"C:\\windows\\TEMP");
  WriteText(u"rel.txt", "r");
  EXPECT_EQ(ReadText(u"C:\\Windows\\Temp\\REL.TXT"), "r");
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Windows\\Temp\\rel.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));

  EXPECT_EQ(GetTempPathW(MAX_PATH, buf), 16u);
  EXPECT_EQ(std::u16string(buf), u"C:\\Windows\\Temp\\");
  WCHAR name[MAX_PATH];
  UINT unique = GetTempFileNameW(buf, u"kstX", 0, name);
  ASSERT_NE(unique, 0u);
  std::u16string made(name);
  EXPECT_EQ(made.substr(0, 19), u"C:\\Windows\\Temp\\kst");
  EXPECT_EQ(made.substr(made.size() - 4), u".TMP");
  EXPECT_EQ(GetFileAttributesW(name), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_NE(GetTempFileNameW(buf, u"kst", 0, name), unique);
  EXPECT_EQ(GetTempFileNameW(buf, u"k", 0x1AB, name), 0x1ABu);
  EXPECT_EQ(std::u16string(name), u"C:\\Windows\\Temp\\k1AB.TMP");
  EXPECT_EQ(GetTempFileNameW(u"C:\\NoDir", u"k", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  // The environment's TMP names the folder, in its full form.
  WCHAR saved[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(u"TMP", saved, MAX_PATH), 0u);
  ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", u"c:\\users\\tester\\.\\AppData"));
  EXPECT_EQ(GetTempPathW(MAX_PATH, buf), 24u);
  EXPECT_EQ(std::u16string(buf), u"C:\\users\\tester\\AppData\\");
  ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", saved));

  const std::u16string sys = u"C:\\Windows\\System32";
  EXPECT_EQ(GetSystemDirectoryW(nullptr, 0), sys.size() + 1);
  EXPECT_EQ(GetSystemDirectoryW(buf, static_cast<UINT>(sys.size())), sys.size() + 1);
  EXPECT_EQ(GetSystemDirectoryW(buf, MAX_PATH), sys.size());
  EXPECT_EQ(std::u16string(buf), sys);
  standin::SetProfileValue("windows_dir", "D:\\WinNT");
  EXPECT_EQ(GetWindowsDirectoryW(buf, MAX_PATH), 8u);
  EXPECT_EQ(std::u16string(buf), u"D:\\WinNT");
  EXPECT_EQ(GetSystemWindowsDirectoryW(buf, MAX_PATH), 8u);
}

TEST(Files, EightBitForms) {
  standin::TempWorld world;
  // "caf\xE9.ini" in code page 1252 is the file "café.ini".
  WriteText(u"C:\\Windows\\caf\u00E9.ini", "bytes");
  HFILE f = _lopen("C:\\WINDOWS\\CAF\xC9.INI", OF_READ | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[8];
  EXPECT_EQ(_lread(f, buf, sizeof buf), 5u);
  EXPECT_EQ(std::string(buf, 5), "bytes");
  EXPECT_EQ(_lopen("C:\\Windows\\caf\xE9.ini", OF_READ), HFILE_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
  EXPECT_EQ(_lopen("C:\\Windows\\none.bmp", OF_READ), HFILE_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_EQ(GetFileAttributesA("c:\\windows\\caf\xE9.ini"), FILE_ATTRIBUTE_ARCHIVE);
  HANDLE h = CreateFileA("C:\\Windows\\new\xE9.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\new\u00E9.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_TRUE(DeleteFileA("C:\\Windows\\NEW\xC9.TXT"));
  EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST(Files, SecurityDescriptorStored) {
  standin::TempWorld world;
  WriteText(u"C:\\sec.dat", "s");
  // A new file is owned by the caller's user and has no DACL of its own
  // (the drive root passes nothing on).
  std::vector<uint8_t> userSid = UserSid();
  std::vector<uint8_t> fresh = standin::StoredFileSecurity(u"C:\\sec.dat");
  ASSERT_EQ(fresh.size(), 20u + userSid.size());
  EXPECT_EQ(std::vector<uint8_t>(fresh.begin() + 20, fresh.end()), userSid);
  // The usual caller: an absolute descriptor whose DACL grants Everyone.
  SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  alignas(4) uint8_t aclBytes[64];
  PACL acl = reinterpret_cast<PACL>(aclBytes);
  const DWORD aclSize = 8 + 8 + GetLengthSid(everyone);
  ASSERT_TRUE(InitializeAcl(acl, aclSize, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, everyone));
  SECURITY_DESCRIPTOR sd;
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE));
  ASSERT_TRUE(SetFileSecurityW(u"c:\\SEC.DAT", DACL_SECURITY_INFORMATION, &sd));
  FreeSid(everyone);

  // Stored self-relative: header, owner, then the DACL bytes.
  std::vector<uint8_t> stored = standin::StoredFileSecurity(u"C:\\sec.dat");
  ASSERT_EQ(stored.size(), 20u + userSid.size() + aclSize);
  uint16_t control;
  std::memcpy(&control, stored.data() + 2, 2);
  EXPECT_EQ(control, SE_SELF_RELATIVE | SE_DACL_PRESENT);
  uint32_t daclOffset;
  std::memcpy(&daclOffset, stored.data() + 16, 4);
  EXPECT_EQ(daclOffset, 20u + userSid.size());
  EXPECT_EQ(std::memcmp(stored.data() + daclOffset, aclBytes, aclSize), 0);

  DWORD needed = 0;
  uint8_t small[8];
  const SECURITY_INFORMATION both = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  EXPECT_FALSE(GetFileSecurityW(u"C:\\sec.dat", both, small, sizeof small, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, stored.size());
  std::vector<uint8_t> got(needed);
  ASSERT_TRUE(GetFileSecurityW(u"C:\\sec.dat", both, got.data(), needed, &needed));
  EXPECT_EQ(got, stored);
  // Setting only the owner keeps the DACL.
  SECURITY_DESCRIPTOR ownerOnly;
  InitializeSecurityDescriptor(&ownerOnly, SECURITY_DESCRIPTOR_REVISION);
  ASSERT_TRUE(SetSecurityDescriptorOwner(&ownerOnly, userSid.data(), FALSE));
  ASSERT_TRUE(SetFileSecurityW(u"C:\\sec.dat", OWNER_SECURITY_INFORMATION, &ownerOnly));
  EXPECT_EQ(standin::StoredFileSecurity(u"C:\\sec.dat"), stored);

  // An ACL whose entry overruns it is refused; a missing file is missing.
  uint16_t badAceSize = 200;
  std::memcpy(aclBytes + 10, &badAceSize, 2);
  EXPECT_FALSE(SetFileSecurityW(u"C:\\sec.dat", DACL_SECURITY_INFORMATION, &sd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
  EXPECT_FALSE(SetFileSecurityW(u"C:\\none.dat", DACL_SECURITY_INFORMATION, &sd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(DeleteFileW(u"C:\\sec.dat"));
  EXPECT_TRUE(standin::StoredFileSecurity(u"C:\\sec.dat").empty());
}

TEST(Files, SecurityBelongsToTheFileObject) {
  standin::TempWorld world;
  standin::SetProfileValue("is_admin", "0");
  std::vector<uint8_t> user = UserSid();
  std::vector<uint8_t> admins = AdministratorsSid();
  ASSERT_TRUE(CreateDirectoryW(u"C:\\top", nullptr));
  TestDescriptor shared({}, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
  ASSERT_TRUE(SetFileSecurityW(u"C:\\top", DACL_SECURITY_INFORMATION, &shared.sd));
  TestDescriptor filesOnly({}, OBJECT_INHERIT_ACE);
  ASSERT_TRUE(CreateDirectoryW(u"C:\\filesonly", nullptr));
  ASSERT_TRUE(SetFileSecurityW(u"C:\\filesonly", DACL_SECURITY_INFORMATION, &filesOnly.sd));
  WriteText(u"C:\\top\\file.txt", "f");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\top\\sub", nullptr));
  WriteText(u"C:\\top\\sub\\deep.txt", "d");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\filesonly\\sub", nullptr));
  WriteText(u"C:\\plain.txt", "p");
  TestDescriptor given({}, 0);
  SECURITY_ATTRIBUTES sa = {sizeof sa, &given.sd, FALSE};
  HANDLE h = CreateFileW(u"C:\\top\\given.txt", GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  struct Row {
    const char* name;
    const char16_t* path;
    std::vector<int> aceFlags;
  } rows[] = {
      {"a file takes the object-inherit entry", u"C:\\top\\file.txt", {INHERITED_ACE}},
      {"a folder takes it and passes it on", u"C:\\top\\sub",
       {OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERITED_ACE}},
      {"a file two levels down", u"C:\\top\\sub\\deep.txt", {INHERITED_ACE}},
      {"a folder keeps a files-only entry for its files", u"C:\\filesonly\\sub",
       {OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE | INHERITED_ACE}},
      {"nothing to inherit", u"C:\\plain.txt", {}},
      {"a DACL given at creation replaces inheritance", u"C:\\top\\given.txt", {0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StoredParts parts = PartsOf(r.path);
    EXPECT_EQ(parts.owner, user);
    EXPECT_EQ(parts.aceFlags, r.aceFlags);
  }

  // An owner the token does not hold: refused for a user, taken from an
  // administrator; a refused creation leaves no file.
  TestDescriptor byAdmins(admins);
  EXPECT_FALSE(SetFileSecurityW(u"C:\\plain.txt", OWNER_SECURITY_INFORMATION, &byAdmins.sd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_OWNER));
  sa.lpSecurityDescriptor = &byAdmins.sd;
  EXPECT_EQ(CreateFileW(u"C:\\owned.txt", GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_OWNER));
  EXPECT_FALSE(CreateDirectoryW(u"C:\\owned", &sa));
  EXPECT_EQ(GetFileAttributesW(u"C:\\owned.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(u"C:\\owned"), INVALID_FILE_ATTRIBUTES);
  standin::SetProfileValue("is_admin", "1");
  EXPECT_TRUE(SetFileSecurityW(u"C:\\plain.txt", OWNER_SECURITY_INFORMATION, &byAdmins.sd));
  EXPECT_EQ(PartsOf(u"C:\\plain.txt").owner, admins);
  ASSERT_TRUE(CreateDirectoryW(u"C:\\owned", &sa));
  EXPECT_EQ(PartsOf(u"C:\\owned").owner, admins);
  standin::SetProfileValue("is_admin", "0");

  // A hard link is the same file object: one descriptor, seen and set
  // through either name, and kept when the other name goes.
  ASSERT_TRUE(CreateHardLinkW(u"C:\\top\\second.txt", u"C:\\plain.txt", nullptr));
  ASSERT_TRUE(SetFileSecurityW(u"C:\\top\\second.txt", DACL_SECURITY_INFORMATION, &shared.sd));
  EXPECT_EQ(standin::StoredFileSecurity(u"C:\\plain.txt"), standin::StoredFileSecurity(u"C:\\top\\second.txt"));
  EXPECT_EQ(PartsOf(u"C:\\plain.txt").aceFlags, std::vector<int>{OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE});
  std::vector<uint8_t> linked = standin::StoredFileSecurity(u"C:\\plain.txt");
  ASSERT_TRUE(DeleteFileW(u"C:\\top\\second.txt"));
  EXPECT_EQ(standin::StoredFileSecurity(u"C:\\plain.txt"), linked);

  // Renames and whole-file rewrites of an ini file keep it too.
  ASSERT_TRUE(MoveFileW(u"C:\\plain.txt", u"C:\\top\\moved.ini"));
  EXPECT_EQ(standin::StoredFileSecurity(u"C:\\top\\moved.ini"), linked);
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"v", u"C:\\top\\moved.ini"));
  EXPECT_EQ(standin::StoredFileSecurity(u"C:\\top\\moved.ini"), linked);
}

TEST(Files, LinksAreSeenAndRemovedAsLinks) {
  standin::TempWorld world;
  standin::SetProfileValue("is_admin", "0");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\outside", nullptr));
  WriteText(u"C:\\outside\\kept.txt", "kept");
  WriteText(u"C:\\target.txt", "target");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\work", nullptr));
  ASSERT_TRUE(CreateHardLinkW(u"C:\\work\\hard.txt", u"C:\\target.txt", nullptr));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\work\\folder", u"..\\outside", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\work\\file.txt", u"C:\\target.txt", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));

  // Through a link the target is reached.
  EXPECT_EQ(ReadText(u"C:\\work\\folder\\kept.txt"), "kept");
  EXPECT_EQ(ReadText(u"C:\\work\\file.txt"), "target");
  EXPECT_EQ(ReadText(u"C:\\work\\hard.txt"), "target");

  // Attributes and find data show the links; the hard link is a plain file.
  const DWORD folderLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  EXPECT_EQ(GetFileAttributesW(u"C:\\work\\folder"), folderLink);
  EXPECT_EQ(GetFileAttributesW(u"C:\\work\\file.txt") & FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributesW(u"C:\\work\\hard.txt") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  std::vector<std::pair<std::u16string, DWORD>> listed;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW(u"C:\\work\\*", &fd);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) listed.push_back({fd.cFileName, fd.dwReserved0});
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  std::vector<std::pair<std::u16string, DWORD>> links = {{u"file.txt", IO_REPARSE_TAG_SYMLINK},
                                                          {u"folder", IO_REPARSE_TAG_MOUNT_POINT}};
  EXPECT_EQ(listed, links);

  // Two names of one file have one identity and a link count of 2.
  auto identity = [](const char16_t* path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetFileInformationByHandle(h, info));
    CloseHandle(h);
  };
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  BY_HANDLE_FILE_INFORMATION c;
  identity(u"C:\\target.txt", &a);
  identity(u"C:\\work\\hard.txt", &b);
  identity(u"C:\\outside\\kept.txt", &c);
  EXPECT_EQ(a.nNumberOfLinks, 2u);
  EXPECT_EQ(a.nFileSizeLow, 6u);
  EXPECT_EQ(std::make_pair(a.nFileIndexLow, a.nFileIndexHigh), std::make_pair(b.nFileIndexLow, b.nFileIndexHigh));
  EXPECT_NE(a.nFileIndexLow, c.nFileIndexLow);
  EXPECT_EQ(a.dwVolumeSerialNumber, b.dwVolumeSerialNumber);

  // Removing links leaves what they lead to; a folder link is no file.
  EXPECT_FALSE(DeleteFileW(u"C:\\work\\folder"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\work\\file.txt"));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\work\\folder"));
  EXPECT_TRUE(DeleteFileW(u"C:\\work\\file.txt"));
  EXPECT_TRUE(DeleteFileW(u"C:\\work\\hard.txt"));
  EXPECT_EQ(ReadText(u"C:\\outside\\kept.txt"), "kept");
  EXPECT_EQ(ReadText(u"C:\\target.txt"), "target");
  identity(u"C:\\target.txt", &a);
  EXPECT_EQ(a.nNumberOfLinks, 1u);
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\work"));

  // Refused: links out of the world, a file link without the right, a
  // hard link to a folder, a name that is taken.
  struct Refusal {
    const char* name;
    std::function<bool()> call;
    DWORD error;
  } refusals[] = {
      {"target above the drive root",
       [] { return CreateSymbolicLinkW(u"C:\\up", u"..\\..\\..", SYMBOLIC_LINK_FLAG_DIRECTORY) != 0; },
       ERROR_ACCESS_DENIED},
      {"file link of a user", [] { return CreateSymbolicLinkW(u"C:\\f", u"C:\\target.txt", 0) != 0; },
       ERROR_PRIVILEGE_NOT_HELD},
      {"hard link to a folder", [] { return CreateHardLinkW(u"C:\\h", u"C:\\outside", nullptr) != 0; },
       ERROR_ACCESS_DENIED},
      {"hard link over a file", [] { return CreateHardLinkW(u"C:\\target.txt", u"C:\\outside\\kept.txt", nullptr) != 0; },
       ERROR_ALREADY_EXISTS},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(r.call());
    EXPECT_EQ(GetLastError(), r.error);
  }
}

}  // namespace
