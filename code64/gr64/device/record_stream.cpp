// The record stream and the blocks of the print stream.
#include "gr64/device/record_stream.h"

#include <cstring>

#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "items/byte_fields.h"

namespace {

// Stores a block header (type, three zero bytes, length) at `at`.
void PutBlockHeader(BYTE* at, uint8_t type, uint32_t length) {
  at[0] = type;
  at[1] = 0;
  at[2] = 0;
  at[3] = 0;
  std::memcpy(at + 4, &length, sizeof length);
}

void EmptyChunk(RecordChunk* chunk, BYTE* data, uint32_t size) {
  chunk->next = nullptr;
  chunk->write = data;
  chunk->end = data + size;
  chunk->lent = nullptr;
  chunk->lentSize = 0;
  chunk->lentRow = 0;
  chunk->lentStep = 0;
}

BYTE* ChunkData(RecordChunk* chunk) { return reinterpret_cast<BYTE*>(chunk + 1); }

// Data start of a chunk: the embedded one keeps its bytes beside its
// header in the stream, the others right behind their header.
BYTE* DataOf(RecordStream* stream, RecordChunk* chunk) {
  return chunk == &stream->first.header ? stream->first.data : ChunkData(chunk);
}

// Chunks given up are kept for reuse, at most kSpareChunks of them, the
// largest first: the stream's spare, and through its `next` link the next
// smaller one. A raster page's band images need two chunks of up to 1 MB
// at a time (what is pending and the one that waits for the flush).
constexpr int kSpareChunks = 2;

// The units of whole chunks a record of n bytes opens, in bytes.
uint64_t ChunkSizeFor(uint32_t n) { return ((uint64_t{n} - 1) / kChunkUnit + 1) * kChunkUnit; }

size_t DataSize(RecordChunk* chunk) { return static_cast<size_t>(chunk->end - ChunkData(chunk)); }

// A new chunk of whole 10,240-byte units for a record of n bytes (the
// smallest spare large enough, if any; the chunk ends after those units
// either way); null when the pool is exhausted.
RecordChunk* NewChunk(RecordStream* stream, uint32_t n) {
  uint64_t size = ChunkSizeFor(n);
  RecordChunk* chunk = nullptr;
  RecordChunk* largest = stream->spare;
  RecordChunk* second = largest != nullptr ? largest->next : nullptr;
  if (second != nullptr && DataSize(second) >= size) {
    chunk = second;
    largest->next = nullptr;
  } else if (largest != nullptr && stream->spareSize >= size) {
    chunk = largest;
    stream->spare = second;
    stream->spareSize = second != nullptr ? DataSize(second) : 0;
  } else {
    chunk = static_cast<RecordChunk*>(PoolAlloc(stream->pdev->pool, sizeof(RecordChunk) + size));
    if (chunk == nullptr) return nullptr;
  }
  EmptyChunk(chunk, ChunkData(chunk), static_cast<uint32_t>(size));
  return chunk;
}

// Keeps a chunk given up among the spares (freeing the smallest when there
// would be more than kSpareChunks).
void KeepSpare(RecordStream* stream, RecordChunk* chunk) {
  size_t size = DataSize(chunk);
  RecordChunk** link = &stream->spare;
  while (*link != nullptr && DataSize(*link) >= size) link = &(*link)->next;
  chunk->next = *link;
  *link = chunk;
  int kept = 0;
  for (RecordChunk** at = &stream->spare; *at != nullptr;) {
    if (++kept > kSpareChunks) {
      RecordChunk* extra = *at;
      *at = extra->next;
      PoolFree(stream->pdev->pool, extra);
    } else {
      at = &(*at)->next;
    }
  }
  stream->spareSize = DataSize(stream->spare);
}

// Gives up the chunks after `last` and ends the chain there.
void FreeChunksAfter(RecordStream* stream, RecordChunk* last) {
  RecordChunk* chunk = last->next;
  while (chunk != nullptr) {
    RecordChunk* next = chunk->next;
    if (chunk->lent != nullptr) {
      PoolFree(stream->pdev->pool, chunk);
    } else {
      KeepSpare(stream, chunk);
    }
    chunk = next;
  }
  last->next = nullptr;
}

// Writes the rows of a lent chunk in the same writes as one run of their
// bytes would take: the pieces that lie within a row leave from the row,
// and only those that span two rows are put together first.
int WriteLentRows(RecordStream* stream, const RecordChunk* chunk) {
  if (chunk->lentStep == static_cast<ptrdiff_t>(chunk->lentRow)) {
    return WriteOutput(stream, chunk->lent, chunk->lentSize);
  }
  BYTE piece[kOutputPiece];
  uint32_t held = 0;
  uint32_t rows = chunk->lentRow != 0 ? chunk->lentSize / chunk->lentRow : 0;
  for (uint32_t i = 0; i < rows; ++i) {
    const BYTE* at = chunk->lent + chunk->lentStep * static_cast<ptrdiff_t>(i);
    uint32_t left = chunk->lentRow;
    while (left > 0) {
      if (held == 0 && left >= kOutputPiece) {
        if (WriteOutput(stream, at, kOutputPiece) == 0) return 0;
        at += kOutputPiece;
        left -= kOutputPiece;
        continue;
      }
      uint32_t take = left < kOutputPiece - held ? left : kOutputPiece - held;
      std::memcpy(piece + held, at, take);
      held += take;
      at += take;
      left -= take;
      if (held == kOutputPiece) {
        if (WriteOutput(stream, piece, held) == 0) return 0;
        held = 0;
      }
    }
  }
  return held == 0 ? 1 : WriteOutput(stream, piece, held);
}

// Writes the block of one chunk: its header, its lent rows or its bytes.
int WriteChunkBlock(RecordStream* stream, RecordChunk* chunk) {
  if (chunk->lent != nullptr) {
    if (WriteBlockHeader(stream, kBlockRecords, chunk->lentSize) == 0) return 0;
    return WriteLentRows(stream, chunk);
  }
  BYTE* data = DataOf(stream, chunk);
  auto length = static_cast<uint32_t>(chunk->write - data);
  if (WriteBlockHeader(stream, kBlockRecords, length) == 0) return 0;
  return WriteOutput(stream, data, length);
}

// Takes the chunk into the chain as the current one and counts its record.
void AppendChunk(RecordStream* stream, RecordChunk* chunk, uint32_t n) {
  stream->current->next = chunk;
  stream->current = chunk;
  stream->pending += n;
  stream->records += 1;
  if (stream->pending > stream->heldPeak) stream->heldPeak = stream->pending;
}

bool IsFirstPageOfBatchMerge(const RecordStream* stream) {
  return stream->pdev->batchMergeMode != 0 && stream->pdev->pageCount == 1;
}

}  // namespace

