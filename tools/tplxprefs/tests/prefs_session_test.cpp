// The preferences host's session against a test double of a printer's
// interface DLL (tests/stub): a two-page document sheet and a one-page
// device sheet of compstui. Groups:
// - Preferences: OK hands back the DEVMODE with the typed copies and the
//   report lists the pages with their dialog ids and tab titles, the
//   DEVMODE change and the printer-data value the driver wrote; Cancel
//   answers IDCANCEL with no output file and no store changed; a script
//   that ends with the sheet open is said to have closed it with Cancel.
// - What the sheet met: message boxes with scripted and default answers,
//   the file dialog and the popup menu and what they answered.
// - Steps left after the sheet closed (table): each counted once.
// - Modes: without DM_IN_PROMPT the script is ignored and said to be;
//   --advanced calls the DLL's DrvAdvancedDocumentProperties.
// - Printer properties: the title is null; an administrator's OK writes
//   printer data; a plain user's "Permission" write is refused and shown.
// - Refused writes: one refused again and again is one line with its
//   count (--full lists each); the driver's writes of its bidi flag, its
//   check of the right to write printer data, are left out unless --full.
// - Passwords: an item set to a password shows only as set, in the
//   DEVMODE and in the changes; its text is nowhere in the report.
// - Failures (table): a wrong printer, an unreadable DEVMODE file, a DLL
//   without the export, a failed script step, a disabled combo box:
//   message and exit status.
// - Pictures: one readable PNG file of the page's size per page shown.
// - The command line (table): tplxhost prefs run as a person runs it, its
//   help with the step reference, and the exit status of each outcome.
// - DEVMODE values (table): fields and items set by name, and refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "devmode_text.h"
#include "png_file.h"
#include "prefs_session.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/windows.h"

namespace {

const std::u16string kPrinter = u"Stub";

class PrefsSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::u16string folder = standin::DriverFolder();
    std::string bin = TPLX_BIN_DIR;
    ASSERT_TRUE(standin::InstallModule(bin + "/libtplxprefs_stub_ui.so", folder + u"STUBUI.DLL"));
    ASSERT_TRUE(standin::InstallModule(bin + "/STUBPAGE.DLL", folder + u"STUBPAGE.DLL"));
    standin::DriverSetup driver;
    driver.name = u"Stub Driver";
    driver.driverFile = u"STUBUI.DLL";
    driver.configFile = u"STUBUI.DLL";
    driver.dataFile = u"STUB.XPD";
    ASSERT_TRUE(standin::AddDriver(driver));
    standin::PrinterSetup printer;
    printer.name = kPrinter;
    printer.driver = driver.name;
    ASSERT_TRUE(standin::AddPrinter(printer));
    standin::SetCurrentUser("alice", true);
  }

  // Runs a session with the steps (one text line each); the report and
  // the messages are kept.
  int Run(tplxprefs::SessionOptions options, const std::vector<std::string>& steps) {
    options.printer = options.printer.empty() ? kPrinter : options.printer;
    for (size_t i = 0; i < steps.size(); ++i) {
      std::string error;
      EXPECT_TRUE(tplxprefs::AddStepText(steps[i], static_cast<int>(i + 1), &options, &error)) << error;
    }
    std::ostringstream out, err;
    int status = tplxprefs::RunSession(options, out, err);
    report_ = out.str();
    messages_ = err.str();
    return status;
  }

  bool Says(const std::string& part) const { return report_.find(part) != std::string::npos; }

  DWORD PrinterData(const char16_t* name) {
    HANDLE h = nullptr;
    std::u16string printer = kPrinter;
    EXPECT_TRUE(OpenPrinterW(printer.data(), &h, nullptr));
    DWORD value = 0, type = 0, needed = 0;
    DWORD rc = GetPrinterDataW(h, name, &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed);
    ClosePrinter(h);
    return rc == ERROR_SUCCESS ? value : 0xFFFFFFFFu;
  }

  std::string Temp(const std::string& name) const { return world_.root() + "/" + name; }

  standin::TempWorld world_;
  std::string report_;
  std::string messages_;
};

