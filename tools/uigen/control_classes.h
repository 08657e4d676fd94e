// The window class and style of a dialog control by its control type
// code: what the dialog templates of the UI resource modules give each
// control record's window, and what the resource consistency check
// demands of it. Header-only, shared by uigen and the check.
#pragma once

#include <cstdint>

namespace uigen {

struct ControlClass {
  uint16_t type;
  const char16_t* className;
  uint32_t style;     // the style the template gives the control
  uint32_t required;  // the bits of it the control type cannot do without
  uint32_t mask;      // the style bits compared with `required`
};

// Button, static, list box, combo box, edit and scroll bar styles.
constexpr uint32_t kTabStop = 0x00010000;     // WS_TABSTOP
constexpr uint32_t kBorder = 0x00800000;      // WS_BORDER
constexpr uint32_t kVScroll = 0x00200000;     // WS_VSCROLL
constexpr uint32_t kHScroll = 0x00100000;     // WS_HSCROLL
constexpr uint32_t kButtonKind = 0x0000000F;  // BS_TYPEMASK
constexpr uint32_t kOwnerDrawButton = 0x0B;   // BS_OWNERDRAW
constexpr uint32_t kAutoCheckBox = 0x03;      // BS_AUTOCHECKBOX
constexpr uint32_t kAutoRadio = 0x09;         // BS_AUTORADIOBUTTON
constexpr uint32_t kStaticNotify = 0x0100;    // SS_NOTIFY
constexpr uint32_t kListNotify = 0x0001;      // LBS_NOTIFY
constexpr uint32_t kListOwnerDraw = 0x0010;   // LBS_OWNERDRAWFIXED
constexpr uint32_t kListMultiColumn = 0x0200; // LBS_MULTICOLUMN
constexpr uint32_t kListHasStrings = 0x0040;  // LBS_HASSTRINGS
constexpr uint32_t kComboKind = 0x0003;       // CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST
constexpr uint32_t kComboDropList = 0x0003;   // CBS_DROPDOWNLIST
constexpr uint32_t kComboOwnerDraw = 0x0010;  // CBS_OWNERDRAWFIXED
constexpr uint32_t kComboHasStrings = 0x0200; // CBS_HASSTRINGS
constexpr uint32_t kEditAutoScroll = 0x0080;  // ES_AUTOHSCROLL
constexpr uint32_t kEditMultiLine = 0x0004;   // ES_MULTILINE
constexpr uint32_t kEditReadOnly = 0x0800;    // ES_READONLY
constexpr uint32_t kScrollVertical = 0x0001;  // SBS_VERT
constexpr uint32_t kListViewOwnerReport = 0x040D;  // LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED

// Labels: every type whose update handler only sets the window text.
constexpr uint16_t kLabelTypes[] = {1, 4, 5, 6, 44, 45, 46, 64, 65, 83, 101, 102};

constexpr ControlClass kControlClasses[] = {
    {2, u"Static", kStaticNotify, 0, 0},
    {3, u"Static", kStaticNotify, 0, 0},
    {21, u"Button", kOwnerDrawButton | kTabStop, kOwnerDrawButton, kButtonKind},
    {24, u"Button", kOwnerDrawButton | kTabStop, kOwnerDrawButton, kButtonKind},
    {22, u"Button", kAutoCheckBox | kTabStop, kAutoCheckBox, kButtonKind},
    {41, u"Button", kAutoRadio | kTabStop, kAutoRadio, kButtonKind},
    {42, u"ListBox", kListNotify | kVScroll | kBorder | kTabStop, 0, kListOwnerDraw},
    {47, u"ListBox", kListOwnerDraw | kListNotify | kVScroll | kBorder | kTabStop, kListOwnerDraw, kListOwnerDraw},
    {49, u"ListBox", kListOwnerDraw | kListNotify | kVScroll | kBorder | kTabStop, kListOwnerDraw, kListOwnerDraw},
    // The icon list keeps each entry's text: the key of its custom setting.
    // Its cells run across, with a bar under them while they do not fit.
    {50, u"ListBox", kListOwnerDraw | kListMultiColumn | kListHasStrings | kListNotify | kHScroll | kBorder | kTabStop,
     kListOwnerDraw | kListMultiColumn | kListHasStrings, kListOwnerDraw | kListMultiColumn | kListHasStrings},
    {43, u"ComboBox", kComboDropList | kVScroll | kTabStop, kComboDropList, kComboKind | kComboOwnerDraw},
    // The owner-drawn combo box draws each entry's text.
    {48, u"ComboBox", kComboDropList | kComboOwnerDraw | kComboHasStrings | kVScroll | kTabStop,
     kComboDropList | kComboOwnerDraw | kComboHasStrings, kComboKind | kComboOwnerDraw | kComboHasStrings},
    {61, u"Edit", kEditAutoScroll | kBorder | kTabStop, 0, 0},
    {62, u"Edit", kEditAutoScroll | kBorder | kTabStop, 0, 0},
    {63, u"Edit", kEditAutoScroll | kBorder | kTabStop, 0, 0},
    {23, u"ScrollBar", kScrollVertical, kScrollVertical, kScrollVertical},
    {81, u"ScrollBar", kScrollVertical, kScrollVertical, kScrollVertical},
    {82, u"ScrollBar", 0, 0, kScrollVertical},
    {84, u"ScrollBar", 0, 0, kScrollVertical},
    {85, u"msctls_trackbar32", kTabStop, 0, 0},
    {104, u"SysTabControl32", kTabStop, 0, 0},
    {105, u"SysTreeView32", kBorder | kTabStop, 0, 0},
};

// The label class, shared by every label type.
constexpr ControlClass kLabelClass = {1, u"Static", 0, 0, 0};

// The class row of a control type; null for a type without a window class
// of its own (no such type is placed on a template).
inline const ControlClass* FindControlClass(uint16_t type) {
  for (uint16_t label : kLabelTypes) {
    if (label == type) return &kLabelClass;
  }
  for (const ControlClass& row : kControlClasses) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// A tree-view record may stand for a list view: the paper-tray list of the
// printer-options page is one, though its type is that of the tree.
constexpr char16_t kListViewClass[] = u"SysListView32";

}  // namespace uigen
