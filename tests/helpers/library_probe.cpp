// libraryprobe: the second process of the library mutex tests. It works on
// the world named by STANDIN_ROOT as the world's current user and reports
// one line per event on standard output, flushed at once.
//   lock       takes the mutex (LockGlobalMutex), says "owned <result>",
//              waits for a line on standard input, releases it, says
//              "released".
//   lock-exit  takes the mutex, says "owned <result>" and exits holding it.
//   write-dac  opens the mutex for WRITE_DAC, says "opened" or
//              "refused <error>".
#include <cstdio>
#include <iostream>
#include <string>

#include "context/library_mutex.h"
#include "win/kernel.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string command = argv[1];
  if (command == "lock" || command == "lock-exit") {
    int taken = LockGlobalMutex(nullptr);
    Say("owned " + std::to_string(taken));
    if (command == "lock-exit") return taken == 1 ? 0 : 1;
    std::string line;
    std::getline(std::cin, line);
    UnlockGlobalMutex(nullptr);
    CloseGlobalMutex();
    Say("released");
    return 0;
  }
  if (command == "write-dac") {
    HANDLE handle = OpenMutexW(WRITE_DAC, FALSE, kGlobalMutexName);
    if (handle == nullptr) {
      Say("refused " + std::to_string(GetLastError()));
      return 0;
    }
    CloseHandle(handle);
    Say("opened");
    return 0;
  }
  return 2;
}
