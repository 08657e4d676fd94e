// Fixtures of the compiled-description tests: small name tables with items
// in every direct-slot range and of every UI type, a description that uses
// every record kind of the image, compiling a text into a stored block, and
// a walk that writes a whole image in pointer form as text, following every
// link that a reader follows.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "description/description_compiler.h"
#include "description/description_writer.h"
#include "description/description_layout.h"
#include "context/library_memory.h"
#include "items/name_tables.h"

namespace descfixture {

// Items of the direct-slot ranges (1, 717, 718, 1586, 10001, 10442), one
// without a slot (1590), two names of one item id (20), one item of each
// record kind, and a control name.
inline constexpr ItemNameEntry kItems[] = {
    {1, 301, 0, "XPD_First"},      {717, 302, 0, "XPD_LastLow"},  {718, 303, 0, "XPD_FirstMid"},
    {1586, 304, 0, "XPD_LastMid"}, {10001, 305, 0, "XPD_FirstHigh"}, {10442, 306, 0, "XPD_LastHigh"},
    {1590, 307, 0, "XPD_NoSlot"},  {20, 308, 0, "XPD_Dup"},       {20, 309, 0, "XPD_DupAlias"},
    {8, 310, 0, "XPD_Paper"},      {13, 311, 0, "XPD_Tray"},      {180, 312, 0, "XPD_Fonts"},
    {60, 313, 0, "XPD_Flag"},      {12, 314, 0, "XPD_Count"},     {203, 315, 0, "XPD_Code"},
    {0, 330, 0, "XPD_IDC_Choice"},
};
// Value names that kEveryRecord uses: three for XPD_First (item 1), two each for XPD_Paper and
// XPD_Tray, one for XPD_Fonts, and R_600 and O_PORTRAIT, whose first two fields are 0 so they
// belong to no item; they appear only in the PageValue lines.
inline constexpr ValueNameEntry kValues[] = {
    {1, 301, 1, 1, 0, "V_ONE", 1},      {1, 301, 2, 1, 0, "V_TWO", 2},     {1, 301, 3, 1, 0, "V_THREE", 3},
    {8, 310, 9, 1, 0, "P_A4", 9},       {8, 310, 1, 1, 0, "P_LETTER", 1},  {13, 311, 5601, 1, 0, "T_AUTO", 1},
    {13, 311, 5602, 1, 0, "T_ONE", 2},  {0, 0, 600, 1, 0, "R_600", 600},   {0, 0, 2026, 1, 0, "O_PORTRAIT", 1},
    {180, 312, 77, 1, 0, "F_SUB", 77},
};
// The counts of the resource and message tables are written as 1 in kResourceTable and
// kMessageTable, so adding an entry here also means changing that count.
inline constexpr ValueNameEntry kResources[] = {{0, 0, 3001, 1, 0, "IDS_EXTRA", 0}};
inline constexpr MessageEntry kMessages[] = {{428, 235, 0, "XPD_TestMessage", 0}};
// The one control of dialog XPD_IDD_MAIN; its 330 matches the key of XPD_IDC_Choice in kItems,
// which is how the AlertAction line can name it.
inline ControlRecord kControls[] = {{330, 2001, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr}};
inline const DialogRecord kDialogs[] = {{1001, 340, 1, "XPD_IDD_MAIN", 20101, kControls, 0, 1, nullptr, 0}};
// The count comes from the array's size, so rows can be added to kItems or kValues without
// touching these tables.
inline constexpr ItemNameTable kItemTable = {sizeof kItems / sizeof kItems[0], kItems};
inline constexpr ValueNameTable kValueTable = {sizeof kValues / sizeof kValues[0], kValues};
inline constexpr ValueNameTable kResourceTable = {1, kResources};
inline constexpr MessageTable kMessageTable = {1, kMessages};
// The default tables of CompileText and StoredBlock; the 1 is the number of dialogs in kDialogs.
inline const NameTables kTables = {&kItemTable, &kValueTable, &kResourceTable, &kMessageTable, 1, kDialogs};

// A description with every record kind: rules of every kind (two rule
// groups share one "Item" rule), every UI type with its records, a variant
// and an "Identity" node, option command texts, command groups with every
// node kind (one "StringType" without its string), both font lists.
inline const char kEveryRecord[] =
    "*FileVersion: 7.89\n"
    "*UIResDLLName: \"ZTAEC1US.DLL\"\n"
    "*ExcDepDLLName: \"ZTAEE140.DLL\"\n"
    "*Judge 1=J_One: XPD_First == V_ONE\n"
    "*Judge 2=J_Two: XPD_First == V_TWO || J_One\n"
    "*Item 1=I_First: { { V_ONE J_One NULL J_Two } { V_TWO J_Two J_One NULL } }\n"
    "*Action 1=A_Set: { { XPD_First V_TWO } { XPD_IDD_MAIN 0 } }\n"
    "*Transact 1=T_Set: { { J_One A_Set } { NULL A_Set } }\n"
    "*AlertAction 1=AA_Set: { XPD_First T_Set XPD_IDD_MAIN XPD_IDC_Choice }\n"
    "*Alert 1=AL_Set: { J_Two XPD_TestMessage MB_ICONQUESTION MB_YESNO AlertAtOnce AA_Set }\n"
    "*Exclusive: {\n"
    "  { XPD_First J_One J_Two I_First AL_Set T_Set T_Set J_Two }\n"
    "  { XPD_Paper NULL NULL I_First NULL NULL NULL NULL }\n"
    "}\n"
    "*OpenUI *XPD_First: PickOne\n"
    "*XPD_First V_ONE: \"One\"\n"
    "*XPD_First V_TWO: \"Two\"\n"
    "*DefaultXPD_First: V_TWO\n"
    "*OptionCommand: {\"@SET FIRST=\" \"<0D0A>\"}\n"
    "*CloseUI\n"
    "*OpenUI *XPD_First 1: PickOne\n"
    "*OptionCommand: {\"@SET FIRSTTEXT=\"}\n"
    "*CloseUI\n"
    "*OpenUI *XPD_Paper: PickPage\n"
    "*XPD_Paper P_A4: \"A4\"\n"
    "*XPD_Paper P_LETTER: \"LETTER\"\n"
    "*PageMMValue XPD_Paper P_A4: \"2100 2970\"\n"
    "*PageValue XPD_Paper P_A4: R_600 O_PORTRAIT \"100 100 4761 6816 4961 7016\"\n"
    "*PageValue XPD_Paper P_A4: R_600 O_PORTRAIT XPD_Flag True \"90 90 4781 6836 4961 7016\"\n"
    "*DefaultXPD_Paper: P_A4\n"
    "*CloseUI\n"
    "*OpenUI *XPD_Tray: PickSlot\n"
    "*XPD_Tray T_AUTO: \"ALL\"\n"
    "*XPD_Tray T_ONE: \"TRAY1\"\n"
    "*SlotPaper XPD_Tray T_ONE: { P_A4 P_LETTER P_A4 }\n"
    "*CloseUI\n"
    "*OpenUI *XPD_Fonts: FontTbl\n"
    "*XPD_Fonts F_SUB: \"SUBSTITUTE\"\n"
    "*TTFS XPD_Fonts F_SUB: IDList { {\"Arial\" \"Univers\"} {\"Times New Roman\" \"CG Times\"} }\n"
    "*CloseUI\n"
    "*OpenUI *XPD_Flag: Boolean\n"
    "*XPD_Flag True: \"ON\"\n"
    "*XPD_Flag False: \"OFF\"\n"
    "*DefaultXPD_Flag: True\n"
    "*CloseUI\n"
    "*OpenUI *XPD_Count: Numeric\n"
    "*NumericValue: 153 \"1 100 20 400 5 6 7 8\"\n"
    "*CloseUI\n"
    "*OpenUI *XPD_Code: String|TypeUnknown\n"
    "*StringValue: 8 Numeric |Password\n"
    "*CloseUI\n"
    "*OpenUI *XPD_LastLow: PickMany|TypeUnknown\n"
    "*XPD_LastLow: IDList { V_ONE V_TWO V_THREE }\n"
    "*CloseUI\n"
    "*OpenUI *XPD_FirstHigh: Identity *XPD_First\n"
    "*OptionCommand: {\"@SET HIGH=\" \"<0D0A>\"}\n"
    "*CloseUI\n"
    "*CommandString 1: \"@PJL JOB<0D0A>\"\n"
    "*CommandString 2: \"@PJL EOJ<0D0A>\"\n"
    "*CommandGroup: JobStart {\n"
    "  Type: StringType 1\n"
    "  Command: J_One { Type: GroupType XPD_First 3 }\n"
    "  ElseIf: J_Two { Type: FontType }\n"
    "  Else { Type: StringType 2 }\n"
    "  Type: StringType 9\n"
    "}\n"
    "*CommandGroup: DocReset { Command: NULL { Type: GroupType XPD_Count } }\n"
    "*CommandGroup: PageEnd { Type: FontType }\n"
    "*DeviceFonts: IDList { {\"Courier\" 3} {\"Univers\" 52} }\n"
    "*FontCartridge: IDList { {\"Barcode Cartridge\" 201} }\n";

// Passes the bytes and their length, so the text needs no terminating zero. The caller owns the
// returned state, and StoredBlockOf frees it.
inline DescriptionCompileState* CompileText(const std::string& text, const NameTables* names = &kTables) {
  return ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                              names);
}

