// UI plug-ins of the sample printer's driver folder, with stand-in UI
// control plug-ins (tests/outside/doubles/uictrl_plugin.cpp) that log
// every call. Groups:
// - UiControlClaims: which plug-ins are asked what, in list order; the
//   claim items 541 and 542 and the switched-off functions 79 and 60; a
//   claimed function is not offered to a later plug-in; plug-ins that
//   cannot be loaded, refuse the version, hand out no interface or cannot
//   be opened are passed over; every loaded plug-in is freed.
// - GroundPattern: the printer data's PluginID values compared exactly,
//   letter case included; the driver folder's "DalvoUI" list compared
//   ignoring case, an entry without an install path not found.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "outside/plugin_list.h"
#include "outside/ui_plugins.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/registry.h"
#include "win/spool.h"

namespace {

// Each code unit is copied unchanged into the other width, so these conversions hold only for
// ASCII text.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class UiPluginTest : public sampleprinter::SampleContextTest {
 protected:
  // The base fixture's context comes first. Then both plug-in registry kinds are cleared and
  // TPLXPLUG.ini is emptied, so each test starts with no plug-in listed. Finally the six test
  // builds are copied into the driver folder's plugins subfolder as DLL names.
  void SetUp() override {
    SampleContextTest::SetUp();
    standin::SetCurrentUser("admin", true);
    logPath_ = world_->root() + "/uictrl.log";
    // Points UICTRL_LOG at a file under the world root; LogText reads that same path, and the file
    // is removed so no earlier run's lines remain.
    setenv("UICTRL_LOG", logPath_.c_str(), 1);
    std::filesystem::remove(logPath_);
    for (const char* kind : {kPluginKindUiControl, kPluginKindGroundPattern}) ClearRegistry(kind);
    WriteFile("");
    for (const char* build : {"guard", "mark", "both", "oldversion", "nointerface", "noopen"}) {
      std::string host = std::string(TPLX_BIN_DIR) + "/libuictrl_" + build + ".so";
      ASSERT_TRUE(standin::InstallModule(host, standin::DriverFolder() + u"plugins\\" + Wide(build) + u".dll"));
    }
    // Counts are reset after the installs, so LoadCount and FreeCount reflect only the loads made
    // by the test itself.
    standin::ResetModuleCounts();
  }
  void TearDown() override {
    unsetenv("UICTRL_LOG");
    SampleContextTest::TearDown();
  }

  // The plug-in folder: the driver folder without its trailing backslash.
  static std::string Folder() {
    // Assumes DriverFolder ends in a backslash; pop_back drops it, so callers append
    // "\\plugins\\..." without doubling it.
    std::string folder = Narrow(standin::DriverFolder());
    folder.pop_back();
    return folder;
  }
  // A missing kind key is not an error and leaves nothing to clear.
  static void ClearRegistry(const std::string& kind) {
    std::string path = std::string(kPluginRegistryRoot) + "\\" + kind;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char name[256];
    while (RegEnumKeyA(key, 0, name, sizeof name) == ERROR_SUCCESS) RegDeleteKeyA(key, name);
    RegCloseKey(key);
  }
  // An empty installPath creates the ID key without an InstallPath value, giving a listed plug-in
  // with no path.
  static void Register(const std::string& kind, const std::string& id, const std::string& installPath) {
    std::string path = std::string(kPluginRegistryRoot) + "\\" + kind + "\\" + id;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &key), ERROR_SUCCESS);
    if (!installPath.empty()) {
      // The size passed includes the terminating NUL, as REG_SZ data carries it.
      RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(installPath.c_str()),
                     static_cast<DWORD>(installPath.size() + 1));
    }
    RegCloseKey(key);
  }
  // TPLXPLUG.ini of the driver folder.
  static void WriteFile(const std::string& text) {
    // Truncation replaces the whole file each call; binary mode keeps the "\r\n" line ends exactly
    // as written.
    std::ofstream(standin::HostPathOf(standin::DriverFolder() + u"TPLXPLUG.ini"), std::ios::binary | std::ios::trunc)
        << text;
  }
  // A file section of the kind listing the IDs, each with its install path
  // ("" for none).
  static std::string FileList(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& ids) {
    // Example: kind K with {{"A","a.dll"},{"B",""}} yields
    // "[K]\r\nCount=2\r\nPluginID0=A\r\nPluginID1=B\r\n[A]\r\nInstallPath=a.dll\r\n[B]\r\n"; B's
    // section has no InstallPath line.
    std::string text = "[" + kind + "]\r\nCount=" + std::to_string(ids.size()) + "\r\n";
    for (size_t i = 0; i < ids.size(); ++i) text += "PluginID" + std::to_string(i) + "=" + ids[i].first + "\r\n";
    for (const auto& [id, path] : ids) {
      text += "[" + id + "]\r\n";
      if (!path.empty()) text += "InstallPath=" + path + "\r\n";
    }
    return text;
  }
  // If no plug-in wrote a log, the file is absent, getline fails at once and the result is "".
  // Each line regains its "\n", so a last line without one gains it.
  std::string LogText() {
    std::ifstream file(logPath_);
    std::string text, line;
    while (std::getline(file, line)) text += line + "\n";
    return text;
  }

  std::string logPath_;
};

