// The status cases: a table of gets over every enabled id and structure
// version, then tables of sets.
#include "conformance/status_conformance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "conformance/conformance_world.h"
#include "exclude/support/tplx_api.h"

namespace conformance {
namespace {

// Every report text goes through this one overload, and unsigned 32-bit values widen to long long
// without loss.
std::string Str(long long value) { return std::to_string(value); }

// Copies four bytes from an arbitrary byte offset through memcpy, so the offset need not be
// aligned; the value comes out in host byte order, and the caller keeps offset + 4 inside the
// buffer.
uint32_t U32At(const uint8_t* bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes + offset, 4);
  return value;
}
// The writing counterpart of U32At, with the same host byte order and no alignment need.
void PutU32(uint8_t* bytes, size_t offset, uint32_t value) { std::memcpy(bytes + offset, &value, 4); }

// Ids whose get first asks a capability: -1 (last error 100) unless it
// answers neither 0 nor -1.
uint32_t PreconditionCaps(uint32_t id) {
  // Each case maps a capability-gated status id to the capability ExpectGet queries; the default
  // of 0 means the id has no such gate and the capability check is skipped.
  switch (id) {
    case STATUS_JOBCOMPLETE:
      return CAPS_JOBCOMPLETE;
    case STATUS_JOBERROR:
      return CAPS_JOBERROR;
    case STATUS_AUTHSTATE:
      return CAPS_AUTHENTICATION;
    case STATUS_COPYPROTECT:
      return CAPS_COPYPROTECT;
    case STATUS_PRESET:
      return CAPS_PRESETS;
    case STATUS_PREVIEW:
      return CAPS_PREVIEW;
    case STATUS_COLORMATCHING:
      return CAPS_COLORMATCHING;
    case STATUS_ICMTYPE:
      return CAPS_ICMTYPES;
    case STATUS_ICMINTENT:
      return CAPS_ICMINTENTS;
    case STATUS_PRINTERSIDE:
      return CAPS_PRINTERSIDE;
    case STATUS_COLORMATCHINGMODE:
      return CAPS_COLORMATCHINGMODES;
    default:
      return 0;
  }
}

// What a get of (id, requested version) must answer.
struct GetExpect {
  // The return value the get must give: the requested version's size on success, -1 on refusal.
  int32_t answer;
  int32_t lastError;     // -2: unchanged
  int64_t versionField;  // -1: the structure stays untouched
  size_t writable;       // bytes the get may write
};

// The inputs a client lays into the structure before a get: the settings
// file path of id 1 (empty), sub-command 0 of id 50, the current custom
// setting of id 56, a tray the printer has for id 63, no chapter for 67.
void LayInputs(const Drv& drv, uint32_t id, uint8_t* record) {
  // Ids with no case here get nothing laid, so their record stays exactly as the caller left it.
  switch (id) {
    case STATUS_SETTINGSFILE:
      // The path text starts at byte 4, and a zero there makes it empty.
      record[4] = 0;
      break;
    case STATUS_COMMAND:
      PutU32(record, 4, 0);
      break;
    case STATUS_PRESET:
      // Byte 816 holds the custom-setting number, and 0 names the one currently in force.
      PutU32(record, 816, 0);
      break;
    case STATUS_TRAYINFO: {
      // Caps answering 0 or -1 still leaves a one-entry vector, so sources[0] is always valid and
      // tray 0 is laid in that case.
      int32_t count = drv.Caps(CAPS_PAPERSOURCES);
      std::vector<uint32_t> sources(count > 0 ? static_cast<size_t>(count) : 1, 0);
      // getCaps fills the list only when at least one source exists; only the first source is
      // used.
      if (count > 0) drv.api->getCaps(drv.handle, CAPS_PAPERSOURCES, sources.data());
      PutU32(record, 4, sources[0]);
      break;
    }
    case STATUS_CHAPTER:
      // The chapter selector at byte 16 is 0, so no chapter is named.
      PutU32(record, 16, 0);
      break;
    default:
      break;
  }
}

// The checks run in a fixed order, and the first that matches decides. A version past the newest
// refuses with nothing written. The interface-version gate, the capability gate and page
// separation refuse with only the 4-byte version field allowed. Only after those does a null
// structure give the bare size. Example: newest 2 and requested 3 gives {-1, 6, -1, 0}.
GetExpect ExpectGet(const Drv& drv, uint32_t id, uint32_t requested, bool withStructure) {
  StatusShape shape = ShapeOf(id);
  // This refusal comes before any stamping, so versionField is -1 and writable is 0.
  if (requested > shape.newest) return {-1, 6, -1, 0};
  // Requested 0 stamps the newest version. Example: newest 3 and requested 0 gives field 3, while
  // requested 2 gives 2.
  int64_t field = requested == 0 ? shape.newest : requested;
  // minApi is indexed by the requested version, including index 0. Only rows with apiTested set
  // are gated this way.
  if (shape.apiTested && shape.minApi[requested] > drv.version) return {-1, 6, field, 4};
  uint32_t caps = PreconditionCaps(id);
  if (caps != 0) {
    // Caps answering either 0 or -1 counts as not offered; any other answer lets the get go on.
    int32_t offered = drv.Caps(caps);
    if (offered == 0 || offered == -1) return {-1, 100, field, 4};
  }
  if (id == STATUS_PAGESEPARATION) return {-1, 100, field, 4};  // the driver ini grants no function bit 512
  // GetOne compares only the answer of this null-structure result, which is the requested
  // version's size.
  if (!withStructure) return {shape.size[requested], 0, -1, 0};
  // The empty path LayInputs lays makes the settings-file get fail with 10 after the version is
  // stamped.
  if (id == STATUS_SETTINGSFILE) return {-1, 10, field, 4};
  // At versions 0 and 1, a job password length of 8 refuses with 6 and allows the whole structure
  // to be written. Any other length falls through to the normal success.
  if (id == STATUS_JOBTYPE && requested <= 1) {
    int32_t length = drv.Caps(CAPS_JOBPASSWORDLENGTH);
    if (length == 8) return {-1, 6, field, FullSize(id)};
  }
  // Version 0 writes the version-1 fields, so success may touch the larger of the two sizes.
  // Example: size[0] = 0 and size[1] = 32 gives 32 allowed bytes.
  size_t writable = static_cast<size_t>(std::max(shape.size[requested], shape.size[1]));
  return {shape.size[requested], 0, field, writable};
}

// Makes the same get twice, first with a null structure and then into a guarded buffer holding the
// laid inputs. It judges the second call by answer, last error, guards, version field and the
// extent of the changed bytes.
void GetOne(const Drv& drv, uint32_t id, uint32_t requested, Report* report) {
  GetExpect nullExpect = ExpectGet(drv, id, requested, false);
  int32_t nullAnswer = drv.api->getStatus(drv.handle, id, nullptr, requested);
  GetExpect expect = ExpectGet(drv, id, requested, true);
  // Sampled after the null-structure call, so a successful structured get must leave exactly this
  // value.
  int32_t before = drv.LastError();
  GuardedBuffer buffer(FullSize(id));
  LayInputs(drv, id, buffer.data());
  // The snapshot is taken after the inputs are laid, so only bytes the get itself changes count as
  // written.
  std::vector<uint8_t> laid = buffer.Bytes();
  int32_t answer = drv.api->getStatus(drv.handle, id, buffer.data(), requested);
  Faults faults;
  faults.Equal(nullAnswer, nullExpect.answer, "null-structure answer");
  faults.Equal(answer, expect.answer, "answer");
  // A get that succeeds puts the last error back as it was.
  if (answer == -1) {
    drv.ExpectLastError(&faults, expect.lastError);
  } else {
    faults.Equal(drv.LastError(), before, "last error");
  }
  faults.Expect(buffer.GuardsIntact(), "guard bytes overwritten");
  std::vector<uint8_t> after = buffer.Bytes();
  // lastChanged ends as one past the highest differing byte. Example: a change only at byte 31
  // gives 32, which must not exceed expect.writable.
  size_t lastChanged = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] != laid[i]) lastChanged = i + 1;
  }
  if (expect.versionField < 0) {
    // A versionField of -1 means not one byte may differ from the laid snapshot.
    faults.Expect(lastChanged == 0, "the structure was written");
  } else {
    // The version stamp is the word at byte 0.
    faults.Equal(U32At(after.data(), 0), expect.versionField, "version field");
    if (lastChanged > expect.writable)
      faults.list.push_back(Str(static_cast<long long>(lastChanged)) + " bytes written, " +
                            Str(static_cast<long long>(expect.writable)) + " allowed");
  }
  // The report shows the null-structure answer and the buffered answer side by side, plus the
  // last-error text.
  report->Case("TPLXDrvGetStatus(h, " + StatusName(id) + ", null / buf[" + Str(static_cast<long long>(FullSize(id))) +
                   "], " + Str(requested) + ")",
               Str(nullAnswer) + " / " + Str(answer) + drv.LastErrorText(), faults.list);
}

