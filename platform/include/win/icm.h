// Stand-in Windows layer: the colour-management module (mscms.dll), a
// built-in system module. It opens colour profiles and makes transforms as
// handles; no colour is ever transformed. A profile is readable when it
// starts with an ICC header (128 bytes) whose signature at offset 36 is
// "acsp".
#pragma once

#include "types.h"

DECLARE_HANDLE(HPROFILE);
DECLARE_HANDLE(HTRANSFORM);

// A profile given by file name or in memory.
struct PROFILE {
  DWORD dwType;  // PROFILE_FILENAME or PROFILE_MEMBUFFER
  PVOID pProfileData;
  DWORD cbDataSize;  // bytes (a file name: bytes including the terminator)
};
typedef PROFILE* PPROFILE;
static_assert(sizeof(PROFILE) == 24);

#define PROFILE_FILENAME 1u
#define PROFILE_MEMBUFFER 2u
#define PROFILE_READ 1u
#define PROFILE_READWRITE 2u

// Transform modes.
#define PROOF_MODE 1u
#define NORMAL_MODE 2u
#define BEST_MODE 3u

#define ERROR_INVALID_PROFILE 2011L
#define ERROR_INVALID_COLORSPACE 2017L
#define ERROR_INVALID_TRANSFORM 2020L

typedef LONG FXPT2DOT30;
struct CIEXYZ {
  FXPT2DOT30 ciexyzX;
  FXPT2DOT30 ciexyzY;
  FXPT2DOT30 ciexyzZ;
};
struct CIEXYZTRIPLE {
  CIEXYZ ciexyzRed;
  CIEXYZ ciexyzGreen;
  CIEXYZ ciexyzBlue;
};
static_assert(sizeof(CIEXYZTRIPLE) == 36);

// A logical colour space, as the graphics engine hands it to a driver.
struct LOGCOLORSPACEW {
  DWORD lcsSignature;  // LCS_SIGNATURE
  DWORD lcsVersion;
  DWORD lcsSize;
  LONG lcsCSType;
  LONG lcsIntent;
  CIEXYZTRIPLE lcsEndpoints;
  DWORD lcsGammaRed;
  DWORD lcsGammaGreen;
  DWORD lcsGammaBlue;
  WCHAR lcsFilename[MAX_PATH];
};
typedef LOGCOLORSPACEW* LPLOGCOLORSPACEW;
static_assert(sizeof(LOGCOLORSPACEW) == 588);

#define LCS_SIGNATURE 0x50534F43u  // "PSOC"
#define LCS_CALIBRATED_RGB 0x00000000L
#define LCS_sRGB 0x73524742L  // "sRGB"
#define LCS_GM_BUSINESS 0x00000001L
#define LCS_GM_GRAPHICS 0x00000002L
#define LCS_GM_IMAGES 0x00000004L

// Opens a profile (from memory, which is copied, or from a file) for
// reading. Null with ERROR_INVALID_PARAMETER for bad arguments,
// ERROR_INVALID_PROFILE for data that is not a profile, or the file error.
WINBASEAPI HPROFILE WINAPI OpenColorProfileW(PPROFILE pProfile, DWORD dwDesiredAccess, DWORD dwShareMode,
                                             DWORD dwCreationMode);
// FALSE with ERROR_INVALID_HANDLE for a handle not open (also one closed
// before: the stand-in reports such a second release to its test control).
WINBASEAPI BOOL WINAPI CloseColorProfile(HPROFILE hProfile);
// A transform from a logical colour space to an open destination profile
// (through an optional target profile). Null with ERROR_INVALID_PARAMETER,
// ERROR_INVALID_COLORSPACE or ERROR_INVALID_HANDLE.
WINBASEAPI HTRANSFORM WINAPI CreateColorTransformW(LPLOGCOLORSPACEW pLogColorSpace, HPROFILE hDestProfile,
                                                   HPROFILE hTargetProfile, DWORD dwFlags);
WINBASEAPI BOOL WINAPI DeleteColorTransform(HTRANSFORM hxform);
