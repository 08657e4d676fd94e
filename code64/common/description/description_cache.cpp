// Reading, writing and deleting the .BCS cache of a compiled description.
#include "description/description_cache.h"

#include <cstring>

#include "description/description_layout.h"
#include "description/description_reader.h"
#include "context/library_memory.h"
#include "win/windows.h"

namespace {

constexpr WCHAR kCacheExtension[] = u"BCS";

HANDLE OpenForReading(const WCHAR* path) {
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// True when the cache's last write is not older than the data file's;
// false also when either file cannot be opened or its time read.
bool IsCacheCurrent(const WCHAR* dataFile, const WCHAR* cacheFile) {
  HANDLE data = OpenForReading(dataFile);
  if (data == INVALID_HANDLE_VALUE) return false;
  HANDLE cache = OpenForReading(cacheFile);
  if (cache == INVALID_HANDLE_VALUE) {
    CloseHandle(data);
    return false;
  }
  FILETIME dataTime = {};
  FILETIME cacheTime = {};
  bool timesRead = GetFileTime(data, nullptr, nullptr, &dataTime) && GetFileTime(cache, nullptr, nullptr, &cacheTime);
  CloseHandle(data);
  CloseHandle(cache);
  return timesRead && CompareFileTime(&cacheTime, &dataTime) >= 0;
}

}  // namespace

int MakeBcsFileName(WCHAR* out, const WCHAR* dataFile) {
  if (out == nullptr) return 0;
  out[0] = 0;
  if (dataFile == nullptr) return 0;
  size_t length = 0;
  size_t dot = 0;
  bool hasDot = false;
  for (; dataFile[length] != 0; ++length) {
    if (length >= MAX_PATH) return 0;
    if (dataFile[length] == u'.') {
      dot = length;
      hasDot = true;
    }
  }
  // The last dot of the whole path counts, even one in a folder name.
  size_t stem = hasDot ? dot + 1 : length + 1;
  size_t extension = sizeof kCacheExtension / sizeof(WCHAR) - 1;
  if (stem + extension >= MAX_PATH) return 0;
  std::memcpy(out, dataFile, (hasDot ? stem : length) * sizeof(WCHAR));
  if (!hasDot) out[length] = u'.';
  std::memcpy(out + stem, kCacheExtension, (extension + 1) * sizeof(WCHAR));
  return 1;
}

uint8_t* LoadBcsFile(const WCHAR* dataFile, uint32_t* size) {
  if (size != nullptr) *size = 0;
  WCHAR cacheFile[MAX_PATH];
  if (size == nullptr || !MakeBcsFileName(cacheFile, dataFile)) return nullptr;
  if (!IsCacheCurrent(dataFile, cacheFile)) return nullptr;
  const uint8_t* view = nullptr;
  uint32_t length = 0;
  if (!MapFileReadOnly(cacheFile, &view, &length)) return nullptr;
  uint8_t* block = nullptr;
  if (length > kDescHeaderSize && LoadU32(view, kHdrTotalSize) == length) {
    block = static_cast<uint8_t*>(AllocZero(length));
    if (block != nullptr) {
      std::memcpy(block, view, length);
      *size = length;
    }
  }
  UnmapViewOfFile(view);
  return block;
}

void WriteBcsFile(const uint8_t* block, const WCHAR* dataFile) {
  WCHAR cacheFile[MAX_PATH];
  if (block == nullptr || !MakeBcsFileName(cacheFile, dataFile)) return;
  HANDLE file = CreateFileW(cacheFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, block, LoadU32(block, kHdrTotalSize), &written, nullptr);
  CloseHandle(file);
}

void DeleteBcsFile(const WCHAR* dataFile) {
  WCHAR cacheFile[MAX_PATH];
  if (MakeBcsFileName(cacheFile, dataFile)) DeleteFileW(cacheFile);
}
