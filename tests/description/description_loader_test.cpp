// Loading descriptions for printers of the stand-in spooler, with the
// compile counter and the origin the list records:
// - The first load compiles and writes the .BCS (the stored block byte for
//   byte, with its CRC-32 at offset 36); a later process (after
//   FreeAllDescriptions) takes the cache without compiling.
// - Cache table: only the data file's own time is taken, newer and older
//   are not; a size field off by one or a cut file is ignored and
//   rewritten. A data file replaced by another with an older time and the
//   same version is compiled again.
// - Version table: the driver's version writes a cache; another version,
//   a trailing blank, quotes or no version write none and delete an
//   existing cache; letter case does not count. With two versions in the
//   file the first counts for both the cache check and the image.
// - Extensionless data files of one name in two dotted folders get a
//   cache each, inside their folders.
// - Two data files of one name in two folders give two images; the same
//   path in other letter case gives the same one.
// - Hostile caches (table, each with its CRC made right), one bit flipped at positions spread over the
//   whole block, and seeded byte flips: the load deletes the damaged file,
//   compiles, writes the sound cache again, and contexts work on the
//   image.
// - Memory: each allocation of a compile failing in turn either fails it
//   with no cache written, or gives the unfailed compile's image and cache
//   byte for byte.
// - Threads loading one data file at once, with and without the mutex,
//   get one image from one compile.
// - Contexts of kinds 0 to 3 share the image; detach frees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "context/context.h"
#include "library/context_open.h"
#include "context/library_memory.h"
#include "description/description_cache.h"
#include "support/description_fixture.h"
#include "description/description_layout.h"
#include "description/description_list.h"
#include "description/description_loader.h"
#include "description/description_query.h"
#include "context/model.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/windows.h"

namespace {

using Bytes = std::string;

constexpr uint64_t kDataTime = 132000000000000000ull;  // a day of 2019

Bytes ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes SampleText(const std::string& versionLine = "*FileVersion: 7.89\n") {
  Bytes text = ReadHostFile(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD");
  size_t at = text.find("*FileVersion: 7.89\n");
  if (at != Bytes::npos) text.replace(at, 19, versionLine);
  return text;
}

void SetWriteTime(const std::u16string& path, uint64_t time) {
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME t = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &t));
  CloseHandle(file);
}

class DescriptionLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeAllDescriptions();
    folder_ = standin::DriverFolder();
  }
  void TearDown() override {
    FreeAllDescriptions();
    for (HANDLE handle : handles_) ClosePrinter(handle);
  }

  std::u16string DataPath(const std::u16string& dataFile) const { return folder_ + dataFile; }
  std::string Host(const std::u16string& path) const { return standin::HostPathOf(path); }
  bool Exists(const std::u16string& path) const { return std::filesystem::exists(Host(path)); }

  void WriteDataFile(const std::u16string& dataFile, const Bytes& text) {
    std::filesystem::path host = Host(DataPath(dataFile));
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary | std::ios::trunc) << text;
    SetWriteTime(DataPath(dataFile), kDataTime);
  }
  void WriteCache(const std::u16string& cacheFile, const Bytes& bytes) {
    std::ofstream(Host(DataPath(cacheFile)), std::ios::binary | std::ios::trunc) << bytes;
    SetWriteTime(DataPath(cacheFile), kDataTime);
  }
  Bytes ReadCache(const std::u16string& cacheFile) const { return ReadHostFile(Host(DataPath(cacheFile))); }

  // A driver whose data file (in the driver folder) holds `text`, and an
  // open printer of it.
  HANDLE AddPrinter(const std::u16string& dataFile, const Bytes& text) {
    WriteDataFile(dataFile, text);
    std::u16string suffix = std::u16string(1, static_cast<char16_t>(u'A' + handles_.size()));
    standin::DriverSetup driver;
    driver.name = u"ZANTO Test " + suffix;
    driver.driverFile = u"ZTAEE100.DLL";
    driver.configFile = u"ZTAEE130.DLL";
    driver.dataFile = dataFile;
    standin::PrinterSetup printer;
    printer.name = u"Printer " + suffix;
    printer.driver = driver.name;
    HANDLE handle = nullptr;
    if (!standin::AddDriver(driver) || !standin::AddPrinter(printer) ||
        !OpenPrinterW(printer.name.data(), &handle, nullptr))
      return nullptr;
    handles_.push_back(handle);
    return handle;
  }

  // Loads through a context that carries what LoadDescription reads: the
  // printer handle, the mutex flag and the model's driver version.
  static const DescriptionImage* Load(HANDLE printer, bool mutex = true, const char16_t* driverVersion = u"7.89") {
    ModelRecord model = *GetModelRecord();
    model.fields[kModelDriverVersionText].text = driverVersion;
    auto work = std::make_unique<ContextWorkArea>();
    work->mutexFlag = mutex ? 1 : 0;
    SettingsContext context = {};
    context.printer = printer;
    context.printer2 = printer;
    context.model = &model;
    context.work = work.get();
    return LoadDescription(&context);
  }

  // Loads and checks where the image came from.
  const DescriptionImage* LoadExpecting(HANDLE printer, uint32_t origin, const char* why,
                                        const char16_t* driverVersion = u"7.89") {
    uint32_t compiles = GetDescriptionCompileCount();
    const DescriptionImage* image = Load(printer, true, driverVersion);
    EXPECT_NE(image, nullptr) << why;
    EXPECT_EQ(GetDescriptionOrigin(image), origin) << why;
    EXPECT_EQ(GetDescriptionCompileCount() - compiles, origin == kDescriptionCompiled ? 1u : 0u) << why;
    return image;
  }

  std::u16string folder_;
  std::vector<HANDLE> handles_;
  standin::TempWorld world_;
};

