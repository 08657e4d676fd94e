// Test control of the display side of the stand-in graphics interface: the
// GDI objects (brushes) made through win/gdi.h and not yet deleted.
// Linked by tests and host programs only, never by driver code.
#pragma once

#include <cstddef>

namespace standin {

// GDI objects of this process made and not yet deleted.
size_t LiveGdiObjects();

}  // namespace standin
