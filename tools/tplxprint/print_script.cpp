// The page-description script's parser: lines of words, each line one
// statement; the drawing state is tracked here so that every drawing
// operation leaves with the state in force where it stands. Every fault is
// reported as "FILE:LINE: message" and stops the parse.
#include "print_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "bmp_file.h"
#include "input_file.h"
#include "script_words.h"

namespace tplxprint {
namespace {

// Bounds that keep every value of the script inside what the engine and
// its records hold: coordinates fit 28.4 fixed point even when moved by a
// band origin.
constexpr int64_t kMaxCoordinate = int64_t(1) << 26;
// A repeat count lies between 0 and kMaxRepeat. Repeat refuses to open once kMaxNesting blocks are
// open, so at most 8 repeats nest.
constexpr int kMaxRepeat = 100000;
constexpr int kMaxNesting = 8;
// What a whole script may make and run, repeats multiplied: nested
// repeats each within their count could otherwise ask for 10^40 pages.
constexpr uint64_t kMaxPages = 100000;
// Bitmap fill work and glyph work are added to this same count, in statement units.
constexpr uint64_t kMaxRunStatements = 10000000;
// Caps both an escape's input bytes and its output size at 1 MiB.
constexpr size_t kMaxEscapeBytes = size_t(1) << 20;
// Caps a text's UTF-16 units, a quoted peek and a text's batch size.
constexpr size_t kMaxText = 4096;
// Each of the up to three escape texts is capped at this many UTF-16 units.
constexpr size_t kMaxEscapeText = 260;
// Counts every point of one path, each figure's start point included.
constexpr size_t kMaxPathPoints = size_t(1) << 20;
constexpr uint64_t kMaxBitmapPixels = uint64_t(1) << 26;
// A profile file may hold at most 16 MiB.
constexpr size_t kMaxProfileBytes = size_t(1) << 24;
// A BMP file of the largest bitmap: its pixels at 32 bits, and headers.
constexpr size_t kMaxBitmapFileBytes = (size_t(kMaxBitmapPixels) << 2) + (size_t(1) << 16);
// The most bytes the bitmaps of one script hold together (two of the
// largest): each bitmap is held to kMaxBitmapPixels, but a few lines of
// script could otherwise ask for gigabytes.
constexpr size_t kMaxBitmapBytes = size_t(1) << 29;
// A bitmap's fill and checker set its every pixel while the script is
// read: each kBitmapPixelsPerStatement pixels of that work count as one
// statement against kMaxRunStatements, so that a line of fills cannot run
// for minutes.
constexpr uint64_t kBitmapPixelsPerStatement = 16;
// A text's glyphs are rasterised for it by the engine (their bits, kept
// for the font's life) and taken up by the driver, once a page, when it
// downloads them: each kGlyphPixelsPerStatement pixels of a glyph's cell
// count as one statement against kMaxRunStatements, each glyph once a
// page for the font statement in force, so that a few large glyphs cannot
// run for minutes. A glyph's bits cost a few nanoseconds a pixel, a drawn
// statement about a microsecond.
constexpr uint64_t kGlyphPixelsPerStatement = 256;
// Also caps each dash length of a pen style.
constexpr float kMaxPenWidth = 100000.0f;
constexpr double kMaxFontSize = 10000.0;

// The pages and statements a run of a statement list makes, each held at
// a ceiling far past the script's caps so that products never wrap.
struct Runs {
  // Both counts stay at or below kRunsCeiling.
  uint64_t pages = 0;
  uint64_t statements = 0;
};

// Two values at or below 2^62 add to less than 2^64, so CappedSum cannot wrap; CappedProduct
// divides before it multiplies.
constexpr uint64_t kRunsCeiling = uint64_t(1) << 62;

uint64_t CappedSum(uint64_t a, uint64_t b) { return std::min(kRunsCeiling, a + b); }

// For a = 2^40 and b = 2^30, ceiling / b = 2^32 is less than a, so the result is the ceiling. A
// zero factor gives 0, so a repeat of 0 adds nothing.
uint64_t CappedProduct(uint64_t a, uint64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > kRunsCeiling / b ? kRunsCeiling : a * b;
}

// Declared ahead because AddRuns and CountRuns call each other.
void AddRuns(const ::tplxprint::Statement& st, Runs* runs);

Runs CountRuns(const std::vector<::tplxprint::Statement>& body) {
  Runs runs;
  for (const ::tplxprint::Statement& st : body) AddRuns(st, &runs);
  return runs;
}

// A statement counts once. A page also counts its body, which holds no page or repeat. A repeat
// adds its body's runs times its count. For repeat 1000 { repeat 1000 { a page of 3 draws } }: the
// page gives 1 page and 4 statements; the inner repeat gives 1000 pages and 4001 statements; the
// outer gives 1,000,000 pages, which is past kMaxPages.
void AddRuns(const ::tplxprint::Statement& st, Runs* runs) {
  runs->statements = CappedSum(runs->statements, 1);
  if (st.kind == StatementKind::Page) {
    runs->pages = CappedSum(runs->pages, 1);
    runs->statements = CappedSum(runs->statements, st.body.size());
  } else if (st.kind == StatementKind::Repeat) {
    Runs inner = CountRuns(st.body);
    runs->pages = CappedSum(runs->pages, CappedProduct(inner.pages, static_cast<uint64_t>(st.count)));
    runs->statements = CappedSum(runs->statements, CappedProduct(inner.statements, static_cast<uint64_t>(st.count)));
  }
}

using Word = hostkit::ScriptWord;

// HexValue expects a character that passed IsHexDigit; OR-ing 0x20 folds 'A' to 'F' to lower case.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// A byte's value as a hexadecimal digit; kHexBlank for the blanks a bitmap
// row may hold, kHexOther for any other byte.
constexpr uint8_t kHexBlank = 0xFE;
// Every hex digit maps to 0 to 15, so any table value above 15 is either a blank or a fault.
constexpr uint8_t kHexOther = 0xFF;
// With 256 entries, any byte value indexes the table directly.
struct HexTable {
  uint8_t value[256];
};
HexTable MakeHexTable() {
  HexTable t{};
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    t.value[c] = IsHexDigit(ch) ? static_cast<uint8_t>(HexValue(ch))
                 : (ch == ' ' || ch == '\t' || ch == '\r') ? kHexBlank
                                                           : kHexOther;
  }
  return t;
}

// UTF-8 to UTF-16; false for malformed bytes.
bool Utf16Of(const std::string& s, std::u16string* out) {
  // The lead byte gives the count of continuation bytes, each of which must be 10xxxxxx.
  // Surrogates and values past 0x10FFFF are refused, and values above 0xFFFF are split into a
  // pair. For U+1F600, 0xF600 >> 10 = 0x3D gives 0xD83D and 0xF600 & 0x3FF = 0x200 gives 0xDE00.
  out->clear();
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra and must be inside the string: "é" as C3 A9 at
    // i 0 needs index 1, which is below 2.
    if (extra > 0 && i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    i += extra + 1;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

// Reads a file the script names (or the script itself) of at most `limit`
// bytes: false with *error saying why for a folder, a device, a pipe or a
// larger file.
bool ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* error) {
  // The read text is copied into the byte vector; the memcpy is skipped for an empty file.
  std::string text;
  if (!hostkit::ReadInputFile(path, limit, &text, error)) return false;
  bytes->resize(text.size());
  if (!text.empty()) std::memcpy(bytes->data(), text.data(), text.size());
  return true;
}

// A fault of the statement being parsed.
struct Fault {
  std::string message;
};

// The words of one statement, taken from the front.
class Words {
 public:
  // Words is a value type, so Dispatch and PeekQuoted can consume a copy without moving anyone
  // else's position.
  explicit Words(std::vector<::tplxprint::Word> words) : words_(std::move(words)) {}

  bool Done() const { return next_ == words_.size(); }
  const std::string& Peek() const { return words_[next_].text; }
  // A quoted word never matches a keyword, so a quoted "none" is a text and not the keyword.
  bool PeekIs(const char* keyword) const { return !Done() && !words_[next_].quoted && Peek() == keyword; }
  bool Take(const char* keyword) {
    if (!PeekIs(keyword)) return false;
    ++next_;
    return true;
  }
  std::string Plain(const char* what) {
    if (Done()) throw Fault{std::string("missing ") + what};
    return words_[next_++].text;
  }
  // Needs a quoted word of valid UTF-8 and at most maxChars UTF-16 units (a character past U+FFFF
  // counts as two); the word is taken only when every check passes.
  std::u16string Text(const char* what, size_t maxChars) {
    if (Done() || !words_[next_].quoted) throw Fault{std::string("expected ") + what + " in double quotes"};
    std::u16string text;
    if (!Utf16Of(words_[next_].text, &text)) throw Fault{std::string(what) + " is not UTF-8 text"};
    if (text.size() > maxChars) throw Fault{std::string(what) + " longer than " + std::to_string(maxChars)};
    ++next_;
    return text;
  }
  // Both bounds are inclusive. ParseInt keeps magnitudes within 2^40, so bounds up to 0xFFFFFFFF
  // can be checked without wrapping.
  int64_t Int(const char* what, int64_t lo, int64_t hi) {
    std::string w = Plain(what);
    int64_t v;
    if (!ParseInt(w, &v)) throw Fault{"bad number '" + w + "' for " + what};
    if (v < lo || v > hi) {
      throw Fault{std::string(what) + " " + w + " out of range " + std::to_string(lo) + " to " + std::to_string(hi)};
    }
    return v;
  }
  // strtod must use the whole word; errno catches overflow, and isfinite refuses infinities and
  // NaN.
  double Real(const char* what, double lo, double hi) {
    std::string w = Plain(what);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(w.c_str(), &end);
    if (w.empty() || end != w.c_str() + w.size() || errno != 0 || !std::isfinite(v)) {
      throw Fault{"bad number '" + w + "' for " + what};
    }
    if (v < lo || v > hi) throw Fault{std::string(what) + " " + w + " out of range"};
    return v;
  }
  ULONG Color(const char* what) {
    std::string w = Plain(what);
    ULONG c;
    if (!ParseColor(w, &c)) throw Fault{"bad colour '" + w + "' for " + what + " (#RRGGBB)"};
    return c;
  }
  // Lets a palette read colours until a word that is not one, without consuming that word.
  bool PeekColor() const {
    ULONG c;
    return !Done() && !words_[next_].quoted && ParseColor(Peek(), &c);
  }
  // The ±2^26 range keeps a coordinate within 28.4 fixed point.
  LONG Coordinate(const char* what) { return static_cast<LONG>(Int(what, -kMaxCoordinate, kMaxCoordinate)); }
  RECTL Rect(const char* what) {
    RECTL r;
    r.left = Coordinate(what);
    r.top = Coordinate(what);
    r.right = Coordinate(what);
    r.bottom = Coordinate(what);
    return r;
  }
  POINTL Point(const char* what) {
    POINTL p;
    p.x = Coordinate(what);
    p.y = Coordinate(what);
    return p;
  }
  // Fails on a word no one took.
  void End() {
    if (!Done()) throw Fault{"unexpected '" + Peek() + "'"};
  }

  // Accepts an optional sign, and "0x" only when a digit follows it; otherwise the word is read as
  // decimal. "-0x1F" gives -31, while "0x" alone fails at 'x'. Any value past 2^40 is refused.
  static bool ParseInt(const std::string& w, int64_t* out) {
    size_t i = 0;
    bool negative = false;
    if (i < w.size() && (w[i] == '-' || w[i] == '+')) negative = w[i++] == '-';
    bool hex = w.size() > i + 2 && w[i] == '0' && (w[i + 1] == 'x' || w[i + 1] == 'X');
    if (hex) i += 2;
    if (i == w.size()) return false;
    uint64_t v = 0;
    for (; i < w.size(); ++i) {
      char c = w[i];
      int d;
      if (hex && IsHexDigit(c)) {
        d = HexValue(c);
      } else if (!hex && c >= '0' && c <= '9') {
        d = c - '0';
      } else {
        return false;
      }
      v = v * (hex ? 16 : 10) + d;
      if (v > (uint64_t(1) << 40)) return false;
    }
    *out = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
  }
  // "#RRGGBB" is read as 0xRRGGBB; any other integer form from 0 to 0xFFFFFF is taken as is, so
  // "#FF0000", "0xFF0000" and "16711680" are the same colour.
  static bool ParseColor(const std::string& w, ULONG* out) {
    if (w.size() == 7 && w[0] == '#') {
      ULONG v = 0;
      for (size_t i = 1; i < 7; ++i) {
        if (!IsHexDigit(w[i])) return false;
        v = v * 16 + HexValue(w[i]);
      }
      *out = v;
      return true;
    }
    int64_t v;
    if (!ParseInt(w, &v) || v < 0 || v > 0xFFFFFF) return false;
    *out = static_cast<ULONG>(v);
    return true;
  }

 private:
  std::vector<::tplxprint::Word> words_;
  size_t next_ = 1;  // the statement's keyword is word 0
};

// The public DEVMODE fields by script name, with their DM_ bit.
struct FieldInfo {
  // lo and hi are the inclusive range Int enforces; formname's 0 and 0 are never used, since it
  // takes text.
  const char* name;
  int64_t lo, hi;
};
// This order is also the order of DevmodeFieldNames.
const FieldInfo kFields[] = {
    {"orientation", 0, 0x7FFF},   {"papersize", 0, 0x7FFF}, {"paperlength", 0, 0x7FFF},
    {"paperwidth", 0, 0x7FFF},    {"scale", 0, 0x7FFF},     {"copies", 0, 0x7FFF},
    {"defaultsource", 0, 0x7FFF}, {"printquality", -4, 0x7FFF}, {"color", 0, 0x7FFF},
    {"duplex", 0, 0x7FFF},        {"yresolution", 0, 0x7FFF},   {"ttoption", 0, 0x7FFF},
    {"collate", 0, 0x7FFF},       {"mediatype", 0, 0xFFFFFFFF}, {"dithertype", 0, 0xFFFFFFFF},
    {"icmmethod", 0, 0xFFFFFFFF}, {"icmintent", 0, 0xFFFFFFFF}, {"formname", 0, 0},
};

// formname takes a quoted text of at most 31 characters, which with its terminator fills the
// 32-character dmFormName; every other field takes an integer in its range. An unknown name is a
// fault.
DevmodeField ParseField(Words& w) {
  std::string name = w.Plain("a DEVMODE field");
  for (const FieldInfo& f : kFields) {
    if (name != f.name) continue;
    DevmodeField field;
    field.name = name;
    if (name == "formname") {
      field.text = w.Text("the form name", 31);
    } else {
      field.value = w.Int(f.name, f.lo, f.hi);
    }
    return field;
  }
  throw Fault{"unknown DEVMODE field '" + name + "'"};
}

// The largest pixel value of a format: an index, a 5-5-5 word or a colour.
ULONG MaxValue(ULONG format) {
  int bits = FormatBits(format);
  // Gives 1 at 1 bit and 15 at 4 bits; 24 and 32 bits both take a 0xRRGGBB colour.
  if (bits <= 8) return (1u << bits) - 1;
  return bits == 16 ? 0x7FFF : 0xFFFFFF;
}

// Writes one pixel value into packed rows.
void PutPixel(ScriptBitmap* b, size_t rowBytes, LONG x, LONG y, ULONG v) {
  // Pixels narrower than a byte fill from the high bits. At 4 bits, x 3 gives bit 12, shift 8 - 4
  // - 4 = 0 and mask 0x0F: the low nibble of byte 1. At 1 bit, x 0 gives shift 7: the top bit of
  // byte 0.
  uint8_t* row = b->bits.data() + rowBytes * y;
  int bits = FormatBits(b->format);
  if (bits < 8) {
    size_t bit = static_cast<size_t>(x) * bits;
    int shift = 8 - bits - static_cast<int>(bit % 8);
    uint8_t mask = static_cast<uint8_t>(((1 << bits) - 1) << shift);
    row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((v << shift) & mask));
    return;
  }
  // Wider pixels are stored low byte first, so at 24 bits 0xRRGGBB becomes B, G, R, the order a
  // BMP row holds. At 32 bits the fourth byte is 0 for every valid value.
  size_t bytes = bits / 8;
  for (size_t k = 0; k < bytes; ++k) row[x * bytes + k] = static_cast<uint8_t>(v >> (8 * k));
}

// Lines are read in order. blocks_ is the stack of open pages and repeats, state_ is the drawing
// state copied into each draw op, and path_ collects a path until it ends. A handler throws Fault,
// and Run adds the file and line_ to it.
class Parser {
 public:
  Parser(const std::string& file, const std::string& folder, Script* script)
      : file_(file), folder_(folder), script_(script) {}

