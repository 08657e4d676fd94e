// What the interface DLL's services tell the user: message boxes whose
// texts come from the UI resource DLL by string id and whose caption is
// the printer name, the system's text of an error code, and the modeless
// progress window shown while the driver talks to the printer.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Argument kinds of a message request.
constexpr int16_t kMessageArgsNone = 0;
constexpr int16_t kMessageArgString = 1;
constexpr int16_t kMessageArgNumbers = 2;

// The most numbers a request formats; a larger count formats the first.
constexpr uint16_t kMessageMaxNumbers = 8;

// The progress window: its dialog in the UI resource DLL and the static
// control that shows the message.
constexpr uint16_t kProgressDialogId = 4006;
constexpr uint16_t kProgressTextControl = 5005;

// One message box to show, built zero-filled on the caller's stack.
struct MessageRequest {
  uint16_t messageId;   // string id of the text (a format with arguments)
  uint16_t captionId;   // string id of the caption; 0: the printer name
  uint16_t styleA;      // style bits (the thin callers put the icon here)
  uint16_t styleB;      // style bits (the thin callers put the buttons here)
  const WCHAR* prefix;  // shown above the message; null for none
  int16_t argumentKind;
  uint16_t argumentCount;  // numbers of kind 2
  const void* arguments;   // the string (kind 1) or the u16 numbers (kind 2)
  const WCHAR* suffix;     // shown below the message; null for none
};
static_assert(sizeof(MessageRequest) == 40);

// Builds the request's caption and text and shows them in a message box
// owned by `owner` (null: no owner). The text is the prefix and a blank
// line, the message (formatted over the arguments), then a blank line,
// the suffix and a final line break pair. Returns the button that closed
// the box; 0 for a null request, one with arguments of kind 0, kind 2 with
// count 0, or when memory runs out.
int ShowResourceMessage(SettingsContext* context, const MessageRequest* request, HWND owner);
// The thin callers: a null owner becomes the active window.
// Warning icon, the given buttons, no argument.
int ShowWarningResourceMessage(SettingsContext* context, HWND owner, uint16_t messageId, uint16_t buttons);
// The same with OK, and with OK and Cancel.
int ShowWarningMessage(SettingsContext* context, HWND owner, uint16_t messageId);
int ShowWarningQuestion(SettingsContext* context, HWND owner, uint16_t messageId);
// Warning icon and OK, the text formatted with `text` as its string.
int ShowMessageWithArgs(SettingsContext* context, HWND owner, uint16_t messageId, const WCHAR* text);
// The caller's two style words, no argument.
int ShowMessageStyled(SettingsContext* context, HWND owner, uint16_t messageId, uint16_t styleA, uint16_t styleB);

// Shows the system's text of the error code (the user's language) with the
// warning icon, captioned with the printer name; no box when the system
// has no text for the code. Always 1.
int ShowSystemErrorMessage(SettingsContext* context, uint32_t errorCode, HWND owner);

// Opens the progress window, owned by the active window: dialog 4006 of the
// UI resource DLL titled with the printer name, control 5005 showing the
// message's text (loaded into the work area's text buffer). Returns the
// window, which the caller closes with CloseProgressDialog; null when the
// dialog cannot be made (the text is loaded all the same). `window` is not
// used.
HWND ShowProgressDialog(SettingsContext* context, HWND window, uint16_t messageId);
// Destroys the progress window: the DestroyWindow result. `unused` is not
// read.
BOOL CloseProgressDialog(void* unused, HWND window);
