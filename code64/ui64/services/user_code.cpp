// User-code settings from printer data or the user-code ini.
#include "ui64/services/user_code.h"

#include <cstdint>

#include "admin/user_code_defaults.h"
#include "context/context.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "system/printer_data.h"
#include "system/printer_queries.h"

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
