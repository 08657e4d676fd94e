// The print path's benchmark documents and one measured print.
#include "print_path.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "gr64/device/pdev.h"
#include "bmp_file.h"
#include "output_module.h"
#include "script_player.h"
#include "standin/core.h"
#include "standin/loader.h"
#include "standin/printer.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/profile.h"

namespace printbench {
namespace {

// Size of the photograph in pixels; WritePhoto and WritePhotoPostScript both loop over it, and
// WritePage stretches it over 2400 x 1600 dots.
constexpr int kPhotoWidth = 600;
constexpr int kPhotoHeight = 400;
// Side of the square logo and its mask. It must be a multiple of 8 for WriteLogo's mask bytes and
// of 16 for the PostScript checker tiles.
constexpr int kLogoSize = 128;

// Body text is assembled from these words. Their order and count fix every page's text, so
// changing them changes the bytes sent.
const char* const kWords[] = {"printer", "stream",  "record", "page",   "band",  "glyph",  "colour", "image",
                              "path",    "clip",    "brush",  "font",   "job",   "block",  "device", "surface",
                              "driver",  "output",  "module", "filter", "chain", "settings", "paper", "tray"};
// 24 words, the modulus in the word-index formulas of WritePage and WritePagePostScript.
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

// A repeatable pseudo-random sequence (a linear congruential generator).
struct Noise {
  uint32_t state;
  // Advances the state modulo 2^32 through unsigned wrap-around and returns only the top 8 bits,
  // so each result is 0..255. The same seed always yields the same sequence.
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 24;
  }
};

// Appends v's low byte as two upper-case hex digits, high nibble first: 200 gives "C8".
void HexByte(std::string* out, unsigned v) {
  static const char kHex[] = "0123456789ABCDEF";
  const char pair[2] = {kHex[(v >> 4) & 15], kHex[v & 15]};
  out->append(pair, 2);
}

// A photograph-like image: smooth colour gradients with fine noise.
void WritePhoto(std::string* out) {
  *out += "bitmap photo 24 " + std::to_string(kPhotoWidth) + " " + std::to_string(kPhotoHeight) + " rows\n";
  // Each pixel takes six hex digits and each row one newline, so 400 x 3601 = 1,440,400 bytes are
  // reserved at once instead of growing the string row by row.
  out->reserve(out->size() + static_cast<size_t>(kPhotoHeight) * (kPhotoWidth * 6 + 1));
  // The PostScript photo uses the same seed 12345 and the same formulas, so both documents carry
  // identical pixels.
  Noise noise{12345};
  for (int y = 0; y < kPhotoHeight; ++y) {
    for (int x = 0; x < kPhotoWidth; ++x) {
      unsigned grain = noise.Next() % 24;
      // Red rises left to right and green top to bottom; grain (0..23) adds noise. The & 0xFF
      // matters for blue: at x=599, y=399 it is 998*255/1000 + 11 = 265, which wraps to 9.
      HexByte(out, (x * 200 / kPhotoWidth + grain) & 0xFF);
      HexByte(out, (y * 180 / kPhotoHeight + 40 + grain) & 0xFF);
      HexByte(out, ((x + y) * 255 / (kPhotoWidth + kPhotoHeight) + grain / 2) & 0xFF);
    }
    out->push_back('\n');
  }
}

// A logo in two colours and its round mask.
void WriteLogo(std::string* out) {
  std::string size = std::to_string(kLogoSize);
  *out += "bitmap logo 24 " + size + " " + size + " checker 0xC01020 0x2040C0 16\n";
  *out += "bitmap logomask 1 " + size + " " + size + " rows\n";
  // The mask is a disc of radius centre-4 = 60 around (64,64).
  int centre = kLogoSize / 2;
  for (int y = 0; y < kLogoSize; ++y) {
    // A 1-bit row is 128/8 = 16 bytes; the leftmost pixel of each byte is its most significant bit
    // (0x80 >> 0).
    for (int byte = 0; byte < kLogoSize / 8; ++byte) {
      unsigned bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        int x = byte * 8 + bit;
        // A strict comparison against the squared radius; for example, pixel (64,4) is 60 away and
        // stays clear.
        if ((x - centre) * (x - centre) + (y - centre) * (y - centre) < (centre - 4) * (centre - 4))
          bits |= 0x80u >> bit;
      }
      HexByte(out, bits);
    }
    out->push_back('\n');
  }
}