TEST_F(PrefsSessionTest, OkHandsBackTheTypedCopiesAndReportsEveryChange) {
  tplxprefs::SessionOptions options;
  options.outFile = Temp("out.dm");
  EXPECT_EQ(Run(options, {"type 1001 \"3\"", "ok"}), tplxprefs::kExitAnswered) << messages_;
  EXPECT_TRUE(Says("answer: IDOK (1)")) << report_;
  EXPECT_TRUE(Says("sheet: title \"Stub\", header flags 0x0006, icon 64082")) << report_;
  EXPECT_TRUE(Says("  1. dialog 101 \"General\" (opened)\n  2. dialog 102 \"Paper\"\n")) << report_;
  EXPECT_TRUE(Says("script: every step ran")) << report_;
  EXPECT_TRUE(Says("output DEVMODE (1236 bytes):\n  dmDeviceName \"Stub\"")) << report_;
  EXPECT_TRUE(Says(" DEVMODE (the printer's default to the output):\n  dmCopies: 1 -> 3\n")) << report_;
  EXPECT_TRUE(Says(" printer data:\n  + \"StubCopies\": dword 3\n")) << report_;
  EXPECT_EQ(PrinterData(u"StubCopies"), 3u);
  std::ifstream written(options.outFile, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 1236u);
  SHORT copies = 0;
  std::memcpy(&copies, bytes.data() + offsetof(DEVMODEW, dmCopies), sizeof copies);
  EXPECT_EQ(copies, 3);
}

TEST_F(PrefsSessionTest, CancelHandsBackNothingAndChangesNoStore) {
  tplxprefs::SessionOptions options;
  options.outFile = Temp("out.dm");
  EXPECT_EQ(Run(options, {"type 1001 \"3\"", "cancel"}), tplxprefs::kExitAnswered) << messages_;
  EXPECT_TRUE(Says("answer: IDCANCEL (2)")) << report_;
  EXPECT_TRUE(Says("output DEVMODE: none")) << report_;
  EXPECT_TRUE(Says("changed settings:\n none\n")) << report_;
  EXPECT_FALSE(std::filesystem::exists(options.outFile));
  EXPECT_EQ(PrinterData(u"StubCopies"), 0xFFFFFFFFu);
}

TEST_F(PrefsSessionTest, AScriptThatEndsWithTheSheetOpenClosesItWithCancel) {
  EXPECT_EQ(Run({}, {"page 2", "check 1101"}), tplxprefs::kExitAnswered) << messages_;
  EXPECT_TRUE(Says("answer: IDCANCEL (2)")) << report_;
  EXPECT_TRUE(Says("  2. dialog 102 \"Paper\" (opened)")) << report_;
  EXPECT_TRUE(Says("script: ended without ok or cancel: the sheet was closed with Cancel")) << report_;
}

// Steps after the one that closed the sheet are counted once each.
TEST_F(PrefsSessionTest, StepsLeftAfterTheSheetClosedAreCountedOnce) {
  struct Case {
    std::vector<std::string> steps;
    const char* says;
  } cases[] = {
      {{"ok", "page 2"}, "script: the sheet closed with 1 step(s) not run"},
      {{"ok", "page 2", "check 1101", "ok"}, "script: the sheet closed with 3 step(s) not run"},
      {{"page 2", "ok"}, "script: every step ran"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run({}, c.steps), tplxprefs::kExitAnswered) << messages_;
    EXPECT_TRUE(Says(c.says)) << c.says << "\n" << report_;
  }
}

TEST_F(PrefsSessionTest, ReportsTheBoxesDialogsAndMenusTheSheetMet) {
  EXPECT_EQ(Run({}, {"answer NO", "click 1002", "click 1002", "click 1003", "file \"C:\\\\a.txt\"", "menu 40002",
                     "click 1004", "click 1004", "ok"}),
            tplxprefs::kExitAnswered)
      << messages_;
  EXPECT_TRUE(Says("message boxes:\n"
                   "  1. caption \"Stub\", text \"Keep the change?\", style 0x00000034, answered IDNO (7, scripted)\n"
                   "  2. caption \"Stub\", text \"Keep the change?\", style 0x00000034, answered IDYES (6, default)\n"))
      << report_;
  EXPECT_TRUE(Says("file dialogs:\n  open \"Choose a file\": chose \"C:\\a.txt\"\n")) << report_;
  EXPECT_TRUE(Says("menus:\n  popup of 2 item(s): command 40002 (scripted)\n  popup of 2 item(s): dismissed (no step chose)\n"))
      << report_;
}

