// worldprobe <subcommand> <arguments...>: runs one subcommand of the table
// on the world named by STANDIN_ROOT.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "probe.h"

namespace {

// One row of the dispatch table: main matches the first argument against name exactly, and the
// value run returns becomes the process's exit code.
struct Subcommand {
  const char* name;
  int (*run)(const probe::Args& args);
  const char* usage;
};

const Subcommand kSubcommands[] = {
    {"mutex-hold", probe::MutexHold, "<name> [ms]"},
    {"mutex-hold-exit", probe::MutexHoldExit, "<name>"},
    {"mutex-try", probe::MutexTry, "<name> <timeout-ms|infinite> [die-on-wake]"},
    {"mutex-count", probe::MutexCount, "<name> <counter-file> <takes>"},
    {"ini-write", probe::IniWrite, "<file> <section> <prefix> <count> [die-mid-write]"},
    {"spool-data-write", probe::SpoolDataWrite, "<printer> <value> <type> <hex> [count]"},
    {"spool-data-serve", probe::SpoolDataServe, "<printer>"},
    {"spool-data-rounds", probe::SpoolDataRounds, "<printer> <prefix> <count> <rounds>"},
    {"spool-data-read", probe::SpoolDataRead, "<printer> <value>"},
    {"spool-driver-serve", probe::SpoolDriverServe, ""},
};

// Lists every row's name and usage on standard error and returns 2, the same exit code the
// subcommands give for malformed arguments.
int Usage() {
  std::fprintf(stderr, "usage: worldprobe <subcommand> <arguments...>\n");
  for (const Subcommand& s : kSubcommands) std::fprintf(stderr, "  %s %s\n", s.name, s.usage);
  return 2;
}

}  // namespace

namespace probe {

void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Decodes by the lead byte alone: below 0x80 is one byte, 110xxxxx starts two, 1110xxxx starts
// three, and any other lead starts four. Code points from 0x10000 become a surrogate pair, e.g.
// U+1F600 gives 0xD83D 0xDE00.
std::u16string Wide(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F;
      len = 3;
    } else {
      cp = c & 0x07;
      len = 4;
    }
    // A sequence cut off by the end of the text stops the conversion, and the units made so far
    // are returned.
    if (i + len > text.size()) break;
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

bool ParseMilliseconds(const std::string& text, uint32_t* ms) {
  if (text == "infinite") {
    *ms = 0xFFFFFFFFu;
    return true;
  }
  // At most nine digits keeps the value below 2^32, so it fits the uint32_t. "infinite" maps to
  // 0xFFFFFFFF, the INFINITE wait.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *ms = static_cast<uint32_t>(std::stoul(text));
  return true;
}

void AwaitInput() {
  std::string line;
  std::getline(std::cin, line);
}

// SIGKILL cannot be caught, so no destructor, exit handler or stdio flush runs before the process
// ends.
void DieNow() { raise(SIGKILL); }

}  // namespace probe

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  for (const Subcommand& s : kSubcommands) {
    // The arguments after the subcommand's name go to it as strings; there may be none.
    if (std::strcmp(argv[1], s.name) == 0) return s.run(probe::Args(argv + 2, argv + argc));
  }
  return Usage();
}
