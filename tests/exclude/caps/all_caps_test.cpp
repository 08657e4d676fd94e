// The all-capabilities record. Groups:
// - Layout: the field table against the record's offsets (each kind, the
//   pair widths, the long name entries, ids without a field).
// - Collect: with a scripted capability call and a full support bitmap,
//   every field holds exactly what its call gave (lists copied, pairs from
//   the buffer, scalars whatever they answered, -1 included); the version
//   stops; a cleared status bit; the dependent capabilities asked only
//   after a non-zero lead; the failing lists and bitmaps, emulations
//   tolerated on sub-model 1 only; an allocation failure at each request
//   in turn keeps nothing and sets last error 100 from version 9.
// - Frame: on the sample the print-area list fails and with it CAPS_ALL
//   (0, last error 100 from version 9, nothing kept); with that list left
//   empty the real calls give a record at the positive address whose
//   fields equal the single calls, the emulations empty on sub-model 1
//   and nothing after status 36 below version 6; CAPS_ALLFREE frees only
//   records handed out and not yet freed.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "exclude/caps/all_caps.h"
#include "exclude/support/api_versions.h"
#include "exclude/caps/caps_frame.h"
#include "context/context.h"
#include "context/model.h"
#include "exclude/frame/exports.h"
#include "standin/core.h"
#include "support/api_handle_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

// ---- Layout.

TEST(AllCapsLayout, FieldsSitWhereTheRecordPutsThem) {
  struct Case {
    uint32_t capsId;
    uint8_t kind;
    uint16_t offset, entriesOffset, entryBytes;
  };
  const Case cases[] = {
      {CAPS_SETTINGSFILE, kAllCapsScalar, 8, 0, 0},
      {CAPS_PAPERSOURCES, kAllCapsList, 12, 16, 4},          // count without padding
      {CAPS_PAPERSOURCENAMES, kAllCapsList, 24, 32, 24},     // padding before the pointer
      {CAPS_PAPERSIZES, kAllCapsList, 144, 152, 8},
      {CAPS_MAXEXTENT, kAllCapsPair, 160, 0, 2},
      {CAPS_MINSCALE, kAllCapsPair, 224, 0, 2},
      {CAPS_MAXEXTENTLONG, kAllCapsPair, 1112, 0, 4},
      {CAPS_MEDIATYPENAMESLONG, kAllCapsList, 1132, 1136, 260},
      {CAPS_ADJUSTOBJECT, kAllCapsScalar, 500, 0, 0},
      {CAPS_COLORMATCHINGMODENAMES, kAllCapsList, 824, 832, 64},
      {144, kAllCapsScalar, 1228, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capsId);
    const AllCapsField* field = FindAllCapsField(c.capsId);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, c.kind);
    EXPECT_EQ(field->offset, c.offset);
    EXPECT_EQ(field->entriesOffset, c.entriesOffset);
    EXPECT_EQ(field->entryBytes, c.entryBytes);
  }
  for (uint32_t id : {0u, 58u, 59u, 68u, 145u, 256u, 283u, 0x30000u, CAPS_ALL})
    EXPECT_EQ(FindAllCapsField(id), nullptr) << id;
  // Every field inside the record, pointers aligned, no two fields overlapping.
  std::vector<bool> used(sizeof(AllCapsRecord), false);
  auto claim = [&](size_t offset, size_t bytes) {
    ASSERT_LE(offset + bytes, sizeof(AllCapsRecord));
    for (size_t i = offset; i < offset + bytes; ++i) {
      EXPECT_FALSE(used[i]) << i;
      used[i] = true;
    }
  };
  claim(0, 8);
  for (const AllCapsField& f : kAllCapsFields) {
    if (f.kind == kAllCapsList) {
      claim(f.offset, 4);
      EXPECT_EQ(f.entriesOffset % 8, 0u) << f.capsId;
      claim(f.entriesOffset, 8);
    } else {
      claim(f.offset, f.kind == kAllCapsPair ? 2u * f.entryBytes : 4u);
    }
  }
}

// ---- A scripted capability call.

