// The process-wide versions of the TPLXDrv interface: the current version
// that selects every id limit, the version a printer's driver ini
// declares, and the last-error code of a handle that only recent clients
// see.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The current API version (3 at load).
int32_t GetApiVersion();
// The requested (declared) API version (19 at load).
int32_t GetRequestedApiVersion();
// Sets both versions at once (load state, tests).
void SetApiVersions(int32_t current, int32_t requested);

// Reads the declared version of the printer (-1 becomes 3, above 19 is 19),
// stores it as the requested version and, when 3 or lower, as the current
// version too; returns it. 0 for a null or empty name, nothing changed.
int32_t CheckApiVersion(const char* printerName);
// Flag 0: 0, nothing changed. Otherwise the current version becomes the
// requested one, lowered to the client's when that is smaller; 1.
int32_t InitClientVersion(int32_t flag, int32_t clientVersion);

// Stores `code` as the handle's last error: 1, or 0 for a null context,
// one without ApiState or while the current version is below 9.
int SetApiLastError(SettingsContext* context, int32_t code);
// The stored last error, or -1 as SetApiLastError refuses.
int32_t GetApiLastError(SettingsContext* context);
