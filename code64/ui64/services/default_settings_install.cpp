// Default settings files, presets and quality sets from the install, and
// the preset-list refresh after a package install.
#include "ui64/services/default_settings_install.h"

#include <cstring>
#include <string>
#include <string_view>

#include "admin/default_presets.h"
#include "admin/file_conditions.h"
#include "admin/settings_migration.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "files/printer_config_file.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/ini_access.h"
#include "system/ini_text_writer.h"
#include "system/system_queries.h"
#include "ui64/services/context_accessors.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/first_run.h"
#include "ui64/services/install_ini.h"
#include "ui64/services/interface_job_control.h"
#include "ui64/services/messages.h"
#include "ui64/services/user_lists.h"
#include "win/spool.h"
#include "win/user.h"

namespace {

// What an absent list count reads as, and the most entries walked.
constexpr int kNoList = 0xffff;
// Read as an integer from the `lang` section of the default file; when the key is absent it reads
// as kNoList, which InstallDefaultQualityFiles treats, like 0, as nothing to install.
constexpr char16_t kNumQualityFilesKey[] = u"NumDefqualityfiles";
// Prefix of each quality-file entry; FormatQualityFileKey appends the number, counted from 1.
constexpr char16_t kQualityFileKey[] = u"Defqualityfiles";
// Written as 1 by InstallDefaultQualityFiles only after a run-mode install (kQualityInstallRun) in
// which every present user copy also had its driver-folder install succeed.
constexpr char16_t kQualityDoneKey[] = u"DrvInstQualityDone";
// Read from each quality file's own `lang` section; an empty value passes a null name on, which
// AddQualityEntry turns into "NoName".
constexpr char16_t kQualityNameKey[] = u"qualityname";
constexpr char16_t kFreeSizeCountKey[] = u"FreeSizeCount";
constexpr char16_t kStampCountKey[] = u"StampCount";
constexpr char16_t kUserCodeKey[] = u"xdmUserCode";
constexpr char16_t kBatchExtension[] = u"ksb";

// Quality copies are brought up to date with the quality items.
constexpr uint32_t kQualityMigration = kTransferQuality;
// Modes of the interface DLL's driver-file install: only when missing, or
// whenever the target is not the same file.
constexpr int kInstallWhenMissing = 1;
// The driver-folder copy of a quality file is installed with this mode, while the user copy uses
// kInstallWhenMissing so an existing user copy is not overwritten.
constexpr int kInstallWhenDifferent = 2;
// The configuration read of an install leaves the logging items alone.
constexpr uint32_t kInstallConfigFlags = kTransferPrinterConfig;
// Requests of the user values sent once a default file was applied.
constexpr uint32_t kInstallRequests = kJobMaskUserValues;
// The user-code characters read of a file.
constexpr uint32_t kUserCodeChars = 9;
// Texts kept across the read of a default file (the widest, 1142, has
// 129 bytes of ANSI text).
constexpr uint32_t kKeptTextChars = 260;

// Most entry points need the work area, so a null context and a context without work are refused
// alike.
bool HasWork(const SettingsContext* context) { return context != nullptr && context->work != nullptr; }

// Folds only ASCII A to Z before comparing, so "KSB" equals "ksb", but any other character must
// match exactly; strings of different lengths are never equal.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] - u'A' + u'a') : a[i];
    char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? static_cast<char16_t>(b[i] - u'A' + u'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// "Defqualityfiles<n>".
std::u16string FormatQualityFileKey(int n) {
  // The decimal digits are ASCII, so widening each char yields the UTF-16 digits: n = 12 gives
  // "Defqualityfiles12".
  std::string digits = std::to_string(n);
  return kQualityFileKey + std::u16string(digits.begin(), digits.end());
}

// An item's text and its whole field, kept across a file read.
struct KeptText {
  // The item whose text is kept; the text buffer is filled by Keep and written back by Put.
  uint16_t id;
  WCHAR text[kKeptTextChars];
  void Keep(SettingsContext* context) {
    // Emptied first, so a missing item leaves an empty text, which ApplyDefaultSettingsFiles reads
    // as nothing kept.
    text[0] = 0;
    SettingItem* row = FindItem(context, id);
    if (row != nullptr) GetItemString(context, row, text);
  }
  void Put(SettingsContext* context) const {
    // A missing item is skipped, so Put never creates an item.
    SettingItem* row = FindItem(context, id);
    if (row != nullptr) SetItemString(context, row, text);
  }
};

// What ApplyDefaultSettingsFiles keeps of the settings while the file is
// read: the whole image and the install ini's user and authentication
// values.
struct KeptInstallValues {
  // Each text is paired with its item id and starts empty; the two auth values are kept as raw
  // option values rather than texts.
  KeptText userId{kItemUserId, {}};
  KeptText owner{kItemOwnerName, {}};
  KeptText networkKey{kItemAuthNetworkKey, {}};
  KeptText userName{kItemAuthUserName, {}};
  ULONG_PTR authMode = 0;
  ULONG_PTR secureMode = 0;
};

// The user asked before a preset is dropped: OK goes on.
int ConfirmPresetDrop(SettingsContext* context) {
  // Only IDCANCEL stops the drop; every other answer of the question returns 1.
  return ShowWarningQuestion(context, nullptr, kMessageDropPresets) == IDCANCEL ? 0 : 1;
}

}  // namespace

int IsUsableSettingsFileName(const WCHAR* name) {
  // The name part must pass HasShortExtension before the file's existence is tested; null and
  // empty names fail at once.
  if (name == nullptr || name[0] == 0 || !HasShortExtension(FindFileName(name))) return 0;
  return FileExists(name) ? 1 : 0;
}

int IsBatchSettingsFile(const WCHAR* name) {
  if (IsUsableSettingsFileName(name) == 0) return 0;
  uint32_t length = 0;
  // The extension comes back as a pointer and a length, so exactly that many characters are
  // compared with "ksb", ignoring case.
  const WCHAR* extension = FindFileExtension(name, &length);
  return extension != nullptr && EqualsNoCase(std::u16string_view(extension, length), kBatchExtension) ? 1 : 0;
}

int ReadPrinterConfigForInstall(const WCHAR* file, uint32_t flags, SettingsContext* context) {
  // The same section routine reads rather than writes because kTransferRead is added to the
  // caller's flags.
  return WritePrinterConfigSection(file, flags | kTransferRead, context);
}

// Returns 1 even when nothing was done; `lang` is not used. The settings file and then the printer
// configuration are read, and the present-UI-mode status byte is set to 1 exactly when the
// UI-mode-change item is non-zero.
int ApplyInstallSettingsFile(const WCHAR* file, const WCHAR* /*lang*/, SettingsContext* context) {
  if (context == nullptr || context->image == nullptr) return 1;
  ReadSettingsFile(context->printer, file, kInstallConfigFlags, context);
  ReadPrinterConfigForInstall(file, kInstallConfigFlags, context);
  DmSetStatusByte(context->image, kItemPresentUIMode, GetItemValue(context, kItemUIModeChange) != 0 ? 1 : 0);
  return 1;
}

int InstallDefaultPresetAndQualityFiles(const WCHAR* file, const WCHAR* lang, uint32_t flags,
                                        SettingsContext* context) {
  // The configuration read's result is ignored; the presets and the quality sets are both
  // attempted even when the first fails, and 1 needs both to succeed.
  ReadPrinterConfigForInstall(file, kInstallConfigFlags, context);
  int presets = AddDefaultPresets(file, lang, flags | kDefaultPresetsAdd, context, 0, nullptr);
  int qualities = InstallDefaultQualityFiles(file, lang, flags | kQualityInstallAdd, context);
  return presets != 0 && qualities != 0 ? 1 : 0;
}

int InstallDefaultQualityFiles(const WCHAR* file, const WCHAR* lang, uint32_t flags, SettingsContext* context) {
  if (!HasWork(context) || file == nullptr || lang == nullptr) return 0;
  // With kQualityInstallAdd the list count is reset first, so the quality list is rebuilt from
  // this file alone.
  if ((flags & kQualityInstallAdd) != 0) ResetQualityCount(context);
  int count = ReadIniInt(lang, kNumQualityFilesKey, kNoList, file);
  if (count == kNoList || count == 0) return 1;
  const WCHAR* settingsFile = GetSettingsFilePath(context);
  if (!HasDriveLetter(settingsFile)) return 0;
  // The listed path, the user copy's path and the set's name.
  ScopedMem block(AllocZero(3 * kPathChars * sizeof(WCHAR)));
  auto* path = static_cast<WCHAR*>(block.get());
  if (path == nullptr) return 0;
  WCHAR* copy = path + kPathChars;
  WCHAR* name = copy + kPathChars;
  // The count is clamped to 0..kMostListEntries, so a negative count installs nothing and returns
  // 1.
  if (count < 0) count = 0;
  if (count > kMostListEntries) count = kMostListEntries;

  int answer = 1;
  for (int n = 1; n <= count; ++n) {
    path[0] = 0;
    ReadIniString(lang, FormatQualityFileKey(n).c_str(), u"", path, kPathChars, file);
    // Empty entries and paths that cannot be expanded are skipped without changing the answer.
    if (path[0] == 0 || !ExpandRelativeFilePath(path, kPathChars, context)) continue;
    const WCHAR* fileName = FindFileName(path);
    // The user copy keeps only the file name of the listed path, placed in the user's data folder.
    if (!BuildUserFilePath(copy, fileName, kPathChars, context)) continue;
    if ((flags & kQualityInstallAdd) != 0) {
      name[0] = 0;
      // The set's name comes from the listed quality file itself, while the list entry points at
      // the user copy.
      ReadIniString(lang, kQualityNameKey, u"", name, kPathChars, path);
      AddQualityEntry(nullptr, copy, name[0] != 0 ? name : nullptr, nullptr, context);
      if ((flags & kQualityInstallMigrate) != 0) MigrateSettingsFile(copy, path, kQualityMigration, context);
    }
    if ((flags & kQualityInstallCopy) != 0) {
      // With kQualityInstallRun a failed driver-folder install is tried once more before the
      // result counts.
      bool installed = InstallDriverFile(path, fileName, kInstallWhenDifferent, context, 0);
      if (!installed && (flags & kQualityInstallRun) != 0) {
        installed = InstallDriverFile(path, fileName, kInstallWhenDifferent, context, 0);
      }
      // A missing user copy does not lower the answer; with run mode it is installed only when
      // missing, and a copy lacking the settings version key is migrated from the listed file.
      if (!FileExists(copy)) {
        // A user copy that cannot be made is made at its first use.
        if ((flags & kQualityInstallRun) != 0) InstallDriverFile(copy, fileName, kInstallWhenMissing, context, 0);
        if (HasSettingsVersionKey(copy, context) == 0) MigrateSettingsFile(copy, path, kQualityMigration, context);
      } else {
        // An existing copy with a failed driver-folder install makes the whole call return 0; the
        // copy is still migrated unless kQualityInstallKeepCopy is set.
        if (!installed) answer = 0;
        if ((flags & kQualityInstallKeepCopy) == 0) MigrateSettingsFile(copy, path, kQualityMigration, context);
      }
    }
    // Deleting the copy comes last, after any migration above, so with this flag no user copy
    // remains.
    if ((flags & kQualityInstallDeleteCopy) != 0) DeleteFileForce(copy);
  }
  // Success is recorded only for a run-mode install in which every present user copy had its
  // driver-folder install succeed.
  if ((flags & kQualityInstallRun) != 0 && answer == 1) WriteIniInt(file, lang, 1, kQualityDoneKey);
  return answer;
}

int ReadListEntryItems(const WCHAR* file, const WCHAR* /*lang*/, const WCHAR* section, SettingsContext* context) {
  if (!HasWork(context) || section == nullptr) return 0;
  ContextWorkArea* work = context->work;
  WCHAR kept[kPrinterNameChars];
  // The work area's printer name holds `section` during the read and is put back afterwards; a
  // section of kPrinterNameChars or more characters returns 0 with nothing changed.
  std::memcpy(kept, work->printerName, sizeof kept);
  size_t length = std::char_traits<char16_t>::length(section);
  if (length >= static_cast<size_t>(kPrinterNameChars)) return 0;
  std::memcpy(work->printerName, section, (length + 1) * sizeof(WCHAR));
  // The free-size items are zeroed before each read, so values a section lacks do not carry over
  // from the previous entry.
  for (uint16_t id = kItemFreeSizeName; id <= kItemFreeSizeOrient; ++id) {
    SettingItem* row = FindItem(context, id);
    if (row != nullptr) WriteItemValue(context, row, 0);
  }
  int answer = ReadSettingsFile(context->printer, file, kTransferUserPaper, context);
  std::memcpy(work->printerName, kept, sizeof kept);
  return answer;
}

int ReplaceFreeSizeList(const WCHAR* file, const WCHAR* lang, SettingsContext* context) {
  if (!HasWork(context) || file == nullptr || lang == nullptr) return 1;
  int count = ReadIniInt(lang, kFreeSizeCountKey, 0, file);
  // Entries run from 0 below both FreeSizeCount and kFreeSizeCount; n = 2 with lang "en" reads
  // section "FreeSize2en". Only entries whose read returns non-zero are saved.
  for (int n = 0; n < count && n < kFreeSizeCount; ++n) {
    std::string digits = std::to_string(n);
    std::u16string section = u"FreeSize" + std::u16string(digits.begin(), digits.end()) + lang;
    if (ReadListEntryItems(file, lang, section.c_str(), context) != 0) SaveFreeSizeEntry(context, n);
  }
  return 1;
}

int ReplaceStampList(const WCHAR* file, const WCHAR* lang, SettingsContext* context) {
  if (!HasWork(context) || file == nullptr || lang == nullptr) return 1;
  // The stamp slots end where the scratch stamp begins, and the list ends
  // at the first stamp the file lacks: a larger count would name stamps no
  // slot holds, or make them up from what the last one left.
  int count = CountStampSections(file, ReadIniInt(lang, kStampCountKey, 0, file), context);
  if (count <= 0) return 1;
  // The stored stamp count is only ever raised here, never lowered.
  if (ReadStampCount(context) < count) WriteStampCount(context, count);
  // Each stamp read changes the watermark choice, so the user's choice is saved first.
  ULONG_PTR choice = GetItemValue(context, kItemWmId);
  {
    // The stamps' sections go into the settings file in one rewrite.
    IniTextBatch batch(context, GetSettingsFilePath(context));
    for (int n = 0; n < count; ++n) {
      ReadStampEntryItems(file, nullptr, n, context);
      SaveStampEntry(context, n);
    }
  }
  // Restored after the batch's scope has ended, so the stamp sections are already written.
  SetItemValue(context, kItemWmId, choice);
  return 1;
}

int ApplyDefaultSettingsFiles(uint32_t mode, SettingsContext* context, int repeated) {
  if (!HasWork(context) || context->image == nullptr) return 0;
  const WCHAR* systemIni = GetSystemIniPath(context);
  const WCHAR* section = GetPresetSectionName(context);
  bool sectionEmpty = IsInstallSectionEmpty(systemIni, section) == 1;
  bool terminalServer = IsTerminalServerPrinter(context->printer) == 1;
  // Normally an empty install section ends the call; a repeated call on a terminal-server printer
  // whose batch install is marked done goes on.
  bool again = repeated != 0 && terminalServer && ReadIniInt(section, kBatchInstallDoneKey, 0, systemIni) != 0;
  if (sectionEmpty && !again) return 0;

  // The named file, and later what DefaultKstName records.
  ScopedMem block(AllocZero(kPathChars * sizeof(WCHAR)));
  auto* file = static_cast<WCHAR*>(block.get());
  if (file == nullptr) return 0;
  // With an empty install section on a terminal server, DefaultKst is read from the settings file
  // instead of the system ini.
  const WCHAR* nameSource = sectionEmpty && terminalServer ? GetSettingsFilePath(context) : systemIni;
  ReadIniString(section, kDefaultKstKey, u"", file, kPathChars, nameSource);
  if (file[0] == 0) return 0;
  MakeAbsoluteDataPath(file, nullptr, context);

  const WCHAR* lang = GetLanguageSectionName(context);
  uint32_t imageSize = GetSettingsImageSize();
  ScopedMem imageCopy(AllocZero(imageSize));
  // Without room for the copy nothing is applied and the instruction
  // stays for the next event.
  if (imageCopy.get() == nullptr) return 0;
  KeptInstallValues keptValues;
  KeptInstallValues* kept = &keptValues;

  int answer = 0;
  bool applied = false;
  // Nothing is read unless the language is known and the file is usable; the image and the user
  // and authentication values are kept first because the file's read overwrites them.
  if (lang != nullptr && lang[0] != 0 && IsUsableSettingsFileName(file) == 1) {
    std::memcpy(imageCopy.get(), context->image, imageSize);
    kept->userId.Keep(context);
    kept->owner.Keep(context);
    kept->authMode = GetOptionById(context, kItemPrnFuncAuthMode);
    kept->secureMode = GetOptionById(context, kItemPrnFuncAuthSecureMode);
    kept->networkKey.Keep(context);
    kept->userName.Keep(context);

    ApplyInstallSettingsFile(file, lang, context);
    // User id and owner are put back only when they were non-empty, so the file's values stand
    // where the user had none.
    if (kept->userId.text[0] != 0) kept->userId.Put(context);
    if (kept->owner.text[0] != 0) kept->owner.Put(context);
    // The install ini's authDefaults bits choose which of the kept authentication values override
    // the file's.
    uint8_t given = context->work->authDefaults;
    if ((given & kAuthGivenNetworkKey) != 0) kept->networkKey.Put(context);
    if ((given & kAuthGivenUserName) != 0) kept->userName.Put(context);

    if (InstallDefaultPresetAndQualityFiles(file, lang, mode | kQualityInstallRun, context) == 0) {
      // On failure the whole image is copied back, undoing the file's read and the restored texts;
      // `applied` stays false and the auth options are not touched.
      std::memcpy(context->image, imageCopy.get(), imageSize);
    } else {
      if ((given & kAuthGivenMode) != 0) SetOptionById(context, kItemPrnFuncAuthMode, kept->authMode);
      if ((given & kAuthGivenSecureMode) != 0) SetOptionById(context, kItemPrnFuncAuthSecureMode, kept->secureMode);
      InitDefaultDataPaths(context, kDataPathsSetDefaultKst, file);
      applied = true;
    }
  }

  if (applied) {
    ReplaceFreeSizeList(file, lang, context);
    ReplaceStampList(file, lang, context);
    uint32_t requests = kInstallRequests;
    if (context->work->userCodeFromInstall == 0) {
      // The file's own user code counts only when the install ini gave
      // none; the text stands as TPLX.ini writes it.
      file[0] = 0;
      ReadIniString(section, kDefaultKstKey, u"", file, kPathChars, systemIni);
    }
    // At most kUserCodeChars characters of the user code are read, into a buffer one longer; an
    // all-digit code switches print logging off and adds the user-code request.
    if (file[0] != 0) {
      WCHAR code[kUserCodeChars + 1] = {};
      ReadIniString(lang, kUserCodeKey, u"", code, kUserCodeChars, file);
      if (IsAllDigits(code)) {
        SetItemValue(context, kItemPrintLog, 0);
        requests |= kJobMaskUserCode;
      }
    }
    WriteJobControlValuesIfEnabled(context, requests);
    SaveJobControlItemDefaults(context, requests);
    // The system ini is made writable before the DrvInstSet mark is written.
    ClearReadOnlyAttribute(systemIni);
    SetDrvInstSet(systemIni, section, 1);
    if ((requests & kJobMaskUserCode) != 0) {
      // The log-code items go to the printer data only when a user code was taken.
      WriteItemToPrinterData(context->printer, context, FindItem(context, kItemLogCodeUse));
      WriteItemToPrinterData(context->printer, context, FindItem(context, kItemLogCode));
    }
    answer = 1;
  }

  // The instruction is consumed whether or not the file could be used.
  ClearReadOnlyAttribute(systemIni);
  SetBatchInstallDone(systemIni, section, 1);
  RecordBatchInstallDone(GetSettingsFilePath(context), section, 1, 1, context);
  // DefaultKstName records what `file` now holds: the applied path, or after a re-read the install
  // ini's raw text; DefaultKst is then written null.
  WriteIniString(section, kDefaultKstNameKey, file, systemIni);
  WriteIniString(section, kDefaultKstKey, nullptr, systemIni);
  return answer;
}

int ApplyDefaultKstFile(uint32_t mode, int eventMode, SettingsContext* context) {
  if (!HasWork(context)) return 1;
  const WCHAR* lang = GetLanguageSectionName(context);
  const WCHAR* section = GetPresetSectionName(context);
  WCHAR file[kPathChars] = {};
  const WCHAR* driverIni = GetDriverIniFilePath(context);
  // DefaultKst is read from the driver ini's language section only when that path has a drive
  // letter; otherwise `file` stays empty and IsBatchSettingsFile rejects it.
  if (HasDriveLetter(driverIni) && lang != nullptr) {
    ReadIniString(lang, kDefaultKstKey, u"", file, kPathChars, driverIni);
    if (file[0] != 0) MakeAbsoluteDataPath(file, nullptr, context);
  }
  if (lang != nullptr && lang[0] != 0 && IsBatchSettingsFile(file) == 1) {
    int installed = InstallDefaultPresetAndQualityFiles(file, lang, mode, context);
    uint32_t done = installed != 0 ? 1 : 0;
    // Event mode 2 passes 0 as the last flag of the done record; the batch-install item mirrors
    // the same done value.
    RecordBatchInstallDone(GetSettingsFilePath(context), section, done, eventMode != 2 ? 1 : 0, context);
    SetItemValue(context, kItemBatchInst, done);
    InitDefaultDataPaths(context, kDataPathsSetDefaultKst, file);
  }
  const WCHAR* systemIni = GetSystemIniPath(context);
  // Both keys are written null in the system ini whether or not a batch file was installed, and
  // the call always returns 1.
  WriteIniString(section, kDefaultKstNameKey, nullptr, systemIni);
  WriteIniString(section, kBatchInstallDoneKey, nullptr, systemIni);
  return 1;
}

int InterfaceRefreshPresetList(SettingsContext* context, uint32_t confirm) {
  // Only the low byte of `confirm` counts: 0x100 passes no confirmation callback, so the presets
  // are refreshed without asking.
  return RefreshPresetListWith(context, (confirm & 0xff) != 0 ? ConfirmPresetDrop : nullptr);
}
