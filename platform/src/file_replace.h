// Whole-file replacement for the world's stores (ini files, registry
// hives, spooler files): the new contents go to a temporary file that is
// then renamed over the old file, so readers see the old or the new file.
//
// Temporaries live in the world's private folder <world>/state/tmp, out of
// sight of every Windows path, so a folder listing never shows one, not
// even one left by a writer killed half-way. Only where that folder is on
// another mount than the target (a rename cannot cross) is the temporary
// made beside the target. A temporary is named ~tmp.<pid>.<n>
// and its writer holds a flock on it; leftovers of processes that are gone
// are removed whenever a new temporary is made in the same folder.
#pragma once

#include <string>

namespace standin {

// A temporary file on its way to replacing a target.
struct Replacement {
  int fd = -1;       // open for reading and writing; the caller writes it
  std::string path;  // host path of the temporary
};

// Creates the temporary for replacing the host file `target`, after
// removing dead writers' leftovers. False with errno set on failure.
bool BeginReplacement(const std::string& target, Replacement* out);
// Renames the temporary over `target`, which keeps its security and its
// mode. The descriptor stays open (the caller closes it, or keeps it as a
// handle on the new file). False with
// errno set when the rename fails; the temporary is then removed.
bool CommitReplacement(Replacement* r, const std::string& target);
// Removes the temporary and closes its descriptor (a write that failed).
void AbandonReplacement(Replacement* r);
// Calls the hooks of SetReplaceHook and SetReplacePathHook for a
// replacement of the host file `target` (its Windows path, when the
// caller has it, in `windowsPath`; else it is made from `target`).
void RunReplaceHooks(const std::string& target, const std::u16string* windowsPath);

}  // namespace standin
