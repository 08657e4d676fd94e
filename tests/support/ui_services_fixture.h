// The interface services' test suite: a world of its own with the sample
// printer, a UI resource module installed in its driver folder (the
// package's ZTAEC1US.DLL, or a test module under that name), and a context
// opened through the interface DLL before each test and released after
// it. A test may make the context read a description compiled from a
// fixture file against the library's own name tables, or a dialog table of
// its own; both are put back before the context is freed.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/context_cache.h"
#include "context/library_memory.h"
#include "description/description_compiler.h"
#include "description/description_list.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "items/items.h"
#include "standin/loader.h"
#include "standin/security.h"
#include "standin/spooler.h"
#include "standin/user.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "ui64/entry/interface_context.h"
#include "win/spool.h"

namespace uiservices {

constexpr uint16_t kOpenFlags = 0x300;  // no global mutex, no administrator test
inline const char16_t kPrinterName[] = u"Printer U";

// Compiles a fixture file of tests/ against the library's name tables, lays
// it out and relocates it; null on any failure (reported). The caller frees
// the block with FreeMem.
inline uint8_t* BuildFixtureImage(const std::string& relativePath) {
  std::ifstream file(std::string(TPLX_SOURCE_DIR) + "/tests/" + relativePath, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(text.empty()) << relativePath;
  DescriptionCompileState* state =
      ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), nullptr);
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

// The suite; `ResourceModule` names the built module installed as the UI
// resource module (null: none).
template <const char* ResourceModule>
class UiServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new standin::TempWorld();
    standin::SetCurrentUser("admin", true);
    ClosePrinter(sampleprinter::InstallSamplePrinter(kPrinterName));
    std::u16string name = kPrinterName;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(name.data(), &printer_, &defaults);
    if (ResourceModule != nullptr && ResourceModule[0] != 0) {
      ASSERT_TRUE(standin::InstallModule(std::string(TPLX_BIN_DIR) + "/" + ResourceModule,
                                         standin::DriverFolder() + u"ZTAEC1US.DLL"));
    }
  }
  static void TearDownTestSuite() {
    PurgeContextCache(1);
    FreeAllDescriptions();
    ClosePrinter(printer_);
    delete world_;
    world_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(printer_, nullptr);
    standin::ClearMessageBoxJournal();
    context_ = OpenPrinterContextEx(printer_, printer_, nullptr, kOpenFlags, kModeSheets);
    ASSERT_NE(context_, nullptr);
    ownDescription_ = context_->description;
    ownDialogs_ = context_->dialogs;
  }
  void TearDown() override {
    if (context_ != nullptr) {
      context_->description = ownDescription_;
      context_->dialogs = ownDialogs_;
      CloseSettingsContextEx(context_, kCloseFree);
    }
    for (uint8_t* image : images_) FreeMem(image);
    standin::ClearMessageBoxJournal();
  }

  // Makes the context read the fixture's description; false when it did
  // not build.
  bool UseFixture(const std::string& relativePath) {
    uint8_t* image = BuildFixtureImage(relativePath);
    if (image == nullptr) return false;
    images_.push_back(image);
    context_->description = reinterpret_cast<const DescriptionImage*>(image);
    return true;
  }
  // Makes the context read the given dialogs.
  void UseDialogs(DialogTable* dialogs) { context_->dialogs = dialogs; }
  // Every item as not changed since the last snapshot.
  void ClearChangeStates() {
    for (uint16_t i = 0; i < context_->items->count; ++i) context_->items->rows[i].stateGroup &= ~kStateWriteMask;
  }

  inline static standin::TempWorld* world_ = nullptr;
  inline static HANDLE printer_ = nullptr;
  SettingsContext* context_ = nullptr;
  const DescriptionImage* ownDescription_ = nullptr;
  DialogTable* ownDialogs_ = nullptr;
  std::vector<uint8_t*> images_;
};

}  // namespace uiservices
