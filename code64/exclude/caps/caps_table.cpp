// The capability rows. Every row is version 1; its gating item is the
// gating item of the status item it describes. A row names a handler
// family with its item and flags, or a handler written by hand; an
// unsupported row has none and answers 0.
#include "caps_table.h"

#include <iterator>

#include "exclude/api/api_items.h"
#include "exclude/api/api_printer.h"
#include "exclude/support/api_versions.h"
#include "exclude/support/tplx_api.h"
#include "caps_families.h"
#include "caps_handlers.h"
#include "outside/capability_lists.h"

namespace {

// Ids 1 to 144 in id order (58, 59 and 68 are not supported).
constexpr CapsItem kMainRows[] = {
    {1, 1, 1, 0, ConstantCapsHandler<1>},  // CAPS_SETTINGSFILE
    {2, 1, 1, 13, CommandValuesCapsHandler<13>},  // CAPS_PAPERSOURCES (gate dmDefaultSource)
    {3, 1, 1, 13, CommandNamesCapsHandler<13, kCapsNameShort, ListBinNumbers, ListBinNames>},  // CAPS_PAPERSOURCENAMES (gate dmDefaultSource)
    {4, 1, 1, 54, CommandValuesCapsHandler<54>},  // CAPS_MEDIATYPES (gate xdmMediaType)
    {5, 1, 1, 54, CommandNamesCapsHandler<54, kCapsNameMedium, ListAllOptionApiValues, ListAllOptionTexts>},  // CAPS_MEDIATYPENAMES (gate xdmMediaType)
    {6, 1, 1, 53, CommandValuesCapsHandler<53>},  // CAPS_OUTPUTTRAYS (gate xdmOutputTrayID)
    {7, 1, 1, 53, CommandNamesCapsHandler<53, kCapsNameMedium, ListAllOptionApiValues, ListAllOptionTexts>},  // CAPS_OUTPUTTRAYNAMES (gate xdmOutputTrayID)
    {8, 1, 1, 15, GetColorCaps},  // CAPS_COLOR (gate dmColor)
    {9, 1, 1, 7, GetOrientationCaps},  // CAPS_ORIENTATION (gate dmOrientation)
    {10, 1, 1, 8, WidenedValuesCapsHandler<8, ListPaperNumbers>},  // CAPS_PAPERS (gate dmPaperSize)
    {11, 1, 1, 8, NamesCapsHandler<8, kCapsNameMedium, ListPaperNames>},  // CAPS_PAPERNAMES (gate dmPaperSize)
    {12, 1, 1, 8, GetPaperSizesCaps},  // CAPS_PAPERSIZES (gate dmPaperSize)
    {13, 1, 1, 8, GetPaperExtentCaps},  // CAPS_MAXEXTENT (gate dmPaperSize)
    {14, 1, 1, 8, GetPaperExtentCaps},  // CAPS_MINEXTENT (gate dmPaperSize)
    {15, 1, 1, 46, CommandValuesCapsHandler<46>},  // CAPS_OUTPUTPAPERS (gate xdmOutPaperSize)
    {16, 1, 1, 46, CommandNamesCapsHandler<46, kCapsNameMedium, ListPaperNumbers, ListPaperNames>},  // CAPS_OUTPUTPAPERNAMES (gate xdmOutPaperSize)
    {17, 1, 1, 12, GetMaxCopiesCaps},  // CAPS_MAXCOPIES (gate dmCopies)
    {18, 1, 1, 209, GetJobTypesCaps},  // CAPS_JOBTYPES (gate xdmPrnMethod)
    {19, 1, 1, 55, GetScaleCaps},  // CAPS_SCALE (gate xdmFuncSelectScale)
    {20, 1, 1, 55, GetScaleBoundCaps},  // CAPS_MAXSCALE (gate xdmFuncSelectScale)
    {21, 1, 1, 55, GetScaleBoundCaps},  // CAPS_MINSCALE (gate xdmFuncSelectScale)
    {22, 1, 1, 65, GetCoverCaps},  // CAPS_COVER (gate xdmFuncSelectCover)
    {23, 1, 1, 64, GetMarkCaps},  // CAPS_MARK (gate xdmFuncSelectMark)
    {24, 1, 1, 56, ConstantCapsHandler<1>},  // CAPS_NUP (gate xdmFuncSelectNup)
    {25, 1, 1, 58, GetDuplexCaps},  // CAPS_DUPLEX (gate xdmFuncSelectDuplex)
    {26, 1, 1, 58, LengthBoundCapsHandler<98, 1>},  // CAPS_MAXMARGINODD (gate xdmFuncSelectDuplex)
    {27, 1, 1, 58, LengthBoundCapsHandler<98, 0>},  // CAPS_MINMARGINODD (gate xdmFuncSelectDuplex)
    {28, 1, 1, 58, LengthBoundCapsHandler<99, 1>},  // CAPS_MAXMARGINEVEN (gate xdmFuncSelectDuplex)
    {29, 1, 1, 58, LengthBoundCapsHandler<99, 0>},  // CAPS_MINMARGINEVEN (gate xdmFuncSelectDuplex)
    {30, 1, 1, 117, GetWatermarkKindsCaps},  // CAPS_WATERMARKKINDS (gate xdmWmKind)
    {31, 1, 1, 60, SelectableCapsHandler<60, 1>},  // CAPS_WATERMARK (gate xdmFuncSelectWaterMark)
    {32, 1, 1, 60, GetWatermarksCaps},  // CAPS_WATERMARKS (gate xdmFuncSelectWaterMark)
    {33, 1, 1, 60, GetWatermarkNamesCaps},  // CAPS_WATERMARKNAMES (gate xdmFuncSelectWaterMark)
    {34, 1, 1, 67, GetShiftCaps},  // CAPS_SHIFT (gate xdmFuncSelectMargin)
    {35, 1, 1, 67, LengthBoundCapsHandler<96, 1>},  // CAPS_MAXSHIFTX (gate xdmFuncSelectMargin)
    {36, 1, 1, 67, LengthBoundCapsHandler<96, 0>},  // CAPS_MINSHIFTX (gate xdmFuncSelectMargin)
    {37, 1, 1, 67, LengthBoundCapsHandler<97, 1>},  // CAPS_MAXSHIFTY (gate xdmFuncSelectMargin)
    {38, 1, 1, 67, LengthBoundCapsHandler<97, 0>},  // CAPS_MINSHIFTY (gate xdmFuncSelectMargin)
    {39, 1, 1, 61, CommandValuesCapsHandler<119>},  // CAPS_SORTTYPES (gate xdmFuncSelectSort)
    {40, 1, 1, 63, CommandValuesCapsHandler<121>},  // CAPS_STAPLETYPES (gate xdmFuncSelectStaple)
    {41, 1, 1, 62, CommandValuesCapsHandler<120>},  // CAPS_PUNCHTYPES (gate xdmFuncSelectPunch)
    {42, 1, 1, 183, PresenceCapsHandler<183>},  // CAPS_OUTPUTDIRECTION (gate xdmExtOutputDirection)
    {43, 1, 1, 184, SelectableCapsHandler<184, 1>},  // CAPS_OUTPUTORDERLY (gate xdmExtOutputOrderly)
    {44, 1, 1, 187, PresenceCapsHandler<187>},  // CAPS_WHITEPAPER (gate xdmExtOutputWhitePaper)
    {45, 1, 1, 201, GetEmulationsCaps},  // CAPS_EMULATIONS (gate xdmEmulation)
    {46, 1, 1, 202, PresenceCapsHandler<202>},  // CAPS_USERID (gate xdmUserID)
    {47, 1, 1, 173, ValuesCapsHandler<173>},  // CAPS_PRINTAREAS (gate xdmExtPrintArea)
    {48, 1, 1, 194, PresenceCapsHandler<194>},  // CAPS_PAPERROTATION (gate xdmExtOutputPaperRotation)
    {49, 1, 1, 215, GetActionMergeCaps},  // CAPS_ACTIONMERGE (gate xdmActionMarge)
    {50, 1, 1, 212, GetHardDiskActionCaps},  // CAPS_ACTIONPROOF (gate xdmActionProof)
    {51, 1, 1, 211, GetHardDiskActionCaps},  // CAPS_ACTIONSECURITY (gate xdmActionSecurity)
    {52, 1, 1, 213, SelectableCapsHandler<213, 3>},  // CAPS_ACTIONSTORED (gate xdmActionStored)
    {53, 1, 1, 217, SelectableCapsHandler<217, 1>},  // CAPS_ACTIONOVERLAY (gate xdmActionOverlay)
    {54, 1, 1, 38, GetResolutionsCaps},  // CAPS_RESOLUTIONS (gate xdmDstResolutionW)
    {55, 1, 1, 144, PresenceCapsHandler<144>},  // CAPS_PLANEUSE (gate xdmPlaneUseCMYKCyan)
    {56, 1, 1, 64, GetMarkPaperTypesCaps},  // CAPS_MARKPAPERTYPES (gate xdmFuncSelectMark)
    {57, 1, 1, 0, GetApiFunction4Caps},  // CAPS_APIFUNCTION4
    {58, 0, 1, 0, nullptr},  // not supported
    {59, 0, 1, 0, nullptr},  // not supported
    {60, 1, 1, 128, PresenceCapsHandler<128>},  // CAPS_ADJUSTMODE (gate xdmAdjustMode)
    {61, 1, 1, 134, GetColorModesCaps},  // CAPS_COLORMODES (gate xdmColorMode)
    {62, 1, 1, 138, PresenceCapsHandler<138>},  // CAPS_BRIGHTNESS (gate xdmBrightness)
    {63, 1, 1, 139, PresenceCapsHandler<139>},  // CAPS_CONTRAST (gate xdmContrast)
    {64, 1, 1, 140, PresenceCapsHandler<140>},  // CAPS_SATURATION (gate xdmSaturation)
    {65, 1, 1, 141, PresenceCapsHandler<141>},  // CAPS_COLORBALANCE (gate xdmColorBalanceR)
    {66, 1, 1, 63, GetFinishingOptionsCaps},  // CAPS_STAPLEOPTIONS (gate xdmFuncSelectStaple)
    {67, 1, 1, 62, GetFinishingOptionsCaps},  // CAPS_PUNCHOPTIONS (gate xdmFuncSelectPunch)
    {68, 0, 1, 0, nullptr},  // not supported
    {69, 1, 1, 383, PresenceCapsHandler<383>},  // CAPS_A4FIT (gate xdmExtOutput2A4Fit)
    {70, 1, 1, 163, PresenceCapsHandler<163>},  // CAPS_COLORREVISION (gate xdmQualityFuncColorRevision)
    {71, 1, 1, 100, PresenceCapsHandler<100>},  // CAPS_HEADERFOOTER (gate xdmHFFuncSelectDate)
    {72, 1, 1, 193, PresenceCapsHandler<193>},  // CAPS_EMFSPOOL (gate xdmExtOutputEMFSpool)
    {73, 1, 1, 174, PresenceCapsHandler<174>},  // CAPS_IMAGEPRINT (gate xdmImagePrint)
    {74, 1, 1, 0, VersionCapsHandler<10>},  // CAPS_COMMAND
    {75, 1, 1, 78, GetFoldTypesCaps},  // CAPS_FOLDTYPES (gate xdmFuncSelectFold)
    {76, 1, 1, 61, GetSeparationCycleCaps},  // CAPS_SEPARATIONCYCLE (gate xdmFuncSelectSort)
    {77, 1, 1, 117, GetWatermark2PlaneCaps},  // CAPS_WATERMARK2PLANE (gate xdmWmKind)
    {78, 1, 1, 117, SelectableCapsHandler<1128, 1>},  // CAPS_WATERMARKORDER (gate xdmWmKind)
    {79, 1, 1, 100, SelectableCapsHandler<103, 1>},  // CAPS_HEADERFOOTERORDER (gate xdmHFFuncSelectDate)
    {80, 1, 1, 530, SelectableCapsHandler<530, 3>},  // CAPS_JOBCOMPLETE (gate xdmFunc2SelectJobComplete)
    {81, 1, 1, 531, SelectableCapsHandler<531, 3>},  // CAPS_JOBERROR (gate xdmFunc2SelectJobErr)
    {82, 1, 1, 10354, GetAuthenticationCaps},  // CAPS_AUTHENTICATION (gate xdmPrnFuncAuthenticationMode)
    {83, 1, 1, 209, TextLengthCapsHandler<207>},  // CAPS_JOBPASSWORDLENGTH (gate xdmPrnMethod)
    {84, 1, 1, 79, SelectableCapsHandler<79, 1>},  // CAPS_COPYPROTECT (gate xdmFuncSelectCopyProtect)
    {85, 1, 1, 37, GetPresetsCaps},  // CAPS_PRESETS (gate xdmPresetNo)
    {86, 1, 1, 37, GetPresetNamesCaps},  // CAPS_PRESETNAMES (gate xdmPresetNo)
    {87, 1, 1, 601, SelectableCapsHandler<601, 1>},  // CAPS_PREVIEW (gate xdmPreviewPrint)
    {88, 1, 1, 386, SelectableCapsHandler<386, 1>},  // CAPS_MANUALTRAYORIENTATION (gate xdmExtOutput2OrientationManualTray)
    {89, 1, 1, 10354, GetAuthenticationModeCaps},  // CAPS_AUTHENTICATIONMODE (gate xdmPrnFuncAuthenticationMode)
    {90, 1, 1, 10354, TextLengthCapsHandler<1142>},  // CAPS_USERNAMELENGTH (gate xdmPrnFuncAuthenticationMode)
    {91, 1, 1, 10354, TextLengthCapsHandler<1143>},  // CAPS_PASSWORDLENGTH (gate xdmPrnFuncAuthenticationMode)
    {92, 1, 1, 10354, GetAuthModesCaps},  // CAPS_AUTHMODES (gate xdmPrnFuncAuthenticationMode)
    {93, 1, 1, 227, GetLoadShareModesCaps},  // CAPS_LOADSHAREMODES (gate xdmLoadShare)
    {94, 1, 1, 197, SelectableCapsHandler<197, 1>},  // CAPS_INDEXROTATION (gate xdmExtOutputIndexRotation)
    {95, 1, 1, 0, VersionCapsHandler<13>},  // CAPS_TRAYINFO
    {96, 1, 1, 66, SelectableCapsHandler<66, 1>},  // CAPS_BACKCOVER (gate xdmFuncSelectBack)
    {97, 1, 1, 70, SelectableCapsHandler<70, 1>},  // CAPS_REVERSECOVER (gate xdmFuncSelectReverseCover)
    {98, 1, 1, 0, GetInsertMediaTypeCaps},  // CAPS_INSERTMEDIATYPE
    {99, 1, 1, 69, SelectableCapsHandler<69, 1>},  // CAPS_CHAPTER (gate xdmFuncSelectChapter)
    {100, 1, 1, 69, GetChapterMaxCaps},  // CAPS_CHAPTERMAX (gate xdmFuncSelectChapter)
    {101, 1, 1, 194, SelectableCapsHandler<679, 1>},  // CAPS_NUPLAYOUT (gate xdmExtOutputPaperRotation)
    {102, 1, 1, 194, SelectableCapsHandler<680, 1>},  // CAPS_BOOKLAYOUT (gate xdmExtOutputPaperRotation)
    {103, 1, 1, 58, GetDuplexTypesCaps},  // CAPS_DUPLEXTYPES (gate xdmFuncSelectDuplex)
    {104, 1, 1, 58, GetDuplexOptionsCaps},  // CAPS_DUPLEXOPTIONS (gate xdmFuncSelectDuplex)
    {105, 1, 1, 56, GetNupTypesCaps},  // CAPS_NUPTYPES (gate xdmFuncSelectNup)
    {106, 1, 1, 56, GetNupKindTypesCaps},  // CAPS_NUPKINDTYPES (gate xdmFuncSelectNup)
    {107, 1, 1, 15, GetColorValuesCaps},  // CAPS_COLORVALUES (gate dmColor)
    {108, 1, 1, 537, SelectableCapsHandler<537, 1>},  // CAPS_EDGECORNER (gate xdmFunc2SelectEdgeCorner)
    {109, 1, 1, 537, GetCornerPositionsCaps},  // CAPS_CORNERPOSITIONS (gate xdmFunc2SelectEdgeCorner)
    {110, 1, 1, 80, GetMarginOverlapCaps},  // CAPS_MARGINOVERLAP (gate xdmFuncSelectMarginOverlap)
    {111, 1, 1, 81, SelectableCapsHandler<81, 1>},  // CAPS_CROPS (gate xdmFuncSelectCrops)
    {112, 1, 1, 691, SelectableCapsHandler<691, 1>},  // CAPS_CREEPMARGIN (gate xdmCreepMarginInside)
    {113, 1, 1, 691, LengthBoundCapsHandler<691, 1>},  // CAPS_MAXCREEPINSIDE (gate xdmCreepMarginInside)
    {114, 1, 1, 691, LengthBoundCapsHandler<691, 0>},  // CAPS_MINCREEPINSIDE (gate xdmCreepMarginInside)
    {115, 1, 1, 691, LengthBoundCapsHandler<692, 1>},  // CAPS_MAXCREEPOUTSIDE (gate xdmCreepMarginInside)
    {116, 1, 1, 691, LengthBoundCapsHandler<692, 0>},  // CAPS_MINCREEPOUTSIDE (gate xdmCreepMarginInside)
    {117, 1, 1, 393, SelectableCapsHandler<393, 1>},  // CAPS_PAPERFACE (gate xdmExtOutput2PaperFace)
    {118, 1, 1, 539, GetPageSeparationCaps},  // CAPS_PAGESEPARATION (gate xdmFunc2SelectPageSeparation)
    {119, 1, 1, 394, SelectableCapsHandler<394, 1>},  // CAPS_NEARSTANDARD (gate xdmExtOutput2NearStandard)
    {120, 1, 1, 10358, SelectableCapsHandler<10358, 1>},  // CAPS_REDUCEFONT (gate xdmPrnFuncReduceFont)
    {121, 1, 1, 218, SelectableCapsHandler<218, 3>},  // CAPS_ACTIONPAUSE (gate xdmActionPause)
    {122, 1, 1, 219, SelectableCapsHandler<219, 3>},  // CAPS_ACTIONSAVE (gate xdmActionSave)
    {123, 1, 1, 220, SelectableCapsHandler<220, 3>},  // CAPS_ACTIONPRINTANDSAVE (gate xdmActionPrintAndSave)
    {124, 1, 1, 8, GetPaperExtentLongCaps},  // CAPS_MAXEXTENTLONG (gate dmPaperSize)
    {125, 1, 1, 8, GetPaperExtentLongCaps},  // CAPS_MINEXTENTLONG (gate dmPaperSize)
    {126, 1, 1, 543, GetFoldingCaps},  // CAPS_FOLDING (gate xdmFunc2SelectFolding)
    {127, 1, 1, 54, CommandNamesCapsHandler<54, kCapsNameLong, ListAllOptionApiValues, ListAllOptionTexts>},  // CAPS_MEDIATYPENAMESLONG (gate xdmMediaType)
    {128, 1, 1, 547, SelectableCapsHandler<547, 2>},  // CAPS_PERFECTBIND (gate xdmFunc2SelectPerfectBind)
    {129, 1, 1, 547, CommandValuesCapsHandler<698>},  // CAPS_BODYPRINTS (gate xdmFunc2SelectPerfectBind)
    {130, 1, 1, 547, CommandValuesCapsHandler<701>},  // CAPS_PERFECTBINDTRAYS (gate xdmFunc2SelectPerfectBind)
    {131, 1, 1, 547, LengthBoundCapsHandler<702, 1>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {132, 1, 1, 547, LengthBoundCapsHandler<702, 0>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {133, 1, 1, 547, LengthBoundCapsHandler<703, 1>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {134, 1, 1, 547, LengthBoundCapsHandler<703, 0>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {135, 1, 1, 547, LengthBoundCapsHandler<704, 1>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {136, 1, 1, 547, LengthBoundCapsHandler<704, 0>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {137, 1, 1, 547, LengthBoundCapsHandler<705, 1>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {138, 1, 1, 547, LengthBoundCapsHandler<705, 0>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {139, 1, 1, 547, LengthBoundCapsHandler<706, 1>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {140, 1, 1, 547, LengthBoundCapsHandler<706, 0>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {141, 1, 1, 547, LengthBoundCapsHandler<707, 1>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {142, 1, 1, 547, LengthBoundCapsHandler<707, 0>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {143, 1, 1, 547, LengthBoundCapsHandler<709, 1>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
    {144, 1, 1, 547, LengthBoundCapsHandler<709, 0>},  // perfect-binding position bound (gate xdmFunc2SelectPerfectBind)
};
static_assert(std::size(kMainRows) == kCapsMainLastId);

// Ids 257 to 282 in id order.
constexpr CapsItem kExtendedRows[] = {
    {257, 1, 1, 129, PresenceCapsHandler<129>},  // CAPS_ADJUSTOBJECT (gate xdmAdjustObject)
    {258, 1, 1, 138, RawBoundCapsHandler<138, 1>},  // CAPS_MAXBRIGHTNESS (gate xdmBrightness)
    {259, 1, 1, 138, RawBoundCapsHandler<138, 0>},  // CAPS_MINBRIGHTNESS (gate xdmBrightness)
    {260, 1, 1, 139, RawBoundCapsHandler<139, 1>},  // CAPS_MAXCONTRAST (gate xdmContrast)
    {261, 1, 1, 139, RawBoundCapsHandler<139, 0>},  // CAPS_MINCONTRAST (gate xdmContrast)
    {262, 1, 1, 140, RawBoundCapsHandler<140, 1>},  // CAPS_MAXSATURATION (gate xdmSaturation)
    {263, 1, 1, 140, RawBoundCapsHandler<140, 0>},  // CAPS_MINSATURATION (gate xdmSaturation)
    {264, 1, 1, 141, RawBoundCapsHandler<141, 1>},  // CAPS_MAXCOLORBALANCE (gate xdmColorBalanceR)
    {265, 1, 1, 141, RawBoundCapsHandler<141, 0>},  // CAPS_MINCOLORBALANCE (gate xdmColorBalanceR)
    {266, 1, 1, 177, ValuesCapsHandler<177>},  // CAPS_PRINTMACROS (gate xdmPrintMacro)
    {267, 1, 1, 177, OptionNamesCapsHandler<177, kCapsNameMedium, 0>},  // CAPS_PRINTMACRONAMES (gate xdmPrintMacro)
    {268, 1, 1, 178, ValuesCapsHandler<178>},  // CAPS_BALANCEMACROS (gate xdmBalanceMacro)
    {269, 1, 1, 178, OptionNamesCapsHandler<178, kCapsNameMedium, 0>},  // CAPS_BALANCEMACRONAMES (gate xdmBalanceMacro)
    {270, 1, 1, 176, PresenceCapsHandler<176>},  // CAPS_USERMACRO (gate xdmUseUserMacro)
    {271, 1, 1, 179, GetUserPrintMacrosCaps},  // CAPS_USERPRINTMACROS (gate xdmUserPrintMacro)
    {272, 1, 1, 179, GetUserPrintMacroNamesCaps},  // CAPS_USERPRINTMACRONAMES (gate xdmUserPrintMacro)
    {273, 1, 1, 154, PresenceCapsHandler<154>},  // CAPS_ECOCOLOR (gate xdmQualityFuncEcoColor)
    {274, 1, 1, 68, GetTonerSaveCaps},  // CAPS_TONERSAVE (gate xdmFuncSelectTonerSave)
    {275, 1, 1, 68, GetTonerSaveValuesCaps},  // CAPS_TONERSAVEVALUES (gate xdmFuncSelectTonerSave)
    {276, 1, 1, 130, GetColorMatchingCaps},  // CAPS_COLORMATCHING (gate xdmColorMatching)
    {277, 1, 1, 131, GetIcmListCaps},  // CAPS_ICMTYPES (gate xdmICMType)
    {278, 1, 1, 132, GetIcmListCaps},  // CAPS_ICMINTENTS (gate xdmICMIntent)
    {279, 1, 1, 132, GetIcmListCaps},  // CAPS_ICMINTENTNAMES (gate xdmICMIntent)
    {280, 1, 1, 196, PresenceCapsHandler<196>},  // CAPS_PRINTERSIDE (gate xdmExtOutputprinterSide)
    {281, 1, 1, 133, GetColorMatchingModesCaps},  // CAPS_COLORMATCHINGMODES (gate xdmColorMatchingMode)
    {282, 1, 1, 133, GetColorMatchingModeNamesCaps},  // CAPS_COLORMATCHINGMODENAMES (gate xdmColorMatchingMode)
};
static_assert(std::size(kExtendedRows) == kCapsLastId - kApiExtendedFirstId + 1);

constexpr CapsItem kExtraRows[] = {
    {CAPS_MACHINECOLOR, 1, 1, 0, GetMachineColorCaps},
    {CAPS_APIFUNCTION1024, 1, 1, 0, GetApiFunction1024Caps},
    {CAPS_HEADERFOOTERLOCK, 1, 1, 0, GetHeaderFooterLockCaps},
};
static_assert(std::size(kExtraRows) == kExtraCapsRowCount);

}  // namespace

const CapsItem* FindExtraCapsItem(uint32_t id) {
  for (const CapsItem& row : kExtraRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

const CapsItem* FindCapsItemOf(int32_t version, uint32_t id) {
  if (id == 0) return nullptr;
  uint32_t basic = CapsIdLimitOf(version, kApiLimitBasic);
  uint32_t extended = CapsIdLimitOf(version, kApiLimitExtended);
  if (id <= basic && id <= kCapsMainLastId) return &kMainRows[id - 1];
  if (id >= kApiExtendedFirstId && id <= extended && id <= kCapsLastId) return &kExtendedRows[id - kApiExtendedFirstId];
  return FindExtraCapsItem(id);
}

bool IsCapsRowSupported(int32_t version, uint32_t id) {
  const CapsItem* row = FindCapsItemOf(version, id);
  return row != nullptr && row->supported != 0;
}

const CapsItem* GetCapsItem(uint32_t id) { return FindCapsItemOf(GetApiVersion(), id); }
