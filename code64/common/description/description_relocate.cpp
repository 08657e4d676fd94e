// Check and relocation of a stored description block.
//
// The check walks the block from its header as the readers will, keeping
// bitmaps of what it has seen: which bytes belong to a record (a bit per
// two bytes, as records start at even offsets and are of even length), and
// per eight bytes the record that starts in them and its kind. Every
// record is claimed once, at an even offset inside the block and
// overlapping nothing else, so lists cannot loop, no link field is
// relocated twice and no record is checked twice. Only the rule lists,
// which several rule groups may share, may be reached twice. A record's
// links become pointers as soon as the walk has read them for the last
// time, and its start byte is marked; should the check fail later, the
// records marked so far get their offsets back. Texts and condition code
// are data: the walk notes where each starts, and once every record is
// known one sweep in block order checks that each ends inside the block
// without running into a record, so relocating never changes them: a text
// needs a terminator between its start and the next record, and all the
// texts between two records share the last terminator there. Data may be
// shared and may overlap other data; the sweep passes each byte once. The
// header's direct slots are checked and relocated in one pass after the
// sweep (a bad slot undoes the slots before it), and its other links last,
// once the whole block is known to be sound.
#include "description/description_relocate.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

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

// A start byte: a record's offset within its eight bytes and its kind (never
// 0, as no record is of kind none), and the mark of a relocated record.
constexpr uint8_t kStartKindBits = 0x1F;
constexpr uint8_t kRelocatedMark = 0x80;
static_assert(kRecKindCount <= kStartKindBits + 1, "record kinds fit the start byte");

// Link fields of each record kind: bit k of `links` marks a link at byte
// 8k, the same bit of `tagged` a tagged one.
struct KindLayout {
  size_t size;  // 0: an array sized by its owner
  uint8_t links;
  uint8_t tagged;
};
constexpr KindLayout kKinds[kRecKindCount] = {
    /* none */ {0, 0x00, 0x00},
    /* node */ {kItemNodeSize, 0x0F, 0x00},
    /* command texts */ {kCommandTextsSize, 0x03, 0x00},
    /* pick option */ {kOptionSizePick, 0x05, 0x00},
    /* page option */ {kOptionSizePageSlot, 0x15, 0x00},
    /* slot option */ {kOptionSizePageSlot, 0x15, 0x00},
    /* font option */ {kOptionSizeFontTbl, 0x35, 0x00},
    /* paper area */ {kPaperAreaSize, 0x01, 0x00},
    /* boolean */ {kBooleanRecordSize, 0x06, 0x00},
    /* numeric */ {kNumericRecordSize, 0x00, 0x00},
    /* string */ {kStringRecordSize, 0x00, 0x00},
    /* text array */ {0, 0x00, 0x00},
    /* font array */ {0, 0x00, 0x00},
    /* paper array */ {0, 0x00, 0x00},
    /* font entry */ {kFontIdEntrySize, 0x02, 0x00},
    /* option condition */ {kOptionConditionSize, 0x0F, 0x0F},
    /* action entry */ {kActionEntrySize, 0x01, 0x01},
    /* action rule */ {kActionRuleSize, 0x07, 0x07},
    /* alert action */ {kAlertActionSize, 0x05, 0x05},
    /* switch rule */ {kSwitchRuleSize, 0x0B, 0x0B},
    /* group */ {kConditionBlockSize, 0xFF, 0xFE},
    /* command block */ {kCommandBlockSize, 0x07, 0x01},
    /* group-type node */ {24, 0x01, 0x00},
    /* string node */ {32, 0x09, 0x00},
    /* conditional node */ {24, 0x05, 0x00},
    /* font node */ {16, 0x01, 0x00},
};


// Every record but a tray's paper array is at least eight bytes long, so
// no two of them start in the same eight bytes and one start byte per
// eight block bytes names them all. Paper arrays hold no links and are
// never named by another record: they are kept in the record bits only.
constexpr size_t kStartGrain = 8;
static_assert(kStringRecordSize >= kStartGrain && kCommandTextsSize >= kStartGrain && kFontIdEntrySize >= kStartGrain,
              "records start in eight bytes of their own");

// The bitmaps and the start bytes begin at kMapBase, the last 128 bytes
// boundary at or before the header's end: no record or data starts
// earlier. A bitmap has a bit per even offset: bit i stands for bytes
// kMapBase + 2i and kMapBase + 2i + 1.
constexpr size_t kMapBase = kDescHeaderSize / 128 * 128;
static_assert(kMapBase % kStartGrain == 0, "start bytes begin on eight bytes");

