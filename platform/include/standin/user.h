// Test control of the stand-in windows (win/user.h): the journal of the
// message boxes shown and the answers they give, the journal of the
// messages windows receive, the window tree, and the world's screen.
// Linked by tests and host programs only, never by driver code. The UI
// script that plays the user is in standin/ui_script.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace standin {

// One message box as MessageBoxW was called, and the button it answered.
struct MessageBoxRecord {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT style;
  int answer;
  bool scripted = false;  // the answer came from the UI script's answer step
};

// The boxes shown in this process since the last clear, oldest first.
std::vector<MessageBoxRecord> MessageBoxJournal();
// Empties the journal, the queue of answers and the beeps.
void ClearMessageBoxJournal();
// The answer of a later box (first queued, first given), answered as it
// stands; a box shown while the queue is empty answers its style's first
// button. The UI script's "answer" step queues here too, checked against
// the box's buttons.
void QueueMessageBoxAnswer(int answer);
// A test's hold while a message box is up: called with the box's text in
// the process that shows the box, before the box answers, so that a test
// can keep that process there (as a person reading the box would) while
// another process acts. An empty function removes it; ClearMessageBoxJournal
// leaves it.
void SetMessageBoxHold(std::function<void(const std::u16string& text)> hold);
// The MessageBeep sounds since the last ClearMessageBoxJournal, oldest first.
std::vector<UINT> BeepJournal();

// One help request: WinHelpW, or the help viewer's entry (hhctrl.ocx by
// ordinal 15), with its window, file, command and data.
struct HelpRecord {
  HWND owner;
  std::u16string file;
  UINT command;
  ULONG_PTR data;
  bool viewer;  // made through the help viewer's entry
};
// The help requests since the last ClearMessageBoxJournal, oldest first.
std::vector<HelpRecord> HelpJournal();
void JournalHelp(const HelpRecord& record);

// One SetWindowTheme call of UxTheme.DLL (null application or list: not given).
struct WindowThemeRecord {
  HWND window;
  bool hasAppName;
  std::u16string appName;
  bool hasIdList;
  std::u16string idList;
};
std::vector<WindowThemeRecord> WindowThemeJournal();
// Themes opened with OpenThemeData and not yet closed.
size_t OpenThemes();

// ---- Journals of what the modal loops met, for hosts that report a
// session: each since the last ClearSessionJournals, oldest first.

// One open or save dialog and how it ended: the file (lpstrFile as it was
// handed back, up to its first NUL; several files' folder and names are
// joined by blanks) when chosen, else nothing.
struct FileDialogRecord {
  bool save = false;
  std::u16string caption;
  bool chosen = false;
  std::u16string file;
};
std::vector<FileDialogRecord> FileDialogJournal();

// One popup menu tracked and the command it gave (0 when dismissed); scripted
// when the UI script's menu step chose it.
struct PopupMenuRecord {
  HWND owner = nullptr;
  int items = 0;
  UINT command = 0;
  bool scripted = false;
};
std::vector<PopupMenuRecord> PopupMenuJournal();

// One property sheet of comctl32 as it closed: its caption, its pages in
// tab order (the dialog template's id, or 0 with the name, the tab title,
// and whether the page was ever shown), the pages in the order first shown
// (indexes into pages) and PropertySheetW's answer.
struct PropertySheetPageRecord {
  WORD templateId = 0;
  std::u16string templateName;
  std::u16string title;
  bool shown = false;
};
struct PropertySheetRecord {
  std::u16string caption;
  std::vector<PropertySheetPageRecord> pages;
  std::vector<size_t> shownOrder;
  INT_PTR answer = 0;
};
std::vector<PropertySheetRecord> PropertySheetJournal();

// One CommonPropertySheetUIW call of compstui: the header its callback gave
// (whether it named a title, the title, flags and icon id), the answer and
// the result handed back.
struct ComPropSheetRecord {
  bool hasTitle = false;
  std::u16string title;
  WORD flags = 0;
  ULONG_PTR iconId = 0;
  LONG answer = 0;
  ULONG_PTR result = 0;
};
std::vector<ComPropSheetRecord> ComPropSheetJournal();

// Called as the modal loop of a dialog (a dialog box, a property sheet, a
// file dialog) ends, while the dialog still stands as the user last saw
// it, with its window: a host takes its picture there. One watcher for the
// process; null removes it. Runs on the thread of the loop.
using ModalDialogWatcher = void (*)(HWND dialog, void* data);
void SetModalDialogWatcher(ModalDialogWatcher watcher, void* data);
// The resource id of the template a dialog was made from (0 for a
// template given by name, or a window not made from one).
WORD DialogTemplateId(HWND dialog);

// Empties the file dialog, popup menu, property sheet and compstui journals.
void ClearSessionJournals();

// The stand-in's side of the journals above (platform sources only).
void JournalFileDialog(const FileDialogRecord& record);
void JournalPopupMenu(const PopupMenuRecord& record);
void JournalPropertySheet(const PropertySheetRecord& record);
void JournalComPropSheet(const ComPropSheetRecord& record);

// The class name of a window as it was made ("Static", "Button", ... for a
// dialog item given by ordinal; "#32770" for a dialog); empty for no window.
std::u16string WindowClassName(HWND window);
// Windows of this process not yet destroyed (the taskbar aside).
size_t LiveWindows();
// Menus (and submenus) of this process not yet destroyed.
size_t LiveMenus();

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