struct Script {
  std::map<uint32_t, int32_t> answers;  // scalar answer or list count, by id
  std::map<uint32_t, int32_t> fills;    // a list's second answer when not its count
  std::set<uint32_t> clearedStatus;     // status bits cleared in the bitmap
  int32_t bitmapSize = 64;
  int32_t bitmapFill = 1;               // the bitmap call's answer with a buffer
  std::vector<uint32_t> asked;          // ids asked, in order
};
Script* g_script = nullptr;

// Scalars answer 10 times their id, lists hold 1 + id % 3 entries, each
// byte of entry e of list id is (id + e) & 0xFF, pairs are (id, id + 1).
int32_t DefaultAnswer(uint32_t id) {
  const AllCapsField* field = FindAllCapsField(id);
  if (field != nullptr && field->kind == kAllCapsList) return static_cast<int32_t>(1 + id % 3);
  return static_cast<int32_t>(id * 10);
}

int32_t AnswerOf(uint32_t id) {
  auto it = g_script->answers.find(id);
  return it == g_script->answers.end() ? DefaultAnswer(id) : it->second;
}

int32_t ScriptedCall(uint32_t, uint32_t id, void* buffer) {
  g_script->asked.push_back(id);
  if (id == CAPS_SUPPORT) {
    if (buffer == nullptr) return g_script->bitmapSize;
    auto* bytes = static_cast<uint8_t*>(buffer);
    std::memset(bytes, 0xFF, static_cast<size_t>(g_script->bitmapSize));
    for (uint32_t status : g_script->clearedStatus) {
      if ((status - 1) / 8 < static_cast<uint32_t>(g_script->bitmapSize))
        bytes[(status - 1) / 8] = static_cast<uint8_t>(bytes[(status - 1) / 8] & ~(0x80u >> ((status - 1) % 8)));
    }
    return g_script->bitmapFill;
  }
  const AllCapsField* field = FindAllCapsField(id);
  if (field == nullptr) return 0;
  if (field->kind == kAllCapsPair) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (field->entryBytes == 2) {
      uint16_t pair[2] = {static_cast<uint16_t>(id), static_cast<uint16_t>(id + 1)};
      std::memcpy(bytes, pair, sizeof pair);
    } else {
      int32_t pair[2] = {static_cast<int32_t>(id), static_cast<int32_t>(id + 1)};
      std::memcpy(bytes, pair, sizeof pair);
    }
    return -1;  // the answer of a pair is not looked at
  }
  int32_t answer = AnswerOf(id);
  if (field->kind == kAllCapsList && buffer != nullptr) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (int32_t e = 0; e < answer; ++e)
      std::memset(bytes + static_cast<size_t>(e) * field->entryBytes, static_cast<int>((id + e) & 0xFF),
                  field->entryBytes);
    auto fill = g_script->fills.find(id);
    if (fill != g_script->fills.end()) return fill->second;
  }
  return answer;
}

// Gives the handle's model record a sub-model number for the life of the
// object.
class SubModelScope {
 public:
  SubModelScope(SettingsContext* context, uint64_t subModel)
      : field_(&context->model->fields[kModelSubModel].number), saved_(*field_) {
    *field_ = subModel;
  }
  ~SubModelScope() { *field_ = saved_; }

 private:
  uint64_t* field_;
  uint64_t saved_;
};