// The bit of an even offset from kMapBase on, and the start byte of its
// eight bytes.
size_t EvenBit(size_t offset) { return (offset - kMapBase) / 2; }
size_t Grain(size_t offset) { return (offset - kMapBase) / kStartGrain; }

// The longest walks work on a copy of the checker of their own: nothing
// else can reach the copy, so the compiler keeps its fields in registers
// across the walk's stores into the block and the bitmaps, where it would
// read the shared one again after each. The checker is never changed.
struct Checker {
  const uint8_t* block;
  size_t size;
  uint64_t* records;  // the two bytes belong to a record (or the header)
  uint64_t* texts;    // an 8-bit text starts there
  uint64_t* code;     // condition code starts there
  uint8_t* starts;    // a byte per eight block bytes: the record starting in them
  uint8_t* out;       // the block, where links are relocated
  size_t linkSpan;    // size - kDescHeaderSize: how far past the header a link may reach
};

void SetBit(uint64_t* bits, size_t i) { bits[i >> 6] |= uint64_t{1} << (i & 63); }

// The 64 bits from bit i on; the bitmaps end in a spare word.
uint64_t BitsFrom(const uint64_t* bits, size_t i) {
  const uint64_t* word = bits + (i >> 6);
  size_t shift = i & 63;
  return (word[0] >> shift) | ((word[1] << 1) << (63 - shift));
}

// The low n bits set, for n from 1 to 64.
uint64_t LowBits(size_t n) { return ~uint64_t{0} >> (64 - n); }

// Whether any of bits [from, to) is set, for from < to.
bool AnyBitIn(const uint64_t* bits, size_t from, size_t to) {
  for (; to - from > 64; from += 64) {
    if (BitsFrom(bits, from) != 0) return true;
  }
  return (BitsFrom(bits, from) & LowBits(to - from)) != 0;
}

void SetBits(uint64_t* bits, size_t from, size_t to) {
  while (from < to) {
    size_t shift = from & 63;
    size_t n = to - from < 64 - shift ? to - from : 64 - shift;
    bits[from >> 6] |= LowBits(n) << shift;
    from += n;
  }
}

// The first bit at or after i that is set, or `end` when none is before it.
[[gnu::always_inline]] inline size_t NextSetBit(const uint64_t* bits, size_t i, size_t end) {
  size_t word = i >> 6;
  uint64_t w = bits[word] & (~uint64_t{0} << (i & 63));
  while (w == 0) {
    if (++word * 64 >= end) return end;
    w = bits[word];
  }
  size_t found = word * 64 + static_cast<size_t>(__builtin_ctzll(w));
  return found < end ? found : end;
}

// The offset of the first record byte at or after an even offset, or the
// block's size when none follows.
[[gnu::always_inline]] inline size_t NextRecordByte(const Checker* c, size_t offset) {
  size_t next = kMapBase + 2 * NextSetBit(c->records, EvenBit(offset), (c->size - kMapBase + 1) / 2);
  return next < c->size ? next : c->size;
}

uint8_t StartByte(size_t offset, uint8_t kind) {
  return static_cast<uint8_t>(((offset & (kStartGrain - 1)) >> 1) << 5 | kind);
}

// Whether a record of the kind starts at the offset.
bool StartsAt(const Checker* c, size_t offset, uint8_t kind) {
  return (c->starts[Grain(offset)] & ~kRelocatedMark) == StartByte(offset, kind);
}

bool Fits(const Checker* c, size_t offset, size_t bytes) { return offset <= c->size && bytes <= c->size - offset; }

// A plain link: 0, or an even offset past the header and inside the block.
bool PlainTarget(const Checker* c, uint64_t value, size_t* offset) {
  *offset = 0;
  if (value == 0) return true;
  if ((value & 1) != 0 || value - kDescHeaderSize >= c->linkSpan) return false;
  *offset = static_cast<size_t>(value);
  return true;
}

// A tagged link: 0, or offset x 16 + 1 for an offset as above. The tag
// alone (offset 0) is no null link: relocation would make it the header.
bool TaggedTarget(const Checker* c, uint64_t value, size_t* offset) {
  *offset = 0;
  if (value == 0) return true;
  if ((value & 0xF) != 1 || (value >> 4) == 0) return false;
  return PlainTarget(c, value >> 4, offset);
}

