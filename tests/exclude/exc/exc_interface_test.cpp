// The Exc interface through the client, as an outside program sees the
// built DLL. Groups:
// - EdgeCases: one table of request sequences on a fresh handle of the
//   sample printer: a base without the required variables, a base whose
//   values the constraints change (the change list compared byte for
//   byte, its NUL counted), updates that change nothing, a change list
//   read with a buffer one byte short, and the DEVMODE request with flags
//   other than 1.
// - Base: the adjusted base written back in the base's own order, a
//   syntax error in a base, empty bases and update lines, and a FORCEFEED
//   update that is answered with the base's feed and never rewrites it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api_client.h"
#include "standin/loader.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/spool.h"

namespace {

// The printer name used both to find the driver DLL and in the DEVMODE requests.
constexpr char kPrinter[] = "Sample Printer";
// A base holding the four variables an accepted base needs. A base of TRAY alone is refused with
// -2, so each case that wants an accepted base starts from this text.
constexpr char kBase[] =
    "@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n@PJL SET PAPER = SAME \r\n"
    "@PJL SET TRAY = ALL \r\n";

class ExcInterface : public ::testing::Test {
 public:
  // The order matters. The sample printer is installed and its handle closed, the Exc module is
  // copied into the driver folder, the API is loaded from the printer's driver DLL path, and only
  // then is an exclusive handle taken. Each ASSERT stops the test at the first step that fails.
  void SetUp() override {
    world_ = std::make_unique<standin::TempWorld>();
    HANDLE printer = sampleprinter::InstallSamplePrinter();
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/ZTAEE140.DLL",
                                       standin::DriverFolder() + u"\\ZTAEE140.DLL"));
    std::string error;
    ASSERT_TRUE(tplxapi::LoadApi(tplxapi::DriverDllPathOf(kPrinter), &session_, &error)) << error;
    handle_ = session_.api.excGetExclusive(kPrinter);
    ASSERT_NE(handle_, nullptr);
  }
  // Teardown runs in reverse. The handle is freed only if one was taken, then the API is unloaded,
  // and the temporary world goes last so that the installed files outlive the session.
  void TearDown() override {
    if (handle_ != nullptr) session_.api.excFreeExclusive(handle_);
    tplxapi::UnloadApi(&session_);
    world_.reset();
  }
  // When no length pointer is given, a local seeded with -7 receives the length, so the interface
  // always has a place to write it. The cases read the answer as 0 for nothing changed, 1 for a
  // change list pending and negative for refused.
  int SetBase(const std::string& text, int* length = nullptr) {
    int local = -7;
    return session_.api.excSetCommandBase(handle_, text.c_str(), length != nullptr ? length : &local);
  }
  int Update(const std::string& line, int* length = nullptr) {
    int local = -7;
    return session_.api.excUpdateCommand(handle_, line.c_str(), length != nullptr ? length : &local);
  }
  // The pending change list with its NUL, "" when none.
  std::string TakeChanges() {
    // A query with length 0 and a null buffer only fills needed, and 0 there means no list is
    // pending. The second read with exactly needed bytes takes the list, NUL included, so the
    // string's size equals needed: one STAPLE line plus 1.
    int needed = 0;
    session_.api.excGetCommandChange(handle_, 0, nullptr, &needed);
    if (needed == 0) return "";
    std::vector<char> buffer(static_cast<size_t>(needed));
    EXPECT_EQ(session_.api.excGetCommandChange(handle_, needed, buffer.data(), &needed), 0);
    return std::string(buffer.data(), buffer.size());
  }
  // The base is read the same way: first its size, then the whole text with its NUL, or "" when no
  // base is held.
  std::string Base() {
    int needed = 0;
    session_.api.excGetCommandBase(handle_, 0, nullptr, &needed);
    if (needed == 0) return "";
    std::vector<char> buffer(static_cast<size_t>(needed));
    EXPECT_EQ(session_.api.excGetCommandBase(handle_, needed, buffer.data(), &needed), 0);
    return std::string(buffer.data(), buffer.size());
  }

  std::unique_ptr<standin::TempWorld> world_;
  tplxapi::Session session_;
  void* handle_ = nullptr;
};

