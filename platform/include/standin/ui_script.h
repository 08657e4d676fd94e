// The UI script: test control that plays the user of the headless window
// system (win/user.h). Linked by tests and host programs only, never by
// driver code.
//
// Every modal loop, and every message loop that finds its queue empty
// (GetMessageW, an unfiltered PeekMessageW), asks the script for its next
// step, so that a step runs only once everything already posted has been
// handled. Steps act as a person would: mouse and key steps queue input
// that the loop then takes, hit-tested into the message sequence Windows
// makes (WM_NCHITTEST, WM_SETCURSOR, then the mouse message; key messages
// to the focus; Tab, Enter and Escape through the dialog's keyboard
// handling). Programmatic messages of the program never notify; only the
// script's input does, through the controls.
//
// A script with no step left ends the innermost modal dialog as Cancel
// would (WM_COMMAND IDCANCEL, then EndDialog(IDCANCEL) if the dialog
// stays). A step that fails (no such control, a failed expectation) makes
// the failure "file:line: message" (UiScriptFailure) and drops the steps
// left, so the loops unwind as cancelled. A loop that keeps asking past
// the step limit is a hung program: the process fails with the message
// and the window tree on the standard error stream. So does a window whose
// procedure never empties its update region (WM_PAINT for ever).
//
// Text form: one step a line; blank lines and lines starting with '#'
// are skipped. Words are separated by blanks; a word may hold a
// double-quoted part ("a b", with \" \\ \n \t escapes).
//
//   click <target> [at <x>,<y>] [ctrl] [shift]   left click (at a client
//                                                point; the centre by default)
//   rclick, dblclick, rdblclick ...              the same for the right
//                                                button and double clicks
//   press <target> [at <x>,<y>] [ctrl] [shift]   left button down only
//   release [ctrl] [shift]                       left button up where the
//                                                mouse is
//   hover <target> [at <x>,<y>]                  move the mouse there
//   wheel <target> up|down [<n>] [at <x>,<y>]    move the mouse there and
//                                                turn the wheel n notches
//                                                (1 by default) away from
//                                                (up) or towards you
//   key [<target>] <key> [ctrl] [shift]          press and release a key on
//                                                the focus (the target is
//                                                focused first); keys: UP,
//                                                DOWN, LEFT, RIGHT, SPACE,
//                                                TAB, ENTER, ESCAPE, BACK,
//                                                DELETE, HOME, END, PRIOR
//                                                (Page Up), NEXT (Page
//                                                Down), F1, a
//                                                letter or digit, or a number
//   chars [<target>] "<text>"                    type characters (WM_CHAR)
//   focus <target>                               move the focus there
//   advance <ms>                                 move the world clock on
//   answer OK|CANCEL|YES|NO|ABORT|RETRY|IGNORE   the answer of the next
//                                                message box (give it before
//                                                the step that shows the box;
//                                                one the box does not offer
//                                                fails the script there)
//   expect-box "<text>" ["<caption>"]            check the oldest message
//                                                box not yet checked
//   menu <id>|none                               the command chosen in the
//                                                popup menu shown now or next
//   ok, cancel, help                             press the active dialog's
//                                                OK (IDOK), Cancel or Help
//                                                (IDHELP) button
//   page <n>|"<title>"                           choose the active property
//                                                sheet's page n (from 1) or
//                                                the page of that tab title
//   file "<path>"                                in the open or save dialog:
//                                                type the path (or a name in
//                                                its folder) and press OK
//   files "<folder>" "<name>" ...                type the folder and press
//                                                OK, then the names, quoted,
//                                                and press OK (several files)
//   file-cancel                                  press the file dialog's
//                                                Cancel button
//   expect <target> text "<text>"                check the window's text,
//   expect <target> enabled|disabled|visible|hidden|focused
//                                                or its state
//
// Steps on controls (an <entry> is an index, or a text; text=<text> for a
// text made of digits):
//   select <target> <entry>                      click a list box's entry
//                                                (scrolled into view), or
//                                                drop a combo box and choose
//                                                the entry (choose)
//   choose <target> <entry>                      in a dropped combo box:
//                                                point at the entry, then
//                                                click it
//   type <target> "<text>"                       focus, select all, type
//   paste <target> ["<text>"]                    focus, Ctrl+V (the text,
//                                                given, becomes the
//                                                clipboard's CF_TEXT first)
//   check <target> [on|off|indeterminate]        click a check box or radio
//                                                button until it has that
//                                                state (on by default)
//   scroll <target> up|down|left|right|pageup|pagedown|pageleft|pageright|
//                   home|end|thumb <position>    press an arrow or the track,
//                                                press Home or End (with
//                                                Ctrl on an edit), or drag
//                                                the thumb to a position
//                                                (scroll bars, trackbars,
//                                                and the bar a list box,
//                                                list view, multi-line edit
//                                                or dropped list shows)
//   tab <target> <entry>                         click a tab
//   lvselect <target> <entry>                    click a list-view row
//
// A <target> is a control id (decimal) in the active dialog or page (a
// visible match first), class=<name> or text=<text> for the first window
// (active dialog first, then every top-level window) of that class or
// text (any case for the class).
//
// Later steps are added with RegisterUiStep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace standin {

