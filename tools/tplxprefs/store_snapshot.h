// What the driver keeps for a printer, taken before and after a call so
// that the host can say what changed: the printer's data values, the
// registry keys and values under SOFTWARE\ZANTO (the machine's and the
// current user's), and the keys of the settings files in ini form on
// drive C:.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "win/types.h"

namespace tplxprefs {

struct StoreSnapshot {
  // Each entry: a place ("data NAME", "HKLM\...\KEY [VALUE]",
  // "C:\path [SECTION] KEY") and its value as shown.
  std::map<std::string, std::string> printerData;
  std::map<std::string, std::string> registry;
  std::map<std::string, std::string> files;
};

// Takes the stores as they are now; the printer handle names the printer
// whose data is read.
StoreSnapshot TakeSnapshot(HANDLE printer);

// The entries added, removed or changed from before to after, one line
// each, under a heading per store; empty when nothing changed. With a
// reference (setting name -> value as the DEVMODE shows it), a settings
// file that is new as a whole is one line with its key count, followed by
// the keys whose value differs from the reference's setting of that name;
// without one every key of it is listed.
std::vector<std::string> SnapshotChanges(const StoreSnapshot& before, const StoreSnapshot& after,
                                         const std::map<std::string, std::string>* reference = nullptr);

}  // namespace tplxprefs
