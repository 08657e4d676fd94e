/*
 * Reads, header-checks and saves printer settings files around the section transfer
 * (TransferSettingsItems, then TransferSettingsItemRange for the extension items). A read runs
 * under the global mutex. It may point the work area's printer name at the driver name, and for a
 * plain read it keeps the OS kind and sixteen special items first. After the transfer, a plain
 * read puts those items back, fixes up list entries and OS-kind fields, and merges through
 * applySettingsState. A save first loads the selected list entries into the items and the settings
 * image, then puts the image back. PrinterNameKeeper restores the printer name when each read or
 * save scope ends.
 */
#include "library/settings_file_io.h"

#include <cstring>
#include <string_view>

#include "admin/file_conditions.h"
#include "admin/locale_defaults.h"
#include "admin/settings_migration.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "context/library_mutex.h"
#include "context/library_ops.h"
#include "context/model.h"
#include "context/module_broadcast.h"
#include "devmode/devmode_writeback.h"
#include "description/description_query.h"
#include "devmode/settings_versions.h"
#include "files/context_queries.h"
#include "files/settings_file_items.h"
#include "files/settings_files.h"
#include "files/settings_lists.h"
#include "items/items.h"
#include "items/paper_values.h"
#include "items/settings_image.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_names.h"
#include "items/item_ids.h"
#include "items/text_convert.h"

namespace {

// Versions from which the conversion rules apply.
constexpr uint32_t kFirstConvertibleVersion = 300;
// The default that tells that the driver-name section has no version.
constexpr char16_t kNoDriverSection[] = u"*";

// Items a plain read must not change (with xdmOSKind).
constexpr uint16_t kFirstSpecialItem = 1201;
// Items 1201 through 1216, read before a plain read and written back after it.
constexpr int kSpecialItems = 16;
// The preset number item's value for no preset.
constexpr uint32_t kNoPreset = 255;
constexpr uint32_t kDmIcmMask = 0xFE7FFFFF;
constexpr uint32_t kDmMediaType = 0x2000000;
constexpr uint32_t kOSKind95 = 0;
constexpr uint32_t kOSKindNT4 = 1;
constexpr uint32_t kOSKind98 = 3;
constexpr uint32_t kApplyAfterFileRead = 0x10000008;
// Custom media types are kept out of a save unless this item is set.
constexpr uint16_t kItemHidden2Func21 = 468;

// True only for exactly kTransferRead; callers pass flags | kTransferRead, so flags of 0 count as
// plain too.
bool IsPlainRead(uint32_t flags) { return flags == kTransferRead; }

// Keeps the printer-name buffer of the work area and puts it back.
class PrinterNameKeeper {
 public:
  // Keeps the current name so that the destructor puts it back; any Replace lasts only for the
  // keeper's scope.
  explicit PrinterNameKeeper(SettingsContext* context) : context_(context) {
    CopyWideText(kept_, kPrinterNameChars, GetPrinterName(context));
  }
  ~PrinterNameKeeper() { Restore(); }
  void Restore() { CopyWideText(context_->work->printerName, kPrinterNameChars, kept_); }
  // The replacement is stored so that ReplaceAgain can put it back after a Restore.
  void Replace(const WCHAR* name) {
    CopyWideText(replacement_, kPrinterNameChars, name);
    replaced_ = true;
    ReplaceAgain();
  }
  // Puts the last replacement back after a Restore; nothing without one.
  void ReplaceAgain() {
    if (replaced_) CopyWideText(context_->work->printerName, kPrinterNameChars, replacement_);
  }

