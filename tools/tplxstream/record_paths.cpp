// Field decoders of the path records and the clip-span record, and the path
// body that glyph outlines share. Path points are 28.4 fixed point and are
// shown as pixels and sixteenths; bounds are whole pixels.
#include <iterator>
#include <string>

#include "field_text.h"
#include "le_bytes.h"
#include "record_decoders.h"

namespace tplxstream {

namespace {

// The low three bits index kPathModes; modes 6 and 7 have no name there.
constexpr uint8_t kPathModeMask = 0x07;
constexpr uint8_t kPathClosed = 0x08;
constexpr uint8_t kPathSeveral = 0x10;
constexpr uint8_t kPathKnownFlags = kPathModeMask | kPathClosed | kPathSeveral;
const char* const kPathModes[] = {"stroke", "fill-alternate", "fill-winding", "fill-alternate-stroke",
                                  "fill-winding-stroke", "clip"};
// The body starts here, and the u32 word count sits just before it, at byte 24.
constexpr size_t kPathHeadSize = 28;

constexpr uint32_t kEntryLine = 0;
constexpr uint32_t kEntryBezier = 1;
constexpr size_t kSubpathHeadSize = 12;  // entry count, start x, start y
constexpr size_t kLineEntrySize = 12;
constexpr size_t kBezierEntrySize = 28;
// Word counts are the byte sizes divided by 4: 12/4 = 3, 12/4 = 3, 28/4 = 7.
constexpr uint32_t kSubpathWords = 3;
constexpr uint32_t kLineWords = 3;
constexpr uint32_t kBezierWords = 7;

const FlagName kSpanFlags[] = {{0x02, "first"}, {0x04, "next"}, {0x08, "last"}, {0x10, "wide"}};
constexpr uint8_t kSpanWide = 0x10;
constexpr size_t kSpanHeadSize = 24;
constexpr size_t kSpanSize = 6;
constexpr size_t kWideSpanSize = 12;
constexpr uint64_t kSpansPerRecord = 2000;

// Two i32 at k and k + 4, shown through Fix4.
std::string PointAt(const RecordView& r, size_t k) { return Fix4(GetI32(r.p, k)) + "," + Fix4(GetI32(r.p, k + 4)); }

}  // namespace

// Each subpath is a 12-byte head (entry count, start point), then entries led by a u32 kind: 0 is
// a 12-byte line, 1 is a 28-byte Bezier. The first fault ends decoding with an error and skips the
// word check, keeping the subpaths already pushed. For example, two subpaths of one line each make
// 6 + 6 + 1 = 13 words.
void DecodePathBody(const RecordView& r, size_t from, uint32_t stated_words, bool* has_bezier, uint32_t* subpaths) {
  *has_bezier = false;
  *subpaths = 0;
  uint64_t words = 0;
  size_t k = from;
  while (k < r.size) {
    // k < r.size holds here, so the subtraction cannot wrap.
    if (r.size - k < kSubpathHeadSize) {
      r.Error(k, "subpath header cut by the record's end");
      return;
    }
    Entry sub;
    sub.kind = EntryKind::kSubpath;
    sub.offset = r.At(k);
    const uint32_t count = GetU32(r.p, k);
    AddField(sub, "index", Dec(*subpaths + 1));
    AddField(sub, "count", Dec(count));
    AddField(sub, "start", PointAt(r, k + 4));
    k += kSubpathHeadSize;
    words += kSubpathWords;
    std::string segments;
    for (uint32_t i = 0; i < count; ++i) {
      // After an entry k can equal r.size, so a count that still promises entries is caught here.
      if (r.size - k < 4) {
        r.Error(k, "subpath entry cut by the record's end");
        return;
      }
      const uint32_t kind = GetU32(r.p, k);
      const size_t entry_size = kind == kEntryLine ? kLineEntrySize : kind == kEntryBezier ? kBezierEntrySize : 0;
      if (entry_size == 0) {
        r.Error(k, "unknown path entry kind " + Dec(kind));
        return;
      }
      if (r.size - k < entry_size) {
        r.Error(k, "subpath entry cut by the record's end");
        return;
      }
      if (!segments.empty()) segments += ';';
      if (kind == kEntryLine) {
        segments += "L:" + PointAt(r, k + 4);
        words += kLineWords;
      } else {
        segments += "C:" + PointAt(r, k + 4) + ":" + PointAt(r, k + 12) + ":" + PointAt(r, k + 20);
        words += kBezierWords;
        *has_bezier = true;
      }
      k += entry_size;
    }
    if (!segments.empty()) AddField(sub, "segments", segments);
    r.children->push_back(std::move(sub));
    ++*subpaths;
  }
  // With several subpaths the count holds one word more than the body.
  const uint64_t expected = words + (*subpaths > 1 ? 1 : 0);
  if (stated_words != expected) {
    // from - 4 is the word count field, which directly precedes the body.
    r.Warn(from - 4, "word count " + Dec(stated_words) + " where the subpaths make " + Dec(static_cast<int64_t>(expected)));
  }
}

// Shared by both path opcodes. Flag 0x10 must agree with whether there is more than one subpath,
// and only kOpPath is warned about Bezier entries.
void DecodePath(const RecordView& r) {
  const uint8_t flags = r.p[2];
  const uint32_t words = GetU32(r.p, 24);
  r.Field("flags", Hex(flags, 2));
  r.Field("mode", EnumText(flags & kPathModeMask, kPathModes, std::size(kPathModes)));
  r.Field("closed", Dec((flags & kPathClosed) ? 1 : 0));
  r.Field("several", Dec((flags & kPathSeveral) ? 1 : 0));
  r.Field("bounds", RectText(GetI32(r.p, 8), GetI32(r.p, 12), GetI32(r.p, 16), GetI32(r.p, 20)));
  r.Field("words", Dec(words));
  if (flags & ~kPathKnownFlags) r.Warn(2, "unknown path flags " + Hex(flags & ~kPathKnownFlags, 2));
  r.Zero(1, 2, "reserved");
  r.Zero(3, 4, "reserved");
  bool has_bezier = false;
  uint32_t subpaths = 0;
  DecodePathBody(r, kPathHeadSize, words, &has_bezier, &subpaths);
  r.Field("subpaths", Dec(subpaths));
  if (((flags & kPathSeveral) != 0) != (subpaths > 1)) {
    r.Warn(2, "flag 0x10 does not match the " + Dec(subpaths) + " subpaths of the record");
  }
  if (r.p[0] == kOpPath && has_bezier) r.Warn(0, "record 0x12 holds a Bezier entry");
}

void DecodeClipSpans(const RecordView& r) {
  const uint8_t flags = r.p[2];
  const size_t span = (flags & kSpanWide) ? kWideSpanSize : kSpanSize;
  // The fixed 24-byte minimum keeps this from wrapping. Only whole spans count: for example, a
  // narrow record of 40 bytes holds (40 - 24) / 6 = 2 spans, and bytes 36-39 are checked as
  // padding.
  const uint64_t count = (r.size - kSpanHeadSize) / span;
  r.Field("flags", FlagText(flags, 2, kSpanFlags, std::size(kSpanFlags)));
  r.Field("bounds", RectText(GetI32(r.p, 8), GetI32(r.p, 12), GetI32(r.p, 16), GetI32(r.p, 20)));
  r.Field("spans", Dec(static_cast<int64_t>(count)));
  if (count > kSpansPerRecord) r.Warn(4, "more than 2000 spans in one record");
  r.Zero(1, 2, "reserved");
  r.Zero(3, 4, "reserved");
  const size_t end = kSpanHeadSize + static_cast<size_t>(count) * span;
  r.entry->data_kind = DataKind::kSpans;
  r.entry->row_bytes = static_cast<uint32_t>(span);
  r.entry->data.assign(r.p + kSpanHeadSize, r.p + end);
  r.Zero(end, r.size, "padding");
}

}  // namespace tplxstream
