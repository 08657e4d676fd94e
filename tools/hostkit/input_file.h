// Reading a file a person names on a host program's command line: a
// regular file of at most a stated size, read whole. A folder, a device,
// a pipe or a file past the limit is refused before it is read (or as
// soon as it grows past the limit), so that no input makes a host
// program abort, hang or grow without bound.
#pragma once

#include <cstddef>
#include <string>

namespace hostkit {

// The largest inputs of the host programs.
constexpr size_t kMaxScriptBytes = size_t{64} << 20;       // page scripts, data files
constexpr size_t kMaxCommandFileBytes = size_t{1} << 20;   // tplx-api command scripts
constexpr size_t kMaxStreamBytes = size_t{256} << 20;      // print streams
// A saved DEVMODE: no more than its dmSize and dmDriverExtra (16 bits
// each) can state.
constexpr size_t kMaxDevmodeBytes = size_t{2} * 0xFFFF;

// Reads the whole file at `path` into *bytes. "-" reads standard input,
// which may also be a pipe. False, with *error saying why in a phrase
// that follows "cannot read 'PATH': " ("No such file or directory", "it
// is a folder, not a regular file", "it is larger than the 64 MiB ...
// allowed", "an empty path names no file"), when the path is empty, the
// file cannot be opened or read, is not a regular file or holds more than
// `limit` bytes; *bytes is then empty.
bool ReadInputFile(const std::string& path, size_t limit, std::string* bytes, std::string* error);

// "64 MiB", "1 MiB", "512 KiB" or "100 bytes" for a limit in messages.
std::string SizeText(size_t bytes);

}  // namespace hostkit
