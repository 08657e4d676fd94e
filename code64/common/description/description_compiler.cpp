// Compile state, keyword dispatch, constraint rules and condition
// expressions of the description compiler.
#include "description/description_compiler.h"

#include <cstring>

#include "context/library_memory.h"
#include "description/description_items.h"
#include "description/description_layout.h"
#include "description/word_tables.h"
#include "description/description_query.h"

const DescriptionKeyword kDescKeywords[kDescKeywordCount + 1] = {
    {"FileVersion", ParseFileVersionKeyword},
    {"OpenUI", ParseOpenUIKeyword},
    {"CloseUI", ParseCloseUIKeyword},
    {"NumericValue", ParseNumericValueKeyword},
    {"StringValue", ParseStringValueKeyword},
    {"PageValue", ParsePageValueKeyword},
    {"PageMMValue", ParsePageMMValueKeyword},
    {"SlotPaper", ParseSlotPaperKeyword},
    {"OptionCommand", ParseOptionCommandKeyword},
    {"CommandGroup", ParseCommandGroupKeyword},
    {"DeviceFonts", ParseDeviceFontsKeyword},
    {"FontCartridge", ParseFontCartridgeKeyword},
    {"TTFS", ParseTtfsKeyword},
    {"CommandString", ParseCommandStringKeyword},
    {"Judge", ParseJudgeKeyword},
    {"Item", ParseItemKeyword},
    {"Action", ParseActionKeyword},
    {"Transact", ParseTransactKeyword},
    {"AlertAction", ParseAlertActionKeyword},
    {"Alert", ParseAlertKeyword},
    {"Exclusive", ParseExclusiveKeyword},
    {"UIResDLLName", ParseUIResDLLNameKeyword},
    {"ExcDepDLLName", ParseExcDepDLLNameKeyword},
    {nullptr, nullptr},
};

