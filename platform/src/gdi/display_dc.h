// The display DCs of the stand-in: for now the desktop DCs that GetDC(NULL)
// hands out, kept in a table of their own (printer DCs live in the printer
// engine's table). Window and memory DCs of the user-interface layer are
// to join this table as further kinds.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace standin::display {

enum class DcKind {
  Desktop,
};

struct DisplayDc {
  HDC handle = nullptr;
  HWND window = nullptr;  // null for the desktop
  DcKind kind = DcKind::Desktop;
};

// Whether `hdc` is a live display DC; its kind in `kind` when given.
bool IsDisplayDc(HDC hdc, DcKind* kind);

}  // namespace standin::display