// A get with a laid-out structure and its expected answer and last error.
struct GetInputRow {
  // The text shown inside braces on the report line.
  const char* shown;
  uint32_t id;
  uint32_t version;
  int minApi;  // the row applies from this interface version
  // Writes the row's inputs into the guarded structure before the get.
  void (*lay)(uint8_t* record);
  // Every row here expects -1 together with the listed last error.
  int32_t answer;
  int32_t lastError;
};

void RunInputRows(const Drv& drv, Report* report) {
  // Each row lays bad inputs that the get must refuse. Apart from the version field, the structure
  // must come back as laid.
  const GetInputRow rows[] = {
      {"a settings-file path of 260 bytes without NUL", STATUS_SETTINGSFILE, 1, 1,
       [](uint8_t* r) { std::memset(r + 4, 'A', 260); }, -1, 10},
      {"a relative settings-file path", STATUS_SETTINGSFILE, 1, 1,
       [](uint8_t* r) { std::memcpy(r + 4, "settings.ini", 13); }, -1, 10},
      {"a tray the printer does not have", STATUS_TRAYINFO, 1, 13, [](uint8_t* r) { PutU32(r, 4, 0xA5A5A5A5u); }, -1,
       7},
      {"chapter 100000", STATUS_CHAPTER, 2, 15, [](uint8_t* r) { PutU32(r, 16, 100000); }, -1, 7},
      {"sub-command 247", STATUS_COMMAND, 1, 12, [](uint8_t* r) { PutU32(r, 4, 247); }, -1, 13},
      {"sub-command 248, value 1 (an address in the structure)", STATUS_COMMAND, 1, 12,
       [](uint8_t* r) {
         // Lays sub-command 248 at byte 4, value 1 at byte 24 and a non-zero word at byte 28, the
         // layout the row text calls an address in the structure.
         PutU32(r, 4, 248);
         PutU32(r, 24, 1);
         PutU32(r, 28, 0x12345678u);
       },
       -1, 7},
      {"sub-command 248, value 2", STATUS_COMMAND, 1, 12,
       [](uint8_t* r) {
         // Same sub-command with value 2 and nothing at byte 28.
         PutU32(r, 4, 248);
         PutU32(r, 24, 2);
       },
       -1, 7},
  };
  for (const GetInputRow& row : rows) {
    // A row is skipped when its id is not enabled at this interface version, or when the interface
    // is older than the row's minApi.
    if (!IsStatusEnabled(row.id, drv.version) || drv.version < row.minApi) continue;
    GuardedBuffer buffer(FullSize(row.id));
    // The lay function writes into the buffer; laid snapshots the result for the comparison below.
    row.lay(buffer.data());
    std::vector<uint8_t> laid = buffer.Bytes();
    int32_t answer = drv.api->getStatus(drv.handle, row.id, buffer.data(), row.version);
    Faults faults;
    faults.Equal(answer, row.answer, "answer");
    drv.ExpectLastError(&faults, row.lastError);
    faults.Expect(buffer.GuardsIntact(), "guard bytes overwritten");
    std::vector<uint8_t> after = buffer.Bytes();
    // Bytes 0 to 3 may take the version stamp; every byte after them must equal the snapshot.
    faults.Expect(std::equal(after.begin() + 4, after.end(), laid.begin() + 4), "fields past the version written");
    report->Case("TPLXDrvGetStatus(h, " + StatusName(row.id) + " {" + row.shown + "}, buf[" +
                     Str(static_cast<long long>(FullSize(row.id))) + "], " + Str(row.version) + ")",
                 Str(answer) + drv.LastErrorText(), faults.list);
  }
  // The job type never hands out passwords: their fields stay cleared and
  // their validity bits unset.
  if (IsStatusEnabled(STATUS_JOBTYPE, drv.version)) {
    // Chooses the newest job-type version this interface may ask for: 3 from 14 on, 2 from 10 on,
    // else 1. Example: interface 12 gives 2.
    uint32_t version = drv.version >= 14 ? 3 : drv.version >= 10 ? 2 : 1;
    GuardedBuffer buffer(FullSize(STATUS_JOBTYPE));
    // Nothing is laid first, so the get starts from the buffer as GuardedBuffer built it.
    int32_t answer = drv.api->getStatus(drv.handle, STATUS_JOBTYPE, buffer.data(), version);
    Faults faults;
    faults.Equal(answer, ShapeOf(STATUS_JOBTYPE).size[version], "answer");
    // The flags word at byte 8 holds the validity bits; the mask on the next line is the set this
    // case treats as password bits.
    uint32_t flags = U32At(buffer.data(), 8);
    faults.Expect((flags & 0x2986u) == 0, "a password validity bit is set");
    const struct {
      size_t offset, bytes;
      uint32_t fromVersion;
    } passwords[] = {{21, 5, 1}, {26, 5, 1}, {390, 9, 2}, {399, 9, 2}, {442, 9, 3}, {468, 9, 3}};
    for (const auto& field : passwords) {
      if (field.fromVersion > version) continue;
      // One non-zero byte reports the field, and break keeps it to a single fault per field.
      for (size_t i = 0; i < field.bytes; ++i) {
        if (buffer.data()[field.offset + i] != 0) {
          faults.list.push_back("password field at " + Str(static_cast<long long>(field.offset)) + " not cleared");
          break;
        }
      }
    }
    // Check is given the requested version's size as the extent the get may fill.
    buffer.Check(&faults, static_cast<size_t>(ShapeOf(STATUS_JOBTYPE).size[version]));
    report->Case(
        "TPLXDrvGetStatus(h, STATUS_JOBTYPE, buf[484], " + Str(version) + ") [passwords withheld]",
        Str(answer) + ", flags 0x" +
            [&] {
              // 16 bytes hold the at most 8 hex digits of a 32-bit value plus the terminator.
              char hex[16];
              std::snprintf(hex, sizeof hex, "%X", flags);
              return std::string(hex);
            }(),
        faults.list);
  }
}

