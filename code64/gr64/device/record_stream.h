// The record stream of a PDEV and the blocks of the print stream: drawing
// records are reserved in a chain of chunks and leave as record-data blocks
// (0xF5) at page end or when more than 1 MB is pending; the command-group
// texts leave as text blocks of their own. Every byte reaches the output in
// writes of at most 4,096 bytes, and the first failed write marks the PDEV
// so that the rest of the job fails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

struct SettingsContext;
struct TplxPdev;

// Block types of the print stream.
constexpr uint8_t kBlockPageMark = 0xF0;
constexpr uint8_t kBlockPageEnd = 0xF1;
constexpr uint8_t kBlockJobStart = 0xF3;
constexpr uint8_t kBlockPageStart = 0xF4;
constexpr uint8_t kBlockRecords = 0xF5;
constexpr uint8_t kBlockSettings = 0xF7;
// A block's header: type, three zero bytes, payload length (32-bit).
constexpr uint32_t kBlockHeaderSize = 8;

// Data bytes of the embedded first chunk, and the unit further chunks are
// sized in.
constexpr uint32_t kChunkUnit = 10240;
// Pending bytes above which a reservation that needs a new chunk first
// sends what is pending.
constexpr uint32_t kFlushThreshold = 0x100000;
// The largest single write to the output.
constexpr uint32_t kOutputPiece = 4096;

// The output module's (or a filter's) write entry.
using OutputWriteEntry = BOOL(WINAPI*)(HANDLE output, LPVOID bytes, DWORD count, LPDWORD written);

// A chunk of records: its header, then its data bytes. A lent chunk holds
// no bytes of its own: its data are `lentSize` bytes of the caller's, rows
// of `lentRow` bytes each from `lent` on, one every `lentStep` bytes (a
// negative step for rows that run bottom-up in memory), and it has no room
// for more.
struct RecordChunk {
  RecordChunk* next;
  BYTE* write;  // the next free byte
  BYTE* end;    // one past the last data byte
  const BYTE* lent;
  uint32_t lentSize;
  uint32_t lentRow;
  ptrdiff_t lentStep;
};

// The embedded first chunk with its data.
struct FirstRecordChunk {
  RecordChunk header;
  BYTE data[kChunkUnit];
};

// A point of the stream that a record reserved in several pieces (or
// trimmed afterwards) can be taken back to.
struct RecordMark {
  RecordChunk* chunk;  // the current chunk when the mark was taken
  BYTE* write;         // its write position then
  uint32_t pending;
  uint32_t records;
  uint32_t flushes;  // the stream's flush count then
  uint32_t sends;    // the stream's count of flushes that sent records
};

struct RecordStream {
  TplxPdev* pdev;
  FirstRecordChunk first;
  RecordChunk* head;
  RecordChunk* current;
  // The first chunk not yet written: the chunks before it left early (see
  // SendFullChunks), the others leave with the next flush.
  RecordChunk* unsent;
  uint32_t pending;  // bytes reserved since the last reset
  uint32_t records;  // reservations since the last reset
  HMODULE outputModule;
  HANDLE output;
  OutputWriteEntry write;
  // Flushes made since the PDEV was created, and those of them that sent
  // records (the others discarded page 1 of a batch merge); a mark taken
  // before a flush that sent records can no longer be rolled back to.
  uint32_t flushes;
  uint32_t sends;
  // The most bytes of records held at once since the PDEV was created
  // (the pending count at its highest), which the flush threshold bounds
  // by 1 MB and one record's chunk.
  uint32_t heldPeak;
  // The largest chunk given up since (its data bytes), kept for the next
  // chunk that fits in it: a raster page's images go out in chunks of up
  // to 1 MB each, which would otherwise be allocated anew for every one.
  RecordChunk* spare;
  size_t spareSize;
};

