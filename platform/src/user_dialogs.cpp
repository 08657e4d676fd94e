// Headless dialogs: dialog templates of resource modules, modeless and
// modal dialogs with their default procedure and keyboard handling, dialog
// items.
#include <algorithm>
#include <cstring>

#include "unicode.h"
#include "user_state.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/loader.h"

namespace standin::user {
namespace {

thread_local std::vector<HWND> tModal;  // the thread's modal dialogs, innermost last

// The host's watcher of modal dialogs as they end.
std::mutex& WatcherLock() {
  // The mutex is made on the heap and never deleted, so it stays usable while other statics are
  // being destroyed at exit.
  static auto* lock = new std::mutex;
  return *lock;
}
ModalDialogWatcher gDialogWatcher = nullptr;
void* gDialogWatcherData = nullptr;

// ---- Reading a classic DLGTEMPLATE.

class TemplateReader {
 public:
  // Reads little units from a byte span with a running offset; every read checks the bound first
  // and returns false instead of reading past size, leaving the offset where it was.
  TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool Word(WORD* value) {
    if (pos_ + 2 > size_) return false;
    std::memcpy(value, data_ + pos_, 2);
    pos_ += 2;
    return true;
  }
  bool Short(int* value) {
    WORD w = 0;
    if (!Word(&w)) return false;
    *value = static_cast<int16_t>(w);
    return true;
  }
  bool Dword(DWORD* value) {
    WORD low = 0;
    WORD high = 0;
    if (!Word(&low) || !Word(&high)) return false;
    *value = low | (static_cast<DWORD>(high) << 16);
    return true;
  }
  bool Box(RECT* box) {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    if (!Short(&x) || !Short(&y) || !Short(&cx) || !Short(&cy)) return false;
    *box = {x, y, x + cx, y + cy};
    return true;
  }
  bool Skip(size_t bytes) {
    if (pos_ + bytes > size_) return false;
    pos_ += bytes;
    return true;
  }
  // Pads to the next multiple of four from the start of the data: at offset 6 it skips 2, at
  // offset 8 it skips 0.
  bool AlignDword() { return Skip((4 - pos_ % 4) % 4); }
  // Appends UTF-16 units up to the terminating zero, which is consumed but not stored; false when
  // the data ends before a zero.
  bool Text(std::u16string* text) {
    for (;;) {
      WORD unit = 0;
      if (!Word(&unit)) return false;
      if (unit == 0) return true;
      *text += static_cast<char16_t>(unit);
    }
  }
  // A name or ordinal: 0 none, 0xFFFF and an ordinal, else a text.
  bool NameOrOrdinal(std::u16string* text, WORD* ordinal) {
    WORD first = 0;
    if (!Word(&first)) return false;
    if (first == 0) return true;
    // The ordinal is the unit after the 0xFFFF marker; the text is left untouched.
    if (first == 0xFFFF) return Word(ordinal);
    *text += static_cast<char16_t>(first);
    return Text(text);
  }

