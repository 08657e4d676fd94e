// The PJL variable table, written once: 49 rows in the order the Exc
// interface lists them, with their value lists, conditions and side
// settings.
#include "rules/pjl_option_table.h"

#include <iterator>

namespace {

// Deduces N from the array reference, so the count always matches the array it points at;
// PjlTermList takes the pointer first and the count second.
template <size_t N>
constexpr PjlTermList Terms(const PjlTerm (&terms)[N]) {
  return {terms, static_cast<uint16_t>(N)};
}
// Same deduction as Terms, but PjlValueList takes the count first and the row pointer second, so
// the two helpers keep each aggregate's own field order.
template <size_t N>
constexpr PjlValueList Values(const PjlValueRow (&rows)[N]) {
  return {static_cast<uint16_t>(N), rows};
}

// Empty lists for rows that have no terms, extra lines, values or number record; each pairs a null
// pointer with a count of 0, and kNoNumber also zeroes its four leading fields.
constexpr PjlTermList kNoTerms = {nullptr, 0};
constexpr PjlExtraLineList kNoLines = {nullptr, 0};
constexpr PjlValueList kNoValues = {0, nullptr};
constexpr PjlNumberRecord kNoNumber = {0, 0, 0, 0, {nullptr, 0}};

// Installed-option and finisher items the conditions read.
constexpr uint16_t kBank = 10020;         // xdmSourceOptionTypeBank
constexpr uint16_t kOneStep = 10023;      // xdmSourceOptionType1Step
constexpr uint16_t kOutside = 10047;      // xdmOutputOptionTypeOutside
constexpr uint16_t kUpperBin = 10056;     // xdmOutputOptionTypeUpperBin
constexpr uint16_t kShiftTray = 10065;    // xdmOutputOptionTypeShiftTray
constexpr uint16_t kFin3NoPunch = 10097;  // xdmOutputOption2TypeFIN3NoPunch
constexpr uint16_t kFin4Na2 = 10098;      // xdmOutputOption2TypeFIN4NA2
constexpr uint16_t kFin4Eu = 10099;       // xdmOutputOption2TypeFIN4EU
constexpr uint16_t kFin4Ne = 10100;       // xdmOutputOption2TypeFIN4NE
constexpr uint16_t kFin4NoPunch = 10101;  // xdmOutputOption2TypeFIN4NoPunch

// Short aliases for the first field of a condition term; side-setting terms below put 0 there
// instead.
constexpr uint32_t kOr = kPjlTermOr;
constexpr uint32_t kEnd = kPjlTermEndClause;

// ---- Conditions.
constexpr PjlTerm kIfAnyFinisher[] = {
    {kOr, kFin3NoPunch, 1}, {kOr, kFin4Na2, 1}, {kOr, kFin4Eu, 1}, {kOr, kFin4Ne, 1}, {kEnd, kFin4NoPunch, 1}};
// The five terms of kIfAnyFinisher with a shift-tray term in front, so SHIFT collation is listed
// when either a shift tray or any finisher item is 1.
constexpr PjlTerm kIfShiftOrFinisher[] = {{kOr, kShiftTray, 1}, {kOr, kFin3NoPunch, 1}, {kOr, kFin4Na2, 1},
                                          {kOr, kFin4Eu, 1},    {kOr, kFin4Ne, 1},      {kEnd, kFin4NoPunch, 1}};
// The outside and upper-bin tests are joined by kOr. Five kEnd terms follow that test every
// finisher item kIfAnyFinisher reads, each for 0 rather than 1.
constexpr PjlTerm kIfUpper[] = {{kOr, kOutside, 1},   {kEnd, kUpperBin, 1}, {kEnd, kFin3NoPunch, 0},
                                {kEnd, kFin4NoPunch, 0}, {kEnd, kFin4Ne, 0},   {kEnd, kFin4Eu, 0},
                                {kEnd, kFin4Na2, 0}};
constexpr PjlTerm kIfUpperBin[] = {{kEnd, kUpperBin, 1}};
constexpr PjlTerm kIfOutside[] = {{kEnd, kOutside, 1}};
constexpr PjlTerm kIfBank[] = {{kEnd, kBank, 1}};
constexpr PjlTerm kIfOneStep[] = {{kEnd, kOneStep, 1}};
constexpr PjlTerm kIfEuOrNa2[] = {{kOr, kFin4Eu, 1}, {kEnd, kFin4Na2, 1}};
constexpr PjlTerm kIfNa2[] = {{kEnd, kFin4Na2, 1}};
constexpr PjlTerm kIfEu[] = {{kEnd, kFin4Eu, 1}};
constexpr PjlTerm kIfNe[] = {{kEnd, kFin4Ne, 1}};
constexpr PjlTerm kIfNoPunch[] = {{kEnd, kFin4NoPunch, 1}};
// Item 58 is also the DUPLEX row's item, so rows gated by kIfDuplexOn or kIfDuplexOff depend on
// the value chosen for DUPLEX.
constexpr PjlTerm kIfDuplexOn[] = {{kEnd, 58, 1}};   // xdmFuncSelectDuplex
constexpr PjlTerm kIfDuplexOff[] = {{kEnd, 58, 0}};
// Item 56 is the item the kNup side settings write, and item 87 is the SCALETYPE row. In kIfZoom
// the value 1 is PAPERSCALE, not PAPERDEFSCALE (2), so PAPERSCALEH and PAPERSCALEW hang on that
// one scale choice.
constexpr PjlTerm kIfNupOn[] = {{kEnd, 56, 1}};      // xdmFuncSelectNup
constexpr PjlTerm kIfZoom[] = {{kEnd, 87, 1}};       // xdmScaleType
// Condition of the USERCODE row, which is the only row with its own condition field filled.
constexpr PjlTerm kIfLogCodeUsed[] = {{kEnd, 10002, 1}};  // xdmLogCodeUse

// ---- Side settings.
constexpr PjlTerm kSortOn[] = {{0, 61, 1}};  // xdmFuncSelectSort
// Side settings carry 0 in the first field and pair an item with the value written with the chosen
// value. SORT, ROTATEALL and SHIFT all write sort on, while OFF writes it off.
constexpr PjlTerm kSortOff[] = {{0, 61, 0}};
constexpr PjlTerm kStapleOn[] = {{0, 63, 1}};  // xdmFuncSelectStaple
constexpr PjlTerm kStapleOff[] = {{0, 63, 0}};
constexpr PjlTerm kPunchOn[] = {{0, 62, 1}};  // xdmFuncSelectPunch
constexpr PjlTerm kPunchOff[] = {{0, 62, 0}};
constexpr PjlTerm kScaleOn[] = {{0, 55, 1}};  // xdmFuncSelectScale
constexpr PjlTerm kScaleOff[] = {{0, 55, 0}};
// Each N-up count writes its own value into item 91 (2-up 1, 4-up 2, 9-up 3, 16-up 4) and also
// turns item 56 on, which is the item kIfNupOn tests for NUPENCLOSURE.
constexpr PjlTerm kNup2[] = {{0, 91, 1}, {0, 56, 1}};  // xdmNUPPOSTKind, xdmFuncSelectNup
constexpr PjlTerm kNup4[] = {{0, 91, 2}, {0, 56, 1}};
constexpr PjlTerm kNup9[] = {{0, 91, 3}, {0, 56, 1}};
constexpr PjlTerm kNup16[] = {{0, 91, 4}, {0, 56, 1}};
constexpr PjlTerm kNupOff[] = {{0, 56, 0}};
// Both resolutions write item 176 as 0 and differ only in the value for item 178, 17 for 600 and
// 18 for 1200.
constexpr PjlTerm kRes600[] = {{0, 178, 17}, {0, 176, 0}};  // xdmBalanceMacro, xdmUseUserMacro
constexpr PjlTerm kRes1200[] = {{0, 178, 18}, {0, 176, 0}};

// A plain value row; the variants below add flags, side settings and a
// condition.
constexpr PjlValueRow V(uint32_t value, const char* text, uint32_t flags = 0, PjlTermList sets = kNoTerms,
                        PjlTermList condition = kNoTerms) {
  // The display-text field after the PJL text is always left empty, and the extra-lines list is
  // always kNoLines. The order of arguments is flags, side settings, then condition.
  return {flags, value, text, "", sets, condition, kNoLines};
}
// Builds the same row as V without side settings, taking the condition before the flags, because
// most gated rows need no flags.
constexpr PjlValueRow If(uint32_t value, const char* text, PjlTermList condition, uint32_t flags = 0) {
  return {flags, value, text, "", kNoTerms, condition, kNoLines};
}

// kKindPunch sets both bits: the row is gated by its condition and also carries the never-offered
// flag.
constexpr uint32_t kFallback = kPjlValueFallback;
constexpr uint32_t kOnlyIf = kPjlValueOnlyWithCondition;
constexpr uint32_t kKindPunch = kPjlValueOnlyWithCondition | kPjlValueNeverOffered;

// ---- Value lists.
constexpr PjlValueRow kCollate[] = {
    V(1, "SORT", 0, Terms(kSortOn)),
    V(6, "ROTATEALL", 0, Terms(kSortOn)),
    V(4, "SHIFT", 0, Terms(kSortOn), Terms(kIfShiftOrFinisher)),
    V(0, "OFF", kFallback, Terms(kSortOff)),
};
// MANUAL has kOnlyIf but an empty condition. The other four bins each appear only under their own
// installed-option condition.
constexpr PjlValueRow kOutbin[] = {
    If(2, "UPPER", Terms(kIfUpper)),
    If(13, "INNER", Terms(kIfUpperBin)),
    If(52, "LOWER", Terms(kIfOutside)),
    If(7, "FINISHERSHIFT", Terms(kIfAnyFinisher)),
    V(0, "MANUAL", kOnlyIf),
};
// TRAY3 is listed twice with the same value 2, once under the bank option and once under the
// one-step option. TRAY4 (256) needs the bank.
constexpr PjlValueRow kTray[] = {
    V(7, "ALL"),          V(1, "TRAY1"),  V(3, "TRAY2"), If(2, "TRAY3", Terms(kIfBank)),
    If(2, "TRAY3", Terms(kIfOneStep)), If(256, "TRAY4", Terms(kIfBank)), V(4, "MANUAL"),
};
// Shared by the DUPLEX row. Its values 1 and 0 are what kIfDuplexOn and kIfDuplexOff compare
// against.
constexpr PjlValueRow kOnOff[] = {V(1, "ON"), V(0, "OFF")};
// Every position needs some finisher and writes staple on. OFF is the fallback row and writes
// staple off.
constexpr PjlValueRow kStaple[] = {
    V(65, "TOP2", 0, Terms(kStapleOn), Terms(kIfAnyFinisher)),
    V(67, "LEFT2", 0, Terms(kStapleOn), Terms(kIfAnyFinisher)),
    V(66, "RIGHT2", 0, Terms(kStapleOn), Terms(kIfAnyFinisher)),
    V(50, "LEFTTOP", 0, Terms(kStapleOn), Terms(kIfAnyFinisher)),
    V(49, "RIGHTTOP", 0, Terms(kStapleOn), Terms(kIfAnyFinisher)),
    V(0, "OFF", kFallback, Terms(kStapleOff)),
};
// Four groups of TOP, RIGHT and LEFT, valued 1 to 3, 17 to 19, 33 to 35 and 49 to 51; the PJL text
// repeats across groups. The first group is gated on EU or NA2. The other three are each gated on
// one finisher and flagged kKindPunch.
constexpr PjlValueRow kPunch[] = {
    V(1, "TOP", 0, Terms(kPunchOn), Terms(kIfEuOrNa2)),
    V(2, "RIGHT", 0, Terms(kPunchOn), Terms(kIfEuOrNa2)),
    V(3, "LEFT", 0, Terms(kPunchOn), Terms(kIfEuOrNa2)),
    V(17, "TOP", kKindPunch, Terms(kPunchOn), Terms(kIfNa2)),
    V(18, "RIGHT", kKindPunch, Terms(kPunchOn), Terms(kIfNa2)),
    V(19, "LEFT", kKindPunch, Terms(kPunchOn), Terms(kIfNa2)),
    V(33, "TOP", kKindPunch, Terms(kPunchOn), Terms(kIfNe)),
    V(34, "RIGHT", kKindPunch, Terms(kPunchOn), Terms(kIfNe)),
    V(35, "LEFT", kKindPunch, Terms(kPunchOn), Terms(kIfNe)),
    V(49, "TOP", kKindPunch, Terms(kPunchOn), Terms(kIfNoPunch)),
    V(50, "RIGHT", kKindPunch, Terms(kPunchOn), Terms(kIfNoPunch)),
    V(51, "LEFT", kKindPunch, Terms(kPunchOn), Terms(kIfNoPunch)),
    V(0, "OFF", kFallback, Terms(kPunchOff)),
};
// Uses the same numeric values as the page-size list for the sizes it shares, plus NONE as 0.
constexpr PjlValueRow kTrayPaper[] = {
    V(0, "NONE"),    V(8, "A3"),         V(9, "A4"),   V(11, "A5"),       V(12, "JISB4"),   V(13, "JISB5"),
    V(1, "LETTER"),  V(5, "LEGAL"),      V(3, "LEDGER"), V(7, "EXECUTIVE"), V(514, "FGL"),  V(513, "FOLIO"),
    V(14, "FOOLSCAP"), V(517, "K8"),     V(93, "K16"), V(256, "CUSTOM"),
};
// The page sizes; the manual paper list puts NONE before them, PAPER
// leaves their CUSTOM row out.
#define TPLX_PAGE_SIZES                                                                                        \
  V(8, "A3"), V(9, "A4"), V(11, "A5"), V(70, "A6"), V(12, "JISB4"), V(13, "JISB5"), V(88, "JISB6"),           \
      V(1, "LETTER"), V(5, "LEGAL"), V(6, "HALFLETTER"), V(3, "LEDGER"), V(512, "A3WIDE"), V(7, "EXECUTIVE"), \
      V(514, "FGL"), V(513, "FOLIO"), V(14, "FOOLSCAP"), V(20, "COM10"), V(37, "MONARCH"), V(27, "DL"),       \
      V(31, "C6"), V(28, "C5"), V(517, "K8"), V(93, "K16")
// The same sizes end in CUSTOM at 256 here and in the manual list. PAPER instead offers CUSTOM at
// 448, then ten CUSTOM rows 384 to 393 that carry kOnlyIf with no condition.
constexpr PjlValueRow kPageSize[] = {TPLX_PAGE_SIZES, V(256, "CUSTOM")};
constexpr PjlValueRow kManualPaper[] = {V(0, "NONE"), TPLX_PAGE_SIZES, V(256, "CUSTOM")};
constexpr PjlValueRow kPaper[] = {
    V(1024, "SAME"),           TPLX_PAGE_SIZES,           V(448, "CUSTOM"),          V(384, "CUSTOM", kOnlyIf),
    V(385, "CUSTOM", kOnlyIf), V(386, "CUSTOM", kOnlyIf), V(387, "CUSTOM", kOnlyIf), V(388, "CUSTOM", kOnlyIf),
    V(389, "CUSTOM", kOnlyIf), V(390, "CUSTOM", kOnlyIf), V(391, "CUSTOM", kOnlyIf), V(392, "CUSTOM", kOnlyIf),
    V(393, "CUSTOM", kOnlyIf),
};
#undef TPLX_PAGE_SIZES
// The same words map to different values in the two lists, PORTRAIT 0 and LANDSCAPE 1 for trays
// but 1 and 2 for APLPAGELAYOUT, so the lists cannot be swapped.
constexpr PjlValueRow kTrayOrient[] = {V(0, "PORTRAIT"), V(1, "LANDSCAPE")};
constexpr PjlValueRow kPageLayout[] = {V(1, "PORTRAIT"), V(2, "LANDSCAPE")};
// Shared by the seven tray media rows and the MEDIATYPE command row.
constexpr PjlValueRow kMedia[] = {
    V(300, "PLAINORRECYCLED"), V(301, "AUTO"),        V(1, "PLAIN"),       V(260, "RECYCLED"), V(258, "SPECIAL"),
    V(291, "SPECIAL2"),        V(298, "SPECIAL3"),    V(264, "COLOR"),     V(265, "LETTERHEAD"), V(262, "LABELS"),
    V(257, "THICK"),           V(293, "THICK2"),      V(297, "THICK3"),    V(299, "MIDDLETHICK"), V(271, "THIN"),
    V(276, "ENVELOPE"),        V(3, "GLOSSY"),        V(302, "COATED"),    V(2, "TRANSPARENCY"), V(266, "PREPRINTED"),
    V(268, "BOND"),            V(269, "CARDSTOCK"),
};
// OFF is the fallback and writes scale off. The other two both write scale on.
constexpr PjlValueRow kScaleType[] = {
    V(2, "PAPERDEFSCALE", 0, Terms(kScaleOn)),
    V(1, "PAPERSCALE", 0, Terms(kScaleOn)),
    V(0, "OFF", kFallback, Terms(kScaleOff)),
};
// Every binding needs duplex on. Only 1 to 3 are plainly offered; the 17 to 19 and 20 to 22 groups
// repeat LEFT, RIGHT and TOP under kOnlyIf.
constexpr PjlValueRow kBinding[] = {
    If(3, "LEFT", Terms(kIfDuplexOn)),          If(2, "RIGHT", Terms(kIfDuplexOn)),
    If(1, "TOP", Terms(kIfDuplexOn)),           If(19, "LEFT", Terms(kIfDuplexOn), kOnlyIf),
    If(18, "RIGHT", Terms(kIfDuplexOn), kOnlyIf), If(17, "TOP", Terms(kIfDuplexOn), kOnlyIf),
    If(22, "LEFT", Terms(kIfDuplexOn), kOnlyIf), If(21, "RIGHT", Terms(kIfDuplexOn), kOnlyIf),
    If(20, "TOP", Terms(kIfDuplexOn), kOnlyIf),
};
// Groups start at 1, 33, 65 and 97. Within the 4-, 9- and 16-up groups, P1 to P4 add 0, 4, 1 and
// 5, for example 4IN1P3 is 33 + 1 = 34. The third 2IN1P1 (3) is gated by kOnlyIf.
constexpr PjlValueRow kNup[] = {
    V(1, "2IN1P1", 0, Terms(kNup2)),     V(2, "2IN1P2", 0, Terms(kNup2)),     V(3, "2IN1P1", kOnlyIf, Terms(kNup2)),
    V(33, "4IN1P1", 0, Terms(kNup4)),    V(37, "4IN1P2", 0, Terms(kNup4)),    V(34, "4IN1P3", 0, Terms(kNup4)),
    V(38, "4IN1P4", 0, Terms(kNup4)),    V(65, "9IN1P1", 0, Terms(kNup9)),    V(69, "9IN1P2", 0, Terms(kNup9)),
    V(66, "9IN1P3", 0, Terms(kNup9)),    V(70, "9IN1P4", 0, Terms(kNup9)),    V(97, "16IN1P1", 0, Terms(kNup16)),
    V(101, "16IN1P2", 0, Terms(kNup16)), V(98, "16IN1P3", 0, Terms(kNup16)),  V(102, "16IN1P4", 0, Terms(kNup16)),
    V(0, "OFF", kFallback, Terms(kNupOff)),
};
// Both enclosure values, OFF included, need N-up on.
constexpr PjlValueRow kNupEnclosure[] = {If(1, "CHAINSTITCH", Terms(kIfNupOn)), If(0, "OFF", Terms(kIfNupOn))};
// One list serves all four source and destination resolution rows.
constexpr PjlValueRow kResolution[] = {V(600, "600", 0, Terms(kRes600)), V(1200, "1200", 0, Terms(kRes1200))};
constexpr PjlValueRow kMonoColor[] = {V(1, "MONO"), V(2, "COLOR")};
// The mirror of kBinding, gated on duplex off, and the only list with BOTTOM.
constexpr PjlValueRow kSimplexBinding[] = {
    If(3, "LEFT", Terms(kIfDuplexOff)), If(2, "RIGHT", Terms(kIfDuplexOff)),
    If(1, "TOP", Terms(kIfDuplexOff)),  If(4, "BOTTOM", Terms(kIfDuplexOff)),
};
// Each hole kind is tied to one finisher item, the same item that gates the matching kPunch group.
constexpr PjlValueRow kPunchHole[] = {
    If(1, "JP2", Terms(kIfEu)), If(2, "US2", Terms(kIfNa2)), If(3, "US3", Terms(kIfNa2)),
    If(4, "EU4", Terms(kIfNe)), If(5, "NEU4", Terms(kIfNoPunch)),
};
// OFF has no condition, so BOOKLET always lists it, while both booklet kinds need duplex on.
constexpr PjlValueRow kBooklet[] = {
    If(2, "BOOKLETF", Terms(kIfDuplexOn)), If(1, "BOOKLETC", Terms(kIfDuplexOn)), V(0, "OFF")};

// Short aliases that keep each row of kRows on one line.
constexpr uint32_t kC = kPjlKindCommand;
constexpr uint32_t kO = kPjlKindOption;
constexpr uint32_t kPV = kPjlKindPrinterValue;
constexpr uint32_t kL = kPjlFromValueList;
constexpr uint32_t kD = kPjlFromDescription;
constexpr uint32_t kList = kPjlTypeList;
constexpr uint32_t kNumber = kPjlTypeNumber;

// List rows fill the second field with 0, have no row condition and no number record, and leave
// the trailing terms empty.
constexpr PjlOptionRow ListRow(uint16_t item, uint32_t flags, uint32_t kinds, const char* name, PjlValueList values) {
  return {item, 0, flags, kinds, kList, name, kNoTerms, values, kNoNumber, kNoTerms};
}
// Number rows are always description-sourced commands. Any condition goes into the number record's
// last field, not into the row's own condition field.
constexpr PjlOptionRow NumberRow(uint16_t item, const char* name, PjlTermList condition = kNoTerms) {
  return {item, 0, kD, kC, kNumber, name, kNoTerms, kNoValues, {0, 0, 0, 0, condition}, kNoTerms};
}

// Rows by item id, except FORCEFEED at item 0 with no values, whose text comes from
// GetForceFeedText. PUNCHHOLE and BOOKLET sit at position constants instead of item ids.
constexpr PjlOptionRow kRows[] = {
    ListRow(119, kL, kC | kO, "COLLATE", Values(kCollate)),
    ListRow(53, kL, kC | kO, "OUTBIN", Values(kOutbin)),
    ListRow(13, kL, kC | kO, "TRAY", Values(kTray)),
    ListRow(58, kL, kC | kO, "DUPLEX", Values(kOnOff)),
    ListRow(121, kL, kC | kO, "STAPLE", Values(kStaple)),
    ListRow(120, kL | kPjlSpecial | kPjlSpecialPunch, kC | kO, "PUNCH", Values(kPunch)),
    ListRow(10012, kD, kPV, "MEMORYSIZE", kNoValues),
    {10003, 0, kD, kPV, kPjlTypeString, "USERCODE", Terms(kIfLogCodeUsed), kNoValues, kNoNumber, kNoTerms},
    ListRow(10175, kL, kPV, "TRAYPAPER1", Values(kTrayPaper)),
    ListRow(10176, kL, kPV, "TRAYPAPER2", Values(kTrayPaper)),
    ListRow(10177, kL, kPV, "TRAYPAPER3", Values(kTrayPaper)),
    ListRow(10178, kL, kPV, "TRAYPAPER4", Values(kTrayPaper)),
    ListRow(10202, kL, kPV, "MANUALPAPER", Values(kManualPaper)),
    ListRow(10143, kL, kPV, "TRAYPAPERORIENT1", Values(kTrayOrient)),
    ListRow(10144, kL, kPV, "TRAYPAPERORIENT2", Values(kTrayOrient)),
    ListRow(10145, kL, kPV, "TRAYPAPERORIENT3", Values(kTrayOrient)),
    ListRow(10146, kL, kPV, "TRAYPAPERORIENT4", Values(kTrayOrient)),
    ListRow(10168, kL, kPV, "LCTPAPERORIENT1", Values(kTrayOrient)),
    ListRow(10169, kL, kPV, "LCTPAPERORIENT2", Values(kTrayOrient)),
    ListRow(10170, kL, kPV, "MANUALPAPERORIENT", Values(kTrayOrient)),
    ListRow(10207, kL, kPV, "TRAYPAPERMEDIA1", Values(kMedia)),
    ListRow(10208, kL, kPV, "TRAYPAPERMEDIA2", Values(kMedia)),
    ListRow(10209, kL, kPV, "TRAYPAPERMEDIA3", Values(kMedia)),
    ListRow(10210, kL, kPV, "TRAYPAPERMEDIA4", Values(kMedia)),
    ListRow(10232, kL, kPV, "LCTPAPERMEDIA1", Values(kMedia)),
    ListRow(10233, kL, kPV, "LCTPAPERMEDIA2", Values(kMedia)),
    ListRow(10234, kL, kPV, "MANUALPAPERMEDIA", Values(kMedia)),
    ListRow(8, kL, kC, "APLPAGESIZE", Values(kPageSize)),
    ListRow(7, kL, kC, "APLPAGELAYOUT", Values(kPageLayout)),
    ListRow(46, kL, kC | kO, "PAPER", Values(kPaper)),
    NumberRow(12, "COPIES"),
    ListRow(87, kL, kC, "SCALETYPE", Values(kScaleType)),
    NumberRow(90, "PAPERSCALEH", Terms(kIfZoom)),
    NumberRow(89, "PAPERSCALEW", Terms(kIfZoom)),
    ListRow(94, kL | kPjlSpecial | kPjlSpecialBinding, kC, "BINDING", Values(kBinding)),
    NumberRow(98, "MARGINODD"),
    NumberRow(99, "MARGINEVEN"),
    ListRow(92, kL, kC, "NUP", Values(kNup)),
    ListRow(93, kL, kC, "NUPENCLOSURE", Values(kNupEnclosure)),
    ListRow(54, kL, kC, "MEDIATYPE", Values(kMedia)),
    ListRow(39, kL, kC, "DSTRESOLUTIONH", Values(kResolution)),
    ListRow(38, kL, kC, "DSTRESOLUTIONW", Values(kResolution)),
    ListRow(17, kL, kC, "SRCRESOLUTIONH", Values(kResolution)),
    ListRow(14, kL, kC, "SRCRESOLUTIONW", Values(kResolution)),
    ListRow(15, kL, kC, "COLORSELECT", Values(kMonoColor)),
    ListRow(95, kL, kC, "SIMPLEXBINDING", Values(kSimplexBinding)),
    ListRow(0, kPjlSpecial | kPjlSpecialForceFeed, kC, "FORCEFEED", kNoValues),
    ListRow(kPjlPositionPunchHole, kL | kPjlSpecial | kPjlSpecialPunchHole, kC | kO, "PUNCHHOLE", Values(kPunchHole)),
    ListRow(kPjlPositionBooklet, kL | kPjlSpecial | kPjlSpecialBooklet, kC, "BOOKLET", Values(kBooklet)),
};
// Adding or dropping a row without changing kPjlOptionRowCount stops the build, so kTable's count
// cannot drift from the array.
static_assert(std::size(kRows) == kPjlOptionRowCount);

constexpr PjlOptionTable kTable = {kRows, kPjlOptionRowCount};

// Eight triples. The first fields include the TRAY (13), MEDIATYPE (54), DUPLEX (58) and
// COLORSELECT (15) items, and the second and third fields both rise by one per entry.
constexpr LockedValueOverride kOverrides[] = {
    {13, 10419, 1234}, {54, 10420, 1235}, {91, 10421, 1236}, {0, 10422, 1237},
    {58, 10423, 1238}, {689, 10424, 1239}, {10442, 10425, 1240}, {15, 10426, 1241},
};
static_assert(std::size(kOverrides) == kLockedValueOverrideCount);

// Indexed by the feed case, 0 to 2.
constexpr const char* kForceFeedTexts[] = {"SEF", "LEF", "ALL"};

// Pairs of kind and base. For kinds 1 to 5 the base equals the first value of the kPunch group
// gated like that kind's kPunchHole row, for example kind 4 (NE) gives 33.
constexpr PjlKindBase kPunchHoleKinds[] = {{1, 1}, {2, 1}, {3, 17}, {4, 33}, {5, 49}, {6, 66}, {7, 67}};
// Bases 1, 17 and 20 are the TOP values of the three kBinding groups, for OFF, BOOKLETC and
// BOOKLETF.
constexpr PjlKindBase kBookletKinds[] = {{0, 1}, {1, 17}, {2, 20}};

}  // namespace

// The table is a constexpr in this file, so the pointer stays valid for the program's life.
const PjlOptionTable* GetPjlOptionTable() { return &kTable; }

// The count is written only when a pointer is given; the array is returned either way.
const LockedValueOverride* GetLockedValueOverrides(int* count) {
  if (count != nullptr) *count = kLockedValueOverrideCount;
  return kOverrides;
}

// Out-of-range cases return nullptr, for example 2 gives "ALL" but 3 or -1 give nullptr. The cast
// keeps the comparison signed.
const char* GetForceFeedText(int feedCase) {
  if (feedCase < 0 || feedCase >= static_cast<int>(std::size(kForceFeedTexts))) return nullptr;
  return kForceFeedTexts[feedCase];
}

// Seven pairs; as with the other getters, the count is optional.
const PjlKindBase* GetPunchHoleKinds(int* count) {
  if (count != nullptr) *count = static_cast<int>(std::size(kPunchHoleKinds));
  return kPunchHoleKinds;
}

// Three pairs, one per kBooklet value.
const PjlKindBase* GetBookletKinds(int* count) {
  if (count != nullptr) *count = static_cast<int>(std::size(kBookletKinds));
  return kBookletKinds;
}
