// The exported interface of ZTAEE140 as programs outside the driver see it:
// the function types of the 24 exports, the capability and status ids, the
// status structures and the ANSI DEVMODE, shared by the DLL, the client and
// the tests. Every record is fixed in size and layout by static_asserts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// ---- The ANSI DEVMODE that ExcGetDriverDevmode fills (public part only;
// the driver's private part follows it in the caller's buffer).
constexpr int kDevmodeAnsiNameBytes = 32;
// The fields sit at natural alignment with no padding, giving 156 bytes. The driver's private part
// fills 1172 − 156 = 1016 bytes after it.
struct DEVMODEA {
  // The 32-byte name puts dmSpecVersion at 32, and the four uint16 fields that follow put dmFields
  // at 40.
  char dmDeviceName[kDevmodeAnsiNameBytes];
  uint16_t dmSpecVersion;
  uint16_t dmDriverVersion;
  uint16_t dmSize;
  uint16_t dmDriverExtra;
  uint32_t dmFields;
  // The thirteen int16 fields run from 44, so dmCollate lands at 44 + 12 × 2 = 68.
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;
  int16_t dmPaperWidth;
  int16_t dmScale;
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
  int16_t dmCollate;
  // dmFormName covers bytes 70 to 101.
  char dmFormName[kDevmodeAnsiNameBytes];
  // dmLogPixels ends at 104, so the uint32 fields that follow are aligned without padding.
  uint16_t dmLogPixels;
  uint32_t dmBitsPerPel;
  uint32_t dmPelsWidth;
  uint32_t dmPelsHeight;
  uint32_t dmDisplayFlags;
  uint32_t dmDisplayFrequency;
  // dmICMMethod is at 104 + 5 × 4 = 124.
  uint32_t dmICMMethod;
  uint32_t dmICMIntent;
  uint32_t dmMediaType;
  uint32_t dmDitherType;
  uint32_t dmReserved1;
  uint32_t dmReserved2;
  uint32_t dmPanningWidth;
  // The last field starts at 152, which ends the record at 156.
  uint32_t dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156);
static_assert(offsetof(DEVMODEA, dmSpecVersion) == 32);
static_assert(offsetof(DEVMODEA, dmFields) == 40);
static_assert(offsetof(DEVMODEA, dmCollate) == 68);
static_assert(offsetof(DEVMODEA, dmFormName) == 70);
static_assert(offsetof(DEVMODEA, dmLogPixels) == 102);
static_assert(offsetof(DEVMODEA, dmICMMethod) == 124);

// Bytes of the whole driver DEVMODE in ANSI form (public and private part).
constexpr int kDriverDevmodeAnsiBytes = 1172;

// ---- Exc interface. Texts are 8-bit (ANSI code page).
using ExcHandleRef = void*;

// Answers of the Exc functions.
constexpr int kExcDone = 0;
constexpr int kExcTooSmall = 1;       // or: a change list is pending
constexpr int kExcFailed = -1;        // bad handle, syntax error or failure
constexpr int kExcBaseRejected = -2;  // command base missing or rejected

// Longest printer name the Exc functions take, in characters.
constexpr int kExcPrinterNameMax = 260;

using ExcGetExclusiveFn = ExcHandleRef (*)(const char* printerName);
using ExcFreeExclusiveFn = void (*)(ExcHandleRef handle);
using ExcSetCommandBaseFn = int (*)(ExcHandleRef handle, const char* base, int* changeLength);
using ExcGetCommandBaseFn = int (*)(ExcHandleRef handle, int size, char* buffer, int* needed);
using ExcUpdateCommandFn = int (*)(ExcHandleRef handle, const char* command, int* changeLength);
using ExcGetCommandChangeFn = int (*)(ExcHandleRef handle, int size, char* buffer, int* needed);
using ExcGetCommandValueFn = int (*)(ExcHandleRef handle, const char* name, int onlySettable, int size, char* buffer,
                                     int* needed);
using ExcGetPrinterOptionFn = int (*)(ExcHandleRef handle, const char* name, int size, char* buffer, int* needed);
using ExcGetPrinterValueFn = int (*)(ExcHandleRef handle, const char* name, int size, char* buffer, int* needed);
using ExcGetWaterMarkListFn = int (*)(ExcHandleRef handle, int kind, int size, char* buffer, int* needed);
using ExcGetIniFileNameFn = int (*)(const char* printerName, int size, char* buffer, int* needed);
using ExcGetDriverDevmodeFn = int (*)(const char* printerName, int flags, int size, DEVMODEA* buffer, int* needed);

// ---- TPLXDrv interface.
using ApiHandleValue = uint32_t;

// Highest interface version; the version before a client says its own.
constexpr int32_t kApiVersionMax = 19;
// 3 is the current version at load. CheckApiVersion uses it when the printer declares no version
// or one below -1, and any declared version of 3 or lower becomes the current version at once.
constexpr int32_t kApiVersionDefault = 3;

// Longest printer name TPLXDrvEnable takes, in characters.
constexpr int kApiPrinterNameMax = 261;

// What a client tells TPLXDrvInit: the second field is its API version.
struct ApiClientInfo {
  uint32_t size;
  int32_t apiVersion;
};
static_assert(sizeof(ApiClientInfo) == 8);
// The 4-byte size puts apiVersion at 4 with no padding, 8 bytes in all.
static_assert(offsetof(ApiClientInfo, apiVersion) == 4);

