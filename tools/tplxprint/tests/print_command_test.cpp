// `tplxhost print`, run as a separate process the way a person runs it, on
// a world with the recording stub driver. Groups:
// - NewUser: the minimal script of `print --help`, printed as it stands,
//   lists the calls into the driver and names the job; with the stub's
//   output on, --out copies the stream and --show decodes it; a copy that
//   cannot be written says why.
// - Failures: a wrong printer (by any letters), a printer name in two
//   words, a --time on a day the month lacks, an unreadable script, a
//   fault in the script, a missing bitmap file and a setting item given a
//   value of the wrong form each give a clear message and exit status 1.
// - Failures: an --out that is the script, by any path, or a file the
//   script reads is refused and the input stays whole.
// - Failures (table): an --out that is a folder or lies in a missing one,
//   and a --render that is a file, are refused before the job is printed.
// - HostileScripts (table): a folder, an endless device, an empty file, a
//   binary, a missing file and a line of raw control bytes as the script:
//   exit status 1 with what is wrong, raw bytes escaped, and nothing
//   printed (no job, no --out file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "print_world.h"
#include "support/host_process.h"

namespace {

using printtest::PrintWorld;

using Result = hostprocess::Outcome;

Result Host(const std::string& root, const std::vector<std::string>& args) {
  return hostprocess::RunProgram("tplxhost", "--root", root, args);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The script printed under "A minimal script:" in the help, without its
// indent.
std::string MinimalScript(const std::string& help) {
  std::istringstream in(help);
  std::string line;
  while (std::getline(in, line) && line != "A minimal script:") {
  }
  std::getline(in, line);  // the blank line
  std::string script;
  while (std::getline(in, line) && !line.empty()) script += line.substr(2) + "\n";
  return script;
}

std::string WriteScript(const std::string& folder, const std::string& text) {
  std::string path = folder + "/test.script";
  std::ofstream(path) << text;
  return path;
}

TEST(NewUser, TheHelpsScriptPrintsAndListsTheCalls) {
  PrintWorld world;
  Result help = Host(world.root(), {"print", "--help"});
  EXPECT_EQ(help.status, 0);
  std::string script = MinimalScript(help.output);
  ASSERT_TRUE(Contains(script, "page\n")) << help.output;
  std::string path = WriteScript(world.root(), script);
  Result r = Host(world.root(), {"print", "--printer", "Stub", "--script", path});
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* call : {"  DrvEnableDriver version=0x30000", "  DrvStartDoc name=\"Hello\"", "  DrvBitBlt",
                           "  DrvTextOut", "  DrvSendPage -> TRUE", "  DrvDisableDriver"}) {
    EXPECT_TRUE(Contains(r.output, call)) << call << "\n" << r.output;
  }
  EXPECT_TRUE(Contains(r.output, "printed 1 page(s) as job ")) << r.output;
}

TEST(NewUser, OutCopiesAndShowDecodesTheStream) {
  PrintWorld world;
  world.Set(u"Output", u"1");
  std::string path = WriteScript(world.root(), "printer \"Stub\"\npage\nendpage\npage\nendpage\n");
  std::string out = world.root() + "/job.tplx";
  Result r = Host(world.root(), {"print", "--script", path, "--out", out, "--show"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "stream copied to " + out)) << r.output;
  EXPECT_TRUE(std::filesystem::file_size(out) > 0);
  EXPECT_TRUE(Contains(r.output, "text=\"@PJL SET PAGE = 2 \" end=CRLF")) << r.output;
  EXPECT_TRUE(Contains(r.output, "end errors=0")) << r.output;
  // A copy that cannot be written says why, before anything is printed.
  r = Host(world.root(), {"print", "--script", path, "--out", world.root()});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(Contains(r.output, "tplxhost: --out " + world.root() + " is a folder: give a file")) << r.output;
  EXPECT_FALSE(Contains(r.output, "printed ")) << r.output;
}

// An --out or --render that cannot take what it asks for is refused before
// the job is printed: no job reaches the spool folder.
TEST(Failures, AnOutOrRenderThatCannotBeWrittenIsRefusedBeforePrinting) {
  PrintWorld world;
  world.Set(u"Output", u"1");
  std::string path = WriteScript(world.root(), "printer \"Stub\"\npage\nendpage\n");
  const std::string file = world.root() + "/plain.txt";
  std::ofstream(file) << "text";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {"--out a folder", {"--out", world.root()}, "--out " + world.root() + " is a folder: give a file"},
      {"--out in a missing folder", {"--out", "/nonexistent/x"}, "--out /nonexistent/x: the folder /nonexistent does not exist"},
      {"--out under a file", {"--out", file + "/x"}, "--out " + file + "/x: " + file + " is a file, not a folder"},
      {"--render a file", {"--render", file}, "--render " + file + " is not a folder: give a folder for the page pictures"},
      {"--render under a file", {"--render", file + "/pages"}, "--render " + file + "/pages: a file stands in its path"},
  };
  const std::filesystem::path spool = world.root() + "/drives/c/spool/out";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"print", "--script", path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Host(world.root(), args);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, "tplxhost: " + c.message)) << r.output;
    EXPECT_FALSE(Contains(r.output, "printed ")) << r.output;
    EXPECT_FALSE(Contains(r.output, "Invalid argument")) << r.output;
    std::error_code ec;
    EXPECT_TRUE(!std::filesystem::exists(spool, ec) || std::filesystem::is_empty(spool, ec)) << spool;
  }
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "text");
}

