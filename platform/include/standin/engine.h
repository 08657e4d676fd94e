// Test and host control of the stand-in graphics engine and colour
// management: the journal of engine calls, live object counts, reports of
// misuse (a handle released twice, a surface deleted while locked),
// failure injection, and the engine's side of a device (the driver's
// function table behind an HDEV). Linked by tests and host programs only,
// never by driver code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/ddi.h"
#include "win/icm.h"

namespace standin {

// ---- Journal: one entry per engine or colour-management call, with its
// arguments by name (handles and pointers as integers, rectangles as their
// four fields "left", "top", "right", "bottom" or with a prefix). The
// journal keeps the first 4,096 calls; when more were made, a last entry
// named "..." gives in its argument "dropped" how many were not kept.
struct EngineCall {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> args;
  // The argument of that name, or dflt when the call has none.
  int64_t Arg(std::string_view key, int64_t dflt = -1) const;
  bool Has(std::string_view key) const;
};
std::vector<EngineCall> EngineJournal();
// The calls of one name, in order.
std::vector<EngineCall> EngineCalls(std::string_view name);
void ClearEngineJournal();

// ---- Misuse: releases of handles already released (or never made),
// unbalanced unlocks, surfaces deleted while locked, a driver entry point
// re-entered through the engine. Each is reported here and the call fails
// (or does nothing) instead of touching freed memory.
struct EngineMisuse {
  std::string call;
  uint64_t handle;
  std::string what;
};
std::vector<EngineMisuse> EngineMisuses();
void ClearEngineMisuses();

// ---- Live objects (made and not yet deleted). Surfaces include the
// engine's own: a brush's copy of its pattern lives until the brush is
// deleted, a call's prepared bitmaps only during the call.
size_t LiveSurfaces();
size_t LivePalettes();
size_t LiveColorProfiles();
size_t LiveColorTransforms();

// ---- Failure injection: the n-th call from now (1 = the next one) of the
// function fails as an exhausted engine would (null or FALSE with
// ERROR_NOT_ENOUGH_MEMORY); n = 0 turns it off. Each function counts its
// own calls.
enum class EngineFault {
  CreateBitmap,
  CreateDeviceSurface,
  AssociateSurface,
  StretchBlt,
  CreatePalette,
};
void FailEngineCall(EngineFault which, int n);
// Turns every injected failure off.
void ClearEngineFaults();
// Journal, misuse reports and injected failures back to empty (the live
// objects stay).
void ResetEngineControl();

// ---- Devices: what the host makes of a driver's DRVENABLEDATA before it
// enables a PDEV. The HDEV is what the host passes to DrvEnablePDEV and
// DrvCompletePDEV; EngAssociateSurface accepts only such handles.
HDEV CreateEngineDevice(const DRVENABLEDATA& driver);
// Records the PDEV the driver made for the device; surfaces associated with
// it carry it as dhpdev.
void SetEngineDevicePdev(HDEV hdev, DHPDEV dhpdev);
// The driver's entry point of a function index, or null.
PFN EngineDeviceFunction(HDEV hdev, ULONG index);
void DeleteEngineDevice(HDEV hdev);

// ---- Surfaces and palettes as the engine knows them.
struct SurfaceState {
  bool device = false;  // made by EngCreateDeviceSurface
  bool associated = false;
  HDEV hdev = nullptr;
  FLONG hooks = 0;
  bool banding = false;
  int locks = 0;
};
// False when the handle is not a live surface.
bool QuerySurface(HSURF hsurf, SurfaceState* state);
// False when the handle is not a live palette.
bool QueryPalette(HPALETTE hpal, ULONG* mode, std::vector<ULONG>* colors);

// ---- Drawing objects, as the host builds them for a drawing call. Each
// lives until its Delete function (paths also through EngDeletePath).

// A clip of rectangles (each put in order): none gives DC_TRIVIAL, one
// DC_RECT, more DC_COMPLEX; rclBounds bounds them. iUniq is the same for an
// identical list of rectangles on one page and new for another list (or
// after NewClipPage); uniqueZero gives 0 ("do not cache").
CLIPOBJ* CreateClip(const std::vector<RECTL>& rects, bool uniqueZero = false);
void DeleteClip(CLIPOBJ* clip);
// Starts a new page: no region keeps the id it had.
void NewClipPage();

// A path of figures in 28.4: a start point, then segments of lines (each
// point ends a line) or Beziers (points in threes: two control points and
// the end); a closed figure ends with PD_CLOSEFIGURE and counts its closing
// line as a curve.
struct PathSegment {
  bool bezier = false;
  std::vector<POINTFIX> points;
};
struct PathFigure {
  POINTFIX start{};
  std::vector<PathSegment> segments;
  bool closed = false;
};
// Null for an empty figure list, a figure without segments or Bezier points
// not in threes.
PATHOBJ* CreatePath(const std::vector<PathFigure>& figures);
// Most points PATHOBJ_bEnum hands out in one batch (0: no limit). A
// Bezier batch always holds whole curves, at least one.
void SetPathBatchSize(PATHOBJ* path, ULONG points);
// Gives the first Bezier batch one point too many (a malformed batch).
void SetPathMalformed(PATHOBJ* path, bool malformed);
// Paths made and not yet deleted.
size_t LivePaths();

// Brushes for a target surface (whose device's DrvRealizeBrush realises
// them). Colours are target values (device colours for RGB targets).
// A hatch brush passes its style and translation entries 0 (background)
// and 1 (hatch lines); a pattern brush copies the pattern surface (any
// format, size and row order) and its translation, and the engine draws
// with that copy, never with the driver's realised form.
BRUSHOBJ* CreateSolidBrush(SURFOBJ* target, ULONG color, FLONG colorType = 0);
BRUSHOBJ* CreateHatchBrush(SURFOBJ* target, ULONG style, ULONG background, ULONG foreground, FLONG colorType = 0);
BRUSHOBJ* CreatePatternBrush(SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* xlate, FLONG colorType = 0);
void DeleteBrush(BRUSHOBJ* brush);
// Brushes made and not yet deleted (with what the driver allocated for
// their realisation).
size_t LiveBrushes();

// A translation table (XO_TABLE plus extraFlags, e.g. XO_HOST_ICM).
XLATEOBJ* CreateTranslation(const std::vector<ULONG>& table, FLONG extraFlags = 0);
void DeleteTranslation(XLATEOBJ* xlate);
XFORMOBJ* CreateTransform(const XFORML& matrix);
void DeleteTransform(XFORMOBJ* xform);

// The synthetic font. Its glyphs are fixed functions of the character code
// and the size: the bitmap of a glyph is its cell (advance wide, ascent +
// descent high, in device pixels) with a one-pixel frame, inside which the
// code's 16 bits fill a 4 x 4 grid (bit 15 top-left, row by row); its
// outline is the cell's frame (the bottom edge a Bezier whose control
// points lie on it) followed by one closed square per set bit. Advances in
// font units: aveWidth for codes below 0x100 scaled by (2 + code % 3) / 3
// (at most maxWidth), maxWidth for larger codes; fixedPitch gives every
// glyph aveWidth.
struct FontParams {
  std::u16string family = u"Standin Sans";
  std::u16string face = u"Standin Sans";
  std::u16string style = u"Regular";
  SHORT unitsPerEm = 1000;
  SHORT ascender = 800;
  SHORT descender = 200;
  SHORT aveWidth = 500;
  SHORT maxWidth = 1000;
  USHORT weight = 400;
  BYTE charset = 0;
  BYTE pitchAndFamily = 0x22;
  WCHAR defaultChar = u'?';
  USHORT fsType = 0;
  FLONG fontType = FO_TYPE_TRUETYPE;  // FO_SIM_BOLD, FO_SIM_ITALIC may be added
  bool fixedPitch = false;
  XFORML transform{0.024f, 0, 0, 0.024f, 0, 0};  // font units to device pixels
  bool uniqueZero = false;                       // iUniq 0: "do not cache"
  std::vector<WCHAR> withoutBits;                // codes whose bits are not given
};
// The code-page-932 resident faces, for names of fonts that must be sent
// by code.
extern const char16_t* const kResidentFaceNames[4];
FONTOBJ* CreateFont(const FontParams& params);
void DeleteFont(FONTOBJ* font);
// The largest glyph cell of a font made with these parameters (a real
// face's own metrics), in device pixels: what one glyph's bits cover at
// most, so that a caller can count a string's rasterising before it asks.
SIZEL LargestGlyphCell(const FontParams& params);
// Fonts take their iUniq from one counter of the process, as the system's
// do; this starts it again at 1, as in a fresh process, so that a test that
// prints several documents sees the same ids in each. False (nothing
// changed) while a font is live.
bool RestartFontIds();

// A string at a start point on the baseline. Positions follow the glyphs'
// device advances along x (or y for vertical text), backwards when
// reversed; fixed pitch gives ulCharInc and SO_FLAG_DEFAULT_PLACEMENT.
// Without givePositions pgp is null and STROBJ_bEnum hands out batches of
// batchSize glyphs (0: all at once).
struct StringParams {
  bool vertical = false;
  bool reversed = false;
  bool glyphIndex = false;
  bool givePositions = true;
  ULONG batchSize = 0;
};
STROBJ* CreateString(FONTOBJ* font, const std::u16string& text, POINTL start, const StringParams& params = {});
void DeleteString(STROBJ* string);

}  // namespace standin