TEST_F(DescriptionLoaderTest, FirstLoadWritesTheCacheAndALaterProcessTakesIt) {
  HANDLE printer = AddPrinter(u"ZTAEE1.XPD", SampleText());
  ASSERT_NE(printer, nullptr);
  const DescriptionImage* compiled = LoadExpecting(printer, kDescriptionCompiled, "first load");
  ASSERT_NE(compiled, nullptr);
  EXPECT_EQ(Load(printer), compiled);
  std::string graph = descfixture::DumpImage(DescriptionBytes(compiled));
  // The cache is the block before relocation, as long as its size field.
  Bytes cache = ReadCache(u"ZTAEE1.BCS");
  ASSERT_GT(cache.size(), kDescHeaderSize);
  EXPECT_EQ(LoadU32(reinterpret_cast<const uint8_t*>(cache.data()), kHdrTotalSize), cache.size());
  std::vector<uint8_t> stored = descfixture::StoredBlock(SampleText(), nullptr);
  auto* bytes = reinterpret_cast<uint8_t*>(cache.data());
  EXPECT_EQ(LoadU32(bytes, kHdrCacheCrc), DescriptionBlockCrc(bytes, cache.size()));
  StoreU32(bytes, kHdrCacheCrc, 0);
  EXPECT_EQ(cache, Bytes(stored.begin(), stored.end()));

  FreeAllDescriptions();
  const DescriptionImage* cached = LoadExpecting(printer, kDescriptionFromCache, "later process");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(descfixture::DumpImage(DescriptionBytes(cached)), graph);
  EXPECT_EQ(CountLoadedDescriptions(), 1u);
}

TEST_F(DescriptionLoaderTest, CacheTimesAndSizes) {
  struct CacheCase {
    const char* name;
    std::function<void(Bytes&)> change;
    int64_t timeOffset;
    bool taken;
  };
  const CacheCase cases[] = {
      {"same time", [](Bytes&) {}, 0, true},
      {"newer", [](Bytes&) {}, 10000000, false},
      {"older", [](Bytes&) {}, -10000000, false},
      {"size field off by one",
       [](Bytes& b) { StoreU32(reinterpret_cast<uint8_t*>(b.data()), kHdrTotalSize, b.size() + 1); }, 0, false},
      {"cut file", [](Bytes& b) { b.resize(b.size() - 1); }, 0, false},
  };
  HANDLE printer = AddPrinter(u"ZTAEE1.XPD", SampleText());
  ASSERT_NE(printer, nullptr);
  ASSERT_NE(LoadExpecting(printer, kDescriptionCompiled, "first load"), nullptr);
  const Bytes sound = ReadCache(u"ZTAEE1.BCS");
  for (const CacheCase& c : cases) {
    FreeAllDescriptions();
    Bytes bytes = sound;
    c.change(bytes);
    WriteCache(u"ZTAEE1.BCS", bytes);
    SetWriteTime(DataPath(u"ZTAEE1.BCS"), kDataTime + c.timeOffset);
    LoadExpecting(printer, c.taken ? kDescriptionFromCache : kDescriptionCompiled, c.name);
    // A cache that was not taken is replaced by a sound one.
    EXPECT_EQ(ReadCache(u"ZTAEE1.BCS"), c.taken ? bytes : sound) << c.name;
  }
}

