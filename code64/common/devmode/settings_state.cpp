// Whether a DEVMODE belongs to this driver and model, and the one road to
// applying a DEVMODE: the form of the table of replaceable operations in
// force.
#include "devmode/settings_state.h"

#include "context/library_ops.h"
#include "context/model.h"
#include "items/settings_image.h"

namespace {

// Compares the record's sub-model with the DEVMODE's xdmDriverType, using the rule in
// IsSubModelAccepted.
bool MatchesSubModel(const BYTE* image) {
  return IsSubModelAccepted(ModelNumber(GetModelRecord(), kModelSubModel), DmGetDriverType(image));
}

// The shared core of three belonging tests: the private signature tag, the machine id matched
// against the model code, and the sub-model.
bool MatchesSignatureAndModel(const BYTE* image) {
  const ModelRecord* model = GetModelRecord();
  return GetDevmodeTag(image) == ModelNumber(model, kModelPrivSignature) &&
         DmGetMachineId(image) == ModelNumber(model, kModelCode) && MatchesSubModel(image);
}

}  // namespace

int ApplySettingsState(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags) {
  // Goes through the operations table, so a replaced applySettingsState entry takes effect for
  // every caller.
  return GetLibraryOps()->applySettingsState(context, devmode, flags);
}

bool IsSettingsStateValid(const BYTE* image) {
  if (image == nullptr) return false;
  // The length checks short-circuit, so the first text over its length ends the test.
  return CheckIniFileNameLength(image) && CheckControllerVersionLength(image) && CheckPjlVersionLength(image) &&
         CheckTrackIdLength(image) && CheckCopyProtectFontNameLength(image) && CheckHFFontNameLength(image) &&
         CheckHFStringLength(image);
}

bool IsSameModelSettings(const BYTE* image) {
  if (image == nullptr) return false;
  return MatchesSignatureAndModel(image) && GetDevmodePrivSize(image) == GetPrivateDevmodeSize() &&
         GetDevmodePrivVersion(image) == ModelNumber(GetModelRecord(), kModelPrivVersion);
}

bool IsCompatibleSettings(const BYTE* image) { return image != nullptr && MatchesSignatureAndModel(image); }

bool IsSameModelAndSize(const BYTE* image) {
  return image != nullptr && MatchesSignatureAndModel(image) && GetDevmodePrivSize(image) == GetPrivateDevmodeSize();
}

bool IsSubModelAccepted(uint32_t recordSubModel, uint8_t driverType) {
  // For example, a record sub-model of 1 accepts only driver type 1, while a record value of 2
  // accepts any driver type.
  if (recordSubModel == 0 || recordSubModel == 1) return driverType == recordSubModel;
  return true;
}
