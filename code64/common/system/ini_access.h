// The three wrappers through which every ini-file access of the library
// goes. They read and write the section named after a copy of the section
// name whose brackets became commas, so that printer names holding
// brackets still name a valid section, and every write is followed by a
// flush of the system's profile cache for the file, so that a file read or
// rewritten as a whole sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "win/types.h"

// Characters a section name may have.
constexpr uint32_t kIniSectionChars = 260;

// GetPrivateProfileIntW on the normalised section; the default when the
// section name is longer than kIniSectionChars.
int ReadIniInt(const WCHAR* section, const WCHAR* key, int defaultValue, const WCHAR* file);
// GetPrivateProfileStringW on the normalised section into `buffer` of
// `size` characters; returns the length. When the section name is longer
// than kIniSectionChars the buffer is zero-filled and receives at most
// size - 1 characters of the default, whose length is returned.
uint32_t ReadIniString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* buffer, uint32_t size,
                       const WCHAR* file);
// GetPrivateProfileSectionW on the normalised section: its "key=value"
// strings (blanks around key and value removed, comments left out), each
// ended by a NUL, then a NUL, in a zero-filled block the caller frees with
// FreeMem, and in *chars the characters before that last NUL. One read of
// the file however many keys the section holds, for readers of many keys
// of one section. Null (*chars 0) when the section is absent or empty, its
// name is longer than kIniSectionChars, or no block large enough can be
// had (the section is then read as a whole or not at all).
WCHAR* ReadIniSection(const WCHAR* section, const WCHAR* file, uint32_t* chars);
// WritePrivateProfileStringW on the normalised section (a null key or
// value deletes, as the system call does), then the flush of the file's
// profile cache, both under the file's ScopedIniFileLock; the first
// call's result, 0 when the section name is longer than kIniSectionChars.
int WriteIniString(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file);
// WritePrivateProfileSectionW on the normalised section (the section's
// lines become the "key=value" strings of `entries`, each ended by a NUL,
// then a NUL, blanks around keys and values trimmed), then the flush of
// the file's profile cache, both under the file's ScopedIniFileLock: one
// write of the file. 1 when written; 0 when the system call refused or the
// section name is longer than kIniSectionChars.
int WriteIniSectionWhole(const WCHAR* section, const WCHAR* entries, const WCHAR* file);
// Puts the `count` "key=value" strings of `entries` (each ended by a NUL,
// then a NUL; no key twice) into the section by ONE write of the file,
// under the file's ScopedIniFileLock, so that a writer stopped at any
// point leaves the file with all of them or none: merged into the file's
// text as IniKeyBatch merges them (the section found and the lines read
// as the profile functions find and read them, in the file's encoding;
// comments, blank lines and the other sections keep their bytes; a
// missing file or section is added), then the file replaced by the
// merged text. 1 when the file holds them; 0, nothing written, when a key
// is given twice or refused by the system call, the file is there but
// cannot be read, its text cannot be merged (a zero character), memory
// runs out or the replacement is refused (the file read-only, or not
// writable for the user).
int WriteIniKeysAtOnce(const WCHAR* section, const WCHAR* file, const WCHAR* entries, size_t count);
// Appends "key=value" and its NUL to a block of such strings being made
// for WriteIniKeysAtOnce (whose final NUL c_str() gives). Throws
// std::bad_alloc.
void AppendIniEntry(std::u16string* entries, std::u16string_view key, std::u16string_view value);
// Key writes to one section of one file, gathered and put in the file
// together, under the file's ScopedIniFileLock, leaving what writing them
// one by one would: merged into the file's text by one read and one
// rewrite (MergeIniKeyLines: the section's keys replaced and added, a
// missing section added at the end; comments, blank lines and the other
// sections keep their bytes), so that a range of hundreds of items, or a
// list of hundreds of sections, does not rewrite the file once per key.
// A file that is not there yet gets the section by one section write.
// Where the merge does not apply (a zero character in the file, no
// memory, a failed rewrite), a missing section is written by one section
// write and the keys of one that is there by WriteIniString each, in the
// order given; so is every key from the first that cannot be gathered (no
// memory, a key given twice, a value with blanks at an end, which a
// section write would trim) on, after the keys gathered before it.
// Nothing is written by the destructor: Commit writes, or hands the keys
// to this thread's open IniKeyBatchScope of the file.
class IniKeyBatch {
 public:
  // Both names must outlive the batch.
  IniKeyBatch(const WCHAR* section, const WCHAR* file);
  ~IniKeyBatch();
  IniKeyBatch(const IniKeyBatch&) = delete;
  IniKeyBatch& operator=(const IniKeyBatch&) = delete;
  // Gathers (or writes) key=value; 0 when the system call would refuse the
  // key or the value (nothing is written for it) or a write failed, else 1.
  int Add(const WCHAR* key, const WCHAR* value);
  // Writes what was gathered; 1 when every write since the last Commit
  // succeeded. The batch is empty afterwards.
  int Commit();

