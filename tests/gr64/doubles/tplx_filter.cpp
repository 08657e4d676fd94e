// A filter module for the binding tests: ITPLXGetInterface hands out a
// table of the seven interface entries packed from byte 4, every call is
// journalled to C:\spool\filter.log, the bytes written are appended to
// C:\spool\filter.out, and switches in C:\spool\filter.ini [Switches]
// (RefuseInterface, RefuseOpen, RefuseEndPage) make it refuse.
#include <cstdint>
#include <cstring>
#include <string>

#include "win/windows.h"

// Gives each export C linkage and default visibility, so the loader finds ITPLXGetInterface and
// ITPLXDisposeInterface under their plain names.
#define FILTER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char16_t kJournal[] = u"C:\\spool\\filter.log";
constexpr char16_t kOutput[] = u"C:\\spool\\filter.out";
constexpr char16_t kSwitches[] = u"C:\\spool\\filter.ini";

// Each call creates C:\spool if it is missing, opens the file with OPEN_ALWAYS and seeks to its
// end, so the file is made on the first write and only grows afterwards. If the open fails, the
// bytes are dropped and nothing is reported. The write's own result is not checked.
void Append(const char16_t* path, const void* bytes, DWORD count) {
  CreateDirectoryW(u"C:\\spool", nullptr);
  HANDLE f = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  SetFilePointer(f, 0, nullptr, FILE_END);
  DWORD done = 0;
  WriteFile(f, bytes, count, &done, nullptr);
  CloseHandle(f);
}

void Journal(const std::string& line) {
  std::string text = line + "\n";
  Append(kJournal, text.data(), static_cast<DWORD>(text.size()));
}

// A switch counts as set when its integer under [Switches] is non-zero. A missing file or key
// reads as the default 0, so the filter accepts unless told otherwise.
bool Refuses(const char16_t* key) { return GetPrivateProfileIntW(u"Switches", key, 0, kSwitches) != 0; }

// Only its address is used: it is the instance handle FilterOpen hands out.
int gInstance = 0;

// Journals "Open" followed by each path of the null-terminated list; a null list gives just
// "Open". On refusal, *instance is left untouched.
BOOL WINAPI FilterOpen(HANDLE* instance, char** paths) {
  std::string line = "Open";
  for (char** p = paths; p != nullptr && *p != nullptr; ++p) line += std::string(" ") + *p;
  if (Refuses(u"RefuseOpen")) {
    Journal(line + " -> refused");
    return FALSE;
  }
  Journal(line);
  *instance = &gInstance;
  return TRUE;
}
BOOL WINAPI FilterClose(HANDLE) {
  Journal("Close");
  return TRUE;
}
BOOL WINAPI FilterStartDoc(HANDLE, HANDLE, DWORD jobId) {
  Journal("StartDoc job=" + std::to_string(jobId));
  return TRUE;
}
BOOL WINAPI FilterEndDoc(HANDLE) {
  Journal("EndDoc");
  return TRUE;
}
BOOL WINAPI FilterStartPage(HANDLE) {
  Journal("StartPage");
  return TRUE;
}
BOOL WINAPI FilterEndPage(HANDLE) {
  bool refuse = Refuses(u"RefuseEndPage");
  Journal(refuse ? "EndPage -> refused" : "EndPage");
  return refuse ? FALSE : TRUE;
}
// Every byte is reported as written, and the bytes are appended to filter.out in call order.
BOOL WINAPI FilterWrite(HANDLE, LPVOID bytes, DWORD count, LPDWORD written) {
  Journal("Write count=" + std::to_string(count));
  Append(kOutput, bytes, count);
  *written = count;
  return TRUE;
}

// The header, then the entries one after another without gaps.
BYTE gTable[4 + 7 * sizeof(void*)];

// Entries sit at 4 + slot * pointer size. With 8-byte pointers, slot 6 starts at 52 and ends at
// 60, the size of gTable. The offsets past the 4-byte header are not pointer-aligned, so the
// pointer is copied as bytes.
template <typename Entry>
void Put(int slot, Entry entry) {
  std::memcpy(gTable + 4 + slot * sizeof(void*), &entry, sizeof entry);
}

}  // namespace

// The version is journalled, not checked. The same static table is rewritten and handed out on
// each call.
FILTER_EXPORT BOOL WINAPI ITPLXGetInterface(DWORD version, void** table) {
  if (Refuses(u"RefuseInterface")) {
    Journal("GetInterface " + std::to_string(version) + " -> refused");
    return FALSE;
  }
  Journal("GetInterface " + std::to_string(version));
  uint32_t header = 256;
  std::memcpy(gTable, &header, sizeof header);
  Put(0, &FilterOpen);
  Put(1, &FilterClose);
  Put(2, &FilterStartDoc);
  Put(3, &FilterEndDoc);
  Put(4, &FilterStartPage);
  Put(5, &FilterEndPage);
  Put(6, &FilterWrite);
  *table = gTable;
  return TRUE;
}

// Only journals; the table stays filled for any later call.
FILTER_EXPORT void WINAPI ITPLXDisposeInterface(void*) { Journal("Dispose"); }
