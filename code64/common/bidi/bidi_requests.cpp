// The requests of a conversation and the items their answers fill.
#include "bidi/bidi_requests.h"

#include <cstring>

#include "files/custom_media.h"
#include "files/stored_items.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "items/value_lists.h"
#include "context/model_functions.h"
#include "modules/module_list.h"
#include "win/kernel.h"

namespace {

// Tray codes by preference: earlier is preferred. 102 stands twice, as the
// package's list has it.
constexpr int32_t kTrayPriorityList[] = {3,  4,  5,  6,  7,  8,  9,   11, 2,   1,   10,  12,
                                         51, 52, 53, 54, 60, 61, 101, 13, 70, 102, 103, 102};
// 24 entries; a code's position in the list is its rank.
constexpr uint32_t kTrayPriorityCount = sizeof kTrayPriorityList / sizeof kTrayPriorityList[0];
// The tray code whose bin is the default of a kind without candidates.
constexpr int32_t kDefaultTrayCode = 3;
// The 32 lock items kItemTrayLock0 to kItemTrayLock0 + 31 map to bits 0 to 31 of a
// chapter-separator mask.
constexpr uint16_t kTrayLockLast = kItemTrayLock0 + 31;
// Answer results that count as a failed memory or two-colour request.
constexpr int32_t kMemoryFailure = -1;
constexpr int32_t kTwoColorFailure = 255;
// The memory answer must hold at least one 32-bit word.
constexpr uint32_t kMemoryAnswerMinimum = 4;
// Bytes to kilobytes: an answer of 268435456 stores 262144.
constexpr uint32_t kBytesPerKilobyte = 1024;
// kItemMemoryType becomes 0 for this status value, 1 for any other.
constexpr uint32_t kMemoryTypeNone = 2;
// Buffer of a text item's bytes while it is written.
constexpr uint32_t kTextItemBytes = 512;

// One answer: a zero-filled buffer of the answer's length (or more where
// a request asks for more), the length the printer gave and the result of
// the call that filled it.
struct Answer {
  BYTE* bytes = nullptr;
  uint32_t length = 0;
  int32_t result = 0;
  ~Answer() { FreeMem(bytes); }
  // Answered means the printer reported a non-zero length.
  bool answered() const { return length > 0; }
  // Entry i of a 32-bit word list, 0 beyond the answer.
  uint32_t Word(uint32_t i) const {
    // The 64-bit product keeps a large i from wrapping; Word(2) needs a length of at least 12.
    if (bytes == nullptr || static_cast<uint64_t>(i) * 4 + 4 > length) return 0;
    uint32_t value = 0;
    std::memcpy(&value, bytes + static_cast<size_t>(i) * 4, sizeof value);
    return value;
  }
  // A trailing partial word is not counted.
  uint32_t WordCount() const { return length / 4; }
};

enum class Asked { kNoAnswer, kAnswered, kNoMemory };

// Probes the needed size, then asks into a buffer of that size (at least
// `minimum`). No answer when the needed size is 0.
Asked Ask(const BidiFunctionTable* table, uint64_t request, uint32_t code, uint32_t minimum, Answer* answer) {
  uint32_t needed = 0;
  // The first call, with no buffer, only learns the needed size.
  table->sendRequest(request, code, nullptr, 0, &needed);
  if (needed == 0) return Asked::kNoAnswer;
  // The buffer is at least `minimum` bytes, but `length` records only the printer's size, so Word
  // and SetTextItem read just the answered bytes.
  uint32_t size = needed > minimum ? needed : minimum;
  answer->bytes = static_cast<BYTE*>(AllocZero(size));
  if (answer->bytes == nullptr) return Asked::kNoMemory;
  answer->length = needed;
  uint32_t again = 0;
  // The result of the second call is stored unchecked; each caller decides what counts as failure.
  answer->result = table->sendRequest(request, code, answer->bytes, size, &again);
  return Asked::kAnswered;
}

uint32_t ItemByteSize(SettingsContext* context, uint16_t id) {
  SettingItem* row = FindItem(context, id);
  // 0 for an unknown item, which leaves Ask's minimum at the answer's own size.
  return row != nullptr ? ItemSize(row->typeWord) : 0;
}

// Stores 8-bit text of at most `length` bytes into a text item, cut to
// what the item holds with its terminator.
void SetTextItem(SettingsContext* context, uint16_t id, const BYTE* text, uint32_t length) {
  SettingItem* row = FindItem(context, id);
  if (row == nullptr) return;
  uint32_t size = ItemSize(row->typeWord);
  // Items of size 0 or over 512 bytes are skipped.
  if (size == 0 || size > kTextItemBytes) return;
  BYTE value[kTextItemBytes] = {};
  uint32_t n = 0;
  // Copying stops at `length`, at a zero byte or at size - 1, and `value` is zero-filled, so the
  // text always ends in a zero. Example: size 8 and "ABCDEFGHIJ" store "ABCDEFG".
  while (n < length && n + 1 < size && text[n] != 0) {
    value[n] = text[n];
    ++n;
  }
  WriteItemValue(context, row, reinterpret_cast<ULONG_PTR>(value));
}

int IsValueOfItemMap(SettingsContext* context, uint16_t id, uint32_t value) {
  SettingItem* row = FindItem(context, id);
  return row != nullptr && IsValueInOptionMap(context, row, value) ? 1 : 0;
}

// Notification 8: does the module attribute `selector` to the tray with
// flag word `flags`? The answer's low 16 bits, or all of it for selector 0.
uint64_t AskTrayAttribute(SettingsContext* context, uint32_t flags, uint32_t selector) {
  // The record is flags, selector, answer; the answer slot starts at 0, so it stays 0 when no
  // module fills it.
  uint64_t record[3] = {flags, selector, 0};
  BroadcastModuleNotify(context, kNotifyTrayAttribute, record);
  return record[2];
}

void SetDefaultTray(SettingsContext* context, uint16_t id, const int32_t* candidates, uint32_t count) {
  int32_t code = PickPriorityTray(candidates, count);
  // PickPriorityTray gives 0 when no candidate is in the priority list.
  if (code == 0) code = kDefaultTrayCode;
  SetItemValue(context, id, LookupDeviceCode(code, GetTrayCodeMap(6)));
}

// The paper value and orientation of a device paper code for a tray's
// paper item.
void SetTrayPaper(SettingsContext* context, int32_t tray, uint32_t paperCode) {
  // Map 7 is tried first with orientation 0; a code found only in map 8 gets orientation 1.
  uint32_t paper = LookupDeviceCode(static_cast<int32_t>(paperCode), GetDeviceCodeMap7());
  uint32_t orientation = 0;
  if (paper == 0) {
    orientation = 1;
    paper = LookupDeviceCode(static_cast<int32_t>(paperCode), GetDeviceCodeMap8());
  }
  uint16_t paperItem = static_cast<uint16_t>(LookupDeviceCode(tray, GetTrayCodeMap(3)));
  uint16_t orientItem = static_cast<uint16_t>(LookupDeviceCode(tray, GetTrayCodeMap(2)));
  // The no-paper codes clear the item.
  if (paper == kDeviceNoPaper || paper == kDeviceNoPaperLoaded) paper = 0;
  // A paper value outside the item's option map, or a tray without a paper item, stores 0.
  if (paper != 0 && (paperItem == 0 || !IsValueOfItemMap(context, paperItem, paper))) paper = 0;
  if (paperItem != 0) SetItemValue(context, paperItem, paper);
  if (orientItem != 0) SetItemValue(context, orientItem, orientation);
}

void SetTrayMedia(SettingsContext* context, int32_t tray, uint32_t mediaCode) {
  uint16_t mediaItem = static_cast<uint16_t>(LookupDeviceCode(tray, GetTrayCodeMap(4)));
  if (mediaItem == 0) return;
  uint32_t media = LookupDeviceCode(static_cast<int32_t>(mediaCode), GetDeviceCodeMap9());
  if (media == kDeviceNoPaper || !IsValueOfItemMap(context, kItemMediaType, media)) media = 0;
  // Unless the model has this function, an unknown media type becomes 1.
  if (!HasModelFunction(kModelFunctionMediaAsAnswered) && media == 0) media = 1;
  SetItemValue(context, mediaItem, media);
}

// The three kinds of default tray a flag word can name.
struct TrayCandidates {
  // The code arrays are allocated in QueryInstalledOptions; `found` counts the trays flagged for
  // each kind.
  int32_t* codes[3] = {};
  uint32_t found[3] = {};
  ~TrayCandidates() {
    for (int32_t* c : codes) FreeMem(c);
  }
};

// Parallel tables indexed by kind: 0 cover, 1 mark, 2 back cover.
constexpr uint32_t kCandidateFlags[3] = {kTrayFlagCover, kTrayFlagMark, kTrayFlagBackCover};
constexpr uint16_t kCandidateItems[3] = {kItemCoverDefTray, kItemMPDefTray, kItemReverseCoverDefTray};
constexpr uint8_t kCandidateFuncBits[3] = {kBidiFuncCover, kBidiFuncMark, kBidiFuncBackCover};
constexpr uint16_t kChapterSepItems[3] = {kItemTrayChapterSep1, kItemTrayChapterSep2, kItemTrayChapterSep3};
constexpr uint8_t kChapterSepFuncBits[3] = {kBidiFuncChapterSep1, kBidiFuncChapterSep2, kBidiFuncChapterSep3};

// Clears every item of the numbered value list.
void ClearListItems(SettingsContext* context, uint32_t list) {
  const NamedValueList* values = GetValueListByIndex(list);
  if (values == nullptr) return;
  // The list's values are item ids; each is set to 0.
  for (uint32_t i = 0; i < values->count; ++i) SetItemValue(context, static_cast<uint16_t>(values->values[i]), 0);
}

// Status kind `kind` as text into the item: false when the status step
// ends here (the probe gives no size, or no buffer).
bool AskStatusText(const BidiFunctionTable* table, uint64_t request, uint32_t kind, uint16_t item,
                   SettingsContext* context, bool* noMemory) {
  uint32_t needed = 0;
  // Clearing the error first keeps a stale error from being read as a size report.
  SetLastError(0);
  int32_t probe = table->sendStatusRequest(request, kBidiStatusRequestKind, kind, nullptr, 0, &needed);
  // The probe counts as answered when it returns non-zero or reports the needed size by its error.
  bool answered = probe != 0 || GetLastError() == kBidiErrorSizeReported;
  if (!answered || needed == 0) return false;
  uint32_t itemSize = ItemByteSize(context, item);
  // At least the item's size, so the text is cut to the item later, not here.
  uint32_t size = needed > itemSize ? needed : itemSize;
  ScopedMem buffer(AllocZero(size));
  if (buffer.get() == nullptr) {
    if (noMemory != nullptr) *noMemory = true;
    return false;
  }
  uint32_t again = 0;
  // The item is written only when the second call succeeds; true is returned either way.
  if (table->sendStatusRequest(request, kBidiStatusRequestKind, kind, buffer.get(), size, &again) != 0)
    SetTextItem(context, item, static_cast<const BYTE*>(buffer.get()), needed);
  return true;
}

// BeginStatusRequest: false (after the error record) when refused.
bool BeginStatus(const BidiFunctionTable* table, uint64_t port, uint64_t* request, SettingsContext* context) {
  SetLastError(0);
  // Success, or the error that a request is already begun, both continue.
  if (table->beginStatusRequest(port, request, kBidiStatusRequestKind, 1) != 0) return true;
  if (GetLastError() == kBidiErrorBegun) return true;
  RecordBidiError(context);
  return false;
}

}  // namespace

