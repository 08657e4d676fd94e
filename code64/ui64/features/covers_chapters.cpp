// Covers, marks and chapters: the dialogs of feature module 4 and the
// row's handlers of this DLL.
#include "ui64/features/covers_chapters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/module_broadcast.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "modules/chapters.h"
#include "outside/resource_strings.h"
#include "ui64/sheet/chapter_list.h"
#include "ui64/services/control_items.h"
#include "ui64/services/messages.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/dialog_refresh.h"
#include "ui64/sheet/engine_commands.h"
#include "ui64/sheet/list_controls.h"
#include "ui64/sheet/page_support.h"
#include "win/gdi.h"
#include "win/spool.h"

namespace {

// Controls of the family.
constexpr uint16_t kControlPageText = 2776;
constexpr uint16_t kControlChapterTray = 2771;
constexpr uint16_t kControlChapterList = 2800;
constexpr uint16_t kControlChapterSummary = 2813;
constexpr uint16_t kControlDelete = 2802;
constexpr uint16_t kControlChaptersOn = 2726;

// Status bits of the printer's reported default trays (item 743).
constexpr uint32_t kStatusCoverTray = 0x1;
constexpr uint32_t kStatusMarkTray = 0x2;
constexpr uint32_t kStatusChapterTray1 = 0x4;
constexpr uint32_t kStatusChapterTray2 = 0x8;
constexpr uint32_t kStatusChapterTray3 = 0x10;
constexpr uint32_t kStatusReverseCoverTray = 0x40;

// A tray combo of a cover page: its default-tray item, the status bit
// that says the printer reported it, and the marker string.
struct CoverTrayCombo {
  uint16_t controlId;
  uint16_t defaultItem;
  uint32_t statusBit;
  uint16_t marker;
};
constexpr CoverTrayCombo kCoverTrayCombos[] = {
    {2440, kItemCoverDefTray, kStatusCoverTray, kMarkerCoverTray},
    {2752, kItemCoverDefTray, kStatusCoverTray, kMarkerCoverTray},
    {2443, kItemMPDefTray, kStatusMarkTray, kMarkerMarkTray},
    {2846, kItemReverseCoverDefTray, kStatusReverseCoverTray, kMarkerReverseCoverTray},
};

// A default chapter tray: its item, the least wdmChapterTrayMax that
// offers it, its status bit, the item of tray kinds marked like it and
// its marker.
struct ChapterTrayMark {
  uint16_t defaultItem;
  uint32_t trayMax;
  uint32_t statusBit;
  uint16_t kindsItem;
  uint16_t marker;
};
constexpr ChapterTrayMark kChapterTrayMarks[] = {
    {kItemChapterDefTray1, 1, kStatusChapterTray1, kItemTrayChapterSep1, kMarkerChapterTray1},
    {kItemChapterDefTray2, 2, kStatusChapterTray2, kItemTrayChapterSep2, kMarkerChapterTray2},
    {kItemChapterDefTray3, 3, kStatusChapterTray3, kItemTrayChapterSep3, kMarkerChapterTray3},
};

// Tray pictures by painting mode.
enum class TrayPicture { kNone, kFull, kNoMedia, kTextOnly };
struct TrayPictureRow {
  uint16_t controlId;
  TrayPicture mode;
};
constexpr TrayPictureRow kCoverPictures[] = {
    {2458, TrayPicture::kFull},    {2462, TrayPicture::kFull},    {2518, TrayPicture::kFull},
    {2754, TrayPicture::kFull},    {2847, TrayPicture::kFull},    {2459, TrayPicture::kNoMedia},
    {2519, TrayPicture::kNoMedia}, {2760, TrayPicture::kNoMedia}, {2848, TrayPicture::kNoMedia},
    {2463, TrayPicture::kTextOnly},
};
constexpr TrayPictureRow kChapterPictures[] = {
    {2772, TrayPicture::kFull},
    {2462, TrayPicture::kFull},
    {2782, TrayPicture::kNoMedia},
    {2463, TrayPicture::kTextOnly},
};

// Strings of the chapter list's columns: the kinds and the print modes.
constexpr uint16_t kKindStrings[] = {906, 907, 908, 13770};
constexpr uint16_t kPrintStrings[] = {915, 909, 910};

// The placeholder text of a chapter line (the lines are drawn by hand).
constexpr WCHAR kPlaceholderLine[] = u"ABCDEFG";

constexpr int kTextChars = 1025;
constexpr int kMarkerChars = 260;
constexpr int kNumberChars = 16;
constexpr uint32_t kTrayKindBits = 32;

// The command that closed a sub-dialog: OK or Cancel.
constexpr uint32_t kClosedOk = 1;
constexpr uint32_t kClosedCancel = 2;

// Column starts in 320ths of W.
constexpr LONG kColumnStarts[4] = {24, 50, 142, 246};
constexpr LONG kColumnUnits = 320;

// Decimal text of a number into `out` of kNumberChars characters.
void FormatNumberText(WCHAR* out, uint64_t value) {
  char narrow[kNumberChars];
  int length = std::clamp(std::snprintf(narrow, sizeof narrow, "%llu", static_cast<unsigned long long>(value)), 0,
                          kNumberChars - 1);
  for (int n = 0; n < length; ++n) out[n] = static_cast<WCHAR>(narrow[n]);
  out[length] = 0;
}

uint32_t StatusByte(SettingsContext* context) {
  return static_cast<uint32_t>(GetItemValue(context, kItemBidiFunc)) & 0xFF;
}

uint16_t ControlId(const ControlRecord* control) { return control != nullptr ? control->controlId : 0; }

const CoverTrayCombo* FindCoverCombo(uint16_t controlId) {
  for (const CoverTrayCombo& row : kCoverTrayCombos) {
    if (row.controlId == controlId) return &row;
  }
  return nullptr;
}

template <size_t N>
TrayPicture FindPicture(const TrayPictureRow (&rows)[N], uint16_t controlId) {
  for (const TrayPictureRow& row : rows) {
    if (row.controlId == controlId) return row.mode;
  }
  return TrayPicture::kNone;
}

// Paints a tray picture with the tray kind of the control's option.
LRESULT PaintTrayPicture(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         TrayPicture mode) {
  auto kind = static_cast<int>(
      GetTrayKindOfValue(static_cast<uint16_t>(GetControlItemOption(context, control))));
  switch (mode) {
    case TrayPicture::kFull:
      return PaintTrayStatusFull(context, dialog, control, message, kind);
    case TrayPicture::kNoMedia:
      return PaintTrayStatusNoMedia(context, dialog, control, message, kind);
    case TrayPicture::kTextOnly:
      return PaintTrayStatusTextOnly(context, dialog, control, message, kind);
    case TrayPicture::kNone:
      break;
  }
  return 0;
}

bool KindMarked(SettingsContext* context, uint16_t kindsItem, uint32_t kind) {
  if (kind >= kTrayKindBits) return false;
  return ((static_cast<uint32_t>(GetItemValue(context, kindsItem)) >> kind) & 1u) != 0;
}

// Appends "   " and the marker's text to `text` of kTextChars characters.
void AppendMarker(SettingsContext* context, WCHAR* text, uint16_t marker) {
  WCHAR markerText[kMarkerChars] = {};
  LoadResString(context, marker, markerText, kMarkerChars, 0);
  size_t length = 0;
  while (length < kTextChars - 1 && text[length] != 0) ++length;
  for (const WCHAR* part : {u"   ", static_cast<const WCHAR*>(markerText)}) {
    for (const WCHAR* at = part; *at != 0 && length < kTextChars - 1; ++at) text[length++] = *at;
  }
  text[length] = 0;
}

HWND DialogWindowOf(SettingsContext* context, uint16_t dialogId) {
  DialogRecord* dialog = FindDialog(context, dialogId);
  return dialog != nullptr ? dialog->window : nullptr;
}

// The list window of a chapter list control.
HWND ListWindow(const ControlRecord* control) { return control != nullptr ? control->window : nullptr; }

// The chapter lists: emptied, the hooks told, one placeholder line per
// possible entry, line 0 selected.
LRESULT FillChapterList(SettingsContext* context, ControlRecord* control) {
  HWND list = ListWindow(control);
  if (list == nullptr) return 1;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  NotifyHooksEvent11(context);
  int lines = GetChapterLimit(context);
  for (int n = 0; n < lines; ++n) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPlaceholderLine));
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  InvalidateRect(list, nullptr, TRUE);
  return 1;
}

