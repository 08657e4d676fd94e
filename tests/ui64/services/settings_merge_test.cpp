// The interface build's DEVMODE merge and defaults, on the sample
// printer's context:
// - A merge with DM_PROMPT loads the job-control DLL (the scripted
//   stand-in in the driver folder) for its values before the stored items
//   are loaded; without DM_PROMPT the merge loads no job-control DLL.
// - Locks, table of cases: a remote printer under 0x4000000 gets the locks,
//   then notifications 60 and 59; a local printer under 0x20000 the locks
//   alone; a local printer under 0x4000000 nothing.
// - The companion-tool flags of the defaults follow the registry: both
//   registered, only the batch-merge tool, none.
// - The item defaults write the duplex default under the duplex lock.
// - In landscape a size taken from the DEVMODE's own fields comes back as
//   {length, width}; in portrait as it is.
#include "ui64/services/settings_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "context/library_ops.h"
#include "description/description_papers.h"
#include "description/description_query.h"
#include "devmode/default_settings.h"
#include "items/item_ids.h"
#include "items/settings_image.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "support/interface_build_fixture.h"
#include "win/registry.h"

namespace {

constexpr char16_t kJobControlDll[] = u"ZANJC64.DLL";

// The job-control DLL's load count when the stored items were loaded.
int gLoadsAtStoredItems = -1;

int NoteStoredItems(HANDLE, SettingsContext*, int, uint32_t) {
  gLoadsAtStoredItems = standin::LoadCount(kJobControlDll);
  return 1;
}

void SetRegistryWord(const char16_t* path, const char16_t* value, uint32_t word) {
  standin::SetCurrentUser("admin", true);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, path, &key), ERROR_SUCCESS);
  RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), sizeof word);
  RegCloseKey(key);
}

class SettingsMerge : public interfacebuild::InterfaceTest {
 protected:
  int Apply(const std::vector<BYTE>& devmode, uint32_t flags) {
    return GetLibraryOps()->applySettingsState(context_, reinterpret_cast<const DEVMODEW*>(devmode.data()), flags);
  }
};

TEST_F(SettingsMerge, PromptAsksTheJobControlDllBeforeTheStoredItems) {
  std::string root = world_->root();
  setenv("ZANJC_SCRIPT", (root + "/zanjc.script").c_str(), 1);
  setenv("ZANJC_LOG", (root + "/zanjc.log").c_str(), 1);
  std::string host = std::string(TPLX_BIN_DIR) + "/libzanjc64_double.so";
  ASSERT_TRUE(standin::InstallModule(host, standin::DriverFolder() + kJobControlDll));
  const LibraryOps saved = *GetLibraryOps();
  LibraryOps ops = saved;
  ops.loadStoredItemsOfBlock = NoteStoredItems;
  SetLibraryOps(&ops);
  struct Case {
    uint32_t flags;
    int loadsAtStoredItems;
    int loads;
  } cases[] = {{0x2000004, 1, 1}, {0x8000008, 0, 0}};
  for (const Case& c : cases) {
    standin::ResetModuleCounts();
    gLoadsAtStoredItems = -1;
    EXPECT_EQ(Apply(OwnDevmode(), c.flags), 1);
    EXPECT_EQ(gLoadsAtStoredItems, c.loadsAtStoredItems) << std::hex << c.flags;
    EXPECT_EQ(standin::LoadCount(kJobControlDll), c.loads) << std::hex << c.flags;
  }
  SetLibraryOps(&saved);
  unsetenv("ZANJC_SCRIPT");
  unsetenv("ZANJC_LOG");
}

TEST_F(SettingsMerge, LocksOfRemoteAndLocalPrinters) {
  struct Case {
    const char* name;
    uint32_t location;
    uint32_t flags;
    std::vector<std::string> expected;
  } cases[] = {
      {"remote", kLocationRemote, 0x4000008, {"event 312", "notify 60", "notify 59"}},
      {"local, document start", kLocationLocal, 0x20008, {"event 312"}},
      {"local", kLocationLocal, 0x4000008, {}},
  };
  LogModuleNotifications();
  for (const Case& c : cases) {
    context_->work->location = c.location;
    calllog::Clear();
    EXPECT_EQ(Apply(OwnDevmode(), c.flags), 1);
    std::vector<std::string> locks;
    for (const std::string& entry : devmodefixture::CallLog()) {
      if (entry == "event 312" || entry == "notify 60" || entry == "notify 59") locks.push_back(entry);
    }
    EXPECT_EQ(locks, c.expected) << c.name;
  }
}

TEST_F(SettingsMerge, CompanionToolFlagsFollowTheRegistry) {
  struct Case {
    uint32_t merger;
    uint32_t preview;
    ULONG_PTR bm;
    ULONG_PTR br;
  } cases[] = {{1, 1, 1, 1}, {1, 0, 1, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SetRegistryWord(u"Software\\ZANTO\\ToolSuite\\BatchMerger", u"INSTALL_COUNT", c.merger);
    SetRegistryWord(u"Software\\ZANTO\\ToolSuite\\Preview", u"VERSION", c.preview);
    InitDefaultSettings(context_);
    EXPECT_EQ(Get(kItemBMInstalled), c.bm) << c.merger << c.preview;
    EXPECT_EQ(Get(kItemBRInstalled), c.br) << c.merger << c.preview;
  }
  SetRegistryWord(u"Software\\ZANTO\\ToolSuite\\BatchMerger", u"INSTALL_COUNT", 0);
}

TEST_F(SettingsMerge, ItemDefaultsIgnoreTheDuplexLock) {
  auto duplexDefault = static_cast<ULONG_PTR>(GetItemDefault(kItemDuplexOn, context_));
  Set(kItemLockDuplex, 1);
  Set(kItemDuplexOn, duplexDefault ^ 1);
  GetLibraryOps()->initItemDefaults(context_);
  EXPECT_EQ(Get(kItemDuplexOn), duplexDefault);
}

TEST_F(SettingsMerge, SizeFromTheDevmodeFieldsTurnsInLandscape) {
  struct Case {
    ULONG_PTR orientation;
    LONG cx;
    LONG cy;
  } cases[] = {{DMORIENT_LANDSCAPE, 2970, 2100}, {DMORIENT_PORTRAIT, 2100, 2970}};
  for (const Case& c : cases) {
    Set(kItemFields, Get(kItemFields) & ~static_cast<ULONG_PTR>(DM_PAPERSIZE));
    Set(kItemFreeShortOver, 0);
    Set(kItemPaperWidth, 2100);
    Set(kItemPaperLength, 2970);
    Set(kItemOrientation, c.orientation);
    SIZE size = {};
    ASSERT_EQ(GetLibraryOps()->getSpecialPaperSize(context_, &size, 256, kSpecialSizeFromDevmode), 1);
    EXPECT_EQ(size.cx, c.cx) << c.orientation;
    EXPECT_EQ(size.cy, c.cy) << c.orientation;
  }
}

}  // namespace