// Each non-zero code is searched only before the current best position, so a code replaces the
// best only when ranked earlier. Example: {1, 4, 9} finds 1 at position 9, then 4 at position 1,
// then 9 is not searched past position 1; result 4. Codes not in the list are ignored, and no
// match gives 0.
int32_t PickPriorityTray(const int32_t* codes, uint32_t count) {
  if (codes == nullptr) return 0;
  int32_t best = 0;
  uint32_t bestPosition = kTrayPriorityCount;
  for (uint32_t i = 0; i < count; ++i) {
    if (codes[i] == 0) continue;
    for (uint32_t p = 0; p < bestPosition; ++p) {
      if (kTrayPriorityList[p] == codes[i]) {
        best = codes[i];
        bestPosition = p;
        break;
      }
    }
  }
  return best;
}

int QueryInstalledOptions(const BidiFunctionTable* table, uint64_t request, SettingsContext* context) {
  uint64_t wanted = 0;
  // Modules set a non-zero low word to ask for paper, media and flag details per tray.
  BroadcastModuleNotify(context, kNotifyTrayDetailsWanted, &wanted);
  bool details = static_cast<uint32_t>(wanted) != 0;

  Answer trays;
  Asked asked = Ask(table, request, kBidiRequestTrays, 0, &trays);
  if (asked == Asked::kNoMemory) return 0;
  // No tray answer counts as success with no item changed.
  if (asked == Asked::kNoAnswer) return 1;
  // The printer's result is the tray count, capped at the words the answer holds.
  uint32_t count = static_cast<uint32_t>(trays.result);
  if (count > trays.WordCount()) count = trays.WordCount();

  Answer papers, media, flags;
  TrayCandidates candidates;
  if (details) {
    Answer* answers[3] = {&papers, &media, &flags};
    const uint32_t codes[3] = {kBidiRequestTrayPapers, kBidiRequestTrayMedia, kBidiRequestTrayFlags};
    for (int k = 0; k < 3; ++k) {
      asked = Ask(table, request, codes[k], 0, answers[k]);
      if (asked == Asked::kNoMemory) return 0;
      // A missing detail answer ends with 1 before any item is set.
      if (asked == Asked::kNoAnswer) return 1;
    }
    for (int k = 0; k < 3; ++k) {
      // At least one entry, so a count of 0 still allocates.
      candidates.codes[k] = static_cast<int32_t*>(AllocZero(sizeof(int32_t) * (count > 0 ? count : 1)));
      if (candidates.codes[k] == nullptr) return 0;
    }
    BroadcastModuleNotify(context, kNotifyTrayDetailsRead, nullptr);
  }

  uint32_t func = 0;
  uint32_t masks[3] = {};
  for (uint32_t i = 0; i < count; ++i) {
    int32_t tray = static_cast<int32_t>(trays.Word(i));
    // Map 1 gives the tray's presence item, set to 1.
    uint16_t presence = static_cast<uint16_t>(LookupDeviceCode(tray, GetTrayCodeMap(1)));
    if (presence != 0) SetItemValue(context, presence, 1);
    if (!details) continue;

    SetTrayPaper(context, tray, papers.Word(i));
    SetTrayMedia(context, tray, media.Word(i));
    uint32_t word = flags.Word(i);
    uint16_t lock = static_cast<uint16_t>(LookupDeviceCode(tray, GetTrayCodeMap(5)));
    // The lock item gets the masked flag bits as they stand.
    if (lock != 0) SetItemValue(context, lock, word & kTrayFlagLocked);
    // For selectors 1 to 3, a tray the modules attribute sets its lock bit in that selector's
    // mask. Example: lock kItemTrayLock0 + 5 sets 0x20.
    for (uint32_t selector = 1; selector <= 3; ++selector) {
      uint64_t answer = AskTrayAttribute(context, word, selector);
      if ((answer & 0xffff) != 0 && lock >= kItemTrayLock0 && lock <= kTrayLockLast)
        masks[selector - 1] |= 1u << (lock - kItemTrayLock0);
    }
    uint32_t bin = LookupDeviceCode(tray, GetTrayCodeMap(6));
    for (int k = 0; k < 3; ++k) {
      if ((word & kCandidateFlags[k]) == 0) continue;
      // Later flagged trays overwrite this; SetDefaultTray below then replaces it by the priority
      // pick.
      SetItemValue(context, kCandidateItems[k], bin);
      // Unflagged entries stay 0, which PickPriorityTray skips.
      candidates.codes[k][i] = tray;
      ++candidates.found[k];
    }
    // With a non-zero full answer, modules get the word, the bin and the address of `func` to
    // change it.
    if (AskTrayAttribute(context, word, 0) != 0) {
      uint64_t record[3] = {word, bin, reinterpret_cast<uint64_t>(&func)};
      BroadcastModuleNotify(context, kNotifyTrayValue, record);
    }
  }

  if (details) {
    for (int k = 0; k < 3; ++k) {
      // A kind with no candidate in the priority list falls back to the bin of tray code 3.
      SetDefaultTray(context, kCandidateItems[k], candidates.codes[k], count);
      if (candidates.found[k] != 0) func |= kCandidateFuncBits[k];
      if (masks[k] != 0) func |= kChapterSepFuncBits[k];
      SetItemValue(context, kChapterSepItems[k], masks[k]);
    }
    // Only the low eight bits of `func` are kept.
    SetBidiFuncFlags(context, static_cast<uint8_t>(func));
  }
  return 1;
}

