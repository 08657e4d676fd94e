// Merging the public fields of an incoming DEVMODE into the settings: each
// field the caller marked is checked against the model and replaced by a
// default when refused, and the print quality is resolved against the
// resolution items, the user macro and the resolution fit.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// Notifications sent by the merge: a custom size taken from the DEVMODE
// (parameter: a pointer to a pointer to the target image) and a print
// quality or resolution the model does not offer (QualityNotice).
constexpr uint32_t kNotifyCustomPaperTaken = 44;
constexpr uint32_t kNotifyQualityRefused = 32;

// Record of notification 32: a module that knows a better value writes it
// into `value`; whatever the record holds afterwards is taken.
struct QualityNotice {
  BYTE* image;
  SettingItem* row;
  uint64_t value;
};

// Merges the fields of `source` (a DEVMODE of at least the public size and
// the context's private part) that its dmFields marks into the context's
// image `target`, one item write per field. Nothing happens when either
// image is null or `target` is not the context's own image.
void MergeDevmodeIntoItems(BYTE* target, BYTE* source, SettingsContext* context);
// The print quality of `source` into item 14: DMRES keywords and refused
// values get a default or a module's answer, then the resolution item, the
// user macro and the resolution fit have their say; sets DM_PRINTQUALITY.
void MergeDevmodePrintQuality(BYTE* target, BYTE* source, SettingsContext* context);
