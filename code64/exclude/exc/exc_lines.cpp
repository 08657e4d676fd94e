// The "@PJL SET" lines of the Exc interface.
#include "exc_lines.h"

#include <cstring>
#include <utility>

#include "exc_buffer.h"

namespace {

constexpr char kPjlWord[] = "@PJL";
constexpr char kSetWord[] = "SET";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Unlike IsBlank, a token also ends at CR, LF or the terminating NUL, so a value can run straight
// into the line end.
bool EndsToken(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0; }

void SkipBlanks(const char* text, int* pos) {
  while (IsBlank(text[*pos])) ++*pos;
}

// The prefix comparison is in exact case and does not require a following blank, which is why
// "@PJLSET" is accepted.
bool TakeWord(const char* text, int* pos, const char* word) {
  size_t length = std::strlen(word);
  if (std::strncmp(text + *pos, word, length) != 0) return false;
  *pos += static_cast<int>(length);
  return true;
}

// Copies the token at *pos into `out`: false when it is empty or does not
// fit kPjlTokenBytes with its NUL.
bool TakeToken(const char* text, int* pos, char* out) {
  int length = 0;
  while (!EndsToken(text[*pos + length])) {
    // A token may have at most kPjlTokenBytes - 1 = 271 bytes, leaving room for its NUL.
    if (length + 1 >= kPjlTokenBytes) return false;
    ++length;
  }
  if (length == 0) return false;
  std::memcpy(out, text + *pos, static_cast<size_t>(length));
  out[length] = 0;
  *pos += length;
  return true;
}

}  // namespace

int ParsePjlSetLine(const char* text, char* name, char* value) {
  if (text == nullptr || name == nullptr || value == nullptr) return kPjlLineSyntaxError;
  name[0] = 0;
  value[0] = 0;
  int pos = 0;
  SkipBlanks(text, &pos);
  // Only spaces and tabs count as the end. A remaining bare "\r\n" is a syntax error, not the end.
  if (text[pos] == 0) return kPjlLineEnd;
  if (!TakeWord(text, &pos, kPjlWord)) return kPjlLineSyntaxError;
  SkipBlanks(text, &pos);
  if (!TakeWord(text, &pos, kSetWord)) return kPjlLineSyntaxError;
  SkipBlanks(text, &pos);
  // The name runs up to white space, so a name written against its "="
  // takes the "=" in and the line fails below.
  if (!TakeToken(text, &pos, name)) return kPjlLineSyntaxError;
  SkipBlanks(text, &pos);
  if (text[pos] != '=') return kPjlLineSyntaxError;
  ++pos;
  SkipBlanks(text, &pos);
  if (!TakeToken(text, &pos, value)) return kPjlLineSyntaxError;
  SkipBlanks(text, &pos);
  // Blanks may stand between the value and the CR LF, but the line must end with exactly CR LF.
  if (text[pos] != '\r' || text[pos + 1] != '\n') return kPjlLineSyntaxError;
  // The count lets a caller step from line to line through a multi-line text.
  return pos + 2;
}

bool FindCommandValue(const char* text, const char* name, char* value) {
  if (value == nullptr) return false;
  value[0] = 0;
  if (text == nullptr || name == nullptr) return false;
  char lineName[kPjlTokenBytes];
  char lineValue[kPjlTokenBytes];
  int pos = 0;
  // The scan stops at the end of the text or at the first line that fails to parse, so a name
  // after a bad line is never found. Each copy fits, because a parsed token has at most 271 bytes
  // plus its NUL.
  for (;;) {
    int used = ParsePjlSetLine(text + pos, lineName, lineValue);
    if (used <= 0) return false;
    pos += used;
    if (std::strcmp(lineName, name) == 0) {
      std::memcpy(value, lineValue, std::strlen(lineValue) + 1);
      return true;
    }
  }
}

bool PjlWriteSet(CommandBuffer* buffer, const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return false;
  constexpr char kHead[] = "@PJL SET ";
  constexpr char kEquals[] = " = ";
  constexpr char kTail[] = " \r\n";
  size_t nameLength = std::strlen(name);
  size_t valueLength = std::strlen(value);
  size_t total = sizeof kHead - 1 + nameLength + sizeof kEquals - 1 + valueLength + sizeof kTail - 1;
  // One append, so that a failed growth leaves no half line behind.
  char small[2 * kPjlTokenBytes + 32];
  // The fixed parts take 15 bytes, so two tokens of up to 271 bytes each (557 bytes in all) fit
  // the 576-byte array. Longer input gives false before anything is appended.
  if (total > sizeof small) return false;
  size_t at = 0;
  for (auto [part, length] : {std::pair<const char*, size_t>{kHead, sizeof kHead - 1}, {name, nameLength},
                              {kEquals, sizeof kEquals - 1}, {value, valueLength}, {kTail, sizeof kTail - 1}}) {
    std::memcpy(small + at, part, length);
    at += length;
  }
  return AppendCommandBytes(buffer, small, total);
}

const PjlOptionRow* FindPjlOption(const ExcHandle*, const char* name, uint32_t kinds) {
  if (name == nullptr) return nullptr;
  const PjlOptionTable* table = GetPjlOptionTable();
  // A linear scan: the first row whose kinds share a bit with the mask and whose name matches
  // exactly is returned.
  for (uint16_t i = 0; i < table->count; ++i) {
    const PjlOptionRow& row = table->rows[i];
    if ((row.kinds & kinds) != 0 && std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}
