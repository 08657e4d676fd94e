// The font-text method: font description and record, character codes,
// character boxes and glyph outlines.
#include "gr64/text/font_text.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "gr64/text/glyph_walk.h"
#include "gr64/draw/path_records.h"
#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/device/text_convert.h"
#include "gr64/text/text_math.h"
#include "win/kernel.h"

namespace {

// fsType bits of fonts that must not be named to the printer.
constexpr USHORT kFsTypeRestricted = 0x4;
// Before the newer systems, bit 0x8 marks a font as restricted as well as bit 0x4; ChooseFontKind
// picks one of the two masks by the system's major version.
constexpr USHORT kFsTypeRestrictedEarlier = 0x4 | 0x8;
// The first operating-system major version whose fonts follow the newer
// naming rules.
constexpr DWORD kNewerSystemMajor = 6;
// A print method of this value is one of the three conditions under which MakesTempFonts answers
// true.
constexpr uint32_t kPrintMethodFive = 5;
// The scale the angle and mirror tests put the transform through.
constexpr int32_t kAngleScale = 5000;
constexpr int kFullTurn = 360;

// Names are converted from at most this many UTF-16 units.
constexpr uint32_t kNameUnits = 128;
// The room an EUDC suffix ("_" and eight hex digits) and the terminator need.
constexpr size_t kEudcSuffixRoom = 10;

// The private-use area whose characters come from the EUDC font.
constexpr WCHAR kEudcFirst = 0xE000;
constexpr WCHAR kEudcLast = 0xF8FF;
constexpr char kEudcName[] = "EUDC";
// "外字" (the EUDC font's own family name).
constexpr std::u16string_view kEudcWord = u"\u5916\u5B57";
// Fullwidth "DFG" in Shift-JIS: fonts of this family are sent as glyphs.
constexpr char kFullwidthDfg[] = "\x82\x63\x82\x65\x82\x66";
// Only these two spellings are found, so a name holding ".Tmp" does not count as a temporary name.
constexpr std::u16string_view kTempLower = u".tmp";
constexpr std::u16string_view kTempUpper = u".TMP";
constexpr std::u16string_view kTripleUnderscore = u"___";

// The shift applied to ascent × SinDegrees and ascent × CosDegrees in WriteFontTextBox, which
// brings the product back to pixels at the scale those values are taken to have.
constexpr int kSineShift = 14;
// RECTFX bounds are 28.4 fixed-point values, so shifting by 4 gives whole pixels: 40 (2.5 pixels)
// gives 2, and -40 gives -3 because the shift rounds down.
constexpr int kFixShift = 4;
// The value of pdev->fontRecordCurrent while the last font record sent still matches the PDEV's
// lastFontId and lastGlyphMode.
constexpr uint16_t kFontRecordCurrent = 1;

// A name of the IFIMETRICS: its UTF-16 text and its multibyte form.
struct FontName {
  // A view into the IFIMETRICS, which must outlive it.
  std::u16string_view wide;
  // Points at a name buffer of the FontDescription, filled by ConvertName.
  char* bytes;
};

// The UTF-16 name at byte offset `at` of the metrics, cut at its
// terminator or at the end of the metrics; empty when it lies outside.
std::u16string_view IfiName(const IFIMETRICS* metrics, PTRDIFF at) {
  // Offsets inside the fixed IFIMETRICS header or at or past cjThis give an empty name, so a bad
  // offset never reads outside the metrics.
  if (at < static_cast<PTRDIFF>(sizeof(IFIMETRICS)) || static_cast<uint64_t>(at) >= metrics->cjThis) return {};
  const auto* text = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(metrics) + at);
  // Only whole units before cjThis are scanned: with cjThis 300 and the name at 290, at most 5
  // units are read even without a terminator.
  const size_t limit = (metrics->cjThis - static_cast<size_t>(at)) / sizeof(char16_t);
  size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return {text, n};
}

