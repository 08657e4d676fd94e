// rcgen: turns a resource script into the C++ source of a module's resource
// table (the StandinResources symbol the stand-in loader reads; see
// win/loader.h). Built and run at build time by tplx_add_resource_module
// (cmake/resources.cmake).
//
// Usage: rcgen <script> <output.cpp> [<depfile>]
//
// Script format: UTF-8 text. Outside quoted texts, '#' or "//" starts a
// comment that runs to the end of the line; line breaks are blanks.
//
//   LANGUAGE <number>               language of the resources that follow,
//                                   e.g. 0x0409 (English, US) or 0x0411
//                                   (Japanese); 0 (neutral) until given
//   STRINGTABLE BEGIN               a string table: pairs of an id
//     <id> "<text>"                 (0-65535) and its text, up to END;
//     ...                           "{" and "}" may stand for BEGIN and END
//   END
//   RCDATA <id> "<file>"            the bytes of a file as an RT_RCDATA
//                                   resource
//   RESOURCE <type> <id> "<file>"   the bytes of a file under any type
//   DIALOG <id> <x> <y> <cx> <cy>   a dialog template (RT_DIALOG, the
//     [STYLE <number>]              classic DLGTEMPLATE layout); the stand-in
//     [EXSTYLE <number>]            takes its units as pixels, the box as the
//     [CAPTION "<text>"]            client area; STYLE defaults to WS_POPUP |
//     [FONT <points> "<face>"]      WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
//   BEGIN                           FONT adds DS_SETFONT and the font
//     CONTROL "<text>" <id> <class> <style> <x> <y> <cx> <cy> [EXSTYLE <n>]
//     ...                           one item each: <class> a name or text
//   END                             (Button, Edit, Static, ListBox,
//                                   ScrollBar, ComboBox go as ordinals),
//                                   <style> OR-ed with WS_CHILD | WS_VISIBLE
//
//   BITMAP <id> <cx> <cy> <rgb>     a synthetic RT_BITMAP: a 24-bit DIB of
//     [<figure>]...                 cx x cy pixels of one colour (0xRRGGBB)
//                                   framed in one black pixel, with the
//                                   figures drawn over it in order:
//     PAGES <cols> <rows> <order>   the inside split by grey lines into
//                                   cols x rows pages (1-16 each), each
//                                   numbered in black in the order
//                                   RIGHT_DOWN, LEFT_DOWN, DOWN_RIGHT or
//                                   DOWN_LEFT (the first word the way along
//                                   a row or column, the second to the next)
//     EDGE <side>                   a dark band with white holes along the
//                                   side TOP, BOTTOM, LEFT or RIGHT (a bound
//                                   edge)
//     NUMBER <n>                    the number 0-9999 in white, as large as
//                                   fits, in the middle
//     BANDS                         colour bars: the inside's upper two
//                                   thirds in eight bands (white, yellow,
//                                   cyan, green, magenta, red, blue, black),
//                                   the lower third a grey ramp from black
//                                   to white
//     INDEXED                       the bitmap written as an 8-bit DIB with
//                                   a table of its colours (at most 256),
//                                   as a picture the dialogs draw through
//                                   a colour adjustment must be
//                                   The numbers are drawn in a 3 x 5 pixel
//                                   digit face, scaled by whole pixels.
//   ICON <id> <rgb>                 a synthetic icon group (RT_GROUP_ICON) of
//                                   one 16 x 16 image (RT_ICON) of that colour
//   CURSOR <id>                     a synthetic cursor group (RT_GROUP_CURSOR)
//                                   of one 16 x 16 image (RT_CURSOR),
//                                   hot spot at the top-left corner
//   MENU <id> BEGIN                 a menu template (RT_MENU): items
//     MENUITEM "<text>" <id>        with their command ids, and popups
//     POPUP "<text>" BEGIN ... END  holding further items
//   END
//   FONTMETRICS <id> BEGIN          a device font's metric block (resource
//     FACE "<name>"                 type 258): a u32 total size, the u32
//     STYLE "<name>"                offset of the IFIMETRICS inside the
//     CHARSET <n> WEIGHT <n>        block (8), then the IFIMETRICS in the
//     PITCH <n>                     64-bit Windows layout followed by its
//     UNITS <n>                     family, style, face and unique names
//     AVERAGE <n> MAXIMUM <n>       (the family and unique names are the
//     ASCENT <n> DESCENT <n>        face's), each terminated. Every field is
//   END                             required, each once: CHARSET (0-255) the
//                                   character set, WEIGHT (1-1000), PITCH
//                                   (0-255) the pitch and family byte, UNITS
//                                   (1-16384) the units to the em, AVERAGE
//                                   and MAXIMUM the average and widest
//                                   advances and ASCENT and DESCENT the
//                                   heights above and below the baseline,
//                                   in those units (0-32767); the font box
//                                   runs from 0 to MAXIMUM across and from
//                                   -DESCENT to ASCENT up
//
// Commas between the numbers of a statement are optional.
//
// An <id> or <type> is a number from 1 to 65535 (decimal or 0x hex) or a
// name of letters, digits and '_' starting with a letter or '_'. Files are
// named relative to the script's folder. Texts take the C escapes \n \t \r
// \a \b \f \v \\ \" \' \? \0 (octal, up to three digits), \xH (one to four
// hex digits: one UTF-16 unit) and \uHHHH; other characters are UTF-8 and
// become UTF-16. A string id may appear once per language; strings are
// stored in the Windows string-table layout (blocks of 16).
//
// Errors are reported as "<script>:<line>: <message>" with exit status 1,
// and no output is written.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "win/ddi.h"

namespace {

struct Token {
  enum Kind { Word, Number, Text, End } kind = End;
  std::string word;  // Word: as written; Number: as written
  uint32_t number = 0;
  std::u16string text;  // Text: decoded
  std::string raw;      // Text: the UTF-8 bytes between the quotes, decoded escapes
  int line = 0;
};

struct Failure {
  int line;
  std::string message;
};

// ---- Reading the script.

class Lexer {
 public:
  explicit Lexer(const std::string& source) : s_(source) {}

  // The next token, left to be read again.
  Token Peek() {
    size_t pos = pos_;
    int line = line_;
    Token t = Next();
    pos_ = pos;
    line_ = line;
    return t;
  }

