// Shared pieces of tplxhost's command groups: argument handling, messages,
// text conversion, and the operations the demo reuses.
#pragma once

#include <string>
#include <vector>

#include "shown_text.h"
#include "win/kernel.h"
#include "win/types.h"

namespace tplxhost {

using Args = std::vector<std::string>;

// Runs a spooler query through its two-call protocol.
template <class Query>
bool TwoCall(std::vector<BYTE>* buf, Query query) {
  DWORD needed = 0;
  if (!query(nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  buf->assign(needed, 0);
  return query(buf->data(), needed, &needed) != FALSE;
}

// Prints "tplxhost: <message>" on stderr, raw bytes of the message
// escaped; returns exit status 1.
int Fail(const std::string& message);
// Prints a usage text: on stdout with status 0 when it was asked for
// (--help), else on stderr with status 1.
int Usage(const char* text, bool asked);

// Removes "--name VALUE" from args and gives VALUE; false when the option
// is absent. A missing or empty value sets *error (and gives false).
bool TakeOption(Args& args, const std::string& name, std::string* value, std::string* error);
// Removes "--name" from args; true when it was there.
bool TakeFlag(Args& args, const std::string& name);
// False with *error set when an option is left that no one took.
bool NoOptionsLeft(const Args& args, std::string* error);

std::u16string ToUtf16(const std::string& s);
std::string ToUtf8(const std::u16string& s);
// "ERROR_ACCESS_DENIED (5)" for a Windows error number.
std::string ErrorText(DWORD error);
// ErrorText with what the host can find out about why: for a store that
// cannot be written or a path not found, the world's lock file or folder
// that cannot be created and the OS reason; for a refusal, the same when the
// world cannot be written, else how to become an administrator when the
// current user is not one.
std::string FailureText(DWORD error);
// Why the current world cannot be written, as the first of its folders
// (down to a few levels) in which a file cannot be created or whose lock
// file cannot be opened for writing says it; "" when none is found.
std::string WorldWriteReason();
// An argument quoted for a message, escaped and cut in the middle when it
// is long.
using hostkit::Quoted;
// The world's current user and whether it is an administrator.
std::string CurrentUserName();
bool CurrentUserIsAdmin();

// Typed values (value_text.cpp). EncodeValue turns DATA arguments into the
// bytes of a type named sz, expand_sz, dword, binary or multi_sz; false
// with *error set for an unknown type or malformed data. PrintValue prints
// the type and the contents, or with raw the type number and hex bytes.
bool EncodeValue(const std::string& typeName, const Args& data, DWORD* type, std::vector<BYTE>* bytes,
                 std::string* error);
void PrintValue(DWORD type, const std::vector<BYTE>& bytes, bool raw);
const char* TypeName(DWORD type);
// The options of a get or set of typed values, taken from args: --raw
// for get, --type NAME (sz when absent) for set. False with *error set for
// an option without its value or one that no one takes.
bool TakeValueOptions(Args& args, const std::string& verb, bool* raw, std::string* type, std::string* error);

// Prints what the stand-in spooler could not call in the driver's
// interface DLL during the last operation, one "  note:" line each.
void PrintDriverCallNotes();

// False with a message on stderr when the current world has not been
// created.
bool RequireWorld();
// When neither STANDIN_ROOT nor --root names the world, points the
// process at the world/ of the source tree around the current folder (or
// leaves it on the stand-in's default) and says on stderr which world the
// program works on. Call it before anything reads the world. False with a
// message when the world cannot be named.
bool UseDefaultWorld();
// ": <OS reason>" when the world's root folder cannot be created or
// written, else "".
std::string WorldFolderReason(const std::string& root);
// Folder of this program (the build's bin folder).
std::string ProgramFolder();

// Command groups; args excludes the group's name.
int RunWorld(Args args);
int RunUser(Args args);
int RunInstall(Args args);
int RunPrinter(Args args);
int RunData(Args args);
int RunReg(Args args);
int RunDemo(Args args);
int RunCompile(Args args);
int RunPrint(Args args);
int RunPrefs(Args args);
int RunProps(Args args);
int RunItems(Args args);

// Operations shared with the demo; each prints what it did and returns an
// exit status.
int InstallPackage(const std::string& packagePath, const std::string& binFolder);
// AddPrinter with keepExisting takes a printer of that name added meanwhile
// (by another process) as done.
int AddPrinter(const std::string& name, const std::string& driver, const std::string& server, bool bidi,
               const std::string& port, bool keepExisting = false);
int ListPrinters();
int ShowPrinter(const std::string& name);
// Opens a settings context on the printer and summarises its compiled
// description and whether it came from the .BCS cache.
int ShowDescription(const std::string& printerName);
// Name of the driver a package installs, or "" with a message printed.
std::string PackageDriverName(const std::string& packagePath);
// data/package.ini of the source tree.
std::string DefaultPackagePath();

}  // namespace tplxhost
