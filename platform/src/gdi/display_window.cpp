// Window DCs and the surfaces of top-level windows. The window system
// does not yet answer a window's geometry, so a window DC cannot be placed:
// GetDC(hwnd) refuses with ERROR_INVALID_WINDOW_HANDLE and windows have no
// surface.
#include "gdi/display_dc.h"
#include "standin/display.h"
#include "win/kernel.h"

namespace standin::display {

std::shared_ptr<Surface> WindowSurface(HWND) { return nullptr; }

HDC GetWindowDc(HWND) {
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

}  // namespace standin::display

namespace standin {

Pixels WindowClientPixels(HWND) { return Pixels{}; }

}  // namespace standin
