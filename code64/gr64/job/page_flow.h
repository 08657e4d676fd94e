// The pages of a document: DrvStartPage writes, on the first page of a job
// (and the first after a device reset), the job-start block, the job-name
// block (first page only) and the settings block when wanted, then on
// every page the page-start block and record; DrvSendPage ends the page at
// the output, writes the page-end record, sends the page's records and
// writes the page-end block.
#pragma once

#include <cstdint>

#include "win/ddi.h"
#include "win/types.h"

struct TplxPdev;

// The JOBNAME line: "@PJL SET JOBNAME = " and a double quote, the name,
// a double quote, CR and LF; the whole line stays within 255 bytes.
constexpr char kJobNamePrefix[] = "@PJL SET JOBNAME = \"";
constexpr uint32_t kJobNamePrefixSize = sizeof kJobNamePrefix - 1;
constexpr uint32_t kJobNameLineMax = 255;
constexpr uint32_t kJobNameMaxBytes = kJobNameLineMax - 3 - kJobNamePrefixSize;

// Copies at most kJobNameMaxBytes bytes of the name into `out` (room for
// that many) as the JOBNAME line carries it: a double quote becomes a
// single quote and any byte below 0x20 a blank, so that the name can
// neither end the quoted value nor start a command of its own; a DBCS
// lead byte of the code page is copied with its trail byte when both fit,
// and dropped when it is the last byte. Returns the bytes copied.
uint32_t CopyJobNameText(const char* name, uint32_t length, UINT codePage, BYTE* out);
// Writes the job-name block of the PDEV's job name; 0 when its buffer
// cannot be had or its header cannot be written.
int WriteJobNameBlock(TplxPdev* pdev);
// Writes the settings block: the user's output paper restored around the
// first bytes of the settings image (at least the library's DEVMODE
// size); 0 when its header cannot be written.
int WriteSettingsBlock(TplxPdev* pdev);

BOOL APIENTRY DrvStartPage(SURFOBJ* surface);
BOOL APIENTRY DrvSendPage(SURFOBJ* surface);
