// The script player and the printer DC under it, with the recording stub
// driver. Groups:
// - Sequence: a two-page vector document gives the engine's calls from
//   DrvEnableDriver to DrvDisableDriver in order, and the driver sees them
//   so; the host sends escape 122 with the script's texts when the
//   interface DLL has no document events, and the events otherwise; names
//   beyond ASCII are traced in UTF-8.
// - Dispatch: a drawing call goes to the driver when the surface hooks it,
//   else to the engine's own function (hooks 0x0B against 0x24EB).
// - Drawing: each kind of operation reaches the driver with its
//   rectangles, clip, brush realisation, path and string as the script
//   gave them.
// - Banding: a raster page is drawn once per band, moved by the band
//   origin and clipped to the band, without DrvSendPage; EMF replay leaves
//   out DrvStartPage.
// - Reset: ResetDCW between pages follows the DC's documented order and
//   the new PDEV gets the changed DEVMODE.
// - Output: the pages reach the output module as a job file; a job that
//   would write past the bytes a script's job may write stops, as failed,
//   with a message, also when its driver goes on after the failed write
//   (the stub's page end).
// - Hostile (table): on the sample model's rendering DLL, a page of
//   full-page images past the job's bytes is refused at the image that
//   passes them with the job's file held to them, and texts whose glyphs
//   (large, turned by a matrix, or on repeated pages) would take the work
//   past the statements a script may run are refused at the text's line
//   before anything prints, and with other statements where the run
//   passes them; a large text within the work prints.
// - Failures: a driver that gives no PDEV or surface, or refuses a call,
//   stops the document with a message naming the entry point and the last
//   error; the DC and every surface are released.
// - DEVMODE: items and fields reach DrvEnablePDEV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "output_module.h"
#include "print_world.h"
#include "script_player.h"

namespace {

using printtest::CallsNamed;
using printtest::Names;
using printtest::PrintWorld;
using printtest::TraceNames;

struct Printed {
  bool ok = false;
  std::string error;
  tplxprint::PlayResult result;
};

Printed Print(const std::string& text, uint64_t maxJobBytes = tplxprint::kMaxScriptJobBytes) {
  Printed p;
  tplxprint::Script script;
  if (!tplxprint::ParseScript(text, "test.script", ".", &script, &p.error)) return p;
  tplxprint::PlayOptions options;
  options.printer = printtest::kPrinter;
  options.maxJobBytes = maxJobBytes;
  p.ok = tplxprint::PlayScript(script, options, &p.result, &p.error);
  return p;
}

const char kTwoPages[] =
    "document \"Two pages\"\n"
    "escape-texts \"first\" \"second\"\n"
    "page\n"
    "  brush solid #FF0000\n"
    "  fill 10 10 20 20\n"
    "endpage\n"
    "page\n"
    "  fill 30 30 40 40\n"
    "endpage\n";

TEST(Sequence, TwoVectorPagesFromEnableDriverToDisableDriver) {
  PrintWorld world;
  Printed p = Print(kTwoPages);
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.result.pages, 2);
  const std::vector<std::string> expected = {
      "DrvEnableDriver", "DrvEnablePDEV", "DrvCompletePDEV", "DrvEnableSurface", "DrvEscape",
      "DrvStartDoc",     "DrvStartPage",  "DrvBitBlt",       "DrvSendPage",      "DrvStartPage",
      "DrvBitBlt",       "DrvSendPage",   "DrvEndDoc",       "DrvDisableSurface", "DrvDisablePDEV",
      "DrvDisableDriver",
  };
  EXPECT_EQ(TraceNames(), expected);
  std::vector<std::string> calls = world.StubCalls();
  EXPECT_EQ(Names(calls), expected);
  EXPECT_EQ(calls[0], "DrvEnableDriver version=0x30000 size=16");
  EXPECT_EQ(calls[4], "DrvEscape 122 in=2104 out=0 731=\"first\" 733=\"second\" 735=\"\" 0=\"\"");
  EXPECT_EQ(calls[5], "DrvStartDoc name=Two pages job=" + std::to_string(p.result.jobId));

