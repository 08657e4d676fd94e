// The settings image: the DEVMODE (public DEVMODEW and private part, data
// block 1) followed by data blocks 2 and 3, all little-endian at fixed
// offsets. Byte helpers, sizes, the private header with its writers, the
// status bytes, the fixed private fields, the text length checks and the
// constant tables of the image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "items/byte_fields.h"
#include "win/types.h"

struct SettingsContext;

// ---- Fixed offsets of the image (from its start).
constexpr size_t kDmSpecVersionOffset = 64;
constexpr size_t kDmDriverVersionOffset = 66;
constexpr size_t kDmSizeOffset = 68;
constexpr size_t kDmDriverExtraOffset = 70;
constexpr size_t kSignatureOffset = 220;         // kDriverSignature
constexpr size_t kBatchMergerOffset = 224;       // item 725, u32
constexpr size_t kIniFileNameOffset = 228;       // item 718, 16 bytes
constexpr size_t kControllerVersionOffset = 244; // item 719, 16 bytes
constexpr size_t kPjlVersionOffset = 260;        // item 720, 16 bytes
constexpr size_t kZcomMarkOffset = 276;          // item 721, 8 bytes
constexpr size_t kZcomVersionOffset = 284;       // item 722, u8
constexpr size_t kZcomMemberOffset = 285;        // item 723, 32 bytes
constexpr size_t kZcomCapsOffset = 317;          // item 724, 32 bytes
constexpr size_t kPrivSignatureOffset = 349;
constexpr size_t kPrivSizeOffset = 353;
constexpr size_t kPrivVersionOffset = 357;
constexpr size_t kBlock1StartOffset = 361;
constexpr size_t kBlock2StartOffset = 363;
constexpr size_t kBlock3StartOffset = 365;
constexpr size_t kMachineIdOffset = 368;         // item 35, u8
constexpr size_t kHFStringOffset = 469;          // item 114, 33 bytes
constexpr size_t kHFFontNameOffset = 502;        // item 115, 32 bytes
constexpr size_t kQualityFuncOffset = 576;       // items 153-168, u16
constexpr size_t kDriverTypeOffset = 811;        // item 242, u8
constexpr size_t kFrontFuncOffset = 852;         // item 348, u32
constexpr size_t kHidden2FuncOffset = 896;       // items 447-478, u32
constexpr size_t kCopyProtectFontNameOffset = 975;  // item 525, 32 bytes
constexpr size_t kSupportFunc2Offset = 1020;     // items 562-..., u32
constexpr size_t kTrackIdOffset = 1040;          // item 598, 21 bytes
constexpr size_t kLockPrnMethodOffset = 1178;    // item 689, u8
constexpr size_t kStatusBytesOffset = 1218;      // items 726-743, one byte each
constexpr size_t kHeaderTextSize = 16;

// The four bytes at kSignatureOffset that open this driver's private part.
constexpr char kDriverSignature[4] = {'T', 'P', 'L', 'X'};

// Values of xdmOSKind.
constexpr uint8_t kOsKindWin95 = 0;
constexpr uint8_t kOsKindNt4 = 1;
constexpr uint8_t kOsKindNt5 = 2;
constexpr uint8_t kOsKindWin98 = 3;

// ---- Sizes in bytes (the public part is smaller on Windows 9x).
uint32_t GetPublicDevmodeSize();
uint32_t GetPrivateDevmodeSize();
// The whole DEVMODE, which is data block 1.
uint32_t GetDevmodeSize();
uint32_t GetDataBlock2Size();
uint32_t GetDataBlock3Size();
uint32_t GetSettingsImageSize();
// Size of data block 1, 2 or 3; 0 for any other number.
uint32_t GetDataBlockSize(uint32_t block);

// ---- Blocks of a whole image (GetSettingsImageSize bytes).
// Start of data block 1, 2 or 3 from the block starts of the image's
// private header; null for another block number or when the block would
// not lie wholly inside the image.
BYTE* GetImageBlock(BYTE* image, uint32_t block);
const BYTE* GetImageBlock(const BYTE* image, uint32_t block);

// The context's current image (null for kinds without one).
BYTE* GetSettingsImage(const SettingsContext* context);
// The private part behind the image's own dmSize; behind the public
// DEVMODE size when dmSize would put it outside the image. Null without
// an image.
BYTE* GetPrivateDevmode(const SettingsContext* context);
// Data block 2 or 3 of the context's image; null as GetImageBlock.
BYTE* GetDataBlock2(const SettingsContext* context);
BYTE* GetDataBlock3(const SettingsContext* context);

// ---- Header readers on an image (a DEVMODE of at least
// GetDevmodeSize bytes).
uint32_t GetDevmodeTag(const BYTE* image);
uint32_t GetDevmodePrivSize(const BYTE* image);
uint32_t GetDevmodePrivVersion(const BYTE* image);
uint8_t DmGetMachineId(const BYTE* image);
uint8_t DmGetDriverType(const BYTE* image);

