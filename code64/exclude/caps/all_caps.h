// The all-capabilities record of the TPLXDrv interface: one block that
// holds the answer of every capability of the enabled status items, built
// from the capability calls on a handle (CAPS_ALL) and given back with
// CAPS_ALLFREE; and the table of its fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

// The record: 1232 bytes, little-endian, natural alignment, zero-filled.
// A list is an entry count followed by a pointer to a separately
// allocated array of that many entries; a pair holds the two values the
// capability wrote into the caller's buffer. Fields of groups that were
// not collected, empty lists and padding stay 0.
struct AllCapsRecord {
  // Pointer at offset 0, the only field that no row of kAllCapsFields describes, which is why the
  // table starts at settingsfile, offset 8. A walk over the table therefore never reaches this
  // pointer, so the bitmap copy has to be handled apart from the list arrays.
  uint8_t* supportBitmap;  // copy of the support bitmap (32 or 64 bytes)
  // First table row (id 1). It sits at 8 because the 8-byte pointer before it fills offsets 0 to
  // 7. With 4-byte pointers it would land at 4 and the offset asserts below would fail, so this
  // layout compiles only where pointers are 8 bytes.
  int32_t settingsfile;  // CAPS_SETTINGSFILE
  // Needs no padding word: settingsfile ends at 12, this count takes 12 to 15, and the pointer
  // lands on 16, already a multiple of 8. A list's array holds count times entryBytes bytes, here
  // count times 4.
  uint32_t papersourcesCount;  // CAPS_PAPERSOURCES, entries of 4 bytes
  void* papersources;
  // Its entry size of 24 differs from the 64 of the other name lists, so five entries need a
  // 120-byte array (5 times 24), not 320.
  uint32_t papersourcenamesCount;  // CAPS_PAPERSOURCENAMES, entries of 24 bytes
  // The count ends at 28, so these 4 bytes move the pointer to 32. The compiler would insert the
  // same gap unnamed, so the offsets do not rest on this field; naming it accounts for every byte
  // of the 1232.
  uint32_t papersourcenamesPadding;
  void* papersourcenames;
  // This count at 40 directly follows the papersourcenames pointer, so it is 8-aligned and needs a
  // padding word. The same holds for the counts at 56, 72 and 88 that follow.
  uint32_t mediatypesCount;  // CAPS_MEDIATYPES, entries of 4 bytes
  uint32_t mediatypesPadding;
  void* mediatypes;
  // With 64-byte entries, a count of 3 means a 192-byte array at the pointer stored at offset 64.
  uint32_t mediatypenamesCount;  // CAPS_MEDIATYPENAMES, entries of 64 bytes
  uint32_t mediatypenamesPadding;
  void* mediatypenames;
  uint32_t outputtraysCount;  // CAPS_OUTPUTTRAYS, entries of 4 bytes
  uint32_t outputtraysPadding;
  void* outputtrays;
  uint32_t outputtraynamesCount;  // CAPS_OUTPUTTRAYNAMES, entries of 64 bytes
  uint32_t outputtraynamesPadding;
  void* outputtraynames;
  // Two scalars in a row (104 and 108) leave the next count on an 8-byte boundary at 112, which is
  // why papersCount again needs an explicit padding word.
  int32_t color;  // CAPS_COLOR
  int32_t orientation;  // CAPS_ORIENTATION
  // Count at 112, padding at 116, pointer at 120. The name and size lists after it repeat the same
  // 16-byte shape at 128 and 144.
  uint32_t papersCount;  // CAPS_PAPERS, entries of 4 bytes
  uint32_t papersPadding;
  void* papers;
  uint32_t papernamesCount;  // CAPS_PAPERNAMES, entries of 64 bytes
  uint32_t papernamesPadding;
  void* papernames;
  // Entries of 8 bytes, twice the size of the other numeric lists. The table row carries 8, so the
  // array is count times 8 bytes.
  uint32_t papersizesCount;  // CAPS_PAPERSIZES, entries of 8 bytes
  uint32_t papersizesPadding;
  void* papersizes;
  // Unlike the scalar fields, the pairs of ids 13 and 14 are 16-bit. The table gives entryBytes 2,
  // so the first value sits at the row's offset 160 and the second at 160 plus 2, which is
  // maxextentLength.
  uint16_t maxextentWidth;  // CAPS_MAXEXTENT
  uint16_t maxextentLength;
  // The table row for id 14 points here at 164, and its second value is at 166. The four u16
  // values together fill exactly 8 bytes, from 160 to 167.
  uint16_t minextentWidth;  // CAPS_MINEXTENT
  uint16_t minextentLength;
  // Follows the pairs at 168, an 8-aligned offset, so the count ends at 172 and
  // outputpapersPadding is needed before the pointer at 176.
  uint32_t outputpapersCount;  // CAPS_OUTPUTPAPERS, entries of 4 bytes
  uint32_t outputpapersPadding;
  void* outputpapers;
  // Count at 184 and pointer at 192; maxcopies then follows at 200.
  uint32_t outputpapernamesCount;  // CAPS_OUTPUTPAPERNAMES, entries of 64 bytes
  uint32_t outputpapernamesPadding;
  void* outputpapernames;
  // This scalar at 200 leaves the next count at 204, so jobtypesCount needs no padding and its
  // pointer falls on 208.
  int32_t maxcopies;  // CAPS_MAXCOPIES
  uint32_t jobtypesCount;  // CAPS_JOBTYPES, entries of 4 bytes
  void* jobtypes;
  // Scalar at 216. The two 16-bit pairs that follow fill 220 to 227, which puts cover at 228.
  int32_t scale;  // CAPS_SCALE
  // Id 20's pair: horizontal at 220, vertical at 220 plus entryBytes 2, so 222. These values are
  // signed, while the extent pairs are unsigned; the table's entryBytes records only the size, not
  // the signedness.
  int16_t maxscaleHorizontal;  // CAPS_MAXSCALE
  int16_t maxscaleVertical;
  int16_t minscaleHorizontal;  // CAPS_MINSCALE
  int16_t minscaleVertical;
  // Starts a run of eight 4-byte scalars from 228 to 259, ending with minmargineven.
  int32_t cover;  // CAPS_COVER
  int32_t mark;  // CAPS_MARK
  int32_t nup;  // CAPS_NUP
  int32_t duplex;  // CAPS_DUPLEX
  int32_t maxmarginodd;  // CAPS_MAXMARGINODD
  int32_t minmarginodd;  // CAPS_MINMARGINODD
  int32_t maxmargineven;  // CAPS_MAXMARGINEVEN
  int32_t minmargineven;  // CAPS_MINMARGINEVEN
  // The count is at 260, right after minmargineven at 256, so the pointer lands at 264 with no
  // padding word.
  uint32_t watermarkkindsCount;  // CAPS_WATERMARKKINDS, entries of 4 bytes
  void* watermarkkinds;
  // This scalar at 272 puts watermarksCount at 276 and its pointer at 280, again without padding.
  int32_t watermark;  // CAPS_WATERMARK
  uint32_t watermarksCount;  // CAPS_WATERMARKS, entries of 4 bytes
  void* watermarks;
  // The count is at 288, an 8-aligned offset, so padding is needed to bring the pointer to 296.
  uint32_t watermarknamesCount;  // CAPS_WATERMARKNAMES, entries of 64 bytes
  uint32_t watermarknamesPadding;
  void* watermarknames;
  // Five scalars follow, from 304 to 323.
  int32_t shift;  // CAPS_SHIFT
  int32_t maxshiftx;  // CAPS_MAXSHIFTX
  int32_t minshiftx;  // CAPS_MINSHIFTX
  int32_t maxshifty;  // CAPS_MAXSHIFTY
  int32_t minshifty;  // CAPS_MINSHIFTY
  // Because minshifty ends at 324, this count takes 324 to 327 and its pointer starts at 328.
  uint32_t sorttypesCount;  // CAPS_SORTTYPES, entries of 4 bytes
  void* sorttypes;
  // Comes directly after the sorttypes pointer, so the count is at 336 and needs padding up to the
  // pointer at 344. The same holds for the punch-type list at 352.
  uint32_t stapletypesCount;  // CAPS_STAPLETYPES, entries of 4 bytes
  uint32_t stapletypesPadding;
  void* stapletypes;
  uint32_t punchtypesCount;  // CAPS_PUNCHTYPES, entries of 4 bytes
  uint32_t punchtypesPadding;
  void* punchtypes;
  // outputdirection at 368 directly follows the punchtypes pointer, which ends at 368.
  int32_t outputdirection;  // CAPS_OUTPUTDIRECTION
  int32_t outputorderly;  // CAPS_OUTPUTORDERLY
  int32_t whitepaper;  // CAPS_WHITEPAPER
  // Three scalars from 368 to 379 put this count at 380, so its pointer is at 384 without padding.
  uint32_t emulationsCount;  // CAPS_EMULATIONS, entries of 4 bytes
  void* emulations;
  // This scalar at 392 puts the printareas count at 396 and its pointer at 400.
  int32_t userid;  // CAPS_USERID
  uint32_t printareasCount;  // CAPS_PRINTAREAS, entries of 4 bytes
  void* printareas;
  // Six scalars follow, from 408 to 431.
  int32_t paperrotation;  // CAPS_PAPERROTATION
  int32_t actionmerge;  // CAPS_ACTIONMERGE
  int32_t actionproof;  // CAPS_ACTIONPROOF
  int32_t actionsecurity;  // CAPS_ACTIONSECURITY
  int32_t actionstored;  // CAPS_ACTIONSTORED
  int32_t actionoverlay;  // CAPS_ACTIONOVERLAY
  // After the six scalars ending at 432, this count is 8-aligned and so is paired with a padding
  // word.
  uint32_t resolutionsCount;  // CAPS_RESOLUTIONS, entries of 4 bytes
  uint32_t resolutionsPadding;
  void* resolutions;
  // planeuse at 448 shifts the markpapertypes count to 452 and its pointer to 456.
  int32_t planeuse;  // CAPS_PLANEUSE
  uint32_t markpapertypesCount;  // CAPS_MARKPAPERTYPES, entries of 4 bytes
  void* markpapertypes;
  // Scalar for id 57, the last id of the unbroken run 1 to 57. The next rows jump to 66 and 67,
  // and ids 58, 59 and 68 have no field in the record.
  int32_t apifunction4;  // CAPS_APIFUNCTION4
  // Field order follows the table, not the id order: id 66 precedes ids 60 and 61 here. The record
  // therefore cannot be indexed by arithmetic on the id, and lookups go through FindAllCapsField.
  uint32_t stapleoptionsCount;  // CAPS_STAPLEOPTIONS, entries of 4 bytes
  void* stapleoptions;
  // Count at 480, 8-aligned after the stapleoptions pointer, so a padding word comes before the
  // pointer at 488.
  uint32_t punchoptionsCount;  // CAPS_PUNCHOPTIONS, entries of 4 bytes
  uint32_t punchoptionsPadding;
  void* punchoptions;
  // adjustmode is id 60 and adjustobject is id 257. In the table, ids above 256 are interleaved
  // with the lower ones rather than gathered at the end.
  int32_t adjustmode;  // CAPS_ADJUSTMODE
  int32_t adjustobject;  // CAPS_ADJUSTOBJECT
  // Count at 504, after the two scalars ending there, then padding up to the pointer at 512.
  uint32_t colormodesCount;  // CAPS_COLORMODES, entries of 4 bytes
  uint32_t colormodesPadding;
  void* colormodes;
  // From 520 to 567 there are twelve scalar fields in four groups of three. In the table, each
  // group is a low id (62 to 65) followed by two ids from 258 to 265.
  int32_t brightness;  // CAPS_BRIGHTNESS
  int32_t maxbrightness;  // CAPS_MAXBRIGHTNESS
  int32_t minbrightness;  // CAPS_MINBRIGHTNESS
  int32_t contrast;  // CAPS_CONTRAST
  int32_t maxcontrast;  // CAPS_MAXCONTRAST
  int32_t mincontrast;  // CAPS_MINCONTRAST
  int32_t saturation;  // CAPS_SATURATION
  int32_t maxsaturation;  // CAPS_MAXSATURATION
  int32_t minsaturation;  // CAPS_MINSATURATION
  int32_t colorbalance;  // CAPS_COLORBALANCE
  int32_t maxcolorbalance;  // CAPS_MAXCOLORBALANCE
  int32_t mincolorbalance;  // CAPS_MINCOLORBALANCE
  // The count at 568 is 8-aligned after the twelve scalars, so the padding word puts the pointer
  // at 576.
  uint32_t printmacrosCount;  // CAPS_PRINTMACROS, entries of 4 bytes
  uint32_t printmacrosPadding;
  void* printmacros;
  // Four value and name lists run from 568 to 631, each taking 16 bytes of count, padding and
  // pointer.
  uint32_t printmacronamesCount;  // CAPS_PRINTMACRONAMES, entries of 64 bytes
  uint32_t printmacronamesPadding;
  void* printmacronames;
  uint32_t balancemacrosCount;  // CAPS_BALANCEMACROS, entries of 4 bytes
  uint32_t balancemacrosPadding;
  void* balancemacros;
  uint32_t balancemacronamesCount;  // CAPS_BALANCEMACRONAMES, entries of 64 bytes
  uint32_t balancemacronamesPadding;
  void* balancemacronames;
  // This scalar at 632 shifts the following count to 636 and its pointer to 640. So
  // userprintmacros needs no padding word, while userprintmacronames, whose count is at 648, does.
  int32_t usermacro;  // CAPS_USERMACRO
  uint32_t userprintmacrosCount;  // CAPS_USERPRINTMACROS, entries of 4 bytes
  void* userprintmacros;
  // Count at 648, padding, pointer at 656.
  uint32_t userprintmacronamesCount;  // CAPS_USERPRINTMACRONAMES, entries of 64 bytes
  uint32_t userprintmacronamesPadding;
  void* userprintmacronames;
  // Id 69 appears here, after ids up to 272, another place where record order is not id order.
  int32_t a4fit;  // CAPS_A4FIT
  int32_t ecocolor;  // CAPS_ECOCOLOR
  int32_t tonersave;  // CAPS_TONERSAVE
  // Count at 676 after three scalars, pointer at 680.
  uint32_t tonersavevaluesCount;  // CAPS_TONERSAVEVALUES, entries of 4 bytes
  void* tonersavevalues;
  // Five scalars follow, from 688 to 707.
  int32_t colorrevision;  // CAPS_COLORREVISION
  int32_t headerfooter;  // CAPS_HEADERFOOTER
  int32_t emfspool;  // CAPS_EMFSPOOL
  int32_t imageprint;  // CAPS_IMAGEPRINT
  int32_t command;  // CAPS_COMMAND
  // Count at 708, pointer at 712.
  uint32_t foldtypesCount;  // CAPS_FOLDTYPES, entries of 4 bytes
  void* foldtypes;
  int32_t separationcycle;  // CAPS_SEPARATIONCYCLE
  // Count at 724 and pointer at 728, with no padding.
  uint32_t watermark2planeCount;  // CAPS_WATERMARK2PLANE, entries of 4 bytes
  void* watermark2plane;
  int32_t watermarkorder;  // CAPS_WATERMARKORDER
  int32_t headerfooterorder;  // CAPS_HEADERFOOTERORDER
  int32_t jobcomplete;  // CAPS_JOBCOMPLETE
  int32_t joberror;  // CAPS_JOBERROR
  int32_t authentication;  // CAPS_AUTHENTICATION
  int32_t jobpasswordlength;  // CAPS_JOBPASSWORDLENGTH
  int32_t colormatching;  // CAPS_COLORMATCHING
  // Seven scalars from 736 to 763 put this count at 764 and the pointer at 768. The next list
  // starts at 776 and needs a padding word.
  uint32_t icmtypesCount;  // CAPS_ICMTYPES, entries of 4 bytes
  void* icmtypes;
  uint32_t icmintentsCount;  // CAPS_ICMINTENTS, entries of 4 bytes
  uint32_t icmintentsPadding;
  void* icmintents;
  // Count at 792, padding, pointer at 800.
  uint32_t icmintentnamesCount;  // CAPS_ICMINTENTNAMES, entries of 64 bytes
  uint32_t icmintentnamesPadding;
  void* icmintentnames;
  // printerside at 808 shifts the next count to 812 and its pointer to 816.
  int32_t printerside;  // CAPS_PRINTERSIDE
  uint32_t colormatchingmodesCount;  // CAPS_COLORMATCHINGMODES, entries of 4 bytes
  void* colormatchingmodes;
  // Count at 824, padding, pointer at 832.
  uint32_t colormatchingmodenamesCount;  // CAPS_COLORMATCHINGMODENAMES, entries of 64 bytes
  uint32_t colormatchingmodenamesPadding;
  void* colormatchingmodenames;
  // Ids 85 and 86 come before id 84 (copyprotect) in both the record and the table.
  uint32_t presetsCount;  // CAPS_PRESETS, entries of 4 bytes
  uint32_t presetsPadding;
  void* presets;
  uint32_t presetnamesCount;  // CAPS_PRESETNAMES, entries of 64 bytes
  uint32_t presetnamesPadding;
  void* presetnames;
  // Six scalars from 872 to 895 (ids 84 and 87 to 91) leave the authmodes count 8-aligned at 896,
  // so padding puts its pointer at 904.
  int32_t copyprotect;  // CAPS_COPYPROTECT
  int32_t preview;  // CAPS_PREVIEW
  int32_t manualtrayorientation;  // CAPS_MANUALTRAYORIENTATION
  int32_t authenticationmode;  // CAPS_AUTHENTICATIONMODE
  int32_t usernamelength;  // CAPS_USERNAMELENGTH
  int32_t passwordlength;  // CAPS_PASSWORDLENGTH
  uint32_t authmodesCount;  // CAPS_AUTHMODES, entries of 4 bytes
  uint32_t authmodesPadding;
  void* authmodes;
  // The count at 912 directly follows the authmodes pointer, so it is padded; the pointer is at
  // 920.
  uint32_t loadsharemodesCount;  // CAPS_LOADSHAREMODES, entries of 4 bytes
  uint32_t loadsharemodesPadding;
  void* loadsharemodes;
  // Nine scalars from 928 to 963 put the duplextypes count at 964, with its pointer at 968.
  int32_t indexrotation;  // CAPS_INDEXROTATION
  int32_t trayinfo;  // CAPS_TRAYINFO
  int32_t backcover;  // CAPS_BACKCOVER
  int32_t reversecover;  // CAPS_REVERSECOVER
  int32_t insertmediatype;  // CAPS_INSERTMEDIATYPE
  int32_t chapter;  // CAPS_CHAPTER
  int32_t chaptermax;  // CAPS_CHAPTERMAX
  int32_t nuplayout;  // CAPS_NUPLAYOUT
  int32_t booklayout;  // CAPS_BOOKLAYOUT
  uint32_t duplextypesCount;  // CAPS_DUPLEXTYPES, entries of 4 bytes
  void* duplextypes;
  // From 976 to 1039, four lists of 16 bytes each, all padded.
  uint32_t duplexoptionsCount;  // CAPS_DUPLEXOPTIONS, entries of 4 bytes
  uint32_t duplexoptionsPadding;
  void* duplexoptions;
  uint32_t nuptypesCount;  // CAPS_NUPTYPES, entries of 4 bytes
  uint32_t nuptypesPadding;
  void* nuptypes;
  uint32_t nupkindtypesCount;  // CAPS_NUPKINDTYPES, entries of 4 bytes
  uint32_t nupkindtypesPadding;
  void* nupkindtypes;
  uint32_t colorvaluesCount;  // CAPS_COLORVALUES, entries of 4 bytes
  uint32_t colorvaluesPadding;
  void* colorvalues;
  // This scalar at 1040 shifts the count to 1044 and the pointer to 1048.
  int32_t edgecorner;  // CAPS_EDGECORNER
  uint32_t cornerpositionsCount;  // CAPS_CORNERPOSITIONS, entries of 4 bytes
  void* cornerpositions;
  // Fourteen scalars follow, from 1056 to 1111, before the 32-bit pairs.
  int32_t marginoverlap;  // CAPS_MARGINOVERLAP
  int32_t crops;  // CAPS_CROPS
  int32_t creepmargin;  // CAPS_CREEPMARGIN
  int32_t maxcreepinside;  // CAPS_MAXCREEPINSIDE
  int32_t mincreepinside;  // CAPS_MINCREEPINSIDE
  int32_t maxcreepoutside;  // CAPS_MAXCREEPOUTSIDE
  int32_t mincreepoutside;  // CAPS_MINCREEPOUTSIDE
  int32_t paperface;  // CAPS_PAPERFACE
  int32_t pageseparation;  // CAPS_PAGESEPARATION
  int32_t nearstandard;  // CAPS_NEARSTANDARD
  int32_t reducefont;  // CAPS_REDUCEFONT
  int32_t actionpause;  // CAPS_ACTIONPAUSE
  int32_t actionsave;  // CAPS_ACTIONSAVE
  int32_t actionprintandsave;  // CAPS_ACTIONPRINTANDSAVE
  // Id 124's pair uses 32-bit values: entryBytes 4 puts the width at 1112 and the length at 1116.
  // These are fields separate from the 16-bit extents of ids 13 and 14.
  int32_t maxextentlongWidth;  // CAPS_MAXEXTENTLONG
  int32_t maxextentlongLength;
  // The pair of id 125 is at 1120 and 1124.
  int32_t minextentlongWidth;  // CAPS_MINEXTENTLONG
  int32_t minextentlongLength;
  int32_t folding;  // CAPS_FOLDING
  // Entries of 260 bytes are the largest in the record, so a count of 2 needs a 520-byte array.
  // The count is at 1132 after folding at 1128, and the pointer is at 1136.
  uint32_t mediatypenameslongCount;  // CAPS_MEDIATYPENAMESLONG, entries of 260 bytes
  void* mediatypenameslong;
  // perfectbind at 1144 puts bodyprintsCount at 1148 and its pointer at 1152.
  int32_t perfectbind;  // CAPS_PERFECTBIND
  uint32_t bodyprintsCount;  // CAPS_BODYPRINTS, entries of 4 bytes
  void* bodyprints;
  // This count starts 8-aligned at 1160 and needs padding up to the pointer at 1168, which ends at
  // 1176.
  uint32_t perfectbindtraysCount;  // CAPS_PERFECTBINDTRAYS, entries of 4 bytes
  uint32_t perfectbindtraysPadding;
  void* perfectbindtrays;
  // Fourteen scalars for ids 131 to 144, from 1176 to 1231. Each sits at 1176 plus 4 times (id
  // minus 131); for id 140 that is 1176 plus 36, so 1212.
  int32_t caps131;  // capability 131
  int32_t caps132;  // capability 132
  int32_t caps133;  // capability 133
  int32_t caps134;  // capability 134
  int32_t caps135;  // capability 135
  int32_t caps136;  // capability 136
  int32_t caps137;  // capability 137
  int32_t caps138;  // capability 138
  int32_t caps139;  // capability 139
  int32_t caps140;  // capability 140
  int32_t caps141;  // capability 141
  int32_t caps142;  // capability 142
  int32_t caps143;  // capability 143
  // Last field, ending at 1232, a multiple of 8. The struct therefore needs no tail padding, and
  // its size equals the end of this field.
  int32_t caps144;  // capability 144
};
// Pins the whole size: caps144 at 1228 plus 4 bytes. Adding or widening a field without updating
// the offsets below fails here first.
static_assert(sizeof(AllCapsRecord) == 1232);
static_assert(offsetof(AllCapsRecord, supportBitmap) == 0);
// Holds only with 8-byte pointers; a build with 4-byte pointers would put settingsfile at 4 and
// stop compiling.
static_assert(offsetof(AllCapsRecord, settingsfile) == 8);
static_assert(offsetof(AllCapsRecord, papersourcesCount) == 12);
// 16, not 20: no padding word exists before this pointer because the count ends on an 8-byte
// boundary.
static_assert(offsetof(AllCapsRecord, papersources) == 16);
static_assert(offsetof(AllCapsRecord, papersourcenamesCount) == 24);
// The padding words' offsets are asserted too, so each named gap must stay exactly where alignment
// would put it.
static_assert(offsetof(AllCapsRecord, papersourcenamesPadding) == 28);
static_assert(offsetof(AllCapsRecord, papersourcenames) == 32);
static_assert(offsetof(AllCapsRecord, mediatypesCount) == 40);
static_assert(offsetof(AllCapsRecord, mediatypesPadding) == 44);
static_assert(offsetof(AllCapsRecord, mediatypes) == 48);
static_assert(offsetof(AllCapsRecord, mediatypenamesCount) == 56);
static_assert(offsetof(AllCapsRecord, mediatypenamesPadding) == 60);
static_assert(offsetof(AllCapsRecord, mediatypenames) == 64);
static_assert(offsetof(AllCapsRecord, outputtraysCount) == 72);
static_assert(offsetof(AllCapsRecord, outputtraysPadding) == 76);
static_assert(offsetof(AllCapsRecord, outputtrays) == 80);
static_assert(offsetof(AllCapsRecord, outputtraynamesCount) == 88);
static_assert(offsetof(AllCapsRecord, outputtraynamesPadding) == 92);
static_assert(offsetof(AllCapsRecord, outputtraynames) == 96);
// color at 104 follows the outputtraynames pointer, which ends at 104.
static_assert(offsetof(AllCapsRecord, color) == 104);
static_assert(offsetof(AllCapsRecord, orientation) == 108);
static_assert(offsetof(AllCapsRecord, papersCount) == 112);
static_assert(offsetof(AllCapsRecord, papersPadding) == 116);
static_assert(offsetof(AllCapsRecord, papers) == 120);
static_assert(offsetof(AllCapsRecord, papernamesCount) == 128);
static_assert(offsetof(AllCapsRecord, papernamesPadding) == 132);
static_assert(offsetof(AllCapsRecord, papernames) == 136);
static_assert(offsetof(AllCapsRecord, papersizesCount) == 144);
static_assert(offsetof(AllCapsRecord, papersizesPadding) == 148);
static_assert(offsetof(AllCapsRecord, papersizes) == 152);
// The four u16 extent values sit at 160, 162, 164 and 166 with no gaps.
static_assert(offsetof(AllCapsRecord, maxextentWidth) == 160);
static_assert(offsetof(AllCapsRecord, maxextentLength) == 162);
static_assert(offsetof(AllCapsRecord, minextentWidth) == 164);
static_assert(offsetof(AllCapsRecord, minextentLength) == 166);
static_assert(offsetof(AllCapsRecord, outputpapersCount) == 168);
static_assert(offsetof(AllCapsRecord, outputpapersPadding) == 172);
static_assert(offsetof(AllCapsRecord, outputpapers) == 176);
static_assert(offsetof(AllCapsRecord, outputpapernamesCount) == 184);
static_assert(offsetof(AllCapsRecord, outputpapernamesPadding) == 188);
static_assert(offsetof(AllCapsRecord, outputpapernames) == 192);
static_assert(offsetof(AllCapsRecord, maxcopies) == 200);
// 204, not 208: there is no padding before this count because maxcopies ends at 204.
static_assert(offsetof(AllCapsRecord, jobtypesCount) == 204);
static_assert(offsetof(AllCapsRecord, jobtypes) == 208);
static_assert(offsetof(AllCapsRecord, scale) == 216);
// The int16 pairs start at 220, right after scale at 216.
static_assert(offsetof(AllCapsRecord, maxscaleHorizontal) == 220);
static_assert(offsetof(AllCapsRecord, maxscaleVertical) == 222);
static_assert(offsetof(AllCapsRecord, minscaleHorizontal) == 224);
static_assert(offsetof(AllCapsRecord, minscaleVertical) == 226);
static_assert(offsetof(AllCapsRecord, cover) == 228);
static_assert(offsetof(AllCapsRecord, mark) == 232);
static_assert(offsetof(AllCapsRecord, nup) == 236);
static_assert(offsetof(AllCapsRecord, duplex) == 240);
static_assert(offsetof(AllCapsRecord, maxmarginodd) == 244);
static_assert(offsetof(AllCapsRecord, minmarginodd) == 248);
static_assert(offsetof(AllCapsRecord, maxmargineven) == 252);
static_assert(offsetof(AllCapsRecord, minmargineven) == 256);
static_assert(offsetof(AllCapsRecord, watermarkkindsCount) == 260);
static_assert(offsetof(AllCapsRecord, watermarkkinds) == 264);
static_assert(offsetof(AllCapsRecord, watermark) == 272);
static_assert(offsetof(AllCapsRecord, watermarksCount) == 276);
static_assert(offsetof(AllCapsRecord, watermarks) == 280);
static_assert(offsetof(AllCapsRecord, watermarknamesCount) == 288);
static_assert(offsetof(AllCapsRecord, watermarknamesPadding) == 292);
static_assert(offsetof(AllCapsRecord, watermarknames) == 296);
static_assert(offsetof(AllCapsRecord, shift) == 304);
static_assert(offsetof(AllCapsRecord, maxshiftx) == 308);
static_assert(offsetof(AllCapsRecord, minshiftx) == 312);
static_assert(offsetof(AllCapsRecord, maxshifty) == 316);
static_assert(offsetof(AllCapsRecord, minshifty) == 320);
static_assert(offsetof(AllCapsRecord, sorttypesCount) == 324);
static_assert(offsetof(AllCapsRecord, sorttypes) == 328);
static_assert(offsetof(AllCapsRecord, stapletypesCount) == 336);
static_assert(offsetof(AllCapsRecord, stapletypesPadding) == 340);
static_assert(offsetof(AllCapsRecord, stapletypes) == 344);
static_assert(offsetof(AllCapsRecord, punchtypesCount) == 352);
static_assert(offsetof(AllCapsRecord, punchtypesPadding) == 356);
static_assert(offsetof(AllCapsRecord, punchtypes) == 360);
static_assert(offsetof(AllCapsRecord, outputdirection) == 368);
static_assert(offsetof(AllCapsRecord, outputorderly) == 372);
static_assert(offsetof(AllCapsRecord, whitepaper) == 376);
static_assert(offsetof(AllCapsRecord, emulationsCount) == 380);
static_assert(offsetof(AllCapsRecord, emulations) == 384);
static_assert(offsetof(AllCapsRecord, userid) == 392);
static_assert(offsetof(AllCapsRecord, printareasCount) == 396);
static_assert(offsetof(AllCapsRecord, printareas) == 400);
static_assert(offsetof(AllCapsRecord, paperrotation) == 408);
static_assert(offsetof(AllCapsRecord, actionmerge) == 412);
static_assert(offsetof(AllCapsRecord, actionproof) == 416);
static_assert(offsetof(AllCapsRecord, actionsecurity) == 420);
static_assert(offsetof(AllCapsRecord, actionstored) == 424);
static_assert(offsetof(AllCapsRecord, actionoverlay) == 428);
static_assert(offsetof(AllCapsRecord, resolutionsCount) == 432);
static_assert(offsetof(AllCapsRecord, resolutionsPadding) == 436);
static_assert(offsetof(AllCapsRecord, resolutions) == 440);
static_assert(offsetof(AllCapsRecord, planeuse) == 448);
static_assert(offsetof(AllCapsRecord, markpapertypesCount) == 452);
static_assert(offsetof(AllCapsRecord, markpapertypes) == 456);
static_assert(offsetof(AllCapsRecord, apifunction4) == 464);
static_assert(offsetof(AllCapsRecord, stapleoptionsCount) == 468);
static_assert(offsetof(AllCapsRecord, stapleoptions) == 472);
static_assert(offsetof(AllCapsRecord, punchoptionsCount) == 480);
static_assert(offsetof(AllCapsRecord, punchoptionsPadding) == 484);
static_assert(offsetof(AllCapsRecord, punchoptions) == 488);
static_assert(offsetof(AllCapsRecord, adjustmode) == 496);
static_assert(offsetof(AllCapsRecord, adjustobject) == 500);
static_assert(offsetof(AllCapsRecord, colormodesCount) == 504);
static_assert(offsetof(AllCapsRecord, colormodesPadding) == 508);
static_assert(offsetof(AllCapsRecord, colormodes) == 512);
// The twelve-scalar block starts at 520, where the colormodes pointer ends.
static_assert(offsetof(AllCapsRecord, brightness) == 520);
static_assert(offsetof(AllCapsRecord, maxbrightness) == 524);
static_assert(offsetof(AllCapsRecord, minbrightness) == 528);
static_assert(offsetof(AllCapsRecord, contrast) == 532);
static_assert(offsetof(AllCapsRecord, maxcontrast) == 536);
static_assert(offsetof(AllCapsRecord, mincontrast) == 540);
static_assert(offsetof(AllCapsRecord, saturation) == 544);
static_assert(offsetof(AllCapsRecord, maxsaturation) == 548);
static_assert(offsetof(AllCapsRecord, minsaturation) == 552);
static_assert(offsetof(AllCapsRecord, colorbalance) == 556);
static_assert(offsetof(AllCapsRecord, maxcolorbalance) == 560);
static_assert(offsetof(AllCapsRecord, mincolorbalance) == 564);
static_assert(offsetof(AllCapsRecord, printmacrosCount) == 568);
static_assert(offsetof(AllCapsRecord, printmacrosPadding) == 572);
static_assert(offsetof(AllCapsRecord, printmacros) == 576);
static_assert(offsetof(AllCapsRecord, printmacronamesCount) == 584);
static_assert(offsetof(AllCapsRecord, printmacronamesPadding) == 588);
static_assert(offsetof(AllCapsRecord, printmacronames) == 592);
static_assert(offsetof(AllCapsRecord, balancemacrosCount) == 600);
static_assert(offsetof(AllCapsRecord, balancemacrosPadding) == 604);
static_assert(offsetof(AllCapsRecord, balancemacros) == 608);
static_assert(offsetof(AllCapsRecord, balancemacronamesCount) == 616);
static_assert(offsetof(AllCapsRecord, balancemacronamesPadding) == 620);
static_assert(offsetof(AllCapsRecord, balancemacronames) == 624);
// usermacro at 632 is what moves the next count off the 8-byte grid to 636.
static_assert(offsetof(AllCapsRecord, usermacro) == 632);
static_assert(offsetof(AllCapsRecord, userprintmacrosCount) == 636);
static_assert(offsetof(AllCapsRecord, userprintmacros) == 640);
static_assert(offsetof(AllCapsRecord, userprintmacronamesCount) == 648);
static_assert(offsetof(AllCapsRecord, userprintmacronamesPadding) == 652);
static_assert(offsetof(AllCapsRecord, userprintmacronames) == 656);
static_assert(offsetof(AllCapsRecord, a4fit) == 664);
static_assert(offsetof(AllCapsRecord, ecocolor) == 668);
static_assert(offsetof(AllCapsRecord, tonersave) == 672);
static_assert(offsetof(AllCapsRecord, tonersavevaluesCount) == 676);
static_assert(offsetof(AllCapsRecord, tonersavevalues) == 680);
static_assert(offsetof(AllCapsRecord, colorrevision) == 688);
static_assert(offsetof(AllCapsRecord, headerfooter) == 692);
static_assert(offsetof(AllCapsRecord, emfspool) == 696);
static_assert(offsetof(AllCapsRecord, imageprint) == 700);
static_assert(offsetof(AllCapsRecord, command) == 704);
static_assert(offsetof(AllCapsRecord, foldtypesCount) == 708);
static_assert(offsetof(AllCapsRecord, foldtypes) == 712);
static_assert(offsetof(AllCapsRecord, separationcycle) == 720);
static_assert(offsetof(AllCapsRecord, watermark2planeCount) == 724);
static_assert(offsetof(AllCapsRecord, watermark2plane) == 728);
static_assert(offsetof(AllCapsRecord, watermarkorder) == 736);
static_assert(offsetof(AllCapsRecord, headerfooterorder) == 740);
static_assert(offsetof(AllCapsRecord, jobcomplete) == 744);
static_assert(offsetof(AllCapsRecord, joberror) == 748);
static_assert(offsetof(AllCapsRecord, authentication) == 752);
static_assert(offsetof(AllCapsRecord, jobpasswordlength) == 756);
static_assert(offsetof(AllCapsRecord, colormatching) == 760);
static_assert(offsetof(AllCapsRecord, icmtypesCount) == 764);
static_assert(offsetof(AllCapsRecord, icmtypes) == 768);
static_assert(offsetof(AllCapsRecord, icmintentsCount) == 776);
static_assert(offsetof(AllCapsRecord, icmintentsPadding) == 780);
static_assert(offsetof(AllCapsRecord, icmintents) == 784);
static_assert(offsetof(AllCapsRecord, icmintentnamesCount) == 792);
static_assert(offsetof(AllCapsRecord, icmintentnamesPadding) == 796);
static_assert(offsetof(AllCapsRecord, icmintentnames) == 800);
static_assert(offsetof(AllCapsRecord, printerside) == 808);
static_assert(offsetof(AllCapsRecord, colormatchingmodesCount) == 812);
static_assert(offsetof(AllCapsRecord, colormatchingmodes) == 816);
static_assert(offsetof(AllCapsRecord, colormatchingmodenamesCount) == 824);
static_assert(offsetof(AllCapsRecord, colormatchingmodenamesPadding) == 828);
static_assert(offsetof(AllCapsRecord, colormatchingmodenames) == 832);
static_assert(offsetof(AllCapsRecord, presetsCount) == 840);
static_assert(offsetof(AllCapsRecord, presetsPadding) == 844);
static_assert(offsetof(AllCapsRecord, presets) == 848);
static_assert(offsetof(AllCapsRecord, presetnamesCount) == 856);
static_assert(offsetof(AllCapsRecord, presetnamesPadding) == 860);
static_assert(offsetof(AllCapsRecord, presetnames) == 864);
static_assert(offsetof(AllCapsRecord, copyprotect) == 872);
static_assert(offsetof(AllCapsRecord, preview) == 876);
static_assert(offsetof(AllCapsRecord, manualtrayorientation) == 880);
static_assert(offsetof(AllCapsRecord, authenticationmode) == 884);
static_assert(offsetof(AllCapsRecord, usernamelength) == 888);
static_assert(offsetof(AllCapsRecord, passwordlength) == 892);
static_assert(offsetof(AllCapsRecord, authmodesCount) == 896);
static_assert(offsetof(AllCapsRecord, authmodesPadding) == 900);
static_assert(offsetof(AllCapsRecord, authmodes) == 904);
static_assert(offsetof(AllCapsRecord, loadsharemodesCount) == 912);
static_assert(offsetof(AllCapsRecord, loadsharemodesPadding) == 916);
static_assert(offsetof(AllCapsRecord, loadsharemodes) == 920);
static_assert(offsetof(AllCapsRecord, indexrotation) == 928);
static_assert(offsetof(AllCapsRecord, trayinfo) == 932);
static_assert(offsetof(AllCapsRecord, backcover) == 936);
static_assert(offsetof(AllCapsRecord, reversecover) == 940);
static_assert(offsetof(AllCapsRecord, insertmediatype) == 944);
static_assert(offsetof(AllCapsRecord, chapter) == 948);
static_assert(offsetof(AllCapsRecord, chaptermax) == 952);
static_assert(offsetof(AllCapsRecord, nuplayout) == 956);
static_assert(offsetof(AllCapsRecord, booklayout) == 960);
static_assert(offsetof(AllCapsRecord, duplextypesCount) == 964);
static_assert(offsetof(AllCapsRecord, duplextypes) == 968);
static_assert(offsetof(AllCapsRecord, duplexoptionsCount) == 976);
static_assert(offsetof(AllCapsRecord, duplexoptionsPadding) == 980);
static_assert(offsetof(AllCapsRecord, duplexoptions) == 984);
static_assert(offsetof(AllCapsRecord, nuptypesCount) == 992);
static_assert(offsetof(AllCapsRecord, nuptypesPadding) == 996);
static_assert(offsetof(AllCapsRecord, nuptypes) == 1000);
static_assert(offsetof(AllCapsRecord, nupkindtypesCount) == 1008);
static_assert(offsetof(AllCapsRecord, nupkindtypesPadding) == 1012);
static_assert(offsetof(AllCapsRecord, nupkindtypes) == 1016);
static_assert(offsetof(AllCapsRecord, colorvaluesCount) == 1024);
static_assert(offsetof(AllCapsRecord, colorvaluesPadding) == 1028);
static_assert(offsetof(AllCapsRecord, colorvalues) == 1032);
// edgecorner at 1040 starts the last run of mixed scalars and lists.
static_assert(offsetof(AllCapsRecord, edgecorner) == 1040);
static_assert(offsetof(AllCapsRecord, cornerpositionsCount) == 1044);
static_assert(offsetof(AllCapsRecord, cornerpositions) == 1048);
static_assert(offsetof(AllCapsRecord, marginoverlap) == 1056);
static_assert(offsetof(AllCapsRecord, crops) == 1060);
static_assert(offsetof(AllCapsRecord, creepmargin) == 1064);
static_assert(offsetof(AllCapsRecord, maxcreepinside) == 1068);
static_assert(offsetof(AllCapsRecord, mincreepinside) == 1072);
static_assert(offsetof(AllCapsRecord, maxcreepoutside) == 1076);
static_assert(offsetof(AllCapsRecord, mincreepoutside) == 1080);
static_assert(offsetof(AllCapsRecord, paperface) == 1084);
static_assert(offsetof(AllCapsRecord, pageseparation) == 1088);
static_assert(offsetof(AllCapsRecord, nearstandard) == 1092);
static_assert(offsetof(AllCapsRecord, reducefont) == 1096);
static_assert(offsetof(AllCapsRecord, actionpause) == 1100);
static_assert(offsetof(AllCapsRecord, actionsave) == 1104);
static_assert(offsetof(AllCapsRecord, actionprintandsave) == 1108);
// The 32-bit pairs start at 1112, right after actionprintandsave.
static_assert(offsetof(AllCapsRecord, maxextentlongWidth) == 1112);
static_assert(offsetof(AllCapsRecord, maxextentlongLength) == 1116);
static_assert(offsetof(AllCapsRecord, minextentlongWidth) == 1120);
static_assert(offsetof(AllCapsRecord, minextentlongLength) == 1124);
static_assert(offsetof(AllCapsRecord, folding) == 1128);
// 1132 and 1136: the 260-byte list needs no padding because folding ends at 1132.
static_assert(offsetof(AllCapsRecord, mediatypenameslongCount) == 1132);
static_assert(offsetof(AllCapsRecord, mediatypenameslong) == 1136);
static_assert(offsetof(AllCapsRecord, perfectbind) == 1144);
static_assert(offsetof(AllCapsRecord, bodyprintsCount) == 1148);
static_assert(offsetof(AllCapsRecord, bodyprints) == 1152);
static_assert(offsetof(AllCapsRecord, perfectbindtraysCount) == 1160);
static_assert(offsetof(AllCapsRecord, perfectbindtraysPadding) == 1164);
static_assert(offsetof(AllCapsRecord, perfectbindtrays) == 1168);
// The trailing scalars run in 4-byte steps from 1176, which is 8-aligned because the
// perfectbindtrays pointer ends there.
static_assert(offsetof(AllCapsRecord, caps131) == 1176);
static_assert(offsetof(AllCapsRecord, caps132) == 1180);
static_assert(offsetof(AllCapsRecord, caps133) == 1184);
static_assert(offsetof(AllCapsRecord, caps134) == 1188);
static_assert(offsetof(AllCapsRecord, caps135) == 1192);
static_assert(offsetof(AllCapsRecord, caps136) == 1196);
static_assert(offsetof(AllCapsRecord, caps137) == 1200);
static_assert(offsetof(AllCapsRecord, caps138) == 1204);
static_assert(offsetof(AllCapsRecord, caps139) == 1208);
static_assert(offsetof(AllCapsRecord, caps140) == 1212);
static_assert(offsetof(AllCapsRecord, caps141) == 1216);
static_assert(offsetof(AllCapsRecord, caps142) == 1220);
static_assert(offsetof(AllCapsRecord, caps143) == 1224);
// 1228 plus 4 gives the 1232 asserted for the size above.
static_assert(offsetof(AllCapsRecord, caps144) == 1228);

