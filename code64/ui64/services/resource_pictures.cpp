// Pictures of the resource modules and of .bmp files, icons, the preview
// colour adjustment and the preview palette.
#include "ui64/services/resource_pictures.h"

#include <cstring>
#include <iterator>
#include <mutex>

#include "context/context.h"
#include "outside/resource_strings.h"
#include "ui64/services/driver_paths.h"
#include "win/kernel.h"
#include "win/loader.h"
#include "win/printdc.h"
#include "win/shell.h"
#include "win/user.h"

namespace {

// clang-format off
constexpr BitmapRange kBitmapRanges[] = {
    {8213, 10000, kPictureModuleShared},
    {6001, 6228, kPictureModuleUi},
    {6239, 6400, kPictureModuleUi},
    {7955, 7972, kPictureModuleUi},
    {7983, 7999, kPictureModuleUi},
    {8101, 8169, kPictureModuleUi},
    {8184, 8212, kPictureModuleUi},
    {6229, 6238, kPictureModuleShared},
    {6401, 7954, kPictureModuleShared},
    {7973, 7982, kPictureModuleShared},
    {8000, 8100, kPictureModuleShared},
    {8170, 8183, kPictureModuleShared},
    {0, 0, 0},
};
// clang-format on
constexpr int kBitmapRangeRows = static_cast<int>(std::size(kBitmapRanges)) - 1;
// Keeps the header's count of 12 rows; the zero end row is never searched, because the loops stop
// at kBitmapRangeRows.
static_assert(kBitmapRangeRows == 12);

constexpr uint32_t kFileHeaderBytes = sizeof(BITMAPFILEHEADER);
constexpr uint32_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
// ReadFileInChunks asks _lread for at most this many bytes per call.
constexpr uint32_t kReadChunk = 16384;
// The most pixels a .bmp file's picture may have: the sheet draws a stamp
// or overlay picture into its page picture of a few hundred pixels, and
// the picture is made at the display's four bytes a pixel whatever its
// depth (a 1-bit file of 16384 x 16384 would take a gigabyte). A larger
// file is not loaded.
constexpr uint64_t kLargestBmpPixels = uint64_t{4096} * 4096;
// The size of a .bmp colour table and of the preview palette; an 8-bit file can fill all of it.
constexpr int kPaletteEntries = 256;
// A colour probed once on the screen: a nearest colour that differs from it marks a palette
// display.
constexpr COLORREF kPaletteProbe = 0xFF3333;
constexpr int kNeutral = 50;

// The module of a range row, or null when it cannot be had.
HMODULE ModuleOfRow(SettingsContext* context, const BitmapRange& row) {
  // UI rows resolve through the UI resource DLL and every other row through the shared one; a null
  // here makes the search go on to later rows.
  return row.module == kPictureModuleUi ? LoadResourceDll(context) : LoadResourceModule(context);
}

// The first row holding the id whose module can be had; its module.
HMODULE ModuleOfPicture(SettingsContext* context, uint32_t pictureId) {
  if (context == nullptr || pictureId == 0) return nullptr;
  for (int i = 0; i < kBitmapRangeRows; ++i) {
    const BitmapRange& row = kBitmapRanges[i];
    // Ranges include both ends: 6228 belongs to a UI row, 6229 to a shared one.
    if (pictureId < row.first || pictureId > row.last) continue;
    HMODULE module = ModuleOfRow(context, row);
    if (module != nullptr) return module;
  }
  return nullptr;
}

// The HFILE's value is used as the kernel handle that the Ex calls take for the same open file.
HANDLE KernelHandle(HFILE file) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file)); }

// Seeks to an absolute offset before each read, so callers need not track the position; a short
// read counts as failure.
bool ReadAt(HFILE file, uint64_t offset, void* buffer, uint32_t count) {
  LARGE_INTEGER at = {};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(KernelHandle(file), at, nullptr, FILE_BEGIN)) return false;
  return _lread(file, buffer, count) == count;
}

// The header and colour table of a .bmp file that passes every check, the
// offset of its pixels and their size; false for a file that must not be
// loaded.
struct BmpLayout {
  BITMAPINFOHEADER header;
  uint32_t tableEntries;
  uint64_t pixelOffset;
  uint64_t imageBytes;
};

