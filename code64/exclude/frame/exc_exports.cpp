// The Exc exports: opening and freeing a handle, the buffer rules of every
// answer, the settings ini path of a printer. A value that is not a live
// handle is answered as the null handle. A null buffer or a negative size
// counts as size 0, and a null needed-size or change-length pointer is not
// written.
#include <cstring>

#include "context/context.h"
#include "library/context_open.h"
#include "context/context_cache.h"
#include "context/library_memory.h"
#include "exclude/exc/exc_commands.h"
#include "exclude/exc/exc_devmode.h"
#include "exclude/exc/exc_handle.h"
#include "exclude/exc/exc_values.h"
#include "exclude/frame/exports.h"
#include "system/file_paths.h"
#include "exclude/support/handle_tables.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "items/text_convert.h"
#include "exclude/support/printer_names.h"
#include "system/system_queries.h"
#include "win/spool.h"
#include "win/strings.h"
#include "bidi/bidi_session.h"
#include "outside/job_control.h"

namespace {

// The folder mode ExcGetIniFileName passes to GetIniFilePathForPrinter: kPerUserFolder when
// IsTerminalServerPrinter answers true for the opened printer, kWorkingFolder otherwise.
constexpr int kPerUserFolder = 1;
constexpr int kWorkingFolder = 0;

// With size 0, CopyAnswer refuses any answer longer than 0 bytes, so memcpy never writes through a
// null buffer: a null buffer with size 40 gives 0, and a 12-byte answer then returns kExcTooSmall
// with needed 12.
int UsableSize(int size, const void* buffer) { return buffer == nullptr || size < 0 ? 0 : size; }

void Report(int* out, int value) {
  if (out != nullptr) *out = value;
}

// Closes what the handle holds and frees it.
void DestroyExcHandle(ExcHandle* handle) {
  // Called on handles from every stage of ExcGetExclusive: fields it never set are still zero from
  // AllocZero, and the context and printer are closed only when they were set.
  if (handle == nullptr) return;
  FreeMem(handle->changeList);
  FreeMem(handle->base);
  FreeMem(handle->recordedFlags);
  FreeMem(handle->recordedValues);
  if (handle->context != nullptr) {
    CloseSettingsContext(handle->context);
    PurgeContextCache(1);
  }
  if (handle->printer != nullptr) ClosePrinter(handle->printer);
  FreeMem(handle);
}

// Copies an answer of `length` bytes when the buffer holds it.
int CopyAnswer(const char* text, int length, int size, char* buffer, int* needed) {
  // The needed size is written before the size check, so a caller that gets kExcTooSmall learns
  // the size to retry with; a 0-length answer returns kExcDone without touching the buffer.
  Report(needed, length);
  if (length > 0 && size < length) return kExcTooSmall;
  if (length > 0) std::memcpy(buffer, text, static_cast<size_t>(length));
  return kExcDone;
}

}  // namespace

// Each handle leaves the table before it is destroyed, and the loop ends when
// UnregisterAnyExcHandle returns null.
void FreeAllExcHandles() {
  while (ExcHandle* handle = UnregisterAnyExcHandle()) DestroyExcHandle(handle);
}

ExcHandleRef ExcGetExclusive(const char* printerName) {
  WCHAR name[kExcPrinterNameMax + 1];
  if (!PrinterNameToWide(printerName, name, kExcPrinterNameMax)) return nullptr;
  auto* handle = static_cast<ExcHandle*>(AllocZero(sizeof(ExcHandle)));
  if (handle == nullptr) return nullptr;
  if (!OpenPrinterW(name, &handle->printer, nullptr)) {
    // Whatever OpenPrinterW left in the field is cleared, so DestroyExcHandle does not pass it to
    // ClosePrinter.
    handle->printer = nullptr;
    DestroyExcHandle(handle);
    return nullptr;
  }
  // Both work arrays have kExcWorkLength entries: one byte per entry for the flags and one int32_t
  // per entry for the values.
  handle->workLength = kExcWorkLength;
  handle->recordedFlags = static_cast<uint8_t*>(AllocZero(kExcWorkLength));
  handle->recordedValues = static_cast<int32_t*>(AllocZero(kExcWorkLength * sizeof(int32_t)));
  // Registration comes last, so a handle that fails an earlier step is destroyed without ever
  // entering the table; any nonzero result of ReloadExcContext counts as a failure.
  if (handle->recordedFlags == nullptr || handle->recordedValues == nullptr || ReloadExcContext(handle, 1) != 0 ||
      !RegisterExcHandle(handle)) {
    DestroyExcHandle(handle);
    return nullptr;
  }
  return handle;
}

// A value that is not registered unregisters to null, which DestroyExcHandle ignores, so freeing
// the same value twice frees its memory once.
void ExcFreeExclusive(ExcHandleRef value) { DestroyExcHandle(UnregisterExcHandle(value)); }

int ExcSetCommandBase(ExcHandleRef value, const char* base, int* changeLength) {
  ExcHandle* handle = FindExcHandle(value);
  if (handle == nullptr) return kExcFailed;
  int length = 0;
  // length starts at 0, so changeLength receives 0 whenever the core leaves it unwritten.
  int result = ExcSetCommandBaseCore(handle, base, &length);
  Report(changeLength, length);
  return result;
}

