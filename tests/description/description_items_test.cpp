// Tests of the item, option, command-group, font and header keywords.
// - Item blocks: UI type words (modifier bars, unknown and over-long words),
//   variants sharing their source's options and default index, "Identity"
//   taking an earlier item's options, default and type bits, direct slots.
// - Options and defaults: duplicates keep the first, ID lists (value
//   names, or option codes as numbers from 1 to 65535 in a table), Boolean
//   texts, a default naming no option becoming index 0.
// - Value records: "NumericValue" field order, "StringValue" with the bar
//   directly after the kind word or after a blank, value statements on an
//   item of another type rejected.
// - Paper and tray tables: "PageValue" resolution and condition rules,
//   "PageMMValue", "SlotPaper" all-or-nothing, "TTFS" pairs.
// - Commands and header: command groups in their header slots, Command
//   blocks with ElseIf/Else, NULL without Else, command strings, font
//   lists, the version text with its quotes cut to 14, DLL names.
// - Refused statements: an option or a Default naming no value and a
//   command group of an unknown word are recorded with their lines.
// - Numbers (table): a value outside its field's range (16-bit record
//   fields and condition constants, 32-bit fields and rule numbers) rejects
//   its statement and keeps nothing of it; numbers never wrap.
#include <gtest/gtest.h>

#include <string>

#include "description/description_items.h"
#include "description/description_query.h"
#include "support/description_test_names.h"

using testnames::Compile;
using testnames::CountChain;
using testnames::Rejected;

