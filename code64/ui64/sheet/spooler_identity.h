// The spooler's side of the entry points that the spooler calls: its own
// identity taken for work that writes printer data and shared files, and
// printers opened by name with the first access that the caller is given.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "win/spool.h"
#include "win/types.h"

// Switches the thread to the spooler's own identity (RevertToPrinterSelf):
// the client's token, which EndSpoolerIdentity takes back; null when the
// thread ran as the spooler already.
HANDLE BeginSpoolerIdentity();
// Impersonates the client of the token again (ImpersonatePrinterClient);
// nothing for a null token, then 0.
BOOL EndSpoolerIdentity(HANDLE token);

// Opens the printer by name with the first of the access masks that the
// spooler grants; null for a null name or when none is granted.
HANDLE OpenPrinterByName(const WCHAR* name, std::initializer_list<ACCESS_MASK> accesses);
// 1 when the printer opened by name with PRINTER_READ names a server; 0
// for a null name or when it cannot be opened.
BOOL IsRemotePrinterByName(const WCHAR* name);

// A printer handle closed at the end of its scope.
class ScopedPrinter {
 public:
  explicit ScopedPrinter(HANDLE printer) : printer_(printer) {}
  ~ScopedPrinter() {
    if (printer_ != nullptr) ClosePrinter(printer_);
  }
  ScopedPrinter(const ScopedPrinter&) = delete;
  ScopedPrinter& operator=(const ScopedPrinter&) = delete;
  HANDLE get() const { return printer_; }

 private:
  HANDLE printer_;
};

// The spooler's identity for the life of the object.
class ScopedSpoolerIdentity {
 public:
  ScopedSpoolerIdentity() : token_(BeginSpoolerIdentity()) {}
  ~ScopedSpoolerIdentity() { EndSpoolerIdentity(token_); }
  ScopedSpoolerIdentity(const ScopedSpoolerIdentity&) = delete;
  ScopedSpoolerIdentity& operator=(const ScopedSpoolerIdentity&) = delete;

 private:
  HANDLE token_;
};
