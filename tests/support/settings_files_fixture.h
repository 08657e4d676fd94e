// A world for the tests of the settings files and stored items: the sample
// printer opened with full access (its printer data can be written), a
// context of kind 0 on it, a folder "C:\kst" for settings files, and raw
// helpers for files and printer data.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "context/context.h"
#include "library/context_open.h"
#include "items/items.h"
#include "standin/security.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/spool.h"

namespace settingsfilesfixture {

// Gives the settings-file tests one temporary world per suite, with a current user set, and per
// test a full-access handle on the sample printer whose printer data has all been deleted, a
// settings context created on that handle, and the "C:\kst" folder on the host. TearDown releases
// the context before it closes the handle the context was created on. Static helpers list, read,
// write and delete printer-data values, read and write raw files, and split INI-style text into
// one section's lines and keys. Instance helpers read and set item values and strings through the
// context.
inline constexpr char16_t kPrinter[] = u"Sample Printer";
inline constexpr char16_t kDriver[] = u"ZANTO Aurel C3140 TPLX";

class SettingsFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new standin::TempWorld();
    standin::SetCurrentUser("alice", true);
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    // SamplePrinter keeps its own handle open for the process, so a separate full-access handle is
    // opened next and closed in TearDown.
    ASSERT_NE(sampleprinter::SamplePrinter(), nullptr);
    printer_ = OpenAdmin(kPrinter);
    ASSERT_NE(printer_, nullptr);
    // Tests in a suite share one world, so deleting every value here stops data written by an
    // earlier test from reaching the new context.
    ClearPrinterData(printer_);
    context_ = CreateSettingsContext(printer_, printer_, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
    std::filesystem::create_directories(standin::HostPathOf(u"C:\\kst"));
  }
  void TearDown() override {
    if (context_ != nullptr) ReleaseSettingsContext(context_, kCloseFree);
    if (printer_ != nullptr) ClosePrinter(printer_);
  }

  static HANDLE OpenAdmin(const char16_t* name) {
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string text = name;
    if (!OpenPrinterW(text.data(), &handle, &defaults)) return nullptr;
    return handle;
  }
  // The names of the printer's data values.
  static std::set<std::u16string> PrinterDataNames(HANDLE printer) {
    std::set<std::u16string> names;
    // Indices are walked from 0 until the first call that does not return ERROR_SUCCESS; nothing
    // is read past that index.
    for (DWORD index = 0;; ++index) {
      WCHAR name[512];
      // The value bytes are needed only to satisfy the call and are thrown away; the buffer is
      // static and shared by every call.
      static BYTE data[1 << 16];
      DWORD nameBytes = 0;
      DWORD type = 0;
      DWORD dataBytes = 0;
      if (EnumPrinterDataW(printer, index, name, sizeof name, &nameBytes, &type, data, sizeof data, &dataBytes) !=
          ERROR_SUCCESS) {
        break;
      }
      names.insert(name);
    }
    return names;
  }
  static void ClearPrinterData(HANDLE printer) {
    for (const std::u16string& name : PrinterDataNames(printer)) DeletePrinterDataW(printer, name.c_str());
  }
  // A printer-data value: its type and bytes; type 0 and no bytes when
  // absent.
  static std::pair<DWORD, std::vector<BYTE>> Data(HANDLE printer, const char16_t* name) {
    DWORD type = 0;
    DWORD needed = 0;
    std::vector<BYTE> bytes(1 << 16);
    if (GetPrinterDataW(printer, name, &type, bytes.data(), static_cast<DWORD>(bytes.size()), &needed) !=
        ERROR_SUCCESS) {
      return {0, {}};
    }
    // The buffer is cut to the size the call reported; a value larger than 64 KiB makes the call
    // fail, and it reads as absent.
    bytes.resize(needed);
    return {type, bytes};
  }
  static void PutData(HANDLE printer, const char16_t* name, DWORD type, std::vector<BYTE> bytes) {
    ASSERT_EQ(SetPrinterDataW(printer, name, type, bytes.data(), static_cast<DWORD>(bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  static void WriteText(const std::u16string& path, const std::string& text) {
    std::ofstream out(standin::HostPathOf(path), std::ios::binary | std::ios::trunc);
    out << text;
  }
  static std::string ReadText(const std::u16string& path) {
    std::ifstream in(standin::HostPathOf(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The "key=value" lines of a section of a text, in file order.
  static std::vector<std::string> SectionLines(const std::string& text, const std::string& section) {
    std::vector<std::string> lines;
    bool inside = false;
    size_t start = 0;
    // A header line turns `inside` on only when it is exactly "[section]". A trailing '\r' is
    // dropped so CRLF text matches, and blank lines are skipped. For example,
    // "[A]\r\nx=1\r\n\r\n[B]\ny=2" with section "A" gives {"x=1"}.
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') {
        inside = line == "[" + section + "]";
      } else if (inside && !line.empty()) {
        lines.push_back(line);
      }
      start = end + 1;
    }
    return lines;
  }
  static std::vector<std::string> Keys(const std::vector<std::string>& lines) {
    std::vector<std::string> keys;
    // The key is the text before the first '='; a line without '=' makes find return npos, so the
    // whole line is kept.
    for (const std::string& line : lines) keys.push_back(line.substr(0, line.find('=')));
    return keys;
  }

  ULONG_PTR Get(uint16_t id) const { return GetItemValue(context_, id); }
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  std::u16string Text(uint16_t id) const {
    WCHAR buffer[600] = {};
    // The item is looked up by id and its string is written into a 600-WCHAR buffer that starts
    // zeroed.
    GetItemString(context_, FindItem(context_, id), buffer);
    return buffer;
  }
  void SetText(uint16_t id, const char16_t* text) { SetItemString(context_, FindItem(context_, id), text); }

  inline static standin::TempWorld* world_ = nullptr;
  HANDLE printer_ = nullptr;
  SettingsContext* context_ = nullptr;
};

}  // namespace settingsfilesfixture
