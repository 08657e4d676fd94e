// The DEVMODE's public fields through a table of names and offsets; the
// private part through the settings library's item table, whose rows give
// each item's key name, type word and offset.
#include "devmode_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>

#include "devmode_file.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "shown_text.h"
#include "win/windows.h"

namespace tplxprefs {
namespace {

// Decides how a public field is read, written, and how many bytes it spans.
enum class FieldKind { Name, Signed16, Unsigned16, Unsigned32, Hex32 };

struct PublicField {
  const char* name;
  size_t offset;
  FieldKind kind;
  DWORD bit;  // its dmFields bit, 0 for none
};

// Row order fixes the ids that DescribeDevmode assigns, starting at 1. Each name is paired with
// the offset given in its own row, which is not always the member of the same name.
const PublicField kPublicFields[] = {
    {"dmDeviceName", offsetof(DEVMODEW, dmDeviceName), FieldKind::Name, 0},
    {"dmSpecVersion", offsetof(DEVMODEW, dmSpecVersion), FieldKind::Unsigned16, 0},
    {"dmDriverVersion", offsetof(DEVMODEW, dmDriverVersion), FieldKind::Unsigned16, 0},
    {"dmSize", offsetof(DEVMODEW, dmSize), FieldKind::Unsigned16, 0},
    {"dmDriverExtra", offsetof(DEVMODEW, dmDriverExtra), FieldKind::Unsigned16, 0},
    {"dmFields", offsetof(DEVMODEW, dmFields), FieldKind::Hex32, 0},
    {"dmOrientation", offsetof(DEVMODEW, dmOrientation), FieldKind::Signed16, DM_ORIENTATION},
    {"dmPaperSize", offsetof(DEVMODEW, dmPaperSize), FieldKind::Signed16, DM_PAPERSIZE},
    {"dmPaperLength", offsetof(DEVMODEW, dmPaperLength), FieldKind::Signed16, DM_PAPERLENGTH},
    {"dmPaperWidth", offsetof(DEVMODEW, dmPaperWidth), FieldKind::Signed16, DM_PAPERWIDTH},
    {"dmScale", offsetof(DEVMODEW, dmScale), FieldKind::Signed16, DM_SCALE},
    {"dmCopies", offsetof(DEVMODEW, dmCopies), FieldKind::Signed16, DM_COPIES},
    {"dmDefaultSource", offsetof(DEVMODEW, dmDefaultSource), FieldKind::Signed16, DM_DEFAULTSOURCE},
    {"dmPrintQuality", offsetof(DEVMODEW, dmPrintQuality), FieldKind::Signed16, DM_PRINTQUALITY},
    {"dmColor", offsetof(DEVMODEW, dmColor), FieldKind::Signed16, DM_COLOR},
    {"dmDuplex", offsetof(DEVMODEW, dmDuplex), FieldKind::Signed16, DM_DUPLEX},
    {"dmYResolution", offsetof(DEVMODEW, dmYResolution), FieldKind::Signed16, DM_YRESOLUTION},
    {"dmTTOption", offsetof(DEVMODEW, dmTTOption), FieldKind::Signed16, DM_TTOPTION},
    {"dmCollate", offsetof(DEVMODEW, dmCollate), FieldKind::Signed16, DM_COLLATE},
    {"dmFormName", offsetof(DEVMODEW, dmFormName), FieldKind::Name, DM_FORMNAME},
    {"dmLogPixels", offsetof(DEVMODEW, dmLogPixels), FieldKind::Unsigned16, 0},
    {"dmBitsPerPel", offsetof(DEVMODEW, dmBitsPerPel), FieldKind::Unsigned32, 0},
    {"dmPelsWidth", offsetof(DEVMODEW, dmPelsWidth), FieldKind::Unsigned32, 0},
    {"dmPelsHeight", offsetof(DEVMODEW, dmPelsHeight), FieldKind::Unsigned32, 0},
    {"dmNup", offsetof(DEVMODEW, dmDisplayFlags), FieldKind::Unsigned32, 0},
    {"dmDisplayFrequency", offsetof(DEVMODEW, dmDisplayFrequency), FieldKind::Unsigned32, 0},
    {"dmICMMethod", offsetof(DEVMODEW, dmICMMethod), FieldKind::Unsigned32, DM_ICMMETHOD},
    {"dmICMIntent", offsetof(DEVMODEW, dmICMIntent), FieldKind::Unsigned32, DM_ICMINTENT},
    {"dmMediaType", offsetof(DEVMODEW, dmMediaType), FieldKind::Unsigned32, DM_MEDIATYPE},
    {"dmDitherType", offsetof(DEVMODEW, dmDitherType), FieldKind::Unsigned32, DM_DITHERTYPE},
    {"dmReserved1", offsetof(DEVMODEW, dmICCManufacturer), FieldKind::Unsigned32, 0},
    {"dmReserved2", offsetof(DEVMODEW, dmICCModel), FieldKind::Unsigned32, 0},
    {"dmPanningWidth", offsetof(DEVMODEW, dmPanningWidth), FieldKind::Unsigned32, 0},
    {"dmPanningHeight", offsetof(DEVMODEW, dmPanningHeight), FieldKind::Unsigned32, 0},
};

// Reads past the end of the buffer return 0 instead of failing. Get32 works the same way.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  uint16_t v = 0;
  if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// These do no bounds checks. Callers must make sure at plus the width lies inside the buffer.
void Put16(std::vector<uint8_t>* b, size_t at, uint16_t v) { std::memcpy(b->data() + at, &v, sizeof v); }
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) { std::memcpy(b->data() + at, &v, sizeof v); }

// Lower-cases ASCII letters only. Other bytes, including UTF-8 sequences, are left unchanged.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

// The text in UTF-8, converted by the system.
std::string Utf8(const std::u16string& s) {
  if (s.empty()) return "";
  // The first call with no buffer returns the byte count needed, and the second call fills the
  // buffer. A conversion failure yields an empty string.
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::u16string Utf16(const std::string& s) {
  // One UTF-16 unit per UTF-8 byte is always enough, so a single call fills the buffer. It is then
  // cut to the reported count, or to empty on failure.
  std::u16string out(s.size() + 1, 0);
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(),
                              static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// A wide text of at most `chars` characters at the offset, up to its NUL.
std::u16string WideAt(const std::vector<uint8_t>& b, size_t at, size_t chars) {
  std::u16string s;
  // Stops at the first NUL, after chars characters, or where the buffer ends, whichever comes
  // first.
  for (size_t i = 0; i < chars && at + 2 * i + 2 <= b.size(); ++i) {
    char16_t c = static_cast<char16_t>(Get16(b, at + 2 * i));
    if (c == 0) break;
    s += c;
  }
  return s;
}

std::string Quoted(const std::string& text) { return "\"" + hostkit::ShownText(text) + "\""; }

std::string PublicText(const std::vector<uint8_t>& b, const PublicField& f) {
  switch (f.kind) {
    case FieldKind::Name:
      // Name fields are read as at most CCHDEVICENAME wide characters.
      return Quoted(Utf8(WideAt(b, f.offset, CCHDEVICENAME)));
    case FieldKind::Signed16:
      // The 16 bits are reinterpreted as signed, so 0xFFFF shows as -1.
      return std::to_string(static_cast<int16_t>(Get16(b, f.offset)));
    case FieldKind::Unsigned16:
      return std::to_string(Get16(b, f.offset));
    case FieldKind::Unsigned32:
      return std::to_string(Get32(b, f.offset));
    case FieldKind::Hex32: {
      char text[16];
      std::snprintf(text, sizeof text, "0x%08X", Get32(b, f.offset));
      return text;
    }
  }
  return "";
}

// The library's row of a template row, for its readers.
SettingItem RowOf(const SettingItemTemplate& t) {
  // Only these five fields are copied. The rest of the row stays zero-initialised.
  SettingItem row{};
  row.id = t.id;
  row.nameKey = t.nameKey;
  row.typeWord = t.typeWord;
  row.offset = t.offset;
  row.storageClass = t.storageClass;
  return row;
}

// Uses the row's own key name when it is non-empty. Otherwise it falls back to ItemName's search
// by id.
std::string KeyName(const SettingItemTemplate& t) {
  if (t.keyName != nullptr && t.keyName[0] != 0) return Utf8(t.keyName);
  return ItemName(t.id);
}

// An item counts as a password when its id, its value type or its name says so. Its content is
// then never shown.
bool IsPasswordItem(const SettingItemTemplate& t) {
  return t.id == kItemJobPassword || t.id == kItemStoredPassword || ItemValueType(t.typeWord) == kTypePassword ||
         IsPasswordName(KeyName(t));
}

// Besides the named text types, type 8 and types 13 to 15 are also read and written as text.
bool IsTextType(uint32_t type) {
  return type == kTypePassword || type == 8 || type == kTypeAnsiText || type == kTypeWideText ||
         (type >= 13 && type <= 15);
}

bool IsSignedType(uint32_t type) { return type == kTypeS8 || type == kTypeS16 || type == kTypeI32; }

// The private items of block 1 (those past the public fields), by the
// settings library's item table, in id order.
std::vector<const SettingItemTemplate*> PrivateRows() {
  std::vector<const SettingItemTemplate*> rows;
  const ItemTemplateTable* table = GetItemTemplateTable();
  for (uint16_t i = 0; table != nullptr && i < table->count; ++i) {
    const SettingItemTemplate& t = table->rows[i];
    // Keeps block-1 rows that start at or past the public size and end within the DEVMODE size, so
    // every kept item lies wholly in the private part.
    if (ItemBlock(t.typeWord) == 1 && t.offset >= GetPublicDevmodeSize() &&
        t.offset + ItemSize(t.typeWord) <= GetDevmodeSize()) {
      rows.push_back(&t);
    }
  }
  return rows;
}

std::string ItemText(const std::vector<uint8_t>& image, const SettingItemTemplate& t) {
  SettingItem row = RowOf(t);
  uint32_t type = ItemValueType(t.typeWord);
  const BYTE* at = GetItemAddressIn(image.data(), &row);
  // A null address means the item is not in the image.
  if (at == nullptr) return "(not in the DEVMODE)";
  size_t size = ItemSize(t.typeWord);
  if (IsPasswordItem(t)) {
    // Only "empty" or "set" is shown. A wide value counts as empty when its first character is
    // NUL, and any other value when its first byte is.
    bool empty = size == 0 || (type == kTypeWideText ? (size < 2 || (at[0] == 0 && at[1] == 0)) : at[0] == 0);
    return empty ? "empty" : "set";
  }
  if (IsTextType(type)) {
    if (type == kTypeWideText) {
      std::u16string s;
      for (size_t i = 0; i + 1 < size; i += 2) {
        // Characters are assembled low byte first, whatever the host's byte order.
        char16_t c = static_cast<char16_t>(at[i] | (at[i + 1] << 8));
        if (c == 0) break;
        s += c;
      }
      return Quoted(Utf8(s));
    }
    // ANSI text runs to its first NUL or to the item's size. It is converted through the system
    // code page to UTF-16, then to UTF-8.
    size_t n = 0;
    while (n < size && at[n] != 0) ++n;
    std::u16string wide(n + 1, 0);
    int made = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(at), static_cast<int>(n), wide.data(),
                                   static_cast<int>(wide.size()));
    wide.resize(made > 0 ? static_cast<size_t>(made) : 0);
    return Quoted(Utf8(wide));
  }
  if (!IsNumberItem(&row)) {
    // A block of bytes: shown in hexadecimal, long ones cut.
    std::string hex;
    char pair[4];
    // For example, a 40-byte item shows its first 32 bytes as 64 hex digits, then "... (40
    // bytes)".
    for (size_t i = 0; i < size && i < 32; ++i) {
      std::snprintf(pair, sizeof pair, "%02X", at[i]);
      hex += pair;
    }
    return "hex " + hex + (size > 32 ? "... (" + std::to_string(size) + " bytes)" : "");
  }
  uint32_t value = static_cast<uint32_t>(ReadItemValueIn(image.data(), &row));
  // Signed types go through int32_t, so a stored 0xFFFFFFFF reads as -1.
  return IsSignedType(type) ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
}

bool ParseNumber(const std::string& text, long long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 takes "0x10" as 16 and "010" as 8. Text with any trailing character, such as "5x", is
  // refused.
  long long v = std::strtoll(text.c_str(), &end, 0);
  if (end == nullptr || *end != 0) return false;
  *value = v;
  return true;
}

const SettingItemTemplate* FindRow(const std::string& name) {
  const ItemTemplateTable* table = GetItemTemplateTable();
  long long id = 0;
  // A name that parses as a number is matched against ids. Any other name is matched
  // case-insensitively against key names. The first matching row is returned.
  bool byId = ParseNumber(name, &id);
  std::string wanted = Lower(name);
  for (uint16_t i = 0; table != nullptr && i < table->count; ++i) {
    const SettingItemTemplate& t = table->rows[i];
    if (byId ? t.id == id : Lower(KeyName(t)) == wanted) return &t;
  }
  return nullptr;
}

bool SetItem(std::vector<uint8_t>* b, const SettingItemTemplate& t, const std::string& value, std::string* error) {
  std::string name = KeyName(t);
  // The item must belong to block 1 and end within the DEVMODE size.
  if (ItemBlock(t.typeWord) != 1 || t.offset + ItemSize(t.typeWord) > GetDevmodeSize()) {
    *error = "setting item " + name + " is not carried in the DEVMODE";
    return false;
  }
  if (!tplxprint::IsDriverDevmode(*b)) {
    *error = "the DEVMODE is not this driver's: its setting items cannot be set";
    return false;
  }
  uint32_t type = ItemValueType(t.typeWord);
  size_t size = ItemSize(t.typeWord);
  uint8_t* at = b->data() + t.offset;
  if (IsTextType(type)) {
    // The whole field is zeroed first, so the new text always ends with a NUL and leaves nothing
    // of the old one behind.
    std::memset(at, 0, size);
    if (type == kTypeWideText) {
      std::u16string wide = Utf16(value);
      // The closing NUL must fit too. A 64-byte field takes at most 31 characters.
      if ((wide.size() + 1) * 2 > size) {
        *error = "setting item " + name + " holds at most " + std::to_string(size / 2 - 1) + " characters";
        return false;
      }
      for (size_t i = 0; i < wide.size(); ++i) Put16(b, t.offset + 2 * i, wide[i]);
      return true;
    }
    std::u16string wide = Utf16(value);
    // The buffer has four bytes more than the field, so text that is too long still converts and
    // can be detected in the next check.
    std::string ansi(size + 4, 0);
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(),
                                static_cast<int>(ansi.size()), nullptr, nullptr);
    // The closing NUL must fit. A 16-byte field holds at most 15 bytes.
    if (n < 0 || static_cast<size_t>(n) + 1 > size) {
      *error = "setting item " + name + " holds at most " + std::to_string(size - 1) + " bytes";
      return false;
    }
    std::memcpy(at, ansi.data(), static_cast<size_t>(n));
    return true;
  }
  SettingItem row = RowOf(t);
  long long v = 0;
  if (!IsNumberItem(&row) || !ParseNumber(value, &v)) {
    *error = "setting item " + name + " takes " + (IsNumberItem(&row) ? "a number" : "no value from here") +
             ", not '" + hostkit::ShownText(value) + "'";
    return false;
  }
  // The bit index is the type's distance from kTypeFirstBit. For example, index 10 changes bit 2
  // of at[1] and leaves the other bits as they are.
  if (type >= kTypeFirstBit && type <= kTypeLastBit) {
    if (v != 0 && v != 1) {
      *error = "setting item " + name + " is one bit: 0 or 1";
      return false;
    }
    uint32_t bit = type - kTypeFirstBit;
    uint8_t& byte = at[bit / 8];
    byte = static_cast<uint8_t>(v ? byte | (1u << (bit % 8)) : byte & ~(1u << (bit % 8)));
    return true;
  }
  bool fits = true;
  switch (type) {
    case kTypeS8: fits = v >= -128 && v <= 127; break;
    case kTypeU8: fits = v >= 0 && v <= 255; break;
    case kTypeS16: fits = v >= -32768 && v <= 32767; break;
    case kTypeU16: fits = v >= 0 && v <= 65535; break;
    // Other number types accept both the signed and the unsigned 32-bit range. The value is then
    // stored as 32 bits, so -1 is written as 0xFFFFFFFF.
    default: fits = v >= -2147483648LL && v <= 4294967295LL; break;
  }
  if (!fits) {
    *error = "setting item " + name + " cannot hold " + value;
    return false;
  }
  if (type == kTypeS8 || type == kTypeU8) {
    at[0] = static_cast<uint8_t>(v);
  } else if (type == kTypeS16 || type == kTypeU16) {
    Put16(b, t.offset, static_cast<uint16_t>(v));
  } else {
    Put32(b, t.offset, static_cast<uint32_t>(v));
  }
  return true;
}

}  // namespace

