// The saved copy of the settings and its font lists.
#include "devmode/saved_copy.h"

#include <cstring>
#include <iterator>

#include "context/context.h"
#include "context/library_memory.h"
#include "items/font_list_handles.h"
#include "items/items.h"
#include "items/settings_image.h"

namespace {

struct FontListItems {
  uint16_t countItem;
  uint16_t handleItem;
  uint32_t rowBytes;
};

// Device fonts, option fonts, font tables: the order they are freed in.
constexpr FontListItems kFontLists[] = {
    {10006, 10007, 68},   // xdmDeviceFontNum, xdmDeviceFont
    {10008, 10009, 68},   // xdmOptionFontNum, xdmOptionFont
    {10004, 10005, 128},  // xdmFontTableNum, xdmFontTable
};

bool HasSavedCopy(const SettingsContext* context) {
  return context != nullptr && context->work != nullptr && context->work->savedCopy != nullptr;
}

// True when the handle is one of the current image's own lists: the saved
// copy must never free those.
bool IsCurrentList(const SettingsContext* context, uint32_t handle) {
  for (const FontListItems& list : kFontLists) {
    if (static_cast<uint32_t>(GetItemValue(context, list.handleItem)) == handle) return true;
  }
  return false;
}

void FreeSavedLists(SettingsContext* context) {
  for (const FontListItems& list : kFontLists) {
    auto handle = static_cast<uint32_t>(GetSavedItemValue(context, list.handleItem));
    if (handle != 0 && !IsCurrentList(context, handle)) FreeFontListBlock(context, handle);
    SetSavedItemValue(context, list.handleItem, 0);
  }
}

// A new block holding the current list's rows, taken into the context's
// care; 0 when there is nothing to copy or memory runs out.
uint32_t DuplicateList(SettingsContext* context, const FontListItems& list, uint32_t count) {
  auto handle = static_cast<uint32_t>(GetItemValue(context, list.handleItem));
  const void* rows = GetFontListBlock(context, handle);
  if (count == 0 || rows == nullptr) return 0;
  size_t bytes = static_cast<size_t>(count) * list.rowBytes;
  ScopedMem copy(AllocZero(bytes));
  if (copy.get() == nullptr) return 0;
  std::memcpy(copy.get(), rows, bytes);
  uint32_t copied = AddFontListBlock(context, copy.get());
  if (copied != 0) copy.release();
  return copied;
}

}  // namespace

int SaveSettingsSnapshot(SettingsContext* context) {
  if (!HasSavedCopy(context)) return 0;
  // The previous duplicates go first: the copy below overwrites their
  // handles.
  FreeSavedLists(context);
  if (context->image == nullptr) return 1;
  std::memcpy(context->work->savedCopy, context->image, GetSettingsImageSize());
  for (const FontListItems& list : kFontLists) {
    auto count = static_cast<uint32_t>(GetItemValue(context, list.countItem));
    uint32_t copied = DuplicateList(context, list, count);
    SetSavedItemValue(context, list.countItem, copied != 0 ? count : 0);
    SetSavedItemValue(context, list.handleItem, copied);
  }
  return 1;
}

int FreeSnapshotFontLists(SettingsContext* context) {
  if (!HasSavedCopy(context)) return 0;
  FreeSavedLists(context);
  return 1;
}