// Capability ids of TPLXDrvGetCaps: the frame's own ids (support bitmap,
// all-capabilities record and its release), the basic ids 1 to 144, the
// extended ids 257 to 282 and the three extra ids looked up by value.
constexpr uint32_t CAPS_SUPPORT = 0;
// CAPS_SUPPORT is 0, and CAPS_ALL and CAPS_ALLFREE have the top bit set. None of the three is a
// bitmap id (1 to 512), so IsApiItemEnabled answers 0 for them.
constexpr uint32_t CAPS_ALL = 0x80000001u;
constexpr uint32_t CAPS_ALLFREE = 0x80000002u;
constexpr uint32_t CAPS_SETTINGSFILE = 1;
constexpr uint32_t CAPS_PAPERSOURCES = 2;
constexpr uint32_t CAPS_PAPERSOURCENAMES = 3;
constexpr uint32_t CAPS_MEDIATYPES = 4;
constexpr uint32_t CAPS_MEDIATYPENAMES = 5;
constexpr uint32_t CAPS_OUTPUTTRAYS = 6;
constexpr uint32_t CAPS_OUTPUTTRAYNAMES = 7;
constexpr uint32_t CAPS_COLOR = 8;
constexpr uint32_t CAPS_ORIENTATION = 9;
constexpr uint32_t CAPS_PAPERS = 10;
constexpr uint32_t CAPS_PAPERNAMES = 11;
constexpr uint32_t CAPS_PAPERSIZES = 12;
constexpr uint32_t CAPS_MAXEXTENT = 13;
constexpr uint32_t CAPS_MINEXTENT = 14;
constexpr uint32_t CAPS_OUTPUTPAPERS = 15;
constexpr uint32_t CAPS_OUTPUTPAPERNAMES = 16;
constexpr uint32_t CAPS_MAXCOPIES = 17;
constexpr uint32_t CAPS_JOBTYPES = 18;
constexpr uint32_t CAPS_SCALE = 19;
constexpr uint32_t CAPS_MAXSCALE = 20;
constexpr uint32_t CAPS_MINSCALE = 21;
constexpr uint32_t CAPS_COVER = 22;
constexpr uint32_t CAPS_MARK = 23;
constexpr uint32_t CAPS_NUP = 24;
constexpr uint32_t CAPS_DUPLEX = 25;
constexpr uint32_t CAPS_MAXMARGINODD = 26;
constexpr uint32_t CAPS_MINMARGINODD = 27;
constexpr uint32_t CAPS_MAXMARGINEVEN = 28;
constexpr uint32_t CAPS_MINMARGINEVEN = 29;
constexpr uint32_t CAPS_WATERMARKKINDS = 30;
constexpr uint32_t CAPS_WATERMARK = 31;
constexpr uint32_t CAPS_WATERMARKS = 32;
constexpr uint32_t CAPS_WATERMARKNAMES = 33;
constexpr uint32_t CAPS_SHIFT = 34;
constexpr uint32_t CAPS_MAXSHIFTX = 35;
constexpr uint32_t CAPS_MINSHIFTX = 36;
constexpr uint32_t CAPS_MAXSHIFTY = 37;
constexpr uint32_t CAPS_MINSHIFTY = 38;
constexpr uint32_t CAPS_SORTTYPES = 39;
constexpr uint32_t CAPS_STAPLETYPES = 40;
constexpr uint32_t CAPS_PUNCHTYPES = 41;
constexpr uint32_t CAPS_OUTPUTDIRECTION = 42;
constexpr uint32_t CAPS_OUTPUTORDERLY = 43;
constexpr uint32_t CAPS_WHITEPAPER = 44;
constexpr uint32_t CAPS_EMULATIONS = 45;
constexpr uint32_t CAPS_USERID = 46;
constexpr uint32_t CAPS_PRINTAREAS = 47;
constexpr uint32_t CAPS_PAPERROTATION = 48;
constexpr uint32_t CAPS_ACTIONMERGE = 49;
constexpr uint32_t CAPS_ACTIONPROOF = 50;
constexpr uint32_t CAPS_ACTIONSECURITY = 51;
constexpr uint32_t CAPS_ACTIONSTORED = 52;
constexpr uint32_t CAPS_ACTIONOVERLAY = 53;
constexpr uint32_t CAPS_RESOLUTIONS = 54;
// 55 is the basic capability limit of version 1.
constexpr uint32_t CAPS_PLANEUSE = 55;
// 56 is the basic capability limit of versions 2 and 3, the default version.
constexpr uint32_t CAPS_MARKPAPERTYPES = 56;
// 57 ends the first range of the capability template and is the limit of versions 4 and 5. No ids
// 58 or 59 are defined.
constexpr uint32_t CAPS_APIFUNCTION4 = 57;
constexpr uint32_t CAPS_ADJUSTMODE = 60;
constexpr uint32_t CAPS_COLORMODES = 61;
constexpr uint32_t CAPS_BRIGHTNESS = 62;
constexpr uint32_t CAPS_CONTRAST = 63;
constexpr uint32_t CAPS_SATURATION = 64;
constexpr uint32_t CAPS_COLORBALANCE = 65;
constexpr uint32_t CAPS_STAPLEOPTIONS = 66;
// 67 ends the second template range, and 68 has no id.
constexpr uint32_t CAPS_PUNCHOPTIONS = 67;
// 69 opens the template range that runs to 127 and is the basic limit of version 6.
constexpr uint32_t CAPS_A4FIT = 69;
// 70 is the basic capability limit of version 7.
constexpr uint32_t CAPS_COLORREVISION = 70;
// 71 is the basic capability limit of versions 8 and 9.
constexpr uint32_t CAPS_HEADERFOOTER = 71;
constexpr uint32_t CAPS_EMFSPOOL = 72;
constexpr uint32_t CAPS_IMAGEPRINT = 73;
constexpr uint32_t CAPS_COMMAND = 74;
constexpr uint32_t CAPS_FOLDTYPES = 75;
constexpr uint32_t CAPS_SEPARATIONCYCLE = 76;
constexpr uint32_t CAPS_WATERMARK2PLANE = 77;
constexpr uint32_t CAPS_WATERMARKORDER = 78;
constexpr uint32_t CAPS_HEADERFOOTERORDER = 79;
constexpr uint32_t CAPS_JOBCOMPLETE = 80;
constexpr uint32_t CAPS_JOBERROR = 81;
constexpr uint32_t CAPS_AUTHENTICATION = 82;
// 83 is the basic capability limit of version 10.
constexpr uint32_t CAPS_JOBPASSWORDLENGTH = 83;
constexpr uint32_t CAPS_COPYPROTECT = 84;
constexpr uint32_t CAPS_PRESETS = 85;
// 86 is the basic capability limit of version 11.
constexpr uint32_t CAPS_PRESETNAMES = 86;
constexpr uint32_t CAPS_PREVIEW = 87;
constexpr uint32_t CAPS_MANUALTRAYORIENTATION = 88;
constexpr uint32_t CAPS_AUTHENTICATIONMODE = 89;
constexpr uint32_t CAPS_USERNAMELENGTH = 90;
constexpr uint32_t CAPS_PASSWORDLENGTH = 91;
// 92 is the basic capability limit of version 12.
constexpr uint32_t CAPS_AUTHMODES = 92;
constexpr uint32_t CAPS_LOADSHAREMODES = 93;
constexpr uint32_t CAPS_INDEXROTATION = 94;
constexpr uint32_t CAPS_TRAYINFO = 95;
constexpr uint32_t CAPS_BACKCOVER = 96;
constexpr uint32_t CAPS_REVERSECOVER = 97;
constexpr uint32_t CAPS_INSERTMEDIATYPE = 98;
constexpr uint32_t CAPS_CHAPTER = 99;
// 100 is the basic capability limit of version 13.
constexpr uint32_t CAPS_CHAPTERMAX = 100;
constexpr uint32_t CAPS_NUPLAYOUT = 101;
constexpr uint32_t CAPS_BOOKLAYOUT = 102;
constexpr uint32_t CAPS_DUPLEXTYPES = 103;
constexpr uint32_t CAPS_DUPLEXOPTIONS = 104;
constexpr uint32_t CAPS_NUPTYPES = 105;
constexpr uint32_t CAPS_NUPKINDTYPES = 106;
constexpr uint32_t CAPS_COLORVALUES = 107;
constexpr uint32_t CAPS_EDGECORNER = 108;
constexpr uint32_t CAPS_CORNERPOSITIONS = 109;
constexpr uint32_t CAPS_MARGINOVERLAP = 110;
constexpr uint32_t CAPS_CROPS = 111;
constexpr uint32_t CAPS_CREEPMARGIN = 112;
constexpr uint32_t CAPS_MAXCREEPINSIDE = 113;
constexpr uint32_t CAPS_MINCREEPINSIDE = 114;
constexpr uint32_t CAPS_MAXCREEPOUTSIDE = 115;
constexpr uint32_t CAPS_MINCREEPOUTSIDE = 116;
// 117 is the basic capability limit of version 14.
constexpr uint32_t CAPS_PAPERFACE = 117;
constexpr uint32_t CAPS_PAGESEPARATION = 118;
constexpr uint32_t CAPS_NEARSTANDARD = 119;
constexpr uint32_t CAPS_REDUCEFONT = 120;
constexpr uint32_t CAPS_ACTIONPAUSE = 121;
constexpr uint32_t CAPS_ACTIONSAVE = 122;
// 123 is the basic capability limit of version 15.
constexpr uint32_t CAPS_ACTIONPRINTANDSAVE = 123;
constexpr uint32_t CAPS_MAXEXTENTLONG = 124;
constexpr uint32_t CAPS_MINEXTENTLONG = 125;
constexpr uint32_t CAPS_FOLDING = 126;
// 127 is the last basic id of the implemented-id template and the basic limit of versions 16 to
// 18.
constexpr uint32_t CAPS_MEDIATYPENAMESLONG = 127;
// Ids 128 to 130 lie outside every template range, so IsApiIdImplemented answers 0 and
// RebuildEnabledIds never sets their bits.
constexpr uint32_t CAPS_PERFECTBIND = 128;
constexpr uint32_t CAPS_BODYPRINTS = 129;
constexpr uint32_t CAPS_PERFECTBINDTRAYS = 130;
// 257 equals kApiExtendedFirstId. The extended capability limits first reach past it from version
// 6, where the limit becomes 275.
constexpr uint32_t CAPS_ADJUSTOBJECT = 257;
constexpr uint32_t CAPS_MAXBRIGHTNESS = 258;
constexpr uint32_t CAPS_MINBRIGHTNESS = 259;
constexpr uint32_t CAPS_MAXCONTRAST = 260;
constexpr uint32_t CAPS_MINCONTRAST = 261;
constexpr uint32_t CAPS_MAXSATURATION = 262;
constexpr uint32_t CAPS_MINSATURATION = 263;
constexpr uint32_t CAPS_MAXCOLORBALANCE = 264;
constexpr uint32_t CAPS_MINCOLORBALANCE = 265;
constexpr uint32_t CAPS_PRINTMACROS = 266;
constexpr uint32_t CAPS_PRINTMACRONAMES = 267;
constexpr uint32_t CAPS_BALANCEMACROS = 268;
constexpr uint32_t CAPS_BALANCEMACRONAMES = 269;
constexpr uint32_t CAPS_USERMACRO = 270;
constexpr uint32_t CAPS_USERPRINTMACROS = 271;
// 272 ends the template range that begins at 257.
constexpr uint32_t CAPS_USERPRINTMACRONAMES = 272;
// 273 falls between the template ranges 257–272 and 274–282, so its bit is never set.
constexpr uint32_t CAPS_ECOCOLOR = 273;
constexpr uint32_t CAPS_TONERSAVE = 274;
// 275 is the extended capability limit of versions 6 to 9.
constexpr uint32_t CAPS_TONERSAVEVALUES = 275;
constexpr uint32_t CAPS_COLORMATCHING = 276;
constexpr uint32_t CAPS_ICMTYPES = 277;
constexpr uint32_t CAPS_ICMINTENTS = 278;
constexpr uint32_t CAPS_ICMINTENTNAMES = 279;
constexpr uint32_t CAPS_PRINTERSIDE = 280;
constexpr uint32_t CAPS_COLORMATCHINGMODES = 281;
// 282 equals kCapsLastId. It is the extended limit from version 10 on and the last id
// RebuildEnabledIds scans.
constexpr uint32_t CAPS_COLORMATCHINGMODENAMES = 282;
// The three extra ids are larger than 512 and have no bitmap bit. IsExtraCapsId matches them by
// value, and IsApiItemEnabled answers 1 for them whatever the version.
constexpr uint32_t CAPS_MACHINECOLOR = 0x30000u;
constexpr uint32_t CAPS_APIFUNCTION1024 = 0x40000u;
constexpr uint32_t CAPS_HEADERFOOTERLOCK = 0x50000u;

