// Small engine services: the local time of the world clock and a module's
// resources.
#include "gdi/engine_state.h"
#include "win/kernel.h"
#include "win/loader.h"

using standin::engine::CallRecord;

VOID WINAPI EngQueryLocalTime(PENG_TIME_FIELDS ptf) {
  CallRecord rec("EngQueryLocalTime");
  if (ptf == nullptr) return;
  SYSTEMTIME st;
  GetLocalTime(&st);
  ptf->usYear = st.wYear;
  ptf->usMonth = st.wMonth;
  ptf->usDay = st.wDay;
  ptf->usHour = st.wHour;
  ptf->usMinute = st.wMinute;
  ptf->usSecond = st.wSecond;
  ptf->usMilliseconds = st.wMilliseconds;
  ptf->usWeekday = st.wDayOfWeek;
}

PVOID WINAPI EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  CallRecord rec("EngFindResource");
  rec.Handle("module", h).Arg("name", iName).Arg("type", iType);
  if (pulSize != nullptr) *pulSize = 0;
  // Only integer ids name resources here, as in the engine's own call.
  if (iName <= 0 || iName > 0xFFFF || iType <= 0 || iType > 0xFFFF) return nullptr;
  HMODULE module = static_cast<HMODULE>(h);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
  if (found == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  PVOID data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data != nullptr && pulSize != nullptr) *pulSize = SizeofResource(module, found);
  rec.Arg("size", data != nullptr ? SizeofResource(module, found) : 0);
  return data;
}