namespace {

// Limits that keep a hostile file from exhausting the stack or memory:
// parenthesis nesting, and the cells of one expression (Judges inlined).
constexpr int kMaxGroupDepth = 64;
constexpr size_t kMaxExpressionCells = 16384;
// Judge code a data file may compile to: two cells per byte of the file,
// besides one largest expression. Without Judges naming Judges a cell
// takes at least a byte of text, so only amplification meets the cap.
constexpr size_t kJudgeCellsPerTextByte = 2;
// Balance limit of pending values in condition code.
constexpr int kMaxPendingValues = 128;
// A reference that named no Judge where a condition means "always"
// unless it is NULL: the entry is dropped after the list is read.
constexpr uint64_t kDroppedCondition = ~0ull;
constexpr size_t kMaxRejectedKeyword = 63;

struct Prefix {
  const char* text;
  size_t length;
  uint32_t kind;
};
constexpr Prefix kPrefixes[] = {
    {"Judge", 5, kRefJudge},       {"Item", 4, kRefItem},   {"Action", 6, kRefAction},
    {"Transact", 8, kRefTransact}, {"AlertAction", 11, kRefAlertAction}, {"Alert", 5, kRefAlert},
    {"NULL", 4, kRefNone},
};

constexpr WordValue kIcons[] = {{"MB_ICONEXCLAMATION", 0x30}, {"MB_ICONINFORMATION", 0x40},
                                {"MB_ICONQUESTION", 0x20},    {"MB_ICONSTOP", 0x10}};
constexpr WordValue kButtons[] = {{"MB_ABORTRETRYIGNORE", 2}, {"MB_OK", 0},    {"MB_OKCANCEL", 1},
                                  {"MB_RETRYCANCEL", 5},      {"MB_YESNO", 4}, {"MB_YESNOCANCEL", 3}};
constexpr WordValue kAlertKinds[] = {{"AlertAtOnce", 0}, {"AlertProperty", 1}, {"AlertOkApply", 2}, {"AlertDialog", 3}};
constexpr WordValue kOperators[] = {{"==", kOperEqual},        {"!=", kOperNotEqual}, {"&&", kOperAnd},
                                    {"||", kOperOr},           {"!", kOperNot},       {">=", kOperGreaterEqual},
                                    {"<=", kOperLessEqual},    {">", kOperGreater},   {"<", kOperLess}};

int SymbolListOfKind(uint32_t kind) {
  switch (kind) {
    case kRefJudge: return kRuleJudge;
    case kRefItem: return kRuleItem;
    case kRefAction: return kRuleAction;
    case kRefTransact: return kRuleTransact;
    case kRefAlertAction: return kRuleAlertAction;
    case kRefAlert: return kRuleAlert;
    default: return -1;
  }
}

// Symbols are found by a hash of their name and list; the names of the
// pairs met are compared.
uint64_t SymbolKey(const char* name, int list) {
  return DescIndexKey(kLookSymbol, HashDescText(name) + static_cast<uint64_t>(list));
}

const DescSymbol* FindSymbolEntry(const DescriptionCompileState* state, const char* name, int list) {
  uint64_t found = FindDescIndexIf(&state->symbolIndex, SymbolKey(name, list), [&](uint64_t value) {
    return std::strcmp(reinterpret_cast<const DescSymbol*>(static_cast<uintptr_t>(value))->name, name) == 0;
  });
  return reinterpret_cast<const DescSymbol*>(static_cast<uintptr_t>(found));
}

void FreeSymbols(DescSymbol* s) {
  while (s) {
    DescSymbol* next = s->next;
    FreeMem(s->name);
    FreeMem(s);
    s = next;
  }
}

// Frees a chain of image-layout records linked through their first field.
void FreeChain(uint8_t* rec) {
  while (rec) {
    uint8_t* next = LoadLink(rec, 0);
    FreeMem(rec);
    rec = next;
  }
}

// ---- Growing cell buffer of condition code; a failed growth marks the
// compile state out of memory.
struct CellBuffer {
  DescriptionCompileState* state;
  uint8_t* data;
  size_t count;
  size_t capacity;
};

bool ReserveCells(CellBuffer* b, size_t more) {
  if (b->count + more > kMaxExpressionCells || b->count + more > b->state->judgeCellsLeft) return false;
  if (b->count + more <= b->capacity) return true;
  size_t capacity = b->capacity ? b->capacity * 2 : 64;
  while (capacity < b->count + more) capacity *= 2;
  auto* data = static_cast<uint8_t*>(AllocZero(capacity * kCellSize));
  if (!data) {
    b->state->outOfMemory = true;
    return false;
  }
  if (b->data) {
    std::memcpy(data, b->data, b->count * kCellSize);
    FreeMem(b->data);
  }
  b->data = data;
  b->capacity = capacity;
  return true;
}

bool EmitCell(CellBuffer* b, uint16_t opcode, uint16_t operand) {
  if (!ReserveCells(b, 1)) return false;
  StoreU16(b->data, b->count * kCellSize, opcode);
  StoreU16(b->data, b->count * kCellSize + 2, operand);
  ++b->count;
  return true;
}

bool EmitCells(CellBuffer* b, const uint8_t* cells, size_t count) {
  if (count == 0) return true;
  if (!ReserveCells(b, count)) return false;
  std::memcpy(b->data + b->count * kCellSize, cells, count * kCellSize);
  b->count += count;
  return true;
}

enum GroupEnd { kGroupFailed, kGroupEnded, kGroupClosed };

// Compiles tokens up to the end of the value (end cell) or, inside a
// parenthesis, up to its closing one (group marker). No precedence: each
// operator takes the result so far and the next operand.
GroupEnd CompileGroup(DescriptionCompileState* state, StatementBuffer* value, CellBuffer* out, int depth) {
  char token[kDescTokenSize];
  int pending = 0;
  auto emitPending = [&]() -> bool {
    if (pending == 0) return true;
    bool ok = EmitCell(out, kOpOperator, static_cast<uint16_t>(pending));
    pending = 0;
    return ok;
  };
  for (;;) {
    int type = ScanDescToken(value, token);
    if (type == kTokenTooLong) return kGroupFailed;
    if (type == kTokenName) {
      const ItemNameEntry* item = FindItemNameByName(state->names, token);
      const ValueNameEntry* valueName = nullptr;
      const JudgeRule* judge = nullptr;
      if (item && item->itemId != 0) {
        if (!EmitCell(out, kOpPushItem, item->itemId)) return kGroupFailed;
      } else if ((valueName = FindValueNameByName(state->names, token)) != nullptr) {
        if (!EmitCell(out, kOpPushConst, static_cast<uint16_t>(valueName->code))) return kGroupFailed;
      } else if ((judge = FindJudgeByName(state, token)) != nullptr) {
        size_t cells = static_cast<size_t>(judge->codeSize) / kCellSize;
        if (cells == 0 || !EmitCells(out, judge->code, cells - 1)) return kGroupFailed;
      } else {
        return kGroupFailed;
      }
      if (!emitPending()) return kGroupFailed;
    } else if (type == kTokenNumber) {
      // A constant fills a 16-bit operand.
      int64_t number = ParseDescNumber(token);
      if (!IsDescNumberIn(number, 0, UINT16_MAX)) {
        state->valueOutOfRange = true;
        return kGroupFailed;
      }
      if (!EmitCell(out, kOpPushConst, static_cast<uint16_t>(number))) return kGroupFailed;
      if (!emitPending()) return kGroupFailed;
    } else if (type == kTokenOperator) {
      if (!emitPending()) return kGroupFailed;
      pending = LookupDescOperator(token);
    } else if (type == kTokenBracket && token[0] == '(') {
      if (depth >= kMaxGroupDepth) return kGroupFailed;
      CellBuffer inner{state, nullptr, 0, 0};
      GroupEnd end = CompileGroup(state, value, &inner, depth + 1);
      bool ok = end != kGroupFailed;
      // A closed group is copied without its marker; one that ran to the end
      // of the value is copied whole.
      if (ok) ok = EmitCells(out, inner.data, end == kGroupClosed ? inner.count - 1 : inner.count);
      FreeMem(inner.data);
      if (!ok || !emitPending()) return kGroupFailed;
    } else if (type == kTokenBracket && token[0] == ')') {
      if (!emitPending()) return kGroupFailed;
      if (!EmitCell(out, kOpGroupEnd, 0)) return kGroupFailed;
      return kGroupClosed;
    } else {
      // Anything else ends the expression; a pending operator is dropped.
      return EmitCell(out, kOpOperator, kOperatorEnd) ? kGroupEnded : kGroupFailed;
    }
  }
}

// ---- Braced rule lists.

enum ListStatus { kListRead, kListMalformed, kListNoMemory };

// Reads the braced field list of a rule value into a chain of entries of
// entrySize bytes with fieldCount fields each; field() fills one field.
// The chain (null for an empty list) with kListRead; null otherwise.
template <typename Field>
uint8_t* ParseRuleList(StatementBuffer* value, int fieldCount, size_t entrySize, ListStatus* status, Field field) {
  *status = kListMalformed;
  value->length = 0;
  char token[kDescTokenSize];
  int depth = 0;
  int index = fieldCount;
  uint8_t* head = nullptr;
  uint8_t* tail = nullptr;
  for (;;) {
    int type = ScanDescToken(value, token);
    if (type == kTokenTooLong) break;
    if (type == kTokenBracket && token[0] == '{') {
      ++depth;
      continue;
    }
    if (type == kTokenBracket && token[0] == '}') {
      if (depth == 0) break;
      if (--depth == 0) {
        *status = kListRead;
        return head;
      }
      continue;
    }
    if (type == kTokenOther && token[0] == 0) break;  // ended before its brace closed
    if (index == fieldCount) {
      uint8_t* entry = NewDescRecord(entrySize);
      if (!entry) {
        *status = kListNoMemory;
        break;
      }
      if (tail) StoreLink(tail, 0, entry);
      else head = entry;
      tail = entry;
      index = 0;
    }
    field(tail, index++, token);
  }
  FreeChain(head);
  return nullptr;
}

uint64_t RuleNumberKey(int kind, int32_t number) {
  return DescIndexKey(kLookRuleLow, (static_cast<uint64_t>(kind) << 16) | (static_cast<uint32_t>(number) & 0xFFFF));
}

// True when an accepted rule of the kind already has the number. References
// and the image find a rule by the low 16 bits of its number, so two
// numbers that agree there name one rule, and the later could never be
// reached.
bool IsRuleNumberTaken(const DescriptionCompileState* state, int kind, int32_t number) {
  if (kind == kRuleJudge) return IsJudgeDefined(state, static_cast<uint32_t>(number));
  return FindDescIndex(&state->lookups, RuleNumberKey(kind, number)) != 0;
}

// Number and optional name of a numbered statement; the name goes to the
// kind's symbol list at once. 0 when the statement is to be rejected (or
// memory ran out, which AddDescSymbol marks). A number taken already
// rejects the statement before its name is entered, so that the name
// cannot stand for the earlier rule.
int32_t ReadRuleNumber(DescriptionCompileState* state, StatementBuffers* st, int list) {
  int64_t wide = ParseDescNumber(st->option.data);
  if (!IsDescNumberIn(wide, INT32_MIN, INT32_MAX)) {
    state->valueOutOfRange = true;
    return 0;
  }
  auto number = static_cast<int32_t>(wide);
  if (number == 0 || IsRuleNumberTaken(state, list, number)) return 0;
  const char* name = FindValueAfterEquals(st->option.data);
  if (name && *name && !AddDescSymbol(state, name, number, list)) return 0;
  return number;
}

bool AppendNumberedRule(DescriptionCompileState* state, int kind, int32_t number, uint8_t* entries) {
  auto* rule = static_cast<NumberedRule*>(AllocFromArena(sizeof(NumberedRule)));
  if (!rule) {
    state->outOfMemory = true;
    return false;
  }
  if (!AddDescIndex(&state->lookups, RuleNumberKey(kind, number), reinterpret_cast<uintptr_t>(rule))) {
    FreeMem(rule);
    state->outOfMemory = true;
    return false;
  }
  rule->number = number;
  rule->entries = entries;
  rule->line = state->statementLine;
  if (state->lastRules[kind]) state->lastRules[kind]->next = rule;
  else state->rules[kind] = rule;
  state->lastRules[kind] = rule;
  return true;
}

// Adds a Judge at the end of the list and to the lookups by number and by
// the number's low 16 bits (the first of each number is the one found).
// false when memory runs out; the state is marked and the Judge is freed.
bool AppendJudgeRule(DescriptionCompileState* state, JudgeRule* judge) {
  auto number = static_cast<uint32_t>(judge->number);
  auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(judge));
  bool indexed = true;
  if (FindDescIndex(&state->lookups, DescIndexKey(kLookJudge, number)) == 0)
    indexed = AddDescIndex(&state->lookups, DescIndexKey(kLookJudge, number), value);
  if (indexed && FindDescIndex(&state->lookups, DescIndexKey(kLookJudgeLow, number & 0xFFFF)) == 0)
    indexed = AddDescIndex(&state->lookups, DescIndexKey(kLookJudgeLow, number & 0xFFFF), value);
  if (!indexed) {
    // An entry already made names a Judge that is freed now; the failing
    // compile makes no further lookups.
    state->outOfMemory = true;
    FreeMem(judge->code);
    FreeMem(judge);
    return false;
  }
  if (state->lastJudge) state->lastJudge->next = judge;
  else state->judges = judge;
  state->lastJudge = judge;
  return true;
}

