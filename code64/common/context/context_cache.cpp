// The cache of closed settings contexts.
#include "context/context_cache.h"

#include <string_view>

#include "context/context.h"
#include "context/library_locks.h"
#include "context/library_ops.h"
#include "context/library_memory.h"

namespace {

constexpr int kSlotsPerTable = 2;
constexpr int kTableForPrinterInfo = 1;
constexpr int kTableForOthers = 2;

struct CacheSlot {
  SettingsContext* context;
  uint32_t stamp;
};

CacheSlot gTables[2][kSlotsPerTable];

CacheSlot* SlotsOf(int table) { return gTables[table - 1]; }

// Tick counts wrap every 49.7 days: the time since the stamp is taken
// modulo 2^32, so a stamp just before a wrap still ages normally.
uint32_t Elapsed(uint32_t now, uint32_t stamp) { return now - stamp; }

bool HasExpired(uint32_t now, uint32_t stamp) { return Elapsed(now, stamp) > kCacheLifetimeMs; }

// Takes the expired (or all) contexts of a table into `taken`; returns how
// many.
int TakeExpiredContexts(int table, uint32_t now, int force, SettingsContext** taken) {
  int count = 0;
  if (!EnterCacheLock(table)) return 0;
  for (int i = 0; i < kSlotsPerTable; ++i) {
    CacheSlot& slot = SlotsOf(table)[i];
    if (slot.context != nullptr && (force || HasExpired(now, slot.stamp))) {
      taken[count++] = slot.context;
      slot.context = nullptr;
      slot.stamp = 0;
    }
  }
  LeaveCacheLock(table);
  return count;
}

bool ContextMatches(const SettingsContext* context, HANDLE printer, uint16_t openFlags, uint32_t openMode,
                    int32_t subMode, std::u16string_view printerName) {
  if (!(openFlags & kOpenAnyHandle) && context->printer != printer) return false;
  if (openFlags != 0 && !(openFlags & kOpenReuseCached)) return false;
  const ContextWorkArea* work = context->work;
  if (work->openMode != openMode) return false;
  if (printerName != work->printerName) return false;
  if (openMode == kModeDocumentProperties && subMode == 2 && work->documentFMode != 2) return false;
  return true;
}

// The first slot, in slot order, whose context the open may take back;
// the slot is emptied.
SettingsContext* TakeMatchingContext(int table, HANDLE printer, uint16_t openFlags, uint32_t openMode,
                                     int32_t subMode, std::u16string_view printerName) {
  for (int i = 0; i < kSlotsPerTable; ++i) {
    CacheSlot& slot = SlotsOf(table)[i];
    if (slot.context != nullptr &&
        ContextMatches(slot.context, printer, openFlags, openMode, subMode, printerName)) {
      SettingsContext* context = slot.context;
      slot.context = nullptr;
      slot.stamp = 0;
      return context;
    }
  }
  return nullptr;
}

// Puts the context into the first empty slot (null back), or in place of
// the oldest one, which comes back.
SettingsContext* StoreInContextSlots(SettingsContext* context, int table, uint32_t stamp) {
  CacheSlot* slots = SlotsOf(table);
  for (int i = 0; i < kSlotsPerTable; ++i) {
    if (slots[i].context == nullptr) {
      slots[i] = {context, stamp};
      return nullptr;
    }
  }
  int oldest = 0;
  for (int i = 1; i < kSlotsPerTable; ++i) {
    if (Elapsed(stamp, slots[i].stamp) > Elapsed(stamp, slots[oldest].stamp)) oldest = i;
  }
  SettingsContext* evicted = slots[oldest].context;
  slots[oldest] = {context, stamp};
  return evicted;
}

}  // namespace

int PurgeContextCache(int force) {
  uint32_t now = ReadTickCount();
  SettingsContext* taken[2 * kSlotsPerTable] = {};
  int count = TakeExpiredContexts(1, now, force, taken);
  count += TakeExpiredContexts(2, now, force, taken + count);
  for (int i = 0; i < count; ++i) GetLibraryOps()->releaseSettingsContext(taken[i], kCloseFree);
  return count;
}

SettingsContext* FindCachedContext(HANDLE printer, uint16_t openFlags, uint32_t openMode, int32_t subMode,
                                   const PRINTER_INFO_2W* info) {
  PurgeContextCache(0);
  const WCHAR* given = info != nullptr ? info->pPrinterName : nullptr;
  ScopedMem fetched(given == nullptr ? GetPrinterNameOfHandle(printer) : nullptr);
  const WCHAR* name = given != nullptr ? given : static_cast<const WCHAR*>(fetched.get());
  if (name == nullptr) return nullptr;
  int table = openMode == kModePrinterInfo ? kTableForPrinterInfo : kTableForOthers;
  if (!EnterCacheLock(table)) return nullptr;
  SettingsContext* context = TakeMatchingContext(table, printer, openFlags, openMode, subMode, name);
  LeaveCacheLock(table);
  return context;
}

SettingsContext* CacheContext(SettingsContext* context, uint16_t closeType) {
  if (closeType != kCloseToCache2 && closeType != kCloseToCache1) return context;
  uint32_t stamp = ReadTickCount();
  int table = closeType == kCloseToCache1 ? kTableForPrinterInfo : kTableForOthers;
  // Without the table's lock the context is not cached but freed.
  if (!EnterCacheLock(table)) return context;
  SettingsContext* toFree = StoreInContextSlots(context, table, stamp);
  LeaveCacheLock(table);
  return toFree;
}

void ResetContextCache() {
  for (auto& table : gTables) {
    for (CacheSlot& slot : table) slot = {nullptr, 0};
  }
}
