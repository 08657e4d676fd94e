// Plug-in lists of the registry and of the plug-in file. Groups:
// - PluginListMerge: the merged order (the registry's IDs in its
//   enumeration order, then the file's in PluginID order), IDs of the file
//   that the registry gives in other letter case, the file's Count, empty
//   and over-long IDs, no plug-in at all.
// - PluginListEntries: what an entry carries from each source: the
//   registry's values, the file's install path below the folder, a file
//   entry without "InstallPath" that gets no path, over-long texts.
// - PluginListAccess: a user without administrator rights still sees the
//   registry's plug-ins; an empty folder reads no file; a failed
//   allocation at any point gives no list and leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/library_memory.h"
#include "outside/plugin_list.h"
#include "standin/core.h"
#include "standin/security.h"
#include "standin/world.h"
#include "win/registry.h"

namespace {

struct RegistryPlugin {
  std::string id;
  std::string name;
  std::string installPath;
  uint32_t forceRaw = 0;
  uint32_t perPrinter = 0;
};

// Shared fixture: one temporary world serves the whole suite, each test starts as an
// administrator, and each test gets a kind name and folder of its own, so registry keys and files
// written by one test are never read by another.
class PluginListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { world_ = new standin::TempWorld(); }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    // Tests that switch to another user rely on TearDown to restore the administrator before the
    // next test.
    standin::SetCurrentUser("admin", true);
    // Each test works on a kind and a folder of its own.
    kind_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = "C:\\plugins\\" + kind_;
    // The folder is created on the host side through HostPathOf so that WriteFile can put the
    // plug-in file into it.
    std::filesystem::create_directories(standin::HostPathOf(Wide(folder_)));
  }
  void TearDown() override { standin::SetCurrentUser("admin", true); }

  // Widens byte by byte, so only ASCII text converts correctly; the folder and kind names used
  // here are ASCII.
  static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
  void Register(const RegistryPlugin& plugin, const std::string& kind = "") {
    // The key path is root, kind, then ID; OrderAndDuplicates passes its own kind per row so that
    // each case reads only the IDs it registered.
    std::string path = std::string(kPluginRegistryRoot) + "\\" + (kind.empty() ? kind_ : kind) + "\\" + plugin.id;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // Empty strings are not written at all, so an entry registered with "" has no such value; the
    // size counts the terminating zero.
    auto text = [key](const char* value, const std::string& data) {
      if (!data.empty()) {
        RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>(data.size() + 1));
      }
    };
    text("Name", plugin.name);
    text("InstallPath", plugin.installPath);
    // A zero number likewise leaves the DWORD value out of the key.
    if (plugin.forceRaw != 0) {
      RegSetValueExA(key, "ForceRAW", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&plugin.forceRaw), 4);
    }
    if (plugin.perPrinter != 0) {
      RegSetValueExA(key, "PerPrinter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&plugin.perPrinter), 4);
    }
    RegCloseKey(key);
  }
  void WriteFile(const std::string& text) {
    // Truncating replaces any earlier file, so each call leaves exactly the given text; an empty
    // text leaves a file with no section.
    std::ofstream(standin::HostPathOf(Wide(folder_ + "\\TPLXPLUG.ini")), std::ios::binary | std::ios::trunc) << text;
  }
  // A null list gives an empty vector, so a failed read can be compared with an expected empty
  // list.
  static std::vector<std::string> Ids(const PluginList* list) {
    std::vector<std::string> ids;
    for (uint32_t i = 0; list != nullptr && i < list->count; ++i) ids.push_back(list->entries[i]->id);
    return ids;
  }
  // Null becomes "<null>", which keeps an absent value apart from an empty string in the
  // comparisons.
  static std::string Text(const char* text) { return text != nullptr ? text : "<null>"; }

  static standin::TempWorld* world_;
  std::string kind_;
  std::string folder_;
};
standin::TempWorld* PluginListTest::world_ = nullptr;

// ---- PluginListMerge

class PluginListMerge : public PluginListTest {};

