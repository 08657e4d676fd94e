// The Windows version and platform the driver runs on. Every folder asks
// them (the image sizes on every access); the answers that never change in
// a process are computed once.
#pragma once

#include "win/kernel.h"
#include "win/types.h"

// GetVersionExW into an OSVERSIONINFOW whose size field it sets; TRUE
// when the query worked.
BOOL GetOsVersion(OSVERSIONINFOW* info);
// 1 for Windows major version 5 or later; asked once per process, a failed
// query counting as older.
int IsNt5OrLater();
// 1 for major 6 and later, and for 5.2 and other later 5.x releases whose
// product type is not a workstation; 0 for major 4 or below, 5.0 and 5.1.
int IsServer2003OrLater();
// 1 for a major version above 5.
int IsVistaOrLater();
// 1 on the Windows 9x platform; asked once per process.
int IsWin9x();
// 1 on the Windows 9x platform with a non-zero minor version.
int IsWin98OrLater9x();

// Forgets the per-process version and platform answers, as a fresh process
// would start (ResetSystemQueryAnswers calls it).
void ResetOsVersionAnswers();
