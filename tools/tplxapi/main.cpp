// tplx-api: drives ZTAEE140 of an installed printer through its exports.
//   tplx-api [--world DIR] --printer NAME [--script FILE] [COMMAND ARGS...] [, COMMAND ARGS...]
// Commands given as arguments are separated by ","; a script holds one
// command a line (words split at blanks, double quotes around a word with
// blanks, "#" at the start or after a blank starts a comment).
// Exit status: 0 when every call succeeded, 1 when a call failed or the
// world, printer, DLL or script cannot be used, 2 for a bad command line
// or command.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "api_client.h"
#include "input_file.h"
#include "output_path.h"
#include "shown_text.h"
#include "standin/world.h"
#include "world_choice.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: tplx-api [--world DIR] --printer NAME [--script FILE] [COMMAND ARGS... [, COMMAND ...]]\n"
    "\n"
    "Loads ZTAEE140 from the driver folder of printer NAME and runs the\n"
    "commands through its exports, printing each call, its result, the sizes\n"
    "it needs, the decoded answer and, after a call that failed, the last\n"
    "error; why a command failed goes to standard error. Commands on the command\n"
    "line are separated by \",\"; --script FILE (a text file of at most 1 MiB)\n"
    "holds one a line, \"#\" starting a comment. The world is DIR, else\n"
    "STANDIN_ROOT, else the world/ folder of the source tree around the\n"
    "current folder, else $HOME/.tplx-world.\n"
    "\n"
    "Reading and changing a setting (the orientation, status id 6):\n"
    "  tplx-api --printer \"TPLX Sample\" drv-enable \"TPLX Sample\" , drv-init 1 19 ,\n"
    "      drv-status STATUS_ORIENTATION 1 , drv-setstatus STATUS_ORIENTATION 1 0 value=2\n"
    "drv-enable opens a handle, drv-init 1 19 selects interface version 19;\n"
    "the status calls then take the id's structure version (1 for most ids).\n"
    "\n"
    "The Exc interface: a command base, then one setting changed under the rules\n"
    "(an envelope is not printed on both sides: exc-change lists DUPLEX = OFF):\n"
    "  BASE='@PJL SET APLPAGESIZE = A4 \\r\\n@PJL SET APLPAGELAYOUT = PORTRAIT \\r\\n'\n"
    "  BASE+='@PJL SET PAPER = SAME \\r\\n@PJL SET TRAY = ALL \\r\\n@PJL SET DUPLEX = ON \\r\\n'\n"
    "  BASE+='@PJL SET MEDIATYPE = PLAIN \\r\\n'\n"
    "  tplx-api --printer \"TPLX Sample\" exc-open \"TPLX Sample\" , exc-base \"$BASE\" ,\n"
    "      exc-update '@PJL SET MEDIATYPE = ENVELOPE \\r\\n' , exc-change\n"
    "\n"
    "Exit status: 0 every call succeeded; 1 a call failed (it answered the\n"
    "interface's failure value), or the world, printer, DLL or script cannot\n"
    "be used; 2 no command, an unknown command or bad arguments.\n"
    "\n"
    "commands:\n";

int Usage(bool asked) {
  std::ostream& out = asked ? std::cout : std::cerr;
  out << kUsage << tplxapi::CommandHelp();
  return asked ? 0 : kExitUsage;
}

int Fail(const std::string& message) {
  std::cerr << "tplx-api: " << hostkit::ShownText(message) << "\n";
  return kExitFailed;
}

