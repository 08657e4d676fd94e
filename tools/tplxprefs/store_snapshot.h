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
// each, under a heading per store; empty when nothing changed. A settings
// file that is new as a whole is one line (its key count) with the keys
// in which it differs from the most alike file of its kind that was there
// before, unless `full` asks for every key.
std::vector<std::string> SnapshotChanges(const StoreSnapshot& before, const StoreSnapshot& after, bool full = false);

}  // namespace tplxprefs
