// Building a script's DEVMODE: the spooler's stored default, or the
// settings library's image with items set; public fields written through
// offset helpers.
#include "devmode_build.h"

#include <cstring>

#include "context/context.h"
#include "devmode/paper_selection.h"
#include "devmode/settings_state.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "library/context_open.h"
#include "rules/item_actions.h"
#include "standin/core.h"
#include "win/windows.h"

namespace tplxprint {
namespace {

// Where a script field lands in a DEVMODEW: its byte offset, its width (2 for a short, 4 for a
// DWORD, 64 for the 32-character form name) and the dmFields bit set with it.
struct FieldPlace {
  const char* name;
  size_t offset;
  size_t size;
  DWORD bit;
};

// The names are those of the parser's kFields; ApplyDevmodeFields matches by name, so a name
// missing here would write nothing.
const FieldPlace kPlaces[] = {
    {"orientation", offsetof(DEVMODEW, dmOrientation), 2, DM_ORIENTATION},
    {"papersize", offsetof(DEVMODEW, dmPaperSize), 2, DM_PAPERSIZE},
    {"paperlength", offsetof(DEVMODEW, dmPaperLength), 2, DM_PAPERLENGTH},
    {"paperwidth", offsetof(DEVMODEW, dmPaperWidth), 2, DM_PAPERWIDTH},
    {"scale", offsetof(DEVMODEW, dmScale), 2, DM_SCALE},
    {"copies", offsetof(DEVMODEW, dmCopies), 2, DM_COPIES},
    {"defaultsource", offsetof(DEVMODEW, dmDefaultSource), 2, DM_DEFAULTSOURCE},
    {"printquality", offsetof(DEVMODEW, dmPrintQuality), 2, DM_PRINTQUALITY},
    {"color", offsetof(DEVMODEW, dmColor), 2, DM_COLOR},
    {"duplex", offsetof(DEVMODEW, dmDuplex), 2, DM_DUPLEX},
    {"yresolution", offsetof(DEVMODEW, dmYResolution), 2, DM_YRESOLUTION},
    {"ttoption", offsetof(DEVMODEW, dmTTOption), 2, DM_TTOPTION},
    {"collate", offsetof(DEVMODEW, dmCollate), 2, DM_COLLATE},
    {"mediatype", offsetof(DEVMODEW, dmMediaType), 4, DM_MEDIATYPE},
    {"dithertype", offsetof(DEVMODEW, dmDitherType), 4, DM_DITHERTYPE},
    {"icmmethod", offsetof(DEVMODEW, dmICMMethod), 4, DM_ICMMETHOD},
    {"icmintent", offsetof(DEVMODEW, dmICMIntent), 4, DM_ICMINTENT},
    {"formname", offsetof(DEVMODEW, dmFormName), 64, DM_FORMNAME},
};

// These helpers check no bounds and use the host's byte order; callers make the buffer long enough
// first.
void Put16(std::vector<uint8_t>* b, size_t at, uint16_t v) { std::memcpy(b->data() + at, &v, sizeof v); }
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) { std::memcpy(b->data() + at, &v, sizeof v); }
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  uint16_t v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// Always writes 32 characters: at most 31 from the name, then zeros. A 40-character name therefore
// keeps 31 characters and a terminator.
void PutName(std::vector<uint8_t>* b, size_t at, const std::u16string& name) {
  for (size_t i = 0; i < 32; ++i) Put16(b, at + 2 * i, i < name.size() && i < 31 ? name[i] : 0);
}


// Folds ASCII capitals only ('A' + 32 is 'a'); every other byte is unchanged.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

// The settings library's image with the items set, its DEVMODE part; the
// image starts from `base` when one is given. Each item set runs the
// action rules of its description node and the paper refresh, as a choice
// in the dialog does.
bool ItemsDevmode(const Script& script, HANDLE printer, const std::u16string& printerName,
                  const std::vector<uint8_t>& base, std::vector<uint8_t>* devmode, std::string* error) {
  // Once a step fails, `ok` skips all the later work, so every path still reaches
  // ReleaseSettingsContext and DetachSettingsLibrary at the end.
  AttachSettingsLibrary();
  SettingsContext* context = OpenSettingsContext(printer, printer, nullptr, kModeSheets);
  bool ok = context != nullptr && GetSettingsImage(context) != nullptr;
  if (!ok) *error = script.fileName + ": no settings for the printer (its description cannot be loaded)";
  // `base` is merged before any item is set, so the script's items are applied on top of it.
  if (ok && !base.empty() && ApplySettingsState(context, reinterpret_cast<const DEVMODEW*>(base.data()), kApplyRequest) == 0) {
    *error = script.fileName + ": the DEVMODE given cannot be merged into the printer's settings";
    ok = false;
  }
  for (size_t i = 0; ok && i < script.items.size(); ++i) {
    const ItemSetting& item = script.items[i];
    std::string where = script.fileName + ":" + std::to_string(item.line) + ": ";
    // An item given by name is resolved here; 0 (no such name) skips FindItem and reports the item
    // as unknown.
    uint16_t id = item.name.empty() ? item.id : FindItemIdByName(item.name);
    std::string shown = item.name.empty() ? std::to_string(item.id) : item.name;
    SettingItem* row = id != 0 ? FindItem(context, id) : nullptr;
    if (row == nullptr) {
      *error = where + "no setting item " + shown + (item.name.empty() ? "" : " (tplxhost items lists them)");
      ok = false;
    } else if (item.isText) {
      std::u16string text = item.text;
      if (SetItemString(context, row, text.c_str()) == nullptr) {
        *error = where + "setting item " + shown + " takes no text";
        ok = false;
      }
    } else if (SetItemNumber(context, row, item.value) == 0) {
      *error = where + "setting item " + shown + " takes no number";
      ok = false;
    }
    // The action rules run after each item that was set, in the script's order.
    if (ok) ApplyItemActions(context, id);
  }
  // The paper refresh runs once, after every item has been set.
  if (ok && !script.items.empty()) ApplyPaperSelection(context, kPaperSelectionRefresh);
  if (ok) {
    const BYTE* image = GetSettingsImage(context);
    // GetDevmodeSize() bytes of the image make up the DEVMODE part.
    devmode->assign(image, image + GetDevmodeSize());
    // An image whose public header the library's defaults left empty gets
    // the header of this driver's DEVMODE: the public size and the private
    // size after it.
    if (Get16(*devmode, kDmSizeOffset) != GetPublicDevmodeSize() ||
        Get16(*devmode, kDmDriverExtraOffset) != GetPrivateDevmodeSize()) {
      // The spec version, both sizes and the device name are written, so the result reads as this
      // driver's DEVMODE.
      Put16(devmode, kDmSpecVersionOffset, DM_SPECVERSION);
      Put16(devmode, kDmSizeOffset, static_cast<uint16_t>(GetPublicDevmodeSize()));
      Put16(devmode, kDmDriverExtraOffset, static_cast<uint16_t>(GetPrivateDevmodeSize()));
      PutName(devmode, offsetof(DEVMODEW, dmDeviceName), printerName);
    }
  }
  ReleaseSettingsContext(context, kCloseFree);
  DetachSettingsLibrary();
  return ok;
}

}  // namespace

