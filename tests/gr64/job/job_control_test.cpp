// The job's identity from the job-control DLL at a document start, against
// the scripted stand-in ZANJC64.DLL (tests/outside/doubles/zanjc64.cpp),
// whose interface 642 writes hex (kind 4; kind 2 with its two keys before
// the text) and kind 1 reads it back. JobControlRead pins: a missing DLL
// or a refused interface leaves the items and the document starts; the
// requests are asked in table order; a job user "UNKNOWN" falls back to
// the current user; code 13 keeps an item; a failing transform empties the
// authentication password; the passwords of model function 14 land in the
// wide items after the round trip while the plain ones are emptied; secure
// mode gives the keyed context requests 9 and 11 as parameter 256; every
// interface, context and load is given back.
#include "gr64/job/job_control.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gr64/job/doc_flow.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/document_fixture.h"

namespace {

constexpr char16_t kDll[] = u"ZANJC64.DLL";

class JobControlRead : public document::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    scriptPath_ = world_->root() + "/zanjc.script";
    logPath_ = world_->root() + "/zanjc.log";
    setenv("ZANJC_SCRIPT", scriptPath_.c_str(), 1);
    setenv("ZANJC_LOG", logPath_.c_str(), 1);
    ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/libzanjc64_double.so",
                                       standin::DriverFolder() + kDll));
    standin::SetModuleMissing("ZANJC64.DLL", false);
    pdev_ = EnablePdev();
    ASSERT_NE(pdev_, nullptr);
    job_ = standin::CreateJob(rendering::kSamplePrinterName, u"alice", u"report");
    ASSERT_NE(job_, 0u);
  }
  void TearDown() override {
    OverrideModelFunction(14, -1);
    standin::SetModuleMissing("ZANJC64.DLL", false);
    SetSecureMode(nullptr);
    unsetenv("ZANJC_SCRIPT");
    unsetenv("ZANJC_LOG");
    DocumentTest::TearDown();
  }

  void Script(const std::string& text) {
    std::ofstream(scriptPath_, std::ios::trunc) << text << "\n";
    std::filesystem::remove(logPath_);
    standin::ResetModuleCounts();
  }
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream file(logPath_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : Log()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  bool Logged(const std::string& line) {
    for (const std::string& l : Log()) {
      if (l == line) return true;
    }
    return false;
  }
  // The item's bytes up to the first zero.
  std::string Text(uint16_t id) {
    SettingItem* row = FindItem(pdev_->context, id);
    const BYTE* at = GetItemAddress(pdev_->context, row);
    std::string text;
    for (uint32_t n = 0; n < ItemSize(row->typeWord) && at[n] != 0; ++n) text += static_cast<char>(at[n]);
    return text;
  }
  void SetText(uint16_t id, const std::string& text) {
    std::vector<BYTE> field(ItemSize(FindItem(pdev_->context, id)->typeWord) + 1, 0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), field.size() - 1));
    SetItemValue(pdev_->context, id, reinterpret_cast<ULONG_PTR>(field.data()));
  }
  // Sets (null: deletes) AuthenticationSecureMode through a handle with
  // administrator access.
  static void SetSecureMode(const DWORD* value) {
    std::u16string name = rendering::kSamplePrinterName;
    std::string user = standin::GetProfileValue("user", "tester");
    bool wasAdmin = standin::GetProfileValue("is_admin", "0") == "1";
    standin::SetCurrentUser(user, true);
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    bool opened = OpenPrinterW(name.data(), &admin, &defaults) != FALSE;
    standin::SetCurrentUser(user, wasAdmin);
    ASSERT_TRUE(opened);
    WCHAR valueName[] = u"AuthenticationSecureMode";
    if (value != nullptr) {
      DWORD copy = *value;
      EXPECT_EQ(SetPrinterDataW(admin, valueName, REG_DWORD, reinterpret_cast<BYTE*>(&copy), sizeof copy),
                static_cast<DWORD>(ERROR_SUCCESS));
    } else {
      DeletePrinterDataW(admin, valueName);
    }
    ClosePrinter(admin);
  }
  // Every interface handed out disposed, every context opened closed,
  // every load freed; `refused` gets and `failedOpens` context opens of
  // the script handed out nothing.
  void ExpectBalanced(int refused = 0, int failedOpens = 0) {
    EXPECT_EQ(Count("JCGetInterface") - refused, Count("JCDisposeInterface"));
    EXPECT_EQ(Count("OpenContext") - failedOpens, Count("CloseContext"));
    EXPECT_EQ(Count("JCDisposeInterface unknown"), 0);
    EXPECT_EQ(Count("CloseContext unknown"), 0);
    EXPECT_EQ(standin::LoadCount(kDll), standin::FreeCount(kDll));
  }
  int Read() { return ReadJobControlSettings(pdev_->context, printer_, job_, kJobControlReadMask); }

  std::string scriptPath_;
  std::string logPath_;
  TplxPdev* pdev_ = nullptr;
  uint32_t job_ = 0;
};

