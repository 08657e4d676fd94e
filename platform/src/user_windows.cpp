// Headless windows and dialogs: window records with text, id, parent and
// owner, modeless dialogs from DLGTEMPLATE resources, the thread's focus and
// active window, and journalled message boxes.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "standin/user.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/user.h"

namespace standin {
namespace {

struct Window {
  std::u16string className;
  std::u16string text;
  int id = 0;
  DWORD style = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;
};

struct WindowState {
  std::mutex lock;
  std::map<uintptr_t, Window> windows;
  uintptr_t next = 0x10010;
  std::vector<MessageBoxRecord> journal;
  std::deque<int> answers;
};

WindowState& State() {
  static WindowState* state = new WindowState();
  return *state;
}

thread_local HWND tFocus = nullptr;
thread_local HWND tActive = nullptr;

// The record of a live window; null (with ERROR_INVALID_WINDOW_HANDLE)
// otherwise. Called under the lock.
Window* Find(WindowState& s, HWND handle, bool setError = true) {
  auto it = s.windows.find(reinterpret_cast<uintptr_t>(handle));
  if (handle == nullptr || it == s.windows.end()) {
    if (setError) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return &it->second;
}

HWND Add(WindowState& s, Window window) {
  HWND handle = reinterpret_cast<HWND>(s.next);
  s.next += 2;
  if (window.parent != nullptr) Find(s, window.parent)->children.push_back(handle);
  s.windows.emplace(reinterpret_cast<uintptr_t>(handle), std::move(window));
  return handle;
}

std::u16string TextOf(LPCWSTR text) { return text != nullptr ? std::u16string(text, Length16(text)) : u""; }

void Destroy(WindowState& s, HWND handle) {
  Window* window = Find(s, handle, false);
  if (window == nullptr) return;
  std::vector<HWND> doomed = window->children;
  for (const auto& [key, other] : s.windows) {
    if (other.owner == handle) doomed.push_back(reinterpret_cast<HWND>(key));
  }
  if (window->parent != nullptr) {
    if (Window* parent = Find(s, window->parent, false)) std::erase(parent->children, handle);
  }
  s.windows.erase(reinterpret_cast<uintptr_t>(handle));
  for (HWND h : doomed) Destroy(s, h);
  if (tFocus == handle) tFocus = nullptr;
  if (tActive == handle) tActive = nullptr;
}

HWND FindChild(WindowState& s, HWND dialog, int id) {
  Window* window = Find(s, dialog);
  if (window == nullptr) return nullptr;
  for (HWND child : window->children) {
    if (Find(s, child, false)->id == id) return child;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

// ---- Reading a classic DLGTEMPLATE.

class TemplateReader {
 public:
  TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool Word(WORD* value) {
    if (pos_ + 2 > size_) return false;
    std::memcpy(value, data_ + pos_, 2);
    pos_ += 2;
    return true;
  }
  bool Dword(DWORD* value) {
    WORD low = 0;
    WORD high = 0;
    if (!Word(&low) || !Word(&high)) return false;
    *value = low | (static_cast<DWORD>(high) << 16);
    return true;
  }
  bool Skip(size_t bytes) {
    if (pos_ + bytes > size_) return false;
    pos_ += bytes;
    return true;
  }
  bool AlignDword() { return Skip((4 - pos_ % 4) % 4); }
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
  int id = 0;
  std::u16string className;
  std::u16string text;
};

struct DialogTemplate {
  DWORD style = 0;
  std::u16string caption;
  std::vector<ItemTemplate> items;
};

std::u16string PredefinedClass(WORD ordinal) {
  static const char16_t* const kNames[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ScrollBar", u"ComboBox"};
  if (ordinal >= 0x80 && ordinal <= 0x85) return kNames[ordinal - 0x80];
  return u"#" + Utf8ToUtf16(std::to_string(ordinal));
}

bool ReadDialogTemplate(const BYTE* data, size_t size, DialogTemplate* dialog) {
  TemplateReader r(data, size);
  DWORD extended = 0;
  WORD count = 0;
  WORD ordinal = 0;
  std::u16string ignored;
  if (!r.Dword(&dialog->style) || !r.Dword(&extended) || !r.Word(&count)) return false;
  // The extended form (DLGTEMPLATEEX) opens with version 1 and 0xFFFF.
  if ((dialog->style & 0xFFFF) == 1 && (dialog->style >> 16) == 0xFFFF) return false;
  if (!r.Skip(8) || !r.NameOrOrdinal(&ignored, &ordinal) || !r.NameOrOrdinal(&ignored, &ordinal) ||
      !r.Text(&dialog->caption)) {
    return false;
  }
  if (dialog->style & DS_SETFONT) {
    WORD points = 0;
    if (!r.Word(&points) || !r.Text(&ignored)) return false;
  }
  for (WORD i = 0; i < count; ++i) {
    ItemTemplate item;
    WORD id = 0;
    WORD classOrdinal = 0;
    WORD textOrdinal = 0;
    WORD extra = 0;
    if (!r.AlignDword() || !r.Dword(&item.style) || !r.Dword(&extended) || !r.Skip(8) || !r.Word(&id) ||
        !r.NameOrOrdinal(&item.className, &classOrdinal) || !r.NameOrOrdinal(&item.text, &textOrdinal) ||
        !r.Word(&extra) || !r.Skip(extra)) {
      return false;
    }
    item.id = static_cast<int16_t>(id);
    if (item.className.empty()) item.className = PredefinedClass(classOrdinal);
    dialog->items.push_back(std::move(item));
  }
  return true;
}

}  // namespace

std::vector<MessageBoxRecord> MessageBoxJournal() {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.journal;
}

void ClearMessageBoxJournal() {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.journal.clear();
  s.answers.clear();
}

void QueueMessageBoxAnswer(int answer) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.answers.push_back(answer);
}

std::u16string WindowClassName(HWND window) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Window* w = Find(s, window, false);
  return w != nullptr ? w->className : u"";
}

size_t LiveWindows() {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.windows.size();
}

}  // namespace standin

using standin::State;
using standin::WindowState;

WINBASEAPI HWND WINAPI CreateWindowExW(DWORD, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int, int, int,
                                       int, HWND hWndParent, HMENU hMenu, HINSTANCE, LPVOID) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  standin::Window window;
  window.className = IS_INTRESOURCE(lpClassName) ? u"" : standin::TextOf(lpClassName);
  window.text = standin::TextOf(lpWindowName);
  window.style = dwStyle;
  if (dwStyle & WS_CHILD) {
    if (hWndParent == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    window.parent = hWndParent;
    window.id = static_cast<int>(reinterpret_cast<intptr_t>(hMenu));
  } else {
    window.owner = hWndParent;
  }
  if (hWndParent != nullptr && standin::Find(s, hWndParent) == nullptr) return nullptr;
  return standin::Add(s, std::move(window));
}

WINBASEAPI HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM) {
  if (lpDialogFunc != nullptr) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
  }
  HRSRC found = FindResourceW(hInstance, lpTemplateName, RT_DIALOG);
  if (found == nullptr) return nullptr;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(hInstance, found)));
  standin::DialogTemplate dialog;
  if (data == nullptr || !standin::ReadDialogTemplate(data, SizeofResource(hInstance, found), &dialog)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (hWndParent != nullptr && standin::Find(s, hWndParent) == nullptr) return nullptr;
  standin::Window window;
  window.className = u"#32770";
  window.text = dialog.caption;
  window.style = dialog.style;
  window.owner = hWndParent;
  HWND handle = standin::Add(s, std::move(window));
  for (const standin::ItemTemplate& item : dialog.items) {
    standin::Window child;
    child.className = item.className;
    child.text = item.text;
    child.id = item.id;
    child.style = item.style | WS_CHILD;
    child.parent = handle;
    standin::Add(s, std::move(child));
  }
  return handle;
}

