// The job's identity from the job-control DLL: the request table, the
// reads through interface 517 and the password transforms of interface
// 642.
#include "gr64/job/job_control.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "context/library_memory.h"
#include "system/folders.h"
#include "system/printer_data.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "context/model_functions.h"
#include "outside/job_item_defaults.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/spool.h"

namespace {

// GetJobW level whose result FindJobUser reads as a JOB_INFO_1W.
constexpr uint32_t kJobInfoLevel = 1;
// Characters of the user-name buffer, terminator included: FindJobUser keeps at most 255
// characters and always terminates at index 255.
constexpr uint32_t kUserNameChars = 256;
// A spooler user equal to this text counts as no user, and the current user's name is taken
// instead.
constexpr char16_t kUnknownUser[] = u"UNKNOWN";
// Printer-data value read by IsAuthenticationSecureMode; when it has this bit set,
// ReadAuthenticationData uses the keyed transform kind.
constexpr char16_t kSecureModeValue[] = u"AuthenticationSecureMode";
constexpr uint32_t kSecureModeBit = 0x1;
// Buffers of the transform reads: the value read as wide text, its ANSI
// form, and the transformed bytes on their way back.
constexpr uint32_t kPropertyBytes = 512;
// Bytes of each wide buffer of the authentication user name and network key, 129 characters.
constexpr uint32_t kAuthFieldBytes = 258;
// Cap on transformed data: QueryJobControlData fails when the transform needs this many bytes or
// more, and RoundTrip's middle buffer has exactly this size.
constexpr uint32_t kTransformedBytes = 4096;
constexpr uint32_t kParameterBlockBytes = 16;
// Requests of the authentication step.
constexpr uint32_t kRequestAuthUserName = 9;
constexpr uint32_t kRequestAuthPassword = 10;
constexpr uint32_t kRequestAuthNetworkKey = 11;
// Requests 3 and 8 are the password rows that take the wide, transformed path when the model has
// wide passwords.
constexpr uint32_t kRequestJobPassword = 3;
constexpr uint32_t kRequestStoredPassword = 8;

// One request read at a document start: its code, its bit of the mask,
// its buffer in bytes, its item and, with model function 14, the item its
// transformed value goes to.
struct JobRequestRow {
  // Request code passed to the interface's GetValue.
  uint32_t request;
  // The row is read only when this bit is set in the caller's mask.
  uint32_t maskBit;
  // Byte size of the wide value. The ANSI buffer is half of it plus one: 18 bytes give 9 wide
  // characters, at most 8 kept, in a 10-byte buffer.
  uint32_t bytes;
  // Item set from the ANSI text when the wide path is not taken.
  uint16_t item;
  // 0 for every row except the two password rows.
  uint16_t wideItem;
};

// In the order the requests are read.
constexpr JobRequestRow kJobRequests[] = {
    {1, 0x1, 18, kItemUserCode, 0},
    {2, 0x2, 34, kItemOwnerName, 0},
    {kRequestJobPassword, 0x4, 18, kItemJobPassword, kItemWideJobPassword},
    {4, 0x8, 18, kItemUserId, 0},
    {5, 0x10, 34, kItemDocumentName, 0},
    {kRequestStoredPassword, 0x80, 18, kItemStoredPassword, kItemWideStoredPassword},
    {16, 0x4000, 66, kItemBillingCode, 0},
    {kRequestAuthUserName, 0x800, 258, kItemAuthUserName, 0},
    {kRequestAuthPassword, 0x1000, 386, kItemAuthPassword, 0},
    {kRequestAuthNetworkKey, 0x2000, 66, kItemAuthNetworkKey, 0},
};

// Decides both whether password rows go through the transform into their wide items and whether
// ReadJobControlText runs at all.
bool HasWidePasswords() { return HasModelFunction(kModelFunctionWidePasswords) != 0; }

// During the size probe, "no item" is accepted like success; the caller still stops when the size
// needed is 0.
bool IsReadResult(uint32_t result) { return result == kJobControlOk || result == kJobValueNoItem; }

// A transform context, closed when it goes out of scope.
class ScopedTransformContext {
 public:
  // Holds only the interface pointer; no context exists until Open succeeds.
  explicit ScopedTransformContext(const JobControlTransformInterface* transform) : transform_(transform) {}
  ~ScopedTransformContext() { Close(); }
  ScopedTransformContext(const ScopedTransformContext&) = delete;
  ScopedTransformContext& operator=(const ScopedTransformContext&) = delete;
  // The context is recorded only when opening succeeds, so the destructor closes only a context
  // that was opened.
  uint32_t Open(uint32_t kind) {
    uint64_t context = 0;
    uint32_t result = transform_->OpenContext(kind, &context);
    if (result == kJobControlOk) {
      context_ = context;
      open_ = true;
    }
    return result;
  }
  // Clearing `open_` lets RoundTrip close the context early while the destructor's later Close
  // does nothing.
  void Close() {
    if (open_) transform_->CloseContext(context_);
    open_ = false;
  }
  // 0 until Open succeeds.
  uint64_t get() const { return context_; }

