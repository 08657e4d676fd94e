// The table of the display side's objects and DCs: making, selecting and
// freeing them, the DC attributes (colours, background mode, clip), the
// display's capabilities and palette, and EnumFontFamiliesW on a display
// DC (the families of the machine profile, every one the same synthetic
// cell).
#include "gdi/display_dc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gdi/engine_state.h"
#include "standin/display.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/user.h"
#include "world.h"

namespace standin::display {
namespace {

// Entries in the profile list are separated by ';'. An entry ending in ":raster" or ":device"
// lists that family with that font type; any other entry is TrueType.
constexpr char kFamiliesKey[] = "font_families";
constexpr char kDefaultFamilies[] = "Standin Sans;@Standin Sans;Standin Serif;Standin Mono;Standin System:raster";
constexpr char kRasterSuffix[] = ":raster";
constexpr char kDeviceSuffix[] = ":device";
constexpr char kPaletteKey[] = "palette_display";

// The synthetic cell every family is listed with, in pixels of the desktop.
constexpr LONG kCellHeight = 16;
// With a 16-pixel cell, this ascent leaves a descent of 4.
constexpr LONG kAscent = 12;
constexpr LONG kAverageWidth = 8;
constexpr LONG kDesktopDpi = 96;
// This is the size of the single desktop surface, 32 bits per pixel, that SurfaceOf makes on first
// use.
constexpr LONG kScreenWidth = 1024;
constexpr LONG kScreenHeight = 768;
// The most pixels one surface may hold (1 GiB at 32 bits).
constexpr int64_t kMaxPixels = int64_t{1} << 28;
// The stock index of the 1 x 1 monochrome bitmap every memory DC starts
// with (not one of GetStockObject's).
constexpr int kDefaultBitmap = 0x100;

// The one table of the display side. Every field is read and written only under `mutex`. Objects
// and DCs are keyed by handle value. `stock` caches each stock index's handle, and `reports`
// collects the diagnostic lines returned by GdiReports.
struct Table {
  std::mutex mutex;
  std::map<uint64_t, std::unique_ptr<Object>> objects;
  std::map<uint64_t, std::unique_ptr<Dc>> dcs;
  std::set<uint64_t> freed;  // objects deleted, to tell a second delete
  std::map<int, HGDIOBJ> stock;
  std::shared_ptr<Surface> desktop;
  std::vector<std::string> reports;
};

Table& TheTable() {
  // The table is allocated once and never freed, so it stays valid until the process ends.
  static Table* table = new Table;
  return *table;
}

uint64_t Value(const void* h) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)); }

// Gives upper-case hex with a 0x prefix and no padding, built from the lowest digit up. 0 gives
// "0x0" and 0x1A3 gives "0x1A3".
std::string Hex(uint64_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return "0x" + digits;
}

std::unique_ptr<Object> MakeObject(Kind kind) {
  // Returns null instead of throwing when memory is short; every caller checks for it.
  auto object = std::unique_ptr<Object>(new (std::nothrow) Object);
  if (object != nullptr) object->kind = kind;
  return object;
}

LOGFONTW FontOf(LONG height, LONG weight, const char16_t* face) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  // At most LF_FACESIZE - 1 characters are copied into the zeroed record, so the face name is
  // always terminated.
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
  return font;
}

