// The client session of tplx-api.
#include "api_client.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "exclude/caps/all_caps.h"
#include "input_file.h"
#include "output_path.h"
#include "script_words.h"
#include "shown_text.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/spool.h"
#include "win/strings.h"

namespace tplxapi {
namespace {

using hostkit::ShownText;

// Looks up one export with GetProcAddress and casts it to the caller's function-pointer type. When
// the export is missing, it writes "export NAME not found" to *error and leaves *out unchanged.
// LoadApi chains these calls with &&, so the first missing export stops the chain, and its message
// is the one the caller sees.
template <typename Fn>
bool Resolve(HMODULE module, const char* name, Fn* out, std::string* error) {
  FARPROC proc = GetProcAddress(module, name);
  if (proc == nullptr) {
    *error = std::string("export ") + name + " not found";
    return false;
  }
  *out = reinterpret_cast<Fn>(proc);
  return true;
}

// Text of this program's command line and output (UTF-8) to UTF-16 of the
// stand-in's wide calls.
std::u16string Wide(const std::string& text) {
  // The first pass, with a null buffer, asks only for the length. Length -1 makes the conversion
  // include the terminating NUL, so "ab" gives n = 3.
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  // A failed or empty conversion yields an empty string rather than a string holding only the
  // terminator.
  if (n <= 0) return u"";
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  // Drops the NUL that n counted, so "ab" ends as 2 UTF-16 units.
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// UTF-16 to text in code page `codePage`: CP_UTF8 for this program's
// output, CP_ACP for the ANSI exports.
std::string Narrow(const std::u16string& text, UINT codePage = CP_UTF8) {
  // The same two-pass pattern as Wide: with length -1, n includes the NUL, and a result of 0 or
  // less means the conversion failed.
  int n = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return "";
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  // Trims the counted terminator, as in Wide.
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// A word of the command line (UTF-8) as the ANSI exports take it: in the
// world's ANSI code page, as an ANSI program on that machine passes it.
std::string Ansi(const std::string& word) { return Narrow(Wide(word), CP_ACP); }

// A text an ANSI export answered (in the world's ANSI code page) as this
// program shows it: UTF-8, control bytes escaped.
std::string ShownAnsi(const std::string& text) {
  // An empty answer short-circuits here because a zero length would make MultiByteToWideChar fail.
  if (text.empty()) return "";
  // An explicit byte length replaces -1, so no terminator is counted and embedded NULs survive.
  // The n units are therefore the whole text, and no resize follows.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // When the ANSI code page cannot convert the bytes, they go to ShownText as they are instead of
  // being dropped.
  if (n <= 0) return ShownText(text);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  // Narrow defaults to CP_UTF8, so the result is UTF-8 before control bytes are escaped.
  return ShownText(Narrow(wide));
}

// "\r" and "\n" written as two characters in an argument become CR and LF.
std::string Unescape(const std::string& text) {
  // Builds the result in one pass, so the input is never modified.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed by r or n is consumed. Any other backslash, and a backslash that
    // ends the text, is copied. So the four characters a\nb become three: a, LF, b.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
      out += text[i + 1] == 'r' ? '\r' : '\n';
      // Skips the letter after the backslash, which is already emitted as CR or LF.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Base 0 lets strtoll take decimal, 0x hex and leading-0 octal, so "010" reads as 8 and "0x10" as
// 16. The parse succeeds only when every character is consumed: "12abc" fails. Leading blanks are
// skipped by strtoll. errno is not consulted, so an out-of-range number comes back clamped to the
// long long range.
bool Number(const std::string& text, long long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtoll(text.c_str(), &end, 0);
  return end != nullptr && *end == 0;
}

// A capability or status id given by number or by its CAPS_/STATUS_ name;
// `label` becomes "NAME (id)" when the id has a name.
template <size_t N>
bool IdOf(const std::string& word, const ApiIdName (&names)[N], long long* value, std::string* label) {
  // A word that parses as a number is matched by id after truncation to 32 bits; any other word is
  // matched by exact name. So "0x10" and "16" both find the entry with id 16, and 4294967312 also
  // finds it, because it truncates to 16.
  bool known = Number(word, value);
  for (const ApiIdName& entry : names) {
    // The first matching entry wins. *value becomes the table's id, and the label becomes "NAME
    // (id)".
    if (known ? entry.id == static_cast<uint32_t>(*value) : word == entry.name) {
      *value = entry.id;
      *label = std::string(entry.name) + " (" + std::to_string(entry.id) + ")";
      return true;
    }
  }
  *label = word;
  // When nothing matches, a number is still accepted with its own text as the label, but an
  // unknown name is rejected.
  return known;
}

// Whether the id word of a command that takes an id (drv-caps,
// drv-status, drv-setstatus) is a number or a name of its ids; true for
// every other command.
bool IdWordKnown(const std::string& command, const std::string& word) {
  // The value and label are scratch: only whether the word resolves matters. RunCommand uses this
  // to tell an unknown id from other bad arguments.
  long long value = 0;
  std::string label;
  if (command == "drv-caps") return IdOf(word, kCapsIdNames, &value, &label);
  if (command == "drv-status" || command == "drv-setstatus") return IdOf(word, kStatusIdNames, &value, &label);
  return true;
}

// Bytes of the status record the client hands to the status calls, and
// of the changed-item bitmap at its largest.
constexpr size_t kStatusRecordBytes = 4096;
// 64 bytes hold 512 bits, so the changed-item bitmap can name ids 1 to 512, most significant bit
// first.
constexpr size_t kChangedBitmapBytes = 64;

// A status record field a client names, as the public header lays it out.
struct RecordField {
  // The word a drv-setstatus FIELD=VALUE pair uses before '='.
  const char* name;
  // The byte offset from the start of the record, taken from the public structure with offsetof.
  size_t offset;
  // The width in bytes (1, 2 or 4). It bounds the copy and, with isSigned, the accepted range.
  size_t size;
  // Selects the signed range in SetRecordField, e.g. -32768 to 32767 for a 2-byte field.
  bool isSigned;
};
// Names are tried in order and the first match wins. "adjust" and "red" share one offset and write
// the same i16, while green and blue follow at +2 and +4. Fields of different record structures
// sit in one table, so a name's offset is meaningful only for the id whose structure it belongs
// to.
constexpr RecordField kRecordFields[] = {
    {"version", offsetof(StatusValueRecord, version), 4, false},
    {"value", offsetof(StatusValueRecord, value), 4, false},
    {"switch", offsetof(StatusValueRecord, functionSwitch), 4, false},
    {"adjust", offsetof(StatusAdjustRecord, value), 2, true},
    {"red", offsetof(StatusAdjustRecord, value), 2, true},
    {"green", offsetof(StatusAdjustRecord, value) + 2, 2, true},
    {"blue", offsetof(StatusAdjustRecord, value) + 4, 2, true},
    {"cyan", offsetof(StatusPlaneRecord, cyan), 4, false},
    {"magenta", offsetof(StatusPlaneRecord, magenta), 4, false},
    {"yellow", offsetof(StatusPlaneRecord, yellow), 4, false},
    {"black", offsetof(StatusPlaneRecord, black), 4, false},
};

// The field of a name, or of TYPE@OFFSET (u8, u16, i16, u32, i32) with the
// offset inside the record; false otherwise.
bool FindRecordField(const std::string& name, RecordField* field) {
  // Named fields are checked before the typed TYPE@OFFSET forms.
  for (const RecordField& known : kRecordFields) {
    if (name == known.name) {
      *field = known;
      return true;
    }
  }
  // A typed-field prefix with the width and signedness it implies.
  struct Type {
    const char* prefix;
    size_t size;
    bool isSigned;
  };
  // "i16@" precedes "u32@" and so on, but no prefix is a prefix of another, so the order does not
  // change which one matches.
  constexpr Type kTypes[] = {{"u8@", 1, false}, {"u16@", 2, false}, {"i16@", 2, true}, {"u32@", 4, false},
                             {"i32@", 4, true}};
  for (const Type& type : kTypes) {
    size_t length = std::strlen(type.prefix);
    // Only names starting with this prefix are considered further.
    if (name.compare(0, length, type.prefix) != 0) continue;
    long long offset = 0;
    // The offset after the prefix uses Number, so "u16@0x10" means byte 16. The field must lie
    // fully inside the record: u32@4092 fits (4092 + 4 = 4096), but u32@4093 and any negative
    // offset are rejected.
    if (!Number(name.substr(length), &offset) || offset < 0 ||
        static_cast<unsigned long long>(offset) + type.size > kStatusRecordBytes) {
      return false;
    }
    *field = {type.prefix, static_cast<size_t>(offset), type.size, type.isSigned};
    return true;
  }
  // A name that matches neither a known field nor a prefix.
  return false;
}

// Lays one FIELD=VALUE pair into the record: a named or typed field with a
// number that fits it, or raw@OFFSET=HEX with bytes inside the record.
// False, with the record unchanged, for anything else.
bool SetRecordField(std::vector<BYTE>* record, const std::string& pair) {
  // Splitting at the first '=' lets the value itself contain '='.
  size_t equals = pair.find('=');
  if (equals == std::string::npos) return false;
  std::string name = pair.substr(0, equals);
  std::string value = pair.substr(equals + 1);
  // The raw form writes bytes as given. The value must be a non-empty, even-length hex string,
  // with count = value.size() / 2 bytes.
  if (name.compare(0, 4, "raw@") == 0) {
    long long offset = 0;
    // Odd-length, empty or non-numeric-offset input is refused before anything is parsed.
    if (!Number(name.substr(4), &offset) || offset < 0 || value.empty() || value.size() % 2 != 0) return false;
    size_t count = value.size() / 2;
    // The whole run must fit in the record, which RunCommand sizes at kStatusRecordBytes. For
    // example, raw@4094=AABB fits, but raw@4095=AABB does not.
    if (static_cast<unsigned long long>(offset) + count > record->size()) return false;
    // Bytes are staged in a local vector, so a bad pair later in the string leaves the record
    // untouched.
    std::vector<BYTE> bytes(count);
    for (size_t i = 0; i < count; ++i) {
      char* end = nullptr;
      // Each byte is parsed from its own two characters, e.g. "0A0B" gives 0x0A and then 0x0B.
      std::string digits = value.substr(2 * i, 2);
      unsigned long byte = std::strtoul(digits.c_str(), &end, 16);
      // strtoul would accept a leading blank or sign, such as " 5" or "-1". Checking that the
      // first character is a hex digit rejects those, and *end == 0 rejects a second non-hex
      // character.
      if (end == nullptr || *end != 0 || !std::isxdigit(static_cast<unsigned char>(digits[0]))) return false;
      bytes[i] = static_cast<BYTE>(byte);
    }
    // Copied only after every pair has parsed: raw@8=0A0B sets byte 8 to 0x0A and byte 9 to 0x0B.
    std::memcpy(record->data() + offset, bytes.data(), count);
    return true;
  }
  RecordField field = {};
  long long number = 0;
  // Fails on an unknown field name or a value that is not entirely a number.
  if (!FindRecordField(name, &field) || !Number(value, &number)) return false;
  long long bits = static_cast<long long>(field.size) * 8;
  // Signed fields take -2^(bits-1) and up. A 4-byte unsigned field also takes negatives down to
  // -2^31, so -1 can write 0xFFFFFFFF, while 1- and 2-byte unsigned fields start at 0.
  long long lowest = field.isSigned ? -(1LL << (bits - 1)) : (field.size == 4 ? -(1LL << 31) : 0);
  // The resulting ranges are u8 0..255, u16 0..65535, i16 -32768..32767, i32 -2^31..2^31-1 and u32
  // -2^31..4294967295.
  long long highest = field.isSigned ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
  // An out-of-range number is refused with the record unchanged, e.g. u8@0=256.
  if (number < lowest || number > highest) return false;
  // The number is truncated to 32 bits, and only the first field.size bytes are copied. On
  // little-endian Windows these are the low-order bytes, so i16 = -2 writes FE FF.
  auto raw = static_cast<uint32_t>(number);
  std::memcpy(record->data() + field.offset, &raw, field.size);
  return true;
}

// Words for the Exc result codes that PrintExc writes beside the number. Any code other than these
// four is shown as "unknown".
const char* ExcWords(int result) {
  switch (result) {
    case 0: return "done";
    case 1: return "too small / change list pending";
    case -1: return "bad handle or failure";
    case -2: return "command base missing or rejected";
    default: return "unknown";
  }
}

// The last error only follows a failure: after a success it holds what an
// earlier call left there.
void PrintExc(std::ostream& out, const std::string& call, int result, const int* needed) {
  // Read before any output, since stream work could make further API calls that overwrite the
  // calling thread's last error.
  DWORD error = GetLastError();
  out << call << " -> " << result << " (" << ExcWords(result) << ")";
  // Only calls that report a required size pass `needed`; the rest pass null and print no size.
  if (needed != nullptr) out << " needed=" << *needed;
  if (result < 0) out << " lasterror=" << error;
  out << "\n";
}

// Why a command base can have been refused, read from its text: lines
// that are not "@PJL SET NAME = VALUE" with a blank before CR LF, and the
// four settings every base must give. Empty when the text shows nothing.
std::string BaseHint(const std::string& base) {
  // Line numbers count every LF-separated line from 1, blank ones included, so the hints point at
  // lines as the user wrote them.
  std::string hint;
  size_t start = 0;
  int lineNumber = 0;
  while (start < base.size()) {
    // The last line may have no LF. npos then takes the rest of the text, and start jumps to the
    // end to stop the loop.
    size_t end = base.find('\n', start);
    std::string line = base.substr(start, end == std::string::npos ? std::string::npos : end - start);
    ++lineNumber;
    start = end == std::string::npos ? base.size() : end + 1;
    // A trailing CR is remembered before it is stripped, so the check below can ask for " \r\n".
    bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) line.pop_back();
    // Blank lines are counted but never reported.
    if (line.empty()) continue;
    // A line is malformed unless it starts with "@PJL SET " and contains " = " somewhere.
    if (line.rfind("@PJL SET ", 0) != 0 || line.find(" = ") == std::string::npos) {
      hint += "  line " + std::to_string(lineNumber) + " is not \"@PJL SET NAME = VALUE \\r\\n\"\n";
    } else if (!crlf || line.back() != ' ') {
      hint += "  line " + std::to_string(lineNumber) + " does not end with a blank before CR LF (\" \\r\\n\")\n";
    }
  }
  // The required settings are searched in the whole text as "@PJL SET NAME = ". A line such as
  // "@PJL SET PAPER=A4" therefore does not count as setting PAPER.
  static const char* const kRequired[] = {"APLPAGESIZE", "APLPAGELAYOUT", "PAPER", "TRAY"};
  std::string missing;
  for (const char* name : kRequired) {
    if (base.find(std::string("@PJL SET ") + name + " = ") == std::string::npos) missing += std::string(" ") + name;
  }
  // Missing names are gathered into one hint line, each preceded by a blank.
  if (!missing.empty()) {
    hint += "  a base sets at least APLPAGESIZE, APLPAGELAYOUT, PAPER and TRAY; missing:" + missing + "\n";
  }
  return hint;
}

// Texts one a line: NUL-separated texts closed by one more NUL, or CR LF
// lines.
void PrintTexts(std::ostream& out, const char* buffer, int length) {
  // NUL and LF both end a line, and CR is dropped, so NUL-separated lists and CR LF text print
  // alike. Empty lines are skipped, so the closing double NUL adds nothing. The loop never reads
  // past `length`.
  std::string line;
  for (int i = 0; i < length; ++i) {
    char c = buffer[i];
    if (c == 0 || c == '\n') {
      if (!line.empty()) out << "  " << ShownAnsi(line) << "\n";
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // Text after the last separator is still printed.
  if (!line.empty()) out << "  " << ShownAnsi(line) << "\n";
}

// Calls a buffer-filling Exc function twice: for the size, then with it.
// False when a call failed (a negative result, or "too small" with the
// size it asked for).
template <typename Call>
bool RunBufferCall(std::ostream& out, const std::string& name, Call call) {
  // First call: size 0 and a null buffer, so the function can report the size it needs through
  // `needed`.
  int needed = 0;
  int result = call(0, nullptr, &needed);
  PrintExc(out, name + " [size 0]", result, &needed);
  // Anything but "too small" with a positive size means there is nothing to fetch. That counts as
  // success when the result is not negative: 0 means done with no text, and 1 with needed 0 is not
  // treated as a failure.
  if (result != 1 || needed <= 0) return result >= 0;
  // The buffer is exactly the size asked for. For example, needed = 37 allocates 37 bytes and
  // passes 37 as the size.
  std::vector<char> buffer(static_cast<size_t>(needed));
  // The size argument is copied before the call may rewrite `needed` through the pointer.
  result = call(needed, buffer.data(), &needed);
  PrintExc(out, name, result, &needed);
  // Texts are printed only on a result of 0, using the length the second call reported.
  if (result == 0) PrintTexts(out, buffer.data(), needed);
  return result == 0;
}

// The fields from dmOrientation to dmCollate, which the 8-bit and the
// wide DEVMODE share, on one line.
template <typename Devmode>
void PrintDevmodeSettings(std::ostream& out, const Devmode& dm) {
  // Both DEVMODEA and DEVMODEW declare these members under the same names, so one template prints
  // either.
  out << "  dmOrientation=" << dm.dmOrientation << " dmPaperSize=" << dm.dmPaperSize
      << " dmPaperLength=" << dm.dmPaperLength << " dmPaperWidth=" << dm.dmPaperWidth << " dmScale=" << dm.dmScale
      << " dmCopies=" << dm.dmCopies << " dmDefaultSource=" << dm.dmDefaultSource
      << " dmPrintQuality=" << dm.dmPrintQuality << " dmColor=" << dm.dmColor << " dmDuplex=" << dm.dmDuplex
      << " dmYResolution=" << dm.dmYResolution << " dmTTOption=" << dm.dmTTOption << " dmCollate=" << dm.dmCollate
      << "\n";
}

void PrintDevmodeA(std::ostream& out, const DEVMODEA& dm) {
  // strnlen keeps the read inside the 32-byte array, because a name that fills the field has no
  // NUL.
  out << "  dmDeviceName=" << ShownAnsi(std::string(dm.dmDeviceName, strnlen(dm.dmDeviceName, sizeof dm.dmDeviceName)))
      << "\n"
      << "  dmSpecVersion=" << dm.dmSpecVersion << " dmDriverVersion=" << dm.dmDriverVersion
      << " dmSize=" << dm.dmSize << " dmDriverExtra=" << dm.dmDriverExtra << " dmFields=0x" << std::hex
      << dm.dmFields << std::dec << "\n";
  // The shared settings line sits between the header fields and the form name.
  PrintDevmodeSettings(out, dm);
  out << "  dmFormName=" << ShownAnsi(std::string(dm.dmFormName, strnlen(dm.dmFormName, sizeof dm.dmFormName)))
      << "\n";
}

// The driver's whole DEVMODE: the public part and its private part.
constexpr size_t kDriverDevmodeBytes = 1236;

// Copies 16-bit units up to a NUL or `chars`, whichever comes first, and then converts them to
// UTF-8 for output.
std::string WideField(const WCHAR* text, size_t chars) {
  std::u16string value;
  for (size_t i = 0; i < chars && text[i] != 0; ++i) value += text[i];
  return Narrow(value);
}

void PrintDevmodeW(std::ostream& out, const std::vector<BYTE>& bytes) {
  // A local copy through memcpy is used instead of reading the structure in place from the byte
  // vector.
  DEVMODEW dm;
  // The caller passes only a full kDriverDevmodeBytes buffer, which is larger than the public
  // DEVMODEW, so this copy stays inside it.
  std::memcpy(&dm, bytes.data(), sizeof dm);
  out << "  dmDeviceName=" << WideField(dm.dmDeviceName, CCHDEVICENAME) << "\n"
      << "  dmSpecVersion=0x" << std::hex << dm.dmSpecVersion << " dmDriverVersion=0x" << dm.dmDriverVersion
      << std::dec << " dmSize=" << dm.dmSize << " dmDriverExtra=" << dm.dmDriverExtra << " dmFields=0x" << std::hex
      << dm.dmFields << std::dec << "\n";
  PrintDevmodeSettings(out, dm);
  // Unlike the ANSI form, the wide form also prints the ICM, media and dither fields.
  out << "  dmFormName=" << WideField(dm.dmFormName, CCHFORMNAME) << " dmICMMethod=" << dm.dmICMMethod
      << " dmICMIntent=" << dm.dmICMIntent << " dmMediaType=" << dm.dmMediaType
      << " dmDitherType=" << dm.dmDitherType << "\n"
      << "  private part: " << (bytes.size() - sizeof dm) << " bytes, signature "
      << std::string(reinterpret_cast<const char*>(bytes.data()) + sizeof dm, 4) << "\n";
}

// The ids whose bits a support bitmap of `size` bytes sets.
void PrintSupportBitmap(std::ostream& out, const std::vector<BYTE>& bitmap, int32_t size) {
  // Bit order is most significant first: id 1 is 0x80 of byte 0, id 8 is 0x01 of byte 0, and id 9
  // is 0x80 of byte 1. `size` bytes give ids 1 to size*8, and the callers keep size at 64 or
  // below, within the bitmap they pass.
  out << "  status ids:";
  for (int32_t id = 1; id <= size * 8; ++id) {
    if ((bitmap[static_cast<size_t>(id - 1) / 8] & (0x80u >> ((id - 1) % 8))) != 0) out << " " << id;
  }
  out << "\n";
}

// Reads a DEVMODE saved by drv-devmode into *bytes: false, with *error
// saying why after "cannot read a DEVMODE from 'PATH': ", when the file
// cannot be read (a folder, a device, past the largest size a DEVMODE can
// state), is shorter than the public part or than the sizes it states.
bool ReadDevmodeFile(const std::string& path, std::vector<BYTE>* bytes, std::string* error) {
  // Cleared first, so a failed read leaves *bytes empty.
  bytes->clear();
  std::string text;
  // The cap makes ReadInputFile refuse anything longer than a DEVMODE can state, as well as paths
  // that are not readable files.
  if (!hostkit::ReadInputFile(path, hostkit::kMaxDevmodeBytes, &text, error)) return false;
  // The public structure is read below, so shorter files are refused before the memcpy.
  if (text.size() < sizeof(DEVMODEW)) {
    *error = "it holds " + std::to_string(text.size()) + " bytes, fewer than the " +
             std::to_string(sizeof(DEVMODEW)) + " of a DEVMODE's public part";
    return false;
  }
  DEVMODEW dm;
  std::memcpy(&dm, text.data(), sizeof dm);
  // The driver reads what the DEVMODE declares: never more than the file.
  size_t stated = static_cast<size_t>(dm.dmSize) + dm.dmDriverExtra;
  if (stated > text.size()) {
    *error = "its dmSize and dmDriverExtra state " + std::to_string(stated) + " bytes, the file holds " +
             std::to_string(text.size());
    return false;
  }
  // The whole file is kept, including any bytes past the stated size.
  bytes->assign(text.begin(), text.end());
  return true;
}


// ---- Status structures, decoded field by field.

uint32_t U32At(const std::vector<BYTE>& r, size_t offset) {
  // memcpy reads the word without assuming alignment. The caller keeps offset + 4 within r, since
  // nothing here checks it.
  uint32_t v = 0;
  std::memcpy(&v, r.data() + offset, sizeof v);
  return v;
}

int16_t I16At(const std::vector<BYTE>& r, size_t offset) {
  // The same unaligned-safe read as U32At, for a 2-byte signed field.
  int16_t v = 0;
  std::memcpy(&v, r.data() + offset, sizeof v);
  return v;
}

// A text field: up to its NUL, never past the field.
std::string TextAt(const std::vector<BYTE>& r, size_t offset, size_t bytes) {
  // strnlen stops at the field's end, so a field with no NUL never runs into the next one.
  const char* p = reinterpret_cast<const char*>(r.data() + offset);
  std::string text(p, strnlen(p, bytes));
  std::string shown;
  // CR and LF are written as \r and \n so that one field stays on one output line. Other bytes
  // pass through unchanged.
  for (char c : text) shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return "\"" + shown + "\"";
}

// #field turns the member name into its label, and offsetof gives its position, so one argument
// serves both.
#define U32_FIELD(out, r, type, field) out << "  " #field "=" << U32At(r, offsetof(type, field)) << "\n"
// sizeof(type::field) bounds the text to the member's declared array size.
#define TEXT_FIELD(out, r, type, field) \
  out << "  " #field "=" << TextAt(r, offsetof(type, field), sizeof(type::field)) << "\n"

// The jobType and text fields are always printed. The two later groups appear only when the get
// answered at least 408 or 484 bytes, so a shorter answer never shows fields it did not fill.
void PrintJobType(std::ostream& out, const std::vector<BYTE>& r, int32_t size) {
  using T = StatusJobTypeRecord;
  U32_FIELD(out, r, T, jobType);
  // validFlags is shown in hex, then the stream goes back to decimal.
  out << "  validFlags=0x" << std::hex << U32At(r, offsetof(T, validFlags)) << std::dec << "\n";
  TEXT_FIELD(out, r, T, userId);
  TEXT_FIELD(out, r, T, jobPassword);
  TEXT_FIELD(out, r, T, storedPassword);
  TEXT_FIELD(out, r, T, ownerName);
  TEXT_FIELD(out, r, T, documentName);
  TEXT_FIELD(out, r, T, mergeFileName);
  TEXT_FIELD(out, r, T, overlayPath);
  // Printed only for an answer of 408 bytes or more.
  if (size >= 408) {
    TEXT_FIELD(out, r, T, longJobPassword);
    TEXT_FIELD(out, r, T, longStoredPassword);
  }
  // Printed only for an answer of 484 bytes or more.
  if (size >= 484) {
    TEXT_FIELD(out, r, T, documentName8);
    TEXT_FIELD(out, r, T, documentName9);
    TEXT_FIELD(out, r, T, storedPassword9);
    TEXT_FIELD(out, r, T, documentName10);
    TEXT_FIELD(out, r, T, storedPassword10);
    U32_FIELD(out, r, T, sharedPrintData);
  }
}

// The base fields always print. The pattern group needs an answer of at least 412 bytes, and the
// last two fields need at least 420.
void PrintWatermark(std::ostream& out, const std::vector<BYTE>& r, int32_t size) {
  using T = StatusWatermarkRecord;
  U32_FIELD(out, r, T, kind);
  U32_FIELD(out, r, T, position);
  U32_FIELD(out, r, T, opaque);
  U32_FIELD(out, r, T, page);
  U32_FIELD(out, r, T, fontStyle);
  U32_FIELD(out, r, T, effect);
  U32_FIELD(out, r, T, colour);
  U32_FIELD(out, r, T, density);
  U32_FIELD(out, r, T, fontSize);
  U32_FIELD(out, r, T, angle);
  TEXT_FIELD(out, r, T, text);
  TEXT_FIELD(out, r, T, fontName);
  TEXT_FIELD(out, r, T, imageFile);
  if (size >= 412) {
    U32_FIELD(out, r, T, linePitch);
    U32_FIELD(out, r, T, textPattern);
    U32_FIELD(out, r, T, tilePattern);
    U32_FIELD(out, r, T, tileColour);
    U32_FIELD(out, r, T, tileDensity);
    U32_FIELD(out, r, T, tileMask);
    U32_FIELD(out, r, T, tileRotation);
    U32_FIELD(out, r, T, secretPattern);
  }
  if (size >= 420) {
    U32_FIELD(out, r, T, twoPlanePrint);
    U32_FIELD(out, r, T, order);
  }
}

// flags is printed in hex, and order only when the answer reaches 108 bytes.
void PrintHeaderFooter(std::ostream& out, const std::vector<BYTE>& r, int32_t size) {
  using T = StatusHeaderFooterRecord;
  out << "  flags=0x" << std::hex << U32At(r, offsetof(T, flags)) << std::dec << "\n";
  TEXT_FIELD(out, r, T, fontName);
  U32_FIELD(out, r, T, fontPoint);
  U32_FIELD(out, r, T, datePosition);
  U32_FIELD(out, r, T, dateForm);
  U32_FIELD(out, r, T, pagePosition);
  U32_FIELD(out, r, T, pageForm);
  U32_FIELD(out, r, T, stringPosition);
  U32_FIELD(out, r, T, stringForm);
  TEXT_FIELD(out, r, T, text);
  if (size >= 108) U32_FIELD(out, r, T, order);
}

// Unlike the other printers, it has no size gate: every field prints whatever size was answered.
void PrintCopyProtect(std::ostream& out, const std::vector<BYTE>& r) {
  using T = StatusCopyProtectRecord;
  U32_FIELD(out, r, T, mode);
  U32_FIELD(out, r, T, colour);
  U32_FIELD(out, r, T, density);
  U32_FIELD(out, r, T, tileMask);
  U32_FIELD(out, r, T, switchPattern);
  TEXT_FIELD(out, r, T, text);
  TEXT_FIELD(out, r, T, fontName);
  U32_FIELD(out, r, T, fontPoint);
  U32_FIELD(out, r, T, fontStyle);
  U32_FIELD(out, r, T, angle);
  U32_FIELD(out, r, T, position);
  U32_FIELD(out, r, T, linePitch);
  U32_FIELD(out, r, T, reverse);
  U32_FIELD(out, r, T, background);
}

// Each range array is four 32-bit words, read at offset + 4*i and printed signed, so a stored
// 0xFFFFFFFF shows as -1.
void PrintTray(std::ostream& out, const std::vector<BYTE>& r) {
  using T = StatusTrayRecord;
  U32_FIELD(out, r, T, tray);
  U32_FIELD(out, r, T, paper);
  U32_FIELD(out, r, T, orientation);
  U32_FIELD(out, r, T, mediaType);
  U32_FIELD(out, r, T, lock);
  for (size_t i = 0; i < 4; ++i) {
    out << "  range[" << i << "]=" << static_cast<int32_t>(U32At(r, offsetof(T, range) + 4 * i)) << "\n";
  }
  for (size_t i = 0; i < 4; ++i) {
    out << "  otherRange[" << i << "]=" << static_cast<int32_t>(U32At(r, offsetof(T, otherRange) + 4 * i)) << "\n";
  }
}

// lastPage needs an answer of at least 40 bytes; the other fields always print.
void PrintChapter(std::ostream& out, const std::vector<BYTE>& r, int32_t size) {
  using T = StatusChapterRecord;
  U32_FIELD(out, r, T, functionSwitch);
  U32_FIELD(out, r, T, count);
  U32_FIELD(out, r, T, chapter);
  U32_FIELD(out, r, T, page);
  U32_FIELD(out, r, T, kind);
  U32_FIELD(out, r, T, tray);
  U32_FIELD(out, r, T, print);
  if (size >= 40) U32_FIELD(out, r, T, lastPage);
}

// The ids whose record PrintStatusRecord reads as four i16 values at offsets 8, 10, 12 and 14.
bool IsAdjustId(uint32_t id) {
  for (uint32_t adjust : {STATUS_COLORMODE, STATUS_BRIGHTNESS, STATUS_CONTRAST, STATUS_SATURATION,
                          STATUS_COLORREVISION, STATUS_ICMINTENT, STATUS_COLORMATCHINGMODE}) {
    if (adjust == id) return true;
  }
  return false;
}

// The fields of a structure the get answered `size` bytes for.
void PrintStatusRecord(std::ostream& out, uint32_t id, const std::vector<BYTE>& r, int32_t size) {
  // The version word is printed even when the get answered no structure. It holds what the caller
  // stamped, or what the driver wrote back.
  out << "  version=" << U32At(r, 0) << "\n";
  // A size of 0 or less prints nothing more. drv-status passes 1 instead when version 0 answered
  // 0, so the fields still print.
  if (size <= 0) return;
  switch (id) {
    case STATUS_SETTINGSFILE:
    case STATUS_PRESET:
      TEXT_FIELD(out, r, StatusSettingsFileRecord, path);
      TEXT_FIELD(out, r, StatusSettingsFileRecord, name);
      TEXT_FIELD(out, r, StatusSettingsFileRecord, comment);
      // entry is printed as signed, so -1 does not show as 4294967295.
      out << "  entry=" << static_cast<int32_t>(U32At(r, offsetof(StatusSettingsFileRecord, entry))) << "\n";
      return;
    case STATUS_JOBTYPE:
    case STATUS_USERID:
      PrintJobType(out, r, size);
      return;
    case STATUS_WATERMARK:
      PrintWatermark(out, r, size);
      return;
    case STATUS_HEADERFOOTER:
      PrintHeaderFooter(out, r, size);
      return;
    case STATUS_COMMAND:
      U32_FIELD(out, r, StatusCommandRecord, command);
      TEXT_FIELD(out, r, StatusCommandRecord, text);
      U32_FIELD(out, r, StatusCommandRecord, value);
      U32_FIELD(out, r, StatusCommandRecord, value2);
      TEXT_FIELD(out, r, StatusCommandRecord, text2);
      return;
    case STATUS_COPYPROTECT:
      PrintCopyProtect(out, r);
      return;
    case STATUS_TRAYINFO:
      PrintTray(out, r);
      return;
    case STATUS_CHAPTER:
      PrintChapter(out, r, size);
      return;
    // Three i16 values sit at offsets 8, 10 and 12, followed by a 3x3 block at 14 + 6*kind +
    // 2*colour. For example, image (k = 2) blue (c = 2) is read at 14 + 12 + 4 = 30.
    case STATUS_COLORBALANCE: {
      static const char* const kNames[] = {"red", "green", "blue"};
      static const char* const kKinds[] = {"text", "line", "image"};
      for (size_t c = 0; c < 3; ++c) out << "  " << kNames[c] << "=" << I16At(r, 8 + 2 * c) << "\n";
      for (size_t k = 0; k < 3; ++k) {
        for (size_t c = 0; c < 3; ++c) {
          out << "  " << kNames[c] << "." << kKinds[k] << "=" << I16At(r, 14 + 6 * k + 2 * c) << "\n";
        }
      }
      return;
    }
    default:
      break;
  }
  // Ids without a case of their own are checked for the adjust layout first.
  if (IsAdjustId(id)) {
    out << "  value=" << I16At(r, 8) << " text=" << I16At(r, 10) << " line=" << I16At(r, 12)
        << " image=" << I16At(r, 14) << "\n";
    return;
  }
  // The value structure and the larger ones that only fill its first words.
  for (size_t offset = 4; offset < 28; offset += 4) out << "  [" << offset << "]=" << U32At(r, offset) << "\n";
  out << "  switch=" << U32At(r, 28) << "\n";
}

#undef U32_FIELD
#undef TEXT_FIELD

// The input fields of the ids that take one: id 1 the settings-file
// path, 50 the sub-command and its value, 56 the entry, 63 the tray, 67
// the chapter.
bool PutStatusInputs(uint32_t id, const std::vector<std::string>& inputs, std::vector<BYTE>* record) {
  // With no inputs, the record keeps only its version word, for any id. With inputs, only the five
  // ids below accept them; any other id returns false, and drv-status reports bad inputs.
  if (inputs.empty()) return true;
  // The number is truncated to 32 bits, so -1 writes 0xFFFFFFFF. The offsets are fixed fields well
  // inside the 4096-byte record.
  auto putU32 = [&](size_t offset, const std::string& word) {
    long long value = 0;
    if (!Number(word, &value)) return false;
    auto v = static_cast<uint32_t>(value);
    std::memcpy(record->data() + offset, &v, sizeof v);
    return true;
  };
  switch (id) {
    case STATUS_SETTINGSFILE: {
      if (inputs.size() != 1) return false;
      // The path is converted to the ANSI code page first, because the record's text field is
      // 8-bit.
      std::string path = Ansi(inputs[0]);
      // The terminator needs room too, so a path as long as the field is refused.
      if (path.size() >= sizeof(StatusSettingsFileRecord::path)) return false;
      // path.size() + 1 copies the NUL along with the text.
      std::memcpy(record->data() + offsetof(StatusSettingsFileRecord, path), path.c_str(), path.size() + 1);
      return true;
    }
    case STATUS_COMMAND:
      // One or two inputs: the sub-command word, then an optional value.
      if (inputs.size() > 2 || !putU32(offsetof(StatusCommandRecord, command), inputs[0])) return false;
      return inputs.size() == 1 || putU32(offsetof(StatusCommandRecord, value), inputs[1]);
    case STATUS_PRESET:
      return inputs.size() == 1 && putU32(offsetof(StatusSettingsFileRecord, entry), inputs[0]);
    case STATUS_TRAYINFO:
      return inputs.size() == 1 && putU32(offsetof(StatusTrayRecord, tray), inputs[0]);
    case STATUS_CHAPTER:
      return inputs.size() == 1 && putU32(offsetof(StatusChapterRecord, chapter), inputs[0]);
    default:
      return false;
  }
}

// The call and its answer; the last error only after a failure (`failed`:
// the call answered its failure value), as after a success it holds what
// an earlier call left there.
void PrintDrv(std::ostream& out, const std::string& call, int32_t result, bool failed) {
  // The last error is read first, as in PrintExc, before output can change it.
  DWORD error = GetLastError();
  out << call << " -> " << result;
  if (failed) out << " lasterror=" << error;
  out << "\n";
}

// The STATUS_ name of a status id, or the number.
std::string StatusName(uint32_t id) {
  // A linear search of the status table; the first entry with this id gives the name.
  for (const ApiIdName& entry : kStatusIdNames) {
    if (entry.id == id) return entry.name;
  }
  return std::to_string(id);
}

// "NAME (id)" of a capability id, or the number.
std::string CapsLabel(uint32_t id) {
  for (const ApiIdName& entry : kCapsIdNames) {
    // The same search over the capability table, but it returns the "NAME (id)" form used in call
    // lines.
    if (entry.id == id) return std::string(entry.name) + " (" + std::to_string(entry.id) + ")";
  }
  return std::to_string(id);
}

// One entry of a capability list: a value, a {width, length} pair of i32 or
// a name within its width.
std::string EntryText(const BYTE* entry, uint16_t entryBytes) {
  // A 4-byte entry is one i32, and an 8-byte entry is a pair printed as "width x length", e.g.
  // {2100, 2970} gives "2100 x 2970". Any other width is read as text.
  if (entryBytes == 4 || entryBytes == 8) {
    int32_t values[2] = {};
    // The array is zero-initialised, so a 4-byte copy leaves values[1] at 0. Eight bytes exactly
    // fill it.
    std::memcpy(values, entry, entryBytes);
    return entryBytes == 4 ? std::to_string(values[0])
                           : std::to_string(values[0]) + " x " + std::to_string(values[1]);
  }
  const char* text = reinterpret_cast<const char*>(entry);
  // The text stops at its NUL or the entry width, then goes through the ANSI-to-UTF-8 display
  // path.
  return "\"" + ShownAnsi(std::string(text, strnlen(text, entryBytes))) + "\"";
}

// The entries of a list, one a line; with `names` (entries of
// `nameBytes`), each value beside its name.
void PrintEntries(std::ostream& out, const BYTE* entries, uint16_t entryBytes, uint32_t count,
                  const BYTE* names = nullptr, uint16_t nameBytes = 0) {
  // Entry i is read at entries + i*entryBytes, and its name at names + i*nameBytes. The caller
  // guarantees both arrays hold `count` entries.
  for (uint32_t i = 0; i < count; ++i) {
    out << "    [" << i << "] " << EntryText(entries + static_cast<size_t>(i) * entryBytes, entryBytes);
    if (names != nullptr) out << "  " << EntryText(names + static_cast<size_t>(i) * nameBytes, nameBytes);
    out << "\n";
  }
}

// Lists longer than this are not fetched by the client: the handler writes
// as many entries as it counts, and the client sizes its buffer from that.
constexpr int32_t kMostListEntries = 4096;

// A capability: a list is counted first and then fetched into a buffer of
// that size and printed entry by entry; a pair is printed as its two
// values; the support bitmap as the status ids it enables. False when a
// call answered -1.
bool RunCapsCall(std::ostream& out, const ApiExports& a, uint32_t handle, uint32_t id, const std::string& label) {
  // The id's entry in the CAPS_ALL layout decides its shape. A null result, for ids the table does
  // not describe, falls through to the single fixed-buffer call.
  const AllCapsField* field = FindAllCapsField(id);
  if (field != nullptr && field->kind == kAllCapsList) {
    // A null buffer asks the handler for the entry count.
    int32_t count = a.getCaps(handle, id, nullptr);
    PrintDrv(out, "TPLXDrvGetCaps(" + label + ", count)", count, count < 0);
    // A count of 0 means nothing to fetch. A count above kMostListEntries is reported but not
    // fetched, and both return success. Only a negative count is a failure.
    if (count <= 0 || count > kMostListEntries) return count >= 0;
    // The buffer is count * entryBytes bytes, e.g. 5 entries of 64 bytes give 320.
    std::vector<BYTE> buffer(static_cast<size_t>(count) * field->entryBytes);
    int32_t r = a.getCaps(handle, id, buffer.data());
    PrintDrv(out, "TPLXDrvGetCaps(" + label + ")", r, r < 0);
    // Printing stops at the smaller of the two answers, so a second count larger than the first
    // never reads past the buffer.
    if (r > 0) PrintEntries(out, buffer.data(), field->entryBytes, static_cast<uint32_t>(std::min(r, count)));
    return r >= 0;
  }
  // A scalar, pair or undescribed id is fetched into a fixed 4096-byte buffer in one call.
  std::vector<BYTE> buffer(4096);
  int32_t r = a.getCaps(handle, id, buffer.data());
  PrintDrv(out, "TPLXDrvGetCaps(" + label + ")", r, r < 0);
  // For CAPS_SUPPORT, the answer is the bitmap's byte length, printed only from 1 to 64.
  if (id == CAPS_SUPPORT && r > 0 && r <= 64) PrintSupportBitmap(out, buffer, r);
  if (field != nullptr && field->kind == kAllCapsPair) {
    int32_t pair[2] = {};
    // A 2-byte pair is widened to int32 so both shapes print the same way.
    if (field->entryBytes == 2) {
      int16_t small[2];
      std::memcpy(small, buffer.data(), sizeof small);
      // Extents are unsigned, scales signed.
      pair[0] = id == CAPS_MAXEXTENT || id == CAPS_MINEXTENT ? static_cast<uint16_t>(small[0]) : small[0];
      pair[1] = id == CAPS_MAXEXTENT || id == CAPS_MINEXTENT ? static_cast<uint16_t>(small[1]) : small[1];
    } else {
      std::memcpy(pair, buffer.data(), sizeof pair);
    }
    out << "  " << pair[0] << ", " << pair[1] << "\n";
  }
  return r >= 0;
}

// A name list whose entries name the value list before it, entry for entry.
bool NamesList(const AllCapsField& values, const AllCapsField& names, const BYTE* record) {
  // Pairing needs two lists next to each other: 4-byte values and names of at least 24 bytes. Both
  // counts, stored in the first 4 bytes at each field's offset, must be equal.
  if (values.kind != kAllCapsList || names.kind != kAllCapsList || values.entryBytes != 4 || names.entryBytes < 24)
    return false;
  uint32_t valueCount, nameCount;
  std::memcpy(&valueCount, record + values.offset, 4);
  std::memcpy(&nameCount, record + names.offset, 4);
  return valueCount == nameCount;
}

// Prints a record of CAPS_ALL field by field, value lists beside their
// names, and gives it back with CAPS_ALLFREE: false when that fails.
bool PrintAllCapsRecord(std::ostream& out, const ApiExports& a, uint32_t handle, int32_t answer) {
  // The answer is reinterpreted as an address: its 32 bits are zero-extended to a pointer into the
  // record the handler built.
  auto* record = reinterpret_cast<BYTE*>(static_cast<uintptr_t>(static_cast<uint32_t>(answer)));
  const BYTE* bitmap;
  // The record's first pointer-sized word is read as the address of the support bitmap.
  std::memcpy(&bitmap, record, sizeof bitmap);
  // The bitmap's length is asked separately, with CAPS_SUPPORT and a null buffer.
  int32_t bitmapBytes = a.getCaps(handle, CAPS_SUPPORT, nullptr);
  // A null bitmap pointer, or a length outside 1 to 64, skips the bitmap line.
  if (bitmap != nullptr && bitmapBytes > 0 && bitmapBytes <= 64)
    PrintSupportBitmap(out, std::vector<BYTE>(bitmap, bitmap + bitmapBytes), bitmapBytes);
  // Fields are walked in table order. A value list may consume the name list after it.
  const size_t count = std::size(kAllCapsFields);
  for (size_t i = 0; i < count; ++i) {
    const AllCapsField& f = kAllCapsFields[i];
    out << "  " << CapsLabel(f.capsId);
    if (f.kind == kAllCapsScalar) {
      int32_t value;
      // A scalar is the 32-bit word at the field's offset in the record.
      std::memcpy(&value, record + f.offset, 4);
      out << " = " << value << "\n";
      continue;
    }
    if (f.kind == kAllCapsPair) {
      int32_t pair[2] = {};
      // Here both halves of a 2-byte pair are read as uint16 for every id, so neither half can
      // print negative.
      if (f.entryBytes == 2) {
        uint16_t small[2];
        std::memcpy(small, record + f.offset, sizeof small);
        pair[0] = small[0];
        pair[1] = small[1];
      } else {
        std::memcpy(pair, record + f.offset, sizeof pair);
      }
      out << " = " << pair[0] << ", " << pair[1] << "\n";
      continue;
    }
    uint32_t entries;
    const BYTE* values;
    // A list field holds its entry count at `offset` and a pointer to the entries at
    // `entriesOffset`.
    std::memcpy(&entries, record + f.offset, 4);
    std::memcpy(&values, record + f.entriesOffset, sizeof values);
    const BYTE* names = nullptr;
    uint16_t nameBytes = 0;
    // When the next field names this list entry for entry, ++i consumes it. Its entries then print
    // beside the values, and the loop does not visit it again.
    if (i + 1 < count && NamesList(f, kAllCapsFields[i + 1], record)) {
      const AllCapsField& n = kAllCapsFields[++i];
      std::memcpy(&names, record + n.entriesOffset, sizeof names);
      nameBytes = n.entryBytes;
      out << " / " << CapsLabel(n.capsId);
    }
    out << ": " << entries << " entries\n";
    // A null entries pointer leaves only the count line.
    if (values != nullptr) PrintEntries(out, values, f.entryBytes, entries, names, nameBytes);
  }
  // The record is handed back last. Nothing reads it, or the pointers taken from it, after this
  // call.
  int32_t freed = a.getCaps(handle, CAPS_ALLFREE, record);
  PrintDrv(out, "TPLXDrvGetCaps(" + CapsLabel(CAPS_ALLFREE) + ")", freed, freed < 0);
  return freed >= 0;
}

// The ids whose status takes an input field (PutStatusInputs).
bool TakesStatusInput(uint32_t id) {
  // The same five ids PutStatusInputs fills. ReadStatusRecord skips them because it fills no input
  // fields.
  return id == STATUS_SETTINGSFILE || id == STATUS_COMMAND || id == STATUS_PRESET || id == STATUS_TRAYINFO ||
         id == STATUS_CHAPTER;
}

// The bytes a get of `version` fills for an id without input fields, or
// empty when the id takes an input or the get answers no structure.
std::vector<BYTE> ReadStatusRecord(const ApiExports& a, uint32_t handle, uint32_t id, uint32_t version) {
  // Input-taking ids get no before/after comparison in drv-setstatus.
  if (TakesStatusInput(id)) return {};
  std::vector<BYTE> record(kStatusRecordBytes);
  // The version is stamped at offset 0 before the get, as drv-status does.
  std::memcpy(record.data(), &version, sizeof version);
  int32_t size = a.getStatus(handle, id, record.data(), version);
  // An answer of 0, a negative answer, or one larger than the 4096-byte record gives an empty
  // vector. That turns off the changed-value check in drv-setstatus.
  if (size <= 0 || static_cast<size_t>(size) > record.size()) return {};
  // Only the answered bytes are kept, so two reads compare just the filled structure.
  record.resize(static_cast<size_t>(size));
  return record;
}

// After a get the driver refused for its structure version: the versions
// the id takes, asked of the driver with version 0 (which stamps the
// newest into the record's version field).
void PrintVersionHint(std::ostream& out, const ApiExports& a, uint32_t handle, uint32_t id, const std::string& label) {
  // Only a version refusal gets the hint. Any other last error prints nothing more.
  if (a.getLastError(handle) != kApiErrorVersion) return;
  std::vector<BYTE> record(kStatusRecordBytes);
  // The second get uses version 0 on a fresh zeroed record. If it also fails, no hint is printed.
  if (a.getStatus(handle, id, record.data(), 0) < 0) return;
  uint32_t newest = 0;
  std::memcpy(&newest, record.data(), sizeof newest);
  // The newest version fills the message: 3 gives "versions 1 to 3", and 1 gives "version 1".
  out << "  (" << label << " takes structure version" << (newest > 1 ? "s 1 to " : " ") << newest
      << ", or 0 for version 1's fields; the interface version of drv-ver and drv-init is another number)\n";
}

}  // namespace

bool LoadApi(const std::u16string& path, Session* session, std::string* error) {
  // If loading fails, the session is left untouched and the error names the path and the Windows
  // error code.
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) {
    *error = "cannot load " + Narrow(path) + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  ApiExports& a = session->api;
  // Every export must resolve. The && chain stops at the first missing one, whose name Resolve put
  // in *error.
  bool ok = Resolve(module, "ExcGetIniFileName", &a.excGetIniFileName, error) &&
            Resolve(module, "ExcGetDriverDevmode", &a.excGetDriverDevmode, error) &&
            Resolve(module, "ExcGetExclusive", &a.excGetExclusive, error) &&
            Resolve(module, "ExcFreeExclusive", &a.excFreeExclusive, error) &&
            Resolve(module, "ExcSetCommandBase", &a.excSetCommandBase, error) &&
            Resolve(module, "ExcGetCommandBase", &a.excGetCommandBase, error) &&
            Resolve(module, "ExcUpdateCommand", &a.excUpdateCommand, error) &&
            Resolve(module, "ExcGetCommandChange", &a.excGetCommandChange, error) &&
            Resolve(module, "ExcGetCommandValue", &a.excGetCommandValue, error) &&
            Resolve(module, "ExcGetPrinterOption", &a.excGetPrinterOption, error) &&
            Resolve(module, "ExcGetPrinterValue", &a.excGetPrinterValue, error) &&
            Resolve(module, "ExcGetWaterMarkList", &a.excGetWaterMarkList, error) &&
            Resolve(module, "TPLXDrvCheckAPIVer", &a.checkApiVer, error) &&
            Resolve(module, "TPLXDrvEnable", &a.enable, error) && Resolve(module, "TPLXDrvInit", &a.init, error) &&
            Resolve(module, "TPLXDrvDisable", &a.disable, error) &&
            Resolve(module, "TPLXDrvGetDevmode", &a.getDevmode, error) &&
            Resolve(module, "TPLXDrvGetDevmodeEx", &a.getDevmodeEx, error) &&
            Resolve(module, "TPLXDrvGetCaps", &a.getCaps, error) &&
            Resolve(module, "TPLXDrvSetStatus", &a.setStatus, error) &&
            Resolve(module, "TPLXDrvGetStatus", &a.getStatus, error) &&
            Resolve(module, "TPLXDrvSaveQualityData", &a.saveQuality, error) &&
            Resolve(module, "TPLXDrvRestoreQualityData", &a.restoreQuality, error) &&
            Resolve(module, "TPLXDrvGetLastError", &a.getLastError, error);
  if (!ok) {
    // The module is freed when any export is missing, so a half-resolved library is never kept.
    FreeLibrary(module);
    // All pointers are cleared, including those resolved before the failure, so none point into
    // the freed module.
    session->api = {};
    return false;
  }
  // The module is stored only on success; UnloadApi frees it later.
  session->module = module;
  return true;
}

std::u16string DriverDllPathOf(const std::string& printerName) {
  // The printer name is converted to UTF-16 for the wide spooler calls.
  std::u16string name = Wide(printerName);
  HANDLE printer = nullptr;
  // A printer that cannot be opened gives an empty path.
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return u"";
  DWORD needed = 0;
  // The first level-3 call asks only for the byte count in `needed`.
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  // At least one byte, so data() is valid even when the size query returned 0.
  std::vector<BYTE> info(needed == 0 ? 1 : needed);
  std::u16string path;
  // The second call fills the buffer. With needed 0, or on failure, the path stays empty.
  if (needed != 0 && GetPrinterDriverW(printer, nullptr, 3, info.data(), needed, &needed)) {
    DRIVER_INFO_3W driver;
    // The header is copied out. pDriverPath still points into `info`, which is alive here.
    std::memcpy(&driver, info.data(), sizeof driver);
    if (driver.pDriverPath != nullptr) {
      path = driver.pDriverPath;
      size_t slash = path.rfind(u'\\');
      path = (slash == std::u16string::npos ? u"" : path.substr(0, slash + 1)) + u"ZTAEE140.DLL";
    }
  }
  // The printer is closed on every path once it was opened.
  ClosePrinter(printer);
  return path;
}

void UnloadApi(Session* session) {
  // Because the handle is cleared, a second call frees nothing more.
  if (session->module != nullptr) FreeLibrary(session->module);
  session->module = nullptr;
  // The export pointers are reset so no call can reach the unloaded module.
  session->api = {};
}

// setId is the status id the set asked for, or 0 when its value did not change.
void PrintChangedItems(std::ostream& out, const std::vector<uint8_t>& bitmap, uint32_t setId) {
  out << "  changed:";
  bool any = false;
  auto marked = [&](uint32_t id) {
    // An id is marked when its bit is set in the bitmap, most significant bit first. Ids outside 1
    // to size*8 are never marked.
    return id >= 1 && id <= bitmap.size() * 8 && (bitmap[(id - 1) / 8] & (0x80u >> ((id - 1) % 8))) != 0;
  };
  // The value set is listed separately only when the driver's bitmap did not mark it. For example,
  // setId 5 with byte 0 = 0x08 is already marked (0x80 >> 4) and appears once, in the loop.
  if (setId != 0 && !marked(setId)) {
    any = true;
    out << " " << StatusName(setId) << " (the value set)";
  }
  for (uint32_t id = 1; id <= bitmap.size() * 8; ++id) {
    if (!marked(id)) continue;
    any = true;
    out << " " << StatusName(id);
  }
  // " none" when neither the set value nor any bitmap bit was reported.
  out << (any ? "\n" : " none\n");
}

// The usage text. Its word counts and argument forms match the branches of RunCommand.
const char* CommandHelp() {
  return "  exc-open PRINTER | exc-free | exc-handle VALUE (use a raw handle value)\n"
         "  exc-base TEXT | exc-update LINE | exc-change | exc-getbase   (\\r \\n in TEXT are CR LF)\n"
         "  (a base is every job setting as one \"@PJL SET NAME = VALUE \\r\\n\" line, a blank before CR LF,\n"
         "   and sets at least APLPAGESIZE, APLPAGELAYOUT, PAPER and TRAY; exc-update takes one such\n"
         "   line, exc-change lists what the rules changed, exc-getbase the base as it is now)\n"
         "  exc-value NAME [SETTABLE] | exc-option NAME | exc-pvalue NAME | exc-watermark KIND\n"
         "  exc-ini PRINTER | exc-devmode PRINTER [FLAGS]\n"
         "  drv-ver PRINTER | drv-enable PRINTER | drv-init FLAG VERSION | drv-disable | drv-handle VALUE\n"
         "  drv-caps ID | drv-status ID VERSION [INPUT...] | drv-setstatus ID VERSION MODE [FIELD=VALUE ...]\n"
         "  (VERSION: the id's structure version, 1 for most ids, 0 for version 1's fields; not the\n"
         "   interface version of drv-ver and drv-init. drv-setstatus reads the id's status before and\n"
         "   after the set and lists the value set under \"changed:\" when it changed, with the ids\n"
         "   the driver's changed-item bitmap names)\n"
         "  (drv-status inputs: 1 PATH, 50 SUBCOMMAND [VALUE], 56 ENTRY, 63 TRAY, 67 CHAPTER)\n"
         "    (FIELD: version value switch adjust red green blue cyan magenta yellow black,\n"
         "     u8@N u16@N i16@N u32@N i32@N at byte offset N, or raw@N=HEX bytes)\n"
         "  drv-devmode FLAGS [SAVE-FILE] | drv-devmode-ex FLAGS [DEVMODE-FILE]\n"
         "  (FLAGS: 1 the printer's stored settings over the description's defaults, 2 the printer's\n"
         "   default DEVMODE, 4 the handle's current settings made valid; one of them, the first of\n"
         "   1, 2, 4 given wins; 0 answers -1. drv-devmode-ex: 8 merges DEVMODE-FILE into the\n"
         "   handle's settings. SAVE-FILE is a DEVMODE that tplxhost print --devmode prints with)\n"
         "  (ID: a number or a CAPS_/STATUS_ name)\n"
         "  drv-save | drv-restore | drv-lasterror\n";
}

int RunCommand(Session* s, const std::vector<std::string>& w, std::ostream& out, std::ostream& err) {
  // Returns kBadCommand for words no branch accepts, kCallFailed when a call answered failure, and
  // kCommandDone otherwise. Each branch checks its word count and numeric words, and any mismatch
  // falls to the final else.
  if (w.empty()) return kBadCommand;
  // Why the command failed, written to `err` under the command's name.
  std::ostringstream why;
  const std::string& c = w[0];
  bool ok = true;
  const ApiExports& a = s->api;
  size_t n = w.size();
  // v1 to v3 receive numeric words as the branch conditions parse them. exc-value and exc-devmode
  // rely on v1 staying 0 when their optional number is absent.
  long long v1 = 0, v2 = 0, v3 = 0;
  std::string label;
  if (c == "exc-open" && n == 2) {
    // The printer name is passed in the ANSI code page, as an ANSI program would pass it.
    s->excHandle = a.excGetExclusive(Ansi(w[1]).c_str());
    ok = s->excHandle != nullptr;
    // Read right after the call, before output.
    DWORD error = GetLastError();
    out << "ExcGetExclusive(" << w[1] << ") -> " << (s->excHandle == nullptr ? "null" : "handle");
    if (s->excHandle == nullptr) out << " lasterror=" << error;
    out << "\n";
  } else if (c == "exc-free" && n == 1) {
    // The handle is cleared whatever the call did, so later Exc calls see null.
    a.excFreeExclusive(s->excHandle);
    s->excHandle = nullptr;
    out << "ExcFreeExclusive -> (none)\n";
  } else if (c == "exc-handle" && n == 2 && Number(w[1], &v1)) {
    // Any number becomes the handle as it is, for trying handle values exc-open did not return.
    s->excHandle = reinterpret_cast<void*>(static_cast<uintptr_t>(v1));
    out << "exc handle set to " << w[1] << "\n";
  } else if (c == "exc-base" && n == 2) {
    int length = 0;
    // The argument is converted to ANSI first, then \r and \n become CR and LF, so the driver
    // receives the raw base text.
    std::string text = Unescape(Ansi(w[1]));
    int r = a.excSetCommandBase(s->excHandle, text.c_str(), &length);
    ok = r >= 0;
    PrintExc(out, "ExcSetCommandBase", r, nullptr);
    out << "  change length=" << length << "\n";
    // A refusal without a handle is blamed on the missing handle. Otherwise the base text is
    // checked line by line with BaseHint.
    if (r < 0 && s->excHandle == nullptr) {
      why << "no Exc handle: open one first (exc-open PRINTER)\n";
    } else if (r < 0) {
      std::string hint = BaseHint(text);
      why << "the base was refused" << (hint.empty() ? " (its lines read well: a value the model does not know?)\n" : ":\n")
          << hint;
    }
  } else if (c == "exc-update" && n == 2) {
    int length = 0;
    std::string text = Unescape(Ansi(w[1]));
    int r = a.excUpdateCommand(s->excHandle, text.c_str(), &length);
    ok = r >= 0;
    PrintExc(out, "ExcUpdateCommand", r, nullptr);
    out << "  change length=" << length << "\n";
  } else if (c == "exc-change" && n == 1) {
    // The change list is fetched with the two-call size protocol. Its texts print one per line.
    ok = RunBufferCall(out, "ExcGetCommandChange",
                  [&](int size, char* b, int* need) { return a.excGetCommandChange(s->excHandle, size, b, need); });
  } else if (c == "exc-getbase" && n == 1) {
    ok = RunBufferCall(out, "ExcGetCommandBase",
                  [&](int size, char* b, int* need) { return a.excGetCommandBase(s->excHandle, size, b, need); });
  } else if (c == "exc-value" && (n == 2 || (n == 3 && Number(w[2], &v1)))) {
    // exc-value's optional third word is passed as an int. It is 0 when omitted.
    ok = RunBufferCall(out, "ExcGetCommandValue(" + w[1] + ")", [&](int size, char* b, int* need) {
      return a.excGetCommandValue(s->excHandle, Ansi(w[1]).c_str(), static_cast<int>(v1), size, b, need);
    });
  } else if (c == "exc-option" && n == 2) {
    ok = RunBufferCall(out, "ExcGetPrinterOption(" + w[1] + ")", [&](int size, char* b, int* need) {
      return a.excGetPrinterOption(s->excHandle, Ansi(w[1]).c_str(), size, b, need);
    });
  } else if (c == "exc-pvalue" && n == 2) {
    ok = RunBufferCall(out, "ExcGetPrinterValue(" + w[1] + ")", [&](int size, char* b, int* need) {
      return a.excGetPrinterValue(s->excHandle, Ansi(w[1]).c_str(), size, b, need);
    });
  } else if (c == "exc-watermark" && n == 2 && Number(w[1], &v1)) {
    ok = RunBufferCall(out, "ExcGetWaterMarkList(" + w[1] + ")", [&](int size, char* b, int* need) {
      return a.excGetWaterMarkList(s->excHandle, static_cast<int>(v1), size, b, need);
    });
  } else if (c == "exc-ini" && n == 2) {
    // Takes the printer name, not the Exc handle.
    ok = RunBufferCall(out, "ExcGetIniFileName(" + w[1] + ")",
                  [&](int size, char* b, int* need) { return a.excGetIniFileName(Ansi(w[1]).c_str(), size, b, need); });
  } else if (c == "exc-devmode" && (n == 2 || (n == 3 && Number(w[2], &v1)))) {
    // Flags default to 1 when the third word is absent.
    int flags = n == 3 ? static_cast<int>(v1) : 1;
    std::vector<char> buffer(kDriverDevmodeAnsiBytes);
    int needed = 0;
    // The buffer is sized for the driver's full ANSI DEVMODE, and that size is passed as the
    // limit.
    int r = a.excGetDriverDevmode(Ansi(w[1]).c_str(), flags, kDriverDevmodeAnsiBytes,
                                  reinterpret_cast<DEVMODEA*>(buffer.data()), &needed);
    ok = r == 0;
    PrintExc(out, "ExcGetDriverDevmode(" + w[1] + ")", r, &needed);
    if (r == 0) {
      DEVMODEA dm;
      // Only the public DEVMODEA is copied out for printing.
      std::memcpy(&dm, buffer.data(), sizeof dm);
      PrintDevmodeA(out, dm);
    }
  } else if (c == "drv-ver" && n == 2) {
    int32_t r = a.checkApiVer(Ansi(w[1]).c_str());
    // Any nonzero answer is success; 0 is the failure value.
    ok = r != 0;
    PrintDrv(out, "TPLXDrvCheckAPIVer(" + w[1] + ")", r, !ok);
  } else if (c == "drv-enable" && n == 2) {
    s->apiHandle = a.enable(Ansi(w[1]).c_str());
    // Handle 0 means enable failed. The drv- handle hint below also relies on 0 meaning "no
    // handle".
    ok = s->apiHandle != 0;
    PrintDrv(out, "TPLXDrvEnable(" + w[1] + ")", static_cast<int32_t>(s->apiHandle), !ok);
  } else if (c == "drv-init" && n == 3 && Number(w[1], &v1) && Number(w[2], &v2)) {
    // The structure's size goes first, then the interface version from the third word.
    ApiClientInfo info = {sizeof(ApiClientInfo), static_cast<int32_t>(v2)};
    int32_t r = a.init(static_cast<int32_t>(v1), &info);
    // Flag 0 changes nothing and answers 0; any other flag answers 1.
    ok = v1 == 0 || r != 0;
    PrintDrv(out, "TPLXDrvInit", r, !ok);
  } else if (c == "drv-disable" && n == 1) {
    // Always printed without a last error, and the handle is reset to 0 whatever disable answered.
    PrintDrv(out, "TPLXDrvDisable", a.disable(s->apiHandle), false);
    s->apiHandle = 0;
  } else if (c == "drv-handle" && n == 2 && Number(w[1], &v1)) {
    // Only the low 32 bits of the number are kept.
    s->apiHandle = static_cast<uint32_t>(v1);
    out << "api handle set to " << w[1] << "\n";
  } else if (c == "drv-caps" && n == 2 && IdOf(w[1], kCapsIdNames, &v1, &label)) {
    uint32_t id = static_cast<uint32_t>(v1);
    // CAPS_ALL answers the address of a record rather than a count. A positive answer is printed
    // and then freed by PrintAllCapsRecord.
    if (id == CAPS_ALL) {
      int32_t r = a.getCaps(s->apiHandle, id, nullptr);
      ok = r > 0;
      PrintDrv(out, "TPLXDrvGetCaps(" + label + ")", r, !ok);
      if (r > 0) ok = PrintAllCapsRecord(out, a, s->apiHandle, r);
    } else {
      ok = RunCapsCall(out, a, s->apiHandle, id, label);
    }
  } else if (c == "drv-status" && n >= 3 && IdOf(w[1], kStatusIdNames, &v1, &label) && Number(w[2], &v2)) {
    // The record is zeroed except for the version word at offset 0. Input words after VERSION go
    // into their fields.
    std::vector<BYTE> record(4096);
    uint32_t version = static_cast<uint32_t>(v2);
    std::memcpy(record.data(), &version, sizeof version);
    auto id = static_cast<uint32_t>(v1);
    // Bad inputs stop the command before any driver call.
    if (!PutStatusInputs(id, std::vector<std::string>(w.begin() + 3, w.end()), &record)) {
      err << "bad inputs for drv-status " << ShownText(w[1]) << "\n";
      return kBadCommand;
    }
    int32_t r = a.getStatus(s->apiHandle, id, record.data(), version);
    ok = r >= 0;
    PrintDrv(out, "TPLXDrvGetStatus(" + label + ")", r, !ok);
    // After a failure, the driver is asked which structure versions the id takes.
    if (r < 0) PrintVersionHint(out, a, s->apiHandle, id, label);
    // Version 0 asks for the version-1 fields: the ids with several
    // structure versions then answer size 0 and the version field names
    // the newest version, as programs of the interface have always seen.
    if (version == 0 && r == 0) out << "  (version 0: version-1 fields, size 0, version field = newest)\n";
    // Version 0 answering size 0 is printed as if 1 byte came back, so the version-1 fields are
    // shown.
    if (r >= 0) PrintStatusRecord(out, id, record, r == 0 && version == 0 ? 1 : r);
  } else if (c == "drv-setstatus" && n >= 4 && IdOf(w[1], kStatusIdNames, &v1, &label) && Number(w[2], &v2) &&
             Number(w[3], &v3)) {
    // The record starts zeroed. Each FIELD=VALUE pair is laid in order, and a later pair
    // overwrites an earlier one at the same bytes: "red=1 adjust=2" leaves 2.
    std::vector<BYTE> record(kStatusRecordBytes);
    std::vector<uint8_t> changed(kChangedBitmapBytes);
    uint32_t version = static_cast<uint32_t>(v2);
    std::memcpy(record.data(), &version, sizeof version);
    for (size_t i = 4; i < n; ++i) {
      // The first bad pair stops the command before any driver call.
      if (!SetRecordField(&record, w[i])) {
        err << "bad field: " << ShownText(w[i]) << "\n";
        return kBadCommand;
      }
    }
    auto id = static_cast<uint32_t>(v1);
    // Read before the set, with the same version. It is empty for input-taking ids or when the get
    // answers no structure, and that leaves ownChanged false.
    std::vector<BYTE> before = ReadStatusRecord(a, s->apiHandle, id, version);
    // MODE, the third word, is passed as int32. The driver fills `changed` with its bitmap of
    // other changed ids.
    int32_t r = a.setStatus(s->apiHandle, id, record.data(), changed.data(), static_cast<int32_t>(v3));
    ok = r >= 0;
    PrintDrv(out, "TPLXDrvSetStatus(" + label + ")", r, !ok);
    // The driver's bitmap names what the set changed besides the value
    // asked for; whether that value itself changed, the status read
    // before and after the set tells.
    bool ownChanged = false;
    if (r >= 0 && !before.empty()) {
      std::vector<BYTE> after = ReadStatusRecord(a, s->apiHandle, id, version);
      // The whole answered record is compared byte for byte, version word included. An unreadable
      // after-read counts as unchanged.
      ownChanged = !after.empty() && after != before;
    }
    PrintChangedItems(out, changed, ownChanged ? id : 0);
  } else if (c == "drv-devmode" && (n == 2 || n == 3) && Number(w[1], &v1)) {
    std::vector<BYTE> buffer(kDriverDevmodeBytes);
    // The flags word becomes the uint32 flags argument. The buffer is the driver's full DEVMODE
    // size.
    int32_t r = a.getDevmode(s->apiHandle, static_cast<uint32_t>(v1), buffer.data());
    ok = r >= 0;
    PrintDrv(out, "TPLXDrvGetDevmode(" + w[1] + ")", r, !ok);
    // Only an answer of exactly the full size is printed or saved. Other non-negative answers are
    // reported without contents.
    if (r == static_cast<int32_t>(kDriverDevmodeBytes)) {
      PrintDevmodeW(out, buffer);
      if (n == 3) {
        std::string error;
        // The saved file is the whole buffer, public and private parts, which ReadDevmodeFile can
        // read back.
        ok = hostkit::WriteWholeFile(w[2], buffer, &error);
        if (ok) out << "  saved to " << ShownText(w[2]) << "\n";
        else why << "cannot save the DEVMODE to " << hostkit::Quoted(w[2]) << ": " << ShownText(error) << "\n";
      }
    }
  } else if (c == "drv-devmode-ex" && (n == 2 || n == 3) && Number(w[1], &v1)) {
    std::vector<BYTE> input;
    if (n == 3) {
      std::string error;
      // A file that cannot be read ends the command as a failed call, before any driver call.
      if (!ReadDevmodeFile(w[2], &input, &error)) {
        err << c << ": cannot read a DEVMODE from " << hostkit::Quoted(w[2]) << ": " << ShownText(error) << "\n";
        return kCallFailed;
      }
    }
    std::vector<BYTE> buffer(kDriverDevmodeBytes);
    int32_t r = a.getDevmodeEx(s->apiHandle, static_cast<uint32_t>(v1), buffer.data(),
                               input.empty() ? nullptr : input.data());
    ok = r >= 0;
    PrintDrv(out, "TPLXDrvGetDevmodeEx(" + w[1] + ")", r, !ok);
    if (r == static_cast<int32_t>(kDriverDevmodeBytes)) PrintDevmodeW(out, buffer);
  } else if (c == "drv-save" && n == 1) {
    int32_t r = a.saveQuality(s->apiHandle);
    ok = r != 0;
    PrintDrv(out, "TPLXDrvSaveQualityData", r, !ok);
  } else if (c == "drv-restore" && n == 1) {
    int32_t r = a.restoreQuality(s->apiHandle);
    ok = r != 0;
    PrintDrv(out, "TPLXDrvRestoreQualityData", r, !ok);
  } else if (c == "drv-lasterror" && n == 1) {
    int32_t r = a.getLastError(s->apiHandle);
    // Only -1 counts as failure; every other code is a reported value.
    ok = r != -1;
    PrintDrv(out, "TPLXDrvGetLastError", r, !ok);
  } else {
    // A command that takes an id, given an unknown id word, gets its own message. Every other
    // mismatch gets the generic one.
    if (n >= 2 && !IdWordKnown(c, w[1])) {
      err << "unknown id " << hostkit::Quoted(w[1]) << " for " << c << " (a number or a name of "
          << (c == "drv-caps" ? "the capability ids" : "the status ids") << ")\n";
      return kBadCommand;
    }
    err << "unknown command or bad arguments: " << ShownText(c) << "\n";
    return kBadCommand;
  }
  // The calls on a TPLXDrv handle fail without one: the usual first slip.
  bool onHandle = c.rfind("drv-", 0) == 0 && c != "drv-ver" && c != "drv-enable" && c != "drv-init" &&
                  c != "drv-handle" && c != "drv-disable";
  // The handle hint is added only when nothing else explained the failure and the drv- handle is
  // 0.
  if (!ok && onHandle && s->apiHandle == 0 && why.str().empty()) {
    why << "no TPLXDrv handle: open one first (drv-enable PRINTER)\n";
  }
  if (ok) return kCommandDone;
  // A generic reason, so a failure never prints an empty line.
  if (why.str().empty()) why << "the call answered its failure value\n";
  // The reason goes to err under the command's name, e.g. "drv-caps: ...".
  err << c << ": " << why.str();
  return kCallFailed;
}

bool SplitScriptLine(const std::string& line, std::vector<std::string>* words, std::string* error) {
  // Cleared first, so a failed split leaves no words from an earlier line.
  words->clear();
  std::vector<hostkit::ScriptWord> split;
  // hostkit::SplitScriptWords does the splitting and sets *error on failure.
  if (!hostkit::SplitScriptWords(line, &split, error)) return false;
  // Only each word's text is kept; the rest of ScriptWord is dropped.
  for (hostkit::ScriptWord& w : split) words->push_back(std::move(w.text));
  return true;
}

}  // namespace tplxapi
