// Check and relocation of a stored description block.
//
// The check walks the block from its header as the readers will, with one
// byte of ownership map per block byte. Every record is claimed once, at
// an even offset inside the block and overlapping nothing else, so lists
// cannot loop, no link field is relocated twice and no record is checked
// twice; texts and condition code are data that must end inside the block
// and may not overlap a record, so relocating never changes them. Only the
// rule lists, which several rule groups may share, may be reached twice.
// Relocation then visits every claimed record once, in block order.
#include "description/description_relocate.h"

#include <cstring>
#include <initializer_list>

#include "description/description_layout.h"
#include "context/library_memory.h"

namespace {

// Nesting of conditional command blocks accepted in a stored block; the
// compiler nests at most 32 deep.
constexpr int kMaxCommandNesting = 64;

enum RecordKind : uint8_t {
  kRecNone,
  kRecNode,
  kRecCommandTexts,
  kRecPickOption,
  kRecPageOption,
  kRecSlotOption,
  kRecFontOption,
  kRecPaperArea,
  kRecBoolean,
  kRecNumeric,
  kRecString,
  kRecTextArray,
  kRecFontArray,
  kRecPaperArray,
  kRecFontEntry,
  kRecOptionCondition,
  kRecActionEntry,
  kRecActionRule,
  kRecAlertAction,
  kRecSwitchRule,
  kRecGroup,
  kRecCommandBlock,
  kRecGroupTypeNode,
  kRecStringNode,
  kRecConditionalNode,
  kRecFontNode,
  kRecKindCount,
};

// Ownership map values: a record's first byte, its other bytes, and the
// data kinds (a text, a wide text, condition code whose cells start at
// offsets of 0 or 2 modulo 4).
constexpr uint8_t kMapStart = 0x80;
constexpr uint8_t kMapInterior = 0x40;
constexpr uint8_t kMapKindBits = 0x1F;
static_assert(kRecKindCount <= kMapKindBits + 1, "record kinds fit the map's kind bits");
constexpr uint8_t kMapText = 0x21;
constexpr uint8_t kMapWideText = 0x22;
constexpr uint8_t kMapCode0 = 0x23;
constexpr uint8_t kMapCode2 = 0x24;

bool IsFreeOrData(uint8_t mark) { return mark == 0 || (mark & 0xE0) == 0x20; }

// Link fields of each record kind: offset and whether the link is tagged.
struct LinkField {
  uint8_t offset;
  bool tagged;
};
struct KindLayout {
  size_t size;     // 0: an array sized by its owner
  bool linkArray;  // an array of plain links
  uint8_t linkCount;
  LinkField links[8];
};
constexpr KindLayout kKinds[kRecKindCount] = {
    /* none */ {0, false, 0, {}},
    /* node */ {kItemNodeSize, false, 4, {{0, false}, {8, false}, {16, false}, {24, false}}},
    /* command texts */ {kCommandTextsSize, false, 2, {{0, false}, {8, false}}},
    /* pick option */ {kOptionSizePick, false, 2, {{0, false}, {16, false}}},
    /* page option */ {kOptionSizePageSlot, false, 3, {{0, false}, {16, false}, {32, false}}},
    /* slot option */ {kOptionSizePageSlot, false, 3, {{0, false}, {16, false}, {32, false}}},
    /* font option */ {kOptionSizeFontTbl, false, 4, {{0, false}, {16, false}, {32, false}, {40, false}}},
    /* paper area */ {kPaperAreaSize, false, 1, {{0, false}}},
    /* boolean */ {kBooleanRecordSize, false, 2, {{8, false}, {16, false}}},
    /* numeric */ {kNumericRecordSize, false, 0, {}},
    /* string */ {kStringRecordSize, false, 0, {}},
    /* text array */ {0, true, 0, {}},
    /* font array */ {0, true, 0, {}},
    /* paper array */ {0, false, 0, {}},
    /* font entry */ {kFontIdEntrySize, false, 1, {{8, false}}},
    /* option condition */ {kOptionConditionSize, false, 4, {{0, true}, {8, true}, {16, true}, {24, true}}},
    /* action entry */ {kActionEntrySize, false, 1, {{0, true}}},
    /* action rule */ {kActionRuleSize, false, 3, {{0, true}, {8, true}, {16, true}}},
    /* alert action */ {kAlertActionSize, false, 2, {{0, true}, {16, true}}},
    /* switch rule */ {kSwitchRuleSize, false, 3, {{0, true}, {8, true}, {24, true}}},
    /* group */
    {kConditionBlockSize,
     false,
     8,
     {{0, false}, {8, true}, {16, true}, {24, true}, {32, true}, {40, true}, {48, true}, {56, true}}},
    /* command block */ {kCommandBlockSize, false, 3, {{0, true}, {8, false}, {16, false}}},
    /* group-type node */ {24, false, 1, {{0, false}}},
    /* string node */ {32, false, 2, {{0, false}, {24, false}}},
    /* conditional node */ {24, false, 2, {{0, false}, {16, false}}},
    /* font node */ {16, false, 1, {{0, false}}},
};

struct Checker {
  const uint8_t* block;
  size_t size;
  uint8_t* map;
};

bool Fits(const Checker* c, size_t offset, size_t bytes) { return offset <= c->size && bytes <= c->size - offset; }

// A plain link: 0, or an even offset past the header and inside the block.
bool PlainTarget(const Checker* c, uint64_t value, size_t* offset) {
  *offset = 0;
  if (value == 0) return true;
  if ((value & 1) != 0 || value < kDescHeaderSize || value >= c->size) return false;
  *offset = static_cast<size_t>(value);
  return true;
}

// A tagged link: 0, or offset x 16 + 1 for an offset as above.
bool TaggedTarget(const Checker* c, uint64_t value, size_t* offset) {
  *offset = 0;
  if (value == 0) return true;
  if ((value & 0xF) != 1) return false;
  return PlainTarget(c, value >> 4, offset);
}

uint64_t Field(const Checker* c, size_t offset, size_t field) { return LoadU64(c->block, offset + field); }

enum ClaimResult { kClaimBad, kClaimNew, kClaimSeen };

// Claims bytes for a record of a kind: new when they were free; seen when
// a record of the same kind already starts there; bad otherwise.
ClaimResult ClaimRecord(Checker* c, size_t offset, size_t bytes, uint8_t kind) {
  if (bytes == 0 || !Fits(c, offset, bytes)) return kClaimBad;
  if (c->map[offset] == (kMapStart | kind)) return kClaimSeen;
  // Every byte must be free: eight at a time, then the rest.
  size_t i = offset;
  for (; i + 8 <= offset + bytes; i += 8) {
    if (LoadU64(c->map, i) != 0) return kClaimBad;
  }
  for (; i < offset + bytes; ++i) {
    if (c->map[i] != 0) return kClaimBad;
  }
  c->map[offset] = static_cast<uint8_t>(kMapStart | kind);
  std::memset(c->map + offset + 1, kMapInterior, bytes - 1);
  return kClaimNew;
}

bool ClaimNew(Checker* c, size_t offset, size_t bytes, uint8_t kind) {
  return ClaimRecord(c, offset, bytes, kind) == kClaimNew;
}

// Marks checked data; bytes that already carry a data mark keep it.
void MarkData(Checker* c, size_t from, size_t to, uint8_t mark) {
  for (size_t i = from; i < to; ++i) {
    if (c->map[i] == 0) c->map[i] = mark;
  }
}

// An 8-bit text: its terminator lies inside the block, and no byte up to
// it belongs to a record. Reaching a byte of a text already checked ends
// the walk: that text's terminator follows.
bool CheckText(Checker* c, uint64_t link) {
  size_t offset;
  if (!PlainTarget(c, link, &offset)) return false;
  if (offset == 0) return true;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  for (size_t i = offset; i < c->size; ++i) {
    // Eight free bytes of which none is 0 are passed at once.
    if (i + 8 <= c->size && LoadU64(c->map, i) == 0) {
      uint64_t bytes = LoadU64(c->block, i);
      if (((bytes - kOnes) & ~bytes & kHighs) == 0) {
        i += 7;
        continue;
      }
    }
    uint8_t mark = c->map[i];
    if (mark == kMapText || (IsFreeOrData(mark) && c->block[i] == 0)) {
      MarkData(c, offset, i + 1, kMapText);
      return true;
    }
    if (!IsFreeOrData(mark)) return false;
  }
  return false;
}

bool CheckWideText(Checker* c, uint64_t link) {
  size_t offset;
  if (!PlainTarget(c, link, &offset)) return false;
  if (offset == 0) return true;
  for (size_t i = offset; i + 1 < c->size; i += 2) {
    if (c->map[i] == kMapWideText) {
      MarkData(c, offset, i, kMapWideText);
      return true;
    }
    if (!IsFreeOrData(c->map[i]) || !IsFreeOrData(c->map[i + 1])) return false;
    if (LoadU16(c->block, i) == 0) {
      MarkData(c, offset, i + 2, kMapWideText);
      return true;
    }
  }
  return false;
}

// Condition code (a tagged link): cells up to the end cell {3, 10} inside
// the block. The evaluator bounds its own stack.
bool CheckCode(Checker* c, uint64_t link) {
  size_t offset;
  if (!TaggedTarget(c, link, &offset)) return false;
  if (offset == 0) return true;
  uint8_t mark = offset % 4 == 0 ? kMapCode0 : kMapCode2;
  for (size_t i = offset; Fits(c, i, kCellSize); i += kCellSize) {
    if (c->map[i] == mark) {
      MarkData(c, offset, i, mark);
      return true;
    }
    for (size_t k = i; k < i + kCellSize; ++k) {
      if (!IsFreeOrData(c->map[k])) return false;
    }
    if (LoadU16(c->block, i) == kOpOperator && LoadU16(c->block, i + 2) == kOperatorEnd) {
      MarkData(c, offset, i + kCellSize, mark);
      return true;
    }
  }
  return false;
}

// A tray's counted array of u16 paper codes, owned by its option; a count
// of 0 goes with a null link.
bool CheckPaperArray(Checker* c, uint64_t link, int32_t count) {
  size_t offset;
  if (count < 0 || !PlainTarget(c, link, &offset)) return false;
  if (count == 0 || offset == 0) return count == 0 && offset == 0;
  return ClaimNew(c, offset, static_cast<size_t>(count) * 2, kRecPaperArray);
}

// A counted array of text links.
bool CheckTextArray(Checker* c, uint64_t link, int32_t count) {
  size_t offset;
  if (count < 0 || !PlainTarget(c, link, &offset)) return false;
  if (count == 0 || offset == 0) return count == 0 && offset == 0;
  size_t bytes = static_cast<size_t>(count) * 8;
  if (!ClaimNew(c, offset, bytes, kRecTextArray)) return false;
  for (size_t i = 0; i < bytes; i += 8) {
    if (!CheckText(c, Field(c, offset, i))) return false;
  }
  return true;
}

// ---- Rule section.

bool CheckRuleList(Checker* c, uint64_t link, uint8_t kind);

bool CheckRuleFields(Checker* c, size_t offset, uint8_t kind) {
  switch (kind) {
    case kRecOptionCondition:
      return CheckCode(c, Field(c, offset, kOcFirst)) && CheckCode(c, Field(c, offset, kOcSecond)) &&
             CheckCode(c, Field(c, offset, kOcThird));
    case kRecActionRule:
      return CheckCode(c, Field(c, offset, kArCondition)) &&
             CheckRuleList(c, Field(c, offset, kArEntries), kRecActionEntry);
    case kRecAlertAction:
      return CheckRuleList(c, Field(c, offset, kAaActions), kRecActionRule);
    case kRecSwitchRule:
      return CheckCode(c, Field(c, offset, kSrCondition)) &&
             CheckRuleList(c, Field(c, offset, kSrAlertActions), kRecAlertAction);
    default:
      return true;
  }
}

// A list of rule records from its tagged head. The head may be a list
// that another reference reached already; every next link must reach a
// record not seen before, which also ends every loop.
bool CheckRuleList(Checker* c, uint64_t link, uint8_t kind) {
  size_t offset;
  if (!TaggedTarget(c, link, &offset)) return false;
  if (offset == 0) return true;
  size_t size = kKinds[kind].size;
  ClaimResult head = ClaimRecord(c, offset, size, kind);
  if (head != kClaimNew) return head == kClaimSeen;
  for (;;) {
    if (!CheckRuleFields(c, offset, kind)) return false;
    if (!TaggedTarget(c, Field(c, offset, 0), &offset)) return false;
    if (offset == 0) return true;
    if (!ClaimNew(c, offset, size, kind)) return false;
  }
}

// The rule groups follow one another at 72-byte steps from the header's
// field; each group's next names the following one.
bool CheckRuleGroups(Checker* c) {
  size_t first;
  if (!PlainTarget(c, LoadU64(c->block, kHdrRuleGroups), &first)) return false;
  if (first == 0) return true;
  size_t end = first;
  for (;;) {
    if (!ClaimNew(c, end, kConditionBlockSize, kRecGroup)) return false;
    uint64_t next = Field(c, end, kCbNext);
    end += kConditionBlockSize;
    if (next == 0) break;
    if (next != end) return false;
  }
  for (size_t g = first; g < end; g += kConditionBlockSize) {
    for (size_t field : {kCbFirst, kCbSecond, kCbThird}) {
      if (!CheckCode(c, Field(c, g, field))) return false;
    }
    if (!CheckRuleList(c, Field(c, g, kCbOptions), kRecOptionCondition) ||
        !CheckRuleList(c, Field(c, g, kCbSwitches), kRecSwitchRule) ||
        !CheckRuleList(c, Field(c, g, kCbActions), kRecActionRule) ||
        !CheckRuleList(c, Field(c, g, kCbActions2), kRecActionRule))
      return false;
  }
  return true;
}

// ---- Item section.

// The record kind that the options field of a node of this type names;
// none for types that carry nothing.
uint8_t OptionsKindOfType(uint16_t type) {
  switch (type & ~kUiModifierBits) {
    case kUiPickOne:
    case kUiPickMany: return kRecPickOption;
    case kUiPickPage: return kRecPageOption;
    case kUiPickSlot: return kRecSlotOption;
    case kUiFontTbl: return kRecFontOption;
    case kUiBoolean: return kRecBoolean;
    case kUiNumeric: return kRecNumeric;
    case kUiString: return kRecString;
    default: return kRecNone;
  }
}

bool CheckOptionFields(Checker* c, size_t offset, uint8_t kind) {
  if (!CheckText(c, Field(c, offset, kOptText))) return false;
  if (kind == kRecPageOption) {
    size_t area;
    for (uint64_t link = Field(c, offset, kOptPaperAreas);; link = Field(c, area, kAreaNext)) {
      if (!PlainTarget(c, link, &area)) return false;
      if (area == 0) return true;
      if (!ClaimNew(c, area, kPaperAreaSize, kRecPaperArea)) return false;
    }
  }
  if (kind == kRecSlotOption) {
    return CheckPaperArray(c, Field(c, offset, kOptSlotPapers), LoadI32(c->block, offset + kOptSlotCount));
  }
  if (kind == kRecFontOption) {
    int32_t count = LoadI32(c->block, offset + kOptFontCount);
    return CheckTextArray(c, Field(c, offset, kOptFontFirst), count) &&
           CheckTextArray(c, Field(c, offset, kOptFontSecond), count);
  }
  return true;
}

// The options or value record of a plain node, which it owns.
bool CheckNodeRecord(Checker* c, uint64_t link, uint16_t type) {
  size_t offset;
  if (!PlainTarget(c, link, &offset)) return false;
  if (offset == 0) return true;
  uint8_t kind = OptionsKindOfType(type);
  if (kind == kRecNone) return false;  // a type that carries nothing
  size_t size = kKinds[kind].size;
  if (!ClaimNew(c, offset, size, kind)) return false;
  if (kind == kRecBoolean) {
    return CheckText(c, Field(c, offset, kBoolTrueText)) && CheckText(c, Field(c, offset, kBoolFalseText));
  }
  if (kind == kRecNumeric || kind == kRecString) return true;
  for (;;) {
    if (!CheckOptionFields(c, offset, kind)) return false;
    if (!PlainTarget(c, Field(c, offset, kOptNext), &offset)) return false;
    if (offset == 0) return true;
    if (!ClaimNew(c, offset, size, kind)) return false;
  }
}

// A link that must name a record of a kind that another walk claimed.
bool NamesClaimed(const Checker* c, uint64_t link, uint8_t kind) {
  size_t offset;
  if (!PlainTarget(c, link, &offset)) return false;
  return offset == 0 || c->map[offset] == (kMapStart | kind);
}

bool IsPlainNodeAt(const Checker* c, size_t node) { return LoadU16(c->block, node + kNodeLinkedKey) == 0; }

bool CheckItemList(Checker* c) {
  size_t node;
  for (uint64_t link = LoadU64(c->block, kHdrItemList);; link = Field(c, node, kNodeNext)) {
    if (!PlainTarget(c, link, &node)) return false;
    if (node == 0) break;
    if (!ClaimNew(c, node, kItemNodeSize, kRecNode)) return false;
    uint64_t texts = Field(c, node, kNodeCommandTexts);
    size_t textsAt;
    if (!PlainTarget(c, texts, &textsAt)) return false;
    if (textsAt != 0) {
      if (!ClaimNew(c, textsAt, kCommandTextsSize, kRecCommandTexts) ||
          !CheckText(c, Field(c, textsAt, kCmdTextFirst)) || !CheckText(c, Field(c, textsAt, kCmdTextSecond)))
        return false;
    }
    if (!NamesClaimed(c, Field(c, node, kNodeRuleGroup), kRecGroup)) return false;
    if (IsPlainNodeAt(c, node) && !CheckNodeRecord(c, Field(c, node, kNodeOptions), LoadU16(c->block, node + kNodeUiType)))
      return false;
  }
  // Variants and "Identity" nodes share a record of their type that a
  // plain node owns; the list is known to end now.
  for (uint64_t link = LoadU64(c->block, kHdrItemList); link != 0; link = Field(c, node, kNodeNext)) {
    node = static_cast<size_t>(link);
    if (IsPlainNodeAt(c, node)) continue;
    uint8_t kind = OptionsKindOfType(LoadU16(c->block, node + kNodeUiType));
    uint64_t options = Field(c, node, kNodeOptions);
    if (kind == kRecNone ? options != 0 : !NamesClaimed(c, options, kind)) return false;
  }
  return true;
}

// Every direct slot is empty or names a node of its own item id.
bool CheckDirectSlots(const Checker* c) {
  struct Range {
    uint32_t first, last;
  };
  for (Range range : {Range{1, 717}, Range{718, 1586}, Range{10001, 10442}}) {
    for (uint32_t id = range.first; id <= range.last; ++id) {
      uint64_t link = LoadU64(c->block, DescItemSlotOffset(id));
      if (link == 0) continue;
      if (!NamesClaimed(c, link, kRecNode) || LoadU16(c->block, static_cast<size_t>(link) + kNodeItemId) != id)
        return false;
    }
  }
  return true;
}

// ---- Command groups and font lists.

bool CheckCommandBlock(Checker* c, uint64_t link, int depth);

bool CheckCommandList(Checker* c, uint64_t link, int depth) {
  size_t node;
  for (;; link = Field(c, node, kCnNext)) {
    if (!PlainTarget(c, link, &node)) return false;
    if (node == 0) return true;
    if (!Fits(c, node, 16)) return false;
    uint64_t kind = Field(c, node, kCnKind);
    if (kind < kCmdGroupType || kind > kCmdFontType) return false;
    if (!ClaimNew(c, node, CommandNodeSize(kind), static_cast<uint8_t>(kRecGroupTypeNode + kind - 1))) return false;
    if (kind == kCmdStringType) {
      uint64_t text = Field(c, node, kCnStringText);
      uint64_t length = Field(c, node, kCnStringLength);
      if (!CheckText(c, text)) return false;
      // Readers copy `length` bytes of the text.
      size_t expected = text != 0 ? std::strlen(reinterpret_cast<const char*>(c->block + text)) + 1 : 0;
      if (length != expected) return false;
    } else if (kind == kCmdConditional) {
      if (!CheckCommandBlock(c, Field(c, node, kCnBlock), depth + 1)) return false;
    }
  }
}

bool CheckCommandBlock(Checker* c, uint64_t link, int depth) {
  size_t block;
  if (!PlainTarget(c, link, &block)) return false;
  if (block == 0) return true;
  if (depth > kMaxCommandNesting || !ClaimNew(c, block, kCommandBlockSize, kRecCommandBlock)) return false;
  return CheckCode(c, Field(c, block, kBlkCondition)) && CheckCommandList(c, Field(c, block, kBlkThen), depth) &&
         CheckCommandList(c, Field(c, block, kBlkElse), depth);
}

bool CheckFontList(Checker* c, size_t field, size_t countField) {
  uint32_t count = LoadU32(c->block, countField);
  size_t array;
  if (!PlainTarget(c, LoadU64(c->block, field), &array)) return false;
  if (count == 0 || array == 0) return count == 0 && array == 0;
  size_t bytes = static_cast<size_t>(count) * 8;
  if (!ClaimNew(c, array, bytes, kRecFontArray)) return false;
  for (size_t i = 0; i < bytes; i += 8) {
    size_t entry;
    if (!PlainTarget(c, Field(c, array, i), &entry)) return false;
    if (entry == 0) continue;
    if (!ClaimNew(c, entry, kFontIdEntrySize, kRecFontEntry) || !CheckText(c, Field(c, entry, kFontName))) return false;
  }
  return true;
}

bool CheckHeader(Checker* c) {
  if (c->size <= kDescHeaderSize || LoadU32(c->block, kHdrTotalSize) != c->size) return false;
  bool terminated = false;
  for (size_t i = 0; i < kHdrVersionChars && !terminated; ++i) terminated = LoadU16(c->block, kHdrVersion + 2 * i) == 0;
  if (!terminated) return false;
  std::memset(c->map, kMapInterior, kDescHeaderSize);
  return true;
}

bool CheckBlock(Checker* c) {
  if (!CheckHeader(c) || !CheckRuleGroups(c) || !CheckItemList(c) || !CheckDirectSlots(c)) return false;
  if (!CheckWideText(c, LoadU64(c->block, kHdrUiResDllName)) || !CheckWideText(c, LoadU64(c->block, kHdrDepDllName)))
    return false;
  for (int slot = 0; slot < kGroupSlotCount; ++slot) {
    if (!CheckCommandBlock(c, LoadU64(c->block, kHdrCommandGroups + 8 * static_cast<size_t>(slot)), 0)) return false;
  }
  return CheckFontList(c, kHdrDeviceFonts, kHdrDeviceFontCount) &&
         CheckFontList(c, kHdrFontCartridge, kHdrFontCartridgeCount);
}

// ---- Relocation.

void RelocateLink(uint8_t* block, size_t field, bool tagged) {
  uint64_t value = LoadU64(block, field);
  if (value == 0) return;
  uint64_t offset = tagged ? value >> 4 : value;
  StoreLink(block, field, block + offset);
}

void RelocateCheckedBlock(uint8_t* block, size_t size, const uint8_t* map) {
  RelocateLink(block, kHdrItemList, false);
  for (size_t field = kHdrFirstSlot; field < kHdrFirstSlot + 8 * kHdrSlotCount; field += 8) RelocateLink(block, field, false);
  for (size_t field = kHdrUiResDllName; field <= kHdrRuleGroups; field += 8) RelocateLink(block, field, false);
  constexpr uint64_t kStartBits = 0x8080808080808080ull;
  for (size_t at = kDescHeaderSize; at < size; ++at) {
    // Eight bytes with no record start are passed at once.
    if ((at & 7) == 0 && at + 8 <= size && (LoadU64(map, at) & kStartBits) == 0) {
      at += 7;
      continue;
    }
    if ((map[at] & kMapStart) == 0) continue;
    const KindLayout& kind = kKinds[map[at] & kMapKindBits];
    if (kind.linkArray) {
      for (size_t field = at; field < size && (field == at || map[field] == kMapInterior); field += 8)
        RelocateLink(block, field, false);
      continue;
    }
    for (uint8_t i = 0; i < kind.linkCount; ++i) RelocateLink(block, at + kind.links[i].offset, kind.links[i].tagged);
  }
}

}  // namespace

int RelocateDescription(uint8_t* block, size_t size) {
  if (block == nullptr || size <= kDescHeaderSize) return 0;
  auto* map = static_cast<uint8_t*>(AllocZero(size));
  if (map == nullptr) return 0;
  Checker checker = {block, size, map};
  bool sound = CheckBlock(&checker);
  if (sound) RelocateCheckedBlock(block, size, map);
  FreeMem(map);
  return sound ? 1 : 0;
}
