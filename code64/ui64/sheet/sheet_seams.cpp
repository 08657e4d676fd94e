// The dialog engine's seams: the least behaviour of each, until its own
// module replaces it.
#include "ui64/sheet/sheet_seams.h"

#include <cstring>

#include "context/context.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "ui64/services/control_items.h"
#include "ui64/sheet/item_dispatch.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

int gStepBarPaints[2] = {0, 0};

}  // namespace

void PaintStepScrollBarForward(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {
  ++gStepBarPaints[0];
}

void PaintStepScrollBarMirrored(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {
  ++gStepBarPaints[1];
}

int StepBarPaintCount(int mirrored) { return gStepBarPaints[mirrored != 0 ? 1 : 0]; }


// ---- Edit handlers.

LRESULT FillEditItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) { return 0; }

void UpdateEditItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}

LRESULT HandleEditCommand(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                          WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

LRESULT FillNumberItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) { return 0; }

void UpdateNumberItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}

LRESULT HandleNumberCommand(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                            WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

LRESULT HandleNumberMessage(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                            UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

// ---- Scroll, slider, tab, tree handlers.

LRESULT FillVerticalScrollItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {
  return 0;
}

void SelectVerticalScrollItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}

LRESULT HandleVerticalScrollMessage(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                                    UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

LRESULT FillHorizontalScrollItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {
  return 0;
}

void SelectHorizontalScrollItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}

void SelectHorizontalScrollItemReversed(SettingsContext* /*context*/, DialogRecord* /*dialog*/,
                                        ControlRecord* /*control*/) {}

LRESULT HandleHorizontalScrollMessage(SettingsContext* /*context*/, DialogRecord* /*dialog*/,
                                      ControlRecord* /*control*/, UINT /*message*/, WPARAM /*wParam*/,
                                      LPARAM /*lParam*/) {
  return 0;
}

LRESULT FillSliderItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) { return 0; }

void SelectSliderItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) {}

LRESULT HandleSliderMessage(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                            UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

LRESULT FillTabItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) { return 0; }

LRESULT HandleTabMessage(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                         UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}

LRESULT FillTreeItem(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/) { return 0; }

LRESULT HandleTreeMessage(SettingsContext* /*context*/, DialogRecord* /*dialog*/, ControlRecord* /*control*/,
                          UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return 0;
}
