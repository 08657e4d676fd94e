// The client of ZTAEE140's two interfaces: loads the DLL through the
// loader, resolves every export by name and runs commands on one session,
// printing each call, its result in the interface's words, the sizes it
// needs, the last error and the decoded output.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "exclude/support/tplx_api.h"
#include "win/types.h"

namespace tplxapi {

struct ApiExports {
  ExcGetIniFileNameFn excGetIniFileName;
  ExcGetDriverDevmodeFn excGetDriverDevmode;
  ExcGetExclusiveFn excGetExclusive;
  ExcFreeExclusiveFn excFreeExclusive;
  ExcSetCommandBaseFn excSetCommandBase;
  ExcGetCommandBaseFn excGetCommandBase;
  ExcUpdateCommandFn excUpdateCommand;
  ExcGetCommandChangeFn excGetCommandChange;
  ExcGetCommandValueFn excGetCommandValue;
  ExcGetPrinterOptionFn excGetPrinterOption;
  ExcGetPrinterValueFn excGetPrinterValue;
  ExcGetWaterMarkListFn excGetWaterMarkList;
  TPLXDrvCheckAPIVerFn checkApiVer;
  TPLXDrvEnableFn enable;
  TPLXDrvInitFn init;
  TPLXDrvDisableFn disable;
  TPLXDrvGetDevmodeFn getDevmode;
  TPLXDrvGetDevmodeExFn getDevmodeEx;
  TPLXDrvGetCapsFn getCaps;
  TPLXDrvSetStatusFn setStatus;
  TPLXDrvGetStatusFn getStatus;
  TPLXDrvSaveQualityDataFn saveQuality;
  TPLXDrvRestoreQualityDataFn restoreQuality;
  TPLXDrvGetLastErrorFn getLastError;
};

struct Session {
  HMODULE module = nullptr;
  ApiExports api = {};
  void* excHandle = nullptr;
  uint32_t apiHandle = 0;
};

// Loads ZTAEE140 from `path` (a Windows path) and resolves all 24 exports:
// true, or false with `error` saying what failed (nothing kept loaded).
bool LoadApi(const std::u16string& path, Session* session, std::string* error);
// The path of ZTAEE140 in the driver folder of a printer; "" when the
// printer or its driver cannot be found.
std::u16string DriverDllPathOf(const std::string& printerName);
// Frees the module (handles still open are the program's to free first).
void UnloadApi(Session* session);

// What RunCommand answers: every call the command made succeeded; a call
// failed (its answer is the interface's failure value: -1, a null or 0
// handle, 0 from a save or restore); the command was not run (unknown, or
// bad arguments).
constexpr int kCommandDone = 0;
constexpr int kCallFailed = 1;
constexpr int kBadCommand = 2;

// Runs one command (its words) on the session: each call and its answer
// go to `out`; why the command failed or was not run goes to `err`, its
// first line opening with the command's name for a failure; indented
// lines go on the line before. Answers kCommandDone, kCallFailed or
// kBadCommand.
int RunCommand(Session* session, const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
// Prints the set bits of a changed-item bitmap as status names (numbers
// for ids without one), "none" when no bit is set and setId is 0. A
// non-zero setId is the id whose own value a set changed: it is listed
// first, "(the value set)", unless the bitmap names it already.
void PrintChangedItems(std::ostream& out, const std::vector<uint8_t>& bitmap, uint32_t setId = 0);
// The commands and their arguments, one a line.
const char* CommandHelp();
// Splits one line of a script into a command's words, as the page scripts
// do: blanks separate words, double quotes hold a text with blanks (\" and
// \\ inside), "#" at the start of the line or followed by a blank begins a
// comment. False (and `error` set) for a text without its closing quote.
bool SplitScriptLine(const std::string& line, std::vector<std::string>* words, std::string* error);

}  // namespace tplxapi
