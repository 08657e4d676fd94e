// Scroll bars, the step bar and the slider.
#include "ui64/sheet/scroll_controls.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "context/context.h"
#include "context/module_broadcast.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "items/units.h"
#include "modules/custom_paper.h"
#include "outside/resource_strings.h"
#include "ui64/services/resource_pictures.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/item_dispatch.h"
#include "ui64/sheet/pictures.h"
#include "ui64/sheet/value_change.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/loader.h"
#include "win/user.h"

namespace {

// Only controls of type 84, the step bar, are made unthemed, given a null background brush and
// shown a pressed-arrow popup.
constexpr uint16_t kTypeStepBar = 84;
// Either state bit 0x4 or state bit 0x8 counts as greyed.
constexpr uint32_t kGreyedStateMask = 0xC;
// Fields of the step block (kind 3): u16 kind, i16 line step, i16 page
// step, u16 track picture.
constexpr size_t kStepLineOffset = 2;
// Each field is copied with memcpy, so no alignment of the extra block is assumed.
constexpr size_t kStepPageOffset = 4;
constexpr size_t kStepPictureOffset = 6;
// The frame style of the step bar's buttons and thumb (a 3-D edge).
constexpr uint32_t kButtonFrame = 2;
// The minus and plus signs: 2 pixels thick, kept this far from the
// button's edges.
constexpr int kSignThickness = 2;
// The right end of the minus bar and both ends of the plus stem are kept four pixels from the
// button's edges.
constexpr int kSignInset = 4;
// The painted bar insets its signs three pixels from the left. The pressed-arrow popup uses
// kSignInset, which is four pixels.
constexpr int kPaintedSignLeftInset = 3;
// Drawing flags of the track picture: stretched into the track.
constexpr uint32_t kTrackPictureFlags = kPictureFill;

// Each fill, select and message function below returns at once when this check fails.
bool HasLiveItem(const SettingsContext* context, const ControlRecord* control) {
  return context != nullptr && context->work != nullptr && control != nullptr && control->item != nullptr;
}

bool IsGreyed(const ControlRecord* control) { return (control->state & kGreyedStateMask) != 0; }

bool IsLengthControl(const ControlRecord* control) { return (control->flags & kControlFlagLengthInUnits) != 0; }

// The option is read as a signed 32-bit value, so a negative stored value keeps its sign.
int32_t ItemOption(SettingsContext* context, const ControlRecord* control) {
  return static_cast<int32_t>(GetItemOption(context, control->item));
}

// Both values are zeroed first, so a bar that answers nothing reports the range 0..0.
void GetBarRange(HWND window, int* minimum, int* maximum) {
  *minimum = 0;
  *maximum = 0;
  SendMessageW(window, SBM_GETRANGE, reinterpret_cast<WPARAM>(minimum), reinterpret_cast<LPARAM>(maximum));
}

// The record's range, or the defaults without a record.
void RecordRange(const ControlRecord* control, int32_t defaultMin, int32_t defaultMax, int32_t* minimum,
                 int32_t* maximum) {
  NumericValueRecord record = {};
  if (ReadNumericValueRecord(control->node, &record) != 0) {
    *minimum = record.minimum;
    *maximum = record.maximum;
  } else {
    *minimum = defaultMin;
    *maximum = defaultMax;
  }
}

// A greyed bar is disabled; the update never enables one.
void DisableWhenGreyed(const ControlRecord* control) {
  if (IsGreyed(control) && IsWindowEnabled(control->window)) EnableWindow(control->window, FALSE);
}

// The signed position of SB_THUMBPOSITION and SB_THUMBTRACK.
int ThumbPosition(WPARAM wParam) { return static_cast<int16_t>(HIWORD(wParam)); }

// A partner id of 0 means no partner. Otherwise the first control whose 16-bit id matches is
// returned.
ControlRecord* FindPartner(DialogRecord* dialog, const ControlRecord* control) {
  if (dialog == nullptr || control->partnerId == 0) return nullptr;
  for (int i = 0; i < dialog->controlCount; ++i) {
    if (dialog->controls[i].controlId == static_cast<uint16_t>(control->partnerId)) return &dialog->controls[i];
  }
  return nullptr;
}

// The record of notification 46: a module that handles it leaves the
// range it wants.
struct ScrollRangeRecord {
  // The control record's address, by which a module can tell which bar is asking.
  uint64_t control;
  // Maximum comes before minimum in this record. Both arrive holding the current range.
  int64_t maximum;
  int64_t minimum;
  // Only the value 1 makes the caller take the module's range; any other value keeps the original
  // range.
  int64_t handled;
};

// Turns the bar's visual style off, so the driver's own drawing shows;
// without UxTheme.DLL or its entry nothing changes.
void SwitchThemeOff(HWND window) {
  // The library is loaded at run time, so a system without it still works. SetWindowTheme is given
  // the name " ", which matches no theme class, so the bar is drawn without a visual style.
  HMODULE uxtheme = LoadLibraryW(u"UxTheme.DLL");
  if (uxtheme == nullptr) return;
  using SetWindowThemeProc = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  auto setTheme = reinterpret_cast<SetWindowThemeProc>(GetProcAddress(uxtheme, "SetWindowTheme"));
  if (setTheme != nullptr) setTheme(window, u" ", u" ");
  FreeLibrary(uxtheme);
}

// The minus sign inside a button, and with `plus` the vertical bar that
// makes it a plus; `left` is the sign's inset from the button's left edge.
void DrawSign(HDC dc, const RECT& button, int left, bool plus, COLORREF colour) {
  // Example: for a button {0,0,17,17} with left 3, middleY is 8, the bar is {3,7,13,9} and the
  // stem is {7,4,9,13}. Both are two pixels thick.
  int middleY = button.top + (button.bottom - button.top) / 2;
  RECT bar = {button.left + left, middleY - kSignThickness / 2, button.right - kSignInset,
              middleY - kSignThickness / 2 + kSignThickness};
  FillItemRect(dc, &bar, colour);
  if (!plus) return;
  int middleX = button.left + (button.right - button.left) / 2;
  RECT stem = {middleX - kSignThickness / 2, button.top + kSignInset, middleX - kSignThickness / 2 + kSignThickness,
               button.bottom - kSignInset};
  FillItemRect(dc, &stem, colour);
}

// WM_HSCROLL of a horizontal bar.
LRESULT ScrollHorizontally(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam) {
  // The step block's line and page steps apply only when ReadScrollStepBlock succeeds. Otherwise
  // the horizontal defaults are used.
  ScrollStepBlock block = {};
  int line = kHorizontalLineStep;
  int page = kHorizontalPageStep;
  if (ReadScrollStepBlock(control, &block) != 0) {
    line = block.lineStep;
    page = block.pageStep;
  }
  // The position is widened to 64 bits, so adding a step cannot overflow before the clamp.
  int64_t p = static_cast<int>(SendMessageW(control->window, SBM_GETPOS, 0, 0));
  switch (LOWORD(wParam)) {
    case SB_LINELEFT: p -= line; break;
    case SB_LINERIGHT: p += line; break;
    case SB_PAGELEFT: p -= page; break;
    case SB_PAGERIGHT: p += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = ThumbPosition(wParam); break;
    // Home and End move by one, not to the ends.
    case SB_LEFT: p -= 1; break;
    case SB_RIGHT: p += 1; break;
    default: break;
  }
  int minimum = 0;
  int maximum = 0;
  GetBarRange(control->window, &minimum, &maximum);
  // `std::max` keeps the clamp's lower bound at or below its upper bound even when the bar reports
  // an inverted range.
  p = std::clamp<int64_t>(p, minimum, std::max(minimum, maximum));
  // Example: with the range 0..100, a mirrored bar whose thumb is at 30 stores 70.
  if (IsBarMirrored(context, control)) p = maximum - p;
  // The change goes through ChangeItemValue and is then followed by a refresh of the dialog's
  // items.
  ChangeItemValue(context, dialog, control, static_cast<ULONG_PTR>(static_cast<int32_t>(p)));
  RefreshDialogItems(context, dialog, 0);
  return 1;
}

// WM_LBUTTONDOWN on a step bar: the pressed arrow drawn in a popup over
// it, kept in the holder's window.
LRESULT PressStepBarArrow(SettingsContext* context, DialogRecord* holder, ControlRecord* control, LPARAM lParam) {
  // The holder's window is cleared first, so afterwards it holds a window only when a popup was
  // created.
  holder->window = nullptr;
  // Example: for a bar 200 pixels wide with 17-pixel arrows, a press at x from 18 to 182 is on the
  // track and returns at once. A press at x ≤ 17 hits the left arrow, and a press at x ≥ 183 hits
  // the right arrow.
  int x = static_cast<int16_t>(LOWORD(lParam));
  int w = GetScrollArrowWidth();
  RECT bar = {};
  GetWindowRect(control->window, &bar);
  int width = bar.right - bar.left;
  int height = bar.bottom - bar.top;
  if (x > w && x < width - w) return 0;
  bool rightArrow = x >= width - w;
  // The popup is owned by the current dialog's window when there is one, and by the bar's parent
  // otherwise.
  DialogRecord* current = FindDialog(context, context->dialogId);
  HWND owner = current != nullptr && current->window != nullptr ? current->window : GetParent(control->window);
  // GetWindowRect gives screen coordinates, which is what a WS_POPUP window is placed in.
  int left = rightArrow ? bar.right - w : bar.left;
  HWND popup = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, left, bar.top, w, height, owner, nullptr,
                               LoadResourceDll(context), nullptr);
  if (popup == nullptr) return 0;  // the press goes to the bar alone
  holder->window = popup;
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  // Mirrored, the left arrow is the plus button.
  bool plus = rightArrow != IsBarMirrored(context, control);
  HDC dc = GetDC(popup);
  if (dc != nullptr) {
    RECT face = {0, 0, w, height};
    // The frame is drawn with both pressed flags set, so the popup shows the arrow pushed in.
    DrawItemFrame(context, holder, control, nullptr, dc, &face, kButtonFrame, 1, 1);
    DrawSign(dc, face, kSignInset, plus, RGB(0, 0, 0));
    ReleaseDC(popup, dc);
  }
  // Validating the whole popup leaves no pending WM_PAINT that could paint over the face just
  // drawn.
  ValidateRect(popup, nullptr);
  return 0;
}

}  // namespace

