// Statement reader of the driver's data file and the value scanners.
#include "description/description_reader.h"

#include <cstdint>
#include <cstring>

#include "context/library_memory.h"

namespace {

constexpr uint8_t ClassOf(int c) {
  uint8_t bits = 0;
  if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '#' || c == '$' || c == '%' ||
      c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == ',' || c == '.' || c == '/' ||
      c == ':' || c == ';' || c == '<' || c == '=' || c == '>' || c == '?' || c == '{' || c == '|' || c == '}')
    bits |= kDescDelimiter;
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' || c == '[' ||
      c == '\\' || c == ']' || c == '^' || c == '_' || c == '`' || c == '/')
    bits |= kDescKeywordChar;
  if (c >= 0x21 && c <= 0x7E && c != ':' && c != '/') bits |= kDescOptionChar;
  if (c == '\t' || c == ' ') bits |= kDescBlank;
  if (c == '\n' || c == '\r') bits |= kDescLineEnd;
  if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) bits |= kDescHexLetter;
  if (c >= '0' && c <= '9') bits |= kDescDigit;
  return bits;
}

struct CharClassTable {
  uint8_t bits[256];
};
constexpr CharClassTable MakeCharClassTable() {
  CharClassTable t{};
  for (int c = 0; c < 256; ++c) t.bits[c] = ClassOf(c);
  return t;
}
constexpr CharClassTable kCharClass = MakeCharClassTable();

// First statement buffer size in characters, and the step of the growth.
constexpr uint32_t kBufferStep = 1024;
// The largest buffer: a statement never outgrows the 32-bit length field.
constexpr uint32_t kBufferLimit = 0x7FFFFC00u;

bool IsBlank(uint8_t c) { return IsDescClass(c, kDescBlank); }
bool IsLineEnd(uint8_t c) { return IsDescClass(c, kDescLineEnd); }
bool IsBlankOrLineEnd(uint8_t c) { return IsDescClass(c, kDescBlank | kDescLineEnd); }
bool IsHexDigit(uint8_t c) { return IsDescClass(c, kDescHexLetter | kDescDigit); }

bool InitBuffer(StatementBuffer* b, uint32_t capacity) {
  b->data = static_cast<char*>(AllocZero(capacity + 1));
  if (!b->data) return false;
  b->capacity = capacity;
  b->length = 0;
  return true;
}

void ClearBuffer(StatementBuffer* b) {
  b->length = 0;
  b->data[0] = 0;
}

// Grows the buffer to hold at least one more byte; false when no memory.
// The buffer grows by at least one step and by half its size, so that a
// long value costs linear time.
bool GrowBuffer(StatementBuffer* b) {
  if (b->capacity >= kBufferLimit) return false;
  uint32_t step = b->capacity / 2 < kBufferStep ? kBufferStep : (b->capacity / 2) / kBufferStep * kBufferStep;
  uint32_t capacity = b->capacity > kBufferLimit - step ? kBufferLimit : b->capacity + step;
  char* data = static_cast<char*>(AllocZero(static_cast<size_t>(capacity) + 1));
  if (!data) return false;
  std::memcpy(data, b->data, b->length);
  FreeMem(b->data);
  b->data = data;
  b->capacity = capacity;
  return true;
}

bool Append(StatementBuffer* b, uint8_t c) {
  if (b->length >= b->capacity && !GrowBuffer(b)) return false;
  b->data[b->length++] = static_cast<char>(c);
  b->data[b->length] = 0;
  return true;
}

// Appends n bytes at once; false when no memory.
bool AppendBytes(StatementBuffer* b, const uint8_t* bytes, uint32_t n) {
  while (b->capacity - b->length < n) {
    if (!GrowBuffer(b)) return false;
  }
  std::memcpy(b->data + b->length, bytes, n);
  b->length += n;
  b->data[b->length] = 0;
  return true;
}

