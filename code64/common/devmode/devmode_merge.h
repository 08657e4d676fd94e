// Merging the public fields of an incoming DEVMODE into the settings: each
// field the caller marked is checked against the model and replaced by a
// default when refused, and the print quality is resolved against the
// resolution items, the user macro and the resolution fit.
#pragma once

#include <cstdint>

// The merge's notifications to the feature modules (kNotifyQualityRefused
// and its QualityNotice record, kNotifyCustomPaperTaken).
#include "modules/feature_modules.h"
#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// Merges the fields of `source` (a DEVMODE of at least the public size and
// the context's private part) that its dmFields marks into the context's
// image `target`, one item write per field. Nothing happens when either
// image is null or `target` is not the context's own image.
void MergeDevmodeIntoItems(BYTE* target, BYTE* source, SettingsContext* context);
// The paper part of the merge (its step 5) for the source's dmFields
// `fields` as the earlier steps adjusted them.
using DevmodePaperMerge = void (*)(BYTE* target, BYTE* source, uint32_t fields, SettingsContext* context);
// MergeDevmodeIntoItems with `paperStep` as its paper part.
void MergeDevmodeIntoItemsWith(BYTE* target, BYTE* source, SettingsContext* context, DevmodePaperMerge paperStep);
// The library's paper part: a custom size (both size bits, no
// DM_PAPERSIZE), else the paper size, else an orientation change of a
// standard paper, else the form name.
void MergeDevmodePaper(BYTE* target, BYTE* source, uint32_t fields, SettingsContext* context);

// Steps of the paper part, on the context's image. The source's paper,
// length and width with both size bits, DM_PAPERSIZE as item 471 says.
void TakeCustomSizeFields(const BYTE* source, SettingsContext* context);
// Items 341 and 340 from dmPaperLength and dmPaperWidth in 1/1200 inch.
void SetCustomSizeItems(SettingsContext* context);
// Notification 44 with the target image, then SetCustomSizeItems.
void PublishCustomSize(BYTE* target, SettingsContext* context);
// The source's paper size: a user size from its slot, a valid standard
// one with the description's size, else the default; sets DM_PAPERSIZE.
void TakeDevmodePaperSize(const BYTE* source, SettingsContext* context);
// The description's size of the current paper into the DEVMODE sizes.
void TakeDescriptionPaperSize(SettingsContext* context);
// The source's form name over a name the image already has.
void TakeDevmodeFormName(const BYTE* source, SettingsContext* context);
// The print quality of `source` into item 14: DMRES keywords and refused
// values get a default or a module's answer, then the resolution item, the
// user macro and the resolution fit have their say; sets DM_PRINTQUALITY.
void MergeDevmodePrintQuality(BYTE* target, BYTE* source, SettingsContext* context);
