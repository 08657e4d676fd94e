// Least behaviour of the operations whose own modules come later.
#include "presets/presets_seams.h"

#include "context/context.h"
#include "names/languages.h"

// No file is written and the printer, path and flags are ignored, so every caller sees the failure
// result 0.
int SaveSettingsFile(HANDLE, const WCHAR*, uint32_t, SettingsContext*) { return 0; }

int CheckSettingFileHeader(const WCHAR*, const WCHAR*, uint32_t, uint32_t, SettingsContext*, const WCHAR*, WCHAR*,
                           uint32_t*, int) {
  return 1;
}

const WCHAR* GetStampSectionName(SettingsContext* context) {
  // Returned when the help language code is null; it is static, so the pointer stays valid after
  // the call returns.
  static const WCHAR empty[1] = {0};
  const WCHAR* code = CopyHelpLanguageCode(context);
  return code != nullptr ? code : empty;
}
