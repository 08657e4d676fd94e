// Least behaviour of the operations whose own modules come later.
#include "context/context_seams.h"

#include <cstring>
#include <string>

#include "context/context.h"
#include "files/stored_items.h"
#include "items/settings_image.h"

int LoadStoredSettingsOnOpen(SettingsContext* context) {
  if (context == nullptr) return 1;
  LoadStoredItemsByKind(context->printer, kStoredKindAll, context);
  // Still to come: the cached printer answers replacing the stored ones.
  return 1;
}

int SaveSettingsSnapshot(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->savedCopy == nullptr) return 0;
  if (context->image != nullptr) std::memcpy(context->work->savedCopy, context->image, GetSettingsImageSize());
  return 1;
}

int FreeSnapshotFontLists(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->savedCopy == nullptr) return 0;
  return 1;
}

void FreeResourceDlls(SettingsContext* context) {
  if (context == nullptr) return;
  context->resourceModule = nullptr;
  context->secondModule = nullptr;
}

int LoadResString(SettingsContext* /*context*/, uint32_t /*stringId*/, WCHAR* buffer, int size, int /*decorate*/) {
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  return 0;
}
