// Strokes and fills as printed: page scripts played through the host on
// the sample printer with the built DLL, the job's stream decoded, and the
// records of each page after its page-start record compared whole. Groups:
// - State: two fills of one path and brush send brush, colour, background
//   mode and ROP once; every page sends them again; the same colour
//   corrected by the host is sent again with its flag.
// - Pen: a cosmetic rectangle stroke sends the four line records first on
//   the page and not for the same pen again; a dashed pen's mask.
// - Path: closed figures stroked one record each, filled in one record
//   with the extra word; Beziers in 0x11.
// - Clip: a rectangle clip once for two fills, one reset when it goes,
//   a region's clip path once per id, every clip again on a new page.
// - Direct calls: the curve limit (the engine draws a geometric pen's
//   long path), a styled geometric pen wider than 1 and a malformed Bezier
//   batch fail the call and leave a page that decodes cleanly; the PDEV
//   check and the skip-drawing switch.
#include "gr64/draw/path_draw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gr64/device/pdev.h"
#include "print_script.h"
#include "script_player.h"
#include "standin/engine.h"
#include "support/document_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

// A record of a page: its opcode and bytes.
struct PageRecord {
  uint8_t op;
  Bytes bytes;
};
using Page = std::vector<PageRecord>;

std::string Hex2(uint8_t v) {
  char text[4];
  std::snprintf(text, sizeof text, "%02x", v);
  return text;
}

// The opcodes of a page's records after its page-start record, before its
// page-end record.
std::string Codes(const Page& page) {
  std::string codes;
  for (const PageRecord& r : page) {
    if (!codes.empty()) codes += ' ';
    codes += Hex2(r.op);
  }
  return codes;
}

uint32_t U32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t{b.at(at + i)} << (8 * i);
  return v;
}

// The pages of a decoded job; the stream must decode without a finding.
std::vector<Page> PagesOf(const Bytes& job) {
  tplxstream::DecodedStream decoded = tplxstream::DecodeStream(job.data(), job.size(), {});
  size_t findings = 0;
  for (const tplxstream::Entry& e : decoded.entries) findings += e.issues.size();
  EXPECT_EQ(findings, 0u);
  std::vector<Page> pages;
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind != tplxstream::EntryKind::kRecord) continue;
    if (e.code == 0x60) {
      pages.emplace_back();
    } else if (e.code != 0x61 && !pages.empty()) {
      pages.back().push_back(
          {static_cast<uint8_t>(e.code),
           Bytes(job.begin() + static_cast<long>(e.offset), job.begin() + static_cast<long>(e.offset + e.length))});
    }
  }
  return pages;
}

class PathScripts : public document::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_TRUE(
        standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE100.DLL", standin::DriverFolder() + u"ZTAEE100.DLL"));
  }

  // The script printed on the sample printer; its pages.
  std::vector<Page> Print(const std::string& body) {
    tplxprint::Script script;
    std::string error;
    std::string text = "document \"Paths\"\n" + body;
    EXPECT_TRUE(tplxprint::ParseScript(text, "paths.script", ".", &script, &error)) << error;
    tplxprint::PlayOptions options;
    options.printer = rendering::kSamplePrinterName;
    tplxprint::PlayResult result;
    EXPECT_TRUE(tplxprint::PlayScript(script, options, &result, &error)) << error;
    return PagesOf(JobBytes(result.jobId));
  }
};

const char kRectangle[] = "  path\n  move 10 10\n  line 90 10 90 90 10 90\n  close\n";
const char kTwoSquares[] =
    "  path\n  move 0 0\n  line 10 0 10 10 0 10\n  close\n  move 20 0\n  line 30 0 30 10 20 10\n  close\n";