// The checks run in order: file size, file header, info header, colour table, then the pixel
// bounds. On false, `layout` may be partly filled and must be ignored.
bool ReadBmpLayout(HFILE file, BmpLayout* layout, RGBQUAD* table) {
  BITMAPFILEHEADER fileHeader = {};
  LARGE_INTEGER size = {};
  // The size is taken first so the pixels can be bounded against the real file length below.
  if (!GetFileSizeEx(KernelHandle(file), &size) || size.QuadPart < 0) return false;
  if (!ReadAt(file, 0, &fileHeader, kFileHeaderBytes)) return false;
  BITMAPINFOHEADER& header = layout->header;
  if (!ReadAt(file, kFileHeaderBytes, &header, kInfoHeaderBytes)) return false;
  uint32_t bits = header.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0) return false;
  uint32_t entries = 0;
  if (bits <= 8) {
    uint32_t full = 1u << bits;
    // A zero biClrUsed means a full table: 2, 16 or 256 entries for 1, 4 or 8 bits. A larger count
    // is refused, so the read below stays inside the 256-entry table; 4 bits with biClrUsed 20 is
    // refused.
    entries = header.biClrUsed != 0 ? header.biClrUsed : full;
    if (entries > full) return false;
    if (!ReadAt(file, kFileHeaderBytes + kInfoHeaderBytes, table, entries * sizeof(RGBQUAD))) return false;
  }
  // Files of 16 bits and more carry no table here, so `entries` stays 0 and the table ends right
  // after the two headers.
  uint64_t tableEnd = kFileHeaderBytes + kInfoHeaderBytes + uint64_t{entries} * sizeof(RGBQUAD);
  uint64_t width = static_cast<uint64_t>(header.biWidth);
  // A negative height marks a top-down file; its magnitude is taken through int64 so the lowest
  // int32 does not overflow.
  uint64_t height = header.biHeight < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(header.biHeight))
                                        : static_cast<uint64_t>(header.biHeight);
  // Both factors are below 2^32, so the 64-bit product cannot wrap; 4096 x 4097 is refused.
  if (width * height > kLargestBmpPixels) return false;
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits take (72 + 31) / 32 * 4 = 12 bytes,
  // and 10 pixels at 1 bit take 4.
  uint64_t stride = (width * bits + 31) / 32 * 4;
  uint64_t image = stride * height;
  // An offset that points into the headers or the table is ignored, and the pixels are taken to
  // follow the table.
  uint64_t start = fileHeader.bfOffBits > tableEnd ? fileHeader.bfOffBits : tableEnd;
  // The 32-bit bound lets the size go into biSizeImage and the chunked read; the end check refuses
  // a file too short to hold its pixels.
  if (image == 0 || image > UINT32_MAX || start + image > static_cast<uint64_t>(size.QuadPart)) return false;
  // The computed size and table count replace the file's own, so the bitmap is described by what
  // was actually read.
  header.biSizeImage = static_cast<DWORD>(image);
  header.biClrUsed = entries;
  layout->tableEntries = entries;
  layout->pixelOffset = start;
  layout->imageBytes = image;
  return true;
}

struct PreviewPalette {
  std::mutex lock;
  std::once_flag probed;
  int display = 0;
  // Version and count form the LOGPALETTE head that UsePreviewPalette copies; `lock` guards
  // `entries`.
  WORD version = 0x300;
  WORD count = kPaletteEntries;
  PALETTEENTRY entries[kPaletteEntries] = {};
};

// The process's preview palette, made on first use and freed with the DLL
// (a palette left on the heap would outlive an unload of the DLL as a leak).
PreviewPalette& Palette() {
  // Built on the first call, thread-safely, as a function-local static.
  static PreviewPalette palette;
  return palette;
}

int PaletteDisplay() {
  PreviewPalette& palette = Palette();
  // The probe runs once per process; if the screen DC cannot be had, `display` stays 0 and is not
  // probed again.
  std::call_once(palette.probed, [&palette] {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return;
    COLORREF nearest = GetNearestColor(screen, kPaletteProbe);
    // A screen that cannot show the probe colour exactly returns a different nearest colour, which
    // is taken to mean a palette display.
    palette.display = nearest != CLR_INVALID && nearest != kPaletteProbe ? 1 : 0;
    ReleaseDC(nullptr, screen);
  });
  return palette.display;
}

// Clamps to 0..255: 264 becomes 255 and -10 becomes 0.
int Channel(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

}  // namespace

const BitmapRange* GetBitmapRangeTable(int* count) {
  if (count != nullptr) *count = kBitmapRangeRows;
  return kBitmapRanges;
}

HBITMAP LoadBitmapById(SettingsContext* context, uint32_t pictureId) {
  HMODULE module = ModuleOfPicture(context, pictureId);
  if (module == nullptr) return nullptr;
  return LoadBitmapW(module, MAKEINTRESOURCEW(pictureId));
}

HGLOBAL FindBitmapResource(SettingsContext* context, uint32_t pictureId, uint32_t* size) {
  // Zeroed first, so a failed search leaves 0 rather than the caller's old value.
  if (size != nullptr) *size = 0;
  HMODULE module = ModuleOfPicture(context, pictureId);
  if (module == nullptr) return nullptr;
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(pictureId), RT_BITMAP);
  if (info == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(module, info);
  if (loaded != nullptr && size != nullptr) *size = SizeofResource(module, info);
  return loaded;
}

