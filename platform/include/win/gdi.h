// Stand-in Windows layer: the display side of the graphics interface. For
// now the desktop DC (GetDC with no window) and the font families of the
// machine, which EnumFontFamiliesW lists on it. The families installed are
// the world profile's "font_families" (see standin/world.h).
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

// hWnd null: a new DC of the desktop, released with ReleaseDC. A window
// DC is not served yet: null with ERROR_INVALID_WINDOW_HANDLE.
WINBASEAPI HDC WINAPI GetDC(HWND hWnd);
// Frees a DC that GetDC gave: 1, or 0 for a DC that is not a live display
// DC (a printer DC is freed with DeleteDC).
WINBASEAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
// Lists the installed font families on a display DC, one ENUMLOGFONTW and
// TEXTMETRICW each, in the profile's order; lpszFamily names one family
// (any case) or is null for all. Returns the callback's last answer, 1
// when nothing was listed, 0 with ERROR_INVALID_HANDLE for a DC that is
// not a live display DC or ERROR_INVALID_PARAMETER without a callback.
WINBASEAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpszFamily, FONTENUMPROCW lpProc, LPARAM lParam);

// ---- GDI objects of the user-interface side: system colours and solid
// brushes (the engine's brush objects of win/ddi.h are another thing).

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))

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

// The colour of a display element in the default scheme; 0 for an index
// outside COLOR_SCROLLBAR to COLOR_BTNHIGHLIGHT.
WINBASEAPI DWORD WINAPI GetSysColor(int nIndex);
// A new solid brush of the colour (its high byte ignored), freed with
// DeleteObject; null with ERROR_NOT_ENOUGH_MEMORY when it cannot be made.
WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
// Frees a GDI object made by this layer: TRUE, or FALSE with
// ERROR_INVALID_HANDLE for null, an object freed already or a handle of
// another kind.
WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ ho);
