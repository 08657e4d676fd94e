// The help viewer's control (hhctrl.ocx), answered by the stand-in: its
// entry of ordinal 15 journals the request (standin/user.h) and answers
// no viewer window.
#include "builtin_modules.h"
#include "standin/user.h"
#include "user_state.h"

namespace standin {
namespace {

HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  JournalHelp({hwndCaller, user::TextOf(pszFile), uCommand, dwData, true});
  return nullptr;
}

[[maybe_unused]] const bool kHhctrl =
    RegisterBuiltinModule(u"hhctrl.ocx", {{"HtmlHelpW", 15, ToFarProc(&HtmlHelpW)}});

}  // namespace
}  // namespace standin
