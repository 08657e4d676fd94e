#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hostkit {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

// What a file that is not a regular file is, for the message.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

// Reads `fd` to its end, never keeping more than `limit` bytes.
bool ReadBounded(int fd, size_t limit, std::string* bytes, std::string* error) {
  for (;;) {
    size_t at = bytes->size();
    // As much as the buffer holds already (a regular file's whole size,
    // reserved up front), at least a chunk.
    size_t want = std::max(kReadChunk, bytes->capacity() - at);
    bytes->resize(at + want);
    ssize_t got = read(fd, bytes->data() + at, want);
    if (got < 0) {
      bytes->resize(at);
      if (errno == EINTR) continue;
      *error = std::strerror(errno);
      return false;
    }
    bytes->resize(at + static_cast<size_t>(got));
    if (got == 0) return true;
    if (bytes->size() > limit) {
      *error = "it is larger than the " + SizeText(limit) + " allowed";
      return false;
    }
  }
}

}  // namespace

std::string SizeText(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

bool ReadInputFile(const std::string& path, size_t limit, std::string* bytes, std::string* error) {
  bytes->clear();
  // An empty argument ("") names no file; said so rather than as the
  // system's "No such file or directory".
  if (path.empty()) {
    *error = "an empty path names no file";
    return false;
  }
  bool standardInput = path == "-";
  // Non-blocking, so that opening a pipe with no writer does not hang; a
  // named pipe is refused below anyway.
  int fd = standardInput ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat st = {};
  if (fstat(fd, &st) != 0) {
    *error = std::strerror(errno);
    close(fd);
    return false;
  }
  // Standard input may be a pipe or a terminal; a named file must be a
  // regular file.
  bool readable = S_ISREG(st.st_mode) || (standardInput && !S_ISDIR(st.st_mode));
  if (!readable) {
    *error = std::string("it is ") + KindOf(st.st_mode) + ", not a regular file";
    close(fd);
    return false;
  }
  if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > limit) {
    *error = "it is larger than the " + SizeText(limit) + " allowed";
    close(fd);
    return false;
  }
  if (!standardInput) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // One buffer of the file's size and a chunk (to see its end), so that a
  // large file is read in one piece and never moved while it grows.
  if (S_ISREG(st.st_mode)) bytes->reserve(static_cast<size_t>(st.st_size) + kReadChunk);
  bool read = ReadBounded(fd, limit, bytes, error);
  close(fd);
  if (!read) bytes->clear();
  return read;
}

}  // namespace hostkit
