// print: prints a page-description script on a printer of the world as an
// application and the graphics engine do (through a printer DC that loads
// the printer's rendering DLL), lists the engine's calls into the driver,
// and finds the job's stream where the output module wrote it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "host.h"
#include "devmode_file.h"
#include "output_module.h"
#include "output_path.h"
#include "page_files.h"
#include "script_player.h"
#include "standin/core.h"
#include "standin/printer.h"
#include "standin/world.h"
#include "stream_decoder.h"
#include "stream_format.h"
#include "win/spool.h"

namespace tplxhost {
namespace {

// The exit status of a print whose pictures left out a page the renderer
// refused to draw (tplxinspect --render's).
constexpr int kExitPageRefused = 2;

const char kPrintUsage[] =
    "usage: tplxhost print [--printer P] --script FILE [--devmode FILE] [--out FILE] [--show]\n"
    "                      [--summary] [--render DIR [--dpi N]] [--time T]\n"
    "\n"
    "Prints the page-description script FILE on printer P (default: the\n"
    "script's 'printer' statement): a printer DC loads the printer's rendering\n"
    "DLL and the document's pages are drawn through it. Every call the engine\n"
    "makes into the driver is listed, then where the package's output module\n"
    "wrote the job's stream (C:\\spool\\out\\job-<job id>.tplx in the world).\n"
    "  --devmode FILE  print with the DEVMODE in FILE (as tplxhost prefs --out or\n"
    "               tplx-api drv-devmode FLAGS FILE write it) instead of the printer's\n"
    "               default; the script's item and devmode lines apply over it\n"
    "  --out FILE   also copy the stream to FILE\n"
    "  --show       decode the stream as tplxinspect does\n"
    "  --summary    the decoded stream's summary (counts, bytes per page, findings)\n"
    "  --render DIR draw each page as the printer would put it on paper into\n"
    "               DIR/page-N.png (as tplxinspect --render does: a page the\n"
    "               renderer refuses is named on standard error, the others drawn)\n"
    "  --dpi N      with --render: pictures at N dots an inch (1 to 4800)\n"
    "  --time T     freeze the world's clock at local time T (YYYY-MM-DDTHH:MM:SS)\n"
    "               and its tick at 0, so that the stream does not depend on the hour\n"
    "\n"
    "A minimal script:\n"
    "\n"
    "  document \"Hello\"\n"
    "  page\n"
    "    brush solid #000000\n"
    "    fill 100 100 500 150\n"
    "    font size 48\n"
    "    text 100 300 \"Hello\"\n"
    "  endpage\n"
    "\n"
    "One statement a line; '#' at the start of a line or before a blank\n"
    "begins a comment; texts in double quotes. Before the first page:\n"
    "  printer TEXT | document TEXT | devmode none | devmode FIELD VALUE\n"
    "  item ID|NAME VALUE|TEXT | escape-texts TEXT [TEXT [TEXT]] | emf-replay on|off\n"
    "Outside pages: page ... endpage | repeat N ... endrepeat |\n"
    "  reset [FIELD VALUE]... | icm create [file TEXT] | icm delete\n"
    "Anywhere: escape N [u8|u16|u32 N] [text|wtext TEXT] [hex HEX] [zeros N] [out N]\n"
    "  bitmap NAME file TEXT | bitmap NAME BPP W H [bottomup] [palette C...]\n"
    "    fill V | checker V V CELL | rows (then H lines of hexadecimal bytes)\n"
    "  clip none|rect L T R B|rects L T R B... | mix N | fillmode alternate|winding\n"
    "  brush none|solid C|hatch STYLE C C|pattern NAME [hosticm]\n"
    "  pen C [width W] [geometric] [join J] [cap C] [style A,B,...]\n"
    "  font [size PX] [face TEXT] [bold] [italic] [fixed] [matrix A B C D]\n"
    "In pages: fill L T R B [rop4 R]\n"
    "  blit NAME X Y [size W H] [from X Y] [rop4 R] [mask NAME [at X Y]]\n"
    "  copy NAME X Y [size W H] [from X Y]\n"
    "  stretch|stretchrop NAME L T R B [from L T R B] [mode M] [rop4 R] [mask NAME [at X Y]]\n"
    "  path, move X Y, line X Y..., bezier X Y X Y X Y..., close, then stroke|fillpath|strokefill\n"
    "  text X Y TEXT [vertical] [reversed] [glyphs] [batch N] [opaque L T R B]\n"
    "    [extra L T R B] [color C] [background C]\n"
    "tools/tplxprint/SCRIPT.md describes every statement. A fault in the\n"
    "script is reported as FILE:LINE: message. Any failure exits with status 1;\n"
    "a print whose --render pictures leave out a page the renderer refused\n"
    "exits with status 2.\n";

// Freezes the world clock at the local time "YYYY-MM-DDTHH:MM:SS"; false
// for any other text.
bool FreezeClock(const std::string& text) {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u%c", &year, &month, &day, &hour, &minute, &second, &tail) != 6)
    return false;
  if (year < 1601 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  // A day the month does not have (2026-02-30) is refused here: the clock
  // would keep running instead.
  static const unsigned kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = static_cast<WORD>(hour);
  local.wMinute = static_cast<WORD>(minute);
  local.wSecond = static_cast<WORD>(second);
  standin::SetLocalTime(local);
  standin::SetTick(0);
  return true;
}

// The whole file at a host path, read at once; false when it cannot be.
bool ReadWholeFile(const std::string& host, std::vector<uint8_t>* bytes) {
  std::ifstream in(host, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  bytes->resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes->data()), size));
}

// Why the output module cannot write the job's stream: its folder is
// something else than a folder; "" otherwise.
std::string OutputFolderReason() {
  std::string folder = standin::HostPathOf(outputmodule::kOutputFolder);
  std::error_code ec;
  if (folder.empty() || !std::filesystem::exists(folder, ec) || std::filesystem::is_directory(folder, ec)) return "";
  return "the output module's folder " + ToUtf8(outputmodule::kOutputFolder) + " (" + folder + ") is not a folder";
}

// Which input of the run the --out file is (the same file by identity,
// whatever the path says): "the script", "the DEVMODE file" or "the file
// 'NAME' the script reads"; "" when it is none of them.
std::string InputNamedByOut(const std::string& outPath, const std::string& scriptPath, const std::string& devmodePath,
                            const tplxprint::Script& script) {
  auto same = [&](const std::string& input) {
    std::error_code ec;
    return !input.empty() && std::filesystem::equivalent(outPath, input, ec) && !ec;
  };
  if (same(scriptPath)) return "the script";
  if (same(devmodePath)) return "the DEVMODE file";
  for (const std::string& file : script.readFiles) {
    if (same(file)) return "the file '" + file + "' the script reads";
  }
  return "";
}

// Why the printer's driver cannot work: a file of its driver (as the
// spooler lists them) missing from the driver folder; "" when they are all
// there or the printer cannot be asked.
std::string MissingDriverFileReason(const std::u16string& printer) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_READ};
  if (printer.empty() || !OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, &defaults)) return "";
  std::vector<BYTE> buf;
  bool got = TwoCall(&buf, [&](BYTE* b, DWORD cb, DWORD* n) { return GetPrinterDriverW(h, nullptr, 3, b, cb, n); });
  ClosePrinter(h);
  if (!got) return "";
  DRIVER_INFO_3W d;
  std::memcpy(&d, buf.data(), sizeof d);
  std::vector<std::pair<const char*, LPCWSTR>> files = {
      {"rendering DLL", d.pDriverPath}, {"data file", d.pDataFile}, {"interface DLL", d.pConfigFile}};
  if (d.pDependentFiles != nullptr) {
    for (LPCWSTR f = d.pDependentFiles; *f != 0; f += std::char_traits<char16_t>::length(f) + 1) {
      files.emplace_back("file", f);
    }
  }
  for (const auto& [kind, file] : files) {
    if (file == nullptr || *file == 0) continue;
    std::string host = standin::HostPathOf(file);
    std::error_code ec;
    if (host.empty() || std::filesystem::exists(host, ec) || ec) continue;
    return std::string("the driver's ") + kind + " " + ToUtf8(file) + " (" + host +
           " on disk) is missing: install the package again (tplxhost install)";
  }
  return "";
}

