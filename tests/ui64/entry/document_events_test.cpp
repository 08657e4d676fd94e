// The document events through a DC of the printing host's recording stub
// driver:
// - Events (table): CREATEDCPRE, CREATEDCPOST, STARTPAGE and STARTDOCPOST
//   answer 1 and send nothing; RESETDCPRE, ENDDOC, 0 and a negative event
//   answer 0; STARTDOC answers 1 and sends one escape 122.
#include "ui64/entry/document_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print_world.h"
#include "standin/security.h"
#include "win/printdc.h"
#include "win/spool.h"

namespace document_events_test {

TEST(DocumentEvents, Events) {
  standin::SetCurrentUser("admin", true);
  printtest::PrintWorld world;
  std::u16string name = printtest::kPrinter;
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  struct Case {
    INT event;
    INT answer;
    size_t escapes;
  } cases[] = {
      {DOCUMENTEVENT_CREATEDCPRE, 1, 0}, {DOCUMENTEVENT_CREATEDCPOST, 1, 0}, {DOCUMENTEVENT_STARTPAGE, 1, 0},
      {DOCUMENTEVENT_STARTDOCPOST, 1, 0}, {DOCUMENTEVENT_RESETDCPRE, 0, 0}, {DOCUMENTEVENT_ENDDOC, 0, 0},
      {0, 0, 0},                          {-1, 0, 0},                       {DOCUMENTEVENT_STARTDOC, 1, 1},
  };
  for (const Case& c : cases) {
    world.ClearStubCalls();
    EXPECT_EQ(HandleDocumentEvent(printer, dc, c.event, 0, nullptr, 0, nullptr), c.answer) << c.event;
    std::vector<std::string> escapes = printtest::CallsNamed(world.StubCalls(), "DrvEscape");
    ASSERT_EQ(escapes.size(), c.escapes) << c.event;
    if (c.escapes == 1) EXPECT_EQ(escapes[0].rfind("DrvEscape 122 in=2104", 0), 0u) << escapes[0];
  }
  DeleteDC(dc);
  ClosePrinter(printer);
}

}  // namespace document_events_test
