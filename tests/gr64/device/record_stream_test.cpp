// The record stream: how records are placed in chunks and leave as 0xF5
// blocks (the exact-fit rule, whole chunk units, empty chunks as blocks of
// length 0, the 1 MB rule tested only when a chunk is needed), the output
// cut into writes of at most 4,096 bytes with the first failure marking
// the PDEV, text blocks (none when the fill's length is not the measured
// one), page 1 of a batch merge, and the rollback mark
// that takes a record back or fails the job when part of it has left.
// Everything written is read back with the inspector's decoder.
#include "gr64/device/record_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gr64/device/pdev.h"
#include "gr64/pjl/pjl_expand.h"
#include "support/record_capture.h"

namespace {

using records::BlockLengths;
using records::Decode;
using records::StreamPdev;

// A record of n bytes (n a multiple of 4, at least 60) the decoder reads
// whole: an 8-bit image of one row of n - 56 pixels without palette.
void ReserveFiller(RecordStream* stream, uint32_t n) {
  BYTE* record = ReserveRecord(stream, n);
  ASSERT_NE(record, nullptr) << n;
  std::memset(record, 0, n);
  record[0] = 0x20;
  record[2] = 0x22;
  uint32_t width = n - 56;
  uint32_t rows = 1;
  std::memcpy(record + 4, &n, 4);
  std::memcpy(record + 32, &width, 4);
  std::memcpy(record + 36, &rows, 4);
}

// A 4-byte record: raster operation SRCCOPY.
void ReserveSmall(RecordStream* stream) {
  BYTE* record = ReserveRecord(stream, 4);
  ASSERT_NE(record, nullptr);
  const BYTE rop[4] = {0x31, 0xCC, 0, 0};
  std::memcpy(record, rop, 4);
}

struct StreamCase {
  const char* name;
  std::vector<uint32_t> records;  // sizes; 4 is a small record, others fillers
  std::vector<uint64_t> blocks;   // 0xF5 payload lengths after the flush
};

TEST(RecordStream, RecordsLeaveAsBlocksOfTheirChunks) {
  const StreamCase cases[] = {
      {"100 bytes of records", {4, 4, 4, 4, 4, 80}, {100}},
      {"a record larger than the first chunk", {20000}, {0, 20000}},
      {"a record that would reach the chunk's end", {10240}, {0, 10240}},
      {"a record that would exactly fill what is left", {10236, 4}, {10236, 4}},
      {"two records that leave a byte free", {10232, 4}, {10236}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    StreamPdev p;
    for (uint32_t size : c.records) {
      if (size == 4) {
        ReserveSmall(p.stream());
      } else {
        ReserveFiller(p.stream(), size);
      }
    }
    EXPECT_EQ(FlushRecordStream(p.stream()), 1);
    tplxstream::DecodedStream decoded = Decode(p.capture().bytes);
    EXPECT_EQ(BlockLengths(decoded, kBlockRecords), c.blocks);
    EXPECT_EQ(decoded.errors, 0u);
    EXPECT_EQ(records::RecordIssues(decoded), 0u);
    EXPECT_EQ(records::Records(decoded).size(), c.records.size());
    EXPECT_EQ(p.stream()->pending, 0u);
    EXPECT_EQ(p.stream()->head->next, nullptr);
  }
}

TEST(RecordStream, ANewChunkHoldsWholeUnits) {
  StreamPdev p;
  ReserveFiller(p.stream(), 10240);
  EXPECT_EQ(p.stream()->current->write, p.stream()->current->end) << "a chunk of 10,240 bytes, filled";
  ReserveFiller(p.stream(), 20000);
  BYTE* data = reinterpret_cast<BYTE*>(p.stream()->current + 1);
  EXPECT_EQ(p.stream()->current->end - data, 20480);
  EXPECT_EQ(p.stream()->records, 2u);
  EXPECT_EQ(p.stream()->pending, 30240u);
}

TEST(RecordStream, MoreThanOneMegabytePendingIsSentWhenAChunkIsNeeded) {
  StreamPdev p;
  constexpr uint32_t kRecord = 4096;
  constexpr uint32_t kCount = 1200 * 1024 / kRecord;  // 1.2 MB
  size_t sentBeforeEnd = 0;
  for (uint32_t i = 0; i < kCount; ++i) {
    ReserveFiller(p.stream(), kRecord);
    EXPECT_LE(p.stream()->pending, kFlushThreshold + kChunkUnit);
    if (i == kCount - 1) sentBeforeEnd = p.capture().bytes.size();
  }
  EXPECT_GT(sentBeforeEnd, 0u);
  EXPECT_GT(p.stream()->heldPeak, kFlushThreshold) << "the most held is kept across the flush";
  EXPECT_LE(p.stream()->heldPeak, kFlushThreshold + kChunkUnit);
  EXPECT_EQ(FlushRecordStream(p.stream()), 1);
  for (DWORD write : p.capture().writes) EXPECT_LE(write, kOutputPiece);
  tplxstream::DecodedStream decoded = Decode(p.capture().bytes);
  EXPECT_EQ(decoded.errors, 0u);
  EXPECT_EQ(records::Records(decoded).size(), kCount);
  uint64_t sum = 0;
  for (uint64_t length : BlockLengths(decoded, kBlockRecords)) sum += length;
  EXPECT_EQ(sum, uint64_t{kCount} * kRecord);
  // The flush made for the reservation left the first chunk empty behind
  // the new one.
  std::vector<uint64_t> blocks = BlockLengths(decoded, kBlockRecords);
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), 0u), blocks.end());
}

