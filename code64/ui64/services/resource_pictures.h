// Pictures of the two resource modules and of .bmp files: bitmaps by id
// through the table of id ranges, bitmaps by name, a user's .bmp file read
// with every size checked, icons, the colour adjustment of previews and
// the process-wide preview palette.
#pragma once

#include <cstdint>

#include "win/files.h"
#include "win/gdi.h"
#include "win/types.h"

struct SettingsContext;

// Which module holds a range of picture ids.
constexpr uint32_t kPictureModuleUi = 0;      // the UI resource DLL
constexpr uint32_t kPictureModuleShared = 1;  // the shared resource DLL

// One row of the picture range table.
struct BitmapRange {
  uint32_t first;
  uint32_t last;
  uint32_t module;
};
// The picture range table (12 rows, then an end row of zeros); `count`
// receives 12.
const BitmapRange* GetBitmapRangeTable(int* count);

// The bitmap of a picture id from the first row whose range holds the id
// and whose module can be had (a row without its module is passed over);
// null when none.
HBITMAP LoadBitmapById(SettingsContext* context, uint32_t pictureId);
// The loaded RT_BITMAP resource of a picture id, found as LoadBitmapById
// finds the bitmap; `size` (may be null) receives its size in bytes. Null
// when none.
HGLOBAL FindBitmapResource(SettingsContext* context, uint32_t pictureId, uint32_t* size = nullptr);
// A bitmap of the shared resource DLL by name; null without the DLL.
HBITMAP LoadNamedBitmap(SettingsContext* context, const WCHAR* name);

// A bitmap of a .bmp file; width and height receive its size. A file is
// loaded only when its info header is 40 bytes long, its bit count is 1,
// 4, 8, 16, 24 or 32 without compression, width and height are not zero,
// it has at most 4096 x 4096 pixels and its pixels lie within the file; the colour table has biClrUsed
// entries when that is set, and the pixels start at the file header's
// offset when it lies after the table. Otherwise null with width and
// height 0.
HBITMAP LoadBmpFile(const WCHAR* path, int32_t* width, int32_t* height);
// Reads `count` bytes from the file's position into the movable block in
// chunks of at most 16,384 bytes: 1 when all of them were read, 0 on a
// read error or a short file.
int ReadFileInChunks(HFILE file, HGLOBAL block, uint32_t count);

// Draws icon `iconId` of the UI resource DLL at (x, y); nothing without a
// DC or the DLL.
void DrawResourceIcon(SettingsContext* context, HDC dc, int x, int y, uint16_t iconId);
// Draws the icon at the top left of the window; nothing without a window.
void DrawIconInWindow(SettingsContext* context, HWND window, uint16_t iconId);

// The colour adjusted by the context's six preview values (brightness,
// contrast, saturation, red, green and blue balance; 50 neutral), or its
// grey when `grey` is non-zero. Divisions cut towards zero at each step.
COLORREF AdjustPreviewColour(SettingsContext* context, COLORREF colour, int grey);

// The preview palette on a palette display. Without a DC: 1 when the
// display is a palette display, else 0, as the handle's value. On any
// other display: null, nothing done. Index below 0: a palette made from
// the preview palette is selected into the DC as a foreground palette and
// realised; the DC's earlier palette is the answer. Otherwise the entry
// `index` (0-255) becomes the colour; null.
HPALETTE UsePreviewPalette(HDC dc, int index, COLORREF colour = 0);

// comctl32.dll's version as major x 100 + minor; 0 when it cannot be
// asked.
int GetCommonControlsVersion();