// Tries three sources in turn: the template's key name, then the name-table symbol without its
// "XPD_" prefix, then the fixed list below. It ends with "item" and the id, for example "item42".
std::string ItemName(uint16_t id) {
  const ItemTemplateTable* table = GetItemTemplateTable();
  for (uint16_t i = 0; table != nullptr && i < table->count; ++i) {
    const SettingItemTemplate& t = table->rows[i];
    if (t.id == id && t.keyName != nullptr && t.keyName[0] != 0) return Utf8(t.keyName);
  }
  // Items that no settings file stores have no key name: their symbol in
  // the item-name table names them, without its prefix.
  const ItemNameTable* names = GetItemNameTable();
  for (uint16_t i = 0; names != nullptr && i < names->count; ++i) {
    const ItemNameEntry& row = names->rows[i];
    if (row.itemId != id || row.symbol == nullptr) continue;
    std::string symbol = row.symbol;
    if (symbol.rfind("XPD_", 0) == 0) symbol = symbol.substr(4);
    if (!symbol.empty()) return symbol;
  }
  // The few the tables leave unnamed go by the settings library's names.
  static const std::pair<uint16_t, const char*> kUnnamed[] = {
      {kItemBatchInst, "BatchInst"}, {kItemPrintLog, "PrintLog"}, {kItemBidiSupport, "BidiSupport"},
      {kItemBidiFunc, "BidiFunc"}};
  for (const auto& [unnamed, name] : kUnnamed) {
    if (unnamed == id) return name;
  }
  return "item" + std::to_string(id);
}

