// Print notification: the package DLL ZMPNInf.dll in the system folder
// tells whether job-completion and job-error notices are supported for the
// printer and whether they are on.
#pragma once

#include <cstdint>

struct SettingsContext;

// Flag of LoadPrintNotificationItems: take the support bits only, leave
// the notice items as they are.
constexpr uint32_t kNotificationSupportOnly = 0x1;

// Sets items 562 and 563 from the DLL's capability bits (both 0 when the
// DLL, an entry or the call fails) and, unless flag bit 0 is set and the
// value call succeeds, items 530 and 531 from its value bits. The DLL is
// released before the call returns.
void LoadPrintNotificationItems(SettingsContext* context, uint32_t flags);
// 1 once the DLL has been loaded in this process (by the call above), else
// 0.
int IsPrintNotificationDllLoaded();
