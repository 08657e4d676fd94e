// tplxhost: one command-line program with subcommands that plays the
// spooler's and the administrator's part on a world, the folder (named by
// STANDIN_ROOT or --root) in which the stand-in machine lives.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"
#include "standin/world.h"

namespace {

// Usage prints this text on stdout with status 0 when help is asked for, and on stderr with status
// 1 after an empty or unknown command.
const char kUsage[] =
    "usage: tplxhost [--root DIR] COMMAND [ARGS]\n"
    "\n"
    "Plays the print spooler and the administrator on a world: the folder\n"
    "named by STANDIN_ROOT (or --root DIR) that holds the stand-in machine;\n"
    "without either, the world/ folder of the source tree around the current\n"
    "folder (the one scripts/demo.sh makes), or outside a source tree the\n"
    "world at $HOME/.tplx-world; the first line of output names it. Only\n"
    "'world create' and 'demo' create a world.\n"
    "\n"
    "commands:\n"
    "  world create                 create the world's folders and profile\n"
    "  user [NAME [--admin]]        make NAME the current user (an administrator with --admin);\n"
    "                               without NAME, show the current user\n"
    "  install [--package FILE] [--bin DIR]\n"
    "                               copy the driver package into the driver folder and add its driver\n"
    "  printer add NAME [--driver D] [--remote SERVER] [--bidi] [--port P]\n"
    "  printer delete NAME\n"
    "  printer list\n"
    "  printer show NAME            PRINTER_INFO_2 and DRIVER_INFO_3 as the spooler answers them\n"
    "  data get PRINTER VALUE [--raw]\n"
    "  data set PRINTER VALUE [--type sz|dword|binary|multi_sz] DATA...\n"
    "  data delete PRINTER VALUE\n"
    "  reg get KEY VALUE [--raw]    KEY as HKLM\\SOFTWARE\\...; VALUE \"\" is the default value\n"
    "  reg set KEY VALUE [--type sz|dword|binary|multi_sz] DATA...\n"
    "  demo                         create a world, install the package, add a printer, list and show it\n"
    "  compile FILE | --printer NAME\n"
    "                               compile a driver data file and summarise it\n"
    "  print [--printer P] --script FILE [--devmode FILE] [--out FILE] [--show] [--summary]\n"
    "        [--render DIR [--dpi N]] [--time T]\n"
    "                               print a page-description script (print --help shows one)\n"
    "  prefs --printer P [--script FILE | --step STEP]... [--in FILE] [--set FIELD=VALUE]...\n"
    "        [--mode FLAGS] [--out FILE] [--advanced] [--dump] [--images DIR] [--full]\n"
    "                               open the printing preferences under a UI script and report\n"
    "                               what changed (prefs --help shows the steps)\n"
    "  props --printer P [--script FILE | --step STEP]... [--dump] [--images DIR] [--full]\n"
    "                               open the printer properties under a UI script\n"
    "  items --printer P [--devmode FILE] [WORD]...\n"
    "                               list the settings of the printer's default DEVMODE (or FILE)\n"
    "\n"
    "Every failure prints a message and exits with status 1: an unknown or empty\n"
    "argument, a file that cannot be read or is not what its option takes, a world\n"
    "or printer that is not there (prefs and props: 2 when the driver failed or\n"
    "could not be called, 3 when the store the run was for refused its writes;\n"
    "print: 2 when its --render pictures leave out a page the renderer refused).\n";

// Pairs a command word with the function that runs it.
struct Group {
  const char* name;
  // Gets the arguments that follow the command word, with --root already taken out, and returns
  // the process's exit status.
  int (*run)(tplxhost::Args);
};

// Searched in order for an exact, case-sensitive match of the first argument; each name appears
// once, so the order does not change which handler runs.
const Group kGroups[] = {
    {"world", tplxhost::RunWorld},     {"user", tplxhost::RunUser}, {"install", tplxhost::RunInstall},
    {"printer", tplxhost::RunPrinter}, {"data", tplxhost::RunData}, {"reg", tplxhost::RunReg},
    {"demo", tplxhost::RunDemo},       {"compile", tplxhost::RunCompile}, {"print", tplxhost::RunPrint},
    {"prefs", tplxhost::RunPrefs},     {"props", tplxhost::RunProps}, {"items", tplxhost::RunItems},
};

}  // namespace

int main(int argc, char** argv) {
  // The program name in argv[0] is left out, so args[0] is the command word once --root is taken.
  tplxhost::Args args(argv + 1, argv + argc);
  std::string error;
  std::string root;
  // TakeOption takes the first --root anywhere in the list, even after the command word, and
  // removes it with its value, so no subcommand sees it. rootGiven is true only for a present,
  // non-empty value; a --root without a value, or with "", leaves it false and sets error.
  bool rootGiven = tplxhost::TakeOption(args, "--root", &root, &error);
  if (!error.empty()) return tplxhost::Fail(error);
  // --root names the world before the stand-in first reads STANDIN_ROOT;
  // only the commands that create a world (world create, demo) create it,
  // so that a mistyped folder is refused instead of made a new world.
  if (rootGiven && (root.empty() || setenv("STANDIN_ROOT", root.c_str(), 1) != 0))
    return tplxhost::Fail("cannot name the world at '" + root + "'");
  // With no command left, for example "tplxhost --root w", the usage goes to stderr and the exit
  // status is 1.
  if (args.empty()) return tplxhost::Usage(kUsage, false);
  // Help is answered before the default world is chosen, so it neither sets STANDIN_ROOT nor
  // prints the line naming the world.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") return tplxhost::Usage(kUsage, true);
  // UseDefaultWorld keeps a non-empty STANDIN_ROOT. Otherwise it names the source tree's world
  // when there is one and prints which world is used. It returns false only when setenv fails,
  // after printing the failure.
  if (!rootGiven && !tplxhost::UseDefaultWorld()) return 1;
  for (const Group& g : kGroups) {
    // Everything after the command word goes to the handler, whose result becomes main's exit
    // status.
    if (args[0] == g.name) return g.run(tplxhost::Args(args.begin() + 1, args.end()));
  }
  // An unknown word is named first, then followed by the usage, for exit status 1.
  std::fprintf(stderr, "tplxhost: unknown command '%s'\n\n", args[0].c_str());
  return tplxhost::Usage(kUsage, false);
}
