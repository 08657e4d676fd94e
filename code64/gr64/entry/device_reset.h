// The device reset: when the application changes its DEVMODE in the middle
// of a document, DrvResetPDEV hands the open job (page counter, output
// binding, job name, colour transform, glyph-cache generation) over to the
// new PDEV, which then starts its next page as a new job start, and with
// the take-over switch carries the old DEVMODE into the new one but for
// the fields that belong to the new DEVMODE.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// The DEVMODE size (public and private part) below which a copy is never
// carried: every field the reset compares or restores lies inside it.
constexpr uint32_t kResetDevmodeSize = 1236;

// 1 when both DEVMODEs hold at least kResetDevmodeSize bytes with the
// driver signature and agree in dmPrintQuality, dmColor and the duplex bit
// of the private word at offset 436; else 0 (also for null).
int IsResetCompatible(const DEVMODEW* a, const DEVMODEW* b);
// Writes back into `devmode` every field of the restore list whose value
// in `saved` differs; bit fields alone, the other bits of their word
// kept. Both hold at least kResetDevmodeSize bytes.
void RestoreDevmodeFields(DEVMODEW* devmode, const DEVMODEW* saved);
// When the copies are reset-compatible: the old copy overwrites the new
// one (never more than the new one holds, its own size fields kept) and
// the restore list puts the new one's fields back; 1. Else 0, nothing
// changed (also when the scratch copy cannot be had).
int CarryDevmodeFields(const DEVMODEW* oldCopy, DEVMODEW* newCopy);
// Copies the job identity and authentication items of the old context
// into the new one.
void CarryResetSettings(SettingsContext* newContext, SettingsContext* oldContext);

BOOL APIENTRY DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