// The stored block of a compile state (which it frees); empty on failure.
inline std::vector<uint8_t> StoredBlockOf(DescriptionCompileState* state) {
  size_t size = MeasureDescription(state);
  // A missing state or a measured size of 0 gives an empty vector, after the state is freed.
  if (state == nullptr || size == 0) {
    FreeCompileState(state);
    return {};
  }
  auto* block = static_cast<uint8_t*>(AllocZero(size));
  std::vector<uint8_t> bytes;
  // Only a result of 1 copies the block, and any other result leaves the vector empty. The block
  // is freed in both cases because the vector holds its own copy, and the state is not freed here
  // because this call frees it.
  if (SerializeDescription(block, size, state) == 1) bytes.assign(block, block + size);
  FreeMem(block);
  return bytes;
}

// Compiles and stores in one step, so a text that fails to compile gives an empty vector.
inline std::vector<uint8_t> StoredBlock(const std::string& text, const NameTables* names = &kTables) {
  return StoredBlockOf(CompileText(text, names));
}

// ---- Writing an image in pointer form as text.

// A text in quotes, bytes outside printable ASCII as <XX>; null for none.
inline std::string Text(const uint8_t* text) {
  // A null link prints as the bare word null and not as an empty quoted text, so a missing string,
  // such as the StringType 9 node that has no CommandString 9, stays visible in the dump.
  if (text == nullptr) return "null";
  std::string s = "\"";
  for (; *text != 0; ++text) {
    if (*text >= 0x20 && *text < 0x7F) {
      s += static_cast<char>(*text);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      // The high nibble comes first, so the byte 0x0D prints as <0D> and the byte 0xE9 prints as
      // <E9>.
      s += std::string("<") + kHex[*text >> 4] + kHex[*text & 0xF] + ">";
    }
  }
  return s + "\"";
}

