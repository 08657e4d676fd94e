// Operations that units and paper values call and whose own modules come
// later (paper geometry, user paper sizes, description ranges). Each has
// its real declaration and the least behaviour its callers need until its
// module replaces it.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct SettingsContext;

// Apply a source or output paper (with landscape swap of user sizes) to
// the image's paper items. For now they change nothing.
void ApplySourcePaperRotated(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image);
void ApplyOutputPaperRotated(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image);
// Loads user paper slot n from the settings file into the edit items; 1
// when read. For now nothing is loaded: 0.
int LoadFreeSizeEntry(SettingsContext* context, int slot);

// The size range of a custom-size length or width control of the current
// dialog in 1/1200 inch: 1 when a row was found. For now no row: 0.
int GetCustomSizeRange(SettingsContext* context, const ControlRecord* control, int32_t* maximum, int32_t* minimum);
// The range of the item's Numeric description node: 1 when it has one.
// For now no description node: 0.
int GetItemRange(SettingsContext* context, uint16_t id, int32_t* minimum, int32_t* maximum);

