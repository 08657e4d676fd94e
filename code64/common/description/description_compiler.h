// Compiler of the driver's data file: the compile state, the keyword table
// and the dispatch of statements, the constraint-rule keywords ("Judge",
// "Item", "Action", "Transact", "Alert", "AlertAction", "Exclusive") and the
// compiler of condition expressions into condition code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "context/library_memory.h"
#include "description/description_index.h"
#include "description/description_reader.h"
#include "items/name_tables.h"
#include "win/windows.h"

// Rule kinds, as symbol-list numbers.
enum DescRuleKind {
  kRuleJudge = 0,
  kRuleItem = 1,
  kRuleAction = 2,
  kRuleTransact = 3,
  kRuleAlertAction = 4,
  kRuleAlert = 5,
  kRuleKindCount = 6,
};

// Reference kinds of ParseDescFlags.
constexpr uint32_t kRefNone = 0;  // "NULL"
constexpr uint32_t kRefJudge = 0x10000;
constexpr uint32_t kRefItem = 0x20000;
constexpr uint32_t kRefAction = 0x30000;
constexpr uint32_t kRefTransact = 0x40000;
constexpr uint32_t kRefAlert = 0x50000;
constexpr uint32_t kRefAlertAction = 0x60000;
constexpr uint32_t kRefSymbol = 0x70000;  // a name, looked up in a symbol list

// Operator codes of condition code.
enum DescOperator {
  kOperEqual = 1,
  kOperNotEqual = 2,
  kOperAnd = 3,
  kOperOr = 4,
  kOperNot = 5,
  kOperGreater = 6,
  kOperLess = 7,
  kOperGreaterEqual = 8,
  kOperLessEqual = 9,
};

// Token types of ScanDescToken.
constexpr int kTokenOther = 0;  // any other character, also the end
constexpr int kTokenName = 1;
constexpr int kTokenNumber = 2;
constexpr int kTokenOperator = 3;
constexpr int kTokenBracket = 4;
constexpr int kTokenTooLong = -1;  // longer than a token may be: rejected
constexpr size_t kDescTokenSize = 144;  // 143 characters and a terminator

// Number of keyword rows.
constexpr int kDescKeywordCount = 23;

// A named condition while compiling.
struct JudgeRule {
  JudgeRule* next;
  int32_t number;
  int32_t codeSize;  // bytes, end cell included
  uint8_t* code;     // ConditionCell array
};

// A numbered rule of "Item", "Action", "Transact", "AlertAction" or "Alert"
// while compiling: its entries are records of the image layout whose
// references still hold rule numbers.
struct NumberedRule {
  NumberedRule* next;
  int32_t number;
  uint8_t* entries;
  uint32_t line;  // of its statement
};

// A "CommandString" statement.
struct CommandStringEntry {
  CommandStringEntry* next;
  int32_t number;
  int32_t length;  // with the terminator
  char* text;
};

// A name from the option word of a numbered statement.
struct DescSymbol {
  DescSymbol* next;
  char* name;
  int32_t value;
};

// A statement the compile skipped: malformed, rejected by its handler, or
// a part of it dropped (a condition naming no Judge).
struct RejectedStatement {
  RejectedStatement* next;
  uint32_t line;
  char* keyword;
};

// Kinds of the keys of a compile's lookups (DescIndexKey).
constexpr uint64_t kLookJudge = 1;         // Judge number -> first JudgeRule
constexpr uint64_t kLookJudgeLow = 2;      // low 16 bits of a Judge number -> first JudgeRule
constexpr uint64_t kLookNode = 3;          // name key -> first item node
constexpr uint64_t kLookNodeVariant = 4;   // name key and linked key -> first item node
constexpr uint64_t kLookLastArea = 5;      // paper option -> last paper area of its list
constexpr uint64_t kLookSymbol = 6;        // name hash and list -> first DescSymbol
constexpr uint64_t kLookRuleLow = 7;       // rule kind and low 16 bits of its number -> first NumberedRule

// Everything one compile builds; laid out afterwards as the description
// image. Zero-filled at creation. Every list has its last record beside
// its first, so appending never walks it.
struct DescriptionCompileState {
  uint8_t* header;  // the image header being built (kDescHeaderSize bytes)
  const NameTables* names;  // null: the static tables
  // The open item block.
  char* openItemName;
  uint16_t openNameKey;
  uint16_t openLinkedKey;
  bool openDefaultSet;  // a Default statement named the open node's default
  int keywordHint;  // row of the last keyword plus 1
  uint8_t* lastItemNode;
  // Lists in statement order.
  CommandStringEntry* commandStrings;
  CommandStringEntry* lastCommandString;
  JudgeRule* judges;
  JudgeRule* lastJudge;
  NumberedRule* rules[kRuleKindCount];  // index kRuleJudge unused
  NumberedRule* lastRules[kRuleKindCount];
  uint8_t* ruleGroups;  // ConditionBlock records of the first "Exclusive"
  // The six symbol lists of this compile and their lookup.
  DescSymbol* symbols[kRuleKindCount];
  DescSymbol* lastSymbols[kRuleKindCount];
  DescIndex symbolIndex;
  // Judges, item nodes and paper-area lists by key.
  DescIndex lookups;
  // Options of each option list by code, and each list's last option
  // (AddOptionUnique).
  DescIndex optionIndex;
  // What the compile skipped, and how often each keyword row handled a
  // statement.
  RejectedStatement* rejected;
  RejectedStatement* lastRejected;
  uint32_t rejectedCount;
  uint32_t keywordHits[kDescKeywordCount];
  uint32_t statementLine;
  uint32_t groupLines[5];  // line of each command group's statement
  bool versionSet;   // a "FileVersion" statement was taken
  // Cells that Judge code may still take. A Judge that names another
  // copies its code, so chains of Judges could grow the image far beyond
  // the file; a compile of a data file allows cells in proportion to its
  // bytes and rejects a Judge past that. Unbounded for a state made by
  // NewCompileState alone.
  size_t judgeCellsLeft;
  // A number of the statement lies outside its field's range: the
  // statement is rejected and keeps nothing.
  bool valueOutOfRange;
  // An allocation failed: the compile ends after the statement and fails,
  // whatever it had built.
  bool outOfMemory;
  // The records made while compiling (NewDescRecord, CopyDescText and the
  // lists above) are cut from this arena and given back with it.
  MemArena arena;
};

