// Icons of the display side. An icon from a module is the
// first image of its RT_GROUP_ICON resource (an RT_ICON DIB of twice the
// icon's height: the colour rows, then a 1-bit mask, 1 transparent);
// DrawIcon writes its opaque pixels. The stand-in icons of IDI_ values are
// shared objects made on first use.
#include <map>
#include <new>
#include <string>
#include <vector>

#include "gdi/display_draw.h"
#include "win/kernel.h"
#include "win/loader.h"

namespace standin::display {
namespace {

constexpr LONG kStandinIconSize = 32;

#pragma pack(push, 2)
// Packed to 2-byte alignment so the structs match the resource bytes; the static_asserts below
// hold the 6- and 14-byte sizes that the reads in IconOfModule depend on.
struct GroupHeader {
  WORD reserved;
  WORD type;  // 1: icons
  WORD count;
};
// One directory entry following the header. Only `id` is read: it names the RT_ICON resource that
// holds the image.
struct GroupEntry {
  BYTE width;
  BYTE height;
  BYTE colorCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytesInRes;
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupHeader) == 6);
static_assert(sizeof(GroupEntry) == 14);

// Shared stand-in icons by resource id, made on first use.
std::map<uintptr_t, HGDIOBJ>& SharedIcons() {
  // Allocated once and never deleted, so the map outlives static destruction. LoadIconW reads and
  // fills it under the display mutex.
  static auto* shared = new std::map<uintptr_t, HGDIOBJ>;
  return *shared;
}

// The stand-in icon of an IDI_ value: a square of the value's colour
// framed in one black pixel.
std::unique_ptr<Object> StandinIcon(uintptr_t id) {
  // The colour is picked by the id's offset from 32512. For example, id 32514 gives index 2, which
  // is 0x0063B1.
  static const ULONG kColors[] = {0x0078D7, 0xE81123, 0x0063B1, 0xFFB900, 0x0078D7};
  auto icon = std::unique_ptr<Object>(new (std::nothrow) Object);
  if (icon == nullptr) return nullptr;
  icon->kind = Kind::Icon;
  // Marked stock so that DestroyIcon leaves it registered and SharedIcons can keep handing out the
  // same handle.
  icon->stock = true;
  icon->iconWidth = icon->iconHeight = kStandinIconSize;
  ULONG fill = kColors[(id - 32512) % 5];
  try {
    icon->iconColor.assign(kStandinIconSize * kStandinIconSize, fill);
    // An all-zero mask makes every pixel opaque when DrawIcon writes it.
    icon->iconMask.assign(kStandinIconSize * kStandinIconSize, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Blacks out the first and last rows and the first and last columns, leaving a 30 by 30 coloured
  // interior.
  for (LONG i = 0; i < kStandinIconSize; ++i) {
    icon->iconColor[i] = icon->iconColor[(kStandinIconSize - 1) * kStandinIconSize + i] = 0;
    icon->iconColor[i * kStandinIconSize] = icon->iconColor[i * kStandinIconSize + kStandinIconSize - 1] = 0;
  }
  return icon;
}

// The icon of an RT_ICON image; null for a malformed one.
std::unique_ptr<Object> IconOfImage(const void* data, DWORD size) {
  Dib dib;
  // Only an uncompressed, bottom-up DIB with an even height of at least 2 is accepted, because
  // that height counts the colour rows and the mask rows together.
  if (!ParseDib(static_cast<const BITMAPINFO*>(data), size, &dib) || dib.compression != BI_RGB || dib.topDown ||
      dib.height < 2 || dib.height % 2 != 0) {
    return nullptr;
  }
  LONG w = dib.width;
  LONG h = dib.height / 2;
  // The mask has 1 bit per pixel, with its rows padded by AlignedRowBytes independently of the
  // colour rows' stride.
  LONG maskStride = raster::AlignedRowBytes(BMF_1BPP, w);
  size_t colorBytes = static_cast<size_t>(dib.stride) * h;
  size_t maskBytes = static_cast<size_t>(maskStride) * h;
  // Both the colour rows and the mask rows must fit in what follows the header; a resource that is
  // cut short returns null.
  if (size - dib.headerBytes < colorBytes + maskBytes) return nullptr;
  const BYTE* bits = static_cast<const BYTE*>(data) + dib.headerBytes;
  // A copy with half the height, so DibRows reads only the colour rows, which in a bottom-up DIB
  // start right after the header.
  Dib colorPart = dib;
  colorPart.height = h;
  raster::Bitmap color = DibRows(colorPart, bits, h);
  // The mask is bottom-up too. The bitmap starts at its last stored row and steps back by
  // maskStride, so row 0 is the top row, matching DibRows' top-first order.
  raster::Bitmap mask{w, h, BMF_1BPP, const_cast<BYTE*>(bits + colorBytes) + static_cast<int64_t>(h - 1) * maskStride,
                      -maskStride};
  auto icon = std::unique_ptr<Object>(new (std::nothrow) Object);
  if (icon == nullptr) return nullptr;
  icon->kind = Kind::Icon;
  icon->iconWidth = w;
  icon->iconHeight = h;
  std::vector<ULONG> table;
  raster::Translation translation;
  // Maps the DIB's values, through its colour table, onto the 32-bit values that iconColor holds.
  DibTranslation(dib, BMF_32BPP, &table, &translation);
  try {
    icon->iconColor.resize(static_cast<size_t>(w) * h);
    icon->iconMask.resize(static_cast<size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::vector<ULONG> row(static_cast<size_t>(w));
  for (LONG y = 0; y < h; ++y) {
    raster::ReadRow(color, 0, y, w, row.data());
    raster::ConvertValues(dib.format, BMF_32BPP, &translation, row.data(), &icon->iconColor[size_t(y) * w], w);
    raster::ReadRow(mask, 0, y, w, row.data());
    // A set mask bit marks a transparent pixel, stored here as 1.
    for (LONG x = 0; x < w; ++x) icon->iconMask[size_t(y) * w + x] = row[x] != 0 ? 1 : 0;
  }
  return icon;
}

std::unique_ptr<Object> IconOfModule(HINSTANCE module, LPCWSTR name) {
  // Each step gives null on failure and the chain stops at the first null, so a missing group, a
  // missing image or an unlockable resource all end in null.
  HRSRC group = FindResourceW(module, name, RT_GROUP_ICON);
  HGLOBAL loaded = group != nullptr ? LoadResource(module, group) : nullptr;
  const auto* header = static_cast<const GroupHeader*>(loaded != nullptr ? LockResource(loaded) : nullptr);
  DWORD size = group != nullptr ? SizeofResource(module, group) : 0;
  // The group must hold its header and at least one entry; only the first entry is used.
  if (header == nullptr || size < sizeof(GroupHeader) + sizeof(GroupEntry) || header->count == 0) return nullptr;
  const auto* entry = reinterpret_cast<const GroupEntry*>(header + 1);
  HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entry->id), RT_ICON);
  HGLOBAL imageData = image != nullptr ? LoadResource(module, image) : nullptr;
  const void* data = imageData != nullptr ? LockResource(imageData) : nullptr;
  if (data == nullptr) return nullptr;
  return IconOfImage(data, SizeofResource(module, image));
}

}  // namespace
}  // namespace standin::display

using namespace standin::display;
namespace raster = standin::raster;

WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  uintptr_t id = reinterpret_cast<uintptr_t>(lpIconName);
  if (hInstance == nullptr) {
    if (!IS_INTRESOURCE(lpIconName) || id < 32512 || id > 32516) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    // The lock spans both the lookup and the insert, so two first calls for the same id cannot
    // both make an icon.
    std::lock_guard<std::mutex> lock(Mutex());
    auto& shared = SharedIcons();
    auto found = shared.find(id);
    if (found != shared.end()) return static_cast<HICON>(found->second);
    // AddObject takes ownership; a null handle is reported as out of memory.
    HGDIOBJ h = AddObject(StandinIcon(id));
    if (h == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    shared[id] = h;
    return static_cast<HICON>(h);
  }
  // The module's resources are read and converted before the display mutex is taken; only
  // registering the object runs under it.
  std::unique_ptr<Object> icon = IconOfModule(hInstance, lpIconName);
  std::lock_guard<std::mutex> lock(Mutex());
  if (icon == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    Report("LoadIconW: no whole icon of that name in the module");
    return nullptr;
  }
  HGDIOBJ h = AddObject(std::move(icon));
  if (h == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return static_cast<HICON>(h);
}

WINBASEAPI BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  DrawTarget t;
  // LockTarget keeps the table locked for the whole call, so the icon found below stays live while
  // its pixels are read.
  if (!LockTarget(hDC, &t)) return FALSE;
  Object* icon = FindObjectOf(hIcon, Kind::Icon);
  if (icon == nullptr) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    Report("DrawIcon: not an icon");
    return FALSE;
  }
  // A DC without a surface has nothing to draw on, but the call still succeeds.
  if (t.surface == nullptr) return TRUE;
  ULONG format = t.surface->bits.format;
  for (LONG y = 0; y < icon->iconHeight; ++y) {
    for (LONG x = 0; x < icon->iconWidth; ++x) {
      size_t i = size_t(y) * icon->iconWidth + x;
      // Transparent pixels are skipped, which leaves the surface unchanged there.
      if (icon->iconMask[i] != 0) continue;
      // X and Y are DC pixels; adding the DC origin gives surface pixels, which are the units of
      // the clip rectangles.
      LONG sx = X + x + t.dc->origin.x;
      LONG sy = Y + y + t.dc->origin.y;
      // A pixel is written when any clip rectangle holds it. The break stops after the first
      // match, so overlapping rectangles do not write it twice.
      for (const RECT& c : t.dc->clip) {
        if (sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom) {
          raster::WritePixel(t.surface->bits, sx, sy, ValueOn(format, ColorOf(icon->iconColor[i])));
          break;
        }
      }
    }
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI DestroyIcon(HICON hIcon) {
  std::lock_guard<std::mutex> lock(Mutex());
  Object* object = FindObjectOf(hIcon, Kind::Icon);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    Report("DestroyIcon: not a live icon");
    return FALSE;
  }
  // Stock icons stay registered and the call still returns TRUE, so later LoadIconW calls keep
  // getting a live handle.
  if (!object->stock) RemoveObject(hIcon);
  return TRUE;
}
