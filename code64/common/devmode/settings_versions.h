// Private versions of settings images (major x 100 + minor): comparing
// them with the driver's, and bringing an image of an older minor version
// up to the driver's through the description's conversion rules.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Answers of the comparisons.
constexpr int kVersionNotOlder = 0;
constexpr int kVersionOlderMinor = 1;
constexpr int kVersionOtherMajor = 2;

// 2 when both majors are 2 or less; else, for equal majors, 1 when a's
// minor is below b's and 0 otherwise; else 0 when a's major is above b's
// and 2 when below.
int CompareVersionNumbers(uint32_t a, uint32_t b);
// -1 for a null image, else CompareVersionNumbers of the image's private
// version and the driver's (the library's model record).
int CompareDevmodeVersion(const BYTE* image);
// For an image of an older minor version: runs the conversion from its
// version to the driver's and then stamps the driver's version into the
// private header of the context's own image. 1 when converted, else 0.
int UpgradeDevmode(const BYTE* image, SettingsContext* context);
// Runs the description's "XPD_ConvertDevmode" rules once per version step
// after `from` up to `to`, with item 1050 set to the step; a run ends
// early when the rules leave item 1050 at `to` or above. 1 when the rules
// exist, else 0 (nothing done).
int RunDevmodeConversion(uint32_t from, uint32_t to, SettingsContext* context);
