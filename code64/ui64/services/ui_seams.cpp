// Seams of the interface DLL: the least behaviour of operations whose own
// modules are still to come.
#include "ui64/services/ui_seams.h"

#include "system/languages.h"

void CheckFirstInstall(SettingsContext* /*context*/) {}

int SyncServedPrinterDataBasic(SettingsContext* /*context*/) { return 0; }

int SyncServedPrinterData(SettingsContext* /*context*/) { return 0; }

const WCHAR* GetHelpFileLanguageCode(SettingsContext* context) { return GetHelpLanguageCode(context); }
