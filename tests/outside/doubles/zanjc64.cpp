// A test build of the package's job-control DLL. Its answers come from the
// script file named by ZANJC_SCRIPT, read anew at every call; every call
// is appended as one line to the file named by ZANJC_LOG. Script lines:
//   refuse <code>          JCGetInterface answers <code> without interface
//   nullinterface          JCGetInterface answers 0 with a null interface
//   open <code>            OpenSession answers <code> (it still writes a
//                          session handle, as a careless DLL might)
//   value <index> <text>   the value's text (the rest of the line); it is
//                          available and its size is its bytes with the
//                          terminator
//   unavailable <index>    QueryAvailability answers flags 0
//   available <index> <code>  QueryAvailability answers <code>
//   probe <index> <code> <needed>  the size probe's answer
//   read <index> <code>    the answer of the read that fills the buffer
//   dword <index> <value>  GetDword's value
//   refusetransform <code> JCGetInterface answers <code> for version 642
//   contextfail <kind> <code>    OpenContext of the kind answers <code>
//   transformfail <kind> <code>  Transform in contexts of the kind answers
//                          <code>
// Slots 4 and 5 log their command code and language record.
// Interface 642 transforms bytes in contexts of three kinds: kind 4 writes
// the input as upper-case hex; kind 2 writes the hex of "<first>/<second>/"
// and the input, where first and second are the two wide texts of
// parameter 256 (a kind-2 context without them fails with 0x20000003);
// kind 1 reads hex back into bytes (0x20000004 for anything else), so
// kind 1 undoes the other two. Transform answers the length with no
// buffer, and 0x2000007A for a buffer smaller than the length.
// Without JCDISPOSE_ENTRY the build lacks JCDisposeInterface.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

// The driver's name of the table type, so that the entries have the very
// types the driver calls them through.
struct JobControlInterface;

namespace {

constexpr uint64_t kSession = 0x5e55;
constexpr uint32_t kRefusedByDefault = 0x20000002;

struct Value {
  bool hasText = false;
  std::string text;
  bool available = true;
  uint32_t availableCode = 0;
  bool hasProbe = false;
  uint32_t probeCode = 0;
  uint32_t probeNeeded = 0;
  uint32_t readCode = 0;
  uint32_t dword = 0;
};

struct Script {
  bool refuse = false;
  uint32_t refuseCode = kRefusedByDefault;
  bool nullInterface = false;
  uint32_t openCode = 0;
  std::map<uint32_t, Value> values;
  bool refuseTransform = false;
  uint32_t refuseTransformCode = 0;
  std::map<uint32_t, uint32_t> contextFail;    // kind -> code
  std::map<uint32_t, uint32_t> transformFail;  // kind -> code
};

uint32_t Number(const std::string& word) { return static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 0)); }

Script ReadScript() {
  Script script;
  const char* path = std::getenv("ZANJC_SCRIPT");
  if (path == nullptr) return script;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string verb, first, second, third;
    words >> verb >> first >> second >> third;
    if (verb == "refuse") {
      script.refuse = true;
      script.refuseCode = Number(first);
    } else if (verb == "nullinterface") {
      script.nullInterface = true;
    } else if (verb == "open") {
      script.openCode = Number(first);
    } else if (verb == "value") {
      Value& value = script.values[Number(first)];
      value.hasText = true;
      size_t start = line.find(' ', line.find(' ') + 1);
      value.text = start == std::string::npos ? std::string() : line.substr(start + 1);
    } else if (verb == "unavailable") {
      script.values[Number(first)].available = false;
    } else if (verb == "available") {
      script.values[Number(first)].availableCode = Number(second);
    } else if (verb == "probe") {
      Value& value = script.values[Number(first)];
      value.hasProbe = true;
      value.probeCode = Number(second);
      value.probeNeeded = Number(third);
    } else if (verb == "read") {
      script.values[Number(first)].readCode = Number(second);
    } else if (verb == "dword") {
      script.values[Number(first)].dword = Number(second);
    } else if (verb == "refusetransform") {
      script.refuseTransform = true;
      script.refuseTransformCode = Number(first);
    } else if (verb == "contextfail") {
      script.contextFail[Number(first)] = Number(second);
    } else if (verb == "transformfail") {
      script.transformFail[Number(first)] = Number(second);
    }
  }
  return script;
}

void Log(const std::string& line) {
  const char* path = std::getenv("ZANJC_LOG");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s\n", line.c_str());
  std::fclose(file);
}

// ASCII view of a wide text of at most `chars` characters.
std::string Narrow(const char16_t* text, size_t chars) {
  std::string out;
  for (size_t i = 0; i < chars && text[i] != 0; ++i) out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  return out;
}

