// The tplxinspect program, run as a new user would run it:
// - --help explains the output format and the exit statuses.
// - A missing file gives a clear message and exit status 2; so does an
//   unknown option.
// - A stream with errors exits with 1 and lists them; the password of the
//   job header is masked, and shown with --show-secrets.
// - --summary counts blocks and records and lists the findings.
// - Hostile files (table): a folder, an endless device and a missing file
//   cannot be read (exit status 2); an empty file, a program and a page
//   script are not TPLX streams (exit status 1); each says so on stderr,
//   lists nothing, and raw bytes of a name are escaped.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "sample_stream.h"

namespace {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

class InspectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/tplxinspect_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }

  std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  RunResult Run(const std::string& args) {
    const std::string out = dir_ + "/out.txt";
    const std::string err = dir_ + "/err.txt";
    const std::string command =
        std::string(TPLX_BIN_DIR) + "/tplxinspect " + args + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }

  std::string dir_;
};

TEST_F(InspectTest, HelpExplainsTheOutput) {
  const RunResult r = Run("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* part : {"usage: tplxinspect", "key=value", "--summary", "--rows", "--glyphs", "--show-secrets",
                           "Raw segments", "exit status 1", "exit status 2", "sixteenths"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
}

TEST_F(InspectTest, MissingFileAndBadOptions) {
  RunResult r = Run("'" + dir_ + "/no-such-stream.bin'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tplxinspect: cannot open '" + dir_ + "/no-such-stream.bin': No such file or directory\n");

  r = Run("--frobnicate x");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown option '--frobnicate'"), std::string::npos);

  r = Run("");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no file given"), std::string::npos);
}

TEST_F(InspectTest, ErrorsExitWithOneAndSecretsStayMasked) {
  const std::string path = Write("sample.bin", tplxtest::SampleStream());
  RunResult r = Run("'" + path + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("error offset=2108 message=\"unknown opcode 0x7E"), std::string::npos);
  EXPECT_NE(r.out.find("JOBPASSWORD = \\\"***\\\""), std::string::npos);
  EXPECT_EQ(r.out.find("\\\"1234\\\""), std::string::npos);

  r = Run("--show-secrets '" + path + "'");
  EXPECT_NE(r.out.find("JOBPASSWORD = \\\"1234\\\""), std::string::npos);

  r = Run("--summary '" + path + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("stream size=2135 blocks=12 records=23 raw=1 pages=2\n"), std::string::npos);
  EXPECT_NE(r.out.find("end errors=1 warnings=1\n"), std::string::npos);
}

TEST_F(InspectTest, CleanStreamExitsWithZero) {
  const std::vector<uint8_t> page = tplxtest::Join({tplxtest::PageStartRecord(), tplxtest::PageEndRecord()});
  const std::string path = Write(
      "clean.bin", tplxtest::Join({tplxtest::Block(0xF4, {}), tplxtest::Block(0xF0, {}), tplxtest::Block(0xF5, page),
                                   tplxtest::Block(0xF1, {})}));
  const RunResult r = Run("'" + path + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("end errors=0 warnings=0\n"), std::string::npos);
}

TEST_F(InspectTest, HostileFilesAreRefusedWithWhatTheyAre) {
  const std::string empty = Write("empty.bin", {});
  const std::string program = Write("program.bin", {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0});
  const std::string script = Write("page.script", {'p', 'a', 'g', 'e', '\n', 'e', 'n', 'd', 'p', 'a', 'g', 'e', '\n'});
  const std::string oddName = Write("odd\x1b[2J.bin", {});
  struct Case {
    const char* name;
    std::string path;
    int status;
    std::string message;
  } cases[] = {
      {"a folder", dir_, 2, "tplxinspect: cannot open '" + dir_ + "': it is a folder, not a regular file\n"},
      {"an endless device", "/dev/zero", 2, "tplxinspect: cannot open '/dev/zero': it is a device, not a regular file\n"},
      {"a missing file", dir_ + "/none.bin", 2,
       "tplxinspect: cannot open '" + dir_ + "/none.bin': No such file or directory\n"},
      {"an empty file", empty, 1, "tplxinspect: '" + empty + "' is not a TPLX stream: it is empty\n"},
      {"a program", program, 1, "tplxinspect: '" + program + "' is not a TPLX stream: no block header in its 18 bytes\n"},
      {"a page script", script, 1, "tplxinspect: '" + script + "' is not a TPLX stream: no block header in its 13 bytes\n"},
      {"a name with control bytes", oddName, 1,
       "tplxinspect: '" + dir_ + "/odd\\x1B[2J.bin' is not a TPLX stream: it is empty\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = Run("'" + c.path + "'");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
  }
}

}  // namespace
