// The band loop of raster pages. Groups:
// - Direct calls on a sample-printer PDEV put in raster mode, its band
//   bitmap from DrvEnableSurface: the origins each DrvNextBand answers and
//   the page sent by the last one; each band goes out as one image record
//   with what was drawn into it and is white again afterwards;
//   DrvStartBanding starts the page under EMF spooling only when the
//   engine has not; a band that cannot be sent (a write failure in the
//   second of three bands) fails its DrvNextBand and the page is never
//   ended; the entry checks.
// - Pages printed through the host in raster mode: the image records of
//   an A4 page tile it band by band from the top with the raster-band bit,
//   and a red rectangle lies in the band and rows where the script drew
//   it; a replayed metafile gets one page-start block a page.
// - A banded colour page and a monochrome one, kept in tests/golden/ as
//   decoded listings with the SHA-256 of each stream (TPLX_WRITE_GOLDEN=1
//   writes them anew).
#include "gr64/job/banding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gr64/device/pdev.h"
#include "gr64/entry/pdev_enable.h"
#include "gr64/draw/surfaces.h"
#include "print_script.h"
#include "script_player.h"
#include "standin/core.h"
#include "standin/engine.h"
#include "stream_format.h"
#include "support/document_fixture.h"
#include "support/sha256.h"

namespace {

using Bytes = std::vector<BYTE>;

// One image record of a job: where it lands, its flags and rows.
struct Image {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t flags = 0;
  uint32_t rowBytes = 0;
  Bytes rows;
};

std::vector<Image> ImagesOf(const Bytes& job) {
  tplxstream::DecodedStream decoded = tplxstream::DecodeStream(job.data(), job.size(), {});
  EXPECT_EQ(decoded.errors, 0u);
  std::vector<Image> images;
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind != tplxstream::EntryKind::kRecord || e.code != 0x20) continue;
    Image image;
    const std::string* rect = tplxstream::FindField(e, "dest_rect");
    const std::string* flags = tplxstream::FindField(e, "flags");
    if (rect == nullptr || flags == nullptr) {
      ADD_FAILURE() << "an image record without its fields";
      continue;
    }
    std::sscanf(rect->c_str(), "%d,%d,%d,%d", &image.left, &image.top, &image.right, &image.bottom);
    image.flags = static_cast<uint32_t>(std::strtoul(flags->c_str(), nullptr, 16));
    image.rowBytes = e.row_bytes;
    image.rows = e.data;
    images.push_back(std::move(image));
  }
  return images;
}

size_t CountOf(const std::string& shape, const std::string& code) {
  size_t n = 0;
  std::istringstream in(shape);
  for (std::string word; in >> word;) n += word == code ? 1 : 0;
  return n;
}

constexpr uint32_t kRasterBandFlag = 0x400;

class Banding : public document::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_TRUE(
        standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE100.DLL", standin::DriverFolder() + u"ZTAEE100.DLL"));
  }
  void TearDown() override {
    ReleaseRaster();
    DocumentTest::TearDown();
  }

  // A sample-printer PDEV in raster mode on a page of the size, bound to an
  // engine device, and its band bitmap.
  void EnableRaster(uint32_t width, uint32_t height, bool monochrome) {
    pdev_ = EnablePdev();
    ASSERT_NE(pdev_, nullptr);
    auto dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    hdev_ = standin::CreateEngineDevice(DRVENABLEDATA{});
    DrvCompletePDEV(dhpdev, hdev_);
    standin::SetEngineDevicePdev(hdev_, dhpdev);
    pdev_->rasterMode = 1;
    pdev_->surfaceWidth = width;
    pdev_->surfaceHeight = height;
    pdev_->colorProcess = monochrome ? 1 : 0;
    pdev_->color = monochrome ? 1 : 2;
    HSURF surface = DrvEnableSurface(dhpdev);
    ASSERT_NE(surface, nullptr);
    band_ = EngLockSurface(surface);
  }

  // The band, the surface, the PDEV and the engine device let go.
  void ReleaseRaster() {
    if (band_ != nullptr) EngUnlockSurface(band_);
    if (pdev_ != nullptr) {
      DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev_));
      DisablePdev(pdev_);
    }
    if (hdev_ != nullptr) standin::DeleteEngineDevice(hdev_);
    band_ = nullptr;
    pdev_ = nullptr;
    hdev_ = nullptr;
  }

  bool BandIsWhite() const {
    const auto* bits = static_cast<const BYTE*>(band_->pvBits);
    for (ULONG i = 0; i < band_->cjBits; ++i) {
      if (bits[i] != 0xFF) return false;
    }
    return true;
  }

  // The script printed on the sample printer; the job's bytes.
  Bytes Print(const std::string& body) {
    tplxprint::Script script;
    std::string error;
    EXPECT_TRUE(tplxprint::ParseScript("document \"Bands\"\n" + body, "bands.script", ".", &script, &error)) << error;
    tplxprint::PlayOptions options;
    options.printer = rendering::kSamplePrinterName;
    tplxprint::PlayResult result;
    EXPECT_TRUE(tplxprint::PlayScript(script, options, &result, &error)) << error;
    return JobBytes(result.jobId);
  }

  TplxPdev* pdev_ = nullptr;
  HDEV hdev_ = nullptr;
  SURFOBJ* band_ = nullptr;
};