 private:
  const BYTE* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct ItemTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT box{};
  int id = 0;
  std::u16string className;
  std::u16string text;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT box{};
  std::u16string caption;
  WORD fontPoints = 0;
  std::u16string fontFace;
  std::vector<ItemTemplate> items;
};

// Maps the template's predefined class ordinals 0x80 to 0x85 to their class names in that order
// (0x82 gives "Static"); any other ordinal becomes "#" and its decimal value, so 0x86 gives
// "#134".
std::u16string PredefinedClass(WORD ordinal) {
  static const char16_t* const kNames[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ScrollBar", u"ComboBox"};
  if (ordinal >= 0x80 && ordinal <= 0x85) return kNames[ordinal - 0x80];
  return u"#" + Utf8ToUtf16(std::to_string(ordinal));
}

// Parses the header, the optional font and then count items, in the order the data lays them out;
// any short read fails the whole template, and the items parsed so far are left in dialog.
bool ReadDialogTemplate(const BYTE* data, size_t size, DialogTemplate* dialog) {
  TemplateReader r(data, size);
  WORD count = 0;
  WORD ordinal = 0;
  std::u16string ignored;
  if (!r.Dword(&dialog->style) || !r.Dword(&dialog->exStyle) || !r.Word(&count)) return false;
  // The extended form (DLGTEMPLATEEX) opens with version 1 and 0xFFFF.
  if ((dialog->style & 0xFFFF) == 1 && (dialog->style >> 16) == 0xFFFF) return false;
  // The menu and the window class are read only to move past them; their values are dropped.
  if (!r.Box(&dialog->box) || !r.NameOrOrdinal(&ignored, &ordinal) || !r.NameOrOrdinal(&ignored, &ordinal) ||
      !r.Text(&dialog->caption)) {
    return false;
  }
  if (dialog->style & DS_SETFONT) {
    if (!r.Word(&dialog->fontPoints) || !r.Text(&dialog->fontFace)) return false;
  }
  for (WORD i = 0; i < count; ++i) {
    ItemTemplate item;
    WORD id = 0;
    WORD classOrdinal = 0;
    WORD textOrdinal = 0;
    WORD extra = 0;
    // Each item starts on a DWORD boundary; the creation data after the text is skipped by its
    // byte count, so it never reaches the control.
    if (!r.AlignDword() || !r.Dword(&item.style) || !r.Dword(&item.exStyle) || !r.Box(&item.box) || !r.Word(&id) ||
        !r.NameOrOrdinal(&item.className, &classOrdinal) || !r.NameOrOrdinal(&item.text, &textOrdinal) ||
        !r.Word(&extra) || !r.Skip(extra)) {
      return false;
    }
    // Read as signed, so an id stored as 0xFFFF becomes -1.
    item.id = static_cast<int16_t>(id);
    // Only an ordinal class leaves className empty, and it is then named from the ordinal.
    if (item.className.empty()) item.className = PredefinedClass(classOrdinal);
    dialog->items.push_back(std::move(item));
  }
  return true;
}

bool IsPushButton(HWND hwnd) {
  WCHAR name[16] = {};
  GetClassNameW(hwnd, name, 16);
  if (ClassKey(name) != u"button") return false;
  // Only the type bits of the style count, so flags such as BS_NOTIFY do not stop a push or
  // default push button from matching.
  DWORD type = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The dialog's tab stops in order, going into child dialogs that are
// control parents (property pages).
void TabStops(UserState& s, HWND parent, std::vector<HWND>* out) {
  // Walks children in their stored order; a hidden or disabled child is skipped together with
  // everything below it, and a control parent contributes its own stops in place instead of
  // itself.
  Window* p = Find(s, parent, false);
  if (p == nullptr) return;
  for (HWND h : p->children) {
    Window* c = Find(s, h, false);
    if (c == nullptr || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if (c->exStyle & WS_EX_CONTROLPARENT) {
      TabStops(s, h, out);
    } else if (c->style & WS_TABSTOP) {
      out->push_back(h);
    }
  }
}

// The stop list is rebuilt under the lock on every call, so it always follows the current styles
// and children.
HWND FirstTabStop(HWND dialog) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::vector<HWND> stops;
  TabStops(s, dialog, &stops);
  return stops.empty() ? nullptr : stops.front();
}

HWND NextTabStop(HWND dialog, HWND from, bool backwards) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::vector<HWND> stops;
  TabStops(s, dialog, &stops);
  if (stops.empty()) return nullptr;
  auto at = std::find(stops.begin(), stops.end(), from);
  // When from is not a stop (the focus is elsewhere or null), Tab starts at the first stop and
  // Shift+Tab at the last.
  if (at == stops.end()) return backwards ? stops.back() : stops.front();
  size_t i = static_cast<size_t>(at - stops.begin());
  // Stepping back adds size-1 modulo size: with 3 stops, back from index 0 gives (0+2)%3 = 2 and
  // forward from 2 gives (2+1)%3 = 0, so both directions wrap.
  return stops[(i + (backwards ? stops.size() - 1 : 1)) % stops.size()];
}

// The control a dialog gives the focus back to, or its first tab stop.
void RestoreDialogFocus(HWND dialog) {
  HWND saved = nullptr;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, dialog, false);
    if (w != nullptr) saved = w->savedFocus;
  }
  // The saved control is used only while it is still a descendant of the dialog; otherwise the
  // first tab stop is used, and with no stops the focus is left alone.
  if (saved == nullptr || !IsChild(dialog, saved)) saved = FirstTabStop(dialog);
  if (saved != nullptr) SetFocus(saved);
}

// A dialog font: the face at its point size at the screen's vertical
// resolution, normal weight. Null when the face is empty or the font
// cannot be made.
HFONT MakeDialogFont(WORD points, std::u16string_view face) {
  if (face.empty()) return nullptr;
  LOGFONTW font{};
  HDC screen = GetDC(nullptr);
  // Falls back to 96 dots per inch when no screen DC is available.
  int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // A negative height asks for the character height; 8 points at 96 dpi gives -MulDiv(8, 96, 72) =
  // -11, as MulDiv rounds 10.67 up.
  font.lfHeight = -MulDiv(points, dpi, 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  // At most LF_FACESIZE-1 characters are copied, so the zeroed LOGFONTW keeps a terminator after a
  // long face name.
  size_t chars = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.data(), chars, font.lfFaceName);
  return CreateFontIndirectW(&font);
}

// The font a template's FONT names. Null when the template names none or
// the font cannot be made; the dialog then uses the system font.
HFONT MakeDialogFont(const DialogTemplate& dialog) {
  if (!(dialog.style & DS_SETFONT)) return nullptr;
  return MakeDialogFont(dialog.fontPoints, dialog.fontFace);
}

// Gives the dialog the font as its own and sets it; false (the font
// deleted) when the window is gone or has a dialog font already.
bool OwnDialogFont(HWND dialog, HFONT font) {
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, dialog, false);
    // On failure the font is deleted here, so a caller must not use it after a false answer.
    if (w == nullptr || w->dialogFont != nullptr) {
      DeleteObject(font);
      return false;
    }
    w->dialogFont = font;
  }
  // Sent after the lock is released: WM_SETFONT runs the dialog's procedure, which may take the
  // non-recursive lock itself.
  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return true;
}