int QueryDeviceFunctions(const BidiFunctionTable* table, uint64_t request, SettingsContext* context) {
  Answer functions;
  Asked asked = Ask(table, request, kBidiRequestFunctions, 0, &functions);
  if (asked == Asked::kNoMemory) return 0;
  if (asked == Asked::kNoAnswer) return 1;
  // The result is the function count, capped at the answer's words.
  uint32_t count = static_cast<uint32_t>(functions.result);
  if (count > functions.WordCount()) count = functions.WordCount();
  uint32_t finisher = 0;
  const DeviceOptionEntry* options = GetOptionCodeTable(0);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t code = functions.Word(i);
    // The last option-item code answered is the one passed on.
    if (IsBidiOptionItem(code)) finisher = code;
    // The table ends at item id 0; only the first matching row is set.
    for (const DeviceOptionEntry* row = options; row != nullptr && row->itemId != 0; ++row) {
      if (static_cast<uint32_t>(row->functionCode) == code) {
        SetItemValue(context, row->itemId, 1);
        break;
      }
    }
  }
  // Called even when no option item was answered, with 0.
  SyncSeparatorFinisher(finisher, context);
  return 1;
}

int QueryPrinterMemory(const BidiFunctionTable* table, uint64_t request, SettingsContext* context) {
  Answer memory;
  Asked asked = Ask(table, request, kBidiRequestMemory, 0, &memory);
  if (asked == Asked::kNoMemory) return 0;
  // A short answer or a failure result leaves the item unchanged.
  if (asked == Asked::kNoAnswer || memory.length < kMemoryAnswerMinimum || memory.result == kMemoryFailure) return 1;
  SetItemValue(context, kItemPrinterMemory, memory.Word(0) / kBytesPerKilobyte);
  return 1;
}