// Whether an entry of the table uses the tray `tray`.
bool AnyEntryUsesTray(SettingsContext* context, ULONG_PTR tray) {
  for (int n = 0;; ++n) {
    ChapterEntry* entry = GetChapterEntry(context, n);
    if (entry == nullptr || entry->startPage == 0) return false;
    bool usesTray = entry->kind == kChapterKindPage || entry->kind == kChapterKindRange;
    if (usesTray && entry->tray == static_cast<uint16_t>(tray)) return true;
  }
}

// Ticking the chapters switch while a chapter uses the main paper tray
// warns; the value is applied all the same.
void WarnMainTrayUsed(SettingsContext* context, DialogRecord* dialog) {
  if (GetItemValue(context, kItemChapterOn) != 0) return;
  ULONG_PTR main = GetItemValue(context, kItemSelectedTray);
  if (main == DMBIN_AUTO || GetChapterMode(context) <= 0) return;
  if (AnyEntryUsesTray(context, main)) {
    ShowWarningMessage(context, dialog != nullptr ? dialog->window : nullptr, kMessageChapterMainTray);
  }
}

// The texts of a chapter line's columns after the line number.
void LineTexts(SettingsContext* context, const ChapterEntry* entry, WCHAR texts[4][kTextChars]) {
  for (int column = 0; column < 4; ++column) texts[column][0] = 0;
  if (entry == nullptr || entry->startPage == 0) return;
  if (entry->kind == kChapterKindRange) {
    size_t n = 0;
    for (; n < kChapterRangeChars - 1 && entry->pageRange[n] != 0; ++n) texts[0][n] = entry->pageRange[n];
    texts[0][n] = 0;
  } else {
    FormatNumberText(texts[0], entry->startPage);
  }
  if (entry->kind < std::size(kKindStrings)) LoadResString(context, kKindStrings[entry->kind], texts[1], kTextChars, 0);
  if (entry->kind != kChapterKindPage && entry->kind != kChapterKindRange) return;
  SettingItem* trayItem = FindItem(context, kItemChapterTray);
  auto option = static_cast<uint32_t>(trayItem != nullptr ? MapValueToOption(context, trayItem, entry->tray)
                                                            : entry->tray);
  if (option != 0) LoadResString(context, option, texts[2], kTextChars, 0);
  if (entry->print < std::size(kPrintStrings)) {
    LoadResString(context, kPrintStrings[entry->print], texts[3], kTextChars, 0);
  }
}

