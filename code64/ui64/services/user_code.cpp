// User-code settings from printer data or the user-code ini.
#include "ui64/services/user_code.h"

#include <cstdint>

#include "admin/user_code_defaults.h"
#include "context/context.h"
#include "context/library_memory.h"
#include "items/item_table.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "system/file_paths.h"
#include "system/ini_access.h"
#include "system/printer_data.h"
#include "system/printer_names.h"
#include "system/printer_queries.h"

namespace {

constexpr uint32_t kPathChars = 260;

}  // namespace

int ReadUserCodeSettings(SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  if (IsRemotePrinter(context) != 0) return 0;
  // A value that cannot be read leaves the switch off: the ini decides.
  uint8_t serverUse = 0;
  if (!ReadPrinterData(context->printer, &serverUse, sizeof serverUse, kServerUseValue)) serverUse = 0;
  if (serverUse == 0) return LoadUserCodeDefaults(context);

  uint8_t use = 0;
  if (!ReadPrinterData(context->printer, &use, sizeof use, kUserCodeUseValue)) use = 0;
  SetItemValue(context, kItemLogCodeUse, use);
  // The code is at most 8 characters: the 9 bytes need not end in a
  // terminator, and the conversion never reads past them.
  char code[kUserCodeValueBytes] = {};
  if (!ReadPrinterData(context->printer, code, kUserCodeValueBytes, kUserCodeValue)) code[0] = 0;
  WCHAR wide[kUserCodeValueBytes] = {};
  AnsiFieldToWide(wide, code, sizeof code);
  SettingItem* row = FindItem(context, kItemLogCode);
  if (row != nullptr) SetItemString(context, row, wide);
  return 1;
}

int WriteUserCodeState(const WCHAR* /*printerName*/, int mode, SettingsContext* context) {
  if (context == nullptr || context->work == nullptr) return 0;
  if (mode != kUserCodeStateReset && mode != kUserCodeStateRecord && mode != kUserCodeStateClear) return 0;
  ScopedMem memory(AllocZero(2 * kPathChars * sizeof(WCHAR)));
  if (memory.get() == nullptr) return 0;
  auto* path = static_cast<WCHAR*>(memory.get());
  WCHAR* code = path + kPathChars;
  if (!BuildWorkFolderPath(path, kPathChars, kFirstRunIniName, context)) return 0;
  const WCHAR* section = GetPrinterName(context);

  if (mode == kUserCodeStateClear) {
    WriteIniString(section, u"UserCode", u"0", path);
    WriteIniString(section, u"UserCodeFIX", u"0", path);
    return 1;
  }
  if (mode == kUserCodeStateReset) {
    WriteIniString(section, u"UserCode", u"0", path);
    WriteIniString(section, u"UserCodeFIX", u"0", path);
    WriteIniString(section, u"UserCodeString", u"", path);
  }
  // The code item's text, read only when it fits the buffer.
  SettingItem* row = FindItem(context, kItemLogCode);
  if (row == nullptr || ItemSize(row->typeWord) >= kPathChars) return 0;
  if (GetItemValue(context, kItemLogCodeUse) == 0 || GetItemString(context, row, code) == nullptr || code[0] == 0)
    return 0;
  WriteIniString(section, u"UserCode", u"1", path);
  WriteIniString(section, u"UserCodeFIX", u"1", path);
  WriteIniString(section, u"UserCodeString", code, path);
  if (mode == kUserCodeStateRecord) WriteIniString(kLastUserCodeSection, u"MRUUserCode", code, path);
  return 1;
}
