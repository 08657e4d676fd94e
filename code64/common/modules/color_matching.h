// The colour-matching module (row 2 of the feature-module table): the list
// of colour-matching entries (a name and a profile path each) kept in the
// model settings file, the name and path fields of the add-profile dialog,
// the colour-mode items that select an entry by value (200 + n), the
// remembered colour modes and the three colour-matching judge hooks.
#pragma once

#include <cstdint>

#include "win/types.h"

struct DialogRecord;
struct ControlRecord;
struct SettingsContext;

// Colour-mode value of stored entry 0.
constexpr uint32_t kCmmFirstValue = 200;
// Dialog flag under which remembered colour modes are restored or dropped.
constexpr uint16_t kDialogFlagColorModes = 0x20;

// Keys of the colour-matching entries in the model settings file: the
// count in the language section, name and profile path in the sections
// "ColorMatching<n><language code>".
constexpr char16_t kCmmCountKey[] = u"CmmCount";
constexpr char16_t kCmmNameKey[] = u"xdmColorMatchingMode";
constexpr char16_t kCmmPathKey[] = u"wdmColorProfilePath";
constexpr char16_t kCmmSectionPrefix[] = u"ColorMatching";

// Notification that copies the colour-matching header of one settings
// file into another.
constexpr uint32_t kNotifyCmmHeaderCopy = 15;
// The record of notification 15: the source and target settings files and
// the keep flag (32 bits).
struct CmmHeaderCopyRecord {
  const WCHAR* source;
  const WCHAR* target;
  uint64_t keep;
};
// The record of notification 16: the string id, the text to change and its
// size in characters.
struct CmmTextRequest {
  uint64_t stringId;
  WCHAR* buffer;
  uint64_t size;
};
// The record of notification 56: the control, the string id (16 bits) and
// the display value.
struct CmmDisplayRecord {
  uint64_t control;
  uint64_t stringId;
  uint64_t value;
};
// The record of notification 58: the control and the flag.
struct CmmControlFlagRecord {
  uint64_t control;
  uint64_t flag;
};

// The list header of the model settings file, in the language's section:
// "CmmCount" (default 0), "CmmDefault" (4), "CmmMax" (16).
int GetCmmCount(SettingsContext* context);
void SetCmmCount(SettingsContext* context, int count);
int GetCmmDefault(SettingsContext* context);
int GetCmmMax(SettingsContext* context);

// Loads entry n (entry 0 for n at or beyond the count) into the name and
// path fields; n < 0 empties them. A field whose dialog control is absent
// is skipped.
void LoadCmmProfile(SettingsContext* context, int n);
// LoadCmmProfile into the items whose name key is the field control's.
void ApplyCmmProfile(SettingsContext* context, int n);
// The controls through which every colour-matching function reaches its
// items: the name field (control 2823) and the path field (2825) of the
// add-profile dialog (4011), and the colour-matching list (2256) of the
// quality dialog (4010); null when the context's dialog table lacks them.
// In a DLL that never binds controls the items are those of the controls'
// name keys, which ApplyCmmProfile fills.
const ControlRecord* FindCmmNameControl(SettingsContext* context);
const ControlRecord* FindCmmPathControl(SettingsContext* context);
const ControlRecord* FindCmmListControl(SettingsContext* context);
// Saves the fields as entry n; nothing for n < 0 or n at or beyond the
// count.
void SaveCmmProfile(SettingsContext* context, int n);
// Deletes entry n by moving the later entries down: the new count. For n
// below 0 or at or beyond the count nothing changes and the count is
// returned.
int DeleteCmmProfile(SettingsContext* context, int n);

// The entry that an item's value (200 + n) selects, or -1.
int GetCmmIndexOfItem(SettingsContext* context, uint16_t item);
// The entry the selected-entry control's item selects; -1 when it selects
// none or the control is absent.
int GetSelectedCmmIndex(SettingsContext* context);
// Selects entry n in the colour-matching list's item, through the table of
// replaceable operations; the library's form does nothing (no DLL but the
// interface DLL shows the list).
void SelectCmmEntry(SettingsContext* context, int n);
void LibrarySelectCmmEntry(SettingsContext* context, int n);
// Whether the file is a colour profile the driver accepts, through the
// table of replaceable operations; the library's form accepts every path
// (only the interface DLL's profile dialogs judge the file itself).
int IsValidColorProfile(const WCHAR* path);
int LibraryIsValidColorProfile(const WCHAR* path);

// Remembers the value of the colour-mode item in use.
void RememberColorMode(SettingsContext* context);
// For a dialog with flag 0x20: writes the remembered values back, sends
// notification 36, saves the selected user quality and sends 35.
void RestoreRememberedColorModes(SettingsContext* context, const DialogRecord* dialog);
// For a dialog with flag 0x20: forgets the remembered values.
void ForgetColorModes(SettingsContext* context, const DialogRecord* dialog);
// Points colour modes that select a missing entry back at the selected
// user quality's values.
void RevalidateColorModes(SettingsContext* context);

// Value of a judge-hook item of the row (1335 to 1350).
int32_t EvalCmmJudgeHook(SettingsContext* context, uint16_t id);

// The row's handlers.
int32_t ColorMatchModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
int32_t ColorMatchModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock);
