// Least behaviour of the operations whose own modules come later.
#include "bidi/bidi_seams.h"

#include "context/context.h"
#include "system/printer_names.h"
#include "files/file_paths.h"
#include "files/ini_access.h"
#include "files/settings_files.h"

namespace {

constexpr char16_t kModelsSection[] = u"Models";
constexpr uint32_t kModelKeyChars = 33;

BidiSeamDoubles g_doubles = {};

}  // namespace

void SetBidiSeamDoubles(const BidiSeamDoubles* doubles) { g_doubles = doubles != nullptr ? *doubles : BidiSeamDoubles{}; }


int ReadSettingsFileForBidi(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  if (g_doubles.readSettingsFile != nullptr) return g_doubles.readSettingsFile(printer, path, flags, context);
  return ReadSettingsFile(printer, path, flags, context);
}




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
