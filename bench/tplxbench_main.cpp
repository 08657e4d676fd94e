// tplxbench: the benchmarks' helper program. Writes generated data files,
// and runs single operations in a process of their own so that
// bench/instructions.sh can count their instructions:
//   tplxbench generate [--seed N] [--scale F] OUT   (0 < F <= 16; past 1 the lists grow)
//   tplxbench compile FILE          compile and lay out a data file
//   tplxbench setup WORLD FILE      a world with printer "Bench" on FILE; loads
//                                   it once, which writes the .BCS cache
//   tplxbench load WORLD            load printer "Bench"'s description
//   tplxbench open WORLD            as load, up to the load itself: the world,
//                                   the printer and the bare context (the
//                                   cost to subtract from load)
//   tplxbench idle                  nothing: the cost of starting the process
//   tplxbench print-setup WORLD     a world with printer "Print Bench" of the
//                                   built rendering DLL
//   tplxbench print WORLD MODE N [KEEP]
//                                   print a document of N standard pages on it
//                                   (MODE: vector, glyphs, raster, mono; blank:
//                                   N pages with nothing drawn, colour raster);
//                                   KEEP: where to keep the stream
//   tplxbench print-discard WORLD MODE N
//                                   as print, the output module keeping no
//                                   byte (for the memory of long documents)
//   tplxbench script MODE N OUT     write that document's script to OUT
//   tplxbench bmp OUT W H           write a photograph-like 24-bit BMP
//   tplxbench print-image WORLD BMP print one page that is the BMP, in
//                                   vector mode
//   tplxbench read-image BMP        only parse that page's script (which
//                                   reads the BMP): the cost to subtract
//   tplxbench ps N OUT              the document of N standard pages as
//                                   PostScript, for a raster interpreter
//   tplxbench ps-image BMP OUT      a 24-bit BMP page image as PostScript
//   tplxbench ppd FILE OUT          a data file as a PPD file of its shape
// The print commands end with the stream size and what printing added to
// the resident set over the parsed script (its peak).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_printer.h"
#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_list.h"
#include "description/description_loader.h"
#include "description/description_writer.h"
#include "description_generator.h"
#include "print_path.h"
#include "standin/world.h"
#include "win/spool.h"

namespace {

constexpr char16_t kPrinter[] = u"Bench";
constexpr char16_t kDataFile[] = u"BENCH.XPD";

int Usage() {
  std::fputs(
      "usage: tplxbench generate [--seed N] [--scale F] OUT\n"
      "       tplxbench compile FILE\n"
      "       tplxbench setup WORLD FILE\n"
      "       tplxbench load WORLD\n"
      "       tplxbench open WORLD\n"
      "       tplxbench idle\n"
      "       tplxbench print-setup WORLD\n"
      "       tplxbench print WORLD vector|glyphs|raster|mono|blank PAGES [KEEP]\n"
      "       tplxbench print-discard WORLD vector|glyphs|raster|mono|blank PAGES\n"
      "       tplxbench script vector|glyphs|raster|mono|blank PAGES OUT\n"
      "       tplxbench bmp OUT WIDTH HEIGHT\n"
      "       tplxbench print-image WORLD BMP\n"
      "       tplxbench read-image BMP\n"
      "       tplxbench ps PAGES OUT\n"
      "       tplxbench ps-image BMP OUT\n"
      "       tplxbench ppd FILE OUT\n",
      stderr);
  return 2;
}

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return false;
  std::streamsize size = file.tellg();
  if (size < 0) return false;
  text->resize(static_cast<size_t>(size));
  file.seekg(0);
  return static_cast<bool>(file.read(text->data(), size));
}

int Generate(int argc, char** argv) {
  uint32_t seed = 1;
  double scale = 1.0;
  std::string out;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--scale" && i + 1 < argc) {
      scale = std::strtod(argv[++i], nullptr);
    } else if (out.empty()) {
      out = arg;
    } else {
      return Usage();
    }
  }
  if (out.empty() || !(scale > 0 && scale <= kMaxGeneratorScale)) return Usage();
  GeneratedCounts counts;
  std::string text = GenerateDescription(seed, scale, &counts);
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << text;
  if (text.empty() || !file) {
    std::fprintf(stderr, "tplxbench: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes, %d items, %d options, %d judges, %d rules, %d constraint directions, %d commands\n",
              out.c_str(), text.size(), counts.items, counts.options, counts.judges, counts.rules, counts.directions,
              counts.commands);
  return 0;
}

