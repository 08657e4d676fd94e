// Escapes: the table of served escapes and their handlers.
#include "gr64/entry/escapes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "context/context.h"
#include "system/file_names.h"
#include "system/file_utils.h"
#include "gr64/device/escape_strings.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_stream.h"
#include "gr64/device/text_convert.h"
#include "items/byte_fields.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "win/files.h"
#include "win/kernel.h"

namespace {

// The largest text item an escape sets (the wide passwords' 229 bytes).
constexpr uint32_t kMaxEscapeItemBytes = 512;
// The output module's file name is never longer than a path.
constexpr uint32_t kMaxModuleNameChars = MAX_PATH;

// The item an escape sets or reads; `wideItem` replaces it when the model
// has the wide passwords.
struct EscapeItemRow {
  ULONG escape;
  uint16_t item;
  uint16_t wideItem;
};

constexpr EscapeItemRow kSetItems[] = {
    {kEscUserCode, kItemUserCode, 0},
    {kEscOwnerName, kItemOwnerName, 0},
    {kEscJobPassword, kItemJobPassword, kItemWideJobPassword},
    {kEscUserId, kItemUserId, 0},
    {kEscDocumentName, kItemDocumentName, 0},
    {kEscTelNo, kItemTelNo, 0},
    {kEscTelLine, kItemTelLine, 0},
    {kEscStoredPassword, kItemStoredPassword, kItemWideStoredPassword},
    {kEscAuthUserName, kItemAuthUserName, 0},
    {kEscAuthNetworkKey, kItemAuthNetworkKey, 0},
    {kEscAuthPassword, kItemAuthPassword, 0},
};

constexpr EscapeItemRow kReadItems[] = {
    {kEscDefaultSource, kItemSelectedTray, 0},
    {kEscPrnMethod, kItemPrnMethod, 0},
    {kEscApiUseFlag, kItemApiUseFlag, 0},
};

// One call's arguments, the input and output as the caller gave them.
struct EscapeCall {
  TplxPdev* pdev;
  ULONG escape;
  ULONG inSize;
  const BYTE* in;
  ULONG outSize;
  BYTE* out;