// Status ids of TPLXDrvGetStatus and TPLXDrvSetStatus: basic ids 1 to 80,
// extended ids 257 to 269.
constexpr uint32_t STATUS_SETTINGSFILE = 1;
constexpr uint32_t STATUS_PAPERSOURCE = 2;
constexpr uint32_t STATUS_MEDIATYPE = 3;
constexpr uint32_t STATUS_OUTPUTTRAY = 4;
constexpr uint32_t STATUS_COLOR = 5;
constexpr uint32_t STATUS_ORIENTATION = 6;
constexpr uint32_t STATUS_PAPERSIZE = 7;
constexpr uint32_t STATUS_OUTPUTPAPERSIZE = 8;
constexpr uint32_t STATUS_COPIES = 9;
constexpr uint32_t STATUS_JOBTYPE = 10;
constexpr uint32_t STATUS_SCALE = 11;
constexpr uint32_t STATUS_COVER = 12;
constexpr uint32_t STATUS_MARK = 13;
constexpr uint32_t STATUS_NUP = 14;
constexpr uint32_t STATUS_DUPLEX = 15;
constexpr uint32_t STATUS_WATERMARK = 16;
constexpr uint32_t STATUS_WATERMARKSELECT = 17;
constexpr uint32_t STATUS_SHIFT = 18;
constexpr uint32_t STATUS_SORT = 19;
constexpr uint32_t STATUS_STAPLE = 20;
constexpr uint32_t STATUS_PUNCH = 21;
constexpr uint32_t STATUS_OUTPUTDIRECTION = 22;
constexpr uint32_t STATUS_OUTPUTORDERLY = 23;
constexpr uint32_t STATUS_WHITEPAPER = 24;
constexpr uint32_t STATUS_EMULATION = 25;
constexpr uint32_t STATUS_USERID = 26;
constexpr uint32_t STATUS_EXTPRINTAREA = 27;
constexpr uint32_t STATUS_PAPERROTATION = 28;
constexpr uint32_t STATUS_ACTIONMERGE = 29;
constexpr uint32_t STATUS_ACTIONPROOF = 30;
constexpr uint32_t STATUS_ACTIONSECURITY = 31;
constexpr uint32_t STATUS_ACTIONSTORED = 32;
constexpr uint32_t STATUS_ACTIONOVERLAY = 33;
constexpr uint32_t STATUS_RESOLUTION = 34;
// 35 is the basic and extended status limit of versions 1 to 3. 36 has no name here but is in the
// template and is the limit of versions 4 and 5.
constexpr uint32_t STATUS_PLANEUSE = 35;
// 38 to 43 form the second status template range, and 44 has no id.
constexpr uint32_t STATUS_ADJUSTMODE = 38;
constexpr uint32_t STATUS_COLORMODE = 39;
constexpr uint32_t STATUS_BRIGHTNESS = 40;
constexpr uint32_t STATUS_CONTRAST = 41;
constexpr uint32_t STATUS_SATURATION = 42;
constexpr uint32_t STATUS_COLORBALANCE = 43;
// 45 opens the third template range and is the basic limit of version 6, where the extended limit
// jumps to 264.
constexpr uint32_t STATUS_A4FIT = 45;
// 46 is the basic status limit of version 7.
constexpr uint32_t STATUS_COLORREVISION = 46;
// 47 is the basic status limit of versions 8 and 9.
constexpr uint32_t STATUS_HEADERFOOTER = 47;
constexpr uint32_t STATUS_EMFSPOOL = 48;
constexpr uint32_t STATUS_IMAGEPRINT = 49;
constexpr uint32_t STATUS_COMMAND = 50;
constexpr uint32_t STATUS_FOLD = 51;
constexpr uint32_t STATUS_JOBCOMPLETE = 52;
constexpr uint32_t STATUS_JOBERROR = 53;
// 54 is the basic status limit of version 10.
constexpr uint32_t STATUS_AUTHSTATE = 54;
constexpr uint32_t STATUS_COPYPROTECT = 55;
// 56 is the basic status limit of version 11.
constexpr uint32_t STATUS_PRESET = 56;
constexpr uint32_t STATUS_PREVIEW = 57;
constexpr uint32_t STATUS_MANUALTRAYORIENTATION = 58;
constexpr uint32_t STATUS_AUTHENTICATION = 59;
// 60 is the basic status limit of version 12.
constexpr uint32_t STATUS_AUTHMODE = 60;
constexpr uint32_t STATUS_LOADSHARE = 61;
constexpr uint32_t STATUS_INDEXROTATION = 62;
constexpr uint32_t STATUS_TRAYINFO = 63;
constexpr uint32_t STATUS_BACKCOVER = 64;
constexpr uint32_t STATUS_REVERSECOVER = 65;
constexpr uint32_t STATUS_INSERTMEDIATYPE = 66;
// 67 is the basic status limit of version 13.
constexpr uint32_t STATUS_CHAPTER = 67;
constexpr uint32_t STATUS_EDGECORNER = 68;
constexpr uint32_t STATUS_MARGINOVERLAP = 69;
constexpr uint32_t STATUS_CROPS = 70;
constexpr uint32_t STATUS_CREEPMARGIN = 71;
// 72 is the basic status limit of version 14.
constexpr uint32_t STATUS_PAPERFACE = 72;
constexpr uint32_t STATUS_PAGESEPARATION = 73;
constexpr uint32_t STATUS_NEARSTANDARD = 74;
constexpr uint32_t STATUS_REDUCEFONT = 75;
constexpr uint32_t STATUS_ACTIONPAUSE = 76;
constexpr uint32_t STATUS_ACTIONSAVE = 77;
// 78 is the basic status limit of version 15.
constexpr uint32_t STATUS_ACTIONPRINTANDSAVE = 78;
// 79 ends the third template range and is the basic limit of versions 16 to 18.
constexpr uint32_t STATUS_FOLDING = 79;
// 80 is the basic limit of version 19, but it lies outside the template, so its bit is never set.
constexpr uint32_t STATUS_PERFECTBIND = 80;
// 257 to 262 form the first extended status template range. Ids 258 to 261 have no name here.
constexpr uint32_t STATUS_ADJUSTOBJECT = 257;
constexpr uint32_t STATUS_USERMACRO = 262;
// 263 lies between the two extended template ranges, so its bit is never set.
constexpr uint32_t STATUS_ECOCOLOR = 263;
// 264 opens the last status template range and is the extended limit of versions 6 to 9.
constexpr uint32_t STATUS_TONERSAVE = 264;
constexpr uint32_t STATUS_COLORMATCHING = 265;
constexpr uint32_t STATUS_ICMTYPE = 266;
constexpr uint32_t STATUS_ICMINTENT = 267;
constexpr uint32_t STATUS_PRINTERSIDE = 268;
// 269 equals kStatusLastId and is the extended status limit from version 10 on.
constexpr uint32_t STATUS_COLORMATCHINGMODE = 269;

