// Tests of the description compiler's dispatch, rules and expressions.
// - Expressions: strictly left to right, parentheses as operands, only
//   earlier Judges inlined, "!" refused both alone ("!A") and between two
//   values ("A ! B", which the evaluator would read as "!B"), and the
//   refusal recorded; the 128-value bound, an unknown first name rejecting
//   the Judge while its "=name" symbol stays; Judge chains and fan-outs
//   capped in proportion to the file.
// - References: rule numbers, symbols looked up in the expected kind's list
//   only ("Transact1" or a Transact's name in a Judge position give none),
//   "AlertAction" tried before "Alert", "Default" of a later item 0, only
//   the first "Exclusive" counting, lists without braces rejected.
// - Rule numbers: a second rule of one kind with a number taken already
//   (or one that agrees with it in the low 16 bits that references use) is
//   rejected and recorded, the first kept and the second's name naming
//   nothing; numbers are per kind, and a rejected rule takes none.
// - Conditions that name no Judge: a Transact entry or a Command block is
//   dropped and recorded, whatever its spelling; only NULL means always.
// - Dispatch: unknown keywords and over-long tokens rejected and recorded
//   with their lines; two compiles on two threads keep their own symbols.
// - The sample model's data file: compiles with no rejected statement and
//   uses every keyword, UI type, modifier, rule kind, group and font list.
// - Seeded mutations of that file (truncations, flipped bytes, dropped
//   quotes and braces) compile or fail cleanly and leave no block behind.
// - Memory: a compile with each of its allocations failing in turn fails
//   (no statement is quietly dropped) and leaves no block behind; a compile
//   large enough to cut its records from the state's arena keeps every
//   record and text apart and intact through the layout and leaves no
//   block behind either.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "context/library_memory.h"
#include "description/description_items.h"
#include "description/description_layout.h"
#include "description/description_query.h"
#include "description/description_relocate.h"
#include "description/description_writer.h"
#include "items/name_tables.h"
#include "standin/world.h"
#include "standin/core.h"
#include "support/description_test_names.h"

using testnames::Cells;
using testnames::Compile;
using testnames::CountChain;
using testnames::Rejected;

namespace {

// Code of the Judge with the number, or "none".
std::string JudgeCode(const DescriptionCompileState* state, int number) {
  const JudgeRule* j = FindJudgeRule(state, number);
  return j ? Cells(j->code, static_cast<size_t>(j->codeSize)) : "none";
}

const NumberedRule* Rule(const DescriptionCompileState* state, int kind, int number) {
  for (const NumberedRule* r = state->rules[kind]; r; r = r->next) {
    if (r->number == number) return r;
  }
  return nullptr;
}

TEST(DescriptionCompiler, Expressions) {
  struct Case {
    const char* name;
    const char* expression;
    const char* code;  // "none": the Judge is rejected
  } cases[] = {
      {"left to right", "XPD_A == XPD_B && XPD_C", "1,7 1,15 3,1 1,16 3,3 3,10"},
      {"parenthesised group", "XPD_A && (XPD_B || XPD_C)", "1,7 1,15 1,16 3,4 3,3 3,10"},
      {"name alone", "XPD_A", "1,7 3,10"},
      {"trailing operator dropped", "XPD_A ==", "1,7 3,10"},
      {"value name and number", "XPD_A != V_TWO && 12 > 3", "1,7 2,2 3,2 2,12 3,3 2,3 3,6 3,10"},
      {"every operator", "1 >= 2 <= 3 < 4 > 5 == 6", "2,1 2,2 3,8 2,3 3,9 2,4 3,7 2,5 3,6 2,6 3,1 3,10"},
      {"resource symbol", "XPD_A == IDS_EXTRA", "1,7 2,3001 3,1 3,10"},
      {"not alone refused", "!XPD_A", "none"},
      {"not between values refused", "XPD_A ! XPD_B", "none"},
      {"unknown first name", "XPD_Nothing == 1", "none"},
      {"unknown later name", "XPD_A == XPD_Nothing", "none"},
      {"control name is no item", "XPD_IDC_Choice", "none"},
      {"stray closing parenthesis", "XPD_A)", "none"},
      {"rest after other character", "XPD_A , XPD_B ==", "1,7 3,10"},
  };
  for (const Case& c : cases) {
    DescriptionCompileState* state = Compile(std::string("*Judge 1: ") + c.expression + "\n");
    ASSERT_NE(state, nullptr) << c.name;
    EXPECT_EQ(JudgeCode(state, 1), c.code) << c.name;
    if (std::string(c.code) == "none") {
      EXPECT_EQ(Rejected(state), "1:Judge") << c.name;
    }
    FreeCompileState(state);
  }
}

TEST(DescriptionCompiler, PendingValueBound) {
  // Operators written after all operands are applied one by one, so every
  // value stays pending until they come.
  auto pending = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "1 ";
    for (int i = 0; i < n; ++i) s += "== ";
    return s;
  };
  DescriptionCompileState* state = Compile("*Judge 1: " + pending(127) + "\n*Judge 2: " + pending(128) + "\n");
  ASSERT_NE(state, nullptr);
  ASSERT_NE(FindJudgeRule(state, 1), nullptr);
  EXPECT_EQ(FindJudgeRule(state, 1)->codeSize, (127 + 126 + 1) * 4);
  EXPECT_EQ(FindJudgeRule(state, 2), nullptr);
  FreeCompileState(state);
}

