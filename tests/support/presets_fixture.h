// Fixtures of the lock and preset tests: a context of the sample printer
// with a second handle that may write the printer's data, and helpers for
// ini files, raw file bytes, item ids by key name and the header lines a
// settings file needs before the printer reads it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "context/model.h"
#include "system/file_paths.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "standin/security.h"
#include "support/file_bytes.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/spool.h"

namespace presetsfixture {

class PresetsTest : public sampleprinter::SampleContextTest {
 protected:
  void SetUp() override {
    SampleContextTest::SetUp();
    // The administrator who sets the locks and may write printer data.
    standin::SetCurrentUser(standin::GetProfileValue("user", "tester"), true);
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Sample Printer"), &admin_, &defaults));
    // The working folder, where the model settings file lies.
    std::u16string folder = WorkFolder();
    folder.pop_back();
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  }
  void TearDown() override {
    for (const std::u16string& name : dataNames_) DeletePrinterDataW(admin_, const_cast<LPWSTR>(name.c_str()));
    if (admin_ != nullptr) ClosePrinter(admin_);
    SampleContextTest::TearDown();
  }

  // A printer-data value, removed again after the test.
  void SetData(const std::u16string& name, const void* bytes, size_t size, DWORD type = REG_BINARY) {
    dataNames_.push_back(name);
    ASSERT_EQ(SetPrinterDataW(admin_, const_cast<LPWSTR>(name.c_str()), type,
                              static_cast<LPBYTE>(const_cast<void*>(bytes)), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }
  void SetDataWord(const std::u16string& name, uint32_t value) { SetData(name, &value, sizeof value, REG_DWORD); }
  void SetDataText(const std::u16string& name, const std::u16string& text) {
    SetData(name, text.c_str(), (text.size() + 1) * sizeof(char16_t), REG_SZ);
  }
  // The value's bytes; empty when missing.
  std::vector<BYTE> GetData(const std::u16string& name) const {
    DWORD needed = 0;
    DWORD type = 0;
    GetPrinterDataW(admin_, const_cast<LPWSTR>(name.c_str()), &type, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (needed == 0 || GetPrinterDataW(admin_, const_cast<LPWSTR>(name.c_str()), &type, bytes.data(), needed,
                                       &needed) != ERROR_SUCCESS) {
      return {};
    }
    return bytes;
  }

  // The id of the item with the key name; 0 when none.
  uint16_t IdOfKey(const std::u16string& key) const {
    for (uint16_t i = 0; i < context_->items->count; ++i) {
      uint16_t id = context_->items->rows[i].id;
      const WCHAR* name = GetItemKeyName(context_, id);
      if (name != nullptr && key == name) return id;
    }
    return 0;
  }
  std::string ItemText(uint16_t id) const {
    SettingItem* row = FindItem(context_, id);
    std::u16string text(1024, 0);
    if (row == nullptr || GetItemString(context_, row, text.data()) == nullptr) return "<none>";
    std::string ansi;
    for (char16_t c : text) {
      if (c == 0) break;
      ansi.push_back(static_cast<char>(c));
    }
    return ansi;
  }

  // Ini access straight through the profile API.
  static void WriteKey(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                       const std::u16string& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
  }
  // The key's text; "<absent>" when missing.
  static std::u16string ReadKey(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
    std::u16string text(1024, 0);
    DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<absent>", text.data(),
                                            static_cast<DWORD>(text.size()), file.c_str());
    text.resize(length);
    return text;
  }
  static void WriteBytes(const std::u16string& path, const std::string& bytes) { filebytes::WriteBytes(path, bytes); }
  // The file's bytes; "<missing>" when it cannot be opened.
  static std::string ReadBytes(const std::u16string& path) { return filebytes::ReadBytes(path); }
  static void Remove(const std::u16string& path) { DeleteFileW(path.c_str()); }

  // The header lines ("KstVersion", "KstMachine", "KstLanguage") that let
  // this context read a settings file: its own version, model and language.
  std::string HeaderLines() const {
    return "KstVersion=" + std::to_string(ModelNumber(context_->model, kModelSettingsFileVersion)) +
           "\r\nKstMachine=" + std::to_string(ModelNumber(context_->model, kModelCode)) +
           "\r\nKstLanguage=" + std::to_string(GetItemValue(context_, kItemLanguageId)) + "\r\n";
  }

  // The model settings file of the printer and the folder it lies in (with
  // its trailing backslash).
  std::u16string SettingsFile() const { return GetSettingsFilePath(context_); }
  std::u16string WorkFolder() const {
    std::u16string file = SettingsFile();
    return file.substr(0, file.rfind(u'\\') + 1);
  }

  HANDLE admin_ = nullptr;
  std::vector<std::u16string> dataNames_;
};

}  // namespace presetsfixture
