// Numbered names for new entries of the person's lists.
#include "ui64/services/free_names.h"

#include <algorithm>
#include <new>

#include "win/strings.h"

std::u16string FreeNumberedName(const std::u16string& base, int room, int last,
                                const std::function<bool(const std::u16string&)>& taken) {
  try {
    for (int n = 2; n <= last; ++n) {
      std::u16string suffix = u" (";
      for (char c : std::to_string(n)) suffix += static_cast<char16_t>(c);
      suffix += u")";
      if (static_cast<int>(suffix.size()) >= room) return std::u16string();
      std::u16string candidate = base.substr(0, std::min(base.size(), static_cast<size_t>(room) - suffix.size()));
      // The 8-bit bytes decide: the base is shortened until the whole name
      // fits.
      for (;;) {
        std::u16string whole = candidate + suffix;
        int bytes = WideCharToMultiByte(CP_ACP, 0, whole.c_str(), static_cast<int>(whole.size()), nullptr, 0,
                                        nullptr, nullptr);
        if (bytes <= room || candidate.empty()) break;
        candidate.pop_back();
      }
      candidate += suffix;
      if (!taken(candidate)) return candidate;
    }
  } catch (const std::bad_alloc&) {
  }
  return std::u16string();
}
