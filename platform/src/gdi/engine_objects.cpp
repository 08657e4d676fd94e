// Reading of clip, brush and translation objects by the engine's drawing.
#include "gdi/engine_objects.h"

#include "gdi/raster_bitmap.h"

namespace standin::engine {

raster::Clip ClipOf(const CLIPOBJ* clip) {
  raster::Clip result;
  // A null or DC_TRIVIAL clip returns the default-constructed result; any other clip, whatever its
  // complexity, is reduced here to its one bounding rectangle.
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) return result;
  result.all = false;
  result.rects.push_back(clip->rclBounds);
  return result;
}

bool BrushOf(const BRUSHOBJ* brush, ULONG targetFormat, POINTL origin, raster::Brush* out,
             std::vector<ULONG>* storage) {
  (void)storage;
  if (brush == nullptr) return false;
  out->origin = origin;
  // An iSolidColor of 0xFFFFFFFF marks a brush that is not solid, and such a brush yields false
  // here; a solid color is masked with the target format's all-ones value.
  if (brush->iSolidColor != 0xFFFFFFFFu) {
    out->solid = true;
    out->color = brush->iSolidColor & raster::AllOnesValue(targetFormat);
    return true;
  }
  return false;
}

raster::Translation TranslationOf(const XLATEOBJ* xlate) {
  raster::Translation t;
  if (xlate == nullptr || (xlate->flXlate & XO_TRIVIAL) != 0) return t;
  // A table is used only when both the pointer and a nonzero count are present; otherwise the
  // default translation is returned.
  if (xlate->pulXlate != nullptr && xlate->cEntries > 0) {
    t.table = xlate->pulXlate;
    t.count = xlate->cEntries;
  }
  return t;
}

}  // namespace standin::engine
