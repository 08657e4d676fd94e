// The text of an ini file in memory: reading it from bytes, finding
// sections and keys as the profile functions do, editing it, writing it back.
#include "ini_file.h"

#include <algorithm>
#include <cstddef>

#include "codepage.h"
#include "unicode.h"

namespace standin {
namespace {

// Line feed is not a blank, because the text is split into lines on it before any trimming.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

std::u16string_view TrimLeft(std::u16string_view t) {
  size_t b = 0;
  while (b < t.size() && IsBlank(t[b])) ++b;
  return t.substr(b);
}

// Each LF ends a line and a CR just before it is dropped; a final LF adds no empty last line, and
// empty text yields no lines. For example, u"a\r\nb\n" gives "a" and "b".
void SplitWide(std::u16string_view text, std::vector<IniLine>* lines) {
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find(u'\n', start);
    size_t stop = nl == std::u16string_view::npos ? text.size() : nl;
    size_t end = stop;
    if (end > start && text[end - 1] == u'\r') --end;
    lines->push_back(IniLine{std::u16string(text.substr(start, end - start)), std::string(), false});
    start = stop + 1;
  }
}

// Whether the code page reads every byte below 0x80 as the character of
// that number (so that such a line's text is its bytes widened).
bool KeepsAscii(uint32_t codePage) {
  // Decodes all 128 low bytes once per file; if any of them comes back as another character, every
  // line keeps its own bytes.
  std::string ascii(0x80, '\0');
  for (size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<char>(i);
  std::u16string text = DecodeText(ascii, codePage);
  if (text.size() != ascii.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != static_cast<char16_t>(i)) return false;
  }
  return true;
}

bool IsAscii(std::string_view raw) {
  for (char c : raw) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void SplitAnsi(std::string_view bytes, uint32_t codePage, std::vector<IniLine>* lines) {
  lines->reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  bool keepsAscii = KeepsAscii(codePage);
  // A line feed byte never trails a lead byte in the supported code pages,
  // so the bytes can be split before they are decoded.
  size_t start = 0;
  while (start < bytes.size()) {
    size_t nl = bytes.find('\n', start);
    size_t stop = nl == std::string_view::npos ? bytes.size() : nl;
    size_t end = stop;
    if (end > start && bytes[end - 1] == '\r') --end;
    std::string_view raw = bytes.substr(start, end - start);
    // A line holding only bytes below 0x80 has text that narrows back to those same bytes.
    if (keepsAscii && IsAscii(raw)) {
      // The text is the bytes widened, so the bytes need no copy of their
      // own: writing the line back narrows the text again.
      lines->push_back(IniLine{std::u16string(raw.begin(), raw.end()), std::string(), true});
    } else {
      // Other lines keep their raw bytes, so an unchanged line is written back byte for byte even
      // if decoding and re-encoding would alter it.
      lines->push_back(IniLine{DecodeText(raw, codePage), std::string(raw), true});
    }
    start = stop + 1;
  }
}

// Rebuilds every section and key from the lines; edits that add or remove lines rerun it, except
// the single insert in SetIniValue, which shifts the offsets itself. A section ends at the next
// header or at the end of the file.
void IndexIni(IniFile* file) {
  file->sections.clear();
  bool inSection = false;
  for (size_t i = 0; i < file->lines.size(); ++i) {
    std::u16string_view t = TrimLeft(file->lines[i].text);
    if (!t.empty() && t[0] == u'[') {
      // The name runs to the last ']' of the line, so names may hold
      // brackets themselves. A line without ']' is no header.
      size_t close = t.rfind(u']');
      if (close != std::u16string_view::npos && close > 0) {
        if (inSection) file->sections.back().end = i;
        IniSection section;
        // For example, "[a]b] ; x" finds the last ']' after "b", and the name becomes "a]b".
        section.name = std::u16string(TrimIniBlanks(t.substr(1, close - 1)));
        section.header = i;
        section.end = file->lines.size();
        file->sections.push_back(std::move(section));
        inSection = true;
        continue;
      }
    }
    // Lines before the first header, blank lines and ';' comments are not keys; a line without '='
    // is a key with no value.
    if (!inSection || t.empty() || t[0] == u';') continue;
    IniKey key;
    key.line = i;
    size_t eq = t.find(u'=');
    if (eq == std::u16string_view::npos) {
      key.name = std::u16string(TrimIniBlanks(t));
    } else {
      key.name = std::u16string(TrimIniBlanks(t.substr(0, eq)));
      key.value = std::u16string(TrimIniBlanks(t.substr(eq + 1)));
      key.hasValue = true;
    }
    file->sections.back().keys.push_back(std::move(key));
  }
}

// The pointer refers into file->sections, which is not const here.
IniSection* FindSectionMutable(IniFile* file, std::u16string_view name) {
  return const_cast<IniSection*>(FindIniSection(*file, name));
}

// A new or edited line is not original, so SerializeIni encodes its text in the file's code page.
IniLine NewLine(std::u16string text) { return IniLine{std::move(text), std::string(), false}; }

// The last line of a section that is not blank (the header when none).
size_t LastContentLine(const IniFile& file, const IniSection& section) {
  for (size_t i = section.end; i > section.header + 1; --i) {
    if (!TrimIniBlanks(file.lines[i - 1].text).empty()) return i - 1;
  }
  return section.header;
}

void AppendSection(IniFile* file, std::u16string_view name, const std::vector<std::u16string>& lines) {
  // A blank line separates the new section from the previous text only when the last line is not
  // already blank.
  if (!file->lines.empty() && !TrimIniBlanks(file->lines.back().text).empty()) file->lines.push_back(NewLine(u""));
  file->lines.push_back(NewLine(u"[" + std::u16string(name) + u"]"));
  for (const std::u16string& l : lines) file->lines.push_back(NewLine(l));
}

void EraseLines(IniFile* file, size_t first, size_t last) {
  // Erases the half-open range [first, last); an empty or reversed range does nothing.
  if (first >= last) return;
  file->lines.erase(file->lines.begin() + static_cast<std::ptrdiff_t>(first), file->lines.begin() + static_cast<std::ptrdiff_t>(last));
}

}  // namespace

std::u16string_view TrimIniBlanks(std::u16string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

IniFile ParseIni(std::string_view bytes, uint32_t ansiCodePage) {
  IniFile file;
  file.codePage = ansiCodePage;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    file.encoding = IniEncoding::kUtf16Le;
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // The BOM's two bytes are skipped, and an odd trailing byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
    SplitWide(text, &file.lines);
  } else if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    file.encoding = IniEncoding::kUtf8;
    SplitWide(Utf8ToUtf16(bytes.substr(3)), &file.lines);
  } else {
    SplitAnsi(bytes, ansiCodePage, &file.lines);
  }
  IndexIni(&file);
  return file;
}

