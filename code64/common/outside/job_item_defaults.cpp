// Emptying the items of one job-control request.
#include "outside/job_item_defaults.h"

#include "items/item_ids.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "outside/job_control.h"

namespace {

// A request and its items: `wideItem` only with the wide passwords.
struct RequestItems {
  uint32_t request;
  uint16_t item;
  uint16_t wideItem;
};

constexpr RequestItems kRequestItems[] = {
    {1, kItemUserCode, 0},
    {2, kItemOwnerName, 0},
    {3, kItemJobPassword, kItemWideJobPassword},
    {4, kItemUserId, 0},
    {5, kItemDocumentName, 0},
    {6, kItemTelNo, 0},
    {7, kItemTelLine, 0},
    {8, kItemStoredPassword, kItemWideStoredPassword},
    {9, kItemAuthUserName, 0},
    {10, kItemAuthPassword, 0},
    {11, kItemAuthNetworkKey, 0},
    {16, kItemBillingCode, 0},
};

}  // namespace

uint32_t SetJobControlItemDefault(SettingsContext* context, uint32_t request) {
  if (context == nullptr) return kJobValueNoItem;
  for (const RequestItems& row : kRequestItems) {
    if (row.request != request) continue;
    // A value of 0 empties a text item (its field zero-filled) and sets
    // the telephone line, the one number among them, to 0.
    SetItemValue(context, row.item, 0);
    if (row.wideItem != 0 && HasModelFunction(kModelFunctionWidePasswords) != 0) {
      SetItemValue(context, row.wideItem, 0);
    }
    return 0;
  }
  return kJobValueNoItem;
}