// Reads 16-bit units at byte offsets 0, 2, 4 and so on until a zero unit, and keeps only the low 8
// bits of each unit as a char.
inline std::string WideText(const uint8_t* text) {
  if (text == nullptr) return "null";
  std::string s = "L\"";
  for (size_t i = 0; LoadU16(text, i) != 0; i += 2) s += static_cast<char>(LoadU16(text, i));
  return s + "\"";
}

// Prints every cell as opcode,operand, with a space between cells. The end cell, the operator cell
// with kOperatorEnd, is printed and then stops the walk, so the code must contain one. A null code
// prints as -.
inline std::string Code(const uint8_t* code) {
  if (code == nullptr) return "-";
  std::string s = "[";
  for (size_t i = 0;; ++i) {
    s += std::to_string(CellOpcode(code, i)) + "," + std::to_string(CellOperand(code, i));
    if (CellOpcode(code, i) == kOpOperator && CellOperand(code, i) == kOperatorEnd) break;
    s += " ";
  }
  return s + "]";
}

// Follows the kArNext chain and prints each rule's condition code and then its entries as
// id/kind=value. A null chain prints { }.
inline std::string ActionRules(const uint8_t* rule) {
  std::string s = "{";
  for (; rule; rule = LoadLink(rule, kArNext)) {
    s += " if " + Code(LoadLink(rule, kArCondition)) + ":";
    for (const uint8_t* e = LoadLink(rule, kArEntries); e; e = LoadLink(e, kAeNext))
      s += " " + std::to_string(LoadU16(e, kAeId)) + "/" + std::to_string(LoadU16(e, kAeKind)) + "=" +
           std::to_string(LoadI32(e, kAeValue));
  }
  return s + " }";
}