  Token Next() {
    SkipBlanks();
    Token t;
    t.line = line_;
    if (pos_ >= s_.size()) return t;
    char c = s_[pos_];
    if (c == '"') {
      ReadText(&t);
    } else if (IsDigit(c)) {
      ReadNumber(&t);
    } else if (IsNameStart(c) || c == '{' || c == '}') {
      size_t start = pos_++;
      if (c != '{' && c != '}') {
        while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
      }
      t.kind = Token::Word;
      t.word = s_.substr(start, pos_ - start);
    } else {
      throw Failure{line_, std::string("unexpected character '") + c + "'"};
    }
    return t;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
  static bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void SkipBlanks() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
        ++pos_;
      } else if (c == '#' || (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/')) {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  void ReadNumber(Token* t) {
    size_t start = pos_;
    uint64_t value = 0;
    if (s_[pos_] == '0' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
      pos_ += 2;
      size_t digits = 0;
      while (pos_ < s_.size() && HexValue(s_[pos_]) >= 0) {
        value = value * 16 + static_cast<uint64_t>(HexValue(s_[pos_++]));
        if (value > 0xFFFFFFFFu) throw Failure{line_, "number too large"};
        ++digits;
      }
      if (digits == 0) throw Failure{line_, "hex number without digits"};
    } else {
      while (pos_ < s_.size() && IsDigit(s_[pos_])) {
        value = value * 10 + static_cast<uint64_t>(s_[pos_++] - '0');
        if (value > 0xFFFFFFFFu) throw Failure{line_, "number too large"};
      }
    }
    if (pos_ < s_.size() && IsNameChar(s_[pos_])) throw Failure{line_, "malformed number"};
    t->kind = Token::Number;
    t->number = static_cast<uint32_t>(value);
    t->word = s_.substr(start, pos_ - start);
  }

  void Append(Token* t, uint32_t cp) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      t->text += static_cast<char16_t>(0xD800 + (cp >> 10));
      t->text += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      t->text += static_cast<char16_t>(cp);
    }
  }

  // One UTF-8 character starting at pos_; malformed bytes are an error.
  uint32_t ReadUtf8() {
    unsigned char b = static_cast<unsigned char>(s_[pos_]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) throw Failure{line_, "malformed UTF-8"};
    uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    ++pos_;
    for (int i = 0; i < extra; ++i) {
      if (pos_ >= s_.size() || (static_cast<unsigned char>(s_[pos_]) & 0xC0) != 0x80) {
        throw Failure{line_, "malformed UTF-8"};
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s_[pos_++]) & 0x3F);
    }
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      throw Failure{line_, "malformed UTF-8"};
    }
    return cp;
  }

  void ReadText(Token* t) {
    t->kind = Token::Text;
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size() || s_[pos_] == '\n') throw Failure{line_, "text without closing quote"};
      char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        return;
      }
      if (c != '\\') {
        size_t start = pos_;
        Append(t, ReadUtf8());
        t->raw += s_.substr(start, pos_ - start);
        continue;
      }
      ++pos_;
      if (pos_ >= s_.size()) throw Failure{line_, "text without closing quote"};
      char e = s_[pos_++];
      uint32_t unit = 0;
      switch (e) {
        case 'n': unit = '\n'; break;
        case 't': unit = '\t'; break;
        case 'r': unit = '\r'; break;
        case 'a': unit = '\a'; break;
        case 'b': unit = '\b'; break;
        case 'f': unit = '\f'; break;
        case 'v': unit = '\v'; break;
        case '\\': unit = '\\'; break;
        case '"': unit = '"'; break;
        case '\'': unit = '\''; break;
        case '?': unit = '?'; break;
        case 'x':
        case 'u': {
          int digits = 0;
          while (digits < 4 && pos_ < s_.size() && HexValue(s_[pos_]) >= 0) {
            unit = unit * 16 + static_cast<uint32_t>(HexValue(s_[pos_++]));
            ++digits;
          }
          if (digits == 0 || (e == 'u' && digits != 4)) throw Failure{line_, std::string("malformed \\") + e + " escape"};
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            unit = static_cast<uint32_t>(e - '0');
            for (int i = 0; i < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++i) {
              unit = unit * 8 + static_cast<uint32_t>(s_[pos_++] - '0');
            }
            break;
          }
          throw Failure{line_, std::string("unknown escape \\") + e};
      }
      t->text += static_cast<char16_t>(unit);
      if (unit < 0x80) t->raw += static_cast<char>(unit);
    }
  }

  const std::string& s_;
  size_t pos_ = 0;
  int line_ = 1;
};

// ---- What the script describes.

struct Id {
  bool isName = false;
  uint32_t number = 0;
  std::string name;
};

struct Blob {
  Id type;
  Id id;
  uint32_t language = 0;
  std::vector<unsigned char> bytes;
};

struct DialogItem {
  std::u16string text;
  uint32_t id = 0;
  std::u16string className;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int32_t box[4] = {};
};

struct Dialog {
  uint32_t language = 0;
  uint32_t id = 0;
  uint32_t style = 0x80C80080u;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
  uint32_t exStyle = 0;
  int32_t box[4] = {};
  std::u16string caption;
  bool hasFont = false;
  uint32_t fontPoints = 0;
  std::u16string fontFace;
  std::vector<DialogItem> items;
};

struct MenuItem {
  std::u16string text;
  uint32_t id = 0;
  bool popup = false;
  std::vector<MenuItem> children;
};

struct Script {
  // language -> string id -> text
  std::map<uint32_t, std::map<uint32_t, std::u16string>> strings;
  std::vector<Blob> blobs;
  std::vector<Dialog> dialogs;
  std::vector<std::string> files;  // read files, for the depfile
  uint32_t nextImageId = 1;        // ids of the RT_ICON and RT_CURSOR images
};

Id ReadId(Lexer& lex, const char* what) {
  Token t = lex.Next();
  Id id;
  if (t.kind == Token::Number) {
    if (t.number < 1 || t.number > 0xFFFF) throw Failure{t.line, std::string(what) + " out of range 1-65535"};
    id.number = t.number;
  } else if (t.kind == Token::Word && t.word != "{" && t.word != "}") {
    id.isName = true;
    id.name = t.word;
  } else {
    throw Failure{t.line, std::string("expected ") + what};
  }
  return id;
}

std::vector<unsigned char> ReadFileBytes(const std::filesystem::path& path, int line) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{line, "cannot read " + path.string()};
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > 0x7FFFFFFF) throw Failure{line, "file too large: " + path.string()};
  return bytes;
}

