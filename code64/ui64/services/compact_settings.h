// The two 32-byte blocks behind the common mark of the private DEVMODE
// header: the compact settings block, in which a program outside the
// driver asks for the common finishing and paper settings by small byte
// codes, and the capability block, in which the driver says which codes
// the printer honours.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Size of each block.
constexpr uint32_t kCompactBlockSize = 32;

// The items the compact block can set, in the order of their bits in a
// change mask; ended by 0xFFFF.
const uint16_t* GetCompactItemList(int* count);

// A row of the installed-finisher table: the finisher's installed-option
// item and its first and second tray codes (-1: none).
struct FinisherTrays {
  uint16_t item;
  int16_t firstTray;
  int16_t secondTray;
};
// The table: 35 rows and an end row {0xFFFF, 0, 0}. `count` receives 35
// when given.
const FinisherTrays* GetFinisherTable(int* count);
// The row of the installed finisher (the first whose item is non-zero),
// else the end row.
const FinisherTrays* FindInstalledFinisher(SettingsContext* context);

// Honours the compact block of `devmode` (a DEVMODE of GetDevmodeSize
// bytes in this driver's layout, rewritten in place). A block not marked
// present changes nothing. Else adds 0x40000000 to the work area's merge
// flags, and by its request kind: 2 puts the defaults in the context and
// over `devmode`; 3 the device's configuration; 4 the defaults, the stored
// printer items and the device's configuration; any other kind decodes the
// fields into the context's items (their change marks stay) and writes the
// resulting DEVMODE over `devmode`, the context's own DEVMODE kept. 1 done
// or nothing to do; 0 when memory runs out (nothing changed) or the device
// query fails (kind 4 has then already rewritten `devmode`).
int ApplyCompactSettings(SettingsContext* context, BYTE* devmode);

// Builds the capability block from what the description offers now and
// stores it, with an all-zero compact block, into items 724 and 723. 1; 0
// when memory runs out (nothing stored).
int BuildCapabilityBlock(SettingsContext* context);

// Stores the value with SetItemValue and answers the item's bit (1 shifted
// by its place in the compact list); 0, and nothing stored, for an item
// not in the list.
uint32_t SetCompactItemValue(SettingsContext* context, uint16_t id, ULONG_PTR value);
// Runs the action rules of the active node of each listed item whose bit
// is set in `mask`, in list order.
void ApplyCompactItemActions(SettingsContext* context, uint32_t mask);

// The stored values of the enabled options of a "PickOne" item, as u16,
// into `out` when given (callers size it by a counting call first): their
// number, or -1 without item, node or options, for another UI type, for an
// option without a value-name row or symbol, or when none is enabled.
int32_t CollectEnabledOptions(SettingsContext* context, uint16_t* out, uint16_t id);
// The same for the output tray (item 53).
int32_t CollectEnabledOutputTrays(SettingsContext* context, uint16_t* out);
