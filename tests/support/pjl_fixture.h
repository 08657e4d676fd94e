// The PJL expansion tests' descriptions and context: a vocabulary whose
// item names carry the name keys of the item table, a fixture data file of
// tests/gr64/fixtures/ with the command group of a case added to it,
// compiled, laid out and relocated as the loader does, and a context of the
// sample printer that reads it. Expansions are taken as the text-block
// writer takes them: measured, then filled into exactly the measured bytes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "context/context.h"
#include "library/context_open.h"
#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "gr64/device/record_stream.h"
#include "items/name_tables.h"
#include "standin/core.h"
#include "standin/security.h"
#include "standin/world.h"
#include "support/fixture_description.h"
#include "support/sample_printer.h"
#include "win/spool.h"

namespace pjlfixture {

// Items by the ids of the item table; XPD_Gone's name key belongs to no
// setting item.
inline constexpr ItemNameEntry kItems[] = {
    {1, 1, 0, "XPD_DeviceName"},     {12, 12, 0, "XPD_Copies"},        {13, 13, 0, "XPD_Tray"},
    {20, 20, 0, "XPD_FormName"},     {54, 54, 0, "XPD_Media"},         {58, 58, 0, "XPD_Duplex"},
    {60, 60, 0, "XPD_CmFile"},       {69, 69, 0, "XPD_Chapter"},       {89, 89, 0, "XPD_Scale"},
    {96, 96, 0, "XPD_ShiftX"},       {97, 97, 0, "XPD_ShiftY"},        {98, 98, 0, "XPD_MarginOdd"},
    {99, 99, 0, "XPD_MarginEven"},   {111, 111, 0, "XPD_PageForm"},    {114, 114, 0, "XPD_HFString"},
    {180, 180, 0, "XPD_TTFont"},     {206, 206, 0, "XPD_DocName"},     {210, 210, 0, "XPD_Time"},
    {718, 718, 0, "XPD_IniFile"},    {1012, 1012, 0, "XPD_ColorProfile"}, {1013, 1013, 0, "XPD_LogFile"},
    {1014, 1014, 0, "XPD_DriverFile"}, {1024, 1024, 0, "XPD_ChapterTray"}, {1495, 1495, 0, "XPD_Depends"},
    {1590, 9999, 0, "XPD_Gone"},
};
// Option values: {item, key, option code, flag, 0, symbol, stored value}.
inline constexpr ValueNameEntry kValues[] = {
    {54, 54, 6731, 1, 0, "M_PLAIN", 1},       {54, 54, 6734, 1, 0, "M_THICK", 257},
    {13, 13, 5601, 1, 0, "T_AUTO", 1},        {13, 13, 5602, 1, 0, "T_ONE", 2},
    {111, 111, 731, 1, 0, "PF_LISTED", 731},  {111, 111, 732, 1, 0, "PF_PLAIN", 732},
    {1024, 1024, 1, 1, 0, "CT_1", 1},         {1024, 1024, 2, 1, 0, "CT_2", 2},
    {1024, 1024, 3, 1, 0, "CT_3", 3},         {180, 180, 77, 1, 0, "F_DL", 77},
    {180, 180, 78, 1, 0, "F_SUB", 78},
};
inline constexpr ItemNameTable kItemTable = {sizeof kItems / sizeof kItems[0], kItems};
inline constexpr ValueNameTable kValueTable = {sizeof kValues / sizeof kValues[0], kValues};
inline constexpr ValueNameTable kNoResources = {0, nullptr};
inline constexpr MessageTable kNoMessages = {0, nullptr};
inline const NameTables kTables = {&kItemTable, &kValueTable, &kNoResources, &kNoMessages, 0, nullptr};

// Sets (or with null deletes) the sample printer's printer data value
// LogFileName through a handle with administrator access; true on success.
inline bool SetLogFileName(const std::u16string* name) {
  std::u16string printer = u"Sample Printer";
  std::string user = standin::GetProfileValue("user", "tester");
  bool wasAdmin = standin::GetProfileValue("is_admin", "0") == "1";
  standin::SetCurrentUser(user, true);
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE admin = nullptr;
  bool opened = OpenPrinterW(printer.data(), &admin, &defaults) != FALSE;
  standin::SetCurrentUser(user, wasAdmin);
  if (!opened) return false;
  WCHAR value[] = u"LogFileName";
  DWORD status = 0;
  if (name != nullptr) {
    status = SetPrinterDataW(admin, value, REG_SZ, reinterpret_cast<BYTE*>(const_cast<char16_t*>(name->c_str())),
                             static_cast<DWORD>((name->size() + 1) * sizeof(WCHAR)));
  } else {
    status = DeletePrinterDataW(admin, value);
  }
  ClosePrinter(admin);
  return status == ERROR_SUCCESS;
}

// What the two passes of an expander gave.
struct Expansion {
  int measured = 0;
  int filled = 0;
  uint32_t count = 0;    // the measured length
  uint32_t written = 0;  // the filled length
  std::string text;
};

// Measures, then fills a block of exactly the measured length (so that the
// sanitizer sees any byte written past it). `between` runs between the
// passes.
template <typename Between>
Expansion ExpandGroup(SettingsContext* context, CommandExpander expander, Between between) {
  Expansion e;
  e.measured = expander(context, 0, nullptr, &e.count);
  if (e.measured < 0) return e;
  between();
  std::unique_ptr<BYTE[]> block(new BYTE[e.count != 0 ? e.count : 1]);
  e.filled = expander(context, e.count, block.get(), &e.written);
  if (e.filled >= 0 && e.written <= e.count) e.text.assign(reinterpret_cast<const char*>(block.get()), e.written);
  return e;
}
inline Expansion ExpandGroup(SettingsContext* context, CommandExpander expander) {
  return ExpandGroup(context, expander, [] {});
}

// A context of the sample printer that reads a fixture description of its
// own (and its value names); both are put back before the context is
// freed, and no block may be left behind.
class PjlContextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { world_ = new standin::TempWorld(); }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    printer_ = sampleprinter::SamplePrinter();
    baseline_ = standin::LiveAllocations();
    context_ = CreateSettingsContext(printer_, printer_, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
    ownDescription_ = context_->description;
    ownValues_ = context_->valueNames;
  }
  void TearDown() override {
    if (context_ != nullptr) {
      context_->description = ownDescription_;
      context_->valueNames = ownValues_;
      context_->printer = printer_;
      context_->printer2 = printer_;
      ReleaseSettingsContext(context_, kCloseFree);
    }
    for (uint8_t* image : images_) FreeMem(image);
    EXPECT_EQ(standin::LiveAllocations(), baseline_);
  }
  // The fixture file with `more` added, compiled; false when it did not
  // build.
  bool UseFixture(const std::string& file, const std::string& more) {
    std::string text = fixturedesc::ReadFixture("gr64/fixtures/" + file);
    EXPECT_FALSE(text.empty()) << file;
    text += more;
    DescriptionCompileState* state = ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()),
                                                          static_cast<uint32_t>(text.size()), &kTables);
    if (state == nullptr) return false;
    EXPECT_EQ(state->rejectedCount, 0u) << more;
    size_t size = MeasureDescription(state);
    auto* block = static_cast<uint8_t*>(AllocZero(size));
    if (block == nullptr || SerializeDescription(block, size, state) != 1 || RelocateDescription(block, size) != 1) {
      FreeMem(block);
      return false;
    }
    images_.push_back(block);
    context_->description = reinterpret_cast<const DescriptionImage*>(block);
    context_->valueNames = kTables.values;
    return true;
  }
  uint8_t* Image() { return images_.empty() ? nullptr : images_.back(); }

  inline static standin::TempWorld* world_ = nullptr;
  HANDLE printer_ = nullptr;
  SettingsContext* context_ = nullptr;
  const DescriptionImage* ownDescription_ = nullptr;
  const ValueNameTable* ownValues_ = nullptr;
  std::vector<uint8_t*> images_;
  size_t baseline_ = 0;
};

}  // namespace pjlfixture