void DrawColumnText(HDC dc, LONG x, const RECT& rect, const WCHAR* text) {
  UINT length = 0;
  while (length < kTextChars && text[length] != 0) ++length;
  if (length == 0) return;
  RECT clip = rect;
  clip.left = x;
  ExtTextOutW(dc, x + 2, rect.top, ETO_CLIPPED, &clip, text, length, nullptr);
}

// The saved chapter tables of the settings snapshots, one per snapshot
// level: each copy belongs to the snapshot block of the settings image it
// was taken with, so that a restore brings back the table of the level it
// restores however deep the snapshots nest. The private block holds a
// pointer to them.
struct SavedChapterTable {
  const BYTE* block;  // the snapshot block the copy goes with; null when free
  uint32_t entries;   // entries copied
  uint32_t capacity;  // entries the copy can hold
  uint32_t valid;     // 0 while no copy could be made for the block
  ChapterEntry* table;
};
constexpr int kSnapshotLevels = static_cast<int>(sizeof(ContextWorkArea::snapshots) / sizeof(BYTE*));
struct SavedChapterTables {
  SavedChapterTable levels[kSnapshotLevels];
};

SavedChapterTables** SavedSlot(void* privateBlock) { return static_cast<SavedChapterTables**>(privateBlock); }

void FreeSavedTable(void* privateBlock) {
  if (privateBlock == nullptr) return;
  SavedChapterTables* saved = *SavedSlot(privateBlock);
  if (saved != nullptr) {
    for (SavedChapterTable& level : saved->levels) FreeMem(level.table);
    FreeMem(saved);
  }
  *SavedSlot(privateBlock) = nullptr;
}

// The copy that goes with the newest snapshot block: the one taken with it
// before, else a free one, else null.
SavedChapterTable* LevelOf(SavedChapterTables* saved, const BYTE* block, bool take) {
  if (saved == nullptr || block == nullptr) return nullptr;
  for (SavedChapterTable& level : saved->levels) {
    if (level.block == block) return &level;
  }
  if (!take) return nullptr;
  for (SavedChapterTable& level : saved->levels) {
    if (level.block == nullptr) {
      level.block = block;
      return &level;
    }
  }
  return nullptr;
}

