// Test and host control of the stand-in graphics engine and colour
// management: the journal of engine calls, live object counts, reports of
// misuse (a handle released twice, a surface deleted while locked),
// failure injection, and the engine's side of a device (the driver's
// function table behind an HDEV). Linked by tests and host programs only,
// never by driver code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/ddi.h"
#include "win/icm.h"

namespace standin {

// ---- Journal: one entry per engine or colour-management call, with its
// arguments by name (handles and pointers as integers, rectangles as their
// four fields "left", "top", "right", "bottom" or with a prefix).
struct EngineCall {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> args;
  // The argument of that name, or dflt when the call has none.
  int64_t Arg(std::string_view key, int64_t dflt = -1) const;
  bool Has(std::string_view key) const;
};
std::vector<EngineCall> EngineJournal();
// The calls of one name, in order.
std::vector<EngineCall> EngineCalls(std::string_view name);
void ClearEngineJournal();

// ---- Misuse: releases of handles already released (or never made),
// unbalanced unlocks, surfaces deleted while locked, a driver entry point
// re-entered through the engine. Each is reported here and the call fails
// (or does nothing) instead of touching freed memory.
struct EngineMisuse {
  std::string call;
  uint64_t handle;
  std::string what;
};
std::vector<EngineMisuse> EngineMisuses();
void ClearEngineMisuses();

// ---- Live objects (made and not yet deleted).
size_t LiveSurfaces();
size_t LivePalettes();
size_t LiveColorProfiles();
size_t LiveColorTransforms();

// ---- Failure injection: the n-th call from now (1 = the next one) of the
// function fails as an exhausted engine would (null or FALSE with
// ERROR_NOT_ENOUGH_MEMORY); n = 0 turns it off. Each function counts its
// own calls.
enum class EngineFault {
  CreateBitmap,
  CreateDeviceSurface,
  AssociateSurface,
  StretchBlt,
  CreatePalette,
};
void FailEngineCall(EngineFault which, int n);
// Turns every injected failure off.
void ClearEngineFaults();
// Journal, misuse reports and injected failures back to empty (the live
// objects stay).
void ResetEngineControl();

// ---- Devices: what the host makes of a driver's DRVENABLEDATA before it
// enables a PDEV. The HDEV is what the host passes to DrvEnablePDEV and
// DrvCompletePDEV; EngAssociateSurface accepts only such handles.
HDEV CreateEngineDevice(const DRVENABLEDATA& driver);
// Records the PDEV the driver made for the device; surfaces associated with
// it carry it as dhpdev.
void SetEngineDevicePdev(HDEV hdev, DHPDEV dhpdev);
// The driver's entry point of a function index, or null.
PFN EngineDeviceFunction(HDEV hdev, ULONG index);
void DeleteEngineDevice(HDEV hdev);

// ---- Surfaces and palettes as the engine knows them.
struct SurfaceState {
  bool device = false;  // made by EngCreateDeviceSurface
  bool associated = false;
  HDEV hdev = nullptr;
  FLONG hooks = 0;
  bool banding = false;
  int locks = 0;
};
// False when the handle is not a live surface.
bool QuerySurface(HSURF hsurf, SurfaceState* state);
// False when the handle is not a live palette.
bool QueryPalette(HPALETTE hpal, ULONG* mode, std::vector<ULONG>* colors);

}  // namespace standin
