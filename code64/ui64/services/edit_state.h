// Edit state and host checks that the sheets and dialogs share: the
// adjustment item under edit and the open-file count kept in the work
// area, which authentication texts are filled in, the driver lock value,
// the lock test of a control and the lock conditions of an item's options,
// whether the calling process is the Windows shell, and whether the
// model's help is HTML Help.
#pragma once

#include <cstdint>

struct ControlRecord;
struct SettingsContext;

// Bits of CheckUserInfoStrings: user name, password, network key.
constexpr uint32_t kUserInfoName = 0x1;
constexpr uint32_t kUserInfoPassword = 0x2;
constexpr uint32_t kUserInfoNetworkKey = 0x4;

// Records the control's item as the adjustment item under edit when it is
// 702, 703 or 709: the pending size item of the work area, which the key
// filter and the number formatter (GetPendingSizeItem) read, so that the
// number controls take and show a minus sign; other controls leave it.
// Clear sets it to 0; GetPendingSizeItem of the settings library reads it.
// The settings services' list calls them SetPendingSizeItem and
// ClearPendingSizeItem.
void SetAdjustmentEditItem(SettingsContext* context, const ControlRecord* control);
void ClearAdjustmentEditItem(SettingsContext* context);
// The number of files picked in the last settings-file open dialog, which
// the custom settings' import reads back. The settings services' list
// calls the word the page state (GetPageState, SetPageState,
// ClearPageState).
void ClearOpenFileCount(SettingsContext* context);
uint32_t GetOpenFileCount(const SettingsContext* context);
void SetOpenFileCount(SettingsContext* context, uint32_t count);

// Which of the asked authentication texts are filled in: 0 while
// authentication (10354) is off; else bit 0x1 for a user name (1142), 0x2
// for a password (1143), 0x4 for a network key (1144) only in secure mode
// (10355), each only when asked in `which`. A text that cannot be read
// counts as empty.
uint16_t CheckUserInfoStrings(SettingsContext* context, uint32_t which);
// The driver lock value, xdmLockInfoLockInfo (10386). The settings
// services' list calls it GetItem10386Value.
uint32_t GetDriverLockInfo(SettingsContext* context);
// 1 when an administrator lock holds the control: for a lockable control,
// the lock condition of its option (the entry whose code is the control
// id) or of its whole item, when the description gives one; else the
// control's lock item being non-zero. 0 for a control that is not
// lockable.
int IsControlLocked(SettingsContext* context, const ControlRecord* control);
// 1 when the calling process's main module is <Windows folder>\explorer.exe
// (compared without case), else 0.
int IsHostProcessExplorer();
// 1 when bit 0 of the model record's flag word is set (the model's help
// is an HTML Help file, .chm, rather than a WinHelp file, .hlp); 0 without
// a model record.
int UsesHtmlHelp(const SettingsContext* context);

// EvaluateOptionCondition on the node's condition block.
uint32_t EvaluateItemOptionCondition(const uint8_t* node, uint16_t optionCode, SettingsContext* context);
// The lock condition of the option (option 0: of the whole item); 0 when
// the block or the option's own record is missing.
uint32_t EvaluateOptionCondition(const uint8_t* block, uint16_t optionCode, SettingsContext* context);