// ---- Status bytes (items 726-743). By image: 0 and no write for another
// item id.
uint8_t DmGetStatusByte(const BYTE* image, uint16_t itemId);
void DmSetStatusByte(BYTE* image, uint16_t itemId, uint8_t value);

// Getters by context; 0 without an image.
uint8_t GetCallSrcFlag(const SettingsContext* context);
uint8_t GetOsKind(const SettingsContext* context);
uint8_t GetServerClientMode(const SettingsContext* context);
uint8_t GetTerminalServerFlag(const SettingsContext* context);
uint8_t GetAdministratorFlag(const SettingsContext* context);
uint8_t GetBidiFuncFlags(const SettingsContext* context);

// Setters by context; nothing without an image.
void SetCallSrcFlag(SettingsContext* context);
void SetOsKindWin95(SettingsContext* context);
void SetOsKindWin98(SettingsContext* context);
void SetOsKindNt4(SettingsContext* context);
void SetOsKindNt5(SettingsContext* context);
void SetBatchInstFlag(SettingsContext* context);
void ClearPrintLogFlag(SettingsContext* context);
void ClearBidiDataValid(SettingsContext* context);
void SetBidiDataValid(SettingsContext* context);
void PutBiDirectFlag(SettingsContext* context, uint8_t value);
void ClearNoPermissionFlag(SettingsContext* context);
void ClearPresentUiMode(SettingsContext* context);
void SetPresentUiMode(SettingsContext* context);
void ClearBidiSupportFlag(SettingsContext* context);
void SetBidiSupportFlag(SettingsContext* context);
void ClearRemotePrinterStatus(SettingsContext* context);
void SetRemotePrinterStatus(SettingsContext* context);
void ClearUserCodeFixFlag(SettingsContext* context);
void SetUserCodeFixFlag(SettingsContext* context);
void ClearUserCodeUseStatus(SettingsContext* context);
void ClearBmInstalledFlag(SettingsContext* context);
void SetBmInstalledFlag(SettingsContext* context);
void ClearBrInstalledFlag(SettingsContext* context);
void SetBrInstalledFlag(SettingsContext* context);
void ClearPropertyType(SettingsContext* context);
void ClearUserCodeDllFlag(SettingsContext* context);
void SetTerminalServerFlag(SettingsContext* context, uint8_t value);
void SetAdministratorFlag(SettingsContext* context, uint8_t value);
void SetBidiFuncFlags(SettingsContext* context, uint8_t value);

// ---- Fixed private fields on an image.
uint32_t DmGetFrontFunc(const BYTE* image);
void DmSetFrontFunc(BYTE* image, uint32_t value);
uint16_t DmGetQualityFunc(const BYTE* image);
void DmSetQualityFunc(BYTE* image, uint16_t value);
uint32_t DmGetHidden2Func(const BYTE* image);
void DmSetHidden2Func(BYTE* image, uint32_t value);
uint8_t DmGetLockPrnMethod(const BYTE* image);
void DmSetLockPrnMethod(BYTE* image, uint8_t value);
uint32_t DmGetSupportFunc2(const BYTE* image);
// Copy bit 0 (job complete) or bit 1 (job error) of `value` into the same
// bit of the support word; the other bits stay.
void DmSetJobCompleteSupport(BYTE* image, uint32_t value);
void DmSetJobErrSupport(BYTE* image, uint32_t value);

// ---- Length checks of the header and private texts: true when the field
// holds no more characters than its limit (a field without a terminator
// counts its neighbours' bytes up to the first zero).
bool CheckIniFileNameLength(const BYTE* image);
bool CheckControllerVersionLength(const BYTE* image);
bool CheckPjlVersionLength(const BYTE* image);
bool CheckTrackIdLength(const BYTE* image);
bool CheckCopyProtectFontNameLength(const BYTE* image);
bool CheckHFFontNameLength(const BYTE* image);
bool CheckHFStringLength(const BYTE* image);

// ---- Header writers.
// Writes "TPLX", a zero job-binding mode, the private signature, size and
// version of the context's model record and the three block starts.
void WriteSettingsHeader(BYTE* image, const SettingsContext* context);
// Rewrites the three block starts only (0, DEVMODE size, DEVMODE size +
// block 2 size).
void SetSettingsHeaderSizes(BYTE* image);
// Writes the model record's ini name and two version texts as 16-byte ANSI
// fields into the context's image, an empty common mark, version 0 and
// zero common blocks.
void WritePrivateHeaderNames(SettingsContext* context);

// ---- Constant tables of the image.
struct ResolutionEntry {
  uint16_t id;
  uint16_t xDpi;
  uint16_t yDpi;
};
// Rows ended by id 0.
const ResolutionEntry* GetResolutionTable();

struct CustomMediaItemRow {
  uint16_t number;
  uint16_t optionCode;
  uint16_t baseTypeItem;
  uint16_t nameItem;
  uint16_t charSetItem;
};
// Sixteen rows ended by a zero row.
const CustomMediaItemRow* GetCustomMediaItemTable();
