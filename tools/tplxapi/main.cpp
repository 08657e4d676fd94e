// tplx-api: drives ZTAEE140 of an installed printer through its exports.
//   tplx-api [--world DIR] --printer NAME [--script FILE] [COMMAND ARGS...] [, COMMAND ARGS...]
// Commands given as arguments are separated by ","; a script holds one
// command a line (words split at blanks, double quotes around a word with
// blanks, "#" at the start or after a blank starts a comment).
#include <fstream>
#include <iostream>

#include "api_client.h"
#include "standin/world.h"

namespace {

int Usage() {
  std::cerr << "usage: tplx-api [--world DIR] --printer NAME [--script FILE] [COMMAND ARGS... [, COMMAND ...]]\n"
            << "commands:\n"
            << tplxapi::CommandHelp();
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string world, printer, script;
  std::vector<std::vector<std::string>> commands(1);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--world" || arg == "--printer" || arg == "--script") && i + 1 < argc) {
      (arg == "--world" ? world : arg == "--printer" ? printer : script) = argv[++i];
    } else if (arg == ",") {
      commands.emplace_back();
    } else {
      commands.back().push_back(arg);
    }
  }
  if (printer.empty()) return Usage();
  if (!world.empty() && !standin::UseWorld(world)) {
    std::cerr << "cannot use the world " << world << "\n";
    return 1;
  }
  if (!script.empty()) {
    std::ifstream in(script);
    if (!in) {
      std::cerr << "cannot read " << script << "\n";
      return 2;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::vector<std::string> command;
      std::string error;
      if (!tplxapi::SplitScriptLine(line, &command, &error)) {
        std::cerr << script << ":" << number << ": " << error << "\n";
        return 2;
      }
      if (!command.empty()) commands.push_back(command);
    }
  }
  std::u16string path = tplxapi::DriverDllPathOf(printer);
  tplxapi::Session session;
  std::string error;
  if (path.empty() || !tplxapi::LoadApi(path, &session, &error)) {
    std::cerr << "tplx-api: " << (path.empty() ? "no driver folder for " + printer : error) << "\n";
    return 1;
  }
  int status = 0;
  for (const auto& command : commands) {
    if (command.empty()) continue;
    if (tplxapi::RunCommand(&session, command, std::cout) != 0) status = 2;
  }
  tplxapi::UnloadApi(&session);
  return status;
}
