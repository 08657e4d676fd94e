// ZTAEC124.DLL, the package's output module, as this tree builds it: each
// job's bytes are appended to a file in the world named by the job id, and
// every call is journalled in a file beside them (output_module.h); the
// lines of successful writes reach the journal with the next other call. The
// module works only through the stand-in's Windows calls, as a package DLL
// does. Test builds leave out entries: OUTPUT_NO_STARTDOCEX drops
// DrvSplStartDocEx, OUTPUT_NO_START both start entries, OUTPUT_NO_WRITE
// DrvSplWritePrinter.
#include <charconv>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "output_module.h"
#include "win/windows.h"

#define OUTPUT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using outputmodule::kJournalPath;
using outputmodule::kOutputFolder;
using outputmodule::kSwitchesPath;
using outputmodule::kSwitchesSection;

// No limit on the bytes a job's file takes (a job may pass 4 GB: 42
// colour raster pages do).
constexpr uint64_t kNoLimit = UINT64_MAX;

struct Job {
  uint32_t number = 0;  // h1, h2 ... in the journal
  DWORD jobId = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  uint64_t written = 0;  // bytes in the file from this job
  uint32_t writes = 0;   // DrvSplWritePrinter calls
  // Switches.
  uint32_t failWrite = 0;        // the write that fails; 0: none
  uint64_t shortAt = kNoLimit;  // most bytes the file takes
  bool discard = false;          // bytes taken are not kept
};

// The journal line of the last successful write, and its numbers.
struct LastWrite {
  uint32_t number = 0;
  DWORD count = 0;
  DWORD written = 0;
  std::string line;  // empty until a line was made
};

struct Module {
  std::mutex mutex;
  std::set<Job*> jobs;
  uint32_t handlesMade = 0;
  std::unique_ptr<Job> unstarted;  // the job of the handle 0
  // The journal's lines not yet in its file. A successful write only adds
  // its line here; every other call, and a write once this holds
  // kJournalHeld bytes, writes them out, so that the file is complete
  // whenever a page, document, start or close call (or a failure) returns,
  // and a job's thousands of writes cost a few appends of the file rather
  // than an open, append and close each.
  std::string journal;
  LastWrite lastWrite;
};

// Lives as long as the module is loaded.
Module& TheModule() {
  static Module module;
  return module;
}

// Bytes of journal lines held before they are written out.
constexpr size_t kJournalHeld = 64 * 1024;

// Writes out the held lines. Caller holds the module's mutex.
void FlushJournal() {
  std::string& pending = TheModule().journal;
  if (pending.empty()) return;
  CreateDirectoryW(u"C:\\spool", nullptr);
  CreateDirectoryW(kOutputFolder, nullptr);
  HANDLE f = CreateFileW(kJournalPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    SetFilePointer(f, 0, nullptr, FILE_END);
    DWORD done = 0;
    WriteFile(f, pending.data(), static_cast<DWORD>(pending.size()), &done, nullptr);
    CloseHandle(f);
  }
  pending.clear();
}

// Adds one line to the journal; `now` writes it out with what is held.
// Caller holds the module's mutex.
void Journal(const std::string& line, bool now = true) {
  std::string& pending = TheModule().journal;
  pending += line;
  pending += "\r\n";
  if (now || pending.size() >= kJournalHeld) FlushJournal();
}

std::string Name(const Job* job) { return job == nullptr ? "h?" : "h" + std::to_string(job->number); }

#if !defined(OUTPUT_NO_WRITE)
// Adds a number's decimal digits to the text.
void AppendNumber(std::string* text, uint64_t n) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  text->append(digits, end);
}

// The line of a successful write, added in place: a job's writes are
// thousands of lines, nearly all alike (the same handle, 4,096 bytes asked
// and written), so the last line made is kept and added again as it stands
// while its numbers repeat. Caller holds the module's mutex.
void JournalWrite(uint32_t number, DWORD count, DWORD written) {
  LastWrite& last = TheModule().lastWrite;
  if (last.line.empty() || last.number != number || last.count != count || last.written != written) {
    last.line = "DrvSplWritePrinter h";
    AppendNumber(&last.line, number);
    last.line += " count=";
    AppendNumber(&last.line, count);
    last.line += " -> TRUE written=";
    AppendNumber(&last.line, written);
    last.line += "\r\n";
    last.number = number;
    last.count = count;
    last.written = written;
  }
  std::string& pending = TheModule().journal;
  pending += last.line;
  if (pending.size() >= kJournalHeld) FlushJournal();
}
#endif

// Opens a job's file for appending and reads the switches; null when the
// file cannot be opened.
std::unique_ptr<Job> OpenJob(DWORD jobId, uint32_t number) {
  auto job = std::make_unique<Job>();
  job->number = number;
  job->jobId = jobId;
  job->failWrite = GetPrivateProfileIntW(kSwitchesSection, u"FailWrite", 0, kSwitchesPath);
  INT shortAt = static_cast<INT>(GetPrivateProfileIntW(kSwitchesSection, u"ShortWriteAt", -1, kSwitchesPath));
  job->shortAt = shortAt < 0 ? kNoLimit : static_cast<uint64_t>(shortAt);
  job->discard = GetPrivateProfileIntW(kSwitchesSection, u"Discard", 0, kSwitchesPath) != 0;
  CreateDirectoryW(u"C:\\spool", nullptr);
  CreateDirectoryW(kOutputFolder, nullptr);
  std::u16string path = outputmodule::JobFilePath(jobId);
  job->file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
  if (job->file == INVALID_HANDLE_VALUE) return nullptr;
  SetFilePointer(job->file, 0, nullptr, FILE_END);
  return job;
}