TEST(DescriptionCompiler, JudgesInlineEarlierJudgesOnly) {
  DescriptionCompileState* state = Compile(
      "*Judge 2=Later: XPD_A == Early\n"
      "*Judge 1=Early: XPD_B\n"
      "*Judge 3: Early || XPD_C\n"
      "*Judge 0=Zero: XPD_A\n"
      "*Judge Word: XPD_A\n"
      "*Judge 4=Kept: XPD_Nothing\n");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(JudgeCode(state, 2), "none");
  EXPECT_EQ(JudgeCode(state, 3), "1,15 1,16 3,4 3,10");
  EXPECT_EQ(FindDescSymbol(state, "Kept", kRuleJudge), 0);  // symbols end with the compile
  EXPECT_EQ(Rejected(state), "1:Judge 4:Judge 5:Judge 6:Judge");
  FreeCompileState(state);
}

// Judges that name Judges copy their code: a chain, or many Judges naming
// one long Judge, would grow far beyond the file. The compile takes them
// until their code reaches two cells per byte of the file (besides one
// largest expression) and rejects, and records, every Judge past that.
TEST(DescriptionCompiler, AmplifyingJudgesAreCappedInProportionToTheFile) {
  std::string chain = "*Judge 1=J1: XPD_A\n";
  for (int k = 2; k <= 4000; ++k) {
    chain += "*Judge " + std::to_string(k) + "=J" + std::to_string(k) + ": J" + std::to_string(k - 1) + " && XPD_A\n";
  }
  std::string fanOut = "*Judge 1=Long: XPD_A";
  for (int k = 1; k < 3000; ++k) fanOut += " || XPD_B";
  fanOut += "\n";
  for (int k = 2; k <= 10001; ++k) fanOut += "*Judge " + std::to_string(k) + ": Long && XPD_C\n";
  struct Case {
    const char* name;
    const std::string& text;
    int lastJudge;
  } cases[] = {{"chain", chain, 4000}, {"fan-out", fanOut, 10001}};
  for (const Case& c : cases) {
    DescriptionCompileState* state = Compile(c.text);
    ASSERT_NE(state, nullptr) << c.name;
    size_t cells = 0;
    for (const JudgeRule* j = state->judges; j; j = j->next) cells += static_cast<size_t>(j->codeSize) / kCellSize;
    EXPECT_LE(cells, 2 * c.text.size() + 16384) << c.name;
    // The early Judges are whole; the last is rejected and recorded.
    EXPECT_EQ(JudgeCode(state, 1).substr(0, 4), "1,7 ") << c.name;
    EXPECT_NE(JudgeCode(state, 2), "none") << c.name;
    EXPECT_EQ(JudgeCode(state, c.lastJudge), "none") << c.name;
    const std::string rejected = Rejected(state);
    EXPECT_EQ(rejected.substr(rejected.rfind(' ') + 1), std::to_string(c.lastJudge) + ":Judge") << c.name;
    FreeCompileState(state);
  }
}

