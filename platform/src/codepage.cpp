// Code pages: the machine's ANSI and OEM code pages, lead bytes, the
// conversions between 8-bit text and UTF-16, and charset information.
//
// The tables of every code page other than UTF-8 are constant data made at
// build time from the host's converter (codepage_tables.h); the
// conversions only read them, so a process pays nothing for a code page
// it does not convert.
#include "codepage.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

#include "codepage_tables.h"
#include "win/kernel.h"
#include "win/strings.h"
#include "world.h"

namespace {

// This marker in the tables means that a byte or a pair maps to no character.
constexpr char16_t kUndefined = standin::kUndefinedUnit;
constexpr unsigned char kDefaultByte = '?';

enum class Kind { SingleByte, DoubleByte, Utf8 };

// A code page as the conversions see it: its kind and its constant tables
// (none for UTF-8).
struct Table {
  uint32_t number = 0;
  Kind kind = Kind::SingleByte;
  // lead is indexed by byte and marks the lead bytes of a double-byte page; single gives the unit
  // of each byte that stands alone. Both are null for UTF-8, so each reader checks kind first.
  const uint8_t* lead = nullptr;
  const char16_t* single = nullptr;
  // data holds the pair and encode lookups that CodePagePair and CodePageEncode read.
  const standin::CodePageTables* data = nullptr;
  char16_t defaultUnit = u'?';
};

bool IsTrailByte(const Table& t, unsigned char b) {
  // Code page 932 takes trail bytes 0x40–0x7E and 0x80–0xFC; the other double-byte pages take
  // 0x40–0xFE except 0x7F. A rejected trail leaves the lead byte invalid on its own.
  if (t.number == 932) return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

const Table* Utf8Table() {
  // Built once, on first use; U+FFFD serves as the default unit for invalid UTF-8.
  static const Table table = [] {
    Table t;
    t.number = CP_UTF8;
    t.kind = Kind::Utf8;
    t.defaultUnit = 0xFFFD;
    return t;
  }();
  return &table;
}

// The tables of a code page (after CP_ACP and friends are resolved); null
// when the code page is not supported.
const Table* FindTable(uint32_t number) {
  if (number == CP_UTF8) return Utf8Table();
  // Built once from the generated array and never changed afterwards, so pointers into the vector
  // stay valid for the cache below.
  static const std::vector<Table> tables = [] {
    std::vector<Table> all;
    for (size_t i = 0; i < standin::kCodePageTableCount; ++i) {
      const standin::CodePageTables& data = standin::kCodePageTables[i];
      Table t;
      t.number = data.number;
      t.kind = data.doubleByte ? Kind::DoubleByte : Kind::SingleByte;
      t.lead = data.lead;
      t.single = data.single;
      t.data = &data;
      t.defaultUnit = data.defaultUnit;
      all.push_back(t);
    }
    return all;
  }();
  // Nearly every call asks for the code page the last one asked for (the
  // ANSI one, line by line of a file): that table is tried first.
  static std::atomic<const Table*> recent{nullptr};
  // Relaxed ordering is enough because the tables are constant after construction; losing a race
  // only costs a linear search.
  const Table* last = recent.load(std::memory_order_relaxed);
  if (last != nullptr && last->number == number) return last;
  for (const Table& t : tables) {
    if (t.number == number) {
      recent.store(&t, std::memory_order_relaxed);
      return &t;
    }
  }
  return nullptr;
}

// The tables of the ANSI code page; 1252 when the profile names a code
// page this machine cannot convert.
const Table* AnsiTable() {
  // Can still be null when 1252 is not among the generated tables, and callers check for that.
  const Table* t = FindTable(GetACP());
  return t != nullptr ? t : FindTable(1252);
}

size_t DecodeUtf8(const unsigned char* s, size_t n, char16_t* u, int* nu, bool* bad) {
  unsigned b = s[0];
  // ASCII goes straight through as one unit.
  if (b < 0x80) {
    u[0] = static_cast<char16_t>(b);
    return 1;
  }
  int need = 0;
  uint32_t cp = 0;
  unsigned lo = 0x80;
  unsigned hi = 0xBF;
  // The first byte sets how many continuation bytes follow. C0, C1, F5–FF and a bare continuation
  // byte are invalid at once and use up one byte.
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    cp = b & 0x0F;
    // E0 needs a second byte of A0 or more, which rules out overlong forms.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    cp = b & 0x07;
    // F0 needs a second byte of 90 or more (no overlong forms), and F4 allows at most 8F, so
    // nothing above U+10FFFF gets through.
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    *bad = true;
    u[0] = 0xFFFD;
    return 1;
  }
  // An ill-formed sequence gives one U+FFFD for its longest valid start.
  size_t i = 1;
  for (int k = 0; k < need; ++k, ++i) {
    // Example: E2 82 41 stops at 41 and returns 2 bytes as one U+FFFD; the 41 is decoded by the
    // next step.
    if (i >= n || s[i] < lo || s[i] > hi) {
      *bad = true;
      u[0] = 0xFFFD;
      return i;
    }
    cp = (cp << 6) | (s[i] & 0x3F);
    // Only the first continuation byte has a narrowed range; the rest take 80–BF.
    lo = 0x80;
    hi = 0xBF;
  }
  // A code point above U+FFFF becomes a surrogate pair. F0 9F 98 80 gives 0x1F600; less 0x10000
  // that is 0xF600, so the units are D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
  if (cp >= 0x10000) {
    cp -= 0x10000;
    u[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    u[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    *nu = 2;
  } else {
    u[0] = static_cast<char16_t>(cp);
  }
  return i;
}

// Decodes the character that starts s[0..n), n >= 1: stores one or two
// units in u and their count in *nu, returns the bytes used. *bad tells an
// invalid sequence (already replaced by the default character). Never
// reads past s[n - 1].
size_t DecodeStep(const Table& t, const unsigned char* s, size_t n, char16_t* u, int* nu, bool* bad) {
  *bad = false;
  *nu = 1;
  if (t.kind == Kind::Utf8) return DecodeUtf8(s, n, u, nu, bad);
  // A byte that is not a lead byte is one character, looked up in the single table.
  if (!t.lead[s[0]]) {
    u[0] = t.single[s[0]];
    if (u[0] == kUndefined) {
      u[0] = t.defaultUnit;
      *bad = true;
    }
    return 1;
  }
  // A lead byte at the end of the input, or before a bad trail, gives the default unit and uses up
  // only itself, so the next byte is decoded afresh.
  if (n < 2 || !IsTrailByte(t, s[1])) {
    u[0] = t.defaultUnit;
    *bad = true;
    return 1;
  }
  // The pair is looked up as one 16-bit code with the lead byte high.
  u[0] = standin::CodePagePair(*t.data, static_cast<uint16_t>((s[0] << 8) | s[1]));
  if (u[0] == kUndefined) {
    u[0] = t.defaultUnit;
    *bad = true;
  }
  return 2;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// By default best-fit substitutes are allowed and '?' is the one-byte default character;
// WideCharToMultiByte overrides both from its arguments.
struct EncodeOptions {
  bool noBestFit = false;
  unsigned char defaultBytes[2] = {kDefaultByte, 0};
  int defaultLength = 1;
};

// Whether the code decodes back to the unit (no best-fit substitute).
bool RoundTrips(const Table& t, uint16_t code, char16_t u) {
  // Codes below 0x100 are single bytes and the rest are lead-and-trail pairs, the same split that
  // EncodeStep writes.
  if (code < 0x100) return t.single[code] == u;
  return standin::CodePagePair(*t.data, code) == u;
}

// Encodes the character that starts s[0..n), n >= 1: stores up to four
// bytes in b and their count in *nb, returns the units used. *replaced
// tells that the default character (or U+FFFD in UTF-8) stood in.
size_t EncodeStep(const Table& t, const char16_t* s, size_t n, const EncodeOptions& o, unsigned char* b, int* nb,
                  bool* replaced) {
  *replaced = false;
  char16_t u = s[0];
  // A high surrogate followed by a low one is one character and uses two units; any other
  // surrogate stands alone.
  bool pair = IsHighSurrogate(u) && n >= 2 && IsLowSurrogate(s[1]);
  if (t.kind == Kind::Utf8) {
    uint32_t cp = u;
    if (pair) {
      cp = 0x10000 + ((u - 0xD800u) << 10) + (s[1] - 0xDC00u);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      cp = 0xFFFD;
      *replaced = true;
    }
    if (cp < 0x80) {
      b[0] = static_cast<unsigned char>(cp);
      *nb = 1;
    } else if (cp < 0x800) {
      b[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
      b[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      *nb = 2;
    } else if (cp < 0x10000) {
      b[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
      b[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      b[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      *nb = 3;
    } else {
      b[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
      b[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
      b[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      b[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      *nb = 4;
    }
    return pair ? 2 : 1;
  }
  // CodePageEncode answers 0 when there is no mapping, so 0 counts as mapped only for U+0000
  // itself, and surrogates never map on these pages. With WC_NO_BEST_FIT_CHARS, a code that
  // decodes back to a different unit is refused as well.
  uint16_t code = (u >= 0xD800 && u <= 0xDFFF) ? 0 : standin::CodePageEncode(*t.data, u);
  bool mapped = code != 0 || u == 0;
  if (mapped && o.noBestFit && !RoundTrips(t, code, u)) mapped = false;
  if (!mapped) {
    *replaced = true;
    b[0] = o.defaultBytes[0];
    b[1] = o.defaultBytes[1];
    *nb = o.defaultLength;
    // An unmapped surrogate pair gives one default character for both of its units.
    return pair ? 2 : 1;
  }
  if (code < 0x100) {
    b[0] = static_cast<unsigned char>(code);
    *nb = 1;
  } else {
    // The lead byte goes first, then the trail.
    b[0] = static_cast<unsigned char>(code >> 8);
    b[1] = static_cast<unsigned char>(code & 0xFF);
    *nb = 2;
  }
  return 1;
}

bool AreDecodeFlagsValid(const Table& t, DWORD flags) {
  // UTF-8 allows only MB_ERR_INVALID_CHARS. Table pages accept the other flags, but only
  // MB_ERR_INVALID_CHARS changes the conversion, and MB_PRECOMPOSED together with MB_COMPOSITE is
  // refused.
  if (t.kind == Kind::Utf8) return (flags & ~MB_ERR_INVALID_CHARS) == 0;
  if ((flags & ~(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) != 0) return false;
  return (flags & (MB_PRECOMPOSED | MB_COMPOSITE)) != (MB_PRECOMPOSED | MB_COMPOSITE);
}

bool AreEncodeFlagsValid(const Table& t, DWORD flags) {
  // UTF-8 allows only WC_ERR_INVALID_CHARS. Of the flags accepted for table pages, only
  // WC_NO_BEST_FIT_CHARS and WC_ERR_INVALID_CHARS are read by WideCharToMultiByte.
  if (t.kind == Kind::Utf8) return (flags & ~WC_ERR_INVALID_CHARS) == 0;
  return (flags & ~(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS)) == 0;
}

size_t Length8(const char* s) { return std::strlen(s); }

size_t Length16(const char16_t* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// 0 is the failure result of the conversion calls; the reason goes into the last error.
int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

uint32_t OemFor(uint32_t acp) {
  // Each pair maps an ANSI code page to its OEM code page; any ANSI page not listed gives 437.
  static const uint32_t kPairs[][2] = {{1250, 852}, {1251, 866}, {1252, 437}, {1253, 737}, {1254, 857},
                                       {1255, 862}, {1256, 720}, {1257, 775}, {1258, 1258}, {874, 874},
                                       {932, 932},  {936, 936},  {949, 949},  {950, 950}};
  for (const auto& p : kPairs) {
    if (p[0] == acp) return p[1];
  }
  return 437;
}

struct CharsetRow {
  UINT charset;
  UINT codePage;
  DWORD csb;
};

// In the order of the signature bits, so that a signature with several
// bits finds its lowest one first.
const CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, FS_LATIN1},        {EASTEUROPE_CHARSET, 1250, FS_LATIN2},
    {RUSSIAN_CHARSET, 1251, FS_CYRILLIC},   {GREEK_CHARSET, 1253, FS_GREEK},
    {TURKISH_CHARSET, 1254, FS_TURKISH},    {HEBREW_CHARSET, 1255, FS_HEBREW},
    {ARABIC_CHARSET, 1256, FS_ARABIC},      {BALTIC_CHARSET, 1257, FS_BALTIC},
    {VIETNAMESE_CHARSET, 1258, FS_VIETNAMESE}, {THAI_CHARSET, 874, FS_THAI},
    {SHIFTJIS_CHARSET, 932, FS_JISJAPAN},   {GB2312_CHARSET, 936, FS_CHINESESIMP},
    {HANGEUL_CHARSET, 949, FS_WANSUNG},     {CHINESEBIG5_CHARSET, 950, FS_CHINESETRAD},
    {JOHAB_CHARSET, 1361, FS_JOHAB},        {SYMBOL_CHARSET, CP_SYMBOL, FS_SYMBOL},
};

}  // namespace

namespace standin {

const CodePageTables* FindCodePageTables(uint32_t number) {
  // A linear search of the generated array. UTF-8 has no entry in it, so it answers null.
  for (size_t i = 0; i < kCodePageTableCount; ++i) {
    if (kCodePageTables[i].number == number) return &kCodePageTables[i];
  }
  return nullptr;
}

uint32_t ResolveCodePage(uint32_t codePage) {
  // CP_THREAD_ACP is treated as the machine's ANSI code page.
  if (codePage == CP_ACP || codePage == CP_THREAD_ACP) return GetACP();
  if (codePage == CP_OEMCP) return GetOEMCP();
  return codePage;
}

bool IsCodePageSupported(uint32_t codePage) { return FindTable(ResolveCodePage(codePage)) != nullptr; }

std::u16string DecodeText(std::string_view text, uint32_t codePage) {
  const Table* t = FindTable(ResolveCodePage(codePage));
  std::u16string out;
  // An unsupported code page gives empty text.
  if (t == nullptr) return out;
  // No character gives more units than it has bytes (a 4-byte UTF-8
  // sequence gives two), so the units are written in place and the text
  // cut to what was written. A byte that is a character of its own in the
  // table (in UTF-8 an ASCII byte) is taken without a step.
  out.resize(text.size());
  char16_t* u = out.data();
  size_t written = 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  bool utf8 = t->kind == Kind::Utf8;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = s[i];
    if (utf8 ? b < 0x80 : !t->lead[b] && t->single[b] != kUndefined) {
      u[written++] = utf8 ? static_cast<char16_t>(b) : t->single[b];
      ++i;
      continue;
    }
    int nu = 0;
    bool bad = false;
    // Invalid input becomes the default unit without any report, so DecodeText never fails on bad
    // bytes.
    i += DecodeStep(*t, s + i, text.size() - i, u + written, &nu, &bad);
    written += static_cast<size_t>(nu);
  }
  // Cuts the string to the units written; for example, the 4 bytes F0 9F 98 80 leave 2 units.
  out.resize(written);
  return out;
}

std::string EncodeText(std::u16string_view text, uint32_t codePage) {
  const Table* t = FindTable(ResolveCodePage(codePage));
  std::string out;
  if (t == nullptr) return out;
  // The reservation is exact for single-byte pages; longer output grows the string as needed.
  out.reserve(text.size());
  // Default options: best-fit substitutes are allowed and '?' replaces unmappable characters.
  EncodeOptions options;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b[4];
    int nb = 0;
    bool replaced = false;
    i += EncodeStep(*t, text.data() + i, text.size() - i, options, b, &nb, &replaced);
    out.append(reinterpret_cast<const char*>(b), static_cast<size_t>(nb));
  }
  return out;
}

}  // namespace standin

// The ANSI code page comes from the profile.
UINT WINAPI GetACP() { return standin::ProfileAcp(); }

UINT WINAPI GetOEMCP() {
  // The profile key oemcp wins when it is in 1..65535. Otherwise the OEM page is paired with the
  // ANSI one, so 1251 gives 866.
  int64_t oem = standin::ProfileInt("oemcp", 0);
  if (oem > 0 && oem <= 65535) return static_cast<UINT>(oem);
  return OemFor(GetACP());
}

BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  const Table* t = FindTable(standin::ResolveCodePage(CodePage));
  if (t == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // kind is checked before lead is indexed, because UTF-8 has no lead table; single-byte pages
  // answer FALSE.
  return t->kind == Kind::DoubleByte && t->lead[TestChar] ? TRUE : FALSE;
}

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) {
  const Table* t = AnsiTable();
  // The null check and the kind check both come before lead is indexed.
  return t != nullptr && t->kind == Kind::DoubleByte && t->lead[TestChar] ? TRUE : FALSE;
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
  // A zero length, a length below -1, a negative output size, a null output with room, or input
  // and output at one address fails with ERROR_INVALID_PARAMETER.
  if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && lpWideCharStr == nullptr) ||
      static_cast<const void*>(lpWideCharStr) == static_cast<const void*>(lpMultiByteStr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const Table* t = FindTable(standin::ResolveCodePage(CodePage));
  if (t == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!AreDecodeFlagsValid(*t, dwFlags)) return Fail(ERROR_INVALID_FLAGS);
  // With -1 the terminating NUL is converted and counted as well, so "AB" gives 3 units.
  size_t n = cbMultiByte == -1 ? Length8(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
  // cchWideChar 0 is a size query: room is 0, nothing is written, and the count needed is
  // returned.
  size_t room = static_cast<size_t>(cchWideChar);
  size_t count = 0;
  size_t i = 0;
  while (i < n) {
    char16_t u[2];
    int nu = 0;
    bool bad = false;
    i += DecodeStep(*t, s + i, n - i, u, &nu, &bad);
    // In strict mode the first invalid sequence fails the whole call, and units before it may
    // already be in the buffer.
    if (bad && strict) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    for (int k = 0; k < nu; ++k, ++count) {
      // Units past room are counted but not stored, so the full length is known even when the
      // buffer is short.
      if (count < room) lpWideCharStr[count] = u[k];
    }
  }
  if (count > INT_MAX) return Fail(ERROR_ARITHMETIC_OVERFLOW);
  // When the buffer is short it keeps the units that fit, but the call still fails.
  if (room != 0 && count > room) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(count);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
  if (lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && lpMultiByteStr == nullptr) ||
      static_cast<const void*>(lpWideCharStr) == static_cast<const void*>(lpMultiByteStr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const Table* t = FindTable(standin::ResolveCodePage(CodePage));
  if (t == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // UTF-8 has no default character, so passing either default argument fails.
  if (t->kind == Kind::Utf8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!AreEncodeFlagsValid(*t, dwFlags)) return Fail(ERROR_INVALID_FLAGS);
  EncodeOptions options;
  options.noBestFit = (dwFlags & WC_NO_BEST_FIT_CHARS) != 0;
  if (lpDefaultChar != nullptr) {
    unsigned char d0 = static_cast<unsigned char>(lpDefaultChar[0]);
    // The second byte is read only when the first is not NUL, so an empty default string is not
    // read past its terminator.
    unsigned char d1 = static_cast<unsigned char>(d0 != 0 ? lpDefaultChar[1] : 0);
    options.defaultBytes[0] = d0;
    options.defaultLength = 1;
    // A two-byte default is kept only on a double-byte page whose first byte is a lead byte;
    // otherwise only the first byte is used.
    if (t->kind == Kind::DoubleByte && t->lead[d0] && d1 != 0) {
      options.defaultBytes[1] = d1;
      options.defaultLength = 2;
    }
  }
  bool strict = (dwFlags & WC_ERR_INVALID_CHARS) != 0;
  size_t n = cchWideChar == -1 ? Length16(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
  size_t room = static_cast<size_t>(cbMultiByte);
  size_t count = 0;
  size_t i = 0;
  bool usedDefault = false;
  while (i < n) {
    unsigned char b[4];
    int nb = 0;
    bool replaced = false;
    i += EncodeStep(*t, lpWideCharStr + i, n - i, options, b, &nb, &replaced);
    if (replaced && strict) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    usedDefault = usedDefault || replaced;
    // A character is written whole or not at all.
    if (count + static_cast<size_t>(nb) <= room) std::memcpy(lpMultiByteStr + count, b, static_cast<size_t>(nb));
    // count grows even when nothing is written, so once one character fails to fit, no later one
    // is written and the output stays a prefix.
    count += static_cast<size_t>(nb);
  }
  // Set before the size checks, so it is filled in even when the call fails for a short buffer; a
  // strict failure returns before this line.
  if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  if (count > INT_MAX) return Fail(ERROR_ARITHMETIC_OVERFLOW);
  if (room != 0 && count > room) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(count);
}

NTSTATUS WINAPI RtlMultiByteToUnicodeN(PWCH UnicodeString, ULONG MaxBytesInUnicodeString,
                                       PULONG BytesInUnicodeString, PCCH MultiByteString,
                                       ULONG BytesInMultiByteString) {
  if ((UnicodeString == nullptr && MaxBytesInUnicodeString > 0) ||
      (MultiByteString == nullptr && BytesInMultiByteString > 0)) {
    return STATUS_INVALID_PARAMETER;
  }
  // Always converts from the ANSI code page.
  const Table* t = AnsiTable();
  if (t == nullptr) return STATUS_INVALID_PARAMETER;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(MultiByteString);
  // The room is given in bytes and an odd last byte is unused; 5 bytes leave room for 2 units.
  size_t room = MaxBytesInUnicodeString / 2;
  size_t count = 0;
  size_t i = 0;
  while (i < BytesInMultiByteString) {
    char16_t u[2];
    int nu = 0;
    bool bad = false;
    size_t used = DecodeStep(*t, s + i, BytesInMultiByteString - i, u, &nu, &bad);
    // Stops at the first character that does not fit, so a surrogate pair is never split. A
    // truncated result still returns STATUS_SUCCESS along with the bytes written.
    if (count + static_cast<size_t>(nu) > room) break;
    for (int k = 0; k < nu; ++k) UnicodeString[count++] = u[k];
    i += used;
  }
  if (BytesInUnicodeString != nullptr) *BytesInUnicodeString = static_cast<ULONG>(count * 2);
  return STATUS_SUCCESS;
}

NTSTATUS WINAPI RtlUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                       PULONG BytesInMultiByteString, PCWCH UnicodeString,
                                       ULONG BytesInUnicodeString) {
  if ((MultiByteString == nullptr && MaxBytesInMultiByteString > 0) ||
      (UnicodeString == nullptr && BytesInUnicodeString > 1)) {
    return STATUS_INVALID_PARAMETER;
  }
  const Table* t = AnsiTable();
  if (t == nullptr) return STATUS_INVALID_PARAMETER;
  EncodeOptions options;
  // An odd trailing byte of the source is ignored.
  size_t n = BytesInUnicodeString / 2;
  size_t count = 0;
  size_t i = 0;
  while (i < n) {
    unsigned char b[4];
    int nb = 0;
    bool replaced = false;
    size_t used = EncodeStep(*t, UnicodeString + i, n - i, options, b, &nb, &replaced);
    // As in the decoding direction, output stops before the first character that does not fit, and
    // success is still returned.
    if (count + static_cast<size_t>(nb) > MaxBytesInMultiByteString) break;
    std::memcpy(MultiByteString + count, b, static_cast<size_t>(nb));
    count += static_cast<size_t>(nb);
    i += used;
  }
  if (BytesInMultiByteString != nullptr) *BytesInMultiByteString = static_cast<ULONG>(count);
  return STATUS_SUCCESS;
}

VOID WINAPI EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage) {
  if (OemCodePage != nullptr) *OemCodePage = static_cast<USHORT>(GetOEMCP());
  if (AnsiCodePage != nullptr) *AnsiCodePage = static_cast<USHORT>(GetACP());
}

VOID WINAPI EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                   PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                   ULONG BytesInMultiByteString) {
  // Starts at 0 so that a rejected call reports nothing written; the status itself is dropped.
  ULONG written = 0;
  RtlMultiByteToUnicodeN(UnicodeString, MaxBytesInUnicodeString, &written, MultiByteString,
                         BytesInMultiByteString);
  if (BytesInUnicodeString != nullptr) *BytesInUnicodeString = written;
}

VOID WINAPI EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                   PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                   ULONG BytesInUnicodeString) {
  // Starts at 0 so that a rejected call reports nothing written; the status itself is dropped.
  ULONG written = 0;
  RtlUnicodeToMultiByteN(MultiByteString, MaxBytesInMultiByteString, &written, UnicodeString,
                         BytesInUnicodeString);
  if (BytesInMultiByteString != nullptr) *BytesInMultiByteString = written;
}

BOOL WINAPI TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags) {
  if (lpCs == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The charset and code-page forms carry the value itself in the pointer.
  uintptr_t value = reinterpret_cast<uintptr_t>(lpSrc);
  for (const CharsetRow& row : kCharsets) {
    bool match = false;
    // TCI_SRCCHARSET and TCI_SRCCODEPAGE compare the pointer's value. TCI_SRCFONTSIG reads the
    // first signature DWORD and takes the first row in table order, so FS_LATIN2 with FS_CYRILLIC
    // gives EASTEUROPE_CHARSET and 1250.
    if (dwFlags == TCI_SRCCHARSET) match = value == row.charset;
    if (dwFlags == TCI_SRCCODEPAGE) match = value == row.codePage;
    if (dwFlags == TCI_SRCFONTSIG) match = lpSrc != nullptr && (lpSrc[0] & row.csb) != 0;
    if (!match) continue;
    // The whole CHARSETINFO is cleared before its fields are filled.
    std::memset(lpCs, 0, sizeof(*lpCs));
    lpCs->ciCharset = row.charset;
    lpCs->ciACP = row.codePage;
    lpCs->fs.fsCsb[0] = row.csb;
    return TRUE;
  }
  // No match, including an unknown dwFlags, returns FALSE without setting the last error.
  return FALSE;
}
