// Brush objects: solid, hatch and pattern brushes for a target surface,
// realised once through the target device's DrvRealizeBrush, and the
// engine's own copy of each pattern that its drawing uses.
#include <cstdlib>
#include <cstring>

#include "gdi/engine_objects.h"
#include "gdi/engine_state.h"
#include "gdi/raster_bitmap.h"

namespace standin::engine {
namespace {

// The engine's hatch bitmaps, one byte a row, the leftmost pixel in the
// high bit; 1 bits are the hatch lines.
const BYTE kHatches[HS_DDI_MAX][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

enum class BrushKind { Solid, Hatch, Pattern };

struct Brush {
  BRUSHOBJ obj{};
  BrushKind kind = BrushKind::Solid;
  SURFOBJ* target = nullptr;
  // HS_DDI_MAX marks a brush that is not a hatch; this is the style DrvRealizeBrush receives for
  // solid and pattern brushes.
  ULONG hatchStyle = HS_DDI_MAX;
  Surface* pattern = nullptr;  // the engine's copy (a hatch's bitmap for hatches)
  XLATEOBJ* xlate = nullptr;   // its translation (a hatch's two entries)
  // Every block that BRUSHOBJ_pvAllocRbrush hands out is kept here until DeleteBrush frees it,
  // including blocks replaced by later ones.
  std::vector<void*> allocations;
  // Set only after a successful realisation; until then, each BRUSHOBJ_pvGetRbrush asks the driver
  // again.
  bool realized = false;
};

// Allocated once and never freed, so the registry stays usable through static destruction.
ObjectRegistry<Brush>& Brushes() {
  static auto* registry = new ObjectRegistry<Brush>;
  return *registry;
}

// Copies a bitmap surface row by row, keeping its size, format, stride and
// row order. Caller holds the mutex.
Surface* CopyPattern(const SURFOBJ* pattern) {
  raster::Bitmap source;
  if (!BitmapOf(pattern, &source)) return nullptr;
  // A negative delta means bottom-up rows. The copy gets the same stride and the matching flag, so
  // its rows are laid out the same way as the source's.
  LONG stride = source.delta < 0 ? -source.delta : source.delta;
  FLONG flags = source.delta > 0 ? BMF_TOPDOWN : 0;
  Surface* copy = NewBitmapSurface(pattern->sizlBitmap, stride, source.format, flags, nullptr);
  if (copy == nullptr) return nullptr;
  raster::Bitmap target;
  BitmapOf(&copy->obj, &target);
  // Only the packed bytes of each row are copied, not the padding up to the stride.
  size_t bytes = static_cast<size_t>(raster::PackedRowBytes(source.format, source.width));
  for (LONG y = 0; y < source.height; ++y) std::memcpy(raster::RowAt(target, y), raster::RowAt(source, y), bytes);
  return copy;
}

// Each row of an 8x8 1 bpp hatch fits in the first byte of its row. The caller holds the mutex.
Surface* HatchBitmap(ULONG style) {
  Surface* s = NewBitmapSurface(SIZEL{8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (s == nullptr) return nullptr;
  raster::Bitmap b;
  BitmapOf(&s->obj, &b);
  for (LONG y = 0; y < 8; ++y) raster::RowAt(b, y)[0] = kHatches[style][y];
  return s;
}

// Takes the mutex itself, so callers must not hold it.
BRUSHOBJ* Register(std::unique_ptr<Brush> record) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  return Brushes().Add(std::move(record));
}

}  // namespace

// A solid brush returns at once without the lock. Otherwise the pattern is read row by row into
// storage and converted to targetFormat through the brush's translation, so out->pattern is valid
// only while storage is left unchanged.
bool BrushOf(const BRUSHOBJ* brush, ULONG targetFormat, POINTL origin, raster::Brush* out,
             std::vector<ULONG>* storage) {
  if (brush == nullptr) return false;
  out->origin = origin;
  // 0xFFFFFFFF in iSolidColor marks a hatch or pattern brush; the create calls set it that way.
  if (brush->iSolidColor != 0xFFFFFFFFu) {
    out->solid = true;
    out->color = brush->iSolidColor & raster::AllOnesValue(targetFormat);
    return true;
  }
  std::lock_guard<std::mutex> lock(EngineMutex());
  Brush* b = Brushes().Find(brush);
  if (b == nullptr || b->pattern == nullptr) return false;
  raster::Bitmap pattern;
  if (!BitmapOf(&b->pattern->obj, &pattern)) return false;
  raster::Translation translation = TranslationOf(b->xlate);
  storage->resize(static_cast<size_t>(pattern.width) * static_cast<size_t>(pattern.height));
  for (LONG y = 0; y < pattern.height; ++y) {
    ULONG* row = storage->data() + static_cast<size_t>(y) * static_cast<size_t>(pattern.width);
    raster::ReadRow(pattern, 0, y, pattern.width, row);
    // Converted in place: row is both the input and the output.
    raster::ConvertValues(pattern.format, targetFormat, &translation, row, row, pattern.width);
  }
  out->solid = false;
  out->pattern = storage->data();
  out->width = pattern.width;
  out->height = pattern.height;
  return true;
}

}  // namespace standin::engine

using standin::engine::Brush;
using standin::engine::Brushes;
using standin::engine::EngineMutex;

PVOID WINAPI BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Brush* b = Brushes().Find(pbo);
  if (b == nullptr) return nullptr;
  // A cj of 0 still yields a distinct one-byte block. The new block becomes pvRbrush, and earlier
  // blocks stay listed until DeleteBrush.
  void* memory = std::calloc(cj == 0 ? 1 : cj, 1);
  if (memory == nullptr) return nullptr;
  b->allocations.push_back(memory);
  b->obj.pvRbrush = memory;
  return memory;
}

// The fields are copied under the lock and the driver is called after the lock is released,
// because DrvRealizeBrush may call BRUSHOBJ_pvAllocRbrush, which takes the same mutex. Afterwards
// the brush is looked up again, since it may have been deleted in the meantime.
PVOID WINAPI BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  SURFOBJ* target = nullptr;
  SURFOBJ* pattern = nullptr;
  XLATEOBJ* xlate = nullptr;
  ULONG hatch = HS_DDI_MAX;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    Brush* b = Brushes().Find(pbo);
    if (b == nullptr) return nullptr;
    if (b->realized) return b->obj.pvRbrush;
    // Cleared so that a block left by an earlier failed attempt is not taken as the result of this
    // realisation.
    b->obj.pvRbrush = nullptr;
    target = b->target;
    pattern = b->pattern != nullptr ? &b->pattern->obj : nullptr;
    xlate = b->xlate;
    hatch = b->hatchStyle;
  }
  auto realize = reinterpret_cast<PFN_DrvRealizeBrush>(
      target != nullptr ? standin::engine::DeviceFunction(target->hdev, INDEX_DrvRealizeBrush) : nullptr);
  BOOL ok = realize != nullptr ? realize(pbo, target, pattern, nullptr, xlate, hatch) : FALSE;
  std::lock_guard<std::mutex> lock(EngineMutex());
  Brush* b = Brushes().Find(pbo);
  if (b == nullptr) return nullptr;
  // Counts as realised only when the driver succeeds and has also allocated a realisation.
  if (!ok || b->obj.pvRbrush == nullptr) {
    b->obj.pvRbrush = nullptr;
    return nullptr;
  }
  b->realized = true;
  return b->obj.pvRbrush;
}

