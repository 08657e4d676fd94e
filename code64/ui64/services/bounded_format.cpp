// The bounded formatter of message texts.
#include "ui64/services/bounded_format.h"

#include <string>

namespace {

// Appends to a buffer of fixed capacity, keeping room for the terminator;
// what does not fit is dropped.
class BoundedText {
 public:
  // The limit is one less than the capacity, so the slot that Finish terminates is always free. A
  // capacity of 4, for example, holds at most 3 characters. FormatBounded rejects a capacity of 0
  // before this subtraction could wrap.
  BoundedText(WCHAR* buffer, size_t capacity) : buffer_(buffer), limit_(capacity - 1) {}
  void Put(WCHAR c) {
    // Once the buffer is full, further characters are dropped silently, and the caller keeps
    // reading the format.
    if (length_ < limit_) buffer_[length_++] = c;
  }
  void Put(const std::u16string& text) {
    for (WCHAR c : text) Put(c);
  }
  void Pad(size_t count, WCHAR c) {
    for (size_t i = 0; i < count && length_ < limit_; ++i) Put(c);
  }
  // length_ never exceeds limit_, so the terminator always falls inside the buffer.
  size_t Finish() {
    buffer_[length_] = 0;
    return length_;
  }

 private:
  WCHAR* buffer_;
  size_t limit_;
  size_t length_ = 0;
};

struct Field {
  bool left = false;
  bool zero = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  size_t width = 0;
  bool hasPrecision = false;
  size_t precision = 0;
};

// Widths and precisions are capped: the buffer bounds the text anyway.
constexpr size_t kMaxField = 4096;

// Reads a run of decimal digits and moves p past them; with no digit it returns 0. The clamp after
// each digit keeps long runs from overflowing: "12345" gives 1, 12, 123, 1234, then 4096, and
// stays there.
size_t ReadCount(const WCHAR*& p) {
  size_t n = 0;
  while (*p >= u'0' && *p <= u'9') {
    n = n * 10 + static_cast<size_t>(*p - u'0');
    if (n > kMaxField) n = kMaxField;
    ++p;
  }
  return n;
}

// Builds the digits most-significant first by inserting at the front. The do-while makes a value
// of 0 give "0", so the result is never empty. For example, 255 in base 16, upper case, gives
// "FF".
std::u16string Digits(uint32_t value, unsigned base, bool upper) {
  const char16_t* set = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
  std::u16string digits;
  do {
    digits.insert(digits.begin(), set[value % base]);
    value /= base;
  } while (value != 0);
  return digits;
}

// A number as the conversion shows it, padded to the field's width.
void PutNumber(BoundedText& out, const Field& field, WCHAR conversion, uint16_t value) {
  unsigned base = conversion == u'x' || conversion == u'X' ? 16 : conversion == u'o' ? 8 : 10;
  std::u16string body = Digits(value, base, conversion == u'X');
  // Precision is the minimum number of digits, reached with leading zeros: 7 with ".3" gives
  // "007".
  if (field.hasPrecision && body.size() < field.precision) body.insert(0, field.precision - body.size(), u'0');
  std::u16string sign;
  bool isSigned = conversion == u'd' || conversion == u'i';
  if (isSigned && field.plus) sign = u"+";
  else if (isSigned && field.space) sign = u" ";
  // The prefix goes into the sign part, so zero padding falls after it. "%#06x" with 26 gives "0x"
  // plus "00" plus "1a", that is "0x001a".
  if (field.alternate && base == 16 && value != 0) sign += conversion == u'X' ? u"0X" : u"0x";
  // Octal "#" adds a leading 0 only when the digits do not already start with one, such as when
  // precision padding or the value 0 has put it there.
  if (field.alternate && base == 8 && body[0] != u'0') body.insert(0, 1, u'0');
  size_t length = sign.size() + body.size();
  size_t pad = field.width > length ? field.width - length : 0;
  if (field.left) {
    out.Put(sign);
    out.Put(body);
    out.Pad(pad, u' ');
  } else if (field.zero && !field.hasPrecision) {
    out.Put(sign);
    out.Pad(pad, u'0');
    out.Put(body);
  } else {
    out.Pad(pad, u' ');
    out.Put(sign);
    out.Put(body);
  }
}

void PutString(BoundedText& out, const Field& field, const std::u16string& text) {
  // For example, "%-5.2s" with "abcd" gives "ab" followed by three spaces.
  std::u16string shown = field.hasPrecision && text.size() > field.precision ? text.substr(0, field.precision) : text;
  size_t pad = field.width > shown.size() ? field.width - shown.size() : 0;
  if (!field.left) out.Pad(pad, u' ');
  out.Put(shown);
  if (field.left) out.Pad(pad, u' ');
}

bool IsNumberConversion(WCHAR c) {
  return c == u'd' || c == u'i' || c == u'u' || c == u'x' || c == u'X' || c == u'o' || c == u'c';
}

}  // namespace