int QuerySystemVersion(const BidiFunctionTable* table, uint64_t request, SettingsContext* context) {
  Answer version;
  // The buffer holds at least the item's size.
  Asked asked = Ask(table, request, kBidiRequestSystemVersion, ItemByteSize(context, kItemSystemVersion), &version);
  if (asked == Asked::kNoMemory) return 0;
  // A result of 0 counts as failure here.
  if (asked == Asked::kNoAnswer || version.result == 0) return 1;
  SetTextItem(context, kItemSystemVersion, version.bytes, version.length);
  return 1;
}

int QueryTwoColorSupport(const BidiFunctionTable* table, uint64_t request, SettingsContext* context) {
  Answer twoColor;
  Asked asked = Ask(table, request, kBidiRequestTwoColor, 0, &twoColor);
  if (asked == Asked::kNoMemory) return 0;
  if (asked == Asked::kNoAnswer || twoColor.result == kTwoColorFailure) return 1;
  // Only a first byte of exactly 1 enables two-colour print; `bytes` holds at least one byte since
  // the needed size was non-zero.
  SetItemValue(context, kItemBidiTwoColorPrint, twoColor.bytes[0] == 1 ? 1 : 0);
  return 1;
}

int QueryDeviceOptionTable(const BidiFunctionTable* table, uint64_t request, SettingsContext* context) {
  // Reset first, so a missing or failed answer leaves the custom media items reset.
  ResetCustomMediaItems(context);
  Answer count;
  Asked asked = Ask(table, request, kBidiRequestCustomMedia, 0, &count);
  if (asked == Asked::kNoMemory) return 0;
  // The result is the number of custom media; zero or less means none.
  if (asked == Asked::kNoAnswer || count.result <= 0) return 1;
  uint32_t media = static_cast<uint32_t>(count.result);

  Answer types, names, charSets;
  // The name buffer gets one slot per medium, computed in 64 bits; a product over UINT32_MAX gives
  // no minimum.
  uint64_t nameBytes = static_cast<uint64_t>(media) * kCustomMediaNameSlot;
  Answer* answers[3] = {&types, &names, &charSets};
  const uint32_t codes[3] = {kBidiRequestCustomMediaTypes, kBidiRequestCustomMediaNames,
                             kBidiRequestCustomMediaCharSets};
  for (int k = 0; k < 3; ++k) {
    uint32_t minimum = k == 1 && nameBytes <= UINT32_MAX ? static_cast<uint32_t>(nameBytes) : 0;
    asked = Ask(table, request, codes[k], minimum, answers[k]);
    if (asked == Asked::kNoMemory) return 0;
    if (asked == Asked::kNoAnswer) return 1;
  }

  SetOptionById(context, kItemCustomMediaCount, media);
  const CustomMediaItemRow* rows = GetCustomMediaItemTable();
  uint32_t nameAt = 0;
  // Stops at the media count or at the table's end row (number 0), whichever comes first.
  for (uint32_t i = 0; i < media && rows[i].number != 0; ++i) {
    uint32_t value = LookupDeviceCode(static_cast<int32_t>(types.Word(i)), GetDeviceCodeMap9());
    if (!IsValueOfItemMap(context, kItemMediaType, value)) value = 0;
    // An unknown or unmapped type is stored as 1.
    SetItemValue(context, rows[i].baseTypeItem, value != 0 ? value : 1);

    // The next name ends at its zero byte or at the end of the answer.
    uint32_t end = nameAt;
    while (end < names.length && names.bytes[end] != 0) ++end;
    uint32_t length = end - nameAt;
    if (length > kCustomMediaNameBytes) length = kCustomMediaNameBytes;
    SetTextItem(context, rows[i].nameItem, names.bytes + nameAt, length);
    // The next name starts after the zero byte; at the answer's end it stays there, so later rows
    // get empty names.
    nameAt = end < names.length ? end + 1 : names.length;

    SetItemValue(context, rows[i].charSetItem, charSets.Word(i));
  }
  return 1;
}

