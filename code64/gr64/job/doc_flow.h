// The document of a PDEV: DrvStartDoc applies the job's DEVMODE again
// with the job identity kept, decides the settings block, checks the print
// method against the model settings file, binds and opens the output and
// keeps the job name; DrvEndDoc ends, closes and unloads the output.
#pragma once

#include "win/ddi.h"
#include "win/types.h"

// The request flags with which DrvStartDoc applies the job's DEVMODE and,
// when the print method changed, the settings again.
constexpr uint32_t kStartDocApplyFlags = 0x20008;

BOOL APIENTRY DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
// Always TRUE for a valid PDEV; the flags are not looked at.
BOOL APIENTRY DrvEndDoc(SURFOBJ* surface, FLONG flags);