void ResetRecordStream(RecordStream* stream) {
  EmptyChunk(&stream->first.header, stream->first.data, kChunkUnit);
  stream->head = &stream->first.header;
  stream->current = &stream->first.header;
  stream->unsent = &stream->first.header;
  stream->pending = 0;
  stream->records = 0;
}

BYTE* ReserveRecord(RecordStream* stream, uint32_t n) {
  if (stream->current == nullptr) ResetRecordStream(stream);
  RecordChunk* current = stream->current;
  // A record stays in the current chunk only when it leaves a byte free.
  if (static_cast<size_t>(current->end - current->write) <= n) {
    if (stream->pending > kFlushThreshold) {
      if (FlushRecordStream(stream) == 0) return nullptr;
    }
    if (n == 0) return nullptr;
    RecordChunk* chunk = NewChunk(stream, n);
    if (chunk == nullptr) return nullptr;
    BYTE* record = chunk->write;
    chunk->write += n;
    AppendChunk(stream, chunk, n);
    return record;
  }
  BYTE* record = stream->current->write;
  stream->current->write += n;
  stream->pending += n;
  stream->records += 1;
  if (stream->pending > stream->heldPeak) stream->heldPeak = stream->pending;
  return record;
}

bool CanLendRecord(const RecordStream* stream, uint32_t n, uint32_t following) {
  if (n == 0 || stream->current == nullptr) return false;
  const RecordChunk* current = stream->current;
  if (static_cast<size_t>(current->end - current->write) > n) return false;
  return ChunkSizeFor(n) - n <= following;
}

int LendRecord(RecordStream* stream, const BYTE* first, ptrdiff_t step, uint32_t rowBytes, uint32_t rows) {
  uint64_t n = uint64_t{rowBytes} * rows;
  if (n == 0 || n > UINT32_MAX) return 0;
  if (stream->pending > kFlushThreshold) {
    if (FlushRecordStream(stream) == 0) return 0;
  }
  auto* chunk = static_cast<RecordChunk*>(PoolAlloc(stream->pdev->pool, sizeof(RecordChunk)));
  if (chunk == nullptr) return 0;
  EmptyChunk(chunk, ChunkData(chunk), 0);
  chunk->lent = first;
  chunk->lentSize = static_cast<uint32_t>(n);
  chunk->lentRow = rowBytes;
  chunk->lentStep = step;
  AppendChunk(stream, chunk, static_cast<uint32_t>(n));
  return 1;
}

