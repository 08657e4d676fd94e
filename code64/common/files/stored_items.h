// Stored items: the printer's settings of data block 2 kept in printer
// data under their value names, and the job items kept in the model
// settings file under the printer's section; loaded when a context opens
// and saved when they change.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingItem;
struct SettingsContext;

// Kinds of LoadStoredItemsByKind.
constexpr int kStoredKindJob = 1;
constexpr int kStoredKindPrinter = 2;
constexpr int kStoredKindAll = -1;
// Block argument of LoadStoredItems for every block at once.
constexpr int kAllBlocks = -1;
// Load and save modes: 0 normal, 2 the chapter pass that moves unclaimed
// rows into the model settings file; mode bit 0x10 reads printer data
// through the caller's server binding.
constexpr uint32_t kStoredModeNormal = 0;
constexpr uint32_t kStoredModeChapter = 2;
constexpr uint32_t kStoredModeAccessor = 0x10;
// Flags of SaveChangedItems besides the mode.
constexpr uint32_t kSaveCustomFuncsOnly = 0x4;
constexpr uint32_t kSaveFileItemsOnly = 0x1;
constexpr uint32_t kSaveForce = 0x80000000;

// Notifications 4 and 5 of a mode-2 pass: a module may claim the row
// (skip := 1) so that it keeps its place.
struct StoredItemClaimRecord {
  uint64_t mode;
  uint64_t row;
  uint64_t skip;
};
// Notifications 18 and 23 after a load or a save.
struct BlockModeRecord {
  uint64_t block;
  uint64_t mode;
};

// Kind 1: the stored items of blocks 3 and 1; kind 2: block 2 and the font
// lists; kind -1: every block and the font lists; others nothing. 1.
int LoadStoredItemsByKind(HANDLE printer, int kind, SettingsContext* context);
// Loads the stored items of a block (1 to 3, or -1 for all) under the
// global mutex; an absent or unreadable value leaves its item as it was.
// `accessor` is the server binding of mode bit 0x10 (may be null). 1.
int LoadStoredItems(HANDLE printer, SettingsContext* context, int block, uint32_t mode, void* accessor);
// LoadStoredItems of data block `block` without an accessor. Runs the form
// in force of the table of replaceable operations;
// LoadStoredItemsOfBlockWorker is the library's.
int LoadStoredItemsOfBlock(HANDLE printer, SettingsContext* context, int block, uint32_t mode);
int LoadStoredItemsOfBlockWorker(HANDLE printer, SettingsContext* context, int block, uint32_t mode);
// SaveChangedItems for block 3, then block 1, flags 0. 1.
int SaveStoredItems(HANDLE printer, SettingsContext* context);
// The changed items of block 3 of the context's printer, saved in the
// chapter mode (mode 2). 1.
int SaveSubBlock3Items(SettingsContext* context);
// Saves the changed stored items of the block under the global mutex;
// failed writes are not reported. 1.
int SaveChangedItems(HANDLE printer, SettingsContext* context, int block, uint32_t flags);
// Saves one item where its storage class keeps it: printer data for class
// 1 of block 2, the settings file (`path`, null: the model settings file)
// for class 2; anything else writes nothing. 1 when written or nothing to
// write, 0 when a write failed.
int SaveItem(HANDLE printer, SettingsContext* context, SettingItem* row, const WCHAR* path);
// One item from printer data under its value name: 1 when read (a shorter
// value leaves the rest of the item zero); 0 when absent, longer than the
// item or unreadable (the item unchanged). A row without a value name
// answers 1 and reads nothing.
int ReadItemFromPrinterData(HANDLE printer, SettingsContext* context, SettingItem* row, uint32_t mode,
                            void* accessor);
// One item into printer data by its value type (REG_DWORD for "Logging");
// 1 when written or the row has no value name, 0 when the write failed.
int WriteItemToPrinterData(HANDLE printer, SettingsContext* context, SettingItem* row);
