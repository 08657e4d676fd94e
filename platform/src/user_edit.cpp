// The edit control and the clipboard it pastes from.
//
// The text is the window's own text (WM_GETTEXT answers the real text also
// behind a password character); the model keeps the selection as an
// anchor and a caret, the limit of what the user may enter, the password
// character and the modified flag. Every change the user makes (typing,
// backspace, delete, paste, cut, EM_REPLACESEL) sends EN_UPDATE and then
// EN_CHANGE; so does WM_SETTEXT on a single-line edit, not on a multi-line
// one. Input beyond the limit is cut and sends EN_MAXTEXT.
#include <algorithm>
#include <cstring>

#include "user_controls.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace standin::user {
namespace {

constexpr DWORD kDefaultLimit = 32767;
constexpr DWORD kSingleLineMax = 0x7FFFFFFEu;
constexpr DWORD kMultiLineMax = 0xFFFFFFFFu;
constexpr int kCharWidth = 7;  // the caret's place for a click, per character

struct EditModel : ControlModel {
  size_t anchor = 0;
  size_t caret = 0;
  DWORD limit = kDefaultLimit;
  WCHAR password = 0;
  bool modified = false;
  bool made = false;
};

bool IsMultiLine(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

std::u16string RawText(HWND hwnd) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, hwnd, false);
  return w != nullptr ? w->text : std::u16string();
}

void SetRawText(HWND hwnd, std::u16string text) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (Window* w = Find(s, hwnd, false)) w->text = std::move(text);
}

size_t SelStart(const EditModel& m) { return std::min(m.anchor, m.caret); }
size_t SelEnd(const EditModel& m) { return std::max(m.anchor, m.caret); }

void ClampSelection(EditModel& m, size_t length) {
  m.anchor = std::min(m.anchor, length);
  m.caret = std::min(m.caret, length);
}

void NotifyChange(HWND hwnd) {
  NotifyCommand(hwnd, EN_UPDATE);
  if (IsWindow(hwnd)) NotifyCommand(hwnd, EN_CHANGE);
}

// Replaces the selection with text as the user does: what does not fit
// under the limit is cut (EN_MAXTEXT), a change notifies. False when
// nothing changed.
bool ReplaceSelection(HWND hwnd, EditModel& m, std::u16string insert) {
  std::u16string text = RawText(hwnd);
  ClampSelection(m, text.size());
  size_t start = SelStart(m);
  size_t end = SelEnd(m);
  size_t kept = text.size() - (end - start);
  size_t room = m.limit > kept ? m.limit - kept : 0;
  bool cut = false;
  if (insert.size() > room) {
    insert.resize(room);
    // A line break is never split.
    if (!insert.empty() && insert.back() == u'\r') insert.pop_back();
    cut = true;
  }
  if (insert.empty() && start == end) {
    if (cut) {
      MessageBeep(0);
      NotifyCommand(hwnd, EN_MAXTEXT);
    }
    return false;
  }
  text.replace(start, end - start, insert);
  m.anchor = m.caret = start + insert.size();
  m.modified = true;
  SetRawText(hwnd, std::move(text));
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyChange(hwnd);
  if (cut && IsWindow(hwnd)) NotifyCommand(hwnd, EN_MAXTEXT);
  return true;
}

// Deletes the selection, or the character before (backwards) or after the
// caret when nothing is selected; a CR LF pair goes as one.
void DeleteAtCaret(HWND hwnd, EditModel& m, bool backwards) {
  std::u16string text = RawText(hwnd);
  ClampSelection(m, text.size());
  if (m.anchor == m.caret) {
    size_t at = m.caret;
    if (backwards) {
      if (at == 0) return;
      size_t from = at >= 2 && text.compare(at - 2, 2, u"\r\n") == 0 ? at - 2 : at - 1;
      m.anchor = from;
    } else {
      if (at >= text.size()) return;
      m.caret = text.compare(at, 2, u"\r\n") == 0 ? at + 2 : at + 1;
    }
  }
  ReplaceSelection(hwnd, m, u"");
}

std::u16string Selected(HWND hwnd, const EditModel& m) {
  std::u16string text = RawText(hwnd);
  size_t start = std::min(SelStart(m), text.size());
  size_t end = std::min(SelEnd(m), text.size());
  return text.substr(start, end - start);
}

bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }

void CopySelection(HWND hwnd, const EditModel& m) {
  if (m.password != 0) return;  // a password is never copied out
  std::u16string text = Selected(hwnd, m);
  if (text.empty()) return;
  int bytes = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(text.data()), static_cast<int>(text.size()),
                                  nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(std::max(bytes, 0)), '\0');
  if (bytes > 0) {
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(text.data()), static_cast<int>(text.size()), ansi.data(),
                        bytes, nullptr, nullptr);
  }
  standin::SetClipboardText(ansi);
}