TEST_F(Banding, EachBandIsSentAndTheLastSendsThePage) {
  struct Case {
    uint32_t height;
    const char* origins;
    size_t bands;
    uint32_t rows;  // of each band
  } const cases[] = {
      {300, "-1,-1", 1, 300},
      {1024, "0,512 -1,-1", 2, 512},
  };
  DWORD job = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EnableRaster(4960, c.height, true);
    ASSERT_TRUE(StartDoc(pdev_, nullptr, ++job));
    ASSERT_TRUE(DrvStartPage(Surface(pdev_)));
    POINTL origin{7, 7};
    ASSERT_TRUE(DrvStartBanding(band_, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_TRUE(BandIsWhite());
    std::string origins;
    for (int bands = 0; bands < 4 && !(origin.x == -1 && origin.y == -1); ++bands) {
      // Row 10 of each band drawn black, and single bytes of ink where the
      // clear must find them: the band's first byte, one inside a run of
      // white, and its last (past the last whole block of a 300-row band).
      std::memset(static_cast<BYTE*>(band_->pvScan0) + 10 * band_->lDelta, 0x00, size_t(band_->lDelta));
      auto* bits = static_cast<BYTE*>(band_->pvBits);
      bits[0] = 0x7F;
      bits[band_->cjBits / 2 + 3] = 0xFE;
      bits[band_->cjBits - 1] = 0x00;
      ASSERT_TRUE(DrvNextBand(band_, &origin));
      EXPECT_TRUE(BandIsWhite()) << "cleared for the next band";
      origins += (origins.empty() ? "" : " ") + std::to_string(origin.x) + "," + std::to_string(origin.y);
    }
    EXPECT_EQ(origins, c.origins);
    EXPECT_TRUE(DrvEndDoc(Surface(pdev_), 0));
    Bytes bytes = JobBytes(job);
    std::string shape = document::Shape(bytes);
    EXPECT_EQ(shape.substr(shape.size() - 5), "61 F1") << "the page was sent";
    std::vector<Image> images = ImagesOf(bytes);
    EXPECT_EQ(pdev_->bandCount, c.bands);
    ASSERT_EQ(images.size(), c.bands);
    for (size_t i = 0; i < images.size(); ++i) {
      const Image& image = images[i];
      EXPECT_EQ(image.top, static_cast<int32_t>(i * c.rows));
      EXPECT_EQ(image.bottom - image.top, static_cast<int32_t>(c.rows));
      EXPECT_EQ(image.right, 4960);
      EXPECT_EQ(image.flags & 0xFF, 0x20u) << "1-bit, no palette";
      EXPECT_NE(image.flags & kRasterBandFlag, 0u);
      ASSERT_EQ(image.rows.size(), size_t(image.rowBytes) * c.rows);
      EXPECT_EQ(Bytes(image.rows.begin() + 10 * image.rowBytes, image.rows.begin() + 11 * image.rowBytes),
                Bytes(image.rowBytes, 0x00));
      EXPECT_EQ(Bytes(image.rows.begin() + 11 * image.rowBytes, image.rows.begin() + 12 * image.rowBytes),
                Bytes(image.rowBytes, 0xFF));
    }
    ReleaseRaster();
  }
}

TEST_F(Banding, StartBandingStartsThePageUnderEmfSpoolingWhenTheEngineDoesNot) {
  EnableRaster(4960, 300, true);
  pdev_->emfSpooling = 1;
  ASSERT_TRUE(StartDoc(pdev_, nullptr, 51));
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    std::memset(band_->pvBits, 0x00, band_->cjBits);
    POINTL origin{};
    ASSERT_TRUE(DrvStartBanding(band_, &origin));
    EXPECT_EQ(pdev_->enginePageStarted, 0u) << "so that the next page is started too";
    EXPECT_EQ(pdev_->pageCount, static_cast<uint32_t>(page));
    EXPECT_TRUE(BandIsWhite());
    ASSERT_TRUE(DrvNextBand(band_, &origin));
  }
  // Once the engine starts the page itself, the flag stays set.
  ASSERT_TRUE(DrvStartPage(Surface(pdev_)));
  POINTL origin{};
  ASSERT_TRUE(DrvStartBanding(band_, &origin));
  EXPECT_EQ(pdev_->enginePageStarted, 1u);
  EXPECT_EQ(pdev_->pageCount, 3u);
  ASSERT_TRUE(DrvNextBand(band_, &origin));
  EXPECT_TRUE(DrvEndDoc(Surface(pdev_), 0));
  std::string shape = document::Shape(JobBytes(51));
  EXPECT_EQ(CountOf(shape, "F4"), 3u);
  EXPECT_EQ(CountOf(shape, "F1"), 3u);
}