TEST_F(PathScripts, StateIsSentOncePerPage) {
  std::string page =
      std::string("page\n  brush solid #112233\n") + kRectangle + "  fillpath\n" + kRectangle + "  fillpath\nendpage\n";
  std::vector<Page> pages = Print(page + page);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Codes(pages[0]), "40 30 32 31 12 12");
  EXPECT_EQ(Codes(pages[1]), "40 30 32 31 12 12") << "a new page sends every attribute again";
  EXPECT_EQ(pages[0][1].bytes, (Bytes{0x30, 12, 0x09, 0, 0x11, 0x22, 0x33, 0xFF, 0xFF, 0xFF, 0, 0}));
  EXPECT_EQ(pages[0][4].bytes[2], 0x09) << "filled with the alternate rule, closed";
}

TEST_F(PathScripts, AColourCorrectedByTheHostIsSentAgain) {
  std::vector<Page> pages = Print(std::string("page\n  brush solid #112233\n") + kRectangle +
                                  "  fillpath\n  brush solid #112233 hosticm\n" + kRectangle + "  fillpath\nendpage\n");
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(Codes(pages[0]), "40 30 32 31 12 30 12");
  EXPECT_EQ(pages[0][1].bytes[2], 0x09);
  EXPECT_EQ(pages[0][5].bytes[2], 0x89);
}

