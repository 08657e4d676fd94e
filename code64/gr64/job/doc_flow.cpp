// DrvStartDoc and DrvEndDoc.
#include "gr64/job/doc_flow.h"

#include <cstring>
#include <string>

#include "context/context.h"
#include "devmode/settings_state.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "gr64/job/job_settings.h"
#include "gr64/device/memory_pool.h"
#include "gr64/job/output_binding.h"
#include "gr64/device/pdev.h"
#include "gr64/device/text_convert.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "rules/condition_eval.h"
#include "system/printer_names.h"
#include "win/spool.h"

namespace {

constexpr DWORD kJobInfoLevel = 2;
// Characters of a job name converted: the name's length must fit the
// PDEV's 16-bit length at two bytes a character; the JOBNAME line takes
// far fewer.
constexpr size_t kJobNameMaxChars = 0x7FFF;

// 1 when the print method of the settings is the one the model settings
// file holds for the printer, or the settings were applied again; 0 when
// that failed.
int CheckPrintMethod(TplxPdev* pdev) {
  SettingsContext* context = pdev->context;
  SettingItem* row = nullptr;
  auto method = static_cast<int>(GetItemValue(context, kItemPrnMethod, &row));
  if (row == nullptr || row->key == nullptr) return 1;
  int stored = ReadIniInt(GetPrinterName(context), row->key, 0, GetSettingsFilePath(context));
  if (stored == method) return 1;
  return ApplySettingsState(context, nullptr, kStartDocApplyFlags) != 0 ? 1 : 0;
}

void FreeJobName(TplxPdev* pdev) {
  PoolFree(pdev->pool, pdev->jobName);
  pdev->jobName = nullptr;
  pdev->jobNameLength = 0;
}

// The spooler's document name of the job, in a pool block the caller
// frees (`*block`); null when there is none.
const WCHAR* SpooledDocumentName(TplxPdev* pdev, DWORD jobId, void** block) {
  *block = nullptr;
  DWORD needed = 0;
  GetJobW(pdev->printer, jobId, kJobInfoLevel, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_2W)) return nullptr;
  *block = PoolAlloc(pdev->pool, needed);
  if (*block == nullptr) return nullptr;
  if (!GetJobW(pdev->printer, jobId, kJobInfoLevel, static_cast<LPBYTE>(*block), needed, &needed)) return nullptr;
  JOB_INFO_2W info;
  std::memcpy(&info, *block, sizeof info);
  return info.pDocument != nullptr && info.pDocument[0] != 0 ? info.pDocument : nullptr;
}

// The job name in the device's 8-bit text; none when memory runs out.
void KeepJobName(TplxPdev* pdev, const WCHAR* name) {
  FreeJobName(pdev);
  if (name == nullptr) return;
  size_t chars = 0;
  while (chars < kJobNameMaxChars && name[chars] != 0) ++chars;
  auto* text = static_cast<BYTE*>(PoolAlloc(pdev->pool, (chars + 1) * 2));
  if (text == nullptr) return;
  uint32_t length =
      ConvertUnicodeToMultiByte(text, name, static_cast<uint32_t>(chars * sizeof(WCHAR)), kConvertDeviceText);
  text[length] = 0;
  pdev->jobName = reinterpret_cast<char*>(text);
  pdev->jobNameLength = static_cast<uint16_t>(length);
}

}  // namespace

BOOL APIENTRY DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
  TplxPdev* pdev = PdevOfSurface(surface);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (jobId != 0) pdev->jobId = jobId;
  SettingsContext* context = pdev->context;
  ApplyJobSettings(context, pdev->devmodeCopy, kStartDocApplyFlags, pdev->printer, pdev->jobId);
  pdev->apiUse = static_cast<uint32_t>(GetItemValue(context, kItemApiUseFlag));
  pdev->settingsBlockWanted = EvalJudgeHookCoreItem(context, kJudgeHookCoreFirst);
  if (pdev->apiUse != 0 || pdev->settingsBlockWanted != 0) pdev->directImage = 0;
  if (CheckPrintMethod(pdev) == 0) return FALSE;
  bool takenOver = (pdev->flags & kPdevJobTakenOver) != 0;
  if (!takenOver && BindOutput(pdev, pdev->printer, pdev->jobId) == 0) return FALSE;
  pdev->flags |= kPdevDocumentStarted;
  if (!takenOver) {
    pdev->pageCount = 0;
    pdev->flags &= ~kPdevPageOpen;
    FreeJobName(pdev);
  }
  const WCHAR* name = documentName;
  void* jobBlock = nullptr;
  if (pdev->emfSpooling != 0) {
    const WCHAR* spooled = SpooledDocumentName(pdev, jobId, &jobBlock);
    if (spooled != nullptr) name = spooled;
  }
  KeepJobName(pdev, name);
  PoolFree(pdev->pool, jobBlock);
  return TRUE;
}

BOOL APIENTRY DrvEndDoc(SURFOBJ* surface, FLONG /*flags*/) {
  TplxPdev* pdev = PdevOfSurface(surface);
  if (IsValidPdev(pdev) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ReleaseOutput(pdev);
  FreeJobName(pdev);
  pdev->flags &= ~(kPdevDocumentStarted | kPdevJobTakenOver);
  return TRUE;
}