TEST_F(JobControlRead, WithoutTheDllOrAnInterfaceNothingChanges) {
  struct Case {
    const char* name;
    bool missing;
    const char* script;
    int refused;
  };
  const Case cases[] = {
      {"missing DLL", true, "value 1 CODE", 0},
      {"refused interface 517", false, "refuse 0x20000002\nvalue 1 CODE", 1},
      {"refused interface 642", false, "refusetransform 0x20000007\nvalue 1 CODE", 1},
      {"refused connection", false, "open 0x20000000\nvalue 1 CODE", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script(c.script);
    standin::SetModuleMissing("ZANJC64.DLL", c.missing);
    SetText(kItemUserCode, "kept");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Text(kItemUserCode), "kept");
    EXPECT_EQ(Count("GetValue"), 0);
    ExpectBalanced(c.refused);
  }
  // The document starts without the DLL.
  standin::SetModuleMissing("ZANJC64.DLL", true);
  EXPECT_TRUE(StartDoc(pdev_, u"report", job_));
  EXPECT_TRUE(DrvEndDoc(Surface(pdev_), 0));
}

TEST_F(JobControlRead, AsksTheRequestsInTableOrder) {
  OverrideModelFunction(14, 1);
  Script("value 1 U\nvalue 2 O\nvalue 3 P\nvalue 4 I\nvalue 5 D\nvalue 6 T\nvalue 7 5\nvalue 8 S\n"
         "value 16 B\nvalue 9 N\nvalue 10 W\nvalue 11 K");
  EXPECT_EQ(Read(), 1);
  std::vector<int> asked;
  for (const std::string& line : Log()) {
    int request = 0;
    if (std::sscanf(line.c_str(), "GetValue %d 1 null", &request) != 1) continue;
    if (asked.empty() || asked.back() != request) asked.push_back(request);
  }
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4, 5, 8, 16, 9, 10, 11}));
  EXPECT_EQ(Text(kItemUserCode), "U");
  EXPECT_EQ(Text(kItemOwnerName), "O");
  EXPECT_EQ(Text(kItemUserId), "I");
  EXPECT_EQ(Text(kItemDocumentName), "D");
  EXPECT_EQ(Text(kItemBillingCode), "B");
  EXPECT_EQ(Text(kItemAuthUserName), "N");
  EXPECT_EQ(Text(kItemAuthPassword), "W");
  EXPECT_EQ(Text(kItemAuthNetworkKey), "K");
  ExpectBalanced();
}

