// The golden documents of tests/golden/: each page script printed through
// the built rendering DLL in a world that fixes everything the stream may
// show (clock, user, machine, code page, printer, driver and data file),
// its stream decoded by the inspector's decoder and listed as tplxinspect
// lists it, and the listing and the SHA-256 of the bytes compared with the
// checked-in files. A difference reports the first differing lines of the
// listing. TPLX_WRITE_GOLDEN=1 writes both files anew
// (scripts/golden_print.sh --write does it for every golden).
//
// Every run is also held to what any print job must keep: the decoder
// finds no error; no write to the output is over 4,096 bytes; the writes
// add up to the stream, which is its blocks and raw segments end to end;
// after DeleteDC no heap block, surface, palette, brush, path or colour
// transform of the job is live, the engine saw no handle misused, and the
// rendering DLL, the output module and the filter module are freed as
// often as they were loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "output_module.h"
#include "print_script.h"
#include "script_player.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "stream_decoder.h"
#include "stream_format.h"
#include "support/sample_printer.h"
#include "support/sha256.h"
#include "win/windows.h"

namespace {

using Bytes = std::vector<uint8_t>;

// How the document reaches the printer.
enum class Route { kOutputModule, kFilterChain };

struct GoldenDocument {
  const char* name;      // the golden files' stem
  const char* script;    // the page script in tests/golden/
  Route route;
  const char* codePage;  // the machine's ANSI code page
};

// 932 for the glyph-download text, whose resident faces the driver knows
// by their code-page-932 names.
const GoldenDocument kDocuments[] = {
    {"text", "text.script", Route::kOutputModule, "1252"},
    {"text_glyphs", "text_glyphs.script", Route::kOutputModule, "932"},
    {"vector", "vector.script", Route::kOutputModule, "1252"},
    {"images", "images.script", Route::kOutputModule, "1252"},
    {"hundred_pages", "hundred_pages.script", Route::kOutputModule, "1252"},
    {"raster_colour", "raster_colour.script", Route::kOutputModule, "1252"},
    {"raster_mono", "raster_mono.script", Route::kOutputModule, "1252"},
    {"raster_emf", "raster_emf.script", Route::kOutputModule, "1252"},
    {"batch_merge", "batch_merge.script", Route::kOutputModule, "1252"},
    {"filter_chain", "vector.script", Route::kFilterChain, "1252"},
};

void PrintTo(const GoldenDocument& doc, std::ostream* out) { *out << doc.name; }

constexpr char16_t kPrinterName[] = u"TPLX Golden";
constexpr char16_t kDriverName[] = u"ZANTO Aurel C2110 TPLX";
constexpr char kFilterKey[] = "Software\\ZANTO\\TplxPlugins\\iTPLXFilter\\GoldenFilter";
constexpr char kFilterPath[] = "C:\\filters\\TPLXFLT.DLL";
constexpr char16_t kFilterModule[] = u"C:\\filters\\TPLXFLT.DLL";
constexpr char16_t kFilterOutput[] = u"C:\\spool\\filter.out";
constexpr char16_t kFilterJournal[] = u"C:\\spool\\filter.log";
constexpr size_t kMaxWrite = 4096;

std::string GoldenPath(const std::string& file) { return std::string(TPLX_SOURCE_DIR) + "/tests/golden/" + file; }

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Where the listings first part: the line number, three agreeing lines
// before it and the differing lines of each side; empty when they agree.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::vector<std::string> want = Lines(expected);
  std::vector<std::string> got = Lines(actual);
  size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  if (at == want.size() && at == got.size()) return "";
  std::ostringstream out;
  out << "the listing first differs at line " << at + 1 << " (golden " << want.size() << " lines, printed "
      << got.size() << ")\n";
  size_t from = at >= 3 ? at - 3 : 0;
  for (size_t i = from; i < at; ++i) out << "    " << want[i] << "\n";
  // The differing lines, pair by pair, until a pair agrees again (at most
  // eight pairs).
  size_t end = at;
  while (end < at + 8 && (end < want.size() || end < got.size()) &&
         (end >= want.size() || end >= got.size() || want[end] != got[end])) {
    ++end;
  }
  for (size_t i = at; i < end && i < want.size(); ++i) out << "  - " << want[i] << "\n";
  for (size_t i = at; i < end && i < got.size(); ++i) out << "  + " << got[i] << "\n";
  return out.str();
}

