// Terminal-server and administrator tests.
#include "system/system_queries.h"

#include <atomic>
#include <string>

#include "context/context.h"
#include "system/folders.h"
#include "win/kernel.h"
#include "win/loader.h"

namespace {

// Per-process answers: 0 not yet known, 1 yes, 2 no.
constexpr int kUnknown = 0;
constexpr int kYes = 1;
constexpr int kNo = 2;

// Shared by every thread of the process; ResetSystemQueryAnswers returns it to kUnknown.
std::atomic<int> gTerminalServerState{kUnknown};

// Access mask and generic mapping of the administrator test's descriptor.
constexpr DWORD kAdminCheckAccess = 1;
constexpr DWORD kAdminGrantedMask = 3;
// Added to the SID length so the ACL holds its own header and one access-allowed ACE besides the
// SID.
constexpr DWORD kAclExtraBytes = 16;

int StateAnswer(int state) { return state == kYes ? 1 : 0; }

// Frees the administrator-check state when the test ends, on every path.
class AdminCheckGuard {
 public:
  explicit AdminCheckGuard(AdminCheckState* state) : state_(state) {}
  ~AdminCheckGuard() { FreeAdminCheckState(state_); }
  AdminCheckGuard(const AdminCheckGuard&) = delete;
  AdminCheckGuard& operator=(const AdminCheckGuard&) = delete;

 private:
  AdminCheckState* state_;
};

// The terminal suite of the running system.
int HasTerminalSuite() {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  info.wSuiteMask = VER_SUITE_TERMINAL;
  ULONGLONG condition = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
  // With VER_AND every requested suite bit must be present; only the terminal bit is requested.
  return VerifyVersionInfoW(&info, VER_SUITENAME, condition) ? 1 : 0;
}

// Asks ZT00C150.dll of the printer's driver folder.
int AskTerminalServerDll(HANDLE printer) {
  WCHAR folder[MAX_PATH] = {};
  if (GetDriverFolderOfPrinter(printer, folder) == nullptr || folder[0] == 0) return 0;
  std::u16string path(folder);
  // The DLL name is appended to the folder text as it is, with no separator added here.
  path += kTerminalServerDll;
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) return 0;
  int answer = 0;
  auto entry = reinterpret_cast<int (*)()>(GetProcAddress(module, kTerminalServerExport));
  // Only a return of exactly 1 counts; the module is freed whether or not the export was found.
  if (entry != nullptr) answer = entry() == 1 ? 1 : 0;
  FreeLibrary(module);
  return answer;
}

}  // namespace

int IsTerminalServerDriver(HANDLE printer) {
  // Any version answer other than 1, or a null handle, leaves the decision to the system's suite,
  // and no driver folder is asked.
  if (IsServer2003OrLater() != 1 || printer == nullptr) return HasTerminalSuite();
  return AskTerminalServerDll(printer);
}

int IsTerminalServerPrinter(HANDLE printer) {
  int state = gTerminalServerState.load();
  if (state == kUnknown) {
    int answer = IsTerminalServerDriver(printer) ? kYes : kNo;
    // The first answer stays, also when two threads ask at once.
    gTerminalServerState.compare_exchange_strong(state, answer);
    // Reading again after the exchange gives the stored value, whichever thread stored it, so all
    // callers agree.
    state = gTerminalServerState.load();
  }
  return StateAnswer(state);
}

int IsAdministratorCtx(const SettingsContext* context) {
  // The token test is skipped only when a work area exists and its flag is 0.
  if (context != nullptr && context->work != nullptr && context->work->adminCheckFlag == 0) return 1;
  return IsUserAdministrator();
}

int IsUserAdministrator() {
  AdminCheckState state;
  // The guard exists before anything is acquired, so every early return below frees what the state
  // holds so far.
  AdminCheckGuard guard(&state);
  // A failed ImpersonateSelf is not an error; impersonating stays false, so the guard does not
  // revert.
  state.impersonating = ImpersonateSelf(SecurityImpersonation) != FALSE;
  // Without a thread token (ERROR_NO_TOKEN) the process token is used; any other failure answers
  // 0.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &state.token)) {
    if (GetLastError() != ERROR_NO_TOKEN) return 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &state.token)) return 0;
  }
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                0, 0, &state.adminsSid)) {
    return 0;
  }
  state.descriptor = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
  if (state.descriptor == nullptr) return 0;
  DWORD aclSize = GetLengthSid(state.adminsSid) + kAclExtraBytes;
  state.acl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
  if (state.acl == nullptr) return 0;
  // Builds a descriptor whose only ACE grants the Administrators SID, which is also its owner and
  // group; any failed step answers 0.
  if (!InitializeAcl(state.acl, aclSize, ACL_REVISION) ||
      !AddAccessAllowedAce(state.acl, ACL_REVISION, kAdminGrantedMask, state.adminsSid) ||
      !InitializeSecurityDescriptor(state.descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(state.descriptor, TRUE, state.acl, FALSE) ||
      !SetSecurityDescriptorOwner(state.descriptor, state.adminsSid, FALSE) ||
      !SetSecurityDescriptorGroup(state.descriptor, state.adminsSid, FALSE) ||
      !IsValidSecurityDescriptor(state.descriptor)) {
    return 0;
  }
  GENERIC_MAPPING mapping = {1, 2, 0, 3};
  PRIVILEGE_SET privileges = {};
  DWORD privilegesLength = sizeof(privileges);
  DWORD granted = 0;
  BOOL status = FALSE;
  if (!AccessCheck(state.descriptor, state.token, kAdminCheckAccess, &mapping, &privileges, &privilegesLength,
                   &granted, &status)) {
    return 0;
  }
  // AccessCheck's own success only means the check ran; status tells whether the token was granted
  // the requested access.
  return status ? 1 : 0;
}

// Frees in the reverse order of acquisition, then clears every field, so a second call frees
// nothing.
void FreeAdminCheckState(AdminCheckState* state) {
  if (state == nullptr) return;
  if (state->acl != nullptr) LocalFree(state->acl);
  if (state->descriptor != nullptr) LocalFree(state->descriptor);
  if (state->adminsSid != nullptr) FreeSid(state->adminsSid);
  if (state->token != nullptr) CloseHandle(state->token);
  if (state->impersonating) RevertToSelf();
  *state = AdminCheckState{};
}

void ResetSystemQueryAnswers() {
  ResetOsVersionAnswers();
  // A thread between its load and its compare_exchange can still store its answer after this
  // reset.
  gTerminalServerState.store(kUnknown);
}
