// Where settings may be written: whether a file a person chose as the
// target of a save is one of the driver's own files (the model settings
// file with the printer's lists, the files of the driver folder, the
// working files of the data folders), and whether two paths name one
// file whatever their spelling.
#pragma once

#include "win/types.h"

struct SettingsContext;

// The message that refuses a save into one of the driver's own files,
// shown with the chosen path.
constexpr uint16_t kMessageDriverOwnFile = 10035;

// Whether `a` and `b` name one file: their full forms (the platform's
// normalisation: "..", "/" for "\", the current folder) equal with case
// ignored, or, when both exist, one file object (a second name, a link).
// False for a null or empty path.
bool IsSameFile(const WCHAR* a, const WCHAR* b);

// Whether `path` is one of the driver's own files, which no save may
// write: the model settings file (the working folder's and the per-user
// one), any file of the printer's driver folder, and an existing file of
// the working or the per-user folder other than a settings file a person
// keeps there (a ".kst" file not named as the driver names its own
// custom-setting files, "user0000.kst" to "user9999.kst"). True also
// without a context (nothing can be told apart); false for a path the
// platform cannot put in its full form, which no write reaches.
bool IsDriverOwnFile(SettingsContext* context, const WCHAR* path);
