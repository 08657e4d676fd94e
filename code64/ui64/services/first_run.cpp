// First-run state, default data paths, user-list copies and repairs, and
// the model database.
#include "ui64/services/first_run.h"

#include <cstdint>
#include <iterator>

#include "admin/default_presets.h"
#include "admin/locale_defaults.h"
#include "admin/user_code_defaults.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "context/os_version.h"
#include "items/snapshots.h"
#include "files/settings_lists.h"
#include "files/stored_items.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "modules/color_matching.h"
#include "modules/module_list.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/folders.h"
#include "system/ini_access.h"
#include "system/ini_text_writer.h"
#include "system/printer_data.h"
#include "system/printer_names.h"
#include "ui64/services/data_folders.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/environment_checks.h"
#include "ui64/services/install_files.h"
#include "ui64/services/help_loader.h"
#include "ui64/services/user_code.h"
#include "ui64/services/user_lists.h"
#include "win/strings.h"

namespace {

constexpr uint32_t kPathChars = 260;
// Characters of a value copied from the driver ini.
constexpr uint32_t kValueChars = 1025;
constexpr uint32_t kKeyChars = 64;

constexpr DataPathKey kDataPathKeys[kDataPathKeyCount + 1] = {
    {u"MergeKey", kDataPathFromDriverIni},
    {u"MergeSubKey", kDataPathFromDriverIni},
    {u"MergeFilePath", kDataPathFromDriverIni},
    {u"MergeFileName", kDataPathFromDriverIni},
    {u"DrvDefJobMergeFileName", kDataPathFromDriverIni},
    {u"DrvDefJobMergeFileExt", kDataPathFromDriverIni},
    {u"DrvDefJobMergePath", kDataPathFromDriverIni},
    {u"APIJobMergeFileName", kDataPathFromDriverIni},
    {u"APIJobMergePath", kDataPathFromDriverIni},
    {u"APIUseFlag", kDataPathFromDriverIni},
    {u"DriverJobMergeFileName", kDataPathFromDriverIni},
    {u"DriverJobMergePath", kDataPathFromDriverIni},
    {u"SAVEPrnMethod", kDataPathFromDriverIni},
    {u"SAVEACT_FILEMERGEPRINT", kDataPathFromDriverIni},
    {u"APIAPLName", kDataPathFromDriverIni},
    {u"APIAPLInfo", kDataPathFromDriverIni},
    {u"DefaultKst", kDataPathDefaultKst},
    {u"PresetRefresh", kDataPathPresetRefresh},
    {u"DrvDefPreviewPath", kDataPathFromDriverIni},
    {nullptr, 0},
};

constexpr char16_t kBatchInstallDone[] = u"BatchInstallDone";
constexpr char16_t kJobMergePathKey[] = u"DrvDefJobMergePath";
constexpr char16_t kPreviewPathKey[] = u"DrvDefPreviewPath";
constexpr char16_t kPresetRefreshValue[] = u"PresetRefresh";

bool IsEmpty(const WCHAR* text) { return text == nullptr || text[0] == 0; }

bool SameText(const WCHAR* a, const WCHAR* b) {
  for (; *a != 0 && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// The driver ini's name of a data-path key: the two folder keys carry the
// system's suffix there ("2k" from Windows 5.0 on, "nt" before it).
void DriverIniKeyOf(const WCHAR* key, WCHAR* out) {
  uint32_t n = 0;
  for (; key[n] != 0 && n + 3 < kKeyChars; ++n) out[n] = key[n];
  if (SameText(key, kJobMergePathKey) || SameText(key, kPreviewPathKey)) {
    const WCHAR* suffix = IsNt5OrLater() != 0 ? u"2k" : u"nt";
    out[n++] = suffix[0];
    out[n++] = suffix[1];
  }
  out[n] = 0;
}

// The first-run file's path into `path` (kPathChars); false when the
// working folder is unknown.
bool FirstRunFilePath(WCHAR* path, SettingsContext* context) {
  return BuildWorkFolderPath(path, kPathChars, kFirstRunIniName, context);
}

void WriteIniNumber(const WCHAR* section, const WCHAR* key, uint32_t value, const WCHAR* file) {
  WCHAR text[12];
  FormatDecimalW(text, std::size(text), value);
  WriteIniString(section, key, text, file);
}

uint16_t ReadIniWord(const WCHAR* section, const WCHAR* key, const WCHAR* file) {
  return static_cast<uint16_t>(ReadIniInt(section, key, 0, file));
}

constexpr char16_t kInstDoneKey[] = u"TplxInstDone";
constexpr char16_t kDispLangKey[] = u"DispLang";
constexpr char16_t kDefPaperKey[] = u"DefPaper";
constexpr char16_t kDefUnitKey[] = u"DefUnit";

bool IsLetterCountry(ULONG_PTR country) { return country == 1 || country == 2 || country == 5; }

}  // namespace

// ---- First-run state.

bool ReadFirstRunState(const WCHAR* /*section*/, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return false;
  WCHAR path[kPathChars] = {};
  if (!FirstRunFilePath(path, context) || !FileExists(path)) return false;
  const WCHAR* section = GetPrinterName(context);
  if (ReadIniInt(section, kInstDoneKey, kFirstRunNoValues, path) != kFirstRunValuesWaiting) return false;
  if (ReadIniInt(section, kDispLangKey, kFirstRunNoValues, path) == kFirstRunNoValues) return false;
  FirstRunValues& values = context->work->firstRun;
  values.userCodeUse = static_cast<uint8_t>(ReadIniInt(section, u"UserCode", 0, path));
  values.userCodeFixed = static_cast<uint8_t>(ReadIniInt(section, u"UserCodeFIX", 0, path));
  ReadIniString(section, u"UserCodeString", u"", values.userCode, sizeof values.userCode / sizeof(WCHAR), path);
  values.language = ReadIniWord(section, kDispLangKey, path);
  values.paper = ReadIniWord(section, kDefPaperKey, path);
  values.unit = ReadIniWord(section, kDefUnitKey, path);
  WriteIniString(section, kInstDoneKey, u"1", path);
  return true;
}

int GetDefaultDisplayLanguage(const WCHAR* /*section*/, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  FirstRunValues& values = context->work->firstRun;
  uint32_t language = GetUserLanguageNumber();
  if (language == kNoLanguageRow) language = GetHelpFileLanguageId(context);
  values.language = static_cast<uint16_t>(language);
  // The library's locale rule: Letter and inches for the country codes
  // that begin with 1, 2 or 5.
  SetLocaleDefaults(context);
  values.paper = context->work->localeDefaults[kLocalePaper];
  values.unit = context->work->localeDefaults[kLocaleUnit];
  values.country = context->work->localeDefaults[kLocaleCountry];
  return 1;
}

void ApplyFirstRunDefaults(const WCHAR* /*section*/, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return;
  WCHAR path[kPathChars] = {};
  // Without a working folder the locale's values still reach the items.
  bool haveFile = FirstRunFilePath(path, context);
  const WCHAR* section = GetPrinterName(context);
  FirstRunValues& values = context->work->firstRun;
  if (haveFile && ReadFirstRunState(nullptr, context)) {
    SetItemValue(context, kItemLogCodeUse, values.userCodeUse);
    WCHAR code[sizeof values.userCode / sizeof(WCHAR)] = {};
    for (size_t i = 0; i + 1 < sizeof code / sizeof(WCHAR) && values.userCode[i] != 0; ++i) code[i] = values.userCode[i];
    SettingItem* row = FindItem(context, kItemLogCode);
    if (row != nullptr) SetItemString(context, row, code);
    SetItemValue(context, kItemUserCodeFIX, values.userCodeFixed);
    values.country = static_cast<uint16_t>(GetUserCountryCode(context));
  } else {
    GetDefaultDisplayLanguage(nullptr, context);
    if (haveFile) {
      WriteIniNumber(section, kDispLangKey, values.language, path);
      WriteIniNumber(section, kDefPaperKey, values.paper, path);
      WriteIniNumber(section, kDefUnitKey, values.unit, path);
    }
  }

  // The help file's language wins over the display language; a help file
  // of language 0 brings that language's paper and unit with it.
  uint16_t help = GetHelpFileLanguageId(context);
  if (help != values.language) {
    if (help == 0) {
      values.language = 0;
      values.paper = kLocalePaperA4;
      values.unit = 0;
      if (haveFile) {
        WriteIniNumber(section, kDispLangKey, values.language, path);
        WriteIniNumber(section, kDefPaperKey, values.paper, path);
        WriteIniNumber(section, kDefUnitKey, values.unit, path);
      }
    } else {
      values.language = help;
      if (haveFile) WriteIniNumber(section, kDispLangKey, values.language, path);
    }
  }
  if (ModelNumber(context->model, kModelSubModel) == 0) {
    values.paper = kLocalePaperA4;
    if (haveFile) WriteIniNumber(section, kDefPaperKey, values.paper, path);
  }

  SetItemValue(context, kItemLanguageId, values.language);
  SetItemValue(context, kItemDspLanguageId, values.language);
  SetItemValue(context, kItemLocaleId, values.country);
  SetItemValue(context, kItemDspUnit, values.unit);
  SetItemValue(context, kItemPaperSize, values.paper);
  SetItemValue(context, kItemPfectBindFinSize, values.paper);
  SetItemValue(context, kItemBodyPrint, values.paper);
}

int RunSheetFirstRunStep(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  WCHAR path[kPathChars] = {};
  if (!FirstRunFilePath(path, context) || !FileExists(path)) return 0;
  const WCHAR* section = GetPrinterName(context);
  // Only the low byte counts: -1 (absent) reads as 255 and does nothing.
  switch (ReadIniInt(section, kInstDoneKey, -1, path) & 0xff) {
    case kFirstRunValuesTaken:
      SetItemValue(context, kItemLanguageId, static_cast<uint32_t>(ReadIniInt(section, kDispLangKey, 0, path) & 0xff));
      return 1;
    case kFirstRunValuesWaiting:
      ApplyFirstRunDefaults(section, context);
      return 1;
    default:
      return 0;
  }
}

int WriteFirstRunDefaults(const WCHAR* /*section*/, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  WCHAR path[kPathChars] = {};
  if (!FirstRunFilePath(path, context)) return 0;
  const WCHAR* section = GetPrinterName(context);
  WriteIniNumber(section, kDispLangKey, static_cast<uint32_t>(GetItemValue(context, kItemLanguageId)), path);
  uint32_t paper = IsLetterCountry(GetItemValue(context, kItemLocaleId)) ? kLocalePaperLetter : kLocalePaperA4;
  WriteIniNumber(section, kDefPaperKey, paper, path);
  WriteIniNumber(section, kDefUnitKey, static_cast<uint32_t>(GetItemValue(context, kItemDspUnit)), path);
  WriteUserCodeState(section, kUserCodeStateReset, context);
  WriteIniString(section, kInstDoneKey, u"0", path);
  ReadFirstRunState(nullptr, context);
  return 1;
}

const WCHAR* GetFirstRunSectionName(const void* /*unused*/, SettingsContext* context) {
  return GetPrinterName(context);
}

const WCHAR* GetBatchInstallDoneKey() { return kBatchInstallDone; }

// ---- Default data paths.

const DataPathKey* GetDataPathKeys() { return kDataPathKeys; }

int InitDefaultDataPaths(SettingsContext* context, int mode, const WCHAR* path) {
  if (context == nullptr || context->work == nullptr) return 0;
  if (mode != kDataPathsCopy && mode != kDataPathsSetDefaultKst && mode != kDataPathsClearMissing) return 1;
  ScopedMem memory(AllocZero((3 * kPathChars + kValueChars + kKeyChars) * sizeof(WCHAR)));
  if (memory.get() == nullptr) return 0;
  auto* settingsFile = static_cast<WCHAR*>(memory.get());
  WCHAR* section = settingsFile + kPathChars;
  WCHAR* driverIni = section + kPathChars;
  WCHAR* value = driverIni + kPathChars;
  WCHAR* sourceKey = value + kValueChars;
  // The path getters rebuild work-area buffers: keep copies for the loop.
  CopyWideText(settingsFile, kPathChars, GetSettingsFilePath(context));
  CopyWideText(section, kPathChars, GetPrinterName(context));
  if (IsEmpty(settingsFile) || IsEmpty(section)) return 0;

  if (mode == kDataPathsSetDefaultKst) {
    if (IsEmpty(path)) return 0;
    for (const DataPathKey* row = kDataPathKeys; row->name != nullptr; ++row) {
      if (row->kind == kDataPathDefaultKst) WriteIniString(section, row->name, path, settingsFile);
    }
    return 1;
  }

  const WCHAR* language = GetStampSectionName(context);
  if (IsEmpty(language)) return 0;
  CopyWideText(driverIni, kPathChars, GetDriverIniFilePath(context));
  if (IsEmpty(driverIni)) return 0;
  IniKeyBatch batch(section, settingsFile);
  for (const DataPathKey* row = kDataPathKeys; row->name != nullptr; ++row) {
    if (row->kind == kDataPathFromDriverIni) {
      DriverIniKeyOf(row->name, sourceKey);
      ReadIniString(language, sourceKey, u"", value, kValueChars, driverIni);
      // Mode 2 only fills in what the driver ini leaves empty.
      if (mode == kDataPathsCopy || value[0] == 0) batch.Add(row->name, value);
    } else if (row->kind == kDataPathPresetRefresh) {
      bool refresh = true;
      if (mode == kDataPathsCopy) {
        uint32_t stored = 0;
        refresh = ReadPrinterData(context->printer, &stored, sizeof stored, kPresetRefreshValue) && stored != 0;
      }
      batch.Add(row->name, refresh ? u"1" : u"0");
    }
  }
  batch.Commit();
  // The chapter limits are job items of this section too: read them (the
  // printer's own, else the model's) before the save writes them, or a
  // new printer's section would record 0 and turn the model's chapters off.
  LoadChapterLimits(context);
  SaveStoredItems(context->printer, context);
  return 1;
}

int ResetDefaultDataPaths(SettingsContext* context) {
  return InitDefaultDataPaths(context, kDataPathsClearMissing, nullptr);
}

int WriteDefaultDataPaths(HANDLE printer) {
  if (printer == nullptr) return 0;
  ScopedMem memory(AllocZero(3 * kPathChars * sizeof(WCHAR)));
  if (memory.get() == nullptr) return 0;
  auto* settingsFile = static_cast<WCHAR*>(memory.get());
  WCHAR* folder = settingsFile + kPathChars;
  WCHAR* value = folder + kPathChars;
  if (GetIniFilePathForPrinter(settingsFile, 1, printer) == 0) return 0;
  ScopedMem name(GetPrinterNameOfHandle(printer));
  const auto* section = static_cast<const WCHAR*>(name.get());
  if (IsEmpty(section)) return 0;
  uint32_t length = GetUserWorkFolderEx(folder, kPathChars);
  if (length == 0) return 0;
  int written = 1;
  const struct {
    const WCHAR* key;
    const WCHAR* leaf;
  } paths[] = {{kJobMergePathKey, u"KMP"}, {kPreviewPathKey, u"PREVIEW"}};
  for (const auto& entry : paths) {
    // Folder, backslash and leaf; a path that does not fit is not written.
    uint32_t n = 0;
    for (; folder[n] != 0 && n < kPathChars; ++n) value[n] = folder[n];
    const WCHAR* tail = entry.leaf;
    if (n + 1 >= kPathChars) return 0;
    value[n++] = u'\\';
    for (; *tail != 0 && n + 1 < kPathChars; ++tail) value[n++] = *tail;
    if (*tail != 0) return 0;
    value[n] = 0;
    if (WriteIniString(section, entry.key, value, settingsFile) == 0) written = 0;
  }
  return written;
}

// ---- User lists.

namespace {

// Stamp numbers lie below the scratch stamp: a larger count in a file is
// not followed further.
constexpr int kStampLimit = kScratchStamp;
constexpr int kCmmLimit = 16;
// What a key that is absent reads as: a text no settings file holds.
constexpr char16_t kAbsent[] = u"\x7F<absent>";

// The key names of the user-paper edit items and of the stamp items, in
// the settings files' order.
constexpr uint16_t kFreeSizeKeyItems[] = {936, 937, 938, 939, 940};
constexpr uint16_t kStampKeyItems[] = {117, 956, 957, 958, 959, 960, 961, 962, 963, 964, 965, 118, 966, 967,
                                       968, 969, 970, 971, 972, 973, 950, 951, 952, 953, 954, 1111, 1128};
// The character and image keys of a stamp, which count only for stamps of
// their kind.
constexpr uint16_t kStampTextItems[] = {950, 952};
constexpr uint16_t kStampImageItems[] = {951, 953};
constexpr uint32_t kStampKindText = 1;
constexpr uint32_t kStampKindImage = 2;
// The user paper's name may be empty; its sizes, tray and orientation not.
constexpr uint16_t kFreeSizeRequiredFirst = 937;
constexpr uint16_t kFreeSizeRequiredLast = 940;

constexpr const char16_t* kLanguageSectionKeys[] = {u"KstVersion", u"bIsBIDISupportForTPLXModel",
                                                    u"bIsBIDISupportForTPLXFont", u"bIsBIDISupportForTPLX"};

bool Contains(const uint16_t* first, const uint16_t* last, uint16_t id) {
  for (; first != last; ++first) {
    if (*first == id) return true;
  }
  return false;
}

// Copies a key between sections of two files through `value`
// (kValueChars); an absent key is written only when `evenAbsent`, then
// empty. True when the source held it.
bool CopyIniKey(const WCHAR* fromFile, const WCHAR* fromSection, const WCHAR* key, const WCHAR* toFile,
                const WCHAR* toSection, bool evenAbsent, WCHAR* value) {
  if (key == nullptr || key[0] == 0) return false;
  ReadIniString(fromSection, key, kAbsent, value, kValueChars, fromFile);
  bool present = !SameText(value, kAbsent);
  if (!present && !evenAbsent) return false;
  WriteIniString(toSection, key, present ? value : u"", toFile);
  return present;
}

int ClampCount(int count, int limit) { return count < 0 ? 0 : (count > limit ? limit : count); }

// CopyIniKey into a batch of the target section's writes.
bool CopyIniKeyInto(IniKeyBatch* batch, const WCHAR* fromFile, const WCHAR* fromSection, const WCHAR* key,
                    bool evenAbsent, WCHAR* value) {
  if (key == nullptr || key[0] == 0) return false;
  ReadIniString(fromSection, key, kAbsent, value, kValueChars, fromFile);
  bool present = !SameText(value, kAbsent);
  if (!present && !evenAbsent) return false;
  batch->Add(key, present ? value : u"");
  return present;
}

// Copies a list's count key as the count of entries copied: at most
// `limit`, and what `held` leaves of that (the entries the source really
// holds), so that the target never names entries it does not hold.
// The count, 0 when the source has none.
template <typename Held>
int CopyCountKey(const WCHAR* source, const WCHAR* section, const WCHAR* key, const WCHAR* target, int limit,
                 WCHAR* value, Held held) {
  ReadIniString(section, key, kAbsent, value, kValueChars, source);
  if (SameText(value, kAbsent)) return 0;
  int count = held(ClampCount(ReadIniInt(section, key, 0, source), limit));
  WriteIniNumber(section, key, static_cast<uint32_t>(count), target);
  return count;
}

// "<prefix><n><lang>" into `out` of kKeyChars.
void FormatNumberedSection(WCHAR* out, const WCHAR* prefix, int n, const WCHAR* lang) {
  uint32_t at = 0;
  auto append = [&](const WCHAR* text) {
    for (; *text != 0 && at + 1 < kKeyChars; ++text) out[at++] = *text;
  };
  append(prefix);
  WCHAR digits[12];
  FormatDecimalW(digits, std::size(digits), static_cast<uint32_t>(n));
  append(digits);
  append(lang);
  out[at] = 0;
}

// Copies the sections of a list's first `count` entries: each entry's
// keys go into its section as one batch, and the batches of the list into
// the target by one rewrite.
template <size_t N>
void CopyListSections(const WCHAR* target, const WCHAR* source, int count,
                      WCHAR* (*formatSection)(WCHAR*, int, SettingsContext*), const uint16_t (&keyItems)[N],
                      SettingsContext* context, WCHAR* section, WCHAR* value) {
  IniKeyBatchScope entries(target);
  for (int n = 0; n < count; ++n) {
    formatSection(section, n, context);
    IniKeyBatch batch(section, target);
    CopyIniKeyInto(&batch, source, section, u"KstVersion", false, value);
    for (uint16_t id : keyItems) CopyIniKeyInto(&batch, source, section, GetItemKeyName(context, id), true, value);
    batch.Commit();
  }
}

}  // namespace

int CopyFreeSizesAndStamps(const WCHAR* target, const WCHAR* source, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || IsEmpty(target) || IsEmpty(source)) return 0;
  ScopedMem memory(AllocZero((kValueChars + 2 * kKeyChars) * sizeof(WCHAR)));
  if (memory.get() == nullptr) return 0;
  auto* value = static_cast<WCHAR*>(memory.get());
  WCHAR* lang = value + kValueChars;
  WCHAR* section = lang + kKeyChars;
  CopyWideText(lang, kKeyChars, GetStampSectionName(context));
  if (IsEmpty(lang)) return 0;

  CmmHeaderCopyRecord record = {source, target, 0};
  if (FileExists(target) && CheckKstVersion(target, source, nullptr, context) != 1) {
    // The target's own lists stay; the colour-matching header keeps its
    // count.
    record.keep = 1;
    BroadcastModuleNotify(context, kNotifyCmmHeaderCopy, &record);
    return 1;
  }

  int papers = CopyCountKey(source, lang, u"FreeSizeCount", target, kFreeSizeCount, value, [](int n) { return n; });
  CopyListSections(target, source, papers, FormatFreeSizeSectionName, kFreeSizeKeyItems, context, section, value);
  int stamps = CopyCountKey(source, lang, u"StampCount", target, kStampLimit, value,
                            [&](int n) { return CountStampSections(source, n, context); });
  CopyListSections(target, source, stamps, FormatStampSectionName, kStampKeyItems, context, section, value);
  BroadcastModuleNotify(context, kNotifyCmmHeaderCopy, &record);
  for (const char16_t* key : kLanguageSectionKeys) CopyIniKey(source, lang, key, target, lang, false, value);
  return 1;
}

int CopyColorMatchingEntries(const WCHAR* target, const void* /*unused*/, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || IsEmpty(target)) return 1;
  ScopedMem memory(AllocZero((3 * kPathChars + kValueChars + 3 * kKeyChars) * sizeof(WCHAR)));
  if (memory.get() == nullptr) return 0;
  auto* source = static_cast<WCHAR*>(memory.get());
  WCHAR* folderPath = source + kPathChars;
  WCHAR* targetCopy = folderPath + kPathChars;
  WCHAR* value = targetCopy + kPathChars;
  WCHAR* lang = value + kValueChars;
  WCHAR* fromSection = lang + kKeyChars;
  WCHAR* toSection = fromSection + kKeyChars;
  CopyWideText(targetCopy, kPathChars, target);
  CopyWideText(lang, kKeyChars, GetStampSectionName(context));
  if (IsEmpty(lang) || ReadDefaultPresetFile(source, context) == 0) return 1;
  MakeAbsoluteDataPath(source, nullptr, context);

