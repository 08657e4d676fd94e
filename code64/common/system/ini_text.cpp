// Settings files read as text.
#include "system/ini_text.h"

#include <cstring>
#include <string_view>

#include "context/library_memory.h"
#include "system/file_names.h"
#include "system/file_utils.h"
#include "system/ini_access.h"
#include "items/text_convert.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace {

// Largest settings file read whole.
constexpr int64_t kMaxIniFileBytes = 0x7ffffffe;
// Characters of the text an integer is read from.
constexpr uint32_t kIntChars = 11;

// Only ASCII letters are folded, so bytes of other code-page letters and DBCS trail bytes must
// match exactly.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A zero byte also ends a line, so a value read from the last line stops at the text's terminator.
bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == 0; }

// True when the line at `line` (within `end`) is the section's header.
bool IsHeaderOf(const char* section, const char* line, const char* end) {
  // A header must begin in the very first column, so a "[" after blanks starts no header.
  if (line >= end || *line != '[') return false;
  size_t n = std::strlen(section);
  // Checks that "[", the name and "]" fit before `end`, so reading line[1 + n] stays inside a text
  // that may hold zero bytes. For example, "AB" against "[ab]x" has 5 ≥ 4 bytes, both letters
  // match and line[3] is "]", so it is true and the "x" is ignored.
  if (static_cast<size_t>(end - line) < n + 2) return false;
  for (size_t i = 0; i < n; ++i) {
    if (AsciiUpper(line[1 + i]) != AsciiUpper(section[i])) return false;
  }
  return line[1 + n] == ']';
}

// The start of the next line in a text of known end.
const char* NextLine(const char* line, const char* end) {
  // memchr runs over the known length, so zero bytes inside the text do not stop it. A last line
  // without LF yields `end`.
  const void* lf = std::memchr(line, '\n', static_cast<size_t>(end - line));
  return lf != nullptr ? static_cast<const char*>(lf) + 1 : end;
}

}  // namespace

bool SectionNameToAnsi(char* out, const WCHAR* section) {
  // `out` is cleared first, so every false return leaves it empty.
  std::memset(out, 0, kIniTextNameBytes);
  if (section == nullptr) return false;
  std::u16string_view text(section);
  // The length is checked before the copy into `name`, which holds kIniSectionChars characters.
  // Its zero fill supplies the terminator.
  if (text.size() > kIniSectionChars) return false;
  WCHAR name[kIniSectionChars + 1] = {};
  std::memcpy(name, text.data(), text.size() * sizeof(WCHAR));
  NormalizeIniSectionName(name);
  WideToAnsi(out, name, kIniTextNameBytes);
  return true;
}

IniFileRead ReadIniFileWhole(const WCHAR* path, char** text, uint32_t* length) {
  // Null out-parameters fail before anything is written. A null path resets both outputs first.
  if (text == nullptr || length == nullptr) return IniFileRead::kFailed;
  *text = nullptr;
  *length = 0;
  if (path == nullptr) return IniFileRead::kNotOpened;
  ScopedFile file(
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    DWORD error = GetLastError();
    // Only these two errors count as missing; a denied or shared-out file is kNotOpened.
    bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return missing ? IniFileRead::kMissing : IniFileRead::kNotOpened;
  }
  LARGE_INTEGER zero = {};
  LARGE_INTEGER end = {};
  // The size is found by seeking to the end and back. The upper bound keeps size + 1 inside
  // uint32_t and the int32_t compare below.
  if (!SetFilePointerEx(file.get(), zero, &end, FILE_END) || end.QuadPart < 0 || end.QuadPart > kMaxIniFileBytes ||
      !SetFilePointerEx(file.get(), zero, nullptr, FILE_BEGIN)) {
    return IniFileRead::kFailed;
  }
  auto size = static_cast<uint32_t>(end.QuadPart);
  // The extra zero byte terminates the text for the functions that stop at zero.
  ScopedMem block(AllocZero(static_cast<size_t>(size) + 1));
  if (block.get() == nullptr) return IniFileRead::kFailed;
  // A short read fails; ScopedMem frees the block on that path, and it is released only on
  // success.
  if (size > 0 && ReadFileBlock(file.get(), block.get(), size) != static_cast<int32_t>(size)) {
    return IniFileRead::kFailed;
  }
  *text = static_cast<char*>(block.release());
  *length = size;
  return IniFileRead::kRead;
}

char* ReadIniFileText(const WCHAR* path) {
  char* text = nullptr;
  uint32_t length = 0;
  return ReadIniFileWhole(path, &text, &length) == IniFileRead::kRead ? text : nullptr;
}

char* LoadIniText(const WCHAR* path) {
  if (!HasDriveLetter(path)) return nullptr;
  return ReadIniFileText(path);
}

int FreeIniText(char* text) {
  FreeMem(text);
  return 1;
}

const char* FindIniTextSection(const WCHAR* section, const char* text) {
  if (section == nullptr || text == nullptr) return nullptr;
  char name[kIniTextNameBytes];
  if (!SectionNameToAnsi(name, section)) return nullptr;
  // The scan stops at the first zero byte. `cursor` starts just past the "[", and the match must
  // end in "]".
  for (const char* line = text; *line != 0; line = SkipIniTextLine(line)) {
    const char* cursor = line + 1;
    if (*line == '[' && MatchIniTextSection(name, &cursor)) return SkipIniTextLine(cursor);
  }
  return nullptr;
}

