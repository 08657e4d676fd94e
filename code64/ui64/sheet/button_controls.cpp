// Check boxes, radio buttons, painted caption buttons with their repeat
// stepping, and labels.
#include "ui64/sheet/button_controls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "context/context.h"
#include "items/name_tables.h"
#include "outside/resource_strings.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/item_control.h"
#include "ui64/sheet/pictures.h"
#include "ui64/sheet/value_change.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// The frame style of a caption button: a raised or pressed 3-D edge.
constexpr uint32_t kCaptionFrameStyle = 2;
// The picture of a two-text button sits centred in the square at its
// left; a caption button's own picture goes beside its caption.
constexpr uint32_t kSquarePictureFlags = kPictureOverlay | kPictureCentre | kPictureMiddle;
// The caption picture is overlaid without centring. DrawCaptionButton supplies its x and y offsets
// itself.
constexpr uint32_t kCaptionPictureFlags = kPictureOverlay;
// Margins of the two texts inside a kind-9 button, the gap between them
// and the line's distance above the second text.
constexpr int kTextMargin = 8;
// Take a first text 16 pixels high whose rectangle starts at item.top + 8. The second text then
// starts at item.top + 31, and the line sits at item.top + 27.
constexpr int kTextGap = 7;
constexpr int kLineAbove = 4;
constexpr COLORREF kWhite = 0xFFFFFF;
// Byte offsets of the kind-9 block's fields, each at its natural
// alignment: u16 kind, u16 first text, u16 second text, u32 line flag.
constexpr size_t kFirstTextOffset = 2;
// The second text is the u16 at offset 4. The line flag is the u32 at offset 8, leaving bytes 6
// and 7 unused.
constexpr size_t kSecondTextOffset = 4;
constexpr size_t kLineFlagOffset = 8;
// The longest width a label's number directive may ask for.
constexpr int kMaxDirectiveWidth = 1024;

// Every public handler checks this first: the context, its work record and the control must all be
// present.
bool HasRecords(const SettingsContext* context, const ControlRecord* control) {
  return context != nullptr && context->work != nullptr && control != nullptr;
}

// A null dialog gives a null window, and callers then return early.
HWND DialogWindow(const DialogRecord* dialog) { return dialog != nullptr ? dialog->window : nullptr; }

// The allowed values of the control's node (ListNodeValues); `count`
// receives how many. Null when there are none or no memory for them.
std::unique_ptr<uint16_t[]> AllowedValues(SettingsContext* context, const ControlRecord* control, int* count) {
  *count = 0;
  // ListNodeValues is called twice. The first call, with no buffer, counts; the second fills the
  // array.
  if (control == nullptr || control->node == nullptr) return nullptr;
  int n = ListNodeValues(context, control->node, nullptr, 0);
  if (n <= 0) return nullptr;
  // nothrow new turns a failed allocation into a null result with count 0, instead of an
  // exception.
  std::unique_ptr<uint16_t[]> values(new (std::nothrow) uint16_t[static_cast<size_t>(n)]);
  if (values == nullptr) return nullptr;
  *count = std::min(n, ListNodeValues(context, control->node, values.get(), n));
  return values;
}

size_t TextLength(const WCHAR* text) {
  size_t n = 0;
  while (text != nullptr && text[n] != 0) ++n;
  return n;
}

// The text of a caption string id: empty for the built-in caption, "..."
// for none, else the resource text, into `buffer` of kTextBufferChars.
void CaptionText(SettingsContext* context, uint16_t id, WCHAR* buffer) {
  // The buffer is emptied first, so the built-in caption yields an empty text. DrawCaptionButton
  // reads that as having no caption.
  buffer[0] = 0;
  if (id == kBuiltInCaption) return;
  if (id == 0) {
    // Copies three dots plus the terminator, which is four WCHARs.
    std::memcpy(buffer, u"...", 4 * sizeof(WCHAR));
    return;
  }
  LoadResString(context, id, buffer, kTextBufferChars, 1);
}

// The rectangle is taken by value, so shifting it leaves the caller's rectangle untouched. A
// length of -1 draws up to the terminator, wrapping at word breaks.
void DrawTextAt(HDC dc, const WCHAR* text, RECT rect, int dx, int dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
  DrawTextW(dc, text, -1, &rect, DT_WORDBREAK);
}

