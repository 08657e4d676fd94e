// Small descriptions for the tests of validation and of the facts read from
// the description: a name vocabulary whose item name keys are those of the
// item table, a builder that compiles a data-file text through the real
// compiler, lays it out and relocates it as the loader does, and a test
// suite whose context of the sample printer reads such a description (and
// the vocabulary's value names) in place of its own.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/context.h"
#include "library/context_open.h"
#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "items/name_tables.h"
#include "standin/core.h"
#include "standin/world.h"
#include "support/sample_printer.h"

namespace fixturedesc {

// Items by the ids of the item table; each name key is the item's own
// (item 1590, which has none in the item table, is a gate the tests set to
// make conditions hold).
inline constexpr ItemNameEntry kItems[] = {
    {7, 7, 0, "XPD_Orientation"},         {8, 8, 0, "XPD_PaperSize"},           {12, 12, 0, "XPD_Copies"},
    {16, 16, 0, "XPD_Duplex"},            {37, 37, 0, "XPD_PresetNo"},          {38, 38, 0, "XPD_ResolutionW"},
    {46, 46, 0, "XPD_OutPaperSize"},      {54, 54, 0, "XPD_MediaType"},         {56, 56, 0, "XPD_NupOn"},
    {58, 58, 0, "XPD_DuplexOn"},          {60, 60, 0, "XPD_Flag"},              {89, 89, 0, "XPD_ScaleH"},
    {90, 90, 0, "XPD_ScaleV"},            {92, 92, 0, "XPD_NupType"},           {94, 94, 0, "XPD_DuplexType"},
    {98, 98, 0, "XPD_MarginOdd"},         {99, 99, 0, "XPD_MarginEven"},        {114, 114, 0, "XPD_HFString"},
    {133, 133, 0, "XPD_ColorMatching"},   {134, 134, 0, "XPD_ColorMode"},       {152, 152, 0, "XPD_ResolutionBoth"},
    {179, 179, 0, "XPD_UserMacro"},       {180, 180, 0, "XPD_Fonts"},           {1590, 1590, 0, "XPD_Gate"},
};
// Option values: {item, key, option code, flag, 0, symbol, stored value}.
inline constexpr ValueNameEntry kValues[] = {
    {7, 7, 2026, 1, 0, "O_PORTRAIT", 1},       {7, 7, 2027, 1, 0, "O_LANDSCAPE", 2},
    {8, 8, 9, 1, 0, "P_A4", 9},                {8, 8, 1, 1, 0, "P_LETTER", 1},
    {8, 8, 256, 1, 0, "P_CUSTOM", 256},        {8, 8, 5, 1, 0, "P_LEGAL", 5},
    {16, 16, 1, 1, 0, "DX_SIMPLEX", 1},        {46, 46, 9, 1, 0, "OP_A4", 9},
    {46, 46, 1, 1, 0, "OP_LETTER", 1},         {46, 46, 256, 1, 0, "OP_CUSTOM", 256},
    {37, 37, 119, 1, 0, "PR_0", 0},            {37, 37, 120, 1, 0, "PR_1", 1},
    {38, 38, 300, 1, 0, "R_300", 300},         {38, 38, 600, 1, 0, "R_600", 600},
    {38, 38, 1200, 1, 0, "R_1200", 1200},      {38, 38, 2400, 0, 0, "R_2400_UNFLAGGED", 2400},
    {152, 152, 3, 1, 0, "RB_600", 3},          {152, 152, 17, 1, 0, "RB_600_FINE", 17},
    {152, 152, 1, 1, 0, "RB_300", 1},          {152, 152, 4, 1, 0, "RB_1200", 4},
    {152, 152, 18, 1, 0, "RB_600_OTHER", 18},  {152, 152, 99, 1, 0, "RB_UNKNOWN", 99},
    {54, 54, 6731, 1, 0, "M_PLAIN", 1},        {54, 54, 6734, 1, 0, "M_THICK", 257},
    {54, 54, 6733, 1, 0, "M_GLOSSY", 3},       {54, 54, 6735, 0, 0, "M_UNFLAGGED", 258},
    {92, 92, 6201, 1, 0, "N_1", 1},            {92, 92, 6203, 1, 0, "N_3", 3},
    {92, 92, 6219, 1, 0, "N_129", 129},        {92, 92, 6221, 1, 0, "N_161", 161},
    {92, 92, 6251, 1, 0, "N_1_TURNED", 1},     {92, 92, 6253, 1, 0, "N_3_TURNED", 3},
    {92, 92, 6271, 1, 0, "N_161_TURNED", 161}, {92, 92, 65, 1, 0, "N_RAW65", 65},
    {92, 92, 33, 1, 0, "N_RAW33", 33},         {94, 94, 6329, 1, 0, "D_1", 1},
    {94, 94, 6331, 1, 0, "D_3", 3},            {133, 133, 6782, 1, 0, "CM_PHOTO", 1},
    {133, 133, 565, 1, 0, "CM_FILE0", 200},    {134, 134, 6761, 1, 0, "CL_AUTO", 0},
    {134, 134, 6762, 1, 0, "CL_COLOR", 1},     {179, 179, 135, 1, 0, "UM_1", 32},
    {180, 180, 77, 1, 0, "F_EMPTY", 0},        {180, 180, 78, 1, 0, "F_SUB", 0},
};
inline constexpr ItemNameTable kItemTable = {sizeof kItems / sizeof kItems[0], kItems};
inline constexpr ValueNameTable kValueTable = {sizeof kValues / sizeof kValues[0], kValues};
inline constexpr ValueNameTable kNoResources = {0, nullptr};
inline constexpr MessageTable kNoMessages = {0, nullptr};
inline const NameTables kTables = {&kItemTable, &kValueTable, &kNoResources, &kNoMessages, 0, nullptr};

// The text of a fixture file of tests/, or empty.
inline std::string ReadFixture(const std::string& relativePath) {
  std::ifstream file(std::string(TPLX_SOURCE_DIR) + "/tests/" + relativePath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Compiles the text against the vocabulary, lays it out and relocates it;
// null on any failure (reported). The caller frees the block with FreeMem.
inline uint8_t* BuildImage(const std::string& text) {
  DescriptionCompileState* state =
      ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), &kTables);
  if (state == nullptr) {
    ADD_FAILURE() << "the fixture description did not compile";
    return nullptr;
  }
  EXPECT_EQ(state->rejectedCount, 0u);
  size_t size = MeasureDescription(state);
  auto* block = static_cast<uint8_t*>(AllocZero(size));
  if (block == nullptr || SerializeDescription(block, size, state) != 1 || RelocateDescription(block, size) != 1) {
    ADD_FAILURE() << "the fixture description did not lay out";
    FreeMem(block);
    return nullptr;
  }
  return block;
}

// A context of the sample printer (zero settings but the header) whose
// description and value names are replaced by a test's own; both are put
// back before the context is freed, and no block may be left behind.
class DescriptionContextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { world_ = new standin::TempWorld(); }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    HANDLE printer = sampleprinter::SamplePrinter();
    baseline_ = standin::LiveAllocations();
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
    ownDescription_ = context_->description;
    ownValues_ = context_->valueNames;
    ownResources_ = context_->resourceSymbols;
  }
  void TearDown() override {
    if (context_ != nullptr) {
      context_->description = ownDescription_;
      context_->valueNames = ownValues_;
      context_->resourceSymbols = ownResources_;
      ReleaseSettingsContext(context_, kCloseFree);
    }
    for (uint8_t* image : images_) FreeMem(image);
    EXPECT_EQ(standin::LiveAllocations(), baseline_);
  }
  // Makes the context read the description of `text` and the vocabulary's
  // value names; false when it did not build.
  bool UseDescription(const std::string& text) {
    uint8_t* image = BuildImage(text);
    if (image == nullptr) return false;
    images_.push_back(image);
    context_->description = reinterpret_cast<const DescriptionImage*>(image);
    context_->valueNames = kTables.values;
    context_->resourceSymbols = kTables.resources;
    return true;
  }
  bool UseFixture(const std::string& relativePath) {
    std::string text = ReadFixture(relativePath);
    EXPECT_FALSE(text.empty()) << relativePath;
    return UseDescription(text);
  }

  inline static standin::TempWorld* world_ = nullptr;
  SettingsContext* context_ = nullptr;
  const DescriptionImage* ownDescription_ = nullptr;
  const ValueNameTable* ownValues_ = nullptr;
  const ValueNameTable* ownResources_ = nullptr;
  std::vector<uint8_t*> images_;
  size_t baseline_ = 0;
};

// A description that describes no item (a block holds more than its
// header, so it names its resource DLL).
inline const char kNoNodes[] = "*FileVersion: 7.89\n*UIResDLLName: \"ZTAEC1US.DLL\"\n";

}  // namespace fixturedesc
