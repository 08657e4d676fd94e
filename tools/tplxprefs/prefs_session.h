// A printing-preferences or printer-properties session as an application
// and the spooler run one: the input DEVMODE built as an application
// builds it, the interface DLL called (DocumentPropertiesW, the DLL's
// DrvAdvancedDocumentProperties or PrinterProperties), the UI script run
// in its sheet, and a report of what happened: the answer, the pages, the
// message boxes, file dialogs and menus, the output DEVMODE and every
// setting that changed.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "standin/ui_script.h"
#include "win/types.h"

namespace tplxprefs {

enum class SessionCall { Preferences, Advanced, PrinterProperties };

struct SessionOptions {
  SessionCall call = SessionCall::Preferences;
  std::u16string printer;
  std::vector<standin::UiStep> steps;
  std::string inFile;                                      // empty: the printer's default
  std::vector<std::pair<std::string, std::string>> sets;   // FIELD, VALUE
  DWORD mode = 0x0000000E;                                 // DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER
  std::string outFile;
  bool dump = false;
  std::string imagesDir;
  bool full = false;  // every refused write and every key of a new settings file
};

// Exit statuses of a session.
constexpr int kExitAnswered = 0;
constexpr int kExitUsage = 1;
constexpr int kExitNotCalled = 2;
constexpr int kExitRefused = 3;  // the driver answered, but every write to a store was refused

// Reads UI script steps: a file, or one step's text (the index-th --step,
// shown as "--step:INDEX" in its errors). False with "file:line: message".
bool AddScriptFile(const std::string& path, SessionOptions* options, std::string* error);
bool AddStepText(const std::string& text, int index, SessionOptions* options, std::string* error);

// Parses fMode: a number (0x.. or decimal) or DM_ names joined by '|' or
// ',' (in_prompt, in_buffer, out_buffer, update, copy, prompt, modify,
// advanced, nopermission, user_default; any case, DM_ optional).
bool ParseMode(const std::string& text, DWORD* mode, std::string* error);
// "DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER" for a mode.
std::string ModeText(DWORD mode);

// Runs the session: the report on `out`, messages on `err`; returns the
// exit status (kExitAnswered when the driver answered, kExitUsage for a
// wrong printer, an unreadable DEVMODE file or a failed script step,
// kExitNotCalled when the driver answered -1 or could not be called, or
// the printer properties answered FALSE before showing their sheet,
// kExitRefused when the printer properties changed no store because every
// write the driver made to them was refused, or a DM_UPDATE's printer
// default could not be stored).
int RunSession(const SessionOptions& options, std::ostream& out, std::ostream& err);

// A DEVMODE of the printer: the one in `file` (checked), or without a file
// the printer's default (stored, else asked of the driver). *source names
// it for a report. False with *error.
bool ReadDevmode(const std::u16string& printer, const std::string& file, std::vector<uint8_t>* devmode,
                 std::string* source, std::string* error);

// The UI script's steps as the help text shows them, with the host's
// own step "dump".
const char* StepReference();

}  // namespace tplxprefs
