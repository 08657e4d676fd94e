// Least behaviour of the operations whose own modules come later, with the
// call log and the doubles of the tests.
#include "devmode/state_seams.h"

#include <atomic>

#include "context/context.h"
#include "context/model.h"
#include "files/printer_config_file.h"
#include "files/settings_files.h"
#include "files/stored_items.h"
#include "items/settings_image.h"

namespace {

// The doubles in force, zero-initialised so every slot is null and each operation keeps its least
// behaviour until SetStateSeamDoubles changes it.
StateSeamDoubles gDoubles = {};

// Counts every logged call, including those past the kept entries; fetch_add hands each call its
// own slot index.
std::atomic<int> gLogCount{0};
const char* gLog[kStateSeamLogSize] = {};

}  // namespace

void SetStateSeamDoubles(const StateSeamDoubles* doubles) {
  // The caller's struct is copied, so it need not outlive the call; null resets every slot.
  gDoubles = doubles != nullptr ? *doubles : StateSeamDoubles{};
}

void ClearStateSeamLog() { gLogCount.store(0); }

void LogStateSeamCall(const char* name) {
  int index = gLogCount.fetch_add(1);
  // Calls beyond kStateSeamLogSize only raise the count; their names are not stored.
  if (index >= 0 && index < kStateSeamLogSize) gLog[index] = name;
}

int GetStateSeamLogCount() { return gLogCount.load(); }

const char* GetStateSeamLogEntry(int index) {
  // The kept entries are the count capped at the log size: after 300 calls, 256 are kept.
  int kept = gLogCount.load() < kStateSeamLogSize ? gLogCount.load() : kStateSeamLogSize;
  return index >= 0 && index < kept ? gLog[index] : nullptr;
}

// ---- Stored items and settings-file transfers.

int LoadStoredItemsOfBlock(HANDLE printer, SettingsContext* context, int block, uint32_t mode) {
  LogStateSeamCall("LoadStoredItemsOfBlock");
  // The call is logged before a double runs, so the log shows it either way.
  if (gDoubles.loadStoredItemsOfBlock != nullptr) return gDoubles.loadStoredItemsOfBlock(printer, context, block, mode);
  return LoadStoredItems(printer, context, block, mode, nullptr);
}

int WriteItemRange(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section, WCHAR* keyBuffer,
                   uint16_t firstId, uint16_t lastId) {
  LogStateSeamCall("WriteItemRange");
  if (gDoubles.writeItemRange != nullptr) {
    return gDoubles.writeItemRange(path, flags, context, section, keyBuffer, firstId, lastId);
  }
  return WriteItemRangeWorker(path, flags, context, section, keyBuffer, firstId, lastId);
}
