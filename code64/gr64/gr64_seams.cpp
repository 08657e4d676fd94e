// Least behaviour of the operations whose own modules come later.
#include "gr64/gr64_seams.h"

#include <cstring>

#include "context/context.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "gr64/memory_pool.h"
#include "gr64/pdev.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "win/spool.h"

ClipCache* CreateClipCache(TplxPdev* pdev) {
  if (pdev == nullptr) return nullptr;
  auto* cache = static_cast<ClipCache*>(PoolAlloc(pdev->pool, sizeof(ClipCache)));
  if (cache != nullptr) std::memset(cache, 0, sizeof(ClipCache));
  return cache;
}

ClipCache* FreeClipCache(TplxPdev* pdev, ClipCache* cache) {
  if (pdev != nullptr) PoolFree(pdev->pool, cache);
  return nullptr;
}

void FreeDeviceFonts(TplxPdev* /*pdev*/, DeviceFontTable* /*table*/) {}

uint16_t GetItemUiTypeLowByte(uint16_t id, SettingsContext* context) {
  return static_cast<uint16_t>(GetNodeRawUiType(FindItemNode(id, context)) & 0xff);
}

const uint8_t* FindCommandNode(uint16_t nameKey, uint16_t secondKey, SettingsContext* context) {
  const uint8_t* header = GetDescriptionHeader(context);
  if (header == nullptr) return nullptr;
  for (const uint8_t* node = LoadLink(header, kHdrItemList); node != nullptr; node = LoadLink(node, kNodeNext)) {
    if (LoadU16(node, kNodeNameKey) != nameKey) continue;
    if (LoadU16(node, kNodeLinkedKey) == secondKey || (LoadU16(node, kNodeUiType) & kUiIdentity) != 0) return node;
  }
  return nullptr;
}

int ReadLogFileNameData(WCHAR* buffer, uint32_t size, SettingsContext* context) {
  if (buffer == nullptr || size == 0 || context == nullptr) return 0;
  DWORD type = 0;
  DWORD needed = 0;
  WCHAR name[] = u"LogFileName";
  return GetPrinterDataW(context->printer, name, &type, reinterpret_cast<BYTE*>(buffer), size, &needed) == ERROR_SUCCESS
             ? 1
             : 0;
}

ChapterEntry* GetChapterEntry(SettingsContext* context, int n) {
  if (context == nullptr || context->work == nullptr || n < 0) return nullptr;
  if (static_cast<uint32_t>(n) >= GetOptionById(context, kItemChapterNum)) return nullptr;
  if (context->work->chapterEntries == nullptr || static_cast<uint32_t>(n) >= context->work->chapterCount) return nullptr;
  return static_cast<ChapterEntry*>(context->work->chapterEntries) + n;
}

const ControlRecord* FindCmmProfileControl(SettingsContext* /*context*/) { return nullptr; }
