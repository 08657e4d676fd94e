// The .BCS cache file:
// - Cache names (table): the file name's extension replaced; a dot in a
//   folder name does not count, so an extensionless data file gets ".BCS"
//   appended inside its own folder; a name that does not fit is refused.
// - Reading (table): a cache is taken only with the data file's very
//   last-write time (newer and older are both stale), a length above
//   16,360 equal to its size field, and the CRC-32 of its block in the
//   header's field at offset 36 (read back as zero); the data file must
//   exist.
// - Writing stores as many bytes as the size field says with the CRC,
//   stamps the data file's time, replaces an existing file and leaves no
//   temporary file, its own or one a killed writer left; a write that cannot be made keeps the old cache.
//   Deleting a missing file is no error.
// - The block's CRC is the CRC-32 of its bytes with the field as zero, the
//   same at every length and alignment as a bit-by-bit reckoning.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <fstream>
#include <string>
#include <vector>

#include "description/description_cache.h"
#include "description/description_layout.h"
#include "context/library_memory.h"
#include "standin/world.h"
#include "win/windows.h"

namespace {

constexpr char16_t kDataFile[] = u"C:\\drv\\ZTAEE1.XPD";
constexpr char16_t kCacheFile[] = u"C:\\drv\\ZTAEE1.BCS";

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

void WriteWorldFile(const char16_t* path, const std::string& bytes) {
  std::filesystem::path host = standin::HostPathOf(path);
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadWorldFile(const char16_t* path) {
  std::ifstream in(standin::HostPathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WorldFileExists(const char16_t* path) { return std::filesystem::exists(standin::HostPathOf(path)); }

void SetWriteTime(const char16_t* path, uint64_t time) {
  HANDLE file = CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME t = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &t));
  CloseHandle(file);
}

// A block of `length` bytes whose size field says `sizeField`, with its
// CRC in place (or a wrong one).
std::string CacheBytes(uint32_t length, uint32_t sizeField, bool rightCrc = true) {
  std::string bytes(length, '\0');
  auto* b = reinterpret_cast<uint8_t*>(bytes.data());
  StoreU32(b, kHdrTotalSize, sizeField);
  bytes[length - 1] = 'E';
  StoreU32(b, kHdrCacheCrc, DescriptionBlockCrc(b, length) ^ (rightCrc ? 0u : 1u));
  return bytes;
}

TEST(DescriptionCache, CacheNames) {
  struct NameCase {
    const char16_t* dataFile;
    const char16_t* cacheFile;  // null: refused
  };
  // 259 characters and the terminator fill MAX_PATH.
  const std::u16string fits = u"C:\\" + std::u16string(252, u'x') + u".XPD";
  const std::u16string fitsCache = u"C:\\" + std::u16string(252, u'x') + u".BCS";
  const std::u16string tooLong = u"C:\\" + std::u16string(253, u'x') + u".XPD";
  const std::u16string noDotTooLong = u"C:\\" + std::u16string(253, u'x');
  const NameCase cases[] = {
      {u"C:\\drv\\ZTAEE1.XPD", u"C:\\drv\\ZTAEE1.BCS"},
      {u"C:\\drv\\ZTAEE1.X", u"C:\\drv\\ZTAEE1.BCS"},
      {u"C:\\drv\\ZTAEE1.", u"C:\\drv\\ZTAEE1.BCS"},
      {u"C:\\drv\\a.b.XPD", u"C:\\drv\\a.b.BCS"},
      {u"C:\\drv\\ZTAEE1", u"C:\\drv\\ZTAEE1.BCS"},
      {u"C:\\drv.v2\\A", u"C:\\drv.v2\\A.BCS"},
      {u"C:\\drv.v2\\A.XPD", u"C:\\drv.v2\\A.BCS"},
      {u"C:/x.1/A", u"C:/x.1/A.BCS"},
      {fits.c_str(), fitsCache.c_str()},
      {tooLong.c_str(), nullptr},
      {noDotTooLong.c_str(), nullptr},
  };
  for (const NameCase& c : cases) {
    WCHAR out[MAX_PATH] = u"junk";
    EXPECT_EQ(MakeBcsFileName(out, c.dataFile), c.cacheFile ? 1 : 0) << Narrow(c.dataFile);
    EXPECT_EQ(std::u16string(out), std::u16string(c.cacheFile ? c.cacheFile : u"")) << Narrow(c.dataFile);
  }
}

TEST(DescriptionCache, ReadingTakesCurrentCachesOfTheirOwnLengthAndCrc) {
  struct ReadCase {
    const char* name;
    bool cache;
    int64_t timeOffset;  // cache time minus data-file time, 100 ns
    uint32_t length;
    uint32_t sizeField;
    bool rightCrc;
    bool taken;
  };
  const ReadCase cases[] = {
      {"same time as the data file", true, 0, 16368, 16368, true, true},
      {"newer", true, 10000000, 16368, 16368, true, false},
      {"older by one tick", true, -1, 16368, 16368, true, false},
      {"size field one byte more", true, 0, 16368, 16369, true, false},
      {"size field one byte less", true, 0, 16368, 16367, true, false},
      {"no more than the header", true, 0, 16360, 16360, true, false},
      {"CRC of another block", true, 0, 16368, 16368, false, false},
      {"no cache", false, 0, 0, 0, true, false},
  };
  standin::TempWorld world;
  const uint64_t dataTime = 133000000000000000ull;
  for (const ReadCase& c : cases) {
    std::filesystem::remove(standin::HostPathOf(kCacheFile));
    WriteWorldFile(kDataFile, "*FileVersion: 7.89\n");
    SetWriteTime(kDataFile, dataTime);
    std::string bytes = c.cache ? CacheBytes(c.length, c.sizeField, c.rightCrc) : "";
    if (c.cache) {
      WriteWorldFile(kCacheFile, bytes);
      SetWriteTime(kCacheFile, dataTime + c.timeOffset);
    }
    uint32_t size = 7;
    FILETIME time = {};
    ASSERT_TRUE(GetDataFileTime(kDataFile, &time));
    uint8_t* block = LoadBcsFile(kDataFile, time, &size);
    EXPECT_EQ(block != nullptr, c.taken) << c.name;
    if (block != nullptr) {
      EXPECT_EQ(size, c.length) << c.name;
      StoreU32(reinterpret_cast<uint8_t*>(bytes.data()), kHdrCacheCrc, 0);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), bytes) << c.name;
    } else {
      EXPECT_EQ(size, 0u) << c.name;
    }
    FreeMem(block);
  }
  // Without its data file there is no time to read a cache by.
  std::filesystem::remove(standin::HostPathOf(kDataFile));
  FILETIME time = {};
  EXPECT_FALSE(GetDataFileTime(kDataFile, &time));
}