// Kinds of the record's fields.
constexpr uint8_t kAllCapsScalar = 0;  // i32 answer
// The second value sits at offset plus entryBytes: id 13 gives 160 and 162, and id 124 gives 1112
// and 1116. Pair rows keep entriesOffset at 0.
constexpr uint8_t kAllCapsPair = 1;    // two values of `entryBytes` each
// The array is count times entryBytes bytes. The count is read at offset and the pointer at
// entriesOffset, which for every list row is 4 or 8 bytes after the count, depending on whether a
// padding word sits between them.
constexpr uint8_t kAllCapsList = 2;    // u32 count and pointer to entries of `entryBytes`

// One capability's field in the record.
struct AllCapsField {
  // The value FindAllCapsField compares. Each id in the table occurs once, so the first match is
  // the only match.
  uint32_t capsId;
  // One of the three kind constants above; it decides whether entriesOffset and entryBytes mean
  // anything.
  uint8_t kind;
  // uint16_t is enough, since the largest offset is 1228. A constant offsetof value above 65535
  // would be a narrowing error in the table's braces, not a silent wrap.
  uint16_t offset;         // the answer, the pair or the list's count
  // 0 for scalars and pairs. Offset 0 is also supportBitmap's offset, so a reader must check kind
  // before treating this as a list pointer.
  uint16_t entriesOffset;  // the list's pointer (lists only)
  // Scalar rows hold 0, their size being fixed at 4 by the kind. Pairs hold 2 or 4, and lists hold
  // 4, 8, 24, 64 or 260.
  uint16_t entryBytes;     // size of a pair value or a list entry
};

