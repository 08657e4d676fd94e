// DrvDeviceCapabilities: the dispatch of the indexes and every query.
#include "ui64/entry/device_capabilities.h"

#include <cstring>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "context/printer_info.h"
#include "devmode/settings_state.h"
#include "devmode/stored_devmode.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "library/context_open.h"
#include "outside/capability_lists.h"
#include "rules/command_values.h"
#include "system/ini_access.h"
#include "system/printer_data.h"
#include "ui64/services/context_accessors.h"
#include "ui64/entry/driver_events.h"
#include "ui64/services/driver_paths.h"
#include "ui64/services/environment_checks.h"
#include "ui64/entry/interface_context.h"
#include "ui64/services/lock_data.h"
#include "win/driver_ui.h"

namespace {

// The answer of an index that is not served and of every failure; returned through a DWORD it
// becomes 0xFFFFFFFF, the same value as kCapabilityUnserved.
constexpr int32_t kUnserved = -1;
// The merge of the caller's DEVMODE into the list query's context.
constexpr uint32_t kMergeCapabilityDevmode = 0x1000008;
// The personality this driver speaks.
constexpr char16_t kPersonality[] = u"TPLX";
// The ini key read by ReadPagesPerMinute, in the section named after the printer's driver, with 0
// as its default.
constexpr char16_t kPagesPerMinuteKey[] = u"PPM";
// Both buffers come from one allocation in ReadPagesPerMinute, and the path buffer starts right
// after these 261 name characters.
constexpr uint32_t kPrinterDriverNameChars = 261;
constexpr uint32_t kPathBufferChars = 260;

// The N-up kinds and their pages per sheet.
struct NupRow {
  uint32_t kind;
  uint32_t pages;
};
// The rows in the order the N-up answers list them; the kind-0 row (1 page) is the only row
// QueryNupList keeps whatever the stored kind is.
constexpr NupRow kNupTable[] = {{0, 1}, {1, 2}, {2, 4}, {3, 9}, {4, 16}};

// A context that holds only the static template's model record: the
// fixed facts of the model, without a printer.
SettingsContext TemplateContext() {
  // Every field is zero except the model record, so no printer, image or work area is attached to
  // this context.
  SettingsContext context = {};
  context.model = const_cast<ModelRecord*>(GetContextTemplate()->model);
  return context;
}

// Reads a number from the template's model record; DC_VERSION, DC_DRIVER and DC_COPIES use it, and
// so do the fallbacks when no stored DEVMODE can be read.
uint32_t TemplateModelNumber(int field) { return ModelNumber(GetContextTemplate()->model, field); }

// The static template's row of an item; null when it has none.
const SettingItemTemplate* FindTemplateRow(uint16_t id) {
  // A linear search in which the first row with a matching id wins; a template without an item
  // table yields null for every id.
  const ItemTemplateTable* table = GetContextTemplate()->items;
  if (table == nullptr) return nullptr;
  for (uint16_t i = 0; i < table->count; ++i) {
    if (table->rows[i].id == id) return &table->rows[i];
  }
  return nullptr;
}

// Any answer of ReadLockInfoBits other than 1 gives 0, so lock data that is missing or unreadable
// reads as "no lock bits set".
uint8_t ReadLockByte(HANDLE printer, uint16_t item) {
  BYTE lock = 0;
  if (ReadLockInfoBits(printer, &lock, item) != 1) return 0;
  return lock;
}

// Answers an index of the list query on its context.
int32_t AnswerListIndex(SettingsContext* context, uint16_t index, void* output) {
  // DC_BINADJUST, DC_EMF_COMPLIANT and DC_DATATYPE_PRODUCED count as list indexes but have no case
  // here, so they fall to default and answer -1 after the context was opened.
  switch (index) {
    case DC_FIELDS: {
      // DC_FIELDS reads dmFields from the merged image, which starts with the public DEVMODEW;
      // copying it into a local struct reads the field without going through the byte pointer.
      const BYTE* image = GetSettingsImage(context);
      if (image == nullptr) return kUnserved;
      DEVMODEW merged;
      std::memcpy(&merged, image, sizeof(merged));
      return static_cast<int32_t>(merged.dmFields);
    }
    case DC_PAPERS:
      return ListPaperNumbers(context, static_cast<uint16_t*>(output), kItemPaperSize);
    case DC_PAPERSIZE:
      return ListPaperSizes(context, static_cast<int32_t*>(output), kItemPaperSize);
    case DC_BINS:
      return ListBinNumbers(context, static_cast<uint16_t*>(output), kItemSelectedTray);
    case DC_BINNAMES:
      return ListBinNames(context, static_cast<WCHAR*>(output), kBinNameChars, kItemSelectedTray);
    case DC_ENUMRESOLUTIONS:
      return ListResolutionPairs(context, static_cast<int32_t*>(output));
    case DC_TRUETYPE:
      return QueryTrueTypeCapability(context);
    case DC_PAPERNAMES:
      return ListPaperNames(context, static_cast<WCHAR*>(output), kPaperNameChars, kItemPaperSize);
    case DC_COLLATE:
      return QueryCollateCapability(context);
    case DC_MEDIAREADY:
      return QueryMediaReady(context, static_cast<WCHAR*>(output));
    case DC_STAPLE:
      return QueryStapleCapability(context);
    default:
      return kUnserved;
  }
}

// Chooses which indexes go to QueryDeviceCapabilityList, which opens a context of the printer,
// instead of being answered from the template or printer data.
bool IsListIndex(uint16_t index) {
  switch (index) {
    case DC_FIELDS:
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_BINS:
    case DC_BINNAMES:
    case DC_ENUMRESOLUTIONS:
    case DC_TRUETYPE:
    case DC_PAPERNAMES:
    case DC_BINADJUST:
    case DC_EMF_COMPLIANT:
    case DC_DATATYPE_PRODUCED:
    case DC_COLLATE:
    case DC_MEDIAREADY:
    case DC_STAPLE:
      return true;
    default:
      return false;
  }
}

// `kind` is the DC index itself (DC_MINEXTENT or DC_MAXEXTENT). The width and length are written
// as two int16 values even when GetPaperExtent leaves them at 0, and the answer is
// GetPaperExtent's own result.
int32_t AnswerExtent(void* output, int kind) {
  SettingsContext context = TemplateContext();
  int16_t width = 0;
  int16_t length = 0;
  auto answer = static_cast<int32_t>(GetPaperExtent(&context, &width, &length, kind));
  if (output != nullptr) {
    auto* pair = static_cast<int16_t*>(output);
    pair[0] = width;
    pair[1] = length;
  }
  return answer;
}

// List indexes are checked first; every other index is answered from the template model, the
// printer data or the stored DEVMODE, and none of these paths opens a context.
int32_t Dispatch(HANDLE printer, uint16_t index, void* output, const DEVMODEW* devmode) {
  if (IsListIndex(index)) return QueryDeviceCapabilityList(printer, nullptr, index, output, devmode);
  switch (index) {
    case DC_MINEXTENT:
    case DC_MAXEXTENT:
      return AnswerExtent(output, index);
    case DC_DUPLEX:
      return QueryDuplexCapability(printer, index);
    case DC_SIZE:
      return static_cast<int32_t>(GetPublicDevmodeSize());
    case DC_EXTRA:
      // The private part of the DEVMODE: for example, a full image of 1000 bytes whose public part
      // is 220 bytes answers 780.
      return static_cast<int32_t>(GetDevmodeSize() - GetPublicDevmodeSize());
    case DC_VERSION:
      return static_cast<int32_t>(TemplateModelNumber(kModelSpecVersion));
    case DC_DRIVER:
      return static_cast<int32_t>(TemplateModelNumber(kModelDriverVersion));
    case DC_FILEDEPENDENCIES:
      return QueryFileDependencies();
    // Comes from the template context only, so the printer's own settings do not affect this
    // answer.
    case DC_ORIENTATION: {
      SettingsContext context = TemplateContext();
      return GetLandscapeRotation(&context);
    }
    case DC_COPIES:
      return static_cast<int32_t>(TemplateModelNumber(kModelMaxCopies));
    case DC_PERSONALITY:
      return QueryPersonality(output);
    // DC_PRINTRATE and DC_PRINTRATEPPM both read the same "PPM" ini value, and the unit is fixed
    // at pages per minute to match.
    case DC_PRINTRATE:
      return QueryPrintRate(printer);
    case DC_PRINTRATEUNIT:
      return PRINTRATEUNIT_PPM;
    case DC_PRINTRATEPPM:
      return ReadPagesPerMinute(printer);
    // Only DC_COLORDEVICE is sent to the stored DEVMODE here. DC_VERSION and DC_DRIVER are
    // answered from the template above, although QueryStoredDevmodeCapability can also answer
    // them.
    case DC_COLORDEVICE:
      return QueryStoredDevmodeCapability(printer, nullptr, index);
    case DC_NUP:
      // The N-up lock bits are taken from the lock byte of kItemLockDefault.
      return QueryNupList(printer, ReadLockByte(printer, kItemLockDefault), static_cast<DWORD*>(output));
    default:
      // DC_MANUFACTURER, DC_MODEL and DC_PRINTERMEM are not served; the
      // printer is not asked.
      return kUnserved;
  }
}

}  // namespace

