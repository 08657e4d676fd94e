// The print server's printer data read through the synchronisation DLL's
// binding and kept in the local printer's data.
#include "files/server_data_accessor.h"

#include <cstring>

#include "context/library_memory.h"
#include "items/text_convert.h"
#include "win/spool.h"

namespace {

constexpr char16_t kPrinterDriverDataKey[] = u"PrinterDriverData";

}  // namespace

int ReadPrinterDataViaAccessor(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* buffer, DWORD size,
                               DWORD* needed, DWORD wantedType, void* accessor) {
  auto* record = static_cast<ServerSyncRecord*>(accessor);
  if (record == nullptr || valueName == nullptr || record->getPrinterDataSize == nullptr ||
      record->getPrinterData == nullptr)
    return 0;
  WideToAnsi(record->pathA, kPrinterDriverDataKey, kServerSyncPathChars);
  WideToAnsi(record->pathB, valueName, kServerSyncPathChars);
  uint32_t serverSize = 0;
  if (record->getPrinterDataSize(record->connection, record->serverType, record->serverPrinterNameAnsi,
                                 record->pathA, record->pathB, &serverSize) != 0)
    return 0;
  // A value of another size than the item's is never taken; it is not even
  // fetched, so that a server cannot make this side allocate at its word.
  if (serverSize != size || size == 0) return 0;
  BYTE* value = static_cast<BYTE*>(AllocZero(serverSize));
  if (value == nullptr) return 0;
  int result = 0;
  if (record->getPrinterData(record->connection, record->serverType, record->serverPrinterNameAnsi, record->pathA,
                             record->pathB, serverSize, value) == 0) {
    SetPrinterDataW(printer, valueName, wantedType, value, serverSize);
    if (type != nullptr) *type = wantedType;
    if (buffer != nullptr) std::memcpy(buffer, value, serverSize);
    if (needed != nullptr) *needed = serverSize;
    result = 1;
  }
  FreeMem(value);
  return result;
}