// Reads a numbered rule list and appends it; 1 accepted, 0 rejected.
template <typename Field>
int ParseNumberedRule(DescriptionCompileState* state, StatementBuffers* st, int kind, int fieldCount, size_t entrySize,
                      Field field) {
  int32_t number = ReadRuleNumber(state, st, kind);
  if (number == 0) return 0;
  ListStatus status;
  uint8_t* entries = ParseRuleList(&st->value, fieldCount, entrySize, &status, field);
  if (status == kListNoMemory) state->outOfMemory = true;
  if (status == kListRead && state->valueOutOfRange) {
    FreeChain(entries);
    return 0;
  }
  if (status != kListRead) return 0;
  if (!AppendNumberedRule(state, kind, number, entries)) {
    FreeChain(entries);
    return 0;
  }
  return 1;
}

bool IsNullWord(const char* word) { return std::strcmp(word, "NULL") == 0; }

// Drops the entries of a Transact rule that were marked while reading and,
// after the whole file, those whose condition names a Judge that the file
// never defined.
void DropUndefinedTransactEntries(DescriptionCompileState* state, NumberedRule* rule, bool afterFile) {
  uint8_t* previous = nullptr;
  uint8_t* entry = rule->entries;
  while (entry) {
    uint8_t* next = LoadLink(entry, kArNext);
    uint64_t condition = LoadU64(entry, kArCondition);
    if (condition == kDroppedCondition || (afterFile && condition != 0 && !IsJudgeDefined(state, condition))) {
      if (previous) StoreLink(previous, kArNext, next);
      else rule->entries = next;
      FreeMem(entry);
      RecordRejected(state, rule->line, "Transact");
    } else {
      previous = entry;
    }
    entry = next;
  }
}