 private:
  bool Gather(const WCHAR* key, const WCHAR* value);
  bool HoldsKeyOnce(uint64_t hash);
  void Clear();

  const WCHAR* section_;
  const WCHAR* file_;
  WCHAR* text_ = nullptr;  // "key=value" strings, each ended by a NUL, then a NUL
  size_t used_ = 0;        // characters of text_ before the final NUL
  size_t capacity_ = 0;
  uint64_t* hashes_ = nullptr;  // the gathered keys' hashes, open addressing, 0 free
  size_t slots_ = 0;
  size_t count_ = 0;
  bool direct_ = false;
  int result_ = 1;
};
// A scope in which this thread's IniKeyBatch commits for one file are
// gathered instead of written, and put in the file by Commit in one read
// and one rewrite under the file's lock: the batches merged into the text
// in one pass (one after another, in the order committed, when a section
// was gathered twice), the same bytes the commits one by one would
// leave, without rewriting the file once per batch (a list of hundreds of
// sections). Meant for loops that write each entry of a list and never
// read back a section they wrote; reads and key writes of other sections
// go to the file meanwhile. What the merge cannot take is written batch
// by batch, after what it took. Only one scope is open in a thread; a
// nested one gathers nothing. The destructor commits what Commit has not.
class IniKeyBatchScope {
 public:
  // The file name must outlive the scope.
  explicit IniKeyBatchScope(const WCHAR* file);
  ~IniKeyBatchScope();
  IniKeyBatchScope(const IniKeyBatchScope&) = delete;
  IniKeyBatchScope& operator=(const IniKeyBatchScope&) = delete;
  // Writes what was gathered; 1 when every write since the last Commit
  // succeeded.
  int Commit();
  // Takes a batch's entries ("key=value" strings, each ended by a NUL,
  // then a NUL; `used` characters before the last NUL): false when they
  // are not this scope's to take (the batch then writes them itself).
  bool Gather(const WCHAR* section, const WCHAR* file, const WCHAR* entries, size_t used, size_t count);

  struct Entry;

 private:
  const WCHAR* file_;
  Entry* first_ = nullptr;
  Entry* last_ = nullptr;
  bool active_ = false;
  int result_ = 1;
};

// In place, every "[" and "]" becomes ","; on Windows 9x the character
// after one whose low byte is a DBCS lead byte is kept as it is.
void NormalizeIniSectionName(WCHAR* name);

// The cross-process lock of one ini file, held for a scope: a named mutex
// (with the library mutex's DACL) whose name is made from the file's path
// with case ignored and "/" read as "\\". Every writer of the library that
// reads a file and writes it back, and every key write, holds it, so that
// no process's key is lost between another's read and replace. Waits
// without time-out; an abandoned lock is taken like a free one. When the
// mutex cannot be had the scope runs without it (taken() false), as the
// writes did before there was a lock. Takes nest within a thread. Never
// take the library mutex while holding it.
class ScopedIniFileLock {
 public:
  explicit ScopedIniFileLock(const WCHAR* file);
  // Waits at most `waitMilliseconds` (0: only a free lock is taken), so
  // that a holder of another file's lock may ask without deadlock.
  ScopedIniFileLock(const WCHAR* file, DWORD waitMilliseconds);
  ~ScopedIniFileLock();
  ScopedIniFileLock(const ScopedIniFileLock&) = delete;
  ScopedIniFileLock& operator=(const ScopedIniFileLock&) = delete;
  bool taken() const { return taken_; }

 private:
  HANDLE mutex_ = nullptr;
  bool taken_ = false;
};
