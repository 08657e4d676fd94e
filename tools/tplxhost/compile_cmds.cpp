// compile: compiles a driver data file with the settings library's
// description compiler and prints what it holds: items per UI type, rules
// per kind, command groups, font lists and the statements it rejected.
#include <cstdio>
#include <string>

#include "description/description_compiler.h"
#include "description/description_layout.h"
#include "description/description_reader.h"
#include "host.h"
#include "input_file.h"
#include "context/library_memory.h"
#include "win/spool.h"

namespace tplxhost {
namespace {

// Printed by Usage: on standard output with status 0 for --help, on standard error with status 1
// when the arguments do not fit either form.
const char kCompileUsage[] =
    "usage: tplxhost compile FILE\n"
    "       tplxhost compile --printer NAME\n"
    "Compiles a driver data file (a file of this machine, or the data file of\n"
    "a printer's driver in the world) and prints a summary: items per UI type,\n"
    "rules per kind, command groups, font lists and rejected statements.\n"
    "FILE must be a regular file of at most 64 MiB.\n";

// True when the compile dispatched at least one statement to a keyword of
// the description: a file without one is no data file at all.
bool HasKnownStatement(const DescriptionCompileState* state) {
  // One non-zero counter among all keyword rows is enough; a state whose counters are all zero is
  // refused by PrintSummary before anything is printed.
  for (uint32_t hits : state->keywordHits) {
    if (hits != 0) return true;
  }
  return false;
}

// The header field holds a link, not the text itself: the UTF-16 text it points to is converted,
// and a null link shows as "(none)".
std::string Wide(const uint8_t* header, size_t field) {
  const WCHAR* text = reinterpret_cast<const WCHAR*>(LoadLink(header, field));
  return text ? ToUtf8(text) : "(none)";
}

// Follows the link stored at offset 0 of each record until a null one; a null record counts 0 and
// a chain of three records counts 3.
int CountChain(const uint8_t* record) {
  int n = 0;
  for (; record; record = LoadLink(record, 0)) ++n;
  return n;
}

void PrintItems(const DescriptionCompileState* state) {
  static const struct {
    uint16_t type;
    const char* name;
  } kTypes[] = {{kUiPickOne, "PickOne"}, {kUiPickMany, "PickMany"}, {kUiBoolean, "Boolean"},
                {kUiNumeric, "Numeric"}, {kUiString, "String"},     {kUiPickPage, "PickPage"},
                {kUiPickSlot, "PickSlot"}, {kUiFontTbl, "FontTbl"}};
  int counts[8] = {};
  int total = 0, other = 0, identity = 0, unknown = 0, variants = 0;
  for (const uint8_t* n = LoadLink(state->header, kHdrItemList); n; n = LoadLink(n, kNodeNext)) {
    ++total;
    uint16_t type = LoadU16(n, kNodeUiType);
    bool known = false;
    for (int i = 0; i < 8; ++i) {
      // Modifier bits are masked off before matching, so an item carrying them still counts under
      // its base type; a type matching none of the eight rows adds to "other".
      if ((type & ~kUiModifierBits) == kTypes[i].type) {
        ++counts[i];
        known = true;
      }
    }
    if (!known) ++other;
    // Identity and variants never overlap: an item with the identity bit is not counted as a
    // variant even when its linked key is set.
    if (type & kUiIdentity) ++identity;
    else if (LoadU16(n, kNodeLinkedKey) != 0) ++variants;
    // TypeUnknown is counted apart from the type rows, so one item can add to both its type row
    // and this one.
    if (type & kUiTypeUnknown) ++unknown;
  }
  std::printf("items: %d\n", total);
  // All eight type rows are printed even at 0; "other" appears only when some item matched none of
  // them.
  for (int i = 0; i < 8; ++i) std::printf("  %-12s %d\n", kTypes[i].name, counts[i]);
  if (other) std::printf("  %-12s %d\n", "other", other);
  std::printf("  %-12s %d\n  %-12s %d\n  %-12s %d\n", "Identity", identity, "TypeUnknown", unknown, "variants",
              variants);
}

void PrintRules(const DescriptionCompileState* state) {
  // The loop below indexes these names by rule kind, so their order must follow the kinds; row 0,
  // Judge, is counted from the separate judge list.
  static const char* const kKinds[] = {"Judge", "Item", "Action", "Transact", "AlertAction", "Alert"};
  std::printf("rules:\n");
  std::printf("  %-12s %d\n", kKinds[0], [&] {
    int n = 0;
    for (const JudgeRule* j = state->judges; j; j = j->next) ++n;
    return n;
  }());
  for (int kind = kRuleItem; kind < kRuleKindCount; ++kind) {
    int rules = 0, entries = 0;
    for (const NumberedRule* r = state->rules[kind]; r; r = r->next) {
      ++rules;
      // Entries of every rule of this kind are summed, each rule's chain counted through its
      // offset-0 links.
      entries += CountChain(r->entries);
    }
    std::printf("  %-12s %d (%d entries)\n", kKinds[kind], rules, entries);
  }
  std::printf("  %-12s %d\n", "Exclusive", CountChain(state->ruleGroups));
}

// A conditional node counts itself plus, recursively, every node of its then and else branches: a
// chain of three nodes whose second has two then nodes and one else node counts 3 + 2 + 1 = 6.
int CountNodes(const uint8_t* node) {
  int n = 0;
  for (; node; node = LoadLink(node, kCnNext)) {
    ++n;
    if (LoadU64(node, kCnKind) == kCmdConditional) {
      const uint8_t* block = LoadLink(node, kCnBlock);
      n += CountNodes(LoadLink(block, kBlkThen)) + CountNodes(LoadLink(block, kBlkElse));
    }
  }
  return n;
}

void PrintGroupsAndFonts(const DescriptionCompileState* state) {
  static const char* const kGroups[] = {"JobStart", "JobEnd", "DocReset", "PageStart", "PageEnd"};
  int strings = 0;
  for (const CommandStringEntry* c = state->commandStrings; c; c = c->next) ++strings;
  std::printf("command groups (%d command strings):\n", strings);
  for (int slot = 0; slot < kGroupSlotCount; ++slot) {
    // The header holds one 8-byte link per group slot starting at kHdrCommandGroups (slot 2 at
    // +16); kGroups is indexed by the same slot, and only the then branch of a slot's block is
    // counted.
    const uint8_t* block = LoadLink(state->header, kHdrCommandGroups + 8 * static_cast<size_t>(slot));
    if (block) std::printf("  %-12s %d nodes\n", kGroups[slot], CountNodes(LoadLink(block, kBlkThen)));
    else std::printf("  %-12s (none)\n", kGroups[slot]);
  }
  std::printf("fonts:\n  %-12s %u\n  %-12s %u\n", "DeviceFonts", LoadU32(state->header, kHdrDeviceFontCount),
              "FontCartridge", LoadU32(state->header, kHdrFontCartridgeCount));
}

// Takes ownership of state and frees it on both the refusal and the printing path, so the caller
// must not touch it afterwards.
int PrintSummary(const std::string& source, DescriptionCompileState* state) {
  if (!HasKnownStatement(state)) {
    FreeCompileState(state);
    return Fail("cannot compile " + Quoted(source) + ": not a driver data file (no statement of the description)");
  }
  std::printf("file: %s\n", source.c_str());
  // The version is UTF-16 text stored inline at kHdrVersion, unlike the two DLL names, which are
  // reached through links.
  std::printf("version: %s\n", ToUtf8(reinterpret_cast<const WCHAR*>(state->header + kHdrVersion)).c_str());
  std::printf("ui resource dll: %s\n", Wide(state->header, kHdrUiResDllName).c_str());
  std::printf("dependent dll: %s\n", Wide(state->header, kHdrDepDllName).c_str());
  PrintItems(state);
  PrintRules(state);
  PrintGroupsAndFonts(state);
  std::string unused;
  // Each keyword of the table whose hit count stayed 0 is added with a leading space, giving
  // "keywords not used: A B", or " none" when every keyword was hit.
  for (int row = 0; row < kDescKeywordCount; ++row) {
    if (state->keywordHits[row] == 0) unused += std::string(" ") + kDescKeywords[row].keyword;
  }
  std::printf("keywords not used:%s\n", unused.empty() ? " none" : unused.c_str());
  std::printf("rejected statements: %u\n", state->rejectedCount);
  for (const RejectedStatement* r = state->rejected; r; r = r->next)
    std::printf("  line %u: %s\n", r->line, r->keyword[0] ? r->keyword : "(no keyword)");
  FreeCompileState(state);
  return 0;
}

int CompilePrinterDataFile(const std::string& printer) {
  if (!RequireWorld()) return 1;
  std::u16string name = ToUtf16(printer);
  HANDLE h = nullptr;
  // Opened with default access, since only the driver's data file path is needed.
  if (!OpenPrinterW(name.data(), &h, nullptr))
    return Fail("cannot open printer " + Quoted(printer) + ": " + FailureText(GetLastError()));
  WCHAR* path = GetDriverDataFile(h);
  ClosePrinter(h);
  if (!path) return Fail("the driver of " + Quoted(printer) + " names no data file");
  std::string shown = ToUtf8(path);
  DescriptionCompileState* state = ParseDescriptionFile(path);
  // The error is read straight after the parse, before FreeMem and the conversions can replace it,
  // so the message reports the parse's own failure.
  DWORD error = GetLastError();
  // The path is freed before the result is checked; the UTF-8 copy in `shown` serves the messages.
  FreeMem(path);
  if (!state) return Fail("cannot compile " + Quoted(shown) + ": " + FailureText(error));
  return PrintSummary(shown, state);
}

}  // namespace

int RunCompile(Args args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return Usage(kCompileUsage, true);
  std::string printer;
  std::string error;
  // False with `error` empty means --printer is absent; false with `error` set means its value is
  // missing or empty, refused at the next check but one.
  if (TakeOption(args, "--printer", &printer, &error)) {
    // The --printer form takes no other argument.
    if (!args.empty()) return Usage(kCompileUsage, false);
    return CompilePrinterDataFile(printer);
  }
  if (!error.empty()) return Fail(error);
  // Exactly one argument must be left, and it must not be an option.
  if (args.size() != 1 || !NoOptionsLeft(args, &error)) return Usage(kCompileUsage, false);
  std::string text;
  if (!hostkit::ReadInputFile(args[0], hostkit::kMaxScriptBytes, &text, &error))
    return Fail("cannot read " + Quoted(args[0]) + ": " + error);
  DescriptionCompileState* state =
      ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), nullptr);
  if (!state) return Fail("cannot compile " + Quoted(args[0]) + ": memory ran out or a statement is too long");
  return PrintSummary(args[0], state);
}

}  // namespace tplxhost
