// Layout writer of the compiled description. One writer serves both the
// measures (no block: only the running position moves) and the layout, so
// the block's size field always equals the bytes written.
#include "description/description_writer.h"

#include <cstring>
#include <initializer_list>

#include "context/library_memory.h"
#include "description/description_index.h"
#include "description/description_layout.h"

namespace {

constexpr size_t kMaxImageSize = 0xFFFFFFFFu;

// An option list or value record that variants and "Identity" nodes share:
// the key they share it by, and what the plain node of that key wrote.
struct SharedList {
  uint16_t key;
  uint16_t baseType;
  uint64_t offset;
};

struct Layout {
  uint8_t* block;  // null while measuring
  size_t size;
  size_t pos;
  bool overflow;
  DescriptionCompileState* state;
  // Where each run of records starts; the lookups count from there.
  size_t judgesStart;
  size_t rulesStart[kRuleKindCount];
  size_t groupsStart;
  size_t stringsStart;
  SharedList* shared;
  size_t sharedCount;
  // While laying out: the offsets of Judges, rule lists, rule groups and
  // command strings by number or key, and the shared lists by key, so that
  // resolving a reference never walks a list. Memory for them ran out:
  // noMemory, and the layout fails.
  DescIndex lookups;
  bool noMemory;
};

// Kinds of the layout's lookup keys (DescIndexKey); the rule kinds follow
// kLookRuleList.
constexpr uint64_t kLookJudgeCode = 1;
constexpr uint64_t kLookRuleGroup = 2;
constexpr uint64_t kLookStringText = 3;
constexpr uint64_t kLookStringLength = 4;
constexpr uint64_t kLookShared = 5;
constexpr uint64_t kLookRuleList = 8;
// Value of a rule list without entries: its references resolve to 0.
constexpr uint64_t kEmptyRuleList = 1;

// Enters a key unless it is there already (the first of a number counts).
void IndexFirst(Layout* l, uint64_t key, uint64_t value) {
  if (FindDescIndex(&l->lookups, key) == 0 && !AddDescIndex(&l->lookups, key, value)) l->noMemory = true;
}

constexpr size_t kRuleEntrySize[kRuleKindCount] = {0, kOptionConditionSize, kActionEntrySize, kActionRuleSize,
                                                   kAlertActionSize, kSwitchRuleSize};

uint64_t Tagged(uint64_t offset) { return offset != 0 ? offset * 16 + 1 : 0; }
uint16_t Low16(uint64_t number) { return static_cast<uint16_t>(number); }
size_t TextBytes(size_t chars) { return (chars / 8 + 1) * 8; }
size_t WideTextBytes(size_t chars) { return (chars * 2 + 2 + 7) / 8 * 8; }

// Takes `bytes` at the running position: the record's offset goes to *at,
// and the return is where to write its fields (null while measuring or
// when the block is too small, which marks the layout as failed).
uint8_t* Take(Layout* l, size_t bytes, uint64_t* at) {
  size_t offset = l->pos;
  *at = offset;
  l->pos += bytes;
  if (l->block == nullptr) return nullptr;
  if (bytes > l->size || offset > l->size - bytes) {
    l->overflow = true;
    return nullptr;
  }
  return l->block + offset;
}

// Writes an 8-bit text with its terminator, padded to 8 bytes; 0 for null.
uint64_t PutText(Layout* l, const char* text) {
  if (text == nullptr) return 0;
  size_t n = std::strlen(text);
  uint64_t at;
  if (uint8_t* p = Take(l, TextBytes(n), &at)) std::memcpy(p, text, n);
  return at;
}

uint64_t PutWideText(Layout* l, const WCHAR* text) {
  if (text == nullptr) return 0;
  size_t n = 0;
  while (text[n] != 0) ++n;
  uint64_t at;
  if (uint8_t* p = Take(l, WideTextBytes(n), &at)) std::memcpy(p, text, n * sizeof(WCHAR));
  return at;
}

// Reverses a chain linked through the field at `next` in place and returns
// its new head; reversing twice gives the chain back. The layout writes
// lists from their last record to their first this way.
uint8_t* ReverseChain(uint8_t* head, size_t next) {
  uint8_t* reversed = nullptr;
  while (head != nullptr) {
    uint8_t* following = LoadLink(head, next);
    StoreLink(head, next, reversed);
    reversed = head;
    head = following;
  }
  return reversed;
}

size_t CountChain(const uint8_t* head, size_t next) {
  size_t n = 0;
  for (; head != nullptr; head = LoadLink(head, next)) ++n;
  return n;
}

bool HasCode(const JudgeRule* judge) {
  return judge->code != nullptr && judge->codeSize >= static_cast<int32_t>(kCellSize) &&
         judge->codeSize % static_cast<int32_t>(kCellSize) == 0;
}

// ---- Lookups; all compare the low 16 bits of a number and give 0 when
// there is nothing of that number or the number is 0.

uint64_t FindJudgeOffset(const Layout* l, uint64_t number) {
  if (Low16(number) == 0) return 0;
  return FindDescIndex(&l->lookups, DescIndexKey(kLookJudgeCode, Low16(number)));
}

// Tagged offset of the first entry of the first rule of that kind and
// number; 0 also for a rule without entries.
uint64_t FindRuleListOffset(const Layout* l, int kind, uint64_t number) {
  if (Low16(number) == 0) return 0;
  uint64_t value = FindDescIndex(&l->lookups, DescIndexKey(kLookRuleList + kind, Low16(number)));
  return value == kEmptyRuleList ? 0 : value;
}

// Enters the Judges with code, which are written in list order from
// judgesStart.
void IndexJudges(Layout* l) {
  size_t offset = l->judgesStart;
  for (const JudgeRule* j = l->state->judges; j != nullptr; j = j->next) {
    if (!HasCode(j)) continue;
    IndexFirst(l, DescIndexKey(kLookJudgeCode, Low16(static_cast<uint64_t>(j->number))), Tagged(offset));
    offset += static_cast<size_t>(j->codeSize);
  }
}

// Enters the rules of a kind, whose entries are written in list order from
// the kind's start.
void IndexRules(Layout* l, int kind) {
  size_t offset = l->rulesStart[kind];
  for (const NumberedRule* r = l->state->rules[kind]; r != nullptr; r = r->next) {
    IndexFirst(l, DescIndexKey(kLookRuleList + kind, Low16(static_cast<uint64_t>(r->number))),
               r->entries ? Tagged(offset) : kEmptyRuleList);
    offset += CountChain(r->entries, 0) * kRuleEntrySize[kind];
  }
}

uint64_t FindItemRuleListOffset(const Layout* l, uint64_t n) { return FindRuleListOffset(l, kRuleItem, n); }
uint64_t FindActionListOffset(const Layout* l, uint64_t n) { return FindRuleListOffset(l, kRuleAction, n); }
uint64_t FindTransactListOffset(const Layout* l, uint64_t n) { return FindRuleListOffset(l, kRuleTransact, n); }
uint64_t FindAlertActionListOffset(const Layout* l, uint64_t n) { return FindRuleListOffset(l, kRuleAlertAction, n); }
uint64_t FindAlertListOffset(const Layout* l, uint64_t n) { return FindRuleListOffset(l, kRuleAlert, n); }

// Plain offset of the first rule group of a name key (0 while measuring,
// where it is not needed).
uint64_t FindRuleGroupOffset(const Layout* l, uint16_t nameKey) {
  if (nameKey == 0) return 0;
  return FindDescIndex(&l->lookups, DescIndexKey(kLookRuleGroup, nameKey));
}

void IndexRuleGroups(Layout* l) {
  size_t offset = l->groupsStart;
  for (const uint8_t* g = l->state->ruleGroups; g != nullptr; g = LoadLink(g, kCbNext)) {
    if (uint16_t nameKey = LoadU16(g, kCbNameKey)) IndexFirst(l, DescIndexKey(kLookRuleGroup, nameKey), offset);
    offset += kConditionBlockSize;
  }
}

// Plain offset and length of the text of the first command string of a
// number; 0 and 0 when there is none.
uint64_t FindCommandString(const Layout* l, uint64_t number, uint64_t* length) {
  *length = 0;
  if (Low16(number) == 0) return 0;
  uint64_t offset = FindDescIndex(&l->lookups, DescIndexKey(kLookStringText, Low16(number)));
  if (offset != 0) *length = FindDescIndex(&l->lookups, DescIndexKey(kLookStringLength, Low16(number)));
  return offset;
}

// Enters the command strings with a text, written in list order from
// stringsStart.
void IndexCommandStrings(Layout* l) {
  size_t offset = l->stringsStart;
  for (const CommandStringEntry* c = l->state->commandStrings; c != nullptr; c = c->next) {
    if (c->text == nullptr) continue;
    uint16_t number = Low16(static_cast<uint64_t>(c->number));
    if (FindDescIndex(&l->lookups, DescIndexKey(kLookStringText, number)) == 0) {
      IndexFirst(l, DescIndexKey(kLookStringText, number), offset);
      IndexFirst(l, DescIndexKey(kLookStringLength, number), static_cast<uint64_t>(c->length));
    }
    offset += TextBytes(std::strlen(c->text));
  }
}

// ---- Rule section.

bool HasRuleData(const DescriptionCompileState* s) {
  if (s->judges != nullptr || s->ruleGroups != nullptr) return true;
  for (int kind = kRuleItem; kind < kRuleKindCount; ++kind) {
    if (s->rules[kind] != nullptr) return true;
  }
  return false;
}

// Resolves the rule numbers that an entry of the compile state holds.
void ResolveRuleEntry(const Layout* l, int kind, const uint8_t* from, uint8_t* to) {
  switch (kind) {
    case kRuleItem:
      for (size_t field : {kOcFirst, kOcSecond, kOcThird}) StoreU64(to, field, FindJudgeOffset(l, LoadU64(from, field)));
      break;
    case kRuleTransact:
      StoreU64(to, kArCondition, FindJudgeOffset(l, LoadU64(from, kArCondition)));
      StoreU64(to, kArEntries, FindActionListOffset(l, LoadU64(from, kArEntries)));
      break;
    case kRuleAlertAction:
      StoreU64(to, kAaActions, FindTransactListOffset(l, LoadU64(from, kAaActions)));
      break;
    case kRuleAlert:
      StoreU64(to, kSrCondition, FindJudgeOffset(l, LoadU64(from, kSrCondition)));
      StoreU64(to, kSrAlertActions, FindAlertActionListOffset(l, LoadU64(from, kSrAlertActions)));
      break;
    default:  // "Action" entries are copied as they are
      break;
  }
}

void SerializeRuleData(Layout* l) {
  DescriptionCompileState* s = l->state;
  if (!HasRuleData(s)) return;
  l->judgesStart = l->pos;
  if (l->block != nullptr) IndexJudges(l);
  for (const JudgeRule* j = s->judges; j != nullptr; j = j->next) {
    if (!HasCode(j)) continue;
    uint64_t at;
    if (uint8_t* p = Take(l, static_cast<size_t>(j->codeSize), &at)) std::memcpy(p, j->code, static_cast<size_t>(j->codeSize));
  }
  // Each kind refers only to kinds written before it.
  for (int kind : {kRuleItem, kRuleAction, kRuleTransact, kRuleAlertAction, kRuleAlert}) {
    l->rulesStart[kind] = l->pos;
    if (l->block != nullptr) IndexRules(l, kind);
    size_t size = kRuleEntrySize[kind];
    for (const NumberedRule* r = s->rules[kind]; r != nullptr; r = r->next) {
      for (const uint8_t* e = r->entries; e != nullptr; e = LoadLink(e, 0)) {
        uint64_t at;
        uint8_t* p = Take(l, size, &at);
        if (p == nullptr) continue;
        std::memcpy(p, e, size);
        StoreU64(p, 0, LoadLink(e, 0) != nullptr ? Tagged(at + size) : 0);
        ResolveRuleEntry(l, kind, e, p);
      }
    }
  }
  l->groupsStart = l->pos;
  if (l->block != nullptr) IndexRuleGroups(l);
  for (const uint8_t* g = s->ruleGroups; g != nullptr; g = LoadLink(g, kCbNext)) {
    uint64_t at;
    uint8_t* p = Take(l, kConditionBlockSize, &at);
    if (p == nullptr) continue;
    std::memcpy(p, g, kConditionBlockSize);
    StoreU64(p, kCbNext, LoadLink(g, kCbNext) != nullptr ? at + kConditionBlockSize : 0);
    for (size_t field : {kCbFirst, kCbSecond, kCbThird}) StoreU64(p, field, FindJudgeOffset(l, LoadU64(g, field)));
    StoreU64(p, kCbOptions, FindItemRuleListOffset(l, LoadU64(g, kCbOptions)));
    StoreU64(p, kCbSwitches, FindAlertListOffset(l, LoadU64(g, kCbSwitches)));
    StoreU64(p, kCbActions, FindTransactListOffset(l, LoadU64(g, kCbActions)));
    StoreU64(p, kCbActions2, FindTransactListOffset(l, LoadU64(g, kCbActions2)));
  }
  if (l->block != nullptr && s->ruleGroups != nullptr) StoreU64(l->block, kHdrRuleGroups, l->groupsStart);
}

// ---- Item section.

// Enters the offset `*at` of a pair text written earlier into entry i of
// its array and moves `*at` past the text.
void PlacePairText(const uint8_t* text, uint8_t* array, int32_t i, size_t* at) {
  if (text == nullptr) return;
  if (array != nullptr) StoreU64(array, static_cast<size_t>(i) * 8, *at);
  *at += TextBytes(std::strlen(reinterpret_cast<const char*>(text)));
}

// Writes one option's own data, its text and the option record; `next` is
// the offset of the option that follows it in the list.
uint64_t SerializeOption(Layout* l, const uint8_t* option, uint16_t base, uint64_t next) {
  uint64_t areas = 0;
  uint64_t papers = 0;
  uint64_t firstNames = 0;
  uint64_t secondNames = 0;
  int32_t count = 0;
  size_t recordSize = kOptionSizePick;
  if (base == kUiPickPage) {
    recordSize = kOptionSizePageSlot;
    uint8_t* reversed = ReverseChain(LoadLink(option, kOptPaperAreas), kAreaNext);
    for (uint8_t* a = reversed; a != nullptr; a = LoadLink(a, kAreaNext)) {
      uint64_t at;
      if (uint8_t* p = Take(l, kPaperAreaSize, &at)) {
        std::memcpy(p, a, kPaperAreaSize);
        StoreU64(p, kAreaNext, areas);
      }
      areas = at;
    }
    ReverseChain(reversed, kAreaNext);
  } else if (base == kUiPickSlot) {
    recordSize = kOptionSizePageSlot;
    const uint8_t* array = LoadLink(option, kOptSlotPapers);
    count = LoadI32(option, kOptSlotCount);
    if (array == nullptr || count < 0) count = 0;
    if (count > 0) {
      if (uint8_t* p = Take(l, static_cast<size_t>(count) * 2, &papers)) std::memcpy(p, array, static_cast<size_t>(count) * 2);
    }
  } else if (base == kUiFontTbl) {
    recordSize = kOptionSizeFontTbl;
    const uint8_t* first = LoadLink(option, kOptFontFirst);
    const uint8_t* second = LoadLink(option, kOptFontSecond);
    count = LoadI32(option, kOptFontCount);
    if (first == nullptr || second == nullptr || count < 0) count = 0;
    size_t pairsStart = l->pos;
    for (int32_t i = 0; i < count; ++i) {
      PutText(l, reinterpret_cast<const char*>(LoadLink(first, static_cast<size_t>(i) * 8)));
      PutText(l, reinterpret_cast<const char*>(LoadLink(second, static_cast<size_t>(i) * 8)));
    }
    if (count > 0) {
      uint8_t* firstArray = Take(l, static_cast<size_t>(count) * 8, &firstNames);
      uint8_t* secondArray = Take(l, static_cast<size_t>(count) * 8, &secondNames);
      // The pair texts lie in order from pairsStart.
      size_t at = pairsStart;
      for (int32_t i = 0; i < count; ++i) {
        PlacePairText(LoadLink(first, static_cast<size_t>(i) * 8), firstArray, i, &at);
        PlacePairText(LoadLink(second, static_cast<size_t>(i) * 8), secondArray, i, &at);
      }
    }
  }
  uint64_t text = PutText(l, reinterpret_cast<const char*>(LoadLink(option, kOptText)));
  uint64_t at;
  uint8_t* p = Take(l, recordSize, &at);
  if (p == nullptr) return at;
  StoreU64(p, kOptNext, next);
  StoreU64(p, kOptCode, LoadU64(option, kOptCode));
  StoreU64(p, kOptText, text);
  if (base == kUiPickPage) {
    StoreI32(p, kOptPaperWidth, LoadI32(option, kOptPaperWidth));
    StoreI32(p, kOptPaperLength, LoadI32(option, kOptPaperLength));
    StoreU64(p, kOptPaperAreas, areas);
  } else if (base == kUiPickSlot) {
    StoreI32(p, kOptSlotCount, count);
    StoreU64(p, kOptSlotPapers, papers);
  } else if (base == kUiFontTbl) {
    StoreI32(p, kOptFontCount, count);
    StoreU64(p, kOptFontFirst, firstNames);
    StoreU64(p, kOptFontSecond, secondNames);
  }
  return at;
}

// Writes an option list from its last option to its first, linked in list
// order; the offset of its first option.
uint64_t SerializePickList(Layout* l, uint8_t* first, uint16_t base) {
  uint8_t* reversed = ReverseChain(first, kOptNext);
  uint64_t next = 0;
  for (const uint8_t* o = reversed; o != nullptr; o = LoadLink(o, kOptNext)) next = SerializeOption(l, o, base, next);
  ReverseChain(reversed, kOptNext);
  return next;
}

uint64_t SerializeBooleanItem(Layout* l, const uint8_t* record) {
  uint64_t trueText = PutText(l, reinterpret_cast<const char*>(LoadLink(record, kBoolTrueText)));
  uint64_t falseText = PutText(l, reinterpret_cast<const char*>(LoadLink(record, kBoolFalseText)));
  uint64_t at;
  if (uint8_t* p = Take(l, kBooleanRecordSize, &at)) {
    StoreI64(p, kBoolDefault, LoadI64(record, kBoolDefault));
    StoreU64(p, kBoolTrueText, trueText);
    StoreU64(p, kBoolFalseText, falseText);
  }
  return at;
}

// Records without links are copied as they are.
uint64_t SerializePlainRecord(Layout* l, const uint8_t* record, size_t size) {
  uint64_t at;
  if (uint8_t* p = Take(l, size, &at)) std::memcpy(p, record, size);
  return at;
}

// The options or value record of a plain node, by its type without the
// modifier bits; 0 for a node without one or of any other type.
uint64_t SerializeNodeRecord(Layout* l, const uint8_t* node) {
  uint8_t* record = LoadLink(node, kNodeOptions);
  if (record == nullptr) return 0;
  uint16_t base = BaseType(LoadU16(node, kNodeUiType));
  switch (base) {
    case kUiPickOne:
    case kUiPickMany:
    case kUiPickPage:
    case kUiPickSlot:
    case kUiFontTbl: return SerializePickList(l, record, base);
    case kUiBoolean: return SerializeBooleanItem(l, record);
    case kUiNumeric: return SerializePlainRecord(l, record, kNumericRecordSize);
    case kUiString: return SerializePlainRecord(l, record, kStringRecordSize);
    default: return 0;
  }
}

uint64_t SerializeCommandTexts(Layout* l, const uint8_t* texts) {
  if (texts == nullptr) return 0;
  uint64_t first = PutText(l, reinterpret_cast<const char*>(LoadLink(texts, kCmdTextFirst)));
  uint64_t second = PutText(l, reinterpret_cast<const char*>(LoadLink(texts, kCmdTextSecond)));
  uint64_t at;
  if (uint8_t* p = Take(l, kCommandTextsSize, &at)) {
    StoreU64(p, kCmdTextFirst, first);
    StoreU64(p, kCmdTextSecond, second);
  }
  return at;
}

bool IsPlainNode(const uint8_t* node) { return LoadU16(node, kNodeLinkedKey) == 0; }

// The key by which a variant or "Identity" node shares its list: the
// aliased item's for "Identity", the node's own for a variant.
uint16_t SharedKeyOf(const uint8_t* node) {
  return (LoadU16(node, kNodeUiType) & kUiIdentity) ? LoadU16(node, kNodeLinkedKey) : LoadU16(node, kNodeNameKey);
}

SharedList* FindShared(const Layout* l, uint16_t key) {
  uint64_t slot = FindDescIndex(&l->lookups, DescIndexKey(kLookShared, key));
  return slot != 0 ? &l->shared[slot - 1] : nullptr;
}

// Builds the table of the keys whose lists variants and "Identity" nodes
// share; false when memory runs out.
bool BuildSharedTable(Layout* l, const uint8_t* first) {
  size_t linked = 0;
  for (const uint8_t* n = first; n != nullptr; n = LoadLink(n, kNodeNext)) linked += IsPlainNode(n) ? 0 : 1;
  if (linked == 0) return true;
  l->shared = static_cast<SharedList*>(AllocZero(linked * sizeof(SharedList)));
  if (l->shared == nullptr) return false;
  for (const uint8_t* n = first; n != nullptr; n = LoadLink(n, kNodeNext)) {
    if (IsPlainNode(n) || FindShared(l, SharedKeyOf(n)) != nullptr) continue;
    if (!AddDescIndex(&l->lookups, DescIndexKey(kLookShared, SharedKeyOf(n)), l->sharedCount + 1)) return false;
    l->shared[l->sharedCount++].key = SharedKeyOf(n);
  }
  return true;
}

// Writes one node with its records; `next` is the offset of the node that
// follows it in the block's item list. Returns the node's offset.
uint64_t SerializeItemNode(Layout* l, const uint8_t* node, uint64_t next) {
  uint16_t type = LoadU16(node, kNodeUiType);
  uint64_t options = 0;
  if (IsPlainNode(node)) {
    options = SerializeNodeRecord(l, node);
    if (SharedList* shared = FindShared(l, LoadU16(node, kNodeNameKey))) {
      shared->offset = options;
      shared->baseType = BaseType(type);
    }
  } else if (const SharedList* shared = FindShared(l, SharedKeyOf(node))) {
    // A list written for another type would be read as the wrong records.
    if (shared->baseType == BaseType(type)) options = shared->offset;
  }
  uint64_t texts = SerializeCommandTexts(l, LoadLink(node, kNodeCommandTexts));
  uint64_t group = FindRuleGroupOffset(l, LoadU16(node, kNodeNameKey));
  uint64_t at;
  uint8_t* p = Take(l, kItemNodeSize, &at);
  if (p == nullptr) return at;
  StoreU64(p, kNodeNext, next);
  StoreU64(p, kNodeCommandTexts, texts);
  StoreU64(p, kNodeRuleGroup, group);
  StoreU64(p, kNodeOptions, options);
  std::memcpy(p + kNodeNameKey, node + kNodeNameKey, kNodeDefault + 2 - kNodeNameKey);
  size_t slot = DescItemSlotOffset(LoadU16(node, kNodeItemId));
  if (slot != 0 && (IsPlainNode(node) || LoadU64(l->block, slot) == 0)) StoreU64(l->block, slot, at);
  return at;
}

// The item list of the block runs with the variants and "Identity" nodes
// first, in reverse file order, then the plain nodes in file order. The
// nodes are written from the last of that order to the first: the plain
// nodes from the last in the file, then the others from the first.
bool SerializeOptionLists(Layout* l) {
  uint8_t* first = LoadLink(l->state->header, kHdrItemList);
  if (l->block != nullptr && !BuildSharedTable(l, first)) return false;
  uint64_t next = 0;
  uint8_t* reversed = ReverseChain(first, kNodeNext);
  for (const uint8_t* n = reversed; n != nullptr; n = LoadLink(n, kNodeNext)) {
    if (IsPlainNode(n)) next = SerializeItemNode(l, n, next);
  }
  ReverseChain(reversed, kNodeNext);
  for (const uint8_t* n = first; n != nullptr; n = LoadLink(n, kNodeNext)) {
    if (!IsPlainNode(n)) next = SerializeItemNode(l, n, next);
  }
  if (l->block != nullptr) StoreU64(l->block, kHdrItemList, next);
  return true;
}

// ---- Strings, command groups and font lists.

uint64_t SerializeCommandBlock(Layout* l, const uint8_t* block);

// Writes a command list from its last node to its first; the offset of its
// first node.
uint64_t SerializeCommandList(Layout* l, uint8_t* first) {
  uint8_t* reversed = ReverseChain(first, kCnNext);
  uint64_t next = 0;
  for (const uint8_t* n = reversed; n != nullptr; n = LoadLink(n, kCnNext)) {
    uint64_t kind = LoadU64(n, kCnKind);
    if (kind < kCmdGroupType || kind > kCmdFontType) continue;
    uint64_t inner = kind == kCmdConditional ? SerializeCommandBlock(l, LoadLink(n, kCnBlock)) : 0;
    uint64_t at;
    uint8_t* p = Take(l, CommandNodeSize(kind), &at);
    if (p != nullptr) {
      StoreU64(p, kCnNext, next);
      StoreU64(p, kCnKind, kind);
      if (kind == kCmdGroupType) {
        StoreU16(p, kCnNameKey, LoadU16(n, kCnNameKey));
        StoreI16(p, kCnNumber, LoadI16(n, kCnNumber));
      } else if (kind == kCmdStringType) {
        uint64_t length = 0;
        StoreU64(p, kCnStringText, FindCommandString(l, LoadU64(n, kCnStringNumber), &length));
        StoreU64(p, kCnStringLength, length);
      } else if (kind == kCmdConditional) {
        StoreU64(p, kCnBlock, inner);
      }
    }
    next = at;
  }
  ReverseChain(reversed, kCnNext);
  return next;
}

uint64_t SerializeCommandBlock(Layout* l, const uint8_t* block) {
  if (block == nullptr) return 0;
  uint64_t thenList = SerializeCommandList(l, LoadLink(block, kBlkThen));
  uint64_t elseList = SerializeCommandList(l, LoadLink(block, kBlkElse));
  uint64_t at;
  if (uint8_t* p = Take(l, kCommandBlockSize, &at)) {
    StoreU64(p, kBlkCondition, FindJudgeOffset(l, LoadU64(block, kBlkCondition)));
    StoreU64(p, kBlkThen, thenList);
    StoreU64(p, kBlkElse, elseList);
  }
  return at;
}

// Entries of a font list up to its count, stopping at a null entry.
uint32_t FontEntryCount(const uint8_t* array, uint32_t count) {
  uint32_t n = 0;
  while (array != nullptr && n < count && LoadLink(array, n * 8) != nullptr) ++n;
  return n;
}

void SerializeFontList(Layout* l, size_t field, size_t countField) {
  const uint8_t* array = LoadLink(l->state->header, field);
  uint32_t count = FontEntryCount(array, LoadU32(l->state->header, countField));
  if (count == 0) return;
  size_t start = l->pos;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = LoadLink(array, i * 8);
    uint64_t name = PutText(l, reinterpret_cast<const char*>(LoadLink(entry, kFontName)));
    uint64_t at;
    if (uint8_t* p = Take(l, kFontIdEntrySize, &at)) {
      StoreI32(p, kFontId, LoadI32(entry, kFontId));
      StoreU64(p, kFontName, name);
    }
  }
  uint64_t arrayAt;
  uint8_t* p = Take(l, static_cast<size_t>(count) * 8, &arrayAt);
  if (p == nullptr) return;
  // The entries lie in order from start, each behind its name.
  size_t at = start;
  for (uint32_t i = 0; i < count; ++i) {
    const char* name = reinterpret_cast<const char*>(LoadLink(LoadLink(array, i * 8), kFontName));
    if (name != nullptr) at += TextBytes(std::strlen(name));
    StoreU64(p, i * 8, at);
    at += kFontIdEntrySize;
  }
  StoreU64(l->block, field, arrayAt);
  StoreU32(l->block, countField, count);
}