// The two texts of a kind-9 button and its line, in the text rectangle of
// the item rectangle; embossed (white one pixel right and down, then grey)
// when the window is disabled.
void DrawCaptionTexts(SettingsContext* context, ControlRecord* control, HDC dc, const RECT& item,
                      const CaptionTextsBlock& block) {
  // The button window's font is selected so the texts match its caption. The old font is kept for
  // the restore at the end.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(control->window, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  // A transparent background lets the frame drawn beforehand show through the text.
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = GetTextColor(dc);
  RECT first = item;
  // The text starts one item height from the left, leaving a square for the picture. For a button
  // 40 pixels high, the texts start 40 pixels in.
  first.left += item.bottom - item.top;
  first.top += kTextMargin;
  first.bottom -= kTextMargin;
  first.right -= kTextMargin;
  WCHAR text1[kTextBufferChars] = {};
  WCHAR text2[kTextBufferChars] = {};
  LoadResString(context, block.firstText, text1, kTextBufferChars, 1);
  LoadResString(context, block.secondText, text2, kTextBufferChars, 1);
  SIZE size = {};
  // The first text's height decides where the second text and the line begin.
  MeasureItemText(dc, text1, &size);
  RECT second = first;
  second.top += size.cy + kTextGap;
  int lineY = second.top - kLineAbove;
  // Enabled: both texts and the line use the DC's current colour and pen.
  if (IsWindowEnabled(control->window)) {
    DrawTextAt(dc, text1, first, 0, 0);
    DrawTextAt(dc, text2, second, 0, 0);
    if (block.lineFlag != 0) {
      MoveToEx(dc, second.left, lineY, nullptr);
      LineTo(dc, second.right, lineY);
    }
  } else {
    // Disabled: a white copy one pixel right and down, then a grey copy in place on top, gives the
    // embossed look.
    SetTextColor(dc, kWhite);
    DrawTextAt(dc, text1, first, 1, 1);
    DrawTextAt(dc, text2, second, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextAt(dc, text1, first, 0, 0);
    DrawTextAt(dc, text2, second, 0, 0);
    if (block.lineFlag != 0) {
      // The grey pen exists only for this line. It is deselected before DeleteObject, because an
      // object still selected into a DC must not be deleted.
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
      HGDIOBJ oldPen = pen != nullptr ? SelectObject(dc, pen) : nullptr;
      MoveToEx(dc, second.left, lineY, nullptr);
      LineTo(dc, second.right, lineY);
      if (oldPen != nullptr) SelectObject(dc, oldPen);
      if (pen != nullptr) DeleteObject(pen);
    }
  }
  // The DC belongs to the draw request, so its colour, background mode and font are put back.
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

LRESULT DrawCaptionButton(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                          const DRAWITEMSTRUCT* item) {
  // Only full-draw, selection and focus actions repaint. Any other action answers 1 with nothing
  // drawn.
  if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) == 0) return 1;
  HDC dc = item->hDC;
  if (dc == nullptr) return 1;
  // Focus is taken from either the action or the item state.
  int focused = (item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0 ? 1 : 0;
  int pressed = (item->itemState & ODS_SELECTED) != 0 ? 1 : 0;
  const RECT& rect = item->rcItem;
  LONG width = rect.right - rect.left;
  LONG height = rect.bottom - rect.top;
  CaptionTextsBlock block = {};
  // A kind-9 block switches the button to the two-text layout. Without one, the button uses its
  // caption-table caption.
  bool twoTexts = ReadCaptionTextsBlock(control, &block) != 0;
  int textWidth = 0;
  int count = 0;
  // Each allowed value of the node adds one picture, all drawn at the same place.
  std::unique_ptr<uint16_t[]> values = AllowedValues(context, control, &count);
  if (twoTexts) {
    // The frame gets a null window so it draws no caption of its own. DrawCaptionTexts supplies
    // the texts instead.
    DrawItemFrame(context, dialog, control, nullptr, dc, &rect, kCaptionFrameStyle, pressed, focused);
    DrawCaptionTexts(context, control, dc, rect, block);
  } else {
    // An empty caption leaves the button to its picture; a button with no
    // picture to show keeps its own caption instead of a blank face.
    if (SelectButtonCaptionForItem(context, control->controlId) == kBuiltInCaption && count == 0) {
      ClearButtonCaption(context);
    }
    // The frame's answer is the caption's text width, used below to place the pictures beside the
    // caption.
    textWidth = DrawItemFrame(context, dialog, control, control->window, dc, &rect, kCaptionFrameStyle, pressed,
                              focused);
    // In this file, every SelectButtonCaptionForItem is followed by ClearButtonCaption before the
    // next drawing step.
    ClearButtonCaption(context);
  }
  for (int i = 0; i < count; ++i) {
    if (twoTexts) {
      // Relative to the rectangle, as the composer places pictures.
      ComposePreview(context, dialog, control, dc, &rect, height / 2, height / 2, values[i], kSquarePictureFlags, 0);
      continue;
    }
    WCHAR caption[kTextBufferChars];
    CaptionText(context, SelectButtonCaptionForItem(context, control->controlId), caption);
    ClearButtonCaption(context);
    // With a width of 100 and a height of 30 and no caption, x is 50 - 15 = 35, which centres the
    // picture. With a caption 40 wide, x is 50 - 20 - 30 = 0, one height left of the centred text.
    int x = caption[0] == 0 ? width / 2 - height / 2 : width / 2 - textWidth / 2 - height;
    ComposePreview(context, dialog, control, dc, &rect, x, 2, values[i], kCaptionPictureFlags, 0);
  }
  return 1;
}

}  // namespace