// Matches "password" or "passwd" anywhere in the name, ignoring case.
bool IsPasswordName(const std::string& name) {
  std::string lower = Lower(name);
  return lower.find("password") != std::string::npos || lower.find("passwd") != std::string::npos;
}

bool CheckDevmode(std::vector<uint8_t>* devmode, std::string* error) {
  // The smallest accepted header ends with the 4-byte dmFields.
  size_t minimum = offsetof(DEVMODEW, dmFields) + 4;
  if (devmode->size() < minimum) {
    *error = "a DEVMODE needs at least " + std::to_string(minimum) + " bytes, this has " +
             std::to_string(devmode->size());
    return false;
  }
  size_t dmSize = Get16(*devmode, kDmSizeOffset);
  size_t total = dmSize + Get16(*devmode, kDmDriverExtraOffset);
  // dmSize and dmDriverExtra, read from the header, must together fit the buffer.
  if (dmSize < minimum || total > devmode->size()) {
    *error = "dmSize " + std::to_string(dmSize) + " + dmDriverExtra " +
             std::to_string(Get16(*devmode, kDmDriverExtraOffset)) + " does not fit the " +
             std::to_string(devmode->size()) + " bytes";
    return false;
  }
  // Bytes past dmSize + dmDriverExtra are dropped. For example, 260 bytes with dmSize 200 and
  // dmDriverExtra 50 become 250.
  devmode->resize(total);
  return true;
}

