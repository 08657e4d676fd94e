// Administrator-lock bits: two bytes of data block 2 whose bits are
// setting items (items 10418-10433), and the tests over them.
#pragma once

#include <cstdint>

struct SettingsContext;

// Each 1 when its lock item is set.
int IsDefaultLocked(const SettingsContext* context);
int IsTrayLocked(const SettingsContext* context);
int IsMediaLocked(const SettingsContext* context);
int IsNupLocked(const SettingsContext* context);
int IsNupKindAllLocked(const SettingsContext* context);
int IsDuplexLocked(const SettingsContext* context);
int IsPrintMethodLocked(const SettingsContext* context);
int IsResolutionLocked(const SettingsContext* context);
int IsColorLocked(const SettingsContext* context);
int IsHeaderFooterLocked(const SettingsContext* context);
// 1 when any of the lock items 10418-10433 is set (the spare bits
// included); they are tested in id order and the first set one ends it.
int HasAdminLock(const SettingsContext* context);
