// Allowed values of a PJL command under the current settings.
#include "rules/command_values.h"

#include <cstring>

#include "context/library_memory.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "context/model_functions.h"
#include "system/lock_bits.h"

namespace {

// Model function under which a locked color value is narrowed to either mono or color before it is
// looked up.
constexpr uint32_t kModelFunctionColorLock = 19;
constexpr uint32_t kColorMono = 1;
constexpr uint32_t kColorColor = 2;

// A term holds only when the item's current value, taken as unsigned, equals the term's value; a
// value of -1 compares as 0xFFFFFFFF.
bool TermHolds(SettingsContext* context, const PjlTerm& term) {
  return static_cast<uint32_t>(GetItemValue(context, term.item)) == term.value;
}

// The locked value of the item's command: true with *value set when an
// override row's lock is on and a value row of the command has its value.
bool FindLockedValue(SettingsContext* context, const PjlOptionRow& row, uint32_t* value) {
  int count = 0;
  // Override rows are tried in table order: the first row for this item whose lock item is
  // non-zero and whose locked value is one of the command's values wins. When the value is not
  // offered, later rows are tried.
  const LockedValueOverride* overrides = GetLockedValueOverrides(&count);
  for (int i = 0; i < count; ++i) {
    const LockedValueOverride& o = overrides[i];
    if (o.item != row.item || GetItemValue(context, o.lockItem) == 0) continue;
    uint32_t locked = static_cast<uint32_t>(GetItemValue(context, o.lockedValueItem));
    // With model function 19, any locked color value other than mono (1) is looked up as color
    // (2); a locked 3 is searched for as 2.
    if (row.item == kItemColor && HasModelFunction(kModelFunctionColorLock) && locked != kColorMono) {
      locked = kColorColor;
    }
    for (uint16_t v = 0; v < row.values.count; ++v) {
      if (row.values.rows[v].value == locked) {
        *value = locked;
        return true;
      }
    }
  }
  return false;
}

// Whether an N-up administrator lock narrows the NUP rows, and to which
// first side setting (0 for every row but OFF).
struct NupFit {
  bool active = false;
  bool allKinds = false;
  uint32_t kind = 0;
};

NupFit GetNupFit(SettingsContext* context, const PjlOptionRow& row) {
  NupFit fit;
  // The fit is active only for the N-up type item under both the admin lock and the N-up lock. Its
  // kind is the current value of kItemLock003Info.
  if (row.item != kItemNupType || !HasAdminLock(context) || !IsNupLocked(context)) return fit;
  fit.active = true;
  fit.allKinds = IsNupKindAllLocked(context) != 0;
  fit.kind = static_cast<uint32_t>(GetItemValue(context, kItemLock003Info));
  return fit;
}

bool FitsNupLock(const NupFit& fit, const PjlValueRow& value) {
  if (!fit.active) return true;
  // Under an active fit a row passes when every kind is locked or its first side-setting term
  // equals the locked kind; a row without side settings then passes only when all kinds are
  // locked.
  if (value.flags & kPjlValueFallback) return false;  // OFF is not offered under the lock
  if (fit.allKinds) return true;
  return value.sideSettings.count > 0 && value.sideSettings.terms[0].value == fit.kind;
}

}  // namespace

// Terms are read left to right. An AND-flagged term extends the current conjunction; any other
// flag ORs the conjunction into the clause, and the end flag also ANDs the clause into the result.
// A(AND) B(OR) C(END) gives (A and B) or C. A clause still open at the end is ANDed in, and an
// empty list gives 1.
int CheckCommandConditions(SettingsContext* context, const PjlTermList& terms) {
  bool result = true;
  bool clause = false;
  bool clauseOpen = false;
  bool conjunction = true;
  for (uint16_t i = 0; i < terms.count; ++i) {
    const PjlTerm& term = terms.terms[i];
    // Once the conjunction is false, TermHolds is no longer called for the rest of it.
    conjunction = conjunction && TermHolds(context, term);
    clauseOpen = true;
    // An AND flag on the last term acts like OR, so the final conjunction still reaches the
    // clause.
    if (term.flags == kPjlTermAnd && i + 1 < terms.count) continue;
    clause = clause || conjunction;
    conjunction = true;
    if (term.flags == kPjlTermEndClause) {
      result = result && clause;
      clause = false;
      clauseOpen = false;
    }
  }
  if (clauseOpen) result = result && clause;
  return result ? 1 : 0;
}

