// Device-code maps and the finisher items set from device answers:
// - Maps: row counts, no code twice in one map (a second row would never be
//   reached), tray codes to the items of one tray in maps 1-5 and to bins
//   in map 6 in both forms (the default form differs in codes 13 and 7),
//   paper and media codes in maps 7-9.
// - Finisher codes and the device option table.
// - SyncSeparatorFinisher by driver type, base finisher item and code.
// - The xdmOther default texts by driver type.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "context/context.h"
#include "rules/device_code_maps.h"
#include "items/items.h"
#include "support/sample_printer.h"
#include "standin/world.h"
#include "items/item_ids.h"

namespace {

// First row with the code; 0 when none (the lookup the device answers use).
uint16_t Lookup(const DeviceCodeMapEntry* map, int32_t code) {
  // A map ends at its first row whose value and code are both zero; a row with code 0 and a
  // nonzero value is still searched. The first match wins, so a later row with the same code is
  // never reached.
  for (; map->value != 0 || map->code != 0; ++map) {
    if (map->code == code) return map->value;
  }
  return 0;
}

// Uses the same stop rule as Lookup. std::set::insert reports false for a code already present,
// which fails the test, but the repeated row is still counted.
int Rows(const DeviceCodeMapEntry* map) {
  int rows = 0;
  std::set<int32_t> codes;
  for (; map->value != 0 || map->code != 0; ++map, ++rows) {
    EXPECT_TRUE(codes.insert(map->code).second) << "code " << map->code << " twice";
  }
  return rows;
}

using MapGetter = const DeviceCodeMapEntry* (*)();

// Maps 1 and 5 have one row more in the default form than in the model form. The tray test below
// shows code 7 reaching a tray in those maps only in the default form.
TEST(DeviceCodeMapsTest, RowCountsAndUniqueCodes) {
  struct Case {
    const char* name;
    MapGetter map;
    int rows;
  } cases[] = {
      {"model map 1", GetModelDeviceCodeMap1, 15}, {"model map 5", GetModelDeviceCodeMap5, 15},
      {"default map 1", GetDeviceCodeMap1, 16},    {"default map 5", GetDeviceCodeMap5, 16},
      {"model map 6", GetModelDeviceCodeMap6, 16}, {"default map 6", GetDeviceCodeMap6, 16},
      {"map 7", GetDeviceCodeMap7, 66},            {"map 8", GetDeviceCodeMap8, 37},
      {"map 9", GetDeviceCodeMap9, 66},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(c.map()), c.rows) << c.name;
}

TEST(DeviceCodeMapsTest, TrayCodesMapToTheItemsOfOneTray) {
  // Index m in both arrays is map m + 1, the same as the index into expected below.
  const MapGetter model[] = {GetModelDeviceCodeMap1, GetModelDeviceCodeMap2, GetModelDeviceCodeMap3,
                             GetModelDeviceCodeMap4, GetModelDeviceCodeMap5, GetModelDeviceCodeMap6};
  const MapGetter fallback[] = {GetDeviceCodeMap1, GetDeviceCodeMap2, GetDeviceCodeMap3,
                                GetDeviceCodeMap4, GetDeviceCodeMap5, GetDeviceCodeMap6};
  struct Case {
    const char* name;
    const MapGetter* maps;
    int32_t code;
    // In maps 1-5 the items of one tray step by 32 from map to map. Within a map the tray number
    // adds to a base: tray 1 is 10111 in map 1, so tray 3 is 10113 and tray 27 is 10137. The sixth
    // entry is the map-6 bin.
    uint16_t expected[6];
  } cases[] = {
      {"model: code 13 is tray 3, bin 2", model, 13, {10113, 10145, 10177, 10209, 10241, 2}},
      {"default: code 13 is tray 27, bin 283", fallback, 13, {10137, 10169, 10201, 10233, 10265, 283}},
      {"model: code 7 names no tray, bin 11", model, 7, {0, 0, 0, 0, 0, 11}},
      {"default: code 7 is tray 26", fallback, 7, {10136, 10168, 10200, 10232, 10264, 11}},
      {"model: code 103 is tray 31", model, 103, {10141, 10173, 10205, 10237, 10269, 300}},
      {"default: code 103 is tray 31", fallback, 103, {10141, 10173, 10205, 10237, 10269, 300}},
      {"model: code 3 is tray 1", model, 3, {10111, 10143, 10175, 10207, 10239, 1}},
      {"model: code 70 is tray 14", model, 70, {10124, 10156, 10188, 10220, 10252, 298}},
      {"unknown code", model, 99, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int m = 0; m < 6; ++m) EXPECT_EQ(Lookup(c.maps[m](), c.code), c.expected[m]) << c.name << ", map " << m + 1;
  }
}

// Stepped ranges add a fixed offset. Map 7 codes 274-284 add 278, so 285 finds no row and gives 0;
// map 9 codes 100-115 add 925. Values, unlike codes, are not checked for uniqueness.
TEST(DeviceCodeMapsTest, PaperAndMediaCodes) {
  struct Case {
    const char* name;
    MapGetter map;
    int32_t code;
    uint16_t value;
  } cases[] = {
      {"map 7: no paper", GetDeviceCodeMap7, 0, kDeviceNoPaper},
      {"map 7: code 1", GetDeviceCodeMap7, 1, kDeviceNoPaperLoaded},
      {"map 7: A4", GetDeviceCodeMap7, 9, 9},
      {"map 7: stepped range start", GetDeviceCodeMap7, 274, 552},
      {"map 7: stepped range end", GetDeviceCodeMap7, 284, 562},
      {"map 7: missing code", GetDeviceCodeMap7, 285, 0},
      {"map 8: A4 rotated", GetDeviceCodeMap8, 8, 9},
      {"map 8: last row", GetDeviceCodeMap8, 119, 543},
      {"map 9: first custom medium", GetDeviceCodeMap9, 100, 1025},
      {"map 9: last custom medium", GetDeviceCodeMap9, 115, 1040},
      {"map 9: stepped range end", GetDeviceCodeMap9, 34, 288},
      {"map 9: shared value", GetDeviceCodeMap9, 22, 264},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.map(), c.code), c.value) << c.name;
}