// ---- UiControlClaims

class UiControlClaims : public UiPluginTest {};

// What one plug-in asked to the end logs.
std::string Asked(const std::string& name, const std::string& queries) {
  // A plug-in that gets through is logged in this order: GetInterface with 256, open, one query
  // per character of queries, close, dispose. Asked("guard", "") therefore has no query lines.
  std::string text = name + " GetInterface 256\n" + name + " open\n";
  for (char code : queries) text += name + " query " + code + "\n";
  return text + name + " close\n" + name + " dispose\n";
}

TEST_F(UiControlClaims, ClaimsOverTheList) {
  struct Case {
    const char* name;
    std::string registry;  // one registry plug-in, listed first; "" for none
    std::vector<std::string> file;
    uint32_t copyGuard;
    uint32_t waterMark;
    std::string log;
  } cases[] = {
      {"no plug-in", "", {}, 0, 0, ""},
      {"copy guard", "", {"guard"}, 1, 0, Asked("guard", "12")},
      {"watermark", "", {"mark"}, 0, 1, Asked("mark", "12")},
      {"both from one plug-in", "", {"both"}, 1, 1, Asked("both", "12")},
      {"a second claimer is not asked query 1", "", {"guard", "both"}, 1, 1, Asked("guard", "12") + Asked("both", "2")},
      {"passed over", "", {"oldversion", "nointerface", "noopen", "absent", "mark"}, 0, 1,
       "oldversion GetInterface 256\nnointerface GetInterface 256\n"
       "noopen GetInterface 256\nnoopen open\nnoopen dispose\n" +
           Asked("mark", "12")},
      {"registry plug-ins first", "both", {"guard"}, 1, 1, Asked("both", "12") + Asked("guard", "")},
  };
  // Every case rebuilds the registry, the ini file and the log from scratch. In "passed over",
  // oldversion and nointerface log only GetInterface, and noopen logs dispose without close. The
  // absent plug-in is not installed and logs nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRegistry(kPluginKindUiControl);
    if (!c.registry.empty()) {
      // A registry entry is named "Reg"+name and carries an absolute path under the plug-in
      // folder. File entries, by contrast, are named "File"+name and carry paths relative to the
      // folder.
      Register(kPluginKindUiControl, "Reg" + c.registry, Folder() + "\\plugins\\" + c.registry + ".dll");
    }
    std::vector<std::pair<std::string, std::string>> ids;
    for (const std::string& name : c.file) ids.push_back({"File" + name, "plugins\\" + name + ".dll"});
    WriteFile(FileList(kPluginKindUiControl, ids));
    std::filesystem::remove(logPath_);
    // All four items start at 1, so each expected 0 below shows that InitUiControlPlugins wrote
    // the item.
    for (uint16_t id : {kItemUICtrlCopyGuard, kItemUICtrlWaterMark, kItemCopyProtect, kItemFuncSelectWaterMark}) {
      SetItemValue(context_, id, 1);
    }

    InitUiControlPlugins(context_);

    EXPECT_EQ(GetItemValue(context_, kItemUICtrlCopyGuard), c.copyGuard);
    EXPECT_EQ(GetItemValue(context_, kItemUICtrlWaterMark), c.waterMark);
    // A claimed copy guard must switch the copy-protect function off (0), and an unclaimed one
    // must leave it at 1; the watermark pair works the same way.
    EXPECT_EQ(GetItemValue(context_, kItemCopyProtect), c.copyGuard != 0 ? 0u : 1u);
    EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), c.waterMark != 0 ? 0u : 1u);
    EXPECT_EQ(LogText(), c.log);
    // Counts accumulate across cases because they are reset only in SetUp. Equal totals still show
    // that every load in every case was matched by a free.
    for (const char* build : {"guard", "mark", "both", "oldversion", "nointerface", "noopen"}) {
      std::u16string dll = Wide(build) + u".dll";
      EXPECT_EQ(standin::LoadCount(dll), standin::FreeCount(dll)) << build;
    }
  }
}

TEST_F(UiControlClaims, AFileEntryWithoutInstallPathIsNotLoaded) {
  // NoPath is listed first with no InstallPath, yet only mark appears in the log, so the entry is
  // skipped before any load.
  WriteFile(FileList(kPluginKindUiControl, {{"NoPath", ""}, {"Mark", "plugins\\mark.dll"}}));
  InitUiControlPlugins(context_);
  EXPECT_EQ(LogText(), Asked("mark", "12"));
  EXPECT_EQ(GetItemValue(context_, kItemUICtrlWaterMark), 1u);
}

