// Key lines merged into a section of a settings-file text.
#include "system/ini_key_merge.h"

#include <cstring>

#include "context/library_memory.h"
#include "win/strings.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr size_t kLineEndBytes = 2;

// The blanks the profile functions trim around names and values.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool IsPastAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Bytes of the text.
struct Span {
  const char* at = nullptr;
  uint32_t length = 0;
};

Span Trimmed(const char* at, const char* end) {
  while (at < end && IsBlank(*at)) ++at;
  while (end > at && IsBlank(end[-1])) --end;
  return {at, static_cast<uint32_t>(end - at)};
}

bool HasPastAscii(Span span) {
  for (uint32_t n = 0; n < span.length; ++n) {
    if (IsPastAscii(span.at[n])) return true;
  }
  return false;
}

bool HasLeadByte(const char* at, const char* end) {
  for (; at < end; ++at) {
    if (IsPastAscii(*at) && IsDBCSLeadByte(static_cast<BYTE>(*at))) return true;
  }
  return false;
}

// The same name, case ignored (ASCII letters only).
bool SameName(Span a, const char* b, uint32_t bLength) {
  if (a.length != bLength) return false;
  for (uint32_t n = 0; n < bLength; ++n) {
    if (AsciiUpper(a.at[n]) != AsciiUpper(b[n])) return false;
  }
  return true;
}

// FNV-1a over the name with ASCII letters upper-cased.
uint64_t NameHash(const char* name, uint32_t length) {
  uint64_t hash = 14695981039346656037ull;
  for (uint32_t n = 0; n < length; ++n) hash = (hash ^ static_cast<unsigned char>(AsciiUpper(name[n]))) * 1099511628211ull;
  return hash;
}

// Neither a byte-order mark (a text of another encoding) nor a zero byte.
bool IsPlainAnsiText(const char* text, uint32_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return false;
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return false;
  return length == 0 || std::memchr(text, 0, length) == nullptr;
}

// One line: its bytes without the line end (the LF and one CR before it)
// and the start of the next line.
struct Line {
  const char* at;
  const char* end;
  const char* next;
};

Line LineAt(const char* at, const char* textEnd) {
  const void* lf = std::memchr(at, '\n', static_cast<size_t>(textEnd - at));
  const char* stop = lf != nullptr ? static_cast<const char*>(lf) : textEnd;
  const char* end = stop;
  if (end > at && end[-1] == '\r') --end;
  return {at, end, lf != nullptr ? stop + 1 : textEnd};
}

// What a line is to the profile functions; kUnsure for a line that opens
// with "[" and holds a double-byte character, whose "]" may be a trail byte.
enum class LineKind { kBlank, kComment, kHeader, kKey, kUnsure };

struct LineParts {
  LineKind kind = LineKind::kBlank;
  Span name;  // of a header or a key
  Span value;
  bool hasValue = false;
};

LineParts ReadLine(const Line& line) {
  LineParts parts;
  const char* t = line.at;
  while (t < line.end && IsBlank(*t)) ++t;
  if (t == line.end) return parts;
  if (*t == '[') {
    if (HasLeadByte(t, line.end)) {
      parts.kind = LineKind::kUnsure;
      return parts;
    }
    const char* close = line.end;
    while (close > t + 1 && close[-1] != ']') --close;
    if (close > t + 1) {
      parts.kind = LineKind::kHeader;
      parts.name = Trimmed(t + 1, close - 1);
      return parts;
    }
  } else if (*t == ';') {
    parts.kind = LineKind::kComment;
    return parts;
  }
  parts.kind = LineKind::kKey;
  const auto* eq = static_cast<const char*>(std::memchr(t, '=', static_cast<size_t>(line.end - t)));
  parts.name = Trimmed(t, eq != nullptr ? eq : line.end);
  if (eq != nullptr) {
    parts.hasValue = true;
    parts.value = Trimmed(eq + 1, line.end);
  }
  return parts;
}

// Where a key stands in the section: the start of its line, the name as
// the file spells it and its value; line null while not found.
struct KeyPlace {
  const char* line;
  Span name;
  Span value;
  bool hasValue;
};

