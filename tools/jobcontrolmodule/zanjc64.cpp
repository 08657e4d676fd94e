// ZANJC64.DLL, the package's job-control module, as this tree builds it:
// it keeps the job values that the interface DLL hands it (user code,
// owner, passwords, user ID, document name, telephone, authentication data,
// billing code, and the driver's announcements) for the printer and the
// current user (job_value_store.h), and gives them back to the interface
// and rendering DLLs. Two interfaces come from JCGetInterface:
//   0x205: sessions per printer and the values by index;
//   0x282: transforms that the rendering DLL passes passwords through:
//          kind 4 writes the bytes as upper-case hex; kind 2 masks them
//          with a key drawn from the authentication user name and network
//          key (parameter 256, two wide texts) and writes the hex of their
//          hex; kind 1 reads hex back into bytes. So kind 4 and back gives
//          the password as it is, kind 2 and back the masked password as
//          hex text, for the printer, which knows the user name and key.
// Every result is 0 for success. The module works only through the
// stand-in's Windows calls, as a package DLL does.
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "job_value_store.h"
#include "value_seal.h"
#include "win/windows.h"

#define JOBCONTROL_EXPORT extern "C" __attribute__((visibility("default")))

// The driver's names of the table types, so that the entries have the very
// types the driver calls them through.
struct JobControlInterface;

namespace {

using jobcontrolmodule::StoreFiles;

constexpr uint32_t kVersionValues = 0x205;
constexpr uint32_t kVersionTransform = 0x282;

// Results.
constexpr uint32_t kOk = 0;
constexpr uint32_t kNotAvailable = 13;          // no value kept
constexpr uint32_t kRefused = 0x20000000;       // no session for an empty printer name, no store
constexpr uint32_t kNoSuchValue = 0x20000001;   // an index the module does not serve
constexpr uint32_t kBadVersion = 0x20000002;    // an interface version it does not hand out
constexpr uint32_t kNoKeys = 0x20000003;        // a keyed transform without its keys
constexpr uint32_t kBadInput = 0x20000004;      // input that is no hex, a bad kind or size
constexpr uint32_t kBadHandle = 0x20000006;     // a session or context it did not open
constexpr uint32_t kWriteFailed = 0x20000007;   // the store could not be written
constexpr uint32_t kBufferTooSmall = 0x2000007A;

// Value kinds.
constexpr uint32_t kKindText = 1;
constexpr uint32_t kKindNumber = 4;
constexpr uint32_t kNumberBytes = 4;

// Transform kinds and the parameter of the keyed kind.
constexpr uint32_t kTransformBack = 1;
constexpr uint32_t kTransformKeyed = 2;
constexpr uint32_t kTransformPlain = 4;
constexpr uint32_t kParameterKeys = 256;
constexpr uint32_t kParameterKeysBytes = 16;
// The longest text of a key parameter taken.
constexpr size_t kKeyTextChars = 1024;

// The language record of slot 5: its size, then primary and sub-language.
constexpr uint32_t kLanguageRecordBytes = 8;

struct TransformContext {
  uint32_t kind = 0;
  bool keyed = false;
  uint8_t key[jobcontrolmodule::kSealKeyBytes] = {};
};

struct Module {
  std::mutex mutex;
  std::map<uint64_t, std::u16string> sessions;  // handle -> printer name
  std::map<uint64_t, TransformContext> contexts;
  uint64_t next = 1;
};

// Lives as long as the module is loaded.
Module& TheModule() {
  static Module module;
  return module;
}

// The printer of an open session and the current user's files: false for
// a handle the module did not make or a user without a folder (*code says
// which). Caller holds the mutex.
bool SessionFiles(uint64_t session, std::u16string* printer, StoreFiles* files, uint32_t* code) {
  auto found = TheModule().sessions.find(session);
  if (found == TheModule().sessions.end()) {
    *code = kBadHandle;
    return false;
  }
  *printer = found->second;
  if (!jobcontrolmodule::FindStoreFiles(files)) {
    *code = kRefused;
    return false;
  }
  return true;
}

// The wide text of a buffer of `size` bytes, up to its first zero
// character.
std::u16string TextOf(const void* buffer, uint32_t size) {
  std::u16string text;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  for (uint32_t i = 0; i + 1 < size; i += 2) {
    auto c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// The decimal number a kept text starts with (0 for none).
uint32_t NumberOf(const std::u16string& text) {
  uint32_t number = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    number = number * 10 + static_cast<uint32_t>(c - u'0');
  }
  return number;
}

// ---- Interface 0x205.

uint32_t OpenSession(const WCHAR* printerName, uint64_t* session) {
  if (session == nullptr) return kBadInput;
  *session = 0;
  if (printerName == nullptr || printerName[0] == 0) return kRefused;
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  uint64_t handle = TheModule().next++;
  TheModule().sessions[handle] = printerName;
  *session = handle;
  return kOk;
}

uint32_t CloseSession(uint64_t session) {
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  return TheModule().sessions.erase(session) == 1 ? kOk : kBadHandle;
}

uint32_t GetValue(uint64_t session, uint32_t index, uint32_t kind, void* buffer, uint32_t size, uint32_t* needed) {
  if (needed == nullptr) return kBadInput;
  *needed = 0;
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  std::u16string printer;
  StoreFiles files;
  uint32_t code = kOk;
  if (!SessionFiles(session, &printer, &files, &code)) return code;
  if (!jobcontrolmodule::IsServedIndex(index)) return kNoSuchValue;
  std::u16string text;
  if (!jobcontrolmodule::ReadStoredValue(files, printer, index, &text)) return kNotAvailable;
  if (kind == kKindNumber) {
    uint32_t number = NumberOf(text);
    *needed = kNumberBytes;
    if (buffer == nullptr) return kOk;
    if (size < kNumberBytes) return kBufferTooSmall;
    std::memcpy(buffer, &number, kNumberBytes);
    return kOk;
  }
  if (kind != kKindText) return kBadInput;
  auto bytes = static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t));
  *needed = bytes;
  if (buffer == nullptr) return kOk;
  if (size < bytes) return kBufferTooSmall;
  auto* out = static_cast<unsigned char*>(buffer);
  for (size_t i = 0; i <= text.size(); ++i) {
    char16_t c = i < text.size() ? text[i] : 0;
    out[2 * i] = static_cast<unsigned char>(c & 0xFF);
    out[2 * i + 1] = static_cast<unsigned char>(c >> 8);
  }
  return kOk;
}

