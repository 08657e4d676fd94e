// The interface DLL's feature-module table:
// - The context's list is the DLL's ten rows; the library's own table
//   stays that of a context opened under the library's operations (the
//   other DLLs').
// - A dialog event goes to the rows' dialog slots in row order; the first
//   non-zero answer ends the walk and is the answer.
#include <gtest/gtest.h>

#include <vector>

#include "context/library_ops.h"
#include "support/dialog_engine_fixture.h"
#include "ui64/entry/interface_library_ops.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/entry/feature_module_table.h"

namespace feature_module_table_test {

using FeatureModuleTable = dialogengine::DialogEngineTest;

TEST_F(FeatureModuleTable, TheContextListIsTheInterfaceTable) {
  int count = 0;
  const FeatureModule* table = GetInterfaceFeatureModuleTable(&count);
  ASSERT_EQ(count, kFeatureModuleCount);
  EXPECT_NE(table, GetFeatureModuleTable(nullptr));
  FeatureModuleList* list = GetFeatureModuleList(context_);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, static_cast<uint32_t>(count));
  for (int row = 0; row < count; ++row) {
    EXPECT_EQ(list->rows[row].event, table[row].event) << row;
    EXPECT_EQ(list->rows[row].dialog, table[row].dialog) << row;
    EXPECT_EQ(list->rows[row].notify, table[row].notify) << row;
    EXPECT_EQ(list->rows[row].privateSize, table[row].privateSize) << row;
    EXPECT_EQ(list->rows[row].privateBlock != nullptr, table[row].privateSize > 0) << row;
  }
  EXPECT_EQ(GetLibraryOps()->getFeatureModuleTable(nullptr), table);
}

TEST_F(FeatureModuleTable, OtherDllsKeepTheLibraryTable) {
  SetLibraryOps(nullptr);
  EXPECT_EQ(GetLibraryOps()->getFeatureModuleTable(nullptr), GetFeatureModuleTable(nullptr));
  SetLibraryOps(GetInterfaceLibraryOps());
  EXPECT_EQ(GetLibraryOps()->getFeatureModuleTable(nullptr), GetInterfaceFeatureModuleTable(nullptr));
}

std::vector<int> gOffers;
template <int Row, LRESULT Answer>
LRESULT Offer(SettingsContext*, DialogRecord*, ControlRecord*, UINT, WPARAM, LPARAM, void*) {
  gOffers.push_back(Row);
  return Answer;
}

TEST_F(FeatureModuleTable, DialogEventsFollowRowOrderUntilAnAnswer) {
  ModuleRow(2).dialog = Offer<2, 0>;
  ModuleRow(4).dialog = Offer<4, 0>;
  ModuleRow(7).dialog = Offer<7, 1>;
  ModuleRow(9).dialog = Offer<9, 1>;
  gOffers.clear();
  EXPECT_EQ(DispatchDialogEvent(context_, Dialog(1002), nullptr, WM_NOTIFY, 0, 0), 1);
  EXPECT_EQ(gOffers, (std::vector<int>{2, 4, 7}));
  ModuleRow(7).dialog = NullModuleDialogProc;
  gOffers.clear();
  EXPECT_EQ(DispatchDialogEvent(context_, Dialog(1002), nullptr, WM_NOTIFY, 0, 0), 1);
  EXPECT_EQ(gOffers, (std::vector<int>{2, 4, 9}));
}

}  // namespace feature_module_table_test
