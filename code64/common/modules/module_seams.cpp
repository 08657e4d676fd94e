// Least behaviour of the operations whose own modules come later.
#include "modules/module_seams.h"

#include <string>

#include "context/context.h"

int32_t WatermarkModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }
int32_t ColorMatchModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }
int32_t ColorMatchModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }
int32_t PaperSizeModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }
int32_t ChapterModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }
int32_t ChapterModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }
int32_t FontModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }
int32_t LockModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }
int32_t LockModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }
int32_t GeneralModuleEvent(SettingsContext*, uint16_t, void*) { return 0; }
int32_t GeneralModuleNotify(SettingsContext*, uint32_t, void*, void*) { return 0; }

int32_t EvalCmmJudgeHook(SettingsContext*, uint16_t) { return 0; }
int32_t EvalGeneralJudgeHook(SettingsContext*, uint16_t) { return 0; }

const WCHAR* GetSettingsFilePath(SettingsContext*) { return u""; }

uint32_t ReadIniString(const WCHAR*, const WCHAR*, const WCHAR* defaultValue, WCHAR* buffer, uint32_t size,
                       const WCHAR*) {
  if (buffer == nullptr || size == 0) return 0;
  uint32_t n = 0;
  for (; defaultValue != nullptr && defaultValue[n] != 0 && n + 1 < size; ++n) buffer[n] = defaultValue[n];
  buffer[n] = 0;
  return n;
}

int ReadIniInt(const WCHAR*, const WCHAR*, int defaultValue, const WCHAR*) { return defaultValue; }

int ReadSettingsFile(HANDLE, const WCHAR*, uint32_t, SettingsContext*) { return 0; }

int ReadStampCount(SettingsContext*) { return 0; }

void LoadStampEntry(SettingsContext*, int) {}
