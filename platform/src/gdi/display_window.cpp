// Window DCs and the surfaces of top-level windows. Every top-level window
// has one 32-bit surface the size of its window rectangle, first filled
// with the button-face colour (the standard controls do not paint
// themselves). A window DC draws into its top-level window's surface at
// the window's client area, clipped to it and to the client areas of the
// window's ancestors. The geometry is read through the window side's
// public calls when the DC is made, never under this side's lock, so that
// a window procedure may draw while the window side works.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "gdi/display_dc.h"
#include "standin/display.h"
#include "win/kernel.h"
#include "win/user.h"

namespace standin::display {
namespace {

// Surfaces by top-level window (under the table's mutex).
std::map<HWND, std::shared_ptr<Surface>>& Surfaces() {
  static auto* surfaces = new std::map<HWND, std::shared_ptr<Surface>>;
  return *surfaces;
}

struct Placement {
  HWND root = nullptr;
  LONG width = 0;   // of the top-level window
  LONG height = 0;
  POINT origin{};   // client (0, 0) in the top-level surface
  RECT area{};      // where the window's DC may draw in that surface
};

RECT ClientInRoot(HWND window, const RECT& rootRect) {
  RECT client{};
  GetClientRect(window, &client);
  POINT corner{0, 0};
  ClientToScreen(window, &corner);
  LONG x = corner.x - rootRect.left;
  LONG y = corner.y - rootRect.top;
  return RECT{x, y, x + client.right, y + client.bottom};
}

// The window's rectangle in its top-level window's surface.
RECT WindowInRoot(HWND window, const RECT& rootRect) {
  RECT r{};
  GetWindowRect(window, &r);
  return RECT{r.left - rootRect.left, r.top - rootRect.top, r.right - rootRect.left, r.bottom - rootRect.top};
}

bool PlacementOf(HWND window, Placement* p, bool whole = false) {
  HWND root = GetAncestor(window, GA_ROOT);
  if (root == nullptr) root = window;
  RECT rootRect{};
  if (!GetWindowRect(root, &rootRect)) return false;
  p->root = root;
  p->width = rootRect.right - rootRect.left;
  p->height = rootRect.bottom - rootRect.top;
  p->area = whole ? WindowInRoot(window, rootRect) : ClientInRoot(window, rootRect);
  p->origin = POINT{p->area.left, p->area.top};
  for (HWND a = window; a != root;) {
    a = GetAncestor(a, GA_PARENT);
    if (a == nullptr) break;
    RECT parent = ClientInRoot(a, rootRect);
    if (!raster::IntersectRect(p->area, parent, &p->area)) p->area = RECT{0, 0, 0, 0};
  }
  return true;
}

// Forgets the surfaces of windows that are gone (window calls made
// outside the lock).
void ForgetClosedWindows() {
  std::vector<HWND> roots;
  {
    std::lock_guard<std::mutex> lock(Mutex());
    for (const auto& [root, surface] : Surfaces()) roots.push_back(root);
  }
  std::vector<HWND> gone;
  for (HWND root : roots) {
    if (!IsWindow(root)) gone.push_back(root);
  }
  std::lock_guard<std::mutex> lock(Mutex());
  for (HWND root : gone) Surfaces().erase(root);
}

// The surface of a top-level window of the size, made or resized (keeping
// the pixels that still fit); callers hold the mutex.
std::shared_ptr<Surface> SurfaceFor(HWND root, LONG width, LONG height) {
  if (width <= 0 || height <= 0) return nullptr;
  std::shared_ptr<Surface>& slot = Surfaces()[root];
  if (slot != nullptr && slot->bits.width == width && slot->bits.height == height) return slot;
  std::shared_ptr<Surface> fresh = NewSurface(width, height, BMF_32BPP);
  if (fresh == nullptr) return nullptr;
  raster::FillRect(fresh->bits, RECTL{0, 0, width, height}, ValueOn(BMF_32BPP, GetSysColor(COLOR_BTNFACE)));
  if (slot != nullptr) {
    LONG w = std::min(width, slot->bits.width);
    LONG h = std::min(height, slot->bits.height);
    std::vector<ULONG> row(static_cast<size_t>(w));
    for (LONG y = 0; y < h; ++y) {
      raster::ReadRow(slot->bits, 0, y, w, row.data());
      raster::WriteRow(fresh->bits, 0, y, w, row.data());
    }
  }
  slot = fresh;
  return fresh;
}

}  // namespace

namespace {

HDC NewWindowDc(HWND window, bool whole) {
  ForgetClosedWindows();
  Placement p;
  if (!PlacementOf(window, &p, whole)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto dc = std::unique_ptr<Dc>(new (std::nothrow) Dc);
  if (dc == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  dc->kind = DcKind::Window;
  dc->window = window;
  dc->windowOrigin = p.origin;
  dc->windowArea = p.area;
  std::lock_guard<std::mutex> lock(Mutex());
  dc->windowSurface = SurfaceFor(p.root, p.width, p.height);
  if (dc->windowSurface == nullptr && p.width > 0 && p.height > 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    Report("GetDC: no memory for the window's surface");
    return nullptr;
  }
  return AddNewDc(std::move(dc));
}

}  // namespace

HDC GetWindowDc(HWND window) { return NewWindowDc(window, false); }

HDC GetWholeWindowDc(HWND window) { return NewWindowDc(window, true); }

}  // namespace standin::display

namespace standin {

Pixels WindowClientPixels(HWND window) {
  display::Placement p;
  if (!IsWindow(window) || !display::PlacementOf(window, &p)) return Pixels{};
  std::lock_guard<std::mutex> lock(display::Mutex());
  auto found = display::Surfaces().find(p.root);
  if (found == display::Surfaces().end()) return Pixels{};
  const raster::Bitmap& bits = found->second->bits;
  RECT client;
  if (!raster::IntersectRect(p.area, RECT{0, 0, bits.width, bits.height}, &client)) return Pixels{};
  return display::PixelsOf(bits, client);
}

}  // namespace standin
