// Sheet apply and the DEVMODE output, against the scripted job-control
// DLL, the stand-in's SetPrinterW journal and a recording sheet callback.
// Groups:
// - DeviceSheetAuthentication (table): with authentication and secure mode
//   on and an empty network key the empty key is sent and the key, the text
//   buffer and the network-key field (control 2988 of dialog 4019) are
//   emptied; with a key in secure mode the key is sent and kept;
//   authentication off turns secure mode off.
// - DocumentSheetUserCode (table): the document sheet sends a user code
//   the item holds before it reads the DLL's back; an empty one is not
//   sent.
// - HostIsTold (table): the device sheet updates the directory entry
//   (SetPrinterW level 7, DSPRINT_UPDATE) and reports CPSFUNC_SET_RESULT;
//   the document sheet reports only with DM_UPDATE or DM_COPY and never
//   calls SetPrinterW; the present-UI mode and the applied-once flag.
// - OutputCollate (table): without sort choices DM_COLLATE is cleared and
//   dmCollate 0; the caller's DM_COLLATE stands unless xdmCallSrc is 1; a
//   missing input takes the sort switch.
// - CompleteDevmodeOutput: DM_COPY without an input DEVMODE copies the
//   image and takes the sort switch (runs clean in the sanitizer build);
//   DM_UPDATE sets the image's own collate; no mode touches nothing.
#include "ui64/sheet/sheet_apply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/settings_image.h"
#include "standin/spooler.h"
#include "support/job_control_double.h"
#include "support/ui_services_fixture.h"
#include "ui64/services/context_accessors.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/services/toolbar_plugin.h"
#include "win/compstui.h"
#include "win/spool.h"
#include "win/user.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace sheet_apply_test {

constexpr char kNoModule[] = "";

struct HostCall {
  HANDLE sheet;
  uint32_t function;
  LPARAM param1;
  LPARAM param2;
};
std::vector<HostCall> gHostCalls;

LONG_PTR RecordHostCall(HANDLE sheet, uint32_t function, LPARAM param1, LPARAM param2) {
  gHostCalls.push_back({sheet, function, param1, param2});
  return 1;
}

