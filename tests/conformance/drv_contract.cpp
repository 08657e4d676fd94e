// The TPLXDrv interface's published tables, as a client holds them.
#include "conformance/drv_contract.h"

#include "exclude/support/tplx_api.h"

namespace conformance {
namespace {

// For a version: the highest basic (from 1) and extended (from 257) id, for status and for
// capabilities.
struct LimitRow {
  int from;
  uint32_t statusBasic, statusExtended, capsBasic, capsExtended;
};
// Rows by the first version they apply to.
constexpr LimitRow kLimits[] = {
    {0, 0, 0, 0, 0},         {1, 35, 35, 55, 55},     {2, 35, 35, 56, 56},     {4, 36, 36, 57, 57},
    {6, 45, 264, 69, 275},   {7, 46, 264, 70, 275},   {8, 47, 264, 71, 275},   {10, 54, 269, 83, 282},
    {11, 56, 269, 86, 282},  {12, 60, 269, 92, 282},  {13, 67, 269, 100, 282}, {14, 72, 269, 117, 282},
    {15, 78, 269, 123, 282}, {16, 79, 269, 127, 282}, {19, 80, 269, 144, 282},
};

// Versions above 19 clamp to 19, and the last row whose start is at most the version wins. For
// example, version 9 takes the row from 8 (47, 264, 71, 275). Negative versions keep row 0, whose
// limits are all 0.
const LimitRow& LimitsOf(int version) {
  if (version > 19) version = 19;
  const LimitRow* found = &kLimits[0];
  for (const LimitRow& row : kLimits) {
    if (row.from <= version) found = &row;
  }
  return *found;
}

bool InLimits(uint32_t id, IdLimits limits) {
  // Two bands, 1..basic and 257..extended. For example, at version 4 the extended limit is 36, so
  // the upper band is empty.
  if (id >= 1 && id <= limits.basic) return true;
  return id >= 257 && id <= limits.extended;
}

// Implemented ids (ranges, inclusive).
struct Range {
  uint32_t first, last;
};
// Ids in the gaps, such as status 37 and 44 or capabilities 58, 59, 68 and 128 to 144 and 273, are
// never enabled at any version.
constexpr Range kStatusImplemented[] = {{1, 36}, {38, 43}, {45, 79}, {257, 262}, {264, 269}};
constexpr Range kCapsImplemented[] = {{1, 57}, {60, 67}, {69, 127}, {257, 272}, {274, 282}};

template <size_t N>
bool InRanges(uint32_t id, const Range (&ranges)[N]) {
  for (const Range& range : ranges) {
    if (id >= range.first && id <= range.last) return true;
  }
  return false;
}

template <size_t N>
std::string NameOf(uint32_t id, const ApiIdName (&names)[N]) {
  // Falls back to the id as a decimal string when the table has no name for it.
  for (const ApiIdName& entry : names) {
    if (entry.id == id) return entry.name;
  }
  return std::to_string(id);
}

}  // namespace

IdLimits StatusLimits(int version) {
  const LimitRow& row = LimitsOf(version);
  return {row.statusBasic, row.statusExtended};
}

IdLimits CapsLimits(int version) {
  const LimitRow& row = LimitsOf(version);
  return {row.capsBasic, row.capsExtended};
}

bool IsStatusEnabled(uint32_t id, int version) {
  return InRanges(id, kStatusImplemented) && InLimits(id, StatusLimits(version));
}

bool IsCapsEnabled(uint32_t id, int version) {
  // These three capability ids are enabled at every version, even 0, before the range and limit
  // checks.
  if (id == CAPS_MACHINECOLOR || id == CAPS_APIFUNCTION1024 || id == CAPS_HEADERFOOTERLOCK) return true;
  return InRanges(id, kCapsImplemented) && InLimits(id, CapsLimits(version));
}

std::vector<uint32_t> EnabledStatusIds(int version) {
  std::vector<uint32_t> ids;
  // 269 is the highest extended status limit in kLimits, so the scan covers every id that can be
  // enabled.
  for (uint32_t id = 1; id <= 269; ++id) {
    if (IsStatusEnabled(id, version)) ids.push_back(id);
  }
  return ids;
}

std::vector<uint32_t> AllCapsIds() {
  std::vector<uint32_t> ids;
  // Lists every id up to the version-19 limits, plus the three always-enabled ones, so CapsCases
  // also checks that ids which are not enabled answer 0.
  for (uint32_t id = 1; id <= 144; ++id) ids.push_back(id);
  for (uint32_t id = 257; id <= 282; ++id) ids.push_back(id);
  ids.insert(ids.end(), {CAPS_MACHINECOLOR, CAPS_APIFUNCTION1024, CAPS_HEADERFOOTERLOCK});
  return ids;
}

StatusShape ShapeOf(uint32_t id) {
  // The version tables: {size, lowest interface version} per version.
  switch (id) {
    // The listed ids carry several sizes with a lowest version each. Every other id falls through
    // to a single size, 32 unless the second switch names it.
    case 7:
      return {id, 2, {0, 32, 32, 0}, {0, 1, 12, 0}, true};
    case 8:
      return {id, 3, {0, 32, 32, 32}, {0, 1, 10, 12}, true};
    case 10:
      return {id, 3, {0, 392, 408, 484}, {0, 1, 10, 14}, true};
    case 11:
      return {id, 2, {32, 32, 32, 0}, {0, 0, 0, 0}, false};
    case 14:
      return {id, 2, {0, 32, 32, 0}, {0, 1, 10, 0}, true};
    case 16:
      return {id, 3, {0, 372, 412, 420}, {0, 1, 3, 10}, true};
    case 19:
      return {id, 2, {0, 32, 32, 0}, {0, 1, 10, 0}, true};
    case 28:
      return {id, 3, {32, 32, 32, 32}, {0, 1, 12, 14}, true};
    case 47:
      return {id, 2, {0, 104, 108, 0}, {0, 8, 10, 0}, true};
    case 56:
      return {id, 2, {824, 824, 824, 0}, {0, 0, 11, 0}, true};
    case 67:
      return {id, 2, {0, 36, 40, 0}, {0, 13, 15, 0}, true};
    default:
      break;
  }
  int32_t size = 32;
  switch (id) {
    case 1:
      size = 824;
      break;
    case 26:
      size = 392;
      break;
    case 50:
      size = 300;
      break;
    case 55:
      size = 172;
      break;
    case 59:
      size = 524;
      break;
    case 60:
      size = 44;
      break;
    case 63:
      size = 56;
      break;
    default:
      break;
  }
  return {id, 1, {size, size, 0, 0}, {0, 0, 0, 0}, false};
}

size_t FullSize(uint32_t id) {
  StatusShape shape = ShapeOf(id);
  int32_t largest = 32;
  // The largest size, and never below 32. For example, id 10 gives 484 and id 11 gives 32.
  for (int32_t size : shape.size) largest = size > largest ? size : largest;
  return static_cast<size_t>(largest);
}

// 32 bytes below version 6, including 0 and negative versions, and 64 from 6 on.
size_t BitmapBytes(int version) { return version < 6 ? 32 : 64; }

std::string StatusName(uint32_t id) { return NameOf(id, kStatusIdNames); }
std::string CapsName(uint32_t id) { return NameOf(id, kCapsIdNames); }

int32_t Drv::LastError() const { return api->getLastError(handle); }

std::string Drv::LastErrorText() const { return ", last error " + std::to_string(LastError()); }

void Drv::ExpectLastError(Faults* faults, int32_t code) const {
  // Below version 9 the last error must read -1, whatever code the request would have set.
  faults->Equal(LastError(), version >= 9 ? code : -1, "last error");
}

std::vector<uint8_t> Drv::CurrentDevmode() const {
  std::vector<uint8_t> devmode(kDevmodeBytes);
  // An empty vector stands for a failed flag-4 retrieval; callers test for empty before reading
  // it.
  if (api->getDevmode(handle, 4, devmode.data()) != kDevmodeBytes) return {};
  return devmode;
}

// With a null buffer: a scalar's value or a list's count.
int32_t Drv::Caps(uint32_t id) const { return api->getCaps(handle, id, nullptr); }

}  // namespace conformance
