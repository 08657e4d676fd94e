// The system colours of the default scheme, which GetSysColor answers and
// FillRect takes as brushes (COLOR_xxx + 1).
#include "win/gdi.h"

namespace {

// The default scheme, indexed by COLOR_SCROLLBAR to COLOR_3DLIGHT.
constexpr COLORREF kSchemeColors[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227),
};

}  // namespace

WINBASEAPI DWORD WINAPI GetSysColor(int nIndex) {
  constexpr int kCount = sizeof kSchemeColors / sizeof kSchemeColors[0];
  if (nIndex < 0 || nIndex >= kCount) return 0;
  return kSchemeColors[nIndex];
}
