// The process-wide list of loaded descriptions: one image per data file,
// keyed by the data file's full path compared without regard to case,
// shared by every context of the process and owned by the list until the
// library's process detach frees them all.
#pragma once

#include <cstdint>

#include "win/types.h"

struct DescriptionImage;

// Where a loaded image came from.
constexpr uint32_t kDescriptionCompiled = 1;
constexpr uint32_t kDescriptionFromCache = 2;

struct LoadedDescriptionNode {
  LoadedDescriptionNode* next;
  DescriptionImage* image;
  WCHAR* path;  // the data file's full path, owned by the node
  uint32_t origin;
};

// Holds the list's lock for a scope. The lock is recursive: the loader
// holds it across a whole lookup, load and addition, and the list
// functions take it again themselves.
class DescriptionListGuard {
 public:
  DescriptionListGuard();
  ~DescriptionListGuard();
  DescriptionListGuard(const DescriptionListGuard&) = delete;
  DescriptionListGuard& operator=(const DescriptionListGuard&) = delete;
};

// A new node for an image and a copy of its path; null for a null image or
// path, or when memory runs out. The node does not own the image until it
// is in the list.
LoadedDescriptionNode* NewDescListNode(DescriptionImage* image, const WCHAR* path, uint32_t origin);
// The image loaded for a data-file path; null when none is.
const DescriptionImage* FindLoadedDescription(const WCHAR* path);
// Appends an image for a data-file path; from then on the list owns it.
// 1, or 0 when the node cannot be made (the caller keeps the image).
int AddLoadedDescription(DescriptionImage* image, const WCHAR* path, uint32_t origin);
// kDescriptionCompiled or kDescriptionFromCache for an image of the list;
// 0 for any other pointer.
uint32_t GetDescriptionOrigin(const DescriptionImage* image);
// Number of images in the list.
uint32_t CountLoadedDescriptions();
// Frees every image and node of the list and leaves it empty; the
// library's process detach calls it.
void FreeAllDescriptions();
