// Reader of the driver's data file: statements (an asterisk and a keyword
// at the start of a line, an option word, a translation word, a colon and a
// value that may span lines inside quotes, parentheses or braces) read from
// a read-only mapping, and the small scanners with which keyword handlers
// take a statement's value apart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/windows.h"

// Character classes of the description, one byte of bits per byte value.
constexpr uint8_t kDescDelimiter = 0x01;   // ends a value word
constexpr uint8_t kDescKeywordChar = 0x02;
constexpr uint8_t kDescOptionChar = 0x04;
constexpr uint8_t kDescBlank = 0x10;
constexpr uint8_t kDescLineEnd = 0x20;
constexpr uint8_t kDescHexLetter = 0x40;
constexpr uint8_t kDescDigit = 0x80;
// The one class table; the constraint DLL's command builder reads its blank
// and line-end bits too.
extern const uint8_t DescCharClass[256];
inline bool IsDescClass(uint8_t c, uint8_t bits) { return (DescCharClass[c] & bits) != 0; }

// Results of ReadDescStatement.
constexpr int kStatementRead = 0;
constexpr int kStatementEnd = 1;        // end of file
constexpr int kStatementMalformed = 3;  // skip the line and read on
constexpr int kStatementNoMemory = 4;

// A pass over one data file: the mapped view, the position, the bytes left.
struct DescriptionReader {
  const uint8_t* view;
  uint32_t position;
  uint32_t left;
  bool ownsView;        // unmapped by CloseDescReader
  bool midLine;         // a malformed statement stopped inside its line
  uint8_t lastByte;
  uint32_t line;        // 1-based line of the next byte
  uint32_t statementLine;
  uint8_t leadBytes[256];  // DBCS lead bytes of the ANSI code page (2: not asked yet)
};

// One growing statement buffer; its length doubles as the scanners' cursor.
struct StatementBuffer {
  uint32_t capacity;
  uint32_t length;
  char* data;  // capacity + 1 bytes, always terminated
};

// The four buffers of one statement.
struct StatementBuffers {
  StatementBuffer keyword;
  StatementBuffer option;
  StatementBuffer translation;
  StatementBuffer value;
};

// Asks the spooler for the printer's driver information (level 2) and
// returns a copy of its data-file path; the caller frees it with FreeMem.
WCHAR* GetDriverDataFile(HANDLE printer);
// Maps a whole file read-only; the view stays valid until it is unmapped.
// Returns 1, or 0 when the file cannot be opened, sized or mapped.
int MapFileReadOnly(const WCHAR* path, const uint8_t** view, uint32_t* size);

// Opens a reader over the data file at path; null when it cannot be mapped
// or memory runs out. Free with CloseDescReader.
DescriptionReader* OpenDescReader(const WCHAR* path);
// Opens a reader over bytes the caller keeps alive for the reader's life
// (texts compiled in memory); null when memory runs out.
DescriptionReader* OpenDescReaderOnBytes(const uint8_t* bytes, uint32_t size);
// Unmaps the view (when the reader mapped it) and frees the reader.
void CloseDescReader(DescriptionReader* reader);
// Takes the next byte: 0 with the byte, 1 at the end (the byte is kept).
int ReadDescByte(DescriptionReader* reader, uint8_t* byte);

// Allocates the four statement buffers (all or nothing); null on failure.
StatementBuffers* NewStatementBuffers();
void FreeStatementBuffers(StatementBuffers* buffers);
// Reads the next statement into the buffers: 0 read, 1 end of file, 3 a
// malformed line (read on), 4 no memory to grow a buffer.
int ReadDescStatement(StatementBuffers* buffers, DescriptionReader* reader);

// Copies the value of the file's first "FileVersion" statement into the
// caller's 16 wide characters (at most 14 kept); empty when the file cannot
// be read or has none. Returns 1, or 0 when memory ran out (the version is
// then empty and unknown).
int ReadDescFileVersion(const WCHAR* path, WCHAR* version);
// The same from a data file open for reading, read from its start (the
// file's position must be there); the handle stays open.
int ReadDescFileVersionOf(HANDLE file, WCHAR* version);

// ---- Value scanners over a buffer whose length is used as the cursor.
// Next word (a leading '*' skipped), cut out in place; the byte that ended
// it goes to *delimiter (0 at the end). Null at the end of the text.
char* NextValueWord(StatementBuffer* buffer, char* delimiter);
// Next integer; the byte after it goes to *delimiter (not consumed).
int32_t NextValueInt(StatementBuffer* buffer, char* delimiter);
// Moves the cursor past the next occurrence of ch; false when there is none
// (the cursor then stays at the end of the text).
bool SkipPastChar(StatementBuffer* buffer, char ch);
// Next quoted text decoded ('%' escapes, <hex> pairs, line ends dropped);
// a new block the caller frees with FreeMem, null when empty or absent.
char* NextQuotedText(StatementBuffer* buffer, char* delimiter);
// As NextQuotedText, converted from the ANSI code page to wide characters.
WCHAR* NextQuotedWideText(StatementBuffer* buffer, char* delimiter);
// As the two above, telling a failed allocation apart: 1 with the text in
// *text (null when empty or absent), 0 when memory ran out (*text null).
int TakeQuotedText(StatementBuffer* buffer, char* delimiter, char** text);
int TakeQuotedWideText(StatementBuffer* buffer, char* delimiter, WCHAR** text);

// Numbers never wrap: a scanner stops a value's growth at this magnitude,
// beyond every field's range, so that a range check refuses it.
constexpr int64_t kDescNumberLimit = int64_t{1} << 40;
// Optional '-' and decimal digits at the start of text; *count gets the
// bytes used (0 when there is no number).
int64_t ParseLeadingNumber(const char* text, int* count);
// Digits of text up to its end, a blank or '=', every '-' making it
// negative and other bytes passed over ("Judge12" 12, "12=name" 12).
int64_t ParseDescNumber(const char* text);
// The two above as 32-bit values, held at the nearest end of the 32-bit
// range when they lie outside it.
int32_t ParseLeadingInt(const char* text, int* count);
int32_t ParseDescInt(const char* text);
// True when value lies in [low, high].
inline bool IsDescNumberIn(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }
// True when every byte is a decimal digit (the empty text included).
bool IsDecimalString(const char* text);
// The text after the first '=', or null.
const char* FindValueAfterEquals(const char* text);
// Converts an ANSI text of the code page to wide characters into out,
// keeping at most keep characters and a terminator (out holds keep + 1).
// false when memory ran out (out is then empty).
bool AnsiToWideKept(const char* text, WCHAR* out, size_t keep);
// Value of a hexadecimal digit byte.
int HexDigitValue(char ch);
