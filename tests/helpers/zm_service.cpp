// A test build of the status service's server-synchronisation DLL
// (installed as ZMBIDISS.dll or VODOZUZI.dll in a test world's system
// folder). It plays a print server from a script file named by ZMSYNC_SCRIPT,
// read anew at every call, and appends one line per call to the file named
// by ZMSYNC_LOG ("<entry> <arguments>").
//
// Script lines ("key value..."):
//   type N            the server type ZMGetServerType answers (18)
//   name TEXT...      the printer's name on the server ("Server Printer")
//   os N              the server's major OS version (6)
//   fail ENTRY N      ENTRY answers N instead of 0
//   server DIR        host folder of the server's files, found by the file
//                     name after the source path's last backslash; a file
//                     that is not there gives ZMRegFileGetSize the answer 2
//   data NAME HEX     a printer-data value of the server (hex pairs)
//   devmode N         the DEVMODE size ZMDevmodeSize answers (0)
// Destinations of ZMGetDataFile are written through the stand-in, with
// "%SystemDrive%" taken as "C:". Built without ZMSetDevmode when
// ZM_WITHOUT_SET_DEVMODE is 1.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "win/windows.h"

// Exports C entry points that act as a print server for a test program, so the program's
// server-synchronisation path can run without a real server. Every entry logs its arguments
// through Log and rereads the script through ReadScript. A test can therefore change the script
// file between two calls without reloading the module. Results come from Answer (0 unless a "fail"
// line names the entry) or from fixed codes: 2 for a missing server file or printer-data value,
// and 3 for a destination that cannot be created. Connect hands out the constant kConnection.
// DisConnect only logs whether that same value came back.
#define ZM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// DisConnect logs 1 when it receives this exact value and 0 otherwise, so the log shows whether
// the caller passed back the handle it was given.
constexpr uint64_t kConnection = 0xC011EC7;

// The member initialisers are the answers used when the script lacks a key or the variable is
// unset.
struct Script {
  uint32_t type = 18;
  std::string name = "Server Printer";
  uint32_t os = 6;
  std::map<std::string, int32_t> fails;
  std::string server;
  std::map<std::string, std::vector<uint8_t>> data;
  uint32_t devmode = 0;
};

// Unknown keys are skipped. A path that cannot be opened leaves the loop without a line, so the
// defaults stand.
Script ReadScript() {
  Script script;
  const char* path = std::getenv("ZMSYNC_SCRIPT");
  if (path == nullptr) return script;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "type") {
      words >> script.type;
    } else if (key == "name") {
      // The name takes the rest of the line after leading blanks, so it may contain spaces.
      std::getline(words >> std::ws, script.name);
    } else if (key == "os") {
      words >> script.os;
    } else if (key == "fail") {
      std::string entry;
      int32_t answer = 0;
      words >> entry >> answer;
      // A later "fail" line for the same entry replaces the earlier answer.
      script.fails[entry] = answer;
    } else if (key == "server") {
      std::getline(words >> std::ws, script.server);
    } else if (key == "data") {
      std::string name, hex;
      words >> name >> hex;
      std::vector<uint8_t> bytes;
      // The hex text is read two characters at a time, so a trailing odd character is dropped.
      // "0A1" gives the single byte 0x0A.
      for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      script.data[name] = bytes;
    } else if (key == "devmode") {
      words >> script.devmode;
    }
  }
  return script;
}

void Log(const std::string& line) {
  const char* path = std::getenv("ZMSYNC_LOG");
  if (path == nullptr) return;
  // The file is opened in append mode on each call, so lines from successive calls accumulate in
  // call order.
  std::ofstream(path, std::ios::app) << line << "\n";
}

std::string Narrow(const WCHAR* text) {
  std::string out;
  // Each character is cut to its low byte, and a null pointer yields an empty string.
  for (size_t i = 0; text != nullptr && text[i] != 0; ++i) out += static_cast<char>(text[i]);
  return out;
}

// Null arguments appear as "<null>" in the log instead of being dereferenced.
std::string Text(const char* text) { return text != nullptr ? text : "<null>"; }

int32_t Answer(const Script& script, const char* entry) {
  auto found = script.fails.find(entry);
  // Entries not named by a "fail" line answer 0.
  return found != script.fails.end() ? found->second : 0;
}