HBITMAP LoadNamedBitmap(SettingsContext* context, const WCHAR* name) {
  if (name == nullptr) return nullptr;
  // Named bitmaps come only from the shared DLL; the range table is not consulted.
  HMODULE module = LoadResourceModule(context);
  if (module == nullptr) return nullptr;
  return LoadBitmapW(module, name);
}

// Reads from the file's current position, so the caller seeks first; the block must be memory that
// GlobalLock can pin.
int ReadFileInChunks(HFILE file, HGLOBAL block, uint32_t count) {
  if (block == nullptr) return 0;
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  if (bytes == nullptr) return 0;
  uint32_t done = 0;
  while (done < count) {
    uint32_t chunk = count - done < kReadChunk ? count - done : kReadChunk;
    UINT read = _lread(file, bytes + done, chunk);
    // A zero read at end of file stops the loop, which would otherwise never end; the shortfall
    // then gives 0.
    if (read == static_cast<UINT>(HFILE_ERROR) || read == 0) break;
    done += read;
  }
  GlobalUnlock(block);
  return done == count ? 1 : 0;
}

HBITMAP LoadBmpFile(const WCHAR* path, int32_t* width, int32_t* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  HFILE file = HFILE_ERROR;
  if (!OpenBitmapFile(path, &file)) return nullptr;
  // The header and a full table of 256 entries, of which the file's fill
  // the first.
  struct {
    // Laid out as a BITMAPINFO with a full table; zero initialisation leaves the entries past the
    // file's table black.
    BITMAPINFOHEADER header;
    RGBQUAD table[kPaletteEntries];
  } info = {};
  BmpLayout layout = {};
  HBITMAP bitmap = nullptr;
  if (ReadBmpLayout(file, &layout, info.table)) {
    info.header = layout.header;
    // Zero-initialised so every pixel byte is defined; it is freed below on every path.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(layout.imageBytes));
    LARGE_INTEGER at = {};
    at.QuadPart = static_cast<LONGLONG>(layout.pixelOffset);
    if (block != nullptr && SetFilePointerEx(KernelHandle(file), at, nullptr, FILE_BEGIN) &&
        ReadFileInChunks(file, block, static_cast<uint32_t>(layout.imageBytes))) {
      // The bitmap is made compatible with the display, so it takes the display's format whatever
      // the file's depth.
      HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
      const void* pixels = GlobalLock(block);
      if (display != nullptr && pixels != nullptr) {
        bitmap = CreateDIBitmap(display, &info.header, CBM_INIT, pixels, reinterpret_cast<BITMAPINFO*>(&info),
                                DIB_RGB_COLORS);
      }
      if (pixels != nullptr) GlobalUnlock(block);
      if (display != nullptr) DeleteDC(display);
    }
    // The pixel block is only needed for CreateDIBitmap and is freed whether or not the bitmap was
    // made.
    if (block != nullptr) GlobalFree(block);
  }
  _lclose(file);
  if (bitmap != nullptr) {
    if (width != nullptr) *width = layout.header.biWidth;
    // The height keeps its sign, so a top-down file reports a negative height.
    if (height != nullptr) *height = layout.header.biHeight;
  }
  return bitmap;
}

void DrawResourceIcon(SettingsContext* context, HDC dc, int x, int y, uint16_t iconId) {
  if (dc == nullptr) return;
  HMODULE module = LoadResourceDll(context);
  if (module == nullptr) return;
  HICON icon = LoadIconW(module, MAKEINTRESOURCEW(iconId));
  if (icon == nullptr) return;
  DrawIcon(dc, x, y, icon);
  DestroyIcon(icon);
}

void DrawIconInWindow(SettingsContext* context, HWND window, uint16_t iconId) {
  if (window == nullptr) return;
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  DrawResourceIcon(context, dc, 0, 0, iconId);
  ReleaseDC(window, dc);
}