// Measures or fills a text of `length` bytes of 'a'.
template <uint32_t length>
int ExpandLetters(SettingsContext* /*context*/, uint32_t size, BYTE* buffer, uint32_t* written) {
  if (buffer != nullptr) {
    if (size < length) return -1;
    std::memset(buffer, 'a', length);
  }
  *written = length;
  return 0;
}

int ExpandFailing(SettingsContext*, uint32_t, BYTE*, uint32_t*) { return -1; }

// Measures 8 bytes and fills 4: a text that changed between the passes.
int ExpandShrinking(SettingsContext* /*context*/, uint32_t /*size*/, BYTE* buffer, uint32_t* written) {
  if (buffer != nullptr) std::memset(buffer, 'a', 4);
  *written = buffer != nullptr ? 4 : 8;
  return 0;
}

TEST(RecordOutput, WritesAreCutAndTheFirstFailureMarksThePdev) {
  {
    SCOPED_TRACE("a text block of 4,992 bytes");
    StreamPdev p;
    EXPECT_EQ(WriteTextBlock(p.stream(), nullptr, kBlockJobStart, ExpandLetters<4992>), 1);
    EXPECT_EQ(p.capture().writes, (std::vector<DWORD>{4096, 904}));
    EXPECT_EQ(BlockLengths(Decode(p.capture().bytes), kBlockJobStart), (std::vector<uint64_t>{4992}));
  }
  {
    SCOPED_TRACE("a short write");
    StreamPdev p;
    p.capture().shortWrite = 1;
    EXPECT_EQ(WriteTextBlock(p.stream(), nullptr, kBlockPageEnd, ExpandLetters<4992>), 0);
    EXPECT_NE(p.pdev()->flags & kPdevOutputFailed, 0u);
    EXPECT_EQ(p.capture().writes.size(), 2u);
  }
  {
    SCOPED_TRACE("a refused write");
    StreamPdev p;
    p.capture().failWrite = 0;
    ReserveSmall(p.stream());
    EXPECT_EQ(FlushRecordStream(p.stream()), 0);
    EXPECT_NE(p.pdev()->flags & kPdevOutputFailed, 0u);
    EXPECT_EQ(p.stream()->pending, 0u) << "a failed flush still resets the stream";
  }
  {
    SCOPED_TRACE("a failing expander writes nothing");
    StreamPdev p;
    EXPECT_EQ(WriteTextBlock(p.stream(), nullptr, kBlockPageStart, ExpandFailing), 0);
    EXPECT_TRUE(p.capture().writes.empty());
    EXPECT_EQ(p.pdev()->flags & kPdevOutputFailed, 0u);
  }
  {
    SCOPED_TRACE("a fill of another length than measured writes nothing");
    StreamPdev p;
    EXPECT_EQ(WriteTextBlock(p.stream(), nullptr, kBlockPageEnd, ExpandShrinking), 0);
    EXPECT_TRUE(p.capture().writes.empty());
  }
  {
    SCOPED_TRACE("nothing bound");
    StreamPdev p;
    p.Unbind();
    ReserveFiller(p.stream(), 20000);
    EXPECT_EQ(FlushRecordStream(p.stream()), 1);
    EXPECT_EQ(WriteTextBlock(p.stream(), nullptr, kBlockJobStart, ExpandLetters<4992>), 1);
    EXPECT_TRUE(p.capture().writes.empty());
    EXPECT_EQ(p.pdev()->flags & kPdevOutputFailed, 0u);
  }
}

