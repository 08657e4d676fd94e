// Job-control DLL binding, against the scripted stand-in ZANJC64.DLL of
// the sample printer's driver folder (tests/outside/doubles/zanjc64.cpp),
// whose call log shows what the library asked and in what order. Groups:
// - JobControlBind: a missing DLL, a missing entry, a refused version, a
//   null interface and a refused session, for the bind operation (which
//   keeps the binding of a refused session for its caller to close) and
//   for the receive cycle (which always releases): the result, the binding
//   left behind, the items and the DLL's load and free counts.
// - JobControlValues: the value table: what a receive stores (cut to the
//   capacity with its terminator), what leaves an item alone, the clear
//   mode's default, what a send delivers (the printer language, the
//   driver version a feature module may rewrite, the Windows language id),
//   the walk order of the read-all operation, indexes without an item,
//   operations without a session, the flags read and failed allocations.
// - JobControlQuery: one value for a printer without a context: the
//   caller's capacity per index, the probe results that give nothing, and
//   the DLL freed on every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "items/name_tables.h"
#include "outside/job_control.h"
#include "standin/core.h"
#include "standin/loader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"

namespace {

// The module name the scripted double is installed under in the driver folder; the standin keeps
// its load and free counts under this name.
constexpr char16_t kDll[] = u"ZANJC64.DLL";
// The session handle the double writes at every OpenSession (kSession in zanjc64.cpp), even when
// the script makes OpenSession refuse.
constexpr uint64_t kDoubleSession = 0x5e55;

// The scripted DLL of the driver folder, with its script and call log.
class JobControlTest : public sampleprinter::SampleContextTest {
 protected:
  // The environment is set before the double is installed, and Script("") leaves an empty script,
  // so every call answers with the script's defaults. The log is cleared and the counts reset
  // last, so each test sees only its own calls.
  void SetUp() override {
    SampleContextTest::SetUp();
    scriptPath_ = world_->root() + "/zanjc.script";
    logPath_ = world_->root() + "/zanjc.log";
    setenv("ZANJC_SCRIPT", scriptPath_.c_str(), 1);
    setenv("ZANJC_LOG", logPath_.c_str(), 1);
    Script("");
    Install("zanjc64_double");
    ClearLog();
    standin::ResetModuleCounts();
  }
  void TearDown() override {
    // Releases any binding a test left behind before the environment goes. The release still calls
    // CloseSession or JCDisposeInterface, and those calls log through ZANJC_LOG.
    if (context_ != nullptr) DispatchJobControl(context_, kJobOpRelease, 0);
    unsetenv("ZANJC_SCRIPT");
    unsetenv("ZANJC_LOG");
    SampleContextTest::TearDown();
  }

