// The process-wide list of loaded descriptions and its lock.
#include "description/description_list.h"

#include <cstring>
#include <mutex>

#include "context/library_memory.h"
#include "win/windows.h"

namespace {

// Guards the list within the process; the named mutex, which contexts
// opened with the no-mutex flag skip, only orders processes.
std::recursive_mutex gListLock;
// Head and tail of the list. Nodes are appended at the tail, so the list stays in load order and a
// lookup meets the earliest node for a path first. Both are null exactly when the list is empty.
LoadedDescriptionNode* gFirst = nullptr;
LoadedDescriptionNode* gLast = nullptr;

}  // namespace

DescriptionListGuard::DescriptionListGuard() { gListLock.lock(); }
DescriptionListGuard::~DescriptionListGuard() { gListLock.unlock(); }

LoadedDescriptionNode* NewDescListNode(DescriptionImage* image, const WCHAR* path, uint32_t origin) {
  if (image == nullptr || path == nullptr) return nullptr;
  // The length excludes the terminator. The copy is allocated zeroed with one extra character, so
  // it ends in 0 without an explicit store: "C:\a" has length 4, gets 5 characters allocated and 4
  // copied.
  size_t length = 0;
  while (path[length] != 0) ++length;
  auto* node = static_cast<LoadedDescriptionNode*>(AllocZero(sizeof(LoadedDescriptionNode)));
  auto* copy = node != nullptr ? static_cast<WCHAR*>(AllocZero((length + 1) * sizeof(WCHAR))) : nullptr;
  if (copy == nullptr) {
    FreeMem(node);
    return nullptr;
  }
  std::memcpy(copy, path, length * sizeof(WCHAR));
  node->image = image;
  node->path = copy;
  node->origin = origin;
  return node;
}

const DescriptionImage* FindLoadedDescription(const WCHAR* path) {
  if (path == nullptr) return nullptr;
  DescriptionListGuard guard;
  for (const LoadedDescriptionNode* node = gFirst; node != nullptr; node = node->next) {
    // The first node whose path matches without regard to case wins, so a later node for the same
    // path would never be found.
    if (lstrcmpiW(node->path, path) == 0) return node->image;
  }
  return nullptr;
}

int AddLoadedDescription(DescriptionImage* image, const WCHAR* path, uint32_t origin) {
  LoadedDescriptionNode* node = NewDescListNode(image, path, origin);
  if (node == nullptr) return 0;
  DescriptionListGuard guard;
  // Appending at the tail keeps the head valid; only an empty list moves gFirst.
  if (gLast != nullptr) gLast->next = node;
  else gFirst = node;
  gLast = node;
  return 1;
}

uint32_t GetDescriptionOrigin(const DescriptionImage* image) {
  DescriptionListGuard guard;
  for (const LoadedDescriptionNode* node = gFirst; node != nullptr; node = node->next) {
    // This compares addresses, not contents, so an equal copy of an image gives 0.
    if (node->image == image) return node->origin;
  }
  return 0;
}

uint32_t CountLoadedDescriptions() {
  DescriptionListGuard guard;
  uint32_t count = 0;
  for (const LoadedDescriptionNode* node = gFirst; node != nullptr; node = node->next) ++count;
  return count;
}

void FreeAllDescriptions() {
  DescriptionListGuard guard;
  // Each node's image, path copy and node are freed in turn; any image handed out earlier is no
  // longer valid after this.
  while (gFirst != nullptr) {
    LoadedDescriptionNode* next = gFirst->next;
    FreeMem(gFirst->image);
    FreeMem(gFirst->path);
    FreeMem(gFirst);
    gFirst = next;
  }
  // Resetting the tail lets the next append start a fresh list at gFirst.
  gLast = nullptr;
}
