// The recording stub interface DLL (stub_driver.h): it handles only the
// document events, journals each, and at STARTDOC hands the rendering DLL
// the resource-string table by escape 122, as the printer's interface DLL
// does. EventRefuse=N answers event N with DOCUMENTEVENT_FAILURE.
#include <cstring>
#include <string>
#include <vector>

#include "stub_driver.h"
#include "win/windows.h"

// Exports with C linkage and default visibility, so the loader finds DrvDocumentEvent by its plain
// name.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Opens and closes the journal on every call, so each line is on disk before the next event
// arrives. CreateDirectoryW's failure, e.g. when the folder already exists, is ignored. A journal
// that cannot be opened drops the line without a word.
void Journal(const std::string& line) {
  CreateDirectoryW(u"C:\\stub", nullptr);
  HANDLE f = CreateFileW(stubdriver::kJournalPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  // OPEN_ALWAYS keeps the earlier lines, and moving to the end makes each write an append.
  SetFilePointer(f, 0, nullptr, FILE_END);
  std::string text = line + "\r\n";
  DWORD done = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  CloseHandle(f);
}

// The table of escape 122: three rows with texts, then the zero row.
std::vector<char> StringTable() {
  const struct {
    uint16_t code, id;
    const char* text;
  } rows[] = {{731, 15000, "from the interface"}, {733, 15001, ""}, {735, 15002, ""}, {0, 0, ""}};
  // Each row is 526 bytes: the code at 0 and the id at 2, both 2-byte values, then the text
  // widened one char to one 16-bit unit from byte 4, with the rest left zero. A text must stay
  // within 261 characters to fit its row, and the fourth row stays all zero.
  std::vector<char> table(526 * 4, 0);
  for (size_t r = 0; r < 4; ++r) {
    std::memcpy(table.data() + 526 * r, &rows[r].code, 2);
    std::memcpy(table.data() + 526 * r + 2, &rows[r].id, 2);
    for (size_t i = 0; rows[r].text[i] != 0; ++i) {
      uint16_t c = static_cast<unsigned char>(rows[r].text[i]);
      std::memcpy(table.data() + 526 * r + 4 + 2 * i, &c, 2);
    }
  }
  return table;
}

}  // namespace

STUB_EXPORT INT WINAPI DrvDocumentEvent(HANDLE, HDC hdc, INT event, ULONG cbIn, PVOID pvIn, ULONG, PVOID) {
  static const char* const kNames[] = {"",       "CREATEDCPRE", "CREATEDCPOST", "RESETDCPRE", "RESETDCPOST",
                                       "STARTDOC", "STARTPAGE",  "ENDPAGE",      "ENDDOC",     "ABORTDOC",
                                       "DELETEDC", "ESCAPE",     "ENDDOCPOST",   "STARTDOCPOST"};
  // Events 1 to 13 are journalled by name and any other number as its decimal value; index 0 of
  // kNames is never read.
  std::string name = event > 0 && event <= 13 ? kNames[event] : std::to_string(event);
  std::string line = "DrvDocumentEvent " + name + (hdc != nullptr ? " hdc" : "");
  // Only STARTDOCPOST's input is read, and only when it holds at least a DWORD; its first four
  // bytes are journalled as the job number.
  if (event == DOCUMENTEVENT_STARTDOCPOST && pvIn != nullptr && cbIn >= sizeof(DWORD)) {
    DWORD job;
    std::memcpy(&job, pvIn, sizeof job);
    line += " job=" + std::to_string(job);
  }
  Journal(line);
  // The config is read on every event, so a test can change EventRefuse between events. The
  // refusal comes after journalling, so a refused event still leaves its line.
  if (static_cast<INT>(GetPrivateProfileIntW(stubdriver::kSection, u"EventRefuse", 0, stubdriver::kConfigPath)) ==
      event) {
    return DOCUMENTEVENT_FAILURE;
  }
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_STARTPAGE:
    case DOCUMENTEVENT_STARTDOCPOST: return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOC: {
      std::vector<char> table = StringTable();
      // The table goes to the rendering DLL through the same hdc before STARTDOC is answered. The
      // escape's result is not checked, so STARTDOC succeeds either way.
      ExtEscape(hdc, 122, static_cast<int>(table.size()), table.data(), 0, nullptr);
      return DOCUMENTEVENT_SUCCESS;
    }
    // Every other event, ENDDOC and DELETEDC among them, is answered unsupported.
    default: return DOCUMENTEVENT_UNSUPPORTED;
  }
}
