// Engine surfaces and palettes as a driver makes and releases them:
// bitmaps with pixel memory, device surfaces, association with a device and
// its hooks, banding marks, locks, and palettes.
#include <map>
#include <set>

#include "gdi/engine_state.h"
#include "win/kernel.h"

using standin::EngineFault;
using standin::engine::CallRecord;
using standin::engine::EngineMutex;
using standin::engine::FindSurface;
using standin::engine::HandleOf;
using standin::engine::InjectFailure;
using standin::engine::ReportMisuse;
using standin::engine::Surface;
using standin::engine::ValueOf;

namespace {

// A palette as stored: colors is filled only in indexed mode and masks only in bitfield mode.
struct Palette {
  ULONG mode = 0;
  std::vector<ULONG> colors;
  FLONG masks[3] = {0, 0, 0};
};

std::map<uint64_t, Palette>& Palettes() {
  static auto* palettes = new std::map<uint64_t, Palette>;
  return *palettes;
}

// A surface handle's record, or null with ERROR_INVALID_HANDLE; *released
// tells whether the handle was deleted before (the caller reports that once
// it no longer holds the mutex). Caller holds the mutex.
Surface* LiveSurface(HSURF hsurf, bool* released) {
  uint64_t value = ValueOf(hsurf);
  Surface* s = FindSurface(value);
  *released = s == nullptr && standin::engine::WasReleased(value);
  // The error is set only for a missing handle, whether it was never made or already deleted.
  if (s == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return s;
}

// Called once the mutex is released: ReportMisuse takes the same non-recursive mutex itself, so
// calling it under the lock would block.
void ReportIfReleased(bool released, const char* call, HSURF hsurf) {
  if (released) ReportMisuse(call, ValueOf(hsurf), "surface already deleted");
}

}  // namespace

HBITMAP WINAPI EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  // The journal entry is placed first, so the call is recorded even when it fails.
  CallRecord rec("EngCreateBitmap");
  rec.Arg("cx", sizl.cx).Arg("cy", sizl.cy).Arg("stride", lWidth).Arg("format", iFormat).Arg("flags", fl);
  // Only whether bits were passed is journalled, not their address.
  rec.Arg("bits", pvBits != nullptr ? 1 : 0);
  // An injected failure returns before any surface is made, as if memory were short.
  if (InjectFailure(EngineFault::CreateBitmap)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    rec.Arg("result", 0);
    return nullptr;
  }
  HBITMAP result = nullptr;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    Surface* s = standin::engine::NewBitmapSurface(sizl, lWidth, iFormat, fl, pvBits);
    // On failure NewBitmapSurface has already set the error, so result stays null.
    if (s != nullptr) result = HandleOf<HBITMAP>(ValueOf(s->obj.hsurf));
  }
  rec.Handle("result", result);
  return result;
}

HSURF WINAPI EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  CallRecord rec("EngCreateDeviceSurface");
  rec.Handle("dhsurf", dhsurf).Arg("cx", sizl.cx).Arg("cy", sizl.cy).Arg("format", iFormatCompat);
  if (InjectFailure(EngineFault::CreateDeviceSurface)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    rec.Arg("result", 0);
    return nullptr;
  }
  HSURF result = nullptr;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    Surface* s = standin::engine::NewDeviceSurface(dhsurf, sizl, iFormatCompat);
    if (s != nullptr) result = s->obj.hsurf;
  }
  rec.Handle("result", result);
  return result;
}

// The device lookups run before the mutex is taken. A live surface with an unknown device fails
// with ERROR_INVALID_HANDLE; associating again overwrites the earlier hooks and device.
BOOL WINAPI EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  CallRecord rec("EngAssociateSurface");
  rec.Handle("surface", hsurf).Handle("hdev", hdev).Arg("hooks", flHooks);
  if (InjectFailure(EngineFault::AssociateSurface)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    rec.Arg("result", FALSE);
    return FALSE;
  }
  bool known = standin::engine::IsDevice(hdev);
  DHPDEV pdev = standin::engine::DevicePdev(hdev);
  BOOL result = FALSE;
  bool released = false;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    Surface* s = LiveSurface(hsurf, &released);
    if (s != nullptr && !known) SetLastError(ERROR_INVALID_HANDLE);
    if (s != nullptr && known) {
      s->associated = true;
      s->hooks = flHooks;
      s->obj.hdev = hdev;
      s->obj.dhpdev = pdev;
      result = TRUE;
    }
  }
  ReportIfReleased(released, "EngAssociateSurface", hsurf);
  rec.Arg("result", result);
  return result;
}

BOOL WINAPI EngMarkBandingSurface(HSURF hsurf) {
  CallRecord rec("EngMarkBandingSurface");
  rec.Handle("surface", hsurf);
  BOOL result = FALSE;
  bool released = false;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    Surface* s = LiveSurface(hsurf, &released);
    // Only bitmap surfaces can be marked for banding; a device surface fails with
    // ERROR_INVALID_PARAMETER.
    if (s != nullptr && s->device) SetLastError(ERROR_INVALID_PARAMETER);
    if (s != nullptr && !s->device) {
      s->banding = true;
      result = TRUE;
    }
  }
  ReportIfReleased(released, "EngMarkBandingSurface", hsurf);
  rec.Arg("result", result);
  return result;
}

