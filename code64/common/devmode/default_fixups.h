// The fix-up table of the items the description does not describe (items
// without a name key), its handlers, and the pass that validates items 35
// to 648 and runs the handlers after a DEVMODE merge or when the default
// settings are built.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// Modes of ApplyDefaultFixups and the handlers: 2 keeps a value that
// passes a handler's test, every other mode (the library passes 1) asks
// for the default.
constexpr uint32_t kFixupModeDefaults = 1;
constexpr uint32_t kFixupModeKeepValid = 2;

// The item ids the table covers and the last id ApplyDefaultFixups
// validates.
constexpr uint16_t kFixupFirstItem = 35;
constexpr uint16_t kFixupLastItem = 615;
constexpr uint16_t kFixupLastValidatedItem = 648;

// A fix-up handler: 1 when it kept the value, 0 when it wrote a default
// (or, for the two that never write, as documented).
typedef int32_t (*FixupHandler)(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                                SettingsContext* context);

// A row of the fix-up table; a row may have no handler.
struct FixupRow {
  uint32_t id;
  FixupHandler handler;
  int32_t rowDefault;
};

// The generated table: one row per item id from 35 to 615 in id order.
const FixupRow* GetFixupTable();
// The table's row of an item id; null outside 35 to 615.
const FixupRow* FindFixupRow(uint16_t id);

// For each item 35 to 648 in order: ValidateItemValue with its stored
// value; when that answers 2 (no name key) the item's handler, if any,
// runs with the mode. `image` must be the context's current image. 1, or 0
// for a null context or another image.
int ApplyDefaultFixups(BYTE* image, SettingsContext* context, uint32_t mode);

// ---- The handlers (arguments as FixupHandler).
// Always write the default: the row default, or for item 233 the model
// record's value (FixItemToDefault); the row default (FixItemToDefaultEx).
int32_t FixItemToDefault(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                         SettingsContext* context);
int32_t FixItemToDefaultEx(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                           SettingsContext* context);
// Keeps every value (1); ignores the item (0, nothing written).
int32_t KeepFixupValue(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                       SettingsContext* context);
int32_t IgnoreWmIdFixup(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
// Keep in mode 2 what passes the test named, else write the default.
// The model's code (writes the context's model code).
int32_t FixMachineId(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
// A preset 0-127 or a low byte of 255.
int32_t FixPresetNo(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                    SettingsContext* context);
// The item's static list; writes a valid dmPrintQuality, else the model's
// default resolution.
int32_t FixDstResolutionW(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                          SettingsContext* context);
int32_t FixDstResolutionH(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                          SettingsContext* context);
// A built-in paper or 1024.
int32_t FixOutPaperSize(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
// A built-in paper source.
int32_t FixInputTraySelection(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                              SettingsContext* context);
// 20-400 unsigned.
int32_t FixScalePercent(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
// At most 50 mm in dots of the current horizontal resolution.
int32_t FixBindingMargin(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                         SettingsContext* context);
// 6-100 unsigned.
int32_t FixHfFontPoint(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                       SettingsContext* context);
// -50 to 50, 1 to 9 and 1 to 99 signed.
int32_t FixColorAdjustLevel(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                            SettingsContext* context);
int32_t FixGammaLevel(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixSeparationSheetCycle(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                                SettingsContext* context);
// A language of the language table; writes the model's default language
// or display language.
int32_t FixLanguageId(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixDspLanguageId(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                         SettingsContext* context);
// The item's static list; writes the model's default unit or printable
// area choice.
int32_t FixDspUnit(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                   SettingsContext* context);
int32_t FixExtPrintArea(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
// The item's static list, else the row default; one handler per item.
int32_t FixOutputTrayId(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
int32_t FixUiModeChange(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
int32_t FixMediaType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixScaleType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixScaleCentering(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                          SettingsContext* context);
int32_t FixNupPostKind(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                       SettingsContext* context);
int32_t FixNupType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                   SettingsContext* context);
int32_t FixNupLine(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                   SettingsContext* context);
int32_t FixDuplexType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixShiftDir(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                    SettingsContext* context);
int32_t FixHfDatePosi(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixHfDateForm(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixHfPagePosi(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixHfPageForm(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixHfStrPosi(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixHfStrForm(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixWmKind(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                  SettingsContext* context);
int32_t FixSortType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                    SettingsContext* context);
int32_t FixPunchType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixStapleType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixMarkPaperType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                         SettingsContext* context);
int32_t FixCoverType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixBackCoverType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                         SettingsContext* context);
int32_t FixAdjustMode(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixAdjustObject(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
int32_t FixColorMatching(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                         SettingsContext* context);
int32_t FixIcmType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                   SettingsContext* context);
int32_t FixIcmIntent(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixColorMatchingMode(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                             SettingsContext* context);
int32_t FixColorMode(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixCharBlack(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixAutoCorrectPhoto(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                            SettingsContext* context);
int32_t FixDitherType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixImagePrint(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixColorProcess(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
int32_t FixUseUserMacro(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
int32_t FixPrintMacro(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixBalanceMacro(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
int32_t FixUserPrintMacro(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                          SettingsContext* context);
int32_t FixTtFont(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                  SettingsContext* context);
int32_t FixResBorder(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixSmoothing(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixCosmeticLine(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context);
int32_t FixTonerSave(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixEmulation(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixPrnMethod(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixLoadShare(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context);
int32_t FixRemotePrint(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                       SettingsContext* context);
int32_t FixAddressType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                       SettingsContext* context);
int32_t FixTelLine(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                   SettingsContext* context);
int32_t FixDriverType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixApiUseFlag(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context);
int32_t FixPassMode(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                    SettingsContext* context);
int32_t FixCoverMediaType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                          SettingsContext* context);
int32_t FixBackCoverMediaType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                              SettingsContext* context);
int32_t FixMpInputMediaType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                            SettingsContext* context);
int32_t FixChapterMediaType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                            SettingsContext* context);
