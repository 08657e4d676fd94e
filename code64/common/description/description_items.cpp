// Item blocks, options, value records, command groups, font lists and the
// header texts of the description compiler.
#include "description/description_items.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/word_tables.h"

namespace {

// Words of a type, a name or a group are read into buffers of this size; a
// longer type word rejects its "OpenUI", a longer name is no known name.
constexpr size_t kTypeWordSize = 24;
constexpr size_t kNameSize = 256;
// Nesting of conditional command blocks.
constexpr int kMaxCommandDepth = 32;

constexpr WordValue kUiTypes[] = {{"PickOne", kUiPickOne},     {"PickMany", kUiPickMany}, {"Boolean", kUiBoolean},
                                  {"Numeric", kUiNumeric},     {"String", kUiString},     {"PickPage", kUiPickPage},
                                  {"PickSlot", kUiPickSlot},   {"FontTbl", kUiFontTbl},   {"Identity", kUiIdentity},
                                  {"TypeUnknown", kUiTypeUnknown}};
constexpr WordValue kCharKinds[] = {{"MultiByte", 1}, {"ASCII", 2}, {"Numeric", 4}, {"Capital", 8}, {"Small", 0x10}};
constexpr WordValue kDisplayFlags[] = {{"Password", 0x100}, {"ShowCapital", 0x200}, {"ShowSmall", 0x400}};
// Group words and the header slot of each.
struct GroupWord {
  const char* word;
  int code;
  int slot;
};
constexpr GroupWord kGroupWords[] = {{"JobStart", 1, kGroupSlotJobStart},
                                     {"JobEnd", 2, kGroupSlotJobEnd},
                                     {"PageStart", 3, kGroupSlotPageStart},
                                     {"PageEnd", 4, kGroupSlotPageEnd},
                                     {"DocReset", 5, kGroupSlotDocReset}};

uint16_t NodeType(const uint8_t* node) { return LoadU16(node, kNodeUiType); }
bool CarriesOptions(uint16_t type) { return (type & (kUiPickOne | kUiPickMany)) != 0; }

// ---- Cursor helpers over a value buffer (length is the cursor). They do
// not change the text, so a caller may look ahead and come back.
uint8_t Peek(const StatementBuffer* b) {
  return b->length <= b->capacity ? static_cast<uint8_t>(b->data[b->length]) : 0;
}
void SkipSpace(StatementBuffer* b) {
  while (Peek(b) != 0 && IsDescClass(Peek(b), kDescBlank | kDescLineEnd)) ++b->length;
}
void SkipBlanks(StatementBuffer* b) {
  while (Peek(b) != 0 && IsDescClass(Peek(b), kDescBlank)) ++b->length;
}
// Reads the bytes up to the end or the first byte that `ends` into out;
// their count, or size when they do not fit (then out holds no word).
template <class Ends>
size_t ReadWordUntil(StatementBuffer* b, char* out, size_t size, Ends ends) {
  size_t n = 0;
  while (Peek(b) != 0 && !ends(Peek(b))) {
    if (n + 1 < size) out[n] = static_cast<char>(Peek(b));
    ++n;
    ++b->length;
  }
  if (n >= size) {
    out[0] = 0;
    return size;
  }
  out[n] = 0;
  return n;
}
// Reads a word (bytes up to a delimiter) into out, as ReadWordUntil.
size_t ReadName(StatementBuffer* b, char* out, size_t size) {
  return ReadWordUntil(b, out, size, [](uint8_t c) { return IsDescClass(c, kDescDelimiter); });
}
// Reads a run of bytes other than blanks, line ends and braces.
size_t ReadListWord(StatementBuffer* b, char* out, size_t size) {
  return ReadWordUntil(b, out, size,
                       [](uint8_t c) { return IsDescClass(c, kDescBlank | kDescLineEnd) || c == '{' || c == '}'; });
}
bool Expect(StatementBuffer* b, char ch) {
  SkipSpace(b);
  if (Peek(b) != static_cast<uint8_t>(ch)) return false;
  ++b->length;
  return true;
}
// Reads an integer at the cursor (after blanks) into *value; false when
// there is none, or when it lies outside [low, high], which marks the
// statement as out of range.
bool ReadFieldInt(DescriptionCompileState* state, StatementBuffer* b, int32_t* value, int64_t low, int64_t high) {
  *value = 0;
  SkipSpace(b);
  int count = 0;
  int64_t number = ParseLeadingNumber(b->data + b->length, &count);
  b->length += static_cast<uint32_t>(count);
  if (count == 0) return false;
  if (!IsDescNumberIn(number, low, high)) {
    state->valueOutOfRange = true;
    return false;
  }
  *value = static_cast<int32_t>(number);
  return true;
}
// Reads a quoted text that starts at the cursor (after blanks): true with
// the decoded text (null when empty), false when no quote stands there or
// memory runs out (which marks the state).
bool ReadQuotedField(DescriptionCompileState* state, StatementBuffer* b, char** text) {
  *text = nullptr;
  SkipSpace(b);
  if (Peek(b) != '"') return false;
  uint32_t start = b->length;
  if (!TakeQuotedText(b, nullptr, text)) {
    state->outOfMemory = true;
    return false;
  }
  if (*text) return true;
  // An empty text: step past its closing quote.
  b->length = start + 1;
  while (Peek(b) != 0 && Peek(b) != '"') ++b->length;
  if (Peek(b) == '"') ++b->length;
  return true;
}
// Reads the word "IDList" and the brace after it.
bool ReadIdListStart(StatementBuffer* b) {
  char word[kNameSize];
  SkipSpace(b);
  if (ReadName(b, word, sizeof word) == 0 || std::strcmp(word, "IDList") != 0) return false;
  return Expect(b, '{');
}
// Number of braced entries of a list whose opening brace was read.
int CountBracedEntries(const StatementBuffer* b) {
  int count = 0;
  int depth = 1;
  for (uint32_t i = b->length; i <= b->capacity && b->data[i] != 0; ++i) {
    if (b->data[i] == '{') {
      if (depth == 1) ++count;
      ++depth;
    } else if (b->data[i] == '}') {
      if (--depth == 0) break;
    }
  }
  return count;
}

// ---- Records.

void FreeFontPairs(uint8_t* option) {
  int32_t count = LoadI32(option, kOptFontCount);
  for (size_t field : {kOptFontFirst, kOptFontSecond}) {
    uint8_t* array = LoadLink(option, field);
    for (int32_t i = 0; array && i < count; ++i) FreeMem(LoadLink(array, static_cast<size_t>(i) * 8));
    FreeMem(array);
    StoreLink(option, field, nullptr);
  }
  StoreI32(option, kOptFontCount, 0);
}

void FreeOptionData(uint8_t* option, uint16_t type) {
  FreeMem(LoadLink(option, kOptText));
  switch (BaseType(type)) {
    case kUiPickPage: {
      for (uint8_t* area = LoadLink(option, kOptPaperAreas); area;) {
        uint8_t* next = LoadLink(area, kAreaNext);
        FreeMem(area);
        area = next;
      }
      break;
    }
    case kUiPickSlot:
      FreeMem(LoadLink(option, kOptSlotPapers));
      break;
    case kUiFontTbl:
      FreeFontPairs(option);
      break;
    default:
      break;
  }
}

void FreeOption(uint8_t* option, uint16_t type) {
  FreeOptionData(option, type);
  FreeMem(option);
}

// Frees an options list or value record held by nodes of the type.
void FreeNodeRecord(uint8_t* record, uint16_t type) {
  if (CarriesOptions(type)) {
    while (record) {
      uint8_t* next = LoadLink(record, kOptNext);
      FreeOption(record, type);
      record = next;
    }
    return;
  }
  if (BaseType(type) == kUiBoolean) {
    FreeMem(LoadLink(record, kBoolTrueText));
    FreeMem(LoadLink(record, kBoolFalseText));
  }
  FreeMem(record);
}

void FreeCommandTexts(uint8_t* texts) {
  if (!texts) return;
  FreeMem(LoadLink(texts, kCmdTextFirst));
  FreeMem(LoadLink(texts, kCmdTextSecond));
  FreeMem(texts);
}

void FreeCommandList(uint8_t* node) {
  while (node) {
    uint8_t* next = LoadLink(node, kCnNext);
    if (LoadU64(node, kCnKind) == kCmdConditional) FreeCommandBlock(LoadLink(node, kCnBlock));
    FreeMem(node);
    node = next;
  }
}

// The node of the open block, and the first node of its name key (where
// options and value statements go).
uint8_t* OpenNode(const DescriptionCompileState* state) {
  return state->openItemName ? FindDescNodeByKeys(state, state->openNameKey, state->openLinkedKey) : nullptr;
}
uint8_t* OpenFirstNode(const DescriptionCompileState* state) {
  return state->openItemName ? FindDescNodeByKey(state, state->openNameKey) : nullptr;
}

// The value record of a node, created when missing; null when memory runs
// out (the state is marked).
uint8_t* NodeRecord(DescriptionCompileState* state, uint8_t* node, size_t size) {
  uint8_t* record = LoadLink(node, kNodeOptions);
  if (!record) {
    record = NewDescRecord(size);
    if (record) StoreLink(node, kNodeOptions, record);
    else state->outOfMemory = true;
  }
  return record;
}

// A new record of the layout, or null with the state marked out of memory.
uint8_t* NewRecordOf(DescriptionCompileState* state, size_t bytes) {
  uint8_t* record = NewDescRecord(bytes);
  if (!record) state->outOfMemory = true;
  return record;
}

// The option of the first node named by a statement's translation word.
uint8_t* TranslatedOption(const DescriptionCompileState* state, uint8_t* node, const StatementBuffers* st) {
  const ValueNameEntry* v = FindValueNameByName(state->names, st->translation.data);
  return v ? FindOptionByValue(static_cast<uint16_t>(v->code), LoadLink(node, kNodeOptions)) : nullptr;
}

// The option a statement of the open block names, when the block's first
// node is of base type `kind`; null otherwise.
uint8_t* OpenNodeOption(const DescriptionCompileState* state, const StatementBuffers* st, uint16_t kind) {
  uint8_t* node = OpenFirstNode(state);
  if (!node || BaseType(NodeType(node)) != kind) return nullptr;
  return TranslatedOption(state, node, st);
}

// Option code of a value name, as a found flag and the code.
bool ValueCode(const DescriptionCompileState* state, const char* name, uint16_t* code) {
  const ValueNameEntry* v = FindValueNameByName(state->names, name);
  if (!v) return false;
  *code = static_cast<uint16_t>(v->code);
  return true;
}

// An option code written as a decimal number from 1 to 65535.
bool OptionCodeNumber(const char* word, uint16_t* code) {
  uint32_t value = 0;
  size_t digits = 0;
  for (; word[digits] >= '0' && word[digits] <= '9'; ++digits) {
    value = value * 10 + static_cast<uint32_t>(word[digits] - '0');
    if (value > UINT16_MAX) return false;
  }
  if (digits == 0 || word[digits] != 0 || value == 0) return false;
  *code = static_cast<uint16_t>(value);
  return true;
}

uint64_t NodeKey(uint16_t nameKey) { return DescIndexKey(kLookNode, nameKey); }
uint64_t VariantKey(uint16_t nameKey, uint16_t linkedKey) {
  return DescIndexKey(kLookNodeVariant, (static_cast<uint64_t>(nameKey) << 16) | linkedKey);
}
uint8_t* IndexedNode(const DescriptionCompileState* state, uint64_t key) {
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(FindDescIndex(&state->lookups, key)));
}

