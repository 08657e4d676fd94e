// Header and footer, copy-protection status handlers.
#include "status_page_marks.h"

#include <cstddef>
#include <string>

#include "exclude/api/api_items.h"
#include "exclude/api/api_printer.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "devmode/value_validation.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/value_lists.h"
#include "rules/condition_eval.h"
#include "status_fields.h"
#include "status_get.h"
#include "exclude/support/tplx_api.h"
#include "win/strings.h"

namespace {

// Header and footer.
constexpr uint16_t kItemHFFuncSelectOrder = 103;
// Each header and footer part has one bit in the record's flags word. Any bit outside these three
// is cleared before the flags are used, so flags 0x0F act as 0x07.
constexpr uint32_t kFlagDate = 0x1;
constexpr uint32_t kFlagPage = 0x2;
constexpr uint32_t kFlagString = 0x4;
constexpr uint32_t kFlagsKept = kFlagDate | kFlagPage | kFlagString;
// The string part prints the record's own text only under this form. Only then is the text stored
// by Set and compared by Verify, and only then must it be non-empty.
constexpr uint32_t kStringFormText = 2;
// The order field is used only when the record's version (the u32 at offset 0) is at least 2 and
// the caps report offers the order item. Set and Verify both test this through HasOrder.
constexpr uint32_t kOrderMinVersion = 2;

// Copy protection.
constexpr uint16_t kItemCpSwitchPattern = 514;
constexpr uint16_t kItemCpWhiteBackground = 518;
// Copy-protection modes, read from the record's mode field. Set refuses any other value; Verify
// answers 1 for one.
constexpr uint32_t kModeOff = 0;
constexpr uint32_t kModeGuard = 1;
constexpr uint32_t kModePattern = 2;
constexpr uint32_t kModePatternGuard = 3;
// Placements that take an angle. Repeated placement (64) passes even when the position item does
// not list it, but it must then bring a valid line pitch and a reverse flag of 0 or 1.
constexpr uint32_t kPositionCentre = 0;
constexpr uint32_t kPositionRepeated = 64;
// Only these three background values pass CheckCopyProtectText. 255 switches the white background
// on and the outline off, but only in mode 2.
constexpr uint32_t kOutlineNone = 0;
constexpr uint32_t kOutlineOn = 3;
constexpr uint32_t kOutlineWhite = 255;
// Copy-protection text longer than this is refused, and no last error is set for it here.
constexpr size_t kCpTextChars = 64;

// One part of the header and footer: its flag, select item and the
// position and form items with their offsets.
struct HeaderPart {
  // `select` switches the part on or off. The form item is `position + 1`, and its value sits 4
  // bytes after `positionAt`. For the date part these are the date position item and datePosition
  // + 4.
  uint32_t flag;
  uint16_t select;
  uint16_t position;
  size_t positionAt;
};
// Both Set and Verify walk this table in date, page, string order.
constexpr HeaderPart kHeaderParts[] = {
    {kFlagDate, kItemHFFuncSelectDate, kItemHFDatePosi, offsetof(StatusHeaderFooterRecord, datePosition)},
    {kFlagPage, kItemHFFuncSelectPage, 110, offsetof(StatusHeaderFooterRecord, pagePosition)},
    {kFlagString, kItemHFFuncSelectString, kItemHFStrPosi, offsetof(StatusHeaderFooterRecord, stringPosition)},
};

uint32_t Field(const void* record, size_t offset) { return GetStatusU32(record, offset); }
// Only an answer of exactly 1 counts; any other result of the validity call refuses.
bool Accepted(SettingsContext* context, uint16_t item, uint32_t value) {
  return IsItemValueValid(item, value, context) == 1;
}
bool InRange(SettingsContext* context, uint16_t item, uint32_t value) {
  return IsNumericValueValid(item, value, context) == 1;
}
// Checks the value against the item's own value list; the context plays no part.
bool Listed(uint16_t item, uint32_t value) { return IsValueAllowedForItem(item, value) != 0; }
bool IsOn(SettingsContext* context, uint16_t item) { return GetItemValue(context, item) != 0; }
bool Holds(SettingsContext* context, uint16_t item, uint32_t value) {
  // The item value is cut to 32 bits before the comparison, so only its low 32 bits must match the
  // record.
  return static_cast<uint32_t>(GetItemValue(context, item)) == value;
}

std::string HeaderText(const void* record) {
  return StatusFieldText(record, offsetof(StatusHeaderFooterRecord, text), 33);
}
std::string HeaderFont(const void* record) {
  return StatusFieldText(record, offsetof(StatusHeaderFooterRecord, fontName),
                         sizeof(StatusHeaderFooterRecord::fontName));
}
// Field 0 is the record version.
bool HasOrder(SettingsContext* context, const void* record) {
  return Field(record, 0) >= kOrderMinVersion && IsCapsOffered(context, CAPS_HEADERFOOTERORDER);
}

std::string CopyProtectText(const void* record) {
  return StatusFieldText(record, offsetof(StatusCopyProtectRecord, text), sizeof(StatusCopyProtectRecord::text));
}
std::string CopyProtectFont(const void* record) {
  return StatusFieldText(record, offsetof(StatusCopyProtectRecord, fontName),
                         sizeof(StatusCopyProtectRecord::fontName));
}

// Step 4 of the copy protection: text, font and placement.
bool CheckCopyProtectText(SettingsContext* context, const void* record) {
  // Every check runs before anything is written, so a refusal leaves the items as they were.
  std::string text = CopyProtectText(record);
  if (text.size() > kCpTextChars) return false;
  if (HasControlBytes(text) != 0) {
    SetApiLastError(context, kApiErrorBadChar);
    return false;
  }
  std::string font = CopyProtectFont(record);
  // An empty font name is refused without a last error; a font that is not installed sets
  // kApiErrorFontMissing.
  if (font.empty()) return false;
  if (!IsFontOfNameInstalled(context, font)) {
    SetApiLastError(context, kApiErrorFontMissing);
    return false;
  }
  // The point size is checked against the item's numeric range, the style against its value list.
  if (!InRange(context, kItemCopyProtectFontPoint, Field(record, offsetof(StatusCopyProtectRecord, fontPoint)))) return false;
  if (!Accepted(context, kItemCopyProtectFontStyle, Field(record, offsetof(StatusCopyProtectRecord, fontStyle)))) return false;
  uint32_t position = Field(record, offsetof(StatusCopyProtectRecord, position));
  // A position the item accepts needs nothing more here. A position it refuses passes only as 64,
  // and then the line pitch must be in range and reverse must be 0 or 1.
  if (!Accepted(context, kItemCopyProtectPosi, position)) {
    if (position != kPositionRepeated) return false;
    if (!InRange(context, kItemCopyProtectLinePitch, Field(record, offsetof(StatusCopyProtectRecord, linePitch)))) return false;
    if (Field(record, offsetof(StatusCopyProtectRecord, reverse)) > 1) return false;
  }
  // The angle is checked only for centre or repeated placement. For other placements Set writes 0
  // and Verify ignores the field.
  if ((position == kPositionRepeated || position == kPositionCentre) &&
      !InRange(context, kItemCopyProtectAngle, Field(record, offsetof(StatusCopyProtectRecord, angle)))) {
    return false;
  }
  uint32_t outline = Field(record, offsetof(StatusCopyProtectRecord, background));
  return outline == kOutlineNone || outline == kOutlineOn || outline == kOutlineWhite;
}

}  // namespace

