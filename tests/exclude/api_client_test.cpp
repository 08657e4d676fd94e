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
//   inputs of the ids that take one reach their fields.
// - Script lines: words split at blanks, double quotes around a word with
//   blanks (the printer of exc-open, the line of exc-update), comments;
//   an open quote is refused.
#include <gtest/gtest.h>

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
  std::string Run(const std::vector<std::string>& words, int expected = 0) {
    std::ostringstream out;
    EXPECT_EQ(tplxapi::RunCommand(&session_, words, out), expected);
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
  std::string noInput = Run({"drv-devmode-ex", "8"});
  EXPECT_NE(noInput.find("TPLXDrvGetDevmodeEx(8) -> -1"), std::string::npos) << noInput;
  EXPECT_NE(Run({"drv-lasterror"}).find("-> 5"), std::string::npos);

  std::filesystem::resize_file(file_, 600);
  EXPECT_NE(Run({"drv-devmode-ex", "8", file_}, 2).find("cannot read"), std::string::npos);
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
                           "TPLXDrvGetCaps(CAPS_ALLFREE (2147483650)) -> 1 "})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // A list is counted, fetched and printed entry by entry.
  Run({"drv-init", "1", "19"});
  std::string sources = Run({"drv-caps", "CAPS_PAPERSOURCENAMES"});
  EXPECT_NE(sources.find("TPLXDrvGetCaps(CAPS_PAPERSOURCENAMES (3), count) -> 4 "), std::string::npos) << sources;
  EXPECT_NE(sources.find("    [3] \""), std::string::npos) << sources;
  EXPECT_NE(Run({"drv-caps", "CAPS_ALLFREE"}).find("-> -1 "), std::string::npos);
}

TEST_F(ApiClient, SetStatusFromFieldsPrintsTheChangedItems) {
  Run({"drv-enable", kPrinter});
  Run({"drv-init", "1", "19"});
  std::string out = Run({"drv-setstatus", "STATUS_ORIENTATION", "1", "0", "value=2"});
  EXPECT_NE(out.find("TPLXDrvSetStatus(STATUS_ORIENTATION (6)) -> 0"), std::string::npos) << out;
  EXPECT_NE(out.find("  changed:"), std::string::npos) << out;
  out = Run({"drv-setstatus", "6", "1", "0", "raw@4=01000000"});
  EXPECT_NE(out.find("-> 0"), std::string::npos) << out;
  out = Run({"drv-setstatus", "6", "1", "0", "value=77"});
  EXPECT_NE(out.find("-> -1"), std::string::npos) << out;
  EXPECT_NE(out.find("changed: none"), std::string::npos) << out;

  for (const char* field : {"value=4294967296", "adjust=40000", "i16@8=-32769", "u32@4093=1", "raw@4095=0102",
                            "raw@4=0g", "raw@4=123", "nosuch=1", "value", "u8@-1=0"}) {
    SCOPED_TRACE(field);
    EXPECT_NE(Run({"drv-setstatus", "6", "1", "0", field}, 2).find("bad field"), std::string::npos);
  }
  EXPECT_NE(Run({"drv-setstatus", "40", "1", "0", "adjust=-3", "u32@28=4294967295"}).find("TPLXDrvSetStatus"),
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
  std::string refused = Run({"drv-status", "50", "1", "248", "1"});
  EXPECT_NE(refused.find("-> -1 lasterror"), std::string::npos) << refused;
  EXPECT_NE(Run({"drv-lasterror"}).find("-> 7"), std::string::npos);

  std::string zero = Run({"drv-status", "STATUS_OUTPUTPAPERSIZE", "0"});
  EXPECT_NE(zero.find("-> 0 "), std::string::npos) << zero;
  EXPECT_NE(zero.find("(version 0: version-1 fields, size 0, version field = newest)"), std::string::npos) << zero;
  EXPECT_NE(zero.find("version=3"), std::string::npos) << zero;

  std::string job = Run({"drv-status", "STATUS_JOBTYPE", "2"});
  EXPECT_NE(job.find("-> 408"), std::string::npos) << job;
  EXPECT_NE(job.find("jobPassword=\"\""), std::string::npos) << job;
  EXPECT_NE(job.find("longStoredPassword=\"\""), std::string::npos) << job;
  EXPECT_EQ(job.find("documentName8"), std::string::npos) << job;

  std::string balance = Run({"drv-status", "STATUS_COLORBALANCE", "1"});
  EXPECT_NE(balance.find("blue.image="), std::string::npos) << balance;
  EXPECT_NE(Run({"drv-status", "STATUS_PAPERSOURCE", "1", "5"}, 2).find("bad inputs"), std::string::npos);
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
    if (c.ok) EXPECT_EQ(words, c.words) << c.line;
    if (!c.ok) EXPECT_FALSE(error.empty()) << c.line;
  }
}

}  // namespace
