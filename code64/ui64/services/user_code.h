// The user-code settings of the interface DLL: taken from the printer's
// data when the printer is set up for a server's user codes, else from
// the working folder's user-code ini (the library's LoadUserCodeDefaults).
#pragma once

struct SettingsContext;

// Printer-data values of a printer set up for a server's user codes.
constexpr char16_t kServerUseValue[] = u"ServerUse";
constexpr char16_t kUserCodeUseValue[] = u"UserCodeUse";
constexpr char16_t kUserCodeValue[] = u"UserCode";
// Bytes of the 8-bit user code in printer data.
constexpr unsigned kUserCodeValueBytes = 9;

// Fills xdmLogCodeUse and xdmLogCode: when the printer data's ServerUse
// byte is not 0, from its UserCodeUse byte and UserCode text; otherwise
// from ZT00C170.ini (LoadUserCodeDefaults, which also fills xdmDllLogCode
// and xdmUserCodeFIX). 1 when settings were read; 0 for a printer that is
// a connection to a print server, which keeps its server's user codes.
int ReadUserCodeSettings(SettingsContext* context);
