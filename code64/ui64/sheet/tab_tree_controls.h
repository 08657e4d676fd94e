// The controls that organise a dialog: the tab control (type 104), which
// shows the controls of one page at a time, and the settings tree (105),
// which lists every dialog of the context with each control's value.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ControlRecord;
struct DialogRecord;
struct SettingsContext;

// One page of a tab control's page block (extra block of kind 6): the
// string id of its tab text and the ids of the controls on it (`count`
// words at `ids`, which belong to the block).
struct TabPage {
  uint16_t stringId;
  int16_t count;
  const uint16_t* ids;
};
// The number of pages of the control's page block; 0 without one.
int GetTabPageCount(const ControlRecord* control);
// Page `index` of the block into `page`: 1, or 0 (page zeroed) when there
// is no such page.
int ReadTabPage(const ControlRecord* control, int index, TabPage* page);

// The tabs, one per page with its text and the context as item data, then
// page 0 shown. Answers 0.
LRESULT FillTabItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// TCN_SELCHANGE shows the page of the new selection. Answers 0 (no value
// changes).
LRESULT HandleTabMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);
// Hides the controls of every page but `index` and shows those of page
// `index` (-1: none is shown); controls on no page are left alone. The
// number of controls shown.
int ShowTabPage(DialogRecord* dialog, ControlRecord* control, int index);

// The tree, made anew: each dialog record of the context a top-level entry
// with its symbol, each of its controls a child with its name and value
// ("：%d"), or "none" when its name key has no name. Answers 0.
LRESULT FillTreeItem(SettingsContext* context, DialogRecord* dialog, ControlRecord* control);
// The tree takes no input: 0 for every message.
LRESULT HandleTreeMessage(SettingsContext* context, DialogRecord* dialog, ControlRecord* control, UINT message,
                          WPARAM wParam, LPARAM lParam);
