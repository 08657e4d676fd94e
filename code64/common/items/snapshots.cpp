// Snapshots of the settings image and copies of the item table.
#include "items/snapshots.h"

#include <cstring>

#include "context/context.h"
#include "context/module_broadcast.h"
#include "context/library_memory.h"
#include "items/font_list_handles.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"

namespace {

// True only when the context, its work area, its image and each of the snapshot blocks exist, and
// IsImagePlaceholder does not report the image; otherwise push and pop return without touching
// anything.
bool HasSnapshots(const SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->image == nullptr) return false;
  for (BYTE* snapshot : context->work->snapshots) {
    if (snapshot == nullptr) return false;
  }
  return !IsImagePlaceholder(context->image);
}

// The font-table handle that an image other than the current one holds.
uint32_t FontTableHandleOf(SettingsContext* context, BYTE* image) {
  // GetItemValue reads from context->image, so the image is swapped in for one read and the
  // current one put back before returning, because callers go on working on the current image.
  BYTE* current = context->image;
  context->image = image;
  auto handle = static_cast<uint32_t>(GetItemValue(context, kItemFontTable));
  context->image = current;
  return handle;
}

}  // namespace

void PushSettingsSnapshot(SettingsContext* context) {
  if (!HasSnapshots(context)) return;
  ContextWorkArea* work = context->work;
  // The oldest block is reused for the new snapshot 0.
  BYTE* oldest = work->snapshots[2];
  // Block pointers are rotated rather than copied, so the same three buffers are reused. The old
  // change word 2 is dropped as the words shift down.
  work->snapshots[2] = work->snapshots[1];
  work->snapshots[1] = work->snapshots[0];
  work->snapshots[0] = oldest;
  work->snapshotChangeWords[2] = work->snapshotChangeWords[1];
  work->snapshotChangeWords[1] = work->snapshotChangeWords[0];
  // This runs after the rotation, so it overwrites the former oldest block, now slot 0.
  std::memcpy(work->snapshots[0], context->image, GetSettingsImageSize());
  work->snapshotChangeWords[0] = work->changeWord;
  BroadcastModuleNotify(context, kNotifySnapshotPushed, nullptr);
}

void PopSettingsSnapshot(SettingsContext* context, int restore) {
  if (!HasSnapshots(context)) return;
  ContextWorkArea* work = context->work;
  if (restore != 0) {
    // The restored image takes the pending table over; the current image's
    // own table is no longer referred to (unless it is that same table).
    if (work->pendingFontTable != 0 && work->pendingFontTable == FontTableHandleOf(context, work->snapshots[0])) {
      auto current = static_cast<uint32_t>(GetItemValue(context, kItemFontTable));
      if (current != work->pendingFontTable) FreeFontListBlock(context, current);
      work->pendingFontTable = 0;
    }
    // The image, change word and modified flag are reset together so that they describe the
    // restored state.
    std::memcpy(context->image, work->snapshots[0], GetSettingsImageSize());
    work->changeWord = work->snapshotChangeWords[0];
    work->modified = 0;
    if (context->items != nullptr) {
      // Only the kStateWriteMask bits of each row's stateGroup are cleared; the other bits stay.
      for (uint16_t i = 0; i < context->items->count; ++i) context->items->rows[i].stateGroup &= ~kStateWriteMask;
    }
    BroadcastModuleNotify(context, kNotifySnapshotRestored, nullptr);
  } else if (work->pendingFontTable != 0) {
    // Without a restore, a pending table is freed and zeroed.
    FreeFontListBlock(context, work->pendingFontTable);
    work->pendingFontTable = 0;
  }
  // Snapshot 2 keeps its content and is copied up into 1.
  BYTE* newest = work->snapshots[0];
  // The old slot 0 block moves to slot 2 and then receives slot 1's content (old snapshot 2).
  // Slots 1 and 2 then match, and so do change words 1 and 2.
  work->snapshots[0] = work->snapshots[1];
  work->snapshots[1] = work->snapshots[2];
  work->snapshots[2] = newest;
  std::memcpy(work->snapshots[2], work->snapshots[1], GetSettingsImageSize());
  work->snapshotChangeWords[0] = work->snapshotChangeWords[1];
  work->snapshotChangeWords[1] = work->snapshotChangeWords[2];
}

SettingItemTable* SaveItemTable(SettingsContext* context) {
  if (context == nullptr || context->items == nullptr) return nullptr;
  auto* copy = static_cast<SettingItemTable*>(AllocZero(sizeof(SettingItemTable)));
  if (copy == nullptr) return nullptr;
  *copy = *context->items;
  // The header copy still points at the live rows. Nulling it means a failed allocation leaves
  // null rows, so RestoreItemTable's FreeMem never reaches the live array.
  copy->rows = nullptr;
  size_t bytes = static_cast<size_t>(context->items->count) * sizeof(SettingItem);
  if (context->items->rows != nullptr && bytes != 0) {
    copy->rows = static_cast<SettingItem*>(AllocZero(bytes));
    if (copy->rows != nullptr) std::memcpy(copy->rows, context->items->rows, bytes);
  }
  return copy;
}

void RestoreItemTable(SettingsContext* context, SettingItemTable* copy) {
  if (copy == nullptr) return;
  // Rows are copied back only when both arrays exist and the row counts agree. Any other copy is
  // just released.
  if (context != nullptr && context->items != nullptr && context->items->rows != nullptr && copy->rows != nullptr &&
      copy->count == context->items->count) {
    std::memcpy(context->items->rows, copy->rows, static_cast<size_t>(copy->count) * sizeof(SettingItem));
  }
  // The extras belong to the live table.
  FreeMem(copy->rows);
  FreeMem(copy);
}
