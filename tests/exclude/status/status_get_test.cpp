// Reading status items on a handle of the sample printer. Groups:
// - Core: a version newer than the row's is refused before the getter runs
//   (the structure untouched); older versions are stamped as asked, version
//   0 answers 0 and is stamped with the row's newest; the API minimum of a
//   version; a row without getter keeps the last error; null structures
//   answer the size.
// - Values: every plain id reads its items at their offsets (written
//   directly into the settings, then read back); the watermark choice,
//   toner save, colour adjustments and margins in 0.1 mm.
// - Capabilities: an id behind a capability answers -1 exactly when that
//   capability answers 0 or -1.
// - Guard: for every enabled id and every version from 1 to the row's,
//   nothing is written beyond the answered size.
// - Texts: a text longer than its field after conversion to ANSI (double
//   bytes count twice) is not copied.
// - Round trip: every plain and colour-adjustment value that
//   TPLXDrvSetStatus accepts reads back through TPLXDrvGetStatus.
#include "exclude/status/status_get.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "exclude/support/api_support.h"
#include "exclude/support/api_versions.h"
#include "exclude/frame/exports.h"
#include "items/items.h"
#include "standin/world.h"
#include "exclude/status/status_table.h"
#include "exclude/status/status_values.h"
#include "support/api_handle_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

using StatusGet = apihandle::ApiHandleTest;

constexpr uint8_t kGuard = 0xA5;

struct Record {
  explicit Record(uint32_t version, size_t size = 1024) : bytes(size, kGuard) { Put(0, version); }
  void Put(size_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }
  uint32_t U32(size_t offset) const {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  }
  int16_t I16(size_t offset) const {
    int16_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 2);
    return value;
  }
  void* data() { return bytes.data(); }
  std::vector<uint8_t> bytes;
};

int32_t LastError(uint32_t handle) { return TPLXDrvGetLastError(handle); }

