// The evaluator tests' description: tests/rules/fixtures/EVALUATE.XPD compiled
// against small name tables of its own, laid out and relocated as the
// loader does, and a context that reads it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "context/context.h"
#include "library/context_open.h"
#include "description/description_compiler.h"
#include "description/description_writer.h"
#include "description/description_relocate.h"
#include "context/library_memory.h"
#include "items/name_tables.h"
#include "support/sample_printer.h"
#include "standin/core.h"
#include "standin/world.h"

namespace evalfixture {

// Item ids of the fixture's names.
inline constexpr uint16_t kOrientation = 7;  // option map 1 -> 2026, 2 -> 2027
inline constexpr uint16_t kResolution = 38;  // s16, no option map
inline constexpr uint16_t kMedia = 54;       // u32
inline constexpr uint16_t kDuplex = 58;      // bit item
inline constexpr uint16_t kEmpty = 60;
inline constexpr uint16_t kMark = 64;        // bit item
inline constexpr uint16_t kScale = 89;       // u16
inline constexpr uint16_t kText = 114;       // ANSI text of 33 bytes
inline constexpr uint16_t kFreeWidth = 340;
inline constexpr uint16_t kFreeLength = 341;
inline constexpr uint16_t kFreeType = 1049;
inline constexpr uint16_t kCustomMediaCount = 1538;
inline constexpr uint16_t kCustomMedia3Base = 1541;
inline constexpr uint16_t kFar = 1590;
inline constexpr uint16_t kLockMedia = 10420;
// Name key of the second name of item 340.
inline constexpr uint16_t kFreeWidthInchKey = 3400;

inline constexpr uint16_t kPortraitCode = 2026;
inline constexpr uint16_t kLandscapeCode = 2027;
inline constexpr uint16_t kMediaPlain = 1;
inline constexpr uint16_t kMediaThick = 257;
// Their option codes, through xdmMediaType's option map.
inline constexpr uint16_t kMediaPlainCode = 6731;
inline constexpr uint16_t kMediaThickCode = 6734;
inline constexpr uint16_t kMediaCustom3 = 13710;
inline constexpr uint16_t kStringDefault = 7;
inline constexpr uint16_t kFinishDialog = 1005;
inline constexpr uint16_t kMessageScale = 428;
inline constexpr uint16_t kMessageOrient = 429;

inline constexpr ItemNameEntry kItems[] = {
    {7, 7, 0, "XPD_Orientation"},      {38, 38, 0, "XPD_Resolution"},        {340, 340, 0, "XPD_FreeWidth"},
    {340, 3400, 0, "XPD_FreeWidthInch"}, {341, 341, 0, "XPD_FreeLength"},    {1049, 1049, 0, "XPD_FreeType"},
    {114, 114, 0, "XPD_Text"},         {58, 58, 0, "XPD_Duplex"},            {89, 89, 0, "XPD_Scale"},
    {54, 54, 0, "XPD_Media"},          {64, 64, 0, "XPD_Mark"},              {60, 60, 0, "XPD_Empty"},
    {1590, 1590, 0, "XPD_Far"},
};
inline constexpr ValueNameEntry kValues[] = {
    {7, 7, 2026, 1, 0, "O_PORTRAIT", 1},      {7, 7, 2027, 1, 0, "O_LANDSCAPE", 2},
    {38, 38, 600, 1, 0, "R_600", 600},        {38, 38, 1200, 1, 0, "R_1200", 1200},
    {114, 114, 7, 1, 0, "S_DEFAULT", 7},      {54, 54, 6731, 1, 0, "M_PLAIN", 1},
    {54, 54, 6734, 1, 0, "M_THICK", 257},     {54, 54, 13710, 1, 0, "M_CUSTOM3", 1027},
};
inline constexpr ValueNameEntry kResources[] = {
    {0, 0, 3001, 1, 0, "IDS_EXTRA", 0},
};
inline constexpr MessageEntry kMessages[] = {
    {428, 235, 0, "XPD_MsgScale", 0},
    {429, 10003, 0, "XPD_MsgOrient", 0},
};
// The media control: its name key is the media item's.
inline ControlRecord kControls[] = {
    {54, 2100, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
};
inline DialogRecord kDialogs[] = {
    {1005, 0, 0, "XPD_IDD_FINISH", 0, kControls, 0, 1, nullptr, 0},
};
inline constexpr ItemNameTable kItemTable = {sizeof kItems / sizeof kItems[0], kItems};
inline constexpr ValueNameTable kValueTable = {sizeof kValues / sizeof kValues[0], kValues};
inline constexpr ValueNameTable kResourceTable = {1, kResources};
inline constexpr MessageTable kMessageTable = {2, kMessages};
inline const NameTables kTables = {&kItemTable, &kValueTable, &kResourceTable, &kMessageTable, 1, kDialogs};
inline DialogTable kDialogTable = {1, kDialogs};

// Compiles the fixture file, lays it out and relocates it; null on any
// failure (reported). The caller frees the block with FreeMem.
inline uint8_t* BuildFixtureImage() {
  std::ifstream file(std::string(TPLX_SOURCE_DIR) + "/tests/rules/fixtures/EVALUATE.XPD", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(text.empty());
  DescriptionCompileState* state =
      ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), &kTables);
  if (state == nullptr) return nullptr;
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

// A context of the sample printer that reads the fixture description in
// place of its own, which is put back before the context is freed.
class EvaluatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new standin::TempWorld();
    image_ = BuildFixtureImage();
  }
  static void TearDownTestSuite() {
    FreeMem(image_);
    image_ = nullptr;
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(image_, nullptr);
    HANDLE printer = sampleprinter::SamplePrinter();
    baseline_ = standin::LiveAllocations();
    context_ = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(context_, nullptr);
    ownDescription_ = context_->description;
    context_->description = reinterpret_cast<const DescriptionImage*>(image_);
  }
  void TearDown() override {
    if (context_ != nullptr) {
      context_->description = ownDescription_;
      ReleaseSettingsContext(context_, kCloseFree);
    }
    EXPECT_EQ(standin::LiveAllocations(), baseline_);
  }

  static standin::TempWorld* world_;
  static uint8_t* image_;
  SettingsContext* context_ = nullptr;
  const DescriptionImage* ownDescription_ = nullptr;
  size_t baseline_ = 0;
};
inline standin::TempWorld* EvaluatorTest::world_ = nullptr;
inline uint8_t* EvaluatorTest::image_ = nullptr;

}  // namespace evalfixture
