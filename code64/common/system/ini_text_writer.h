// Settings files written as text: the text of one section built in a
// growing buffer ("[section]" and "key=value" lines ending in CR LF, in
// ANSI), and the rewrite of a file with that section first and every
// other section kept byte for byte. The rewrite goes through a temporary
// file in the same folder that replaces the file only once it is
// complete, so a failed write leaves the file as it was; the file keeps
// its attributes, security and mode, and one that is read-only or that
// the user may not write is not replaced. The rewrite holds
// the file's ScopedIniFileLock from its read to its replace, and first
// removes the temporaries that writers killed before their rename left
// beside the file.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// The size a section text is first given by the settings-file writer.
constexpr uint32_t kIniSectionTextStart = 32768;

// A section text being built: a zero-filled block of `capacity` bytes that
// grows as lines are appended; the text always stays terminated.
struct IniSectionText {
  char* bytes = nullptr;
  uint32_t capacity = 0;
};

// Allocates the text's first block of `capacity` bytes: false when it
// cannot be allocated (the text is then empty).
bool InitIniSectionText(IniSectionText* text, uint32_t capacity);
// Frees the text's block; the text is empty afterwards.
void FreeIniSectionText(IniSectionText* text);
// Writes "[", the normalised section name in ANSI, "]" and CR LF at
// *offset and advances it; nothing for an empty name. 0 for a missing
// argument, a name longer than kIniSectionChars, or when the block cannot
// grow (nothing written), else 1.
int AppendIniTextSection(uint32_t* offset, const WCHAR* section, IniSectionText* buffer);
// Writes the key in ANSI, "=", the value in ANSI and CR LF at *offset and
// advances it; nothing for an empty key. 0 for a missing argument, a key
// or value that would break the line structure (a line break, a key
// beginning with "[" or ";" or holding "="), or when the block cannot grow
// (nothing written), else 1.
int AppendIniTextLine(uint32_t* offset, const WCHAR* key, const WCHAR* value, IniSectionText* buffer);
// Rewrites the settings file with `sectionText` (`length` bytes, the
// section's header line included) first, then the old text before the
// old section of that name and the old text after it. True when the file
// was replaced; false otherwise, the file untouched and the context's
// settings-file status set to the system error code.
bool WriteIniText(SettingsContext* context, const WCHAR* file, const WCHAR* section, const char* sectionText,
                  uint32_t length);
// Replaces the whole file by `text` of `length` bytes through a temporary
// beside it, under the file's ScopedIniFileLock (the caller's read of the
// old text belongs under it too), after removing the temporaries of dead
// writers. Not written through: it stands for key writes, which leave
// the disk to the system. 0 when the file was replaced, else the system
// error code with the file untouched.
DWORD ReplaceIniFileText(const WCHAR* file, const char* text, uint32_t length);

// A scope in which this thread's WriteIniText calls for one file are
// gathered instead of written, and put in the file by Commit in one
// rewrite: the gathered sections first, the one written last at the top,
// then the old text without them, the same bytes the rewrites one by one
// would leave, without rewriting the whole file once per section. A
// section gathered twice keeps its last text. Meant for loops that save
// each entry of a list and never read back a section they saved; reads and
// key writes of other sections go to the file meanwhile. The destructor
// commits what Commit has not.
class IniTextBatch {
 public:
  // The file name must outlive the batch. Only one batch is open in a
  // thread; a nested one gathers nothing and leaves the writes to it.
  IniTextBatch(SettingsContext* context, const WCHAR* file);
  ~IniTextBatch();
  IniTextBatch(const IniTextBatch&) = delete;
  IniTextBatch& operator=(const IniTextBatch&) = delete;
  // True when the gathered sections are in the file (or none was
  // gathered); false when a section could not be kept or the rewrite
  // failed, the file then untouched and the context's settings-file status
  // set to the system error code.
  bool Commit();
  // Gathers a section text for this batch's file: false when the text is
  // not this batch's to take (then it is written at once).
  bool Gather(const WCHAR* file, const WCHAR* section, const char* text, uint32_t length);

 private:
  struct Entry;
  SettingsContext* context_;
  const WCHAR* file_;
  Entry* newest_ = nullptr;
  bool active_ = false;
  bool failed_ = false;
};