TEST_F(StatusGet, CoreSettlesTheStructureVersion) {
  struct Case {
    const char* name;
    int32_t api;
    uint32_t id, version;
    int32_t answer, lastError;
    uint32_t versionField;  // 0xA5A5A5A5: untouched
  };
  const Case cases[] = {
      {"newer than the row: getter not run", 19, 7, 3, -1, 6, 0xA5A5A5A5u},
      {"older than the row: stamped as asked", 19, 8, 1, 32, 0, 1},
      {"version 0: answers 0, stamped newest", 19, 8, 0, 0, 0, 3},
      {"row's version", 19, 8, 3, 32, 0, 3},
      {"version needs a newer API", 11, 7, 2, -1, 6, 2},
      {"job type version 3 from API 14", 13, 10, 3, -1, 6, 3},
      {"scale never consults its version table", 13, 11, 2, 32, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetApiVersions(c.api, kApiVersionMax);
    SetApiLastError(context_, 0);
    Record record(c.version);
    if (c.versionField == 0xA5A5A5A5u) record.Put(0, 0xA5A5A5A5u);
    EXPECT_EQ(GetStatusItemCore(handle_, context_, c.id, record.data(), c.version), c.answer);
    EXPECT_EQ(LastError(handle_), c.lastError);
    EXPECT_EQ(record.U32(0), c.versionField);
    if (c.versionField == 0xA5A5A5A5u) {
      for (size_t i = 0; i < record.bytes.size(); ++i) ASSERT_EQ(record.bytes[i], kGuard) << i;
    }
  }
}

TEST_F(StatusGet, RowWithoutGetterKeepsTheLastError) {
  SetApiLastError(context_, 42);
  Record record(1);
  EXPECT_EQ(TPLXDrvGetStatus(handle_, 36, record.data(), 1), -1);
  EXPECT_EQ(LastError(handle_), 42);
  // Never-enabled ids stop at the export with last error 2.
  EXPECT_EQ(TPLXDrvGetStatus(handle_, 37, record.data(), 1), -1);
  EXPECT_EQ(LastError(handle_), 2);
  // Unknown ids at the core: last error 100.
  EXPECT_EQ(GetStatusItemCore(handle_, context_, 81, record.data(), 1), -1);
  EXPECT_EQ(LastError(handle_), 100);
}

TEST_F(StatusGet, NullStructureAnswersTheSize) {
  struct Case {
    uint32_t id, version;
    int32_t size;
  };
  for (const Case& c : {Case{2, 1, 32}, Case{10, 1, 392}, Case{10, 2, 408}, Case{10, 3, 484}, Case{16, 2, 412},
                        Case{47, 1, 104}, Case{47, 2, 108}, Case{67, 2, 40}, Case{26, 1, 392}, Case{50, 1, 300},
                        Case{63, 1, 56}, Case{1, 1, 824}, Case{59, 1, 524}, Case{60, 1, 44}, Case{10, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " version " << c.version);
    EXPECT_EQ(TPLXDrvGetStatus(handle_, c.id, nullptr, c.version), c.size);
  }
  // The version minimum of id 28 is tested without a structure too.
  SetApiVersions(13, kApiVersionMax);
  EXPECT_EQ(TPLXDrvGetStatus(handle_, 28, nullptr, 3), -1);
  EXPECT_EQ(LastError(handle_), 6);
}

// Each plain field: the id, its offset and the item it reads.
struct PlainCase {
  uint32_t id;
  size_t offset;
  uint16_t item;
};
constexpr PlainCase kPlainCases[] = {
    {2, 4, 13},    {3, 4, 54},    {4, 4, 53},     {5, 4, 15},    {6, 4, 7},     {9, 4, 12},    {12, 4, 124},
    {12, 8, 125},  {12, 28, 65},  {13, 4, 122},   {13, 8, 123},  {13, 28, 64},  {14, 4, 92},   {14, 28, 56},
    {14, 8, 93},   {20, 4, 121},  {20, 28, 63},   {21, 4, 120},  {21, 28, 62},  {22, 4, 183},  {23, 4, 184},
    {24, 4, 187},  {25, 4, 201},  {27, 4, 173},   {28, 4, 194},  {28, 8, 602},  {29, 4, 215},  {30, 4, 212},
    {31, 4, 211},  {32, 4, 213},  {33, 4, 217},   {35, 4, 144},  {35, 8, 145},  {35, 12, 146}, {35, 16, 147},
    {38, 4, 128},  {45, 4, 383},  {48, 4, 193},   {49, 4, 174},  {51, 4, 511},  {51, 28, 78},  {58, 4, 386},
    {58, 8, 403},  {66, 4, 406},  {68, 4, 690},   {68, 28, 537}, {69, 4, 80},   {70, 4, 81},   {70, 8, 82},
    {72, 4, 393},  {74, 4, 394},  {75, 4, 10358}, {76, 4, 218},  {77, 4, 219},  {78, 4, 220},  {11, 4, 87},
    {11, 8, 89},   {11, 12, 90},  {11, 16, 88},   {11, 28, 55},  {19, 4, 119},  {19, 28, 61},  {257, 4, 129},
    {262, 4, 177}, {262, 8, 178}, {262, 12, 179}, {264, 4, 200}, {264, 28, 68},
};

TEST_F(StatusGet, PlainIdsReadTheirItems) {
  for (const PlainCase& c : kPlainCases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " offset " << c.offset << " item " << c.item);
    const StatusItem* row = GetStatusItem(c.id);
    ASSERT_NE(row, nullptr);
    uint32_t version = row->structureVersion;
    for (ULONG_PTR value : {ULONG_PTR{1}, ULONG_PTR{0}}) {
      SetItemValue(context_, c.item, value);
      ASSERT_EQ(GetItemValue(context_, c.item), value);
      Record record(version);
      ASSERT_EQ(TPLXDrvGetStatus(handle_, c.id, record.data(), version), 32);
      EXPECT_EQ(record.U32(c.offset), value);
    }
  }
}

TEST_F(StatusGet, ComputedValues) {
  Record record(1);
  // Watermark choice: 256 is none, any other entry answers its number + 1.
  for (uint32_t chosen : {256u, 0u, 4u}) {
    SetItemValue(context_, 118, chosen);
    ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_WATERMARKSELECT, record.data(), 1), 32);
    EXPECT_EQ(record.U32(4), chosen == 256 ? 256u : chosen + 1) << chosen;
  }
  // Toner save switched off: 0 at 28 and the kept toner save at 4.
  SetItemValue(context_, 68, 0);
  SetItemValue(context_, 200, 3);
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_TONERSAVE, record.data(), 1), 32);
  EXPECT_EQ(record.U32(4), 3u);
  EXPECT_EQ(record.U32(28), 0u);
  // Index rotation: off, on, on with shift print.
  struct Rotation {
    ULONG_PTR rotation, shift;
    uint32_t state;
  };
  for (const Rotation& r : {Rotation{0, 1, 0}, Rotation{1, 0, 1}, Rotation{1, 1, 2}}) {
    SetItemValue(context_, 197, r.rotation);
    SetItemValue(context_, 195, r.shift);
    ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_INDEXROTATION, record.data(), 1), 32);
    EXPECT_EQ(record.U32(4), r.state);
  }
  // Authentication state as ids 59 and 60 answer it.
  SetItemValue(context_, 10354, 1);
  SetItemValue(context_, 10355, 1);
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_AUTHMODE, record.data(), 1), 44);
  EXPECT_EQ(record.U32(4), 2u);
}