TEST(DescriptionCompiler, SymbolOfRejectedJudgeStays) {
  DescriptionCompileState* state = NewCompileState(&testnames::kTables);
  StatementBuffers* st = NewStatementBuffers();
  std::strcpy(st->option.data, "4=Kept");
  std::strcpy(st->value.data, "XPD_Nothing");
  st->value.length = 11;
  EXPECT_EQ(ParseJudgeKeyword(state, st), 0);
  EXPECT_EQ(FindDescSymbol(state, "Kept", kRuleJudge), 4);
  FreeStatementBuffers(st);
  FreeCompileState(state);
}

TEST(DescriptionCompiler, References) {
  DescriptionCompileState* state = Compile(
      "*Judge 1=J: XPD_A\n"
      "*Transact 5=T: { J Action1 }\n"
      "*AlertAction 9=AA: { XPD_A T XPD_IDD_PRESET XPD_IDC_Choice }\n"
      "*Alert 3=Al: { Judge1 XPD_ScaleIllegalMessage MB_ICONSTOP MB_YESNO AlertDialog AA }\n"
      "*Alert 4: { Transact1 XPD_Nothing MB_X MB_OK AlertX AlertAction9 }\n"
      "*Item 6: { V_TWO J T Judge77 }\n"
      "*Item 7: V_ONE J\n");
  ASSERT_NE(state, nullptr);
  const uint8_t* alert = Rule(state, kRuleAlert, 3)->entries;
  EXPECT_EQ(LoadU64(alert, kSrCondition), 1u);
  EXPECT_EQ(LoadU16(alert, kSrMessage), 428);
  EXPECT_EQ(LoadI16(alert, kSrIcon), 0x10);
  EXPECT_EQ(LoadI16(alert, kSrButtons), 4);
  EXPECT_EQ(LoadI16(alert, kSrKind), 3);
  EXPECT_EQ(LoadU64(alert, kSrAlertActions), 9u);
  const uint8_t* other = Rule(state, kRuleAlert, 4)->entries;
  EXPECT_EQ(LoadU64(other, kSrCondition), 0u);  // a Transact word where a Judge is expected
  EXPECT_EQ(LoadU16(other, kSrMessage), 0);
  EXPECT_EQ(LoadI16(other, kSrIcon), -1);
  EXPECT_EQ(LoadI16(other, kSrKind), -1);
  EXPECT_EQ(LoadU64(other, kSrAlertActions), 9u);  // "AlertAction9", not an "Alert"
  const uint8_t* aa = Rule(state, kRuleAlertAction, 9)->entries;
  EXPECT_EQ(LoadU16(aa, kAaNameKey), 101);
  EXPECT_EQ(LoadU64(aa, kAaActions), 5u);
  EXPECT_EQ(LoadU16(aa, kAaDialog), 1001);
  EXPECT_EQ(LoadU16(aa, kAaControl), 2001);
  const uint8_t* item = Rule(state, kRuleItem, 6)->entries;
  EXPECT_EQ(LoadU16(item, kOcCode), 2);
  EXPECT_EQ(LoadU64(item, kOcFirst), 1u);
  EXPECT_EQ(LoadU64(item, kOcSecond), 0u);  // a Transact's name in a Judge position
  EXPECT_EQ(LoadU64(item, kOcThird), 77u);
  EXPECT_EQ(Rule(state, kRuleItem, 7), nullptr);  // no braces
  EXPECT_EQ(Rejected(state), "7:Item");
  FreeCompileState(state);
}

// The rules a compile kept: "Judge<n>=<code>", "Item<n>=<first option
// code>/<first condition>", "<Kind><n>" for the others.
std::string KeptRules(const DescriptionCompileState* state) {
  static const char* const kKinds[kRuleKindCount] = {"Judge", "Item", "Action", "Transact", "AlertAction", "Alert"};
  std::string kept;
  for (const JudgeRule* j = state->judges; j; j = j->next)
    kept += "Judge" + std::to_string(j->number) + "=" + Cells(j->code, static_cast<size_t>(j->codeSize)) + " ";
  for (int kind = kRuleItem; kind < kRuleKindCount; ++kind) {
    for (const NumberedRule* r = state->rules[kind]; r; r = r->next) {
      kept += kKinds[kind] + std::to_string(r->number);
      if (kind == kRuleItem && r->entries)
        kept += "=" + std::to_string(LoadU16(r->entries, kOcCode)) + "/" +
                std::to_string(LoadU64(r->entries, kOcFirst));
      kept += " ";
    }
  }
  return kept;
}

