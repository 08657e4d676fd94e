// The package's output module ZTAEC124.DLL as this tree builds it: a
// stand-in that writes the print stream of each job to a file in the world
// and journals every call. Shared by the module, its tests and the host
// programs that read what it wrote.
#pragma once

#include <string>

#include "win/types.h"

namespace outputmodule {

// The folder of the jobs' files, the journal and the switches.
inline constexpr char16_t kOutputFolder[] = u"C:\\spool\\out";
// One line per call: "NAME ARGUMENTS -> ANSWER", handles shown as h1, h2 ...
// in the order the module made them (h0: the handle 0).
inline constexpr char16_t kJournalPath[] = u"C:\\spool\\out\\ZTAEC124.log";
// Switches read at the start of each job, from section [Switches]:
//   FailStart=1       the start of a job gives no handle
//   FailWrite=N       the job's N-th DrvSplWritePrinter fails (nothing written)
//   ShortWriteAt=N    the job's file takes no byte past its N-th: a write
//                     that would pass it is cut and reports fewer bytes
//   Discard=1         every write succeeds but its bytes are not kept (the
//                     job's file stays empty): for jobs too long to keep
inline constexpr char16_t kSwitchesPath[] = u"C:\\spool\\out\\ZTAEC124.ini";
inline constexpr char16_t kSwitchesSection[] = u"Switches";

// The file of a job's stream: kOutputFolder\job-<job id>.tplx (a write on
// the handle 0, which a module without start entries hands out, goes to
// job-0.tplx). Only the job id shapes the name.
inline std::u16string JobFilePath(DWORD jobId) {
  std::u16string path = kOutputFolder;
  path += u"\\job-";
  for (char c : std::to_string(jobId)) path += static_cast<char16_t>(c);
  return path + u".tplx";
}

// The entries, as a rendering DLL calls them.
typedef HANDLE(WINAPI* PFN_DrvSplStartDoc)(HANDLE hPrinter, DWORD jobId);
typedef BOOL(WINAPI* PFN_DrvSplWritePrinter)(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
typedef BOOL(WINAPI* PFN_DrvSplPageOrDoc)(HANDLE hDriver);  // StartPage, EndPage, EndDoc, Close

}  // namespace outputmodule
