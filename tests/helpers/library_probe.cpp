// libraryprobe: the second process of the library mutex tests. It works on
// the world named by STANDIN_ROOT as the world's current user and reports
// one line per event on standard output, flushed at once.
//   lock       takes the mutex (LockGlobalMutex), says "owned <result>",
//              waits for a line on standard input, releases it, says
//              "released".
//   lock-exit  takes the mutex, says "owned <result>" and exits holding it.
//   write-dac  opens the mutex for WRITE_DAC, says "opened" or
//              "refused <error>".
//   ini-keys <file> <writer> <count>
//              writes keys "w<writer>k<n>=v<n>" (n below count) into
//              section [Keys] of the ini file one by one (WriteIniString),
//              says "ok <n>" for each write reported done, then "done".
//   ini-sections <file> <count>
//              rewrites section [Whole] of the file as a whole
//              (WriteIniText) count times, says "done <rewrites done>".
#include <cstdio>
#include <iostream>
#include <string>

#include "context/library_mutex.h"
#include "system/ini_access.h"
#include "system/ini_text_writer.h"
#include "win/kernel.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

int WriteKeys(const std::u16string& file, const std::string& writer, int count) {
  for (int n = 0; n < count; ++n) {
    std::u16string key = Wide("w" + writer + "k" + std::to_string(n));
    std::u16string value = Wide("v" + std::to_string(n));
    if (WriteIniString(u"Keys", key.c_str(), value.c_str(), file.c_str()) == 1) Say("ok " + std::to_string(n));
  }
  Say("done");
  return 0;
}

int RewriteSections(const std::u16string& file, int count) {
  int done = 0;
  for (int n = 0; n < count; ++n) {
    IniSectionText text;
    if (!InitIniSectionText(&text, 64)) return 1;
    uint32_t offset = 0;
    std::u16string round = Wide(std::to_string(n));
    bool built = AppendIniTextSection(&offset, u"Whole", &text) == 1 &&
                 AppendIniTextLine(&offset, u"round", round.c_str(), &text) == 1;
    if (built && WriteIniText(nullptr, file.c_str(), u"Whole", text.bytes, offset)) ++done;
    FreeIniSectionText(&text);
  }
  Say("done " + std::to_string(done));
  return 0;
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
  if (command == "ini-keys" && argc == 5) return WriteKeys(Wide(argv[2]), argv[3], std::stoi(argv[4]));
  if (command == "ini-sections" && argc == 4) return RewriteSections(Wide(argv[2]), std::stoi(argv[3]));
  return 2;
}