TEST(DescriptionCompiler, DuplicateRuleNumbersAreRejected) {
  struct Case {
    const char* name;
    const char* text;
    const char* kept;
    const char* rejected;
  } cases[] = {
      {"two Judges of one number", "*Judge 5: XPD_A\n*Judge 5: XPD_B\n", "Judge5=1,7 3,10 ", "2:Judge"},
      {"two Items of one number", "*Item 2: { V_ONE NULL NULL NULL }\n*Item 2: { V_TWO NULL NULL NULL }\n",
       "Item2=1/0 ", "2:Item"},
      {"numbers agreeing in the low 16 bits",
       "*Item 2: { V_ONE NULL NULL NULL }\n*Item 65538: { V_TWO NULL NULL NULL }\n", "Item2=1/0 ", "2:Item"},
      {"the duplicate's name names nothing",
       "*Judge 5=A: XPD_A\n*Judge 5=B: XPD_B\n*Item 1: { V_ONE B NULL NULL }\n*Item 3: { V_TWO A NULL NULL }\n",
       "Judge5=1,7 3,10 Item1=1/0 Item3=2/5 ", "2:Judge"},
      {"a rejected rule takes no number", "*Judge 5: XPD_Nothing\n*Judge 5: XPD_B\n", "Judge5=1,15 3,10 ", "1:Judge"},
      {"numbers are per kind",
       "*Judge 2: XPD_A\n*Item 2: { V_ONE Judge2 NULL NULL }\n*Action 2: { XPD_A V_TWO }\n"
       "*Transact 2: { Judge2 Action2 }\n*AlertAction 2: { XPD_A Transact2 XPD_IDD_PRESET XPD_IDC_Choice }\n"
       "*Alert 2: { Judge2 XPD_ScaleIllegalMessage MB_ICONSTOP MB_OK AlertAtOnce AlertAction2 }\n",
       "Judge2=1,7 3,10 Item2=1/2 Action2 Transact2 AlertAction2 Alert2 ", ""},
      {"every kind refuses a second",
       "*Action 4: { XPD_A V_ONE }\n*Action 4: { XPD_A V_TWO }\n*Transact 4: { NULL Action4 }\n"
       "*Transact 4: { NULL Action4 }\n*AlertAction 4: { XPD_A Transact4 XPD_IDD_PRESET XPD_IDC_Choice }\n"
       "*AlertAction 4: { XPD_A Transact4 XPD_IDD_PRESET XPD_IDC_Choice }\n"
       "*Alert 4: { NULL XPD_ScaleIllegalMessage MB_ICONSTOP MB_OK AlertAtOnce AlertAction4 }\n"
       "*Alert 4: { NULL XPD_ScaleIllegalMessage MB_ICONSTOP MB_OK AlertAtOnce AlertAction4 }\n",
       "Action4 Transact4 AlertAction4 Alert4 ", "2:Action 4:Transact 6:AlertAction 8:Alert"},
  };
  for (const Case& c : cases) {
    DescriptionCompileState* state = Compile(c.text);
    ASSERT_NE(state, nullptr) << c.name;
    EXPECT_EQ(KeptRules(state), c.kept) << c.name;
    EXPECT_EQ(Rejected(state), c.rejected) << c.name;
    FreeCompileState(state);
  }
}