#if !defined(OUTPUT_NO_START)
HANDLE StartJob(const char* entry, DWORD jobId) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.mutex);
  std::string call = std::string(entry) + " job=" + std::to_string(jobId);
  if (GetPrivateProfileIntW(kSwitchesSection, u"FailStart", 0, kSwitchesPath) != 0) {
    Journal(call + " -> null (start refused)");
    SetLastError(ERROR_NOT_READY);
    return nullptr;
  }
  std::unique_ptr<Job> job = OpenJob(jobId, m.handlesMade + 1);
  if (job == nullptr) {
    DWORD error = GetLastError();
    Journal(call + " -> null (the job's file cannot be opened)");
    SetLastError(error);
    return nullptr;
  }
  ++m.handlesMade;
  Job* handle = job.release();
  m.jobs.insert(handle);
  Journal(call + " -> " + Name(handle));
  return handle;
}
#endif

// The job of a handle: a live one, or for the handle 0 the job without a
// start (opened on first use); null for any other handle. Caller holds the
// mutex.
Job* JobOf(HANDLE handle) {
  Module& m = TheModule();
  if (handle == nullptr) {
    if (m.unstarted == nullptr) m.unstarted = OpenJob(0, 0);
    return m.unstarted.get();
  }
  Job* job = static_cast<Job*>(handle);
  return m.jobs.count(job) != 0 ? job : nullptr;
}

BOOL PageOrDocCall(const char* entry, HANDLE handle) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.mutex);
  Job* job = JobOf(handle);
  Journal(std::string(entry) + " " + Name(job) + " -> " + (job != nullptr ? "TRUE" : "FALSE"));
  if (job == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return job != nullptr ? TRUE : FALSE;
}

}  // namespace

#if !defined(OUTPUT_NO_START)
#if !defined(OUTPUT_NO_STARTDOCEX)
OUTPUT_EXPORT HANDLE WINAPI DrvSplStartDocEx(HANDLE, DWORD JobId) { return StartJob("DrvSplStartDocEx", JobId); }
#endif
OUTPUT_EXPORT HANDLE WINAPI DrvSplStartDoc(HANDLE, DWORD JobId) { return StartJob("DrvSplStartDoc", JobId); }
#endif

OUTPUT_EXPORT BOOL WINAPI DrvSplStartPage(HANDLE hDriver) { return PageOrDocCall("DrvSplStartPage", hDriver); }

#if !defined(OUTPUT_NO_WRITE)
OUTPUT_EXPORT BOOL WINAPI DrvSplWritePrinter(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.mutex);
  Job* job = JobOf(hDriver);
  auto call = [&] { return "DrvSplWritePrinter " + Name(job) + " count=" + std::to_string(cbBuf); };
  if (pcWritten != nullptr) *pcWritten = 0;
  if (job == nullptr || pcWritten == nullptr || (pBuf == nullptr && cbBuf > 0)) {
    Journal(call() + " -> FALSE (" + (job == nullptr ? "bad handle" : "bad arguments") + ")");
    SetLastError(job == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ++job->writes;
  if (job->writes == job->failWrite) {
    Journal(call() + " -> FALSE (write " + std::to_string(job->writes) + " refused)");
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  uint64_t room = job->written >= job->shortAt ? 0 : job->shortAt - job->written;
  DWORD take = room < cbBuf ? static_cast<DWORD>(room) : cbBuf;
  DWORD done = job->discard ? take : 0;
  if (take > 0 && !job->discard && !WriteFile(job->file, pBuf, take, &done, nullptr)) {
    DWORD error = GetLastError();
    Journal(call() + " -> FALSE (the file refused the bytes)");
    SetLastError(error);
    return FALSE;
  }
  job->written += done;
  *pcWritten = done;
  JournalWrite(job->number, cbBuf, done);
  return TRUE;
}
#endif

OUTPUT_EXPORT BOOL WINAPI DrvSplEndPage(HANDLE hDriver) { return PageOrDocCall("DrvSplEndPage", hDriver); }

OUTPUT_EXPORT BOOL WINAPI DrvSplEndDoc(HANDLE hDriver) { return PageOrDocCall("DrvSplEndDoc", hDriver); }

// Closes the job's file and forgets the handle.
OUTPUT_EXPORT BOOL WINAPI DrvSplClose(HANDLE hDriver) {
  Module& m = TheModule();
  std::lock_guard<std::mutex> lock(m.mutex);
  Job* job = JobOf(hDriver);
  Journal("DrvSplClose " + Name(job) + " -> " + (job != nullptr ? "TRUE" : "FALSE"));
  if (job == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CloseHandle(job->file);
  if (job == m.unstarted.get()) {
    m.unstarted.reset();
  } else {
    m.jobs.erase(job);
    delete job;
  }
  return TRUE;
}

// Jobs left open when the module is unloaded are closed with it.
OUTPUT_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) {
    Module& m = TheModule();
    std::lock_guard<std::mutex> lock(m.mutex);
    for (Job* job : m.jobs) {
      CloseHandle(job->file);
      delete job;
    }
    m.jobs.clear();
    if (m.unstarted != nullptr) CloseHandle(m.unstarted->file);
    m.unstarted.reset();
    FlushJournal();
  }
  return TRUE;
}