const BYTE* NewestSnapshotBlock(const SettingsContext* context) {
  return context != nullptr && context->work != nullptr ? context->work->snapshots[0] : nullptr;
}

// A snapshot was taken: the whole chapter table is copied for its level,
// the copy grown to the table's size first. When memory runs out no copy
// is kept for the level, so its restore changes nothing rather than bring
// back part of a table.
void SaveChapterTable(SettingsContext* context, void* privateBlock) {
  if (privateBlock == nullptr) return;
  uint32_t capacity = 0;
  ChapterEntry* live = GetChapterArray(context, &capacity);
  SavedChapterTables* saved = *SavedSlot(privateBlock);
  if (saved == nullptr) {
    saved = static_cast<SavedChapterTables*>(AllocZero(sizeof(SavedChapterTables)));
    if (saved == nullptr) return;
    *SavedSlot(privateBlock) = saved;
  }
  SavedChapterTable* level = LevelOf(saved, NewestSnapshotBlock(context), true);
  if (level == nullptr) return;
  level->valid = 0;
  if (live == nullptr) return;
  if (level->capacity < capacity) {
    auto* grown = static_cast<ChapterEntry*>(AllocZero(static_cast<size_t>(capacity) * sizeof(ChapterEntry)));
    if (grown == nullptr) return;
    FreeMem(level->table);
    level->table = grown;
    level->capacity = capacity;
  }
  std::memcpy(level->table, live, static_cast<size_t>(capacity) * sizeof(ChapterEntry));
  level->entries = capacity;
  level->valid = 1;
}

// The snapshot was restored: the copy of its level goes back; entries the
// table has beyond it are cleared.
void RestoreChapterTable(SettingsContext* context, void* privateBlock) {
  if (privateBlock == nullptr) return;
  SavedChapterTable* level = LevelOf(*SavedSlot(privateBlock), NewestSnapshotBlock(context), false);
  if (level == nullptr || level->valid == 0) return;
  uint32_t capacity = 0;
  ChapterEntry* live = GetChapterArray(context, &capacity);
  if (live == nullptr) return;
  uint32_t copied = std::min(capacity, level->entries);
  std::memcpy(live, level->table, static_cast<size_t>(copied) * sizeof(ChapterEntry));
  if (capacity > copied) std::memset(live + copied, 0, static_cast<size_t>(capacity - copied) * sizeof(ChapterEntry));
}

// Notification 3 for the delete button: greyed while the list has no
// selection or the selected line is empty.
int32_t AnswerDeleteState(SettingsContext* context, ControlStateQuery* query) {
  auto* control = reinterpret_cast<ControlRecord*>(query->control);
  auto* dialog = reinterpret_cast<DialogRecord*>(query->dialog);
  if (control == nullptr || control->controlId != kControlDelete) return 0;
  HWND list = dialog != nullptr && dialog->window != nullptr ? GetDlgItem(dialog->window, kControlChapterList) : nullptr;
  auto line = list != nullptr ? static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : -1;
  ChapterEntry* entry = line >= 0 ? GetChapterEntry(context, line) : nullptr;
  bool greyed = entry == nullptr || entry->startPage == 0;
  control->state = (control->state & ~kControlDisabledMask) | (greyed ? (1u << kControlDisabledShift) : 0u);
  query->handled = 1;
  return 1;
}

void OnDialogClosed(SettingsContext* context, const DialogClosedRecord* record) {
  const auto* dialog = reinterpret_cast<const DialogRecord*>(record->dialog);
  if (dialog == nullptr || dialog->dialogId != kDialogChapter || context->work == nullptr) return;
  if (record->command == kClosedOk) {
    RecountChapterTrays(context);
  } else if (record->command == kClosedCancel) {
    SetItemValue(context, kItemChapterNum, context->work->chapterCountBefore);
  }
}

}  // namespace