bool MatchIniTextSection(const char* section, const char** cursor) {
  if (section == nullptr || cursor == nullptr || *cursor == nullptr) return false;
  const char* at = *cursor;
  // The whole name must match and be followed by "]", so "[Mainx]" does not match "Main".
  for (; *section != 0; ++section, ++at) {
    if (*at == 0 || AsciiUpper(*at) != AsciiUpper(*section)) return false;
  }
  if (*at != ']') return false;
  *cursor = at + 1;
  return true;
}

uint32_t ReadIniTextString(const WCHAR* key, const WCHAR* defaultValue, WCHAR* buffer, uint32_t size,
                           const char* sectionStart, uint32_t* hint) {
  if (buffer == nullptr || size == 0) return 0;
  if (sectionStart == nullptr) {
    if (hint != nullptr) *hint = 0;
    return CopyIniDefault(defaultValue, buffer, size);
  }
  // Without a hint or key the default is returned and the hint is left as it is.
  if (hint == nullptr || key == nullptr) return CopyIniDefault(defaultValue, buffer, size);
  char name[kIniTextNameBytes];
  WideToAnsi(name, key, kIniTextNameBytes);
  const char* start = sectionStart + *hint;
  const char* line = start;
  bool wrapped = false;
  for (;;) {
    // A line beginning with "[", or the end of the text, closes the section. The first time, the
    // search wraps to the section start to try the lines before the hint.
    if (*line == 0 || *line == '[') {
      if (wrapped) {
        *hint = 0;
        return CopyIniDefault(defaultValue, buffer, size);
      }
      wrapped = true;
      line = sectionStart;
      // With a hint of 0 the wrap would rescan the same lines, so the default is returned at once.
      if (line == start) return CopyIniDefault(defaultValue, buffer, size);
      continue;
    }
    const char* cursor = line;
    if (MatchIniTextKey(name, &cursor)) {
      ScopedMem value(AllocZero(size));
      if (value.get() == nullptr) return CopyIniDefault(defaultValue, buffer, size);
      uint32_t copied = CopyIniTextValue(static_cast<char*>(value.get()), cursor, size);
      AnsiToWide(buffer, static_cast<const char*>(value.get()), static_cast<int>(size));
      *hint = static_cast<uint32_t>(SkipIniTextLine(cursor) - sectionStart);
      return copied;
    }
    line = SkipIniTextLine(line);
    // After the wrap, reaching `start` again means every line was tried.
    if (wrapped && line == start) return CopyIniDefault(defaultValue, buffer, size);
  }
}

int ReadIniTextInt(const WCHAR* key, int defaultValue, const char* sectionStart, uint32_t* hint) {
  WCHAR text[kIntChars] = {};
  // An empty default makes a missing key and an empty value both return `defaultValue`; _wtoi
  // gives 0 for text that is not a number.
  if (ReadIniTextString(key, u"", text, kIntChars, sectionStart, hint) == 0) return defaultValue;
  return _wtoi(text);
}

bool MatchIniTextKey(const char* key, const char** cursor) {
  if (key == nullptr || key[0] == 0 || cursor == nullptr || *cursor == nullptr) return false;
  const char* at = *cursor;
  for (; *key != 0; ++key, ++at) {
    if (*at == 0 || AsciiUpper(*at) != AsciiUpper(*key)) return false;
  }
  // The "=" must follow directly, so "Key =1" is not a match for "Key".
  if (*at != '=') return false;
  *cursor = at + 1;
  return true;
}

uint32_t CopyIniTextValue(char* buffer, const char* text, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  uint32_t n = 0;
  if (text != nullptr) {
    // n + 1 < size keeps room for the terminator: size 4 and "abcdef" copy "abc" and return 3.
    for (; n + 1 < size && !IsLineEnd(text[n]); ++n) buffer[n] = text[n];
  }
  buffer[n] = 0;
  return n;
}

const char* SkipIniTextLine(const char* text) {
  if (text == nullptr) return nullptr;
  while (*text != 0 && *text != '\n') ++text;
  // A last line without LF returns its terminator, which ends loops that test *line != 0.
  return *text == '\n' ? text + 1 : text;
}

const char* SkipIniTextLineCounted(const char* text, uint32_t* count) {
  const char* next = SkipIniTextLine(text);
  if (count != nullptr) {
    *count = text == nullptr ? 0 : static_cast<uint32_t>(next - text);
    // "ab" counts 2 + 1 = 3; "ab\n" before the terminator counts 3 with no extra byte; an empty
    // text counts 1.
    if (next != nullptr && *next == 0 && (next == text || next[-1] != '\n')) ++*count;
  }
  return next;
}

const char* FindIniTextSectionSpan(const WCHAR* section, const char* text, uint32_t length, uint32_t* span) {
  if (span != nullptr) *span = 0;
  if (section == nullptr || text == nullptr || span == nullptr) return nullptr;
  char name[kIniTextNameBytes];
  if (!SectionNameToAnsi(name, section)) return nullptr;
  const char* end = text + length;
  for (const char* line = text; line < end; line = NextLine(line, end)) {
    if (!IsHeaderOf(name, line, end)) continue;
    const char* after = NextLine(line, end);
    while (after < end && *after != '[') after = NextLine(after, end);
    *span = static_cast<uint32_t>(after - line);
    return line;
  }
  return nullptr;
}

uint32_t CopyIniDefault(const WCHAR* defaultValue, WCHAR* buffer, uint32_t size) {
  // The zero fill terminates the copy: size 3 and "abc" give "ab" and return 2.
  std::memset(buffer, 0, size * sizeof(WCHAR));
  uint32_t n = 0;
  for (; defaultValue != nullptr && defaultValue[n] != 0 && n + 1 < size; ++n) buffer[n] = defaultValue[n];
  return n;
}