const PjlOptionRow* FindCommandRow(const PjlOptionTable* table, uint16_t item) {
  if (table == nullptr) return nullptr;
  for (uint16_t i = 0; i < table->count; ++i) {
    const PjlOptionRow& row = table->rows[i];
    // An option row of the same item is passed over; only the command kind matches here.
    if (row.item == item && (row.kinds & kPjlKindCommand)) return &row;
  }
  return nullptr;
}

namespace {

// The values of the item's command row that hold now, fallback rows left
// out when asked: 0, 1 or -1 as ListCommandValues.
int GatherCommandValues(const PjlOptionTable* table, SettingsContext* context, uint16_t item, int capacity,
                        uint32_t* buffer, int* found, bool leaveOutFallback) {
  if (found != nullptr) *found = 0;
  const PjlOptionRow* row = FindCommandRow(table, item);
  // No row, or a row without values, reports 0 found with result 0, the same result as a
  // successful copy.
  if (row == nullptr || row->values.count == 0) return kCommandValuesCopied;
  // One slot for each value row, the most that can be gathered.
  ScopedMem work(AllocZero(sizeof(uint32_t) * row->values.count));
  auto* values = static_cast<uint32_t*>(work.get());
  if (values == nullptr) return kCommandValuesNoMemory;
  int count = 0;
  uint32_t locked = 0;
  // A locked value replaces the whole list: exactly one value is reported, and the fallback
  // filter, the conditions and the N-up fit are not applied.
  if (FindLockedValue(context, *row, &locked)) {
    values[count++] = locked;
  } else {
    NupFit fit = GetNupFit(context, *row);
    for (uint16_t v = 0; v < row->values.count; ++v) {
      const PjlValueRow& value = row->values.rows[v];
      if (leaveOutFallback && (value.flags & kPjlValueFallback) != 0) continue;
      if (!CheckCommandConditions(context, value.condition) || !FitsNupLock(fit, value)) continue;
      values[count++] = value.value;
    }
  }
  if (found != nullptr) *found = count;
  // Nothing found returns 0 even with a null buffer, so a caller tells the empty case apart by
  // `found`.
  if (count == 0) return kCommandValuesCopied;
  // `found` is already set, so a sizing call with a null buffer learns the count and gets 1.
  if (buffer == nullptr || capacity < count) return kCommandValuesTooSmall;
  std::memcpy(buffer, values, sizeof(uint32_t) * static_cast<size_t>(count));
  return kCommandValuesCopied;
}

}  // namespace

int ListCommandValuesIn(const PjlOptionTable* table, SettingsContext* context, uint16_t item, int capacity,
                        uint32_t* buffer, int* found) {
  return GatherCommandValues(table, context, item, capacity, buffer, found, false);
}

int ListCommandValues(SettingsContext* context, uint16_t item, int capacity, uint32_t* buffer, int* found) {
  return ListCommandValuesIn(GetPjlOptionTable(), context, item, capacity, buffer, found);
}

int CollectCommandValuesIn(const PjlOptionTable* table, SettingsContext* context, uint16_t item, int capacity,
                           uint32_t* buffer, int* found, int leaveOutFallback) {
  int result = GatherCommandValues(table, context, item, capacity, buffer, found, leaveOutFallback != 0);
  // Only the no-memory result is remapped, to 255; results 0 and 1 pass through unchanged.
  return result == kCommandValuesNoMemory ? kCollectValuesNoMemory : result;
}

