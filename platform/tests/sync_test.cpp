// Synchronisation. Groups:
// - CriticalSection: recursive for its owner, exclusive for others, a
//   stray Leave by another thread does not unlock it.
// - MutexInProcess: the life of a named object (ERROR_ALREADY_EXISTS while
//   a handle is open, gone afterwards), case-sensitive names, recursion
//   for the owner, ERROR_NOT_OWNER for others, timed waits, initial
//   ownership, abandonment by a thread that ends holding it.
// - MutexAcrossProcesses (with worldprobe as the second process): each
//   side is excluded while the other holds it and gets it on release; a
//   holder that exits leaves it abandoned, not locked; a killed holder
//   abandons it to exactly one of several waiters; a waiter killed between
//   its wake-up and its retry (a test hook) leaves no other waiter asleep;
//   eight processes taking it a thousand times each count exactly.
// - MutexSecurity: the descriptor given at creation rules later creates
//   and opens of the name, whoever makes them: a null DACL lets any user
//   take WRITE_DAC; a DACL that gives users only SYNCHRONIZE and
//   MUTEX_MODIFY_STATE refuses them WRITE_DAC and a full create, and a
//   handle without SYNCHRONIZE cannot wait.
// - Event: auto-reset and manual-reset signalling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "standin/core.h"
#include "standin/security.h"
#include "standin/world.h"
#include "win/kernel.h"
#include "win/security.h"

namespace {

const char16_t kName[] = u"Bovnwe\\NcngSypxrBem";
const char kNameUtf8[] = "Bovnwe\\NcngSypxrBem";

std::string ProbePath() { return std::string(TPLX_BIN_DIR) + "/worldprobe"; }

// Runs f on another thread and waits for it.
template <class F>
void OnOtherThread(F f) {
  std::thread t(f);
  t.join();
}

TEST(CriticalSection, RecursiveForOwnerExclusiveForOthers) {
  CRITICAL_SECTION cs;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  OnOtherThread([&] {
    EXPECT_FALSE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);  // not the owner: ignored
  });
  LeaveCriticalSection(&cs);
  OnOtherThread([&] { EXPECT_FALSE(TryEnterCriticalSection(&cs)); });
  LeaveCriticalSection(&cs);
  OnOtherThread([&] {
    ASSERT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
  });

  // Exclusion under load: unguarded increments add up exactly.
  long counter = 0;
  std::thread workers[4];
  for (std::thread& w : workers) {
    w = std::thread([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&cs);
        ++counter;
        LeaveCriticalSection(&cs);
      }
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&cs);
}

TEST(MutexInProcess, NamedObjectLivesWhileAHandleIsOpen) {
  standin::TempWorld world;
  SetLastError(ERROR_INVALID_DATA);
  HANDLE a = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  HANDLE b = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE c = OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\Bovnwe\\NcngSypxrBem");
  EXPECT_NE(c, nullptr);
  // Names are case-sensitive.
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"bovnwe\\ncngsypxrbem"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, kName), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE d = CreateMutexW(nullptr, FALSE, kName);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  CloseHandle(d);
}

TEST(MutexInProcess, OwnerRecursesOthersAreRefused) {
  standin::TempWorld world;
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
  OnOtherThread([&] {
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  });
  EXPECT_TRUE(ReleaseMutex(h));
  OnOtherThread([&] { EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT); });  // still held once
  EXPECT_TRUE(ReleaseMutex(h));
  EXPECT_FALSE(ReleaseMutex(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  OnOtherThread([&] {
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
  });
  CloseHandle(h);
}

TEST(MutexInProcess, InitialOwnershipOnlyForTheCreator) {
  standin::TempWorld world;
  for (const char16_t* name : {static_cast<const char16_t*>(nullptr), kName}) {
    HANDLE h = CreateMutexW(nullptr, TRUE, name);
    ASSERT_NE(h, nullptr);
    OnOtherThread([&] {
      EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
      // Opening an existing mutex never grants ownership.
      if (name != nullptr) {
        HANDLE again = CreateMutexW(nullptr, TRUE, name);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        EXPECT_FALSE(ReleaseMutex(again));
        CloseHandle(again);
      }
    });
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
  }
}

TEST(MutexInProcess, ThreadEndingWhileOwningAbandonsIt) {
  standin::TempWorld world;
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  OnOtherThread([&] {
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  });
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_ABANDONED);
  // The waiter owns it once, whatever the dead owner's recursion.
  EXPECT_TRUE(ReleaseMutex(h));
  EXPECT_FALSE(ReleaseMutex(h));
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(h));
  CloseHandle(h);
}

