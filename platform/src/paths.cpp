#include "paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

#include "unicode.h"
#include "win/kernel.h"
#include "world.h"

namespace standin {
namespace {

std::mutex g_curMutex;
std::u16string g_current = u"C:\\";
// The world the current folder was set in: a process pointed at another
// world starts again at "C:\".
std::string g_currentWorld;

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsBadNameChar(char16_t c, bool allowWild) {
  if (c < 32) return true;
  switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
      return true;
    case u'*':
    case u'?':
      return !allowWild;
    default:
      return false;
  }
}

std::vector<std::u16string> SplitParts(std::u16string_view s) {
  std::vector<std::u16string> parts;
  std::u16string cur;
  for (char16_t c : s) {
    if (IsSep(c)) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Splits a full path into its root ("C:" or "\\server\share") and the
// components below it.
struct Split {
  bool unc = false;
  char16_t drive = 0;
  std::u16string server;
  std::u16string share;
  std::vector<std::u16string> parts;
};

bool ParseFull(std::u16string_view path, Split* out, bool allowWild) {
  if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
    std::vector<std::u16string> parts = SplitParts(path.substr(2));
    if (parts.size() < 2) {
      SetLastError(ERROR_BAD_PATHNAME);
      return false;
    }
    out->unc = true;
    out->server = parts[0];
    out->share = parts[1];
    parts.erase(parts.begin(), parts.begin() + 2);
    out->parts = parts;
  } else if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
    out->drive = FoldLower(path[0]);
    out->parts = SplitParts(path.substr(2));
  } else {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::vector<std::u16string> norm;
  for (size_t i = 0; i < out->parts.size(); ++i) {
    const std::u16string& p = out->parts[i];
    if (p == u".") continue;
    if (p == u"..") {
      if (norm.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
      }
      norm.pop_back();
      continue;
    }
    bool last = i + 1 == out->parts.size();
    for (char16_t c : p) {
      if (IsBadNameChar(c, allowWild && last)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
      }
    }
    // Windows drops trailing dots and blanks of a component.
    std::u16string q = p;
    while (!q.empty() && (q.back() == u'.' || q.back() == u' ')) q.pop_back();
    if (q.empty()) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    norm.push_back(q);
  }
  out->parts = norm;
  return true;
}

std::u16string JoinFull(const Split& s) {
  std::u16string r;
  if (s.unc) {
    r = u"\\\\" + s.server + u"\\" + s.share;
  } else {
    r += FoldUpper(s.drive);
    r += u':';
  }
  if (s.parts.empty()) return r + u"\\";
  for (const auto& p : s.parts) r += u"\\" + p;
  return r;
}

// Finds the entry of dir whose name equals name case-insensitively;
// an exact match wins (`exactMissing`: the caller found none).
std::string ResolveComponent(const std::string& dir, const std::string& name, bool exactMissing = false) {
  struct stat st;
  std::string exact = dir + "/" + name;
  if (!exactMissing && lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return name;
  std::string found;
  std::u16string wanted = Utf8ToUtf16(name);
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (EqualNoCase(Utf8ToUtf16(n), wanted)) {
      found = n;
      break;
    }
  }
  closedir(d);
  return found.empty() ? name : found;
}

std::string LowerUtf8(const std::u16string& s) {
  std::u16string l;
  for (char16_t c : s) l += FoldLower(c);
  return Utf16ToUtf8(l);
}

// The components of a full drive path ("C:\A\B") as FullWindowsPath and
// ParseFull would give them, when none needs their normalising: none is
// "." or "..", none ends in a dot or a blank, none holds a character a name
// may not (wildcards in the last only, when allowed). Most paths the
// system passes are such, and this is one pass over them without a copy.
// False leaves the path to the general road, which also sets the errors.
bool PlainDriveComponents(std::u16string_view path, bool allowWild, std::vector<std::u16string_view>* parts) {
  if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != u':' || !IsSep(path[2])) return false;
  for (size_t i = 3; i < path.size();) {
    if (IsSep(path[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < path.size() && !IsSep(path[end])) ++end;
    parts->push_back(path.substr(i, end - i));
    i = end;
  }
  for (size_t k = 0; k < parts->size(); ++k) {
    std::u16string_view part = (*parts)[k];
    if (part.back() == u'.' || part.back() == u' ') return false;
    bool last = k + 1 == parts->size();
    for (char16_t c : part) {
      if (IsBadNameChar(c, allowWild && last)) return false;
    }
  }
  return true;
}

// The host path of a full drive path of plain ASCII components, without
// wildcards, as MapPath would give it when the whole path exists as given:
// one pass that appends each component to the world's drive folder, with
// no component list. False when the path is not of that kind or is not
// there as given (MapPath then takes its general road).
bool MapExistingAsciiDrivePath(std::u16string_view path, std::string* hostPath) {
  if (path.size() < 4 || !IsDriveLetter(path[0]) || path[1] != u':' || !IsSep(path[2])) return false;
  std::string whole = WorldRoot();
  whole.reserve(whole.size() + 8 + path.size());
  whole += "/drives/";
  whole += static_cast<char>(FoldLower(path[0]));
  bool any = false;
  for (size_t i = 3; i < path.size();) {
    if (IsSep(path[i])) {
      ++i;
      continue;
    }
    whole += '/';
    size_t start = i;
    for (; i < path.size() && !IsSep(path[i]); ++i) {
      char16_t c = path[i];
      if (c >= 0x80 || IsBadNameChar(c, false)) return false;
      whole += static_cast<char>(c);
    }
    if (path[i - 1] == u'.' || path[i - 1] == u' ') return false;
    any = any || i > start;
  }
  struct stat st;
  if (!any || lstat(whole.c_str(), &st) != 0) return false;
  *hostPath = std::move(whole);
  return true;
}

}  // namespace

bool FullWindowsPath(std::u16string_view path, std::u16string* full) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // "\\?\C:\..." and "\\?\UNC\server\share\..." are the long-path forms
  // of the same paths.
  std::u16string unprefixed;
  if (path.size() >= 4 && path.substr(0, 4) == u"\\\\?\\") {
    std::u16string_view rest = path.substr(4);
    if (rest.size() >= 4 && EqualNoCase(rest.substr(0, 3), u"UNC") && IsSep(rest[3])) {
      unprefixed = u"\\\\" + std::u16string(rest.substr(4));
    } else {
      unprefixed = std::u16string(rest);
    }
    path = unprefixed;
    if (path.empty()) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
  }
  std::u16string candidate;
  bool isUnc = path.size() >= 2 && IsSep(path[0]) && IsSep(path[1]);
  bool hasDrive = path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':';
  std::u16string cur = CurrentFolder();
  if (isUnc) {
    candidate = std::u16string(path);
  } else if (hasDrive && path.size() > 2 && IsSep(path[2])) {
    candidate = std::u16string(path);
  } else if (hasDrive) {
    // "C:name" is relative to the current folder of that drive; only the
    // process's current folder is tracked, so use it when on that drive,
    // else the drive's root.
    if (cur.size() >= 2 && FoldUpper(cur[0]) == FoldUpper(path[0]) && cur[1] == u':') {
      candidate = cur + u"\\" + std::u16string(path.substr(2));
    } else {
      candidate = std::u16string(path.substr(0, 2)) + u"\\" + std::u16string(path.substr(2));
    }
  } else if (IsSep(path[0])) {
    // Rooted on the current drive or share.
    Split cs;
    if (!ParseFull(cur, &cs, false)) return false;
    if (cs.unc) {
      candidate = u"\\\\" + cs.server + u"\\" + cs.share + std::u16string(path);
    } else {
      candidate = std::u16string(1, FoldUpper(cs.drive)) + u":" + std::u16string(path);
    }
  } else {
    candidate = cur + u"\\" + std::u16string(path);
  }
  Split s;
  if (!ParseFull(candidate, &s, true)) return false;
  *full = JoinFull(s);
  // Keep a trailing separator the caller gave (a folder path).
  if (IsSep(path.back()) && full->back() != u'\\') *full += u'\\';
  return true;
}

bool MapPath(std::u16string_view path, std::string* hostPath, bool allowWild) {
  if (MapExistingAsciiDrivePath(path, hostPath)) return true;
  std::vector<std::string> names;
  std::string host;
  std::vector<std::u16string_view> plain;
  if (PlainDriveComponents(path, allowWild, &plain)) {
    host = WorldRoot() + "/drives/";
    host += static_cast<char>(FoldLower(path[0]));
    names.reserve(plain.size());
    for (std::u16string_view part : plain) names.push_back(Utf16ToUtf8(part));
  } else {
    std::u16string full;
    if (!FullWindowsPath(path, &full)) return false;
    Split s;
    if (!ParseFull(full, &s, allowWild)) return false;
    host = WorldRoot();
    if (s.unc) {
      host += "/unc/" + LowerUtf8(s.server) + "/" + LowerUtf8(s.share);
    } else {
      host += "/drives/";
      host += static_cast<char>(s.drive);
    }
    names.reserve(s.parts.size());
    for (const std::u16string& part : s.parts) names.push_back(Utf16ToUtf8(part));
  }
  // Only the last component may be wild (UTF-8 keeps '*' and '?' as they
  // are).
  bool wild = !names.empty() && names.back().find_first_of("*?") != std::string::npos;
  // Most paths name what is there in the case given: when the whole path
  // exists as given (or its folder does), every component of it is its own
  // exact match, which the walk below would keep, so one lstat stands in
  // for one per component. Only the components past what exists are
  // resolved one by one.
  size_t exact = 0;
  bool lastMissing = false;
  if (!names.empty()) {
    // Only the last component may be wild; it is never looked up.
    std::string whole = host;
    for (const std::string& name : names) whole += "/" + name;
    struct stat st;
    if (!wild && lstat(whole.c_str(), &st) == 0) {
      *hostPath = whole;
      return true;
    }
    std::string folder = whole.substr(0, whole.size() - names.back().size() - 1);
    if (names.size() > 1 && lstat(folder.c_str(), &st) == 0) {
      host = folder;
      exact = names.size() - 1;
      lastMissing = !wild;
    }
  }
  for (size_t i = exact; i < names.size(); ++i) {
    std::string name = names[i];
    bool wildPart = i + 1 == names.size() && wild;
    if (!wildPart) name = ResolveComponent(host, name, lastMissing);
    host += "/" + name;
  }
  *hostPath = host;
  return true;
}

std::u16string HostToWindowsPath(const std::string& hostPath) {
  std::string root = WorldRoot();
  // Inside the root only: "/w" must not claim "/w2/...".
  if (hostPath.compare(0, root.size(), root) != 0) return u"";
  if (hostPath.size() > root.size() && hostPath[root.size()] != '/') return u"";
  std::string rest = hostPath.substr(root.size());
  std::vector<std::u16string> parts = SplitParts(Utf8ToUtf16(rest));
  if (parts.size() >= 2 && parts[0] == u"drives" && parts[1].size() == 1) {
    std::u16string r(1, FoldUpper(parts[1][0]));
    r += u":";
    if (parts.size() == 2) return r + u"\\";
    for (size_t i = 2; i < parts.size(); ++i) r += u"\\" + parts[i];
    return r;
  }
  if (parts.size() >= 3 && parts[0] == u"unc") {
    std::u16string r = u"\\\\" + parts[1] + u"\\" + parts[2];
    for (size_t i = 3; i < parts.size(); ++i) r += u"\\" + parts[i];
    return r;
  }
  return u"";
}

std::u16string CurrentFolder() {
  std::string world = WorldRoot();
  std::lock_guard<std::mutex> lock(g_curMutex);
  if (world != g_currentWorld) {
    g_current = u"C:\\";
    g_currentWorld = world;
  }
  return g_current;
}

bool SetCurrentFolder(std::u16string_view path) {
  Split s;
  if (!ParseFull(path, &s, false)) return false;
  std::string world = WorldRoot();
  std::lock_guard<std::mutex> lock(g_curMutex);
  g_currentWorld = world;
  g_current = JoinFull(s);
  if (g_current.size() > 3 && g_current.back() == u'\\') g_current.pop_back();
  return true;
}

}  // namespace standin
