// A stand-in for the package's bidirectional-communication DLL zt4man64.dll:
// it plays a printer from a script file, so that tests and a person at the
// host can say what the printer answers. The script is the file named by
// ZT4MAN_SCRIPT, read anew at every call; every call is appended as one
// line to the file named by ZT4MAN_LOG. Without a script the printer is
// ready, names itself "TPLX Device" and answers no request.
//
// Script lines (words separated by blanks; "#" starts a comment line;
// error=N sets the thread's last-error code after the call):
//   open RESULT [ready=N] [error=N]      OpenPort's result and ready flag (1)
//   model RESULT [error=N] [NAME...]     GetDeviceModelName's result, name
//   begin RESULT [error=N]               BeginRequests
//   statusbegin RESULT [error=N]         BeginStatusRequest
//   request CODE RESULT [needed=N] [error=N] ANSWER
//   status KIND RESULT [needed=N] [error=N] [probe=R] [probeerror=N] ANSWER
// ANSWER is "words W1 W2 ..." (32-bit little-endian words), "text TEXT..."
// (8-bit text with its terminator), "bytes HEX..." (hex pairs) or nothing.
// A request's size probe (null buffer) reports `needed` (default: the
// answer's size) and returns 1; the call with a buffer copies what fits,
// reports `needed` and returns RESULT. A status probe returns `probe`
// (default 1) and sets `probeerror`; status kind 258 is asked straight
// into its buffer. An unscripted request or status kind needs 0 bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "win/kernel.h"

#define BIDI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint64_t kPortHandle = 0xB1D10000;
constexpr uint64_t kRequestHandle = 0xB1D20000;
constexpr uint64_t kStatusHandle = 0xB1D30000;
constexpr size_t kSlotOffset = 8;
constexpr size_t kOwnOffset = 72;
constexpr uint32_t kDirectStatusKind = 258;

struct Call {
  bool scripted = false;
  uint32_t result = 1;
  uint32_t ready = 1;
  bool hasNeeded = false;
  uint32_t needed = 0;
  bool hasError = false;
  uint32_t error = 0;
  uint32_t probe = 1;
  bool hasProbeError = false;
  uint32_t probeError = 0;
  std::vector<uint8_t> answer;
  std::string text;
};

struct Script {
  Call open;
  Call model;
  Call begin;
  Call statusBegin;
  std::map<uint32_t, Call> requests;
  std::map<uint32_t, Call> status;
};

uint32_t Number(const std::string& word) { return static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 0)); }

// Reads the options and the answer of one line from the remaining words.
void ReadCall(std::istringstream& words, const std::string& line, Call* call) {
  call->scripted = true;
  std::string word;
  while (words >> word) {
    size_t eq = word.find('=');
    if (eq != std::string::npos) {
      std::string name = word.substr(0, eq);
      uint32_t value = Number(word.substr(eq + 1));
      if (name == "ready") call->ready = value;
      if (name == "needed") call->hasNeeded = true, call->needed = value;
      if (name == "error") call->hasError = true, call->error = value;
      if (name == "probe") call->probe = value;
      if (name == "probeerror") call->hasProbeError = true, call->probeError = value;
      continue;
    }
    if (word == "words") {
      while (words >> word) {
        uint32_t w = Number(word);
        for (int i = 0; i < 4; ++i) call->answer.push_back(static_cast<uint8_t>(w >> (8 * i)));
      }
    } else if (word == "text") {
      size_t at = line.find(" text ");
      std::string text = at == std::string::npos ? std::string() : line.substr(at + 6);
      call->answer.assign(text.begin(), text.end());
      call->answer.push_back(0);
      call->text = text;
    } else if (word == "bytes") {
      while (words >> word) call->answer.push_back(static_cast<uint8_t>(std::strtoul(word.c_str(), nullptr, 16)));
    } else {
      // A model name: the rest of the line from this word.
      size_t at = line.find(" " + word);
      call->text = line.substr(at + 1);
      return;
    }
    return;
  }
}

Script ReadScript() {
  Script script;
  const char* path = std::getenv("ZT4MAN_SCRIPT");
  if (path == nullptr) return script;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    std::istringstream words(line);
    std::string verb, first, second;
    if (!(words >> verb) || verb[0] == '#') continue;
    Call* call = nullptr;
    if (verb == "open" || verb == "model" || verb == "begin" || verb == "statusbegin") {
      call = verb == "open" ? &script.open : verb == "model" ? &script.model : verb == "begin" ? &script.begin
                                                                                               : &script.statusBegin;
      words >> first;
      call->result = Number(first);
    } else if (verb == "request" || verb == "status") {
      words >> first >> second;
      call = verb == "request" ? &script.requests[Number(first)] : &script.status[Number(first)];
      call->result = Number(second);
    } else {
      continue;
    }
    ReadCall(words, line, call);
  }
  return script;
}

void Log(const std::string& line) {
  const char* path = std::getenv("ZT4MAN_LOG");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s\n", line.c_str());
  std::fclose(file);
}