class SheetApplyTest : public uiservices::UiServicesTest<kNoModule> {
 protected:
  void SetUp() override {
    UiServicesTest::SetUp();
    jobControl_ = std::make_unique<jobcontroldouble::ScriptedJobControl>(world_->root());
    gHostCalls.clear();
    standin::ClearSetPrinterJournal();
  }
  void TearDown() override {
    EndJobControl(context_);
    jobControl_.reset();
    UiServicesTest::TearDown();
  }
  std::u16string Text(uint16_t id) {
    WCHAR buffer[600] = {};
    GetItemString(context_, FindItem(context_, id), buffer);
    return buffer;
  }
  void SetText(uint16_t id, const std::u16string& text) { SetItemString(context_, FindItem(context_, id), text.c_str()); }
  // The DEVMODE of the image, copied as a caller would hand it.
  std::vector<BYTE> CallerDevmode(uint32_t fields, int16_t collate) {
    std::vector<BYTE> bytes(context_->image, context_->image + GetDevmodeSize());
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    devmode->dmFields = fields;
    devmode->dmCollate = collate;
    return bytes;
  }
  static DEVMODEW* AsDevmode(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  const DEVMODEW* Image() const { return reinterpret_cast<const DEVMODEW*>(context_->image); }

  std::unique_ptr<jobcontroldouble::ScriptedJobControl> jobControl_;
};

// ---- DeviceSheetAuthentication

TEST_F(SheetApplyTest, DeviceSheetAuthentication) {
  struct Case {
    const char* name;
    ULONG_PTR mode;
    ULONG_PTR secure;
    std::u16string key;
    std::vector<std::string> sent;
    std::u16string keyAfter;
    ULONG_PTR secureAfter;
  } cases[] = {
      {"secure, empty key", 1, 1, u"", {"SetValue 11 1 66 \"\""}, u"", 1},
      {"secure, a key", 1, 1, u"key1", {"SetValue 11 1 66 \"key1\""}, u"key1", 1},
      {"not secure, a key", 1, 0, u"key1", {"SetValue 11 1 66 \"\""}, u"", 0},
      {"authentication off", 0, 1, u"", {"SetValue 11 1 66 \"\""}, u"", 0},
  };
  DialogRecord* dialog = FindDialog(context_, kDeviceAuthDialogId);
  ASSERT_NE(dialog, nullptr);
  ControlRecord* control = FindControlByCtrlId(context_, dialog, kNetworkKeyControlId);
  ASSERT_NE(control, nullptr);
  HWND field = CreateWindowExW(0, u"EDIT", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(field, nullptr);
  control->window = field;
  context_->work->sheetKind = kSheetKindDevice;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetOptionById(context_, kItemPrnFuncAuthMode, c.mode);
    SetOptionById(context_, kItemPrnFuncAuthSecureMode, c.secure);
    SetText(kItemAuthNetworkKey, c.key);
    SetWindowTextW(field, u"typed");
    context_->work->textBuffer[0] = u'x';
    context_->work->textBuffer[1] = 0;
    jobControl_->ClearLog();
    EXPECT_EQ(ApplyDeviceSettings(context_), 1);
    EXPECT_EQ(jobControl_->Calls("SetValue "), c.sent);
    EXPECT_EQ(Text(kItemAuthNetworkKey), c.keyAfter);
    EXPECT_EQ(GetOptionById(context_, kItemPrnFuncAuthSecureMode), c.secureAfter);
    bool emptied = c.keyAfter.empty();
    WCHAR text[16] = {};
    GetWindowTextW(field, text, 16);
    EXPECT_EQ(std::u16string(text), emptied ? u"" : u"typed");
    EXPECT_EQ(context_->work->textBuffer[0], emptied ? 0 : u'x');
  }
  control->window = nullptr;
  DestroyWindow(field);
}

// ---- DocumentSheetUserCode

TEST_F(SheetApplyTest, DocumentSheetUserCode) {
  struct Case {
    const char* name;
    std::u16string code;
    bool sent;
  } cases[] = {
      {"a code typed is sent before the DLL's is read back", u"1234", true},
      {"an empty code leaves the DLL's own", u"", false},
  };
  context_->work->sheetKind = kSheetKindDocument;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(kItemUserCode, c.code);
    jobControl_->ClearLog();
    ApplyDeviceSettings(context_);
    std::vector<std::string> log = jobControl_->Log();
    std::string sent = "SetValue 1 1 18 \"" + std::string(c.code.begin(), c.code.end()) + "\"";
    auto written = std::find(log.begin(), log.end(), sent);
    auto readBack = std::find(log.begin(), log.end(), "QueryAvailability 1");
    ASSERT_NE(readBack, log.end());
    EXPECT_EQ(written != log.end(), c.sent);
    if (c.sent) EXPECT_LT(written - log.begin(), readBack - log.begin());
    EXPECT_EQ(jobControl_->Calls("SetValue 1 ").size(), c.sent ? 1u : 0u);
    EXPECT_EQ(Text(kItemUserCode), c.code);
  }
}

// ---- HostIsTold

TEST_F(SheetApplyTest, HostIsTold) {
  struct Case {
    const char* name;
    uint16_t kind;
    uint32_t fMode;
    bool told;
    bool directoryUpdated;
  } cases[] = {
      {"device sheet", kSheetKindDevice, 0, true, true},
      {"document sheet", kSheetKindDocument, 0, false, false},
      {"document sheet, DM_UPDATE", kSheetKindDocument, DM_UPDATE, true, false},
      {"document sheet, DM_COPY", kSheetKindDocument, DM_COPY, true, false},
  };
  HANDLE sheet = reinterpret_cast<HANDLE>(0x5eed);
  SetSheetPageCallback(context_, RecordHostCall, sheet);
  std::vector<BYTE> output = CallerDevmode(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context_->work->sheetKind = c.kind;
    context_->work->documentFMode = c.fMode;
    context_->work->devmodeOut = AsDevmode(output);
    context_->work->sheetAppliedOnce = 0;
    DmSetStatusByte(context_->image, kItemPresentUIMode, 1);
    gHostCalls.clear();
    standin::ClearSetPrinterJournal();
    EXPECT_EQ(CommitDeviceSettings(context_), 1);
    EXPECT_EQ(context_->work->sheetAppliedOnce, 1u);
    EXPECT_EQ(GetPresentUIMode(context_), 1);
    ASSERT_EQ(gHostCalls.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(gHostCalls[0].sheet, sheet);
      EXPECT_EQ(gHostCalls[0].function, static_cast<uint32_t>(CPSFUNC_SET_RESULT));
      EXPECT_EQ(gHostCalls[0].param1, 0);
      EXPECT_EQ(gHostCalls[0].param2, 1);
    }
    std::vector<standin::SetPrinterCall> journal = standin::SetPrinterJournal();
    ASSERT_EQ(journal.size(), c.directoryUpdated ? 1u : 0u);
    if (c.directoryUpdated) {
      EXPECT_EQ(journal[0].level, 7u);
      EXPECT_EQ(journal[0].command, 0u);
      EXPECT_EQ(journal[0].action, DSPRINT_UPDATE);
    }
  }
  context_->work->devmodeOut = nullptr;
  // Without a callback nobody is told.
  SetSheetPageCallback(context_, nullptr, nullptr);
  context_->work->sheetKind = kSheetKindDevice;
  gHostCalls.clear();
  standin::ClearSetPrinterJournal();
  EXPECT_EQ(CommitDeviceSettings(context_), 1);
  EXPECT_TRUE(gHostCalls.empty());
  EXPECT_TRUE(standin::SetPrinterJournal().empty());
}