int gReleaseHookCalls = 0;
void CountReleaseHook() { ++gReleaseHookCalls; }

TEST(MutexInProcess, ReleaseHookRunsOnceNoMutexIsHeld) {
  standin::TempWorld world;
  HANDLE named = CreateMutexW(nullptr, FALSE, kName);
  HANDLE unnamed = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(named, nullptr);
  ASSERT_NE(unnamed, nullptr);
  gReleaseHookCalls = 0;
  standin::SetMutexReleaseHook(CountReleaseHook);
  EXPECT_EQ(WaitForSingleObject(named, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(named, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(named));
  EXPECT_TRUE(ReleaseMutex(unnamed));
  EXPECT_EQ(gReleaseHookCalls, 0);
  EXPECT_TRUE(ReleaseMutex(named));
  EXPECT_EQ(gReleaseHookCalls, 1);
  // A release refused (not the owner) is no moment without a lock.
  EXPECT_FALSE(ReleaseMutex(named));
  EXPECT_EQ(gReleaseHookCalls, 1);
  // A mutex abandoned by a thread of this process counts once for its
  // new owner.
  OnOtherThread([&] {
    EXPECT_EQ(WaitForSingleObject(named, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(named, INFINITE), WAIT_OBJECT_0);
  });
  EXPECT_EQ(WaitForSingleObject(named, INFINITE), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(named));
  EXPECT_EQ(gReleaseHookCalls, 2);
  standin::SetMutexReleaseHook(nullptr);
  CloseHandle(named);
  CloseHandle(unnamed);
}

// A descriptor whose DACL gives SYSTEM and Administrators every right and
// authenticated users SYNCHRONIZE and MUTEX_MODIFY_STATE, or a null DACL.
class MutexDescriptor {
 public:
  explicit MutexDescriptor(bool nullDacl) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system_);
    AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                             &admins_);
    AllocateAndInitializeSid(&nt, 1, SECURITY_AUTHENTICATED_USER_RID, 0, 0, 0, 0, 0, 0, 0, &users_);
    InitializeAcl(reinterpret_cast<PACL>(acl_), sizeof(acl_), ACL_REVISION);
    PACL acl = reinterpret_cast<PACL>(acl_);
    AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, system_);
    AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, admins_);
    AddAccessAllowedAce(acl, ACL_REVISION, SYNCHRONIZE | MUTEX_MODIFY_STATE, users_);
    InitializeSecurityDescriptor(&sd_, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd_, TRUE, nullDacl ? nullptr : acl, FALSE);
    attributes_.nLength = sizeof(attributes_);
    attributes_.lpSecurityDescriptor = &sd_;
  }
  ~MutexDescriptor() {
    FreeSid(system_);
    FreeSid(admins_);
    FreeSid(users_);
  }
  LPSECURITY_ATTRIBUTES attributes() { return &attributes_; }

 private:
  PSID system_ = nullptr;
  PSID admins_ = nullptr;
  PSID users_ = nullptr;
  alignas(4) BYTE acl_[128] = {};
  SECURITY_DESCRIPTOR sd_ = {};
  SECURITY_ATTRIBUTES attributes_ = {};
};

TEST(MutexSecurity, NullDaclLetsAnyUserTakeWriteDac) {
  standin::TempWorld world;
  standin::SetCurrentUser("admin", true);
  MutexDescriptor descriptor(true);
  HANDLE h = CreateMutexW(descriptor.attributes(), FALSE, kName);
  ASSERT_NE(h, nullptr);
  standin::SetCurrentUser("bob", false);
  HANDLE w = OpenMutexW(WRITE_DAC, FALSE, kName);
  EXPECT_NE(w, nullptr);
  CloseHandle(w);
  CloseHandle(h);
}

