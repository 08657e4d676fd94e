// The print server's printer data read through the synchronisation
// binding, on a record whose two entries are this file's functions:
// - A value of exactly the expected size is stored in the local printer's
//   data with the caller's type and handed to every output given; the
//   server was asked under "PrinterDriverData" with the server's name.
// - A value of another size, a failing size or data call, or a missing
//   record stores nothing and answers 0 (table).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/server_data_accessor.h"
#include "standin/security.h"
#include "support/sample_printer.h"
#include "win/spool.h"

namespace server_data_accessor_test {

struct Server {
  std::vector<BYTE> value = {1, 2, 3, 4};
  int32_t sizeAnswer = 0;
  int32_t dataAnswer = 0;
  std::string asked;
  int dataCalls = 0;
};
Server& TheServer() {
  static Server server;
  return server;
}

int32_t GetSize(uint64_t connection, uint32_t type, const char* name, const char* key, const char* value,
                uint32_t* size) {
  Server& s = TheServer();
  s.asked = std::to_string(connection) + " " + std::to_string(type) + " " + name + " " + key + " " + value;
  *size = static_cast<uint32_t>(s.value.size());
  return s.sizeAnswer;
}

int32_t GetData(uint64_t, uint32_t, const char*, const char*, const char*, uint32_t size, BYTE* buffer) {
  Server& s = TheServer();
  ++s.dataCalls;
  for (uint32_t i = 0; i < size && i < s.value.size(); ++i) buffer[i] = s.value[i];
  return s.dataAnswer;
}

class ServerDataAccessorTest : public sampleprinter::SampleContextTest {
 protected:
  void SetUp() override {
    // An administrator's handle, which may write the printer's data.
    standin::SetCurrentUser("alice", true);
    SampleContextTest::SetUp();
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string name = u"Sample Printer";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, &defaults));
    TheServer() = Server();
    record_.getPrinterDataSize = GetSize;
    record_.getPrinterData = GetData;
    record_.connection = 77;
    record_.serverType = 18;
    std::snprintf(record_.serverPrinterNameAnsi, sizeof record_.serverPrinterNameAnsi, "Server P");
    BYTE zero[4] = {};
    ASSERT_EQ(SetPrinterDataW(printer_, u"TestValue", REG_BINARY, zero, 4), 0u);
  }
  void TearDown() override {
    if (printer_ != nullptr) {
      DeletePrinterDataW(printer_, u"TestValue");
      ClosePrinter(printer_);
    }
    SampleContextTest::TearDown();
  }
  std::vector<BYTE> Local() {
    BYTE bytes[8] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer_, u"TestValue", &type, bytes, sizeof bytes, &needed) != ERROR_SUCCESS) return {};
    return std::vector<BYTE>(bytes, bytes + needed);
  }
  ServerSyncRecord record_ = {};
  HANDLE printer_ = nullptr;
};

TEST_F(ServerDataAccessorTest, ValueOfTheExpectedSizeIsStoredLocally) {
  BYTE buffer[4] = {};
  DWORD type = 0, needed = 0;
  EXPECT_EQ(ReadPrinterDataViaAccessor(printer_, u"TestValue", &type, buffer, 4, &needed, REG_DWORD, &record_),
            1);
  EXPECT_EQ(TheServer().asked, "77 18 Server P PrinterDriverData TestValue");
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 4), (std::vector<BYTE>{1, 2, 3, 4}));
  EXPECT_EQ(Local(), (std::vector<BYTE>{1, 2, 3, 4}));
  // Null outputs are allowed.
  EXPECT_EQ(ReadPrinterDataViaAccessor(printer_, u"TestValue", nullptr, nullptr, 4, nullptr, REG_BINARY,
                                       &record_),
            1);
}

TEST_F(ServerDataAccessorTest, RefusedValuesStoreNothing) {
  struct Case {
    const char* name;
    std::vector<BYTE> value;
    int32_t sizeAnswer;
    int32_t dataAnswer;
    bool withRecord;
    int dataCalls;
  } cases[] = {
      {"another size", {1, 2, 3}, 0, 0, true, 0},
      {"a larger size", {1, 2, 3, 4, 5}, 0, 0, true, 0},
      {"size call fails", {1, 2, 3, 4}, 2, 0, true, 0},
      {"data call fails", {1, 2, 3, 4}, 0, 5, true, 1},
      {"no record", {1, 2, 3, 4}, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheServer() = Server();
    TheServer().value = c.value;
    TheServer().sizeAnswer = c.sizeAnswer;
    TheServer().dataAnswer = c.dataAnswer;
    BYTE buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(ReadPrinterDataViaAccessor(printer_, u"TestValue", nullptr, buffer, 4, nullptr, REG_BINARY,
                                         c.withRecord ? &record_ : nullptr),
              0);
    EXPECT_EQ(TheServer().dataCalls, c.dataCalls);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(Local(), (std::vector<BYTE>{0, 0, 0, 0}));
  }
}

}  // namespace server_data_accessor_test
