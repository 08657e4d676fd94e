// The interface DLL's printer-data and registry records.
#include "ui64/services/driver_data.h"

#include <cstring>
#include <string>

#include "context/context.h"
#include "context/library_memory.h"
#include "context/model.h"
#include "context/printer_info.h"
#include "system/file_names.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_data.h"
#include "system/registry_values.h"
#include "files/stored_items.h"
#include "items/byte_fields.h"
#include "items/item_table.h"
#include "system/printer_queries.h"
#include "win/registry.h"
#include "win/spool.h"

namespace {

constexpr DWORD kPrinterInfoLevel = 2;
constexpr DWORD kDriverInfoLevel = 3;
// Where the driver ini names the option-constraint DLL's file.
constexpr char16_t kDriversFileSection[] = u"DriversFileName";
constexpr uint32_t kEdFileNameChars = 26;  // 25 characters and the terminator
constexpr char16_t kPrintLogFolder[] = u"temp\\PrintLog";
constexpr char16_t kLogExtension[] = u"log";
constexpr uint16_t kSaveDeviceSetupOn = 1;

// Bytes of a text with its terminator, as REG_SZ values are stored.
uint32_t TextBytes(const WCHAR* text) {
  return static_cast<uint32_t>((std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR));
}

bool StoreText(HANDLE printer, const WCHAR* text, const WCHAR* valueName) {
  return WritePrinterDataTyped(printer, text, TextBytes(text), REG_SZ, valueName);
}

// The part after the last backslash of a path; null for a null path, one
// without a backslash or one that ends with it.
const WCHAR* FilePartOf(const WCHAR* path) {
  if (path == nullptr) return nullptr;
  const WCHAR* slash = nullptr;
  for (const WCHAR* c = path; *c != 0; ++c) {
    if (*c == u'\\') slash = c;
  }
  if (slash == nullptr || slash[1] == 0) return nullptr;
  return slash + 1;
}

enum class DriverFile { kDriverPath, kHelpFile };

// The file part of a DRIVER_INFO_3 path into `buffer` of `size`
// characters: true, or false (the buffer emptied when it has room).
bool CopyDriverFilePart(SettingsContext* context, DriverFile which, WCHAR* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return false;
  buffer[0] = 0;
  if (context == nullptr) return false;
  ScopedMem info(GetPrinterDriverInfo(context->printer, kDriverInfoLevel));
  const auto* driver = static_cast<const DRIVER_INFO_3W*>(info.get());
  if (driver == nullptr) return false;
  const WCHAR* part = FilePartOf(which == DriverFile::kDriverPath ? driver->pDriverPath : driver->pHelpFile);
  return part != nullptr && CopyPathText(buffer, size, part);
}

// Stores the file part of a DRIVER_INFO_3 path through the work area's
// text buffer; the write's own answer is not checked.
int SaveDriverFilePart(SettingsContext* context, DriverFile which, const WCHAR* valueName) {
  if (context == nullptr || context->work == nullptr) return 0;
  WCHAR* text = context->work->textBuffer;
  if (!CopyDriverFilePart(context, which, text, kTextBufferChars)) return 0;
  StoreText(context->printer, text, valueName);
  return 1;
}

// A name of the model record stored as a terminated REG_SZ; a name the
// record lacks counts as stored.
bool StoreModelName(HANDLE printer, const SettingsContext* context, int field, const WCHAR* valueName) {
  const WCHAR* name = ModelText(context->model, field);
  if (name == nullptr || name[0] == 0) return true;
  return StoreText(printer, name, valueName);
}

enum class InfoName { kPrinter, kDriver };

int StorePrinterInfoName(HANDLE printer, InfoName which, const WCHAR* valueName) {
  ScopedMem info(GetPrinterInfo(printer, kPrinterInfoLevel));
  const auto* printerInfo = static_cast<const PRINTER_INFO_2W*>(info.get());
  if (printerInfo == nullptr) return 0;
  const WCHAR* name = which == InfoName::kPrinter ? printerInfo->pPrinterName : printerInfo->pDriverName;
  if (name == nullptr) return 0;
  return StoreText(printer, name, valueName) ? 1 : 0;
}

// Item defaults are kept under the item's key name: it stands in for the
// row's value name for one read or write and is put back at once.
template <typename Transfer>
int WithKeyNameAsValueName(SettingItem* row, Transfer transfer) {
  if (row == nullptr || row->extra == nullptr || row->extra->keyName == nullptr || row->extra->keyName[0] == 0) {
    return 0;
  }
  const WCHAR* valueName = row->key;
  row->key = row->extra->keyName;
  int answer = transfer();
  row->key = valueName;
  return answer;
}

}  // namespace

