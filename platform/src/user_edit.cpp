// The edit control and the clipboard it pastes from.
//
// The text is the window's own text (WM_GETTEXT answers the real text also
// behind a password character); the model keeps the selection as an
// anchor and a caret, the limit of what the user may enter, the password
// character and the modified flag. Every change the user makes (typing,
// backspace, delete, paste, cut, EM_REPLACESEL) sends EN_UPDATE and then
// EN_CHANGE; so does WM_SETTEXT on a single-line edit, not on a multi-line
// one. Input beyond the limit is cut and sends EN_MAXTEXT.
//
// A multi-line edit lays its text out in lines (broken at line breaks and,
// without ES_AUTOHSCROLL or WS_HSCROLL, at spaces where a line would pass
// the client width) and shows them from its first visible line. It
// scrolls by EM_LINESCROLL, EM_SCROLL and WM_VSCROLL, by the wheel while it
// has WS_VSCROLL, and to keep the caret shown as the keys move it. With
// WS_VSCROLL it shows a vertical bar of its own, greyed while every line
// is shown.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "user_controls.h"
#include "win/kernel.h"
#include "win/printdc.h"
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
  int firstLine = 0;  // the top line shown, of a multi-line edit
  int wheel = 0;      // wheel distance not yet a notch
};

// Lines a notch of the wheel scrolls (the system's default).
constexpr int kWheelLines = 3;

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

// ---- Lines of a multi-line edit.

struct Line {
  size_t start = 0;
  size_t end = 0;  // the line's text is [start, end); its break follows
};

struct EditLayout {
  std::vector<Line> lines;
  int lineHeight = kEntryHeight;
  int shown = 1;  // whole lines the client area holds (at least one)
};

bool Wraps(HWND hwnd) { return (StyleOf(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0; }

// Breaks [start, end) of the text into lines no wider than `room`: where
// the line fits up to a space, there; else at the last space that keeps
// it inside; else (a word wider than the line) before the character that
// passes it. The spaces at a break end the line above.
void WrapInto(const std::u16string& text, size_t start, size_t end, const std::vector<int>& widths, int room,
              std::vector<Line>* lines) {
  auto skipSpaces = [&text, end](size_t at) {
    while (at < end && text[at] == u' ') ++at;
    return at;
  };
  while (start < end) {
    int used = 0;
    size_t k = start;
    size_t space = std::u16string::npos;
    while (k < end && used + widths[k] <= room) {
      if (text[k] == u' ') space = k;
      used += widths[k];
      ++k;
    }
    if (k == end) break;
    size_t cut = 0;
    if (text[k] == u' ') {
      cut = skipSpaces(k);
    } else if (space != std::u16string::npos && space > start) {
      cut = skipSpaces(space);
    } else {
      cut = std::max(k, start + 1);  // at least one character a line
    }
    size_t shownEnd = cut;
    while (shownEnd > start && text[shownEnd - 1] == u' ') --shownEnd;
    lines->push_back({start, shownEnd});
    if (cut >= end) return;  // only spaces were left: they end this line
    start = cut;
  }
  lines->push_back({start, end});
}

EditLayout LayOutEdit(HWND hwnd, const std::u16string& text) {
  EditLayout out;
  RECT client{};
  GetClientRect(hwnd, &client);
  HDC dc = CreateCompatibleDC(nullptr);
  std::vector<int> widths;
  bool wrap = Wraps(hwnd);
  if (dc != nullptr) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0) out.lineHeight = static_cast<int>(tm.tmHeight);
    if (wrap) {
      // Each character's advance, once: the layout stays linear in the text.
      widths.resize(text.size(), 0);
      for (size_t i = 0; i < text.size(); ++i) {
        SIZE size{};
        if (GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(&text[i]), 1, &size)) widths[i] = size.cx;
      }
    }
    if (old != nullptr) SelectObject(dc, old);
    DeleteDC(dc);
  }
  int room = std::max(1, static_cast<int>(client.right) - 2);
  size_t start = 0;
  for (;;) {
    size_t end = text.find(u"\r\n", start);
    size_t lineEnd = end == std::u16string::npos ? text.size() : end;
    if (wrap && !widths.empty()) {
      WrapInto(text, start, lineEnd, widths, room, &out.lines);
    } else {
      out.lines.push_back({start, lineEnd});
    }
    if (end == std::u16string::npos) break;
    start = end + 2;
  }
  out.shown = std::max(1, (static_cast<int>(client.bottom) - 2) / std::max(1, out.lineHeight));
  return out;
}

int LineCount(const EditLayout& l) { return static_cast<int>(l.lines.size()); }

