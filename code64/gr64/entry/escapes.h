// Escapes of the rendering DLL: the standard queries (supported escapes,
// copy count, technology, page size and offsets), raw pass-through data in
// batch-merge mode, and the private escapes by which a job's sender sets or
// reads its identity items, hands over the resource-string table (122) and
// asks for the graphics core's banner and the output module's name. Every
// escape reads only within the input size and writes only an output large
// enough for its data.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct RecordStream;
struct TplxPdev;

// Escape numbers.
constexpr ULONG kEscQuerySupport = 8;
constexpr ULONG kEscSetCopyCount = 17;
constexpr ULONG kEscPassthrough = 19;
constexpr ULONG kEscGetTechnology = 20;
constexpr ULONG kEscPageSize = 42;
constexpr ULONG kEscUserCode = 111;
constexpr ULONG kEscOwnerName = 112;
constexpr ULONG kEscJobPassword = 113;
constexpr ULONG kEscUserId = 114;
constexpr ULONG kEscDocumentName = 115;
constexpr ULONG kEscTelNo = 116;
constexpr ULONG kEscTelLine = 117;
constexpr ULONG kEscStoredPassword = 118;
constexpr ULONG kEscDefaultSource = 119;
constexpr ULONG kEscPrnMethod = 120;
constexpr ULONG kEscSettingsFile = 121;
constexpr ULONG kEscStringTable = 122;
constexpr ULONG kEscAuthUserName = 123;
constexpr ULONG kEscAuthNetworkKey = 124;
constexpr ULONG kEscAuthPassword = 125;
constexpr ULONG kEscApiUseFlag = 126;
constexpr ULONG kEscCoreBanner = 140;
constexpr ULONG kEscOutputModule = 141;

// The largest copy count, which QUERYESCSUPPORT answers for SETCOPYCOUNT.
constexpr uint32_t kMaxCopies = 999;
// The result of a SETCOPYCOUNT without a count and of a failed pass-through.
constexpr ULONG kEscapeFailed = 0xFFFFFFFF;
// GETTECHNOLOGY's answer and the graphics core's banner.
constexpr char kTechnologyName[] = "TPLX";
constexpr char kCoreBanner[] = "PXMILL.LIB MASTER 1.28b";

// 1 for 8, 17, 20, 42, 111 to 126, 140 and 141; for PASSTHROUGH (19) 1
// only in batch-merge mode; 0 for every other number or a null PDEV.
ULONG IsEscapeSupported(const TplxPdev* pdev, ULONG escape);
// Sends the pending records, then the bytes as they are, without a block
// header: 1, or 0 when either write fails.
int WritePassthroughData(RecordStream* stream, const BYTE* bytes, uint32_t count);

ULONG APIENTRY DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
// DCR_HALFTONE for every colour of a valid PDEV; an invalid PDEV gets
// ERROR_INVALID_PARAMETER and 0.
ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG mode, ULONG color, ULONG* dither);