 private:
  SettingsContext* context_;
  WCHAR kept_[kPrinterNameChars];
  WCHAR replacement_[kPrinterNameChars] = {};
  bool replaced_ = false;
};

// The conversion rules of each minor version after the file's, run on the
// current settings before the file's items are read.
void ConvertFromFileVersion(SettingsContext* context, uint32_t fileVersion) {
  // Runs only when both versions are at least 300 and the file is an older minor version of the
  // model's own; a file of version 250, for example, is left unconverted.
  uint32_t own = ModelNumber(context->model, kModelPrivVersion);
  if (fileVersion >= kFirstConvertibleVersion && own >= kFirstConvertibleVersion &&
      CompareVersionNumbers(fileVersion, own) == kVersionOlderMinor) {
    RunDevmodeConversion(fileVersion, own, context);
  }
}

// The plain-read post-processing: list entries that arrived with the file,
// the OS-kind fix-ups and the validation of the whole image.
void FinishPlainRead(SettingsContext* context, uint32_t osKind, const uint32_t* specials,
                     const ReadSettingsFileForm& form, PrinterNameKeeper* names) {
  // The special items go back to their values from before the transfer, so the file cannot change
  // them.
  for (int k = 0; k < kSpecialItems; ++k) {
    SetItemValue(context, static_cast<uint16_t>(kFirstSpecialItem + k), specials[k]);
  }
  // A slot of -1 means none is selected; for the output slot the entry is saved before the free
  // size is stored from the edit items.
  int outputSlot = GetOutputUserPaperSlot(context);
  if (outputSlot != -1) {
    SaveFreeSizeEntry(context, outputSlot);
    GetLibraryOps()->storeFreeSizeFromEditItems(context, outputSlot);
  }
  int sourceSlot = GetSourceUserPaperSlot(context);
  if (sourceSlot != -1) {
    GetLibraryOps()->storeFreeSizeFromSourceEditItems(context, sourceSlot);
    CopyFreeSizeToEditItems(context, sourceSlot);
    SaveFreeSizeEntry(context, sourceSlot);
  }
  // A stamp number at or past the stored count is clamped to the count: stamp 7 with 5 stored
  // becomes 5, which is also written to kItemWmId.
  int32_t stamp = GetSelectedStampNumber(context);
  if (stamp != -1) {
    int count = CountStoredStamps(context);
    if (stamp >= count) {
      stamp = count;
      SetItemValue(context, kItemWmId, static_cast<uint32_t>(stamp));
    }
    SaveStampEntry(context, stamp);
  }
  // Only for OS kinds 0 and 1: the ICM method and intent become 1, colour matching becomes 0, and
  // the ICM options go back to their defaults.
  if (osKind == kOSKind95 || osKind == kOSKindNT4) {
    SetItemValue(context, kItemIcmMethod, 1);
    SetItemValue(context, kItemIcmIntent, 1);
    SetItemValue(context, kItemFields, GetItemValue(context, kItemFields) & kDmIcmMask);
    SetItemValue(context, kItemColorMatching, 0);
    SetOptionById(context, kItemIcmType, static_cast<uint32_t>(GetItemDefault(kItemIcmType, context)));
    SetOptionById(context, kItemXdmIcmIntent, static_cast<uint32_t>(GetItemDefault(kItemXdmIcmIntent, context)));
  }
  uint32_t fields = static_cast<uint32_t>(GetItemValue(context, kItemFields));
  // The media-type field bit is set for kinds 0 and 3 and cleared for every other kind, including
  // 1.
  fields = (osKind == kOSKind95 || osKind == kOSKind98) ? (fields | kDmMediaType) : (fields & ~kDmMediaType);
  SetItemValue(context, kItemFields, fields);
  SetItemValue(context, kItemOSKind, osKind);
  int32_t macro = GetUserMacroIndex(context);
  if (macro != -1) SaveQualityByIndex(context, macro);
  SetItemValue(context, kItemPresetNo, kNoPreset);
  // UI mode change, when 1, is held at 0 through the merge and the broadcast, then set back last.
  bool uiModeChange = GetItemValue(context, kItemUIModeChange) == 1;
  if (uiModeChange) SetItemValue(context, kItemUIModeChange, 0);
  SetLocaleDefaults(context);
  // The step sees the printer's kept name; the name the read used stands in again afterwards.
  if (form.afterLocaleDefaults != nullptr) {
    names->Restore();
    form.afterLocaleDefaults(context);
    names->ReplaceAgain();
  }
  // Only the kCleared form with xdmAdjustMode at 1 clears it for the merge; kAsRead leaves the
  // file's value in place.
  bool adjust = form.adjustMode == AdjustModeInMerge::kCleared && GetItemValue(context, kItemAdjustMode) == 1;
  if (adjust) SetItemValue(context, kItemAdjustMode, 0);
  // The merge runs with no incoming DEVMODE, on the items as read.
  GetLibraryOps()->applySettingsState(context, nullptr, kApplyAfterFileRead);
  if (adjust) SetItemValue(context, kItemAdjustMode, 1);
  BroadcastModuleNotify(context, kNotifySettingsLoaded, nullptr);
  if (uiModeChange) SetItemValue(context, kItemUIModeChange, 1);
}

}  // namespace