// A set and what it must leave behind.
enum class BitmapAfter { Untouched, Zeroed, Any };

// Captured right after the call, before any other API call can move the last error.
struct SetOutcome {
  int32_t answer;
  int32_t lastError;
  std::vector<uint8_t> bitmap;
  bool guardsIntact;
};

SetOutcome Set(const Drv& drv, uint32_t id, const void* record, int32_t mode, bool withBitmap = true) {
  // The bitmap is pre-filled with 0xFF. A byte left at 0xFF was not written, and a 0 was cleared.
  // Its length follows BitmapBytes for the interface version.
  GuardedBuffer bitmap(BitmapBytes(drv.version), 0xFF);
  // withBitmap false passes null. The guarded bitmap is still built, so its bytes must all stay
  // 0xFF.
  int32_t answer = drv.api->setStatus(drv.handle, id, record, withBitmap ? bitmap.data() : nullptr, mode);
  return {answer, drv.LastError(), bitmap.Bytes(), bitmap.GuardsIntact()};
}

// BitmapAfter::Any checks only the guard bytes; Untouched and Zeroed also demand every byte be
// 0xFF or 0.
void CheckBitmap(Faults* faults, const SetOutcome& outcome, BitmapAfter expected) {
  faults->Expect(outcome.guardsIntact, "bitmap guard bytes overwritten");
  if (expected == BitmapAfter::Untouched)
    faults->Expect(std::all_of(outcome.bitmap.begin(), outcome.bitmap.end(), [](uint8_t b) { return b == 0xFF; }),
                   "bitmap written");
  if (expected == BitmapAfter::Zeroed)
    faults->Expect(std::all_of(outcome.bitmap.begin(), outcome.bitmap.end(), [](uint8_t b) { return b == 0; }),
                   "bitmap not cleared");
}

// Builds a record with the version, the first of six value words set to value, the remaining words
// zero and the trailing field zero.
StatusValueRecord Value(uint32_t version, uint32_t value) { return {version, {value, 0, 0, 0, 0, 0}, 0}; }

// Reads version 1 into a zeroed 64-byte record and returns the word at byte 4. The answer is not
// checked, so a refused get yields 0.
uint32_t GetValue(const Drv& drv, uint32_t id) {
  uint8_t record[64] = {};
  drv.api->getStatus(drv.handle, id, record, 1);
  return U32At(record, 4);
}

// The first key of an ini text whose value differs in `after` (missing
// included), as "[section] key"; "" when every key kept its value. A
// rollback may write the unchanged values of keys not yet in the file.
std::string ChangedIniKey(const std::string& before, const std::string& after) {
  // Splits on LF and drops a trailing CR. The latest header line, brackets included, is kept as
  // the section, and each name=value line is keyed as "<section> <name>". Lines before any header
  // get an empty section. Example: "[P]\r\nA=1" gives key "[P] A" with value "1".
  auto parse = [](const std::string& text) {
    std::vector<std::pair<std::string, std::string>> keys;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') {
        section = line;
      } else if (size_t equals = line.find('='); equals != std::string::npos) {
        keys.push_back({section + " " + line.substr(0, equals), line.substr(equals + 1)});
      }
      // When no LF is left, end is text.size() and start moves past it, ending the loop.
      start = end + 1;
    }
    return keys;
  };
  // Only keys of the old text are walked, so a key added afterwards is no change. Duplicate keys
  // match the first entry of the new text.
  auto now = parse(after);
  for (const auto& old : parse(before)) {
    auto found = std::find_if(now.begin(), now.end(), [&](const auto& entry) { return entry.first == old.first; });
    // A key that is gone, or whose value differs, is reported by its "[section] key" form.
    if (found == now.end() || found->second != old.second) return old.first;
  }
  return "";
}

// Each row snapshots the DEVMODE and the ini text, makes one set, and checks answer, last error,
// bitmap state and that both snapshots still hold.
void RefusedSetCases(const Drv& drv, Report* report) {
  report->Group("TPLXDrv refused status sets",
                "A set that fails answers -1 with a last error and leaves the settings as they were: the "
                "handle's flag-4 DEVMODE is byte for byte the same afterwards and every key of the printer's "
                "settings ini keeps its value. "
                "A refusal found before anything is copied (no row, no set handler, no structure, an id the "
                "version does not enable) leaves the changed-item bitmap alone; a refusal after that clears it "
                "(32 bytes below version 6, else 64, and not a byte more). A structure newer than the row's "
                "answers the row's version: in mode 2 nothing is set.");
  // Uses the two-call size protocol: a null buffer of length 0 reports the needed length, and the
  // path is kept only when the second call answers 0. Otherwise iniPath stays empty and both ini
  // texts compare as empty.
  std::string iniPath;
  {
    int needed = 0;
    drv.api->excGetIniFileName(kPrinter, 0, nullptr, &needed);
    std::vector<char> path(static_cast<size_t>(needed > 0 ? needed : 1));
    if (needed > 0 && drv.api->excGetIniFileName(kPrinter, needed, path.data(), &needed) == 0) iniPath = path.data();
  }
  // 77 is a value the orientation item lacks, version 2 is newer than the row, and {1, 0} serves
  // rows where the id rather than the value is refused.
  StatusValueRecord bad = Value(1, 77);
  StatusValueRecord newer = Value(2, 2);
  StatusValueRecord plain = Value(1, 0);
  struct Row {
    std::string shown;
    uint32_t id;
    const void* record;
    int32_t mode;
    int32_t answer;
    int32_t lastError;
    BitmapAfter bitmap;
  };
  // A lastError of -2 in a row means the last error must be what it was before the set.
  std::vector<Row> rows = {
      {"{1, 77} [a value the item does not have]", STATUS_ORIENTATION, &bad, 0, -1, 7, BitmapAfter::Zeroed},
      {"null structure", STATUS_ORIENTATION, nullptr, 0, -1, 5, BitmapAfter::Untouched},
      {"{2, 2} [newer than the row], mode 2", STATUS_ORIENTATION, &newer, 2, 1, -2, BitmapAfter::Untouched},
      {"{1, 0} [a row without set handler]", 36, &plain, 0, -1, 100, BitmapAfter::Untouched},
      {"{1, 0} [never enabled]", 37, &plain, 0, -1, 2, BitmapAfter::Untouched},
  };
  IdLimits limits = StatusLimits(drv.version);
  // Below 79 rows, the id one past the limit is tested. 37 and 44 are stepped over because they
  // are the never-enabled ids; example: a limit of 43 tests 45.
  if (limits.basic < 79) {
    // Enabled by the declared version 19, but past this version's rows.
    uint32_t past = limits.basic + 1 == 37 ? 38 : limits.basic + 1 == 44 ? 45 : limits.basic + 1;
    rows.push_back({"{1, 0} [past this version's limit]", past, &plain, 0, -1, 100, BitmapAfter::Untouched});
  }
  // Read-only ids are tested only when this interface version enables them.
  for (uint32_t getOnly : {uint32_t{STATUS_AUTHSTATE}, uint32_t{STATUS_TRAYINFO}, uint32_t{STATUS_REDUCEFONT}}) {
    if (IsStatusEnabled(getOnly, drv.version))
      rows.push_back({"{1, 0} [read only]", getOnly, &plain, 0, -1, 100, BitmapAfter::Untouched});
  }
  // Colour and resolution settings are refused while a model with user
  // macros is not set to user-macro printing 160.
  int32_t userMacro = drv.Caps(CAPS_USERMACRO);
  // Caps answering 0 or -1 means the model has no user macros and the rule does not apply.
  if (userMacro != 0 && userMacro != -1) {
    uint8_t macro[64] = {};
    drv.api->getStatus(drv.handle, STATUS_USERMACRO, macro, 1);
    // The brightness row is added only when the word at 28 is not 1 or the word at 12 is not 160.
    if (!(U32At(macro, 28) == 1 && U32At(macro, 12) == 160)) {
      rows.push_back({"{its own value} [user-macro printing not 160]", STATUS_BRIGHTNESS, nullptr, 0, -1, 1000,
                      BitmapAfter::Zeroed});
    }
  }
  // Brightness is read once before the loop and given to its row, so the set asks for the value
  // already in force and only the user-macro rule can refuse it.
  std::vector<uint8_t> brightness(64, 0);
  drv.api->getStatus(drv.handle, STATUS_BRIGHTNESS, brightness.data(), 1);
  for (Row& row : rows) {
    if (row.id == STATUS_BRIGHTNESS && row.lastError == 1000) row.record = brightness.data();
    // Sampled before the snapshots, for the rows marked -2.
    int32_t before = drv.LastError();
    std::vector<uint8_t> devmode = drv.CurrentDevmode();
    std::string ini = iniPath.empty() ? "" : ReadWorldFile(iniPath);
    SetOutcome outcome = Set(drv, row.id, row.record, row.mode);
    Faults faults;
    faults.Equal(outcome.answer, row.answer, "answer");
    // Below interface 9 the last error is expected to read -1. Otherwise -2 resolves to the
    // earlier value; example: the mode-2 row answers 1 and leaves that value as it was.
    faults.Equal(outcome.lastError, drv.version < 9 ? -1 : row.lastError == -2 ? before : row.lastError, "last error");
    CheckBitmap(&faults, outcome, row.bitmap);
    faults.Expect(drv.CurrentDevmode() == devmode, "the flag-4 DEVMODE changed");
    // The after-text is read again only when a path is known, so with no path both sides are
    // empty.
    std::string changedKey = ChangedIniKey(ini, iniPath.empty() ? "" : ReadWorldFile(iniPath));
    faults.Expect(changedKey.empty(), "the settings ini changed " + changedKey);
    report->Case("TPLXDrvSetStatus(h, " + StatusName(row.id) + ", " + row.shown + ", bitmap[" +
                     Str(static_cast<long long>(BitmapBytes(drv.version))) + "], " + Str(row.mode) + ")",
                 Str(outcome.answer) + ", last error " + Str(outcome.lastError), faults.list);
  }
}