// Keyword handlers take the state and the statement; 1 accepts.
typedef int (*DescKeywordHandler)(DescriptionCompileState* state, StatementBuffers* statement);
struct DescriptionKeyword {
  const char* keyword;
  DescKeywordHandler handler;
};
// The keyword table: 23 rows and an end row.
extern const DescriptionKeyword kDescKeywords[kDescKeywordCount + 1];

// Creates a zero-filled compile state with its header; names null means
// the static tables. Null when memory runs out. Free with FreeCompileState.
DescriptionCompileState* NewCompileState(const NameTables* names);
// Frees the state and everything it holds.
void FreeCompileState(DescriptionCompileState* state);

// Compiles the data file at path with the static tables; null when the file
// cannot be read or memory runs out. The caller frees the state.
DescriptionCompileState* ParseDescriptionFile(const WCHAR* path);
// Compiles a data file or an in-memory text with the given tables.
DescriptionCompileState* ParseDescriptionFileWith(const WCHAR* path, const NameTables* names);
DescriptionCompileState* ParseDescriptionText(const uint8_t* text, uint32_t size, const NameTables* names);

// Hands one statement to its handler: 0 accepted, 3 rejected (recorded),
// 4 memory ran out (the compile is to fail).
int DispatchDescKeyword(DescriptionCompileState* state, StatementBuffers* statement);
// Records a skipped statement (line and keyword) in the state; when the
// record cannot be allocated the state is marked out of memory.
void RecordRejected(DescriptionCompileState* state, uint32_t line, const char* keyword);

// Rule keyword handlers: 1 accepts the statement, 0 rejects it (and marks
// the state out of memory when that was the reason). A name in the option
// word ("12=Name") enters the kind's symbol list even then, unless the
// number is one that an earlier accepted rule of the kind took: that
// statement is rejected whole, as its rule could never be reached.
int ParseJudgeKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseItemKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseActionKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseTransactKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseAlertKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseAlertActionKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseExclusiveKeyword(DescriptionCompileState* state, StatementBuffers* statement);

// Condition expressions. The code is a new block of cells ending with the
// end cell; *size gets its bytes. Null when the expression names something
// unknown, nests too deep, grows too large or memory runs out (which marks
// the state).
uint8_t* CompileConditionExpression(DescriptionCompileState* state, StatementBuffer* value, int32_t* size);
// True when every operator finds two values and the end leaves one.
bool IsConditionCodeBalanced(const uint8_t* code, size_t bytes);
// Bytes up to and including the end cell; 0 when there is none in bytes.
size_t ConditionCodeSize(const uint8_t* code, size_t bytes);
// Next token of a value, copied into token (kDescTokenSize bytes); the
// characters taken are overwritten with blanks. Returns its type.
int ScanDescToken(StatementBuffer* value, char* token);
// True when text starts with digits that no keyword character follows.
bool IsNumberToken(const char* text);
// Operator code of an operator text; 0 for a text not in the table.
int LookupDescOperator(const char* text);

// Empty (before a compile) and free (after it) the compile's six symbol
// lists.
void BeginDescSymbols(DescriptionCompileState* state);
void EndDescSymbols(DescriptionCompileState* state);
// Appends a copy of name with its rule number to a symbol list; false when
// memory runs out (the state is marked) or the list number is not 0 to 5.
bool AddDescSymbol(DescriptionCompileState* state, const char* name, int32_t value, int list);
// Number of the first symbol of that name in the list; 0 when none.
int32_t FindDescSymbol(const DescriptionCompileState* state, const char* name, int list);
// The Judge that the first Judge symbol of the name, or the number, names;
// null when there is none. The state keeps the rule.
JudgeRule* FindJudgeByName(const DescriptionCompileState* state, const char* name);
JudgeRule* FindJudgeRule(const DescriptionCompileState* state, int32_t number);
// True when a Judge of the compile has the number (low 16 bits compared, as
// references are resolved).
bool IsJudgeDefined(const DescriptionCompileState* state, uint64_t number);

// Reference words: the kind of the word's prefix and its number.
struct DescFlags {
  uint32_t kind;
  int32_t number;
  bool outOfRange;  // the word's number does not fit 32 bits
};
// Kind of the word's prefix ("AlertAction" before "Alert") with the number
// of the whole word; kRefSymbol for a word without a prefix.
DescFlags ParseDescFlags(const char* word);
// The field a reference word gives in a position that expects kind: the
// number for its own kind, the symbol's number for a name, else 0. A
// number that does not fit 32 bits gives 0 and marks the statement as out
// of range.
uint16_t ResolveDescReference(DescriptionCompileState* state, const char* word, uint32_t kind);
// Message-box icon style, button style and alert kind of a word; -1 for a
// word not in the table.
int LookupAlertIcon(const char* word);
int LookupAlertButtons(const char* word);
int LookupAlertKind(const char* word);

// Allocation of a record of the image layout (zero-filled), and of a copy
// of a text; both freed with FreeMem. During a compile they come from the
// compile state's arena (FreeMem then leaves them to it).
uint8_t* NewDescRecord(size_t bytes);
char* CopyDescText(const char* text);
