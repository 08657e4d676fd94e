// A sample-printer world for the bidirectional-communication tests: the
// stand-in zt4man64.dll in the driver folder with its script and call log,
// the printer's bidi attribute, the driver ini's model list, test module
// rows that answer the tray notifications, model functions under the
// test's control, and contexts opened with or without the right to write
// the printer's data. The world lives as long as the test suite, so each
// test's printer data is put back as the test found it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "context/context.h"
#include "library/context_open.h"
#include "system/printer_names.h"
#include "system/file_paths.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "modules/feature_modules.h"
#include "system/languages.h"
#include "context/model_functions.h"
#include "modules/module_list.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/spool.h"

namespace bidifixture {

inline constexpr char16_t kDll[] = u"zt4man64.dll";
inline constexpr char16_t kPrinter[] = u"Sample Printer";
inline constexpr char kDevice[] = "TPLX Device";

// What the test module rows answer, and what they were asked.
struct ModuleAnswers {
  bool detailsWanted = true;
  // Notification 8: the answer per selector, given when the flag word has
  // the bit `attributeBit[selector]` (0: never).
  uint32_t attributeBit[4] = {};
  // Notification 9: bits a module sets in the function byte.
  uint32_t valueBits = 0;
  std::vector<uint32_t> codes;
};
inline ModuleAnswers& Answers() {
  static ModuleAnswers answers;
  return answers;
}

// Tests that run sessions on two threads at once reach the module rows from
// both: what the rows record is kept under one lock.
inline std::mutex& AnswersLock() {
  static std::mutex lock;
  return lock;
}

inline int32_t TestModuleNotify(SettingsContext* /*context*/, uint32_t code, void* parameter, void* /*block*/) {
  std::lock_guard<std::mutex> hold(AnswersLock());
  ModuleAnswers& answers = Answers();
  answers.codes.push_back(code);
  auto* words = static_cast<uint64_t*>(parameter);
  if (code == 21 && words != nullptr) words[0] = answers.detailsWanted ? 1 : 0;
  if (code == 8 && words != nullptr) {
    uint32_t bit = words[1] < 4 ? answers.attributeBit[words[1]] : 0;
    words[2] = bit != 0 && (words[0] & bit) != 0 ? 1 : 0;
  }
  if (code == 9 && words != nullptr) *reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(words[2])) |= answers.valueBits;
  return 0;
}

class BidiTest : public sampleprinter::SampleContextTest {
 protected:
  void SetUp() override {
    // An administrator, who may open the printer for writing its data;
    // the sample handle and OpenContext(false) have use access only.
    standin::SetCurrentUser("alice", true);
    SampleContextTest::SetUp();
    scriptPath_ = world_->root() + "/zt4man.script";
    logPath_ = world_->root() + "/zt4man.log";
    setenv("ZT4MAN_SCRIPT", scriptPath_.c_str(), 1);
    setenv("ZT4MAN_LOG", logPath_.c_str(), 1);
    Script("");
    Install("zt4man64");
    standin::SetPrinterAttributes(kPrinter, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI);
    // The context records the printer's attributes at open: open it anew.
    HANDLE printer = context_->printer;
    ReleaseSettingsContext(context_, kCloseFree);
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
    SetModels(kDevice, {});
    std::u16string cache = CachePath();
    std::filesystem::create_directories(standin::HostPathOf(cache.substr(0, cache.rfind(u'\\'))));
    Answers() = ModuleAnswers();
    UseTestModules(context_);
    for (uint32_t f : {0u, 7u, 11u, 12u, 13u, 19u}) OverrideModelFunction(f, 0);
    std::filesystem::remove(logPath_);
    standin::ResetModuleCounts();
    keptData_ = ReadAllPrinterData();
  }
  void TearDown() override {
    for (SettingsContext* context : extra_) ReleaseSettingsContext(context, kCloseFree);
    for (HANDLE printer : handles_) ClosePrinter(printer);
    for (uint32_t f : {0u, 7u, 11u, 12u, 13u, 19u}) OverrideModelFunction(f, 2);
    std::filesystem::remove(standin::HostPathOf(CachePath()));
    unsetenv("ZT4MAN_SCRIPT");
    unsetenv("ZT4MAN_LOG");
    SampleContextTest::TearDown();
    RestorePrinterData(keptData_);
  }

