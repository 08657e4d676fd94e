// tplxinspect: shows a TPLX print stream as text (blocks, PJL lines, the
// settings block, records with their fields, raw pass-through segments)
// and checks its framing, or draws its pages into PNG files. Exit status:
// 0 clean or warnings only, 1 errors in the stream, 2 bad usage, a file
// that cannot be read or written, or a page the renderer refused to draw.
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "input_file.h"
#include "output_path.h"
#include "shown_text.h"
#include "page_files.h"
#include "stream_decoder.h"
#include "stream_format.h"

namespace {

constexpr int kExitClean = 0;
constexpr int kExitStreamErrors = 1;
constexpr int kExitUsage = 2;
// A page the renderer refused shares status 2 with bad usage and unreadable files, as the help
// text promises; a caller cannot tell these cases apart by the status alone.
constexpr int kExitPageRefused = 2;

// Printed as is to standard output by --help with exit status 0; the tests look in it for the
// option names, "key=value", both error statuses and "sixteenths", so these words must stay in it.
const char kHelp[] =
    "usage: tplxinspect [OPTIONS] FILE\n"
    "\n"
    "Shows a TPLX print stream (what the rendering DLL sends to the printer)\n"
    "as text and checks its framing. FILE \"-\" reads standard input.\n"
    "\n"
    "options:\n"
    "  --summary       counts per block type and opcode, bytes per page, findings\n"
    "  --rows          also show image rows, brush patterns, clip spans and raw\n"
    "                  bytes in hex\n"
    "  --glyphs        also draw glyph bitmaps as text\n"
    "  --show-secrets  show PJL values of PASSWORD and PASSCODE keys in the clear\n"
    "  --render DIR    draw each page as the printer would put it on paper into\n"
    "                  DIR/page-N.png (DIR is made when missing) and list the\n"
    "                  files instead of the records\n"
    "  --dpi N         with --render: pictures at N dots an inch instead of the\n"
    "                  stream's resolution (each pixel the mean of those it covers)\n"
    "  --help          this text\n"
    "\n"
    "Output: one line per item, \"TAG offset=N key=value ...\", offsets in\n"
    "decimal bytes from the start of the file; values hold no blanks (texts\n"
    "are quoted, with \\\" \\\\ \\r \\n \\t \\xNN and \\uNNNN escapes). Lines:\n"
    "  stream size=N                    first line\n"
    "  block type= name= length=        a block: 0xF3 job-start or job-name,\n"
    "                                   0xF7 settings, 0xF4 page-start,\n"
    "                                   0xF0 page-mark, 0xF5 records, 0xF1 page-end\n"
    "    pjl text= end=                 a PJL line; end is CRLF, LF or none\n"
    "    jobname name= end=             the job-name line\n"
    "    devmode dm...=                 public DEVMODE fields of the settings block\n"
    "    private ...                    its private header: signatures, sizes,\n"
    "                                   data-block starts\n"
    "    record op= name= size= ...     a record, under the 0xF5 block where it\n"
    "                                   starts; blocks=N when it spans N blocks\n"
    "      subpath index= count= start= segments=\n"
    "                                   a path's subpath; L:x,y line, C:x1,y1:x2,y2:x3,y3\n"
    "                                   Bezier\n"
    "      row|pattern index= hex=      with --rows: an image or pattern row in hex\n"
    "      span index= y= x=LEFT-RIGHT  with --rows: a clip span (right inclusive)\n"
    "      bits row= pixels=            with --glyphs: a glyph row, # set, . clear\n"
    "      bits omitted=                with --glyphs: once the glyph rows pass\n"
    "                                   8000000 bytes, later glyphs go without rows\n"
    "  raw length= crc32=               bytes where no block header stands\n"
    "    bytes index= hex=              with --rows: 16 raw bytes in hex\n"
    "  error|warning offset= message=   a finding, under the item it concerns\n"
    "  end errors=N warnings=N          last line\n"
    "Numbers are decimal; flag words are hex with their set flags named in\n"
    "parentheses; enumerations are \"value(name)\". Rectangles are\n"
    "left,top,right,bottom in device pixels; path points are 28.4 fixed point\n"
    "shown as pixels and sixteenths (10+8/16 = 10.5; the pixel part is rounded\n"
    "down, so -1+8/16 = -0.5). Colours are RRGGBB whatever the byte order of\n"
    "their record. rows_crc32, pattern_crc32, bitmap_crc32 and crc32 are\n"
    "CRC-32 checksums of image rows, brush patterns, decoded glyph bitmaps and\n"
    "raw bytes. PJL values of keys containing PASSWORD or PASSCODE are shown\n"
    "as *** unless --show-secrets is given.\n"
    "\n"
    "Raw segments: pass-through data carries no header and no marker. Where\n"
    "no valid block header (known type, length within the file) stands, the\n"
    "bytes up to the first offset from which two valid headers with zero\n"
    "reserved bytes follow one another, or one such block ends the file, are\n"
    "shown as one raw segment.\n"
    "\n"
    "Errors (exit status 1): an unknown block type or opcode, a truncated\n"
    "block or record, a record length that is not a multiple of 4, a record\n"
    "running past its page's 0xF1 block, record contents that cannot be\n"
    "decoded; a file with no block at all (empty, or not a TPLX stream) is\n"
    "not listed and exits with status 1 too. Warnings (exit status 0):\n"
    "non-zero reserved or padding bytes, sizes that disagree with their\n"
    "record's contents, a page that does not open with record 0x60 and close\n"
    "with record 0x61. A missing or unreadable file, a folder, device or\n"
    "pipe, a file over 256 MiB or a bad option: exit status 2.\n"
    "\n"
    "Drawing (--render): rectangles, paths with their line attributes and fill\n"
    "rules, clips, brushes and patterns under the raster operation in force,\n"
    "images, raster bands, text (faces of the stand-in engine's synthetic font\n"
    "drawn with its glyphs, the real face DejaVu Sans as FreeType renders it,\n"
    "other faces as a frame per character), glyph outlines, downloaded glyphs\n"
    "and glyph runs. Records that cannot be drawn are counted on standard\n"
    "error. In a damaged stream the pages before the first error are drawn,\n"
    "and the page it cuts as far as it goes; the offset is given on standard\n"
    "error and the exit status is 1. Each page is drawn on its own, in memory\n"
    "that does not grow with the pages or the resolution. A page whose sheet\n"
    "at the stream's resolution or picture at --dpi would have more than\n"
    "2000000000 pixels, whose picture would pass a PNG file's side of 1000000\n"
    "pixels, or whose band of rows would take more than 500 MB, is refused\n"
    "before it is drawn (with a --dpi at which it is drawn, where there is\n"
    "one); a page whose records would take more work than 64 times the\n"
    "pixels of its pictures is stopped where they pass it. A refused page is\n"
    "named on standard error and leaves no file; the pages after it are\n"
    "drawn, and the exit status is 2.\n";

// Every usage fault goes through here: the message on standard error, passed through ShownText
// since it may hold text from the command line, then the short usage line and a pointer to --help,
// and status 2 for the caller to return.
int Usage(const std::string& message) {
  std::cerr << "tplxinspect: " << hostkit::ShownText(message) << "\n" << "usage: tplxinspect [--summary] [--rows] [--glyphs] [--show-secrets] [--render DIR [--dpi N]] FILE\n"
            << "Try 'tplxinspect --help' for more.\n";
  return kExitUsage;
}

// Parses the arguments, reads the whole file, decodes it once and then either draws pages or
// writes a listing or summary; the exit status comes from the first fault met in that order, else
// from the decoder's error count.
int Run(int argc, char** argv) {
  bool summary = false;
  std::string render_dir;
  uint32_t dpi = 0;
  tplxstream::DecodeOptions decode;
  tplxstream::FormatOptions format;
  std::string path;
  bool have_path = false;
  // Arguments are taken left to right and the first fault returns at once, so "--help" after a bad
  // option is never seen, and "--help" before one wins.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return kExitClean;
    } else if (arg == "--summary") {
      summary = true;
    } else if (arg == "--rows") {
      format.rows = true;
    } else if (arg == "--glyphs") {
      format.glyphs = true;
    } else if (arg == "--show-secrets") {
      decode.show_secrets = true;
    } else if (arg == "--render" || arg == "--dpi") {
      // A value option as the last argument has nothing to take; the check stops argv from being
      // read past its end.
      if (i + 1 >= argc) return Usage(arg + " wants a value");
      const std::string value = argv[++i];
      // "" names no folder: taken as absent, the pictures would quietly
      // become a listing.
      if (value.empty()) return Usage(arg + " needs a value, not an empty one");
      if (arg == "--render") {
        render_dir = value;
      } else {
        char* end = nullptr;
        // Base 10 with an end pointer: "300" gives 300, "300dpi" stops at 'd' so *end is not 0 and
        // is refused, "0" falls below 1; "-5" turns into a huge unsigned value and fails the upper
        // bound.
        const unsigned long n = std::strtoul(value.c_str(), &end, 10);
        if (value.empty() || *end != 0 || n < 1 || n > 4800) return Usage("--dpi wants a number from 1 to 4800");
        dpi = static_cast<uint32_t>(n);
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option '" + arg + "'");
    } else if (have_path) {
      return Usage("more than one file given");
    } else {
      path = arg;
      have_path = true;
    }
  }
  if (!have_path) return Usage("no file given");
  // dpi stays 0 unless --dpi was given, and only drawing uses it, so on its own it is refused
  // instead of silently doing nothing.
  if (dpi != 0 && render_dir.empty()) return Usage("--dpi goes with --render");