  // The job is the spooler's, with the document and the user.
  HANDLE printer = nullptr;
  std::u16string name = printtest::kPrinter;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  std::vector<BYTE> buffer(1024);
  DWORD needed = 0;
  ASSERT_TRUE(GetJobW(printer, p.result.jobId, 1, buffer.data(), 1024, &needed));
  const auto* job = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  EXPECT_EQ(std::u16string(job->pDocument), u"Two pages");
  EXPECT_FALSE(std::u16string(job->pUserName).empty());
  ClosePrinter(printer);
}

// A long document's trace keeps its first 4,096 calls and counts the
// rest, so that the trace costs no more memory than a short document's.
TEST(Sequence, TheTraceKeepsTheFirstCallsAndCountsTheRest) {
  PrintWorld world;
  std::string text =
      "document \"Many pages\"\nbrush solid #000000\nrepeat 2100\n  page\n    fill 10 10 20 20\n  endpage\nendrepeat\n";
  Printed p = Print(text);
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.result.pages, 2100);
  // Six calls before the first page, three a page (start, fill, send),
  // four after the last: 6,310 calls.
  std::vector<standin::PrinterCall> trace = standin::PrinterTrace();
  ASSERT_EQ(trace.size(), 4097u);
  EXPECT_EQ(trace[6].name, "DrvStartPage");
  EXPECT_EQ(trace[4094].name, "DrvSendPage");
  EXPECT_EQ(trace[4095].name, "DrvStartPage");
  EXPECT_EQ(trace[4096].name, "...");
  EXPECT_EQ(trace[4096].detail, "2214 further calls not kept");
  standin::ClearPrinterTrace();
  EXPECT_TRUE(standin::PrinterTrace().empty());
}

// Names beyond ASCII are traced as the host shows text, in UTF-8.
TEST(Sequence, TheTraceKeepsNamesBeyondAscii) {
  PrintWorld world;
  Printed p = Print("document \"B\xC3\xBCro \xE6\x9B\xB8\"\npage\nendpage\n");
  ASSERT_TRUE(p.ok) << p.error;
  std::vector<standin::PrinterCall> trace = standin::PrinterTrace();
  auto start = std::find_if(trace.begin(), trace.end(), [](const auto& c) { return c.name == "DrvStartDoc"; });
  ASSERT_NE(start, trace.end());
  EXPECT_EQ(start->detail.rfind("name=\"B\xC3\xBCro \xE6\x9B\xB8\" job=", 0), 0u) << start->detail;
}

TEST(Sequence, DocumentEventsComeFromTheInterfaceDll) {
  PrintWorld world(true);
  Printed p = Print(kTwoPages);
  ASSERT_TRUE(p.ok) << p.error;
  std::vector<std::string> calls = world.StubCalls();
  const std::vector<std::string> expected = {
      "DrvDocumentEvent CREATEDCPRE",
      "DrvEnableDriver version=0x30000 size=16",
      "DrvDocumentEvent CREATEDCPOST hdc",
      "DrvDocumentEvent STARTDOC hdc",
      "DrvEscape 122 in=2104 out=0 731=\"from the interface\" 733=\"\" 735=\"\" 0=\"\"",
      "DrvStartDoc name=Two pages job=" + std::to_string(p.result.jobId),
      "DrvDocumentEvent STARTDOCPOST hdc job=" + std::to_string(p.result.jobId),
      "DrvDocumentEvent STARTPAGE hdc",
      "DrvStartPage",
  };
  std::vector<std::string> seen;
  for (const std::string& line : calls) {
    if (line.rfind("DrvDocumentEvent", 0) == 0 || line.rfind("DrvEnableDriver", 0) == 0 ||
        line.rfind("DrvEscape", 0) == 0 || line.rfind("DrvStartDoc", 0) == 0 || line.rfind("DrvStartPage", 0) == 0) {
      seen.push_back(line);
    }
  }
  seen.resize(expected.size());
  EXPECT_EQ(seen, expected);
  // The host sent no table of its own.
  EXPECT_EQ(CallsNamed(calls, "DrvEscape").size(), 1u);
}

struct DispatchCase {
  const char* statements;
  const char* hooked;    // with hooks 0x24EB
  const char* unhooked;  // with hooks 0x0B
};