int ReadCaptionTextsBlock(const ControlRecord* control, CaptionTextsBlock* block) {
  // The block is zeroed first, so a control without one reads as all zeros.
  if (block == nullptr) return 0;
  *block = {};
  const auto* bytes = static_cast<const uint8_t*>(GetItemExtraBlock(control, kExtraBlockCaptionTexts));
  if (bytes == nullptr) return 0;
  // memcpy reads each field at its byte offset without assuming the stored block is aligned. The
  // kind at offset 0 is not read.
  std::memcpy(&block->firstText, bytes + kFirstTextOffset, sizeof block->firstText);
  std::memcpy(&block->secondText, bytes + kSecondTextOffset, sizeof block->secondText);
  std::memcpy(&block->lineFlag, bytes + kLineFlagOffset, sizeof block->lineFlag);
  return 1;
}

// ---- Check boxes.

LRESULT ToggleCheckBoxItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT /*message*/,
                           WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (!HasRecords(context, control)) return 0;
  ULONG_PTR option = GetControlItemOption(context, control);
  // Option 0 becomes 1 and any other option becomes 0, so 2 also becomes 0.
  ChangeItemValue(context, dialog, control, option == 0 ? 1 : 0);
  return 1;
}

void SetCheckBoxItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  // The dialog window is needed to reach the button by its control id.
  if (!HasRecords(context, control) || DialogWindow(dialog) == nullptr) return;
  // Any nonzero option checks the box.
  UINT state = GetControlItemOption(context, control) != 0 ? BST_CHECKED : BST_UNCHECKED;
  CheckDlgButton(dialog->window, control->controlId, state);
}

LRESULT HandleCheckBoxCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                              LPARAM /*lParam*/) {
  if (!HasRecords(context, control) || DialogWindow(dialog) == nullptr) return 0;
  // The button's state after the click is read by the id carried in LOWORD(wParam).
  bool checked = IsDlgButtonChecked(dialog->window, LOWORD(wParam)) != 0;
  ULONG_PTR option = GetControlItemOption(context, control);
  // Only option 1 while unchecked, or option 0 while checked, flips the item. An option of 2
  // matches neither and answers 0.
  if ((!checked && option == 1) || (checked && option == 0)) {
    ChangeItemValue(context, dialog, control, option == 0 ? 1 : 0);
    return 1;
  }
  return 0;
}

// ---- Radio buttons.

LRESULT SelectRadioItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT /*message*/,
                        WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (!HasRecords(context, control)) return 0;
  // The button's id itself becomes the item's value.
  ChangeItemValue(context, dialog, control, control->controlId);
  return 1;
}

void CheckRadioItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (!HasRecords(context, control) || DialogWindow(dialog) == nullptr) return;
  // The comparison uses the low 16 bits, so option 0x10005 counts as button 5.
  auto option = static_cast<uint16_t>(GetControlItemOption(context, control));
  CheckDlgButton(dialog->window, control->controlId, option == control->controlId ? BST_CHECKED : BST_UNCHECKED);
}

LRESULT HandleRadioCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, WPARAM wParam,
                           LPARAM /*lParam*/) {
  if (!HasRecords(context, control) || DialogWindow(dialog) == nullptr) return 0;
  bool checked = IsDlgButtonChecked(dialog->window, LOWORD(wParam)) != 0;
  auto option = static_cast<uint16_t>(GetControlItemOption(context, control));
  bool mine = option == control->controlId;
  // Both mismatches set the button's id, including a button found unchecked while its id is the
  // option.
  if ((checked && !mine) || (!checked && mine)) {
    ChangeItemValue(context, dialog, control, control->controlId);
    return 1;
  }
  return 0;
}

