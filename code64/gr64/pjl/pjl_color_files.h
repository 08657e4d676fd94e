// The colour data files a command group names: the colour-matching file
// (value kind 101) and the colour conversion file or stored profile path
// (value kind 102), chosen by the model, the colour-matching modes of the
// object class the description item's second key names, the media type
// and the colour data choice.
#pragma once

#include <cstdint>

#include "gr64/pjl/pjl_output.h"

struct SettingsContext;

// Model codes the file tables know by name.
constexpr uint64_t kModelCode113 = 113;
constexpr uint64_t kModelCode117 = 117;

// The file name of the colour-matching mode after the driver folder,
// written as the node's value; nothing on a monochrome machine, for the
// modes 0 and 131, for a mode the model names no file for, or when the path
// does not fit in 260 bytes.
void WriteColorMatchingFileName(PjlText* out, SettingsContext* context, const uint8_t* node);
// The colour conversion file after the driver folder, or for the modes 200
// to 215 the path of the stored colour-matching entry that the feature
// modules load into the colour-profile item; nothing on a monochrome
// machine, for mode 0 or when the path does not fit.
void WriteColorConversionFileName(PjlText* out, SettingsContext* context, const uint8_t* node);