std::string Hex(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

uint32_t OpenSession(const char16_t* printerName, uint64_t* session) {
  Log("OpenSession " + Narrow(printerName, 300));
  *session = kSession;
  return ReadScript().openCode;
}

uint32_t CloseSession(uint64_t session) {
  Log("CloseSession " + Hex(session));
  return 0;
}

uint32_t GetValue(uint64_t /*session*/, uint32_t index, uint32_t kind, void* buffer, uint32_t size,
                  uint32_t* needed) {
  Log("GetValue " + std::to_string(index) + " " + std::to_string(kind) + " " + (buffer ? "buffer " : "null ") +
      std::to_string(size));
  Script script = ReadScript();
  const Value& value = script.values[index];
  uint32_t bytes = value.hasText ? static_cast<uint32_t>((value.text.size() + 1) * 2) : 0;
  if (buffer == nullptr) {
    *needed = value.hasProbe ? value.probeNeeded : bytes;
    return value.hasProbe ? value.probeCode : 0;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  for (uint32_t i = 0; i < bytes && i < size; ++i) {
    size_t at = i / 2;
    char16_t c = at < value.text.size() ? static_cast<char16_t>(value.text[at]) : 0;
    out[i] = static_cast<unsigned char>(i % 2 == 0 ? c & 0xff : c >> 8);
  }
  *needed = bytes;
  return value.readCode;
}

uint32_t SetValue(uint64_t /*session*/, uint32_t index, uint32_t kind, const void* buffer, uint32_t size) {
  std::string payload;
  if (kind == 4 && size == 4) {
    uint32_t number = 0;
    std::memcpy(&number, buffer, 4);
    payload = Hex(number);
  } else {
    // Every byte of the buffer is read, as the DLL may.
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), buffer, text.size() * 2);
    payload = "\"" + Narrow(text.c_str(), text.size()) + "\"";
  }
  Log("SetValue " + std::to_string(index) + " " + std::to_string(kind) + " " + std::to_string(size) + " " + payload);
  return 0;
}

uint32_t SetMode(uint64_t /*session*/, uint32_t first, uint32_t second) {
  Log("SetMode " + std::to_string(first) + " " + std::to_string(second));
  return 0;
}

uint32_t GetDword(uint64_t /*session*/, uint32_t index, uint32_t kind, uint32_t width, void* buffer, uint32_t size,
                  uint32_t* needed) {
  Log("GetDword " + std::to_string(index) + " " + std::to_string(kind) + " " + std::to_string(width) + " " +
      std::to_string(size));
  uint32_t value = ReadScript().values[index].dword;
  if (buffer != nullptr && size >= 4) std::memcpy(buffer, &value, 4);
  *needed = 4;
  return 0;
}

uint32_t QueryAvailability(uint64_t /*session*/, uint32_t index, uint32_t* flags) {
  Log("QueryAvailability " + std::to_string(index));
  Script script = ReadScript();
  const Value& value = script.values[index];
  *flags = value.hasText && value.available ? 1 : 0;
  return value.availableCode;
}

uint32_t Command(uint64_t /*session*/, uint32_t command) {
  Log("Command " + std::to_string(command));
  return 0;
}

// Logs the language record as "<size> <primary> <sub>".
uint32_t SetLanguage(uint64_t /*session*/, uint32_t code, const void* record) {
  uint32_t size = 0;
  uint16_t primary = 0;
  uint16_t sub = 0;
  std::memcpy(&size, record, 4);
  std::memcpy(&primary, static_cast<const unsigned char*>(record) + 4, 2);
  std::memcpy(&sub, static_cast<const unsigned char*>(record) + 6, 2);
  Log("SetLanguage " + std::to_string(code) + " " + std::to_string(size) + " " + Hex(primary) + " " +
      std::to_string(sub));
  return 0;
}

// The table in slot order.
void* const kInterface[] = {
    reinterpret_cast<void*>(&OpenSession), reinterpret_cast<void*>(&CloseSession),
    reinterpret_cast<void*>(&GetValue),    reinterpret_cast<void*>(&SetValue),
    reinterpret_cast<void*>(&Command),     reinterpret_cast<void*>(&SetLanguage),
    reinterpret_cast<void*>(&SetMode),     reinterpret_cast<void*>(&GetDword),
    reinterpret_cast<void*>(&QueryAvailability),
};

// ---- Interface 642.

constexpr uint32_t kKindDecode = 1;
constexpr uint32_t kKindKeyed = 2;
constexpr uint32_t kKindEncode = 4;
constexpr uint32_t kParameterKeys = 256;
constexpr uint32_t kNoKeys = 0x20000003;
constexpr uint32_t kBadInput = 0x20000004;
constexpr uint32_t kBadKind = 0x20000005;
constexpr uint32_t kBadContext = 0x20000006;
constexpr uint32_t kBufferTooSmall = 0x2000007A;

