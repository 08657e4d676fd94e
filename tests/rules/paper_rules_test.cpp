// Judge items of the paper-source, staple, punch and fold rules:
// - Sheet rotation (840) by orientation, N-up layout and duplex type; the
//   option maps of the punch and staple items follow it.
// - Staple feed and position (792-799) against the selected tray's
//   orientation, with the model exceptions of the type-15 list.
// - Punch position (800) over the punch table, size flags (801-809).
// - Required tray orientation (848, 849) for the three finisher kinds.
// - Same paper in trays (841-855; 855 tests tray 3 like 844) and in the
//   cover and insert source trays (857-861).
// - Size classes and fold feed (863-867) by machine id, the manual tray in
//   use (the eighth chapter tray is not read).
// - Locked defaults (891, 892) from the shadow copy; ids without a rule.
#include <gtest/gtest.h>

#include <cstring>

#include "context/context.h"
#include "rules/device_code_maps.h"
#include "items/items.h"
#include "context/model.h"
#include "rules/paper_rules.h"
#include "support/sample_printer.h"
#include "items/settings_image.h"
#include "standin/world.h"
#include "rules/tray_config.h"
#include "items/item_ids.h"

namespace {

constexpr uint16_t kSelectedTray = 13;
constexpr uint16_t kOutPaper = 46;
constexpr uint16_t kMachineId = 35;
constexpr uint16_t kNupOn = 56, kDuplexOn = 58, kPunchOn = 62, kStapleOn = 63;
constexpr uint16_t kInsertOn = 64, kCoverOn = 65, kChapterOn = 69;
constexpr uint16_t kInsertTray = 123, kCoverTray = 125, kChapterTray = 1024;
constexpr uint16_t kChapterUseTray1 = 1018, kChapterUseTray8 = 1030;
// kFinisherBF and kFinisher15 are the two finisher kinds outside the six-item run from
// kItemFinisherNoPunch to kItemFinisherBase, which several tests clear and set together.
constexpr uint16_t kFinisherBF = 10059, kFinisher15 = 10061;
// Tray items come in runs with one id per tray, so the paper and orientation items of tray 2 are
// those of tray 1 plus one.
constexpr uint16_t kTray1Paper = 10175, kTray1Orient = 10143;
constexpr uint16_t kTray2Paper = 10176, kTray2Orient = 10144;
constexpr uint16_t kTray3Paper = 10177, kTray3Orient = 10145;
// While this item is set, the default judges read the shadow copy.
constexpr uint16_t kLockDefault = 10418;

constexpr uint32_t kLetter = 1, kTabloid = 3, kLegal = 5, kA3 = 8, kA4 = 9, kB4 = 12, kB5 = 13;

class PaperRulesTest : public sampleprinter::SampleContextTest {
 protected:
  // Each test starts in portrait, so the sheet is unrotated unless a case asks for rotation. If
  // the base setup failed fatally, the context is not touched.
  void SetUp() override {
    SampleContextTest::SetUp();
    if (HasFatalFailure()) return;
    Set(kItemOrientation, kPortrait);
  }

