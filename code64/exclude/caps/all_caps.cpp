// Building and releasing the all-capabilities record. The record is
// placed below 2 GB so that its address is the positive 32-bit answer of
// CAPS_ALL, and only records handed out and not yet given back are freed
// by CAPS_ALLFREE: any other value a program passes is refused untouched.
#include "all_caps.h"

#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <unordered_set>

#include "exclude/support/api_versions.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "caps_frame.h"
#include "exclude/support/handle_tables.h"
#include "exclude/support/tplx_api.h"
#include "win/kernel.h"
#include "win/virtual_memory.h"

namespace {

// One capability of the collection, in collection order, with the status
// id whose support bit decides whether its group is collected.
struct CollectStep {
  // A 1-based bit index in the support bitmap, where bit 1 is the top bit of byte 0.
  uint16_t statusId;
  // The capability asked, which is also the key of its record field.
  uint16_t capsId;
  uint8_t fromVersion;       // asked only from this API version on (0: always)
  uint8_t endsBelowVersion;  // below this version the collection ends here
  uint16_t dependsOn;        // asked only when this capability answered non-zero
  bool needsEntries;         // a count of 0 fails the collection
};

// The groups of the status items in collection order, one row per
// capability: {status, capability, from version, ends below version,
// depends on, needs entries}.
constexpr CollectStep kSteps[] = {
    {1, 1, 0, 0, 0, false},
    {2, 2, 0, 0, 0, false},
    {2, 3, 0, 0, 0, false},
    {3, 4, 0, 0, 0, false},
    {3, 5, 0, 0, 0, false},
    {3, 127, 16, 0, 0, false},
    {4, 6, 0, 0, 0, false},
    {4, 7, 0, 0, 0, false},
    {5, 8, 0, 0, 0, false},
    {5, 107, 14, 0, 0, false},
    {6, 9, 0, 0, 0, false},
    {7, 10, 0, 0, 0, false},
    {7, 11, 0, 0, 0, false},
    {7, 12, 0, 0, 0, false},
    {7, 13, 0, 0, 0, false},
    {7, 14, 0, 0, 0, false},
    {7, 124, 16, 0, 0, false},
    {7, 125, 16, 0, 0, false},
    {8, 15, 0, 0, 0, false},
    {8, 16, 0, 0, 0, false},
    {9, 17, 0, 0, 0, false},
    {10, 18, 0, 0, 0, false},
    {11, 19, 0, 0, 0, false},
    {11, 20, 0, 0, 0, false},
    {11, 21, 0, 0, 0, false},
    {12, 22, 0, 0, 0, false},
    {13, 23, 0, 0, 0, false},
    {14, 24, 0, 0, 0, false},
    {14, 105, 14, 0, 0, false},
    {14, 106, 14, 0, 0, false},
    {15, 25, 0, 0, 0, false},
    {15, 26, 0, 0, 0, false},
    {15, 27, 0, 0, 0, false},
    {15, 28, 0, 0, 0, false},
    {15, 29, 0, 0, 0, false},
    {15, 103, 14, 0, 0, false},
    {15, 104, 14, 0, 0, false},
    {16, 30, 0, 0, 0, false},
    {17, 31, 0, 0, 0, false},
    {17, 32, 0, 0, 31, true},
    {17, 33, 0, 0, 31, true},
    {18, 34, 0, 0, 0, false},
    {18, 35, 0, 0, 34, false},
    {18, 36, 0, 0, 34, false},
    {18, 37, 0, 0, 34, false},
    {18, 38, 0, 0, 34, false},
    {19, 39, 0, 0, 0, false},
    {20, 40, 0, 0, 0, false},
    {21, 41, 0, 0, 0, false},
    {22, 42, 0, 0, 0, false},
    {23, 43, 0, 0, 0, false},
    {24, 44, 0, 0, 0, false},
    {25, 45, 0, 0, 0, false},
    {26, 46, 0, 0, 0, false},
    {27, 47, 0, 0, 0, false},
    {28, 48, 0, 0, 0, false},
    {28, 101, 14, 0, 0, false},
    {28, 102, 14, 0, 0, false},
    {29, 49, 0, 0, 0, false},
    {30, 50, 0, 0, 0, false},
    {31, 51, 0, 0, 0, false},
    {32, 52, 0, 0, 0, false},
    {33, 53, 0, 0, 0, false},
    {34, 54, 0, 0, 0, false},
    {35, 55, 0, 0, 0, false},
    {13, 56, 0, 0, 0, false},
    {36, 57, 0, 0, 0, false},
    {20, 66, 0, 6, 0, false},
    {21, 67, 0, 0, 0, false},
    {38, 60, 0, 0, 0, false},
    {257, 257, 0, 0, 0, false},
    {39, 61, 0, 0, 0, false},
    {40, 62, 0, 0, 0, false},
    {40, 258, 0, 0, 0, false},
    {40, 259, 0, 0, 0, false},
    {41, 63, 0, 0, 0, false},
    {41, 260, 0, 0, 0, false},
    {41, 261, 0, 0, 0, false},
    {42, 64, 0, 0, 0, false},
    {42, 262, 0, 0, 0, false},
    {42, 263, 0, 0, 0, false},
    {43, 65, 0, 0, 0, false},
    {43, 264, 0, 0, 0, false},
    {43, 265, 0, 0, 0, false},
    {258, 270, 0, 0, 0, false},
    {259, 266, 0, 0, 0, false},
    {259, 267, 0, 0, 0, false},
    {260, 268, 0, 0, 0, false},
    {260, 269, 0, 0, 0, false},
    {261, 271, 0, 0, 0, false},
    {261, 272, 0, 0, 0, false},
    {45, 69, 0, 0, 0, false},
    {263, 273, 0, 0, 0, false},
    {264, 274, 0, 0, 0, false},
    {264, 275, 0, 0, 0, false},
    {46, 70, 0, 0, 0, false},
    {47, 71, 0, 0, 0, false},
    {48, 72, 0, 0, 0, false},
    {49, 73, 0, 0, 0, false},
    {50, 74, 0, 0, 0, false},
    {51, 75, 0, 0, 0, false},
    {19, 76, 0, 0, 0, false},
    {16, 77, 0, 0, 0, false},
    {16, 78, 0, 0, 0, false},
    {47, 79, 0, 0, 0, false},
    {52, 80, 0, 0, 0, false},
    {53, 81, 0, 0, 0, false},
    {54, 82, 0, 0, 0, false},
    {55, 84, 0, 0, 0, false},
    {56, 85, 0, 0, 0, false},
    {56, 86, 0, 0, 0, false},
    {57, 87, 0, 0, 0, false},
    {58, 88, 0, 0, 0, false},
    {59, 89, 0, 0, 0, false},
    {59, 90, 0, 0, 0, false},
    {59, 91, 0, 0, 0, false},
    {60, 92, 0, 0, 0, false},
    {61, 93, 0, 0, 0, false},
    {62, 94, 0, 0, 0, false},
    {63, 95, 0, 0, 0, false},
    {64, 96, 0, 0, 0, false},
    {65, 97, 0, 0, 0, false},
    {66, 98, 0, 0, 0, false},
    {67, 99, 0, 0, 0, false},
    {67, 100, 0, 0, 0, false},
    {68, 108, 0, 0, 0, false},
    {68, 109, 0, 0, 0, false},
    {69, 110, 0, 0, 0, false},
    {70, 111, 0, 0, 0, false},
    {71, 112, 0, 0, 0, false},
    {71, 113, 0, 0, 112, false},
    {71, 114, 0, 0, 112, false},
    {71, 115, 0, 0, 112, false},
    {71, 116, 0, 0, 112, false},
    {72, 117, 0, 0, 0, false},
    {73, 118, 0, 0, 0, false},
    {74, 119, 0, 0, 0, false},
    {75, 120, 0, 0, 0, false},
    {76, 121, 0, 0, 0, false},
    {77, 122, 0, 0, 0, false},
    {78, 123, 0, 0, 0, false},
    {10, 83, 0, 0, 0, false},
    {265, 276, 0, 0, 0, false},
    {266, 277, 0, 0, 0, false},
    {267, 278, 0, 0, 0, false},
    {267, 279, 0, 0, 0, false},
    {268, 280, 0, 0, 0, false},
    {269, 281, 0, 0, 0, false},
    {269, 282, 0, 0, 0, false},
    {79, 126, 0, 0, 0, false},
    {80, 128, 0, 19, 0, false},
    {80, 131, 0, 0, 128, false},
    {80, 132, 0, 0, 128, false},
    {80, 133, 0, 0, 128, false},
    {80, 134, 0, 0, 128, false},
    {80, 135, 0, 0, 128, false},
    {80, 136, 0, 0, 128, false},
    {80, 137, 0, 0, 128, false},
    {80, 138, 0, 0, 128, false},
    {80, 139, 0, 0, 128, false},
    {80, 140, 0, 0, 128, false},
    {80, 141, 0, 0, 128, false},
    {80, 142, 0, 0, 128, false},
    {80, 143, 0, 0, 128, false},
    {80, 144, 0, 0, 128, false},
    {80, 129, 0, 0, 128, false},
    {80, 130, 0, 0, 128, false},
};

// A linear search of the field table. It is constexpr so that the static_assert below can use it.
constexpr bool HasField(uint32_t capsId) {
  for (const AllCapsField& field : kAllCapsFields) {
    if (field.capsId == capsId) return true;
  }
  return false;
}

// Every field of the record is collected by exactly one step.
constexpr bool StepsCoverFieldsOnce() {
  // Equal counts, a field for every step and no repeated step together mean each field is
  // collected by exactly one step.
  if (std::size(kSteps) != kAllCapsFieldCount) return false;
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    if (!HasField(kSteps[i].capsId)) return false;
    for (size_t j = 0; j < i; ++j) {
      if (kSteps[j].capsId == kSteps[i].capsId) return false;
    }
  }
  return true;
}
// Editing either table so that steps and fields no longer match stops the build.
static_assert(StepsCoverFieldsOnce());