  // Copies the host build lib<build>.so over the driver folder's ZANJC64.DLL. A failing ASSERT
  // here only leaves this helper, so the test itself goes on.
  void Install(const char* build) {
    std::string host = std::string(TPLX_BIN_DIR) + "/lib" + build + ".so";
    ASSERT_TRUE(standin::InstallModule(host, standin::DriverFolder() + kDll));
  }
  // Truncates the script on each call. The double reads it anew at every call, so a new script
  // takes effect at the next DLL call, even within a bound session.
  void Script(const std::string& text) { std::ofstream(scriptPath_, std::ios::trunc) << text << "\n"; }
  // The double opens the log in append mode at every call, so removing the file starts an empty
  // log.
  void ClearLog() { std::filesystem::remove(logPath_); }
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream file(logPath_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  std::string LogText() {
    std::string text;
    for (const std::string& line : Log()) text += line + "\n";
    return text;
  }
  int Loads() { return standin::LoadCount(kDll); }
  int Frees() { return standin::FreeCount(kDll); }
  // A copy of the context's binding at this moment; later calls don't change it.
  JobControlBinding Binding() {
    JobControlBinding binding;
    LoadJobControlBinding(context_, &binding);
    return binding;
  }
  // Narrows each wide unit by plain truncation, which is enough for the ASCII texts these tests
  // store.
  std::string Text(uint16_t id) {
    WCHAR buffer[400] = {};
    GetItemString(context_, FindItem(context_, id), buffer);
    std::string text;
    for (const WCHAR* c = buffer; *c != 0; ++c) text += static_cast<char>(*c);
    return text;
  }
  void SetText(uint16_t id, const std::u16string& text) { SetItemString(context_, FindItem(context_, id), text.c_str()); }

  std::string scriptPath_;
  std::string logPath_;
};

// ---- JobControlBind

struct BindCase {
  const char* name;
  const char* build;  // null: the DLL is missing
  const char* script;
  uint32_t result;
  bool bound;  // the bind operation leaves the DLL bound
};

class JobControlBind : public JobControlTest {};

// Each case runs bind, release and receive in turn and checks the binding and the load and free
// counts after each step. The counts are reset once per case, so the receive step expects twice
// the loads and frees of the bind step.
TEST_F(JobControlBind, FailuresOfBindAndReceive) {
  // "refused session" keeps the module and table bound, but the session must read 0 even though
  // the double wrote 0x5e55. "missing entry" installs the build without JCDisposeInterface.
  const BindCase cases[] = {
      {"missing DLL", nullptr, "", ERROR_MOD_NOT_FOUND, false},
      {"missing entry", "zanjc64_nodispose", "", ERROR_PROC_NOT_FOUND, false},
      {"refused version", "zanjc64_double", "refuse 0x20000005", 0x20000005, false},
      {"null interface", "zanjc64_double", "nullinterface", kJobControlNoInterface, false},
      {"refused session", "zanjc64_double", "open 0x20000009", 0x20000009, true},
      {"all well", "zanjc64_double", "", 0, true},
  };
  for (const BindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the first case hides the DLL; the flag is cleared for the rest and again after the
    // loop.
    standin::SetModuleMissing("ZANJC64.DLL", c.build == nullptr);
    // Installs the build again for each case, because "missing entry" replaces the normal build
    // with the one lacking JCDisposeInterface.
    if (c.build != nullptr) Install(c.build);
    // The value line comes after the case's line, so a receive that succeeds overwrites KEEP with
    // NEWCODE.
    Script(std::string(c.script) + "\nvalue 1 NEWCODE");
    SetText(kItemUserCode, u"KEEP");
    SetItemValue(context_, kItemUserCodeGet, 1);
    SetItemValue(context_, kItemUserCodeDLL, 1);
    standin::ResetModuleCounts();
    // A missing DLL is never loaded, so it is never freed either.
    int loads = c.build != nullptr ? 1 : 0;

    // The bind keeps a binding only when the DLL and its interface were obtained. Otherwise the
    // module is freed at once.
    EXPECT_EQ(DispatchJobControl(context_, kJobOpBind, 0), c.result);
    JobControlBinding binding = Binding();
    EXPECT_EQ(binding.module != nullptr, c.bound);
    EXPECT_EQ(binding.table != nullptr, c.bound);
    EXPECT_EQ(binding.getInterface != nullptr, c.bound);
    EXPECT_EQ(binding.session, c.result == 0 ? kDoubleSession : 0u);
    EXPECT_EQ(Loads(), loads);
    EXPECT_EQ(Frees(), c.bound ? 0 : loads);

    // Release answers 0 and frees whatever the bind kept, so frees catch up with loads.
    EXPECT_EQ(DispatchJobControl(context_, kJobOpRelease, 0), 0u);
    binding = Binding();
    EXPECT_EQ(binding.module, nullptr);
    EXPECT_EQ(binding.table, nullptr);
    EXPECT_EQ(binding.session, 0u);
    EXPECT_EQ(Frees(), loads);

    // Mask 0x1 selects index 1, the user code. Unlike the bind, the receive frees the DLL on every
    // path.
    EXPECT_EQ(DispatchJobControl(context_, kJobOpReceive, 0x1), c.result);
    binding = Binding();
    EXPECT_EQ(binding.module, nullptr);
    EXPECT_EQ(binding.table, nullptr);
    EXPECT_EQ(binding.session, 0u);
    EXPECT_EQ(Loads(), 2 * loads);
    EXPECT_EQ(Frees(), 2 * loads);
    EXPECT_EQ(Text(kItemUserCode), c.result == 0 ? "NEWCODE" : "KEEP");
    // The flags are cleared once the DLL was bound, whatever the session.
    uint32_t flag = c.bound ? 0 : 1;
    EXPECT_EQ(GetItemValue(context_, kItemUserCodeGet), flag);
    EXPECT_EQ(GetItemValue(context_, kItemUserCodeDLL), flag);
  }
  standin::SetModuleMissing("ZANJC64.DLL", false);
}

// The log shows no CloseSession: a refused session isn't closed, and the interface is still
// disposed and the DLL freed.
TEST_F(JobControlBind, ReleaseAfterARefusedSessionDisposesTheInterface) {
  Script("open 7");
  EXPECT_EQ(DispatchJobControl(context_, kJobOpBind, 0), 7u);
  EXPECT_EQ(DispatchJobControl(context_, kJobOpReleaseToo, 0), 0u);
  EXPECT_EQ(LogText(), "JCGetInterface 0x205\nOpenSession Sample Printer\nJCDisposeInterface\n");
  EXPECT_EQ(Loads(), 1);
  EXPECT_EQ(Frees(), 1);
}

// ---- JobControlValues

class JobControlValues : public JobControlTest {};

// 18 is the probe's size for ABCDEFGH: 8 characters plus the terminator, times 2 bytes. The
// buffered read uses that size.
TEST_F(JobControlValues, ReceiveTakesTheUserCodeAndUnloads) {
  Script("value 1 ABCDEFGH");
  SetItemValue(context_, kItemUserCodeGet, 1);
  SetItemValue(context_, kItemUserCodeDLL, 1);
  EXPECT_EQ(ReceiveJobControlValues(context_, 0x1), 0u);
  EXPECT_EQ(Text(kItemUserCode), "ABCDEFGH");
  EXPECT_EQ(GetItemValue(context_, kItemUserCodeGet), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemUserCodeDLL), 0u);
  EXPECT_EQ(LogText(),
            "JCGetInterface 0x205\n"
            "OpenSession Sample Printer\n"
            "QueryAvailability 1\n"
            "GetValue 1 1 null 0\n"
            "GetValue 1 1 buffer 18\n"
            "CloseSession 0x5e55\n"
            "JCDisposeInterface\n");
  EXPECT_EQ(Loads(), 1);
  EXPECT_EQ(Frees(), 1);
}

// Capacities in characters: index 1 keeps 8, 2 keeps 16, 9 keeps 128 and 16 keeps 32. Each mask
// bit selects the listed index. Each receive loads and frees the DLL once, so four cases give 4 of
// each.
TEST_F(JobControlValues, LongValuesAreCutToTheCapacity) {
  struct Case {
    uint32_t index;
    uint32_t mask;
    uint16_t item;
    std::string text;
    std::string stored;
  } cases[] = {
      {1, 0x1, kItemUserCode, "ABCDEFGHIJK", "ABCDEFGH"},
      {2, 0x2, kItemOwnerName, "An owner of the document", "An owner of the "},
      {9, 0x800, kItemAuthUserName, std::string(200, 'u'), std::string(128, 'u')},
      {16, 0x4000, kItemBillingCode, std::string(40, 'b'), std::string(32, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Script("value " + std::to_string(c.index) + " " + c.text);
    EXPECT_EQ(ReceiveJobControlValues(context_, c.mask), 0u);
    EXPECT_EQ(Text(c.item), c.stored);
  }
  EXPECT_EQ(Loads(), 4);
  EXPECT_EQ(Frees(), 4);
}

// Only the last case stores Other: a probe answering 0x20000001 with a size of 12 still leads to a
// read. A probe size of 0, an empty text or any other failure keeps Keep.
TEST_F(JobControlValues, WhatLeavesAnItemAlone) {
  struct Case {
    const char* name;
    const char* script;
    bool stored;
  } cases[] = {
      {"unavailable", "value 2 Other\nunavailable 2", false},
      {"availability query fails", "value 2 Other\navailable 2 6", false},
      {"empty text", "value 2 ", false},
      {"probe without size", "value 2 Other\nprobe 2 0 0", false},
      {"probe fails", "value 2 Other\nprobe 2 0x20000007 12", false},
      {"read fails", "value 2 Other\nread 2 5", false},
      {"probe answers no item, with a size", "value 2 Other\nprobe 2 0x20000001 12", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(kItemOwnerName, u"Keep");
    Script(c.script);
    ReceiveJobControlValues(context_, 0x2);
    EXPECT_EQ(Text(kItemOwnerName), c.stored ? "Other" : "Keep");
  }
}

// Index 7 arrives as text and is stored as a number. On send it goes back as decimal text in a
// 32-byte kind-1 buffer, and the double narrows that buffer up to its first zero.
TEST_F(JobControlValues, TelephoneLineIsANumberAsDecimalText) {
  Script("value 7 12");
  EXPECT_EQ(ReceiveJobControlValues(context_, 0x40), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemTelLine), 12u);
  ClearLog();
  SetItemValue(context_, kItemTelLine, 5);
  EXPECT_EQ(SendJobControlValues(context_, 0x40), 0u);
  EXPECT_NE(LogText().find("SetValue 7 1 32 \"5\"\n"), std::string::npos) << LogText();
}

// A description whose only node is the telephone line with default 3.
uint8_t* BuildTelLineDescription() {
  static constexpr ItemNameEntry kItems[] = {{kItemTelLine, kItemTelLine, 0, "XPD_TelLine"}};
  static constexpr ItemNameTable kItemTable = {1, kItems};
  static constexpr ValueNameTable kNoValues = {0, nullptr};
  static constexpr MessageTable kNoMessages = {0, nullptr};
  static const NameTables kTables = {&kItemTable, &kNoValues, &kNoValues, &kNoMessages, 0, nullptr};
  const std::string text =
      "*FileVersion: 7.89\n"
      "*OpenUI *XPD_TelLine: Numeric\n"
      "*NumericValue: \"1 3 1 9\"\n"
      "*CloseUI\n";
  DescriptionCompileState* state =
      ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), &kTables);
  if (state == nullptr) return nullptr;
  size_t size = MeasureDescription(state);
  auto* block = static_cast<uint8_t*>(AllocZero(size));
  if (block == nullptr) {
    FreeCompileState(state);
    return nullptr;
  }
  // The layout frees the state.
  if (SerializeDescription(block, size, state) != 1 || RelocateDescription(block, size) != 1) {
    FreeMem(block);
    return nullptr;
  }
  return block;
}

// The context's own description is swapped for the tel-line one so the clear finds default 3, and
// it is restored before the block is freed. Mask 0x41 selects indexes 1 and 7, so the owner name
// stays. The cleared user code is still sent as an 18-byte empty text.
TEST_F(JobControlValues, ClearResetsTheItemsAndSendsThem) {
  uint8_t* description = BuildTelLineDescription();
  ASSERT_NE(description, nullptr);
  const DescriptionImage* own = context_->description;
  context_->description = reinterpret_cast<const DescriptionImage*>(description);
  SetItemValue(context_, kItemTelLine, 7);
  SetText(kItemUserCode, u"1234");
  SetText(kItemOwnerName, u"Owner");
  ASSERT_EQ(DispatchJobControl(context_, kJobOpBind, 0), 0u);
  ClearLog();
  EXPECT_EQ(DispatchJobControl(context_, kJobOpClear, 0x41), 0u);
  context_->description = own;
  FreeMem(description);

  EXPECT_EQ(GetItemValue(context_, kItemTelLine), 3u);
  EXPECT_EQ(Text(kItemUserCode), "");
  EXPECT_EQ(Text(kItemOwnerName), "Owner");
  EXPECT_EQ(LogText(), "SetValue 1 1 18 \"\"\nSetValue 7 1 32 \"3\"\n");
}

// Mask 0x701 selects index 1 and indexes 256, 257 and 258. Language id 0 is sent as 0x411 in a
// 4-byte kind-4 value.
TEST_F(JobControlValues, SendDeliversLanguageVersionAndLanguageId) {
  SetText(kItemUserCode, u"U1");
  SetText(kItemDriverVersion, u"1.20");
  SetItemValue(context_, kItemLanguageId, 0);  // Japanese
  EXPECT_EQ(SendJobControlValues(context_, 0x701), 0u);
  EXPECT_EQ(LogText(),
            "JCGetInterface 0x205\n"
            "OpenSession Sample Printer\n"
            "SetValue 1 1 18 \"U1\"\n"
            "SetValue 256 1 32 \"TPLX\"\n"
            "SetValue 257 1 32 \"1.20\"\n"
            "SetValue 258 4 4 0x411\n"
            "CloseSession 0x5e55\n"
            "JCDisposeInterface\n");
  EXPECT_EQ(Loads(), 1);
  EXPECT_EQ(Frees(), 1);

  // A language without a sub-language of its own sends the default one.
  struct Case {
    uint32_t language;
    const char* sent;
  } cases[] = {{1, "0x409"}, {4, "0x407"}, {16, "0x804"}, {17, "0x404"}};
  // Log().at(2) is the first line after JCGetInterface and OpenSession, so with mask 0x400 it is
  // the language id.
  for (const Case& c : cases) {
    SetItemValue(context_, kItemLanguageId, c.language);
    ClearLog();
    SendJobControlValues(context_, 0x400);
    EXPECT_EQ(Log().at(2), std::string("SetValue 258 4 4 ") + c.sent) << c.language;
  }
}

// Answers only the driver-version notice with a 16-character record. It copies 12 characters into
// it and returns 1, which the send takes as the rewritten text.
int32_t RewriteVersion(SettingsContext*, uint32_t code, void* parameter, void*) {
  if (code != kNotifyJobDriverVersion) return 0;
  auto* record = static_cast<JobVersionTextRecord*>(parameter);
  if (record->chars != 16) return 0;
  std::u16string(u"9.99-special").copy(record->text, 12);
  return 1;
}

TEST_F(JobControlValues, AFeatureModuleMayRewriteTheVersionText) {
  // A row with only the notify callback set.
  const FeatureModule row = {0, nullptr, nullptr, nullptr, RewriteVersion};
  LoadFeatureModuleRows(context_, &row, 1);
  SetText(kItemDriverVersion, u"1.20");
  SendJobControlValues(context_, 0x200);
  EXPECT_EQ(Log().at(2), "SetValue 257 1 32 \"9.99-special\"");
}

// Mask 0 still reads every index. substr(18) drops the 18 characters of "QueryAvailability ", so
// the expected order lists 256 to 258 before 16 and 9 to 11.
TEST_F(JobControlValues, ReadAllWalksTheTableWhateverTheMask) {
  Script("value 1 CODE\nvalue 7 12\nvalue 16 BILL");
  SetItemValue(context_, kItemUserCodeGet, 1);
  EXPECT_EQ(DispatchJobControl(context_, kJobOpBindAndReadAll, 0), 0u);
  std::string order;
  for (const std::string& line : Log()) {
    if (line.rfind("QueryAvailability ", 0) == 0) order += line.substr(18) + " ";
  }
  EXPECT_EQ(order, "1 2 3 4 5 6 7 8 256 257 258 16 9 10 11 ");
  EXPECT_EQ(Text(kItemUserCode), "CODE");
  EXPECT_EQ(GetItemValue(context_, kItemTelLine), 12u);
  EXPECT_EQ(Text(kItemBillingCode), "BILL");
  EXPECT_EQ(GetItemValue(context_, kItemUserCodeGet), 0u);
  // Still bound, with its session, until released.
  EXPECT_EQ(Binding().session, kDoubleSession);
  EXPECT_EQ(Frees(), 0);
  DispatchJobControl(context_, kJobOpRelease, 0);
  EXPECT_EQ(Frees(), 1);
}

// Each of these indexes answers kJobValueNoItem for both reading and writing, and the log stays
// empty, so the DLL is never called for them.
TEST_F(JobControlValues, IndexesWithoutAnItemNeverReachTheDll) {
  ASSERT_EQ(DispatchJobControl(context_, kJobOpBind, 0), 0u);
  ClearLog();
  for (uint32_t index : {0u, 12u, 15u, 17u, 259u}) {
    EXPECT_EQ(ReadJobControlValue(context_, index), kJobValueNoItem) << index;
    EXPECT_EQ(WriteJobControlValue(context_, index, kJobOpWrite), kJobValueNoItem) << index;
  }
  EXPECT_EQ(LogText(), "");
}

// Nothing was bound, so every operation, including the unknown 0x12345, answers 0 without loading
// the DLL.
TEST_F(JobControlValues, WithoutASessionNothingHappens) {
  Script("value 1 OTHER");
  SetText(kItemUserCode, u"KEEP");
  for (uint32_t operation : {kJobOpRead, kJobOpWrite, kJobOpClear, 0x12345u}) {
    EXPECT_EQ(DispatchJobControl(context_, operation, 0xffffffff), 0u) << operation;
  }
  EXPECT_EQ(ReadJobControlValue(context_, 12), 0u);
  EXPECT_EQ(EndJobControlSession(context_), 0u);
  EXPECT_EQ(Text(kItemUserCode), "KEEP");
  EXPECT_EQ(LogText(), "");
  EXPECT_EQ(Loads(), 0);
}

// The log shows the dword read wrapped between SetMode 2 0 and SetMode 0 2. A null table answers
// 0.
TEST_F(JobControlValues, FlagsAreReadBetweenTwoModes) {
  Script("dword 9 0x1234");
  ASSERT_EQ(DispatchJobControl(context_, kJobOpBind, 0), 0u);
  ClearLog();
  JobControlBinding binding = Binding();
  EXPECT_EQ(QueryJobControlFlags(binding.table, binding.session), 0x1234u);
  EXPECT_EQ(LogText(), "SetMode 2 0\nGetDword 9 1 4 4\nSetMode 0 2\n");
  EXPECT_EQ(QueryJobControlFlags(nullptr, binding.session), 0u);
}

// With no allocation allowed, read and write both fail with ERROR_NOT_ENOUGH_MEMORY before any
// call of the DLL. -1 lifts the limit.
TEST_F(JobControlValues, AFailedAllocationEndsTheValueOperation) {
  Script("value 1 ABCDEFGHIJKLMNOP");
  SetText(kItemUserCode, u"KEEP");
  ASSERT_EQ(DispatchJobControl(context_, kJobOpBind, 0), 0u);
  ClearLog();
  // The value buffer: no call of the DLL at all.
  standin::FailAllocationAfter(0);
  EXPECT_EQ(ReadJobControlValue(context_, 1), static_cast<uint32_t>(ERROR_NOT_ENOUGH_MEMORY));
  standin::FailAllocationAfter(0);
  EXPECT_EQ(WriteJobControlValue(context_, 1, kJobOpWrite), static_cast<uint32_t>(ERROR_NOT_ENOUGH_MEMORY));
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(LogText(), "");
  // The buffer for a value beyond the capacity: the probe, then nothing.
  standin::FailAllocationAfter(1);
  EXPECT_EQ(ReadJobControlValue(context_, 1), static_cast<uint32_t>(ERROR_NOT_ENOUGH_MEMORY));
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(LogText(), "QueryAvailability 1\nGetValue 1 1 null 0\n");
  EXPECT_EQ(Text(kItemUserCode), "KEEP");
}

// ---- JobControlQuery

class JobControlQuery : public JobControlTest {};

// capacityChars counts the terminator: 9 for index 1, 17 for 5, 65 for 6, and 1 for 16, which
// leaves room only for the terminator. The probe cases 13 and needed 0 give result 0 and an empty
// text.
TEST_F(JobControlQuery, OneValueForAPrinter) {
  struct Case {
    const char* name;
    const char* script;
    uint32_t index;
    int result;
    std::u16string text;
    size_t capacityChars;
  } cases[] = {
      {"user code", "value 1 ABCDEFGH", 1, 1, u"ABCDEFGH", 9},
      {"cut to the capacity", "value 1 ABCDEFGHIJK", 1, 1, u"ABCDEFGH", 9},
      {"document name", "value 5 A document name that is long", 5, 1, u"A document name ", 17},
      {"telephone", "value 6 0123456789", 6, 1, u"0123456789", 65},
      {"billing code has room for nothing", "value 16 BILL", 16, 1, u"", 1},
      {"result 13", "value 1 ABC\nprobe 1 13 8", 1, 0, u"", 9},
      {"needed size 0", "value 1 ABC\nprobe 1 0 0", 1, 0, u"", 9},
      {"read fails", "value 1 ABC\nread 1 5", 1, 0, u"", 9},
      {"session refused", "value 1 ABC\nopen 7", 1, 0, u"", 9},
      {"version refused", "value 1 ABC\nrefuse 3", 1, 0, u"", 9},
  };
  HANDLE printer = sampleprinter::SamplePrinter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script(c.script);
    standin::ResetModuleCounts();
    WCHAR buffer[80];
    // Fills the buffer with # so any write past the capacity shows at buffer[capacityChars].
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(QueryJobControlValue(printer, c.index, kJobValueText, buffer), c.result);
    EXPECT_EQ(std::u16string(buffer), c.text);
    // Nothing is written beyond the caller's capacity.
    EXPECT_EQ(buffer[c.capacityChars], u'#');
    // The DLL is loaded and freed once per query, including after a refused session or version.
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(Frees(), 1);
  }
}

// The buffered read asks for 8 bytes, the size the probe gave for ABC, not the 9-character
// capacity of the caller's buffer.
TEST_F(JobControlQuery, ClosesWhatItOpened) {
  Script("value 1 ABC");
  HANDLE printer = sampleprinter::SamplePrinter();
  WCHAR buffer[9];
  EXPECT_EQ(QueryJobControlValue(printer, 1, kJobValueText, buffer), 1);
  EXPECT_EQ(LogText(),
            "JCGetInterface 0x205\n"
            "OpenSession Sample Printer\n"
            "GetValue 1 1 null 0\n"
            "GetValue 1 1 buffer 8\n"
            "CloseSession 0x5e55\n"
            "JCDisposeInterface\n");
  standin::SetModuleMissing("ZANJC64.DLL", true);
  // A missing DLL answers 0, and so does a null buffer; loads and frees still match at the end.
  EXPECT_EQ(QueryJobControlValue(printer, 1, kJobValueText, buffer), 0);
  standin::SetModuleMissing("ZANJC64.DLL", false);
  EXPECT_EQ(QueryJobControlValue(printer, 1, kJobValueText, nullptr), 0);
  EXPECT_EQ(Loads(), Frees());
}

}  // namespace