TEST_F(DescriptionLoaderTest, VersionsDecideTheCache) {
  struct VersionCase {
    const char* name;
    const char* versionLine;
    const char16_t* driverVersion;
    bool plantedTaken;  // the cache of a "7.89" file is taken
    bool cacheAfter;    // a cache exists after the first load
  };
  const VersionCase cases[] = {
      {"driver version", "*FileVersion: 7.89\n", u"7.89", true, true},
      {"older version", "*FileVersion: 7.88\n", u"7.89", false, false},
      {"letter case", "*FileVersion: v7.89\n", u"V7.89", false, true},
      {"trailing blank", "*FileVersion: 7.89 \n", u"7.89", false, false},
      {"quoted", "*FileVersion: \"7.89\"\n", u"7.89", false, false},
      {"no version", "", u"7.89", false, false},
  };
  HANDLE printer = AddPrinter(u"ZTAEE1.XPD", SampleText());
  ASSERT_NE(printer, nullptr);
  ASSERT_NE(LoadExpecting(printer, kDescriptionCompiled, "first load"), nullptr);
  const Bytes planted = ReadCache(u"ZTAEE1.BCS");
  for (const VersionCase& c : cases) {
    FreeAllDescriptions();
    WriteDataFile(u"ZTAEE1.XPD", SampleText(c.versionLine));
    WriteCache(u"ZTAEE1.BCS", planted);
    LoadExpecting(printer, c.plantedTaken ? kDescriptionFromCache : kDescriptionCompiled, c.name, c.driverVersion);
    EXPECT_EQ(Exists(DataPath(u"ZTAEE1.BCS")), c.cacheAfter) << c.name;
    FreeAllDescriptions();
    LoadExpecting(printer, c.cacheAfter ? kDescriptionFromCache : kDescriptionCompiled, c.name, c.driverVersion);
  }
}

TEST_F(DescriptionLoaderTest, ReplacedDataFileWithAnOlderTimeIsCompiledAgain) {
  HANDLE printer = AddPrinter(u"ZTAEE1.XPD", SampleText());
  ASSERT_NE(printer, nullptr);
  ASSERT_NE(LoadExpecting(printer, kDescriptionCompiled, "first load"), nullptr);
  const Bytes first = ReadCache(u"ZTAEE1.BCS");
  FreeAllDescriptions();
  // An installer puts a changed file of the same version in place and
  // keeps its original, older time.
  Bytes changed = SampleText();
  changed.replace(changed.find("\"ZTAEC1US.DLL\""), 14, "\"ZTAEC1XX.DLL\"");
  WriteDataFile(u"ZTAEE1.XPD", changed);
  SetWriteTime(DataPath(u"ZTAEE1.XPD"), kDataTime - 10000000);
  const DescriptionImage* image = LoadExpecting(printer, kDescriptionCompiled, "replaced file");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(LoadLink(DescriptionBytes(image), kHdrUiResDllName))),
            u"ZTAEC1XX.DLL");
  EXPECT_NE(ReadCache(u"ZTAEE1.BCS"), first);
  FreeAllDescriptions();
  LoadExpecting(printer, kDescriptionFromCache, "after the new cache");
}

TEST_F(DescriptionLoaderTest, TwoVersionStatementsTheFirstCounts) {
  HANDLE printer = AddPrinter(u"ZTAEE1.XPD", SampleText("*FileVersion: 7.89\n*FileVersion: 7.90\n"));
  ASSERT_NE(printer, nullptr);
  const DescriptionImage* image = LoadExpecting(printer, kDescriptionCompiled, "first load");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(DescriptionBytes(image))), u"7.89");
  for (int round = 0; round < 2; ++round) {
    FreeAllDescriptions();
    LoadExpecting(printer, kDescriptionFromCache, "later load");
  }
}