void TypeChar(HWND hwnd, EditModel& m, WCHAR c) {
  switch (c) {
    case 1:  // Ctrl+A
      m.anchor = 0;
      m.caret = RawText(hwnd).size();
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    case 3:  // Ctrl+C
      CopySelection(hwnd, m);
      return;
    case 0x16:  // Ctrl+V
      SendMessageW(hwnd, WM_PASTE, 0, 0);
      return;
    case 0x18:  // Ctrl+X
      SendMessageW(hwnd, WM_CUT, 0, 0);
      return;
    default:
      break;
  }
  if (ReadOnly(hwnd)) return;
  if (c == VK_BACK) {
    DeleteAtCaret(hwnd, m, true);
    return;
  }
  if (c == u'\r' || c == u'\n') {
    if (IsMultiLine(hwnd)) ReplaceSelection(hwnd, m, u"\r\n");
    return;
  }
  if (c < 0x20) return;
  DWORD style = StyleOf(hwnd);
  if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) {
    MessageBeep(0);
    return;
  }
  if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - 32);
  if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c + 32);
  ReplaceSelection(hwnd, m, std::u16string(1, c));
}

void MoveCaret(HWND hwnd, EditModel& m, WPARAM key) {
  size_t length = RawText(hwnd).size();
  ClampSelection(m, length);
  switch (key) {
    case VK_LEFT:
      if (m.caret > 0) --m.caret;
      break;
    case VK_RIGHT:
      if (m.caret < length) ++m.caret;
      break;
    case VK_HOME:
      m.caret = 0;
      break;
    case VK_END:
      m.caret = length;
      break;
    default:
      return;
  }
  if (!(GetKeyState(VK_SHIFT) & 0x8000)) m.anchor = m.caret;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void PaintEdit(HWND hwnd, const EditModel& m) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  SelectControlFont(hwnd, dc);
  if (dc != nullptr) {
    bool asStatic = ReadOnly(hwnd) || !IsWindowEnabled(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, ControlBrush(hwnd, dc, asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                       asStatic ? COLOR_BTNFACE : COLOR_WINDOW));
    std::u16string text = RawText(hwnd);
    if (m.password != 0) text.assign(text.size(), m.password);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT box{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_NOPREFIX | (IsMultiLine(hwnd) ? DT_WORDBREAK : DT_SINGLELINE));
  }
  EndPaint(hwnd, &ps);
}

LRESULT GetSel(const EditModel& m, WPARAM wParam, LPARAM lParam) {
  auto start = static_cast<DWORD>(SelStart(m));
  auto end = static_cast<DWORD>(SelEnd(m));
  if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
  if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
  if (start > 0xFFFF || end > 0xFFFF) return -1;
  return MAKELONG(start, end);
}

