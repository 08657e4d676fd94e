// Description loading: the list, the cache and the compile.
#include "description/description_loader.h"

#include <atomic>
#include <cstring>

#include "context/context.h"
#include "description/description_cache.h"
#include "description/description_compiler.h"
#include "description/description_writer.h"
#include "description/description_layout.h"
#include "description/description_list.h"
#include "description/description_reader.h"
#include "description/description_relocate.h"
#include "context/library_memory.h"
#include "context/library_mutex.h"
#include "context/model.h"
#include "win/windows.h"

namespace {

std::atomic<uint32_t> gCompileCount{0};

// True when two version texts are equal without regard to case; an empty
// or missing text equals nothing.
bool IsSameVersion(const WCHAR* a, const WCHAR* b) {
  return a != nullptr && b != nullptr && a[0] != 0 && lstrcmpiW(a, b) == 0;
}

// The version text of a block's header, cut to its 16 characters.
void ImageVersion(const uint8_t* block, WCHAR* out) {
  std::memcpy(out, block + kHdrVersion, kHdrVersionChars * sizeof(WCHAR));
  out[kHdrVersionChars] = 0;
}

const WCHAR* DriverVersionOf(const SettingsContext* context) {
  return context != nullptr ? ModelText(context->model, kModelDriverVersionText) : nullptr;
}

// The cache of a data file when it is current, of this version and sound,
// in pointer form. A cache that was read and refused is deleted.
// *mayWriteCache says whether a compile may write a new one; *failed is set
// when memory ran out before the cache could be judged (nothing is deleted
// then, and the load fails).
DescriptionImage* LoadCachedDescription(const SettingsContext* context, const WCHAR* dataFile, bool* mayWriteCache,
                                        bool* failed) {
  *mayWriteCache = true;
  *failed = false;
  // The data file is opened once for its time and its version, and stays
  // open (writers shut out) while the cache is read, so that both come from
  // the same file.
  HANDLE data =
      CreateFileW(dataFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (data == INVALID_HANDLE_VALUE) return nullptr;
  FILETIME dataTime = {};
  uint32_t size = 0;
  uint8_t* block = GetFileTime(data, nullptr, nullptr, &dataTime) ? LoadBcsFile(dataFile, dataTime, &size) : nullptr;
  WCHAR fileVersion[kHdrVersionChars] = {};
  bool versionRead = block != nullptr && ReadDescFileVersionOf(data, fileVersion) == 1;
  CloseHandle(data);
  if (block == nullptr) return nullptr;
  if (!versionRead) {
    FreeMem(block);
    *failed = true;
    return nullptr;
  }
  WCHAR imageVersion[kHdrVersionChars + 1];
  ImageVersion(block, imageVersion);
  *mayWriteCache = IsSameVersion(fileVersion, DriverVersionOf(context));
  if (*mayWriteCache && IsSameVersion(imageVersion, fileVersion) && RelocateDescription(block, size)) {
    return reinterpret_cast<DescriptionImage*>(block);
  }
  FreeMem(block);
  DeleteBcsFile(dataFile);
  return nullptr;
}

}  // namespace

DescriptionImage* CompileDescription(SettingsContext* context, const WCHAR* dataFile, bool mayWriteCache) {
  if (dataFile == nullptr) return nullptr;
  gCompileCount.fetch_add(1);
  // The cache is stamped with the time the data file had before it was
  // read: should the file be replaced meanwhile, the stamp no longer
  // matches and the next load compiles again.
  FILETIME dataTime = {};
  if (!GetDataFileTime(dataFile, &dataTime)) mayWriteCache = false;
  DescriptionCompileState* state = ParseDescriptionFile(dataFile);
  if (state == nullptr) return nullptr;
  size_t size = MeasureDescription(state);
  auto* block = size != 0 ? static_cast<uint8_t*>(AllocZero(size)) : nullptr;
  if (block == nullptr) {
    FreeCompileState(state);
    return nullptr;
  }
  if (!SerializeDescription(block, size, state)) {
    FreeMem(block);
    return nullptr;
  }
  WCHAR version[kHdrVersionChars + 1];
  ImageVersion(block, version);
  bool writeCache = mayWriteCache && (context == nullptr || IsSameVersion(version, DriverVersionOf(context)));
  if (writeCache) writeCache = WriteBcsFile(block, dataFile, dataTime) == 1;
  if (!RelocateDescription(block, size)) {
    // Never leave behind a cache that the next load would refuse.
    if (writeCache) DeleteBcsFile(dataFile);
    FreeMem(block);
    return nullptr;
  }
  return reinterpret_cast<DescriptionImage*>(block);
}

const DescriptionImage* LoadDescription(SettingsContext* context) {
  if (context == nullptr) return nullptr;
  ScopedGlobalMutex mutex(context);
  // Without the machine-wide lock another process may be writing the cache
  // this one would read.
  if (mutex.failed()) return nullptr;
  WCHAR* dataFile = GetDriverDataFile(context->printer2);
  if (dataFile == nullptr) return nullptr;
  const DescriptionImage* result = nullptr;
  {
    DescriptionListGuard guard;
    result = FindLoadedDescription(dataFile);
    if (result == nullptr) {
      bool mayWriteCache = true;
      bool failed = false;
      uint32_t origin = kDescriptionFromCache;
      DescriptionImage* image = LoadCachedDescription(context, dataFile, &mayWriteCache, &failed);
      if (image == nullptr && !failed) {
        origin = kDescriptionCompiled;
        image = CompileDescription(context, dataFile, mayWriteCache);
      }
      // The list owns every image; one it cannot take is not handed out.
      if (image != nullptr && !AddLoadedDescription(image, dataFile, origin)) {
        FreeMem(image);
        image = nullptr;
      }
      result = image;
    }
  }
  FreeMem(dataFile);
  return result;
}

uint32_t GetDescriptionCompileCount() { return gCompileCount.load(); }
