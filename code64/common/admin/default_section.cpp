// The shadow copy and the default section. The section transfers use the
// section in the work area's printer-name buffer: the printer name is kept
// in the section buffer while the default section's name stands there.
#include "admin/default_section.h"

#include <cstring>
#include <string>

#include "context/context.h"
#include "context/library_memory.h"
#include "files/printer_config_file.h"
#include "devmode/value_validation.h"
#include "files/settings_files.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/settings_image.h"
#include "admin/admin_locks.h"
#include "system/printer_names.h"

namespace {

constexpr char16_t kDefaultSectionSuffix[] = u".DefaultSection";
constexpr uint32_t kSectionChars = 261;
// Item ranges leave out the log-code items 10001-10003.
constexpr uint32_t kRangeSkipLogCodes = 0x8;

struct ItemRange {
  uint16_t first;
  uint16_t last;
};
constexpr ItemRange kLockedRanges[] = {{35, 717}, {10001, 10442}, {1496, 1586}};
constexpr ItemRange kSectionRanges[] = {{10001, 10442}, {1496, 1586}};

// Copies a text into a buffer of `size` characters; false (nothing
// copied) when it does not fit.
bool CopyText(WCHAR* buffer, uint32_t size, const WCHAR* text) {
  size_t length = std::char_traits<WCHAR>::length(text);
  if (length >= size) return false;
  std::memcpy(buffer, text, (length + 1) * sizeof(WCHAR));
  return true;
}

// The default section's name; false when there is no printer name or the
// name would not fit.
bool BuildSectionName(SettingsContext* context, WCHAR (&section)[kSectionChars]) {
  const WCHAR* printerName = GetPrinterName(context);
  if (printerName == nullptr) return false;
  size_t length = std::char_traits<WCHAR>::length(printerName);
  size_t suffix = std::char_traits<char16_t>::length(kDefaultSectionSuffix);
  if (length + suffix >= kSectionChars) return false;
  std::memcpy(section, printerName, length * sizeof(WCHAR));
  std::memcpy(section + length, kDefaultSectionSuffix, (suffix + 1) * sizeof(WCHAR));
  return true;
}

// TransferSettingsItems with the default section standing in for the
// printer's section; the printer name is back on return. 0 when the names
// cannot be swapped.
int TransferDefaultSection(SettingsContext* context, const WCHAR* section, const WCHAR* file, uint32_t flags) {
  ContextWorkArea* work = context->work;
  if (!CopyText(work->sectionBuffer, kSectionChars, work->printerName)) return 0;
  if (!CopyText(work->printerName, kPrinterNameChars, section)) return 0;
  int result = TransferSettingsItems(context->printer, file, flags, context);
  CopyText(work->printerName, kPrinterNameChars, work->sectionBuffer);
  return result;
}

// WriteItemRange over both ranges of the default section; 0 when either
// answered 0.
int TransferSectionRanges(SettingsContext* context, const WCHAR* section, const WCHAR* file, uint32_t flags) {
  WCHAR keyBuffer[kSectionChars] = {};
  int result = 1;
  for (const ItemRange& range : kSectionRanges) {
    if (WriteItemRange(file, flags, context, section, keyBuffer, range.first, range.last) == 0) result = 0;
  }
  return result;
}

}  // namespace

void ValidateItemRange(SettingsContext* context, uint16_t firstId, uint16_t lastId) {
  for (uint32_t id = firstId; id <= lastId; ++id) {
    auto itemId = static_cast<uint16_t>(id);
    if (FindItem(context, itemId) != nullptr) ValidateItemValue(itemId, GetItemValue(context, itemId), context);
  }
}

bool ReadDefaultSection(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return false;
  WCHAR section[kSectionChars] = {};
  if (!BuildSectionName(context, section)) return false;
  const WCHAR* key = GetItemKeyName(context, kItemMachineId);
  if (key == nullptr) return false;
  const WCHAR* file = GetSettingsFilePath(context);
  WCHAR* text = context->work->textBuffer;
  text[0] = 0;
  ReadIniString(section, key, u"", text, kSectionChars, file);
  if (text[0] == 0) return false;
  TransferDefaultSection(context, section, file, kTransferRead);
  TransferSectionRanges(context, section, file, kTransferRead | kRangeSkipLogCodes);
  return true;
}

bool WriteDefaultSection(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return false;
  WCHAR section[kSectionChars] = {};
  if (!BuildSectionName(context, section)) return false;
  const WCHAR* file = GetSettingsFilePath(context);
  bool written = TransferDefaultSection(context, section, file, kTransferWrite) != 0;
  if (TransferSectionRanges(context, section, file, kTransferWrite | kRangeSkipLogCodes) == 0) written = false;
  return written;
}

int RefreshDefaultSettings(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr || context->work->shadowCopy == nullptr) return 0;
  BYTE* image = GetSettingsImage(context);
  if (image == nullptr || IsImagePlaceholder(image)) return 0;
  uint32_t size = GetSettingsImageSize();
  ScopedMem kept(AllocZero(size));
  if (kept.get() == nullptr) return 0;
  std::memcpy(kept.get(), image, size);
  BYTE* shadow = context->work->shadowCopy;
  if (!ReadDefaultSection(context)) {
    ReadLockDefaultData(context->printer, context);
    std::memcpy(image, shadow, size);
    for (const ItemRange& range : kLockedRanges) ValidateItemRange(context, range.first, range.last);
  }
  std::memcpy(shadow, image, size);
  // Both mirrors are written even when the first write fails; the working
  // image comes back in any case.
  bool written = WriteLockDefaultData(context->printer, context) != 0;
  if (!WriteDefaultSection(context)) written = false;
  std::memcpy(image, kept.get(), size);
  return written ? 1 : 0;
}