TEST_F(StatusGet, MarginsAreAnsweredInTenthMillimetresOnlyWithTheMarginFunction) {
  SetItemValue(context_, 94, 1);
  SetItemValue(context_, 98, 1200);  // one inch
  SetItemValue(context_, 99, 600);
  for (ULONG_PTR margin : {ULONG_PTR{1}, ULONG_PTR{0}}) {
    SetItemValue(context_, 67, margin);
    Record record(1);
    ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_DUPLEX, record.data(), 1), 32);
    EXPECT_EQ(record.U32(4), 1u);
    EXPECT_EQ(record.U32(8), margin ? 254u : 0u);
    EXPECT_EQ(record.U32(12), margin ? 127u : 0u);
  }
}

TEST_F(StatusGet, ColourAdjustmentsCarryTheirObjectVariants) {
  struct Case {
    uint32_t id;
    uint16_t item;
  };
  for (const Case& c : {Case{39, 134}, Case{40, 138}, Case{41, 139}, Case{42, 140}, Case{46, 163}}) {
    SCOPED_TRACE(c.id);
    const int16_t values[] = {-3, 5, -7, 9};
    SetItemValue(context_, c.item, static_cast<ULONG_PTR>(static_cast<int32_t>(values[0])));
    for (uint32_t kind = 0; kind < 3; ++kind) {
      uint16_t variant = LookUpAdjustItem(context_, c.item, kind);
      if (variant != c.item)
        SetItemValue(context_, variant, static_cast<ULONG_PTR>(static_cast<int32_t>(values[kind + 1])));
    }
    Record record(1);
    ASSERT_EQ(TPLXDrvGetStatus(handle_, c.id, record.data(), 1), 32);
    EXPECT_EQ(record.I16(8), static_cast<int16_t>(GetItemValue(context_, c.item)));
    for (uint32_t kind = 0; kind < 3; ++kind) {
      uint16_t variant = LookUpAdjustItem(context_, c.item, kind);
      EXPECT_EQ(record.I16(10 + 2 * kind), static_cast<int16_t>(GetItemValue(context_, variant))) << kind;
    }
  }
  // Colour balance: red, green, blue, then their text, line and image variants.
  for (uint16_t colour = 0; colour < 3; ++colour) SetItemValue(context_, 141 + colour, colour + 1);
  Record record(1);
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_COLORBALANCE, record.data(), 1), 32);
  for (uint16_t colour = 0; colour < 3; ++colour) {
    EXPECT_EQ(record.I16(8 + 2 * colour), colour + 1);
    for (uint32_t kind = 0; kind < 3; ++kind) {
      uint16_t variant = LookUpAdjustItem(context_, static_cast<uint16_t>(141 + colour), kind);
      EXPECT_EQ(record.I16(14 + 6 * kind + 2 * colour), static_cast<int16_t>(GetItemValue(context_, variant)));
    }
  }
}

TEST_F(StatusGet, IdsBehindACapabilityFollowItsAnswer) {
  struct Case {
    uint32_t id, caps;
  };
  for (const Case& c : {Case{52, 80}, Case{53, 81}, Case{54, 82}, Case{55, 84}, Case{56, 85}, Case{57, 87},
                        Case{265, 276}, Case{266, 277}, Case{267, 278}, Case{268, 280}, Case{269, 281}}) {
    SCOPED_TRACE(c.id);
    int32_t caps = TPLXDrvGetCaps(handle_, c.caps, nullptr);
    SetApiLastError(context_, 0);
    const StatusItem* row = GetStatusItem(c.id);
    ASSERT_NE(row, nullptr);
    int32_t answer = TPLXDrvGetStatus(handle_, c.id, nullptr, row->structureVersion);
    if (caps == 0 || caps == -1) {
      EXPECT_EQ(answer, -1);
      EXPECT_EQ(LastError(handle_), 100);
    } else {
      EXPECT_GT(answer, 0);
    }
  }
}

TEST_F(StatusGet, NothingIsWrittenBeyondTheAnsweredSize) {
  for (uint32_t id = 1; id <= kStatusLastId; ++id) {
    if (!IsApiItemEnabled(kApiKindStatus, id)) continue;
    const StatusItem* row = GetStatusItem(id);
    ASSERT_NE(row, nullptr) << id;
    for (uint32_t version = 1; version <= row->structureVersion; ++version) {
      SCOPED_TRACE(testing::Message() << "id " << id << " version " << version);
      Record record(version, 2048);
      int32_t answer = TPLXDrvGetStatus(handle_, id, record.data(), version);
      if (answer <= 0) continue;
      ASSERT_LE(answer, 1024);
      for (size_t i = static_cast<size_t>(answer); i < record.bytes.size(); ++i)
        ASSERT_EQ(record.bytes[i], kGuard) << i;
    }
  }
}