// Appends a node to the item list (which then owns it) and enters it in
// the lookups when it is the first of its keys; false when memory for the
// lookups runs out (the state is marked).
bool AppendItemNode(DescriptionCompileState* state, uint8_t* node) {
  if (state->lastItemNode) StoreLink(state->lastItemNode, kNodeNext, node);
  else StoreLink(state->header, kHdrItemList, node);
  state->lastItemNode = node;
  auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node));
  uint16_t nameKey = LoadU16(node, kNodeNameKey);
  uint16_t linkedKey = LoadU16(node, kNodeLinkedKey);
  bool indexed = (IndexedNode(state, NodeKey(nameKey)) || AddDescIndex(&state->lookups, NodeKey(nameKey), value)) &&
                 (IndexedNode(state, VariantKey(nameKey, linkedKey)) ||
                  AddDescIndex(&state->lookups, VariantKey(nameKey, linkedKey), value));
  if (!indexed) state->outOfMemory = true;
  return indexed;
}

// Reads the numbers of a quoted list (separated by blanks, line ends or
// commas) up to the closing quote or the end; the count read. The callers
// check each against its field's range.
int ReadQuotedNumbers(StatementBuffer* b, int64_t* numbers, int most) {
  int n = 0;
  while (n < most) {
    while (Peek(b) != 0 && (IsDescClass(Peek(b), kDescBlank | kDescLineEnd) || Peek(b) == ',')) ++b->length;
    if (Peek(b) == 0 || Peek(b) == '"') break;
    int count = 0;
    int64_t value = ParseLeadingNumber(b->data + b->length, &count);
    if (count == 0) break;
    b->length += static_cast<uint32_t>(count);
    numbers[n++] = value;
  }
  return n;
}

// True when each of the first n numbers fits a 32-bit field.
bool AllFitInt32(const int64_t* numbers, int n) {
  for (int i = 0; i < n; ++i) {
    if (!IsDescNumberIn(numbers[i], INT32_MIN, INT32_MAX)) return false;
  }
  return true;
}
bool QuoteClosedNext(StatementBuffer* b) {
  while (Peek(b) != 0 && (IsDescClass(Peek(b), kDescBlank | kDescLineEnd) || Peek(b) == ',')) ++b->length;
  return Peek(b) == 0 || Peek(b) == '"';
}

// ---- Command blocks.

uint8_t* ParseCommandList(DescriptionCompileState* state, StatementBuffer* b, int depth);

