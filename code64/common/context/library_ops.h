// The operations of the settings library that a DLL replaces with its own
// build: one small table, filled by each DLL when it loads. The library's
// own forms are the defaults; the library calls each of them through the
// table, so a DLL's form is reached from every caller.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct FeatureModule;
struct IniOutput;
struct SettingItem;
struct SettingsContext;

struct LibraryOps {
  // Builds a new default image for the context (the caller owns it).
  BYTE* (*createDefaultSettings)(SettingsContext* context, uint16_t kind);
  // Loads the printer's stored settings at open.
  int (*loadStoredSettingsOnOpen)(SettingsContext* context);
  // Frees the context's resource modules at close.
  void (*freeResourceDlls)(SettingsContext* context);
  // Writes the names and the common block of the private header.
  void (*writePrivateHeaderNames)(SettingsContext* context);
  // Takes a context back from the cache or builds a new one.
  SettingsContext* (*createSettingsContext)(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                            uint32_t openMode, int32_t subMode, const PRINTER_INFO_2W* info);
  // Offers a context to the cache or frees it.
  void (*releaseSettingsContext)(SettingsContext* context, uint16_t closeType);
  // Applies a DEVMODE (or the context's own image) to the context.
  int (*applySettingsState)(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags);
  // Reads a settings file into the context.
  int (*readSettingsFile)(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
  // Writes the context's settings into a settings file.
  int (*saveSettingsFile)(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
  // Rebuilds the printer's preset list; a non-zero low byte of `confirm`
  // lets a build ask the user before an entry is dropped.
  int (*refreshPresetList)(SettingsContext* context, uint32_t confirm);
  // Reads the quality file of the selected user macro.
  int (*loadUserMacroSettings)(SettingsContext* context);
  // Merges the marked public fields of a DEVMODE into the context's image.
  void (*mergeDevmodeIntoItems)(BYTE* target, BYTE* source, SettingsContext* context);
  // The source paper items and the DEVMODE sizes from a paper value.
  void (*applyPaperSizeToDevmode)(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image,
                                  uint32_t mode);
  // The output paper items from an output paper value.
  void (*applyOutputPaperToItems)(uint32_t paper, uint16_t item, SettingsContext* context, BYTE* image,
                                  uint32_t mode);
  // The size of a user or custom paper, stored or current.
  int (*getSpecialPaperSize)(SettingsContext* context, SIZE* size, uint32_t paperId, int kind);
  // The size of the user paper slot of a paper id.
  int (*getUserSlotPaperSize)(SettingsContext* context, SIZE* size, uint32_t paperId);
  // The user paper edit items (or their source twins) into a table slot.
  void (*storeFreeSizeFromEditItems)(SettingsContext* context, int n);
  void (*storeFreeSizeFromSourceEditItems)(SettingsContext* context, int n);
  // The custom media name of `item` put in place of a loaded string.
  void (*decorateMediaName)(SettingsContext* context, uint16_t item, WCHAR* buffer, int size);
  // Copies the help language code into the work area at open; the copy.
  WCHAR* (*copyHelpLanguageCode)(SettingsContext* context);
  // Runs a list of action rules; the dialog id that stopped it, or 0.
  uint16_t (*runActionRules)(const uint8_t* list, SettingsContext* context);
  // Runs condition code of the description over the current settings and
  // returns its value (asked by the description's choice of an item's
  // active node).
  uint32_t (*evaluateCondition)(const uint8_t* code, SettingsContext* context);
  // The value of a judge-hook item, from the feature module of its row.
  int32_t (*evalModuleJudgeHook)(SettingsContext* context, uint32_t id);
  // Fits the resolution of the form `which` under the resolution ceiling
  // lock; the resolution the caller must force, 0 for none.
  uint16_t (*adjustOutputResolution)(SettingsContext* context, uint32_t which);
  // A string of the UI resource DLL into `buffer` (size characters),
  // decorated with its current value when `decorate` is non-zero; its
  // length.
  int (*loadResString)(SettingsContext* context, uint32_t stringId, WCHAR* buffer, int size, int decorate);
  // 1 when the sheet is rotated against the paper (the paper rules' test).
  int (*isPageRotated)(SettingsContext* context);
  // The status bytes of the private part from the system and the printer.
  void (*initDerivedSettings)(SettingsContext* context);
  // The private header and every item's description default.
  void (*initItemDefaults)(SettingsContext* context);
  // Judges a value of an item against its description node.
  int (*checkItemValue)(SettingItem* row, uint16_t id, ULONG_PTR value, SettingsContext* context,
                        const uint8_t* node);
  // Asks the printer for its configuration without a message.
  int (*queryDeviceConfigSilently)(SettingsContext* context);
  // Asks the printer for its configuration into a settings-state record
  // (asked by the general module's state query).
  int (*queryDeviceConfigIntoSettings)(SettingsContext* context, void* state);
  // Reads or writes the main items of one section of a settings file.
  int (*transferSettingsItems)(HANDLE printer, const WCHAR* path, uint32_t flags, SettingsContext* context);
  // Loads the stored items of printer data of one data block.
  int (*loadStoredItemsOfBlock)(HANDLE printer, SettingsContext* context, int block, uint32_t mode);
  // The administrator's part of a stored-items load (asked by the stored
  // items once they are in): the locked default image, and the user
  // functions when `userFunctions` is non-zero.
  int (*loadAdminStoredData)(HANDLE printer, SettingsContext* context, int userFunctions);
  // Reads or writes a range of items under their key names in a section.
  int (*writeItemRange)(const WCHAR* path, uint32_t flags, SettingsContext* context, const WCHAR* section,
                        WCHAR* keyBuffer, uint16_t firstId, uint16_t lastId);
  // Tests or writes the header keys of a settings file's section; a
  // non-zero message switch lets a build tell the user of a refused file.
  int (*checkSettingFileHeader)(const WCHAR* path, const WCHAR* section, uint32_t flags, uint32_t messageSwitch,
                                SettingsContext* context, const char* sectionText, const IniOutput* output,
                                uint32_t textOffset, int sameMajor);
  // 1 when a settings file's section leaves every locked item as it is.
  int (*checkLockedItemsInFile)(SettingsContext* context, const WCHAR* path, const WCHAR* section, uint32_t flags);
  // Sets the bidi state from the stored support flags or the printer.
  int (*refreshBidiState)(SettingsContext* context, uint32_t queryAllowed);
  // Loads a preset by its list key, or by its index 0-15.
  int (*loadPresetByKey)(SettingsContext* context, const WCHAR* key);
  int (*loadPresetByIndex)(SettingsContext* context, int index);
  // Writes the substitution pairs and their closing count to printer data.
  int (*writeFontTablePairs)(HANDLE printer, const BYTE* pairs, uint32_t count, uint32_t flags);
  // The wait window around a device query for a settings state: opened
  // owned by `owner` (null: none) before the query runs and closed after
  // it; the window, or null when none is shown.
  HWND (*showBidiWaitDialog)(SettingsContext* context, HWND owner);
  void (*closeBidiWaitDialog)(HWND owner, HWND dialog);
  // The feature-module table a new context's module list is copied from,
  // and its row count.
  const FeatureModule* (*getFeatureModuleTable)(int* count);
  // Selects stored colour-matching entry n in the colour-matching list's
  // item (asked by the colour-matching module after an add or a delete).
  void (*selectCmmEntry)(SettingsContext* context, int n);
  // 1 when the file at `path` is a colour profile the driver accepts
  // (asked by the colour-matching module's profile-path judge hook).
  int (*isValidColorProfile)(const WCHAR* path);
  // Writes the current settings to quality entry n: 1 when written.
  int (*saveQualityByIndex)(SettingsContext* context, int n);
};

// The table in force; never null.
const LibraryOps* GetLibraryOps();
// Puts a DLL's table in force (copied); null puts the library's own back.
// An empty slot of the given table keeps the library's operation.
void SetLibraryOps(const LibraryOps* ops);
// The library's own operations: each folder's form, named in one table at
// the top of the library (library/library_defaults.cpp); never null.
const LibraryOps* GetDefaultLibraryOps();