// changedItems and mode are ignored.
int32_t SetHeaderFooterStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  if (SetRecordVersion(context, statusId, record) == 0) return -1;
  const uint8_t* marginNode = FindItemControlNode(kItemFuncSelectMargin, context);
  // Set refuses while the second condition of the margin item's control node holds. That margin
  // item is switched on below whenever any part is on.
  if (marginNode != nullptr && IsOptionSecondConditionTrue(marginNode, 0, context) == 1) return -1;
  // Only the three known parts stay; the caller sees its structure so.
  uint32_t flags = Field(record, offsetof(StatusHeaderFooterRecord, flags)) & kFlagsKept;
  // The masked flags are written back into the caller's record before any check. A refused call
  // still leaves the extra bits cleared.
  StoreU32(static_cast<uint8_t*>(const_cast<void*>(record)), offsetof(StatusHeaderFooterRecord, flags), flags);
  std::string text = HeaderText(record);
  // All validation runs before the write loop, so a refusal writes no item. Each part's position
  // and form values must be listed by its own position item and by the next item id.
  for (const HeaderPart& part : kHeaderParts) {
    if ((flags & part.flag) == 0) continue;
    if (!Listed(part.position, Field(record, part.positionAt)) ||
        !Listed(static_cast<uint16_t>(part.position + 1), Field(record, part.positionAt + 4))) {
      return -1;
    }
  }
  if ((flags & kFlagString) != 0) {
    if (HasControlBytes(text) != 0) {
      SetApiLastError(context, kApiErrorBadChar);
      return -1;
    }
    // The text form with empty text is refused without a last error; other forms allow empty text.
    if (Field(record, offsetof(StatusHeaderFooterRecord, stringForm)) == kStringFormText && text.empty()) return -1;
  }
  // Computed once, so the check and the write below agree.
  bool order = HasOrder(context, record);
  // Font, point and order are checked only when at least one part is on. Unlike copy protection,
  // the point size here is tested against the value list.
  if (flags != 0) {
    std::string font = HeaderFont(record);
    if (font.empty()) return -1;
    if (!IsFontOfNameInstalled(context, font)) {
      SetApiLastError(context, kApiErrorFontMissing);
      return -1;
    }
    if (!Accepted(context, kItemHFFontPoint, Field(record, offsetof(StatusHeaderFooterRecord, fontPoint)))) return -1;
    if (order && !Accepted(context, kItemHFFuncSelectOrder, Field(record, offsetof(StatusHeaderFooterRecord, order)))) {
      return -1;
    }
  }
  // Every part's select item is written, 0 or 1, so a part missing from the flags is switched off.
  // Its position, form and text stay as they were.
  for (const HeaderPart& part : kHeaderParts) {
    bool on = (flags & part.flag) != 0;
    SetItemValue(context, part.select, on ? 1 : 0);
    if (!on) continue;
    SetItemValue(context, part.position, Field(record, part.positionAt));
    SetItemValue(context, static_cast<uint16_t>(part.position + 1), Field(record, part.positionAt + 4));
    // Other string forms leave the stored header text unchanged.
    if (part.flag == kFlagString && Field(record, part.positionAt + 4) == kStringFormText) {
      SetItemAnsiText(context, kItemHFString, text);
    }
  }
  // When all flags are 0, only the three select items change. The margin function, font and order
  // are left as they were.
  if (flags != 0) {
    SetItemValue(context, kItemFuncSelectMargin, 1);
    SetItemAnsiText(context, kItemHFFontName, HeaderFont(record));
    SetItemValue(context, kItemHFFontPoint, Field(record, offsetof(StatusHeaderFooterRecord, fontPoint)));
    if (order) SetItemValue(context, kItemHFFuncSelectOrder, Field(record, offsetof(StatusHeaderFooterRecord, order)));
  }
  return 1;
}

