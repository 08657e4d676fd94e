// The installable-options table. Every option is installed when its item
// holds 1, and every pair of its lists clears its item.
#include "ui64/services/installable_options.h"

#include "items/item_ids.h"

namespace {

// Switching a paper-feed option on drops the other one; switching either
// off drops the large-capacity tray that stands on it.
constexpr OptionItemValue kBankOn[] = {{kItemOneStepTrayOption, 0}, {0, 0}};
constexpr OptionItemValue kOneStepOn[] = {{kItemBankTrayOption, 0}, {0, 0}};
constexpr OptionItemValue kFeedOff[] = {{kItemLct1Option, 0}, {0, 0}};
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

constexpr InstallableOptionRow kInstallableOptions[kInstallableOptionCount + 1] = {
    {273, kItemBankTrayOption, 1, 0, 0, nullptr, nullptr, kBankOn, kFeedOff, 1, 1},
    {365, kItemOneStepTrayOption, 1, 0, 0, nullptr, nullptr, kOneStepOn, kFeedOff, 1, 1},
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

const InstallableOptionRow* GetKeyedRecordTableA(uint32_t /*modelCode*/) { return kInstallableOptions; }
