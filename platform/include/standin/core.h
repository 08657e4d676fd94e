// Test and host control of the stand-in core: allocation-failure
// injection and block counts of the global and local heaps, the count of
// critical sections initialised, the world clock, a named-mutex waiter
// hook, and host child processes with their standard streams on pipes.
// Linked by tests and host programs only, never by driver code.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace standin {

// UTF-16 to UTF-8 in one pass, as the stand-in itself encodes text; a
// surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);

// ---- Allocation-failure injection. Every GlobalAlloc, LocalAlloc,
// GlobalReAlloc, LocalReAlloc and VirtualAlloc2 call is one allocation
// request; a failing
// request returns null with ERROR_NOT_ENOUGH_MEMORY.

// Makes the request n+1 calls from now fail, and only that one;
// n = -1 turns injection off.
void FailAllocationAfter(int n);
// After `skip` successful requests, the next `count` requests fail;
// a negative skip or a count of 0 turns injection off.
void FailAllocations(int skip, int count);
// Blocks of the global and local heaps and virtual blocks allocated and
// not yet freed.
size_t LiveAllocations();
// Allocation requests made so far in this process (failed ones included),
// to find how many calls an operation makes before failing each in turn.
uint64_t AllocationCount();
// Bytes of the live global and local blocks (virtual blocks aside), the
// most they came to since the mark was last reset, and the reset, which
// puts the mark at the bytes live now.
size_t LiveAllocationBytes();
size_t PeakAllocationBytes();
void ResetPeakAllocationBytes();

// ---- World clock of this process. Timed waits on kernel objects always
// use real time; Sleep moves a frozen clock on by the time slept.

// Freezes GetTickCount at ms (GetTickCount64 answers ms too).
void SetTick(uint32_t ms);
// Moves the tick (frozen or not) and a frozen local time on by ms.
void AdvanceTick(uint32_t ms);
// Freezes the local time at `local`; the system time follows it through
// the world's UTC offset (profile key "utc_offset", minutes east of UTC,
// else the host's). An invalid time is ignored.
void SetLocalTime(const SYSTEMTIME& local);
// Back to the host's clocks for the tick and the time.
void UseRealClock();

// ---- Critical sections: how many InitializeCriticalSection* calls of
// this process succeeded, so that a test sees a section initialised twice.
uint64_t CriticalSectionsInitialized();

// ---- Named mutex. Calls `hook` (null: nothing) in every waiter of this
// process that finds the mutex was released while it slept, before it
// tries the mutex again; a hook that ends the process there is a waiter
// killed between its wake-up and its retry.
void SetMutexWakeHook(void (*hook)());
// Calls `hook` (null: nothing) each time a ReleaseMutex of this process
// leaves none of its threads holding any mutex, after the release and
// before ReleaseMutex returns: the moments at which the process holds no
// lock, where a test may hold it while another program acts.
void SetMutexReleaseHook(void (*hook)());

// ---- Journal of the programs CreateProcessW started in this process, in
// the order started, as the caller gave them: application name and
// command line (empty when null), working folder (empty: the caller's
// own) and the start-up record's dwFlags and wShowWindow (0 without one).
struct ProcessStart {
  std::u16string application;
  std::u16string commandLine;
  std::u16string folder;
  DWORD startupFlags = 0;
  WORD showWindow = 0;
};
std::vector<ProcessStart> ProcessStarts();
void ClearProcessStarts();

// ---- Journal of the writes a store refused (printer data, registry
// values and keys, profile keys) in this process, oldest first: the store
// ("printer data", "registry", "profile"), where (the printer, key or file
// as the caller named it), the value, key or section name, and the error.
struct RefusedWrite {
  std::string store;
  std::u16string place;
  std::u16string name;
  DWORD error = 0;
};
std::vector<RefusedWrite> RefusedWrites();
void ClearRefusedWrites();
// Adds a refusal (the stores of the stand-in call it).
void RecordRefusedWrite(const std::string& store, const std::u16string& place, const std::u16string& name,
                        DWORD error);

// ---- A host program started with its standard input and output on pipes
// (the second process of cross-process tests). The child inherits the
// environment with STANDIN_ROOT pointing at the current world.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // kills the child when it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (a host path) with the arguments; false when it cannot.
  bool Start(const std::vector<std::string>& argv);
  // Reads one line of the child's output (without the line end); false at
  // the end of the output or when none came within timeoutMs (a safety
  // net against a hung child, not a measure of speed).
  bool ReadLine(std::string* line, int timeoutMs = 30000);
  // Writes one line to the child's input; false when the pipe is closed.
  bool WriteLine(const std::string& line);
  // Closes the child's input (it sees the end of its input).
  void CloseInput();
  // Waits for the child to end; its exit code, 128 + signal when killed,
  // -1 when it was not started.
  int Wait();

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
};

}  // namespace standin