int CollectCommandValues(SettingsContext* context, uint16_t item, int capacity, uint32_t* buffer, int* found,
                         int leaveOutFallback) {
  return CollectCommandValuesIn(GetPjlOptionTable(), context, item, capacity, buffer, found, leaveOutFallback);
}

int ListCommandValueTextsIn(const PjlOptionTable* table, SettingsContext* context, uint16_t item, int size,
                            char* buffer, int* needed) {
  if (needed != nullptr) *needed = 0;
  const PjlOptionRow* row = nullptr;
  // Unlike FindCommandRow, an option row matches too, and the first row of either kind is taken.
  for (uint16_t i = 0; table != nullptr && i < table->count && row == nullptr; ++i) {
    const PjlOptionRow& candidate = table->rows[i];
    if (candidate.item == item && (candidate.kinds & (kPjlKindCommand | kPjlKindOption))) row = &candidate;
  }
  if (row == nullptr || row->values.count == 0) return kCommandValuesCopied;
  // First pass: the bytes the offered texts take, NULs included.
  NupFit fit = GetNupFit(context, *row);
  size_t total = 0;
  for (uint16_t v = 0; v < row->values.count; ++v) {
    const PjlValueRow& value = row->values.rows[v];
    if (!CheckCommandConditions(context, value.condition) || !FitsNupLock(fit, value)) continue;
    total += std::strlen(value.text) + 1;
  }
  if (total == 0) return kCommandValuesCopied;
  // One more byte for the closing NUL, which AllocZero leaves zero. Texts "ON" and "OFF" give
  // total 3 + 4 = 7 and a length of 8.
  ScopedMem work(AllocZero(total + 1));
  auto* texts = static_cast<char*>(work.get());
  if (texts == nullptr) return kCommandValuesNoMemory;
  size_t at = 0;
  // The second pass repeats the tests of the first in the same order, so it copies exactly the
  // `total` bytes counted.
  for (uint16_t v = 0; v < row->values.count; ++v) {
    const PjlValueRow& value = row->values.rows[v];
    if (!CheckCommandConditions(context, value.condition) || !FitsNupLock(fit, value)) continue;
    size_t length = std::strlen(value.text) + 1;
    std::memcpy(texts + at, value.text, length);
    at += length;
  }
  int length = static_cast<int>(total + 1);
  if (needed != nullptr) *needed = length;
  if (buffer == nullptr || size < length) return kCommandValuesTooSmall;
  std::memcpy(buffer, texts, total + 1);
  return kCommandValuesCopied;
}

int ListCommandValueTexts(SettingsContext* context, uint16_t item, int size, char* buffer, int* needed) {
  return ListCommandValueTextsIn(GetPjlOptionTable(), context, item, size, buffer, needed);
}

bool HasSortTypeChoicesIn(const PjlOptionTable* table, SettingsContext* context) {
  int count = 0;
  // Sizing call: with a null buffer, a non-empty list returns 1 together with its count; 0 means
  // no row, no values or none allowed.
  if (ListCommandValuesIn(table, context, kItemSortType, 0, nullptr, &count) != kCommandValuesTooSmall || count <= 0) {
    return false;
  }
  ScopedMem block(AllocZero(sizeof(uint32_t) * static_cast<size_t>(count)));
  auto* values = static_cast<uint32_t*>(block.get());
  if (values == nullptr) return false;
  int again = 0;
  // The second call fills the array and counts the values again.
  if (ListCommandValuesIn(table, context, kItemSortType, count, values, &again) != kCommandValuesCopied) return false;
  // False only when the single value 0 is allowed; values {0, 2} give true.
  return !(again == 1 && values[0] == 0);
}

bool HasSortTypeChoices(SettingsContext* context) { return HasSortTypeChoicesIn(GetPjlOptionTable(), context); }