TEST_F(PluginListMerge, OrderAndDuplicates) {
  struct Case {
    const char* name;
    std::vector<std::string> registry;
    std::string file;
    std::vector<std::string> listed;
  } cases[] = {
      {"registry first, then the file", {"A", "B"}, "Count=2\r\nPluginID0=B\r\nPluginID1=C\r\n", {"A", "B", "C"}},
      {"registry enumerates in name order", {"beta", "Alpha", "gamma"}, "", {"Alpha", "beta", "gamma"}},
      {"file ID in other letter case", {"Alpha"}, "Count=2\r\nPluginID0=ALPHA\r\nPluginID1=Gamma\r\n",
       {"Alpha", "Gamma"}},
      {"Count 2 reads two IDs", {}, "Count=2\r\nPluginID0=X\r\nPluginID1=Y\r\nPluginID2=Z\r\n", {"X", "Y"}},
      {"empty PluginID0 is skipped", {}, "Count=2\r\nPluginID0=\r\nPluginID1=Y\r\n", {"Y"}},
      {"over-long ID is absent", {},
       "Count=2\r\nPluginID0=" + std::string(251, 'L') + "\r\nPluginID1=" + std::string(250, 'K') + "\r\n",
       {std::string(250, 'K')}},
      {"Count missing", {}, "PluginID0=X\r\n", {}},
      {"nothing registered", {}, "", {}},
  };
  // The row number makes each case's kind unique, for example the test name followed by "0",
  // because registry keys of earlier rows stay in place.
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string kind = kind_ + std::to_string(row++);
    for (const std::string& id : c.registry) Register({id, "", ""}, kind);
    // The file's section is named after the kind; a case without file text writes an empty file.
    WriteFile(c.file.empty() ? "" : "[" + kind + "]\r\n" + c.file);
    PluginList* list = ReadPluginList(kind.c_str(), folder_.c_str());
    EXPECT_EQ(Ids(list), c.listed);
    // ReadPluginList returns a list only when at least one ID was found, and null otherwise.
    EXPECT_EQ(list == nullptr, c.listed.empty());
    FreePluginList(list);
  }
}

TEST_F(PluginListMerge, AnIdOfBothSourcesKeepsTheRegistryValues) {
  // The file lists the same ID as "b"; the registry's name and path must win over the file's
  // section.
  Register({"B", "Registry B", "C:\\reg\\b.dll", 1, 2});
  WriteFile("[" + kind_ + "]\r\nCount=1\r\nPluginID0=b\r\n[b]\r\nName=File B\r\nInstallPath=b.dll\r\n");
  PluginList* list = ReadPluginList(kind_.c_str(), folder_.c_str());
  ASSERT_EQ(Ids(list), std::vector<std::string>{"B"});
  EXPECT_EQ(Text(list->entries[0]->name), "Registry B");
  EXPECT_EQ(Text(list->entries[0]->installPath), "C:\\reg\\b.dll");
  FreePluginList(list);
}

// ---- PluginListEntries

class PluginListEntries : public PluginListTest {};

TEST_F(PluginListEntries, ValuesOfEachSource) {
  Register({"Reg", "Registry plug-in", "C:\\reg\\plugin.dll", 1, 7});
  Register({"Bare", "", ""});
  // A name of 251 characters is too long and is dropped, while a path of 250 characters is kept.
  Register({"Long", std::string(251, 'n'), std::string(250, 'p')});
  WriteFile("[" + kind_ +
            "]\r\nCount=3\r\nPluginID0=File\r\nPluginID1=NoPath\r\nPluginID2=LongPath\r\n"
            "[File]\r\nName=File plug-in\r\nInstallPath=sub\\file.dll\r\nForceRAW=1\r\nPerPrinter=3\r\n"
            "[NoPath]\r\nName=Without a path\r\n"
            "[LongPath]\r\nInstallPath=" +
            std::string(251, 'q') + "\r\n");
  PluginList* list = ReadPluginList(kind_.c_str(), folder_.c_str());
  // Registry IDs come first in enumeration (name) order, then the file's IDs in PluginID order.
  ASSERT_EQ(Ids(list), (std::vector<std::string>{"Bare", "Long", "Reg", "File", "NoPath", "LongPath"}));
  struct Expected {
    std::string name;
    std::string path;
    uint32_t forceRaw;
    uint32_t perPrinter;
  } expected[] = {
      {"<null>", "<null>", 0, 0},
      {"<null>", std::string(250, 'p'), 0, 0},  // a name of 252 bytes is absent
      {"Registry plug-in", "C:\\reg\\plugin.dll", 1, 7},
      {"File plug-in", folder_ + "\\sub\\file.dll", 1, 3},
      {"Without a path", "<null>", 0, 0},  // no "InstallPath": no path at all
      {"", "<null>", 0, 0},
  };
  // The loop follows list->count, which the assertion above fixed at six, matching the six
  // expected rows.
  for (uint32_t i = 0; i < list->count; ++i) {
    SCOPED_TRACE(list->entries[i]->id);
    EXPECT_EQ(Text(list->entries[i]->name), expected[i].name);
    EXPECT_EQ(Text(list->entries[i]->installPath), expected[i].path);
    EXPECT_EQ(list->entries[i]->forceRaw, expected[i].forceRaw);
    EXPECT_EQ(list->entries[i]->perPrinter, expected[i].perPrinter);
  }
  FreePluginList(list);
}