// The keys by name: open addressing over 2^n slots, each the key's index
// plus one (0 free).
class KeyTable {
 public:
  ~KeyTable() { FreeMem(slots_); }
  bool Fill(const IniKeyLine* keys, uint32_t count) {
    mask_ = 15;
    while (mask_ + 1 < static_cast<size_t>(count) * 2) mask_ = mask_ * 2 + 1;
    slots_ = static_cast<uint32_t*>(AllocZero((mask_ + 1) * sizeof(uint32_t)));
    if (slots_ == nullptr) return false;
    keys_ = keys;
    for (uint32_t n = 0; n < count; ++n) {
      size_t at = NameHash(keys[n].key, keys[n].keyLength) & mask_;
      while (slots_[at] != 0) at = (at + 1) & mask_;
      slots_[at] = n + 1;
    }
    return true;
  }
  // The index of the key of that name, or -1.
  int64_t Find(Span name) const {
    for (size_t at = NameHash(name.at, name.length) & mask_; slots_[at] != 0; at = (at + 1) & mask_) {
      const IniKeyLine& key = keys_[slots_[at] - 1];
      if (SameName(name, key.key, key.keyLength)) return slots_[at] - 1;
    }
    return -1;
  }

 private:
  uint32_t* slots_ = nullptr;
  size_t mask_ = 0;
  const IniKeyLine* keys_ = nullptr;
};

bool HoldsKeyOfLength(const IniKeyLine* keys, uint32_t count, uint32_t length) {
  for (uint32_t n = 0; n < count; ++n) {
    if (keys[n].keyLength == length) return true;
  }
  return false;
}

bool HoldsItsValue(const IniKeyLine& key, const KeyPlace& place) {
  return place.line != nullptr && place.hasValue && key.exact && place.value.length == key.valueLength &&
         (key.valueLength == 0 || std::memcmp(place.value.at, key.value, key.valueLength) == 0);
}

void Put(char* out, size_t* at, const char* bytes, size_t length) {
  if (length != 0) std::memcpy(out + *at, bytes, length);
  *at += length;
}

void PutKeyLine(char* out, size_t* at, const char* name, uint32_t nameLength, const IniKeyLine& key) {
  Put(out, at, name, nameLength);
  Put(out, at, "=", 1);
  Put(out, at, key.value, key.valueLength);
  Put(out, at, kLineEnd, kLineEndBytes);
}

// The text with every line ended by CR LF and, after a blank line when
// its last line is not blank, the section with the keys: what the first
// key write into a missing section leaves, and the others after it.
IniKeyMerge AppendSection(const char* text, uint32_t length, Span name, const IniKeyLine* keys, uint32_t count,
                          char** merged, uint32_t* mergedLength) {
  const char* end = text + length;
  size_t lines = 0;
  bool lastBlank = true;
  for (const char* p = text; p < end; ++lines) {
    Line line = LineAt(p, end);
    p = line.next;
    lastBlank = Trimmed(line.at, line.end).length == 0;
  }
  size_t total = static_cast<size_t>(length) + (lines + 1) * kLineEndBytes + name.length + 2 + kLineEndBytes;
  for (uint32_t n = 0; n < count; ++n) total += static_cast<size_t>(keys[n].keyLength) + 1 + keys[n].valueLength + kLineEndBytes;
  if (total > 0x7ffffffe) return IniKeyMerge::kNotMergeable;
  ScopedMem outBlock(AllocZero(total + 1));
  auto* out = static_cast<char*>(outBlock.get());
  if (out == nullptr) return IniKeyMerge::kNotMergeable;
  size_t at = 0;
  for (const char* p = text; p < end;) {
    Line line = LineAt(p, end);
    p = line.next;
    Put(out, &at, line.at, static_cast<size_t>(line.end - line.at));
    Put(out, &at, kLineEnd, kLineEndBytes);
  }
  if (!lastBlank) Put(out, &at, kLineEnd, kLineEndBytes);
  Put(out, &at, "[", 1);
  Put(out, &at, name.at, name.length);
  Put(out, &at, "]", 1);
  Put(out, &at, kLineEnd, kLineEndBytes);
  for (uint32_t n = 0; n < count; ++n) PutKeyLine(out, &at, keys[n].key, keys[n].keyLength, keys[n]);
  *merged = static_cast<char*>(outBlock.release());
  *mergedLength = static_cast<uint32_t>(at);
  return IniKeyMerge::kMerged;
}

}  // namespace

