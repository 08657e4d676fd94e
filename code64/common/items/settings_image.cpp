// The settings image: byte helpers, sizes, block starts, the private header
// and the fixed private fields.
#include "items/settings_image.h"

#include <cstring>

#include "context/context.h"
#include "context/model.h"
#include "context/os_version.h"
#include "items/text_convert.h"
#include "items/item_ids.h"

// ---- Sizes.

namespace {

// Sizes of the public and private parts: 220 + 1016 = 1236 bytes outside Windows 9x, and 148 +
// 1024 = 1172 on 9x. The two data blocks that follow keep fixed sizes on both.
constexpr uint32_t kPublicSize = 220;
constexpr uint32_t kPublicSize9x = 148;
constexpr uint32_t kPrivateSize = 1016;
constexpr uint32_t kPrivateSize9x = 1024;
constexpr uint32_t kBlock2Size = 5264;
constexpr uint32_t kBlock3Size = 4676;

}  // namespace

uint32_t GetPublicDevmodeSize() { return IsWin9x() ? kPublicSize9x : kPublicSize; }
uint32_t GetPrivateDevmodeSize() { return IsWin9x() ? kPrivateSize9x : kPrivateSize; }
uint32_t GetDevmodeSize() { return GetPublicDevmodeSize() + GetPrivateDevmodeSize(); }
uint32_t GetDataBlock2Size() { return kBlock2Size; }
uint32_t GetDataBlock3Size() { return kBlock3Size; }
// Example: outside 9x the image is 1236 + 5264 + 4676 = 11176 bytes, and on 9x it is 1172 + 5264 +
// 4676 = 11112 bytes.
uint32_t GetSettingsImageSize() { return GetDevmodeSize() + GetDataBlock2Size() + GetDataBlock3Size(); }

// Block 1 is the whole public-and-private record. Any block number other than 1-3 has size 0.
uint32_t GetDataBlockSize(uint32_t block) {
  switch (block) {
    case 1:
      return GetDevmodeSize();
    case 2:
      return GetDataBlock2Size();
    case 3:
      return GetDataBlock3Size();
    default:
      return 0;
  }
}

// ---- Blocks.

const BYTE* GetImageBlock(const BYTE* image, uint32_t block) {
  // The three start words are read as consecutive 16-bit fields beginning at kBlock1StartOffset,
  // so the start of block n lies 2*(n-1) bytes further on.
  if (image == nullptr || block < 1 || block > 3) return nullptr;
  // The starts come with the image, which may come from printer data or a
  // file: a block that would reach outside the image is not addressed.
  uint32_t start = LoadU16(image, kBlock1StartOffset + 2 * (block - 1));
  // The sum is taken in 64 bits and checked against this platform's image size, not against a size
  // stored in the image. Example outside 9x: block 3 starting at 6500 ends exactly at 11176 and
  // passes, while a start of 6501 gives null.
  if (static_cast<uint64_t>(start) + GetDataBlockSize(block) > GetSettingsImageSize()) return nullptr;
  return image + start;
}

BYTE* GetImageBlock(BYTE* image, uint32_t block) {
  // The writable overload shares the const lookup, so both apply the same range check.
  return const_cast<BYTE*>(GetImageBlock(static_cast<const BYTE*>(image), block));
}

BYTE* GetSettingsImage(const SettingsContext* context) { return context != nullptr ? context->image : nullptr; }

BYTE* GetPrivateDevmode(const SettingsContext* context) {
  BYTE* image = GetSettingsImage(context);
  if (image == nullptr) return nullptr;
  // The private part starts right after the public size the record itself declares. Only a size
  // that would push the private part past the image falls back to this platform's public size.
  // Example: a stored 65535 gives 220 outside 9x.
  uint32_t publicSize = LoadU16(image, kDmSizeOffset);
  if (publicSize + GetPrivateDevmodeSize() > GetSettingsImageSize()) publicSize = GetPublicDevmodeSize();
  return image + publicSize;
}

