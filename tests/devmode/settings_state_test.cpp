// Applying a DEVMODE and the belonging tests:
// - Belonging: private signature, size, version, model code and sub-model
//   each make a DEVMODE foreign (this model's record asks xdmDriverType 1);
//   the compatible and same-size tests let version (and size) differ; an
//   over-long settings ini name fails IsSettingsStateValid.
// - The DEVMODE case table: what becomes of the incoming private part
//   (taken, converted through the sample description's rules, or replaced
//   by the context's own), with the public part always merged (its
//   dmCopies reaches item 12) and the caller's DEVMODE byte-identical
//   afterwards.
// - The environment the context keeps: ten status bytes (the eleventh,
//   the server-client mode, the merge derives from the printer), the front
//   function word, the job support bits under 0x400000 and xdmLockPrnMethod
//   under the print-method lock; 736, 737 and 740 come from the DEVMODE.
// - The order of the steps, seen in the call log with a module row that
//   logs notifications and events (the locks through event 312, the
//   merge's completion through notifications 36 and 13 and event 124),
//   for the flags of the rendering DLL, the constraint interfaces, the
//   interface DLL and a settings-file read; the action rules run only
//   for the flags of their group (the sample's staple rule switches
//   stapling off without a finisher).
// - Flags without 0x8 or 0x2000000 change nothing; without memory the
//   answer is 0 with the request flags and item 1040 already written.
// - The ground-pattern plug-in step and the image-form job step.
#include "devmode/settings_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/library_ops.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "context/model_functions.h"
#include "outside/plugin_list.h"
#include "outside/ui_plugins.h"
#include "standin/core.h"
#include "standin/security.h"
#include "support/devmode_fixture.h"
#include "win/registry.h"
#include "win/spool.h"

namespace {

using devmodefixture::DevmodeTest;
using devmodefixture::CallLog;

constexpr uint16_t kMarkItem = 89;  // xdmScaleH: a private item no step writes
constexpr uint32_t kOwnMark = 111;
constexpr uint32_t kIncomingMark = 222;  // both marks within item 89's range 20-400
constexpr size_t kFieldsOffset = 72;  // dmFields
constexpr size_t kCopiesOffset = 86;  // dmCopies, a public field
constexpr uint16_t kColorMatchingMode = 133;
constexpr uint16_t kLockPrintType = 10424;

// Marks both companion tools installed (or not) in the registry.
void SetCompanionTools(uint32_t installed) {
  standin::SetCurrentUser("admin", true);
  const struct {
    const char16_t* key;
    const char16_t* value;
  } tools[] = {{u"Software\\ZANTO\\ToolSuite\\BatchMerger", u"INSTALL_COUNT"},
               {u"Software\\ZANTO\\ToolSuite\\Preview", u"VERSION"}};
  for (const auto& tool : tools) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, tool.key, &key), ERROR_SUCCESS);
    RegSetValueExW(key, tool.value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&installed), sizeof installed);
    RegCloseKey(key);
  }
}

// Lists the ground-pattern plug-in in the printer data (or takes it out)
// and registers it with an install path.
void SetGroundPatternPlugin(bool listed) {
  standin::SetCurrentUser("admin", true);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Sample Printer"), &printer, &defaults));
  uint32_t count = listed ? 1 : 0;
  SetPrinterDataW(printer, kPluginIdCountValue, REG_DWORD, reinterpret_cast<LPBYTE>(&count), sizeof count);
  std::u16string id = kGroundPatternPluginIdW;
  SetPrinterDataW(printer, u"PluginID0", REG_SZ, reinterpret_cast<LPBYTE>(id.data()),
                  static_cast<DWORD>((id.size() + 1) * sizeof(char16_t)));
  ClosePrinter(printer);
  std::string path = std::string(kPluginRegistryRoot) + "\\" + kPluginKindGroundPattern + "\\" +
                     kGroundPatternPluginIdA;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &key), ERROR_SUCCESS);
  const char installPath[] = "C:\\gp\\ground.dll";
  RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(installPath), sizeof installPath);
  RegCloseKey(key);
}

