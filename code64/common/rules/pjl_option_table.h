// The PJL variable table: the 49 job settings that the Exc interface
// speaks as "@PJL SET" lines, each with its setting item, its kinds, its
// value rows with their conditions and side settings. Shared read-only by
// every DLL; the value-list service (command_values.h) reads it.
#pragma once

#include <cstdint>

// Term flags: how a term joins the next one when read as a condition.
constexpr uint32_t kPjlTermOr = 0;      // ends an alternative of the clause
constexpr uint32_t kPjlTermEndClause = 1;
constexpr uint32_t kPjlTermAnd = 2;     // ANDed with the next term

// Row flags.
constexpr uint32_t kPjlFromValueList = 0x1;
constexpr uint32_t kPjlFromDescription = 0x2;
constexpr uint32_t kPjlSpecial = 0x10000;
constexpr uint32_t kPjlSpecialForceFeed = 0x100;
constexpr uint32_t kPjlSpecialPunch = 0x200;
constexpr uint32_t kPjlSpecialPunchHole = 0x400;
constexpr uint32_t kPjlSpecialBinding = 0x800;
constexpr uint32_t kPjlSpecialBooklet = 0x1000;

// Row kinds.
constexpr uint32_t kPjlKindCommand = 0x1;
constexpr uint32_t kPjlKindOption = 0x2;
constexpr uint32_t kPjlKindPrinterValue = 0x4;

// Value types.
constexpr uint32_t kPjlTypeList = 1;
constexpr uint32_t kPjlTypeNumber = 8;
constexpr uint32_t kPjlTypeString = 16;

// Value-row flags.
constexpr uint32_t kPjlValueFallback = 0x1;
constexpr uint32_t kPjlValueOnlyWithCondition = 0x10;
constexpr uint32_t kPjlValueNeverOffered = 0x100;

// Handle-only positions of the Exc handle beyond the setting items.
constexpr uint16_t kPjlPositionPunchHole = 744;
constexpr uint16_t kPjlPositionBooklet = 745;

// One term: as a condition it holds when the item's current value equals
// the value; as a setting it gives the item that value.
struct PjlTerm {
  uint32_t flags;
  uint16_t item;
  uint32_t value;
};

struct PjlTermList {
  const PjlTerm* terms;
  uint16_t count;
};

// A further "@PJL SET" line written after a value's own line.
struct PjlExtraLine {
  const char* name;
  const char* value;
};

struct PjlExtraLineList {
  const PjlExtraLine* lines;
  uint16_t count;
};

struct PjlValueRow {
  uint32_t flags;
  uint32_t value;
  const char* text;
  const char* name;
  PjlTermList sideSettings;
  PjlTermList condition;
  PjlExtraLineList extraLines;
};

struct PjlValueList {
  uint16_t count;
  const PjlValueRow* rows;
};

// The numeric record of a number row: range and scale factors come from
// the item's description node; the condition says when it is offered.
struct PjlNumberRecord {
  int32_t highest;
  int32_t lowest;
  uint32_t factor1;
  uint32_t factor2;
  PjlTermList condition;
};

struct PjlOptionRow {
  uint16_t item;
  uint16_t subKey;
  uint32_t flags;
  uint32_t kinds;
  uint32_t valueType;
  const char* name;
  PjlTermList linkedSettings;
  PjlValueList values;
  PjlNumberRecord number;
  PjlTermList rowCondition;
};

struct PjlOptionTable {
  const PjlOptionRow* rows;
  uint16_t count;
};

// One row of the locked-value overrides: while the lock item is set, the
// command of the item allows only the value of the locked-value item.
struct LockedValueOverride {
  uint16_t item;
  uint16_t lockItem;
  uint16_t lockedValueItem;
};

// Number of rows of the PJL variable table and of the override table.
constexpr uint16_t kPjlOptionRowCount = 49;
constexpr uint16_t kLockedValueOverrideCount = 8;

// The PJL variable table of this library; static, never null.
const PjlOptionTable* GetPjlOptionTable();
// The locked-value override rows; `count` receives their number.
const LockedValueOverride* GetLockedValueOverrides(int* count);
// The texts of the FORCEFEED variable by feed case (0 "SEF", 1 "LEF",
// 2 "ALL"); null for another case.
const char* GetForceFeedText(int feedCase);

// Special-variable tables: {kind, base value} rows of the punch-hole kinds
// (7 rows) and the booklet kinds (3 rows); `count` receives their number.
struct PjlKindBase {
  uint16_t kind;
  uint16_t base;
};
const PjlKindBase* GetPunchHoleKinds(int* count);
const PjlKindBase* GetBookletKinds(int* count);