void DropUndefinedTransactConditions(DescriptionCompileState* state) {
  for (NumberedRule* rule = state->rules[kRuleTransact]; rule; rule = rule->next)
    DropUndefinedTransactEntries(state, rule, true);
}

DescriptionCompileState* CompileWithReader(DescriptionReader* reader, const NameTables* names) {
  StatementBuffers* buffers = NewStatementBuffers();
  DescriptionCompileState* state = buffers ? NewCompileState(names) : nullptr;
  if (!buffers || !state || !reader) {
    FreeStatementBuffers(buffers);
    FreeCompileState(state);
    CloseDescReader(reader);
    return nullptr;
  }
  // The compile's records come from the state's arena, which the state
  // gives back in one go when it is freed.
  ArenaScope arena(&state->arena);
  state->judgeCellsLeft = kJudgeCellsPerTextByte * reader->left + kMaxExpressionCells;
  BeginDescSymbols(state);
  int result;
  do {
    result = ReadDescStatement(buffers, reader);
    state->statementLine = reader->statementLine;
    if (result == kStatementRead) {
      result = DispatchDescKeyword(state, buffers);
    } else if (result == kStatementMalformed) {
      RecordRejected(state, reader->statementLine, buffers->keyword.data);
      if (state->outOfMemory) result = kStatementNoMemory;
    }
  } while (result == kStatementRead || result == kStatementMalformed);
  EndDescSymbols(state);
  CloseDescReader(reader);
  FreeStatementBuffers(buffers);
  if (result == kStatementEnd) {
    DropUndefinedTransactConditions(state);
    DropUndefinedCommandConditions(state);
  }
  // Whatever a failed allocation left out, the description would differ
  // from the file's: nothing of it is kept.
  if (result != kStatementEnd || state->outOfMemory) {
    FreeCompileState(state);
    return nullptr;
  }
  return state;
}

}  // namespace

uint8_t* NewDescRecord(size_t bytes) { return static_cast<uint8_t*>(AllocFromArena(bytes)); }

char* CopyDescText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(AllocFromArena(n + 1));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