// The stock object of an index, made on first use; null for an unknown
// index. Caller holds the mutex.
HGDIOBJ StockLocked(int index) {
  Table& t = TheTable();
  auto found = t.stock.find(index);
  // Each stock object is made once and then shared by every DC that selects it.
  if (found != t.stock.end()) return found->second;
  std::unique_ptr<Object> object;
  // The helpers fill `object`, so every case of the switch leaves either the new object or null
  // there.
  auto brush = [&](COLORREF color, bool hollow) {
    object = MakeObject(Kind::Brush);
    if (object) object->color = color, object->hollow = hollow;
  };
  auto pen = [&](COLORREF color, bool hollow) {
    object = MakeObject(Kind::Pen);
    if (object) object->color = color, object->hollow = hollow;
  };
  auto font = [&](LONG height, const char16_t* face) {
    object = MakeObject(Kind::Font);
    if (object) object->font = FontOf(height, FW_NORMAL, face);
  };
  switch (index) {
    case WHITE_BRUSH: brush(RGB(255, 255, 255), false); break;
    case LTGRAY_BRUSH: brush(RGB(192, 192, 192), false); break;
    case GRAY_BRUSH: brush(RGB(128, 128, 128), false); break;
    case DKGRAY_BRUSH: brush(RGB(64, 64, 64), false); break;
    case BLACK_BRUSH: brush(RGB(0, 0, 0), false); break;
    case NULL_BRUSH: brush(0, true); break;
    // DC_BRUSH starts white and DC_PEN starts black, the same colours as WHITE_BRUSH and
    // BLACK_PEN.
    case DC_BRUSH: brush(RGB(255, 255, 255), false); break;
    case WHITE_PEN: pen(RGB(255, 255, 255), false); break;
    case BLACK_PEN: pen(RGB(0, 0, 0), false); break;
    case DC_PEN: pen(RGB(0, 0, 0), false); break;
    case NULL_PEN: pen(0, true); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: font(16, u"Standin Mono"); break;
    case ANSI_VAR_FONT:
    // A negative height gives the character height rather than the cell height.
    case DEFAULT_GUI_FONT: font(-11, u"Standin Sans"); break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: font(16, u"Standin System"); break;
    case DEFAULT_PALETTE: {
      object = MakeObject(Kind::Palette);
      if (object) {
        // The 16 colours of the default palette: black, the dark and the
        // light primaries and their mixes, greys and white.
        static const BYTE kColors[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                            {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                            {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& c : kColors) object->palette.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
      }
      break;
    }
    case kDefaultBitmap:
      object = MakeObject(Kind::Bitmap);
      if (object) {
        object->surface = NewSurface(1, 1, BMF_1BPP);
        // When the surface cannot be made, nothing is cached, so a later call tries again.
        if (object->surface == nullptr) return nullptr;
      }
      break;
    default: return nullptr;
  }
  if (object == nullptr) return nullptr;
  // The stock flag makes DeleteObject ignore the object and keeps it out of the live-object
  // counts.
  object->stock = true;
  HGDIOBJ h = AddObject(std::move(object));
  // The handle is cached only when it was added, so a failure here is retried on the next call.
  if (h != nullptr) t.stock[index] = h;
  return h;
}

// The selection count never drops below zero. When a bitmap's last selection goes, its holder is
// cleared so another memory DC may select it.
void Deselect(HGDIOBJ h) {
  Object* object = FindObject(h);
  if (object == nullptr) return;
  if (object->selections > 0) --object->selections;
  if (object->kind == Kind::Bitmap && object->selections == 0) object->holder = nullptr;
}

// Stock bitmaps never get a holder, so the shared 1 x 1 default bitmap can sit in any number of
// memory DCs at once.
void Select(HGDIOBJ h, HDC into) {
  Object* object = FindObject(h);
  if (object == nullptr) return;
  ++object->selections;
  if (object->kind == Kind::Bitmap && !object->stock) object->holder = into;
}

// The rectangle's pieces outside `cut`, appended to out.
void Subtract(const RECT& r, const RECT& cut, std::vector<RECT>* out) {
  // The pieces are full-width bands above and below the overlap, plus side pieces limited to the
  // overlap's rows, so they never overlap one another. For example, r {0,0,10,10} with cut
  // {3,3,6,6} gives {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}. A cut that covers r adds
  // nothing.
  RECT overlap;
  if (!raster::IntersectRect(r, cut, &overlap)) {
    out->push_back(r);
    return;
  }
  if (r.top < overlap.top) out->push_back(RECT{r.left, r.top, r.right, overlap.top});
  if (overlap.bottom < r.bottom) out->push_back(RECT{r.left, overlap.bottom, r.right, r.bottom});
  if (r.left < overlap.left) out->push_back(RECT{r.left, overlap.top, overlap.left, overlap.bottom});
  if (overlap.right < r.right) out->push_back(RECT{overlap.right, overlap.top, r.right, overlap.bottom});
}

// The type goes by the count of rectangles alone, so two rectangles that together form one
// rectangle still count as complex.
int RegionType(const std::vector<RECT>& clip) {
  if (clip.empty()) return NULLREGION;
  return clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Normalized(int left, int top, int right, int bottom) {
  RECT r{left, top, right, bottom};
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

struct Family {
  std::u16string name;
  DWORD type = TRUETYPE_FONTTYPE;
};

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The families of the profile, in its order; empty entries are skipped.
std::vector<Family> InstalledFamilies() {
  std::string list = ProfileString(kFamiliesKey, kDefaultFamilies);
  std::vector<Family> families;
  size_t start = 0;
  // The loop runs while `start` is at most the size, so the text after the last ';' is read too. A
  // trailing ';' yields an empty entry, which is skipped.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    start = end + 1;
    Family family;
    if (EndsWith(entry, kRasterSuffix)) {
      family.type = RASTER_FONTTYPE;
      // sizeof counts the terminator, hence the - 1. An entry that is only ":raster" becomes empty
      // and is skipped below.
      entry.resize(entry.size() - (sizeof kRasterSuffix - 1));
    } else if (EndsWith(entry, kDeviceSuffix)) {
      family.type = DEVICE_FONTTYPE;
      entry.resize(entry.size() - (sizeof kDeviceSuffix - 1));
    }
    if (entry.empty()) continue;
    family.name = Utf8ToUtf16(entry);
    // A face name has at most LF_FACESIZE - 1 characters.
    if (family.name.size() > LF_FACESIZE - 1) family.name.resize(LF_FACESIZE - 1);
    families.push_back(family);
  }
  return families;
}

void CopyName(WCHAR* out, size_t capacity, const std::u16string& name) {
  // `capacity` must be at least 1. Names are cut to capacity - 1 characters and always terminated.
  size_t n = name.size() < capacity - 1 ? name.size() : capacity - 1;
  for (size_t i = 0; i < n; ++i) out[i] = name[i];
  out[n] = 0;
}

// Every family gets the same 16-pixel cell, whatever its type; its descent is 16 - 12 = 4.
void Describe(const Family& family, ENUMLOGFONTW* font, TEXTMETRICW* metric) {
  *font = ENUMLOGFONTW{};
  font->elfLogFont.lfHeight = kCellHeight;
  font->elfLogFont.lfWeight = FW_NORMAL;
  font->elfLogFont.lfCharSet = DEFAULT_CHARSET;
  font->elfLogFont.lfPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
  CopyName(font->elfLogFont.lfFaceName, LF_FACESIZE, family.name);
  CopyName(font->elfFullName, LF_FULLFACESIZE, family.name);
  CopyName(font->elfStyle, LF_FACESIZE, u"Regular");
  *metric = TEXTMETRICW{};
  metric->tmHeight = kCellHeight;
  metric->tmAscent = kAscent;
  metric->tmDescent = kCellHeight - kAscent;
  metric->tmAveCharWidth = kAverageWidth;
  metric->tmMaxCharWidth = kAverageWidth;
  metric->tmWeight = FW_NORMAL;
  metric->tmDigitizedAspectX = kDesktopDpi;
  metric->tmDigitizedAspectY = kDesktopDpi;
  metric->tmFirstChar = 0x20;
  metric->tmLastChar = 0xFFFC;
  metric->tmDefaultChar = 0x1F;
  metric->tmBreakChar = 0x20;
  metric->tmPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
  metric->tmCharSet = DEFAULT_CHARSET;
}

// A new DC of the kind with the stock objects selected; null (error set)
// when memory is short.
HDC NewDc(DcKind kind, HWND window) {
  // The Dc is allocated before the mutex is taken. AddNewDc needs the mutex held.
  auto dc = std::unique_ptr<Dc>(new (std::nothrow) Dc);
  if (dc == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  dc->kind = kind;
  dc->window = window;
  std::lock_guard<std::mutex> lock(Mutex());
  return AddNewDc(std::move(dc));
}

}  // namespace

// The caller holds the mutex, since StockLocked and AddDc touch the table. If the default bitmap
// cannot be made, the DC is freed before it is ever added.
HDC AddNewDc(std::unique_ptr<Dc> dc) {
  DcKind kind = dc->kind;
  if (kind == DcKind::Memory) {
    // Every memory DC starts with the shared 1 x 1 monochrome bitmap,
    // which SelectObject hands back when another bitmap goes in.
    dc->bitmap = StockLocked(kDefaultBitmap);
    if (dc->bitmap == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  HDC hdc = AddDc(std::move(dc));
  if (hdc == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return hdc;
}

std::mutex& Mutex() { return TheTable().mutex; }

// Handle values come from the engine under the engine mutex. That mutex is taken while the display
// mutex is held (through AddObject and AddDc), so the order is display mutex first, then engine
// mutex.
uint64_t NewValue() {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  return engine::NewHandleValue();
}

// Like FindDc and FindObjectOf, this reads the table unlocked, so the caller holds the mutex.
Object* FindObject(HGDIOBJ h) {
  Table& t = TheTable();
  auto it = t.objects.find(Value(h));
  return it == t.objects.end() ? nullptr : it->second.get();
}

Object* FindObjectOf(HGDIOBJ h, Kind kind) {
  Object* object = FindObject(h);
  return object != nullptr && object->kind == kind ? object : nullptr;
}

Dc* FindDc(HDC hdc) {
  Table& t = TheTable();
  auto it = t.dcs.find(Value(hdc));
  return it == t.dcs.end() ? nullptr : it->second.get();
}

HGDIOBJ AddObject(std::unique_ptr<Object> object) {
  // A value is used up even when the insertion fails. In that case the object is still owned by
  // the parameter and is freed on return.
  uint64_t value = NewValue();
  try {
    TheTable().objects[value] = std::move(object);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return engine::HandleOf<HGDIOBJ>(value);
}

void RemoveObject(HGDIOBJ h) {
  Table& t = TheTable();
  t.objects.erase(Value(h));
  try {
    // Recording the freed handle is best effort. If it fails, a later second delete is reported as
    // "not a GDI object" instead of "deleted twice".
    t.freed.insert(Value(h));
  } catch (const std::bad_alloc&) {
  }
}

// The caller holds the mutex. A null return sets no error here; AddNewDc sets it. The bitmap slot
// was filled by AddNewDc for memory DCs only.
HDC AddDc(std::unique_ptr<Dc> dc) {
  dc->brush = StockLocked(WHITE_BRUSH);
  dc->pen = StockLocked(BLACK_PEN);
  dc->font = StockLocked(SYSTEM_FONT);
  dc->palette = StockLocked(DEFAULT_PALETTE);
  if (dc->brush == nullptr || dc->pen == nullptr || dc->font == nullptr || dc->palette == nullptr) return nullptr;
  uint64_t value = NewValue();
  HDC hdc = engine::HandleOf<HDC>(value);
  Dc* record = dc.get();
  try {
    TheTable().dcs[value] = std::move(dc);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Selection counts are raised only after the DC is in the table, so a failed insertion leaves
  // every count unchanged.
  for (HGDIOBJ h : {record->bitmap, record->brush, record->pen, record->font, record->palette}) Select(h, hdc);
  ResetGeometry(*record);
  return hdc;
}

void RemoveDc(HDC hdc) {
  Table& t = TheTable();
  auto it = t.dcs.find(Value(hdc));
  if (it == t.dcs.end()) return;
  Dc& dc = *it->second;
  // Deselecting each slot drops the counts, so those objects can be deleted, and releases a
  // bitmap's holder.
  for (HGDIOBJ h : {dc.bitmap, dc.brush, dc.pen, dc.font, dc.palette}) Deselect(h);
  t.dcs.erase(it);
}

// The caller holds the mutex.
HGDIOBJ Stock(int index) { return StockLocked(index); }

std::shared_ptr<Surface> NewSurface(LONG width, LONG height, ULONG format) {
  // Non-positive sizes and sizes over kMaxPixels give null. The product is taken in 64 bits so it
  // cannot overflow.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPixels) return nullptr;
  LONG stride = raster::AlignedRowBytes(format, width);
  if (stride <= 0) return nullptr;
  auto surface = std::shared_ptr<Surface>(new (std::nothrow) Surface);
  if (surface == nullptr) return nullptr;
  try {
    surface->memory.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
  surface->bits.width = width;
  surface->bits.height = height;
  surface->bits.format = format;
  // scan0 points into `memory`, so the vector must never be resized while the surface lives. The
  // pixels start zeroed.
  surface->bits.scan0 = surface->memory.data();
  surface->bits.delta = stride;
  return surface;
}

// A memory DC draws on its selected bitmap. Desktop and display DCs share the one desktop surface,
// made and filled with value 0 on first call. A window DC uses its own windowSurface.
Surface* SurfaceOf(Dc& dc) {
  switch (dc.kind) {
    case DcKind::Memory: {
      Object* bitmap = FindObjectOf(dc.bitmap, Kind::Bitmap);
      return bitmap != nullptr ? bitmap->surface.get() : nullptr;
    }
    case DcKind::Desktop:
    case DcKind::Display: {
      Table& t = TheTable();
      if (t.desktop == nullptr) {
        t.desktop = NewSurface(kScreenWidth, kScreenHeight, BMF_32BPP);
        if (t.desktop != nullptr) raster::FillRect(t.desktop->bits, RECTL{0, 0, kScreenWidth, kScreenHeight}, 0);
      }
      return t.desktop.get();
    }
    case DcKind::Window: return dc.windowSurface.get();
  }
  return nullptr;
}

// The area is the whole surface. For a window DC, it is cut to windowArea and the origin comes
// from windowOrigin. Any earlier clipping is dropped, leaving the clip as the single area
// rectangle, or empty when the area is empty.
void ResetGeometry(Dc& dc) {
  dc.origin = POINT{0, 0};
  dc.area = RECT{0, 0, 0, 0};
  Surface* surface = SurfaceOf(dc);
  if (surface != nullptr) dc.area = RECT{0, 0, surface->bits.width, surface->bits.height};
  if (dc.kind == DcKind::Window) {
    dc.origin = dc.windowOrigin;
    if (!raster::IntersectRect(dc.area, dc.windowArea, &dc.area)) dc.area = RECT{0, 0, 0, 0};
  }
  dc.clip.clear();
  if (dc.area.right > dc.area.left && dc.area.bottom > dc.area.top) dc.clip.push_back(dc.area);
}

ULONG ValueOn(ULONG format, COLORREF color) {
  // On monochrome surfaces a colour becomes 1 when its luminance is at least 128, else 0. Other
  // formats drop the COLORREF's top byte before converting.
  if (format == BMF_1BPP) return raster::Luminance(DeviceOf(color)) >= 128 ? 1 : 0;
  return DeviceOf(color & 0xFFFFFF);
}

COLORREF ColorOfValue(ULONG format, ULONG value) {
  // Any nonzero monochrome value reads as white and 0 reads as black.
  if (format == BMF_1BPP) return value != 0 ? RGB(255, 255, 255) : 0;
  return ColorOf(value & 0xFFFFFF);
}

// This profile flag, off by default, switches RASTERCAPS, SIZEPALETTE, GetNearestColor and
// RealizePalette to palette behaviour.
bool PaletteDisplay() { return ProfileBool(kPaletteKey, false); }

COLORREF NearestPaletteColor(COLORREF color) {
  // The palette is the 3-3-2 cube: red and green in 8 even steps, blue in
  // 4, so its nearest entry is the nearest step of each channel.
  auto step = [](int value, int levels) {
    int best = 0;
    for (int i = 1; i < levels; ++i) {
      // Integer division gives the levels; for 8 levels these are 0, 36, 72, 109, 145, 182, 218
      // and 255. The strict < keeps the lower level on a tie. A value of 100 picks 109 (distance
      // 9, against 28 for 72).
      int level = i * 255 / (levels - 1);
      int bestLevel = best * 255 / (levels - 1);
      if (std::abs(level - value) < std::abs(bestLevel - value)) best = i;
    }
    return best * 255 / (levels - 1);
  };
  int r = step(color & 0xFF, 8);
  int g = step((color >> 8) & 0xFF, 8);
  // Blue has 4 levels, 0, 85, 170 and 255, so a value of 200 maps to 170.
  int b = step((color >> 16) & 0xFF, 4);
  return RGB(r, g, b);
}

// The caller holds the mutex. A report that cannot be stored is dropped.
void Report(const std::string& text) {
  Table& t = TheTable();
  try {
    t.reports.push_back(text);
  } catch (const std::bad_alloc&) {
  }
}

HDC CreateDisplayDc() { return NewDc(DcKind::Display, nullptr); }

// Returns false for a handle that is no display-side DC, leaving *deleted untouched. DCs from
// GetDC and GetWindowDC are refused with an error and a report, returning true with *deleted
// FALSE. `deleted` must not be null.
bool DeleteDisplayDc(HDC hdc, BOOL* deleted) {
  std::lock_guard<std::mutex> lock(Mutex());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return false;
  *deleted = FALSE;
  if (dc->kind == DcKind::Desktop || dc->kind == DcKind::Window) {
    SetLastError(ERROR_INVALID_HANDLE);
    Report("DeleteDC: " + Hex(Value(hdc)) + " came from GetDC and is released with ReleaseDC");
    return true;
  }
  RemoveDc(hdc);
  *deleted = TRUE;
  return true;
}

bool IsDisplayDc(HDC hdc, DcKind* kind) {
  std::lock_guard<std::mutex> lock(Mutex());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) return false;
  if (kind != nullptr) *kind = dc->kind;
  return true;
}

}  // namespace standin::display

namespace standin {

// Stock objects are left out, so the count covers only DCs and objects that were made and not yet
// deleted.
size_t LiveGdiObjects() {
  display::Table& t = display::TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  size_t count = t.dcs.size();
  for (const auto& [value, object] : t.objects) count += object->stock ? 0 : 1;
  return count;
}

size_t LiveGdiObjectsOf(GdiKind kind) {
  display::Table& t = display::TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (kind == GdiKind::Dc) return t.dcs.size();
  // The array maps a GdiKind to a display::Kind by position, so its order must match GdiKind's
  // values after Dc.
  static constexpr display::Kind kKinds[] = {display::Kind::Brush,  display::Kind::Pen,     display::Kind::Font,
                                             display::Kind::Bitmap, display::Kind::Palette, display::Kind::Icon};
  display::Kind wanted = kKinds[static_cast<int>(kind)];
  size_t count = 0;
  for (const auto& [value, object] : t.objects) count += !object->stock && object->kind == wanted ? 1 : 0;
  return count;
}

std::vector<std::string> GdiReports() {
  display::Table& t = display::TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Returns a copy taken under the mutex, so the caller can read it without the lock.
  return t.reports;
}

void ClearGdiReports() {
  display::Table& t = display::TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.reports.clear();
}

}  // namespace standin

using namespace standin::display;

WINBASEAPI HDC WINAPI GetDC(HWND hWnd) {
  if (hWnd != nullptr && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A null window gives a desktop DC, whose window stays null, so ReleaseDC takes it back with a
  // null hWnd.
  if (hWnd != nullptr) return GetWindowDc(hWnd);
  return NewDc(DcKind::Desktop, nullptr);
}

WINBASEAPI HDC WINAPI GetWindowDC(HWND hWnd) {
  if (hWnd == nullptr || !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return GetWholeWindowDc(hWnd);
}

WINBASEAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  std::lock_guard<std::mutex> lock(Mutex());
  Dc* dc = FindDc(hDC);
  // Only Desktop and Window DCs whose window matches hWnd are released. A failure sets no error
  // code and only reports.
  if (dc == nullptr || dc->window != hWnd || (dc->kind != DcKind::Desktop && dc->kind != DcKind::Window)) {
    Report("ReleaseDC: " + Hex(Value(hDC)) + " is not a live DC of GetDC for that window");
    return 0;
  }
  RemoveDc(hDC);
  return 1;
}

WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC hdc) {
  // Any live display-side DC, or null, is accepted. The new memory DC starts with the shared
  // default bitmap.
  if (hdc != nullptr && !IsDisplayDc(hdc, nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> lock(Mutex());
    Report("CreateCompatibleDC: " + Hex(Value(hdc)) + " is not a display DC");
    return nullptr;
  }
  return NewDc(DcKind::Memory, nullptr);
}

WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  std::lock_guard<std::mutex> lock(Mutex());
  Dc* dc = FindDc(hdc);
  Object* object = FindObject(h);
  if (dc == nullptr || object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    Report("SelectObject: " + std::string(dc == nullptr ? "bad DC " + Hex(Value(hdc)) : "bad object " + Hex(Value(h))));
    return nullptr;
  }
  HGDIOBJ* slot = nullptr;
  switch (object->kind) {
    case Kind::Brush: slot = &dc->brush; break;
    case Kind::Pen: slot = &dc->pen; break;
    case Kind::Font: slot = &dc->font; break;
    case Kind::Bitmap:
      // A bitmap goes only into a memory DC, and only when no other DC holds it. Reselecting it
      // into the DC that already holds it passes.
      if (dc->kind != DcKind::Memory || (object->holder != nullptr && object->holder != hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        Report("SelectObject: bitmap " + Hex(Value(h)) +
               (dc->kind != DcKind::Memory ? " into a DC that is not a memory DC" : " is selected in another DC"));
        return nullptr;
      }
      slot = &dc->bitmap;
      break;
    // Palettes and any other kind are refused here; SelectPalette takes palettes.
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      Report("SelectObject: " + Hex(Value(h)) + " cannot be selected so");
      return nullptr;
  }
  HGDIOBJ previous = *slot;
  // Reselecting the current object changes nothing, counts included. The old object is deselected
  // before the new one is selected, so a replaced bitmap loses its holder.
  if (previous != h) {
    Deselect(previous);
    *slot = h;
    Select(h, hdc);
    // A new bitmap changes the surface, so the area is recomputed and the clip goes back to the
    // whole bitmap.
    if (object->kind == Kind::Bitmap) ResetGeometry(*dc);
  }
  return previous;
}

WINBASEAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  std::lock_guard<std::mutex> lock(Mutex());
  Dc* dc = FindDc(hdc);
  // An unknown DC returns null without setting an error.
  if (dc == nullptr) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->pen;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    case OBJ_PAL: return dc->palette;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
  }
}

WINBASEAPI int WINAPI GetDeviceCaps(HDC hdc, int index) {
  if (!IsDisplayDc(hdc, nullptr)) return 0;
  bool palette = PaletteDisplay();
  switch (index) {
    // The answers are fixed values. NUMCOLORS is -1 as on a display with more than 256 colours,
    // and the palette entries depend on PaletteDisplay.
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return palette ? RC_PALETTE : 0;
    case LOGPIXELSX:
    case LOGPIXELSY: return kDesktopDpi;
    case SIZEPALETTE: return palette ? 256 : 0;
    default: return 0;
  }
}

namespace {

// Runs `change` on the DC under the mutex; `failed` when the DC is bad.
template <class T, class F>
T WithDc(HDC hdc, T failed, F change) {
  std::lock_guard<std::mutex> lock(Mutex());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failed;
  }
  return change(*dc);
}

}  // namespace

WINBASEAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  // The top byte of the colour is dropped before storing; 0x01FF0000 is stored as 0xFF0000. The
  // previous colour is returned.
  return WithDc(hdc, CLR_INVALID, [&](Dc& dc) { return std::exchange(dc.textColor, color & 0xFFFFFF); });
}
WINBASEAPI COLORREF WINAPI GetTextColor(HDC hdc) {
  return WithDc(hdc, CLR_INVALID, [&](Dc& dc) { return dc.textColor; });
}
WINBASEAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return WithDc(hdc, CLR_INVALID, [&](Dc& dc) { return std::exchange(dc.bkColor, color & 0xFFFFFF); });
}
WINBASEAPI COLORREF WINAPI GetBkColor(HDC hdc) {
  return WithDc(hdc, CLR_INVALID, [&](Dc& dc) { return dc.bkColor; });
}
WINBASEAPI int WINAPI SetBkMode(HDC hdc, int mode) {
  // The mode is checked before the DC, so a bad mode with a bad DC reports
  // ERROR_INVALID_PARAMETER.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WithDc(hdc, 0, [&](Dc& dc) { return std::exchange(dc.bkMode, mode); });
}
WINBASEAPI int WINAPI GetBkMode(HDC hdc) {
  return WithDc(hdc, 0, [&](Dc& dc) { return dc.bkMode; });
}

WINBASEAPI COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color) {
  if (!IsDisplayDc(hdc, nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return CLR_INVALID;
  }
  color &= 0xFFFFFF;
  // Without palette mode the colour comes back unchanged apart from its top byte.
  return PaletteDisplay() ? NearestPaletteColor(color) : color;
}

WINBASEAPI int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return WithDc(hdc, ERROR, [&](Dc& dc) {
    // The arguments are in DC coordinates; the clip is kept in surface coordinates, hence the
    // shift by the origin. Each clip rectangle may split into up to four pieces.
    RECT cut = Normalized(left, top, right, bottom);
    cut = RECT{cut.left + dc.origin.x, cut.top + dc.origin.y, cut.right + dc.origin.x, cut.bottom + dc.origin.y};
    std::vector<RECT> kept;
    for (const RECT& r : dc.clip) Subtract(r, cut, &kept);
    dc.clip = std::move(kept);
    return RegionType(dc.clip);
  });
}

WINBASEAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return WithDc(hdc, ERROR, [&](Dc& dc) {
    // Each clip rectangle is cut to `keep`, and rectangles that miss it drop out. The count never
    // grows.
    RECT keep = Normalized(left, top, right, bottom);
    keep = RECT{keep.left + dc.origin.x, keep.top + dc.origin.y, keep.right + dc.origin.x, keep.bottom + dc.origin.y};
    std::vector<RECT> kept;
    for (const RECT& r : dc.clip) {
      RECT piece;
      if (standin::raster::IntersectRect(r, keep, &piece)) kept.push_back(piece);
    }
    dc.clip = std::move(kept);
    return RegionType(dc.clip);
  });
}

WINBASEAPI int WINAPI GetClipBox(HDC hdc, LPRECT rect) {
  // A null rect gives ERROR without an error code.
  if (rect == nullptr) return ERROR;
  return WithDc(hdc, ERROR, [&](Dc& dc) {
    *rect = RECT{0, 0, 0, 0};
    if (dc.clip.empty()) return NULLREGION;
    // The box bounds all clip rectangles and is shifted back to DC coordinates. An empty clip
    // gives an all-zero rectangle.
    RECT box = dc.clip[0];
    for (const RECT& r : dc.clip) {
      box.left = std::min(box.left, r.left);
      box.top = std::min(box.top, r.top);
      box.right = std::max(box.right, r.right);
      box.bottom = std::max(box.bottom, r.bottom);
    }
    *rect = RECT{box.left - dc.origin.x, box.top - dc.origin.y, box.right - dc.origin.x, box.bottom - dc.origin.y};
    return RegionType(dc.clip);
  });
}

// ---- Objects.

namespace {

template <class H>
H AddNew(std::unique_ptr<Object> object, const char* call) {
  if (object == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(Mutex());
  HGDIOBJ h = AddObject(std::move(object));
  if (h == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    Report(std::string(call) + ": out of memory");
  }
  return static_cast<H>(h);
}

}  // namespace

WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto object = MakeObject(Kind::Brush);
  if (object != nullptr) object->color = color & 0xFFFFFF;
  return AddNew<HBRUSH>(std::move(object), "CreateSolidBrush");
}

// The width is ignored. Every style other than PS_NULL makes a solid pen.
WINBASEAPI HPEN WINAPI CreatePen(int iStyle, int, COLORREF color) {
  auto object = MakeObject(Kind::Pen);
  if (object != nullptr) {
    object->color = color & 0xFFFFFF;
    object->hollow = iStyle == PS_NULL;
  }
  return AddNew<HPEN>(std::move(object), "CreatePen");
}

WINBASEAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
  if (lplf == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = MakeObject(Kind::Font);
  if (object != nullptr) {
    object->font = *lplf;
    // The last face character is forced to 0, so the name is terminated whatever the caller
    // passed.
    object->font.lfFaceName[LF_FACESIZE - 1] = 0;
  }
  return AddNew<HFONT>(std::move(object), "CreateFontIndirectW");
}

WINBASEAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal) {
  // Only version 0x300 with 1 to 256 entries is accepted. The entries are copied, so the caller's
  // LOGPALETTE need not outlive the call.
  if (plpal == nullptr || plpal->palVersion != 0x300 || plpal->palNumEntries == 0 || plpal->palNumEntries > 256) {
    SetLastError(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(Mutex());
    Report("CreatePalette: not a LOGPALETTE of version 0x300 with 1 to 256 entries");
    return nullptr;
  }
  auto object = MakeObject(Kind::Palette);
  if (object != nullptr) {
    try {
      object->palette.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    } catch (const std::bad_alloc&) {
      object = nullptr;
    }
  }
  return AddNew<HPALETTE>(std::move(object), "CreatePalette");
}

// The force-background flag is ignored. Counts move as in SelectObject, and reselecting the
// current palette changes nothing.
WINBASEAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
  std::lock_guard<std::mutex> lock(Mutex());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr || FindObjectOf(hPal, Kind::Palette) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    Report("SelectPalette: bad DC or palette");
    return nullptr;
  }
  HGDIOBJ previous = dc->palette;
  if (previous != hPal) {
    Deselect(previous);
    dc->palette = hPal;
    Select(hPal, hdc);
  }
  return static_cast<HPALETTE>(previous);
}

