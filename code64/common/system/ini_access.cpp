// The ini wrappers of the library.
#include "system/ini_access.h"

#include <cstring>
#include <string_view>

#include "system/system_queries.h"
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