// Takes the reader's next bytes up to the first one `stop` accepts (or the
// end), none of which may end a line: they are passed over as ReadDescByte
// would take them one by one. Gives where they start and how many they are.
template <typename Stop>
uint32_t TakeRun(DescriptionReader* r, Stop stop, const uint8_t** start) {
  const uint8_t* p = r->view + r->position;
  uint32_t n = 0;
  while (n < r->left && !stop(p[n])) ++n;
  *start = p;
  if (n > 0) {
    r->position += n;
    r->left -= n;
    r->lastByte = p[n - 1];
  }
  return n;
}

// Appends c and the run of bytes after it that `stop` refuses (none ending
// a line), then reads the byte behind them into c: kStatementRead,
// kStatementEnd when the file ends first, kStatementNoMemory.
template <typename Stop>
int AppendRun(StatementBuffer* b, DescriptionReader* r, uint8_t* c, Stop stop) {
  if (!Append(b, *c)) return kStatementNoMemory;
  const uint8_t* run = nullptr;
  uint32_t n = TakeRun(r, stop, &run);
  if (n > 0 && !AppendBytes(b, run, n)) return kStatementNoMemory;
  return ReadDescByte(r, c) != 0 ? kStatementEnd : kStatementRead;
}

// Marks a malformed statement; when the offending byte did not end its
// line, the next read first skips the rest of that line.
int Malformed(DescriptionReader* r, uint8_t c) {
  r->midLine = !IsLineEnd(c);
  return kStatementMalformed;
}

// Skips to and including the next line end; false at the end of the file.
bool SkipLine(DescriptionReader* r) {
  const uint8_t* run = nullptr;
  TakeRun(r, IsLineEnd, &run);
  uint8_t c;
  return ReadDescByte(r, &c) == 0;
}

// The lead-byte table of a new reader marks every byte from 0x80 up as not
// known yet; the code page is asked the first time such a byte stands in a
// value, so that a file of plain ASCII never asks.
constexpr uint8_t kLeadByteUnknown = 2;

// A reader at the start of `size` bytes.
void StartReader(DescriptionReader* r, const uint8_t* view, uint32_t size, bool owns) {
  *r = DescriptionReader{};
  r->view = view;
  r->left = size;
  r->ownsView = owns;
  r->line = 1;
  std::memset(r->leadBytes + 0x80, kLeadByteUnknown, 0x80);
}

DescriptionReader* NewReader(const uint8_t* view, uint32_t size, bool owns) {
  auto* r = static_cast<DescriptionReader*>(AllocZero(sizeof(DescriptionReader)));
  if (r) StartReader(r, view, size, owns);
  return r;
}

// Fills in the lead-byte table from the ANSI code page.
void LearnLeadBytes(DescriptionReader* r) {
  UINT codePage = GetACP();
  for (int b = 0x80; b < 256; ++b) r->leadBytes[b] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) ? 1 : 0;
}

uint8_t At(const StatementBuffer* b, uint32_t i) { return i <= b->capacity ? static_cast<uint8_t>(b->data[i]) : 0; }

void SkipBlanksAndLineEnds(StatementBuffer* b) {
  while (At(b, b->length) != 0 && IsBlankOrLineEnd(At(b, b->length))) ++b->length;
}

}  // namespace

const uint8_t DescCharClass[256] = {
#define ROW(n) kCharClass.bits[n], kCharClass.bits[n + 1], kCharClass.bits[n + 2], kCharClass.bits[n + 3], \
               kCharClass.bits[n + 4], kCharClass.bits[n + 5], kCharClass.bits[n + 6], kCharClass.bits[n + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),
    ROW(64),  ROW(72),  ROW(80),  ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120),
    ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168), ROW(176), ROW(184),
    ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

