// Least behaviour of the operations whose own modules come later.
#include "files/files_seams.h"

namespace {

constexpr uint32_t kFirstUserSize = 384;
constexpr uint32_t kLastUserSize = 393;

}  // namespace

int GetFreeSizeSlotCount(SettingsContext* /*context*/) { return 0; }

uint32_t GetPaperIdOfSlot(int /*slot*/, int /*slotCount*/, SettingsContext* /*context*/) { return 0; }

int GetSlotOfPaperId(uint32_t /*paperId*/, SettingsContext* /*context*/) { return 0; }

int IsFreeSizePaper(uint32_t paperId) { return paperId >= kFirstUserSize && paperId <= kLastUserSize ? 1 : 0; }

uint32_t StoreCustomPaperSlot(SettingsContext* /*context*/, uint32_t paperId, int /*slot*/) { return paperId; }

int ReadUserPaperSlotSize(SettingsContext* /*context*/, int /*slot*/, int32_t* /*width*/, int32_t* /*length*/) {
  return 0;
}