// Capability fields of the record (the support bitmap copy at offset 0
// aside) and list fields among them.
constexpr size_t kAllCapsFieldCount = 167;
// Checked against the table by the static_assert after CountAllCapsLists. The other 115 rows are
// 109 scalars and 6 pairs (ids 13, 14, 20, 21, 124 and 125).
constexpr size_t kAllCapsListCount = 52;

// The capability fields in record order.
inline constexpr AllCapsField kAllCapsFields[] = {
    {1, kAllCapsScalar, offsetof(AllCapsRecord, settingsfile), 0, 0},
    {2, kAllCapsList, offsetof(AllCapsRecord, papersourcesCount), offsetof(AllCapsRecord, papersources), 4},
    {3, kAllCapsList, offsetof(AllCapsRecord, papersourcenamesCount), offsetof(AllCapsRecord, papersourcenames), 24},
    {4, kAllCapsList, offsetof(AllCapsRecord, mediatypesCount), offsetof(AllCapsRecord, mediatypes), 4},
    {5, kAllCapsList, offsetof(AllCapsRecord, mediatypenamesCount), offsetof(AllCapsRecord, mediatypenames), 64},
    {6, kAllCapsList, offsetof(AllCapsRecord, outputtraysCount), offsetof(AllCapsRecord, outputtrays), 4},
    {7, kAllCapsList, offsetof(AllCapsRecord, outputtraynamesCount), offsetof(AllCapsRecord, outputtraynames), 64},
    {8, kAllCapsScalar, offsetof(AllCapsRecord, color), 0, 0},
    {9, kAllCapsScalar, offsetof(AllCapsRecord, orientation), 0, 0},
    {10, kAllCapsList, offsetof(AllCapsRecord, papersCount), offsetof(AllCapsRecord, papers), 4},
    {11, kAllCapsList, offsetof(AllCapsRecord, papernamesCount), offsetof(AllCapsRecord, papernames), 64},
    {12, kAllCapsList, offsetof(AllCapsRecord, papersizesCount), offsetof(AllCapsRecord, papersizes), 8},
    {13, kAllCapsPair, offsetof(AllCapsRecord, maxextentWidth), 0, 2},
    {14, kAllCapsPair, offsetof(AllCapsRecord, minextentWidth), 0, 2},
    {15, kAllCapsList, offsetof(AllCapsRecord, outputpapersCount), offsetof(AllCapsRecord, outputpapers), 4},
    {16, kAllCapsList, offsetof(AllCapsRecord, outputpapernamesCount), offsetof(AllCapsRecord, outputpapernames), 64},
    {17, kAllCapsScalar, offsetof(AllCapsRecord, maxcopies), 0, 0},
    {18, kAllCapsList, offsetof(AllCapsRecord, jobtypesCount), offsetof(AllCapsRecord, jobtypes), 4},
    {19, kAllCapsScalar, offsetof(AllCapsRecord, scale), 0, 0},
    {20, kAllCapsPair, offsetof(AllCapsRecord, maxscaleHorizontal), 0, 2},
    {21, kAllCapsPair, offsetof(AllCapsRecord, minscaleHorizontal), 0, 2},
    {22, kAllCapsScalar, offsetof(AllCapsRecord, cover), 0, 0},
    {23, kAllCapsScalar, offsetof(AllCapsRecord, mark), 0, 0},
    {24, kAllCapsScalar, offsetof(AllCapsRecord, nup), 0, 0},
    {25, kAllCapsScalar, offsetof(AllCapsRecord, duplex), 0, 0},
    {26, kAllCapsScalar, offsetof(AllCapsRecord, maxmarginodd), 0, 0},
    {27, kAllCapsScalar, offsetof(AllCapsRecord, minmarginodd), 0, 0},
    {28, kAllCapsScalar, offsetof(AllCapsRecord, maxmargineven), 0, 0},
    {29, kAllCapsScalar, offsetof(AllCapsRecord, minmargineven), 0, 0},
    {30, kAllCapsList, offsetof(AllCapsRecord, watermarkkindsCount), offsetof(AllCapsRecord, watermarkkinds), 4},
    {31, kAllCapsScalar, offsetof(AllCapsRecord, watermark), 0, 0},
    {32, kAllCapsList, offsetof(AllCapsRecord, watermarksCount), offsetof(AllCapsRecord, watermarks), 4},
    {33, kAllCapsList, offsetof(AllCapsRecord, watermarknamesCount), offsetof(AllCapsRecord, watermarknames), 64},
    {34, kAllCapsScalar, offsetof(AllCapsRecord, shift), 0, 0},
    {35, kAllCapsScalar, offsetof(AllCapsRecord, maxshiftx), 0, 0},
    {36, kAllCapsScalar, offsetof(AllCapsRecord, minshiftx), 0, 0},
    {37, kAllCapsScalar, offsetof(AllCapsRecord, maxshifty), 0, 0},
    {38, kAllCapsScalar, offsetof(AllCapsRecord, minshifty), 0, 0},
    {39, kAllCapsList, offsetof(AllCapsRecord, sorttypesCount), offsetof(AllCapsRecord, sorttypes), 4},
    {40, kAllCapsList, offsetof(AllCapsRecord, stapletypesCount), offsetof(AllCapsRecord, stapletypes), 4},
    {41, kAllCapsList, offsetof(AllCapsRecord, punchtypesCount), offsetof(AllCapsRecord, punchtypes), 4},
    {42, kAllCapsScalar, offsetof(AllCapsRecord, outputdirection), 0, 0},
    {43, kAllCapsScalar, offsetof(AllCapsRecord, outputorderly), 0, 0},
    {44, kAllCapsScalar, offsetof(AllCapsRecord, whitepaper), 0, 0},
    {45, kAllCapsList, offsetof(AllCapsRecord, emulationsCount), offsetof(AllCapsRecord, emulations), 4},
    {46, kAllCapsScalar, offsetof(AllCapsRecord, userid), 0, 0},
    {47, kAllCapsList, offsetof(AllCapsRecord, printareasCount), offsetof(AllCapsRecord, printareas), 4},
    {48, kAllCapsScalar, offsetof(AllCapsRecord, paperrotation), 0, 0},
    {49, kAllCapsScalar, offsetof(AllCapsRecord, actionmerge), 0, 0},
    {50, kAllCapsScalar, offsetof(AllCapsRecord, actionproof), 0, 0},
    {51, kAllCapsScalar, offsetof(AllCapsRecord, actionsecurity), 0, 0},
    {52, kAllCapsScalar, offsetof(AllCapsRecord, actionstored), 0, 0},
    {53, kAllCapsScalar, offsetof(AllCapsRecord, actionoverlay), 0, 0},
    {54, kAllCapsList, offsetof(AllCapsRecord, resolutionsCount), offsetof(AllCapsRecord, resolutions), 4},
    {55, kAllCapsScalar, offsetof(AllCapsRecord, planeuse), 0, 0},
    {56, kAllCapsList, offsetof(AllCapsRecord, markpapertypesCount), offsetof(AllCapsRecord, markpapertypes), 4},
    {57, kAllCapsScalar, offsetof(AllCapsRecord, apifunction4), 0, 0},
    {66, kAllCapsList, offsetof(AllCapsRecord, stapleoptionsCount), offsetof(AllCapsRecord, stapleoptions), 4},
    {67, kAllCapsList, offsetof(AllCapsRecord, punchoptionsCount), offsetof(AllCapsRecord, punchoptions), 4},
    {60, kAllCapsScalar, offsetof(AllCapsRecord, adjustmode), 0, 0},
    {257, kAllCapsScalar, offsetof(AllCapsRecord, adjustobject), 0, 0},
    {61, kAllCapsList, offsetof(AllCapsRecord, colormodesCount), offsetof(AllCapsRecord, colormodes), 4},
    {62, kAllCapsScalar, offsetof(AllCapsRecord, brightness), 0, 0},
    {258, kAllCapsScalar, offsetof(AllCapsRecord, maxbrightness), 0, 0},
    {259, kAllCapsScalar, offsetof(AllCapsRecord, minbrightness), 0, 0},
    {63, kAllCapsScalar, offsetof(AllCapsRecord, contrast), 0, 0},
    {260, kAllCapsScalar, offsetof(AllCapsRecord, maxcontrast), 0, 0},
    {261, kAllCapsScalar, offsetof(AllCapsRecord, mincontrast), 0, 0},
    {64, kAllCapsScalar, offsetof(AllCapsRecord, saturation), 0, 0},
    {262, kAllCapsScalar, offsetof(AllCapsRecord, maxsaturation), 0, 0},
    {263, kAllCapsScalar, offsetof(AllCapsRecord, minsaturation), 0, 0},
    {65, kAllCapsScalar, offsetof(AllCapsRecord, colorbalance), 0, 0},
    {264, kAllCapsScalar, offsetof(AllCapsRecord, maxcolorbalance), 0, 0},
    {265, kAllCapsScalar, offsetof(AllCapsRecord, mincolorbalance), 0, 0},
    {266, kAllCapsList, offsetof(AllCapsRecord, printmacrosCount), offsetof(AllCapsRecord, printmacros), 4},
    {267, kAllCapsList, offsetof(AllCapsRecord, printmacronamesCount), offsetof(AllCapsRecord, printmacronames), 64},
    {268, kAllCapsList, offsetof(AllCapsRecord, balancemacrosCount), offsetof(AllCapsRecord, balancemacros), 4},
    {269, kAllCapsList, offsetof(AllCapsRecord, balancemacronamesCount), offsetof(AllCapsRecord, balancemacronames), 64},
    {270, kAllCapsScalar, offsetof(AllCapsRecord, usermacro), 0, 0},
    {271, kAllCapsList, offsetof(AllCapsRecord, userprintmacrosCount), offsetof(AllCapsRecord, userprintmacros), 4},
    {272, kAllCapsList, offsetof(AllCapsRecord, userprintmacronamesCount), offsetof(AllCapsRecord, userprintmacronames), 64},
    {69, kAllCapsScalar, offsetof(AllCapsRecord, a4fit), 0, 0},
    {273, kAllCapsScalar, offsetof(AllCapsRecord, ecocolor), 0, 0},
    {274, kAllCapsScalar, offsetof(AllCapsRecord, tonersave), 0, 0},
    {275, kAllCapsList, offsetof(AllCapsRecord, tonersavevaluesCount), offsetof(AllCapsRecord, tonersavevalues), 4},
    {70, kAllCapsScalar, offsetof(AllCapsRecord, colorrevision), 0, 0},
    {71, kAllCapsScalar, offsetof(AllCapsRecord, headerfooter), 0, 0},
    {72, kAllCapsScalar, offsetof(AllCapsRecord, emfspool), 0, 0},
    {73, kAllCapsScalar, offsetof(AllCapsRecord, imageprint), 0, 0},
    {74, kAllCapsScalar, offsetof(AllCapsRecord, command), 0, 0},
    {75, kAllCapsList, offsetof(AllCapsRecord, foldtypesCount), offsetof(AllCapsRecord, foldtypes), 4},
    {76, kAllCapsScalar, offsetof(AllCapsRecord, separationcycle), 0, 0},
    {77, kAllCapsList, offsetof(AllCapsRecord, watermark2planeCount), offsetof(AllCapsRecord, watermark2plane), 4},
    {78, kAllCapsScalar, offsetof(AllCapsRecord, watermarkorder), 0, 0},
    {79, kAllCapsScalar, offsetof(AllCapsRecord, headerfooterorder), 0, 0},
    {80, kAllCapsScalar, offsetof(AllCapsRecord, jobcomplete), 0, 0},
    {81, kAllCapsScalar, offsetof(AllCapsRecord, joberror), 0, 0},
    {82, kAllCapsScalar, offsetof(AllCapsRecord, authentication), 0, 0},
    {83, kAllCapsScalar, offsetof(AllCapsRecord, jobpasswordlength), 0, 0},
    {276, kAllCapsScalar, offsetof(AllCapsRecord, colormatching), 0, 0},
    {277, kAllCapsList, offsetof(AllCapsRecord, icmtypesCount), offsetof(AllCapsRecord, icmtypes), 4},
    {278, kAllCapsList, offsetof(AllCapsRecord, icmintentsCount), offsetof(AllCapsRecord, icmintents), 4},
    {279, kAllCapsList, offsetof(AllCapsRecord, icmintentnamesCount), offsetof(AllCapsRecord, icmintentnames), 64},
    {280, kAllCapsScalar, offsetof(AllCapsRecord, printerside), 0, 0},
    {281, kAllCapsList, offsetof(AllCapsRecord, colormatchingmodesCount), offsetof(AllCapsRecord, colormatchingmodes), 4},
    {282, kAllCapsList, offsetof(AllCapsRecord, colormatchingmodenamesCount), offsetof(AllCapsRecord, colormatchingmodenames), 64},
    {85, kAllCapsList, offsetof(AllCapsRecord, presetsCount), offsetof(AllCapsRecord, presets), 4},
    {86, kAllCapsList, offsetof(AllCapsRecord, presetnamesCount), offsetof(AllCapsRecord, presetnames), 64},
    {84, kAllCapsScalar, offsetof(AllCapsRecord, copyprotect), 0, 0},
    {87, kAllCapsScalar, offsetof(AllCapsRecord, preview), 0, 0},
    {88, kAllCapsScalar, offsetof(AllCapsRecord, manualtrayorientation), 0, 0},
    {89, kAllCapsScalar, offsetof(AllCapsRecord, authenticationmode), 0, 0},
    {90, kAllCapsScalar, offsetof(AllCapsRecord, usernamelength), 0, 0},
    {91, kAllCapsScalar, offsetof(AllCapsRecord, passwordlength), 0, 0},
    {92, kAllCapsList, offsetof(AllCapsRecord, authmodesCount), offsetof(AllCapsRecord, authmodes), 4},
    {93, kAllCapsList, offsetof(AllCapsRecord, loadsharemodesCount), offsetof(AllCapsRecord, loadsharemodes), 4},
    {94, kAllCapsScalar, offsetof(AllCapsRecord, indexrotation), 0, 0},
    {95, kAllCapsScalar, offsetof(AllCapsRecord, trayinfo), 0, 0},
    {96, kAllCapsScalar, offsetof(AllCapsRecord, backcover), 0, 0},
    {97, kAllCapsScalar, offsetof(AllCapsRecord, reversecover), 0, 0},
    {98, kAllCapsScalar, offsetof(AllCapsRecord, insertmediatype), 0, 0},
    {99, kAllCapsScalar, offsetof(AllCapsRecord, chapter), 0, 0},
    {100, kAllCapsScalar, offsetof(AllCapsRecord, chaptermax), 0, 0},
    {101, kAllCapsScalar, offsetof(AllCapsRecord, nuplayout), 0, 0},
    {102, kAllCapsScalar, offsetof(AllCapsRecord, booklayout), 0, 0},
    {103, kAllCapsList, offsetof(AllCapsRecord, duplextypesCount), offsetof(AllCapsRecord, duplextypes), 4},
    {104, kAllCapsList, offsetof(AllCapsRecord, duplexoptionsCount), offsetof(AllCapsRecord, duplexoptions), 4},
    {105, kAllCapsList, offsetof(AllCapsRecord, nuptypesCount), offsetof(AllCapsRecord, nuptypes), 4},
    {106, kAllCapsList, offsetof(AllCapsRecord, nupkindtypesCount), offsetof(AllCapsRecord, nupkindtypes), 4},
    {107, kAllCapsList, offsetof(AllCapsRecord, colorvaluesCount), offsetof(AllCapsRecord, colorvalues), 4},
    {108, kAllCapsScalar, offsetof(AllCapsRecord, edgecorner), 0, 0},
    {109, kAllCapsList, offsetof(AllCapsRecord, cornerpositionsCount), offsetof(AllCapsRecord, cornerpositions), 4},
    {110, kAllCapsScalar, offsetof(AllCapsRecord, marginoverlap), 0, 0},
    {111, kAllCapsScalar, offsetof(AllCapsRecord, crops), 0, 0},
    {112, kAllCapsScalar, offsetof(AllCapsRecord, creepmargin), 0, 0},
    {113, kAllCapsScalar, offsetof(AllCapsRecord, maxcreepinside), 0, 0},
    {114, kAllCapsScalar, offsetof(AllCapsRecord, mincreepinside), 0, 0},
    {115, kAllCapsScalar, offsetof(AllCapsRecord, maxcreepoutside), 0, 0},
    {116, kAllCapsScalar, offsetof(AllCapsRecord, mincreepoutside), 0, 0},
    {117, kAllCapsScalar, offsetof(AllCapsRecord, paperface), 0, 0},
    {118, kAllCapsScalar, offsetof(AllCapsRecord, pageseparation), 0, 0},
    {119, kAllCapsScalar, offsetof(AllCapsRecord, nearstandard), 0, 0},
    {120, kAllCapsScalar, offsetof(AllCapsRecord, reducefont), 0, 0},
    {121, kAllCapsScalar, offsetof(AllCapsRecord, actionpause), 0, 0},
    {122, kAllCapsScalar, offsetof(AllCapsRecord, actionsave), 0, 0},
    {123, kAllCapsScalar, offsetof(AllCapsRecord, actionprintandsave), 0, 0},
    {124, kAllCapsPair, offsetof(AllCapsRecord, maxextentlongWidth), 0, 4},
    {125, kAllCapsPair, offsetof(AllCapsRecord, minextentlongWidth), 0, 4},
    {126, kAllCapsScalar, offsetof(AllCapsRecord, folding), 0, 0},
    {127, kAllCapsList, offsetof(AllCapsRecord, mediatypenameslongCount), offsetof(AllCapsRecord, mediatypenameslong), 260},
    {128, kAllCapsScalar, offsetof(AllCapsRecord, perfectbind), 0, 0},
    {129, kAllCapsList, offsetof(AllCapsRecord, bodyprintsCount), offsetof(AllCapsRecord, bodyprints), 4},
    {130, kAllCapsList, offsetof(AllCapsRecord, perfectbindtraysCount), offsetof(AllCapsRecord, perfectbindtrays), 4},
    {131, kAllCapsScalar, offsetof(AllCapsRecord, caps131), 0, 0},
    {132, kAllCapsScalar, offsetof(AllCapsRecord, caps132), 0, 0},
    {133, kAllCapsScalar, offsetof(AllCapsRecord, caps133), 0, 0},
    {134, kAllCapsScalar, offsetof(AllCapsRecord, caps134), 0, 0},
    {135, kAllCapsScalar, offsetof(AllCapsRecord, caps135), 0, 0},
    {136, kAllCapsScalar, offsetof(AllCapsRecord, caps136), 0, 0},
    {137, kAllCapsScalar, offsetof(AllCapsRecord, caps137), 0, 0},
    {138, kAllCapsScalar, offsetof(AllCapsRecord, caps138), 0, 0},
    {139, kAllCapsScalar, offsetof(AllCapsRecord, caps139), 0, 0},
    {140, kAllCapsScalar, offsetof(AllCapsRecord, caps140), 0, 0},
    {141, kAllCapsScalar, offsetof(AllCapsRecord, caps141), 0, 0},
    {142, kAllCapsScalar, offsetof(AllCapsRecord, caps142), 0, 0},
    {143, kAllCapsScalar, offsetof(AllCapsRecord, caps143), 0, 0},
    {144, kAllCapsScalar, offsetof(AllCapsRecord, caps144), 0, 0},
};
// Adding or removing a table row without changing kAllCapsFieldCount stops compilation here.
static_assert(std::size(kAllCapsFields) == kAllCapsFieldCount);

