// The engine's registries, journal, misuse reports, injected failures and
// devices, and the test control over them.
#include "gdi/engine_state.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "win/kernel.h"

namespace standin {
namespace engine {
namespace {

// Surfaces and devices draw values from the same counter, and values are never reused, so a
// released value can never name a later object.
constexpr uint64_t kFirstHandle = 0x10000;
constexpr uint64_t kHandleStep = 0x10;
// Largest pixel memory one bitmap may take (bytes).
constexpr int64_t kMaxBitmapBytes = int64_t(1) << 31;
// The journal keeps the first calls, as the printer trace does, and counts
// the rest: a long job (a raster page is hundreds of engine calls) would
// otherwise grow it without end.
constexpr size_t kJournalKept = 4096;
// The index of a call that was counted, not kept.
constexpr size_t kNotKept = SIZE_MAX;

// The driver's copied DRVFN table and the PDEV the engine set for it.
struct Device {
  std::vector<DRVFN> functions;
  DHPDEV pdev = nullptr;
};

struct FaultCounter {
  // A countdown of n makes the nth InjectFailure call for that fault fail.
  int countdown = 0;  // 0: off
};

struct State {
  uint64_t nextHandle = kFirstHandle;
  // surfaces owns each Surface by handle; objects maps the address of a Surface's SURFOBJ back to
  // that handle.
  std::map<uint64_t, std::unique_ptr<Surface>> surfaces;
  std::unordered_map<const SURFOBJ*, uint64_t> objects;
  std::set<uint64_t> released;
  std::map<uint64_t, Device> devices;
  std::vector<EngineCall> journal;
  uint64_t journalDropped = 0;  // calls made after the journal was full
  // Bumped by ClearEngineJournal so that a CallRecord made earlier cannot write into the new
  // journal.
  uint64_t journalGeneration = 0;
  std::vector<EngineMisuse> misuses;
  FaultCounter faults[5];
  ULONG nextUniq = 1;
};

// Never destroyed: surfaces may still be released while the process exits.
State& TheState() {
  static State* state = new State;
  return *state;
}

}  // namespace

std::mutex& EngineMutex() {
  // Never destroyed, and not recursive. Helpers here that use TheState without locking, such as
  // NewHandleValue, rely on their caller holding it, as CreateEngineDevice does.
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

uint64_t NewHandleValue() {
  State& s = TheState();
  uint64_t value = s.nextHandle;
  s.nextHandle += kHandleStep;
  return value;
}

// Sizes must be positive and the format must have a pixel size; a given stride must fit a packed
// row, and zero selects the aligned row size.
Surface* NewBitmapSurface(SIZEL size, LONG stride, ULONG format, FLONG flags, PVOID bits) {
  if (size.cx <= 0 || size.cy <= 0 || raster::BitsPerPixel(format) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int64_t packed = raster::PackedRowBytes(format, size.cx);
  LONG aligned = raster::AlignedRowBytes(format, size.cx);
  if (aligned < 0 || stride < 0 || (stride != 0 && stride < packed)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The engine's own rows are always 32-bit aligned; the caller's memory
  // keeps the caller's stride.
  int64_t rowBytes = stride == 0 ? aligned : stride;
  // Memory the engine allocates gets rows rounded up to 4 bytes, e.g. a stride of 10 becomes 12;
  // memory from the caller keeps the caller's stride.
  if (bits == nullptr) rowBytes = (rowBytes + 3) / 4 * 4;
  int64_t total = rowBytes * size.cy;
  // Rejects a row over 0x7FFFFFFF bytes or a bitmap over kMaxBitmapBytes before any allocation.
  if (rowBytes > 0x7FFFFFFF || total > kMaxBitmapBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<Surface>();
  BYTE* memory = static_cast<BYTE*>(bits);
  if (memory == nullptr) {
    size_t n = static_cast<size_t>(total);
    // With BMF_NOZEROINIT the pixels are left uninitialized; otherwise they start zeroed.
    memory = static_cast<BYTE*>((flags & BMF_NOZEROINIT) ? std::malloc(n) : std::calloc(n, 1));
    if (memory == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    surface->ownBits = memory;
  }
  State& s = TheState();
  uint64_t handle = NewHandleValue();
  SURFOBJ& so = surface->obj;
  so.hsurf = HandleOf<HSURF>(handle);
  so.sizlBitmap = size;
  so.cjBits = static_cast<ULONG>(total);
  so.pvBits = memory;
  // Bottom-up bitmaps start scan0 at the last row and step back, e.g. 4 rows of 12 bytes give
  // scan0 = memory + 36 and lDelta = -12.
  if (flags & BMF_TOPDOWN) {
    so.pvScan0 = memory;
    so.lDelta = static_cast<LONG>(rowBytes);
  } else {
    so.pvScan0 = memory + (size.cy - 1) * rowBytes;
    so.lDelta = -static_cast<LONG>(rowBytes);
  }
  so.iUniq = s.nextUniq++;
  so.iBitmapFormat = format;
  so.iType = STYPE_BITMAP;
  // Keeps only BMF_TOPDOWN and BMF_NOZEROINIT from the flags, adding BMF_USERMEM when the caller
  // supplied the memory.
  so.fjBitmap = static_cast<USHORT>((flags & (BMF_TOPDOWN | BMF_NOZEROINIT)) | (bits != nullptr ? BMF_USERMEM : 0));
  Surface* result = surface.get();
  // The map key stays valid because the Surface lives on the heap and moving its unique_ptr does
  // not move it.
  s.objects[&result->obj] = handle;
  s.surfaces[handle] = std::move(surface);
  return result;
}

// A device surface gets no pixel memory and STYPE_DEVICE, so BitmapOf rejects it.
Surface* NewDeviceSurface(DHSURF dhsurf, SIZEL size, ULONG format) {
  if (size.cx <= 0 || size.cy <= 0 || raster::BitsPerPixel(format) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  State& s = TheState();
  auto surface = std::make_unique<Surface>();
  uint64_t handle = NewHandleValue();
  surface->device = true;
  SURFOBJ& so = surface->obj;
  so.dhsurf = dhsurf;
  so.hsurf = HandleOf<HSURF>(handle);
  so.sizlBitmap = size;
  so.iUniq = s.nextUniq++;
  so.iBitmapFormat = format;
  so.iType = STYPE_DEVICE;
  Surface* result = surface.get();
  s.objects[&result->obj] = handle;
  s.surfaces[handle] = std::move(surface);
  return result;
}

Surface* FindSurface(uint64_t handle) {
  State& s = TheState();
  auto it = s.surfaces.find(handle);
  return it == s.surfaces.end() ? nullptr : it->second.get();
}

Surface* SurfaceOfObject(const SURFOBJ* so) {
  State& s = TheState();
  auto it = s.objects.find(so);
  return it == s.objects.end() ? nullptr : FindSurface(it->second);
}

void DestroySurface(Surface* surface) {
  State& s = TheState();
  // The handle is read and objects erased before surfaces.erase, which destroys the Surface;
  // freeing ownBits is a no-op for caller memory, where it stays null.
  uint64_t handle = ValueOf(surface->obj.hsurf);
  s.objects.erase(&surface->obj);
  std::free(surface->ownBits);
  s.surfaces.erase(handle);
  s.released.insert(handle);
}

bool WasReleased(uint64_t handle) { return TheState().released.count(handle) != 0; }
void MarkReleased(uint64_t handle) { TheState().released.insert(handle); }

bool BitmapOf(const SURFOBJ* so, raster::Bitmap* bitmap) {
  // Reads only SURFOBJ fields, so it also works on a surface the engine did not make; it fails for
  // non-bitmaps, missing pixels, nonpositive sizes and row steps shorter than a packed row.
  if (so == nullptr || so->iType != STYPE_BITMAP || so->pvScan0 == nullptr) return false;
  if (so->sizlBitmap.cx <= 0 || so->sizlBitmap.cy <= 0) return false;
  int64_t packed = raster::PackedRowBytes(so->iBitmapFormat, so->sizlBitmap.cx);
  int64_t step = so->lDelta < 0 ? -int64_t(so->lDelta) : int64_t(so->lDelta);
  if (packed < 0 || step < packed) return false;
  bitmap->width = so->sizlBitmap.cx;
  bitmap->height = so->sizlBitmap.cy;
  bitmap->format = so->iBitmapFormat;
  bitmap->scan0 = static_cast<BYTE*>(so->pvScan0);
  bitmap->delta = so->lDelta;
  return true;
}

CallRecord::CallRecord(const char* name) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  State& s = TheState();
  generation_ = s.journalGeneration;
  // Once kJournalKept calls are stored, later calls are only counted, and their Arg calls return
  // at once.
  if (s.journal.size() >= kJournalKept) {
    ++s.journalDropped;
    index_ = kNotKept;
    return;
  }
  s.journal.push_back(EngineCall{name, {}});
  index_ = s.journal.size() - 1;
}

CallRecord& CallRecord::Arg(const char* key, int64_t value) {
  if (index_ == kNotKept) return *this;
  std::lock_guard<std::mutex> lock(EngineMutex());
  State& s = TheState();
  // A record from before a ClearEngineJournal has an old generation, so its arguments are dropped
  // rather than added to whatever entry now has that index.
  if (generation_ == s.journalGeneration && index_ < s.journal.size()) {
    s.journal[index_].args.emplace_back(key, value);
  }
  return *this;
}

CallRecord& CallRecord::Handle(const char* key, const void* handle) {
  return Arg(key, static_cast<int64_t>(reinterpret_cast<uintptr_t>(handle)));
}

CallRecord& CallRecord::Rect(const char* prefix, const RECTL* rect) {
  // Keys are the prefix plus left, top, right and bottom; a null rect records nothing.
  if (rect == nullptr || index_ == kNotKept) return *this;
  std::string p(prefix);
  Arg((p + "left").c_str(), rect->left);
  Arg((p + "top").c_str(), rect->top);
  Arg((p + "right").c_str(), rect->right);
  return Arg((p + "bottom").c_str(), rect->bottom);
}

CallRecord& CallRecord::Point(const char* prefix, const POINTL* point) {
  if (point == nullptr || index_ == kNotKept) return *this;
  std::string p(prefix);
  Arg((p + "x").c_str(), point->x);
  return Arg((p + "y").c_str(), point->y);
}

void ReportMisuse(const char* call, uint64_t handle, const char* what) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  TheState().misuses.push_back(EngineMisuse{call, handle, what});
}

bool InjectFailure(EngineFault which) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  FaultCounter& f = TheState().faults[static_cast<int>(which)];
  // For a countdown of 3, the first two calls return false, the third returns true and leaves the
  // counter at 0, which is off.
  if (f.countdown <= 0) return false;
  return --f.countdown == 0;
}

PFN DeviceFunction(HDEV hdev, ULONG index) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  State& s = TheState();
  auto it = s.devices.find(ValueOf(hdev));
  if (it == s.devices.end()) return nullptr;
  // Linear search of the copied table; the first entry with that index wins.
  for (const DRVFN& f : it->second.functions) {
    if (f.iFunc == index) return f.pfn;
  }
  return nullptr;
}

bool IsDevice(HDEV hdev) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  return TheState().devices.count(ValueOf(hdev)) != 0;
}

DHPDEV DevicePdev(HDEV hdev) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  State& s = TheState();
  auto it = s.devices.find(ValueOf(hdev));
  return it == s.devices.end() ? nullptr : it->second.pdev;
}

}  // namespace engine

using engine::EngineMutex;
using engine::TheState;

int64_t EngineCall::Arg(std::string_view key, int64_t dflt) const {
  // Returns the first argument with that key, or dflt when there is none.
  for (const auto& a : args) {
    if (a.first == key) return a.second;
  }
  return dflt;
}

bool EngineCall::Has(std::string_view key) const {
  for (const auto& a : args) {
    if (a.first == key) return true;
  }
  return false;
}

std::vector<EngineCall> EngineJournal() {
  std::lock_guard<std::mutex> lock(EngineMutex());
  auto& s = TheState();
  std::vector<EngineCall> calls = s.journal;
  if (s.journalDropped != 0) {
    // A final entry named "..." carries the count of calls that were not kept.
    calls.push_back(EngineCall{"...", {{"dropped", static_cast<int64_t>(s.journalDropped)}}});
  }
  return calls;
}

// Searches only the kept calls; the "..." entry is never included.
std::vector<EngineCall> EngineCalls(std::string_view name) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  std::vector<EngineCall> calls;
  for (const EngineCall& c : TheState().journal) {
    if (c.name == name) calls.push_back(c);
  }
  return calls;
}