// Key names are searched first, then symbol names; each side is lowercased, so "XPD_Collate" is
// matched by "collate" or "COLLATE".
uint16_t FindItemIdByName(const std::string& name) {
  std::string wanted = Lower(name);
  const ItemTemplateTable* table = GetItemTemplateTable();
  for (uint16_t i = 0; table != nullptr && i < table->count; ++i) {
    const SettingItemTemplate& t = table->rows[i];
    if (t.keyName == nullptr || t.keyName[0] == 0) continue;
    std::string key;
    // Each wide character is narrowed to one byte, and anything above ASCII becomes '?'.
    for (const WCHAR* c = t.keyName; *c != 0; ++c) key += static_cast<char>(*c < 0x80 ? *c : '?');
    if (Lower(key) == wanted) return t.id;
  }
  // Items no settings file stores are known by their symbol, without its
  // prefix.
  const ItemNameTable* names = GetItemNameTable();
  for (uint16_t i = 0; names != nullptr && i < names->count; ++i) {
    const ItemNameEntry& row = names->rows[i];
    if (row.itemId == 0 || row.symbol == nullptr) continue;
    std::string symbol = row.symbol;
    // rfind at position 0 is a prefix test that strips "XPD_" only from the front.
    if (symbol.rfind("XPD_", 0) == 0) symbol = symbol.substr(4);
    if (Lower(symbol) == wanted) return row.itemId;
  }
  return 0;
}