std::string SerializeIni(const IniFile& file) {
  std::string out;
  if (file.encoding == IniEncoding::kUtf16Le) {
    out += "\xFF\xFE";
    for (const IniLine& line : file.lines) {
      for (char16_t c : line.text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
      }
      // Every line, the last one too, ends in CR LF; the BOM is written even for a file with no
      // lines.
      out.append("\r\0\n\0", 4);
    }
    return out;
  }
  if (file.encoding == IniEncoding::kUtf8) out += "\xEF\xBB\xBF";
  for (const IniLine& line : file.lines) {
    if (file.encoding == IniEncoding::kUtf8) {
      out += Utf16ToUtf8(line.text);
    } else {
      // Edited lines are encoded, unchanged pure-ASCII lines are narrowed, and other unchanged
      // lines get their original bytes back.
      if (!line.original) {
        out += EncodeText(line.text, file.codePage);
      } else if (line.bytes.empty()) {
        for (char16_t c : line.text) out += static_cast<char>(c);
      } else {
        out += line.bytes;
      }
    }
    out += "\r\n";
  }
  return out;
}

const IniSection* FindIniSection(const IniFile& file, std::u16string_view name) {
  name = TrimIniBlanks(name);
  for (const IniSection& s : file.sections) {
    if (EqualNoCase(s.name, name)) return &s;
  }
  return nullptr;
}

const IniKey* FindIniKey(const IniSection& section, std::u16string_view name) {
  name = TrimIniBlanks(name);
  for (const IniKey& k : section.keys) {
    if (EqualNoCase(k.name, name)) return &k;
  }
  return nullptr;
}

