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
// context opened on the printer with the items set, else the printer's
// stored default DEVMODE (none when it has none); the script's fields
// follow. False with *error (items: "FILE:LINE: message").
bool BuildDevmode(const Script& script, const std::u16string& printer, std::vector<uint8_t>* devmode,
                  std::string* error);

// The printer's stored default DEVMODE (GetPrinterW level 2), whole;
// empty when it has none or the spooler's answer does not hold it whole.
std::vector<uint8_t> StoredDevmode(HANDLE printer);

// Writes the fields into the DEVMODE with their dmFields bits; an empty
// DEVMODE first becomes a bare public DEVMODEW of 220 bytes naming the
// device.
void ApplyDevmodeFields(const std::vector<DevmodeField>& fields, const std::u16string& device,
                        std::vector<uint8_t>* devmode);

}  // namespace tplxprint