int ReadItemDefault(HANDLE printer, SettingsContext* context, SettingItem* row) {
  return WithKeyNameAsValueName(row, [&] { return ReadItemFromPrinterData(printer, context, row, 0, nullptr); });
}

int SaveItemDefault(HANDLE printer, SettingsContext* context, SettingItem* row) {
  return WithKeyNameAsValueName(row, [&] { return WriteItemToPrinterData(printer, context, row); });
}

int SetSpoolerDriverInfo(HANDLE printer, SettingsContext* context) {
  if (context == nullptr) return 0;
  // Both names are stored with their terminator, so that a reader taking
  // them as strings stops inside the value.
  bool module = StoreModelName(printer, context, kModelResourceDllName, kUserModeDriverValue);
  bool ini = StoreModelName(printer, context, kModelIniFileName, kDriverIniFileNameValue);
  SaveDriverGRFileName(context);
  SaveDriverEDFileName(context);
  return module && ini ? 1 : 0;
}

int SetPermissionData(HANDLE printer, const void* data, uint32_t byteSize) {
  return WritePrinterDataTyped(printer, data, byteSize, REG_DWORD, kPermissionValue) ? 1 : 0;
}

int SaveTplxPrinterName(HANDLE printer) {
  return StorePrinterInfoName(printer, InfoName::kPrinter, kTplxPrinterNameValue);
}

int SaveDriverNameData(HANDLE printer) { return StorePrinterInfoName(printer, InfoName::kDriver, kDriverNameValue); }

int ReadTplxPrinterName(HANDLE printer, WCHAR* buffer, SettingsContext* context) {
  WCHAR* target = buffer;
  if (target == nullptr && context != nullptr && context->work != nullptr) target = context->work->printerName;
  if (target == nullptr) return 0;
  constexpr uint32_t kChars = kPrinterNameValueBytes / sizeof(WCHAR);
  // A value that fills the buffer without a terminator is cut by one
  // character, so that the name read is always terminated.
  WCHAR read[kChars + 1] = {};
  if (!ReadPrinterData(printer, read, kPrinterNameValueBytes, kTplxPrinterNameValue)) return 0;
  read[kChars - 1] = 0;
  std::memcpy(target, read, kChars * sizeof(WCHAR));
  return 1;
}

int SaveDriverGRFileName(SettingsContext* context) {
  return SaveDriverFilePart(context, DriverFile::kDriverPath, kDriverGrFileNameValue);
}

int SaveHelpFileNameData(SettingsContext* context) {
  return SaveDriverFilePart(context, DriverFile::kHelpFile, kHelpFileNameValue);
}

int SaveDriverEDFileName(SettingsContext* context) {
  if (context == nullptr) return 0;
  WCHAR name[kEdFileNameChars] = {};
  ReadIniString(kDriversFileSection, kDriverEdFileNameValue, u"", name, kEdFileNameChars,
                GetDriverIniFilePath(context));
  return StoreText(context->printer, name, kDriverEdFileNameValue) ? 1 : 0;
}

