// The watermark status handlers through TPLXDrvSetStatus. Groups:
// - Definition: a text stamp becomes the working entry of the settings
//   file while the live settings keep only the two stamp texts cleared; a
//   face that is not installed (8) or a control byte in the text (11)
//   leaves the settings file byte for byte; an angle needs the centre or
//   the repeated position; a version-3 text stamp printed on two planes
//   has its colour cleared in the caller's structure.
// - Choice: a stored entry by its number + 1, the working entry only once
//   it exists, the switch off alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/settings_lists.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "exclude/status/status_fields.h"
#include "support/job_status_fixture.h"
#include "exclude/support/tplx_api.h"

namespace {

using jobstatus::Record;

constexpr uint16_t kItemWmChar = 950;
constexpr uint16_t kItemWmImage = 951;
constexpr uint16_t kItemWmAngle = 965;

// A text stamp of version 2 that every test accepts.
Record TextStamp(const std::string& text = "DRAFT", const std::string& font = "Standin Sans") {
  Record record(2, 412);
  record.Put(4, 1);    // text
  record.Put(8, 0);    // centre
  record.Put(28, 1);   // red
  record.Put(32, 50);  // density
  record.Put(36, 72);  // point
  std::memcpy(record.bytes.data() + 44, text.data(), text.size() < 33 ? text.size() : 33);
  std::memcpy(record.bytes.data() + 77, font.c_str(), font.size() + 1);
  return record;
}

class StatusWatermark : public jobstatus::JobStatusTest {
 protected:
  void SetUp() override {
    JobStatusTest::SetUp();
    if (HasFatalFailure()) return;
    SetItemValue(context_, kItemWmKind, 2);
    SetItemValue(context_, kItemWmAngle, 7);
    SetText(kItemWmChar, u"LIVE");
  }
};

TEST_F(StatusWatermark, DefinitionBecomesTheWorkingEntry) {
  Record record = TextStamp();
  record.Put(40, 45);
  int stamps = ReadStampCount(context_);
  ASSERT_EQ(Set(STATUS_WATERMARK, record), 0);
  // The working entry is not one of the counted stored entries.
  EXPECT_EQ(ReadStampCount(context_), stamps);
  std::string file = jobstatus::ReadHostFile(settingsFile_);
  EXPECT_NE(file.find("DRAFT"), std::string::npos);
  // The live settings: the texts cleared, nothing else taken over.
  EXPECT_EQ(GetItemValue(context_, kItemWmKind), 2u);
  EXPECT_EQ(GetItemValue(context_, kItemWmAngle), 7u);
  EXPECT_EQ(Text(kItemWmChar), "");
  EXPECT_EQ(Text(kItemWmImage), "");
  // Read back through the get side.
  Record answer(2, 412);
  ASSERT_EQ(TPLXDrvGetStatus(handle_, STATUS_WATERMARK, answer.data(), 2), 412);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.bytes.data() + 44)), "DRAFT");
  EXPECT_EQ(answer.U32(40), 45u);
}

