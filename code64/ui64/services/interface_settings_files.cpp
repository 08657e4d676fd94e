// The interface DLL's settings-file forms, the work file and the copy of
// the printer configuration into the driver's default settings file.
#include "ui64/services/interface_settings_files.h"

#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "files/printer_config_file.h"
#include "files/settings_file_items.h"
#include "files/settings_files.h"
#include "library/settings_file_io.h"
#include "items/settings_image.h"
#include "files/settings_lists.h"
#include "modules/general_module.h"
#include "modules/module_list.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/driver_data.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/services/messages.h"
#include "win/spool.h"

namespace {

// Job values the read takes from and sends to the job-control DLL.
constexpr uint32_t kJobReadMask = 0x1;
constexpr uint32_t kJobWriteMask = 0x789e;

// Flags that keep a refused header silent.
constexpr uint32_t kSilentHeaderFlags = kTransferPrinterConfig | kTransferStamp | kTransferUserPaper |
                                        kTransferSourcePaper;
// Flags of a transfer that TransferSettingFile renames for.
constexpr uint32_t kWorkFileFlagsMask = kTransferWrite | kTransferProgram;
// TransferSettingWorkFile ORs kWorkFileFlags into every flag set it passes on. kWorkFileFlagsMask
// is the test in TransferSettingFile: any bit outside it skips the driver-name swap.
constexpr uint32_t kWorkFileFlags = kTransferWrite | kTransferPresetSection;
// Write, without items 10001-10003.
constexpr uint32_t kDefaultKstRangeFlags = 10;
constexpr uint16_t kFirstSheetItem = 1496;
constexpr uint16_t kLastSheetItem = 1586;

// Notification codes sent to the modules through BroadcastModuleNotify: 17 with a
// GeneralStateQuery, 65 with two 64-bit words.
constexpr uint32_t kNotifyDeviceConfig = 17;
constexpr uint32_t kNotifyBidiByModule = 65;
constexpr char16_t kBidiFuncValue[] = u"BidiFunc";

// The read form calls this as its hook. The steps run in this order, so values are read under mask
// 0x1 before those of kJobWriteMask are written.
void ExchangeJobValues(SettingsContext* context) {
  StartJobControlIfEnabled(context);
  ReadJobControlValuesIfEnabled(context, kJobReadMask);
  WriteJobControlValuesIfEnabled(context, kJobWriteMask);
  EndJobControlIfEnabled(context);
}

// The feature modules' answer to a device query.
int AskModulesForBidi(SettingsContext* context) {
  // The answer starts at zero, so it stays 0 when no module fills it; only its low 32 bits reach
  // the caller.
  GeneralStateQuery query = {nullptr, 0};
  BroadcastModuleNotify(context, kNotifyDeviceConfig, &query);
  return static_cast<int>(static_cast<uint32_t>(query.answer));
}

// Printer data "BidiFunc" (one byte) into the function flags; nothing when
// it cannot be read.
void LoadBidiFuncOfPrinter(SettingsContext* context) {
  // The buffer is one byte, so a longer stored value fails the call and leaves the function flags
  // untouched.
  BYTE value = 0;
  DWORD type = 0;
  DWORD needed = 0;
  if (GetPrinterDataW(context->printer, const_cast<LPWSTR>(kBidiFuncValue), &type, &value, sizeof value, &needed) ==
      ERROR_SUCCESS) {
    SetBidiFuncFlags(context, value);
  }
}

}  // namespace

// kAsRead keeps the file's adjust mode in the closing merge; ExchangeJobValues is the hook the
// form calls during the read.
int InterfaceReadSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  return ReadSettingsFileWithForm(printer, path, flags, context,
                                  ReadSettingsFileForm{AdjustModeInMerge::kAsRead, ExchangeJobValues});
}

int InterfaceTransferSettingsItems(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  return TransferSettingsItemsWith(printer, path, flags, context, StampItemsInTransfer::kAsSelected);
}

int InterfaceCheckSettingFileHeader(const WCHAR* path, const WCHAR* section, uint32_t flags, uint32_t messageSwitch,
                                    SettingsContext* context, const char* sectionText, const IniOutput* output,
                                    uint32_t textOffset, int sameMajor) {
  int result = LibraryCheckSettingFileHeader(path, section, flags, messageSwitch, context, sectionText, output,
                                             textOffset, sameMajor);
  // Example: flags 0x1 alone count as a plain read, while 0x1 with 0x2000, or with a silent flag
  // such as 0x20, do not.
  bool read = (flags & kTransferRead) != 0 && (flags & kTransferMigration) == 0 && (flags & kSilentHeaderFlags) == 0;
  // Only a refusal (result 0) is reported, and only when there is a context to show it through;
  // the library's result is returned unchanged either way.
  if (result == 0 && context != nullptr && read && messageSwitch != 0 && (flags & kTransferQuality) == 0) {
    ShowMessageWithArgs(context, nullptr, kMessageSettingFileRefused, path);
  }
  return result;
}

