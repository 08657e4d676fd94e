// Stand-in Windows layer: the display side of the graphics interface.
// Display, window and memory DCs draw real pixels through the raster core
// of the graphics engine: every surface holds 32 bits a pixel (a memory
// DC's bitmap may be monochrome). Colours cross this interface as COLORREF
// 0x00BBGGRR. Text is drawn with a synthetic font whose metrics follow
// fixed rules (see "Text" below), so that what a user would see can be
// checked pixel by pixel. The families installed are the world profile's
// "font_families" (see standin/world.h); standin/display.h holds the test
// control (live object counts, pixels, BMP files, the text journal).
#pragma once

#include "ddi.h"
#include "types.h"

// ---- Font enumeration records.
#define LF_FULLFACESIZE 64

struct ENUMLOGFONTW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
};
static_assert(sizeof(ENUMLOGFONTW) == 284);

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);

// The font type an enumeration callback is told.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define FW_NORMAL 400
#define DEFAULT_CHARSET 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00

// Called once per family (or per face of the family asked for); a zero
// answer ends the enumeration.
typedef int(CALLBACK* FONTENUMPROCW)(const LOGFONTW* lpelf, const TEXTMETRICW* lpntm, DWORD FontType, LPARAM lParam);

// ---- Display DCs.

// hWnd null: a new DC of the desktop (a 1024 x 768 surface of its own);
// else a DC of the window, drawing into the surface of its top-level
// window at the window's place, clipped to its client area. Released with
// ReleaseDC. Null with ERROR_INVALID_WINDOW_HANDLE for a window that does
// not exist.
WINBASEAPI HDC WINAPI GetDC(HWND hWnd);
// A DC over the whole window (frame and scroll bars included, (0, 0) its
// top-left corner), handed back with ReleaseDC; null with
// ERROR_INVALID_WINDOW_HANDLE for no window.
WINBASEAPI HDC WINAPI GetWindowDC(HWND hWnd);
// Frees a DC that GetDC gave for that window: 1, or 0 for a DC that is not
// a live DC of GetDC or was given for another window (a printer or memory
// DC is freed with DeleteDC).
WINBASEAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
// Lists the installed font families on a display DC, one ENUMLOGFONTW and
// TEXTMETRICW each, in the profile's order; lpszFamily names one family
// (any case) or is null for all. Returns the callback's last answer, 1
// when nothing was listed, 0 with ERROR_INVALID_HANDLE for a DC that is
// not a live display DC or ERROR_INVALID_PARAMETER without a callback.
WINBASEAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpszFamily, FONTENUMPROCW lpProc, LPARAM lParam);

// ---- GDI objects of the user-interface side (the engine's objects of
// win/ddi.h are another thing).

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

// System colour indices that GetSysColor answers.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

// The colour of a display element in the default scheme; 0 for an index
// outside COLOR_SCROLLBAR to COLOR_3DLIGHT.
WINBASEAPI DWORD WINAPI GetSysColor(int nIndex);
// A new solid brush of the colour (its high byte ignored), freed with
// DeleteObject; null with ERROR_NOT_ENOUGH_MEMORY when it cannot be made.
WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
// Frees a GDI object made by this layer: TRUE, or FALSE with
// ERROR_INVALID_HANDLE for null, an object freed already or a handle of
// another kind (a DC, an icon), and FALSE with ERROR_BUSY for an object
// still selected into a DC; every refusal is reported (standin/display.h).
// A stock object stays: TRUE, nothing done.
WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ ho);

// ---- Records.

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: bottom-up rows; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;  // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
static_assert(sizeof(BITMAP) == 32);

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 16);

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);

struct ABC {
  int abcA;
  UINT abcB;
  int abcC;
};
static_assert(sizeof(ABC) == 12);

#define ERROR_CAN_NOT_COMPLETE 1003L
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

#define BI_RGB 0u
#define BI_RLE8 1u
#define BI_RLE4 2u
#define DIB_RGB_COLORS 0u
#define CBM_INIT 0x04u

#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)
#define CLR_INVALID 0xFFFFFFFFu

// Object types of GetObjectType.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Pen and brush styles.
#define PS_SOLID 0
#define PS_NULL 5
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Region answers of the clip calls.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// Raster operations: the ROP3 in bits 16-23 (the low word is ignored).
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Font weights and the face of WM_GETFONT's dialog font.
#define FW_DONTCARE 0
#define FW_BOLD 700

// ExtTextOutW options.
#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u

// DrawTextW formats.
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_NOCLIP 0x00000100u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_END_ELLIPSIS 0x00008000u