// ---- OutputCollate

TEST_F(SheetApplyTest, OutputCollate) {
  struct Case {
    const char* name;
    bool choices;
    bool input;
    uint32_t inputFields;
    ULONG_PTR callSrc;
    ULONG_PTR sort;
    bool collateField;
    int16_t collate;
  } cases[] = {
      {"no sort choices", false, true, DM_COLLATE, 1, 1, false, 0},
      {"caller's collate kept", true, true, DM_COLLATE, 0, 0, true, 1},
      {"driver's DEVMODE: the sort switch", true, true, DM_COLLATE, 1, 0, true, 0},
      {"no caller collate: the sort switch", true, true, 0, 0, 1, true, 1},
      {"no input: the sort switch", true, false, 0, 0, 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> input = CallerDevmode(c.inputFields, 1);
    // The output as the copy left it: the caller's fields and collate.
    std::vector<BYTE> output = CallerDevmode(c.inputFields, 1);
    SetItemValue(context_, kItemCallSrc, c.callSrc);
    SetItemValue(context_, kItemSortOn, c.sort);
    SetOutputCollate(context_, AsDevmode(output), c.input ? AsDevmode(input) : nullptr, c.choices);
    EXPECT_EQ((AsDevmode(output)->dmFields & DM_COLLATE) != 0, c.collateField);
    EXPECT_EQ(AsDevmode(output)->dmCollate, c.collate);
  }
}

// ---- CompleteDevmodeOutput

TEST_F(SheetApplyTest, CompleteDevmodeOutput) {
  ContextWorkArea* work = context_->work;
  SetItemValue(context_, kItemSortOn, 1);
  std::vector<BYTE> output(GetDevmodeSize(), 0xEE);

  // Nothing asked: nothing written.
  work->documentFMode = 0;
  work->devmodeIn = nullptr;
  work->devmodeOut = AsDevmode(output);
  EXPECT_EQ(CompleteDevmodeOutput(context_), 1);
  EXPECT_EQ(output, std::vector<BYTE>(GetDevmodeSize(), 0xEE));

  // DM_COPY without an input DEVMODE.
  work->documentFMode = DM_COPY;
  EXPECT_EQ(CompleteDevmodeOutput(context_), 1);
  EXPECT_EQ(AsDevmode(output)->dmSize, Image()->dmSize);
  EXPECT_NE(AsDevmode(output)->dmFields & DM_COLLATE, 0u);
  EXPECT_EQ(AsDevmode(output)->dmCollate, 1);

  // DM_UPDATE: the image's own collate follows the sort switch.
  work->documentFMode = DM_UPDATE;
  work->devmodeOut = nullptr;
  SetItemValue(context_, kItemSortOn, 0);
  EXPECT_EQ(CompleteDevmodeOutput(context_), 1);
  EXPECT_NE(Image()->dmFields & DM_COLLATE, 0u);
  EXPECT_EQ(Image()->dmCollate, 0);
  work->documentFMode = 0;
}

}  // namespace sheet_apply_test
