// Jobs: GetJobW levels 1 and 2 for the jobs the host created on a printer.
#include "spooler_handle.h"
#include "spooler_pack.h"
#include "spooler_store.h"
#include "win/kernel.h"
#include "win/spool.h"

using namespace standin::spool;

// Looks the job up by id among the printer's stored jobs and reports its 1-based place in that
// list as Position. Level 2 adds the printer's print processor, driver and stored DEVMODE.
WINBASEAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                               LPDWORD pcbNeeded) {
  PrinterRecord p;
  if (!PrinterOfHandle(hPrinter, &p)) return FALSE;
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Level != 1 && Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::vector<JobRecord> jobs = LoadJobs(p.id);
  size_t position = 0;
  while (position < jobs.size() && jobs[position].id != JobId) ++position;
  // An unknown job id fails with ERROR_INVALID_PARAMETER, not a job-specific error.
  if (position == jobs.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const JobRecord& j = jobs[position];
  std::u16string printerName = FullPrinterName(p);
  std::shared_ptr<const std::vector<uint8_t>> devmode = LoadDevmode(p.id);
  // Only level 2 hands out the DEVMODE, so only level 2 is refused with ERROR_BADDB when the
  // stored bytes are unsound. Level 1 still answers.
  if (Level == 2 && !IsStoredDevmodeSound(*devmode)) {
    SetLastError(ERROR_BADDB);
    return FALSE;
  }
  if (Level == 1) {
    return PackAnswer(sizeof(JOB_INFO_1W), pJob, cbBuf, pcbNeeded, [&](InfoPacker& pk) {
      JOB_INFO_1W r = {};
      r.JobId = j.id;
      r.pPrinterName = pk.String(printerName);
      r.pMachineName = pk.String(j.machine);
      r.pUserName = pk.String(j.user);
      r.pDocument = pk.String(j.document);
      r.pDatatype = pk.String(j.datatype);
      r.pStatus = nullptr;
      r.Status = j.status;
      r.Priority = j.priority;
      // The job at index 0 of LoadJobs reports Position 1.
      r.Position = static_cast<DWORD>(position + 1);
      r.TotalPages = j.totalPages;
      r.PagesPrinted = j.pagesPrinted;
      r.Submitted = j.submitted;
      pk.Record(0, r);
    });
  }
  return PackAnswer(sizeof(JOB_INFO_2W), pJob, cbBuf, pcbNeeded, [&](InfoPacker& pk) {
    JOB_INFO_2W r = {};
    r.JobId = j.id;
    r.pPrinterName = pk.String(printerName);
    r.pMachineName = pk.String(j.machine);
    r.pUserName = pk.String(j.user);
    r.pDocument = pk.String(j.document);
    // The notify name is the job's user.
    r.pNotifyName = pk.String(j.user);
    r.pDatatype = pk.String(j.datatype);
    r.pPrintProcessor = pk.String(p.printProcessor);
    // Parameters are packed as an empty string, not a null pointer.
    r.pParameters = pk.String(u"");
    r.pDriverName = pk.String(p.driver);
    // Empty stored DEVMODE bytes give a null pDevMode.
    r.pDevMode = pk.Devmode(*devmode);
    r.pStatus = nullptr;
    r.pSecurityDescriptor = nullptr;
    r.Status = j.status;
    r.Priority = j.priority;
    r.Position = static_cast<DWORD>(position + 1);
    r.TotalPages = j.totalPages;
    r.Size = j.size;
    r.Submitted = j.submitted;
    r.PagesPrinted = j.pagesPrinted;
    pk.Record(0, r);
  });
}