// The first call only asks for the size needed; a size below PRINTER_INFO_2W means no usable
// answer, and the second call fills the buffer.
std::vector<uint8_t> StoredDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<uint8_t> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (info->pDevMode == nullptr) return {};
  const auto* dm = reinterpret_cast<const uint8_t*>(info->pDevMode);
  // The whole DEVMODE is dmSize plus dmDriverExtra bytes, and all of it must lie inside the
  // returned buffer before it is copied.
  size_t size = size_t(info->pDevMode->dmSize) + info->pDevMode->dmDriverExtra;
  // The spooler's answer holds the whole DEVMODE inside its buffer.
  if (dm < buffer.data() || dm + size > buffer.data() + buffer.size()) return {};
  return std::vector<uint8_t>(dm, dm + size);
}

// With no fields the DEVMODE is left exactly as it was, even if it is empty.
void ApplyDevmodeFields(const std::vector<DevmodeField>& fields, const std::u16string& device,
                        std::vector<uint8_t>* devmode) {
  if (fields.empty()) return;
  // Any DEVMODE shorter than a DEVMODEW, the empty one included, is replaced by a zeroed public
  // one whose dmDriverExtra is 0.
  if (devmode->size() < sizeof(DEVMODEW)) {
    devmode->assign(sizeof(DEVMODEW), 0);
    PutName(devmode, offsetof(DEVMODEW, dmDeviceName), device);
    Put16(devmode, offsetof(DEVMODEW, dmSpecVersion), DM_SPECVERSION);
    Put16(devmode, offsetof(DEVMODEW, dmSize), sizeof(DEVMODEW));
  }
  for (const DevmodeField& f : fields) {
    // Each field is matched against every place; if a name comes twice, the later value wins. Its
    // bit is ORed into dmFields.
    for (const FieldPlace& p : kPlaces) {
      if (f.name != p.name) continue;
      if (p.size == 2) Put16(devmode, p.offset, static_cast<uint16_t>(f.value));
      if (p.size == 4) Put32(devmode, p.offset, static_cast<uint32_t>(f.value));
      if (p.size == 64) PutName(devmode, p.offset, f.text);
      Put32(devmode, offsetof(DEVMODEW, dmFields), Get32(*devmode, offsetof(DEVMODEW, dmFields)) | p.bit);
    }
  }
}

// The DEVMODE is cleared first; on failure it stays empty, because ItemsDevmode assigns it only on
// success.
bool BuildDevmode(const Script& script, const std::u16string& printer, const std::vector<uint8_t>& base,
                  std::vector<uint8_t>* devmode, std::string* error) {
  devmode->clear();
  // 'devmode none' returns the empty DEVMODE without opening the printer.
  if (script.devmodeNone) return true;
  std::u16string name = printer;
  // OpenPrinterW takes a non-const name, hence the copy `name`.
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, nullptr)) {
    *error = "no printer '" + standin::Utf16ToUtf8(printer) + "' in this world (tplxhost printer list shows the printers)";
    return false;
  }
  bool ok = true;
  if (!script.items.empty()) {
    // Items need the settings library; without items, `base` or the stored default is used as
    // given.
    ok = ItemsDevmode(script, handle, printer, base, devmode, error);
  } else {
    *devmode = base.empty() ? StoredDevmode(handle) : base;
  }
  // The printer is closed before the fields are written, and fields are written only when the base
  // was built.
  ClosePrinter(handle);
  if (ok) ApplyDevmodeFields(script.devmode, printer, devmode);
  return ok;
}

}  // namespace tplxprint
