// The display side of the stand-in GDI: its objects (bitmaps, brushes,
// pens, fonts, palettes, icons) and its DCs (desktop, display,
// window and memory), in one table under one mutex. Printer DCs live in
// the printer engine's table.
//
// Pixels: every surface is a raster-core bitmap, top row first, of 32 bits
// (device value 0x00RRGGBB) or, for monochrome bitmaps, 1 bit (0 black,
// 1 white). COLORREF (0x00BBGGRR) is converted at this boundary only.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gdi/raster_blt.h"
#include "gdi/raster_spans.h"
#include "standin/display.h"
#include "win/gdi.h"
#include "win/types.h"

namespace standin::display {

enum class DcKind {
  Desktop,  // GetDC(NULL)
  Display,  // CreateDCW("DISPLAY")
  Window,   // GetDC(hwnd)
  Memory,   // CreateCompatibleDC
};

enum class Kind { Brush, Pen, Font, Bitmap, Palette, Icon, Dc, Count };

// Pixel memory, shared by a bitmap object and the DCs drawing on it.
struct Surface {
  raster::Bitmap bits;
  std::vector<BYTE> memory;
};

struct Object {
  Kind kind = Kind::Brush;
  bool stock = false;
  int selections = 0;  // DCs that have it selected
  // Brush and pen: colour and whether they draw nothing (NULL_BRUSH,
  // NULL_PEN).
  COLORREF color = 0;
  bool hollow = false;
  LOGFONTW font{};
  std::shared_ptr<Surface> surface;  // bitmap
  HDC holder = nullptr;              // the memory DC a bitmap is selected in
  std::vector<PALETTEENTRY> palette;
  // Icon: 32-bit colour rows and the mask (1: transparent), top row first.
  LONG iconWidth = 0;
  LONG iconHeight = 0;
  std::vector<ULONG> iconColor;
  std::vector<BYTE> iconMask;
};

struct Dc {
  DcKind kind = DcKind::Desktop;
  HWND window = nullptr;
  HGDIOBJ bitmap = nullptr;  // memory DCs
  HGDIOBJ brush = nullptr;
  HGDIOBJ pen = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ palette = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  POINT position{};
  // DC point (0, 0) in the surface, and the rectangle of the surface the
  // DC may draw in (the window's client area, the whole surface
  // otherwise).
  POINT origin{};
  RECT area{};
  // The clip in surface pixels: non-overlapping rectangles inside `area`.
  std::vector<RECT> clip;
  // Window DCs: the top-level surface and where the window's client area
  // lies in it, read from the window side when the DC was made.
  std::shared_ptr<Surface> windowSurface;
  POINT windowOrigin{};
  RECT windowArea{};
  // Path being collected (inPath) or closed (hasPath), in DC pixels.
  bool inPath = false;
  bool hasPath = false;
  std::vector<raster::Polyline> path;
};

std::mutex& Mutex();

// ---- Callers hold the mutex.
uint64_t NewValue();
Object* FindObject(HGDIOBJ h);
Object* FindObjectOf(HGDIOBJ h, Kind kind);
Dc* FindDc(HDC hdc);
// Registers an object; its handle, or null when memory is short.
HGDIOBJ AddObject(std::unique_ptr<Object> object);
// Frees an object.
void RemoveObject(HGDIOBJ h);
// Registers a DC with the stock objects selected; null when memory is
// short.
HDC AddDc(std::unique_ptr<Dc> dc);
// AddDc for a DC record made by the caller (window DCs); sets the error
// when it fails.
HDC AddNewDc(std::unique_ptr<Dc> dc);
// Deselects the DC's objects and removes it.
void RemoveDc(HDC hdc);
HGDIOBJ Stock(int index);
// The surface a DC draws on, created as needed (desktop); null when none.
Surface* SurfaceOf(Dc& dc);
// Resets the DC's geometry and clip to its surface (memory and desktop
// DCs) or its window's client area.
void ResetGeometry(Dc& dc);

// A new top-down surface of the format (BMF_32BPP or BMF_1BPP), all zero;
// null when the size is beyond 2^28 pixels or memory is short.
std::shared_ptr<Surface> NewSurface(LONG width, LONG height, ULONG format);

// ---- Colours.
inline ULONG DeviceOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ColorOf(ULONG v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }
// The target value of a colour on a surface of the format.
ULONG ValueOn(ULONG format, COLORREF color);
COLORREF ColorOfValue(ULONG format, ULONG value);
bool PaletteDisplay();
COLORREF NearestPaletteColor(COLORREF color);

// The pixels of a rectangle inside a surface, as COLORREF.
Pixels PixelsOf(const raster::Bitmap& bits, const RECT& r);

// Refusals (bad handles, double deletes, bad DIB headers) are reported to
// the journal of standin/display.h (GdiReports).
void Report(const std::string& text);

// ---- DCs made for the calls of other modules (they take the mutex).
// A DC of CreateDCW("DISPLAY"); null with the error set.
HDC CreateDisplayDc();
// DeleteDC of a display-side DC: false when hdc is none (the printer
// engine then tries its own); else *deleted tells whether it went (a DC
// of GetDC is refused and reported: it goes back with ReleaseDC).
bool DeleteDisplayDc(HDC hdc, BOOL* deleted);
// Whether hdc is a live display-side DC; its kind in `kind` when given.
bool IsDisplayDc(HDC hdc, DcKind* kind);
// A DC of the window (which exists), drawing at its client area in its
// top-level window's surface; null with the error set.
HDC GetWindowDc(HWND window);
// The same over the whole window rectangle, frame and own scroll bars
// included: (0, 0) is the window's top-left corner.
HDC GetWholeWindowDc(HWND window);


}  // namespace standin::display