// A band that cannot be sent fails its DrvNextBand, so that the page is
// never reported printed without it.
TEST_F(Banding, ABandThatCannotBeSentFailsItsNextBand) {
  // A 24-bit band of 4960 x 512 goes out as 8-bit grey on a device that
  // prints no colour; writes of 4,096 bytes leave when more than 1 MB is
  // pending, about 520 by the end of the first band and 890 by the end of
  // the second, so the 700th lies in the second of three bands.
  SetSwitch(u"FailWrite", u"700");
  EnableRaster(4960, 1536, false);
  pdev_->colorMachine = 0;
  ASSERT_TRUE(StartDoc(pdev_, nullptr, 52));
  ASSERT_TRUE(DrvStartPage(Surface(pdev_)));
  POINTL origin{};
  ASSERT_TRUE(DrvStartBanding(band_, &origin));
  ASSERT_TRUE(DrvNextBand(band_, &origin));
  EXPECT_EQ(origin.y, 512);
  EXPECT_FALSE(DrvNextBand(band_, &origin));
  EXPECT_EQ(origin.y, 512) << "the origin is left as it was";
  EXPECT_NE(pdev_->flags & kPdevOutputFailed, 0u);
  DrvEndDoc(Surface(pdev_), 0);
  std::string shape = document::Shape(JobBytes(52));
  EXPECT_EQ(CountOf(shape, "61"), 0u) << "the page was not ended";
  EXPECT_EQ(CountOf(shape, "F1"), 0u);
}

