// The rendering DLL's own settings functions.
#include "gr64/device/render_settings.h"

#include <cstring>

#include "bidi/bidi_cache.h"
#include "bidi/bidi_session.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "items/settings_image.h"
#include "win/spool.h"

namespace {

// Keeps only the low byte of a node's raw type word; the upper bits, such as 0x1000, are dropped
// from the answer.
constexpr uint16_t kUiTypeLowByte = 0xFF;
// A node whose type word has this bit matches any second key in FindCommandNode.
constexpr uint16_t kUiAnySecondKey = 0x1000;
constexpr WCHAR kLogFileNameValue[] = u"LogFileName";

// A new copy of the text; null when memory runs out.
char* CopyText(const char* text) {
  size_t length = std::strlen(text);
  // AllocZero gives length + 1 zeroed bytes, so copying only `length` bytes still leaves the
  // terminator in place.
  auto* copy = static_cast<char*>(AllocZero(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

}  // namespace

uint16_t GetItemUiTypeLowByte(uint16_t id, SettingsContext* context) {
  return static_cast<uint16_t>(GetItemRawUiType(id, context) & kUiTypeLowByte);
}

const uint8_t* FindCommandNode(uint16_t nameKey, uint16_t secondKey, SettingsContext* context) {
  const uint8_t* header = GetDescriptionHeader(context);
  if (header == nullptr) return nullptr;
  // Walks from the header's item-list link along each node's next link; the first node that
  // matches wins, so a later node with the same keys is never returned.
  for (const uint8_t* node = LoadLink(header, kHdrItemList); node != nullptr; node = LoadLink(node, kNodeNext)) {
    if (GetNodeNameKey(node) != nameKey) continue;
    if (GetNodeLinkedKey(node) == secondKey || (GetNodeRawUiType(node) & kUiAnySecondKey) != 0) return node;
  }
  return nullptr;
}

int ReadLogFileNameData(WCHAR* buffer, uint32_t size, SettingsContext* context) {
  if (buffer == nullptr || size == 0 || context == nullptr) return 0;
  DWORD type = 0;
  DWORD needed = 0;
  // `needed` is not read afterwards: a value larger than `size` fails the call and gives 0, with
  // no hint of the length required.
  DWORD status = GetPrinterDataW(context->printer, kLogFileNameValue, &type, reinterpret_cast<LPBYTE>(buffer), size,
                                 &needed);
  return status == ERROR_SUCCESS ? 1 : 0;
}

void RefreshBidiDataValid(SettingsContext* context) {
  if (context == nullptr) return;
  bool valid = false;
  // Server-client mode 1, or a cache without the flag for this printer, reads the printer's own
  // data; otherwise the cached ini flag decides.
  if (GetServerClientMode(context) == 1 || HasBidiIniFlag(context) == 0) {
    valid = ReadBidiFlagOfPrinter(context->printer, context) != 0;
  } else {
    valid = IsBidiIniFlagSet(context) != 0;
  }
  if (valid) {
    SetBidiDataValid(context);
  } else {
    ClearBidiDataValid(context);
  }
}

FilterChain* BuildFilterChain(const PluginList* list, const char* outputDll) {
  if (outputDll == nullptr) return nullptr;
  // No list, or a list without an entries array, counts as zero filters, so the chain then holds
  // just the output DLL and the null entry.
  uint32_t listed = list != nullptr && list->entries != nullptr ? list->count : 0;
  uint32_t filters = 0;
  for (uint32_t i = 0; i < listed; ++i) {
    if (list->entries[i] != nullptr && list->entries[i]->installPath != nullptr) ++filters;
  }
  auto* chain = static_cast<FilterChain*>(AllocZero(sizeof(FilterChain)));
  if (chain == nullptr) return nullptr;
  // One slot per filter with an install path, one for the output DLL and one left null by
  // AllocZero: two filters give four slots, names[0] and names[1] the paths, names[2] the DLL,
  // names[3] null.
  uint32_t count = filters + 2;
  chain->names = static_cast<char**>(AllocZero(count * sizeof(char*)));
  if (chain->names == nullptr) {
    FreeMem(chain);
    return nullptr;
  }
  // The count covers every slot from the start, so a failure frees what
  // is stored so far (the rest are null).
  chain->count = count;
  // `next` advances only over stored names, so skipped entries leave no gaps and the output DLL
  // lands right after the last path.
  uint32_t next = 0;
  for (uint32_t i = 0; i < listed; ++i) {
    const PluginEntry* entry = list->entries[i];
    if (entry == nullptr || entry->installPath == nullptr) continue;
    chain->names[next] = CopyText(entry->installPath);
    if (chain->names[next] == nullptr) {
      FreePluginNameList(chain);
      return nullptr;
    }
    ++next;
  }
  chain->names[next] = CopyText(outputDll);
  if (chain->names[next] == nullptr) {
    FreePluginNameList(chain);
    return nullptr;
  }
  return chain;
}