void ReadStringTable(Lexer& lex, uint32_t language, Script* script) {
  Token open = lex.Next();
  if (open.kind != Token::Word || (open.word != "BEGIN" && open.word != "{")) {
    throw Failure{open.line, "expected BEGIN after STRINGTABLE"};
  }
  for (;;) {
    Token t = lex.Next();
    if (t.kind == Token::Word && (t.word == "END" || t.word == "}")) return;
    if (t.kind != Token::Number) throw Failure{t.line, "expected a string id or END"};
    if (t.number > 0xFFFF) throw Failure{t.line, "string id out of range 0-65535"};
    Token text = lex.Next();
    if (text.kind != Token::Text) throw Failure{text.line, "expected the text of string " + t.word};
    if (text.text.size() > 0xFFFF) throw Failure{text.line, "text too long"};
    auto& table = script->strings[language];
    if (table.count(t.number) != 0) throw Failure{t.line, "string " + t.word + " given twice"};
    table[t.number] = text.text;
  }
}

uint32_t ReadNumber(Lexer& lex, const char* what, uint32_t maximum) {
  Token t = lex.Next();
  if (t.kind != Token::Number || t.number > maximum) throw Failure{t.line, std::string("expected ") + what};
  return t.number;
}

void ReadBox(Lexer& lex, int32_t* box) {
  for (int i = 0; i < 4; ++i) box[i] = static_cast<int32_t>(ReadNumber(lex, "a dialog-unit number", 0x7FFF));
}

Dialog ReadDialog(Lexer& lex, uint32_t language) {
  Dialog dialog;
  dialog.language = language;
  Token id = lex.Next();
  if (id.kind != Token::Number || id.number < 1 || id.number > 0xFFFF) throw Failure{id.line, "expected a dialog id 1-65535"};
  dialog.id = id.number;
  ReadBox(lex, dialog.box);
  for (;;) {
    Token t = lex.Next();
    if (t.kind == Token::Word && t.word == "STYLE") {
      dialog.style = ReadNumber(lex, "a style number", 0xFFFFFFFFu);
    } else if (t.kind == Token::Word && t.word == "EXSTYLE") {
      dialog.exStyle = ReadNumber(lex, "an extended style number", 0xFFFFFFFFu);
    } else if (t.kind == Token::Word && t.word == "FONT") {
      dialog.fontPoints = ReadNumber(lex, "a point size", 0xFFFF);
      Token face = lex.Next();
      if (face.kind != Token::Text) throw Failure{face.line, "expected the font's face name"};
      dialog.fontFace = face.text;
      dialog.hasFont = true;
    } else if (t.kind == Token::Word && t.word == "CAPTION") {
      Token text = lex.Next();
      if (text.kind != Token::Text) throw Failure{text.line, "expected the caption text"};
      dialog.caption = text.text;
    } else if (t.kind == Token::Word && (t.word == "BEGIN" || t.word == "{")) {
      break;
    } else {
      throw Failure{t.line, "expected STYLE, EXSTYLE, CAPTION, FONT or BEGIN in a dialog"};
    }
  }
  for (;;) {
    Token t = lex.Next();
    if (t.kind == Token::Word && (t.word == "END" || t.word == "}")) return dialog;
    if (t.kind == Token::Word && t.word == "EXSTYLE" && !dialog.items.empty()) {
      dialog.items.back().exStyle = ReadNumber(lex, "an extended style number", 0xFFFFFFFFu);
      continue;
    }
    if (t.kind != Token::Word || t.word != "CONTROL") throw Failure{t.line, "expected CONTROL or END"};
    if (dialog.items.size() == 0xFFFF) throw Failure{t.line, "too many controls"};
    DialogItem item;
    Token text = lex.Next();
    if (text.kind != Token::Text) throw Failure{text.line, "expected the control's text"};
    item.text = text.text;
    item.id = ReadNumber(lex, "a control id 0-65535", 0xFFFF);
    Token cls = lex.Next();
    if (cls.kind == Token::Text && !cls.text.empty()) {
      item.className = cls.text;
    } else if (cls.kind == Token::Word && cls.word != "{" && cls.word != "}") {
      item.className = std::u16string(cls.word.begin(), cls.word.end());
    } else {
      throw Failure{cls.line, "expected the control's class"};
    }
    item.style = ReadNumber(lex, "a style number", 0xFFFFFFFFu) | 0x50000000u;  // WS_CHILD | WS_VISIBLE
    ReadBox(lex, item.box);
    dialog.items.push_back(std::move(item));
  }
}

// ---- Synthetic pictures and menus.

void PutWord(std::vector<unsigned char>* b, uint32_t w) {
  b->push_back(static_cast<unsigned char>(w & 0xFF));
  b->push_back(static_cast<unsigned char>((w >> 8) & 0xFF));
}

void PutDword(std::vector<unsigned char>* b, uint32_t d) {
  PutWord(b, d & 0xFFFF);
  PutWord(b, d >> 16);
}

// A BITMAPINFOHEADER of a bottom-up 24-bit DIB; heightFactor 2 doubles the
// height of icon and cursor images (colour rows, then the mask).
void PutDibHeader(std::vector<unsigned char>* b, uint32_t cx, uint32_t cy, uint32_t heightFactor) {
  PutDword(b, 40);
  PutDword(b, cx);
  PutDword(b, cy * heightFactor);
  PutWord(b, 1);
  PutWord(b, 24);
  for (int i = 0; i < 6; ++i) PutDword(b, 0);
}

// The 24-bit rows of a picture of one colour framed in black.
void PutFramedRows(std::vector<unsigned char>* b, uint32_t cx, uint32_t cy, uint32_t rgb) {
  uint32_t stride = (cx * 3 + 3) & ~3u;
  for (uint32_t y = 0; y < cy; ++y) {
    size_t start = b->size();
    for (uint32_t x = 0; x < cx; ++x) {
      bool frame = x == 0 || y == 0 || x + 1 == cx || y + 1 == cy;
      uint32_t c = frame ? 0 : rgb;
      b->push_back(static_cast<unsigned char>(c & 0xFF));          // blue
      b->push_back(static_cast<unsigned char>((c >> 8) & 0xFF));   // green
      b->push_back(static_cast<unsigned char>((c >> 16) & 0xFF));  // red
    }
    while (b->size() - start < stride) b->push_back(0);
  }
}

// ---- Figures drawn on a bitmap.

// The pixels of a bitmap, rows from the top, 0xRRGGBB each.
struct Canvas {
  uint32_t cx = 0, cy = 0;
  std::vector<uint32_t> pixels;
  bool indexed = false;  // written as an 8-bit DIB with a colour table

