// Public DEVMODE fields against the model.
#include "devmode/public_fields.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_ops.h"
#include "context/model.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "devmode/default_settings.h"
#include "devmode/value_validation.h"
#include "rules/command_values.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace {

// Characters of dmFormName.
constexpr int kFormNameChars = 32;

// The paper and source bounds are the standard DMPAPER and DMBIN ranges, with driver-defined
// values from 256 upward. The quality bounds are the negative DMRES keywords, accepted as-is in
// place of a dpi.
constexpr int32_t kFirstStandardPaper = 1;
constexpr int32_t kLastStandardPaper = 118;
constexpr int32_t kFirstDriverPaper = 256;
constexpr int32_t kFirstStandardSource = 1;
constexpr int32_t kLastStandardSource = 15;
constexpr int32_t kFirstDriverSource = 256;
constexpr int32_t kLowestQualityKeyword = -4;
constexpr int32_t kHighestQualityKeyword = -1;

// Reads one numeric field of the library's model record, the source of every default written
// below.
uint32_t Model(int field) { return ModelNumber(GetModelRecord(), field); }

// Keeps only the low 16 bits and sign-extends them, so a stored 0xFFFC reads as -4. This lets the
// negative quality keywords and negative paper sides be told apart from large values.
int32_t Signed(SettingsContext* context, uint16_t id) {
  return static_cast<int16_t>(static_cast<uint16_t>(GetItemValue(context, id)));
}

void Put(SettingsContext* context, uint16_t id, uint32_t value) { SetItemValue(context, id, value); }

// These three edit the dmFields mask held in item kItemFields. HasBits is true only when every
// requested bit is set.
void SetBits(SettingsContext* context, uint32_t bits) {
  Put(context, kItemFields, static_cast<uint32_t>(GetItemValue(context, kItemFields)) | bits);
}
void ClearBits(SettingsContext* context, uint32_t bits) {
  Put(context, kItemFields, static_cast<uint32_t>(GetItemValue(context, kItemFields)) & ~bits);
}
bool HasBits(SettingsContext* context, uint32_t bits) {
  return (static_cast<uint32_t>(GetItemValue(context, kItemFields)) & bits) == bits;
}

// The base UI type of the item's active node; 0 without a node.
uint16_t NodeType(SettingsContext* context, uint16_t id, const uint8_t** nodeOut = nullptr) {
  // The node may be null. Callers that test only the type get 0 for an item with no active node,
  // and that fails every type comparison below.
  const uint8_t* node = FindActiveItemNode(id, context);
  if (nodeOut != nullptr) *nodeOut = node;
  return node != nullptr ? BaseType(LoadU16(node, kNodeUiType)) : 0;
}

// "Numeric" in range, or "PickOne" above 0.
bool NumericInRangeOrPicked(SettingsContext* context, uint16_t id, int32_t value) {
  const uint8_t* node = nullptr;
  uint16_t type = NodeType(context, id, &node);
  // A "Numeric" node defers to the node's own range check. A "PickOne" node accepts any positive
  // value, and every other node type fails.
  if (type == kUiNumeric) return IsInNumericRange(node, static_cast<ULONG_PTR>(static_cast<uint32_t>(value))) != 0;
  return type == kUiPickOne && value > 0;
}

// ---- Reset writers: the model default of one field and its bit.

void ResetField(SettingsContext* context, uint16_t id, int modelField, uint32_t bit, bool setBit) {
  // Writes the model default. The dmFields bit is only ever set here, never cleared, so a false
  // setBit leaves the bit as it was.
  Put(context, id, Model(modelField));
  if (setBit) SetBits(context, bit);
}

// Custom paper sides have no model default: a reset writes 0 and drops the field's bit.
void ResetPaperLength(SettingsContext* context) {
  Put(context, kItemPaperLength, 0);
  ClearBits(context, DM_PAPERLENGTH);
}

void ResetPaperWidth(SettingsContext* context) {
  Put(context, kItemPaperWidth, 0);
  ClearBits(context, DM_PAPERWIDTH);
}

void ResetFormName(SettingsContext* context) {
  // The model's form name is written only when both the item row and the model text exist.
  // DM_FORMNAME is cleared in either case.
  SettingItem* row = FindItem(context, kItemFormName);
  const WCHAR* name = ModelText(GetModelRecord(), kModelFormName);
  if (row != nullptr && name != nullptr) SetItemString(context, row, name);
  ClearBits(context, DM_FORMNAME);
}

// The two versions come from the model record, while the public and private sizes come from the
// library's own layout.
void ResetHeaderFields(SettingsContext* context) {
  Put(context, kItemDmSpecVersion, Model(kModelSpecVersion));
  Put(context, kItemDmDriverVersion, Model(kModelDriverVersion));
  Put(context, kItemDmSize, GetPublicDevmodeSize());
  Put(context, kItemDriverExtra, GetPrivateDevmodeSize());
}