  int have = ReadIniInt(lang, kCmmCountKey, 0, targetCopy);
  int add = ReadIniInt(lang, kCmmCountKey, 0, source);
  if (add <= 0) return 1;
  int first = have > 0 ? have : 0;
  int total = ClampCount(first + ClampCount(add, kCmmLimit), kCmmLimit);
  WriteIniNumber(lang, kCmmCountKey, static_cast<uint32_t>(total), targetCopy);
  for (int i = 0; first + i < total; ++i) {
    FormatNumberedSection(fromSection, kCmmSectionPrefix, i, lang);
    FormatNumberedSection(toSection, kCmmSectionPrefix, first + i, lang);
    CopyIniKey(source, fromSection, kCmmNameKey, targetCopy, toSection, true, value);
    // The shipped profiles lie in the driver folder.
    ReadIniString(fromSection, kCmmPathKey, u"", value, kValueChars, source);
    if (!BuildDriverFolderPath(folderPath, kPathChars, value, context->printer)) folderPath[0] = 0;
    WriteIniString(toSection, kCmmPathKey, folderPath, targetCopy);
  }
  return 1;
}

bool CopyKstVersion(const WCHAR* target, const WCHAR* source, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || IsEmpty(target) || IsEmpty(source)) return false;
  WCHAR lang[kKeyChars] = {};
  CopyWideText(lang, kKeyChars, GetStampSectionName(context));
  if (IsEmpty(lang)) return false;
  ScopedMem memory(AllocZero(kValueChars * sizeof(WCHAR)));
  if (memory.get() == nullptr) return false;
  return CopyIniKey(source, lang, u"KstVersion", target, lang, false, static_cast<WCHAR*>(memory.get()));
}