struct TransformContext {
  uint32_t kind = 0;
  bool keyed = false;
  std::string first;
  std::string second;
};

std::map<uint64_t, TransformContext>& Contexts() {
  static std::map<uint64_t, TransformContext> contexts;
  return contexts;
}

uint32_t OpenContext(uint32_t kind, uint64_t* context) {
  Log("OpenContext " + std::to_string(kind));
  static uint64_t next = 0x100;
  Script script = ReadScript();
  auto fail = script.contextFail.find(kind);
  if (fail != script.contextFail.end()) return fail->second;
  if (kind != kKindDecode && kind != kKindKeyed && kind != kKindEncode) return kBadKind;
  *context = next++;
  Contexts()[*context].kind = kind;
  return 0;
}

uint32_t CloseContext(uint64_t context) {
  auto found = Contexts().find(context);
  Log("CloseContext " + (found == Contexts().end() ? std::string("unknown") : std::to_string(found->second.kind)));
  if (found == Contexts().end()) return kBadContext;
  Contexts().erase(found);
  return 0;
}

uint32_t SetParameter(uint64_t context, uint32_t parameter, const void* block, uint32_t size) {
  auto found = Contexts().find(context);
  if (found == Contexts().end() || parameter != kParameterKeys || block == nullptr || size != 16) {
    Log("SetParameter refused");
    return kBadContext;
  }
  const char16_t* texts[2];
  std::memcpy(texts, block, sizeof texts);
  found->second.keyed = true;
  found->second.first = texts[0] != nullptr ? Narrow(texts[0], 300) : "";
  found->second.second = texts[1] != nullptr ? Narrow(texts[1], 300) : "";
  Log("SetParameter " + std::to_string(parameter) + " " + found->second.first + " " + found->second.second);
  return 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint32_t Transform(uint64_t context, const void* input, uint32_t length, void* output, uint32_t size,
                   uint32_t* outLength) {
  auto found = Contexts().find(context);
  if (found == Contexts().end()) return kBadContext;
  const TransformContext& c = found->second;
  std::string in(static_cast<const char*>(input), length);
  Log("Transform " + std::to_string(c.kind) + " \"" + in + "\" " + (output ? "buffer " : "null ") +
      std::to_string(size));
  Script script = ReadScript();
  auto fail = script.transformFail.find(c.kind);
  if (fail != script.transformFail.end()) return fail->second;
  std::string out;
  if (c.kind == kKindDecode) {
    if (in.size() % 2 != 0) return kBadInput;
    for (size_t i = 0; i < in.size(); i += 2) {
      int high = HexDigit(in[i]);
      int low = HexDigit(in[i + 1]);
      if (high < 0 || low < 0) return kBadInput;
      out += static_cast<char>(high * 16 + low);
    }
  } else {
    if (c.kind == kKindKeyed) {
      if (!c.keyed) return kNoKeys;
      in = c.first + "/" + c.second + "/" + in;
    }
    for (unsigned char byte : in) {
      char digits[3];
      std::snprintf(digits, sizeof digits, "%02X", byte);
      out += digits;
    }
  }
  *outLength = static_cast<uint32_t>(out.size());
  if (output == nullptr) return 0;
  if (size < out.size()) return kBufferTooSmall;
  std::memcpy(output, out.data(), out.size());
  return 0;
}

void* const kTransformInterface[] = {
    reinterpret_cast<void*>(&OpenContext),
    reinterpret_cast<void*>(&CloseContext),
    reinterpret_cast<void*>(&SetParameter),
    reinterpret_cast<void*>(&Transform),
};

JobControlInterface* AsTable(void* const* slots) {
  return reinterpret_cast<JobControlInterface*>(const_cast<void**>(slots));
}

}  // namespace

DOUBLE_EXPORT uint32_t JCGetInterface(uint32_t version, JobControlInterface** table) {
  Log("JCGetInterface " + Hex(version));
  Script script = ReadScript();
  *table = nullptr;
  if (script.refuse) return script.refuseCode;
  if (script.nullInterface) return 0;
  if (version == 0x282) {
    if (script.refuseTransform) return script.refuseTransformCode;
    *table = AsTable(kTransformInterface);
    return 0;
  }
  if (version != 0x205) return kRefusedByDefault;
  *table = AsTable(kInterface);
  return 0;
}

#if JCDISPOSE_ENTRY
DOUBLE_EXPORT uint32_t JCDisposeInterface(JobControlInterface* table) {
  const char* which = table == AsTable(kInterface) ? "" : table == AsTable(kTransformInterface) ? " transform" : " unknown";
  Log(std::string("JCDisposeInterface") + which);
  return 0;
}
#endif
