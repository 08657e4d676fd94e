// FindFirstFileW / FindNextFileW / FindClose: the entries of one folder
// whose names match a pattern with Windows wildcard rules.
//
// Windows matches with the old DOS rules: "*.*" is every name; a '?'
// matches one character but also nothing at the end of the name or before
// its dot ("?????.kst" finds "beta.kst"); a '*' before a '.' stops at the
// name's last dot, and a '.' before a wildcard or at the end also matches
// the end of a name ("*." finds names without a dot). Matching ignores case.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "file_object.h"
#include "file_state.h"
#include "handles.h"
#include "paths.h"
#include "unicode.h"
#include "win/files.h"
#include "win/kernel.h"

namespace standin {
namespace {

enum class Token { Star, StarToLastDot, OneOrEnd, DotOrEnd, Literal };

struct PatternItem {
  Token token;
  char16_t c;
};

std::vector<PatternItem> CompilePattern(std::u16string_view pattern) {
  std::vector<PatternItem> items;
  if (pattern == u"*.*") return {{Token::Star, 0}};
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
    if (c == u'?') {
      items.push_back({Token::OneOrEnd, 0});
    } else if (c == u'*') {
      items.push_back({next == u'.' ? Token::StarToLastDot : Token::Star, 0});
    } else if (c == u'.' && (next == 0 || next == u'?' || next == u'*')) {
      items.push_back({Token::DotOrEnd, 0});
    } else {
      items.push_back({Token::Literal, FoldUpper(c)});
    }
  }
  return items;
}

// Dynamic programming over (pattern item, name position), so that many
// stars cost no more than a table of pattern x name cells.
class Matcher {
 public:
  Matcher(const std::vector<PatternItem>& items, std::u16string_view name)
      : items_(items), name_(name), memo_((items.size() + 1) * (name.size() + 1), -1) {
    size_t dot = name.rfind(u'.');
    lastDot_ = dot == std::u16string_view::npos ? name.size() : dot;
  }

  bool Match(size_t pi, size_t ni) {
    signed char& m = memo_[pi * (name_.size() + 1) + ni];
    if (m < 0) m = Compute(pi, ni) ? 1 : 0;
    return m == 1;
  }

 private:
  bool Compute(size_t pi, size_t ni) {
    size_t n = name_.size();
    if (pi == items_.size()) return ni == n;
    const PatternItem& item = items_[pi];
    switch (item.token) {
      case Token::Star:
        return Match(pi + 1, ni) || (ni < n && Match(pi, ni + 1));
      case Token::StarToLastDot:
        return Match(pi + 1, ni) || (ni < n && ni != lastDot_ && Match(pi, ni + 1));
      case Token::OneOrEnd: {
        if (ni < n && name_[ni] != u'.') return Match(pi + 1, ni + 1);
        size_t pj = pi;
        while (pj < items_.size() && items_[pj].token == Token::OneOrEnd) ++pj;
        return Match(pj, ni);
      }
      case Token::DotOrEnd:
        if (ni == n) return Match(pi + 1, ni);
        return name_[ni] == u'.' && Match(pi + 1, ni + 1);
      case Token::Literal:
        return ni < n && FoldUpper(name_[ni]) == item.c && Match(pi + 1, ni + 1);
    }
    return false;
  }

  const std::vector<PatternItem>& items_;
  std::u16string_view name_;
  std::vector<signed char> memo_;
  size_t lastDot_;
};

bool NameMatches(const std::vector<PatternItem>& items, std::u16string_view name) {
  return Matcher(items, name).Match(0, 0);
}

bool IsPatternValid(std::u16string_view pattern) {
  for (char16_t c : pattern) {
    if (c < 32 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u':') return false;
  }
  return !pattern.empty();
}

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

// "." and ".." first, then names in upper-case order, as the listing of a
// Windows folder comes.
bool ListedBefore(const std::u16string& a, const std::u16string& b) {
  auto rank = [](const std::u16string& s) { return s == u"." ? 0 : s == u".." ? 1 : 2; };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return FoldUpper(x) < FoldUpper(y); });
}

