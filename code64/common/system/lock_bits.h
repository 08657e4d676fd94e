// Administrator-lock bits: two bytes of data block 2 whose bits are
// setting items (items 10418-10433), and the tests over them.
#pragma once

#include <cstdint>

struct SettingsContext;

// The lock items; 10428-10433 are the spare bits of the second byte.
constexpr uint16_t kItemLockDefault = 10418;
constexpr uint16_t kItemLockSourceTray = 10419;
constexpr uint16_t kItemLockMediaType = 10420;
constexpr uint16_t kItemLockNup = 10421;
constexpr uint16_t kItemLockNupAll = 10422;
constexpr uint16_t kItemLockDuplex = 10423;
constexpr uint16_t kItemLockPrintType = 10424;
constexpr uint16_t kItemLockResolution = 10425;
constexpr uint16_t kItemLockColor = 10426;
constexpr uint16_t kItemLockHeaderFooter = 10427;
constexpr uint16_t kItemLockLast = 10433;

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
