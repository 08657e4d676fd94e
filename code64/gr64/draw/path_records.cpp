// The path records and the path body of glyph outlines.
#include "gr64/draw/path_records.h"

#include <cstring>

#include "gr64/device/memory_pool.h"
#include "gr64/device/pdev.h"
#include "gr64/device/record_stream.h"
#include "items/byte_fields.h"

namespace {

constexpr uint32_t kEntryLine = 0;
constexpr uint32_t kEntryBezier = 1;
constexpr uint32_t kSubpathWords = 3;
constexpr uint32_t kLineWords = 3;
constexpr uint32_t kBezierWords = 7;
constexpr uint32_t kBezierPoints = 3;
// Reservation per curve and beside them, and the slack of a caller's buffer.
constexpr uint64_t kBytesPerCurve = 40;
constexpr uint64_t kRecordSlack = 40;
constexpr uint64_t kBufferSlack = 16;

// Offsets of the record's head.
constexpr size_t kFlagsAt = 2;
constexpr size_t kSizeAt = 4;
constexpr size_t kBoundsAt = 8;
constexpr size_t kWordsAt = 24;

// A body being written into `capacity` bytes at `base`, and what it holds.
struct PathBody {
  BYTE* base = nullptr;
  uint32_t capacity = 0;
  uint32_t used = 0;
  uint32_t subpaths = 0;
  uint32_t lines = 0;
  uint32_t beziers = 0;
  bool closed = false;
  bool open = false;  // a subpath whose count is not stored yet
  uint32_t countAt = 0;
  uint32_t entries = 0;
};

bool PutWord(PathBody& b, uint32_t value) {
  if (b.capacity - b.used < 4) return false;
  StoreU32(b.base, b.used, value);
  b.used += 4;
  return true;
}

// A coordinate moved by the offset, wrapping as the device's 32 bits do.
uint32_t Moved(FIX v, LONG d) { return static_cast<uint32_t>(v) + static_cast<uint32_t>(d); }

bool PutPoint(PathBody& b, const POINTFIX& p, LONG dx, LONG dy) {
  return PutWord(b, Moved(p.x, dx)) && PutWord(b, Moved(p.y, dy));
}

void EndSubpath(PathBody& b) {
  if (!b.open) return;
  StoreU32(b.base, b.countAt, b.entries);
  b.open = false;
}

// Adds one batch of the enumeration; false for a malformed batch (no
// points, no start point, Bezier points not in threes) or no room.
bool AddBatch(PathBody& b, const PATHDATA& d, LONG dx, LONG dy) {
  if (d.count == 0 || d.pptfx == nullptr) return false;
  const POINTFIX* points = d.pptfx;
  ULONG count = d.count;
  if ((d.flags & PD_BEGINSUBPATH) != 0) {
    EndSubpath(b);
    b.countAt = b.used;
    if (!PutWord(b, 0) || !PutPoint(b, points[0], dx, dy)) return false;
    b.open = true;
    b.entries = 0;
    ++b.subpaths;
    ++points;
    --count;
  } else if (!b.open) {
    return false;
  }
  if ((d.flags & PD_BEZIERS) != 0) {
    if (count % kBezierPoints != 0) return false;
    for (ULONG i = 0; i < count; i += kBezierPoints) {
      if (!PutWord(b, kEntryBezier) || !PutPoint(b, points[i], dx, dy) || !PutPoint(b, points[i + 1], dx, dy) ||
          !PutPoint(b, points[i + 2], dx, dy)) {
        return false;
      }
      ++b.beziers;
      ++b.entries;
    }
  } else {
    for (ULONG i = 0; i < count; ++i) {
      if (!PutWord(b, kEntryLine) || !PutPoint(b, points[i], dx, dy)) return false;
      ++b.lines;
      ++b.entries;
    }
  }
  if ((d.flags & PD_CLOSEFIGURE) != 0) b.closed = true;
  if ((d.flags & PD_ENDSUBPATH) != 0) EndSubpath(b);
  return true;
}

uint32_t WordsOf(const PathBody& b) {
  uint32_t words = kSubpathWords * b.subpaths + kLineWords * b.lines + kBezierWords * b.beziers;
  return b.subpaths > 1 ? words + 1 : words;
}

// The reservation of a record of the path; 0 when over 4 GB.
uint32_t RecordCapacity(const PATHOBJ* path) {
  uint64_t n = kBytesPerCurve * path->cCurves + kRecordSlack;
  return n > UINT32_MAX ? 0 : static_cast<uint32_t>(n);
}

void PutHead(BYTE* record, uint8_t opcode, uint8_t flags, uint32_t size, const RECTFX& bounds, uint32_t words) {
  std::memset(record, 0, kPathHeadSize);
  record[0] = opcode;
  record[kFlagsAt] = flags;
  StoreU32(record, kSizeAt, size);
  // Bounds in whole pixels; the shift of a negative value rounds down.
  StoreI32(record, kBoundsAt, bounds.xLeft >> 4);
  StoreI32(record, kBoundsAt + 4, bounds.yTop >> 4);
  StoreI32(record, kBoundsAt + 8, bounds.xRight >> 4);
  StoreI32(record, kBoundsAt + 12, bounds.yBottom >> 4);
  StoreU32(record, kWordsAt, words);
}

// The mark before a record of `size` bytes just reserved: `before`, unless
// the reservation first sent what was pending; the stream then restarted
// in its first chunk, where the record (or the chunk it needed) begins.
RecordMark MarkOfReservation(RecordStream* stream, const RecordMark& before, uint32_t size) {
  if (stream->flushes == before.flushes) return before;
  RecordMark mark = MarkRecordStream(stream);
  mark.chunk = stream->head;
  mark.write = stream->first.data;
  mark.pending -= size;
  mark.records -= 1;
  return mark;
}

// The body is a whole number of words, so the record needs no padding.
uint32_t RecordSize(const PathBody& b) { return kPathHeadSize + b.used; }

}  // namespace