// "Command:" and what follows: a condition word and its braced block, then
// for a condition other than NULL an "ElseIf" or "Else" part. Null when the
// block adds nothing or its condition names no Judge (recorded).
uint8_t* ParseConditional(DescriptionCompileState* state, StatementBuffer* b, int depth) {
  char word[kNameSize];
  SkipSpace(b);
  ReadName(b, word, sizeof word);
  uint16_t condition = ResolveDescReference(state, word, kRefJudge);
  bool isNull = std::strcmp(word, "NULL") == 0;
  if (!Expect(b, '{')) return nullptr;
  uint8_t* thenList = depth < kMaxCommandDepth ? ParseCommandList(state, b, depth + 1) : nullptr;
  uint8_t* elseList = nullptr;
  if (!isNull && depth < kMaxCommandDepth) {
    uint32_t mark = b->length;
    SkipSpace(b);
    char next[kNameSize];
    ReadName(b, next, sizeof next);
    SkipBlanks(b);
    if (std::strcmp(next, "ElseIf") == 0 && Peek(b) == ':') {
      ++b->length;
      elseList = ParseConditional(state, b, depth + 1);
    } else if (std::strcmp(next, "Else") == 0) {
      if (Peek(b) == ':') ++b->length;
      if (Expect(b, '{')) elseList = ParseCommandList(state, b, depth + 1);
      else b->length = mark;
    } else {
      b->length = mark;
    }
  }
  if (state->outOfMemory || state->valueOutOfRange || (condition == 0 && !isNull)) {
    // Only NULL makes a block unconditional: a word naming no Judge drops it.
    FreeCommandList(thenList);
    FreeCommandList(elseList);
    if (!state->outOfMemory && !state->valueOutOfRange) RecordRejected(state, state->statementLine, "CommandGroup");
    return nullptr;
  }
  if (!thenList && !elseList) return nullptr;
  uint8_t* block = NewRecordOf(state, kCommandBlockSize);
  uint8_t* node = block ? NewRecordOf(state, CommandNodeSize(kCmdConditional)) : nullptr;
  if (!node) {
    FreeMem(block);
    FreeCommandList(thenList);
    FreeCommandList(elseList);
    return nullptr;
  }
  StoreU64(block, kBlkCondition, condition);
  StoreLink(block, kBlkThen, thenList);
  StoreLink(block, kBlkElse, elseList);
  StoreU64(node, kCnKind, kCmdConditional);
  StoreLink(node, kCnBlock, block);
  return node;
}

// A "Type:" statement; null when it adds nothing. *stop is set when the
// type word is unknown, which ends the list.
uint8_t* ParseTypeStatement(DescriptionCompileState* state, StatementBuffer* b, bool* stop) {
  char kind[kNameSize];
  SkipSpace(b);
  ReadName(b, kind, sizeof kind);
  if (std::strcmp(kind, "GroupType") == 0) {
    char name[kNameSize];
    SkipBlanks(b);
    ReadName(b, name, sizeof name);
    const ItemNameEntry* row = name[0] ? FindItemNameByName(state->names, name) : nullptr;
    if (!row) {
      while (Peek(b) != 0 && !IsDescClass(Peek(b), kDescLineEnd)) ++b->length;
      return nullptr;
    }
    SkipBlanks(b);
    int count = 0;
    int64_t number = ParseLeadingNumber(b->data + b->length, &count);
    b->length += static_cast<uint32_t>(count);
    if (!IsDescNumberIn(number, INT16_MIN, INT16_MAX)) {
      state->valueOutOfRange = true;
      return nullptr;
    }
    uint8_t* node = NewRecordOf(state, CommandNodeSize(kCmdGroupType));
    if (!node) return nullptr;
    StoreU64(node, kCnKind, kCmdGroupType);
    StoreU16(node, kCnNameKey, row->nameKey);
    StoreI16(node, kCnNumber, static_cast<int16_t>(number));
    return node;
  }
  if (std::strcmp(kind, "StringType") == 0) {
    int32_t number = 0;
    if (!ReadFieldInt(state, b, &number, INT32_MIN, INT32_MAX) || number == 0) return nullptr;
    uint8_t* node = NewRecordOf(state, CommandNodeSize(kCmdStringType));
    if (!node) return nullptr;
    StoreU64(node, kCnKind, kCmdStringType);
    StoreI64(node, kCnStringNumber, number);
    return node;
  }
  if (std::strcmp(kind, "FontType") == 0) {
    uint8_t* node = NewRecordOf(state, CommandNodeSize(kCmdFontType));
    if (node) StoreU64(node, kCnKind, kCmdFontType);
    return node;
  }
  *stop = true;
  return nullptr;
}

// Statements of a block whose opening brace was read, up to its closing
// brace (consumed) or the first statement that is not one.
uint8_t* ParseCommandList(DescriptionCompileState* state, StatementBuffer* b, int depth) {
  uint8_t* head = nullptr;
  uint8_t* tail = nullptr;
  for (;;) {
    SkipSpace(b);
    if (Peek(b) == '}') {
      ++b->length;
      break;
    }
    uint32_t mark = b->length;
    char word[kNameSize];
    ReadName(b, word, sizeof word);
    SkipBlanks(b);
    if (word[0] == 0 || Peek(b) != ':') {
      b->length = mark;
      break;
    }
    ++b->length;
    uint8_t* node = nullptr;
    bool stop = false;
    if (std::strcmp(word, "Command") == 0) {
      node = ParseConditional(state, b, depth);
    } else if (std::strcmp(word, "Type") == 0) {
      node = ParseTypeStatement(state, b, &stop);
    } else {
      b->length = mark;
      break;
    }
    if (state->outOfMemory || state->valueOutOfRange) {
      FreeCommandList(node);
      FreeCommandList(head);
      return nullptr;
    }
    if (stop) break;
    if (!node) continue;
    if (tail) StoreLink(tail, kCnNext, node);
    else head = node;
    tail = node;
  }
  return head;
}

// Drops conditional nodes of a list whose condition names no Judge.
void DropUndefinedInList(DescriptionCompileState* state, uint8_t* block, size_t field, uint32_t line) {
  uint8_t* previous = nullptr;
  uint8_t* node = LoadLink(block, field);
  while (node) {
    uint8_t* next = LoadLink(node, kCnNext);
    bool drop = false;
    if (LoadU64(node, kCnKind) == kCmdConditional) {
      uint8_t* inner = LoadLink(node, kCnBlock);
      uint64_t condition = LoadU64(inner, kBlkCondition);
      drop = condition != 0 && !IsJudgeDefined(state, condition);
      if (!drop) {
        DropUndefinedInList(state, inner, kBlkThen, line);
        DropUndefinedInList(state, inner, kBlkElse, line);
      }
    }
    if (drop) {
      if (previous) StoreLink(previous, kCnNext, next);
      else StoreLink(block, field, next);
      StoreLink(node, kCnNext, nullptr);
      FreeCommandList(node);
      RecordRejected(state, line, "CommandGroup");
    } else {
      previous = node;
    }
    node = next;
  }
}

