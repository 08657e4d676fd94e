// The model's installable-options table: the options the printer-options
// page switches on and off, the items each one clears with it, and what
// the page redraws after a switch. The settings summary lists the options
// that are installed from the same table.
#pragma once

#include <cstdint>

// An (item, value) pair of the table's lists; a list ends with item 0.
struct OptionItemValue {
  uint16_t item;
  int32_t value;
};

// One installable option, keyed by its string id.
struct InstallableOptionRow {
  uint16_t stringId;               // the option's text; 0 ends the table
  uint16_t item;                   // the item that says whether it is installed
  int32_t onValue;                 // the item's option code when it is
  uint16_t secondItem;             // a second item that must agree (0: none)
  int32_t secondValue;             // that item's option code
  const OptionItemValue* condition;  // (item, value) pairs, ended by item 0, under all of which the
                                     // option is greyed, or null
  const uint16_t* groupList;       // string ids of its exclusive group (0 ends), or null
  const OptionItemValue* onList;   // set when the option is switched on, or null
  const OptionItemValue* offList;  // set when it is switched off, or null
  int32_t refillTrays;             // the tray list is filled again after a switch
  int32_t repaint;                 // the option list is redrawn after a switch
};

// Rows of the table before its end row.
constexpr int kInstallableOptionCount = 11;

// The installable-options table of the model: kInstallableOptionCount rows
// and an end row of string id 0. The model code is not used: the package
// has one table. Constant, owned by the DLL.
const InstallableOptionRow* GetKeyedRecordTableA(uint32_t modelCode);

struct SettingsContext;

// Settles an impossible combination of installed options read from the
// printer (two programs' applies mixed by an older driver): each installed
// option, in table order, clears what switching it on clears, so that
// the first of two options that exclude one another stays. Returns the
// number of items changed.
int SettleInstalledOptions(SettingsContext* context);
// The printer options and the tray settings of the printer-options page
// (the table's items and the five items of each of the 32 trays) are one
// set: when the sheet changed any of them against the settings it loaded,
// every item of the set is written to printer data in one hold of the
// library's cross-process mutex, so that of two applies at once the later
// leaves its whole set and never a mix of both. Nothing is written when
// none changed. 1 when written or nothing to write; 0 when a write failed.
int SavePrinterOptionSet(SettingsContext* context);