int SendFullChunks(RecordStream* stream) {
  if (stream->unsent == nullptr || stream->unsent == stream->current) return 1;
  if (IsFirstPageOfBatchMerge(stream)) {
    stream->unsent = stream->current;
    return 1;
  }
  stream->sends += 1;
  for (RecordChunk* chunk = stream->unsent; chunk != stream->current; chunk = chunk->next) {
    if (WriteChunkBlock(stream, chunk) == 0) {
      FreeRecordChunks(stream);
      ResetRecordStream(stream);
      return 0;
    }
  }
  stream->unsent = stream->current;
  return 1;
}

void AlignRecordEnd(RecordStream* stream, BYTE* end) {
  auto address = reinterpret_cast<uintptr_t>(end);
  BYTE* aligned = end + (((address + 3) & ~uintptr_t{3}) - address);
  stream->current->write = aligned;
}

int FlushRecordStream(RecordStream* stream) {
  if (stream->pending == 0) return 1;
  int written = WriteRecordChunks(stream);
  FreeRecordChunks(stream);
  ResetRecordStream(stream);
  stream->flushes += 1;
  return written;
}

int WriteRecordChunks(RecordStream* stream) {
  if (IsFirstPageOfBatchMerge(stream)) return 1;
  stream->sends += 1;
  RecordChunk* first = stream->unsent != nullptr ? stream->unsent : stream->head;
  for (RecordChunk* chunk = first; chunk != nullptr; chunk = chunk->next) {
    if (WriteChunkBlock(stream, chunk) == 0) return 0;
  }
  return 1;
}

void FreeRecordChunks(RecordStream* stream) { FreeChunksAfter(stream, &stream->first.header); }

int WriteOutput(RecordStream* stream, const BYTE* bytes, uint32_t n) {
  while (n > 0) {
    uint32_t piece = n < kOutputPiece ? n : kOutputPiece;
    if (stream->outputModule != nullptr && stream->write != nullptr) {
      DWORD written = 0;
      BOOL ok = stream->write(stream->output, const_cast<BYTE*>(bytes), piece, &written);
      if (ok == FALSE || written != piece) {
        stream->pdev->flags |= kPdevOutputFailed;
        return 0;
      }
    }
    bytes += piece;
    n -= piece;
  }
  return 1;
}

int WriteBlockHeader(RecordStream* stream, uint8_t type, uint32_t length) {
  BYTE header[kBlockHeaderSize];
  PutBlockHeader(header, type, length);
  return WriteOutput(stream, header, kBlockHeaderSize);
}

RecordMark MarkRecordStream(const RecordStream* stream) {
  RecordMark mark;
  mark.chunk = stream->current;
  mark.write = stream->current != nullptr ? stream->current->write : nullptr;
  mark.pending = stream->pending;
  mark.records = stream->records;
  mark.flushes = stream->flushes;
  mark.sends = stream->sends;
  return mark;
}

int RollBackRecordStream(RecordStream* stream, const RecordMark& mark) {
  if (stream->flushes != mark.flushes || mark.chunk == nullptr || stream->sends != mark.sends) {
    // The chunks the mark points into are gone: everything reserved since
    // the flush belongs to the record and is dropped.
    FreeRecordChunks(stream);
    ResetRecordStream(stream);
    if (stream->sends != mark.sends) {
      stream->pdev->flags |= kPdevOutputFailed;
      return 0;
    }
    return 1;
  }
  FreeChunksAfter(stream, mark.chunk);
  stream->current = mark.chunk;
  stream->current->write = mark.write;
  stream->pending = mark.pending;
  stream->records = mark.records;
  return 1;
}

int WriteTextBlock(RecordStream* stream, SettingsContext* context, uint8_t type, CommandExpander expander) {
  uint32_t length = 0;
  if (expander(context, 0, nullptr, &length) < 0) return 0;
  if (length > UINT32_MAX - 12) return 0;
  auto* block = static_cast<BYTE*>(PoolAlloc(stream->pdev->pool, size_t{length} + 12));
  if (block == nullptr) return 0;
  PutBlockHeader(block, type, length);
  uint32_t written = 0;
  // A text that changed its length between the passes is no block.
  int ok = expander(context, length, block + kBlockHeaderSize, &written) >= 0 && written == length ? 1 : 0;
  if (ok != 0) ok = WriteOutput(stream, block, kBlockHeaderSize + length);
  PoolFree(stream->pdev->pool, block);
  return ok;
}

void PutRect(BYTE* record, size_t offset, const RECTL* rect) {
  StoreI32(record, offset, rect->left);
  StoreI32(record, offset + 4, rect->top);
  StoreI32(record, offset + 8, rect->right);
  StoreI32(record, offset + 12, rect->bottom);
}

BYTE* ReserveZeroed(RecordStream* stream, uint8_t opcode, uint32_t size) {
  BYTE* record = ReserveRecord(stream, size);
  if (record == nullptr) return nullptr;
  std::memset(record, 0, size);
  record[0] = opcode;
  return record;
}
