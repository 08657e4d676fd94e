// UTF-16 and 8-bit string helpers: lengths, copies, comparisons, case
// mapping, decimal parsing and Windows-style formatting. WCHAR is char16_t,
// so none of the C library's wchar_t functions can serve here.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "codepage.h"
#include "unicode.h"
#include "win/kernel.h"
#include "win/strings.h"

namespace {

size_t Length16(const char16_t* s) { return standin::Length16(s); }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Rank of a character's kind in a word-sort-like order: blanks and
// symbols, then digits, then letters, then everything else.
int SortClass(char16_t c) {
  if (c < 0x80) {
    if (c >= u'0' && c <= u'9') return 1;
    return IsAsciiLetter(c) ? 2 : 0;
  }
  // The code units 0x80 to 0xBF, and 0xD7 and 0xF7 (the multiplication and division signs), rank
  // with blanks and symbols.
  if (c < 0xC0) return 0;
  if (c == 0xD7 || c == 0xF7) return 0;
  // Latin up to Latin Extended-B, the Greek and Cyrillic blocks and the full-width Latin range
  // rank as letters; the full-width range includes the few symbols between its Z and a. Any other
  // unit, such as 0x4E00, ranks 3.
  if (c <= 0x24F || (c >= 0x370 && c <= 0x52F) || (c >= 0xFF21 && c <= 0xFF5A)) return 2;
  return 3;
}

// Case-insensitive order first; when that finds the texts equal and
// caseSensitive is set, the first case difference decides (lower first).
int CompareWords(const char16_t* a, const char16_t* b, bool caseSensitive) {
  // A null string sorts before any non-null one, and two nulls are equal.
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  int caseOrder = 0;
  size_t i = 0;
  for (;; ++i) {
    char16_t ca = a[i];
    char16_t cb = b[i];
    // Reaching the end of only one string makes the shorter one sort first: "ab" against "abc"
    // stops at index 2 with ca == 0 and gives -1.
    if (ca == 0 || cb == 0) {
      if (ca != cb) return ca == 0 ? -1 : 1;
      break;
    }
    char16_t ua = standin::FoldUpper(ca);
    char16_t ub = standin::FoldUpper(cb);
    // The first difference after folding decides, by class before code unit, so "_" (0x5F, class
    // 0) sorts before "A" (0x41, class 2) even though its code unit is higher.
    if (ua != ub) {
      int ka = SortClass(ua);
      int kb = SortClass(ub);
      if (ka != kb) return ka < kb ? -1 : 1;
      return ua < ub ? -1 : 1;
    }
    // Only the first case difference is kept. A unit that changes when folded to upper case is the
    // lower-case one, so "abc" against "Abc" records -1.
    if (caseOrder == 0 && ca != cb) caseOrder = (ca != ua) ? -1 : 1;  // the lower-case one sorts first
  }
  return caseSensitive ? caseOrder : 0;
}

// Parses a decimal number as the C runtime does, clamped to [lo, hi].
int64_t ParseDecimal(const char16_t* s, int64_t lo, int64_t hi) {
  // A null string gives 0 without any clamping.
  if (s == nullptr) return 0;
  while (*s == u' ' || (*s >= u'\t' && *s <= u'\r')) ++s;
  bool negative = false;
  if (*s == u'+' || *s == u'-') {
    negative = *s == u'-';
    ++s;
  }
  int64_t value = 0;
  for (; *s >= u'0' && *s <= u'9'; ++s) {
    // Digits stop adding once value passes hi, yet are still consumed; with hi at INT32_MAX, value
    // stays below about 2.2e10, so int64 never overflows. "-99999999999" stops at 9999999999, is
    // negated and is clamped to lo.
    if (value <= hi) value = value * 10 + (*s - u'0');  // saturates well before overflow
  }
  if (negative) value = -value;
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

// ---- Formatting.

// Windows limits these functions to 1024 characters with the terminator.
constexpr size_t kFormatLimit = 1024;

// Bounded writer: characters past limit are dropped silently, and length counts only those
// written, so out[length] always has room for the terminator.
template <typename Ch>
struct Sink {
  Ch* out;
  size_t limit;  // characters that may be written, terminator excluded
  size_t length = 0;

  void Put(Ch c) {
    if (length < limit) out[length++] = c;
  }
  void Repeat(Ch c, size_t n) {
    for (size_t k = 0; k < n; ++k) Put(c);
  }
};

// Flags, width, precision and size prefix of one conversion, filled in as FormatText reads them;
// kWide64 comes from the I64 prefix.
struct Conversion {
  bool left = false;
  bool zero = false;
  bool alternate = false;
  size_t width = 0;
  bool hasPrecision = false;
  size_t precision = 0;
  enum { kDefault, kShort, kLong, kWide64 } size = kDefault;
};

// Text of the destination kind for a string argument: wide text given to
// an 8-bit form, or 8-bit text given to a wide form, is converted with the
// ANSI code page.
std::u16string AsDest(const char* s, char16_t*) { return standin::DecodeText(s, CP_ACP); }
// The unused second parameter only picks the overload by destination character type; text that is
// already the destination's kind is copied as is.
std::u16string AsDest(const char16_t* s, char16_t*) { return std::u16string(s); }
std::string AsDest(const char* s, char*) { return std::string(s); }
std::string AsDest(const char16_t* s, char*) { return standin::EncodeText(s, CP_ACP); }

template <typename Ch, typename Text>
void PutText(Sink<Ch>* sink, const Conversion& conv, const Text& text) {
  size_t n = text.size();
  if (conv.hasPrecision && conv.precision < n) n = conv.precision;
  size_t pad = conv.width > n ? conv.width - n : 0;
  if (!conv.left) sink->Repeat(conv.zero ? Ch('0') : Ch(' '), pad);
  for (size_t k = 0; k < n; ++k) sink->Put(static_cast<Ch>(text[k]));
  if (conv.left) sink->Repeat(Ch(' '), pad);
}

template <typename Ch, typename Src>
void PutString(Sink<Ch>* sink, const Conversion& conv, const Src* s) {
  // A null argument prints as 8-bit "(null)"; PutText widens each byte to Ch, so this also works
  // for wide destinations.
  static const char kNull[] = "(null)";
  if (s == nullptr) {
    PutText(sink, conv, std::string(kNull));
    return;
  }
  PutText(sink, conv, AsDest(s, static_cast<Ch*>(nullptr)));
}

template <typename Ch>
void PutNumber(Sink<Ch>* sink, const Conversion& conv, uint64_t magnitude, bool negative, unsigned base, bool upper,
               const char* prefix) {
  // Digits are stored least significant first and put out in reverse; 32 slots are more than the
  // 20 decimal or 16 hex digits a 64-bit value needs.
  char digits[32];
  size_t n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits[n++] = set[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  size_t minDigits = conv.hasPrecision ? conv.precision : 1;
  size_t zeros = minDigits > n ? minDigits - n : 0;
  size_t prefixLength = std::strlen(prefix) + (negative ? 1 : 0);
  size_t body = prefixLength + zeros + n;
  // The 0 flag fills the width with zeros only when neither '-' nor a precision is given; the
  // zeros go after the sign and prefix. "%#06x" of 0x1F gives body 4, adds 2 zeros and prints
  // "0x001f"; "%.3d" of 7 prints "007".
  if (conv.zero && !conv.left && !conv.hasPrecision && conv.width > body) {
    zeros += conv.width - body;
    body = conv.width;
  }
  size_t pad = conv.width > body ? conv.width - body : 0;
  if (!conv.left) sink->Repeat(Ch(' '), pad);
  if (negative) sink->Put(Ch('-'));
  for (const char* p = prefix; *p != 0; ++p) sink->Put(Ch(*p));
  sink->Repeat(Ch('0'), zeros);
  while (n > 0) sink->Put(Ch(digits[--n]));
  if (conv.left) sink->Repeat(Ch(' '), pad);
}

template <typename Ch>
size_t ReadCount(const Ch** p) {
  size_t v = 0;
  while (**p >= Ch('0') && **p <= Ch('9')) {
    // Once the count reaches kFormatLimit it stops growing, so a very long digit run cannot
    // overflow, but the digits are still skipped.
    if (v < kFormatLimit) v = v * 10 + static_cast<size_t>(**p - Ch('0'));  // wider than any output anyway
    ++*p;
  }
  return v;
}

// The formatting engine shared by the W and A forms. 'wide' tells which
// kind of text %s takes (the destination's own); %S takes the other.
// Returns the count written; the output is always terminated.
template <typename Ch>
int FormatText(Ch* out, size_t capacity, const Ch* fmt, va_list ap) {
  // A null buffer or zero capacity writes nothing and returns 0; one slot of capacity is held back
  // for the terminator.
  if (out == nullptr || capacity == 0) return 0;
  Sink<Ch> sink{out, capacity - 1};
  constexpr bool kWideDest = sizeof(Ch) == 2;
  const Ch* p = fmt;
  // A null format yields an empty, terminated result.
  while (p != nullptr && *p != 0) {
    if (*p != Ch('%')) {
      sink.Put(*p++);
      continue;
    }
    ++p;
    Conversion conv;
    // Flags may come in any order and may repeat.
    for (;; ++p) {
      if (*p == Ch('-')) {
        conv.left = true;
      } else if (*p == Ch('0')) {
        conv.zero = true;
      } else if (*p == Ch('#')) {
        conv.alternate = true;
      } else {
        break;
      }
    }
    conv.width = ReadCount(&p);
    if (*p == Ch('.')) {
      ++p;
      conv.hasPrecision = true;
      conv.precision = ReadCount(&p);
    }
    if (*p == Ch('l')) {
      conv.size = Conversion::kLong;
      ++p;
    } else if (*p == Ch('h')) {
      conv.size = Conversion::kShort;
      ++p;
    } else if (p[0] == Ch('I') && p[1] == Ch('6') && p[2] == Ch('4')) {
      conv.size = Conversion::kWide64;
      p += 3;
    }
    Ch type = *p;
    // A '%' at the end of the format, even after flags or width, ends the output there.
    if (type == 0) break;
    ++p;
    switch (type) {
      case Ch('s'):
      case Ch('S'): {
        // Which kind of text: 'h' says 8-bit, 'l' says wide, else %s is the
        // destination's own kind and %S the other.
        bool wideText = conv.size == Conversion::kLong    ? true
                        : conv.size == Conversion::kShort ? false
                                                    : ((type == Ch('s')) == kWideDest);
        if (wideText) {
          PutString(&sink, conv, va_arg(ap, const char16_t*));
        } else {
          PutString(&sink, conv, va_arg(ap, const char*));
        }
        break;
      }
      case Ch('c'):
      case Ch('C'): {
        bool wideChar = conv.size == Conversion::kLong    ? true
                        : conv.size == Conversion::kShort ? false
                                                    : ((type == Ch('c')) == kWideDest);
        // Character arguments are promoted to int when passed through varargs, so they are read as
        // int and narrowed afterwards.
        int value = va_arg(ap, int);
        if (wideChar) {
          // A one-character string goes through PutString, so width, precision and flags apply as
          // for %s.
          char16_t c[2] = {static_cast<char16_t>(value), 0};
          PutString(&sink, conv, c);
        } else {
          char c[2] = {static_cast<char>(value), 0};
          PutString(&sink, conv, c);
        }
        break;
      }
      case Ch('d'):
      case Ch('i'): {
        // Only I64 reads 64 bits; 'l' and no prefix both read 32. With 'h' the low 16 bits are
        // reinterpreted as signed, so "%hd" of 65535 prints -1.
        int64_t v = conv.size == Conversion::kWide64 ? va_arg(ap, int64_t) : va_arg(ap, int32_t);
        if (conv.size == Conversion::kShort) v = static_cast<int16_t>(v);
        // Negating in unsigned arithmetic keeps the most negative 64-bit value from overflowing.
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        PutNumber(&sink, conv, magnitude, v < 0, 10, false, "");
        break;
      }
      case Ch('u'):
      case Ch('x'):
      case Ch('X'): {
        uint64_t v = conv.size == Conversion::kWide64 ? va_arg(ap, uint64_t) : va_arg(ap, uint32_t);
        if (conv.size == Conversion::kShort) v = static_cast<uint16_t>(v);
        bool upper = type == Ch('X');
        // The '#' prefix is added only for hex and only for a non-zero value.
        const char* prefix = (type != Ch('u') && conv.alternate && v != 0) ? (upper ? "0X" : "0x") : "";
        PutNumber(&sink, conv, v, false, type == Ch('u') ? 10 : 16, upper, prefix);
        break;
      }
      case Ch('p'): {
        // %p ignores the given flags except width and '-', always printing sizeof(void*) * 2
        // upper-case hex digits, so 16 on a 64-bit host.
        Conversion pointer;
        pointer.hasPrecision = true;
        pointer.precision = sizeof(void*) * 2;
        pointer.width = conv.width;
        pointer.left = conv.left;
        PutNumber(&sink, pointer, reinterpret_cast<uintptr_t>(va_arg(ap, void*)), false, 16, true, "");
        break;
      }
      default:
        // '%%' and any unknown conversion put the character itself.
        sink.Put(type);
        break;
    }
  }
  // sink.length never exceeds capacity - 1, so the terminator always lands inside the buffer.
  out[sink.length] = 0;
  return static_cast<int>(sink.length);
}

// Copies at most max - 1 characters of a string and a terminator (the
// lstrcpyn rule, for either width); null when either string is null.
template <typename Char>
Char* CopyBounded(Char* out, const Char* text, int max) {
  if (out == nullptr || text == nullptr) return nullptr;
  // A max of zero or less writes nothing, not even a terminator. With max 4, "hello" becomes "hel"
  // plus a terminator.
  if (max <= 0) return out;
  int i = 0;
  for (; i < max - 1 && text[i] != 0; ++i) out[i] = text[i];
  out[i] = 0;
  return out;
}

}  // namespace

int WINAPI lstrlenW(LPCWSTR lpString) { return lpString == nullptr ? 0 : static_cast<int>(Length16(lpString)); }

int WINAPI lstrlenA(LPCSTR lpString) { return lpString == nullptr ? 0 : static_cast<int>(std::strlen(lpString)); }

LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (lpString1 == nullptr || lpString2 == nullptr) return nullptr;
  size_t n = Length16(lpString2);
  // The terminator is copied too; memmove keeps overlapping buffers correct.
  std::memmove(lpString1, lpString2, (n + 1) * sizeof(WCHAR));
  return lpString1;
}

LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  return CopyBounded(lpString1, lpString2, iMaxLength);
}

LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  return CopyBounded(lpString1, lpString2, iMaxLength);
}

LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (lpString1 == nullptr || lpString2 == nullptr) return nullptr;
  // The appended text starts on the first string's terminator.
  lstrcpyW(lpString1 + Length16(lpString1), lpString2);
  return lpString1;
}

int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) { return CompareWords(lpString1, lpString2, true); }

int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) { return CompareWords(lpString1, lpString2, false); }

int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
  if (lpString1 == nullptr || lpString2 == nullptr) {
    if (lpString1 == lpString2) return 0;
    return lpString1 == nullptr ? -1 : 1;
  }
  // Both strings are decoded with the ANSI code page first, so the order follows the world's
  // current code page.
  std::u16string a = standin::DecodeText(lpString1, CP_ACP);
  std::u16string b = standin::DecodeText(lpString2, CP_ACP);
  return CompareWords(a.c_str(), b.c_str(), false);
}

LPWSTR WINAPI CharUpperW(LPWSTR lpsz) {
  uintptr_t value = reinterpret_cast<uintptr_t>(lpsz);
  // A value whose upper bits are all zero is a single character, not a pointer; its folded form
  // comes back in the low word, so 0x61 returns 0x41.
  if ((value >> 16) == 0) return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(standin::FoldUpper(static_cast<char16_t>(value))));
  CharUpperBuffW(lpsz, static_cast<DWORD>(Length16(lpsz)));
  return lpsz;
}

