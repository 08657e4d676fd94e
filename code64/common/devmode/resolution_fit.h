// The resolution fitted to the administrator's resolution lock and to the
// page-extent limit of the printer language, with the paper extents in
// dots re-derived at the resulting resolution.
#pragma once

#include <cstdint>

struct SettingsContext;

// Which resolution the fit works on: dmPrintQuality, or xdmDstResolutionW
// (any other value).
constexpr uint32_t kFitPrintQuality = 0;
constexpr uint32_t kFitOutputResolution = 1;

// Page-extent limits in dots and the fallback resolution.
constexpr int32_t kExtentLimit = 30708;
constexpr int32_t kWideExtentLimit = 32124;
constexpr uint16_t kFallbackDpi = 600;

// The exact-lock form: the resolution the caller must force, 0 for none.
uint16_t AdjustResolution(SettingsContext* context, uint32_t which);
// The ceiling-lock form of AdjustResolution.
uint16_t AdjustOutputResolution(SettingsContext* context, uint32_t which);
// Stores a locked resolution, re-derives the resolution and paper items
// and answers 0, 600 or the locked resolution.
uint16_t FitResolutionAndPaper(SettingsContext* context, uint32_t which, bool ceiling);
// 1 when the output extents (items 48, 47) are both within kExtentLimit.
int IsDstPaperWithinLimit(SettingsContext* context);
// 1 when the source extents after scaling or poster enlargement are both
// within kExtentLimit.
int IsScaledPaperWithinLimit(SettingsContext* context);
