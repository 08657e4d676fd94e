// The state of the headless window system, shared by its modules:
// user_windows.cpp (classes, windows, geometry, focus), user_messages.cpp
// (queues, input, timers, painting), user_dialogs.cpp (templates, dialogs,
// message boxes), the control models (user_controls.cpp: the classes,
// buttons and statics; user_edit.cpp with the clipboard; user_lists.cpp;
// user_scrollbars.cpp with the trackbar; user_common_controls.cpp: tabs,
// trees and list views) and ui_script.cpp with ui_script_controls.cpp.
//
// One lock guards the state; it is never held while a window procedure
// runs, so procedures may call back into the window system at will. Window
// records are owned through unique_ptr so that a pointer stays valid while
// the lock is held; after any call out, a window is looked up again.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "standin/user.h"
#include "win/user.h"

namespace standin::user {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool system = false;
};

// The state of a control model (user_controls.h), kept by its window and
// shared with a procedure that runs while the window may be destroyed.
struct ControlModel {
  virtual ~ControlModel() = default;
};

// A window's own scroll bar, as a list control shows it: a strip along
// the right edge (vertical) or the bottom edge (horizontal) inside the
// frame, taken from the client area while it is shown. Its range, page
// and position are the control's to set (user_scrollbars.cpp); a shown
// bar that is not enabled draws greyed arrows and no thumb.
struct OwnScrollBar {
  bool shown = false;
  bool enabled = true;
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
};

struct Window {
  HWND handle = nullptr;
  std::u16string className;
  UINT classStyle = 0;
  HCURSOR classCursor = nullptr;
  HBRUSH classBackground = nullptr;
  WNDPROC proc = nullptr;
  std::u16string text;
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};                 // parent's client pixels (screen for top-level)
  HFONT font = nullptr;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extra;
  std::thread::id thread;
  bool redraw = true;
  bool hasUpdate = false;
  RECT update{};  // client pixels
  bool erase = false;
  int paintsUnanswered = 0;  // WM_PAINT retrieved since the update was last emptied
  bool dying = false;
  bool shell = false;  // the taskbar: not counted among the live windows
  // Dialogs.
  bool isDialog = false;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND savedFocus = nullptr;
  int defaultId = IDOK;
  WORD templateId = 0;  // dialogs made from a template given by id
  HFONT dialogFont = nullptr;  // made from the template's FONT; deleted with the dialog
  std::shared_ptr<ControlModel> model;
  OwnScrollBar vbar;
  OwnScrollBar hbar;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;
  std::thread::id thread;
};

// One user input not yet turned into a message: the mouse at a screen
// point or a key, with the modifier keys held.
struct InputEvent {
  UINT message = 0;  // WM_MOUSEMOVE, WM_xBUTTONDOWN/UP/DBLCLK, WM_KEYDOWN/UP, WM_CHAR
  POINT point{};
  WPARAM key = 0;       // virtual key or character
  DWORD modifiers = 0;  // MK_SHIFT | MK_CONTROL
  // Set once the event was hit-tested into a message (a PM_NOREMOVE peek
  // leaves it converted at the head of the input).
  bool converted = false;
  MSG msg{};
};

struct ThreadQueue {
  std::deque<MSG> posted;
  std::deque<InputEvent> input;
  bool quit = false;
  int quitCode = 0;
};

struct UserState {
  std::mutex lock;
  std::map<uintptr_t, std::unique_ptr<Window>> windows;
  std::vector<HWND> topLevels;  // z-order, topmost first
  std::map<std::u16string, WindowClass> classes;  // by lower-case name
  ATOM nextAtom = 0xC000;
  uintptr_t next = 0x10010;
  std::vector<Timer> timers;
  UINT_PTR nextTimerId = 0x7F00;
  std::map<std::thread::id, ThreadQueue> queues;
  POINT cursorPos{};
  int screenWidth = 1024;
  int screenHeight = 768;
  RECT trayRect{0, 728, 1024, 768};
  // Test control.
  std::vector<MessageBoxRecord> boxes;
  struct QueuedAnswer {
    int answer;
    bool fromScript;    // checked against the box's buttons
    std::string where;  // the script step that gave it, for its failure
  };
  std::deque<QueuedAnswer> answers;
  std::vector<UINT> beeps;
  std::vector<HelpRecord> help;
  size_t boxesChecked = 0;  // boxes the script's expect-box has checked
  bool journalAll = false;
  std::vector<HWND> journalled;
  std::vector<JournalEntry> journal;
  std::vector<JournalEntry> unknownControlMessages;
  // The clipboard: CF_TEXT bytes with their terminator, a GlobalAlloc
  // block the clipboard owns (null: no text), and whether it is open.
  HGLOBAL clipboardText = nullptr;
  bool clipboardOpen = false;
};

UserState& State();

// Per-thread focus, activation, capture, cursor and held keys.
struct ThreadInput {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  DWORD keys = 0;  // MK_* flags held while input is handled
};
ThreadInput& Input();
// True while SetFocus activates the new focus's top-level window: the
// activation must then leave the focus alone.
bool SettingFocus();
// A modal window is about to take the input: WM_CANCELMODE goes to the
// active window, whose default handling ends a mouse capture (a pressed
// button's press is over, its release clicks nothing).
void CancelModes();
// How many times a modal window took this thread's input (CancelModes):
// a control whose press saw it change while it took the focus lets the
// press go, as the release came to the modal window.
unsigned ModalRuns();
// The deepest visible window at a screen point, under the lock.
HWND HitWindow(UserState& s, POINT pt);
// The taskbar window, made on first use, under the lock.
HWND MakeShellWindow(UserState& s);

