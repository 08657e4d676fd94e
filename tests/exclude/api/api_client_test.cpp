// The TPLXDrv commands of the client tplx-api on ZTAEE140 loaded as a
// program loads it. Groups:
// - Devmode: a DEVMODE is printed by field, saved to a file and handed
//   back for a merge (flag 8); a file shorter than the DEVMODE it
//   declares is refused before the call.
// - Support: the support bitmap is printed as the status ids it enables.
// - Record: CAPS_ALL is printed field by field and freed; CAPS_ALLFREE of
//   anything the client did not get from CAPS_ALL is refused.
// - SetStatus: a record is laid from named and typed fields or raw bytes
//   and the changed-item bitmap printed as status names; a field that is
//   unknown, does not fit or lies past the record is refused before the
//   call.
// - Status: structures are printed field by field; version 0 is shown as
//   what it is (size 0, version-1 fields, the newest version stamped);
//   inputs of the ids that take one reach their fields; a version the id
//   does not take is answered with the versions it does.
// - Program: tplx-api run as a person runs it: a set that changes the
//   value lists it as changed; a failed call exits with 1 (a call on a
//   handle before drv-enable says so), a bad command or none with 2,
//   --help with 0; a command it cannot run, and why a command failed, are
//   written on standard error (tables), the calls' answers on standard
//   output, the last error only after a call that failed; hostile scripts (table: a folder, an endless
//   device, an empty file, a binary, a missing file) exit with 1 and say
//   what is wrong, before any call; so do DEVMODE files that are no
//   DEVMODE (table: a folder, an endless device, an empty, a 70 MB and a
//   missing file); an unknown id is named; an Exc script with a quoted printer
//   name lists DUPLEX OFF after MEDIATYPE ENVELOPE and keeps TRAY ALL for
//   the TRAY4 the sample does not offer.
// - World and printer: a --world folder that holds no world is refused
//   and not made one, a --world that is a file is named as one; a printer that world lacks is told with the command
//   that lists that world's printers; the answers of a Japanese world are
//   shown in UTF-8; a printer named beyond ASCII is found and reaches
//   the ANSI exports in the world's code page.
// - Script lines: words split at blanks, double quotes around a word with
//   blanks (the printer of exc-open, the line of exc-update), comments;
//   an open quote is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api_client.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"

namespace {

constexpr char kPrinter[] = "Sample Printer";

class ApiClient : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = std::make_unique<standin::TempWorld>();
    HANDLE printer = sampleprinter::InstallSamplePrinter();
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE140.DLL",
                                       standin::DriverFolder() + u"\\ZTAEE140.DLL"));
    std::string error;
    ASSERT_TRUE(tplxapi::LoadApi(tplxapi::DriverDllPathOf(kPrinter), &session_, &error)) << error;
    file_ = standin::HostPathOf(u"C:\\devmode.bin");
    std::ofstream(standin::HostPathOf(standin::DriverFolder() + u"\\ZTAEE172.ini")) << "[TPLXAPI]\nTPLXAPIVer=19\n";
  }
  void TearDown() override {
    if (session_.apiHandle != 0) session_.api.disable(session_.apiHandle);
    tplxapi::UnloadApi(&session_);
    world_.reset();
  }
  // The command's answers and its failure messages, in one text.
  std::string Run(const std::vector<std::string>& words, int expected = 0) {
    std::ostringstream out;
    EXPECT_EQ(tplxapi::RunCommand(&session_, words, out, out), expected);
    return out.str();
  }

  std::unique_ptr<standin::TempWorld> world_;
  tplxapi::Session session_;
  std::string file_;
};