void FreeFontList(uint8_t* array, uint32_t count);

// Reads a list of braced font entries ({"name" id}) after "IDList"; the
// entry array (null when none was filled) and the count filled. When
// memory runs out the state is marked and nothing is kept.
uint8_t* ParseFontIdList(DescriptionCompileState* state, StatementBuffer* b, uint32_t* count) {
  *count = 0;
  b->length = 0;
  if (!ReadIdListStart(b)) return nullptr;
  int entries = CountBracedEntries(b);
  if (entries <= 0) return nullptr;
  uint8_t* array = NewRecordOf(state, static_cast<size_t>(entries) * 8);
  if (!array) return nullptr;
  uint32_t filled = 0;
  while (filled < static_cast<uint32_t>(entries)) {
    if (!Expect(b, '{')) break;
    char* name = nullptr;
    if (!ReadQuotedField(state, b, &name) || !name) {
      FreeMem(name);
      break;
    }
    int32_t id = 0;
    SkipSpace(b);
    if (Peek(b) != '}' && !ReadFieldInt(state, b, &id, INT32_MIN, INT32_MAX) && state->valueOutOfRange) {
      FreeMem(name);
      break;
    }
    uint8_t* entry = Expect(b, '}') ? NewRecordOf(state, kFontIdEntrySize) : nullptr;
    if (!entry) {
      FreeMem(name);
      break;
    }
    StoreI32(entry, kFontId, id);
    StoreLink(entry, kFontName, name);
    StoreLink(array, filled * 8, entry);
    ++filled;
  }
  if (filled == 0 || state->outOfMemory || state->valueOutOfRange) {
    FreeFontList(array, filled);
    return nullptr;
  }
  *count = filled;
  return array;
}

void FreeFontList(uint8_t* array, uint32_t count) {
  if (!array) return;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* entry = LoadLink(array, i * 8);
    if (!entry) break;
    FreeMem(LoadLink(entry, kFontName));
    FreeMem(entry);
  }
  FreeMem(array);
}

int ParseFontListKeyword(DescriptionCompileState* state, StatementBuffers* st, size_t field, size_t countField) {
  uint32_t count = 0;
  uint8_t* array = ParseFontIdList(state, &st->value, &count);
  if (state->outOfMemory || state->valueOutOfRange) return 0;
  FreeFontList(LoadLink(state->header, field), LoadU32(state->header, countField));
  StoreLink(state->header, field, array);
  StoreU32(state->header, countField, count);
  return 1;
}

int ParseDllNameKeyword(DescriptionCompileState* state, StatementBuffers* st, size_t field) {
  st->value.length = 0;
  WCHAR* name = nullptr;
  if (!TakeQuotedWideText(&st->value, nullptr, &name)) {
    state->outOfMemory = true;
    return 0;
  }
  FreeMem(LoadLink(state->header, field));
  StoreLink(state->header, field, name);
  return 1;
}

// A copy of a node's command texts, so that every node owns its own (the
// layout writes them once per node anyway); null when memory runs out.
uint8_t* CopyCommandTexts(DescriptionCompileState* state, const uint8_t* texts) {
  uint8_t* copy = NewRecordOf(state, kCommandTextsSize);
  if (!copy) return nullptr;
  for (size_t field : {kCmdTextFirst, kCmdTextSecond}) {
    const auto* text = reinterpret_cast<const char*>(LoadLink(texts, field));
    char* own = text ? CopyDescText(text) : nullptr;
    if (text && !own) {
      FreeCommandTexts(copy);
      state->outOfMemory = true;
      return nullptr;
    }
    StoreLink(copy, field, own);
  }
  return copy;
}

}  // namespace

// ---- Support.

int ParseUIType(DescriptionCompileState* state, const char* value, uint8_t* node) {
  const char* p = value ? value : "";
  auto readWord = [&](char* out, bool stopAtBar) -> bool {
    size_t n = 0;
    while (*p != 0 && !IsDescClass(static_cast<uint8_t>(*p), kDescBlank | kDescLineEnd) && !(stopAtBar && *p == '|')) {
      if (n + 1 >= kTypeWordSize) return false;
      out[n++] = *p++;
    }
    out[n] = 0;
    return true;
  };
  auto skipBlanks = [&]() {
    while (IsDescClass(static_cast<uint8_t>(*p), kDescBlank)) ++p;
  };
  char word[kTypeWordSize];
  if (!readWord(word, true)) return -1;
  int type = LookupWord(kUiTypes, word, kUiPickOne);
  skipBlanks();
  if (type == kUiIdentity) {
    if (*p == '*') {
      ++p;
      const char* start = p;
      while (*p != 0 && !IsDescClass(static_cast<uint8_t>(*p), kDescBlank | kDescLineEnd)) ++p;
      size_t n = static_cast<size_t>(p - start);
      char name[kNameSize];
      if (n < sizeof name) {
        std::memcpy(name, start, n);
        name[n] = 0;
        const ItemNameEntry* row = FindItemNameByName(state->names, name);
        StoreU16(node, kNodeLinkedKey, row ? row->nameKey : 0);
      }
    }
    return type;
  }
  if (*p == '|') {
    ++p;
    skipBlanks();
    char second[kTypeWordSize];
    if (!readWord(second, false)) return -1;
    type |= LookupWord(kUiTypes, second, kUiPickOne);
  }
  return type;
}

size_t OptionRecordSize(uint16_t uiType) {
  switch (BaseType(uiType)) {
    case kUiString: return kStringRecordSize;
    case kUiPickPage:
    case kUiPickSlot: return kOptionSizePageSlot;
    case kUiFontTbl: return kOptionSizeFontTbl;
    default: return kOptionSizePick;
  }
}

uint8_t* FindDescNodeByKey(const DescriptionCompileState* state, uint16_t nameKey) {
  return IndexedNode(state, NodeKey(nameKey));
}

uint8_t* FindDescNodeByKeys(const DescriptionCompileState* state, uint16_t nameKey, uint16_t linkedKey) {
  return IndexedNode(state, VariantKey(nameKey, linkedKey));
}

uint8_t* FindOptionByValue(uint16_t code, uint8_t* list) {
  for (uint8_t* o = list; o; o = LoadLink(o, kOptNext)) {
    if (static_cast<uint16_t>(LoadU64(o, kOptCode)) == code) return o;
  }
  return nullptr;
}

namespace {

// Keys of the option index: an option list is known by its first option,
// which never changes once set (options are only appended).
bool IndexableList(const uint8_t* head) { return (reinterpret_cast<uintptr_t>(head) >> 47) == 0; }
uint64_t OptionCodeKey(const uint8_t* head, uint16_t code) {
  return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(head)) << 16) | code;
}
uint64_t OptionTailKey(const uint8_t* head) {
  return (uint64_t{1} << 63) | static_cast<uint64_t>(reinterpret_cast<uintptr_t>(head));
}
uint64_t AddressOf(const uint8_t* record) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record)); }