  // The rectangle's pixels inside the canvas take the colour.
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
    int64_t bottom = std::min<int64_t>(int64_t{y} + h, cy);
    int64_t right = std::min<int64_t>(int64_t{x} + w, cx);
    for (int64_t row = std::max(y, 0); row < bottom; ++row) {
      for (int64_t col = std::max(x, 0); col < right; ++col) {
        pixels[static_cast<size_t>(row) * cx + static_cast<size_t>(col)] = rgb;
      }
    }
  }
};

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPageLine = 0x808080;  // the lines between the pages of a sheet
constexpr uint32_t kBoundEdge = 0x404040;
constexpr uint32_t kMaxPagesAcross = 16;  // PAGES: columns or rows of a sheet
constexpr uint32_t kMaxNumber = 9999;     // NUMBER: four digits
constexpr uint32_t kMinFigureSide = 3;    // a frame and at least a pixel inside it

// The digit face: five rows of three pixels, the high bit at the left.
constexpr uint8_t kDigitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
constexpr int32_t kDigitWidth = 3, kDigitHeight = 5, kDigitGap = 1;
// A page's number takes at most this share of the page's height.
constexpr double kPageNumberShare = 0.4;

// Draws the number centred in the box, each face pixel a square of the
// largest whole size that fits the box and leaves the number no higher
// than `share` of it; nothing when even one pixel a face pixel does not fit.
void DrawNumber(Canvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t number, uint32_t rgb,
                double share) {
  std::string digits = std::to_string(number);
  auto count = static_cast<int32_t>(digits.size());
  int32_t unitsWide = count * kDigitWidth + (count - 1) * kDigitGap;
  int32_t scale = std::min(w / unitsWide, h / kDigitHeight);
  scale = std::min(scale, std::max(1, static_cast<int32_t>(h * share) / kDigitHeight));
  if (scale < 1) return;
  int32_t left = x + (w - unitsWide * scale) / 2;
  int32_t top = y + (h - kDigitHeight * scale) / 2;
  for (int32_t d = 0; d < count; ++d) {
    const uint8_t* rows = kDigitRows[digits[static_cast<size_t>(d)] - '0'];
    int32_t at = left + d * (kDigitWidth + kDigitGap) * scale;
    for (int32_t r = 0; r < kDigitHeight; ++r) {
      for (int32_t c = 0; c < kDigitWidth; ++c) {
        if (((rows[r] >> (kDigitWidth - 1 - c)) & 1) != 0) canvas->Fill(at + c * scale, top + r * scale, scale, scale, rgb);
      }
    }
  }
}

// The page number of the page in column `col`, row `row` of a sheet of
// cols x rows pages laid out in `order`.
uint32_t PageNumber(const std::string& order, uint32_t cols, uint32_t rows, uint32_t col, uint32_t row) {
  if (order == "LEFT_DOWN") return row * cols + (cols - 1 - col) + 1;
  if (order == "DOWN_RIGHT") return col * rows + row + 1;
  if (order == "DOWN_LEFT") return (cols - 1 - col) * rows + row + 1;
  return row * cols + col + 1;  // RIGHT_DOWN
}

void DrawPages(Canvas* canvas, uint32_t cols, uint32_t rows, const std::string& order) {
  // The inside of the frame, split as evenly as whole pixels allow.
  auto inner = [](uint32_t side, uint32_t parts, uint32_t i) {
    return static_cast<int32_t>(1 + (side - 2) * i / parts);
  };
  for (uint32_t row = 0; row < rows; ++row) {
    for (uint32_t col = 0; col < cols; ++col) {
      int32_t x0 = inner(canvas->cx, cols, col), x1 = inner(canvas->cx, cols, col + 1);
      int32_t y0 = inner(canvas->cy, rows, row), y1 = inner(canvas->cy, rows, row + 1);
      if (col > 0) canvas->Fill(x0, y0, 1, y1 - y0, kPageLine);
      if (row > 0) canvas->Fill(x0, y0, x1 - x0, 1, kPageLine);
      DrawNumber(canvas, x0 + 2, y0 + 2, x1 - x0 - 3, y1 - y0 - 3, PageNumber(order, cols, rows, col, row), kBlack,
                 kPageNumberShare);
    }
  }
}

void DrawEdge(Canvas* canvas, const std::string& side) {
  constexpr int32_t kBand = 4;  // the band's width, inside the frame
  constexpr int32_t kHoleStep = 6;
  auto cx = static_cast<int32_t>(canvas->cx);
  auto cy = static_cast<int32_t>(canvas->cy);
  bool across = side == "TOP" || side == "BOTTOM";
  int32_t x = side == "RIGHT" ? cx - 1 - kBand : 1;
  int32_t y = side == "BOTTOM" ? cy - 1 - kBand : 1;
  int32_t w = across ? cx - 2 : kBand;
  int32_t h = across ? kBand : cy - 2;
  canvas->Fill(x, y, w, h, kBoundEdge);
  for (int32_t at = kHoleStep / 2; at + 2 <= (across ? w : h); at += kHoleStep) {
    if (across) canvas->Fill(x + at, y + 1, 2, 2, kWhite);
    else canvas->Fill(x + 1, y + at, 2, 2, kWhite);
  }
}