BYTE* WriteSubpathRecords(TplxPdev* pdev, PATHOBJ* path, uint8_t mode) {
  if (pdev == nullptr || path == nullptr) return nullptr;
  uint32_t capacity = RecordCapacity(path);
  if (capacity == 0) return nullptr;
  RecordStream* stream = &pdev->stream;
  RecordMark mark = MarkRecordStream(stream);
  RECTFX bounds{};
  PATHOBJ_vGetBounds(path, &bounds);
  BYTE* first = nullptr;
  BYTE* record = nullptr;
  PathBody body;
  bool bezierSeen = false;
  bool ok = true;
  // Closes the record of the current subpath and moves the stream's end
  // behind it.
  auto finish = [&]() {
    EndSubpath(body);
    bezierSeen = bezierSeen || body.beziers != 0;
    uint8_t flags = static_cast<uint8_t>(mode | (body.closed ? kPathClosed : 0));
    uint32_t words = kSubpathWords + kLineWords * body.lines + kBezierWords * body.beziers;
    PutHead(record, bezierSeen ? kRecordPathBezier : kRecordPath, flags, RecordSize(body), bounds, words);
    AlignRecordEnd(stream, record + RecordSize(body));
    record = nullptr;
  };
  PATHOBJ_vEnumStart(path);
  PATHDATA data{};
  BOOL more = TRUE;
  while (ok && more) {
    more = PATHOBJ_bEnum(path, &data);
    if (data.count == 0 && !more) break;
    if ((data.flags & PD_BEGINSUBPATH) != 0) {
      if (record != nullptr) finish();
      record = ReserveRecord(stream, capacity);
      if (record == nullptr) {
        ok = false;
        break;
      }
      if (first == nullptr) {
        first = record;
        mark = MarkOfReservation(stream, mark, capacity);
      }
      body = PathBody{};
      body.base = record + kPathHeadSize;
      body.capacity = capacity - kPathHeadSize;
    } else if (record == nullptr) {
      ok = false;
      break;
    }
    ok = AddBatch(body, data, 0, 0);
  }
  if (ok && record != nullptr) finish();
  if (!ok || first == nullptr) {
    RollBackRecordStream(stream, mark);
    return nullptr;
  }
  return first;
}