// Head and current := the first chunk, emptied; pending bytes and record
// count := 0. Chunks after the first are not freed.
void ResetRecordStream(RecordStream* stream);
// n bytes for one record in the current chunk, or in a new chunk when the
// record would not leave a byte free behind it (sending what is pending
// first when it is more than 1 MB); null when that flush fails or the
// pool is exhausted.
BYTE* ReserveRecord(RecordStream* stream, uint32_t n);
// True when n bytes the caller holds can be lent to the stream as a chunk
// of their own (LendRecord) with the same blocks as ReserveRecord and a
// copy would give: the current chunk has no room for them (so they would
// open a new chunk of whole 10,240-byte units), and the next record, of
// `following` bytes, would not fit in what those units leave behind them.
bool CanLendRecord(const RecordStream* stream, uint32_t n, uint32_t following);
// Adds `rows` rows of `rowBytes` bytes, the first at `first` and each next
// one `step` bytes further (negative: rows that run bottom-up in memory),
// as one record in a lent chunk of their own, without copying them
// (sending what is pending first when it is more than 1 MB, as
// ReserveRecord does). The rows must stay as they are until SendFullChunks
// has sent them or the chunk is freed. 0 when that flush fails or the pool
// is exhausted.
int LendRecord(RecordStream* stream, const BYTE* first, ptrdiff_t step, uint32_t rowBytes, uint32_t rows);
// Writes now, as their 0xF5 blocks, the chunks before the current one that
// have not left yet: no record can go into them any more, so their blocks
// are final. Nothing is written on page 1 of a batch merge. On a failed
// write the pending records are dropped (the output is marked failed);
// the write's result.
int SendFullChunks(RecordStream* stream);
// Moves the current chunk's write position back to `end` rounded up to a
// multiple of 4; the pending count keeps the reserved size.
void AlignRecordEnd(RecordStream* stream, BYTE* end);
// Sends the pending records (nothing when none is pending: 1), then frees
// the chunks and resets the stream, also when the write failed; the
// write's result.
int FlushRecordStream(RecordStream* stream);
// One 0xF5 block per chunk from the first unsent one along the chain (an
// empty chunk gives a block of length 0); in batch-merge mode on page 1
// nothing is sent. 0 at the first failed write.
int WriteRecordChunks(RecordStream* stream);
// Gives up every chunk after the embedded first one: the largest is kept
// as the spare, the others (and every lent chunk) are freed.
void FreeRecordChunks(RecordStream* stream);
// Writes n bytes to the output in pieces of at most 4,096 bytes; with
// nothing bound they are dropped. A failed or short write sets the PDEV's
// output-failed flag and answers 0.
int WriteOutput(RecordStream* stream, const BYTE* bytes, uint32_t n);

// Takes a mark at the stream's current end.
RecordMark MarkRecordStream(const RecordStream* stream);
// Takes the stream back to the mark: the chunks opened since are freed and
// the pending bytes and record count are those of the mark; 1. When a
// flush (or SendFullChunks) has sent records since the mark, the part already sent cannot be
// taken back: the output is marked failed (so that the job fails rather
// than sending a broken record) and the answer is 0.
int RollBackRecordStream(RecordStream* stream, const RecordMark& mark);

// Reserves a record of `size` bytes, zero-filled, with its opcode in its
// first byte; null when it cannot be reserved.
BYTE* ReserveZeroed(RecordStream* stream, uint8_t opcode, uint32_t size);
// Stores a rectangle in a record as four 32-bit fields (left, top, right,
// bottom) from `offset` on.
void PutRect(BYTE* record, size_t offset, const RECTL* rect);

// Writes the 8-byte header of a block of `type` whose payload of `length`
// bytes the caller writes next; WriteOutput's answer.
int WriteBlockHeader(RecordStream* stream, uint8_t type, uint32_t length);

// A measure-or-fill operation of a command group: with no buffer it
// measures the text into `length`; with a buffer of `size` bytes it fills
// it and gives the bytes written. Negative on failure.
using CommandExpander = int (*)(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length);

// A block of `type` whose payload is the expander's text: measured, built
// in a pool buffer of length + 12 bytes and written as 8 + length bytes.
// 0 when the expander fails or fills another length than it measured
// (nothing written), memory runs out or the write fails.
int WriteTextBlock(RecordStream* stream, SettingsContext* context, uint8_t type, CommandExpander expander);
