// Setting items that the library's code names by id: one name per id,
// each followed by the item's key name where the item table gives one.
// Items reached only through the description or the tables stay unnamed.
#pragma once

#include <cstdint>

// Data block 1: the public DEVMODE and the private part.
constexpr uint16_t kItemOrientation = 7;  // dmOrientation
constexpr uint16_t kItemPaperSize = 8;  // dmPaperSize
constexpr uint16_t kItemSelectedTray = 13;  // dmDefaultSource
constexpr uint16_t kItemMachineId = 35;  // xdmMachineID
constexpr uint16_t kItemSrcPaperLengthDot = 40;  // xdmSrcPaperLengthDot
constexpr uint16_t kItemSrcPaperWidthDot = 41;  // xdmSrcPaperWidthDot
constexpr uint16_t kItemOutPaperSize = 46;  // xdmOutPaperSize
constexpr uint16_t kItemDstPaperLengthDot = 47;  // xdmDstPaperLengthDot
constexpr uint16_t kItemDstPaperWidthDot = 48;  // xdmDstPaperWidthDot
constexpr uint16_t kItemFuncSelectScale = 55;  // xdmFuncSelectScale
constexpr uint16_t kItemNupOn = 56;  // xdmFuncSelectNup
constexpr uint16_t kItemDuplexOn = 58;  // xdmFuncSelectDuplex
constexpr uint16_t kItemFuncSelectWaterMark = 60;  // xdmFuncSelectWaterMark
constexpr uint16_t kItemPunchOn = 62;  // xdmFuncSelectPunch
constexpr uint16_t kItemStapleOn = 63;  // xdmFuncSelectStaple
constexpr uint16_t kItemInsertOn = 64;  // xdmFuncSelectMark
constexpr uint16_t kItemCoverOn = 65;  // xdmFuncSelectCover
constexpr uint16_t kItemBackCoverOn = 66;  // xdmFuncSelectBack
constexpr uint16_t kItemTonerSave = 68;  // xdmFuncSelectTonerSave
constexpr uint16_t kItemChapterOn = 69;  // xdmFuncSelectChapter
constexpr uint16_t kItemReverseCoverOn = 70;  // xdmFuncSelectReverseCover
constexpr uint16_t kItemCopyProtect = 79;  // xdmFuncSelectCopyProtect
constexpr uint16_t kItemScaleType = 87;  // xdmScaleType
constexpr uint16_t kItemScaleH = 89;  // xdmScaleH
constexpr uint16_t kItemScaleV = 90;  // xdmScaleV
constexpr uint16_t kItemNupType = 92;  // xdmNUPType
constexpr uint16_t kItemDuplexType = 94;  // xdmDuplexType
constexpr uint16_t kItemWmKind = 117;  // xdmWmKind
constexpr uint16_t kItemWmId = 118;  // xdmWmID
constexpr uint16_t kItemPunchType = 120;  // xdmPunchType
constexpr uint16_t kItemStapleType = 121;  // xdmStapleType
constexpr uint16_t kItemInsertTray = 123;  // xdmMPInputTray
constexpr uint16_t kItemCoverTray = 125;  // xdmCoverInputTray
constexpr uint16_t kItemBackCoverTray = 127;  // xdmBackCoverInputTray
constexpr uint16_t kItemLanguageId = 169;  // xdmLanguageID
constexpr uint16_t kItemDspLanguageId = 170;  // xdmDspLanguageID
constexpr uint16_t kItemDspUnit = 171;  // xdmDspUnit
constexpr uint16_t kItemLocaleId = 172;  // xdmLocaleID
constexpr uint16_t kItemPrnMethod = 209;  // xdmPrnMethod
constexpr uint16_t kItemDriverType = 242;  // xdmDriverType
constexpr uint16_t kItemApiUseFlag = 243;  // xdmAPIUseFlag
constexpr uint16_t kItemPaperFreeSizeWidth = 340;  // xdmPaperFreeSizeWidth
constexpr uint16_t kItemPaperFreeSizeLength = 341;  // xdmPaperFreeSizeLength
constexpr uint16_t kItemFrontFunc = 348;  // xdmFrontFunc
constexpr uint16_t kItemHiddenFunc16 = 365;  // xdmHiddenFunc16
constexpr uint16_t kItemExtOutput2A4Fit = 383;  // xdmExtOutput2A4Fit
constexpr uint16_t kItemReverseCoverTray = 408;  // xdmReverseCoverInputTray
constexpr uint16_t kItemPreviewPrint = 601;  // xdmPreviewPrint
constexpr uint16_t kItemAuthUserNameCharSet = 613;  // xdmAuthUserNameCharSet
constexpr uint16_t kItemAuthPasswordCharSet = 614;  // xdmAuthPasswordCharSet
constexpr uint16_t kItemDriverId = 684;  // xdmDriverID
constexpr uint16_t kItemBatchMerger = 725;
constexpr uint16_t kItemBRInstalled = 726;
constexpr uint16_t kItemCallSrc = 727;
constexpr uint16_t kItemOSKind = 728;
constexpr uint16_t kItemBatchInst = 729;
constexpr uint16_t kItemPrintLog = 730;
constexpr uint16_t kItemBiDirect = 731;
constexpr uint16_t kItemNoPermission = 732;
constexpr uint16_t kItemPresentUIMode = 733;
constexpr uint16_t kItemBidiSupport = 734;
constexpr uint16_t kItemServerClientMode = 735;
constexpr uint16_t kItemUserCodeFIX = 736;
constexpr uint16_t kItemUserCodeGet = 737;
constexpr uint16_t kItemBMInstalled = 738;
constexpr uint16_t kItemPropertyType = 739;
constexpr uint16_t kItemUserCodeDLL = 740;
constexpr uint16_t kItemTSE = 741;
constexpr uint16_t kItemAdmin = 742;
constexpr uint16_t kItemBidiFunc = 743;