uint64_t Field(const Checker* c, size_t offset, size_t field) { return LoadU64(c->block, offset + field); }

enum ClaimResult { kClaimBad, kClaimNew, kClaimSeen };

// Claims bytes for a record of a kind at an even offset, of an even
// length: new when they were free; seen when a record of the same kind
// already starts there (asked only where a record may be reached twice);
// bad otherwise. A record claimed twice where that is not asked is bad, as
// its bytes are taken.
template <bool mayBeSeen>
[[gnu::always_inline]] inline ClaimResult ClaimRecord(Checker* c, size_t offset, size_t bytes, uint8_t kind) {
  if (bytes == 0 || !Fits(c, offset, bytes)) return kClaimBad;
  uint8_t start = StartByte(offset, kind);
  uint8_t* startAt = c->starts + Grain(offset);
  if (mayBeSeen && (*startAt & ~kRelocatedMark) == start) return kClaimSeen;
  size_t bit = EvenBit(offset);
  size_t bits = bytes / 2;
  if (bits <= 64) {
    // The record's bits lie in one word or straddle two.
    uint64_t* word = c->records + (bit >> 6);
    size_t shift = bit & 63;
    uint64_t mask = LowBits(bits);
    uint64_t low = mask << shift;
    uint64_t high = (mask >> 1) >> (63 - shift);
    if (((word[0] & low) | (word[1] & high)) != 0) return kClaimBad;
    word[0] |= low;
    word[1] |= high;
  } else {
    if (AnyBitIn(c->records, bit, bit + bits)) return kClaimBad;
    SetBits(c->records, bit, bit + bits);
  }
  if (kind != kRecPaperArray) *startAt = start;
  return kClaimNew;
}

[[gnu::always_inline]] inline bool ClaimNew(Checker* c, size_t offset, size_t bytes, uint8_t kind) {
  return ClaimRecord<false>(c, offset, bytes, kind) == kClaimNew;
}

// ---- Relocation.
//
// Each record's links are turned into pointers as soon as the check has
// read them for the last time, and the record is marked as relocated; a
// check that fails later turns the marked records' links back into
// offsets, so that a refused block is left as it was.

void RelocateLink(uint8_t* block, size_t field, bool tagged) {
  uint64_t value = LoadU64(block, field);
  if (value == 0) return;
  uint64_t offset = tagged ? value >> 4 : value;
  StoreLink(block, field, block + offset);
}

// The links of a counted array of links.
void RelocateLinkArray(uint8_t* block, uint64_t array, size_t count) {
  if (array == 0) return;
  for (size_t i = 0; i < count; ++i) RelocateLink(block, static_cast<size_t>(array) + 8 * i, false);
}

// The links of one record of a kind, each field known when compiled.
template <uint8_t kind, size_t... field>
void RelocateFields(uint8_t* block, size_t at, std::index_sequence<field...>) {
  constexpr KindLayout layout = kKinds[kind];
  ((((layout.links >> field) & 1) != 0 ? RelocateLink(block, at + 8 * field, ((layout.tagged >> field) & 1) != 0)
                                       : void()),
   ...);
}

template <uint8_t kind>
void RelocateRecord(uint8_t* block, size_t at) {
  if constexpr (kind == kRecFontOption) {
    auto count = static_cast<size_t>(LoadI32(block, at + kOptFontCount));
    RelocateLinkArray(block, LoadU64(block, at + kOptFontFirst), count);
    RelocateLinkArray(block, LoadU64(block, at + kOptFontSecond), count);
  }
  RelocateFields<kind>(block, at, std::make_index_sequence<8>());
}

// The links of one record back to offsets: the undoing of RelocateRecord.
void RestoreLink(uint8_t* block, size_t field, bool tagged) {
  uint64_t value = LoadU64(block, field);
  if (value == 0) return;
  uint64_t offset = value - static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
  StoreU64(block, field, tagged ? offset << 4 | 1 : offset);
}

void RestoreLinkArray(uint8_t* block, uint64_t array, size_t count) {
  if (array == 0) return;
  for (size_t i = 0; i < count; ++i) RestoreLink(block, static_cast<size_t>(array) + 8 * i, false);
}

