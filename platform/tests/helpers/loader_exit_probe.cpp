// Loads the modules named by its arguments (ASCII Windows paths, in the
// world of STANDIN_ROOT) and exits without freeing them, so that the
// loader's exit detach can be observed. Exit status 1 when a load fails.
#include <string>

#include "win/windows.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::u16string name;
    for (const char* p = argv[i]; *p != 0; ++p) name += static_cast<char16_t>(static_cast<unsigned char>(*p));
    if (LoadLibraryW(name.c_str()) == nullptr) return 1;
  }
  return 0;
}
