// Tray configuration tests:
// - Bin tests by bin code: single trays with and without the free-size
//   rule, the manual bin's choice of tray by model and options, automatic
//   selection over unlocked and fitted trays, bins outside the table.
// - Orientation: IsTrayPaperWithOrient and the feed flags of the selected
//   tray, also ORed over the trays of automatic selection.
// - The tray of a source bin, -1/-1 for bins that name none.
// - Auto-tray models, 145 and 148 only with sub-model 1.
// - The cached rows: tray 5's items are the ones of the first read.
#include <gtest/gtest.h>

#include "context/context.h"
#include "library/context_open.h"
#include "items/items.h"
#include "context/model.h"
#include "support/sample_printer.h"
#include "standin/world.h"
#include "rules/tray_config.h"

namespace {

// Paper, orientation and lock items of the trays the tests load.
constexpr uint16_t kTray1Paper = 10175, kTray1Orient = 10143, kTray1Lock = 10239;
// Each constant is the item id of one tray's paper, orientation, lock or option setting; the tests
// write these items and then ask the tray functions about them.
constexpr uint16_t kTray2Paper = 10176, kTray2Orient = 10144;
constexpr uint16_t kTray4Paper = 10178;
constexpr uint16_t kTray5Paper = 10179;
constexpr uint16_t kLct1Paper = 10200, kLct1Orient = 10168;
constexpr uint16_t kLct2Paper = 10201;
constexpr uint16_t kManualPaper = 10202, kManualOrient = 10170, kManualLock = 10266;
constexpr uint16_t kMultiPaper = 10203, kMultiOrient = 10171;
constexpr uint16_t kCoverFeederPaper = 10204, kCoverFeederOrient = 10172;
// Setting one of these option items to 1 lets its tray take part in the answer, as the automatic
// and manual cases show; 0 leaves that tray out.
constexpr uint16_t kLct1Option = 10018, kLct2Option = 10019, kManualOption = 10021, kMultiOption = 10022;
// The item holding the selected bin; GetTrayFeedFlags reads it, so every feed-flag check sets it
// first.
constexpr uint16_t kSelectedTray = 13;

// Paper codes are compared as plain numbers; most cases use these two.
constexpr uint32_t kA4 = 9;
constexpr uint32_t kA3 = 8;

// SampleContextTest supplies context_, a settings context of the sample printer at model 117
// unless SetModel changes it.
class TrayConfigTest : public sampleprinter::SampleContextTest {
 protected:
  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  // Writes the model code and sub-model straight into the context's model fields; subModel
  // defaults to 0, so each call also resets the sub-model.
  void SetModel(uint32_t code, uint32_t subModel = 0) {
    context_->model->fields[kModelCode].number = code;
    context_->model->fields[kModelSubModel].number = subModel;
  }
};


// Tray 4 and large-capacity tray 1 both hold 390: models 165 and 162 let tray 4 answer requests
// 256 and 449 against it, while model 117 and large-capacity tray 1 need equal codes.
TEST_F(TrayConfigTest, SingleTraysAndTheFreeSizeRule) {
  Set(kTray1Paper, kA4);
  Set(kTray2Paper, kA3);
  Set(kTray4Paper, 390);
  Set(kLct1Paper, 390);
  struct Case {
    const char* name;
    uint32_t model;
    uint32_t bin;
    uint32_t paper;
    int in;
  } cases[] = {
      {"tray 1 holds A4", 117, kBinTray1, kA4, 1},
      {"tray 1 does not hold A3", 117, kBinTray1, kA3, 0},
      {"bin 3 is tray 2", 117, kBinTray2, kA3, 1},
      {"model 165: user size against a free-size tray paper", 165, kBinTray4, 256, 1},
      {"model 162: the same", 162, kBinTray4, 449, 1},
      {"model 117: user size needs its own code", 117, kBinTray4, 256, 0},
      {"model 117: equal codes", 117, kBinTray4, 390, 1},
      {"model 165: large-capacity tray compares codes", 165, kBinLct1, 256, 0},
      {"model 165: a plain paper still compares codes", 165, kBinTray1, kA4, 1},
      {"cover feeder bin is not tested", 117, kBinCoverFeeder, 0, 0},
      {"unknown bin", 117, 5, kA4, 0},
  };
  // The model is set per case, so no case inherits the model of the one before it; the paper items
  // stay as set above.
  for (const Case& c : cases) {
    SetModel(c.model);
    EXPECT_EQ(IsPaperInTray(context_, c.bin, c.paper), c.in) << c.name;
  }
}

TEST_F(TrayConfigTest, AutomaticSelectionSkipsLockedAndMissingTrays) {
  // A model whose tray 5 has its own items, so that large-capacity tray 1
  // is reached only as itself.
  SetModel(144);
  Set(kTray1Paper, kA4);
  Set(kTray1Lock, 1);
  // Automatic selection skips a locked tray even when it holds the paper.
  EXPECT_EQ(IsPaperInTray(context_, kBinAuto, kA4), 0) << "locked tray 1 is the only holder";
  Set(kTray1Lock, 0);
  EXPECT_EQ(IsPaperInTray(context_, kBinAuto, kA4), 1);
  Set(kTray1Paper, 0);

  struct Case {
    const char* name;
    uint16_t paperItem;
    uint16_t optionItem;
    int withoutOption;
  } cases[] = {
      {"large-capacity tray 1", kLct1Paper, kLct1Option, 0},
      {"large-capacity tray 2", kLct2Paper, kLct2Option, 0},
      {"multi-purpose tray", kMultiPaper, kMultiOption, 0},
      {"manual tray", kManualPaper, kManualOption, 0},
  };
  // Each tray answers A3 only once its option is 1; both items go back to 0 so the next case is
  // answered by its own tray alone.
  for (const Case& c : cases) {
    Set(c.paperItem, kA3);
    EXPECT_EQ(IsPaperInTray(context_, kBinAuto, kA3), c.withoutOption) << c.name;
    Set(c.optionItem, 1);
    EXPECT_EQ(IsPaperInTray(context_, kBinAuto, kA3), 1) << c.name;
    Set(c.optionItem, 0);
    Set(c.paperItem, 0);
  }
  // The manual tray of a manual-tray model needs no option, but its lock.
  SetModel(143);
  Set(kManualPaper, kA3);
  EXPECT_EQ(IsPaperInTray(context_, kBinAuto, kA3), 1);
  Set(kManualLock, 1);
  EXPECT_EQ(IsPaperInTray(context_, kBinAuto, kA3), 0);
}

TEST_F(TrayConfigTest, ManualBinChoosesItsTrayByModelAndOptions) {
  Set(kManualPaper, kA4);
  Set(kMultiPaper, kA3);
  // Selecting the manual bin makes GetTrayFeedFlags look at the tray that answers for it.
  Set(kSelectedTray, kBinManual);
  // Model 117 without either option: nothing answers for bin 4.
  EXPECT_EQ(IsPaperInTray(context_, kBinManual, kA4), 0);
  EXPECT_EQ(IsPaperInTray(context_, kBinManual, kA3), 0);
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinManual, kA4, 0), 0);
  EXPECT_EQ(GetTrayFeedFlags(context_, kA4), 0u);
  // Both outputs start at 0, so the -1 values show that no tray answers for the bin.
  int32_t paper = 0;
  int32_t orient = 0;
  GetTrayPaperAndOrient(context_, kBinManual, &paper, &orient);
  EXPECT_EQ(paper, -1);
  EXPECT_EQ(orient, -1);

  // With the multi-purpose option the bin answers A3, and its orientation item is still 0, which
  // gives the portrait flag.
  Set(kMultiOption, 1);
  EXPECT_EQ(IsPaperInTray(context_, kBinManual, kA3), 1) << "multi-purpose tray";
  EXPECT_EQ(GetTrayFeedFlags(context_, kA3), kFeedPortrait);
  // The manual option takes the bin over from the multi-purpose tray: A3 stops answering and the
  // manual tray's A4 answers.
  Set(kManualOption, 1);
  EXPECT_EQ(IsPaperInTray(context_, kBinManual, kA3), 0) << "the manual option wins";
  EXPECT_EQ(IsPaperInTray(context_, kBinManual, kA4), 1);
  Set(kManualOption, 0);

  // A manual-tray model takes its manual paper first and falls back to the
  // options as any other model.
  SetModel(164);
  EXPECT_EQ(IsPaperInTray(context_, kBinManual, kA4), 1);
  EXPECT_EQ(IsPaperInTray(context_, kBinManual, kA3), 1);
  Set(kManualOrient, 1);
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinManual, kA3, 0), 0) << "manual orientation differs";
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinManual, kA4, 1), 1);
  EXPECT_EQ(GetTrayFeedFlags(context_, kA3), 0u) << "feed flags look at the manual tray only";
  Set(kManualOrient, 0);

  // Model 165: the manual tray with the free-size rule, no option needed.
  SetModel(165);
  Set(kMultiOption, 0);
  Set(kManualPaper, 449);
  Set(kManualOrient, 1);
  EXPECT_EQ(IsPaperInTray(context_, kBinManual, 448), 1);
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinManual, 256, 0), 1) << "orientation not compared";
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinManual, 449, 0), 1) << "449 is a free-size request too";
  Set(kManualPaper, kA4);
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinManual, kA4, 0), 0);
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinManual, kA4, 1), 1);
  EXPECT_EQ(GetTrayFeedFlags(context_, kA4), kFeedLandscape);
}