// Builds a hidden dialog window and its controls from a template, hands the procedure to it, runs
// WM_INITDIALOG and shows a visible modeless one; null with the last error set on failure.
HWND MakeDialog(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param, bool modal) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (found == nullptr) return nullptr;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
  DialogTemplate dialog;
  if (data == nullptr || !ReadDialogTemplate(data, SizeofResource(instance, found), &dialog)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  if (owner != nullptr && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  DWORD style = dialog.style;
  DWORD exStyle = dialog.exStyle;
  // DS_CONTROL makes the dialog an embeddable child without a frame, and WS_EX_CONTROLPARENT lets
  // TabStops walk into its controls.
  if (style & DS_CONTROL) {
    style = (style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU)) | WS_CHILD;
    exStyle |= WS_EX_CONTROLPARENT;
  }
  bool child = (style & WS_CHILD) != 0;
  // A child dialog needs the owner as its parent window.
  if (child && owner == nullptr) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  // The template's rectangle is the client area; a top-level dialog is
  // placed relative to its owner's client area.
  RECT r = dialog.box;
  // The template box is the client area, grown here to the outer window rectangle for the style.
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  if (!child) {
    if (style & DS_CENTER) {
      int w = r.right - r.left;
      int h = r.bottom - r.top;
      // Centring on the screen: a 300-pixel-wide window on a 1024-pixel screen gets x =
      // (1024-300)/2 = 362.
      int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
      int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
      r = {x, y, x + w, y + h};
    } else if (owner != nullptr && !(style & DS_ABSALIGN)) {
      POINT o{0, 0};
      ClientToScreen(owner, &o);
      r = {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    }
  }
  // Always created without WS_VISIBLE, so nothing shows before the controls exist and
  // WM_INITDIALOG has run.
  HWND hwnd = CreateWindowExW(exStyle, u"#32770", dialog.caption.c_str(), style & ~WS_VISIBLE, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, owner, nullptr, instance, nullptr);
  if (hwnd == nullptr) return nullptr;
  // The dialog owns the template's font from here on: DestroyWindow deletes it.
  HFONT font = MakeDialogFont(dialog);
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hwnd, false);
    w->isDialog = true;
    w->modal = modal;
    w->dialogFont = font;
    // Only an ordinal template name is recorded; a named template leaves the id as it was.
    if (IS_INTRESOURCE(name)) w->templateId = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    // The procedure is stored only when the window carries the dialog extra bytes; DefDlgProcW
    // reads it back through DWLP_DLGPROC.
    if (w->extra.size() >= DLGWINDOWEXTRA) {
      auto p = reinterpret_cast<LONG_PTR>(procedure);
      std::memcpy(w->extra.data() + DWLP_DLGPROC, &p, sizeof p);
    }
  }
  // The template font goes to the dialog and then to each control as it is made, without
  // redrawing.
  if (font != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const ItemTemplate& item : dialog.items) {
    HWND control = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                   item.box.left, item.box.top, item.box.right - item.box.left,
                                   item.box.bottom - item.box.top, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
    // One failing control fails the whole dialog; the error is kept across DestroyWindow so the
    // caller sees the cause.
    if (control == nullptr) {
      DWORD error = GetLastError();
      DestroyWindow(hwnd);
      SetLastError(error);
      return nullptr;
    }
    if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  HWND focus = FirstTabStop(hwnd);
  // WM_INITDIALOG receives the first tab stop; a nonzero answer asks for the focus to go there.
  LRESULT setFocus = SendMessageW(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
  // The procedure may destroy the dialog during WM_INITDIALOG, which then counts as a failure.
  if (!IsWindow(hwnd)) return nullptr;
  if (setFocus != 0 && focus != nullptr && IsWindow(focus)) {
    SetFocus(focus);
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Recorded so that a later activation or WM_SETFOCUS returns the focus to this control.
    if (Window* w = Find(s, hwnd, false)) w->savedFocus = focus;
  }
  // A modal dialog is shown later by RunModalDialog, once it is pushed as the innermost modal.
  if ((style & WS_VISIBLE) && !modal) ShowWindow(hwnd, SW_SHOWNORMAL);
  return hwnd;
}

// A dialog whose window is gone counts as ended, and result is left untouched.
bool Ended(HWND dialog, INT_PTR* result) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, dialog, false);
  if (w == nullptr) return true;
  *result = w->result;
  return w->ended;
}

}  // namespace

