// The ini wrappers of the library.
#include "system/ini_access.h"

#include <cstring>
#include <string>
#include <string_view>

#include "context/library_memory.h"
#include "context/library_mutex.h"
#include "system/ini_key_merge.h"
#include "system/ini_text.h"
#include "system/ini_text_writer.h"
#include "system/system_queries.h"
#include "win/kernel.h"
#include "win/profile.h"
#include "win/strings.h"

namespace {

// A normalised copy of a section name; a null name stays null (the
// profile functions then list the sections).
class SectionCopy {
 public:
  explicit SectionCopy(const WCHAR* name) {
    if (name == nullptr) {
      usable_ = true;
      return;
    }
    std::u16string_view text(name);
    if (text.size() > kIniSectionChars) return;
    std::memcpy(text_, text.data(), text.size() * sizeof(WCHAR));
    NormalizeIniSectionName(text_);
    name_ = text_;
    usable_ = true;
  }
  bool usable() const { return usable_; }
  const WCHAR* name() const { return name_; }

 private:
  WCHAR text_[kIniSectionChars + 1] = {};
  const WCHAR* name_ = nullptr;
  bool usable_ = false;
};

// Marks the names of the ini-file locks; 16 hex digits of the path's hash
// follow.
constexpr char16_t kIniLockPrefix[] = u"TplxIniFile-";

// The lock's name for a file: FNV-1a over the path's characters, letters
// upper-cased and "/" read as "\\", so every spelling of one path that
// differs only there names one lock.
std::u16string IniLockName(const WCHAR* file) {
  uint64_t hash = 14695981039346656037ull;
  for (const WCHAR* c = file; *c != 0; ++c) {
    WCHAR unit = *c == u'/' ? u'\\' : *c;
    WCHAR upper[2] = {unit, 0};
    CharUpperBuffW(upper, 1);
    hash = (hash ^ upper[0]) * 1099511628211ull;
  }
  std::u16string name(kIniLockPrefix);
  for (int shift = 60; shift >= 0; shift -= 4) name += u"0123456789abcdef"[(hash >> shift) & 0xF];
  return name;
}


// The first block ReadIniSection reads a section into, and the largest:
// a section as large as the largest settings file read whole.
constexpr uint32_t kIniSectionReadStartChars = 32768;
constexpr uint32_t kIniSectionReadMostChars = 0x40000000;

// The blanks the profile functions trim around keys and values.
bool IsIniBlank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

bool HoldsLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

std::u16string_view TrimIniBlanks(std::u16string_view text) {
  while (!text.empty() && IsIniBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsIniBlank(text.back())) text.remove_suffix(1);
  return text;
}

// What WritePrivateProfileStringW refuses: a key that would read back as
// something else (a header, a comment, another key) or a line break.
bool IsWritableKey(std::u16string_view key, std::u16string_view value) {
  std::u16string_view name = TrimIniBlanks(key);
  return !name.empty() && !HoldsLineBreak(name) && name.find(u'=') == std::u16string_view::npos &&
         name.front() != u'[' && name.front() != u';' && !HoldsLineBreak(value);
}

// A character as the profile functions compare names: upper-cased.
WCHAR UpperIniChar(WCHAR c) {
  WCHAR upper[2] = {c, 0};
  CharUpperBuffW(upper, 1);
  return upper[0];
}

// FNV-1a over the trimmed name with letters upper-cased, never 0.
uint64_t NameHash(std::u16string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (WCHAR c : TrimIniBlanks(name)) hash = (hash ^ UpperIniChar(c)) * 1099511628211ull;
  return hash != 0 ? hash : 1;
}

// Whether the file has a section of that name (as the profile functions
// match names: blanks at the ends ignored, case too). True when the list
// cannot be read whole, so that the caller takes the careful way.
bool HasIniSection(const WCHAR* section, const WCHAR* file) {
  uint64_t wanted = NameHash(section);
  for (DWORD size = 4096; size <= (1u << 24); size *= 4) {
    ScopedMem block(AllocZero(size * sizeof(WCHAR)));
    auto* names = static_cast<WCHAR*>(block.get());
    if (names == nullptr) return true;
    DWORD length = GetPrivateProfileSectionNamesW(names, size, file);
    if (length + 2 >= size) continue;
    for (const WCHAR* name = names; *name != 0; name += std::u16string_view(name).size() + 1) {
      if (NameHash(name) == wanted) return true;
    }
    return false;
  }
  return true;
}

// What putting a batch's keys into the file by one rewrite came to.
enum class GatheredMerge {
  kDone,       // the file holds them (rewritten, or already holding them)
  kNoFile,     // the file is not there
  kNotRead,    // the file is there but could not be read whole
  kNotMerged,  // the file or the keys do not allow it, or the rewrite failed
};

// A batch's keys as key lines, pointing into its entries; freed with it.
struct GatheredLines {
  IniKeyLine* lines = nullptr;
  GatheredLines() = default;
  GatheredLines(const GatheredLines&) = delete;
  GatheredLines& operator=(const GatheredLines&) = delete;
  ~GatheredLines() { FreeMem(lines); }
};

// Fills the empty `out` from the "key=value" entries (`count` of them,
// each ended by a NUL, then a NUL; each holding an "="), which must
// outlive it: false when memory runs out.
bool MakeKeyLines(const WCHAR* entries, size_t count, GatheredLines* out) {
  if (count > 0xffffffu) return false;
  out->lines = static_cast<IniKeyLine*>(AllocZero((count + 1) * sizeof(IniKeyLine)));
  if (out->lines == nullptr) return false;
  size_t n = 0;
  for (const WCHAR* entry = entries; *entry != 0 && n < count; entry += std::u16string_view(entry).size() + 1, ++n) {
    std::u16string_view text(entry);
    size_t eq = text.find(u'=');
    if (eq == std::u16string_view::npos) return false;
    std::u16string_view key = TrimIniBlanks(text.substr(0, eq));
    std::u16string_view value = text.substr(eq + 1);
    out->lines[n] = {key.data(), static_cast<uint32_t>(key.size()), value.data(), static_cast<uint32_t>(value.size())};
  }
  return n == count;
}

// Merges a batch's entries into the section of the text in *text (of
// *length bytes, a block of the library), which it replaces by the merged
// text: false when the merge does not apply (the text then unchanged).
bool MergeIntoText(const WCHAR* section, const WCHAR* entries, size_t count, char** text, uint32_t* length,
                   bool* changed) {
  SectionCopy name(section);
  GatheredLines lines;
  if (section == nullptr || !name.usable() || !MakeKeyLines(entries, count, &lines)) return false;
  char* merged = nullptr;
  uint32_t mergedLength = 0;
  IniKeyMerge result = MergeIniKeyLines(*text, *length, name.name(), lines.lines,
                                        static_cast<uint32_t>(count), &merged, &mergedLength);
  if (result == IniKeyMerge::kNotMergeable) return false;
  if (result == IniKeyMerge::kMerged) {
    FreeMem(*text);
    *text = merged;
    *length = mergedLength;
    *changed = true;
  }
  return true;
}

// Replaces the file by the merged text (a rewrite that stands for key
// writes) and drops the system's cached copy of it: false when the
// rewrite failed, the file as it was.
bool PutMergedText(const WCHAR* file, const char* text, uint32_t length) {
  if (ReplaceIniFileText(file, text, length) != 0) return false;
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  return true;
}

// Puts a batch's entries into the section of the file by one read and one
// rewrite, the caller holding the file's lock; see MergeIniKeyLines.
GatheredMerge MergeGatheredKeys(const WCHAR* section, const WCHAR* file, const WCHAR* entries, size_t count) {
  char* text = nullptr;
  uint32_t length = 0;
  IniFileRead read = ReadIniFileWhole(file, &text, &length);
  if (read == IniFileRead::kMissing) return GatheredMerge::kNoFile;
  if (read != IniFileRead::kRead) return GatheredMerge::kNotRead;
  bool changed = false;
  bool merged = MergeIntoText(section, entries, count, &text, &length, &changed);
  ScopedMem textBlock(text);
  if (!merged) return GatheredMerge::kNotMerged;
  if (changed && !PutMergedText(file, text, length)) return GatheredMerge::kNotMerged;
  return GatheredMerge::kDone;
}

// Writes a batch's entries into the section of the file, the caller
// holding the file's lock: merged when it can be, else by a section write
// (a missing section) or key by key. 1 when every write succeeded.
int WriteGatheredKeys(const WCHAR* section, const WCHAR* file, WCHAR* entries, size_t count) {
  SectionCopy copy(section);
  if (!copy.usable()) return 0;
  GatheredMerge merge = MergeGatheredKeys(section, file, entries, count);
  if (merge == GatheredMerge::kDone) return 1;
  int result = 1;
  if (merge == GatheredMerge::kNoFile || !HasIniSection(copy.name(), file)) {
    if (!WritePrivateProfileSectionW(copy.name(), entries, file)) result = 0;
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
    return result;
  }
  // Key by key, in the order gathered: each "key=value" is cut at its
  // first "=", which no gathered key holds.
  for (WCHAR* entry = entries; *entry != 0;) {
    size_t length = std::u16string_view(entry).size();
    WCHAR* eq = entry + std::u16string_view(entry).find(u'=');
    *eq = 0;
    if (WriteIniString(section, entry, eq + 1, file) == 0) result = 0;
    *eq = u'=';
    entry += length + 1;
  }
  return result;
}

// GetPrivateProfileSectionW of the normalised section into a block that
// doubles until the section fits (a cut one is answered with size - 2):
// the block, or null for a section absent or empty, and *failed set when
// no block large enough could be had.
WCHAR* ReadSectionBlock(const WCHAR* name, const WCHAR* file, uint32_t* chars, bool* failed) {
  *chars = 0;
  *failed = false;
  for (uint32_t size = kIniSectionReadStartChars; size <= kIniSectionReadMostChars; size *= 2) {
    ScopedMem block(AllocZero(static_cast<size_t>(size) * sizeof(WCHAR)));
    if (block.get() == nullptr) break;
    auto* text = static_cast<WCHAR*>(block.get());
    DWORD read = GetPrivateProfileSectionW(name, text, size, file);
    if (read == 0) return nullptr;
    if (read < size - 2) {
      *chars = read;
      return static_cast<WCHAR*>(block.release());
    }
  }
  *failed = true;
  return nullptr;
}

// The keys of a "key=value" block, found by name (case ignored, blanks
// around it ignored) through an open-addressing table of their hashes.
class KeysToPut {
 public:
  KeysToPut() = default;
  KeysToPut(const KeysToPut&) = delete;
  KeysToPut& operator=(const KeysToPut&) = delete;
  ~KeysToPut() {
    FreeMem(entries_);
    FreeMem(slots_);
  }
  // Takes the `count` (at least one) entries of the block, which must
  // outlive this table. False when a key is given twice, the system call
  // would refuse one, or memory runs out.
  bool Take(const WCHAR* entries, size_t count) {
    if (count == 0 || count > 0xffffffu || entries_ != nullptr) return false;
    size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    entries_ = static_cast<const WCHAR**>(AllocZero(count * sizeof(const WCHAR*)));
    slots_ = static_cast<uint32_t*>(AllocZero(slots * sizeof(uint32_t)));
    if (entries_ == nullptr || slots_ == nullptr) return false;
    mask_ = slots - 1;
    count_ = 0;
    for (const WCHAR* entry = entries; *entry != 0; entry += std::u16string_view(entry).size() + 1) {
      std::u16string_view text(entry);
      size_t eq = text.find(u'=');
      if (count_ == count || eq == std::u16string_view::npos) return false;
      if (!IsWritableKey(text.substr(0, eq), text.substr(eq + 1)) || Find(text.substr(0, eq)) >= 0) return false;
      size_t at = NameHash(text.substr(0, eq)) & mask_;
      while (slots_[at] != 0) at = (at + 1) & mask_;
      entries_[count_] = entry;
      slots_[at] = static_cast<uint32_t>(++count_);
    }
    return count_ == count;
  }
  // The index of the key named `name`, or -1.
  int Find(std::u16string_view name) const {
    std::u16string_view wanted = TrimIniBlanks(name);
    for (size_t at = NameHash(wanted) & mask_; slots_[at] != 0; at = (at + 1) & mask_) {
      uint32_t n = slots_[at] - 1;
      std::u16string_view text(entries_[n]);
      if (SameIniKeyName(TrimIniBlanks(text.substr(0, text.find(u'='))), wanted)) return static_cast<int>(n);
    }
    return -1;
  }
  size_t count() const { return count_; }
  const WCHAR* entry(size_t n) const { return entries_[n]; }

