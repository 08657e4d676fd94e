// The fix-up handlers and the pass over items 35 to 648.
#include "devmode/default_fixups.h"

#include "context/context.h"
#include "context/model.h"
#include "devmode/field_rules.h"
#include "devmode/value_validation.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/units.h"
#include "items/value_lists.h"
#include "system/languages.h"

namespace {

// The widest binding margin in 0.1 mm.
constexpr uint32_t kBindingMarginLimit = 500;
// Scale percentages, inclusive and compared unsigned, so a negative stored value fails as a very
// large number.
constexpr uint32_t kScaleMin = 20;
constexpr uint32_t kScaleMax = 400;
// Header and footer font sizes, inclusive, compared on the unsigned low 32 bits.
constexpr uint32_t kHfPointMin = 6;
constexpr uint32_t kHfPointMax = 100;
// Signed bounds, tested after Signed: a stored 0xFFFFFFFF reads as -1, which passes the colour
// range but not the gamma or sheet-cycle ones.
constexpr int32_t kColorAdjustMin = -50;
constexpr int32_t kColorAdjustMax = 50;
constexpr int32_t kGammaMin = 1;
constexpr int32_t kGammaMax = 9;
constexpr int32_t kSheetCycleMin = 1;
constexpr int32_t kSheetCycleMax = 99;
// FixPresetNo accepts numbers up to kPresetLastNumber or any value whose low byte equals
// kPresetNone, so 127 and 0x1FF pass while 128 fails.
constexpr uint32_t kPresetLastNumber = 127;
constexpr uint32_t kPresetNone = 0xFF;
// Item 233 (xdmTPLXVer) takes its default from the model record.
constexpr uint16_t kItemTplxVersion = 233;

// Both keep only the low 32 bits of a ULONG_PTR; Signed then reads them as two's complement, so a
// stored 0xFFFFFFCE becomes -50 and passes FixColorAdjustLevel, while Unsigned leaves it as
// 4294967246.
int32_t Signed(ULONG_PTR value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
uint32_t Unsigned(ULONG_PTR value) { return static_cast<uint32_t>(value); }

// Defaults that come from the model are read through the context's own model record.
uint32_t ModelValue(const SettingsContext* context, int field) { return ModelNumber(context->model, field); }

// The common shape of a handler: keep in mode 2 what passes, else write
// the default.
int32_t KeepOrWrite(bool passes, uint32_t mode, SettingsContext* context, SettingItem* row, ULONG_PTR fallback) {
  // Only mode 2 can keep a value; in mode 1 or any other mode even a passing value is overwritten
  // with the fallback. The return, 1 kept and 0 written, is not looked at by ApplyDefaultFixups.
  if (mode == kFixupModeKeepValid && passes) return 1;
  WriteItemValue(context, row, fallback);
  return 0;
}

// Zero-extends rather than sign-extends: a row default of -1 is written as 0xFFFFFFFF, and the
// upper half of a 64-bit ULONG_PTR stays zero.
ULONG_PTR AsValue(int32_t value) { return static_cast<uint32_t>(value); }

int32_t KeepListedValue(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context) {
  // The allowed list is chosen by the id passed in, not by the calling handler, so every list
  // handler below behaves the same for its own item; the fallback is always the table's row
  // default.
  return KeepOrWrite(IsValueAllowedForItem(id, Unsigned(value)) != 0, mode, context, row, AsValue(rowDefault));
}

// The resolution to write: a valid stored dmPrintQuality, else the
// model's default.
ULONG_PTR FallbackResolution(SettingsContext* context, int modelField) {
  ULONG_PTR quality = GetItemValue(context, kItemPrintQuality);
  // Prefers the print quality already stored in the context when IsPrintQualityValid accepts it;
  // only otherwise is the model's per-axis default used.
  if (IsPrintQualityValid(quality, context) != 0) return quality;
  return ModelValue(context, modelField);
}

}  // namespace

const FixupRow* FindFixupRow(uint16_t id) {
  // The table is indexed by id minus 35 with no search: id 35 is row 0 and id 615 is row 580, so
  // the table must hold 581 rows in id order. Ids 616 to 648 are validated by the pass but get no
  // row.
  if (id < kFixupFirstItem || id > kFixupLastItem) return nullptr;
  return &GetFixupTable()[id - kFixupFirstItem];
}

int ApplyDefaultFixups(BYTE* image, SettingsContext* context, uint32_t mode) {
  // The image check makes the handlers write only into the image this context currently holds; a
  // mismatch ends the pass before any item is touched.
  if (context == nullptr || image == nullptr || image != GetSettingsImage(context)) return 0;
  // The uint16_t counter cannot wrap, since 648 is far below 65535; each id is visited once, in
  // ascending order.
  for (uint16_t id = kFixupFirstItem; id <= kFixupLastValidatedItem; ++id) {
    SettingItem* row = FindItem(context, id);
    ULONG_PTR value = ReadItemValue(context, row);
    // Items that validate with any other answer are left alone here, as are ids with no row in the
    // context. The handler's 1 or 0 is dropped, and the pass reports 1 once it gets past the first
    // checks.
    if (ValidateItemValue(id, value, context) != kValueNoNameKey || row == nullptr) continue;
    const FixupRow* fixup = FindFixupRow(id);
    // A table row may carry no handler; such items are skipped even when validation answers
    // kValueNoNameKey.
    if (fixup != nullptr && fixup->handler != nullptr) fixup->handler(id, value, row, fixup->rowDefault, mode, context);
  }
  return 1;
}

int32_t FixItemToDefault(uint16_t id, ULONG_PTR /*value*/, SettingItem* row, int32_t rowDefault, uint32_t /*mode*/,
                         SettingsContext* context) {
  // Mode and value are ignored, so the item is rewritten in every mode. Item 233 alone takes the
  // model's kModelDefaultItem233 field instead of the row default.
  ULONG_PTR fallback = id == kItemTplxVersion ? ModelValue(context, kModelDefaultItem233) : AsValue(rowDefault);
  WriteItemValue(context, row, fallback);
  return 0;
}

int32_t FixItemToDefaultEx(uint16_t /*id*/, ULONG_PTR /*value*/, SettingItem* row, int32_t rowDefault,
                           uint32_t /*mode*/, SettingsContext* context) {
  // Same as FixItemToDefault without the item 233 case, so a row pointing here always gets its
  // table default.
  WriteItemValue(context, row, AsValue(rowDefault));
  return 0;
}

int32_t KeepFixupValue(uint16_t /*id*/, ULONG_PTR /*value*/, SettingItem* /*row*/, int32_t /*rowDefault*/,
                       uint32_t /*mode*/, SettingsContext* /*context*/) {
  // Writes nothing and reports the value as kept in every mode, mode 1 included.
  return 1;
}

int32_t IgnoreWmIdFixup(uint16_t /*id*/, ULONG_PTR /*value*/, SettingItem* /*row*/, int32_t /*rowDefault*/,
                        uint32_t /*mode*/, SettingsContext* /*context*/) {
  // Also writes nothing; this 0 does not mean a default was written, so the return cannot be read
  // as kept or replaced for this handler.
  return 0;
}

int32_t FixMachineId(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t /*rowDefault*/, uint32_t mode,
                     SettingsContext* context) {
  // The test reads the code from the record GetModelRecord returns, while the value written comes
  // from the context's model through ModelValue.
  bool current = Unsigned(value) == ModelNumber(GetModelRecord(), kModelCode);
  return KeepOrWrite(current, mode, context, row, ModelValue(context, kModelCode));
}

int32_t FixPresetNo(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                    SettingsContext* context) {
  uint32_t number = Unsigned(value);
  // Tested on the low 32 bits: 127 passes, 128 fails, 0x1FF passes through its low byte, and a
  // stored -1 (0xFFFFFFFF) also passes.
  bool preset = number <= kPresetLastNumber || (number & 0xFF) == kPresetNone;
  return KeepOrWrite(preset, mode, context, row, AsValue(rowDefault));
}

int32_t FixDstResolutionW(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t /*rowDefault*/, uint32_t mode,
                          SettingsContext* context) {
  // Unlike KeepOrWrite, the fallback is computed only when it is needed, so the print quality and
  // model lookups run just when the value is replaced.
  if (mode == kFixupModeKeepValid && IsValueAllowedForItem(id, Unsigned(value)) != 0) return 1;
  WriteItemValue(context, row, FallbackResolution(context, kModelDefaultXResolution));
  return 0;
}

int32_t FixDstResolutionH(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t /*rowDefault*/, uint32_t mode,
                          SettingsContext* context) {
  // Same steps as the width, with the model's vertical default resolution as the last resort.
  if (mode == kFixupModeKeepValid && IsValueAllowedForItem(id, Unsigned(value)) != 0) return 1;
  WriteItemValue(context, row, FallbackResolution(context, kModelDefaultYResolution));
  return 0;
}

int32_t FixOutPaperSize(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context) {
  // The full ULONG_PTR goes to both checks here, not the 32-bit cut used by the range handlers;
  // passing either check is enough to keep the value.
  bool known = IsPaperSizeBuiltIn(value, context) != 0 || IsSameAsSourcePaper(value) != 0;
  return KeepOrWrite(known, mode, context, row, AsValue(rowDefault));
}

int32_t FixInputTraySelection(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                              SettingsContext* context) {
  // The row default is written whenever IsDefaultSourceBuiltIn rejects the value or the mode is
  // not 2.
  return KeepOrWrite(IsDefaultSourceBuiltIn(value, context) != 0, mode, context, row, AsValue(rowDefault));
}

int32_t FixScalePercent(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context) {
  uint32_t v = Unsigned(value);
  // Unsigned compare: 0 and negative values both fail, so 19 and 401 are replaced while 20 and 400
  // are kept.
  return KeepOrWrite(v >= kScaleMin && v <= kScaleMax, mode, context, row, AsValue(rowDefault));
}

int32_t FixBindingMargin(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                         SettingsContext* context) {
  // Only the low 16 bits of the stored width resolution serve as the dpi, so the limit is in dots
  // of whatever width resolution is stored when this handler runs.
  uint32_t dpi = static_cast<uint16_t>(GetItemValue(context, kItemDstResolutionW));
  // kBindingMarginLimit is in tenths of a millimetre, so the bound is 50 mm turned into device
  // units at that dpi; the stored value is compared against it without any conversion of its own.
  uint32_t limit = UserToDeviceUnits(kUnitTenthMm, kBindingMarginLimit, dpi);
  return KeepOrWrite(Unsigned(value) <= limit, mode, context, row, AsValue(rowDefault));
}

int32_t FixHfFontPoint(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                       SettingsContext* context) {
  uint32_t v = Unsigned(value);
  // Inclusive 6 to 100 on the unsigned low 32 bits; 5 and 101 are replaced.
  return KeepOrWrite(v >= kHfPointMin && v <= kHfPointMax, mode, context, row, AsValue(rowDefault));
}

int32_t FixColorAdjustLevel(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                            SettingsContext* context) {
  int32_t v = Signed(value);
  // Signed compare, so negative levels down to -50 are kept; -51 and 51 are replaced.
  return KeepOrWrite(v >= kColorAdjustMin && v <= kColorAdjustMax, mode, context, row, AsValue(rowDefault));
}

int32_t FixGammaLevel(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  int32_t v = Signed(value);
  // 0 is out of range and is replaced, as is 10.
  return KeepOrWrite(v >= kGammaMin && v <= kGammaMax, mode, context, row, AsValue(rowDefault));
}

int32_t FixSeparationSheetCycle(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                                SettingsContext* context) {
  int32_t v = Signed(value);
  // Accepts 1 to 99; 0 and 100 are replaced with the row default.
  return KeepOrWrite(v >= kSheetCycleMin && v <= kSheetCycleMax, mode, context, row, AsValue(rowDefault));
}

int32_t FixLanguageId(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t /*rowDefault*/, uint32_t mode,
                      SettingsContext* context) {
  // The fallback ignores rowDefault and comes from the model's default language, so the table's
  // default for this row has no effect.
  return KeepOrWrite(IsKnownLanguageId(Unsigned(value)) != 0, mode, context, row,
                     ModelValue(context, kModelDefaultLanguage));
}

int32_t FixDspLanguageId(uint16_t /*id*/, ULONG_PTR value, SettingItem* row, int32_t /*rowDefault*/, uint32_t mode,
                         SettingsContext* context) {
  // Same test against the language table as FixLanguageId, with the model's display language as
  // the fallback.
  return KeepOrWrite(IsKnownLanguageId(Unsigned(value)) != 0, mode, context, row,
                     ModelValue(context, kModelDefaultDisplayLanguage));
}

int32_t FixDspUnit(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t /*rowDefault*/, uint32_t mode,
                   SettingsContext* context) {
  // Tested against the item's own allowed list like KeepListedValue, but the fallback is the
  // model's unit rather than the row default.
  return KeepOrWrite(IsValueAllowedForItem(id, Unsigned(value)) != 0, mode, context, row,
                     ModelValue(context, kModelDefaultDisplayUnit));
}

int32_t FixExtPrintArea(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t /*rowDefault*/, uint32_t mode,
                        SettingsContext* context) {
  // As FixDspUnit, with the model's kModelDefaultExtPrintArea field as the fallback.
  return KeepOrWrite(IsValueAllowedForItem(id, Unsigned(value)) != 0, mode, context, row,
                     ModelValue(context, kModelDefaultExtPrintArea));
}

int32_t FixOutputTrayId(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context) {
  // From here to the end each handler is KeepListedValue under its own name: the allowed list of
  // the id passed in, with the row default as the fallback.
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixUiModeChange(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixMediaType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixScaleType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixScaleCentering(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                          SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixNupPostKind(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                       SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixNupType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                   SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixNupLine(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                   SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

// The value is cut to 32 bits before IsValueAllowedForItem sees it, so a value that differs only
// in its upper half is judged by its lower half.
int32_t FixDuplexType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixShiftDir(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                    SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixHfDatePosi(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixHfDateForm(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixHfPagePosi(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixHfPageForm(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixHfStrPosi(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixHfStrForm(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixWmKind(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                  SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixSortType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                    SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixPunchType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixStapleType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

// In mode 1 a value on the allowed list is still replaced; only mode 2 keeps it.
int32_t FixMarkPaperType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                         SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixCoverType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixBackCoverType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                         SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixAdjustMode(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixAdjustObject(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixColorMatching(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                         SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixIcmType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                   SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixIcmIntent(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixColorMatchingMode(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                             SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixColorMode(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

// The rowDefault comes from this item's table row and is zero-extended by AsValue before it is
// written.
int32_t FixCharBlack(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixAutoCorrectPhoto(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                            SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixDitherType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixImagePrint(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixColorProcess(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixUseUserMacro(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixPrintMacro(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixBalanceMacro(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixUserPrintMacro(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                          SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixTtFont(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                  SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixResBorder(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixSmoothing(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixCosmeticLine(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                        SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixTonerSave(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

// Runs only after ValidateItemValue answered kValueNoNameKey, so the item's allowed list is the
// test that decides whether the value survives here.
int32_t FixEmulation(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixPrnMethod(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixLoadShare(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                     SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixRemotePrint(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                       SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixAddressType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                       SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixTelLine(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                   SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixDriverType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixApiUseFlag(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                      SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixPassMode(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                    SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixCoverMediaType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                          SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixBackCoverMediaType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                              SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

int32_t FixMpInputMediaType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                            SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}

// The handlers end here; ids above 615 have no table row and never reach one, even though the pass
// validates them.
int32_t FixChapterMediaType(uint16_t id, ULONG_PTR value, SettingItem* row, int32_t rowDefault, uint32_t mode,
                            SettingsContext* context) {
  return KeepListedValue(id, value, row, rowDefault, mode, context);
}
