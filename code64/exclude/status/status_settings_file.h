// The set handlers of the settings-file status items: loading a settings
// file (id 1) and choosing a stored custom setting (id 56).
#pragma once

#include <cstdint>

struct SettingsContext;

// Id 1: reads the settings file of the structure's path (absolute and
// existing, else last error 10) over the settings; refused while the job
// type keeps its own files (3, 5, 7).
int32_t SetSettingsFileStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                              int32_t mode);
// Id 56: loads stored custom setting n (1-based, at most the stored count
// and at most 16: the settings file keeps 16 of them).
int32_t SetPresetStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                        int32_t mode);
int32_t VerifyPresetStatus(SettingsContext* context, uint32_t statusId, const void* record, uint8_t* changedItems,
                           int32_t mode);