class SettingsStateTest : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    if (HasFatalFailure()) return;
    // The context's image is a DEVMODE of this model.
    SetItemValue(context_, kItemMachineId, 117);
    SetItemValue(context_, kItemDriverType, 1);
    SetItemValue(context_, kMarkItem, kOwnMark);
    ownHead_ = OwnDevmode();
  }
  void TearDown() override {
    OverrideModelFunction(kModelFunctionGroundPattern, -1);
    OverrideModelFunction(kModelFunctionUiPlugins, -1);
    SetCompanionTools(0);
    SetGroundPatternPlugin(false);
    DevmodeTest::TearDown();
  }

 public:
  // Writes an item of a DEVMODE buffer (block 1 items only).
  void SetIn(std::vector<BYTE>& devmode, uint16_t id, ULONG_PTR value) {
    BYTE* own = context_->image;
    context_->image = devmode.data();
    SetItemValue(context_, id, value);
    context_->image = own;
  }

 protected:
  // The context's own DEVMODE with the incoming mark and a public field of
  // its own, marked in dmFields.
  std::vector<BYTE> Incoming() {
    std::vector<BYTE> devmode = ownHead_;
    SetIn(devmode, kMarkItem, kIncomingMark);
    StoreU16(devmode.data(), kCopiesOffset, 42);
    StoreU32(devmode.data(), kFieldsOffset, LoadU32(devmode.data(), kFieldsOffset) | DM_COPIES);
    return devmode;
  }
  void PutBackOwnHead() { std::memcpy(context_->image, ownHead_.data(), ownHead_.size()); }
  uint32_t Mark() { return static_cast<uint32_t>(GetItemValue(context_, kMarkItem)); }

  std::vector<BYTE> ownHead_;
};

// ---- Belonging.

TEST_F(SettingsStateTest, EachHeaderFieldMakesADevmodeForeign) {
  std::vector<BYTE> own = OwnDevmode();
  ASSERT_TRUE(IsSettingsStateValid(own.data()));
  ASSERT_TRUE(IsSameModelSettings(own.data()));
  struct Row {
    const char* name;
    size_t offset;
    uint32_t value;
    int width;
    bool compatible;
    bool sameSize;
  };
  const Row rows[] = {
      {"private signature", kPrivSignatureOffset, 0x78766972, 4, false, false},
      {"private size", kPrivSizeOffset, 1024, 4, true, false},
      {"private version", kPrivVersionOffset, 331, 4, true, true},
      {"model code", kMachineIdOffset, 118, 1, false, false},
      {"sub-model", kDriverTypeOffset, 0, 1, false, false},
  };
  for (const Row& row : rows) {
    std::vector<BYTE> devmode = own;
    if (row.width == 4) {
      StoreU32(devmode.data(), row.offset, row.value);
    } else {
      StoreU8(devmode.data(), row.offset, static_cast<uint8_t>(row.value));
    }
    EXPECT_FALSE(IsSameModelSettings(devmode.data())) << row.name;
    EXPECT_EQ(IsCompatibleSettings(devmode.data()), row.compatible) << row.name;
    EXPECT_EQ(IsSameModelAndSize(devmode.data()), row.sameSize) << row.name;
  }
  EXPECT_FALSE(IsSameModelSettings(nullptr));
  EXPECT_FALSE(IsSettingsStateValid(nullptr));
}

TEST(SettingsBelonging, SubModelRule) {
  EXPECT_TRUE(IsSubModelAccepted(0, 0));
  EXPECT_FALSE(IsSubModelAccepted(0, 1));
  EXPECT_TRUE(IsSubModelAccepted(1, 1));
  EXPECT_FALSE(IsSubModelAccepted(1, 0));
  EXPECT_TRUE(IsSubModelAccepted(2, 0));
  EXPECT_TRUE(IsSubModelAccepted(2, 7));
}

TEST_F(SettingsStateTest, AnOverLongIniNameIsNotAValidState) {
  std::vector<BYTE> devmode = OwnDevmode();
  std::memset(devmode.data() + kIniFileNameOffset, 'A', 17);
  EXPECT_FALSE(IsSettingsStateValid(devmode.data()));
}

// ---- What becomes of an incoming DEVMODE.

struct CaseRow {
  const char* name;
  void (*mutate)(SettingsStateTest*, std::vector<BYTE>&);
  bool privateTaken;
  uint32_t versionAfter;
};

