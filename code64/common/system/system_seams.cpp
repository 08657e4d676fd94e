// Least behaviour of the operations whose own modules come later.
#include "system/system_seams.h"

void ApplySourcePaperRotated(uint32_t /*paper*/, uint16_t /*item*/, SettingsContext* /*context*/, BYTE* /*image*/) {}

void ApplyOutputPaperRotated(uint32_t /*paper*/, uint16_t /*item*/, SettingsContext* /*context*/, BYTE* /*image*/) {}

int LoadFreeSizeEntry(SettingsContext* /*context*/, int /*slot*/) { return 0; }

int GetCustomSizeRange(SettingsContext* /*context*/, const ControlRecord* /*control*/, int32_t* /*maximum*/,
                       int32_t* /*minimum*/) {
  return 0;
}

int GetItemRange(SettingsContext* /*context*/, uint16_t /*id*/, int32_t* /*minimum*/, int32_t* /*maximum*/) {
  return 0;
}
