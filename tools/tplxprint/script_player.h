// The script player: prints a parsed page-description script on a printer
// as an application and the graphics engine do. It builds the DEVMODE,
// makes a printer DC (which loads the printer's rendering DLL), hands the
// rendering DLL the resource-string table of escape 122 when the
// interface DLL does not, runs the document, and draws each page's
// operations through the DC: at once on a vector or whole-page surface, or
// once per band, moved by the band origin and clipped to the band, on a
// banded raster surface.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "print_script.h"
#include "win/types.h"

namespace tplxprint {

// The most bytes a script's job may write to the output module's file of
// the job: the script's caps allow 100,000 pages, a raster page writes
// tens of megabytes and one full-page image a hundred. The file is held to
// it as it is written: the write that would pass it fails, and the print
// stops, as failed, at the drawing call or page end that made it.
inline constexpr uint64_t kMaxScriptJobBytes = uint64_t(4) << 30;

struct PlayOptions {
  std::u16string printer;  // wins over the script's printer statement
  // The DEVMODE the document starts from instead of the printer's default
  // (a checked DEVMODE, as tplxhost prefs --out writes); empty for none.
  std::vector<uint8_t> devmode;
  // Called with the DC once the document has ended, before DeleteDC, so
  // that a benchmark can read what the device holds at the end of a job.
  std::function<void(HDC)> beforeDeleteDC;
  // The bytes the job may write (tests give less).
  uint64_t maxJobBytes = kMaxScriptJobBytes;
};

struct PlayResult {
  DWORD jobId = 0;
  int pages = 0;
};

// Prints the script. False with *error: the script line and what refused
// (a driver's refusal names its entry point and the last error). The DC is
// deleted on every path (an open document ends as aborted).
bool PlayScript(const Script& script, const PlayOptions& options, PlayResult* result, std::string* error);

// Escape 122's table: four rows of 526 bytes (option code, string id, 261
// UTF-16 characters), 731/15000, 733/15001 and 735/15002 with the texts
// (each cut to 260 characters), then the zero row; 2,104 bytes.
std::vector<uint8_t> EscapeStringTable(const std::u16string (&texts)[3]);

inline constexpr int kResourceStringEscape = 122;

}  // namespace tplxprint
