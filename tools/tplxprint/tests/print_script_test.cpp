// The page-description script's parser. Groups:
// - Errors: each kind of fault (unknown statement, bad number, missing
//   bitmap file, misplaced statement, unfinished block or path, wrong
//   bitmap rows, nested repeats that multiply past the pages or the
//   statements a script may make, a bitmap's fill counted against the
//   statements, bitmaps past the bytes they may hold together) is
//   reported as "FILE:LINE: message".
// - State: a drawing operation carries the clip, brush, pen, mix, fill
//   mode and font in force where it stands, not later ones.
// - Content: inline bitmaps, escape payloads, repeats and set-up
//   statements land in the parsed script as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bmp_file.h"
#include "print_script.h"

namespace {

using tplxprint::Script;
using tplxprint::StatementKind;

// Parses under the name "doc.script" with "/nonexistent" as the script's folder, so any bitmap
// file the text names has nothing to read. The failure is checked here, and only the message is
// returned for each case to compare.
std::string ParseError(const std::string& text) {
  Script script;
  std::string error;
  EXPECT_FALSE(tplxprint::ParseScript(text, "doc.script", "/nonexistent", &script, &error)) << text;
  return error;
}

// A failed parse is reported but still returns the script, so callers use ASSERT on sizes before
// they index into it.
Script Parse(const std::string& text, const std::string& folder = ".") {
  Script script;
  std::string error;
  EXPECT_TRUE(tplxprint::ParseScript(text, "doc.script", folder, &script, &error)) << error;
  return script;
}

// Every message has the form "FILE:LINE: message". The line is the one where the fault shows,
// which is not always the statement at fault: an unfinished page is reported at its own line, and
// an unfinished path at the endpage that meets it.
TEST(Errors, ReportedAsFileLineMessage) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"unknown statement", "page\n  fil 0 0 1 1\nendpage\n", "doc.script:2: unknown statement 'fil'"},
      {"bad number", "page\nbrush solid #000000\nfill 0 0 x1 4\nendpage\n",
       "doc.script:3: bad number 'x1' for the rectangle"},
      {"number out of range", "repeat 100001\nendrepeat\n",
       "doc.script:1: the repeat count 100001 out of range 0 to 100000"},
      {"missing bitmap file", "bitmap logo file \"logo.bmp\"\n",
       "doc.script:1: cannot read the bitmap file 'logo.bmp': No such file or directory"},
      {"unknown bitmap", "page\nblit nope 0 0\nendpage\n", "doc.script:2: no bitmap named 'nope'"},
      {"set-up after a page", "page\nendpage\ndocument \"x\"\n",
       "doc.script:3: 'document' belongs before the first page, escape, reset or icm"},
      {"drawing outside a page", "brush solid #000000\nfill 0 0 1 1\n",
       "doc.script:2: 'fill' draws and belongs inside a page"},
      {"page without end", "\npage\n", "doc.script:2: page without endpage"},
      {"nested page", "page\npage\n", "doc.script:2: 'page' does not belong inside a page"},
      {"path without end", "page\npath\nmove 0 0\nline 1 1\nendpage\n",
       "doc.script:5: 'endpage' inside a path (end it with stroke, fillpath or strokefill)"},
      {"bezier points", "page\npath\nmove 0 0\nbezier 1 1 2 2\n",
       "doc.script:4: bezier takes points in threes (two control points and the end)"},
      {"open quote", "document \"x\n", "doc.script:1: a text without its closing quote"},
      {"short bitmap row", "bitmap b 8 3 2 rows\n000102\n0001\n", "doc.script:3: a row of 2 bytes where 3 are needed"},
      {"missing bitmap rows", "bitmap b 1 8 2 rows\nFF\n", "doc.script:1: the bitmap has 1 of its 2 rows"},
      {"fill without brush", "page\nfill 0 0 1 1\nendpage\n", "doc.script:2: fill needs a brush"},
      {"unknown field", "devmode colour 2\n", "doc.script:1: unknown DEVMODE field 'colour'"},
      {"none with fields", "devmode none\ndevmode copies 2\n",
       "doc.script:1: 'devmode none' leaves no DEVMODE for the script's fields and items"},
      {"mask of colour", "bitmap a 8 2 2 fill 1\npage\nblit a 0 0 mask a\nendpage\n",
       "doc.script:3: a mask is a bitmap of 1 bit a pixel"},
      {"trailing word", "page extra\n", "doc.script:1: unexpected 'extra'"},
      {"nested repeats multiplying past the pages", "repeat 100000\nrepeat 100000\nrepeat 100000\npage\nendpage\n"
       "endrepeat\nendrepeat\nendrepeat\n",
       "doc.script:1: the script makes more than 100000 pages (nested repeats multiply their counts)"},
      {"pages after others past the cap", "repeat 100000\npage\nendpage\nendrepeat\npage\nendpage\n",
       "doc.script:5: the script makes more than 100000 pages (nested repeats multiply their counts)"},
      {"escapes multiplying past the statements", "repeat 100000\nrepeat 1000\nescape 4100\nendrepeat\nendrepeat\n",
       "doc.script:1: the script runs more than 10000000 statements (nested repeats multiply their counts)"},
      // 9,999,901 statements, and a bitmap's fill of a million pixels
      // (65,536 statements' work) takes them past the cap.
      {"a bitmap's fill counting against the statements",
       "bitmap b 8 1024 1024 fill 7\nrepeat 99999\nrepeat 99\nescape 4100\nendrepeat\nendrepeat\n",
       "doc.script:2: the script runs more than 10000000 statements (nested repeats multiply their counts)"},
      // Two of the largest bitmaps take the bytes bitmaps may hold.
      {"bitmaps past the bytes they may hold", "bitmap a 32 8192 8192 fill 0\nbitmap b 32 8192 8192 fill 0\n"
       "bitmap c 8 2 1 fill 0\n",
       "doc.script:3: the script's bitmaps would hold more than 512 MiB (this one 2 bytes)"},
  };
  // SCOPED_TRACE names the failing case, because the table's messages alone do not tell the cases
  // apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseError(c.text), c.error);
  }
}

