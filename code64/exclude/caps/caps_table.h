// The capability rows of the TPLXDrv interface: a main table for the
// basic ids 1 to 144, a second one for the extended ids 257 to 282 and
// three extra rows looked up by value, each with its supported flag, row
// version, gating item and handler.
#pragma once

#include <cstdint>

#include "exclude/support/api_versions.h"

struct SettingsContext;

// A capability handler: (context, capability id, caller buffer) -> answer.
using CapsHandler = int32_t (*)(SettingsContext* context, uint32_t capsId, void* buffer);

struct CapsItem {
  uint32_t id;
  uint32_t supported;
  uint32_t version;
  uint16_t gatingItem;  // 0 when none
  CapsHandler handler;  // null until its family is built
};


// The extra row whose id equals `id`, or null.
const CapsItem* FindExtraCapsItem(uint32_t id);
// The row of `id` under the limits of `version`: null for 0; the main row
// for 1 to the basic limit, the extended row for 257 to the extended
// limit, else the extra row of that id or null.
const CapsItem* FindCapsItemOf(int32_t version, uint32_t id);
// Whether the row of `id` under the limits of `version` exists and is
// supported (the enabled ids' rule, ApiRowSupported).
bool IsCapsRowSupported(int32_t version, uint32_t id);
// FindCapsItemOf under the current API version.
const CapsItem* GetCapsItem(uint32_t id);
