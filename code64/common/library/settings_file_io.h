// The library's forms of the settings-file read, header test and save:
// the whole operations around the section transfer of files/, with what
// they run above it (the version conversion of an older file, the locale
// defaults and settings merge after a plain read, the migration of a
// refused quality file, the write-back into the DEVMODE before a save).
// Callers below reach them through the table of replaceable operations
// (ReadSettingsFile, SaveSettingsFile, CheckSettingFileHeader).
#pragma once

#include <cstdint>

#include "win/types.h"

struct IniOutput;
struct SettingsContext;

// The library's own form of ReadSettingsFile, which the default table of
// replaceable operations holds; ReadSettingsFile runs the form in force.
int LibraryReadSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
// Item xdmAdjustMode (128) while a plain read applies the settings state:
// cleared from 1 and set back afterwards, or left as the file set it.
enum class AdjustModeInMerge { kCleared, kAsRead };
// ReadSettingsFile with xdmAdjustMode in the closing merge as `adjustMode`
// says.
int ReadSettingsFileWith(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context,
                         AdjustModeInMerge adjustMode);
// What a DLL's build of ReadSettingsFile changes in a plain read: item
// xdmAdjustMode in the closing merge, and a step run after the locale
// defaults, inside the global mutex, with the printer's own name in the
// context for the step (the name the read used stands in again after it).
struct ReadSettingsFileForm {
  AdjustModeInMerge adjustMode;
  void (*afterLocaleDefaults)(SettingsContext* context);
};
int ReadSettingsFileWithForm(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context,
                             const ReadSettingsFileForm& form);

// The write under the global mutex: flags as SaveSettingsFile passes them.
int SaveSettingsFileWorker(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
// The library's own form of SaveSettingsFile: the custom media types
// masked, the section named for a language or driver save, then the write.
int LibrarySaveSettingsFile(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);

// The library's own form of CheckSettingFileHeader.
int LibraryCheckSettingFileHeader(const WCHAR* path, const WCHAR* section, uint32_t flags, uint32_t messageSwitch,
                                  SettingsContext* context, const char* sectionText, const IniOutput* output,
                                  uint32_t textOffset, int sameMajor);
