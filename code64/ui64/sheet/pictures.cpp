// The picture service: placement, transparency, themed background, colour
// adjustment and the off-screen composition of a control's pictures.
#include "ui64/sheet/pictures.h"

#include <cstring>

#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "ui64/services/dialog_tables.h"
#include "ui64/services/resource_pictures.h"
#include "ui64/sheet/item_control.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/loader.h"
#include "win/printdc.h"
#include "win/user.h"

namespace {

// Picture values below this are resource ids. Values at or above it are read by ComposePreview as
// pointers to wide-character names, which have no placement row and no raw DIB.
constexpr ULONG_PTR kFirstPictureName = 0x10000;
// If the common-controls version is at or below this value, no themed background is drawn.
constexpr int kCommonControlsThemed = 599;
// The part id passed to DrawThemeBackground for the "Tab" theme.
constexpr int kThemeTabPane = 9;
// Table capacity of DibInfo. LoadRawPicture caps entries at 1 << bits with bits ≤ 8, so at most
// 256 entries are ever copied into it.
constexpr int kMaxTableEntries = 256;

// Signatures for UxTheme exports that DrawThemedBackground looks up at run time rather than
// linking.
typedef HANDLE(WINAPI* OpenThemeDataProc)(HWND, LPCWSTR);
typedef HRESULT(WINAPI* CloseThemeDataProc)(HANDLE);
typedef BOOL(WINAPI* IsThemeActiveProc)();
typedef HRESULT(WINAPI* DrawThemeBackgroundProc)(HANDLE, HDC, int, int, const RECT*, const RECT*);

// Null when there is no context or no work area. Every public function here then returns without
// drawing.
PictureUiState* StateOf(SettingsContext* context) {
  return context != nullptr && context->work != nullptr ? &context->work->pictures : nullptr;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// The placement row of a picture id, or null.
const ControlDrawRow* FindDrawRow(PictureName picture) {
  // Id 0 and name pointers have no placement row.
  if (picture == 0 || picture >= kFirstPictureName) return nullptr;
  const ControlDrawRow* rows = GetControlDrawTable();
  for (const ControlDrawRow* row = rows; row != nullptr && row->pictureId != 0; ++row) {
    if (row->pictureId == picture) return row;
  }
  return nullptr;
}

// RGBQUAD stores blue, green, red; COLORREF is 0x00BBGGRR. Example: red 0x12, green 0x34, blue
// 0x56 gives 0x563412.
COLORREF ColourOf(const RGBQUAD& quad) {
  return static_cast<COLORREF>(quad.rgbRed | quad.rgbGreen << 8 | quad.rgbBlue << 16);
}
// The inverse of ColourOf. The braces fill rgbBlue, rgbGreen and rgbRed in that order, so 0x563412
// gives blue 0x56, green 0x34 and red 0x12.
RGBQUAD QuadOf(COLORREF colour) {
  return {static_cast<BYTE>((colour >> 16) & 0xFF), static_cast<BYTE>((colour >> 8) & 0xFF),
          static_cast<BYTE>(colour & 0xFF), 0};
}

// A picture's raw DIB of 8 bits a pixel or fewer, checked against the
// resource's size: its header, colour table and pixels.
struct RawPicture {
  // The loaded resource. FreeRawPicture releases it even when the later checks failed.
  HGLOBAL resource = nullptr;
  // Points into the locked resource, like `table` and `pixels`, so it is valid only until
  // FreeRawPicture.
  const BITMAPINFOHEADER* header = nullptr;
  const RGBQUAD* table = nullptr;
  uint32_t entries = 0;
  const BYTE* pixels = nullptr;
  uint32_t pixelBytes = 0;
  bool indexed = false;  // 8 bits a pixel or fewer (plain or run-length), its table and pixels inside the resource
};

// On any failed check the result is returned partly filled with `indexed` false. Callers test
// `indexed`, and KeyColour tests `table`, before using the pixels.
RawPicture LoadRawPicture(SettingsContext* context, PictureName picture) {
  RawPicture raw;
  if (picture == 0 || picture >= kFirstPictureName) return raw;
  uint32_t size = 0;
  raw.resource = FindBitmapResource(context, static_cast<uint32_t>(picture), &size);
  if (raw.resource == nullptr) return raw;
  const auto* bytes = static_cast<const BYTE*>(LockResource(raw.resource));
  if (bytes == nullptr || size < sizeof(BITMAPINFOHEADER)) return raw;
  raw.header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
  uint32_t bits = raw.header->biBitCount;
  // Only 1 to 8 bits a pixel are accepted, and the header's own size must fit inside the resource.
  if (bits == 0 || bits > 8 || raw.header->biSize < sizeof(BITMAPINFOHEADER) || raw.header->biSize > size) return raw;
  uint32_t full = 1u << bits;
  // Example: 4 bits with biClrUsed 0 gives 16 entries, while biClrUsed 10 gives 10.
  raw.entries = raw.header->biClrUsed != 0 && raw.header->biClrUsed < full ? raw.header->biClrUsed : full;
  // Computed in 64 bits so a large biSize or entry count cannot wrap. With >= at least one pixel
  // byte must follow the table.
  uint64_t tableEnd = uint64_t{raw.header->biSize} + uint64_t{raw.entries} * sizeof(RGBQUAD);
  if (tableEnd >= size) return raw;
  raw.table = reinterpret_cast<const RGBQUAD*>(bytes + raw.header->biSize);
  raw.pixels = bytes + tableEnd;
  raw.pixelBytes = static_cast<uint32_t>(size - tableEnd);
  // The pixels must cover every row the header claims; run-length pixels
  // (8 bits BI_RLE8, 4 bits BI_RLE4, bottom-up) the size the header gives
  // them.
  uint64_t width = raw.header->biWidth > 0 ? static_cast<uint64_t>(raw.header->biWidth) : 0;
  int64_t h = raw.header->biHeight;
  // A negative height means a top-down DIB; only the row count is kept here.
  uint64_t height = static_cast<uint64_t>(h < 0 ? -h : h);
  uint32_t compression = raw.header->biCompression;
  // Run-length data is accepted only for the bit depth that matches it and only bottom-up.
  bool runLength = ((compression == BI_RLE8 && bits == 8) || (compression == BI_RLE4 && bits == 4)) && h > 0;
  uint64_t needed = 0;
  if (compression == BI_RGB) {
    // Rows are padded to 4 bytes. Example: width 10 at 4 bits is (40 + 31) / 32 = 2 words, which
    // is 8 bytes a row, so 20 rows need 160 bytes.
    needed = (width * bits + 31) / 32 * 4 * height;
  } else if (runLength) {
    // For run-length data the header's biSizeImage is used; a value of 0 leaves the picture
    // non-indexed.
    needed = raw.header->biSizeImage;
  }
  // Any other compression leaves `needed` at 0, so the picture is treated as non-indexed.
  raw.indexed = (compression == BI_RGB || runLength) && width != 0 && height != 0 && needed != 0 &&
                needed <= raw.pixelBytes;
  return raw;
}

void FreeRawPicture(RawPicture& raw) {
  if (raw.resource != nullptr) FreeResource(raw.resource);
  // Resets every field, so a second FreeRawPicture does nothing.
  raw = RawPicture();
}

// A copy of the picture's header with a colour table of our own.
struct DibInfo {
  // The header followed directly by the table has BITMAPINFO layout, which is how DrawRaw passes
  // it to SetDIBitsToDevice.
  BITMAPINFOHEADER header;
  RGBQUAD table[kMaxTableEntries];
};

// biSize is reset to the plain header size because the table now follows the header directly, even
// when the resource's header was longer. Entries past raw.entries stay zero.
DibInfo InfoWithTable(const RawPicture& raw) {
  DibInfo info = {};
  info.header = *raw.header;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biClrUsed = raw.entries;
  std::memcpy(info.table, raw.table, raw.entries * sizeof(RGBQUAD));
  return info;
}

// The resource's pixels are drawn unchanged at (x, y) with the given table. DIB_RGB_COLORS makes
// the table entries direct colours, so recolouring needs only a new table.
void DrawRaw(HDC dc, int x, int y, const RawPicture& raw, const DibInfo& info) {
  LONG h = raw.header->biHeight < 0 ? -raw.header->biHeight : raw.header->biHeight;
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(raw.header->biWidth), static_cast<DWORD>(h), 0, 0, 0,
                    static_cast<UINT>(h), raw.pixels, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

// The key colour: for 4 bits the colour of the first pixel's high nibble,
// for a compressed bitmap the colour of its pixel (0, height - 1), else
// the default key.
COLORREF KeyColour(const RawPicture& raw, HDC pictureDc, int height) {
  if (raw.table == nullptr) return kPictureKeyColour;
  if (raw.header->biCompression != BI_RGB) return GetPixel(pictureDc, 0, height - 1);
  if (raw.header->biBitCount == 4 && raw.pixelBytes > 0) {
    // Example: a first byte of 0x3A gives index 3.
    uint32_t index = raw.pixels[0] >> 4;
    if (index < raw.entries) return ColourOf(raw.table[index]);
  }
  return kPictureKeyColour;
}

// Draws the key mask into the layer at (x, y): key pixels black, all
// others white.
void DrawKeyMask(HDC layer, int x, int y, const RawPicture& raw, COLORREF key) {
  // Only the table is recoloured; each index keeps its pixels, so every key-coloured entry turns
  // black and all others white.
  DibInfo mask = InfoWithTable(raw);
  for (uint32_t i = 0; i < raw.entries; ++i) {
    mask.table[i] = ColourOf(raw.table[i]) == key ? QuadOf(0) : QuadOf(0xFFFFFF);
  }
  DrawRaw(layer, x, y, raw, mask);
}

// Puts back the palette a DC held and deletes the one selected into it.
void RestorePalette(HDC dc, HPALETTE earlier) {
  if (dc == nullptr || earlier == nullptr) return;
  // SelectPalette returns the palette it replaces, which is the one selected earlier by
  // UsePreviewPalette.
  HPALETTE ours = SelectPalette(dc, earlier, FALSE);
  if (ours != nullptr && ours != earlier) DeleteObject(ours);
}

// Draws the picture's adjusted colours over its own pixels in the picture
// DC (whose origin is the picture's, wherever the picture is then placed)
// and selects the preview palette into it; the DC's earlier palette.
HPALETTE DrawAdjusted(SettingsContext* context, HDC pictureDc, const RawPicture& raw, int grey) {
  // Each table colour goes through AdjustPreviewColour, and `grey` is passed along. Entry i of the
  // preview palette receives the same colour, then the palette is selected and the picture redrawn
  // over the selected bitmap.
  DibInfo adjusted = InfoWithTable(raw);
  for (uint32_t i = 0; i < raw.entries; ++i) {
    COLORREF colour = AdjustPreviewColour(context, ColourOf(raw.table[i]), grey);
    adjusted.table[i] = QuadOf(colour);
    UsePreviewPalette(pictureDc, static_cast<int>(i), colour);
  }
  HPALETTE earlier = UsePreviewPalette(pictureDc, -1);
  DrawRaw(pictureDc, 0, 0, raw, adjusted);
  return earlier;
}

// Makes the composition buffer at the first drawing and turns the target
// into it: false when the buffer cannot be made (the drawing stops).
bool UseComposition(PictureUiState* state, HDC* target, RECT* rect) {
  // If no composition is open, the caller draws straight into the target and the rectangle is left
  // as given.
  if (state == nullptr || state->compositionOpen == 0) return true;
  // The buffer is made once per Begin/End pair, sized by the first rectangle. Later calls only
  // move their rectangle to its origin.
  if (state->compositionDc == nullptr) {
    HDC buffer = CreateCompatibleDC(*target);
    if (buffer == nullptr) return false;
    // The bitmap is made compatible with the target because a new memory DC holds a monochrome
    // bitmap, which would give a one-bit buffer.
    HBITMAP bitmap = CreateCompatibleBitmap(*target, Width(*rect), Height(*rect));
    if (bitmap == nullptr) {
      DeleteDC(buffer);
      return false;
    }
    HGDIOBJ previous = SelectObject(buffer, bitmap);
    if (previous == nullptr) {
      DeleteObject(bitmap);
      DeleteDC(buffer);
      return false;
    }
    state->compositionDc = buffer;
    // Saved so EndPreviewBuffer can deselect and delete the buffer bitmap.
    state->previousBitmap = static_cast<HBITMAP>(previous);
    // The composition starts from what the target shows.
    BitBlt(buffer, 0, 0, Width(*rect), Height(*rect), *target, rect->left, rect->top, SRCCOPY);
  }
  *rect = {0, 0, Width(*rect), Height(*rect)};
  *target = state->compositionDc;
  return true;
}

// The themed page background behind the layer's transparent parts: true
// when it was drawn (the layer then holds it where the picture does not
// show).
bool DrawThemedBackground(DialogRecord* dialog, ControlRecord* control, HDC target, HDC layer, const RECT& rect,
                          COLORREF background, int noTheme) {
  if (dialog == nullptr || dialog->window == nullptr || control == nullptr || control->window == nullptr) return false;
  // The dialog's modal-open flag.
  if (dialog->state != 0 || noTheme != 0) return false;
  // A themed pane is used only when the picture background is the button-face system colour and
  // the dialog's state and noTheme are 0.
  if (background != GetSysColor(COLOR_BTNFACE)) return false;
  if (GetCommonControlsVersion() <= kCommonControlsThemed) return false;
  // Every missing library or export leads to false, so the caller fills the background colour
  // instead.
  HMODULE uxtheme = LoadLibraryW(u"UxTheme.DLL");
  if (uxtheme == nullptr) return false;
  bool drawn = false;
  auto drawBackground = reinterpret_cast<DrawThemeBackgroundProc>(GetProcAddress(uxtheme, "DrawThemeBackground"));
  auto openTheme = reinterpret_cast<OpenThemeDataProc>(GetProcAddress(uxtheme, "OpenThemeData"));
  auto closeTheme = reinterpret_cast<CloseThemeDataProc>(GetProcAddress(uxtheme, "CloseThemeData"));
  auto themeActive = reinterpret_cast<IsThemeActiveProc>(GetProcAddress(uxtheme, "IsThemeActive"));
  // Theme data is opened for the "Tab" class on the dialog window.
  HANDLE theme = drawBackground != nullptr && openTheme != nullptr ? openTheme(dialog->window, u"Tab") : nullptr;
  if (theme != nullptr && themeActive != nullptr && themeActive()) {
    HDC further = CreateCompatibleDC(target);
    HBITMAP bitmap = further != nullptr ? CreateCompatibleBitmap(target, Width(rect), Height(rect)) : nullptr;
    HGDIOBJ previous = bitmap != nullptr ? SelectObject(further, bitmap) : nullptr;
    if (previous != nullptr) {
      RECT page = {};
      GetClientRect(dialog->window, &page);
      // The dialog's client area is shrunk to the tab display area and mapped into the control's
      // coordinates. The drawn pane then lines up with where the control sits on the page.
      SendMessageW(dialog->window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
      MapWindowPoints(dialog->window, control->window, reinterpret_cast<POINT*>(&page), 2);
      RECT clip = {};
      GetClientRect(control->window, &clip);
      drawBackground(theme, further, kThemeTabPane, 0, &page, &clip);
      // The layer holds the key mask, with key pixels black and the rest white. Inverted and ANDed
      // with the pane, it keeps the pane only where the key was and is black under the picture.
      PatBlt(layer, 0, 0, Width(rect), Height(rect), DSTINVERT);
      BitBlt(layer, 0, 0, Width(rect), Height(rect), further, 0, 0, SRCAND);
      SelectObject(further, previous);
      drawn = true;
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (further != nullptr) DeleteDC(further);
  }
  // The theme is closed and the library freed on every call, so nothing is kept between drawings.
  if (theme != nullptr && closeTheme != nullptr) closeTheme(theme);
  FreeLibrary(uxtheme);
  return drawn;
}

void FillWithColour(HDC dc, const RECT& area, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) return;
  FillRect(dc, &area, brush);
  // The brush is created and deleted for each fill.
  DeleteObject(brush);
}

// A layer DC of the rectangle's size holding its own bitmap; null when
// either cannot be made.
struct Layer {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
};

// The DC is made compatible with `compatibleDc` and the bitmap with `bitmapDc`. Callers pass
// pictureDc there, so the layer has the picture bitmap's format. Any failure releases everything
// made so far and returns a Layer with a null dc.
Layer MakeLayer(HDC compatibleDc, HDC bitmapDc, LONG width, LONG height) {
  Layer layer;
  layer.dc = CreateCompatibleDC(compatibleDc);
  if (layer.dc == nullptr) return layer;
  layer.bitmap = CreateCompatibleBitmap(bitmapDc, width, height);
  if (layer.bitmap != nullptr) layer.previous = SelectObject(layer.dc, layer.bitmap);
  if (layer.previous == nullptr) {
    if (layer.bitmap != nullptr) DeleteObject(layer.bitmap);
    DeleteDC(layer.dc);
    layer = Layer();
  }
  return layer;
}

void FreeLayer(Layer& layer) {
  if (layer.dc == nullptr) return;
  // The earlier object is selected back before the bitmap is deleted, because GDI will not delete
  // a bitmap still selected into a DC.
  SelectObject(layer.dc, layer.previous);
  DeleteObject(layer.bitmap);
  DeleteDC(layer.dc);
  layer = Layer();
}

}  // namespace

// Only opens the composition and clears the own-size record; the buffer itself is made by the
// first composing call.
void BeginPreviewBuffer(SettingsContext* context) {
  PictureUiState* state = StateOf(context);
  if (state == nullptr) return;
  state->compositionOpen = 1;
  state->compositionDc = nullptr;
  state->previousBitmap = nullptr;
  state->ownSize = 0;
  state->ownWidth = 0;
  state->ownHeight = 0;
}

void EndPreviewBuffer(SettingsContext* context, HWND window, const RECT* rect) {
  PictureUiState* state = StateOf(context);
  // Needs a window or a rectangle; with neither, the composition stays open.
  if (state == nullptr || (window == nullptr && rect == nullptr) || state->compositionOpen == 0) return;
  state->compositionOpen = 0;
  RECT destination = {};
  if (rect != nullptr) {
    destination = *rect;
  } else {
    GetClientRect(window, &destination);
  }
  // The buffer exists only if some picture reached UseComposition.
  if (state->compositionDc != nullptr) {
    HDC dc = GetItemDC(context, window);
    if (dc != nullptr) {
      // ownSize is 1 when a Fill picture was drawn at its own size. The buffer is then stretched,
      // so a 100×80 picture shown in 200×160 is doubled.
      if (state->ownSize == 1) {
        StretchBlt(dc, destination.left, destination.top, Width(destination), Height(destination),
                   state->compositionDc, 0, 0, state->ownWidth, state->ownHeight, SRCCOPY);
      } else {
        BitBlt(dc, destination.left, destination.top, Width(destination), Height(destination), state->compositionDc,
               0, 0, SRCCOPY);
      }
      ReleaseItemDC(context, window, dc);
    }
    // Deselecting returns the buffer bitmap, which is then deleted with its DC.
    HGDIOBJ buffer = SelectObject(state->compositionDc, state->previousBitmap);
    if (buffer != nullptr) DeleteObject(buffer);
    DeleteDC(state->compositionDc);
  }
  state->ownSize = 0;
  state->compositionDc = nullptr;
  state->previousBitmap = nullptr;
}

void DrawPreview(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HWND window,
                 const RECT* rect, PictureName picture, uint32_t flags, int noTheme) {
  PictureUiState* state = StateOf(context);
  // Example: a window area of 200×100 with Centre|Middle and a row offset of (0, 0) gives the
  // anchor (100, 50). ComposePreview then moves the picture back by half its size.
  if (state == nullptr || (window == nullptr && rect == nullptr)) return;
  COLORREF savedBackground = state->backgroundColor;
  RECT area = {};
  if (window != nullptr) {
    GetClientRect(window, &area);
  } else {
    area = *rect;
    // A given rectangle is always centred both ways.
    flags |= kPictureCentre | kPictureMiddle;
  }
  int x = 0;
  int y = 0;
  const ControlDrawRow* row = FindDrawRow(picture);
  if (row != nullptr) {
    x = row->x;
    y = row->y;
    // The row adds its own offset and placement bits to the caller's flags.
    flags |= row->placement;
  }
  // With Fill, the area becomes the bitmap's own size. The bitmap is loaded only to be measured,
  // and a failed load gives 0×0.
  if ((flags & kPictureFill) != 0) {
    HBITMAP bitmap = LoadBitmapById(context, static_cast<uint32_t>(picture));
    BITMAP size = {};
    if (bitmap != nullptr) {
      GetObjectW(bitmap, sizeof size, &size);
      DeleteObject(bitmap);
    }
    area = {0, 0, size.bmWidth, size.bmHeight};
  }
  if ((flags & kPictureRight) != 0) x += Width(area);
  if ((flags & kPictureCentre) != 0) x += Width(area) / 2;
  if ((flags & kPictureMiddle) != 0) y += Height(area) / 2;
  if ((flags & kPictureBottom) != 0) y += Height(area);
  HDC dc = GetItemDC(context, window);
  if (dc == nullptr) return;
  if (row != nullptr) {
    // A row's background colour lasts only for this drawing; it is restored on the last line.
    if (row->kind == kDrawRowBackgroundColour) state->backgroundColor = row->value;
    // The row's background picture is composed first. With OnBackground it is ANDed in and the
    // picture overlays it; otherwise it is merge-painted and the picture is ANDed over it and
    // keyed.
    if (row->backgroundId != 0) {
      if ((flags & kPictureOnBackground) != 0) {
        ComposePreview(context, dialog, control, dc, &area, x, y, row->backgroundId, flags | kPictureAnd, noTheme);
        flags |= kPictureOverlay;
      } else {
        ComposePreview(context, dialog, control, dc, &area, x, y, row->backgroundId, flags | kPictureMergePaint,
                       noTheme);
        flags |= kPictureAnd | kPictureOverlay;
      }
    }
  }
  // The variant request is consumed here, so it affects one picture only.
  if (state->colourVariant != 0) {
    state->colourVariant = 0;
    ComposeAdjustedPicture(context, dc, &area, x, y, static_cast<uint32_t>(picture), flags);
  } else {
    ComposePreview(context, dialog, control, dc, &area, x, y, picture, flags, noTheme);
  }
  ReleaseItemDC(context, window, dc);
  state->backgroundColor = savedBackground;
}

void ComposePreview(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, HDC target,
                    const RECT* rect, int x, int y, PictureName picture, uint32_t flags, int noTheme) {
  PictureUiState* state = StateOf(context);
  if (state == nullptr || target == nullptr || rect == nullptr) return;
  COLORREF key = kPictureKeyColour;
  // grey is 1 when the machine-type colour item's option is 0.
  int grey = GetOptionById(context, kItemMachineTypeColor) == 0 ? 1 : 0;
  RECT area = *rect;
  if (!UseComposition(state, &target, &area)) return;
  HDC pictureDc = CreateCompatibleDC(target);
  if (pictureDc == nullptr) return;
  bool filePicture = false;
  HBITMAP bitmap = nullptr;
  // Picture 0 takes over the stored sample bitmap, which is deleted at the end. It is centred in
  // the area.
  if (picture == 0) {
    bitmap = state->sampleBitmap;
    state->sampleBitmap = nullptr;
    x = area.right / 2;
    y = area.bottom / 2;
    flags |= kPictureCentre | kPictureMiddle;
  } else if (picture < kFirstPictureName) {
    bitmap = LoadBitmapById(context, static_cast<uint32_t>(picture));
  } else {
    // A name whose second character is ':' is read as a file path. Any other name is loaded as a
    // named bitmap.
    const auto* name = reinterpret_cast<const WCHAR*>(picture);
    if (name[0] != 0 && name[1] == u':') {
      filePicture = true;
      int32_t width = 0;
      int32_t height = 0;
      bitmap = LoadBmpFile(name, &width, &height);
    } else {
      bitmap = LoadNamedBitmap(context, name);
    }
  }
  HGDIOBJ previous = bitmap != nullptr ? SelectObject(pictureDc, bitmap) : nullptr;
  // If nothing could be selected, the picture DC and any loaded bitmap are released and nothing is
  // drawn.
  if (previous == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(pictureDc);
    return;
  }
  BITMAP size = {};
  GetObjectW(bitmap, sizeof size, &size);
  int w = size.bmWidth;
  int h = size.bmHeight;
  // File pictures are stretched over the area. Resource pictures are drawn at their own size at
  // the buffer origin, and that size is recorded so EndPreviewBuffer stretches the buffer.
  if ((flags & kPictureFill) != 0) {
    if (filePicture) {
      StretchBlt(target, area.left, area.top, Width(area), Height(area), pictureDc, 0, 0, w, h, SRCCOPY);
    } else {
      RawPicture raw = LoadRawPicture(context, picture);
      HPALETTE pictureEarlier = nullptr;
      // Only indexed pictures get adjusted colours; others keep the colours they were loaded with.
      if (raw.indexed) pictureEarlier = DrawAdjusted(context, pictureDc, raw, grey);
      HPALETTE targetEarlier = UsePreviewPalette(target, -1);
      state->ownSize = 1;
      state->ownWidth = w;
      state->ownHeight = h;
      BitBlt(target, 0, 0, w, h, pictureDc, 0, 0, SRCCOPY);
      FreeRawPicture(raw);
      RestorePalette(pictureDc, pictureEarlier);
      RestorePalette(target, targetEarlier);
    }
  } else {
    // After a Fill picture the buffer content has the picture's own size, so the layer covers only
    // that.
    if (state->ownSize != 0) {
      area.right = state->ownWidth;
      area.bottom = state->ownHeight;
    }
    // Anchor to top-left. Example: anchor x = 100 with a 40-pixel-wide picture and Centre gives x
    // = 80.
    if ((flags & kPictureRight) != 0) x -= w;
    if ((flags & kPictureCentre) != 0) x -= w / 2;
    if ((flags & kPictureBottom) != 0) y -= h;
    if ((flags & kPictureMiddle) != 0) y -= h / 2;
    Layer layer = MakeLayer(target, pictureDc, Width(area), Height(area));
    if (layer.dc != nullptr) {
      LONG lw = Width(area);
      LONG lh = Height(area);
      bool whole = false;
      // These cases start the layer from the target and blit the picture with a raster operation,
      // without cutting out a key colour.
      if (filePicture || (flags & (kPictureOpaque | kPictureOnBackground | kPictureAnd | kPictureMergePaint)) != 0) {
        BitBlt(layer.dc, 0, 0, lw, lh, target, area.left, area.top, SRCCOPY);
      } else {
        PatBlt(layer.dc, 0, 0, lw, lh, BLACKNESS);
        RawPicture raw = LoadRawPicture(context, picture);
        key = KeyColour(raw, pictureDc, h);
        if (raw.indexed) {
          // Key pixels of the picture are turned black so the OR below leaves whatever the layer
          // holds there.
          DrawKeyMask(layer.dc, x, y, raw, key);
          // The key pixels of the picture become black.
          BitBlt(pictureDc, 0, 0, w, h, layer.dc, x, y, SRCAND);
          // The inverted mask ANDed with the target keeps the target only at key pixels and is
          // black under the picture.
          if ((flags & kPictureOverlay) != 0) {
            PatBlt(layer.dc, 0, 0, lw, lh, DSTINVERT);
            BitBlt(layer.dc, 0, 0, lw, lh, target, area.left, area.top, SRCAND);
          } else if (!DrawThemedBackground(dialog, control, target, layer.dc, area, state->backgroundColor, noTheme)) {
            RECT whole = {0, 0, lw, lh};
            FillWithColour(layer.dc, whole, state->backgroundColor);
            DibInfo background = InfoWithTable(raw);
            for (uint32_t i = 0; i < raw.entries; ++i) {
              background.table[i] = ColourOf(raw.table[i]) == key ? QuadOf(state->backgroundColor) : QuadOf(0);
            }
            DrawRaw(layer.dc, x, y, raw, background);
          }
        } else {
          // A picture of more than 8 bits a pixel has no key colour to
          // cut out: it is put whole into what the target shows, instead of
          // leaving the rest of the rectangle black.
          whole = true;
          BitBlt(layer.dc, 0, 0, lw, lh, target, area.left, area.top, SRCCOPY);
        }
        FreeRawPicture(raw);
      }
      // SRCPAINT ORs the picture, whose key pixels are black, into the layer, which is black where
      // the picture shows, so the two halves combine. A whole picture is copied instead.
      DWORD rop = whole ? SRCCOPY : SRCPAINT;
      if ((flags & kPictureOpaque) != 0) {
        rop = SRCCOPY;
      } else if ((flags & kPictureAnd) != 0) {
        rop = SRCAND;
      } else if ((flags & kPictureMergePaint) != 0) {
        rop = MERGEPAINT;
      }
      BitBlt(layer.dc, x, y, w, h, pictureDc, 0, 0, rop);
      // The finished layer replaces the area in the target, or in the composition buffer when one
      // is open.
      BitBlt(target, area.left, area.top, lw, lh, layer.dc, 0, 0, SRCCOPY);
      FreeLayer(layer);
    }
  }
  SelectObject(pictureDc, previous);
  // Any bitmap selected here is deleted, including a sample bitmap taken over from the state.
  DeleteObject(bitmap);
  DeleteDC(pictureDc);
}

void ComposeAdjustedPicture(SettingsContext* context, HDC target, const RECT* rect, int x, int y, uint32_t pictureId,
                            uint32_t flags) {
  PictureUiState* state = StateOf(context);
  if (state == nullptr || target == nullptr || rect == nullptr) return;
  COLORREF key = kPictureKeyColour;
  int grey = GetOptionById(context, kItemMachineTypeColor) == 0 ? 1 : 0;
  RECT area = *rect;
  if (!UseComposition(state, &target, &area)) return;
  HDC pictureDc = CreateCompatibleDC(target);
  if (pictureDc == nullptr) return;
  HBITMAP bitmap = LoadBitmapById(context, pictureId);
  HGDIOBJ previous = bitmap != nullptr ? SelectObject(pictureDc, bitmap) : nullptr;
  // With no flags the picture is loaded but not drawn.
  if (previous == nullptr || flags == 0) {
    if (previous != nullptr) SelectObject(pictureDc, previous);
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(pictureDc);
    return;
  }
  BITMAP size = {};
  GetObjectW(bitmap, sizeof size, &size);
  int w = size.bmWidth;
  int h = size.bmHeight;
  // The area is cut to the picture's size and recorded as the own size, so EndPreviewBuffer
  // stretches the buffer to the destination.
  state->ownSize = 1;
  state->ownWidth = w;
  state->ownHeight = h;
  area.right = w;
  area.bottom = h;
  LONG lw = Width(area);
  LONG lh = Height(area);
  Layer layer = MakeLayer(target, pictureDc, lw, lh);
  if (layer.dc != nullptr) {
    PatBlt(layer.dc, 0, 0, lw, lh, BLACKNESS);
    RawPicture raw = LoadRawPicture(context, pictureId);
    HPALETTE pictureEarlier = nullptr;
    key = KeyColour(raw, pictureDc, h);
    if (raw.indexed) {
      DrawKeyMask(layer.dc, x, y, raw, key);
      // Adjusted colours are drawn only with Fill; otherwise the picture keeps its loaded colours.
      if ((flags & kPictureFill) != 0) pictureEarlier = DrawAdjusted(context, pictureDc, raw, grey);
    }
    // Same keying as the overlay path: key pixels of the picture turn black, the inverted mask
    // keeps the target there, and the picture is ORed in with the preview palette selected into
    // the target.
    BitBlt(pictureDc, 0, 0, w, h, layer.dc, x, y, SRCAND);
    PatBlt(layer.dc, 0, 0, lw, lh, DSTINVERT);
    BitBlt(layer.dc, 0, 0, lw, lh, target, area.left, area.top, SRCAND);
    HPALETTE targetEarlier = UsePreviewPalette(target, -1);
    BitBlt(layer.dc, x, y, w, h, pictureDc, 0, 0, SRCPAINT);
    BitBlt(target, area.left, area.top, lw, lh, layer.dc, 0, 0, SRCCOPY);
    FreeRawPicture(raw);
    RestorePalette(pictureDc, pictureEarlier);
    RestorePalette(target, targetEarlier);
    FreeLayer(layer);
  }
  SelectObject(pictureDc, previous);
  DeleteObject(bitmap);
  DeleteDC(pictureDc);
}
