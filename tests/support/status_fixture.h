// A TPLXDrv handle of the sample printer whose context reads the small
// status description (tests/exclude/fixtures/STATUS.XPD) in place of its
// own, with a vocabulary of the items the status tests steer; the
// description goes back before the handle is released.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "items/name_tables.h"
#include "support/api_handle_fixture.h"
#include "support/fixture_description.h"

namespace statusfixture {

constexpr uint16_t kItemGate = 1590;

inline constexpr ItemNameEntry kItems[] = {
    {7, 7, 0, "XPD_Orientation"},     {15, 15, 0, "XPD_Color"},        {54, 54, 0, "XPD_MediaType"},
    {138, 138, 0, "XPD_Brightness"},  {139, 139, 0, "XPD_Contrast"},   {144, 144, 0, "XPD_PlaneC"},
    {145, 145, 0, "XPD_PlaneM"},      {146, 146, 0, "XPD_PlaneY"},     {147, 147, 0, "XPD_PlaneK"},
    {206, 206, 0, "XPD_DocumentName"}, {209, 209, 0, "XPD_PrnMethod"}, {1590, 1590, 0, "XPD_Gate"},
};
// {item, key, option code, flag, 0, symbol, stored value}; the option codes
// are those of the items' option maps.
inline constexpr ValueNameEntry kValues[] = {
    {7, 7, 2026, 1, 0, "O_PORTRAIT", 1},  {7, 7, 2027, 1, 0, "O_LANDSCAPE", 2}, {15, 15, 6701, 1, 0, "C_MONO", 1},
    {15, 15, 6702, 1, 0, "C_COLOR", 2},   {54, 54, 6731, 1, 0, "M_PLAIN", 1},  {54, 54, 6734, 1, 0, "M_THICK", 257},
    {209, 209, 6712, 1, 0, "PM_1", 1},    {209, 209, 6714, 1, 0, "PM_3", 3},
};
inline constexpr ItemNameTable kItemTable = {sizeof kItems / sizeof kItems[0], kItems};
inline constexpr ValueNameTable kValueTable = {sizeof kValues / sizeof kValues[0], kValues};
inline const NameTables kTables = {&kItemTable, &kValueTable, &fixturedesc::kNoResources, &fixturedesc::kNoMessages,
                                   0, nullptr};

class StatusDescriptionTest : public apihandle::ApiHandleTest {
 protected:
  void SetUp() override {
    apihandle::ApiHandleTest::SetUp();
    if (HasFatalFailure()) return;
    ownDescription_ = context_->description;
    ownValues_ = context_->valueNames;
    ownResources_ = context_->resourceSymbols;
  }
  void TearDown() override {
    if (context_ != nullptr && image_ != nullptr) {
      context_->description = ownDescription_;
      context_->valueNames = ownValues_;
      context_->resourceSymbols = ownResources_;
    }
    apihandle::ApiHandleTest::TearDown();
    FreeMem(image_);
    image_ = nullptr;
  }
  // Makes the handle's context read the status description; false when it
  // did not build.
  bool UseStatusDescription() { return UseDescription("exclude/fixtures/STATUS.XPD", &kTables); }
  // The same for another fixture description and its vocabulary.
  bool UseDescription(const char* fixture, const NameTables* tables) {
    return UseDescriptionText(fixturedesc::ReadFixture(fixture), tables);
  }
  bool UseDescription(const char* fixture, const NameTables& tables) { return UseDescription(fixture, &tables); }
  // The same for a description's text; a description used before is freed.
  bool UseDescriptionText(const std::string& text, const NameTables* tables) {
    if (image_ != nullptr) {
      context_->description = ownDescription_;
      FreeMem(image_);
      image_ = nullptr;
    }
    DescriptionCompileState* state = ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()),
                                                          static_cast<uint32_t>(text.size()), tables);
    if (state == nullptr) return false;
    EXPECT_EQ(state->rejectedCount, 0u);
    for (RejectedStatement* r = state->rejected; r != nullptr; r = r->next) ADD_FAILURE() << "rejected line " << r->line << " " << r->keyword;
    size_t size = MeasureDescription(state);
    auto* block = static_cast<uint8_t*>(AllocZero(size));
    if (block == nullptr) {
      FreeCompileState(state);
      return false;
    }
    // The layout frees the state.
    if (SerializeDescription(block, size, state) != 1 || RelocateDescription(block, size) != 1) {
      FreeMem(block);
      return false;
    }
    image_ = block;
    context_->description = reinterpret_cast<const DescriptionImage*>(block);
    context_->valueNames = tables->values;
    context_->resourceSymbols = tables->resources;
    return true;
  }

  uint8_t* image_ = nullptr;
  const DescriptionImage* ownDescription_ = nullptr;
  const ValueNameTable* ownValues_ = nullptr;
  const ValueNameTable* ownResources_ = nullptr;
};

}  // namespace statusfixture