int CopyFreeSizesKeepTime(const WCHAR* target, const WCHAR* source, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || IsEmpty(target) || IsEmpty(source)) return 0;
  ScopedMem memory(AllocZero((kPathChars + kValueChars + 2 * kKeyChars) * sizeof(WCHAR)));
  if (memory.get() == nullptr) return 0;
  auto* defaults = static_cast<WCHAR*>(memory.get());
  WCHAR* value = defaults + kPathChars;
  WCHAR* lang = value + kValueChars;
  WCHAR* section = lang + kKeyChars;
  CopyWideText(lang, kKeyChars, GetStampSectionName(context));
  if (IsEmpty(lang) || ReadDefaultPresetFile(defaults, context) == 0) return 0;
  MakeAbsoluteDataPath(defaults, nullptr, context);

  int papers = ClampCount(ReadIniInt(lang, u"FreeSizeCount", 0, source), kFreeSizeCount);
  for (int n = 0; n < papers; ++n) {
    FormatFreeSizeSectionName(section, n, context);
    for (uint16_t id : kFreeSizeKeyItems) {
      CopyIniKey(defaults, section, GetItemKeyName(context, id), target, section, false, value);
    }
  }
  // The mark must not make the source look newer than it is.
  WriteIniKeepFileTime(kBatchInstallDone, kBatchInstallDone, u"1", source);
  return 1;
}