  // Handlers may consume later lines (a bitmap's rows) by advancing next_. The whole-script checks
  // run only after the last line has been read.
  bool Run(const std::string& text, std::string* error) {
    SplitLines(text);
    try {
      while (next_ < lines_.size()) {
        // line_ is set before the line is taken, so a fault names it; ReadRows moves it on to each
        // row's line.
        line_ = static_cast<int>(next_) + 1;
        std::vector<Word> words;
        std::string fault;
        if (lines_[next_].find('\0') != std::string::npos) {
          throw Fault{"a NUL byte: this is binary data, not a page script"};
        }
        if (!hostkit::SplitScriptWords(lines_[next_++], &words, &fault)) throw Fault{fault};
        // A line with no words makes no statement.
        if (words.empty()) continue;
        if (words[0].quoted) throw Fault{"a statement starts with a keyword, not a text"};
        Dispatch(Words(words), words[0].text);
      }
      // A path still open at the end is reported at its 'path' line.
      if (inPath_) {
        line_ = pathLine_;
        throw Fault{"path without stroke, fillpath or strokefill"};
      }
      // Checked only at the end, because 'devmode none' and the fields or items may come in any
      // order among the set-up lines.
      if (script_->devmodeNone && (!script_->devmode.empty() || !script_->items.empty())) {
        line_ = devmodeNoneLine_;
        throw Fault{"'devmode none' leaves no DEVMODE for the script's fields and items"};
      }
      // The innermost open block is the one named.
      if (!blocks_.empty()) {
        line_ = blocks_.back().line;
        throw Fault{blocks_.back().kind == StatementKind::Page ? "page without endpage" : "repeat without endrepeat"};
      }
      CheckRuns();
    } catch (const Fault& f) {
      *error = file_ + ":" + std::to_string(line_) + ": " + f.message;
      return false;
    }
    return true;
  }