// Parses the template only to hand back its caption; false when it is missing or unreadable.
bool DialogTemplateCaption(HINSTANCE instance, LPCWSTR name, std::u16string* caption) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (found == nullptr) return false;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
  DialogTemplate dialog;
  if (data == nullptr || !ReadDialogTemplate(data, SizeofResource(instance, found), &dialog)) return false;
  *caption = dialog.caption;
  return true;
}

// Gives the outer window size the template would produce, after the same DS_CONTROL conversion as
// MakeDialog; the position is not computed.
bool DialogTemplateSize(HINSTANCE instance, LPCWSTR name, SIZE* size) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (found == nullptr) return false;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
  DialogTemplate dialog;
  if (data == nullptr || !ReadDialogTemplate(data, SizeofResource(instance, found), &dialog)) return false;
  DWORD style = dialog.style;
  DWORD exStyle = dialog.exStyle;
  if (style & DS_CONTROL) {
    style = (style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU)) | WS_CHILD;
    exStyle |= WS_EX_CONTROLPARENT;
  }
  RECT r = dialog.box;
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  *size = SIZE{r.right - r.left, r.bottom - r.top};
  return true;
}

// Gives an existing dialog the template's font; false when the template names none, cannot be
// read, or the dialog already owns a font.
bool UseTemplateFont(HWND dialog, HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (found == nullptr) return false;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
  DialogTemplate parsed;
  if (data == nullptr || !ReadDialogTemplate(data, SizeofResource(instance, found), &parsed)) return false;
  HFONT font = MakeDialogFont(parsed);
  return font != nullptr && OwnDialogFont(dialog, font);
}

