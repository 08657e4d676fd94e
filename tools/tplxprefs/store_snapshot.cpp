// Snapshots of the printer's stores through the platform's own calls
// (printer data, registry) and of the settings files read from the world's
// drive C:. Short binary values are shown by their bytes (four bytes also
// as the number they hold), long ones by size and fingerprint, and values
// named as passwords only as set or empty, so that no secret reaches the
// report.
#include "store_snapshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "devmode_text.h"
#include "shown_text.h"
#include "standin/world.h"
#include "win/windows.h"

namespace tplxprefs {
namespace {

// Settings files in ini form, by extension, and the largest one read.
const char* const kSettingsExtensions[] = {".ini", ".kst", ".ksd", ".ksq", ".ksr", ".ksb"};
// Settings files over 1 MiB (1 << 20 bytes) are skipped by TakeFiles, as are files whose size
// cannot be read.
constexpr uintmax_t kLargestSettingsFile = 1 << 20;
// Binary values up to this size are shown byte by byte.
constexpr size_t kShownBinaryBytes = 16;

// Three bytes per UTF-16 unit is enough, because one unit becomes at most three UTF-8 bytes and a
// surrogate pair becomes four; a failed conversion (n <= 0) gives an empty string.
std::string Utf8(const std::u16string& s) {
  std::string out(s.size() * 3 + 1, 0);
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(),
                              static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Each ANSI byte yields at most one UTF-16 unit, so the buffer of size + 1 always fits; a failed
// conversion gives an empty string.
std::u16string FromAnsi(const std::string& s) {
  std::u16string out(s.size() + 1, 0);
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(),
                              static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string Shown(const std::u16string& s) { return hostkit::ShownText(Utf8(s)); }

// 64-bit FNV-1a: the offset basis is XORed with each byte and multiplied by the FNV prime, then
// printed as 16 hex digits. Equal values always show equal fingerprints, so a changed long value
// still shows up as a "~" line.
std::string Fingerprint(const BYTE* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// A typed value as the report shows it.
std::string ValueText(const std::string& name, DWORD type, const BYTE* data, size_t size) {
  // A name taken for a password reduces every type to "empty" or "set", so its content never
  // reaches the report.
  bool secret = IsPasswordName(name);
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
      std::u16string text;
      // The bytes are read as UTF-16LE pairs, and an odd trailing byte is ignored. REG_SZ stops at
      // the first NUL. For REG_MULTI_SZ each NUL becomes '|' and trailing bars are removed, so a|b
      // followed by two NULs shows as "a|b".
      for (size_t i = 0; i + 1 < size; i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0 && type != REG_MULTI_SZ) break;
        text += c == 0 ? u'|' : c;
      }
      while (type == REG_MULTI_SZ && !text.empty() && text.back() == u'|') text.pop_back();
      if (secret) return text.empty() ? "empty" : "set";
      return std::string(type == REG_MULTI_SZ ? "multi_sz " : "sz ") + "\"" + Shown(text) + "\"";
    }
    // Only a four-byte REG_DWORD shows as "dword N". A REG_DWORD of any other size falls through
    // to the byte form below.
    case REG_DWORD:
      if (size == 4) {
        DWORD v = 0;
        std::memcpy(&v, data, 4);
        if (secret) return v == 0 ? "empty" : "set";
        return "dword " + std::to_string(v);
      }
      [[fallthrough]];
    default:
      if (secret) return size == 0 ? "empty" : "set";
      // Example: the four bytes 03 FF 81 05 show as " 03 FF 81 05 (92405507)" on a little-endian
      // host, because memcpy reads them in host order.
      if (size <= kShownBinaryBytes) {
        std::string text = "type " + std::to_string(type) + ", " + std::to_string(size) + " bytes:";
        char pair[4];
        for (size_t i = 0; i < size; ++i) {
          std::snprintf(pair, sizeof pair, " %02X", data[i]);
          text += pair;
        }
        if (size == 4) {
          DWORD v = 0;
          std::memcpy(&v, data, 4);
          text += " (" + std::to_string(v) + ")";
        }
        return text;
      }
      return "type " + std::to_string(type) + ", " + std::to_string(size) + " bytes, fingerprint " +
             Fingerprint(data, size);
  }
}

// A null handle leaves printerData empty. Values are read by index until the call returns anything
// but ERROR_SUCCESS. The name buffer's size is passed in bytes, 1024 chars × 2.
void TakePrinterData(HANDLE printer, std::map<std::string, std::string>* out) {
  if (printer == nullptr) return;
  for (DWORD index = 0;; ++index) {
    DWORD nameBytes = 0, type = 0, dataBytes = 0;
    std::vector<char16_t> name(1024);
    std::vector<BYTE> data(1 << 16);
    DWORD rc = EnumPrinterDataW(printer, index, name.data(), static_cast<DWORD>(name.size() * 2), &nameBytes, &type,
                                data.data(), static_cast<DWORD>(data.size()), &dataBytes);
    // ERROR_MORE_DATA with a larger dataBytes means only the data buffer was too small, so it is
    // grown once and the same index is read again. Any other ERROR_MORE_DATA ends the enumeration
    // at the break below.
    if (rc == ERROR_MORE_DATA && dataBytes > data.size()) {
      data.resize(dataBytes);
      rc = EnumPrinterDataW(printer, index, name.data(), static_cast<DWORD>(name.size() * 2), &nameBytes, &type,
                            data.data(), static_cast<DWORD>(data.size()), &dataBytes);
    }
    if (rc != ERROR_SUCCESS) break;
    std::string shown = Shown(std::u16string(name.data()));
    (*out)["\"" + shown + "\""] = ValueText(shown, type, data.data(), dataBytes);
  }
}

// The key itself is recorded as "(key)", so a key with no values still shows as added or removed.
// The value name, data and sizes are reset on each pass because RegEnumValueW overwrites them.
void TakeKey(HKEY key, const std::string& path, std::map<std::string, std::string>* out, int depth) {
  (*out)[path] = "(key)";
  for (DWORD index = 0;; ++index) {
    char16_t name[16384];
    DWORD chars = 16384, type = 0, bytes = 0;
    std::vector<BYTE> data(1 << 16);
    bytes = static_cast<DWORD>(data.size());
    if (RegEnumValueW(key, index, name, &chars, nullptr, &type, data.data(), &bytes) != ERROR_SUCCESS) break;
    std::string shown = Shown(std::u16string(name, chars));
    (*out)[path + " \"" + shown + "\""] = ValueText(shown, type, data.data(), bytes);
  }
  // Past depth 16 a key's values are still recorded, but its subkeys are not visited.
  if (depth > 16) return;
  for (DWORD index = 0;; ++index) {
    char16_t name[256];
    DWORD chars = 256;
    if (RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    std::u16string subName(name, chars);
    // A subkey that cannot be opened for reading is skipped, and the enumeration goes on with the
    // next index.
    if (RegOpenKeyExW(key, subName.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    TakeKey(sub, path + "\\" + Shown(subName), out, depth + 1);
    RegCloseKey(sub);
  }
}

// The same subtree is read under both roots, with entries prefixed "HKLM" or "HKCU". A root
// without that key adds nothing.
void TakeRegistry(std::map<std::string, std::string>* out) {
  const struct {
    HKEY root;
    const char* name;
  } roots[] = {{HKEY_LOCAL_MACHINE, "HKLM"}, {HKEY_CURRENT_USER, "HKCU"}};
  for (const auto& r : roots) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(r.root, u"SOFTWARE\\ZANTO", 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    TakeKey(key, std::string(r.name) + "\\SOFTWARE\\ZANTO", out, 0);
    RegCloseKey(key);
  }
}

bool IsSettingsFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The extension is lower-cased in ASCII, so "A.INI" matches ".ini". A file with no extension
  // gives an empty string and never matches.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const char* e : kSettingsExtensions) {
    if (ext == e) return true;
  }
  return false;
}

// The text of a settings file: UTF-16LE after its byte-order mark, else
// ANSI in the machine's code page.
std::u16string FileText(const std::string& bytes) {
  // Only the FF FE mark selects UTF-16LE, and an odd last byte is dropped. Any other file,
  // including UTF-8 with a mark, is converted from the ANSI code page.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    }
    return text;
  }
  return FromAnsi(bytes);
}

std::u16string Trim(const std::u16string& s) {
  // Lines are split on '\n' alone, so trimming '\r' here is what handles CRLF files.
  size_t a = s.find_first_not_of(u" \t\r");
  if (a == std::u16string::npos) return u"";
  size_t b = s.find_last_not_of(u" \t\r");
  return s.substr(a, b - a + 1);
}

// Entries are keyed "C:\path [SECTION] KEY". Keys before any section header get an empty section,
// giving "C:\a.ini [] KEY". A repeated key in one section keeps its last value. Lines starting
// with ';' and lines without '=' are ignored.
void TakeFile(const std::string& windowsPath, const std::string& bytes, std::map<std::string, std::string>* out) {
  std::u16string text = FileText(bytes);
  std::u16string section;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[' && line.back() == u']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) continue;
    std::string key = Shown(Trim(line.substr(0, eq)));
    std::u16string value = Trim(line.substr(eq + 1));
    std::string shown = IsPasswordName(key) ? (value.empty() ? "empty" : "set") : "\"" + Shown(value) + "\"";
    (*out)[windowsPath + " [" + Shown(section) + "] " + key] = shown;
  }
}