// Colour bars over a grey ramp: what a change of brightness, contrast,
// saturation or colour balance does shows on each.
void DrawBands(Canvas* canvas) {
  static constexpr uint32_t kBands[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  constexpr uint32_t kBandCount = sizeof kBands / sizeof kBands[0];
  auto cx = static_cast<int32_t>(canvas->cx);
  auto cy = static_cast<int32_t>(canvas->cy);
  int32_t width = cx - 2;
  int32_t split = 1 + (cy - 2) * 2 / 3;
  for (uint32_t i = 0; i < kBandCount; ++i) {
    int32_t x0 = 1 + static_cast<int32_t>(static_cast<int64_t>(width) * i / kBandCount);
    int32_t x1 = 1 + static_cast<int32_t>(static_cast<int64_t>(width) * (i + 1) / kBandCount);
    canvas->Fill(x0, 1, x1 - x0, split - 1, kBands[i]);
  }
  for (int32_t x = 1; x < cx - 1; ++x) {
    auto level = static_cast<uint32_t>(width > 1 ? 255 * (x - 1) / (width - 1) : 255);
    canvas->Fill(x, split, 1, cy - 1 - split, level << 16 | level << 8 | level);
  }
}

// Reads the figures that follow a BITMAP statement and draws them.
void ReadFigures(Lexer& lex, Canvas* canvas) {
  for (;;) {
    Token t = lex.Peek();
    if (t.kind != Token::Word || (t.word != "PAGES" && t.word != "EDGE" && t.word != "NUMBER" && t.word != "BANDS" &&
                                   t.word != "INDEXED")) {
      return;
    }
    lex.Next();
    if (canvas->cx < kMinFigureSide || canvas->cy < kMinFigureSide) {
      throw Failure{t.line, "a figure needs a bitmap of at least 3 x 3 pixels"};
    }
    if (t.word == "PAGES") {
      uint32_t cols = ReadNumber(lex, "a column count 1-16", kMaxPagesAcross);
      uint32_t rows = ReadNumber(lex, "a row count 1-16", kMaxPagesAcross);
      if (cols == 0 || rows == 0) throw Failure{t.line, "a sheet without pages"};
      Token order = lex.Next();
      if (order.kind != Token::Word || (order.word != "RIGHT_DOWN" && order.word != "LEFT_DOWN" &&
                                        order.word != "DOWN_RIGHT" && order.word != "DOWN_LEFT")) {
        throw Failure{order.line, "expected RIGHT_DOWN, LEFT_DOWN, DOWN_RIGHT or DOWN_LEFT"};
      }
      DrawPages(canvas, cols, rows, order.word);
    } else if (t.word == "EDGE") {
      Token side = lex.Next();
      if (side.kind != Token::Word ||
          (side.word != "TOP" && side.word != "BOTTOM" && side.word != "LEFT" && side.word != "RIGHT")) {
        throw Failure{side.line, "expected TOP, BOTTOM, LEFT or RIGHT"};
      }
      DrawEdge(canvas, side.word);
    } else if (t.word == "BANDS") {
      DrawBands(canvas);
    } else if (t.word == "INDEXED") {
      canvas->indexed = true;
    } else {
      uint32_t number = ReadNumber(lex, "a number 0-9999", kMaxNumber);
      DrawNumber(canvas, 2, 2, static_cast<int32_t>(canvas->cx) - 4, static_cast<int32_t>(canvas->cy) - 4, number,
                 kWhite, 1.0);
    }
  }
}

// A bitmap of one colour framed in black, with its figures.
Canvas FramedCanvas(uint32_t cx, uint32_t cy, uint32_t rgb) {
  Canvas canvas{cx, cy, std::vector<uint32_t>(static_cast<size_t>(cx) * cy, kBlack)};
  if (cx > 2 && cy > 2) canvas.Fill(1, 1, static_cast<int32_t>(cx) - 2, static_cast<int32_t>(cy) - 2, rgb);
  return canvas;
}

// A BITMAPINFOHEADER of a bottom-up 8-bit DIB of `colours` table entries.
void PutIndexedDibHeader(std::vector<unsigned char>* b, uint32_t cx, uint32_t cy, uint32_t colours) {
  PutDword(b, 40);
  PutDword(b, cx);
  PutDword(b, cy);
  PutWord(b, 1);
  PutWord(b, 8);
  for (int i = 0; i < 4; ++i) PutDword(b, 0);
  PutDword(b, colours);
  PutDword(b, 0);
}

// The canvas as an 8-bit DIB with its colours in the table, in the order
// they first appear; empty when it holds more than 256 colours.
std::vector<unsigned char> IndexedBitmapBytes(const Canvas& canvas) {
  std::vector<uint32_t> table;
  std::map<uint32_t, uint8_t> index;
  for (uint32_t c : canvas.pixels) {
    if (index.count(c) != 0) continue;
    if (table.size() == 256) return {};
    index[c] = static_cast<uint8_t>(table.size());
    table.push_back(c);
  }
  std::vector<unsigned char> b;
  PutIndexedDibHeader(&b, canvas.cx, canvas.cy, static_cast<uint32_t>(table.size()));
  for (uint32_t c : table) {
    b.push_back(static_cast<unsigned char>(c & 0xFF));          // blue
    b.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));   // green
    b.push_back(static_cast<unsigned char>((c >> 16) & 0xFF));  // red
    b.push_back(0);
  }
  uint32_t stride = (canvas.cx + 3) & ~3u;
  for (uint32_t y = canvas.cy; y-- > 0;) {
    size_t start = b.size();
    for (uint32_t x = 0; x < canvas.cx; ++x) b.push_back(index[canvas.pixels[static_cast<size_t>(y) * canvas.cx + x]]);
    while (b.size() - start < stride) b.push_back(0);
  }
  return b;
}

std::vector<unsigned char> BitmapBytes(const Canvas& canvas) {
  std::vector<unsigned char> b;
  PutDibHeader(&b, canvas.cx, canvas.cy, 1);
  uint32_t stride = (canvas.cx * 3 + 3) & ~3u;
  // Bottom-up: the last row first.
  for (uint32_t y = canvas.cy; y-- > 0;) {
    size_t start = b.size();
    for (uint32_t x = 0; x < canvas.cx; ++x) {
      uint32_t c = canvas.pixels[static_cast<size_t>(y) * canvas.cx + x];
      b.push_back(static_cast<unsigned char>(c & 0xFF));          // blue
      b.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));   // green
      b.push_back(static_cast<unsigned char>((c >> 16) & 0xFF));  // red
    }
    while (b.size() - start < stride) b.push_back(0);
  }
  return b;
}

constexpr uint32_t kImageSide = 16;

// An icon or cursor image: the DIB of double height, the colour rows and
// an all-opaque 1-bit mask.
std::vector<unsigned char> ImageBytes(uint32_t rgb) {
  std::vector<unsigned char> b;
  PutDibHeader(&b, kImageSide, kImageSide, 2);
  PutFramedRows(&b, kImageSide, kImageSide, rgb);
  for (uint32_t y = 0; y < kImageSide; ++y) PutDword(&b, 0);
  return b;
}

// The group directory of one image: the header, then one entry (icons:
// width, height, colours, reserved bytes; cursors: width and height words).
std::vector<unsigned char> GroupBytes(bool cursor, uint32_t imageBytes, uint32_t imageId) {
  std::vector<unsigned char> b;
  PutWord(&b, 0);
  PutWord(&b, cursor ? 2 : 1);
  PutWord(&b, 1);
  if (cursor) {
    PutWord(&b, kImageSide);
    PutWord(&b, kImageSide * 2);
  } else {
    b.push_back(kImageSide);
    b.push_back(kImageSide);
    b.push_back(0);
    b.push_back(0);
  }
  PutWord(&b, 1);   // planes
  PutWord(&b, 24);  // bits per pixel
  PutDword(&b, imageBytes);
  PutWord(&b, imageId);
  return b;
}

