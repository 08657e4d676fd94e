// The host program tplxhost, run as a separate process the way a person
// runs it. Groups:
// - Readme: the commands of the README's "Run", "Inspect a print stream"
//   and "Golden print documents" sections, run as they stand in a fresh
//   folder, create a world, install the sample package, list its printer
//   and summarise its description (compiled when the printer is added by
//   the interface DLL, taken from the .BCS cache by the summary), run the
//   Exc example, report what the driver did with the preferences asked
//   for, print what was chosen in the preferences, store the printer's
//   default by DM_UPDATE, show the downloaded glyphs, and compare the golden
//   streams; every file they write is under out/. Each picture the README
//   shows is the one its command makes, pixel for pixel (the faces are
//   pinned files; scripts/readme_pictures.sh remakes them). The "Run"
//   commands run again on the world they made. Every other command of the
//   README runs here too, except those of a table that build the tree,
//   run the whole suite or write into the source tree, each with its
//   reason, whose scripts must exist and parse.
// - SecondProcess: printer data written by one process is read back by the
//   other, byte for byte and with its type, in both directions; registry
//   values set by the program are read here.
// - Install: the package's built modules, the rendering DLL among them,
//   load from the driver folder they were installed in. The help file is
//   the one of the world's code page, and the capability names follow its
//   language: ZTAEE1US.CHM and English paper and tray names in a 1252
//   world, ZTAEE1JP.CHM and Japanese ones in a 932 world. A --bin without
//   the driver's modules (table: missing, empty; in a fresh world and over
//   an installed driver) is refused before anything is written: exit 1,
//   the driver folder and the drivers as they were.
// - Compile: the installed printer's data file compiles with every keyword
//   used and no statement rejected, and its summary says so.
// - Update: installing the package again updates the driver and tells its
//   printer through the package's interface DLL, which upgrades it and
//   converts its stored DEVMODE.
// - DamagedRecord: a printer whose record cannot be read is left out of
//   the list with a message naming the record; the others are listed.
// - InterfaceDll: a printer added reaches the package's interface DLL,
//   which exports every entry the spooler calls: the printer keeps the
//   DLL's default DEVMODE and DeviceCapabilitiesW lists its papers.
// - A render refused before its first page leaves no folder it made.
// - Failures: a wrong printer name, an unreadable or unsafe package, bad
//   arguments and a plain user's write each give a clear message and
//   exit status 1; a plain user is told how to become an administrator,
//   and "user" alone shows the current user. The list of commands in
//   --help gives every option of each command's own usage.
// - Hostile inputs (table): compile of a folder, /dev/zero, an empty file,
//   a binary and a long missing path; a lock file or an install target that
//   cannot be created, a print in a world whose named objects cannot be
//   locked: exit status 1 with what failed and why, in bounded time.
// - A world that cannot be written (table): the current user, the
//   preferences and the printer properties name the file or folder; a
//   mistyped --root makes no world.
// - Without STANDIN_ROOT the program says which world it works on: the
//   world/ of the source tree around the current folder (the one
//   scripts/demo.sh makes), or outside any source tree $HOME/.tplx-world.
// - At once on one world: three demos all succeed and add the printer once;
//   an install again puts new files in place of those other processes
//   hold, never writing into them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "png_file.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/registry.h"
#include "win/driver_ui.h"
#include "win/spool.h"

namespace {

std::string SourceDir() { return TPLX_SOURCE_DIR; }

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  int status = -1;
  std::string output;  // stdout and stderr together
};

Result RunShell(const std::string& command) {
  Result r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

Result Host(const std::vector<std::string>& args) {
  std::string command = Quote(std::string(TPLX_BIN_DIR) + "/tplxhost");
  for (const std::string& a : args) command += " " + Quote(a);
  return RunShell(command);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The commands of README sections: their lines indented by four blanks,
// up to the next heading of two hashes. Commands that write into the
// source tree (the README picture's copy, a golden's --write) are left out.
std::vector<std::string> ReadmeCommands(const std::vector<std::string>& sections) {
  std::ifstream in(SourceDir() + "/README.md");
  std::vector<std::string> commands;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      inSection = std::find(sections.begin(), sections.end(), line.substr(3)) != sections.end();
    }
    if (!inSection || line.rfind("    ", 0) != 0) continue;
    std::string command = line.substr(4);
    if (command.rfind("cp ", 0) == 0 || command.find("--write") != std::string::npos) continue;
    commands.push_back(command);
  }
  return commands;
}

// Every command of the README (its lines indented by four blanks) with the
// section, the heading of two hashes, it stands in.
struct ReadmeCommand {
  std::string section;
  std::string command;
};
std::vector<ReadmeCommand> EveryReadmeCommand() {
  std::ifstream in(SourceDir() + "/README.md");
  std::vector<ReadmeCommand> commands;
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    if (line.rfind("    ", 0) != 0) continue;
    // A line ending in a backslash goes on on the next.
    if (!commands.empty() && !commands.back().command.empty() && commands.back().command.back() == '\\') {
      commands.back().command += "\n" + line;
    } else {
      commands.push_back(ReadmeCommand{section, line.substr(4)});
    }
  }
  return commands;
}

