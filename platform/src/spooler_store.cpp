/*
 * Keeps the print spooler's state as text files under a spool root: printer records, driver
 * records, per-printer data values, forms, jobs, counters, a journal and device-mode blobs. Each
 * record kind has a writer that escapes its text into UTF-8 lines and a parser that reads it back.
 * Loads go through LoadCached, which keeps a per-process parsed copy keyed by a kind letter plus
 * the path. Saves replace a file whole and refresh that copy. A locked "adding" marker file tells
 * other processes whether a printer's add is live or died, a generation file that every driver
 * write appends to lets the driver list be reused without rereading, and StoreLock serialises
 * processes through a lock on the root's .lock file.
 */
#include "spooler_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>

#include "file_identity.h"
#include "file_replace.h"
#include "unicode.h"
#include "win/kernel.h"
#include "world.h"

namespace standin::spool {
namespace {

// ---- Escaping and hex -------------------------------------------------

bool NeedsEscape(char16_t c) { return c < 0x20 || c == u'%' || c == u'|' || c == 0x7F; }

// Encodes one code point as one to four UTF-8 bytes chosen by its range. For example, 0xE9 is
// below 0x800, so it gives 0xC0|(0xE9>>6) = 0xC3 and then 0x80|(0xE9&0x3F) = 0xA9. EscapeText
// passes it only BMP units outside the surrogate range or combined pairs, which top out at
// 0x10FFFF.
void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Uppercase hex digits indexed by nibble value. ToHex and EscapeText write with them, while
// HexValue reads either case back.
const char kHex[] = "0123456789ABCDEF";

// Returns the nibble value of one hex digit, or -1 for any other character; every caller treats -1
// as malformed input.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Writes two digits per byte, high nibble first, so {0x0A, 0xFF} becomes "0AFF" and an empty
// vector becomes "".
std::string ToHex(const std::vector<uint8_t>& bytes) {
  std::string s(bytes.size() * 2, '0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    s[2 * i] = kHex[bytes[i] >> 4];
    s[2 * i + 1] = kHex[bytes[i] & 15];
  }
  return s;
}

// An odd length fails at once. The output is resized before the digits are checked, so after a
// false return it holds partial bytes and callers throw it away.
bool FromHex(std::string_view s, std::vector<uint8_t>* out) {
  if (s.size() % 2 != 0) return false;
  out->resize(s.size() / 2);
  for (size_t i = 0; i < out->size(); ++i) {
    int hi = HexValue(s[2 * i]);
    int lo = HexValue(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    (*out)[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

// Succeeds only when the whole view is one decimal number that fits in 32 bits. "12x", " 12",
// "+12" and "4294967296" all fail; leading zeros are accepted, so "012" gives 12.
bool ParseU32(std::string_view s, uint32_t* out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The same whole-view rule as ParseU32, but a leading minus is allowed, so "-5" gives -5.
bool ParseI32(std::string_view s, int32_t* out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits a line at tabs.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  // Most records have a few fields (a job has 18): one allocation for
  // them.
  parts.reserve(8);
  // Empty fields are kept: "a\t\tb" yields three parts with an empty middle, and a trailing tab
  // yields a trailing empty part. The views point into `line`, so that text must outlive them.
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      parts.push_back(line.substr(start));
      return parts;
    }
    parts.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// Calls fn for every non-empty line of a text.
template <class Fn>
bool ForEachLine(std::string_view text, Fn fn) {
  // A final line without a newline is still passed on, a trailing '\r' is dropped so CRLF files
  // parse, and blank lines are skipped. The first false from fn stops the walk and is returned.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (!fn(line)) return false;
  }
  return true;
}

// Upper-folds each UTF-16 unit on its own. The result is the DataSet index key, so lookups ignore
// case.
std::u16string FoldName(std::u16string_view s) {
  std::u16string f(s);
  for (char16_t& c : f) c = FoldUpper(c);
  return f;
}

// ---- Files ------------------------------------------------------------

// Parsed files are kept per process with the bytes they were parsed from
// and reused while the file holds the same bytes. A file's identity
// (device, inode, size, change and write times) alone is no proof: on a
// file system whose times tick coarsely, two quick replacements by other
// processes can bring back the inode number, size and times of the file a
// process cached, and a write made from that copy would drop theirs. It is
// proof for a file last changed well before the process began reading it:
// any change after that reading began gets a later time. Such a copy is
// reused on its identity alone, without reading the file again.
struct CacheEntry {
  // The exact file content the value was parsed from. LoadCached compares a fresh read against it
  // before reusing the value.
  std::string bytes;
  // The parsed object with its type erased. LoadCached casts it back to the T for its kind letter,
  // and because that letter is part of the key, each key only ever holds one T.
  std::shared_ptr<const void> value;
  bool settled = false;   // the identity below stands for the bytes
  // Device, inode, size and times as seen by the read that set `settled`. This is meaningful only
  // while `settled` is true.
  FileIdentity identity;
};

// Guards g_cache and g_cacheBytes together, since CachePut adjusts both.
std::mutex g_cacheMutex;
std::unordered_map<std::string, CacheEntry> g_cache;
size_t g_cacheBytes = 0;
// Once either limit would be passed, the whole cache is dropped at once rather than evicted entry
// by entry: 4096 entries, or 64 MiB of cached file bytes.
constexpr size_t kCacheLimit = 4096;
constexpr size_t kCacheBytesLimit = 64u << 20;

// Takes out any old entry under the key first, so its bytes are not counted twice, then clears
// everything if the new entry would pass a limit. Saves call this with the defaults, so their
// entries are unsettled and the next load reads the file and compares bytes.
void CachePut(const std::string& key, const std::string& bytes, std::shared_ptr<const void> value,
              bool settled = false, const FileIdentity& identity = {}) {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  auto it = g_cache.find(key);
  if (it != g_cache.end()) {
    g_cacheBytes -= it->second.bytes.size();
    g_cache.erase(it);
  }
  if (g_cache.size() >= kCacheLimit || g_cacheBytes + bytes.size() > kCacheBytesLimit) {
    g_cache.clear();
    g_cacheBytes = 0;
  }
  g_cache[key] = CacheEntry{bytes, std::move(value), settled, identity};
  g_cacheBytes += bytes.size();
}

// Reads a file from its start to its end, straight into `out`, sized by
// the file's current length (and grown should the file be longer).
bool ReadAll(int fd, std::string* out, struct stat* info = nullptr) {
  // The stat is taken before reading. LoadCached later compares st_size with the count actually
  // read.
  struct stat st;
  bool known = fstat(fd, &st) == 0;
  if (info != nullptr) {
    if (!known) return false;
    *info = st;
  }
  size_t size = known && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  // One byte more than the stated size, so the usual end-of-file read of 0 fits without growing. A
  // 100-byte file gets 101 bytes: the first read returns 100, and the second returns 0 at offset
  // 100.
  out->resize(size + 1);
  size_t done = 0;
  while (true) {
    // The buffer is full, so the file is longer than stated: the buffer doubles and reading goes
    // on.
    if (done == out->size()) out->resize(out->size() * 2);
    ssize_t n = read(fd, out->data() + done, out->size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out->resize(done);
  return true;
}

// Loops over partial writes and retries when interrupted by a signal. Any other error returns
// false, with part of the data possibly written.
bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Adds a per-process serial to removed-folder names, so two removals of the same printer number in
// one process get different names.
std::atomic<uint64_t> g_removedCounter{0};

// Replaces a file whole: a temporary file, then a rename over it.
bool WriteFileAtomic(const std::string& path, std::string_view content) {
  Replacement r;
  if (!BeginReplacement(path, &r)) return false;
  // When the write fails, the replacement is abandoned and the target keeps its old bytes. The
  // descriptor is closed here only after a successful commit.
  if (!WriteAll(r.fd, content)) {
    AbandonReplacement(&r);
    return false;
  }
  if (!CommitReplacement(&r, path)) return false;
  close(r.fd);
  return true;
}

// Missing covers only a path that does not exist (ENOENT or ENOTDIR on open). Any other open or
// read failure, and any parse failure, is Corrupt.
enum class LoadResult { Ok, Missing, Corrupt };

// Reads a file and parses it, or reuses the copy parsed from the same
// bytes. The parser fills a fresh object; a parser failure marks the file
// corrupt.
template <class T, class Parse>
LoadResult LoadCached(const std::string& path, char kind, Parse parse, std::shared_ptr<const T>* out) {
  // The kind letter keeps the same path in separate entries per record type; for example, 'P'
  // followed by the path of a printer.txt.
  std::string key = std::string(1, kind) + path;
  struct stat now;
  // Fast path: only a settled entry whose identity equals the file's current stat is reused
  // without opening the file.
  if (stat(path.c_str(), &now) == 0) {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    auto it = g_cache.find(key);
    if (it != g_cache.end() && it->second.settled && SameIdentity(it->second.identity, IdentityOf(now))) {
      *out = std::static_pointer_cast<const T>(it->second.value);
      return LoadResult::Ok;
    }
  }
  // The clock is read before the open, so IsSettled can judge whether the file's last change came
  // well before this read began.
  timespec began = {};
  clock_gettime(CLOCK_REALTIME, &began);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? LoadResult::Missing : LoadResult::Corrupt;
  std::string text;
  struct stat info;
  bool read = ReadAll(fd, &text, &info);
  close(fd);
  if (!read) return LoadResult::Corrupt;
  FileIdentity identity = IdentityOf(info);
  // A file whose size at fstat differs from the bytes read changed during the read, so its
  // identity is not trusted for later reuse.
  bool settled = IsSettled(identity, began) &&
                 static_cast<size_t>(info.st_size) == text.size();
  {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    auto it = g_cache.find(key);
    // The bytes are unchanged, so the old parsed object is reused. Its settled flag and identity
    // are refreshed so that later loads may take the fast path.
    if (it != g_cache.end() && it->second.bytes == text) {
      it->second.settled = settled;
      it->second.identity = identity;
      *out = std::static_pointer_cast<const T>(it->second.value);
      return LoadResult::Ok;
    }
  }
  // Parsing goes into a fresh object, so a failed parse leaves both the cache and *out untouched.
  auto value = std::make_shared<T>();
  if (!parse(std::string_view(text), value.get())) return LoadResult::Corrupt;
  CachePut(key, text, value, settled, identity);
  *out = value;
  return LoadResult::Ok;
}

// The cache is refreshed only after the file has been replaced, with a copy of `value` stored
// under the bytes just written. Since the entry is unsettled, the next load rereads the file and
// matches bytes before reusing it.
template <class T>
bool SaveCached(const std::string& path, char kind, const std::string& text, const T& value) {
  if (!WriteFileAtomic(path, text)) return false;
  CachePut(std::string(1, kind) + path, text, std::make_shared<const T>(value));
  return true;
}

// A path that already exists counts as success, so callers can create folders unconditionally.
bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST; }

// ---- Key=value record files ---------------------------------------------

using Fields = std::map<std::string, std::string, std::less<>>;

// Each line is split at its first '=', so values may contain '=' but keys may not. A line without
// '=' fails the whole file, and a repeated key keeps its last value.
bool ParseFields(std::string_view text, Fields* out) {
  return ForEachLine(text, [&](std::string_view line) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    (*out)[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    return true;
  });
}

// Writes one key=value line per field. EscapeText turns control characters into %XX, so a text
// value never carries a newline that would break the line format.
struct FieldWriter {
  std::string text;
  void Text(const char* key, std::u16string_view v) {
    text += key;
    text += '=';
    text += EscapeText(v);
    text += '\n';
  }
  void Number(const char* key, uint64_t v) {
    text += key;
    text += '=';
    text += std::to_string(v);
    text += '\n';
  }
};

// A missing text key yields an empty string, and a missing number yields its default. A malformed
// value clears `ok` but reading goes on, so callers check `ok` once at the end. It holds a
// reference, so the Fields must outlive it.
struct FieldReader {
  const Fields& f;
  bool ok = true;
  std::u16string Text(const char* key) {
    std::u16string s;
    auto it = f.find(key);
    if (it != f.end() && !UnescapeText(it->second, &s)) ok = false;
    return s;
  }
  // Absent means the default; present but not a valid number clears `ok`, and the returned value
  // is then not used by callers that check `ok`.
  uint32_t Number(const char* key, uint32_t dflt) {
    auto it = f.find(key);
    if (it == f.end()) return dflt;
    uint32_t v = 0;
    if (!ParseU32(it->second, &v)) ok = false;
    return v;
  }
};

// Serialises every printer field in a fixed key order; ParsePrinter looks the keys up by name, so
// the order only affects the file's layout.
std::string PrinterText(const PrinterRecord& p) {
  FieldWriter w;
  w.Number("id", p.id);
  w.Text("name", p.name);
  w.Text("server", p.server);
  w.Text("driver", p.driver);
  w.Text("port", p.port);
  w.Text("share", p.share);
  w.Text("comment", p.comment);
  w.Text("location", p.location);
  w.Text("sepfile", p.sepFile);
  w.Text("printprocessor", p.printProcessor);
  w.Text("datatype", p.datatype);
  w.Text("parameters", p.parameters);
  w.Number("attributes", p.attributes);
  w.Number("priority", p.priority);
  w.Number("defaultpriority", p.defaultPriority);
  w.Number("starttime", p.startTime);
  w.Number("untiltime", p.untilTime);
  w.Number("status", p.status);
  w.Number("published", p.published);
  return w.text;
}

// Defaults for absent numbers are 0, except priority, which is 1. The record is accepted only when
// every value parsed, the id is nonzero and the name is not empty.
bool ParsePrinter(std::string_view text, PrinterRecord* p) {
  Fields f;
  if (!ParseFields(text, &f)) return false;
  FieldReader r{f};
  p->id = r.Number("id", 0);
  p->name = r.Text("name");
  p->server = r.Text("server");
  p->driver = r.Text("driver");
  p->port = r.Text("port");
  p->share = r.Text("share");
  p->comment = r.Text("comment");
  p->location = r.Text("location");
  p->sepFile = r.Text("sepfile");
  p->printProcessor = r.Text("printprocessor");
  p->datatype = r.Text("datatype");
  p->parameters = r.Text("parameters");
  p->attributes = r.Number("attributes", 0);
  p->priority = r.Number("priority", 1);
  p->defaultPriority = r.Number("defaultpriority", 0);
  p->startTime = r.Number("starttime", 0);
  p->untilTime = r.Number("untiltime", 0);
  p->status = r.Number("status", 0);
  p->published = r.Number("published", 0);
  return r.ok && p->id != 0 && !p->name.empty();
}

// Joins escaped items with '|'. EscapeText turns a '|' inside an item into %7C, so the separator
// is unambiguous.
std::string JoinList(const std::vector<std::u16string>& list) {
  std::string s;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) s += '|';
    s += EscapeText(list[i]);
  }
  return s;
}

// An empty string yields no items. Otherwise each '|' starts a new item, so "a||b" gives three
// items with an empty middle one. Any bad escape fails the whole list.
bool SplitList(std::string_view s, std::vector<std::u16string>* out) {
  out->clear();
  if (s.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t bar = s.find('|', start);
    std::string_view part = s.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    std::u16string item;
    if (!UnescapeText(part, &item)) return false;
    out->push_back(std::move(item));
    if (bar == std::string_view::npos) return true;
    start = bar + 1;
  }
}

// dependentfiles is always written, even when empty. filesstamp is written raw, without escaping,
// and only when it is not empty.
std::string DriverText(const DriverRecord& d) {
  FieldWriter w;
  w.Number("id", d.id);
  w.Text("name", d.name);
  w.Text("environment", d.environment);
  w.Number("version", d.version);
  w.Text("driverfile", d.driverFile);
  w.Text("configfile", d.configFile);
  w.Text("datafile", d.dataFile);
  w.Text("helpfile", d.helpFile);
  w.text += "dependentfiles=" + JoinList(d.dependentFiles) + "\n";
  w.Text("monitor", d.monitor);
  w.Text("defaultdatatype", d.defaultDatatype);
  if (!d.filesStamp.empty()) w.text += "filesstamp=" + d.filesStamp + "\n";
  return w.text;
}

// A missing version defaults to 3. A malformed dependent-file list fails the record at once, while
// other bad values fail it through `r.ok` at the end.
bool ParseDriver(std::string_view text, DriverRecord* d) {
  Fields f;
  if (!ParseFields(text, &f)) return false;
  FieldReader r{f};
  d->id = r.Number("id", 0);
  d->name = r.Text("name");
  d->environment = r.Text("environment");
  d->version = r.Number("version", 3);
  d->driverFile = r.Text("driverfile");
  d->configFile = r.Text("configfile");
  d->dataFile = r.Text("datafile");
  d->helpFile = r.Text("helpfile");
  auto deps = f.find("dependentfiles");
  if (deps != f.end() && !SplitList(deps->second, &d->dependentFiles)) return false;
  d->monitor = r.Text("monitor");
  d->defaultDatatype = r.Text("defaultdatatype");
  auto stamp = f.find("filesstamp");
  if (stamp != f.end()) d->filesStamp = std::string(stamp->second);
  return r.ok && d->id != 0 && !d->name.empty();
}

// ---- Line files: data, forms, jobs, journal ------------------------------

bool ParseData(std::string_view text, DataSet* set) {
  // Each line is name, type and hex bytes separated by tabs. Put replaces an earlier value with
  // the same case-folded name, so the last duplicate in the file wins.
  return ForEachLine(text, [&](std::string_view line) {
    std::vector<std::string_view> parts = SplitTabs(line);
    if (parts.size() != 3) return false;
    DataValue v;
    if (!UnescapeText(parts[0], &v.name) || !ParseU32(parts[1], &v.type) || !FromHex(parts[2], &v.bytes)) {
      return false;
    }
    set->Put(std::move(v));
    return true;
  });
}

// Writes values in their vector order, which Put preserves, so a save and reload keeps positions.
std::string DataText(const DataSet& set) {
  std::string text;
  for (const DataValue& v : set.values) {
    text += EscapeText(v.name);
    text += '\t';
    text += std::to_string(v.type);
    text += '\t';
    text += ToHex(v.bytes);
    text += '\n';
  }
  return text;
}

// Eight fields: an escaped name, unsigned flags, then six signed numbers. Any bad line fails the
// whole file.
bool ParseForms(std::string_view text, std::vector<FormRecord>* forms) {
  return ForEachLine(text, [&](std::string_view line) {
    std::vector<std::string_view> p = SplitTabs(line);
    FormRecord f;
    if (p.size() != 8 || !UnescapeText(p[0], &f.name) || !ParseU32(p[1], &f.flags) || !ParseI32(p[2], &f.cx) ||
        !ParseI32(p[3], &f.cy) || !ParseI32(p[4], &f.left) || !ParseI32(p[5], &f.top) ||
        !ParseI32(p[6], &f.right) || !ParseI32(p[7], &f.bottom)) {
      return false;
    }
    forms->push_back(std::move(f));
    return true;
  });
}

// Each number is widened to int64_t so that the unsigned flags and the signed sizes both print
// exactly; a cx of -5 becomes "-5".
std::string FormsText(const std::vector<FormRecord>& forms) {
  std::string text;
  for (const FormRecord& f : forms) {
    text += EscapeText(f.name);
    for (int64_t v : {int64_t(f.flags), int64_t(f.cx), int64_t(f.cy), int64_t(f.left), int64_t(f.top),
                      int64_t(f.right), int64_t(f.bottom)}) {
      text += '\t';
      text += std::to_string(v);
    }
    text += '\n';
  }
  return text;
}

// Eighteen fields: ten job fields, then the eight SYSTEMTIME words in the order JobsText writes
// them. Each word is checked to be at most 0xFFFF, so the WORD casts below never truncate.
bool ParseJobs(std::string_view text, std::vector<JobRecord>* jobs) {
  return ForEachLine(text, [&](std::string_view line) {
    std::vector<std::string_view> p = SplitTabs(line);
    if (p.size() != 18) return false;
    JobRecord j;
    uint32_t t[8] = {};
    bool ok = ParseU32(p[0], &j.id) && UnescapeText(p[1], &j.user) && UnescapeText(p[2], &j.document) &&
              UnescapeText(p[3], &j.machine) && UnescapeText(p[4], &j.datatype) && ParseU32(p[5], &j.status) &&
              ParseU32(p[6], &j.priority) && ParseU32(p[7], &j.totalPages) && ParseU32(p[8], &j.pagesPrinted) &&
              ParseU32(p[9], &j.size);
    for (int i = 0; ok && i < 8; ++i) ok = ParseU32(p[10 + i], &t[i]) && t[i] <= 0xFFFF;
    if (!ok) return false;
    j.submitted = SYSTEMTIME{WORD(t[0]), WORD(t[1]), WORD(t[2]), WORD(t[3]),
                             WORD(t[4]), WORD(t[5]), WORD(t[6]), WORD(t[7])};
    jobs->push_back(std::move(j));
    return true;
  });
}

// Writes the id, four escaped texts and then thirteen numbers, giving the eighteen tab-separated
// fields ParseJobs expects.
std::string JobsText(const std::vector<JobRecord>& jobs) {
  std::string text;
  for (const JobRecord& j : jobs) {
    text += std::to_string(j.id);
    for (const std::u16string* s : {&j.user, &j.document, &j.machine, &j.datatype}) {
      text += '\t';
      text += EscapeText(*s);
    }
    const SYSTEMTIME& t = j.submitted;
    for (uint32_t v : {j.status, j.priority, j.totalPages, j.pagesPrinted, j.size, uint32_t(t.wYear),
                       uint32_t(t.wMonth), uint32_t(t.wDayOfWeek), uint32_t(t.wDay), uint32_t(t.wHour),
                       uint32_t(t.wMinute), uint32_t(t.wSecond), uint32_t(t.wMilliseconds)}) {
      text += '\t';
      text += std::to_string(v);
    }
    text += '\n';
  }
  return text;
}

std::string DriversFolder() { return SpoolRoot() + "/drivers"; }
std::string PrintersFolder() { return SpoolRoot() + "/printers"; }

// Number 0 stands for the server itself, whose values live at the spool root rather than in a
// printer folder.
std::string DataPath(uint32_t id) {
  return id == 0 ? SpoolRoot() + "/server_data.txt" : PrinterFolder(id) + "/data.txt";
}

// Number 0 selects the shared user-forms file under the root's forms folder; any other number
// selects that printer's own forms file.
std::string FormsPath(uint32_t id) {
  return id == 0 ? SpoolRoot() + "/forms/user.txt" : PrinterFolder(id) + "/forms.txt";
}

// Numbered entries of a folder ("12" or "12.txt"), in ascending order.
std::vector<uint32_t> NumberedEntries(const std::string& folder, std::string_view suffix) {
  std::vector<uint32_t> ids;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return ids;
  while (dirent* e = readdir(dir)) {
    std::string_view n(e->d_name);
    // Names must end in the suffix and have something before it; the rest must parse as a nonzero
    // number. With ".txt", "12.txt" gives 12, "0.txt" is skipped, and "." and ".." fail to parse.
    // A missing folder gives an empty list.
    if (n.size() <= suffix.size() || n.substr(n.size() - suffix.size()) != suffix) continue;
    uint32_t id = 0;
    if (ParseU32(n.substr(0, n.size() - suffix.size()), &id) && id != 0) ids.push_back(id);
  }
  closedir(dir);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Nesting depth of StoreLock on this thread, and the descriptor the outermost lock holds. Inner
// locks only count.
thread_local int t_lockDepth = 0;
thread_local int t_lockFd = -1;

}  // namespace

// ---- DataSet ----------------------------------------------------------

long DataSet::Find(std::u16string_view name) const {
  // The index maps each folded name to its position in `values`; -1 means absent.
  auto it = index.find(FoldName(name));
  return it == index.end() ? -1 : static_cast<long>(it->second);
}

// A name already present, ignoring case, is replaced in place and keeps its position. A new name
// is appended and indexed at the old size.
void DataSet::Put(DataValue value) {
  std::u16string key = FoldName(value.name);
  auto it = index.find(key);
  if (it != index.end()) {
    values[it->second] = std::move(value);
    return;
  }
  index.emplace(std::move(key), values.size());
  values.push_back(std::move(value));
}

// Erasing shifts every later position down by one, so the whole index is rebuilt from `values`.
bool DataSet::Remove(std::u16string_view name) {
  long pos = Find(name);
  if (pos < 0) return false;
  values.erase(values.begin() + pos);
  index.clear();
  for (size_t i = 0; i < values.size(); ++i) index.emplace(FoldName(values[i].name), i);
  return true;
}

// ---- Lock -------------------------------------------------------------

StoreLock::StoreLock() {
  // A nested lock on a thread that already holds one only counts. The outermost lock creates the
  // root if needed and waits for an exclusive lock on the whole .lock file. Open-file-description
  // locks belong to this descriptor, so they exclude other threads' descriptors as well as other
  // processes.
  if (t_lockDepth > 0) {
    ++t_lockDepth;
    ok_ = true;
    return;
  }
  std::string root = SpoolRoot();
  MakeDir(root);
  int fd = open((root + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  int rc;
  do {
    rc = fcntl(fd, F_OFD_SETLKW, &fl);
  } while (rc != 0 && errno == EINTR);
  // On failure, ok_ is not set to true, so the destructor leaves the depth and descriptor alone.
  if (rc != 0) {
    close(fd);
    return;
  }
  t_lockFd = fd;
  t_lockDepth = 1;
  ok_ = true;
}

// Only the lock that brought the depth to zero closes the descriptor; inner locks just unwind the
// count.
StoreLock::~StoreLock() {
  if (!ok_) return;
  if (--t_lockDepth == 0) {
    close(t_lockFd);  // closing the description releases its lock
    t_lockFd = -1;
  }
}

// ---- Names ------------------------------------------------------------

std::string SpoolRoot() { return WorldRoot() + "/spool"; }

std::string PrinterFolder(uint32_t id) { return PrintersFolder() + "/" + std::to_string(id); }

// A server name gives the "\\server\name" form; for example, server "HOST" and name "P1" give
// \\HOST\P1. A local printer gives its bare name.
std::u16string FullPrinterName(const PrinterRecord& p) {
  if (p.server.empty()) return p.name;
  return u"\\\\" + p.server + u"\\" + p.name;
}

bool SameName(std::u16string_view a, std::u16string_view b) { return EqualNoCase(a, b); }

// On success, size holds the number of characters copied, which sets the string's length; on
// failure the name is empty.
std::u16string LocalMachineName() {
  char16_t name[64] = {};
  DWORD size = 64;
  if (!GetComputerNameW(name, &size)) return u"";
  return std::u16string(name, size);
}

// ---- Printers being added ---------------------------------------------

// The marker of a printer whose add is not finished, in its folder.
std::string AddMarkerIn(const std::string& folder) { return folder + "/adding"; }
std::string AddMarker(uint32_t id) { return AddMarkerIn(PrinterFolder(id)); }

// This process's adds at work: printer number -> the marker's descriptor,
// which holds the marker's open-file-description lock.
std::mutex g_addsMutex;
// Each descriptor stays open for as long as its add is at work, because closing it would drop the
// lock that marks the add as live.
std::map<uint32_t, int> g_adds;

bool IsOwnAdd(uint32_t id) {
  std::lock_guard<std::mutex> guard(g_addsMutex);
  return g_adds.count(id) != 0;
}

// An exclusive open-file-description lock on the descriptor, without
// waiting: true when taken.
bool TryLockWhole(int fd) {
  // l_start and l_len are zero, so the lock covers the whole file. F_OFD_SETLK fails at once
  // instead of waiting when another description holds a lock.
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// ---- Printers ---------------------------------------------------------

namespace {

// The state of printer `id`'s add, its folder given.
PrinterAdd PrinterAddStateIn(uint32_t id, const std::string& folder) {
  // This process's own adds are answered from g_adds first: its marker is locked through a
  // descriptor it holds, so a fresh open here would find it locked and report kAtWork.
  if (IsOwnAdd(id)) return PrinterAdd::kOwn;
  std::string marker = AddMarkerIn(folder);
  int fd = open(marker.c_str(), O_RDWR | O_CLOEXEC);
  // Open errors other than a missing file are reported as an add at work, so an unreadable marker
  // never causes a printer to be removed as dead.
  if (fd < 0) return errno == ENOENT ? PrinterAdd::kNone : PrinterAdd::kAtWork;
  // The adding process holds the lock for as long as it works; a lock
  // that can be had belongs to no one: that process died.
  bool dead = TryLockWhole(fd);
  // Closing the probe descriptor also drops any lock it just took, leaving the marker free for
  // other probes.
  close(fd);
  return dead ? PrinterAdd::kDied : PrinterAdd::kAtWork;
}

}  // namespace

PrinterAdd PrinterAddState(uint32_t id) { return PrinterAddStateIn(id, PrinterFolder(id)); }

bool BeginPrinterAdd(uint32_t id) {
  if (!MakeDir(PrintersFolder()) || !MakeDir(PrinterFolder(id))) return false;
  // The marker is locked under a name of its own and then renamed into
  // place, so that no process ever sees it unlocked while this one lives.
  std::string staged = AddMarker(id) + "." + std::to_string(getpid());
  int fd = open(staged.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The lock is taken before the rename, so the marker appears under its real name already locked.
  // On any failure the staging file is removed and nothing is recorded.
  if (!TryLockWhole(fd) || rename(staged.c_str(), AddMarker(id).c_str()) != 0) {
    unlink(staged.c_str());
    close(fd);
    return false;
  }
  std::lock_guard<std::mutex> guard(g_addsMutex);
  g_adds[id] = fd;
  return true;
}

void FinishPrinterAdd(uint32_t id) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> guard(g_addsMutex);
    auto it = g_adds.find(id);
    if (it == g_adds.end()) return;
    fd = it->second;
    g_adds.erase(it);
  }
  // The marker is unlinked before its descriptor is closed. Closing first would leave a moment
  // where another process could lock the marker and judge the add died.
  unlink(AddMarker(id).c_str());
  close(fd);
}

// Reads the record whatever its add state. A record whose stored id differs from its folder number
// is refused.
bool LoadPrinterRecord(uint32_t id, PrinterRecord* out) {
  std::shared_ptr<const PrinterRecord> p;
  if (LoadCached<PrinterRecord>(PrinterFolder(id) + "/printer.txt", 'P', ParsePrinter, &p) != LoadResult::Ok) {
    return false;
  }
  if (p->id != id) return false;
  *out = *p;
  return true;
}

// Removes the folders of adds whose process died. It returns false when another process's live add
// has the same name and server, and true otherwise; this process's own adds are not counted.
bool ClearUnfinishedAdds(std::u16string_view name, std::u16string_view server) {
  bool free = true;
  for (uint32_t id : NumberedEntries(PrintersFolder(), "")) {
    PrinterAdd state = PrinterAddState(id);
    if (state == PrinterAdd::kDied) {
      RemovePrinter(id);
      continue;
    }
    PrinterRecord p;
    if (state == PrinterAdd::kAtWork && LoadPrinterRecord(id, &p) && SameName(p.name, name) &&
        SameName(p.server, server)) {
      free = false;
    }
  }
  return free;
}

// Called for each id by LoadPrinters, so listings also hide printers that another process is still
// adding.
bool LoadPrinter(uint32_t id, PrinterRecord* out) {
  PrinterAdd state = PrinterAddState(id);
  // A printer being added is seen only by the process that adds it (its
  // driver opens it); one whose add died is never seen.
  if (state != PrinterAdd::kNone && state != PrinterAdd::kOwn) return false;
  return LoadPrinterRecord(id, out);
}

// The same check as LoadPrinter, but it computes the folder once and does not copy the record out.
bool HasPrinter(uint32_t id) {
  std::string folder = PrinterFolder(id);
  PrinterAdd state = PrinterAddStateIn(id, folder);
  if (state != PrinterAdd::kNone && state != PrinterAdd::kOwn) return false;
  std::shared_ptr<const PrinterRecord> p;
  return LoadCached<PrinterRecord>(folder + "/printer.txt", 'P', ParsePrinter, &p) == LoadResult::Ok && p->id == id;
}

// Numbers come back sorted, so printers are listed in ascending number order.
std::vector<PrinterRecord> LoadPrinters() {
  std::vector<PrinterRecord> list;
  for (uint32_t id : NumberedEntries(PrintersFolder(), "")) {
    PrinterRecord p;
    if (LoadPrinter(id, &p)) list.push_back(std::move(p));
  }
  return list;
}

// Only printers not being added are checked. A folder is reported when its record is missing,
// corrupt or carries another id.
std::vector<std::string> UnreadablePrinterRecords() {
  std::vector<std::string> paths;
  for (uint32_t id : NumberedEntries(PrintersFolder(), "")) {
    PrinterRecord p;
    if (PrinterAddState(id) == PrinterAdd::kNone && !LoadPrinterRecord(id, &p)) {
      paths.push_back(PrinterFolder(id) + "/printer.txt");
    }
  }
  return paths;
}

// "\\server\name" is split at the first backslash after the prefix. For example, "\\HOST\P1" gives
// server HOST and name P1; a server equal to this machine's name is treated as local. Any further
// backslash in the name rejects it, and a name without the prefix is matched only against local
// printers.
bool FindPrinterByName(std::u16string_view name, PrinterRecord* out) {
  std::u16string_view server;
  std::u16string_view local = name;
  if (name.size() > 2 && name[0] == u'\\' && name[1] == u'\\') {
    size_t slash = name.find(u'\\', 2);
    if (slash == std::u16string_view::npos) return false;
    server = name.substr(2, slash - 2);
    local = name.substr(slash + 1);
    if (server.empty() || local.empty() || local.find(u'\\') != std::u16string_view::npos) return false;
    if (SameName(server, LocalMachineName())) server = {};
  }
  if (local.empty()) return false;
  for (PrinterRecord& p : LoadPrinters()) {
    if (SameName(p.name, local) && SameName(p.server, server)) {
      *out = std::move(p);
      return true;
    }
  }
  return false;
}

bool SavePrinter(const PrinterRecord& p) {
  // The printer folder must exist before its record can be replaced inside it.
  if (!MakeDir(PrintersFolder()) || !MakeDir(PrinterFolder(p.id))) return false;
  return SaveCached(PrinterFolder(p.id) + "/printer.txt", 'P', PrinterText(p), p);
}

// The removed name combines the number, the process id and a counter, so removals never collide.
// It lives at the spool root, outside the printers folder, so a leftover that remove_all cannot
// delete is never listed as a printer.
bool RemovePrinter(uint32_t id) {
  // The folder is first renamed out of the way, so that no reader sees a
  // half-removed printer.
  std::string folder = PrinterFolder(id);
  std::string doomed = SpoolRoot() + "/removed." + std::to_string(id) + "." + std::to_string(getpid()) + "." +
                       std::to_string(g_removedCounter++);
  if (rename(folder.c_str(), doomed.c_str()) != 0) return false;
  std::error_code ec;
  std::filesystem::remove_all(doomed, ec);
  return true;
}

// The file's raw bytes are the value itself. Any failure, including a missing file, gives an empty
// vector, never null.
std::shared_ptr<const std::vector<uint8_t>> LoadDevmode(uint32_t id) {
  std::shared_ptr<const std::vector<uint8_t>> dm;
  auto parse = [](std::string_view text, std::vector<uint8_t>* out) {
    out->assign(text.begin(), text.end());
    return true;
  };
  if (LoadCached<std::vector<uint8_t>>(PrinterFolder(id) + "/devmode.bin", 'D', parse, &dm) != LoadResult::Ok) {
    return std::make_shared<const std::vector<uint8_t>>();
  }
  return dm;
}

bool SaveDevmode(uint32_t id, const std::vector<uint8_t>& bytes) {
  std::string path = PrinterFolder(id) + "/devmode.bin";
  // Empty bytes mean no devmode: the file is deleted, and an already missing file counts as
  // success.
  if (bytes.empty()) return unlink(path.c_str()) == 0 || errno == ENOENT;
  return SaveCached(path, 'D', std::string(bytes.begin(), bytes.end()), bytes);
}

// ---- Printer data -----------------------------------------------------

std::shared_ptr<const DataSet> LoadData(uint32_t id) {
  std::shared_ptr<const DataSet> set;
  // A missing file is an empty set, while a corrupt one returns null, so callers can tell the two
  // apart.
  switch (LoadCached<DataSet>(DataPath(id), 'V', ParseData, &set)) {
    case LoadResult::Ok:
      return set;
    case LoadResult::Missing:
      return std::make_shared<const DataSet>();
    case LoadResult::Corrupt:
      break;
  }
  return nullptr;
}

bool SaveData(uint32_t id, const DataSet& data) {
  // Only printer numbers need their folder created; number 0's file lives directly under the root.
  if (id != 0 && !MakeDir(PrinterFolder(id))) return false;
  return SaveCached(DataPath(id), 'V', DataText(data), data);
}

// ---- Drivers ----------------------------------------------------------

namespace {

// The driver store as last read, kept while neither its folder nor its
// generation file has changed. Every write of a driver record appends a
// byte to the generation file after the change is on disk, so a size read
// before a reading that still matches proves that no writer of any process
// finished a change since: the records stand for the store without a
// single file being listed or read. The folder's identity guards against
// a store copied in whole (a world made from a template); a world whose
// store has never been written here has no generation file and is always
// read afresh.
struct StoreStamp {
  // Identity of the drivers folder, which changes when the store is replaced as a whole.
  FileIdentity folder;
  // Device, inode and size of the generation file: a new file changes the first two, and each bump
  // grows the size by one.
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
};

struct DriverStoreCache {
  // The spool root the list was read from; a list read under another root is never reused.
  std::string root;
  StoreStamp stamp;
  std::shared_ptr<const std::vector<DriverRecord>> drivers;
};

std::mutex g_driverStoreMutex;
DriverStoreCache g_driverStore;

std::string DriverGenerationPath() { return SpoolRoot() + "/drivers_generation"; }

// The stamp of the driver store now; false when there is no generation
// file (or no folder), when nothing may be reused.
bool StampOfDriverStore(StoreStamp* out) {
  struct stat generation;
  struct stat folder;
  if (stat(DriverGenerationPath().c_str(), &generation) != 0 || stat(DriversFolder().c_str(), &folder) != 0) {
    return false;
  }
  out->folder = IdentityOf(folder);
  out->device = generation.st_dev;
  out->inode = generation.st_ino;
  out->size = generation.st_size;
  return true;
}

bool SameStamp(const StoreStamp& a, const StoreStamp& b) {
  return SameIdentity(a.folder, b.folder) && a.device == b.device && a.inode == b.inode && a.size == b.size;
}

// Tells every process that the driver store changed; false when the
// generation file cannot be written.
bool BumpDriverGeneration() {
  // Append mode puts every bump at the file's end, even with several writers, so each one grows it
  // by exactly one byte; for example, size 41 becomes 42. A failed close also counts as failure.
  int fd = open(DriverGenerationPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = WriteAll(fd, "+");
  return close(fd) == 0 && written;
}

// Records that fail to parse, or whose id differs from their file name, are left out. Each file
// still goes through LoadCached, so unchanged records reuse their parsed copy.
std::shared_ptr<const std::vector<DriverRecord>> ReadDriverStore() {
  auto list = std::make_shared<std::vector<DriverRecord>>();
  for (uint32_t id : NumberedEntries(DriversFolder(), ".txt")) {
    std::shared_ptr<const DriverRecord> d;
    std::string path = DriversFolder() + "/" + std::to_string(id) + ".txt";
    if (LoadCached<DriverRecord>(path, 'R', ParseDriver, &d) == LoadResult::Ok && d->id == id) list->push_back(*d);
  }
  return list;
}

// Every readable driver record, ordered by number: the kept copy while the
// store's stamp is unchanged, else read afresh (and kept when the stamp
// taken before the reading still holds after it).
std::shared_ptr<const std::vector<DriverRecord>> DriverStore() {
  std::string root = SpoolRoot();
  StoreStamp before;
  // Without a stamp there is no generation file, and every call rereads the store.
  bool stamped = StampOfDriverStore(&before);
  if (stamped) {
    std::lock_guard<std::mutex> lock(g_driverStoreMutex);
    if (g_driverStore.drivers != nullptr && g_driverStore.root == root && SameStamp(g_driverStore.stamp, before)) {
      return g_driverStore.drivers;
    }
  }
  std::shared_ptr<const std::vector<DriverRecord>> drivers = ReadDriverStore();
  StoreStamp after;
  // The list is kept under the stamp taken before the reading. A writer that finished during the
  // reading changed the size, so that list is not kept.
  if (stamped && StampOfDriverStore(&after) && SameStamp(before, after)) {
    std::lock_guard<std::mutex> lock(g_driverStoreMutex);
    g_driverStore = DriverStoreCache{root, before, drivers};
  }
  return drivers;
}

}  // namespace

// Returns a copy, so callers may change it without touching the shared list.
std::vector<DriverRecord> LoadDrivers() { return *DriverStore(); }

// Matches name and environment ignoring case, and returns the first match in ascending number
// order.
bool FindDriver(std::u16string_view name, std::u16string_view environment, DriverRecord* out) {
  std::shared_ptr<const std::vector<DriverRecord>> drivers = DriverStore();
  for (const DriverRecord& d : *drivers) {
    if (SameName(d.name, name) && SameName(d.environment, environment)) {
      *out = d;
      return true;
    }
  }
  return false;
}

bool SaveDriver(const DriverRecord& d) {
  if (!MakeDir(SpoolRoot()) || !MakeDir(DriversFolder())) return false;
  bool saved = SaveCached(DriversFolder() + "/" + std::to_string(d.id) + ".txt", 'R', DriverText(d), d);
  // Bumped even after a failed write: the file may have been replaced.
  return BumpDriverGeneration() && saved;
}

// The generation is bumped even when the unlink fails, and the call succeeds only when both steps
// do.
bool RemoveDriver(uint32_t id) {
  std::string path = DriversFolder() + "/" + std::to_string(id) + ".txt";
  bool removed = unlink(path.c_str()) == 0;
  return BumpDriverGeneration() && removed;
}

// ---- Forms and jobs ---------------------------------------------------

std::vector<FormRecord> LoadForms(uint32_t id) {
  std::shared_ptr<const std::vector<FormRecord>> forms;
  // A missing file and a corrupt one both give an empty form list.
  if (LoadCached<std::vector<FormRecord>>(FormsPath(id), 'F', ParseForms, &forms) != LoadResult::Ok) return {};
  return *forms;
}

bool SaveForms(uint32_t id, const std::vector<FormRecord>& forms) {
  // Number 0 writes under the root's forms folder, which is created first. A printer's forms file
  // goes into its existing folder.
  if (id == 0 && (!MakeDir(SpoolRoot()) || !MakeDir(SpoolRoot() + "/forms"))) return false;
  return SaveCached(FormsPath(id), 'F', FormsText(forms), forms);
}

std::vector<JobRecord> LoadJobs(uint32_t id) {
  std::shared_ptr<const std::vector<JobRecord>> jobs;
  // A missing or corrupt jobs file reads as no jobs.
  if (LoadCached<std::vector<JobRecord>>(PrinterFolder(id) + "/jobs.txt", 'J', ParseJobs, &jobs) !=
      LoadResult::Ok) {
    return {};
  }
  return *jobs;
}

bool SaveJobs(uint32_t id, const std::vector<JobRecord>& jobs) {
  return SaveCached(PrinterFolder(id) + "/jobs.txt", 'J', JobsText(jobs), jobs);
}

// ---- Counters and journal ----------------------------------------------

uint32_t NextNumber(const char* counter) {
  // Reads the counters file, picks the next number and stores it plus one. For example, with
  // "printer=5" and printer folders 3 and 9, next becomes max(5, 10) = 10, the file gets
  // printer=11, and 10 is returned. A failed save returns 0, which is never handed out as a
  // number.
  std::string path = SpoolRoot() + "/counters.txt";
  Fields f;
  std::shared_ptr<const Fields> current;
  if (LoadCached<Fields>(path, 'C', ParseFields, &current) == LoadResult::Ok) f = *current;
  uint32_t next = 1;
  auto it = f.find(counter);
  // An absent counter starts at 1, and a malformed or zero one is reset to 1.
  if (it != f.end() && (!ParseU32(it->second, &next) || next == 0)) next = 1;
  // A counter file lost or reset must not hand out a number still in use.
  if (std::string_view(counter) == "printer") {
    for (uint32_t id : NumberedEntries(PrintersFolder(), "")) next = std::max(next, id + 1);
  } else if (std::string_view(counter) == "driver") {
    for (uint32_t id : NumberedEntries(DriversFolder(), ".txt")) next = std::max(next, id + 1);
  } else if (std::string_view(counter) == "job") {
    for (uint32_t printer : NumberedEntries(PrintersFolder(), "")) {
      for (const JobRecord& job : LoadJobs(printer)) next = std::max(next, job.id + 1);
    }
  }
  f[counter] = std::to_string(next + 1);
  std::string text;
  // The map is ordered, so keys are written in sorted order. Values are plain numbers and are
  // written raw.
  for (const auto& [k, v] : f) text += k + "=" + v + "\n";
  if (!MakeDir(SpoolRoot()) || !SaveCached(path, 'C', text, f)) return 0;
  return next;
}

bool AppendJournal(const JournalEntry& e) {
  // One line per entry with five tab-separated fields; texts are escaped so they cannot add tabs
  // or newlines.
  std::string line = EscapeText(e.printer) + "\t" + std::to_string(e.level) + "\t" + std::to_string(e.command) +
                     "\t" + std::to_string(e.action) + "\t" + EscapeText(e.guid) + "\n";
  std::string path = SpoolRoot() + "/journal.txt";
  // Append mode places every write at the current end of the file, so entries from several
  // processes are added rather than written over each other.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, line);
  close(fd);
  return ok;
}

std::vector<JournalEntry> LoadJournal() {
  std::vector<JournalEntry> list;
  int fd = open((SpoolRoot() + "/journal.txt").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return list;
  std::string text;
  bool read = ReadAll(fd, &text);
  close(fd);
  if (!read) return list;
  // Malformed lines are skipped rather than failing the journal, because the callback always
  // returns true. The journal is read fresh on every call, without the cache.
  ForEachLine(text, [&](std::string_view line) {
    std::vector<std::string_view> p = SplitTabs(line);
    JournalEntry e;
    if (p.size() == 5 && UnescapeText(p[0], &e.printer) && ParseU32(p[1], &e.level) &&
        ParseU32(p[2], &e.command) && ParseU32(p[3], &e.action) && UnescapeText(p[4], &e.guid)) {
      list.push_back(std::move(e));
    }
    return true;
  });
  return list;
}

bool ClearJournal() {
  std::string path = SpoolRoot() + "/journal.txt";
  // A journal that is already gone counts as cleared.
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

// ---- Escaping ---------------------------------------------------------

std::string EscapeText(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    // Control characters, '%', '|' and DEL become '%' plus two hex digits; a tab gives "%09" and
    // '%' gives "%25". All of these are below 0x80, so two digits always suffice.
    if (NeedsEscape(c)) {
      out += '%';
      out += kHex[(c >> 4) & 15];
      out += kHex[c & 15];
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00), &out);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out += "%u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
    } else {
      AppendUtf8(c, &out);
    }
  }
  return out;
}

bool UnescapeText(std::string_view s, std::u16string* out) {
  out->clear();
  // A text never has more units than its escaped form has bytes.
  out->reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == '%') {
      // "%u" must be followed by exactly four hex digits. Any 16-bit value is accepted, which lets
      // the lone surrogates EscapeText wrote come back.
      if (i + 1 < s.size() && s[i + 1] == 'u') {
        if (i + 6 > s.size()) return false;
        int v = 0;
        for (size_t k = 2; k < 6; ++k) {
          int h = HexValue(s[i + k]);
          if (h < 0) return false;
          v = v * 16 + h;
        }
        out->push_back(static_cast<char16_t>(v));
        i += 6;
        continue;
      }
      // "%XX" needs two hex digits after the '%' and yields one unit from 0 to 255. A truncated
      // escape fails the whole text.
      if (i + 3 > s.size()) return false;
      int hi = HexValue(s[i + 1]);
      int lo = HexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out->push_back(static_cast<char16_t>(hi * 16 + lo));
      i += 3;
      continue;
    }
    uint32_t cp;
    size_t len;
    // The lead byte gives the sequence length and its payload bits. A byte that cannot start a
    // sequence, such as a stray continuation byte, fails the text.
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      len = 4;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    // Every following byte must be a continuation byte (10xxxxxx). Each one adds six bits to the
    // code point.
    for (size_t k = 1; k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cb & 0x3F);
    }
    // Code points above the BMP become a surrogate pair. For example, 0x1F600 - 0x10000 = 0xF600
    // gives a high unit of 0xD800 + 0x3D = 0xD83D and a low unit of 0xDC00 + 0x200 = 0xDE00.
    // Values past 0x10FFFF fail.
    if (cp >= 0x10000) {
      if (cp > 0x10FFFF) return false;
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return true;
}

}  // namespace standin::spool