TEST(DescriptionCompiler, ActionValues) {
  DescriptionCompileState* state = Compile(
      "*OpenUI *XPD_A: PickOne\n*XPD_A V_ONE: \"\"\n*XPD_A V_TWO: \"\"\n*XPD_A V_THREE: \"\"\n"
      "*DefaultXPD_A: V_TWO\n"
      "*Action 1: { XPD_A Default }\n"
      "*CloseUI\n"
      "*Action 2: { XPD_A Default XPD_IDD_PRESET 7 XPD_B V_THREE XPD_Nothing Default XPD_Late Default }\n"
      "*OpenUI *XPD_Late: PickOne\n*XPD_Late V_ONE: \"\"\n*DefaultXPD_Late: V_ONE\n*CloseUI\n");
  ASSERT_NE(state, nullptr);
  // While its block is open the default holds the option code 2, read as an
  // index; after "CloseUI" it is the index of V_TWO.
  const uint8_t* open = Rule(state, kRuleAction, 1)->entries;
  EXPECT_EQ(LoadI32(open, kAeValue), 3);
  const uint8_t* e = Rule(state, kRuleAction, 2)->entries;
  EXPECT_EQ(LoadU16(e, kAeId), 7);
  EXPECT_EQ(LoadI32(e, kAeValue), 2);
  e = LoadLink(e, kAeNext);
  EXPECT_EQ(LoadU16(e, kAeId), 1001);
  EXPECT_EQ(LoadU16(e, kAeKind), 1);
  EXPECT_EQ(LoadI32(e, kAeValue), 7);
  e = LoadLink(e, kAeNext);
  EXPECT_EQ(LoadI32(e, kAeValue), 3);
  e = LoadLink(e, kAeNext);
  EXPECT_EQ(LoadU16(e, kAeId), 0);
  e = LoadLink(e, kAeNext);
  EXPECT_EQ(LoadU16(e, kAeId), 54);
  EXPECT_EQ(LoadI32(e, kAeValue), 0);  // its block comes later
  EXPECT_EQ(GetImageItemDefault(54, state->header), 1);
  FreeCompileState(state);
}

TEST(DescriptionCompiler, OnlyFirstExclusiveCounts) {
  DescriptionCompileState* state = Compile(
      "*Exclusive: { }\n"
      "*Exclusive: { { XPD_A Judge1 NULL Item2 Alert3 Transact4 Transact5 Judge6 } { XPD_B } }\n"
      "*Exclusive: { { XPD_C } }\n"
      "*Exclusive: XPD_C\n");
  ASSERT_NE(state, nullptr);
  const uint8_t* g = state->ruleGroups;
  ASSERT_EQ(CountChain(g), 2);
  EXPECT_EQ(LoadU16(g, kCbNameKey), 101);
  EXPECT_EQ(LoadU64(g, kCbFirst), 1u);
  EXPECT_EQ(LoadU64(g, kCbSecond), 0u);
  EXPECT_EQ(LoadU64(g, kCbOptions), 2u);
  EXPECT_EQ(LoadU64(g, kCbSwitches), 3u);
  EXPECT_EQ(LoadU64(g, kCbActions), 4u);
  EXPECT_EQ(LoadU64(g, kCbActions2), 5u);
  EXPECT_EQ(LoadU64(g, kCbThird), 6u);
  EXPECT_EQ(LoadU16(LoadLink(g, kCbNext), kCbNameKey), 102);
  EXPECT_EQ(Rejected(state), "4:Exclusive");
  FreeCompileState(state);
}

TEST(DescriptionCompiler, ConditionsNamingNoJudgeAreDropped) {
  DescriptionCompileState* state = Compile(
      "*Judge 1=J: XPD_A\n"
      "*Transact 2: { { J Action1 } { NULL Action2 } { Jx Action3 } { Judge9 Action4 } { Judge3 Action5 } }\n"
      "*CommandGroup: JobStart {\n"
      "  Command: J { Type: FontType }\n"
      "  Command: Typo { Type: FontType } Else { Type: FontType }\n"
      "  Command: Judge8 { Type: FontType }\n"
      "  Command: NULL { Type: FontType }\n"
      "}\n"
      "*Judge 3: XPD_B\n");
  ASSERT_NE(state, nullptr);
  std::string kept;
  for (const uint8_t* e = Rule(state, kRuleTransact, 2)->entries; e; e = LoadLink(e, kArNext))
    kept += std::to_string(LoadU64(e, kArCondition)) + "/" + std::to_string(LoadU64(e, kArEntries)) + " ";
  EXPECT_EQ(kept, "1/1 0/2 3/5 ");  // a later Judge still counts
  const uint8_t* group = LoadLink(state->header, kHdrCommandGroups + 8 * kGroupSlotJobStart);
  ASSERT_NE(group, nullptr);
  std::string conditions;
  for (const uint8_t* n = LoadLink(group, kBlkThen); n; n = LoadLink(n, kCnNext))
    conditions += std::to_string(LoadU64(LoadLink(n, kCnBlock), kBlkCondition)) + " ";
  EXPECT_EQ(conditions, "1 0 ");
  EXPECT_EQ(Rejected(state), "2:Transact 3:CommandGroup 2:Transact 3:CommandGroup");
  FreeCompileState(state);
}

