// The static feature-module table:
// - Shape: ten rows, only the chapter row (4) has a private block (8
//   bytes), every row carries the null dialog procedure.
// - Judge hooks: items of rows without hooks (1303, 1460 among the general
//   row's unanswered ids) and ids outside 1303-1462 give 0, also when the
//   id carries high bits.
// - Feature switches: 0 to 5 on, 6 and above off, only the low 16 bits of
//   the number count.
#include <gtest/gtest.h>

#include "modules/feature_modules.h"

namespace {

TEST(FeatureModulesTest, TenRowsAndOnlyTheChapterRowHasAPrivateBlock) {
  int count = 0;
  const FeatureModule* table = GetFeatureModuleTable(&count);
  ASSERT_EQ(count, kFeatureModuleCount);
  EXPECT_EQ(GetFeatureModuleTable(nullptr), table);
  for (int row = 0; row < count; ++row) {
    EXPECT_EQ(table[row].privateSize, row == kModuleRowChapter ? 8 : 0) << row;
    EXPECT_EQ(table[row].privateBlock, nullptr) << row;
    EXPECT_EQ(table[row].dialog, &NullModuleDialogProc) << row;
    EXPECT_NE(table[row].event, nullptr) << row;
    EXPECT_NE(table[row].notify, nullptr) << row;
  }
  // Rows without a module of their own share the default handlers.
  EXPECT_EQ(table[kModuleRowPrinterOptions].notify, &EmptyModuleNotify);
  EXPECT_EQ(table[kModuleRowSummary].notify, &EmptyModuleNotify);
  EXPECT_EQ(table[kModuleRowPresets].notify, &DefaultModuleNotify);
  EXPECT_EQ(table[kModuleRowPaperSize].event, &PaperSizeModuleEvent);
}

TEST(FeatureModulesTest, TrivialHandlersClaimNothing) {
  int answer = 7;
  for (uint32_t code : {1u, 11u, 54u, 56u}) {
    EXPECT_EQ(DefaultModuleNotify(nullptr, code, &answer, nullptr), 0);
    EXPECT_EQ(EmptyModuleNotify(nullptr, code, &answer, nullptr), 0);
    EXPECT_EQ(DefaultModuleEvent(nullptr, static_cast<uint16_t>(code), nullptr), 0);
    EXPECT_EQ(PaperSizeModuleEvent(nullptr, static_cast<uint16_t>(code), nullptr), 0);
  }
  EXPECT_EQ(NullModuleDialogProc(nullptr, nullptr, nullptr, 0x110, 1, 2, nullptr), 0);
  EXPECT_EQ(answer, 7);
}

TEST(FeatureModulesTest, JudgeHooksOfRowsWithoutHooksAreZero) {
  for (uint32_t id : {1303u, 1334u, 1351u, 1446u, 1460u, 1302u, 1463u, 0x10000u + 1303u}) {
    EXPECT_EQ(EvalModuleJudgeHook(nullptr, id), 0) << id;
  }
}

TEST(FeatureModulesTest, FeatureSwitchesZeroToFiveAreOn) {
  struct Case {
    uint32_t feature;
    int on;
  };
  const Case cases[] = {{0, 1}, {3, 1}, {5, 1}, {6, 0}, {100, 0}, {0x10002, 1}, {0x10006, 0}, {0xFFFF, 0}};
  for (const Case& c : cases) EXPECT_EQ(IsLibraryFeatureEnabled(nullptr, c.feature, 0), c.on) << c.feature;
}

}  // namespace
