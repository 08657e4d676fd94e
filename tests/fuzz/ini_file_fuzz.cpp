// Fuzz target of the driver's ini files: the input is the driver folder's
// ZTAEE172.ini of the sample printer, read as the constraint DLL reads it
// (the declared interface version and the function keys of [TPLXAPI]),
// and the same bytes read as an ini text by the library's own reader
// (sections found by name and by span, keys looked up with the moving
// hint, line by line). Seeds: tests/fuzz/corpus/ini_file_fuzz (the
// package's ini files and hand-made ones).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "exclude/support/api_support.h"
#include "context/library_memory.h"
#include "system/ini_text.h"
#include "standin/world.h"
#include "support/sample_printer.h"
#include "win/windows.h"

namespace {

constexpr char16_t kIniFile[] = u"C:\\kst\\fuzz.ini";

struct FuzzState {
  std::unique_ptr<standin::TempWorld> world;
  HANDLE printer = nullptr;
};

FuzzState& State() {
  static FuzzState* state = [] {
    auto* s = new FuzzState();
    s->world = std::make_unique<standin::TempWorld>();
    s->printer = sampleprinter::SamplePrinter();
    if (s->printer == nullptr) std::abort();
    std::filesystem::create_directories(standin::HostPathOf(u"C:\\kst"));
    std::atexit([] { State().world.reset(); });
    return s;
  }();
  return *state;
}

void Write(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void ReadAsIniText() {
  char* text = LoadIniText(kIniFile);
  if (text == nullptr) return;
  WCHAR value[64];
  for (const char16_t* section : {u"TPLXAPI", u"Printer", u"Kst", u""}) {
    const char* start = FindIniTextSection(section, text);
    uint32_t hint = 0;
    for (const char16_t* key : {u"TPLXAPIVer", u"TPLXAPIFunc1", u"KstVersion", u"A", u"=", u""}) {
      ReadIniTextString(key, u"none", value, 64, start, &hint);
      ReadIniTextInt(key, -1, start, &hint);
    }
    uint32_t span = 0;
    FindIniTextSectionSpan(section, text, static_cast<uint32_t>(std::char_traits<char>::length(text)), &span);
  }
  for (const char* line = text; *line != 0;) line = SkipIniTextLine(line);
  FreeIniText(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzState& state = State();
  Write(standin::HostPathOf(standin::DriverFolder() + u"\\ZTAEE172.ini"), data, size);
  ReadApiVersion(u"Sample Printer");
  for (const char16_t* key : {u"TPLXAPIFunc1", u"TPLXAPIFunc2", u"TPLXAPIVer"}) {
    ReadDriverIniInt(state.printer, u"TPLXAPI", key);
  }
  Write(standin::HostPathOf(kIniFile), data, size);
  ReadAsIniText();
  return 0;
}
