// Least behaviour of the operations whose own modules come later.
#include "bidi/bidi_seams.h"

#include "context/context.h"
#include "context/context_seams.h"
#include "files/file_paths.h"
#include "files/ini_access.h"
#include "modules/module_seams.h"

namespace {

constexpr char16_t kModelsSection[] = u"Models";
constexpr uint32_t kModelKeyChars = 33;

BidiSeamDoubles g_doubles = {};

}  // namespace

void SetBidiSeamDoubles(const BidiSeamDoubles* doubles) { g_doubles = doubles != nullptr ? *doubles : BidiSeamDoubles{}; }

int SaveSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  if (g_doubles.saveSettingsFile != nullptr) return g_doubles.saveSettingsFile(printer, path, flags, context);
  return 0;
}

int ReadSettingsFileForBidi(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  if (g_doubles.readSettingsFile != nullptr) return g_doubles.readSettingsFile(printer, path, flags, context);
  return ReadSettingsFile(printer, path, flags, context);
}

int LoadStoredItemsByKind(HANDLE printer, int kind, SettingsContext* context) {
  if (g_doubles.loadStoredItemsByKind != nullptr) return g_doubles.loadStoredItemsByKind(printer, kind, context);
  return 1;
}

int SaveChangedItems(HANDLE printer, SettingsContext* context, int block, uint32_t flags) {
  if (g_doubles.saveChangedItems != nullptr) return g_doubles.saveChangedItems(printer, context, block, flags);
  return 1;
}

void ResetCustomMediaItems(SettingsContext* /*context*/) {}

WCHAR* ReadModelList(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  WCHAR* key = context->work->modelKey;
  key[0] = 0;
  const WCHAR* driver = GetDriverName(context);
  const WCHAR* ini = GetDriverIniFilePath(context);
  if (driver == nullptr || driver[0] == 0 || ini[0] == 0) return nullptr;
  ReadIniString(kModelsSection, driver, u"", key, kModelKeyChars, ini);
  return key[0] != 0 ? key : nullptr;
}
