// Stand-in Windows layer: windows and dialogs, headless.
//
// A window is a record of its class name, text, control id, style, parent
// (for a child) or owner (for a top-level window); nothing is drawn and no
// messages are sent. Window classes are not registered: any class name is
// kept as given. A modeless dialog is made from a dialog template of a
// module's resources (RT_DIALOG, the classic DLGTEMPLATE layout) with one
// child per item. The focus and the active window belong to the calling
// thread. Message boxes are journalled and answered from a queue that tests
// fill (win/user.h callers see the button that closed the box; see
// standin/user.h).
#pragma once

#include "types.h"

// ---- Window styles used here.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define DS_SETFONT 0x00000040u
#define DS_MODALFRAME 0x00000080u

// ---- GetWindow relations.
#define GW_OWNER 4u

// ---- Message-box styles and answers.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define ERROR_CONTROL_ID_NOT_FOUND 1421L

// A dialog procedure (kept for the dialog engine; see CreateDialogParamW).
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Makes a window: a child of hWndParent with control id (int)hMenu when
// dwStyle has WS_CHILD, else a top-level window owned by hWndParent (null:
// no owner). Position, size, instance and parameter are not kept. Null with
// ERROR_INVALID_WINDOW_HANDLE for a parent or owner that is no window, or
// ERROR_INVALID_PARAMETER for a child without parent.
WINBASEAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                       int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam);
// Makes a modeless dialog from the module's dialog template lpTemplateName,
// owned by hWndParent: its caption is the window text and every item a
// child with its id, class and text. Null with the resource error of the
// lookup, ERROR_INVALID_DATA for a malformed template,
// ERROR_INVALID_WINDOW_HANDLE for an owner that is no window, or
// ERROR_CALL_NOT_IMPLEMENTED when a dialog procedure is given (the stand-in
// sends no messages yet).
WINBASEAPI HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Destroys the window, its children and the windows it owns; the focus and
// the active window leave them. FALSE with ERROR_INVALID_WINDOW_HANDLE for
// no window.
WINBASEAPI BOOL WINAPI DestroyWindow(HWND hWnd);
WINBASEAPI BOOL WINAPI IsWindow(HWND hWnd);
// The window's text: null sets the empty text. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for no window.
WINBASEAPI BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
// Copies at most nMaxCount - 1 characters and a terminator; returns the
// characters copied (0 for no window, with the buffer emptied).
WINBASEAPI int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
WINBASEAPI int WINAPI GetWindowTextLengthW(HWND hWnd);
// The first child of the dialog with the control id; null with
// ERROR_CONTROL_ID_NOT_FOUND (or ERROR_INVALID_WINDOW_HANDLE).
WINBASEAPI HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
WINBASEAPI int WINAPI GetDlgCtrlID(HWND hWnd);
WINBASEAPI BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
WINBASEAPI UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
// The parent of a child window; null for a top-level window.
WINBASEAPI HWND WINAPI GetParent(HWND hWnd);
// GW_OWNER: the owner of a top-level window; other relations answer null.
WINBASEAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
// The focus of the calling thread: SetFocus answers the window that had it
// (null: the focus is removed); null with ERROR_INVALID_WINDOW_HANDLE for
// no window, the focus unchanged.
WINBASEAPI HWND WINAPI SetFocus(HWND hWnd);
WINBASEAPI HWND WINAPI GetFocus();
// The active window of the calling thread (null until one is set).
WINBASEAPI HWND WINAPI SetActiveWindow(HWND hWnd);
WINBASEAPI HWND WINAPI GetActiveWindow();
// Records the box in the journal and answers the next queued answer, IDOK
// when none is queued. A null caption is "Error", a null text empty. 0 with
// ERROR_INVALID_WINDOW_HANDLE for an owner that is no window.
WINBASEAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
