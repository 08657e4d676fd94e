// Applying "@PJL SET" values to an Exc handle: the recorded positions, the
// special fitting of PUNCH, PUNCHHOLE, BINDING and BOOKLET, reading the
// recorded values back, refreshing the paper settings (where the model's
// constraints act), the command text of all recorded settings and the
// FORCEFEED cases.
#pragma once

#include <cstdint>

#include "rules/pjl_option_table.h"

struct CommandBuffer;
struct ExcHandle;
struct SettingsContext;

// Modes of ApplyPjlOption and SetTrackedItem.
constexpr int kApplyBase = 0;
constexpr int kApplyUpdate = 1;
// Results of ApplyPjlOption.
constexpr int kAppliedPlain = 0;
constexpr int kAppliedPunchHole = 2;
constexpr int kAppliedPunch = 3;

// FORCEFEED cases.
constexpr int kFeedShortEdge = 0;
constexpr int kFeedLongEdge = 1;
constexpr int kFeedAll = 2;

// Recorded positions 1 to 745: whether one is recorded, its value, and
// recording one (other positions are ignored).
bool IsRecorded(const ExcHandle* handle, int position);
int32_t RecordedValue(const ExcHandle* handle, int position);
void RecordItemValue(ExcHandle* handle, int position, int32_t value);

// Sets one term: base mode records it and writes items up to 743; update
// mode does nothing for a value already recorded, else records, writes,
// runs the item's description actions and reads every recorded item back
// (booklet kind re-derived, punch-hole kind not).
void SetTrackedItem(ExcHandle* handle, uint16_t item, uint32_t value, int mode);
// The value row a text names: the first with the text whose condition
// holds, else the first with the text; null when no row has it.
const PjlValueRow* FindPjlValueRow(SettingsContext* context, const PjlOptionRow* row, const char* text);
// Applies a value text of the row in base or update mode; the apply
// result (kAppliedPunch, kAppliedPunchHole or kAppliedPlain).
int ApplyPjlOption(ExcHandle* handle, const PjlOptionRow* row, const char* name, const char* value, int mode);

// The punch value of `value` for the recorded punch-hole kind.
uint32_t PunchValueForKind(const ExcHandle* handle, uint32_t value);
// The punch-hole kind of a punch value (the recorded kind when none fits).
int32_t HoleKindOfPunch(const ExcHandle* handle, uint32_t value);
// The binding value of `value` for the recorded booklet kind.
uint32_t BindingValueForKind(const ExcHandle* handle, uint32_t value);
// After a PUNCH update: a punch item that no longer fits the recorded
// hole kind is fitted to it, and the punch function switched off.
void FitPunchToHoleKind(ExcHandle* handle);
// Every recorded item up to 743 takes the item's value; the booklet kind
// is re-derived, and with `punchHole` the punch-hole kind too.
void SyncRecordedValues(ExcHandle* handle, bool punchHole);

// Fits the resolution, marks it in dmFields, derives the resolution items,
// applies source and output paper and runs every item's action rules.
void RefreshPaperSettings(SettingsContext* context);

// Appends the command text of every recorded position in position order
// (item 61 through the COLLATE row, each row once): false when a line
// could not be appended (it is left out, the rest still written).
bool BuildCommandText(CommandBuffer* buffer, ExcHandle* handle);

// 1 when a command may be updated: FORCEFEED always, another row when its
// item and every item of its linked settings are recorded.
int IsCommandSettable(const ExcHandle* handle, const PjlOptionRow* row);
// 1 when the FORCEFEED case holds now (only while the staple or punch
// function is recorded).
int IsForceFeedCase(ExcHandle* handle, int feedCase);
// The first FORCEFEED case that holds; -1 when none does.
int CurrentForceFeedCase(ExcHandle* handle);

// Special rows of the table.
bool IsForceFeedRow(const PjlOptionRow* row);