 private:
  // One open page or repeat; a page's body is closed by endpage, a repeat's by endrepeat.
  struct Block {
    StatementKind kind;
    int line;
    uint64_t count;  // a repeat's count; 1 for a page
  };

  // How often the statements of the open blocks run: the open repeats'
  // counts multiplied.
  uint64_t RunsOfOpenBlocks() const {
    // A page's count of 1 leaves the product unchanged: a text in a page inside repeats of 10 and
    // 20 runs 200 times.
    uint64_t runs = 1;
    for (const Block& b : blocks_) runs = CappedProduct(runs, b.count);
    return runs;
  }

  // The whole script's pages and statements within their caps, repeats
  // multiplied; a fault names the statement at which the run passes one.
  void CheckRuns() {
    // Starts from the bitmap and glyph work, and tests after each top-level statement, so line_
    // names the top-level page or repeat at which a cap is passed.
    Runs runs;
    runs.statements = CappedSum(bitmapWork_, glyphWork_);
    for (const ::tplxprint::Statement& st : script_->body) {
      AddRuns(st, &runs);
      line_ = st.line;
      if (runs.pages > kMaxPages) {
        throw Fault{"the script makes more than " + std::to_string(kMaxPages) +
                    " pages (nested repeats multiply their counts)"};
      }
      if (runs.statements > kMaxRunStatements) {
        std::string glyphs = glyphWork_ == 0 ? "" : "; its texts' glyphs count as " + std::to_string(glyphWork_);
        throw Fault{"the script runs more than " + std::to_string(kMaxRunStatements) +
                    " statements (nested repeats multiply their counts" + glyphs + ")"};
      }
    }
  }

  // The lines of the text; a line end at the very end starts no line.
  void SplitLines(const std::string& text) {
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives only "a"; an empty text gives one empty line. A
    // '\r' stays on its line.
    size_t start = 0;
    while (start < text.size() || (start == 0 && text.empty())) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines_.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }

  // The statement list new statements go to.
  std::vector<::tplxprint::Statement>& Body() {
    // Each open block's statement is the last one in its parent's list, because Add pushes it just
    // before blocks_ grows; one back() per open block reaches the innermost list.
    std::vector<::tplxprint::Statement>* body = &script_->body;
    for (size_t i = 0; i < blocks_.size(); ++i) body = &body->back().body;
    return *body;
  }
  bool InPage() const { return !blocks_.empty() && blocks_.back().kind == StatementKind::Page; }

  ::tplxprint::Statement& Add(StatementKind kind) {
    // Any statement added here (page, repeat, escape, reset, icm, draw) ends the set-up part of
    // the script.
    started_ = true;
    ::tplxprint::Statement s;
    s.kind = kind;
    s.line = line_;
    Body().push_back(std::move(s));
    // The reference is valid only until the next statement is added to the same list.
    return Body().back();
  }

  // A set-up statement is also refused inside an open block.
  void RequireSetup(const std::string& keyword) {
    if (started_ || !blocks_.empty()) {
      throw Fault{"'" + keyword + "' belongs before the first page, escape, reset or icm"};
    }
  }
  void RequirePage(const std::string& keyword) {
    if (!InPage()) throw Fault{"'" + keyword + "' draws and belongs inside a page"};
  }
  void RequireOutsidePage(const std::string& keyword) {
    if (InPage()) throw Fault{"'" + keyword + "' does not belong inside a page"};
  }

  // A bitmap must be declared before it is used; the index points into script_->bitmaps.
  int BitmapIndex(const std::string& name) {
    auto it = bitmaps_.find(name);
    if (it == bitmaps_.end()) throw Fault{"no bitmap named '" + name + "'"};
    return it->second;
  }

  void Dispatch(Words w, const std::string& keyword) {
    // One handler per keyword. stretch and stretchrop share one, as do the three path ends, and
    // each handler reads the keyword to tell them apart.
    static const std::map<std::string, void (Parser::*)(Words&, const std::string&)> kHandlers = {
        {"printer", &Parser::Printer},     {"document", &Parser::Document},   {"devmode", &Parser::Devmode},
        {"item", &Parser::Item},           {"escape-texts", &Parser::EscapeTexts},
        {"emf-replay", &Parser::EmfReplay}, {"bitmap", &Parser::Bitmap},      {"escape", &Parser::Escape},
        {"reset", &Parser::Reset},         {"icm", &Parser::Icm},             {"page", &Parser::Page},
        {"endpage", &Parser::EndPage},     {"repeat", &Parser::Repeat},       {"endrepeat", &Parser::EndRepeat},
        {"clip", &Parser::Clip},           {"brush", &Parser::Brush},         {"pen", &Parser::Pen},
        {"mix", &Parser::Mix},             {"fillmode", &Parser::FillMode},   {"font", &Parser::Font},
        {"fill", &Parser::Fill},           {"blit", &Parser::Blit},           {"copy", &Parser::Copy},
        {"stretch", &Parser::Stretch},     {"stretchrop", &Parser::Stretch},  {"path", &Parser::Path},
        {"move", &Parser::Move},           {"line", &Parser::Line},           {"bezier", &Parser::Bezier},
        {"close", &Parser::Close},         {"stroke", &Parser::PathEnd},      {"fillpath", &Parser::PathEnd},
        {"strokefill", &Parser::PathEnd},  {"text", &Parser::Text},
    };
    auto it = kHandlers.find(keyword);
    if (it == kHandlers.end()) throw Fault{"unknown statement '" + keyword + "'"};
    // Path words are accepted only inside a path, and every other keyword only outside one.
    static const char* const kPathWords[] = {"move", "line", "bezier", "close", "stroke", "fillpath", "strokefill"};
    bool pathWord = false;
    for (const char* p : kPathWords) pathWord = pathWord || keyword == p;
    if (inPath_ && !pathWord) throw Fault{"'" + keyword + "' inside a path (end it with stroke, fillpath or strokefill)"};
    if (!inPath_ && pathWord) throw Fault{"'" + keyword + "' outside a path (start one with 'path')"};
    (this->*(it->second))(w, keyword);
  }

