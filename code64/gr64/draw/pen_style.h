// The pen as the device sees it: the engine's line attributes turned into
// a width in device pixels, join, end cap, miter limit and a 32-bit style
// mask, and the line-attribute records 0x33 to 0x36 written when they
// differ from the last ones sent on the page.
#pragma once

#include <cstdint>

#include "win/ddi.h"

struct TplxPdev;

// The device's line attributes.
struct RealizedPen {
  uint16_t styleUnit;   // device pixels a style bit stands for, 1-255
  uint16_t join;        // 0 round, 1 bevel, 2 miter
  uint16_t endCap;      // 0 round, 1 butt, 2 square
  uint16_t width;       // device pixels, at least 1
  uint16_t phase;       // start into the style mask, in 32nds of its length
  uint32_t miterLimit;  // 8.8 fixed point
  uint32_t styleMask;   // on/off bits from bit 31 down; all set when solid
  uint32_t color;
};

// The miter limit sent for pens that are neither geometric nor styled
// (10.0 in 8.8).
constexpr uint32_t kDefaultMiterLimit = 0xA00;

// -1 for the identity (or no transform), else the mean of |eM11 x 256| and
// |eM22 x 256|, each truncated, the sum halved towards zero.
int32_t GetTransformScale(XFORMOBJ* transform);
// Fills `pen` from the line attributes and the colour; *geometric (when
// given) is 1 for a geometric pen. 1, or 0 when the device cannot draw
// the pen (a styled pen wider than 1, a geometric pen under a transform of
// scale 0, a geometric style that does not fit 32 bits or 255 pixels a
// bit, memory short for a geometric style, no attributes).
int RealizePenStyle(TplxPdev* pdev, const LINEATTRS* lineAttributes, uint32_t color, XFORMOBJ* transform,
                    RealizedPen* pen, uint32_t* geometric);
// Writes the records of the line attributes that differ from the last
// sent on the page (all four on the page's first stroke) and remembers
// them. 1, or 0 when a record cannot be reserved.
int SetupStroke(TplxPdev* pdev, const RealizedPen* pen);