TEST_F(ApiClient, DevmodeIsPrintedSavedAndMergedBack) {
  Run({"drv-enable", kPrinter});
  Run({"drv-init", "1", "19"});
  std::string saved = Run({"drv-devmode", "1", file_});
  EXPECT_NE(saved.find("TPLXDrvGetDevmode(1) -> 1236"), std::string::npos) << saved;
  EXPECT_NE(saved.find("dmSize=220 dmDriverExtra=1016"), std::string::npos) << saved;
  EXPECT_NE(saved.find("saved to"), std::string::npos) << saved;
  EXPECT_EQ(std::filesystem::file_size(file_), 1236u);

  std::string merged = Run({"drv-devmode-ex", "8", file_});
  EXPECT_NE(merged.find("TPLXDrvGetDevmodeEx(8) -> 1236"), std::string::npos) << merged;
  std::string noInput = Run({"drv-devmode-ex", "8"}, tplxapi::kCallFailed);
  EXPECT_NE(noInput.find("TPLXDrvGetDevmodeEx(8) -> -1"), std::string::npos) << noInput;
  EXPECT_NE(Run({"drv-lasterror"}).find("-> 5"), std::string::npos);

  std::filesystem::resize_file(file_, 600);
  EXPECT_NE(Run({"drv-devmode-ex", "8", file_}, tplxapi::kCallFailed).find("state 1236 bytes, the file holds 600"),
            std::string::npos);
}

TEST_F(ApiClient, SupportBitmapListsTheStatusIds) {
  Run({"drv-enable", kPrinter});
  Run({"drv-init", "1", "5"});
  std::string out = Run({"drv-caps", "0"});
  EXPECT_NE(out.find("-> 32"), std::string::npos) << out;
  EXPECT_NE(out.find(" 35 36\n"), std::string::npos) << out;
}