int QueryDeviceStatusBlob(const BidiFunctionTable* table, uint64_t port, uint64_t request, SettingsContext* context) {
  // A refused begin returns 1: the status step is optional.
  if (!BeginStatus(table, port, &request, context)) return 1;
  BYTE memoryType[4] = {};
  uint32_t needed = 0;
  if (table->sendStatusRequest(request, kBidiStatusRequestKind, kBidiStatusMemoryType, memoryType,
                               sizeof memoryType, &needed) != 0) {
    // A successful call with no size sets memory type 1 and ends the step.
    if (needed == 0) {
      SetItemValue(context, kItemMemoryType, 1);
      return 1;
    }
    uint32_t value = 0;
    std::memcpy(&value, memoryType, sizeof value);
    SetItemValue(context, kItemMemoryType, value == kMemoryTypeNone ? 0 : 1);
  }
  // Without an emulation version answer the "other" text is not asked.
  if (!AskStatusText(table, request, kBidiStatusEmulationVersion, kItemEmulationVersion, context, nullptr)) return 1;
  AskStatusText(table, request, kBidiStatusOther, kItemOther, context, nullptr);
  return 1;
}

int QueryDeviceStatusOnly(const BidiFunctionTable* table, uint64_t port, uint64_t request, SettingsContext* context) {
  if (!BeginStatus(table, port, &request, context)) return 1;
  bool noMemory = false;
  AskStatusText(table, request, kBidiStatusEmulationVersion, kItemEmulationVersion, context, &noMemory);
  // Only a failed allocation gives 0.
  return noMemory ? 0 : 1;
}