std::string Hex(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Narrow(const char16_t* text) {
  std::string out;
  for (size_t i = 0; text != nullptr && text[i] != 0 && i < 300; ++i)
    out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  return out;
}

void Finish(const Call& call) {
  if (call.hasError) SetLastError(call.error);
}

uint32_t Needed(const Call& call) {
  return call.hasNeeded ? call.needed : static_cast<uint32_t>(call.answer.size());
}

void CopyAnswer(const Call& call, void* buffer, uint32_t size) {
  size_t n = call.answer.size() < size ? call.answer.size() : size;
  if (n > 0) std::memcpy(buffer, call.answer.data(), n);
}

int32_t OpenPort(const char16_t* printer, uint64_t* port, uint32_t* ready) {
  Log("OpenPort " + Narrow(printer));
  Script script = ReadScript();
  *port = kPortHandle;
  *ready = script.open.ready;
  Finish(script.open);
  return static_cast<int32_t>(script.open.result);
}

int32_t ClosePort(uint64_t port) {
  Log("ClosePort " + Hex(port));
  return 1;
}

int32_t BeginRequests(uint64_t port, uint64_t* request, uint32_t flags, uint64_t* word) {
  Log("BeginRequests " + Hex(port) + " flags=" + Hex(flags));
  Script script = ReadScript();
  *request = kRequestHandle;
  *word = 0;
  Finish(script.begin);
  return static_cast<int32_t>(script.begin.result);
}

int32_t BeginStatusRequest(uint64_t port, uint64_t* request, uint16_t kind, uint32_t one) {
  Log("BeginStatusRequest " + Hex(port) + " " + Hex(*request) + " kind=" + std::to_string(kind) +
      " " + std::to_string(one));
  Script script = ReadScript();
  *request = kStatusHandle;
  Finish(script.statusBegin);
  return static_cast<int32_t>(script.statusBegin.result);
}

int32_t GetDeviceModelName(uint64_t port, uint32_t zero, char16_t* buffer, uint32_t chars) {
  Log("GetDeviceModelName " + Hex(port) + " " + std::to_string(zero) + " " + std::to_string(chars));
  Script script = ReadScript();
  std::string name = script.model.scripted ? script.model.text : "TPLX Device";
  uint32_t i = 0;
  for (; chars > 0 && i < chars - 1 && i < name.size(); ++i) buffer[i] = static_cast<unsigned char>(name[i]);
  if (chars > 0) buffer[i] = 0;
  Finish(script.model);
  return static_cast<int32_t>(script.model.result);
}

int32_t Unused() {
  Log("Unused");
  return 0;
}

int32_t SendRequest(uint64_t request, uint32_t code, void* buffer, uint32_t size, uint32_t* needed) {
  Log("SendRequest " + Hex(request) + " " + std::to_string(code) + (buffer ? " buffer " : " null ") +
      std::to_string(size));
  Script script = ReadScript();
  auto found = script.requests.find(code);
  if (found == script.requests.end()) {
    *needed = 0;
    return 0;
  }
  const Call& call = found->second;
  *needed = Needed(call);
  if (buffer == nullptr) return 1;
  CopyAnswer(call, buffer, size);
  Finish(call);
  return static_cast<int32_t>(call.result);
}

int32_t SendStatusRequest(uint64_t request, uint16_t kind, uint32_t statusKind, void* buffer, uint32_t size,
                          uint32_t* needed) {
  Log("SendStatusRequest " + Hex(request) + " " + std::to_string(kind) + " " + std::to_string(statusKind) +
      (buffer ? " buffer " : " null ") + std::to_string(size));
  Script script = ReadScript();
  auto found = script.status.find(statusKind);
  if (found == script.status.end()) {
    *needed = 0;
    return 0;
  }
  const Call& call = found->second;
  *needed = Needed(call);
  if (buffer == nullptr && statusKind != kDirectStatusKind) {
    if (call.hasProbeError) SetLastError(call.probeError);
    return static_cast<int32_t>(call.probe);
  }
  if (buffer != nullptr) CopyAnswer(call, buffer, size);
  Finish(call);
  return static_cast<int32_t>(call.result);
}

void PutSlot(unsigned char* area, int slot, const void* address) {
  uint64_t value = reinterpret_cast<uintptr_t>(address);
  std::memcpy(area + kSlotOffset + 8 * slot, &value, sizeof value);
}

}  // namespace

// Fills the caller's function table: the eight slots from byte 8, and a
// mark of its own after them. The build without the entry exports it
// under an older name the library does not look for.
#ifndef BIDI_NO_ENTRY
#define BIDI_ENTRY ZantoInitializeBidiApiV2W
#else
#define BIDI_ENTRY ZantoInitializeBidiApiV1W
#endif
BIDI_EXPORT int32_t BIDI_ENTRY(void* area) {
  Log("Init");
  auto* bytes = static_cast<unsigned char*>(area);
  PutSlot(bytes, 0, reinterpret_cast<const void*>(&OpenPort));
  PutSlot(bytes, 1, reinterpret_cast<const void*>(&ClosePort));
  PutSlot(bytes, 2, reinterpret_cast<const void*>(&BeginRequests));
  PutSlot(bytes, 3, reinterpret_cast<const void*>(&BeginStatusRequest));
  PutSlot(bytes, 4, reinterpret_cast<const void*>(&GetDeviceModelName));
  PutSlot(bytes, 5, reinterpret_cast<const void*>(&Unused));
  PutSlot(bytes, 6, reinterpret_cast<const void*>(&SendRequest));
  PutSlot(bytes, 7, reinterpret_cast<const void*>(&SendStatusRequest));
  std::memcpy(bytes + kOwnOffset, "zt4man64", 8);
  return 1;
}
