// Conversations with the stand-in zt4man64.dll (tools/bidimodule), whose
// call log shows what the library asked and in what order. Groups:
// - BidiGate: when a conversation runs at all (support key absent or 0, a
//   settings path without drive letter, a printer without the bidi
//   attribute, the status service holding the connection): the result,
//   xdmBiDirect and the DLL loads.
// - BidiModelCheck: which devices the driver ini's model lists accept,
//   with the model check on and off.
// - BidiCallLog: the request-group flags per model, last error 102 that
//   counts as begun, the error codes an attached API state receives (and
//   none for a failed request), two loads and frees per conversation with
//   the port closed on every way out, a build without the entry, and two
//   threads conversing at once (clean in the sanitizer build).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "bidi/bidi_session.h"
#include "context/api_state.h"
#include "system/folders.h"
#include "items/item_ids.h"
#include "support/bidi_fixture.h"
#include "win/registry.h"

namespace {

using bidifixture::BidiTest;

class BidiGate : public BidiTest {};
class BidiModelCheck : public BidiTest {};
class BidiCallLog : public BidiTest {};

// Creates the key under HKEY_LOCAL_MACHINE if it is missing; a failed create returns from this
// helper through ASSERT and ends neither the test nor the caller's loop.
void SetRegistryValue(const char16_t* key, const char16_t* name, const void* data, DWORD size, DWORD type) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr), 0);
  RegSetValueExW(handle, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(handle);
}

struct GateCase {
  const char* name;
  // May replace the context through the pointer, so a row can run on a context opened after its
  // arrangement.
  std::function<void(BidiTest*, SettingsContext**)> arrange;
  int result;
  uint8_t biDirect;
  int loads;
};

TEST_F(BidiGate, ConversationRunsOnlyWhenTheModelAndPrinterTalk) {
  const GateCase cases[] = {
      {"no support key: on", [](BidiTest*, SettingsContext**) {}, 1, 1, 2},
      {"support key 0: off without a load",
       [](BidiTest* t, SettingsContext**) { t->SetSupportKeyForTest(u"bIsBIDISupportForTPLX", u"0"); }, 1, 0, 0},
      {"settings path without drive letter: off",
       [](BidiTest*, SettingsContext**) {
         // A UNC path has no drive letter: the conversation is off, xdmBiDirect becomes 0 and
         // nothing loads, but the query still returns 1.
         const char16_t unc[] = u"\\\\srv\\share";
         SetRegistryValue(u"SOFTWARE\\ZANTO\\TplxDrv", u"_TPLXDirectory", unc, sizeof unc, REG_SZ);
       },
       1, 0, 0},
      {"printer without the bidi attribute",
       [](BidiTest* t, SettingsContext** context) {
         // A context opened after the attribute is cleared makes the query return 0 without a
         // load.
         standin::SetPrinterAttributes(bidifixture::kPrinter, PRINTER_ATTRIBUTE_LOCAL);
         *context = t->OpenContextForTest(false);
       },
       0, 0, 0},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsContext* context = context_;
    c.arrange(this, &context);
    ASSERT_NE(context, nullptr);
    // Seeding 9 shows that every row writes xdmBiDirect, to 1 or 0; loads and frees must match,
    // and a full conversation makes two of each.
    PutBiDirectFlag(context, 9);
    standin::ResetModuleCounts();
    EXPECT_EQ(QueryDeviceConfig(context, nullptr, kBidiForSettingsState), c.result);
    EXPECT_EQ(DmGetStatusByte(context->image, kItemBiDirect), c.biDirect);
    EXPECT_EQ(standin::LoadCount(bidifixture::kDll), c.loads);
    EXPECT_EQ(standin::FreeCount(bidifixture::kDll), c.loads);
    // Undo the arrangement for the next row.
    SetSupportKeyForTest(u"bIsBIDISupportForTPLX", nullptr);
    // The directory value is deleted and the bidi attribute restored so that the next row starts
    // from the fixture's state.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ZANTO\\TplxDrv", 0, KEY_ALL_ACCESS, &key) == 0) {
      RegDeleteValueW(key, u"_TPLXDirectory");
      RegCloseKey(key);
    }
    standin::SetPrinterAttributes(bidifixture::kPrinter, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI);
  }
}

