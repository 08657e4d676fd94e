// Numbered names for new entries of the person's lists.
#include "ui64/services/free_names.h"

#include <new>

#include "win/strings.h"

std::u16string CutToBytes(const std::u16string& text, int room) {
  size_t kept = 0;
  int bytes = 0;
  while (kept < text.size()) {
    // A surrogate pair is one character.
    bool pair = kept + 1 < text.size() && text[kept] >= 0xD800 && text[kept] <= 0xDBFF && text[kept + 1] >= 0xDC00 &&
                text[kept + 1] <= 0xDFFF;
    int units = pair ? 2 : 1;
    int width = WideCharToMultiByte(CP_ACP, 0, text.data() + kept, units, nullptr, 0, nullptr, nullptr);
    if (width <= 0 || bytes + width > room) break;
    bytes += width;
    kept += static_cast<size_t>(units);
  }
  return text.substr(0, kept);
}

std::u16string FreeNumberedName(const std::u16string& base, int room, int last,
                                const std::function<bool(const std::u16string&)>& taken) {
  try {
    for (int n = 2; n <= last; ++n) {
      std::u16string suffix = u" (";
      for (char c : std::to_string(n)) suffix += static_cast<char16_t>(c);
      suffix += u")";
      // The suffix is ASCII: a byte a character in every code page.
      if (static_cast<int>(suffix.size()) >= room) return std::u16string();
      std::u16string candidate = CutToBytes(base, room - static_cast<int>(suffix.size())) + suffix;
      if (!taken(candidate)) return candidate;
    }
  } catch (const std::bad_alloc&) {
  }
  return std::u16string();
}
