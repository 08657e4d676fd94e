// String objects: the glyphs of a text in a font from a start point, their
// positions from the glyphs' advances, and their enumeration in batches.
#include <algorithm>

#include "gdi/engine_objects.h"
#include "gdi/engine_state.h"

namespace standin::engine {
namespace {

// Record behind an engine-made string: text owns what pwszOrg points at, positions owns what pgp
// or enumeration hands out, batch caps one enumeration step when positions are not given, and next
// is where the next step starts.
struct String {
  STROBJ obj{};
  std::u16string text;
  std::vector<GLYPHPOS> positions;
  bool given = true;
  ULONG batch = 0;
  size_t next = 0;
};

ObjectRegistry<String>& Strings() {
  static auto* registry = new ObjectRegistry<String>;
  return *registry;
}

}  // namespace

// An engine-made string yields all its positions even with a null pgp; any other string is read
// through pgp and cGlyphs.
bool GlyphPositionsOf(const STROBJ* string, std::vector<GLYPHPOS>* positions) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  String* s = Strings().Find(string);
  if (s != nullptr) {
    *positions = s->positions;
    return true;
  }
  if (string == nullptr || string->pgp == nullptr) return false;
  positions->assign(string->pgp, string->pgp + string->cGlyphs);
  return true;
}

}  // namespace standin::engine

using standin::engine::EngineMutex;
using standin::engine::String;
using standin::engine::Strings;

VOID WINAPI STROBJ_vEnumStart(STROBJ* pstro) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  String* s = Strings().Find(pstro);
  if (s != nullptr) s->next = 0;
}

BOOL WINAPI STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  if (pc == nullptr || ppgpos == nullptr) return FALSE;
  *pc = 0;
  *ppgpos = nullptr;
  if (pstro == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(EngineMutex());
  String* s = Strings().Find(pstro);
  // A string the engine did not make hands out its whole pgp array at once, with FALSE for no more
  // batches.
  if (s == nullptr) {
    *pc = pstro->pgp != nullptr ? pstro->cGlyphs : 0;
    *ppgpos = pstro->pgp;
    return FALSE;
  }
  size_t left = s->positions.size() - s->next;
  // Example: five glyphs, batch 2 and positions not given give 2 (TRUE), 2 (TRUE), 1 (FALSE), then
  // 0 (FALSE) until STROBJ_vEnumStart rewinds.
  size_t take = s->given || s->batch == 0 ? left : std::min<size_t>(left, s->batch);
  if (take == 0) return FALSE;
  *pc = static_cast<ULONG>(take);
  *ppgpos = s->positions.data() + s->next;
  s->next += take;
  return s->next < s->positions.size() ? TRUE : FALSE;
}

namespace standin {

STROBJ* CreateString(FONTOBJ* font, const std::u16string& text, POINTL start, const StringParams& params) {
  auto record = std::make_unique<engine::String>();
  record->text = text;
  record->given = params.givePositions;
  record->batch = params.batchSize;
  STROBJ& obj = record->obj;
  bool fixedPitch = false;
  POINTL pos = start;
  bool first = true;
  for (char16_t c : record->text) {
    engine::GlyphCell cell;
    // One character without a glyph cell fails the whole string, and the record, not yet
    // registered, is dropped.
    if (!engine::GlyphCellOf(font, c, &cell, &fixedPitch)) return nullptr;
    record->positions.push_back(GLYPHPOS{c, nullptr, pos});
    // Example: pen (10, 50), ascent 12, height 16 and advance 8 give the box (10, 38)-(18, 54); a
    // second such glyph at (18, 50) widens the background to (10, 38)-(26, 54).
    RECTL box{pos.x, pos.y - cell.ascent, pos.x + cell.advance, pos.y - cell.ascent + cell.height};
    if (first) {
      obj.rclBkGround = box;
      first = false;
    } else {
      obj.rclBkGround.left = std::min(obj.rclBkGround.left, box.left);
      obj.rclBkGround.top = std::min(obj.rclBkGround.top, box.top);
      obj.rclBkGround.right = std::max(obj.rclBkGround.right, box.right);
      obj.rclBkGround.bottom = std::max(obj.rclBkGround.bottom, box.bottom);
    }
    LONG step = params.reversed ? -cell.advance : cell.advance;
    if (params.vertical) {
      pos.y += step;
    } else {
      pos.x += step;
    }
    if (fixedPitch) obj.ulCharInc = static_cast<ULONG>(cell.advance);
  }
  obj.cGlyphs = static_cast<ULONG>(record->positions.size());
  obj.flAccel = params.vertical ? SO_VERTICAL : SO_HORIZONTAL;
  if (params.reversed) obj.flAccel |= SO_REVERSED;
  if (params.glyphIndex) obj.flAccel |= SO_GLYPHINDEX_TEXTOUT;
  if (fixedPitch) obj.flAccel |= SO_FLAG_DEFAULT_PLACEMENT;
  obj.pgp = record->given ? record->positions.data() : nullptr;
  // These pointers survive the move into the registry, as only the owning pointer moves, not the
  // record.
  obj.pwszOrg = record->text.data();
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  return engine::Strings().Add(std::move(record));
}

// The removed record is freed at once, so its pgp, pwszOrg and enumerated positions are no longer
// usable; an unknown pointer does nothing.
void DeleteString(STROBJ* string) {
  std::lock_guard<std::mutex> lock(engine::EngineMutex());
  engine::Strings().Remove(string);
}

}  // namespace standin