// Writes one standard page as script text. Page n's title, body words and hex lines all depend on
// n, so no two pages are equal.
void WritePage(std::string* out, int number) {
  std::ostringstream p;
  p << "page\n";
  // Title, headings and body text in several faces and sizes.
  p << "  font size 96 face \"Standin Serif\" bold\n";
  p << "  text 300 400 \"Standard page " << number << "\"\n";
  p << "  font size 48 face \"Standin Sans\" italic\n";
  p << "  text 300 520 \"Section " << number << ".1: what the driver sends\"\n";
  p << "  font size 40 face \"Standin Serif\"\n";
  // 36 body lines, 56 dots apart from y=620; the last sits at 2580, below the monospaced block
  // that starts at 2700.
  for (int line = 0; line < 36; ++line) {
    std::string text;
    for (size_t word = 0; word < 11; ++word) {
      if (!text.empty()) text += ' ';
      text += kWords[(static_cast<size_t>(number) * 7 + static_cast<size_t>(line) * 3 + word * 5) % kWordCount];
    }
    p << "  text 300 " << 620 + line * 56 << " \"" << text << " " << number << "." << line << "\"\n";
  }
  p << "  font size 32 face \"Standin Mono\" fixed\n";
  for (int line = 0; line < 4; ++line) {
    p << "  text 300 " << 2700 + line * 44 << " \"0x" << std::hex << (number * 4096 + line) << std::dec
      << "  record  block  band  " << line << "\"\n";
  }
  // Lines and curves.
  p << "  pen #000000\n  path\n  move 250 250\n  line 4510 250 4510 6560 250 6560\n  close\n  stroke\n";
  p << "  pen #1030A0 width 6 geometric join round cap round\n";
  for (int i = 0; i < 10; ++i) {
    int y = 3000 + i * 60;
    p << "  path\n  move 300 " << y << "\n  bezier 900 " << y - 200 << " 1500 " << y + 200 << " 2100 " << y
      << "\n  stroke\n";
  }
  p << "  pen #808080 style 24,12\n";
  for (int i = 0; i < 10; ++i) {
    p << "  path\n  move 2300 " << 3000 + i * 60 << "\n  line 4400 " << 3000 + i * 60 << "\n  stroke\n";
  }
  // Filled shapes under a clip.
  p << "  clip rect 300 3700 4400 4500\n";
  const char* const colours[] = {"#E04040", "#40A040", "#4060E0", "#E0C020", "#A040C0"};
  for (int i = 0; i < 10; ++i) {
    // The ten shapes step 440 dots from x=200, and some corners (x-100 at i=0, x+500 at i=9) fall
    // outside the clip, so clipping is exercised.
    int x = 200 + i * 440;
    p << "  brush solid " << colours[i % 5] << "\n";
    p << "  path\n  move " << x << " 3650\n  line " << x + 500 << " 3800 " << x + 300 << " 4600 " << x - 100
      << " 4300\n  close\n  fillpath\n";
  }
  p << "  fill 2000 3600 2600 4700\n";
  p << "  clip none\n";
  // The photograph, scaled up as an application places it, and the logo.
  p << "  stretch photo 300 4800 2700 6400\n";
  p << "  blit logo 3200 4800 mask logomask\n";
  p << "endpage\n";
  *out += p.str();
}

// ---- The same document as PostScript.

