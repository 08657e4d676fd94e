// The picture service of the dialogs: every page picture, option picture
// and preview is drawn here, placed by the picture placement table, made
// transparent by its key colour over the target, a themed page
// background or the plain picture background colour, colour-adjusted
// through the preview palette, and layered off-screen between
// BeginPreviewBuffer and EndPreviewBuffer so that a control is shown with
// one blit.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// Drawing flags (the composer reads the low 16 bits).
constexpr uint32_t kPictureOverlay = 0x1;      // transparent over what the target shows
constexpr uint32_t kPictureFill = 0x2;         // file pictures stretched, resource pictures own size
constexpr uint32_t kPictureOpaque = 0x4;       // SRCCOPY
constexpr uint32_t kPictureCentre = 0x10;      // horizontal anchor: centre
constexpr uint32_t kPictureRight = 0x20;       // horizontal anchor: right edge
constexpr uint32_t kPictureMiddle = 0x40;      // vertical anchor: middle
constexpr uint32_t kPictureBottom = 0x80;      // vertical anchor: bottom edge
constexpr uint32_t kPictureOnBackground = 0x1000;  // the row's background ANDed in, then overlaid
constexpr uint32_t kPictureAnd = 0x2000;       // SRCAND into the layer
constexpr uint32_t kPictureMergePaint = 0x4000;  // inverted picture ORed in (MERGEPAINT)

// The placement-row kind that sets the picture background colour.
constexpr uint32_t kDrawRowBackgroundColour = 3;
// The transparency key of pictures that name none of their own.
constexpr COLORREF kPictureKeyColour = 0x3300CC;

// A picture: 0 the sample bitmap of the composition state, below 0x10000
// a picture id, else the address of a wide string: a .bmp file when its
// second character is ":", else a bitmap name of the shared resource DLL.
using PictureName = ULONG_PTR;

// Opens the context's composition; the buffer is made by the first
// drawing.
void BeginPreviewBuffer(SettingsContext* context);
// Shows the composition on the rectangle (else the window's client area)
// with one blit and frees the buffer. Nothing when both are missing or no
// composition is open.
void EndPreviewBuffer(SettingsContext* context, HWND window, const RECT* rect);

// Draws a picture into the window's client area, or without a window
// centred into the rectangle of the context's drawing DC, with its
// placement row's offsets, flags, background picture and background
// colour.
void DrawPreview(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window,
                 const RECT* rect, PictureName picture, uint32_t flags, int noTheme);
// Draws a picture at (x, y) into the rectangle of the target DC (into the
// composition buffer while one is open).
void ComposePreview(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HDC target,
                    const RECT* rect, int x, int y, PictureName picture, uint32_t flags, int noTheme);
// The colour variant of a picture id: drawn at its own size, its key
// colour transparent over the target, its colours adjusted with flag 0x2.
// Nothing with flags 0.
void ComposeAdjustedPicture(SettingsContext* context, HDC target, const RECT* rect, int x, int y, uint32_t pictureId,
                            uint32_t flags);
