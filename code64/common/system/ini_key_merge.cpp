// Key lines merged into a section of a settings-file text.
#include "system/ini_key_merge.h"

#include <cstring>
#include <string_view>

#include "context/library_memory.h"
#include "win/strings.h"

namespace {

using Text = std::u16string_view;

// The encodings the profile functions read a file in.
enum class Encoding { kAnsi, kUtf8, kUtf16 };

// The blanks the profile functions trim around names and values.
bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

Text TrimmedLeft(Text text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

Text Trimmed(Text text) {
  text = TrimmedLeft(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A character as the profile functions compare names: upper-cased.
WCHAR UpperChar(WCHAR c) {
  WCHAR upper[2] = {c, 0};
  CharUpperBuffW(upper, 1);
  return upper[0];
}

// The same name, case ignored.
bool SameName(Text a, Text b) {
  if (a.size() != b.size()) return false;
  for (size_t n = 0; n < a.size(); ++n) {
    if (a[n] != b[n] && UpperChar(a[n]) != UpperChar(b[n])) return false;
  }
  return true;
}

// FNV-1a over the name with letters upper-cased.
uint64_t NameHash(Text name) {
  uint64_t hash = 14695981039346656037ull;
  for (WCHAR c : name) hash = (hash ^ UpperChar(c)) * 1099511628211ull;
  return hash;
}

// One line of the text: its bytes without the line end (the LF and one CR
// before it), the start of the next line, and its decoded text.
struct Line {
  uint32_t at;
  uint32_t end;
  uint32_t text;   // offset of its characters in the decoded block
  uint32_t chars;  // characters of its text
};

// The text's lines decoded as the profile functions decode them; both
// blocks freed with it.
struct DecodedText {
  Encoding encoding = Encoding::kAnsi;
  uint32_t bodyStart = 0;  // bytes of the byte-order mark
  Line* lines = nullptr;
  uint32_t count = 0;
  WCHAR* chars = nullptr;
  DecodedText() = default;
  DecodedText(const DecodedText&) = delete;
  DecodedText& operator=(const DecodedText&) = delete;
  ~DecodedText() {
    FreeMem(lines);
    FreeMem(chars);
  }
  Text TextOf(uint32_t n) const { return Text(chars + lines[n].text, lines[n].chars); }
};

uint16_t UnitAt(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// Splits the UTF-16LE text after its mark into lines at each LF (an odd
// last byte is no character); false for a zero character or no memory.
bool DecodeUtf16(const unsigned char* bytes, uint32_t length, DecodedText* out) {
  uint32_t units = (length - out->bodyStart) / 2;
  out->chars = static_cast<WCHAR*>(AllocZero((static_cast<size_t>(units) + 1) * sizeof(WCHAR)));
  if (out->chars == nullptr) return false;
  uint32_t lineCount = 0;
  for (uint32_t n = 0; n < units; ++n) {
    WCHAR c = UnitAt(bytes + out->bodyStart + 2 * n);
    if (c == 0) return false;
    if (c == u'\n') ++lineCount;
    out->chars[n] = c;
  }
  out->lines = static_cast<Line*>(AllocZero((static_cast<size_t>(lineCount) + 1) * sizeof(Line)));
  if (out->lines == nullptr) return false;
  for (uint32_t start = 0; start < units;) {
    uint32_t stop = start;
    while (stop < units && out->chars[stop] != u'\n') ++stop;
    uint32_t end = stop > start && out->chars[stop - 1] == u'\r' ? stop - 1 : stop;
    out->lines[out->count++] = {out->bodyStart + 2 * start, out->bodyStart + 2 * end, start, end - start};
    start = stop + 1;
  }
  return true;
}

// Splits the 8-bit text after its mark into lines at each LF byte (no
// lead byte is followed by one in the code pages read) and decodes each
// line on its own; false for a zero byte, a line that cannot be decoded
// or no memory.
bool DecodeBytes(const char* text, uint32_t length, UINT codePage, DecodedText* out) {
  const char* body = text + out->bodyStart;
  uint32_t bodyLength = length - out->bodyStart;
  if (bodyLength != 0 && std::memchr(body, 0, bodyLength) != nullptr) return false;
  uint32_t lineCount = 0;
  for (uint32_t n = 0; n < bodyLength; ++n) lineCount += body[n] == '\n' ? 1 : 0;
  // No character gives more units than it has bytes.
  out->chars = static_cast<WCHAR*>(AllocZero((static_cast<size_t>(bodyLength) + 1) * sizeof(WCHAR)));
  out->lines = static_cast<Line*>(AllocZero((static_cast<size_t>(lineCount) + 1) * sizeof(Line)));
  if (out->chars == nullptr || out->lines == nullptr) return false;
  uint32_t used = 0;
  for (uint32_t start = out->bodyStart; start < length;) {
    const void* lf = std::memchr(text + start, '\n', length - start);
    uint32_t stop = lf != nullptr ? static_cast<uint32_t>(static_cast<const char*>(lf) - text) : length;
    uint32_t end = stop > start && text[stop - 1] == '\r' ? stop - 1 : stop;
    int chars = 0;
    if (end > start) {
      chars = MultiByteToWideChar(codePage, 0, text + start, static_cast<int>(end - start), out->chars + used,
                                  static_cast<int>(bodyLength - used));
      if (chars <= 0) return false;
    }
    out->lines[out->count++] = {start, end, used, static_cast<uint32_t>(chars)};
    used += static_cast<uint32_t>(chars);
    start = stop + 1;
  }
  return true;
}

bool Decode(const char* text, uint32_t length, DecodedText* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    out->encoding = Encoding::kUtf16;
    out->bodyStart = 2;
    return DecodeUtf16(bytes, length, out);
  }
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    out->encoding = Encoding::kUtf8;
    out->bodyStart = 3;
    return DecodeBytes(text, length, CP_UTF8, out);
  }
  return DecodeBytes(text, length, CP_ACP, out);
}

// What a line is to the profile functions.
enum class LineKind { kBlank, kComment, kHeader, kKey };

struct LineParts {
  LineKind kind = LineKind::kBlank;
  Text name;  // of a header or a key
  Text value;
  bool hasValue = false;
};

LineParts ReadLine(Text line) {
  LineParts parts;
  Text t = TrimmedLeft(line);
  if (t.empty()) return parts;
  if (t.front() == u'[') {
    // The name runs to the last "]", whatever follows it.
    size_t close = t.rfind(u']');
    if (close != Text::npos && close > 0) {
      parts.kind = LineKind::kHeader;
      parts.name = Trimmed(t.substr(1, close - 1));
      return parts;
    }
  } else if (t.front() == u';') {
    parts.kind = LineKind::kComment;
    return parts;
  }
  parts.kind = LineKind::kKey;
  size_t eq = t.find(u'=');
  parts.name = Trimmed(t.substr(0, eq));
  if (eq != Text::npos) {
    parts.hasValue = true;
    parts.value = Trimmed(t.substr(eq + 1));
  }
  return parts;
}

// Where a key stands in its section: its line, the name as the file
// spells it and its value.
struct KeyPlace {
  bool found;
  uint32_t line;
  Text name;
  Text value;
  bool hasValue;
  const IniKeyLine* key;
};

// Names by hash: open addressing over 2^n slots, each an index plus one
// (0 free); `salt` keeps the same key name of two sections apart.
class NameTable {
 public:
  NameTable() = default;
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;
  ~NameTable() { FreeMem(slots_); }
  bool Reserve(size_t count) {
    mask_ = 15;
    while (mask_ + 1 < count * 2) mask_ = mask_ * 2 + 1;
    slots_ = static_cast<uint32_t*>(AllocZero((mask_ + 1) * sizeof(uint32_t)));
    return slots_ != nullptr;
  }
  void Put(Text name, uint64_t salt, uint32_t index) {
    size_t at = Slot(name, salt);
    while (slots_[at] != 0) at = (at + 1) & mask_;
    slots_[at] = index + 1;
  }
  // Calls `same(index)` for each index put under the name's hash until it
  // answers true; that index, or -1.
  template <typename Same>
  int64_t Find(Text name, uint64_t salt, Same same) const {
    for (size_t at = Slot(name, salt); slots_[at] != 0; at = (at + 1) & mask_) {
      if (same(slots_[at] - 1)) return slots_[at] - 1;
    }
    return -1;
  }

 private:
  size_t Slot(Text name, uint64_t salt) const {
    return static_cast<size_t>((NameHash(name) ^ (salt * 0x9e3779b97f4a7c15ull)) & mask_);
  }
  uint32_t* slots_ = nullptr;
  size_t mask_ = 0;
};

Text KeyName(const IniKeyLine& key) { return Text(key.key, key.keyLength); }
Text KeyValue(const IniKeyLine& key) { return Text(key.value != nullptr ? key.value : u"", key.valueLength); }

bool HoldsItsValue(const IniKeyLine& key, const KeyPlace& place) {
  return place.found && place.hasValue && place.value == KeyValue(key);
}

// Writes the new text in the text's encoding; with no block it only
// counts the bytes.
class TextWriter {
 public:
  TextWriter(Encoding encoding, char* out, size_t room) : encoding_(encoding), out_(out), room_(room) {}
  void Bytes(const char* bytes, size_t length) {
    if (length == 0) return;
    if (out_ != nullptr) {
      if (at_ + length > room_) {
        failed_ = true;
        return;
      }
      std::memcpy(out_ + at_, bytes, length);
    }
    at_ += length;
  }
  void Chars(Text text) {
    if (text.empty()) return;
    if (encoding_ == Encoding::kUtf16) {
      for (WCHAR c : text) {
        char unit[2] = {static_cast<char>(c & 0xff), static_cast<char>(c >> 8)};
        Bytes(unit, 2);
      }
      return;
    }
    if (text.size() > 0x7fffffffu) {
      failed_ = true;
      return;
    }
    UINT codePage = encoding_ == Encoding::kUtf8 ? CP_UTF8 : CP_ACP;
    int room = 0;
    char* to = nullptr;
    if (out_ != nullptr) {
      // A room of 0 would ask for the count alone.
      if (at_ >= room_) {
        failed_ = true;
        return;
      }
      size_t left = room_ - at_;
      room = left > 0x7fffffffu ? 0x7fffffff : static_cast<int>(left);
      to = out_ + at_;
    }
    int bytes = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), to, room, nullptr, nullptr);
    if (bytes <= 0) {
      failed_ = true;
      return;
    }
    at_ += static_cast<size_t>(bytes);
  }
  void LineEnd() {
    if (encoding_ == Encoding::kUtf16) {
      Bytes("\r\0\n\0", 4);
    } else {
      Bytes("\r\n", 2);
    }
  }
  void KeyLine(Text name, const IniKeyLine& key) {
    Chars(name);
    Chars(u"=");
    Chars(KeyValue(key));
    LineEnd();
  }
  size_t written() const { return at_; }
  bool failed() const { return failed_; }

 private:
  Encoding encoding_;
  char* out_;
  size_t room_;
  size_t at_ = 0;
  bool failed_ = false;
};

// The work of one merge: the sections' names, where each section and each
// key stands, the keys in one row (section by section).
struct MergeState {
  const IniSectionKeys* sections = nullptr;
  uint32_t sectionCount = 0;
  Text* names = nullptr;          // trimmed section names
  uint32_t* firstKey = nullptr;   // each section's first key in the row, then the total
  bool* found = nullptr;          // whether each section has its header in the text
  uint32_t* insertAfter = nullptr;  // the line each section's new keys follow
  KeyPlace* places = nullptr;     // per key of the row
  uint32_t* order = nullptr;      // the keys found, in file order
  uint32_t* headerOrder = nullptr;  // the sections found, in file order
  uint32_t keysFound = 0;
  uint32_t headersFound = 0;
  MergeState() = default;
  MergeState(const MergeState&) = delete;
  MergeState& operator=(const MergeState&) = delete;
  ~MergeState() {
    FreeMem(names);
    FreeMem(firstKey);
    FreeMem(found);
    FreeMem(insertAfter);
    FreeMem(places);
    FreeMem(order);
    FreeMem(headerOrder);
  }
};

// The new text: every line of the text with CR LF in the text's encoding,
// each key's line replaced or added, and the sections the text lacks at
// its end, each after a blank line.
void WriteMerged(const char* text, const DecodedText& decoded, const MergeState& state, TextWriter* out) {
  const IniSectionKeys* sections = state.sections;
  out->Bytes(text, decoded.bodyStart);
  uint32_t nextKey = 0;      // the next found key, in file order
  uint32_t nextSection = 0;  // the next found section, in file order
  bool lastBlank = true;
  for (uint32_t n = 0; n < decoded.count; ++n) {
    const Line& line = decoded.lines[n];
    if (nextKey < state.keysFound && state.places[state.order[nextKey]].line == n) {
      const KeyPlace& place = state.places[state.order[nextKey++]];
      out->KeyLine(place.name, *place.key);
      lastBlank = false;
    } else {
      out->Bytes(text + line.at, line.end - line.at);
      out->LineEnd();
      lastBlank = Trimmed(decoded.TextOf(n)).empty();
    }
    while (nextSection < state.headersFound && state.insertAfter[state.headerOrder[nextSection]] == n) {
      uint32_t s = state.headerOrder[nextSection++];
      for (uint32_t k = 0; k < sections[s].count; ++k) {
        if (state.places[state.firstKey[s] + k].found) continue;
        out->KeyLine(KeyName(sections[s].keys[k]), sections[s].keys[k]);
        lastBlank = false;
      }
    }
  }
  for (uint32_t s = 0; s < state.sectionCount; ++s) {
    if (state.found[s]) continue;
    if (!lastBlank) out->LineEnd();
    out->Chars(u"[");
    out->Chars(state.names[s]);
    out->Chars(u"]");
    out->LineEnd();
    for (uint32_t k = 0; k < sections[s].count; ++k) out->KeyLine(KeyName(sections[s].keys[k]), sections[s].keys[k]);
    lastBlank = false;
  }
}

}  // namespace