 private:
  const JobControlTransformInterface* transform_;
  uint64_t context_ = 0;
  bool open_ = false;
};

// The byte size of the item's field; 0 without the item.
uint32_t ItemBytes(SettingsContext* context, uint16_t id) {
  // The size comes from the item's type word; a 0 makes StoreRequestValue skip the row.
  SettingItem* row = FindItem(context, id);
  return row != nullptr ? ItemSize(row->typeWord) : 0;
}

// The job's user name into `name` (kUserNameChars characters): the
// spooler's user of the job unless it is "UNKNOWN", else the current
// user's. False when there is none.
bool FindJobUser(HANDLE printer, DWORD jobId, WCHAR* name) {
  // Emptied first, so every failing path leaves an empty name.
  name[0] = 0;
  DWORD needed = 0;
  // The first call, with no buffer, only asks for the size; less than a JOB_INFO_1W means no
  // usable job record, and the current user is tried instead.
  GetJobW(printer, jobId, kJobInfoLevel, nullptr, 0, &needed);
  if (needed >= sizeof(JOB_INFO_1W)) {
    ScopedMem block(AllocZero(needed));
    if (block.get() != nullptr &&
        GetJobW(printer, jobId, kJobInfoLevel, static_cast<LPBYTE>(block.get()), needed, &needed)) {
      // The copied struct's string pointers still point into `block`, so the name is copied out
      // before the block is freed at the end of this scope.
      JOB_INFO_1W info;
      std::memcpy(&info, block.get(), sizeof info);
      if (info.pUserName != nullptr && info.pUserName[0] != 0 &&
          std::u16string_view(info.pUserName) != kUnknownUser) {
        std::u16string_view user(info.pUserName);
        // Longer names are cut to 255 characters.
        size_t chars = user.copy(name, kUserNameChars - 1);
        name[chars] = 0;
        return true;
      }
    }
  }
  // Fallback to the current user's name; a failure leaves the name empty, and index 255 is
  // terminated in every case.
  DWORD size = kUserNameChars;
  if (!GetUserNameW(name, &size)) name[0] = 0;
  name[kUserNameChars - 1] = 0;
  // False only when both sources gave an empty name; ReadJobControlSettings then opens no session.
  return name[0] != 0;
}

// Reads the request as wide text and converts it to the ANSI code page
// (`ansi` of kPropertyBytes bytes): 0 or QueryJobControlProperty's code.
uint32_t ReadAnsiProperty(const JobControlInterface* table, uint64_t connection, uint32_t request, char* ansi) {
  // 256 wide characters are read, then converted into the caller's 512-byte ANSI buffer.
  WCHAR wide[kPropertyBytes / sizeof(WCHAR)] = {};
  uint32_t result = QueryJobControlProperty(table, request, kPropertyBytes, wide, connection);
  // Any code other than kJobControlOk is handed back unchanged.
  if (result != kJobControlOk) return result;
  WideToAnsi(ansi, wide, kPropertyBytes);
  return 0;
}

// Transforms the text through `there` (already open), then back through a
// context of kind 1 into `output`: 0 or kJobControlFailed.
uint32_t RoundTrip(const JobControlTransformInterface* transform, ScopedTransformContext* there, const char* text,
                   BYTE* output, uint32_t outputSize) {
  // Holds the forward-transformed bytes; the holder frees it on every return path.
  BYTE* middle = static_cast<BYTE*>(AllocZero(kTransformedBytes));
  ScopedMem middleHolder(middle);
  if (middle == nullptr) return kJobControlFailed;
  // The forward transform takes the ANSI text without its terminator.
  uint32_t length = QueryJobControlData(reinterpret_cast<const BYTE*>(text), static_cast<uint32_t>(std::strlen(text)),
                                        middle, kTransformedBytes, kTransformKindPlain, transform, there->get());
  // `there` is closed right after its single use and before the back context opens, so only one
  // context is open at a time.
  there->Close();
  // A forward transform that produced no bytes counts as a failure here.
  if (length == kJobControlFailed || length == 0) return kJobControlFailed;
  ScopedTransformContext back(transform);
  if (back.Open(kTransformKindBack) != kJobControlOk) return kJobControlFailed;
  // Success answers 0, not the length written to `output`.
  uint32_t result = QueryJobControlData(middle, length, output, outputSize, kTransformKindBack, transform, back.get());
  return result == kJobControlFailed ? kJobControlFailed : 0;
}

// Stores the value of one request that was read.
void StoreRequestValue(SettingsContext* context, HANDLE printer, const JobRequestRow& row, const char* text,
                       const JobControlTransformInterface* transform, const JobControlInterface* table,
                       uint64_t connection) {
  // Only requests 3 and 8 can take the wide path.
  bool password = row.request == kRequestJobPassword || row.request == kRequestStoredPassword;
  // The buffer is sized from the wide item plus a terminator, and the item is set only when the
  // transformed read succeeds. Otherwise it keeps the default that ReadRequests set before the
  // read.
  if (password && HasWidePasswords()) {
    uint32_t size = ItemBytes(context, row.wideItem);
    ScopedMem value(AllocZero(size + 1));
    if (size == 0 || value.get() == nullptr) return;
    auto* bytes = static_cast<BYTE*>(value.get());
    if (ReadJobControlText(bytes, size, transform, table, connection, row.request) == kJobControlOk) {
      SetItemValue(context, row.wideItem, reinterpret_cast<ULONG_PTR>(bytes));
    }
    return;
  }
  uint32_t size = ItemBytes(context, row.item);
  // The buffer is at least the row's size and one byte larger than what is copied. For an item of
  // 16 bytes and a row of 18, it is 19 zeroed bytes, so the text stays terminated.
  ScopedMem value(AllocZero(std::max(size, row.bytes) + 1));
  if (size == 0 || value.get() == nullptr) return;
  auto* bytes = static_cast<BYTE*>(value.get());
  // The authentication password ignores the text already read and reads its value again through
  // the transform.
  if (row.request == kRequestAuthPassword) {
    // A failed transform stores the empty text.
    if (ReadAuthenticationData(printer, bytes, size, transform, table, connection) != kJobControlOk) {
      std::memset(bytes, 0, size);
    }
  } else {
    // Text longer than the item is cut to the item's size.
    std::memcpy(bytes, text, std::min<size_t>(std::strlen(text), size));
  }
  SetItemValue(context, row.item, reinterpret_cast<ULONG_PTR>(bytes));
}

// Reads the mask's requests of an open connection into their items.
void ReadRequests(SettingsContext* context, HANDLE printer, uint32_t mask, const JobControlInterface* table,
                  const JobControlTransformInterface* transform, uint64_t connection, const WCHAR* user) {
  // Rows are read in table order; the mask only picks which ones.
  for (const JobRequestRow& row : kJobRequests) {
    if ((mask & row.maskBit) == 0) continue;
    // The default is set before the read, so it stands when the read or the store below fails.
    if (row.wideItem != 0 && HasWidePasswords()) SetJobControlItemDefault(context, row.request);
    ScopedMem text(AllocZero(row.bytes / 2 + 1));
    if (text.get() == nullptr) continue;
    uint32_t length = 0;
    // A failed read skips the row and leaves its item as it was.
    if (QueryJobControlItem(kJobControlVersion, table, connection, row.request, kJobValueText, row.bytes, user,
                            static_cast<char*>(text.get()), &length) == 0) {
      continue;
    }
    StoreRequestValue(context, printer, row, static_cast<const char*>(text.get()), transform, table, connection);
  }
}

}  // namespace