int RunDeviceStatusRequests(const BidiFunctionTable* table, uint64_t port, uint64_t request,
                            SettingsContext* context) {
  // The status request runs only after the system version succeeded; its own result is not
  // returned.
  int result = QuerySystemVersion(table, request, context);
  if (result == 1) QueryDeviceStatusOnly(table, port, request, context);
  return result;
}

int RunDeviceConfigRequests(const BidiFunctionTable* table, uint64_t port, uint64_t request,
                            SettingsContext* context) {
  if (table == nullptr || context == nullptr) return 0;
  // Block 2 is copied first so a failed query can put it back.
  BYTE* block = GetDataBlock2(context);
  uint32_t blockSize = GetDataBlock2Size();
  if (block == nullptr) return 0;
  ScopedMem scratch(AllocZero(blockSize));
  if (scratch.get() == nullptr) return 0;
  std::memcpy(scratch.get(), block, blockSize);

  // The option, output and tray lists are cleared first, so anything the printer does not report
  // stays 0.
  ClearListItems(context, kListInputOptionItems);
  ClearListItems(context, kListOutputOptionItems);
  ClearListItems(context, kListTrayFieldItems);

  // Evaluation stops at the first query that returns 0, which happens only when an allocation
  // fails.
  bool ok = QueryInstalledOptions(table, request, context) && QueryDeviceFunctions(table, request, context) &&
            QueryPrinterMemory(table, request, context) && QuerySystemVersion(table, request, context);
  if (ok && HasModelFunction(kModelFunctionTwoColor)) ok = QueryTwoColorSupport(table, request, context);
  if (ok && HasModelFunction(kModelFunctionCustomMedia) && HasModelFlag(context, kModelFlagCustomMedia) &&
      HasModelFunction(kModelFunctionCustomMediaQuery))
    ok = QueryDeviceOptionTable(table, request, context);
  if (!ok) {
    // Block 2 goes back to its snapshot, undoing what the queries changed in it.
    std::memcpy(block, scratch.get(), blockSize);
    return 0;
  }
  BroadcastModuleNotify(context, kNotifyDeviceConfigRead, nullptr);
  // Status answers are asked after the modules are notified; their result is ignored.
  QueryDeviceStatusBlob(table, port, request, context);
  SaveChangedItems(context->printer, context, 2, 1);
  return 1;
}