// Mirrors Set: same flag mask, same per-part items and same order condition.
int32_t VerifyHeaderFooterStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t flags = Field(record, offsetof(StatusHeaderFooterRecord, flags)) & kFlagsKept;
  for (const HeaderPart& part : kHeaderParts) {
    bool on = (flags & part.flag) != 0;
    // Each select item must be on exactly when its flag is set. A part switched on in the item but
    // absent from the flags fails.
    if (IsOn(context, part.select) != on) return -1;
    if (!on) continue;
    if (!Holds(context, part.position, Field(record, part.positionAt)) ||
        !Holds(context, static_cast<uint16_t>(part.position + 1), Field(record, part.positionAt + 4))) {
      return -1;
    }
    if (part.flag == kFlagString && Field(record, part.positionAt + 4) == kStringFormText &&
        GetItemAnsiText(context, kItemHFString) != HeaderText(record)) {
      return -1;
    }
  }
  // With no part on, font, point and order are not compared.
  if (flags == 0) return 1;
  if (GetItemAnsiText(context, kItemHFFontName) != HeaderFont(record)) return -1;
  if (!Holds(context, kItemHFFontPoint, Field(record, offsetof(StatusHeaderFooterRecord, fontPoint)))) return -1;
  if (HasOrder(context, record) &&
      !Holds(context, kItemHFFuncSelectOrder, Field(record, offsetof(StatusHeaderFooterRecord, order)))) {
    return -1;
  }
  return 1;
}