TEST_F(TrayConfigTest, OrientationsAndFeedFlags) {
  Set(kTray1Paper, kA4);
  Set(kTray1Orient, 1);
  Set(kTray2Paper, kA4);
  Set(kSelectedTray, kBinTray1);
  // Tray 1 is set to orientation 1, so A4 matches only orientation 1 and the selected tray reports
  // the landscape flag.
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinTray1, kA4, 1), 1);
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinTray1, kA4, 0), 0);
  EXPECT_EQ(GetTrayFeedFlags(context_, kA4), kFeedLandscape);
  EXPECT_EQ(GetTrayFeedFlags(context_, kA3), 0u);

  // Automatic selection ORs the flags of every tray holding A4: tray 1 gives landscape and tray 2,
  // at orientation 0, gives portrait.
  Set(kSelectedTray, kBinAuto);
  EXPECT_EQ(GetTrayFeedFlags(context_, kA4), kFeedPortrait | kFeedLandscape);
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinAuto, kA4, 0), 1) << "tray 2 in orientation 0";
  Set(kTray2Paper, 0);
  EXPECT_EQ(IsTrayPaperWithOrient(context_, kBinAuto, kA4, 0), 0);
  // Locking tray 1, the last A4 holder, leaves no flags.
  Set(kTray1Lock, 1);
  EXPECT_EQ(GetTrayFeedFlags(context_, kA4), 0u);

  Set(kLct1Paper, kA3);
  Set(kLct1Orient, 1);
  Set(kSelectedTray, kBinLct1);
  EXPECT_EQ(GetTrayFeedFlags(context_, kA3), kFeedLandscape);
  // Bin 5 is outside the bin table, so the feed flags are 0.
  Set(kSelectedTray, 5);
  EXPECT_EQ(GetTrayFeedFlags(context_, kA3), 0u) << "bin outside the table";
}