class AllCapsCollect : public apihandle::ApiHandleTest {
 protected:
  void SetUp() override {
    ApiHandleTest::SetUp();
    g_script = &script_;
    baseline_ = standin::LiveAllocations();
  }
  void TearDown() override {
    standin::FailAllocationAfter(-1);
    g_script = nullptr;
    ApiHandleTest::TearDown();
  }
  const uint8_t* Collect(int32_t version) {
    SetApiVersions(version, kApiVersionMax);
    script_.asked.clear();
    int32_t answer = CollectAllCapabilities(handle_, ScriptedCall);
    return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(answer)));
  }
  bool Asked(uint32_t id) const {
    for (uint32_t a : script_.asked) {
      if (a == id) return true;
    }
    return false;
  }
  // True when the field holds exactly what its scripted call gave.
  static void ExpectCollected(const uint8_t* record, uint32_t id) {
    SCOPED_TRACE(id);
    const AllCapsField* f = FindAllCapsField(id);
    int32_t value;
    std::memcpy(&value, record + f->offset, 4);
    if (f->kind == kAllCapsScalar) {
      EXPECT_EQ(value, AnswerOf(id));
    } else if (f->kind == kAllCapsPair) {
      uint8_t expected[8] = {};
      ScriptedCall(0, id, expected);
      g_script->asked.pop_back();
      EXPECT_EQ(std::memcmp(record + f->offset, expected, 2u * f->entryBytes), 0);
    } else {
      ASSERT_EQ(value, AnswerOf(id));
      const uint8_t* entries;
      std::memcpy(&entries, record + f->entriesOffset, sizeof entries);
      ASSERT_NE(entries, nullptr);
      for (int32_t e = 0; e < value; ++e)
        for (size_t b = 0; b < f->entryBytes; ++b)
          ASSERT_EQ(entries[static_cast<size_t>(e) * f->entryBytes + b], (id + e) & 0xFF);
    }
  }
  static void ExpectEmpty(const uint8_t* record, uint32_t id) {
    const AllCapsField* f = FindAllCapsField(id);
    size_t end = f->kind == kAllCapsList ? f->entriesOffset + 8u
                                         : f->offset + (f->kind == kAllCapsPair ? 2u * f->entryBytes : 4u);
    for (size_t i = f->offset; i < end; ++i) ASSERT_EQ(record[i], 0) << id << " at " << i;
  }
  void ExpectFailed(int32_t version, const char* why) {
    SCOPED_TRACE(why);
    SetApiLastError(context_, 0);
    EXPECT_EQ(Collect(version), nullptr);
    EXPECT_EQ(GetApiLastError(context_), version >= kApiLastErrorMinVersion ? kApiErrorPrinter : -1);
    EXPECT_EQ(standin::LiveAllocations(), baseline_);
  }

  Script script_;
  size_t baseline_ = 0;
};

TEST_F(AllCapsCollect, EveryFieldHoldsItsCall) {
  script_.answers[CAPS_COLOR] = -1;  // scalars keep -1 too
  script_.answers[CAPS_SCALE] = 0;
  const uint8_t* record = Collect(19);
  ASSERT_NE(record, nullptr);
  const uint8_t* bitmap;
  std::memcpy(&bitmap, record, sizeof bitmap);
  ASSERT_NE(bitmap, nullptr);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(bitmap[i], 0xFF);
  for (const AllCapsField& f : kAllCapsFields) ExpectCollected(record, f.capsId);
  // The bitmap is asked first, size then contents; a list twice.
  ASSERT_GE(script_.asked.size(), 4u);
  EXPECT_EQ(script_.asked[0], CAPS_SUPPORT);
  EXPECT_EQ(script_.asked[1], CAPS_SUPPORT);
  EXPECT_EQ(script_.asked[2], CAPS_SETTINGSFILE);
  EXPECT_EQ(script_.asked[3], CAPS_PAPERSOURCES);
  EXPECT_EQ(script_.asked[4], CAPS_PAPERSOURCES);
  EXPECT_EQ(FreeAllCapabilities(const_cast<uint8_t*>(record)), 1);
  EXPECT_EQ(standin::LiveAllocations(), baseline_);
}

TEST_F(AllCapsCollect, VersionStops) {
  struct Case {
    int32_t version;
    bool from6, from14, from16, from19;
  };
  for (const Case& c : {Case{5, false, false, false, false}, Case{6, true, false, false, false},
                        Case{13, true, false, false, false}, Case{14, true, true, false, false},
                        Case{15, true, true, false, false}, Case{16, true, true, true, false},
                        Case{18, true, true, true, false}, Case{19, true, true, true, true}}) {
    SCOPED_TRACE(c.version);
    script_.bitmapSize = c.version < 6 ? 32 : 64;
    const uint8_t* record = Collect(c.version);
    ASSERT_NE(record, nullptr);
    for (uint32_t id : {1u, 48u, 56u, 57u}) EXPECT_TRUE(Asked(id)) << id;
    for (uint32_t id : {66u, 67u, 60u, 257u, 282u, 126u}) EXPECT_EQ(Asked(id), c.from6) << id;
    for (uint32_t id : {101u, 102u, 103u, 104u, 105u, 106u, 107u}) EXPECT_EQ(Asked(id), c.from14) << id;
    for (uint32_t id : {124u, 125u, 127u}) EXPECT_EQ(Asked(id), c.from16) << id;
    for (uint32_t id : {128u, 131u, 144u, 129u, 130u}) EXPECT_EQ(Asked(id), c.from19) << id;
    for (uint32_t id : {66u, 101u, 124u, 127u, 128u, 130u}) {
      if (!Asked(id)) ExpectEmpty(record, id);
    }
    EXPECT_EQ(FreeAllCapabilities(const_cast<uint8_t*>(record)), 1);
  }
  EXPECT_EQ(standin::LiveAllocations(), baseline_);
}