TEST(MutexSecurity, UsersMayWaitAndReleaseButNotRewriteTheDacl) {
  standin::TempWorld world;
  standin::SetCurrentUser("admin", true);
  MutexDescriptor descriptor(false);
  HANDLE h = CreateMutexW(descriptor.attributes(), FALSE, kName);
  ASSERT_NE(h, nullptr);
  // Another administrator may take full control.
  HANDLE full = CreateMutexW(descriptor.attributes(), FALSE, kName);
  EXPECT_NE(full, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(full);

  standin::SetCurrentUser("bob", false);
  EXPECT_EQ(OpenMutexW(WRITE_DAC, FALSE, kName), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(CreateMutexW(descriptor.attributes(), FALSE, kName), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE user = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kName);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(WaitForSingleObject(user, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(user));
  CloseHandle(user);
  // A handle without SYNCHRONIZE cannot wait.
  HANDLE noSync = OpenMutexW(MUTEX_MODIFY_STATE, FALSE, kName);
  ASSERT_NE(noSync, nullptr);
  EXPECT_EQ(WaitForSingleObject(noSync, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(noSync);
  CloseHandle(h);
}

TEST(MutexAcrossProcesses, ChildIsExcludedWhileParentHolds) {
  standin::TempWorld world;
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  std::string line;
  {
    standin::ChildProcess child;
    ASSERT_TRUE(child.Start({ProbePath(), "mutex-try", kNameUtf8, "0"}));
    ASSERT_TRUE(child.ReadLine(&line));
    EXPECT_EQ(line, "waiting");
    ASSERT_TRUE(child.ReadLine(&line));
    EXPECT_EQ(line, "wait timeout");
    EXPECT_EQ(child.Wait(), 0);
  }
  standin::ChildProcess waiter;
  ASSERT_TRUE(waiter.Start({ProbePath(), "mutex-try", kNameUtf8, "infinite"}));
  ASSERT_TRUE(waiter.ReadLine(&line));
  EXPECT_EQ(line, "waiting");
  EXPECT_TRUE(ReleaseMutex(h));
  ASSERT_TRUE(waiter.ReadLine(&line));
  EXPECT_EQ(line, "wait object");
  EXPECT_EQ(waiter.Wait(), 0);
  CloseHandle(h);
}

TEST(MutexAcrossProcesses, ParentIsExcludedWhileChildHolds) {
  standin::TempWorld world;
  standin::ChildProcess holder;
  ASSERT_TRUE(holder.Start({ProbePath(), "mutex-hold", kNameUtf8}));
  std::string line;
  ASSERT_TRUE(holder.ReadLine(&line));
  ASSERT_EQ(line, "owned object");
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(h, 100), WAIT_TIMEOUT);
  EXPECT_FALSE(ReleaseMutex(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  ASSERT_TRUE(holder.WriteLine("release"));
  ASSERT_TRUE(holder.ReadLine(&line));
  EXPECT_EQ(line, "released");
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(h));
  EXPECT_EQ(holder.Wait(), 0);
  CloseHandle(h);
}

TEST(MutexAcrossProcesses, HolderThatExitsLeavesItAbandoned) {
  standin::TempWorld world;
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  {
    standin::ChildProcess holder;
    ASSERT_TRUE(holder.Start({ProbePath(), "mutex-hold-exit", kNameUtf8}));
    std::string line;
    ASSERT_TRUE(holder.ReadLine(&line));
    EXPECT_EQ(line, "owned object");
    EXPECT_EQ(holder.Wait(), 0);
  }
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(h));
  // Made whole again: another process takes it plainly.
  standin::ChildProcess next;
  ASSERT_TRUE(next.Start({ProbePath(), "mutex-try", kNameUtf8, "0"}));
  std::string line;
  ASSERT_TRUE(next.ReadLine(&line));
  ASSERT_TRUE(next.ReadLine(&line));
  EXPECT_EQ(line, "wait object");
  EXPECT_EQ(next.Wait(), 0);
  CloseHandle(h);
}

TEST(MutexAcrossProcesses, KilledHolderAbandonsItToExactlyOneWaiter) {
  standin::TempWorld world;
  auto holder = std::make_unique<standin::ChildProcess>();
  ASSERT_TRUE(holder->Start({ProbePath(), "mutex-hold", kNameUtf8}));
  std::string line;
  ASSERT_TRUE(holder->ReadLine(&line));
  ASSERT_EQ(line, "owned object");
  standin::ChildProcess waiters[3];
  for (standin::ChildProcess& w : waiters) {
    ASSERT_TRUE(w.Start({ProbePath(), "mutex-try", kNameUtf8, "infinite"}));
    ASSERT_TRUE(w.ReadLine(&line));
    ASSERT_EQ(line, "waiting");
  }
  holder.reset();  // killed while holding it
  int abandoned = 0;
  int object = 0;
  for (standin::ChildProcess& w : waiters) {
    ASSERT_TRUE(w.ReadLine(&line, 10000));
    abandoned += line == "wait abandoned" ? 1 : 0;
    object += line == "wait object" ? 1 : 0;
    EXPECT_EQ(w.Wait(), 0);
  }
  EXPECT_EQ(abandoned, 1);
  EXPECT_EQ(object, 2);
}

// The waiter "doomed" kills itself once it finds the mutex released, before
// it tries again; the other waiter must still get the mutex.
TEST(MutexAcrossProcesses, WaiterKilledBetweenWakeUpAndRetryStrandsNoOne) {
  standin::TempWorld world;
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  standin::ChildProcess doomed;
  standin::ChildProcess survivor;
  std::string line;
  ASSERT_TRUE(doomed.Start({ProbePath(), "mutex-try", kNameUtf8, "infinite", "die-on-wake"}));
  ASSERT_TRUE(doomed.ReadLine(&line));
  ASSERT_EQ(line, "waiting");
  ASSERT_TRUE(survivor.Start({ProbePath(), "mutex-try", kNameUtf8, "infinite"}));
  ASSERT_TRUE(survivor.ReadLine(&line));
  ASSERT_EQ(line, "waiting");
  EXPECT_TRUE(ReleaseMutex(h));
  EXPECT_EQ(doomed.Wait(), 128 + SIGKILL);
  ASSERT_TRUE(survivor.ReadLine(&line, 10000));
  EXPECT_EQ(line, "wait object");
  EXPECT_EQ(survivor.Wait(), 0);
  CloseHandle(h);
}

TEST(MutexAcrossProcesses, EightProcessesCountExactly) {
  standin::TempWorld world;
  constexpr int kProcesses = 8;
  constexpr int kTakes = 1000;
  const std::string counter = world.root() + "/counter.txt";
  std::ofstream(counter) << "0\n";
  standin::ChildProcess counters[kProcesses];
  for (standin::ChildProcess& c : counters) {
    ASSERT_TRUE(c.Start({ProbePath(), "mutex-count", kNameUtf8, counter, std::to_string(kTakes)}));
  }
  for (standin::ChildProcess& c : counters) {
    std::string line;
    ASSERT_TRUE(c.ReadLine(&line));
    EXPECT_EQ(line, "counted " + std::to_string(kTakes));
    EXPECT_EQ(c.Wait(), 0);
  }
  std::ifstream in(counter);
  int total = 0;
  in >> total;
  EXPECT_EQ(total, kProcesses * kTakes);
}

TEST(MutexAcrossProcesses, NameWithoutHandlesIsMissingElsewhere) {
  standin::TempWorld world;
  HANDLE h = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  CloseHandle(h);
  standin::ChildProcess child;
  ASSERT_TRUE(child.Start({ProbePath(), "mutex-try", kNameUtf8, "0"}));
  std::string line;
  ASSERT_TRUE(child.ReadLine(&line));
  EXPECT_EQ(line, "missing " + std::to_string(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(child.Wait(), 1);
}

TEST(Event, AutoAndManualReset) {
  HANDLE autoReset = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(autoReset, nullptr);
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual, 10), WAIT_TIMEOUT);
  std::thread setter([&] { SetEvent(manual); });
  EXPECT_EQ(WaitForSingleObject(manual, INFINITE), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays set
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  // Kinds are not mixed up.
  EXPECT_FALSE(ReleaseMutex(manual));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Named"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  CloseHandle(autoReset);
  CloseHandle(manual);
}

TEST(Identity, ThreadAndProcess) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  DWORD mine = GetCurrentThreadId();
  DWORD other = 0;
  OnOtherThread([&] { other = GetCurrentThreadId(); });
  EXPECT_NE(mine, other);
  EXPECT_EQ(GetCurrentThreadId(), mine);
  EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
  EXPECT_TRUE(CloseHandle(GetCurrentThread()));
}

}  // namespace