TEST_F(PluginListEntries, SingleReaders) {
  // This section is not named after any kind; the single readers take any section and key
  // directly.
  WriteFile("[S]\r\nName=Short\r\nEmpty=\r\nLong=" + std::string(251, 'x') + "\r\nInstallPath=a\\b.dll\r\n");
  std::string file = folder_ + "\\TPLXPLUG.ini";
  char* text = ReadIniStringA(file.c_str(), "S", "Name");
  EXPECT_EQ(Text(text), "Short");
  FreeBlockIfSet(text);
  text = ReadIniStringA(file.c_str(), "S", "Missing");
  // A missing key gives an empty string rather than null, whereas the over-long value below gives
  // null.
  EXPECT_EQ(Text(text), "");
  FreeBlockIfSet(text);
  EXPECT_EQ(ReadIniStringA(file.c_str(), "S", "Long"), nullptr);
  // The relative install path is joined to the folder with a backslash: "C:\f" and "a\b.dll" give
  // "C:\f\a\b.dll".
  text = ReadPluginInstallPath(file.c_str(), "S", "C:\\f");
  EXPECT_EQ(Text(text), "C:\\f\\a\\b.dll");
  FreeBlockIfSet(text);
  // Section T does not exist, so there is no InstallPath and no result.
  EXPECT_EQ(ReadPluginInstallPath(file.c_str(), "T", "C:\\f"), nullptr);

  PluginNameList names = {};
  const char* held[] = {"One", "two"};
  names.count = 2;
  names.names = const_cast<char**>(held);
  // Matching ignores letter case, so "ONE" finds "One"; a null name list matches nothing.
  EXPECT_EQ(IsPluginIdListed("ONE", &names), 1);
  EXPECT_EQ(IsPluginIdListed("Two", &names), 1);
  EXPECT_EQ(IsPluginIdListed("three", &names), 0);
  EXPECT_EQ(IsPluginIdListed("one", nullptr), 0);
  // Each free function accepts null and reports 1.
  EXPECT_EQ(FreePluginList(nullptr), 1);
  EXPECT_EQ(FreePluginNameList(nullptr), 1);
  EXPECT_EQ(FreeBlockIfSet(nullptr), 1);
}

// ---- PluginListAccess

class PluginListAccess : public PluginListTest {};

TEST_F(PluginListAccess, AUserWithoutAdministratorRightsSeesTheRegistry) {
  Register({"Reg", "Registry plug-in", "C:\\reg\\plugin.dll"});
  WriteFile("[" + kind_ + "]\r\nCount=1\r\nPluginID0=File\r\n");
  // Switching to a user without administrator rights must not hide the registry entries or the
  // file's.
  standin::SetCurrentUser("bob", false);
  PluginList* list = ReadPluginList(kind_.c_str(), folder_.c_str());
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"Reg", "File"}));
  FreePluginList(list);
}

TEST_F(PluginListAccess, ArgumentsAndAnEmptyFolder) {
  Register({"Reg", "", ""});
  WriteFile("[" + kind_ + "]\r\nCount=1\r\nPluginID0=File\r\n");
  EXPECT_EQ(ReadPluginList(nullptr, folder_.c_str()), nullptr);
  EXPECT_EQ(ReadPluginList(kind_.c_str(), nullptr), nullptr);
  // An empty folder skips the file, so only the registry's ID is listed.
  PluginList* list = ReadPluginList(kind_.c_str(), "");
  EXPECT_EQ(Ids(list), std::vector<std::string>{"Reg"});
  FreePluginList(list);
  EXPECT_EQ(ReadPluginRegistryEntries(nullptr, "k", nullptr), 0);
  EXPECT_EQ(ReadPluginIniEntries(nullptr, "f", "d", nullptr), 0);
}

TEST_F(PluginListAccess, AFailedAllocationGivesNoListAndLeavesNothing) {
  Register({"A", "Name A", "C:\\a.dll", 1, 1});
  Register({"B", "", "C:\\b.dll"});
  WriteFile("[" + kind_ + "]\r\nCount=2\r\nPluginID0=B\r\nPluginID1=C\r\n[C]\r\nName=Name C\r\nInstallPath=c.dll\r\n");
  const std::vector<std::string> all = {"A", "B", "C"};
  // Every run must end with the same number of live allocations, whether ReadPluginList succeeded
  // or failed part-way.
  size_t baseline = standin::LiveAllocations();
  // n is the number of allocations allowed before the next one fails; the loop grows n until a run
  // completes without reaching the failure.
  for (int n = 0;; ++n) {
    SCOPED_TRACE(n);
    uint64_t before = standin::AllocationCount();
    standin::FailAllocationAfter(n);
    PluginList* list = ReadPluginList(kind_.c_str(), folder_.c_str());
    standin::FailAllocationAfter(-1);
    // The failure was reached when the call tried more than n allocations. For example, if a full
    // read allocates 10 times, runs with n from 0 to 9 fail, and n = 10 succeeds and ends the
    // loop.
    bool reached = standin::AllocationCount() - before > static_cast<uint64_t>(n);
    if (list != nullptr) {
      EXPECT_EQ(Ids(list), all);
    }
    // A reached failure must give no list at all, never a partial one, and an unreached failure
    // must give the full list.
    EXPECT_EQ(list == nullptr, reached);
    FreePluginList(list);
    EXPECT_EQ(standin::LiveAllocations(), baseline);
    if (!reached) break;
  }
}

}  // namespace