template <uint8_t kind, size_t... field>
void RestoreFields(uint8_t* block, size_t at, std::index_sequence<field...>) {
  constexpr KindLayout layout = kKinds[kind];
  ((((layout.links >> field) & 1) != 0 ? RestoreLink(block, at + 8 * field, ((layout.tagged >> field) & 1) != 0)
                                       : void()),
   ...);
}

template <uint8_t kind>
void RestoreRecord(uint8_t* block, size_t at) {
  RestoreFields<kind>(block, at, std::make_index_sequence<8>());
  if constexpr (kind == kRecFontOption) {
    auto count = static_cast<size_t>(LoadI32(block, at + kOptFontCount));
    RestoreLinkArray(block, LoadU64(block, at + kOptFontFirst), count);
    RestoreLinkArray(block, LoadU64(block, at + kOptFontSecond), count);
  }
}

using RecordRelocation = void (*)(uint8_t* block, size_t at);

template <size_t... kind>
constexpr std::array<RecordRelocation, kRecKindCount> MakeRecordRelocations(std::index_sequence<kind...>) {
  return {&RelocateRecord<static_cast<uint8_t>(kind)>...};
}
constexpr std::array<RecordRelocation, kRecKindCount> kRecordRelocations =
    MakeRecordRelocations(std::make_index_sequence<kRecKindCount>());

template <size_t... kind>
constexpr std::array<RecordRelocation, kRecKindCount> MakeRecordRestorations(std::index_sequence<kind...>) {
  return {&RestoreRecord<static_cast<uint8_t>(kind)>...};
}
constexpr std::array<RecordRelocation, kRecKindCount> kRecordRestorations =
    MakeRecordRestorations(std::make_index_sequence<kRecKindCount>());

// A record of a kind whose every link the check has judged sound and read
// for the last time: relocated now, and marked.
template <uint8_t kind>
void Relocate(Checker* c, size_t at) {
  RelocateRecord<kind>(c->out, at);
  c->starts[Grain(at)] |= kRelocatedMark;
}

// The same for a kind known only when running.
void RelocateOfKind(Checker* c, size_t at, uint8_t kind) {
  kRecordRelocations[kind](c->out, at);
  c->starts[Grain(at)] |= kRelocatedMark;
}

// Turns the links of every record relocated so far back into offsets.
void RestoreRelocated(const Checker* c) {
  size_t grains = (c->size - kMapBase + kStartGrain - 1) / kStartGrain;
  for (size_t grain = 0; grain < grains; ++grain) {
    uint8_t start = c->starts[grain];
    if ((start & kRelocatedMark) != 0) {
      kRecordRestorations[start & kStartKindBits](c->out, kMapBase + grain * kStartGrain + ((start >> 5) & 3) * 2);
    }
  }
}

// An 8-bit text, to be checked by the sweep.
[[gnu::always_inline]] inline bool CheckText(Checker* c, uint64_t link) {
  size_t offset;
  if (!PlainTarget(c, link, &offset)) return false;
  if (offset != 0) SetBit(c->texts, EvenBit(offset));
  return true;
}

// Condition code (a tagged link), to be checked by the sweep.
[[gnu::always_inline]] inline bool CheckCode(Checker* c, uint64_t link) {
  size_t offset;
  if (!TaggedTarget(c, link, &offset)) return false;
  if (offset != 0) SetBit(c->code, EvenBit(offset));
  return true;
}

// The even offsets whose bits are set, in increasing order: calls
// `visit(offset)` for each until it returns false.
template <typename Visit>
bool EachMarked(const uint64_t* bits, size_t size, Visit visit) {
  for (size_t word = 0; word * 128 < size - kMapBase; ++word) {
    for (uint64_t w = bits[word]; w != 0; w &= w - 1) {
      if (!visit(kMapBase + (word * 64 + static_cast<size_t>(__builtin_ctzll(w))) * 2)) return false;
    }
  }
  return true;
}