// A PostScript string of plain text (parentheses and backslashes escaped).
std::string PsString(const std::string& text) {
  // Only '(', ')' and '\' get a backslash; other characters, including non-ASCII bytes, pass
  // through unchanged.
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// "#RRGGBB" as "r g b setrgbcolor".
std::string PsColour(const char* hash) {
  // Parses the digits after '#'; "#E04040" gives 0xE04040, written out as 224/255, 64/255 and
  // 64/255.
  unsigned v = static_cast<unsigned>(std::strtoul(hash + 1, nullptr, 16));
  std::ostringstream c;
  c << ((v >> 16) & 255) / 255.0 << " " << ((v >> 8) & 255) / 255.0 << " " << (v & 255) / 255.0 << " setrgbcolor";
  return c.str();
}

void WritePhotoPostScript(std::ostringstream& p) {
  // Maps the unit square the image is drawn in onto the same 2400 x 1600 dot area as the script's
  // stretch at (300,4800).
  p << "gsave 300 4800 translate 2400 1600 scale\n";
  p << kPhotoWidth << " " << kPhotoHeight << " 8 [" << kPhotoWidth << " 0 0 " << kPhotoHeight
    << " 0 0] currentfile /ASCIIHexDecode filter false 3 colorimage\n";
  std::string hex;
  Noise noise{12345};
  for (int y = 0; y < kPhotoHeight; ++y) {
    for (int x = 0; x < kPhotoWidth; ++x) {
      unsigned grain = noise.Next() % 24;
      HexByte(&hex, (x * 200 / kPhotoWidth + grain) & 0xFF);
      HexByte(&hex, (y * 180 / kPhotoHeight + 40 + grain) & 0xFF);
      HexByte(&hex, ((x + y) * 255 / (kPhotoWidth + kPhotoHeight) + grain / 2) & 0xFF);
    }
    hex.push_back('\n');
  }
  // The '>' ends the ASCIIHexDecode data; without it the filter would go on reading the following
  // commands as image data.
  p << hex << ">\ngrestore\n";
}

void WritePagePostScript(std::ostringstream& p, int number) {
  p << "%%Page: " << number << " " << number << "\n";
  // Scales 72/600 so one unit is one 600-dpi dot, then moves down by the page height 6816 and
  // flips y, so the origin is top-left as in the script.
  p << "72 600 div dup scale 0 6816 translate 1 -1 scale\n";
  // Each string is drawn with y flipped back, since the page flip would otherwise mirror the
  // glyphs.
  auto text = [&p](int x, int y, const std::string& t) {
    p << "gsave " << x << " " << y << " moveto 1 -1 scale " << PsString(t) << " show grestore\n";
  };
  p << "0 setgray /Times-Bold findfont 96 scalefont setfont\n";
  text(300, 400, "Standard page " + std::to_string(number));
  p << "/Helvetica-Oblique findfont 48 scalefont setfont\n";
  text(300, 520, "Section " + std::to_string(number) + ".1: what the driver sends");
  p << "/Times-Roman findfont 40 scalefont setfont\n";
  for (int line = 0; line < 36; ++line) {
    std::string t;
    for (size_t word = 0; word < 11; ++word) {
      if (!t.empty()) t += ' ';
      t += kWords[(static_cast<size_t>(number) * 7 + static_cast<size_t>(line) * 3 + word * 5) % kWordCount];
    }
    text(300, 620 + line * 56, t + " " + std::to_string(number) + "." + std::to_string(line));
  }
  p << "/Courier findfont 32 scalefont setfont\n";
  for (int line = 0; line < 4; ++line) {
    std::ostringstream t;
    t << "0x" << std::hex << (number * 4096 + line) << std::dec << "  record  block  band  " << line;
    text(300, 2700 + line * 44, t.str());
  }
  p << "1 setlinewidth newpath 250 250 moveto 4510 250 lineto 4510 6560 lineto 250 6560 lineto closepath stroke\n";
  p << PsColour("#1030A0") << " 6 setlinewidth 1 setlinejoin 1 setlinecap\n";
  for (int i = 0; i < 10; ++i) {
    int y = 3000 + i * 60;
    p << "newpath 300 " << y << " moveto 900 " << y - 200 << " 1500 " << y + 200 << " 2100 " << y
      << " curveto stroke\n";
  }
  p << PsColour("#808080") << " 1 setlinewidth [24 12] 0 setdash\n";
  for (int i = 0; i < 10; ++i) {
    p << "newpath 2300 " << 3000 + i * 60 << " moveto 4400 " << 3000 + i * 60 << " lineto stroke\n";
  }
  // Ends the dash pattern left by the grey lines before the clip; the gsave lets grestore at 245
  // drop the clip again.
  p << "[] 0 setdash gsave 300 3700 4100 800 rectclip\n";
  const char* const colours[] = {"#E04040", "#40A040", "#4060E0", "#E0C020", "#A040C0"};
  for (int i = 0; i < 10; ++i) {
    int x = 200 + i * 440;
    p << PsColour(colours[i % 5]) << " newpath " << x << " 3650 moveto " << x + 500 << " 3800 lineto " << x + 300
      << " 4600 lineto " << x - 100 << " 4300 lineto closepath fill\n";
  }
  // The script's fill corners 2000 3600 2600 4700 as a width and height of 600 x 1100.
  p << "2000 3600 600 1100 rectfill grestore\n";
  WritePhotoPostScript(p);
  // The logo: a 16-dot checker of two colours through a round mask.
  p << "gsave newpath " << 3200 + kLogoSize / 2 << " " << 4800 + kLogoSize / 2 << " " << kLogoSize / 2 - 4
    << " 0 360 arc clip\n";
  // 8 x 8 tiles of 16 dots, alternating the same two colours as the script's checker, inside the
  // same 60-dot disc as the logo mask.
  for (int cy = 0; cy < kLogoSize / 16; ++cy) {
    for (int cx = 0; cx < kLogoSize / 16; ++cx) {
      p << ((cx + cy) % 2 == 0 ? PsColour("#C01020") : PsColour("#2040C0")) << " " << 3200 + cx * 16 << " "
        << 4800 + cy * 16 << " 16 16 rectfill\n";
    }
  }
  p << "grestore\nshowpage\n";
}

}  // namespace