std::vector<DevmodeValue> DescribeDevmode(const std::vector<uint8_t>& devmode, std::string* privateNote) {
  std::vector<DevmodeValue> values;
  // Public fields are limited by dmSize and by the buffer, whichever is smaller.
  size_t publicSize = std::min<size_t>(devmode.size(), Get16(devmode, kDmSizeOffset));
  // The public fields are setting items 1 on, in the order of the table.
  uint16_t id = 0;
  // The id advances even for fields that are skipped, so each id stays tied to its row in the
  // table.
  for (const PublicField& f : kPublicFields) {
    ++id;
    // A name field only needs its first character inside the public size. WideAt then reads no
    // further than the buffer.
    size_t width = f.kind == FieldKind::Name ? 2 : f.kind == FieldKind::Signed16 || f.kind == FieldKind::Unsigned16 ? 2 : 4;
    if (f.offset + width <= publicSize) values.push_back({f.name, PublicText(devmode, f), id});
  }
  privateNote->clear();
  if (!tplxprint::IsDriverDevmode(devmode)) {
    size_t extra = devmode.size() > publicSize ? devmode.size() - publicSize : 0;
    *privateNote = extra == 0 ? "no private part" : std::to_string(extra) + " private bytes, not this driver's";
    return values;
  }
  // The readers address items in a whole settings image; the DEVMODE is
  // its first block.
  std::vector<uint8_t> image(GetSettingsImageSize(), 0);
  // The DEVMODE is copied into the front of a zero-filled settings image, because the item readers
  // address whole images.
  std::memcpy(image.data(), devmode.data(), GetDevmodeSize());
  for (const SettingItemTemplate* t : PrivateRows()) values.push_back({KeyName(*t), ItemText(image, *t), t->id});
  return values;
}