TEST_F(TrayConfigTest, TrayOfASourceBin) {
  Set(kTray2Paper, kA3);
  Set(kTray2Orient, 1);
  Set(kCoverFeederPaper, 12);
  Set(kCoverFeederOrient, 1);
  // The multi-purpose tray answers bin 4 only with its option set; its orientation item is unset,
  // hence 0 in the case below.
  Set(kMultiPaper, 13);
  Set(kMultiOption, 1);
  struct Case {
    const char* name;
    uint32_t bin;
    int32_t paper;
    int32_t orient;
  } cases[] = {
      {"bin 3 is tray 2", kBinTray2, static_cast<int32_t>(kA3), 1},
      {"cover feeder", kBinCoverFeeder, 12, 1},
      {"bin 4: multi-purpose tray", kBinManual, 13, 0},
      {"automatic selection names no tray", kBinAuto, -1, -1},
      {"unknown bin", 300, -1, -1},
  };
  for (const Case& c : cases) {
    int32_t paper = 0;
    int32_t orient = 0;
    GetTrayPaperAndOrient(context_, c.bin, &paper, &orient);
    EXPECT_EQ(paper, c.paper) << c.name;
    EXPECT_EQ(orient, c.orient) << c.name;
  }
}

// Models 145 and 148 count as auto-tray models only with sub-model 1; the other listed models
// ignore the sub-model.
TEST_F(TrayConfigTest, AutoTrayModels) {
  struct Case {
    uint32_t model;
    uint32_t subModel;
    int autoTray;
  } cases[] = {
      {117, 0, 1}, {113, 0, 1}, {186, 0, 1}, {143, 0, 0}, {145, 0, 0}, {145, 1, 1}, {148, 1, 1}, {148, 2, 0},
  };
  for (const Case& c : cases) {
    SetModel(c.model, c.subModel);
    EXPECT_EQ(IsAutoTrayModel(context_), c.autoTray) << c.model << "/" << c.subModel;
  }
}

TEST_F(TrayConfigTest, TrayFiveKeepsTheRowsOfItsFirstRead) {
  Set(kTray5Paper, kA4);
  Set(kLct1Paper, kA3);
  // Model 144 gives tray 5 its own paper item, so A4 answers.
  SetModel(144);
  EXPECT_EQ(IsPaperInTray(context_, kBinTray5, kA4), 1);
  // After the switch to 117 the same context still reads tray 5's own item, because the rows
  // chosen at the first read are kept.
  SetModel(117);
  EXPECT_EQ(IsPaperInTray(context_, kBinTray5, kA4), 1) << "rows of the first read";

  HANDLE printer = sampleprinter::SamplePrinter();
  // A fresh context makes its own first read, at model 117, where tray 5's bin reads
  // large-capacity tray 1's paper item.
  SettingsContext* other = CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr);
  ASSERT_NE(other, nullptr);
  SetItemValue(other, kTray5Paper, kA4);
  SetItemValue(other, kLct1Paper, kA3);
  EXPECT_EQ(IsPaperInTray(other, kBinTray5, kA3), 1) << "model 117 reads large-capacity tray 1";
  EXPECT_EQ(IsPaperInTray(other, kBinTray5, kA4), 0);
  EXPECT_EQ(IsPaperInTray(other, kBinAuto, kA3), 1) << "found as tray 5 without the large-capacity option";
  // The test released only the context it opened itself; context_ stays with the fixture.
  ReleaseSettingsContext(other, kCloseFree);
}

}  // namespace
