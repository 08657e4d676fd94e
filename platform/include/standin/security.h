// Test and host control of who the stand-in machine's user is.
// Linked by tests and host programs only, never by driver code.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

// Makes `name` the world's current user, an administrator or not (the
// profile values "user" and "is_admin", also seen by processes started
// afterwards). Tokens already open keep the identity they were opened on.
void SetCurrentUser(const std::string& name, bool isAdmin);
// True while the calling thread impersonates (ImpersonateSelf,
// RevertToPrinterSelf), for checks that a caller reverted.
bool ThreadImpersonates();
// AccessCheck calls made in this process so far, for checks that a
// caller made (or skipped) one.
uint64_t AccessCheckCalls();

}  // namespace standin