bool UseDialogFont(HWND dialog, WORD points, std::u16string_view face) {
  HFONT font = MakeDialogFont(points, face);
  return font != nullptr && OwnDialogFont(dialog, font);
}

// The list is per thread, so each thread sees only the modal dialogs it runs itself.
HWND InnermostModal() { return tModal.empty() ? nullptr : tModal.back(); }

INT_PTR RunModalDialog(HWND dialog, HWND owner) {
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, dialog, false);
    if (w == nullptr) return -1;
    w->isDialog = true;
    w->modal = true;
  }
  CancelModes();
  // True only when the owner was enabled beforehand; only then is it disabled here and enabled
  // again at the end.
  bool ownerDisabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerDisabled) EnableWindow(owner, FALSE);
  // Pushed before showing, so code reached from the first messages already finds this dialog as
  // the innermost one.
  tModal.push_back(dialog);
  INT_PTR result = 0;
  // A dialog ended during WM_INITDIALOG is never shown.
  if (!Ended(dialog, &result)) ShowWindow(dialog, SW_SHOWNORMAL);
  while (!Ended(dialog, &result)) {
    MSG msg;
    if (RetrieveMessage(&msg, nullptr, 0, 0, true)) {
      if (msg.message == WM_QUIT) {
        // WM_QUIT is posted again so that the outer message loop also sees it after this dialog
        // closes.
        PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
        break;
      }
      // IsDialogMessageW dispatches every message it accepts itself, so only messages for other
      // windows are dispatched here.
      if (!IsDialogMessageW(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      continue;
    }
    // When no message is waiting, AskScript is tried, and a true answer goes around the loop
    // again.
    if (AskScript()) continue;
    // No step left: the user presses Cancel; a dialog that will not take
    // it is ended all the same.
    DWORD error = GetLastError();
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    SetLastError(error);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    if (!Ended(dialog, &result)) EndDialog(dialog, IDCANCEL);
  }
  // Reads the result again, since leaving on WM_QUIT skips the loop's own check.
  Ended(dialog, &result);
  if (IsWindow(dialog)) {
    ModalDialogWatcher watcher = nullptr;
    void* data = nullptr;
    {
      // The watcher is copied under its lock and called outside it, so it may call
      // SetModalDialogWatcher without deadlock.
      std::lock_guard<std::mutex> guard(WatcherLock());
      watcher = gDialogWatcher;
      data = gDialogWatcherData;
    }
    // The watcher sees the dialog still alive, before the owner is enabled and the window
    // destroyed.
    if (watcher != nullptr) watcher(dialog, data);
  }
  std::erase(tModal, dialog);
  // The owner is enabled again only if it was disabled here and still exists.
  if (ownerDisabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  // A modal dialog is destroyed here, after EndDialog has only marked it; the stored result is
  // returned.
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

// Forwards every message to DefDlgProcW, which lets the stored dialog procedure see each message
// first.
LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcW(hwnd, message, wParam, lParam);
}

}  // namespace standin::user

namespace standin {

// Watcher and data are replaced together under one lock; a null watcher stops the calls.
void SetModalDialogWatcher(ModalDialogWatcher watcher, void* data) {
  std::lock_guard<std::mutex> guard(user::WatcherLock());
  user::gDialogWatcher = watcher;
  user::gDialogWatcherData = data;
}

// Answers 0 for an unknown window.
WORD DialogTemplateId(HWND dialog) {
  user::UserState& s = user::State();
  std::lock_guard<std::mutex> guard(s.lock);
  user::Window* w = user::Find(s, dialog, false);
  return w != nullptr ? w->templateId : 0;
}

}  // namespace standin

using namespace standin::user;

// A modeless dialog: the given parent is used as the owner unchanged.
WINBASEAPI HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  return MakeDialog(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, false);
}

WINBASEAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  // A modal dialog is owned by the root window above the given parent, and a parent with no root
  // fails with -1.
  HWND owner = hWndParent != nullptr ? GetAncestor(hWndParent, GA_ROOT) : nullptr;
  if (hWndParent != nullptr && owner == nullptr) return -1;
  HWND dialog = MakeDialog(hInstance, lpTemplateName, owner, lpDialogFunc, dwInitParam, true);
  if (dialog == nullptr) return -1;
  return RunModalDialog(dialog, owner);
}

// Only marks the dialog as ended with its result; a modal dialog is destroyed by its loop, while a
// modeless one is just hidden here.
WINBASEAPI BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  bool modal = false;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    Window* w = Find(s, hDlg);
    if (w == nullptr) return FALSE;
    w->ended = true;
    w->result = nResult;
    modal = w->modal;
  }
  if (!modal) ShowWindow(hDlg, SW_HIDE);
  return TRUE;
}

WINBASEAPI LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Reads the procedure MakeDialog stored in the dialog's extra bytes; with none, the defaults
  // below answer.
  auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
  if (procedure != nullptr) {
    INT_PTR handled = procedure(hDlg, Msg, wParam, lParam);
    // A nonzero answer means handled: WM_INITDIALOG and the colour messages return the answer
    // itself, and every other message returns the value the procedure put in DWLP_MSGRESULT.
    if (handled != 0) {
      switch (Msg) {
        case WM_INITDIALOG:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
          return handled;
        default:
          return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
      }
    }
    // The procedure may have destroyed the dialog, in which case the defaults are not run.
    if (!IsWindow(hDlg)) return 0;
  }
  UserState& s = State();
  switch (Msg) {
    case WM_INITDIALOG:
      // Answering FALSE means no focus is set from the WM_INITDIALOG default.
      return FALSE;
    case WM_CLOSE: {
      DWORD error = GetLastError();
      HWND cancel = GetDlgItem(hDlg, IDCANCEL);
      SetLastError(error);
      // Posted, not sent, so the Cancel command arrives through the message loop after WM_CLOSE
      // returns.
      PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID: {
      std::lock_guard<std::mutex> guard(s.lock);
      Window* w = Find(s, hDlg);
      // Any dialog found answers DC_HASDEFID in the high word, with its stored id (0 until
      // DM_SETDEFID) in the low word.
      return w != nullptr ? MAKELONG(w->defaultId, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
      std::lock_guard<std::mutex> guard(s.lock);
      Window* w = Find(s, hDlg);
      if (w != nullptr) w->defaultId = static_cast<int>(wParam);
      return TRUE;
    }
    case WM_ACTIVATE:
      // On deactivation the focus is remembered only when it lies somewhere below the dialog; the
      // walk climbs from the focus window through its parents.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* w = Find(s, hDlg);
        if (w != nullptr && focus != nullptr) {
          for (Window* f = Find(s, focus, false); f != nullptr; f = Find(s, f->parent, false)) {
            if (f->parent == hDlg) w->savedFocus = focus;
          }
        }
      } else if (!SettingFocus()) {
        RestoreDialogFocus(hDlg);
      }
      return 0;
    case WM_SETFOCUS:
      RestoreDialogFocus(hDlg);
      return 0;
    case WM_GETFONT: {
      // The font set last, else the template's, which the dialog keeps
      // for its life.
      std::lock_guard<std::mutex> guard(s.lock);
      Window* w = Find(s, hDlg);
      if (w == nullptr) return 0;
      return reinterpret_cast<LRESULT>(w->font != nullptr ? w->font : w->dialogFont);
    }
    case WM_ERASEBKGND: {
      // The dialog's brush (its WM_CTLCOLORDLG answer, else the button
      // face) over the whole client area: a page shown in place of
      // another leaves nothing of the other's pixels.
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (dc == nullptr) return 0;
      LRESULT brush = SendMessageW(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg));
      RECT client{};
      GetClientRect(hDlg, &client);
      // Without a brush from the dialog, the button-face system colour index plus one is passed as
      // the brush, following the system-colour brush convention.
      FillRect(dc, &client, brush != 0 ? reinterpret_cast<HBRUSH>(brush) : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
      return TRUE;
    }
    case WM_SHOWWINDOW:
    // Both answer 0 directly instead of going to DefWindowProcW.
    case WM_GETDLGCODE:
      return 0;
    default:
      return DefWindowProcW(hDlg, Msg, wParam, lParam);
  }
}