int ExcGetCommandBase(ExcHandleRef value, int size, char* buffer, int* needed) {
  ExcHandle* handle = FindExcHandle(value);
  if (handle == nullptr) return kExcFailed;
  // A null base answers 0 bytes whatever baseLength holds, so the call returns kExcDone with
  // needed 0.
  return CopyAnswer(handle->base, handle->base == nullptr ? 0 : handle->baseLength, UsableSize(size, buffer), buffer,
                    needed);
}

int ExcUpdateCommand(ExcHandleRef value, const char* command, int* changeLength) {
  ExcHandle* handle = FindExcHandle(value);
  if (handle == nullptr) return kExcFailed;
  // A null command changes nothing and leaves changeLength unwritten.
  if (command == nullptr) return kExcDone;
  int length = 0;
  int result = ExcUpdateCommandCore(handle, command, &length);
  Report(changeLength, length);
  return result;
}

int ExcGetCommandChange(ExcHandleRef value, int size, char* buffer, int* needed) {
  ExcHandle* handle = FindExcHandle(value);
  if (handle == nullptr) return kExcFailed;
  // The change list is handed out once: after a successful copy of a non-empty list it is freed,
  // so the next call answers 0 bytes, while a kExcTooSmall answer keeps it for a retry with a
  // larger buffer.
  int length = handle->changeList == nullptr ? 0 : handle->changeLength;
  int result = CopyAnswer(handle->changeList, length, UsableSize(size, buffer), buffer, needed);
  if (result == kExcDone && length > 0) {
    FreeMem(handle->changeList);
    handle->changeList = nullptr;
    handle->changeLength = 0;
  }
  return result;
}

int ExcGetCommandValue(ExcHandleRef value, const char* name, int onlySettable, int size, char* buffer, int* needed) {
  ExcHandle* handle = FindExcHandle(value);
  if (handle == nullptr) return kExcFailed;
  int need = 0;
  int result = ExcGetCommandValueCore(handle, name, onlySettable, UsableSize(size, buffer), buffer, &need);
  Report(needed, need);
  return result;
}

int ExcGetPrinterOption(ExcHandleRef value, const char* name, int size, char* buffer, int* needed) {
  ExcHandle* handle = FindExcHandle(value);
  if (handle == nullptr) return kExcFailed;
  int need = 0;
  int result = ExcGetPrinterOptionCore(handle, name, UsableSize(size, buffer), buffer, &need);
  Report(needed, need);
  return result;
}

int ExcGetPrinterValue(ExcHandleRef value, const char* name, int size, char* buffer, int* needed) {
  ExcHandle* handle = FindExcHandle(value);
  if (handle == nullptr) return kExcFailed;
  int need = 0;
  int result = ExcGetPrinterValueCore(handle, name, UsableSize(size, buffer), buffer, &need);
  Report(needed, need);
  return result;
}

int ExcGetWaterMarkList(ExcHandleRef value, int kind, int size, char* buffer, int* needed) {
  ExcHandle* handle = FindExcHandle(value);
  // Unlike the other handle calls, the watermark list also needs the handle's settings context.
  if (handle == nullptr || handle->context == nullptr) return kExcFailed;
  int need = 0;
  int result = ExcGetWaterMarkListCore(handle, kind, UsableSize(size, buffer), buffer, &need);
  Report(needed, need);
  return result;
}

int ExcGetIniFileName(const char* printerName, int size, char* buffer, int* needed) {
  WCHAR name[kExcPrinterNameMax + 1];
  if (!PrinterNameToWide(printerName, name, kExcPrinterNameMax)) return kExcFailed;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr)) return kExcFailed;
  WCHAR path[MAX_PATH] = {};
  int mode = IsTerminalServerPrinter(printer) ? kPerUserFolder : kWorkingFolder;
  int formed = GetIniFilePathForPrinter(path, mode, printer);
  // The printer is closed before the result is checked, so both paths release it.
  ClosePrinter(printer);
  if (!formed) return kExcFailed;
  char ansi[MAX_PATH] = {};
  // An empty path skips the conversion and leaves ansi all zero, which gives a 0-byte answer;
  // otherwise the conversion includes the terminator, and a result of 0 fails the call.
  int bytes = path[0] == 0 ? 1 : WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, MAX_PATH, nullptr, nullptr);
  if (bytes <= 0) return kExcFailed;
  int length = static_cast<int>(std::strlen(ansi));
  // The answer counts the terminating zero: a 20-character path needs 21 bytes.
  return CopyAnswer(ansi, length == 0 ? 0 : length + 1, UsableSize(size, buffer), buffer, needed);
}

int ExcGetDriverDevmode(const char* printerName, int flags, int size, DEVMODEA* buffer, int* needed) {
  constexpr int kDriverDevmodeFlag = 1;
  // The needed size is reported and the buffer checked before the flags, so a null buffer with a
  // wrong flag answers kExcTooSmall, not kExcFailed.
  Report(needed, kDriverDevmodeAnsiBytes);
  if (buffer == nullptr || size < kDriverDevmodeAnsiBytes) return kExcTooSmall;
  if (flags != kDriverDevmodeFlag) return kExcFailed;
  return ExcGetDriverDevmodeCore(printerName, size, buffer);
}