const char* PrintModeName(PrintMode mode) {
  switch (mode) {
    case PrintMode::kVectorFontText: return "vector, font-text method";
    case PrintMode::kVectorGlyphs: return "vector, glyph-download method";
    case PrintMode::kRasterColour: return "raster, colour";
    case PrintMode::kRasterMono: return "raster, monochrome";
    case PrintMode::kRasterBlank: return "raster, colour, blank pages";
  }
  return "";
}

// The item and devmode lines before the drawing pick the mode. The blank mode returns before any
// bitmap is defined, so its pages draw nothing.
std::string StandardDocumentScript(PrintMode mode, int pages) {
  std::string s = "document \"Standard document\"\n";
  switch (mode) {
    case PrintMode::kVectorFontText: break;
    case PrintMode::kVectorGlyphs: s += "item 375 1\n"; break;
    case PrintMode::kRasterColour: s += "item 174 1\nitem 234 1\n"; break;
    case PrintMode::kRasterMono: s += "item 174 1\nitem 175 1\ndevmode color 1\n"; break;
    case PrintMode::kRasterBlank:
      s += "item 174 1\nitem 234 1\n";
      for (int n = 1; n <= pages; ++n) s += "page\nendpage\n";
      return s;
  }
  WritePhoto(&s);
  WriteLogo(&s);
  for (int n = 1; n <= pages; ++n) WritePage(&s, n);
  return s;
}

std::string StandardDocumentPostScript(int pages) {
  std::ostringstream p;
  p << "%!PS-Adobe-3.0\n%%Pages: " << pages << "\n%%EndComments\n";
  for (int n = 1; n <= pages; ++n) {
    // save/restore around each page keeps one page's graphics state and memory changes from
    // reaching the next.
    p << "save\n";
    WritePagePostScript(p, n);
    p << "restore\n";
  }
  p << "%%EOF\n";
  return p.str();
}