TEST_F(StatusWatermark, RefusalsLeaveTheSettingsFile) {
  Record first = TextStamp();
  ASSERT_EQ(Set(STATUS_WATERMARK, first), 0);
  struct Case {
    const char* name;
    std::string text, font;
    int32_t error;
  };
  const Case cases[] = {
      {"face not installed", "DRAFT", "No Such Face", kApiErrorFontMissing},
      {"line break and PJL line", "A\r\n@PJL SET X = Y", "Standin Sans", kApiErrorBadChar},
      {"tab", "A\tB", "Standin Sans", kApiErrorBadChar},
      {"DEL", "A\x7F" "B", "Standin Sans", kApiErrorBadChar},
      {"empty text", "", "Standin Sans", kApiErrorSetFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = jobstatus::ReadHostFile(settingsFile_);
    Record record = TextStamp(c.text, c.font);
    EXPECT_EQ(Set(STATUS_WATERMARK, record), -1);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(jobstatus::ReadHostFile(settingsFile_), before);
    EXPECT_EQ(Text(kItemWmChar), "");
  }
  Record clean = TextStamp("A@PJL SET X = Y");
  EXPECT_EQ(Set(STATUS_WATERMARK, clean), 0);
}

TEST_F(StatusWatermark, AngleNeedsTheCentreOrTheRepeatedPosition) {
  struct Case {
    uint32_t position;
    uint32_t angle;
    int32_t result;
  };
  for (const Case& c : {Case{1, 30, -1}, Case{0, 30, 0}, Case{64, 30, 0}, Case{1, 0, 0}, Case{0, 360, -1}}) {
    SCOPED_TRACE(c.position);
    SCOPED_TRACE(c.angle);
    Record record = TextStamp();
    record.Put(8, c.position);
    record.Put(40, c.angle);
    EXPECT_EQ(Set(STATUS_WATERMARK, record), c.result);
  }
}

TEST_F(StatusWatermark, TwoPlaneTextStampHasItsColourCleared) {
  // A version-3 text stamp whose colour is no basic colour: refused while
  // two-plane printing is not offered for text stamps.
  Record record = TextStamp();
  record.bytes.resize(420);
  record.Put(0, 3);
  record.Put(28, 9);
  record.Put(412, 1);
  EXPECT_EQ(Set(STATUS_WATERMARK, record), -1);
  EXPECT_EQ(record.U32(28), 9u);
  // The text stamp dialog's two-plane control (bound to a rule group that
  // does not hold) offers it: the colour is cleared in the caller's
  // structure and the stamp accepted.
  DialogTable* original = context_->dialogs;
  std::vector<DialogRecord> rows;
  if (original != nullptr) rows.assign(original->rows, original->rows + original->count);
  ControlRecord control{};
  control.controlId = 2878;
  control.nameKey = kItemUserCode;
  // The sample's own text stamp dialog, when it has one, takes the control.
  DialogRecord* stampDialog = nullptr;
  for (DialogRecord& row : rows) {
    if (row.dialogId == 1022) stampDialog = &row;
  }
  if (stampDialog == nullptr) {
    rows.push_back(DialogRecord{});
    stampDialog = &rows.back();
    stampDialog->dialogId = 1022;
  }
  stampDialog->controls = &control;
  stampDialog->controlCount = 1;
  DialogTable table = {static_cast<uint16_t>(rows.size()), rows.data()};
  context_->dialogs = &table;
  EXPECT_EQ(Set(STATUS_WATERMARK, record), 0);
  EXPECT_EQ(record.U32(28), 0u);
  record.Put(412, 2);
  EXPECT_EQ(Set(STATUS_WATERMARK, record), -1);
  context_->dialogs = original;
}

TEST_F(StatusWatermark, ChoiceOfAStoredOrTheWorkingEntry) {
  Record choice(1, 32);
  choice.Put(28, 1);
  // No working entry yet.
  choice.Put(4, 256);
  EXPECT_EQ(Set(STATUS_WATERMARKSELECT, choice), -1);
  for (int n = 0; n < 3; ++n) SaveStampEntry(context_, n);
  choice.Put(4, 3);
  ASSERT_EQ(Set(STATUS_WATERMARKSELECT, choice), 0);
  EXPECT_EQ(GetItemValue(context_, kItemWmId), 2u);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), 1u);
  choice.Put(4, 9);
  EXPECT_EQ(Set(STATUS_WATERMARKSELECT, choice), -1);
  Record definition = TextStamp();
  ASSERT_EQ(Set(STATUS_WATERMARK, definition), 0);
  choice.Put(4, 256);
  EXPECT_EQ(Set(STATUS_WATERMARKSELECT, choice), 0);
  EXPECT_EQ(GetItemValue(context_, kItemWmId), 256u);
  // The switch off alone, whatever the value.
  choice.Put(4, 9);
  choice.Put(28, 0);
  EXPECT_EQ(Set(STATUS_WATERMARKSELECT, choice), 0);
  EXPECT_EQ(GetItemValue(context_, kItemFuncSelectWaterMark), 0u);
  EXPECT_EQ(GetItemValue(context_, kItemWmId), 256u);
}

}  // namespace
