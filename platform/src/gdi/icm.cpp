// The built-in colour-management module (mscms.dll): profiles opened from
// memory or a file when they carry an ICC header, and transforms from a
// logical colour space to an open profile, both as handles only. Every
// release of a handle already released is reported to the test control.
#include <cstring>
#include <map>
#include <vector>

#include "builtin_modules.h"
#include "gdi/engine_state.h"
#include "win/files.h"
#include "win/icm.h"
#include "win/kernel.h"

using standin::engine::CallRecord;
using standin::engine::EngineMutex;
using standin::engine::HandleOf;
using standin::engine::ReportMisuse;
using standin::engine::ValueOf;

namespace {

// The header is 128 bytes and must be present whole; the signature checked at offset 36 is four
// bytes, so it ends at byte 40, inside the header.
constexpr size_t kIccHeaderBytes = 128;
constexpr size_t kSignatureOffset = 36;
// Larger profile files are refused rather than read whole.
constexpr DWORD kMaxProfileFileBytes = 64u << 20;

// Holds only the value of the destination profile's handle; the target profile is checked at
// creation but not kept, and closing the profile later leaves the transform in place.
struct Transform {
  uint64_t profile;
};

// Both maps are keyed by handle values taken from the engine's shared counter, and both are read
// and changed only under EngineMutex().
struct IcmState {
  std::map<uint64_t, std::vector<BYTE>> profiles;
  std::map<uint64_t, Transform> transforms;
};

// Allocated once and never deleted, so calls made while other statics are being destroyed still
// find the maps.
IcmState& Icm() {
  static auto* state = new IcmState;
  return *state;
}

// The size test runs first, so memcmp never reads past a buffer shorter than the header; an empty
// or 127-byte profile fails here.
bool IsIccProfile(const BYTE* data, size_t size) {
  return size >= kIccHeaderBytes && std::memcmp(data + kSignatureOffset, "acsp", 4) == 0;
}

// Reads a profile file whole; false with the file's error.
bool ReadProfileFile(LPCWSTR path, std::vector<BYTE>* bytes) {
  // Share-read only: another writer holding the file makes the open fail with the system's error,
  // which the caller keeps.
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  // A nonzero high word means 4 GiB or more and is refused like any file over the limit;
  // INVALID_FILE_SIZE is also refused, so the size is known before the buffer is resized.
  bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= kMaxProfileFileBytes;
  if (ok) {
    bytes->resize(size);
    DWORD read = 0;
    // An empty file skips ReadFile and counts as read, leaving IsIccProfile to reject it; a short
    // read fails.
    ok = size == 0 || (ReadFile(file, bytes->data(), size, &read, nullptr) && read == size);
  }
  // Failures that set no error of their own, such as an oversized file or a short read, report
  // ERROR_INVALID_PROFILE instead of success.
  if (!ok && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_PROFILE);
  CloseHandle(file);
  return ok;
}

// Reports the release of a handle that was released before.
void ReportRepeatedRelease(const char* call, uint64_t handle, const char* what) {
  // The mutex is held only for the query; the report is made after it is released.
  bool released = false;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    released = standin::engine::WasReleased(handle);
  }
  // A handle that was never issued is not reported; the caller still fails it with
  // ERROR_INVALID_HANDLE.
  if (released) ReportMisuse(call, handle, what);
}

}  // namespace

HPROFILE WINAPI OpenColorProfileW(PPROFILE pProfile, DWORD dwDesiredAccess, DWORD dwShareMode, DWORD dwCreationMode) {
  CallRecord rec("OpenColorProfileW");
  rec.Arg("access", dwDesiredAccess).Arg("share", dwShareMode).Arg("creation", dwCreationMode);
  // Only read access is accepted; share and creation modes are recorded but have no effect.
  if (pProfile == nullptr || pProfile->pProfileData == nullptr || dwDesiredAccess != PROFILE_READ) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", 0);
    return nullptr;
  }
  rec.Arg("type", pProfile->dwType).Arg("size", pProfile->cbDataSize);
  std::vector<BYTE> bytes;
  if (pProfile->dwType == PROFILE_MEMBUFFER) {
    const BYTE* data = static_cast<const BYTE*>(pProfile->pProfileData);
    // The caller's buffer is copied, so it may be freed once the call returns.
    bytes.assign(data, data + pProfile->cbDataSize);
  } else if (pProfile->dwType == PROFILE_FILENAME) {
    // On failure the error set while reading the file is left for the caller.
    if (!ReadProfileFile(static_cast<LPCWSTR>(pProfile->pProfileData), &bytes)) {
      rec.Arg("result", 0);
      return nullptr;
    }
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", 0);
    return nullptr;
  }
  if (!IsIccProfile(bytes.data(), bytes.size())) {
    SetLastError(ERROR_INVALID_PROFILE);
    rec.Arg("result", 0);
    return nullptr;
  }
  HPROFILE result;
  {
    // Taking the handle value and inserting the profile under one lock keeps another thread from
    // seeing a handle with no profile.
    std::lock_guard<std::mutex> lock(EngineMutex());
    uint64_t handle = standin::engine::NewHandleValue();
    Icm().profiles[handle] = std::move(bytes);
    result = HandleOf<HPROFILE>(handle);
  }
  rec.Handle("result", result);
  return result;
}

