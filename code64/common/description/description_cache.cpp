// Reading, writing and deleting the .BCS cache of a compiled description.
#include "description/description_cache.h"

#include <array>
#include <bit>
#include <cstring>


#include "context/library_memory.h"
#include "description/description_layout.h"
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

uint32_t CrcUpdateByTable(uint32_t crc, const uint8_t* bytes, size_t count) {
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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TPLX_CRC_BY_CARRYLESS 1

// 128-bit lanes as the compiler's vector types: two 64-bit halves or four
// 32-bit quarters, low first.
typedef long long LaneHalves __attribute__((vector_size(16)));
typedef unsigned LaneQuarters __attribute__((vector_size(16)));

// With AVX the products take three operands, so no lane is copied before
// it is multiplied.
#define TPLX_CARRYLESS __attribute__((target("pclmul,avx")))

// The carry-less product of one half of `a` and one half of `b`: the low
// bit of `which` picks a's half, bit 4 b's.
#define TPLX_CLMUL(a, b, which) __builtin_ia32_pclmulqdq128((a), (b), (which))

TPLX_CARRYLESS inline LaneHalves LoadLane(const uint8_t* p) {
  LaneHalves lane;
  std::memcpy(&lane, p, sizeof lane);
  return lane;
}

// One lane folded forward by the distance its constants stand for, and
// the next 16 bytes added.
TPLX_CARRYLESS inline LaneHalves FoldLane(LaneHalves lane, LaneHalves k, LaneHalves next) {
  return TPLX_CLMUL(lane, k, 0x00) ^ TPLX_CLMUL(lane, k, 0x11) ^ next;
}

TPLX_CARRYLESS inline LaneHalves Quarters(unsigned a, unsigned b, unsigned c, unsigned d) {
  return std::bit_cast<LaneHalves>(LaneQuarters{a, b, c, d});
}

TPLX_CARRYLESS inline LaneQuarters AsQuarters(LaneHalves lane) { return std::bit_cast<LaneQuarters>(lane); }

// The same CRC by carry-less multiplication: four lanes are folded forward
// over 64 bytes per step, then into one lane, then reduced to 32 bits
// (Barrett). The constants are powers of x modulo the polynomial, in the
// bit-reflected order of the register. Takes whole 16-byte steps of at
// least 64 bytes; returns how many bytes it took.
TPLX_CARRYLESS size_t CrcFoldCarryless(uint32_t* crc, const uint8_t* bytes, size_t count) {
  if (count < 64) return 0;
  const LaneHalves k1k2 = {0x0154442bd4, 0x01c6e41596};
  const LaneHalves k3k4 = {0x01751997d0, 0x00ccaa009e};
  const LaneHalves k5 = {0x0163cd6124, 0};
  const LaneHalves poly = {0x01db710641, 0x01f7011641};
  const LaneHalves low32 = {0xFFFFFFFF, 0xFFFFFFFF};
  LaneHalves x1 = LoadLane(bytes) ^ Quarters(*crc, 0, 0, 0);
  LaneHalves x2 = LoadLane(bytes + 16);
  LaneHalves x3 = LoadLane(bytes + 32);
  LaneHalves x4 = LoadLane(bytes + 48);
  size_t done = 64;
  for (; count - done >= 64; done += 64) {
    x1 = FoldLane(x1, k1k2, LoadLane(bytes + done));
    x2 = FoldLane(x2, k1k2, LoadLane(bytes + done + 16));
    x3 = FoldLane(x3, k1k2, LoadLane(bytes + done + 32));
    x4 = FoldLane(x4, k1k2, LoadLane(bytes + done + 48));
  }
  x1 = FoldLane(x1, k3k4, x2);
  x1 = FoldLane(x1, k3k4, x3);
  x1 = FoldLane(x1, k3k4, x4);
  for (; count - done >= 16; done += 16) x1 = FoldLane(x1, k3k4, LoadLane(bytes + done));
  // 128 bits to 64: the low half folded onto the high one.
  LaneHalves high = {x1[1], 0};
  x1 = high ^ TPLX_CLMUL(x1, k3k4, 0x10);
  // 64 bits to 32.
  LaneQuarters q = AsQuarters(x1);
  x1 = Quarters(q[1], q[2], q[3], 0) ^ TPLX_CLMUL(x1 & low32, k5, 0x00);
  // Barrett reduction to the 32-bit register.
  LaneHalves t = TPLX_CLMUL(x1 & low32, poly, 0x10);
  t = TPLX_CLMUL(t & low32, poly, 0x00);
  *crc = AsQuarters(x1 ^ t)[1];
  return done;
}

bool HasCarrylessMultiply() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("avx");
  return has;
}
#endif