namespace {

// True when a key of the list reads empty (or is absent) in the section.
bool HasEmptyKey(const WCHAR* file, const WCHAR* section, const WCHAR* key, WCHAR* value) {
  if (key == nullptr || key[0] == 0) return false;
  ReadIniString(section, key, u"", value, kValueChars, file);
  return value[0] == 0;
}

bool FreeSizesNeedRepair(SettingsContext* context, const WCHAR* settingsFile, int count, int driverCount,
                         WCHAR* section, WCHAR* value) {
  if (count == 0 || (driverCount != 0 && driverCount != count)) return true;
  for (int n = 0; n < count; ++n) {
    FormatFreeSizeSectionName(section, n, context);
    for (uint16_t id = kFreeSizeRequiredFirst; id <= kFreeSizeRequiredLast; ++id) {
      if (HasEmptyKey(settingsFile, section, GetItemKeyName(context, id), value)) return true;
    }
  }
  return false;
}

bool StampsNeedRepair(SettingsContext* context, const WCHAR* settingsFile, int count, WCHAR* section,
                      WCHAR* value) {
  if (count <= 0) return true;
  const uint16_t* textFirst = kStampTextItems;
  const uint16_t* textLast = kStampTextItems + sizeof kStampTextItems / sizeof kStampTextItems[0];
  const uint16_t* imageFirst = kStampImageItems;
  const uint16_t* imageLast = kStampImageItems + sizeof kStampImageItems / sizeof kStampImageItems[0];
  for (int n = 0; n < count; ++n) {
    FormatStampSectionName(section, n, context);
    uint32_t kind =
        static_cast<uint32_t>(ReadIniInt(section, GetItemKeyName(context, kItemWmKind), 0, settingsFile));
    for (uint16_t id : kStampKeyItems) {
      if (Contains(textFirst, textLast, id) && kind != kStampKindText) continue;
      if (Contains(imageFirst, imageLast, id) && kind != kStampKindImage) continue;
      if (HasEmptyKey(settingsFile, section, GetItemKeyName(context, id), value)) return true;
    }
  }
  return false;
}

}  // namespace

