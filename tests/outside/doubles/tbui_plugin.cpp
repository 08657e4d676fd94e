// A test build of the toolbar (ground-pattern) plug-in. It hands out its
// interface for version 256, makes one instance and one page, and appends
// every call as one line to the file named by TBUI_LOG; the page request
// is logged as "CreatePage <size> <word 34> <word 36> <printer name>".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

// The driver's name of the table type, so that the entries have the very
// types the driver calls them through.
struct ToolbarInterface;

namespace {

void* const kInstance = reinterpret_cast<void*>(0x7b01);
void* const kPage = reinterpret_cast<void*>(0x9a6e);

void Log(const std::string& call) {
  const char* path = std::getenv("TBUI_LOG");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s\n", call.c_str());
  std::fclose(file);
}

uint32_t Create(void** instance) {
  Log("Create");
  *instance = kInstance;
  return 0;
}

uint32_t Destroy(void* instance) {
  Log(instance == kInstance ? "Destroy" : "Destroy unknown");
  return 0;
}

uint32_t CreatePage(const void* request, void** page, void* instance) {
  const auto* bytes = static_cast<const unsigned char*>(request);
  uint32_t size = 0;
  uint16_t kind = 0;
  uint16_t version = 0;
  const char16_t* name = nullptr;
  std::memcpy(&size, bytes, 4);
  std::memcpy(&name, bytes + 8, sizeof name);
  std::memcpy(&kind, bytes + 34, 2);
  std::memcpy(&version, bytes + 36, 2);
  std::string narrow;
  for (const char16_t* c = name; c != nullptr && *c != 0; ++c) narrow += static_cast<char>(*c);
  Log("CreatePage " + std::to_string(size) + " " + std::to_string(kind) + " " + std::to_string(version) + " " +
      narrow + (instance == kInstance ? "" : " unknown instance"));
  *page = kPage;
  return 0;
}

void NotCalled() { Log("NotCalled"); }

void* const kInterface[] = {
    reinterpret_cast<void*>(&NotCalled),
    reinterpret_cast<void*>(&Create),
    reinterpret_cast<void*>(&Destroy),
    reinterpret_cast<void*>(&CreatePage),
};

ToolbarInterface* AsTable() { return reinterpret_cast<ToolbarInterface*>(const_cast<void**>(kInterface)); }

}  // namespace

DOUBLE_EXPORT uint32_t TBUIGetInterface(uint32_t version, ToolbarInterface** table) {
  Log("GetInterface " + std::to_string(version));
  *table = nullptr;
  if (version != 256) return 0x20000002;
  *table = AsTable();
  return 0;
}

DOUBLE_EXPORT uint32_t TBUIDisposeInterface(ToolbarInterface* table) {
  Log(table == AsTable() ? "Dispose" : "Dispose unknown");
  return 0;
}