// Each row sets one value and reads it back through the get and through the DEVMODE. The two ids
// are then restored to what they held at the start.
void RoundTripCases(const Drv& drv, Report* report) {
  report->Group(
      "TPLXDrv status set, then get",
      "A set that is taken answers 0 (or the row's version for a newer structure in mode 0 or 1); "
      "the get and the flag-4 DEVMODE read back what was set. The bitmap gets the bits of the other status ids whose "
      "settings moved with it, and the id's own bit only when the driver had to take another value "
      "than the one asked for.");
  // Saved so both values can be set back at the end.
  uint32_t orientation = GetValue(drv, STATUS_ORIENTATION);
  uint32_t copies = GetValue(drv, STATUS_COPIES);
  const struct {
    const char* shown;
    uint32_t id;
    uint32_t structVersion;
    uint32_t value;
    int32_t mode;
    bool bitmap;
    // 1 on the newer-structure row, the row's version, rather than 0.
    int32_t answer;
  } rows[] = {
      {"{1, 2} landscape", STATUS_ORIENTATION, 1, 2, 0, true, 0},
      {"{1, 1} portrait, mode 1", STATUS_ORIENTATION, 1, 1, 1, true, 0},
      {"{2, 2} [newer than the row], mode 0", STATUS_ORIENTATION, 2, 2, 0, true, 1},
      {"{1, 1}, null bitmap", STATUS_ORIENTATION, 1, 1, 0, false, 0},
      {"{1, 2, junk in every other field}", STATUS_ORIENTATION, 1, 2, 0, true, 0},
      {"{1, 5}", STATUS_COPIES, 1, 5, 0, true, 0},
      {"{1, 1}", STATUS_COPIES, 1, 1, 0, true, 0},
  };
  for (const auto& row : rows) {
    StatusValueRecord record = Value(row.structVersion, row.value);
    // The junk row overwrites every value word differing from the asked value, and the function
    // switch, with a fill pattern. The set must still take only the asked value.
    if (std::strstr(row.shown, "junk") != nullptr) {
      for (uint32_t& field : record.value) field = field == row.value ? field : 0xA5A5A5A5u;
      record.functionSwitch = 0xA5A5A5A5u;
    }
    SetOutcome outcome = Set(drv, row.id, &record, row.mode, row.bitmap);
    uint32_t after = GetValue(drv, row.id);
    Faults faults;
    faults.Equal(outcome.answer, row.answer, "answer");
    faults.Equal(after, row.value, "value read back");
    // The DEVMODE shows it too: dmOrientation at 76, dmCopies at 86.
    std::vector<uint8_t> devmode = drv.CurrentDevmode();
    size_t field = row.id == STATUS_ORIENTATION ? 76 : 86;
    int16_t shown = 0;
    // A DEVMODE too short for the field leaves shown at 0, so the compare fails rather than
    // reading past the end.
    if (devmode.size() >= field + 2) std::memcpy(&shown, devmode.data() + field, 2);
    faults.Equal(shown, row.value, row.id == STATUS_ORIENTATION ? "dmOrientation" : "dmCopies");
    if (row.bitmap) {
      faults.Expect(outcome.guardsIntact, "bitmap guard bytes overwritten");
      // The id's own bit tells of a substituted value; these are taken as
      // asked.
      bool bit = (outcome.bitmap[(row.id - 1) / 8] & (0x80u >> ((row.id - 1) % 8))) != 0;
      faults.Expect(!bit, "its own bit is set");
    } else {
      // With a null bitmap passed, the buffer kept on the side must still be all 0xFF.
      faults.Expect(std::all_of(outcome.bitmap.begin(), outcome.bitmap.end(), [](uint8_t b) { return b == 0xFF; }),
                    "a bitmap was written");
    }
    report->Case("TPLXDrvSetStatus(h, " + StatusName(row.id) + ", " + row.shown + "); TPLXDrvGetStatus(h, " +
                     StatusName(row.id) + ", buf[32], 1)",
                 Str(outcome.answer) + "; value " + Str(after), faults.list);
  }
  // The restoring sets use a null bitmap, and their answers are not checked.
  StatusValueRecord back = Value(1, orientation);
  drv.api->setStatus(drv.handle, STATUS_ORIENTATION, &back, nullptr, 0);
  back = Value(1, copies);
  drv.api->setStatus(drv.handle, STATUS_COPIES, &back, nullptr, 0);
}

