// Least behaviour of the operations whose own modules come later.
#include "files/files_seams.h"

#include "context/model.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/settings_image.h"

namespace {

// Sub-model values of the model record that demand an equal xdmDriverType.
constexpr uint32_t kSubModelZero = 0;
constexpr uint32_t kSubModelOne = 1;

}  // namespace

const WCHAR* GetResourceDllName(SettingsContext* context) {
  const uint8_t* header = GetDescriptionHeader(context);
  if (header == nullptr) return u"";
  const uint8_t* name = LoadLink(header, kHdrUiResDllName);
  return name != nullptr ? reinterpret_cast<const WCHAR*>(name) : u"";
}

bool IsSameModelAndSize(const BYTE* image) {
  if (image == nullptr) return false;
  const ModelRecord* model = GetModelRecord();
  if (GetDevmodeTag(image) != ModelNumber(model, kModelPrivSignature)) return false;
  if (GetDevmodePrivSize(image) != GetPrivateDevmodeSize()) return false;
  if (DmGetMachineId(image) != ModelNumber(model, kModelCode)) return false;
  uint32_t subModel = ModelNumber(model, kModelSubModel);
  if (subModel == kSubModelZero || subModel == kSubModelOne) return DmGetDriverType(image) == subModel;
  return true;
}