// Data block 3.
constexpr uint16_t kItemFreeSizeWidth = 937;  // wdmFreeSizeWidth
constexpr uint16_t kItemFreeSizeLength = 938;  // wdmFreeSizeLength
constexpr uint16_t kItemChapterTray = 1024;  // wdmChapterTray
constexpr uint16_t kItemInputFreeSizeType = 1049;  // wdmInputFreeSizeType

// Data block 2.
constexpr uint16_t kItemCustomMediaCount = 1538;  // wdmCustomMediaDataNum
constexpr uint16_t kItemLct1Option = 10018;  // xdmSourceOptionTypeLCT1
constexpr uint16_t kItemLct2Option = 10019;  // xdmSourceOptionTypeLCT2
constexpr uint16_t kItemManualOption = 10021;  // xdmSourceOptionTypeManual
constexpr uint16_t kItemMultiOption = 10022;  // xdmSourceOptionTypeMulti
constexpr uint16_t kItemFinisherBF = 10059;  // xdmOutputOptionTypeFinBF
constexpr uint16_t kItemFinisher15 = 10061;  // xdmOutputOptionType15
constexpr uint16_t kItemFinisherNoPunch = 10097;  // xdmOutputOption2TypeFIN3NoPunch
constexpr uint16_t kItemFinisherNa = 10098;  // xdmOutputOption2TypeFIN4NA2
constexpr uint16_t kItemFinisherEu2 = 10099;  // xdmOutputOption2TypeFIN4EU
constexpr uint16_t kItemFinisherEu4 = 10100;  // xdmOutputOption2TypeFIN4NE
constexpr uint16_t kItemFinisherNe4 = 10101;  // xdmOutputOption2TypeFIN4NoPunch
constexpr uint16_t kItemFinisherBase = 10102;  // xdmOutputOption2TypeFin1Dom
constexpr uint16_t kItemOther = 10274;  // xdmOther
constexpr uint16_t kItemLockDefault = 10418;  // xdmLock000InfoBitDefault
constexpr uint16_t kItemLockSourceTray = 10419;  // xdmLock000InfoBitTray
constexpr uint16_t kItemLockMediaType = 10420;  // xdmLock000InfoBitMedia
constexpr uint16_t kItemLockNup = 10421;  // xdmLock000InfoBitNupKind
constexpr uint16_t kItemLockNupAll = 10422;  // xdmLock000InfoBitNupKindAll
constexpr uint16_t kItemLockDuplex = 10423;  // xdmLock000InfoBitDuplex
constexpr uint16_t kItemLockPrintType = 10424;  // xdmLock000InfoBitPrintType
constexpr uint16_t kItemLockResolution = 10425;  // xdmLock000InfoBitResolution
constexpr uint16_t kItemLockColor = 10426;  // xdmLock001InfoBitColor
constexpr uint16_t kItemLockHeaderFooter = 10427;  // xdmLock001InfoBitHeaderFooter
constexpr uint16_t kItemLockLast = 10433;  // the last lock bit; 10428-10433 are the spare bits of the second byte