BOOL WINAPI CloseColorProfile(HPROFILE hProfile) {
  CallRecord rec("CloseColorProfile");
  rec.Handle("profile", hProfile);
  uint64_t value = ValueOf(hProfile);
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    // erase returning 1 is the only success; the handle is marked released so a second close can
    // be told apart from a handle that never existed.
    if (Icm().profiles.erase(value) == 1) {
      standin::engine::MarkReleased(value);
      return TRUE;
    }
  }
  ReportRepeatedRelease("CloseColorProfile", value, "profile already closed");
  SetLastError(ERROR_INVALID_HANDLE);
  rec.Arg("result", FALSE);
  return FALSE;
}

HTRANSFORM WINAPI CreateColorTransformW(LPLOGCOLORSPACEW pLogColorSpace, HPROFILE hDestProfile, HPROFILE hTargetProfile,
                                        DWORD dwFlags) {
  CallRecord rec("CreateColorTransformW");
  rec.Handle("dest", hDestProfile).Handle("target", hTargetProfile).Arg("flags", dwFlags);
  if (pLogColorSpace == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    rec.Arg("result", 0);
    return nullptr;
  }
  // The signature is checked before any handle, so a bad colour space reports
  // ERROR_INVALID_COLORSPACE even when the profiles are also invalid.
  if (pLogColorSpace->lcsSignature != LCS_SIGNATURE) {
    SetLastError(ERROR_INVALID_COLORSPACE);
    rec.Arg("result", 0);
    return nullptr;
  }
  HTRANSFORM result = nullptr;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    IcmState& icm = Icm();
    uint64_t dest = ValueOf(hDestProfile);
    // A null target is allowed; a non-null one must name an open profile, like the destination.
    bool targetOk = hTargetProfile == nullptr || icm.profiles.count(ValueOf(hTargetProfile)) != 0;
    if (icm.profiles.count(dest) == 0 || !targetOk) {
      SetLastError(ERROR_INVALID_HANDLE);
    } else {
      uint64_t handle = standin::engine::NewHandleValue();
      icm.transforms[handle] = Transform{dest};
      result = HandleOf<HTRANSFORM>(handle);
    }
  }
  rec.Handle("result", result);
  return result;
}

BOOL WINAPI DeleteColorTransform(HTRANSFORM hxform) {
  CallRecord rec("DeleteColorTransform");
  rec.Handle("transform", hxform);
  uint64_t value = ValueOf(hxform);
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    // Same rule as CloseColorProfile: a transform deleted once reports misuse when deleted again.
    if (Icm().transforms.erase(value) == 1) {
      standin::engine::MarkReleased(value);
      return TRUE;
    }
  }
  ReportRepeatedRelease("DeleteColorTransform", value, "transform already deleted");
  SetLastError(ERROR_INVALID_HANDLE);
  rec.Arg("result", FALSE);
  return FALSE;
}

namespace standin {
namespace {

// Registers the four exports while statics are initialized; the bool is kept only so the
// registration call runs.
[[maybe_unused]] const bool kMscms =
    RegisterBuiltinModule(u"mscms.dll", {
                                            {"OpenColorProfileW", 0, ToFarProc(&OpenColorProfileW)},
                                            {"CloseColorProfile", 0, ToFarProc(&CloseColorProfile)},
                                            {"CreateColorTransformW", 0, ToFarProc(&CreateColorTransformW)},
                                            {"DeleteColorTransform", 0, ToFarProc(&DeleteColorTransform)},
                                        });

}  // namespace

// Counts profiles still open, letting a test see a profile that was never closed.
size_t LiveColorProfiles() {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  return Icm().profiles.size();
}

size_t LiveColorTransforms() {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  return Icm().transforms.size();
}

}  // namespace standin
