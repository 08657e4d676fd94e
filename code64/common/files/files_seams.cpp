// Least behaviour of the operations whose own modules come later.
#include "files/files_seams.h"

#include "context/model.h"
#include "items/settings_image.h"

namespace {

constexpr uint32_t kFirstUserSize = 384;
constexpr uint32_t kLastUserSize = 393;

// Sub-model values of the model record that demand an equal xdmDriverType.
constexpr uint32_t kSubModelZero = 0;
constexpr uint32_t kSubModelOne = 1;

}  // namespace

int GetFreeSizeSlotCount(SettingsContext* /*context*/) { return 0; }

uint32_t GetPaperIdOfSlot(int /*slot*/, int /*slotCount*/, SettingsContext* /*context*/) { return 0; }

int GetSlotOfPaperId(uint32_t /*paperId*/, SettingsContext* /*context*/) { return 0; }

int IsFreeSizePaper(uint32_t paperId) { return paperId >= kFirstUserSize && paperId <= kLastUserSize ? 1 : 0; }

uint32_t StoreCustomPaperSlot(SettingsContext* /*context*/, uint32_t paperId, int /*slot*/) { return paperId; }

int ReadUserPaperSlotSize(SettingsContext* /*context*/, int /*slot*/, int32_t* /*width*/, int32_t* /*length*/) {
  return 0;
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