// Every 8-bit text: its terminator lies inside the block, and no byte up to
// it belongs to a record. The texts come in block order, so those between
// two records (or after the last) are judged together: each needs the last
// zero byte before the next record at or after its start. The texts' and
// the records' bitmaps are read word by word together: a text's next
// record mostly starts in the same 128 bytes, so its word tells it.
bool SweepTexts(const Checker* shared) {
  const Checker local = *shared;  // a copy of its own (see Checker)
  const Checker* c = &local;
  size_t gapEnd = 0;  // the next record's start after the text judged before
  size_t reach = 0;   // one past the last zero byte before gapEnd
  for (size_t word = 0; word * 128 < c->size - kMapBase; ++word) {
    uint64_t marks = c->texts[word];
    if (marks == 0) continue;
    const uint64_t records = c->records[word];
    do {
      auto bit = static_cast<size_t>(__builtin_ctzll(marks));
      size_t offset = kMapBase + (word * 64 + bit) * 2;
      if (offset < gapEnd) {
        if (offset >= reach) return false;
      } else {
        uint64_t after = records >> bit;
        gapEnd = after != 0 ? offset + 2 * static_cast<size_t>(__builtin_ctzll(after)) : NextRecordByte(c, offset);
        if (gapEnd > c->size) gapEnd = c->size;
        if (gapEnd == offset) return false;  // the text starts in a record
        for (reach = gapEnd; reach > offset && c->block[reach - 1] != 0; --reach) {
        }
        if (reach == offset) return false;
      }
      marks &= marks - 1;
    } while (marks != 0);
  }
  return true;
}

// Every piece of condition code: cells up to the end cell {3, 10} inside
// the block, none of whose bytes belongs to a record. Code may start at 0
// or 2 modulo 4; code that starts inside the code checked before it on the
// same cells shares that code's end. The evaluator bounds its own stack.
bool SweepCode(const Checker* shared) {
  const Checker local = *shared;  // a copy of its own (see Checker)
  const Checker* c = &local;
  size_t checkedTo[2] = {0, 0};
  size_t gapEnd = 0;  // the next record's start after the code judged before
  return EachMarked(c->code, c->size, [c, &checkedTo, &gapEnd](size_t offset) {
    size_t& to = checkedTo[(offset / 2) & 1];
    if (offset < to) return true;
    if (offset >= gapEnd) gapEnd = NextRecordByte(c, offset);
    size_t free = gapEnd;
    for (size_t i = offset; i + kCellSize <= free; i += kCellSize) {
      if (LoadU16(c->block, i) == kOpOperator && LoadU16(c->block, i + 2) == kOperatorEnd) {
        to = i + kCellSize;
        return true;
      }
    }
    return false;
  });
}