TEST(DeviceCodeMapsTest, FinisherCodesAndDeviceOptions) {
  int finishers = 0;
  // Summing assumes answers of 0 or 1. Eight codes below 1000 answer 1, and 145 is among them.
  for (uint32_t code = 0; code < 1000; ++code) finishers += IsBidiOptionItem(code);
  EXPECT_EQ(finishers, 8);
  EXPECT_EQ(IsBidiOptionItem(145), 1);
  EXPECT_EQ(IsBidiOptionItem(139), 0);

  int rows = 0;
  // The tables for 117 and 0 are the same pointer. Rows end at the first itemId of 0, and index 6
  // holds the base finisher with function code 34.
  const DeviceOptionEntry* table = GetOptionCodeTable(117);
  for (const DeviceOptionEntry* row = table; row->itemId != 0; ++row) ++rows;
  EXPECT_EQ(rows, 9);
  EXPECT_EQ(table, GetOptionCodeTable(0));
  EXPECT_EQ(table[6].itemId, kItemFinisherBase);
  EXPECT_EQ(table[6].functionCode, 34);
}

class FinisherItemsTest : public sampleprinter::SampleContextTest {
 protected:
  // The finisher kind items 10097-10102 as a string of digits.
  std::string Kinds() {
    std::string kinds;
    // Six digits in id order, from the no-punch item to the base item.
    for (uint16_t id = kItemFinisherNoPunch; id <= kItemFinisherBase; ++id) {
      kinds += static_cast<char>('0' + GetItemValue(context_, id));
    }
    return kinds;
  }
  void SetKinds(const char* kinds) {
    // Expects at least six digit characters, ordered as in Kinds.
    for (uint16_t i = 0; i < 6; ++i) SetItemValue(context_, kItemFinisherNoPunch + i, kinds[i] - '0');
  }

};


// As the cases show, the digit positions are no punch, NA, EU 2-hole, EU 4-hole, NE 4-hole and
// base. With driver type 1 and the base set, a punch code sets its kind alone and clears the base:
// '111101' with 134 gives '000010'. Code 133 only clears the base. With the base off, or with
// driver type 0, all six stay as they were.
TEST_F(FinisherItemsTest, SyncSeparatorFinisherSetsOneKindAndClearsTheBase) {
  struct Case {
    const char* name;
    uint32_t driverType;
    const char* before;
    uint32_t code;
    const char* after;
  } cases[] = {
      {"NE 4-hole code", 1, "111101", 134, "000010"},
      {"no finisher code: without punch", 1, "000011", 0, "100000"},
      {"NA code", 1, "000001", 132, "010000"},
      {"EU 2-hole code", 1, "000001", 12, "001000"},
      {"EU 4-hole code", 1, "000001", 142, "000100"},
      {"other finisher code: kinds kept", 1, "010001", 133, "010000"},
      {"base finisher off: only the base is cleared", 1, "010100", 134, "010100"},
      {"driver type 0: nothing changes", 0, "000011", 134, "000011"},
  };
  for (const Case& c : cases) {
    // Item 242 is the driver type. It and all six kinds are set again for each case, since the
    // loop shares one context.
    SetItemValue(context_, 242, c.driverType);
    SetKinds(c.before);
    SyncSeparatorFinisher(c.code, context_);
    EXPECT_EQ(Kinds(), c.after) << c.name;
  }
}

TEST_F(FinisherItemsTest, OtherTextFollowsTheDriverType) {
  // Zeroed so the copied text ends in a terminator; the expected texts are 16 characters, inside
  // the 33 bytes copied.
  char text[64] = {};
  for (uint32_t driverType : {0u, 1u, 2u}) {
    SetItemValue(context_, 242, driverType);
    SetOtherTextByDriverType(context_);
    // The item value of kItemOther is a pointer to the stored text.
    const BYTE* stored = reinterpret_cast<const BYTE*>(GetItemValue(context_, kItemOther));
    ASSERT_NE(stored, nullptr);
    std::memcpy(text, stored, 33);
    EXPECT_STREQ(text, driverType == 0 ? "e7038d0007d02560" : "e7028d0007d02560") << driverType;
  }
  // The 0x100 default matches the text stored for driver type 0.
  EXPECT_STREQ(GetDefaultOtherText(0x100), "e7038d0007d02560");
}

}  // namespace
