// Hive tree and hive file text.
//
// A hive file is UTF-8 text, one item a line:
//
//   tplx-hive 1                      first line: format and version
//   [SOFTWARE\Zanto\TplxDrv]         a key: its path from the hive root
//   "Version"=4:03000000             a value of that key: name, type, data
//   ""=1:6100620000000000            the key's default value (empty name)
//
// Every key has a line of its own (empty keys too), a parent before its
// children; "[]" is the hive root. Values follow their key's line. The
// type is a decimal number and the data its exact bytes in lower-case hex
// (an empty value has nothing after the colon). In names, '%', '"', '[',
// ']', '\', '=' and control characters are written as %XX, lone UTF-16
// surrogates as %uXXXX; everything else is plain UTF-8. Key paths join the
// escaped names with '\'.
#include "hive.h"

#include <algorithm>

#include "unicode.h"

namespace standin {
namespace {

const char kMagic[] = "tplx-hive 1";
const char kHex[] = "0123456789abcdef";

bool NeedsEscape(char16_t c) {
  return c < 0x20 || c == 0x7F || c == u'%' || c == u'"' || c == u'[' || c == u']' || c == u'\\' || c == u'=';
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendEscaped(std::string* out, std::u16string_view name) {
  size_t runStart = 0;
  auto flush = [&](size_t end) {
    if (end > runStart) *out += Utf16ToUtf8(name.substr(runStart, end - runStart));
  };
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (IsHighSurrogate(c) && i + 1 < name.size() && IsLowSurrogate(name[i + 1])) {
      ++i;  // a whole pair stays in the UTF-8 run
      continue;
    }
    bool lone = IsHighSurrogate(c) || IsLowSurrogate(c);
    if (!lone && !NeedsEscape(c)) continue;
    flush(i);
    if (lone) {
      *out += "%u";
      for (int shift = 12; shift >= 0; shift -= 4) *out += kHex[(c >> shift) & 0xF];
    } else {
      *out += '%';
      *out += kHex[c >> 4];
      *out += kHex[c & 0xF];
    }
    runStart = i + 1;
  }
  flush(name.size());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads n hex digits at s[*pos]; false when they are not all there.
bool ReadHex(std::string_view s, size_t* pos, int n, uint32_t* value) {
  if (*pos + n > s.size()) return false;
  *value = 0;
  for (int i = 0; i < n; ++i) {
    int d = HexDigit(s[*pos + i]);
    if (d < 0) return false;
    *value = (*value << 4) | static_cast<uint32_t>(d);
  }
  *pos += n;
  return true;
}

bool Unescape(std::string_view s, std::u16string* out) {
  out->clear();
  std::string run;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"' || c == '[' || c == ']' || c == '\\' || c == '=') return false;
    if (c != '%') {
      run += c;
      ++i;
      continue;
    }
    ++i;
    uint32_t v = 0;
    if (i < s.size() && s[i] == 'u') {
      ++i;
      if (!ReadHex(s, &i, 4, &v)) return false;
      *out += Utf8ToUtf16(run);
      run.clear();
      *out += static_cast<char16_t>(v);
    } else {
      if (!ReadHex(s, &i, 2, &v) || v >= 0x80) return false;
      run += static_cast<char>(v);
    }
  }
  *out += Utf8ToUtf16(run);
  return true;
}

bool ParseKeyLine(std::string_view path, HiveKey* root, HiveKey** current) {
  HiveKey* key = root;
  size_t depth = 0;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    std::u16string name;
    if (end == pos || !Unescape(path.substr(pos, end - pos), &name)) return false;
    if (name.size() > kMaxKeyNameLength || ++depth > kMaxKeyDepth) return false;
    key = AddSubkey(*key, name);
    pos = end + 1;
    if (end == path.size()) break;
    if (pos == path.size()) return false;  // trailing separator
  }
  *current = key;
  return true;
}

bool ParseValueLine(std::string_view line, HiveKey* key) {
  // "name"=type:hex
  size_t close = line.find('"', 1);
  if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != '=') return false;
  HiveValue v;
  if (!Unescape(line.substr(1, close - 1), &v.name) || v.name.size() > kMaxValueNameLength) return false;
  size_t colon = line.find(':', close + 2);
  if (colon == std::string_view::npos || colon == close + 2 || colon - (close + 2) > 10) return false;
  uint64_t type = 0;
  for (size_t i = close + 2; i < colon; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    type = type * 10 + static_cast<uint64_t>(line[i] - '0');
  }
  if (type > 0xFFFFFFFFu) return false;
  v.type = static_cast<uint32_t>(type);
  std::string_view hex = line.substr(colon + 1);
  if (hex.size() % 2 != 0) return false;
  v.data.resize(hex.size() / 2);
  for (size_t i = 0; i < v.data.size(); ++i) {
    int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    v.data[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  v.folded = FoldName(v.name);
  if (FindValue(*key, v.folded) != nullptr) return false;
  key->values.push_back(std::move(v));
  return true;
}

void SerializeKey(const HiveKey& key, const std::string& path, std::string* out) {
  *out += '[';
  *out += path;
  *out += "]\n";
  for (const HiveValue& v : key.values) {
    *out += '"';
    AppendEscaped(out, v.name);
    *out += "\"=";
    *out += std::to_string(v.type);
    *out += ':';
    for (uint8_t b : v.data) {
      *out += kHex[b >> 4];
      *out += kHex[b & 0xF];
    }
    *out += '\n';
  }
  for (const auto& sub : key.subkeys) {
    std::string subPath = path;
    if (!subPath.empty()) subPath += '\\';
    AppendEscaped(&subPath, sub->name);
    SerializeKey(*sub, subPath, out);
  }
}

bool FoldedLess(const std::unique_ptr<HiveKey>& k, std::u16string_view folded) { return k->folded < folded; }

}  // namespace

std::u16string FoldName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = FoldUpper(c);
  return out;
}