// GetDeviceCaps indices and answers.
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define RC_PALETTE 0x0100

// ---- DCs.

// lpszDriver "DISPLAY" (any case): a DC of the desktop, freed with
// DeleteDC; any other driver is a printer (see win/printdc.h).
// A memory DC compatible with hdc (null: the display), holding a 1 x 1
// monochrome bitmap until another is selected; freed with DeleteDC.
WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC hdc);
// Selects a bitmap (memory DCs only), brush, pen or font into the DC and
// returns the object it replaces; null with ERROR_INVALID_HANDLE for a bad
// DC or object, or a bitmap that does not fit (another DC holds it, or its
// format is neither monochrome nor the DC's). A palette goes through
// SelectPalette.
WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
WINBASEAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
// The display answers 32 bits a pixel at 96 dots an inch; with the world
// profile's palette_display switch on, RASTERCAPS has RC_PALETTE and
// SIZEPALETTE is 256. 0 for a DC that is not a display-side DC.
WINBASEAPI int WINAPI GetDeviceCaps(HDC hdc, int index);
WINBASEAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetTextColor(HDC hdc);
WINBASEAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetBkColor(HDC hdc);
// TRANSPARENT or OPAQUE; the previous mode, or 0 for a bad DC or mode.
WINBASEAPI int WINAPI SetBkMode(HDC hdc, int mode);
WINBASEAPI int WINAPI GetBkMode(HDC hdc);
// Without a palette-display, the colour itself; with the profile's
// palette_display switch on, the nearest entry of the fixed display
// palette (see standin/display.h). CLR_INVALID for a bad DC.
WINBASEAPI COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color);
// Removes the rectangle from the DC's clip; the region type left.
WINBASEAPI int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// Cuts the DC's clip to the rectangle; the region type left.
WINBASEAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// The clip's bounding rectangle in DC coordinates; the region type.
WINBASEAPI int WINAPI GetClipBox(HDC hdc, LPRECT rect);

// ---- Objects.

// A bitmap of the DC's format (monochrome for a memory DC holding its
// first 1 x 1 bitmap, else 32 bits), all black; a zero width or height
// gives a 1 x 1 monochrome bitmap. Null with ERROR_INVALID_PARAMETER for a
// negative size and ERROR_NOT_ENOUGH_MEMORY for more than 2^28 pixels or
// memory the process cannot get.
WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// A bitmap compatible with hdc (null: 32 bits) of the header's size, its
// pixels from the DIB when flInit has CBM_INIT (DIB_RGB_COLORS only; 1, 4,
// 8 bits with colour tables, 24 and 32 bits; BI_RGB, or the run-length
// BI_RLE8 and BI_RLE4 of a bottom-up DIB whose biSizeImage gives their
// size). Null with
// ERROR_INVALID_PARAMETER for a malformed header.
WINBASEAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                                         const BITMAPINFO* pbmi, UINT iUsage);
// A 32-bit bitmap of an RT_BITMAP resource (a DIB without file header,
// its pixels plain or run-length).
WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
// BITMAP of a bitmap (bmBits null), LOGFONTW of a font, LOGPEN of a pen,
// LOGBRUSH of a brush, WORD entry count of a palette: the bytes written,
// or the size needed when pv is null; 0 for a bad object or short buffer.
WINBASEAPI int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv);
WINBASEAPI DWORD WINAPI GetObjectType(HGDIOBJ h);
// Stock objects are never freed; DeleteObject refuses them.
WINBASEAPI HGDIOBJ WINAPI GetStockObject(int i);
// A pen of one pixel (PS_SOLID) or none (PS_NULL); other styles and widths
// draw as one-pixel solid.
WINBASEAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
WINBASEAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf);
// palVersion 0x300 and 1 to 256 entries, else null with
// ERROR_INVALID_PARAMETER.
WINBASEAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal);
// The palette the DC held before (DEFAULT_PALETTE at first).
WINBASEAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
// The entries of the selected palette mapped: its entry count on a
// palette-display, 0 otherwise; GDI_ERROR for a bad DC.
WINBASEAPI UINT WINAPI RealizePalette(HDC hdc);

// ---- Drawing. Coordinates are the DC's pixels; rectangles take their
// left and top edges and leave out their right and bottom ones.

WINBASEAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// A negative width or height mirrors along that axis: the pixels covered
// run from x + cx + 1 to x (the destination) or x1 + cx1 + 1 to x1 (the
// source); sampling is the nearest pixel, as in the raster core.
WINBASEAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                  int ySrc, int wSrc, int hSrc, DWORD rop);
// A raster operation that uses no source, with the DC's brush.
WINBASEAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
// Copies part of a DIB to the DC. xSrc, ySrc name the lower-left corner of
// the part (counted from the DIB's bottom row, for bottom-up and top-down
// DIBs alike); lpvBits holds cLines rows from row StartScan (counted from
// the bottom); run-length pixels (BI_RLE8, BI_RLE4) are expanded first.
// The rows drawn, or 0 for a malformed DIB or bad DC.
WINBASEAPI int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                                        UINT StartScan, UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi,
                                        UINT ColorUse);
// The pixel's colour; CLR_INVALID outside the surface or the clip.
WINBASEAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
WINBASEAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
WINBASEAPI int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
// Outline with the pen, inside with the brush.
WINBASEAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
// From the current position up to, not including, the end point.
WINBASEAPI BOOL WINAPI LineTo(HDC hdc, int x, int y);
WINBASEAPI BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt);
// Ellipses and arcs of the box (right and bottom edges left out): the
// curve is a polygon of n = 8 * ceil(max(rx, ry) / 4) corners (at least 8,
// at most 128) at equal angles around the centre, rx and ry the half-
// width and half-height less half a pixel, corners rounded to 1/16 pixel,
// drawn as one-pixel lines. An arc runs counter-clockwise (as seen) from
// the angle of (xStart, yStart) to that of (xEnd, yEnd), with the corners
// of the full curve that lie between them.
WINBASEAPI BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
WINBASEAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
// A path collects the figures of MoveToEx, LineTo, Polyline and Arc drawn
// between BeginPath and EndPath instead of drawing them; StrokePath draws
// its figures with the pen, FillPath fills them with the brush (alternate
// rule); both discard the path.
WINBASEAPI BOOL WINAPI BeginPath(HDC hdc);
WINBASEAPI BOOL WINAPI EndPath(HDC hdc);
WINBASEAPI BOOL WINAPI StrokePath(HDC hdc);
WINBASEAPI BOOL WINAPI FillPath(HDC hdc);
WINBASEAPI BOOL WINAPI AbortPath(HDC hdc);
// Inverts every other pixel of the rectangle's one-pixel border (XOR),
// starting at its top-left corner, so a second call restores them.
WINBASEAPI BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc);

// ---- Text. The synthetic font of a LOGFONTW: cell height H = |lfHeight|
// (0: 16); cell width W = lfWidth when positive, else (H + 1) / 2, one
// more for weights of FW_BOLD and above; ascent H - H / 4, descent H / 4,
// no leading. Every character advances W. A non-blank glyph (not a space,
// tab or no-break space) is drawn as the filled box of its cell's first
// W - 1 columns and its ascent rows, in the text colour, the box turned
// about the text origin by lfEscapement (tenths of a degree, counter-
// clockwise as seen). An italic face reports A = C = -max(1, H / 8) and
// B = W - A - C. Every text call is journalled (standin/display.h).

WINBASEAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
WINBASEAPI BOOL WINAPI GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm);
WINBASEAPI BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC);
// Text at (x, y), the top-left of its first cell; the background of the
// cells is filled with the background colour in OPAQUE mode.
WINBASEAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// ETO_OPAQUE fills lprect with the background colour first; ETO_CLIPPED
// keeps the text inside lprect. lpDx (advances) may be null.
WINBASEAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                                   const INT* lpDx);
// Lays out text in the rectangle by the DT_ formats above ("&x" shows x
// unless DT_NOPREFIX; "&&" shows "&"; tabs are 8 cells with
// DT_EXPANDTABS). cchText -1: up to the terminating zero. The height of
// the text, 0 on failure; DT_CALCRECT only sets the rectangle's right and
// bottom to the text's extent.
WINBASEAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);

// ---- Icons (cursors are the window side's, win/user.h). An icon comes from an RT_GROUP_ICON resource
// whose first entry names an RT_ICON image (a DIB of twice the icon's
// height: the colour rows, then the 1-bit mask where 1 is transparent).
// hInstance null with an IDI_ value gives a 32 x 32 icon of the stand-in
// (a coloured square framed in black).

#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_ERROR MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_WARNING MAKEINTRESOURCEW(32515)
#define IDI_INFORMATION MAKEINTRESOURCEW(32516)

WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
WINBASEAPI BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
// Frees an icon LoadIconW made from a module; TRUE for a stand-in icon
// (shared, never freed).
WINBASEAPI BOOL WINAPI DestroyIcon(HICON hIcon);