uint32_t SetValue(uint64_t session, uint32_t index, uint32_t kind, const void* buffer, uint32_t size) {
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  std::u16string printer;
  StoreFiles files;
  uint32_t code = kOk;
  if (!SessionFiles(session, &printer, &files, &code)) return code;
  if (!jobcontrolmodule::IsServedIndex(index)) return kNoSuchValue;
  if (buffer == nullptr && size != 0) return kBadInput;
  std::u16string text;
  if (kind == kKindNumber) {
    if (size != kNumberBytes) return kBadInput;
    uint32_t number = 0;
    std::memcpy(&number, buffer, kNumberBytes);
    std::string digits = std::to_string(number);
    text.assign(digits.begin(), digits.end());
  } else if (kind == kKindText) {
    text = TextOf(buffer, size);
  } else {
    return kBadInput;
  }
  return jobcontrolmodule::WriteStoredValue(files, printer, index, text) ? kOk : kWriteFailed;
}

// The callers pass the index of a value they dropped: the module drops it
// too.
uint32_t Command(uint64_t session, uint32_t command) {
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  std::u16string printer;
  StoreFiles files;
  uint32_t code = kOk;
  if (!SessionFiles(session, &printer, &files, &code)) return code;
  if (!jobcontrolmodule::IsServedIndex(command)) return kNoSuchValue;
  return jobcontrolmodule::WriteStoredValue(files, printer, command, u"") ? kOk : kWriteFailed;
}

uint32_t SetLanguage(uint64_t session, uint32_t /*code*/, const void* record) {
  if (record == nullptr) return kBadInput;
  uint32_t recordSize = 0;
  uint16_t primary = 0;
  uint16_t sub = 0;
  std::memcpy(&recordSize, record, 4);
  if (recordSize != kLanguageRecordBytes) return kBadInput;
  std::memcpy(&primary, static_cast<const unsigned char*>(record) + 4, 2);
  std::memcpy(&sub, static_cast<const unsigned char*>(record) + 6, 2);
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  std::u16string printer;
  StoreFiles files;
  uint32_t code = kOk;
  if (!SessionFiles(session, &printer, &files, &code)) return code;
  return jobcontrolmodule::WriteStoredLanguage(files, printer, primary, sub) ? kOk : kWriteFailed;
}

// The module has no modes: any pair is taken.
uint32_t SetMode(uint64_t session, uint32_t /*first*/, uint32_t /*second*/) {
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  return TheModule().sessions.count(session) == 1 ? kOk : kBadHandle;
}

// A value as a 32-bit number: the number kept for the display language,
// 0 for every other served index (value 9 carries no flags here).
uint32_t GetDword(uint64_t session, uint32_t index, uint32_t /*kind*/, uint32_t /*width*/, void* buffer,
                  uint32_t size, uint32_t* needed) {
  if (needed == nullptr) return kBadInput;
  *needed = kNumberBytes;
  uint32_t number = 0;
  if (index == jobcontrolmodule::kNumberIndex) {
    uint32_t code = GetValue(session, index, kKindNumber, &number, kNumberBytes, needed);
    if (code != kOk && code != kNotAvailable) return code;
  } else {
    std::lock_guard<std::mutex> lock(TheModule().mutex);
    if (TheModule().sessions.count(session) == 0) return kBadHandle;
    if (!jobcontrolmodule::IsServedIndex(index)) return kNoSuchValue;
  }
  *needed = kNumberBytes;
  if (buffer == nullptr) return kOk;
  if (size < kNumberBytes) return kBufferTooSmall;
  std::memcpy(buffer, &number, kNumberBytes);
  return kOk;
}