bool AnsiToWideKept(const char* text, WCHAR* out, size_t keep) {
  out[0] = 0;
  // Plain ASCII reads the same in every ANSI code page: copied as it is.
  size_t ascii = 0;
  while (text[ascii] != 0 && static_cast<uint8_t>(text[ascii]) < 0x80) ++ascii;
  if (text[ascii] == 0) {
    size_t n = ascii < keep ? ascii : keep;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<WCHAR>(text[i]);
    out[n] = 0;
    return true;
  }
  int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (needed <= 0) return true;
  auto* wide = static_cast<WCHAR*>(AllocZero(static_cast<size_t>(needed) * sizeof(WCHAR)));
  if (!wide) return false;
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, needed) > 0) {
    size_t n = 0;
    while (n < keep && wide[n] != 0) {
      out[n] = wide[n];
      ++n;
    }
    out[n] = 0;
  }
  FreeMem(wide);
  return true;
}

namespace {

// A copy of the data file's path of a DRIVER_INFO_2W answer; null when it
// names none or memory runs out.
WCHAR* CopyDataFileOf(const BYTE* info) {
  DRIVER_INFO_2W driver;
  std::memcpy(&driver, info, sizeof driver);
  if (!driver.pDataFile) return nullptr;
  size_t n = 0;
  while (driver.pDataFile[n] != 0) ++n;
  auto* copy = static_cast<WCHAR*>(AllocZero((n + 1) * sizeof(WCHAR)));
  if (copy) std::memcpy(copy, driver.pDataFile, n * sizeof(WCHAR));
  return copy;
}

}  // namespace

WCHAR* GetDriverDataFile(HANDLE printer) {
  if (!printer) return nullptr;
  // The answer nearly always fits a buffer on the stack: one call then,
  // instead of asking for the size and calling again.
  alignas(DRIVER_INFO_2W) BYTE local[2048];
  DWORD needed = 0;
  if (GetPrinterDriverW(printer, nullptr, 2, local, sizeof local, &needed)) return CopyDataFileOf(local);
  if (needed <= sizeof local) return nullptr;
  ScopedMem heap(AllocZero(needed));
  auto* info = static_cast<BYTE*>(heap.get());
  DWORD used = 0;
  if (!info || !GetPrinterDriverW(printer, nullptr, 2, info, needed, &used)) return nullptr;
  return CopyDataFileOf(info);
}

int MapFileReadOnly(const WCHAR* path, const uint8_t** view, uint32_t* size) {
  if (!path || !view || !size) return 0;
  *view = nullptr;
  *size = 0;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD bytes = GetFileSize(file, nullptr);
  if (bytes == INVALID_FILE_SIZE) {
    CloseHandle(file);
    return 0;
  }
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  CloseHandle(file);
  if (!mapping) return 0;
  void* p = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);
  if (!p) return 0;
  *view = static_cast<const uint8_t*>(p);
  *size = bytes;
  return 1;
}

DescriptionReader* OpenDescReader(const WCHAR* path) {
  const uint8_t* view = nullptr;
  uint32_t size = 0;
  if (!MapFileReadOnly(path, &view, &size)) return nullptr;
  DescriptionReader* r = NewReader(view, size, true);
  if (!r) UnmapViewOfFile(view);
  return r;
}

DescriptionReader* OpenDescReaderOnBytes(const uint8_t* bytes, uint32_t size) {
  if (!bytes && size != 0) return nullptr;
  return NewReader(bytes, size, false);
}

void CloseDescReader(DescriptionReader* reader) {
  if (!reader) return;
  if (reader->ownsView && reader->view) UnmapViewOfFile(reader->view);
  FreeMem(reader);
}

int ReadDescByte(DescriptionReader* reader, uint8_t* byte) {
  if (reader->left == 0) return 1;
  uint8_t c = reader->view[reader->position++];
  --reader->left;
  if (c == '\r' || (c == '\n' && reader->lastByte != '\r')) ++reader->line;
  reader->lastByte = c;
  *byte = c;
  return 0;
}