TEST(Dispatch, HookedCallsGoToTheDriverOthersToTheEngine) {
  const DispatchCase cases[] = {
      {"brush solid #000000\nfill 0 0 10 10", "DrvBitBlt", "DrvBitBlt"},
      {"pen #000000\npath\nmove 1 1\nline 50 50\nstroke", "DrvStrokePath", "EngStrokePath"},
      {"brush solid #000000\npath\nmove 1 1\nline 50 1 50 50\nclose\nfillpath", "DrvFillPath", "EngFillPath"},
      {"brush solid #000000\npath\nmove 1 1\nline 50 1 50 50\nclose\nstrokefill", "DrvStrokeAndFillPath",
       "EngStrokeAndFillPath"},
      {"copy img 0 0", "DrvCopyBits", "EngCopyBits"},
      {"stretch img 0 0 16 16", "DrvStretchBlt", "DrvStretchBlt"},
      {"stretchrop img 0 0 16 16", "DrvStretchBltROP", "EngStretchBltROP"},
      {"text 10 40 \"Hi\"", "DrvTextOut", "DrvTextOut"},
  };
  for (const DispatchCase& c : cases) {
    for (int hooks : {0x24EB, 0x0B}) {
      SCOPED_TRACE(std::string(c.statements) + " hooks " + std::to_string(hooks));
      PrintWorld world;
      world.Set(u"Hooks", hooks == 0x0B ? u"11" : u"9451");
      std::string script = "bitmap img 24 8 8 fill 0x808080\npage\n" + std::string(c.statements) + "\nendpage\n";
      Printed p = Print(script);
      ASSERT_TRUE(p.ok) << p.error;
      std::vector<std::string> names = TraceNames();
      // The drawing call stands between the page's start and its end.
      auto start = std::find(names.begin(), names.end(), "DrvStartPage");
      ASSERT_NE(start, names.end());
      EXPECT_EQ(*(start + 1), hooks == 0x0B ? c.unhooked : c.hooked);
    }
  }
}

