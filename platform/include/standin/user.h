// Test control of the stand-in windows (win/user.h): the journal of the
// message boxes shown, the answers they give, and a window's class name.
// Linked by tests and host programs only, never by driver code.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace standin {

// One message box as MessageBoxW was called.
struct MessageBoxRecord {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT style;
};

// The boxes shown in this process since the last clear, oldest first.
std::vector<MessageBoxRecord> MessageBoxJournal();
// Empties the journal and the queue of answers.
void ClearMessageBoxJournal();
// The answer of a later box (first queued, first given); boxes shown while
// the queue is empty answer IDOK.
void QueueMessageBoxAnswer(int answer);

// The class name of a window as it was made ("Static", "Button", ... for a
// dialog item given by ordinal; "#32770" for a dialog); empty for no window.
std::u16string WindowClassName(HWND window);
// Windows of this process not yet destroyed.
size_t LiveWindows();

}  // namespace standin