// The commands of a script: one a line, split as SplitScriptLine does. False
// with *error for a file that cannot be read, binary data, a line with an
// open quote or a script without any command.
bool ReadScript(const std::string& path, std::vector<std::vector<std::string>>* commands, std::string* error) {
  std::string text;
  if (!hostkit::ReadInputFile(path, hostkit::kMaxCommandFileBytes, &text, error)) {
    *error = "cannot read " + hostkit::Quoted(path) + ": " + *error;
    return false;
  }
  std::istringstream in(text);
  std::string line;
  size_t added = 0;
  for (int number = 1; std::getline(in, line); ++number) {
    for (char c : line) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 0x20 && c != '\t' && c != '\r') {
        *error = path + ":" + std::to_string(number) + ": a control byte in \"" + hostkit::ShownText(line) +
                 "\": this is binary data, not a command script";
        return false;
      }
    }
    std::vector<std::string> command;
    std::string wrong;
    if (!tplxapi::SplitScriptLine(line, &command, &wrong)) {
      *error = path + ":" + std::to_string(number) + ": " + wrong;
      return false;
    }
    if (!command.empty()) {
      commands->push_back(command);
      ++added;
    }
  }
  if (added == 0) {
    *error = path + ": no command in the script (tplx-api --help lists them)";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string world, printer, script;
  std::vector<std::vector<std::string>> commands(1);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(true);
    if (arg == "--world" || arg == "--printer" || arg == "--script") {
      // An empty value ("") names no world, printer or script: taken as
      // absent, it would quietly work on another world or without the script.
      if (i + 1 >= argc || argv[i + 1][0] == 0) {
        std::cerr << "tplx-api: option " << arg << " needs a value" << (i + 1 < argc ? ", not an empty one" : "")
                  << "\n";
        return Usage(false);
      }
      (arg == "--world" ? world : arg == "--printer" ? printer : script) = argv[++i];
    } else if (arg == ",") {
      commands.emplace_back();
    } else {
      commands.back().push_back(arg);
    }
  }
  if (printer.empty()) return Usage(false);
  // --world names the world before the stand-in first reads STANDIN_ROOT;
  // like STANDIN_ROOT it never creates one, so that a mistyped folder is
  // refused instead of made a new world.
  if (!world.empty() && setenv("STANDIN_ROOT", world.c_str(), 1) != 0) return Fail("cannot name the world at " + world);
  const char* env = std::getenv("STANDIN_ROOT");
  if (world.empty() && (env == nullptr || *env == 0)) {
    // Named before the stand-in first reads STANDIN_ROOT; never created here.
    std::string tree = hostkit::DefaultSourceTreeWorld();
    if (!tree.empty()) setenv("STANDIN_ROOT", tree.c_str(), 1);
    std::cerr << "tplx-api: STANDIN_ROOT is not set: working on the world at " << standin::CurrentWorldRoot()
              << (tree.empty() ? "" : " (the source tree's)") << "\n";
  }
  std::string error;
  std::error_code ec;
  if (!std::filesystem::is_directory(standin::CurrentWorldRoot() + "/spool", ec)) {
    std::string file = hostkit::FileOnTheWay(standin::CurrentWorldRoot());
    if (!file.empty()) {
      return Fail("no world at " + standin::CurrentWorldRoot() + ": " + file +
                  " is a file, not a folder (--world or STANDIN_ROOT names the world's folder)");
    }
    return Fail("no world at " + standin::CurrentWorldRoot() +
                ": run 'tplxhost world create' first, with --root or STANDIN_ROOT naming that folder");
  }
  if (!script.empty() && !ReadScript(script, &commands, &error)) return Fail(error);
  bool any = false;
  for (const auto& command : commands) any = any || !command.empty();
  if (!any) {
    std::cerr << "tplx-api: no command given\n";
    return Usage(false);
  }
  std::u16string path = tplxapi::DriverDllPathOf(printer);
  if (path.empty()) {
    return Fail("no printer named " + hostkit::Quoted(printer) + " with a driver in the world at " +
                standin::CurrentWorldRoot() + " ('tplxhost" + (world.empty() ? "" : " --root \"" + world + "\"") +
                " printer list' lists them)");
  }
  tplxapi::Session session;
  if (!tplxapi::LoadApi(path, &session, &error)) return Fail(error);
  int status = 0;
  for (const auto& command : commands) {
    if (command.empty()) continue;
    // The answers of the calls go to standard output; why a command failed
    // or was not understood goes where errors go, under the program's name.
    std::ostringstream answer;
    std::ostringstream why;
    int result = tplxapi::RunCommand(&session, command, answer, why);
    std::cout << answer.str() << std::flush;
    std::istringstream lines(why.str());
    for (std::string line; std::getline(lines, line);) {
      std::cerr << (line.rfind(' ', 0) == 0 ? "" : "tplx-api: ") << line << "\n";
    }
    std::cerr << std::flush;
    if (result == tplxapi::kBadCommand) status = kExitUsage;
    else if (result == tplxapi::kCallFailed && status == 0) status = kExitFailed;
  }
  tplxapi::UnloadApi(&session);
  return status;
}