// A load failure is prefixed with the path as given, followed by the system's reason in
// parentheses.
TEST(Errors, AnUnreadableScriptNamesItsPath) {
  Script script;
  std::string error;
  EXPECT_FALSE(tplxprint::LoadScript("/nonexistent/x.script", &script, &error));
  EXPECT_EQ(error, "/nonexistent/x.script: cannot read the script (No such file or directory)");
}

TEST(State, EachOperationKeepsTheStateWhereItStands) {
  // Only fill, fill, stroke and text become operations. Brush, clip, mix, pen, path and font
  // statements change the state that later operations copy.
  Script s = Parse(
      "page\n"
      "  brush solid #102030   # a comment\n"
      "  fill 0 0 10 10\n"
      "  clip rect 0 0 5 5\n"
      "  mix 0x0606\n"
      "  brush hatch cross #FF0000 #00FF00\n"
      "  fill 1 1 2 2 rop4 0x5A5A\n"
      "  clip none\n"
      "  pen #0000FF width 2.5 geometric join bevel cap butt style 3,1\n"
      "  path\n"
      "    move 0 0\n"
      "    line 1.5 0 1.5 2\n"
      "    close\n"
      "  stroke\n"
      "  font size 50 bold fixed\n"
      "  text 5 6 \"Hi\" opaque 0 0 9 9\n"
      "endpage\n");
  // The single top-level statement is the page, and its operations are held in its own body.
  ASSERT_EQ(s.body.size(), 1u);
  const auto& page = s.body[0].body;
  ASSERT_EQ(page.size(), 4u);
  const tplxprint::DrawOp& first = page[0].draw;
  EXPECT_EQ(first.state.brush.color, 0x102030u);
  EXPECT_EQ(first.state.clip, nullptr);
  // The first fill names no rop4, so it carries 0xF0F0.
  EXPECT_EQ(first.rop4, 0xF0F0u);
  const tplxprint::DrawOp& second = page[1].draw;
  EXPECT_EQ(second.state.brush.kind, tplxprint::BrushKind::Hatch);
  EXPECT_EQ(second.state.brush.hatch, static_cast<ULONG>(HS_CROSS));
  // The rect clip set after the first fill reaches only the second fill. The mix set there also
  // stays with it.
  ASSERT_NE(second.state.clip, nullptr);
  EXPECT_EQ(second.state.clip->rects[0].right, 5);
  EXPECT_EQ(second.state.mix, 0x0606u);
  EXPECT_EQ(second.rop4, 0x5A5Au);
  const tplxprint::DrawOp& path = page[2].draw;
  EXPECT_EQ(path.kind, tplxprint::DrawKind::Stroke);
  // The stroke's line is 10, the `path` statement that opens the figure, and not 14, where
  // `stroke` ends it.
  EXPECT_EQ(path.line, 10);
  // `clip none` drops the clip for everything after it.
  EXPECT_EQ(path.state.clip, nullptr);
  EXPECT_EQ(path.state.pen.width, 2.5f);
  EXPECT_EQ(path.state.pen.join, static_cast<ULONG>(JOIN_BEVEL));
  EXPECT_EQ(path.state.pen.style, (std::vector<float>{3, 1}));
  ASSERT_EQ(path.figures.size(), 1u);
  EXPECT_TRUE(path.figures[0].closed);
  // The same scale makes the first point's x, 1.5, equal to 24.
  EXPECT_EQ(path.figures[0].segments[0].points[1].y, 32);  // 2 pixels in 28.4
  const tplxprint::DrawOp& text = page[3].draw;
  EXPECT_EQ(text.text, u"Hi");
  EXPECT_TRUE(text.opaque);
  ASSERT_NE(text.state.font, nullptr);
  EXPECT_TRUE(text.state.font->params.fixedPitch);
  EXPECT_EQ(text.state.font->params.fontType & FO_SIM_BOLD, static_cast<FLONG>(FO_SIM_BOLD));
  // The size, bold and fixed words of the font statement all land in the font's params that the
  // text operation points to.
  EXPECT_FLOAT_EQ(text.state.font->params.transform.eM11, 0.05f);
}

