// The public DEVMODE written back from the items: paper geometry, duplex,
// media type and the resolution mirrored between dmPrintQuality and the
// destination resolution items.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// RefreshPaperItems, then SetDevmodeDuplex and SetDevmodeMediaType. Kinds:
// 2 after an applied DEVMODE, 3 from the constraint interfaces, 0 from the
// settings-file writer.
void UpdateDevmodeFromItems(BYTE* image, SettingsContext* context, uint32_t kind);
// The three environment status bytes that follow the context: the present
// UI mode (item UIModeChange), bidi support (the printer's bidi attribute)
// and the remote-printer status.
void RefreshEnvironmentStatus(SettingsContext* context);
// The resolution from item 38, the source and output paper geometry, the
// environment bytes, xdmOther for kinds 1, 3 and 4, then notification 53.
void RefreshPaperItems(BYTE* image, SettingsContext* context, uint32_t kind);
// dmDuplex from items 58, 94 and the orientation; left alone when item
// 1505 is set and dmDuplex is neither 2 nor 3.
void SetDevmodeDuplex(BYTE* image, SettingsContext* context);
// dmMediaType := item 54.
void SetDevmodeMediaType(BYTE* image, SettingsContext* context);
// Items 17, 38 and 39 := item 14.
void SetResolutionFromQuality(BYTE* image, SettingsContext* context);
// Items 39, 14 and 17 := item 38.
void SetQualityFromResolution(BYTE* image, SettingsContext* context);
