// Reading, writing and deleting the .BCS cache of a compiled description.
#include "description/description_cache.h"

#include <array>
#include <cstring>

#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_reader.h"
#include "win/windows.h"

namespace {

constexpr WCHAR kCacheExtension[] = u"BCS";
constexpr size_t kCacheExtensionChars = sizeof kCacheExtension / sizeof(WCHAR) - 1;
// The temporary name: the cache name, ".~", the process and thread ids.
constexpr WCHAR kTempMark[] = u".~";
constexpr size_t kTempSuffixChars = 2 + 8 + 8;

// Slicing-by-8 tables of the CRC-32 (polynomial 0xEDB88320): table 0 is
// the byte table, table k the CRC of a byte followed by k zero bytes, so
// that eight bytes are taken per step with the same result as one at a
// time.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n) {
    for (size_t k = 1; k < 8; ++k) tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFF];
  }
  return tables;
}
constexpr CrcTables kCrcTables = MakeCrcTables();

uint32_t CrcUpdate(uint32_t crc, const uint8_t* bytes, size_t count) {
  const auto& t = kCrcTables;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint32_t low = LoadU32(bytes, i) ^ crc;
    uint32_t high = LoadU32(bytes, i + 4);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
  }
  for (; i < count; ++i) crc = t[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

HANDLE OpenForReading(const WCHAR* path) {
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool ReadWriteTime(const WCHAR* path, FILETIME* time) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool read = GetFileTime(file, nullptr, nullptr, time) != FALSE;
  CloseHandle(file);
  return read;
}

// True when the cache's last write is the data file's; false also when
// either file cannot be opened or its time read. Writing stamps the cache
// with the data file's time, so any other time means the data file was
// replaced since, whether by a newer or an older one.
bool IsCacheCurrent(const WCHAR* dataFile, const WCHAR* cacheFile) {
  FILETIME dataTime = {};
  FILETIME cacheTime = {};
  return ReadWriteTime(dataFile, &dataTime) && ReadWriteTime(cacheFile, &cacheTime) &&
         CompareFileTime(&cacheTime, &dataTime) == 0;
}

void AppendHex(WCHAR* out, uint32_t value) {
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = u"0123456789ABCDEF"[(value >> shift) & 0xF];
}

// The temporary name beside the cache, unique to this thread; false when
// it does not fit.
bool MakeTempName(WCHAR* out, const WCHAR* cacheFile) {
  size_t length = 0;
  while (cacheFile[length] != 0) ++length;
  if (length + kTempSuffixChars >= MAX_PATH) return false;
  std::memcpy(out, cacheFile, length * sizeof(WCHAR));
  std::memcpy(out + length, kTempMark, 2 * sizeof(WCHAR));
  AppendHex(out + length + 2, GetCurrentProcessId());
  AppendHex(out + length + 10, GetCurrentThreadId());
  out[length + kTempSuffixChars] = 0;
  return true;
}

// Writes the whole block with its CRC in place and the given last-write
// time into a new file.
bool WriteCacheFile(const WCHAR* path, const uint8_t* block, uint32_t size, const FILETIME& dataTime) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  uint8_t crc[4];
  StoreU32(crc, 0, DescriptionBlockCrc(block, size));
  const struct {
    const uint8_t* bytes;
    DWORD count;
  } parts[] = {{block, kHdrCacheCrc}, {crc, 4}, {block + kHdrCacheCrc + 4, static_cast<DWORD>(size - kHdrCacheCrc - 4)}};
  bool written = true;
  for (const auto& part : parts) {
    DWORD done = 0;
    written = written && WriteFile(file, part.bytes, part.count, &done, nullptr) && done == part.count;
  }
  written = written && FlushFileBuffers(file) && SetFileTime(file, nullptr, nullptr, &dataTime);
  return CloseHandle(file) && written;
}

}  // namespace

uint32_t DescriptionBlockCrc(const uint8_t* block, size_t size) {
  static constexpr uint8_t kZero[4] = {};
  if (block == nullptr || size < kHdrCacheCrc + 4) return 0;
  uint32_t crc = 0xFFFFFFFFu;
  crc = CrcUpdate(crc, block, kHdrCacheCrc);
  crc = CrcUpdate(crc, kZero, 4);
  crc = CrcUpdate(crc, block + kHdrCacheCrc + 4, size - kHdrCacheCrc - 4);
  return crc ^ 0xFFFFFFFFu;
}

int MakeBcsFileName(WCHAR* out, const WCHAR* dataFile) {
  if (out == nullptr) return 0;
  out[0] = 0;
  if (dataFile == nullptr) return 0;
  size_t length = 0;
  size_t dot = 0;
  bool hasDot = false;
  for (; dataFile[length] != 0; ++length) {
    if (length >= MAX_PATH) return 0;
    // Only a dot of the file name itself counts: a folder's is forgotten
    // at the next separator.
    if (dataFile[length] == u'\\' || dataFile[length] == u'/') hasDot = false;
    if (dataFile[length] == u'.') {
      dot = length;
      hasDot = true;
    }
  }
  size_t stem = hasDot ? dot + 1 : length + 1;
  if (stem + kCacheExtensionChars >= MAX_PATH) return 0;
  std::memcpy(out, dataFile, (hasDot ? stem : length) * sizeof(WCHAR));
  if (!hasDot) out[length] = u'.';
  std::memcpy(out + stem, kCacheExtension, (kCacheExtensionChars + 1) * sizeof(WCHAR));
  return 1;
}

bool GetDataFileTime(const WCHAR* dataFile, FILETIME* time) {
  return dataFile != nullptr && time != nullptr && ReadWriteTime(dataFile, time);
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
  if (length > kDescHeaderSize && LoadU32(view, kHdrTotalSize) == length &&
      LoadU32(view, kHdrCacheCrc) == DescriptionBlockCrc(view, length)) {
    block = static_cast<uint8_t*>(AllocZero(length));
    if (block != nullptr) {
      std::memcpy(block, view, length);
      StoreU32(block, kHdrCacheCrc, 0);
      *size = length;
    }
  }
  UnmapViewOfFile(view);
  return block;
}

int WriteBcsFile(const uint8_t* block, const WCHAR* dataFile, const FILETIME& dataTime) {
  WCHAR cacheFile[MAX_PATH];
  WCHAR tempFile[MAX_PATH];
  if (block == nullptr || !MakeBcsFileName(cacheFile, dataFile) || !MakeTempName(tempFile, cacheFile)) return 0;
  uint32_t size = LoadU32(block, kHdrTotalSize);
  if (size <= kDescHeaderSize) return 0;
  if (!WriteCacheFile(tempFile, block, size, dataTime) || !MoveFileExW(tempFile, cacheFile, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(tempFile);
    return 0;
  }
  return 1;
}

void DeleteBcsFile(const WCHAR* dataFile) {
  WCHAR cacheFile[MAX_PATH];
  if (MakeBcsFileName(cacheFile, dataFile)) DeleteFileW(cacheFile);
}