// One step: a verb and its words, where it was written, or a piece of code.
struct UiStep {
  std::string verb;
  std::vector<std::string> args;
  std::string file;  // empty for a step made in code
  int line = 0;
  std::function<void()> action;  // when set, run in place of a verb
};

// Performs a step; false with *error (without the place) when it cannot.
using UiStepHandler = bool (*)(const UiStep& step, std::string* error);
struct UiStepKind {
  std::string verb;
  size_t minArgs;
  size_t maxArgs;
  UiStepHandler run;
};
// Adds a kind of step; false when the verb is taken.
bool RegisterUiStep(const UiStepKind& kind);

// Reads the text form; false with "file:line: message" for an unknown step
// or a wrong number of words.
bool ParseUiScript(std::string_view text, const std::string& file, std::vector<UiStep>* steps, std::string* error);
// Reads a script file (a host path); false with the error as above, or
// "file: cannot read".
bool LoadUiScriptFile(const std::string& path, std::vector<UiStep>* steps, std::string* error);

// A step of the text form made in code, and a step of code.
UiStep UiStepOf(std::string verb, std::vector<std::string> args);
UiStep UiCall(std::function<void()> action);

// Installs the steps (replacing any), clears the failure and the count of
// asks; AddUiSteps appends.
void SetUiScript(std::vector<UiStep> steps);
void AddUiSteps(std::vector<UiStep> steps);
// Puts steps before those left: a step that needs what its input brings
// about (a dropped list) continues through them.
void InsertUiSteps(std::vector<UiStep> steps);
// Asks allowed after SetUiScript before the loop counts as hung; 10000.
void SetUiStepLimit(size_t limit);
size_t UiStepsLeft();
// "file:line: message" of the step that failed; empty when none did.
std::string UiScriptFailure();

// ---- Queries.
// The active window, else the innermost modal dialog, else the topmost
// visible top-level window.
HWND UiActiveDialog();
// The window of a text-form target; null with *error set.
HWND UiFindTarget(const std::string& target, std::string* error);
HWND UiFindControl(int id);
// className or text empty: any.
HWND UiFindWindow(std::u16string_view className, std::u16string_view text);

struct UiWindowState {
  std::u16string className;
  std::u16string text;
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  bool visible = false;  // the window and its ancestors
  bool enabled = false;
  bool focused = false;
  RECT rect{};  // screen pixels
};
UiWindowState UiDescribe(HWND window);

// ---- Actions: input queued for the loops to take, as a person makes it.
// button 0 left, 1 right; clicks 1 or 2; modifiers MK_CONTROL | MK_SHIFT;
// at: a client point, null for the centre.
void UiClick(HWND window, int button, int clicks, DWORD modifiers, const POINT* at);
void UiPress(HWND window, DWORD modifiers, const POINT* at);
void UiRelease(DWORD modifiers);
void UiHover(HWND window, const POINT* at);
// The pointer moved to the point, then the wheel turned by distance
// (WHEEL_DELTA a notch, positive away from the user).
void UiWheel(HWND window, int distance, DWORD modifiers, const POINT* at);
void UiKey(UINT virtualKey, DWORD modifiers);
void UiChars(std::u16string_view text);
void UiFocus(HWND window);
void UiAdvance(uint32_t ms);

}  // namespace standin