void TakeFiles(std::map<std::string, std::string>* out) {
  // An empty host path means the world's C: has no host directory, and no files are read.
  std::string root = standin::HostPathOf(u"C:\\");
  if (root.empty()) return;
  std::error_code ec;
  auto it = std::filesystem::recursive_directory_iterator(root, std::filesystem::directory_options::skip_permission_denied, ec);
  // An error while moving to the next entry stops the walk. Directories denied to the reader are
  // skipped instead.
  for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::filesystem::directory_entry& entry = *it;
    std::error_code fileError;
    if (!entry.is_regular_file(fileError) || !IsSettingsFile(entry.path())) continue;
    uintmax_t size = entry.file_size(fileError);
    if (fileError || size > kLargestSettingsFile) continue;
    // A file that cannot be opened reads as no bytes and adds no entries.
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string relative = std::filesystem::relative(entry.path(), root, fileError).string();
    // The relative host path gets backslashes, so "dir/a.ini" is reported as "C:\dir\a.ini".
    for (char& c : relative) c = c == '/' ? '\\' : c;
    TakeFile("C:\\" + hostkit::ShownText(relative), bytes, out);
  }
}

// The file of a settings-file entry ("C:\path [SECTION] KEY") and the rest.
std::string FileOf(const std::string& place) { return place.substr(0, place.find(" [")); }

