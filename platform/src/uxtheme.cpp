// UxTheme.DLL, answered by the stand-in: visual styles are off unless the
// machine profile's "theme_active" is "1". Themes opened on a window are
// handles until closed; DrawThemeBackground fills the rectangle with the
// theme's one colour, the button face (COLOR_BTNFACE), clipped to the clip
// rectangle. SetWindowTheme is journalled (standin/user.h).
#include <algorithm>
#include <mutex>
#include <set>

#include "builtin_modules.h"
#include "standin/user.h"
#include "standin/world.h"
#include "user_state.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace standin {
namespace {

typedef HANDLE HTHEME;

struct ThemeState {
  std::mutex lock;
  std::set<uintptr_t> open;
  uintptr_t next = 0x30010;
  std::vector<WindowThemeRecord> journal;
};

ThemeState& Themes() {
  static ThemeState* state = new ThemeState();
  return *state;
}

HRESULT WINAPI SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList) {
  if (!IsWindow(hwnd)) return E_INVALIDARG;
  ThemeState& t = Themes();
  std::lock_guard<std::mutex> guard(t.lock);
  t.journal.push_back({hwnd, pszSubAppName != nullptr, user::TextOf(pszSubAppName), pszSubIdList != nullptr,
                       user::TextOf(pszSubIdList)});
  return S_OK;
}

BOOL WINAPI IsThemeActive() { return GetProfileValue("theme_active", "0") == "1" ? TRUE : FALSE; }

// A theme for a window and a class list; null when styles are off or the
// window is none.
HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR pszClassList) {
  if (!IsThemeActive() || pszClassList == nullptr || (hwnd != nullptr && !IsWindow(hwnd))) return nullptr;
  ThemeState& t = Themes();
  std::lock_guard<std::mutex> guard(t.lock);
  uintptr_t key = t.next;
  t.next += 4;
  t.open.insert(key);
  return reinterpret_cast<HTHEME>(key);
}

HRESULT WINAPI CloseThemeData(HTHEME hTheme) {
  ThemeState& t = Themes();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.open.erase(reinterpret_cast<uintptr_t>(hTheme)) != 0 ? S_OK : E_HANDLE;
}

HRESULT WINAPI DrawThemeBackground(HTHEME hTheme, HDC hdc, int, int, const RECT* pRect, const RECT* pClipRect) {
  {
    ThemeState& t = Themes();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.open.count(reinterpret_cast<uintptr_t>(hTheme)) == 0) return E_HANDLE;
  }
  if (hdc == nullptr || pRect == nullptr) return E_INVALIDARG;
  RECT area = *pRect;
  if (pClipRect != nullptr) {
    area.left = std::max(area.left, pClipRect->left);
    area.top = std::max(area.top, pClipRect->top);
    area.right = std::min(area.right, pClipRect->right);
    area.bottom = std::min(area.bottom, pClipRect->bottom);
  }
  if (area.right <= area.left || area.bottom <= area.top) return S_OK;
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  if (brush == nullptr) return E_OUTOFMEMORY;
  int filled = FillRect(hdc, &area, brush);
  DeleteObject(brush);
  return filled ? S_OK : E_FAIL;
}

[[maybe_unused]] const bool kUxTheme = RegisterBuiltinModule(
    u"UxTheme.dll", {
                        {"SetWindowTheme", 0, ToFarProc(&SetWindowTheme)},
                        {"IsThemeActive", 0, ToFarProc(&IsThemeActive)},
                        {"OpenThemeData", 0, ToFarProc(&OpenThemeData)},
                        {"CloseThemeData", 0, ToFarProc(&CloseThemeData)},
                        {"DrawThemeBackground", 0, ToFarProc(&DrawThemeBackground)},
                    });

}  // namespace

std::vector<WindowThemeRecord> WindowThemeJournal() {
  ThemeState& t = Themes();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.journal;
}

size_t OpenThemes() {
  ThemeState& t = Themes();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.open.size();
}

}  // namespace standin