// The README's pictures: each file it shows (![...](FILE)) and the file of
// the out/ folder its command makes, from the command's "cp MADE FILE".
struct ReadmePicture {
  std::string shown;  // in the source tree
  std::string made;   // under the folder the commands ran in; empty: no cp line makes it
};
std::vector<ReadmePicture> ReadmePictures() {
  std::ifstream in(SourceDir() + "/README.md");
  std::vector<ReadmePicture> pictures;
  std::vector<std::pair<std::string, std::string>> copies;  // (made, kept)
  const std::regex shown("!\\[[^\\]]*\\]\\(([^)]+)\\)");
  const std::regex copy("^    cp (\\S+) (\\S+)$");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, shown)) pictures.push_back(ReadmePicture{m[1].str(), ""});
    if (std::regex_match(line, m, copy)) copies.emplace_back(m[1].str(), m[2].str());
  }
  for (ReadmePicture& p : pictures) {
    for (const auto& [made, kept] : copies) {
      if (kept == p.shown) p.made = made;
    }
  }
  return pictures;
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The commands as one shell script run from a fresh folder: the programs
// from the build under test, the sample data and the scripts from the
// source tree, the golden script on the build's programs.
std::string ReadmeScript(const std::string& folder, const std::vector<std::string>& commands) {
  std::string script = "cd " + Quote(folder) + " && unset STANDIN_ROOT";
  for (std::string c : commands) {
    c = ReplaceAll(c, "build/bin/", std::string(TPLX_BIN_DIR) + "/");
    c = ReplaceAll(c, " data/", " " + SourceDir() + "/data/");
    c = ReplaceAll(c, "bash scripts/golden_print.sh",
                   "bash " + SourceDir() + "/scripts/golden_print.sh " + Quote(TPLX_BIN_DIR));
    script += " && " + c;
  }
  return script;
}

TEST(Readme, RunCommandsInstallAndListTheSamplePrinter) {
  std::vector<std::string> run = ReadmeCommands({"Run"});
  std::vector<std::string> all = ReadmeCommands({"Run", "Inspect a print stream", "Golden print documents"});
  ASSERT_FALSE(run.empty());
  ASSERT_GT(all.size(), run.size());
  std::string folder = std::filesystem::temp_directory_path().string() + "/tplx-readme-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  Result r = RunShell("bash -c " + Quote(ReadmeScript(folder, all)));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "TPLX Sample")) << r.output;
  EXPECT_TRUE(Contains(r.output, "DRIVER_INFO_3")) << r.output;
  // Adding the printer compiled the description in the interface DLL,
  // which wrote the cache the summary reads.
  EXPECT_TRUE(Contains(r.output, "loaded from      the cache")) << r.output;
  // The main command prints the sample document and shows its stream.
  EXPECT_TRUE(Contains(r.output, "printed 2 page(s) as job 1")) << r.output;
  EXPECT_TRUE(Contains(r.output, "jobname offset=")) << r.output;
  EXPECT_TRUE(Contains(r.output, "name=\"Sample document\"")) << r.output;
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/world/spool/printers"));
  // The Exc example: the rules turn duplex off for envelopes, and no
  // successful call shows a last error.
  EXPECT_TRUE(Contains(r.output, "ExcSetCommandBase -> 0 (done)\n")) << r.output;
  EXPECT_TRUE(Contains(r.output, "  @PJL SET DUPLEX = OFF \n")) << r.output;
  // The preferences report says what the driver did with what was asked,
  // and names every item.
  EXPECT_TRUE(Contains(r.output, "  dmCopies 3: taken\n")) << r.output;
  EXPECT_TRUE(Contains(r.output, "  xdmFuncSelectBooklet 1: dropped (kept 0)\n")) << r.output;
  EXPECT_FALSE(std::regex_search(r.output, std::regex("\\bitem[0-9]+\\b"))) << r.output;
  // The walk-through: what was chosen in the preferences is printed.
  for (const char* pjl : {"@PJL SET PAPER = A4 ", "@PJL SET ORIENTATION = LANDSCAPE ", "@PJL SET COPIES = 2 ",
                          "@PJL SET DUPLEX = ON ", "@PJL SET WATERMARK = ON "}) {
    EXPECT_TRUE(Contains(r.output, pjl)) << pjl << "\n" << r.output;
  }
  // The user code typed in its dialog reaches the job through the
  // job-control module.
  EXPECT_TRUE(Contains(r.output, "@PJL SET USERCODE = 1234 ")) << r.output;
  EXPECT_TRUE(Contains(r.output, "printer default: the output DEVMODE (DM_UPDATE)")) << r.output;
  // The printer's default the update stored, as items shows it.
  EXPECT_TRUE(std::regex_search(r.output, std::regex("\n +12  dmCopies +2\n"))) << r.output;
  // The glyphs the glyph-download sample's job downloads, drawn as text.
  EXPECT_TRUE(Contains(r.output, "name=glyph-download")) << r.output;
  EXPECT_TRUE(std::regex_search(r.output, std::regex("\n +bits row=0 pixels=#+\n"))) << r.output;
  // Every output of the commands is under out/.
  EXPECT_TRUE(std::filesystem::exists(folder + "/out/stream.bin"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/out/choice.devmode"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/out/choice/page-2.png"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/stream.bin"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/pages"));
  EXPECT_TRUE(Contains(r.output, "the sample documents' streams match")) << r.output;
  // Each picture the README shows is what its command made just now.
  const std::vector<ReadmePicture> pictures = ReadmePictures();
  EXPECT_GE(pictures.size(), 3u);
  for (const ReadmePicture& p : pictures) {
    SCOPED_TRACE(p.shown);
    ASSERT_FALSE(p.made.empty()) << "no command of the README makes the picture (a line 'cp MADE " << p.shown << "')";
    tplxrender::Picture shown, made;
    std::string error;
    ASSERT_TRUE(tplxrender::ReadPng(SourceDir() + "/" + p.shown, &shown, &error)) << error;
    ASSERT_TRUE(tplxrender::ReadPng(folder + "/" + p.made, &made, &error)) << error;
    EXPECT_EQ(made.width, shown.width);
    EXPECT_EQ(made.height, shown.height);
    EXPECT_TRUE(made.pixels == shown.pixels)
        << "the README's picture is not what its command makes: remake it with bash scripts/readme_pictures.sh";
  }
  // The "Run" commands run again on the world they made.
  r = RunShell("bash -c " + Quote(ReadmeScript(folder, run)));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "loaded from      the cache")) << r.output;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// The README's commands that no test runs, by how they begin, and why:
