// The getters of the status ids with larger structures: settings file and
// custom settings, paper sizes, job type and user id, watermark, header
// and footer, sub-commands, copy protection, input tray and chapter. Each
// is a StatusGetHandler of the status table: (context, status id,
// structure or null, requested version) -> the structure's size or -1.
#pragma once

#include <cstdint>

struct SettingsContext;

int32_t GetSettingsFileStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetPresetStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetPaperSizeStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetOutputPaperSizeStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
// Passwords are never copied out: their fields stay empty and their
// validity bits unset.
int32_t GetJobTypeStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetUserIdStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetWatermarkStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetHeaderFooterStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
// Sub-command 248 with value 1 is refused (last error 7): the structure
// has no room for the address of a caller's buffer.
int32_t GetCommandStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetCopyProtectStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetTrayStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetChapterStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