TEST_F(PrefsSessionTest, WithoutPromptTheScriptIsIgnoredAndSaidToBe) {
  tplxprefs::SessionOptions options;
  options.mode = DM_IN_BUFFER | DM_OUT_BUFFER;
  options.sets = {{"dmCopies", "4"}};
  EXPECT_EQ(Run(options, {"ok"}), tplxprefs::kExitAnswered) << messages_;
  EXPECT_TRUE(Says("fMode 0x0000000A (DM_OUT_BUFFER | DM_IN_BUFFER)")) << report_;
  EXPECT_TRUE(Says("note: without DM_IN_PROMPT no user interface runs: the script is ignored")) << report_;
  EXPECT_TRUE(Says("answer: IDOK (1)")) << report_;
  EXPECT_TRUE(Says("pages: none shown")) << report_;
  EXPECT_TRUE(Says("  dmCopies 4\n")) << report_;
}

TEST_F(PrefsSessionTest, AdvancedCallsTheDllsOwnEntry) {
  tplxprefs::SessionOptions options;
  options.call = tplxprefs::SessionCall::Advanced;
  EXPECT_EQ(Run(options, {"ok"}), tplxprefs::kExitAnswered) << messages_;
  EXPECT_TRUE(Says("DrvAdvancedDocumentProperties")) << report_;
  EXPECT_TRUE(Says("answer: TRUE (1)")) << report_;
  EXPECT_TRUE(Says("output DEVMODE (1236 bytes)")) << report_;
}

TEST_F(PrefsSessionTest, PropertiesAsAnAdministratorWriteAndAsAPlainUserAreRefused) {
  tplxprefs::SessionOptions options;
  options.call = tplxprefs::SessionCall::PrinterProperties;
  EXPECT_EQ(Run(options, {"ok"}), tplxprefs::kExitAnswered) << messages_;
  EXPECT_TRUE(Says("answer: TRUE (1)")) << report_;
  EXPECT_TRUE(Says("sheet: title null (no printer name in the header)")) << report_;
  EXPECT_TRUE(Says("  1. dialog 201 \"Device\" (opened)")) << report_;
  EXPECT_TRUE(Says("  + \"StubDevice\": dword 1")) << report_;
  EXPECT_TRUE(Says("  + \"Permission\": dword 1")) << report_;

  // Every write of the printer's data refused: the run failed, and says
  // why.
  standin::SetCurrentUser("bob", false);
  EXPECT_EQ(Run(options, {"ok"}), tplxprefs::kExitRefused) << messages_;
  EXPECT_NE(messages_.find("every write to the printer's data was refused (ERROR_ACCESS_DENIED (5)): the current "
                           "user 'bob' is not an administrator"),
            std::string::npos)
      << messages_;
  EXPECT_TRUE(Says(" writes the stand-in refused:\n  printer data \"Stub\" \"Permission\": ERROR_ACCESS_DENIED (5) (the "
                   "driver's check whether this user may change the printer)\n"))
      << report_;
  EXPECT_TRUE(Says("printer data \"Stub\" \"StubDevice\": ERROR_ACCESS_DENIED (5)")) << report_;
  EXPECT_FALSE(Says(" printer data:\n")) << report_;

  // A cancelled sheet was not for storing: the driver's answer, status 0,
  // though its writes were refused as well.
  messages_.clear();
  EXPECT_EQ(Run(options, {"cancel"}), tplxprefs::kExitAnswered) << messages_;
  EXPECT_EQ(messages_.find("every write to the printer's data was refused"), std::string::npos) << messages_;
}

