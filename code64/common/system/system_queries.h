// Questions about the operating system and the caller: the Windows
// version (context/os_version.h), whether the driver serves a terminal
// server and whether the caller is an administrator. The version and
// terminal-server answers are computed once per process.
#pragma once

#include <cstdint>

#include "context/os_version.h"
#include "win/kernel.h"
#include "win/security.h"
#include "win/types.h"

struct SettingsContext;

// The package DLL that tells whether the driver serves a terminal server,
// and its export (no arguments; 1 means it does).
constexpr char16_t kTerminalServerDll[] = u"ZT00C150.dll";
constexpr char kTerminalServerExport[] = "_IsTSE_WMICOM_TPLX_Printer_Driver";

// 1 when the driver serves a terminal server: before Windows Server 2003
// or without a handle the terminal suite of the system decides; else
// ZT00C150.dll from the printer's driver folder answers (a missing DLL or
// export: 0).
int IsTerminalServerDriver(HANDLE printer);
// IsTerminalServerDriver asked once per process: later calls give the
// first answer whatever the handle.
int IsTerminalServerPrinter(HANDLE printer);

// 1 when the context was opened without the administrator check (open
// flag 0x200), else IsUserAdministrator; a null context always asks.
int IsAdministratorCtx(const SettingsContext* context);
// 1 when the calling thread's (else the process's) token is granted access
// by a descriptor that admits only the Administrators group.
int IsUserAdministrator();

// What IsUserAdministrator holds while it tests: freed on every way out
// by FreeAdminCheckState.
struct AdminCheckState {
  bool impersonating = false;
  HANDLE token = nullptr;
  PSID adminsSid = nullptr;
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
};
// Frees the ACL and the descriptor (LocalFree), the SID (FreeSid), closes
// the token and reverts the impersonation; clears the state.
void FreeAdminCheckState(AdminCheckState* state);

// Forgets the per-process answers (version, platform and terminal server), as a
// fresh process would start; for tests of those answers.
void ResetSystemQueryAnswers();