// Names of the ids, for programs that print them.
struct ApiIdName {
  uint32_t id;
  const char* name;
};
// Ids run from 0 to 0x80000002 with gaps, so a lookup by id has to scan these rows rather than
// index them.
inline constexpr ApiIdName kCapsIdNames[] = {
    {CAPS_SUPPORT, "CAPS_SUPPORT"},
    {CAPS_ALL, "CAPS_ALL"},
    {CAPS_ALLFREE, "CAPS_ALLFREE"},
    {CAPS_SETTINGSFILE, "CAPS_SETTINGSFILE"},
    {CAPS_PAPERSOURCES, "CAPS_PAPERSOURCES"},
    {CAPS_PAPERSOURCENAMES, "CAPS_PAPERSOURCENAMES"},
    {CAPS_MEDIATYPES, "CAPS_MEDIATYPES"},
    {CAPS_MEDIATYPENAMES, "CAPS_MEDIATYPENAMES"},
    {CAPS_OUTPUTTRAYS, "CAPS_OUTPUTTRAYS"},
    {CAPS_OUTPUTTRAYNAMES, "CAPS_OUTPUTTRAYNAMES"},
    {CAPS_COLOR, "CAPS_COLOR"},
    {CAPS_ORIENTATION, "CAPS_ORIENTATION"},
    {CAPS_PAPERS, "CAPS_PAPERS"},
    {CAPS_PAPERNAMES, "CAPS_PAPERNAMES"},
    {CAPS_PAPERSIZES, "CAPS_PAPERSIZES"},
    {CAPS_MAXEXTENT, "CAPS_MAXEXTENT"},
    {CAPS_MINEXTENT, "CAPS_MINEXTENT"},
    {CAPS_OUTPUTPAPERS, "CAPS_OUTPUTPAPERS"},
    {CAPS_OUTPUTPAPERNAMES, "CAPS_OUTPUTPAPERNAMES"},
    {CAPS_MAXCOPIES, "CAPS_MAXCOPIES"},
    {CAPS_JOBTYPES, "CAPS_JOBTYPES"},
    {CAPS_SCALE, "CAPS_SCALE"},
    {CAPS_MAXSCALE, "CAPS_MAXSCALE"},
    {CAPS_MINSCALE, "CAPS_MINSCALE"},
    {CAPS_COVER, "CAPS_COVER"},
    {CAPS_MARK, "CAPS_MARK"},
    {CAPS_NUP, "CAPS_NUP"},
    {CAPS_DUPLEX, "CAPS_DUPLEX"},
    {CAPS_MAXMARGINODD, "CAPS_MAXMARGINODD"},
    {CAPS_MINMARGINODD, "CAPS_MINMARGINODD"},
    {CAPS_MAXMARGINEVEN, "CAPS_MAXMARGINEVEN"},
    {CAPS_MINMARGINEVEN, "CAPS_MINMARGINEVEN"},
    {CAPS_WATERMARKKINDS, "CAPS_WATERMARKKINDS"},
    {CAPS_WATERMARK, "CAPS_WATERMARK"},
    {CAPS_WATERMARKS, "CAPS_WATERMARKS"},
    {CAPS_WATERMARKNAMES, "CAPS_WATERMARKNAMES"},
    {CAPS_SHIFT, "CAPS_SHIFT"},
    {CAPS_MAXSHIFTX, "CAPS_MAXSHIFTX"},
    {CAPS_MINSHIFTX, "CAPS_MINSHIFTX"},
    {CAPS_MAXSHIFTY, "CAPS_MAXSHIFTY"},
    {CAPS_MINSHIFTY, "CAPS_MINSHIFTY"},
    {CAPS_SORTTYPES, "CAPS_SORTTYPES"},
    {CAPS_STAPLETYPES, "CAPS_STAPLETYPES"},
    {CAPS_PUNCHTYPES, "CAPS_PUNCHTYPES"},
    {CAPS_OUTPUTDIRECTION, "CAPS_OUTPUTDIRECTION"},
    {CAPS_OUTPUTORDERLY, "CAPS_OUTPUTORDERLY"},
    {CAPS_WHITEPAPER, "CAPS_WHITEPAPER"},
    {CAPS_EMULATIONS, "CAPS_EMULATIONS"},
    {CAPS_USERID, "CAPS_USERID"},
    {CAPS_PRINTAREAS, "CAPS_PRINTAREAS"},
    {CAPS_PAPERROTATION, "CAPS_PAPERROTATION"},
    {CAPS_ACTIONMERGE, "CAPS_ACTIONMERGE"},
    {CAPS_ACTIONPROOF, "CAPS_ACTIONPROOF"},
    {CAPS_ACTIONSECURITY, "CAPS_ACTIONSECURITY"},
    {CAPS_ACTIONSTORED, "CAPS_ACTIONSTORED"},
    {CAPS_ACTIONOVERLAY, "CAPS_ACTIONOVERLAY"},
    {CAPS_RESOLUTIONS, "CAPS_RESOLUTIONS"},
    {CAPS_PLANEUSE, "CAPS_PLANEUSE"},
    {CAPS_MARKPAPERTYPES, "CAPS_MARKPAPERTYPES"},
    {CAPS_APIFUNCTION4, "CAPS_APIFUNCTION4"},
    {CAPS_ADJUSTMODE, "CAPS_ADJUSTMODE"},
    {CAPS_COLORMODES, "CAPS_COLORMODES"},
    {CAPS_BRIGHTNESS, "CAPS_BRIGHTNESS"},
    {CAPS_CONTRAST, "CAPS_CONTRAST"},
    {CAPS_SATURATION, "CAPS_SATURATION"},
    {CAPS_COLORBALANCE, "CAPS_COLORBALANCE"},
    {CAPS_STAPLEOPTIONS, "CAPS_STAPLEOPTIONS"},
    {CAPS_PUNCHOPTIONS, "CAPS_PUNCHOPTIONS"},
    {CAPS_A4FIT, "CAPS_A4FIT"},
    {CAPS_COLORREVISION, "CAPS_COLORREVISION"},
    {CAPS_HEADERFOOTER, "CAPS_HEADERFOOTER"},
    {CAPS_EMFSPOOL, "CAPS_EMFSPOOL"},
    {CAPS_IMAGEPRINT, "CAPS_IMAGEPRINT"},
    {CAPS_COMMAND, "CAPS_COMMAND"},
    {CAPS_FOLDTYPES, "CAPS_FOLDTYPES"},
    {CAPS_SEPARATIONCYCLE, "CAPS_SEPARATIONCYCLE"},
    {CAPS_WATERMARK2PLANE, "CAPS_WATERMARK2PLANE"},
    {CAPS_WATERMARKORDER, "CAPS_WATERMARKORDER"},
    {CAPS_HEADERFOOTERORDER, "CAPS_HEADERFOOTERORDER"},
    {CAPS_JOBCOMPLETE, "CAPS_JOBCOMPLETE"},
    {CAPS_JOBERROR, "CAPS_JOBERROR"},
    {CAPS_AUTHENTICATION, "CAPS_AUTHENTICATION"},
    {CAPS_JOBPASSWORDLENGTH, "CAPS_JOBPASSWORDLENGTH"},
    {CAPS_COPYPROTECT, "CAPS_COPYPROTECT"},
    {CAPS_PRESETS, "CAPS_PRESETS"},
    {CAPS_PRESETNAMES, "CAPS_PRESETNAMES"},
    {CAPS_PREVIEW, "CAPS_PREVIEW"},
    {CAPS_MANUALTRAYORIENTATION, "CAPS_MANUALTRAYORIENTATION"},
    {CAPS_AUTHENTICATIONMODE, "CAPS_AUTHENTICATIONMODE"},
    {CAPS_USERNAMELENGTH, "CAPS_USERNAMELENGTH"},
    {CAPS_PASSWORDLENGTH, "CAPS_PASSWORDLENGTH"},
    {CAPS_AUTHMODES, "CAPS_AUTHMODES"},
    {CAPS_LOADSHAREMODES, "CAPS_LOADSHAREMODES"},
    {CAPS_INDEXROTATION, "CAPS_INDEXROTATION"},
    {CAPS_TRAYINFO, "CAPS_TRAYINFO"},
    {CAPS_BACKCOVER, "CAPS_BACKCOVER"},
    {CAPS_REVERSECOVER, "CAPS_REVERSECOVER"},
    {CAPS_INSERTMEDIATYPE, "CAPS_INSERTMEDIATYPE"},
    {CAPS_CHAPTER, "CAPS_CHAPTER"},
    {CAPS_CHAPTERMAX, "CAPS_CHAPTERMAX"},
    {CAPS_NUPLAYOUT, "CAPS_NUPLAYOUT"},
    {CAPS_BOOKLAYOUT, "CAPS_BOOKLAYOUT"},
    {CAPS_DUPLEXTYPES, "CAPS_DUPLEXTYPES"},
    {CAPS_DUPLEXOPTIONS, "CAPS_DUPLEXOPTIONS"},
    {CAPS_NUPTYPES, "CAPS_NUPTYPES"},
    {CAPS_NUPKINDTYPES, "CAPS_NUPKINDTYPES"},
    {CAPS_COLORVALUES, "CAPS_COLORVALUES"},
    {CAPS_EDGECORNER, "CAPS_EDGECORNER"},
    {CAPS_CORNERPOSITIONS, "CAPS_CORNERPOSITIONS"},
    {CAPS_MARGINOVERLAP, "CAPS_MARGINOVERLAP"},
    {CAPS_CROPS, "CAPS_CROPS"},
    {CAPS_CREEPMARGIN, "CAPS_CREEPMARGIN"},
    {CAPS_MAXCREEPINSIDE, "CAPS_MAXCREEPINSIDE"},
    {CAPS_MINCREEPINSIDE, "CAPS_MINCREEPINSIDE"},
    {CAPS_MAXCREEPOUTSIDE, "CAPS_MAXCREEPOUTSIDE"},
    {CAPS_MINCREEPOUTSIDE, "CAPS_MINCREEPOUTSIDE"},
    {CAPS_PAPERFACE, "CAPS_PAPERFACE"},
    {CAPS_PAGESEPARATION, "CAPS_PAGESEPARATION"},
    {CAPS_NEARSTANDARD, "CAPS_NEARSTANDARD"},
    {CAPS_REDUCEFONT, "CAPS_REDUCEFONT"},
    {CAPS_ACTIONPAUSE, "CAPS_ACTIONPAUSE"},
    {CAPS_ACTIONSAVE, "CAPS_ACTIONSAVE"},
    {CAPS_ACTIONPRINTANDSAVE, "CAPS_ACTIONPRINTANDSAVE"},
    {CAPS_MAXEXTENTLONG, "CAPS_MAXEXTENTLONG"},
    {CAPS_MINEXTENTLONG, "CAPS_MINEXTENTLONG"},
    {CAPS_FOLDING, "CAPS_FOLDING"},
    {CAPS_MEDIATYPENAMESLONG, "CAPS_MEDIATYPENAMESLONG"},
    {CAPS_PERFECTBIND, "CAPS_PERFECTBIND"},
    {CAPS_BODYPRINTS, "CAPS_BODYPRINTS"},
    {CAPS_PERFECTBINDTRAYS, "CAPS_PERFECTBINDTRAYS"},
    {CAPS_ADJUSTOBJECT, "CAPS_ADJUSTOBJECT"},
    {CAPS_MAXBRIGHTNESS, "CAPS_MAXBRIGHTNESS"},
    {CAPS_MINBRIGHTNESS, "CAPS_MINBRIGHTNESS"},
    {CAPS_MAXCONTRAST, "CAPS_MAXCONTRAST"},
    {CAPS_MINCONTRAST, "CAPS_MINCONTRAST"},
    {CAPS_MAXSATURATION, "CAPS_MAXSATURATION"},
    {CAPS_MINSATURATION, "CAPS_MINSATURATION"},
    {CAPS_MAXCOLORBALANCE, "CAPS_MAXCOLORBALANCE"},
    {CAPS_MINCOLORBALANCE, "CAPS_MINCOLORBALANCE"},
    {CAPS_PRINTMACROS, "CAPS_PRINTMACROS"},
    {CAPS_PRINTMACRONAMES, "CAPS_PRINTMACRONAMES"},
    {CAPS_BALANCEMACROS, "CAPS_BALANCEMACROS"},
    {CAPS_BALANCEMACRONAMES, "CAPS_BALANCEMACRONAMES"},
    {CAPS_USERMACRO, "CAPS_USERMACRO"},
    {CAPS_USERPRINTMACROS, "CAPS_USERPRINTMACROS"},
    {CAPS_USERPRINTMACRONAMES, "CAPS_USERPRINTMACRONAMES"},
    {CAPS_ECOCOLOR, "CAPS_ECOCOLOR"},
    {CAPS_TONERSAVE, "CAPS_TONERSAVE"},
    {CAPS_TONERSAVEVALUES, "CAPS_TONERSAVEVALUES"},
    {CAPS_COLORMATCHING, "CAPS_COLORMATCHING"},
    {CAPS_ICMTYPES, "CAPS_ICMTYPES"},
    {CAPS_ICMINTENTS, "CAPS_ICMINTENTS"},
    {CAPS_ICMINTENTNAMES, "CAPS_ICMINTENTNAMES"},
    {CAPS_PRINTERSIDE, "CAPS_PRINTERSIDE"},
    {CAPS_COLORMATCHINGMODES, "CAPS_COLORMATCHINGMODES"},
    {CAPS_COLORMATCHINGMODENAMES, "CAPS_COLORMATCHINGMODENAMES"},
    {CAPS_MACHINECOLOR, "CAPS_MACHINECOLOR"},
    {CAPS_APIFUNCTION1024, "CAPS_APIFUNCTION1024"},
    {CAPS_HEADERFOOTERLOCK, "CAPS_HEADERFOOTERLOCK"},
};
inline constexpr ApiIdName kStatusIdNames[] = {
    {STATUS_SETTINGSFILE, "STATUS_SETTINGSFILE"},
    {STATUS_PAPERSOURCE, "STATUS_PAPERSOURCE"},
    {STATUS_MEDIATYPE, "STATUS_MEDIATYPE"},
    {STATUS_OUTPUTTRAY, "STATUS_OUTPUTTRAY"},
    {STATUS_COLOR, "STATUS_COLOR"},
    {STATUS_ORIENTATION, "STATUS_ORIENTATION"},
    {STATUS_PAPERSIZE, "STATUS_PAPERSIZE"},
    {STATUS_OUTPUTPAPERSIZE, "STATUS_OUTPUTPAPERSIZE"},
    {STATUS_COPIES, "STATUS_COPIES"},
    {STATUS_JOBTYPE, "STATUS_JOBTYPE"},
    {STATUS_SCALE, "STATUS_SCALE"},
    {STATUS_COVER, "STATUS_COVER"},
    {STATUS_MARK, "STATUS_MARK"},
    {STATUS_NUP, "STATUS_NUP"},
    {STATUS_DUPLEX, "STATUS_DUPLEX"},
    {STATUS_WATERMARK, "STATUS_WATERMARK"},
    {STATUS_WATERMARKSELECT, "STATUS_WATERMARKSELECT"},
    {STATUS_SHIFT, "STATUS_SHIFT"},
    {STATUS_SORT, "STATUS_SORT"},
    {STATUS_STAPLE, "STATUS_STAPLE"},
    {STATUS_PUNCH, "STATUS_PUNCH"},
    {STATUS_OUTPUTDIRECTION, "STATUS_OUTPUTDIRECTION"},
    {STATUS_OUTPUTORDERLY, "STATUS_OUTPUTORDERLY"},
    {STATUS_WHITEPAPER, "STATUS_WHITEPAPER"},
    {STATUS_EMULATION, "STATUS_EMULATION"},
    {STATUS_USERID, "STATUS_USERID"},
    {STATUS_EXTPRINTAREA, "STATUS_EXTPRINTAREA"},
    {STATUS_PAPERROTATION, "STATUS_PAPERROTATION"},
    {STATUS_ACTIONMERGE, "STATUS_ACTIONMERGE"},
    {STATUS_ACTIONPROOF, "STATUS_ACTIONPROOF"},
    {STATUS_ACTIONSECURITY, "STATUS_ACTIONSECURITY"},
    {STATUS_ACTIONSTORED, "STATUS_ACTIONSTORED"},
    {STATUS_ACTIONOVERLAY, "STATUS_ACTIONOVERLAY"},
    {STATUS_RESOLUTION, "STATUS_RESOLUTION"},
    {STATUS_PLANEUSE, "STATUS_PLANEUSE"},
    {STATUS_ADJUSTMODE, "STATUS_ADJUSTMODE"},
    {STATUS_COLORMODE, "STATUS_COLORMODE"},
    {STATUS_BRIGHTNESS, "STATUS_BRIGHTNESS"},
    {STATUS_CONTRAST, "STATUS_CONTRAST"},
    {STATUS_SATURATION, "STATUS_SATURATION"},
    {STATUS_COLORBALANCE, "STATUS_COLORBALANCE"},
    {STATUS_A4FIT, "STATUS_A4FIT"},
    {STATUS_COLORREVISION, "STATUS_COLORREVISION"},
    {STATUS_HEADERFOOTER, "STATUS_HEADERFOOTER"},
    {STATUS_EMFSPOOL, "STATUS_EMFSPOOL"},
    {STATUS_IMAGEPRINT, "STATUS_IMAGEPRINT"},
    {STATUS_COMMAND, "STATUS_COMMAND"},
    {STATUS_FOLD, "STATUS_FOLD"},
    {STATUS_JOBCOMPLETE, "STATUS_JOBCOMPLETE"},
    {STATUS_JOBERROR, "STATUS_JOBERROR"},
    {STATUS_AUTHSTATE, "STATUS_AUTHSTATE"},
    {STATUS_COPYPROTECT, "STATUS_COPYPROTECT"},
    {STATUS_PRESET, "STATUS_PRESET"},
    {STATUS_PREVIEW, "STATUS_PREVIEW"},
    {STATUS_MANUALTRAYORIENTATION, "STATUS_MANUALTRAYORIENTATION"},
    {STATUS_AUTHENTICATION, "STATUS_AUTHENTICATION"},
    {STATUS_AUTHMODE, "STATUS_AUTHMODE"},
    {STATUS_LOADSHARE, "STATUS_LOADSHARE"},
    {STATUS_INDEXROTATION, "STATUS_INDEXROTATION"},
    {STATUS_TRAYINFO, "STATUS_TRAYINFO"},
    {STATUS_BACKCOVER, "STATUS_BACKCOVER"},
    {STATUS_REVERSECOVER, "STATUS_REVERSECOVER"},
    {STATUS_INSERTMEDIATYPE, "STATUS_INSERTMEDIATYPE"},
    {STATUS_CHAPTER, "STATUS_CHAPTER"},
    {STATUS_EDGECORNER, "STATUS_EDGECORNER"},
    {STATUS_MARGINOVERLAP, "STATUS_MARGINOVERLAP"},
    {STATUS_CROPS, "STATUS_CROPS"},
    {STATUS_CREEPMARGIN, "STATUS_CREEPMARGIN"},
    {STATUS_PAPERFACE, "STATUS_PAPERFACE"},
    {STATUS_PAGESEPARATION, "STATUS_PAGESEPARATION"},
    {STATUS_NEARSTANDARD, "STATUS_NEARSTANDARD"},
    {STATUS_REDUCEFONT, "STATUS_REDUCEFONT"},
    {STATUS_ACTIONPAUSE, "STATUS_ACTIONPAUSE"},
    {STATUS_ACTIONSAVE, "STATUS_ACTIONSAVE"},
    {STATUS_ACTIONPRINTANDSAVE, "STATUS_ACTIONPRINTANDSAVE"},
    {STATUS_FOLDING, "STATUS_FOLDING"},
    {STATUS_PERFECTBIND, "STATUS_PERFECTBIND"},
    {STATUS_ADJUSTOBJECT, "STATUS_ADJUSTOBJECT"},
    {STATUS_USERMACRO, "STATUS_USERMACRO"},
    {STATUS_ECOCOLOR, "STATUS_ECOCOLOR"},
    {STATUS_TONERSAVE, "STATUS_TONERSAVE"},
    {STATUS_COLORMATCHING, "STATUS_COLORMATCHING"},
    {STATUS_ICMTYPE, "STATUS_ICMTYPE"},
    {STATUS_ICMINTENT, "STATUS_ICMINTENT"},
    {STATUS_PRINTERSIDE, "STATUS_PRINTERSIDE"},
    {STATUS_COLORMATCHINGMODE, "STATUS_COLORMATCHINGMODE"},
};
// 159 = 3 frame ids + 127 basic ids (1–57, 60–67, 69–130) + 26 extended ids (257–282) + 3 extra
// ids.
static_assert(sizeof kCapsIdNames / sizeof kCapsIdNames[0] == 159);
// 86 = 77 basic ids (1–35, 38–43, 45–80) + 9 extended ids (257, 262–269).
static_assert(sizeof kStatusIdNames / sizeof kStatusIdNames[0] == 86);

