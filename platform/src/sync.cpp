// Synchronisation: critical sections, mutexes (named ones exclude other
// processes on the same world), events, and the identity of the calling
// thread and process.
//
// A named mutex is a robust, recursive, process-shared pthread mutex in a
// one-page file <world>/objects/<escaped name>, mapped by every process
// that holds a handle to it. Its life follows the handles, as on Windows:
// each process with a handle keeps a shared flock on the file, and a
// creator that can take the flock exclusively knows that no process holds
// the object any more and starts it afresh. Creation and opening run under
// an exclusive flock on <world>/objects/.guard, so two processes never
// initialise one page at once. flocks vanish with their process, and the
// robust mutex reports its owner's death (thread or process) to the next
// waiter, which then owns it: that is WAIT_ABANDONED.
//
// A waiter never sleeps inside the pthread mutex, whose wake-ups are owed
// by particular processes: a waiter woken by a release and killed before
// it retried would leave the others asleep on a free mutex for ever.
// Instead a waiter tries the mutex and, while it is held, sleeps on the
// page's release counter, which every release bumps before it wakes all
// sleepers, so each waiter retries on its own. No sleep lasts longer than
// kWaitSlice either: an owner's death (the kernel marks the mutex but
// wakes no one sleeping on the counter) costs a waiter at most one slice.
//
// The security descriptor given at creation is captured into the page, and
// every later create or open of the name is checked against it with the
// caller's identity: a create of an existing object asks for
// MUTEX_ALL_ACCESS, an open for the rights it names. A handle waits only
// with SYNCHRONIZE.
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "handles.h"
#include "object_security.h"
#include "standin/core.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/security.h"
#include "world.h"