// A step of these tests: writes the printer-data value named, as REG_DWORD
// 1, through a handle that may only read, which the stand-in refuses.
bool RunReadOnlyWriteStep(const standin::UiStep& step, std::string* error) {
  HANDLE h = nullptr;
  std::u16string printer = kPrinter;
  PRINTER_DEFAULTSW read{nullptr, nullptr, PRINTER_READ};
  if (!OpenPrinterW(printer.data(), &h, &read)) {
    *error = "cannot open the printer";
    return false;
  }
  std::u16string name(step.args[0].begin(), step.args[0].end());
  DWORD one = 1;
  SetPrinterDataW(h, name.c_str(), REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof one);
  ClosePrinter(h);
  return true;
}

// Refused writes: one refused again and again is one line with its count
// (--full lists each); the driver's bidi flag written to learn whether the
// user may write the printer's data is no setting lost, left out unless
// --full, where it is marked.
TEST_F(PrefsSessionTest, RefusedWritesAreFoldedAndTheDriversRightsCheckLeftOut) {
  static const bool registered = standin::RegisterUiStep({"write-read-only", 1, 1, RunReadOnlyWriteStep});
  ASSERT_TRUE(registered);
  const std::vector<std::string> steps = {"write-read-only Setting", "write-read-only Setting",
                                          "write-read-only BidiFlag", "ok"};
  EXPECT_EQ(Run({}, steps), tplxprefs::kExitAnswered) << messages_;
  EXPECT_TRUE(Says(" writes the stand-in refused:\n"
                   "  printer data \"Stub\" \"Setting\": ERROR_ACCESS_DENIED (5), 2 times (--full lists each)\n"))
      << report_;
  EXPECT_FALSE(Says("BidiFlag")) << report_;

  tplxprefs::SessionOptions full;
  full.full = true;
  EXPECT_EQ(Run(full, steps), tplxprefs::kExitAnswered) << messages_;
  EXPECT_TRUE(Says(" writes the stand-in refused:\n"
                   "  printer data \"Stub\" \"Setting\": ERROR_ACCESS_DENIED (5)\n"
                   "  printer data \"Stub\" \"Setting\": ERROR_ACCESS_DENIED (5)\n"
                   "  printer data \"Stub\" \"BidiFlag\": ERROR_ACCESS_DENIED (5) (the driver's check whether this "
                   "user may write the printer's data)\n"))
      << report_;

  // The check alone changes nothing.
  EXPECT_EQ(Run({}, {"write-read-only BidiFlag", "cancel"}), tplxprefs::kExitAnswered) << messages_;
  EXPECT_TRUE(Says("changed settings:\n none\n")) << report_;
}

TEST_F(PrefsSessionTest, PasswordItemsShowOnlyAsSet) {
  tplxprefs::SessionOptions options;
  options.sets = {{"xdmJOBPassword", "1234"}};
  EXPECT_EQ(Run(options, {"ok"}), tplxprefs::kExitAnswered) << messages_;
  EXPECT_TRUE(Says("  xdmJOBPassword set\n")) << report_;
  EXPECT_TRUE(Says("  xdmStoredPassword empty\n")) << report_;
  EXPECT_TRUE(Says("input DEVMODE: the printer's default, with\n  xdmJOBPassword: empty -> set\n")) << report_;
  EXPECT_TRUE(Says(" DEVMODE (the printer's default to the output):\n  xdmJOBPassword: empty -> set\n")) << report_;
  EXPECT_EQ(report_.find("1234"), std::string::npos) << report_;
  EXPECT_EQ(messages_.find("1234"), std::string::npos) << messages_;
}