TEST_F(ApiClient, AllCapabilitiesRecordIsPrintedAndFreed) {
  Run({"drv-enable", kPrinter});
  // Version 0 has no status id in its limits: the record holds only the
  // support bitmap (the sample's print areas would fail it otherwise).
  Run({"drv-init", "1", "0"});
  std::string out = Run({"drv-caps", "CAPS_ALL"});
  EXPECT_EQ(out.find("TPLXDrvGetCaps(CAPS_ALL (2147483649)) -> 0 "), std::string::npos) << out;
  EXPECT_EQ(out.find("TPLXDrvGetCaps(CAPS_ALL (2147483649)) -> -"), std::string::npos) << out;
  for (const char* line : {"  status ids:\n", "  CAPS_SETTINGSFILE (1) = 0\n", "  CAPS_MAXEXTENT (13) = 0, 0\n",
                           "  CAPS_PAPERSOURCES (2) / CAPS_PAPERSOURCENAMES (3): 0 entries\n", "  144 = 0\n",
                           "TPLXDrvGetCaps(CAPS_ALLFREE (2147483650)) -> 1\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // A list is counted, fetched and printed entry by entry.
  Run({"drv-init", "1", "19"});
  std::string sources = Run({"drv-caps", "CAPS_PAPERSOURCENAMES"});
  EXPECT_NE(sources.find("TPLXDrvGetCaps(CAPS_PAPERSOURCENAMES (3), count) -> 4\n"), std::string::npos) << sources;
  EXPECT_NE(sources.find("    [3] \""), std::string::npos) << sources;
  EXPECT_NE(Run({"drv-caps", "CAPS_ALLFREE"}, tplxapi::kCallFailed).find("-> -1 "), std::string::npos);
}

TEST_F(ApiClient, SetStatusFromFieldsPrintsTheChangedItems) {
  Run({"drv-enable", kPrinter});
  Run({"drv-init", "1", "19"});
  std::string out = Run({"drv-setstatus", "STATUS_ORIENTATION", "1", "0", "value=2"});
  EXPECT_NE(out.find("TPLXDrvSetStatus(STATUS_ORIENTATION (6)) -> 0"), std::string::npos) << out;
  EXPECT_NE(out.find("  changed:"), std::string::npos) << out;
  out = Run({"drv-setstatus", "6", "1", "0", "raw@4=01000000"});
  EXPECT_NE(out.find("-> 0"), std::string::npos) << out;
  out = Run({"drv-setstatus", "6", "1", "0", "value=77"}, tplxapi::kCallFailed);
  EXPECT_NE(out.find("-> -1"), std::string::npos) << out;
  EXPECT_NE(out.find("changed: none"), std::string::npos) << out;

  for (const char* field : {"value=4294967296", "adjust=40000", "i16@8=-32769", "u32@4093=1", "raw@4095=0102",
                            "raw@4=0g", "raw@4=123", "nosuch=1", "value", "u8@-1=0"}) {
    SCOPED_TRACE(field);
    EXPECT_NE(Run({"drv-setstatus", "6", "1", "0", field}, 2).find("bad field"), std::string::npos);
  }
  // The sample takes a brightness of -3 (its range is -50 to 50); both
  // fields reach the call.
  EXPECT_NE(Run({"drv-setstatus", "40", "1", "0", "adjust=-3", "u32@28=4294967295"})
                .find("TPLXDrvSetStatus(STATUS_BRIGHTNESS (40)) -> 0"),
            std::string::npos);

  std::vector<uint8_t> bitmap(64);
  for (uint32_t id : {3u, 10u, 36u, 257u}) bitmap[(id - 1) / 8] |= static_cast<uint8_t>(0x80u >> ((id - 1) % 8));
  std::ostringstream names;
  tplxapi::PrintChangedItems(names, bitmap);
  EXPECT_EQ(names.str(), "  changed: STATUS_MEDIATYPE STATUS_JOBTYPE 36 STATUS_ADJUSTOBJECT\n");
}

TEST_F(ApiClient, StatusStructuresArePrintedByField) {
  Run({"drv-enable", kPrinter});
  Run({"drv-init", "1", "19"});
  std::string command = Run({"drv-status", "STATUS_COMMAND", "1", "0"});
  EXPECT_NE(command.find("TPLXDrvGetStatus(STATUS_COMMAND (50)) -> 300"), std::string::npos) << command;
  EXPECT_NE(command.find("text2=\"7.122\""), std::string::npos) << command;
  std::string refused = Run({"drv-status", "50", "1", "248", "1"}, tplxapi::kCallFailed);
  EXPECT_NE(refused.find("-> -1 lasterror"), std::string::npos) << refused;
  EXPECT_NE(Run({"drv-lasterror"}).find("-> 7"), std::string::npos);

  std::string zero = Run({"drv-status", "STATUS_OUTPUTPAPERSIZE", "0"});
  EXPECT_NE(zero.find("-> 0\n"), std::string::npos) << zero;
  EXPECT_NE(zero.find("(version 0: version-1 fields, size 0, version field = newest)"), std::string::npos) << zero;
  EXPECT_NE(zero.find("version=3"), std::string::npos) << zero;

  std::string job = Run({"drv-status", "STATUS_JOBTYPE", "2"});
  EXPECT_NE(job.find("-> 408"), std::string::npos) << job;
  EXPECT_NE(job.find("jobPassword=\"\""), std::string::npos) << job;
  EXPECT_NE(job.find("longStoredPassword=\"\""), std::string::npos) << job;
  EXPECT_EQ(job.find("documentName8"), std::string::npos) << job;

  std::string future = Run({"drv-status", "STATUS_ORIENTATION", "19"}, tplxapi::kCallFailed);
  EXPECT_NE(future.find("  (STATUS_ORIENTATION (6) takes structure version 1, or 0 for version 1's fields"),
            std::string::npos)
      << future;
  std::string balance = Run({"drv-status", "STATUS_COLORBALANCE", "1"});
  EXPECT_NE(balance.find("blue.image="), std::string::npos) << balance;
  EXPECT_NE(Run({"drv-status", "STATUS_PAPERSOURCE", "1", "5"}, 2).find("bad inputs"), std::string::npos);
}

struct ProgramResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs tplx-api with `args`; `environment` ("NAME=VALUE ...") is set for it
// alone; `streams` says which of its outputs are read (both by default).
ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& environment = "",
                         const std::string& streams = " 2>&1") {
  std::string command = (environment.empty() ? "" : "env " + environment + " ") +
                        ShellQuoted(std::string(TPLX_BIN_DIR) + "/tplx-api");
  for (const std::string& a : args) command += " " + ShellQuoted(a);
  ProgramResult r;
  FILE* p = popen((command + streams).c_str(), "r");
  if (p == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST_F(ApiClient, ProgramSetsASettingAndExitsWithWhatHappened) {
  ProgramResult r = RunProgram({"--printer", kPrinter, "drv-enable", kPrinter, ",", "drv-init", "1", "19", ",",
                                "drv-status", "STATUS_ORIENTATION", "1", ",", "drv-setstatus",
                                "STATUS_ORIENTATION", "1", "0", "value=2", ",", "drv-status", "6", "1"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("TPLXDrvSetStatus(STATUS_ORIENTATION (6)) -> 0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("  changed: STATUS_ORIENTATION (the value set)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("  [4]=2\n"), std::string::npos) << r.output;

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {"a call that fails", {"--printer", kPrinter, "drv-status", "6", "1"}, 1, "TPLXDrvGetStatus(STATUS_ORIENTATION (6)) -> -1"},
      {"a call on a handle before drv-enable", {"--printer", kPrinter, "drv-caps", "CAPS_PAPERSOURCENAMES"}, 1,
       "tplx-api: drv-caps: no TPLXDrv handle: open one first (drv-enable PRINTER)\n"},
      {"no command", {"--printer", kPrinter}, 2, "tplx-api: no command given\nusage: tplx-api"},
      {"an unknown command", {"--printer", kPrinter, "drv-frobnicate"}, 2, "unknown command or bad arguments: drv-frobnicate"},
      {"an unknown status id", {"--printer", kPrinter, "drv-status", "STATUS_BOGUS", "1"}, 2,
       "unknown id 'STATUS_BOGUS' for drv-status"},
      {"an unknown capability id", {"--printer", kPrinter, "drv-caps", "CAPS_BOGUS"}, 2,
       "unknown id 'CAPS_BOGUS' for drv-caps"},
      {"no printer", {"drv-ver", kPrinter}, 2, "usage: tplx-api"},
      {"a printer the world lacks", {"--printer", "Nobody", "drv-ver", "Nobody"}, 1, "no printer named 'Nobody'"},
      {"help", {"--help"}, 0, "Exit status: 0 every call succeeded"},
      {"help lists the DEVMODE flags", {"--help"}, 0, "(FLAGS: 1 the printer's stored settings"},
      {"help gives the base's form", {"--help"}, 0, "a blank before CR LF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r = RunProgram(c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

// A command the program does not understand is an error: its message goes
// to standard error, nothing of it to standard output, and the calls of
// the commands around it still answer on standard output.
TEST_F(ApiClient, ProgramWritesACommandItCannotRunOnStandardError) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"a misspelt command", {"--printer", kPrinter, "drv-vr"}, "unknown command or bad arguments: drv-vr"},
      {"an unknown status id", {"--printer", kPrinter, "drv-status", "STATUS_BOGUS", "1"},
       "unknown id 'STATUS_BOGUS' for drv-status"},
      {"after a call that ran", {"--printer", kPrinter, "drv-ver", kPrinter, ",", "drv-vr"},
       "unknown command or bad arguments: drv-vr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult err = RunProgram(c.args, "", " 2>&1 >/dev/null");
    EXPECT_EQ(err.status, 2) << err.output;
    EXPECT_NE(err.output.find(c.message), std::string::npos) << err.output;
    ProgramResult out = RunProgram(c.args, "", " 2>/dev/null");
    EXPECT_EQ(out.output.find(c.message), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("unknown"), std::string::npos) << out.output;
  }
  ProgramResult out = RunProgram({"--printer", kPrinter, "drv-ver", kPrinter, ",", "drv-vr"}, "", " 2>/dev/null");
  EXPECT_NE(out.output.find("TPLXDrvCheckAPIVer("), std::string::npos) << out.output;
}

// A command that ran and failed: its calls and answers (the last error
// among them) on standard output, why it failed on standard error under
// the program's name and the command's, exit status 1. A call that
// succeeded shows no last error.
TEST_F(ApiClient, ProgramWritesWhyACommandFailedOnStandardError) {
  const std::string folder = world_->root() + "/saved";
  std::filesystem::create_directories(folder);
  const std::vector<std::string> open = {"--printer", kPrinter, "drv-enable", kPrinter, ",", "drv-init", "1", "19", ","};
  auto with = [&](std::vector<std::string> command) {
    std::vector<std::string> args = open;
    args.insert(args.end(), command.begin(), command.end());
    return args;
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;   // on standard error
    std::string answer;  // on standard output
  } cases[] = {
      {"a DEVMODE saved to a folder", with({"drv-devmode", "2", folder}),
       "tplx-api: drv-devmode: cannot save the DEVMODE to '" + folder + "': Is a directory\n",
       "TPLXDrvGetDevmode(2) -> 1236\n"},
      {"a call that answers failure", {"--printer", kPrinter, "drv-status", "6", "1"},
       "tplx-api: drv-status: no TPLXDrv handle: open one first (drv-enable PRINTER)\n",
       "TPLXDrvGetStatus(STATUS_ORIENTATION (6)) -> -1 lasterror="},
      {"a flag the driver refuses", with({"drv-devmode", "0"}),
       "tplx-api: drv-devmode: the call answered its failure value\n", "TPLXDrvGetDevmode(0) -> -1 lasterror="},
      {"a base the rules refuse", {"--printer", kPrinter, "exc-open", kPrinter, ",", "exc-base", "DUPLEX=ON"},
       "tplx-api: exc-base: the base was refused:\n  line 1 is not", "ExcSetCommandBase -> -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult err = RunProgram(c.args, "", " 2>&1 >/dev/null");
    EXPECT_EQ(err.status, 1) << err.output;
    EXPECT_NE(err.output.find(c.error), std::string::npos) << err.output;
    ProgramResult out = RunProgram(c.args, "", " 2>/dev/null");
    EXPECT_NE(out.output.find(c.answer), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("tplx-api:"), std::string::npos) << out.output;
  }
  // Every call of a run that succeeded: no last error anywhere.
  ProgramResult r = RunProgram(with({"drv-ver", kPrinter, ",", "drv-status", "6", "1"}));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("TPLXDrvCheckAPIVer(" + std::string(kPrinter) + ") -> "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("lasterror"), std::string::npos) << r.output;
}

// The world and the printer as a person names them: a folder that holds no
// world is refused and stays no world; a printer named with letters beyond
// ASCII (UTF-8 on the command line) is found by --printer and reaches the
// ANSI exports in the world's code page.
TEST_F(ApiClient, ProgramTakesTheWorldAndPrinterAsNamed) {
  const std::string wrong = world_->root() + "/wrold";
  const std::string file = world_->root() + "/a-file";
  std::ofstream(file) << "not a world\n";
  const std::string accented = "B\xC3\xBCro Dru\xC3\xA7ker";  // "Büro Druçker"
  standin::PrinterSetup setup;
  setup.name = u"B\u00FCro Dru\u00E7ker";
  setup.driver = u"ZANTO Aurel C3140 TPLX";
  ASSERT_TRUE(standin::AddPrinter(setup));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {"a --world that holds no world", {"--world", wrong, "--printer", kPrinter, "drv-ver", kPrinter}, 1,
       "tplx-api: no world at " + wrong + ": run 'tplxhost world create' first"},
      {"a --world that is a file", {"--world", file, "--printer", kPrinter, "drv-ver", kPrinter}, 1,
       "tplx-api: no world at " + file + ": " + file + " is a file, not a folder"},
      {"a printer that --world lacks", {"--world", world_->root(), "--printer", "Nobody", "drv-ver", "Nobody"}, 1,
       "('tplxhost --root \"" + world_->root() + "\" printer list' lists them)"},
      {"a printer named beyond ASCII",
       {"--printer", accented, "drv-enable", accented, ",", "drv-init", "1", "19", ",", "exc-ini", accented}, 0,
       "TPLXDrvEnable(" + accented + ") -> 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult r = RunProgram(c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  EXPECT_FALSE(std::filesystem::exists(wrong));
  // In a Japanese world the ANSI exports take and answer code page 932:
  // a printer named in Japanese is found, and its name is shown in UTF-8.
  const std::string japanese = "\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF";  // "プリンタ"
  setup.name = u"\u30D7\u30EA\u30F3\u30BF";
  ASSERT_TRUE(standin::AddPrinter(setup));
  ProgramResult r = RunProgram({"--printer", japanese, "exc-devmode", japanese}, "STANDIN_ACP=932 STANDIN_LCID=1041");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("  dmDeviceName=" + japanese + "\n"), std::string::npos) << r.output;
}

TEST_F(ApiClient, ProgramRefusesHostileScripts) {
  const std::string folder = world_->root() + "/inputs";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/empty.txt").close();
  std::ofstream(folder + "/comments.txt") << "# nothing but a comment\n\n";
  std::ofstream(folder + "/binary.txt", std::ios::binary).write("\x7f" "ELF\x02\x01\x01\0\x1b[2J\n", 13);
  struct Case {
    const char* name;
    std::string script;
    std::string message;
  } cases[] = {
      {"a folder", folder, "tplx-api: cannot read '" + folder + "': it is a folder, not a regular file"},
      {"an endless device", "/dev/zero", "tplx-api: cannot read '/dev/zero': it is a device, not a regular file"},
      {"an empty file", folder + "/empty.txt", "empty.txt: no command in the script"},
      {"only comments", folder + "/comments.txt", "comments.txt: no command in the script"},
      {"a binary", folder + "/binary.txt", "binary.txt:1: a control byte in \"\\x7FELF\\x02\\x01\\x01\\x00\\x1B[2J\""},
      {"a missing file", folder + "/none.txt", "none.txt': No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult r = RunProgram({"--printer", kPrinter, "--script", c.script, "drv-enable", kPrinter});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("TPLXDrvEnable"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
  }
}

// A DEVMODE file that is no DEVMODE: a failed call (exit 1) that says
// why, at once, with no call of the driver.
TEST_F(ApiClient, ProgramRefusesHostileDevmodeFiles) {
  const std::string folder = world_->root() + "/devmodes";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/empty.bin").close();
  std::ofstream(folder + "/huge.bin").close();
  std::filesystem::resize_file(folder + "/huge.bin", size_t{70} << 20);
  struct Case {
    const char* name;
    std::string file;
    std::string message;
  } cases[] = {
      {"a folder", folder, "': it is a folder, not a regular file"},
      {"an endless device", "/dev/zero", "'/dev/zero': it is a device, not a regular file"},
      {"an empty file", folder + "/empty.bin", "it holds 0 bytes, fewer than the 220 of a DEVMODE's public part"},
      {"an oversized file", folder + "/huge.bin", "huge.bin': it is larger than the 131070 bytes allowed"},
      {"a missing file", folder + "/none.bin", "none.bin': No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult r = RunProgram({"--printer", kPrinter, "drv-enable", kPrinter, ",", "drv-init", "1", "19", ",",
                                  "drv-devmode-ex", "8", c.file});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot read a DEVMODE from '"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("TPLXDrvGetDevmodeEx"), std::string::npos) << r.output;
  }
}

TEST_F(ApiClient, AnExcScriptListsWhatTheRulesChanged) {
  const std::string script = world_->root() + "/exc.txt";
  std::ofstream(script) << "exc-open \"" << kPrinter << "\"\n"
                        << "exc-base \"@PJL SET APLPAGESIZE = A4 \\r\\n@PJL SET APLPAGELAYOUT = PORTRAIT \\r\\n"
                           "@PJL SET PAPER = SAME \\r\\n@PJL SET TRAY = ALL \\r\\n@PJL SET DUPLEX = ON \\r\\n"
                           "@PJL SET MEDIATYPE = PLAIN \\r\\n\"\n"
                        << "# an envelope cannot be printed on both sides\n"
                        << "exc-update \"@PJL SET MEDIATYPE = ENVELOPE \\r\\n\"\n"
                        << "exc-change\n"
                        << "# the sample has no paper bank: TRAY4 is not offered\n"
                        << "exc-update \"@PJL SET TRAY = TRAY4 \\r\\n\"\n"
                        << "exc-change\n"
                        << "exc-getbase\n";
  ProgramResult r = RunProgram({"--printer", kPrinter, "--script", script});
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string expected[] = {
      "ExcUpdateCommand -> 1 (too small / change list pending)",
      "ExcGetCommandChange -> 0 (done) needed=25",
      "  @PJL SET DUPLEX = OFF \n",
      "ExcGetCommandChange -> 0 (done) needed=23",
      "  @PJL SET TRAY = ALL \n",
      "  @PJL SET TRAY = ALL \n  @PJL SET DUPLEX = OFF \n  @PJL SET MEDIATYPE = ENVELOPE \n",
  };
  size_t at = 0;
  for (const std::string& line : expected) {
    size_t found = r.output.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << r.output;
    at = found + line.size();
  }
  // Every call succeeded: none shows a last error.
  EXPECT_EQ(r.output.find("lasterror"), std::string::npos) << r.output;
}

// A base the interface refuses is answered with the lines and settings at
// fault, and its last error.
TEST_F(ApiClient, ARefusedBaseSaysWhy) {
  struct Case {
    const char* base;
    std::vector<std::string> reasons;
  } cases[] = {
      {"@PJL SET DUPLEX = ON\\r\\n",
       {"line 1 does not end with a blank before CR LF", "missing: APLPAGESIZE APLPAGELAYOUT PAPER TRAY"}},
      {"DUPLEX=ON", {"line 1 is not \"@PJL SET NAME = VALUE \\r\\n\""}},
      {"@PJL SET APLPAGESIZE = A4 \\r\\n@PJL SET TRAY = ALL \\r\\n", {"missing: APLPAGELAYOUT PAPER\n"}},
  };
  Run({"exc-open", kPrinter});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    std::string out = Run({"exc-base", c.base}, tplxapi::kCallFailed);
    EXPECT_NE(out.find("ExcSetCommandBase -> -"), std::string::npos) << out;
    EXPECT_NE(out.find(" lasterror="), std::string::npos) << out;
    EXPECT_NE(out.find("the base was refused:"), std::string::npos) << out;
    for (const std::string& reason : c.reasons) EXPECT_NE(out.find(reason), std::string::npos) << reason << "\n" << out;
  }
}

TEST(ApiClientScript, LinesSplitAsInThePageScripts) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
    bool ok;
  } cases[] = {
      {"exc-open \"Sample Printer\"", {"exc-open", "Sample Printer"}, true},
      {"exc-update \"MEDIATYPE = ENVELOPE\"  # a comment", {"exc-update", "MEDIATYPE = ENVELOPE"}, true},
      {"exc-base \"say \\\"hi\\\" \\\\ there\"", {"exc-base", "say \"hi\" \\ there"}, true},
      {"exc-option TRAY#1", {"exc-option", "TRAY#1"}, true},
      {"# only a comment", {}, true},
      {"exc-open \"Sample Printer", {}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_EQ(tplxapi::SplitScriptLine(c.line, &words, &error), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(words, c.words) << c.line;
    } else {
      EXPECT_FALSE(error.empty()) << c.line;
    }
  }
}

}  // namespace
