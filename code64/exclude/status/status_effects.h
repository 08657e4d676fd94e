// What a status set does after its handler wrote: the description's rules
// that hang on the written items, the DEVMODE brought in line, and the
// caller's changed-item bitmap; with the item states recorded before the
// set that keep items closed by the rules from being reported.
#pragma once

#include <cstdint>

struct SettingsContext;
struct StatusItem;

// With a saved settings copy: frees its font lists, copies the current
// settings into it and records the item states (BuildItemStates).
// Without one nothing.
void PrepareItemStates(SettingsContext* context);
// Clears the item-state matrix and records, for every watched item of
// every supported status row, whether its node's first and second
// conditions hold. The extended id limit, or 0 without state or matrix.
uint32_t BuildItemStates(SettingsContext* context);
// Runs the rules of the row's items, brings the DEVMODE fields in line
// with the items and fills `bitmap` (when given) with the status items
// that changed. Nothing without work area or saved copy.
void ApplyStatusSideEffects(SettingsContext* context, const StatusItem* row, const void* record, uint8_t* bitmap);
// Saves xdmPrnMethod to the model settings file.
void SaveJobTypeItem(SettingsContext* context);
// Runs the action rules of every node of the description whose item is
// `item`, in the order of the description's item list.
void ApplyRulesOfItem(SettingsContext* context, uint16_t item);
