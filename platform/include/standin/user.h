// Test control of the stand-in windows (win/user.h): the journal of the
// message boxes shown and the answers they give, the journal of the
// messages windows receive, the window tree, and the world's screen.
// Linked by tests and host programs only, never by driver code. The UI
// script that plays the user is in standin/ui_script.h.
#pragma once

#include <string>
#include <string_view>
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
// Windows of this process not yet destroyed (the taskbar aside).
size_t LiveWindows();

// ---- Message journal: every message a journalled window's procedure
// receives, sent or dispatched, in order.
struct JournalEntry {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool posted;  // came through the queue (DispatchMessageW)
};
// Starts journalling the window (null: every window).
void JournalMessages(HWND window);
// Stops every journalling and empties the journal.
void ClearMessageJournal();
std::vector<JournalEntry> MessageJournal();
// The journal's messages of one window, in order.
std::vector<UINT> JournalledMessages(HWND window);

// Control messages that a control model does not know, as they came (each
// answered 0); ClearUnknownControlMessages empties the record.
std::vector<JournalEntry> UnknownControlMessages();
void ClearUnknownControlMessages();

// ---- The clipboard's CF_TEXT: the ANSI bytes a paste takes (a terminator
// is added); ClearClipboard leaves no text.
void SetClipboardText(std::string_view ansi);
void ClearClipboard();

// ---- The window tree, one line a window, children indented under their
// parent and owned windows after their owner: class, id, text, style,
// extended style, state (visible/hidden, enabled/disabled, focus, active,
// capture) and the window rectangle in screen pixels.
std::string DumpWindowTree();

// ---- The world's screen.
// Screen size for GetSystemMetrics(SM_CXSCREEN/SM_CYSCREEN); 1024 x 768.
void SetScreenSize(int width, int height);
// The taskbar's ("Shell_TrayWnd") rectangle; the bottom 40 pixels of the
// screen until set.
void SetTaskbarRect(const RECT& rect);

}  // namespace standin