TEST_F(DescriptionLoaderTest, ExtensionlessDataFilesInDottedFoldersGetACacheEach) {
  HANDLE first = AddPrinter(u"x.1\\A", SampleText());
  Bytes other = SampleText();
  other.replace(other.find("\"ZTAEC1US.DLL\""), 14, "\"ZTAEC1XX.DLL\"");
  HANDLE second = AddPrinter(u"x.2\\A", other);
  ASSERT_NE(second, nullptr);
  LoadExpecting(first, kDescriptionCompiled, "first file");
  LoadExpecting(second, kDescriptionCompiled, "second file");
  EXPECT_TRUE(Exists(DataPath(u"x.1\\A.BCS")));
  EXPECT_TRUE(Exists(DataPath(u"x.2\\A.BCS")));
  EXPECT_FALSE(Exists(DataPath(u"x.BCS")));
  EXPECT_NE(ReadCache(u"x.1\\A.BCS"), ReadCache(u"x.2\\A.BCS"));
  FreeAllDescriptions();
  LoadExpecting(first, kDescriptionFromCache, "first file again");
  LoadExpecting(second, kDescriptionFromCache, "second file again");
}

TEST_F(DescriptionLoaderTest, SameNameInTwoFolders) {
  HANDLE oldDriver = AddPrinter(u"old\\ZTAEE1.XPD", SampleText("*FileVersion: 7.88\n"));
  HANDLE newDriver = AddPrinter(u"new\\ZTAEE1.XPD", SampleText());
  HANDLE otherCase = AddPrinter(u"NEW\\ztaee1.xpd", SampleText());
  ASSERT_NE(otherCase, nullptr);
  const DescriptionImage* oldImage = Load(oldDriver);
  const DescriptionImage* newImage = Load(newDriver);
  ASSERT_NE(oldImage, nullptr);
  ASSERT_NE(newImage, nullptr);
  EXPECT_NE(oldImage, newImage);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(DescriptionBytes(oldImage))), u"7.88");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(DescriptionBytes(newImage))), u"7.89");
  EXPECT_EQ(Load(otherCase), newImage);
  EXPECT_EQ(CountLoadedDescriptions(), 2u);
}

// Offsets into the stored block of the sample.
struct SampleOffsets {
  uint64_t paper;  // the node of item 8
  uint64_t flag;   // the first "Boolean" node
  uint64_t group;  // the first rule group
  uint64_t jobStart;  // the first node of JobStart
};

SampleOffsets Locate(const Bytes& b) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.data());
  SampleOffsets at = {};
  at.paper = LoadU64(p, DescItemSlotOffset(8));
  for (uint64_t n = LoadU64(p, kHdrItemList); n != 0 && at.flag == 0; n = LoadU64(p, n + kNodeNext)) {
    if (LoadU16(p, n + kNodeUiType) == kUiBoolean && LoadU64(p, n + kNodeOptions) != 0) at.flag = n;
  }
  at.group = LoadU64(p, kHdrRuleGroups);
  at.jobStart = LoadU64(p, LoadU64(p, kHdrCommandGroups) + kBlkThen);
  return at;
}

void Set64(Bytes& b, uint64_t at, uint64_t value) { StoreU64(reinterpret_cast<uint8_t*>(b.data()), at, value); }
uint64_t Get64(const Bytes& b, uint64_t at) { return LoadU64(reinterpret_cast<const uint8_t*>(b.data()), at); }

