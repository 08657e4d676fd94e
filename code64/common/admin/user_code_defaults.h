// The user-code defaults of the working-folder ini file ZT00C170.ini.
#pragma once

struct SettingsContext;

// The first-run and user-code ini of the working folder, one section per
// printer, and its section of the user code used last on this machine.
constexpr char16_t kFirstRunIniName[] = u"ZT00C170.ini";
constexpr char16_t kLastUserCodeSection[] = u"ZANTO UserCode";

// Fills xdmLogCodeUse, xdmLogCode, xdmDllLogCode and xdmUserCodeFIX from
// the printer's section of ZT00C170.ini in the working folder, seeding the
// section (and the file) when the printer has no entry yet: 1, or 0 when
// the buffers cannot be allocated or the file's path cannot be built
// (then nothing is read or written).
int LoadUserCodeDefaults(SettingsContext* context);
