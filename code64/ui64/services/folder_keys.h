// The folder keys of the install ini files: the working folder named for
// every printer of the machine (the registry) and for the clients of a
// printer (its printer data), and the spool folder of a printer or of the
// machine. Each key is applied once and deleted, with the ini file's
// last-write time kept. The driver events apply the driver ini first and
// TPLX.ini second, so that a value in TPLX.ini wins.
#pragma once

#include "win/types.h"

struct SettingsContext;

// Keys of a printer section of the install ini files.
constexpr char16_t kTplxDirectoryKey[] = u"TPLXDirectory";
constexpr char16_t kTplxDirectoryClientKey[] = u"TPLXDirectoryClient";
constexpr char16_t kSpoolDirectoryKey[] = u"SpoolDirectory";
constexpr char16_t kSpoolDirectoryAllKey[] = u"SpoolDirectoryAll";
// The printer-data and registry value of the spool folder.
constexpr char16_t kSpoolDirectoryValue[] = u"SpoolDirectory";

// SpoolDirectory and SpoolDirectoryAll of the section: an existing folder
// (a leading %SYSTEMDRIVE% becomes the Windows folder's drive) becomes the
// printer data SpoolDirectory, or with SpoolDirectoryAll "ON" the
// machine's registry value; an empty folder with "ON" empties the registry
// value. Both keys are deleted. 1; 0 when memory runs out.
int ApplySpoolDirectoryKeys(const WCHAR* iniPath, const WCHAR* section, SettingsContext* context);
// TPLXDirectory and TPLXDirectoryClient of the section: an existing folder
// (a leading %SYSTEMDRIVE% or %SYSTEMROOT% expanded) with "_tplx" below it
// becomes the registry value _TPLXDirectory (an empty one empties it);
// on the printer's own machine a TPLXDirectoryClient folder is stored as
// the printer data _TPLXDirectoryClient, terminated. Both keys are
// deleted. 1; 0 when memory runs out.
int ApplyDriverDirectoryKeys(HANDLE printer, const WCHAR* section, const WCHAR* iniPath);
// ApplyDriverDirectoryKeys on the driver ini of the printer's driver
// folder, and on TPLX.ini of the system folder: its answer, and 1 when
// memory runs out.
int ApplyDriverFolderInstallIni(HANDLE printer, const WCHAR* section, SettingsContext* context);
int ApplySystemFolderInstallIni(HANDLE printer, const WCHAR* section);
