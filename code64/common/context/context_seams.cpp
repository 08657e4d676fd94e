// Least behaviour of the operations whose own modules come later.
#include "context/context_seams.h"

#include <cstring>
#include <string>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_ops.h"
#include "items/settings_image.h"

BYTE* CreateDefaultSettings(SettingsContext* context, uint16_t /*kind*/) {
  if (context == nullptr) return nullptr;
  BYTE* image = static_cast<BYTE*>(AllocZero(GetSettingsImageSize()));
  if (image == nullptr) return nullptr;
  // The header writers work on the context's image: install the new one
  // for the duration and put the previous one back.
  BYTE* previous = context->image;
  context->image = image;
  WriteSettingsHeader(image, context);
  GetLibraryOps()->writePrivateHeaderNames(context);
  context->image = previous;
  return image;
}

int LoadStoredSettingsOnOpen(SettingsContext* /*context*/) { return 1; }

int SaveSettingsSnapshot(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->savedCopy == nullptr) return 0;
  if (context->image != nullptr) std::memcpy(context->work->savedCopy, context->image, GetSettingsImageSize());
  return 1;
}

int FreeSnapshotFontLists(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->savedCopy == nullptr) return 0;
  return 1;
}

int FreeSettingsFontLists(SettingsContext* /*context*/) { return 1; }

void FreeResourceDlls(SettingsContext* context) {
  if (context == nullptr) return;
  context->resourceModule = nullptr;
  context->secondModule = nullptr;
}

int LoadResString(SettingsContext* /*context*/, uint32_t /*stringId*/, WCHAR* buffer, int size, int /*decorate*/) {
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  return 0;
}

WCHAR* GetDriverName(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  return context->work->driverName;
}