// The record of a live window, or null (setting ERROR_INVALID_WINDOW_HANDLE
// when asked). Called under the lock.
Window* Find(UserState& s, HWND handle, bool setError = true);
// Lower-case copy of a class name, the key of the class table.
std::u16string ClassKey(std::u16string_view name);
std::u16string TextOf(LPCWSTR text);

// Geometry under the lock: the frame insets of a style, the window's
// client origin in screen pixels and its client size.
RECT FrameInsets(DWORD style, DWORD exStyle);
// The frame insets of the window with its own scroll bars while shown:
// the distance from each edge of its rectangle to its client area.
RECT WindowInsets(const Window& w);
POINT ClientOrigin(UserState& s, const Window& w);
SIZE ClientSize(const Window& w);
// Whether the window and every ancestor are visible / enabled.
bool Visible(UserState& s, const Window& w);
bool Enabled(UserState& s, const Window& w);

// Calls the window's procedure and journals the message; 0 for no window.
LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted);
// The queue of the calling thread (made on first use), under the lock.
ThreadQueue& QueueOf(UserState& s, std::thread::id thread);
// Drops the queued messages, timers and update of a dying window, under the lock.
void ForgetWindowMessages(UserState& s, HWND hwnd);

// Runs a press on the window's own vertical or horizontal bar at a client
// point until the button is released (user_scrollbars.cpp;
// DefWindowProcW's WM_NCLBUTTONDOWN on HTVSCROLL or HTHSCROLL).
void TrackOwnScrollBar(HWND hwnd, bool vertical, POINT clientPoint);

// Registers the system classes once (user_controls.cpp).
void EnsureSystemClasses(UserState& s);
// The procedure of a dialog's own class, for CreateDialogParamW.
LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// One retrieval from the calling thread's queue, in Windows' order, without
// asking the UI script; false when nothing matches (user_messages.cpp).
bool RetrieveMessage(MSG* out, HWND filter, UINT first, UINT last, bool remove);

// Handles the messages already queued for the calling thread, as a modal
// box or menu does while it is up, without asking the UI script; a WM_QUIT
// is put back for the loop outside (user_boxes.cpp).
void PumpQueuedMessages();

// The innermost modal dialog of the calling thread, or null; the modal
// loop keeps it (user_dialogs.cpp).
HWND InnermostModal();
// Runs a dialog made by the caller (a "#32770" window, owner's root window
// or null) as a modal dialog until EndDialog: the owner is disabled, the
// dialog shown, and when the script has no step left the dialog gets
// IDCANCEL. Destroys the dialog and answers EndDialog's result.
INT_PTR RunModalDialog(HWND dialog, HWND owner);

// The caption of a dialog template resource; false when the module has no
// such dialog or its template cannot be read (user_dialogs.cpp).
bool DialogTemplateCaption(HINSTANCE instance, LPCWSTR name, std::u16string* caption);
// The size of the window a dialog template makes (its box with the frame
// of its style, as a child when it says DS_CONTROL); false when there is
// no such template.
bool DialogTemplateSize(HINSTANCE instance, LPCWSTR name, SIZE* size);

// Gives a dialog made without a template (a property sheet's frame) the
// font a dialog template names, as its own: WM_GETFONT answers it and the
// dialog deletes it when destroyed. False when there is no such template,
// it names no font, or the dialog has a font of its own already.
bool UseTemplateFont(HWND dialog, HINSTANCE instance, LPCWSTR name);
// Gives a dialog made without a template the dialog font of `face` at
// `points`, as its own (as UseTemplateFont). False when the font cannot be
// made or the dialog has a font of its own already.
bool UseDialogFont(HWND dialog, WORD points, std::u16string_view face);

// The innermost open or save dialog of the calling thread, or null
// (comdlg32.cpp).
HWND InnermostFileDialog();

// Asks the UI script for its next step (ui_script.cpp): true when a step
// ran, false when none is left. Past the step limit the process fails with
// the window tree dumped.
bool AskScript();
// Queues the UI script's answer of a later message box; one the box does
// not offer fails the script at where ("file:line: " or empty) and the box
// answers as cancelled (user_boxes.cpp).
void QueueScriptAnswer(int answer, const std::string& where);
// The command the script chose for the popup menu shown now or next
// (none: the menu is dismissed); where is the step's "file:line: "
// (user_menus.cpp).
void ChooseMenuCommand(bool none, UINT id, const std::string& where);
// Fails the UI script as its running step would: the failure is
// "<where>message" (where: "file:line: " or empty), and the steps left are
// dropped so that the loops unwind as cancelled (ui_script.cpp).
void FailUiScript(const std::string& where, const std::string& message);
// Ends the process as a hung program: the reason and the window tree on
// the standard error stream, then abort (ui_script.cpp). Called without the lock.
[[noreturn]] void FailHungLoop(const std::string& reason);

}  // namespace standin::user
