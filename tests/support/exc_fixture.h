// An Exc handle on the sample printer for tests of the Exc modules: a
// world of its own per test, installed options set through printer data
// before the handle opens, and small readers of the handle's texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "exclude/frame/exports.h"
#include "exclude/support/handle_tables.h"
#include "standin/security.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/spool.h"

namespace excfixture {

constexpr char kPrinter[] = "Sample Printer";
// The four variables every base must carry.
constexpr char kBase[] =
    "@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n@PJL SET PAPER = SAME \r\n"
    "@PJL SET TRAY = ALL \r\n";

inline std::string Line(const std::string& name, const std::string& value) {
  return "@PJL SET " + name + " = " + value + " \r\n";
}

class ExcHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { world_ = std::make_unique<standin::TempWorld>(); }
  void TearDown() override {
    if (ref_ != nullptr) ExcFreeExclusive(ref_);
    ref_ = nullptr;
    world_.reset();
  }
  // Installs the printer with the installed options given as printer data
  // (value name, DWORD) and opens the handle.
  void Open(std::initializer_list<std::pair<const char16_t*, uint32_t>> options = {}) {
    // Printer data is written by an administrator.
    if (options.size() > 0) standin::SetCurrentUser("alice", true);
    ASSERT_NE(sampleprinter::SamplePrinter(), nullptr);
    std::u16string printerName = u"Sample Printer";
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (options.size() > 0) {
      ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, &defaults));
    }
    for (const auto& [name, value] : options) {
      uint32_t v = value;
      ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&v), sizeof v),
                0u);
    }
    if (printer != nullptr) ClosePrinter(printer);
    ref_ = ExcGetExclusive(kPrinter);
    ASSERT_NE(ref_, nullptr);
    handle_ = FindExcHandle(ref_);
    ASSERT_NE(handle_, nullptr);
  }
  // A list answer as its texts, the closing NUL checked.
  static std::vector<std::string> Texts(const std::vector<char>& list) {
    std::vector<std::string> texts;
    if (list.empty()) return texts;
    EXPECT_EQ(list.back(), 0);
    std::string current;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
      if (list[i] == 0) {
        texts.push_back(current);
        current.clear();
      } else {
        current += list[i];
      }
    }
    return texts;
  }
  template <typename Call>
  static std::vector<char> Answer(Call call) {
    int needed = 0;
    int first = call(0, nullptr, &needed);
    EXPECT_EQ(first, needed > 0 ? 1 : 0);
    std::vector<char> buffer(static_cast<size_t>(needed));
    if (needed > 0) {
      EXPECT_EQ(call(needed, buffer.data(), &needed), 0);
    }
    return buffer;
  }
  std::vector<std::string> CommandValues(const char* name, int onlySettable) {
    return Texts(Answer([&](int size, char* b, int* n) { return ExcGetCommandValue(ref_, name, onlySettable, size, b, n); }));
  }
  std::vector<std::string> PrinterOptions(const char* name) {
    return Texts(Answer([&](int size, char* b, int* n) { return ExcGetPrinterOption(ref_, name, size, b, n); }));
  }
  std::string Base() {
    std::vector<char> base = Answer([&](int size, char* b, int* n) { return ExcGetCommandBase(ref_, size, b, n); });
    return std::string(base.data(), base.size());
  }

  std::unique_ptr<standin::TempWorld> world_;
  ExcHandleRef ref_ = nullptr;
  ExcHandle* handle_ = nullptr;
};

}  // namespace excfixture