WINBASEAPI BOOL WINAPI DestroyWindow(HWND hWnd) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (standin::Find(s, hWnd) == nullptr) return FALSE;
  standin::Destroy(s, hWnd);
  return TRUE;
}

WINBASEAPI BOOL WINAPI IsWindow(HWND hWnd) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return standin::Find(s, hWnd, false) != nullptr ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  standin::Window* window = standin::Find(s, hWnd);
  if (window == nullptr) return FALSE;
  window->text = standin::TextOf(lpString);
  return TRUE;
}

WINBASEAPI int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (lpString == nullptr || nMaxCount <= 0) return 0;
  lpString[0] = 0;
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  standin::Window* window = standin::Find(s, hWnd);
  if (window == nullptr) return 0;
  size_t n = std::min(window->text.size(), static_cast<size_t>(nMaxCount - 1));
  std::memcpy(lpString, window->text.data(), n * sizeof(WCHAR));
  lpString[n] = 0;
  return static_cast<int>(n);
}

WINBASEAPI int WINAPI GetWindowTextLengthW(HWND hWnd) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  standin::Window* window = standin::Find(s, hWnd);
  return window != nullptr ? static_cast<int>(window->text.size()) : 0;
}

WINBASEAPI HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return standin::FindChild(s, hDlg, nIDDlgItem);
}

WINBASEAPI int WINAPI GetDlgCtrlID(HWND hWnd) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  standin::Window* window = standin::Find(s, hWnd);
  return window != nullptr ? window->id : 0;
}

WINBASEAPI BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  return SetWindowTextW(GetDlgItem(hDlg, nIDDlgItem), lpString);
}

WINBASEAPI UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  return static_cast<UINT>(GetWindowTextW(GetDlgItem(hDlg, nIDDlgItem), lpString, cchMax));
}

WINBASEAPI HWND WINAPI GetParent(HWND hWnd) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  standin::Window* window = standin::Find(s, hWnd);
  return window != nullptr ? window->parent : nullptr;
}

WINBASEAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  standin::Window* window = standin::Find(s, hWnd);
  return window != nullptr && uCmd == GW_OWNER ? window->owner : nullptr;
}

WINBASEAPI HWND WINAPI SetFocus(HWND hWnd) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (hWnd != nullptr && standin::Find(s, hWnd) == nullptr) return nullptr;
  HWND previous = standin::tFocus;
  standin::tFocus = hWnd;
  return previous;
}

WINBASEAPI HWND WINAPI GetFocus() { return standin::tFocus; }

WINBASEAPI HWND WINAPI SetActiveWindow(HWND hWnd) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (hWnd != nullptr && standin::Find(s, hWnd) == nullptr) return nullptr;
  HWND previous = standin::tActive;
  standin::tActive = hWnd;
  return previous;
}

WINBASEAPI HWND WINAPI GetActiveWindow() { return standin::tActive; }

WINBASEAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  WindowState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (hWnd != nullptr && standin::Find(s, hWnd) == nullptr) return 0;
  s.journal.push_back({hWnd, standin::TextOf(lpText), lpCaption != nullptr ? standin::TextOf(lpCaption) : u"Error",
                       uType});
  if (s.answers.empty()) return IDOK;
  int answer = s.answers.front();
  s.answers.pop_front();
  return answer;
}
