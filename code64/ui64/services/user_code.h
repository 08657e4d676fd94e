// The user-code settings of the interface DLL: taken from the printer's
// data when the printer is set up for a server's user codes, else from
// the working folder's user-code ini (the library's LoadUserCodeDefaults).
#pragma once

#include "win/types.h"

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

// Modes of WriteUserCodeState.
constexpr int kUserCodeStateReset = 0;
constexpr int kUserCodeStateRecord = 1;
constexpr int kUserCodeStateClear = 2;

// Records the user-code state in the context's printer section of
// ZT00C170.ini in the working folder (the printer-name argument is not
// read). Mode 2 writes UserCode and UserCodeFIX "0" and answers 1. Modes 0
// and 1 write "1", "1" and the code when xdmLogCodeUse is on and
// xdmLogCode is not empty, mode 1 also the code as "MRUUserCode" of
// section "ZANTO UserCode", and answer 1; otherwise 0. Mode 0 first writes
// "0", "0" and an empty code. 0 also when memory runs out or the file's
// path cannot be built (nothing written), and for any other mode.
int WriteUserCodeState(const WCHAR* printerName, int mode, SettingsContext* context);