BYTE* WritePathRecords(TplxPdev* pdev, PATHOBJ* path, uint8_t mode) {
  if (pdev == nullptr || path == nullptr) return nullptr;
  uint32_t capacity = RecordCapacity(path);
  if (capacity == 0) return nullptr;
  RecordStream* stream = &pdev->stream;
  RecordMark mark = MarkRecordStream(stream);
  BYTE* record = ReserveRecord(stream, capacity);
  if (record == nullptr) return nullptr;
  mark = MarkOfReservation(stream, mark, capacity);
  PathBody body;
  body.base = record + kPathHeadSize;
  body.capacity = capacity - kPathHeadSize;
  bool ok = true;
  PATHOBJ_vEnumStart(path);
  PATHDATA data{};
  BOOL more = TRUE;
  while (ok && more) {
    more = PATHOBJ_bEnum(path, &data);
    if (data.count == 0 && !more) break;
    ok = AddBatch(body, data, 0, 0);
  }
  EndSubpath(body);
  if (!ok || body.subpaths == 0) {
    // The reservation is not zeroed and has no head yet: nothing of it
    // may stay in the stream.
    RollBackRecordStream(stream, mark);
    return nullptr;
  }
  if (mode == kPathStroke && body.closed && body.subpaths > 1) {
    // The closed bit of one record would close every figure: one record
    // a subpath instead.
    if (RollBackRecordStream(stream, mark) == 0) return nullptr;
    return WriteSubpathRecords(pdev, path, mode);
  }
  RECTFX bounds{};
  PATHOBJ_vGetBounds(path, &bounds);
  uint8_t flags = static_cast<uint8_t>(mode | (body.closed ? kPathClosed : 0) | (body.subpaths > 1 ? kPathSeveral : 0));
  PutHead(record, body.beziers != 0 ? kRecordPathBezier : kRecordPath, flags, RecordSize(body), bounds, WordsOf(body));
  AlignRecordEnd(stream, record + RecordSize(body));
  return record;
}

BYTE* AllocPathBuffer(TplxPdev* pdev, ULONG curves, uint32_t* size) {
  if (size != nullptr) *size = 0;
  if (pdev == nullptr) return nullptr;
  uint64_t n = kBytesPerCurve * curves + kBufferSlack;
  if (n > UINT32_MAX) return nullptr;
  auto* buffer = static_cast<BYTE*>(PoolAlloc(pdev->pool, static_cast<size_t>(n)));
  if (buffer != nullptr && size != nullptr) *size = static_cast<uint32_t>(n);
  return buffer;
}

uint32_t CollectPathPoints(TplxPdev* pdev, PATHOBJ* path, uint32_t* closed, BYTE* buffer, LONG dx, LONG dy) {
  if (closed != nullptr) *closed = 0;
  if (pdev == nullptr || path == nullptr || buffer == nullptr) return 0;
  uint64_t capacity = kBytesPerCurve * path->cCurves + kBufferSlack;
  if (capacity > UINT32_MAX) return 0;
  PathBody body;
  // The word count goes first; the subpaths follow it.
  body.base = buffer + 4;
  body.capacity = static_cast<uint32_t>(capacity) - 4;
  PATHOBJ_vEnumStart(path);
  PATHDATA data{};
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(path, &data);
    if (!AddBatch(body, data, dx, dy)) return 0;
  }
  EndSubpath(body);
  StoreU32(buffer, 0, WordsOf(body));
  if (closed != nullptr) *closed = body.closed ? 1 : 0;
  return 4 + body.used;
}
