// Edit state and host checks that the sheets and dialogs share: for now
// whether the model's help is HTML Help.
#pragma once

#include <cstdint>

struct SettingsContext;

// 1 when bit 0 of the model record's flag word is set (the model's help
// is an HTML Help file, .chm, rather than a WinHelp file, .hlp); 0 without
// a model record.
int UsesHtmlHelp(const SettingsContext* context);