// The server file a source path names.
std::string ServerFile(const Script& script, const char* source) {
  std::string path = Text(source);
  size_t slash = path.rfind('\\');
  // Only the part after the last backslash is kept. With server "/s", the source "\\h\share\a.dat"
  // maps to "/s/a.dat", and a source without a backslash is used whole.
  return script.server + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

bool ReadHostFile(const std::string& path, std::string* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::stringstream s;
  s << file.rdbuf();
  *bytes = s.str();
  return true;
}

}  // namespace

ZM_EXPORT uint32_t ZMGetServerType(const WCHAR* printer, uint32_t nameBytes, uint32_t textBytes, WCHAR* serverName,
                                   char* serverText) {
  Script script = ReadScript();
  Log("ZMGetServerType " + Narrow(printer) + " " + std::to_string(nameBytes) + " " + std::to_string(textBytes));
  // One character slot is kept for the terminator. A nameBytes of 10 gives 5 slots, so at most 4
  // name characters are copied.
  size_t chars = nameBytes / sizeof(WCHAR);
  size_t i = 0;
  for (; i + 1 < chars && i < script.name.size(); ++i) serverName[i] = static_cast<WCHAR>(script.name[i]);
  serverName[i] = 0;
  // snprintf cuts the text to textBytes, including its terminator.
  std::snprintf(serverText, textBytes, "server text");
  return script.type;
}

ZM_EXPORT int32_t ZMSaveInformationClear(const WCHAR* printer, uint32_t type) {
  Log("ZMSaveInformationClear " + Narrow(printer) + " " + std::to_string(type));
  return Answer(ReadScript(), "ZMSaveInformationClear");
}

ZM_EXPORT int32_t ZMPrintConfigConnect(uint32_t type, uint64_t* connection, BYTE* /*block*/) {
  Log("ZMPrintConfigConnect " + std::to_string(type));
  int32_t answer = Answer(ReadScript(), "ZMPrintConfigConnect");
  // The handle is written only on success.
  if (answer == 0) *connection = kConnection;
  return answer;
}

ZM_EXPORT int32_t ZMPrintConfigConnectEx(uint32_t type, uint64_t* connection, BYTE* /*block*/, const char* text,
                                         uint32_t* result) {
  Log("ZMPrintConfigConnectEx " + std::to_string(type) + " " + Text(text));
  int32_t answer = Answer(ReadScript(), "ZMPrintConfigConnectEx");
  if (answer == 0) *connection = kConnection;
  *result = 0;
  return answer;
}

ZM_EXPORT int32_t ZMPrintConfigDisConnect(uint64_t connection, BYTE* /*block*/, uint32_t type) {
  Log("ZMPrintConfigDisConnect " + std::to_string(connection == kConnection) + " " + std::to_string(type));
  return Answer(ReadScript(), "ZMPrintConfigDisConnect");
}

ZM_EXPORT int32_t ZMClientOSType(uint64_t /*connection*/, uint32_t type, OSVERSIONINFOW* version) {
  Script script = ReadScript();
  Log("ZMClientOSType " + std::to_string(type));
  version->dwMajorVersion = script.os;
  // Only the major version is scripted. The platform id is always 2.
  version->dwPlatformId = 2;
  return Answer(script, "ZMClientOSType");
}

ZM_EXPORT int32_t ZMRegFileGetSize(uint64_t /*connection*/, uint32_t type, const char* source, uint32_t one,
                                   const char* serverName, uint32_t* size) {
  Script script = ReadScript();
  Log("ZMRegFileGetSize " + std::to_string(type) + " " + Text(source) + " " + std::to_string(one) + " " +
      Text(serverName));
  std::string bytes;
  // A missing server file returns 2 before any scripted answer and leaves *size unchanged.
  if (!ReadHostFile(ServerFile(script, source), &bytes)) return 2;
  *size = static_cast<uint32_t>(bytes.size());
  return Answer(script, "ZMRegFileGetSize");
}

ZM_EXPORT int32_t ZMRegFileGetData(uint64_t /*connection*/, uint32_t type, const char* source, uint32_t /*one*/,
                                   const char* /*serverName*/, uint32_t /*size*/, BYTE* /*buffer*/) {
  Log("ZMRegFileGetData " + std::to_string(type) + " " + Text(source));
  // Answers 1 on every call without touching the buffer.
  return 1;
}