size_t FormatBounded(WCHAR* buffer, size_t capacity, const WCHAR* format, const FormatArguments& arguments) {
  if (buffer == nullptr || capacity == 0) return 0;
  BoundedText out(buffer, capacity);
  if (format == nullptr) return out.Finish();
  // Strings and numbers keep separate cursors, so "%s %d %s" takes strings 0 and 1 and number 0.
  size_t nextString = 0;
  size_t nextNumber = 0;
  for (const WCHAR* p = format; *p != 0;) {
    if (*p != u'%') {
      out.Put(*p++);
      continue;
    }
    // The start is kept so that a cut-off or unknown placeholder can be copied as written.
    const WCHAR* start = p++;
    if (*p == u'%') {
      out.Put(*p++);
      continue;
    }
    Field field;
    for (;; ++p) {
      if (*p == u'-') field.left = true;
      else if (*p == u'0') field.zero = true;
      else if (*p == u'+') field.plus = true;
      else if (*p == u' ') field.space = true;
      else if (*p == u'#') field.alternate = true;
      else break;
    }
    // Flags are read first, so in "%05d" the '0' is a flag and 5 is the width.
    field.width = ReadCount(p);
    // A '.' with no digits gives a precision of 0, which still counts as given.
    if (*p == u'.') {
      ++p;
      field.hasPrecision = true;
      field.precision = ReadCount(p);
    }
    // Size prefixes are skipped only; every number is still read as a uint16_t.
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
      p += 3;
    } else {
      while (*p == u'h' || *p == u'l' || *p == u'w') ++p;
    }
    WCHAR conversion = *p;
    if (conversion == 0) {
      // A placeholder cut short by the end of the text is shown as written.
      for (const WCHAR* c = start; c != p; ++c) out.Put(*c);
      break;
    }
    ++p;
    if (IsNumberConversion(conversion)) {
      // A missing argument, or a null list, outputs nothing for the placeholder and consumes
      // nothing.
      if (nextNumber >= arguments.numberCount || arguments.numbers == nullptr) continue;
      uint16_t value = arguments.numbers[nextNumber++];
      if (conversion == u'c') {
        PutString(out, field, std::u16string(1, static_cast<char16_t>(value)));
      } else {
        PutNumber(out, field, conversion, value);
      }
    } else if (conversion == u's' || conversion == u'S') {
      if (nextString >= arguments.stringCount || arguments.strings == nullptr) continue;
      const WCHAR* text = arguments.strings[nextString++];
      // A null entry is shown as empty, but it still consumes its place and is padded to the
      // width.
      PutString(out, field, text != nullptr ? std::u16string(text) : std::u16string());
    } else {
      // For example, "%5q" is copied as "%5q", and no argument is consumed.
      for (const WCHAR* c = start; c != p; ++c) out.Put(*c);
    }
  }
  return out.Finish();
}
