// Read-only file mapping.
// Groups:
//  - A view of the whole file stays valid after its mapping and file
//    handles are closed, is really mapped (it sees later writes to the
//    file), and keeps the file from being cut until it is unmapped.
//  - Offsets, sizes and copy-on-write views.
//  - Refusals: empty file, handle without read access, writable mappings,
//    unaligned offsets, unknown view addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "standin/world.h"
#include "win/files.h"
#include "win/kernel.h"

namespace {

// Every helper and test here uses this one Windows path, which lands inside the world that the
// test's TempWorld sets up.
const std::u16string kPath = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\model.dat";

// Byte i is 'a' + i % 26, so byte 0 is 'a', byte 2 is 'c' and byte 26 is 'a' again; a view at any
// offset can be compared with the same slice of the string.
std::string Pattern(size_t size) {
  std::string s(size, 0);
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

// CREATE_ALWAYS, the default, replaces the whole file, which is what a live view must refuse. The
// ASSERTs here only return from this helper, not from the calling test.
void Write(const std::string& text, DWORD disposition = CREATE_ALWAYS) {
  HANDLE h = CreateFileW(kPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr));
  CloseHandle(h);
}

// OPEN_EXISTING makes this fail unless Write has already created the file.
HANDLE OpenRead() {
  return CreateFileW(kPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(Mapping, ViewOutlivesItsHandles) {
  standin::TempWorld world;
  const std::string content = Pattern(100000);
  Write(content);
  HANDLE file = OpenRead();
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // A size of 0 maps from the offset to the end of the mapping, here all 100000 bytes.
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  // Both handles are closed before the view is read, so the comparison proves the view alone keeps
  // the data reachable.
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(std::memcmp(view, content.data(), content.size()), 0);

  // Really mapped: a write through another handle shows in the view.
  HANDLE w = CreateFileW(kPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD n = 0;
  // The new handle's pointer starts at 0, so "ZZ" overwrites 'a' and 'b' while byte 2 stays 'c',
  // giving "ZZc".
  ASSERT_TRUE(WriteFile(w, "ZZ", 2, &n, nullptr));
  EXPECT_EQ(std::string(view, 3), "ZZc");
  // Cutting the file under the view is refused.
  SetFilePointer(w, 10, nullptr, FILE_BEGIN);
  // With the pointer at 10, this would cut the 100000-byte file down to 10 bytes under the live
  // view.
  EXPECT_FALSE(SetEndOfFile(w));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
  CloseHandle(w);
  // Each disposition would empty the existing file, so opening with it must fail while the view
  // lives.
  for (DWORD disposition : {CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    SetLastError(0);
    HANDLE cut = CreateFileW(kPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
    EXPECT_EQ(cut, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
  }

  EXPECT_TRUE(UnmapViewOfFile(view));
  // The address was unmapped on the line before, so it no longer names a view.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  Write("short");  // no view left: the file may be cut again
}

TEST(Mapping, OffsetsAndCopyOnWrite) {
  standin::TempWorld world;
  const std::string content = Pattern(70000);
  Write(content);
  HANDLE file = OpenRead();
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_WRITECOPY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // The offset is a multiple of the 65536 granularity and leaves 70000 - 65536 = 4464 bytes to the
  // end.
  const char* tail = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 0));
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(std::memcmp(tail, content.data() + 65536, content.size() - 65536), 0);
  EXPECT_TRUE(UnmapViewOfFile(tail));

  // A FILE_MAP_COPY view of a PAGE_WRITECOPY mapping is writable, but its writes stay in the
  // process.
  char* copy = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_COPY, 0, 0, 100));
  ASSERT_NE(copy, nullptr);
  copy[0] = '#';  // a private page: the file keeps its byte
  EXPECT_TRUE(UnmapViewOfFile(copy));
  char first = 0;
  DWORD n = 0;
  // This handle has not been read yet, so its pointer is at 0 and this reads the file's first
  // byte.
  ASSERT_TRUE(ReadFile(file, &first, 1, &n, nullptr));
  EXPECT_EQ(first, 'a');

  // 4096 is not a multiple of 65536, 131072 lies beyond the 70000-byte file, and 65536 + 10000
  // bytes runs past its end.
  struct Case {
    const char* name;
    DWORD access, offsetLow;
    SIZE_T bytes;
    DWORD error;
  } refused[] = {
      {"write view of a read-only mapping", FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
      {"offset off the granularity", FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},
      {"offset past the end", FILE_MAP_READ, 131072, 0, ERROR_INVALID_PARAMETER},
      {"more bytes than the mapping", FILE_MAP_READ, 65536, 10000, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(mapping, c.access, 0, c.offsetLow, c.bytes), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  CloseHandle(mapping);
  CloseHandle(file);
}

TEST(Mapping, Refusals) {
  standin::TempWorld world;
  Write("");
  HANDLE file = OpenRead();
  // A maximum size of 0 means the file's own size, which is zero here.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  CloseHandle(file);

  Write("data");
  file = OpenRead();
  // PAGE_READWRITE needs write access, and OpenRead's handle only has read access.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 5, nullptr), nullptr);
  CloseHandle(file);

  // Access 0 gives a handle that can query attributes but cannot read data.
  HANDLE attributesOnly = CreateFileW(kPath.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(attributesOnly, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileMappingW(attributesOnly, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(attributesOnly);
  // The handle was closed on the line before, so it is no longer valid.
  EXPECT_EQ(MapViewOfFile(attributesOnly, FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