WINBASEAPI UINT WINAPI RealizePalette(HDC hdc) {
  std::lock_guard<std::mutex> lock(Mutex());
  Dc* dc = FindDc(hdc);
  if (dc == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GDI_ERROR;
  }
  // Outside palette mode nothing is realized. Otherwise the count is that of the selected
  // palette's entries.
  if (!PaletteDisplay()) return 0;
  Object* palette = FindObjectOf(dc->palette, Kind::Palette);
  return palette != nullptr ? static_cast<UINT>(palette->palette.size()) : 0;
}

WINBASEAPI HGDIOBJ WINAPI GetStockObject(int i) {
  std::lock_guard<std::mutex> lock(Mutex());
  return Stock(i);
}

WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  // The bitmap is monochrome when the DC's current surface is monochrome, as in a memory DC still
  // holding its default bitmap; otherwise it is 32 bits per pixel. The lock is let go before the
  // surface is allocated.
  ULONG format = BMF_32BPP;
  {
    std::lock_guard<std::mutex> lock(Mutex());
    Dc* dc = FindDc(hdc);
    if (dc == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      Report("CreateCompatibleBitmap: bad DC " + Hex(Value(hdc)));
      return nullptr;
    }
    Surface* surface = SurfaceOf(*dc);
    if (surface != nullptr && surface->bits.format == BMF_1BPP) format = BMF_1BPP;
  }
  if (cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A zero width or height gives a 1 x 1 monochrome bitmap, whatever the DC.
  if (cx == 0 || cy == 0) {
    cx = cy = 1;
    format = BMF_1BPP;
  }
  auto object = MakeObject(Kind::Bitmap);
  if (object != nullptr) object->surface = NewSurface(cx, cy, format);
  if (object == nullptr || object->surface == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    std::lock_guard<std::mutex> lock(Mutex());
    Report("CreateCompatibleBitmap: no memory for " + std::to_string(cx) + " x " + std::to_string(cy));
    return nullptr;
  }
  return AddNew<HBITMAP>(std::move(object), "CreateCompatibleBitmap");
}

