// prefs and props: printing preferences and printer properties of a
// printer of the world, opened as an application and the spooler open
// them, driven by a UI script, with a report of what happened and of
// every setting that changed.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host.h"
#include "devmode_text.h"
#include "output_path.h"
#include "prefs_session.h"
#include "standin/files.h"
#include "win/strings.h"

namespace tplxhost {
namespace {

// TPLXHOST_STOP_AT_REPLACE: the file whose replacements are counted and
// the one that ends the run.
std::u16string gStopFile;
// N of TPLXHOST_STOP_AT_REPLACE, the replacement of gStopFile at which the run ends; 0 until
// TakeStopAtReplace accepts a value.
int gStopAt = 0;
// How many replacements of gStopFile have been seen so far; replacements of other files never add
// to it.
int gStopSeen = 0;

// Called for each file replacement. The path is compared without regard to case, and the count
// rises only for PATH itself. With N=2, the first replacement of PATH makes gStopSeen 1 (1 < 2, so
// the run goes on); the second makes it 2 and ends the process.
void StopAtReplace(const std::u16string& windowsPath) {
  if (lstrcmpiW(windowsPath.c_str(), gStopFile.c_str()) != 0 || ++gStopSeen < gStopAt) return;
  // SIGKILL ends the process without flushing stdio, so the report written so far is pushed out
  // first or it would be lost.
  std::cout.flush();
  // SIGKILL cannot be caught: no destructor or handler runs, so the replacement stays unfinished
  // on disk, which is the state the tests look at.
  kill(getpid(), SIGKILL);
}

// Sets the replace hook TPLXHOST_STOP_AT_REPLACE asks for; false (with a
// message) when its value is not N:PATH with N at least 1.
bool TakeStopAtReplace() {
  const char* env = std::getenv("TPLXHOST_STOP_AT_REPLACE");
  // Unset or empty means no hook and no error, so a normal run goes on.
  if (env == nullptr || *env == 0) return true;
  std::string value = env;
  size_t colon = value.find(':');
  // A colon at position 1 to 6 lets N have one to six digits, so stoi below cannot overflow
  // (999999 at most). The first non-digit must be that colon, and something must follow it:
  // "12a:P" fails (first non-digit at 2, colon at 3), and "3:" fails (empty PATH).
  if (colon == std::string::npos || colon == 0 || colon > 6 ||
      value.find_first_not_of("0123456789") != colon || colon + 1 == value.size()) {
    Fail("TPLXHOST_STOP_AT_REPLACE wants N:PATH, not " + Quoted(value));
    return false;
  }
  // Only the first colon splits, so PATH may hold colons of its own ("2:C:\x" gives N 2 and PATH
  // "C:\x"); leading zeros are accepted ("007" is 7).
  gStopAt = std::stoi(value.substr(0, colon));
  gStopFile = ToUtf16(value.substr(colon + 1));
  // "0:PATH" has the right form but would never stop, so it is refused here.
  if (gStopAt < 1) {
    Fail("TPLXHOST_STOP_AT_REPLACE wants N of 1 or more, not " + Quoted(value));
    return false;
  }
  // The hook is set only once both checks have passed, so a refused value installs nothing.
  standin::SetReplacePathHook(StopAtReplace);
  return true;
}

const char kPrefsUsage[] =
    "usage: tplxhost prefs --printer P [--script FILE | --step \"STEP\"]... [--in FILE]\n"
    "                      [--set FIELD=VALUE]... [--mode FLAGS] [--out FILE] [--advanced]\n"
    "                      [--dump] [--images DIR] [--full]\n"
    "       tplxhost props --printer P [--script FILE | --step \"STEP\"]... [--dump] [--images DIR]\n"
    "                      [--full]\n"
    "\n"
    "prefs opens the printing preferences of printer P as an application does:\n"
    "the input DEVMODE is the printer's default (or FILE), with public fields\n"
    "(dmCopies=3) and setting items (xdmUserCode=7) set by name; DocumentPropertiesW\n"
    "is called with DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER (or --mode FLAGS:\n"
    "a number or names such as in_buffer|out_buffer), or with --advanced the\n"
    "interface DLL's DrvAdvancedDocumentProperties. props calls the interface DLL's\n"
    "PrinterProperties as the spooler does, as the world's current user. The UI\n"
    "script's steps (--script files and --step lines, in order) run in the sheet.\n"
    "\n"
    "The report: the driver's answer, the pages (dialog id and title), every\n"
    "message box and its answer, file dialogs and menus, the output DEVMODE (public\n"
    "fields, then setting items by name; passwords only as set or empty), each\n"
    "value asked for (--set, or what --in FILE changes of the printer's default)\n"
    "with what the driver did with it (taken, changed to, dropped), and what\n"
    "changed: DEVMODE values, printer data, registry values and settings-file keys\n"
    "(a new settings file as its key count and the settings in which it differs\n"
    "from the input DEVMODE), and the writes the stand-in refused (one refused\n"
    "again and again as one line with its count). Left out unless --full: the\n"
    "status bytes the driver sets from each call (xdmCallSrc: who called,\n"
    "xdmAdmin: whether an administrator) and its writes of the bidi flag\n"
    "(printer data \"BidiFlag\") back as it was, by which it learns whether the\n"
    "user may write the printer's data.\n"
    "  --in FILE     start from the DEVMODE in FILE (as --out writes it; nothing else)\n"
    "  --out FILE    write the output DEVMODE's bytes (only when one is handed back)\n"
    "  --dump        print the window tree when the sheet is up (the step dump too)\n"
    "  --images DIR  save each page shown as DIR/page-N-DIALOG.png, pictured as it stood\n"
    "                before the step that left it (another page, ok, cancel) or at the\n"
    "                script's end, and each dialog opened over the sheet as\n"
    "                DIR/dialog-N-ID.png as it closes\n"
    "  --full        list every key of a new settings file, every refused write and the\n"
    "                call's status bytes, those left out marked\n"
    "\n"
    "With TPLXHOST_STOP_AT_REPLACE=N:PATH in the environment the run ends itself\n"
    "(SIGKILL) at its N-th replacement of the Windows file PATH, before the new file\n"
    "takes its place: what a program killed there leaves, for tests of stopped writes.\n"
    "\n"
    "Example: three copies, the second page shown with its window tree, then OK:\n"
    "  tplxhost prefs --printer \"TPLX Sample\" --set dmCopies=3 \\\n"
    "      --step 'page 2' --step dump --step ok\n"
    "\n"
    "Exit status: 0 when the driver answered (IDOK, IDCANCEL, TRUE, FALSE), 1 for\n"
    "usage and script errors (\"file:line: message\"; an empty option value, a\n"
    "file that is not a DEVMODE of this driver, an --out or --images that cannot\n"
    "be written, refused before the sheet opens), 2 when it answered -1 or\n"
    "could not be called (props: FALSE before any page was shown), 3 when props\n"
    "closed with OK changed no store because every write was refused, or --mode\n"
    "update could not store the printer's default (a plain user: 'tplxhost user\n"
    "NAME --admin' makes the current user an administrator). A plain user's props\n"
    "sheet is read-only: its OK writes nothing and exits with 0.\n\n";

int PrefsUsage(bool asked) {
  // The step reference comes from the session code and is added to the text at run time.
  std::string text = std::string(kPrefsUsage) + tplxprefs::StepReference();
  return Usage(text.c_str(), asked);
}

// The value of an option at args[i] (moving i past it); false with *error
// when it is missing or empty ("" names no printer, file or folder).
bool ValueOf(const Args& args, size_t* i, std::string* value, std::string* error) {
  // The option is the last argument, so no value follows it.
  if (*i + 1 >= args.size()) {
    *error = args[*i] + " needs a value";
    return false;
  }
  *value = args[++*i];
  if (value->empty()) {
    *error = "option " + args[*i - 1] + " needs a value, not an empty one";
    return false;
  }
  return true;
}

int Run(Args args, tplxprefs::SessionCall call) {
  // Under props, --advanced, --in, --set, --mode and --out match no branch and so fall through to
  // the unknown-argument error.
  bool properties = call == tplxprefs::SessionCall::PrinterProperties;
  tplxprefs::SessionOptions options;
  options.call = call;
  std::string printer;
  std::string error;
  // Counts --step options only, 1 for the first; --script files do not advance it.
  int stepIndex = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    // --help is honoured wherever it stands, but an error in an option before it returns first.
    if (a == "--help" || a == "-h") return PrefsUsage(true);
    if (a == "--dump") {
      options.dump = true;
    } else if (a == "--full") {
      options.full = true;
    } else if (a == "--advanced" && !properties) {
      options.call = call = tplxprefs::SessionCall::Advanced;
    } else if (a == "--printer" || a == "--script" || a == "--step" || a == "--images" ||
               (!properties && (a == "--in" || a == "--set" || a == "--mode" || a == "--out"))) {
      // ValueOf moves i onto the value, so the value is never read again as an option.
      if (!ValueOf(args, &i, &value, &error)) return Fail(error);
      if (a == "--printer") {
        printer = value;
      } else if (a == "--script") {
        if (!tplxprefs::AddScriptFile(value, &options, &error)) return Fail(error);
      } else if (a == "--step") {
        if (!tplxprefs::AddStepText(value, ++stepIndex, &options, &error)) return Fail(error);
      } else if (a == "--images") {
        options.imagesDir = value;
      } else if (a == "--in") {
        options.inFile = value;
      } else if (a == "--out") {
        options.outFile = value;
      } else if (a == "--mode") {
        if (!tplxprefs::ParseMode(value, &options.mode, &error)) return Fail(error);
      } else {
        size_t eq = value.find('=');
        // The split is at the first '=', so the value may itself hold '=' or be empty ("dmCopies="
        // asks for an empty value); only a missing name ("=3") or a missing '=' is refused.
        if (eq == std::string::npos || eq == 0) return Fail("--set wants FIELD=VALUE, not " + Quoted(value));
        // Every --set is kept in command-line order, and repeats of the same field are not merged
        // here.
        options.sets.emplace_back(value.substr(0, eq), value.substr(eq + 1));
      }
    } else {
      std::fprintf(stderr, "tplxhost: unknown argument %s\n\n", Quoted(a).c_str());
      return PrefsUsage(false);
    }
  }
  // Without --printer there is nothing to open: the usage is shown as an error.
  if (printer.empty()) return PrefsUsage(false);
  if (!RequireWorld()) return 1;
  // What the run writes is checked before the sheet opens: a wrong path
  // found only after the sheet closed would leave the settings stored
  // there (a custom setting kept) and the run failed.
  if (!options.outFile.empty()) {
    std::string reason = hostkit::OutputFileReason("--out", options.outFile);
    if (!reason.empty()) return Fail(reason);
  }
  if (!options.imagesDir.empty()) {
    std::string reason = hostkit::OutputFolderReason("--images", options.imagesDir, "the page pictures");
    if (!reason.empty()) return Fail(reason);
  }
  options.printer = ToUtf16(printer);
  // The environment is read only after every option and output path has been checked, so the hook
  // is installed just before the session that it watches.
  if (!TakeStopAtReplace()) return 1;
  int status = tplxprefs::RunSession(options, std::cout, std::cerr);
  // The report on stdout is flushed before any reason goes to stderr, so the two do not
  // interleave.
  std::cout.flush();
  if (status != 0) {
    // A world the driver cannot write fails deep inside the driver with a
    // bare answer: the world itself says where and why.
    std::string reason = WorldWriteReason();
    if (!reason.empty()) std::fprintf(stderr, "tplxhost: %s\n", reason.c_str());
  }
  return status;
}

const char kItemsUsage[] =
    "usage: tplxhost items --printer P [--devmode FILE] [WORD]...\n"
    "\n"
    "Lists the settings a DEVMODE of printer P carries, one a line: the setting\n"
    "item's id, its name and its value, the public fields first. The DEVMODE is\n"
    "the printer's default (what an application and tplxhost print start from),\n"
    "or FILE, a DEVMODE of this driver (as tplxhost prefs --out writes it; any\n"
    "other file is refused). WORDs keep the lines whose name holds one of them\n"
    "(any case): 'items --printer P WaterMark'; an empty WORD is refused. The ids\n"
    "and names are what a page script's item line and prefs --set take.\n";

// An empty word list keeps every name. Otherwise a name is kept when any word is a substring of
// it, compared after ASCII-only lowercasing: "mark" keeps "WaterMark".
bool HasWord(const std::string& name, const std::vector<std::string>& words) {
  if (words.empty()) return true;
  auto lower = [](std::string t) {
    // Only A to Z are folded (+32 to a to z); other bytes, UTF-8 ones included, must match
    // exactly.
    for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return t;
  };
  for (const std::string& w : words) {
    if (lower(name).find(lower(w)) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

int RunItems(Args args) {
  if (TakeFlag(args, "--help")) return Usage(kItemsUsage, true);
  std::string printer;
  std::string file;
  std::string error;
  // Both TakeOption calls report into the same error, which is checked once below; what stays in
  // args after them is the list of WORDs.
  TakeOption(args, "--printer", &printer, &error);
  TakeOption(args, "--devmode", &file, &error);
  if (!error.empty()) return Fail(error);
  if (!NoOptionsLeft(args, &error)) return Fail(error);
  if (printer.empty()) return Usage(kItemsUsage, false);
  // An empty WORD is in every name: taken as given it would list every
  // setting where the person meant to narrow the list.
  for (const std::string& word : args) {
    if (word.empty()) return Fail("an empty WORD names no setting: leave it out to list every setting");
  }
  if (!RequireWorld()) return 1;
  std::vector<uint8_t> devmode;
  std::string source;
  // An empty file selects the printer's default DEVMODE, and source names where the bytes came
  // from for the header line.
  if (!tplxprefs::ReadDevmode(ToUtf16(printer), file, &devmode, &source, &error)) return Fail(error);
  std::string note;
  // note describes the private part and is printed after the list, whether or not any line
  // matched.
  std::vector<tplxprefs::DevmodeValue> values = tplxprefs::DescribeDevmode(devmode, &note);
  std::printf("settings of %s (id, name, value):\n", source.c_str());
  // Counts only the lines that pass the word filter; zero turns into a failure even though the
  // header was already printed.
  size_t shown = 0;
  for (const tplxprefs::DevmodeValue& v : values) {
    if (!HasWord(v.name, args)) continue;
    std::printf("  %5u  %-32s %s\n", static_cast<unsigned>(v.id), v.name.c_str(), v.text.c_str());
    ++shown;
  }
  if (!note.empty()) std::printf("  private part: %s\n", note.c_str());
  // Only the first WORD is named even when several were given; with no WORDs at all, zero lines
  // means the DEVMODE described no setting.
  if (shown == 0) return Fail("no setting's name holds " + (args.empty() ? std::string("anything") : Quoted(args[0])));
  return 0;
}

// prefs and props share the option parser and session and differ only in the call kind passed in.
int RunPrefs(Args args) { return Run(std::move(args), tplxprefs::SessionCall::Preferences); }
int RunProps(Args args) { return Run(std::move(args), tplxprefs::SessionCall::PrinterProperties); }

}  // namespace tplxhost
