// The ini wrappers of the library.
#include "system/ini_access.h"

#include <cstring>
#include <string>
#include <string_view>

#include "context/library_mutex.h"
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

// The default in a zero-filled buffer, cut to size - 1 characters.
uint32_t CopyDefault(const WCHAR* defaultValue, WCHAR* buffer, uint32_t size) {
  std::memset(buffer, 0, size * sizeof(WCHAR));
  uint32_t n = 0;
  for (; defaultValue != nullptr && defaultValue[n] != 0 && n + 1 < size; ++n) buffer[n] = defaultValue[n];
  return n;
}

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
  if (!copy.usable()) return CopyDefault(defaultValue, buffer, size);
  return GetPrivateProfileStringW(copy.name(), key, defaultValue, buffer, size, file);
}

int WriteIniString(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  SectionCopy copy(section);
  if (!copy.usable()) return 0;
  ScopedIniFileLock lock(file);
  BOOL written = WritePrivateProfileStringW(copy.name(), key, value, file);
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  return written ? 1 : 0;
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

ScopedIniFileLock::ScopedIniFileLock(const WCHAR* file) {
  if (file == nullptr || file[0] == 0) return;
  mutex_ = CreateSharedMutex(IniLockName(file).c_str());
  if (mutex_ == nullptr) return;
  DWORD result = WaitForSingleObject(mutex_, INFINITE);
  taken_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

ScopedIniFileLock::~ScopedIniFileLock() {
  if (taken_) ReleaseMutex(mutex_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
}
