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
