// Device fonts: the engine's queries with the PDEV's empty table (the
// kerning list of only its end entry, no glyph set or metrics for face 1,
// -1 for font data, the checks of the advance widths, FO_HGLYPHS) and with
// an invalid PDEV; with a table made by the test: kinds 0 and 1 share one
// loaded glyph set, kinds 2 and 3 load their own copies, each run's handle
// pointer points at its share, malformed and missing resources load
// nothing, and everything goes back to the pool; the advance rule and the
// 12.4 widths of its four kinds of codes. The built DLL's own metric
// blocks (resource type 258, ids 1-4), found through the engine on the
// loaded DLL and copied into a table's rows, answer DrvQueryFont with the
// four resident faces' names and metrics.
#include "gr64/text/device_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/record_capture.h"
#include "win/kernel.h"
#include "win/loader.h"

namespace {

using records::StreamPdev;

constexpr char16_t kGlyphSetModule[] = u"C:\\fonts\\GLYPHSET.DLL";

// The tests pass the PDEV's own address as the DHPDEV, so each driver entry point reads the same
// struct that the test prepared.
DHPDEV Dh(TplxPdev* pdev) { return reinterpret_cast<DHPDEV>(pdev); }

TEST(DeviceFonts, TheEmptyTableAnswersAsTheEngineExpects) {
  StreamPdev p;
  ULONG_PTR id = 7;
  // With the PDEV's empty table, the kerning query still returns a list holding only its all-zero
  // end entry, and it resets the caller's id from 7 to 0.
  const auto* pairs = static_cast<const FD_KERNINGPAIR*>(DrvQueryFontTree(Dh(p.pdev()), 0, 1, QFT_KERNPAIRS, &id));
  ASSERT_NE(pairs, nullptr);
  EXPECT_EQ(pairs[0].wcFirst, 0);
  EXPECT_EQ(pairs[0].wcSecond, 0);
  EXPECT_EQ(pairs[0].fwdKern, 0);
  EXPECT_EQ(id, 0u);

  // Every refusal is evaluated while the array is built, so all six calls run, in order, before
  // the loop checks them; the error code read afterwards is the last one any of them set.
  struct Refusal {
    const char* name;
    bool refused;
  };
  // Face 1 is a face that the empty table has no row for.
  FONTOBJ font{};
  font.iFace = 1;
  HGLYPH glyph = 0x41;
  USHORT width = 0;
  SetLastError(0);
  const Refusal refusals[] = {
      {"glyph set of face 1", DrvQueryFontTree(Dh(p.pdev()), 0, 1, QFT_GLYPHSET, &id) == nullptr},
      {"ligatures", DrvQueryFontTree(Dh(p.pdev()), 0, 1, QFT_LIGATURES, &id) == nullptr},
      {"metrics of face 1", DrvQueryFont(Dh(p.pdev()), 0, 1, &id) == nullptr},
      {"font data", DrvQueryFontData(Dh(p.pdev()), &font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0) == -1},
      {"widths in mode 2", !DrvQueryAdvanceWidths(Dh(p.pdev()), &font, 2, &glyph, &width, 1)},
      {"widths of font 1", !DrvQueryAdvanceWidths(Dh(p.pdev()), &font, QAW_GETWIDTHS, &glyph, &width, 1)},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(r.refused);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The easy widths with a glyph count of 0 succeed, even though the full widths of face 1 were
  // refused.
  EXPECT_TRUE(DrvQueryAdvanceWidths(Dh(p.pdev()), &font, QAW_GETEASYWIDTHS, &glyph, &width, 0));
  EXPECT_EQ(DrvGetGlyphMode(Dh(p.pdev()), &font), FO_HGLYPHS);
}

// A zeroed TplxPdev is not a valid PDEV, so every query is refused; only the widths refusal leaves
// the last error at 0, and a later call sets ERROR_INVALID_PARAMETER.
TEST(DeviceFonts, AnInvalidPdevIsRefused) {
  TplxPdev broken{};
  SetLastError(0);
  EXPECT_EQ(DrvQueryFontData(Dh(&broken), nullptr, 1, 0, nullptr, nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(DrvQueryAdvanceWidths(Dh(&broken), nullptr, 0, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), 0u) << "no error code for the widths";
  EXPECT_EQ(DrvQueryFontTree(Dh(&broken), 0, 1, QFT_KERNPAIRS, nullptr), nullptr);
  EXPECT_EQ(DrvGetGlyphMode(Dh(&broken), nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A metric block of the pool: size, offset 8, then the metrics.
BYTE* MetricBlock(TplxPdev* pdev, SHORT average, SHORT widest) {
  // The 8-byte head is two 32-bit words: the block's total size, then 8, the offset where the
  // IFIMETRICS starts.
  const uint32_t size = 8 + sizeof(IFIMETRICS);
  auto* block = static_cast<BYTE*>(PoolAlloc(pdev->pool, size));
  // Zeroing first leaves every metric field that is not set explicitly at 0.
  std::memset(block, 0, size);
  const uint32_t head[2] = {size, 8};
  std::memcpy(block, head, sizeof head);
  IFIMETRICS metrics{};
  metrics.cjThis = sizeof(IFIMETRICS);
  // An average width of 500 and a widest increment of 1000 are the two values the advance rule
  // picks between in WidthsFollowTheAdvanceRule.
  metrics.fwdAveCharWidth = average;
  metrics.fwdMaxCharInc = widest;
  std::memcpy(block + 8, &metrics, sizeof metrics);
  return block;
}

// The fixture installs and loads the glyph-set double, then takes the allocation baseline, so only
// the table's own allocations are counted. It builds a four-row pool table whose row n has kind n
// and an identical metric block, and hangs it on the PDEV so that the Drv queries find it.
class DeviceFontTableTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libglyph_set_double.so", kGlyphSetModule));
    module_ = LoadLibraryW(kGlyphSetModule);
    ASSERT_NE(module_, nullptr);
    baseline_ = standin::LiveAllocations();
    table_ = static_cast<DeviceFontTable*>(PoolAlloc(p_.pdev()->pool, sizeof(DeviceFontTable)));
    std::memset(table_, 0, sizeof *table_);
    table_->count = 4;
    table_->module = module_;
    for (int32_t kind = 0; kind < 4; ++kind) {
      // Faces are 1-based, so face n uses row n-1: faces 1 and 2 get kinds 0 and 1, faces 3 and 4
      // get kinds 2 and 3.
      table_->fonts[kind] = {kind, MetricBlock(p_.pdev(), 500, 1000)};
    }
    p_.pdev()->deviceFonts = table_;
  }
  void TearDown() override {
    // Tests that free the table themselves set deviceFonts to null, so the table is freed only
    // once.
    if (p_.pdev()->deviceFonts != nullptr) FreeDeviceFonts(p_.pdev(), p_.pdev()->deviceFonts);
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Members are built in declaration order and destroyed in reverse, so the world exists before
  // the PDEV and outlives it.
  standin::TempWorld world_;
  StreamPdev p_;
  HMODULE module_ = nullptr;
  DeviceFontTable* table_ = nullptr;
  size_t baseline_ = 0;
};

TEST_F(DeviceFontTableTest, KindsZeroAndOneShareOneSetAndEveryBlockGoesBack) {
  FD_GLYPHSET* zero = GetGlyphSet(p_.pdev(), table_, 1);
  ASSERT_NE(zero, nullptr);
  // Face 2 (kind 1) returns the very pointer that face 1 loaded, and both glyphSets slots hold it.
  EXPECT_EQ(GetGlyphSet(p_.pdev(), table_, 2), zero);
  EXPECT_EQ(table_->glyphSets[0], zero);
  EXPECT_EQ(table_->glyphSets[1], zero);
  FD_GLYPHSET* two = GetGlyphSet(p_.pdev(), table_, 3);
  FD_GLYPHSET* three = GetGlyphSet(p_.pdev(), table_, 4);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(three, nullptr);
  EXPECT_NE(two, three) << "kinds 2 and 3 keep copies of their own";
  // Faces 0 and 5 fall outside 1 to count (4).
  EXPECT_EQ(GetGlyphSet(p_.pdev(), table_, 0), nullptr);
  EXPECT_EQ(GetGlyphSet(p_.pdev(), table_, 5), nullptr);
  // Marking row 3 with kNoGlyphSet makes face 4 answer null, even after its copy was loaded.
  table_->fonts[3].glyphSetKind = kNoGlyphSet;
  EXPECT_EQ(GetGlyphSet(p_.pdev(), table_, 4), nullptr) << "a font without a glyph set";
  // Kind 4 lies outside kinds 0 to 3, so face 3 answers null.
  table_->fonts[2].glyphSetKind = 4;
  EXPECT_EQ(GetGlyphSet(p_.pdev(), table_, 3), nullptr);

  FreeDeviceFonts(p_.pdev(), table_);
  p_.pdev()->deviceFonts = nullptr;
  EXPECT_EQ(standin::LiveAllocations(), baseline_) << "the table, four blocks and three sets, each once";
}

TEST_F(DeviceFontTableTest, EachRunPointsAtItsShareOfTheHandles) {
  FD_GLYPHSET* set = GetGlyphSet(p_.pdev(), table_, 1);
  ASSERT_NE(set, nullptr);
  // The double's set holds two runs: three handles from 0x20 and two from 0x8140.
  ASSERT_EQ(set->cRuns, 2u);
  const WCRUN* runs = set->awcrun;
  EXPECT_EQ(runs[0].wcLow, 0x20);
  ASSERT_EQ(runs[0].cGlyphs, 3);
  EXPECT_EQ(std::vector<HGLYPH>(runs[0].phg, runs[0].phg + 3), (std::vector<HGLYPH>{1, 2, 3}));
  EXPECT_EQ(runs[1].wcLow, 0x8140);
  ASSERT_EQ(runs[1].cGlyphs, 2);
  EXPECT_EQ(std::vector<HGLYPH>(runs[1].phg, runs[1].phg + 2), (std::vector<HGLYPH>{10, 11}));
  // The handles follow the 16-byte set header and the two 16-byte runs, so run 0's pointer sits 16
  // + 32 = 48 bytes past the set.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(runs[0].phg), reinterpret_cast<const BYTE*>(set) + 16 + 2 * 16);

  ULONG_PTR id = 9;
  // The engine's glyph-set query for face 1 hands back the same loaded set and resets id 9 to 0.
  EXPECT_EQ(DrvQueryFontTree(Dh(p_.pdev()), 0, 1, QFT_GLYPHSET, &id), set);
  EXPECT_EQ(id, 0u);
}

TEST_F(DeviceFontTableTest, MissingOrMalformedSetsLoadNothing) {
  // Resource 4 exists but is malformed, while resource 9 does not exist; both load nothing.
  EXPECT_EQ(LoadGlyphSetResource(p_.pdev(), module_, 4), nullptr) << "runs claim a handle past the end";
  EXPECT_EQ(LoadGlyphSetResource(p_.pdev(), module_, 9), nullptr);
  // With the very next allocation failing, the well-formed resource 3 also loads nothing; -1 turns
  // the failing off again.
  standin::FailAllocationAfter(0);
  EXPECT_EQ(LoadGlyphSetResource(p_.pdev(), module_, 3), nullptr);
  standin::FailAllocationAfter(-1);
}

TEST_F(DeviceFontTableTest, WidthsFollowTheAdvanceRule) {
  standin::FontParams params;  // transform 0.024: s = 0.024 x 4096 x 16 = 1572 (truncated)
  FONTOBJ* font = standin::CreateFont(params);
  ASSERT_NE(font, nullptr);
  // Face 1 is row 0, with average 500 and widest 1000 from MetricBlock.
  font->iFace = 1;
  struct Case {
    HGLYPH code;
    USHORT width;  // ((advance x 1572) >> 12) + 8, low 4 bits cleared
  };
  const Case cases[] = {
      {0x41, 192},    // below 256: average width 500 -> 191 + 8 -> 192
      {0x8640, 192},  // the one double-byte code at the average width
      {0x8512, 192},  // high byte 0x85
      {0x889F, 384},  // others: widest increment 1000 -> 383 + 8 -> 384
  };
  std::vector<HGLYPH> glyphs;
  for (const Case& c : cases) glyphs.push_back(c.code);
  std::vector<USHORT> widths(glyphs.size());
  ASSERT_TRUE(DrvQueryAdvanceWidths(Dh(p_.pdev()), font, QAW_GETWIDTHS, glyphs.data(), widths.data(),
                                    static_cast<ULONG>(glyphs.size())));
  for (size_t i = 0; i < glyphs.size(); ++i) {
    SCOPED_TRACE(glyphs[i]);
    EXPECT_EQ(widths[i], cases[i].width);
  }
  // Face 2 answers with row 1's metrics, whose widest increment is 1000.
  IFIMETRICS* metrics = DrvQueryFont(Dh(p_.pdev()), 0, 2, nullptr);
  ASSERT_NE(metrics, nullptr);
  EXPECT_EQ(metrics->fwdMaxCharInc, 1000);
  EXPECT_EQ(DrvQueryFontData(Dh(p_.pdev()), font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
  GLYPHDATA data{};
  EXPECT_EQ(DrvQueryFontData(Dh(p_.pdev()), font, QFD_GLYPHANDBITMAP, 0x889F, &data, nullptr, 0), 0);
  // In 28.4 fixed point, 1000 units × 0.024 = 24 pixels, and 24 × 16 = 384.
  EXPECT_EQ(data.fxD, 384) << "1000 units at 0.024 in 28.4";
  // Face 5 lies past the table's four rows, so the widths are refused.
  font->iFace = 5;
  EXPECT_FALSE(DrvQueryAdvanceWidths(Dh(p_.pdev()), font, QAW_GETWIDTHS, glyphs.data(), widths.data(), 1));
  standin::DeleteFont(font);
}

// ---- The DLL's own metric blocks.

// The terminated wide name at an offset of the IFIMETRICS.
std::u16string NameAt(const IFIMETRICS* metrics, PTRDIFF offset) {
  // The u16string reads from the byte offset up to the first zero char16_t.
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(metrics) + offset);
}

// The built DLL is installed in the driver folder and loaded. Each metric resource, ids 1 to
// kDeviceFontMax, is copied into the pool as a table row without a glyph set. DrvQueryFont then
// answers each face from those copies.
TEST(DeviceFontResources, TheDllCarriesTheFourResidentFacesMetrics) {
  standin::TempWorld world;
  const std::u16string path = standin::DriverFolder() + u"ZTAEE100.DLL";
  ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE100.DLL", path));
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  StreamPdev p;
  auto* table = static_cast<DeviceFontTable*>(PoolAlloc(p.pdev()->pool, sizeof(DeviceFontTable)));
  ASSERT_NE(table, nullptr);
  std::memset(table, 0, sizeof *table);
  table->module = module;
  // Each row holds a pool copy of its font's block, as the table keeps
  // them.
  for (uint32_t id = 1; id <= kDeviceFontMax; ++id) {
    ULONG size = 0;
    const void* resource = EngFindResource(module, static_cast<int>(id), kMetricResourceType, &size);
    ASSERT_NE(resource, nullptr) << id;
    // The resource must hold at least the 8-byte head and a whole IFIMETRICS before it is read or
    // copied.
    ASSERT_GE(size, 8 + sizeof(IFIMETRICS)) << id;
    uint32_t total = 0;
    // memcpy reads the leading size word without assuming the resource is aligned.
    std::memcpy(&total, resource, sizeof total);
    EXPECT_EQ(total, size) << "the block's own size is the resource's";
    auto* copy = static_cast<BYTE*>(PoolAlloc(p.pdev()->pool, size));
    ASSERT_NE(copy, nullptr);
    std::memcpy(copy, resource, size);
    table->fonts[id - 1] = {kNoGlyphSet, copy};
    // count grows only after its row is filled, so if an assert stops the loop, count still
    // matches the rows filled so far.
    table->count = id;
  }
  p.pdev()->deviceFonts = table;
  ULONG size = 0;
  EXPECT_EQ(EngFindResource(module, 5, kMetricResourceType, &size), nullptr) << "four blocks only";

  struct Face {
    std::u16string name;
    BYTE pitchAndFamily;
  };
  // Faces 1 and 2 share 0x11 and faces 3 and 4 share 0x21; the second face of each pair is the
  // first's name with an '@' in front.
  const Face faces[] = {{u"明朝", 0x11}, {u"@明朝", 0x11}, {u"ｺﾞｼｯｸ", 0x21}, {u"@ｺﾞｼｯｸ", 0x21}};
  for (ULONG face = 1; face <= 4; ++face) {
    SCOPED_TRACE(face);
    const Face& want = faces[face - 1];
    const IFIMETRICS* m = DrvQueryFont(Dh(p.pdev()), 0, face, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(NameAt(m, m->dpwszFaceName), want.name);
    EXPECT_EQ(NameAt(m, m->dpwszFamilyName), want.name);
    EXPECT_EQ(NameAt(m, m->dpwszStyleName), u"Medium");
    EXPECT_EQ(m->jWinCharSet, 128);  // SHIFTJIS_CHARSET
    EXPECT_EQ(m->usWinWeight, 400);
    EXPECT_EQ(m->fwdUnitsPerEm, 1000);
    EXPECT_EQ(m->fwdAveCharWidth, 500);
    EXPECT_EQ(m->fwdMaxCharInc, 1000);
    EXPECT_EQ(m->jWinPitchAndFamily, want.pitchAndFamily);
    // The names lie inside the metrics' own size.
    for (PTRDIFF name : {m->dpwszFaceName, m->dpwszFamilyName, m->dpwszStyleName, m->dpwszUniqueName}) {
      EXPECT_GE(name, static_cast<PTRDIFF>(sizeof(IFIMETRICS)));
      EXPECT_LT(name, static_cast<PTRDIFF>(m->cjThis));
    }
    // A code below 256 takes the average width of 500, and 0x889F takes the widest increment of
    // 1000.
    EXPECT_EQ(GetDeviceCharAdvance(m, 0x41), 500);
    EXPECT_EQ(GetDeviceCharAdvance(m, 0x889F), 1000);
  }
  // The table and its copied blocks go back to the pool before the module is freed. Clearing
  // deviceFonts leaves the PDEV without the freed table.
  FreeDeviceFonts(p.pdev(), table);
  p.pdev()->deviceFonts = nullptr;
  FreeLibrary(module);
}

}  // namespace
