// The print path's benchmark documents and one measured print.
#include "print_path.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gr64/device/pdev.h"
#include "output_module.h"
#include "script_player.h"
#include "standin/core.h"
#include "standin/loader.h"
#include "standin/printer.h"
#include "standin/spooler.h"
#include "standin/world.h"

namespace printbench {
namespace {

constexpr int kPhotoWidth = 600;
constexpr int kPhotoHeight = 400;
constexpr int kLogoSize = 128;

const char* const kWords[] = {"printer", "stream",  "record", "page",   "band",  "glyph",  "colour", "image",
                              "path",    "clip",    "brush",  "font",   "job",   "block",  "device", "surface",
                              "driver",  "output",  "module", "filter", "chain", "settings", "paper", "tray"};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

// A repeatable pseudo-random sequence (a linear congruential generator).
struct Noise {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 24;
  }
};

void HexByte(std::string* out, unsigned v) {
  static const char kHex[] = "0123456789ABCDEF";
  out->push_back(kHex[(v >> 4) & 15]);
  out->push_back(kHex[v & 15]);
}

// A photograph-like image: smooth colour gradients with fine noise.
void WritePhoto(std::string* out) {
  *out += "bitmap photo 24 " + std::to_string(kPhotoWidth) + " " + std::to_string(kPhotoHeight) + " rows\n";
  Noise noise{12345};
  for (int y = 0; y < kPhotoHeight; ++y) {
    for (int x = 0; x < kPhotoWidth; ++x) {
      unsigned grain = noise.Next() % 24;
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
  int centre = kLogoSize / 2;
  for (int y = 0; y < kLogoSize; ++y) {
    for (int byte = 0; byte < kLogoSize / 8; ++byte) {
      unsigned bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        int x = byte * 8 + bit;
        if ((x - centre) * (x - centre) + (y - centre) * (y - centre) < (centre - 4) * (centre - 4))
          bits |= 0x80u >> bit;
      }
      HexByte(out, bits);
    }
    out->push_back('\n');
  }
}

void WritePage(std::string* out, int number) {
  std::ostringstream p;
  p << "page\n";
  // Title, headings and body text in several faces and sizes.
  p << "  font size 96 face \"Standin Serif\" bold\n";
  p << "  text 300 400 \"Standard page " << number << "\"\n";
  p << "  font size 48 face \"Standin Sans\" italic\n";
  p << "  text 300 520 \"Section " << number << ".1: what the driver sends\"\n";
  p << "  font size 40 face \"Standin Serif\"\n";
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

}  // namespace

const char* PrintModeName(PrintMode mode) {
  switch (mode) {
    case PrintMode::kVectorFontText: return "vector, font-text method";
    case PrintMode::kVectorGlyphs: return "vector, glyph-download method";
    case PrintMode::kRasterColour: return "raster, colour";
    case PrintMode::kRasterMono: return "raster, monochrome";
  }
  return "";
}

std::string StandardDocumentScript(PrintMode mode, int pages) {
  std::string s = "document \"Standard document\"\n";
  switch (mode) {
    case PrintMode::kVectorFontText: break;
    case PrintMode::kVectorGlyphs: s += "item 375 1\n"; break;
    case PrintMode::kRasterColour: s += "item 174 1\nitem 234 1\n"; break;
    case PrintMode::kRasterMono: s += "item 174 1\nitem 175 1\ndevmode color 1\n"; break;
  }
  WritePhoto(&s);
  WriteLogo(&s);
  for (int n = 1; n <= pages; ++n) WritePage(&s, n);
  return s;
}

bool InstallPrintBenchPrinter() {
  std::u16string folder = standin::DriverFolder();
  std::string bin = TPLX_BIN_DIR;
  std::filesystem::create_directories(standin::HostPathOf(folder));
  std::error_code ec;
  std::filesystem::copy_file(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD", standin::HostPathOf(folder + u"ZTAEE1.XPD"),
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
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
  return standin::AddDriver(driver) && standin::AddPrinter(printer);
}

PrintFigures PrintDocument(const tplxprint::Script& script) {
  PrintFigures figures;
  tplxprint::PlayOptions options;
  options.printer = kPrintBenchPrinter;
  options.beforeDeleteDC = [&figures](HDC hdc) {
    standin::PrinterDevice device;
    if (!standin::QueryPrinterDevice(hdc, &device) || device.pdev == nullptr) return;
    figures.recordsHeldPeak = reinterpret_cast<const TplxPdev*>(device.pdev)->stream.heldPeak;
  };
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
  std::filesystem::remove(job, ec);
  std::filesystem::remove(standin::HostPathOf(outputmodule::kJournalPath), ec);
  if (figures.ok && figures.streamBytes == 0) {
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
    if (line.compare(0, n, key) == 0) return std::strtoul(line.c_str() + n, nullptr, 10);
  }
  return 0;
}

}  // namespace

size_t ResidentKilobytes() { return StatusKilobytes("VmRSS:"); }

size_t PeakResidentKilobytes() { return StatusKilobytes("VmHWM:"); }

bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace printbench
