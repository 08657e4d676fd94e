// The file dialogs of the dialog table: which pattern a record's kind
// accepts, and the checks of a typed or chosen file name.
#pragma once

#include "win/types.h"

struct DialogRecord;

// TRUE when the file opens for reading (it is closed again).
BOOL CanReadFile(const WCHAR* path);
// The pattern of the record's kind: "*.ztm" for a profile file; "*.bmp" for
// the stamp bitmap; "*.kpo" for overlay files (also the overlay dialog);
// "*.kst" for every other record.
const WCHAR* GetFileDialogPattern(const DialogRecord* dialog);
// Whether `text`, the last four characters of a file name, is the
// extension of the record's pattern: '.' and the three letters, each as in
// the pattern or in upper case. TRUE for the pattern "*.*".
BOOL HasFileDialogExtension(const DialogRecord* dialog, const WCHAR* text);