// TPLXDrvGetDevmode and TPLXDrvGetDevmodeEx flags: the selectors (the
// first one present decides: the printer's stored settings, the driver's
// defaults, the handle's current settings) and the modifiers (merge the
// caller's DEVMODE, refresh from the printer, send the notification,
// refresh the preset list).
constexpr uint32_t kApiDevmodeStored = 0x1;
// Each flag is a separate bit, so flags combine by OR. For example, 0x4 | 0x8 = 0xC asks for the
// handle's current settings merged with the caller's DEVMODE, and 0x5 selects the stored settings,
// because that selector comes first.
constexpr uint32_t kApiDevmodeDefault = 0x2;
constexpr uint32_t kApiDevmodeCurrent = 0x4;
constexpr uint32_t kApiDevmodeMerge = 0x8;
constexpr uint32_t kApiDevmodeBidiRefresh = 0x10;
constexpr uint32_t kApiDevmodeNotification = 0x20;
// Bits above 0x40 name no flag here.
constexpr uint32_t kApiDevmodePresetList = 0x40;

// Last-error codes a client reads with TPLXDrvGetLastError.
constexpr int32_t kApiErrorNone = 0;
// A code is stored and reported only from version 9 on. Below that, GetApiLastError answers -1,
// which is none of these codes.
constexpr int32_t kApiErrorUnknownFlag = 1;
constexpr int32_t kApiErrorIdDisabled = 2;
constexpr int32_t kApiErrorNoInput = 5;
constexpr int32_t kApiErrorVersion = 6;
constexpr int32_t kApiErrorSetFailed = 7;  // also: an entry, tray or chapter not offered
constexpr int32_t kApiErrorNoStampEntry = 9;
constexpr int32_t kApiErrorBadPath = 10;
constexpr int32_t kApiErrorCommandRefused = 13;
constexpr int32_t kApiErrorPrinter = 100;
constexpr int32_t kApiErrorSettingsFile = 1001;

