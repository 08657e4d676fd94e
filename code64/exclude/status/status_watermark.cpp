// Watermark definition and choice status handlers.
#include "status_watermark.h"

#include <cstddef>
#include <string>
#include <vector>

#include "exclude/api/api_printer.h"
#include "exclude/api/api_settings.h"
#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "items/snapshots.h"
#include "files/settings_lists.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/value_lists.h"
#include "status_fields.h"
#include "status_get.h"
#include "exclude/support/tplx_api.h"
#include "win/strings.h"

namespace {

// Watermark items.
constexpr uint16_t kItemWmOpaque = 956;
constexpr uint16_t kItemWmUnit = 957;
constexpr uint16_t kItemWmDensity = 958;
constexpr uint16_t kItemWmEffect = 959;
constexpr uint16_t kItemWmPosi = 960;
constexpr uint16_t kItemWmStartPage = 963;
constexpr uint16_t kItemWmEndPage = 964;
constexpr uint16_t kItemWmAngle = 965;
constexpr uint16_t kItemWmFontPoint = 967;
constexpr uint16_t kItemWmColor = 968;
constexpr uint16_t kItemWmColorR = 969;
constexpr uint16_t kItemWmFontStyle = 972;
constexpr uint16_t kItemWmFontScale = 973;
constexpr uint16_t kItemWmLinePitch = 1052;
constexpr uint16_t kItemWmTextPattern = 1053;
constexpr uint16_t kItemWmTilePattern = 1054;
constexpr uint16_t kItemWmTileColor = 1055;
constexpr uint16_t kItemWmTileColorR = 1056;
constexpr uint16_t kItemWmTileDensity = 1059;
constexpr uint16_t kItemWmTileMask = 1060;
constexpr uint16_t kItemWmTileRotate = 1061;
constexpr uint16_t kItemWmSecretPattern = 1062;
constexpr uint16_t kItemWmTwoPlane = 1111;
constexpr uint16_t kItemWmOrder = 1128;

// Kinds accepted in the record's kind field. kKindSecret is also handled as a tile stamp when its
// text is not empty.
constexpr uint32_t kKindText = 1;
constexpr uint32_t kKindImage = 2;
constexpr uint32_t kKindOverlay = 3;
constexpr uint32_t kKindSecret = 128;
// A secret stamp needs API version 3 or above and a record of structure version 2 or above.
constexpr int32_t kSecretMinApi = 3;
constexpr uint32_t kSecretMinVersion = 2;
// From structure version 3, the two-plane and order flags at offsets 412 and 416 are read for text
// and image stamps.
constexpr uint32_t kTwoPlaneMinVersion = 3;
// Stamp entry number of the working stamp, used both when a definition is saved and when it is
// chosen.
constexpr uint32_t kWorkingStamp = 256;
// The only positions allowed for a text or tile stamp drawn at a non-zero angle.
constexpr uint32_t kPositionCentre = 0;
constexpr uint32_t kPositionRepeated = 64;
// Longest path-field text accepted for a secret stamp.
constexpr size_t kSecretTextChars = 32;
// Byte offsets in the id 17 record: the on/off switch and the chosen stamp.
constexpr size_t kSwitchAt = 28;
constexpr size_t kChoiceAt = 4;

// The record's texts plus flags derived from its kind. text, image and tile are each set from the
// kind, so at most one of them is true.
struct Watermark {
  uint32_t version;
  uint32_t kind;
  bool text, image, tile;
  bool twoPlane;  // two-plane printing offered for the kind
  bool order;     // the function order offered
  std::string chars, fontName, path;
};

// Every numeric field is read as a u32 at a fixed byte offset of the caller's record.
uint32_t Field(const void* record, size_t offset) { return GetStatusU32(record, offset); }
bool IsFlag(uint32_t value) { return value <= 1; }
bool Listed(uint16_t item, uint32_t value) { return IsValueAllowedForItem(item, value) != 0; }

// Whether capability `capsId`'s list holds `value`; false with `allocated`
// false when the list cannot be read into memory.
bool CapsListHolds(SettingsContext* context, uint32_t capsId, uint32_t value, bool* allocated) {
  *allocated = true;
  // A missing or empty list answers false with allocated left true.
  int32_t count = CallCapsHandler(0, context, capsId, nullptr);
  if (count <= 0) return false;
  std::vector<uint32_t> list;
  // A failed resize is the only way allocated becomes false; callers turn that into the printer
  // error.
  try {
    list.resize(static_cast<size_t>(count));
  } catch (...) {
    *allocated = false;
    return false;
  }
  int32_t filled = CallCapsHandler(0, context, capsId, list.data());
  // Scans at most the smaller of the two counts, so the second answer cannot read past the vector.
  for (int32_t i = 0; i < filled && i < count; ++i) {
    if (list[static_cast<size_t>(i)] == value) return true;
  }
  return false;
}

// Step 4: the tests of every field; false refuses (a last error set where
// the failure has its own).
bool CheckWatermark(SettingsContext* context, void* record, const Watermark& w) {
  // Text and tile stamps share the font, effect, density and angle fields.
  bool textLike = w.text || w.tile;
  if ((w.text || w.image || w.tile) && !Listed(kItemWmPosi, Field(record, 8))) return false;
  // A secret stamp without text skips the opaque flag test.
  bool opaqueKind = w.kind == kKindText || w.kind == kKindImage || w.kind == kKindOverlay || w.tile;
  if (opaqueKind && !IsFlag(Field(record, 12))) return false;
  // Offset 16, later written to kItemWmPage, must be 0 or 1 for every kind.
  if (!IsFlag(Field(record, 16))) return false;
  if (textLike) {
    if (!Listed(kItemWmFontStyle, Field(record, 20)) || !Listed(kItemWmEffect, Field(record, 24))) return false;
    if (Field(record, 32) > 100) return false;
  }
  if (w.text) {
    // A two-plane text stamp gets 0 written over its colour instead of a colour check, so
    // WriteWatermark later stores 0.
    if (w.version >= kTwoPlaneMinVersion && w.twoPlane) {
      StoreU32(static_cast<uint8_t*>(record), 28, 0);
    } else if (!Listed(kItemWmColor, Field(record, 28))) {
      return false;
    }
  }
  // A tile's colour may only be 0, 4 or 5.
  if (w.tile) {
    uint32_t colour = Field(record, 28);
    if (colour != 0 && colour != 4 && colour != 5) return false;
  }
  // Offset 36 is the point size for text and tile stamps (6 to 999) and the scale for an image (30
  // to 999).
  uint32_t point = Field(record, 36);
  if (textLike && (point < 6 || point > 999)) return false;
  if (w.image && (point < 30 || point > 999)) return false;
  if (textLike && Field(record, 40) >= 360) return false;
  if (w.text) {
    if (w.chars.empty() || w.fontName.empty()) return false;
    // A missing font sets its own last error; most other refusals here leave the last error to the
    // caller.
    if (!IsFontOfNameInstalled(context, w.fontName)) {
      SetApiLastError(context, kApiErrorFontMissing);
      return false;
    }
  }
  // Image and overlay stamps need a path that CheckFileForKind accepts for the kind; an empty path
  // counts as a bad path.
  if (w.image || w.kind == kKindOverlay) {
    if (w.path.empty() || CheckFileForKind(context, static_cast<int>(w.kind), w.path.c_str()) == 0) {
      SetApiLastError(context, kApiErrorBadPath);
      return false;
    }
  }
  if (w.kind == kKindSecret && w.path.size() > kSecretTextChars) return false;
  // A rotated text or tile stamp must be centred or repeated. Example: angle 45 with position 64
  // passes, and angle 0 skips this test.
  if (textLike && Field(record, 40) != 0) {
    uint32_t position = Field(record, 8);
    if (position != kPositionCentre && position != kPositionRepeated) return false;
  }
  // Tile fields: line pitch below 1000, density up to 100, and listed text pattern, tile pattern,
  // colour and mask.
  if (w.tile) {
    if (Field(record, 372) >= 1000 || !Listed(kItemWmTextPattern, Field(record, 376)) ||
        !Listed(kItemWmTilePattern, Field(record, 380)) || !Listed(kItemWmTileColor, Field(record, 384)) ||
        !Listed(kItemWmTileMask, Field(record, 392)) || Field(record, 388) > 100) {
      return false;
    }
  }
  if (w.kind == kKindSecret && !Listed(kItemWmSecretPattern, Field(record, 400))) return false;
  // The two-plane and order flags are tested only when capability CAPS_WATERMARK2PLANE listed this
  // kind.
  if (w.version >= kTwoPlaneMinVersion && (w.text || w.image) && w.twoPlane) {
    if (!IsFlag(Field(record, 412))) return false;
    if (w.order && !IsFlag(Field(record, 416))) return false;
  }
  return true;
}

// The red, green and blue items that follow a colour item, from the basic
// colour of its low byte.
void WriteBasicColour(SettingsContext* context, uint16_t firstItem, uint32_t colour) {
  // A colour whose low byte is above 6 has no row and leaves the red, green and blue items as they
  // were.
  const BasicColourRow* row = FindBasicColour(colour);
  if (row == nullptr) return;
  SetItemValue(context, firstItem, row->red);
  SetItemValue(context, static_cast<uint16_t>(firstItem + 1), row->green);
  SetItemValue(context, static_cast<uint16_t>(firstItem + 2), row->blue);
}

// Step 5: the definition into the stamp items.
void WriteWatermark(SettingsContext* context, const void* record, const Watermark& w) {
  // put copies a record field into an item with no check of its own, so it relies on
  // CheckWatermark having passed.
  auto put = [&](uint16_t item, size_t offset) { SetItemValue(context, item, Field(record, offset)); };
  bool textLike = w.text || w.tile;
  SetItemValue(context, kItemWmKind, w.kind);
  if (textLike) SetItemValue(context, kItemWmUnit, 0);
  if (w.text || w.image || w.tile) put(kItemWmPosi, 8);
  put(kItemWmOpaque, 12);
  put(kItemWmPage, 16);
  // The page range is always written as 1 to 1.
  SetItemValue(context, kItemWmStartPage, 1);
  SetItemValue(context, kItemWmEndPage, 1);
  if (textLike) {
    put(kItemWmFontStyle, 20);
    put(kItemWmEffect, 24);
    put(kItemWmColor, 28);
    // The colour's red, green and blue go into kItemWmColorR and the two items after it.
    WriteBasicColour(context, kItemWmColorR, Field(record, 28));
    put(kItemWmDensity, 32);
    put(kItemWmFontPoint, 36);
    put(kItemWmAngle, 40);
    SetItemAnsiText(context, kItemWmChar, w.chars);
    SetItemAnsiText(context, kItemWmFontName, w.fontName);
  }
  // For an image, offset 36 goes to the scale item instead of the point size.
  if (w.image) put(kItemWmFontScale, 36);
  // Image, overlay and secret stamps all keep the path-field text in kItemWmImage.
  if (w.image || w.kind == kKindOverlay || w.kind == kKindSecret) SetItemAnsiText(context, kItemWmImage, w.path);
  if (w.tile) {
    put(kItemWmLinePitch, 372);
    put(kItemWmTextPattern, 376);
    put(kItemWmTilePattern, 380);
    put(kItemWmTileColor, 384);
    WriteBasicColour(context, kItemWmTileColorR, Field(record, 384));
    put(kItemWmTileDensity, 388);
    put(kItemWmTileMask, 392);
    // Only bit 0 of offset 396 counts: set writes tile rotate 2, clear writes 0.
    SetItemValue(context, kItemWmTileRotate, (Field(record, 396) & 1) != 0 ? 2 : 0);
  }
  if (w.kind == kKindSecret) {
    SetItemAnsiText(context, kItemWmChar, w.chars);
    put(kItemWmSecretPattern, 400);
  }
  if (w.version >= kTwoPlaneMinVersion && (w.text || w.image) && w.twoPlane) {
    put(kItemWmTwoPlane, 412);
    if (w.order) put(kItemWmOrder, 416);
  }
}

}  // namespace