 private:
  static bool SameIniKeyName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t n = 0; n < a.size(); ++n) {
      if (UpperIniChar(a[n]) != UpperIniChar(b[n])) return false;
    }
    return true;
  }

  const WCHAR** entries_ = nullptr;
  uint32_t* slots_ = nullptr;  // the entry's index + 1, 0 free
  size_t mask_ = 0;
  size_t count_ = 0;
};

// The same file name as the profile functions take it: case ignored, "/"
// read as "\\".
bool SameIniFileName(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    WCHAR x = UpperIniChar(*a == u'/' ? u'\\' : *a);
    WCHAR y = UpperIniChar(*b == u'/' ? u'\\' : *b);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// The open key-batch scope of this thread, if any.
thread_local IniKeyBatchScope* tOpenKeyScope = nullptr;

}  // namespace

int ReadIniInt(const WCHAR* section, const WCHAR* key, int defaultValue, const WCHAR* file) {
  SectionCopy copy(section);
  if (!copy.usable()) return defaultValue;
  return static_cast<int>(GetPrivateProfileIntW(copy.name(), key, defaultValue, file));
}

uint32_t ReadIniString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* buffer, uint32_t size,
                       const WCHAR* file) {
  if (buffer == nullptr || size == 0) return 0;
  SectionCopy copy(section);
  if (!copy.usable()) return CopyIniDefault(defaultValue, buffer, size);
  return GetPrivateProfileStringW(copy.name(), key, defaultValue, buffer, size, file);
}