  // ---- Set-up statements.
  void Printer(Words& w, const std::string& k) {
    // The printer and document names are texts of at most 260 UTF-16 units.
    RequireSetup(k);
    script_->printer = w.Text("the printer name", 260);
    w.End();
  }
  void Document(Words& w, const std::string& k) {
    RequireSetup(k);
    script_->document = w.Text("the document name", 260);
    w.End();
  }
  void Devmode(Words& w, const std::string& k) {
    RequireSetup(k);
    // 'none' must be unquoted to be the keyword.
    if (w.Take("none")) {
      script_->devmodeNone = true;
      devmodeNoneLine_ = line_;
    } else {
      script_->devmode.push_back(ParseField(w));
    }
    w.End();
  }
  void Item(Words& w, const std::string& k) {
    RequireSetup(k);
    ItemSetting item;
    item.line = line_;
    // An item by its id or by its name ("xdmFuncSelectWaterMark"), which
    // the printer's settings resolve when the document is built.
    if (!w.Done() && !w.Peek().empty() && ((w.Peek()[0] >= 'A' && w.Peek()[0] <= 'Z') || (w.Peek()[0] >= 'a' && w.Peek()[0] <= 'z'))) {
      item.name = w.Plain("the item id or name");
      if (item.name.size() > 64) throw Fault{"the item name is longer than 64 characters"};
    } else {
      item.id = static_cast<uint16_t>(w.Int("the item id or name", 1, 0xFFFF));
    }
    // A quoted next word makes the item a text; anything else must be a number.
    if (!w.Done() && PeekQuoted(w)) {
      item.isText = true;
      item.text = w.Text("the item's text", 1024);
    } else {
      // The value is kept as 32 bits: -1 becomes 0xFFFFFFFF.
      item.value = static_cast<uint32_t>(w.Int("the item's value", -0x80000000LL, 0xFFFFFFFFLL));
    }
    w.End();
    script_->items.push_back(std::move(item));
  }
  static bool PeekQuoted(Words& w) {
    // Text is tried on a copy, so w keeps its position. A quoted word that is not UTF-8 or is too
    // long counts as unquoted, and then fails as a number.
    Words copy = w;
    try {
      copy.Text("", kMaxText);
      return true;
    } catch (const Fault&) {
      return false;
    }
  }
  void EscapeTexts(Words& w, const std::string& k) {
    RequireSetup(k);
    // Fills at most three texts in order; any texts not given keep the values they had.
    for (int i = 0; i < 3 && !w.Done(); ++i) script_->escapeTexts[i] = w.Text("an escape text", kMaxEscapeText);
    w.End();
  }
  void EmfReplay(Words& w, const std::string& k) {
    RequireSetup(k);
    if (w.Take("on")) {
      script_->emfReplay = true;
    } else if (w.Take("off")) {
      script_->emfReplay = false;
    } else {
      throw Fault{"emf-replay takes on or off"};
    }
    w.End();
  }

  // ---- Bitmaps.
  void Bitmap(Words& w, const std::string&) {
    // A bitmap may be declared anywhere in the script; each name may be used only once.
    ScriptBitmap b;
    b.name = w.Plain("the bitmap's name");
    if (bitmaps_.count(b.name) != 0) throw Fault{"a second bitmap named '" + b.name + "'"};
    if (w.Take("file")) {
      std::u16string wide = w.Text("the BMP file name", 1024);
      std::string name(wide.begin(), wide.end());
      // A name that does not start with '/' is taken relative to the script's folder.
      std::string path = !name.empty() && name[0] == '/' ? name : folder_ + "/" + name;
      // Read once into one buffer of the file's size; the bitmap keeps it
      // and uses its rows in place.
      std::string bytes;
      // The file's whole size counts against kMaxBitmapBytes before decoding, since the bitmap
      // keeps every byte of it.
      std::string why;
      if (!hostkit::ReadInputFile(path, kMaxBitmapFileBytes, &bytes, &why))
        throw Fault{"cannot read the bitmap file '" + name + "': " + why};
      HoldBitmapBytes(bytes.size());
      script_->readFiles.push_back(path);
      if (!DecodeBmpInPlace(std::move(bytes), &b, &why)) throw Fault{"the bitmap file '" + name + "': " + why};
      w.End();
    } else {
      InlineBitmap(w, &b);
    }
    // Draw ops store this index, not the name.
    bitmaps_[b.name] = static_cast<int>(script_->bitmaps.size());
    script_->bitmaps.push_back(std::move(b));
  }

  void InlineBitmap(Words& w, ScriptBitmap* b) {
    // Counts from 1 to 32 pass Int, and FormatOfBits then refuses the counts it does not take,
    // such as 2 or 12.
    b->format = FormatOfBits(w.Int("the bits a pixel", 1, 32));
    if (b->format == 0) throw Fault{"bits a pixel must be 1, 4, 8, 16, 24 or 32"};
    b->width = static_cast<LONG>(w.Int("the width", 1, 1 << 20));
    b->height = static_cast<LONG>(w.Int("the height", 1, 1 << 20));
    // Each side is at most 2^20 and the product is taken in 64 bits; 8192 × 8192 is the largest
    // square.
    if (uint64_t(b->width) * uint64_t(b->height) > kMaxBitmapPixels) throw Fault{"bitmap too large"};
    int bits = FormatBits(b->format);
    size_t rowBytes = PackedRowSize(b->format, b->width);
    // The bytes are counted before they are allocated, so a refused bitmap allocates nothing.
    HoldBitmapBytes(rowBytes * static_cast<size_t>(b->height));
    b->bits.assign(rowBytes * b->height, 0);
    ULONG maxValue = MaxValue(b->format);
    bool havePixels = false;
    // Options may come in any order; a later fill or checker overwrites an earlier one, and rows
    // must come last.
    while (!w.Done()) {
      if (w.Take("bottomup")) {
        b->bottomUp = true;
      } else if (w.Take("palette")) {
        if (bits > 8) throw Fault{"only bitmaps of 1, 4 or 8 bits a pixel have a palette"};
        // A second palette replaces the first, and must hold from 1 to 2^bits colours.
        b->palette.clear();
        while (w.PeekColor()) b->palette.push_back(w.Color("a palette colour"));
        if (b->palette.empty() || b->palette.size() > (size_t(1) << bits)) {
          throw Fault{"a palette of 1 to " + std::to_string(1 << bits) + " colours"};
        }
      } else if (w.Take("fill")) {
        ULONG v = static_cast<ULONG>(w.Int("the fill value", 0, maxValue));
        // The work is counted before the loop, so a cap fault comes before any pixel is set.
        CountBitmapWork(*b, "fill");
        for (LONG y = 0; y < b->height; ++y)
          for (LONG x = 0; x < b->width; ++x) PutPixel(b, rowBytes, x, y, v);
        havePixels = true;
      } else if (w.Take("checker")) {
        ULONG a = static_cast<ULONG>(w.Int("the first checker value", 0, maxValue));
        ULONG c = static_cast<ULONG>(w.Int("the second checker value", 0, maxValue));
        LONG cell = static_cast<LONG>(w.Int("the checker cell", 1, 1 << 20));
        CountBitmapWork(*b, "checker");
        // Cells alternate on the sum of the cell coordinates: with cell 2, (0,0) and (3,3) take
        // `a`, while (2,0) takes `c`.
        for (LONG y = 0; y < b->height; ++y)
          for (LONG x = 0; x < b->width; ++x) PutPixel(b, rowBytes, x, y, ((x / cell + y / cell) % 2) ? c : a);
        havePixels = true;
      } else if (w.Take("rows")) {
        // End() makes 'rows' the last word, since the rows follow on the next lines.
        w.End();
        ReadRows(b, rowBytes);
        havePixels = true;
      } else {
        throw Fault{"unexpected '" + w.Peek() + "' in a bitmap (bottomup, palette, fill, checker or rows)"};
      }
    }
    if (!havePixels) throw Fault{"the bitmap has no pixels (fill, checker or rows)"};
    if (bits <= 8 && b->palette.empty()) {
      // A grey ramp from black to white.
      ULONG n = 1u << bits;
      // The ramp spreads 2^bits greys evenly: at 1 bit black and white, at 4 bits steps of 17.
      for (ULONG i = 0; i < n; ++i) {
        ULONG g = i * 255 / (n - 1);
        b->palette.push_back((g << 16) | (g << 8) | g);
      }
    }
  }

