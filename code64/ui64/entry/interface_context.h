// The interface DLL's settings contexts: its open and release calls, its
// forms of the library's context creation (a first-install check on new
// contexts of kind 0) and release (the dialog brushes deleted with the
// work area), and the spooler-call switch of the calling thread.
//
// Every open call of this DLL first puts the interface build of the
// settings library in force (once per process). Its callers open plain
// requests (the library's OpenSettingsContext arguments: flags 0, sub-mode
// 0, no printer information) through OpenPrinterContextEx with flags 0.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// Opens a context of the printer with the open flags (low byte the kind;
// 0x100 no global mutex, 0x200 no administrator test, 0x400 stored
// settings whatever the kind, 0x800 a cached context may be reused, 0x1000
// the cache matches by name only) and open mode; sub-mode 0, no printer
// information. The context or null; the caller closes it.
SettingsContext* OpenPrinterContextEx(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                      uint32_t openMode);
// Opens with flags 0 and the sub-mode (a document-properties request's
// fMode, which keys the cache for mode 0x2000000).
SettingsContext* OpenDocumentContext(HANDLE printer, HANDLE printer2, void* reserved, uint32_t openMode,
                                     int32_t subMode);
// Opens with flags 0 and the caller's PRINTER_INFO_2, which is read in
// place of the spooler's and never freed.
SettingsContext* OpenPrinterContextWithInfo(HANDLE printer, HANDLE printer2, void* reserved, uint32_t openMode,
                                            const PRINTER_INFO_2W* info);
// Releases with the caller's type: 0 and 4 offer the context to cache
// table 2 or 1, 5 frees it at once, any other type frees it. Null is
// ignored.
void CloseSettingsContextEx(SettingsContext* context, uint16_t closeType);

// The interface build's forms of the library's context creation and
// release, as its table of replaceable operations holds them.
SettingsContext* InterfaceCreateSettingsContext(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                                uint32_t openMode, int32_t subMode, const PRINTER_INFO_2W* info);
void InterfaceReleaseSettingsContext(SettingsContext* context, uint16_t closeType);

// The first-install check of a new context of kind 0: when the printer's
// section of the system install ini has DrvInstSet set, the user values
// the install left in printer data (no secret among them) are reloaded
// and sent to the job-control DLL, the user code too when printer data
// holds one, and DrvInstSet becomes 0, also when the DLL is missing or
// fails.
void CheckFirstInstall(SettingsContext* context);

// Deletes the context's dialog brushes that exist and clears them.
void DeleteDialogBrushes(SettingsContext* context);

// The spooler-call switch of the calling thread: on while an entry point
// works on the spooler's behalf, so that the contexts it opens keep their
// settings in the working folder (open-mode bit 0x40000). Set on at the
// start of that work and off at its end; every return path turns it off.
// The settings services' list calls the switch InSpoolerCall (one for the
// process there; one per thread here).
void BeginSpoolerCall();
void EndSpoolerCall();
// Turns the switch on for the life of the object and off at its end.
class ScopedSpoolerCall {
 public:
  ScopedSpoolerCall() { BeginSpoolerCall(); }
  ~ScopedSpoolerCall() { EndSpoolerCall(); }
  ScopedSpoolerCall(const ScopedSpoolerCall&) = delete;
  ScopedSpoolerCall& operator=(const ScopedSpoolerCall&) = delete;
};
