// The picture and icon items: a picture item composed from the pictures of
// its node's options (colour-adjusted by its items, in a module's colour
// variant when one asks, with the stamp sample painted over the page
// pictures), the icon item, and the lists of page pictures that carry the
// stamp sample.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// The sample size of the stamp on upright page pictures (list A) and on
// landscape ones (list B).
constexpr int kUprightSampleWidth = 50;
constexpr int kUprightSampleHeight = 69;
constexpr int kLandscapeSampleWidth = 68;
constexpr int kLandscapeSampleHeight = 50;
// The answer of notification 56 that asks for no colour variant.
constexpr uint64_t kNoPictureVariant = 0xFFFF;

// The record of module notification 7: the stamp sample is to be painted
// over the page picture just drawn.
struct StampSampleNotice {
  uint64_t control;  // ControlRecord*
  uint64_t width;    // sample width in pixels
  uint64_t height;   // sample height in pixels
  uint64_t target;   // the given DC, or 0
  uint64_t rect;     // const RECT*: the drawing rectangle, at the origin
  uint64_t drawRow;  // the picture's row in the placement table, 0 when none
};
// The record of module notification 29 (a picture item of control id 0).
struct PaintOverNotice {
  uint64_t control;  // ControlRecord*
  uint64_t rect;     // const RECT*: the drawing rectangle
  uint64_t unused;
};
// The record of module notification 56, sent before each picture: a module
// that wants the picture in a colour variant writes it into `variant`.
struct PictureVariantNotice {
  uint64_t control;  // ControlRecord*
  uint64_t value;    // the option (picture id)
  uint64_t variant;  // in: kNoPictureVariant
};

// The page pictures of upright (A) and landscape (B) pages on which the
// stamp sample is painted, each ended by 0.
const uint16_t* GetUprightStampPictures();
const uint16_t* GetLandscapeStampPictures();

// Update of the icon item (type 3): the icon of the item's option (of every
// allowed option when the node is no PickOne or the control has a partner)
// drawn at the top left of its window; a PickOne node draws one.
void ShowItemValueIcon(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Update of the picture item (type 2): its window invalidated without
// erasing, so that its own painting draws it.
void InvalidateItemControl(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// Draws the picture item: into `rect` of `dc` when both are given (an icon-
// list entry), else into the control's window (the paint DC while it
// paints). The node's options in list order (only the item's option for a
// PickOne node without a partner) are composed off-screen and shown with
// one blit; the feature modules may ask for a colour variant
// (notification 56), paint the stamp sample over the first page picture
// of the stamp lists (7) or paint over a control of id 0 (29). The colour
// adjustment and the picture background are put back afterwards.
void DrawPictureItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HDC dc,
                     const RECT* rect);