// Declared ahead because the two functions call each other: a conditional node holds a block, and
// that block's then and else parts are node lists.
inline std::string CommandList(const uint8_t* node);
inline std::string CommandBlock(const uint8_t* block) {
  if (block == nullptr) return "-";
  return "{if " + Code(LoadLink(block, kBlkCondition)) + " then" + CommandList(LoadLink(block, kBlkThen)) + " else" +
         CommandList(LoadLink(block, kBlkElse)) + " }";
}
// Each node's kind picks its line, and any kind other than group, string or conditional prints as
// font. A null list gives an empty string, so a block with no else part ends in " else }".
inline std::string CommandList(const uint8_t* node) {
  std::string s;
  for (; node; node = LoadLink(node, kCnNext)) {
    uint64_t kind = LoadU64(node, kCnKind);
    if (kind == kCmdGroupType)
      s += " group " + std::to_string(LoadU16(node, kCnNameKey)) + "/" + std::to_string(LoadI16(node, kCnNumber));
    else if (kind == kCmdStringType)
      s += " string " + std::to_string(LoadU64(node, kCnStringLength)) + Text(LoadLink(node, kCnStringText));
    else if (kind == kCmdConditional)
      s += " " + CommandBlock(LoadLink(node, kCnBlock));
    else
      s += " font";
  }
  return s;
}

// The array holds 8-byte links. The walk stops at the count or at the first null link, whichever
// comes first, and a null array gives nothing.
inline std::string FontList(const uint8_t* array, uint32_t count) {
  std::string s;
  for (uint32_t i = 0; array && i < count; ++i) {
    const uint8_t* entry = LoadLink(array, i * 8);
    if (entry == nullptr) break;
    s += " " + std::to_string(LoadI32(entry, kFontId)) + Text(LoadLink(entry, kFontName));
  }
  return s;
}

