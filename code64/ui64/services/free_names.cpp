// Numbered names for new entries of the person's lists.
#include "ui64/services/free_names.h"

#include <memory>
#include <new>

#include "items/items.h"

std::u16string FreeNumberedName(const std::u16string& base, int room, int last,
                                const std::function<bool(const std::u16string&)>& taken) {
  try {
    for (int n = 2; n <= last; ++n) {
      std::u16string suffix = u" (";
      for (char c : std::to_string(n)) suffix += static_cast<char16_t>(c);
      suffix += u")";
      // The suffix is ASCII: a byte a character in every code page.
      if (static_cast<int>(suffix.size()) >= room) return std::u16string();
      // The base in the form the list reads back (a cut may bare a blank
      // at its end), then the whole name so (an empty base bares one).
      std::u16string candidate = base;
      PutInReadBackForm(&candidate, room - static_cast<int>(suffix.size()));
      candidate += suffix;
      PutInReadBackForm(&candidate, room);
      if (!taken(candidate)) return candidate;
    }
  } catch (const std::bad_alloc&) {
  }
  return std::u16string();
}

std::u16string PutItemInReadBackForm(SettingsContext* context, SettingItem* row, int room) {
  constexpr size_t kTextChars = 1025;
  if (context == nullptr || row == nullptr) return std::u16string();
  std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[kTextChars]);
  if (buffer == nullptr) return std::u16string();
  buffer[0] = 0;
  if (GetItemString(context, row, buffer.get()) == nullptr) buffer[0] = 0;
  try {
    std::u16string text = buffer.get();
    std::u16string was = text;
    PutInReadBackForm(&text, room);
    if (text != was) SetItemString(context, row, text.c_str());
    return text;
  } catch (const std::bad_alloc&) {
    return std::u16string();
  }
}