bool RepairUserDataLists(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return false;
  ScopedMem memory(AllocZero((2 * kPathChars + kValueChars + 2 * kKeyChars) * sizeof(WCHAR)));
  if (memory.get() == nullptr) return false;
  auto* driverIni = static_cast<WCHAR*>(memory.get());
  WCHAR* settingsFile = driverIni + kPathChars;
  WCHAR* value = settingsFile + kPathChars;
  WCHAR* lang = value + kValueChars;
  WCHAR* section = lang + kKeyChars;
  CopyWideText(driverIni, kPathChars, GetDriverIniFilePath(context));
  CopyWideText(settingsFile, kPathChars, GetSettingsFilePath(context));
  CopyWideText(lang, kKeyChars, GetStampSectionName(context));
  if (IsEmpty(driverIni) || IsEmpty(settingsFile) || IsEmpty(GetPrinterName(context)) || IsEmpty(lang)) return false;

  int papers = GetFreeSizeCount(context);
  int driverPapers = ReadDriverFreeSizeCount(context);
  if (FreeSizesNeedRepair(context, settingsFile, papers, driverPapers, section, value)) {
    PushSettingsSnapshot(context);
    WriteFreeSizeCount(context, driverPapers);
    for (int n = 0; n < driverPapers; ++n) {
      FormatFreeSizeSectionName(section, n, context);
      LoadUserInfoSettings(context, section);
      SaveFreeSizeEntry(context, n);
    }
    PopSettingsSnapshot(context, 1);
  }

  // The stamps the settings file holds, as every reader counts them: a
  // count past its sections names stamps the repair would make up.
  int stamps = CountStampSections(settingsFile, ClampCount(ReadIniInt(lang, u"StampCount", 0, settingsFile), kStampLimit),
                                  context);
  // The driver's list is the stamps its ini holds: a count past its
  // sections would make stamps up from what the last one left.
  int driverStamps = CountStampSections(driverIni, ReadDriverStampCount(context), context);
  if (StampsNeedRepair(context, settingsFile, stamps, section, value)) {
    PushSettingsSnapshot(context);
    if (stamps < driverStamps) {
      stamps = driverStamps;
      WriteIniNumber(lang, u"StampCount", static_cast<uint32_t>(stamps), settingsFile);
    }
    // Each stamp is read before it is saved, and the sections go into the
    // settings file in one rewrite.
    IniTextBatch batch(context, settingsFile);
    for (int n = 0; n < stamps; ++n) {
      // The driver's stamp first (read from an empty stamp), so that what
      // the file lacks comes from the install defaults, never from the
      // stamp before.
      ReadStampEntryItems(driverIni, nullptr, n < driverStamps ? n : 0, context);
      LoadStampSection(context, FormatStampSectionName(section, n, context));
      SaveStampEntry(context, n);
    }
    batch.Commit();
    PopSettingsSnapshot(context, 1);
  }
  return true;
}

