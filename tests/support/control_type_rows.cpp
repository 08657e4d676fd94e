// The wrapped lookup of the control-type table: a test's rows while they
// are in force, else the driver's own lookup.
#include "support/control_type_rows.h"

#include <cstdint>

namespace {

const ControlType* gControlTypeRows = nullptr;
int gControlTypeRowCount = 0;

}  // namespace

// The linker sends every call of FindControlType(uint16_t) (mangled
// _Z15FindControlTypet) made outside its own file here, and the real one
// to __real_ of the same name.
extern "C" const ControlType* __real__Z15FindControlTypet(uint16_t code);

extern "C" const ControlType* __wrap__Z15FindControlTypet(uint16_t code) {
  if (gControlTypeRows == nullptr) return __real__Z15FindControlTypet(code);
  for (int i = 0; i < gControlTypeRowCount; ++i) {
    if (gControlTypeRows[i].code == code) return &gControlTypeRows[i];
  }
  return nullptr;
}

namespace controltyperows {

void UseControlTypeRows(const ControlType* rows, int count) {
  bool own = rows != nullptr && count > 0;
  gControlTypeRows = own ? rows : nullptr;
  gControlTypeRowCount = own ? count : 0;
}

}  // namespace controltyperows