void ReadMenuItems(Lexer& lex, std::vector<MenuItem>* items, int depth) {
  Token open = lex.Next();
  if (open.kind != Token::Word || (open.word != "BEGIN" && open.word != "{")) throw Failure{open.line, "expected BEGIN"};
  for (;;) {
    Token t = lex.Next();
    if (t.kind == Token::Word && (t.word == "END" || t.word == "}")) {
      if (items->empty()) throw Failure{t.line, "a menu without items"};
      return;
    }
    if (t.kind != Token::Word || (t.word != "MENUITEM" && t.word != "POPUP")) throw Failure{t.line, "expected MENUITEM, POPUP or END"};
    MenuItem item;
    Token text = lex.Next();
    if (text.kind != Token::Text) throw Failure{text.line, "expected the item's text"};
    item.text = text.text;
    if (t.word == "MENUITEM") {
      Token id = lex.Next();
      if (id.kind != Token::Number || id.number > 0xFFFF) throw Failure{id.line, "expected a command id 0-65535"};
      item.id = id.number;
    } else {
      if (depth >= 8) throw Failure{t.line, "popups nested too deeply"};
      item.popup = true;
      ReadMenuItems(lex, &item.children, depth + 1);
    }
    items->push_back(std::move(item));
  }
}

// The classic MENU template: a zero header, then each item's flags
// (MF_POPUP 0x10, MF_END 0x80 on the last of its level), its command id
// (normal items only) and its text; a popup's items follow it.
void PutMenuItems(std::vector<unsigned char>* b, const std::vector<MenuItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    uint32_t flags = (item.popup ? 0x10u : 0u) | (i + 1 == items.size() ? 0x80u : 0u);
    PutWord(b, flags);
    if (!item.popup) PutWord(b, item.id);
    for (char16_t c : item.text) PutWord(b, c);
    PutWord(b, 0);
    if (item.popup) PutMenuItems(b, item.children);
  }
}

// ---- Device-font metric blocks.

constexpr uint32_t kMetricBlockType = 258;
// The block's head: total size, then the offset of the IFIMETRICS.
constexpr uint32_t kMetricHead = 8;

struct FontMetrics {
  std::u16string face;
  std::u16string style;
  std::map<std::string, uint32_t> numbers;  // by keyword
};

// The numeric fields of FONTMETRICS and their ranges.
struct MetricField {
  const char* keyword;
  uint32_t minimum;
  uint32_t maximum;
};
constexpr MetricField kMetricFields[] = {
    {"CHARSET", 0, 0xFF},     {"WEIGHT", 1, 1000},      {"PITCH", 0, 0xFF},      {"UNITS", 1, 16384},
    {"AVERAGE", 0, 0x7FFF},   {"MAXIMUM", 0, 0x7FFF},   {"ASCENT", 0, 0x7FFF},   {"DESCENT", 0, 0x7FFF},
};

FontMetrics ReadFontMetrics(Lexer& lex) {
  Token open = lex.Next();
  if (open.kind != Token::Word || (open.word != "BEGIN" && open.word != "{")) {
    throw Failure{open.line, "expected BEGIN after the font metrics' id"};
  }
  FontMetrics metrics;
  bool hasFace = false;
  bool hasStyle = false;
  for (;;) {
    Token t = lex.Next();
    if (t.kind == Token::Word && (t.word == "END" || t.word == "}")) {
      if (!hasFace || !hasStyle) throw Failure{t.line, "font metrics without FACE or STYLE"};
      for (const MetricField& field : kMetricFields) {
        if (metrics.numbers.count(field.keyword) == 0) {
          throw Failure{t.line, std::string("font metrics without ") + field.keyword};
        }
      }
      return metrics;
    }
    if (t.kind != Token::Word) throw Failure{t.line, "expected a font metrics field or END"};
    if (t.word == "FACE" || t.word == "STYLE") {
      bool& seen = t.word == "FACE" ? hasFace : hasStyle;
      if (seen) throw Failure{t.line, t.word + " given twice"};
      Token text = lex.Next();
      if (text.kind != Token::Text || text.text.empty() || text.text.find(u'\0') != std::u16string::npos) {
        throw Failure{text.line, "expected the " + t.word + " name"};
      }
      if (text.text.size() > 255) throw Failure{text.line, "name too long"};
      (t.word == "FACE" ? metrics.face : metrics.style) = text.text;
      seen = true;
      continue;
    }
    const MetricField* field = nullptr;
    for (const MetricField& f : kMetricFields) {
      if (t.word == f.keyword) field = &f;
    }
    if (field == nullptr) throw Failure{t.line, "unknown font metrics field " + t.word};
    if (metrics.numbers.count(t.word) != 0) throw Failure{t.line, t.word + " given twice"};
    Token n = lex.Next();
    if (n.kind != Token::Number || n.number < field->minimum || n.number > field->maximum) {
      throw Failure{n.line, t.word + " out of range " + std::to_string(field->minimum) + "-" +
                                std::to_string(field->maximum)};
    }
    metrics.numbers[t.word] = n.number;
  }
}

// The metric block: its head, the IFIMETRICS, then the family, style,
// face and unique names, whose offsets the IFIMETRICS gives from its own
// start.
std::vector<unsigned char> MetricBlockBytes(const FontMetrics& m) {
  auto number = [&m](const char* keyword) { return m.numbers.at(keyword); };
  auto fword = [&number](const char* keyword) { return static_cast<FWORD>(number(keyword)); };
  std::vector<unsigned char> names;
  auto putName = [&names](const std::u16string& name) {
    const size_t at = sizeof(IFIMETRICS) + names.size();
    for (char16_t c : name) PutWord(&names, c);
    PutWord(&names, 0);
    return static_cast<PTRDIFF>(at);
  };
  // Zeroed whole, padding too, so that the bytes written are the same at
  // every build.
  IFIMETRICS ifi;
  std::memset(&ifi, 0, sizeof ifi);
  ifi.dpwszFamilyName = putName(m.face);
  ifi.dpwszStyleName = putName(m.style);
  ifi.dpwszFaceName = putName(m.face);
  ifi.dpwszUniqueName = putName(m.face);
  while (names.size() % 8 != 0) names.push_back(0);
  ifi.cjThis = static_cast<ULONG>(sizeof(IFIMETRICS) + names.size());
  ifi.jWinCharSet = static_cast<BYTE>(number("CHARSET"));
  ifi.jWinPitchAndFamily = static_cast<BYTE>(number("PITCH"));
  ifi.usWinWeight = static_cast<USHORT>(number("WEIGHT"));
  ifi.fwdUnitsPerEm = fword("UNITS");
  ifi.fwdWinAscender = fword("ASCENT");
  ifi.fwdWinDescender = fword("DESCENT");
  ifi.fwdMacAscender = fword("ASCENT");
  ifi.fwdMacDescender = static_cast<FWORD>(-fword("DESCENT"));
  ifi.fwdTypoAscender = fword("ASCENT");
  ifi.fwdTypoDescender = static_cast<FWORD>(-fword("DESCENT"));
  ifi.fwdAveCharWidth = fword("AVERAGE");
  ifi.fwdMaxCharInc = fword("MAXIMUM");
  // The baseline runs along x, the caret up y, on square pixels.
  ifi.ptlBaseline = {1, 0};
  ifi.ptlAspect = {1, 1};
  ifi.ptlCaret = {0, 1};
  ifi.rclFontBox = {0, fword("ASCENT"), fword("MAXIMUM"), -fword("DESCENT")};
  std::vector<unsigned char> bytes;
  PutDword(&bytes, kMetricHead + ifi.cjThis);
  PutDword(&bytes, kMetricHead);
  const auto* raw = reinterpret_cast<const unsigned char*>(&ifi);
  bytes.insert(bytes.end(), raw, raw + sizeof ifi);
  bytes.insert(bytes.end(), names.begin(), names.end());
  return bytes;
}