TEST(Drawing, EachOperationReachesTheDriverAsWritten) {
  struct Case {
    const char* statements;
    std::vector<std::string> calls;  // the driver's drawing calls, in order
  };
  const Case cases[] = {
      {"brush solid #000000\nfill 10 20 30 40", {"DrvBitBlt rect=10,20,30,40 rop4=0xF0F0 clip=none"}},
      {"brush solid #000000\nclip rects 0 0 5 5 10 10 20 20\nfill 0 0 30 30 rop4 0x5A5A",
       {"DrvBitBlt rect=0,0,30,30 rop4=0x5A5A clip=0,0,20,20"}},
      {"brush hatch cross #000000 #FFFFFF\nfill 0 0 8 8",
       {"DrvBitBlt rect=0,0,8,8 rop4=0xF0F0 clip=none", "DrvRealizeBrush hatch=4 pattern=8x8"}},
      {"brush pattern pat\nfill 0 0 8 8",
       {"DrvBitBlt rect=0,0,8,8 rop4=0xF0F0 clip=none", "DrvRealizeBrush hatch=6 pattern=4x2"}},
      {"blit img 5 6 mask msk", {"DrvBitBlt rect=5,6,13,14 rop4=0xAACC source mask clip=none"}},
      {"blit img 5 6 size 2 3 from 1 1 rop4 0x6666", {"DrvBitBlt rect=5,6,7,9 rop4=0x6666 source clip=none"}},
      {"stretch img 100 0 0 50 from 0 0 8 4 mode halftone",
       {"DrvStretchBlt rect=100,0,0,50 source=0,0,8,4 mode=4 clip=none"}},
      {"pen #000000 width 3 geometric join miter\npath\nmove 0 0\nbezier 10 0 20 10 20 20\nline 0 20\nclose\nstroke",
       {"DrvStrokePath curves=3 bounds=0,0,20,20 mix=0xD0D geometric=1 clip=none"}},
      {"mix 0x0606\nfillmode winding\nbrush solid #00FF00\npath\nmove 0 0\nline 9.5 0 9.5 9.5\nfillpath",
       {"DrvFillPath curves=2 bounds=0,0,9,9 mix=0x606 mode=2 clip=none"}},
      {"font size 20 bold\ntext 10 50 \"Hello\" vertical opaque 0 0 100 100 extra 0 60 50 62",
       {"DrvTextOut glyphs=5 accel=0x4 font=0x2004 background=0,0,0,0 opaque=0,0,100,100 extra=0,60,50,62 "
        "clip=none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    PrintWorld world;
    std::string script =
        "bitmap img 24 8 8 fill 0x808080\n"
        "bitmap msk 1 8 8 checker 0 1 2\n"
        "bitmap pat 4 4 2 palette #000000 #FFFFFF rows\n"
        "0110\n"
        "1001\n"
        "page\n" +
        std::string(c.statements) + "\nendpage\n";
    Printed p = Print(script);
    ASSERT_TRUE(p.ok) << p.error;
    std::vector<std::string> calls = world.StubCalls();
    auto start = std::find(calls.begin(), calls.end(), "DrvStartPage");
    auto end = std::find(calls.begin(), calls.end(), "DrvSendPage");
    ASSERT_TRUE(start != calls.end() && end != calls.end());
    std::vector<std::string> drawing(start + 1, end);
    // The text's background depends on the font; the rest is compared whole.
    if (c.calls[0].rfind("DrvTextOut", 0) == 0 && drawing.size() == 1) {
      size_t at = drawing[0].find("background=");
      size_t stop = drawing[0].find(" opaque=");
      drawing[0].replace(at, stop - at, "background=0,0,0,0");
    }
    EXPECT_EQ(drawing, c.calls);
  }
}

TEST(Banding, ARasterPageIsDrawnOncePerBandWithoutSendPage) {
  PrintWorld world;
  world.Set(u"Mode", u"raster");
  world.Set(u"Height", u"1024");
  world.Set(u"BandHeight", u"512");
  Printed p = Print("page\nbrush solid #000000\nfill 0 600 100 700\nclip rect 0 0 100 100\nfill 0 0 10 10\nendpage\n");
  ASSERT_TRUE(p.ok) << p.error;
  const std::vector<std::string> names = TraceNames();
  const std::vector<std::string> page(std::find(names.begin(), names.end(), "DrvStartPage"),
                                      std::find(names.begin(), names.end(), "DrvEndDoc"));
  const std::vector<std::string> expected = {"DrvStartPage", "DrvStartBanding", "DrvBitBlt", "DrvBitBlt",
                                             "DrvNextBand",  "DrvBitBlt",       "DrvNextBand"};
  EXPECT_EQ(page, expected);
  // The second band sees the page moved up by its origin and is clipped to
  // itself; the clipped fill has no part in it and is left out.
  const std::vector<std::string> blits = CallsNamed(world.StubCalls(), "DrvBitBlt");
  const std::vector<std::string> expectedBlits = {
      "DrvBitBlt rect=0,600,100,700 rop4=0xF0F0 clip=0,0,1000,512",
      "DrvBitBlt rect=0,0,10,10 rop4=0xF0F0 clip=0,0,100,100",
      "DrvBitBlt rect=0,88,100,188 rop4=0xF0F0 clip=0,0,1000,512",
  };
  EXPECT_EQ(blits, expectedBlits);
  EXPECT_EQ(CallsNamed(world.StubCalls(), "DrvNextBand"),
            (std::vector<std::string>{"DrvNextBand origin=0,512", "DrvNextBand origin=-1,-1"}));
}

TEST(Banding, EveryKindOfOperationDrawsIntoColourAndMonochromeBands) {
  const std::string page =
      "bitmap img 8 8 8 palette #000000 #FFFFFF #FF0000 checker 1 2 2\n"
      "bitmap msk 1 8 8 checker 0 1 1\n"
      "page\n"
      "brush hatch diagcross #000000 #FFFFFF\n"
      "fill 0 10 60 30\n"
      "blit img 5 12 mask msk\n"
      "copy img 20 12\n"
      "stretch img 40 40 0 0 mode halftone\n"
      "stretchrop img 0 5 30 35 rop4 0xB8B8\n"
      "pen #FF0000 width 4 geometric style 3,2\n"
      "path\nmove 2 2\nbezier 20 0 40 40 60 20\nline 60 60 2 60\nclose\nstrokefill\n"
      "path\nmove 10 10\nline 50 50\nstroke\n"
      "brush pattern img\n"
      "clip rect 0 0 30 30\n"
      "path\nmove 0 0\nline 30 0 30 30\nfillpath\n"
      "clip none\n"
      "font size 12 italic\n"
      "text 4 20 \"Band\" opaque 0 8 40 24 extra 4 22 40 23 reversed\n"
      "endpage\n";
  for (const char16_t* mono : {u"0", u"1"}) {
    SCOPED_TRACE(mono[0] == u'1' ? "monochrome" : "colour");
    PrintWorld world;
    world.Set(u"Mode", u"raster");
    world.Set(u"Mono", mono);
    world.Set(u"Width", u"64");
    world.Set(u"Height", u"48");
    world.Set(u"BandHeight", u"16");
    Printed p = Print(page);
    ASSERT_TRUE(p.ok) << p.error;
    std::vector<std::string> names = TraceNames();
    // Three bands; the engine draws what the driver did not hook.
    EXPECT_EQ(std::count(names.begin(), names.end(), "DrvNextBand"), 3);
    EXPECT_EQ(std::count(names.begin(), names.end(), "EngStrokeAndFillPath"), 3);
    EXPECT_EQ(std::count(names.begin(), names.end(), "EngFillPath"), 2);  // its clip misses the last band
    EXPECT_EQ(std::count(names.begin(), names.end(), "EngCopyBits"), 3);
    EXPECT_EQ(std::count(names.begin(), names.end(), "DrvTextOut"), 3);
  }
}

TEST(Banding, EmfReplayLeavesOutTheEnginesStartPage) {
  for (bool replay : {false, true}) {
    SCOPED_TRACE(replay);
    PrintWorld world;
    world.Set(u"Mode", u"raster");
    Printed p = Print(std::string(replay ? "emf-replay on\n" : "") + "page\nendpage\n");
    ASSERT_TRUE(p.ok) << p.error;
    std::vector<std::string> names = TraceNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "DrvStartPage"), replay ? 0 : 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "DrvStartBanding"), 1);
  }
}