inline std::string NodeRecord(const uint8_t* node) {
  const uint8_t* record = LoadLink(node, kNodeOptions);
  if (record == nullptr) return " -";
  // The modifier bits are masked off, so String|TypeUnknown and String both choose the string
  // layout.
  uint16_t base = LoadU16(node, kNodeUiType) & ~kUiModifierBits;
  std::string s;
  if (base == kUiBoolean)
    return " bool " + std::to_string(LoadI64(record, kBoolDefault)) + Text(LoadLink(record, kBoolTrueText)) +
           Text(LoadLink(record, kBoolFalseText));
  if (base == kUiNumeric) {
    for (size_t f : {kNumLeading, kNumFirst, kNumFifth, kNumSixth, kNumSeventh, kNumEighth})
      s += " " + std::to_string(LoadI16(record, f));
    for (size_t f : {kNumDefault, kNumMinimum, kNumMaximum}) s += " " + std::to_string(LoadI32(record, f));
    return " numeric" + s;
  }
  if (base == kUiString) {
    for (size_t f : {kStrDefault, kStrMaxLength, kStrCharKind, kStrDisplay}) s += " " + std::to_string(LoadI16(record, f));
    return " string" + s;
  }
  // Every base type other than boolean, numeric and string is read as a chain of options, which
  // covers PickOne, PickMany and Identity. PickPage, PickSlot and FontTbl add their own fields to
  // each option.
  for (const uint8_t* o = record; o; o = LoadLink(o, kOptNext)) {
    s += " (" + std::to_string(LoadU64(o, kOptCode)) + Text(LoadLink(o, kOptText));
    if (base == kUiPickPage) {
      s += " " + std::to_string(LoadI32(o, kOptPaperWidth)) + "x" + std::to_string(LoadI32(o, kOptPaperLength));
      for (const uint8_t* a = LoadLink(o, kOptPaperAreas); a; a = LoadLink(a, kAreaNext)) {
        s += " [";
        for (size_t f : {kAreaResolution, kAreaOrientation, kAreaCondKey, kAreaCondValue})
          s += std::to_string(LoadU16(a, f)) + " ";
        // Reads 32-bit fields from kAreaXOffset up to kAreaPaperHeight inclusive, 4 bytes apart,
        // so this relies on those fields lying next to each other in that order.
        for (size_t f = kAreaXOffset; f <= kAreaPaperHeight; f += 4) s += std::to_string(LoadI32(a, f)) + " ";
        s += "]";
      }
    } else if (base == kUiPickSlot) {
      const uint8_t* papers = LoadLink(o, kOptSlotPapers);
      // The papers are 16-bit values stored 2 bytes apart. A null array prints nothing, whatever
      // kOptSlotCount says.
      for (int32_t i = 0; papers && i < LoadI32(o, kOptSlotCount); ++i) s += " " + std::to_string(LoadU16(papers, i * 2));
    } else if (base == kUiFontTbl) {
      // The two link arrays are read in step, so the i-th entry of the first list is printed
      // paired with the i-th entry of the second.
      for (int32_t i = 0; i < LoadI32(o, kOptFontCount); ++i)
        s += " " + Text(LoadLink(LoadLink(o, kOptFontFirst), i * 8)) + "=" +
             Text(LoadLink(LoadLink(o, kOptFontSecond), i * 8));
    }
    s += ")";
  }
  return s;
}

// Index of a record in the rule-group run of an image, or -1.
inline int GroupIndex(const uint8_t* header, const uint8_t* group) {
  // The position is counted along the kCbNext chain. A group that is not in the chain, including a
  // null link from an item without rules, gives -1.
  int i = 0;
  for (const uint8_t* g = LoadLink(header, kHdrRuleGroups); g; g = LoadLink(g, kCbNext), ++i) {
    if (g == group) return i;
  }
  return -1;
}