namespace {

// Four buffers of `capacity` bytes each to start with.
StatementBuffers* NewStatementBuffersOf(uint32_t capacity) {
  auto* b = static_cast<StatementBuffers*>(AllocZero(sizeof(StatementBuffers)));
  if (!b) return nullptr;
  if (!InitBuffer(&b->keyword, capacity) || !InitBuffer(&b->option, capacity) ||
      !InitBuffer(&b->translation, capacity) || !InitBuffer(&b->value, capacity)) {
    FreeStatementBuffers(b);
    return nullptr;
  }
  return b;
}

}  // namespace

StatementBuffers* NewStatementBuffers() { return NewStatementBuffersOf(kBufferStep); }

void FreeStatementBuffers(StatementBuffers* buffers) {
  if (!buffers) return;
  FreeMem(buffers->keyword.data);
  FreeMem(buffers->option.data);
  FreeMem(buffers->translation.data);
  FreeMem(buffers->value.data);
  FreeMem(buffers);
}

int ReadDescStatement(StatementBuffers* b, DescriptionReader* r) {
  if (!b || !r) return kStatementEnd;
  ClearBuffer(&b->keyword);
  ClearBuffer(&b->option);
  ClearBuffer(&b->translation);
  ClearBuffer(&b->value);
  if (r->midLine) {
    r->midLine = false;
    if (!SkipLine(r)) return kStatementEnd;
  }

  // Start of the next statement: an asterisk at the start of a line that
  // is not followed by a percent sign; every other line is a comment.
  uint8_t c = 0;
  for (;;) {
    if (ReadDescByte(r, &c) != 0) return kStatementEnd;
    if (IsLineEnd(c)) continue;
    if (c == '*') {
      r->statementLine = r->line;
      if (ReadDescByte(r, &c) != 0) return kStatementEnd;
      if (c != '%') break;
    }
    if (!SkipLine(r)) return kStatementEnd;
  }

  // Keyword.
  auto notKeywordChar = [](uint8_t x) { return !IsDescClass(x, kDescKeywordChar); };
  if (IsDescClass(c, kDescKeywordChar)) {
    int result = AppendRun(&b->keyword, r, &c, notKeywordChar);
    if (result != kStatementRead) return result;
  }
  if (b->keyword.length == 0) return Malformed(r, c);
  if (IsLineEnd(c)) return kStatementRead;

  auto skipBlanks = [&]() -> bool {
    while (IsBlank(c)) {
      if (ReadDescByte(r, &c) != 0) return false;
    }
    return true;
  };
  auto readWord = [&](StatementBuffer* word) -> int {
    if (IsDescClass(c, kDescOptionChar)) {
      int result = AppendRun(word, r, &c, [](uint8_t x) { return !IsDescClass(x, kDescOptionChar); });
      if (result != kStatementRead) return result;
    }
    return word->length == 0 ? kStatementMalformed : kStatementRead;
  };

  if (!skipBlanks()) return kStatementEnd;
  if (c != ':') {
    int result = readWord(&b->option);
    if (result == kStatementMalformed) return Malformed(r, c);
    if (result != kStatementRead) return result;
    if (!skipBlanks()) return kStatementEnd;
    if (c != ':') {
      result = readWord(&b->translation);
      if (result == kStatementMalformed) return Malformed(r, c);
      if (result != kStatementRead) return result;
      if (!skipBlanks()) return kStatementEnd;
      if (c != ':') return Malformed(r, c);
    }
  }

  // Value: up to a line end outside quotes, parentheses and braces.
  do {
    if (ReadDescByte(r, &c) != 0) return kStatementEnd;
  } while (IsBlank(c));
  bool quoted = false;
  uint32_t parens = 0;
  uint32_t braces = 0;
  StatementBuffer* v = &b->value;
  // Bytes with no meaning of their own in a value go in runs.
  const uint8_t* leadBytes = r->leadBytes;
  auto marks = [leadBytes](uint8_t x) {
    return IsLineEnd(x) || leadBytes[x] != 0 || x == '"' || x == '(' || x == ')' || x == '{' || x == '}' || x == '%';
  };
  for (;;) {
    if (IsLineEnd(c) && !quoted && parens == 0 && braces == 0) break;
    if (!marks(c)) {
      int result = AppendRun(v, r, &c, marks);
      if (result != kStatementRead) return result;
      continue;
    }
    if (r->leadBytes[c] == kLeadByteUnknown) {
      // The first byte from 0x80 up: judged again with the table known.
      LearnLeadBytes(r);
      continue;
    }
    if (r->leadBytes[c]) {
      // A double-byte character: neither byte is interpreted.
      if (!Append(v, c)) return kStatementNoMemory;
      if (ReadDescByte(r, &c) != 0) return kStatementEnd;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '(') {
      if (quoted) return Malformed(r, c);
      ++parens;
    } else if (c == ')') {
      if (quoted || parens == 0) return Malformed(r, c);
      --parens;
    } else if (c == '{') {
      if (quoted || parens != 0) return Malformed(r, c);
      ++braces;
    } else if (c == '}') {
      if (quoted || parens != 0 || braces == 0) return Malformed(r, c);
      --braces;
    } else if (c == '%' && quoted) {
      if (!Append(v, c)) return kStatementNoMemory;
      if (ReadDescByte(r, &c) != 0) return kStatementEnd;
      if (IsLineEnd(c)) return Malformed(r, c);
    }
    if (!Append(v, c)) return kStatementNoMemory;
    if (ReadDescByte(r, &c) != 0) return kStatementEnd;
  }
  return kStatementRead;
}

