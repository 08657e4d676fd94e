// Seams of the interface DLL: the least behaviour of operations whose own
// modules are still to come.
#include "ui64/services/ui_seams.h"

#include "ui64/sheet/item_dialogs.h"
#include "win/files.h"
#include "win/strings.h"

namespace {

constexpr int kNarrowPathBytes = 260;
constexpr int kProfileHeaderBytes = 40;
constexpr int kProfileSignatureOffset = 36;

}  // namespace

int IsValidColorProfile(const WCHAR* path) {
  if (path == nullptr || path[0] == 0) return 0;
  char narrow[kNarrowPathBytes] = {};
  if (WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, kNarrowPathBytes, nullptr, nullptr) == 0) return 0;
  narrow[kNarrowPathBytes - 1] = 0;
  HFILE file = _lopen(narrow, OF_READ);
  if (file == HFILE_ERROR) return 0;
  char header[kProfileHeaderBytes] = {};
  UINT read = _lread(file, header, kProfileHeaderBytes);
  _lclose(file);
  if (read != static_cast<UINT>(kProfileHeaderBytes)) return 0;
  const char* signature = header + kProfileSignatureOffset;
  return signature[0] == 'a' && signature[1] == 'c' && signature[2] == 's' && signature[3] == 'p' ? 1 : 0;
}

UINT_PTR CALLBACK ProfileFileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SettingsFileDialogProc(window, message, wParam, lParam);
}

int QueryPrinterBidiOptions(SettingsContext* /*context*/, HWND /*window*/) { return 0; }