namespace standin {

BRUSHOBJ* CreateSolidBrush(SURFOBJ* target, ULONG color, FLONG colorType) {
  auto record = std::make_unique<engine::Brush>();
  record->target = target;
  record->obj.iSolidColor = color;
  record->obj.flColorType = colorType;
  return engine::Register(std::move(record));
}

BRUSHOBJ* CreateHatchBrush(SURFOBJ* target, ULONG style, ULONG background, ULONG foreground, FLONG colorType) {
  // Styles at or above HS_DDI_MAX have no hatch bitmap.
  if (style >= HS_DDI_MAX) return nullptr;
  auto record = std::make_unique<engine::Brush>();
  record->kind = engine::BrushKind::Hatch;
  record->target = target;
  record->hatchStyle = style;
  record->obj.iSolidColor = 0xFFFFFFFFu;
  record->obj.flColorType = colorType;
  {
    std::lock_guard<std::mutex> lock(engine::EngineMutex());
    record->pattern = engine::HatchBitmap(style);
  }
  if (record->pattern == nullptr) return nullptr;
  // Two entries: background for 0 bits and foreground for 1 bits of the hatch.
  record->xlate = CreateTranslation({background, foreground});
  return engine::Register(std::move(record));
}

BRUSHOBJ* CreatePatternBrush(SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* xlate, FLONG colorType) {
  auto record = std::make_unique<engine::Brush>();
  record->kind = engine::BrushKind::Pattern;
  record->target = target;
  record->obj.iSolidColor = 0xFFFFFFFFu;
  record->obj.flColorType = colorType;
  {
    std::lock_guard<std::mutex> lock(engine::EngineMutex());
    record->pattern = engine::CopyPattern(pattern);
  }
  if (record->pattern == nullptr) return nullptr;
  // The caller's table is copied into the new translation, and XO_TABLE is cleared from the flags
  // passed with it.
  if (xlate != nullptr && xlate->pulXlate != nullptr && xlate->cEntries > 0) {
    record->xlate = CreateTranslation(std::vector<ULONG>(xlate->pulXlate, xlate->pulXlate + xlate->cEntries),
                                      xlate->flXlate & ~XO_TABLE);
  }
  return engine::Register(std::move(record));
}

// Driver blocks and the pattern are freed under the lock; the translation is deleted after the
// lock is released.
void DeleteBrush(BRUSHOBJ* brush) {
  std::unique_ptr<engine::Brush> record;
  {
    std::lock_guard<std::mutex> lock(engine::EngineMutex());
    record = engine::Brushes().Remove(brush);
    if (record == nullptr) return;
    for (void* p : record->allocations) std::free(p);
    if (record->pattern != nullptr) engine::DestroySurface(record->pattern);
  }
  if (record->xlate != nullptr) DeleteTranslation(record->xlate);
}

size_t LiveBrushes() {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  return engine::Brushes().live.size();
}

}  // namespace standin