// What setting back the structure just read gives on the sample printer,
// by id: the answer and, from interface version 9 on, the last error.
struct SweepExpectation {
  // Expected return of the set-back: 0 taken, -1 refused.
  uint32_t id;
  int32_t answer;
  // Compared only for refusals, and only from interface version 9 on.
  int32_t lastError;
};

// An enabled id missing from this table makes the sweep report a fault for it.
const SweepExpectation kSweepExpectations[] = {
    // taken: the sample offers the item and its rules let the value stand.
    {STATUS_PAPERSOURCE, 0, 0}, {STATUS_MEDIATYPE, 0, 0}, {STATUS_ORIENTATION, 0, 0}, {STATUS_PAPERSIZE, 0, 0},
    {STATUS_OUTPUTPAPERSIZE, 0, 0}, {STATUS_COPIES, 0, 0}, {STATUS_JOBTYPE, 0, 0}, {STATUS_SCALE, 0, 0},
    {STATUS_COVER, 0, 0}, {STATUS_MARK, 0, 0}, {STATUS_NUP, 0, 0}, {STATUS_DUPLEX, 0, 0}, {STATUS_WATERMARK, 0, 0},
    {STATUS_WATERMARKSELECT, 0, 0}, {STATUS_SORT, 0, 0}, {STATUS_USERID, 0, 0}, {STATUS_RESOLUTION, 0, 0},
    {STATUS_HEADERFOOTER, 0, 0}, {STATUS_COMMAND, 0, 0}, {STATUS_MANUALTRAYORIENTATION, 0, 0},
    {STATUS_BACKCOVER, 0, 0}, {STATUS_REVERSECOVER, 0, 0}, {STATUS_CHAPTER, 0, 0}, {STATUS_USERMACRO, 0, 0},
    {STATUS_TONERSAVE, 0, 0}, {STATUS_COLORMATCHINGMODE, 0, 0},
    // taken: the basic page's colour list carries dmColor's name key, so the id is offered.
    {STATUS_COLOR, 0, 0},
    // taken: the colour adjustment page's items (-50 to 50, the whole page's while one setting stands for it).
    {STATUS_ADJUSTMODE, 0, 0}, {STATUS_BRIGHTNESS, 0, 0}, {STATUS_CONTRAST, 0, 0}, {STATUS_SATURATION, 0, 0},
    {STATUS_COLORBALANCE, 0, 0},
    // not offered: the sample's description does not offer the id's item.
    {STATUS_PLANEUSE, -1, 2}, {STATUS_COLORREVISION, -1, 2}, {STATUS_EMFSPOOL, -1, 2}, {STATUS_FOLD, -1, 2},
    {STATUS_FOLDING, -1, 2},
    // refused: the sample's rules disable the id's item (its gate is closed) or refuse the value.
    {STATUS_OUTPUTTRAY, -1, 7}, {STATUS_SHIFT, -1, 7}, {STATUS_STAPLE, -1, 7}, {STATUS_PUNCH, -1, 7},
    {STATUS_OUTPUTDIRECTION, -1, 7}, {STATUS_OUTPUTORDERLY, -1, 7}, {STATUS_WHITEPAPER, -1, 7},
    {STATUS_EMULATION, -1, 7}, {STATUS_EXTPRINTAREA, -1, 7}, {STATUS_PAPERROTATION, -1, 7},
    {STATUS_ACTIONMERGE, -1, 7}, {STATUS_ACTIONPROOF, -1, 7}, {STATUS_ACTIONSECURITY, -1, 7},
    {STATUS_ACTIONSTORED, -1, 7}, {STATUS_ACTIONOVERLAY, -1, 7},
    {STATUS_COLORMODE, -1, 7}, {STATUS_IMAGEPRINT, -1, 7}, {STATUS_AUTHENTICATION, -1, 7},
    {STATUS_AUTHMODE, -1, 7}, {STATUS_LOADSHARE, -1, 7}, {STATUS_INSERTMEDIATYPE, -1, 7}, {STATUS_EDGECORNER, -1, 7},
    {STATUS_MARGINOVERLAP, -1, 7}, {STATUS_CROPS, -1, 7}, {STATUS_CREEPMARGIN, -1, 7}, {STATUS_PAPERFACE, -1, 7},
    {STATUS_NEARSTANDARD, -1, 7}, {STATUS_ACTIONPAUSE, -1, 7}, {STATUS_ACTIONSAVE, -1, 7},
    {STATUS_ACTIONPRINTANDSAVE, -1, 7}, {STATUS_ADJUSTOBJECT, -1, 7}, {STATUS_A4FIT, -1, 7},
    // paper conflict: the index rotation does not fit the sample's paper.
    {STATUS_INDEXROTATION, -1, 15},
    // no set handler: the id is read-only.
    {STATUS_TRAYINFO, -1, 100}, {STATUS_REDUCEFONT, -1, 100},
};