TEST_F(AllCapsCollect, ClearedStatusBitLeavesItsGroupsEmpty) {
  struct Case {
    uint32_t statusId;
    std::vector<uint32_t> capsIds;
  };
  const Case cases[] = {
      {STATUS_PAPERSIZE, {10, 11, 12, 13, 14, 124, 125}},
      {STATUS_MARK, {23, 56}},  // a status collected in two places
      {STATUS_WATERMARK, {30, 77, 78}},
      {STATUS_JOBTYPE, {18, 83}},
      {STATUS_COLORMATCHINGMODE, {281, 282}},
      {80, {128, 131, 144, 129, 130}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statusId);
    script_.clearedStatus = {c.statusId};
    const uint8_t* record = Collect(19);
    ASSERT_NE(record, nullptr);
    for (uint32_t id : c.capsIds) {
      EXPECT_FALSE(Asked(id)) << id;
      ExpectEmpty(record, id);
    }
    ExpectCollected(record, CAPS_SETTINGSFILE);
    EXPECT_EQ(FreeAllCapabilities(const_cast<uint8_t*>(record)), 1);
  }
}

TEST_F(AllCapsCollect, DependentsFollowTheirLead) {
  struct Case {
    uint32_t lead;
    std::vector<uint32_t> dependents;
  };
  const Case cases[] = {
      {CAPS_SHIFT, {35, 36, 37, 38}},
      {CAPS_CREEPMARGIN, {113, 114, 115, 116}},
      {CAPS_PERFECTBIND, {131, 137, 144, 129, 130}},
      {CAPS_WATERMARK, {32, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lead);
    for (int32_t lead : {0, -1, 7}) {
      script_.answers = {{c.lead, lead}};
      const uint8_t* record = Collect(19);
      ASSERT_NE(record, nullptr);
      for (uint32_t id : c.dependents) {
        EXPECT_EQ(Asked(id), lead != 0) << id;
        if (lead == 0) {
          ExpectEmpty(record, id);
        } else {
          ExpectCollected(record, id);
        }
      }
      EXPECT_EQ(FreeAllCapabilities(const_cast<uint8_t*>(record)), 1);
    }
  }
  // Capability 31 answering 0 skips empty watermark lists; non-zero makes
  // an empty one fail the record.
  for (uint32_t list : {32u, 33u}) {
    script_.answers = {{CAPS_WATERMARK, 0}, {list, 0}};
    const uint8_t* record = Collect(19);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(FreeAllCapabilities(const_cast<uint8_t*>(record)), 1);
    script_.answers = {{CAPS_WATERMARK, 1}, {list, 0}};
    ExpectFailed(19, "empty watermark list");
  }
}

TEST_F(AllCapsCollect, ListsAndBitmapThatFail) {
  // Other lists answering 0 are empty fields, not failures.
  script_.answers = {{CAPS_PAPERSOURCES, 0}, {CAPS_PRESETNAMES, 0}};
  const uint8_t* record = Collect(19);
  ASSERT_NE(record, nullptr);
  ExpectEmpty(record, CAPS_PAPERSOURCES);
  ExpectEmpty(record, CAPS_PRESETNAMES);
  EXPECT_EQ(FreeAllCapabilities(const_cast<uint8_t*>(record)), 1);

  struct Case {
    const char* why;
    int32_t version;
    std::map<uint32_t, int32_t> answers, fills;
    int32_t bitmapSize, bitmapFill;
    uint64_t subModel = 0;
  };
  const Case cases[] = {
      {"negative count", 19, {{CAPS_PAPERSOURCES, -1}}, {}, 64, 1},
      {"negative count of the last list", 19, {{CAPS_BODYPRINTS, -1}}, {}, 64, 1},
      {"second answer 0", 19, {}, {{CAPS_PAPERNAMES, 0}}, 64, 1},
      {"second answer negative", 19, {}, {{CAPS_COLORMATCHINGMODES, -1}}, 64, 1},
      {"second answer above the count", 19, {}, {{CAPS_PAPERS, 99}}, 64, 1},
      {"emulations on sub-model 0", 19, {{CAPS_EMULATIONS, -1}}, {}, 64, 1, 0},
      {"emulations on sub-model 2", 19, {{CAPS_EMULATIONS, -1}}, {}, 64, 1, 2},
      {"another list on sub-model 1", 19, {{CAPS_USERID, 1}, {CAPS_PRINTAREAS, -1}}, {}, 64, 1, 1},
      {"bitmap size 0", 19, {}, {}, 0, 1},
      {"bitmap not filled", 19, {}, {}, 64, 0},
      {"last error kept below version 9", 8, {{CAPS_PAPERSOURCES, -1}}, {}, 64, 1},
  };
  for (const Case& c : cases) {
    script_.answers = c.answers;
    script_.fills = c.fills;
    script_.bitmapSize = c.bitmapSize;
    script_.bitmapFill = c.bitmapFill;
    SubModelScope subModel(context_, c.subModel);
    ExpectFailed(c.version, c.why);
  }
}

TEST_F(AllCapsCollect, EmulationsMayFailOnSubModelOne) {
  SubModelScope subModel(context_, 1);
  script_.answers = {{CAPS_EMULATIONS, -1}};
  const uint8_t* record = Collect(19);
  ASSERT_NE(record, nullptr);
  ExpectEmpty(record, CAPS_EMULATIONS);
  ExpectCollected(record, CAPS_USERID);
  EXPECT_EQ(FreeAllCapabilities(const_cast<uint8_t*>(record)), 1);
}

TEST_F(AllCapsCollect, EachFailedAllocationKeepsNothing) {
  uint64_t before = standin::AllocationCount();
  const uint8_t* record = Collect(19);
  uint64_t requests = standin::AllocationCount() - before;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(FreeAllCapabilities(const_cast<uint8_t*>(record)), 1);
  // The record, the bitmap copy and a non-empty array for every list.
  ASSERT_GE(requests, 2u + kAllCapsListCount);
  for (uint64_t i = 0; i < requests; ++i) {
    SCOPED_TRACE(i);
    SetApiLastError(context_, 0);
    standin::FailAllocationAfter(static_cast<int>(i));
    EXPECT_EQ(Collect(19), nullptr);
    standin::FailAllocationAfter(-1);
    // The record's own allocation fails before anything else is touched.
    EXPECT_EQ(GetApiLastError(context_), i == 0 ? 0 : kApiErrorPrinter);
    EXPECT_EQ(standin::LiveAllocations(), baseline_);
  }
}

// ---- Through the request frame.

using AllCapsFrame = apihandle::ApiHandleTest;

// The real capability calls, but with the print areas (47) of the sample
// description, which has no xdmExtPrintArea and so fails its list, left
// empty.
int32_t WithoutPrintAreas(uint32_t handle, uint32_t capsId, void* buffer) {
  if (capsId == CAPS_PRINTAREAS) return 0;
  return TPLXDrvGetCaps(handle, capsId, buffer);
}

TEST_F(AllCapsFrame, SampleWithoutPrintAreasFailsTheRecord) {
  size_t baseline = standin::LiveAllocations();
  for (int32_t version : {5, 8, 9, 19}) {
    SCOPED_TRACE(version);
    SetApiVersions(version, kApiVersionMax);
    SetApiLastError(context_, 0);
    EXPECT_EQ(GetApiCaps(handle_, context_, CAPS_PRINTAREAS, nullptr), -1);
    EXPECT_EQ(GetApiCaps(handle_, context_, CAPS_ALL, nullptr), 0);
    EXPECT_EQ(GetApiLastError(context_), version >= kApiLastErrorMinVersion ? kApiErrorPrinter : -1);
    EXPECT_EQ(standin::LiveAllocations(), baseline);
  }
  // With no status id in the limits the record holds the empty bitmap.
  SetApiVersions(0, kApiVersionMax);
  int32_t answer = GetApiCaps(handle_, context_, CAPS_ALL, nullptr);
  ASSERT_GT(answer, 0);
  EXPECT_EQ(GetApiCaps(handle_, context_, CAPS_ALLFREE, reinterpret_cast<void*>(static_cast<uintptr_t>(answer))), 1);
  EXPECT_EQ(GetApiCaps(0, context_, CAPS_ALL, nullptr), -1);
  EXPECT_EQ(GetApiCaps(0, context_, CAPS_ALLFREE, nullptr), -1);
}

TEST_F(AllCapsFrame, RecordHoldsWhatTheSingleCallsAnswer) {
  size_t baseline = standin::LiveAllocations();
  for (int32_t version : {5, 6, 10, 16, 19}) {
    SCOPED_TRACE(version);
    SetApiVersions(version, kApiVersionMax);
    SetApiLastError(context_, 0);
    int32_t answer = CollectAllCapabilities(handle_, WithoutPrintAreas);
    ASSERT_GT(answer, 0);
    auto* record = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(answer));
    const uint8_t* bitmap;
    std::memcpy(&bitmap, record, sizeof bitmap);
    int32_t size = GetCapsSupportBitmap(nullptr);
    std::vector<uint8_t> expected(static_cast<size_t>(size));
    GetCapsSupportBitmap(expected.data());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(std::memcmp(bitmap, expected.data(), expected.size()), 0);
    // The sample is sub-model 1: the emulations stay empty, last error 3.
    uint32_t emulations;
    std::memcpy(&emulations, record + FindAllCapsField(CAPS_EMULATIONS)->offset, 4);
    EXPECT_EQ(emulations, 0u);
    EXPECT_EQ(GetApiLastError(context_), version >= kApiLastErrorMinVersion ? 3 : -1);
    // What the record holds is what the single call answers; below
    // version 6 nothing after the group of status 36.
    for (const AllCapsField& f : kAllCapsFields) {
      int32_t held;
      std::memcpy(&held, record + f.offset, 4);
      if (version < 6 && f.offset > FindAllCapsField(CAPS_APIFUNCTION4)->offset) {
        EXPECT_EQ(held, 0) << f.capsId;
        continue;
      }
      if (held == 0 || f.kind == kAllCapsPair) continue;
      EXPECT_EQ(held, GetApiCaps(handle_, context_, f.capsId, nullptr)) << f.capsId;
    }
    EXPECT_EQ(GetApiCaps(handle_, context_, CAPS_ALLFREE, record), 1);
  }
  EXPECT_EQ(standin::LiveAllocations(), baseline);
}

TEST_F(AllCapsFrame, FreeTakesOnlyRecordsHandedOut) {
  SetApiVersions(19, kApiVersionMax);
  size_t baseline = standin::LiveAllocations();
  int32_t answer = CollectAllCapabilities(handle_, WithoutPrintAreas);
  ASSERT_GT(answer, 0);
  auto* record = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(answer));
  int onStack = 0;
  struct Case {
    const char* name;
    void* value;
    int32_t answer;
  };
  const Case cases[] = {
      {"null", nullptr, 1},
      {"never issued", reinterpret_cast<void*>(uintptr_t{0x1234}), -1},
      {"stack address", &onStack, -1},
      {"inside the record", record + 8, -1},
      {"the record", record, 1},
      {"the record again", record, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetApiCaps(handle_, context_, CAPS_ALLFREE, c.value), c.answer) << c.name;
    if (c.answer == -1 && c.value != record) {
      EXPECT_GT(standin::LiveAllocations(), baseline) << c.name;
    }
  }
  EXPECT_EQ(onStack, 0);
  EXPECT_EQ(standin::LiveAllocations(), baseline);
}

}  // namespace