TEST_F(PrefsSessionTest, FailuresSayWhatAndExitWithTheirStatus) {
  {
    std::ofstream bad(Temp("short.dm"), std::ios::binary);
    bad << "short";
  }
  standin::DriverSetup bare;
  bare.name = u"Bare Driver";
  bare.driverFile = u"STUBPAGE.DLL";
  bare.configFile = u"STUBPAGE.DLL";
  bare.dataFile = u"STUB.XPD";
  ASSERT_TRUE(standin::AddDriver(bare));
  standin::PrinterSetup printer;
  printer.name = u"Bare";
  printer.driver = bare.name;
  ASSERT_TRUE(standin::AddPrinter(printer));
  struct Case {
    const char* name;
    std::u16string printer;
    std::string inFile;
    std::vector<std::string> steps;
    int status;
    const char* message;
  } cases[] = {
      {"wrong printer", u"Nobody", "", {"ok"}, tplxprefs::kExitUsage, "no printer \"Nobody\" in this world"},
      {"unreadable DEVMODE file", kPrinter, Temp("short.dm"), {"ok"}, tplxprefs::kExitUsage,
       "is not a DEVMODE: 5 bytes, a DEVMODE has at least 76"},
      {"missing DEVMODE file", kPrinter, Temp("none.dm"), {"ok"}, tplxprefs::kExitUsage, "none.dm"},
      {"DLL without the export", u"Bare", "", {"ok"}, tplxprefs::kExitNotCalled, "has no export DrvDocumentProperties"},
      {"control not on the page", kPrinter, "", {"type 4711 \"3\""}, tplxprefs::kExitUsage,
       "--step:1: no control 4711 in the active dialog"},
      {"answer the box does not offer", kPrinter, "", {"answer RETRY", "click 1002"}, tplxprefs::kExitUsage,
       "--step:1: the message box \"Keep the change?\" has no RETRY button"},
      {"a disabled combo box", kPrinter, "", {"page 2", "select 1102 1"}, tplxprefs::kExitUsage,
       "--step:2: 1102 is disabled"},
  };
  for (const Case& c : cases) {
    tplxprefs::SessionOptions options;
    options.printer = c.printer;
    options.inFile = c.inFile;
    EXPECT_EQ(Run(options, c.steps), c.status) << c.name << "\n" << report_ << messages_;
    EXPECT_NE(messages_.find(c.message), std::string::npos) << c.name << ": " << messages_;
  }
}

TEST_F(PrefsSessionTest, UnknownStepsAreRefusedWhereTheyAre) {
  tplxprefs::SessionOptions options;
  std::string error;
  EXPECT_FALSE(tplxprefs::AddStepText("frobnicate 3", 2, &options, &error));
  EXPECT_EQ(error, "--step:2: unknown step \"frobnicate\"");
  std::string script = Temp("bad.ui");
  {
    std::ofstream file(script);
    file << "# a comment\nok\nok 3\n";
  }
  EXPECT_FALSE(tplxprefs::AddScriptFile(script, &options, &error));
  EXPECT_EQ(error, script + ":3: wrong number of words for ok");
}

TEST_F(PrefsSessionTest, PicturesOfEachPageShownAreReadablePngFilesOfItsSize) {
  tplxprefs::SessionOptions options;
  options.imagesDir = Temp("pictures");
  // Pictures of an earlier session's pages go; other files stay.
  std::filesystem::create_directories(options.imagesDir);
  std::ofstream(options.imagesDir + "/page-3-103.png") << "old";
  std::ofstream(options.imagesDir + "/notes.txt") << "mine";
  EXPECT_EQ(Run(options, {"page 2", "ok"}), tplxprefs::kExitAnswered) << messages_;
  EXPECT_FALSE(std::filesystem::exists(options.imagesDir + "/page-3-103.png"));
  EXPECT_TRUE(std::filesystem::exists(options.imagesDir + "/notes.txt"));
  for (const char* name : {"page-1-101.png", "page-2-102.png"}) {
    tplxrender::Picture picture;
    std::string error;
    ASSERT_TRUE(tplxrender::ReadPng(options.imagesDir + "/" + name, &picture, &error)) << name << ": " << error;
    EXPECT_GT(picture.width, 0);
    EXPECT_GT(picture.height, 0);
    EXPECT_TRUE(Says(std::string(name) + " (" + std::to_string(picture.width) + " x " +
                     std::to_string(picture.height) + ")"))
        << report_;
  }
}

