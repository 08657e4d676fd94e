// What the codes the printer reports over the bidirectional channel mean to
// the settings: the device option table, the finisher codes, the nine
// device-code maps (tray codes to tray items and bins, paper and media
// codes to values), the finisher kind items set from the last finisher
// code, and the default texts of xdmOther.
#pragma once

#include <cstdint>

struct SettingsContext;

// A row of a device-code map: the value a device code stands for. A map
// ends with a row of two zeros.
struct DeviceCodeMapEntry {
  uint16_t value;
  int32_t code;
};

// A row of the device option table: the option item a device function code
// sets. The table ends with item id 0.
struct DeviceOptionEntry {
  uint16_t itemId;
  int32_t functionCode;
};

// Values of maps 7 to 9 that mean no paper (codes 0 and 1) or no media type.
constexpr uint16_t kDeviceNoPaper = 2048;
constexpr uint16_t kDeviceNoPaperLoaded = 2049;

// Generated tables. Maps 1 to 6 in their default form and their model form;
// maps 7 to 9 have only one form.
const DeviceCodeMapEntry* GetDeviceCodeMap1();
const DeviceCodeMapEntry* GetDeviceCodeMap2();
const DeviceCodeMapEntry* GetDeviceCodeMap3();
const DeviceCodeMapEntry* GetDeviceCodeMap4();
const DeviceCodeMapEntry* GetDeviceCodeMap5();
const DeviceCodeMapEntry* GetDeviceCodeMap6();
const DeviceCodeMapEntry* GetDeviceCodeMap7();
const DeviceCodeMapEntry* GetDeviceCodeMap8();
const DeviceCodeMapEntry* GetDeviceCodeMap9();
const DeviceCodeMapEntry* GetModelDeviceCodeMap1();
const DeviceCodeMapEntry* GetModelDeviceCodeMap2();
const DeviceCodeMapEntry* GetModelDeviceCodeMap3();
const DeviceCodeMapEntry* GetModelDeviceCodeMap4();
const DeviceCodeMapEntry* GetModelDeviceCodeMap5();
const DeviceCodeMapEntry* GetModelDeviceCodeMap6();
const DeviceOptionEntry* GetDeviceOptionTable();

// The value of the map's first row whose code equals `code`; 0 when none
// does or the map is null.
uint32_t LookupDeviceCode(int32_t code, const DeviceCodeMapEntry* map);
// Tray map n (1 to 6): the model form when it has a first row, else the
// general form; null for another n.
const DeviceCodeMapEntry* GetTrayCodeMap(int n);

// The device option table; the model code is not used.
const DeviceOptionEntry* GetOptionCodeTable(uint32_t modelCode);
// 1 when the code is one of the eight finisher device codes, else 0.
int IsBidiOptionItem(uint32_t code);

// Sets the finisher kind items from the last finisher code a device
// function query reported (0 when none). Only with driver type 1: while
// item 10102 is set, one of 10097-10101 becomes 1 and the others 0 for the
// codes 0, 132, 12, 142 and 134; then 10102 is cleared.
void SyncSeparatorFinisher(uint32_t code, SettingsContext* context);
// Does nothing.
void IgnoreBidiOption();

// The default xdmOther text for the driver type (its low byte 0, or any
// other); a static text.
const char* GetDefaultOtherText(uint32_t driverType);
// Stores the default text of the current driver type into item 10274.
void SetOtherTextByDriverType(SettingsContext* context);