void SerializeStringsAndFontLists(Layout* l) {
  const uint8_t* header = l->state->header;
  l->stringsStart = l->pos;
  if (l->block != nullptr) IndexCommandStrings(l);
  for (const CommandStringEntry* c = l->state->commandStrings; c != nullptr; c = c->next) PutText(l, c->text);
  for (size_t field : {kHdrUiResDllName, kHdrDepDllName}) {
    uint64_t at = PutWideText(l, reinterpret_cast<const WCHAR*>(LoadLink(header, field)));
    if (l->block != nullptr) StoreU64(l->block, field, at);
  }
  for (int slot = 0; slot < kGroupSlotCount; ++slot) {
    size_t field = kHdrCommandGroups + 8 * static_cast<size_t>(slot);
    uint64_t at = SerializeCommandBlock(l, LoadLink(header, field));
    if (l->block != nullptr) StoreU64(l->block, field, at);
  }
  SerializeFontList(l, kHdrDeviceFonts, kHdrDeviceFontCount);
  SerializeFontList(l, kHdrFontCartridge, kHdrFontCartridgeCount);
}

Layout MeasuringLayout(DescriptionCompileState* state) {
  Layout l = {};
  l.state = state;
  return l;
}

}  // namespace

size_t MeasureRuleData(DescriptionCompileState* state) {
  if (state == nullptr) return 0;
  Layout l = MeasuringLayout(state);
  SerializeRuleData(&l);
  return l.pos;
}

