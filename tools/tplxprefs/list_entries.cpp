// The lists and combo boxes of the dialog in front, with entries and
// selection.
#include "list_entries.h"

#include <cstdio>

#include "shown_text.h"
#include "win/windows.h"

namespace tplxprefs {
namespace {

std::string Utf8(const WCHAR* text, int length) {
  std::string out(static_cast<size_t>(length) * 3 + 1, 0);
  int n = WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Whether the entries keep texts: an owner-drawn list without
// LBS_HASSTRINGS (CBS_HASSTRINGS) keeps only its item data.
bool KeepsTexts(HWND window, bool combo) {
  auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  DWORD ownerDrawn = combo ? (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE) : (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
  return (style & ownerDrawn) == 0 || (style & (combo ? CBS_HASSTRINGS : LBS_HASSTRINGS)) != 0;
}

// The selected entry's text, empty when there is none, the list keeps no
// texts or the text is too long.
std::string SelectedText(HWND window, bool combo, LRESULT selected) {
  if (selected < 0 || !KeepsTexts(window, combo)) return "";
  LRESULT length = SendMessageW(window, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
  if (length <= 0 || length > 1024) return "";
  WCHAR text[1025] = {};
  LRESULT got = SendMessageW(window, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(selected),
                             reinterpret_cast<LPARAM>(text));
  if (got <= 0 || got > 1024) return "";
  return Utf8(text, static_cast<int>(got));
}

void DescribeChildren(HWND parent, std::string* out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    // A hidden page of a sheet is not in front; a hidden control of the
    // page in front is listed as hidden.
    bool shown = (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!shown && GetWindow(child, GW_CHILD) != nullptr) continue;
    WCHAR name[64] = {};
    int length = GetClassNameW(child, name, 64);
    std::string cls = Utf8(name, length > 0 ? length : 0);
    bool combo = cls == "ComboBox";
    if (combo || cls == "ListBox") {
      LRESULT count = SendMessageW(child, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
      LRESULT selected = SendMessageW(child, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
      char line[96];
      std::snprintf(line, sizeof line, "%s id=%d entries=%lld selected=%lld%s%s ", cls.c_str(), GetDlgCtrlID(child),
                    static_cast<long long>(count), static_cast<long long>(selected < 0 ? -1 : selected),
                    shown ? "" : " hidden", IsWindowEnabled(child) ? "" : " disabled");
      *out += line;
      *out += "\"" + hostkit::ShownText(SelectedText(child, combo, selected)) + "\"\n";
    }
    DescribeChildren(child, out);
  }
}

}  // namespace

std::string DescribeShownLists() {
  HWND front = GetActiveWindow();
  std::string out;
  if (front != nullptr) DescribeChildren(front, &out);
  return out;
}

}  // namespace tplxprefs
