// The custom media of models that have them: sixteen media (quotation,
// name and character set items of data block 2) kept in printer data as
// "CustomMediaDataNum" and "CustomMediaData" (records of 268 bytes).
#pragma once

#include "win/types.h"

struct SettingsContext;

// Bytes of one stored record: u32 quotation, u32 character set, 260 bytes
// of ANSI name.
constexpr uint32_t kCustomMediaRecordBytes = 268;

// Item 1538 := item 1537; every medium: quotation option 1, empty name,
// character set option 0.
void ResetCustomMediaItems(SettingsContext* context);
// Writes the number in use and the records of the media; 1 when both
// values were written, 0 otherwise (also when memory is short).
int WriteCustomMediaData(HANDLE printer, SettingsContext* context);
// Resets the media, then reads them back: 1 when the stored number is not
// 0 and the records could be read; 0 otherwise (the reset stays).
int ReadCustomMediaData(HANDLE printer, SettingsContext* context);