// ---- Caption buttons.

LRESULT FillStatusCaptionItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  // Missing records still answer 1.
  if (!HasRecords(context, control)) return 1;
  uint16_t id = SelectButtonCaptionForItem(context, control->controlId);
  // Id 0 leaves the window text as it was. The built-in caption sets an empty text.
  if (id != 0) {
    WCHAR text[kTextBufferChars];
    CaptionText(context, id, text);
    SetWindowTextW(control->window, text);
  }
  // The selected caption is cleared on both paths.
  ClearButtonCaption(context);
  return 1;
}

LRESULT FillCaptionItem(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  CaptionTextsBlock block = {};
  if (!HasRecords(context, control) || ReadCaptionTextsBlock(control, &block) == 0) return 1;
  // The texts are joined in the work record's shared text buffer.
  WCHAR* text = context->work->ui.textBuffer;
  LoadResString(context, block.firstText, text, kTextBufferChars, 1);
  size_t used = TextLength(text);
  // There must be room for the blank and a terminator. If the first text is 10 characters, the
  // blank goes at 10 and the second text starts at 11 with kTextBufferChars - 11 characters left.
  if (used + 1 < kTextBufferChars) {
    text[used] = u' ';
    text[used + 1] = 0;
    LoadResString(context, block.secondText, text + used + 1, static_cast<int>(kTextBufferChars - used - 1), 1);
  }
  SetWindowTextW(control->window, text);
  return 1;
}

LRESULT HandleCaptionCommand(SettingsContext* context, DialogRecord* dialog, ControlRecord* control,
                             WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (!HasRecords(context, control)) return 0;
  // Dependent items are refreshed only when the dialog's conflict resolution answers 0.
  if (control->node != nullptr && ResolveConflictByDialog(context, dialog, control->node) == 0) {
    RefreshDependentItems(context, dialog, control->node, control->groupKind);
  }
  return 1;
}

LRESULT DrawCaptionItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM /*wParam*/, LPARAM lParam) {
  if (!HasRecords(context, control) || lParam == 0) return 0;
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    RECT client = {};
    GetClientRect(control->window, &client);
    // The item is measured as exactly the control's client area.
    measure->itemWidth = static_cast<UINT>(client.right - client.left);
    measure->itemHeight = static_cast<UINT>(client.bottom - client.top);
    return 1;
  }
  // Any message other than the two drawing messages answers 0.
  if (message != WM_DRAWITEM) return 0;
  return DrawCaptionButton(context, dialog, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
}

LRESULT CALLBACK CaptionItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before the control record is attached are not
  // the engine's to answer.
  if (GetWindowLongPtrW(window, GWLP_USERDATA) == 0) return 0;
  return ItemControlProc(window, message, wParam, lParam);
}

int StepLinkedItems(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  const void* stored = GetItemExtraBlock(control, kExtraBlockLinkedItems);
  // A missing context or missing kind-5 block answers 1 without stepping anything.
  if (context == nullptr || stored == nullptr) return 1;
  LinkedItemsBlock block = {};
  // The local copy holds the rows pointer, so the rows are still read from the stored data.
  std::memcpy(&block, stored, sizeof block);
  if (block.rows == nullptr) return 1;
  // rowCount is signed, so a zero or negative count steps nothing.
  for (int16_t i = 0; i < block.rowCount; ++i) {
    const LinkedItemRow& row = block.rows[i];
    ControlRecord* target = FindControlByCtrlId(context, dialog, row.controlId);
    NumericValueRecord range = {};
    // A row is skipped when its target is not in the dialog, has no item row, or has no Numeric
    // range.
    if (target == nullptr || GetControlItemRow(context, target) == nullptr ||
        ReadNumericValueRecord(target->node, &range) == 0) {
      continue;
    }
    // In 64 bits, so that a step past either end cannot wrap.
    int64_t value = static_cast<int32_t>(GetControlItemOption(context, target)) + int64_t{row.increment};
    // The upper bound is at least the minimum, which keeps std::clamp's precondition. With minimum
    // 10 and maximum 5, every value becomes 10. With range 0..100, 98 + 5 gives 100.
    value = std::clamp<int64_t>(value, range.minimum, std::max(range.minimum, range.maximum));
    // SetControlItemOption stores the value as its 32-bit pattern and bypasses ChangeItemValue.
    SetControlItemOption(context, target, static_cast<ULONG_PTR>(static_cast<int32_t>(value)));
  }
  return 1;
}

// ---- Labels.