// A wide text: its 16-bit terminator lies inside the block and no byte up
// to it belongs to a record. The header names two.
bool SweepWideText(const Checker* c, uint64_t link) {
  size_t offset;
  if (!PlainTarget(c, link, &offset)) return false;
  if (offset == 0) return true;
  size_t free = NextRecordByte(c, offset);
  for (size_t i = offset; i + 2 <= free; i += 2) {
    if (LoadU16(c->block, i) == 0) return true;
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

// Each kind of list has its own code, so that the record size and fields
// are known when compiled.
template <uint8_t kind>
bool CheckRuleList(Checker* c, uint64_t link);

template <uint8_t kind>
bool CheckRuleFields(Checker* c, size_t offset) {
  if constexpr (kind == kRecOptionCondition) {
    return CheckCode(c, Field(c, offset, kOcFirst)) && CheckCode(c, Field(c, offset, kOcSecond)) &&
           CheckCode(c, Field(c, offset, kOcThird));
  } else if constexpr (kind == kRecActionRule) {
    return CheckCode(c, Field(c, offset, kArCondition)) && CheckRuleList<kRecActionEntry>(c, Field(c, offset, kArEntries));
  } else if constexpr (kind == kRecAlertAction) {
    return CheckRuleList<kRecActionRule>(c, Field(c, offset, kAaActions));
  } else if constexpr (kind == kRecSwitchRule) {
    return CheckCode(c, Field(c, offset, kSrCondition)) &&
           CheckRuleList<kRecAlertAction>(c, Field(c, offset, kSrAlertActions));
  } else {
    return true;
  }
}

// A list of rule records from its tagged head. The head may be a list
// that another reference reached already; every next link must reach a
// record not seen before, which also ends every loop.
template <uint8_t kind>
bool CheckRuleList(Checker* c, uint64_t link) {
  size_t offset;
  if (!TaggedTarget(c, link, &offset)) return false;
  if (offset == 0) return true;
  constexpr size_t size = kKinds[kind].size;
  ClaimResult head = ClaimRecord<true>(c, offset, size, kind);
  if (head != kClaimNew) return head == kClaimSeen;
  for (;;) {
    size_t at = offset;
    if (!CheckRuleFields<kind>(c, at)) return false;
    if (!TaggedTarget(c, Field(c, at, 0), &offset)) return false;
    Relocate<kind>(c, at);
    if (offset == 0) return true;
    if (!ClaimNew(c, offset, size, kind)) return false;
  }
}

// The rule groups follow one another at 72-byte steps from the header's
// field; each group's next names the following one.
bool CheckRuleGroups(Checker* shared) {
  Checker local = *shared;  // a copy of its own (see Checker)
  Checker* c = &local;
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
    if (!CheckRuleList<kRecOptionCondition>(c, Field(c, g, kCbOptions)) ||
        !CheckRuleList<kRecSwitchRule>(c, Field(c, g, kCbSwitches)) ||
        !CheckRuleList<kRecActionRule>(c, Field(c, g, kCbActions)) ||
        !CheckRuleList<kRecActionRule>(c, Field(c, g, kCbActions2)))
      return false;
    Relocate<kRecGroup>(c, g);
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

template <uint8_t kind>
bool CheckOptionFields(Checker* c, size_t offset) {
  if (!CheckText(c, Field(c, offset, kOptText))) return false;
  if constexpr (kind == kRecPageOption) {
    size_t area;
    if (!PlainTarget(c, Field(c, offset, kOptPaperAreas), &area)) return false;
    while (area != 0) {
      if (!ClaimNew(c, area, kPaperAreaSize, kRecPaperArea)) return false;
      size_t next;
      if (!PlainTarget(c, Field(c, area, kAreaNext), &next)) return false;
      Relocate<kRecPaperArea>(c, area);
      area = next;
    }
    return true;
  }
  if constexpr (kind == kRecSlotOption) {
    return CheckPaperArray(c, Field(c, offset, kOptSlotPapers), LoadI32(c->block, offset + kOptSlotCount));
  }
  if constexpr (kind == kRecFontOption) {
    int32_t count = LoadI32(c->block, offset + kOptFontCount);
    return CheckTextArray(c, Field(c, offset, kOptFontFirst), count) &&
           CheckTextArray(c, Field(c, offset, kOptFontSecond), count);
  }
  return true;
}

// The options or value record of a kind at an offset, which a plain node
// owns.
template <uint8_t kind>
bool CheckNodeRecordOf(Checker* c, size_t offset) {
  constexpr size_t size = kKinds[kind].size;
  if (!ClaimNew(c, offset, size, kind)) return false;
  if constexpr (kind == kRecBoolean) {
    if (!CheckText(c, Field(c, offset, kBoolTrueText)) || !CheckText(c, Field(c, offset, kBoolFalseText))) return false;
    Relocate<kind>(c, offset);
    return true;
  } else if constexpr (kind == kRecNumeric || kind == kRecString) {
    static_assert(kKinds[kind].links == 0, "value records without links");
    return true;
  } else {
    for (;;) {
      size_t at = offset;
      if (!CheckOptionFields<kind>(c, at)) return false;
      if (!PlainTarget(c, Field(c, at, kOptNext), &offset)) return false;
      Relocate<kind>(c, at);
      if (offset == 0) return true;
      if (!ClaimNew(c, offset, size, kind)) return false;
    }
  }
}

bool CheckNodeRecord(Checker* c, uint64_t link, uint16_t type) {
  size_t offset;
  if (!PlainTarget(c, link, &offset)) return false;
  if (offset == 0) return true;
  switch (OptionsKindOfType(type)) {
    case kRecPickOption: return CheckNodeRecordOf<kRecPickOption>(c, offset);
    case kRecPageOption: return CheckNodeRecordOf<kRecPageOption>(c, offset);
    case kRecSlotOption: return CheckNodeRecordOf<kRecSlotOption>(c, offset);
    case kRecFontOption: return CheckNodeRecordOf<kRecFontOption>(c, offset);
    case kRecBoolean: return CheckNodeRecordOf<kRecBoolean>(c, offset);
    case kRecNumeric: return CheckNodeRecordOf<kRecNumeric>(c, offset);
    case kRecString: return CheckNodeRecordOf<kRecString>(c, offset);
    default: return false;  // a type that carries nothing
  }
}

// A link that must name a record of a kind that another walk claimed.
bool NamesClaimed(const Checker* c, uint64_t link, uint8_t kind) {
  size_t offset;
  if (!PlainTarget(c, link, &offset)) return false;
  return offset == 0 || StartsAt(c, offset, kind);
}

bool IsPlainNodeAt(const Checker* c, size_t node) { return LoadU16(c->block, node + kNodeLinkedKey) == 0; }

bool CheckItemList(Checker* shared) {
  Checker local = *shared;  // a copy of its own (see Checker)
  Checker* c = &local;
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
      Relocate<kRecCommandTexts>(c, textsAt);
    }
    if (!NamesClaimed(c, Field(c, node, kNodeRuleGroup), kRecGroup)) return false;
    if (IsPlainNodeAt(c, node) && !CheckNodeRecord(c, Field(c, node, kNodeOptions), LoadU16(c->block, node + kNodeUiType)))
      return false;
  }
  // Variants and "Identity" nodes share a record of their type that a
  // plain node owns; the list is known to end now. The nodes are read for
  // the last time here.
  for (uint64_t link = LoadU64(c->block, kHdrItemList); link != 0;) {
    node = static_cast<size_t>(link);
    link = Field(c, node, kNodeNext);
    if (!IsPlainNodeAt(c, node)) {
      uint8_t kind = OptionsKindOfType(LoadU16(c->block, node + kNodeUiType));
      uint64_t options = Field(c, node, kNodeOptions);
      if (kind == kRecNone ? options != 0 : !NamesClaimed(c, options, kind)) return false;
    }
    Relocate<kRecNode>(c, node);
  }
  return true;
}

// The item id of the direct slot at a header offset: the slots follow one
// another from kHdrFirstSlot, ids 1 to 717, then 10001 to 10442, then 718
// to 1586.
uint32_t SlotItemId(size_t field) {
  auto slot = static_cast<uint32_t>((field - kHdrFirstSlot) / 8);
  if (slot < 717) return slot + 1;
  if (slot < 717 + 442) return slot - 717 + 10001;
  return slot - (717 + 442) + 718;
}

// The direct slots, checked and relocated in one pass once the rest of
// the block is known to be sound: every slot is empty or names a node of
// its own item id. Most slots are empty, so they are passed four at a
// time. A bad slot turns the slots relocated before it back into offsets.
bool CheckAndRelocateSlots(const Checker* c) {
  static_assert(kHdrSlotCount % 4 == 0, "slots come in fours");
  static_assert(DescItemSlotOffset(1) == kHdrFirstSlot && DescItemSlotOffset(10001) == kHdrFirstSlot + 8 * 717 &&
                    DescItemSlotOffset(718) == kHdrFirstSlot + 8 * (717 + 442) &&
                    DescItemSlotOffset(1586) == kHdrFirstSlot + 8 * (kHdrSlotCount - 1),
                "the slots follow one another");
  constexpr size_t end = kHdrFirstSlot + 8 * kHdrSlotCount;
  uint8_t* block = c->out;
  for (size_t four = kHdrFirstSlot; four < end; four += 32) {
    if ((LoadU64(block, four) | LoadU64(block, four + 8) | LoadU64(block, four + 16) | LoadU64(block, four + 24)) == 0)
      continue;
    for (size_t field = four; field < four + 32; field += 8) {
      uint64_t link = LoadU64(block, field);
      if (link == 0) continue;
      bool sound = NamesClaimed(c, link, kRecNode) &&
                   LoadU16(block, static_cast<size_t>(link) + kNodeItemId) == SlotItemId(field);
      if (!sound) {
        for (size_t done = kHdrFirstSlot; done < field; done += 8) RestoreLink(block, done, false);
        return false;
      }
      StoreLink(block, field, block + link);
    }
  }
  return true;
}

// ---- Command groups and font lists.

bool CheckCommandBlock(Checker* c, uint64_t link, int depth);

bool CheckCommandList(Checker* c, uint64_t link, int depth) {
  size_t node;
  if (!PlainTarget(c, link, &node)) return false;
  while (node != 0) {
    if (!Fits(c, node, 16)) return false;
    uint64_t kind = Field(c, node, kCnKind);
    if (kind < kCmdGroupType || kind > kCmdFontType) return false;
    auto recordKind = static_cast<uint8_t>(kRecGroupTypeNode + kind - 1);
    if (!ClaimNew(c, node, CommandNodeSize(kind), recordKind)) return false;
    if (kind == kCmdStringType) {
      uint64_t text = Field(c, node, kCnStringText);
      uint64_t length = Field(c, node, kCnStringLength);
      if (!CheckText(c, text)) return false;
      // Readers copy `length` bytes of the text: up to its terminator.
      size_t expected = 0;
      if (text != 0) {
        const void* zero = std::memchr(c->block + text, 0, c->size - static_cast<size_t>(text));
        if (zero == nullptr) return false;
        expected = static_cast<size_t>(static_cast<const uint8_t*>(zero) - (c->block + text)) + 1;
      }
      if (length != expected) return false;
    } else if (kind == kCmdConditional) {
      if (!CheckCommandBlock(c, Field(c, node, kCnBlock), depth + 1)) return false;
    }
    size_t next;
    if (!PlainTarget(c, Field(c, node, kCnNext), &next)) return false;
    RelocateOfKind(c, node, recordKind);
    node = next;
  }
  return true;
}

bool CheckCommandBlock(Checker* c, uint64_t link, int depth) {
  size_t block;
  if (!PlainTarget(c, link, &block)) return false;
  if (block == 0) return true;
  if (depth > kMaxCommandNesting || !ClaimNew(c, block, kCommandBlockSize, kRecCommandBlock)) return false;
  if (!CheckCode(c, Field(c, block, kBlkCondition)) || !CheckCommandList(c, Field(c, block, kBlkThen), depth) ||
      !CheckCommandList(c, Field(c, block, kBlkElse), depth))
    return false;
  Relocate<kRecCommandBlock>(c, block);
  return true;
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
    Relocate<kRecFontEntry>(c, entry);
  }
  return true;
}

