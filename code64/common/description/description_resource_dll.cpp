// The name of the UI resource DLL that the description names.
#include "description/description_resource_dll.h"

#include "description/description_layout.h"
#include "description/description_query.h"

const WCHAR* GetResourceDllName(SettingsContext* context) {
  const uint8_t* header = GetDescriptionHeader(context);
  if (header == nullptr) return nullptr;
  return reinterpret_cast<const WCHAR*>(LoadLink(header, kHdrUiResDllName));
}