int Compile(const std::string& path) {
  std::string text;
  if (!ReadFile(path, &text)) {
    std::fprintf(stderr, "tplxbench: cannot read %s\n", path.c_str());
    return 1;
  }
  DescriptionCompileState* state =
      ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), nullptr);
  if (state == nullptr) {
    std::fprintf(stderr, "tplxbench: %s did not compile\n", path.c_str());
    return 1;
  }
  uint32_t rejected = state->rejectedCount;
  size_t size = MeasureDescription(state);
  auto* block = static_cast<uint8_t*>(AllocZero(size));
  // The layout frees the compile state.
  int laidOut = block != nullptr ? SerializeDescription(block, size, state) : 0;
  if (block == nullptr) FreeCompileState(state);
  FreeMem(block);
  if (laidOut != 1) {
    std::fprintf(stderr, "tplxbench: %s did not lay out\n", path.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes of image, %u statements rejected\n", path.c_str(), size, rejected);
  return rejected == 0 ? 0 : 1;
}

// Opens printer "Bench" of the world (installing it on `dataFile` first
// when given) and, when `load` is set, loads its description.
int Load(const std::string& world, const std::string* dataFile, bool load = true) {
  if (!standin::UseWorld(world)) {
    std::fprintf(stderr, "tplxbench: cannot use the world %s\n", world.c_str());
    return 1;
  }
  HANDLE printer = nullptr;
  if (dataFile != nullptr) {
    std::string text;
    if (!ReadFile(*dataFile, &text)) {
      std::fprintf(stderr, "tplxbench: cannot read %s\n", dataFile->c_str());
      return 1;
    }
    printer = InstallBenchPrinter(text, kDataFile, kPrinter);
  } else {
    std::u16string name = kPrinter;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) printer = nullptr;
  }
  if (printer == nullptr) {
    std::fprintf(stderr, "tplxbench: no printer Bench in %s\n", world.c_str());
    return 1;
  }
  BenchLoadContext bare(printer);
  if (!load) {
    ClosePrinter(printer);
    return 0;
  }
  const DescriptionImage* image = LoadDescription(&bare.context);
  uint32_t origin = GetDescriptionOrigin(image);
  std::printf("%s\n", image == nullptr                       ? "not loaded"
                      : origin == kDescriptionFromCache ? "loaded from the .BCS cache"
                                                        : "compiled");
  FreeAllDescriptions();
  ClosePrinter(printer);
  return image != nullptr ? 0 : 1;
}

int PrintSetup(const std::string& world) {
  if (!standin::UseWorld(world) || !printbench::InstallPrintBenchPrinter()) {
    std::fprintf(stderr, "tplxbench: cannot install the print benchmark's printer in %s\n", world.c_str());
    return 1;
  }
  return 0;
}

bool ModeOf(const std::string& name, printbench::PrintMode* mode) {
  using printbench::PrintMode;
  if (name == "vector") {
    *mode = PrintMode::kVectorFontText;
  } else if (name == "glyphs") {
    *mode = PrintMode::kVectorGlyphs;
  } else if (name == "raster") {
    *mode = PrintMode::kRasterColour;
  } else if (name == "mono") {
    *mode = PrintMode::kRasterMono;
  } else if (name == "blank") {
    *mode = PrintMode::kRasterBlank;
  } else {
    return false;
  }
  return true;
}

bool PagesOf(const std::string& text, int* pages) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != 0 || n < 0 || n > 1000) return false;
  *pages = static_cast<int>(n);
  return true;
}

// Prints the script's document on the world's print benchmark printer.
int PrintScript(const std::string& world, const std::string& text, const std::string& keep = "",
                bool discard = false) {
  if (!standin::UseWorld(world)) {
    std::fprintf(stderr, "tplxbench: cannot use the world %s\n", world.c_str());
    return 1;
  }
  tplxprint::Script script;
  std::string error;
  if (!tplxprint::ParseScript(text, "bench.script", ".", &script, &error)) {
    std::fprintf(stderr, "tplxbench: %s\n", error.c_str());
    return 1;
  }
  // What printing adds to the resident set over the parsed script.
  size_t before = printbench::ResidentKilobytes();
  bool peakReset = printbench::ResetPeakResident();
  printbench::PrintFigures figures = printbench::PrintDocument(script, keep, discard);
  if (!figures.ok) {
    std::fprintf(stderr, "tplxbench: %s\n", figures.error.c_str());
    return 1;
  }
  size_t peak = printbench::PeakResidentKilobytes();
  std::printf("%d page(s), %llu bytes, resident set added by printing %zu kB%s\n", figures.pages,
              static_cast<unsigned long long>(figures.streamBytes), peak > before ? peak - before : 0,
              peakReset ? "" : " (peak not reset: since the start)");
  return 0;
}