// Order of steps: read the version and texts, query two-plane support, test kind and characters,
// clear the live stamp texts, test every field, then write inside a settings snapshot and save the
// working entry.
int32_t SetWatermarkStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  Watermark w = {};
  // A version of 0 from SetRecordVersion means the record is refused.
  w.version = SetRecordVersion(context, statusId, record);
  if (w.version == 0) return -1;
  w.kind = Field(record, offsetof(StatusWatermarkRecord, kind));
  w.chars = StatusFieldText(record, offsetof(StatusWatermarkRecord, text), sizeof(StatusWatermarkRecord::text));
  w.fontName =
      StatusFieldText(record, offsetof(StatusWatermarkRecord, fontName), sizeof(StatusWatermarkRecord::fontName));
  w.path =
      StatusFieldText(record, offsetof(StatusWatermarkRecord, imageFile), sizeof(StatusWatermarkRecord::imageFile));
  w.text = w.kind == kKindText;
  w.image = w.kind == kKindImage;
  // A secret stamp with text counts as a tile; without text, none of text, image or tile is set.
  w.tile = w.kind == kKindSecret && !w.chars.empty();
  // Only text and image stamps of version 3 or above query two-plane support and the function
  // order.
  if (w.version >= kTwoPlaneMinVersion && (w.text || w.image)) {
    bool allocated = true;
    w.twoPlane = CapsListHolds(context, CAPS_WATERMARK2PLANE, w.kind, &allocated);
    if (!allocated) {
      SetApiLastError(context, kApiErrorPrinter);
      return -1;
    }
    w.order = IsCapsOffered(context, CAPS_WATERMARKORDER);
  }
  if (!Listed(kItemWmKind, w.kind)) return -1;
  if (w.kind == kKindSecret &&
      (GetApiVersion() < kSecretMinApi || w.version < kSecretMinVersion || IsApiFunc1Bit1(context) == 0)) {
    return -1;
  }
  // The stamp text (and the secret stamp's text of the path field) is
  // printed through PJL lines and kept as an ini value.
  if (HasControlBytes(w.chars) != 0 || (w.kind == kKindSecret && HasControlBytes(w.path) != 0)) {
    SetApiLastError(context, kApiErrorBadChar);
    return -1;
  }
  // Both texts are cleared before the field tests, so they stay cleared even when the tests
  // refuse.
  SetItemAnsiText(context, kItemWmChar, "");
  SetItemAnsiText(context, kItemWmImage, "");
  // The colour of a two-plane text stamp is cleared in the caller's
  // structure, which the interface hands over as writable.
  if (!CheckWatermark(context, const_cast<void*>(record), w)) return -1;
  // The definition is written between push and pop and saved as entry 256 before the pop.
  PushSettingsSnapshot(context);
  WriteWatermark(context, record, w);
  SaveStampEntry(context, kWorkingStamp);
  PopSettingsSnapshot(context, 1);
  return 1;
}