// The head of every status record: its structure version.
struct StatusRecordHead {
  // Every status record begins with a uint32 version at offset 0, so reading the first 4 bytes as
  // this head gives the version of any of them.
  uint32_t version;
};
static_assert(sizeof(StatusRecordHead) == 4);

// The status structures that TPLXDrvGetStatus fills and TPLXDrvSetStatus
// reads. Each starts with the structure version; texts are 8-bit ANSI,
// NUL-terminated, and a field grows only with a newer structure version.

// Most ids: values at 4 to 24, the on/off switch of the id at 28.
struct StatusValueRecord {
  uint32_t version;
  uint32_t value[6];
  uint32_t functionSwitch;
};
static_assert(sizeof(StatusValueRecord) == 32);

// Colour adjustments (ids 39 to 42, 46, 267, 269): the value and its
// text-, line- and image-object variants. Id 43 fills all twelve: red,
// green and blue, then each colour's text, line and image variants.
struct StatusAdjustRecord {
  uint32_t version;
  // reserved keeps value at offset 8.
  uint32_t reserved;
  // Twelve signed 16-bit values fill bytes 8 to 31, so an adjustment can be below zero.
  int16_t value[12];
};
static_assert(sizeof(StatusAdjustRecord) == 32 && offsetof(StatusAdjustRecord, value) == 8);

