// The driver directory and the process's PATH.
#include "gr64/output_binding.h"

#include <cstring>
#include <string>

#include "gr64/memory_pool.h"
#include "gr64/pdev.h"
#include "win/spool.h"
#include "win/strings.h"

namespace {

// Level 2 of GetPrinterDriverW fills a DRIVER_INFO_2W, whose pDriverPath names the driver file;
// ReadDriverFolder keeps that file's folder.
constexpr DWORD kDriverInfoLevel = 2;
// Size of the stack buffer for the first PATH read. When PATH plus the folder to add reaches this
// many characters, both move to a pool block.
constexpr DWORD kPathBufferChars = 4096;
constexpr char16_t kPathVariable[] = u"PATH";
constexpr WCHAR kPathSeparator = u';';
constexpr WCHAR kFolderSeparator = u'\\';

size_t TextLength(const WCHAR* text) { return std::char_traits<WCHAR>::length(text); }

// The length of the text, or `limit` + 1 when it is longer than `limit`.
size_t BoundedLength(const WCHAR* text, size_t limit) {
  // Counting stops one past `limit`, so at most limit + 1 characters are read. With limit 240, a
  // 500-character text gives 241, and the caller only has to test for a result greater than
  // `limit`.
  size_t n = 0;
  while (n <= limit && text[n] != 0) ++n;
  return n;
}

// Gives a pool block back when it goes out of scope.
class PoolBlockGuard {
 public:
  PoolBlockGuard(MemoryPool* pool, void* block) : pool_(pool), block_(block) {}
  ~PoolBlockGuard() { PoolFree(pool_, block_); }
  PoolBlockGuard(const PoolBlockGuard&) = delete;
  PoolBlockGuard& operator=(const PoolBlockGuard&) = delete;

