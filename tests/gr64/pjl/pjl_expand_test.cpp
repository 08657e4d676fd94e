// The walk of a command group. Groups:
// - Walk: literals are joined and the measured count is the filled length;
//   an empty literal writes nothing; a false Command without Else writes
//   nothing and the walk goes on; ElseIf and Else choose right; an unknown
//   item key, or a node of kind 5, fails the whole block and nothing is
//   written; an empty group is no failure.
// - Sample: the sample data file's three groups expand to the checked-in
//   text at a fixed clock, and their blocks decode as PJL lines.
// - Values from outside: a document name with a double quote and CR LF
//   stays one line; a LogFileName that grows between the passes fails the
//   block without writing past it.
#include "gr64/pjl/pjl_expand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "description/description_layout.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "support/pjl_fixture.h"
#include "support/record_capture.h"
#include "win/spool.h"

namespace {

using pjlfixture::Expansion;
using pjlfixture::ExpandGroup;

class PjlWalk : public pjlfixture::PjlContextTest {};

// The fixture's thick media, a stored value of xdmMediaType.
constexpr ULONG_PTR kThick = 257;

struct WalkCase {
  const char* name;
  const char* group;
  uint32_t media;
  int measured;  // -1: the block fails
  const char* text;
};

TEST_F(PjlWalk, ChoosesListsAndStopsTheBlock) {
  const WalkCase cases[] = {
      {"literals are joined", "Type: StringType 1\n Type: StringType 2\n Type: StringType 6", 1, 1,
       "@PJL JOB \r\n@PJL A \r\n@PJL EOJ \r\n"},
      {"a literal without its string writes nothing", "Type: StringType 5\n Type: StringType 1", 1, 1,
       "@PJL JOB \r\n"},
      {"a false Command without Else goes on", "Command: J_Plain { Type: StringType 2 }\n Type: StringType 3", 2, 1,
       "@PJL B \r\n"},
      {"Command taken", "Command: J_Plain { Type: StringType 2 }\n ElseIf: J_Thick { Type: StringType 3 }\n"
                        " Else { Type: StringType 4 }", 1, 1, "@PJL A \r\n"},
      {"ElseIf taken", "Command: J_Plain { Type: StringType 2 }\n ElseIf: J_Thick { Type: StringType 3 }\n"
                       " Else { Type: StringType 4 }", kThick, 1, "@PJL B \r\n"},
      {"Else taken", "Command: J_Plain { Type: StringType 2 }\n ElseIf: J_Thick { Type: StringType 3 }\n"
                     " Else { Type: StringType 4 }", 3, 1, "@PJL C \r\n"},
      {"a value node between literals", "Type: StringType 1\n Type: GroupType XPD_Media", kThick, 1,
       "@PJL JOB \r\n@PJL SET MEDIA = THICK \r\n"},
      {"a false condition only: nothing, no failure", "Command: J_Thick { Type: StringType 2 }", 1, 0, ""},
      {"an unknown item key fails the block", "Type: StringType 1\n Type: GroupType XPD_Gone\n Type: StringType 2",
       1, -1, ""},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(UseFixture("PJLWALK.XPD", std::string("*CommandGroup: JobStart {\n ") + c.group + "\n}\n"));
    SetItemValue(context_, kItemMediaType, c.media);
    Expansion e = ExpandGroup(context_, ExpandJobStartCommands);
    EXPECT_EQ(e.measured, c.measured);
    if (c.measured < 0) continue;
    EXPECT_EQ(e.filled, 0);
    EXPECT_EQ(e.count, e.written);
    EXPECT_EQ(e.text, c.text);
  }
}

// The first node of a group's then-list in the image.
uint8_t* FirstNode(uint8_t* image, CommandGroupSlot slot) {
  const uint8_t* block = LoadLink(image, kHdrCommandGroups + 8 * static_cast<size_t>(slot));
  return block != nullptr ? LoadLink(block, kBlkThen) : nullptr;
}

TEST_F(PjlWalk, AnEmptyLiteralWritesNothing) {
  ASSERT_TRUE(UseFixture("PJLWALK.XPD", "*CommandGroup: PageStart { Type: StringType 2 Type: StringType 1 }\n"));
  uint8_t* first = FirstNode(Image(), kGroupSlotPageStart);
  ASSERT_NE(first, nullptr);
  StoreU64(first, kCnStringLength, 1);  // the text's terminator only
  Expansion e = ExpandGroup(context_, ExpandPageStartCommands);
  EXPECT_EQ(e.text, "@PJL JOB \r\n");
}

TEST_F(PjlWalk, ANodeOfAnUnknownKindFailsTheBlock) {
  ASSERT_TRUE(UseFixture("PJLWALK.XPD", "*CommandGroup: PageEnd { Type: StringType 1 Type: StringType 2 }\n"));
  // The second literal becomes a node of kind 5.
  uint8_t* second = LoadLink(FirstNode(Image(), kGroupSlotPageEnd), kCnNext);
  ASSERT_NE(second, nullptr);
  StoreU64(second, kCnKind, 5);
  uint32_t count = 99;
  EXPECT_EQ(ExpandPageEndCommands(context_, 0, nullptr, &count), -1);
  char buffer[64] = {};
  EXPECT_EQ(ExpandPageEndCommands(context_, sizeof buffer, reinterpret_cast<BYTE*>(buffer), &count), -1);
}

TEST_F(PjlWalk, EmptyGroupsAndContextsWithoutADescription) {
  ASSERT_TRUE(UseFixture("PJLWALK.XPD", ""));
  Expansion e = ExpandGroup(context_, ExpandPageStartCommands);
  EXPECT_EQ(e.measured, 0);
  EXPECT_EQ(e.count, 0u);
  uint32_t count = 99;
  EXPECT_EQ(ExpandJobStartCommands(nullptr, 0, nullptr, &count), 0);
  EXPECT_EQ(count, 0u);
}

// The text with its control bytes as <XX>, a line break after each LF.
std::string Printable(const std::string& text) {
  std::string out;
  for (unsigned char byte : text) {
    if (byte < 0x20 || byte >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", byte);
      out += hex;
      if (byte == '\n') out += '\n';
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

class PjlSample : public pjlfixture::PjlContextTest {};

TEST_F(PjlSample, TheSampleGroupsExpandToTheCheckedInText) {
  SYSTEMTIME frozen = {2026, 3, 2, 17, 9, 5, 7, 0};
  standin::SetLocalTime(frozen);
  std::string listing;
  const std::pair<const char*, CommandExpander> groups[] = {{"JobStart", ExpandJobStartCommands},
                                                            {"PageStart", ExpandPageStartCommands},
                                                            {"PageEnd", ExpandPageEndCommands}};
  for (const auto& [name, expander] : groups) {
    Expansion e = ExpandGroup(context_, expander);
    EXPECT_EQ(e.measured, 1) << name;
    EXPECT_EQ(e.count, e.written) << name;
    listing += std::string("--- ") + name + "\n" + Printable(e.text) + "\n";
  }
  standin::UseRealClock();
  std::string golden = fixturedesc::ReadFixture("gr64/golden/sample_groups.txt");
  EXPECT_EQ(listing, golden) << listing;
}

TEST_F(PjlSample, TheBlocksOfTheSampleGroupsDecode) {
  records::StreamPdev p;
  ASSERT_EQ(WriteJobHeaderBlock(p.stream(), context_), 1);
  ASSERT_EQ(WritePageStartBlock(p.stream(), context_), 1);
  ASSERT_EQ(WritePageEndBlock(p.stream(), context_), 1);
  tplxstream::DecodedStream decoded = records::Decode(p.capture().bytes);
  EXPECT_EQ(decoded.errors, 0u);
  size_t lines = 0;
  for (const tplxstream::Entry& e : decoded.entries) lines += e.kind == tplxstream::EntryKind::kPjlLine ? 1 : 0;
  EXPECT_EQ(lines, 24u);  // no NUP line while N-up is off
}

class PjlOutsideValues : public pjlfixture::PjlContextTest {};

TEST_F(PjlOutsideValues, ADocumentNameCannotStartCommandsOfItsOwn) {
  ASSERT_TRUE(UseFixture("PJLVALUES.XPD", "*CommandGroup: JobStart { Type: GroupType XPD_DocName }\n"));
  SettingItem* row = FindItem(context_, kItemDocumentName);
  ASSERT_NE(row, nullptr);
  const char name[] = "a\"\r\n@PJL SET X=1";
  std::memcpy(GetItemAddress(context_, row), name, sizeof name);
  Expansion e = ExpandGroup(context_, ExpandJobStartCommands);
  EXPECT_EQ(e.text, "@PJL SET DOCNAME = \"a'  @PJL SET X=1\" \r\n");
}

TEST_F(PjlOutsideValues, ALogFileNameThatGrowsBetweenThePassesFailsTheBlock) {
  ASSERT_TRUE(UseFixture("PJLVALUES.XPD", "*CommandGroup: PageStart { Type: GroupType XPD_LogFile }\n"));
  auto setLogFile = [](const std::u16string& name) { ASSERT_TRUE(pjlfixture::SetLogFileName(&name)); };
  setLogFile(u"C:\\log\\a.log");
  Expansion steady = ExpandGroup(context_, ExpandPageStartCommands);
  EXPECT_EQ(steady.text, "@PJL SET LOG = \"C:\\log\\a.log\" \r\n");
  Expansion grown = ExpandGroup(context_, ExpandPageStartCommands,
                                [&] { setLogFile(u"C:\\log\\a-much-longer-name-than-before.log"); });
  EXPECT_EQ(grown.measured, 1);
  EXPECT_EQ(grown.filled, -1);
}

}  // namespace
