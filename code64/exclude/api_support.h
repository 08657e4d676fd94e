// Small routines shared by the TPLXDrv requests and their handlers: the
// driver-ini switches, the printer of a request, availability of items and
// options, names, paths and files, settings snapshots and the model's
// constant tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// ---- Driver ini.

// The path of the printer's driver ini: the model's driver-ini name when
// its second character is ":", else the printer's driver folder and that
// name. False with the buffer empty when the driver folder cannot be found
// (the readers then answer the key's default).
bool BuildApiDriverIniPath(HANDLE printer, WCHAR* buffer, uint32_t size);
// [TPLXAPI] TPLXAPIVer of the printer's driver ini; -1 when absent, when
// the printer cannot be opened or its driver folder found.
int32_t ReadApiVersion(const WCHAR* printerName);
// An integer of the driver ini of the request's printer; 0 when absent.
int32_t ReadDriverIniInt(HANDLE printer, const WCHAR* section, const WCHAR* key);
