// The least behaviour of the operations declared in exclude_seams.h.
#include "exclude_seams.h"







int ExcSetCommandBaseCore(ExcHandle*, const char*, int* changeLength) {
  if (changeLength != nullptr) *changeLength = 0;
  return kExcFailed;
}

int ExcUpdateCommandCore(ExcHandle*, const char*, int* changeLength) {
  if (changeLength != nullptr) *changeLength = 0;
  return kExcFailed;
}

int ExcGetCommandValueCore(ExcHandle*, const char*, int, int, char*, int* needed) {
  if (needed != nullptr) *needed = 0;
  return kExcDone;
}

int ExcGetPrinterOptionCore(ExcHandle*, const char*, int, char*, int* needed) {
  if (needed != nullptr) *needed = 0;
  return kExcDone;
}

int ExcGetPrinterValueCore(ExcHandle*, const char*, int, char*, int* needed) {
  if (needed != nullptr) *needed = 0;
  return kExcDone;
}

int ExcGetWaterMarkListCore(ExcHandle*, int, int, char*, int* needed) {
  if (needed != nullptr) *needed = 0;
  return kExcDone;
}

int ExcGetDriverDevmodeCore(const char*, int, DEVMODEA*) { return kExcFailed; }

int32_t ApiGetStatusCore(uint32_t, SettingsContext*, uint32_t, void*, uint32_t) { return -1; }

int32_t ApiSetStatusCore(uint32_t, SettingsContext*, uint32_t, const void*, uint8_t*, int32_t) { return -1; }

int32_t GetAllCapabilities(uint32_t) { return 0; }

int32_t FreeAllCapabilities(void*) { return 1; }