// Builds a line with the spacing the interface writes back, e.g. Line("COPIES", "2") gives "@PJL
// SET COPIES = 2 \r\n".
std::string Line(const std::string& name, const std::string& value) {
  return "@PJL SET " + name + " = " + value + " \r\n";
}
// Appends the NUL that both reads include, so that expected texts compare byte for byte with
// TakeChanges and Base.
std::string Counted(const std::string& text) { return text + std::string(1, '\0'); }

TEST_F(ExcInterface, EdgeCases) {
  struct Case {
    const char* label;
    void (*run)(ExcInterface* t);
  };
  // All cases run in table order on the one handle, so each SetBase replaces whatever the case
  // before left behind.
  const Case cases[] = {
      {"a base of TRAY alone is rejected and leaves no base",
       [](ExcInterface* t) {
         int length = -7;
         EXPECT_EQ(t->SetBase(Line("TRAY", "TRAY1"), &length), -2);
         EXPECT_EQ(length, 0);
         int needed = -7;
         EXPECT_EQ(t->session_.api.excGetCommandBase(t->handle_, 0, nullptr, &needed), 0);
         EXPECT_EQ(needed, 0);
       }},
      {"a value the constraints change is listed alone",
       [](ExcInterface* t) {
         int length = -7;
         std::string base = std::string(kBase) + Line("DUPLEX", "ON") + Line("STAPLE", "TOP2") + Line("COPIES", "2");
         EXPECT_EQ(t->SetBase(base, &length), 1);
         std::string expected = Counted(Line("STAPLE", "OFF"));
         EXPECT_EQ(length, static_cast<int>(expected.size()));
         EXPECT_EQ(t->TakeChanges(), expected);
       }},
      {"an update to the value the base has changes nothing",
       [](ExcInterface* t) {
         ASSERT_EQ(t->SetBase(std::string(kBase) + Line("DUPLEX", "ON")), 0);
         int length = -7;
         EXPECT_EQ(t->Update(Line("DUPLEX", "ON"), &length), 0);
         EXPECT_EQ(length, 0);
         EXPECT_EQ(t->TakeChanges(), "");
       }},
      {"an update of a variable not in the base is not taken",
       [](ExcInterface* t) {
         ASSERT_EQ(t->SetBase(kBase), 0);
         std::string before = t->Base();
         EXPECT_EQ(t->Update(Line("DUPLEX", "ON")), 0);
         EXPECT_EQ(t->Base(), before);
         EXPECT_EQ(t->TakeChanges(), "");
       }},
      {"a change list read one byte short stays, then goes",
       [](ExcInterface* t) {
         ASSERT_EQ(t->SetBase(std::string(kBase) + Line("STAPLE", "TOP2")), 1);
         int needed = 0;
         EXPECT_EQ(t->session_.api.excGetCommandChange(t->handle_, 0, nullptr, &needed), 1);
         std::string expected = Counted(Line("STAPLE", "OFF"));
         ASSERT_EQ(needed, static_cast<int>(expected.size()));
         std::vector<char> buffer(expected.size(), 'x');
         // With one byte too few the answer is 1, needed stays at the full size and the buffer is
         // untouched, so the list stays pending. The full read then takes it, and a third read
         // finds needed 0.
         EXPECT_EQ(t->session_.api.excGetCommandChange(t->handle_, needed - 1, buffer.data(), &needed), 1);
         EXPECT_EQ(needed, static_cast<int>(expected.size()));
         EXPECT_EQ(buffer[0], 'x');
         EXPECT_EQ(t->session_.api.excGetCommandChange(t->handle_, needed, buffer.data(), &needed), 0);
         EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected);
         EXPECT_EQ(t->session_.api.excGetCommandChange(t->handle_, needed, buffer.data(), &needed), 0);
         EXPECT_EQ(needed, 0);
       }},
      {"the DEVMODE with flags 2 fails but reports its size",
       [](ExcInterface* t) {
         std::vector<char> buffer(2000);
         int needed = 0;
         // Flags 2 answer -1 yet still report 1172 bytes. With flags 1 and 1171 bytes, one short,
         // the answer is 1 and needed is again 1172.
         EXPECT_EQ(t->session_.api.excGetDriverDevmode(kPrinter, 2, static_cast<int>(buffer.size()),
                                                       reinterpret_cast<DEVMODEA*>(buffer.data()), &needed),
                   -1);
         EXPECT_EQ(needed, 1172);
         EXPECT_EQ(t->session_.api.excGetDriverDevmode(kPrinter, 1, 1171, reinterpret_cast<DEVMODEA*>(buffer.data()),
                                                       &needed),
                   1);
         EXPECT_EQ(needed, 1172);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.run(this);
  }
}

TEST_F(ExcInterface, BaseIsRewrittenInItsOwnOrder) {
  // UNKNOWNNAME is dropped from the rewritten base, while the known lines keep the order given
  // here, TRAY first rather than where kBase puts it.
  std::string base = Line("TRAY", "ALL") + Line("UNKNOWNNAME", "7") + Line("APLPAGESIZE", "A4") +
                     Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME") + Line("COPIES", "3");
  ASSERT_EQ(SetBase(base), 0);
  EXPECT_EQ(Base(), Counted(Line("TRAY", "ALL") + Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") +
                            Line("PAPER", "SAME") + Line("COPIES", "3")));
  // The update answers 0 with no change list, yet the base's COPIES line now reads 5 in place.
  EXPECT_EQ(Update(Line("COPIES", "5")), 0);
  EXPECT_EQ(Base(), Counted(Line("TRAY", "ALL") + Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") +
                            Line("PAPER", "SAME") + Line("COPIES", "5")));
}

TEST_F(ExcInterface, ForceFeedUpdateNeverRewritesTheBase) {
  // Without a finisher the staple is switched off, and the feed the
  // finishing needs (none: ALL) replaces the base's.
  ASSERT_EQ(SetBase(std::string(kBase) + Line("STAPLE", "TOP2") + Line("FORCEFEED", "SEF")), 1);
  EXPECT_EQ(TakeChanges(), Counted(Line("STAPLE", "OFF") + Line("FORCEFEED", "ALL")));
  std::string base = Base();
  ASSERT_NE(base.find(Line("FORCEFEED", "ALL")), std::string::npos);
  // The update to LEF answers 1, and the change list names the base's feed ALL while the base text
  // stays as it was. An update to ALL itself answers 0.
  EXPECT_EQ(Update(Line("FORCEFEED", "LEF")), 1);
  EXPECT_EQ(TakeChanges(), Counted(Line("FORCEFEED", "ALL")));
  EXPECT_EQ(Base(), base);
  EXPECT_EQ(Update(Line("FORCEFEED", "ALL")), 0);
  EXPECT_EQ(Base(), base);
}

TEST_F(ExcInterface, SyntaxErrorsAndEmptyBases) {
  // "COPIES=" without a space is refused with -1 and leaves no base. Blank, empty and null bases
  // give -2. After a good base, an empty update, a lowercase "@pjl" and a 300-character name each
  // give -1, while a null update line answers 0.
  EXPECT_EQ(SetBase(std::string(kBase) + "@PJL SET COPIES= 2\r\n"), -1);
  EXPECT_EQ(Base(), "");
  EXPECT_EQ(SetBase(" \t"), -2);
  EXPECT_EQ(SetBase(""), -2);
  EXPECT_EQ(session_.api.excSetCommandBase(handle_, nullptr, nullptr), -2);
  ASSERT_EQ(SetBase(kBase), 0);
  EXPECT_EQ(Update(""), -1);
  EXPECT_EQ(Update("@pjl SET COPIES = 2 \r\n"), -1);
  EXPECT_EQ(session_.api.excUpdateCommand(handle_, nullptr, nullptr), 0);
  EXPECT_EQ(Update("@PJL SET " + std::string(300, 'A') + " = 1 \r\n"), -1);
}

}  // namespace