Blob NumberedBlob(uint32_t type, uint32_t id, uint32_t language, std::vector<unsigned char> bytes) {
  Blob blob;
  blob.type.number = type;
  blob.id.number = id;
  blob.language = language;
  blob.bytes = std::move(bytes);
  return blob;
}

Script ReadScript(const std::string& source, const std::filesystem::path& folder) {
  Script script;
  Lexer lex(source);
  uint32_t language = 0;
  for (;;) {
    Token t = lex.Next();
    if (t.kind == Token::End) break;
    if (t.kind != Token::Word) throw Failure{t.line, "expected LANGUAGE, STRINGTABLE, DIALOG, BITMAP, ICON, CURSOR, MENU, FONTMETRICS, RCDATA or RESOURCE"};
    if (t.word == "LANGUAGE") {
      Token n = lex.Next();
      if (n.kind != Token::Number || n.number > 0xFFFF) throw Failure{n.line, "expected a language number"};
      language = n.number;
    } else if (t.word == "STRINGTABLE") {
      ReadStringTable(lex, language, &script);
    } else if (t.word == "DIALOG") {
      Dialog dialog = ReadDialog(lex, language);
      for (const Dialog& d : script.dialogs) {
        if (d.id == dialog.id && d.language == language) throw Failure{t.line, "dialog given twice"};
      }
      script.dialogs.push_back(std::move(dialog));
    } else if (t.word == "BITMAP") {
      Blob blob;
      blob.type.number = 2;  // RT_BITMAP
      blob.language = language;
      blob.id = ReadId(lex, "a bitmap id");
      uint32_t cx = ReadNumber(lex, "a width 1-1024", 1024);
      uint32_t cy = ReadNumber(lex, "a height 1-1024", 1024);
      if (cx == 0 || cy == 0) throw Failure{t.line, "an empty bitmap"};
      Canvas canvas = FramedCanvas(cx, cy, ReadNumber(lex, "a colour 0xRRGGBB", 0xFFFFFF));
      ReadFigures(lex, &canvas);
      blob.bytes = canvas.indexed ? IndexedBitmapBytes(canvas) : BitmapBytes(canvas);
      if (blob.bytes.empty()) throw Failure{t.line, "an indexed bitmap of more than 256 colours"};
      script.blobs.push_back(std::move(blob));
    } else if (t.word == "ICON" || t.word == "CURSOR") {
      bool cursor = t.word == "CURSOR";
      Id id = ReadId(lex, cursor ? "a cursor id" : "an icon id");
      if (script.nextImageId > 0xFFFF) throw Failure{t.line, "too many images"};
      uint32_t image = script.nextImageId++;
      std::vector<unsigned char> bytes = ImageBytes(cursor ? 0xFFFFFF : ReadNumber(lex, "a colour 0xRRGGBB", 0xFFFFFF));
      if (cursor) {
        std::vector<unsigned char> hotSpot;
        PutWord(&hotSpot, 0);
        PutWord(&hotSpot, 0);
        bytes.insert(bytes.begin(), hotSpot.begin(), hotSpot.end());
      }
      Blob group = NumberedBlob(cursor ? 12 : 14, 0, language, GroupBytes(cursor, static_cast<uint32_t>(bytes.size()), image));
      group.id = id;
      script.blobs.push_back(NumberedBlob(cursor ? 1 : 3, image, language, std::move(bytes)));
      script.blobs.push_back(std::move(group));
    } else if (t.word == "MENU") {
      Token id = lex.Next();
      if (id.kind != Token::Number || id.number < 1 || id.number > 0xFFFF) throw Failure{id.line, "expected a menu id 1-65535"};
      std::vector<MenuItem> items;
      ReadMenuItems(lex, &items, 0);
      std::vector<unsigned char> bytes;
      PutWord(&bytes, 0);  // version
      PutWord(&bytes, 0);  // header size
      PutMenuItems(&bytes, items);
      script.blobs.push_back(NumberedBlob(4, id.number, language, std::move(bytes)));
    } else if (t.word == "FONTMETRICS") {
      Token id = lex.Next();
      if (id.kind != Token::Number || id.number < 1 || id.number > 0xFFFF) {
        throw Failure{id.line, "expected a font metrics id 1-65535"};
      }
      for (const Blob& b : script.blobs) {
        if (!b.type.isName && b.type.number == kMetricBlockType && b.id.number == id.number && b.language == language) {
          throw Failure{id.line, "font metrics given twice"};
        }
      }
      script.blobs.push_back(NumberedBlob(kMetricBlockType, id.number, language, MetricBlockBytes(ReadFontMetrics(lex))));
    } else if (t.word == "RCDATA" || t.word == "RESOURCE") {
      Blob blob;
      blob.language = language;
      if (t.word == "RCDATA") {
        blob.type.number = 10;
      } else {
        blob.type = ReadId(lex, "a resource type");
      }
      blob.id = ReadId(lex, "a resource id");
      Token file = lex.Next();
      if (file.kind != Token::Text || file.raw.empty()) throw Failure{file.line, "expected a file name"};
      std::filesystem::path path = folder / std::filesystem::u8path(file.raw);
      blob.bytes = ReadFileBytes(path, file.line);
      script.files.push_back(path.string());
      script.blobs.push_back(std::move(blob));
    } else {
      throw Failure{t.line, "unknown statement " + t.word};
    }
  }
  return script;
}

// ---- Writing the C++ source.

std::string Hex(uint32_t v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", width, v);
  return buf;
}

std::string IdExpression(const Id& id) {
  if (!id.isName) return "MAKEINTRESOURCEW(" + std::to_string(id.number) + ")";
  return "u\"" + id.name + "\"";
}