uint16_t TrayComboMarker(SettingsContext* context, uint16_t controlId, uint16_t optionCode, ULONG_PTR storedValue) {
  if (context == nullptr) return 0;
  uint32_t status = StatusByte(context);
  if (controlId == kControlChapterTray) {
    auto trayMax = static_cast<uint32_t>(static_cast<uint16_t>(GetItemValue(context, kItemChapterTrayMax)));
    uint32_t kind = GetTrayKindOfValue(optionCode);
    for (const ChapterTrayMark& mark : kChapterTrayMarks) {
      bool isDefault = storedValue == GetItemValue(context, mark.defaultItem) && trayMax >= mark.trayMax &&
                       (status & mark.statusBit) != 0;
      if (isDefault || KindMarked(context, mark.kindsItem, kind)) {
        return IsPrintNotificationLoaded() != 0 ? kMarkerNotifiedTray : mark.marker;
      }
    }
    return 0;
  }
  const CoverTrayCombo* combo = FindCoverCombo(controlId);
  if (combo == nullptr || (status & combo->statusBit) == 0) return 0;
  return storedValue == GetItemValue(context, combo->defaultItem) ? combo->marker : 0;
}

void FillChapterTrayCombo(SettingsContext* context, DialogRecord* dialog, ControlRecord* control) {
  if (context == nullptr || control == nullptr || control->window == nullptr) return;
  SendMessageW(control->window, CB_RESETCONTENT, 0, 0);
  SettingItem* row = GetControlItemRow(context, control);
  int count = ListNodeValues(context, control->node, nullptr, 0);
  if (count > 0) {
    std::unique_ptr<uint16_t[]> codes(new (std::nothrow) uint16_t[count]);
    if (codes == nullptr) return;  // out of memory: the combo stays empty
    count = ListNodeValues(context, control->node, codes.get(), count);
    for (int i = 0; i < count; ++i) {
      WCHAR text[kTextChars] = {};
      const WCHAR* option = LoadOptionText(context, codes[i]);
      for (int n = 0; option != nullptr && n < kTextChars - 1 && option[n] != 0; ++n) text[n] = option[n];
      ULONG_PTR stored = row != nullptr ? MapOptionToValue(context, row, codes[i]) : codes[i];
      uint16_t marker = TrayComboMarker(context, control->controlId, codes[i], stored);
      if (marker != 0) AppendMarker(context, text, marker);
      auto index = SendMessageW(control->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      if (index >= 0) SendMessageW(control->window, CB_SETITEMDATA, static_cast<WPARAM>(index), codes[i]);
    }
  }
  SelectComboItem(context, dialog, control);
}

void ChapterLineColumns(const RECT& rect, LONG columns[4]) {
  // Widened before multiplying: a line can be as wide as any rectangle.
  int64_t width = static_cast<int64_t>(rect.left) + rect.right;
  for (int n = 0; n < 4; ++n) columns[n] = static_cast<LONG>(width * kColumnStarts[n] / kColumnUnits);
}

LRESULT DrawChapterLine(SettingsContext* context, DialogRecord* dialog, const DRAWITEMSTRUCT* item) {
  if (context == nullptr || item == nullptr || item->hDC == nullptr) return 0;
  HDC dc = item->hDC;
  const RECT& rect = item->rcItem;
  bool summary = dialog != nullptr && dialog->dialogId == kDialogCoverMark;
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  int background = summary ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  int foreground = summary ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
  if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
    COLORREF oldBack = SetBkColor(dc, GetSysColor(background));
    COLORREF oldText = SetTextColor(dc, GetSysColor(foreground));
    HBRUSH brush = CreateSolidBrush(GetSysColor(background));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    LONG columns[4];
    ChapterLineColumns(rect, columns);
    WCHAR number[kNumberChars];
    FormatNumberText(number, static_cast<uint64_t>(item->itemID) + 1);
    DrawColumnText(dc, rect.left, rect, number);
    WCHAR texts[4][kTextChars];
    LineTexts(context, GetChapterEntry(context, static_cast<int>(item->itemID)), texts);
    for (int n = 0; n < 4; ++n) {
      MoveToEx(dc, columns[n] - 1, rect.top, nullptr);
      LineTo(dc, columns[n] - 1, rect.bottom);
      DrawColumnText(dc, columns[n], rect, texts[n]);
    }
    MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
    LineTo(dc, rect.right, rect.bottom - 1);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
  }
  if ((item->itemAction & ODA_FOCUS) != 0 || (item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &rect);
  return 1;
}

LRESULT CoverDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM, LPARAM) {
  uint16_t id = ControlId(control);
  if (id == 0) return 0;
  if (FindCoverCombo(id) != nullptr) {
    if (message != WM_INITDIALOG) return 0;
    FillChapterTrayCombo(context, dialog, control);
    return 1;
  }
  TrayPicture mode = FindPicture(kCoverPictures, id);
  if (mode == TrayPicture::kNone) return 0;
  return PaintTrayPicture(context, dialog, control, message, mode);
}