DWORD HandleDeviceCapabilities(HANDLE printer, const WCHAR* /*deviceName*/, WORD capability, void* output,
                               const DEVMODEW* devmode) {
  uint16_t index = capability;
  // Subtracting 1 in 16 bits wraps index 0 round to 0xFFFF, so one unsigned comparison rejects
  // both 0 and every index above DC_NUP. Index DC_NUP gives DC_NUP - 1, which is not greater, so
  // it is served.
  if (static_cast<uint16_t>(index - 1) > DC_NUP - 1) return kCapabilityUnserved;
  // A -1 from Dispatch becomes 0xFFFFFFFF here.
  return static_cast<DWORD>(Dispatch(printer, index, output, devmode));
}

int32_t QueryDeviceCapabilityList(HANDLE printer, void* /*reserved*/, uint16_t index, void* output,
                                  const DEVMODEW* devmode) {
  // The PRINTER_INFO_2 block is freed when this function returns. If it is null, CheckInstallState
  // fetches the information itself.
  ScopedMem info(GetPrinterInfo(printer, kPrinterInfoLevel2));
  const auto* printerInfo = static_cast<const PRINTER_INFO_2W*>(info.get());
  // Flags 0 skip the connection's first-use check, but the terminal-server and client-folder
  // checks still run and can refuse with -1.
  if (CheckInstallState(printer, 0, printerInfo) != 1) return kUnserved;
  SettingsContext* context = OpenPrinterContextWithInfo(printer, printer, nullptr, kModePrinterInfo, printerInfo);
  if (context == nullptr) return kUnserved;
  int32_t answer = kUnserved;
  // DC_TRUETYPE and DC_DATATYPE_PRODUCED are answered from the printer's own settings without
  // merging the caller's DEVMODE. For every other index, a merge that returns 0 leaves the answer
  // at -1.
  bool merge = index != DC_TRUETYPE && index != DC_DATATYPE_PRODUCED;
  if (!merge || ApplySettingsState(context, devmode, kMergeCapabilityDevmode) != 0) {
    answer = AnswerListIndex(context, index, output);
  }
  // Runs on every path once a context exists, including after a failed merge.
  CloseSettingsContextEx(context, kCloseToCache1);
  return answer;
}

