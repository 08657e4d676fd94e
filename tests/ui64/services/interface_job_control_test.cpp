// The interface DLL's job-control entry points against the scripted
// job-control DLL of the driver folder, whose call log shows what reached
// it. Groups:
// - MaskWalks (table): which requests a mask sends or reads, in the
//   table's order (16 before 9, 10, 11), each text in a buffer of twice
//   its item's size; a mask of 0 calls nothing; the Ex write empties the
//   item it sends.
// - Command and language: nothing is called before the session opens or
//   after it ends; with a session the command code and the language
//   record (Japanese: {8, 0x11, 1}) reach slots 4 and 5.
// - Value 9's bit 0x100 (table), only with a session.
// - InitJobControl: without the DLL the user-code status is cleared, the
//   user-code defaults applied and the load error returned; with it the
//   DLL is told "TPLX", the driver version and 0x411 for Japanese, and the
//   status is left alone.
// - ApplyUserCodeDefaults (table): a code in use is stored and sent; a
//   code not in use and a remote printer send nothing.
// - Item defaults: no secret reaches printer data, and a reload brings
//   back exactly the others; the billing code has no printer-data default
//   but is emptied by a reset; model function 14 off keeps wdmJOBPassword.
#include "ui64/services/interface_job_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "context/model_functions.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "outside/job_control.h"
#include "standin/loader.h"
#include "support/job_control_double.h"
#include "support/ui_services_fixture.h"
#include "ui64/services/user_code.h"
#include "win/spool.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace interface_job_control_test {

constexpr char kNoModule[] = "";
constexpr ULONG_PTR kJapanese = 0;  // option code of xdmLanguageID

class InterfaceJobControl : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    jobControl_ = std::make_unique<jobcontroldouble::ScriptedJobControl>(world_->root());
  }
  void TearDown() override {
    EndJobControl(context_);
    for (const char16_t* name : {kServerUseValue, kUserCodeUseValue, kUserCodeValue}) DeleteData(name);
    jobControl_.reset();
    UiServicesTest::TearDown();
  }

  std::string Text(uint16_t id) {
    WCHAR buffer[600] = {};
    GetItemString(context_, FindItem(context_, id), buffer);
    return std::string(buffer, buffer + std::char_traits<char16_t>::length(buffer));
  }
  void SetText(uint16_t id, const std::string& text) {
    std::u16string wide(text.begin(), text.end());
    SetItemString(context_, FindItem(context_, id), wide.c_str());
  }
  uint32_t ItemBytes(uint16_t id) { return ItemSize(FindItem(context_, id)->typeWord); }
  void SetData(const char16_t* name, const std::string& bytes) {
    SetPrinterDataW(printer_, name, REG_BINARY, reinterpret_cast<LPBYTE>(const_cast<char*>(bytes.data())),
                    static_cast<DWORD>(bytes.size()));
  }
  void DeleteData(const char16_t* name) { DeletePrinterDataW(printer_, name); }
  bool HasData(const char16_t* name) {
    DWORD type = 0;
    DWORD needed = 0;
    DWORD result = GetPrinterDataW(printer_, name, &type, nullptr, 0, &needed);
    return result == ERROR_SUCCESS || result == ERROR_MORE_DATA;
  }
  // The printer-data value named after the item's key.
  std::u16string KeyName(uint16_t id) { return GetItemKeyName(context_, id); }
  // The printer data of a server's user codes: ServerUse 1, the use byte
  // and the code.
  void ServerUserCode(uint8_t use, const std::string& code) {
    SetData(kServerUseValue, std::string(1, '\1'));
    SetData(kUserCodeUseValue, std::string(1, static_cast<char>(use)));
    SetData(kUserCodeValue, code + std::string(kUserCodeValueBytes - code.size(), '\0'));
  }

  std::unique_ptr<jobcontroldouble::ScriptedJobControl> jobControl_;
};

// ---- MaskWalks

// The index of a logged "SetValue <index> ..." or "QueryAvailability
// <index>" line, and its size field for SetValue.
uint32_t Field(const std::string& line, int n) {
  size_t at = 0;
  for (int i = 0; i < n; ++i) at = line.find(' ', at) + 1;
  return static_cast<uint32_t>(std::stoul(line.substr(at)));
}