TEST_F(PathScripts, PenRecordsComeFirstAndOnce) {
  std::vector<Page> pages = Print(std::string("page\n  pen #FF0000\n") + kRectangle + "  stroke\n" + kRectangle +
                                  "  stroke\n  pen #FF0000 style 3,1\n" + kRectangle + "  stroke\nendpage\n");
  ASSERT_EQ(pages.size(), 1u);
  const Page& p = pages[0];
  ASSERT_EQ(Codes(p), "33 34 35 36 40 32 31 30 12 12 33 12");
  EXPECT_EQ(p[0].bytes, (Bytes{0x33, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(p[1].bytes, (Bytes{0x34, 0, 0, 0}));
  EXPECT_EQ(p[2].bytes, (Bytes{0x35, 0, 0, 0}));
  EXPECT_EQ(p[3].bytes, (Bytes{0x36, 0, 0, 0, 0, 0x0A, 0, 0}));
  EXPECT_EQ(p[7].bytes, (Bytes{0x30, 12, 0x09, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0})) << "a stroke in red";
  EXPECT_EQ(p[8].bytes.size(), 76u);
  EXPECT_EQ(p[8].bytes[2], 0x08);
  EXPECT_EQ(U32(p[8].bytes, 24), 12u);
  EXPECT_EQ(p[10].bytes, (Bytes{0x33, 1, 1, 0, 0x00, 0xFF, 0xFF, 0xFF})) << "3, 1 at 600 dpi: 0xFFFFFF00";
}

TEST_F(PathScripts, FiguresAndCurves) {
  std::vector<Page> pages =
      Print(std::string("page\n  pen #000000\n  brush solid #000000\n") + kTwoSquares + "  stroke\n" + kTwoSquares +
            "  fillpath\n  path\n  move 0 0\n  bezier 10 0 20 10 30 30\n  stroke\nendpage\n");
  ASSERT_EQ(pages.size(), 1u);
  const Page& p = pages[0];
  ASSERT_EQ(Codes(p), "33 34 35 36 40 32 31 30 12 12 30 12 30 11");
  EXPECT_EQ(p[8].bytes[2], 0x08) << "each closed figure its own record";
  EXPECT_EQ(p[9].bytes[2], 0x08);
  EXPECT_EQ(p[11].bytes[2], 0x19) << "fill, closed, several subpaths";
  EXPECT_EQ(U32(p[11].bytes, 24), 25u) << "the extra word";
  EXPECT_EQ(p[13].bytes.size(), 68u);
}

TEST_F(PathScripts, ClipsAreSentOnceWhileInForce) {
  std::string fill = std::string(kRectangle) + "  fillpath\n";
  std::string page1 = "page\n  brush solid #000000\n  clip rect 0 0 300 300\n" + fill + fill + "  clip none\n" + fill +
                      fill + "  clip rects 0 0 50 50 60 60 90 90\n" + fill + fill + "endpage\n";
  std::string page2 = "page\n" + fill + "endpage\n";
  std::vector<Page> pages = Print(page1 + page2);
  ASSERT_EQ(pages.size(), 2u);
  const Page& p = pages[0];
  ASSERT_EQ(Codes(p), "40 30 32 31 10 12 12 37 12 12 12 12 12");
  EXPECT_EQ(p[4].bytes[2], 5) << "a clip rectangle";
  EXPECT_EQ(p[10].bytes[2], 0x05 | 0x08 | 0x10) << "the region's path in clip mode";
  EXPECT_EQ(Codes(pages[1]), "40 30 32 31 12 12") << "the clip region again on the new page";
  EXPECT_EQ(pages[1][4].bytes[2] & 7, 5);
}

// Direct calls on a PDEV of the sample printer in a document of its own.
class PathCalls : public document::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    pdev_ = EnablePdev();
    ASSERT_NE(pdev_, nullptr);
    ASSERT_TRUE(StartDoc(pdev_, nullptr, 43));
    ASSERT_TRUE(DrvStartPage(Surface(pdev_)));
  }
  void TearDown() override {
    standin::DeleteBrush(brush_);
    DocumentTest::TearDown();
  }
  // The page's records once the page and the document are ended.
  Page EndPage() {
    EXPECT_TRUE(DrvSendPage(Surface(pdev_)));
    EXPECT_TRUE(DrvEndDoc(Surface(pdev_), 0));
    std::vector<Page> pages = PagesOf(JobBytes(43));
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? Page{} : pages[0];
  }

  TplxPdev* pdev_ = nullptr;
  BRUSHOBJ* brush_ = standin::CreateSolidBrush(nullptr, 0x000000);
};

struct PathHolder {
  explicit PathHolder(const std::vector<standin::PathFigure>& figures) : path(standin::CreatePath(figures)) {}
  ~PathHolder() { EngDeletePath(path); }
  PATHOBJ* path;
};

// A figure of `lines` line segments (that many curves).
std::vector<standin::PathFigure> Lines(size_t lines) {
  standin::PathFigure f;
  f.start = POINTFIX{0, 0};
  standin::PathSegment s;
  for (size_t i = 0; i < lines; ++i)
    s.points.push_back(POINTFIX{static_cast<FIX>(16 * (i % 100)), static_cast<FIX>(16 * (i / 100))});
  f.segments.push_back(s);
  return {f};
}

TEST_F(PathCalls, TheCurveLimitHandsLongGeometricStrokesToTheEngine) {
  pdev_->curveLimit = 1;
  PathHolder over(Lines(5001));
  PathHolder within(Lines(5000));
  LINEATTRS cosmetic{};
  cosmetic.elWidth.l = 1;
  LINEATTRS geometric{};
  geometric.fl = LA_GEOMETRIC;
  geometric.elWidth.e = 2;
  standin::ClearEngineJournal();
  EXPECT_TRUE(DrvStrokePath(Surface(pdev_), within.path, nullptr, nullptr, brush_, nullptr, &geometric, 0x0D0D));
  EXPECT_TRUE(DrvStrokePath(Surface(pdev_), over.path, nullptr, nullptr, brush_, nullptr, &cosmetic, 0x0D0D));
  EXPECT_TRUE(standin::EngineCalls("EngStrokePath").empty()) << "5,000 curves, or a cosmetic pen, go to the device";
  DrvStrokePath(Surface(pdev_), over.path, nullptr, nullptr, brush_, nullptr, &geometric, 0x0D0D);
  std::vector<standin::EngineCall> calls = standin::EngineCalls("EngStrokePath");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Arg("curves"), 5001);
  EXPECT_EQ(calls[0].Arg("geometric"), 1);
  standin::ClearEngineJournal();
  DrvFillPath(Surface(pdev_), over.path, nullptr, brush_, nullptr, 0x0D0D, FP_WINDINGMODE);
  EXPECT_EQ(standin::EngineCalls("EngFillPath").size(), 1u);
  Page page = EndPage();
  EXPECT_EQ(Codes(page), "33 34 35 36 40 32 31 30 12 33 36 12 33 36 30")
      << "the width and miter limit change between the pens";
}