TEST_F(JobControlRead, StoresWhatTheDllGives) {
  struct Case {
    const char* name;
    int wide;  // model function 14
    const char* script;
    uint16_t item;
    std::string expected;
    int failedOpens = 0;
  };
  const Case cases[] = {
      {"a value", 0, "value 1 CODE1", kItemUserCode, "CODE1"},
      {"cut to its buffer", 0, "value 2 0123456789ABCDEFGHIJ", kItemOwnerName, "0123456789ABCDEF"},
      {"not available (13) keeps the item", 0, "value 1 CODE1\nprobe 1 13 12", kItemUserCode, "old"},
      {"size 0 keeps the item", 0, "value 1 CODE1\nprobe 1 0 0", kItemUserCode, "old"},
      {"0x20000001 with a size is accepted", 0, "value 1 CODE1\nprobe 1 0x20000001 12", kItemUserCode, "CODE1"},
      {"a plain job password", 0, "value 3 pw", kItemJobPassword, "pw"},
      {"model function 14: the plain password emptied", 1, "value 3 pw", kItemJobPassword, ""},
      {"model function 14: the job password after the round trip", 1, "value 3 pw1", kItemWideJobPassword,
       "pw1"},
      {"model function 14: the stored password after the round trip", 1, "value 8 pw2",
       kItemWideStoredPassword, "pw2"},
      {"model function 14: a failed transform leaves it empty", 1, "value 3 pw1\ntransformfail 4 0x20000009",
       kItemWideJobPassword, ""},
      {"the authentication password after the round trip", 0, "value 10 secret", kItemAuthPassword, "secret"},
      {"a failing transform empties the authentication password", 0,
       "value 10 secret\ntransformfail 4 0x20000009", kItemAuthPassword, ""},
      {"a failing context empties the authentication password", 0, "value 10 secret\ncontextfail 1 0x20000009",
       kItemAuthPassword, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverrideModelFunction(14, c.wide);
    Script(c.script);
    SetText(c.item, "old");
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(Text(c.item), c.expected);
    ExpectBalanced(0, c.failedOpens);
  }
}

TEST_F(JobControlRead, PasswordsGoThroughThePlainTransformAndBack) {
  OverrideModelFunction(14, 1);
  Script("value 8 pw2");
  EXPECT_EQ(Read(), 1);
  EXPECT_TRUE(Logged("Transform 4 \"pw2\" null 0"));
  EXPECT_TRUE(Logged("Transform 1 \"707732\" buffer 4"));
  EXPECT_EQ(Text(kItemWideStoredPassword), "pw2");
  EXPECT_EQ(Text(kItemStoredPassword), "");
}

TEST_F(JobControlRead, AnUnknownJobUserFallsBackToTheCurrentUser) {
  for (const char16_t* user : {u"UNKNOWN", u""}) {
    job_ = standin::CreateJob(rendering::kSamplePrinterName, user, u"report");
    Script("value 1 CODE1");
    SetText(kItemUserCode, "old");
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(Text(kItemUserCode), "CODE1");
  }
  // A job the spooler does not know.
  job_ = 0x7fff;
  Script("value 1 CODE2");
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(Text(kItemUserCode), "CODE2");
}

TEST_F(JobControlRead, SecureModeGivesTheKeysToAKeyedContext) {
  EXPECT_EQ(IsAuthenticationSecureMode(printer_), 0);
  const DWORD on = 1;
  SetSecureMode(&on);
  EXPECT_EQ(IsAuthenticationSecureMode(printer_), 1);
  Script("value 9 bob\nvalue 10 secret\nvalue 11 key");
  EXPECT_EQ(Read(), 1);
  EXPECT_TRUE(Logged("OpenContext 2"));
  EXPECT_TRUE(Logged("SetParameter 256 bob key"));
  // Kind 1 reads back what the keyed kind wrote, keys included.
  EXPECT_EQ(Text(kItemAuthPassword), "bob/key/secret");
  ExpectBalanced();
  // Without the user name and key to give the keyed context, the item is
  // emptied.
  Script("value 10 secret");
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(Text(kItemAuthPassword), "");
  ExpectBalanced();
}

TEST_F(JobControlRead, TheDocumentStartReadsTheValues) {
  Script("value 1 FROMDLL");
  ASSERT_TRUE(StartDoc(pdev_, u"report", job_));
  EXPECT_EQ(Text(kItemUserCode), "FROMDLL");
  EXPECT_TRUE(DrvEndDoc(Surface(pdev_), 0));
  ExpectBalanced();
}

}  // namespace
