// The values that a PJL command allows under the current settings, read
// from the PJL variable table: the value-list service of the constraint
// interfaces that the settings library uses, and the term-list conditions
// it rests on.
#pragma once

#include <cstdint>

#include "rules/pjl_option_table.h"

struct SettingsContext;

// Results of ListCommandValues.
constexpr int kCommandValuesCopied = 0;
constexpr int kCommandValuesTooSmall = 1;
constexpr int kCommandValuesNoMemory = -1;

// 1 when the term list holds against the current item values (an empty
// list holds): terms joined by the AND flag form a conjunction, the OR flag
// separates alternatives, the end flag closes a clause; clauses are ANDed.
int CheckCommandConditions(SettingsContext* context, const PjlTermList& terms);

// The first row of the table with the item and of kind command; null when
// there is none.
const PjlOptionRow* FindCommandRow(const PjlOptionTable* table, uint16_t item);

// The values the item's command allows (fallback rows included): `found`
// receives their number (0 when the item has no command row, the row has
// no values or none holds; the result is then 0). With a buffer of at
// least `capacity` >= found values they are copied and 0 is returned; a
// null buffer or a smaller capacity gives 1; -1 when the working array
// cannot be allocated. The settings are not changed.
int ListCommandValues(SettingsContext* context, uint16_t item, int capacity, uint32_t* buffer, int* found);
// The same on the given table (tests give their own).
int ListCommandValuesIn(const PjlOptionTable* table, SettingsContext* context, uint16_t item, int capacity,
                        uint32_t* buffer, int* found);

// The answer of CollectCommandValues when its working array cannot be
// allocated.
constexpr int kCollectValuesNoMemory = 255;

// As ListCommandValues, with the fallback rows left out when
// `leaveOutFallback` is non-zero, and 255 in place of -1 when memory runs
// out.
int CollectCommandValues(SettingsContext* context, uint16_t item, int capacity, uint32_t* buffer, int* found,
                         int leaveOutFallback);
int CollectCommandValuesIn(const PjlOptionTable* table, SettingsContext* context, uint16_t item, int capacity,
                           uint32_t* buffer, int* found, int leaveOutFallback);

// The texts of the values the item's command or option row offers now
// (fallback rows included, no locked value): NUL-separated, closed by one
// more NUL. `needed` receives their bytes (0 when the item has no such row,
// the row no values or none is offered, and 0 is returned). A null buffer
// or one smaller than needed gives 1; -1 when the working array cannot be
// allocated; else the texts are copied and 0 is returned.
int ListCommandValueTexts(SettingsContext* context, uint16_t item, int size, char* buffer, int* needed);
int ListCommandValueTextsIn(const PjlOptionTable* table, SettingsContext* context, uint16_t item, int size,
                            char* buffer, int* needed);

// True when the sort-type command (item 119) allows a value other than
// the single value 0: false without a command row, without values, when
// only 0 is allowed or when memory runs out.
bool HasSortTypeChoices(SettingsContext* context);
bool HasSortTypeChoicesIn(const PjlOptionTable* table, SettingsContext* context);
