// The colour profile's file dialog: the profile check and the open
// dialog's hook.
#include "ui64/sheet/profile_dialog.h"

#include <cstring>

#include "context/context.h"
#include "context/model_functions.h"
#include "items/name_tables.h"
#include "ui64/services/messages.h"
#include "ui64/sheet/file_dialogs.h"
#include "ui64/sheet/list_sheet_helpers.h"
#include "ui64/sheet/value_change.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/strings.h"
#include "win/user.h"

namespace {

// The bytes of the profile header the check reads, and its fields.
constexpr int kNarrowPathBytes = 260;
// Fifty-two bytes are read because the last tested field starts at offset 48 and is four bytes
// long, ending at byte 51.
constexpr size_t kProfileTestedBytes = 52;
// One four-byte signature in the profile header. Only the first four characters of `expected` are
// compared, so the string's terminator is never tested.
struct HeaderField {
  size_t offset;
  const char* expected;
};
// Every entry must match for the check to pass. The first mismatch returns 0, so the order of the
// entries does not change the result.
constexpr HeaderField kProfileFields[] = {
    {4, kProfileCmmSignature}, {12, "prtr"}, {20, "RGB "}, {36, "acsp"}, {48, kProfileMakerSignature},
};

// The file name box, the folder list and the file type box of the hooked dialog, as the code below
// reads them.
constexpr uint16_t kHookFileName = 1152;
constexpr uint16_t kHookFolderList = 1121;
constexpr uint16_t kHookFileType = 1136;
// The room for one line of text, counting its terminator.
constexpr int kHookTextChars = 1025;
// The room for the folder lines and the typed name together: 2 × 1025 + MAX_PATH characters.
constexpr int kHookPathChars = 2 * kHookTextChars + MAX_PATH;
// When the model lacks function 17, CDN_FILEOK returns FALSE and `sheetOk` is left unchanged.
constexpr uint32_t kModelFunctionFileOkCheck = 17;

// Returns null unless both the context stored under DWLP_USER and its `work` exist. A caller
// therefore needs one null test before it uses `context->work`.
SettingsContext* HookContext(HWND window) {
  auto* context = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, DWLP_USER));
  return context != nullptr && context->work != nullptr ? context : nullptr;
}

// `at` carries the write position from one call to the next. Copying stops at the text's end or
// one character short of `size`, and the buffer is always terminated. A null text appends nothing.
void AppendText(WCHAR* out, int& at, int size, const WCHAR* text) {
  for (; text != nullptr && *text != 0 && at < size - 1; ++text) out[at++] = *text;
  out[at] = 0;
}

// A name with `*` or `?` is a filter rather than a file. For such a name OnHookOk returns FALSE
// and does not run the profile check.
bool HasWildcard(const WCHAR* text) {
  for (; *text != 0; ++text) {
    if (*text == u'*' || *text == u'?') return true;
  }
  return false;
}