BOOL ReadStoredDevmode(HANDLE printer, BYTE* buffer) {
  // Reads the full DEVMODE size, public and private parts together.
  return ReadPrinterDevmodeBytes(printer, buffer, GetDevmodeSize()) ? TRUE : FALSE;
}

int32_t QueryStoredDevmodeCapability(HANDLE printer, void* /*reserved*/, uint16_t index) {
  if (index != DC_COLORDEVICE && index != DC_VERSION && index != DC_DRIVER) return kUnserved;
  // A failed allocation leaves `image` null, which counts the same as having no stored DEVMODE.
  ScopedMem block(AllocZero(GetDevmodeSize()));
  auto* image = static_cast<BYTE*>(block.get());
  bool stored = image != nullptr && ReadStoredDevmode(printer, image) != FALSE;
  // The colour answer has no fallback: without a stored DEVMODE it is -1.
  if (index == DC_COLORDEVICE) {
    if (!stored) return kUnserved;
    return IsStoredDevmodeColor(ReadLockByte(printer, kItemLockColor), image);
  }
  DEVMODEW devmode = {};
  // Only the public DEVMODEW part is copied; if nothing is stored, the zeroed struct stays unused
  // because the model record answers instead.
  if (stored) std::memcpy(&devmode, image, sizeof(devmode));
  if (index == DC_VERSION) {
    return stored ? devmode.dmSpecVersion : static_cast<int32_t>(TemplateModelNumber(kModelSpecVersion));
  }
  return stored ? devmode.dmDriverVersion : static_cast<int32_t>(TemplateModelNumber(kModelDriverVersion));
}

