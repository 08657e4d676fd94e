// The process-wide state of the TPLXDrv interface (ApiGlobals): the
// current version that selects every id limit, the version a printer's
// driver ini declares, the per-version id limits, the implemented-id
// templates and the bitmaps of enabled capability and status ids; and the
// last-error code of a handle that only recent clients see.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// A closed range of interface ids.
struct IdRange {
  uint32_t first;
  uint32_t last;
};
// Whether `id` lies in one of the ranges.
template <size_t N>
bool IsIdInRanges(const IdRange (&ranges)[N], uint32_t id) {
  for (const IdRange& range : ranges) {
    if (id >= range.first && id <= range.last) return true;
  }
  return false;
}

// Kinds of the id lookups: capability or status ids; basic or extended
// limits.
constexpr int kApiKindCaps = 0;
constexpr int kApiKindStatus = 1;
constexpr int kApiLimitBasic = 0;
constexpr int kApiLimitExtended = 1;

// First extended id of both id ranges; ids of the bitmaps run 1 to 512.
constexpr uint32_t kApiExtendedFirstId = 257;
constexpr uint32_t kApiBitmapIds = 512;
constexpr uint32_t kApiBitmapBytes = 64;
// Last basic and last extended capability and status id that has a row
// of its table.
constexpr uint32_t kCapsMainLastId = 144;
constexpr uint32_t kCapsLastId = 282;
constexpr uint32_t kStatusMainLastId = 80;
constexpr uint32_t kStatusLastId = 269;
// Number of extra capability rows (ids looked up by value).
constexpr uint32_t kExtraCapsRowCount = 3;
// The last-error code is stored and reported from this version on.
constexpr int32_t kApiLastErrorMinVersion = 9;

// The current API version (3 at load).
int32_t GetApiVersion();
// The requested (declared) API version (19 at load).
int32_t GetRequestedApiVersion();
// Sets both versions at once (load state, tests); values outside 0 to 19
// are brought into it.
void SetApiVersions(int32_t current, int32_t requested);

// The basic or extended status limit of `version` (above 19 as 19, below 0
// as 0); GetStatusIdLimit is the same for the current version.
uint32_t StatusIdLimitOf(int32_t version, int kind);
uint32_t GetStatusIdLimit(int kind);
// The basic or extended capability limit of `version`; 3 (the extra rows)
// for any other kind. GetCapsIdLimit is the same for the current version.
uint32_t CapsIdLimitOf(int32_t version, int kind);
uint32_t GetCapsIdLimit(int kind);

// 1 for the extra capability ids 0x30000, 0x40000 and 0x50000, which the
// capability table looks up by value.
int IsExtraCapsId(uint32_t id);
// 1 when the id is in the implemented-id template of its kind.
int IsApiIdImplemented(int kind, uint32_t id);
// Kind 0: 1 for the three extra capability ids, else the enabled
// capability bit; kind 1: the enabled status bit. 0 outside 1 to 512.
int IsApiItemEnabled(int kind, uint32_t id);
// Whether the row of an id exists and is supported under a version's
// limits; the capability and status tables each answer for their ids.
using ApiRowSupported = bool (*)(int32_t version, uint32_t id);
// Clears both bitmaps and sets the bit of every implemented id whose row
// exists and is supported under the requested version's limits, as the two
// tables answer; the versions stay as they are.
void RebuildEnabledIds(ApiRowSupported capsRow, ApiRowSupported statusRow);

// Reads the declared version of the printer (missing or below -1: 3; above
// 19: 19), stores it as the requested version and, when 3 or lower, as the
// current version too; returns it. 0 for a null or empty name, nothing
// changed.
int32_t CheckApiVersion(const char* printerName);
// Flag 0: 0, nothing changed. Otherwise the current version becomes the
// requested one, lowered to the client's (a negative one counts as 0) when
// that is smaller; 1.
int32_t InitClientVersion(int32_t flag, int32_t clientVersion);

// Stores `code` as the handle's last error: 1, or 0 for a null context,
// one without ApiState or while the current version is below 9.
int SetApiLastError(SettingsContext* context, int32_t code);
// The stored last error, or -1 as SetApiLastError refuses.
int32_t GetApiLastError(SettingsContext* context);