HiveKey* FindSubkey(const HiveKey& key, std::u16string_view folded) {
  auto it = std::lower_bound(key.subkeys.begin(), key.subkeys.end(), folded, FoldedLess);
  return it != key.subkeys.end() && (*it)->folded == folded ? it->get() : nullptr;
}

HiveValue* FindValue(HiveKey& key, std::u16string_view folded) {
  for (HiveValue& v : key.values) {
    if (v.folded == folded) return &v;
  }
  return nullptr;
}

const HiveValue* FindValue(const HiveKey& key, std::u16string_view folded) {
  return FindValue(const_cast<HiveKey&>(key), folded);
}

HiveKey* AddSubkey(HiveKey& key, std::u16string_view name) {
  std::u16string folded = FoldName(name);
  auto it = std::lower_bound(key.subkeys.begin(), key.subkeys.end(), folded, FoldedLess);
  if (it != key.subkeys.end() && (*it)->folded == folded) return it->get();
  auto sub = std::make_unique<HiveKey>();
  sub->name = std::u16string(name);
  sub->folded = std::move(folded);
  return key.subkeys.insert(it, std::move(sub))->get();
}

bool RemoveSubkey(HiveKey& key, std::u16string_view folded) {
  auto it = std::lower_bound(key.subkeys.begin(), key.subkeys.end(), folded, FoldedLess);
  if (it == key.subkeys.end() || (*it)->folded != folded) return false;
  key.subkeys.erase(it);
  return true;
}

bool ParseHive(std::string_view text, HiveKey* root) {
  *root = HiveKey();
  HiveKey* current = nullptr;
  bool first = true;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      if (line != kMagic) return false;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']' || !ParseKeyLine(line.substr(1, line.size() - 2), root, &current)) return false;
    } else if (line.front() == '"') {
      if (current == nullptr || !ParseValueLine(line, current)) return false;
    } else {
      return false;
    }
  }
  return !first;
}

std::string SerializeHive(const HiveKey& root) {
  std::string out = kMagic;
  out += '\n';
  SerializeKey(root, "", &out);
  return out;
}

}  // namespace standin
