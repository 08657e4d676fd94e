// Transform objects: a 2 x 2 matrix of floats with an offset.
#include "gdi/engine_objects.h"
#include "gdi/engine_state.h"

namespace standin::engine {
namespace {

// matrix is what XFORMOBJ_iGetXform reports for this object.
struct Xform {
  XFORMOBJ obj{};
  XFORML matrix{};
};

ObjectRegistry<Xform>& Xforms() {
  static auto* registry = new ObjectRegistry<Xform>;
  return *registry;
}

constexpr XFORML kIdentity{1, 0, 0, 1, 0, 0};

}  // namespace

// A null or unregistered transform reads as the identity.
XFORML MatrixOf(const XFORMOBJ* xform) {
  if (xform == nullptr) return kIdentity;
  std::lock_guard<std::mutex> lock(EngineMutex());
  Xform* record = Xforms().Find(xform);
  return record != nullptr ? record->matrix : kIdentity;
}

XFORMOBJ* NewOwnedTransform(const XFORML& matrix) {
  auto record = std::make_unique<Xform>();
  record->matrix = matrix;
  std::lock_guard<std::mutex> lock(EngineMutex());
  return Xforms().Add(std::move(record));
}

void DeleteOwnedTransform(XFORMOBJ* xform) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Xforms().Remove(xform);
}

}  // namespace standin::engine

ULONG WINAPI XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  XFORML m = standin::engine::MatrixOf(pxo);
  // The matrix is written before it is classified, even for an unknown transform.
  if (pxform != nullptr) *pxform = m;
  // Tested from most general down: any off-diagonal term gives GX_GENERAL, and a scaled matrix is
  // GX_SCALE even with an offset; example: {2, 0, 0, 2, 5, 5} is GX_SCALE.
  if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
  if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
  if (m.eDx != 0 || m.eDy != 0) return GX_OFFSET;
  return GX_IDENTITY;
}

namespace standin {

XFORMOBJ* CreateTransform(const XFORML& matrix) { return engine::NewOwnedTransform(matrix); }
void DeleteTransform(XFORMOBJ* xform) { engine::DeleteOwnedTransform(xform); }

}  // namespace standin