namespace standin {

std::atomic<uint64_t> gSectionsInitialized{0};

uint64_t CriticalSectionsInitialized() { return gSectionsInitialized.load(); }

namespace {

constexpr uint32_t kObjectMagic = 0x4A424F53;  // "SOBJ"
constexpr uint32_t kKindMutex = 1;
constexpr size_t kPageBytes = 4096;
// Escaped names longer than this are shortened and made unique by a hash,
// so that every object name fits a host file name.
constexpr size_t kMaxEscapedName = 200;
// Pseudo handles of the current process and thread, as Windows numbers them.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// Room for the captured security descriptor of a named mutex.
constexpr size_t kSecurityCapacity = 2048;
// Longest sleep of a waiter before it tries the mutex again.
constexpr DWORD kWaitSlice = 50;

// The shared page of a mutex. `layout` holds the size of the record so
// that a page left by an incompatible build is refused, not used.
struct SharedObject {
  uint32_t magic;
  uint32_t kind;
  uint32_t layout;
  uint32_t securitySize;  // bytes of `security` in use; 0: no descriptor
  uint32_t releases;      // bumped by every release; waiters sleep on it
  pthread_mutex_t mutex;
  uint8_t security[kSecurityCapacity];
};
static_assert(sizeof(SharedObject) <= kPageBytes);

// How the generic rights map onto a mutex's rights.
GENERIC_MAPPING MutexMapping() {
  return {STANDARD_RIGHTS_READ | MUTEX_MODIFY_STATE, STANDARD_RIGHTS_WRITE, STANDARD_RIGHTS_EXECUTE | SYNCHRONIZE,
          MUTEX_ALL_ACCESS};
}

// This process's mapping of one mutex, shared by all its handles to it.
// While a thread of this process owns the mutex, the page stays mapped
// (and a named one stays listed) even after the last handle closed: the
// owner's robust list points into it, so its death must still be seen by
// others, and reopening the name must find this same mapping.
struct MutexPage {
  std::string path;  // empty for an unnamed mutex
  int fd = -1;       // holds a shared flock while the page is in use
  SharedObject* shared = nullptr;
  std::atomic<uint32_t> owned{0};  // acquisitions held by this process
  size_t handles = 0;              // handles open on it (under g_pagesMutex)
  ~MutexPage();
};

MutexPage::~MutexPage() {
  if (owned.load() > 0) return;
  if (shared != nullptr) munmap(shared, kPageBytes);
  if (fd >= 0) close(fd);
}

struct MutexObject : KernelObject {
  std::shared_ptr<MutexPage> page;
  DWORD access = MUTEX_ALL_ACCESS;  // rights of this handle
  ~MutexObject() override;
  ObjectKind Kind() const override { return ObjectKind::Mutex; }
  DWORD Wait(DWORD milliseconds) override;
};

struct EventObject : KernelObject {
  std::mutex lock;
  std::condition_variable changed;
  bool manualReset = false;
  bool signaled = false;
  ObjectKind Kind() const override { return ObjectKind::Event; }
  DWORD Wait(DWORD milliseconds) override;
};

// Named pages mapped by this process, by host path. Both live until the
// process ends: handles still open at exit are closed when the handle table
// is destroyed, which may come after this file's own static objects.
std::mutex& g_pagesMutex = *new std::mutex;
std::map<std::string, std::shared_ptr<MutexPage>>& g_pages = *new std::map<std::string, std::shared_ptr<MutexPage>>;

MutexObject::~MutexObject() {
  std::lock_guard<std::mutex> lock(g_pagesMutex);
  if (--page->handles > 0 || page->owned.load() > 0 || page->path.empty()) return;
  auto it = g_pages.find(page->path);
  if (it != g_pages.end() && it->second == page) g_pages.erase(it);
}

std::atomic<void (*)()> g_wakeHook{nullptr};
std::atomic<void (*)()> g_releaseHook{nullptr};
// Acquisitions of every mutex held by this process's threads.
std::atomic<uint32_t> g_ownedAll{0};

// Records that this process took a mutex whose page held `before`
// acquisitions of this process and holds `after` now.
void CountOwned(uint32_t before, uint32_t after) {
  if (after >= before) {
    g_ownedAll.fetch_add(after - before);
  } else {
    g_ownedAll.fetch_sub(std::min(before - after, g_ownedAll.load()));
  }
}

uint64_t MonotonicMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

// Sleeps while the release counter still reads `seen`, at most
// `milliseconds`.
void SleepUntilRelease(uint32_t* releases, uint32_t seen, DWORD milliseconds) {
  timespec relative = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
  syscall(SYS_futex, releases, FUTEX_WAIT, seen, &relative, nullptr, 0);
}

uint32_t ReleasesSoFar(uint32_t* releases) {
  return std::atomic_ref<uint32_t>(*releases).load(std::memory_order_seq_cst);
}

// Counts a release and wakes every sleeping waiter, so that no waiter
// depends on another one waking it in turn.
void AnnounceRelease(uint32_t* releases) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  std::atomic_ref<uint32_t>(*releases).fetch_add(1, std::memory_order_seq_cst);
  syscall(SYS_futex, releases, FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0);
}

DWORD MutexObject::Wait(DWORD milliseconds) {
  if (!(access & SYNCHRONIZE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return WAIT_FAILED;
  }
  SharedObject* shared = page->shared;
  pthread_mutex_t* m = &shared->mutex;
  uint64_t deadline = milliseconds == INFINITE ? 0 : MonotonicMs() + milliseconds;
  // The counter is always read before a try: a release after a failed try
  // changes it, so the sleep that follows cannot miss that release.
  uint32_t seen = ReleasesSoFar(&shared->releases);
  int rc;
  while (true) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    rc = pthread_mutex_trylock(m);
    if (rc != EBUSY) break;
    DWORD slice = kWaitSlice;
    if (milliseconds != INFINITE) {
      uint64_t now = MonotonicMs();
      if (now >= deadline) break;
      slice = static_cast<DWORD>(std::min<uint64_t>(kWaitSlice, deadline - now));
    }
    SleepUntilRelease(&shared->releases, seen, slice);
    uint32_t current = ReleasesSoFar(&shared->releases);
    if (current != seen) {
      if (void (*hook)() = g_wakeHook.load()) hook();
    }
    seen = current;
  }
  switch (rc) {
    case 0:
      ++page->owned;
      CountOwned(0, 1);
      return WAIT_OBJECT_0;
    case EOWNERDEAD: {
      // The owner died holding it: the mutex is made whole and the waiter
      // owns it once, whatever the dead owner's recursion was.
      pthread_mutex_consistent(m);
      CountOwned(page->owned.exchange(1), 1);
      return WAIT_ABANDONED;
    }
    case EBUSY:
      return WAIT_TIMEOUT;
    case EAGAIN:
      SetLastError(ERROR_MUTANT_LIMIT_EXCEEDED);
      return WAIT_FAILED;
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
  }
}

DWORD EventObject::Wait(DWORD milliseconds) {
  std::unique_lock<std::mutex> guard(lock);
  auto isSet = [this] { return signaled; };
  if (milliseconds == INFINITE) {
    changed.wait(guard, isSet);
  } else if (!changed.wait_for(guard, std::chrono::milliseconds(milliseconds), isSet)) {
    return WAIT_TIMEOUT;
  }
  if (!manualReset) signaled = false;
  return WAIT_OBJECT_0;
}

bool InitMutex(pthread_mutex_t* m, bool processShared) {
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return false;
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  if (processShared) pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  int rc = pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
  return rc == 0;
}

void InitShared(SharedObject* o, bool processShared, const std::vector<uint8_t>& security, bool* ok) {
  std::memset(o, 0, sizeof(*o));
  o->magic = kObjectMagic;
  o->kind = kKindMutex;
  o->layout = sizeof(SharedObject);
  o->securitySize = static_cast<uint32_t>(security.size());
  if (!security.empty()) std::memcpy(o->security, security.data(), security.size());
  *ok = InitMutex(&o->mutex, processShared);
}

bool IsSharedMutex(const SharedObject* o) {
  return o->magic == kObjectMagic && o->kind == kKindMutex && o->layout == sizeof(SharedObject) &&
         o->securitySize <= kSecurityCapacity;
}

// The rights the calling thread holds on the mutex of a page.
DWORD RightsOnPage(const MutexPage& page) {
  const SharedObject* o = page.shared;
  return ObjectRights(o->securitySize > 0 ? o->security : nullptr, o->securitySize, *EffectiveIdentity(),
                      MutexMapping());
}

// Names live in one machine-wide namespace: the session prefixes name the
// same object as the bare name.
std::u16string_view CanonicalName(std::u16string_view name) {
  for (std::u16string_view prefix : {std::u16string_view(u"Global\\"), std::u16string_view(u"Local\\")}) {
    if (name.substr(0, prefix.size()) == prefix) return name.substr(prefix.size());
  }
  return name;
}

// A host file name for an object name: letters, digits, '-' and '_' stand
// as they are, every other unit becomes %XXXX, so no name can reach
// another folder. Names stay case-sensitive.
std::string EscapeName(std::u16string_view name) {
  std::string out;
  uint64_t hash = 1469598103934665603ull;
  for (char16_t c : name) {
    hash = (hash ^ c) * 1099511628211ull;
    bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                 c == u'_';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof(buf), "%%%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  if (out.size() > kMaxEscapedName) {
    char buf[24];
    std::snprintf(buf, sizeof(buf), "~%016llx", static_cast<unsigned long long>(hash));
    out = out.substr(0, kMaxEscapedName - 20) + buf;
  }
  return out;
}

// Exclusive flock on the objects folder's guard file for one creation or
// opening.
class ObjectsGuard {
 public:
  explicit ObjectsGuard(const std::string& dir) {
    fd_ = open((dir + "/.guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~ObjectsGuard() {
    if (fd_ >= 0) close(fd_);
  }
  ObjectsGuard(const ObjectsGuard&) = delete;
  ObjectsGuard& operator=(const ObjectsGuard&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

std::shared_ptr<MutexPage> NewUnnamedPage(bool initialOwner) {
  auto page = std::make_shared<MutexPage>();
  void* mem = mmap(nullptr, kPageBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  page->shared = static_cast<SharedObject*>(mem);
  bool ok = false;
  InitShared(page->shared, false, {}, &ok);
  if (!ok) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (initialOwner && pthread_mutex_trylock(&page->shared->mutex) == 0) {
    page->owned = 1;
    CountOwned(0, 1);
  }
  page->handles = 1;
  return page;
}

// Opens (or, when create is set, creates) the page of a named mutex under
// the objects guard; a page made afresh receives the captured security.
// *existed tells whether another handle held it. Null with the last error
// set on failure.
std::shared_ptr<MutexPage> OpenNamedPage(const std::string& path, const std::string& dir, bool create,
                                         bool initialOwner, const std::vector<uint8_t>& security, bool* existed) {
  ObjectsGuard guard(dir);
  if (!guard.ok()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto page = std::make_shared<MutexPage>();
  page->path = path;
  page->fd = fd;  // closed by the page from here on
  bool fresh = flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fresh && !create) {
    // The file is left over from handles that are all gone: no such object.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (fresh && ftruncate(fd, kPageBytes) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < kPageBytes) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* mem = mmap(nullptr, kPageBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mem == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  page->shared = static_cast<SharedObject*>(mem);
  if (fresh) {
    bool ok = false;
    InitShared(page->shared, true, security, &ok);
    if (!ok) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (initialOwner && pthread_mutex_trylock(&page->shared->mutex) == 0) {
      page->owned = 1;
      CountOwned(0, 1);
    }
  } else if (!IsSharedMutex(page->shared)) {
    // The name belongs to an object of another kind (or a damaged page).
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Other holders have shared flocks and nobody holds an exclusive one
  // outside the guard, so this does not block.
  while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
  }
  *existed = !fresh;
  return page;
}

// Finds or makes the page of a mutex name in this process. Null with the
// last error set on failure.
std::shared_ptr<MutexPage> NamedPage(std::u16string_view name, bool create, bool initialOwner,
                                     const std::vector<uint8_t>& security, bool* existed) {
  std::u16string_view canonical = CanonicalName(name);
  if (canonical.size() > MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  std::string dir = WorldRoot() + "/objects";
  mkdir(dir.c_str(), 0777);
  std::string path = dir + "/" + EscapeName(canonical);
  std::lock_guard<std::mutex> lock(g_pagesMutex);
  auto it = g_pages.find(path);
  if (it != g_pages.end()) {
    *existed = true;
    ++it->second->handles;
    return it->second;
  }
  std::shared_ptr<MutexPage> page = OpenNamedPage(path, dir, create, initialOwner, security, existed);
  if (page) {
    ++page->handles;
    g_pages[path] = page;
  }
  return page;
}

// Wraps a page counted for one more handle in a handle with the rights
// asked for (generic rights mapped; MAXIMUM_ALLOWED: all it may have).
// Unless `check` is false (the creator of a new object), refused with
// ERROR_ACCESS_DENIED when the page's security does not grant them; the
// page then loses the count again.
HANDLE InsertMutex(std::shared_ptr<MutexPage> page, DWORD desired, bool check) {
  auto object = std::make_shared<MutexObject>();
  object->page = std::move(page);
  if (!check) {
    HANDLE h = InsertHandle(object);
    if (h == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
  }
  GENERIC_MAPPING mapping = MutexMapping();
  MapGenericMask(&desired, &mapping);
  DWORD rights = RightsOnPage(*object->page);
  bool maximum = (desired & MAXIMUM_ALLOWED) != 0;
  desired &= ~static_cast<DWORD>(MAXIMUM_ALLOWED);
  if ((desired & ~rights) != 0 || (maximum && rights == 0)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  object->access = maximum ? rights : desired;
  HANDLE h = InsertHandle(object);
  if (h == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

DWORD CurrentThreadId() {
  static thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

// The recursive host mutex behind a critical section, kept in DebugInfo.
struct SectionImpl {
  pthread_mutex_t mutex;
};

SectionImpl* ImplOf(LPCRITICAL_SECTION cs) {
  return cs == nullptr ? nullptr : static_cast<SectionImpl*>(cs->DebugInfo);
}

HANDLE SelfAsHandle() { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(CurrentThreadId())); }

void NoteEntered(LPCRITICAL_SECTION cs) {
  if (cs->RecursionCount++ == 0) __atomic_store_n(&cs->OwningThread, SelfAsHandle(), __ATOMIC_RELEASE);
}

}  // namespace
}  // namespace standin

using standin::ImplOf;
using standin::SectionImpl;

WINBASEAPI BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection,
                                                             DWORD dwSpinCount) {
  if (lpCriticalSection == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* impl = new (std::nothrow) SectionImpl;
  pthread_mutexattr_t attr;
  bool ok = impl != nullptr && pthread_mutexattr_init(&attr) == 0;
  if (ok) {
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    ok = pthread_mutex_init(&impl->mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
  }
  if (!ok) {
    delete impl;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memset(lpCriticalSection, 0, sizeof(*lpCriticalSection));
  standin::gSectionsInitialized.fetch_add(1);
  lpCriticalSection->DebugInfo = impl;
  lpCriticalSection->LockCount = -1;
  lpCriticalSection->SpinCount = dwSpinCount;
  return TRUE;
}

WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  InitializeCriticalSectionAndSpinCount(lpCriticalSection, 0);
}

WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  SectionImpl* impl = ImplOf(lpCriticalSection);
  if (impl == nullptr) return;
  pthread_mutex_lock(&impl->mutex);
  standin::NoteEntered(lpCriticalSection);
}

WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  SectionImpl* impl = ImplOf(lpCriticalSection);
  if (impl == nullptr || pthread_mutex_trylock(&impl->mutex) != 0) return FALSE;
  standin::NoteEntered(lpCriticalSection);
  return TRUE;
}

WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  SectionImpl* impl = ImplOf(lpCriticalSection);
  if (impl == nullptr) return;
  // Leaving a section the thread does not own is a caller's fault; it is
  // ignored rather than allowed to unlock another thread's section.
  if (__atomic_load_n(&lpCriticalSection->OwningThread, __ATOMIC_ACQUIRE) != standin::SelfAsHandle()) return;
  if (--lpCriticalSection->RecursionCount == 0) {
    __atomic_store_n(&lpCriticalSection->OwningThread, nullptr, __ATOMIC_RELEASE);
  }
  pthread_mutex_unlock(&impl->mutex);
}

WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  SectionImpl* impl = ImplOf(lpCriticalSection);
  if (impl == nullptr) return;
  pthread_mutex_destroy(&impl->mutex);
  delete impl;
  std::memset(lpCriticalSection, 0, sizeof(*lpCriticalSection));
}

WINBASEAPI HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName) {
  bool existed = false;
  std::shared_ptr<standin::MutexPage> page;
  if (lpName == nullptr || *lpName == 0) {
    page = standin::NewUnnamedPage(bInitialOwner != FALSE);
  } else {
    std::vector<uint8_t> security;
    DWORD error = ERROR_SUCCESS;
    const void* descriptor = lpMutexAttributes != nullptr ? lpMutexAttributes->lpSecurityDescriptor : nullptr;
    if (!standin::CaptureObjectSecurity(descriptor, *standin::EffectiveIdentity(), &security, &error)) {
      SetLastError(error);
      return nullptr;
    }
    if (security.size() > standin::kSecurityCapacity) {
      SetLastError(ERROR_INVALID_SECURITY_DESCR);
      return nullptr;
    }
    page = standin::NamedPage(std::u16string_view(lpName, standin::Length16(lpName)), true, bInitialOwner != FALSE,
                              security, &existed);
  }
  if (!page) return nullptr;
  // The creator of a new object holds every right; a create that finds
  // the object must be granted them by its descriptor.
  HANDLE h = standin::InsertMutex(std::move(page), MUTEX_ALL_ACCESS, existed);
  if (h != nullptr) SetLastError(existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return h;
}

WINBASEAPI HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  (void)bInheritHandle;
  if (lpName == nullptr || *lpName == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool existed = false;
  std::shared_ptr<standin::MutexPage> page =
      standin::NamedPage(std::u16string_view(lpName, standin::Length16(lpName)), false, false, {}, &existed);
  if (!page) return nullptr;
  return standin::InsertMutex(std::move(page), dwDesiredAccess, true);
}

WINBASEAPI BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto object = standin::LookupHandleAs<standin::MutexObject>(hMutex, standin::ObjectKind::Mutex);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (pthread_mutex_unlock(&object->page->shared->mutex) != 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  --object->page->owned;
  standin::CountOwned(1, 0);
  standin::AnnounceRelease(&object->page->shared->releases);
  if (standin::g_ownedAll.load() == 0) {
    if (void (*hook)() = standin::g_releaseHook.load()) hook();
  }
  return TRUE;
}

WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCWSTR lpName) {
  (void)lpEventAttributes;
  if (lpName != nullptr && *lpName != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto event = std::make_shared<standin::EventObject>();
  event->manualReset = bManualReset != FALSE;
  event->signaled = bInitialState != FALSE;
  HANDLE h = standin::InsertHandle(event);
  if (h == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SetLastError(NO_ERROR);
  return h;
}

WINBASEAPI BOOL WINAPI SetEvent(HANDLE hEvent) {
  auto event = standin::LookupHandleAs<standin::EventObject>(hEvent, standin::ObjectKind::Event);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> guard(event->lock);
    event->signaled = true;
  }
  // An auto-reset event releases one waiter, a manual-reset event all.
  if (event->manualReset) {
    event->changed.notify_all();
  } else {
    event->changed.notify_one();
  }
  return TRUE;
}

WINBASEAPI BOOL WINAPI ResetEvent(HANDLE hEvent) {
  auto event = standin::LookupHandleAs<standin::EventObject>(hEvent, standin::ObjectKind::Event);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(event->lock);
  event->signaled = false;
  return TRUE;
}

void standin::SetMutexWakeHook(void (*hook)()) { standin::g_wakeHook.store(hook); }

void standin::SetMutexReleaseHook(void (*hook)()) { standin::g_releaseHook.store(hook); }

WINBASEAPI DWORD WINAPI GetCurrentThreadId() { return standin::CurrentThreadId(); }

WINBASEAPI DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

WINBASEAPI HANDLE WINAPI GetCurrentProcess() { return standin::kCurrentProcess; }

WINBASEAPI HANDLE WINAPI GetCurrentThread() { return standin::kCurrentThread; }