// The function returns 1 only when the extra block exists and names a track picture. On 0 the
// caller's block stays zeroed.
int ReadScrollStepBlock(const ControlRecord* control, ScrollStepBlock* block) {
  if (block == nullptr) return 0;
  *block = {};
  const auto* extra = static_cast<const uint8_t*>(GetItemExtraBlock(control, kExtraBlockScrollSteps));
  if (extra == nullptr) return 0;
  ScrollStepBlock read = {};
  std::memcpy(&read.lineStep, extra + kStepLineOffset, sizeof(read.lineStep));
  std::memcpy(&read.pageStep, extra + kStepPageOffset, sizeof(read.pageStep));
  std::memcpy(&read.trackPicture, extra + kStepPictureOffset, sizeof(read.trackPicture));
  // A block whose track picture is 0 is rejected whole. Its line and page steps are then ignored
  // as well, and callers fall back to their defaults or to 0.
  if (read.trackPicture == 0) return 0;
  *block = read;
  return 1;
}

// This system width is used as the width of each arrow and of the thumb.
int GetScrollArrowWidth() { return GetSystemMetrics(SM_CXHSCROLL); }

// ==== Vertical bars.

LRESULT FillVerticalScrollItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  // The record's range is used when a record exists, otherwise the vertical defaults.
  RecordRange(control, kVerticalBarMinimum, kVerticalBarMaximum, &minimum, &maximum);
  NumericValueRecord record = {};
  // A length control with a numeric record has its range replaced by that range in the user's
  // units.
  if (IsLengthControl(control) && ReadNumericValueRecord(control->node, &record) != 0) {
    GetNumericRangeInUserUnits(context, control, &minimum, &maximum);
  }
  // Any module may replace the range before it is sent to the bar.
  ScrollRangeRecord range = {reinterpret_cast<uint64_t>(control), maximum, minimum, 0};
  BroadcastModuleNotify(context, kNotifyScrollRange, &range);
  if (range.handled == 1) {
    maximum = static_cast<int32_t>(range.maximum);
    minimum = static_cast<int32_t>(range.minimum);
  }
  SendMessageW(control->window, SBM_SETRANGE, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
  // The range is set on the bar before UpdateItemControl runs.
  UpdateItemControl(context, dialog, control);
  return 0;
}

void SelectVerticalScrollItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return;
  int32_t value = ItemOption(context, control);
  if (IsLengthControl(control)) {
    int32_t minimum = 0;
    int32_t maximum = 0;
    if (GetNumericRangeInUserUnits(context, control, &minimum, &maximum) != 0) {
      int shownMin = 0;
      int shownMax = 0;
      GetBarRange(control->window, &shownMin, &shownMax);
      // The range is sent again only when the user's units have changed it.
      if (shownMin != minimum || shownMax != maximum) {
        SendMessageW(control->window, SBM_SETRANGE, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
      }
    }
    // The value is converted to user units so that it lies in the same scale as the range just
    // set.
    value = GetItemInUserUnits(context, 0, value);
  }
  SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(value), TRUE);
  DisableWhenGreyed(control);
}

LRESULT HandleVerticalScrollMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                    UINT message, WPARAM wParam, LPARAM lParam) {
  // The bar's own WM_VSCROLL is the only message handled, and a greyed bar ignores it.
  if (message != WM_VSCROLL || !HasLiveItem(context, control)) return 0;
  if (reinterpret_cast<HWND>(lParam) != control->window || IsGreyed(control)) return 0;
  ScrollStepBlock block = {};
  // Without a usable step block the page step is 0, so page clicks leave the position where it is.
  int page = ReadScrollStepBlock(control, &block) != 0 ? block.pageStep : 0;
  int64_t p = static_cast<int>(SendMessageW(control->window, SBM_GETPOS, 0, 0));
  switch (LOWORD(wParam)) {
    // Line up raises the value; for example, position 5 becomes 6.
    case SB_LINEUP: p += 1; break;
    case SB_LINEDOWN: p -= 1; break;
    case SB_PAGEUP: p += page; break;
    case SB_PAGEDOWN: p -= page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = ThumbPosition(wParam); break;
    default: break;
  }
  int minimum = 0;
  int maximum = 0;
  GetBarRange(control->window, &minimum, &maximum);
  int32_t position = static_cast<int32_t>(std::clamp<int64_t>(p, minimum, std::max(minimum, maximum)));
  if (IsLengthControl(control)) {
    // Modules are told the clamped position in user units before it is converted back to the
    // item's units.
    ControlNotifyRecord record = {reinterpret_cast<uint64_t>(control), position};
    BroadcastModuleNotify(context, kNotifyScrollPosition, &record);
    position = SetItemFromUserUnits(context, 0, position);
  }
  // The option is stored directly, with no dialog refresh, unlike the horizontal bar.
  SetItemOption(context, control->item, static_cast<ULONG_PTR>(position));
  ControlRecord* partner = FindPartner(dialog, control);
  // A partner control is repainted by posting WM_PAINT to it.
  if (partner != nullptr && partner->window != nullptr) PostMessageW(partner->window, WM_PAINT, 0, 0);
  if (dialog != nullptr && dialog->window != nullptr) {
    // PSM_CHANGED tells the property sheet, the page's parent, that this page has changed.
    SendMessageW(GetParent(dialog->window), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
  }
  return 1;
}

// ==== Horizontal bars and step bars.

LRESULT FillHorizontalScrollItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  // Only the range is set here; the position comes from the select functions.
  if (!HasLiveItem(context, control)) return 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  RecordRange(control, kHorizontalBarMinimum, kHorizontalBarMaximum, &minimum, &maximum);
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE;
  info.nMin = minimum;
  info.nMax = maximum;
  SendMessageW(control->window, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
  SendMessageW(control->window, SBM_ENABLE_ARROWS, ESB_ENABLE_BOTH, 0);
  // Only a step bar has its visual style turned off.
  if (control->controlType == kTypeStepBar) SwitchThemeOff(control->window);
  return 1;
}

void SelectHorizontalScrollItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return;
  SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(ItemOption(context, control)), TRUE);
  DisableWhenGreyed(control);
}