// ---- Model database.

namespace {

constexpr char16_t kModelDatabaseName[] = u"zandb.ini";
constexpr char16_t kModelsSection[] = u"Models";
constexpr uint32_t kModelNameChars = 33;
constexpr uint32_t kEntryChars = 260;

// The files and names the database operations share.
struct ModelDatabaseFiles {
  WCHAR driverIni[kPathChars];
  WCHAR installerIni[kPathChars];
  WCHAR database[kPathChars];
  WCHAR driverName[kPathChars];
  WCHAR section[kKeyChars];
  WCHAR loadDll[kEntryChars];
  WCHAR resDll[kEntryChars];
  WCHAR version[kEntryChars];
  WCHAR stored[kEntryChars];
};

// Fills the paths and the driver name: false when the model record names
// no model-data DLL or a path is unknown.
bool OpenModelDatabaseFiles(SettingsContext* context, ModelDatabaseFiles* files) {
  if (IsEmpty(ModelText(context->model, kModelDataDllName))) return false;
  CopyWideText(files->driverIni, kPathChars, GetDriverIniFilePath(context));
  CopyWideText(files->installerIni, kPathChars, GetDriverFolderFile(context));
  const WCHAR* driver = GetDriverName(context);
  CopyWideText(files->driverName, kPathChars, driver != nullptr ? driver : u"");
  if (!BuildSystemFolderPath(files->database, kPathChars, kModelDatabaseName)) files->database[0] = 0;
  return !IsEmpty(files->driverIni) && !IsEmpty(files->installerIni) && !IsEmpty(files->driverName) &&
         !IsEmpty(files->database);
}

// The model that a "Models" section lists for the driver, without its
// leading blanks, into the work area's model-name buffer: null when none.
const WCHAR* ReadListedModel(SettingsContext* context, ModelDatabaseFiles* files, const WCHAR* section) {
  WCHAR name[kModelNameChars + 1] = {};
  ReadIniString(section, files->driverName, u"", name, kModelNameChars + 1, files->driverIni);
  const WCHAR* model = SkipLeadingBlanks(name);
  WCHAR* kept = context->work->modelKey;
  CopyWideText(kept, sizeof context->work->modelKey / sizeof(WCHAR), model);
  return IsEmpty(kept) ? nullptr : kept;
}

// The installer's values of a model and its resource DLL (the driver ini's
// for a listed model, the model record's for this driver's).
void ReadInstallerValues(SettingsContext* context, ModelDatabaseFiles* files, const WCHAR* model, bool listed) {
  ReadIniString(model, u"LoadDll32", u"", files->loadDll, kEntryChars, files->installerIni);
  ReadIniString(model, u"Version32", u"", files->version, kEntryChars, files->installerIni);
  if (listed) {
    ReadIniString(model, u"ResDll", u"", files->resDll, kEntryChars, files->driverIni);
  } else {
    CopyWideText(files->resDll, kEntryChars, ModelText(context->model, kModelDataDllName));
  }
}

void WriteIfNotEmpty(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  if (!IsEmpty(value)) WriteIniString(section, key, value, file);
}

void WriteDatabaseEntry(ModelDatabaseFiles* files, const WCHAR* model) {
  WriteIfNotEmpty(model, u"LoadDll", files->loadDll, files->database);
  WriteIfNotEmpty(model, u"ResDll", files->resDll, files->database);
  WriteIfNotEmpty(model, u"Version", files->version, files->database);
}

// True when the database's entry of the model differs from the values
// read last (case ignored).
bool DatabaseEntryDiffers(ModelDatabaseFiles* files, const WCHAR* model) {
  const struct {
    const WCHAR* key;
    const WCHAR* expected;
  } keys[] = {{u"LoadDll", files->loadDll}, {u"ResDll", files->resDll}, {u"Version", files->version}};
  for (const auto& key : keys) {
    ReadIniString(model, key.key, u"", files->stored, kEntryChars, files->database);
    if (lstrcmpiW(files->stored, key.expected) != 0) return true;
  }
  return false;
}

template <typename Step>
int ForEachListedModel(SettingsContext* context, ModelDatabaseFiles* files, Step step) {
  // A step answers false when the models after it need no look.
  for (int n = 1;; ++n) {
    FormatNumberedSection(files->section, kModelsSection, n, u"");
    const WCHAR* model = ReadListedModel(context, files, files->section);
    if (model == nullptr) return n > 1 ? 1 : 0;
    if (!step(model)) return 1;
  }
}

// Runs `work` with the shared files: its answer, 0 when nothing may be
// done or memory runs out.
template <typename Work>
int WithModelDatabase(SettingsContext* context, Work work) {
  if (context == nullptr || context->work == nullptr) return 0;
  ScopedMem memory(AllocZero(sizeof(ModelDatabaseFiles)));
  if (memory.get() == nullptr) return 0;
  auto* files = static_cast<ModelDatabaseFiles*>(memory.get());
  if (!OpenModelDatabaseFiles(context, files)) return 0;
  return work(files);
}

int WriteListedModels(SettingsContext* context, ModelDatabaseFiles* files) {
  return ForEachListedModel(context, files, [&](const WCHAR* model) {
    ReadInstallerValues(context, files, model, true);
    WriteDatabaseEntry(files, model);
    return true;
  });
}

int UpdateDatabase(SettingsContext* context, ModelDatabaseFiles* files) {
  if (WriteListedModels(context, files) != 0) return 1;
  const WCHAR* model = ReadListedModel(context, files, kModelsSection);
  if (model == nullptr) return 0;
  ReadInstallerValues(context, files, model, false);
  WriteDatabaseEntry(files, model);
  return 1;
}

int RefreshDatabase(SettingsContext* context, ModelDatabaseFiles* files) {
  bool rewrite = false;
  int listed = ForEachListedModel(context, files, [&](const WCHAR* model) {
    ReadInstallerValues(context, files, model, false);
    rewrite = DatabaseEntryDiffers(files, model);
    // One rewrite brings every later model up to date as well.
    return !rewrite;
  });
  if (rewrite) UpdateDatabase(context, files);
  return listed;
}

}  // namespace