// Keys of one settings file: "[SECTION] KEY" -> value.
using FileKeys = std::map<std::string, std::string>;

// Example: "C:\a.ini [S] K" goes to files["C:\a.ini"]["[S] K"]. The std::min keeps substr in range
// when the entry is no longer than its file.
std::map<std::string, FileKeys> ByFile(const std::map<std::string, std::string>& entries) {
  std::map<std::string, FileKeys> files;
  for (const auto& [place, value] : entries) {
    std::string file = FileOf(place);
    files[file][place.substr(std::min(place.size(), file.size() + 1))] = value;
  }
  return files;
}

// A file's value ("\"1\"") as the DEVMODE shows the item (1, or "text").
std::string Unquoted(const std::string& value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"' ? value.substr(1, value.size() - 2) : value;
}

// Whether two values are the same number however written (92405507 and
// 0x0581FF03).
bool SameNumber(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  char* endA = nullptr;
  char* endB = nullptr;
  // Base 0 accepts 0x hex, a leading-zero octal and decimal. Both strings must be used up
  // entirely, so "12abc" never matches.
  unsigned long long x = std::strtoull(a.c_str(), &endA, 0);
  unsigned long long y = std::strtoull(b.c_str(), &endB, 0);
  return *endA == 0 && *endB == 0 && x == y;
}