size_t MeasureOptionLists(DescriptionCompileState* state) {
  if (state == nullptr) return 0;
  Layout l = MeasuringLayout(state);
  SerializeOptionLists(&l);
  return l.pos;
}

size_t MeasureStringsAndFontLists(DescriptionCompileState* state) {
  if (state == nullptr) return 0;
  Layout l = MeasuringLayout(state);
  SerializeStringsAndFontLists(&l);
  return l.pos;
}

size_t MeasureDescription(DescriptionCompileState* state) {
  if (state == nullptr) return 0;
  size_t size = kDescHeaderSize + MeasureRuleData(state) + MeasureOptionLists(state) + MeasureStringsAndFontLists(state);
  return size <= kMaxImageSize ? size : 0;
}

int SerializeDescription(uint8_t* block, size_t size, DescriptionCompileState* state) {
  if (block == nullptr || state == nullptr || size < kDescHeaderSize || size > kMaxImageSize) {
    FreeCompileState(state);
    return 0;
  }
  Layout l = {};
  l.block = block;
  l.size = size;
  l.pos = kDescHeaderSize;
  l.state = state;
  std::memcpy(block + kHdrVersion, state->header + kHdrVersion, kHdrVersionChars * sizeof(WCHAR));
  StoreU32(block, kHdrTotalSize, static_cast<uint32_t>(size));
  SerializeRuleData(&l);
  bool written = SerializeOptionLists(&l);
  SerializeStringsAndFontLists(&l);
  FreeMem(l.shared);
  FreeDescIndex(&l.lookups);
  FreeCompileState(state);
  return written && !l.noMemory && !l.overflow && l.pos == size ? 1 : 0;
}