size_t FormatLabelText(WCHAR* buffer, size_t capacity, const WCHAR* format, int64_t value) {
  // A null buffer or zero capacity writes nothing, not even a terminator.
  if (buffer == nullptr || capacity == 0) return 0;
  size_t used = 0;
  // The last slot is always kept for the terminator, and characters past it are dropped.
  auto put = [&](WCHAR c) {
    if (used + 1 < capacity) buffer[used++] = c;
  };
  // Only the first integer directive takes the value. Later ones are copied as text.
  bool replaced = false;
  for (size_t i = 0; format != nullptr && format[i] != 0 && used + 1 < capacity;) {
    if (format[i] != u'%') {
      put(format[i++]);
      continue;
    }
    // A '%' at the very end also ends up copied, since the terminator after it is not an integer
    // conversion.
    if (format[i + 1] == u'%') {
      put(u'%');
      i += 2;
      continue;
    }
    // Parse '%' [flags] [width] [l] conversion without taking anything yet.
    size_t j = i + 1;
    char directive[32] = "%";
    size_t s = 1;
    // At most seven flag characters reach the directive. Extra flags are skipped but still
    // consumed.
    while (format[j] == u'-' || format[j] == u'+' || format[j] == u' ' || format[j] == u'0' || format[j] == u'#') {
      if (s < 8) directive[s++] = static_cast<char>(format[j]);
      ++j;
    }
    int width = 0;
    while (format[j] >= u'0' && format[j] <= u'9') {
      // The width is capped at kMaxDirectiveWidth, so the digits buffer below can hold the widest
      // result.
      width = std::min(kMaxDirectiveWidth, width * 10 + (format[j] - u'0'));
      ++j;
    }
    // 'l' is consumed and dropped, because the value is always passed as a 32-bit integer.
    if (format[j] == u'l') ++j;
    WCHAR conversion = format[j];
    bool integer = conversion == u'd' || conversion == u'i' || conversion == u'u' || conversion == u'x' ||
                   conversion == u'X';
    // Only the '%' is copied, and scanning resumes at the next character. So "%s" comes out as
    // "%s" and "%5d" after a replacement stays "%5d".
    if (replaced || !integer) {
      // Any other directive is text like the rest.
      put(format[i++]);
      continue;
    }
    // The width is appended in decimal, so "%05lx" becomes "%05x".
    if (width > 0) s += static_cast<size_t>(std::snprintf(directive + s, sizeof directive - s, "%d", width));
    // 'i' is passed on as 'd'.
    directive[s++] = static_cast<char>(conversion == u'i' ? u'd' : conversion);
    directive[s] = 0;
    // The option is a 32-bit integer argument, as the label's number is.
    char digits[kMaxDirectiveWidth + 32];
    int n = 0;
    if (conversion == u'd' || conversion == u'i') {
      // The signed form uses the value's low 32 bits, so 4294967295 prints as -1 under %d and as
      // 4294967295 under %u.
      n = std::snprintf(digits, sizeof digits, directive, static_cast<int>(static_cast<int32_t>(value)));
    } else {
      n = std::snprintf(digits, sizeof digits, directive, static_cast<unsigned>(static_cast<uint32_t>(value)));
    }
    // Each narrow character is widened as it is copied. The copy stops at the buffer's end even
    // when snprintf reports more.
    for (int k = 0; k < n && static_cast<size_t>(k) + 1 < sizeof digits; ++k) put(static_cast<WCHAR>(digits[k]));
    replaced = true;
    // Scanning resumes just after the conversion character.
    i = j + 1;
  }
  // used is always below the capacity here, so the terminator fits.
  buffer[used] = 0;
  return used;
}

void ShowItemText(SettingsContext* context, DialogRecord* /*dialog*/, ControlRecord* control) {
  if (!HasRecords(context, control) || control->node == nullptr) return;
  int count = 0;
  std::unique_ptr<uint16_t[]> values = AllowedValues(context, control, &count);
  // ULONG_PTR is taken as int64_t. FormatLabelText then narrows it to 32 bits for the conversion.
  auto option = static_cast<int64_t>(GetControlItemOption(context, control));
  // Each non-empty option text overwrites the window text in turn, so the last one stays. Empty or
  // missing texts leave the previous text.
  for (int i = 0; i < count; ++i) {
    const WCHAR* text = LoadOptionText(context, values[i]);
    if (text == nullptr || text[0] == 0) continue;
    WCHAR shown[kTextBufferChars];
    FormatLabelText(shown, kTextBufferChars, text, option);
    SetWindowTextW(control->window, shown);
  }
}