// statusId, changedItems and mode are ignored.
int32_t SetCopyProtectStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  uint32_t mode = Field(record, offsetof(StatusCopyProtectRecord, mode));
  // Without the copy-protect item, mode 0 does not stop here. It goes on and is refused at the
  // mode check below.
  if (FindItem(context, kItemCopyProtect) != nullptr && mode == kModeOff) {
    SetItemValue(context, kItemCopyProtect, 0);
    return 1;
  }
  // The item is switched on before the mode and values are checked.
  SetItemValue(context, kItemCopyProtect, 1);
  if (mode == kModeGuard) {
    SetItemValue(context, kItemCopyProtectCopyGuard, 1);
    // Copy guard alone stores empty text, which is what Verify expects for mode 1.
    SetItemAnsiText(context, kItemCopyProtectChar, "");
    return 1;
  }
  // Other modes are refused.
  if (mode != kModePattern && mode != kModePatternGuard) return -1;
  uint32_t tileMask = Field(record, offsetof(StatusCopyProtectRecord, tileMask));
  // Colour, density, tile mask and switch pattern belong to mode 2 only. A tile mask of 0 means no
  // mask and is not checked.
  if (mode == kModePattern) {
    if (!Accepted(context, kItemCopyProtectColor, Field(record, offsetof(StatusCopyProtectRecord, colour))) ||
        !Accepted(context, kItemCopyProtectDensity, Field(record, offsetof(StatusCopyProtectRecord, density))) ||
        (tileMask != 0 && !Accepted(context, kItemCopyProtectTileMask, tileMask)) ||
        Field(record, offsetof(StatusCopyProtectRecord, switchPattern)) > 1) {
      return -1;
    }
  }
  // The text, font and placement rules apply to both pattern modes.
  if (!CheckCopyProtectText(context, record)) return -1;

  auto put = [&](uint16_t item, size_t offset) { SetItemValue(context, item, Field(record, offset)); };
  uint32_t outline = Field(record, offsetof(StatusCopyProtectRecord, background));
  uint32_t position = Field(record, offsetof(StatusCopyProtectRecord, position));
  // Written for both pattern modes, so setting mode 2 after mode 3 clears the copy guard.
  SetItemValue(context, kItemCopyProtectCopyGuard, mode == kModePatternGuard ? 1 : 0);
  if (mode == kModePattern) {
    put(kItemCopyProtectColor, offsetof(StatusCopyProtectRecord, colour));
    put(kItemCopyProtectDensity, offsetof(StatusCopyProtectRecord, density));
    SetItemValue(context, kItemCopyProtectMaskOn, tileMask != 0 ? 1 : 0);
    if (tileMask != 0) SetItemValue(context, kItemCopyProtectTileMask, tileMask);
    put(kItemCpSwitchPattern, offsetof(StatusCopyProtectRecord, switchPattern));
    // A background of 255 is acted on only in mode 2; in mode 3 it writes neither item.
    if (outline == kOutlineWhite) {
      SetItemValue(context, kItemCpWhiteBackground, 1);
      SetItemValue(context, kItemCopyProtectOutline, 0);
    }
  }
  // Repeated placement switches repeat on and stores reverse and pitch, leaving the position item
  // alone. Any other placement stores the position and switches repeat off.
  if (position == kPositionRepeated) {
    SetItemValue(context, kItemCopyProtectRepeat, 1);
    put(kItemCopyProtectReverse, offsetof(StatusCopyProtectRecord, reverse));
    put(kItemCopyProtectLinePitch, offsetof(StatusCopyProtectRecord, linePitch));
  } else {
    SetItemValue(context, kItemCopyProtectPosi, position);
    SetItemValue(context, kItemCopyProtectRepeat, 0);
  }
  bool angled = position == kPositionRepeated || position == kPositionCentre;
  SetItemValue(context, kItemCopyProtectAngle, angled ? Field(record, offsetof(StatusCopyProtectRecord, angle)) : 0);
  if (outline == kOutlineOn) {
    SetItemValue(context, kItemCopyProtectOutline, 1);
    SetItemValue(context, kItemCpWhiteBackground, 0);
  } else if (outline == kOutlineNone) {
    SetItemValue(context, kItemCopyProtectOutline, 0);
    SetItemValue(context, kItemCpWhiteBackground, 0);
  }
  SetItemAnsiText(context, kItemCopyProtectChar, CopyProtectText(record));
  SetItemAnsiText(context, kItemCopyProtectFontName, CopyProtectFont(record));
  put(kItemCopyProtectFontPoint, offsetof(StatusCopyProtectRecord, fontPoint));
  put(kItemCopyProtectFontStyle, offsetof(StatusCopyProtectRecord, fontStyle));
  return 1;
}