void SelectHorizontalScrollItemReversed(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return;
  // Mirrored, the bar shows the maximum minus the stored value, clamped to the range. Example:
  // with the range 0..100 and a stored 70, the bar shows 30. This undoes the mapping in
  // ScrollHorizontally.
  int64_t position = ItemOption(context, control);
  bool mirrored = IsBarMirrored(context, control);
  if (mirrored) {
    int minimum = 0;
    int maximum = 0;
    GetBarRange(control->window, &minimum, &maximum);
    position = std::clamp<int64_t>(static_cast<int64_t>(maximum) - position, minimum, std::max(minimum, maximum));
  }
  SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(static_cast<int32_t>(position)), TRUE);
  DisableWhenGreyed(control);
  // The repaint puts the plus sign on the side that matches the mirroring.
  PaintStepScrollBar(context, dialog, control, mirrored ? 1 : 0);
}

LRESULT HandleHorizontalScrollMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                                      UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message handled here needs a dialog, so no dialog means no handling.
  if (!HasLiveItem(context, control) || dialog == nullptr) return 0;
  switch (message) {
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) != control->window || IsGreyed(control)) return 0;
      return ScrollHorizontally(context, dialog, control, wParam);
    case WM_CTLCOLORSCROLLBAR: {
      // The null brush is given only to a step bar that has a track picture and whose dialog has a
      // window.
      ScrollStepBlock block = {};
      if (reinterpret_cast<HWND>(lParam) != control->window || control->controlType != kTypeStepBar ||
          ReadScrollStepBlock(control, &block) == 0 || dialog->window == nullptr) {
        return 0;
      }
      // No background of its own: the track picture shows through.
      SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(GetStockObject(NULL_BRUSH)));
      return 1;
    }
    case WM_LBUTTONDOWN:
      if (control->controlType != kTypeStepBar) return 0;
      return PressStepBarArrow(context, dialog, control, lParam);
    default:
      return 0;
  }
}