struct FindObject : KernelObject {
  ObjectKind Kind() const override { return ObjectKind::Find; }
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

bool FillFindData(const std::u16string& name, const std::string& hostPath, const AttributeSnapshot& attributes,
                  WIN32_FIND_DATAW* data) {
  struct stat st;
  struct stat own;
  if (lstat(hostPath.c_str(), &own) != 0) return false;  // vanished
  bool link = S_ISLNK(own.st_mode);
  bool leads = stat(hostPath.c_str(), &st) == 0;
  if (!leads) st = own;  // a link to nothing is listed as itself
  std::memset(data, 0, sizeof *data);
  if (link) {
    data->dwFileAttributes = LinkAttributes(hostPath, leads ? &st : nullptr);
    bool folder = (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    data->dwReserved0 = folder ? IO_REPARSE_TAG_MOUNT_POINT : IO_REPARSE_TAG_SYMLINK;
  } else {
    data->dwFileAttributes = attributes.Of(hostPath, st);
  }
  HostFileTimes(-1, hostPath.c_str(), st, &data->ftCreationTime, &data->ftLastAccessTime, &data->ftLastWriteTime);
  // A link's own size is 0, as Windows lists it.
  uint64_t size = (link || S_ISDIR(st.st_mode)) ? 0 : static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  std::copy(name.begin(), name.end(), data->cFileName);
  return true;
}

// Splits a find path into its folder part (with its separator, as given)
// and its last component.
void SplitFindPath(std::u16string_view path, std::u16string* folder, std::u16string* pattern) {
  size_t cut = std::u16string_view::npos;
  for (size_t i = path.size(); i-- > 0;) {
    if (IsSep(path[i])) {
      cut = i;
      break;
    }
  }
  if (cut != std::u16string_view::npos) {
    *folder = std::u16string(path.substr(0, cut + 1));
    *pattern = std::u16string(path.substr(cut + 1));
  } else if (path.size() >= 2 && path[1] == u':') {
    *folder = std::u16string(path.substr(0, 2));
    *pattern = std::u16string(path.substr(2));
  } else {
    folder->assign(1, u'.');
    *pattern = std::u16string(path);
  }
}

// True for "X:\" and "\\server\share" (with or without a separator after).
bool IsRootPath(std::u16string_view full) {
  while (full.size() > 3 && full.back() == u'\\') full.remove_suffix(1);
  if (full.size() == 3 && full[1] == u':') return true;
  if (full.size() < 2 || full.substr(0, 2) != u"\\\\") return false;
  return std::count(full.begin() + 2, full.end(), u'\\') == 1;
}

HANDLE FailFind(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace standin

using namespace standin;

WINBASEAPI HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (lpFileName == nullptr || lpFindFileData == nullptr) return FailFind(ERROR_INVALID_PARAMETER);
  std::u16string_view path(lpFileName);
  if (path.empty()) return FailFind(ERROR_PATH_NOT_FOUND);
  if (IsSep(path.back())) return FailFind(ERROR_FILE_NOT_FOUND);
  std::u16string folder;
  std::u16string pattern;
  SplitFindPath(path, &folder, &pattern);
  if (pattern == u"." || pattern == u"..") {
    // The folder itself or its parent, by name: list it from above.
    std::u16string full;
    if (!FullWindowsPath(path, &full)) return INVALID_HANDLE_VALUE;
    if (full.back() == u'\\') return FailFind(ERROR_FILE_NOT_FOUND);  // a root has no entry
    SplitFindPath(full, &folder, &pattern);
  }
  if (!IsPatternValid(pattern)) return FailFind(ERROR_INVALID_NAME);
  std::u16string fullFolder;
  std::string hostFolder;
  if (!FullWindowsPath(folder, &fullFolder) || !MapPath(fullFolder, &hostFolder)) return INVALID_HANDLE_VALUE;
  bool isRoot = IsRootPath(fullFolder);
  struct stat st;
  if (stat(hostFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FailFind(ERROR_PATH_NOT_FOUND);

  std::vector<PatternItem> items = CompilePattern(pattern);
  std::vector<std::pair<std::u16string, std::string>> found;  // Windows name, host name
  if (!isRoot) {
    if (NameMatches(items, u".")) found.push_back({u".", "."});
    if (NameMatches(items, u"..")) found.push_back({u"..", ".."});
  }
  DIR* dir = opendir(hostFolder.c_str());
  if (dir == nullptr) return FailFind(ErrorFromErrno(errno));
  while (dirent* e = readdir(dir)) {
    std::string hostName = e->d_name;
    if (hostName == "." || hostName == "..") continue;
    std::u16string name = Utf8ToUtf16(hostName);
    if (name.size() >= MAX_PATH) continue;  // cannot be reported
    if (NameMatches(items, name)) found.push_back({name, hostName});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return ListedBefore(a.first, b.first); });

  auto find = std::make_shared<FindObject>();
  AttributeSnapshot attributes;
  for (const auto& [name, hostName] : found) {
    WIN32_FIND_DATAW data;
    if (FillFindData(name, hostFolder + "/" + hostName, attributes, &data)) find->entries.push_back(data);
  }
  if (find->entries.empty()) return FailFind(ERROR_FILE_NOT_FOUND);
  std::memcpy(lpFindFileData, &find->entries[0], sizeof(WIN32_FIND_DATAW));
  find->next = 1;
  HANDLE h = InsertHandle(find);
  if (h == nullptr) return FailFind(ERROR_NOT_ENOUGH_MEMORY);
  SetLastError(ERROR_SUCCESS);
  return h;
}

WINBASEAPI BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  std::shared_ptr<FindObject> find = LookupHandleAs<FindObject>(hFindFile, ObjectKind::Find);
  if (!find) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpFindFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  std::memcpy(lpFindFileData, &find->entries[find->next++], sizeof(WIN32_FIND_DATAW));
  return TRUE;
}

WINBASEAPI BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (!LookupHandleAs<FindObject>(hFindFile, ObjectKind::Find) || !RemoveHandle(hFindFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