template <class T>
void WriteArray(std::ostringstream& out, const std::string& decl, const std::vector<T>& values, int width) {
  out << decl << " = {";
  for (size_t i = 0; i < values.size(); ++i) {
    out << (i % 12 == 0 ? "\n    " : " ") << Hex(values[i], width) << ",";
  }
  out << "\n};\n";
}

// The classic DLGTEMPLATE bytes of a dialog: the header, no menu, the
// default class, the caption, then each item DWORD-aligned.
std::vector<unsigned char> DialogBytes(const Dialog& dialog) {
  std::vector<unsigned char> b;
  auto word = [&b](uint32_t w) {
    b.push_back(static_cast<unsigned char>(w & 0xFF));
    b.push_back(static_cast<unsigned char>((w >> 8) & 0xFF));
  };
  auto dword = [&word](uint32_t d) {
    word(d & 0xFFFF);
    word(d >> 16);
  };
  auto text = [&word](const std::u16string& t) {
    for (char16_t c : t) word(c);
    word(0);
  };
  dword(dialog.hasFont ? dialog.style | 0x40u : dialog.style & ~0x40u);  // DS_SETFONT with a font
  dword(dialog.exStyle);
  word(static_cast<uint32_t>(dialog.items.size()));
  for (int32_t v : dialog.box) word(static_cast<uint32_t>(v));
  word(0);  // menu
  word(0);  // class
  text(dialog.caption);
  if (dialog.hasFont) {
    word(dialog.fontPoints);
    text(dialog.fontFace);
  }
  static const char16_t* const kOrdinals[] = {u"button", u"edit", u"static", u"listbox", u"scrollbar", u"combobox"};
  for (const DialogItem& item : dialog.items) {
    while (b.size() % 4 != 0) b.push_back(0);
    dword(item.style);
    dword(item.exStyle);
    for (int32_t v : item.box) word(static_cast<uint32_t>(v));
    word(item.id);
    std::u16string lower;
    for (char16_t c : item.className) lower += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    int ordinal = -1;
    for (int i = 0; i < 6; ++i) {
      if (lower == kOrdinals[i]) ordinal = 0x80 + i;
    }
    if (ordinal >= 0) {
      word(0xFFFF);
      word(static_cast<uint32_t>(ordinal));
    } else {
      text(item.className);
    }
    text(item.text);
    word(0);  // no creation data
  }
  return b;
}

std::string WriteSource(const Script& script, const std::string& scriptName) {
  std::ostringstream out;
  std::ostringstream entries;
  out << "// Generated by rcgen from " << scriptName << "; do not edit.\n";
  out << "#include \"win/loader.h\"\n\nnamespace {\n\n";
  int count = 0;
  for (const auto& [language, table] : script.strings) {
    // Group the ids into blocks of 16: block n + 1 holds ids 16n .. 16n+15.
    std::set<uint32_t> blocks;
    for (const auto& entry : table) blocks.insert((entry.first >> 4) + 1);
    for (uint32_t number : blocks) {
      std::vector<uint16_t> block;
      for (uint32_t index = 0; index < 16; ++index) {
        uint32_t id = (number - 1) * 16 + index;
        auto it = table.find(id);
        const std::u16string empty;
        const std::u16string& text = it == table.end() ? empty : it->second;
        block.push_back(static_cast<uint16_t>(text.size()));
        for (char16_t c : text) block.push_back(static_cast<uint16_t>(c));
      }
      std::string name = "kStrings" + std::to_string(count);
      WriteArray(out, "alignas(8) const WORD " + name + "[]", block, 4);
      entries << "    {RT_STRING, MAKEINTRESOURCEW(" << number << "), " << Hex(language, 4) << ", " << name
              << ", sizeof " << name << "},\n";
      ++count;
    }
  }
  std::vector<Blob> blobs = script.blobs;
  for (const Dialog& dialog : script.dialogs) {
    Blob blob;
    blob.type.number = 5;  // RT_DIALOG
    blob.id.number = dialog.id;
    blob.language = dialog.language;
    blob.bytes = DialogBytes(dialog);
    blobs.push_back(std::move(blob));
  }
  for (const Blob& blob : blobs) {
    std::string name = "kData" + std::to_string(count);
    if (blob.bytes.empty()) {
      out << "alignas(8) const BYTE " << name << "[1] = {0};\n";
    } else {
      WriteArray(out, "alignas(8) const BYTE " + name + "[]", blob.bytes, 2);
    }
    entries << "    {" << IdExpression(blob.type) << ", " << IdExpression(blob.id) << ", " << Hex(blob.language, 4)
            << ", " << name << ", " << blob.bytes.size() << "},\n";
    ++count;
  }
  if (count > 0) out << "\nconst STANDIN_RESOURCE kEntries[] = {\n" << entries.str() << "};\n";
  out << "\n}  // namespace\n\n";
  out << "extern \"C\" __attribute__((visibility(\"default\"))) const STANDIN_RESOURCE_TABLE StandinResources = {\n";
  out << "    STANDIN_RESOURCE_MAGIC, " << count << ", " << (count > 0 ? "kEntries" : "nullptr") << "};\n";
  return out.str();
}

std::string DepfileEscape(const std::string& path) {
  std::string r;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') r += '\\';
    if (c == '$') r += '$';
    r += c;
  }
  return r;
}

bool WriteWhole(const std::string& path, const std::string& content) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: rcgen <script> <output.cpp> [<depfile>]\n");
    return 1;
  }
  std::string scriptPath = argv[1];
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the script\n", scriptPath.c_str());
    return 1;
  }
  std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (source.size() >= 3 && source.compare(0, 3, "\xEF\xBB\xBF") == 0) source.erase(0, 3);
  Script script;
  try {
    script = ReadScript(source, std::filesystem::path(scriptPath).parent_path());
  } catch (const Failure& f) {
    std::fprintf(stderr, "%s:%d: %s\n", scriptPath.c_str(), f.line, f.message.c_str());
    return 1;
  }
  std::string output = argv[2];
  if (!WriteWhole(output, WriteSource(script, std::filesystem::path(scriptPath).filename().string()))) {
    std::fprintf(stderr, "%s: cannot write the output\n", output.c_str());
    return 1;
  }
  if (argc == 4) {
    std::string deps = DepfileEscape(output) + ":";
    deps += " " + DepfileEscape(scriptPath);
    for (const std::string& f : script.files) deps += " " + DepfileEscape(f);
    if (!WriteWhole(argv[3], deps + "\n")) {
      std::fprintf(stderr, "%s: cannot write the depfile\n", argv[3]);
      return 1;
    }
  }
  return 0;
}
