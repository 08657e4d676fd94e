// The installable-options table. Every option is installed when its item
// holds 1, and every pair of its lists clears its item.
#include "ui64/services/installable_options.h"

#include <initializer_list>

#include "context/context.h"
#include "context/library_mutex.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/items.h"

namespace {

// The five series of per-tray items, 32 trays each.
constexpr uint16_t kTraySeries[] = {kItemFirstTrayFitted, kItemTrayOrient0, kItemTray1Paper, kItemTray1Media,
                                    kItemTrayLock0};
// Each series covers 32 consecutive ids from its first, so kItemTrayLock0 through kItemTrayLock0 +
// 31 are visited.
constexpr uint16_t kTraysPerSeries = 32;

// Switching a paper-feed option on drops the other one; switching either
// off drops the large-capacity tray that stands on it, which is therefore
// greyed while neither is installed.
constexpr OptionItemValue kBankOn[] = {{kItemOneStepTrayOption, 0}, {0, 0}};
constexpr OptionItemValue kOneStepOn[] = {{kItemBankTrayOption, 0}, {0, 0}};
constexpr OptionItemValue kFeedOff[] = {{kItemLct1Option, 0}, {0, 0}};
constexpr OptionItemValue kNoFeedOption[] = {{kItemBankTrayOption, 0}, {kItemOneStepTrayOption, 0}, {0, 0}};
// An upper bin or shift tray and the finishers exclude one another; so do
// the finishers among themselves.
constexpr OptionItemValue kTrayOn[] = {{kItemFinisherNa, 0},  {kItemFinisherEu2, 0},     {kItemFinisherEu4, 0},
                                       {kItemFinisherNe4, 0}, {kItemFinisherNoPunch, 0}, {0, 0}};
constexpr OptionItemValue kFinisherEu2On[] = {{kItemFinisherNoPunch, 0}, {kItemFinisherNa, 0},
                                              {kItemFinisherEu4, 0},     {kItemFinisherNe4, 0},
                                              {kItemUpperBinOption, 0},  {kItemShiftTrayOption, 0}, {0, 0}};
constexpr OptionItemValue kFinisherNaOn[] = {{kItemFinisherNoPunch, 0}, {kItemFinisherEu2, 0},
                                             {kItemFinisherEu4, 0},     {kItemFinisherNe4, 0},
                                             {kItemUpperBinOption, 0},  {kItemShiftTrayOption, 0}, {0, 0}};
constexpr OptionItemValue kFinisherEu4On[] = {{kItemFinisherNoPunch, 0}, {kItemFinisherNa, 0},
                                              {kItemFinisherEu2, 0},     {kItemFinisherNe4, 0},
                                              {kItemUpperBinOption, 0},  {kItemShiftTrayOption, 0}, {0, 0}};
constexpr OptionItemValue kFinisherNe4On[] = {{kItemFinisherNoPunch, 0}, {kItemFinisherNa, 0},
                                              {kItemFinisherEu2, 0},     {kItemFinisherEu4, 0},
                                              {kItemUpperBinOption, 0},  {kItemShiftTrayOption, 0}, {0, 0}};
constexpr OptionItemValue kFinisherNoPunchOn[] = {{kItemFinisherNa, 0},     {kItemFinisherEu2, 0},
                                                  {kItemFinisherEu4, 0},    {kItemFinisherNe4, 0},
                                                  {kItemUpperBinOption, 0}, {kItemShiftTrayOption, 0}, {0, 0}};

// The all-zero last row has stringId 0, which ends every loop over the table; the + 1 in the size
// leaves room for it. The two paper-feed rows share kFeedOff, and the upper-bin and shift-tray
// rows share kTrayOn.
constexpr InstallableOptionRow kInstallableOptions[kInstallableOptionCount + 1] = {
    {273, kItemBankTrayOption, 1, 0, 0, nullptr, nullptr, kBankOn, kFeedOff, 1, 1},
    {365, kItemOneStepTrayOption, 1, 0, 0, nullptr, nullptr, kOneStepOn, kFeedOff, 1, 1},
    {13901, kItemLct1Option, 1, 0, 0, kNoFeedOption, nullptr, nullptr, nullptr, 0, 1},
    {333, kItemUpperBinOption, 1, 0, 0, nullptr, nullptr, kTrayOn, nullptr, 0, 1},
    {812, kItemShiftTrayOption, 1, 0, 0, nullptr, nullptr, kTrayOn, nullptr, 0, 1},
    {13900, kItemOutsideTrayOption, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 1},
    {13903, kItemFinisherEu2, 1, 0, 0, nullptr, nullptr, kFinisherEu2On, nullptr, 0, 1},
    {13904, kItemFinisherNa, 1, 0, 0, nullptr, nullptr, kFinisherNaOn, nullptr, 0, 1},
    {13905, kItemFinisherEu4, 1, 0, 0, nullptr, nullptr, kFinisherEu4On, nullptr, 0, 1},
    {13906, kItemFinisherNe4, 1, 0, 0, nullptr, nullptr, kFinisherNe4On, nullptr, 0, 1},
    {13902, kItemFinisherNoPunch, 1, 0, 0, nullptr, nullptr, kFinisherNoPunchOn, nullptr, 0, 1},
    {0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0},
};

}  // namespace