TEST_F(Banding, EntryChecks) {
  EnableRaster(4960, 300, false);
  TplxPdev zeroed{};
  SURFOBJ broken = *band_;
  broken.dhpdev = reinterpret_cast<DHPDEV>(&zeroed);
  SURFOBJ noBits = *band_;
  noBits.pvBits = nullptr;
  SURFOBJ device = *band_;
  device.iType = STYPE_DEVICE;
  POINTL origin{};
  struct Case {
    const char* name;
    SURFOBJ* surface;
    POINTL* origin;
  } const cases[] = {
      {"an invalid PDEV", &broken, &origin},
      {"no origin", band_, nullptr},
      {"a band without pixel memory", &noBits, &origin},
      {"a device surface", &device, &origin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_FALSE(DrvStartBanding(c.surface, c.origin));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(DrvNextBand(c.surface, c.origin));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(pdev_->bandCount, 0u) << "no band was counted";
}

// ---- Raster pages printed through the host.

const char kRaster[] = "item 174 1\n";

// An A6 page (fed by hand) takes four bands: enough to show the tiling at a
// quarter of an A4 page's pixels.
TEST_F(Banding, TheImagesOfAPageTileItAndARedRectangleLiesWhereItWasDrawn) {
  Bytes job = Print(std::string(kRaster) + "devmode papersize 70\ndevmode defaultsource 4\n" +
                    "devmode color 2\n" +
                    "page\n  brush solid #FF0000\n  fill 100 600 300 700\nendpage\n");
  std::vector<Image> images = ImagesOf(job);
  ASSERT_GE(images.size(), 2u);
  const uint32_t rows = static_cast<uint32_t>(images[0].bottom - images[0].top);
  int32_t top = 0;
  int found = 0;
  for (const Image& image : images) {
    SCOPED_TRACE(image.top);
    EXPECT_EQ(image.top, top) << "the bands follow each other from the top";
    EXPECT_EQ(image.left, 0);
    EXPECT_EQ(static_cast<uint32_t>(image.bottom - image.top), rows);
    EXPECT_NE(image.flags & kRasterBandFlag, 0u);
    EXPECT_EQ(image.flags & 0x0F, 4u) << "24 bits";
    top = image.bottom;
    // Every red pixel lies in the rectangle.
    for (uint32_t y = 0; y < rows; ++y) {
      const BYTE* row = image.rows.data() + size_t(y) * image.rowBytes;
      for (int32_t x = 0; x < image.right - image.left; ++x) {
        const BYTE* p = row + 3 * size_t(x);
        bool red = p[0] == 0x00 && p[1] == 0x00 && p[2] == 0xFF;
        if (!red) continue;
        int32_t pageY = image.top + static_cast<int32_t>(y);
        EXPECT_TRUE(x >= 100 && x < 300 && pageY >= 600 && pageY < 700) << x << ", " << pageY;
        ++found;
        if (found > 200 * 100) return;
      }
    }
  }
  EXPECT_EQ(found, 200 * 100);
  std::string shape = document::Shape(job);
  EXPECT_EQ(CountOf(shape, "F4"), 1u);
  EXPECT_EQ(CountOf(shape, "F1"), 1u);
}

TEST_F(Banding, AReplayedMetafileGetsOnePageStartAPage) {
  // Monochrome, so that the bands are small.
  Bytes job = Print(std::string(kRaster) +
                    "item 175 1\ndevmode color 1\nitem 193 1\nemf-replay on\npage\nendpage\npage\nendpage\n");
  std::string shape = document::Shape(job);
  EXPECT_EQ(CountOf(shape, "F4"), 2u) << shape;
  EXPECT_EQ(CountOf(shape, "60"), 2u);
  EXPECT_EQ(CountOf(shape, "F1"), 2u);
}

std::string ReadGolden(const std::string& name) {
  std::ifstream file(std::string(TPLX_SOURCE_DIR) + "/tests/golden/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A colour and a monochrome banded A6 page, each drawn with a fill, a
// hatch, a pattern, a blit and text, kept whole in tests/golden/.
TEST_F(Banding, TheBandedPagesMatchTheirGolden) {
  const std::string page =
      "bitmap checks 1 8 8 checker 0 1 2\n"
      "bitmap ramp 8 16 4 fill 128\n"
      "page\n"
      "  brush solid #FF0000\n  fill 100 100 400 300\n"
      "  brush hatch diagcross #0000FF #FFFFFF\n  fill 500 100 800 300\n"
      "  brush pattern checks\n  fill 100 400 400 600\n"
      "  blit ramp 500 400 size 64 16\n"
      "  font size 48\n  text 100 800 \"Bands\"\n"
      "endpage\n";
  // A6 is fed by hand (the sample is a colour machine); 175 is the colour
  // process.
  const std::string a6 = std::string(kRaster) + "devmode papersize 70\ndevmode defaultsource 4\n";
  struct Case {
    const char* name;
    std::string settings;
  } const cases[] = {
      {"band_page_color", a6 + "devmode color 2\n"},
      {"band_page_mono", a6 + "item 175 1\ndevmode color 1\n"},
  };
  SYSTEMTIME frozen{2026, 1, 5, 2, 9, 30, 0, 0};
  standin::SetLocalTime(frozen);
  standin::SetTick(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes job = Print(c.settings + page);
    tplxstream::DecodedStream decoded = tplxstream::DecodeStream(job.data(), job.size(), {});
    EXPECT_EQ(decoded.errors, 0u);
    std::ostringstream listing;
    tplxstream::WriteListing(listing, decoded, tplxstream::FormatOptions{});
    std::string digest = sha256::HexDigest(job) + "\n";
    const char* write = std::getenv("TPLX_WRITE_GOLDEN");
    std::string base = std::string(TPLX_SOURCE_DIR) + "/tests/golden/" + c.name;
    if (write != nullptr && std::string(write) == "1") {
      std::ofstream(base + ".txt", std::ios::binary) << listing.str();
      std::ofstream(base + ".sha256", std::ios::binary) << digest;
    }
    EXPECT_EQ(listing.str(), ReadGolden(std::string(c.name) + ".txt"));
    EXPECT_EQ(digest, ReadGolden(std::string(c.name) + ".sha256"));
  }
  standin::UseRealClock();
}

}  // namespace
