// Edit state, user-information checks, the lock test of a control and the
// host check:
// - The adjustment item under edit follows the controls of items 702, 703
//   and 709 only; the open-file count is kept as set.
// - Authentication texts (table): nothing while authentication is off,
//   the network key only in secure mode, only the asked bits; a text
//   whose buffer cannot be allocated counts as empty.
// - A control's lock: not lockable, the lock condition of its option when
//   it differs from its second condition, the whole item's lock condition
//   for an option without a record, the lock item without a node.
// - The host is the shell only for <Windows>\explorer.exe, in any case.
#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "description/description_query.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/paper_values.h"
#include "standin/core.h"
#include "standin/world.h"
#include "support/ui_services_fixture.h"
#include "ui64/services/edit_state.h"

// A named namespace: the file shares unity batches with its program's other
// test files.
namespace edit_state_test {

constexpr char kNoModule[] = "";
using EditStateTest = uiservices::UiServicesTest<kNoModule>;

constexpr uint16_t kMedia = 54;
constexpr uint16_t kDuplex = 58;
constexpr uint16_t kStaple = 63;
constexpr uint16_t kAuthMode = 10354;
constexpr uint16_t kSecureMode = 10355;
constexpr uint16_t kLockMedia = 10420;

uint16_t Code(const char* symbol) { return static_cast<uint16_t>(FindValueNameByName(nullptr, symbol)->code); }

ControlRecord Control(uint16_t nameKey, uint16_t controlId) {
  ControlRecord control = {};
  control.nameKey = nameKey;
  control.controlId = controlId;
  return control;
}

TEST_F(EditStateTest, AdjustmentItemAndOpenFileCount) {
  EXPECT_EQ(GetPendingSizeItem(context_), 0);
  ControlRecord vertical = Control(702, 2600);
  ControlRecord other = Control(701, 2601);
  ControlRecord cut = Control(709, 2602);
  SetAdjustmentEditItem(context_, &vertical);
  EXPECT_EQ(GetPendingSizeItem(context_), 702);
  SetAdjustmentEditItem(context_, &other);
  EXPECT_EQ(GetPendingSizeItem(context_), 702);
  SetAdjustmentEditItem(context_, &cut);
  EXPECT_EQ(GetPendingSizeItem(context_), 709);
  ClearAdjustmentEditItem(context_);
  EXPECT_EQ(GetPendingSizeItem(context_), 0);

  SetOpenFileCount(context_, 3);
  EXPECT_EQ(GetOpenFileCount(context_), 3u);
  ClearOpenFileCount(context_);
  EXPECT_EQ(GetOpenFileCount(context_), 0u);
}

TEST_F(EditStateTest, UserInfoStrings) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint32_t secure;
    const char16_t* user;
    const char16_t* password;
    const char16_t* key;
    uint32_t which;
    uint16_t answer;
  } cases[] = {
      {"authentication off", 0, 1, u"u", u"p", u"k", 7, 0},
      {"all filled", 1, 1, u"u", u"p", u"k", 7, 7},
      {"secure mode off", 1, 0, u"u", u"p", u"k", 7, 3},
      {"all empty", 1, 1, u"", u"", u"", 7, 0},
      {"password only", 1, 1, u"", u"p", u"", 7, 2},
      {"only asked bits", 1, 1, u"u", u"p", u"k", 4, 4},
  };
  for (const Case& c : cases) {
    SetItemValue(context_, kAuthMode, c.mode);
    SetItemValue(context_, kSecureMode, c.secure);
    SetItemString(context_, FindItem(context_, 1142), c.user);
    SetItemString(context_, FindItem(context_, 1143), c.password);
    SetItemString(context_, FindItem(context_, 1144), c.key);
    EXPECT_EQ(CheckUserInfoStrings(context_, c.which), c.answer) << c.name;
  }
  // All filled, but the read buffers cannot be allocated: all count empty.
  size_t live = standin::LiveAllocations();
  standin::FailAllocations(0, 3);
  EXPECT_EQ(CheckUserInfoStrings(context_, 7), 0);
  standin::FailAllocations(-1, 0);
  EXPECT_EQ(standin::LiveAllocations(), live);
}

TEST_F(EditStateTest, ControlLocks) {
  ASSERT_TRUE(UseFixture("ui64/services/fixtures/CONTROLS.XPD"));
  const uint8_t* media = FindItemNode(kMedia, context_);
  ControlRecord thick = Control(kMedia, Code("XDMMEDIA_THICK"));
  thick.node = media;
  thick.lockable = 1;
  // Thick: second condition duplex, lock condition staple.
  SetItemValue(context_, kDuplex, 1);
  SetItemValue(context_, kStaple, 0);
  EXPECT_EQ(IsControlLocked(context_, &thick), 0);
  SetItemValue(context_, kDuplex, 0);
  SetItemValue(context_, kStaple, 1);
  EXPECT_EQ(IsControlLocked(context_, &thick), 1);
  thick.lockable = 0;
  EXPECT_EQ(IsControlLocked(context_, &thick), 0);
  // Glossy has no record: the whole item's lock condition (duplex).
  ControlRecord glossy = Control(kMedia, Code("XDMMEDIA_GLOSSY"));
  glossy.node = media;
  glossy.lockable = 1;
  EXPECT_EQ(IsControlLocked(context_, &glossy), 0);
  SetItemValue(context_, kDuplex, 1);
  EXPECT_EQ(IsControlLocked(context_, &glossy), 1);
  // Without a node, the lock item.
  ControlRecord plain = Control(kMedia, 2064);
  plain.lockable = 1;
  plain.lockItem = kLockMedia;
  SetItemValue(context_, kLockMedia, 0);
  EXPECT_EQ(IsControlLocked(context_, &plain), 0);
  SetItemValue(context_, kLockMedia, 1);
  EXPECT_EQ(IsControlLocked(context_, &plain), 1);
  SetItemValue(context_, 10386, 1);  // a bit item
  EXPECT_EQ(GetDriverLockInfo(context_), 1u);
  SetItemValue(context_, 10386, 0);
  EXPECT_EQ(GetDriverLockInfo(context_), 0u);
}

TEST_F(EditStateTest, HostProcessExplorer) {
  WCHAR windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  std::string folder;
  for (const WCHAR* c = windows; *c != 0; ++c) folder += static_cast<char>(*c);
  struct Case {
    std::string image;
    int answer;
  } cases[] = {
      {folder + "\\EXPLORER.EXE", 1},
      {folder + "\\explorer.exe", 1},
      {"C:\\Tools\\explorer.exe", 0},
      {folder + "\\System32\\spoolsv.exe", 0},
  };
  std::string previous = standin::GetProfileValue("host_image");
  for (const Case& c : cases) {
    standin::SetProfileValue("host_image", c.image);
    EXPECT_EQ(IsHostProcessExplorer(), c.answer) << c.image;
  }
  standin::SetProfileValue("host_image", previous);
}

}  // namespace edit_state_test