WCHAR* ReadIniSection(const WCHAR* section, const WCHAR* file, uint32_t* chars) {
  if (chars != nullptr) *chars = 0;
  SectionCopy copy(section);
  if (section == nullptr || chars == nullptr || !copy.usable()) return nullptr;
  bool failed = false;
  return ReadSectionBlock(copy.name(), file, chars, &failed);
}

int WriteIniString(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  SectionCopy copy(section);
  if (!copy.usable()) return 0;
  ScopedIniFileLock lock(file);
  BOOL written = WritePrivateProfileStringW(copy.name(), key, value, file);
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  return written ? 1 : 0;
}

int WriteIniSectionWhole(const WCHAR* section, const WCHAR* entries, const WCHAR* file) {
  SectionCopy copy(section);
  if (section == nullptr || entries == nullptr || !copy.usable()) return 0;
  ScopedIniFileLock lock(file);
  BOOL written = WritePrivateProfileSectionW(copy.name(), entries, file);
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  return written ? 1 : 0;
}

void AppendIniEntry(std::u16string* entries, std::u16string_view key, std::u16string_view value) {
  entries->append(key);
  entries->push_back(u'=');
  entries->append(value);
  entries->push_back(0);
}

int WriteIniKeysAtOnce(const WCHAR* section, const WCHAR* file, const WCHAR* entries, size_t count) {
  SectionCopy copy(section);
  if (section == nullptr || file == nullptr || file[0] == 0 || entries == nullptr || !copy.usable()) return 0;
  if (count == 0) return entries[0] == 0 ? 1 : 0;
  KeysToPut keys;
  if (!keys.Take(entries, count)) return 0;
  ScopedIniFileLock lock(file);
  // One read and one replacement of the file: the keys merged into the
  // text as the profile functions read it, every other line kept. What
  // the merge cannot take is not written at all.
  char* text = nullptr;
  uint32_t length = 0;
  IniFileRead read = ReadIniFileWhole(file, &text, &length);
  ScopedMem textBlock(text);
  if (read != IniFileRead::kRead && read != IniFileRead::kMissing) return 0;
  GatheredLines lines;
  if (!MakeKeyLines(entries, count, &lines)) return 0;
  char* merged = nullptr;
  uint32_t mergedLength = 0;
  IniKeyMerge result = MergeIniKeyLines(text, read == IniFileRead::kRead ? length : 0, copy.name(), lines.lines,
                                        static_cast<uint32_t>(count), &merged, &mergedLength);
  ScopedMem mergedBlock(merged);
  if (result == IniKeyMerge::kUnchanged) return 1;
  if (result != IniKeyMerge::kMerged) return 0;
  return PutMergedText(file, merged, mergedLength) ? 1 : 0;
}