COLORREF AdjustPreviewColour(SettingsContext* context, COLORREF colour, int grey) {
  // Without a context or its work data, the colour comes back as given.
  if (context == nullptr || context->work == nullptr) return colour;
  const int32_t* v = context->work->pictures.adjust;
  int bright = v[0], contrast = v[1], sat = v[2], rbal = v[3], gbal = v[4], bbal = v[5];
  // With all six values neutral, the colour is returned at once, even when `grey` is set.
  if (bright == kNeutral && contrast == kNeutral && sat == kNeutral && rbal == kNeutral && gbal == kNeutral &&
      bbal == kNeutral) {
    return colour;
  }
  int r = static_cast<int>(colour & 0xFF);
  int g = static_cast<int>((colour >> 8) & 0xFF);
  int b = static_cast<int>((colour >> 16) & 0xFF);
  // Luma with weights of 30, 59 and 11 percent; cr and cb below are red's and blue's differences
  // from it.
  int y = (30 * r + 59 * g + 11 * b) / 100;
  if (bright != kNeutral || sat != kNeutral) {
    int cr = r - y;
    int cb = b - y;
    if (bright != kNeutral) {
      // Maps 0..100 to about -75..75: 60 gives (180 - 150) / 2 = 15.
      int level = (3 * bright - 150) / 2;
      // Dark values scale by (level + 128) / 128 and bright ones move toward 255: with level 15, y
      // 100 becomes 111 and y 200 becomes 206.
      y = y > 128 ? ((128 - level) * y + 255 * level) / 128 : y * (level + 128) / 128;
    }
    if (sat != kNeutral) {
      int level = (3 * sat - 150) / 2;
      // The colour differences, negative ones included, follow the same curve as brightness.
      auto saturate = [level](int c) { return c <= 128 ? c * (level + 128) / 128 : ((128 - level) * c + 255 * level) / 128; };
      cr = saturate(cr);
      cb = saturate(cb);
    }
    r = y + cr;
    // Green is solved from the luma formula, so the three channels give back the adjusted y.
    g = y - 30 * cr / 59 - 11 * cb / 59;
    b = y + cb;
    // Only negatives are cut here; values above 255 last until Channel at the end.
    if (r < 0) r = 0;
    if (g < 0) g = 0;
    if (b < 0) b = 0;
  }
  if (grey != 0) {
    // Grey uses the adjusted luma and skips the balance.
    r = g = b = y;
  } else {
    // Each balance adds its offset from 50 directly: red balance 60 adds 10.
    r += rbal - kNeutral;
    g += gbal - kNeutral;
    b += bbal - kNeutral;
  }
  if (contrast != kNeutral) {
    int level = contrast + kNeutral;
    // Contrast 60 gives level 110 and c becomes 276 * c / 256 - 10: 128 stays 128, while 0 and 255
    // go to -10 and 264, which Channel clamps to 0 and 255.
    auto stretch = [level](int c) { return (2 * level + 56) * c / 256 - level + 100; };
    r = stretch(r);
    g = stretch(g);
    b = stretch(b);
  }
  // COLORREF keeps red in the low byte and blue in the third.
  return static_cast<COLORREF>(Channel(r) | Channel(g) << 8 | Channel(b) << 16);
}

HPALETTE UsePreviewPalette(HDC dc, int index, COLORREF colour) {
  int display = PaletteDisplay();
  // The probe result travels as the handle's integer value, 1 or 0.
  if (dc == nullptr) return reinterpret_cast<HPALETTE>(static_cast<intptr_t>(display));
  if (display == 0) return nullptr;
  PreviewPalette& palette = Palette();
  // Keeps entry writes and the copy below from overlapping across threads.
  std::lock_guard<std::mutex> guard(palette.lock);
  if (index < 0) {
    // LOGPALETTE's layout: version, count, then the entries.
    struct {
      WORD version;
      WORD count;
      PALETTEENTRY entries[kPaletteEntries];
    } copy = {palette.version, palette.count, {}};
    // Copied under the lock, so CreatePalette sees one consistent set of entries.
    std::memcpy(copy.entries, palette.entries, sizeof copy.entries);
    HPALETTE made = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&copy));
    if (made == nullptr) return nullptr;
    // The new palette stays selected in the DC; the earlier one is returned so the caller can
    // select it back.
    HPALETTE earlier = SelectPalette(dc, made, FALSE);
    RealizePalette(dc);
    return earlier;
  }
  // Indexes above 255 are ignored.
  if (index < kPaletteEntries) {
    palette.entries[index] = {static_cast<BYTE>(colour & 0xFF), static_cast<BYTE>((colour >> 8) & 0xFF),
                              static_cast<BYTE>((colour >> 16) & 0xFF), 0};
  }
  return nullptr;
}

int GetCommonControlsVersion() {
  // The library is loaded only for this query and freed again before returning.
  HMODULE comctl = LoadLibraryW(u"comctl32.dll");
  if (comctl == nullptr) return 0;
  auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(comctl, "DllGetVersion"));
  int version = 0;
  if (getVersion != nullptr) {
    DLLVERSIONINFO info = {};
    info.cbSize = sizeof info;
    // A negative HRESULT leaves 0; version 6.10 gives 610.
    if (getVersion(&info) >= 0) version = static_cast<int>(info.dwMajorVersion * 100 + info.dwMinorVersion);
  }
  FreeLibrary(comctl);
  return version;
}