TEST(Reset, BetweenPagesInTheDocumentedOrder) {
  PrintWorld world;
  Printed p = Print("page\nendpage\nreset orientation 2 copies 3\npage\nendpage\n");
  ASSERT_TRUE(p.ok) << p.error;
  std::vector<std::string> names = TraceNames();
  auto sent = std::find(names.begin(), names.end(), "DrvSendPage");
  ASSERT_NE(sent, names.end());
  const std::vector<std::string> reset(sent + 1, sent + 8);
  const std::vector<std::string> expected = {"DrvEnablePDEV",  "DrvResetPDEV",     "DrvCompletePDEV", "DrvDisableSurface",
                                             "DrvDisablePDEV", "DrvEnableSurface", "DrvStartPage"};
  EXPECT_EQ(reset, expected);
  std::vector<std::string> enables = CallsNamed(world.StubCalls(), "DrvEnablePDEV");
  ASSERT_EQ(enables.size(), 2u);
  EXPECT_NE(enables[1].find("devmode=220 bytes copies=3 orientation=2 fields=0x101"), std::string::npos)
      << enables[1];
}

TEST(Output, PagesReachTheOutputModuleAsTheJobsFile) {
  PrintWorld world;
  world.Set(u"Output", u"1");
  Printed p = Print(kTwoPages);
  ASSERT_TRUE(p.ok) << p.error;
  std::string stream = PrintWorld::ReadFile(outputmodule::JobFilePath(p.result.jobId));
  // The blocks: type byte, three zero bytes, a 32-bit length, the payload.
  std::vector<int> types;
  for (size_t at = 0; at + 8 <= stream.size();) {
    types.push_back(static_cast<unsigned char>(stream[at]));
    uint32_t length;
    std::memcpy(&length, stream.data() + at + 4, 4);
    at += 8 + length;
  }
  EXPECT_EQ(types, (std::vector<int>{0xF3, 0xF4, 0xF0, 0xF5, 0xF1, 0xF4, 0xF0, 0xF5, 0xF1}));
  std::string journal = PrintWorld::ReadFile(outputmodule::kJournalPath);
  EXPECT_NE(journal.find("DrvSplStartDocEx job=" + std::to_string(p.result.jobId) + " -> h1"), std::string::npos);
  EXPECT_NE(journal.find("DrvSplClose h1 -> TRUE"), std::string::npos);
}