// The model code is not read: every model gets this same table.
const InstallableOptionRow* GetKeyedRecordTableA(uint32_t /*modelCode*/) { return kInstallableOptions; }

namespace {

bool IsOptionRowOn(SettingsContext* context, const InstallableOptionRow& row) {
  // Row values go through uint32_t before widening to ULONG_PTR, so only their low 32 bits are
  // compared with the option's value.
  if (GetOptionById(context, row.item) != static_cast<ULONG_PTR>(static_cast<uint32_t>(row.onValue))) return false;
  // A row with no second item is on by its first item alone.
  return row.secondItem == 0 ||
         GetOptionById(context, row.secondItem) == static_cast<ULONG_PTR>(static_cast<uint32_t>(row.secondValue));
}

// Whether the item holds another value than in the settings the sheet
// loaded; an item the model lacks never has.
bool ChangedSinceLoad(SettingsContext* context, uint16_t id) {
  SettingItem* row = FindItem(context, id);
  // FindItem is tested first, so an item the model lacks is never compared.
  return row != nullptr && GetItemValue(context, id) != GetSavedItemValue(context, id);
}

// Calls `visit` with every item id of the option set (an id may come
// twice).
template <typename Visit>
void ForEachOptionSetItem(Visit visit) {
  // The loop stops at the row whose stringId is 0.
  for (const InstallableOptionRow* row = kInstallableOptions; row->stringId != 0; ++row) {
    visit(row->item);
    if (row->secondItem != 0) visit(row->secondItem);
    // A null list is skipped, and each list ends at the pair whose item is 0.
    for (const OptionItemValue* list : {row->onList, row->offList}) {
      for (const OptionItemValue* pair = list; pair != nullptr && pair->item != 0; ++pair) visit(pair->item);
    }
  }
  for (uint16_t first : kTraySeries) {
    for (uint16_t k = 0; k < kTraysPerSeries; ++k) visit(static_cast<uint16_t>(first + k));
  }
}

}  // namespace

int SettleInstalledOptions(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  int changed = 0;
  // Rows are settled in table order. For example, with the bank tray and one-step tray both 1, the
  // bank row comes first and sets the one-step tray to 0, so the one-step row is then off and does
  // not clear the bank tray.
  for (const InstallableOptionRow* row = kInstallableOptions; row->stringId != 0; ++row) {
    if (!IsOptionRowOn(context, *row)) continue;
    for (const OptionItemValue* pair = row->onList; pair != nullptr && pair->item != 0; ++pair) {
      auto value = static_cast<ULONG_PTR>(static_cast<uint32_t>(pair->value));
      // Items the model lacks and values already in place are skipped, so the answer counts real
      // writes only.
      if (FindItem(context, pair->item) == nullptr || GetOptionById(context, pair->item) == value) continue;
      SetOptionById(context, pair->item, value);
      ++changed;
    }
  }
  return changed;
}

int SavePrinterOptionSet(SettingsContext* context) {
  // Without a work area or items there is nothing to save, and 1 is answered as for a save that
  // went through.
  if (context == nullptr || context->work == nullptr || context->items == nullptr) return 1;
  bool changed = false;
  // This first pass only detects a change; || stops calling ChangedSinceLoad once one change is
  // found, so ids that come twice cost nothing extra.
  ForEachOptionSetItem([&](uint16_t id) { changed = changed || ChangedSinceLoad(context, id); });
  if (!changed) return 1;
  // The mutex is taken only when something will be saved.
  ScopedGlobalMutex mutex(context);
  int result = 1;
  // Once any item changed, every item of the set is saved, not just the changed ones, and an id
  // listed twice is saved twice. Any failing save makes the answer 0, but the remaining saves
  // still run.
  ForEachOptionSetItem([&](uint16_t id) {
    SettingItem* row = FindItem(context, id);
    if (row != nullptr && SaveItem(context->printer, context, row, nullptr) == 0) result = 0;
  });
  return result;
}