int32_t QueryDuplexCapability(HANDLE printer, uint16_t index) {
  if (index != DC_DUPLEX) return kUnserved;
  // The printer-data value name comes from the template's duplex item row; a missing row or key
  // name answers -1.
  const SettingItemTemplate* row = FindTemplateRow(kItemDuplexOption);
  if (row == nullptr || row->key == nullptr) return kUnserved;
  uint32_t value = 0;
  if (!ReadPrinterData(printer, &value, sizeof(value), row->key)) return kUnserved;
  // A non-zero stored value answers 1 whatever the lock says; only a stored 0 leaves the decision
  // to the duplex lock bit.
  if (value != 0) return 1;
  return (ReadLockByte(printer, kItemLockDefault) & kLockDuplexBit) != 0 ? 1 : 0;
}

int32_t QueryFileDependencies() { return 0; }

int32_t QueryTrueTypeCapability(SettingsContext* context) {
  // DCTT_SUBDEV is added only when bit 0 of the front function item is set.
  if ((GetItemValue(context, kItemFrontFunc) & 1) != 0) return static_cast<int32_t>(DCTT_BITMAP | DCTT_SUBDEV);
  return static_cast<int32_t>(DCTT_BITMAP);
}

int32_t QueryCollateCapability(SettingsContext* context) { return HasSortTypeChoices(context) ? 1 : 0; }

int32_t QueryStapleCapability(SettingsContext* context) {
  return HasCommandValueList(context, kItemStapleType) != 0 ? 1 : 0;
}

int32_t QueryPersonality(void* output) {
  if (output != nullptr) {
    auto* name = static_cast<WCHAR*>(output);
    // Zeroing all kPersonalityChars characters first means the characters copied after it are
    // already terminated, because the copy loop writes no terminator itself.
    std::memset(name, 0, kPersonalityChars * sizeof(WCHAR));
    for (size_t i = 0; kPersonality[i] != 0; ++i) name[i] = kPersonality[i];
  }
  return 1;
}

