// The chapter list of the work area and the stored colour-matching entries
// as the TPLXDrv capability and status handlers reach them: one dispatcher
// of seven sub-commands and the two colour-matching shortcuts.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// One argument cell: a 32-bit value, or a full-width pointer where a
// sub-command takes a text buffer or a chapter array.
union ChapterCell {
  int32_t value;
  void* pointer;
};

// The sub-commands of ChapterCmmCommand.
enum ChapterCmmSubCommand : uint32_t {
  kCmmCount = 0,
  kCmmApply = 1,
  kChapterAdd = 2,
  kChapterDelete = 3,
  kChapterClear = 4,
  kChapterReadStored = 5,
  kChapterCompare = 6,
};

// Runs `subCommand` on `cells` (as many as the sub-command uses, at most
// 6): 1 when it ran; 0 above 6, for a null context or cells, for apply
// without the colour-matching mode control or its item, and for add
// without the chapter dialog.
int32_t ChapterCmmCommand(SettingsContext* context, uint32_t subCommand, ChapterCell* cells);

// The number of stored colour-matching entries; 0 when it fails.
int32_t GetCmmCountApi(SettingsContext* context);
// Applies entry n to the colour-matching items and copies the mode
// control's item text into `buffer`: 1 on success.
int32_t ApplyCmmEntryApi(SettingsContext* context, int32_t entry, WCHAR* buffer);