// ---- GroundPattern

class GroundPattern : public UiPluginTest {};

TEST_F(GroundPattern, PrinterDataComparesExactly) {
  // The context's handle reads; one with administrator access writes.
  HANDLE printer = nullptr;
  // PRINTER_ALL_ACCESS is needed for SetPrinterDataW and DeletePrinterDataW on this second handle.
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Sample Printer"), &printer, &defaults));
  auto setText = [printer](const std::u16string& name, const std::u16string& text) {
    // The byte count includes the char16_t terminator.
    ASSERT_EQ(SetPrinterDataW(printer, name.c_str(), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text.c_str())),
                    static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
              static_cast<DWORD>(ERROR_SUCCESS));
  };
  auto setCount = [printer](uint32_t count) {
    ASSERT_EQ(SetPrinterDataW(printer, kPluginIdCountValue, REG_DWORD, reinterpret_cast<LPBYTE>(&count), sizeof count),
              static_cast<DWORD>(ERROR_SUCCESS));
  };
  const std::u16string id = kGroundPatternPluginIdW;
  std::u16string upper;
  // Only ASCII a to z are shifted by 32 to upper case; every other character is kept, so "other
  // letter case" differs from id only in letters.
  for (char16_t c : id) upper += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  struct Case {
    const char* name;
    int count;  // -1: no count value
    std::vector<std::u16string> values;  // empty text: no such value
    int installed;
  } cases[] = {
      {"listed", 1, {id}, 1},
      {"listed second", 2, {u"com.example.other", id}, 1},
      {"other letter case", 1, {upper}, 0},
      {"beyond the count", 1, {u"com.example.other", id}, 0},
      {"a missing value ends the search", 2, {u"", id}, 0},
      {"no count", -1, {id}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeletePrinterDataW(printer, kPluginIdCountValue);
    // Cases use at most PluginID0 and PluginID1, so deleting these two and the count clears all
    // state left by the previous case.
    for (int n = 0; n < 2; ++n) DeletePrinterDataW(printer, (u"PluginID" + Wide(std::to_string(n))).c_str());
    if (c.count >= 0) setCount(static_cast<uint32_t>(c.count));
    for (size_t n = 0; n < c.values.size(); ++n) {
      // An empty text leaves that PluginID value absent, which is how "a missing value ends the
      // search" gets a hole at PluginID0.
      if (!c.values[n].empty()) setText(u"PluginID" + Wide(std::to_string(n)), c.values[n]);
    }
    EXPECT_EQ(IsGroundPatternPluginInstalled(context_), c.installed);
  }
  ClosePrinter(printer);
}

TEST_F(GroundPattern, PluginListComparesIgnoringCase) {
  std::string upper = kGroundPatternPluginIdA;
  // The cast to unsigned char keeps toupper defined for any byte value.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* name;
    std::string registryPath;  // "" for no registry entry
    std::vector<std::pair<std::string, std::string>> file;
    int found;
    std::string path;
  } cases[] = {
      {"registry, other letter case", "C:\\gp\\ground.dll", {}, 1, "C:\\gp\\ground.dll"},
      {"file entry with a path", "", {{"com.example.other", "o.dll"}, {kGroundPatternPluginIdA, "gp\\g.dll"}}, 1,
       Folder() + "\\gp\\g.dll"},
      {"file entry without InstallPath", "", {{kGroundPatternPluginIdA, ""}}, 0, ""},
      {"registry entry without a path hides the file's", "-", {{kGroundPatternPluginIdA, "gp\\g.dll"}}, 0, ""},
      {"no list", "", {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRegistry(kPluginKindGroundPattern);
    if (!c.registryPath.empty()) {
      // The registry key is named with the upper-cased ID, so a hit shows a case-insensitive
      // match. "-" registers the key without InstallPath.
      Register(kPluginKindGroundPattern, upper, c.registryPath == "-" ? "" : c.registryPath);
    }
    WriteFile(c.file.empty() ? "" : FileList(kPluginKindGroundPattern, c.file));
    // The buffer is zeroed so that a not-found case, expected to leave it empty, compares as "".
    char path[kPluginPathBytes];
    std::memset(path, 0, sizeof path);
    EXPECT_EQ(FindGroundPatternPlugin(context_, path), c.found);
    EXPECT_EQ(std::string(path), c.path);
    // A null buffer must give the same found result, so the path output is optional.
    EXPECT_EQ(FindGroundPatternPlugin(context_, nullptr), c.found);
  }
}

}  // namespace
