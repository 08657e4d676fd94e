// The watermark module (row 1 of the feature-module table): saves the
// current watermark into its entry of the stamp list.
#pragma once

#include <cstdint>

struct SettingsContext;

// Event 327: when the watermark is on and xdmWmID names a stored stamp,
// the current stamp settings are saved into that entry. 1 for 327, else 0.
int32_t WatermarkModuleEvent(SettingsContext* context, uint16_t code, void* privateBlock);
