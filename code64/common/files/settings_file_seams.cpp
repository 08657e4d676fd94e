// Least behaviour of the operations whose own modules come later.
#include "files/settings_file_seams.h"

int ReadPrinterDataViaAccessor(HANDLE, const WCHAR*, DWORD*, BYTE*, DWORD, DWORD*, DWORD, void*) { return 0; }
