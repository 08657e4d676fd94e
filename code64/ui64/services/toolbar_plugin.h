// The toolbar (ground-pattern) plug-in, a DLL of the package listed under
// the plug-in kind "DalvoUI", which adds a page of its own to the
// printer-properties sheet; and the printer-data value ZCapability that
// announces it. The sheet keeps the common property sheet UI's page
// callback and its handle in the context for the plug-in's page.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The common property sheet UI's callback of a sheet, and its function
// that adds a property-sheet page handle: (sheet, 0, page handle,
// address of a 32-bit result word).
typedef LONG_PTR (*SheetPageCallback)(HANDLE sheet, uint32_t function, LPARAM param1, LPARAM param2);
constexpr uint32_t kSheetAddPageHandle = 0;

// The plug-in's interface: slot 1 makes an instance, 2 destroys it, 3
// makes the page from a page request; each answers 0 for success. Slot 0
// is not called.
typedef uint32_t (*ToolbarCreateProc)(HANDLE* instance);
typedef uint32_t (*ToolbarDestroyProc)(HANDLE instance);
typedef uint32_t (*ToolbarCreatePageProc)(const void* request, HANDLE* page, HANDLE instance);
struct ToolbarInterface {
  void* reserved0;
  ToolbarCreateProc Create;
  ToolbarDestroyProc Destroy;
  ToolbarCreatePageProc CreatePage;
};
// TBUIGetInterface answers 0 when it hands out an interface of the
// version; TBUIDisposeInterface takes it back.
typedef uint32_t (*ToolbarGetInterfaceProc)(uint32_t version, ToolbarInterface** table);
typedef uint32_t (*ToolbarDisposeInterfaceProc)(ToolbarInterface* table);
constexpr uint32_t kToolbarVersion = 256;

// The page request, 40 bytes little-endian: its size, the printer name's
// address (offset 8), whether the user has permission (16), colour
// machine (20), authentication mode (24), the model entry's three codes
// (28, 30, 32), then 17 and 1 (34, 36).
constexpr uint32_t kToolbarPageRequestBytes = 40;

constexpr char16_t kZCapabilityValue[] = u"ZCapability";

// Keeps the sheet's page callback and handle in the context, for the
// plug-in's page.
void SetSheetPageCallback(SettingsContext* context, SheetPageCallback callback, HANDLE sheet);
// Loads the plug-in when the printer's data lists it and the driver
// folder's list gives its install path, has it make an instance and its
// page, and adds the page through the sheet's callback: 1 when the page
// was added; 0 otherwise, with nothing left loaded. The two list flags are
// kept in the context for UnloadToolbarPlugin.
int LoadToolbarPlugin(SettingsContext* context);
// At the sheet's destruction: when both list flags are set and the
// plug-in is loaded, destroys its instance, disposes its interface and
// frees it.
void UnloadToolbarPlugin(SettingsContext* context);
// Stores *value as the printer data ZCapability (REG_DWORD, 4 bytes):
// true when stored.
bool WriteZCapability(HANDLE printer, const uint32_t* value, SettingsContext* context);
