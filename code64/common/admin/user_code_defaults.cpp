// User-code defaults from the working-folder ini.
#include "admin/user_code_defaults.h"

#include "context/context.h"
#include "context/library_memory.h"
#include "system/file_paths.h"
#include "system/file_utils.h"
#include "system/ini_access.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "system/printer_names.h"

namespace {

// Size in characters of each of the three buffers LoadUserCodeDefaults carves from one allocation
// (path, code, text); it also caps how much of a code SetCodeItem copies.
constexpr uint32_t kTextChars = 260;

// Stores the code into an ANSI text item, cut so that the item keeps its
// terminator.
void SetCodeItem(SettingsContext* context, uint16_t id, const WCHAR* code, WCHAR* scratch) {
  SettingItem* row = FindItem(context, id);
  if (row == nullptr) return;
  uint32_t size = ItemSize(row->typeWord);
  uint32_t i = 0;
  // Copies until the code ends or one place before the smaller of the item's size and the buffer,
  // so the terminator always fits: with an item size of 9 and the code "ABCDEFGHIJ", i stops at 8
  // and the item gets "ABCDEFGH".
  for (; code[i] != 0 && i + 1 < size && i + 1 < kTextChars; ++i) scratch[i] = code[i];
  scratch[i] = 0;
  SetItemString(context, row, scratch);
}

}  // namespace

int LoadUserCodeDefaults(SettingsContext* context) {
  if (context == nullptr) return 0;
  // One zeroed block split in three, so `code` reads empty until an ini read fills it.
  ScopedMem memory(AllocZero(3 * kTextChars * sizeof(WCHAR)));
  if (memory.get() == nullptr) return 0;
  auto* path = static_cast<WCHAR*>(memory.get());
  WCHAR* code = path + kTextChars;
  WCHAR* text = code + kTextChars;
  if (!BuildWorkFolderPath(path, kTextChars, kFirstRunIniName, context)) return 0;
  const WCHAR* section = GetPrinterName(context);

  // The use flag stays 0 unless the printer's section already holds "UserCode".
  uint32_t use = 0;
  if (FileExists(path)) {
    // A "UserCode" key that reads as empty counts as no entry, so its section is seeded again.
    bool entry = ReadIniString(section, u"UserCode", u"", text, kTextChars, path) != 0;
    if (entry) {
      use = static_cast<uint32_t>(ReadIniInt(section, u"UserCode", 0, path));
      ReadIniString(section, u"UserCodeString", u"", code, kTextChars, path);
    } else {
      // A new printer starts from the code used last on this machine.
      ReadIniString(kLastUserCodeSection, u"MRUUserCode", u"", code, kTextChars, path);
      WriteIniString(section, u"UserCode", u"0", path);
      WriteIniString(section, u"UserCodeString", code, path);
    }
  } else {
    // Without the file, these writes make it with the printer's keys and the last-used code all
    // empty or 0; `code` stays empty.
    WriteIniString(section, u"UserCode", u"0", path);
    WriteIniString(section, u"UserCodeString", u"", path);
    WriteIniString(kLastUserCodeSection, u"MRUUserCode", u"", path);
  }
  // Read in every branch: 0 when the key is absent, as in a file just made.
  uint32_t fixed = static_cast<uint32_t>(ReadIniInt(section, u"UserCodeFIX", 0, path));

  SetItemValue(context, kItemLogCodeUse, use);
  // `text` is reused as scratch: its "UserCode" text is no longer needed.
  SetCodeItem(context, kItemLogCode, code, text);
  SetCodeItem(context, kItemDllLogCode, code, text);
  SetItemValue(context, kItemUserCodeFIX, fixed);
  return 1;
}