// Answers 1 whatever the read managed, with the fixed request mask.
int ApplyJobControlSettings(SettingsContext* context, HANDLE printer, DWORD jobId) {
  ReadJobControlSettings(context, printer, jobId, kJobControlReadMask);
  return 1;
}

// Answers 1 only when a session opened and the requests were read. It answers 0 for a null
// context, a DLL that cannot be loaded, a missing interface, no user name or a session that would
// not open.
int ReadJobControlSettings(SettingsContext* context, HANDLE printer, DWORD jobId, uint32_t mask) {
  if (context == nullptr) return 0;
  ScopedJobControlDll dll(printer);
  if (!dll.ok()) return 0;

  JobControlInterface* table = nullptr;
  JobControlInterface* transformTable = nullptr;
  if (dll.getInterface(kJobControlVersion, &table) != kJobControlOk) table = nullptr;
  // The transform interface is asked for only when the main table was obtained.
  if (table != nullptr && dll.getInterface(kJobControlTransformVersion, &transformTable) != kJobControlOk) {
    transformTable = nullptr;
  }
  const auto* transform = reinterpret_cast<const JobControlTransformInterface*>(transformTable);

  int processed = 0;
  WCHAR user[kUserNameChars] = {};
  // The table, the transform and a user name are all needed before a session is opened.
  if (table != nullptr && transform != nullptr && FindJobUser(printer, jobId, user)) {
    uint64_t connection = 0;
    // The session is opened on the DLL's printer name and closed as soon as the requests are read.
    if (table->OpenSession(dll.printerName(), &connection) == kJobControlOk) {
      ReadRequests(context, printer, mask, table, transform, connection, user);
      table->CloseSession(connection);
      processed = 1;
    }
  }
  // Every interface goes back before the DLL is freed.
  if (table != nullptr) dll.disposeInterface(table);
  if (transformTable != nullptr) dll.disposeInterface(transformTable);
  return processed;
}

