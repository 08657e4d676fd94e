// Stand-in Windows layer: last error, handles, memory, time,
// synchronisation and system information.
#pragma once

#include "types.h"

// Thread last-error code.
WINBASEAPI DWORD WINAPI GetLastError();
WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode);

// Closes any kernel handle (file, mapping, mutex, find, process, token).
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);
WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