// they build the tree (this test's own build among it), run the whole
// suite, count instructions under callgrind or write into the source tree. Their
// scripts must exist and parse.
struct NotRun {
  const char* begins;
  const char* why;
};
constexpr NotRun kNotRun[] = {
    {"bash scripts/demo.sh", "builds the demo in the source tree and makes its world there"},
    {"bash scripts/test.sh", "builds everything and runs every test, this one among them"},
    {"cmake ", "configures or builds the whole tree"},
    {"ctest ", "runs every test of a build, this one among them"},
    {"scripts/fuzz.sh ", "builds a coverage build of its own and runs libFuzzer for a minute"},
    {"bash bench/", "builds the benchmark programs and counts their instructions under callgrind for minutes"},
    {"bash scripts/golden_print.sh --write", "rewrites the goldens in the source tree"},
    {"cp ", "copies a picture into the source tree: the picture is compared instead"},
    {"bash scripts/readme_pictures.sh", "writes the README's pictures into the source tree"},
};

// The sections the first test runs whole.
bool RunWhole(const std::string& section) {
  return section == "Run" || section == "Inspect a print stream" || section == "Golden print documents";
}

TEST(Readme, EveryOtherCommandRunsHereOrIsNamedWithItsReason) {
  std::vector<std::string> here;
  for (const ReadmeCommand& c : EveryReadmeCommand()) {
    const NotRun* skip = nullptr;
    for (const NotRun& n : kNotRun) {
      if (c.command.rfind(n.begins, 0) == 0) skip = &n;
    }
    if (skip == nullptr) {
      if (!RunWhole(c.section)) here.push_back(c.command);
      continue;
    }
    // The script the command runs is there and is sound shell.
    std::istringstream words(c.command);
    std::string word;
    while (words >> word && (word == "bash" || word.find('=') != std::string::npos)) {
    }
    if (word.find(".sh") == std::string::npos) continue;
    SCOPED_TRACE(c.command + " (not run: " + skip->why + ")");
    Result r = RunShell("bash -n " + Quote(SourceDir() + "/" + word));
    EXPECT_EQ(r.status, 0) << r.output;
  }
  // The fuzz target the README names is one the script knows.
  Result r = RunShell("bash " + Quote(SourceDir() + "/scripts/fuzz.sh") + " --list");
  EXPECT_TRUE(Contains(r.output, "bcs_load_fuzz\n")) << r.output;
  // The rest (the conformance program by hand) run as they stand.
  ASSERT_FALSE(here.empty());
  std::string folder = std::filesystem::temp_directory_path().string() + "/tplx-readme-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  r = RunShell("bash -c " + Quote(ReadmeScript(folder, here)));
  EXPECT_EQ(r.status, 0) << r.output;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// A fresh world with the sample package and the printer "Office", both
// put there by tplxhost.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::SetProfileValue("is_admin", "1");
    Result r = Host({"install"});
    ASSERT_EQ(r.status, 0) << r.output;
    r = Host({"printer", "add", "Office"});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  standin::TempWorld world_;
};

TEST_F(HostTest, InstalledPackageModulesLoadFromTheDriverFolder) {
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, nullptr));
  DWORD needed = 0;
  GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buf.data(), needed, &needed));
  ClosePrinter(h);
  DRIVER_INFO_3W info;
  std::memcpy(&info, buf.data(), sizeof info);
  std::u16string config(info.pConfigFile);
  std::u16string folder = config.substr(0, config.rfind(u'\\') + 1);
  for (const char16_t* name : {u"ztaec1us.dll", u"ZTAEE100.DLL"}) {
    HMODULE module = LoadLibraryW((folder + name).c_str());
    EXPECT_NE(module, nullptr) << GetLastError();
    if (module != nullptr) FreeLibrary(module);
  }
}

// The names of a DeviceCapabilitiesW list of fixed-size entries.
std::vector<std::u16string> CapabilityNames(const char16_t* printer, WORD capability, size_t chars) {
  int count = DeviceCapabilitiesW(printer, nullptr, capability, nullptr, nullptr);
  if (count <= 0) return {};
  std::vector<WCHAR> buffer(static_cast<size_t>(count) * chars + 1);
  count = DeviceCapabilitiesW(printer, nullptr, capability, buffer.data(), nullptr);
  std::vector<std::u16string> names;
  for (int i = 0; i < count; ++i) {
    const WCHAR* name = buffer.data() + static_cast<size_t>(i) * chars;
    size_t length = 0;
    while (length < chars && name[length] != 0) ++length;
    names.emplace_back(name, length);
  }
  return names;
}

// What an install may change, as it stands: each file of the driver folder
// (name, size, last-write time) and each installed driver with its files.
std::string InstallState() {
  std::string state;
  const std::string folder = standin::HostPathOf(standin::DriverFolder());
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      std::error_code e;
      files.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size(e)) + " " +
                      std::to_string(entry.last_write_time(e).time_since_epoch().count()));
    }
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) state += "file " + f + "\n";
  } else {
    state += "no driver folder\n";
  }
  for (const standin::DriverSetup& d : standin::InstalledDrivers()) {
    std::u16string entry = d.name + u" " + d.driverFile + u" " + d.configFile + u" " + d.dataFile;
    state += "driver " + standin::Utf16ToUtf8(entry) + "\n";
  }
  return state;
}

