// Windows paths mapped onto the world root.
//
// "C:\Dir\File" lives at <root>/drives/c/Dir/File and "\\Server\Share\F" at
// <root>/unc/server/share/F. Names are looked up case-insensitively per
// component (an exact match first, then a scan of the folder); names that
// do not exist yet keep the case given. "." and ".." are resolved on the
// Windows form; a ".." above the drive or share root is refused, so that no
// path leaves the world.
#pragma once

#include <string>
#include <string_view>

namespace standin {

// Normalises a Windows path to its full form: "C:\A\B" or "\\server\share\B".
// Relative paths are taken from the process's current folder. '/' is
// accepted as a separator. Returns false with the last error set
// (ERROR_INVALID_NAME for bad characters, ERROR_ACCESS_DENIED for a path
// that would climb above its root, ERROR_PATH_NOT_FOUND for an empty one).
bool FullWindowsPath(std::u16string_view path, std::u16string* full);

// Maps a Windows path to the host path inside the world. When allowWild is
// true the last component may hold '*' and '?'. Returns false with the last
// error set, as FullWindowsPath.
bool MapPath(std::u16string_view path, std::string* hostPath, bool allowWild = false);

// The Windows form of a host path inside the world ("" when outside).
std::u16string HostToWindowsPath(const std::string& hostPath);

// Current folder of the process (Windows form); "C:\" until set, and again
// whenever the process moves to another world root.
std::u16string CurrentFolder();
// Sets the current folder; returns false when it is not a full path.
bool SetCurrentFolder(std::u16string_view path);

}  // namespace standin
