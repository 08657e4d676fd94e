// DrvDocumentEvent's handler: the document life-cycle events of the
// application's printing thread. At the start of each document the
// rendering DLL is handed the job texts of this DLL (escape 122).
#pragma once

#include "win/types.h"

// The event taken as a 16-bit number: CREATEDCPRE, CREATEDCPOST and
// STARTDOCPOST answer 1 (success) and do nothing; STARTDOC runs the
// per-user install check and sends the resource-string table to the DC;
// STARTPAGE runs the install check; 1 for both. Every other event,
// negative ones and 0 included, answers 0 (not supported).
INT HandleDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);
