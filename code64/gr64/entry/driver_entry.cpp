// Exports of the rendering DLL and the table of its graphics entry points.
#include "gr64/entry/driver_entry.h"

#include <cstring>

#include "context/context.h"
#include "library/context_open.h"
#include "context/library_ops.h"
#include "gr64/job/banding.h"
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
#include "gr64/entry/pdev_enable.h"
#include "gr64/device/render_library_ops.h"
#include "gr64/draw/surfaces.h"
#include "gr64/text/text_out.h"
#include "win/loader.h"
#include "win/printdc.h"

namespace {

// The value DrvQueryDriverInfo copies out for DRVQUERY_USERMODE; its four bytes are also the size
// it reports as needed.
constexpr DWORD kUserModeDriver = 1;

// Written only in DllMain's attach branch; detach leaves it as it is.
HINSTANCE gInstance = nullptr;

// An entry point as the table holds it. The engine calls each back
// through its own pointer type, named here: an entry point defined with
// another type does not convert and so does not compile.
template <typename Called>
PFN AsPfn(Called entry) {
  // The cast drops the entry's type. Rows that call AsPfn without a template argument take the
  // type deduced from the function itself, so those rows get no check against an engine pointer
  // type.
  return reinterpret_cast<PFN>(entry);
}

// The graphics entry points in the order the engine receives them. Built
// on first use rather than by a static constructor.
DRVFN* DdiTable() {
  // A function-local static is built once, on the first call, and lives as long as the DLL, so the
  // engine may keep the pointer. kDdiTableRows must match the rows listed: with fewer rows the
  // rest would be zero-filled while the record still reports 30, and more rows would not compile.
  static DRVFN table[kDdiTableRows] = {
      {INDEX_DrvEnablePDEV, AsPfn<PFN_DrvEnablePDEV>(&DrvEnablePDEV)},
      {INDEX_DrvDisablePDEV, AsPfn<PFN_DrvDisablePDEV>(&DrvDisablePDEV)},
      {INDEX_DrvCompletePDEV, AsPfn<PFN_DrvCompletePDEV>(&DrvCompletePDEV)},
      {INDEX_DrvResetPDEV, AsPfn<PFN_DrvResetPDEV>(&DrvResetPDEV)},
      {INDEX_DrvEnableSurface, AsPfn<PFN_DrvEnableSurface>(&DrvEnableSurface)},
      {INDEX_DrvDisableSurface, AsPfn<PFN_DrvDisableSurface>(&DrvDisableSurface)},
      {INDEX_DrvStartPage, AsPfn<PFN_DrvStartPage>(&DrvStartPage)},
      {INDEX_DrvSendPage, AsPfn<PFN_DrvSendPage>(&DrvSendPage)},
      {INDEX_DrvStartDoc, AsPfn<PFN_DrvStartDoc>(&DrvStartDoc)},
      {INDEX_DrvEndDoc, AsPfn<PFN_DrvEndDoc>(&DrvEndDoc)},
      {INDEX_DrvStartBanding, AsPfn<PFN_DrvStartBanding>(&DrvStartBanding)},
      {INDEX_DrvNextBand, AsPfn<PFN_DrvNextBand>(&DrvNextBand)},
      {INDEX_DrvBitBlt, AsPfn<PFN_DrvBitBlt>(&DrvBitBlt)},
      {INDEX_DrvStretchBlt, AsPfn<PFN_DrvStretchBlt>(&DrvStretchBlt)},
      {INDEX_DrvStrokePath, AsPfn<PFN_DrvStrokePath>(&DrvStrokePath)},
      {INDEX_DrvFillPath, AsPfn<PFN_DrvFillPath>(&DrvFillPath)},
      {INDEX_DrvStrokeAndFillPath, AsPfn<PFN_DrvStrokeAndFillPath>(&DrvStrokeAndFillPath)},
      {INDEX_DrvRealizeBrush, AsPfn<PFN_DrvRealizeBrush>(&DrvRealizeBrush)},
      {INDEX_DrvEscape, AsPfn<PFN_DrvEscape>(&DrvEscape)},
      {INDEX_DrvGetGlyphMode, AsPfn(&DrvGetGlyphMode)},
      {INDEX_DrvDitherColor, AsPfn(&DrvDitherColor)},
      {INDEX_DrvCopyBits, AsPfn<PFN_DrvCopyBits>(&DrvCopyBits)},
      {INDEX_DrvQueryFont, AsPfn(&DrvQueryFont)},
      {INDEX_DrvQueryFontData, AsPfn(&DrvQueryFontData)},
      {INDEX_DrvQueryFontTree, AsPfn(&DrvQueryFontTree)},
      {INDEX_DrvIcmCreateColorTransform, AsPfn<PFN_DrvIcmCreateColorTransform>(&DrvIcmCreateColorTransform)},
      {INDEX_DrvIcmDeleteColorTransform, AsPfn<PFN_DrvIcmDeleteColorTransform>(&DrvIcmDeleteColorTransform)},
      {INDEX_DrvStretchBltROP, AsPfn<PFN_DrvStretchBltROP>(&DrvStretchBltROP)},
      {INDEX_DrvQueryAdvanceWidths, AsPfn(&DrvQueryAdvanceWidths)},
      {INDEX_DrvTextOut, AsPfn<PFN_DrvTextOut>(&DrvTextOut)},
  };
  return table;
}

}  // namespace

// Thread attach and detach fall through to TRUE. Detach undoes the attach steps: it detaches the
// library first, then sets the operations to null.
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

// The version check runs before the record check, so an engine at 0x2FFFF gets
// ERROR_BAD_DRIVER_LEVEL even with a null record, while 0x30000 passes on to the size check.
BOOL FillDriverEnableData(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  if (engineVersion < kMinEngineVersion) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (size < sizeof(DRVENABLEDATA) || data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only these three fields are written; c tells the engine how many rows pdrvfn holds.
  data->iDriverVersion = kDriverVersion;
  data->c = kDdiTableRows;
  data->pdrvfn = DdiTable();
  return TRUE;
}

GR64_EXPORT BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
  return FillDriverEnableData(engineVersion, size, data);
}

// Nothing is released here: the table is static and the library state is freed at process detach.
GR64_EXPORT VOID APIENTRY DrvDisableDriver() {}

GR64_EXPORT BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) {
  if (mode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The needed size is filled before the buffer check, so a caller with a null or short buffer
  // still learns it needs 4 bytes.
  if (needed != nullptr) *needed = sizeof(DWORD);
  if (buffer == nullptr || size < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The value is copied byte by byte, so the caller's buffer need not be DWORD-aligned.
  std::memcpy(buffer, &kUserModeDriver, sizeof kUserModeDriver);
  return TRUE;
}

HINSTANCE GetDriverInstance() { return gInstance; }