LRESULT ChapterPageProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam) {
  uint16_t id = ControlId(control);
  switch (id) {
    case 0:
      return 0;
    case kControlPageText:
      if (message == WM_INITDIALOG && dialog != nullptr && dialog->dialogId == kDialogChapter) {
        SetItemString(context, FindItem(context, kItemChapterPage), u"");
        // Cancel without a delete gives back the count the dialog opened with.
        if (context->work != nullptr) context->work->chapterCountBefore = static_cast<uint32_t>(GetChapterMode(context));
      }
      return 0;
    case kControlChapterList:
    case kControlChapterSummary:
      if (message == WM_INITDIALOG) return FillChapterList(context, control);
      if (message == WM_DRAWITEM) return DrawChapterLine(context, dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) RefreshDialogItems(context, dialog, 0);
      return 0;
    case kControlChapterTray:
      if (message != WM_INITDIALOG) return 0;
      FillChapterTrayCombo(context, dialog, control);
      return 1;
    case kControlChaptersOn:
      if (message == WM_COMMAND) WarnMainTrayUsed(context, dialog);
      return 0;
    default:
      break;
  }
  TrayPicture mode = FindPicture(kChapterPictures, id);
  if (mode == TrayPicture::kNone) return 0;
  return PaintTrayPicture(context, dialog, control, message, mode);
}

LRESULT ChapterDialogProc(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam, void*) {
  if (context == nullptr || dialog == nullptr) return 0;
  switch (dialog->dialogId) {
    case kDialogCover:
    case kDialogBackCover:
    case kDialogMark:
    case kDialogReverseCover:
      return CoverDialogProc(context, dialog, control, message, wParam, lParam);
    case kDialogCoverMark:
    case kDialogChapter:
      return ChapterPageProc(context, dialog, control, message, wParam, lParam);
    default:
      return 0;
  }
}

int32_t InterfaceChapterModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock) {
  switch (code) {
    case kEventChapterAdd: {
      HWND window = DialogWindowOf(context, kDialogChapter);
      if (window != nullptr) AddChapterPages(context, window);
      return 1;
    }
    case kEventChapterDelete: {
      HWND window = DialogWindowOf(context, kDialogChapter);
      if (window != nullptr && ShowMessageStyled(context, window, kMessageChapterDelete, 0, MB_OKCANCEL) == IDOK) {
        DeleteChapterEntry(context, window);
      }
      return 1;
    }
    case kEventChapterDeleteAll: {
      HWND window = DialogWindowOf(context, kDialogChapter);
      if (ShowMessageStyled(context, window, kMessageChapterDeleteAll, 0, MB_OKCANCEL) == IDOK) {
        DeleteAllChapterEntries(context, window);
      }
      return 1;
    }
    default:
      return ChapterModuleEvent(context, code, privateBlock);
  }
}

int32_t InterfaceChapterModuleNotify(SettingsContext* context, uint32_t code, void* parameter, void* privateBlock) {
  switch (code) {
    case kNotifyModulesLoaded:
      if (privateBlock != nullptr) *SavedSlot(privateBlock) = nullptr;
      return 0;
    case kNotifyModulesFreeing:
      FreeSavedTable(privateBlock);
      return 0;
    case kNotifyControlState:
      return parameter != nullptr ? AnswerDeleteState(context, static_cast<ControlStateQuery*>(parameter)) : 0;
    case kNotifyDialogClosed:
      if (parameter != nullptr && context != nullptr) {
        OnDialogClosed(context, static_cast<const DialogClosedRecord*>(parameter));
      }
      return 0;
    case kNotifySnapshotPushed:
      SaveChapterTable(context, privateBlock);
      return 0;
    case kNotifySnapshotRestored:
      RestoreChapterTable(context, privateBlock);
      return 0;
    default:
      return ChapterModuleNotify(context, code, parameter, privateBlock);
  }
}