// ==== The step bar's painting.

void PaintStepScrollBar(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, int mirrored) {
  // The step bar is painted over the control's own drawing in this order: the track picture, the
  // two arrow buttons with their signs, and last the thumb.
  if (context == nullptr || context->work == nullptr || control == nullptr || control->window == nullptr) return;
  bool focused = GetFocus() == control->window;
  HDC dc = GetItemDC(context, control->window);
  if (dc == nullptr) return;
  int minimum = 0;
  int maximum = 0;
  GetBarRange(control->window, &minimum, &maximum);
  // `p` and `r` are both taken relative to the minimum, so the thumb's offset is p / r of the
  // travel.
  int64_t p = static_cast<int64_t>(static_cast<int>(SendMessageW(control->window, SBM_GETPOS, 0, 0))) - minimum;
  int64_t r = static_cast<int64_t>(maximum) - minimum;
  // An empty range paints nothing, which also avoids a division by zero below.
  if (r == 0) {
    ReleaseItemDC(context, control->window, dc);
    return;
  }
  RECT client = {};
  GetClientRect(control->window, &client);
  int w = GetScrollArrowWidth();
  RECT left = {client.left, client.top, client.left + w, client.bottom};
  RECT right = {client.right - w, client.top, client.right, client.bottom};
  // Example: with a client area 0..200 and w = 17, the travel is 183 − 17 − 17 = 149. With the
  // range 0..100 and position 50, thumbLeft = 17 + 149 × 50 / 100 = 91. At position 100 the thumb
  // ends at 183, against the right arrow.
  int64_t travel = static_cast<int64_t>(client.right - w) - (client.left + w) - w;
  LONG thumbLeft = static_cast<LONG>(client.left + w + travel * p / r);
  RECT thumb = {thumbLeft, client.top, thumbLeft + w, client.bottom};

  ScrollStepBlock block = {};
  // The track picture is drawn only when there is a step block and UsePreviewPalette(nullptr, 0)
  // returns null.
  if (ReadScrollStepBlock(control, &block) != 0 && UsePreviewPalette(nullptr, 0) == nullptr) {
    // Composed off-screen and stretched over the whole track by the
    // composition's end, which also ends the own-size state the picture
    // sets, so that pictures drawn afterwards are not cropped to its size.
    RECT track = {client.left + w, client.top, client.right - w, client.bottom};
    BeginPreviewBuffer(context);
    ComposePreview(context, dialog, control, dc, &track, track.left, track.top, block.trackPicture,
                   kTrackPictureFlags, 0);
    EndPreviewBuffer(context, control->window, &track);
  }
  COLORREF sign = GetSysColor(COLOR_MENUTEXT);
  DrawItemFrame(context, dialog, control, nullptr, dc, &left, kButtonFrame, 0, 0);
  // Mirrored, the left button carries the plus sign; otherwise the right button does.
  DrawSign(dc, left, kPaintedSignLeftInset, mirrored != 0, sign);
  DrawItemFrame(context, dialog, control, nullptr, dc, &right, kButtonFrame, 0, 0);
  DrawSign(dc, right, kPaintedSignLeftInset, mirrored == 0, sign);
  // A focused bar draws its thumb with both frame flags set.
  DrawItemFrame(context, dialog, control, nullptr, dc, &thumb, kButtonFrame, focused ? 1 : 0, focused ? 1 : 0);
  ReleaseItemDC(context, control->window, dc);
}