DescriptionCompileState* NewCompileState(const NameTables* names) {
  auto* state = static_cast<DescriptionCompileState*>(AllocZero(sizeof(DescriptionCompileState)));
  if (!state) return nullptr;
  state->header = NewDescRecord(kDescHeaderSize);
  if (!state->header) {
    FreeMem(state);
    return nullptr;
  }
  state->names = names;
  state->judgeCellsLeft = SIZE_MAX;
  return state;
}

namespace {
void FreeCompileParts(DescriptionCompileState* state);
}  // namespace

void FreeCompileState(DescriptionCompileState* state) {
  if (!state) return;
  {
    // Blocks of the arena are given back with it; the walks below free the
    // blocks that were made outside a compile.
    ArenaScope arena(&state->arena);
    FreeCompileParts(state);
    FreeArena(&state->arena);
  }
  FreeMem(state->header);
  FreeMem(state);
}

namespace {

void FreeCompileParts(DescriptionCompileState* state) {
  FreeDescItems(state);
  FreeDescHeaderParts(state);
  for (CommandStringEntry* c = state->commandStrings; c;) {
    CommandStringEntry* next = c->next;
    FreeMem(c->text);
    FreeMem(c);
    c = next;
  }
  for (JudgeRule* j = state->judges; j;) {
    JudgeRule* next = j->next;
    FreeMem(j->code);
    FreeMem(j);
    j = next;
  }
  for (NumberedRule*& list : state->rules) {
    for (NumberedRule* r = list; r;) {
      NumberedRule* next = r->next;
      FreeChain(r->entries);
      FreeMem(r);
      r = next;
    }
    list = nullptr;
  }
  FreeChain(state->ruleGroups);
  EndDescSymbols(state);
  FreeDescIndex(&state->lookups);
  FreeDescIndex(&state->optionIndex);
  for (RejectedStatement* r = state->rejected; r;) {
    RejectedStatement* next = r->next;
    FreeMem(r->keyword);
    FreeMem(r);
    r = next;
  }
  FreeMem(state->openItemName);
  state->openItemName = nullptr;
}

}  // namespace

DescriptionCompileState* ParseDescriptionFile(const WCHAR* path) { return ParseDescriptionFileWith(path, nullptr); }

DescriptionCompileState* ParseDescriptionFileWith(const WCHAR* path, const NameTables* names) {
  return CompileWithReader(OpenDescReader(path), names);
}

DescriptionCompileState* ParseDescriptionText(const uint8_t* text, uint32_t size, const NameTables* names) {
  return CompileWithReader(OpenDescReaderOnBytes(text, size), names);
}

void RecordRejected(DescriptionCompileState* state, uint32_t line, const char* keyword) {
  size_t n = keyword ? std::strlen(keyword) : 0;
  if (n > kMaxRejectedKeyword) n = kMaxRejectedKeyword;
  auto* r = static_cast<RejectedStatement*>(AllocFromArena(sizeof(RejectedStatement)));
  char* copy = r ? static_cast<char*>(AllocFromArena(n + 1)) : nullptr;
  if (!copy) {
    FreeMem(r);
    state->outOfMemory = true;
    return;
  }
  if (n) std::memcpy(copy, keyword, n);
  r->keyword = copy;
  r->line = line;
  if (state->lastRejected) state->lastRejected->next = r;
  else state->rejected = r;
  state->lastRejected = r;
  ++state->rejectedCount;
}

int DispatchDescKeyword(DescriptionCompileState* state, StatementBuffers* statement) {
  if (!state || !statement) return kStatementMalformed;
  const char* keyword = statement->keyword.data;
  // Handler results: the statement is taken, rejected (recorded with its
  // line), or memory ran out and the compile ends.
  state->valueOutOfRange = false;
  auto settle = [&](int accepted) {
    if (state->valueOutOfRange) accepted = 0;
    if (!state->outOfMemory && accepted != 1) RecordRejected(state, state->statementLine, keyword);
    if (state->outOfMemory) return kStatementNoMemory;
    return accepted == 1 ? kStatementRead : kStatementMalformed;
  };
  if (state->openItemName) {
    if (std::strcmp(keyword, state->openItemName) == 0) return settle(ParseItemOptionStatement(state, statement));
    if (std::strncmp(keyword, "Default", 7) == 0 && std::strcmp(keyword + 7, state->openItemName) == 0)
      return settle(ParseItemDefaultStatement(state, statement));
  }
  int row = -1;
  int hint = state->keywordHint - 1;
  if (hint >= 0 && hint < kDescKeywordCount && std::strcmp(kDescKeywords[hint].keyword, keyword) == 0) {
    row = hint;
  } else {
    for (int i = 0; kDescKeywords[i].keyword; ++i) {
      if (std::strcmp(kDescKeywords[i].keyword, keyword) == 0) {
        row = i;
        break;
      }
    }
  }
  if (row < 0) {
    state->keywordHint = 0;
    return settle(0);
  }
  state->keywordHint = row + 1;
  int result = settle(kDescKeywords[row].handler(state, statement));
  if (result == kStatementRead) ++state->keywordHits[row];
  return result;
}