// Runs at compile time over the table, so the stated list count cannot drift from the rows' kinds.
constexpr size_t CountAllCapsLists() {
  size_t lists = 0;
  for (const AllCapsField& field : kAllCapsFields) lists += field.kind == kAllCapsList ? 1 : 0;
  return lists;
}
// If a row's kind changes to or from list, this fails until kAllCapsListCount is updated.
static_assert(CountAllCapsLists() == kAllCapsListCount);

// The field of `capsId`, or null when the record has none.
constexpr const AllCapsField* FindAllCapsField(uint32_t capsId) {
  // Linear scan of 167 rows. The table is in record order, not id order (66 and 67 come before 60,
  // and 257 sits between 60 and 61), so a binary search over it would give wrong results.
  for (const AllCapsField& field : kAllCapsFields) {
    // Returns the address of the row inside the static table, which stays valid for the whole
    // program; nothing is copied.
    if (field.capsId == capsId) return &field;
  }
  // Reached for ids with no row, for example 0, 58, 59, 68, 145 to 256, or anything above 282.
  return nullptr;
}

// A capability call on a handle, as TPLXDrvGetCaps answers it
// (GetHandleCaps).
using AllCapsCall = int32_t (*)(uint32_t handle, uint32_t capsId, void* buffer);

// Builds the record of a live handle through GetHandleCaps: its address
// (below 2 GB, so always positive) or 0 on failure (last error 100 unless
// the record itself could not be allocated). The caller owns the record
// and gives it back with FreeAllCapabilities.
int32_t GetAllCapabilities(uint32_t handle);
// GetAllCapabilities with every capability asked through `call`.
int32_t CollectAllCapabilities(uint32_t handle, AllCapsCall call);
// Frees a record that GetAllCapabilities handed out and every array it
// points to: 1, also for null; -1 and nothing freed for any other value.
int32_t FreeAllCapabilities(void* record);