TEST_F(DescriptionLoaderTest, HostileCachesAreDeletedAndCompiledAgain) {
  HANDLE printer = AddPrinter(u"ZTAEE1.XPD", SampleText());
  ASSERT_NE(printer, nullptr);
  ASSERT_NE(LoadExpecting(printer, kDescriptionCompiled, "first load"), nullptr);
  const Bytes sound = ReadCache(u"ZTAEE1.BCS");
  const SampleOffsets at = Locate(sound);
  ASSERT_NE(at.paper * at.flag * at.group * at.jobStart, 0u);
  struct HostileCase {
    const char* name;
    std::function<void(Bytes&)> damage;
  };
  const HostileCase cases[] = {
      {"offset past the end", [&](Bytes& b) { Set64(b, at.paper + kNodeOptions, b.size() + 8); }},
      {"untagged rule link", [&](Bytes& b) { Set64(b, at.group + kCbOptions, Get64(b, at.group + kCbOptions) >> 4); }},
      {"tag alone as action list", [&](Bytes& b) { Set64(b, at.group + kCbActions, 1); }},
      {"tag alone as second action list", [&](Bytes& b) { Set64(b, at.group + kCbActions2, 1); }},
      {"list cycle",
       [&](Bytes& b) {
         uint64_t last = Get64(b, kHdrItemList);
         while (Get64(b, last + kNodeNext) != 0) last = Get64(b, last + kNodeNext);
         Set64(b, last + kNodeNext, Get64(b, kHdrItemList));
       }},
      {"unterminated text at the block end",
       [&](Bytes& b) {
         uint64_t end = b.size();
         b.append(8, 'A');
         StoreU32(reinterpret_cast<uint8_t*>(b.data()), kHdrTotalSize, static_cast<uint32_t>(b.size()));
         Set64(b, Get64(b, at.paper + kNodeOptions) + kOptText, end);
       }},
      {"font count beyond the block",
       [&](Bytes& b) { StoreU32(reinterpret_cast<uint8_t*>(b.data()), kHdrDeviceFontCount, 0x10000000); }},
      {"command kind 9", [&](Bytes& b) { Set64(b, at.jobStart + kCnKind, 9); }},
      {"options on an unknown UI type",
       [&](Bytes& b) { StoreU16(reinterpret_cast<uint8_t*>(b.data()), at.flag + kNodeUiType, 0x0005); }},
      {"size field matching a truncated file",
       [&](Bytes& b) {
         b.resize(b.size() - 64);
         StoreU32(reinterpret_cast<uint8_t*>(b.data()), kHdrTotalSize, static_cast<uint32_t>(b.size()));
       }},
  };
  for (const HostileCase& c : cases) {
    FreeAllDescriptions();
    Bytes bytes = sound;
    c.damage(bytes);
    // The CRC made right again, so that only the structural check stands
    // between the damage and the readers.
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    StoreU32(p, kHdrCacheCrc, 0);
    StoreU32(p, kHdrCacheCrc, DescriptionBlockCrc(p, bytes.size()));
    WriteCache(u"ZTAEE1.BCS", bytes);
    const DescriptionImage* image = LoadExpecting(printer, kDescriptionCompiled, c.name);
    EXPECT_EQ(ReadCache(u"ZTAEE1.BCS"), sound) << c.name;
    SettingsContext* context = CreateSettingsContext(printer, printer, nullptr, 1, kModeExc, 0, nullptr);
    ASSERT_NE(context, nullptr) << c.name;
    EXPECT_EQ(context->description, image) << c.name;
    EXPECT_NE(FindImageItemNode(DescriptionBytes(context->description), 8), nullptr) << c.name;
    ReleaseSettingsContext(context, kCloseFree);
  }

  // One bit flipped anywhere in the block: positions spread over all of
  // it, the CRC field and the last byte among them; then seeded flips.
  std::vector<size_t> positions = {0, kHdrCacheCrc, kHdrCacheCrc + 3, kHdrTotalSize, sound.size() - 1};
  for (size_t at = 7; at < sound.size(); at += sound.size() / 48) positions.push_back(at);
  std::mt19937 random(117);
  for (size_t i = 0; i < positions.size() + 24; ++i) {
    FreeAllDescriptions();
    Bytes bytes = sound;
    if (i < positions.size()) {
      bytes[positions[i]] ^= static_cast<char>(1u << (i % 8));
    } else {
      for (size_t n = 0; n < 1 + i % 3; ++n) bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
    }
    WriteCache(u"ZTAEE1.BCS", bytes);
    const DescriptionImage* image = LoadExpecting(printer, kDescriptionCompiled, "a flipped bit");
    ASSERT_NE(image, nullptr) << i;
    EXPECT_FALSE(descfixture::DumpImage(DescriptionBytes(image)).empty());
    EXPECT_EQ(ReadCache(u"ZTAEE1.BCS"), sound) << i;
  }
}

