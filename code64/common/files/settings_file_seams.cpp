// Least behaviour of the operations whose own modules come later.
#include "files/settings_file_seams.h"

#include <cstdint>

#include "context/context.h"
#include "files/printer_data.h"
#include "modules/module_list.h"
#include "names/languages.h"

namespace {

constexpr uint32_t kNotifyHookFlag = 12;
constexpr char16_t kBidiFlagValue[] = u"BidiFlag";

}  // namespace

const WCHAR* GetStampSectionName(SettingsContext* context) { return GetItemLanguageCode(context); }

const WCHAR* GetKsdSectionName(SettingsContext* context) { return GetItemLanguageCode(context); }

int SaveFreeSizeEntry(SettingsContext*, int) { return 0; }
int StoreFreeSizeFromEditItems(SettingsContext*, int) { return 0; }
int StoreFreeSizeFromSourceEditItems(SettingsContext*, int) { return 0; }
int CopyFreeSizeToEditItems(SettingsContext*, int) { return 0; }
int SaveStampEntry(SettingsContext*, int) { return 0; }
int SaveQualityByIndex(SettingsContext*, int) { return 0; }
int LoadSourceFreeSizeEntry(SettingsContext*, int) { return 0; }
int LoadQualityByIndex(SettingsContext*, int) { return 0; }

void MigrateSettingsFile(const WCHAR*, const WCHAR*, uint32_t, SettingsContext*) {}
void SetLocaleDefaults(SettingsContext*) {}

void ReadUserInfoFile(SettingsContext*) {}
void ApplyDriverSettingsSwitch(SettingsContext*) {}

uint32_t QueryHookFlag(SettingsContext* context) {
  uint64_t answer = 1;
  BroadcastModuleNotify(context, kNotifyHookFlag, &answer);
  return static_cast<uint32_t>(answer);
}

int ReadPrinterDataViaAccessor(HANDLE, const WCHAR*, DWORD*, BYTE*, DWORD, DWORD*, DWORD, void*) { return 0; }

int RewriteBidiFlag(SettingsContext* context) {
  if (context == nullptr) return 0;
  uint32_t flag = 0;
  if (!ReadPrinterData(context->printer, &flag, sizeof flag, kBidiFlagValue)) return 0;
  return WritePrinterDataBinary(context->printer, &flag, sizeof flag, kBidiFlagValue) ? 1 : 0;
}