void PaintStepScrollBarForward(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  PaintStepScrollBar(context, dialog, control, 0);
}

void PaintStepScrollBarMirrored(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  PaintStepScrollBar(context, dialog, control, 1);
}

// ==== The slider.

LRESULT FillSliderItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  // The select functions set the position of a slider, and so does this fill function.
  if (!HasLiveItem(context, control)) return 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  RecordRange(control, kHorizontalBarMinimum, kHorizontalBarMaximum, &minimum, &maximum);
  // The trackbar takes its range in two 16-bit halves.
  LPARAM range = static_cast<LPARAM>(MAKELONG(static_cast<uint16_t>(minimum), static_cast<uint16_t>(maximum)));
  // The range is set without a redraw; the position that follows redraws the slider.
  SendMessageW(control->window, TBM_SETRANGE, FALSE, range);
  SendMessageW(control->window, TBM_SETPOS, TRUE, static_cast<LPARAM>(ItemOption(context, control)));
  return 1;
}

void SelectSliderItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasLiveItem(context, control)) return;
  SendMessageW(control->window, TBM_SETPOS, TRUE, static_cast<LPARAM>(ItemOption(context, control)));
}

LRESULT HandleSliderMessage(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control, UINT message,
                            WPARAM /*wParam*/, LPARAM lParam) {
  // The slider reports through the dialog's WM_HSCROLL, and a message is taken only when it comes
  // from this control.
  if (message != WM_HSCROLL || !HasLiveItem(context, control)) return 0;
  if (reinterpret_cast<HWND>(lParam) != control->window) return 0;
  LRESULT position = SendMessageW(control->window, TBM_GETPOS, 0, 0);
  // The position is stored without a dialog refresh or PSM_CHANGED.
  SetItemOption(context, control->item, static_cast<ULONG_PTR>(static_cast<int32_t>(position)));
  return 1;
}

// The modules decide the mirroring. When no module sets a value, the record keeps 0 and the bar
// counts as not mirrored.
bool IsBarMirrored(SettingsContext* context, ControlRecord* control) {
  ControlNotifyRecord record = {reinterpret_cast<uint64_t>(control), 0};
  BroadcastModuleNotify(context, kNotifyBarMirrored, &record);
  return record.value != 0;
}