int Print(const std::string& world, const std::string& modeName, const std::string& pagesText,
          const std::string& keep, bool discard = false) {
  printbench::PrintMode mode;
  int pages = 0;
  if (!ModeOf(modeName, &mode) || !PagesOf(pagesText, &pages)) return Usage();
  return PrintScript(world, printbench::StandardDocumentScript(mode, pages), keep, discard);
}

int WriteScript(const std::string& modeName, const std::string& pagesText, const std::string& out) {
  printbench::PrintMode mode;
  int pages = 0;
  if (!ModeOf(modeName, &mode) || !PagesOf(pagesText, &pages)) return Usage();
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << printbench::StandardDocumentScript(mode, pages);
  file.close();
  if (!file) {
    std::fprintf(stderr, "tplxbench: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

int WriteBmp(const std::string& out, const std::string& widthText, const std::string& heightText) {
  int width = std::atoi(widthText.c_str());
  int height = std::atoi(heightText.c_str());
  if (width <= 0 || height <= 0 || width > 20000 || height > 20000) return Usage();
  if (!printbench::WritePhotoBmp(out, width, height)) {
    std::fprintf(stderr, "tplxbench: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

bool WriteText(const std::string& out, const std::string& text) {
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) std::fprintf(stderr, "tplxbench: cannot write %s\n", out.c_str());
  return static_cast<bool>(file);
}

int WritePostScript(const std::string& pagesText, const std::string& out) {
  int pages = 0;
  if (!PagesOf(pagesText, &pages)) return Usage();
  return WriteText(out, printbench::StandardDocumentPostScript(pages)) ? 0 : 1;
}

int WritePpd(const std::string& path, const std::string& out) {
  std::string text;
  if (!ReadFile(path, &text)) {
    std::fprintf(stderr, "tplxbench: cannot read %s\n", path.c_str());
    return 1;
  }
  return WriteText(out, DescriptionAsPpd(text)) ? 0 : 1;
}

int ReadImage(const std::string& bmp) {
  tplxprint::Script script;
  std::string error;
  if (!tplxprint::ParseScript(printbench::ImageDocumentScript(bmp), "bench.script", ".", &script, &error)) {
    std::fprintf(stderr, "tplxbench: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "generate") return Generate(argc, argv);
  if (command == "compile" && argc == 3) return Compile(argv[2]);
  if (command == "setup" && argc == 4) {
    std::string file = argv[3];
    return Load(argv[2], &file);
  }
  if (command == "load" && argc == 3) return Load(argv[2], nullptr);
  if (command == "open" && argc == 3) return Load(argv[2], nullptr, false);
  if (command == "idle" && argc == 2) return 0;
  if (command == "print-setup" && argc == 3) return PrintSetup(argv[2]);
  if (command == "print" && (argc == 5 || argc == 6)) return Print(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : "");
  if (command == "print-discard" && argc == 5) return Print(argv[2], argv[3], argv[4], "", true);
  if (command == "script" && argc == 5) return WriteScript(argv[2], argv[3], argv[4]);
  if (command == "bmp" && argc == 5) return WriteBmp(argv[2], argv[3], argv[4]);
  if (command == "print-image" && argc == 4) return PrintScript(argv[2], printbench::ImageDocumentScript(argv[3]));
  if (command == "read-image" && argc == 3) return ReadImage(argv[2]);
  if (command == "ps-image" && argc == 4) {
    if (printbench::WriteImagePostScript(argv[2], argv[3])) return 0;
    std::fprintf(stderr, "tplxbench: cannot write %s as PostScript\n", argv[2]);
    return 1;
  }
  if (command == "ps" && argc == 4) return WritePostScript(argv[2], argv[3]);
  if (command == "ppd" && argc == 4) return WritePpd(argv[2], argv[3]);
  return Usage();
}
