// Printer data: GetPrinterDataW, SetPrinterDataW, DeletePrinterDataW and
// EnumPrinterDataW. Values keep their type and exact bytes; names are found
// without regard to case. A printer handle reaches its printer's values, a
// server handle the server's. These functions return error codes.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "spooler_handle.h"
#include "standin/core.h"
#include "standin/spooler.h"
#include "spooler_store.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/spool.h"

namespace standin::spool {
namespace {

// Largest value and longest value name accepted, as the registry limits them.
constexpr DWORD kMaxValueBytes = 1u << 20;
constexpr size_t kMaxValueName = 16383;

// Resolves a handle to the data set it reaches: a printer number, or 0 for
// the server. Returns ERROR_SUCCESS or the error to give.
DWORD DataTarget(HANDLE h, uint32_t* id, ACCESS_MASK* access) {
  std::shared_ptr<const PrinterHandle> s = LookupPrinterHandle(h);
  if (!s) return ERROR_INVALID_HANDLE;
  *access = s->access;
  if (s->server) {
    *id = 0;
    return ERROR_SUCCESS;
  }
  if (!HasPrinter(s->printerId)) return ERROR_INVALID_HANDLE;
  *id = s->printerId;
  return ERROR_SUCCESS;
}

// A write the printer's access refuses, journalled; ERROR_ACCESS_DENIED.
DWORD Refuse(uint32_t id, LPCWSTR valueName) {
  PrinterRecord p;
  std::u16string printer = id != 0 && LoadPrinter(id, &p) ? FullPrinterName(p) : u"(server)";
  standin::RecordRefusedWrite("printer data", printer, valueName != nullptr ? valueName : u"", ERROR_ACCESS_DENIED);
  return ERROR_ACCESS_DENIED;
}

// The injected write failures: writes still to pass, then writes to fail.
std::atomic<int> writesToPass{-1};
std::atomic<int> writesToFail{0};

// Whether this write is one the injection makes fail.
bool InjectedWriteFailure() {
  if (writesToFail.load() <= 0) return false;
  if (writesToPass.load() > 0) {
    writesToPass.fetch_sub(1);
    return false;
  }
  writesToFail.fetch_sub(1);
  return true;
}

bool MayWrite(uint32_t id, ACCESS_MASK access) {
  return (access & (id == 0 ? SERVER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER)) != 0;
}

// Changes the data set of `id` under the store's lock: change(DataSet&)
// works on a copy and returns ERROR_SUCCESS, then the copy is saved, or
// the error to give, then nothing is saved.
template <class Change>
DWORD ChangeData(uint32_t id, Change change) {
  StoreLock lock;
  if (!lock.ok()) return ERROR_CANTWRITE;
  std::shared_ptr<const DataSet> current = LoadData(id);
  if (!current) return ERROR_BADDB;
  // The printer may have been deleted while the lock was awaited.
  if (id != 0 && !HasPrinter(id)) return ERROR_INVALID_HANDLE;
  DataSet next = *current;
  DWORD rc = change(next);
  if (rc != ERROR_SUCCESS) return rc;
  return SaveData(id, next) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

}  // namespace

}  // namespace standin::spool

namespace standin {

void FailPrinterDataWrites(int skip, int count) {
  bool off = skip < 0 || count <= 0;
  spool::writesToPass.store(off ? -1 : skip);
  spool::writesToFail.store(off ? 0 : count);
}

}  // namespace standin

using namespace standin::spool;

WINBASEAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                        LPDWORD pcbNeeded) {
  uint32_t id = 0;
  ACCESS_MASK access = 0;
  DWORD rc = DataTarget(hPrinter, &id, &access);
  if (rc != ERROR_SUCCESS) return rc;
  if (pValueName == nullptr || pcbNeeded == nullptr || (pData == nullptr && nSize != 0)) {
    return ERROR_INVALID_PARAMETER;
  }
  std::shared_ptr<const DataSet> set = LoadData(id);
  if (!set) return ERROR_BADDB;
  long pos = set->Find(pValueName);
  if (pos < 0) return ERROR_FILE_NOT_FOUND;
  const DataValue& v = set->values[static_cast<size_t>(pos)];
  *pcbNeeded = static_cast<DWORD>(v.bytes.size());
  if (pType != nullptr) *pType = v.type;
  if (nSize < v.bytes.size()) return ERROR_MORE_DATA;
  if (!v.bytes.empty()) std::memcpy(pData, v.bytes.data(), v.bytes.size());
  return ERROR_SUCCESS;
}

WINBASEAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  uint32_t id = 0;
  ACCESS_MASK access = 0;
  DWORD rc = DataTarget(hPrinter, &id, &access);
  if (rc != ERROR_SUCCESS) return rc;
  if (!MayWrite(id, access)) return Refuse(id, pValueName);
  if (pValueName == nullptr || (pData == nullptr && cbData != 0) || cbData > kMaxValueBytes) {
    return ERROR_INVALID_PARAMETER;
  }
  if (InjectedWriteFailure()) return ERROR_CANTWRITE;
  DataValue value;
  value.name.assign(pValueName, standin::Length16(pValueName));
  if (value.name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
  value.type = Type;
  if (cbData != 0) value.bytes.assign(pData, pData + cbData);
  return ChangeData(id, [&](DataSet& next) -> DWORD {
    next.Put(std::move(value));
    return ERROR_SUCCESS;
  });
}

WINBASEAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName) {
  uint32_t id = 0;
  ACCESS_MASK access = 0;
  DWORD rc = DataTarget(hPrinter, &id, &access);
  if (rc != ERROR_SUCCESS) return rc;
  if (!MayWrite(id, access)) return Refuse(id, pValueName);
  if (pValueName == nullptr) return ERROR_INVALID_PARAMETER;
  return ChangeData(id, [&](DataSet& next) -> DWORD {
    return next.Remove(pValueName) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

WINBASEAPI DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                                         LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                                         LPDWORD pcbData) {
  uint32_t id = 0;
  ACCESS_MASK access = 0;
  DWORD rc = DataTarget(hPrinter, &id, &access);
  if (rc != ERROR_SUCCESS) return rc;
  if (pcbValueName == nullptr || pcbData == nullptr || (pValueName == nullptr && cbValueName != 0) ||
      (pData == nullptr && cbData != 0)) {
    return ERROR_INVALID_PARAMETER;
  }
  std::shared_ptr<const DataSet> set = LoadData(id);
  if (!set) return ERROR_BADDB;
  if (set->values.empty()) return ERROR_NO_MORE_ITEMS;
  // Both sizes zero: the sizes that fit every value, whatever the index.
  if (cbValueName == 0 && cbData == 0) {
    size_t name = 0;
    size_t data = 0;
    for (const DataValue& v : set->values) {
      name = std::max(name, (v.name.size() + 1) * 2);
      data = std::max(data, v.bytes.size());
    }
    *pcbValueName = static_cast<DWORD>(name);
    *pcbData = static_cast<DWORD>(data);
    return ERROR_SUCCESS;
  }
  if (dwIndex >= set->values.size()) return ERROR_NO_MORE_ITEMS;
  const DataValue& v = set->values[dwIndex];
  DWORD nameBytes = static_cast<DWORD>((v.name.size() + 1) * 2);
  *pcbValueName = nameBytes;
  *pcbData = static_cast<DWORD>(v.bytes.size());
  if (pType != nullptr) *pType = v.type;
  // A null data buffer asks for the name alone.
  bool wantData = pData != nullptr;
  if (cbValueName < nameBytes || (wantData && cbData < v.bytes.size())) return ERROR_MORE_DATA;
  std::memcpy(pValueName, v.name.c_str(), nameBytes);
  if (wantData && !v.bytes.empty()) std::memcpy(pData, v.bytes.data(), v.bytes.size());
  return ERROR_SUCCESS;
}