int32_t ReadPagesPerMinute(HANDLE printer) {
  // One zeroed block holds 521 WCHARs: 261 for the driver name, then 260 for the path.
  ScopedMem block(AllocZero((kPrinterDriverNameChars + kPathBufferChars) * sizeof(WCHAR)));
  auto* driverName = static_cast<WCHAR*>(block.get());
  if (driverName == nullptr) return 0;
  WCHAR* path = driverName + kPrinterDriverNameChars;
  GetDriverNameForPrinter(printer, driverName, kPrinterDriverNameChars);
  GetDriverDataPath(printer, path, kPathBufferChars);
  // If either lookup leaves its buffer empty, the answer is 0 and the ini file is not read.
  if (driverName[0] == 0 || path[0] == 0) return 0;
  return ReadIniInt(driverName, kPagesPerMinuteKey, 0, path);
}

int32_t QueryPrintRate(HANDLE printer) { return ReadPagesPerMinute(printer); }

int32_t QueryMediaReady(SettingsContext* context, WCHAR* output) {
  if (context == nullptr) return 0;
  // Each tray adds at most one paper, so kMediaReadyTrays entries can never overflow.
  uint32_t papers[kMediaReadyTrays] = {};
  uint16_t codes[kMediaReadyTrays] = {};
  int32_t count = 0;
  for (uint16_t n = 0; n < kMediaReadyTrays; ++n) {
    auto fitted = static_cast<uint32_t>(GetItemValue(context, static_cast<uint16_t>(kItemFirstTrayFitted + n)));
    auto paper = static_cast<uint32_t>(GetItemValue(context, static_cast<uint16_t>(kItemTray1Paper + n)));
    // A tray is skipped unless the low 16 bits of both its fitted value and its paper value are
    // non-zero, and only those 16 bits are compared.
    if ((fitted & 0xFFFF) == 0 || (paper & 0xFFFF) == 0) continue;
    paper &= 0xFFFF;
    bool seen = false;
    // A paper held by an earlier tray is skipped, so a paper's first tray decides its position and
    // option code.
    for (int32_t i = 0; i < count && !seen; ++i) seen = papers[i] == paper;
    if (seen) continue;
    papers[count] = paper;
    // The option code is taken from the same tray's paper item and goes to LoadPaperDisplayName
    // along with the paper.
    codes[count] = static_cast<uint16_t>(GetOptionById(context, static_cast<uint16_t>(kItemTray1Paper + n)));
    ++count;
  }
  // The count is returned even when `output` is null; when given, `output` needs count ×
  // kPaperNameChars characters.
  if (output != nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      LoadPaperDisplayName(context, papers[i], codes[i], output + static_cast<size_t>(i) * kPaperNameChars,
                           kPaperNameChars);
    }
  }
  return count;
}

int32_t QueryNupList(HANDLE printer, uint8_t lockByte, DWORD* output) {
  // Locked only when bit 0x08 is set and bit 0x10 is clear. For example, 0x08 is locked, while
  // 0x18 and 0x00 are not and list all five rows.
  bool locked = (lockByte & kLockNupBit) != 0 && (lockByte & kLockNupAllBit) == 0;
  if (!locked) {
    int32_t count = 0;
    for (const NupRow& row : kNupTable) {
      if (output != nullptr) output[count] = row.pages;
      ++count;
    }
    return count;
  }
  ScopedMem block(AllocZero(GetDevmodeSize()));
  auto* image = static_cast<BYTE*>(block.get());
  // Under the lock, an allocation or read failure answers 0 values.
  if (image == nullptr || ReadStoredDevmode(printer, image) == FALSE) return 0;
  uint8_t kind = DmGetNupPostKind(image);
  // The answer counts the values written: kind 0 matches only the first
  // row, so a caller sizing its buffer by it never reads past them.
  int32_t count = 0;
  for (const NupRow& row : kNupTable) {
    // With a stored kind of 2, rows 0 and 2 pass and write 1 and 4, for a count of 2. A stored
    // kind matching no row (for example 7) leaves only the first row, for a count of 1.
    if (row.kind != 0 && row.kind != kind) continue;
    if (output != nullptr) output[count] = row.pages;
    ++count;
  }
  return count;
}