// An install from a bin folder that holds no build (a mistyped --bin, a
// folder without the driver's modules) is refused before anything is
// written, in a fresh world and over an installed driver alike: it names
// what is missing and what to do, exits 1 and leaves the driver folder and
// the drivers as they were (no data file copied, no old driver reported
// updated), so that the next printer add in a fresh world finds no driver.
TEST(Install, ABinFolderWithoutTheDriversModulesChangesNothing) {
  struct Case {
    const char* name;
    bool installed;   // the package installed before
    bool binExists;   // the --bin folder exists (empty)
    std::string says;
  } cases[] = {
      {"a missing --bin in a fresh world", false, false, "tplxhost: --bin ROOT/nobuild is not a folder: nothing installed"},
      {"an empty --bin in a fresh world", false, true,
       "tplxhost: the driver's own files are not there (ZTAEE100.DLL, ZTAEE130.DLL): nothing installed; built files "
       "come from ROOT/nobuild (--bin; bash scripts/build.sh demo_programs builds them), the others from "},
      {"a missing --bin over an installed driver", true, false, "is not a folder: nothing installed"},
      {"an empty --bin over an installed driver", true, true,
       "tplxhost: the driver's own files are not there (ZTAEE100.DLL, ZTAEE130.DLL): nothing installed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::TempWorld world;
    standin::SetProfileValue("is_admin", "1");
    if (c.installed) ASSERT_EQ(Host({"install"}).status, 0);
    const std::string bin = world.root() + "/nobuild";
    if (c.binExists) std::filesystem::create_directories(bin);
    const std::string before = InstallState();
    Result r = Host({"install", "--bin", bin});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, ReplaceAll(c.says, "ROOT", world.root()))) << r.output;
    EXPECT_FALSE(Contains(r.output, "copied")) << r.output;
    EXPECT_FALSE(Contains(r.output, "updated")) << r.output;
    EXPECT_EQ(InstallState(), before);
    if (!c.installed) {
      r = Host({"printer", "add", "Office"});
      EXPECT_EQ(r.status, 1) << r.output;
      EXPECT_TRUE(Contains(r.output, "no driver is installed")) << r.output;
    }
  }
}

TEST(Install, TheHelpFileAndTheNamesFollowTheWorldsCodePage) {
  struct Row {
    const char* codePage;
    const char* locale;
    std::u16string helpFile;
    std::u16string paper;
    std::u16string tray;
  } rows[] = {
      {"1252", "1033", u"ZTAEE1US.CHM", u"B4 (JIS)", u"Tray 1"},
      {"932", "1041", u"ZTAEE1JP.CHM", u"B4（JIS）", u"トレイ1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.codePage);
    standin::TempWorld world;
    standin::SetProfileValue("is_admin", "1");
    standin::SetProfileValue("acp", row.codePage);
    standin::SetProfileValue("lcid", row.locale);
    Result r = Host({"install"});
    ASSERT_EQ(r.status, 0) << r.output;
    r = Host({"printer", "add", "Office"});
    ASSERT_EQ(r.status, 0) << r.output;
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, nullptr));
    WCHAR help[64] = {};
    DWORD type = 0;
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"HelpFileName"), &type, reinterpret_cast<LPBYTE>(help),
                              sizeof help, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
    EXPECT_EQ(std::u16string(help), row.helpFile);
    std::vector<std::u16string> papers = CapabilityNames(u"Office", DC_PAPERNAMES, 64);
    std::vector<std::u16string> trays = CapabilityNames(u"Office", DC_BINNAMES, 24);
    EXPECT_NE(std::find(papers.begin(), papers.end(), row.paper), papers.end());
    EXPECT_NE(std::find(trays.begin(), trays.end(), row.tray), trays.end());
  }
}

TEST_F(HostTest, InstallAgainUpdatesTheDriver) {
  // The printer holds a DEVMODE of an earlier driver, to be converted, and
  // has lost the driver values that an upgrade writes.
  DEVMODEW stored = {};
  stored.dmSize = sizeof(DEVMODEW);
  stored.dmCopies = 3;
  stored.dmFields = DM_COPIES;
  std::vector<uint8_t> bytes(sizeof stored);
  std::memcpy(bytes.data(), &stored, sizeof stored);
  ASSERT_TRUE(standin::SetPrinterDevmode(u"Office", bytes));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, nullptr));
  DeletePrinterDataW(h, u"SPLUserModePrinterDriver");
  Result r = Host({"install"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "updated for Windows x64")) << r.output;
  // The package's interface DLL has both entries: the spooler reached its
  // upgrade (the driver values are back) and its conversion (the stored
  // DEVMODE is the DLL's answer, the copies kept).
  EXPECT_FALSE(Contains(r.output, "does not export")) << r.output;
  EXPECT_FALSE(Contains(r.output, "could not be loaded")) << r.output;
  DWORD type = 0, needed = 0;
  GetPrinterDataW(h, u"SPLUserModePrinterDriver", &type, nullptr, 0, &needed);
  EXPECT_GT(needed, 0u) << "DrvUpgradePrinter wrote the driver values";
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
  PRINTER_INFO_2W info;
  std::memcpy(&info, buf.data(), sizeof info);
  ASSERT_NE(info.pDevMode, nullptr);
  EXPECT_EQ(info.pDevMode->dmCopies, 3);
  ClosePrinter(h);
  r = Host({"printer", "list"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "Office")) << r.output;
}