BYTE* GetDataBlock2(const SettingsContext* context) { return GetImageBlock(GetSettingsImage(context), 2); }
BYTE* GetDataBlock3(const SettingsContext* context) { return GetImageBlock(GetSettingsImage(context), 3); }

// ---- Header readers.

uint32_t GetDevmodeTag(const BYTE* image) { return LoadU32(image, kPrivSignatureOffset); }
uint32_t GetDevmodePrivSize(const BYTE* image) { return LoadU32(image, kPrivSizeOffset); }
uint32_t GetDevmodePrivVersion(const BYTE* image) { return LoadU32(image, kPrivVersionOffset); }
uint8_t DmGetMachineId(const BYTE* image) { return LoadU8(image, kMachineIdOffset); }
uint8_t DmGetDriverType(const BYTE* image) { return LoadU8(image, kDriverTypeOffset); }

// ---- Status bytes.

namespace {

// Status items form one unbroken id range. Each item owns a single byte at kStatusBytesOffset plus
// its distance from kItemBRInstalled.
bool IsStatusItem(uint16_t itemId) { return itemId >= kItemBRInstalled && itemId <= kItemBidiFunc; }

size_t StatusOffset(uint16_t itemId) { return kStatusBytesOffset + (itemId - kItemBRInstalled); }

uint8_t GetContextStatus(const SettingsContext* context, uint16_t itemId) {
  return DmGetStatusByte(GetSettingsImage(context), itemId);
}

void SetContextStatus(const SettingsContext* context, uint16_t itemId, uint8_t value) {
  BYTE* image = GetSettingsImage(context);
  // The template's placeholder is shared and read-only.
  if (IsImagePlaceholder(image)) return;
  DmSetStatusByte(image, itemId, value);
}

}  // namespace

uint8_t DmGetStatusByte(const BYTE* image, uint16_t itemId) {
  // A null image or an id outside the range reads 0, which a caller cannot tell apart from a
  // stored 0.
  if (image == nullptr || !IsStatusItem(itemId)) return 0;
  return LoadU8(image, StatusOffset(itemId));
}

void DmSetStatusByte(BYTE* image, uint16_t itemId, uint8_t value) {
  if (image == nullptr || !IsStatusItem(itemId)) return;
  StoreU8(image, StatusOffset(itemId), value);
}

// These getters read through the context's image, so a null context gives 0.
uint8_t GetCallSrcFlag(const SettingsContext* context) { return GetContextStatus(context, kItemCallSrc); }
uint8_t GetOsKind(const SettingsContext* context) { return GetContextStatus(context, kItemOSKind); }
uint8_t GetServerClientMode(const SettingsContext* context) {
  return GetContextStatus(context, kItemServerClientMode);
}
uint8_t GetTerminalServerFlag(const SettingsContext* context) { return GetContextStatus(context, kItemTSE); }
uint8_t GetAdministratorFlag(const SettingsContext* context) { return GetContextStatus(context, kItemAdmin); }
uint8_t GetBidiFuncFlags(const SettingsContext* context) { return GetContextStatus(context, kItemBidiFunc); }

