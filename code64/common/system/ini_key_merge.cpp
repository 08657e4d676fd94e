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

// Where a key stands in its section: the start of its line, the name as
// the file spells it and its value; line null while not found.
struct KeyPlace {
  const char* line;
  Span name;
  Span value;
  bool hasValue;
  const IniKeyLine* key;
};

// Names by hash: open addressing over 2^n slots, each an index plus one
// (0 free); `salt` keeps the same key name of two sections apart.
class NameTable {
 public:
  ~NameTable() { FreeMem(slots_); }
  bool Reserve(size_t count) {
    mask_ = 15;
    while (mask_ + 1 < count * 2) mask_ = mask_ * 2 + 1;
    slots_ = static_cast<uint32_t*>(AllocZero((mask_ + 1) * sizeof(uint32_t)));
    return slots_ != nullptr;
  }
  void Put(const char* name, uint32_t length, uint64_t salt, uint32_t index) {
    size_t at = Slot(name, length, salt);
    while (slots_[at] != 0) at = (at + 1) & mask_;
    slots_[at] = index + 1;
  }
  // Calls `same(index)` for each index put under the name's hash until it
  // answers true; that index, or -1.
  template <typename Same>
  int64_t Find(Span name, uint64_t salt, Same same) const {
    for (size_t at = Slot(name.at, name.length, salt); slots_[at] != 0; at = (at + 1) & mask_) {
      if (same(slots_[at] - 1)) return slots_[at] - 1;
    }
    return -1;
  }

 private:
  size_t Slot(const char* name, uint32_t length, uint64_t salt) const {
    return static_cast<size_t>((NameHash(name, length) ^ (salt * 0x9e3779b97f4a7c15ull)) & mask_);
  }
  uint32_t* slots_ = nullptr;
  size_t mask_ = 0;
};

bool HoldsKeyOfLength(const IniKeyLine* keys, uint32_t count, uint32_t length) {
  for (uint32_t n = 0; n < count; ++n) {
    if (keys[n].keyLength == length) return true;
  }
  return false;
}