// Settings file (id 1) and custom settings (id 56).
struct StatusSettingsFileRecord {
  uint32_t version;
  // path covers bytes 4 to 263, so name starts at 264 and runs to 300.
  char path[260];
  char name[37];
  // comment ends at 813, and two bytes of alignment put entry at 816. reserved then brings the
  // size to 824.
  char comment[513];
  int32_t entry;  // 1-based custom-settings entry, 0: the current one
  uint32_t reserved;
};
static_assert(sizeof(StatusSettingsFileRecord) == 824 && offsetof(StatusSettingsFileRecord, name) == 264 &&
              offsetof(StatusSettingsFileRecord, comment) == 301 && offsetof(StatusSettingsFileRecord, entry) == 816);

// Job type (id 10: 392, 408 or 484 bytes by version) and user id (id 26:
// the first 392 bytes).
struct StatusJobTypeRecord {
  uint32_t version;
  uint32_t jobType;
  // Holds the kJobValid bits below, one for each of the 15 fields that follow, in field order.
  uint32_t validFlags;
  // userId starts at 12, after three uint32 fields, and the character arrays follow one another
  // with no padding.
  char userId[9];
  char jobPassword[5];
  char storedPassword[5];
  char ownerName[17];
  char documentName[17];
  char mergeFileName[65];
  // overlayPath ends at 390. A version 1 record is 392 bytes, two past it, and user id reads the
  // same first 392 bytes.
  char overlayPath[260];
  // Version 2.
  char longJobPassword[9];
  // longStoredPassword ends at 408, the size of version 2.
  char longStoredPassword[9];
  // Version 3.
  char documentName8[17];
  char documentName9[17];
  char storedPassword9[9];
  char documentName10[17];
  // storedPassword10 ends at 477, and three bytes of alignment put sharedPrintData at 480 and the
  // size at 484.
  char storedPassword10[9];
  uint32_t sharedPrintData;
};
static_assert(offsetof(StatusJobTypeRecord, jobPassword) == 21 && offsetof(StatusJobTypeRecord, overlayPath) == 130 &&
              offsetof(StatusJobTypeRecord, longJobPassword) == 390 &&
              offsetof(StatusJobTypeRecord, documentName8) == 408 &&
              offsetof(StatusJobTypeRecord, storedPassword10) == 468 &&
              offsetof(StatusJobTypeRecord, sharedPrintData) == 480 && sizeof(StatusJobTypeRecord) == 484);
// Validity flags of the job-type texts.
constexpr uint32_t kJobValidUserId = 0x1;
constexpr uint32_t kJobValidJobPassword = 0x2;
constexpr uint32_t kJobValidStoredPassword = 0x4;
constexpr uint32_t kJobValidOwnerName = 0x8;
constexpr uint32_t kJobValidDocumentName = 0x10;
constexpr uint32_t kJobValidMergeFile = 0x20;
constexpr uint32_t kJobValidOverlayPath = 0x40;
// 0x80 and 0x100 mark the version 2 fields, and 0x200 to 0x4000 mark those of version 3.
constexpr uint32_t kJobValidLongJobPassword = 0x80;
constexpr uint32_t kJobValidLongStoredPassword = 0x100;
constexpr uint32_t kJobValidDocumentName8 = 0x200;
constexpr uint32_t kJobValidDocumentName9 = 0x400;
constexpr uint32_t kJobValidStoredPassword9 = 0x800;
constexpr uint32_t kJobValidDocumentName10 = 0x1000;
constexpr uint32_t kJobValidStoredPassword10 = 0x2000;
constexpr uint32_t kJobValidSharedPrintData = 0x4000;