// The collate rule: no choice of sort type clears collation; a set bit is
// kept; else collation follows the sort switch.
void CheckCollate(SettingsContext* context) {
  // Without sort-type choices collation is forced off. Otherwise a DM_COLLATE bit that is already
  // set keeps dmCollate untouched. When the bit is clear, dmCollate is derived from the sort
  // switch and the bit is then set.
  if (!HasSortTypeChoices(context)) {
    ClearBits(context, DM_COLLATE);
    Put(context, kItemCollate, 0);
    return;
  }
  if (HasBits(context, DM_COLLATE)) return;
  Put(context, kItemCollate, GetItemValue(context, kItemSortOn) != 0 ? 1 : 0);
  SetBits(context, DM_COLLATE);
}

// A paper side: kept above 0 under a "Numeric" node (its own bit set when
// the other side is above 0 too, else cleared), 0 not written, else the
// default.
void CheckPaperSide(SettingsContext* context, uint16_t id, uint32_t bit, uint16_t otherId,
                    void (*reset)(SettingsContext*)) {
  // A negative side, or one without a "Numeric" node, is reset to 0. For example, length 2970 with
  // width 0 keeps 2970 but clears DM_PAPERLENGTH, because a custom size needs both sides.
  int32_t value = Signed(context, id);
  if (NodeType(context, id) != kUiNumeric || value < 0) {
    reset(context);
    return;
  }
  // A zero side is left as it is, and its bit is not touched.
  if (value == 0) return;
  if (Signed(context, otherId) > 0) {
    SetBits(context, bit);
  } else {
    ClearBits(context, bit);
  }
}

// Kept when `ok`, with its bit set when `setBit`; else the model default
// (with the bit set as the reset writer does).
void KeepOrReset(SettingsContext* context, bool ok, uint16_t id, int modelField, uint32_t bit, bool setBit) {
  if (ok) {
    if (setBit) SetBits(context, bit);
    return;
  }
  ResetField(context, id, modelField, bit, setBit);
}

}  // namespace

// The checks and resets all work through context->image. The caller's image is swapped in for the
// duration and the previous pointer is restored on the way out.
void SyncPublicDevmode(BYTE* image, uint32_t kind, SettingsContext* context) {
  if (image == nullptr || context == nullptr || IsImagePlaceholder(image)) return;
  BYTE* previous = context->image;
  context->image = image;
  // Kind 2 first rewrites the item and document defaults into the image, then falls into the same
  // check as kind 1.
  if (kind == kSyncRebuildAndCheck) {
    GetLibraryOps()->initItemDefaults(context);
    InitDocumentDefaults(context);
  }
  if (kind == kSyncCheck || kind == kSyncRebuildAndCheck) {
    ValidateDevmodeFields(kind, context);
  } else {
    ResetDevmodeFields(image, context);
  }
  context->image = previous;
}