bool CheckHeader(Checker* c) {
  if (c->size <= kDescHeaderSize || LoadU32(c->block, kHdrTotalSize) != c->size) return false;
  bool terminated = false;
  for (size_t i = 0; i < kHdrVersionChars && !terminated; ++i) terminated = LoadU16(c->block, kHdrVersion + 2 * i) == 0;
  if (!terminated) return false;
  SetBits(c->records, 0, EvenBit(kDescHeaderSize));
  return true;
}

bool CheckBlock(Checker* c) {
  if (!CheckHeader(c) || !CheckRuleGroups(c) || !CheckItemList(c)) return false;
  for (int slot = 0; slot < kGroupSlotCount; ++slot) {
    if (!CheckCommandBlock(c, LoadU64(c->block, kHdrCommandGroups + 8 * static_cast<size_t>(slot)), 0)) return false;
  }
  if (!CheckFontList(c, kHdrDeviceFonts, kHdrDeviceFontCount) || !CheckFontList(c, kHdrFontCartridge, kHdrFontCartridgeCount))
    return false;
  // Every record is claimed now: the data may not run into any of them.
  // The direct slots come last, as they are relocated while checked.
  return SweepWideText(c, LoadU64(c->block, kHdrUiResDllName)) && SweepWideText(c, LoadU64(c->block, kHdrDepDllName)) &&
         SweepTexts(c) && SweepCode(c) && CheckAndRelocateSlots(c);
}

