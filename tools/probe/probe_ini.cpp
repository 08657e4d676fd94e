// Ini-file subcommands of worldprobe.
#include <string>

#include "probe.h"
#include "standin/files.h"
#include "win/kernel.h"
#include "win/profile.h"

namespace probe {

// Needs four or five arguments and a count of one to six digits, so stoi cannot overflow. Each key
// gets its own write call, e.g. prefix k with count 3 writes k0=0, k1=1, k2=2.
int IniWrite(const Args& args) {
  if (args.size() < 4 || args.size() > 5 || args[3].empty() || args[3].size() > 6 ||
      args[3].find_first_not_of("0123456789") != std::string::npos) {
    return 2;
  }
  if (args.size() == 5) {
    if (args[4] != "die-mid-write") return 2;
    // The hook is in place before any write, so the first write is the one that dies.
    standin::SetReplaceHook(DieNow);
  }
  std::u16string file = Wide(args[0]);
  std::u16string section = Wide(args[1]);
  int count = std::stoi(args[3]);
  for (int i = 0; i < count; ++i) {
    std::u16string key = Wide(args[2] + std::to_string(i));
    std::u16string value = Wide(std::to_string(i));
    if (!WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str())) {
      Say("failed " + std::to_string(i) + " " + std::to_string(GetLastError()));
      return 1;
    }
  }
  Say("done");
  return 0;
}

}  // namespace probe