TEST(DescriptionCache, WritingAndDeleting) {
  standin::TempWorld world;
  const FILETIME dataTime = {0x12345678u, 0x01D80000u};
  WriteWorldFile(kDataFile, "*FileVersion: 7.89\n");
  WriteWorldFile(kCacheFile, std::string(40000, 'x'));
  // The temporary of a writer killed midway: the write sweeps it.
  WriteWorldFile(u"C:\\drv\\ZTAEE1.BCS.~0000FFFE00000001", std::string(100, 'h'));
  std::string block = CacheBytes(20000, 16400);
  StoreU32(reinterpret_cast<uint8_t*>(block.data()), kHdrCacheCrc, 0);
  EXPECT_EQ(WriteBcsFile(reinterpret_cast<const uint8_t*>(block.data()), kDataFile, dataTime), 1);
  std::string written = ReadWorldFile(kCacheFile);
  ASSERT_EQ(written.size(), 16400u);
  const auto* w = reinterpret_cast<const uint8_t*>(written.data());
  EXPECT_EQ(LoadU32(w, kHdrCacheCrc), DescriptionBlockCrc(w, written.size()));
  EXPECT_NE(LoadU32(w, kHdrCacheCrc), 0u);
  StoreU32(reinterpret_cast<uint8_t*>(written.data()), kHdrCacheCrc, 0);
  EXPECT_EQ(written, block.substr(0, 16400));
  HANDLE file = CreateFileW(kCacheFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME stamped = {};
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &stamped));
  CloseHandle(file);
  EXPECT_EQ(CompareFileTime(&stamped, &dataTime), 0);
  // Nothing but the data file and the cache is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(
                              std::filesystem::path(standin::HostPathOf(kCacheFile)).parent_path()),
                          std::filesystem::directory_iterator()),
            2);
  DeleteBcsFile(kDataFile);
  EXPECT_FALSE(WorldFileExists(kCacheFile));
  DeleteBcsFile(kDataFile);
  EXPECT_FALSE(WorldFileExists(kCacheFile));
}

TEST(DescriptionCache, AWriteThatCannotBeMadeKeepsTheOldCache) {
  standin::TempWorld world;
  const FILETIME dataTime = {1, 0x01D80000u};
  WriteWorldFile(kDataFile, "*FileVersion: 7.89\n");
  std::string old = CacheBytes(16400, 16400);
  WriteWorldFile(kCacheFile, old);
  std::string shortBlock = CacheBytes(16368, 16000);  // a size field without a body
  EXPECT_EQ(WriteBcsFile(reinterpret_cast<const uint8_t*>(shortBlock.data()), kDataFile, dataTime), 0);
  EXPECT_EQ(ReadWorldFile(kCacheFile), old);
  // A folder in the place of the cache cannot be replaced.
  std::filesystem::remove(standin::HostPathOf(kCacheFile));
  std::filesystem::create_directories(standin::HostPathOf(kCacheFile));
  std::string block = CacheBytes(16400, 16400);
  EXPECT_EQ(WriteBcsFile(reinterpret_cast<const uint8_t*>(block.data()), kDataFile, dataTime), 0);
  EXPECT_TRUE(std::filesystem::is_directory(standin::HostPathOf(kCacheFile)));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(
                              std::filesystem::path(standin::HostPathOf(kCacheFile)).parent_path()),
                          std::filesystem::directory_iterator()),
            2);
}

// CRC-32 bit by bit: the register shifted once per bit, without tables.
uint32_t BitwiseCrc(const uint8_t* bytes, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

TEST(DescriptionCache, BlockCrcIsTheCrc32OfTheBlockWithItsFieldZero) {
  std::mt19937 random(23);
  std::vector<uint8_t> bytes(70000);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  std::vector<size_t> lengths;
  for (size_t n = 40; n < 400; ++n) lengths.push_back(n);
  for (size_t n : {1023u, 1024u, 1025u, 4099u, 65536u, 69990u}) lengths.push_back(n);
  for (size_t start : {0u, 1u, 3u, 8u}) {
    for (size_t length : lengths) {
      std::vector<uint8_t> zeroed(bytes.begin() + start, bytes.begin() + start + length);
      StoreU32(zeroed.data(), kHdrCacheCrc, 0);
      EXPECT_EQ(DescriptionBlockCrc(bytes.data() + start, length), BitwiseCrc(zeroed.data(), length))
          << "start " << start << ", length " << length;
    }
  }
  EXPECT_EQ(DescriptionBlockCrc(bytes.data(), 39), 0u);
}

}  // namespace
