// The text of an ini file in memory: its lines, the sections and keys found
// in them, reading from and writing to the file's bytes, and the edits the
// profile functions make. No file access and no locking here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

enum class IniEncoding { kAnsi, kUtf16Le, kUtf8 };

struct IniLine {
  std::u16string text;  // without its line end
  std::string bytes;    // the bytes it was read from (ANSI files); empty when they are the text narrowed
  bool original = false;  // text unchanged since reading: bytes are written back as they were
};

struct IniKey {
  std::u16string name;   // blanks around it removed
  std::u16string value;  // blanks around it removed, quotes kept
  bool hasValue = false;  // the line holds '='
  size_t line = 0;
};

struct IniSection {
  std::u16string name;  // between the first '[' and the last ']', blanks removed
  size_t header = 0;    // line of "[name]"
  size_t end = 0;       // one past the section's last line
  std::vector<IniKey> keys;  // comment (';') and blank lines left out
};

struct IniFile {
  IniEncoding encoding = IniEncoding::kAnsi;
  uint32_t codePage = 1252;  // of an ANSI file
  std::vector<IniLine> lines;
  std::vector<IniSection> sections;  // in file order; lines before the first header belong to none
};

// Reads a file's bytes: FF FE opens UTF-16LE, EF BB BF UTF-8, anything else
// is ANSI text of the code page given. Line ends may be CR LF or LF.
IniFile ParseIni(std::string_view bytes, uint32_t ansiCodePage);
// The file's bytes, every line ending in CR LF, in the file's encoding
// (with its byte-order mark).
std::string SerializeIni(const IniFile& file);

// The first section or key of that name, case ignored and blanks around
// the name ignored; null when there is none.
const IniSection* FindIniSection(const IniFile& file, std::u16string_view name);
const IniKey* FindIniKey(const IniSection& section, std::u16string_view name);

// Blanks (space, tab, CR, VT, FF) removed from both ends.
std::u16string_view TrimIniBlanks(std::u16string_view text);

// Edits. Each returns true when the text changed; names are taken with
// their blanks removed.
// Sets key=value in the first section of that name, adding the key after
// the section's last line or the section at the end of the file.
bool SetIniValue(IniFile* file, std::u16string_view section, std::u16string_view key, std::u16string_view value);
// Removes the key from the first section of that name.
bool DeleteIniKey(IniFile* file, std::u16string_view section, std::u16string_view key);
// Removes every section of that name with all its lines.
bool DeleteIniSection(IniFile* file, std::u16string_view section);
// Replaces the lines of the first section of that name (its blank lines at
// the end kept) by the lines given, adding the section at the end when
// missing.
bool ReplaceIniSection(IniFile* file, std::u16string_view section, const std::vector<std::u16string>& lines);

}  // namespace standin