// The multibyte form of at most 128 units of the name, zero-terminated.
void ConvertName(std::u16string_view wide, char* out) {
  // The conversion is given a byte count, two per unit, so a name of 200 units converts only its
  // first 128.
  const uint32_t units = wide.size() < kNameUnits ? static_cast<uint32_t>(wide.size()) : kNameUnits;
  const uint32_t n = ConvertUnicodeToMultiByte(reinterpret_cast<BYTE*>(out), reinterpret_cast<const WCHAR*>(wide.data()),
                                               units * 2, kConvertDeviceText);
  // When the conversion fills the whole buffer, its last byte is overwritten so the name is always
  // terminated.
  out[n < kFontNameBuffer ? n : kFontNameBuffer - 1] = 0;
}

bool Contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != std::u16string_view::npos; }

bool HasTempName(std::u16string_view name) { return Contains(name, kTempLower) || Contains(name, kTempUpper); }

bool IsDigitsOnly(const char* name) {
  // An empty name is not digits-only, so an empty family name does not by itself force glyphs.
  if (name[0] == 0) return false;
  for (const char* p = name; *p != 0; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

bool MakesTempFonts(const TplxPdev* pdev) {
  return pdev->printMethod == kPrintMethodFive || pdev->apiUse != 0 || pdev->settingsBlockWanted != 0;
}

// Rules 3 to 5 of the font kind on one name.
uint8_t ApplyNameRules(const TplxPdev* pdev, const FontName& name, uint8_t kind) {
  // An exact match with the multibyte name: with the EUDC switch on the font is sent as glyphs,
  // and with it off a glyphs kind is lowered to by-code.
  if (std::strcmp(name.bytes, kEudcName) == 0) {
    if (pdev->eudcSwitch != 0) {
      kind = kFontKindGlyphs;
    } else if (kind == kFontKindGlyphs) {
      kind = kFontKindByCode;
    }
  }
  // Only the name's start is compared, without the terminator, so any name beginning with these
  // six bytes is sent as glyphs.
  if (kind != kFontKindGlyphs && std::strncmp(name.bytes, kFullwidthDfg, sizeof kFullwidthDfg - 1) == 0) {
    kind = kFontKindGlyphs;
  }
  // The EUDC family word may appear anywhere in the UTF-16 name, but counts only with the EUDC
  // switch on.
  if (pdev->eudcSwitch != 0 && Contains(name.wide, kEudcWord)) kind = kFontKindGlyphs;
  return kind;
}

// The font kind of the string: whether the printer may draw it by code.
uint8_t ChooseFontKind(const TplxPdev* pdev, const STROBJ* string, const IFIMETRICS* metrics,
                       const XFORML* transform, const FontName& family, const FontName& face) {
  // The rules apply in order, and later ones can overrule earlier ones: fsType, mirroring, the
  // family-name rules, the temporary-name and digit rules, the face-name rules, and last
  // glyph-index text.
  const bool newer = pdev->osVersion.dwMajorVersion >= kNewerSystemMajor;
  const USHORT restricted = newer ? kFsTypeRestricted : kFsTypeRestrictedEarlier;
  uint8_t kind = (metrics->fsType & restricted) != 0 ? kFontKindGlyphs : kFontKindByCode;
  if (IsMirroredFont(transform)) kind = kFontKindGlyphs;
  kind = ApplyNameRules(pdev, family, kind);
  if (kind != kFontKindGlyphs) {
    if (newer) {
      // On newer systems, a family name with a temporary marker or "___", or made only of ASCII
      // digits, is sent as glyphs whatever the print method. Older systems test only the temporary
      // marker, and only when MakesTempFonts holds.
      if (HasTempName(family.wide) || Contains(family.wide, kTripleUnderscore) || IsDigitsOnly(family.bytes)) {
        kind = kFontKindGlyphs;
      }
    } else if (MakesTempFonts(pdev) && HasTempName(family.wide)) {
      kind = kFontKindGlyphs;
    }
  }
  kind = ApplyNameRules(pdev, face, kind);
  if (MakesTempFonts(pdev) && kind != kFontKindGlyphs && HasTempName(face.wide)) kind = kFontKindGlyphs;
  // Glyph-index text carries no character codes the printer could use, so it is always sent as
  // glyphs, after every other rule.
  if ((string->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0) kind = kFontKindGlyphs;
  return kind;
}

bool HasEudcCharacter(const STROBJ* string) {
  // A string without its original Unicode text never counts as holding EUDC characters.
  if (string->pwszOrg == nullptr) return false;
  for (ULONG i = 0; i < string->cGlyphs; ++i) {
    if (string->pwszOrg[i] >= kEudcFirst && string->pwszOrg[i] <= kEudcLast) return true;
  }
  return false;
}

// Appends "_" and the font's id in lowercase hex, cutting the name where
// the suffix would not fit.
void AppendFontId(char* name, ULONG id) {
  // The cap leaves kEudcSuffixRoom bytes, so the underscore, up to eight hex digits and the
  // terminator always fit. An id of 0x1F appends "_1f".
  size_t n = strnlen(name, kFontNameBuffer - 1);
  if (n > kFontNameBuffer - kEudcSuffixRoom) n = kFontNameBuffer - kEudcSuffixRoom;
  std::snprintf(name + n, kFontNameBuffer - n, "_%x", static_cast<unsigned>(id));
}

bool FitsInt16(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Record 0x52 with one advance: a fixed-pitch string.
BOOL WriteFixedPitchCodes(TplxPdev* pdev, STROBJ* string) {
  // The whole string gets one advance, and the codes start at the background rectangle's top-left
  // corner.
  const int64_t advance = FixedAdvance(string);
  if (!FitsInt16(advance)) return FALSE;
  const int16_t one = static_cast<int16_t>(advance);
  // A single-glyph string is flagged as one code a character.
  const uint8_t flags = string->cGlyphs == 1 ? kCodesPerCharacter : 0;
  return EmitCharacterCodesRecord(&pdev->stream, &string->rclBkGround, string->rclBkGround.left,
                                  string->rclBkGround.top, &one, 1, string->pwszOrg, string->cGlyphs,
                                  flags) != nullptr
             ? TRUE
             : FALSE;
}

// The advances along the text direction of glyphs on one baseline; false
// when a glyph leaves the baseline or an advance does not fit 16 bits.
bool BaselineAdvances(const POINTL* positions, uint32_t count, bool horizontal, int16_t* advances) {
  // Advances are the differences between neighbouring positions. For horizontal glyphs at x 100,
  // 112 and 130 on y 50, the advances are 12, 18 and 0.
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const POINTL& a = positions[i];
    const POINTL& b = positions[i + 1];
    const int64_t along = horizontal ? int64_t{b.x} - a.x : int64_t{b.y} - a.y;
    const bool sameLine = horizontal ? a.y == b.y : a.x == b.x;
    if (!sameLine || !FitsInt16(along)) return false;
    advances[i] = static_cast<int16_t>(along);
  }
  // The last glyph has no neighbour, so its advance is written as 0.
  if (count > 0) advances[count - 1] = 0;
  return true;
}

}  // namespace

bool IsMirroredFont(const XFORML* transform) {
  const int32_t m11 = ScaleByFloat(transform->eM11, kAngleScale);
  const int32_t m22 = ScaleByFloat(transform->eM22, kAngleScale);
  // A zero element of either sign, after scaling, means the font is not mirrored.
  return (m11 < 0 && m22 > 0) || (m11 > 0 && m22 < 0);
}

void DescribeFont(const STROBJ* string, const FONTOBJ* font, const IFIMETRICS* metrics, const XFORML* transform,
                  const EmMetrics* em, FontDescription* description) {
  FontDescription& d = *description;
  // Zeroing first leaves the font kind 0 and every field the function does not set cleared.
  std::memset(&d, 0, sizeof d);
  d.italicSimulation = (font->flFontType & FO_SIM_ITALIC) != 0 ? 1 : 0;
  d.boldSimulation = (font->flFontType & FO_SIM_BOLD) != 0 ? 1 : 0;
  // The bold-simulation value is written into both of these fields.
  d.boldAgain = d.boldSimulation;
  d.vertical = (string->flAccel & SO_VERTICAL) != 0 ? 1 : 0;
  d.weight = metrics->usWinWeight;
  d.charset = metrics->jWinCharSet;
  d.pitchAndFamily = metrics->jWinPitchAndFamily;
  d.defaultChar = metrics->wcDefaultChar;
  d.emWidth = em->width;
  d.emHeight = em->height;
  d.internalLeading = em->internalLeading;

  const int a = GetTextAngle(static_cast<int16_t>(ScaleByFloat(transform->eM11, kAngleScale)),
                             static_cast<int16_t>(ScaleByFloat(transform->eM12, kAngleScale)));
  // The angle is turned into the range 0 to 360 the other way round: 90 becomes 270, -30 becomes
  // 30, and 0 stays 0.
  d.angle = static_cast<uint16_t>(a > 0 ? kFullTurn - a : -a);

  const FontName family{IfiName(metrics, metrics->dpwszFamilyName), d.familyName};
  const FontName face{IfiName(metrics, metrics->dpwszFaceName), d.faceName};
  ConvertName(family.wide, d.familyName);
  ConvertName(face.wide, d.faceName);
  d.glyphMode = (string->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0 ? kGlyphModeIndex : kGlyphModeCharacters;
}

BOOL WriteFontText(TplxPdev* pdev, STROBJ* string, FONTOBJ* font, IFIMETRICS* metrics, const XFORML* transform,
                   const EmMetrics* em, FontDescription* description) {
  // Any null argument fails before the PDEV's font state is touched.
  if (pdev == nullptr || string == nullptr || font == nullptr || metrics == nullptr || transform == nullptr ||
      em == nullptr || description == nullptr) {
    return FALSE;
  }
  DescribeFont(string, font, metrics, transform, em, description);
  FontDescription& d = *description;
  // The name views are built again here, pointing at the description's converted names, because
  // ChooseFontKind tests both the UTF-16 and the multibyte forms.
  const FontName family{IfiName(metrics, metrics->dpwszFamilyName), d.familyName};
  const FontName face{IfiName(metrics, metrics->dpwszFaceName), d.faceName};
  d.kind = ChooseFontKind(pdev, string, metrics, transform, family, face);

  // Characters of the EUDC font are the printer's to hold only for this
  // string: the font is named after its id and sent again next time.
  bool eudc = false;
  // Private-use characters in the string force glyphs only while the EUDC switch is on.
  if (pdev->eudcSwitch != 0) {
    const bool eudcCharacters = HasEudcCharacter(string);
    if (eudcCharacters) d.kind = kFontKindGlyphs;
    const bool eudcFont = std::strcmp(d.familyName, kEudcName) == 0 || std::strcmp(d.faceName, kEudcName) == 0;
    eudc = (eudcCharacters || eudcFont) && d.kind == kFontKindGlyphs;
  }
  // The EUDC font record is always written, under names suffixed with the font's id, and the
  // cleared flag makes the next string write its record again even for the same font.
  if (eudc) {
    AppendFontId(d.familyName, font->iUniq);
    AppendFontId(d.faceName, font->iUniq);
    if (EmitFontRecord(&pdev->stream, &d) == nullptr) return FALSE;
    pdev->fontRecordCurrent = 0;
    return TRUE;
  }
  // The record is skipped only when the last record is still marked current, and both the font id
  // and the glyph mode match it.
  if (pdev->fontRecordCurrent != 0 && pdev->lastFontId == font->iUniq && pdev->lastGlyphMode == d.glyphMode) {
    return TRUE;
  }
  if (EmitFontRecord(&pdev->stream, &d) == nullptr) return FALSE;
  pdev->lastFontId = font->iUniq;
  pdev->lastGlyphMode = d.glyphMode;
  pdev->fontRecordCurrent = kFontRecordCurrent;
  return TRUE;
}

BOOL WriteFontTextCodes(TplxPdev* pdev, FONTOBJ* /*font*/, STROBJ* string, const EmMetrics* em, int32_t ascent,
                        const FontDescription* description) {
  // A string with no glyphs succeeds without writing anything.
  if (pdev == nullptr || string == nullptr || em == nullptr || description == nullptr) return FALSE;
  if (string->cGlyphs == 0) return TRUE;
  // Record 0x52 carries its counts in 16 bits, so longer strings go to the box path.
  const bool codesFit = string->cGlyphs <= UINT16_MAX;
  if (codesFit && IsFixedPitch(string)) return WriteFixedPitchCodes(pdev, string);
  const bool horizontal = (string->flAccel & SO_HORIZONTAL) != 0;
  const bool vertical = (string->flAccel & SO_VERTICAL) != 0;
  // Rotated strings, over-long strings and strings flagged neither horizontal nor vertical get one
  // box a character.
  if (!codesFit || description->angle != 0 || !(horizontal || vertical)) {
    return WriteFontTextBox(pdev, string, em, ascent, description, nullptr, 0);
  }

  // A single pool block holds every position and then every advance. Because cGlyphs is at most
  // 65,535 here, the product stays small, and it is computed in 64 bits anyway.
  const uint64_t bytes = uint64_t{string->cGlyphs} * (sizeof(POINTL) + sizeof(int16_t));
  auto* block = static_cast<BYTE*>(PoolAlloc(pdev->pool, static_cast<size_t>(bytes)));
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  auto* positions = reinterpret_cast<POINTL*>(block);
  // The advances follow the 8-byte POINTLs, so they are suitably aligned for int16_t.
  auto* advances = reinterpret_cast<int16_t*>(block + uint64_t{string->cGlyphs} * sizeof(POINTL));
  GlyphWalk walk{};
  StartGlyphWalk(&walk, string);
  uint32_t count = 0;
  GLYPHPOS* glyph = nullptr;
  ULONG index = 0;
  while (NextGlyph(&walk, &glyph, &index)) positions[count++] = glyph->ptl;

  BOOL ok = FALSE;
  if (BaselineAdvances(positions, count, horizontal, advances)) {
    int32_t x = string->rclBkGround.left;
    int32_t y = string->rclBkGround.top;
    if (count > 0) {
      x = positions[0].x;
      // The codes start at the top of the first glyph's cell: a baseline at y 500 with ascent 40
      // gives y 460. With no glyphs, the background rectangle's corner is kept.
      y = static_cast<int32_t>(int64_t{positions[0].y} - ascent);
    }
    ok = EmitCharacterCodesRecord(&pdev->stream, &string->rclBkGround, x, y, advances, count, string->pwszOrg,
                                  count, kCodesPerCharacter) != nullptr
             ? TRUE
             : FALSE;
  } else {
    // The positions already collected are passed on, so the string is not walked a second time.
    ok = WriteFontTextBox(pdev, string, em, ascent, description, positions, count);
  }
  // The block is freed on both paths, whatever the result.
  PoolFree(pdev->pool, block);
  return ok;
}

BOOL WriteFontTextBox(TplxPdev* pdev, STROBJ* string, const EmMetrics* em, int32_t ascent,
                      const FontDescription* description, const POINTL* positions, uint32_t count) {
  if (pdev == nullptr || string == nullptr || em == nullptr || description == nullptr) return FALSE;
  // The cell's top is the baseline point moved back by the ascent along the text angle. At angle
  // 0, dx is 0 and dy is the whole ascent.
  const int64_t dx = (int64_t{ascent} * SinDegrees(description->angle)) >> kSineShift;
  const int64_t dy = (int64_t{ascent} * CosDegrees(description->angle)) >> kSineShift;
  auto writeOne = [&](const POINTL& at, ULONG index) {
    const auto x = static_cast<int32_t>(at.x - dx);
    const auto y = static_cast<int32_t>(at.y - dy);
    // The sums are widened to 64 bits before they are narrowed back to LONG.
    const RECTL box{x, y, static_cast<LONG>(int64_t{x} + em->width), static_cast<LONG>(int64_t{y} + em->height)};
    return EmitTextBoxRecord(&pdev->stream, &box, x, y, CharacterAt(string, index)) != nullptr;
  };
  // With collected positions, the loop counter serves as the character index passed to
  // CharacterAt.
  if (positions != nullptr) {
    for (uint32_t i = 0; i < count; ++i) {
      if (!writeOne(positions[i], i)) return FALSE;
    }
    return TRUE;
  }
  GlyphWalk walk{};
  StartGlyphWalk(&walk, string);
  GLYPHPOS* glyph = nullptr;
  ULONG index = 0;
  while (NextGlyph(&walk, &glyph, &index)) {
    if (!writeOne(glyph->ptl, index)) return FALSE;
  }
  return TRUE;
}

BOOL WriteFontTextPoints(TplxPdev* pdev, FONTOBJ* font, STROBJ* string) {
  if (pdev == nullptr || font == nullptr || string == nullptr) return FALSE;
  const bool fixed = IsFixedPitch(string);
  const bool horizontal = (string->flAccel & SO_HORIZONTAL) != 0;
  GlyphWalk walk{};
  StartGlyphWalk(&walk, string);
  GLYPHPOS* glyph = nullptr;
  ULONG index = 0;
  POINTL first{};
  while (NextGlyph(&walk, &glyph, &index)) {
    // The string's first glyph position is taken from the glyph the walk delivers with index 0.
    if (index == 0) first = glyph->ptl;
    POINTL at = glyph->ptl;
    if (fixed) {
      // Fixed pitch places each glyph from the string's first one.
      const int64_t step = FixedAdvance(string) * index;
      at = first;
      if (horizontal) {
        at.x = static_cast<LONG>(at.x + step);
      } else {
        at.y = static_cast<LONG>(at.y + step);
      }
    }
    HGLYPH handle = glyph->hg;
    GLYPHDATA* data = nullptr;
    // A glyph without an outline ends the whole string with FALSE. Records already written for
    // earlier glyphs stay in the stream.
    if (FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &handle, reinterpret_cast<PVOID*>(&data)) == 0 || data == nullptr ||
        data->gdf.ppo == nullptr) {
      return FALSE;
    }
    PATHOBJ* path = data->gdf.ppo;
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path, &bounds);
    // The box starts at the glyph's origin plus the outline's top-left offset, and spans the
    // outline's width and height, all converted from 28.4 to pixels.
    const auto x = static_cast<int32_t>(int64_t{at.x} + (bounds.xLeft >> kFixShift));
    const auto y = static_cast<int32_t>(int64_t{at.y} + (bounds.yTop >> kFixShift));
    const RECTL box{x, y, static_cast<LONG>(x + ((int64_t{bounds.xRight} - bounds.xLeft) >> kFixShift)),
                    static_cast<LONG>(y + ((int64_t{bounds.yBottom} - bounds.yTop) >> kFixShift))};
    uint32_t size = 0;
    BYTE* points = AllocPathBuffer(pdev, path->cCurves, &size);
    if (points == nullptr) return FALSE;
    uint32_t closed = 0;
    // The points are shifted by the unconverted 28.4 bounds, so they are measured from the
    // outline's top-left corner.
    const uint32_t used = CollectPathPoints(pdev, path, &closed, points, static_cast<LONG>(-int64_t{bounds.xLeft}),
                                            static_cast<LONG>(-int64_t{bounds.yTop}));
    // A glyph whose path yields no points writes no record but does not fail.
    const bool written =
        used == 0 || EmitGlyphOutlineRecord(&pdev->stream, &box, x, y, CharacterAt(string, index), points, used) !=
                         nullptr;
    // The point buffer is freed before the result is checked, so a failure does not leave it in
    // the pool.
    PoolFree(pdev->pool, points);
    if (!written) return FALSE;
  }
  return TRUE;
}
