// Tests of the administrator-lock bits.
#include "system/lock_bits.h"

#include "items/items.h"
#include "items/item_ids.h"

namespace {

// Any nonzero value counts as set and is reported as 1, so callers get 0 or 1 rather than the raw
// item value.
int IsItemSet(const SettingsContext* context, uint16_t id) { return GetItemValue(context, id) != 0 ? 1 : 0; }

}  // namespace

int IsDefaultLocked(const SettingsContext* context) { return IsItemSet(context, kItemLockDefault); }
int IsTrayLocked(const SettingsContext* context) { return IsItemSet(context, kItemLockSourceTray); }
int IsMediaLocked(const SettingsContext* context) { return IsItemSet(context, kItemLockMediaType); }
int IsNupLocked(const SettingsContext* context) { return IsItemSet(context, kItemLockNup); }
int IsNupKindAllLocked(const SettingsContext* context) { return IsItemSet(context, kItemLockNupAll); }
int IsDuplexLocked(const SettingsContext* context) { return IsItemSet(context, kItemLockDuplex); }
int IsPrintMethodLocked(const SettingsContext* context) { return IsItemSet(context, kItemLockPrintType); }
int IsResolutionLocked(const SettingsContext* context) { return IsItemSet(context, kItemLockResolution); }
int IsColorLocked(const SettingsContext* context) { return IsItemSet(context, kItemLockColor); }
int IsHeaderFooterLocked(const SettingsContext* context) { return IsItemSet(context, kItemLockHeaderFooter); }

// Tests every item id from kItemLockDefault through kItemLockLast inclusive, whether or not a test
// above names it, and returns 1 at the first set one. Returns 0 only when all of them are zero.
int HasAdminLock(const SettingsContext* context) {
  for (uint16_t id = kItemLockDefault; id <= kItemLockLast; ++id) {
    if (IsItemSet(context, id)) return 1;
  }
  return 0;
}