TEST(StatusText, LongerThanItsFieldAfterConversionIsNotCopied) {
  standin::TempWorld world;
  standin::SetProfileValue("acp", "932");
  struct Case {
    const char* name;
    std::u16string text;
    size_t field, maxChars;
    bool copied;
  };
  const Case cases[] = {
      {"30 double-byte characters need 60 bytes", std::u16string(30, u'\u3042'), 37, 36, false},
      {"18 double-byte characters fill 36 bytes", std::u16string(18, u'\u3042'), 37, 36, true},
      {"36 single-byte characters fit", std::u16string(36, u'a'), 37, 36, true},
      {"an image path of 300 bytes", std::u16string(300, u'p'), 263, 262, false},
      {"empty", u"", 9, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> record(400, kGuard);
    EXPECT_EQ(PutStatusText(record.data(), 4, c.field, c.text.c_str(), 0, c.maxChars), c.copied);
    if (!c.copied) {
      for (uint8_t byte : record) ASSERT_EQ(byte, kGuard);
    } else {
      size_t length = std::strlen(reinterpret_cast<const char*>(record.data() + 4));
      EXPECT_LT(length, c.field);
      EXPECT_EQ(record[4 + c.field], kGuard);
    }
  }
  // Fewer characters than the field asks for are not copied either.
  std::vector<uint8_t> record(16, kGuard);
  EXPECT_FALSE(PutStatusText(record.data(), 0, 9, u"", 1, 8));
  EXPECT_FALSE(PutStatusText(record.data(), 0, 9, u"123456789", 1, 8));
}

TEST_F(StatusGet, WhatASetWroteReadsBack) {
  constexpr uint32_t kPlainCandidates[] = {0, 1, 2, 3, 4, 5, 7, 9, 15, 20, 100, 255, 300};
  constexpr int16_t kAdjustCandidates[] = {-20, -5, 0, 3, 10, 20};
  int plainSets = 0;
  int adjustSets = 0;
  for (uint32_t id = 1; id <= kStatusLastId; ++id) {
    const StatusItem* row = GetStatusItem(id);
    if (row == nullptr || row->getHandler == nullptr) continue;
    bool plain = row->setHandler == SetPlainStatusValue;
    bool adjust = row->setHandler == SetColourAdjustStatus;
    if (!plain && !adjust) continue;
    uint32_t version = row->structureVersion;
    size_t count = plain ? std::size(kPlainCandidates) : std::size(kAdjustCandidates);
    // A colour adjustment's value is the whole page's while one setting
    // stands for the page; the adjustment mode set among the plain ids
    // before may have left it at each object kind's, whose values the
    // record reads elsewhere.
    if (adjust) {
      Record mode(1);
      if (TPLXDrvGetStatus(handle_, STATUS_ADJUSTMODE, mode.data(), 1) >= 0 && mode.U32(4) != 0) {
        mode.Put(4, 0u);
        uint8_t bitmap[64] = {};
        ASSERT_EQ(TPLXDrvSetStatus(handle_, STATUS_ADJUSTMODE, mode.data(), bitmap, 0), 0);
      }
    }
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(testing::Message() << "id " << id << " candidate " << i);
      // Start from what the item holds now, so that switches and other
      // fields of the structure stay as they are.
      Record record(version);
      if (TPLXDrvGetStatus(handle_, id, record.data(), version) < 0) break;
      if (plain) {
        record.Put(4, kPlainCandidates[i]);
      } else {
        std::memcpy(record.bytes.data() + 8, &kAdjustCandidates[i], 2);
      }
      std::vector<uint8_t> sent = record.bytes;
      uint8_t bitmap[64] = {};
      if (TPLXDrvSetStatus(handle_, id, record.data(), bitmap, 0) != 0) continue;
      Record back(version);
      ASSERT_GE(TPLXDrvGetStatus(handle_, id, back.data(), version), 0);
      if (plain) {
        EXPECT_EQ(back.U32(4), kPlainCandidates[i]);
        ++plainSets;
      } else {
        EXPECT_EQ(back.I16(8), kAdjustCandidates[i]);
        ++adjustSets;
      }
    }
  }
  // The sample printer takes values of both families.
  EXPECT_GT(plainSets, 0);
  EXPECT_GT(adjustSets, 0);
}

}  // namespace
