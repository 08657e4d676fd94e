// Printer data. Groups:
// - ReadWrite: values written binary or typed read back whole; missing
//   arguments are refused before the spooler is asked.
// - HelpFileName: the help file name read into a buffer that stays
//   terminated, empty when the value is absent.
#include "system/printer_data.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files_fixture.h"

namespace {

class PrinterData : public filesfixture::FilesTest {};

TEST_F(PrinterData, ReadWrite) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(WritePrinterDataBinary(local_, bytes, sizeof bytes, u"Packed"));
  uint8_t back[5] = {};
  EXPECT_TRUE(ReadPrinterData(local_, back, sizeof back, u"Packed"));
  EXPECT_EQ(std::string(back, back + 5), std::string(bytes, bytes + 5));
  uint8_t small[2] = {};
  EXPECT_FALSE(ReadPrinterData(local_, small, sizeof small, u"Packed"));

  const uint32_t word = 7;
  EXPECT_TRUE(WritePrinterDataTyped(local_, &word, sizeof word, REG_DWORD, u"Word"));
  DWORD type = 0;
  DWORD needed = 0;
  uint32_t read = 0;
  EXPECT_EQ(GetPrinterDataW(local_, u"Word", &type, reinterpret_cast<LPBYTE>(&read), sizeof read, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(read, 7u);

  EXPECT_FALSE(ReadPrinterData(local_, nullptr, 4, u"Word"));
  EXPECT_FALSE(ReadPrinterData(local_, back, 0, u"Word"));
  EXPECT_FALSE(ReadPrinterData(local_, back, 4, nullptr));
  EXPECT_FALSE(WritePrinterDataBinary(local_, bytes, 0, u"Empty"));
  EXPECT_FALSE(WritePrinterDataTyped(local_, nullptr, 4, REG_DWORD, u"Null"));
}

TEST_F(PrinterData, HelpFileName) {
  SettingsContext* context = OpenContext(local_);
  WCHAR buffer[8] = {u'x', u'x'};
  EXPECT_EQ(ReadHelpFileNameData(buffer, sizeof buffer, context), 0);
  EXPECT_EQ(buffer[0], 0);
  SetPrinterText(local_, u"HelpFileName", u"ZTAEE1US.CHM");
  WCHAR name[16] = {};
  EXPECT_EQ(ReadHelpFileNameData(name, sizeof name, context), 1);
  EXPECT_EQ(std::u16string(name), u"ZTAEE1US.CHM");
  EXPECT_EQ(ReadHelpFileNameData(buffer, sizeof buffer, context), 0);  // does not fit
  EXPECT_EQ(buffer[0], 0);
}

}  // namespace
