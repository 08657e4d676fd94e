// Parts of file names and paths.
#include "system/file_names.h"

#include <cstring>
#include <string_view>

namespace {

constexpr WCHAR kBackslash = u'\\';
constexpr WCHAR kDot = u'.';
// Longest extension that HasShortExtension accepts. With 1 as the lower bound, "a.txt" passes (3
// characters after the dot) and "a.html" fails (4).
constexpr uint32_t kMaxShortExtension = 3;

}  // namespace

// Returns a pointer into the caller's string, not a copy, so the result lives only as long as
// `path` does. For example, "C:\dir\a.txt" gives "a.txt", and "dir\" gives the empty text at its
// terminator.
const WCHAR* FindFileName(const WCHAR* path) {
  if (path == nullptr) return nullptr;
  std::u16string_view text(path);
  size_t slash = text.rfind(kBackslash);
  return slash == std::u16string_view::npos ? path : path + slash + 1;
}

const WCHAR* FindFileExtension(const WCHAR* path, uint32_t* length) {
  if (length != nullptr) *length = 0;
  if (path == nullptr) return nullptr;
  const WCHAR* name = FindFileName(path);
  std::u16string_view text(name);
  // A path ending in a backslash has an empty file-name part. In that case the whole path is
  // returned rather than the empty tail, and *length stays 0.
  if (text.empty()) return path;
  // rfind takes the last dot, so "a.tar.gz" gives "gz" with length 2. For "a." the result is the
  // empty text after the dot, with length 0.
  size_t dot = text.rfind(kDot);
  // Without a dot the pointer is not null, so callers must use *length, not the pointer, to detect
  // a missing extension.
  if (dot == std::u16string_view::npos) return name;
  if (length != nullptr) *length = static_cast<uint32_t>(text.size() - dot - 1);
  return name + dot + 1;
}

const WCHAR* FindFileBaseName(const WCHAR* path, uint32_t* length) {
  if (length != nullptr) *length = 0;
  if (path == nullptr) return nullptr;
  const WCHAR* name = FindFileName(path);
  std::u16string_view text(name);
  if (text.empty()) return path;
  // find takes the first dot, unlike FindFileExtension. So "a.tar.gz" has base length 1 and ".cfg"
  // has base length 0.
  size_t dot = text.find(kDot);
  if (length != nullptr) *length = static_cast<uint32_t>(dot == std::u16string_view::npos ? text.size() : dot);
  return name;
}

bool HasShortExtension(const WCHAR* name) {
  if (name == nullptr) return false;
  std::u16string_view text(FindFileName(name));
  size_t first = text.find(kDot);
  // A leading dot (".cfg") means there is no base name, so the test fails even though three
  // characters follow the dot.
  if (first == std::u16string_view::npos || first == 0) return false;
  // Counted from the last dot: "a.b.txt" gives 3 and passes, while "a." gives 0 and fails.
  size_t after = text.size() - text.rfind(kDot) - 1;
  return after >= 1 && after <= kMaxShortExtension;
}

bool ReplaceFileExtension(WCHAR* out, const WCHAR* name, const WCHAR* extension) {
  if (out == nullptr) return false;
  // `out` is emptied first, so every false return below leaves it as an empty string.
  out[0] = 0;
  if (name == nullptr || name[0] == 0 || extension == nullptr) return false;
  std::u16string_view fileName(FindFileName(name));
  if (fileName.empty()) return false;
  std::u16string_view whole(name);
  // The dot is searched only in the file-name part, so a dot in a folder name ("C:\v1.2\readme")
  // is not taken for the extension dot.
  size_t dot = fileName.rfind(kDot);
  // The kept part ends after the dot; a name without one gets a dot.
  size_t kept = dot == std::u16string_view::npos ? whole.size() : whole.size() - fileName.size() + dot + 1;
  bool addDot = dot == std::u16string_view::npos;
  std::u16string_view ext(extension);
  // "C:\a\doc.txt" with "ksd" keeps 9 characters through the dot, so the total is 12. "C:\a\doc"
  // keeps 8, gets a dot added, and also totals 12.
  size_t total = kept + (addDot ? 1 : 0) + ext.size();
  // The test is >= so that the terminator written at out[total] still fits within kPathChars
  // characters.
  if (total >= kPathChars) return false;
  std::memcpy(out, name, kept * sizeof(WCHAR));
  size_t at = kept;
  if (addDot) out[at++] = kDot;
  std::memcpy(out + at, ext.data(), ext.size() * sizeof(WCHAR));
  out[total] = 0;
  return true;
}

bool ChangeExtensionToKsd(WCHAR* out, const WCHAR* name) { return ReplaceFileExtension(out, name, u"ksd"); }

bool ChangeExtensionToKsq(WCHAR* out, const WCHAR* name) { return ReplaceFileExtension(out, name, u"ksq"); }

bool IsAbsolutePath(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return false;
  if (path[0] == kBackslash && path[1] == kBackslash) return true;
  // path[2] is read only when path[1] is a colon, so a one-character path stops at its terminator.
  return path[1] == u':' && path[2] == kBackslash;
}

bool CopyPathText(WCHAR* out, uint32_t size, const WCHAR* text) {
  if (out == nullptr || size == 0) return false;
  if (text == nullptr) {
    out[0] = 0;
    return false;
  }
  size_t length = std::u16string_view(text).size();
  // A length equal to size fails too, because the terminator needs one more character.
  if (length >= size) {
    out[0] = 0;
    return false;
  }
  // The terminator is copied with the text, and memmove lets `out` and `text` overlap.
  std::memmove(out, text, (length + 1) * sizeof(WCHAR));
  return true;
}

bool AppendPathText(WCHAR* out, uint32_t size, const WCHAR* text) {
  if (out == nullptr || size == 0) return false;
  size_t used = 0;
  while (used < size && out[used] != 0) ++used;
  // used == size means `out` held no terminator within `size` characters, so it is emptied instead
  // of appended to.
  if (text == nullptr || used == size) {
    out[0] = 0;
    return false;
  }
  size_t length = std::u16string_view(text).size();
  // With size 10 and used 6, a text of 3 fits (6 + 3 + terminator = 10) but a text of 4 fails.
  if (used + length >= size) {
    out[0] = 0;
    return false;
  }
  std::memmove(out + used, text, (length + 1) * sizeof(WCHAR));
  return true;
}

// Only the colon at index 1 is checked, not the letter. path[1] is read only after path[0] is
// found to be non-zero.
bool HasDriveLetter(const WCHAR* path) { return path != nullptr && path[0] != 0 && path[1] == u':'; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  // Only ASCII a to z are folded; every other character must match exactly.
  auto upper = [](WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; };
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (upper(text[i]) != upper(prefix[i])) return false;
  }
  return true;
}