BOOL WINAPI EngDeleteSurface(HSURF hsurf) {
  CallRecord rec("EngDeleteSurface");
  rec.Handle("surface", hsurf);
  bool lockedWhenDeleted = false;
  bool released = false;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    Surface* s = LiveSurface(hsurf, &released);
    if (s != nullptr) {
      found = true;
      // Read before DestroySurface frees the record; a locked surface is still deleted, and the
      // misuse is reported afterwards.
      lockedWhenDeleted = s->locks > 0;
      standin::engine::DestroySurface(s);
    }
  }
  // A second delete of the same handle fails and is reported; a handle never made only fails.
  ReportIfReleased(released, "EngDeleteSurface", hsurf);
  if (lockedWhenDeleted) ReportMisuse("EngDeleteSurface", ValueOf(hsurf), "surface deleted while locked");
  rec.Arg("result", found ? TRUE : FALSE);
  return found ? TRUE : FALSE;
}

SURFOBJ* WINAPI EngLockSurface(HSURF hsurf) {
  CallRecord rec("EngLockSurface");
  rec.Handle("surface", hsurf);
  SURFOBJ* result = nullptr;
  bool released = false;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    Surface* s = LiveSurface(hsurf, &released);
    if (s != nullptr) {
      // Each lock must be matched by one EngUnlockSurface; the SURFOBJ returned is the record's
      // own and lives until the surface is deleted.
      ++s->locks;
      result = &s->obj;
    }
  }
  ReportIfReleased(released, "EngLockSurface", hsurf);
  return result;
}

VOID WINAPI EngUnlockSurface(SURFOBJ* pso) {
  CallRecord rec("EngUnlockSurface");
  rec.Handle("surfobj", pso);
  const char* problem = nullptr;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    // Matched by the SURFOBJ's address, so a pointer to any other record is not found; that, or an
    // unlock at a zero count, changes no count and is reported with the pointer as the handle.
    Surface* s = standin::engine::SurfaceOfObject(pso);
    if (s == nullptr) {
      problem = "not a locked engine surface";
    } else if (s->locks == 0) {
      problem = "unlocked more often than locked";
    } else {
      --s->locks;
    }
  }
  if (problem != nullptr) ReportMisuse("EngUnlockSurface", reinterpret_cast<uintptr_t>(pso), problem);
}

HPALETTE WINAPI EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                 FLONG flBlue) {
  CallRecord rec("EngCreatePalette");
  rec.Arg("mode", iMode).Arg("colors", cColors);
  if (InjectFailure(EngineFault::CreatePalette)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    rec.Arg("result", 0);
    return nullptr;
  }
  Palette palette;
  palette.mode = iMode;
  bool valid = true;
  // Indexed palettes need 1 to 65536 colors and an array, which is copied so the caller may free
  // it; bitfield palettes need all three masks nonzero; RGB and BGR take no data; any other mode
  // is invalid.
  switch (iMode) {
    case PAL_INDEXED:
      valid = cColors > 0 && cColors <= 0x10000 && pulColors != nullptr;
      if (valid) palette.colors.assign(pulColors, pulColors + cColors);
      break;
    case PAL_BITFIELDS:
      valid = flRed != 0 && flGreen != 0 && flBlue != 0;
      palette.masks[0] = flRed;
      palette.masks[1] = flGreen;
      palette.masks[2] = flBlue;
      break;
    case PAL_RGB:
    case PAL_BGR: break;
    default: valid = false; break;
  }
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", 0);
    return nullptr;
  }
  HPALETTE result;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    // Taken from the process-wide sequence, so this value is never handed out again.
    uint64_t handle = standin::engine::NewHandleValue();
    Palettes()[handle] = std::move(palette);
    result = HandleOf<HPALETTE>(handle);
  }
  rec.Handle("result", result);
  return result;
}

BOOL WINAPI EngDeletePalette(HPALETTE hpal) {
  CallRecord rec("EngDeletePalette");
  rec.Handle("palette", hpal);
  uint64_t value = ValueOf(hpal);
  bool released = false;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    // A successful delete marks the handle released, so a later delete of it is reported as misuse
    // rather than only failing.
    if (Palettes().erase(value) == 1) {
      standin::engine::MarkReleased(value);
      return TRUE;
    }
    released = standin::engine::WasReleased(value);
  }
  rec.Arg("result", FALSE);
  if (released) ReportMisuse("EngDeletePalette", value, "palette already deleted");
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

namespace standin {

// Counts palettes created and not yet deleted.
size_t LivePalettes() {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  return Palettes().size();
}

// Either output may be null to skip it; colors comes back empty for a palette that is not indexed.
bool QueryPalette(HPALETTE hpal, ULONG* mode, std::vector<ULONG>* colors) {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  auto it = Palettes().find(engine::ValueOf(hpal));
  if (it == Palettes().end()) return false;
  if (mode != nullptr) *mode = it->second.mode;
  if (colors != nullptr) *colors = it->second.colors;
  return true;
}

}  // namespace standin
