// Test builds of UI control plug-ins. Each build names itself
// (PLUGIN_NAME), claims the functions of PLUGIN_CLAIMS (bit 0 the copy
// guard, bit 1 the watermark) and behaves as PLUGIN_BEHAVIOUR says: 0
// normal, 1 refuses version 256, 2 hands out a null interface, 3 fails to
// open. Every call is appended as "<name> <call>" to the file named by
// UICTRL_LOG.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

// The driver's name of the table type, so that the entries have the very
// types the driver calls them through.
struct UiControlInterface;

namespace {

constexpr uint64_t kHandle = 0x0c71;

void Log(const std::string& call) {
  const char* path = std::getenv("UICTRL_LOG");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s %s\n", PLUGIN_NAME, call.c_str());
  std::fclose(file);
}

int32_t Open(void* /*printer*/, uint64_t* handle) {
  Log("open");
  if (PLUGIN_BEHAVIOUR == 3) {
    *handle = 0;
    return 0;
  }
  *handle = kHandle;
  return 1;
}

int32_t Close(uint64_t handle) {
  Log(handle == kHandle ? "close" : "close unknown");
  return 1;
}

int32_t Query(uint64_t /*handle*/, uint32_t code, uint32_t* value) {
  Log("query " + std::to_string(code));
  *value = (code == 1 && (PLUGIN_CLAIMS & 1)) || (code == 2 && (PLUGIN_CLAIMS & 2)) ? 1 : 0;
  return 1;
}

void NotCalled() { Log("NotCalled"); }

void* const kInterface[] = {
    reinterpret_cast<void*>(&NotCalled), reinterpret_cast<void*>(&NotCalled), reinterpret_cast<void*>(&Open),
    reinterpret_cast<void*>(&Close),     reinterpret_cast<void*>(&Query),
};

UiControlInterface* AsTable() { return reinterpret_cast<UiControlInterface*>(const_cast<void**>(kInterface)); }

}  // namespace

DOUBLE_EXPORT int32_t UICTRLGetInterface(uint32_t version, UiControlInterface** table) {
  Log("GetInterface " + std::to_string(version));
  *table = nullptr;
  if (PLUGIN_BEHAVIOUR == 1 || version != 256) return 0;
  if (PLUGIN_BEHAVIOUR != 2) *table = AsTable();
  return 1;
}

DOUBLE_EXPORT int32_t UICTRLDisposeInterface(UiControlInterface* table) {
  Log(table == AsTable() ? "dispose" : "dispose unknown");
  return 1;
}
