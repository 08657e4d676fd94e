// The binding record of the print server's synchronisation DLL, which the
// interface DLL fills for one synchronisation, and the reader of the
// server's printer data through it. The record's layout lives here because
// the stored items read the server's printer data through it.
#pragma once

#include <cstdint>

#include "win/kernel.h"
#include "win/types.h"

// Entries of the synchronisation DLL; every one except ZMGetServerType
// answers 0 for success. ZMGetServerType answers the server type in its
// low byte.
typedef uint32_t (*ZMGetServerTypeProc)(const WCHAR* printer, uint32_t nameBytes, uint32_t textBytes,
                                        WCHAR* serverPrinterName, char* serverText);
typedef int32_t (*ZMSaveInformationClearProc)(const WCHAR* printer, uint32_t type);
typedef int32_t (*ZMPrintConfigConnectProc)(uint32_t type, uint64_t* connection, BYTE* block);
typedef int32_t (*ZMPrintConfigConnectExProc)(uint32_t type, uint64_t* connection, BYTE* block,
                                              const char* serverText, uint32_t* result);
typedef int32_t (*ZMPrintConfigDisConnectProc)(uint64_t connection, BYTE* block, uint32_t type);
typedef int32_t (*ZMClientOSTypeProc)(uint64_t connection, uint32_t type, OSVERSIONINFOW* version);
typedef int32_t (*ZMRegFileGetSizeProc)(uint64_t connection, uint32_t type, const char* source, uint32_t one,
                                        const char* serverPrinterName, uint32_t* size);
typedef int32_t (*ZMRegFileGetDataProc)(uint64_t connection, uint32_t type, const char* source, uint32_t one,
                                        const char* serverPrinterName, uint32_t size, BYTE* buffer);
typedef int32_t (*ZMGetDataFileProc)(uint64_t connection, uint32_t type, const char* source,
                                     const char* destination, uint32_t zero1, uint32_t zero2, uint32_t size);
typedef int32_t (*ZMGetPrinterDataSizeProc)(uint64_t connection, uint32_t type, const char* serverPrinterName,
                                            const char* key, const char* value, uint32_t* size);
typedef int32_t (*ZMGetPrinterDataProc)(uint64_t connection, uint32_t type, const char* serverPrinterName,
                                        const char* key, const char* value, uint32_t size, BYTE* buffer);
typedef int32_t (*ZMDevmodeSizeProc)(uint64_t connection, uint32_t type, const char* serverPrinterName,
                                     uint32_t* size);
typedef int32_t (*ZMDevmodeProc)(uint64_t connection, uint32_t type, const char* serverPrinterName, uint32_t size,
                                 BYTE* devmode);
typedef int32_t (*ZMSetDevmodeProc)(uint32_t type, const WCHAR* printer, const WCHAR* dllPath, const char* entry,
                                    uint32_t zero1, uint32_t zero2);
typedef int32_t (*ZMSaveDevmodeClearProc)(uint32_t type, const WCHAR* printer);

// Characters of the record's paths and names, and bytes of its blocks.
constexpr uint32_t kServerSyncPathChars = 260;
constexpr uint32_t kServerSyncTextBytes = 512;
constexpr uint32_t kServerSyncBlockBytes = 514;

// One synchronisation's binding: allocated zero-filled by its caller,
// filled by the binder and the calls, freed when the synchronisation ends.
struct ServerSyncRecord {
  ZMRegFileGetSizeProc regFileGetSize;
  ZMRegFileGetDataProc regFileGetData;
  ZMGetPrinterDataProc getPrinterData;
  ZMGetPrinterDataSizeProc getPrinterDataSize;
  ZMDevmodeProc devmode;
  ZMDevmodeSizeProc devmodeSize;
  ZMSetDevmodeProc setDevmode;
  ZMSaveDevmodeClearProc saveDevmodeClear;
  ZMGetDataFileProc getDataFile;
  ZMPrintConfigDisConnectProc disconnect;
  ZMPrintConfigConnectProc connect;
  ZMPrintConfigConnectExProc connectEx;
  ZMSaveInformationClearProc saveInformationClear;
  ZMClientOSTypeProc clientOsType;
  ZMGetServerTypeProc getServerType;
  HMODULE module;
  uint8_t serverType;
  // The printer's name on the server, the section of the printer in the
  // server's files; and the same in 8-bit text.
  WCHAR serverPrinterName[kServerSyncPathChars];
  char serverPrinterNameAnsi[kServerSyncPathChars];
  char serverText[kServerSyncTextBytes];
  BYTE connectionBlock[kServerSyncBlockBytes];
  uint64_t connection;
  OSVERSIONINFOW serverOsVersion;
  // Source and destination of a file copy; key and value name of a
  // printer-data read.
  char pathA[kServerSyncPathChars];
  char pathB[kServerSyncPathChars];
  WCHAR workPath1[kServerSyncPathChars];
  WCHAR workPath2[kServerSyncPathChars];
};

// Reads the printer-data value `valueName` of the print server through the
// binding `accessor` (a ServerSyncRecord): when the server answers exactly
// `size` bytes, they are stored in the local printer's data under the same
// name with `wantedType`, and the type, the bytes and their count go to the
// outputs that are not null: 1. Otherwise 0, and nothing is stored.
int ReadPrinterDataViaAccessor(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* buffer, DWORD size,
                               DWORD* needed, DWORD wantedType, void* accessor);