// The counts of the journal's write lines: "NAME ... count=N ...".
std::vector<size_t> WriteCounts(const std::string& journal, const std::string& name) {
  std::vector<size_t> counts;
  for (const std::string& line : Lines(journal)) {
    if (line.compare(0, name.size() + 1, name + " ") != 0) continue;
    size_t at = line.find("count=");
    if (at == std::string::npos) continue;
    counts.push_back(std::strtoul(line.c_str() + at + 6, nullptr, 10));
  }
  return counts;
}

// What is live in the process that a print job may leave behind.
struct LiveObjects {
  size_t heapBlocks = standin::LiveAllocations();
  size_t surfaces = standin::LiveSurfaces();
  size_t palettes = standin::LivePalettes();
  size_t paths = standin::LivePaths();
  size_t brushes = standin::LiveBrushes();
  size_t transforms = standin::LiveColorTransforms();
};

// Lists the filter module as the first of the chain, as the package's
// installer does (as an administrator).
void ListFilter() {
  standin::SetCurrentUser("golden", true);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kFilterKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char name[] = "Golden filter";
  RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
  RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(kFilterPath), sizeof kFilterPath);
  RegCloseKey(key);
  standin::SetCurrentUser("golden", false);
}

class GoldenDocuments : public ::testing::TestWithParam<GoldenDocument> {
 protected:
  // The fixed world: a machine and user of fixed names, the document's
  // code page and the English locale at UTC, the clock frozen at
  // 2026-01-02 09:30:00, font ids from 1, the sample data file with the
  // built DLLs in the driver folder, and one printer of the sample model.
  void SetUp() override {
    standin::SetProfileValue("computer", "GOLDEN-PC");
    standin::SetProfileValue("acp", GetParam().codePage);
    standin::SetProfileValue("lcid", "1033");
    standin::SetProfileValue("utc_offset", "0");
    standin::SetCurrentUser("golden", false);
    SYSTEMTIME local = {};
    local.wYear = 2026;
    local.wMonth = 1;
    local.wDay = 2;
    local.wHour = 9;
    local.wMinute = 30;
    standin::SetLocalTime(local);
    standin::SetTick(0);
    // Font ids reach the stream (download fonts, EUDC names): every
    // document starts them at 1, as a process of its own would.
    ASSERT_TRUE(standin::RestartFontIds());
    std::u16string folder = standin::DriverFolder();
    std::string bin = TPLX_BIN_DIR;
    HANDLE printer = sampleprinter::InstallSamplePrinter(kPrinterName, kDriverName);
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
    ASSERT_TRUE(standin::InstallModule(bin + "/ZTAEE100.DLL", folder + u"ZTAEE100.DLL"));
    ASSERT_TRUE(standin::InstallModule(bin + "/ZTAEC124.DLL", folder + u"ZTAEC124.DLL"));
    if (GetParam().route == Route::kFilterChain) {
      ASSERT_TRUE(standin::InstallModule(bin + "/libtplx_filter_double.so", kFilterModule));
      ListFilter();
    }
  }
  void TearDown() override { standin::UseRealClock(); }

  standin::TempWorld world_;
};

