// A DEVMODE file a person hands a host program (print --devmode, prefs
// --in, items --devmode): read with bounds and taken only when it is a
// DEVMODE of this driver, as prefs --out and tplx-api drv-devmode write it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tplxprint {

// Whether the bytes are a DEVMODE of this driver: the driver's public and
// private sizes in dmSize and dmDriverExtra, as many bytes as they add up
// to at least, and the driver's signature opening the private part.
bool IsDriverDevmode(const std::vector<uint8_t>& devmode);

// Reads the DEVMODE file at `path` whole into *devmode. False, with
// *error a whole message naming the file ("cannot read 'F': ...", "'F' is
// not a DEVMODE: ...", "'F' is not a DEVMODE of this driver: ..."), when
// it cannot be read (an empty path, a folder, a device, a file past the
// largest DEVMODE), is too short for the public fields up to dmFields,
// states a public size no DEVMODE has, states sizes that do not add up to
// the file's, or is another driver's; *devmode is then empty.
bool ReadDevmodeFile(const std::string& path, std::vector<uint8_t>* devmode, std::string* error);

}  // namespace tplxprint
