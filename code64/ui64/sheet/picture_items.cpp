// Picture items, icon items and the stamp picture lists.
#include "ui64/sheet/picture_items.h"

#include <cstring>

#include "context/context.h"
#include "context/module_broadcast.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/constant_tables.h"
#include "rules/condition_eval.h"
#include "ui64/services/control_items.h"
#include "ui64/services/dialog_tables.h"
#include "ui64/services/resource_pictures.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/pictures.h"
#include "win/user.h"

namespace {

// Page pictures on which DrawPictureItem paints the upright stamp sample. A 0 ends the list, and
// GetUprightStampPictures hands out this array.
constexpr uint16_t kUprightPictures[] = {6001, 6004, 6005, 6008, 6009, 6011, 6013, 6016, 6017, 6019, 6021, 6023,
                                         6025, 6027, 6029, 6031, 6033, 6037, 6040, 6043, 6046, 7414, 0};
// Page pictures that take the landscape sample size, ended by 0 like the upright list. A picture
// found in neither list gets no stamp notice.
constexpr uint16_t kLandscapePictures[] = {6002, 6003, 6006, 6007, 6010, 6012, 6014, 6015, 6018,
                                           6020, 6022, 6024, 6026, 6028, 6030, 6032, 6034, 6035,
                                           6036, 6038, 6039, 6041, 6042, 6044, 6045, 7415, 0};

// One adjustment slot for each item id read from the colour-adjust block. Each slot is filled from
// that item's option value.
constexpr int kAdjustCount = 6;
// Added to each item's option value before it is stored in a slot, so option 0 becomes 50 and
// option -10 becomes 40. ResetAdjustment puts every slot back to this value.
constexpr int32_t kNeutralAdjust = 50;
// The kind-1 block: u16 kind, two u16 not read, then the six item ids.
constexpr size_t kAdjustItemsOffset = 6;
// Background used when a stamp-sample control is drawn into its own window. The caller's colour is
// put back after the drawing.
constexpr COLORREF kWhite = 0xFFFFFF;

// The index of the picture's row in the placement table; 0 when it has none.
uint64_t DrawRowOf(uint16_t pictureId) {
  // The search stops at the first row whose pictureId is 0, so rows after that terminator are
  // never seen.
  const ControlDrawRow* rows = GetControlDrawTable();
  for (uint64_t i = 0; rows != nullptr && rows[i].pictureId != 0; ++i) {
    if (rows[i].pictureId == pictureId) return i;
  }
  return 0;
}

// The option a PickOne control without a partner shows alone; 0 for all.
ULONG_PTR SingleOption(SettingsContext* context, const ControlRecord* control) {
  // Non-PickOne nodes and partnered controls return 0, which makes the callers draw every allowed
  // option. Otherwise the control's current option is the only one shown.
  if (GetNodeValueKind(control->node) != kUiPickOne || control->partnerId != 0) return 0;
  return GetControlItemOption(context, control);
}

// Sets all kAdjustCount slots to the neutral value. This runs before a colour variant is applied
// and after each picture item is drawn.
void ResetAdjustment(PictureUiState& pictures) {
  for (int32_t& value : pictures.adjust) value = kNeutralAdjust;
}

}  // namespace

// Both getters return the static zero-ended arrays above. The caller must stop at the 0 entry.
const uint16_t* GetUprightStampPictures() { return kUprightPictures; }
const uint16_t* GetLandscapeStampPictures() { return kLandscapePictures; }

void ShowItemValueIcon(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  // With any of these missing, nothing is drawn, and GetNodeValueKind is never reached with a null
  // node.
  if (context == nullptr || context->work == nullptr || control == nullptr || control->node == nullptr) return;
  // Example: a PickOne control without a partner whose option is 3, with options 1, 2 and 3.
  // Options 1 and 2 are skipped, 3 is drawn, and the loop ends.
  ULONG_PTR only = SingleOption(context, control);
  bool pickOne = GetNodeValueKind(control->node) == kUiPickOne;
  for (const uint8_t* option = GetNodeOptions(control->node); option != nullptr; option = GetNextOption(option)) {
    uint16_t value = GetNodeOptionValue(control->node, option, nullptr);
    // An option value of 0 ends the option list even if GetNextOption would go on.
    if (value == 0) break;
    if (IsOptionDisabled(control->node, value, context) != 0) continue;
    if (only != 0 && value != only) continue;
    DrawIconInWindow(context, control->window, value);
    // A PickOne node draws at most one icon. With a partner, `only` is 0, so this is the first
    // allowed option in list order.
    if (pickOne) break;
  }
}

void InvalidateItemControl(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* control) {
  // The erase flag is FALSE, so the background is not cleared first and the control's own painting
  // covers the whole area.
  if (control == nullptr || control->window == nullptr) return;
  InvalidateRect(control->window, nullptr, FALSE);
}

void DrawPictureItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HDC dc,
                     const RECT* rect) {
  // The options are checked before any state is saved, so an item without options leaves the
  // adjustment slots and background untouched.
  if (context == nullptr || context->work == nullptr || control == nullptr || control->node == nullptr) return;
  if (GetNodeOptions(control->node) == nullptr) return;
  PictureUiState& pictures = context->work->pictures;
  DialogUiState& ui = context->work->ui;
  // Kept because the stamp-sample branch below may switch the background to white. It is restored
  // on the last line.
  COLORREF savedBackground = pictures.backgroundColor;
  ULONG_PTR only = SingleOption(context, control);
  bool pickOne = GetNodeValueKind(control->node) == kUiPickOne;

  uint32_t flags = 0;
  // The block's layout is described above kAdjustItemsOffset. Each id is read with memcpy because
  // the block gives no alignment.
  const auto* adjustBlock = static_cast<const uint8_t*>(GetItemExtraBlock(control, kExtraBlockColorAdjust));
  if (adjustBlock != nullptr) {
    for (int i = 0; i < kAdjustCount; ++i) {
      uint16_t item = 0;
      std::memcpy(&item, adjustBlock + kAdjustItemsOffset + 2 * i, sizeof item);
      // Example: item option 5 gives slot value 55. The Fill flag set below makes DrawPreview size
      // the area to the bitmap and ComposePreview draw the adjusted colour table.
      pictures.adjust[i] = static_cast<int32_t>(GetOptionById(context, item)) + kNeutralAdjust;
    }
    flags |= kPictureFill;
  }

  // A DC and rectangle are an icon-list entry's; otherwise the picture goes
  // into the control's window.
  bool givenDc = dc != nullptr && rect != nullptr;
  // An icon-list entry temporarily replaces the dialog's paint DC. The old DC is restored after
  // EndPreviewBuffer.
  HDC savedPaintDc = ui.paintDc;
  // A null window makes DrawPreview and EndPreviewBuffer use `rect` instead of a client rectangle.
  HWND window = givenDc ? nullptr : control->window;
  RECT drawing = {};
  if (givenDc) {
    ui.paintDc = dc;
    // The notices receive the rectangle moved to the origin, so for a given DC they see only its
    // size.
    drawing = {0, 0, rect->right - rect->left, rect->bottom - rect->top};
  } else {
    if (GetItemExtraBlock(control, kExtraBlockStampSample) != nullptr) pictures.backgroundColor = kWhite;
    GetClientRect(control->window, &drawing);
  }

  // This opens the composition. The first ComposePreview creates the off-screen buffer from what
  // the target shows, and EndPreviewBuffer shows the result with one blit.
  BeginPreviewBuffer(context);
  bool stampSent = false;
  for (const uint8_t* option = GetNodeOptions(control->node); option != nullptr; option = GetNextOption(option)) {
    uint16_t value = GetNodeOptionValue(control->node, option, nullptr);
    if (value == 0) break;
    if (only != 0 && value != only) continue;
    // Sent for every option before the disabled check, with the variant preset to "none". A module
    // changes `variant` in place to ask for a colour variant.
    PictureVariantNotice variant = {reinterpret_cast<uint64_t>(control), value, kNoPictureVariant};
    BroadcastModuleNotify(context, kNotifyPictureVariant, &variant);
    if (variant.variant != kNoPictureVariant) {
      // A variant replaces the item's adjustment: every slot is neutral except the first.
      // colourVariant makes DrawPreview route this picture through ComposeAdjustedPicture, which
      // clears the flag.
      ResetAdjustment(pictures);
      pictures.adjust[0] = static_cast<int32_t>(variant.variant) + kNeutralAdjust;
      flags |= kPictureFill;
      pictures.colourVariant = 1;
    }
    if (IsOptionDisabled(control->node, value, context) != 0) continue;
    // The last argument is noTheme. For an icon-list entry it is 1, so no themed tab background is
    // drawn behind the picture.
    DrawPreview(context, dialog, control, window, givenDc ? rect : nullptr, value, flags, givenDc ? 1 : 0);
    bool upright = IsInZeroEndedList(kUprightPictures, value);
    // Only the first drawn page picture found in either list sends notice 7. Its list chooses the
    // sample size, for example 50×69 for an upright picture.
    if (!stampSent && (upright || IsInZeroEndedList(kLandscapePictures, value))) {
      stampSent = true;
      StampSampleNotice notice = {reinterpret_cast<uint64_t>(control),
                                  static_cast<uint64_t>(upright ? kUprightSampleWidth : kLandscapeSampleWidth),
                                  static_cast<uint64_t>(upright ? kUprightSampleHeight : kLandscapeSampleHeight),
                                  reinterpret_cast<uint64_t>(givenDc ? dc : nullptr),
                                  reinterpret_cast<uint64_t>(&drawing), DrawRowOf(value)};
      BroadcastModuleNotify(context, kNotifyPaintStampSample, &notice);
    }
    // After the first drawn picture, later pictures are keyed over the earlier ones with Overlay
    // alone, dropping Fill. Skipped options never reach this line, so they do not change the
    // flags.
    if (pickOne) break;
    flags = kPictureOverlay;
  }
  // A control of id 0 gets notice 29 with the drawing rectangle. It is sent before the composed
  // buffer is shown.
  if (control->controlId == 0) {
    PaintOverNotice notice = {reinterpret_cast<uint64_t>(control), reinterpret_cast<uint64_t>(&drawing), 0};
    BroadcastModuleNotify(context, kNotifyPaintOverPicture, &notice);
  }
  // Copies the composition to the window or to `rect` of the given DC, stretching it when a Fill
  // picture set its own size.
  EndPreviewBuffer(context, window, givenDc ? rect : nullptr);

  if (givenDc) ui.paintDc = savedPaintDc;
  // Slots go back to neutral so later pictures are not drawn with this item's adjustment.
  ResetAdjustment(pictures);
  // A variant asked for a picture that was not drawn is not left for the
  // next drawing.
  pictures.colourVariant = 0;
  pictures.backgroundColor = savedBackground;
}
