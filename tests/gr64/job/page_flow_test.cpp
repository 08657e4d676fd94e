// The pages of a document. JobNameText pins the JOBNAME value: cut to 232
// bytes, a double quote sent as a single quote, bytes below 0x20 as blanks
// (so that CR LF in a name cannot start a command of its own), and a DBCS
// lead byte that would be split dropped. PageFlow pins the order of the
// blocks and records in the stream the output module receives: the job
// blocks on page 1 only, one page for two DrvStartPage calls, a page sent
// without a start, page 1 of a batch merge, a failed write that fails
// the next page, and the settings block carrying the user's output paper
// rather than the substituted one.
#include "gr64/job/page_flow.h"

#include <gtest/gtest.h>

#include <string>

#include "gr64/job/job_settings.h"
#include "gr64/pjl/pjl_expand.h"
#include "items/item_ids.h"
#include "items/items.h"
#include "support/document_fixture.h"

namespace {

struct JobNameCase {
  const char* name;
  std::string input;
  UINT codePage;
  std::string expected;
};

TEST(JobNameText, FollowsTheRulesOfTheJobNameLine) {
  std::string dbcs(231, 'a');
  dbcs += '\x82';  // a lead byte of code page 932 at byte 232
  dbcs += '\xA0';
  std::string dbcsInside(230, 'a');
  dbcsInside += "\x82\xA0";
  const JobNameCase cases[] = {
      {"300 bytes are cut to 232", std::string(300, 'n'), 1252, std::string(232, 'n')},
      {"a double quote becomes a single quote", "a\"b", 1252, "a'b"},
      {"CR and LF become blanks", "x\r\ny", 1252, "x  y"},
      {"every control byte becomes a blank", std::string("a\x01\x1f\tb", 5), 1252, "a   b"},
      {"a lead byte at byte 232 is dropped", dbcs, 932, std::string(231, 'a')},
      {"a pair within 232 bytes is kept", dbcsInside, 932, dbcsInside},
      {"without the code page the byte is single", dbcs, 1252, dbcs.substr(0, 232)},
  };
  for (const JobNameCase& c : cases) {
    BYTE out[kJobNameMaxBytes];
    uint32_t n = CopyJobNameText(c.input.data(), static_cast<uint32_t>(c.input.size()), c.codePage, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.expected) << c.name;
  }
}

class PageFlow : public document::DocumentTest {};

TEST_F(PageFlow, ATwoPageDocumentOpensWithTheJobBlocksOnce) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, u"Report", 11));
  pdev->settingsBlockWanted = 1;
  PrintPages(pdev, 2);
  std::vector<BYTE> bytes = JobBytes(11);
  EXPECT_EQ(document::Shape(bytes), "F3 F3 JOBNAME F7 F4 F0 F5 60 61 F1 F4 F0 F5 60 61 F1");
  EXPECT_EQ(document::JobNameOf(bytes), "\"Report\"");
}

TEST_F(PageFlow, AJobNameWithALineBreakStaysOneLine) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, u"x\r\ny", 12));
  PrintPages(pdev, 1);
  std::vector<BYTE> bytes = JobBytes(12);
  std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("@PJL SET JOBNAME = \"x  y\"\r\n"), std::string::npos);
}

TEST_F(PageFlow, TwoStartsMakeOnePage) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, nullptr, 13));
  EXPECT_TRUE(DrvStartPage(Surface(pdev)));
  EXPECT_TRUE(DrvStartPage(Surface(pdev)));
  EXPECT_EQ(pdev->pageCount, 1u);
  EXPECT_TRUE(DrvSendPage(Surface(pdev)));
  EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
  EXPECT_EQ(document::Shape(JobBytes(13)), "F3 F4 F0 F5 60 61 F1");
}

TEST_F(PageFlow, APageSentWithoutAStartIsEndedAndCounted) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, nullptr, 14));
  EXPECT_TRUE(DrvSendPage(Surface(pdev)));
  EXPECT_EQ(pdev->pageCount, 1u);
  EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
  EXPECT_EQ(document::Shape(JobBytes(14)), "F5 61 F1");
}

TEST_F(PageFlow, BatchMergePageOneCarriesOnlyTheJobBlocks) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, u"Merged", 15));
  pdev->batchMergeMode = 1;
  pdev->settingsBlockWanted = 1;
  PrintPages(pdev, 2);
  EXPECT_EQ(document::Shape(JobBytes(15)), "F3 F3 JOBNAME F7 F4 F0 F5 60 61 F1");
}

TEST_F(PageFlow, AShortWriteFailsTheNextPage) {
  // Page 1 starts with the job-start and page-start blocks (12-byte headers
  // with their PJL text) and the 0xF0 mark; its records are cut 16 bytes
  // after that.
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  uint32_t jobText = 0;
  uint32_t pageText = 0;
  ASSERT_GE(ExpandJobStartCommands(pdev->context, 0, nullptr, &jobText), 0);
  ASSERT_GE(ExpandPageStartCommands(pdev->context, 0, nullptr, &pageText), 0);
  const std::string at = std::to_string(36 + jobText + pageText + 16);
  SetSwitch(u"ShortWriteAt", std::u16string(at.begin(), at.end()).c_str());
  ASSERT_TRUE(StartDoc(pdev, nullptr, 16));
  EXPECT_TRUE(DrvStartPage(Surface(pdev)));
  EXPECT_FALSE(DrvSendPage(Surface(pdev)));
  EXPECT_NE(pdev->flags & kPdevOutputFailed, 0u);
  EXPECT_FALSE(DrvStartPage(Surface(pdev)));
  EXPECT_TRUE(DrvEndDoc(Surface(pdev), 0));
}

TEST_F(PageFlow, TheSettingsBlockCarriesTheUsersOutputPaper) {
  TplxPdev* pdev = EnablePdev();
  ASSERT_NE(pdev, nullptr);
  ASSERT_TRUE(StartDoc(pdev, nullptr, 17));
  SettingsContext* context = pdev->context;
  SetItemValue(context, kItemFrontFunc, GetItemValue(context, kItemFrontFunc) | kFrontFuncFitRule);
  SetItemValue(context, kItemOutPaperSize, 1024);
  SaveOutputPaper(context, 1);
  SetItemValue(context, kItemOutPaperSize, 9);  // as the rule substituted it
  pdev->settingsBlockWanted = 1;
  PrintPages(pdev, 1);
  EXPECT_EQ(IsOutputPaperSubstituted(context), 0) << "the rule is done after the block";
  std::vector<BYTE> bytes = JobBytes(17);
  tplxstream::DecodedStream decoded = tplxstream::DecodeStream(bytes.data(), bytes.size(), {});
  uint64_t payload = 0;
  for (const tplxstream::Entry& e : decoded.entries) {
    if (e.kind == tplxstream::EntryKind::kBlock && e.code == kBlockSettings) payload = e.offset + kBlockHeaderSize;
  }
  ASSERT_NE(payload, 0u);
  // xdmOutPaperSize is the 16-bit field at offset 400 of the image.
  ASSERT_GT(bytes.size(), payload + 402);
  EXPECT_EQ(bytes[payload + 400] | (bytes[payload + 401] << 8), 1024);
}

}  // namespace