bool SetIniValue(IniFile* file, std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  section = TrimIniBlanks(section);
  key = TrimIniBlanks(key);
  IniSection* s = FindSectionMutable(file, section);
  if (s == nullptr) {
    AppendSection(file, section, {std::u16string(key) + u"=" + std::u16string(value)});
    IndexIni(file);
  } else if (const IniKey* k = FindIniKey(*s, key)) {
    // The given value is compared untrimmed with the trimmed stored one, so a value with blanks
    // around it always rewrites the line.
    if (k->hasValue && k->value == value) return false;
    // The key keeps the spelling it has in the file.
    file->lines[k->line] = NewLine(k->name + u"=" + std::u16string(value));
    // For example, key "[a" and value "b]" give the line "[a=b]", which now reads as a section
    // named "a=b", so the whole index is rebuilt.
    if (k->name[0] == u'[') {
      // The new line may read as a header now.
      IndexIni(file);
      return true;
    }
    // Still a line of that key: only its value changes in the index.
    IniKey* edited = const_cast<IniKey*>(k);
    edited->value = std::u16string(TrimIniBlanks(value));
    edited->hasValue = true;
  } else {
    // Inserting after the last non-blank line keeps the section's blank lines at its end.
    size_t at = LastContentLine(*file, *s) + 1;
    file->lines.insert(file->lines.begin() + static_cast<std::ptrdiff_t>(at),
                       NewLine(std::u16string(key) + u"=" + std::u16string(value)));
    // The index moves past the new line, which ends the section's keys.
    for (IniSection& section : file->sections) {
      if (section.header >= at) ++section.header;
      // This includes the edited section's own end, which is always at or past the insert point,
      // so the section takes in the new line.
      if (section.end >= at) ++section.end;
      for (IniKey& k : section.keys) {
        if (k.line >= at) ++k.line;
      }
    }
    IniKey added;
    added.name = std::u16string(key);
    added.value = std::u16string(TrimIniBlanks(value));
    added.hasValue = true;
    added.line = at;
    s->keys.push_back(std::move(added));
  }
  return true;
}

bool DeleteIniKey(IniFile* file, std::u16string_view section, std::u16string_view key) {
  const IniSection* s = FindIniSection(*file, section);
  if (s == nullptr) return false;
  // Every key of that name in the first matching section is removed, because a key can appear more
  // than once; the lines are erased from last to first so the earlier line numbers stay valid.
  std::vector<size_t> doomed;
  key = TrimIniBlanks(key);
  for (const IniKey& k : s->keys) {
    if (EqualNoCase(k.name, key)) doomed.push_back(k.line);
  }
  if (doomed.empty()) return false;
  for (size_t i = doomed.size(); i > 0; --i) EraseLines(file, doomed[i - 1], doomed[i - 1] + 1);
  IndexIni(file);
  return true;
}

bool DeleteIniSection(IniFile* file, std::u16string_view section) {
  section = TrimIniBlanks(section);
  bool changed = false;
  // Walks backwards so each erase lies after the sections still to be checked, keeping their line
  // numbers and the reference s valid until IndexIni runs.
  for (size_t i = file->sections.size(); i > 0; --i) {
    const IniSection& s = file->sections[i - 1];
    if (!EqualNoCase(s.name, section)) continue;
    EraseLines(file, s.header, s.end);
    changed = true;
  }
  if (changed) IndexIni(file);
  return changed;
}

bool ReplaceIniSection(IniFile* file, std::u16string_view section, const std::vector<std::u16string>& lines) {
  section = TrimIniBlanks(section);
  const IniSection* s = FindIniSection(*file, section);
  if (s == nullptr) {
    AppendSection(file, section, lines);
  } else {
    // Keeps the header and the blank lines at the section's end, and puts the new lines right
    // after the header.
    size_t first = s->header + 1;
    EraseLines(file, first, LastContentLine(*file, *s) + 1);
    std::vector<IniLine> added;
    for (const std::u16string& l : lines) added.push_back(NewLine(l));
    file->lines.insert(file->lines.begin() + static_cast<std::ptrdiff_t>(first), added.begin(), added.end());
  }
  IndexIni(file);
  // True even when the new lines equal the old ones.
  return true;
}

}  // namespace standin