TEST(DescriptionCompiler, Dispatch) {
  std::string longName(150, 'N');
  DescriptionCompileState* state = Compile(
      "*FileVersion: 1\n"
      "*Unknown: 1\n"
      "*Judge 1: " + longName + "\n"
      "*Item 2: { " + longName + " }\n"
      "*Judge 2: XPD_A\n*Judge 3: XPD_B\n");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(Rejected(state), "2:Unknown 3:Judge 4:Item");
  EXPECT_EQ(state->keywordHits[0], 1u);
  EXPECT_EQ(state->keywordHits[14], 2u);
  EXPECT_EQ(state->keywordHint, 15);
  FreeCompileState(state);
}

TEST(DescriptionCompiler, MissingFileFailsEmptyTextCompiles) {
  EXPECT_EQ(ParseDescriptionFileWith(u"C:\\nowhere\\none.ppd", &testnames::kTables), nullptr);
  DescriptionCompileState* state = Compile("");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->rejectedCount, 0u);
  FreeCompileState(state);
}

TEST(DescriptionCompiler, SymbolsBelongToOneCompile) {
  // The same names stand for different numbers in the two texts.
  const std::string texts[2] = {
      "*Judge 1=P: XPD_A\n*Judge 2=Q: XPD_B\n*Transact 5: { { P Action1 } { Q Action2 } }\n",
      "*Judge 2=P: XPD_C\n*Judge 1=Q: XPD_A\n*Transact 5: { { P Action1 } { Q Action2 } }\n",
  };
  const std::string expected[2] = {"1 2 ", "2 1 "};
  bool ok[2] = {true, true};
  auto run = [&](int which) {
    for (int i = 0; i < 200; ++i) {
      DescriptionCompileState* state = Compile(texts[which]);
      std::string got;
      for (const uint8_t* e = Rule(state, kRuleTransact, 5)->entries; e; e = LoadLink(e, kArNext))
        got += std::to_string(LoadU64(e, kArCondition)) + " ";
      if (got != expected[which]) ok[which] = false;
      FreeCompileState(state);
    }
  };
  std::thread a(run, 0);
  std::thread b(run, 1);
  a.join();
  b.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);
}