TEST(Output, AJobPastItsBytesStopsAtThatPage) {
  PrintWorld world;
  world.Set(u"Output", u"1");
  Printed whole = Print(kTwoPages);
  ASSERT_TRUE(whole.ok) << whole.error;
  uint64_t size = PrintWorld::ReadFile(outputmodule::JobFilePath(whole.result.jobId)).size();
  ASSERT_GT(size, 0u);
  struct Case {
    uint64_t limit;
    bool ok;
    std::string error;
  } cases[] = {
      {size, true, ""},
      {size - 1, false,
       "test.script:7: the job would write more than the " + std::to_string(size - 1) +
           " bytes a script's job may write (on page 2); the print stops there"},
      {1, false,
       "test.script:3: the job would write more than the 1 bytes a script's job may write (on page 1); "
       "the print stops there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    Printed p = Print(kTwoPages, c.limit);
    EXPECT_EQ(p.ok, c.ok);
    EXPECT_EQ(p.error, c.error);
    // The job's file never holds more than the job may write.
    EXPECT_LE(PrintWorld::ReadFile(outputmodule::JobFilePath(p.result.jobId)).size(), c.limit);
  }
}

TEST(Hostile, ScriptsPastTheirBytesOrWorkAreRefusedAndBounded) {
  PrintWorld world(false, printtest::Renderer::kSampleModel);
  // A 12-megabyte image (2,000 x 2,000 at 24 bits), drawn three times on
  // a page whose job may write 20 MB: the driver writes each image as it
  // is drawn, and the second passes the bytes.
  const std::string images =
      "bitmap big 24 2000 2000 fill 0x336699\npage\nblit big 0 0\nblit big 0 0\nblit big 0 0\nendpage\n";
  const std::string work =
      "the work past the 10000000 statements a script may run (a statement for each 256 pixels of a glyph's "
      "cell, each glyph once a page, repeats multiplied)";
  struct Case {
    const char* name;
    std::string script;
    uint64_t maxJobBytes;
    std::string error;  // empty: prints
  } cases[] = {
      {"full-page images past the job's bytes", images, 20000000,
       "test.script:4: the job would write more than the 20000000 bytes a script's job may write (on page 1); "
       "the print stops there"},
      {"a text of large glyphs",
       "item 375 1\npage\nfont size 10000\ntext 0 9000 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\nendpage\n",
       tplxprint::kMaxScriptJobBytes, "test.script:4: the text's glyphs (cells of 10000 x 10000 pixels) take " + work},
      {"a glyph made large by a matrix", "page\nfont matrix 0 -100 100 0\ntext 0 0 \"A\"\nendpage\n",
       tplxprint::kMaxScriptJobBytes,
       "test.script:3: the text's glyphs (cells of 100000 x 100000 pixels) take " + work},
      {"glyphs again on every repeated page",
       "repeat 200\npage\nfont size 1000\ntext 0 900 \"ABCDEFGHIJKLMNOPQRST\"\nendpage\nendrepeat\n",
       tplxprint::kMaxScriptJobBytes, "test.script:4: the text's glyphs (cells of 1000 x 1000 pixels) take " + work},
      {"statements and glyphs together past the work",
       "repeat 9900\nrepeat 1000\nescape 4100\nendrepeat\nendrepeat\npage\nfont size 2000\n"
       "text 0 1900 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\nendpage\n",
       tplxprint::kMaxScriptJobBytes,
       "test.script:1: the script runs more than 10000000 statements (nested repeats multiply their counts; its "
       "texts' glyphs count as 406250)"},
      {"a large text within the work", "item 375 1\npage\nfont size 1000\ntext 0 900 \"Hello\"\nendpage\n",
       tplxprint::kMaxScriptJobBytes, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Printed p = Print(c.script, c.maxJobBytes);
    EXPECT_EQ(p.ok, c.error.empty()) << p.error;
    EXPECT_EQ(p.error, c.error);
    if (p.result.jobId != 0) {
      EXPECT_LE(PrintWorld::ReadFile(outputmodule::JobFilePath(p.result.jobId)).size(), c.maxJobBytes);
    }
  }
}

TEST(Icm, TransformsOnlyForADeviceWithIcm) {
  for (bool icm : {false, true}) {
    SCOPED_TRACE(icm);
    PrintWorld world;
    if (icm) world.Set(u"Icm", u"1");
    Printed p = Print("icm create\npage\nendpage\nicm delete\n");
    ASSERT_TRUE(p.ok) << p.error;
    std::vector<std::string> transforms = CallsNamed(world.StubCalls(), "DrvIcmCreateColorTransform");
    EXPECT_EQ(transforms.size(), icm ? 1u : 0u);
    if (icm) {
      EXPECT_EQ(transforms[0], "DrvIcmCreateColorTransform space=0x73524742 profile=128 acsp");
    }
    EXPECT_EQ(CallsNamed(world.StubCalls(), "DrvIcmDeleteColorTransform").size(), icm ? 1u : 0u);
  }
}

TEST(Failures, ARefusedCallStopsTheDocumentAndNamesTheEntryPoint) {
  struct Case {
    const char* refuse;
    std::string message;
  };
  const Case cases[] = {
      {"DrvEnableDriver", "DrvEnableDriver refused (last error 87 ERROR_INVALID_PARAMETER)"},
      {"DrvEnablePDEV", "DrvEnablePDEV gave no PDEV (last error 87 ERROR_INVALID_PARAMETER)"},
      {"DrvEnableSurface", "DrvEnableSurface gave no surface (last error 87 ERROR_INVALID_PARAMETER)"},
      {"DrvStartDoc", "DrvStartDoc refused (last error 87 ERROR_INVALID_PARAMETER)"},
      {"DrvStartPage", "test.script:3: DrvStartPage refused (last error 87 ERROR_INVALID_PARAMETER)"},
      {"DrvBitBlt", "test.script:5: DrvBitBlt refused (last error 87 ERROR_INVALID_PARAMETER)"},
      {"DrvSendPage", "test.script:3: DrvSendPage refused (last error 87 ERROR_INVALID_PARAMETER)"},
  };
  size_t surfaces = standin::LiveSurfaces();
  size_t palettes = standin::LivePalettes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refuse);
    PrintWorld world;
    world.Set(u"Refuse", std::u16string(c.refuse, c.refuse + std::strlen(c.refuse)));
    Printed p = Print(kTwoPages);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.message);
    std::vector<std::string> names = Names(world.StubCalls());
    if (std::string(c.refuse) != "DrvEnableDriver") {
      EXPECT_EQ(names.back(), "DrvDisableDriver");
    }
    bool started = std::find(names.begin(), names.end(), "DrvStartDoc") != names.end() &&
                   std::string(c.refuse) != "DrvStartDoc";
    // An open document ends as aborted when the DC is deleted.
    EXPECT_EQ(CallsNamed(world.StubCalls(), "DrvEndDoc"),
              started ? std::vector<std::string>{"DrvEndDoc flags=1"} : std::vector<std::string>{});
    EXPECT_EQ(standin::LiveSurfaces(), surfaces);
    EXPECT_EQ(standin::LivePalettes(), palettes);
  }
}