// 0x7FFFFFFF is the highest address whose value is still a positive int32.
constexpr uintptr_t kRecordHighestAddress = 0x7FFFFFFF;
// Capability 45 may answer a negative count on sub model 1 without failing the collection.
constexpr uint32_t kCapsEmulations = 45;
constexpr uint32_t kSubModelWithoutEmulations = 1;

// ---- Byte access to the record.

void StoreBytes(uint8_t* record, size_t offset, const void* value, size_t bytes) {
  // memcpy writes at any offset of the record without assuming alignment.
  std::memcpy(record + offset, value, bytes);
}

void StoreI32(uint8_t* record, size_t offset, int32_t value) { StoreBytes(record, offset, &value, sizeof value); }

void StorePointer(uint8_t* record, size_t offset, void* value) { StoreBytes(record, offset, &value, sizeof value); }

int32_t LoadI32(const uint8_t* record, size_t offset) {
  int32_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

void* LoadPointer(const uint8_t* record, size_t offset) {
  void* value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// ---- The record's block, below 2 GB.

uint8_t* AllocRecord() {
  // The lowest address is unrestricted, the highest is 0x7FFFFFFF, and alignment 0 keeps the
  // default.
  MEM_ADDRESS_REQUIREMENTS below = {nullptr, reinterpret_cast<PVOID>(kRecordHighestAddress), 0};
  MEM_EXTENDED_PARAMETER param = {};
  param.Type = MemExtendedParameterAddressRequirements;
  param.Pointer = &below;
  void* block =
      VirtualAlloc2(nullptr, nullptr, sizeof(AllCapsRecord), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE, &param, 1);
  if (block == nullptr) return nullptr;
  // The last byte of the record is checked against the bound too. A block that crosses it is
  // released and allocation fails.
  if (reinterpret_cast<uintptr_t>(block) + (sizeof(AllCapsRecord) - 1) > kRecordHighestAddress) {
    VirtualFree(block, 0, MEM_RELEASE);
    return nullptr;
  }
  return static_cast<uint8_t*>(block);
}

// Frees every array of the record, then the record.
void ReleaseRecord(uint8_t* record) {
  // Fields never collected still hold the zero of the freshly committed pages.
  FreeMem(LoadPointer(record, offsetof(AllCapsRecord, supportBitmap)));
  for (const AllCapsField& field : kAllCapsFields) {
    if (field.kind == kAllCapsList) FreeMem(LoadPointer(record, field.entriesOffset));
  }
  // MEM_RELEASE requires size 0 and frees the whole reservation.
  VirtualFree(record, 0, MEM_RELEASE);
}

// ---- Records handed out and not yet given back.

std::mutex& IssuedLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_set<uintptr_t>& IssuedRecords() {
  static std::unordered_set<uintptr_t> records;
  return records;
}

bool RegisterRecord(const uint8_t* record) {
  std::lock_guard<std::mutex> guard(IssuedLock());
  try {
    // `.second` is false for an address already registered. An allocation failure also becomes
    // false, and the caller then releases the record.
    return IssuedRecords().insert(reinterpret_cast<uintptr_t>(record)).second;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool UnregisterRecord(const void* record) {
  std::lock_guard<std::mutex> guard(IssuedLock());
  // Only an issued address erases one entry. A second free or a foreign value answers false and
  // touches nothing.
  return IssuedRecords().erase(reinterpret_cast<uintptr_t>(record)) == 1;
}

// ---- Collection.

struct Collection {
  // Passed back to `call` on every query.
  uint32_t handle;
  AllCapsCall call;
  uint8_t* record;
  // After CollectBitmap this points into memory owned by the record.
  const uint8_t* bitmap;
  size_t bitmapBytes;
  // True for sub model 1, where capability 45 may fail.
  bool emulationsMayFail;
};

bool IsStatusSupported(const Collection& c, uint32_t statusId) {
  // Example: status 10 is byte 1 with mask 0x80 >> 1 = 0x40. A status past the end of the bitmap
  // counts as unsupported.
  size_t byte = (statusId - 1) / 8;
  return byte < c.bitmapBytes && (c.bitmap[byte] & (0x80u >> ((statusId - 1) % 8))) != 0;
}

// Asks the size of the support bitmap, then fills a copy of it.
bool CollectBitmap(Collection& c) {
  // The first call with a null buffer answers the bitmap size; a size below 1 fails the
  // collection.
  int32_t size = c.call(c.handle, CAPS_SUPPORT, nullptr);
  if (size < 1) return false;
  ScopedMem bitmap(AllocZero(static_cast<size_t>(size)));
  if (bitmap.get() == nullptr) return false;
  // ScopedMem frees the copy on each failure path, and release() passes ownership to the record.
  if (c.call(c.handle, CAPS_SUPPORT, bitmap.get()) < 1) return false;
  c.bitmap = static_cast<const uint8_t*>(bitmap.get());
  c.bitmapBytes = static_cast<size_t>(size);
  StorePointer(c.record, offsetof(AllCapsRecord, supportBitmap), bitmap.release());
  return true;
}

bool CollectList(Collection& c, const CollectStep& step, const AllCapsField& field) {
  int32_t count = c.call(c.handle, step.capsId, nullptr);
  // A negative count fails, except for capability 45 when it may fail; that field then stays 0 and
  // the collection goes on.
  if (count < 0) return step.capsId == kCapsEmulations && c.emulationsMayFail;
  // An empty list is accepted unless the step needs entries (capabilities 32 and 33).
  if (count == 0) return !step.needsEntries;
  // The count is positive here, so the size_t product is the array size for count entries.
  ScopedMem entries(AllocZero(static_cast<size_t>(count) * field.entryBytes));
  if (entries.get() == nullptr) return false;
  int32_t answer = c.call(c.handle, step.capsId, entries.get());
  // More entries than the array holds would send a reader past its end.
  if (answer < 1 || answer > count) return false;
  // The stored count is the second answer, not the first.
  StoreI32(c.record, field.offset, answer);
  StorePointer(c.record, field.entriesOffset, entries.release());
  return true;
}

bool CollectStepValue(Collection& c, const CollectStep& step) {
  const AllCapsField* field = FindAllCapsField(step.capsId);
  if (field == nullptr) return false;
  switch (field->kind) {
    case kAllCapsScalar:
      // A scalar stores the capability's answer itself, negative values included.
      StoreI32(c.record, field->offset, c.call(c.handle, step.capsId, nullptr));
      return true;
    case kAllCapsPair: {
      uint8_t pair[8] = {};
      // The answer of a pair query is not checked; the two entries of entryBytes each are copied
      // as they stand.
      c.call(c.handle, step.capsId, pair);
      StoreBytes(c.record, field->offset, pair, 2u * field->entryBytes);
      return true;
    }
    default:
      return CollectList(c, step, *field);
  }
}

// Walks the steps: false when the collection fails.
bool CollectSteps(Collection& c, int32_t version) {
  for (const CollectStep& step : kSteps) {
    // Example: the step for capability 66 ends collection below version 6, and the step for 128
    // ends it below 19. The collection then succeeds with every later field left 0.
    if (step.endsBelowVersion != 0 && version < step.endsBelowVersion) return true;
    // Unsupported groups and steps newer than the version are skipped, e.g. capability 127 is
    // asked only from version 16 on.
    if (!IsStatusSupported(c, step.statusId) || version < step.fromVersion) continue;
    // The capability depended on comes earlier in the table (31, 34, 112, 128), so its field is
    // already filled or still 0 when read.
    if (step.dependsOn != 0 && LoadI32(c.record, FindAllCapsField(step.dependsOn)->offset) == 0) continue;
    if (!CollectStepValue(c, step)) return false;
  }
  return true;
}

}  // namespace

int32_t CollectAllCapabilities(uint32_t handle, AllCapsCall call) {
  // The handle must belong to a known context.
  SettingsContext* context = FindApiContext(handle);
  if (context == nullptr || call == nullptr) return 0;
  uint8_t* record = AllocRecord();
  if (record == nullptr) return 0;
  Collection c = {handle, call, record, nullptr, 0,
                  ModelNumber(context->model, kModelSubModel) == kSubModelWithoutEmulations};
  // The order is bitmap, then steps at the current version, then registration. Any failure frees
  // everything collected and sets the printer error.
  if (!CollectBitmap(c) || !CollectSteps(c, GetApiVersion()) || !RegisterRecord(record)) {
    ReleaseRecord(record);
    SetApiLastError(context, kApiErrorPrinter);
    return 0;
  }
  // The record lies at or below 0x7FFFFFFF, so its address is a positive int32.
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(record));
}

// The same collection with GetHandleCaps answering each query.
int32_t GetAllCapabilities(uint32_t handle) { return CollectAllCapabilities(handle, GetHandleCaps); }

int32_t FreeAllCapabilities(void* record) {
  // Null answers 1 and does nothing. A value never handed out, or already freed, answers -1.
  if (record == nullptr) return 1;
  if (!UnregisterRecord(record)) return -1;
  ReleaseRecord(static_cast<uint8_t*>(record));
  return 1;
}