int32_t SetWatermarkSelectStatus(SettingsContext* context, uint32_t, const void* record, uint8_t*, int32_t) {
  if (context == nullptr || record == nullptr) return -1;
  // When the context has the switch item, a switch of 0 turns it off and returns without checking
  // the choice.
  uint32_t on = Field(record, kSwitchAt);
  bool hasSwitch = FindItem(context, kItemFuncSelectWaterMark) != nullptr;
  if (hasSwitch && on == 0) {
    SetItemValue(context, kItemFuncSelectWaterMark, 0);
    return 1;
  }
  uint32_t value = Field(record, kChoiceAt);
  // Choice 256 needs an existing working entry. Any other choice must be non-zero and listed by
  // CAPS_WATERMARKS.
  if (value == kWorkingStamp) {
    if (HasWorkingStampEntry(context) == 0) return -1;
  } else {
    bool allocated = true;
    bool listed = CapsListHolds(context, CAPS_WATERMARKS, value, &allocated);
    if (!allocated) {
      SetApiLastError(context, kApiErrorPrinter);
      return -1;
    }
    if (!listed || value == 0) return -1;
  }
  // Listed stamps are stored counting from 0, so choice 3 is written as 2; 256 is kept as it is.
  SetItemValue(context, kItemWmId, value == kWorkingStamp ? kWorkingStamp : value - 1);
  SetItemValue(context, kItemFuncSelectWaterMark, on);
  return 1;
}
