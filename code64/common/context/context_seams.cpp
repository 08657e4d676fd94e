// Least behaviour of the operations whose own modules come later.
#include "context/context_seams.h"

#include <cstring>
#include <string>

#include "context/context.h"
#include "items/settings_image.h"


int FreeSettingsFontLists(SettingsContext* /*context*/) { return 1; }

WCHAR* GetDriverName(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return nullptr;
  return context->work->driverName;
}