// Each setter goes through SetContextStatus, so nothing is written for a null context or the
// shared placeholder image. The fixed setters store 1 or 0, and the OS kind setters store the
// kOsKind constants.
void SetCallSrcFlag(SettingsContext* context) { SetContextStatus(context, kItemCallSrc, 1); }
void SetOsKindWin95(SettingsContext* context) { SetContextStatus(context, kItemOSKind, kOsKindWin95); }
void SetOsKindWin98(SettingsContext* context) { SetContextStatus(context, kItemOSKind, kOsKindWin98); }
void SetOsKindNt4(SettingsContext* context) { SetContextStatus(context, kItemOSKind, kOsKindNt4); }
void SetOsKindNt5(SettingsContext* context) { SetContextStatus(context, kItemOSKind, kOsKindNt5); }
void SetBatchInstFlag(SettingsContext* context) { SetContextStatus(context, kItemBatchInst, 1); }
void ClearPrintLogFlag(SettingsContext* context) { SetContextStatus(context, kItemPrintLog, 0); }
void ClearBidiDataValid(SettingsContext* context) { SetContextStatus(context, kItemBiDirect, 0); }
void SetBidiDataValid(SettingsContext* context) { SetContextStatus(context, kItemBiDirect, 1); }
void PutBiDirectFlag(SettingsContext* context, uint8_t value) { SetContextStatus(context, kItemBiDirect, value); }
void ClearNoPermissionFlag(SettingsContext* context) { SetContextStatus(context, kItemNoPermission, 0); }
void ClearPresentUiMode(SettingsContext* context) { SetContextStatus(context, kItemPresentUIMode, 0); }
void SetPresentUiMode(SettingsContext* context) { SetContextStatus(context, kItemPresentUIMode, 1); }
void ClearBidiSupportFlag(SettingsContext* context) { SetContextStatus(context, kItemBidiSupport, 0); }
void SetBidiSupportFlag(SettingsContext* context) { SetContextStatus(context, kItemBidiSupport, 1); }
void ClearRemotePrinterStatus(SettingsContext* context) { SetContextStatus(context, kItemServerClientMode, 0); }
void SetRemotePrinterStatus(SettingsContext* context) { SetContextStatus(context, kItemServerClientMode, 1); }
void ClearUserCodeFixFlag(SettingsContext* context) { SetContextStatus(context, kItemUserCodeFIX, 0); }
void SetUserCodeFixFlag(SettingsContext* context) { SetContextStatus(context, kItemUserCodeFIX, 1); }
void ClearUserCodeUseStatus(SettingsContext* context) { SetContextStatus(context, kItemUserCodeGet, 0); }
void ClearBmInstalledFlag(SettingsContext* context) { SetContextStatus(context, kItemBMInstalled, 0); }
void SetBmInstalledFlag(SettingsContext* context) { SetContextStatus(context, kItemBMInstalled, 1); }
void ClearBrInstalledFlag(SettingsContext* context) { SetContextStatus(context, kItemBRInstalled, 0); }
void SetBrInstalledFlag(SettingsContext* context) { SetContextStatus(context, kItemBRInstalled, 1); }
void ClearPropertyType(SettingsContext* context) { SetContextStatus(context, kItemPropertyType, 0); }
void ClearUserCodeDllFlag(SettingsContext* context) { SetContextStatus(context, kItemUserCodeDLL, 0); }
void SetTerminalServerFlag(SettingsContext* context, uint8_t value) { SetContextStatus(context, kItemTSE, value); }
void SetAdministratorFlag(SettingsContext* context, uint8_t value) { SetContextStatus(context, kItemAdmin, value); }
void SetBidiFuncFlags(SettingsContext* context, uint8_t value) { SetContextStatus(context, kItemBidiFunc, value); }

// ---- Fixed private fields.

namespace {

// These are the bits of the support-function-2 word that the two job setters copy from their
// value.
constexpr uint32_t kJobCompleteBit = 0x1;
constexpr uint32_t kJobErrBit = 0x2;

// Copies only the given bit from value into the stored word and leaves every other bit as it was.
// Example: with bit 0x2, a value of 0x3 sets it and a value of 0x1 clears it.
void CopySupportBit(BYTE* image, uint32_t bit, uint32_t value) {
  uint32_t word = LoadU32(image, kSupportFunc2Offset);
  if (value & bit) {
    word |= bit;
  } else {
    word &= ~bit;
  }
  StoreU32(image, kSupportFunc2Offset, word);
}

}  // namespace