namespace {

// Looks up the compiled item node for a slot number in the header. The cases read XPD_A at 7,
// XPD_B at 15 and XPD_C at 16. A refused block leaves its slot empty, so the result is null there.
const uint8_t* Slot(const DescriptionCompileState* state, uint16_t id) { return FindImageItemNode(state->header, id); }

// Walks the item's option chain through the next links and writes each option's code. When the
// option has a text link, it appends "=" and the text. A space follows every entry, so three
// options with texts give "1=one 2=two 3=three ". An empty chain gives "".
std::string OptionCodes(const uint8_t* node) {
  std::string s;
  for (const uint8_t* o = LoadLink(node, kNodeOptions); o; o = LoadLink(o, kOptNext)) {
    s += std::to_string(LoadU64(o, kOptCode));
    const char* text = reinterpret_cast<const char*>(LoadLink(o, kOptText));
    if (text) s += std::string("=") + text;
    s += " ";
  }
  return s;
}

// Reads a link field as a C string. An empty link comes back as null, which is what the
// option-command check below depends on.
const char* Text(const uint8_t* rec, size_t field) { return reinterpret_cast<const char*>(LoadLink(rec, field)); }

// Each case compiles a one-item block and checks either the stored UI type word or its refusal. A
// bar modifier is read with or without blanks around it. An unknown word of up to 23 letters is
// taken with type 1, while a 24-letter word refuses the whole block, alone or after a bar.
TEST(DescriptionItems, UiTypes) {
  struct Case {
    const char* value;
    int type;  // -1: rejected
  } cases[] = {
      {"PickMany|TypeUnknown", 0x2002}, {"PickOne | TypeUnknown", 0x2001}, {"Fancy", 1},
      {"PickPage", 0x101},              {"FontTbl", 0x401},                {"String", 0x10},
      {"ABCDEFGHIJKLMNOPQRSTUVW", 1},   {"ABCDEFGHIJKLMNOPQRSTUVWX", -1},  {"PickOne|ABCDEFGHIJKLMNOPQRSTUVWX", -1},
  };
  for (const Case& c : cases) {
    DescriptionCompileState* state = Compile(std::string("*OpenUI *XPD_A: ") + c.value + "\n*CloseUI\n");
    const uint8_t* node = Slot(state, 7);
    if (c.type < 0) {
      EXPECT_EQ(node, nullptr) << c.value;
      EXPECT_EQ(Rejected(state), "1:OpenUI") << c.value;
    } else {
      ASSERT_NE(node, nullptr) << c.value;
      EXPECT_EQ(LoadU16(node, kNodeUiType), c.type) << c.value;
    }
    FreeCompileState(state);
  }
}

TEST(DescriptionItems, BlocksVariantsAndIdentity) {
  DescriptionCompileState* state = Compile(
      "*OpenUI *XPD_A: PickOne\n"
      "*XPD_A V_ONE: \"one\"\n*XPD_A V_TWO: \"two\"\n*XPD_A V_ONE: \"again\"\n"
      "*DefaultXPD_A: V_TWO\n*CloseUI\n"
      "*OpenUI *XPD_A 3: PickOne\n*XPD_A V_THREE: \"three\"\n*CloseUI\n"
      "*OpenUI *XPD_A 4: PickOne\n*DefaultXPD_A: V_THREE\n*CloseUI\n"
      "*OpenUI *XPD_B: Identity *XPD_A\n*CloseUI\n"
      "*OpenUI *XPD_C: PickOne\n*XPD_C V_ONE: \"\"\n*DefaultXPD_C: P_A4\n*CloseUI\n"
      "*OpenUI *XPD_Far: Boolean\n*OpenUI *XPD_A: PickOne\n*CloseUI\n"
      "*OpenUI *XPD_Nothing: PickOne\n");
  ASSERT_NE(state, nullptr);
  const uint8_t* plain = Slot(state, 7);
  EXPECT_EQ(OptionCodes(plain), "1=one 2=two 3=three ");  // the variant's option went to the source
  // The default index counts from zero along the chain, so V_TWO, the second option, gives 1.
  EXPECT_EQ(LoadI16(plain, kNodeDefault), 1);
  // 101 is the key this test reads back as XPD_A's linked key, and the second key picks the
  // variant number.
  const uint8_t* variant3 = FindDescNodeByKeys(state, 101, 3);
  const uint8_t* variant4 = FindDescNodeByKeys(state, 101, 4);
  ASSERT_NE(variant3, nullptr);
  EXPECT_EQ(LoadLink(variant3, kNodeOptions), LoadLink(plain, kNodeOptions));
  EXPECT_EQ(LoadI16(variant3, kNodeDefault), 1);  // kept its source's index
  // Variant 4's own Default names V_THREE, the third option of the shared chain, so its index is
  // 2.
  EXPECT_EQ(LoadI16(variant4, kNodeDefault), 2);
  const uint8_t* identity = Slot(state, 15);
  // The Identity item carries its own type word, but the options and default index are the same as
  // XPD_A's.
  EXPECT_EQ(LoadU16(identity, kNodeUiType), 0x1001);
  EXPECT_EQ(LoadU16(identity, kNodeLinkedKey), 101);
  EXPECT_EQ(LoadLink(identity, kNodeOptions), LoadLink(plain, kNodeOptions));
  EXPECT_EQ(LoadI16(identity, kNodeDefault), 1);
  EXPECT_EQ(LoadI16(Slot(state, 16), kNodeDefault), 0);  // default names no option
  EXPECT_EQ(LoadU16(Slot(state, 1600), kNodeUiType), kUiBoolean);  // found through the list
  EXPECT_EQ(Rejected(state), "20:OpenUI 22:OpenUI");
  // The six items on the list are XPD_A, its variants 3 and 4, XPD_B, XPD_C and XPD_Far.
  EXPECT_EQ(CountChain(LoadLink(state->header, kHdrItemList)), 6);
  FreeCompileState(state);
}

TEST(DescriptionItems, IdListsAndBooleans) {
  DescriptionCompileState* state = Compile(
      "*OpenUI *XPD_A: PickMany\n*XPD_A: IDList { V_ONE {V_TWO \"two\"} V_ONE V_THREE }\n*CloseUI\n"
      "*OpenUI *XPD_B: PickOne\n*XPD_B: IDList { V_TWO Nope V_THREE }\n*CloseUI\n"
      "*OpenUI *XPD_C: Boolean\n*XPD_C True: \"on\"\n*XPD_C False: \"off\"\n*XPD_C True: \"ON\"\n"
      "*DefaultXPD_C: True\n*CloseUI\n");
  ASSERT_NE(state, nullptr);
  // The repeated V_ONE in the list adds nothing, and a braced entry gives its option a text.
  EXPECT_EQ(OptionCodes(Slot(state, 7)), "1 2=two 3 ");
  // The list stops at the unknown name Nope, so V_THREE after it is never added and only V_TWO's
  // code remains.
  EXPECT_EQ(OptionCodes(Slot(state, 15)), "2 ");
  const uint8_t* record = LoadLink(Slot(state, 16), kNodeOptions);
  // For a Boolean item both texts live in one record, and the later True statement replaces "on"
  // with "ON".
  EXPECT_STREQ(Text(record, kBoolTrueText), "ON");
  EXPECT_STREQ(Text(record, kBoolFalseText), "off");
  EXPECT_EQ(GetImageItemDefault(16, state->header), 1);
  FreeCompileState(state);
}

// An ID list's entry may be a number: the option code itself (1 to
// 65535), alone or with a text; anything else that names no value refuses
// the statement from there.
TEST(DescriptionItems, IdListsTakeOptionCodesAsNumbers) {
  // Each case gives the list, the option codes expected afterwards and the expected rejection
  // record.
  struct Case {
    const char* list;
    const char* codes;
    const char* rejected;
  } cases[] = {
      {"{ 264 V_TWO {300 \"plain\"} 65535 }", "264 2 300=plain 65535 ", ""},
      {"{ 264 0 300 }", "264 ", "2:XPD_B"},
      {"{ 264 65536 300 }", "264 ", "2:XPD_B"},
      {"{ 264 -1 300 }", "264 ", "2:XPD_B"},
      {"{ 264 12x 300 }", "264 ", "2:XPD_B"},
      {"{ 99999999999999999999 }", "", "2:XPD_B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    DescriptionCompileState* state =
        Compile(std::string("*OpenUI *XPD_B: PickOne\n*XPD_B: IDList ") + c.list + "\n*CloseUI\n");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(OptionCodes(Slot(state, 15)), c.codes);
    EXPECT_EQ(Rejected(state), c.rejected);
    FreeCompileState(state);
  }
}

TEST(DescriptionItems, ValueRecords) {
  DescriptionCompileState* state = Compile(
      "*OpenUI *XPD_Count: Numeric\n*NumericValue: 235 \"1 100 20 400\"\n*CloseUI\n"
      "*OpenUI *XPD_Far: Numeric\n*NumericValue: \"-5, 0, -10, 10, 6, 7, 254, 100\"\n*CloseUI\n"
      "*OpenUI *XPD_Code: String\n*StringValue: 8 ASCII|Password\n*DefaultXPD_Code: V_TWO\n*CloseUI\n"
      "*OpenUI *XPD_C: String\n*StringValue: 16 Capital |ShowSmall\n*CloseUI\n"
      "*OpenUI *XPD_A: PickOne\n*NumericValue: \"1\"\n*StringValue: 3 ASCII\n*CloseUI\n");
  ASSERT_NE(state, nullptr);
  const uint8_t* n = LoadLink(Slot(state, 12), kNodeOptions);
  // The number before the quotes goes to the leading field. The four quoted numbers fill the
  // first, default, minimum and maximum fields in that order, and the unused fifth to eighth
  // fields stay 0.
  EXPECT_EQ(LoadI16(n, kNumLeading), 235);
  EXPECT_EQ(LoadI16(n, kNumFirst), 1);
  EXPECT_EQ(LoadI32(n, kNumDefault), 100);
  EXPECT_EQ(LoadI32(n, kNumMinimum), 20);
  EXPECT_EQ(LoadI32(n, kNumMaximum), 400);
  EXPECT_EQ(LoadI16(n, kNumFifth), 0);
  EXPECT_EQ(LoadI16(n, kNumEighth), 0);
  const uint8_t* m = LoadLink(Slot(state, 1600), kNodeOptions);
  // Without a leading number, eight quoted numbers fill every field. For example -5 goes to first,
  // -10 to minimum and 7, 254 and 100 to the sixth to eighth fields.
  EXPECT_EQ(LoadI16(m, kNumFirst), -5);
  EXPECT_EQ(LoadI32(m, kNumMinimum), -10);
  EXPECT_EQ(LoadI16(m, kNumSixth), 7);
  EXPECT_EQ(LoadI16(m, kNumSeventh), 254);
  EXPECT_EQ(LoadI16(m, kNumEighth), 100);
  const uint8_t* s = LoadLink(Slot(state, 203), kNodeOptions);
  EXPECT_EQ(LoadI16(s, kStrMaxLength), 8);
  EXPECT_EQ(LoadI16(s, kStrCharKind), 2);
  EXPECT_EQ(LoadI16(s, kStrDisplay), 0);  // the bar ended the kind word
  EXPECT_EQ(LoadI16(s, kStrDefault), 2);
  const uint8_t* t = LoadLink(Slot(state, 16), kNodeOptions);
  // With a blank between "Capital" and the bar, the display word after the bar is read too, unlike
  // XPD_Code's "ASCII|Password".
  EXPECT_EQ(LoadI16(t, kStrCharKind), 8);
  EXPECT_EQ(LoadI16(t, kStrDisplay), 0x400);
  EXPECT_EQ(LoadLink(Slot(state, 7), kNodeOptions), nullptr);
  EXPECT_EQ(Rejected(state), "15:NumericValue 16:StringValue");
  FreeCompileState(state);
}

TEST(DescriptionItems, PapersAndTrays) {
  DescriptionCompileState* state = Compile(
      "*OpenUI *XPD_Paper: PickPage\n*XPD_Paper P_A4: \"A4\"\n*XPD_Paper P_LETTER: \"LT\"\n"
      "*PageMMValue XPD_Paper P_A4: \"2100 2970\"\n"
      "*PageValue XPD_Paper P_A4: R_600 O_PORTRAIT \"100 100 4760 6815\"\n"
      "*PageValue XPD_Paper P_A4: 1200 O_LANDSCAPE XPD_Flag True \"1 2 3 4 5 6\"\n"
      "*PageValue XPD_Paper P_A4: 0 O_PORTRAIT \"1 2 3 4\"\n"
      "*PageValue XPD_Paper P_A4: Dpi O_PORTRAIT \"1 2 3 4\"\n"
      "*PageValue XPD_Paper P_A4: R_600 O_PORTRAIT XPD_Nothing True \"1 2 3 4\"\n"
      "*PageValue XPD_Paper P_LEGAL: R_600 O_PORTRAIT \"1 2 3 4\"\n"
      "*CloseUI\n"
      "*OpenUI *XPD_Tray: PickSlot\n*XPD_Tray T_AUTO: \"auto\"\n*XPD_Tray T_ONE: \"one\"\n"
      "*SlotPaper XPD_Tray T_AUTO: { P_A4 P_LETTER }\n"
      "*SlotPaper XPD_Tray T_ONE: {P_A4\n P_LEGAL }\n"
      "*SlotPaper XPD_Tray T_ONE: { P_A4 Nope }\n"
      "*CloseUI\n"
      "*OpenUI *XPD_Fonts: FontTbl\n*XPD_Fonts V_ONE: \"sub\"\n"
      "*TTFS XPD_Fonts V_ONE: IDList { {\"Arial\" \"Helvetica\"} {\"Times\" \"Roman\"} {\"Bad\"} }\n"
      "*CloseUI\n");
  ASSERT_NE(state, nullptr);
  const uint8_t* a4 = LoadLink(Slot(state, 8), kNodeOptions);
  EXPECT_EQ(LoadI32(a4, kOptPaperWidth), 2100);
  EXPECT_EQ(LoadI32(a4, kOptPaperLength), 2970);
  const uint8_t* area = LoadLink(a4, kOptPaperAreas);
  ASSERT_EQ(CountChain(area), 2);
  EXPECT_EQ(LoadU16(area, kAreaResolution), 600);
  EXPECT_EQ(LoadU16(area, kAreaOrientation), 2026);
  EXPECT_EQ(LoadU16(area, kAreaCondKey), 0);
  // Four numbers fill up to the print height, so the paper fields after it stay 0. The six numbers
  // of the second area reach the paper height, which here is 6.
  EXPECT_EQ(LoadI32(area, kAreaPrintHeight), 6815);
  EXPECT_EQ(LoadI32(area, kAreaPaperWidth), 0);
  area = LoadLink(area, kAreaNext);
  EXPECT_EQ(LoadU16(area, kAreaResolution), 1200);
  // A condition of an item and True is stored as that item's key 107 and the value 1. An area
  // without a condition keeps key 0.
  EXPECT_EQ(LoadU16(area, kAreaCondKey), 107);
  EXPECT_EQ(LoadU16(area, kAreaCondValue), 1);
  EXPECT_EQ(LoadI32(area, kAreaPaperHeight), 6);
  const uint8_t* autoTray = LoadLink(Slot(state, 13), kNodeOptions);
  const uint8_t* oneTray = LoadLink(autoTray, kOptNext);
  EXPECT_EQ(LoadI32(autoTray, kOptSlotCount), 2);
  EXPECT_EQ(LoadU16(LoadLink(autoTray, kOptSlotPapers), 2), 1);
  EXPECT_EQ(LoadI32(oneTray, kOptSlotCount), 2);  // the bad list stored nothing
  EXPECT_EQ(LoadU16(LoadLink(oneTray, kOptSlotPapers), 2), 5);
  const uint8_t* fonts = LoadLink(Slot(state, 180), kNodeOptions);
  // The entry {"Bad"} has no second name and is not counted, while the option's own text "sub" is
  // kept beside the pairs.
  EXPECT_EQ(LoadI32(fonts, kOptFontCount), 2);
  EXPECT_STREQ(Text(LoadLink(fonts, kOptFontSecond), 8), "Roman");
  EXPECT_STREQ(Text(fonts, kOptText), "sub");
  EXPECT_EQ(Rejected(state), "7:PageValue 8:PageValue 9:PageValue 10:PageValue 18:SlotPaper");
  FreeCompileState(state);
}

TEST(DescriptionItems, CommandGroupsAndStrings) {
  DescriptionCompileState* state = Compile(
      "*Judge 1=On: XPD_A\n*Judge 2=Off: XPD_B\n"
      "*CommandString 1: \"<1B>%-12345X\"\n*CommandString 2: nothing\n*CommandString 1: \"second\"\n"
      "*CommandGroup: DocReset { Type: StringType 1 }\n"
      "*CommandGroup: JobStart {\n"
      "  Type: StringType 1\n"
      "  Type: GroupType XPD_Count 3\n"
      "  Type: GroupType XPD_Nothing 4 Type: FontType\n"
      "  Type: StringType 0\n"
      "  Command: On { Type: FontType } ElseIf: Off { Type: StringType 1 } Else { Type: FontType }\n"
      "  Command: NULL { Type: FontType }\n"
      "  Command: On { }\n"
      "  Type: FontType\n"
      "}\n"
      "*CommandGroup: PageEnd { Command: NULL { Type: FontType } Else { Type: FontType } Type: FontType }\n"
      "*CommandGroup: Nowhere { Type: FontType }\n");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(Rejected(state), "4:CommandString 18:CommandGroup");
  const CommandStringEntry* cs = state->commandStrings;
  // The hex pair in angle brackets becomes a single byte.
  EXPECT_STREQ(cs->text, "\x1b-12345X");
  EXPECT_EQ(cs->length, 9);
  // Each group slot holds an 8-byte link starting at the header's command-group field. JobEnd is
  // never given, so its slot stays null.
  auto group = [&](int slot) { return LoadLink(state->header, kHdrCommandGroups + 8 * static_cast<size_t>(slot)); };
  EXPECT_NE(group(kGroupSlotDocReset), nullptr);
  EXPECT_EQ(group(kGroupSlotJobEnd), nullptr);
  std::string kinds;
  for (const uint8_t* n = LoadLink(group(kGroupSlotJobStart), kBlkThen); n; n = LoadLink(n, kCnNext))
    kinds += std::to_string(LoadU64(n, kCnKind));
  // The kinds are read along JobStart's chain. The second node is the GroupType entry for
  // XPD_Count, with key 108 and number 3, and the third is the first Command.
  EXPECT_EQ(kinds, "21334");
  const uint8_t* item = LoadLink(LoadLink(group(kGroupSlotJobStart), kBlkThen), kCnNext);
  EXPECT_EQ(LoadU16(item, kCnNameKey), 108);
  EXPECT_EQ(LoadI16(item, kCnNumber), 3);
  const uint8_t* conditional = LoadLink(item, kCnNext);
  const uint8_t* block = LoadLink(conditional, kCnBlock);
  // The On command's block keeps Judge rule 1 as its condition. Its ElseIf block keeps rule 2 and
  // has its own Else link.
  EXPECT_EQ(LoadU64(block, kBlkCondition), 1u);
  const uint8_t* elseIf = LoadLink(block, kBlkElse);
  ASSERT_NE(elseIf, nullptr);
  EXPECT_EQ(LoadU64(LoadLink(elseIf, kCnBlock), kBlkCondition), 2u);
  EXPECT_NE(LoadLink(LoadLink(elseIf, kCnBlock), kBlkElse), nullptr);
  // After NULL "Else" is no statement: it ends the group's list.
  EXPECT_EQ(CountChain(LoadLink(group(kGroupSlotPageEnd), kBlkThen)), 1);
  FreeCompileState(state);
}

TEST(DescriptionItems, HeaderTextsAndFonts) {
  DescriptionCompileState* state = Compile(
      "*FileVersion: \"7.89 build 2024-01\"\n"
      "*UIResDLLName: \"ZTAEE131.DLL\"\n*ExcDepDLLName: \"OLD.DLL\"\n*ExcDepDLLName: none\n"
      "*DeviceFonts: IDList { {\"Courier\" 3} {\"Letter Gothic\" 6} {\"Bad\" 7 x} }\n"
      "*FontCartridge: IDList { {\"Cart A\" 101} {\"Cart B\"} {no 2} {\"Skipped\" 9} }\n"
      "*OpenUI *XPD_A: PickOne\n*OptionCommand: {\"@PJL SET A=\" \"<0D0A>\"}\n*OptionCommand: {\"\" \"x\"}\n*CloseUI\n");
  ASSERT_NE(state, nullptr);
  // The version text is stored inline as UTF-16, keeping its opening quote and cut to 14
  // characters.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(state->header + kHdrVersion)), u"\"7.89 build 20");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(LoadLink(state->header, kHdrUiResDllName))), u"ZTAEE131.DLL");
  EXPECT_EQ(LoadLink(state->header, kHdrDepDllName), nullptr);
  EXPECT_EQ(LoadU32(state->header, kHdrDeviceFontCount), 2u);  // the third entry is not closed
  // "Cart B" without a number gets id 0. The unquoted entry {no 2} and "Skipped" after it are not
  // counted.
  ASSERT_EQ(LoadU32(state->header, kHdrFontCartridgeCount), 2u);
  // The cartridge field links to an array of 8-byte links, one per font record.
  const uint8_t* fonts = LoadLink(state->header, kHdrFontCartridge);
  EXPECT_EQ(LoadI32(LoadLink(fonts, 0), kFontId), 101);
  EXPECT_STREQ(Text(LoadLink(fonts, 8), kFontName), "Cart B");
  EXPECT_EQ(LoadI32(LoadLink(fonts, 8), kFontId), 0);
  // The second OptionCommand's texts are the ones kept, and its empty first text is stored as a
  // null link.
  const uint8_t* texts = LoadLink(Slot(state, 7), kNodeCommandTexts);
  EXPECT_EQ(Text(texts, kCmdTextFirst), nullptr);
  EXPECT_STREQ(Text(texts, kCmdTextSecond), "x");
  FreeCompileState(state);
}

TEST(DescriptionItems, RefusedStatementsAreRecorded) {
  DescriptionCompileState* state = Compile(
      "*OpenUI *XPD_A: PickOne\n"
      "*XPD_A V_ONE: \"one\"\n"
      "*XPD_A V_NOWHERE: \"nowhere\"\n"
      "*DefaultXPD_A: V_NOWHERE\n"
      "*XPD_A: IDList { V_TWO V_NOWHERE V_THREE }\n"
      "*CloseUI\n"
      "*CommandGroup: Nowhere { Type: FontType }\n");
  ASSERT_NE(state, nullptr);
  // V_NOWHERE is not a value name, which refuses the option line, the Default and the ID list from
  // that entry on. The Nowhere group is refused as well, each recorded with its line.
  EXPECT_EQ(Rejected(state), "3:XPD_A 4:DefaultXPD_A 5:XPD_A 7:CommandGroup");
  EXPECT_EQ(state->rejectedCount, 4u);
  // The options before the unknown name of the list are kept.
  EXPECT_EQ(CountChain(LoadLink(Slot(state, 7), kNodeOptions)), 2);
  FreeCompileState(state);
}

TEST(DescriptionItems, NumbersOutsideTheirFieldsRejectTheStatement) {
  struct Case {
    const char* name;
    std::string text;
    const char* rejected;
  } cases[] = {
      {"16-bit leading id", "*OpenUI *XPD_Count: Numeric\n*NumericValue: 32768 \"1 2 3 4\"\n*CloseUI\n", "2:NumericValue"},
      {"16-bit first number", "*OpenUI *XPD_Count: Numeric\n*NumericValue: 0 \"-32769 2 3 4\"\n*CloseUI\n",
       "2:NumericValue"},
      {"32-bit default", "*OpenUI *XPD_Count: Numeric\n*NumericValue: 0 \"1 2147483648 3 4\"\n*CloseUI\n",
       "2:NumericValue"},
      {"32-bit edges fit", "*OpenUI *XPD_Count: Numeric\n*NumericValue: -32768 \"32767 2147483647 -2147483648 4\"\n*CloseUI\n",
       ""},
      {"string length", "*OpenUI *XPD_Code: String\n*StringValue: 40000 ASCII\n*CloseUI\n", "2:StringValue"},
      {"paper numbers", "*OpenUI *XPD_Paper: PickPage\n*XPD_Paper P_A4: \"A4\"\n*PageMMValue XPD_Paper P_A4: \"99999999999 1\"\n*CloseUI\n",
       "3:PageMMValue"},
      {"resolution", "*OpenUI *XPD_Paper: PickPage\n*XPD_Paper P_A4: \"A4\"\n*PageValue XPD_Paper P_A4: 65536 O_PORTRAIT \"1 2 3 4\"\n*CloseUI\n",
       "3:PageValue"},
      {"variant key", "*OpenUI *XPD_A: PickOne\n*CloseUI\n*OpenUI *XPD_A 65536: PickOne\n*CloseUI\n", "3:OpenUI"},
      {"condition constant", "*Judge 1: XPD_A == 65536\n", "1:Judge"},
      {"rule number", "*Judge 4294967297: XPD_A\n", "1:Judge"},
      {"action value", "*Action 1: { XPD_A 4294967296 }\n", "1:Action"},
      {"reference number", "*Judge 1: XPD_A\n*Transact 1: { { Judge4294967297 Action1 } }\n", "2:Transact"},
      {"group number", "*CommandGroup: JobStart { Type: GroupType XPD_Count 32768 }\n", "1:CommandGroup"},
      {"command string number", "*CommandString 4294967297: \"x\"\n", "1:CommandString"},
  };
  // Each case checks its one expected record. Case 32767/2147483647/-2147483648 shows the field
  // edges themselves are accepted.
  for (const Case& c : cases) {
    DescriptionCompileState* state = Compile(c.text);
    ASSERT_NE(state, nullptr) << c.name;
    EXPECT_EQ(Rejected(state), c.rejected) << c.name;
    FreeCompileState(state);
  }
  // Nothing of a rejected statement is kept.
  DescriptionCompileState* state = Compile(
      "*OpenUI *XPD_Count: Numeric\n*NumericValue: 0 \"1 2 3 4\"\n*NumericValue: 0 \"1 99999 3 4 70000\"\n*CloseUI\n"
      "*Judge 4294967297: XPD_A\n*CommandString 4294967297: \"x\"\n");
  ASSERT_NE(state, nullptr);
  const uint8_t* record = LoadLink(Slot(state, 12), kNodeOptions);
  EXPECT_EQ(LoadI32(record, kNumDefault), 2);
  EXPECT_EQ(LoadI16(record, kNumFifth), 0);
  EXPECT_EQ(state->judges, nullptr);
  EXPECT_EQ(state->commandStrings, nullptr);
  FreeCompileState(state);
}

}  // namespace