// An install over an installed package puts new files in place of the old
// ones instead of writing into them: a process that has a module loaded or
// the data file mapped while another installs keeps its whole file (a file
// rewritten under its mapping ends that process with SIGBUS), and no
// partial copy is left in the driver folder, nor one an install broken off
// left there.
TEST_F(HostTest, InstallAgainLeavesFilesInUseWhole) {
  const std::string folder = standin::HostPathOf(standin::DriverFolder());
  struct Held {
    std::string name;
    std::ifstream in;
    uintmax_t size = 0;
    ino_t inode = 0;
  };
  std::vector<Held> held;
  for (const char* name : {"ZTAEE100.DLL", "ZTAEE1.XPD"}) {
    Held h;
    h.name = name;
    h.in.open(folder + "/" + name, std::ios::binary);
    ASSERT_TRUE(h.in.is_open()) << name;
    struct stat st = {};
    ASSERT_EQ(stat((folder + "/" + name).c_str(), &st), 0) << name;
    h.size = static_cast<uintmax_t>(st.st_size);
    h.inode = st.st_ino;
    held.push_back(std::move(h));
  }
  // A partial copy left by an install broken off (its process gone) is
  // removed; one of a process at work (this one) is kept.
  const std::string left = folder + "/ZTAEE100.DLL.part-999999999";
  const std::string atWork = folder + "/ZTAEE100.DLL.part-" + std::to_string(getpid());
  std::ofstream(left) << "cut";
  std::ofstream(atWork) << "at work";
  Result r = Host({"install"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(atWork));
  std::filesystem::remove(atWork);
  for (Held& h : held) {
    struct stat st = {};
    ASSERT_EQ(stat((folder + "/" + h.name).c_str(), &st), 0) << h.name;
    EXPECT_NE(st.st_ino, h.inode) << h.name << " was written in place";
    std::string kept((std::istreambuf_iterator<char>(h.in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept.size(), h.size) << h.name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_FALSE(Contains(entry.path().filename().string(), ".part-")) << entry.path();
  }
}

TEST_F(HostTest, AddedPrinterReachesTheInterfaceDll) {
  Result r = Host({"printer", "add", "Second"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(Contains(r.output, "does not export")) << r.output;
  EXPECT_FALSE(Contains(r.output, "could not be loaded")) << r.output;
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Second"), &h, nullptr));
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
  ClosePrinter(h);
  PRINTER_INFO_2W info;
  std::memcpy(&info, buf.data(), sizeof info);
  ASSERT_NE(info.pDevMode, nullptr) << "the DLL's default DEVMODE";
  EXPECT_EQ(info.pDevMode->dmSize + info.pDevMode->dmDriverExtra, 1236);
  EXPECT_GT(DeviceCapabilitiesW(u"Second", nullptr, DC_PAPERS, nullptr, nullptr), 0);
}

TEST_F(HostTest, CompilesTheInstalledDataFile) {
  Result r = Host({"compile", "--printer", "Office"});
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* line : {"\\ZTAEE1.XPD\n", "version: 7.89\n", "  PickPage     1\n", "  FontTbl      1\n",
                           "  Exclusive    ", "  JobStart     ", "keywords not used: none\n",
                           "rejected statements: 0\n"})
    EXPECT_TRUE(Contains(r.output, line)) << line << "\n" << r.output;
  r = Host({"compile", SourceDir() + "/data/missing.xpd"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.output, "cannot read")) << r.output;
}

TEST_F(HostTest, ADamagedPrinterRecordIsNamedAndTheOthersListed) {
  ASSERT_EQ(Host({"printer", "add", "Lab"}).status, 0);
  std::string damaged;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(world_.root() + "/spool/printers")) {
    if (entry.path().filename() != "printer.txt") continue;
    std::ifstream in(entry.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (Contains(text, "Lab")) damaged = entry.path().string();
  }
  ASSERT_FALSE(damaged.empty());
  std::ofstream(damaged, std::ios::trunc) << "\x01\x02 not a record\n";
  Result r = Host({"printer", "list"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "\nOffice ")) << r.output;
  EXPECT_FALSE(Contains(r.output, "\nLab ")) << r.output;
  EXPECT_TRUE(Contains(r.output, "tplxhost: the printer record " + damaged + " cannot be read (damaged)")) << r.output;
}

TEST_F(HostTest, SecondProcessReadsWhatThisOneWrote) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, &defaults));
  const BYTE blob[] = {0x00, 0xFF, 0x10, 0x0D, 0x0A, 0x25, 0x00};
  const char16_t multi[] = u"one\0two\0";
  struct Case {
    const char* name;
    DWORD type;
    const void* bytes;
    DWORD size;
  } cases[] = {
      {"Blob", REG_BINARY, blob, sizeof blob},
      {"Lists", REG_MULTI_SZ, multi, sizeof multi},
      {"Empty", REG_BINARY, blob, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetPrinterDataW(h, std::u16string(c.name, c.name + std::strlen(c.name)).c_str(), c.type,
                              static_cast<BYTE*>(const_cast<void*>(c.bytes)), c.size),
              static_cast<DWORD>(ERROR_SUCCESS));
    // --raw prints the type number and every byte in hex.
    std::string expected = std::to_string(c.type) + " ";
    for (DWORD i = 0; i < c.size; ++i) {
      char b[4];
      std::snprintf(b, sizeof b, "%02X", static_cast<const BYTE*>(c.bytes)[i]);
      expected += b;
    }
    Result r = Host({"data", "get", "--raw", "OFFICE", c.name});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, expected + "\n");
  }
  ClosePrinter(h);
}

TEST_F(HostTest, ThisProcessReadsWhatTheSecondWrote) {
  struct Case {
    std::vector<std::string> args;
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> bytes;
  } cases[] = {
      {{"--type", "dword", "0x01020304"}, u"Count", REG_DWORD, {4, 3, 2, 1}},
      {{"--type", "binary", "00 ff 7f"}, u"Bits", REG_BINARY, {0, 0xFF, 0x7F}},
      {{"Ab"}, u"Text", REG_SZ, {'A', 0, 'b', 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"data", "set", "Office",
                                     std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name))};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Host(args);
    ASSERT_EQ(r.status, 0) << r.output;
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, nullptr));
    DWORD type = 0, needed = 0;
    std::vector<BYTE> out(16);
    EXPECT_EQ(GetPrinterDataW(h, c.name, &type, out.data(), 16, &needed), static_cast<DWORD>(ERROR_SUCCESS));
    out.resize(needed);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(out, c.bytes);
    ClosePrinter(h);
  }
}