// A settings file new as a whole: one line with its key count, then the
// keys whose value differs from the setting of the same name in the
// reference (the DEVMODE the session started from).
void SummariseNewFile(const std::string& file, const FileKeys& keys, const std::map<std::string, std::string>& reference,
                      std::vector<std::string>* found) {
  // A key is matched against the reference only by the name after "] ", so its section is ignored.
  // Keys the reference lacks, and keys equal to it as text, unquoted text or number, are not
  // listed.
  std::vector<std::string> unlike;
  for (const auto& [key, value] : keys) {
    size_t close = key.find("] ");
    std::string name = close == std::string::npos ? key : key.substr(close + 2);
    auto it = reference.find(name);
    if (it == reference.end() || it->second == value || it->second == Unquoted(value) ||
        SameNumber(it->second, Unquoted(value))) {
      continue;
    }
    unlike.push_back("    " + key + ": " + value + " (the DEVMODE has " + it->second + ")");
  }
  // The trailing colon appears only when indented lines follow it.
  found->push_back("  + " + file + ": a new file of " + std::to_string(keys.size()) + " key(s), " +
                   std::to_string(unlike.size()) + " of them unlike the DEVMODE the session started from" +
                   (unlike.empty() ? "" : ":"));
  found->insert(found->end(), unlike.begin(), unlike.end());
}

// Lines read "+" for added, "~" for changed with old -> new, and "-" for removed, each in map key
// order. Added and changed lines come first, then removed ones. A heading is added only when
// something differs.
void Compare(const char* heading, const std::map<std::string, std::string>& before,
             const std::map<std::string, std::string>& after, std::vector<std::string>* lines,
             const std::map<std::string, std::string>* reference = nullptr) {
  std::vector<std::string> found;
  std::map<std::string, FileKeys> filesBefore;
  std::map<std::string, FileKeys> filesAfter;
  // Only the settings-files comparison gets a reference. There, a file absent from the first
  // snapshot is summarised instead of being listed key by key. Removed files are still listed key
  // by key.
  bool summariseNewFiles = reference != nullptr;
  if (summariseNewFiles) {
    filesBefore = ByFile(before);
    filesAfter = ByFile(after);
  }
  for (const auto& [place, value] : after) {
    auto it = before.find(place);
    if (it == before.end()) {
      if (summariseNewFiles) {
        std::string file = FileOf(place);
        if (!filesBefore.count(file)) {
          // The first key of a new file stands for the whole file.
          const FileKeys& keys = filesAfter[file];
          // The key part of a place is unique within its file, so exactly one place matches
          // keys.begin(). Each new file is therefore summarised once, and its other keys are
          // skipped by the continue.
          if (place.substr(std::min(place.size(), file.size() + 1)) == keys.begin()->first) {
            SummariseNewFile(file, keys, *reference, &found);
          }
          continue;
        }
      }
      found.push_back("  + " + place + ": " + value);
    } else if (it->second != value) {
      found.push_back("  ~ " + place + ": " + it->second + " -> " + value);
    }
  }
  for (const auto& [place, value] : before) {
    if (!after.count(place)) found.push_back("  - " + place + ": " + value);
  }
  if (found.empty()) return;
  lines->push_back(heading);
  lines->insert(lines->end(), found.begin(), found.end());
}

}  // namespace

// The three stores are read independently, and a null printer handle only leaves printerData
// empty.
StoreSnapshot TakeSnapshot(HANDLE printer) {
  StoreSnapshot snapshot;
  TakePrinterData(printer, &snapshot.printerData);
  TakeRegistry(&snapshot.registry);
  TakeFiles(&snapshot.files);
  return snapshot;
}

// Each store is compared on its own. An empty result means no store differed.
std::vector<std::string> SnapshotChanges(const StoreSnapshot& before, const StoreSnapshot& after,
                                         const std::map<std::string, std::string>* reference) {
  std::vector<std::string> lines;
  Compare(" printer data:", before.printerData, after.printerData, &lines);
  Compare(" registry:", before.registry, after.registry, &lines);
  Compare(" settings files:", before.files, after.files, &lines, reference);
  return lines;
}

}  // namespace tplxprefs