  std::string bytes;
  std::string error;
  // Standard input is named in words; a path is quoted so that control bytes in its name reach the
  // terminal escaped, as the test with "odd\x1b[2J.bin" expects.
  const std::string shown = path == "-" ? std::string("standard input") : hostkit::Quoted(path);
  // A failed read exits with status 2, worded "cannot read" for standard input and "cannot open"
  // for a file, with the reason ReadInputFile gave, for example "No such file or directory".
  if (!hostkit::ReadInputFile(path, hostkit::kMaxStreamBytes, &bytes, &error)) {
    std::cerr << "tplxinspect: cannot " << (path == "-" ? "read " : "open ") << shown << ": " << error << "\n";
    return kExitUsage;
  }
  // The decoded records are kept only when pages are to be drawn; a listing or summary does not
  // ask for them.
  decode.keep_records = !render_dir.empty();
  const tplxstream::DecodedStream stream =
      tplxstream::DecodeStream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decode);
  // Every stream the driver writes opens with a block; a file without any
  // is something else (a page script, a program), and a listing of it as
  // one raw segment would only hide that.
  if (stream.block_counts.empty()) {
    // An empty file and a file of bytes with no block are told apart: an 18-byte program gives "no
    // block header in its 18 bytes"; both exit with 1 and nothing on standard output.
    std::cerr << "tplxinspect: " << shown << " is not a TPLX stream: "
              << (bytes.empty() ? std::string("it is empty")
                                : "no block header in its " + std::to_string(bytes.size()) + " bytes")
              << "\n";
    return kExitStreamErrors;
  }
  if (!render_dir.empty()) {
    // With --render the summary, when asked for, comes before the list of page files on standard
    // output; the listing itself is never written in this branch.
    if (summary) tplxstream::WriteSummary(std::cout, stream);
    tplxrender::RenderOutcome outcome;
    tplxrender::PageFileOptions options;
    options.folder = render_dir;
    options.dpi = dpi;
    std::ostringstream notes;
    // A render refused before its first page leaves no empty folder behind.
    const hostkit::MadeFolder made = hostkit::NoteFolderToMake(render_dir);
    const bool written = tplxrender::RenderToFolder(stream, options, std::cout, notes, &outcome, &error);
    hostkit::RemoveIfLeftEmpty(made);
    // Standard output is flushed before the renderer's notes go to standard error, each note line
    // getting the program's prefix.
    std::cout.flush();
    std::istringstream lines(notes.str());
    for (std::string line; std::getline(lines, line);) std::cerr << "tplxinspect: " << line << "\n";
    // A render that could not write its files exits with 2, after the notes already shown.
    if (!written) {
      std::cerr << "tplxinspect: " << error << "\n";
      return kExitUsage;
    }
    // Refused pages decide the status ahead of stream errors, so a damaged stream with a refused
    // page still exits with 2, not 1.
    if (!outcome.refused.empty()) return kExitPageRefused;
    return stream.errors > 0 ? kExitStreamErrors : kExitClean;
  }
  // The summary takes the place of the listing, so --rows and --glyphs have no effect with
  // --summary.
  if (summary) {
    tplxstream::WriteSummary(std::cout, stream);
  } else {
    tplxstream::WriteListing(std::cout, stream, format);
  }
  std::cout.flush();
  // Only errors count: a stream with warnings alone exits with 0.
  return stream.errors > 0 ? kExitStreamErrors : kExitClean;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "tplxinspect: out of memory\n";
    return kExitUsage;
  }
}
