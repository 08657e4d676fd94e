// The world the conformance program runs in: a fresh stand-in world with
// the sample model's printer installed, ZTAEE140 copied into the printer's
// driver folder and loaded from there through the loader, as a client
// program finds and loads it.
#pragma once

#include <memory>
#include <string>

#include "api_client.h"
#include "standin/world.h"

namespace conformance {

// The printer every case names.
inline constexpr char kPrinter[] = "Sample Printer";

struct World {
  std::unique_ptr<standin::TempWorld> world;
  tplxapi::Session session;
};

// Builds the world and loads the DLL: true, or false with `error` set.
bool OpenWorld(World* world, std::string* error);
// Unloads the DLL and removes the world.
void CloseWorld(World* world);
// Writes the driver ini that declares the interface version (its whole
// text, e.g. "[TPLXAPI]\nTPLXAPIVer=19\n"; "" removes the file).
void WriteDriverIni(const std::string& text);
// Adds another printer of the sample driver under `name`: true when added.
bool AddSamplePrinter(const std::string& name);
// The bytes of a file given by its Windows path ("" when it cannot be read).
std::string ReadWorldFile(const std::string& windowsPath);
// Replaces a file given by its Windows path with `bytes`.
void WriteWorldFile(const std::string& windowsPath, const std::string& bytes);

}  // namespace conformance
