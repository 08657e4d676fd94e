// Font-list blocks by handle: a small table in the work area of handle and
// block pairs. A context holds a few lists at a time, so the table is
// searched from its start.
#include "items/font_list_handles.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"

struct FontListEntry {
  uint32_t handle;
  void* block;
};

struct FontListBlocks {
  uint32_t count;
  uint32_t capacity;
  uint32_t lastHandle;
  FontListEntry* entries;
};

namespace {

constexpr uint32_t kFirstCapacity = 4;

FontListBlocks* TableOf(const SettingsContext* context) {
  return context != nullptr && context->work != nullptr ? context->work->fontListBlocks : nullptr;
}

FontListEntry* FindEntry(FontListBlocks* table, uint32_t handle) {
  if (table == nullptr || handle == 0) return nullptr;
  for (uint32_t i = 0; i < table->count; ++i) {
    if (table->entries[i].handle == handle) return &table->entries[i];
  }
  return nullptr;
}

// Room for one more entry: false when the table cannot grow.
bool Reserve(FontListBlocks* table) {
  if (table->count < table->capacity) return true;
  uint32_t capacity = table->capacity == 0 ? kFirstCapacity : table->capacity * 2;
  auto* entries = static_cast<FontListEntry*>(AllocZero(capacity * sizeof(FontListEntry)));
  if (entries == nullptr) return false;
  if (table->count != 0) std::memcpy(entries, table->entries, table->count * sizeof(FontListEntry));
  FreeMem(table->entries);
  table->entries = entries;
  table->capacity = capacity;
  return true;
}

// The next handle not in use; 0 is skipped when the counter wraps.
uint32_t NextHandle(FontListBlocks* table) {
  do {
    ++table->lastHandle;
  } while (table->lastHandle == 0 || FindEntry(table, table->lastHandle) != nullptr);
  return table->lastHandle;
}

}  // namespace

uint32_t AddFontListBlock(SettingsContext* context, void* block) {
  if (context == nullptr || context->work == nullptr || block == nullptr) return 0;
  FontListBlocks* table = context->work->fontListBlocks;
  if (table == nullptr) {
    table = static_cast<FontListBlocks*>(AllocZero(sizeof(FontListBlocks)));
    if (table == nullptr) return 0;
    context->work->fontListBlocks = table;
  }
  if (!Reserve(table)) return 0;
  uint32_t handle = NextHandle(table);
  table->entries[table->count++] = FontListEntry{handle, block};
  return handle;
}

void* GetFontListBlock(const SettingsContext* context, uint32_t handle) {
  FontListEntry* entry = FindEntry(TableOf(context), handle);
  return entry != nullptr ? entry->block : nullptr;
}

void FreeFontListBlock(SettingsContext* context, uint32_t handle) {
  FontListBlocks* table = TableOf(context);
  FontListEntry* entry = FindEntry(table, handle);
  if (entry == nullptr) return;
  FreeMem(entry->block);
  *entry = table->entries[--table->count];
  table->entries[table->count] = FontListEntry{};
}

void FreeAllFontListBlocks(SettingsContext* context) {
  FontListBlocks* table = TableOf(context);
  if (table == nullptr) return;
  for (uint32_t i = 0; i < table->count; ++i) FreeMem(table->entries[i].block);
  FreeMem(table->entries);
  FreeMem(table);
  context->work->fontListBlocks = nullptr;
  context->work->pendingFontTable = 0;
}