  // Every printer-data value of the printer, read through an
  // administrator's handle.
  struct DataValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> bytes;
  };
  static HANDLE AdminHandle() {
    PRINTER_DEFAULTSW defaults = {};
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE printer = nullptr;
    std::u16string name = kPrinter;
    return OpenPrinterW(name.data(), &printer, &defaults) ? printer : nullptr;
  }
  static std::vector<DataValue> ReadAllPrinterData() {
    std::vector<DataValue> values;
    HANDLE printer = AdminHandle();
    if (printer == nullptr) return values;
    DWORD nameBytes = 0, dataBytes = 0;
    if (EnumPrinterDataW(printer, 0, nullptr, 0, &nameBytes, nullptr, nullptr, 0, &dataBytes) == ERROR_SUCCESS) {
      std::vector<WCHAR> name(nameBytes / sizeof(WCHAR) + 1);
      std::vector<BYTE> data(dataBytes + 1);
      for (DWORD index = 0;; ++index) {
        DWORD type = 0, gotName = 0, gotData = 0;
        if (EnumPrinterDataW(printer, index, name.data(), static_cast<DWORD>(name.size() * sizeof(WCHAR)), &gotName,
                             &type, data.data(), static_cast<DWORD>(data.size()), &gotData) != ERROR_SUCCESS)
          break;
        values.push_back({name.data(), type, std::vector<BYTE>(data.begin(), data.begin() + gotData)});
      }
    }
    ClosePrinter(printer);
    return values;
  }
  static void RestorePrinterData(const std::vector<DataValue>& kept) {
    std::vector<DataValue> now = ReadAllPrinterData();
    HANDLE printer = AdminHandle();
    ASSERT_NE(printer, nullptr);
    for (const DataValue& value : now) DeletePrinterDataW(printer, value.name.c_str());
    for (DataValue value : kept)
      SetPrinterDataW(printer, value.name.c_str(), value.type, value.bytes.data(), static_cast<DWORD>(value.bytes.size()));
    ClosePrinter(printer);
  }

  void Install(const char* build) {
    std::string host = std::string(TPLX_BIN_DIR) + "/" + (std::string(build) == "zt4man64" ? "" : "lib") + build +
                       (std::string(build) == "zt4man64" ? ".dll" : ".so");
    ASSERT_TRUE(standin::InstallModule(host, standin::DriverFolder() + kDll));
  }
  void Script(const std::string& text) { std::ofstream(scriptPath_, std::ios::trunc) << text << "\n"; }
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream file(logPath_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  int CountLog(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : Log()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  void ClearLog() { std::filesystem::remove(logPath_); }

  // The driver's "Models" value and its numbered sections.
  void SetModels(const char* models, const std::vector<const char*>& numbered) {
    const WCHAR* ini = GetDriverIniFilePath(context_);
    std::u16string path(ini);
    const WCHAR* driver = GetDriverName(context_);
    for (int i = 1; i <= 4; ++i) {
      std::u16string section = u"Models" + Wide(std::to_string(i));
      WritePrivateProfileStringW(section.c_str(), driver, nullptr, path.c_str());
    }
    WritePrivateProfileStringW(u"Models", driver, models != nullptr ? Wide(models).c_str() : nullptr, path.c_str());
    for (size_t i = 0; i < numbered.size(); ++i) {
      std::u16string section = u"Models" + Wide(std::to_string(i + 1));
      WritePrivateProfileStringW(section.c_str(), driver, Wide(numbered[i]).c_str(), path.c_str());
    }
  }
  // A key of the language section of the model settings file.
  void SetSupportKey(const char16_t* key, const char16_t* value) {
    std::u16string path(GetSettingsFilePath(context_));
    WritePrivateProfileStringW(LanguageSection().c_str(), key, value, path.c_str());
  }
  // Public forms of the arrangement helpers, for the case tables.
 public:
  void SetSupportKeyForTest(const char16_t* key, const char16_t* value) { SetSupportKey(key, value); }
  SettingsContext* OpenContextForTest(bool admin) { return OpenContext(admin); }

 protected:
  std::u16string LanguageSection() { return GetItemLanguageCode(context_); }

  void UseTestModules(SettingsContext* context) {
    FeatureModule row = {0, nullptr, nullptr, nullptr, TestModuleNotify};
    ASSERT_EQ(LoadFeatureModuleRows(context, &row, 1), 1);
  }

  // A context on a handle of its own: with PRINTER_ALL_ACCESS (`admin`),
  // which may write the printer's data, or with use access only.
  SettingsContext* OpenContext(bool admin) {
    PRINTER_DEFAULTSW defaults = {};
    defaults.DesiredAccess = admin ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE;
    HANDLE printer = nullptr;
    std::u16string name = kPrinter;
    if (!OpenPrinterW(name.data(), &printer, &defaults)) return nullptr;
    handles_.push_back(printer);
    SettingsContext* context = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    if (context != nullptr) {
      extra_.push_back(context);
      UseTestModules(context);
    }
    return context;
  }

  std::u16string CachePath() {
    WCHAR buffer[MAX_PATH] = {};
    BuildWorkFolderPath(buffer, MAX_PATH, u"ZT00C171.ini", context_);
    return buffer;
  }
  std::string CacheValue(const char16_t* key, const char16_t* section = kPrinter) {
    WCHAR buffer[64] = {};
    GetPrivateProfileStringW(section, key, u"<none>", buffer, 64, CachePath().c_str());
    return Narrow(buffer);
  }

  static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

 public:
  static std::string Narrow(const WCHAR* text) {
    std::string out;
    for (size_t i = 0; text[i] != 0; ++i) out += static_cast<char>(text[i]);
    return out;
  }

 protected:
  uint32_t Item(uint16_t id, SettingsContext* context = nullptr) {
    return static_cast<uint32_t>(GetItemValue(context != nullptr ? context : context_, id));
  }
  std::string Text(uint16_t id, SettingsContext* context = nullptr) {
    SettingsContext* c = context != nullptr ? context : context_;
    SettingItem* row = FindItem(c, id);
    if (row == nullptr) return "<no item>";
    WCHAR buffer[600] = {};
    GetItemString(c, row, buffer);
    return Narrow(buffer);
  }

  std::string scriptPath_;
  std::string logPath_;
  std::vector<SettingsContext*> extra_;
  std::vector<HANDLE> handles_;
  std::vector<DataValue> keptData_;
};

}  // namespace bidifixture
