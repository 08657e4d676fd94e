// The print path's benchmark documents and the measurements of one print:
// the standard test page (an A4 page at 600 dpi with text in several faces
// and sizes, lines and curves, filled shapes under a clip, a colour
// photograph-like image and a masked logo) in each mode, documents of such
// pages whose texts differ from page to page, and a printer of the sample
// model in the current world that prints them through the built rendering
// DLL and output module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "print_script.h"

namespace printbench {

// How the page reaches the printer.
enum class PrintMode {
  kVectorFontText,  // drawing records, text by the font-text method
  kVectorGlyphs,    // drawing records, text by the glyph-download method
  kRasterColour,    // 24-bit bands sent as images (a colour machine)
  kRasterMono,      // one-bit bands sent as images
  kRasterBlank,     // colour raster mode, pages with nothing drawn on them
};
const char* PrintModeName(PrintMode mode);

// The script of a document of `pages` standard pages in the mode; page n's
// texts name n, so no two pages are the same.
std::string StandardDocumentScript(PrintMode mode, int pages);

// The printable area of the standard page in dots (A4 at 600 dpi).
inline constexpr int kPageWidth = 4761;
inline constexpr int kPageHeight = 6816;

// The same document of `pages` standard pages as PostScript, for a raster
// interpreter to render side by side with the driver: the same texts,
// lines, curves, shapes, clip, photograph and logo at the same places, in
// a coordinate system of the page's dots (origin top left).
std::string StandardDocumentPostScript(int pages);

// Writes a photograph-like 24-bit BMP of width x height pixels (smooth
// gradients with fine noise, rows bottom-up) to the host path; false when
// it cannot be written.
bool WritePhotoBmp(const std::string& path, int width, int height);
// The script of a one-page document, in vector mode, whose page is the BMP
// at the host path placed once at the page's origin.
std::string ImageDocumentScript(const std::string& bmpPath);
// The same page image as a PostScript page (the BMP's 24-bit rows as one
// colour image over the printable area at 600 dpi), for a raster
// interpreter; false when the BMP cannot be read or the file written.
bool WriteImagePostScript(const std::string& bmpPath, const std::string& out);

inline constexpr char16_t kPrintBenchPrinter[] = u"Print Bench";

// Installs in the current world the sample data file with the built
// rendering DLL, the output module and the UI resource DLLs, and the
// printer kPrintBenchPrinter; false when a step fails.
bool InstallPrintBenchPrinter();

// What one print measured.
struct PrintFigures {
  bool ok = false;
  std::string error;
  int pages = 0;
  uint64_t streamBytes = 0;   // what the output module received
  size_t heapPeakBytes = 0;   // high-water of the heap above what was live before the print
  uint32_t recordsHeldPeak = 0;  // the most record bytes the device held at once
};

// Prints the parsed script on kPrintBenchPrinter. The output module's job
// files and journal are removed afterwards, so that repeated prints do not
// fill the disk; with `keep` the job's stream is moved to that host path
// instead (to compare the bytes of two builds). With `discard` the output
// module keeps no byte (its Discard switch), for documents whose stream
// would not fit on the disk: streamBytes is then 0.
PrintFigures PrintDocument(const tplxprint::Script& script, const std::string& keep = "", bool discard = false);

// The resident set of the process now and at its peak (kilobytes), and the
// reset of the peak to the resident set of now; 0 and false where the
// system does not offer them.
size_t ResidentKilobytes();
size_t PeakResidentKilobytes();
bool ResetPeakResident();

}  // namespace printbench
