// The colour profile's file dialog (record 4003), in which the
// colour-matching module's add and change dialogs choose a profile: the
// profile check of the model's signatures and the open dialog's hook, which
// keeps the dialog open until the chosen file passes the check.
#pragma once

#include <cstdint>

#include "win/types.h"

// The two four-letter signatures a profile must carry in its header: the
// preferred colour-management module (bytes 4-7) and the device maker
// (bytes 48-51). They are this model's own; the sample profiles carry them.
constexpr char kProfileCmmSignature[] = "ZTCM";
constexpr char kProfileMakerSignature[] = "ZNTO";

// The open dialog's record, and the message that a chosen file is no
// acceptable profile.
constexpr uint16_t kDialogProfileFile = 4003;
constexpr uint16_t kMessageBadProfile = 10077;

// 1 when the file is a printer profile (device class "prtr", connection
// space "RGB ", file signature "acsp") of the model's colour-management
// module and maker; 0 for a file that cannot be opened, whose path does
// not convert to the ANSI code page or that is shorter than the header's
// tested bytes. This DLL's form of the library's operation.
int InterfaceIsValidColorProfile(const WCHAR* path);
// Hook of the profile file's open dialog: the chosen file must pass the
// profile check, else message 10077 keeps the dialog open.
UINT_PTR CALLBACK ProfileFileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
