// The library's named mutex. Groups:
// - Takers: a context opened with 0x100 neither creates nor waits for the
//   mutex; a null context creates and takes it; takes nest in one thread.
// - A mutex that cannot be created or opened fails the description load of
//   a context that asks for it, and so its open; one opened with 0x100
//   still opens.
// - Processes (libraryprobe and worldprobe as second processes): a holder
//   in one process excludes the other until it releases; a holder that
//   dies leaves it acquirable; a non-administrator process opens, takes
//   and releases it but is refused WRITE_DAC, so it cannot take the object
//   over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "context/context.h"
#include "library/context_open.h"
#include "context/library_mutex.h"
#include "support/sample_printer.h"
#include "standin/core.h"
#include "standin/security.h"
#include "standin/world.h"
#include "win/kernel.h"

namespace {

std::string BinPath(const char* name) { return std::string(TPLX_BIN_DIR) + "/" + name; }

class LibraryMutex : public ::testing::Test {
 protected:
  // The process keeps its handle across worlds: start and end without it.
  void SetUp() override { CloseGlobalMutex(); }
  void TearDown() override { CloseGlobalMutex(); }

  // What another process sees when it tries the mutex without waiting:
  // "object" (free) or "timeout" (held).
  std::string TryFromOutside() {
    standin::ChildProcess probe;
    if (!probe.Start({BinPath("worldprobe"), "mutex-try", "Bovnwe\\NcngSypxrBem", "0"})) return "not started";
    std::string line;
    while (probe.ReadLine(&line)) {
      if (line.rfind("wait ", 0) == 0) {
        probe.Wait();
        return line.substr(5);
      }
      if (line.rfind("missing", 0) == 0) {
        probe.Wait();
        return "missing";
      }
    }
    return "no answer";
  }

  standin::TempWorld world_;
};

TEST_F(LibraryMutex, ContextWithoutMutexFlagNeitherCreatesNorWaits) {
  HANDLE printer = sampleprinter::SamplePrinter();
  SettingsContext* context = CreateSettingsContext(printer, printer, nullptr, 0x100, 0, 0, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(LockGlobalMutex(context), 0);
  UnlockGlobalMutex(context);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, kGlobalMutexName), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // While another process holds it, such a context still goes on at once.
  standin::ChildProcess holder;
  ASSERT_TRUE(holder.Start({BinPath("libraryprobe"), "lock"}));
  std::string line;
  ASSERT_TRUE(holder.ReadLine(&line));
  EXPECT_EQ(line, "owned 1");
  EXPECT_EQ(LockGlobalMutex(context), 0);
  ReleaseSettingsContext(context, kCloseFree);
  holder.WriteLine("go");
  ASSERT_TRUE(holder.ReadLine(&line));
  EXPECT_EQ(line, "released");
  EXPECT_EQ(holder.Wait(), 0);
}

TEST_F(LibraryMutex, NullContextCreatesAndTakesNested) {
  EXPECT_EQ(LockGlobalMutex(nullptr), 1);
  EXPECT_EQ(LockGlobalMutex(nullptr), 1);
  EXPECT_EQ(TryFromOutside(), "timeout");
  UnlockGlobalMutex(nullptr);
  EXPECT_EQ(TryFromOutside(), "timeout");
  UnlockGlobalMutex(nullptr);
  EXPECT_EQ(TryFromOutside(), "object");
  {
    ScopedGlobalMutex scoped(nullptr);
    EXPECT_TRUE(scoped.taken());
    EXPECT_EQ(TryFromOutside(), "timeout");
  }
  EXPECT_EQ(TryFromOutside(), "object");
}

TEST_F(LibraryMutex, AMutexThatCannotBeHadFailsTheLoad) {
  standin::TempWorld world;
  HANDLE printer = sampleprinter::InstallSamplePrinter();
  ASSERT_NE(printer, nullptr);
  FreeAllDescriptions();
  // Named mutexes live in the world's objects folder: a file in its place
  // lets none be created or opened.
  std::filesystem::remove_all(world.root() + "/objects");
  std::ofstream(world.root() + "/objects") << "not a folder";
  EXPECT_EQ(CreateGlobalMutex(), nullptr);
  EXPECT_EQ(CreateSettingsContext(printer, printer, nullptr, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(CountLoadedDescriptions(), 0u);
  SettingsContext* without = CreateSettingsContext(printer, printer, nullptr, 0x100, 0, 0, nullptr);
  EXPECT_NE(without, nullptr);
  ReleaseSettingsContext(without, kCloseFree);
  ClosePrinter(printer);
  FreeAllDescriptions();
}

TEST_F(LibraryMutex, TwoProcessesSerialise) {
  standin::ChildProcess holder;
  ASSERT_TRUE(holder.Start({BinPath("libraryprobe"), "lock"}));
  std::string line;
  ASSERT_TRUE(holder.ReadLine(&line));
  ASSERT_EQ(line, "owned 1");
  HANDLE watch = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kGlobalMutexName);
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(WaitForSingleObject(watch, 0), WAIT_TIMEOUT);
  holder.WriteLine("go");
  ASSERT_TRUE(holder.ReadLine(&line));
  EXPECT_EQ(line, "released");
  EXPECT_EQ(LockGlobalMutex(nullptr), 1);
  EXPECT_EQ(TryFromOutside(), "timeout");
  UnlockGlobalMutex(nullptr);
  CloseHandle(watch);
  EXPECT_EQ(holder.Wait(), 0);
}

TEST_F(LibraryMutex, DeadHolderLeavesItAcquirable) {
  // This process keeps the object alive while the holder dies with it.
  EXPECT_EQ(LockGlobalMutex(nullptr), 1);
  UnlockGlobalMutex(nullptr);
  standin::ChildProcess holder;
  ASSERT_TRUE(holder.Start({BinPath("libraryprobe"), "lock-exit"}));
  std::string line;
  ASSERT_TRUE(holder.ReadLine(&line));
  EXPECT_EQ(line, "owned 1");
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(LockGlobalMutex(nullptr), 1);
  EXPECT_EQ(TryFromOutside(), "timeout");
  UnlockGlobalMutex(nullptr);
  EXPECT_EQ(TryFromOutside(), "object");
}

TEST_F(LibraryMutex, NonAdministratorMayUseButNotControlIt) {
  standin::SetCurrentUser("admin", true);
  EXPECT_EQ(LockGlobalMutex(nullptr), 1);
  UnlockGlobalMutex(nullptr);

  standin::SetCurrentUser("bob", false);
  standin::ChildProcess user;
  ASSERT_TRUE(user.Start({BinPath("libraryprobe"), "lock"}));
  std::string line;
  ASSERT_TRUE(user.ReadLine(&line));
  EXPECT_EQ(line, "owned 1");
  EXPECT_EQ(TryFromOutside(), "timeout");
  user.WriteLine("go");
  ASSERT_TRUE(user.ReadLine(&line));
  EXPECT_EQ(line, "released");
  EXPECT_EQ(user.Wait(), 0);

  standin::ChildProcess takeover;
  ASSERT_TRUE(takeover.Start({BinPath("libraryprobe"), "write-dac"}));
  ASSERT_TRUE(takeover.ReadLine(&line));
  EXPECT_EQ(line, "refused " + std::to_string(ERROR_ACCESS_DENIED));
  EXPECT_EQ(takeover.Wait(), 0);
}

}  // namespace
