// Stand-in Windows layer: printer device contexts. CreateDCW makes a DC
// for a printer of the spooler: the engine behind it loads the printer's
// rendering DLL and enables a device (PDEV) and its surface; documents and
// pages run on the DC, and escapes reach the driver's DrvEscape. The
// printer's interface DLL, when it exports DrvDocumentEvent, hears the
// document events. Also the driver's device and document entry points that
// the engine calls through the function table.
#pragma once

#include "ddi.h"
#include "icm.h"
#include "spool.h"
#include "types.h"

// ---- Documents.
struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
};
static_assert(sizeof(DOCINFOW) == 40);

// The failure answer of StartDocW, EndDoc, StartPage and EndPage.
#define SP_ERROR (-1)

// ---- Escapes every printer driver knows.
#define QUERYESCSUPPORT 8
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19
#define GETTECHNOLOGY 20

// ---- Document events: the engine's calls of the interface DLL's
// DrvDocumentEvent around the DC's life.
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13

// Answers of DrvDocumentEvent.
#define DOCUMENTEVENT_FAILURE (-1)
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_SUCCESS 1

// The input of CREATEDCPRE. Its output is a DEVMODEW pointer the interface
// DLL may set to a DEVMODE of its own, which the DC then uses; CREATEDCPOST
// hands that pointer back as its input so that the DLL can free it.
struct DOCEVENT_CREATEDCPRE {
  PWSTR pszDriver;
  PWSTR pszDevice;
  PDEVMODEW pdm;
  BOOL bIC;
};

// The interface DLL's export (hPrinter: the DC's printer handle; hdc: null
// for CREATEDCPRE).
typedef INT(WINAPI* PFN_DrvDocumentEvent)(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                          PVOID pvOut);

// ---- The DC.

// A DC for the printer pwszDevice (pwszDriver and pszPort are not looked
// at; "DISPLAY" is not served). pdm: the DEVMODE handed to the driver, or
// null to hand it none. Null on failure with the last error: the spooler's
// for an unknown printer, ERROR_INVALID_PARAMETER for a malformed DEVMODE,
// the loader's for a missing rendering DLL, the driver's when it refuses.
WINBASEAPI HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm);
// Ends an open document (as aborted), disables the device and the driver
// and frees the DC. FALSE with ERROR_INVALID_HANDLE for an unknown DC.
WINBASEAPI BOOL WINAPI DeleteDC(HDC hdc);
// Changes the DC's DEVMODE between pages: a new device is enabled and the
// old one's document handed to it. Returns hdc, or null (the DC keeps its
// old device unless the new one failed after the old was disabled).
WINBASEAPI HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm);
// Starts a document: a job in the spooler for the current user, then the
// driver's DrvStartDoc. Returns the job id, or SP_ERROR.
WINBASEAPI int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi);
WINBASEAPI int WINAPI EndDoc(HDC hdc);
WINBASEAPI int WINAPI StartPage(HDC hdc);
// Ends the page: DrvSendPage, or in banded raster mode the band loop.
WINBASEAPI int WINAPI EndPage(HDC hdc);
// Hands an escape to the driver's DrvEscape and returns its answer; 0 with
// ERROR_INVALID_PARAMETER for negative sizes or a size without a buffer,
// ERROR_INVALID_HANDLE for an unknown DC.
WINBASEAPI int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);

// ---- The driver's device and document entry points.
#define ED_ABORTDOC 0x00000001u  // DrvEndDoc: the document was aborted

typedef BOOL(APIENTRY* PFN_DrvEnableDriver)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
typedef VOID(APIENTRY* PFN_DrvDisableDriver)();
typedef DHPDEV(APIENTRY* PFN_DrvEnablePDEV)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                            ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                            LPWSTR pwszDeviceName, HANDLE hDriver);
typedef VOID(APIENTRY* PFN_DrvCompletePDEV)(DHPDEV dhpdev, HDEV hdev);
typedef BOOL(APIENTRY* PFN_DrvResetPDEV)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
typedef VOID(APIENTRY* PFN_DrvDisablePDEV)(DHPDEV dhpdev);
typedef HSURF(APIENTRY* PFN_DrvEnableSurface)(DHPDEV dhpdev);
typedef VOID(APIENTRY* PFN_DrvDisableSurface)(DHPDEV dhpdev);
typedef BOOL(APIENTRY* PFN_DrvStartDoc)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
typedef BOOL(APIENTRY* PFN_DrvEndDoc)(SURFOBJ* pso, FLONG fl);
typedef BOOL(APIENTRY* PFN_DrvStartPage)(SURFOBJ* pso);
typedef BOOL(APIENTRY* PFN_DrvSendPage)(SURFOBJ* pso);
typedef BOOL(APIENTRY* PFN_DrvStartBanding)(SURFOBJ* pso, POINTL* pptl);
typedef BOOL(APIENTRY* PFN_DrvNextBand)(SURFOBJ* pso, POINTL* pptl);
typedef ULONG(APIENTRY* PFN_DrvEscape)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
typedef HANDLE(APIENTRY* PFN_DrvIcmCreateColorTransform)(DHPDEV dhpdev, LPLOGCOLORSPACEW pLogColorSpace,
                                                         PVOID pvSourceProfile, ULONG cjSourceProfile,
                                                         PVOID pvDestProfile, ULONG cjDestProfile,
                                                         PVOID pvTargetProfile, ULONG cjTargetProfile,
                                                         DWORD dwReserved);
typedef BOOL(APIENTRY* PFN_DrvIcmDeleteColorTransform)(DHPDEV dhpdev, HANDLE hcmXform);