std::vector<std::string> DevmodeChanges(const std::vector<DevmodeValue>& before,
                                        const std::vector<DevmodeValue>& after) {
  // Each value is keyed by name, so a repeated name keeps its last text.
  std::map<std::string, std::string> old;
  for (const DevmodeValue& v : before) old[v.name] = v.text;
  std::vector<std::string> lines;
  std::map<std::string, bool> seen;
  // Changed or new values are listed in the new order, with "(none)" for a value that did not
  // exist before. For example: "dmCopies: 1 -> 2".
  for (const DevmodeValue& v : after) {
    seen[v.name] = true;
    auto it = old.find(v.name);
    std::string was = it != old.end() ? it->second : "(none)";
    if (was != v.text) lines.push_back(v.name + ": " + was + " -> " + v.text);
  }
  // Values that disappeared are listed next, in their old order.
  for (const DevmodeValue& v : before) {
    if (!seen.count(v.name)) lines.push_back(v.name + ": " + v.text + " -> (none)");
  }
  return lines;
}

// Public fields are matched first, by name with case ignored. Only when none matches is the name
// looked up as a setting item, by key name or id.
bool SetDevmodeValue(std::vector<uint8_t>* devmode, const std::string& name, const std::string& value,
                     std::string* error) {
  for (const PublicField& f : kPublicFields) {
    if (Lower(name) != Lower(f.name)) continue;
    size_t publicSize = Get16(*devmode, kDmSizeOffset);
    // The bound is 64 bytes for name fields and 4 bytes for every numeric field, including the
    // 16-bit ones.
    if (f.offset + (f.kind == FieldKind::Name ? 64 : 4) > std::min(publicSize, devmode->size())) {
      *error = std::string(f.name) + " lies past the DEVMODE's public fields";
      return false;
    }
    if (f.kind == FieldKind::Name) {
      std::u16string text = Utf16(value);
      // The closing NUL must fit, so the text can be at most one character shorter than
      // CCHDEVICENAME.
      if (text.size() >= CCHDEVICENAME) {
        *error = std::string(f.name) + " holds at most 31 characters";
        return false;
      }
      // All CCHDEVICENAME slots are written, and those past the text are set to zero.
      for (size_t i = 0; i < CCHDEVICENAME; ++i) Put16(devmode, f.offset + 2 * i, i < text.size() ? text[i] : 0);
    } else {
      long long v = 0;
      bool fits = ParseNumber(value, &v);
      if (f.kind == FieldKind::Signed16) fits = fits && v >= -32768 && v <= 32767;
      if (f.kind == FieldKind::Unsigned16) fits = fits && v >= 0 && v <= 65535;
      // dmFields itself accepts hex through ParseNumber, for example "0x00000100".
      if (f.kind == FieldKind::Unsigned32 || f.kind == FieldKind::Hex32) fits = fits && v >= 0 && v <= 4294967295LL;
      if (!fits) {
        *error = std::string(f.name) + " cannot hold '" + hostkit::ShownText(value) + "'";
        return false;
      }
      if (f.kind == FieldKind::Signed16 || f.kind == FieldKind::Unsigned16) {
        Put16(devmode, f.offset, static_cast<uint16_t>(v));
      } else {
        Put32(devmode, f.offset, static_cast<uint32_t>(v));
      }
    }
    // Writing a field that has a flag also sets that flag in dmFields. Other bits there are kept.
    if (f.bit != 0) {
      Put32(devmode, offsetof(DEVMODEW, dmFields), Get32(*devmode, offsetof(DEVMODEW, dmFields)) | f.bit);
    }
    return true;
  }
  const SettingItemTemplate* row = FindRow(name);
  if (row == nullptr) {
    *error = "no DEVMODE field or setting item named '" + hostkit::ShownText(name) + "'";
    return false;
  }
  return SetItem(devmode, *row, value, error);
}

}  // namespace tplxprefs