// The line that holds the offset (a line break belongs to the line it ends).
int LineOf(const EditLayout& l, size_t offset) {
  for (int i = LineCount(l) - 1; i > 0; --i) {
    if (l.lines[static_cast<size_t>(i)].start <= offset) return i;
  }
  return 0;
}

int LastFirstLine(const EditLayout& l) { return std::max(0, LineCount(l) - l.shown); }

bool WantsBar(HWND hwnd) { return IsMultiLine(hwnd) && (StyleOf(hwnd) & WS_VSCROLL) != 0; }

// The bar follows the lines: shown with WS_VSCROLL, greyed while every
// line is shown, as the system's edit keeps it.
void SyncEditBar(HWND hwnd, EditModel& m) {
  if (!IsMultiLine(hwnd)) return;
  // A bar that comes or goes changes the client width and so the lines:
  // laid out again once with the bar in place.
  for (int pass = 0; pass < 2; ++pass) {
    EditLayout l = LayOutEdit(hwnd, RawText(hwnd));
    m.firstLine = std::clamp(m.firstLine, 0, LastFirstLine(l));
    SetOwnScrollBar(hwnd, true, WantsBar(hwnd), LineCount(l), l.shown, m.firstLine, true);
  }
}

// Scrolls to show `first` at the top, held between the first line and
// the last page; the number of lines it moved.
int ScrollToLine(HWND hwnd, EditModel& m, const EditLayout& l, int first) {
  int to = std::clamp(first, 0, LastFirstLine(l));
  int moved = to - m.firstLine;
  if (moved != 0) {
    m.firstLine = to;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return moved;
}

// Scrolls as little as shows the caret's line.
void ShowCaretLine(HWND hwnd, EditModel& m) {
  if (!IsMultiLine(hwnd)) return;
  EditLayout l = LayOutEdit(hwnd, RawText(hwnd));
  int line = LineOf(l, m.caret);
  if (line < m.firstLine) {
    ScrollToLine(hwnd, m, l, line);
  } else if (line >= m.firstLine + l.shown) {
    ScrollToLine(hwnd, m, l, line - l.shown + 1);
  }
}

// EM_SCROLL's and WM_VSCROLL's codes: a line, a page (the lines shown),
// the top or the bottom, or the thumb's position; INT_MIN for a code that
// does not scroll.
int ScrollTarget(const EditModel& m, const EditLayout& l, int code, int thumb) {
  return ScrollCodeTarget(code, m.firstLine, 1, l.shown, LastFirstLine(l), thumb);
}

// The keys that move the caret by lines: up, down, a page, and with Ctrl
// the text's start or end; Home and End go to the line's ends.
bool MoveCaretByLines(HWND hwnd, EditModel& m, WPARAM key) {
  std::u16string text = RawText(hwnd);
  ClampSelection(m, text.size());
  EditLayout l = LayOutEdit(hwnd, text);
  bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  int line = LineOf(l, m.caret);
  const Line& here = l.lines[static_cast<size_t>(line)];
  size_t column = m.caret - here.start;
  int target = line;
  switch (key) {
    case VK_UP:
      target = line - 1;
      break;
    case VK_DOWN:
      target = line + 1;
      break;
    case VK_PRIOR:
      target = line - l.shown;
      ScrollToLine(hwnd, m, l, m.firstLine - l.shown);
      break;
    case VK_NEXT:
      target = line + l.shown;
      ScrollToLine(hwnd, m, l, m.firstLine + l.shown);
      break;
    case VK_HOME:
      m.caret = control ? 0 : here.start;
      return true;
    case VK_END:
      m.caret = control ? text.size() : here.end;
      return true;
    default:
      return false;
  }
  target = std::clamp(target, 0, LineCount(l) - 1);
  const Line& to = l.lines[static_cast<size_t>(target)];
  m.caret = std::min(to.start + column, to.end);
  return true;
}

void MoveCaret(HWND hwnd, EditModel& m, WPARAM key) {
  if (IsMultiLine(hwnd) && key != VK_LEFT && key != VK_RIGHT) {
    if (!MoveCaretByLines(hwnd, m, key)) return;
    if (!(GetKeyState(VK_SHIFT) & 0x8000)) m.anchor = m.caret;
    ShowCaretLine(hwnd, m);
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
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
    if (!IsMultiLine(hwnd)) {
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_NOPREFIX | DT_SINGLELINE);
    } else {
      // The lines from the first shown, a last line cut by the bottom
      // edge drawn as far as it shows.
      EditLayout l = LayOutEdit(hwnd, text);
      for (int i = std::max(0, m.firstLine); i < LineCount(l); ++i) {
        LONG top = box.top + (i - m.firstLine) * l.lineHeight;
        if (top >= box.bottom) break;
        const Line& line = l.lines[static_cast<size_t>(i)];
        RECT r{box.left, top, box.right, std::min<LONG>(top + l.lineHeight, box.bottom)};
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str() + line.start), static_cast<int>(line.end - line.start), &r,
                  DT_NOPREFIX | DT_SINGLELINE);
      }
    }
  }
  EndPaint(hwnd, &ps);
  PaintOwnScrollBar(hwnd);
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