// Linear search returning the first match, or nullptr when the id is not listed.
const SweepExpectation* FindSweepExpectation(uint32_t id) {
  for (const SweepExpectation& e : kSweepExpectations) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

void SweepCases(const Drv& drv, Report* report) {
  report->Group("TPLXDrv every status id: setting what was read",
                "Each enabled id is read at its newest structure version and that structure is set back. On the "
                "sample printer each id has its one outcome: taken (0), the id reading back the same; or refused "
                "(-1) with its last error (2 not offered, 7 its item disabled by the sample's rules, 15 paper "
                "conflict, 100 no set handler) and the flag-4 DEVMODE unchanged.");
  // Covers every id this interface version enables, whatever its table group.
  for (uint32_t id : EnabledStatusIds(drv.version)) {
    StatusShape shape = ShapeOf(id);
    size_t size = FullSize(id);
    std::vector<uint8_t> record(size, 0);
    // Inputs are laid so ids needing a selector can be read. An answer of 0 or -1 skips the id
    // with no case reported.
    LayInputs(drv, id, record.data());
    int32_t read = drv.api->getStatus(drv.handle, id, record.data(), shape.newest);
    if (read <= 0) continue;
    std::vector<uint8_t> devmode = drv.CurrentDevmode();
    // Mode 0 with a guarded bitmap; the record is exactly what the get filled.
    SetOutcome outcome = Set(drv, id, record.data(), 0);
    Faults faults;
    faults.Expect(outcome.guardsIntact, "bitmap guard bytes overwritten");
    const SweepExpectation* expected = FindSweepExpectation(id);
    faults.Expect(expected != nullptr, "no outcome is stated for this id");
    if (expected != nullptr) {
      faults.Equal(outcome.answer, expected->answer, "answer");
      // The last error is judged only from interface 9 on and only when a refusal is expected.
      if (drv.version >= 9 && expected->answer == -1) faults.Equal(outcome.lastError, expected->lastError, "last error");
    }
    // A taken set is checked by a fresh get at the same version. Its answer and its first read
    // bytes must match the first read.
    if (outcome.answer == 0) {
      std::vector<uint8_t> again(size, 0);
      LayInputs(drv, id, again.data());
      int32_t reread = drv.api->getStatus(drv.handle, id, again.data(), shape.newest);
      faults.Equal(reread, read, "second get");
      faults.Expect(std::equal(record.begin(), record.begin() + read, again.begin()), "reads back differently");
    } else {
      faults.Expect(drv.CurrentDevmode() == devmode, "the flag-4 DEVMODE changed");
      // Refusals before the snapshots (2, 100) leave the bitmap alone; the
      // code is unknown below version 9.
      bool early = drv.version < 9 || outcome.lastError == 100 || outcome.lastError == 2;
      CheckBitmap(&faults, outcome, early ? BitmapAfter::Any : BitmapAfter::Zeroed);
    }
    report->Case("TPLXDrvGetStatus(h, " + StatusName(id) + ", buf, " + Str(shape.newest) + ") -> " + Str(read) +
                     "; TPLXDrvSetStatus(h, " + StatusName(id) + ", that, bitmap, 0)",
                 Str(outcome.answer) + (outcome.answer == -1 ? ", last error " + Str(outcome.lastError) : ""),
                 faults.list);
  }
}

// The settings ini with `key`=`value` in the printer's section.
std::string WithPrinterKey(std::string ini, const std::string& key, const std::string& value) {
  // Works on a copy of the text. With no section header, a new section holding only the key is
  // appended.
  const std::string section = std::string("[") + kPrinter + "]";
  size_t at = ini.find(section);
  if (at == std::string::npos) return ini + "\r\n" + section + "\r\n" + key + "=" + value + "\r\n";
  // The section ends just after the LF before the next line starting with '[', or at the end of
  // the text.
  size_t next = ini.find("\n[", at);
  size_t end = next == std::string::npos ? ini.size() : next + 1;
  // The key must start a line, since it is searched after a LF. found < end keeps a match in a
  // later section from counting.
  size_t found = ini.find("\n" + key + "=", at);
  if (found != std::string::npos && found < end) {
    // found + 1 skips that LF. substr from lineEnd keeps the line's old CR/LF, so only the value
    // is replaced. Example: "Count=3\r\n" with 20 becomes "Count=20\r\n".
    size_t lineEnd = ini.find_first_of("\r\n", found + 1);
    return ini.substr(0, found + 1) + key + "=" + value +
           ini.substr(lineEnd == std::string::npos ? ini.size() : lineEnd);
  }
  // With the key absent, it is inserted on its own line right after the header.
  size_t afterHeader = ini.find('\n', at);
  afterHeader = afterHeader == std::string::npos ? ini.size() : afterHeader + 1;
  return ini.substr(0, afterHeader) + key + "=" + value + "\r\n" + ini.substr(afterHeader);
}

void ChapterCountCases(const Drv& drv, Report* report) {
  if (!IsStatusEnabled(STATUS_CHAPTER, drv.version)) return;
  report->Group("TPLXDrv chapter counts past the chapter table",
                "The number of chapters comes from the user's settings file and can exceed the chapters the "
                "driver keeps for a handle; every walk over them stops at the end of what is kept. A handle "
                "opened on a file that counts 1000 chapters sets, refuses and reads as any other, and reads "
                "the count held to the 999 chapters a chapter table holds at most.");
  char path[300] = {};
  int needed = 0;
  // Any non-zero answer from the ini-name call ends the group with no cases.
  if (drv.api->excGetIniFileName(kPrinter, sizeof path, path, &needed) != 0) return;
  WriteWorldFile(path, WithPrinterKey(ReadWorldFile(path), "wdmChapterNum", "1000"));
  // The second handle is opened after the count is written. The world's own handle stays open
  // alongside it.
  Drv other{drv.api, drv.api->enable(kPrinter), drv.version};
  report->Case("TPLXDrvEnable(\"Sample Printer\") [wdmChapterNum=1000 in the settings ini]",
               other.handle != 0 ? "h3" : "0",
               other.handle != 0 ? std::vector<std::string>{} : std::vector<std::string>{"no handle"});
  if (other.handle == 0) return;
  GuardedBuffer chapter(FullSize(STATUS_CHAPTER));
  PutU32(chapter.data(), 16, 0);
  // The version-2 chapter get answers 40 bytes. The count word at byte 12 must read 999, not the
  // 1000 in the file.
  int32_t answer = other.api->getStatus(other.handle, STATUS_CHAPTER, chapter.data(), 2);
  Faults read;
  read.Equal(answer, 40, "answer");
  read.Equal(U32At(chapter.data(), 12), 999, "chapter count");
  chapter.Check(&read, 40);
  report->Case("TPLXDrvGetStatus(h3, STATUS_CHAPTER {chapter 0}, buf[40], 2)",
               Str(answer) + ", count " + Str(U32At(chapter.data(), 12)), read.list);
  StatusValueRecord landscape = Value(1, 2);
  // The bitmap contents are not judged here, only its guards, since the set may mark related ids.
  SetOutcome taken = Set(other, STATUS_ORIENTATION, &landscape, 0);
  Faults set;
  set.Equal(taken.answer, 0, "answer");
  set.Equal(GetValue(other, STATUS_ORIENTATION), 2, "value read back");
  CheckBitmap(&set, taken, BitmapAfter::Any);
  report->Case("TPLXDrvSetStatus(h3, STATUS_ORIENTATION, {1, 2}, bitmap[64], 0)", Str(taken.answer), set.list);
  // Snapshot taken after the landscape set, so the refused set must leave landscape in place.
  std::vector<uint8_t> devmode = other.CurrentDevmode();
  StatusValueRecord bad = Value(1, 77);
  SetOutcome refused = Set(other, STATUS_ORIENTATION, &bad, 0);
  Faults back;
  back.Equal(refused.answer, -1, "answer");
  back.Equal(refused.lastError, 7, "last error");
  CheckBitmap(&back, refused, BitmapAfter::Zeroed);
  back.Expect(other.CurrentDevmode() == devmode, "the flag-4 DEVMODE changed");
  report->Case("TPLXDrvSetStatus(h3, STATUS_ORIENTATION, {1, 77}, bitmap[64], 0)",
               Str(refused.answer) + ", last error " + Str(refused.lastError), back.list);
  // Portrait is set back with a null bitmap, unchecked, and then only the second handle is
  // disabled.
  StatusValueRecord portrait = Value(1, 1);
  other.api->setStatus(other.handle, STATUS_ORIENTATION, &portrait, nullptr, 0);
  other.api->disable(other.handle);
}

// A job-type record of the newest version with texts at their offsets.
std::vector<uint8_t> JobRecord(uint32_t type, uint32_t flags,
                               std::initializer_list<std::pair<size_t, const char*>> texts) {
  // Fixes the version at 3, with type at byte 4 and flags at byte 8.
  std::vector<uint8_t> record(sizeof(StatusJobTypeRecord), 0);
  PutU32(record.data(), 0, 3);
  PutU32(record.data(), 4, type);
  PutU32(record.data(), 8, flags);
  // Each text is copied without its terminator into the zeroed record, so it ends at the next zero
  // byte unless it fills its field.
  for (const auto& [offset, text] : texts) std::memcpy(record.data() + offset, text, std::strlen(text));
  return record;
}

std::string TextAt(const std::vector<uint8_t>& record, size_t offset) {
  // Reads up to the first zero byte, relying on the records being zero-filled.
  return std::string(reinterpret_cast<const char*>(record.data() + offset));
}

void TextAndPresetSetCases(const Drv& drv, Report* report) {
  // Below interface 14 none of these cases run.
  if (drv.version < 14) return;
  report->Group("TPLXDrv status sets of texts, custom sizes and presets",
                "Texts a set hands over end up in PJL lines and in the settings ini, so a byte below 0x20 or 0x7F "
                "in any of them refuses the set with last error 11. The job type never hands passwords back: "
                "after a set that gave one, the get leaves the password fields empty and their validity bits "
                "unset. A custom paper size must lie inside the model's custom extents (CAPS_MAXEXTENTLONG, "
                "CAPS_MINEXTENTLONG); one whose length is below its width is stored turned. A custom-settings "
                "number above 16 is refused with last error 7, whatever the count the settings ini claims.");
  char path[300] = {};
  int needed = 0;
  std::string iniPath;
  // On failure iniPath stays empty, the preset row is not added, and the ini comparisons see empty
  // texts.
  if (drv.api->excGetIniFileName(kPrinter, sizeof path, path, &needed) == 0) iniPath = path;

  struct Row {
    std::string shown;
    uint32_t id;
    std::vector<uint8_t> record;
    int32_t answer;
    int32_t lastError;
  };
  // offsetof keeps the offsets tied to the record layout instead of fixed numbers.
  const size_t owner = offsetof(StatusJobTypeRecord, ownerName);
  const size_t document = offsetof(StatusJobTypeRecord, documentName);
  std::vector<Row> refused = {
      {"{3, owner name \"AB\\r\\n@PJL\"}", STATUS_JOBTYPE, JobRecord(3, kJobValidOwnerName, {{owner, "AB\r\n@PJL"}}),
       -1, 11},
      {"{3, document name \"Doc\\x7F\"}", STATUS_JOBTYPE, JobRecord(3, kJobValidDocumentName, {{document, "Doc\x7F"}}),
       -1, 11},
  };
  {
    // Version 1 and sub-command 256, with a track id containing CR LF in text2. The 9 bytes
    // include the terminator.
    std::vector<uint8_t> command(sizeof(StatusCommandRecord), 0);
    PutU32(command.data(), 0, 1);
    PutU32(command.data(), 4, 256);
    std::memcpy(command.data() + offsetof(StatusCommandRecord, text2), "T1\r\n@PJL", 9);
    refused.push_back({"{sub-command 256, track id \"T1\\r\\n@PJL\"}", STATUS_COMMAND, command, -1, 11});
  }
  {
    // A custom width above 32760 lies outside the model's custom extents.
    std::vector<uint8_t> paper(32, 0);
    // Paper 256 with width 40000 at byte 8 and length 2970 at byte 12.
    PutU32(paper.data(), 0, 1);
    PutU32(paper.data(), 4, 256);
    PutU32(paper.data(), 8, 40000);
    PutU32(paper.data(), 12, 2970);
    refused.push_back({"{1, 256, width 40000, length 2970}", STATUS_PAPERSIZE, paper, -1, 7});
  }
  if (!iniPath.empty()) {
    // The ini is made to count 20 settings, so entry 17 is in range by the file's count and only
    // the limit of 16 can refuse it.
    WriteWorldFile(iniPath, WithPrinterKey(ReadWorldFile(iniPath), "Count", "20"));
    std::vector<uint8_t> preset(sizeof(StatusSettingsFileRecord), 0);
    // Version 2, with entry 17 at the entry field's offset.
    PutU32(preset.data(), 0, 2);
    PutU32(preset.data(), offsetof(StatusSettingsFileRecord, entry), 17);
    refused.push_back({"{2, entry 17} [the ini counts 20]", STATUS_PRESET, preset, -1, 7});
  }
  for (const Row& row : refused) {
    std::vector<uint8_t> devmode = drv.CurrentDevmode();
    std::string ini = iniPath.empty() ? "" : ReadWorldFile(iniPath);
    SetOutcome outcome = Set(drv, row.id, row.record.data(), 0);
    Faults faults;
    faults.Equal(outcome.answer, row.answer, "answer");
    faults.Equal(outcome.lastError, row.lastError, "last error");
    // Each row here is refused after the snapshots, so the bitmap must come back all zero.
    CheckBitmap(&faults, outcome, BitmapAfter::Zeroed);
    faults.Expect(drv.CurrentDevmode() == devmode, "the flag-4 DEVMODE changed");
    std::string changedKey = ChangedIniKey(ini, iniPath.empty() ? "" : ReadWorldFile(iniPath));
    faults.Expect(changedKey.empty(), "the settings ini changed " + changedKey);
    report->Case("TPLXDrvSetStatus(h, " + StatusName(row.id) + ", " + row.shown + ", bitmap[64], 0)",
                 Str(outcome.answer) + ", last error " + Str(outcome.lastError), faults.list);
  }

  // Texts that are taken read back; passwords do not.
  const size_t user = offsetof(StatusJobTypeRecord, userId);
  const size_t password = offsetof(StatusJobTypeRecord, jobPassword);
  const struct {
    const char* shown;
    std::vector<uint8_t> record;
    const char* userId;
  } jobs[] = {
      {"{0, user id \"User1\"}", JobRecord(0, kJobValidUserId, {{user, "User1"}}), "User1"},
      {"{1, user id \"User2\", job password \"1234\"}",
       JobRecord(1, kJobValidUserId | kJobValidJobPassword, {{user, "User2"}, {password, "1234"}}), "User2"},
  };
  for (const auto& job : jobs) {
    // Each set is followed by a version-3 get, which must answer 484 bytes.
    SetOutcome outcome = Set(drv, STATUS_JOBTYPE, job.record.data(), 0);
    std::vector<uint8_t> got(sizeof(StatusJobTypeRecord), 0);
    int32_t answer = drv.api->getStatus(drv.handle, STATUS_JOBTYPE, got.data(), 3);
    Faults faults;
    faults.Equal(outcome.answer, 0, "set answer");
    faults.Equal(answer, 484, "get answer");
    faults.Equal(U32At(got.data(), 4), U32At(job.record.data(), 4), "job type");
    faults.Expect(TextAt(got, user) == job.userId, "user id " + Shown(TextAt(got, user)));
    // Both the short and the long job password must read empty, whatever the set handed over.
    faults.Expect(TextAt(got, password).empty() && TextAt(got, offsetof(StatusJobTypeRecord, longJobPassword)).empty(),
                  "a job password is handed out");
    faults.Expect((U32At(got.data(), 8) & (kJobValidJobPassword | kJobValidLongJobPassword)) == 0,
                  "a password validity bit is set");
    report->Case("TPLXDrvSetStatus(h, STATUS_JOBTYPE, " + std::string(job.shown) +
                     ", bitmap[64], 0); TPLXDrvGetStatus(h, STATUS_JOBTYPE, buf[484], 3)",
                 Str(outcome.answer) + "; " + Str(answer) + ", user id " + Shown(TextAt(got, user)), faults.list);
  }
  // A type-0 record with no flags or texts is set back with a null bitmap, and its answer is not
  // checked.
  std::vector<uint8_t> back = JobRecord(0, 0, {});
  drv.api->setStatus(drv.handle, STATUS_JOBTYPE, back.data(), nullptr, 0);

  // A custom size inside the extents, given with the length below the
  // width, is stored turned.
  int32_t largest[2] = {};
  int32_t smallest[2] = {};
  drv.api->getCaps(drv.handle, CAPS_MAXEXTENTLONG, largest);
  drv.api->getCaps(drv.handle, CAPS_MINEXTENTLONG, smallest);
  int32_t paperCount = drv.Caps(CAPS_PAPERS);
  std::vector<uint32_t> papers(paperCount > 0 ? static_cast<size_t>(paperCount) : 1, 0);
  if (paperCount > 0) drv.api->getCaps(drv.handle, CAPS_PAPERS, papers.data());
  // A paper count of 0 or -1 leaves a single 0 entry, so 256 is not found.
  bool offered = std::find(papers.begin(), papers.end(), 256u) != papers.end();
  // The stored, turned size 2100x2970 must lie within both extents. Example: extents 1000x1480 to
  // 3000x4320 admit it.
  bool fits = offered && 2100 >= smallest[0] && 2100 <= largest[0] && 2970 >= smallest[1] && 2970 <= largest[1];
  std::vector<uint8_t> custom(32, 0);
  PutU32(custom.data(), 0, 1);
  PutU32(custom.data(), 4, 256);
  // Width 2970 and length 2100, so the length is below the width and the size should be stored
  // turned.
  PutU32(custom.data(), 8, 2970);
  PutU32(custom.data(), 12, 2100);
  // The paper id at byte 4 is kept so it can be set back at the end.
  uint32_t paperBefore = GetValue(drv, STATUS_PAPERSIZE);
  SetOutcome outcome = Set(drv, STATUS_PAPERSIZE, custom.data(), 0);
  uint8_t got[32] = {};
  drv.api->getStatus(drv.handle, STATUS_PAPERSIZE, got, 1);
  Faults faults;
  // When it fits, the get must show paper 256 with width and length swapped.
  if (fits) {
    faults.Equal(outcome.answer, 0, "answer");
    faults.Equal(U32At(got, 4), 256, "paper");
    faults.Equal(U32At(got, 8), 2100, "width");
    faults.Equal(U32At(got, 12), 2970, "length");
  } else {
    faults.Equal(outcome.answer, -1, "answer (custom paper not offered or outside the extents)");
    faults.Equal(outcome.lastError, 7, "last error");
  }
  report->Case(std::string("TPLXDrvSetStatus(h, STATUS_PAPERSIZE, {1, 256, width 2970, length 2100}); ") +
                   "TPLXDrvGetStatus(h, STATUS_PAPERSIZE, buf[32], 1) [" +
                   (offered ? "" : "CAPS_PAPERS without 256; ") + "extents " + Str(smallest[0]) + "x" +
                   Str(smallest[1]) + " to " + Str(largest[0]) + "x" + Str(largest[1]) + "]",
               Str(outcome.answer) + ", last error " + Str(outcome.lastError) + "; " + Str(U32At(got, 4)) + " " +
                   Str(U32At(got, 8)) + "x" + Str(U32At(got, 12)),
               faults.list);
  // Only the paper id is set back, with a null bitmap and an unchecked answer.
  StatusValueRecord paper = Value(1, paperBefore);
  drv.api->setStatus(drv.handle, STATUS_PAPERSIZE, &paper, nullptr, 0);
}

}  // namespace