  // A field of `bytes` at the input's start: null when it does not fit.
  const BYTE* Input(ULONG bytes) const { return in != nullptr && inSize >= bytes ? in : nullptr; }
  // An output of at least `bytes`: null when it is absent or smaller.
  BYTE* Output(ULONG bytes) const { return out != nullptr && outSize >= bytes ? out : nullptr; }
};

typedef ULONG (*EscapeHandler)(const EscapeCall& call);

const EscapeItemRow* FindItemRow(const EscapeItemRow* rows, size_t count, ULONG escape) {
  for (size_t n = 0; n < count; ++n) {
    if (rows[n].escape == escape) return &rows[n];
  }
  return nullptr;
}

uint16_t ItemOf(const EscapeItemRow& row) {
  return row.wideItem != 0 && HasModelFunction(kModelFunctionWidePasswords) != 0 ? row.wideItem : row.item;
}

// Decimal value of 8-bit text within `size` bytes: blanks, a sign, digits
// up to the first other byte.
int32_t ParseDecimalBytes(const BYTE* text, ULONG size) {
  ULONG n = 0;
  while (n < size && (text[n] == ' ' || text[n] == '\t')) ++n;
  bool negative = n < size && text[n] == '-';
  if (n < size && (text[n] == '-' || text[n] == '+')) ++n;
  uint32_t value = 0;
  for (; n < size && text[n] >= '0' && text[n] <= '9'; ++n) value = value * 10 + static_cast<uint32_t>(text[n] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// Copies `text` (with its terminator) into the output when it fits: 1,
// else 0 with the output left alone.
ULONG CopyText(const EscapeCall& call, const char* text, size_t bytes) {
  BYTE* out = call.Output(static_cast<ULONG>(bytes));
  if (out == nullptr) return 0;
  std::memcpy(out, text, bytes);
  return 1;
}

ULONG QuerySupport(const EscapeCall& call) {
  const BYTE* in = call.Input(sizeof(uint16_t));
  if (in == nullptr) return 0;
  ULONG asked = LoadU16(in, 0);
  if (asked == kEscSetCopyCount) return kMaxCopies;
  return IsEscapeSupported(call.pdev, asked);
}

ULONG SetCopyCount(const EscapeCall& call) {
  const BYTE* in = call.Input(sizeof(uint32_t));
  if (in == nullptr) return kEscapeFailed;
  int32_t asked = LoadI32(in, 0);
  uint32_t copies = asked < 1 ? 1 : std::min(static_cast<uint32_t>(asked), kMaxCopies);
  call.pdev->copies = static_cast<int16_t>(copies);
  SetItemValue(call.pdev->context, kItemCopies, copies);
  if (BYTE* out = call.Output(sizeof(uint32_t))) StoreU32(out, 0, copies);
  return 1;
}

ULONG Passthrough(const EscapeCall& call) {
  const BYTE* in = call.Input(sizeof(uint16_t));
  if (in == nullptr) return kEscapeFailed;
  uint32_t count = std::min<uint32_t>(LoadU16(in, 0), call.inSize - sizeof(uint16_t));
  if (WritePassthroughData(&call.pdev->stream, in + sizeof(uint16_t), count) == 0) return kEscapeFailed;
  return count;
}

ULONG GetTechnology(const EscapeCall& call) { return CopyText(call, kTechnologyName, sizeof kTechnologyName); }

ULONG PageSize(const EscapeCall& call) {
  BYTE* out = call.Output(4 * sizeof(float));
  if (out == nullptr) return 0;
  const TplxPdev* pdev = call.pdev;
  bool pageOpen = (pdev->flags & kPdevPageOpen) != 0;
  const float values[4] = {
      static_cast<float>(pdev->printableWidthDots),
      static_cast<float>(pdev->printableLengthDots),
      pageOpen ? static_cast<float>(pdev->printableOffsetX) : 0.0f,
      pageOpen ? static_cast<float>(pdev->printableOffsetY) : 0.0f,
  };
  std::memcpy(out, values, sizeof values);
  return 1;
}

// Escapes 111-118 and 123-125: a text item receives its byte size of the
// input, zeros past the input's end; 117 its decimal number.
ULONG SetItem(const EscapeCall& call) {
  const EscapeItemRow* row = FindItemRow(kSetItems, std::size(kSetItems), call.escape);
  SettingsContext* context = call.pdev->context;
  SettingItem* item = row != nullptr ? FindItem(context, ItemOf(*row)) : nullptr;
  if (item == nullptr) return 0;
  ULONG given = call.in != nullptr ? call.inSize : 0;
  if (call.escape == kEscTelLine) {
    WriteItemValue(context, item, static_cast<ULONG_PTR>(static_cast<uint32_t>(ParseDecimalBytes(call.in, given))));
    return 1;
  }
  uint32_t size = ItemSize(item->typeWord);
  if (size > kMaxEscapeItemBytes) return 0;
  BYTE field[kMaxEscapeItemBytes] = {};
  if (given > 0) std::memcpy(field, call.in, std::min<uint32_t>(given, size));
  WriteItemValue(context, item, reinterpret_cast<ULONG_PTR>(field));
  return 1;
}

// Escapes 119, 120 and 126: the item's value into an output of 16 bits.
ULONG ReadItem(const EscapeCall& call) {
  const EscapeItemRow* row = FindItemRow(kReadItems, std::size(kReadItems), call.escape);
  if (row == nullptr) return 0;
  if (BYTE* out = call.Output(sizeof(uint16_t))) {
    StoreU16(out, 0, static_cast<uint16_t>(GetItemValue(call.pdev->context, row->item)));
  }
  return 1;
}

// Whether the caller may point the context's settings file at `path`: a
// drive-letter path without "..", in a folder that exists and in which the
// caller can create a file. The file itself need not exist yet.
bool IsWritableSettingsPath(const WCHAR* path) {
  if (!HasDriveLetter(path) || std::u16string_view(path).find(u"..") != std::u16string_view::npos) return false;
  WCHAR folder[MAX_PATH] = {};
  if (!CopyPathText(folder, MAX_PATH, path)) return false;
  auto* name = const_cast<WCHAR*>(FindFileName(folder));
  if (name == folder || name[0] == 0) return false;
  name[-1] = 0;
  DWORD attributes = GetFileAttributesW(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  WCHAR probe[MAX_PATH] = {};
  if (!MakeTemporaryPathBeside(probe, MAX_PATH, path)) return false;
  HANDLE file = CreateFileW(probe, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  DeleteFileW(probe);
  return true;
}

// The settings-file path of the context: the input's UTF-16 text up to
// its terminator or its end. Any application may send the escape, so only
// a path that fits the buffer and names a file in a folder the caller may
// write is taken; anything else answers 0 and leaves the path as it was.
ULONG SetSettingsFile(const EscapeCall& call) {
  SettingsContext* context = call.pdev->context;
  const BYTE* in = call.Input(sizeof(WCHAR));
  if (in == nullptr || context == nullptr || context->work == nullptr) return 1;
  constexpr uint32_t kRoom = sizeof(ContextWorkArea::settingsFilePath) / sizeof(WCHAR) - 1;
  WCHAR path[kRoom + 1] = {};
  uint32_t given = call.inSize / sizeof(WCHAR);
  uint32_t n = 0;
  for (; n < given; ++n) {
    WCHAR c = LoadU16(in, n * sizeof(WCHAR));
    if (c == 0) break;
    if (n == kRoom) return 0;
    path[n] = c;
  }
  path[n] = 0;
  if (!IsWritableSettingsPath(path)) return 0;
  std::memcpy(context->work->settingsFilePath, path, (n + 1) * sizeof(WCHAR));
  return 1;
}

ULONG StringTable(const EscapeCall& call) {
  if (call.in != nullptr) CopyEscapeStringTable(call.in, call.inSize);
  return 1;
}

ULONG CoreBanner(const EscapeCall& call) { return CopyText(call, kCoreBanner, sizeof kCoreBanner); }

ULONG OutputModule(const EscapeCall& call) {
  const WCHAR* name = call.pdev->outputModuleName;
  if (name == nullptr) name = u"";
  uint32_t chars = 0;
  while (chars < kMaxModuleNameChars && name[chars] != 0) ++chars;
  if (chars == kMaxModuleNameChars) return 0;
  // No unit gives more than two bytes.
  BYTE text[2 * kMaxModuleNameChars + 1];
  uint32_t bytes = ConvertUnicodeToMultiByte(text, name, chars * sizeof(WCHAR), kConvertDeviceText);
  text[bytes] = 0;
  return CopyText(call, reinterpret_cast<const char*>(text), bytes + 1);
}

struct EscapeEntry {
  ULONG first;
  ULONG last;
  EscapeHandler handler;
};

// The escapes served, by number range; IsEscapeSupported narrows 19.
constexpr EscapeEntry kEscapes[] = {
    {kEscQuerySupport, kEscQuerySupport, &QuerySupport},
    {kEscSetCopyCount, kEscSetCopyCount, &SetCopyCount},
    {kEscPassthrough, kEscPassthrough, &Passthrough},
    {kEscGetTechnology, kEscGetTechnology, &GetTechnology},
    {kEscPageSize, kEscPageSize, &PageSize},
    {kEscUserCode, kEscStoredPassword, &SetItem},
    {kEscDefaultSource, kEscPrnMethod, &ReadItem},
    {kEscSettingsFile, kEscSettingsFile, &SetSettingsFile},
    {kEscStringTable, kEscStringTable, &StringTable},
    {kEscAuthUserName, kEscAuthPassword, &SetItem},
    {kEscApiUseFlag, kEscApiUseFlag, &ReadItem},
    {kEscCoreBanner, kEscCoreBanner, &CoreBanner},
    {kEscOutputModule, kEscOutputModule, &OutputModule},
};

EscapeHandler FindEscapeHandler(ULONG escape) {
  for (const EscapeEntry& entry : kEscapes) {
    if (escape >= entry.first && escape <= entry.last) return entry.handler;
  }
  return nullptr;
}

}  // namespace

ULONG IsEscapeSupported(const TplxPdev* pdev, ULONG escape) {
  if (pdev == nullptr || FindEscapeHandler(escape) == nullptr) return 0;
  if (escape == kEscPassthrough) return pdev->batchMergeMode != 0 ? 1 : 0;
  return 1;
}

int WritePassthroughData(RecordStream* stream, const BYTE* bytes, uint32_t count) {
  if (stream == nullptr || (bytes == nullptr && count != 0)) return 0;
  if (FlushRecordStream(stream) == 0) return 0;
  if (count == 0) return 1;
  return WriteOutput(stream, bytes, count) != 0 ? 1 : 0;
}

ULONG APIENTRY DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  TplxPdev* pdev = PdevOfSurface(surface);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (IsEscapeSupported(pdev, escape) == 0) return 0;
  EscapeCall call{pdev, escape, inSize, static_cast<const BYTE*>(in), outSize, static_cast<BYTE*>(out)};
  return FindEscapeHandler(escape)(call);
}

ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG /*mode*/, ULONG /*color*/, ULONG* /*dither*/) {
  if (IsValidPdev(PdevOf(dhpdev)) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return DCR_HALFTONE;
}