void ClearEngineJournal() {
  std::lock_guard<std::mutex> lock(EngineMutex());
  TheState().journal.clear();
  TheState().journalDropped = 0;
  // Invalidates CallRecords still alive from before the clear.
  ++TheState().journalGeneration;
}

std::vector<EngineMisuse> EngineMisuses() {
  std::lock_guard<std::mutex> lock(EngineMutex());
  return TheState().misuses;
}

void ClearEngineMisuses() {
  std::lock_guard<std::mutex> lock(EngineMutex());
  TheState().misuses.clear();
}

size_t LiveSurfaces() {
  std::lock_guard<std::mutex> lock(EngineMutex());
  return TheState().surfaces.size();
}

void FailEngineCall(EngineFault which, int n) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  // A zero or negative n turns the fault off.
  TheState().faults[static_cast<int>(which)].countdown = n > 0 ? n : 0;
}

void ClearEngineFaults() {
  std::lock_guard<std::mutex> lock(EngineMutex());
  for (auto& f : TheState().faults) f.countdown = 0;
}

void ResetEngineControl() {
  ClearEngineJournal();
  ClearEngineMisuses();
  ClearEngineFaults();
}

HDEV CreateEngineDevice(const DRVENABLEDATA& driver) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  auto& s = TheState();
  engine::Device device;
  // Copies c entries from pdrvfn; a null table gives a device with no functions.
  if (driver.pdrvfn != nullptr) device.functions.assign(driver.pdrvfn, driver.pdrvfn + driver.c);
  uint64_t handle = engine::NewHandleValue();
  s.devices[handle] = std::move(device);
  return engine::HandleOf<HDEV>(handle);
}

void SetEngineDevicePdev(HDEV hdev, DHPDEV dhpdev) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  auto it = TheState().devices.find(engine::ValueOf(hdev));
  if (it != TheState().devices.end()) it->second.pdev = dhpdev;
}

PFN EngineDeviceFunction(HDEV hdev, ULONG index) { return engine::DeviceFunction(hdev, index); }

void DeleteEngineDevice(HDEV hdev) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  TheState().devices.erase(engine::ValueOf(hdev));
}

// Copies the surface's engine state under the lock; false for a handle that is unknown or already
// released.
bool QuerySurface(HSURF hsurf, SurfaceState* state) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  engine::Surface* s = engine::FindSurface(engine::ValueOf(hsurf));
  if (s == nullptr) return false;
  state->device = s->device;
  state->associated = s->associated;
  state->hdev = s->obj.hdev;
  state->hooks = s->hooks;
  state->banding = s->banding;
  state->locks = s->locks;
  return true;
}

}  // namespace standin
