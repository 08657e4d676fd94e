// Settings files written as text.
#include "system/ini_text_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "context/library_memory.h"
#include "system/file_names.h"
#include "system/file_utils.h"
#include "system/ini_access.h"
#include "system/ini_text.h"
#include "items/paper_values.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace {

// Largest section text the builder grows to.
constexpr uint32_t kMaxSectionTextBytes = 0x40000000;
constexpr char kLineEnd[] = "\r\n";
constexpr size_t kLineEndBytes = 2;

// Makes room for `extra` more bytes after `offset` and the terminator:
// false when the block cannot grow (it is then unchanged).
bool Reserve(IniSectionText* text, uint32_t offset, size_t extra) {
  if (offset > text->capacity) return false;
  size_t need = static_cast<size_t>(offset) + extra + 1;
  if (need <= text->capacity) return true;
  if (need > kMaxSectionTextBytes) return false;
  size_t capacity = text->capacity == 0 ? kIniSectionTextStart : text->capacity;
  while (capacity < need) capacity *= 2;
  if (capacity > kMaxSectionTextBytes) capacity = kMaxSectionTextBytes;
  auto* bytes = static_cast<char*>(AllocZero(capacity));
  if (bytes == nullptr) return false;
  if (text->bytes != nullptr) std::memcpy(bytes, text->bytes, text->capacity);
  FreeMem(text->bytes);
  text->bytes = bytes;
  text->capacity = static_cast<uint32_t>(capacity);
  return true;
}

// Bytes of the text in ANSI without the terminator; -1 when it cannot be
// converted.
int AnsiLength(const WCHAR* text) {
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  return bytes > 0 ? bytes - 1 : -1;
}

// Converts the text to ANSI at `at`, which has room for `bytes` bytes and
// the terminator.
void PutAnsi(char* at, const WCHAR* text, int bytes) {
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text, -1, at, bytes + 1, nullptr, nullptr);
}

bool HoldsLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

// Writes the whole block; false on a failed or short write.
bool WriteAll(HANDLE file, const char* bytes, uint32_t length) {
  return length == 0 || WriteFileBlock(file, bytes, length) == static_cast<int32_t>(length);
}

// The system error of the last failed call; `fallback` when none is set.
DWORD LastErrorOr(DWORD fallback) {
  DWORD error = GetLastError();
  return error != 0 ? error : fallback;
}

// How a rewrite reaches the disk: written through (the file and its
// rename on the disk before the call returns), or as the profile
// functions' own key writes do, left to the system.
enum class Durability { kWriteThrough, kAsKeyWrites };

// Puts the written temporary in place of the target: the file there keeps
// its attributes, security and mode (refused, as every writer is, when it
// is read-only or the user may not write it); a file not there yet is the
// temporary renamed. False with the last error set.
bool PutInPlace(const WCHAR* temporary, const WCHAR* target, bool through) {
  if (ReplaceFileW(target, temporary, nullptr, through ? REPLACEFILE_WRITE_THROUGH : 0, nullptr, nullptr)) return true;
  if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  return MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | (through ? MOVEFILE_WRITE_THROUGH : 0)) != FALSE;
}