// Enters a list the index does not know yet (one built before it, or
// shared from another node): each code's first option and the last one.
bool IndexOptionList(DescIndex* index, uint8_t* head) {
  uint8_t* last = head;
  for (uint8_t* o = head; o; o = LoadLink(o, kOptNext)) {
    uint64_t key = OptionCodeKey(head, static_cast<uint16_t>(LoadU64(o, kOptCode)));
    if (FindDescIndex(index, key) == 0 && !AddDescIndex(index, key, AddressOf(o))) return false;
    last = o;
  }
  return AddDescIndex(index, OptionTailKey(head), AddressOf(last));
}

}  // namespace

uint8_t* AddOptionUnique(DescriptionCompileState* state, uint8_t* node, uint8_t* option, uint16_t uiType) {
  uint16_t code = static_cast<uint16_t>(LoadU64(option, kOptCode));
  uint8_t* head = LoadLink(node, kNodeOptions);
  DescIndex* index = &state->optionIndex;
  if (head != nullptr && IndexableList(head) && !state->outOfMemory) {
    // The list's codes and its end by index, so that adding the options of
    // an item costs the same for its thousandth option as for its first.
    uint64_t* tail = FindDescIndexValue(index, OptionTailKey(head));
    if (tail == nullptr) {
      if (!IndexOptionList(index, head)) state->outOfMemory = true;
      tail = FindDescIndexValue(index, OptionTailKey(head));
    }
    if (tail != nullptr) {
      if (uint64_t found = FindDescIndex(index, OptionCodeKey(head, code))) {
        FreeOption(option, uiType);
        return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(found));
      }
      StoreLink(reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(*tail)), kOptNext, option);
      *tail = AddressOf(option);
      if (!AddDescIndex(index, OptionCodeKey(head, code), AddressOf(option))) state->outOfMemory = true;
      return option;
    }
  }
  // Without the index (a list it cannot key, or memory ran out): the walk.
  uint8_t* last = nullptr;
  for (uint8_t* o = head; o; o = LoadLink(o, kOptNext)) {
    if (static_cast<uint16_t>(LoadU64(o, kOptCode)) == code) {
      FreeOption(option, uiType);
      return o;
    }
    last = o;
  }
  if (last) StoreLink(last, kOptNext, option);
  else StoreLink(node, kNodeOptions, option);
  return option;
}

namespace {

// Adds an option of `code` and `text` (taken over) to the node's list,
// unless the list has one of that code; false when memory runs out (the
// state is marked, the text freed).
bool AddNewOption(DescriptionCompileState* state, uint8_t* node, uint16_t type, uint16_t code, char* text) {
  uint8_t* option = NewRecordOf(state, OptionRecordSize(type));
  if (!option) {
    FreeMem(text);
    return false;
  }
  StoreU64(option, kOptCode, code);
  StoreLink(option, kOptText, text);
  AddOptionUnique(state, node, option, type);
  return true;
}

}  // namespace

void FreeCommandBlock(uint8_t* block) {
  if (!block) return;
  FreeCommandList(LoadLink(block, kBlkThen));
  FreeCommandList(LoadLink(block, kBlkElse));
  FreeMem(block);
}

void FreeDescItems(DescriptionCompileState* state) {
  uint8_t* first = LoadLink(state->header, kHdrItemList);
  // Variants and "Identity" nodes share their source's records: a record
  // is freed by the first node that holds it. The records freed so far are
  // kept in a set; when the set cannot grow (memory has run out), the
  // earlier nodes are searched instead from then on.
  DescIndex freed = {};
  bool useSet = true;
  auto heldEarlier = [&](const uint8_t* node, const uint8_t* record) {
    auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record));
    if (useSet) {
      if (FindDescIndex(&freed, key) != 0) return true;
      if (AddDescIndex(&freed, key, 1)) return false;
      useSet = false;
    }
    for (const uint8_t* n = first; n != node; n = LoadLink(n, kNodeNext)) {
      if (LoadLink(n, kNodeOptions) == record) return true;
    }
    return false;
  };
  for (uint8_t* node = first; node; node = LoadLink(node, kNodeNext)) {
    uint8_t* record = LoadLink(node, kNodeOptions);
    if (record && !heldEarlier(node, record)) FreeNodeRecord(record, NodeType(node));
    // Every node owns its command texts.
    FreeCommandTexts(LoadLink(node, kNodeCommandTexts));
  }
  FreeDescIndex(&freed);
  while (first) {
    uint8_t* next = LoadLink(first, kNodeNext);
    FreeMem(first);
    first = next;
  }
  StoreLink(state->header, kHdrItemList, nullptr);
  state->lastItemNode = nullptr;
}

void FreeDescHeaderParts(DescriptionCompileState* state) {
  uint8_t* h = state->header;
  FreeMem(LoadLink(h, kHdrUiResDllName));
  FreeMem(LoadLink(h, kHdrDepDllName));
  StoreLink(h, kHdrUiResDllName, nullptr);
  StoreLink(h, kHdrDepDllName, nullptr);
  for (int slot = 0; slot < kGroupSlotCount; ++slot) {
    FreeCommandBlock(LoadLink(h, kHdrCommandGroups + 8 * static_cast<size_t>(slot)));
    StoreLink(h, kHdrCommandGroups + 8 * static_cast<size_t>(slot), nullptr);
  }
  FreeFontList(LoadLink(h, kHdrDeviceFonts), LoadU32(h, kHdrDeviceFontCount));
  FreeFontList(LoadLink(h, kHdrFontCartridge), LoadU32(h, kHdrFontCartridgeCount));
  StoreLink(h, kHdrDeviceFonts, nullptr);
  StoreLink(h, kHdrFontCartridge, nullptr);
  StoreU32(h, kHdrDeviceFontCount, 0);
  StoreU32(h, kHdrFontCartridgeCount, 0);
}

void DropUndefinedCommandConditions(DescriptionCompileState* state) {
  for (int slot = 0; slot < kGroupSlotCount; ++slot) {
    uint8_t* block = LoadLink(state->header, kHdrCommandGroups + 8 * static_cast<size_t>(slot));
    if (!block) continue;
    DropUndefinedInList(state, block, kBlkThen, state->groupLines[slot]);
    DropUndefinedInList(state, block, kBlkElse, state->groupLines[slot]);
  }
}

// ---- Item blocks.

int ParseOpenUIKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  if (state->openItemName) return 0;
  const char* option = st->option.data;
  if (option[0] != '*') return 0;
  const ItemNameEntry* row = FindItemNameByName(state->names, option + 1);
  if (!row) return 0;
  uint8_t* source = st->translation.length ? FindDescNodeByKey(state, row->nameKey) : nullptr;
  int count = 0;
  int64_t linkedKey = source ? ParseLeadingNumber(st->translation.data, &count) : 0;
  if (!IsDescNumberIn(linkedKey, 0, UINT16_MAX)) {
    state->valueOutOfRange = true;
    return 0;
  }
  uint8_t* node = NewRecordOf(state, kItemNodeSize);
  char* name = node ? CopyDescText(option + 1) : nullptr;
  if (!name) {
    FreeMem(node);
    state->outOfMemory = true;
    return 0;
  }
  if (source) {
    // A variant shares its source's options, value record and default, and
    // starts with a copy of its command texts.
    std::memcpy(node, source, kItemNodeSize);
    StoreLink(node, kNodeNext, nullptr);
    StoreLink(node, kNodeCommandTexts, nullptr);
    StoreU16(node, kNodeLinkedKey, static_cast<uint16_t>(linkedKey));
    if (const uint8_t* texts = LoadLink(source, kNodeCommandTexts)) {
      uint8_t* copy = CopyCommandTexts(state, texts);
      if (!copy) {
        FreeMem(name);
        FreeMem(node);
        return 0;
      }
      StoreLink(node, kNodeCommandTexts, copy);
    }
  } else {
    StoreU16(node, kNodeNameKey, row->nameKey);
    StoreU16(node, kNodeItemId, row->itemId);
    int type = ParseUIType(state, st->value.data, node);
    if (type < 0) {
      FreeMem(name);
      FreeMem(node);
      return 0;
    }
    if (type == kUiIdentity) {
      if (const uint8_t* alias = FindDescNodeByKey(state, LoadU16(node, kNodeLinkedKey))) {
        type |= NodeType(alias);
        StoreI16(node, kNodeDefault, LoadI16(alias, kNodeDefault));
        StoreLink(node, kNodeOptions, LoadLink(alias, kNodeOptions));
      }
    }
    StoreU16(node, kNodeUiType, static_cast<uint16_t>(type));
    if (size_t slot = DescItemSlotOffset(row->itemId)) StoreLink(state->header, slot, node);
  }
  state->openItemName = name;
  state->openNameKey = LoadU16(node, kNodeNameKey);
  state->openLinkedKey = LoadU16(node, kNodeLinkedKey);
  state->openDefaultSet = false;
  return AppendItemNode(state, node) ? 1 : 0;
}

int ParseCloseUIKeyword(DescriptionCompileState* state, StatementBuffers*) {
  uint8_t* node = OpenNode(state);
  if (node && (NodeType(node) & kUiPickOne)) {
    int16_t current = LoadI16(node, kNodeDefault);
    int count = 0;
    int index = -1;
    for (uint8_t* o = LoadLink(node, kNodeOptions); o; o = LoadLink(o, kOptNext), ++count) {
      if (index < 0 && static_cast<uint16_t>(LoadU64(o, kOptCode)) == static_cast<uint16_t>(current)) index = count;
    }
    if (state->openDefaultSet || LoadU16(node, kNodeLinkedKey) == 0) {
      // The default holds the option code that "Default" named.
      StoreI16(node, kNodeDefault, static_cast<int16_t>(index < 0 ? 0 : index));
    } else if (current < 0 || current >= count) {
      // A variant or "Identity" block keeps the index it took from its
      // source while that index names an option.
      StoreI16(node, kNodeDefault, 0);
    }
  }
  FreeMem(state->openItemName);
  state->openItemName = nullptr;
  state->openNameKey = 0;
  state->openLinkedKey = 0;
  state->openDefaultSet = false;
  state->keywordHint = 0;
  return 1;
}

int ParseItemDefaultStatement(DescriptionCompileState* state, StatementBuffers* st) {
  uint8_t* node = OpenNode(state);
  if (!node) return 1;
  StatementBuffer* b = &st->value;
  b->length = 0;
  char word[kNameSize];
  ReadListWord(b, word, sizeof word);
  uint16_t type = NodeType(node);
  uint16_t code = 0;
  if (type & kUiPickOne) {
    // A default that names no value is refused.
    if (!ValueCode(state, word, &code)) return 0;
    StoreI16(node, kNodeDefault, static_cast<int16_t>(code));
    state->openDefaultSet = true;
  } else if (BaseType(type) == kUiBoolean) {
    uint8_t* record = NodeRecord(state, node, kBooleanRecordSize);
    if (!record) return 0;
    StoreI64(record, kBoolDefault, std::strcmp(word, "True") == 0 ? 1 : 0);
  } else if (BaseType(type) == kUiString) {
    if (!ValueCode(state, word, &code)) return 0;
    uint8_t* record = NodeRecord(state, node, kStringRecordSize);
    if (!record) return 0;
    StoreI16(record, kStrDefault, static_cast<int16_t>(code));
  }
  return 1;
}

int ParseItemOptionStatement(DescriptionCompileState* state, StatementBuffers* st) {
  uint8_t* node = OpenFirstNode(state);
  if (!node) return 1;
  uint16_t type = NodeType(node);
  StatementBuffer* b = &st->value;
  b->length = 0;
  if (st->option.length != 0) {
    if (CarriesOptions(type)) {
      // An option word that names no value is refused.
      uint16_t code = 0;
      if (!ValueCode(state, st->option.data, &code)) return 0;
      char* text = nullptr;
      if (b->data[0] != 0 && !TakeQuotedText(b, nullptr, &text)) {
        state->outOfMemory = true;
        return 0;
      }
      if (!AddNewOption(state, node, type, code, text)) return 0;
    } else if (BaseType(type) == kUiBoolean) {
      char* text = nullptr;
      if (!TakeQuotedText(b, nullptr, &text)) {
        state->outOfMemory = true;
        return 0;
      }
      uint8_t* record = NodeRecord(state, node, kBooleanRecordSize);
      if (!record) {
        FreeMem(text);
        return 0;
      }
      size_t field = std::strcmp(st->option.data, "True") == 0 ? kBoolTrueText : kBoolFalseText;
      FreeMem(LoadLink(record, field));
      StoreLink(record, field, text);
    }
    return 1;
  }
  // An ID list: value names, or braced pairs of a value name and a text.
  // A number (1 to 65535) stands for that option code itself: the options
  // of a control's own item, whose codes are the string ids of their texts,
  // need no value name. The options read before a name that names no value
  // are kept; the statement is refused from there.
  if (!CarriesOptions(type) || !ReadIdListStart(b)) return 1;
  for (;;) {
    SkipSpace(b);
    if (Peek(b) == '}' || Peek(b) == 0) break;
    bool pair = Peek(b) == '{';
    if (pair) ++b->length;
    SkipSpace(b);
    char name[kNameSize];
    ReadName(b, name, sizeof name);
    uint16_t code = 0;
    if (!ValueCode(state, name, &code) && !OptionCodeNumber(name, &code)) return 0;
    char* text = nullptr;
    if (pair) {
      if (!ReadQuotedField(state, b, &text) || !Expect(b, '}')) {
        FreeMem(text);
        return state->outOfMemory ? 0 : 1;
      }
    }
    if (!AddNewOption(state, node, type, code, text)) return 0;
  }
  return 1;
}

int ParseStringValueKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  uint8_t* node = OpenFirstNode(state);
  if (!node || BaseType(NodeType(node)) != kUiString || st->value.length == 0) return 0;
  StatementBuffer* b = &st->value;
  b->length = 0;
  int32_t maxLength = 0;
  int16_t charKind = 0;
  int16_t display = 0;
  bool haveLength = ReadFieldInt(state, b, &maxLength, INT16_MIN, INT16_MAX);
  if (state->valueOutOfRange) return 0;
  if (haveLength) {
    if (char* kind = NextValueWord(b, nullptr)) {
      charKind = static_cast<int16_t>(LookupWord(kCharKinds, kind, 1));
      if (SkipPastChar(b, '|')) {
        if (char* flags = NextValueWord(b, nullptr)) display = static_cast<int16_t>(LookupWord(kDisplayFlags, flags, 0));
      }
    }
  }
  uint8_t* record = NodeRecord(state, node, kStringRecordSize);
  if (!record) return 0;
  StoreI16(record, kStrMaxLength, static_cast<int16_t>(maxLength));
  StoreI16(record, kStrCharKind, charKind);
  StoreI16(record, kStrDisplay, display);
  return 1;
}

int ParseNumericValueKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  uint8_t* node = OpenFirstNode(state);
  if (!node || BaseType(NodeType(node)) != kUiNumeric) return 0;
  StatementBuffer* b = &st->value;
  b->length = 0;
  SkipBlanks(b);
  int64_t leading = 0;
  int64_t numbers[8] = {};
  int n = 0;
  bool quoted = true;
  if (Peek(b) != '"') {
    int count = 0;
    leading = ParseLeadingNumber(b->data + b->length, &count);
    quoted = SkipPastChar(b, '"');
  } else {
    ++b->length;
  }
  if (quoted) n = ReadQuotedNumbers(b, numbers, 8);
  // The first and the last four numbers fill 16-bit fields, the default,
  // minimum and maximum 32-bit ones.
  static constexpr size_t kShortFields[] = {kNumFirst, 0, 0, 0, kNumFifth, kNumSixth, kNumSeventh, kNumEighth};
  static constexpr size_t kLongFields[] = {0, kNumDefault, kNumMinimum, kNumMaximum};
  auto isLong = [](int i) { return i >= 1 && i <= 3; };
  bool fits = IsDescNumberIn(leading, INT16_MIN, INT16_MAX);
  for (int i = 0; i < n; ++i) {
    fits = fits && (isLong(i) ? IsDescNumberIn(numbers[i], INT32_MIN, INT32_MAX)
                              : IsDescNumberIn(numbers[i], INT16_MIN, INT16_MAX));
  }
  if (!fits) {
    state->valueOutOfRange = true;
    return 0;
  }
  uint8_t* record = NodeRecord(state, node, kNumericRecordSize);
  if (!record) return 0;
  std::memset(record, 0, kNumericRecordSize);
  StoreI16(record, kNumLeading, static_cast<int16_t>(leading));
  for (int i = 0; i < n; ++i) {
    if (isLong(i)) StoreI32(record, kLongFields[i], static_cast<int32_t>(numbers[i]));
    else StoreI16(record, kShortFields[i], static_cast<int16_t>(numbers[i]));
  }
  return 1;
}

int ParsePageValueKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  uint8_t* paper = OpenNodeOption(state, st, kUiPickPage);
  if (!paper) return 0;
  StatementBuffer* b = &st->value;
  b->length = 0;
  char word[kNameSize];
  uint16_t resolution = 0;
  uint16_t orientation = 0;
  SkipSpace(b);
  ReadName(b, word, sizeof word);
  if (!ValueCode(state, word, &resolution)) {
    if (word[0] == 0 || !IsDecimalString(word) || ParseDescNumber(word) == 0) return 0;
    if (!IsDescNumberIn(ParseDescNumber(word), 1, UINT16_MAX)) {
      state->valueOutOfRange = true;
      return 0;
    }
    resolution = static_cast<uint16_t>(ParseDescNumber(word));
  }
  SkipSpace(b);
  ReadName(b, word, sizeof word);
  if (!ValueCode(state, word, &orientation)) return 0;
  uint16_t condKey = 0;
  uint16_t condValue = 0;
  SkipSpace(b);
  if (Peek(b) != '"') {
    ReadName(b, word, sizeof word);
    const ItemNameEntry* row = FindItemNameByName(state->names, word);
    if (!row) return 0;
    condKey = row->nameKey;
    SkipSpace(b);
    ReadName(b, word, sizeof word);
    if (!ValueCode(state, word, &condValue)) condValue = std::strcmp(word, "True") == 0 ? 1 : 0;
  }
  if (!Expect(b, '"')) return 0;
  int64_t numbers[6] = {};
  int n = ReadQuotedNumbers(b, numbers, 4);
  if (!QuoteClosedNext(b)) n = 4 + ReadQuotedNumbers(b, numbers + 4, 2);
  if (!AllFitInt32(numbers, n)) {
    state->valueOutOfRange = true;
    return 0;
  }
  uint8_t* area = NewRecordOf(state, kPaperAreaSize);
  if (!area) return 0;
  StoreU16(area, kAreaResolution, resolution);
  StoreU16(area, kAreaOrientation, orientation);
  StoreU16(area, kAreaCondKey, condKey);
  StoreU16(area, kAreaCondValue, condValue);
  static constexpr size_t kFields[] = {kAreaXOffset,     kAreaYOffset,    kAreaPrintWidth,
                                       kAreaPrintHeight, kAreaPaperWidth, kAreaPaperHeight};
  for (int i = 0; i < 6; ++i) StoreI32(area, kFields[i], static_cast<int32_t>(numbers[i]));
  // The lookups keep the last area of each paper's list.
  uint64_t key = DescIndexKey(kLookLastArea, reinterpret_cast<uintptr_t>(paper));
  uint64_t* last = FindDescIndexValue(&state->lookups, key);
  if (last) {
    StoreLink(reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(*last)), kAreaNext, area);
  } else if (LoadLink(paper, kOptPaperAreas) == nullptr && AddDescIndex(&state->lookups, key, reinterpret_cast<uintptr_t>(area))) {
    StoreLink(paper, kOptPaperAreas, area);
    return 1;
  } else {
    // Every list starts with its entry in the lookups; only memory stops it.
    FreeMem(area);
    state->outOfMemory = true;
    return 0;
  }
  *last = reinterpret_cast<uintptr_t>(area);
  return 1;
}

int ParsePageMMValueKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  uint8_t* paper = OpenNodeOption(state, st, kUiPickPage);
  if (!paper) return 0;
  StatementBuffer* b = &st->value;
  b->length = 0;
  if (!Expect(b, '"')) return 0;
  int64_t numbers[2] = {};
  int n = ReadQuotedNumbers(b, numbers, 2);
  if (n == 0) return 0;
  if (!AllFitInt32(numbers, n)) {
    state->valueOutOfRange = true;
    return 0;
  }
  StoreI32(paper, kOptPaperWidth, static_cast<int32_t>(numbers[0]));
  StoreI32(paper, kOptPaperLength, static_cast<int32_t>(numbers[1]));
  return 1;
}

int ParseSlotPaperKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  uint8_t* tray = OpenNodeOption(state, st, kUiPickSlot);
  if (!tray) return 0;
  StatementBuffer* b = &st->value;
  b->length = 0;
  if (!Expect(b, '{')) return 0;
  uint32_t start = b->length;
  char word[kNameSize];
  int count = 0;
  for (;;) {
    SkipSpace(b);
    if (Peek(b) == '}') break;
    if (Peek(b) == 0 || Peek(b) == '{') return 0;
    ReadListWord(b, word, sizeof word);
    ++count;
  }
  uint8_t* papers = nullptr;
  if (count > 0) {
    papers = NewRecordOf(state, static_cast<size_t>(count) * 2);
    if (!papers) return 0;
    b->length = start;
    for (int i = 0; i < count; ++i) {
      SkipSpace(b);
      ReadListWord(b, word, sizeof word);
      uint16_t code = 0;
      if (!ValueCode(state, word, &code)) {
        // Every paper must be a value name, or the tray gets none.
        FreeMem(papers);
        return 0;
      }
      StoreU16(papers, static_cast<size_t>(i) * 2, code);
    }
  }
  FreeMem(LoadLink(tray, kOptSlotPapers));
  StoreI32(tray, kOptSlotCount, count);
  StoreLink(tray, kOptSlotPapers, papers);
  return 1;
}

int ParseTtfsKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  uint8_t* option = OpenNodeOption(state, st, kUiFontTbl);
  if (!option) return 0;
  StatementBuffer* b = &st->value;
  b->length = 0;
  if (!ReadIdListStart(b)) return 0;
  int pairs = CountBracedEntries(b);
  uint8_t* first = nullptr;
  uint8_t* second = nullptr;
  int filled = 0;
  if (pairs > 0) {
    first = NewRecordOf(state, static_cast<size_t>(pairs) * 8);
    second = first ? NewRecordOf(state, static_cast<size_t>(pairs) * 8) : nullptr;
    if (!second) {
      FreeMem(first);
      return 0;
    }
    while (filled < pairs) {
      char* a = nullptr;
      char* z = nullptr;
      if (!Expect(b, '{') || !ReadQuotedField(state, b, &a) || !ReadQuotedField(state, b, &z) || !a || !z ||
          !Expect(b, '}')) {
        FreeMem(a);
        FreeMem(z);
        break;
      }
      StoreLink(first, static_cast<size_t>(filled) * 8, a);
      StoreLink(second, static_cast<size_t>(filled) * 8, z);
      ++filled;
    }
  }
  if (state->outOfMemory) {
    for (int i = 0; i < filled; ++i) {
      FreeMem(LoadLink(first, static_cast<size_t>(i) * 8));
      FreeMem(LoadLink(second, static_cast<size_t>(i) * 8));
    }
    FreeMem(first);
    FreeMem(second);
    return 0;
  }
  // Replace an earlier table of the option.
  FreeFontPairs(option);
  StoreI32(option, kOptFontCount, filled);
  StoreLink(option, kOptFontFirst, first);
  StoreLink(option, kOptFontSecond, second);
  return 1;
}

int ParseOptionCommandKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  uint8_t* node = OpenNode(state);
  if (!node) return 0;
  StatementBuffer* b = &st->value;
  b->length = 0;
  if (!Expect(b, '{')) return 0;
  char* first = nullptr;
  char* second = nullptr;
  if (!ReadQuotedField(state, b, &first)) return 0;
  if (!ReadQuotedField(state, b, &second) && state->outOfMemory) {
    FreeMem(first);
    return 0;
  }
  uint8_t* texts = NewRecordOf(state, kCommandTextsSize);
  if (!texts) {
    FreeMem(first);
    FreeMem(second);
    return 0;
  }
  StoreLink(texts, kCmdTextFirst, first);
  StoreLink(texts, kCmdTextSecond, second);
  // Every node owns its texts (a variant got a copy of its source's).
  FreeCommandTexts(LoadLink(node, kNodeCommandTexts));
  StoreLink(node, kNodeCommandTexts, texts);
  return 1;
}

// ---- Header keywords.

int ParseFileVersionKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  // The first version counts, as it does for the version check of a cache;
  // a second one is refused.
  if (state->versionSet) return 0;
  WCHAR version[kHdrVersionChars] = {};
  if (!AnsiToWideKept(st->value.data, version, kHdrVersionKeep)) {
    state->outOfMemory = true;
    return 0;
  }
  std::memcpy(state->header + kHdrVersion, version, sizeof version);
  state->versionSet = true;
  return 1;
}

int ParseUIResDLLNameKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  return ParseDllNameKeyword(state, st, kHdrUiResDllName);
}

int ParseExcDepDLLNameKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  return ParseDllNameKeyword(state, st, kHdrDepDllName);
}

int ParseCommandStringKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  int64_t number = ParseDescNumber(st->option.data);
  if (!IsDescNumberIn(number, INT32_MIN, INT32_MAX)) {
    state->valueOutOfRange = true;
    return 0;
  }
  st->value.length = 0;
  char* text = nullptr;
  if (!TakeQuotedText(&st->value, nullptr, &text)) state->outOfMemory = true;
  if (!text) return 0;
  auto* entry = static_cast<CommandStringEntry*>(AllocFromArena(sizeof(CommandStringEntry)));
  if (!entry) {
    FreeMem(text);
    state->outOfMemory = true;
    return 0;
  }
  entry->number = static_cast<int32_t>(number);
  entry->length = static_cast<int32_t>(std::strlen(text) + 1);
  entry->text = text;
  if (state->lastCommandString) state->lastCommandString->next = entry;
  else state->commandStrings = entry;
  state->lastCommandString = entry;
  return 1;
}

int ParseDeviceFontsKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  return ParseFontListKeyword(state, st, kHdrDeviceFonts, kHdrDeviceFontCount);
}

int ParseFontCartridgeKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  return ParseFontListKeyword(state, st, kHdrFontCartridge, kHdrFontCartridgeCount);
}

int ParseCommandGroupKeyword(DescriptionCompileState* state, StatementBuffers* st) {
  StatementBuffer* b = &st->value;
  b->length = 0;
  char word[kNameSize];
  SkipSpace(b);
  ReadName(b, word, sizeof word);
  const GroupWord* group = nullptr;
  for (const GroupWord& g : kGroupWords) {
    if (std::strcmp(g.word, word) == 0) group = &g;
  }
  // A word that names no group is refused; a group without its braced
  // list is taken as empty.
  if (!group) return 0;
  if (!Expect(b, '{')) return 1;
  uint8_t* list = ParseCommandList(state, b, 0);
  if (state->outOfMemory || state->valueOutOfRange) return 0;
  uint8_t* block = nullptr;
  if (list) {
    block = NewRecordOf(state, kCommandBlockSize);
    if (!block) {
      FreeCommandList(list);
      return 0;
    }
    StoreLink(block, kBlkThen, list);
  }
  size_t field = kHdrCommandGroups + 8 * static_cast<size_t>(group->slot);
  FreeCommandBlock(LoadLink(state->header, field));
  StoreLink(state->header, field, block);
  state->groupLines[group->slot] = state->statementLine;
  return 1;
}