namespace {

LRESULT EditMessage(HWND hwnd, const std::shared_ptr<EditModel>& m, UINT message, WPARAM wParam, LPARAM lParam) {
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
      m->firstLine = 0;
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
    case EM_GETFIRSTVISIBLELINE:
      return IsMultiLine(hwnd) ? m->firstLine : 0;
    case EM_LINESCROLL: {
      // Lines down (up when negative); a single-line edit does not scroll
      // by lines.
      if (!IsMultiLine(hwnd)) return FALSE;
      EditLayout l = LayOutEdit(hwnd, RawText(hwnd));
      ScrollToLine(hwnd, *m, l, m->firstLine + static_cast<int>(lParam));
      return TRUE;
    }
    case EM_SCROLL: {
      // The lines moved in the low word, TRUE in the high word; FALSE for
      // a single-line edit or a code that does not scroll.
      int code = static_cast<int>(wParam);
      if (!IsMultiLine(hwnd) || code > SB_PAGEDOWN) return FALSE;
      EditLayout l = LayOutEdit(hwnd, RawText(hwnd));
      int moved = ScrollToLine(hwnd, *m, l, ScrollTarget(*m, l, code, 0));
      return MAKELONG(static_cast<WORD>(static_cast<int16_t>(moved)), TRUE);
    }
    case EM_SCROLLCARET:
      ShowCaretLine(hwnd, *m);
      return TRUE;
    case WM_VSCROLL: {
      if (!IsMultiLine(hwnd)) return 0;
      EditLayout l = LayOutEdit(hwnd, RawText(hwnd));
      int target = ScrollTarget(*m, l, LOWORD(wParam), HIWORD(wParam));
      if (target != INT_MIN) ScrollToLine(hwnd, *m, l, target);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // With a bar of its own, each notch scrolls three lines (a page when
      // fewer are shown); otherwise the wheel is the parent's.
      if (!WantsBar(hwnd)) return ControlDefault(hwnd, message, wParam, lParam);
      int notches = TakeWheelNotches(&m->wheel, wParam);
      if (notches == 0) return 0;
      EditLayout l = LayOutEdit(hwnd, RawText(hwnd));
      ScrollToLine(hwnd, *m, l, m->firstLine - notches * std::min(kWheelLines, l.shown));
      return 0;
    }
    case EM_GETLINECOUNT:
      // The lines as laid out, each break at a space one more.
      return IsMultiLine(hwnd) ? LineCount(LayOutEdit(hwnd, RawText(hwnd))) : 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      POINT pt = MousePoint(lParam);
      size_t at = static_cast<size_t>(std::max(0, static_cast<int>(pt.x) / kCharWidth));
      std::u16string text = RawText(hwnd);
      if (IsMultiLine(hwnd)) {
        // On the line under the pointer, of those shown.
        EditLayout l = LayOutEdit(hwnd, text);
        int line = std::clamp(m->firstLine + std::max(0, static_cast<int>(pt.y) - 1) / l.lineHeight, 0, LineCount(l) - 1);
        const Line& under = l.lines[static_cast<size_t>(line)];
        at = std::min(under.start + at, under.end);
      }
      m->anchor = m->caret = std::min(at, text.size());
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

// The messages after which the lines, the first shown or the client
// area may have changed: the bar follows them.
bool MayMoveLines(UINT message) {
  switch (message) {
    case WM_CREATE:
    case WM_SIZE:
    case WM_SETFONT:
    case WM_SETTEXT:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case EM_REPLACESEL:
    case EM_SETSEL:
    case EM_LINESCROLL:
    case EM_SCROLL:
    case EM_SCROLLCARET:
      return true;
    default:
      return false;
  }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<EditModel> m = ModelOf<EditModel>(hwnd);
  if (m == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (!m->made) {
    m->made = true;
    if ((StyleOf(hwnd) & ES_PASSWORD) && !IsMultiLine(hwnd)) m->password = u'*';
  }
  LRESULT answer = EditMessage(hwnd, m, message, wParam, lParam);
  if (MayMoveLines(message) && IsWindow(hwnd)) SyncEditBar(hwnd, *m);
  return answer;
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