// The header's other links and the font lists it counts, once the whole
// block is known to be sound.
void RelocateHeader(uint8_t* block) {
  RelocateLinkArray(block, LoadU64(block, kHdrDeviceFonts), LoadU32(block, kHdrDeviceFontCount));
  RelocateLinkArray(block, LoadU64(block, kHdrFontCartridge), LoadU32(block, kHdrFontCartridgeCount));
  RelocateLink(block, kHdrItemList, false);
  for (size_t field = kHdrUiResDllName; field <= kHdrRuleGroups; field += 8) RelocateLink(block, field, false);
}

}  // namespace

int RelocateDescription(uint8_t* block, size_t size) {
  if (block == nullptr || size <= kDescHeaderSize) return 0;
  // Each bitmap ends in a spare word, the start bytes in eight spare bytes.
  size_t evenWords = (size - kMapBase) / 128 + 2;
  size_t startBytes = (size - kMapBase) / kStartGrain + 16;
  auto* words = static_cast<uint64_t*>(AllocZero(3 * evenWords * 8 + startBytes));
  if (words == nullptr) return 0;
  Checker checker = {block, size, words, words + evenWords, words + 2 * evenWords,
                     reinterpret_cast<uint8_t*>(words + 3 * evenWords), block, size - kDescHeaderSize};
  bool sound = CheckBlock(&checker);
  if (sound) {
    RelocateHeader(block);
  } else {
    RestoreRelocated(&checker);
  }
  FreeMem(words);
  return sound ? 1 : 0;
}