// The whole image in pointer form as text, one line per item, rule group,
// command group and font list, then the direct slots by item id.
inline std::string DumpImage(const uint8_t* h) {
  // The version text lies inside the header at kHdrVersion, while the two module names are reached
  // through links.
  std::string s = "version " + WideText(h + kHdrVersion) + " size " + std::to_string(LoadU32(h, kHdrTotalSize)) +
                  "\nui " + WideText(LoadLink(h, kHdrUiResDllName)) + " dep " + WideText(LoadLink(h, kHdrDepDllName)) +
                  "\n";
  // The item nodes are collected first so that the slot line at the end can print each slot's
  // target as its position in this list.
  std::vector<const uint8_t*> nodes;
  for (const uint8_t* n = LoadLink(h, kHdrItemList); n; n = LoadLink(n, kNodeNext)) nodes.push_back(n);
  for (const uint8_t* n : nodes) {
    s += "item " + std::to_string(LoadU16(n, kNodeItemId)) + " key " + std::to_string(LoadU16(n, kNodeNameKey)) + "/" +
         std::to_string(LoadU16(n, kNodeLinkedKey)) + " type " + std::to_string(LoadU16(n, kNodeUiType)) +
         " default " + std::to_string(LoadI16(n, kNodeDefault)) + " group " +
         std::to_string(GroupIndex(h, LoadLink(n, kNodeRuleGroup)));
    // The command texts are optional, so the commands part appears only on items that have an
    // OptionCommand.
    if (const uint8_t* t = LoadLink(n, kNodeCommandTexts))
      s += " commands " + Text(LoadLink(t, kCmdTextFirst)) + Text(LoadLink(t, kCmdTextSecond));
    s += NodeRecord(n) + "\n";
  }
  // One line per rule group: its name key, three condition codes, the condition codes of each
  // option, its switches with their alert actions, and then its two action lists.
  for (const uint8_t* g = LoadLink(h, kHdrRuleGroups); g; g = LoadLink(g, kCbNext)) {
    s += "rules " + std::to_string(LoadU16(g, kCbNameKey)) + " " + Code(LoadLink(g, kCbFirst)) + " " +
         Code(LoadLink(g, kCbSecond)) + " " + Code(LoadLink(g, kCbThird)) + " options";
    for (const uint8_t* o = LoadLink(g, kCbOptions); o; o = LoadLink(o, kOcNext))
      s += " " + std::to_string(LoadU16(o, kOcCode)) + Code(LoadLink(o, kOcFirst)) + Code(LoadLink(o, kOcSecond)) +
           Code(LoadLink(o, kOcThird));
    s += " switches";
    for (const uint8_t* r = LoadLink(g, kCbSwitches); r; r = LoadLink(r, kSrNext)) {
      s += " " + std::to_string(LoadU16(r, kSrMessage)) + "/" + std::to_string(LoadI16(r, kSrIcon)) + "/" +
           std::to_string(LoadI16(r, kSrButtons)) + "/" + std::to_string(LoadI16(r, kSrKind)) +
           Code(LoadLink(r, kSrCondition));
      for (const uint8_t* a = LoadLink(r, kSrAlertActions); a; a = LoadLink(a, kAaNext))
        s += " alert " + std::to_string(LoadU16(a, kAaNameKey)) + "/" + std::to_string(LoadU16(a, kAaDialog)) + "/" +
             std::to_string(LoadU16(a, kAaControl)) + ActionRules(LoadLink(a, kAaActions));
    }
    s += " actions " + ActionRules(LoadLink(g, kCbActions)) + ActionRules(LoadLink(g, kCbActions2)) + "\n";
  }
  // Every one of the kGroupSlotCount command-group slots gets a line, and an empty slot prints as
  // -.
  for (int slot = 0; slot < kGroupSlotCount; ++slot)
    s += "commands " + std::to_string(slot) + " " + CommandBlock(LoadLink(h, kHdrCommandGroups + 8 * slot)) + "\n";
  s += "device fonts" + FontList(LoadLink(h, kHdrDeviceFonts), LoadU32(h, kHdrDeviceFontCount)) + "\n";
  s += "cartridge fonts" + FontList(LoadLink(h, kHdrFontCartridge), LoadU32(h, kHdrFontCartridgeCount)) + "\n";
  s += "slots";
  // The direct slots are 8-byte links starting at kHdrFirstSlot. Each filled slot prints as its
  // byte offset, then >, then the position of its node in the item list; empty slots are skipped.
  for (size_t field = kHdrFirstSlot; field < kHdrFirstSlot + 8 * kHdrSlotCount; field += 8) {
    const uint8_t* node = LoadLink(h, field);
    if (node == nullptr) continue;
    size_t index = 0;
    while (index < nodes.size() && nodes[index] != node) ++index;
    s += " " + std::to_string(field) + ">" + std::to_string(index);
  }
  return s + "\n";
}

}  // namespace descfixture