  void Set(uint16_t id, ULONG_PTR value) { SetItemValue(context_, id, value); }
  // Gives the judge result for a condition item id. EvalConditionItem answers 0 for a null context
  // and for ids without a rule.
  int Judge(uint16_t id) { return EvalConditionItem(context_, id); }
  // Writes the model code straight into the model fields, which the model-specific size lists
  // below depend on.
  void SetModel(uint32_t code) { context_->model->fields[kModelCode].number = code; }
  // The output paper, and tray 1 selected holding it in the orientation.
  void LoadTray1(uint32_t paper, uint32_t orientation) {
    Set(kOutPaper, paper);
    Set(kSelectedTray, kBinTray1);
    Set(kTray1Paper, paper);
    Set(kTray1Orient, orientation);
  }
  void SetRotated(bool rotated) { Set(kItemOrientation, rotated ? kLandscape : kPortrait); }

};


// Landscape rotates the sheet. With N-up on, layout 2 or 161 rotates a portrait sheet, 19 is no
// layout, and with N-up off the type is ignored. Duplex type 17 inverts the result, so landscape
// becomes unrotated and portrait rotated; type 3 leaves it as it is.
TEST_F(PaperRulesTest, SheetRotation) {
  struct Case {
    const char* name;
    uint32_t orientation;
    uint32_t nupOn, nupType, duplexOn, duplexType;
    int rotated;
  } cases[] = {
      {"portrait", kPortrait, 0, 0, 0, 0, 0},
      {"landscape", kLandscape, 0, 0, 0, 0, 1},
      {"portrait, 2-up", kPortrait, 1, 2, 0, 0, 1},
      {"portrait, N-up type 161", kPortrait, 1, 161, 0, 0, 1},
      {"portrait, N-up type 19 is no layout", kPortrait, 1, 19, 0, 0, 0},
      {"portrait, N-up off", kPortrait, 0, 2, 0, 0, 0},
      {"landscape, duplex type 17", kLandscape, 0, 0, 1, 17, 0},
      {"portrait, duplex type 17", kPortrait, 0, 0, 1, 17, 1},
      {"landscape, duplex type 3", kLandscape, 0, 0, 1, 3, 1},
  };
  for (const Case& c : cases) {
    Set(kItemOrientation, c.orientation);
    Set(kNupOn, c.nupOn);
    Set(kItemNupType, c.nupType);
    Set(kDuplexOn, c.duplexOn);
    Set(kItemDuplexType, c.duplexType);
    // IsPageRotated and the judge item kJudgePageRotated must agree in every case.
    EXPECT_EQ(IsPageRotated(context_), c.rotated) << c.name;
    EXPECT_EQ(Judge(kJudgePageRotated), c.rotated) << c.name;
  }
}

// Tray 1 holds A4 in orientation 1, with both the type-15 and the base finisher on. Rotated,
// staple 'A' fits both judges; unrotated it fits neither. 'B' and '1' still fit the general judge,
// but 'D' does not.
TEST_F(PaperRulesTest, StaplePositionFollowsTheTrayOrientationAndRotation) {
  LoadTray1(kA4, 1);
  Set(kItemStapleType, 'A');
  Set(kFinisher15, 1);
  Set(kItemFinisherBase, 1);
  SetRotated(true);
  EXPECT_EQ(Judge(kJudgeStaple15Position), 1);
  EXPECT_EQ(Judge(kJudgeStaplePosition), 1);
  SetRotated(false);
  EXPECT_EQ(Judge(kJudgeStaple15Position), 0);
  EXPECT_EQ(Judge(kJudgeStaplePosition), 0);
  Set(kItemStapleType, 'B');
  EXPECT_EQ(Judge(kJudgeStaplePosition), 1);
  Set(kItemStapleType, '1');
  EXPECT_EQ(Judge(kJudgeStaplePosition), 1);
  Set(kItemStapleType, 'D');
  EXPECT_EQ(Judge(kJudgeStaplePosition), 0);
  // With the base item off the general judge answers 0, while the type-15 judge still answers 1
  // for '1'.
  Set(kItemFinisherBase, 0);
  Set(kItemStapleType, '1');
  EXPECT_EQ(Judge(kJudgeStaplePosition), 0) << "no finisher of the other kinds";
  EXPECT_EQ(Judge(kJudgeStaple15Position), 1);
}

// The feed judges compare the tray orientation with the paper. A4 passes the portrait judge in
// orientation 0 and the landscape judge in orientation 1, while A3 and Legal never pass landscape.
// Model 142 drops 512, and model 146 drops 517 and 93 from the type-15 list, yet 517 is in the
// general list on 146.
TEST_F(PaperRulesTest, StapleFeedAndSizeLists) {
  Set(kFinisher15, 1);
  Set(kItemFinisherBase, 1);
  struct Case {
    const char* name;
    uint32_t model;
    uint32_t paper;
    uint32_t trayOrient;
    uint16_t judge;
    int value;
  } cases[] = {
      {"15: A4 in orientation 0", 117, kA4, 0, kJudgeStaple15Port, 1},
      {"15: tray in orientation 1", 117, kA4, 1, kJudgeStaple15Port, 0},
      {"15: 512 on model 142", 142, 512, 0, kJudgeStaple15Port, 0},
      {"15: 512 elsewhere", 117, 512, 0, kJudgeStaple15Port, 1},
      {"15: A4 in orientation 1", 117, kA4, 1, kJudgeStaple15Land, 1},
      {"15: A3 cannot be rotated", 117, kA3, 1, kJudgeStaple15Land, 0},
      {"15 list: 517", 117, 517, 0, kJudgeStaple15Size, 1},
      {"15 list: 517 not on model 146", 146, 517, 0, kJudgeStaple15Size, 0},
      {"15 list: 93 not on model 146", 146, 93, 0, kJudgeStaple15Size, 0},
      {"other: 512 on model 142", 142, 512, 0, kJudgeStaplePort, 0},
      {"other: B5 in orientation 0", 142, kB5, 0, kJudgeStaplePort, 1},
      {"other: B5 in orientation 1", 117, kB5, 1, kJudgeStapleLand, 1},
      {"other: Legal cannot be rotated", 117, kLegal, 1, kJudgeStapleLand, 0},
      {"general list: 514 is not there", 117, 514, 0, kJudgeStapleSize, 0},
      {"general list: 517 on model 146", 146, 517, 0, kJudgeStapleSize, 1},
  };
  for (const Case& c : cases) {
    SetModel(c.model);
    LoadTray1(c.paper, c.trayOrient);
    EXPECT_EQ(Judge(c.judge), c.value) << c.name;
  }
}

// The punch type must belong to the one unit that is set: NA takes 1, 17 and 18 but not 33, EU
// 2-hole takes 1 and 2, NE 4-hole 49 and EU 4-hole 33 and 35. Tray orientation and rotation then
// pick a portrait or landscape size flag for the paper. NA type 17 in orientation 1 while rotated
// passes with no size test.
TEST_F(PaperRulesTest, PunchPosition) {
  Set(kOutPaper, kB4);
  struct Case {
    const char* name;
    uint16_t unit;
    uint32_t type;
    uint32_t paper;
    uint32_t trayOrient;
    bool rotated;
    int value;
  } cases[] = {
      {"NA, 17, orientation 1, rotated: no size test", kItemFinisherNa, 17, kB4, 1, true, 1},
      {"NA, 17, orientation 0, not rotated: B4 lacks flag 4", kItemFinisherNa, 17, kB4, 0, false, 0},
      {"NA, 17, orientation 0, not rotated: A3 has flag 4", kItemFinisherNa, 17, kA3, 0, false, 1},
      {"NA, 17, orientation 0, rotated", kItemFinisherNa, 17, kA3, 0, true, 0},
      {"NA, 18, orientation 1, not rotated: flag 4 landscape", kItemFinisherNa, 18, kA4, 1, false, 1},
      {"NA, 18, orientation 1, not rotated: Tabloid has no landscape row", kItemFinisherNa, 18, kTabloid, 1, false,
       0},
      {"NA, 1, orientation 0: flag 2 portrait", kItemFinisherNa, 1, kA4, 0, false, 1},
      {"NA, 1, orientation 0: B4 lacks flag 2", kItemFinisherNa, 1, kB4, 0, false, 0},
      {"NA, 33 is no NA type", kItemFinisherNa, 33, kA3, 0, false, 0},
      {"EU 2-hole, 1, orientation 0: flag 1", kItemFinisherEu2, 1, kB5, 0, false, 1},
      {"EU 2-hole, 1, orientation 1, rotated: landscape flag 1", kItemFinisherEu2, 1, kB5, 1, true, 1},
      {"EU 2-hole, 1, orientation 1, not rotated", kItemFinisherEu2, 1, kB5, 1, false, 0},
      {"EU 2-hole, 2, orientation 0, rotated", kItemFinisherEu2, 2, kB5, 0, true, 1},
      {"EU 2-hole, 17 is no EU type", kItemFinisherEu2, 17, kA3, 0, false, 0},
      {"NE 4-hole, 49, orientation 0", kItemFinisherNe4, 49, kA4, 0, false, 1},
      {"NE 4-hole, 1 is no NE type", kItemFinisherNe4, 1, kA4, 0, false, 0},
      {"EU 4-hole, 33, orientation 0: flag 4", kItemFinisherEu4, 33, kA3, 0, false, 1},
      {"EU 4-hole, B4 not in its list", kItemFinisherEu4, 33, kB4, 0, false, 0},
      {"EU 4-hole, 35, orientation 1, not rotated: landscape flag 4", kItemFinisherEu4, 35, kLetter, 1, false, 1},
      {"EU 4-hole, 35, orientation 0, rotated: portrait flag 4", kItemFinisherEu4, 35, kA4, 0, true, 0},
      {"finisher without punch unit", kItemFinisherNoPunch, 1, kA4, 0, false, 0},
      {"base finisher only: no unit list", kItemFinisherBase, 1, kA4, 0, false, 0},
  };
  for (const Case& c : cases) {
    // Exactly one of the six finisher items is 1, the unit of the case, because the comparison
    // converts to 1 or 0.
    for (uint16_t id = kItemFinisherNoPunch; id <= kItemFinisherBase; ++id) Set(id, id == c.unit);
    Set(kItemPunchType, c.type);
    SetRotated(c.rotated);
    LoadTray1(c.paper, c.trayOrient);
    EXPECT_EQ(Judge(kJudgePunchPosition), c.value) << c.name;
  }
}

// Each size judge answers 1 only while its own unit is set, so A3 passes the NA 3-hole judge but
// not with the EU 4-hole unit alone. The shared EU 2/NE 4 judges accept either of those units, but
// not the base finisher alone.
TEST_F(PaperRulesTest, SizeFlagsNeedTheirUnit) {
  struct Case {
    const char* name;
    uint16_t unit;
    uint32_t paper;
    uint16_t judge;
    int value;
  } cases[] = {
      {"NA 2-hole portrait, A4", kItemFinisherNa, kA4, kJudgePortSizeNa2, 1},
      {"NA 2-hole portrait, B4", kItemFinisherNa, kB4, kJudgePortSizeNa2, 0},
      {"NA 2-hole landscape, Letter", kItemFinisherNa, kLetter, kJudgeLandSizeNa2, 1},
      {"NA 3-hole portrait, A3", kItemFinisherNa, kA3, kJudgePortSizeNa3, 1},
      {"NA 3-hole landscape, B5", kItemFinisherNa, kB5, kJudgeLandSizeNa3, 0},
      {"NA 3-hole without the unit", kItemFinisherEu4, kA3, kJudgePortSizeNa3, 0},
      {"EU 4-hole portrait, Tabloid", kItemFinisherEu4, kTabloid, kJudgePortSizeEu4, 1},
      {"EU 4-hole landscape, A4", kItemFinisherEu4, kA4, kJudgeLandSizeEu4, 1},
      {"EU 2 / NE 4 portrait, 93 with NE 4-hole", kItemFinisherNe4, 93, kJudgePortSizeEu2Ne4, 1},
      {"EU 2 / NE 4 landscape, B5 with EU 2-hole", kItemFinisherEu2, kB5, kJudgeLandSizeEu2Ne4, 1},
      {"EU 2 / NE 4 landscape, A3", kItemFinisherEu2, kA3, kJudgeLandSizeEu2Ne4, 0},
      {"EU 2 / NE 4 with the base finisher only", kItemFinisherBase, kA4, kJudgePortSizeEu2Ne4, 0},
  };
  for (const Case& c : cases) {
    for (uint16_t id = kItemFinisherNoPunch; id <= kItemFinisherBase; ++id) Set(id, id == c.unit);
    Set(kOutPaper, c.paper);
    EXPECT_EQ(Judge(c.judge), c.value) << c.name;
  }
}

// GetRequiredTrayOrient answers 0 to 3. Only 1 makes the portrait force-feed judge true and only 2
// the landscape one, so 0 and 3 force neither. For BF, staple 'A' asks for 1 and rotation turns it
// into 2. A paper outside the finisher's list gives 0, and staple off gives 3.
TEST_F(PaperRulesTest, RequiredTrayOrientation) {
  struct Case {
    const char* name;
    uint16_t finisher;
    uint32_t paper;
    uint32_t stapleOn, staple;
    uint32_t punchOn, punch;
    bool rotated;
    uint32_t orient;
  } cases[] = {
      {"BF: paper not in its list", kFinisherBF, kB5, 1, 'A', 0, 0, false, 0},
      {"BF: staple off", kFinisherBF, kA4, 0, 'A', 0, 0, false, 3},
      {"BF: '!'", kFinisherBF, kA4, 1, '!', 0, 0, false, 3},
      {"BF: 'A'", kFinisherBF, kA4, 1, 'A', 0, 0, false, 1},
      {"BF: 'A' rotated", kFinisherBF, kA4, 1, 'A', 0, 0, true, 2},
      {"BF: 'C'", kFinisherBF, kA4, 1, 'C', 0, 0, false, 2},
      {"BF: 'D'", kFinisherBF, kA4, 1, 'D', 0, 0, true, 1},
      {"BF: '1'", kFinisherBF, kA4, 1, '1', 0, 0, false, 0},
      {"15: '2'", kFinisher15, kA4, 1, '2', 0, 0, false, 3},
      {"15: 'B' rotated", kFinisher15, kA4, 1, 'B', 0, 0, true, 1},
      {"15: 'D'", kFinisher15, kA4, 1, 'D', 0, 0, false, 0},
      {"15: 512 in its list", kFinisher15, 512, 0, 0, 0, 0, false, 3},
      {"other: punch 1", kItemFinisherNa, kA4, 1, 'B', 1, 1, false, 1},
      {"other: punch 17 rotated", kItemFinisherNa, kA4, 1, 'B', 1, 17, true, 2},
      {"other: punch 50", kItemFinisherNe4, kA4, 1, 'A', 1, 50, false, 2},
      {"other: punch off, staple 'A'", kItemFinisherNa, kA4, 1, 'A', 0, 1, false, 1},
      {"other: punch type 4 goes on to the staple", kItemFinisherNa, kA4, 0, 'A', 1, 4, false, 3},
      {"other: without punch unit the punch is not read", kItemFinisherNoPunch, kA4, 1, 'B', 1, 1, false, 2},
      {"other: 512 not in the general list", kItemFinisherNa, 512, 1, 'A', 0, 0, false, 0},
      {"no finisher", 0, kA4, 1, 'A', 1, 1, false, 0},
  };
  // For the six-item finishers a punch with a unit decides first: 1 gives 1, 17 rotated gives 2
  // and 50 gives 2. Punch type 4 falls through to the staple, which is off here, giving 3. Without
  // a punch unit, staple 'B' decides.
  for (const Case& c : cases) {
    // Both extra finisher kinds and the six-item run are cleared, and only the case's finisher is
    // set; finisher 0 leaves none set.
    for (uint16_t id : {kFinisherBF, kFinisher15}) Set(id, id == c.finisher);
    for (uint16_t id = kItemFinisherNoPunch; id <= kItemFinisherBase; ++id) Set(id, id == c.finisher);
    Set(kOutPaper, c.paper);
    Set(kStapleOn, c.stapleOn);
    Set(kItemStapleType, c.staple);
    Set(kPunchOn, c.punchOn);
    Set(kItemPunchType, c.punch);
    SetRotated(c.rotated);
    EXPECT_EQ(GetRequiredTrayOrient(context_), c.orient) << c.name;
    EXPECT_EQ(Judge(kJudgeForceFeedPort), c.orient == 1 ? 1 : 0) << c.name;
    EXPECT_EQ(Judge(kJudgeForceFeedLand), c.orient == 2 ? 1 : 0) << c.name;
  }
}

TEST_F(PaperRulesTest, SamePaperInTraysAndSourceTrays) {
  Set(kOutPaper, kA4);
  Set(kTray3Paper, kA4);
  EXPECT_EQ(Judge(kJudgeSameSizeTray3), 1);
  EXPECT_EQ(Judge(kJudgeSameSizeLct2), 1) << "tests tray 3 like 844";
  EXPECT_EQ(Judge(kJudgeSameSizeAuto), 1);
  EXPECT_EQ(Judge(kJudgeSameSizeTray1), 0);
  Set(kTray3Paper, kA3);
  EXPECT_EQ(Judge(kJudgeSameSizeTray3), 0);
  EXPECT_EQ(Judge(kJudgeSameSizeLct2), 0);

  // Covers from tray 2 (bin 3), which holds A3 in orientation 1.
  Set(kTray2Paper, kA3);
  Set(kTray2Orient, 1);
  Set(kCoverTray, kBinTray2);
  Set(kInsertTray, kBinTray2);
  Set(kSelectedTray, kBinTray1);
  Set(kTray1Paper, kA3);
  Set(kTray1Orient, 1);
  // The cover and insert judges compare the source tray's paper and orientation with those of the
  // selected tray. Both trays hold A3 in orientation 1, so they match; orientation 0 in tray 1
  // breaks the match.
  EXPECT_EQ(Judge(kJudgeSamePaperCover), 1);
  EXPECT_EQ(Judge(kJudgeSamePaperInsert), 1);
  Set(kTray1Orient, 0);
  EXPECT_EQ(Judge(kJudgeSamePaperCover), 0) << "orientation differs";
  Set(kTray1Orient, 1);
  Set(kCoverTray, kBinAuto);
  EXPECT_EQ(Judge(kJudgeSamePaperCover), 0) << "bin 7 names no tray";

  // A selected tray of 7 is tray 1 only on models without automatic trays.
  Set(kCoverTray, kBinTray2);
  Set(kSelectedTray, kBinAuto);
  // With the selected tray automatic, trays not locked out of automatic selection are candidates.
  // 10239 and 10240 are the lock items of trays 1 and 2, the same ids map 5 gives those trays.
  Set(10239, 1);  // tray 1 locked out of automatic selection
  EXPECT_EQ(Judge(kJudgeSamePaperCover), 1) << "tray 2 itself is a candidate";
  Set(10240, 1);
  EXPECT_EQ(Judge(kJudgeSamePaperCover), 0);
  // On model 143 the automatic selection counts as tray 1 even though its lock is still set, and
  // tray 1 holds the same A3.
  SetModel(143);
  EXPECT_EQ(Judge(kJudgeSamePaperCover), 1) << "7 counts as tray 1";
}

// Machine 144 puts A3 in class 1, A4 in class 2, B5 and 390 in class 3, and 512 in none. Machines
// 158, 186 and 162 have their own lists, and 117 puts no paper in a class.
TEST_F(PaperRulesTest, SizeClassesByMachine) {
  struct Case {
    uint32_t machine;
    uint32_t paper;
    uint32_t sizeClass;
  } cases[] = {
      {144, kA3, 1}, {144, kA4, 2}, {144, kB5, 3}, {144, 390, 3}, {144, 512, 0}, {158, kLetter, 2},
      {186, 448, 3}, {162, 512, 1}, {162, kA3, 1}, {117, kA3, 0},  {117, kA4, 0},  {117, kB5, 0},
  };
  for (const Case& c : cases) {
    Set(kMachineId, c.machine);
    Set(kOutPaper, c.paper);
    EXPECT_EQ(GetSizeClass(context_, c.paper), c.sizeClass) << c.machine << "/" << c.paper;
    for (uint16_t judge : {kJudgeFoldClass1, kJudgeFoldClass2, kJudgeFoldClass3}) {
      // Relies on the three fold-class judges having consecutive ids, so judge minus the first id
      // plus one is the class it tests. Class 0 makes all three false.
      EXPECT_EQ(Judge(judge), judge - kJudgeFoldClass1 + 1 == static_cast<int>(c.sizeClass) ? 1 : 0)
          << c.machine << "/" << c.paper << " judge " << judge;
    }
  }
}

// Machine 144, with tray 2 selected and tray 1 holding A3 (class 1, orientation 0). Bottom feed
// needs the paper's class held unrotated, and rotation moves A3 to right-left. A4 (class 2) gets
// right-left from the class-1 paper, and B5 (class 3) gets both.
TEST_F(PaperRulesTest, FoldFeed) {
  Set(kMachineId, 144);
  Set(kSelectedTray, kBinTray2);
  Set(kTray1Paper, kA3);  // class 1, orientation 0
  struct Case {
    const char* name;
    uint32_t paper;
    bool rotated;
    int rightLeft;  // 866
    int bottom;     // 867
  } cases[] = {
      {"class 1 held, not rotated", kA3, false, 0, 1},
      {"class 1 held, rotated", kA3, true, 1, 0},
      {"class 1 not held", kB4, false, 0, 0},
      {"class 2 not held: a class-1 paper serves the other direction", kA4, false, 1, 0},
      {"class 3: a class-1 paper is held", kB5, false, 1, 1},
      {"class 0", 512, false, 0, 0},
  };
  for (const Case& c : cases) {
    Set(kOutPaper, c.paper);
    SetRotated(c.rotated);
    EXPECT_EQ(Judge(kJudgeFoldRightLeft), c.rightLeft) << c.name;
    EXPECT_EQ(Judge(kJudgeFoldBottom), c.bottom) << c.name;
  }

  // Here the manual tray is tested. Chapter, insert or cover use of it turns bottom feed off, but
  // each source-tray item counts only while its function is on.
  Set(kOutPaper, kA3);
  SetRotated(false);
  Set(kChapterOn, 1);
  Set(kChapterUseTray8, kBinManual);
  EXPECT_EQ(Judge(kJudgeFoldBottom), 1) << "the eighth chapter tray is not read";
  Set(kChapterUseTray1, kBinManual);
  EXPECT_EQ(Judge(kJudgeFoldBottom), 0) << "manual tray in use for chapters";
  Set(kChapterUseTray1, 0);
  Set(kChapterTray, kBinManual);
  EXPECT_EQ(Judge(kJudgeFoldBottom), 0);
  Set(kChapterOn, 0);
  EXPECT_EQ(Judge(kJudgeFoldBottom), 1) << "chapters off";
  Set(kInsertTray, kBinManual);
  Set(kInsertOn, 1);
  EXPECT_EQ(Judge(kJudgeFoldBottom), 0);
  Set(kInsertOn, 0);
  Set(kCoverTray, kBinManual);
  EXPECT_EQ(Judge(kJudgeFoldBottom), 1) << "covers off";
  Set(kCoverOn, 1);
  EXPECT_EQ(Judge(kJudgeFoldBottom), 0);
  Set(kCoverOn, 0);
  // Machine 117 has no size classes, so no fold tray can hold the paper.
  Set(kMachineId, 117);
  EXPECT_EQ(Judge(kJudgeFoldBottom), 0) << "no fold trays";
}

// The shadow copy is taken while items 79 and 68 are 1, and then 79 is turned off only in the live
// settings. With the lock on, both default judges answer 1. Zeroing the copy drops copy protect to
// 0.
TEST_F(PaperRulesTest, LockedDefaultsReadTheShadowCopy) {
  BYTE* image = GetSettingsImage(context_);
  Set(79, 1);
  Set(68, 1);
  // Copies the whole settings image as it is now, and later Set calls do not change the copy.
  std::memcpy(context_->work->shadowCopy, image, GetSettingsImageSize());
  Set(79, 0);
  EXPECT_EQ(Judge(kJudgeCopyProtectDefault), 0) << "defaults not locked";
  Set(kLockDefault, 1);
  EXPECT_EQ(Judge(kJudgeCopyProtectDefault), 1) << "the current value is off";
  EXPECT_EQ(Judge(kJudgeTonerSaveDefault), 1);
  std::memset(context_->work->shadowCopy, 0, GetSettingsImageSize());
  EXPECT_EQ(Judge(kJudgeCopyProtectDefault), 0);
}

// Every finisher, tray 1, machine 144 and the lock are switched on, so any rule could fire. The
// listed ids still answer 0, while kJudgeSameSizeTray1 answers 1, which shows the setup can make a
// rule true.
TEST_F(PaperRulesTest, IdsWithoutRulesGiveZero) {
  // Everything that could make a rule true.
  LoadTray1(kA4, 0);
  Set(kFinisher15, 1);
  Set(kFinisherBF, 1);
  for (uint16_t id = kItemFinisherNoPunch; id <= kItemFinisherBase; ++id) Set(id, 1);
  Set(kMachineId, 144);
  Set(kLockDefault, 1);
  for (uint16_t id : {807, 852, 900, 744, 791, 893, 935}) EXPECT_EQ(Judge(id), 0) << id;
  EXPECT_EQ(Judge(kJudgeSameSizeTray1), 1);
  EXPECT_EQ(EvalConditionItem(context_, 743), 0);
  EXPECT_EQ(EvalConditionItem(nullptr, kJudgeSameSizeTray1), 0);
  EXPECT_EQ(Judge(kJudgeResolutionOverCheck), 1);
  // The fit function on, output fitted to another paper: with the empty
  // binding list the paper never needs fitting.
  Set(348, 8);
  Set(383, 1);
  Set(kOutPaper, 1025);
  Set(8, kB5);
  EXPECT_EQ(Judge(kJudgeFitPaperNeeded), 0);
}

// Rotation moves each item's option by 30: punch type 1 goes from 6401 to 6431, and staple 'A'
// from 6505 to 6535.
TEST_F(PaperRulesTest, PunchAndStapleOptionMapsFollowRotation) {
  // The option maps of items 120 and 121 take their second list while the
  // sheet is rotated.
  Set(kItemPunchType, 1);
  Set(kItemStapleType, 'A');
  EXPECT_EQ(GetOptionById(context_, kItemPunchType), 6401u);
  EXPECT_EQ(GetOptionById(context_, kItemStapleType), 6505u);
  SetRotated(true);
  EXPECT_EQ(GetOptionById(context_, kItemPunchType), 6431u);
  EXPECT_EQ(GetOptionById(context_, kItemStapleType), 6535u);
}

}  // namespace
