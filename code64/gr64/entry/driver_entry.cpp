// Exports of the rendering DLL and the table of its graphics entry points.
#include "gr64/entry/driver_entry.h"

#include <cstring>

#include "context/context.h"
#include "library/context_open.h"
#include "context/library_ops.h"
#include "gr64/draw/banding.h"
#include "gr64/draw/blits.h"
#include "gr64/draw/brushes.h"
#include "gr64/text/device_fonts.h"
#include "gr64/entry/device_reset.h"
#include "gr64/job/doc_flow.h"
#include "gr64/entry/escapes.h"
#include "gr64/entry/icm.h"
#include "gr64/job/page_flow.h"
#include "gr64/draw/path_draw.h"
#include "gr64/device/pdev.h"
#include "gr64/device/render_library_ops.h"
#include "gr64/draw/surfaces.h"
#include "gr64/text/text_out.h"
#include "win/loader.h"

namespace {

constexpr DWORD kUserModeDriver = 1;

HINSTANCE gInstance = nullptr;

template <typename Entry>
PFN AsPfn(Entry entry) {
  return reinterpret_cast<PFN>(entry);
}

// The graphics entry points in the order the engine receives them. Built
// on first use rather than by a static constructor.
DRVFN* DdiTable() {
  static DRVFN table[kDdiTableRows] = {
      {INDEX_DrvEnablePDEV, AsPfn(&DrvEnablePDEV)},
      {INDEX_DrvDisablePDEV, AsPfn(&DrvDisablePDEV)},
      {INDEX_DrvCompletePDEV, AsPfn(&DrvCompletePDEV)},
      {INDEX_DrvResetPDEV, AsPfn(&DrvResetPDEV)},
      {INDEX_DrvEnableSurface, AsPfn(&DrvEnableSurface)},
      {INDEX_DrvDisableSurface, AsPfn(&DrvDisableSurface)},
      {INDEX_DrvStartPage, AsPfn(&DrvStartPage)},
      {INDEX_DrvSendPage, AsPfn(&DrvSendPage)},
      {INDEX_DrvStartDoc, AsPfn(&DrvStartDoc)},
      {INDEX_DrvEndDoc, AsPfn(&DrvEndDoc)},
      {INDEX_DrvStartBanding, AsPfn(&DrvStartBanding)},
      {INDEX_DrvNextBand, AsPfn(&DrvNextBand)},
      {INDEX_DrvBitBlt, AsPfn(&DrvBitBlt)},
      {INDEX_DrvStretchBlt, AsPfn(&DrvStretchBlt)},
      {INDEX_DrvStrokePath, AsPfn(&DrvStrokePath)},
      {INDEX_DrvFillPath, AsPfn(&DrvFillPath)},
      {INDEX_DrvStrokeAndFillPath, AsPfn(&DrvStrokeAndFillPath)},
      {INDEX_DrvRealizeBrush, AsPfn(&DrvRealizeBrush)},
      {INDEX_DrvEscape, AsPfn(&DrvEscape)},
      {INDEX_DrvGetGlyphMode, AsPfn(&DrvGetGlyphMode)},
      {INDEX_DrvDitherColor, AsPfn(&DrvDitherColor)},
      {INDEX_DrvCopyBits, AsPfn(&DrvCopyBits)},
      {INDEX_DrvQueryFont, AsPfn(&DrvQueryFont)},
      {INDEX_DrvQueryFontData, AsPfn(&DrvQueryFontData)},
      {INDEX_DrvQueryFontTree, AsPfn(&DrvQueryFontTree)},
      {INDEX_DrvIcmCreateColorTransform, AsPfn(&DrvIcmCreateColorTransform)},
      {INDEX_DrvIcmDeleteColorTransform, AsPfn(&DrvIcmDeleteColorTransform)},
      {INDEX_DrvStretchBltROP, AsPfn(&DrvStretchBltROP)},
      {INDEX_DrvQueryAdvanceWidths, AsPfn(&DrvQueryAdvanceWidths)},
      {INDEX_DrvTextOut, AsPfn(&DrvTextOut)},
  };
  return table;
}

}  // namespace

GR64_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    gInstance = instance;
    AttachSettingsLibrary();
    UseRenderLibraryOps();
  } else if (reason == DLL_PROCESS_DETACH) {
    DetachSettingsLibrary();
    SetLibraryOps(nullptr);
  }
  return TRUE;
}

BOOL FillDriverEnableData(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  if (engineVersion < kMinEngineVersion) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (size < sizeof(DRVENABLEDATA) || data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  data->iDriverVersion = kDriverVersion;
  data->c = kDdiTableRows;
  data->pdrvfn = DdiTable();
  return TRUE;
}

GR64_EXPORT BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  return FillDriverEnableData(engineVersion, size, data);
}

GR64_EXPORT VOID APIENTRY DrvDisableDriver() {}

GR64_EXPORT BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) {
  if (mode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (needed != nullptr) *needed = sizeof(DWORD);
  if (buffer == nullptr || size < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, &kUserModeDriver, sizeof kUserModeDriver);
  return TRUE;
}

HINSTANCE GetDriverInstance() { return gInstance; }
