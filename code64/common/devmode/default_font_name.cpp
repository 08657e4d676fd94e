// The default UI font name.
#include "devmode/default_font_name.h"

#include <string>

#include "system/file_paths.h"

namespace {

// "ＭＳ Ｐゴシック" and "Arial".
constexpr char16_t kJapaneseFontName[] = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
constexpr char16_t kFontName[] = u"Arial";

// The terminator is counted in the array length, so this guarantees that either name plus its
// terminator fits a buffer of kFontNameChars characters.
static_assert(sizeof(kJapaneseFontName) / sizeof(char16_t) <= kFontNameChars);

}  // namespace

void GetDefaultFontName(SettingsContext* context, WCHAR* buffer) {
  if (buffer == nullptr) return;
  const char16_t* name = IsJapaneseResourceDll(context) ? kJapaneseFontName : kFontName;
  // The copy includes the terminator (length + 1), so the buffer needs no clearing beforehand.
  std::char_traits<char16_t>::copy(buffer, name, std::char_traits<char16_t>::length(name) + 1);
}