TEST_F(PathCalls, CallsThatCannotBeDrawnFailAndLeaveACleanPage) {
  PathHolder curve({standin::PathFigure{POINTFIX{0, 0}, {{true, {{16, 0}, {32, 16}, {48, 48}}}}, false}});
  standin::SetPathMalformed(curve.path, true);
  EXPECT_FALSE(DrvFillPath(Surface(pdev_), curve.path, nullptr, brush_, nullptr, 0x0D0D, 0))
      << "a malformed Bezier batch";
  std::vector<FLOAT_LONG> style(2);
  style[0].e = 3;
  style[1].e = 1;
  LINEATTRS wide{};
  wide.fl = LA_GEOMETRIC | LA_STYLED;
  wide.elWidth.e = 3;
  wide.cstyle = 2;
  wide.pstyle = style.data();
  PathHolder line(Lines(3));
  EXPECT_FALSE(DrvStrokePath(Surface(pdev_), line.path, nullptr, nullptr, brush_, nullptr, &wide, 0x0D0D))
      << "a styled geometric pen of width 3";
  BRUSHOBJ* hatch = standin::CreateHatchBrush(nullptr, 0, 0, 0xFFFFFF);
  EXPECT_FALSE(DrvStrokePath(Surface(pdev_), line.path, nullptr, nullptr, hatch, nullptr, &wide, 0x0D0D))
      << "a pen of a pattern brush";
  standin::DeleteBrush(hatch);
  Page page = EndPage();
  EXPECT_EQ(Codes(page), "40 30 32 31") << "the selection stays, the path leaves no byte";
}

TEST_F(PathCalls, EntryChecks) {
  PathHolder line(Lines(3));
  SURFOBJ broken{};
  TplxPdev zeroed{};
  broken.dhpdev = reinterpret_cast<DHPDEV>(&zeroed);
  LINEATTRS cosmetic{};
  cosmetic.elWidth.l = 1;
  SetLastError(0);
  EXPECT_FALSE(DrvFillPath(&broken, line.path, nullptr, brush_, nullptr, 0x0D0D, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DrvStrokePath(&broken, line.path, nullptr, nullptr, brush_, nullptr, &cosmetic, 0x0D0D));
  EXPECT_FALSE(
      DrvStrokeAndFillPath(&broken, line.path, nullptr, nullptr, brush_, &cosmetic, brush_, nullptr, 0x0D0D, 0));
  pdev_->skipDrawing = 1;
  EXPECT_TRUE(DrvFillPath(Surface(pdev_), line.path, nullptr, brush_, nullptr, 0x0D0D, 0));
  EXPECT_TRUE(DrvStrokePath(Surface(pdev_), line.path, nullptr, nullptr, brush_, nullptr, &cosmetic, 0x0D0D));
  pdev_->skipDrawing = 0;
  EXPECT_TRUE(DrvStrokeAndFillPath(Surface(pdev_), line.path, nullptr, nullptr, brush_, &cosmetic, brush_, nullptr,
                                   0x0D0D, FP_WINDINGMODE));
  Page page = EndPage();
  ASSERT_EQ(Codes(page), "33 34 35 36 40 32 31 30 12");
  EXPECT_EQ(page[7].bytes[1], 16) << "fill and third colour";
  EXPECT_EQ(page[8].bytes[2], 4) << "winding fill and stroke, open";
}

}  // namespace
