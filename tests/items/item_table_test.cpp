// The generated item table against the item catalogue:
// - Ids: 2042 rows, each id once, sorted 1-1600 then 10001-10442.
// - Placement: each block holds its ids; items lie at their natural
//   alignment without overlap (bits share their word; 961 is a bit of 960);
//   blocks end at 1236, 5264 and 4674; the only free bytes besides
//   alignment padding are the private header's own bytes, 1213-1217 and
//   the gap 346-860 of block 2.
// - Counts of groups, classes, key names and value types; spot rows; the
//   special-handling codes; the option maps the item functions rely on.
// - Option maps of list items whose values are other strings' ids: each
//   maps every value of the item's constant list (a value the map lacks is
//   refused), and the output paper's maps each paper to itself but the
//   same-as-source value 1024, whose code is the string id of its name.
// - The resolution lock's choices store ids of the resolution table whose
//   dots are the ones their names say (0 is no lock), and the dots earlier
//   settings stored read back as those ids.
// - Key names: each belongs to one item, as a settings file holds a key once.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "description/description_resolutions.h"
#include "items/item_table.h"
#include "items/settings_image.h"
#include "items/value_lists.h"

namespace {

const ItemTemplateTable& Table() { return *GetItemTemplateTable(); }

const SettingItemTemplate* Row(uint16_t id) {
  for (uint16_t i = 0; i < Table().count; ++i) {
    if (Table().rows[i].id == id) return &Table().rows[i];
  }
  return nullptr;
}

uint32_t BlockSize(uint32_t block) { return block == 1 ? 1236 : block == 2 ? 5264 : 4676; }

uint32_t ExpectedBlock(uint16_t id) {
  if (id <= 743) return 1;
  if ((id >= 1496 && id <= 1586) || id >= 10001) return 2;
  return 3;
}

bool IsBit(const SettingItemTemplate& row) { return ItemValueType(row.typeWord) >= kTypeFirstBit; }

bool IsText(const SettingItemTemplate& row) {
  uint32_t code = ItemValueType(row.typeWord);
  return code == kTypePassword || code == kTypeAnsiText || code == kTypeWideText;
}

uint32_t Alignment(const SettingItemTemplate& row) {
  return IsText(row) ? 1 : ItemSize(row.typeWord);
}

TEST(ItemTable, IdsAreSortedAndUnique) {
  ASSERT_EQ(Table().count, 2042);
  for (uint16_t i = 0; i < 1600; ++i) EXPECT_EQ(Table().rows[i].id, i + 1);
  for (uint16_t i = 1600; i < 2042; ++i) EXPECT_EQ(Table().rows[i].id, 10001 + (i - 1600));
}

TEST(ItemTable, ItemsLieInTheirBlocksAlignedWithoutOverlap) {
  std::map<uint32_t, std::vector<const SettingItemTemplate*>> byBlock;
  for (uint16_t i = 0; i < Table().count; ++i) {
    const SettingItemTemplate& row = Table().rows[i];
    ASSERT_EQ(ItemBlock(row.typeWord), ExpectedBlock(row.id)) << row.id;
    EXPECT_EQ(row.offset % Alignment(row), 0u) << row.id;
    EXPECT_EQ(row.typeWord & 0x00ff0000u, 0u) << row.id;
    byBlock[ItemBlock(row.typeWord)].push_back(&row);
  }
  const std::map<uint32_t, uint32_t> ends = {{1, 1236}, {2, 5264}, {3, 4674}};
  // Free runs allowed besides alignment padding: [first, last].
  const std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> allowed = {
      {1, {{220, 223}, {349, 367}, {1213, 1217}}}, {2, {{346, 860}}}, {3, {}}};
  for (auto& [block, rows] : byBlock) {
    std::vector<const SettingItemTemplate*> owner(BlockSize(block), nullptr);
    uint32_t end = 0;
    for (const SettingItemTemplate* row : rows) {
      uint32_t size = ItemSize(row->typeWord);
      end = std::max(end, row->offset + size);
      ASSERT_LE(row->offset + size, owner.size()) << row->id;
      for (uint32_t b = row->offset; b < row->offset + size; ++b) {
        const SettingItemTemplate* other = owner[b];
        if (other == nullptr) {
          owner[b] = row;
          continue;
        }
        bool sharedWord = IsBit(*row) && IsBit(*other) && other->offset == row->offset &&
                          ItemSize(other->typeWord) == size;
        bool bitOfPrevious = row->id == 961 && other->id == 960;
        EXPECT_TRUE(sharedWord || bitOfPrevious) << row->id << " overlaps " << other->id;
      }
    }
    EXPECT_EQ(end, ends.at(block)) << "block " << block;
    // Every free run is allowed or pads the item after it to its alignment.
    for (uint32_t b = 0; b < end;) {
      if (owner[b] != nullptr) {
        ++b;
        continue;
      }
      uint32_t first = b;
      while (b < end && owner[b] == nullptr) ++b;
      uint32_t last = b - 1;
      bool listed = false;
      for (auto [from, to] : allowed.at(block)) listed = listed || (first == from && last == to);
      bool padding = b < end && owner[b]->offset == b && (last - first + 1) < Alignment(*owner[b]);
      EXPECT_TRUE(listed || padding) << "block " << block << " free " << first << "-" << last;
    }
  }
}

TEST(ItemTable, CountsOfGroupsClassesNamesAndTypes) {
  std::map<std::string, int> counts;
  for (uint16_t i = 0; i < Table().count; ++i) {
    const SettingItemTemplate& row = Table().rows[i];
    if (row.stateGroup & kGroupPreset) ++counts["P"];
    if (row.stateGroup & kGroupQuality) ++counts["Q"];
    if (row.stateGroup & kGroupStamp) ++counts["S"];
    if (row.storageClass == kStorageDerived) ++counts["d"];
    if (row.storageClass == kStorageJob) ++counts["j"];
    if (row.keyName == nullptr) ++counts["keyless"];
    if (row.nameKey != 0) ++counts["namekey"];
    if (row.special != 0) ++counts["special"];
    EXPECT_EQ(row.stateGroup & ~0xfcu, 0u) << row.id;
    uint32_t code = ItemValueType(row.typeWord);
    ++counts[code >= kTypeFirstBit ? "bit" : "type" + std::to_string(code)];
  }
  // 1851 name keys: the transcribed 1844, the key of item 1595 (the
  // print-type password typed again), through which its confirmation
  // field is bound, and the six items that mirror the printer-options
  // page's controls (1589-1593, 1596), which carry their controls' keys.
  const std::map<std::string, int> expected = {
      {"P", 106},    {"Q", 68},      {"S", 26},      {"d", 151},     {"j", 29},       {"keyless", 225},
      {"special", 13}, {"namekey", 1851}, {"type1", 35}, {"type2", 87},  {"type3", 1},   {"type4", 151},  {"type5", 156},
      {"type6", 140}, {"type7", 2},   {"type10", 79}, {"type11", 2},  {"bit", 1389},
  };
  EXPECT_EQ(counts, expected);
}

struct SpotRow {
  uint16_t id;
  const char16_t* key;
  uint32_t typeWord;
  uint32_t offset;
};

TEST(ItemTable, SpotRows) {
  const SpotRow rows[] = {
      {1, u"dmDeviceName", MakeTypeWord(1, kTypeWideText, 64), 0},
      {20, u"dmFormName", MakeTypeWord(1, kTypeWideText, 64), 102},
      {35, u"xdmMachineID", MakeTypeWord(1, kTypeU8, 1), 368},
      {55, u"xdmFuncSelectScale", MakeTypeWord(1, 16, 4), 436},
      {86, u"xdmFuncSelectReserve1", MakeTypeWord(1, 47, 4), 436},
      {718, u"xdmIniFileName", MakeTypeWord(1, kTypeAnsiText, 16), 228},
      {724, u"xdmZcomCaps", MakeTypeWord(1, kTypeAnsiText, 32), 317},
      {725, nullptr, MakeTypeWord(1, kTypeU32, 4), 224},
      {743, nullptr, MakeTypeWord(1, kTypeU8, 1), 1235},
      {961, u"wdmWmPosiTile", MakeTypeWord(3, 22, 1), 1333},
      {1146, u"wdmJOBPassword", MakeTypeWord(3, kTypePassword, 229), 3110},
      {1496, u"wdmPrintPostTray1Name", MakeTypeWord(2, kTypeAnsiText, 17), 861},
      {1586, u"wdmMedia16NameCharSet", MakeTypeWord(2, kTypeU32, 4), 5260},
      {10289, u"xdmTotalCounter", MakeTypeWord(2, kTypeI32, 4), 320},
      {10442, u"xdmLockDstResolutionBoth", MakeTypeWord(2, kTypeU16, 2), 344},
  };
  for (const SpotRow& want : rows) {
    const SettingItemTemplate* row = Row(want.id);
    ASSERT_NE(row, nullptr) << want.id;
    EXPECT_EQ(row->typeWord, want.typeWord) << want.id;
    EXPECT_EQ(row->offset, want.offset) << want.id;
    if (want.key == nullptr) {
      EXPECT_EQ(row->keyName, nullptr) << want.id;
    } else {
      ASSERT_NE(row->keyName, nullptr) << want.id;
      EXPECT_EQ(std::u16string(row->keyName), want.key) << want.id;
    }
  }
  // 10434-10441: the eight bits of one byte, each under its own key, the
  // first under the byte's name.
  for (uint16_t id = 10434; id <= 10441; ++id) {
    EXPECT_EQ(Row(id)->typeWord, MakeTypeWord(2, 16 + (id - 10434), 1)) << id;
    EXPECT_EQ(Row(id)->offset, Row(10434)->offset) << id;
  }
  EXPECT_EQ(std::u16string(Row(10434)->keyName), u"xdmBidiFuncDataTwoColorPrint");
  EXPECT_EQ(std::u16string(Row(10441)->keyName), u"xdmBidiFuncDataTwoColorPrint7");
  EXPECT_EQ(std::u16string(Row(712)->keyName), u"xdmPBindNotCutNotCutFore");
  EXPECT_EQ(std::u16string(Row(717)->keyName), u"xdmPBindNotCutNotCut7");
}

// A settings file holds one line per item key: two items under one key
// would both be written and both read back from the first line.
TEST(ItemTable, EveryKeyNameBelongsToOneItem) {
  std::map<std::u16string, uint16_t> owner;
  for (uint16_t i = 0; i < Table().count; ++i) {
    const SettingItemTemplate& row = Table().rows[i];
    if (row.keyName == nullptr || row.keyName[0] == 0) continue;
    auto [at, fresh] = owner.emplace(row.keyName, row.id);
    EXPECT_TRUE(fresh) << row.id << " shares its key with " << at->second;
  }
}

TEST(ItemTable, SpecialHandlingCodes) {
  const std::map<std::u16string, uint32_t> expected = {
      {u"dmDeviceName", 3},      {u"xdmFuncSelectChapter", 11}, {u"xdmShiftMarginX", 9},
      {u"xdmShiftMarginY", 10},  {u"xdmMarginOdd", 2},          {u"xdmMarginEven", 2},
      {u"xdmHFPageForm", 13},    {u"xdmTime", 1},               {u"xdmIniFileName", 5},
      {u"wdmColorProfilePath", 102}, {u"wdmLogFileName", 6},    {u"wdmDriverFileName", 7},
      {u"wdmDependsFileName", 12},
  };
  std::map<std::u16string, uint32_t> found;
  for (uint16_t i = 0; i < Table().count; ++i) {
    const SettingItemTemplate& row = Table().rows[i];
    if (row.special != 0) found[row.keyName] = row.special;
  }
  EXPECT_EQ(found, expected);
}

// Pairs of a list up to its end entry, and whether a second list follows.
std::vector<std::pair<uint32_t, uint16_t>> ListOf(const OptionMapEntry* list, bool* secondFollows) {
  std::vector<std::pair<uint32_t, uint16_t>> pairs;
  for (; list->code != kOptionListEnd; ++list) pairs.push_back({list->value, list->code});
  if (secondFollows != nullptr) *secondFollows = list->reserved == 1;
  return pairs;
}

TEST(ItemTable, OptionMapsNamedByTheItemFunctions) {
  bool second = false;
  using Pairs = std::vector<std::pair<uint32_t, uint16_t>>;
  EXPECT_EQ(ListOf(Row(7)->optionMap, &second), (Pairs{{1, 2026}, {2, 2027}}));
  EXPECT_FALSE(second);
  EXPECT_EQ(ListOf(Row(87)->optionMap, &second), (Pairs{{0, 0xffff}, {1, 62}, {2, 61}, {3, 63}}));
  EXPECT_TRUE(second);
  EXPECT_EQ(ListOf(Row(171)->optionMap, &second), (Pairs{{0, 2182}, {1, 2183}}));
  EXPECT_TRUE(second);
  // Items with a second list: the first list's end entry says so, and the
  // second list maps the same stored values.
  for (uint16_t id : {13, 87, 92, 94, 120, 121, 171}) {
    Pairs first = ListOf(Row(id)->optionMap, &second);
    ASSERT_TRUE(second) << id;
    Pairs next = ListOf(Row(id)->optionMap + first.size() + 1, nullptr);
    ASSERT_EQ(next.size(), first.size()) << id;
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(next[i].first, first[i].first) << id;
  }
  Pairs duplex = ListOf(Row(94)->optionMap, nullptr);
  EXPECT_EQ(duplex.front(), (std::pair<uint32_t, uint16_t>{1, 6329}));
  EXPECT_EQ(ListOf(Row(94)->optionMap + duplex.size() + 1, nullptr).front(),
            (std::pair<uint32_t, uint16_t>{1, 6343}));
}

// The items whose stored values are no string ids of their names: the map
// holds every value the item's constant list allows, each with a code of
// its own.
TEST(ItemTable, OptionMapsCoverTheItemsAllowedValues) {
  for (uint16_t id : {46, 132, 137, 178, 979, 980, 981, 988, 989, 990}) {
    const StaticValueList* allowed = FindValueListOfItem(id);
    ASSERT_NE(allowed, nullptr) << id;
    ASSERT_NE(Row(id)->optionMap, nullptr) << id;
    std::map<uint32_t, uint16_t> codes;
    for (const auto& [value, code] : ListOf(Row(id)->optionMap, nullptr)) codes[value] = code;
    std::set<uint16_t> distinct;
    for (uint32_t i = 0; i < allowed->count; ++i) {
      auto value = static_cast<uint32_t>(allowed->values[i]);
      ASSERT_EQ(codes.count(value), 1u) << id << " value " << value;
      EXPECT_NE(codes[value], kNoOption) << id << " value " << value;
      distinct.insert(codes[value]);
    }
    EXPECT_EQ(distinct.size(), allowed->count) << id;
  }
  // The output paper: a paper is its own code; 1024 is not string 1024.
  for (const auto& [value, code] : ListOf(Row(46)->optionMap, nullptr)) {
    if (value == 1024) {
      EXPECT_EQ(code, 6791);
    } else {
      EXPECT_EQ(code, value);
    }
  }
}

// The resolution fit looks the locked value up in the resolution table:
// each choice of the lock list names a row of the dots its text says,
// "None" stores 0 (no row), and each id is one the item allows.
TEST(ItemTable, ResolutionLockChoicesAreResolutionIds) {
  using Pairs = std::vector<std::pair<uint32_t, uint16_t>>;
  const Pairs choices = ListOf(Row(10442)->optionMap, nullptr);
  EXPECT_EQ(choices, (Pairs{{0, 6850}, {3, 6851}, {4, 6852}}));
  struct Case {
    uint16_t code;
    uint16_t dpi;
  } cases[] = {{6851, 600}, {6852, 1200}};
  for (const Case& c : cases) {
    for (const auto& [value, code] : choices) {
      if (code != c.code) continue;
      const ResolutionEntry* row = FindResolutionById(static_cast<uint16_t>(value));
      ASSERT_NE(row, nullptr) << c.code;
      EXPECT_EQ(row->xDpi, c.dpi) << c.code;
      EXPECT_EQ(row->yDpi, c.dpi) << c.code;
      EXPECT_NE(IsValueAllowedForItem(10442, value), 0) << c.code;
    }
  }
  EXPECT_EQ(FindResolutionById(0), nullptr);
  // The dots stored by earlier builds read back as the lock they meant.
  EXPECT_EQ(LockedResolutionIdOf(600), 3u);
  EXPECT_EQ(LockedResolutionIdOf(1200), 4u);
  for (uint32_t kept : {0u, 3u, 4u, 7u, 300u}) EXPECT_EQ(LockedResolutionIdOf(kept), kept);
}

}  // namespace
