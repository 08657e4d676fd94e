// Least behaviour of the operations whose own modules come later.
#include "bidi/bidi_seams.h"

#include "context/context.h"
#include "system/printer_names.h"
#include "files/file_paths.h"
#include "files/ini_access.h"

namespace {

constexpr char16_t kModelsSection[] = u"Models";
// 32 characters plus the terminating zero, the count handed to ReadIniString.
constexpr uint32_t kModelKeyChars = 33;

}  // namespace

WCHAR* ReadModelList(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  WCHAR* key = context->work->modelKey;
  key[0] = 0;
  const WCHAR* driver = GetDriverName(context);
  const WCHAR* ini = GetDriverIniFilePath(context);
  // The key was emptied first, so every early return leaves it empty rather than holding an older
  // list.
  if (driver == nullptr || driver[0] == 0 || ini[0] == 0) return nullptr;
  ReadIniString(kModelsSection, driver, u"", key, kModelKeyChars, ini);
  return key[0] != 0 ? key : nullptr;
}