int InterfaceCheckLockedItemsInFile(SettingsContext* context, const WCHAR* path, const WCHAR* section,
                                    uint32_t /*flags*/) {
  // A null context reports nothing and returns 0, the same as a locked change.
  // FindChangedLockedItem returning 0 means the file changes no locked item.
  if (context == nullptr) return 0;
  if (FindChangedLockedItem(context, path, section) == 0) return 1;
  ShowMessageWithArgs(context, nullptr, kMessageLockedItemInFile, path);
  return 0;
}

int TransferSettingFile(HANDLE printer, const WCHAR* file, uint32_t flags, SettingsContext* context) {
  // Example: flags 0 or kTransferWrite pass the mask test and take the swap path below. Anything
  // else goes on at once, with no check of the work area.
  if ((flags & ~kWorkFileFlagsMask) != 0) return TransferSettingWorkFile(printer, file, flags, context);
  if (context == nullptr || context->work == nullptr) return 0;
  // The swap lasts for this scope, so the transfer runs under the driver name and the printer name
  // comes back when the function exits.
  ScopedPrinterNameSwap swap(context, GetDriverName(context));
  return TransferSettingWorkFile(printer, file, flags, context);
}

int TransferSettingWorkFile(HANDLE printer, const WCHAR* /*file*/, uint32_t flags, SettingsContext* context) {
  if (context == nullptr) return 0;
  ScopedMem block(AllocZero(MAX_PATH * sizeof(WCHAR)));
  auto* path = static_cast<WCHAR*>(block.get());
  if (path == nullptr) return 0;
  // The file argument is never used: the path is always the work folder's file, and 0 is returned
  // when it cannot be built.
  if (!BuildWorkFolderPath(path, MAX_PATH, kSettingWorkFileName, context)) return 0;
  return TransferSettingsItems(printer, path, flags | kWorkFileFlags, context);
}

int CopyDefaultKstItems(SettingsContext* context) {
  if (context == nullptr) return 0;
  // Both buffers are allocated before the switch is checked, so a lack of memory returns 0 even
  // when the switch is off.
  ScopedMem pathBlock(AllocZero(MAX_PATH * sizeof(WCHAR)));
  ScopedMem keyBlock(AllocZero(kSettingsNameChars * sizeof(WCHAR)));
  auto* path = static_cast<WCHAR*>(pathBlock.get());
  auto* key = static_cast<WCHAR*>(keyBlock.get());
  if (path == nullptr || key == nullptr) return 0;
  // The printer configuration goes into the driver's file only while the
  // registry switch asks for it.
  if (IsSaveDeviceSetupOn(context) == 0) return 1;
  const WCHAR* section = GetLanguageSectionName(context);
  ReadIniString(section, u"DefaultKst", u"", path, MAX_PATH, GetDriverIniFilePath(context));
  // An empty DefaultKst entry leaves path empty and returns 1 with nothing written.
  if (path[0] == 0) return 1;
  MakeAbsoluteDataPath(path, nullptr, context);
  // The header goes first, then the two item ranges. No write's result is checked, so 1 is
  // returned even when one fails.
  WriteSettingsFileHeader(path, nullptr, context, section, 0, 0);
  WriteItemRange(path, kDefaultKstRangeFlags, context, section, key, kFirstExtensionItem, kLastExtensionItem);
  WriteItemRange(path, kDefaultKstRangeFlags, context, section, key, kFirstSheetItem, kLastSheetItem);
  return 1;
}

int InterfaceRefreshBidiState(SettingsContext* context, uint32_t /*queryWord*/) {
  if (context == nullptr) return 0;
  if (IsBidiSupported(context) == 0) return 1;
  // Server-client mode 1 ignores the ini flag and falls through to the flag stored for the
  // printer.
  if (GetServerClientMode(context) != 1 && HasBidiIniFlag(context) != 0) {
    if (IsBidiIniFlagSet(context) != 0) return SetBidiStateFromSupportFlag(context);
    return AskModulesForBidi(context);
  }
  uint64_t words[2] = {0, 0};
  bool stored = ReadBidiFlagOfPrinter(context->printer, context) != 0;
  // Modules are notified only when a flag is stored. A non-zero first word from them hands the
  // decision to AskModulesForBidi, as a missing flag does.
  if (stored) BroadcastModuleNotify(context, kNotifyBidiByModule, words);
  if (!stored || words[0] != 0) return AskModulesForBidi(context);
  int result = SetBidiStateFromSupportFlag(context);
  // BidiFunc is read only on this path, after the state has been set from the support flag.
  LoadBidiFuncOfPrinter(context);
  return result;
}