IniKeyMerge MergeIniKeyLines(const char* text, uint32_t length, const char* section, const IniKeyLine* keys,
                             uint32_t count, char** merged, uint32_t* mergedLength) {
  if (merged == nullptr || mergedLength == nullptr) return IniKeyMerge::kNotMergeable;
  *merged = nullptr;
  *mergedLength = 0;
  if ((text == nullptr && length != 0) || section == nullptr || (keys == nullptr && count != 0)) {
    return IniKeyMerge::kNotMergeable;
  }
  if (text == nullptr) text = "";
  if (!IsPlainAnsiText(text, length)) return IniKeyMerge::kNotMergeable;
  Span wanted = Trimmed(section, section + std::strlen(section));
  if (wanted.length == 0 || HasPastAscii(wanted)) return IniKeyMerge::kNotMergeable;

  KeyTable table;
  ScopedMem placeBlock(AllocZero((static_cast<size_t>(count) + 1) * sizeof(KeyPlace)));
  ScopedMem orderBlock(AllocZero((static_cast<size_t>(count) + 1) * sizeof(uint32_t)));
  auto* places = static_cast<KeyPlace*>(placeBlock.get());
  auto* order = static_cast<uint32_t*>(orderBlock.get());  // the found keys, in file order
  if (places == nullptr || order == nullptr || !table.Fill(keys, count)) return IniKeyMerge::kNotMergeable;

  const char* end = text + length;
  const char* header = nullptr;
  const char* insertAfter = nullptr;  // the line the new keys follow
  uint32_t found = 0;
  for (const char* p = text; p < end;) {
    Line line = LineAt(p, end);
    p = line.next;
    LineParts parts = ReadLine(line);
    if (header == nullptr) {
      // Before the section only its header counts: a line in doubt there
      // names no section of an ASCII name.
      if (parts.kind != LineKind::kHeader) continue;
      if (SameName(parts.name, wanted.at, wanted.length)) {
        header = line.at;
        insertAfter = line.next;
      } else if (HasPastAscii(parts.name) && parts.name.length == wanted.length) {
        return IniKeyMerge::kNotMergeable;
      }
      continue;
    }
    if (parts.kind == LineKind::kHeader) break;
    if (parts.kind == LineKind::kUnsure) return IniKeyMerge::kNotMergeable;
    if (parts.kind == LineKind::kBlank) continue;
    insertAfter = line.next;
    if (parts.kind != LineKind::kKey) continue;
    if (HasPastAscii(parts.name)) {
      if (HoldsKeyOfLength(keys, count, parts.name.length)) return IniKeyMerge::kNotMergeable;
      continue;
    }
    int64_t index = table.Find(parts.name);
    if (index < 0 || places[index].line != nullptr) continue;
    places[index] = {line.at, parts.name, parts.value, parts.hasValue};
    order[found++] = static_cast<uint32_t>(index);
  }
  if (header == nullptr) return AppendSection(text, length, wanted, keys, count, merged, mergedLength);

  bool changed = false;
  size_t added = 0;
  for (uint32_t n = 0; n < count; ++n) {
    if (!HoldsItsValue(keys[n], places[n])) changed = true;
    added += static_cast<size_t>(keys[n].keyLength) + 1 + keys[n].valueLength + kLineEndBytes;
  }
  if (!changed) return IniKeyMerge::kUnchanged;
  // Every line of the text with CR LF, and each key's line, replaced or
  // added.
  size_t lines = 1;
  for (const char* p = text; p < end; ++lines) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (lf == nullptr) break;
    p = static_cast<const char*>(lf) + 1;
  }
  size_t total = static_cast<size_t>(length) + lines * kLineEndBytes + added;
  if (total > 0x7ffffffe) return IniKeyMerge::kNotMergeable;
  ScopedMem outBlock(AllocZero(total + 1));
  auto* out = static_cast<char*>(outBlock.get());
  if (out == nullptr) return IniKeyMerge::kNotMergeable;

  size_t at = 0;
  uint32_t next = 0;  // the next found key, in file order
  for (const char* p = text; p < end;) {
    Line line = LineAt(p, end);
    p = line.next;
    if (next < found && places[order[next]].line == line.at) {
      const KeyPlace& place = places[order[next]];
      PutKeyLine(out, &at, place.name.at, place.name.length, keys[order[next]]);
      ++next;
    } else {
      Put(out, &at, line.at, static_cast<size_t>(line.end - line.at));
      Put(out, &at, kLineEnd, kLineEndBytes);
    }
    if (line.next != insertAfter) continue;
    for (uint32_t n = 0; n < count; ++n) {
      if (places[n].line == nullptr) PutKeyLine(out, &at, keys[n].key, keys[n].keyLength, keys[n]);
    }
  }
  *merged = static_cast<char*>(outBlock.release());
  *mergedLength = static_cast<uint32_t>(at);
  return IniKeyMerge::kMerged;
}
