// Install files of the interface DLL: the files the driver ini lists and
// the driver's default presets and quality sets, the package's printer
// information copied into the printer's settings ini, a renamed printer
// followed, the settings-file version check, and the install stamps by
// which a terminal-server printer tells whether a user's own copy of the
// printer data is current.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// Install types of a terminal-server printer for the current user, as
// ClassifyInstallStamp answers them.
constexpr uint16_t kInstallCurrent = 0;     // the user's copy is current
constexpr uint16_t kInstallNoUserIni = 1;   // the user has no settings ini yet
constexpr uint16_t kInstallUpgrade = 2;     // the shared upgrade is newer (or no stamp at all)
constexpr uint16_t kInstallReinstall = 3;   // reinstalled or changed by an administrator since
constexpr uint16_t kInstallNoUserTime = 4;  // the user's ini has no DrvInstTime, the shared one has

// DrvInstType of a stamp.
constexpr uint32_t kStampNewInstall = 1;
constexpr uint32_t kStampUpgrade = 2;
constexpr uint32_t kStampReinstall = 3;

// Folder modes of WriteInstallStamp: the working folder, the user's
// folder, the working folder with the first-install time.
constexpr int kStampWorkFolder = 0;
constexpr int kStampUserFolder = 1;
constexpr int kStampFirstInstall = 2;

// InstallDefaultFiles flag of the upgrades: existing user copies of the
// default presets and quality sets are not migrated.
constexpr uint32_t kInstallKeepUserCopies = 4096;

// Keys of the printer's section of its settings ini.
constexpr char16_t kDrvInstTimeKey[] = u"DrvInstTime";
constexpr char16_t kDrvFirstInstTimeKey[] = u"DrvFirstInstTime";
constexpr char16_t kDrvInstTypeKey[] = u"DrvInstType";
constexpr char16_t kDrvInstVersionKey[] = u"DrvInstVersion";
constexpr char16_t kKstVersionKey[] = u"KstVersion";

// 1 when the ini file's "KstVersion" (in the context's language section)
// is absent or of another major version than the driver's settings files,
// else 0 (also without a context or path). `missing`, when given, is set
// to 1 only when the version is absent, else 0. The second path is not
// read.
int CheckKstVersion(const WCHAR* iniPath, const WCHAR* unused, int* missing, SettingsContext* context);

// The default file lists, the files the driver ini lists ("Installfiles")
// and the default presets and quality sets of its "DefaultKst" file; the
// flags go to the preset and quality installs (kInstallKeepUserCopies on
// upgrades). 1; 0 only when its path buffers cannot be allocated.
int InstallDefaultFiles(SettingsContext* context, uint32_t flags);
// Installs each "Installfiles<n>" file of the driver ini's language
// section from the driver folder at its expanded target, replacing a
// different file. 1; 0 when memory runs out. Failed installs are not
// reported.
int CopyInstallFiles(const WCHAR* driverIni, const WCHAR* lang, SettingsContext* context);

// The package's printer information, user paper sizes and stamps (mode 0)
// or its KstVersion (mode 1) copied from the driver ini into the printer's
// settings ini of the working folder. 1; 0 when memory runs out.
int ImportPrinterInformation(HANDLE printer, void* reserved, int mode, SettingsContext* context);
int CopyPrinterInformation(HANDLE printer, void* reserved, int mode, SettingsContext* context);

// A printer renamed on its own machine followed: its bidi cache section
// copied to the new name (the old kept), its first-run and user-list
// state redone, the new name recorded in printer data. 1 when it recorded
// the printer, else 0 (a remote printer, a client's copy, nothing renamed).
int SaveClientInfo(SettingsContext* context);
// 1 when printer data "ClientName" reads a non-empty string, else 0.
int HasClientName(SettingsContext* context);

// Stamps the printer's settings ini (folder mode: kStampWorkFolder,
// kStampUserFolder or kStampFirstInstall) with the local time, the install
// type and the driver version, under the global mutex. 1 for a printer
// that is not a terminal-server printer (nothing written); else 1 when
// the stamp was written, 0 when the ini path cannot be built.
int WriteInstallStamp(HANDLE printer, uint32_t type, int folderMode);
// The current user's install type of a terminal-server printer (the
// kInstall... values) from the per-user and shared stamps, read under the
// global mutex; the section is the info's printer name. 1; 0 when memory
// runs out or an argument is missing.
int ClassifyInstallStamp(HANDLE printer, uint16_t* type, const PRINTER_INFO_2W* info);
// ClassifyInstallStamp with the printer's own PRINTER_INFO_2 (fetched and
// freed); 0 when it cannot be fetched.
int ReadInstallStampForPrinter(HANDLE printer, uint16_t* type);
