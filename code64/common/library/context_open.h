// Opening and releasing settings contexts, the template they are copied
// from, and the library's attach and detach. The top of the library: a
// new context loads its description, feature-module list, help language
// and stored items and sizes the evaluator's stack, so this folder sits
// above every folder it calls. Code below it reaches these operations
// through the table of replaceable operations (context/library_ops.h).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "win/spool.h"
#include "win/types.h"

// The template of this library; never null.
const ContextTemplate* GetContextTemplate();

// Opens a context with open flags 0, sub-mode 0 and no PRINTER_INFO_2;
// the caller closes it. Null on failure.
SettingsContext* OpenSettingsContext(HANDLE printer, HANDLE printer2, void* reserved, uint32_t openMode);
// Takes a matching context back from the cache or builds a new one for the
// printer. `info` is a PRINTER_INFO_2 the caller holds for the printer (it
// is read, never freed). Null when the description cannot be loaded or a
// block cannot be allocated; the caller closes what it gets.
SettingsContext* CreateSettingsContext(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                       uint32_t openMode, int32_t subMode, const PRINTER_INFO_2W* info);
// How a new context takes the dialog table: a copy of its own, or the
// template's table, which every context that shares it only reads.
enum class DialogTableUse { kOwnCopy, kShared };
// CreateSettingsContext with the dialog table taken as `dialogUse` says.
SettingsContext* CreateSettingsContextWith(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                           uint32_t openMode, int32_t subMode, const PRINTER_INFO_2W* info,
                                           DialogTableUse dialogUse);
// A step a DLL's build adds to building or freeing a context.
using ContextStep = void (*)(SettingsContext* context);
// CreateSettingsContextWith with `beforeFirstSnapshot` (null: none) run on
// a newly built context of kinds 0 to 3 after its stored settings are
// loaded and before its first snapshot is taken; never on a context taken
// back from the cache.
SettingsContext* CreateSettingsContextWithStep(HANDLE printer, HANDLE printer2, void* reserved, uint16_t openFlags,
                                               uint32_t openMode, int32_t subMode, const PRINTER_INFO_2W* info,
                                               DialogTableUse dialogUse, ContextStep beforeFirstSnapshot);
// The template's dialog table as the contexts that share it hold it; a
// context holding it frees no dialog records.
DialogTable* GetSharedDialogTable();
// Closes the context into cache table 2.
void CloseSettingsContext(SettingsContext* context);
// Closes the context: types 0 and 4 offer it to cache table 2 or 1, any
// other type frees it at once. A null context is ignored.
void ReleaseSettingsContext(SettingsContext* context, uint16_t closeType);
// ReleaseSettingsContext with `beforeWorkFreed` (null: none) run on the
// context that is freed (the closing one, or the one the cache evicts for
// it) just before its work area is freed; not on a context the cache keeps.
void ReleaseSettingsContextWith(SettingsContext* context, uint16_t closeType, ContextStep beforeWorkFreed);

// Library attach and detach of a DLL: attach empties the context cache and
// creates its locks; detach frees every cached context and every loaded
// description and deletes the locks.
void AttachSettingsLibrary();
void DetachSettingsLibrary();

// The spooler-call flag of the calling thread (0 or 1, 0 on a new thread),
// set by the interface DLL while it works on the spooler's behalf; opens on
// that thread then add 0x40000 to their mode. Per thread, so that one
// thread's spooler-side work never changes the folders of another
// thread's contexts.
void SetInSpoolerCallFlag(uint32_t value);
uint32_t GetInSpoolerCallFlag();
