// Headless message boxes, beeps and help requests: each is journalled, and
// a box's answer comes from the UI script's queue or its first button.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <utility>

#include "unicode.h"
#include "user_state.h"
#include "win/kernel.h"

namespace standin::user {
namespace {

// The test's hold; taken out under its own lock and called outside it.
std::mutex gHoldLock;
// This stays empty until SetMessageBoxHold sets a hold, and an empty hold is skipped.
std::function<void(const std::u16string&)> gHold;

// The buttons of a box style, first button first; empty for an unknown style.
std::vector<int> ButtonsOf(UINT style) {
  // The first button listed is the answer a box gives when no answer is queued.
  switch (style & MB_TYPEMASK) {
    case MB_OK:
      return {IDOK};
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
      return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
      return {};
  }
}

// Gives the name put into a failure text for a queued answer; an id that no style offers gives
// "?".
const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "CANCEL";
    case IDABORT:
      return "ABORT";
    case IDRETRY:
      return "RETRY";
    case IDIGNORE:
      return "IGNORE";
    case IDYES:
      return "YES";
    case IDNO:
      return "NO";
    case IDTRYAGAIN:
      return "TRYAGAIN";
    case IDCONTINUE:
      return "CONTINUE";
    default:
      return "?";
  }
}

// What a box answers when its user walks away: Cancel, else No, else its
// first button.
int CancelAnswer(const std::vector<int>& buttons) {
  // The buttons must not be empty because front() is used; MessageBoxW returns before this for an
  // unknown style. MB_YESNO gives IDNO, and MB_ABORTRETRYIGNORE gives IDABORT.
  for (int id : {IDCANCEL, IDNO}) {
    if (std::find(buttons.begin(), buttons.end(), id) != buttons.end()) return id;
  }
  return buttons.front();
}

}  // namespace

// A script answer keeps where it came from. If the next box lacks that button, the box answers as
// if walked away from and the script fails at where.
void QueueScriptAnswer(int answer, const std::string& where) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.answers.push_back({answer, true, where});
}

// Dispatches what is already queued until nothing is left, standing in for the box's modal loop. A
// WM_QUIT is posted again rather than swallowed, and pumping stops there.
void PumpQueuedMessages() {
  MSG msg;
  while (RetrieveMessage(&msg, nullptr, 0, 0, true)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace standin::user

namespace standin {

using namespace standin::user;

// Returns a copy taken under the state lock, so the caller can read it while boxes go on being
// journalled.
std::vector<MessageBoxRecord> MessageBoxJournal() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.boxes;
}

// Queued answers are cleared along with the journals, so an answer left unused by one test does
// not answer a box in the next.
void ClearMessageBoxJournal() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.boxes.clear();
  s.answers.clear();
  s.beeps.clear();
  s.help.clear();
  s.boxesChecked = 0;
}

void SetMessageBoxHold(std::function<void(const std::u16string& text)> hold) {
  std::lock_guard<std::mutex> guard(gHoldLock);
  gHold = std::move(hold);
}

// A test's answer is used as it is, even when the box has no such button.
void QueueMessageBoxAnswer(int answer) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.answers.push_back({answer, false, std::string()});
}

std::vector<UINT> BeepJournal() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.beeps;
}

std::vector<HelpRecord> HelpJournal() {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.help;
}

void JournalHelp(const HelpRecord& record) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.help.push_back(record);
}

}  // namespace standin

using namespace standin::user;

WINBASEAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  std::vector<int> buttons = ButtonsOf(uType);
  // An unknown button style fails before anything is journalled.
  if (buttons.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  HWND owner = nullptr;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // An owner window that the state does not know fails with 0, and no box is journalled.
    if (hWnd != nullptr && Find(s, hWnd) == nullptr) return 0;
  }
  // The box takes its text and caption when it is made, before its modal
  // loop runs: what the loop dispatches may reuse the caller's buffers.
  std::u16string text = TextOf(lpText);
  // A null caption gives the caption "Error".
  std::u16string caption = lpCaption != nullptr ? TextOf(lpCaption) : u"Error";
  if (hWnd != nullptr) owner = GetAncestor(hWnd, GA_ROOT);
  CancelModes();
  // The root owner is disabled only if it was enabled. It is enabled again afterwards only in that
  // case, and only while it still exists.
  bool ownerDisabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerDisabled) EnableWindow(owner, FALSE);
  // Messages that are already queued are dispatched once, after CancelModes and with the owner
  // disabled, before the answer is decided.
  PumpQueuedMessages();
  std::function<void(const std::u16string&)> hold;
  {
    std::lock_guard<std::mutex> guard(gHoldLock);
    hold = gHold;
  }
  if (hold) hold(text);

  int answer = buttons.front();
  bool scripted = false;
  std::string failure;
  std::string where;
  {
    UserState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Only the front answer is used, one per box. With none queued, the box answers with its first
    // button and is journalled as not scripted.
    if (!s.answers.empty()) {
      UserState::QueuedAnswer queued = s.answers.front();
      s.answers.pop_front();
      // A script answer that names a button the box lacks is replaced by CancelAnswer and turned
      // into a failure.
      if (!queued.fromScript || std::find(buttons.begin(), buttons.end(), queued.answer) != buttons.end()) {
        answer = queued.answer;
        scripted = queued.fromScript;
      } else {
        answer = CancelAnswer(buttons);
        where = queued.where;
        failure = std::string("the message box \"") + standin::Utf16ToUtf8(text) + "\" has no " +
                  AnswerName(queued.answer) + " button";
      }
    }
    s.boxes.push_back({hWnd, text, caption, uType, answer, scripted});
  }
  // The failure is reported only after the state lock has been released.
  if (!failure.empty()) FailUiScript(where, failure);
  if (ownerDisabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  return answer;
}

// Every beep is recorded and reported as done.
WINBASEAPI BOOL WINAPI MessageBeep(UINT uType) {
  UserState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.beeps.push_back(uType);
  return TRUE;
}

WINBASEAPI BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  // Nothing is shown; the request is journalled and reported as done.
  standin::JournalHelp({hWndMain, TextOf(lpszHelp), uCommand, dwData, false});
  return TRUE;
}