// These accessors take the raw image and make no null check of their own, unlike the status-byte
// helpers above.
uint32_t DmGetFrontFunc(const BYTE* image) { return LoadU32(image, kFrontFuncOffset); }
void DmSetFrontFunc(BYTE* image, uint32_t value) { StoreU32(image, kFrontFuncOffset, value); }
uint16_t DmGetQualityFunc(const BYTE* image) { return LoadU16(image, kQualityFuncOffset); }
void DmSetQualityFunc(BYTE* image, uint16_t value) { StoreU16(image, kQualityFuncOffset, value); }
uint32_t DmGetHidden2Func(const BYTE* image) { return LoadU32(image, kHidden2FuncOffset); }
void DmSetHidden2Func(BYTE* image, uint32_t value) { StoreU32(image, kHidden2FuncOffset, value); }
uint8_t DmGetLockPrnMethod(const BYTE* image) { return LoadU8(image, kLockPrnMethodOffset); }
void DmSetLockPrnMethod(BYTE* image, uint8_t value) { StoreU8(image, kLockPrnMethodOffset, value); }
uint32_t DmGetSupportFunc2(const BYTE* image) { return LoadU32(image, kSupportFunc2Offset); }
void DmSetJobCompleteSupport(BYTE* image, uint32_t value) { CopySupportBit(image, kJobCompleteBit, value); }
void DmSetJobErrSupport(BYTE* image, uint32_t value) { CopySupportBit(image, kJobErrBit, value); }

// ---- Length checks.

namespace {

// Counts the characters of a text field up to the first zero of a span of
// 31 bytes (63 for the fields of 32 bytes or more) and compares with the
// limit; a full field therefore counts on into its neighbour.
bool CheckTextLength(const BYTE* image, size_t offset, size_t limit) {
  // The buffer is zeroed and at most 63 bytes are copied into it, so its last byte stays 0 and
  // strlen always stops inside it.
  char span[64] = {};
  // Example: the track id limit of 21 copies 31 bytes, and the font-name limits of 32 and 33 copy
  // 63. A 16-limit field with 17 nonzero bytes before its first zero fails.
  size_t copy = limit >= 32 ? 63 : 31;
  std::memcpy(span, image + offset, copy);
  return std::strlen(span) <= limit;
}

}  // namespace

bool CheckIniFileNameLength(const BYTE* image) { return CheckTextLength(image, kIniFileNameOffset, 16); }
bool CheckControllerVersionLength(const BYTE* image) { return CheckTextLength(image, kControllerVersionOffset, 16); }
bool CheckPjlVersionLength(const BYTE* image) { return CheckTextLength(image, kPjlVersionOffset, 16); }
bool CheckTrackIdLength(const BYTE* image) { return CheckTextLength(image, kTrackIdOffset, 21); }
bool CheckCopyProtectFontNameLength(const BYTE* image) {
  return CheckTextLength(image, kCopyProtectFontNameOffset, 32);
}
bool CheckHFFontNameLength(const BYTE* image) { return CheckTextLength(image, kHFFontNameOffset, 32); }
bool CheckHFStringLength(const BYTE* image) { return CheckTextLength(image, kHFStringOffset, 33); }

// ---- Header writers.

namespace {

constexpr size_t kZcomMarkSize = 8;
constexpr size_t kZcomBlockSize = 32;

}  // namespace

// Lays the three blocks end to end. Outside 9x the starts are 0, 1236 and 6500, each below 65536
// so the 16-bit store holds it. GetImageBlock reads these starts back.
void SetSettingsHeaderSizes(BYTE* image) {
  if (image == nullptr) return;
  StoreU16(image, kBlock1StartOffset, 0);
  StoreU16(image, kBlock2StartOffset, static_cast<uint16_t>(GetDevmodeSize()));
  StoreU16(image, kBlock3StartOffset, static_cast<uint16_t>(GetDevmodeSize() + GetDataBlock2Size()));
}

