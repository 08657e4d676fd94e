// The state of the TPLXDrv programming interface that the constraint
// interfaces hang from a context's work area (absent for contexts opened
// otherwise); the settings library writes only its last-error field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// The per-handle state of the TPLXDrv interface, hung from the context's
// work area.
struct ApiState {
  uint8_t* statusMatrix;
  size_t statusMatrixBytes;
  BYTE* qualitySnapshot;
  int32_t lastError;
  int32_t chapterIndex;
  // Whether the chapter settings were loaded since the handle was built
  // or the last DEVMODE retrieval.
  int32_t chapterLoaded;
};