// The chosen file as a full path: a name with a drive stays; a name that
// begins with a backslash goes on the drive (the folder list's first
// line); any other follows the folder list's lines down to the selected
// one.
void BuildChosenPath(HWND window, const WCHAR* text, WCHAR* path, int size) {
  int at = 0;
  path[0] = 0;
  // A name that carries its own drive is taken as it stands, and the folder list is not read.
  if (text[0] != 0 && text[1] == u':') {
    AppendText(path, at, size, text);
    return;
  }
  HWND folders = GetDlgItem(window, kHookFolderList);
  WCHAR line[kHookTextChars] = {};
  // LB_ERR (-1) or an over-long first line leaves `line` empty, so the path then starts with the
  // typed name alone.
  LRESULT length = folders != nullptr ? SendMessageW(folders, LB_GETTEXTLEN, 0, 0) : -1;
  if (length >= 0 && length < kHookTextChars) SendMessageW(folders, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
  AppendText(path, at, size, line);
  if (text[0] != u'\\') {
    LRESULT selected = folders != nullptr ? SendMessageW(folders, LB_GETCURSEL, 0, 0) : -1;
    for (LRESULT i = 1; i <= selected; ++i) {
      line[0] = 0;
      length = SendMessageW(folders, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      // A line too long for the buffer is skipped whole rather than cut short.
      if (length < 0 || length >= kHookTextChars) continue;
      SendMessageW(folders, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
      AppendText(path, at, size, line);
      AppendText(path, at, size, u"\\");
    }
  }
  AppendText(path, at, size, text);
}

// Returning TRUE tells the dialog that the hook handled OK, so the dialog stays open after the
// warning. Returning FALSE lets the dialog's own OK handling go on.
UINT_PTR OnHookOk(SettingsContext* context, HWND window) {
  ResetPendingConflict(context, WM_COMMAND, IDOK, 0, 1);
  WCHAR text[kHookTextChars] = {};
  GetDlgItemTextW(window, kHookFileName, text, kHookTextChars);
  if (HasWildcard(text)) return FALSE;
  WCHAR path[kHookPathChars] = {};
  BuildChosenPath(window, text, path, kHookPathChars);
  if (InterfaceIsValidColorProfile(path) == 0) {
    ShowWarningMessage(context, window, kMessageBadProfile);
    return TRUE;
  }
  // Acceptance is recorded in the shared work state; IDCANCEL sets this back to 0.
  context->work->ui.sheetOk = 1;
  return FALSE;
}

}  // namespace

// The path is converted to the ANSI code page because `_lopen` takes a narrow name. A conversion
// that does not fit in 260 bytes returns 0, and the profile is rejected.
int InterfaceIsValidColorProfile(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return 0;
  char narrow[kNarrowPathBytes] = {};
  if (WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, kNarrowPathBytes, nullptr, nullptr) == 0) return 0;
  narrow[kNarrowPathBytes - 1] = 0;
  HFILE file = _lopen(narrow, OF_READ);
  if (file == HFILE_ERROR) return 0;
  char header[kProfileTestedBytes] = {};
  // The file is closed before its contents are checked, so every path after a successful open
  // releases the handle.
  UINT read = _lread(file, header, static_cast<UINT>(kProfileTestedBytes));
  _lclose(file);
  if (read != static_cast<UINT>(kProfileTestedBytes)) return 0;
  for (const HeaderField& field : kProfileFields) {
    if (std::memcmp(header + field.offset, field.expected, 4) != 0) return 0;
  }
  return 1;
}

UINT_PTR CALLBACK ProfileFileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SettingsContext* context = StartFileDialogHook(window, lParam);
    if (context != nullptr && context->work != nullptr) RestoreCorelDrawWindowProcs(context, window);
    return TRUE;
  }
  SettingsContext* context = HookContext(window);
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Any notification other than CDN_FILEOK returns TRUE without further work.
      if (header == nullptr || header->code != CDN_FILEOK) return TRUE;
      if (HasModelFunction(kModelFunctionFileOkCheck) == 0) return FALSE;
      if (context != nullptr) {
        ResetPendingConflict(context, WM_NOTIFY, wParam, lParam, 1);
        context->work->ui.sheetOk = 1;
      }
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      return TRUE;
    case WM_COMMAND:
      if (context == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          return OnHookOk(context, window);
        case IDCANCEL:
          ResetPendingConflict(context, WM_COMMAND, wParam, 0, 1);
          context->work->ui.sheetOk = 0;
          return FALSE;
        // Choosing a file type puts that type's pattern into the name box and sends IDOK. The
        // pattern's wildcard makes OnHookOk return FALSE, so the dialog takes the pattern as its
        // filter and does not check it as a profile.
        case kHookFileType: {
          if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
          const WCHAR* pattern = GetFileDialogPattern(FindDialog(context, kDialogProfileFile));
          SetDlgItemTextW(window, kHookFileName, pattern != nullptr ? pattern : u"");
          SendMessageW(window, WM_COMMAND, IDOK, 0);
          return TRUE;
        }
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