TEST(Content, BitmapsEscapesRepeatsAndSetUp) {
  Script s = Parse(
      "printer \"Office\"\n"
      "document \"Report \\\"Q1\\\"\"\n"
      "devmode orientation 2\n"
      "devmode formname \"A4\"\n"
      "item 206 \"Title\"\n"
      "item 12 -1\n"
      "escape-texts \"one\" \"two\"\n"
      "emf-replay on\n"
      "bitmap b 4 3 2 bottomup palette #000000 #FFFFFF rows\n"
      "01 20\n"
      "1021\n"
      "bitmap c 1 9 2 checker 0 1 1\n"
      "escape 122 u16 731 u16 15000 wtext \"é\" zeros 2 hex 0AFF u8 7 u32 0x01020304 text \"ab\" out 4\n"
      "repeat 3\n"
      "  page\n"
      "  endpage\n"
      "  reset copies 2\n"
      "endrepeat\n"
      "icm create\n");
  // Set-up statements fill the script's own fields rather than its body.
  EXPECT_EQ(s.printer, u"Office");
  EXPECT_EQ(s.document, u"Report \"Q1\"");
  ASSERT_EQ(s.devmode.size(), 2u);
  EXPECT_EQ(s.devmode[1].text, u"A4");
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_TRUE(s.items[0].isText);
  // The item's -1 is kept as the 32-bit unsigned value 0xFFFFFFFF.
  EXPECT_EQ(s.items[1].value, 0xFFFFFFFFu);
  EXPECT_EQ(s.escapeTexts[1], u"two");
  EXPECT_TRUE(s.emfReplay);
  ASSERT_EQ(s.bitmaps.size(), 2u);
  // A 4-bit row of 3 pixels needs 2 bytes. Blanks between hex bytes are allowed, and the rows are
  // kept in the order written even though the bitmap is marked bottom-up.
  EXPECT_EQ(s.bitmaps[0].bits, (std::vector<uint8_t>{0x01, 0x20, 0x10, 0x21}));
  EXPECT_TRUE(s.bitmaps[0].bottomUp);
  EXPECT_EQ(s.bitmaps[0].palette, (std::vector<ULONG>{0, 0xFFFFFF}));
  // A 9-pixel 1-bit row takes 2 bytes. Row 0 alternates starting with 0 (0101 0101 0 → 55 00) and
  // row 1 starts with 1 (1010 1010 1 → AA 80), with the unused bits left zero.
  EXPECT_EQ(s.bitmaps[1].bits, (std::vector<uint8_t>{0x55, 0x00, 0xAA, 0x80}));
  // The body holds the escape, the repeat and icm create.
  ASSERT_EQ(s.body.size(), 3u);
  EXPECT_EQ(s.body[0].kind, StatementKind::Escape);
  // Every value is little-endian: 731 = 0x02DB gives DB 02, and 15000 = 0x3A98 gives 98 3A. wtext
  // "é" is UTF-16 E9 00, and neither text form adds a terminator. The u32 0x01020304 gives 04 03
  // 02 01.
  EXPECT_EQ(s.body[0].input, (std::vector<uint8_t>{0xDB, 0x02, 0x98, 0x3A, 0xE9, 0x00, 0, 0, 0x0A, 0xFF, 7, 4, 3, 2, 1,
                                                   'a', 'b'}));
  EXPECT_EQ(s.body[0].outputSize, 4);
  EXPECT_EQ(s.body[1].kind, StatementKind::Repeat);
  EXPECT_EQ(s.body[1].count, 3);
  // The repeat holds its page and its reset, not three copies of them.
  ASSERT_EQ(s.body[1].body.size(), 2u);
  EXPECT_EQ(s.body[1].body[1].kind, StatementKind::Reset);
  EXPECT_EQ(s.body[2].kind, StatementKind::IcmCreate);
  // An icm create that names no file carries a 128-byte profile.
  EXPECT_EQ(s.body[2].profile.size(), 128u);
}