TEST_F(BidiGate, StatusServiceHoldingTheConnectionChangesNothing) {
  // The held state is arranged from this model function, a probe module installed as ZT00C150.dll
  // that answers 1 through its environment variable, the registry flag at 1, a ZMBIDISS.dll file
  // in the system folder and a connection value of 1 in printer data.
  OverrideModelFunction(kModelFunctionStatusServiceZm, 1);
  std::string host = std::string(TPLX_BIN_DIR) + "/libzt00c150_probe.so";
  ASSERT_TRUE(standin::InstallModule(host, standin::DriverFolder() + u"ZT00C150.dll"));
  setenv("ZT00C150_ANSWER", "1", 1);
  DWORD one = 1;
  SetRegistryValue(u"Software\\ZANTO\\Vantor Printer Driver", u"ZMBIDI_FLG", &one, sizeof one, REG_DWORD);
  WCHAR system[MAX_PATH] = {};
  ASSERT_GT(GetSystemFolder(system, MAX_PATH, context_), 0u);
  std::u16string service = std::u16string(system) + u"\\ZMBIDISS.dll";
  std::ofstream(standin::HostPathOf(service)) << "service";
  SettingsContext* admin = OpenContextForTest(true);
  ASSERT_NE(admin, nullptr);
  BYTE connection[4] = {1, 0, 0, 0};
  ASSERT_EQ(SetPrinterDataW(admin->printer, u"DorvelConnection", REG_BINARY, connection, 4), 0u);

  // While the service holds the connection, the query returns 1 but loads no DLL and leaves the
  // seeded 9 in xdmBiDirect.
  EXPECT_EQ(GetStatusServiceConnection(context_), kStatusServiceHolds);
  PutBiDirectFlag(context_, 9);
  standin::ResetModuleCounts();
  EXPECT_EQ(QueryDeviceConfig(context_, nullptr, kBidiForSettingsState), 1);
  EXPECT_EQ(DmGetStatusByte(context_->image, kItemBiDirect), 9);
  EXPECT_EQ(standin::LoadCount(bidifixture::kDll), 0);

  // Connection 0 turns the state to free; removing the service file then turns it to none.
  connection[0] = 0;
  ASSERT_EQ(SetPrinterDataW(admin->printer, u"DorvelConnection", REG_BINARY, connection, 4), 0u);
  EXPECT_EQ(GetStatusServiceConnection(context_), kStatusServiceFree);
  std::filesystem::remove(standin::HostPathOf(service));
  EXPECT_EQ(GetStatusServiceConnection(context_), kStatusServiceNone);
  // Cleared so that later tests get no answer from the probe module.
  unsetenv("ZT00C150_ANSWER");
}

struct ModelCase {
  const char* name;
  const char* models;
  std::vector<const char*> numbered;
  bool checkOn;
  const char* device;
  bool accepted;
};

TEST_F(BidiModelCheck, DriverIniListsDecideWhichDevicesAreAsked) {
  const ModelCase cases[] = {
      {"Models only, check on, same device", "TPLX Device", {}, true, "TPLX Device", true},
      {"Models only, check on, other device", "TPLX Device", {}, true, "Other Device", false},
      {"Models only, check on, differs in case", "TPLX Device", {}, true, "tplx device", false},
      {"Models only, check off, other device", "TPLX Device", {}, false, "Other Device", true},
      {"Models1 and Models2, match in Models2", "TPLX Device", {"First", "Second"}, true, "Second", true},
      {"Models1 and Models2, no match", "TPLX Device", {"First", "Second"}, true, "TPLX Device", false},
      {"Models1 and Models2, check off", "TPLX Device", {"First", "Second"}, false, "Other", true},
      {"no Models value, check on", nullptr, {}, true, "TPLX Device", false},
      {"no Models value, check off", nullptr, {}, false, "TPLX Device", false},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetModels(c.models, c.numbered);
    // A null value removes the key, which leaves the model check on.
    SetSupportKeyForTest(u"bIsBIDISupportForTPLXModel", c.checkOn ? nullptr : u"0");
    Script(std::string("model 1 ") + c.device);
    ClearLog();
    // Names match case-sensitively, and once Models1 and Models2 exist, a device named only in
    // Models is refused. With the check off any device passes, but not when no Models value
    // exists. An accepted device returns 1 and begins requests once.
    EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), c.accepted ? 1 : 0);
    EXPECT_EQ(CountLog("BeginRequests"), c.accepted ? 1 : 0);
    EXPECT_EQ(CountLog("OpenPort"), CountLog("ClosePort"));
  }
}