TEST_F(SettingsStateTest, DevmodeCaseTable) {
  const CaseRow rows[] = {
      {"same model and version", [](SettingsStateTest*, std::vector<BYTE>&) {}, true, 332},
      {"dmDriverExtra 1024",
       [](SettingsStateTest*, std::vector<BYTE>& d) {
         StoreU16(d.data(), kDmDriverExtraOffset, 1024);
         d.resize(220 + 1024);
       },
       false, 332},
      {"another dmDriverVersion",
       [](SettingsStateTest*, std::vector<BYTE>& d) { StoreU16(d.data(), kDmDriverVersionOffset, 0x401); }, false, 332},
      {"17-character ini name",
       [](SettingsStateTest*, std::vector<BYTE>& d) { std::memset(d.data() + kIniFileNameOffset, 'A', 17); }, false,
       332},
      {"another private signature",
       [](SettingsStateTest*, std::vector<BYTE>& d) { StoreU32(d.data(), kPrivSignatureOffset, 1); }, false, 332},
      {"another model code", [](SettingsStateTest* t, std::vector<BYTE>& d) { t->SetIn(d, kItemMachineId, 118); },
       false, 332},
      {"another sub-model", [](SettingsStateTest* t, std::vector<BYTE>& d) { t->SetIn(d, kItemDriverType, 0); }, false,
       332},
      {"older minor version 331",
       [](SettingsStateTest*, std::vector<BYTE>& d) { StoreU32(d.data(), kPrivVersionOffset, 331); }, true, 332},
      {"older major version 232",
       [](SettingsStateTest*, std::vector<BYTE>& d) { StoreU32(d.data(), kPrivVersionOffset, 232); }, false, 332},
      {"newer minor version 333",
       [](SettingsStateTest*, std::vector<BYTE>& d) { StoreU32(d.data(), kPrivVersionOffset, 333); }, true, 333},
      {"newer major version 432",
       [](SettingsStateTest*, std::vector<BYTE>& d) { StoreU32(d.data(), kPrivVersionOffset, 432); }, true, 432},
      {"dmSpecVersion 0x320",
       [](SettingsStateTest*, std::vector<BYTE>& d) {
         // A public part of 188 bytes followed by the private part.
         std::vector<BYTE> old(d.begin(), d.begin() + 188);
         old.insert(old.end(), d.begin() + 220, d.end());
         StoreU16(old.data(), kDmSizeOffset, 188);
         StoreU16(old.data(), kDmSpecVersionOffset, 0x320);
         d = old;
       },
       true, 332},
  };
  for (const CaseRow& row : rows) {
    PutBackOwnHead();
    std::vector<BYTE> incoming = Incoming();
    SetIn(incoming, kColorMatchingMode, 2);
    row.mutate(this, incoming);
    const std::vector<BYTE> given = incoming;
    SetItemValue(context_, kItemCopies, 1);
    EXPECT_EQ(ApplySettingsState(context_, reinterpret_cast<const DEVMODEW*>(incoming.data()), kApplyRequest), 1)
        << row.name;
    EXPECT_EQ(incoming, given) << row.name;
    EXPECT_EQ(Mark(), row.privateTaken ? kIncomingMark : kOwnMark) << row.name;
    EXPECT_EQ(GetDevmodePrivVersion(context_->image), row.versionAfter) << row.name;
    EXPECT_EQ(GetItemValue(context_, kItemCopies), 42u) << row.name;
    EXPECT_EQ(LoadU16(context_->image, kDmSizeOffset), 220) << row.name;
  }
  // The 331 DEVMODE went through the sample description's rules, which set
  // the colour matching mode to photo (1) on the way to 332.
  PutBackOwnHead();
  std::vector<BYTE> older = Incoming();
  SetIn(older, kColorMatchingMode, 2);
  StoreU32(older.data(), kPrivVersionOffset, 331);
  ApplySettingsState(context_, reinterpret_cast<const DEVMODEW*>(older.data()), kApplyRequest);
  EXPECT_EQ(GetItemValue(context_, kColorMatchingMode), 1u);
}

TEST_F(SettingsStateTest, TheContextKeepsItsEnvironment) {
  for (uint16_t id = kItemBRInstalled; id <= kItemBidiFunc; ++id) DmSetStatusByte(context_->image, id, 0x11);
  DmSetFrontFunc(context_->image, 0x1234);
  StoreU32(context_->image, kSupportFunc2Offset, 0x1);
  std::vector<BYTE> incoming = OwnDevmode();
  for (uint16_t id = kItemBRInstalled; id <= kItemBidiFunc; ++id) DmSetStatusByte(incoming.data(), id, 0xEE);
  DmSetFrontFunc(incoming.data(), 0x9999);
  StoreU32(incoming.data(), kSupportFunc2Offset, 0xF2);
  SetCompanionTools(1);
  ASSERT_EQ(ApplySettingsState(context_, reinterpret_cast<const DEVMODEW*>(incoming.data()),
                               kApplyRequest | kApplyKeepJobSupport),
            1);
  for (uint16_t id : {kItemCallSrc, kItemOSKind, kItemBatchInst, kItemPrintLog, kItemBiDirect, kItemNoPermission,
                      kItemPropertyType, kItemTSE, kItemAdmin, kItemBidiFunc}) {
    EXPECT_EQ(DmGetStatusByte(context_->image, id), 0x11) << id;
  }
  // The merge's completion derives the server-client mode from the
  // printer again: the sample printer is local.
  EXPECT_EQ(DmGetStatusByte(context_->image, kItemServerClientMode), 0);
  for (uint16_t id : {kItemUserCodeFIX, kItemUserCodeGet, kItemUserCodeDLL}) {
    EXPECT_EQ(DmGetStatusByte(context_->image, id), 0xEE) << id;
  }
  // The companion-tool marks come from the registry tests.
  EXPECT_EQ(DmGetStatusByte(context_->image, kItemBMInstalled), 1);
  EXPECT_EQ(DmGetStatusByte(context_->image, kItemBRInstalled), 1);
  EXPECT_EQ(DmGetFrontFunc(context_->image), 0x1234u);
  EXPECT_EQ(DmGetSupportFunc2(context_->image), 0xF1u);  // job bits 0-1 the context's, the rest incoming
}

