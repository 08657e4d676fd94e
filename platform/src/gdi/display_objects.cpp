// GDI objects of the user-interface side: the default scheme's system
// colours and solid brushes, kept in a table of their own so that a brush
// deleted twice, or a handle of another kind, is refused instead of freed.
#include <map>
#include <mutex>

#include "gdi/engine_state.h"
#include "standin/display.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace standin::display {
namespace {

// The default scheme, indexed by COLOR_SCROLLBAR to COLOR_BTNHIGHLIGHT.
constexpr COLORREF kSchemeColors[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255),
};

struct Brush {
  COLORREF color;
};

struct ObjectTable {
  std::mutex mutex;
  std::map<uint64_t, Brush> brushes;
};

ObjectTable& TheObjects() {
  static ObjectTable* table = new ObjectTable;
  return *table;
}

}  // namespace
}  // namespace standin::display

namespace standin {

size_t LiveGdiObjects() {
  display::ObjectTable& t = display::TheObjects();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.brushes.size();
}

}  // namespace standin

WINBASEAPI DWORD WINAPI GetSysColor(int nIndex) {
  constexpr int kCount = sizeof standin::display::kSchemeColors / sizeof standin::display::kSchemeColors[0];
  if (nIndex < 0 || nIndex >= kCount) return 0;
  return standin::display::kSchemeColors[nIndex];
}

WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  uint64_t value;
  {
    std::lock_guard<std::mutex> lock(standin::engine::EngineMutex());
    value = standin::engine::NewHandleValue();
  }
  standin::display::ObjectTable& t = standin::display::TheObjects();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.brushes[value] = standin::display::Brush{color & 0x00FFFFFFu};
  return standin::engine::HandleOf<HBRUSH>(value);
}

WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  standin::display::ObjectTable& t = standin::display::TheObjects();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.brushes.find(standin::engine::ValueOf(static_cast<HBRUSH>(ho)));
  if (ho == nullptr || it == t.brushes.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  t.brushes.erase(it);
  return TRUE;
}