// The register after `count` more bytes: large runs by carry-less
// multiplication where the processor has it, the rest by the tables.
uint32_t CrcUpdate(uint32_t crc, const uint8_t* bytes, size_t count) {
#ifdef TPLX_CRC_BY_CARRYLESS
  if (count >= 64 && HasCarrylessMultiply()) {
    size_t done = CrcFoldCarryless(&crc, bytes, count);
    bytes += done;
    count -= done;
  }
#endif
  return CrcUpdateByTable(crc, bytes, count);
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

// Deletes the temporaries of earlier writes of the cache that were never
// renamed: their writers died midway. Cache writes run under the library
// mutex, so none is at work; should one be (a context opened without the
// mutex), losing its temporary costs it only this cache write.
void RemoveCacheTemporaries(const WCHAR* cacheFile) {
  size_t length = 0;
  while (cacheFile[length] != 0) ++length;
  if (length + 4 >= MAX_PATH) return;
  WCHAR pattern[MAX_PATH];
  std::memcpy(pattern, cacheFile, length * sizeof(WCHAR));
  std::memcpy(pattern + length, kTempMark, 2 * sizeof(WCHAR));
  pattern[length + 2] = u'*';
  pattern[length + 3] = 0;
  size_t folder = length;
  while (folder > 0 && cacheFile[folder - 1] != u'\\' && cacheFile[folder - 1] != u'/') --folder;
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    size_t nameLength = 0;
    while (found.cFileName[nameLength] != 0) ++nameLength;
    // Only names this module makes: the cache's name and the mark followed
    // by the two ids.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        nameLength != length - folder + kTempSuffixChars || folder + nameLength >= MAX_PATH) {
      continue;
    }
    WCHAR path[MAX_PATH];
    std::memcpy(path, cacheFile, folder * sizeof(WCHAR));
    std::memcpy(path + folder, found.cFileName, (nameLength + 1) * sizeof(WCHAR));
    DeleteFileW(path);
  } while (FindNextFileW(find, &found));
  FindClose(find);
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

uint8_t* LoadBcsFile(const WCHAR* dataFile, const FILETIME& dataTime, uint32_t* size) {
  if (size != nullptr) *size = 0;
  WCHAR cacheFile[MAX_PATH];
  if (size == nullptr || !MakeBcsFileName(cacheFile, dataFile)) return nullptr;
  HANDLE file = OpenForReading(cacheFile);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  // Writing stamps the cache with the data file's time, so any other time
  // means the data file was replaced since, whether by a newer or an older
  // one. The file stays open, writers shut out, while its time, length and
  // bytes are read.
  FILETIME cacheTime = {};
  DWORD length = GetFileSize(file, nullptr);
  uint8_t* block = nullptr;
  if (GetFileTime(file, nullptr, nullptr, &cacheTime) && CompareFileTime(&cacheTime, &dataTime) == 0 &&
      length != INVALID_FILE_SIZE && length > kDescHeaderSize) {
    // Every byte is read into it before it is used.
    block = static_cast<uint8_t*>(AllocUninit(length));
  }
  DWORD read = 0;
  bool whole = block != nullptr && ReadFile(file, block, length, &read, nullptr) && read == length;
  CloseHandle(file);
  if (whole && LoadU32(block, kHdrTotalSize) == length && LoadU32(block, kHdrCacheCrc) == DescriptionBlockCrc(block, length)) {
    StoreU32(block, kHdrCacheCrc, 0);
    *size = length;
    return block;
  }
  FreeMem(block);
  return nullptr;
}

int WriteBcsFile(const uint8_t* block, const WCHAR* dataFile, const FILETIME& dataTime) {
  WCHAR cacheFile[MAX_PATH];
  WCHAR tempFile[MAX_PATH];
  if (block == nullptr || !MakeBcsFileName(cacheFile, dataFile) || !MakeTempName(tempFile, cacheFile)) return 0;
  uint32_t size = LoadU32(block, kHdrTotalSize);
  if (size <= kDescHeaderSize) return 0;
  RemoveCacheTemporaries(cacheFile);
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
