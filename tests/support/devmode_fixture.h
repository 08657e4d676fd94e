// Fixtures of the settings-state tests: a context of the sample printer
// with the call log (support/call_log.h) reset around each test, a
// feature-module row that writes the notifications it hears (and the event
// of applied locks) into the call log, and small description files of
// tests/devmode/fixtures compiled against the library's own name tables.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "items/settings_image.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "items/name_tables.h"
#include "support/call_log.h"
#include "support/sample_printer.h"

namespace devmodefixture {

// The call log as strings.
inline std::vector<std::string> CallLog() { return calllog::Entries(); }

// A notification handler that writes "notify <code>" into the call log.
inline int32_t LogNotify(SettingsContext*, uint32_t code, void*, void*) {
  static const std::string kNames[] = {"notify 13", "notify 26", "notify 27", "notify 36", "notify 44",
                                       "notify 52", "notify 53", "notify 59", "notify 60"};
  for (const std::string& name : kNames) {
    if (name == "notify " + std::to_string(code)) calllog::Log(name.c_str());
  }
  return 0;
}

// An event handler that writes "event 124" (merge completed) and "event
// 312" (administrator's locks applied) into the call log.
inline int32_t LogEvent(SettingsContext*, uint16_t code, void*) {
  if (code == 124) calllog::Log("event 124");
  if (code == 312) calllog::Log("event 312");
  return 0;
}

// Compiles tests/devmode/fixtures/<name> against the library's name tables,
// lays it out and relocates it; null on any failure (reported). The caller
// frees the block with FreeMem.
inline uint8_t* BuildDescription(const std::string& name) {
  std::ifstream file(std::string(TPLX_SOURCE_DIR) + "/tests/devmode/fixtures/" + name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(text.empty()) << name;
  DescriptionCompileState* state = ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()),
                                                        static_cast<uint32_t>(text.size()), GetTemplateNameTables());
  if (state == nullptr) return nullptr;
  EXPECT_EQ(state->rejectedCount, 0u) << name;
  size_t size = MeasureDescription(state);
  auto* block = static_cast<uint8_t*>(AllocZero(size));
  if (block == nullptr) FreeCompileState(state);
  // The layout frees the compile state.
  bool laidOut =
      block != nullptr && SerializeDescription(block, size, state) == 1 && RelocateDescription(block, size) == 1;
  if (!laidOut) {
    ADD_FAILURE() << name << " did not lay out";
    FreeMem(block);
    return nullptr;
  }
  return block;
}

// A context of the sample printer; the call log is reset
// before and after each test, and a description put in place of the
// context's own (UseDescription) is taken back before the context is freed.
class DevmodeTest : public sampleprinter::SampleContextTest {
 protected:
  void SetUp() override {
    SampleContextTest::SetUp();
    calllog::Clear();
  }
  void TearDown() override {
    if (context_ != nullptr && ownDescription_ != nullptr) context_->description = ownDescription_;
    SampleContextTest::TearDown();
    FreeMem(fixture_);
    calllog::Clear();
  }

  // Makes the context read the fixture description `name`.
  void UseDescription(const std::string& name) {
    fixture_ = BuildDescription(name);
    ASSERT_NE(fixture_, nullptr);
    ownDescription_ = context_->description;
    context_->description = reinterpret_cast<const DescriptionImage*>(fixture_);
  }

  // Replaces the context's feature modules by one row that logs the
  // notifications it hears, the merge's event and the event of applied locks.
  void LogModuleNotifications() {
    const FeatureModule row = {0, nullptr, LogEvent, nullptr, LogNotify};
    LoadFeatureModuleRows(context_, &row, 1);
  }

  // The head of the context's image (its DEVMODE), as a caller would hold
  // it.
  std::vector<BYTE> OwnDevmode() const {
    return std::vector<BYTE>(context_->image, context_->image + GetDevmodeSize());
  }

  uint8_t* fixture_ = nullptr;
  const DescriptionImage* ownDescription_ = nullptr;
};

}  // namespace devmodefixture
