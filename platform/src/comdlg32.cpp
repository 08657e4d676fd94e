// comdlg32.dll, answered by the stand-in: the open and save dialogs as
// modal dialogs of the headless window system (behaviour in win/commdlg.h).
// Each dialog keeps its state in a record of the calling thread's stack of
// running file dialogs, found by the dialog's window; DWLP_USER stays free
// for the hook, which shares the window in classic template mode.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "builtin_modules.h"
#include "paths.h"
#include "unicode.h"
#include "standin/user.h"
#include "system_texts.h"
#include "user_state.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/kernel.h"

namespace standin {
namespace {

constexpr int kFolderText = stc1;
constexpr int kFileList = lst1;
constexpr int kFolderList = lst2;
constexpr int kTypeCombo = cmb1;
constexpr int kDriveCombo = cmb2;
constexpr int kNameEdit = edt1;
constexpr WORD kDialogFontPoints = 8;
constexpr const char16_t* kDialogFontFace = u"MS Shell Dlg";

struct FileType {
  std::u16string name;
  std::u16string patterns;  // "*.a;*.b"
};

// State of one running file dialog, created and deleted by RunFileDialog. `ofn` is the caller's
// record, read throughout and written only by WriteChoice and the nFilterIndex update. `classic`
// means a caller template without OFN_EXPLORER, so the hook runs as the dialog procedure itself
// rather than as a child.
struct FileDialog {
  OPENFILENAMEW* ofn = nullptr;
  bool save = false;
  bool classic = false;
  HWND hwnd = nullptr;
  HWND hook = nullptr;  // the hook's child dialog (Explorer style)
  std::u16string folder;
  std::u16string typedPattern;  // a wildcard pattern the user typed in the name box, else empty
  std::vector<FileType> types;
  // Zero-based index into `types`; it is stored back into nFilterIndex as type + 1.
  int type = 0;  // index into types
  // Kept parallel to the folder list's rows, so a double-clicked row index maps straight to its
  // path.
  std::vector<std::u16string> folderPaths;  // the folder list's entries as paths
  std::u16string caption;
  std::u16string initialName;  // the name edit's first text
};

// Per-thread error that CommDlgExtendedError returns; RunFileDialog resets it to 0 on entry, so a
// cancelled dialog reports 0.
thread_local DWORD tError = 0;
// Running dialogs of this thread, innermost last; a dialog can be found only while RunFileDialog
// has it pushed and only on the thread that started it.
thread_local std::vector<FileDialog*> tDialogs;

// Linear lookup by window; it finds a dialog only after WM_INITDIALOG has stored its hwnd.
FileDialog* DialogOf(HWND hwnd) {
  for (FileDialog* d : tDialogs) {
    if (d->hwnd == hwnd) return d;
  }
  return nullptr;
}

bool HookEnabled(const FileDialog& d) { return (d.ofn->Flags & OFN_ENABLEHOOK) && d.ofn->lpfnHook != nullptr; }

// Reads the text into a buffer one longer than the reported length, then cuts it at the first NUL,
// since the copy may be shorter than the length.
std::u16string TextOfControl(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return u"";
  int length = GetWindowTextLengthW(control);
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
  text.resize(Length16(text.c_str()));
  return text;
}

// Strips only spaces and tabs; all-blank text gives an empty string.
std::u16string Trim(std::u16string_view text) {
  size_t begin = text.find_first_not_of(u" \t");
  if (begin == std::u16string_view::npos) return u"";
  size_t end = text.find_last_not_of(u" \t");
  return std::u16string(text.substr(begin, end - begin + 1));
}

bool HasWildcard(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

// A file name matches a pattern of '*' and '?', compared without case.
bool Matches(std::u16string_view name, std::u16string_view pattern) {
  // Greedy wildcard match with one backtrack point: starP is the last '*' seen and starN the name
  // position it currently covers. Tracing "a.txt" against "*.txt": '*' is taken, 'a' fails against
  // '.', the star then absorbs 'a', and ".txt" matches to the end.
  size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || FoldUpper(pattern[p]) == FoldUpper(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      // Let the last '*' swallow one more name character and retry the rest of the pattern from
      // just after it.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // "*.*" also takes a name without a dot, as on Windows.
  return p == pattern.size() || pattern.substr(p) == u".*";
}

// Splits on ';' and trims each piece; empty pieces (from "" or a trailing ';') are skipped, so an
// empty list matches nothing.
bool MatchesAny(std::u16string_view name, std::u16string_view patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(u';', start);
    if (end == std::u16string_view::npos) end = patterns.size();
    std::u16string pattern = Trim(patterns.substr(start, end - start));
    if (!pattern.empty() && Matches(name, pattern)) return true;
    start = end + 1;
  }
  return false;
}

// A typed pattern wins over the chosen type; with no types at all the list falls back to "*.*".
std::u16string CurrentPatterns(const FileDialog& d) {
  if (!d.typedPattern.empty()) return d.typedPattern;
  if (d.type >= 0 && static_cast<size_t>(d.type) < d.types.size()) return d.types[d.type].patterns;
  return u"*.*";
}

DWORD Attributes(const std::u16string& path) { return GetFileAttributesW(path.c_str()); }
bool IsFolder(const std::u16string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsFile(const std::u16string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Adds a backslash only when the folder does not already end in one, so "C:\" plus "a" gives
// "C:\a", not "C:\\a".
std::u16string Join(const std::u16string& folder, std::u16string_view name) {
  std::u16string path = folder;
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += name;
  return path;
}

// The folder part of a full path ("C:\" for a file in the drive root).
std::u16string FolderOf(const std::u16string& path) {
  // For example, "C:\x\a.txt" gives "C:\x", and a name with no backslash gives "".
  size_t slash = path.rfind(u'\\');
  if (slash == std::u16string::npos) return u"";
  if (slash == 2 && path[1] == u':') return path.substr(0, 3);
  return path.substr(0, slash);
}

// A typed name made a full path against the dialog's folder; false for a
// name that is not valid.
bool Resolve(const FileDialog& d, std::u16string name, std::u16string* full) {
  // Forward slashes count as separators. Names with <>|" or wildcards are refused here, so Accept
  // handles patterns before calling this.
  std::replace(name.begin(), name.end(), u'/', u'\\');
  if (name.find_first_of(u"<>|\"") != std::u16string::npos || HasWildcard(name)) return false;
  std::u16string path;
  // "D:" becomes the root "D:\"; any other name with a drive is taken as given.
  if (name.size() >= 2 && name[1] == u':') {
    path = name.size() == 2 ? name + u"\\" : name;
  } else if (name.rfind(u"\\\\", 0) == 0) {
    path = name;
  } else if (!name.empty() && name[0] == u'\\') {
    // A rooted name takes the drive of the current folder: with folder "C:\work", "\x" gives
    // "C:\x".
    path = d.folder.substr(0, 2) + name;
  } else {
    path = Join(d.folder, name);
  }
  return FullWindowsPath(path, full);
}

// ---- Filling the controls.

void AddListEntry(HWND list, UINT message, const std::u16string& text) {
  if (list != nullptr) SendMessageW(list, message, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Lists only files (not folders) whose names match the current patterns. The names are sorted by
// code unit, so the order is case-sensitive.
void FillFileList(FileDialog& d) {
  HWND list = GetDlgItem(d.hwnd, kFileList);
  if (list == nullptr) return;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  std::u16string patterns = CurrentPatterns(d);
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(Join(d.folder, u"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::u16string> names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && MatchesAny(data.cFileName, patterns)) {
      names.emplace_back(data.cFileName);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  for (const std::u16string& name : names) AddListEntry(list, LB_ADDSTRING, name);
}

// The folder list: one entry a level from the drive root down to the
// current folder (selected), then the current folder's subfolders.
void FillFolderList(FileDialog& d) {
  // folderPaths is rebuilt even when the list control is absent, so it stays in step with the
  // entries built below.
  d.folderPaths.clear();
  HWND list = GetDlgItem(d.hwnd, kFolderList);
  std::vector<std::u16string> entries;
  size_t start = 0;
  // For folder "C:\a\b" the entries are "C:\", "a", "b" with paths "C:\", "C:\a", "C:\a\b", and
  // row 2 (the current folder) is the one selected.
  if (d.folder.size() >= 3 && d.folder[1] == u':') {
    entries.push_back(d.folder.substr(0, 3));
    d.folderPaths.push_back(d.folder.substr(0, 3));
    start = 3;
  }
  while (start < d.folder.size()) {
    size_t end = d.folder.find(u'\\', start);
    if (end == std::u16string::npos) end = d.folder.size();
    entries.push_back(d.folder.substr(start, end - start));
    d.folderPaths.push_back(d.folder.substr(0, end));
    start = end + 1;
  }
  size_t current = entries.empty() ? 0 : entries.size() - 1;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(Join(d.folder, u"*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    std::vector<std::u16string> subfolders;
    do {
      std::u16string name = data.cFileName;
      // The "." and ".." entries are left out; only real subfolders are listed, sorted after the
      // path rows.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != u"." && name != u"..") {
        subfolders.push_back(name);
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::u16string& name : subfolders) {
      entries.push_back(name);
      d.folderPaths.push_back(Join(d.folder, name));
    }
  }
  if (list == nullptr) return;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::u16string& e : entries) AddListEntry(list, LB_ADDSTRING, e);
  if (!entries.empty()) SendMessageW(list, LB_SETCURSEL, current, 0);
}

// CDN_ notifications go only to an Explorer-style hook child that is still a window.
// DWLP_MSGRESULT is cleared first so the hook starts from a 0 answer, and the SendMessageW result
// is what callers test.
LRESULT Notify(FileDialog& d, UINT code) {
  if (d.classic || d.hook == nullptr || !IsWindow(d.hook)) return 0;
  OFNOTIFYW note{};
  note.hdr.hwndFrom = d.hwnd;
  note.hdr.idFrom = 0;
  note.hdr.code = code;
  note.lpOFN = d.ofn;
  SetWindowLongPtrW(d.hook, DWLP_MSGRESULT, 0);
  return SendMessageW(d.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

void ShowFolder(FileDialog& d) {
  SetDlgItemTextW(d.hwnd, kFolderText, d.folder.c_str());
  FillFolderList(d);
  FillFileList(d);
}

// Every folder change refills both lists and then tells the hook with CDN_FOLDERCHANGE.
void ChangeFolder(FileDialog& d, const std::u16string& folder) {
  d.folder = folder;
  ShowFolder(d);
  Notify(d, CDN_FOLDERCHANGE);
}

// The drive combo gets only the current folder's drive, in lower case ("C:\x" shows "c:"). It is
// left untouched when the folder has no drive letter, such as a UNC path.
void FillTypes(FileDialog& d) {
  HWND combo = GetDlgItem(d.hwnd, kTypeCombo);
  if (combo != nullptr) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const FileType& t : d.types) {
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.name.c_str()));
    }
    if (!d.types.empty()) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(d.type), 0);
  }
  HWND drives = GetDlgItem(d.hwnd, kDriveCombo);
  if (drives != nullptr && d.folder.size() >= 2 && d.folder[1] == u':') {
    std::u16string drive = d.folder.substr(0, 2);
    for (char16_t& c : drive) c = FoldLower(c);
    SendMessageW(drives, CB_RESETCONTENT, 0, 0);
    SendMessageW(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive.c_str()));
    SendMessageW(drives, CB_SETCURSEL, 0, 0);
  }
}

// ---- Accepting a choice.

int Box(FileDialog& d, const std::u16string& text, UINT style) {
  return MessageBoxW(d.hwnd, text.c_str(), d.caption.c_str(), style);
}

// The names typed in the name edit: one name, or several quoted ones;
// false when quotes do not close.
bool SplitNames(const std::u16string& text, std::vector<std::u16string>* names) {
  if (text.empty() || text[0] != u'"') {
    names->push_back(text);
    return true;
  }
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    if (i >= text.size()) break;
    if (text[i] == u'"') {
      size_t close = text.find(u'"', i + 1);
      if (close == std::u16string::npos) return false;
      names->push_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      size_t end = text.find(u' ', i);
      if (end == std::u16string::npos) end = text.size();
      names->push_back(text.substr(i, end - i));
      i = end;
    }
  }
  return !names->empty();
}

// The default extension joins a name that has none: always when saving,
// when opening only if the name as typed is no file. A name ending in '.'
// keeps no extension.
std::u16string WithDefaultExtension(const FileDialog& d, std::u16string path) {
  // The dot search starts at the final name, so a dot in a folder name such as "C:\v1.2\report"
  // does not count as an extension.
  size_t name = path.rfind(u'\\') + 1;
  // "report." keeps its name as typed without the dot, and no default extension is added.
  if (!path.empty() && path.back() == u'.') {
    path.pop_back();
    return path;
  }
  const char16_t* ext = d.ofn->lpstrDefExt;
  if (ext == nullptr || *ext == 0 || path.find(u'.', name) != std::u16string::npos) return path;
  // When opening, "report" stays as it is if a file of exactly that name exists; otherwise it
  // becomes "report.txt" for a default extension of "txt".
  if (!d.save && IsFile(path)) return path;
  std::u16string withExt = path + u"." + ext;
  return withExt;
}

// The checks the flags ask of one chosen file; false keeps the dialog open.
bool CheckChoice(FileDialog& d, const std::u16string& typed, const std::u16string& path) {
  // The checks run in a fixed order: the folder must exist, then the file must exist, then the
  // overwrite question, then the create question. The first failure or "No" answer stops the rest.
  // The create question is asked when opening as well as when saving.
  DWORD flags = d.ofn->Flags;
  bool exists = IsFile(path);
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(FolderOf(path))) {
    Box(d, typed + u"\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
    return false;
  }
  if (!d.save && (flags & OFN_FILEMUSTEXIST) && !exists) {
    Box(d, typed + u"\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
    return false;
  }
  if (d.save && (flags & OFN_OVERWRITEPROMPT) && exists &&
      Box(d, typed + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES) {
    return false;
  }
  if ((flags & OFN_CREATEPROMPT) && !exists &&
      Box(d, typed + u"\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return false;
  }
  return true;
}

// Result 0 makes RunFileDialog return FALSE; the error stays for CommDlgExtendedError.
void EndWithError(FileDialog& d, DWORD error) {
  tError = error;
  EndDialog(d.hwnd, 0);
}

// Writes the choice into the caller's record: the full path, or the
// folder and the names each with its NUL, and a closing NUL. False when
// the buffer is too short (its first character then the length needed).
bool WriteChoice(FileDialog& d, const std::u16string& folder, const std::vector<std::u16string>& names) {
  // Example for one name: folder "C:\f" and "a.txt" give "C:\f\a.txt" plus its NUL (11 units),
  // offset 5 and extension 7. For "a" and "b", the result is "C:\f", NUL, "a", NUL, "b", NUL (9
  // units), offset 5, and 10 needed for the closing NUL.
  OPENFILENAMEW& ofn = *d.ofn;
  std::u16string out;
  WORD offset = 0;
  WORD extension = 0;
  if (names.size() == 1) {
    out = Join(folder, names[0]);
    size_t slash = out.rfind(u'\\');
    offset = static_cast<WORD>(slash + 1);
    size_t dot = out.rfind(u'.');
    // Computed before the NUL is appended, so a name without a dot gets extension equal to the
    // path length, pointing at the terminator.
    extension = static_cast<WORD>(dot != std::u16string::npos && dot > slash ? dot + 1 : out.size());
    out += u'\0';
  } else {
    out = folder;
    out += u'\0';
    offset = static_cast<WORD>(out.size());
    for (const std::u16string& n : names) {
      out += n;
      out += u'\0';
    }
  }
  size_t needed = out.size() + (names.size() == 1 ? 0 : 1);
  if (needed > ofn.nMaxFile || needed > 0xFFFF) {
    // The needed length is capped at 0xFFFF so that it fits in one character.
    ofn.lpstrFile[0] = static_cast<char16_t>(std::min<size_t>(needed, 0xFFFF));
    return false;
  }
  std::memcpy(ofn.lpstrFile, out.data(), out.size() * sizeof(char16_t));
  // The list's closing NUL; a single path gets it too when there is room.
  if (out.size() < ofn.nMaxFile) ofn.lpstrFile[out.size()] = 0;
  ofn.nFileOffset = offset;
  ofn.nFileExtension = extension;
  // The file title is written only for a single choice, truncated to fit its buffer and always
  // NUL-terminated.
  if (ofn.lpstrFileTitle != nullptr && ofn.nMaxFileTitle > 0 && names.size() == 1) {
    std::u16string title = out.substr(offset, out.size() - 1 - offset);
    size_t n = std::min<size_t>(title.size(), ofn.nMaxFileTitle - 1);
    std::memcpy(ofn.lpstrFileTitle, title.data(), n * sizeof(char16_t));
    ofn.lpstrFileTitle[n] = 0;
  }
  const char16_t* defExt = ofn.lpstrDefExt;
  // The extension is compared without case against lpstrDefExt. A name with no extension compares
  // an empty string, so it is flagged as different.
  if (names.size() == 1 && defExt != nullptr && *defExt != 0 &&
      !EqualNoCase(std::u16string_view(out).substr(extension, out.size() - 1 - extension), defExt)) {
    ofn.Flags |= OFN_EXTENSIONDIFFERENT;
  } else {
    ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
  }
  if (!d.types.empty()) ofn.nFilterIndex = static_cast<DWORD>(d.type + 1);
  return true;
}

// IDOK: the name edit's text as a folder, a pattern or the chosen files.
void Accept(FileDialog& d) {
  // Empty or blank text does nothing and the dialog stays open.
  std::u16string text = Trim(TextOfControl(d.hwnd, kNameEdit));
  if (text.empty()) return;
  std::vector<std::u16string> names;
  if (!SplitNames(text, &names)) {
    Box(d, text + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
    return;
  }
  std::u16string folder;
  std::vector<std::u16string> chosen;
  if (names.size() == 1) {
    // A lone wildcard name without path parts filters the list instead of being chosen; "*.log"
    // lists only .log files until the type combo changes.
    if (HasWildcard(names[0]) && names[0].find_first_of(u"\\/:") == std::u16string::npos) {
      d.typedPattern = names[0];
      FillFileList(d);
      return;
    }
    std::u16string path;
    if (!Resolve(d, names[0], &path)) {
      // With OFN_NOVALIDATE, an unparseable name is joined to the folder as typed instead of being
      // refused.
      if (d.ofn->Flags & OFN_NOVALIDATE) path = Join(d.folder, names[0]);
      else {
        Box(d, text + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
        return;
      }
    }
    // A typed name that resolves to a folder navigates there and clears the edit, and nothing is
    // chosen.
    if (IsFolder(path)) {
      SetDlgItemTextW(d.hwnd, kNameEdit, u"");
      ChangeFolder(d, path);
      return;
    }
    path = WithDefaultExtension(d, path);
    if (!CheckChoice(d, names[0], path)) return;
    folder = FolderOf(path);
    chosen.push_back(path.substr(path.rfind(u'\\') + 1));
  } else {
    // Several names need OFN_ALLOWMULTISELECT. Each name must be a bare file name in the current
    // folder: no separators, drive or wildcards.
    if (!(d.ofn->Flags & OFN_ALLOWMULTISELECT)) {
      Box(d, text + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
      return;
    }
    folder = d.folder;
    for (const std::u16string& name : names) {
      if (name.empty() || name.find_first_of(u"\\/:<>|*?") != std::u16string::npos) {
        Box(d, name + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
        return;
      }
      std::u16string path = WithDefaultExtension(d, Join(folder, name));
      if (!CheckChoice(d, name, path)) return;
      chosen.push_back(path.substr(path.rfind(u'\\') + 1));
    }
  }
  // A buffer that is too small closes the dialog with FNERR_BUFFERTOOSMALL rather than letting the
  // user retry.
  if (!WriteChoice(d, folder, chosen)) {
    EndWithError(d, FNERR_BUFFERTOOSMALL);
    return;
  }
  // The choice has already been written to the caller's record when CDN_FILEOK is sent, so the
  // hook can inspect it and refuse.
  if (Notify(d, CDN_FILEOK) != 0) return;  // the hook keeps the dialog open
  tError = 0;
  EndDialog(d.hwnd, 1);
}

// The dialog's own handling of a message the hook left alone.
INT_PTR Handle(FileDialog& d, UINT message, WPARAM wParam, LPARAM lParam) {
  auto answer = [&](LRESULT value) {
    SetWindowLongPtrW(d.hwnd, DWLP_MSGRESULT, value);
    return static_cast<INT_PTR>(TRUE);
  };
  // Copies text for a CDM_GET* message: the length with its NUL.
  auto copyOut = [&](const std::u16string& text) {
    // wParam is the buffer's room in characters. The copy is cut to room - 1 plus NUL, but the
    // answer is always the full length with its NUL, so a caller can size a second call from it.
    auto* buffer = reinterpret_cast<char16_t*>(lParam);
    size_t room = static_cast<size_t>(wParam);
    if (buffer != nullptr && room > 0) {
      size_t n = std::min(text.size(), room - 1);
      std::memcpy(buffer, text.data(), n * sizeof(char16_t));
      buffer[n] = 0;
    }
    return answer(static_cast<LRESULT>(text.size() + 1));
  };
  switch (message) {
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      if (id == IDOK) {
        Accept(d);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndWithError(d, 0);
        return TRUE;
      }
      if (id == pshHelp) {
        Notify(d, CDN_HELP);
        return TRUE;
      }
      if (id == kTypeCombo && code == CBN_SELCHANGE) {
        // An out-of-range selection keeps the old type, but a typed pattern is dropped either way.
        LRESULT chosen = SendDlgItemMessageW(d.hwnd, kTypeCombo, CB_GETCURSEL, 0, 0);
        if (chosen >= 0 && static_cast<size_t>(chosen) < d.types.size()) d.type = static_cast<int>(chosen);
        d.typedPattern.clear();
        FillFileList(d);
        Notify(d, CDN_TYPECHANGE);
        return TRUE;
      }
      if (id == kFileList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        // Selecting a file copies its name into the edit; a double click also accepts it at once.
        LRESULT chosen = SendDlgItemMessageW(d.hwnd, kFileList, LB_GETCURSEL, 0, 0);
        if (chosen < 0) return TRUE;
        LRESULT length = SendDlgItemMessageW(d.hwnd, kFileList, LB_GETTEXTLEN, static_cast<WPARAM>(chosen), 0);
        std::u16string name(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
        SendDlgItemMessageW(d.hwnd, kFileList, LB_GETTEXT, static_cast<WPARAM>(chosen),
                            reinterpret_cast<LPARAM>(name.data()));
        name.resize(Length16(name.c_str()));
        SetDlgItemTextW(d.hwnd, kNameEdit, name.c_str());
        Notify(d, CDN_SELCHANGE);
        if (code == LBN_DBLCLK) Accept(d);
        return TRUE;
      }
      if (id == kFolderList && code == LBN_DBLCLK) {
        LRESULT chosen = SendDlgItemMessageW(d.hwnd, kFolderList, LB_GETCURSEL, 0, 0);
        if (chosen >= 0 && static_cast<size_t>(chosen) < d.folderPaths.size()) {
          ChangeFolder(d, d.folderPaths[static_cast<size_t>(chosen)]);
        }
        return TRUE;
      }
      return FALSE;
    }
    case CDM_GETSPEC:
      // In classic mode the CDM_GET* messages answer -1 and the set and hide messages do nothing.
      if (d.classic) return answer(-1);
      return copyOut(TextOfControl(d.hwnd, kNameEdit));
    case CDM_GETFOLDERPATH:
      if (d.classic) return answer(-1);
      return copyOut(d.folder);
    case CDM_GETFILEPATH: {
      if (d.classic) return answer(-1);
      std::u16string path;
      // When the edit's text does not resolve (for example, it is empty or a pattern), the current
      // folder is answered instead.
      if (!Resolve(d, Trim(TextOfControl(d.hwnd, kNameEdit)), &path)) path = d.folder;
      return copyOut(path);
    }
    case CDM_SETCONTROLTEXT:
      if (d.classic) return answer(0);
      SetDlgItemTextW(d.hwnd, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
      return answer(0);
    case CDM_HIDECONTROL:
      if (d.classic) return answer(0);
      if (HWND control = GetDlgItem(d.hwnd, static_cast<int>(wParam))) ShowWindow(control, SW_HIDE);
      return answer(0);
    default:
      return FALSE;
  }
}

// The procedure of both dialog forms. In classic template mode the hook
// sees every message first (WM_INITDIALOG after the dialog has filled its
// controls, with lParam the caller's record).
INT_PTR CALLBACK FileDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the FileDialog itself here. The hwnd is stored first because DialogOf, and every
    // later message, depends on it.
    auto* d = reinterpret_cast<FileDialog*>(lParam);
    d->hwnd = hwnd;
    FillTypes(*d);
    ShowFolder(*d);
    SetDlgItemTextW(hwnd, kNameEdit, d->initialName.c_str());
    if (d->classic && HookEnabled(*d)) {
      // The classic hook receives the caller's OPENFILENAMEW as lParam rather than the internal
      // record.
      return static_cast<INT_PTR>(d->ofn->lpfnHook(hwnd, message, wParam, reinterpret_cast<LPARAM>(d->ofn)));
    }
    return TRUE;
  }
  FileDialog* d = DialogOf(hwnd);
  if (d == nullptr) return FALSE;
  if (d->classic && HookEnabled(*d)) {
    INT_PTR handled = static_cast<INT_PTR>(d->ofn->lpfnHook(hwnd, message, wParam, lParam));
    // A hook that handled the message, or destroyed the dialog, ends processing; Handle must not
    // run on a dead window.
    if (handled != 0 || !IsWindow(hwnd)) return handled;
  }
  return Handle(*d, message, wParam, lParam);
}

// ---- Making the dialog.

// The procedure of the hook's child dialog (Explorer style): the caller's
// hook, reached through the dialog that holds the child.
INT_PTR CALLBACK HookChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The child finds its state through its parent's window. This works while the child is being
  // created, because d.hwnd is already set, even though d.hook is not assigned until
  // CreateDialogParamW returns.
  FileDialog* d = DialogOf(GetParent(hwnd));
  if (d == nullptr || !HookEnabled(*d)) return FALSE;
  return static_cast<INT_PTR>(d->ofn->lpfnHook(hwnd, message, wParam, lParam));
}

// A control of the frame, in the frame's font.
HWND MakeControl(HWND parent, const char16_t* className, const char16_t* text, DWORD style, int id, int x, int y,
                 int width, int height) {
  HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  auto font = SendMessageW(parent, WM_GETFONT, 0, 0);
  if (control != nullptr && font != 0) SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return control;
}

// The Explorer-style dialog: the stand-in's own frame, then the hook's
// child dialog (the caller's template, or an empty one) with WM_INITDIALOG.
HWND MakeExplorerDialog(FileDialog& d, HWND owner) {
  const OPENFILENAMEW& ofn = *d.ofn;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // A fixed 400 by 300 client area; the control positions below are laid out inside it.
  RECT r{0, 0, 400, 300};
  AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
  HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_CONTEXTHELP, u"#32770",
                              d.caption.c_str(), style, 0, 0, r.right - r.left, r.bottom - r.top, owner, nullptr,
                              nullptr, nullptr);
  if (hwnd == nullptr) return nullptr;
  // The frame's texts are drawn in the dialog font every dialog template
  // names, whose face follows the machine's language; without it they
  // would take the system font's blocks.
  if (!standin::user::UseDialogFont(hwnd, kDialogFontPoints, kDialogFontFace)) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  bool made =
      MakeControl(hwnd, u"Static", u"", SS_LEFT, kFolderText, 10, 10, 380, 20) != nullptr &&
      MakeControl(hwnd, u"ListBox", u"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, kFileList, 10, 35, 380,
                  170) != nullptr &&
      MakeControl(hwnd, u"Static", standin::GetSystemText(standin::SystemText::kFileName), SS_LEFT, stc3, 10, 218, 95, 20) != nullptr &&
      MakeControl(hwnd, u"Edit", u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kNameEdit, 110, 215, 195, 23) !=
          nullptr &&
      MakeControl(hwnd, u"Static", standin::GetSystemText(standin::SystemText::kFilesOfType), SS_LEFT, stc2, 10, 248, 95, 20) != nullptr &&
      MakeControl(hwnd, u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kTypeCombo, 110, 245, 195,
                  150) != nullptr &&
      MakeControl(hwnd, u"Button", standin::GetSystemText(d.save ? standin::SystemText::kSaveButton : standin::SystemText::kOpenButton), BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 315, 215, 75,
                  23) != nullptr &&
      MakeControl(hwnd, u"Button", standin::GetSystemText(standin::SystemText::kCancel), BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 315, 245, 75, 23) != nullptr;
  if (made && (ofn.Flags & OFN_SHOWHELP)) {
    made = MakeControl(hwnd, u"Button", standin::GetSystemText(standin::SystemText::kHelpKey), BS_PUSHBUTTON | WS_TABSTOP, pshHelp, 315, 272, 75, 23) != nullptr;
  }
  if (!made) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The procedure is installed and WM_INITDIALOG is sent only after all controls exist, because
  // the initialisation fills them by their ids.
  SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&FileDialogProc));
  // This must come before the hook child is created: HookChildProc reaches the record only through
  // d.hwnd.
  FileDialogProc(hwnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&d));
  if (!HookEnabled(d)) return hwnd;
  if (ofn.Flags & OFN_ENABLETEMPLATE) {
    d.hook = CreateDialogParamW(ofn.hInstance, ofn.lpTemplateName, hwnd, &HookChildProc,
                                reinterpret_cast<LPARAM>(d.ofn));
    // The caller's template must describe a child window; otherwise the whole dialog is abandoned
    // as a resource failure.
    if (d.hook == nullptr || !(GetWindowLongPtrW(d.hook, GWL_STYLE) & WS_CHILD)) {
      DestroyWindow(hwnd);
      tError = CDERR_FINDRESFAILURE;
      return nullptr;
    }
    ShowWindow(d.hook, SW_SHOW);
  } else {
    // Without a caller template, an empty zero-sized child dialog still hosts the hook, so the
    // hook receives WM_INITDIALOG and notifications the same way.
    d.hook = CreateWindowExW(WS_EX_CONTROLPARENT, u"#32770", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd, nullptr,
                             nullptr, nullptr);
    if (d.hook == nullptr) {
      DestroyWindow(hwnd);
      return nullptr;
    }
    SetWindowLongPtrW(d.hook, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&HookChildProc));
    SendMessageW(d.hook, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(d.ofn));
  }
  // The hook's WM_INITDIALOG may have destroyed the frame, in which case there is no dialog to
  // run.
  if (!IsWindow(hwnd)) return nullptr;
  // These are the first notifications the hook can receive, since Notify needs d.hook.
  Notify(d, CDN_INITDONE);
  Notify(d, CDN_FOLDERCHANGE);
  return hwnd;
}

// The file types of the filter ("name\0patterns\0...\0\0") and of the
// custom filter, which nFilterIndex 0 chooses.
void ReadTypes(FileDialog& d) {
  const OPENFILENAMEW& ofn = *d.ofn;
  // The filter is walked as pairs of strings until an empty name: "Text\0*.txt\0All\0*.*\0\0"
  // gives two types.
  for (const char16_t* p = ofn.lpstrFilter; p != nullptr && *p != 0;) {
    FileType t;
    t.name = p;
    p += t.name.size() + 1;
    t.patterns = p;
    p += t.patterns.size() + 1;
    d.types.push_back(std::move(t));
  }
  // nFilterIndex is one-based; 0 or an index past the end selects the first type.
  d.type = ofn.nFilterIndex > 0 && ofn.nFilterIndex <= d.types.size() ? static_cast<int>(ofn.nFilterIndex - 1) : 0;
  if (ofn.nFilterIndex == 0 && ofn.lpstrCustomFilter != nullptr && *ofn.lpstrCustomFilter != 0) {
    // The custom filter's first string is skipped and its second string becomes the pattern.
    const char16_t* pattern = ofn.lpstrCustomFilter + Length16(ofn.lpstrCustomFilter) + 1;
    d.typedPattern = pattern;
  }
}

// The first folder and name: a folder in lpstrFile, else lpstrInitialDir,
// else the current folder; a pattern in lpstrFile lists by it.
void StartFolderAndName(FileDialog& d) {
  const OPENFILENAMEW& ofn = *d.ofn;
  size_t length = 0;
  while (length < ofn.nMaxFile && ofn.lpstrFile[length] != 0) ++length;
  std::u16string initial(ofn.lpstrFile, length);
  std::u16string name = initial;
  d.folder = CurrentFolder();
  std::u16string full;
  // A valid lpstrInitialDir overrides the current folder, and a folder part in lpstrFile overrides
  // both.
  if (ofn.lpstrInitialDir != nullptr && *ofn.lpstrInitialDir != 0 && FullWindowsPath(ofn.lpstrInitialDir, &full) &&
      IsFolder(full)) {
    d.folder = full;
  }
  size_t slash = initial.find_last_of(u"\\/");
  if (slash != std::u16string::npos) {
    // "C:\a.txt" keeps the root "C:\" as its folder part; "C:\docs\*.txt" gives folder "C:\docs"
    // and name "*.txt", which then becomes the typed pattern.
    std::u16string part = initial.substr(0, slash == 2 && initial[1] == u':' ? 3 : slash);
    if (FullWindowsPath(part, &full) && IsFolder(full)) d.folder = full;
    name = initial.substr(slash + 1);
  }
  if (HasWildcard(name)) d.typedPattern = name;
  d.initialName = name;
}

BOOL RunFileDialog(LPOPENFILENAMEW ofn, bool save) {
  using namespace standin::user;
  tError = 0;
  // Both the full structure size and the older version-4.00 size are accepted; other sizes fail
  // with CDERR_STRUCTSIZE.
  if (ofn == nullptr || (ofn->lStructSize != sizeof(OPENFILENAMEW) &&
                         ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
    tError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    tError = CDERR_INITIALIZATION;
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook == nullptr) {
    tError = CDERR_NOHOOK;
    return FALSE;
  }
  // A template in memory is not taken: the stand-in makes dialogs from
  // resources only.
  if (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) {
    tError = CDERR_NOTEMPLATE;
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLETEMPLATE) && (ofn->hInstance == nullptr || ofn->lpTemplateName == nullptr)) {
    // A missing instance is reported before a missing template name.
    tError = ofn->hInstance == nullptr ? CDERR_NOHINSTANCE : CDERR_NOTEMPLATE;
    return FALSE;
  }
  HWND owner = ofn->hwndOwner != nullptr ? GetAncestor(ofn->hwndOwner, GA_ROOT) : nullptr;
  // An owner was given but no top-level window was found for it.
  if (ofn->hwndOwner != nullptr && owner == nullptr) {
    tError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  auto* d = new (std::nothrow) FileDialog;
  if (d == nullptr) {
    tError = CDERR_MEMALLOCFAILURE;
    return FALSE;
  }
  try {
    d->ofn = ofn;
    d->save = save;
    d->classic = (ofn->Flags & OFN_ENABLETEMPLATE) && !(ofn->Flags & OFN_EXPLORER);
    // An empty title counts as no title, and the standard Open or Save As caption is used.
    d->caption = ofn->lpstrTitle != nullptr && *ofn->lpstrTitle != 0 ? ofn->lpstrTitle : standin::GetSystemText(save ? standin::SystemText::kSaveAsTitle : standin::SystemText::kOpenTitle);
    ReadTypes(*d);
    StartFolderAndName(*d);
    // The push comes last in the try block, so a failed allocation never leaves a pointer to the
    // deleted record in tDialogs.
    tDialogs.push_back(d);
  } catch (const std::bad_alloc&) {
    delete d;
    tError = CDERR_MEMALLOCFAILURE;
    return FALSE;
  }
  HWND hwnd = nullptr;
  if (d->classic) {
    hwnd = CreateDialogParamW(ofn->hInstance, ofn->lpTemplateName, owner, &FileDialogProc, reinterpret_cast<LPARAM>(d));
    // Failure codes are set here only when creation did not already set one.
    if (hwnd == nullptr && tError == 0) tError = CDERR_FINDRESFAILURE;
  } else {
    hwnd = MakeExplorerDialog(*d, owner);
    if (hwnd == nullptr && tError == 0) tError = CDERR_DIALOGFAILURE;
  }
  INT_PTR result = 0;
  if (hwnd != nullptr) result = RunModalDialog(hwnd, owner);
  FileDialogRecord record;
  record.save = save;
  record.caption = d->caption;
  record.chosen = result == 1;
  if (record.chosen) {
    // Several files come as the folder, a NUL and each name: shown joined.
    const char16_t* p = ofn->lpstrFile;
    // The journal entry is read from the written buffer, bounded by nMaxFile. Without multi-select
    // only the first string is taken; with it, the folder and names are joined by spaces.
    const char16_t* end = ofn->lpstrFile + ofn->nMaxFile;
    while (p < end && *p != 0) {
      const char16_t* stop = p;
      while (stop < end && *stop != 0) ++stop;
      if (!record.file.empty()) record.file += u' ';
      record.file.append(p, stop);
      p = stop + 1;
      if (!(ofn->Flags & OFN_ALLOWMULTISELECT)) break;
    }
  }
  JournalFileDialog(record);
  // The record is removed from the thread's stack before it is deleted, so DialogOf cannot return
  // it afterwards.
  std::erase(tDialogs, d);
  delete d;
  // A run that ended with -1 and no recorded reason is reported as CDERR_DIALOGFAILURE.
  if (result == -1 && tError == 0) tError = CDERR_DIALOGFAILURE;
  return result == 1 ? TRUE : FALSE;
}

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return RunFileDialog(lpofn, false); }
BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return RunFileDialog(lpofn, true); }
DWORD WINAPI CommDlgExtendedError() { return tError; }

[[maybe_unused]] const bool kComdlg32 =
    RegisterBuiltinModule(u"comdlg32.dll", {{"GetOpenFileNameW", 0, ToFarProc(&GetOpenFileNameW)},
                                            {"GetSaveFileNameW", 0, ToFarProc(&GetSaveFileNameW)},
                                            {"CommDlgExtendedError", 0, ToFarProc(&CommDlgExtendedError)}});

}  // namespace
}  // namespace standin

namespace standin::user {

// Gives the most recently started file dialog of this thread. Its hwnd is null until that dialog's
// WM_INITDIALOG has run.
HWND InnermostFileDialog() { return tDialogs.empty() ? nullptr : tDialogs.back()->hwnd; }

}  // namespace standin::user