WINBASEAPI DWORD WINAPI GetObjectType(HGDIOBJ h) {
  std::lock_guard<std::mutex> lock(Mutex());
  // DCs are checked first; object and DC handles both get their values from NewValue.
  if (Dc* dc = FindDc(static_cast<HDC>(h))) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  Object* object = FindObject(h);
  if (object == nullptr) return 0;
  switch (object->kind) {
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return OBJ_PEN;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Palette: return OBJ_PAL;
    default: return 0;
  }
}

WINBASEAPI int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
  std::lock_guard<std::mutex> lock(Mutex());
  Object* object = FindObject(h);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto answer = [&](const void* record, int size) {
    // A null buffer asks only for the size. A buffer smaller than the record gets nothing and
    // ERROR_INSUFFICIENT_BUFFER.
    if (pv == nullptr) return size;
    if (c < size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(pv, record, static_cast<size_t>(size));
    return size;
  };
  switch (object->kind) {
    case Kind::Bitmap: {
      const standin::raster::Bitmap& b = object->surface->bits;
      BITMAP bm{};
      bm.bmWidth = b.width;
      bm.bmHeight = b.height;
      // Row bytes are rounded up to an even count: width 5 at 1 bit gives (5 + 15) / 16 * 2 = 2,
      // and width 3 at 32 bits gives 12. bmBits stays null.
      bm.bmWidthBytes = static_cast<LONG>(((static_cast<int64_t>(b.width) * standin::raster::BitsPerPixel(b.format) + 15) / 16) * 2);
      bm.bmPlanes = 1;
      bm.bmBitsPixel = static_cast<WORD>(standin::raster::BitsPerPixel(b.format));
      return answer(&bm, sizeof bm);
    }
    case Kind::Font: return answer(&object->font, sizeof object->font);
    case Kind::Pen: {
      LOGPEN pen{static_cast<UINT>(object->hollow ? PS_NULL : PS_SOLID), POINT{1, 0}, object->color};
      return answer(&pen, sizeof pen);
    }
    case Kind::Brush: {
      LOGBRUSH brush{static_cast<UINT>(object->hollow ? BS_NULL : BS_SOLID), object->color, 0};
      return answer(&brush, sizeof brush);
    }
    case Kind::Palette: {
      // A palette answers only with its entry count, as a WORD.
      WORD count = static_cast<WORD>(object->palette.size());
      return answer(&count, sizeof count);
    }
    default: SetLastError(ERROR_INVALID_HANDLE); return 0;
  }
}

WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  std::lock_guard<std::mutex> lock(Mutex());
  Table& t = TheTable();
  Object* object = FindObject(ho);
  // A failed delete names its cause in a report: a null handle, a handle already deleted, or
  // something that is no GDI object. Icons are refused here.
  if (object == nullptr || object->kind == Kind::Icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    if (ho == nullptr) {
      Report("DeleteObject: null handle");
    } else if (t.freed.count(Value(ho)) != 0) {
      Report("DeleteObject: " + Hex(Value(ho)) + " deleted twice");
    } else {
      Report("DeleteObject: " + Hex(Value(ho)) + " is not a GDI object");
    }
    return FALSE;
  }
  // Stock objects stay; deleting one does nothing, as the caller expects.
  if (object->stock) return TRUE;
  // An object still selected in any DC is refused with ERROR_BUSY, since the DC would keep a
  // dangling handle.
  if (object->selections > 0) {
    SetLastError(ERROR_BUSY);
    Report("DeleteObject: " + Hex(Value(ho)) + " is still selected into a DC");
    return FALSE;
  }
  RemoveObject(ho);
  return TRUE;
}

// A null family lists every family of the profile; any other name picks matching families,
// compared without case. A zero from the callback stops the walk. The result is the last
// callback's answer, or 1 when no family was listed.
WINBASEAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpszFamily, FONTENUMPROCW lpProc, LPARAM lParam) {
  if (!IsDisplayDc(hdc, nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (lpProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The callback runs without any lock: it may call back into the DC.
  int answer = 1;
  for (const Family& family : InstalledFamilies()) {
    if (lpszFamily != nullptr && !standin::EqualNoCase(family.name, lpszFamily)) continue;
    ENUMLOGFONTW font;
    TEXTMETRICW metric;
    Describe(family, &font, &metric);
    answer = lpProc(&font.elfLogFont, &metric, family.type, lParam);
    if (answer == 0) break;
  }
  return answer;
}