int GetDriverPathFileName(void* /*ignored*/, WCHAR* buffer, uint32_t size, SettingsContext* context) {
  return CopyDriverFilePart(context, DriverFile::kDriverPath, buffer, size) ? 1 : 0;
}

int GetHelpFileFileName(void* /*ignored*/, WCHAR* buffer, uint32_t size, SettingsContext* context) {
  return CopyDriverFilePart(context, DriverFile::kHelpFile, buffer, size) ? 1 : 0;
}

int SaveLogFileName(int write, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  if (EnsurePrintLogSettings(context) == 0) return 0;
  if (write == 0) return 1;
  WCHAR* text = context->work->textBuffer;
  WCHAR logName[kPathChars] = {};
  if (!CopyDriverFilePart(context, DriverFile::kDriverPath, text, kTextBufferChars) ||
      !ReplaceFileExtension(logName, text, kLogExtension)) {
    return 0;
  }
  StoreText(context->printer, logName, kLogFileNameValue);
  return 1;
}

int EnsurePrintLogSettings(SettingsContext* /*context*/) {
  ScopedMem block(AllocZero(kRegistryTextBytes));
  auto* value = static_cast<WCHAR*>(block.get());
  if (value == nullptr) return 0;
  if (!ReadRegistryValue(kPrintLogKey, kLogFileDirectoryValue, value, kRegistryTextBytes) || value[0] == 0) {
    WCHAR folder[kPathChars] = {};
    if (BuildWindowsFolderPath(folder, kPathChars, kPrintLogFolder)) {
      WriteRegistryValue(kPrintLogKey, kLogFileDirectoryValue, folder, TextBytes(folder), REG_SZ);
    }
  }
  std::memset(value, 0, kRegistryTextBytes);
  if (!ReadRegistryValue(kPrintLogKey, kMaxLogFileSizeValue, value, kRegistryTextBytes)) {
    DWORD size = kDefaultMaxLogFileSize;
    WriteRegistryValue(kPrintLogKey, kMaxLogFileSizeValue, &size, sizeof size, REG_DWORD);
  }
  return 1;
}

int WriteRegistryValue(const WCHAR* key, const WCHAR* valueName, const void* data, uint32_t byteSize, DWORD type) {
  if (key == nullptr || valueName == nullptr || data == nullptr) return 0;
  HKEY opened = nullptr;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, key, &opened) != ERROR_SUCCESS) return 0;
  LONG status = RegSetValueExW(opened, valueName, 0, type, static_cast<const BYTE*>(data), byteSize);
  RegCloseKey(opened);
  return status == ERROR_SUCCESS ? 1 : 0;
}

int WriteDrvRegistryString(const WCHAR* valueName, const WCHAR* text, uint32_t byteSize) {
  return WriteRegistryValue(kDriverRegistryKey, valueName, text, byteSize, REG_SZ);
}

bool WritePrinterDataString(HANDLE printer, const WCHAR* text, uint32_t byteSize, const WCHAR* valueName) {
  return WritePrinterDataTyped(printer, text, byteSize, REG_SZ, valueName);
}

int IsSaveDeviceSetupOn(SettingsContext* /*context*/) {
  ScopedMem block(AllocZero(kRegistryTextBytes));
  auto* value = static_cast<BYTE*>(block.get());
  if (value == nullptr) return 0;
  if (!ReadRegistryValue(kCustomSetupKey, kSaveDeviceSetupValue, value, kRegistryTextBytes)) return 0;
  return LoadU16(value, 0) == kSaveDeviceSetupOn ? 1 : 0;
}

int HasSpoolerDevmode(HANDLE printer) {
  ScopedMem info(GetPrinterInfo(printer, kPrinterInfoLevel));
  const auto* printerInfo = static_cast<const PRINTER_INFO_2W*>(info.get());
  return printerInfo != nullptr && printerInfo->pDevMode != nullptr ? 1 : 0;
}