// Returns 1 when the file may be used or the header was written, and 0 for a null context, a
// missing header key or a mismatch.
int LibraryCheckSettingFileHeader(const WCHAR* path, const WCHAR* section, uint32_t flags, uint32_t /*messageSwitch*/,
                                  SettingsContext* context, const char* sectionText, const IniOutput* output,
                                  uint32_t textOffset, int sameMajor) {
  if (context == nullptr) return 0;
  bool reading = (flags & kTransferRead) != 0;
  bool writing = (flags & kTransferWrite) != 0;
  bool migration = (flags & kTransferMigration) != 0;
  // Stamp and user-paper files check only the version. When it is present, the conversion runs,
  // and the answer is 1 either way.
  if ((flags & (kTransferStamp | kTransferUserPaper)) != 0) {
    if (!reading || migration) {
      if (writing) return WriteSettingsFileHeader(path, output, context, section, textOffset, 1);
      return 1;
    }
    int version = ReadSettingsHeaderValue(path, section, sectionText, textOffset, kSettingsKeyVersion);
    if (version != kSettingsHeaderAbsent) ConvertFromFileVersion(context, static_cast<uint32_t>(version));
    return 1;
  }
  // Source-paper and printer-config transfers pass without any header work.
  if ((flags & (kTransferSourcePaper | kTransferPrinterConfig)) != 0) return 1;
  if (!reading || migration) {
    if (writing) return WriteSettingsFileHeader(path, output, context, section, textOffset, 0);
    return 1;
  }
  int version = ReadSettingsHeaderValue(path, section, sectionText, textOffset, kSettingsKeyVersion);
  int machine = ReadSettingsHeaderValue(path, section, sectionText, textOffset, kSettingsKeyMachine);
  int language = ReadSettingsHeaderValue(path, section, sectionText, textOffset, kSettingsKeyLanguage);
  // Version, machine code and language must all be present, and the machine and language must
  // match the model code and the language item.
  if (version == kSettingsHeaderAbsent || machine == kSettingsHeaderAbsent || language == kSettingsHeaderAbsent) return 0;
  if (static_cast<uint32_t>(machine) != ModelNumber(context->model, kModelCode)) return 0;
  if (static_cast<uint32_t>(language) != GetItemValue(context, kItemLanguageId)) return 0;
  uint32_t own = ModelNumber(context->model, kModelSettingsFileVersion);
  // With sameMajor the file only has to share the major version; otherwise it must equal the
  // model's settings-file version exactly.
  bool versionMatches = sameMajor ? IsSameMajorVersion(static_cast<uint32_t>(version), own) != 0
                                  : static_cast<uint32_t>(version) == own;
  if (!versionMatches) return 0;
  ConvertFromFileVersion(context, static_cast<uint32_t>(version));
  return 1;
}

int LibraryReadSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  return ReadSettingsFileWith(printer, path, flags, context, AdjustModeInMerge::kCleared);
}

int ReadSettingsFileWith(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context,
                         AdjustModeInMerge adjustMode) {
  return ReadSettingsFileWithForm(printer, path, flags, context, ReadSettingsFileForm{adjustMode, nullptr});
}

int ReadSettingsFileWithForm(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context,
                             const ReadSettingsFileForm& form) {
  if (context == nullptr || context->work == nullptr) return 0;
  // A path without a drive letter is refused before the mutex is taken or any item changes.
  if (!HasDriveLetter(path)) {
    // Refused before anything is read or changed.
    SetSettingFileStatus(context, kSettingFileNotOpened);
    return 0;
  }
  ScopedGlobalMutex mutex(context);
  // A failed mutex returns 0 without setting a file status.
  if (mutex.failed()) return 0;
  PrinterNameKeeper names(context);
  // Plain here means no bits other than read and program.
  bool plain = (flags & ~(kTransferRead | kTransferProgram)) == 0;
  if (plain || (flags & kTransferDriverSection) != 0) {
    WCHAR version[kSettingsNameChars] = {};
    const WCHAR* driver = GetDriverName(context);
    if (driver != nullptr) {
      // The version key is read from the driver-name section with "*" as its default; any other
      // answer means the section exists, so the driver name becomes the printer name for the read.
      ReadIniString(driver, kSettingsKeyVersion, kNoDriverSection, version, kSettingsNameChars, path);
      if (std::u16string_view(version) != kNoDriverSection) names.Replace(driver);
    }
  }
  uint32_t osKind = 0;
  uint32_t specials[kSpecialItems] = {};
  bool plainRead = IsPlainRead(flags | kTransferRead);
  if (plainRead) {
    osKind = static_cast<uint32_t>(GetItemValue(context, kItemOSKind));
    for (int k = 0; k < kSpecialItems; ++k) {
      specials[k] = static_cast<uint32_t>(GetItemValue(context, static_cast<uint16_t>(kFirstSpecialItem + k)));
    }
  }
  int result = TransferSettingsItems(printer, path, flags | kTransferRead, context);
  uint32_t status = GetSettingFileStatus(context);
  // The extension items come only from a file whose header matched.
  int rangeResult = 1;
  // The extension range is read only when the transfer reported kSettingFileDone, that is, when
  // the header matched.
  if (status == kSettingFileDone) {
    // A plain read takes the authentication items only when the bidi flag
    // allows it, which the rewrite of the flag tells.
    int readAuth = (flags | kTransferRead) == kTransferRead ? RewriteBidiFlag(context) : 1;
    rangeResult = TransferSettingsItemRange(path, flags | kTransferRead, context, kFirstExtensionItem,
                                            kLastExtensionItem, readAuth != 0 ? 1 : 0);
  }
  if (result == 1) {
    // A failed extension-range read fails the whole read.
    if (rangeResult == 0) {
      result = 0;
    } else if (status == kSettingFileReadFailed && (flags & kTransferQuality) != 0) {
      WCHAR shipped[MAX_PATH];
      if (BuildQualityFilePath(shipped, path, context)) MigrateSettingsFile(path, shipped, kTransferQuality, context);
      result = 1;
    }
  }
  // A locked file skips all of the post-processing.
  if (plainRead && status != kSettingFileLocked) FinishPlainRead(context, osKind, specials, form, &names);
  // The status from the transfer is written back after the post-processing, so the caller sees it.
  SetSettingFileStatus(context, status);
  return result;
}