TEST_F(HostTest, RegistryValuesSetByTheProgram) {
  Result r = Host({"reg", "set", "HKLM\\SOFTWARE\\ZANTO\\TplxDrv", "_TPLXDirectory", "C:\\Data"});
  ASSERT_EQ(r.status, 0) << r.output;
  r = Host({"reg", "set", "HKCU\\Software\\ZANTO\\Test", "Count", "--type", "dword", "7"});
  ASSERT_EQ(r.status, 0) << r.output;
  struct Case {
    HKEY root;
    const char16_t* key;
    const char16_t* value;
    DWORD type;
    std::vector<BYTE> bytes;
  } cases[] = {
      {HKEY_LOCAL_MACHINE, u"software\\zanto\\tplxdrv", u"_TPLXDirectory", REG_SZ,
       {'C', 0, ':', 0, '\\', 0, 'D', 0, 'a', 0, 't', 0, 'a', 0, 0, 0}},
      {HKEY_CURRENT_USER, u"Software\\ZANTO\\Test", u"Count", REG_DWORD, {7, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(c.root, c.key, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 32;
    std::vector<BYTE> out(size);
    EXPECT_EQ(RegQueryValueExW(key, c.value, nullptr, &type, out.data(), &size), ERROR_SUCCESS);
    out.resize(size);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(out, c.bytes);
    RegCloseKey(key);
  }
}

TEST_F(HostTest, FailuresExitWithStatusOne) {
  std::string missing = world_.root() + "/missing.ini";
  std::string noName = world_.root() + "/noname.ini";
  std::string unsafe = world_.root() + "/unsafe.ini";
  std::ofstream(noName) << "[Driver]\nDriverFile=A.DLL\nConfigFile=B.DLL\nDataFile=C.XPD\n";
  std::ofstream(unsafe) << "[Driver]\nName=X\nDriverFile=A.DLL\nConfigFile=B.DLL\nDataFile=../../etc/passwd\n";
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"printer", "show", "Nowhere"}, "no printer named 'Nowhere'"},
      {{"printer", "delete", "Nowhere"}, "no printer named 'Nowhere'"},
      {{"data", "get", "Nowhere", "X"}, "no printer named 'Nowhere'"},
      {{"data", "get", "Office", "Missing"}, "has no value 'Missing'"},
      {{"install", "--package", missing}, "cannot read the package file"},
      {{"install", "--package", noName}, "[Driver] has no Name"},
      {{"install", "--package", unsafe}, "is not a plain file name"},
      {{"printer", "add", "Office"}, "already exists"},
      {{"printer", "add", "Second", "--driver", "Nothing"}, "no driver named 'Nothing'"},
      {{"printer", "add"}, "usage: tplxhost printer"},
      {{"data", "set", "Office", "V", "--type", "dword", "many"}, "is not a 32-bit number"},
      {{"data", "set", "Office", "V", "--type", "float", "1"}, "unknown type 'float'"},
      {{"printer", "list", "--verbose"}, "unknown option --verbose"},
      {{"reg", "get", "HKLM\\SOFTWARE\\Nowhere", "X"}, "no registry key HKLM\\SOFTWARE\\Nowhere"},
      {{"reg", "get", "HKXX\\A", "X"}, "does not start with HKLM, HKCU or HKCR"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{}, "usage: tplxhost"},
  };
  for (const Case& c : cases) {
    Result r = Host(c.args);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, c.message)) << r.output;
  }
  Result help = Host({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Contains(help.output, "usage: tplxhost"));
}

// A print whose pictures leave out a page the renderer refuses (a --dpi
// that makes each page's picture more than the renderer draws for a page)
// names the page and exits with status 2, as tplxinspect --render does and
// as the help texts say; the same print at 100 dpi draws every page and
// exits 0.
TEST_F(HostTest, APrintWhosePicturesRefuseAPageExitsWithStatusTwo) {
  const std::string pages = world_.root() + "/pages";
  struct Case {
    const char* dpi;
    int status;
    size_t pictures;
    const char* message;
  } cases[] = {
      {"4800", 2, 0, "page 1 at 4800 dpi would be a picture of"},
      {"100", 0, 2, "page-2.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    Result r = Host({"print", "--printer", "Office", "--script", SourceDir() + "/data/samples/two_pages.script",
                     "--render", pages, "--dpi", c.dpi});
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_TRUE(Contains(r.output, c.message)) << r.output;
    // A render that drew no page takes away the folder it made.
    size_t pictures = 0;
    if (std::filesystem::exists(pages)) {
      for (const auto& entry : std::filesystem::directory_iterator(pages)) pictures += entry.path().extension() == ".png";
    }
    EXPECT_EQ(pictures, c.pictures);
  }
  EXPECT_TRUE(Contains(Host({"--help"}).output, "print: 2 when its --render pictures leave out a page"));
  EXPECT_TRUE(Contains(Host({"print", "--help"}).output, "refused\nexits with status 2."));
}

// The program's list of commands gives every option of each command's own
// usage lines (those up to the first blank line of `COMMAND --help`).
TEST(HostHelp, TheCommandListGivesEveryOptionOfEachCommand) {
  Result help = Host({"--help"});
  ASSERT_EQ(help.status, 0) << help.output;
  const std::regex option("--[a-z][a-z-]*");
  for (const char* command : {"world", "user", "install", "printer", "data", "reg", "demo", "compile", "print",
                              "prefs", "props", "items"}) {
    Result own = Host({command, "--help"});
    ASSERT_EQ(own.status, 0) << command << "\n" << own.output;
    size_t start = own.output.find("usage: tplxhost");
    ASSERT_NE(start, std::string::npos) << command << "\n" << own.output;
    size_t end = own.output.find("\n\n", start);
    std::string usage = own.output.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (std::sregex_iterator it(usage.begin(), usage.end(), option), last; it != last; ++it) {
      if (it->str() == "--help") continue;
      EXPECT_TRUE(Contains(help.output, " [" + it->str()) || Contains(help.output, " " + it->str() + " "))
          << command << " " << it->str() << " is missing from tplxhost --help";
    }
  }
}

