// Stand-in Windows layer: the common open and save dialogs (comdlg32.dll's
// GetOpenFileNameW, GetSaveFileNameW and CommDlgExtendedError, reached
// through GetProcAddress).
//
// Explorer style (OFN_EXPLORER, or no OFN_ENABLETEMPLATE): a "#32770"
// dialog of the stand-in's own with the current folder (static 1088), the
// file list 1120, the name edit 1152, the file-type combo 1136, Open or
// Save (IDOK), Cancel (IDCANCEL) and, with OFN_SHOWHELP, Help (1038). The
// hook (OFN_ENABLEHOOK) runs a child dialog of it (the caller's template
// under OFN_ENABLETEMPLATE, else an empty one): WM_INITDIALOG with lParam
// the caller's OPENFILENAMEW, then the notifications CDN_INITDONE,
// CDN_FOLDERCHANGE, CDN_SELCHANGE, CDN_TYPECHANGE, CDN_HELP and CDN_FILEOK
// as WM_NOTIFY with an OFNOTIFYW (hdr.hwndFrom the dialog). A non-zero
// DWLP_MSGRESULT at CDN_FILEOK keeps the dialog open. The hook reaches the
// dialog with the CDM_* messages through its parent.
//
// Classic template mode (OFN_ENABLETEMPLATE without OFN_EXPLORER): the
// dialog is the caller's template (hInstance, lpTemplateName); the
// controls it has among 1088, 1120 (files), 1121 (the folder's path, one
// entry a level from the drive root, the current folder selected, then its
// subfolders), 1136, 1137 (drives) and 1152 are filled. Every message
// reaches the hook first; one it answers non-zero goes no further.
//
// IDOK takes the name edit's text: a folder changes the folder; a pattern
// ("*.kst") becomes the list's pattern; otherwise a file name, or under
// OFN_ALLOWMULTISELECT several quoted names ("a.kst" "b.kst"), checked as
// the flags ask (message boxes owned by the dialog). lpstrFile gets the
// full path, or the folder, NUL, each name and NUL, and a closing NUL;
// nFileOffset the offset of the (first) name. A buffer too short ends the
// dialog with FALSE and FNERR_BUFFERTOOSMALL, its first character the
// length needed. Cancel ends it with FALSE and error 0.
#pragma once

#include "types.h"
#include "user.h"

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND hdlg, UINT uiMsg, WPARAM wParam, LPARAM lParam);

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
typedef OPENFILENAMEW* LPOPENFILENAMEW;
static_assert(sizeof(OPENFILENAMEW) == 152);
// The record without its last three members, also taken.
#define OPENFILENAME_SIZE_VERSION_400W 136

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_SHOWHELP 0x00000010u
#define OFN_ENABLEHOOK 0x00000020u
#define OFN_ENABLETEMPLATE 0x00000040u
#define OFN_ENABLETEMPLATEHANDLE 0x00000080u
#define OFN_NOVALIDATE 0x00000100u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_EXTENSIONDIFFERENT 0x00000400u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_SHAREAWARE 0x00004000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_NOTESTFILECREATE 0x00010000u
#define OFN_NONETWORKBUTTON 0x00020000u
#define OFN_NOLONGNAMES 0x00040000u
#define OFN_EXPLORER 0x00080000u
#define OFN_NODEREFERENCELINKS 0x00100000u
#define OFN_LONGNAMES 0x00200000u
#define OFN_ENABLEINCLUDENOTIFY 0x00400000u
#define OFN_ENABLESIZING 0x00800000u
#define OFN_DONTADDTORECENT 0x02000000u
#define OFN_FORCESHOWHIDDEN 0x10000000u

// Notifications to an Explorer-style hook (WM_NOTIFY, lParam an OFNOTIFYW).
#define CDN_FIRST (0u - 601u)
#define CDN_INITDONE (CDN_FIRST - 0u)
#define CDN_SELCHANGE (CDN_FIRST - 1u)
#define CDN_FOLDERCHANGE (CDN_FIRST - 2u)
#define CDN_SHAREVIOLATION (CDN_FIRST - 3u)
#define CDN_HELP (CDN_FIRST - 4u)
#define CDN_FILEOK (CDN_FIRST - 5u)
#define CDN_TYPECHANGE (CDN_FIRST - 6u)

struct OFNOTIFYW {
  NMHDR hdr;
  LPOPENFILENAMEW lpOFN;
  LPWSTR pszFile;
};
typedef OFNOTIFYW* LPOFNOTIFYW;
static_assert(sizeof(OFNOTIFYW) == 40);

// Messages an Explorer-style hook sends to the dialog (its parent). The
// text ones copy at most wParam characters to lParam and answer the length
// with its NUL, or -1 when the dialog cannot tell.
#define CDM_FIRST (WM_USER + 100u)
#define CDM_GETSPEC (CDM_FIRST + 0u)
#define CDM_GETFILEPATH (CDM_FIRST + 1u)
#define CDM_GETFOLDERPATH (CDM_FIRST + 2u)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 4u)
#define CDM_HIDECONTROL (CDM_FIRST + 5u)
#define CDM_SETDEFEXT (CDM_FIRST + 6u)

// Control ids of the file dialogs.
#define chx1 0x0410
#define pshHelp 0x040E
#define stc1 0x0440
#define stc2 0x0441
#define stc3 0x0442
#define lst1 0x0460
#define lst2 0x0461
#define cmb1 0x0470
#define cmb2 0x0471
#define edt1 0x0480

// CommDlgExtendedError's codes.
#define CDERR_DIALOGFAILURE 0xFFFFu
#define CDERR_STRUCTSIZE 0x0001u
#define CDERR_INITIALIZATION 0x0002u
#define CDERR_NOTEMPLATE 0x0003u
#define CDERR_NOHINSTANCE 0x0004u
#define CDERR_LOADSTRFAILURE 0x0005u
#define CDERR_FINDRESFAILURE 0x0006u
#define CDERR_LOADRESFAILURE 0x0007u
#define CDERR_LOCKRESFAILURE 0x0008u
#define CDERR_MEMALLOCFAILURE 0x0009u
#define CDERR_MEMLOCKFAILURE 0x000Au
#define CDERR_NOHOOK 0x000Bu
#define FNERR_SUBCLASSFAILURE 0x3001u
#define FNERR_INVALIDFILENAME 0x3002u
#define FNERR_BUFFERTOOSMALL 0x3003u

typedef BOOL(WINAPI* PFNGETOPENFILENAMEW)(LPOPENFILENAMEW lpofn);
typedef BOOL(WINAPI* PFNGETSAVEFILENAMEW)(LPOPENFILENAMEW lpofn);
typedef DWORD(WINAPI* PFNCOMMDLGEXTENDEDERROR)();
