// The stamp and copy-protection samples painted over the page pictures:
// each is drawn into a small bitmap, scaled so that the paper's short side
// measures 50 pixels, in the exact colour of its setting, and copied into
// the middle of the page picture while its composition is open.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct SettingsContext;

// The picture controls of the copy-protection pattern: the colour swatch
// and the text pattern.
constexpr uint16_t kControlCopyProtectSwatch = 2931;
constexpr uint16_t kControlCopyProtectPattern = 2943;
// What the paper's short side measures in the samples, in pixels.
constexpr int kSampleShortSide = 50;

// A point turned by a table angle (whole degrees, 0-359) with the
// rotation tables (100 x sine and cosine, rounded to nearest), divisions
// cut towards zero.
POINT TurnPoint(POINT point, int angle);
// The table angle of a font escapement in tenths of a degree:
// (360 - e / 10) mod 360.
int TableAngleOf(int escapement);
// The colour of a colour code at a grey level: all channels `level`, then
// 1 red, 2 green, 3 blue, 4 green and blue, 5 red and blue, 6 red and
// green at 255.
COLORREF SampleColour(uint32_t code, int level);
// The top-left corner of a w x h block at a position code in a W x H
// sample: 0 centre, 2 top centre, 4 top right, 8 bottom left, 16 bottom
// centre, 32 bottom right, any other top left.
POINT SamplePosition(uint32_t code, int sampleWidth, int sampleHeight, int width, int height);

// Paints the stamp sample of the picture control (its kind-8 block names
// the stamp items) into the open composition: a `width` x `height` sample
// centred on `rect`. `target` is not used. Non-zero when it drew; 0 while
// the stamp is off, without the block or an open composition.
int DrawStampSample(SettingsContext* context, const ControlRecord* control, int width, int height, HDC target,
                    const RECT* rect);
// Paints the copy-protection sample for controls 2931 (the colour) and
// 2943 (the text pattern) as DrawStampSample does; 0 at once for any other
// control or while copy protection is off.
int DrawCopyProtectSample(SettingsContext* context, const ControlRecord* control, int width, int height, HDC target,
                          const RECT* rect);