void ValidateDevmodeFields(uint32_t /*kind*/, SettingsContext* context) {
  if (context == nullptr || context->image == nullptr) return;
  // A header item without a node rewrites all four header items, not just the one missing.
  for (uint16_t id : {kItemDmSpecVersion, kItemDmDriverVersion, kItemDmSize, kItemDriverExtra}) {
    if (NodeType(context, id) == 0) {
      ResetHeaderFields(context);
      break;
    }
  }
  // A dmFields item with a node keeps its mask, and the checks below then set or clear single bits
  // in it.
  if (NodeType(context, kItemFields) == 0) Put(context, kItemFields, Model(kModelFields));
  int32_t orientation = Signed(context, kItemOrientation);
  // Only the two DMORIENT values survive.
  KeepOrReset(context, NodeType(context, kItemOrientation) == kUiPickOne && (orientation == 1 || orientation == 2),
              kItemOrientation, kModelOrientation, DM_ORIENTATION, true);
  int32_t paper = Signed(context, kItemPaperSize);
  bool paperOk = NodeType(context, kItemPaperSize) == kUiPickPage &&
                 ((paper >= kFirstStandardPaper && paper <= kLastStandardPaper) || paper >= kFirstDriverPaper);
  KeepOrReset(context, paperOk, kItemPaperSize, kModelPaperSize, DM_PAPERSIZE, true);
  // Length is checked before width, and each reads the other's current value. With length -1 and
  // width 2100, length is reset to 0, so the width check then sees 0 and clears DM_PAPERWIDTH.
  CheckPaperSide(context, kItemPaperLength, DM_PAPERLENGTH, kItemPaperWidth, ResetPaperLength);
  CheckPaperSide(context, kItemPaperWidth, DM_PAPERWIDTH, kItemPaperLength, ResetPaperWidth);
  // Scale is kept or reset without touching DM_SCALE.
  KeepOrReset(context, NumericInRangeOrPicked(context, kItemScale, Signed(context, kItemScale)), kItemScale,
              kModelScale, DM_SCALE, false);
  const uint8_t* copiesNode = nullptr;
  int32_t copies = Signed(context, kItemCopies);
  // The explicit positive test comes before the node's range check.
  bool copiesOk = NodeType(context, kItemCopies, &copiesNode) == kUiNumeric && copies > 0 &&
                  IsInNumericRange(copiesNode, static_cast<ULONG_PTR>(copies)) != 0;
  KeepOrReset(context, copiesOk, kItemCopies, kModelCopies, DM_COPIES, true);
  int32_t source = Signed(context, kItemSelectedTray);
  bool sourceOk = NodeType(context, kItemSelectedTray) == kUiPickSlot &&
                  ((source >= kFirstStandardSource && source <= kLastStandardSource) || source >= kFirstDriverSource);
  KeepOrReset(context, sourceOk, kItemSelectedTray, kModelDefaultSource, DM_DEFAULTSOURCE, true);
  // The quality type is read once here. It also decides the dmYResolution fallback below.
  int32_t quality = Signed(context, kItemPrintQuality);
  uint16_t qualityType = NodeType(context, kItemPrintQuality);
  bool qualityKeyword = (qualityType == kUiNumeric || qualityType == kUiPickOne) &&
                        quality >= kLowestQualityKeyword && quality <= kHighestQualityKeyword;
  // A keyword from -4 to -1 passes under either node type. Any other value needs the numeric range
  // or, under "PickOne", a positive value.
  KeepOrReset(context, qualityKeyword || NumericInRangeOrPicked(context, kItemPrintQuality, quality), kItemPrintQuality,
              kModelPrintQuality, DM_PRINTQUALITY, true);
  KeepOrReset(context, NodeType(context, kItemColor) == kUiPickOne && Signed(context, kItemColor) > 0, kItemColor,
              kModelColor, DM_COLOR, true);
  uint16_t duplexType = NodeType(context, kItemDuplex);
  KeepOrReset(context, (duplexType == kUiPickOne || duplexType == kUiBoolean) && Signed(context, kItemDuplex) > 0,
              kItemDuplex, kModelDuplex, DM_DUPLEX, true);
  // A valid dmYResolution gets its bit. An invalid one is copied from dmPrintQuality when that
  // item has a node, leaving the bit alone. Otherwise it takes the model default, again without
  // setting the bit.
  if (NumericInRangeOrPicked(context, kItemYResolution, Signed(context, kItemYResolution))) {
    SetBits(context, DM_YRESOLUTION);
  } else if (qualityType != 0) {
    Put(context, kItemYResolution, static_cast<uint32_t>(GetItemValue(context, kItemPrintQuality)));
  } else {
    ResetField(context, kItemYResolution, kModelYResolution, DM_YRESOLUTION, false);
  }
  KeepOrReset(context, NodeType(context, kItemTTOption) == kUiPickOne && Signed(context, kItemTTOption) > 0,
              kItemTTOption, kModelTTOption, DM_TTOPTION, true);
  CheckCollate(context);
  // The buffer starts zeroed, so a missing row reads as an empty name and triggers the reset.
  WCHAR name[kFormNameChars] = {};
  SettingItem* formRow = FindItem(context, kItemFormName);
  if (formRow != nullptr) GetItemString(context, formRow, name);
  if (NodeType(context, kItemFormName) != 0 && name[0] != 0) {
    SetBits(context, DM_FORMNAME);
  } else {
    ResetFormName(context);
  }
  // This runs after the name check, so a paper with a built-in form overrides whatever name was
  // kept or reset above.
  MatchFormNameToPaper(context);
  // These four fields pass only under a "PickOne" node with a non-zero value. dmMediaType never
  // gains its bit here.
  const struct {
    uint16_t id;
    int modelField;
    uint32_t bit;
    bool setBit;
  } picks[] = {{kItemIcmMethod, kModelICMMethod, DM_ICMMETHOD, true},
               {kItemIcmIntent, kModelICMIntent, DM_ICMINTENT, true},
               {kItemDmMediaType, kModelMediaType, DM_MEDIATYPE, false},
               {kItemDmDitherType, kModelDitherType, DM_DITHERTYPE, true}};
  for (const auto& pick : picks) {
    bool ok = NodeType(context, pick.id) == kUiPickOne && GetItemValue(context, pick.id) != 0;
    KeepOrReset(context, ok, pick.id, pick.modelField, pick.bit, pick.setBit);
  }
}