// Runs the version sweep of gets, then the no-getter rows and the disabled ids, and finally the
// input rows.
void RunStatusGetCases(const Drv& drv, Report* report) {
  report->Group("TPLXDrv status get at version " + Str(drv.version),
                "TPLXDrvGetStatus(h, id, structure, version) fills the id's structure and answers its size; with a "
                "null structure it answers the size alone. Version 0 answers 0 for the ids with a version table "
                "(7, 8, 10, 14, 16, 19, 47, 67) and the fixed size for the others, writes the version-1 fields "
                "and stamps the newest version; a version above the row's newest answers -1 (last error 6) and "
                "leaves the structure alone; a version the interface version is too low for is -1 with 6. The "
                "version field then holds the version asked for, or the row's newest when 0 or equal was asked. "
                "Ids that depend on a capability answer -1 (100) while it is not offered.");
  for (uint32_t id : EnabledStatusIds(drv.version)) {
    StatusShape shape = ShapeOf(id);
    // Id 36 and ids 258 to 261 have no getter and are tested below instead.
    if (id == 36 || (id >= 258 && id <= 261)) continue;
    // Asks every version from 0 to one past the newest. Example: newest 3 runs 0 to 4, and the
    // last must answer -1 with 6.
    for (uint32_t requested = 0; requested <= shape.newest + 1; ++requested) GetOne(drv, id, requested, report);
  }
  // Rows without a getter, and ids the interface does not enable.
  std::vector<uint32_t> noGetter = {36};
  if (IsStatusEnabled(258, drv.version)) noGetter.insert(noGetter.end(), {258, 259, 260, 261});
  for (uint32_t id : noGetter) {
    drv.api->getStatus(drv.handle, 37, nullptr, 1);  // a known last error first: 2
    GuardedBuffer buffer(32);
    int32_t answer = drv.api->getStatus(drv.handle, id, buffer.data(), 1);
    Faults faults;
    faults.Equal(answer, -1, "answer");
    // Expecting 2 shows the no-getter refusal left the last error as the priming get set it.
    drv.ExpectLastError(&faults, 2);
    // An extent of 0: the refused get may fill nothing.
    buffer.Check(&faults, 0);
    report->Case("TPLXDrvGetStatus(h, " + StatusName(id) + " [no getter], buf[32], 1)",
                 Str(answer) + drv.LastErrorText() + " (as before)", faults.list);
  }
  // Pairs of id and expected last error for ids this interface version does not enable.
  std::vector<std::pair<uint32_t, int32_t>> disabled = {{37, 2}, {44, 2}, {80, 2}, {263, 2}, {270, 2}};
  IdLimits limits = StatusLimits(drv.version);
  if (limits.basic < 79) {
    // Same step-over of 37 and 44 as in the refused sets. Interface version 0 adds no such row.
    uint32_t past = limits.basic + 1 == 37 ? 38 : limits.basic + 1 == 44 ? 45 : limits.basic + 1;
    // Declared 19 enables it, but this version has no row for it.
    if (drv.version > 0) disabled.push_back({past, 100});
  }
  for (const auto& [id, code] : disabled) {
    GuardedBuffer buffer(32);
    int32_t answer = drv.api->getStatus(drv.handle, id, buffer.data(), 1);
    Faults faults;
    faults.Equal(answer, -1, "answer");
    drv.ExpectLastError(&faults, code);
    buffer.Check(&faults, 0);
    report->Case("TPLXDrvGetStatus(h, " + StatusName(id) + " [not at version " + Str(drv.version) + "], buf[32], 1)",
                 Str(answer) + drv.LastErrorText(), faults.list);
  }
  RunInputRows(drv, report);
}

// The groups run in this fixed order, each starting from the settings the earlier ones left.
void RunStatusSetCases(const Drv& drv, Report* report) {
  RefusedSetCases(drv, report);
  RoundTripCases(drv, report);
  SweepCases(drv, report);
  TextAndPresetSetCases(drv, report);
  ChapterCountCases(drv, report);
}

}  // namespace conformance
