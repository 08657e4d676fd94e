// The state of an Exc handle between requests.
#include "exc_handle.h"

#include <cstring>

#include "bidi/bidi_session.h"
#include "context/context.h"
#include "library/context_open.h"
#include "context/context_cache.h"
#include "context/library_memory.h"
#include "exclude/support/handle_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "outside/job_control.h"
#include "win/types.h"

namespace {

constexpr int kUserCodeBytes = 8;
constexpr uint32_t kJobValueUserCode = 1;

}  // namespace

// Any previous context is closed and the cache purged before the new one is opened. On failure
// handle->context stays null.
int ReloadExcContext(ExcHandle* handle, int opening) {
  if (handle->context != nullptr) {
    CloseSettingsContext(handle->context);
    handle->context = nullptr;
    PurgeContextCache(1);
  }
  handle->context = OpenSettingsContext(handle->printer, handle->printer, nullptr, kModeExc);
  if (handle->context == nullptr) return -1;
  RefreshBidiState(handle->context, opening);
  WCHAR code[MAX_PATH] = {};
  // A non-zero return means the printer has a user code to take over.
  if (QueryJobControlValue(handle->printer, kJobValueUserCode, 1, code) != 0) {
    // The code is cut to its first 8 ANSI bytes, never half a character.
    char ansi[kUserCodeBytes + 1] = {};
    WideToAnsi(ansi, code, kUserCodeBytes + 1);
    WCHAR cut[kUserCodeBytes + 1] = {};
    AnsiToWide(cut, ansi, kUserCodeBytes + 1);
    SettingItem* row = nullptr;
    // The item's value is not used here; the call serves to find the row of the user-code item.
    // Without a row, the code is dropped.
    GetItemValue(handle->context, kItemUserCode, &row);
    if (row != nullptr) SetItemString(handle->context, row, cut);
  }
  return 0;
}

// The recorded arrays are zeroed in place and stay allocated; the change list and the base are
// freed, and their lengths are zeroed so no pending list or base remains.
int ResetExcHandle(ExcHandle* handle, bool reload) {
  if (handle == nullptr) return -1;
  if (handle->recordedFlags != nullptr) std::memset(handle->recordedFlags, 0, kExcWorkLength);
  if (handle->recordedValues != nullptr) std::memset(handle->recordedValues, 0, kExcWorkLength * sizeof(int32_t));
  FreeMem(handle->changeList);
  handle->changeList = nullptr;
  handle->changeLength = 0;
  FreeMem(handle->base);
  handle->base = nullptr;
  handle->baseLength = 0;
  return reload ? ReloadExcContext(handle, 0) : 0;
}
