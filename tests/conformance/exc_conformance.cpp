// The Exc cases, grouped by export; each row states the call, the buffer it
// is given and what the client must see.
#include "conformance/exc_conformance.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/exc_hostile_texts.h"
#include "exclude/support/tplx_api.h"

namespace conformance {
namespace {

// Builds one job-setting line with a blank on each side of "=" and one before CR LF. For example,
// Line("COPIES", "2") gives "@PJL SET COPIES = 2 \r\n". Expected answers are compared byte for
// byte, so the interface must answer with exactly this spacing.
std::string Line(const std::string& name, const std::string& value) {
  return "@PJL SET " + name + " = " + value + " \r\n";
}
// A text as the interface answers it: with its NUL counted.
std::string Counted(const std::string& text) { return text + std::string(1, '\0'); }
// A list as the interface answers it: NUL-terminated texts and one more NUL.
std::string List(const std::vector<std::string>& texts) {
  // For example, List({"ON", "OFF"}) gives "ON\0OFF\0\0", which is 8 bytes. An empty vector gives
  // a single NUL.
  std::string out;
  for (const std::string& text : texts) out += text + std::string(1, '\0');
  return out + std::string(1, '\0');
}

// The four lines every base must set. It serves as the prefix of each test base and as the state a
// handle is reset to between rows.
const std::string kBase =
    Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME") + Line("TRAY", "ALL");

// How a buffer-filling call is given its buffer.
enum class BufferCase { Null, Negative, OneShort, Exact, Larger };
// A label for the report line. The default branch covers BufferCase::Larger.
const char* BufferWords(BufferCase kind) {
  switch (kind) {
    case BufferCase::Null:
      return "null buffer";
    case BufferCase::Negative:
      return "size -1";
    case BufferCase::OneShort:
      return "one byte short";
    case BufferCase::Exact:
      return "exact size";
    default:
      return "16 bytes larger";
  }
}
// The order matters for a change list: with `takes`, Larger is skipped, so Exact is the last loop
// case and the one that actually consumes the list.
constexpr BufferCase kBufferCases[] = {BufferCase::Null, BufferCase::Negative, BufferCase::OneShort, BufferCase::Exact,
                                       BufferCase::Larger};

// A call of the (size, buffer, needed) form bound to its other arguments.
using SizedCall = std::function<int(int size, char* buffer, int* needed)>;

// Runs a buffer-filling call through the five buffer cases against the
// answer `expected` (its NULs counted; "" for nothing to return): needed is
// always its length; the answer is copied, and 0 returned, only into a
// buffer at least that large; otherwise 1 and nothing written. With
// `takes` the answer is delivered once (a change list): the exact case
// comes last and a repeat then reports needed 0.
void RunBufferCases(Report* report, const std::string& call, const SizedCall& fn, const std::string& expected,
                    bool takes = false) {
  // The length includes every NUL of the answer, so it equals the needed size the interface must
  // report.
  const int length = static_cast<int>(expected.size());
  for (BufferCase kind : kBufferCases) {
    // After the exact case has taken the list, a larger buffer would find nothing pending. The
    // repeat case below covers that state instead.
    if (takes && kind == BufferCase::Larger) continue;
    // With nothing to return, one byte short would mean size -1, already covered by Negative. The
    // room of length - 1 would also wrap to a huge size_t.
    if (length == 0 && kind == BufferCase::OneShort) continue;
    // Null and Negative keep a 16-byte guarded buffer. It is not passed in the Null case, and in
    // the Negative case it must stay unwritten.
    int size = 0;
    size_t room = 16;
    switch (kind) {
      case BufferCase::Null:
        // The null-buffer case passes a size that would fit, so a refusal can only come from the
        // null pointer.
        size = length + 16;
        break;
      case BufferCase::Negative:
        size = -1;
        break;
      case BufferCase::OneShort:
        size = length - 1, room = static_cast<size_t>(length - 1);
        break;
      case BufferCase::Exact:
        size = length, room = static_cast<size_t>(length);
        break;
      case BufferCase::Larger:
        size = length + 16, room = static_cast<size_t>(length + 16);
        break;
    }
    // The buffer gets exactly the room the case claims, so any write beyond the allowed count is
    // caught by Check below.
    GuardedBuffer buffer(room);
    // -7 can never equal a length, so a call that leaves needed unwritten fails the comparison.
    int needed = -7;
    int answer = fn(size, kind == BufferCase::Null ? nullptr : buffer.text(), &needed);
    bool fits = kind == BufferCase::Exact || kind == BufferCase::Larger;
    Faults faults;
    // The expected answer is 0 when the answer fits, or when there is nothing to return. For
    // example, an empty expected answer gives 0 and needed 0 even with a null buffer. Every other
    // case expects 1.
    faults.Equal(answer, fits || length == 0 ? 0 : 1, "answer");
    faults.Equal(needed, length, "needed");
    // Check is given how many bytes the call may write: the whole length when the answer fits,
    // otherwise 0.
    buffer.Check(&faults, fits ? static_cast<size_t>(length) : 0);
    if (fits) {
      faults.Expect(std::string(buffer.text(), static_cast<size_t>(length)) == expected,
                    "bytes " + Shown(std::string(buffer.text(), static_cast<size_t>(length))));
    }
    report->Case(call + "(" + BufferWords(kind) + ")", std::to_string(answer) + ", needed " + std::to_string(needed),
                 faults.list);
  }
  // Only calls that can be repeated freely get this row; for a change list it would consume the
  // list before the repeat check.
  if (!takes) {
    // Without a needed-size pointer the answer is the same.
    GuardedBuffer buffer(static_cast<size_t>(length) + 16);
    // The size is length + 16, so the answer fits: 0 is expected, and exactly length bytes may be
    // written.
    int answer = fn(length + 16, buffer.text(), nullptr);
    Faults faults;
    faults.Equal(answer, 0, "answer");
    buffer.Check(&faults, static_cast<size_t>(length));
    report->Case(call + "(16 bytes larger, null needed pointer)", std::to_string(answer), faults.list);
  }
  // After delivery, the same exact-size request must answer 0 with needed 0 and write nothing.
  // This is skipped when the list was empty, because nothing was delivered.
  if (takes && length > 0) {
    GuardedBuffer buffer(static_cast<size_t>(length));
    int needed = -7;
    int answer = fn(length, buffer.text(), &needed);
    Faults faults;
    faults.Equal(answer, 0, "answer");
    faults.Equal(needed, 0, "needed");
    buffer.Check(&faults, 0);
    report->Case(call + "(again, once delivered)", std::to_string(answer) + ", needed " + std::to_string(needed),
                 faults.list);
  }
}

// The text a buffer-filling call answers now, "" when none.
std::string Fetch(const SizedCall& fn) {
  // The first call, with size 0 and a null buffer, only learns the needed size. The second call
  // passes a buffer of exactly that size. For a change list, that second call delivers the list
  // and so clears it.
  int needed = 0;
  fn(0, nullptr, &needed);
  if (needed <= 0) return "";
  std::vector<char> buffer(static_cast<size_t>(needed));
  // "<failed>" can never equal an expected answer, so a failing second call shows up as a mismatch
  // instead of as an empty answer.
  if (fn(needed, buffer.data(), &needed) != 0) return "<failed>";
  return std::string(buffer.data(), buffer.size());
}

// Pairs the exports with one handle. base() and change() capture `this` and read `handle` at call
// time, so the returned calls must not outlive the Exc.
struct Exc {
  tplxapi::ApiExports* api;
  void* handle;
  SizedCall base() {
    return [this](int size, char* buffer, int* needed) { return api->excGetCommandBase(handle, size, buffer, needed); };
  }
  SizedCall change() {
    return
        [this](int size, char* buffer, int* needed) { return api->excGetCommandChange(handle, size, buffer, needed); };
  }
};

// Runs in three stages. Names that must be refused come first, then a real handle is opened and
// freed at once so its value is dead. Every handle-taking export is then called with the three
// dead values.
void HandleCases(World* world, Report* report) {
  tplxapi::ApiExports& api = world->session.api;
  report->Group("Exc handles",
                "ExcGetExclusive opens a handle for a printer named in ANSI and answers null for a null, empty or "
                "unknown name. Every function that takes a handle answers -1 for a null handle, for a value "
                "that was never handed out and for a handle already freed; the caller's buffer stays untouched. "
                "ExcFreeExclusive ignores null and values that are not live handles.");
  const struct {
    const char* shown;
    const char* name;
  } names[] = {{"ExcGetExclusive(null)", nullptr},
               {"ExcGetExclusive(\"\")", ""},
               {"ExcGetExclusive(\"No Such Printer\")", "No Such Printer"}};
  for (const auto& row : names) {
    void* handle = api.excGetExclusive(row.name);
    Faults faults;
    faults.Expect(handle == nullptr, "a handle was answered");
    report->Case(row.shown, handle == nullptr ? "null" : "a handle", faults.list);
    // A handle answered by mistake is freed so it does not linger in the session.
    if (handle != nullptr) api.excFreeExclusive(handle);
  }
  std::string longName(300, 'P');
  void* tooLong = api.excGetExclusive(longName.c_str());
  report->Case("ExcGetExclusive(name of 300 characters)", tooLong == nullptr ? "null" : "a handle",
               tooLong == nullptr ? std::vector<std::string>{} : std::vector<std::string>{"a handle was answered"});

  // Opened only to be freed two lines later; its value then serves as the "freed" row below.
  void* freed = api.excGetExclusive(kPrinter);
  report->Case("ExcGetExclusive(\"Sample Printer\")", freed != nullptr ? "a handle" : "null",
               freed != nullptr ? std::vector<std::string>{} : std::vector<std::string>{"no handle"});
  api.excFreeExclusive(freed);
  // Only the address of `local` is used, as a pointer value the interface never issued.
  int local = 0;
  const struct {
    const char* shown;
    void* value;
  } dead[] = {{"null", nullptr}, {"never issued (a stack address)", &local}, {"freed", freed}};
  for (const auto& row : dead) {
    const std::string h = std::string("h ") + row.shown;
    // Every get export gets a 64-byte buffer with room to spare. It must answer -1 and write
    // nothing; needed is not checked here.
    auto sized = [&](const std::string& call, const SizedCall& fn) {
      GuardedBuffer buffer(64);
      int needed = -7;
      int answer = fn(64, buffer.text(), &needed);
      Faults faults;
      faults.Equal(answer, -1, "answer");
      buffer.Check(&faults, 0);
      report->Case(call, std::to_string(answer), faults.list);
    };
    // `length` is shared by both set calls and is not checked, because only the -1 answer matters
    // for a dead handle.
    void* v = row.value;
    int length = -7;
    int answer = api.excSetCommandBase(v, kBase.c_str(), &length);
    report->Case("ExcSetCommandBase(" + h + ", base, &length)", std::to_string(answer),
                 answer == -1 ? std::vector<std::string>{} : std::vector<std::string>{"expected -1"});
    answer = api.excUpdateCommand(v, Line("COPIES", "2").c_str(), &length);
    report->Case("ExcUpdateCommand(" + h + ", line, &length)", std::to_string(answer),
                 answer == -1 ? std::vector<std::string>{} : std::vector<std::string>{"expected -1"});
    sized("ExcGetCommandBase(" + h + ", 64, buf[64], &needed)",
          [&](int s, char* b, int* n) { return api.excGetCommandBase(v, s, b, n); });
    sized("ExcGetCommandChange(" + h + ", 64, buf[64], &needed)",
          [&](int s, char* b, int* n) { return api.excGetCommandChange(v, s, b, n); });
    sized("ExcGetCommandValue(" + h + ", \"BINDING\", 0, 64, buf[64], &needed)",
          [&](int s, char* b, int* n) { return api.excGetCommandValue(v, "BINDING", 0, s, b, n); });
    sized("ExcGetPrinterOption(" + h + ", \"DUPLEX\", 64, buf[64], &needed)",
          [&](int s, char* b, int* n) { return api.excGetPrinterOption(v, "DUPLEX", s, b, n); });
    sized("ExcGetPrinterValue(" + h + ", \"MEMORYSIZE\", 64, buf[64], &needed)",
          [&](int s, char* b, int* n) { return api.excGetPrinterValue(v, "MEMORYSIZE", s, b, n); });
    sized("ExcGetWaterMarkList(" + h + ", 0, 64, buf[64], &needed)",
          [&](int s, char* b, int* n) { return api.excGetWaterMarkList(v, 0, s, b, n); });
    // Freeing each dead value checks that ExcFreeExclusive ignores it; for the "freed" row this is
    // a second free. The row only records that the call returned.
    api.excFreeExclusive(v);
    report->Case("ExcFreeExclusive(" + h + ")", "returns", {});
  }
}

// One handle carries state through every step, so the rows depend on their order. The first base
// makes the model switch stapling off. The updates that follow build the adjusted base read at the
// end of the first half. Later steps set fresh bases for the FORCEFEED, media and malformed-base
// checks.
void OrderCases(World* world, Report* report) {
  tplxapi::ApiExports& api = world->session.api;
  Exc exc{&api, api.excGetExclusive(kPrinter)};
  report->Group("Exc calling order: base, change list, updates, adjusted base",
                "ExcSetCommandBase takes the whole set of job settings as \"@PJL SET name = value \\r\\n\" lines and "
                "answers 1 when the model's rules changed some of them, with the length of the change list (its "
                "NUL counted); ExcGetCommandChange delivers that list once, into a buffer at least as large, and "
                "keeps it for a smaller one. ExcUpdateCommand applies one line on top (0: nothing else changed or "
                "not taken; 1: a change list is pending). ExcGetCommandBase reads the base as it now stands, in "
                "its own line order. A base must set APLPAGESIZE, APLPAGELAYOUT, PAPER and TRAY (else -2 and no "
                "base is kept).");
  // Without a handle no later step can run, so the group reports the failure and stops.
  if (exc.handle == nullptr) {
    report->Case("ExcGetExclusive(\"Sample Printer\")", "null", {"no handle"});
    return;
  }
  int length = -7;
  // Without a finisher the model switches stapling off.
  std::string base = kBase + Line("DUPLEX", "ON") + Line("STAPLE", "TOP2") + Line("COPIES", "2");
  // The list expected after the stapled base has one line with its NUL: 24 bytes of "@PJL SET
  // STAPLE = OFF \r\n" plus 1, so length must be 25.
  std::string changes = Counted(Line("STAPLE", "OFF"));
  int answer = api.excSetCommandBase(exc.handle, base.c_str(), &length);
  Faults faults;
  faults.Equal(answer, 1, "answer");
  faults.Equal(length, static_cast<int>(changes.size()), "change length");
  report->Case("ExcSetCommandBase(h, base with DUPLEX ON, STAPLE TOP2, COPIES 2, &length)",
               std::to_string(answer) + ", length " + std::to_string(length), faults.list);
  // Passing true delivers the list once. No list is pending afterwards, which the update rows rely
  // on when they expect length 0.
  RunBufferCases(report, "ExcGetCommandChange(h) [STAPLE = OFF]", exc.change(), changes, true);

  // Each of these updates must answer 0, report change length 0, and leave no list pending.
  const struct {
    const char* shown;
    std::string line;
    int answer;
  } updates[] = {
      {"COPIES 5 (nothing else changes)", Line("COPIES", "5"), 0},
      {"DUPLEX ON (the value it has)", Line("DUPLEX", "ON"), 0},
      {"MEDIATYPE THICK (not in the base: not taken)", Line("MEDIATYPE", "THICK"), 0},
  };
  for (const auto& row : updates) {
    length = -7;
    answer = api.excUpdateCommand(exc.handle, row.line.c_str(), &length);
    Faults f;
    f.Equal(answer, row.answer, "answer");
    f.Equal(length, 0, "change length");
    // Fetch also takes any list that was wrongly left pending, so the next row starts without one.
    f.Expect(Fetch(exc.change()).empty(), "a change list is pending");
    report->Case(std::string("ExcUpdateCommand(h, ") + row.shown + ", &length)",
                 std::to_string(answer) + ", length " + std::to_string(length), f.list);
  }
  // A null line must answer 0. `length` is not reset, because only the answer is checked.
  answer = api.excUpdateCommand(exc.handle, nullptr, &length);
  report->Case("ExcUpdateCommand(h, null, &length)", std::to_string(answer),
               answer == 0 ? std::vector<std::string>{} : std::vector<std::string>{"expected 0"});
  answer = api.excUpdateCommand(exc.handle, Line("COPIES", "5").c_str(), nullptr);
  report->Case("ExcUpdateCommand(h, COPIES 5, null length pointer)", std::to_string(answer),
               answer == 0 ? std::vector<std::string>{} : std::vector<std::string>{"expected 0"});

  // This is the base after the updates. COPIES 5 replaces 2 in place, STAPLE is OFF by the model's
  // rule, DUPLEX ON is unchanged, and MEDIATYPE is absent because it was not taken. The lines keep
  // the base's order.
  std::string adjusted = Counted(kBase + Line("DUPLEX", "ON") + Line("STAPLE", "OFF") + Line("COPIES", "5"));
  RunBufferCases(report, "ExcGetCommandBase(h) [base as adjusted, own order]", exc.base(), adjusted);

  // A FORCEFEED line stays in a base only while stapling or punching needs
  // a feed; an update of it is always taken.
  answer = api.excSetCommandBase(exc.handle, (kBase + Line("FORCEFEED", "SEF")).c_str(), &length);
  Faults ff;
  ff.Equal(answer, 0, "answer");
  // Only the four required lines remain, because FORCEFEED is dropped without stapling. The second
  // Fetch only feeds the fault text.
  ff.Expect(Fetch(exc.base()) == Counted(kBase), "base " + Shown(Fetch(exc.base()), 200));
  report->Case("ExcSetCommandBase(h, base + FORCEFEED SEF without stapling, &length)", std::to_string(answer), ff.list);
  answer = api.excUpdateCommand(exc.handle, Line("FORCEFEED", "LEF").c_str(), &length);
  Faults fu;
  fu.Equal(answer, 0, "answer");
  // The update answers 0 and leaves the base as the four required lines, with no FORCEFEED line
  // added.
  fu.Expect(Fetch(exc.base()) == Counted(kBase), "base " + Shown(Fetch(exc.base()), 200));
  report->Case("ExcUpdateCommand(h, FORCEFEED LEF without stapling, &length)", std::to_string(answer), fu.list);

  // An update that the model's rules answer by changing another setting
  // lists that setting; a value the model does not offer (TRAY4 without its
  // bank) is a request not taken: the list names the value kept.
  const std::string mediaBase = kBase + Line("DUPLEX", "ON") + Line("MEDIATYPE", "PLAIN");
  // DUPLEX ON with plain paper breaks no rule, so the set answers 0 with no list.
  answer = api.excSetCommandBase(exc.handle, mediaBase.c_str(), &length);
  report->Case("ExcSetCommandBase(h, base with DUPLEX ON, MEDIATYPE PLAIN, &length)", std::to_string(answer),
               answer == 0 ? std::vector<std::string>{} : std::vector<std::string>{"expected 0"});
  // The base expected after the envelope update has DUPLEX switched OFF in place and MEDIATYPE set
  // to ENVELOPE. The TRAY4 row expects the same base, since TRAY stays ALL.
  const std::string enveloped = kBase + Line("DUPLEX", "OFF") + Line("MEDIATYPE", "ENVELOPE");
  const struct {
    const char* shown;
    std::string line;
    std::string change;
    std::string base;
  } listed[] = {
      {"MEDIATYPE ENVELOPE (turns DUPLEX off)", Line("MEDIATYPE", "ENVELOPE"), Line("DUPLEX", "OFF"), enveloped},
      {"TRAY TRAY4 (not offered: not taken)", Line("TRAY", "TRAY4"), Line("TRAY", "ALL"), enveloped},
  };
  // The rows run in order on the same base, so the TRAY4 row starts from the enveloped base. Each
  // row expects answer 1 with the counted length of the listed line. The change list is then
  // consumed by the buffer cases before the base is read.
  for (const auto& row : listed) {
    length = -7;
    answer = api.excUpdateCommand(exc.handle, row.line.c_str(), &length);
    Faults f;
    f.Equal(answer, 1, "answer");
    f.Equal(length, static_cast<int>(Counted(row.change).size()), "change length");
    report->Case(std::string("ExcUpdateCommand(h, ") + row.shown + ", &length)",
                 std::to_string(answer) + ", length " + std::to_string(length), f.list);
    RunBufferCases(report, std::string("ExcGetCommandChange(h) after ") + row.shown, exc.change(),
                   Counted(row.change), true);
    RunBufferCases(report, std::string("ExcGetCommandBase(h) after ") + row.shown, exc.base(), Counted(row.base));
  }

  // `owned` holds the base text, and "<null>" marks a null pointer. The last row answers -1
  // because "COPIES=" has no blank between the name and "=".
  const struct {
    const char* shown;
    const char* text;
    std::string owned;
    int answer;
  } bases[] = {
      {"TRAY alone", nullptr, Line("TRAY", "TRAY1"), -2},
      {"the four but PAPER", nullptr,
       Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("TRAY", "ALL"), -2},
      {"the four but APLPAGESIZE", nullptr,
       Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME") + Line("TRAY", "ALL"), -2},
      {"\"\"", nullptr, "", -2},
      {"blanks and tabs only", nullptr, " \t ", -2},
      {"null", nullptr, "<null>", -2},
      {"the four, then a syntax error", nullptr, kBase + "@PJL SET COPIES= 2 \r\n", -1},
  };
  for (const auto& row : bases) {
    // A good base first, so that the row shows the handle left empty.
    api.excSetCommandBase(exc.handle, kBase.c_str(), &length);
    length = -7;
    bool isNull = row.owned == "<null>";
    // A null pointer is passed only for the "<null>" row; every other row passes its own text.
    answer = api.excSetCommandBase(exc.handle, isNull ? nullptr : row.owned.c_str(), &length);
    Faults f;
    f.Equal(answer, row.answer, "answer");
    f.Equal(length, 0, "change length");
    int needed = -7;
    // A null-buffer get answering 0 with needed 0 shows that no base is kept. The good base set
    // just before is gone too.
    int baseAnswer = api.excGetCommandBase(exc.handle, 0, nullptr, &needed);
    f.Equal(baseAnswer, 0, "ExcGetCommandBase answer");
    f.Equal(needed, 0, "ExcGetCommandBase needed");
    report->Case(
        std::string("ExcSetCommandBase(h, ") + row.shown + ", &length); ExcGetCommandBase(h, 0, null, &needed)",
        std::to_string(answer) + ", length " + std::to_string(length) + "; needed " + std::to_string(needed), f.list);
  }
  // A null length pointer is accepted for a valid base, which answers 0.
  answer = api.excSetCommandBase(exc.handle, kBase.c_str(), nullptr);
  report->Case("ExcSetCommandBase(h, base, null length pointer)", std::to_string(answer),
               answer == 0 ? std::vector<std::string>{} : std::vector<std::string>{"expected 0"});
  api.excFreeExclusive(exc.handle);
}

// Each row comes from the shared hostile-text table and is tried twice. First it is appended to
// the four required lines as a base, checking the answer and the change list. Then, after a reset
// to those four lines, it is sent as an update, which must leave the base as it was.
void HostileCases(World* world, Report* report) {
  tplxapi::ApiExports& api = world->session.api;
  Exc exc{&api, api.excGetExclusive(kPrinter)};
  report->Group(
      "Exc hostile command texts",
      "A line is \"@PJL\" (that case), SET, a name, \"=\", a value, each separated by blanks or tabs, ended by "
      "CR LF; a name or value token holds at most 271 bytes. Anything else is a syntax error: -1 from "
      "ExcSetCommandBase (base appended) and ExcUpdateCommand. Unknown names are skipped in a base and "
      "not taken as an update (0); a value that is not a number of a number variable is ignored. "
      "After an update line that is refused or not taken the base is as before.");
  if (exc.handle == nullptr) return;
  for (const ExcHostileText& row : ExcHostileTexts()) {
    int length = -7;
    int answer = api.excSetCommandBase(exc.handle, (kBase + row.text).c_str(), &length);
    Faults f;
    f.Equal(answer, row.baseAnswer, "answer");
    // An empty change text expects no list at all, not a single NUL.
    std::string changes = row.changes.empty() ? "" : Counted(row.changes);
    f.Equal(length, static_cast<int>(changes.size()), "change length");
    // Fetch reads and takes the pending list, so the next set starts without a stale one.
    std::string pending = Fetch(exc.change());
    f.Expect(pending == changes, "change list " + Shown(pending));
    report->Case(std::string("ExcSetCommandBase(h, base + ") + row.label + ", &length)", std::to_string(answer),
                 f.list);
    // Resetting to the four required lines makes the update check start from a known base,
    // whatever the hostile base kept.
    api.excSetCommandBase(exc.handle, kBase.c_str(), &length);
    length = -7;
    answer = api.excUpdateCommand(exc.handle, row.text.c_str(), &length);
    Faults u;
    u.Equal(answer, row.updateAnswer, "answer");
    u.Equal(length, 0, "change length");
    u.Expect(Fetch(exc.base()) == Counted(kBase), "base changed");
    report->Case(std::string("ExcUpdateCommand(h, ") + row.label + ", &length)", std::to_string(answer), u.list);
  }
  api.excFreeExclusive(exc.handle);
}

// A base is set first so that queries with settable 1 have a base to refer to. Fixed answers go
// through every buffer case. Answers that depend on installed options only have their form
// checked. The group ends by altering the settings ini so the stamp list holds a hostile text.
void QueryCases(World* world, Report* report) {
  tplxapi::ApiExports& api = world->session.api;
  Exc exc{&api, api.excGetExclusive(kPrinter)};
  report->Group("Exc value queries",
                "ExcGetCommandValue lists the values a command variable may take (NUL-separated, closed by one "
                "more NUL); ExcGetPrinterOption the offered values of an option variable; ExcGetPrinterValue the "
                "printer's current value of a printer-value variable; ExcGetWaterMarkList the stored stamps as "
                "PJL lines. A name that is not of the asked kind answers 0 with needed 0. The buffer rule is that "
                "of every Exc function: needed is the answer's length with its NULs, a null buffer or a negative "
                "size counts as size 0, and an answer is copied only whole.");
  if (exc.handle == nullptr) return;
  int length = 0;
  api.excSetCommandBase(exc.handle, kBase.c_str(), &length);
  // The factory lambdas copy `exc` and `name` into each returned call, so the calls stay valid
  // after the factory returns.
  auto value = [&](const char* name, int settable) -> SizedCall {
    return [=, &api](int s, char* b, int* n) { return api.excGetCommandValue(exc.handle, name, settable, s, b, n); };
  };
  auto option = [&](const char* name) -> SizedCall {
    return [=, &api](int s, char* b, int* n) { return api.excGetPrinterOption(exc.handle, name, s, b, n); };
  };
  auto printerValue = [&](const char* name) -> SizedCall {
    return [=, &api](int s, char* b, int* n) { return api.excGetPrinterValue(exc.handle, name, s, b, n); };
  };
  // BINDING is no option variable: its conditions are not read, and the
  // kind-specific rows are never listed.
  RunBufferCases(report, "ExcGetCommandValue(h, \"BINDING\", 0) [LEFT RIGHT TOP]", value("BINDING", 0),
                 List({"LEFT", "RIGHT", "TOP"}));
  RunBufferCases(report, "ExcGetCommandValue(h, \"APLPAGELAYOUT\", 0) [PORTRAIT LANDSCAPE]", value("APLPAGELAYOUT", 0),
                 List({"PORTRAIT", "LANDSCAPE"}));
  RunBufferCases(report, "ExcGetCommandValue(h, \"FORCEFEED\", 0) [SEF LEF ALL]", value("FORCEFEED", 0),
                 List({"SEF", "LEF", "ALL"}));
  // An empty expected answer makes every buffer case expect answer 0 and needed 0.
  RunBufferCases(report, "ExcGetCommandValue(h, \"BINDING\", 1) [not in the base: not settable]", value("BINDING", 1),
                 "");
  RunBufferCases(report, "ExcGetCommandValue(h, \"MEMORYSIZE\", 0) [a printer value, no command]",
                 value("MEMORYSIZE", 0), "");
  RunBufferCases(report, "ExcGetCommandValue(h, \"NOSUCHNAME\", 0)", value("NOSUCHNAME", 0), "");
  RunBufferCases(report, "ExcGetCommandValue(h, null name, 0)", value(nullptr, 0), "");
  RunBufferCases(report, "ExcGetPrinterOption(h, \"DUPLEX\") [ON OFF]", option("DUPLEX"), List({"ON", "OFF"}));
  RunBufferCases(report, "ExcGetPrinterOption(h, \"APLPAGESIZE\") [a command, no option]", option("APLPAGESIZE"), "");
  RunBufferCases(report, "ExcGetPrinterOption(h, null name)", option(nullptr), "");
  RunBufferCases(report, "ExcGetPrinterValue(h, \"COPIES\") [a command, no printer value]", printerValue("COPIES"), "");
  RunBufferCases(report, "ExcGetPrinterValue(h, null name)", printerValue(nullptr), "");

  // Answers that depend on the installed options: their form is pinned.
  std::string outbin = Fetch(option("OUTBIN"));
  Faults o;
  o.Expect(outbin.empty() || (outbin.size() >= 2 && outbin.substr(outbin.size() - 2) == std::string(2, '\0')),
           "not a closed list");
  o.Expect(outbin.find("MANUAL") == std::string::npos, "MANUAL is listed");
  report->Case("ExcGetPrinterOption(h, \"OUTBIN\") [never MANUAL]", Shown(outbin, 80), o.list);
  // The orientation must be exactly one of the two counted texts, for example "PORTRAIT\0".
  std::string orient = Fetch(printerValue("TRAYPAPERORIENT1"));
  Faults t;
  t.Expect(orient == Counted("PORTRAIT") || orient == Counted("LANDSCAPE"), "not PORTRAIT or LANDSCAPE");
  report->Case("ExcGetPrinterValue(h, \"TRAYPAPERORIENT1\")", Shown(orient), t.list);
  // The memory size is not fixed. The fetched text becomes the expected answer, so the buffer
  // cases check only that repeated reads agree. The check is skipped when the answer is empty.
  std::string memory = Fetch(printerValue("MEMORYSIZE"));
  if (!memory.empty())
    RunBufferCases(report, "ExcGetPrinterValue(h, \"MEMORYSIZE\")", printerValue("MEMORYSIZE"), memory);
  for (int kind : {0, 1}) {
    // Captures `exc` by reference, which is valid because the call is used only within this
    // function.
    SizedCall list = [&api, &exc, kind](int s, char* b, int* n) {
      return api.excGetWaterMarkList(exc.handle, kind, s, b, n);
    };
    std::string text = Fetch(list);
    Faults w;
    w.Expect(text.empty() || text.back() == '\0', "not NUL-terminated");
    // Text that holds a CR LF must also hold "@PJL", so lines without the prefix fail.
    w.Expect(text.find("\r\n") == std::string::npos || text.find("@PJL") != std::string::npos, "lines without @PJL");
    report->Case("ExcGetWaterMarkList(h, " + std::to_string(kind) + ") [form]", Shown(text, 60), w.list);
    if (!text.empty()) RunBufferCases(report, "ExcGetWaterMarkList(h, " + std::to_string(kind) + ")", list, text);
  }
  // A stamp text from the settings file is written as a quoted value: a
  // double quote becomes a single quote and a control byte a blank, so no
  // text can end the value or the line.
  std::string iniPath;
  {
    // The path is kept only when the call answers 0. The counted NUL, or else the zero fill, ends
    // the C string.
    char path[300] = {};
    int needed = 0;
    if (api.excGetIniFileName(kPrinter, sizeof path, path, &needed) == 0) iniPath = path;
  }
  if (!iniPath.empty()) {
    std::string ini = ReadWorldFile(iniPath);
    // Appends a section with one stamp whose text is A, a double quote, B, a tab, C and byte 0x01.
    // The expected value is "A'B C ": the quote becomes ', and the tab and 0x01 each become a
    // blank. The file is left changed.
    ini += "[us]\r\nStampCount=1\r\n[Stamp0us]\r\nxdmWmKind=1\r\nwdmWmChar=A\"B\tC\x01\r\n";
    WriteWorldFile(iniPath, ini);
    SizedCall list = [&api, &exc](int s, char* b, int* n) { return api.excGetWaterMarkList(exc.handle, 0, s, b, n); };
    std::string text = Fetch(list);
    Faults w;
    w.Expect(text.find("@PJL SET WMKTEXT = \"A'B C \" \r\n") != std::string::npos, "no sanitized WMKTEXT line");
    report->Case("ExcGetWaterMarkList(h, 0) [a stamp text holding a quote, a tab and 0x01]", Shown(text, 60), w.list);
  }
  // A settable query must not alter the base, so the base is read before and after the query.
  std::string before = Fetch(exc.base());
  std::string settable = Fetch(value("APLPAGELAYOUT", 1));
  Faults s;
  s.Expect(Fetch(exc.base()) == before, "the base changed");
  s.Expect(settable.find("PORTRAIT") != std::string::npos, "the base's own value is not listed");
  report->Case("ExcGetCommandValue(h, \"APLPAGELAYOUT\", 1) [settable values; base unchanged]", Shown(settable, 60),
               s.list);
  api.excFreeExclusive(exc.handle);
}

// Checks, in turn, the ini path, names that must be refused, a table of DEVMODE requests, a null
// printer name, and a call with both pointers null.
void NoHandleCases(World* world, Report* report) {
  tplxapi::ApiExports& api = world->session.api;
  report->Group("Exc functions without a handle",
                "ExcGetIniFileName answers the path of the printer's settings ini; ExcGetDriverDevmode the "
                "driver's DEVMODE in ANSI form (1172 bytes: 156 public, 1016 private), always reporting needed "
                "1172, answering 1 for a null or smaller buffer and -1 for flags other than 1 or a printer that "
                "cannot be opened. dmDeviceName holds the caller's printer name, cut to 31 characters.");
  SizedCall ini = [&api](int s, char* b, int* n) { return api.excGetIniFileName(kPrinter, s, b, n); };
  std::string path = Fetch(ini);
  Faults p;
  // The form check wants a path longer than 5 bytes that contains ".ini" and ends in its counted
  // NUL.
  p.Expect(path.size() > 5 && path.find(".ini") != std::string::npos && path.back() == '\0',
           "not an ini path " + Shown(path, 80));
  report->Case("ExcGetIniFileName(\"Sample Printer\") [form]", Shown(path, 80), p.list);
  if (!path.empty()) RunBufferCases(report, "ExcGetIniFileName(\"Sample Printer\")", ini, path);
  // Null, empty and unknown names must answer -1 and write nothing into the 300-byte buffer.
  for (const char* name : {static_cast<const char*>(nullptr), "", "No Such Printer"}) {
    GuardedBuffer buffer(300);
    int needed = -7;
    int answer = api.excGetIniFileName(name, 300, buffer.text(), &needed);
    Faults f;
    f.Equal(answer, -1, "answer");
    buffer.Check(&f, 0);
    report->Case(std::string("ExcGetIniFileName(") + (name == nullptr ? "null" : Shown(name)) + ", 300, buf[300])",
                 std::to_string(answer), f.list);
  }

  // This name is exactly 40 characters, so dmDeviceName must hold its first 31 characters and a
  // NUL.
  const std::string longName = "Printer Name Of Forty Characters 1234567";
  // A failure to add the printer is recorded only on the 40-character row, and the rest of the
  // table still runs.
  bool added = AddSamplePrinter(longName);
  const struct {
    const char* shown;
    std::string printer;
    int flags;
    int size;
    bool nullBuffer;
    int answer;
  } rows[] = {
      {"flags 1, exact size", kPrinter, 1, kDriverDevmodeAnsiBytes, false, 0},
      {"flags 1, 16 bytes larger", kPrinter, 1, kDriverDevmodeAnsiBytes + 16, false, 0},
      {"flags 1, one byte short", kPrinter, 1, kDriverDevmodeAnsiBytes - 1, false, 1},
      {"flags 1, null buffer", kPrinter, 1, kDriverDevmodeAnsiBytes, true, 1},
      {"flags 1, size -1", kPrinter, 1, -1, false, 1},
      {"flags 2, exact size", kPrinter, 2, kDriverDevmodeAnsiBytes, false, -1},
      {"flags 0, exact size", kPrinter, 0, kDriverDevmodeAnsiBytes, false, -1},
      {"unknown printer, flags 1", "No Such Printer", 1, kDriverDevmodeAnsiBytes, false, -1},
      {"empty printer name, flags 1", "", 1, kDriverDevmodeAnsiBytes, false, -1},
      {"a 40-character printer name, flags 1", longName, 1, kDriverDevmodeAnsiBytes, false, 0},
  };
  for (const auto& row : rows) {
    // The size -1 row gets a 16-byte guarded buffer; every other row gets exactly its size. The
    // null-buffer row still allocates room but passes nullptr.
    size_t room = row.size > 0 ? static_cast<size_t>(row.size) : 16;
    GuardedBuffer buffer(room);
    int needed = -7;
    int answer =
        api.excGetDriverDevmode(row.printer.c_str(), row.flags, row.size,
                                row.nullBuffer ? nullptr : reinterpret_cast<DEVMODEA*>(buffer.data()), &needed);
    Faults f;
    f.Equal(answer, row.answer, "answer");
    // needed must be 1172 in every row, including the ones answering -1.
    f.Equal(needed, kDriverDevmodeAnsiBytes, "needed");
    // On success exactly 1172 bytes may be written, even into the larger buffer; otherwise nothing
    // may be written.
    buffer.Check(&f, answer == 0 ? kDriverDevmodeAnsiBytes : 0);
    if (answer == 0) {
      DEVMODEA head;
      // The public part is copied out of the byte buffer before its fields are read.
      std::memcpy(&head, buffer.data(), sizeof head);
      f.Equal(head.dmSize, 156, "dmSize");
      f.Equal(head.dmDriverExtra, 1016, "dmDriverExtra");
      // The comparison includes the terminator, so a 40-character name not cut at 31 characters
      // fails. For example, "Printer Name Of Forty Character" must be followed by a NUL.
      std::string expectedName = row.printer.substr(0, 31);
      f.Expect(std::memcmp(head.dmDeviceName, expectedName.c_str(), expectedName.size() + 1) == 0,
               "dmDeviceName " + Shown(std::string(head.dmDeviceName, strnlen(head.dmDeviceName, 32))));
    }
    if (row.printer == longName && !added) f.list.push_back("the second printer could not be added");
    report->Case(std::string("ExcGetDriverDevmode(") + row.shown + ")",
                 std::to_string(answer) + ", needed " + std::to_string(needed), f.list);
  }
  {
    // A null name cannot sit in the std::string rows above, so it gets its own call.
    GuardedBuffer buffer(kDriverDevmodeAnsiBytes);
    int needed = -7;
    int answer = api.excGetDriverDevmode(nullptr, 1, kDriverDevmodeAnsiBytes,
                                         reinterpret_cast<DEVMODEA*>(buffer.data()), &needed);
    Faults f;
    f.Equal(answer, -1, "answer");
    f.Equal(needed, kDriverDevmodeAnsiBytes, "needed");
    buffer.Check(&f, 0);
    report->Case("ExcGetDriverDevmode(null printer name, flags 1, exact size)",
                 std::to_string(answer) + ", needed " + std::to_string(needed), f.list);
  }
  // Both pointers are null; the buffer rule alone must answer 1, and no needed value is written.
  int answer = api.excGetDriverDevmode(kPrinter, 1, kDriverDevmodeAnsiBytes, nullptr, nullptr);
  report->Case("ExcGetDriverDevmode(flags 1, null buffer, null needed pointer)", std::to_string(answer),
               answer == 1 ? std::vector<std::string>{} : std::vector<std::string>{"expected 1"});
}

}  // namespace

// Each group opens and frees its own handle. Across groups only the session and the world files
// carry over, including the ini stamp that QueryCases adds before NoHandleCases runs.
void RunExcCases(World* world, Report* report) {
  HandleCases(world, report);
  OrderCases(world, report);
  HostileCases(world, report);
  QueryCases(world, report);
  NoHandleCases(world, report);
}

}  // namespace conformance