namespace {

// Bytes of the data file read first for its version (into a buffer on the
// stack); each further try reads twice as many.
constexpr DWORD kVersionReadStart = 4096;
// First size of the statement buffers of the version search: the
// statements before the version are short, and a longer one grows them.
constexpr uint32_t kVersionBufferStart = 64;

enum VersionScan { kVersionFound, kVersionAbsent, kVersionCut, kVersionNoMemory };

// Looks for the "FileVersion" statement in the first `size` bytes of the
// file (`whole`: they are all of it). Cut when the bytes ended before the
// statement or before the search did.
VersionScan ScanForVersion(const uint8_t* bytes, uint32_t size, bool whole, StatementBuffers* buffers,
                           WCHAR* version) {
  // A reader of its own on the stack: the search is one call.
  DescriptionReader own;
  StartReader(&own, bytes, size, false);
  DescriptionReader* reader = &own;
  VersionScan scan = whole ? kVersionAbsent : kVersionCut;
  int result;
  do {
    result = ReadDescStatement(buffers, reader);
    if (result == kStatementRead && std::strcmp(buffers->keyword.data, "FileVersion") == 0) {
      // A statement that reached the end of the bytes read may go on.
      if (!whole && reader->left == 0) break;
      scan = AnsiToWideKept(buffers->value.data, version, 14) ? kVersionFound : kVersionNoMemory;
      break;
    }
  } while (result == kStatementRead || result == kStatementMalformed);
  if (result == kStatementNoMemory) scan = kVersionNoMemory;
  return scan;
}

}  // namespace