// Writes the new section text and the old text around the old section
// into a new temporary file beside the target and moves it over the
// target. The system error code on failure, 0 on success.
DWORD ReplaceWithTemporary(const WCHAR* target, const char* sectionText, uint32_t length, const char* old,
                           uint32_t oldLength, const char* oldSection, uint32_t oldSpan,
                           Durability durability = Durability::kWriteThrough) {
  bool through = durability == Durability::kWriteThrough;
  WCHAR temporary[kPathChars] = {};
  if (!MakeTemporaryPathBeside(temporary, kPathChars, target)) return ERROR_FILENAME_EXCED_RANGE;
  ScopedFile file(CreateFileW(temporary, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              (through ? FILE_FLAG_WRITE_THROUGH : 0) | FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return LastErrorOr(ERROR_CANNOT_MAKE);
  uint32_t before = oldSection != nullptr ? static_cast<uint32_t>(oldSection - old) : oldLength;
  uint32_t afterStart = oldSection != nullptr ? before + oldSpan : oldLength;
  bool written = WriteAll(file.get(), sectionText, length) && WriteAll(file.get(), old, before) &&
                 WriteAll(file.get(), old + afterStart, oldLength - afterStart);
  DWORD error = written ? 0 : LastErrorOr(ERROR_GEN_FAILURE);
  if (!file.Close() && error == 0) error = LastErrorOr(ERROR_GEN_FAILURE);
  if (error == 0 && !PutInPlace(temporary, target, through)) error = LastErrorOr(ERROR_GEN_FAILURE);
  if (error != 0) DeleteFileW(temporary);
  return error;
}

// The open batch of this thread, if any.
thread_local IniTextBatch* tOpenBatch = nullptr;

// The same file name as the profile functions take it: case ignored, "/"
// read as "\\".
bool SameFileName(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    WCHAR x = *a == u'/' ? u'\\' : *a;
    WCHAR y = *b == u'/' ? u'\\' : *b;
    if (x >= u'a' && x <= u'z') x = static_cast<WCHAR>(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z') y = static_cast<WCHAR>(y - u'a' + u'A');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

bool SameAnsiName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// The old text's span of one gathered section.
struct OldSpan {
  uint32_t start;
  uint32_t length;
};

}  // namespace

// One gathered section: its names, then its text of `length` bytes.
struct IniTextBatch::Entry {
  Entry* older;
  WCHAR section[kIniSectionChars + 1];
  char name[kIniTextNameBytes];
  uint32_t length;
  char text[1];
};

IniTextBatch::IniTextBatch(SettingsContext* context, const WCHAR* file) : context_(context), file_(file) {
  if (tOpenBatch == nullptr && file != nullptr && file[0] != 0) {
    tOpenBatch = this;
    active_ = true;
  }
}

IniTextBatch::~IniTextBatch() {
  Commit();
  if (active_) tOpenBatch = nullptr;
}

bool IniTextBatch::Gather(const WCHAR* file, const WCHAR* section, const char* text, uint32_t length) {
  if (!active_ || !SameFileName(file, file_)) return false;
  char name[kIniTextNameBytes];
  if (!SectionNameToAnsi(name, section) || std::u16string_view(section).size() > kIniSectionChars) return false;
  auto* entry = static_cast<Entry*>(AllocZero(sizeof(Entry) + length));
  if (entry == nullptr) {
    // The section is written at once, after the ones gathered before it.
    return false;
  }
  std::memcpy(entry->section, section, (std::u16string_view(section).size() + 1) * sizeof(WCHAR));
  std::memcpy(entry->name, name, sizeof name);
  entry->length = length;
  if (length != 0) std::memcpy(entry->text, text, length);
  // A section saved again keeps only its last text, at the top.
  for (Entry** at = &newest_; *at != nullptr; at = &(*at)->older) {
    if (SameAnsiName((*at)->name, name)) {
      Entry* old = *at;
      *at = old->older;
      FreeMem(old);
      break;
    }
  }
  entry->older = newest_;
  newest_ = entry;
  return true;
}

bool IniTextBatch::Commit() {
  if (newest_ == nullptr) {
    bool ok = !failed_;
    failed_ = false;
    return ok;
  }
  // The entries leave the batch first: a write below goes to the file.
  Entry* newest = newest_;
  newest_ = nullptr;
  uint32_t count = 0;
  size_t gathered = 0;
  for (Entry* e = newest; e != nullptr; e = e->older) {
    ++count;
    gathered += e->length;
  }
  DWORD error = 0;
  {
    ScopedIniFileLock lock(file_);
    if (lock.taken()) RemoveTemporariesBeside(file_);
    char* old = nullptr;
    uint32_t oldLength = 0;
    IniFileRead read = ReadIniFileWhole(file_, &old, &oldLength);
    ScopedMem oldBlock(old);
    if (read == IniFileRead::kFailed || read == IniFileRead::kNotOpened) {
      error = LastErrorOr(ERROR_GEN_FAILURE);
    } else {
      if (read == IniFileRead::kMissing || old == nullptr) oldLength = 0;
      ScopedMem spanBlock(AllocZero(count * sizeof(OldSpan)));
      auto* spans = static_cast<OldSpan*>(spanBlock.get());
      size_t total = gathered + oldLength;
      ScopedMem outBlock(total <= 0xffffffffu ? AllocZero(total + 1) : nullptr);
      auto* out = static_cast<char*>(outBlock.get());
      if (spans == nullptr || out == nullptr) {
        error = ERROR_NOT_ENOUGH_MEMORY;
      } else {
        uint32_t found = 0;
        size_t at = 0;
        for (Entry* e = newest; e != nullptr; e = e->older) {
          if (e->length != 0) std::memcpy(out + at, e->text, e->length);
          at += e->length;
          uint32_t span = 0;
          const char* start = oldLength != 0 ? FindIniTextSectionSpan(e->section, old, oldLength, &span) : nullptr;
          if (start != nullptr) spans[found++] = {static_cast<uint32_t>(start - old), span};
        }
        std::sort(spans, spans + found, [](const OldSpan& a, const OldSpan& b) { return a.start < b.start; });
        uint32_t from = 0;
        for (uint32_t n = 0; n < found; ++n) {
          // Two names the profile functions take as one find the same span.
          if (spans[n].start < from) continue;
          std::memcpy(out + at, old + from, spans[n].start - from);
          at += spans[n].start - from;
          from = spans[n].start + spans[n].length;
        }
        if (from < oldLength) std::memcpy(out + at, old + from, oldLength - from);
        at += oldLength > from ? oldLength - from : 0;
        error = ReplaceWithTemporary(file_, out, static_cast<uint32_t>(at), "", 0, nullptr, 0);
      }
    }
  }
  while (newest != nullptr) {
    Entry* older = newest->older;
    FreeMem(newest);
    newest = older;
  }
  bool ok = error == 0 && !failed_;
  failed_ = false;
  if (error != 0) SetSettingFileStatus(context_, error);
  return ok;
}

bool InitIniSectionText(IniSectionText* text, uint32_t capacity) {
  if (text == nullptr) return false;
  text->bytes = nullptr;
  text->capacity = 0;
  if (capacity == 0 || capacity > kMaxSectionTextBytes) return false;
  text->bytes = static_cast<char*>(AllocZero(capacity));
  if (text->bytes == nullptr) return false;
  text->capacity = capacity;
  return true;
}

void FreeIniSectionText(IniSectionText* text) {
  if (text == nullptr) return;
  FreeMem(text->bytes);
  text->bytes = nullptr;
  text->capacity = 0;
}

int AppendIniTextSection(uint32_t* offset, const WCHAR* section, IniSectionText* buffer) {
  if (offset == nullptr || section == nullptr || buffer == nullptr) return 0;
  if (section[0] == 0) return 1;
  char name[kIniTextNameBytes];
  if (!SectionNameToAnsi(name, section)) return 0;
  size_t nameBytes = std::strlen(name);
  if (!Reserve(buffer, *offset, nameBytes + 2 + kLineEndBytes)) return 0;
  char* at = buffer->bytes + *offset;
  *at++ = '[';
  std::memcpy(at, name, nameBytes);
  at += nameBytes;
  *at++ = ']';
  std::memcpy(at, kLineEnd, kLineEndBytes);
  *offset += static_cast<uint32_t>(nameBytes + 2 + kLineEndBytes);
  return 1;
}

int AppendIniTextLine(uint32_t* offset, const WCHAR* key, const WCHAR* value, IniSectionText* buffer) {
  if (offset == nullptr || key == nullptr || value == nullptr || buffer == nullptr) return 0;
  if (key[0] == 0) return 1;
  std::u16string_view keyText(key);
  if (HoldsLineBreak(keyText) || HoldsLineBreak(value) || keyText.front() == u'[' || keyText.front() == u';' ||
      keyText.find(u'=') != std::u16string_view::npos) {
    return 0;
  }
  int keyBytes = AnsiLength(key);
  int valueBytes = AnsiLength(value);
  if (keyBytes < 0 || valueBytes < 0) return 0;
  size_t lineBytes = static_cast<size_t>(keyBytes) + 1 + static_cast<size_t>(valueBytes) + kLineEndBytes;
  if (!Reserve(buffer, *offset, lineBytes)) return 0;
  char* at = buffer->bytes + *offset;
  PutAnsi(at, key, keyBytes);
  at += keyBytes;
  *at++ = '=';
  PutAnsi(at, value, valueBytes);
  at += valueBytes;
  std::memcpy(at, kLineEnd, kLineEndBytes);
  // The terminators the conversions left inside the line are overwritten;
  // the byte after the line is still zero from the block's fill.
  *offset += static_cast<uint32_t>(lineBytes);
  return 1;
}

DWORD ReplaceIniFileText(const WCHAR* file, const char* text, uint32_t length) {
  if (file == nullptr || (text == nullptr && length != 0)) return ERROR_INVALID_PARAMETER;
  ScopedIniFileLock lock(file);
  if (lock.taken()) RemoveTemporariesBeside(file);
  return ReplaceWithTemporary(file, text != nullptr ? text : "", length, "", 0, nullptr, 0, Durability::kAsKeyWrites);
}

bool WriteIniText(SettingsContext* context, const WCHAR* file, const WCHAR* section, const char* sectionText,
                  uint32_t length) {
  if (file == nullptr || section == nullptr || (sectionText == nullptr && length != 0)) return false;
  char name[kIniTextNameBytes];
  if (!SectionNameToAnsi(name, section)) {
    SetSettingFileStatus(context, ERROR_INVALID_NAME);
    return false;
  }
  if (tOpenBatch != nullptr && tOpenBatch->Gather(file, section, sectionText, length)) return true;
  // The read and the replace run under the file's lock, so a key another
  // process writes in between is not lost by the replace.
  ScopedIniFileLock lock(file);
  // Under the lock no other rewrite of this file is at work: temporaries
  // beside it are what writers that died before their rename left.
  if (lock.taken()) RemoveTemporariesBeside(file);
  // Those of the folder's other files go too, each under its own lock.
  RemoveDeadTemporariesInFolder(file);
  char* old = nullptr;
  uint32_t oldLength = 0;
  IniFileRead read = ReadIniFileWhole(file, &old, &oldLength);
  // A file that is there but cannot be read is never replaced by the new
  // section alone: its other sections would be lost.
  if (read == IniFileRead::kFailed || read == IniFileRead::kNotOpened) {
    SetSettingFileStatus(context, LastErrorOr(ERROR_GEN_FAILURE));
    return false;
  }
  ScopedMem oldBlock(old);
  if (read == IniFileRead::kMissing) oldLength = 0;
  uint32_t span = 0;
  const char* oldSection = old != nullptr ? FindIniTextSectionSpan(section, old, oldLength, &span) : nullptr;
  DWORD error = ReplaceWithTemporary(file, sectionText, length, old != nullptr ? old : "", oldLength, oldSection, span);
  if (error != 0) {
    SetSettingFileStatus(context, error);
    return false;
  }
  return true;
}
