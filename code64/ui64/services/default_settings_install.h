// Default settings files from the install: the default settings file
// (kst) that TPLX.ini names for a printer, or the batch settings file
// (ksb) that the driver ini names for every printer of the driver, becomes
// the printer's defaults together with the presets, quality sets, user
// paper sizes and stamps it lists; and the one-time rebuild of the preset
// list after a package install, with this DLL's form of the list refresh,
// which asks before it drops a preset the user may still want.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The most entries of a preset or quality list.
constexpr int kMostListEntries = 65534;
// The mark of a package install in the printer's section of its settings
// ini: "1" once the install ini's section was applied.
constexpr char16_t kPackInstallDoneKey[] = u"PackInstallDone";

// Flags of InstallDefaultQualityFiles (the same bits go to the preset
// installation): start the printer's list afresh and add each file;
// install each file from the driver folder; with the first, migrate the
// user copy; delete the user copy afterwards; retry a failed install once,
// install a missing user copy and record DrvInstQualityDone; leave an
// existing user copy unmigrated.
constexpr uint32_t kQualityInstallAdd = 0x1;
constexpr uint32_t kQualityInstallCopy = 0x2;
constexpr uint32_t kQualityInstallMigrate = 0x10;
constexpr uint32_t kQualityInstallDeleteCopy = 0x20;
constexpr uint32_t kQualityInstallRun = 0x100;
constexpr uint32_t kQualityInstallKeepCopy = 0x1000;

// Message id of the UI resource DLL.
constexpr uint16_t kMessageDropPresets = 10017;

// Applies the default settings file that the printer's TPLX.ini section
// names (or, on a terminal-server printer initialised again, the one its
// settings ini names): its settings with the user and authentication
// values the install ini gave kept, its presets and quality sets, user
// paper sizes and stamps; the job-control values are sent and DrvInstSet
// recorded. Whenever a file was named the instruction is consumed
// (BatchInstallDone = 1, DefaultKstName written, DefaultKst deleted). 1
// when a file was applied; 0 otherwise, the settings as before when its
// presets or quality sets failed.
int ApplyDefaultSettingsFiles(uint32_t mode, SettingsContext* context, int repeated);
// Applies the driver ini's batch settings file: its presets and quality
// sets, BatchInstallDone and xdmBatchInst (1 or 0 by the result); then
// DefaultKstName and BatchInstallDone are deleted from the printer's
// TPLX.ini section. 1.
int ApplyDefaultKstFile(uint32_t mode, int eventMode, SettingsContext* context);
// Reads a default settings file into the settings with its printer
// configuration, and sets the present-UI-mode flag from xdmUIModeChange. 1.
int ApplyInstallSettingsFile(const WCHAR* file, const WCHAR* lang, SettingsContext* context);
// The printer configuration of the file, then its default presets and
// quality files added (flag 0x1 with the caller's flags): 1 when both were
// installed.
int InstallDefaultPresetAndQualityFiles(const WCHAR* file, const WCHAR* lang, uint32_t flags,
                                        SettingsContext* context);
// Installs the quality files the file lists (NumDefqualityfiles,
// Defqualityfiles<n>) under the flags above. 1 on success or when the
// file lists none; 0 when memory runs out, the settings ini's path is not
// absolute or a copy fails.
int InstallDefaultQualityFiles(const WCHAR* file, const WCHAR* lang, uint32_t flags, SettingsContext* context);
// The file's user paper sizes ("FreeSize<n><lang>") become the printer's,
// and its stamps ("Stamp<n><lang>") the printer's, the stamp choice kept.
// 1.
int ReplaceFreeSizeList(const WCHAR* file, const WCHAR* lang, SettingsContext* context);
int ReplaceStampList(const WCHAR* file, const WCHAR* lang, SettingsContext* context);
// The five user-paper entry items (936-940), cleared first, read from a
// section of the file: the read's answer.
int ReadListEntryItems(const WCHAR* file, const WCHAR* lang, const WCHAR* section, SettingsContext* context);
// Reads the printer configuration items of the file's language section;
// with flag 8 the logging items 10001-10003 are left alone. 1 when every
// item could be read.
int ReadPrinterConfigForInstall(const WCHAR* file, uint32_t flags, SettingsContext* context);
// 1 when the name has a base name and an extension of 1 to 3 characters
// and the file exists; the batch test also wants the extension "ksb" (any
// case).
int IsUsableSettingsFileName(const WCHAR* name);
int IsBatchSettingsFile(const WCHAR* name);
// This DLL's form of the preset-list refresh: the library's, except that
// with a non-zero low byte of `confirm` the user is asked (message 10017,
// OK and Cancel) before an entry is dropped; Cancel leaves the list as it
// was and answers 0.
int InterfaceRefreshPresetList(SettingsContext* context, uint32_t confirm);