void NormalizeIniSectionName(WCHAR* name) {
  if (name == nullptr) return;
  bool win9x = IsWin9x() == 1;
  for (WCHAR* c = name; *c != 0; ++c) {
    if (*c == u'[' || *c == u']') {
      *c = u',';
    } else if (win9x && IsDBCSLeadByte(static_cast<BYTE>(*c & 0xff)) && c[1] != 0) {
      ++c;
    }
  }
}

ScopedIniFileLock::ScopedIniFileLock(const WCHAR* file) : ScopedIniFileLock(file, INFINITE) {}

ScopedIniFileLock::ScopedIniFileLock(const WCHAR* file, DWORD waitMilliseconds) {
  if (file == nullptr || file[0] == 0) return;
  mutex_ = CreateSharedMutex(IniLockName(file).c_str());
  if (mutex_ == nullptr) return;
  DWORD result = WaitForSingleObject(mutex_, waitMilliseconds);
  taken_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

ScopedIniFileLock::~ScopedIniFileLock() {
  if (taken_) ReleaseMutex(mutex_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

IniKeyBatch::IniKeyBatch(const WCHAR* section, const WCHAR* file) : section_(section), file_(file) {}

IniKeyBatch::~IniKeyBatch() { Clear(); }

void IniKeyBatch::Clear() {
  FreeMem(text_);
  FreeMem(hashes_);
  text_ = nullptr;
  hashes_ = nullptr;
  used_ = capacity_ = slots_ = count_ = 0;
}

int IniKeyBatch::Add(const WCHAR* key, const WCHAR* value) {
  // A deletion or a refused key is not gathered; neither is anything
  // after it, so that the writes keep their order.
  if (!direct_ && key != nullptr && value != nullptr && IsWritableKey(key, value) && Gather(key, value)) return 1;
  if (!direct_) {
    if (Commit() == 0) result_ = 0;
    direct_ = true;
  }
  int written = WriteIniString(section_, key, value, file_);
  if (written == 0) result_ = 0;
  return written;
}

bool IniKeyBatch::HoldsKeyOnce(uint64_t hash) {
  if ((count_ + 1) * 2 > slots_) {
    size_t slots = slots_ == 0 ? 256 : slots_ * 2;
    auto* table = static_cast<uint64_t*>(AllocZero(slots * sizeof(uint64_t)));
    if (table == nullptr) return false;
    for (size_t n = 0; n < slots_; ++n) {
      if (hashes_[n] == 0) continue;
      size_t at = hashes_[n] & (slots - 1);
      while (table[at] != 0) at = (at + 1) & (slots - 1);
      table[at] = hashes_[n];
    }
    FreeMem(hashes_);
    hashes_ = table;
    slots_ = slots;
  }
  size_t at = hash & (slots_ - 1);
  while (hashes_[at] != 0) {
    // The same hash is taken for the same key: gathered keys are never
    // given twice (the first one would have to take the later value).
    if (hashes_[at] == hash) return false;
    at = (at + 1) & (slots_ - 1);
  }
  hashes_[at] = hash;
  return true;
}

bool IniKeyBatch::Gather(const WCHAR* key, const WCHAR* value) {
  std::u16string_view name(key);
  std::u16string_view text(value);
  // A section write trims the value; a key write keeps its blanks.
  if (!text.empty() && (IsIniBlank(text.front()) || IsIniBlank(text.back()))) return false;
  size_t need = used_ + name.size() + 1 + text.size() + 2;
  if (need > capacity_) {
    size_t capacity = capacity_ == 0 ? 16384 : capacity_;
    while (capacity < need) capacity *= 2;
    auto* grown = static_cast<WCHAR*>(AllocZero(capacity * sizeof(WCHAR)));
    if (grown == nullptr) return false;
    if (text_ != nullptr) std::memcpy(grown, text_, (used_ + 1) * sizeof(WCHAR));
    FreeMem(text_);
    text_ = grown;
    capacity_ = capacity;
  }
  if (!HoldsKeyOnce(NameHash(name))) return false;
  WCHAR* at = text_ + used_;
  std::memcpy(at, name.data(), name.size() * sizeof(WCHAR));
  at += name.size();
  *at++ = u'=';
  std::memcpy(at, text.data(), text.size() * sizeof(WCHAR));
  at += text.size();
  *at++ = 0;
  *at = 0;
  used_ = static_cast<size_t>(at - text_);
  ++count_;
  return true;
}

int IniKeyBatch::Commit() {
  int result = result_;
  result_ = 1;
  if (count_ == 0) {
    Clear();
    return result;
  }
  if (tOpenKeyScope != nullptr && tOpenKeyScope->Gather(section_, file_, text_, used_, count_)) {
    Clear();
    return result;
  }
  {
    ScopedIniFileLock lock(file_);
    if (WriteGatheredKeys(section_, file_, text_, count_) == 0) result = 0;
  }
  Clear();
  return result;
}

// One gathered batch: its section, its keys as key lines once made, then
// its entries as the batch held them.
struct IniKeyBatchScope::Entry {
  Entry* next;
  WCHAR section[kIniSectionChars + 1];
  WCHAR name[kIniSectionChars + 1];  // normalised
  IniKeyLine* keyLines;
  size_t count;
  WCHAR entries[1];
};

namespace {

// Merges every gathered batch into the text in one pass (see
// MergeIniKeySections): false when that does not apply, the text then
// unchanged.
bool MergeAllIntoText(IniKeyBatchScope::Entry* first, char** text, uint32_t* length, bool* changed) {
  uint32_t count = 0;
  for (IniKeyBatchScope::Entry* e = first; e != nullptr; e = e->next) ++count;
  ScopedMem block(AllocZero(static_cast<size_t>(count) * sizeof(IniSectionKeys)));
  auto* sections = static_cast<IniSectionKeys*>(block.get());
  if (sections == nullptr) return false;
  uint32_t n = 0;
  for (IniKeyBatchScope::Entry* e = first; e != nullptr; e = e->next, ++n) {
    if (e->keyLines == nullptr) {
      GatheredLines lines;
      if (!MakeKeyLines(e->entries, e->count, &lines)) return false;
      e->keyLines = lines.lines;
      lines.lines = nullptr;
    }
    sections[n] = {e->name, e->keyLines, static_cast<uint32_t>(e->count)};
  }
  char* merged = nullptr;
  uint32_t mergedLength = 0;
  IniKeyMerge result = MergeIniKeySections(*text, *length, sections, count, &merged, &mergedLength);
  if (result == IniKeyMerge::kNotMergeable) return false;
  if (result == IniKeyMerge::kMerged) {
    FreeMem(*text);
    *text = merged;
    *length = mergedLength;
    *changed = true;
  }
  return true;
}

}  // namespace

IniKeyBatchScope::IniKeyBatchScope(const WCHAR* file) : file_(file) {
  if (tOpenKeyScope == nullptr && file != nullptr && file[0] != 0) {
    tOpenKeyScope = this;
    active_ = true;
  }
}

IniKeyBatchScope::~IniKeyBatchScope() {
  Commit();
  if (active_) tOpenKeyScope = nullptr;
}

bool IniKeyBatchScope::Gather(const WCHAR* section, const WCHAR* file, const WCHAR* entries, size_t used,
                              size_t count) {
  if (!active_ || section == nullptr || !SameIniFileName(file, file_)) return false;
  size_t sectionChars = std::u16string_view(section).size();
  if (sectionChars > kIniSectionChars) return false;
  auto* entry = static_cast<Entry*>(AllocZero(sizeof(Entry) + (used + 1) * sizeof(WCHAR)));
  if (entry == nullptr) {
    // The batch writes itself, after the ones gathered before it.
    if (Commit() == 0) result_ = 0;
    return false;
  }
  std::memcpy(entry->section, section, sectionChars * sizeof(WCHAR));
  std::memcpy(entry->name, section, sectionChars * sizeof(WCHAR));
  NormalizeIniSectionName(entry->name);
  std::memcpy(entry->entries, entries, (used + 1) * sizeof(WCHAR));
  entry->count = count;
  if (last_ != nullptr) {
    last_->next = entry;
  } else {
    first_ = entry;
  }
  last_ = entry;
  return true;
}

int IniKeyBatchScope::Commit() {
  Entry* first = first_;
  first_ = last_ = nullptr;
  int result = result_;
  result_ = 1;
  if (first == nullptr) return result;
  {
    ScopedIniFileLock lock(file_);
    char* text = nullptr;
    uint32_t length = 0;
    IniFileRead read = ReadIniFileWhole(file_, &text, &length);
    // A file not there yet starts empty.
    if (read == IniFileRead::kMissing) read = IniFileRead::kRead;
    Entry* rest = first;
    bool changed = false;
    if (read == IniFileRead::kRead && MergeAllIntoText(first, &text, &length, &changed)) rest = nullptr;
    // Otherwise batch by batch (a section gathered twice, a text the merge
    // does not take from some batch on).
    while (read == IniFileRead::kRead && rest != nullptr &&
           MergeIntoText(rest->section, rest->entries, rest->count, &text, &length, &changed)) {
      rest = rest->next;
    }
    if (changed && !PutMergedText(file_, text != nullptr ? text : "", length)) rest = first;
    FreeMem(text);
    // What the text could not take goes in as the batches alone put it.
    for (; rest != nullptr; rest = rest->next) {
      if (WriteGatheredKeys(rest->section, file_, rest->entries, rest->count) == 0) result = 0;
    }
  }
  while (first != nullptr) {
    Entry* next = first->next;
    FreeMem(first->keyLines);
    FreeMem(first);
    first = next;
  }
  return result;
}