struct GroupCase {
  const char* name;
  std::vector<uint32_t> functions;
  uint32_t modelFlags;
  uint16_t conversation;
  const char* flags;
};

TEST_F(BidiCallLog, RequestGroupFlagsFollowTheModel) {
  const GroupCase cases[] = {
      {"no functions", {}, 0, kBidiForSettingsState, "flags=0x2011c"},
      {"function 19", {19}, 0, kBidiForSettingsState, "flags=0x402011c"},
      {"functions 12 and 11 with flag 1", {12, 11}, 1, kBidiForSettingsState, "flags=0x202011c"},
      {"functions 12 and 11 without flag 1", {12, 11}, 0, kBidiForSettingsState, "flags=0x2011c"},
      {"function 12 alone with flag 1", {12}, 1, kBidiForSettingsState, "flags=0x2011c"},
      {"19, 12 and 11 with flag 1", {19, 12, 11}, 1, kBidiForSettingsState, "flags=0x602011c"},
      {"status only", {19, 12, 11}, 1, kBidiStatusOnly, "flags=0x104"},
  };
  // The rows overwrite modelFlags, so it is saved here and restored after the loop.
  uint32_t flagsBefore = context_->work->modelFlags;
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Functions 11, 12 and 19 are cleared first so that no row inherits the previous row's
    // functions.
    for (uint32_t f : {11u, 12u, 19u}) OverrideModelFunction(f, 0);
    for (uint32_t f : c.functions) OverrideModelFunction(f, 1);
    context_->work->modelFlags = c.modelFlags;
    ClearLog();
    // Flags start at 0x2011c. Function 19 adds 0x4000000, and 12 with 11 add 0x2000000 only when
    // modelFlags is 1, while 12 alone adds nothing. A status-only conversation sends 0x104 even
    // with all three functions on.
    EXPECT_EQ(RunBidiSession(context_, c.conversation), 1);
    std::vector<std::string> log = Log();
    std::string begin;
    for (const std::string& line : log) {
      // The last BeginRequests line in the log is the one checked.
      if (line.rfind("BeginRequests", 0) == 0) begin = line;
    }
    EXPECT_NE(begin.find(c.flags), std::string::npos) << begin;
  }
  context_->work->modelFlags = flagsBefore;
}

struct ErrorCase {
  const char* name;
  const char* script;
  int result;
  int32_t lastError;
};

