// The printer and driver names of a context: filled from the spooler on
// first use and kept; a context without them gives the empty name and
// the model's default driver name.
#include "system/printer_names.h"

#include <gtest/gtest.h>

#include <string>

#include "context/context.h"
#include "context/model.h"
#include "support/sample_printer.h"

namespace {

using sampleprinter::SampleContextTest;

class PrinterNamesTest : public SampleContextTest {};

TEST_F(PrinterNamesTest, NamesComeFromTheSpoolerOnceAndStay) {
  context_->work->printerName[0] = 0;
  context_->work->driverName[0] = 0;
  EXPECT_EQ(std::u16string(GetPrinterName(context_)), u"Sample Printer");
  EXPECT_EQ(std::u16string(GetDriverName(context_)), u"ZANTO Aurel C3140 TPLX");
  // Kept: a changed buffer is what later calls give.
  context_->work->printerName[0] = u'X';
  EXPECT_EQ(GetPrinterName(context_)[0], u'X');
}

TEST_F(PrinterNamesTest, WithoutASpoolerAnswerTheDefaultsApply) {
  HANDLE kept = context_->printer;
  context_->printer = nullptr;
  context_->work->printerName[0] = 0;
  context_->work->driverName[0] = 0;
  EXPECT_EQ(std::u16string(GetPrinterName(context_)), u"");
  EXPECT_EQ(std::u16string(GetDriverName(context_)), u"US");
  context_->printer = kept;
  EXPECT_EQ(std::u16string(GetPrinterName(nullptr)), u"");
  EXPECT_EQ(GetDriverName(nullptr), nullptr);
}

}  // namespace