TEST_P(GoldenDocuments, StreamMatchesItsGoldenAndTheJobLeavesNothing) {
  const GoldenDocument& doc = GetParam();
  tplxprint::Script script;
  std::string error;
  ASSERT_TRUE(tplxprint::LoadScript(GoldenPath(doc.script), &script, &error)) << error;
  tplxprint::PlayOptions options;
  options.printer = kPrinterName;
  tplxprint::PlayResult result;
  standin::ResetModuleCounts();
  standin::ClearEngineMisuses();
  LiveObjects before;
  ASSERT_TRUE(tplxprint::PlayScript(script, options, &result, &error)) << error;
  LiveObjects after;

  EXPECT_EQ(after.heapBlocks, before.heapBlocks) << "heap blocks of the job are still live after DeleteDC";
  EXPECT_EQ(after.surfaces, before.surfaces);
  EXPECT_EQ(after.palettes, before.palettes);
  EXPECT_EQ(after.paths, before.paths);
  EXPECT_EQ(after.brushes, before.brushes);
  EXPECT_TRUE(standin::EngineMisuses().empty()) << "a handle of the engine was misused";
  EXPECT_EQ(after.transforms, before.transforms);
  for (const std::u16string module : {u"ZTAEE100.DLL", u"ZTAEC124.DLL", u"TPLXFLT.DLL"}) {
    EXPECT_EQ(standin::LoadCount(module), standin::FreeCount(module)) << std::string(module.begin(), module.end());
  }
  EXPECT_GE(standin::LoadCount(u"ZTAEE100.DLL"), 1);
  EXPECT_EQ(standin::LoadCount(u"TPLXFLT.DLL"), doc.route == Route::kFilterChain ? 1 : 0);

  const bool filtered = doc.route == Route::kFilterChain;
  std::string text = ReadHostFile(
      standin::HostPathOf(filtered ? std::u16string(kFilterOutput) : outputmodule::JobFilePath(result.jobId)));
  Bytes stream(text.begin(), text.end());
  ASSERT_FALSE(stream.empty());

  std::string journal = ReadHostFile(standin::HostPathOf(filtered ? kFilterJournal : outputmodule::kJournalPath));
  std::vector<size_t> writes = WriteCounts(journal, filtered ? "Write" : "DrvSplWritePrinter");
  size_t written = 0;
  for (size_t count : writes) {
    EXPECT_LE(count, kMaxWrite);
    written += count;
  }
  EXPECT_EQ(written, stream.size()) << "the writes add up to the stream";

  tplxstream::DecodedStream decoded = tplxstream::DecodeStream(stream.data(), stream.size(), {});
  EXPECT_EQ(decoded.errors, 0u);
  uint64_t framed = 0;
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind == tplxstream::EntryKind::kBlock) framed += 8 + e.length;
    if (e.kind == tplxstream::EntryKind::kRaw) framed += e.length;
  }
  EXPECT_EQ(framed, stream.size()) << "the stream is its blocks and raw segments end to end";

  std::ostringstream listing;
  tplxstream::WriteListing(listing, decoded, {});
  std::string digest = sha256::HexDigest(stream) + "\n";
  const char* write = std::getenv("TPLX_WRITE_GOLDEN");
  if (write != nullptr && std::string(write) == "1") {
    std::ofstream(GoldenPath(std::string(doc.name) + ".txt"), std::ios::binary) << listing.str();
    std::ofstream(GoldenPath(std::string(doc.name) + ".sha256"), std::ios::binary) << digest;
  }
  std::string golden = ReadHostFile(GoldenPath(std::string(doc.name) + ".txt"));
  std::string difference = FirstDifference(golden, listing.str());
  EXPECT_TRUE(difference.empty()) << "tests/golden/" << doc.name << ".txt: " << difference
                                  << "(scripts/golden_print.sh --write rewrites the goldens)";
  EXPECT_EQ(digest, ReadHostFile(GoldenPath(std::string(doc.name) + ".sha256")))
      << "tests/golden/" << doc.name << ".sha256: the stream's bytes differ";
  // A filter chain carries the document byte for byte as the output module
  // alone receives it.
  if (filtered) {
    EXPECT_EQ(digest, ReadHostFile(GoldenPath("vector.sha256")));
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, GoldenDocuments, ::testing::ValuesIn(kDocuments),
                         [](const ::testing::TestParamInfo<GoldenDocument>& info) { return info.param.name; });

}  // namespace
