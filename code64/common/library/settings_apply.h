// The steps of applying a DEVMODE to a context: the library's own and the
// builds' forms, which differ in a few steps. Every caller applies through
// ApplySettingsState (devmode/settings_state.h), which runs the form of the
// table of replaceable operations in force.
#pragma once

#include <cstdint>

#include "devmode/settings_state.h"
#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// The library's own form, which the default table holds.
int LibraryApplySettingsState(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags);

// The steps in which the builds of the library apply a DEVMODE
// differently.
struct SettingsStateSteps {
  // The private part of a DEVMODE image of GetDevmodeSize bytes (the
  // working copy and the context's image).
  BYTE* (*privatePartOf)(BYTE* devmode);
  // The administrator locks under the request flags, before the merge.
  void (*applyLocks)(SettingsContext* context, uint32_t flags);
  // Whether items 738 and 726 follow the companion tools after the merge
  // (else they keep what the merged private part carries).
  bool refreshCompanionTools;
  // Optional: runs on the checked working copy of the incoming DEVMODE
  // before its private part is taken (a build that honours the compact
  // settings block); its answer is not a failure of the merge.
  int (*prepareWorkingCopy)(SettingsContext* context, BYTE* copy) = nullptr;
  // Optional: runs after the companion-tool flags are set, before the
  // stored items are loaded.
  void (*afterCompanionTools)(SettingsContext* context, uint32_t flags) = nullptr;
};
// ApplySettingsState with the build's own steps; 0 for steps without their
// operations.
int ApplySettingsStateWith(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags,
                           const SettingsStateSteps& steps);
// The library's steps. The private part behind the image's dmSize (behind
// the public size when dmSize would put it past the image's end).
BYTE* DevmodePrivatePart(BYTE* devmode);
// For a remote printer (not on Windows 9x) and flags of 0xC220004: the
// administrator locks, then notifications 60 and 59.
void ApplyRemotePrinterLocks(SettingsContext* context, uint32_t flags);
// The DLLs' lock step, on every system: a remote printer under flags of
// 0xC220004 gets the locks and notifications 60 and 59; a local printer
// under flag 0x20000 (a document start) gets the locks alone.
void ApplyPrinterLocksAnySystem(SettingsContext* context, uint32_t flags);