// The version and user name are not used. Answers 1 with the ANSI text in `output`; 0 leaves
// `output` empty when `outSize` is 0.
int QueryJobControlItem(uint32_t /*version*/, const JobControlInterface* table, uint64_t connection,
                        uint32_t request, uint32_t kind, uint32_t bufferSize, const WCHAR* /*userName*/, char* output,
                        uint32_t* outSize) {
  if (table == nullptr || output == nullptr || bufferSize < sizeof(WCHAR)) return 0;
  output[0] = 0;
  if (outSize != nullptr) *outSize = 0;
  uint32_t needed = 0;
  // Size probe with no buffer.
  uint32_t result = table->GetValue(connection, request, kind, nullptr, 0, &needed);
  if (!IsReadResult(result) || needed == 0) return 0;
  // The caller's size, or a larger buffer of which only that much is used.
  uint32_t bytes = std::max(needed, bufferSize);
  ScopedMem wide(AllocZero(bytes + sizeof(WCHAR)));
  if (wide.get() == nullptr) return 0;
  result = table->GetValue(connection, request, kind, wide.get(), bytes, &needed);
  if (result != kJobControlOk) return 0;
  auto* text = static_cast<WCHAR*>(wide.get());
  text[bufferSize / sizeof(WCHAR) - 1] = 0;
  WideToAnsi(output, text, static_cast<int>(bufferSize / 2));
  // The size answered is the ANSI length, not the wide one.
  if (outSize != nullptr) *outSize = static_cast<uint32_t>(std::strlen(output));
  return 1;
}

uint32_t QueryJobControlProperty(const JobControlInterface* table, uint32_t request, uint32_t size, WCHAR* buffer,
                                 uint64_t connection) {
  if (table == nullptr || buffer == nullptr || size < sizeof(WCHAR)) return kJobControlFailed;
  // Zeroed first, so a failure before any read leaves empty text.
  std::memset(buffer, 0, size);
  uint32_t flags = 0;
  uint32_t result = table->QueryAvailability(connection, request, &flags);
  if (result != kJobControlOk) return result;
  // A value reported as not available fails without being read.
  if ((flags & kJobValueAvailable) == 0) return kJobControlFailed;
  uint32_t needed = 0;
  result = table->GetValue(connection, request, kJobValueText, nullptr, 0, &needed);
  if (!IsReadResult(result)) return result;
  if (needed == 0) return kJobControlFailed;
  // A value larger than the buffer is read into a temporary block and only its first `size` bytes
  // are copied. With a size of 512 and 600 needed, 255 characters and a terminator are kept.
  ScopedMem larger(needed > size ? AllocZero(needed) : nullptr);
  if (needed > size && larger.get() == nullptr) return kJobControlFailed;
  void* target = needed > size ? larger.get() : buffer;
  result = table->GetValue(connection, request, kJobValueText, target, needed, &needed);
  if (larger.get() != nullptr) std::memcpy(buffer, larger.get(), size);
  buffer[size / sizeof(WCHAR) - 1] = 0;
  return result;
}