bool WritePhotoBmp(const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // Rows are padded to a multiple of 4 bytes: width 601 takes 1803 bytes, padded to 1804.
  uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  uint64_t imageBytes = uint64_t{rowBytes} * static_cast<uint64_t>(height);
  // The file size is written in 4 bytes, so the pixel data plus the 54 header bytes must fit in 32
  // bits.
  if (imageBytes + 54 > 0xFFFFFFFFu) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  auto put = [&out](uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  // File header, then a 40-byte information header: 24 bits, no compression.
  out.put('B');
  out.put('M');
  put(54 + imageBytes, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<uint32_t>(width), 4);
  put(static_cast<uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(imageBytes, 4);
  put(23622, 4);  // 600 dpi in dots a metre
  put(23622, 4);
  put(0, 4);
  put(0, 4);
  std::string row(rowBytes, '\0');
  Noise noise{4242};
  // Rows are written from the bottom row up, as a BMP with positive height stores them; seed 4242
  // makes the file reproducible.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      unsigned grain = noise.Next() % 24;
      char* pixel = &row[static_cast<size_t>(x) * 3];
      pixel[0] = static_cast<char>(((x + y) * 255 / (width + height) + grain / 2) & 0xFF);  // blue
      pixel[1] = static_cast<char>((y * 180 / height + 40 + grain) & 0xFF);
      pixel[2] = static_cast<char>((x * 200 / width + grain) & 0xFF);
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  out.close();
  return static_cast<bool>(out);
}

std::string ImageDocumentScript(const std::string& bmpPath) {
  return "document \"Page image\"\nbitmap page file \"" + bmpPath + "\"\npage\n  blit page 0 0\nendpage\n";
}

bool WriteImagePostScript(const std::string& bmpPath, const std::string& out) {
  std::ifstream in(bmpPath, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tplxprint::ScriptBitmap bitmap;
  std::string error;
  // The PostScript below assumes 3 bytes a pixel, so only 24-bit BMPs are accepted.
  if (!in || !tplxprint::DecodeBmpInPlace(std::move(file), &bitmap, &error) || bitmap.format != BMF_24BPP) {
    return false;
  }
  std::ofstream ps(out, std::ios::binary | std::ios::trunc);
  std::string w = std::to_string(bitmap.width);
  std::string h = std::to_string(bitmap.height);
  ps << "%!PS-Adobe-3.0\n"
     << "gsave " << w << " 600 div 72 mul " << h << " 600 div 72 mul scale\n"
     << w << " " << h << " 8 [" << w << " 0 0 -" << h << " 0 " << h << "] currentfile false 3 colorimage\n";
  std::string row(static_cast<size_t>(bitmap.width) * 3, '\0');
  for (LONG y = 0; y < bitmap.height; ++y) {
    const uint8_t* from = tplxprint::BitmapRow(bitmap, y);
    for (size_t x = 0; x < row.size(); x += 3) {
      // Swaps each pixel's byte order from BMP's blue-green-red to the red-green-blue that
      // colorimage reads.
      row[x] = static_cast<char>(from[x + 2]);
      row[x + 1] = static_cast<char>(from[x + 1]);
      row[x + 2] = static_cast<char>(from[x]);
    }
    // Rows go out as raw bytes with no filter, since colorimage reads them from currentfile
    // directly.
    ps.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  ps << "\ngrestore showpage\n";
  return static_cast<bool>(ps);
}

bool InstallPrintBenchPrinter() {
  std::u16string folder = standin::DriverFolder();
  std::string bin = TPLX_BIN_DIR;
  std::filesystem::create_directories(standin::HostPathOf(folder));
  std::error_code ec;
  std::filesystem::copy_file(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD", standin::HostPathOf(folder + u"ZTAEE1.XPD"),
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  // Each module is copied from the build's binary folder into the driver folder under the same
  // name; the first failure stops the install.
  for (const char* dll : {"ZTAEE100.DLL", "ZTAEC124.DLL", "ZTAEC1US.DLL", "ZTAEC1JP.DLL"}) {
    std::string name = dll;
    if (!standin::InstallModule(bin + "/" + name, folder + std::u16string(name.begin(), name.end()))) return false;
  }
  std::filesystem::create_directories(standin::HostPathOf(u"C:\\_tplx"));
  standin::DriverSetup driver;
  driver.name = u"ZANTO Aurel C2110 TPLX";
  driver.driverFile = u"ZTAEE100.DLL";
  driver.configFile = u"ZTAEE130.DLL";
  driver.dataFile = u"ZTAEE1.XPD";
  standin::PrinterSetup printer;
  printer.name = kPrintBenchPrinter;
  printer.driver = driver.name;
  // The printer names the driver, so the driver is added first; && skips adding the printer when
  // the driver fails.
  return standin::AddDriver(driver) && standin::AddPrinter(printer);
}

PrintFigures PrintDocument(const tplxprint::Script& script, const std::string& keep, bool discard) {
  PrintFigures figures;
  std::filesystem::create_directories(standin::HostPathOf(outputmodule::kOutputFolder));
  // The switch is written before the print starts, so the output module sees it for this job.
  WritePrivateProfileStringW(outputmodule::kSwitchesSection, u"Discard", discard ? u"1" : u"0",
                             outputmodule::kSwitchesPath);
  tplxprint::PlayOptions options;
  options.printer = kPrintBenchPrinter;
  // Reads the device's peak of held record bytes in the callback, before the DC is deleted.
  options.beforeDeleteDC = [&figures](HDC hdc) {
    standin::PrinterDevice device;
    if (!standin::QueryPrinterDevice(hdc, &device) || device.pdev == nullptr) return;
    figures.recordsHeldPeak = reinterpret_cast<const TplxPdev*>(device.pdev)->stream.heldPeak;
  };
  // The heap peak is reset just before playing and measured above what was live then, so
  // allocations made earlier do not count.
  size_t live = standin::LiveAllocationBytes();
  standin::ResetPeakAllocationBytes();
  tplxprint::PlayResult result;
  figures.ok = tplxprint::PlayScript(script, options, &result, &figures.error);
  figures.heapPeakBytes = standin::PeakAllocationBytes() - live;
  figures.pages = result.pages;
  std::string job = standin::HostPathOf(outputmodule::JobFilePath(result.jobId));
  std::error_code ec;
  figures.streamBytes = std::filesystem::file_size(job, ec);
  if (ec) figures.streamBytes = 0;
  // The job file is removed when no keep path is given, or when rename fails (the comma operator
  // yields ec), so no job file is left either way.
  if (keep.empty() || (std::filesystem::rename(job, keep, ec), ec)) std::filesystem::remove(job, ec);
  std::filesystem::remove(standin::HostPathOf(outputmodule::kJournalPath), ec);
  // A successful play that produced no stream is a failure, unless discarding made an empty stream
  // expected.
  if (figures.ok && figures.streamBytes == 0 && !discard) {
    figures.ok = false;
    figures.error = "the output module wrote no stream";
  }
  return figures;
}

namespace {

// A "Key: N kB" line of /proc/self/status; 0 when there is none.
size_t StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  size_t n = std::strlen(key);
  for (std::string line; std::getline(status, line);) {
    // Matches the key as a line prefix; strtoul skips the spaces after it, so "VmRSS:   5120 kB"
    // gives 5120. A missing file reads no lines and gives 0.
    if (line.compare(0, n, key) == 0) return std::strtoul(line.c_str() + n, nullptr, 10);
  }
  return 0;
}

}  // namespace

size_t ResidentKilobytes() { return StatusKilobytes("VmRSS:"); }

size_t PeakResidentKilobytes() { return StatusKilobytes("VmHWM:"); }

bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  // Writing "5" to clear_refs resets the process's VmHWM to its current resident set; a failed
  // open or write leaves the stream false.
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace printbench