int WriteModelDatabaseEntry(SettingsContext* context) {
  return WithModelDatabase(context, [&](ModelDatabaseFiles* files) { return WriteListedModels(context, files); });
}

int UpdateModelDatabase(SettingsContext* context) {
  return WithModelDatabase(context, [&](ModelDatabaseFiles* files) { return UpdateDatabase(context, files); });
}

int RefreshModelDatabase(SettingsContext* context) {
  return WithModelDatabase(context, [&](ModelDatabaseFiles* files) { return RefreshDatabase(context, files); });
}

int CheckModelDatabase(SettingsContext* context) {
  return WithModelDatabase(context, [&](ModelDatabaseFiles* files) {
    if (RefreshDatabase(context, files) != 0) return 1;
    const WCHAR* model = ReadListedModel(context, files, kModelsSection);
    if (model == nullptr) return 0;
    ReadInstallerValues(context, files, model, false);
    if (DatabaseEntryDiffers(files, model)) UpdateDatabase(context, files);
    return 1;
  });
}

int ReadModelDatabaseEntry32(WCHAR* loadDll, uint32_t loadDllSize, WCHAR* version, uint32_t versionSize,
                             SettingsContext* context) {
  if (loadDll != nullptr && loadDllSize > 0) loadDll[0] = 0;
  if (version != nullptr && versionSize > 0) version[0] = 0;
  return WithModelDatabase(context, [&](ModelDatabaseFiles* files) {
    const WCHAR* model = ReadListedModel(context, files, kModelsSection);
    if (model == nullptr) return 0;
    if (loadDll != nullptr && loadDllSize > 0)
      ReadIniString(model, u"LoadDll32", u"", loadDll, loadDllSize, files->installerIni);
    if (version != nullptr && versionSize > 0)
      ReadIniString(model, u"Version32", u"", version, versionSize, files->installerIni);
    return 1;
  });
}

int ReadModelDatabaseEntry(WCHAR* loadDll, uint32_t loadDllSize, WCHAR* resDll, uint32_t resDllSize, WCHAR* version,
                           uint32_t versionSize, const WCHAR* database, SettingsContext* context) {
  const struct {
    WCHAR* buffer;
    uint32_t size;
    const WCHAR* key;
  } outs[] = {{loadDll, loadDllSize, u"LoadDll"}, {resDll, resDllSize, u"ResDll"}, {version, versionSize, u"Version"}};
  for (const auto& out : outs) {
    if (out.buffer != nullptr && out.size > 0) out.buffer[0] = 0;
  }
  return WithModelDatabase(context, [&](ModelDatabaseFiles* files) {
    const WCHAR* model = ReadListedModel(context, files, kModelsSection);
    if (model == nullptr) return 0;
    const WCHAR* file = IsEmpty(database) ? files->database : database;
    for (const auto& out : outs) {
      if (out.buffer != nullptr && out.size > 0) ReadIniString(model, out.key, u"", out.buffer, out.size, file);
    }
    return 1;
  });
}

const WCHAR* SkipLeadingBlanks(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  while (*text == u' ') ++text;
  return text;
}