TEST(DescriptionCompiler, EveryAllocationMayFail) {
  const std::string text =
      "*FileVersion: 1\n*UIResDLLName: \"UI.DLL\"\n*Judge 1=J: XPD_A == V_ONE\n*Judge 2: J && (XPD_B || 3)\n"
      "*Item 1: { { V_ONE J } }\n*Action 1: { XPD_A V_TWO }\n*Transact 1: { { J Action1 } { Nope Action1 } }\n"
      "*AlertAction 1: { XPD_A Transact1 XPD_IDD_PRESET XPD_IDC_Choice }\n"
      "*Alert 1: { J XPD_ScaleIllegalMessage MB_ICONSTOP MB_OK AlertAtOnce AlertAction1 }\n"
      "*Exclusive: { { XPD_A J NULL Item1 Alert1 Transact1 NULL NULL } }\n"
      "*OpenUI *XPD_Paper: PickPage\n*XPD_Paper P_A4: \"A4\"\n*PageMMValue XPD_Paper P_A4: \"2100 2970\"\n"
      "*PageValue XPD_Paper P_A4: R_600 O_PORTRAIT \"1 2 3 4\"\n*OptionCommand: {\"a\" \"b\"}\n*CloseUI\n"
      "*OpenUI *XPD_Paper 2: PickPage\n*CloseUI\n"
      "*CommandString 1: \"x\"\n*CommandGroup: JobStart { Command: J { Type: StringType 1 } Else { Type: FontType } }\n"
      "*DeviceFonts: IDList { {\"F\" 1} }\n";
  size_t baseline = standin::LiveAllocations();
  uint64_t before = standin::AllocationCount();
  DescriptionCompileState* full = Compile(text);
  int requests = static_cast<int>(standin::AllocationCount() - before);
  ASSERT_NE(full, nullptr);
  FreeCompileState(full);
  ASSERT_GT(requests, 10);
  for (int k = 0; k < requests; ++k) {
    standin::FailAllocations(k, 1);
    DescriptionCompileState* state = Compile(text);
    standin::FailAllocations(-1, 0);
    EXPECT_EQ(state, nullptr) << "failing request " << k;
    FreeCompileState(state);
    EXPECT_EQ(standin::LiveAllocations(), baseline) << "failing request " << k;
  }
  // Records are cut from the compile's arena, and only the record that
  // needs a new chunk can fail. Command strings ahead of the text fill the
  // first chunk by one more each time, so that the chunk runs out at each
  // record of the text in turn; failing every request there must still
  // keep nothing.
  std::string padding;
  for (int n = 0; n < 1100; ++n) padding += "*CommandString 9: \"\"\n";
  for (int n = 1100; n < 1500; ++n) {
    padding += "*CommandString 9: \"\"\n";
    const std::string padded = "*FileVersion: 1\n" + padding + text.substr(text.find('\n') + 1);
    uint64_t start = standin::AllocationCount();
    DescriptionCompileState* whole = Compile(padded);
    int count = static_cast<int>(standin::AllocationCount() - start);
    ASSERT_NE(whole, nullptr) << n;
    FreeCompileState(whole);
    for (int k = 0; k < count; ++k) {
      standin::FailAllocations(k, 1);
      DescriptionCompileState* state = Compile(padded);
      standin::FailAllocations(-1, 0);
      EXPECT_EQ(state, nullptr) << n << " command strings, failing request " << k;
      FreeCompileState(state);
      EXPECT_EQ(standin::LiveAllocations(), baseline) << n << " command strings, failing request " << k;
    }
  }
}

TEST(DescriptionCompiler, ArenaRecordsOfALargeCompile) {
  // Two PickOne options with texts of their own per item, over the item
  // names of the static tables: far more records than an arena's first
  // heap blocks.
  const NameTables* tables = GetTemplateNameTables();
  const char* first = tables->values->rows[0].symbol;
  const char* second = tables->values->rows[1].symbol;
  std::string text = "*FileVersion: 1\n";
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (int i = 0; i < tables->items->count && names.size() < 1500; ++i) {
    std::string name = tables->items->rows[i].symbol;
    if (name.rfind("XPD_IDC_", 0) == 0 || name.rfind("XPD_IDD_", 0) == 0 || !seen.insert(name).second) continue;
    std::string n = std::to_string(names.size());
    text += "*OpenUI *" + name + ": PickOne\n*" + name + " " + first + ": \"T" + n + "a\"\n*" + name + " " + second +
            ": \"T" + n + "b\"\n*OptionCommand: {\"C" + n + "\"}\n*CloseUI\n";
    names.push_back(name);
  }
  size_t baseline = standin::LiveAllocations();
  DescriptionCompileState* state =
      ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), nullptr);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->rejectedCount, 0u);
  size_t size = MeasureDescription(state);
  auto* block = static_cast<uint8_t*>(AllocZero(size));
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(SerializeDescription(block, size, state), 1);
  ASSERT_EQ(RelocateDescription(block, size), 1);
  size_t index = 0;
  for (const uint8_t* node = LoadLink(block, kHdrItemList); node; node = LoadLink(node, kNodeNext), ++index) {
    ASSERT_LT(index, names.size());
    std::string n = std::to_string(index);
    const uint8_t* a = GetNodeOptions(node);
    ASSERT_NE(a, nullptr) << names[index];
    const uint8_t* b = GetNextOption(a);
    ASSERT_NE(b, nullptr) << names[index];
    EXPECT_STREQ(reinterpret_cast<const char*>(LoadLink(a, kOptText)), ("T" + n + "a").c_str());
    EXPECT_STREQ(reinterpret_cast<const char*>(LoadLink(b, kOptText)), ("T" + n + "b").c_str());
    EXPECT_EQ(GetNextOption(b), nullptr);
  }
  EXPECT_EQ(index, names.size());
  FreeMem(block);
  EXPECT_EQ(standin::LiveAllocations(), baseline);
}

