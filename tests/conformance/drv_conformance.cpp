// The TPLXDrv frame cases, grouped by export; the status cases are in
// status_conformance.cpp.
#include "conformance/drv_conformance.h"

#include <cstring>
#include <string>
#include <vector>

#include "exclude/caps/all_caps.h"
#include "conformance/drv_contract.h"
#include "conformance/status_conformance.h"
#include "exclude/support/tplx_api.h"

namespace conformance {
namespace {

// The ini text that declares version 19. VersionCases writes it first, and the version-change
// scenario writes it again to raise the declared version.
constexpr char kIni19[] = "[TPLXAPI]\nTPLXAPIVer=19\n";
// A handle value no enable handed out.
constexpr uint32_t kNeverIssued = 0x7FFF1234u;

// Takes long long so that int32_t answers and uint32_t handles both convert without narrowing
// before they are printed as decimals.
std::string Str(long long value) { return std::to_string(value); }

// A report line's faults when the answer is not `expected`.
std::vector<std::string> Is(long long answer, long long expected) {
  // An empty list means the case passed. A mismatch gives a single fault: for example, answer -1
  // with expected 0 gives {"expected 0"}.
  if (answer == expected) return {};
  return {"expected " + Str(expected)};
}

uint16_t U16At(const std::vector<uint8_t>& bytes, size_t offset) {
  uint16_t value = 0;
  // A field that would run past the end reads as 0, so an empty or short DEVMODE fails the head
  // checks instead of being read out of range.
  if (offset + 2 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 2);
  return value;
}

// The public DEVMODE head of an answer: dmSize 220 at 68, dmDriverExtra
// 1016 at 70.
void CheckDevmodeHead(Faults* faults, const std::vector<uint8_t>& devmode) {
  // 220 + 1016 = 1236, the full DEVMODE size that the retrieval cases expect as their answer.
  faults->Equal(U16At(devmode, 68), 220, "dmSize");
  faults->Equal(U16At(devmode, 70), 1016, "dmDriverExtra");
}

// Order matters here. The ini is written, then the handle is enabled, then init(0) runs before
// init(1). The CAPS_SUPPORT size read in between shows the current version: 32 bytes below version
// 6, 64 from 6 on. The handle goes into drv->handle for every later group.
void VersionCases(World* world, int version, Drv* drv, Report* report) {
  tplxapi::ApiExports& api = world->session.api;
  report->Group("TPLXDrv versions and enabling",
                "TPLXDrvCheckAPIVer answers the interface version the printer's driver ini declares (0 for a "
                "null or empty name). TPLXDrvEnable answers a nonzero handle for a printer, 0 for a null, empty or "
                "unknown name. TPLXDrvInit(1, client) makes the current version the declared one, lowered to the "
                "client's; with flag 0, or without the client record, it answers 0 and changes nothing. Until "
                "then the current version is 3. Versions are process-wide: they hold for every handle.");
  // Written before any query, so the declared version is 19 whatever an earlier scenario left in
  // the ini.
  WriteDriverIni(kIni19);
  report->Case("TPLXDrvCheckAPIVer(null)", Str(api.checkApiVer(nullptr)), Is(api.checkApiVer(nullptr), 0));
  report->Case("TPLXDrvCheckAPIVer(\"\")", Str(api.checkApiVer("")), Is(api.checkApiVer(""), 0));
  int32_t declared = api.checkApiVer(kPrinter);
  report->Case("TPLXDrvCheckAPIVer(\"Sample Printer\") [ini declares 19]", Str(declared), Is(declared, 19));
  // Null, empty and unknown names must each answer 0. A nonzero handle from a failed expectation
  // is disabled so that it does not stay live.
  for (const char* name : {static_cast<const char*>(nullptr), "", "No Such Printer"}) {
    uint32_t handle = api.enable(name);
    report->Case(std::string("TPLXDrvEnable(") + (name == nullptr ? "null" : Shown(name)) + ")", Str(handle),
                 Is(handle, 0));
    if (handle != 0) api.disable(handle);
  }
  drv->handle = api.enable(kPrinter);
  report->Case("TPLXDrvEnable(\"Sample Printer\")", drv->handle != 0 ? "h (nonzero)" : "0",
               drv->handle != 0 ? std::vector<std::string>{} : std::vector<std::string>{"no handle"});
  // Without a live handle no later case can run; RunDrvCases checks drv.handle and stops too.
  if (drv->handle == 0) return;
  // Holds the record's size and the client version. After init(1, &client) the current version
  // becomes the declared 19 lowered to this value.
  ApiClientInfo client{sizeof(ApiClientInfo), version};
  // Flag 0 must answer 0 and leave the current version at 3, which the following CAPS_SUPPORT size
  // of 32 confirms.
  int32_t answer = api.init(0, &client);
  report->Case("TPLXDrvInit(0, {version " + Str(version) + "})", Str(answer), Is(answer, 0));
  answer = api.getCaps(drv->handle, CAPS_SUPPORT, nullptr);
  report->Case("TPLXDrvGetCaps(h, CAPS_SUPPORT, null) [still version 3: 32 bytes]", Str(answer), Is(answer, 32));
  answer = api.init(1, nullptr);
  report->Case("TPLXDrvInit(1, null)", Str(answer), Is(answer, 0));
  // For example, client version 5 leaves the current version at 5 and the bitmap size at 32, while
  // client version 9 gives 64.
  answer = api.init(1, &client);
  report->Case("TPLXDrvInit(1, {version " + Str(version) + "})", Str(answer), Is(answer, 1));
  answer = api.getCaps(drv->handle, CAPS_SUPPORT, nullptr);
  report->Case("TPLXDrvGetCaps(h, CAPS_SUPPORT, null) [version " + Str(version) + "]", Str(answer),
               Is(answer, static_cast<long long>(BitmapBytes(version))));
}

void HandleCases(World* world, const Drv& drv, Report* report) {
  tplxapi::ApiExports& api = world->session.api;
  report->Group("TPLXDrv handles",
                "Handle 0, a value never handed out and a handle already disabled are no handles: the requests "
                "answer -1 (DEVMODE, capabilities, status, last error), the quality calls 0 and TPLXDrvDisable 1; "
                "no buffer is touched.");
  // Enabled and disabled at once, so its value is a known dead handle. If enable answered 0, this
  // row repeats the handle-0 row.
  uint32_t disabled = api.enable(kPrinter);
  api.disable(disabled);
  const struct {
    const char* shown;
    uint32_t value;
  } dead[] = {{"0", 0}, {"never issued", kNeverIssued}, {"disabled", disabled}};
  for (const auto& row : dead) {
    const std::string h = std::string("h ") + row.shown;
    // Each check expects an allowed written extent of 0, so a call that touches the buffer on a
    // dead handle is a fault. Reset readies the buffer for the next call.
    GuardedBuffer buffer(kDevmodeBytes);
    auto check = [&](const std::string& call, long long answer, long long expected) {
      Faults faults;
      faults.Equal(answer, expected, "answer");
      buffer.Check(&faults, 0);
      report->Case(call, Str(answer), faults.list);
      buffer.Reset();
    };
    check("TPLXDrvGetDevmode(" + h + ", 1, buf[1236])", api.getDevmode(row.value, 1, buffer.data()), -1);
    check("TPLXDrvGetDevmodeEx(" + h + ", 9, buf[1236], null)", api.getDevmodeEx(row.value, 9, buffer.data(), nullptr),
          -1);
    check("TPLXDrvGetCaps(" + h + ", CAPS_SUPPORT, buf[64])", api.getCaps(row.value, CAPS_SUPPORT, buffer.data()), -1);
    check("TPLXDrvGetCaps(" + h + ", CAPS_SETTINGSFILE, null)", api.getCaps(row.value, CAPS_SETTINGSFILE, nullptr), -1);
    check("TPLXDrvGetCaps(" + h + ", CAPS_ALL, null)", api.getCaps(row.value, CAPS_ALL, nullptr), -1);
    check("TPLXDrvGetCaps(" + h + ", CAPS_ALLFREE, null)", api.getCaps(row.value, CAPS_ALLFREE, nullptr), -1);
    check("TPLXDrvGetStatus(" + h + ", STATUS_ORIENTATION, buf[32], 1)",
          api.getStatus(row.value, STATUS_ORIENTATION, buffer.data(), 1), -1);
    // Value 2 for STATUS_ORIENTATION, matching the "{1, 2}" in the case name.
    StatusValueRecord record{1, {2, 0, 0, 0, 0, 0}, 0};
    check("TPLXDrvSetStatus(" + h + ", STATUS_ORIENTATION, {1, 2}, bitmap[64], 0)",
          api.setStatus(row.value, STATUS_ORIENTATION, &record, buffer.data(), 0), -1);
    // Unlike the -1 of the other requests, the quality calls answer 0 and Disable answers 1 on a
    // dead handle, even one disabled already.
    check("TPLXDrvSaveQualityData(" + h + ")", api.saveQuality(row.value), 0);
    check("TPLXDrvRestoreQualityData(" + h + ")", api.restoreQuality(row.value), 0);
    check("TPLXDrvGetLastError(" + h + ")", api.getLastError(row.value), -1);
    check("TPLXDrvDisable(" + h + ")", api.disable(row.value), 1);
  }
  // The live handle is unaffected by all of this.
  int32_t answer = api.getCaps(drv.handle, CAPS_SUPPORT, nullptr);
  report->Case("TPLXDrvGetCaps(h, CAPS_SUPPORT, null) [the live handle still works]", Str(answer),
               Is(answer, static_cast<long long>(BitmapBytes(drv.version))));
}

void LastErrorCases(const Drv& drv, Report* report) {
  report->Group("TPLXDrv last error",
                "The last error is kept per handle and readable only from interface version 9 on; below, "
                "TPLXDrvGetLastError answers -1 even after a failed request. A disabled status id fails with 2, "
                "a DEVMODE request without a known selector flag with 1, a retrieval with flag 1 or 2 resets it "
                "to 0.");
  GuardedBuffer buffer(kDevmodeBytes);
  // Status id 37 lies in the gap between the implemented ranges {1, 36} and {38, 43}, so no
  // version enables it. Last error 2 is expected from version 9 on, else -1.
  int32_t answer = drv.api->getStatus(drv.handle, 37, buffer.data(), 1);
  Faults faults;
  faults.Equal(answer, -1, "answer");
  drv.ExpectLastError(&faults, 2);
  buffer.Check(&faults, 0);
  report->Case("TPLXDrvGetStatus(h, 37 [never enabled], buf[32], 1); TPLXDrvGetLastError(h)",
               Str(answer) + drv.LastErrorText(), faults.list);
  // 0x10 only modifies, and none of the selector flags 1, 2, 4 is present, so the request fails
  // with last error 1 and writes nothing.
  answer = drv.api->getDevmode(drv.handle, 0x10, buffer.data());
  Faults f1;
  f1.Equal(answer, -1, "answer");
  drv.ExpectLastError(&f1, 1);
  buffer.Check(&f1, 0);
  report->Case("TPLXDrvGetDevmode(h, 0x10 [a modifier alone], buf[1236]); TPLXDrvGetLastError(h)",
               Str(answer) + drv.LastErrorText(), f1.list);
  // A null output still answers the full size, and the retrieval resets the last error from the
  // previous case's 1 to 0.
  answer = drv.api->getDevmode(drv.handle, 1, nullptr);
  Faults f0;
  f0.Equal(answer, kDevmodeBytes, "answer");
  drv.ExpectLastError(&f0, 0);
  report->Case("TPLXDrvGetDevmode(h, 1, null); TPLXDrvGetLastError(h)", Str(answer) + drv.LastErrorText(), f0.list);
}

void DevmodeCases(const Drv& drv, Report* report) {
  report->Group("TPLXDrv DEVMODE retrieval",
                "TPLXDrvGetDevmode answers 1236 and writes the whole DEVMODE (220 public, 1016 private bytes): "
                "flag 1 the printer's stored settings, 2 its default DEVMODE, 4 the handle's current settings "
                "(the first of 1, 2, 4 present decides; 0x10, 0x20, 0x40 only modify). A null output still does "
                "the work and answers 1236. TPLXDrvGetDevmodeEx hands flags with 1, 2 or 4 on, and with exactly "
                "8 validates and merges the caller's DEVMODE; 8 without one is last error 5.");
  const struct {
    const char* shown;
    uint32_t flags;
    bool ex;
    bool nullOut;
    int32_t answer;
    int32_t lastError;
  } rows[] = {
      {"TPLXDrvGetDevmode(h, 1, buf[1236])", 1, false, false, kDevmodeBytes, 0},
      {"TPLXDrvGetDevmode(h, 2, buf[1236])", 2, false, false, kDevmodeBytes, 0},
      {"TPLXDrvGetDevmode(h, 4, buf[1236])", 4, false, false, kDevmodeBytes, 0},
      {"TPLXDrvGetDevmode(h, 3 [as 1], buf[1236])", 3, false, false, kDevmodeBytes, 0},
      {"TPLXDrvGetDevmode(h, 6 [as 2], buf[1236])", 6, false, false, kDevmodeBytes, 0},
      {"TPLXDrvGetDevmode(h, 1, null)", 1, false, true, kDevmodeBytes, 0},
      {"TPLXDrvGetDevmode(h, 0, buf[1236])", 0, false, false, -1, 1},
      {"TPLXDrvGetDevmode(h, 8 [only for the Ex form], buf[1236])", 8, false, false, -1, 1},
      {"TPLXDrvGetDevmodeEx(h, 9 [as 1], buf[1236], null)", 9, true, false, kDevmodeBytes, 0},
      {"TPLXDrvGetDevmodeEx(h, 0x18, buf[1236], null)", 0x18, true, false, -1, 1},
      {"TPLXDrvGetDevmodeEx(h, 8, buf[1236], null input)", 8, true, false, -1, 5},
  };
  // Each row gets a fresh guarded buffer. Flags 3 and 6 test that the first selector present among
  // 1, 2, 4 decides. 0x18 fails because flag 8 is not alone, and 8 with a null input is last error
  // 5.
  for (const auto& row : rows) {
    GuardedBuffer buffer(kDevmodeBytes);
    // On a null-output row the buffer is never handed over, so it must stay unwritten even though
    // the answer is the full size.
    void* out = row.nullOut ? nullptr : buffer.data();
    int32_t answer = row.ex ? drv.api->getDevmodeEx(drv.handle, row.flags, out, nullptr)
                            : drv.api->getDevmode(drv.handle, row.flags, out);
    Faults faults;
    faults.Equal(answer, row.answer, "answer");
    drv.ExpectLastError(&faults, row.lastError);
    // A success may write the full 1236 bytes and a failure none. The head is checked only when a
    // buffer actually received the DEVMODE.
    buffer.Check(&faults, answer == kDevmodeBytes ? kDevmodeBytes : 0);
    if (answer == kDevmodeBytes && !row.nullOut) CheckDevmodeHead(&faults, buffer.Bytes());
    report->Case(row.shown, Str(answer) + drv.LastErrorText(), faults.list);
  }

  // Flag 8 with DEVMODEs a client may hand over: each is merged or
  // ignored, and the answer is a whole DEVMODE of this driver.
  std::vector<uint8_t> current = drv.CurrentDevmode();
  struct Input {
    const char* shown;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  const Input inputs[] = {
      {"the handle's own flag-4 DEVMODE", 0, {}},
      {"dmSize 0", 68, {0, 0}},
      {"dmDriverExtra 0", 70, {0, 0}},
      {"dmDriverExtra 1024 (more than is there)", 70, {0x00, 0x04}},
      {"another driver version", 66, {0x34, 0x12}},
      {"a foreign signature in the private part", 220, {'X', 'Y', 'Z', 'W'}},
  };
  for (const Input& input : inputs) {
    // A fresh copy per input, so each patch is tested alone and patches do not stack.
    std::vector<uint8_t> devmode = current;
    if (devmode.empty()) break;
    // The first input has no bytes and is passed unchanged. The others overwrite a single field,
    // such as dmSize at 68 or dmDriverExtra at 70, or the start of the private part at 220.
    if (!input.bytes.empty()) std::memcpy(devmode.data() + input.offset, input.bytes.data(), input.bytes.size());
    // Exactly the DEVMODE's bytes, so that a read past them is seen by the
    // sanitizer build.
    std::vector<uint8_t> exact(devmode);
    GuardedBuffer buffer(kDevmodeBytes);
    // Whether the input is merged or ignored, the answer must be a whole DEVMODE of this driver.
    int32_t answer = drv.api->getDevmodeEx(drv.handle, 8, buffer.data(), exact.data());
    Faults faults;
    faults.Equal(answer, kDevmodeBytes, "answer");
    buffer.Check(&faults, kDevmodeBytes);
    if (answer == kDevmodeBytes) CheckDevmodeHead(&faults, buffer.Bytes());
    // The handle's flag-4 DEVMODE must still be retrievable and keep a sound head, so a bad input
    // did not spoil the handle's settings.
    std::vector<uint8_t> after = drv.CurrentDevmode();
    faults.Expect(!after.empty(), "no flag-4 DEVMODE afterwards");
    if (!after.empty()) CheckDevmodeHead(&faults, after);
    report->Case(std::string("TPLXDrvGetDevmodeEx(h, 8, buf[1236], ") + input.shown + ")", Str(answer), faults.list);
  }
}

void QualityCases(const Drv& drv, Report* report) {
  report->Group("TPLXDrv quality data",
                "TPLXDrvSaveQualityData keeps a copy of the handle's settings and TPLXDrvRestoreQualityData brings "
                "the quality settings back from it; both answer 1 on a live handle. Restoring right after saving "
                "changes nothing.");
  // Compares the whole flag-4 DEVMODE, private bytes included, before the save and after the
  // restore that directly follows it.
  std::vector<uint8_t> before = drv.CurrentDevmode();
  int32_t saved = drv.api->saveQuality(drv.handle);
  int32_t restored = drv.api->restoreQuality(drv.handle);
  Faults faults;
  faults.Equal(saved, 1, "save");
  faults.Equal(restored, 1, "restore");
  faults.Expect(drv.CurrentDevmode() == before, "the flag-4 DEVMODE changed");
  report->Case("TPLXDrvSaveQualityData(h); TPLXDrvRestoreQualityData(h)", Str(saved) + "; " + Str(restored),
               faults.list);
}

const AllCapsField* FieldOf(uint32_t id) {
  // A linear search of kAllCapsFields by capsId. It answers null for ids without a field, which
  // CapsCases then treats as scalars.
  for (const AllCapsField& field : kAllCapsFields) {
    if (field.capsId == id) return &field;
  }
  return nullptr;
}

// Builds the expected bitmap from EnabledStatusIds and compares every bit. For example, id 10 maps
// to byte 1 with mask 0x40, and id 269 maps to byte 33 with mask 0x08, which only fits in the
// 64-byte bitmap of version 6 and later.
void SupportCases(const Drv& drv, Report* report) {
  report->Group("TPLXDrv support bitmap (capability 0)",
                "TPLXDrvGetCaps(h, CAPS_SUPPORT, null) answers the bitmap's size: 32 bytes below version 6, else "
                "64. With a buffer the bits of the enabled status ids are set (status id n: byte (n-1)/8, mask "
                "0x80 >> ((n-1) mod 8)) and nothing else.");
  size_t bytes = BitmapBytes(drv.version);
  GuardedBuffer buffer(bytes);
  int32_t answer = drv.api->getCaps(drv.handle, CAPS_SUPPORT, buffer.data());
  Faults faults;
  faults.Equal(answer, static_cast<long long>(bytes), "answer");
  buffer.Check(&faults, bytes);
  std::vector<uint8_t> expected(bytes, 0);
  for (uint32_t id : EnabledStatusIds(drv.version))
    expected[(id - 1) / 8] |= static_cast<uint8_t>(0x80u >> ((id - 1) % 8));
  std::vector<uint8_t> got = buffer.Bytes();
  // Each differing bit becomes its own fault, named by the status id and marked "missing" or
  // "set".
  for (uint32_t id = 1; id <= bytes * 8; ++id) {
    bool want = (expected[(id - 1) / 8] & (0x80u >> ((id - 1) % 8))) != 0;
    bool has = (got[(id - 1) / 8] & (0x80u >> ((id - 1) % 8))) != 0;
    if (want != has) faults.list.push_back(StatusName(id) + (want ? " missing" : " set"));
  }
  report->Case("TPLXDrvGetCaps(h, CAPS_SUPPORT, buf[" + Str(static_cast<long long>(bytes)) + "])", Str(answer),
               faults.list);
}

void CapsCases(const Drv& drv, Report* report) {
  report->Group("TPLXDrv capabilities",
                "Every capability id is asked with a null buffer (lists answer their count, scalars their "
                "value), then with a buffer sized from that answer: a list's entries (4 bytes for values, 8 for "
                "paper sizes, 24, 64 or 260 for names, each name NUL-terminated in its width), a pair's two "
                "values, nothing for a scalar. Both calls answer the same. An id the version does not enable "
                "answers 0 and writes nothing; 128 to 144 and 273 are never enabled. A list whose count is -1 "
                "answers -1 again.");
  // Asked with a null buffer first, so the count decides the buffer size. For example, a list of 5
  // names of 260 bytes gets a 1300-byte buffer. Scalars get 16 bytes of room with nothing allowed
  // to be written.
  for (uint32_t id : AllCapsIds()) {
    const AllCapsField* field = FieldOf(id);
    int32_t count = drv.api->getCaps(drv.handle, id, nullptr);
    size_t room = 16;
    size_t allowed = 0;
    // The kind falls back to scalar when there is no field, so field is non-null wherever a pair
    // or list kind is read below.
    uint8_t kind = field != nullptr ? field->kind : kAllCapsScalar;
    if (kind == kAllCapsPair) room = allowed = 2u * field->entryBytes;
    if (kind == kAllCapsList && count > 0) room = allowed = static_cast<size_t>(count) * field->entryBytes;
    GuardedBuffer buffer(room);
    int32_t answer = drv.api->getCaps(drv.handle, id, buffer.data());
    Faults faults;
    bool enabled = IsCapsEnabled(id, drv.version);
    if (!enabled) {
      faults.Equal(count, 0, "null-buffer answer");
      faults.Equal(answer, 0, "answer");
      allowed = 0;
    } else if (kind != kAllCapsPair) {
      faults.Equal(answer, count, "answer differs from the null-buffer answer");
    }
    // A list that answers 0 or -1 must write nothing, even when its 16-byte default room is there.
    if (answer <= 0 && kind == kAllCapsList) allowed = 0;
    buffer.Check(&faults, allowed);
    // Only lists whose entries are 24 bytes or wider hold names. The first entry with no NUL
    // within its width ends the scan with a single fault.
    if (kind == kAllCapsList && field->entryBytes >= 24 && answer > 0) {
      for (int32_t i = 0; i < answer; ++i) {
        const uint8_t* entry = buffer.data() + static_cast<size_t>(i) * field->entryBytes;
        if (std::memchr(entry, 0, field->entryBytes) == nullptr) {
          faults.list.push_back("name " + Str(i) + " not NUL-terminated");
          break;
        }
      }
    }
    std::string name = CapsName(id);
    report->Case("TPLXDrvGetCaps(h, " + name + ", null) / (h, " + name + ", buf[" + Str(static_cast<long long>(room)) +
                     "])" + (enabled ? "" : " [not enabled]"),
                 Str(count) + " / " + Str(answer), faults.list);
  }
}

void AllCapsCases(const Drv& drv, Report* report, bool expectRecord) {
  report->Group("TPLXDrv all-capabilities record",
                "TPLXDrvGetCaps(h, CAPS_ALL) answers the address of a record that holds what the single calls "
                "answer for every status item whose support bit is set, or 0 when a collected list fails (last "
                "error 100). CAPS_ALLFREE frees a record it handed out and answers 1, answers 1 for null, and -1 "
                "for anything else: a stack address, a value never handed out, a record already freed.");
  // The record's address arrives as an int32_t answer. Casting it through uint32_t before widening
  // keeps a high address from sign-extending into the pointer.
  int32_t address = drv.api->getCaps(drv.handle, CAPS_ALL, nullptr);
  Faults faults;
  int32_t printAreas = drv.Caps(CAPS_PRINTAREAS);
  auto* record = reinterpret_cast<AllCapsRecord*>(static_cast<uintptr_t>(static_cast<uint32_t>(address)));
  // Only in the main run, where no record is required: if CAPS_PRINTAREAS answers -1, collecting
  // the lists must fail with 0 and last error 100. Otherwise a record is expected.
  if (!expectRecord && printAreas == -1) {
    faults.Equal(address, 0, "answer");
    drv.ExpectLastError(&faults, 100);
    report->Case("TPLXDrvGetCaps(h, CAPS_ALL, null) [CAPS_PRINTAREAS answers -1]", Str(address) + drv.LastErrorText(),
                 faults.list);
  } else {
    faults.Expect(address > 0, "no record");
    if (address > 0) {
      size_t bytes = BitmapBytes(drv.version);
      // The single call's bitmap, sized for drv.version, must match the record's bitmap byte for
      // byte.
      std::vector<uint8_t> support(bytes);
      drv.api->getCaps(drv.handle, CAPS_SUPPORT, support.data());
      faults.Expect(record->supportBitmap != nullptr && std::memcmp(record->supportBitmap, support.data(), bytes) == 0,
                    "support bitmap differs from CAPS_SUPPORT");
      // Scalars and list counts against the single calls.
      for (const AllCapsField& field : kAllCapsFields) {
        if (field.kind == kAllCapsPair) continue;
        int32_t stored = 0;
        std::memcpy(&stored, reinterpret_cast<const uint8_t*>(record) + field.offset, 4);
        int32_t single = drv.Caps(field.capsId);
        if (stored != single)
          faults.list.push_back(CapsName(field.capsId) + " " + Str(stored) + " / single " + Str(single));
      }
    }
    report->Case("TPLXDrvGetCaps(h, CAPS_ALL, null) [equal to the single calls]",
                 address > 0 ? "a record" : Str(address), faults.list);
  }
  // Rows run in order. The record is freed once, answering 1, and then offered again, answering
  // -1. Without a record, those rows use null (1) and a value never handed out (-1).
  int local = 0;
  const struct {
    const char* shown;
    void* value;
    int32_t answer;
  } frees[] = {
      {"null", nullptr, 1},
      {"a stack address", &local, -1},
      {"a value never handed out", reinterpret_cast<void*>(uintptr_t{0x12345678}), -1},
      {"the record", address > 0 ? record : nullptr, 1},
      {"the record again (or a value never handed out)",
       address > 0 ? static_cast<void*>(record) : reinterpret_cast<void*>(uintptr_t{0x12345670}), -1},
  };
  for (const auto& row : frees) {
    int32_t answer = drv.api->getCaps(drv.handle, CAPS_ALLFREE, row.value);
    report->Case(std::string("TPLXDrvGetCaps(h, CAPS_ALLFREE, ") + row.shown + ")", Str(answer),
                 Is(answer, row.answer));
  }
}

}  // namespace

void RunDrvCases(World* world, int version, Report* report) {
  // The handle starts at 0 and VersionCases fills it in. Every later group relies on the current
  // version set there equalling `version`.
  Drv drv{&world->session.api, 0, version};
  VersionCases(world, version, &drv, report);
  if (drv.handle == 0) return;
  HandleCases(world, drv, report);
  LastErrorCases(drv, report);
  DevmodeCases(drv, report);
  QualityCases(drv, report);
  SupportCases(drv, report);
  CapsCases(drv, report);
  AllCapsCases(drv, report, false);
  RunStatusGetCases(drv, report);
  RunStatusSetCases(drv, report);
  report->Case("TPLXDrvDisable(h)", Str(drv.api->disable(drv.handle)), Is(drv.api->disable(drv.handle), 1));
}

void RunVersionChangeCases(World* world, Report* report) {
  tplxapi::ApiExports& api = world->session.api;
  report->Group("TPLXDrv versions changed under a live handle",
                "The declared and the current version belong to the process, not to a handle: a handle enabled "
                "while the driver declared 5 is driven at 19 once another enable and TPLXDrvInit raise them, "
                "and its status sets work on every id of 19; a negative client version counts as 0; a declared "
                "version above 19 is 19, one below -1 or none at all is 3.");
  // Declares 5, so the handle enabled next starts under a declared version below 6 and answers a
  // 32-byte bitmap.
  WriteDriverIni("[TPLXAPI]\nTPLXAPIVer=5\n");
  int32_t answer = api.checkApiVer(kPrinter);
  report->Case("TPLXDrvCheckAPIVer(\"Sample Printer\") [ini declares 5]", Str(answer), Is(answer, 5));
  Drv old{&api, api.enable(kPrinter), 5};
  report->Case("TPLXDrvEnable(\"Sample Printer\") -> h1", old.handle != 0 ? "h1 (nonzero)" : "0",
               old.handle != 0 ? std::vector<std::string>{} : std::vector<std::string>{"no handle"});
  if (old.handle == 0) return;
  // Current becomes the declared 5 lowered to 19, that is 5, which the CAPS_SUPPORT size of 32
  // confirms.
  ApiClientInfo client19{sizeof(ApiClientInfo), 19};
  answer = api.init(1, &client19);
  report->Case("TPLXDrvInit(1, {version 19}) [current = declared 5]", Str(answer), Is(answer, 1));
  answer = api.getCaps(old.handle, CAPS_SUPPORT, nullptr);
  report->Case("TPLXDrvGetCaps(h1, CAPS_SUPPORT, null)", Str(answer), Is(answer, 32));
  GuardedBuffer record(64);
  answer = api.getStatus(old.handle, STATUS_ADJUSTMODE, record.data(), 1);
  report->Case("TPLXDrvGetStatus(h1, STATUS_ADJUSTMODE [not enabled at 5], buf[32], 1)", Str(answer), Is(answer, -1));

  // Raising the declared version and enabling a second handle leaves the current version at 5.
  // Only the following init raises it to 19 for both handles.
  WriteDriverIni(kIni19);
  Drv fresh{&api, api.enable(kPrinter), 19};
  report->Case("TPLXDrvEnable(\"Sample Printer\") -> h2 [ini now declares 19]", fresh.handle != 0 ? "h2" : "0",
               fresh.handle != 0 ? std::vector<std::string>{} : std::vector<std::string>{"no handle"});
  answer = api.getCaps(old.handle, CAPS_SUPPORT, nullptr);
  report->Case("TPLXDrvGetCaps(h1, CAPS_SUPPORT, null) [enabling keeps the current version 5]", Str(answer),
               Is(answer, 32));
  answer = api.init(1, &client19);
  report->Case("TPLXDrvInit(1, {version 19})", Str(answer), Is(answer, 1));
  answer = api.getCaps(old.handle, CAPS_SUPPORT, nullptr);
  report->Case("TPLXDrvGetCaps(h1, CAPS_SUPPORT, null) [h1 now at 19]", Str(answer), Is(answer, 64));
  // Updated so that Drv's helpers and RunStatusGetCases judge h1 by the rules of version 19, such
  // as a last error readable from 9 on.
  old.version = 19;

  // Sets on the old handle fill the state of every id of version 19.
  const struct {
    uint32_t id;
    uint32_t value;
  } sets[] = {{STATUS_ORIENTATION, 2}, {STATUS_ORIENTATION, 1}, {STATUS_COPIES, 3}};
  // Each set is read back, with the value at offset 4 of the 32-byte record. Setting orientation 2
  // and then 1 checks that a later set replaces an earlier one.
  for (const auto& row : sets) {
    StatusValueRecord in{1, {row.value, 0, 0, 0, 0, 0}, 0};
    GuardedBuffer bitmap(64);
    answer = api.setStatus(old.handle, row.id, &in, bitmap.data(), 0);
    GuardedBuffer out(32);
    int32_t got = api.getStatus(old.handle, row.id, out.data(), 1);
    uint32_t value = 0;
    std::memcpy(&value, out.data() + 4, 4);
    Faults faults;
    faults.Equal(answer, 0, "set answer");
    faults.Equal(got, 32, "get answer");
    faults.Equal(value, row.value, "value read back");
    bitmap.Check(&faults, 64);
    out.Check(&faults, 32);
    report->Case("TPLXDrvSetStatus(h1, " + StatusName(row.id) + ", {1, " + Str(row.value) +
                     "}, bitmap[64], 0); TPLXDrvGetStatus(h1, " + StatusName(row.id) + ", buf[32], 1)",
                 Str(answer) + "; " + Str(got) + ", value " + Str(value) + old.LastErrorText(), faults.list);
  }
  RunStatusGetCases(old, report);

  // Lowers the current version to 5, below 9, so the last error of h1 must read -1.
  ApiClientInfo client5{sizeof(ApiClientInfo), 5};
  api.init(1, &client5);
  answer = api.getLastError(old.handle);
  report->Case("TPLXDrvInit(1, {version 5}); TPLXDrvGetLastError(h1) [below 9]", Str(answer), Is(answer, -1));
  // A client version of -4 counts as 0. The bitmap stays 32 bytes, STATUS_ORIENTATION answers -1
  // and writes nothing, and CAPS_SETTINGSFILE answers 0.
  ApiClientInfo negative{sizeof(ApiClientInfo), -4};
  answer = api.init(1, &negative);
  int32_t size = api.getCaps(old.handle, CAPS_SUPPORT, nullptr);
  int32_t settingsFile = api.getCaps(old.handle, CAPS_SETTINGSFILE, nullptr);
  GuardedBuffer status(32);
  int32_t orientation = api.getStatus(old.handle, STATUS_ORIENTATION, status.data(), 1);
  Faults zero;
  zero.Equal(answer, 1, "init answer");
  zero.Equal(size, 32, "CAPS_SUPPORT size");
  zero.Equal(orientation, -1, "STATUS_ORIENTATION at version 0");
  zero.Equal(settingsFile, 0, "CAPS_SETTINGSFILE at version 0");
  zero.Expect(status.WrittenExtent() == 0 && status.GuardsIntact(), "status buffer written");
  report->Case(
      "TPLXDrvInit(1, {version -4}) [counts as 0]; CAPS_SUPPORT; CAPS_SETTINGSFILE; "
      "TPLXDrvGetStatus(h1, STATUS_ORIENTATION)",
      Str(answer) + "; " + Str(size) + "; " + Str(settingsFile) + "; " + Str(orientation), zero.list);
  // Version 0 gives the 32-byte bitmap in AllCapsCases, and expectRecord asks for a record even
  // when CAPS_PRINTAREAS answers -1.
  old.version = 0;
  AllCapsCases(old, report, true);

  const struct {
    const char* shown;
    const char* ini;
    int32_t answer;
  } declared[] = {
      {"declares 25", "[TPLXAPI]\nTPLXAPIVer=25\n", 19},
      {"declares -5", "[TPLXAPI]\nTPLXAPIVer=-5\n", 3},
      {"declares -1", "[TPLXAPI]\nTPLXAPIVer=-1\n", 3},
      {"has no key", "[TPLXAPI]\n", 3},
      {"is missing", "", 3},
  };
  // Declared values above 19 clamp to 19. A missing key, a missing ini or a declared -1 or below
  // all give 3.
  for (const auto& row : declared) {
    WriteDriverIni(row.ini);
    answer = api.checkApiVer(kPrinter);
    report->Case(std::string("TPLXDrvCheckAPIVer(\"Sample Printer\") [the ini ") + row.shown + "]", Str(answer),
                 Is(answer, row.answer));
  }
  // The last ini written is the missing one. The declared 3 is current at once, with no init, so
  // h1 answers a 32-byte bitmap.
  answer = api.getCaps(old.handle, CAPS_SUPPORT, nullptr);
  report->Case("TPLXDrvGetCaps(h1, CAPS_SUPPORT, null) [a declared 3 is current at once]", Str(answer), Is(answer, 32));
  // The disable answers are reported without an expected value.
  report->Case("TPLXDrvDisable(h1)", Str(api.disable(old.handle)), {});
  if (fresh.handle != 0) report->Case("TPLXDrvDisable(h2)", Str(api.disable(fresh.handle)), {});
}

}  // namespace conformance