WINBASEAPI BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  if (lpMsg == nullptr || hDlg == nullptr) return FALSE;
  // Only messages for the dialog itself or its descendants are taken; anything else is left to the
  // caller.
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
  if (lpMsg->message == WM_KEYDOWN) {
    // The target control's WM_GETDLGCODE decides whether it keeps Tab, Enter or Escape;
    // DLGC_WANTALLKEYS keeps all three.
    LRESULT code = SendMessageW(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg));
    bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
    switch (lpMsg->wParam) {
      case VK_TAB:
        if (wantsAll || (code & DLGC_WANTTAB)) break;
        // Shift is read from the high bit of GetKeyState; Tab with no stops is still consumed.
        if (HWND next = NextTabStop(hDlg, GetFocus(), (GetKeyState(VK_SHIFT) & 0x8000) != 0)) SetFocus(next);
        return TRUE;
      case VK_RETURN: {
        if (wantsAll) break;
        HWND focus = GetFocus();
        int id = 0;
        // A focused push button is clicked itself; otherwise the default id is used, and IDOK when
        // the dialog answers no default.
        if (focus != nullptr && IsChild(hDlg, focus) && IsPushButton(focus)) {
          id = GetDlgCtrlID(focus);
        } else {
          LRESULT def = SendMessageW(hDlg, DM_GETDEFID, 0, 0);
          id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        }
        DWORD error = GetLastError();
        HWND control = GetDlgItem(hDlg, id);
        SetLastError(error);
        // A disabled target eats the key without a command; a missing control still gets the
        // command, with a null lParam.
        if (control != nullptr && !IsWindowEnabled(control)) return TRUE;
        SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
        return TRUE;
      }
      case VK_ESCAPE: {
        if (wantsAll) break;
        DWORD error = GetLastError();
        HWND control = GetDlgItem(hDlg, IDCANCEL);
        SetLastError(error);
        SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(control));
        return TRUE;
      }
      default:
        break;
    }
  }
  // Every accepted message, keys passed over included, is translated and dispatched here, so TRUE
  // means the caller must not dispatch it again.
  TranslateMessage(lpMsg);
  DispatchMessageW(lpMsg);
  return TRUE;
}

// Only direct children are searched, and the first with a matching id in child order wins; nested
// property pages are not searched.
WINBASEAPI HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hDlg);
  if (w == nullptr) return nullptr;
  for (HWND child : w->children) {
    Window* c = Find(s, child, false);
    if (c != nullptr && c->id == nIDDlgItem) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

WINBASEAPI int WINAPI GetDlgCtrlID(HWND hWnd) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hWnd);
  return w != nullptr ? w->id : 0;
}

WINBASEAPI BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  return SetWindowTextW(GetDlgItem(hDlg, nIDDlgItem), lpString);
}

WINBASEAPI UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  // The buffer is emptied first, so a missing item leaves an empty string and answers 0.
  if (lpString != nullptr && cchMax > 0) lpString[0] = 0;
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item != nullptr ? static_cast<UINT>(GetWindowTextW(item, lpString, cchMax)) : 0;
}

WINBASEAPI LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  // A missing item answers 0 without sending anything.
  return item != nullptr ? SendMessageW(item, Msg, wParam, lParam) : 0;
}