// The kind argument is ignored; the open context decides the transform. Answers the bytes written,
// or kJobControlFailed.
uint32_t QueryJobControlData(const BYTE* input, uint32_t length, BYTE* output, uint32_t outputSize,
                             uint32_t /*kind*/, const JobControlTransformInterface* transform, uint64_t context) {
  if (transform == nullptr || output == nullptr || outputSize == 0 || (input == nullptr && length != 0)) {
    return kJobControlFailed;
  }
  uint32_t needed = 0;
  // Size probe with no output.
  if (transform->Transform(context, input, length, nullptr, 0, &needed) != kJobControlOk) return kJobControlFailed;
  uint32_t written = 0;
  if (needed != 0) {
    // Results of kTransformedBytes or more are refused.
    if (needed >= kTransformedBytes) return kJobControlFailed;
    ScopedMem bytes(AllocZero(needed + 1));
    if (bytes.get() == nullptr) return kJobControlFailed;
    // One byte more than needed is offered to the transform.
    if (transform->Transform(context, input, length, bytes.get(), needed + 1, &written) != kJobControlOk) {
      return kJobControlFailed;
    }
    // Only what fits the caller's output, with its terminator, is taken.
    written = std::min(written, needed);
    if (written >= outputSize) return kJobControlFailed;
    std::memcpy(output, bytes.get(), written);
  }
  // Input that transforms to nothing gives empty text and answers 0.
  output[written] = 0;
  return written;
}

// Runs only with wide passwords. The plain context opens before the value is read, so a failure to
// open it returns before any read.
uint32_t ReadJobControlText(BYTE* output, uint32_t outputSize, const JobControlTransformInterface* transform,
                            const JobControlInterface* table, uint64_t connection, uint32_t request) {
  if (!HasWidePasswords() || output == nullptr || outputSize == 0 || transform == nullptr || table == nullptr) {
    return kJobControlFailed;
  }
  ScopedTransformContext there(transform);
  uint32_t result = there.Open(kTransformKindPlain);
  if (result != kJobControlOk) return result;
  char ansi[kPropertyBytes] = {};
  result = ReadAnsiProperty(table, connection, request, ansi);
  if (result != kJobControlOk) return result;
  // An empty value zero-fills `output` and answers 0 without any transform.
  if (ansi[0] == 0) {
    std::memset(output, 0, outputSize);
    return 0;
  }
  return RoundTrip(transform, &there, ansi, output, outputSize);
}

// In secure mode the keyed kind is used, and the user name and network key are set on the context
// before the password is transformed there and back.
uint32_t ReadAuthenticationData(HANDLE printer, BYTE* output, uint32_t outputSize,
                                const JobControlTransformInterface* transform, const JobControlInterface* table,
                                uint64_t connection) {
  if (output == nullptr || outputSize == 0 || transform == nullptr || table == nullptr) return kJobControlFailed;
  uint32_t kind = IsAuthenticationSecureMode(printer) != 0 ? kTransformKindKeyed : kTransformKindPlain;
  ScopedTransformContext there(transform);
  uint32_t result = there.Open(kind);
  if (result != kJobControlOk) return result;
  result = ReadAuthenticationFields(kind, transform, table, there.get(), connection);
  if (result != kJobControlOk) return result;
  char ansi[kPropertyBytes] = {};
  // The password is always read as request 10, whatever row called this.
  result = ReadAnsiProperty(table, connection, kRequestAuthPassword, ansi);
  if (result != kJobControlOk) return result;
  return RoundTrip(transform, &there, ansi, output, outputSize);
}

// Plain mode needs no fields and answers 0 at once.
uint32_t ReadAuthenticationFields(uint32_t kind, const JobControlTransformInterface* transform,
                                  const JobControlInterface* table, uint64_t context, uint64_t connection) {
  if (kind != kTransformKindKeyed) return 0;
  if (transform == nullptr || table == nullptr) return kJobControlFailed;
  WCHAR userName[kAuthFieldBytes / sizeof(WCHAR)] = {};
  WCHAR networkKey[kAuthFieldBytes / sizeof(WCHAR)] = {};
  uint32_t result = QueryJobControlProperty(table, kRequestAuthUserName, kAuthFieldBytes, userName, connection);
  if (result != kJobControlOk) return result;
  result = QueryJobControlProperty(table, kRequestAuthNetworkKey, kAuthFieldBytes, networkKey, connection);
  if (result != kJobControlOk) return result;
  // The parameter block is the two pointers to the stack texts, which live only for this call.
  const WCHAR* texts[2] = {userName, networkKey};
  static_assert(sizeof texts == kParameterBlockBytes, "two text pointers make the parameter block");
  return transform->SetParameter(context, kTransformParameterKeys, texts, kParameterBlockBytes);
}

// A missing or unreadable value means plain mode (0).
int IsAuthenticationSecureMode(HANDLE printer) {
  DWORD value = 0;
  if (!ReadPrinterData(printer, &value, sizeof value, kSecureModeValue)) return 0;
  return (value & kSecureModeBit) != 0 ? 1 : 0;
}