// ---- Symbols.

void BeginDescSymbols(DescriptionCompileState* state) { EndDescSymbols(state); }

void EndDescSymbols(DescriptionCompileState* state) {
  for (int list = 0; list < kRuleKindCount; ++list) {
    FreeSymbols(state->symbols[list]);
    state->symbols[list] = nullptr;
    state->lastSymbols[list] = nullptr;
  }
  FreeDescIndex(&state->symbolIndex);
}

bool AddDescSymbol(DescriptionCompileState* state, const char* name, int32_t value, int list) {
  if (!state || !name || list < 0 || list >= kRuleKindCount) return false;
  auto* s = static_cast<DescSymbol*>(AllocFromArena(sizeof(DescSymbol)));
  if (s) s->name = CopyDescText(name);
  // Only the first symbol of a name is ever found, so only it is indexed.
  bool indexed = s && s->name &&
                 (FindSymbolEntry(state, name, list) != nullptr ||
                  AddDescIndex(&state->symbolIndex, SymbolKey(name, list), reinterpret_cast<uintptr_t>(s)));
  if (!indexed) {
    if (s) FreeMem(s->name);
    FreeMem(s);
    state->outOfMemory = true;
    return false;
  }
  s->value = value;
  if (state->lastSymbols[list]) state->lastSymbols[list]->next = s;
  else state->symbols[list] = s;
  state->lastSymbols[list] = s;
  return true;
}

int32_t FindDescSymbol(const DescriptionCompileState* state, const char* name, int list) {
  if (!state || !name || list < 0 || list >= kRuleKindCount) return 0;
  const DescSymbol* s = FindSymbolEntry(state, name, list);
  return s ? s->value : 0;
}

JudgeRule* FindJudgeRule(const DescriptionCompileState* state, int32_t number) {
  uint64_t judge = FindDescIndex(&state->lookups, DescIndexKey(kLookJudge, static_cast<uint32_t>(number)));
  return reinterpret_cast<JudgeRule*>(static_cast<uintptr_t>(judge));
}

bool IsJudgeDefined(const DescriptionCompileState* state, uint64_t number) {
  return FindDescIndex(&state->lookups, DescIndexKey(kLookJudgeLow, number & 0xFFFF)) != 0;
}

JudgeRule* FindJudgeByName(const DescriptionCompileState* state, const char* name) {
  const DescSymbol* s = FindSymbolEntry(state, name, kRuleJudge);
  return s ? FindJudgeRule(state, s->value) : nullptr;
}

// ---- Reference words.

DescFlags ParseDescFlags(const char* word) {
  if (!word) return {kRefSymbol, 0, false};
  for (const Prefix& p : kPrefixes) {
    if (std::strncmp(word, p.text, p.length) == 0) {
      int64_t number = ParseDescNumber(word);
      return {p.kind, ParseDescInt(word), !IsDescNumberIn(number, INT32_MIN, INT32_MAX)};
    }
  }
  return {kRefSymbol, 0, false};
}

uint16_t ResolveDescReference(DescriptionCompileState* state, const char* word, uint32_t kind) {
  DescFlags flags = ParseDescFlags(word);
  if (flags.outOfRange) {
    state->valueOutOfRange = true;
    return 0;
  }
  if (flags.kind == kind && kind != kRefNone) return static_cast<uint16_t>(flags.number);
  if (flags.kind == kRefSymbol) return static_cast<uint16_t>(FindDescSymbol(state, word, SymbolListOfKind(kind)));
  return 0;
}

int LookupAlertIcon(const char* word) { return LookupWord(kIcons, word, -1); }
int LookupAlertButtons(const char* word) { return LookupWord(kButtons, word, -1); }
int LookupAlertKind(const char* word) { return LookupWord(kAlertKinds, word, -1); }
int LookupDescOperator(const char* text) { return LookupWord(kOperators, text, 0); }

// ---- Tokens and expressions.

bool IsNumberToken(const char* text) {
  if (!text || !IsDescClass(static_cast<uint8_t>(*text), kDescDigit)) return false;
  while (IsDescClass(static_cast<uint8_t>(*text), kDescDigit)) ++text;
  return !IsDescClass(static_cast<uint8_t>(*text), kDescKeywordChar);
}