// Returns 1 only when both the item transfer and the extension-range transfer succeed.
int SaveSettingsFileWorker(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  ScopedGlobalMutex mutex(context);
  if (mutex.failed()) return 0;
  // A plain or preset save loads the selected list entries into the items
  // so that the file carries them whole; the image is put back afterwards.
  bool withEntries = (flags & ~(kTransferWrite | kTransferPreset | kTransferProgram)) == 0;
  BYTE* image = GetSettingsImage(context);
  size_t size = GetSettingsImageSize();
  ScopedMem scratch(withEntries ? AllocZero(size) : nullptr);
  if (withEntries) {
    // A failed allocation or a missing image ends the save before any change; ScopedMem frees the
    // scratch copy.
    if (scratch.get() == nullptr || image == nullptr) return 0;
    std::memcpy(scratch.get(), image, size);
    int sourceSlot = GetSourceUserPaperSlot(context);
    if (sourceSlot != -1) LoadSourceFreeSizeEntry(context, sourceSlot);
    int outputSlot = GetOutputUserPaperSlot(context);
    if (outputSlot != -1) LoadFreeSizeEntry(context, outputSlot);
    int32_t stamp = GetSelectedStampNumber(context);
    if (stamp != -1) LoadStampEntry(context, stamp);
    int32_t macro = GetUserMacroIndex(context);
    if (macro != -1) LoadQualityByIndex(context, macro);
    QueryHookFlag(context);
    UpdateDevmodeFromItems(image, context, 0);
  }
  int items = TransferSettingsItems(printer, path, flags | kTransferWrite, context);
  // The extension range is written only after a successful item transfer.
  int range = items == 1 ? TransferSettingsItemRange(path, flags | kTransferWrite, context, kFirstExtensionItem,
                                                     kLastExtensionItem, 1)
                         : 0;
  // The image goes back to its pre-save copy whether or not the write succeeded.
  if (scratch.get() != nullptr) std::memcpy(image, scratch.get(), size);
  return items == 1 && range == 1 ? 1 : 0;
}

int LibrarySaveSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  // Custom media types are masked only when flags are 0 or name a language section, and item 468
  // is 0.
  bool masked = HasCustomMedia(context) != 0 && (flags == 0 || (flags & kTransferLanguageSection) != 0) &&
                GetItemValue(context, kItemHidden2Func21) == 0;
  CustomMediaMask mask = {};
  if (masked) MaskCustomMediaTypes(context, &mask);
  int result = 0;
  {
    PrinterNameKeeper names(context);
    // The language-section bit names the section and is stripped before the worker; a plain write
    // names the driver section instead.
    if ((flags & kTransferLanguageSection) != 0) {
      names.Replace(GetKsdSectionName(context));
      flags &= ~kTransferLanguageSection;
    } else if ((flags & ~(kTransferWrite | kTransferProgram)) == 0) {
      names.Replace(GetDriverName(context));
    }
    // The keeper scope ends here, so the printer name is restored before the media types are
    // unmasked.
    result = SaveSettingsFileWorker(printer, path, flags, context);
  }
  if (masked) RestoreCustomMediaTypes(context, &mask);
  return result;
}