// statusId, changedItems and mode are ignored.
int32_t VerifyCopyProtectStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  // The missing item fails here even for mode 0, which Set does not refuse.
  if (FindItem(context, kItemCopyProtect) == nullptr) return -1;
  uint32_t mode = Field(record, offsetof(StatusCopyProtectRecord, mode));
  // Mode 0 answers 1 without reading the item's value.
  if (mode == kModeOff) return 1;
  if (!IsOn(context, kItemCopyProtect)) return -1;
  if (mode == kModeGuard) return IsOn(context, kItemCopyProtectCopyGuard) && GetItemAnsiText(context, kItemCopyProtectChar).empty() ? 1 : -1;
  // Unknown modes answer 1 here, though Set refuses them.
  if (mode != kModePattern && mode != kModePatternGuard) return 1;
  if (mode == kModePatternGuard && !IsOn(context, kItemCopyProtectCopyGuard)) return -1;
  // Both pattern modes store the record's text, so the held text must be non-empty. It is compared
  // with the record at the end.
  std::string held = GetItemAnsiText(context, kItemCopyProtectChar);
  if (held.empty()) return -1;
  uint32_t outline = Field(record, offsetof(StatusCopyProtectRecord, background));
  uint32_t position = Field(record, offsetof(StatusCopyProtectRecord, position));
  if (mode == kModePattern) {
    uint32_t tileMask = Field(record, offsetof(StatusCopyProtectRecord, tileMask));
    if (!Holds(context, kItemCopyProtectColor, Field(record, offsetof(StatusCopyProtectRecord, colour))) ||
        !Holds(context, kItemCopyProtectDensity, Field(record, offsetof(StatusCopyProtectRecord, density))) ||
        !Holds(context, kItemCpSwitchPattern, Field(record, offsetof(StatusCopyProtectRecord, switchPattern)))) {
      return -1;
    }
    // A non-zero mask must be held by the mask item. A zero mask needs the mask switch to be off.
    if (tileMask != 0 ? !Holds(context, kItemCopyProtectTileMask, tileMask) : IsOn(context, kItemCopyProtectMaskOn)) {
      return -1;
    }
    // The white background is compared only in mode 2, the only mode that writes it.
    if (outline == kOutlineWhite && !IsOn(context, kItemCpWhiteBackground)) return -1;
  }
  if (position == kPositionRepeated) {
    if (!IsOn(context, kItemCopyProtectRepeat) ||
        !Holds(context, kItemCopyProtectReverse, Field(record, offsetof(StatusCopyProtectRecord, reverse))) ||
        !Holds(context, kItemCopyProtectLinePitch, Field(record, offsetof(StatusCopyProtectRecord, linePitch)))) {
      return -1;
    }
  } else if (!Holds(context, kItemCopyProtectPosi, position)) {
    return -1;
  }
  if ((position == kPositionRepeated || position == kPositionCentre) &&
      !Holds(context, kItemCopyProtectAngle, Field(record, offsetof(StatusCopyProtectRecord, angle)))) {
    return -1;
  }
  // Background values 3 and 0 fix both the outline and the white-background items. A value of 255
  // is checked only above.
  if (outline == kOutlineOn && (IsOn(context, kItemCpWhiteBackground) || !IsOn(context, kItemCopyProtectOutline))) return -1;
  if (outline == kOutlineNone && (IsOn(context, kItemCpWhiteBackground) || IsOn(context, kItemCopyProtectOutline))) return -1;
  if (held != CopyProtectText(record) || GetItemAnsiText(context, kItemCopyProtectFontName) != CopyProtectFont(record) ||
      !Holds(context, kItemCopyProtectFontPoint, Field(record, offsetof(StatusCopyProtectRecord, fontPoint))) ||
      !Holds(context, kItemCopyProtectFontStyle, Field(record, offsetof(StatusCopyProtectRecord, fontStyle)))) {
    return -1;
  }
  return 1;
}
