// The dialog event dispatch, the control image and button caption tables
// and the window-procedure reset.
#include "ui64/sheet/list_sheet_helpers.h"

#include "context/context.h"
#include "items/name_tables.h"
#include "modules/feature_modules.h"
#include "modules/module_list.h"
#include "ui64/sheet/page_support.h"
#include "win/user.h"

namespace {

// Control id, option value, image, image when greyed (0: none), extra.
struct ControlImageRow {
  // Rows are matched on control id and option value together, and FindImageRow returns the first
  // row that matches, so each pair should appear only once.
  uint16_t control;
  uint16_t option;
  uint16_t image;
  // Zero means the control has no greyed picture, so LookupControlAltId returns the normal image
  // even when the control is disabled.
  uint16_t greyedImage;
  uint16_t extra;
};
// The colour choice of the copy-protection dialog, then the sample's own.
constexpr ControlImageRow kControlImages[] = {
    {2937, 13137, 7447, 7451, 0},
    {2937, 13138, 7446, 7450, 0},
    {2937, 13139, 7445, 7449, 0},
    {2937, 13140, 7448, 7452, 0},
    // The output trays of the others page by their option codes: upper,
    // inner and shift tray.
    {2121, 6771, 6100, 6239, 0},
    {2121, 6773, 6228, 6239, 0},
    {2121, 6772, 6100, 0, 0},
};

// Maps a control id to the caption string id stored in the work area. kBuiltInCaption (65535) is
// stored like any other id.
struct ButtonCaptionRow {
  uint16_t control;
  uint16_t caption;
};
constexpr ButtonCaptionRow kButtonCaptions[] = {
    {2037, kBuiltInCaption}, {2038, kBuiltInCaption}, {2079, kBuiltInCaption}, {2080, kBuiltInCaption},
    {2096, kBuiltInCaption}, {2097, kBuiltInCaption}, {2114, kBuiltInCaption}, {2115, kBuiltInCaption},
    {2714, kBuiltInCaption}, {2715, kBuiltInCaption}, {2002, kBuiltInCaption}, {2922, kBuiltInCaption},
    {2923, kBuiltInCaption}, {3114, kBuiltInCaption}, {3115, kBuiltInCaption}, {2003, 13187},
    {2140, 13191},           {2143, 13189},           {2144, 13190},           {2502, 13192},
    {2503, 13193},           {2792, 13194},           {2802, 13195},           {2803, 13196},
};

// Bits 2-3 of the control's state word. Either bit counts as disabled, so a state of 0x4 or 0x8
// selects the greyed image.
constexpr uint32_t kDisabledStateMask = 0xC;
// The host's top-level window classes, compared exactly.
constexpr char16_t kHostClass8[] = u"CorelDRAW 8.0";
constexpr char16_t kHostClass9[] = u"CorelDRAW 9.0";
// Size of the class-name buffer in WCHARs, terminator included. GetClassNameW truncates longer
// class names to fit.
constexpr int kClassNameChars = 48;

// Scans the table in order and returns the first row whose control and option both match, or
// nullptr.
const ControlImageRow* FindImageRow(uint16_t control, uint16_t option) {
  for (const ControlImageRow& row : kControlImages) {
    if (row.control == control && row.option == option) return &row;
  }
  return nullptr;
}

}  // namespace

// A non-zero answer from the page handler ends the dispatch before any module sees the event. A
// missing module list or row array answers 0, and rows without a dialog handler are skipped.
LRESULT DispatchDialogEvent(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam) {
  LRESULT answer = InitPageExtras(context, dialog, control, message, wParam, lParam);
  if (answer != 0) return answer;
  FeatureModuleList* list = GetFeatureModuleList(context);
  if (list == nullptr || list->rows == nullptr) return 0;
  for (uint32_t n = 0; n < list->count; ++n) {
    FeatureModule& row = list->rows[n];
    if (row.dialog == nullptr) continue;
    // The loop stops at the first non-zero answer, so later modules never see an event that was
    // already handled.
    answer = row.dialog(context, dialog, control, message, wParam, lParam, row.privateBlock);
    if (answer != 0) return answer;
  }
  return 0;
}

// A null control gives 0, the same as a pair with no row. For example, control 2121 with option
// 6772 has greyed image 0, so it gives 6100 even when disabled.
uint16_t LookupControlAltId(const ControlRecord* control, uint16_t optionValue) {
  if (control == nullptr) return 0;
  const ControlImageRow* row = FindImageRow(control->controlId, optionValue);
  if (row == nullptr) return 0;
  if (row->greyedImage != 0 && (control->state & kDisabledStateMask) != 0) return row->greyedImage;
  return row->image;
}

// Takes a bare control id, so unlike LookupControlAltId it ignores the disabled state.
uint16_t LookupControlAliasExtra(uint16_t controlId, uint16_t optionValue) {
  const ControlImageRow* row = FindImageRow(controlId, optionValue);
  return row != nullptr ? row->extra : 0;
}

void ClearButtonCaption(SettingsContext* context) {
  if (context != nullptr && context->work != nullptr) context->work->ui.frameTextId = 0;
}

// The caption word is cleared first, so a control missing from the table leaves 0 behind rather
// than the previous caption. With a null context or work area the caption id is still returned but
// not stored.
uint16_t SelectButtonCaptionForItem(SettingsContext* context, uint16_t controlId) {
  ClearButtonCaption(context);
  for (const ButtonCaptionRow& row : kButtonCaptions) {
    if (row.control != controlId) continue;
    if (context != nullptr && context->work != nullptr) context->work->ui.frameTextId = row.caption;
    return row.caption;
  }
  return 0;
}

// Returns 0 without touching any child when neither host window class is found.
int RestoreCorelDrawWindowProcs(SettingsContext* /*context*/, HWND parent) {
  if (FindWindowW(kHostClass8, nullptr) == nullptr && FindWindowW(kHostClass9, nullptr) == nullptr) return 0;
  // Only the direct children of parent are walked: GetTopWindow and GW_HWNDNEXT do not descend
  // into grandchildren.
  for (HWND child = GetTopWindow(parent); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[kClassNameChars] = {};
    if (GetClassNameW(child, name, kClassNameChars) == 0) continue;
    WNDCLASSEXW info = {};
    info.cbSize = sizeof info;
    if (!GetClassInfoExW(nullptr, name, &info)) continue;
    // The replaced procedure is not saved anywhere, so it cannot be put back later.
    SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(info.lpfnWndProc));
  }
  return 1;
}
