// The output module ZTAEC124.DLL as a rendering DLL uses it: loaded from a
// world's driver folder and called through GetProcAddress. Groups:
// - Jobs: a job's file holds exactly the bytes written, in order, whatever
//   the sizes of the writes; the journal lists every call with its handle.
// - Switches: a refused start gives no handle, a refused write stores
//   nothing and reports 0, a short write stores and reports fewer bytes.
// - Variants: each test build lacks just its entries; a module without
//   start entries still writes on the handle 0, to job 0's file.
// - Handles: a handle the module did not make is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "output_module.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "win/windows.h"

namespace {

using outputmodule::PFN_DrvSplPageOrDoc;
using outputmodule::PFN_DrvSplStartDoc;
using outputmodule::PFN_DrvSplWritePrinter;

// InstallModule puts each build at this path in the world, and LoadLibraryW loads it from there.
const char16_t kModulePath[] = u"C:\\drivers\\ZTAEC124.DLL";

// Reads the whole file in binary, so zero bytes and CR LF come back as written; a file that cannot
// be opened reads as empty.
std::string ReadWorldFile(const std::u16string& path) {
  std::ifstream in(standin::HostPathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> JournalLines() {
  std::istringstream in(ReadWorldFile(outputmodule::kJournalPath));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Drops a trailing CR so the expected lines compare whether the journal ends its lines with CR
    // LF or with LF alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void SetSwitch(const char16_t* key, const char16_t* value) {
  // The folders are created first for the switches file; their results are ignored, so folders
  // that already exist do no harm.
  CreateDirectoryW(u"C:\\spool", nullptr);
  CreateDirectoryW(outputmodule::kOutputFolder, nullptr);
  ASSERT_TRUE(WritePrivateProfileStringW(outputmodule::kSwitchesSection, key, value, outputmodule::kSwitchesPath));
}

class OutputModule : public ::testing::Test {
 protected:
  // Entries a build lacks come back null from GetProcAddress and stay null, which the variants
  // test checks.
  void Load(const std::string& build = "ZTAEC124.DLL") {
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/" + build, kModulePath));
    module_ = LoadLibraryW(kModulePath);
    ASSERT_NE(module_, nullptr);
    startEx_ = reinterpret_cast<PFN_DrvSplStartDoc>(GetProcAddress(module_, "DrvSplStartDocEx"));
    start_ = reinterpret_cast<PFN_DrvSplStartDoc>(GetProcAddress(module_, "DrvSplStartDoc"));
    write_ = reinterpret_cast<PFN_DrvSplWritePrinter>(GetProcAddress(module_, "DrvSplWritePrinter"));
    startPage_ = reinterpret_cast<PFN_DrvSplPageOrDoc>(GetProcAddress(module_, "DrvSplStartPage"));
    endPage_ = reinterpret_cast<PFN_DrvSplPageOrDoc>(GetProcAddress(module_, "DrvSplEndPage"));
    endDoc_ = reinterpret_cast<PFN_DrvSplPageOrDoc>(GetProcAddress(module_, "DrvSplEndDoc"));
    close_ = reinterpret_cast<PFN_DrvSplPageOrDoc>(GetProcAddress(module_, "DrvSplClose"));
  }
  void TearDown() override {
    // Frees only what Load left loaded; the variants test frees its own modules and nulls module_.
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // Writes the text and gives the count the module reported (-1 when the
  // call failed).
  long Write(HANDLE h, const std::string& text) {
    // 12345 is not a count any write here reports, so a module that leaves the count untouched
    // shows up as a mismatch.
    DWORD written = 12345;
    BOOL ok = write_(h, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), &written);
    return ok ? static_cast<long>(written) : -1;
  }

  standin::TempWorld world_;
  HMODULE module_ = nullptr;
  PFN_DrvSplStartDoc startEx_ = nullptr;
  PFN_DrvSplStartDoc start_ = nullptr;
  PFN_DrvSplWritePrinter write_ = nullptr;
  PFN_DrvSplPageOrDoc startPage_ = nullptr;
  PFN_DrvSplPageOrDoc endPage_ = nullptr;
  PFN_DrvSplPageOrDoc endDoc_ = nullptr;
  PFN_DrvSplPageOrDoc close_ = nullptr;
};

TEST_F(OutputModule, JobFileHoldsTheBytesInOrderAndTheJournalEveryCall) {
  Load();
  HANDLE h = startEx_(nullptr, 7);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(startPage_(h));
  // Pieces with zero bytes, an empty write, 4096 bytes and a CR LF ending check that every byte is
  // kept as written, whatever the size of the write.
  const std::vector<std::string> pieces = {std::string("\xF3\0\0\0", 4), "", std::string(4096, 'x'), "tail\r\n"};
  std::string all;
  for (const std::string& piece : pieces) {
    EXPECT_EQ(Write(h, piece), static_cast<long>(piece.size()));
    all += piece;
  }
  EXPECT_TRUE(endPage_(h));
  EXPECT_TRUE(endDoc_(h));
  EXPECT_TRUE(close_(h));
  EXPECT_EQ(ReadWorldFile(outputmodule::JobFilePath(7)), all);

  // A second job of the same module gets its own file and handle.
  HANDLE second = start_(nullptr, 8);
  EXPECT_EQ(Write(second, "B"), 1);
  EXPECT_TRUE(close_(second));
  EXPECT_EQ(ReadWorldFile(outputmodule::JobFilePath(8)), "B");

  // Handles are numbered in the order made across the jobs of one load, so the second job's handle
  // is h2.
  const std::vector<std::string> expected = {
      "DrvSplStartDocEx job=7 -> h1",
      "DrvSplStartPage h1 -> TRUE",
      "DrvSplWritePrinter h1 count=4 -> TRUE written=4",
      "DrvSplWritePrinter h1 count=0 -> TRUE written=0",
      "DrvSplWritePrinter h1 count=4096 -> TRUE written=4096",
      "DrvSplWritePrinter h1 count=6 -> TRUE written=6",
      "DrvSplEndPage h1 -> TRUE",
      "DrvSplEndDoc h1 -> TRUE",
      "DrvSplClose h1 -> TRUE",
      "DrvSplStartDoc job=8 -> h2",
      "DrvSplWritePrinter h2 count=1 -> TRUE written=1",
      "DrvSplClose h2 -> TRUE",
  };
  EXPECT_EQ(JournalLines(), expected);
}

TEST_F(OutputModule, SwitchesRefuseTheStartAWriteCutOrDiscardTheFile) {
  struct Case {
    const char* name;
    const char16_t* key;
    const char16_t* value;
    std::vector<long> reported;  // for the writes "abc", "defgh", "ij"
    std::string file;
  };
  // FailWrite=0 stores all. FailWrite=2 refuses only "defgh". ShortWriteAt=5 keeps "abc", cuts
  // "defgh" to "de" (2) and takes nothing of "ij". ShortWriteAt=0 keeps nothing. Discard=1 reports
  // full counts but keeps no byte.
  const Case cases[] = {
      {"none", u"FailWrite", u"0", {3, 5, 2}, "abcdefghij"},
      {"second write refused", u"FailWrite", u"2", {3, -1, 2}, "abcij"},
      {"short at byte 5", u"ShortWriteAt", u"5", {3, 2, 0}, "abcde"},
      {"short at byte 0", u"ShortWriteAt", u"0", {0, 0, 0}, ""},
      {"bytes discarded", u"Discard", u"1", {3, 5, 2}, ""},
  };
  Load();
  DWORD jobId = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null key deletes the whole section, so no earlier case's switch carries into this one.
    WritePrivateProfileStringW(outputmodule::kSwitchesSection, nullptr, nullptr, outputmodule::kSwitchesPath);
    SetSwitch(c.key, c.value);
    // Switches are read at each job's start, so one load serves every case; the fresh job id gives
    // each case its own file.
    HANDLE h = startEx_(nullptr, ++jobId);
    ASSERT_NE(h, nullptr);
    std::vector<long> reported;
    for (const char* text : {"abc", "defgh", "ij"}) reported.push_back(Write(h, text));
    EXPECT_EQ(reported, c.reported);
    EXPECT_TRUE(close_(h));
    EXPECT_EQ(ReadWorldFile(outputmodule::JobFilePath(jobId)), c.file);
  }

  // Set after the loop, because nothing clears it before another start.
  SetSwitch(u"FailStart", u"1");
  EXPECT_EQ(startEx_(nullptr, 99), nullptr);
  // A refused start is journaled with null and a reason instead of a handle.
  EXPECT_EQ(JournalLines().back(), "DrvSplStartDocEx job=99 -> null (start refused)");
}

TEST_F(OutputModule, EachVariantLacksJustItsEntries) {
  struct Case {
    const char* build;
    bool startEx, start, write;
  };
  const Case cases[] = {
      {"ZTAEC124.DLL", true, true, true},
      {"libztaec124_nostartex.so", false, true, true},
      {"libztaec124_nostart.so", false, false, true},
      {"libztaec124_nowrite.so", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build);
    // Each build is loaded over the same path in turn.
    Load(c.build);
    EXPECT_EQ(startEx_ != nullptr, c.startEx);
    EXPECT_EQ(start_ != nullptr, c.start);
    EXPECT_EQ(write_ != nullptr, c.write);
    // Every variant keeps the page, document-end and close entries.
    EXPECT_NE(startPage_, nullptr);
    EXPECT_NE(endPage_, nullptr);
    EXPECT_NE(endDoc_, nullptr);
    EXPECT_NE(close_, nullptr);
    // Freed here and nulled so that TearDown does not free it again before the next Load.
    FreeLibrary(module_);
    module_ = nullptr;
  }
}

// The nostart build hands out no handle, so the caller writes on the handle 0; that goes to job
// 0's file and is journaled as h0.
TEST_F(OutputModule, WithoutStartEntriesTheHandleZeroWritesJobZero) {
  Load("libztaec124_nostart.so");
  EXPECT_TRUE(startPage_(nullptr));
  EXPECT_EQ(Write(nullptr, "zero"), 4);
  EXPECT_TRUE(close_(nullptr));
  EXPECT_EQ(ReadWorldFile(outputmodule::JobFilePath(0)), "zero");
  EXPECT_EQ(JournalLines().front(), "DrvSplStartPage h0 -> TRUE");
}

TEST_F(OutputModule, AHandleTheModuleDidNotMakeIsRefused) {
  Load();
  int notAJob = 0;
  // Any address the module did not hand out counts as a bad handle.
  HANDLE bogus = &notAJob;
  EXPECT_EQ(Write(bogus, "x"), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(endDoc_(bogus));
  EXPECT_FALSE(close_(bogus));
  HANDLE h = startEx_(nullptr, 3);
  DWORD written = 0;
  // A null buffer with a nonzero count on a good handle fails with ERROR_INVALID_PARAMETER rather
  // than a bad-handle error.
  EXPECT_FALSE(write_(h, nullptr, 4, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(close_(h));
  // The bogus write is the first call journaled, and a handle the module never made shows as h?.
  EXPECT_EQ(JournalLines().front(), "DrvSplWritePrinter h? count=1 -> FALSE (bad handle)");
}

}  // namespace
