// Where a host program writes what a person tells it to: a file named by
// an option (--out) or a folder of pictures (--render, --images). Each is
// checked before the program acts, so that a wrong path changes nothing
// (prints no job, stores no setting); a folder the program made and wrote
// nothing into is taken away again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {

// Why a file cannot be written at `path` ("OPTION PATH is a folder: give
// a file", its folder missing or not writable, the file not writable);
// "" when it can be. `option` names the option in the message.
std::string OutputFileReason(const std::string& option, const std::string& path);

// Why a folder cannot be made or written at `path` to hold `what` ("the
// page pictures"): it is a file, a file stands where a folder of its path
// is needed, or the nearest folder cannot be written; "" when it can be.
std::string OutputFolderReason(const std::string& option, const std::string& path, const std::string& what);

// The first part of `path` (from its root down) that exists and is not a
// folder, "" when there is none: what makes a folder path unusable.
std::string FileOnTheWay(const std::string& path);

// A folder a program is about to fill (page pictures, a driver folder):
// which of its folders the program makes (those missing now), so that they
// can be taken away again when nothing was written into them.
struct MadeFolder {
  std::string path;          // the folder to fill
  std::string firstMissing;  // the outermost folder of its path missing now; "" when it exists
};
MadeFolder NoteFolderToMake(const std::string& path);
// Removes the folders of `made` that the program made and left empty,
// from the innermost up; folders that held anything before, or hold
// something now, stay.
void RemoveIfLeftEmpty(const MadeFolder& made);

// Writes `bytes` to the file `path`, replacing it; false with *error (the
// system's reason) when the file cannot be written whole.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace hostkit
