// Window DCs. The window system does not answer a window's geometry yet,
// so a DC of a live window cannot be placed in a surface: GetDC(hwnd)
// gives a window DC that draws nothing (every drawing call succeeds, reads
// answer CLR_INVALID), so that painting code runs, and windows have no
// pixels to read.
#include <memory>
#include <new>

#include "gdi/display_dc.h"
#include "standin/display.h"
#include "win/kernel.h"

namespace standin::display {

HDC GetWindowDc(HWND window) {
  auto dc = std::unique_ptr<Dc>(new (std::nothrow) Dc);
  if (dc == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  dc->kind = DcKind::Window;
  dc->window = window;
  std::lock_guard<std::mutex> lock(Mutex());
  return AddNewDc(std::move(dc));
}

}  // namespace standin::display

namespace standin {

Pixels WindowClientPixels(HWND) { return Pixels{}; }

}  // namespace standin