std::string SampleText() {
  std::ifstream in(std::string(TPLX_SOURCE_DIR) + "/data/ZTAEE1.XPD", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DescriptionCompiler, SampleDataFile) {
  standin::TempWorld world;
  std::string host = standin::HostPathOf(u"C:\\drivers\\ZTAEE1.XPD");
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::string text = SampleText();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::ofstream(host, std::ios::binary) << text;
  DescriptionCompileState* state = ParseDescriptionFile(u"C:\\drivers\\ZTAEE1.XPD");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(Rejected(state), "");
  for (int row = 0; row < kDescKeywordCount; ++row)
    EXPECT_GT(state->keywordHits[row], 0u) << kDescKeywords[row].keyword;
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(state->header + kHdrVersion)), u"7.89");
  std::set<int> types;
  bool variant = false;
  bool identity = false;
  for (const uint8_t* n = LoadLink(state->header, kHdrItemList); n; n = LoadLink(n, kNodeNext)) {
    uint16_t type = LoadU16(n, kNodeUiType);
    types.insert(type & ~kUiModifierBits);
    if (type & kUiTypeUnknown) types.insert(kUiTypeUnknown);
    if (type & kUiIdentity) identity = true;
    else if (LoadU16(n, kNodeLinkedKey) != 0) variant = true;
  }
  EXPECT_EQ(types, (std::set<int>{kUiPickOne, kUiPickMany, kUiBoolean, kUiNumeric, kUiString, kUiPickPage,
                                  kUiPickSlot, kUiFontTbl, kUiTypeUnknown}));
  EXPECT_TRUE(variant);
  EXPECT_TRUE(identity);
  for (uint16_t id : {8, 13, 982, 10012}) EXPECT_NE(FindImageItemNode(state->header, id), nullptr) << id;
  EXPECT_NE(state->judges, nullptr);
  for (int kind = kRuleItem; kind < kRuleKindCount; ++kind) EXPECT_NE(state->rules[kind], nullptr) << kind;
  EXPECT_NE(state->ruleGroups, nullptr);
  for (int slot = 0; slot < kGroupSlotCount; ++slot)
    EXPECT_NE(LoadLink(state->header, kHdrCommandGroups + 8 * static_cast<size_t>(slot)), nullptr) << slot;
  EXPECT_GT(LoadU32(state->header, kHdrDeviceFontCount), 0u);
  EXPECT_GT(LoadU32(state->header, kHdrFontCartridgeCount), 0u);
  FreeCompileState(state);
}

TEST(DescriptionCompiler, MutatedSampleCompilesOrFailsCleanly) {
  const std::string text = SampleText();
  ASSERT_FALSE(text.empty());
  std::mt19937 random(117);
  size_t baseline = standin::LiveAllocations();
  for (int round = 0; round < 300; ++round) {
    std::string mutated = text;
    switch (round % 4) {
      case 0:  // truncated
        mutated.resize(random() % mutated.size());
        break;
      case 1:  // bytes flipped
        for (int i = 0; i < 8; ++i) mutated[random() % mutated.size()] = static_cast<char>(random() & 0xFF);
        break;
      default: {  // a quote or a brace dropped
        const char wanted = round % 4 == 2 ? '"' : (random() & 1 ? '{' : '}');
        for (size_t start = random() % mutated.size(), i = 0; i < mutated.size(); ++i) {
          size_t at = (start + i) % mutated.size();
          if (mutated[at] == wanted) {
            mutated.erase(at, 1);
            break;
          }
        }
        break;
      }
    }
    DescriptionCompileState* state = ParseDescriptionText(reinterpret_cast<const uint8_t*>(mutated.data()),
                                                          static_cast<uint32_t>(mutated.size()), nullptr);
    FreeCompileState(state);
    ASSERT_EQ(standin::LiveAllocations(), baseline) << "round " << round;
  }
}

}  // namespace