TEST_F(DescriptionLoaderTest, EveryAllocationOfACompileFailingInTurn) {
  WriteDataFile(u"SMALL.XPD", ReadHostFile(std::string(TPLX_SOURCE_DIR) + "/tests/description/fixtures/SMALL.XPD"));
  const std::u16string path = DataPath(u"SMALL.XPD");
  DescriptionImage* reference = CompileDescription(nullptr, path.c_str(), true);
  ASSERT_NE(reference, nullptr);
  const std::string graph = descfixture::DumpImage(DescriptionBytes(reference));
  FreeMem(reference);
  const Bytes cache = ReadCache(u"SMALL.BCS");
  ASSERT_GT(cache.size(), kDescHeaderSize);
  std::filesystem::remove(Host(DataPath(u"SMALL.BCS")));
  const size_t baseline = standin::LiveAllocations();
  const uint64_t before = standin::AllocationCount();
  FreeMem(CompileDescription(nullptr, path.c_str(), true));
  const int requests = static_cast<int>(standin::AllocationCount() - before);
  ASSERT_GT(requests, 15);
  int failed = 0;
  for (int k = 0; k < requests; ++k) {
    std::filesystem::remove(Host(DataPath(u"SMALL.BCS")));
    standin::FailAllocations(k, 1);
    DescriptionImage* image = CompileDescription(nullptr, path.c_str(), true);
    standin::FailAllocations(-1, 0);
    if (image == nullptr) {
      ++failed;
      EXPECT_FALSE(Exists(DataPath(u"SMALL.BCS"))) << "failing request " << k;
    } else {
      EXPECT_EQ(descfixture::DumpImage(DescriptionBytes(image)), graph) << "failing request " << k;
      EXPECT_EQ(ReadCache(u"SMALL.BCS"), cache) << "failing request " << k;
      FreeMem(image);
    }
    EXPECT_EQ(standin::LiveAllocations(), baseline) << "failing request " << k;
  }
  EXPECT_GT(failed, 0);
}

TEST_F(DescriptionLoaderTest, ThreadsGetOneImageFromOneCompile) {
  HANDLE printer = AddPrinter(u"ZTAEE1.XPD", SampleText());
  ASSERT_NE(printer, nullptr);
  constexpr int kThreads = 8;
  uint32_t compiles = GetDescriptionCompileCount();
  std::vector<const DescriptionImage*> images(kThreads, nullptr);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      images[i] = Load(printer, i % 2 == 0);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(GetDescriptionCompileCount() - compiles, 1u);
  EXPECT_EQ(CountLoadedDescriptions(), 1u);
  ASSERT_NE(images[0], nullptr);
  for (const DescriptionImage* image : images) EXPECT_EQ(image, images[0]);
}

TEST_F(DescriptionLoaderTest, ContextsShareTheImageUntilDetach) {
  HANDLE printer = AddPrinter(u"ZTAEE1.XPD", SampleText());
  ASSERT_NE(printer, nullptr);
  size_t baseline = standin::LiveAllocations();
  std::vector<SettingsContext*> contexts;
  for (uint16_t kind = 0; kind <= 4; ++kind) {
    contexts.push_back(CreateSettingsContext(printer, printer, nullptr, 0x300 | kind, kModeExc, 0, nullptr));
    ASSERT_NE(contexts.back(), nullptr) << kind;
  }
  ASSERT_NE(contexts[0]->description, nullptr);
  for (uint16_t kind = 1; kind <= 3; ++kind) EXPECT_EQ(contexts[kind]->description, contexts[0]->description);
  EXPECT_EQ(contexts[4]->description, nullptr);
  for (SettingsContext* context : contexts) ReleaseSettingsContext(context, kCloseFree);
  EXPECT_EQ(CountLoadedDescriptions(), 1u);
  DetachSettingsLibrary();
  AttachSettingsLibrary();
  EXPECT_EQ(CountLoadedDescriptions(), 0u);
  EXPECT_EQ(standin::LiveAllocations(), baseline);
}

}  // namespace
