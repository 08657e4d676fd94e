// A DEVMODE as the preferences host shows and edits it: the public fields
// by name, and the private part of this driver's DEVMODE as setting items
// by key name, read through the settings library's own item table.
// Password items are shown only as set or empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tplxprefs {

// One shown value: a public field ("dmCopies") or a setting item
// ("xdmJOBPassword"), and its value as text.
struct DevmodeValue {
  std::string name;
  std::string text;
  uint16_t id = 0;  // the setting item's id; 0 for a public field
};

// A setting item's name: its key name, else its symbol in the item-name
// table without its prefix ("xdmCallSrc"), else "itemN".
std::string ItemName(uint16_t id);

// Public fields, then the private items when the DEVMODE is this driver's
// (its public and private sizes and its "TPLX" signature); *privateNote
// says what the private part is when it is not decoded ("" when it is).
std::vector<DevmodeValue> DescribeDevmode(const std::vector<uint8_t>& devmode, std::string* privateNote);

// The values that differ between two descriptions, as "name: before ->
// after" lines; a value present on one side only shows "(none)".
std::vector<std::string> DevmodeChanges(const std::vector<DevmodeValue>& before,
                                        const std::vector<DevmodeValue>& after);

// Sets a public field (dmCopies=3, its dmFields bit with it) or a setting
// item of the private part by key name or number (xdmJOBPassword=1234)
// in the DEVMODE; false with *error for an unknown name, a value the field
// cannot hold, or an item outside the DEVMODE.
bool SetDevmodeValue(std::vector<uint8_t>* devmode, const std::string& name, const std::string& value,
                     std::string* error);

// Whether a key name (of an item or of a settings-file key) names a
// password, whose value is shown only as set or empty.
bool IsPasswordName(const std::string& name);

// Checks a DEVMODE read from outside: at least the public fields up to
// dmFields, dmSize + dmDriverExtra within the bytes given; the DEVMODE is
// cut to that size. False with *error otherwise.
bool CheckDevmode(std::vector<uint8_t>* devmode, std::string* error);

}  // namespace tplxprefs