void PrintTrace() {
  std::vector<standin::PrinterCall> trace = standin::PrinterTrace();
  if (trace.empty()) std::printf("  (none)\n");
  for (const standin::PrinterCall& call : trace) {
    // Texts of the script (document names, escape data) are shown escaped.
    std::printf("  %s%s%s\n", hostkit::ShownText(call.name).c_str(), call.detail.empty() ? "" : " ",
                hostkit::ShownText(call.detail).c_str());
  }
}

}  // namespace

int RunPrint(Args args) {
  if (TakeFlag(args, "--help")) return Usage(kPrintUsage, true);
  std::string printer;
  std::string scriptPath;
  std::string outPath;
  std::string error;
  TakeOption(args, "--printer", &printer, &error);
  TakeOption(args, "--script", &scriptPath, &error);
  TakeOption(args, "--out", &outPath, &error);
  std::string devmodePath;
  TakeOption(args, "--devmode", &devmodePath, &error);
  std::string time;
  TakeOption(args, "--time", &time, &error);
  bool show = TakeFlag(args, "--show");
  bool summary = TakeFlag(args, "--summary");
  std::string renderDir;
  std::string dpiText;
  TakeOption(args, "--render", &renderDir, &error);
  TakeOption(args, "--dpi", &dpiText, &error);
  if (!error.empty()) return Fail(error);
  uint32_t dpi = 0;
  if (!dpiText.empty()) {
    char* end = nullptr;
    unsigned long n = std::strtoul(dpiText.c_str(), &end, 10);
    if (*end != 0 || n < 1 || n > 4800 || renderDir.empty()) return Fail("--dpi wants a number from 1 to 4800 and --render");
    dpi = static_cast<uint32_t>(n);
  }
  if (!NoOptionsLeft(args, &error)) return Fail(error);
  if (!args.empty()) {
    // Most often the second word of a printer name or path given without
    // quotes.
    return Fail("unexpected argument " + Quoted(args[0]) + " (a printer name or path with blanks goes in quotes: " +
                "--printer \"TPLX Sample\")");
  }
  if (scriptPath.empty()) return Usage(kPrintUsage, false);
  if (!RequireWorld()) return 1;
  if (!time.empty() && !FreezeClock(time)) return Fail("--time wants YYYY-MM-DDTHH:MM:SS, not " + time);

  tplxprint::Script script;
  if (!tplxprint::LoadScript(scriptPath, &script, &error)) return Fail(error);
  if (script.body.empty()) {
    return Fail(scriptPath + ": nothing to print: the script has no page (tplxhost print --help shows a minimal one)");
  }
  tplxprint::PlayOptions options;
  options.printer = ToUtf16(printer);
  if (!devmodePath.empty() && !tplxprint::ReadDevmodeFile(devmodePath, &options.devmode, &error)) return Fail(error);
  if (!outPath.empty()) {
    std::string input = InputNamedByOut(outPath, scriptPath, devmodePath, script);
    if (!input.empty()) {
      return Fail("--out " + outPath + " is " + input + " of this run: the copy of the stream would overwrite it; " +
                  "give another file");
    }
  }
  if (!outPath.empty()) {
    std::string reason = hostkit::OutputFileReason("--out", outPath);
    if (!reason.empty()) return Fail(reason);
  }
  if (!renderDir.empty()) {
    std::string reason = hostkit::OutputFolderReason("--render", renderDir, "the page pictures");
    if (!reason.empty()) return Fail(reason);
  }
  tplxprint::PlayResult result;
  standin::ClearPrinterTrace();
  bool printed = tplxprint::PlayScript(script, options, &result, &error);
  std::printf("calls into the driver:\n");
  PrintTrace();
  if (!printed) {
    // A world the driver cannot write (its named objects' guard, its
    // settings and spool folders) fails deep inside the driver with a
    // bare error number: the world itself says where and why.
    std::string reason = MissingDriverFileReason(!options.printer.empty() ? options.printer : script.printer);
    if (reason.empty()) reason = WorldWriteReason();
    if (reason.empty()) reason = OutputFolderReason();
    return Fail(error + (reason.empty() ? "" : "; " + reason));
  }

  // The stream stays where the output module wrote it: it is copied file
  // to file and read into memory only to be shown, so that a long job
  // costs the host no memory.
  std::u16string jobFile = outputmodule::JobFilePath(result.jobId);
  std::string shownJobFile = ToUtf8(jobFile) + " (" + standin::HostPathOf(jobFile) + " on disk)";
  std::string jobHost = standin::HostPathOf(jobFile);
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(jobHost, ec);
  if (ec) {
    std::printf("printed %d page(s) as job %u; the output module wrote no %s\n", result.pages,
                static_cast<unsigned>(result.jobId), shownJobFile.c_str());
    return show || summary || !outPath.empty() || !renderDir.empty() ? Fail("no stream to show, copy or draw") : 0;
  }
  std::printf("printed %d page(s) as job %u: %ju bytes in %s\n", result.pages, static_cast<unsigned>(result.jobId),
              size, shownJobFile.c_str());
  if (!outPath.empty()) {
    std::filesystem::copy_file(jobHost, outPath, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return Fail("cannot write " + outPath + ": " + ec.message());
    std::printf("stream copied to %s\n", outPath.c_str());
  }
  if (!show && !summary && renderDir.empty()) return 0;
  std::vector<uint8_t> stream;
  if (!ReadWholeFile(jobHost, &stream)) return Fail("cannot read " + ToUtf8(jobFile));
  std::fflush(stdout);
  tplxstream::DecodeOptions decode;
  decode.keep_records = !renderDir.empty();
  tplxstream::DecodedStream decoded = tplxstream::DecodeStream(stream.data(), stream.size(), decode);
  if (show) tplxstream::WriteListing(std::cout, decoded, {});
  if (summary) tplxstream::WriteSummary(std::cout, decoded);
  if (!renderDir.empty()) {
    std::cout << "page pictures:\n";
    tplxrender::PageFileOptions options;
    options.folder = renderDir;
    options.dpi = dpi;
    tplxrender::RenderOutcome outcome;
    std::ostringstream notes;
    // A render refused before its first page leaves no empty folder behind.
    hostkit::MadeFolder made = hostkit::NoteFolderToMake(renderDir);
    bool written = tplxrender::RenderToFolder(decoded, options, std::cout, notes, &outcome, &error);
    hostkit::RemoveIfLeftEmpty(made);
    std::cout.flush();
    std::istringstream lines(notes.str());
    for (std::string line; std::getline(lines, line);) std::cerr << "tplxhost: " << line << "\n";
    if (!written) return Fail(error);
    // A page refused is told as tplxinspect tells it.
    if (!outcome.refused.empty()) return kExitPageRefused;
    if (outcome.damaged) return 1;
  }
  std::cout.flush();
  return 0;
}

}  // namespace tplxhost
