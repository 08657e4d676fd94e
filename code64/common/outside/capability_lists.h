// Device-capability lists answered from the compiled description: paper
// sources, papers, their names and sizes, resolutions, and the custom-size
// extents.
// Every list builder returns the number of entries, or -1 when the item
// has no usable node or nothing is listed; a null buffer only counts.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Notification that asks the feature modules whether disabled paper
// sources are to be listed too.
constexpr uint32_t kNotifyListAllSources = 33;
// Kind of GetPaperExtent that asks for the minimum.
constexpr int kExtentMinimum = 4;

// The paper sources (DC_BINS) and their names (DC_BINNAMES, `width`
// characters each, zero-filled). The item id is not read.
int32_t ListBinNumbers(SettingsContext* context, uint16_t* buffer, uint16_t item);
int32_t ListBinNames(SettingsContext* context, WCHAR* buffer, int width, uint16_t item);
// The display name of a paper into `slot` of `width` characters
// (zero-filled first): a user paper size's stored name (the user sizes
// loaded once per context), any other paper the resource string of its
// option code.
void LoadPaperDisplayName(SettingsContext* context, uint32_t paper, uint16_t code, WCHAR* slot, int width);
// The papers of item 8 (enabled options only) or the options of another
// list item, their names and (item 8) their sizes {width, length} in
// 0.1 mm. All four lists skip the same options, so they pair by index.
int32_t ListPaperNumbers(SettingsContext* context, uint16_t* buffer, uint16_t item);
int32_t ListPaperNames(SettingsContext* context, WCHAR* buffer, int width, uint16_t item);
int32_t ListPaperSizes(SettingsContext* context, int32_t* buffer, uint16_t item);

// Kinds of ListResolutions: resolution ids, or pairs {x dpi, y dpi}.
constexpr int kListResolutionIds = 1;
constexpr int kListResolutionPairs = 0;

// The enabled resolutions, read from the description's nodes of items 38
// (dpi values) and 152 (resolution ids) under the current settings, into
// `out` (i32 entries; a pair takes two); returns the number of ids or
// pairs. Falls back to the model's default resolution (its id, or its
// pair). A null `out` only counts; callers size `out` by a counting call
// first, and no more entries are written than the count asks for. The
// feature modules may ask for disabled resolutions too
// (kNotifyListAllResolutions).
int32_t ListResolutions(SettingsContext* context, int32_t* out, int kind);
// ListResolutions with kind 1.
int32_t ListResolutionIds(SettingsContext* context, int32_t* out);

// The landscape rotation of the model record (90).
int32_t GetLandscapeRotation(SettingsContext* context);
// Kind 4: the minimum custom size, else the maximum, in 0.1 mm into the
// outs when given; returns length * 65536 + width.
uint32_t GetPaperExtent(SettingsContext* context, int16_t* width, int16_t* length, int kind);
// The same extents as 32-bit values: the maximum when `maximum` is
// non-zero, else the minimum, in 0.1 mm into the outs when given; 1, or 0
// when the limits cannot be read.
int GetPaperExtentLong(SettingsContext* context, int32_t* width, int32_t* length, int maximum);