LPWSTR WINAPI CharLowerW(LPWSTR lpsz) {
  uintptr_t value = reinterpret_cast<uintptr_t>(lpsz);
  if ((value >> 16) == 0) return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(standin::FoldLower(static_cast<char16_t>(value))));
  CharLowerBuffW(lpsz, static_cast<DWORD>(Length16(lpsz)));
  return lpsz;
}

DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) {
  if (lpsz == nullptr) return 0;
  // Exactly cchLength units are folded, whether or not a terminator occurs among them.
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = standin::FoldUpper(lpsz[i]);
  return cchLength;
}

DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) {
  if (lpsz == nullptr) return 0;
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = standin::FoldLower(lpsz[i]);
  return cchLength;
}

// Out-of-range text clamps to the 32-bit limits instead of wrapping.
int _wtoi(const WCHAR* str) { return static_cast<int>(ParseDecimal(str, INT32_MIN, INT32_MAX)); }

LONG _wtol(const WCHAR* str) { return static_cast<LONG>(ParseDecimal(str, INT32_MIN, INT32_MAX)); }

int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) {
  // The capacity is always kFormatLimit, so up to 1023 characters and a terminator may be written;
  // lpOut must hold that many units unless the result is known to be shorter.
  return FormatText(lpOut, kFormatLimit, lpFmt, arglist);
}

int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list ap;
  va_start(ap, lpFmt);
  int n = FormatText(lpOut, kFormatLimit, lpFmt, ap);
  va_end(ap);
  return n;
}

int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
  return FormatText(lpOut, kFormatLimit, lpFmt, arglist);
}

int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list ap;
  va_start(ap, lpFmt);
  int n = FormatText(lpOut, kFormatLimit, lpFmt, ap);
  va_end(ap);
  return n;
}