TEST_F(SettingsStateTest, PrintMethodLockKeepsTheContextsLockPrnMethod) {
  struct Row {
    bool locked;
    uint32_t previewFlag;
    uint32_t flags;
    uint8_t expected;
  };
  const Row rows[] = {
      {true, 0, kApplyRequest, 3},
      {true, 0, kApplyRequest | kApplyKeepLockPrnMethod, 5},
      {false, 0, kApplyRequest, 5},
      {true, 1, kApplyRequest, 5},
  };
  for (const Row& row : rows) {
    PutBackOwnHead();
    SetItemValue(context_, kLockPrintType, row.locked ? 1 : 0);
    DmSetLockPrnMethod(context_->image, 3);
    std::vector<BYTE> incoming = OwnDevmode();
    DmSetLockPrnMethod(incoming.data(), 5);
    SetIn(incoming, kItemPreviewFlag, row.previewFlag);
    ApplySettingsState(context_, reinterpret_cast<const DEVMODEW*>(incoming.data()), row.flags);
    EXPECT_EQ(DmGetLockPrnMethod(context_->image), row.expected)
        << row.locked << " " << row.previewFlag << " " << row.flags;
  }
}

// ---- Order of the steps.

struct OrderRow {
  uint32_t flags;
  std::vector<std::string> steps;
  bool actions;
};

// The library's stored-items load, written into the call log first.
int LogStoredItemsLoad(HANDLE printer, SettingsContext* context, int block, uint32_t mode) {
  calllog::Log("LoadStoredItemsOfBlock");
  return GetDefaultLibraryOps()->loadStoredItemsOfBlock(printer, context, block, mode);
}