// An --out that is one of the run's inputs (by another path too) is
// refused before anything is printed; the input stays as it was.
TEST(Failures, AnOutThatIsAnInputOfTheRunIsRefused) {
  PrintWorld world;
  world.Set(u"Output", u"1");
  const std::string folder = world.root() + "/inputs";
  std::filesystem::create_directories(folder);
  const std::string script = folder + "/job.script";
  const std::string text = "printer \"Stub\"\nicm create file \"printer.icc\"\npage\nendpage\n";
  std::ofstream(script) << text;
  std::ofstream(folder + "/printer.icc") << "profile";
  std::filesystem::create_symlink(script, folder + "/link.script");
  struct Case {
    const char* name;
    std::string out;
    std::string message;
  };
  const Case cases[] = {
      {"the script", script, "--out " + script + " is the script of this run: "},
      {"the script by another path", folder + "/../inputs/./job.script", " is the script of this run: "},
      {"the script by a link", folder + "/link.script", " is the script of this run: "},
      {"a file the script reads", folder + "/printer.icc", " is the file '" + folder + "/printer.icc' the script reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Host(world.root(), {"print", "--script", script, "--out", c.out});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, c.message)) << r.output;
    EXPECT_FALSE(Contains(r.output, "printed ")) << r.output;
    std::ifstream in(script);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), text);
  }
}

TEST(Failures, ClearMessagesAndExitStatusOne) {
  PrintWorld world;
  std::string good = WriteScript(world.root(), "page\nendpage\n");
  std::string bad = world.root() + "/bad.script";
  std::ofstream(bad) << "page\n  fil 0 0 1 1\nendpage\n";
  std::string noBitmap = world.root() + "/nobitmap.script";
  std::ofstream(noBitmap) << "bitmap logo file \"logo.bmp\"\n";
  // A number for a block item and a text for a number item.
  std::string numberToBlock = world.root() + "/block.script";
  std::ofstream(numberToBlock) << "item 724 1\npage\nendpage\n";
  std::string textToNumber = world.root() + "/number.script";
  std::ofstream(textToNumber) << "item 8 \"A4\"\npage\nendpage\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {"wrong printer", {"print", "--printer", "Nobody", "--script", good},
       "tplxhost: no printer 'Nobody' in this world (tplxhost printer list shows the printers)"},
      {"wrong printer beyond ASCII", {"print", "--printer", "N\xC3\xB6" "body", "--script", good},
       "tplxhost: no printer 'N\xC3\xB6" "body' in this world"},
      {"a printer name in two words", {"print", "--printer", "TPLX", "Sample", "--script", good},
       "tplxhost: unexpected argument 'Sample' (a printer name or path with blanks goes in quotes"},
      {"no printer", {"print", "--script", good}, "no printer (give --printer or a 'printer' statement)"},
      {"unreadable script", {"print", "--printer", "Stub", "--script", world.root() + "/none.script"},
       "cannot read the script (No such file or directory)"},
      {"unknown statement", {"print", "--printer", "Stub", "--script", bad}, bad + ":2: unknown statement 'fil'"},
      {"missing bitmap file", {"print", "--printer", "Stub", "--script", noBitmap},
       noBitmap + ":1: cannot read the bitmap file 'logo.bmp'"},
      {"number to a block item", {"print", "--printer", "Stub", "--script", numberToBlock},
       numberToBlock + ":1: setting item 724 takes no number"},
      {"text to a number item", {"print", "--printer", "Stub", "--script", textToNumber},
       textToNumber + ":1: setting item 8 takes no text"},
      {"no script", {"print", "--printer", "Stub"}, "usage: tplxhost print"},
      {"a day the month lacks", {"print", "--printer", "Stub", "--script", good, "--time", "2026-02-30T10:00:00"},
       "tplxhost: --time wants YYYY-MM-DDTHH:MM:SS, not 2026-02-30T10:00:00"},
      {"a leap day of a common year", {"print", "--printer", "Stub", "--script", good, "--time", "2025-02-29T10:00:00"},
       "tplxhost: --time wants YYYY-MM-DDTHH:MM:SS, not 2025-02-29T10:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Host(world.root(), c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.output, c.message)) << r.output;
  }
}

TEST(HostileScripts, AreRefusedAndNothingIsPrinted) {
  PrintWorld world;
  world.Set(u"Output", u"1");
  const std::string folder = world.root() + "/inputs";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/empty.script").close();
  std::ofstream(folder + "/comments.script") << "# only a comment\nprinter \"Stub\"\n";
  {
    std::ofstream binary(folder + "/binary.script", std::ios::binary);
    binary.write("\x7f" "ELF\x02\x01\x01\0\0\0\n\x1b[2J", 15);
  }
  std::ofstream(folder + "/control.script") << "page\n\x1b]0;owned\x07 1 2\nendpage\n";
  const std::string out = world.root() + "/job.tplx";
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"a folder", folder, {"cannot read the script (it is a folder, not a regular file)"}},
      {"an endless device", "/dev/zero", {"/dev/zero: cannot read the script (it is a device, not a regular file)"}},
      {"an empty file", folder + "/empty.script", {"nothing to print: the script has no page"}},
      {"only set-up statements", folder + "/comments.script", {"nothing to print: the script has no page"}},
      {"a binary", folder + "/binary.script", {"binary.script:1: a NUL byte: this is binary data, not a page script"}},
      {"raw control bytes", folder + "/control.script", {"control.script:2: unknown statement '\\x1B]0;owned\\x07'"}},
      {"a missing file", folder + "/none.script", {"none.script: cannot read the script (No such file or directory)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Host(world.root(), {"print", "--printer", "Stub", "--script", c.script, "--out", out});
    EXPECT_EQ(r.status, 1);
    for (const std::string& m : c.messages) EXPECT_TRUE(Contains(r.output, m)) << r.output;
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(out));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(world.root() + "/drives/c/spool/out", ec))
      EXPECT_EQ(entry.path().filename().string().rfind("job-", 0), std::string::npos) << entry.path();
  }
}

}  // namespace
