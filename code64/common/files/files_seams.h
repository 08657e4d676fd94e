// Operations that the folders, paths and printer-data modules call and
// whose own modules come later (description queries, settings state).
// Each has its real declaration and the least behaviour its callers need
// until its module replaces it.
#pragma once

#include "win/types.h"

struct SettingsContext;

// The description's UI resource DLL name (wide text). For now read
// straight from the description header; the empty text without a
// description or a name.
const WCHAR* GetResourceDllName(SettingsContext* context);

// True when the image's private part is this model's at this driver's
// size: private signature, private size, model code and the sub-model
// rule (the version may differ); false for a null image. For now the
// plain comparison with the static model record.
bool IsSameModelAndSize(const BYTE* image);
