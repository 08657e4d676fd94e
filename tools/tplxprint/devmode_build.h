// The DEVMODE a script hands to CreateDCW and to its resets: a base
// DEVMODE (none, the printer's stored default, or the settings library's
// image with the script's setting items set) and the script's public
// DEVMODE fields written over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print_script.h"
#include "win/types.h"

namespace tplxprint {

// The DEVMODE for the script's printer: empty for none. Without 'devmode
// none' the base is, when the script sets items, the image of a settings
// context opened on the printer (with `base` merged when given) with the
// items set, each through the action rules of its description node and the
// paper refresh as the dialog sets it; else `base` when given, else the
// printer's stored default DEVMODE (none when it has none). The script's
// fields follow. False with *error (items: "FILE:LINE: message").
bool BuildDevmode(const Script& script, const std::u16string& printer, const std::vector<uint8_t>& base,
                  std::vector<uint8_t>* devmode, std::string* error);

// The id of the setting item with the name (its key name, or its symbol
// without the "XPD_" prefix; any case); 0 when none has it.
uint16_t FindItemIdByName(const std::string& name);

// The printer's stored default DEVMODE (GetPrinterW level 2), whole;
// empty when it has none or the spooler's answer does not hold it whole.
std::vector<uint8_t> StoredDevmode(HANDLE printer);

// Writes the fields into the DEVMODE with their dmFields bits; an empty
// DEVMODE first becomes a bare public DEVMODEW of 220 bytes naming the
// device.
void ApplyDevmodeFields(const std::vector<DevmodeField>& fields, const std::u16string& device,
                        std::vector<uint8_t>* devmode);

}  // namespace tplxprint
