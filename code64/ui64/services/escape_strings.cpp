// The resource-string table of escape 122. Each call fills a table of its
// own, so documents started on two threads at once send their own texts.
#include "ui64/services/escape_strings.h"

#include <cstring>

#include "ui64/services/help_loader.h"
#include "win/loader.h"
#include "win/printdc.h"

namespace {

struct EntryKey {
  uint16_t optionCode;
  uint16_t stringId;
};
constexpr EntryKey kEntries[kResourceStringEntries - 1] = {{731, 15000}, {733, 15001}, {735, 15002}};

}  // namespace

void FillResourceStringTable(HMODULE module, ResourceStringEntry* table) {
  if (table == nullptr) return;
  std::memset(table, 0, kResourceStringTableBytes);
  for (int i = 0; i < kResourceStringEntries - 1; ++i) {
    ResourceStringEntry& entry = table[i];
    entry.optionCode = kEntries[i].optionCode;
    entry.stringId = kEntries[i].stringId;
    if (module != nullptr && LoadStringW(module, entry.stringId, entry.text, kResourceStringChars) <= 0) {
      entry.text[0] = 0;
    }
    entry.text[kResourceStringChars - 1] = 0;
  }
}

void SendResourceStringTable(HANDLE printer, HDC dc) {
  ResourceStringEntry table[kResourceStringEntries];
  HMODULE module = nullptr;
  LoadPrinterHelpModule(printer, &module);
  FillResourceStringTable(module, table);
  ExtEscape(dc, kEscapeResourceStrings, kResourceStringTableBytes, reinterpret_cast<LPCSTR>(table), 0, nullptr);
  FreeModuleIfLoaded(module);
}
