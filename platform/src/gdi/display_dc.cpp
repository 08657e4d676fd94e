// Display DCs: GetDC(NULL) makes a desktop DC, ReleaseDC frees it, and
// EnumFontFamiliesW lists on it the font families of the machine profile
// with synthetic metrics (every family the same fixed cell).
#include "gdi/display_dc.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gdi/engine_state.h"
#include "unicode.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "world.h"

namespace standin::display {
namespace {

constexpr char kFamiliesKey[] = "font_families";
constexpr char kDefaultFamilies[] = "Standin Sans;@Standin Sans;Standin Serif;Standin Mono;Standin System:raster";
constexpr char kRasterSuffix[] = ":raster";
constexpr char kDeviceSuffix[] = ":device";

// The synthetic cell of every family, in pixels of the desktop.
constexpr LONG kCellHeight = 16;
constexpr LONG kAscent = 13;
constexpr LONG kAverageWidth = 7;
constexpr LONG kMaxWidth = 14;
constexpr LONG kDesktopDpi = 96;

struct Table {
  std::mutex mutex;
  std::map<uint64_t, std::unique_ptr<DisplayDc>> dcs;
};

Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

struct Family {
  std::u16string name;
  DWORD type = TRUETYPE_FONTTYPE;
};

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The families of the profile, in its order; empty entries are skipped.
std::vector<Family> InstalledFamilies() {
  std::string list = ProfileString(kFamiliesKey, kDefaultFamilies);
  std::vector<Family> families;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    start = end + 1;
    Family family;
    if (EndsWith(entry, kRasterSuffix)) {
      family.type = RASTER_FONTTYPE;
      entry.resize(entry.size() - (sizeof kRasterSuffix - 1));
    } else if (EndsWith(entry, kDeviceSuffix)) {
      family.type = DEVICE_FONTTYPE;
      entry.resize(entry.size() - (sizeof kDeviceSuffix - 1));
    }
    if (entry.empty()) continue;
    family.name = Utf8ToUtf16(entry);
    // A face name has at most LF_FACESIZE - 1 characters.
    if (family.name.size() > LF_FACESIZE - 1) family.name.resize(LF_FACESIZE - 1);
    families.push_back(family);
  }
  return families;
}

void CopyName(WCHAR* out, size_t capacity, const std::u16string& name) {
  size_t n = name.size() < capacity - 1 ? name.size() : capacity - 1;
  for (size_t i = 0; i < n; ++i) out[i] = name[i];
  out[n] = 0;
}

void Describe(const Family& family, ENUMLOGFONTW* font, TEXTMETRICW* metric) {
  *font = ENUMLOGFONTW{};
  font->elfLogFont.lfHeight = kCellHeight;
  font->elfLogFont.lfWeight = FW_NORMAL;
  font->elfLogFont.lfCharSet = DEFAULT_CHARSET;
  font->elfLogFont.lfPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
  CopyName(font->elfLogFont.lfFaceName, LF_FACESIZE, family.name);
  CopyName(font->elfFullName, LF_FULLFACESIZE, family.name);
  CopyName(font->elfStyle, LF_FACESIZE, u"Regular");
  *metric = TEXTMETRICW{};
  metric->tmHeight = kCellHeight;
  metric->tmAscent = kAscent;
  metric->tmDescent = kCellHeight - kAscent;
  metric->tmAveCharWidth = kAverageWidth;
  metric->tmMaxCharWidth = kMaxWidth;
  metric->tmWeight = FW_NORMAL;
  metric->tmDigitizedAspectX = kDesktopDpi;
  metric->tmDigitizedAspectY = kDesktopDpi;
  metric->tmFirstChar = 0x20;
  metric->tmLastChar = 0xFFFC;
  metric->tmDefaultChar = 0x1F;
  metric->tmBreakChar = 0x20;
  metric->tmPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
  metric->tmCharSet = DEFAULT_CHARSET;
}

}  // namespace

bool IsDisplayDc(HDC hdc, DcKind* kind) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.dcs.find(engine::ValueOf(hdc));
  if (it == t.dcs.end()) return false;
  if (kind != nullptr) *kind = it->second->kind;
  return true;
}

}  // namespace standin::display

using standin::display::DcKind;
using standin::display::DisplayDc;

WINBASEAPI HDC WINAPI GetDC(HWND hWnd) {
  if (hWnd != nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto dc = std::make_unique<DisplayDc>();
  uint64_t value;
  {
    std::lock_guard<std::mutex> lock(standin::engine::EngineMutex());
    value = standin::engine::NewHandleValue();
  }
  dc->handle = standin::engine::HandleOf<HDC>(value);
  dc->kind = DcKind::Desktop;
  HDC handle = dc->handle;
  auto& t = standin::display::TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.dcs[value] = std::move(dc);
  return handle;
}

WINBASEAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  auto& t = standin::display::TheTable();
  std::unique_ptr<DisplayDc> gone;
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.dcs.find(standin::engine::ValueOf(hDC));
  if (it == t.dcs.end() || it->second->window != hWnd) return 0;
  gone = std::move(it->second);
  t.dcs.erase(it);
  return 1;
}

WINBASEAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpszFamily, FONTENUMPROCW lpProc, LPARAM lParam) {
  if (!standin::display::IsDisplayDc(hdc, nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (lpProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The callback runs without any lock: it may call back into the DC.
  int answer = 1;
  for (const standin::display::Family& family : standin::display::InstalledFamilies()) {
    if (lpszFamily != nullptr && !standin::EqualNoCase(family.name, lpszFamily)) continue;
    ENUMLOGFONTW font;
    TEXTMETRICW metric;
    standin::display::Describe(family, &font, &metric);
    answer = lpProc(&font.elfLogFont, &metric, family.type, lParam);
    if (answer == 0) break;
  }
  return answer;
}