TEST(Failures, DocumentEventRefusals) {
  for (const char16_t* event : {u"1", u"5"}) {
    PrintWorld world(true);
    world.Set(u"EventRefuse", event);
    Printed p = Print(kTwoPages);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, event[0] == u'1' ? "DrvDocumentEvent refused CREATEDCPRE" : "DrvDocumentEvent refused STARTDOC");
  }
}

TEST(Failures, AnUnknownPrinterIsNamed) {
  PrintWorld world;
  tplxprint::Script script;
  std::string error;
  ASSERT_TRUE(tplxprint::ParseScript("devmode copies 2\npage\nendpage\n", "t", ".", &script, &error));
  tplxprint::PlayOptions options;
  options.printer = u"Nobody";
  tplxprint::PlayResult result;
  EXPECT_FALSE(tplxprint::PlayScript(script, options, &result, &error));
  EXPECT_EQ(error, "no printer 'Nobody' in this world (tplxhost printer list shows the printers)");
}

TEST(Devmode, ItemsAndFieldsReachEnablePdev) {
  struct Case {
    const char* script;
    const char* devmode;
  };
  const Case cases[] = {
      {"", "devmode=none"},
      {"devmode copies 2\n", "devmode=220 bytes copies=2 orientation=0 fields=0x100"},
      {"item 12 3\ndevmode orientation 2\n", "devmode=1236 bytes copies=3 orientation=2"},
      {"devmode none\n", "devmode=none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    PrintWorld world;
    Printed p = Print(std::string(c.script) + "page\nendpage\n");
    ASSERT_TRUE(p.ok) << p.error;
    std::vector<std::string> enables = CallsNamed(world.StubCalls(), "DrvEnablePDEV");
    ASSERT_EQ(enables.size(), 1u);
    EXPECT_NE(enables[0].find(c.devmode), std::string::npos) << enables[0];
  }
}

}  // namespace
