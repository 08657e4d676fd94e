// Shared helpers and the subcommands of worldprobe, the second process of
// cross-process tests. A subcommand reports on standard output, one line
// per event, flushed at once so that the test reading the pipe sees each
// line when it happens; its return value is the exit code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace probe {

// Arguments after the subcommand's name.
using Args = std::vector<std::string>;

// Prints one line and flushes standard output.
void Say(const std::string& line);
// UTF-8 text as UTF-16.
std::u16string Wide(const std::string& text);
// Parses a decimal count of milliseconds, or "infinite" (0xFFFFFFFF);
// false when malformed.
bool ParseMilliseconds(const std::string& text, uint32_t* ms);
// Blocks until a line or the end arrives on standard input.
void AwaitInput();
// Ends the process at once with SIGKILL, as a killed process ends (a test
// hook for the moments a process may be killed at).
void DieNow();

// ---- Named mutex (probe_mutex.cpp).
// mutex-hold <name> [ms]: takes the mutex, says "owned <wait result>",
// holds it for ms or until a line on standard input, releases it, says
// "released".
int MutexHold(const Args& args);
// mutex-hold-exit <name>: takes the mutex, says "owned <wait result>" and
// exits without releasing it.
int MutexHoldExit(const Args& args);
// mutex-try <name> <timeout-ms|infinite> [die-on-wake]: opens the
// existing mutex (says "missing <error>" when there is none), says
// "waiting", waits, says "wait <object|abandoned|timeout|failed>", and
// releases it when it got it. With die-on-wake the process kills itself
// the first time a release wakes it, before it tries the mutex again.
int MutexTry(const Args& args);
// mutex-count <name> <host counter file> <takes>: takes the mutex (made
// when missing) that many times, each time reading the number in the file,
// adding one and writing it back, and releases it; says "counted <takes>",
// or "wait <result>" / "write failed" where it stopped.
int MutexCount(const Args& args);

// ---- Ini files (probe_ini.cpp).
// ini-write <file> <section> <prefix> <count> [die-mid-write]: writes the
// keys <prefix>0 .. <prefix><count - 1>, each with its number as value, one
// call each; says "done", or "failed <index> <error>" at the first failed
// write. With die-mid-write the process kills itself in its first write,
// after the new file's contents are written and before they replace the
// old file.
int IniWrite(const Args& args);

// ---- Printer data (probe_spool.cpp).
// spool-data-write <printer> <value> <type> <hex> [count]: opens the
// printer with PRINTER_ALL_ACCESS and sets the value (with a count: the
// values <value>0 .. <value>count-1) to the type and bytes; says
// "written <n>", or "open failed <error>" / "failed <error>".
int SpoolDataWrite(const Args& args);
// spool-data-serve <printer>: opens the printer with PRINTER_ALL_ACCESS,
// says "ready", then for each input line "<value> <type> <hex>" sets the
// value and says "written" or "failed <error>", until the input ends.
int SpoolDataServe(const Args& args);
// spool-data-rounds <printer> <prefix> <count> <rounds>: in round r (1 ..
// rounds) sets the values <prefix>0 .. <prefix>count-1 to the REG_DWORD r;
// says "written <n>", or "failed <error>" at the first failed write.
int SpoolDataRounds(const Args& args);
// spool-data-read <printer> <value>: says "<type> <hex bytes>", or
// "open failed <error>" / "missing <error>".
int SpoolDataRead(const Args& args);
// spool-driver-serve: says "ready", then for each input line "add <name>
// <config-file>" installs (or replaces) that driver, or "delete <name>"
// removes it (a name may hold spaces, a file name may not), and says "done" or "failed <error>", until the input ends.
int SpoolDriverServe(const Args& args);

}  // namespace probe