  // Adds a bitmap's bytes to what the script's bitmaps hold: a fault when
  // they would pass kMaxBitmapBytes.
  void HoldBitmapBytes(size_t bytes) {
    // Comparing with the room left, not the sum, means the addition cannot wrap, and bitmapBytes_
    // never passes the cap.
    if (bytes > kMaxBitmapBytes - bitmapBytes_) {
      throw Fault{"the script's bitmaps would hold more than " + hostkit::SizeText(kMaxBitmapBytes) +
                  " (this one " + hostkit::SizeText(bytes) + ")"};
    }
    bitmapBytes_ += bytes;
  }

  // Counts the work of setting every pixel of the bitmap against the
  // statement cap, before it is done.
  void CountBitmapWork(const ScriptBitmap& b, const char* word) {
    // Rounded up: a 1000 × 1000 fill counts 1,000,000 / 16 = 62,500 statements.
    uint64_t pixels = uint64_t(b.width) * uint64_t(b.height);
    bitmapWork_ += (pixels + kBitmapPixelsPerStatement - 1) / kBitmapPixelsPerStatement;
    if (bitmapWork_ > kMaxRunStatements) {
      throw Fault{std::string("the bitmaps' ") + word + " work passes the " + std::to_string(kMaxRunStatements) +
                  " statements a script may run (a statement for each " +
                  std::to_string(kBitmapPixelsPerStatement) + " pixels set)"};
    }
  }

  // The rows of an inline bitmap: one line each, top first, the packed
  // row's bytes in hexadecimal (blanks between them are allowed).
  void ReadRows(ScriptBitmap* b, size_t rowBytes) {
    // A missing row is reported at the bitmap's own line.
    int first = line_;
    for (LONG y = 0; y < b->height; ++y) {
      if (next_ >= lines_.size()) {
        line_ = first;
        throw Fault{"the bitmap has " + std::to_string(y) + " of its " + std::to_string(b->height) + " rows"};
      }
      line_ = static_cast<int>(next_) + 1;
      // The digits go straight into the row as they are met (a photograph
      // is megabytes of them); a row with more digits than bytes is told
      // apart by their count alone.
      static const HexTable kHex = MakeHexTable();
      // The hex table is built once, on the first row read.
      uint8_t* row = b->bits.data() + rowBytes * static_cast<size_t>(y);
      size_t digits = 0;
      const std::string& line = lines_[next_++];
      // Two digits per byte; the row must end up with exactly this many.
      const size_t wanted = rowBytes * 2;
      // The fast path needs the exact length and nothing but digits; at the first other character
      // it stops, and the loop below writes the row again from its first digit.
      if (line.size() == wanted) {
        // The common row: its digits and nothing else, two to a byte.
        size_t i = 0;
        for (; i < rowBytes; ++i) {
          uint8_t high = kHex.value[static_cast<uint8_t>(line[2 * i])];
          uint8_t low = kHex.value[static_cast<uint8_t>(line[2 * i + 1])];
          if ((high | low) > 15) break;
          row[i] = static_cast<uint8_t>((high << 4) | low);
        }
        if (i == rowBytes) continue;
      }
      for (size_t i = 0; i < line.size(); ++i) {
        uint8_t v = kHex.value[static_cast<uint8_t>(line[i])];
        if (v > 15) {
          if (v == kHexBlank) continue;
          throw Fault{"a bitmap row holds hexadecimal digits only"};
        }
        // Only the first `wanted` digits are stored; the rest are still counted so the fault can
        // state the size. An even digit sets the high nibble and clears the low one, an odd digit
        // ORs in the low nibble. With rowBytes 2, "12 34" gives 0x12 0x34, while "12 3" holds 3
        // digits and fails as a row of 1 byte.
        if (digits < wanted) {
          row[digits / 2] = (digits & 1) != 0 ? static_cast<uint8_t>(row[digits / 2] | v) : static_cast<uint8_t>(v << 4);
        }
        ++digits;
      }
      if (digits != rowBytes * 2) {
        throw Fault{"a row of " + std::to_string(digits / 2) + " bytes where " + std::to_string(rowBytes) +
                    " are needed"};
      }
    }
  }