TEST_F(BidiCallLog, FailedDllCallsLeaveMappedErrorsInAnAttachedApiState) {
  const ErrorCase cases[] = {
      {"OpenPort fails with 14", "open 0 error=14", 0, kBidiErrorNoMemory},
      {"ready flag 0 with 2", "open 1 ready=0 error=2", 0, kBidiErrorGeneral},
      {"GetDeviceModelName fails with 56", "model 0 error=56", 0, kBidiErrorNoMemory},
      {"BeginRequests fails with 10", "begin 0 error=10", 0, kBidiErrorBadFormat},
      {"BeginRequests fails with 102: begun", "begin 0 error=102\nrequest 1 2 words 3 4", 1, -7},
      {"BeginStatusRequest fails with 5", "statusbegin 0 error=5", 1, kBidiErrorGeneral},
      {"BeginStatusRequest fails with 102: begun", "statusbegin 0 error=102", 1, -7},
      {"a failed request leaves nothing", "request 11 -1 error=14 words 4096\nrequest 8 0 error=14 text V", 1, -7},
  };
  ApiState state = {};
  // An API state attached to the work area receives the mapped error of a failed DLL call.
  context_->work->apiState = &state;
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset to -7 on each row, so -7 afterwards means that nothing was written.
    state.lastError = -7;
    Script(c.script);
    ClearLog();
    // Last error 102 from either begin call counts as begun, giving result 1 with no error
    // written. A status-begin failure with 5 also returns 1 but still records kBidiErrorGeneral.
    EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), c.result);
    EXPECT_EQ(state.lastError, c.lastError);
    EXPECT_EQ(CountLog("OpenPort"), CountLog("ClosePort"));
  }
  context_->work->apiState = nullptr;
  // Without an attached state, the same OpenPort failure still returns 0.
  Script("open 0 error=14");
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 0);

  // 102 maps to 0, and every other listed code, including an unknown 12345, maps to
  // kBidiErrorGeneral.
  EXPECT_EQ(MapBidiError(102), 0);
  for (DWORD code : {1u, 2u, 5u, 6u, 7u, 8u, 9u, 17u, 18u, 55u, 57u, 58u, 59u, 60u, 101u, 103u, 12345u})
    EXPECT_EQ(MapBidiError(code), kBidiErrorGeneral) << code;
}

struct LoadCase {
  const char* name;
  const char* script;
  int result;
  int loads;
};

TEST_F(BidiCallLog, TwoLoadsPerConversationAndThePortClosedOnEveryWayOut) {
  const LoadCase cases[] = {
      {"success", "request 1 1 words 3", 1, 2},
      {"port not ready", "open 1 ready=0", 0, 1},
      {"no device name", "model 0 error=1", 0, 2},
      {"device refused", "model 1 Other Device", 0, 2},
      {"requests refused", "begin 0 error=1", 0, 2},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Script(c.script);
    ClearLog();
    standin::ResetModuleCounts();
    // Every way out closes the port once per open and frees each load; a port that is not ready
    // stops after one load, and the other rows reach two.
    EXPECT_EQ(QueryDeviceConfig(context_, nullptr, kBidiSilent), c.result);
    EXPECT_EQ(standin::LoadCount(bidifixture::kDll), c.loads);
    EXPECT_EQ(standin::FreeCount(bidifixture::kDll), c.loads);
    EXPECT_EQ(CountLog("Init"), c.loads);
    EXPECT_EQ(CountLog("OpenPort"), c.loads);
    EXPECT_EQ(CountLog("ClosePort"), c.loads);
  }

  // A module build without the entry point is loaded and freed once, the session returns 0, and
  // the attached state keeps -7.
  Install("zt4man64_noentry");
  ApiState state = {};
  state.lastError = -7;
  context_->work->apiState = &state;
  standin::ResetModuleCounts();
  EXPECT_EQ(RunBidiSession(context_, kBidiForSettingsState), 0);
  EXPECT_EQ(standin::LoadCount(bidifixture::kDll), 1);
  EXPECT_EQ(standin::FreeCount(bidifixture::kDll), 1);
  EXPECT_EQ(state.lastError, -7);
  context_->work->apiState = nullptr;
}

TEST_F(BidiCallLog, TwoThreadsConverseAtOnce) {
  Script("request 1 2 words 3 4\nrequest 11 1 words 2097152\nrequest 8 1 text V1.00");
  // Each thread runs ten sessions on its own context with the same script; every run must return
  // 1, and both contexts must end with memory 2048.
  SettingsContext* contexts[2] = {OpenContextForTest(false), OpenContextForTest(false)};
  ASSERT_NE(contexts[0], nullptr);
  ASSERT_NE(contexts[1], nullptr);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (SettingsContext* context : contexts) {
    // failures is atomic because both threads increment it.
    threads.emplace_back([context, &failures] {
      for (int i = 0; i < 10; ++i) {
        if (RunBidiSession(context, kBidiForSettingsState) != 1) ++failures;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  for (SettingsContext* context : contexts) EXPECT_EQ(Item(kItemPrinterMemory, context), 2048u);
}

}  // namespace