void WriteSettingsHeader(BYTE* image, const SettingsContext* context) {
  if (image == nullptr) return;
  // The model comes from the context when it has one, otherwise from the global model record, so a
  // null context is accepted here.
  const ModelRecord* model = context != nullptr && context->model != nullptr ? context->model : GetModelRecord();
  std::memcpy(image + kSignatureOffset, kDriverSignature, sizeof(kDriverSignature));
  StoreU32(image, kBatchMergerOffset, 0);
  // The signature and version numbers come from the model. The stored private size is always this
  // platform's, whichever model is used.
  StoreU32(image, kPrivSignatureOffset, ModelNumber(model, kModelPrivSignature));
  StoreU32(image, kPrivSizeOffset, GetPrivateDevmodeSize());
  StoreU32(image, kPrivVersionOffset, ModelNumber(model, kModelPrivVersion));
  // The block starts are written last, after the signature and private fields.
  SetSettingsHeaderSizes(image);
}

void WritePrivateHeaderNames(SettingsContext* context) {
  BYTE* image = GetSettingsImage(context);
  // A non-null image means GetSettingsImage was given a context, so context->model can be read
  // below. The shared placeholder is never written.
  if (image == nullptr || IsImagePlaceholder(image)) return;
  const ModelRecord* model = context->model != nullptr ? context->model : GetModelRecord();
  // Each name is converted from the model's wide text to ANSI within kHeaderTextSize bytes of its
  // field.
  WideToAnsi(reinterpret_cast<char*>(image + kIniFileNameOffset), ModelText(model, kModelIniFileName),
             kHeaderTextSize);
  WideToAnsi(reinterpret_cast<char*>(image + kControllerVersionOffset), ModelText(model, kModelControllerVersion),
             kHeaderTextSize);
  WideToAnsi(reinterpret_cast<char*>(image + kPjlVersionOffset), ModelText(model, kModelPjlVersion),
             kHeaderTextSize);
  // The zcom fields are cleared: an 8-byte mark, one version byte and two 32-byte blocks.
  std::memset(image + kZcomMarkOffset, 0, kZcomMarkSize);
  StoreU8(image, kZcomVersionOffset, 0);
  std::memset(image + kZcomMemberOffset, 0, kZcomBlockSize);
  std::memset(image + kZcomCapsOffset, 0, kZcomBlockSize);
}

// ---- Constant tables.

namespace {

// Each row holds three numbers and the table ends with an all-zero row. GetResolutionTable returns
// no count, so readers must stop at that row. Several codes share the same pair of numbers.
constexpr ResolutionEntry kResolutions[] = {
    {6, 200, 200},   {1, 300, 300},   {2, 400, 400},   {3, 600, 600},   {4, 1200, 1200}, {5, 2400, 2400},
    {17, 600, 600},  {18, 600, 600},  {19, 600, 600},  {33, 150, 150},  {34, 300, 300},  {35, 300, 300},
    {36, 600, 600},  {37, 1200, 1200}, {20, 600, 600}, {21, 600, 600},  {22, 600, 600},  {23, 600, 600},
    {0, 0, 0},
};

// Row n holds n and four ids offset from it. Example: MediaRow(1) is {1, 13708, 1539, 1555, 1571}.
// Over n = 1-16, the last three columns cover the unbroken ranges 1539-1554, 1555-1570 and
// 1571-1586.
constexpr CustomMediaItemRow MediaRow(uint16_t n) {
  return CustomMediaItemRow{n, static_cast<uint16_t>(13707 + n), static_cast<uint16_t>(1538 + n),
                            static_cast<uint16_t>(1554 + n), static_cast<uint16_t>(1570 + n)};
}

// The table has sixteen rows and an all-zero end row, which GetCustomMediaItemTable's callers must
// stop at, since no count is returned.
constexpr CustomMediaItemRow kCustomMedia[] = {
    MediaRow(1),  MediaRow(2),  MediaRow(3),  MediaRow(4),  MediaRow(5),  MediaRow(6),
    MediaRow(7),  MediaRow(8),  MediaRow(9),  MediaRow(10), MediaRow(11), MediaRow(12),
    MediaRow(13), MediaRow(14), MediaRow(15), MediaRow(16), {0, 0, 0, 0, 0},
};

}  // namespace

const ResolutionEntry* GetResolutionTable() { return kResolutions; }
const CustomMediaItemRow* GetCustomMediaItemTable() { return kCustomMedia; }