  // ---- Run statements.
  void Escape(Words& w, const std::string&) {
    ::tplxprint::Statement s;
    // An escape may stand inside or outside a page.
    s.escape = static_cast<int>(w.Int("the escape number", 0, 0x7FFFFFFF));
    while (!w.Done()) {
      if (w.Take("u8")) {
        // Each value is appended low byte first.
        Append(&s.input, static_cast<uint64_t>(w.Int("a u8", 0, 0xFF)), 1);
      } else if (w.Take("u16")) {
        // Negative values keep their low bytes: -1 as a u16 gives FF FF.
        Append(&s.input, static_cast<uint64_t>(w.Int("a u16", -0x8000, 0xFFFF)), 2);
      } else if (w.Take("u32")) {
        Append(&s.input, static_cast<uint64_t>(w.Int("a u32", -0x80000000LL, 0xFFFFFFFFLL)), 4);
      } else if (w.Take("text")) {
        std::u16string t = w.Text("the text", kMaxText);
        // Each UTF-16 unit below 0x100 becomes one byte; any other becomes '?'.
        for (char16_t c : t) s.input.push_back(static_cast<uint8_t>(c < 0x100 ? c : '?'));
      } else if (w.Take("wtext")) {
        // Each UTF-16 unit becomes two bytes, low byte first.
        for (char16_t c : w.Text("the text", kMaxText)) Append(&s.input, c, 2);
      } else if (w.Take("hex")) {
        std::string h = w.Plain("hexadecimal bytes");
        if (h.size() % 2 != 0) throw Fault{"hex takes whole bytes"};
        for (size_t i = 0; i < h.size(); i += 2) {
          if (!IsHexDigit(h[i]) || !IsHexDigit(h[i + 1])) throw Fault{"bad hexadecimal '" + h + "'"};
          s.input.push_back(static_cast<uint8_t>(HexValue(h[i]) * 16 + HexValue(h[i + 1])));
        }
      } else if (w.Take("zeros")) {
        s.input.resize(s.input.size() + static_cast<size_t>(w.Int("the count of zeros", 0, kMaxEscapeBytes)), 0);
      } else if (w.Take("out")) {
        s.outputSize = static_cast<int>(w.Int("the output size", 0, kMaxEscapeBytes));
      } else {
        throw Fault{"unexpected '" + w.Peek() + "' in an escape (u8, u16, u32, text, wtext, hex, zeros, out)"};
      }
      // Tested after each piece, so a single zeros of up to 1 MiB is caught at once.
      if (s.input.size() > kMaxEscapeBytes) throw Fault{"escape input beyond 1 MB"};
    }
    ::tplxprint::Statement& added = Add(StatementKind::Escape);
    // The statement is added only once every word has parsed.
    added.escape = s.escape;
    added.input = std::move(s.input);
    added.outputSize = s.outputSize;
  }
  // Little-endian: 0x1234 in 2 bytes gives 34 12.
  static void Append(std::vector<uint8_t>* out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  void Reset(Words& w, const std::string& k) {
    RequireOutsidePage(k);
    std::vector<DevmodeField> fields;
    while (!w.Done()) fields.push_back(ParseField(w));
    // A reset may carry no fields at all.
    Add(StatementKind::Reset).fields = std::move(fields);
  }

  void Icm(Words& w, const std::string& k) {
    RequireOutsidePage(k);
    if (w.Take("delete")) {
      w.End();
      Add(StatementKind::IcmDelete);
      return;
    }
    if (!w.Take("create")) throw Fault{"icm takes create or delete"};
    // The built-in profile is used unless a file replaces it.
    std::vector<uint8_t> profile = SampleProfile();
    if (w.Take("file")) {
      std::u16string wide = w.Text("the profile file name", 1024);
      std::string name(wide.begin(), wide.end());
      std::string path = !name.empty() && name[0] == '/' ? name : folder_ + "/" + name;
      std::string why;
      if (!ReadFileBytes(path, kMaxProfileBytes, &profile, &why))
        throw Fault{"cannot read the profile file '" + name + "': " + why};
      script_->readFiles.push_back(path);
    }
    w.End();
    Add(StatementKind::IcmCreate).profile = std::move(profile);
  }

  // A minimal printer profile: an ICC header with its signature.
  static std::vector<uint8_t> SampleProfile() {
    // 128 header bytes, all zero apart from the size and the four signatures below.
    std::vector<uint8_t> p(128, 0);
    p[3] = 128;  // size, big-endian
    std::memcpy(p.data() + 12, "prtr", 4);
    std::memcpy(p.data() + 16, "RGB ", 4);
    std::memcpy(p.data() + 20, "XYZ ", 4);
    std::memcpy(p.data() + 36, "acsp", 4);
    return p;
  }

  // The block is pushed after Add, so Body() then reaches the page's own list. Clearing
  // pageGlyphs_ lets each page count its glyphs afresh.
  void Page(Words& w, const std::string& k) {
    RequireOutsidePage(k);
    w.End();
    Add(StatementKind::Page);
    blocks_.push_back(Block{StatementKind::Page, line_, 1});
    pageGlyphs_.clear();
  }
  void EndPage(Words& w, const std::string&) {
    if (!InPage()) throw Fault{"endpage without page"};
    w.End();
    blocks_.pop_back();
  }
  void Repeat(Words& w, const std::string& k) {
    RequireOutsidePage(k);
    // Only repeats can be open here, since RequireOutsidePage refuses a repeat inside a page.
    if (blocks_.size() >= kMaxNesting) throw Fault{"repeats nested deeper than " + std::to_string(kMaxNesting)};
    // A count of 0 is allowed: its body is still parsed, but adds nothing to the runs.
    int count = static_cast<int>(w.Int("the repeat count", 0, kMaxRepeat));
    w.End();
    Add(StatementKind::Repeat).count = count;
    blocks_.push_back(Block{StatementKind::Repeat, line_, static_cast<uint64_t>(count)});
  }
  void EndRepeat(Words& w, const std::string&) {
    if (blocks_.empty() || blocks_.back().kind != StatementKind::Repeat) {
      throw Fault{InPage() ? "endrepeat inside a page" : "endrepeat without repeat"};
    }
    w.End();
    blocks_.pop_back();
  }

  // ---- Drawing state.
  void Clip(Words& w, const std::string&) {
    // clip none leaves no rectangles and so sets a null clip. Every rectangle is checked once all
    // are read, and one ClipState is shared by all later draw ops.
    auto clip = std::make_shared<ClipState>();
    if (w.Take("none")) {
    } else if (w.Take("rect")) {
      clip->rects.push_back(w.Rect("the clip rectangle"));
    } else if (w.Take("rects")) {
      while (!w.Done()) clip->rects.push_back(w.Rect("a clip rectangle"));
      // "clip rects" with no rectangle is a fault rather than the same as none.
      if (clip->rects.empty()) throw Fault{"clip rects needs at least one rectangle"};
    } else {
      throw Fault{"clip takes none, rect or rects"};
    }
    w.End();
    for (const RECTL& r : clip->rects) {
      if (r.left >= r.right || r.top >= r.bottom) throw Fault{"a clip rectangle must have left < right, top < bottom"};
    }
    state_.clip = clip->rects.empty() ? nullptr : std::shared_ptr<const ClipState>(clip);
  }

  void Brush(Words& w, const std::string&) {
    BrushState b;
    if (w.Take("none")) {
      b.kind = BrushKind::None;
    } else if (w.Take("solid")) {
      b.kind = BrushKind::Solid;
      b.color = w.Color("the brush colour");
    } else if (w.Take("hatch")) {
      static const char* const kStyles[] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
      std::string style = w.Plain("the hatch style");
      // HS_DDI_MAX serves as "not found"; a style's position in kStyles is its hatch value.
      b.hatch = HS_DDI_MAX;
      for (ULONG i = 0; i < HS_DDI_MAX; ++i) {
        if (style == kStyles[i]) b.hatch = i;
      }
      if (b.hatch == HS_DDI_MAX) throw Fault{"unknown hatch style '" + style + "'"};
      b.kind = BrushKind::Hatch;
      b.color = w.Color("the hatch colour");
      b.background = w.Color("the hatch background");
    } else if (w.Take("pattern")) {
      b.kind = BrushKind::Pattern;
      b.bitmap = BitmapIndex(w.Plain("the pattern bitmap"));
    } else {
      throw Fault{"brush takes none, solid, hatch or pattern"};
    }
    // hosticm may follow any brush, none included.
    b.hostIcm = w.Take("hosticm");
    w.End();
    state_.brush = b;
  }

  void Pen(Words& w, const std::string&) {
    PenState p;
    p.color = w.Color("the pen colour");
    // Options may come in any order; a later one of the same kind replaces an earlier one.
    while (!w.Done()) {
      if (w.Take("width")) {
        p.width = static_cast<float>(w.Real("the pen width", 0, kMaxPenWidth));
      } else if (w.Take("geometric")) {
        p.geometric = true;
      } else if (w.Take("join")) {
        std::string j = w.Plain("the join");
        // 99 marks an unknown name.
        p.join = j == "round" ? JOIN_ROUND : j == "bevel" ? JOIN_BEVEL : j == "miter" ? JOIN_MITER : 99;
        if (p.join == 99) throw Fault{"unknown join '" + j + "'"};
      } else if (w.Take("cap")) {
        std::string c = w.Plain("the cap");
        p.cap = c == "round" ? ENDCAP_ROUND : c == "square" ? ENDCAP_SQUARE : c == "butt" ? ENDCAP_BUTT : 99;
        if (p.cap == 99) throw Fault{"unknown cap '" + c + "'"};
      } else if (w.Take("style")) {
        std::string list = w.Plain("the dash lengths");
        size_t start = 0;
        // The loop runs once more after the last comma, so "4,2" gives 4 and 2, while "4," fails
        // on its empty item.
        while (start <= list.size()) {
          size_t comma = list.find(',', start);
          if (comma == std::string::npos) comma = list.size();
          std::string item = list.substr(start, comma - start);
          char* end = nullptr;
          double v = std::strtod(item.c_str(), &end);
          if (item.empty() || end != item.c_str() + item.size() || !(v > 0) || v > kMaxPenWidth) {
            throw Fault{"bad dash length '" + item + "'"};
          }
          p.style.push_back(static_cast<float>(v));
          start = comma + 1;
        }
        // The limit is tested only after the whole list has been read.
        if (p.style.size() > 16) throw Fault{"at most 16 dash lengths"};
      } else {
        throw Fault{"unexpected '" + w.Peek() + "' in a pen (width, geometric, join, cap, style)"};
      }
    }
    // A non-geometric pen must keep width 1.
    if (!p.geometric && p.width != 1) throw Fault{"a pen wider than 1 must be geometric"};
    state_.pen = p;
  }

  void Mix(Words& w, const std::string&) {
    // The range test alone lets through e.g. 0x0D11, whose low byte 0x11 the byte test below
    // refuses.
    MIX m = static_cast<MIX>(w.Int("the mix", 0x0101, 0x1010));
    if ((m & 0xFF) < R2_BLACK || (m & 0xFF) > R2_WHITE || (m >> 8) < R2_BLACK || (m >> 8) > R2_WHITE) {
      throw Fault{"a mix is two R2 codes of 1 to 16: foreground | background << 8"};
    }
    w.End();
    state_.mix = m;
  }

  void FillMode(Words& w, const std::string&) {
    if (w.Take("alternate")) {
      state_.fillMode = FP_ALTERNATEMODE;
    } else if (w.Take("winding")) {
      state_.fillMode = FP_WINDINGMODE;
    } else {
      throw Fault{"fillmode takes alternate or winding"};
    }
    w.End();
  }

  void Font(Words& w, const std::string&) {
    // Every font statement makes a new FontState. pageGlyphs_ keys on its address, so glyphs are
    // counted again after a new font statement.
    auto font = std::make_shared<FontState>();
    standin::FontParams& params = font->params;
    double size = 24;
    bool matrix = false;
    while (!w.Done()) {
      if (w.Take("size")) {
        size = w.Real("the font size", 1, kMaxFontSize);
      } else if (w.Take("face")) {
        params.face = params.family = w.Text("the face name", 31);
      } else if (w.Take("bold")) {
        params.fontType |= FO_SIM_BOLD;
      } else if (w.Take("italic")) {
        params.fontType |= FO_SIM_ITALIC;
      } else if (w.Take("fixed")) {
        params.fixedPitch = true;
      } else if (w.Take("matrix")) {
        matrix = true;
        params.transform.eM11 = static_cast<float>(w.Real("the matrix", -100, 100));
        params.transform.eM12 = static_cast<float>(w.Real("the matrix", -100, 100));
        params.transform.eM21 = static_cast<float>(w.Real("the matrix", -100, 100));
        params.transform.eM22 = static_cast<float>(w.Real("the matrix", -100, 100));
      } else {
        throw Fault{"unexpected '" + w.Peek() + "' in a font (size, face, bold, italic, fixed, matrix)"};
      }
    }
    // size / unitsPerEm scales both axes; an explicit matrix replaces this, and the size is then
    // ignored.
    if (!matrix) {
      float scale = static_cast<float>(size / params.unitsPerEm);
      params.transform = XFORML{scale, 0, 0, scale, 0, 0};
    }
    state_.font = font;
  }

  // ---- Drawing.
  DrawOp& Draw(const std::string& keyword, DrawKind kind) {
    // state_ is copied, so later state statements leave earlier ops alone; clip and font are
    // shared through their pointers.
    RequirePage(keyword);
    ::tplxprint::Statement& s = Add(StatementKind::Draw);
    s.draw.kind = kind;
    s.draw.line = line_;
    s.draw.state = state_;
    return s.draw;
  }

  static ULONG Rop4(Words& w) { return static_cast<ULONG>(w.Int("the rop4", 0, 0xFFFF)); }

  void Fill(Words& w, const std::string& k) {
    RECTL r = w.Rect("the rectangle");
    ULONG rop4 = 0xF0F0;  // the brush
    // An explicit rop4 replaces the brush default.
    if (w.Take("rop4")) rop4 = Rop4(w);
    w.End();
    if (state_.brush.kind == BrushKind::None) throw Fault{"fill needs a brush"};
    DrawOp& op = Draw(k, DrawKind::Fill);
    op.rect = r;
    op.rop4 = rop4;
  }

  void Mask(Words& w, DrawOp* op) {
    op->mask = BitmapIndex(w.Plain("the mask bitmap"));
    // Any other format is refused.
    if (script_->bitmaps[op->mask].format != BMF_1BPP) throw Fault{"a mask is a bitmap of 1 bit a pixel"};
    if (w.Take("at")) op->maskPoint = w.Point("the mask point");
  }

  void Blit(Words& w, const std::string& k) { BlitOrCopy(w, k, DrawKind::Blit); }
  void Copy(Words& w, const std::string& k) { BlitOrCopy(w, k, DrawKind::Copy); }

  void BlitOrCopy(Words& w, const std::string& k, DrawKind kind) {
    int bitmap = BitmapIndex(w.Plain("the bitmap"));
    const ScriptBitmap& b = script_->bitmaps[bitmap];
    POINTL at = w.Point("the position");
    // Without 'size', the whole bitmap's size is used.
    LONG width = b.width;
    LONG height = b.height;
    POINTL from{0, 0};
    ULONG rop4 = 0;
    bool haveRop = false;
    DrawOp op;
    while (!w.Done()) {
      if (w.Take("size")) {
        width = static_cast<LONG>(w.Int("the width", 1, kMaxCoordinate));
        height = static_cast<LONG>(w.Int("the height", 1, kMaxCoordinate));
      } else if (w.Take("from")) {
        from = w.Point("the source point");
      } else if (kind == DrawKind::Blit && w.Take("rop4")) {
        rop4 = Rop4(w);
        haveRop = true;
      } else if (kind == DrawKind::Blit && w.Take("mask")) {
        Mask(w, &op);
      } else {
        throw Fault{"unexpected '" + w.Peek() + "' in " + k};
      }
    }
    DrawOp& added = Draw(k, kind);
    added.bitmap = bitmap;
    added.mask = op.mask;
    added.maskPoint = op.maskPoint;
    // At 10 20 with a 100 × 50 bitmap gives 10 20 110 70.
    added.rect = RECTL{at.x, at.y, at.x + width, at.y + height};
    added.from = from;
    // Without a rop4: a copy, through the mask when there is one.
    added.rop4 = haveRop ? rop4 : op.mask >= 0 ? 0xAACC : 0xCCCC;
  }

  void Stretch(Words& w, const std::string& k) {
    bool rop = k == "stretchrop";
    int bitmap = BitmapIndex(w.Plain("the bitmap"));
    const ScriptBitmap& b = script_->bitmaps[bitmap];
    RECTL target = w.Rect("the target rectangle");
    // Without 'from', the whole bitmap is the source.
    RECTL source{0, 0, b.width, b.height};
    ULONG mode = COLORONCOLOR;
    ULONG rop4 = 0xCCCC;
    DrawOp op;
    while (!w.Done()) {
      if (w.Take("from")) {
        source = w.Rect("the source rectangle");
      } else if (w.Take("mode")) {
        // Any name not listed maps to 0, which is refused below.
        std::string m = w.Plain("the stretch mode");
        mode = m == "blackonwhite"   ? BLACKONWHITE
               : m == "whiteonblack" ? WHITEONBLACK
               : m == "coloroncolor" ? COLORONCOLOR
               : m == "halftone"     ? HALFTONE
                                     : 0;
        if (mode == 0) throw Fault{"unknown stretch mode '" + m + "'"};
      } else if (rop && w.Take("rop4")) {
        rop4 = Rop4(w);
      } else if (w.Take("mask")) {
        Mask(w, &op);
      } else {
        throw Fault{"unexpected '" + w.Peek() + "' in " + k};
      }
    }
    // Only equal edges are refused; a rectangle with left > right passes.
    if (target.left == target.right || target.top == target.bottom || source.left == source.right ||
        source.top == source.bottom) {
      throw Fault{"a stretch needs rectangles of some width and height"};
    }
    DrawOp& added = Draw(k, rop ? DrawKind::StretchRop : DrawKind::Stretch);
    added.bitmap = bitmap;
    added.mask = op.mask;
    added.maskPoint = op.maskPoint;
    added.rect = target;
    added.source = source;
    added.mode = mode;
    added.rop4 = rop4;
  }

  // ---- Paths.
  FIX Fix(Words& w, const char* what) {
    // Multiplying by 16 and rounding gives 28.4 fixed point: 1.5 becomes 24, and -0.03 becomes 0.
    return static_cast<FIX>(std::llround(w.Real(what, -double(kMaxCoordinate), double(kMaxCoordinate)) * 16));
  }
  POINTFIX FixPoint(Words& w, const char* what) {
    POINTFIX p;
    p.x = Fix(w, what);
    p.y = Fix(w, what);
    return p;
  }

  void Path(Words& w, const std::string& k) {
    RequirePage(k);
    w.End();
    // Path statements add nothing to the body until the path ends; path_ collects the figures.
    inPath_ = true;
    pathLine_ = line_;
    path_.clear();
    pathPoints_ = 0;
    figureOpen_ = false;
  }
  void Move(Words& w, const std::string&) {
    // The previous figure, if still open, must hold a segment.
    CheckFigureEnded();
    standin::PathFigure f;
    f.start = FixPoint(w, "the start point");
    w.End();
    path_.push_back(f);
    figureOpen_ = true;
    // The start point counts against kMaxPathPoints.
    ++pathPoints_;
  }
  void Segment(Words& w, bool bezier) {
    if (!figureOpen_) throw Fault{"a figure starts with 'move'"};
    standin::PathSegment seg;
    seg.bezier = bezier;
    while (!w.Done()) seg.points.push_back(FixPoint(w, "a point"));
    // line needs at least one point; bezier needs points in threes, such as 3 or 6.
    if (seg.points.empty() || (bezier && seg.points.size() % 3 != 0)) {
      throw Fault{bezier ? "bezier takes points in threes (two control points and the end)" : "line takes points"};
    }
    pathPoints_ += seg.points.size();
    if (pathPoints_ > kMaxPathPoints) throw Fault{"a path of more than " + std::to_string(kMaxPathPoints) + " points"};
    path_.back().segments.push_back(std::move(seg));
  }
  void Line(Words& w, const std::string&) { Segment(w, false); }
  void Bezier(Words& w, const std::string&) { Segment(w, true); }
  void Close(Words& w, const std::string&) {
    if (!figureOpen_) throw Fault{"close without an open figure"};
    w.End();
    CheckFigureEnded();
    // A closed figure ends it; the next line or bezier needs a new move.
    path_.back().closed = true;
    figureOpen_ = false;
  }
  void CheckFigureEnded() {
    if (figureOpen_ && path_.back().segments.empty()) throw Fault{"a figure needs a line or a Bezier"};
  }
  void PathEnd(Words& w, const std::string& k) {
    w.End();
    CheckFigureEnded();
    if (path_.empty()) throw Fault{"an empty path"};
    DrawKind kind = k == "stroke" ? DrawKind::Stroke : k == "fillpath" ? DrawKind::FillPath : DrawKind::StrokeFill;
    // Only a stroke works without a brush.
    if (kind != DrawKind::Stroke && state_.brush.kind == BrushKind::None) throw Fault{k + " needs a brush"};
    inPath_ = false;
    DrawOp& op = Draw(k, kind);
    // The op carries the path's first line, not the line of its end.
    op.line = pathLine_;
    op.figures = std::move(path_);
    // The moved-from vector is cleared so the next path starts empty.
    path_.clear();
  }

  // ---- Text.
  void Text(Words& w, const std::string& k) {
    DrawOp op;
    op.at = w.Point("the position");
    op.text = w.Text("the text", kMaxText);
    // An empty text is a fault.
    if (op.text.empty()) throw Fault{"an empty text"};
    while (!w.Done()) {
      if (w.Take("vertical")) {
        op.string.vertical = true;
      } else if (w.Take("reversed")) {
        op.string.reversed = true;
      } else if (w.Take("glyphs")) {
        op.string.glyphIndex = true;
      } else if (w.Take("batch")) {
        op.string.givePositions = false;
        op.string.batchSize = static_cast<ULONG>(w.Int("the batch size", 1, kMaxText));
      } else if (w.Take("opaque")) {
        op.opaque = true;
        op.opaqueRect = w.Rect("the opaque rectangle");
      } else if (w.Take("extra")) {
        op.extra = true;
        op.extraRect = w.Rect("the extra rectangle");
      } else if (w.Take("color")) {
        op.textColor = w.Color("the text colour");
      } else if (w.Take("background")) {
        op.background = w.Color("the background colour");
      } else {
        throw Fault{"unexpected '" + w.Peek() + "' in text"};
      }
    }
    // The default font is stored in state_, so later texts share it and their glyphs count once a
    // page.
    if (!state_.font) state_.font = std::make_shared<FontState>(DefaultFont());
    DrawOp& added = Draw(k, DrawKind::Text);
    // Draw fills in the state; op is then assigned over the whole op, so kind, line and state are
    // put back.
    DrawState state = added.state;
    added = std::move(op);
    added.kind = DrawKind::Text;
    added.line = line_;
    added.state = state;
    CountGlyphWork(added);
  }

  // Counts the rasterising of a text's glyphs against the statement cap
  // before anything is drawn: each glyph the page has not yet asked of the
  // font statement in force, at the font's largest cell, repeats
  // multiplied.
  void CountGlyphWork(const DrawOp& op) {
    // A cell of 100 × 100 with 10 new characters gives 100,000 pixels, which is 391 statements;
    // inside a repeat of 1000 that becomes 391,000.
    SIZEL cell = standin::LargestGlyphCell(op.state.font->params);
    uint64_t cellPixels = uint64_t(cell.cx) * uint64_t(cell.cy);
    uint64_t pixels = 0;
    for (char16_t c : op.text) {
      // insert() returns true in .second only for a (font, character) pair the page has not seen
      // yet.
      if (pageGlyphs_.insert({op.state.font.get(), c}).second) pixels = CappedSum(pixels, cellPixels);
    }
    uint64_t work = (pixels + kGlyphPixelsPerStatement - 1) / kGlyphPixelsPerStatement;
    glyphWork_ = CappedSum(glyphWork_, CappedProduct(work, RunsOfOpenBlocks()));
    if (CappedSum(bitmapWork_, glyphWork_) > kMaxRunStatements) {
      throw Fault{"the text's glyphs (cells of " + std::to_string(cell.cx) + " x " + std::to_string(cell.cy) +
                  " pixels) take the work past the " + std::to_string(kMaxRunStatements) +
                  " statements a script may run (a statement for each " + std::to_string(kGlyphPixelsPerStatement) +
                  " pixels of a glyph's cell, each glyph once a page, repeats multiplied)"};
    }
  }

  // The same as a font statement with no words, at size 24.
  static FontState DefaultFont() {
    FontState f;
    float scale = 24.0f / f.params.unitsPerEm;
    f.params.transform = XFORML{scale, 0, 0, scale, 0, 0};
    return f;
  }

  std::string file_;
  std::string folder_;
  Script* script_;
  std::vector<std::string> lines_;
  // The index of the next line to read; line_ is the 1-based line used in faults.
  size_t next_ = 0;
  int line_ = 0;
  bool started_ = false;
  int devmodeNoneLine_ = 0;
  std::vector<Block> blocks_;
  // Names to indexes in script_->bitmaps, used for the duplicate check and for lookups.
  std::map<std::string, int> bitmaps_;
  size_t bitmapBytes_ = 0;   // what the script's bitmaps hold
  uint64_t bitmapWork_ = 0;  // their fills and checkers, in statements
  uint64_t glyphWork_ = 0;   // the texts' glyph rasterising, in statements
  // The glyphs the current page's texts asked for, by font statement.
  std::set<std::pair<const FontState*, char16_t>> pageGlyphs_;
  // The drawing state in force, copied into each draw op.
  DrawState state_;
  bool inPath_ = false;
  // The 'path' line, used in faults and in the finished op.
  int pathLine_ = 0;
  // True between a move and the next close or move; segments are accepted only then.
  bool figureOpen_ = false;
  size_t pathPoints_ = 0;
  std::vector<standin::PathFigure> path_;
};

}  // namespace

// Parses into a local Script, so *script changes only on success; an empty folder becomes ".".
bool ParseScript(const std::string& text, const std::string& fileName, const std::string& folder, Script* script,
                 std::string* error) {
  Script parsed;
  parsed.fileName = fileName;
  Parser parser(fileName, folder.empty() ? "." : folder, &parsed);
  if (!parser.Run(text, error)) return false;
  *script = std::move(parsed);
  return true;
}

bool LoadScript(const std::string& path, Script* script, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadFileBytes(path, hostkit::kMaxScriptBytes, &bytes, &why)) {
    *error = path + ": cannot read the script (" + why + ")";
    return false;
  }
  size_t slash = path.find_last_of('/');
  // "a/b.txt" gives "a", "/b.txt" gives "/" (slash at 0), and "b.txt" gives ".".
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  return ParseScript(std::string(bytes.begin(), bytes.end()), path, folder, script, error);
}

// The list is built once, on the first call.
const std::vector<std::string>& DevmodeFieldNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const FieldInfo& f : kFields) n.push_back(f.name);
    return n;
  }();
  return names;
}

}  // namespace tplxprint
