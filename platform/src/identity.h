// Who the calling thread is: the process token of the world's current
// user, or the token the thread impersonates (the spooler's own identity
// after RevertToPrinterSelf). Used by the registry and the spooler to
// decide access.
#pragma once

#include <string>

namespace standin {

// True when the thread's effective token holds the Administrators group.
bool ThreadIsAdministrator();
// User name of the thread's effective token.
std::u16string ThreadUserName();

}  // namespace standin
