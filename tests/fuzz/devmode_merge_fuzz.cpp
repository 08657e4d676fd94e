// Fuzz target of the DEVMODE merge (TPLXDrvGetDevmodeEx with flag 8) on a
// handle of the sample printer: the input is laid over the printer's own
// DEVMODE (byte by byte, exclusive or) and cut to the input's length, so
// that an input of zeros is this driver's DEVMODE at that size and every
// mutation changes fields of a real one. The caller's buffer holds
// exactly the DEVMODE's bytes: its dmSize and dmDriverExtra are cut to
// what the input's length leaves, and a buffer shorter than the header
// fields (which tell the size) is padded to them with the printer's own,
// its dmSize no longer than the input. Every size from 0 up is reached. Seeds:
// tests/fuzz/corpus/devmode_merge_fuzz (zeros of 0, 72, 76, 219, 220 bytes
// and the whole DEVMODE).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "exclude/api/api_devmode.h"
#include "exclude/frame/api_enable.h"
#include "exclude/support/api_versions.h"
#include "context/context.h"
#include "exclude/support/handle_tables.h"
#include "fuzz/fuzz_devmode_input.h"
#include "items/byte_fields.h"
#include "items/settings_image.h"
#include "standin/world.h"
#include "support/api_handle_fixture.h"
#include "support/sample_printer.h"
#include "win/spool.h"

namespace {

constexpr uint32_t kMerge = 8;
constexpr uint32_t kStored = 1;

struct FuzzState {
  std::unique_ptr<standin::TempWorld> world;
  uint32_t handle = 0;
  SettingsContext* context = nullptr;
  std::vector<uint8_t> own;  // the stored DEVMODE
};

FuzzState& State() {
  static FuzzState* state = [] {
    auto* s = new FuzzState();
    s->world = std::make_unique<standin::TempWorld>();
    sampleprinter::SamplePrinter();
    apihandle::WriteDriverIni("[TPLXAPI]\nTPLXAPIVer=19\nTPLXAPIFunc1=1024\n");
    SetApiVersions(kApiVersionDefault, kApiVersionMax);
    s->handle = EnableApiHandle(apihandle::kPrinter);
    s->context = FindApiContext(s->handle);
    if (s->context == nullptr) std::abort();
    InitClientVersion(1, kApiVersionMax);
    int32_t size = GetApiDevmode(s->context, kStored, nullptr);
    if (size <= 0) std::abort();
    s->own.resize(static_cast<size_t>(size));
    GetApiDevmode(s->context, kStored, s->own.data());
    std::atexit([] {
      ReleaseApiContext(UnregisterApiHandle(State().handle));
      State().world.reset();
    });
    return s;
  }();
  return *state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzState& state = State();
  const std::vector<uint8_t>& own = state.own;
  if (size > 2 * own.size()) return 0;
  std::unique_ptr<uint8_t[]> in = fuzzdevmode::CallerDevmode(own, data, size);
  std::vector<uint8_t> out(own.size());
  int32_t answer = GetApiDevmodeEx(state.context, kMerge, out.data(), in.get());
  if (answer != static_cast<int32_t>(own.size())) std::abort();
  return 0;
}