int ScanDescToken(StatementBuffer* value, char* token) {
  token[0] = 0;
  char* text = value->data;
  uint32_t i = value->length;
  auto at = [&](uint32_t k) -> uint8_t { return k <= value->capacity ? static_cast<uint8_t>(text[k]) : 0; };
  while (at(i) != 0 && IsDescClass(at(i), kDescBlank | kDescLineEnd)) ++i;
  uint32_t start = i;
  uint8_t c = at(i);
  int type;
  if (c == 0) {
    value->length = i;
    return kTokenOther;
  }
  auto isOperatorChar = [](uint8_t ch) {
    return ch == '=' || ch == '!' || ch == '&' || ch == '|' || ch == '>' || ch == '<';
  };
  if (IsNumberToken(text + i)) {
    while (IsDescClass(at(i), kDescDigit)) ++i;
    type = kTokenNumber;
  } else if (IsDescClass(c, kDescKeywordChar)) {
    while (at(i) != 0 && IsDescClass(at(i), kDescKeywordChar)) ++i;
    type = kTokenName;
  } else if (c == '(' || c == ')' || c == '{' || c == '}') {
    ++i;
    type = kTokenBracket;
  } else if (isOperatorChar(c)) {
    while (isOperatorChar(at(i))) ++i;
    type = kTokenOperator;
  } else {
    ++i;
    type = kTokenOther;
  }
  uint32_t n = i - start;
  value->length = i;
  if (n >= kDescTokenSize) {
    std::memset(text + start, ' ', n);
    return kTokenTooLong;
  }
  std::memcpy(token, text + start, n);
  token[n] = 0;
  std::memset(text + start, ' ', n);
  return type;
}

uint8_t* CompileConditionExpression(DescriptionCompileState* state, StatementBuffer* value, int32_t* size) {
  if (size) *size = 0;
  if (!state || !value) return nullptr;
  CellBuffer out{state, nullptr, 0, 0};
  if (CompileGroup(state, value, &out, 0) == kGroupFailed) {
    FreeMem(out.data);
    return nullptr;
  }
  if (size) *size = static_cast<int32_t>(out.count * kCellSize);
  return out.data;
}

bool IsConditionCodeBalanced(const uint8_t* code, size_t bytes) {
  if (!code) return false;
  int depth = 0;
  for (size_t i = 0; i < bytes / kCellSize; ++i) {
    uint16_t opcode = CellOpcode(code, i);
    if (opcode == kOpPushItem || opcode == kOpPushConst) {
      if (++depth >= kMaxPendingValues) return false;
    } else if (opcode == kOpOperator) {
      if (CellOperand(code, i) == kOperatorEnd) return depth == 1;
      // The evaluator applies "!" to the last value alone: "!A" has too
      // few values and "A ! B" would drop A, so a condition holding it is
      // refused in both forms.
      if (CellOperand(code, i) == kOperNot) return false;
      if (depth < 2) return false;
      --depth;
    } else {
      return false;
    }
  }
  return false;
}

size_t ConditionCodeSize(const uint8_t* code, size_t bytes) {
  if (!code) return 0;
  for (size_t i = 0; i < bytes / kCellSize; ++i) {
    if (CellOpcode(code, i) == kOpOperator && CellOperand(code, i) == kOperatorEnd) return (i + 1) * kCellSize;
  }
  return 0;
}

// ---- Rule keywords.

int ParseJudgeKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  int32_t number = ReadRuleNumber(state, st, kRuleJudge);
  if (number == 0) return 0;
  st->value.length = 0;
  int32_t bytes = 0;
  uint8_t* code = CompileConditionExpression(state, &st->value, &bytes);
  if (!code || !IsConditionCodeBalanced(code, static_cast<size_t>(bytes))) {
    FreeMem(code);
    return 0;
  }
  auto* judge = static_cast<JudgeRule*>(AllocFromArena(sizeof(JudgeRule)));
  if (!judge) {
    FreeMem(code);
    state->outOfMemory = true;
    return 0;
  }
  judge->number = number;
  judge->codeSize = static_cast<int32_t>(ConditionCodeSize(code, static_cast<size_t>(bytes)));
  judge->code = code;
  if (!AppendJudgeRule(state, judge)) return 0;
  state->judgeCellsLeft -= static_cast<size_t>(judge->codeSize) / kCellSize;
  return 1;
}

int ParseItemKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  return ParseNumberedRule(state, st, kRuleItem, 4, kOptionConditionSize, [&](uint8_t* e, int field, const char* w) {
    if (field == 0) {
      const ValueNameEntry* v = FindValueNameByName(state->names, w);
      StoreU16(e, kOcCode, v ? static_cast<uint16_t>(v->code) : 0);
    } else {
      static constexpr size_t kConditions[] = {kOcFirst, kOcSecond, kOcThird};
      StoreU64(e, kConditions[field - 1], ResolveDescReference(state, w, kRefJudge));
    }
  });
}

int ParseActionKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  return ParseNumberedRule(state, st, kRuleAction, 2, kActionEntrySize, [&](uint8_t* e, int field, const char* w) {
    if (field == 0) {
      const DialogRecord* dialog = FindDialogByName(state->names, w);
      const ItemNameEntry* item = dialog ? nullptr : FindItemNameByName(state->names, w);
      StoreU16(e, kAeId, dialog ? dialog->dialogId : item ? item->itemId : 0);
      StoreU16(e, kAeKind, dialog ? 1 : 0);
      return;
    }
    int32_t value = 0;
    if (IsDecimalString(w)) {
      int64_t number = ParseDescNumber(w);
      if (!IsDescNumberIn(number, INT32_MIN, INT32_MAX)) state->valueOutOfRange = true;
      else value = static_cast<int32_t>(number);
    } else if (std::strcmp(w, "Default") == 0) {
      // The default as far as the description has been compiled.
      if (LoadU16(e, kAeKind) == 0) value = GetImageItemDefault(LoadU16(e, kAeId), state->header);
    } else if (const ValueNameEntry* v = FindValueNameByName(state->names, w)) {
      value = static_cast<int32_t>(v->code);
    }
    StoreI32(e, kAeValue, value);
  });
}

int ParseTransactKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  int accepted = ParseNumberedRule(state, st, kRuleTransact, 2, kActionRuleSize, [&](uint8_t* e, int field, const char* w) {
    if (field == 0) {
      // Only the word NULL makes an entry unconditional; a word that names
      // no Judge drops the entry.
      uint16_t judge = ResolveDescReference(state, w, kRefJudge);
      StoreU64(e, kArCondition, judge != 0 || IsNullWord(w) ? judge : kDroppedCondition);
    } else {
      StoreU64(e, kArEntries, ResolveDescReference(state, w, kRefAction));
    }
  });
  // Only the rule just appended can hold marked entries.
  if (accepted) DropUndefinedTransactEntries(state, state->lastRules[kRuleTransact], false);
  return accepted;
}

int ParseAlertActionKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  return ParseNumberedRule(state, st, kRuleAlertAction, 4, kAlertActionSize, [&](uint8_t* e, int field, const char* w) {
    if (field == 0) {
      const ItemNameEntry* item = FindItemNameByName(state->names, w);
      StoreU16(e, kAaNameKey, item ? item->nameKey : 0);
    } else if (field == 1) {
      StoreU64(e, kAaActions, ResolveDescReference(state, w, kRefTransact));
    } else if (field == 2) {
      const DialogRecord* dialog = FindDialogByName(state->names, w);
      StoreU16(e, kAaDialog, dialog ? dialog->dialogId : 0);
    } else {
      const ControlRecord* control = FindControlByName(state->names, nullptr, w);
      StoreU16(e, kAaControl, control ? control->controlId : 0);
    }
  });
}

int ParseAlertKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  return ParseNumberedRule(state, st, kRuleAlert, 6, kSwitchRuleSize, [&](uint8_t* e, int field, const char* w) {
    switch (field) {
      case 0: StoreU64(e, kSrCondition, ResolveDescReference(state, w, kRefJudge)); break;
      case 1: {
        const MessageEntry* m = FindMessageByName(state->names, w);
        StoreU16(e, kSrMessage, m ? m->messageId : 0);
        break;
      }
      case 2: StoreI16(e, kSrIcon, static_cast<int16_t>(LookupAlertIcon(w))); break;
      case 3: StoreI16(e, kSrButtons, static_cast<int16_t>(LookupAlertButtons(w))); break;
      case 4: StoreI16(e, kSrKind, static_cast<int16_t>(LookupAlertKind(w))); break;
      default: StoreU64(e, kSrAlertActions, ResolveDescReference(state, w, kRefAlertAction)); break;
    }
  });
}

int ParseExclusiveKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  ListStatus status;
  uint8_t* groups = ParseRuleList(&st->value, 8, kConditionBlockSize, &status, [&](uint8_t* e, int field, const char* w) {
    switch (field) {
      case 0: {
        const ItemNameEntry* item = FindItemNameByName(state->names, w);
        StoreU16(e, kCbNameKey, item ? item->nameKey : 0);
        break;
      }
      case 1: StoreU64(e, kCbFirst, ResolveDescReference(state, w, kRefJudge)); break;
      case 2: StoreU64(e, kCbSecond, ResolveDescReference(state, w, kRefJudge)); break;
      case 3: StoreU64(e, kCbOptions, ResolveDescReference(state, w, kRefItem)); break;
      case 4: StoreU64(e, kCbSwitches, ResolveDescReference(state, w, kRefAlert)); break;
      case 5: StoreU64(e, kCbActions, ResolveDescReference(state, w, kRefTransact)); break;
      case 6: StoreU64(e, kCbActions2, ResolveDescReference(state, w, kRefTransact)); break;
      default: StoreU64(e, kCbThird, ResolveDescReference(state, w, kRefJudge)); break;
    }
  });
  if (status == kListNoMemory) state->outOfMemory = true;
  if (status == kListRead && state->valueOutOfRange) {
    FreeChain(groups);
    return 0;
  }
  if (status != kListRead) return 0;
  if (!state->ruleGroups) {
    state->ruleGroups = groups;
  } else {
    // Only the rule groups of the first "Exclusive" that made any count.
    FreeChain(groups);
  }
  return 1;
}