 private:
  MemoryPool* pool_;
  void* block_;
};

bool EntryEquals(const WCHAR* entry, size_t entryLength, const WCHAR* folder, size_t folderLength) {
  // The lengths are compared first, so the copy into the MAX_PATH buffer never overruns. A folder
  // of MAX_PATH characters or more never matches, and an empty entry (from ";;") matches only an
  // empty folder.
  if (entryLength != folderLength || folderLength >= MAX_PATH) return false;
  WCHAR copy[MAX_PATH];
  // The entry is not terminated inside PATH, so it is copied and terminated before the
  // case-insensitive compare.
  std::memcpy(copy, entry, entryLength * sizeof(WCHAR));
  copy[entryLength] = 0;
  return lstrcmpiW(copy, folder) == 0;
}

// The driver path of the spooler's level-2 driver information, cut at its
// last backslash, into `buffer`.
DriverDirectoryResult ReadDriverFolder(MemoryPool* pool, HANDLE printer, WCHAR* buffer) {
  DWORD needed = 0;
  // This first call passes no buffer only to learn the size. An answer smaller than the structure
  // means there is no usable driver information.
  GetPrinterDriverW(printer, nullptr, kDriverInfoLevel, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return DriverDirectoryResult::kNotFound;
  void* info = PoolAlloc(pool, needed);
  if (info == nullptr) return DriverDirectoryResult::kNoMemory;
  // The guard frees the block on every return below, after the path has been read from it.
  PoolBlockGuard guard(pool, info);
  if (!GetPrinterDriverW(printer, nullptr, kDriverInfoLevel, static_cast<LPBYTE>(info), needed, &needed)) {
    return DriverDirectoryResult::kNotFound;
  }
  DRIVER_INFO_2W driver;
  // The copied structure's pDriverPath still points into the pool block, which stays alive until
  // the guard is destroyed at return.
  std::memcpy(&driver, info, sizeof driver);
  if (driver.pDriverPath == nullptr) return DriverDirectoryResult::kNotFound;
  size_t length = BoundedLength(driver.pDriverPath, kMaxDriverPathChars);
  // The 240-character bound keeps the folder well inside the caller's MAX_PATH buffer.
  if (length > kMaxDriverPathChars) return DriverDirectoryResult::kNotFound;
  size_t cut = length;
  while (cut > 0 && driver.pDriverPath[cut - 1] != kFolderSeparator) --cut;
  if (cut == 0) return DriverDirectoryResult::kNotFound;
  std::memcpy(buffer, driver.pDriverPath, (cut - 1) * sizeof(WCHAR));
  buffer[cut - 1] = 0;
  return DriverDirectoryResult::kFound;
}

}  // namespace

int IsFolderOnPath(const WCHAR* path, const WCHAR* folder) {
  // A null path or a null folder counts as not on PATH.
  if (path == nullptr || folder == nullptr) return 0;
  size_t folderLength = TextLength(folder);
  const WCHAR* entry = path;
  for (;;) {
    const WCHAR* end = entry;
    while (*end != 0 && *end != kPathSeparator) ++end;
    // Each entry runs up to the next ';' or the end. Example: "C:\A;c:\b" with folder "C:\B" fails
    // on "C:\A" and matches "c:\b", giving 1.
    if (EntryEquals(entry, static_cast<size_t>(end - entry), folder, folderLength)) return 1;
    if (*end == 0) return 0;
    entry = end + 1;
  }
}

DriverDirectoryResult AddFolderToPath(MemoryPool* pool, const WCHAR* folder) {
  WCHAR stackBuffer[kPathBufferChars];
  DWORD length = GetEnvironmentVariableW(kPathVariable, stackBuffer, kPathBufferChars);
  // GetEnvironmentVariableW answers 0 for an unset or empty PATH. The buffer then starts empty,
  // and the new PATH becomes ";" followed by the folder.
  if (length == 0) stackBuffer[0] = 0;
  size_t folderLength = TextLength(folder);
  WCHAR* path = stackBuffer;
  size_t capacity = kPathBufferChars;
  void* block = nullptr;
  // When PATH fits, `length` excludes the terminator. When it does not fit, the call answers the
  // size it needs including the terminator, which is more than kPathBufferChars. So this one test
  // catches both a PATH that is too long and one that fits but leaves no room for ';', the folder
  // and the terminator.
  if (length + folderLength + 1 >= kPathBufferChars) {
    // A PATH that did not fit gave the size it needs; either way the pool
    // block holds the PATH, the separator, the folder and the terminator.
    capacity = length + folderLength + 2;
    block = PoolAlloc(pool, capacity * sizeof(WCHAR));
    if (block == nullptr) return DriverDirectoryResult::kNoMemory;
    path = static_cast<WCHAR*>(block);
    length = GetEnvironmentVariableW(kPathVariable, path, static_cast<DWORD>(capacity));
    if (length == 0) path[0] = 0;
  }
  // Declared after the second read, so a pool block, when there is one, is released on both
  // returns below.
  PoolBlockGuard guard(pool, block);
  // A PATH that grew between the two reads is left as it is.
  if (length + folderLength + 2 > capacity || IsFolderOnPath(path, folder)) return DriverDirectoryResult::kFound;
  // The terminator is overwritten with ';', then the folder is copied with its own terminator. The
  // capacity test above guarantees room for length + folder + 2 characters.
  path[length] = kPathSeparator;
  std::memcpy(path + length + 1, folder, (folderLength + 1) * sizeof(WCHAR));
  SetEnvironmentVariableW(kPathVariable, path);
  return DriverDirectoryResult::kFound;
}

DriverDirectoryResult LocateDriverDirectory(TplxPdev* pdev, HANDLE printer, WCHAR* buffer, int appendName) {
  if (buffer == nullptr) return DriverDirectoryResult::kNotFound;
  // The buffer is emptied first, so even the null-pdev failure leaves empty text.
  buffer[0] = 0;
  if (pdev == nullptr) return DriverDirectoryResult::kNotFound;
  DriverDirectoryResult result = ReadDriverFolder(pdev->pool, printer, buffer);
  // This uses the folder just written into `buffer`. A kNoMemory here leaves that folder in place
  // until the final check clears it.
  if (result == DriverDirectoryResult::kFound) result = AddFolderToPath(pdev->pool, buffer);
  if (result == DriverDirectoryResult::kFound && appendName != 0) {
    size_t folderLength = TextLength(buffer);
    const WCHAR* name = pdev->outputModuleName;
    // BoundedLength stops just past MAX_PATH, so the sum cannot wrap. The test keeps room for the
    // terminator: a 200-character folder takes a name of at most 58 characters (200 + 1 + 58 =
    // 259).
    if (name == nullptr || folderLength + 1 + BoundedLength(name, MAX_PATH) >= MAX_PATH) {
      result = DriverDirectoryResult::kNotFound;
    } else {
      buffer[folderLength] = kFolderSeparator;
      std::memcpy(buffer + folderLength + 1, name, (TextLength(name) + 1) * sizeof(WCHAR));
    }
  }
  // Clears a folder left behind by a later failing step, such as a missing module name or
  // kNoMemory from the PATH update.
  if (result != DriverDirectoryResult::kFound) buffer[0] = 0;
  return result;
}

int GetDriverDirectoryPath(TplxPdev* pdev, HANDLE printer, WCHAR* buffer, int appendName) {
  return LocateDriverDirectory(pdev, printer, buffer, appendName) == DriverDirectoryResult::kFound ? 1 : 0;
}