TEST_F(SettingsStateTest, StepsRunInTheirOrder) {
  const LibraryOps saved = *GetLibraryOps();
  LibraryOps ops = saved;
  ops.loadStoredItemsOfBlock = LogStoredItemsLoad;
  SetLibraryOps(&ops);
  OverrideModelFunction(kModelFunctionGroundPattern, 1);
  OverrideModelFunction(kModelFunctionUiPlugins, 1);
  context_->work->location = kLocationRemote;
  LogModuleNotifications();
  const std::vector<std::string> locks = {"event 312", "notify 60", "notify 59"};
  const std::vector<std::string> merge = {};
  const std::vector<std::string> completion = {"notify 36", "notify 13", "event 124"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const OrderRow rows[] = {
      // The rendering DLL's DrvEnablePDEV.
      {0x10008, join({merge, completion, {"notify 52"}}), false},
      // The constraint interfaces with a DEVMODE.
      {0x2220000A, join({locks, merge, {"LoadStoredItemsOfBlock"}, completion, {"notify 52"}}), true},
      // The interface DLL from its dialogs: the DEVMODE is rewritten (the
      // paper refresh sends 53); the others only apply the output paper.
      {0x408000C, join({locks, merge, {"LoadStoredItemsOfBlock"}, completion, {"notify 52", "notify 53"}}), true},
      // A settings-file read: no reload of the stored items.
      {0x10000008, join({merge, completion, {"notify 52"}}), true},
  };
  for (const OrderRow& row : rows) {
    std::vector<BYTE> incoming = Incoming();
    SetIn(incoming, kItemStapleOn, 1);
    calllog::Clear();
    EXPECT_EQ(ApplySettingsState(context_, reinterpret_cast<const DEVMODEW*>(incoming.data()), row.flags), 1);
    EXPECT_EQ(CallLog(), row.steps) << std::hex << row.flags;
    EXPECT_EQ(context_->work->applyFlags, row.flags);
    // The sample's staple rule switches stapling off without a finisher
    // when the action rules run.
    EXPECT_EQ(GetItemValue(context_, kItemStapleOn), row.actions ? 0u : 1u) << std::hex << row.flags;
  }
  SetLibraryOps(&saved);
}

TEST_F(SettingsStateTest, WithoutTheApplyBitsNothingHappens) {
  std::vector<BYTE> before(context_->image, context_->image + GetSettingsImageSize());
  context_->work->applyFlags = 0x8;
  std::vector<BYTE> incoming = Incoming();
  EXPECT_EQ(ApplySettingsState(context_, reinterpret_cast<const DEVMODEW*>(incoming.data()), 0x10000), 1);
  EXPECT_EQ(std::vector<BYTE>(context_->image, context_->image + GetSettingsImageSize()), before);
  EXPECT_EQ(context_->work->applyFlags, 0x8u);
  EXPECT_TRUE(CallLog().empty());
}

TEST_F(SettingsStateTest, WithoutMemoryTheRequestIsStillRecorded) {
  const uint32_t flags = 0x408000C;
  std::vector<BYTE> incoming = Incoming();
  SetItemValue(context_, kItemCtrlWorkPrompt, 0);
  standin::FailAllocationAfter(0);  // the working copy
  EXPECT_EQ(ApplySettingsState(context_, reinterpret_cast<const DEVMODEW*>(incoming.data()), flags), 0);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(context_->work->applyFlags, flags);
  EXPECT_EQ(GetItemValue(context_, kItemCtrlWorkPrompt), 1u);
  // The conversion buffer: the context keeps its DEVMODE.
  StoreU32(incoming.data(), kPrivVersionOffset, 331);
  std::vector<BYTE> head = OwnDevmode();
  standin::FailAllocationAfter(1);
  EXPECT_EQ(ApplySettingsState(context_, reinterpret_cast<const DEVMODEW*>(incoming.data()), kApplyRequest), 0);
  standin::FailAllocationAfter(-1);
  EXPECT_EQ(OwnDevmode(), head);
  EXPECT_EQ(Mark(), kOwnMark);
}

// ---- Plug-in and job steps.

TEST_F(SettingsStateTest, GroundPatternPluginTakesOverTheTintBlock) {
  OverrideModelFunction(kModelFunctionGroundPattern, 1);
  SetItemValue(context_, kItemNupPostKind, 10);
  SetItemValue(context_, kItemNupOn, 1);
  SetItemValue(context_, kItemOrientation, 1);
  SetItemValue(context_, kItemCopyProtect, 0);
  SetItemValue(context_, kItemFuncSelectWaterMark, 1);
  SetGroundPatternPlugin(true);
  ASSERT_EQ(ApplySettingsState(context_, nullptr, kApplyRequest), 1);
  EXPECT_EQ(GetItemValue(context_, kItemTintBlockUi), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemCopyProtect), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemNupOn), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemNupPostKind), 1u);
  EXPECT_EQ(GetItemValue(context_, kItemNupType), 1u);
  EXPECT_EQ(context_->work->groundPatternListed, 1u);
  // Not listed in the printer data: the tint block is off, nothing else
  // changes.
  SetGroundPatternPlugin(false);
  SetItemValue(context_, kItemCopyProtect, 0);
  ASSERT_EQ(ApplySettingsState(context_, nullptr, kApplyRequest), 1);
  EXPECT_EQ(GetItemValue(context_, kItemTintBlockUi), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemCopyProtect), 0u);
}

TEST_F(SettingsStateTest, ImageFormJobUsesTheSourcePaper) {
  for (uint32_t imageForm : {0u, 1u}) {
    SetItemValue(context_, kItemImageFormJob, imageForm);
    SetItemValue(context_, kItemFuncSelectScale, 1);
    SetItemValue(context_, kItemOutPaperSize, 9);
    SetItemValue(context_, kItemExtOutput2A4Fit, 1);
    ASSERT_EQ(ApplySettingsState(context_, nullptr, kApplyRequest | kApplyImageFormJob), 1);
    EXPECT_EQ(GetItemValue(context_, kItemFuncSelectScale), imageForm ? 0u : 1u);
    EXPECT_EQ(GetItemValue(context_, kItemOutPaperSize), imageForm ? 1024u : 9u);
    EXPECT_EQ(GetItemValue(context_, kItemExtOutput2A4Fit), imageForm ? 0u : 1u);
  }
}

}  // namespace