bool HoldsSectionOfLength(const Span* names, uint32_t count, uint32_t length) {
  for (uint32_t n = 0; n < count; ++n) {
    if (names[n].length == length) return true;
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

// The work of one merge: the sections' names, where each section and each
// key stands, the keys in one row (section by section).
struct MergeState {
  const IniSectionKeys* sections = nullptr;
  uint32_t sectionCount = 0;
  Span* names = nullptr;          // trimmed section names
  uint32_t* firstKey = nullptr;   // each section's first key in the row, then the total
  const char** header = nullptr;  // each section's header line, null when absent
  const char** insertAfter = nullptr;  // the line each section's new keys follow
  KeyPlace* places = nullptr;     // per key of the row
  uint32_t* order = nullptr;      // the keys found, in file order
  uint32_t* headerOrder = nullptr;  // the sections found, in file order
  ~MergeState() {
    FreeMem(names);
    FreeMem(firstKey);
    FreeMem(header);
    FreeMem(insertAfter);
    FreeMem(places);
    FreeMem(order);
    FreeMem(headerOrder);
  }
};

}  // namespace

IniKeyMerge MergeIniKeySections(const char* text, uint32_t length, const IniSectionKeys* sections, uint32_t count,
                                char** merged, uint32_t* mergedLength) {
  if (merged == nullptr || mergedLength == nullptr) return IniKeyMerge::kNotMergeable;
  *merged = nullptr;
  *mergedLength = 0;
  if ((text == nullptr && length != 0) || (sections == nullptr && count != 0)) return IniKeyMerge::kNotMergeable;
  if (text == nullptr) text = "";
  if (!IsPlainAnsiText(text, length)) return IniKeyMerge::kNotMergeable;

  MergeState state;
  state.sections = sections;
  state.sectionCount = count;
  size_t slotCount = static_cast<size_t>(count) + 1;
  state.names = static_cast<Span*>(AllocZero(slotCount * sizeof(Span)));
  state.firstKey = static_cast<uint32_t*>(AllocZero((slotCount + 1) * sizeof(uint32_t)));
  state.header = static_cast<const char**>(AllocZero(slotCount * sizeof(const char*)));
  state.insertAfter = static_cast<const char**>(AllocZero(slotCount * sizeof(const char*)));
  state.headerOrder = static_cast<uint32_t*>(AllocZero(slotCount * sizeof(uint32_t)));
  if (state.names == nullptr || state.firstKey == nullptr || state.header == nullptr ||
      state.insertAfter == nullptr || state.headerOrder == nullptr) {
    return IniKeyMerge::kNotMergeable;
  }
  size_t keyCount = 0;
  for (uint32_t s = 0; s < count; ++s) {
    const IniSectionKeys& section = sections[s];
    if (section.section == nullptr || (section.keys == nullptr && section.count != 0)) {
      return IniKeyMerge::kNotMergeable;
    }
    state.names[s] = Trimmed(section.section, section.section + std::strlen(section.section));
    if (state.names[s].length == 0 || HasPastAscii(state.names[s])) return IniKeyMerge::kNotMergeable;
    state.firstKey[s] = static_cast<uint32_t>(keyCount);
    keyCount += section.count;
    if (keyCount > 0xffffffu) return IniKeyMerge::kNotMergeable;
  }
  state.firstKey[count] = static_cast<uint32_t>(keyCount);
  state.places = static_cast<KeyPlace*>(AllocZero((keyCount + 1) * sizeof(KeyPlace)));
  state.order = static_cast<uint32_t*>(AllocZero((keyCount + 1) * sizeof(uint32_t)));
  NameTable sectionTable;
  NameTable keyTable;
  if (state.places == nullptr || state.order == nullptr || !sectionTable.Reserve(count) ||
      !keyTable.Reserve(keyCount)) {
    return IniKeyMerge::kNotMergeable;
  }
  for (uint32_t s = 0; s < count; ++s) {
    // A section named twice is merged batch by batch by the caller.
    auto sameSection = [&](uint32_t other) {
      return SameName(state.names[s], state.names[other].at, state.names[other].length);
    };
    if (sectionTable.Find(state.names[s], 0, sameSection) >= 0) return IniKeyMerge::kNotMergeable;
    sectionTable.Put(state.names[s].at, state.names[s].length, 0, s);
    for (uint32_t n = 0; n < sections[s].count; ++n) {
      const IniKeyLine& key = sections[s].keys[n];
      keyTable.Put(key.key, key.keyLength, s + 1, state.firstKey[s] + n);
    }
  }

  const char* end = text + length;
  int64_t current = -1;  // the section whose lines are being read
  uint32_t found = 0;
  uint32_t headersFound = 0;
  size_t lines = 0;
  for (const char* p = text; p < end; ++lines) {
    Line line = LineAt(p, end);
    p = line.next;
    LineParts parts = ReadLine(line);
    if (parts.kind == LineKind::kHeader) {
      current = -1;
      int64_t s = sectionTable.Find(parts.name, 0, [&](uint32_t index) {
        return SameName(parts.name, state.names[index].at, state.names[index].length);
      });
      if (s >= 0 && state.header[s] == nullptr) {
        // The first section of a name is the one the keys go to.
        state.header[s] = line.at;
        state.insertAfter[s] = line.next;
        state.headerOrder[headersFound++] = static_cast<uint32_t>(s);
        current = s;
      } else if (s < 0 && HasPastAscii(parts.name) && HoldsSectionOfLength(state.names, count, parts.name.length)) {
        return IniKeyMerge::kNotMergeable;
      }
      continue;
    }
    // Outside the sections only their headers count: a line in doubt there
    // names no section of an ASCII name.
    if (current < 0) continue;
    if (parts.kind == LineKind::kUnsure) return IniKeyMerge::kNotMergeable;
    if (parts.kind == LineKind::kBlank) continue;
    state.insertAfter[current] = line.next;
    if (parts.kind != LineKind::kKey) continue;
    const IniSectionKeys& section = sections[current];
    if (HasPastAscii(parts.name)) {
      if (HoldsKeyOfLength(section.keys, section.count, parts.name.length)) return IniKeyMerge::kNotMergeable;
      continue;
    }
    uint32_t first = state.firstKey[current];
    int64_t row = keyTable.Find(parts.name, static_cast<uint64_t>(current) + 1, [&](uint32_t index) {
      if (index < first || index >= first + section.count) return false;
      const IniKeyLine& key = section.keys[index - first];
      return SameName(parts.name, key.key, key.keyLength);
    });
    if (row < 0 || state.places[row].line != nullptr) continue;
    state.places[row] = {line.at, parts.name, parts.value, parts.hasValue, &section.keys[row - first]};
    state.order[found++] = static_cast<uint32_t>(row);
  }

  bool changed = false;
  size_t added = 0;
  for (uint32_t s = 0; s < count; ++s) {
    for (uint32_t n = 0; n < sections[s].count; ++n) {
      const IniKeyLine& key = sections[s].keys[n];
      if (!HoldsItsValue(key, state.places[state.firstKey[s] + n])) changed = true;
      added += static_cast<size_t>(key.keyLength) + 1 + key.valueLength + kLineEndBytes;
    }
    if (state.header[s] == nullptr) {
      changed = true;
      added += kLineEndBytes + state.names[s].length + 2 + kLineEndBytes;
    }
  }
  if (!changed) return IniKeyMerge::kUnchanged;
  // Every line of the text with CR LF, each key's line, replaced or added,
  // and the headers of the sections added with a blank line before each.
  size_t total = static_cast<size_t>(length) + lines * kLineEndBytes + added;
  if (total > 0x7ffffffe) return IniKeyMerge::kNotMergeable;
  ScopedMem outBlock(AllocZero(total + 1));
  auto* out = static_cast<char*>(outBlock.get());
  if (out == nullptr) return IniKeyMerge::kNotMergeable;

  size_t at = 0;
  uint32_t nextKey = 0;      // the next found key, in file order
  uint32_t nextSection = 0;  // the next found section, in file order
  bool lastBlank = true;
  for (const char* p = text; p < end;) {
    Line line = LineAt(p, end);
    p = line.next;
    if (nextKey < found && state.places[state.order[nextKey]].line == line.at) {
      uint32_t row = state.order[nextKey++];
      const KeyPlace& place = state.places[row];
      PutKeyLine(out, &at, place.name.at, place.name.length, *place.key);
      lastBlank = false;
    } else {
      Put(out, &at, line.at, static_cast<size_t>(line.end - line.at));
      Put(out, &at, kLineEnd, kLineEndBytes);
      lastBlank = Trimmed(line.at, line.end).length == 0;
    }
    while (nextSection < headersFound && state.insertAfter[state.headerOrder[nextSection]] == line.next) {
      uint32_t s = state.headerOrder[nextSection++];
      for (uint32_t n = 0; n < sections[s].count; ++n) {
        if (state.places[state.firstKey[s] + n].line != nullptr) continue;
        PutKeyLine(out, &at, sections[s].keys[n].key, sections[s].keys[n].keyLength, sections[s].keys[n]);
        lastBlank = false;
      }
    }
  }
  // The sections the text lacks, at its end in the order given.
  for (uint32_t s = 0; s < count; ++s) {
    if (state.header[s] != nullptr) continue;
    if (!lastBlank) Put(out, &at, kLineEnd, kLineEndBytes);
    Put(out, &at, "[", 1);
    Put(out, &at, state.names[s].at, state.names[s].length);
    Put(out, &at, "]", 1);
    Put(out, &at, kLineEnd, kLineEndBytes);
    for (uint32_t n = 0; n < sections[s].count; ++n) {
      PutKeyLine(out, &at, sections[s].keys[n].key, sections[s].keys[n].keyLength, sections[s].keys[n]);
    }
    lastBlank = false;
  }
  *merged = static_cast<char*>(outBlock.release());
  *mergedLength = static_cast<uint32_t>(at);
  return IniKeyMerge::kMerged;
}

IniKeyMerge MergeIniKeyLines(const char* text, uint32_t length, const char* section, const IniKeyLine* keys,
                             uint32_t count, char** merged, uint32_t* mergedLength) {
  IniSectionKeys one = {section, keys, count};
  return MergeIniKeySections(text, length, &one, 1, merged, mergedLength);
}
