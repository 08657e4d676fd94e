// The getters of the status ids whose structures carry a few values: the
// 32-byte value structure, the colour adjustments and the small computed
// states. Each is a StatusGetHandler of the status table: (context, status
// id, structure or null, requested version) -> the structure's size or -1.
#pragma once

#include <cstdint>

struct SettingsContext;

// Ids whose values are items at fixed offsets (some behind a capability).
int32_t GetPlainStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
// Ids 39 to 42, 46, 267 and 269: the item and its object variants; id 43
// the three colour balances and theirs.
int32_t GetAdjustStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetColorBalanceStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
// Scale (11), n-up (14), duplex (15), watermark choice (17), shift (18),
// sort (19), paper rotation (28), resolution (34).
int32_t GetScaleStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetNupStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetMarginStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetWatermarkSelectStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetSortStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetPaperRotationStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetResolutionStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
// Authentication state (54, 59, 60), preview (57), load share (61), index
// rotation (62), back and reverse cover (64, 65), page separation (73),
// folding (79), perfect binding (80), user macro (262).
int32_t GetAuthStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetPreviewStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetLoadShareStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetIndexRotationStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetCoverSideStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetPageSeparationStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetFoldingStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetPerfectBindStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
int32_t GetUserMacroStatus(SettingsContext* context, uint32_t statusId, void* record, uint32_t version);