// Watermark definition (id 16: 372, 412 or 420 bytes by version).
struct StatusWatermarkRecord {
  uint32_t version;
  uint32_t kind;
  uint32_t position;
  uint32_t opaque;
  uint32_t page;
  uint32_t fontStyle;
  uint32_t effect;
  uint32_t colour;
  uint32_t density;
  uint32_t fontSize;  // point, or scale for image stamps
  uint32_t angle;
  // text starts at 44, after eleven uint32 fields, and ends at 76, so fontName covers 77 to 108.
  char text[33];
  char fontName[32];
  // imageFile, 263 bytes from 109, ends exactly at 372, so linePitch needs no padding and version
  // 1 is 372 bytes.
  char imageFile[263];
  // Version 2.
  uint32_t linePitch;
  uint32_t textPattern;
  uint32_t tilePattern;
  uint32_t tileColour;
  uint32_t tileDensity;
  uint32_t tileMask;
  uint32_t tileRotation;
  uint32_t secretPattern;
  // reserved ends at 412, the size of version 2.
  uint32_t reserved[2];
  // Version 3.
  uint32_t twoPlanePrint;
  // order ends at 420, the size of version 3.
  uint32_t order;
};
static_assert(offsetof(StatusWatermarkRecord, text) == 44 && offsetof(StatusWatermarkRecord, imageFile) == 109 &&
              offsetof(StatusWatermarkRecord, linePitch) == 372 &&
              offsetof(StatusWatermarkRecord, twoPlanePrint) == 412 &&
              sizeof(StatusWatermarkRecord) == 420);

// Header and footer (id 47: 104 or 108 bytes by version).
struct StatusHeaderFooterRecord {
  uint32_t version;
  uint32_t flags;  // 0x1 date, 0x2 page number, 0x4 string
  // fontName covers 8 to 39, so fontPoint lands at 40 and the seven uint32 fields reach text at
  // 68.
  char fontName[32];
  uint32_t fontPoint;
  uint32_t datePosition;
  uint32_t dateForm;
  uint32_t pagePosition;
  uint32_t pageForm;
  uint32_t stringPosition;
  uint32_t stringForm;
  // text ends at 104, the size of version 1, and order fills bytes 104 to 107.
  char text[36];
  // Version 2.
  uint32_t order;
};
static_assert(offsetof(StatusHeaderFooterRecord, fontPoint) == 40 && offsetof(StatusHeaderFooterRecord, text) == 68 &&
              sizeof(StatusHeaderFooterRecord) == 108);

// Sub-commands (id 50).
struct StatusCommandRecord {
  uint32_t version;
  uint32_t command;
  // The 16 bytes at 8 end at 24, where value starts without padding.
  char text[16];
  uint32_t value;
  uint32_t value2;
  uint32_t reserved[2];
  // text2 starts at 40 after two values and two reserved words, and ends at 300, the size of the
  // record.
  char text2[260];
};
static_assert(offsetof(StatusCommandRecord, value) == 24 && offsetof(StatusCommandRecord, text2) == 40 &&
              sizeof(StatusCommandRecord) == 300);

// Copy protection (id 55).
struct StatusCopyProtectRecord {
  uint32_t version;
  uint32_t mode;
  uint32_t colour;
  uint32_t density;
  uint32_t tileMask;
  uint32_t switchPattern;
  // text, 65 bytes from 24, ends at 88, so fontName starts at 89.
  char text[65];
  // fontName ends at 123, so fontPoint sits aligned at 124 without padding.
  char fontName[35];
  uint32_t fontPoint;
  uint32_t fontStyle;
  uint32_t angle;
  uint32_t position;
  uint32_t linePitch;
  uint32_t reverse;
  uint32_t background;
  // reserved fills bytes 152 to 171, after background at 148.
  uint32_t reserved[5];
};
static_assert(offsetof(StatusCopyProtectRecord, fontName) == 89 &&
              offsetof(StatusCopyProtectRecord, fontPoint) == 124 &&
              offsetof(StatusCopyProtectRecord, background) == 148 && sizeof(StatusCopyProtectRecord) == 172);

// State of one input tray (id 63).
struct StatusTrayRecord {
  uint32_t version;
  uint32_t tray;  // a paper-source value
  uint32_t paper;
  uint32_t orientation;
  uint32_t mediaType;
  // After six uint32 fields the two ranges of four signed values sit at 24 and 40, 16 bytes each.
  uint32_t lock;
  int32_t range[4];       // size range of feed kind 1
  int32_t otherRange[4];  // size range of the other kind
};
static_assert(offsetof(StatusTrayRecord, range) == 24 && sizeof(StatusTrayRecord) == 56);

// One chapter (id 67: 36 or 40 bytes by version).
struct StatusChapterRecord {
  uint32_t version;
  uint32_t functionSwitch;
  uint32_t reserved;
  uint32_t count;
  uint32_t chapter;  // 1-based, 0: none
  uint32_t page;
  uint32_t kind;
  uint32_t tray;
  // print ends at 36, the size of version 1, and lastPage brings the record to 40.
  uint32_t print;
  // Version 2.
  uint32_t lastPage;
};
static_assert(offsetof(StatusChapterRecord, count) == 12 && sizeof(StatusChapterRecord) == 40);

// Plane use (STATUS_PLANEUSE): cyan, magenta, yellow and black, 0 or 1.
struct StatusPlaneRecord {
  uint32_t version;
  uint32_t cyan;
  uint32_t magenta;
  uint32_t yellow;
  uint32_t black;
  // reserved pads the record to 32 bytes, the same size as StatusValueRecord.
  uint32_t reserved[3];
};
static_assert(sizeof(StatusPlaneRecord) == 32);

using TPLXDrvCheckAPIVerFn = int32_t (*)(const char* printerName);
using TPLXDrvEnableFn = ApiHandleValue (*)(const char* printerName);
using TPLXDrvInitFn = int32_t (*)(int32_t flag, const ApiClientInfo* client);
using TPLXDrvDisableFn = int32_t (*)(ApiHandleValue handle);
using TPLXDrvGetDevmodeFn = int32_t (*)(ApiHandleValue handle, uint32_t flags, void* devmodeOut);
using TPLXDrvGetDevmodeExFn = int32_t (*)(ApiHandleValue handle, uint32_t flags, void* devmodeOut,
                                          const void* devmodeIn);
using TPLXDrvGetCapsFn = int32_t (*)(ApiHandleValue handle, uint32_t capsId, void* buffer);
using TPLXDrvSetStatusFn = int32_t (*)(ApiHandleValue handle, uint32_t statusId, const void* record,
                                       uint8_t* changedItems, int32_t mode);
using TPLXDrvGetStatusFn = int32_t (*)(ApiHandleValue handle, uint32_t statusId, void* record, uint32_t version);
using TPLXDrvSaveQualityDataFn = int32_t (*)(ApiHandleValue handle);
using TPLXDrvRestoreQualityDataFn = int32_t (*)(ApiHandleValue handle);
using TPLXDrvGetLastErrorFn = int32_t (*)(ApiHandleValue handle);

// The export names, in the order the client resolves them.
inline constexpr const char* kExcExportNames[] = {
    "ExcGetIniFileName",   "ExcGetDriverDevmode", "ExcGetExclusive",     "ExcFreeExclusive",
    "ExcSetCommandBase",   "ExcGetCommandBase",   "ExcUpdateCommand",    "ExcGetCommandChange",
    "ExcGetCommandValue",  "ExcGetPrinterOption", "ExcGetPrinterValue",  "ExcGetWaterMarkList",
};
// kDrvExportNames follows the order of the TPLXDrv function types above. The Exc list instead puts
// first the two functions that take a printer name.
inline constexpr const char* kDrvExportNames[] = {
    "TPLXDrvCheckAPIVer", "TPLXDrvEnable",    "TPLXDrvInit",           "TPLXDrvDisable",
    "TPLXDrvGetDevmode",  "TPLXDrvGetDevmodeEx", "TPLXDrvGetCaps",     "TPLXDrvSetStatus",
    "TPLXDrvGetStatus",   "TPLXDrvSaveQualityData", "TPLXDrvRestoreQualityData", "TPLXDrvGetLastError",
};
// 12 + 12 = 24 names, one for each function type declared above.
static_assert(sizeof kExcExportNames / sizeof kExcExportNames[0] == 12);
static_assert(sizeof kDrvExportNames / sizeof kDrvExportNames[0] == 12);