TEST(RecordOutput, PageBlocksAndTheFirstPageOfABatchMerge) {
  StreamPdev p;
  EXPECT_EQ(WriteJobHeaderBlock(p.stream(), nullptr), 1);
  EXPECT_EQ(WritePageStartBlock(p.stream(), nullptr), 1);
  p.pdev()->batchMergeMode = 1;
  p.pdev()->pageCount = 1;
  ReserveSmall(p.stream());
  EXPECT_EQ(FlushRecordStream(p.stream()), 1);
  EXPECT_EQ(WritePageEndBlock(p.stream(), nullptr), 1);
  p.pdev()->pageCount = 2;
  ReserveSmall(p.stream());
  EXPECT_EQ(FlushRecordStream(p.stream()), 1);
  tplxstream::DecodedStream decoded = Decode(p.capture().bytes);
  std::vector<uint8_t> types;
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind == tplxstream::EntryKind::kBlock) types.push_back(e.code);
  }
  EXPECT_EQ(types, (std::vector<uint8_t>{kBlockJobStart, kBlockPageStart, kBlockPageMark, kBlockPageEnd,
                                         kBlockRecords}));
}

TEST(RecordMark, RollingBackTakesTheStreamBackOrFailsTheJob) {
  {
    SCOPED_TRACE("pieces in further chunks");
    StreamPdev p;
    ReserveSmall(p.stream());
    RecordMark mark = MarkRecordStream(p.stream());
    ReserveFiller(p.stream(), 9000);
    ReserveFiller(p.stream(), 30000);
    EXPECT_EQ(RollBackRecordStream(p.stream(), mark), 1);
    EXPECT_EQ(p.stream()->pending, 4u);
    EXPECT_EQ(p.stream()->records, 1u);
    EXPECT_EQ(p.stream()->head->next, nullptr);
    ReserveSmall(p.stream());
    EXPECT_EQ(FlushRecordStream(p.stream()), 1);
    EXPECT_EQ(BlockLengths(Decode(p.capture().bytes), kBlockRecords), (std::vector<uint64_t>{8}));
    EXPECT_EQ(p.pdev()->flags & kPdevOutputFailed, 0u);
  }
  {
    SCOPED_TRACE("a flush between the pieces");
    StreamPdev p;
    RecordMark mark = MarkRecordStream(p.stream());
    for (int i = 0; i < 120; ++i) ReserveFiller(p.stream(), 10000);
    ASSERT_FALSE(p.capture().bytes.empty());
    EXPECT_EQ(RollBackRecordStream(p.stream(), mark), 0);
    EXPECT_NE(p.pdev()->flags & kPdevOutputFailed, 0u);
    EXPECT_EQ(p.stream()->pending, 0u);
  }
  {
    SCOPED_TRACE("a flush that discarded page 1 of a batch merge");
    StreamPdev p;
    p.pdev()->batchMergeMode = 1;
    p.pdev()->pageCount = 1;
    RecordMark mark = MarkRecordStream(p.stream());
    for (int i = 0; i < 120; ++i) ReserveFiller(p.stream(), 10000);
    EXPECT_EQ(RollBackRecordStream(p.stream(), mark), 1);
    EXPECT_EQ(p.pdev()->flags & kPdevOutputFailed, 0u);
    EXPECT_TRUE(p.capture().bytes.empty());
  }
}

}  // namespace
