// Texts in the form the profile functions read back.
#include "system/ini_value_form.h"

#include "win/strings.h"

namespace {

// What the profile functions never keep inside a value: a line break ends
// it, and the other control characters are no text a person reads.
bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

bool IsPairedQuote(const std::u16string& text) {
  return text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front();
}

}  // namespace

size_t CharsFittingBytes(std::u16string_view text, int room) {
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
  return kept;
}

std::u16string CutToBytes(const std::u16string& text, int room) {
  return text.substr(0, CharsFittingBytes(text, room));
}

void PutInReadBackForm(std::u16string* text, int room) {
  if (text == nullptr) return;
  // Each run of control characters becomes one blank, in place.
  size_t out = 0;
  bool inRun = false;
  for (size_t in = 0; in < text->size(); ++in) {
    char16_t c = (*text)[in];
    bool control = IsControl(c);
    if (!control) (*text)[out++] = c;
    if (control && !inRun) (*text)[out++] = u' ';
    inRun = control;
  }
  text->resize(out);
  if (room >= 0) text->resize(CharsFittingBytes(*text, room));
  // Taking off a pair of quotes may bare blanks, and blanks taken off may
  // bare a pair of quotes: both until neither is left.
  for (;;) {
    size_t last = text->find_last_not_of(u' ');
    text->resize(last == std::u16string::npos ? 0 : last + 1);
    text->erase(0, text->find_first_not_of(u' '));
    if (!IsPairedQuote(*text)) return;
    text->pop_back();
    text->erase(0, 1);
  }
}