// A render refused before its first page (a --dpi that enlarges the page
// past what the renderer draws) leaves no folder behind where it made one:
// neither the picture folder nor the folders on its way.
TEST_F(HostTest, ARefusedRenderLeavesNoFolderItMade) {
  const std::string made = world_.root() + "/made";
  Result r = Host({"print", "--printer", "Office", "--script", SourceDir() + "/data/samples/two_pages.script",
                   "--render", made + "/pages", "--dpi", "4800"});
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "give --dpi")) << r.output;
  EXPECT_FALSE(std::filesystem::exists(made)) << r.output;
  // A folder that was there before stays, empty or not.
  std::filesystem::create_directories(made);
  r = Host({"print", "--printer", "Office", "--script", SourceDir() + "/data/samples/two_pages.script", "--render",
            made, "--dpi", "4800"});
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::is_directory(made)) << r.output;
}

TEST_F(HostTest, PlainUserIsRefusedWrites) {
  Result r = Host({"user", "bob"});
  ASSERT_EQ(r.status, 0) << r.output;
  r = Host({"user"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "current user: bob (plain user)\n");
  r = Host({"data", "set", "Office", "Permission", "--type", "dword", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.output, "ERROR_ACCESS_DENIED")) << r.output;
  EXPECT_TRUE(Contains(r.output, "tplxhost user bob --admin")) << r.output;
  r = Host({"reg", "set", "HKLM\\SOFTWARE\\ZANTO\\TplxDrv", "X", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.output, "ERROR_ACCESS_DENIED")) << r.output;
  EXPECT_TRUE(Contains(r.output, "tplxhost user bob --admin")) << r.output;
  r = Host({"user", "alice", "--admin"});
  ASSERT_EQ(r.status, 0) << r.output;
  r = Host({"data", "set", "Office", "Permission", "--type", "dword", "1"});
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(HostTest, HostileInputsFailClearly) {
  const std::string folder = world_.root() + "/inputs";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/empty.xpd").close();
  {
    std::ofstream binary(folder + "/binary.xpd", std::ios::binary);
    for (int i = 0; i < 4096; ++i) binary.put(static_cast<char>((i * 131 + 7) & 0xFF));
  }
  const std::string longPath = folder + "/" + std::string(200, 'n') + ".xpd";
  // The driver folder's data file, replaced by a folder of that name, cannot
  // be written by an install.
  const std::string dataFile = standin::HostPathOf(standin::DriverFolder() + u"ZTAEE1.XPD");
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::vector<std::string> args;
    std::vector<std::string> messages;
  } cases[] = {
      {"a folder", [] {}, {"compile", folder}, {"is a folder, not a regular file"}},
      {"an endless device", [] {}, {"compile", "/dev/zero"}, {"'/dev/zero'", "not a regular file"}},
      {"an empty file", [] {}, {"compile", folder + "/empty.xpd"}, {"not a driver data file"}},
      {"a binary", [] {}, {"compile", folder + "/binary.xpd"}, {"not a driver data file"}},
      {"a long missing path", [] {}, {"compile", longPath}, {"...nnnn", " bytes): No such file or directory"}},
      {"a world whose named objects cannot be locked",
       [&] {
         std::filesystem::remove(world_.root() + "/objects/.guard");
         std::filesystem::create_directories(world_.root() + "/objects/.guard");
       },
       {"print", "--printer", "Office", "--script", SourceDir() + "/data/samples/two_pages.script"},
       {"DrvEnablePDEV gave no PDEV", "cannot create the lock file " + world_.root() + "/objects/.guard: Is a directory"}},
      {"a lock file that cannot be created",
       [&] {
         std::filesystem::remove(world_.root() + "/objects/.guard");
         std::filesystem::remove(world_.root() + "/spool/.lock");
         std::filesystem::create_directories(world_.root() + "/spool/.lock");
       },
       {"printer", "add", "Second"},
       {"cannot create the lock file " + world_.root() + "/spool/.lock"}},
      {"a driver data file deleted by hand",
       [&] {
         std::filesystem::remove_all(world_.root() + "/spool/.lock");
         std::filesystem::remove(dataFile);
       },
       {"print", "--printer", "Office", "--script", SourceDir() + "/data/samples/two_pages.script"},
       {"DrvEnablePDEV gave no PDEV", "the driver's data file C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZTAEE1.XPD (" +
                                          dataFile + " on disk) is missing: install the package again (tplxhost install)"}},
      {"an install target that cannot be written",
       [&] {
         std::filesystem::remove_all(world_.root() + "/spool/.lock");
         std::filesystem::remove(dataFile);
         std::filesystem::create_directories(dataFile);
       },
       {"install"},
       {"cannot write " + dataFile}},
  };
  for (const Case& c : cases) {
    c.prepare();
    Result r = Host(c.args);
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.output;
    for (const std::string& m : c.messages) EXPECT_TRUE(Contains(r.output, m)) << c.name << "\n" << r.output;
  }
}

// A world that cannot be written, in part: the program exits non-zero and
// names the file or folder that could not be written (the current user's
// config.ini replaced by a folder; the named objects' lock replaced by a
// folder, under the preferences, whose driver answers -1, and the printer
// properties, which answer FALSE without a sheet; the files' lock, under
// a plain user's write, which the world refuses before the user). A mistyped
// --root is no world, and does not become one; a --root that is a file, or
// lies under one, is named as a file, by world create too.
TEST_F(HostTest, AWorldThatCannotBeWrittenIsNamed) {
  const std::string root = world_.root();
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {"the user in a config.ini that cannot be replaced",
       [&] {
         std::filesystem::rename(root + "/config.ini", root + "/config.kept");
         std::filesystem::create_directories(root + "/config.ini");
       },
       {"user", "bob", "--admin"},
       1,
       "cannot store the current user in " + root + "/config.ini: " + root + "/config.ini is not a regular file"},
      {"the preferences in a world whose named objects cannot be locked",
       [&] {
         std::filesystem::remove_all(root + "/config.ini");
         std::filesystem::rename(root + "/config.kept", root + "/config.ini");
         std::filesystem::remove(root + "/objects/.guard");
         std::filesystem::create_directories(root + "/objects/.guard");
       },
       {"prefs", "--printer", "Office", "--step", "ok"},
       2,
       "tplxhost: cannot create the lock file " + root + "/objects/.guard: Is a directory"},
      {"the printer properties there, which fail before their sheet (FALSE)",
       [] {},
       {"props", "--printer", "Office", "--step", "ok"},
       2,
       "tplxhost: the printer properties failed before their sheet was shown\n"
       "tplxhost: cannot create the lock file " + root + "/objects/.guard: Is a directory"},
      {"a plain user's write where the files' lock cannot be made, which no administrator could do",
       [&] {
         std::filesystem::remove(root + "/objects/.guard");
         ASSERT_EQ(Host({"user", "bob"}).status, 0);
         std::filesystem::remove(root + "/state/attributes.lock");
         std::filesystem::create_directories(root + "/state/attributes.lock");
       },
       {"data", "set", "Office", "Value", "x"},
       1,
       "ERROR_ACCESS_DENIED (5); cannot create the lock file " + root + "/state/attributes.lock: Is a directory"},
      {"a mistyped --root", [] {}, {"--root", root + "/wrold", "printer", "list"}, 1, "no world at " + root + "/wrold"},
      {"a --root that is a file", [&] { std::ofstream(root + "/a-file") << "x"; },
       {"--root", root + "/a-file", "printer", "list"}, 1,
       "tplxhost: no world at " + root + "/a-file: " + root + "/a-file is a file, not a folder"},
      {"a world created under a file", [] {}, {"--root", root + "/a-file/world", "world", "create"}, 1,
       "tplxhost: cannot create the world at " + root + "/a-file/world: " + root + "/a-file is a file, not a folder"},
  };
  for (const Case& c : cases) {
    c.prepare();
    Result r = Host(c.args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.output;
    EXPECT_TRUE(Contains(r.output, c.message)) << c.name << "\n" << r.output;
    EXPECT_FALSE(Contains(r.output, "is not an administrator")) << c.name << "\n" << r.output;
  }
  EXPECT_FALSE(std::filesystem::exists(root + "/wrold"));
}

// Three demos started at once on one fresh world: each installs over the
// files the others may have loaded, and each finds the sample printer
// either missing (and adds it) or added by another; all of them succeed
// and the world holds the printer once.
TEST(HostWorld, DemosAtOnceOnOneWorldAllSucceed) {
  std::string root = std::filesystem::temp_directory_path().string() + "/tplx-demos-XXXXXX";
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  const std::string host = Quote(std::string(TPLX_BIN_DIR) + "/tplxhost") + " --root " + Quote(root + "/w");
  std::string script;
  for (int i = 0; i < 3; ++i) {
    script += host + " demo >" + Quote(root + "/demo" + std::to_string(i) + ".txt") + " 2>&1 & p" +
              std::to_string(i) + "=$!\n";
  }
  script += "s=0; for p in $p0 $p1 $p2; do wait $p || s=$?; done; exit $s\n";
  Result r = RunShell("bash -c " + Quote(script));
  for (int i = 0; i < 3; ++i) {
    std::ifstream in(root + "/demo" + std::to_string(i) + ".txt");
    r.output += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(r.status, 0) << r.output;
  r = RunShell(host + " printer list");
  EXPECT_EQ(r.status, 0) << r.output;
  size_t first = r.output.find("TPLX Sample");
  EXPECT_NE(first, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("TPLX Sample", first + 1), std::string::npos) << r.output;
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

TEST(HostWorld, WithoutStandinRootTheWorldIsNamed) {
  std::string home = std::filesystem::temp_directory_path().string() + "/tplx-home-XXXXXX";
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  const std::string host = Quote(std::string(TPLX_BIN_DIR) + "/tplxhost");
  const std::string env = "env -u STANDIN_ROOT HOME=" + Quote(home) + " ";
  Result r = RunShell("cd " + Quote(home) + " && " + env + host + " world create");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "STANDIN_ROOT is not set: working on the world at " + home + "/.tplx-world\n"))
      << r.output;

  // In a source tree (a folder with scripts/demo.sh and CMakeLists.txt),
  // from any folder below it, the tree's own world/ is the one used.
  const std::string tree = home + "/src";
  std::filesystem::create_directories(tree + "/scripts");
  std::filesystem::create_directories(tree + "/build/bin");
  std::ofstream(tree + "/scripts/demo.sh") << "#!/usr/bin/env bash\n";
  std::ofstream(tree + "/CMakeLists.txt") << "project(tree)\n";
  const std::string inTree = "cd " + Quote(tree + "/build/bin") + " && " + env + host;
  r = RunShell(inTree + " printer list");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(Contains(r.output, "no world at " + tree + "/world")) << r.output;
  EXPECT_FALSE(std::filesystem::exists(tree + "/world")) << r.output;
  r = RunShell(inTree + " world create");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.rfind("tplxhost: STANDIN_ROOT is not set: working on the world at " + tree +
                               "/world (the source tree's)\n",
                           0),
            0u)
      << r.output;
  r = RunShell(inTree + " install >/dev/null && " + inTree + " printer add Tree >/dev/null && " + inTree +
               " printer list");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "Tree")) << r.output;
  EXPECT_TRUE(std::filesystem::is_directory(tree + "/world/spool")) << r.output;
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
}

}  // namespace