void SetSel(HWND hwnd, EditModel& m, WPARAM wParam, LPARAM lParam) {
  size_t length = RawText(hwnd).size();
  auto start = static_cast<int>(wParam);
  auto end = static_cast<int>(lParam);
  if (start == -1) {
    m.anchor = m.caret;  // no selection; the caret stays
  } else {
    m.anchor = std::min(static_cast<size_t>(std::max(start, 0)), length);
    m.caret = end < 0 ? length : std::min(static_cast<size_t>(end), length);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

std::u16string ClipboardText() {
  std::string bytes;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.clipboardText == nullptr) return u"";
    const char* data = static_cast<const char*>(GlobalLock(s.clipboardText));
    if (data == nullptr) return u"";
    bytes.assign(data, strnlen(data, GlobalSize(s.clipboardText)));
    GlobalUnlock(s.clipboardText);
  }
  if (bytes.empty()) return u"";
  int chars = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (chars <= 0) return u"";
  std::u16string text(static_cast<size_t>(chars), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), reinterpret_cast<LPWSTR>(text.data()),
                      chars);
  return text;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<EditModel> m = ModelOf<EditModel>(hwnd);
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (!m->made) {
    m->made = true;
    if ((StyleOf(hwnd) & ES_PASSWORD) && !IsMultiLine(hwnd)) m->password = u'*';
  }
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const MSG* msg = reinterpret_cast<const MSG*>(lParam);
      if (IsMultiLine(hwnd) && (StyleOf(hwnd) & ES_WANTRETURN) && msg != nullptr && msg->message == WM_KEYDOWN &&
          msg->wParam == VK_RETURN) {
        code |= DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_SETTEXT: {
      std::u16string text = TextOf(reinterpret_cast<LPCWSTR>(lParam));
      SetRawText(hwnd, std::move(text));
      m->anchor = m->caret = 0;
      m->modified = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (!IsMultiLine(hwnd)) NotifyChange(hwnd);
      return TRUE;
    }
    case WM_CHAR:
      TypeChar(hwnd, *m, static_cast<WCHAR>(wParam));
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_DELETE) {
        if (!ReadOnly(hwnd)) DeleteAtCaret(hwnd, *m, false);
      } else {
        MoveCaret(hwnd, *m, wParam);
      }
      return 0;
    case WM_PASTE: {
      if (ReadOnly(hwnd)) return 0;
      std::u16string text = ClipboardText();
      // A single-line edit takes the first line only.
      if (!IsMultiLine(hwnd)) text = text.substr(0, text.find_first_of(u"\r\n"));
      if (!text.empty()) ReplaceSelection(hwnd, *m, std::move(text));
      return 0;
    }
    case WM_COPY:
      CopySelection(hwnd, *m);
      return 0;
    case WM_CUT:
      if (ReadOnly(hwnd)) return 0;
      CopySelection(hwnd, *m);
      if (SelStart(*m) != SelEnd(*m)) ReplaceSelection(hwnd, *m, u"");
      return 0;
    case WM_CLEAR:
      if (!ReadOnly(hwnd) && SelStart(*m) != SelEnd(*m)) ReplaceSelection(hwnd, *m, u"");
      return 0;
    case EM_GETSEL:
      return GetSel(*m, wParam, lParam);
    case EM_SETSEL:
      SetSel(hwnd, *m, wParam, lParam);
      return 0;
    case EM_REPLACESEL:
      ReplaceSelection(hwnd, *m, TextOf(reinterpret_cast<LPCWSTR>(lParam)));
      return 0;
    case EM_LIMITTEXT:
      m->limit = wParam != 0 ? static_cast<DWORD>(wParam) : IsMultiLine(hwnd) ? kMultiLineMax : kSingleLineMax;
      return 0;
    case EM_GETLIMITTEXT:
      return m->limit;
    case EM_SETPASSWORDCHAR:
      if (IsMultiLine(hwnd)) return 0;
      m->password = static_cast<WCHAR>(wParam);
      SetWindowLongPtrW(hwnd, GWL_STYLE,
                        static_cast<LONG_PTR>(m->password != 0 ? StyleOf(hwnd) | ES_PASSWORD : StyleOf(hwnd) & ~ES_PASSWORD));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return m->password;
    case EM_GETMODIFY:
      return m->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      m->modified = wParam != 0;
      return 0;
    case EM_SETREADONLY:
      SetWindowLongPtrW(hwnd, GWL_STYLE,
                        static_cast<LONG_PTR>(wParam != 0 ? StyleOf(hwnd) | ES_READONLY : StyleOf(hwnd) & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_GETLINECOUNT: {
      std::u16string text = RawText(hwnd);
      size_t lines = 1;
      if (IsMultiLine(hwnd)) {
        for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at + 2)) ++lines;
      }
      return static_cast<LRESULT>(lines);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      size_t at = static_cast<size_t>(std::max(0, static_cast<int>(MousePoint(lParam).x) / kCharWidth));
      m->anchor = m->caret = std::min(at, RawText(hwnd).size());
      return 0;
    }
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyCommand(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyCommand(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      PaintEdit(hwnd, *m);
      return 0;
    default:
      return ControlDefault(hwnd, message, wParam, lParam);
  }
}

}  // namespace standin::user

using namespace standin::user;

WINBASEAPI BOOL WINAPI OpenClipboard(HWND) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.clipboardOpen) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  s.clipboardOpen = true;
  return TRUE;
}

WINBASEAPI BOOL WINAPI CloseClipboard() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.clipboardOpen) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  s.clipboardOpen = false;
  return TRUE;
}

WINBASEAPI HANDLE WINAPI GetClipboardData(UINT uFormat) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.clipboardOpen) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  return uFormat == CF_TEXT ? s.clipboardText : nullptr;
}

WINBASEAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return format == CF_TEXT && s.clipboardText != nullptr ? TRUE : FALSE;
}

namespace standin {

void SetClipboardText(std::string_view ansi) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
  if (block != nullptr) {
    char* bytes = static_cast<char*>(GlobalLock(block));
    if (!ansi.empty()) std::memcpy(bytes, ansi.data(), ansi.size());
    bytes[ansi.size()] = 0;
    GlobalUnlock(block);
  }
  HGLOBAL old = nullptr;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    old = s.clipboardText;
    s.clipboardText = block;
  }
  if (old != nullptr) GlobalFree(old);
}

void ClearClipboard() {
  HGLOBAL old = nullptr;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    old = s.clipboardText;
    s.clipboardText = nullptr;
    s.clipboardOpen = false;
  }
  if (old != nullptr) GlobalFree(old);
}

}  // namespace standin