TEST_F(PrefsSessionTest, TheCommandLineAnswersWithItsExitStatus) {
  struct Case {
    const char* name;
    std::string args;
    int status;
    const char* output;
  } cases[] = {
      {"help", "prefs --help", 0, "  dump                              print the window tree"},
      {"OK", "prefs --printer Stub --set dmCopies=2 --step ok", 0, "  dmCopies 2\n"},
      {"properties", "props --printer Stub --step cancel", 0, "answer: FALSE (0)"},
      {"unknown step", "prefs --printer Stub --step frob", 1, "--step:1: unknown step \"frob\""},
      {"wrong printer", "prefs --printer Nobody --step ok", 1, "no printer \"Nobody\""},
      {"bad --set", "prefs --printer Stub --set dmCopies", 1, "--set wants FIELD=VALUE"},
      {"DEVMODE options for properties", "props --printer Stub --in x.dm", 1, "unknown argument '--in'"},
  };
  for (const Case& c : cases) {
    std::string command = std::string(TPLX_BIN_DIR) + "/tplxhost --root '" + world_.root() + "' " + c.args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) output.append(buffer, n);
    int status = pclose(p);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << c.name << "\n" << output;
    EXPECT_NE(output.find(c.output), std::string::npos) << c.name << "\n" << output;
  }
}

TEST(DevmodeText, ValuesAreSetByNameOrRefused) {
  std::vector<uint8_t> dm(1236, 0);
  uint16_t size = 220, extra = 1016;
  std::memcpy(dm.data() + offsetof(DEVMODEW, dmSize), &size, 2);
  std::memcpy(dm.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, 2);
  std::memcpy(dm.data() + 220, "TPLX", 4);
  struct Case {
    const char* name;
    const char* value;
    bool ok;
    const char* shown;  // "NAME TEXT" expected in the description, when set
  } cases[] = {
      {"dmCopies", "3", true, "dmCopies 3"},
      {"DMORIENTATION", "2", true, "dmOrientation 2"},
      {"dmFormName", "Letter", true, "dmFormName \"Letter\""},
      {"dmCopies", "70000", false, nullptr},
      {"dmCopies", "three", false, nullptr},
      {"dmNoSuchField", "1", false, nullptr},
      {"xdmJOBPassword", "123456789", false, nullptr},  // 8 bytes at most
      {"xdmJOBPassword", "9876", true, "xdmJOBPassword set"},
      {"207", "", true, "xdmJOBPassword empty"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(tplxprefs::SetDevmodeValue(&dm, c.name, c.value, &error), c.ok) << c.name << "=" << c.value;
    EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
    if (c.shown == nullptr) continue;
    std::string note;
    bool found = false;
    for (const tplxprefs::DevmodeValue& v : tplxprefs::DescribeDevmode(dm, &note)) {
      found = found || v.name + " " + v.text == c.shown;
    }
    EXPECT_TRUE(found) << c.shown;
  }
  DWORD fields = 0;
  std::memcpy(&fields, dm.data() + offsetof(DEVMODEW, dmFields), 4);
  EXPECT_EQ(fields, DM_COPIES | DM_ORIENTATION | DM_FORMNAME);
}

TEST(DevmodeText, MalformedDevmodesAreRefusedAndForeignPrivatePartsNotDecoded) {
  struct Case {
    const char* name;
    size_t bytes;
    uint16_t size;
    uint16_t extra;
    bool ok;
  } cases[] = {
      {"shorter than the fields", 40, 220, 0, false},
      {"dmSize too small", 300, 20, 0, false},
      {"private part past the end", 300, 220, 200, false},
      {"public only", 220, 220, 0, true},
      {"foreign private part", 236, 220, 16, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> dm(c.bytes, 0);
    if (c.bytes >= 72) {
      std::memcpy(dm.data() + offsetof(DEVMODEW, dmSize), &c.size, 2);
      std::memcpy(dm.data() + offsetof(DEVMODEW, dmDriverExtra), &c.extra, 2);
    }
    std::string error;
    EXPECT_EQ(tplxprefs::CheckDevmode(&dm, &error), c.ok) << c.name;
    if (!c.ok) continue;
    std::string note;
    std::vector<tplxprefs::DevmodeValue> values = tplxprefs::DescribeDevmode(dm, &note);
    EXPECT_EQ(values.back().name, "dmPanningHeight") << c.name;
    EXPECT_EQ(note, c.extra == 0 ? "no private part" : "16 private bytes, not this driver's") << c.name;
    std::string setError;
    EXPECT_FALSE(tplxprefs::SetDevmodeValue(&dm, "xdmJOBPassword", "1", &setError)) << c.name;
  }
}

}  // namespace