// Every field is rewritten in DEVMODE order. DM_SCALE, DM_COLOR, DM_YRESOLUTION, DM_COLLATE and
// the ICM, media and dither bits are left as they were, not set.
void ResetDevmodeFields(BYTE* image, SettingsContext* context) {
  if (image == nullptr || context == nullptr) return;
  ResetHeaderFields(context);
  Put(context, kItemFields, Model(kModelFields));
  ResetField(context, kItemOrientation, kModelOrientation, DM_ORIENTATION, true);
  ResetField(context, kItemPaperSize, kModelPaperSize, DM_PAPERSIZE, true);
  ResetPaperLength(context);
  ResetPaperWidth(context);
  ResetField(context, kItemScale, kModelScale, DM_SCALE, false);
  ResetField(context, kItemCopies, kModelCopies, DM_COPIES, true);
  ResetField(context, kItemSelectedTray, kModelDefaultSource, DM_DEFAULTSOURCE, true);
  ResetField(context, kItemPrintQuality, kModelPrintQuality, DM_PRINTQUALITY, true);
  ResetField(context, kItemColor, kModelColor, DM_COLOR, false);
  ResetField(context, kItemDuplex, kModelDuplex, DM_DUPLEX, true);
  ResetField(context, kItemYResolution, kModelYResolution, DM_YRESOLUTION, false);
  ResetField(context, kItemTTOption, kModelTTOption, DM_TTOPTION, true);
  ResetField(context, kItemCollate, kModelCollate, DM_COLLATE, false);
  ResetFormName(context);
  // The loop zeroes every item id in the contiguous range from kItemLogPixels to
  // kItemDisplayFrequency.
  for (uint16_t id = kItemLogPixels; id <= kItemDisplayFrequency; ++id) Put(context, id, 0);
  ResetField(context, kItemIcmMethod, kModelICMMethod, DM_ICMMETHOD, false);
  ResetField(context, kItemIcmIntent, kModelICMIntent, DM_ICMINTENT, false);
  ResetField(context, kItemDmMediaType, kModelMediaType, DM_MEDIATYPE, false);
  ResetField(context, kItemDmDitherType, kModelDitherType, DM_DITHERTYPE, false);
  Put(context, kItemPanningWidth, 0);
  Put(context, kItemPanningHeight, 0);
}

// Needs the printer handle to enumerate forms. Without a context, image, printer or form-name row,
// nothing changes.
int MatchFormNameToPaper(SettingsContext* context) {
  if (context == nullptr || context->image == nullptr || context->printer == nullptr) return 0;
  SettingItem* formRow = FindItem(context, kItemFormName);
  if (formRow == nullptr) return 0;
  int32_t paper = Signed(context, kItemPaperSize);
  // A driver-defined or out-of-range paper has no built-in form. It keeps its name and loses
  // DM_FORMNAME.
  if (paper < kFirstStandardPaper || paper > kLastStandardPaper) {
    ClearBits(context, DM_FORMNAME);
    return 0;
  }
  DWORD needed = 0;
  DWORD count = 0;
  // The first call only sizes the buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER.
  // Success, any other error or a zero size returns 0 with DM_FORMNAME untouched.
  if (EnumFormsW(context->printer, 1, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed == 0) {
    return 0;
  }
  auto* forms = static_cast<BYTE*>(AllocZero(needed));
  if (forms == nullptr) return 0;
  int named = 0;
  // Paper n is read as form record n-1. A paper beyond the returned count names nothing, so the
  // bit is cleared.
  if (EnumFormsW(context->printer, 1, forms, needed, &needed, &count) && static_cast<DWORD>(paper) <= count) {
    FORM_INFO_1W form = {};
    // The record is copied out by offset, giving a local FORM_INFO_1W whose pName still points
    // into the enumeration buffer.
    std::memcpy(&form, forms + (paper - 1) * sizeof(FORM_INFO_1W), sizeof form);
    if ((form.Flags & FORM_BUILTIN) != 0 && form.pName != nullptr && form.pName[0] != 0) {
      WCHAR name[kFormNameChars] = {};
      std::u16string_view text(form.pName);
      // The name is truncated to 31 characters, so the zeroed buffer always keeps a terminator.
      text = text.substr(0, kFormNameChars - 1);
      std::copy(text.begin(), text.end(), name);
      SetItemString(context, formRow, name);
      SetBits(context, DM_FORMNAME);
      named = 1;
    }
  }
  // This is reached for a form that is not built-in or has no name, as well as for a paper past
  // the list.
  if (named == 0) ClearBits(context, DM_FORMNAME);
  FreeMem(forms);
  return named;
}
