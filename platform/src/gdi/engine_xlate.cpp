// Translation objects: a table of target values by source index.
#include "gdi/engine_objects.h"
#include "gdi/engine_state.h"

namespace standin::engine {
namespace {

// table owns the entries that pulXlate points at.
struct Xlate {
  XLATEOBJ obj{};
  std::vector<ULONG> table;
};

ObjectRegistry<Xlate>& Xlates() {
  static auto* registry = new ObjectRegistry<Xlate>;
  return *registry;
}

}  // namespace

// Empty result for a null, trivial or table-less object; otherwise it borrows the object's array
// without copying, so it is valid only while the object lives.
raster::Translation TranslationOf(const XLATEOBJ* xlate) {
  raster::Translation t;
  if (xlate == nullptr || (xlate->flXlate & XO_TRIVIAL) != 0) return t;
  if (xlate->pulXlate != nullptr && xlate->cEntries > 0) {
    t.table = xlate->pulXlate;
    t.count = xlate->cEntries;
  }
  return t;
}

}  // namespace standin::engine

ULONG WINAPI XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  if (pxlo == nullptr || (pxlo->flXlate & XO_TRIVIAL) != 0 || pxlo->pulXlate == nullptr) return iColor;
  // Indices past the table map to 0; example: with two entries, color 5 becomes 0.
  return iColor < pxlo->cEntries ? pxlo->pulXlate[iColor] : 0;
}

namespace standin {

XLATEOBJ* CreateTranslation(const std::vector<ULONG>& table, FLONG extraFlags) {
  auto record = std::make_unique<engine::Xlate>();
  record->table = table;
  // Passing XO_TRIVIAL in extraFlags makes lookups return the color unchanged despite the table.
  record->obj.flXlate = XO_TABLE | extraFlags;
  record->obj.cEntries = static_cast<ULONG>(record->table.size());
  record->obj.pulXlate = record->table.empty() ? nullptr : record->table.data();
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  // iUniq is the low 32 bits of a fresh handle value.
  record->obj.iUniq = static_cast<ULONG>(engine::NewHandleValue());
  return engine::Xlates().Add(std::move(record));
}

void DeleteTranslation(XLATEOBJ* xlate) {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  engine::Xlates().Remove(xlate);
}

}  // namespace standin