int ReadDescFileVersionOf(HANDLE file, WCHAR* version) {
  if (!version) return 1;
  std::memset(version, 0, 16 * sizeof(WCHAR));
  // The version statement stands near the start: the file is read from its
  // start only as far as needed to find it, never mapped whole.
  DWORD fileSize = GetFileSize(file, nullptr);
  StatementBuffers* buffers = fileSize == INVALID_FILE_SIZE ? nullptr : NewStatementBuffersOf(kVersionBufferStart);
  bool complete = fileSize == INVALID_FILE_SIZE || buffers != nullptr;
  uint8_t first[kVersionReadStart + 1];
  uint8_t* bytes = first;  // on the heap once more than `first` is read
  DWORD have = 0;
  for (DWORD want = kVersionReadStart; buffers != nullptr;) {
    if (want > fileSize) want = fileSize;
    if (want > kVersionReadStart) {
      // The bytes kept and those read after them fill it.
      auto* grown = static_cast<uint8_t*>(AllocUninit(want + 1));
      if (!grown) {
        complete = false;
        break;
      }
      std::memcpy(grown, bytes, have);
      if (bytes != first) FreeMem(bytes);
      bytes = grown;
    }
    DWORD got = 0;
    if (want > have && (!ReadFile(file, bytes + have, want - have, &got, nullptr) || got != want - have)) break;
    have = want;
    bytes[have] = 0;
    VersionScan scan = ScanForVersion(bytes, have, have == fileSize, buffers, version);
    if (scan == kVersionNoMemory) complete = false;
    if (scan != kVersionCut) break;
    std::memset(version, 0, 16 * sizeof(WCHAR));
    want = have > fileSize / 2 ? fileSize : have * 2;
  }
  if (bytes != first) FreeMem(bytes);
  FreeStatementBuffers(buffers);
  if (!complete) std::memset(version, 0, 16 * sizeof(WCHAR));
  return complete ? 1 : 0;
}

int ReadDescFileVersion(const WCHAR* path, WCHAR* version) {
  if (!version) return 1;
  std::memset(version, 0, 16 * sizeof(WCHAR));
  if (!path) return 1;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? 0 : 1;
  int read = ReadDescFileVersionOf(file, version);
  CloseHandle(file);
  return read;
}

char* NextValueWord(StatementBuffer* b, char* delimiter) {
  if (delimiter) *delimiter = 0;
  SkipBlanksAndLineEnds(b);
  if (At(b, b->length) == 0) return nullptr;
  if (At(b, b->length) == '*') ++b->length;
  uint32_t start = b->length;
  while (At(b, b->length) != 0 && !IsDescClass(At(b, b->length), kDescDelimiter)) ++b->length;
  char* word = b->data + start;
  uint8_t end = At(b, b->length);
  if (delimiter) *delimiter = static_cast<char>(end);
  if (end != 0) {
    b->data[b->length] = 0;
    ++b->length;
  }
  return word;
}

int32_t NextValueInt(StatementBuffer* b, char* delimiter) {
  SkipBlanksAndLineEnds(b);
  int count = 0;
  int32_t value = ParseLeadingInt(b->data + b->length, &count);
  b->length += static_cast<uint32_t>(count);
  if (delimiter) *delimiter = static_cast<char>(At(b, b->length));
  return value;
}

bool SkipPastChar(StatementBuffer* b, char ch) {
  while (At(b, b->length) != 0) {
    if (At(b, b->length++) == static_cast<uint8_t>(ch)) return true;
  }
  return false;
}

char* NextQuotedText(StatementBuffer* b, char* delimiter) {
  char* text = nullptr;
  TakeQuotedText(b, delimiter, &text);
  return text;
}