IniKeyMerge MergeIniKeySections(const char* text, uint32_t length, const IniSectionKeys* sections, uint32_t count,
                                char** merged, uint32_t* mergedLength) {
  if (merged == nullptr || mergedLength == nullptr) return IniKeyMerge::kNotMergeable;
  *merged = nullptr;
  *mergedLength = 0;
  if ((text == nullptr && length != 0) || (sections == nullptr && count != 0)) return IniKeyMerge::kNotMergeable;
  if (text == nullptr) text = "";
  if (length > 0x7ffffffeu) return IniKeyMerge::kNotMergeable;

  MergeState state;
  state.sections = sections;
  state.sectionCount = count;
  size_t slotCount = static_cast<size_t>(count) + 1;
  state.names = static_cast<Text*>(AllocZero(slotCount * sizeof(Text)));
  state.firstKey = static_cast<uint32_t*>(AllocZero((slotCount + 1) * sizeof(uint32_t)));
  state.found = static_cast<bool*>(AllocZero(slotCount * sizeof(bool)));
  state.insertAfter = static_cast<uint32_t*>(AllocZero(slotCount * sizeof(uint32_t)));
  state.headerOrder = static_cast<uint32_t*>(AllocZero(slotCount * sizeof(uint32_t)));
  if (state.names == nullptr || state.firstKey == nullptr || state.found == nullptr ||
      state.insertAfter == nullptr || state.headerOrder == nullptr) {
    return IniKeyMerge::kNotMergeable;
  }
  size_t keyCount = 0;
  for (uint32_t s = 0; s < count; ++s) {
    const IniSectionKeys& section = sections[s];
    if (section.section == nullptr || (section.keys == nullptr && section.count != 0)) {
      return IniKeyMerge::kNotMergeable;
    }
    state.names[s] = Trimmed(section.section);
    if (state.names[s].empty()) return IniKeyMerge::kNotMergeable;
    for (uint32_t n = 0; n < section.count; ++n) {
      if (section.keys[n].key == nullptr || (section.keys[n].value == nullptr && section.keys[n].valueLength != 0)) {
        return IniKeyMerge::kNotMergeable;
      }
    }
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
    auto sameSection = [&](uint32_t other) { return SameName(state.names[s], state.names[other]); };
    if (sectionTable.Find(state.names[s], 0, sameSection) >= 0) return IniKeyMerge::kNotMergeable;
    sectionTable.Put(state.names[s], 0, s);
    for (uint32_t n = 0; n < sections[s].count; ++n) {
      keyTable.Put(KeyName(sections[s].keys[n]), s + 1, state.firstKey[s] + n);
    }
  }

  DecodedText decoded;
  if (!Decode(text, length, &decoded)) return IniKeyMerge::kNotMergeable;

  int64_t current = -1;  // the section whose lines are being read
  for (uint32_t n = 0; n < decoded.count; ++n) {
    LineParts parts = ReadLine(decoded.TextOf(n));
    if (parts.kind == LineKind::kHeader) {
      current = -1;
      int64_t s = sectionTable.Find(parts.name, 0, [&](uint32_t index) { return SameName(parts.name, state.names[index]); });
      if (s >= 0 && !state.found[s]) {
        // The first section of a name is the one the keys go to.
        state.found[s] = true;
        state.insertAfter[s] = n;
        state.headerOrder[state.headersFound++] = static_cast<uint32_t>(s);
        current = s;
      }
      continue;
    }
    if (current < 0 || parts.kind == LineKind::kBlank) continue;
    state.insertAfter[current] = n;
    if (parts.kind != LineKind::kKey) continue;
    const IniSectionKeys& section = sections[current];
    uint32_t first = state.firstKey[current];
    int64_t row = keyTable.Find(parts.name, static_cast<uint64_t>(current) + 1, [&](uint32_t index) {
      return index >= first && index < first + section.count && SameName(parts.name, KeyName(section.keys[index - first]));
    });
    if (row < 0 || state.places[row].found) continue;
    state.places[row] = {true, n, parts.name, parts.value, parts.hasValue, &section.keys[row - first]};
    state.order[state.keysFound++] = static_cast<uint32_t>(row);
  }

  bool changed = false;
  for (uint32_t s = 0; s < count && !changed; ++s) {
    changed = !state.found[s];
    for (uint32_t n = 0; n < sections[s].count && !changed; ++n) {
      changed = !HoldsItsValue(sections[s].keys[n], state.places[state.firstKey[s] + n]);
    }
  }
  if (!changed) return IniKeyMerge::kUnchanged;

  TextWriter counter(decoded.encoding, nullptr, 0);
  WriteMerged(text, decoded, state, &counter);
  size_t total = counter.written();
  if (counter.failed() || total > 0x7ffffffe) return IniKeyMerge::kNotMergeable;
  ScopedMem outBlock(AllocZero(total + 1));
  auto* out = static_cast<char*>(outBlock.get());
  if (out == nullptr) return IniKeyMerge::kNotMergeable;
  TextWriter writer(decoded.encoding, out, total);
  WriteMerged(text, decoded, state, &writer);
  if (writer.failed() || writer.written() != total) return IniKeyMerge::kNotMergeable;
  *merged = static_cast<char*>(outBlock.release());
  *mergedLength = static_cast<uint32_t>(total);
  return IniKeyMerge::kMerged;
}

IniKeyMerge MergeIniKeyLines(const char* text, uint32_t length, const WCHAR* section, const IniKeyLine* keys,
                             uint32_t count, char** merged, uint32_t* mergedLength) {
  IniSectionKeys one = {section, keys, count};
  return MergeIniKeySections(text, length, &one, 1, merged, mergedLength);
}