ZM_EXPORT int32_t ZMGetDataFile(uint64_t /*connection*/, uint32_t type, const char* source, const char* destination,
                                uint32_t /*zero1*/, uint32_t /*zero2*/, uint32_t size) {
  Script script = ReadScript();
  Log("ZMGetDataFile " + std::to_string(type) + " " + Text(source) + " " + Text(destination) + " " +
      std::to_string(size));
  // A scripted failure is returned before the server file is read or the destination created.
  int32_t answer = Answer(script, "ZMGetDataFile");
  if (answer != 0) return answer;
  std::string bytes;
  if (!ReadHostFile(ServerFile(script, source), &bytes)) return 2;
  std::string target = Text(destination);
  const std::string macro = "%SystemDrive%";
  // The macro is replaced only at the start of the destination.
  if (target.compare(0, macro.size(), macro) == 0) target = "C:" + target.substr(macro.size());
  std::u16string wide(target.begin(), target.end());
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}

ZM_EXPORT int32_t ZMGetPrinterDataSize(uint64_t /*connection*/, uint32_t type, const char* serverName,
                                       const char* key, const char* value, uint32_t* size) {
  Script script = ReadScript();
  Log("ZMGetPrinterDataSize " + std::to_string(type) + " " + Text(serverName) + " " + Text(key) + " " + Text(value));
  // The lookup uses the value name alone. The server name and key only appear in the log.
  auto found = script.data.find(Text(value));
  if (found == script.data.end()) return 2;
  *size = static_cast<uint32_t>(found->second.size());
  return Answer(script, "ZMGetPrinterDataSize");
}

ZM_EXPORT int32_t ZMGetPrinterData(uint64_t /*connection*/, uint32_t type, const char* serverName, const char* key,
                                   const char* value, uint32_t size, BYTE* buffer) {
  Script script = ReadScript();
  Log("ZMGetPrinterData " + std::to_string(type) + " " + Text(serverName) + " " + Text(key) + " " + Text(value) +
      " " + std::to_string(size));
  auto found = script.data.find(Text(value));
  if (found == script.data.end()) return 2;
  // At most the stored length is copied. A 4-byte value asked for with size 2 copies 2 bytes, and
  // a larger buffer keeps its bytes past the value.
  std::memcpy(buffer, found->second.data(), std::min<size_t>(size, found->second.size()));
  return Answer(script, "ZMGetPrinterData");
}

ZM_EXPORT int32_t ZMDevmodeSize(uint64_t /*connection*/, uint32_t type, const char* serverName, uint32_t* size) {
  Script script = ReadScript();
  Log("ZMDevmodeSize " + std::to_string(type) + " " + Text(serverName));
  *size = script.devmode;
  return Answer(script, "ZMDevmodeSize");
}

ZM_EXPORT int32_t ZMDevmode(uint64_t /*connection*/, uint32_t type, const char* serverName, uint32_t size,
                            BYTE* devmode) {
  Log("ZMDevmode " + std::to_string(type) + " " + Text(serverName) + " " + std::to_string(size));
  // The buffer is filled with a fixed byte before the answer is known, so size bytes are written
  // even on a scripted failure.
  std::memset(devmode, 0xA5, size);
  return Answer(ReadScript(), "ZMDevmode");
}

#if !ZM_WITHOUT_SET_DEVMODE
// Compiled out when ZM_WITHOUT_SET_DEVMODE is 1, so the module then does not export this entry.
ZM_EXPORT int32_t ZMSetDevmode(uint32_t type, const WCHAR* printer, const WCHAR* dllPath, const char* entry,
                               uint32_t zero1, uint32_t zero2) {
  Log("ZMSetDevmode " + std::to_string(type) + " " + Narrow(printer) + " " + Narrow(dllPath) + " " + Text(entry) +
      " " + std::to_string(zero1) + " " + std::to_string(zero2));
  return Answer(ReadScript(), "ZMSetDevmode");
}
#endif

ZM_EXPORT int32_t ZMSaveDevmodeClear(uint32_t type, const WCHAR* printer) {
  Log("ZMSaveDevmodeClear " + std::to_string(type) + " " + Narrow(printer));
  // The printer name is logged in narrowed form. The answer comes from the script alone.
  return Answer(ReadScript(), "ZMSaveDevmodeClear");
}