int TakeQuotedText(StatementBuffer* b, char* delimiter, char** text) {
  *text = nullptr;
  if (delimiter) *delimiter = 0;
  uint32_t in = b->length;
  while (At(b, in) != 0 && At(b, in) != '"') ++in;
  if (At(b, in) == 0) return 1;
  ++in;
  const uint32_t textStart = in;
  uint32_t out = in;  // decoded bytes are written over the scanned text
  bool hex = false;
  int pending = -1;
  for (;;) {
    uint8_t c = At(b, in);
    if (c == 0) break;
    ++in;
    if (c == '"') break;
    if (IsLineEnd(c)) continue;
    if (hex) {
      if (c == '>') {
        hex = false;
      } else if (IsHexDigit(c)) {
        if (pending < 0) {
          pending = HexDigitValue(static_cast<char>(c));
        } else {
          b->data[out++] = static_cast<char>((pending << 4) | HexDigitValue(static_cast<char>(c)));
          pending = -1;
        }
      }
      continue;
    }
    if (c == '<') {
      hex = true;
      pending = -1;
      continue;
    }
    if (c == '%') {
      c = At(b, in);
      if (c == 0) break;
      ++in;
    }
    b->data[out++] = static_cast<char>(c);
  }
  uint32_t n = out - textStart;
  if (n == 0) return 1;
  // During a compile the text is one of its records (the compile's arena).
  auto* copy = static_cast<char*>(AllocFromArena(n + 1));
  if (!copy) return 0;
  std::memcpy(copy, b->data + textStart, n);
  if (delimiter) *delimiter = static_cast<char>(At(b, in));
  // The decoded text stands terminated where the scan began.
  if (out < in) b->data[out] = 0;
  b->length = in;
  *text = copy;
  return 1;
}

WCHAR* NextQuotedWideText(StatementBuffer* b, char* delimiter) {
  WCHAR* wide = nullptr;
  TakeQuotedWideText(b, delimiter, &wide);
  return wide;
}

int TakeQuotedWideText(StatementBuffer* b, char* delimiter, WCHAR** wide) {
  *wide = nullptr;
  char* text = nullptr;
  if (!TakeQuotedText(b, delimiter, &text)) return 0;
  if (!text) return 1;
  int result = 1;
  int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (needed > 0) {
    *wide = static_cast<WCHAR*>(AllocZero(static_cast<size_t>(needed) * sizeof(WCHAR)));
    if (*wide == nullptr) {
      result = 0;
    } else if (MultiByteToWideChar(CP_ACP, 0, text, -1, *wide, needed) <= 0) {
      FreeMem(*wide);
      *wide = nullptr;
    }
  }
  FreeMem(text);
  return result;
}

namespace {

// One more decimal digit, held at the limit.
int64_t AddDigit(int64_t value, char digit) {
  int64_t next = value * 10 + (digit - '0');
  return next > kDescNumberLimit ? kDescNumberLimit : next;
}

int32_t ToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

int64_t ParseLeadingNumber(const char* text, int* count) {
  if (count) *count = 0;
  if (!text) return 0;
  int i = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    i = 1;
  }
  int64_t value = 0;
  int digits = 0;
  while (IsDescClass(static_cast<uint8_t>(text[i]), kDescDigit)) {
    value = AddDigit(value, text[i]);
    ++i;
    ++digits;
  }
  if (digits == 0) return 0;
  if (count) *count = i;
  return negative ? -value : value;
}

int64_t ParseDescNumber(const char* text) {
  if (!text) return 0;
  int64_t value = 0;
  bool negative = false;
  for (const char* p = text; *p != 0 && *p != '=' && !IsBlank(static_cast<uint8_t>(*p)); ++p) {
    if (IsDescClass(static_cast<uint8_t>(*p), kDescDigit)) {
      value = AddDigit(value, *p);
    } else if (*p == '-') {
      negative = true;
    }
  }
  return negative ? -value : value;
}

int32_t ParseLeadingInt(const char* text, int* count) { return ToInt32(ParseLeadingNumber(text, count)); }

int32_t ParseDescInt(const char* text) { return ToInt32(ParseDescNumber(text)); }

bool IsDecimalString(const char* text) {
  if (!text) return false;
  for (const char* p = text; *p != 0; ++p) {
    if (!IsDescClass(static_cast<uint8_t>(*p), kDescDigit)) return false;
  }
  return true;
}

const char* FindValueAfterEquals(const char* text) {
  if (!text) return nullptr;
  const char* eq = std::strchr(text, '=');
  return eq ? eq + 1 : nullptr;
}

int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return static_cast<uint8_t>(ch) - 55;
}
