// The settings of a print job: the job's DEVMODE applied again at the
// document start with the sender's identity kept, collation, and the two
// output-paper substitution rules that fit an output paper of "same as
// source" kinds to the fit paper, with their save and restore around the
// settings block.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// Re-applies the stored items and the DEVMODE to the context, keeping the
// job identity items (user id, user code, owner, document name,
// passwords, telephone number and line, billing code) that fit their
// buffers, then the page settings, the bidi-valid flag and the job-control
// settings; sets the preview flag. Always 1.
int ApplyJobSettings(SettingsContext* context, const DEVMODEW* devmode, uint32_t flags, HANDLE printer,
                     DWORD jobId);
// Collation from the image's dmFields and dmCollate, the output-paper
// rules that item 348 turns on, and notification 37 to the feature
// modules. Nothing without a context or settings image.
void UpdatePageSettings(SettingsContext* context);

// Rule 1 (item 348 bit 0x08) and rule 2 (bit 0x20): for an output paper
// of 1024-1028, put the fit paper in item 46 and turn scaling on where
// the rule says, remembering what was replaced.
void SubstituteOutputPaper(SettingsContext* context);
void SubstituteOutputPaperAlt(SettingsContext* context);

// With on = 1 the rule remembers items 46, 55 and 87 and is marked active;
// with on = 0 it is only marked inactive. Restore writes the remembered
// values back when the rule is active. Is answers the active flag. Each
// does nothing (Is: 0) without a context or work area.
void SaveOutputPaper(SettingsContext* context, int on);
void RestoreOutputPaper(SettingsContext* context);
int IsOutputPaperSubstituted(const SettingsContext* context);
void SetOutputPaperSubstituted(SettingsContext* context, uint32_t value);
void SaveOutputPaperAlt(SettingsContext* context, int on);
void RestoreOutputPaperAlt(SettingsContext* context);
int IsOutputPaperSubstitutedAlt(const SettingsContext* context);
void SetOutputPaperSubstitutedAlt(SettingsContext* context, uint32_t value);

// Bits of item 348 that turn the rules on.
constexpr uint32_t kFrontFuncFitRule = 0x08;
constexpr uint32_t kFrontFuncFitRuleAlt = 0x20;
