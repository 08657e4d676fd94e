// Item nodes and defaults of a compiled printer description.
#include "description_query.h"

#include "description_layout.h"

const uint8_t* FindImageItemNode(const uint8_t* header, uint16_t id) {
  if (!header || id == 0) return nullptr;
  // A nonzero slot offset means the id has a direct slot in the header; its link is returned as
  // is, even when null, and the item list is then not searched.
  size_t slot = DescItemSlotOffset(id);
  if (slot != 0) return LoadLink(header, slot);
  for (const uint8_t* node = LoadLink(header, kHdrItemList); node; node = LoadLink(node, kNodeNext)) {
    if (LoadU16(node, kNodeItemId) == id) return node;
  }
  return nullptr;
}

int32_t GetImageItemDefault(uint16_t id, const uint8_t* header) {
  const uint8_t* node = FindImageItemNode(header, id);
  if (!node) return 0;
  const uint8_t* record = LoadLink(node, kNodeOptions);
  if (!record) return 0;
  // Only the low byte of the UI type picks the case. For a pick-one default index of 2 the walk
  // follows kOptNext twice and returns the third option's code cut to 32 bits; a shorter list
  // gives 0.
  switch (LoadU16(node, kNodeUiType) & 0xFF) {
    case kUiPickOne: {
      int index = LoadI16(node, kNodeDefault);
      if (index < 0) return 0;
      const uint8_t* option = record;
      for (; option && index > 0; --index) option = LoadLink(option, kOptNext);
      return option ? static_cast<int32_t>(LoadU64(option, kOptCode)) : 0;
    }
    case kUiBoolean:
      return static_cast<int32_t>(LoadI64(record, kBoolDefault));
    case kUiNumeric:
      return LoadI32(record, kNumDefault);
    case kUiString:
      return LoadU16(record, kStrDefault);
    default:
      return 0;
  }
}
