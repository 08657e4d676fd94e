// The system install ini TPLX.ini, in which an administrator leaves
// install instructions per printer (a section named after the printer),
// and its marks. Here: the file's place and the DrvInstSet mark, which
// says that install values must still be handed to the job-control DLL at
// the next open of the printer.
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr char16_t kDrvInstSetKey[] = u"DrvInstSet";

// "TPLX.ini".
const WCHAR* GetSystemIniName();
// The system folder, a backslash and "TPLX.ini" into `buffer` of `size`
// characters; nothing is written when the buffer is null or holds fewer
// than 260 characters, and the buffer is empty when the system folder
// cannot be read.
void BuildSystemIniPath(WCHAR* buffer, uint32_t size);
// 1 when the section's DrvInstSet reads neither 0 nor absent, else 0.
int IsDrvInstSet(const WCHAR* iniPath, const WCHAR* section);
// Writes DrvInstSet of the section as decimal text: the ini write's
// answer.
int SetDrvInstSet(const WCHAR* iniPath, const WCHAR* section, uint32_t value);