uint32_t QueryAvailability(uint64_t session, uint32_t index, uint32_t* flags) {
  if (flags == nullptr) return kBadInput;
  *flags = 0;
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  std::u16string printer;
  StoreFiles files;
  uint32_t code = kOk;
  if (!SessionFiles(session, &printer, &files, &code)) return code;
  if (!jobcontrolmodule::IsServedIndex(index)) return kNoSuchValue;
  std::u16string text;
  if (jobcontrolmodule::ReadStoredValue(files, printer, index, &text)) *flags = 1;
  return kOk;
}

void* const kValuesInterface[] = {
    reinterpret_cast<void*>(&OpenSession), reinterpret_cast<void*>(&CloseSession),
    reinterpret_cast<void*>(&GetValue),    reinterpret_cast<void*>(&SetValue),
    reinterpret_cast<void*>(&Command),     reinterpret_cast<void*>(&SetLanguage),
    reinterpret_cast<void*>(&SetMode),     reinterpret_cast<void*>(&GetDword),
    reinterpret_cast<void*>(&QueryAvailability),
};

// ---- Interface 0x282.

uint32_t OpenContext(uint32_t kind, uint64_t* context) {
  if (context == nullptr) return kBadInput;
  *context = 0;
  if (kind != kTransformBack && kind != kTransformKeyed && kind != kTransformPlain) return kBadInput;
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  uint64_t handle = TheModule().next++;
  TheModule().contexts[handle].kind = kind;
  *context = handle;
  return kOk;
}

uint32_t CloseContext(uint64_t context) {
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  return TheModule().contexts.erase(context) == 1 ? kOk : kBadHandle;
}

// A wide text of at most kKeyTextChars characters, as UTF-16 bytes.
std::string KeyTextBytes(const char16_t* text) {
  std::string bytes;
  for (size_t i = 0; text != nullptr && i < kKeyTextChars && text[i] != 0; ++i) {
    bytes += static_cast<char>(text[i] & 0xFF);
    bytes += static_cast<char>(text[i] >> 8);
  }
  return bytes;
}

// Parameter 256 of a keyed context: a block of two wide-text pointers, the
// authentication user name and the network key.
uint32_t SetParameter(uint64_t context, uint32_t parameter, const void* block, uint32_t size) {
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  auto found = TheModule().contexts.find(context);
  if (found == TheModule().contexts.end()) return kBadHandle;
  if (parameter != kParameterKeys || block == nullptr || size != kParameterKeysBytes) return kBadInput;
  if (found->second.kind != kTransformKeyed) return kBadInput;
  const char16_t* texts[2] = {};
  std::memcpy(texts, block, sizeof texts);
  std::string material = KeyTextBytes(texts[0]);
  material += std::string(2, '\0');  // the user name ends here
  material += KeyTextBytes(texts[1]);
  jobcontrolmodule::DeriveSealKey(material, found->second.key);
  found->second.keyed = true;
  return kOk;
}

uint32_t Transform(uint64_t context, const void* input, uint32_t length, void* output, uint32_t size,
                   uint32_t* outLength) {
  if (outLength == nullptr || (input == nullptr && length != 0)) return kBadInput;
  *outLength = 0;
  std::lock_guard<std::mutex> lock(TheModule().mutex);
  auto found = TheModule().contexts.find(context);
  if (found == TheModule().contexts.end()) return kBadHandle;
  const TransformContext& c = found->second;
  std::string in(static_cast<const char*>(input), length);
  std::string out;
  if (c.kind == kTransformBack) {
    if (!jobcontrolmodule::FromHex(in, &out)) return kBadInput;
  } else {
    if (c.kind == kTransformKeyed) {
      if (!c.keyed) return kNoKeys;
      static const uint8_t kMaskNonce[jobcontrolmodule::kSealNonceBytes] = {};
      jobcontrolmodule::ChaChaXor(c.key, kMaskNonce, 1, reinterpret_cast<uint8_t*>(in.data()), in.size());
      // Once back, the masked bytes are text still: their hex.
      in = jobcontrolmodule::ToHex(in);
    }
    out = jobcontrolmodule::ToHex(in);
  }
  *outLength = static_cast<uint32_t>(out.size());
  if (output == nullptr) return kOk;
  if (size < out.size()) return kBufferTooSmall;
  std::memcpy(output, out.data(), out.size());
  return kOk;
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

JOBCONTROL_EXPORT uint32_t JCGetInterface(uint32_t version, JobControlInterface** table) {
  if (table == nullptr) return kBadInput;
  *table = nullptr;
  if (version == kVersionValues) {
    *table = AsTable(kValuesInterface);
    return kOk;
  }
  if (version == kVersionTransform) {
    *table = AsTable(kTransformInterface);
    return kOk;
  }
  return kBadVersion;
}

// The tables are the module's own for as long as it is loaded: nothing to
// release but a table it did not hand out, which is refused.
JOBCONTROL_EXPORT uint32_t JCDisposeInterface(JobControlInterface* table) {
  return table == AsTable(kValuesInterface) || table == AsTable(kTransformInterface) ? kOk : kBadHandle;
}