TEST(Content, BitmapFilesAreReadBesideTheScript) {
  std::string folder = std::filesystem::temp_directory_path() / "tplxprint_script_test";
  std::filesystem::create_directories(folder);
  tplxprint::ScriptBitmap b;
  b.format = BMF_8BPP;
  b.width = 3;
  b.height = 2;
  b.bottomUp = true;
  b.palette = {0x112233, 0x445566};
  b.bits = {0, 1, 0, 1, 1, 0};
  std::vector<uint8_t> bytes = tplxprint::EncodeBmp(b);
  std::ofstream(folder + "/pic.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The file name is resolved against the folder passed here, not the working directory.
  Script s = Parse("bitmap pic file \"pic.bmp\"\n", folder);
  // The folder is removed before the checks, so the rows read below come from the file bytes the
  // script holds and not from the disk.
  std::filesystem::remove_all(folder);
  ASSERT_EQ(s.bitmaps.size(), 1u);
  // The file's rows are used where they lie, not copied.
  EXPECT_TRUE(s.bitmaps[0].bits.empty());
  // The whole file is kept, and BitmapRow reads each row out of it.
  EXPECT_EQ(s.bitmaps[0].file.size(), bytes.size());
  // Although the file is bottom-up, BitmapRow returns row y in the order of the encoded bits. Only
  // the 3 pixel bytes are compared, not the row's padding in the file.
  for (LONG y = 0; y < b.height; ++y) {
    const uint8_t* row = tplxprint::BitmapRow(s.bitmaps[0], y);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 3), std::vector<uint8_t>(b.bits.begin() + 3 * y, b.bits.begin() + 3 * y + 3))
        << y;
  }
  EXPECT_EQ(s.bitmaps[0].palette, b.palette);
  EXPECT_TRUE(s.bitmaps[0].bottomUp);
}

}  // namespace