TEST_F(InterfaceJobControl, MaskWalks) {
  struct Case {
    const char* name;
    uint32_t (*operation)(SettingsContext*, uint32_t);
    uint32_t mask;
    const char* logged;  // the calls whose indexes are compared
    std::vector<uint32_t> indexes;
  } cases[] = {
      {"write 0x789e", WriteJobControlValuesIfEnabled, kJobMaskUserValues, "SetValue ", {2, 3, 4, 5, 8, 16, 9, 10, 11}},
      {"write 0", WriteJobControlValues, 0, "", {}},
      {"write ex 0x1", WriteJobControlValuesExIfEnabled, kJobMaskUserCode, "SetValue ", {1}},
      {"read 0x3802", ReadJobControlValuesIfEnabled, 0x3802, "QueryAvailability ", {2, 9, 10, 11}},
      {"read 0", ReadJobControlValues, 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(kItemUserCode, "1234");
    ASSERT_EQ(StartJobControlIfEnabled(context_), 0u);
    jobControl_->ClearLog();
    EXPECT_EQ(c.operation(context_, c.mask), 0u);
    if (c.indexes.empty()) EXPECT_TRUE(jobControl_->Log().empty());
    std::vector<uint32_t> indexes;
    for (const std::string& line : jobControl_->Calls(c.logged)) {
      indexes.push_back(Field(line, 1));
      if (line.rfind("SetValue ", 0) == 0) {
        EXPECT_EQ(Field(line, 3), 2 * ItemBytes(GetJobRequestItem(indexes.back()))) << line;
      }
    }
    if (!c.indexes.empty()) EXPECT_EQ(indexes, c.indexes);
    // The Ex write sends the user code emptied.
    if (c.operation == WriteJobControlValuesExIfEnabled) {
      EXPECT_EQ(Text(kItemUserCode), "");
      EXPECT_EQ(jobControl_->Calls("SetValue "), (std::vector<std::string>{"SetValue 1 1 18 \"\""}));
    }
    EXPECT_EQ(EndJobControlIfEnabled(context_), 0u);
  }
}

// ---- Command and language

TEST_F(InterfaceJobControl, CommandAndLanguageOnlyWithASession) {
  SetOptionById(context_, kItemLanguageId, kJapanese);
  ASSERT_EQ(GetOptionById(context_, kItemLanguageId), kJapanese);
  EXPECT_EQ(SendJobControlCommand(context_, 9), 0u);
  EXPECT_EQ(SendJobControlLanguageIfEnabled(context_), 0u);
  EXPECT_TRUE(jobControl_->Log().empty());

  ASSERT_EQ(StartJobControl(context_), 0u);
  jobControl_->ClearLog();
  EXPECT_EQ(SendJobControlCommand(context_, 9), 0u);
  EXPECT_EQ(SendJobControlLanguageIfEnabled(context_), 0u);
  EXPECT_EQ(jobControl_->Log(), (std::vector<std::string>{"Command 9", "SetLanguage 1 8 0x11 1"}));

  EndJobControl(context_);
  jobControl_->ClearLog();
  EXPECT_EQ(SendJobControlCommand(context_, 256), 0u);
  EXPECT_EQ(SendJobControlLanguage(context_, 1), 0u);
  EXPECT_TRUE(jobControl_->Log().empty());
}

// Value 9 read as a number: bit 0x100 alone decides; nothing is read
// without a session.
TEST_F(InterfaceJobControl, FlagBitOfValueNine) {
  EXPECT_EQ(QueryJobControlFlagBit(context_), 0);
  EXPECT_TRUE(jobControl_->Calls("GetDword").empty());
  struct Case {
    const char* value;
    int bit;
  } cases[] = {{"0x100", 1}, {"0x1ff", 1}, {"0xfeff", 0}, {"0", 0}};
  ASSERT_EQ(StartJobControl(context_), 0u);
  for (const Case& c : cases) {
    jobControl_->Script(std::string("dword 9 ") + c.value);
    jobControl_->ClearLog();
    EXPECT_EQ(QueryJobControlFlagBit(context_), c.bit) << c.value;
    EXPECT_EQ(jobControl_->Calls("GetDword").size(), 1u) << c.value;
  }
}

// ---- InitJobControl

TEST_F(InterfaceJobControl, InitWithoutTheDllAppliesTheUserCodeDefaults) {
  standin::SetModuleMissing("ZANJC64.DLL", true);
  ServerUserCode(1, "4321");
  SetItemValue(context_, kItemUserCodeGet, 1);
  SetItemValue(context_, kItemUserCodeDLL, 1);
  SetText(kItemUserCode, "");

  EXPECT_EQ(InitJobControl(context_), static_cast<uint32_t>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(GetItemValue(context_, kItemUserCodeGet), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemUserCodeDLL), 0u);
  EXPECT_EQ(Text(kItemUserCode), "4321");
  EXPECT_TRUE(jobControl_->Log().empty());
}

TEST_F(InterfaceJobControl, InitAnnouncesTheDriver) {
  SetOptionById(context_, kItemLanguageId, kJapanese);
  ServerUserCode(1, "4321");
  SetItemValue(context_, kItemUserCodeGet, 1);
  SetText(kItemUserCode, "");
  std::string version = Text(kItemDriverVersion);
  ASSERT_FALSE(version.empty());

  EXPECT_EQ(InitJobControl(context_), 0u);
  EXPECT_EQ(jobControl_->Calls("SetValue "), (std::vector<std::string>{
                                                 "SetValue 256 1 32 \"TPLX\"",
                                                 "SetValue 257 1 32 \"" + version + "\"",
                                                 "SetValue 258 4 4 0x411",
                                             }));
  // The probe found the DLL: the status and the user code are the DLL's.
  EXPECT_EQ(GetItemValue(context_, kItemUserCodeGet), 1u);
  EXPECT_EQ(Text(kItemUserCode), "");
  EXPECT_EQ(standin::LoadCount(jobcontroldouble::kDllName), standin::FreeCount(jobcontroldouble::kDllName));
}

// ---- ApplyUserCodeDefaults

TEST_F(InterfaceJobControl, UserCodeDefaultsAreSentOnlyWhenInUse) {
  struct Case {
    const char* name;
    uint32_t location;
    uint8_t use;
    std::string userCode;
    std::vector<std::string> sent;
  } cases[] = {
      {"in use", kLocationLocal, 1, "4321", {"SetValue 1 1 18 \"4321\""}},
      {"not in use", kLocationLocal, 0, "OLD", {}},
      {"remote printer", kLocationRemote, 1, "OLD", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context_->work->location = c.location;
    ServerUserCode(c.use, "4321");
    SetText(kItemUserCode, "OLD");
    jobControl_->ClearLog();
    EXPECT_EQ(ApplyUserCodeDefaults(context_), 1);
    EXPECT_EQ(Text(kItemUserCode), c.userCode);
    EXPECT_EQ(jobControl_->Calls("SetValue "), c.sent);
  }
}

// ---- Item defaults

struct Stored {
  uint16_t item;
  bool kept;  // false: a secret, never in printer data
};
constexpr Stored kUserItems[] = {
    {kItemUserCode, true},         {kItemOwnerName, true},      {kItemJobPassword, false},
    {kItemUserId, true},           {kItemDocumentName, true},   {kItemTelNo, true},
    {kItemStoredPassword, false},  {kItemAuthUserName, true},   {kItemAuthPassword, false},
    {kItemAuthNetworkKey, false},  {kItemWideJobPassword, false}, {kItemWideStoredPassword, false},
};

TEST_F(InterfaceJobControl, NoSecretReachesPrinterData) {
  OverrideModelFunction(kModelFunctionWidePasswords, 1);
  for (const Stored& s : kUserItems) DeleteData(KeyName(s.item).c_str());
  DeleteData(KeyName(kItemTelLine).c_str());
  for (const Stored& s : kUserItems) SetText(s.item, "A1");
  SetItemValue(context_, kItemTelLine, 7);

  // Every request with a default: the callers' 0x789f and the telephone.
  constexpr uint32_t kEveryDefault = kJobMaskAllItems | 0x60;
  EXPECT_EQ(SaveJobControlItemDefaults(context_, kEveryDefault), 0u);
  for (const Stored& s : kUserItems) {
    EXPECT_EQ(HasData(KeyName(s.item).c_str()), s.kept) << s.item;
  }
  EXPECT_TRUE(HasData(KeyName(kItemTelLine).c_str()));

  // A reload brings back what was stored and leaves the secrets alone.
  for (const Stored& s : kUserItems) SetText(s.item, "B2");
  SetItemValue(context_, kItemTelLine, 0);
  EXPECT_EQ(ReloadJobControlItems(context_, kEveryDefault), 0u);
  for (const Stored& s : kUserItems) {
    EXPECT_EQ(Text(s.item), s.kept ? "A1" : "B2") << s.item;
  }
  EXPECT_EQ(GetItemValue(context_, kItemTelLine), 7u);
  OverrideModelFunction(kModelFunctionWidePasswords, -1);
}

TEST_F(InterfaceJobControl, BillingCodeAndWidePasswordDefaults) {
  std::u16string billing = KeyName(kItemBillingCode);
  DeleteData(billing.c_str());
  SetText(kItemBillingCode, "B-7");
  EXPECT_EQ(SaveJobControlItemDefaults(context_, 0x4000), 0u);
  EXPECT_FALSE(HasData(billing.c_str()));
  SetData(billing.c_str(), std::string("X\0\0\0", 4));
  EXPECT_EQ(ReloadJobControlItems(context_, 0x4000), 0u);
  EXPECT_EQ(Text(kItemBillingCode), "B-7");
  DeleteData(billing.c_str());

  struct Answer {
    uint32_t request;
    uint32_t answer;
  } answers[] = {{16, kJobValueNoItem}, {256, kJobValueNoItem}, {12, kJobValueNoItem}, {3, 0}, {2, 0}};
  for (const Answer& a : answers) {
    EXPECT_EQ(ReadJobControlItemDefault(context_, a.request), a.answer) << a.request;
    EXPECT_EQ(SaveJobControlItemDefault(context_, a.request), a.answer) << a.request;
  }

  EXPECT_EQ(SetJobControlItemDefaultsIfEnabled(context_, 0x4000), 0u);
  EXPECT_EQ(Text(kItemBillingCode), "");

  for (int function : {0, 1}) {
    SCOPED_TRACE(function);
    OverrideModelFunction(kModelFunctionWidePasswords, function);
    SetText(kItemJobPassword, "P1");
    SetText(kItemWideJobPassword, "W1");
    EXPECT_EQ(SetJobControlItemDefaults(context_, 0x4), 0u);
    EXPECT_EQ(Text(kItemJobPassword), "");
    EXPECT_EQ(Text(kItemWideJobPassword), function == 0 ? "W1" : "");
  }
  OverrideModelFunction(kModelFunctionWidePasswords, -1);
}

}  // namespace interface_job_control_test
