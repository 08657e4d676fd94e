// Tests of the data-file reader and its value scanners.
// - Statements: each edge of the statement grammar over inline texts
//   (comments, malformed lines and reading on after them, CloseUI with and
//   without trailing blanks, a slash before a translation, values over
//   several lines, quotes, percent escapes, a last line without line end).
// - DBCS: under code page 932 a trail byte that equals '"' or '(' changes
//   no quoting or nesting state; under 1252 the same bytes do.
// - The character-class table: how many bytes carry each class, and no
//   class for control bytes and bytes from 0x7F.
// - Scanners: quoted texts with escapes, hex pairs and line ends; the
//   integer parsers; words and their delimiters.
// - File version probe over a real file: cut to 14 characters, empty for a
//   missing file; the data file of a printer's driver through the spooler;
//   the file is read from its start only as far as the statement, so a
//   statement far in, or one that runs over the end of the first read,
//   still gives the whole version, and a file without one gives none;
//   long statements before it, and a version beyond ASCII.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/library_memory.h"
#include "description/description_reader.h"
#include "standin/spooler.h"
#include "standin/world.h"
#include "win/spool.h"

namespace {

struct Statement {
  int result;
  std::string keyword, option, translation, value;
};

// Reads every statement of an inline text until the end.
std::vector<Statement> ReadAll(const std::string& text) {
  std::vector<Statement> out;
  DescriptionReader* reader =
      OpenDescReaderOnBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  StatementBuffers* b = NewStatementBuffers();
  EXPECT_NE(reader, nullptr);
  EXPECT_NE(b, nullptr);
  for (int guard = 0; guard < 100; ++guard) {
    int r = ReadDescStatement(b, reader);
    out.push_back({r, b->keyword.data, b->option.data, b->translation.data, b->value.data});
    if (r != kStatementRead && r != kStatementMalformed) break;
  }
  FreeStatementBuffers(b);
  CloseDescReader(reader);
  return out;
}

std::string Describe(const std::vector<Statement>& list) {
  std::string s;
  for (const Statement& st : list) {
    s += std::to_string(st.result);
    if (st.result == kStatementRead) s += "[" + st.keyword + "|" + st.option + "|" + st.translation + "|" + st.value + "]";
    s += " ";
  }
  return s;
}

struct ReaderCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(DescriptionReader, StatementGrammar) {
  const ReaderCase cases[] = {
      {"keyword only", "*CloseUI\n", "0[CloseUI|||] 1 "},
      {"trailing blanks after keyword", "*CloseUI  \n*A: 1\n", "3 0[A|||1] 1 "},
      {"percent comment", "*% note\n*A: 1\n", "0[A|||1] 1 "},
      {"other lines are comments", "note\n\n  *B: 2\n*A: 1\n", "0[A|||1] 1 "},
      {"asterisk and non-keyword byte", "* bad\n*A: 1\n", "3 0[A|||1] 1 "},
      {"open item", "*OpenUI *XPD_IDC_PRESET_CHOICE_PAPERSIZE: PickOne\n",
       "0[OpenUI|*XPD_IDC_PRESET_CHOICE_PAPERSIZE||PickOne] 1 "},
      {"option and translation", "*K opt trans: v\n", "0[K|opt|trans|v] 1 "},
      {"slash before translation", "*K opt/trans: v\n*A: 1\n", "3 0[A|||1] 1 "},
      {"no colon after translation", "*K a b c*D: 9\n*A: 1\n", "3 0[A|||1] 1 "},
      {"braces over lines", "*K: {a\n b\n}\n*A: 1\n", "0[K|||{a\n b\n}] 0[A|||1] 1 "},
      {"parenthesis in quotes", "*K: \"(x\"\n*A: 1\n", "3 0[A|||1] 1 "},
      {"escaped parenthesis in quotes", "*K: \"%(x\"\n", "0[K|||\"%(x\"] 1 "},
      {"quoted value over lines", "*K: \"a\nb\"\n", "0[K|||\"a\nb\"] 1 "},
      {"percent before line end", "*K: \"a%\nb\"\n*A: 1\n", "3 0[A|||1] 1 "},
      {"closing parenthesis unopened", "*K: a)\n*A: 1\n", "3 0[A|||1] 1 "},
      {"brace inside parentheses", "*K: ({)\n*A: 1\n", "3 0[A|||1] 1 "},
      {"closing brace unopened", "*K: }\n", "3 1 "},
      {"blanks before line end belong to value", "*K:  v  \n", "0[K|||v  ] 1 "},
      {"crlf line ends", "*A: 1\r\n*B: 2\r\n", "0[A|||1] 0[B|||2] 1 "},
      {"last statement without line end", "*A: 1\n*B: 2", "0[A|||1] 1 "},
      {"empty value", "*A:\n", "0[A|||] 1 "},
  };
  for (const ReaderCase& c : cases) EXPECT_EQ(Describe(ReadAll(c.text)), c.expected) << c.name;
}

TEST(DescriptionReader, CharacterClasses) {
  struct {
    uint8_t bit;
    int count;
  } classes[] = {{kDescDelimiter, 25}, {kDescKeywordChar, 70}, {kDescOptionChar, 92}, {kDescBlank, 2},
                 {kDescLineEnd, 2},    {kDescHexLetter, 12},   {kDescDigit, 10}};
  for (const auto& c : classes) {
    int n = 0;
    for (int b = 0; b < 256; ++b) n += IsDescClass(static_cast<uint8_t>(b), c.bit) ? 1 : 0;
    EXPECT_EQ(n, c.count) << static_cast<int>(c.bit);
  }
  for (int b : {0x00, 0x08, 0x0B, 0x0C, 0x1F, 0x7F, 0x80, 0xFF}) EXPECT_EQ(DescCharClass[b], 0) << b;
  EXPECT_EQ(DescCharClass[static_cast<uint8_t>('/')], kDescDelimiter | kDescKeywordChar);
  EXPECT_EQ(DescCharClass[static_cast<uint8_t>('a')], kDescKeywordChar | kDescOptionChar | kDescHexLetter);
  EXPECT_EQ(DescCharClass[static_cast<uint8_t>(':')], kDescDelimiter);
}

TEST(DescriptionReader, StatementLineNumbers) {
  std::string text = "*% c\r\n*A: 1\r\n*B: {\r\n}\r\n*C: 3\n";
  DescriptionReader* reader =
      OpenDescReaderOnBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  StatementBuffers* b = NewStatementBuffers();
  std::vector<uint32_t> lines;
  while (ReadDescStatement(b, reader) == kStatementRead) lines.push_back(reader->statementLine);
  EXPECT_EQ(lines, (std::vector<uint32_t>{2, 3, 5}));
  FreeStatementBuffers(b);
  CloseDescReader(reader);
}

TEST(DescriptionReader, LongValueGrowsItsBuffer) {
  std::string value(5000, 'x');
  EXPECT_EQ(Describe(ReadAll("*K: " + value + "\n")), "0[K|||" + value + "] 1 ");
}

TEST(DescriptionReader, DbcsTrailBytesChangeNoState) {
  standin::TempWorld world;
  const std::string quote = "*K: \"x\x81\"y\"\n*N: 1\n";
  const std::string paren = "*K: x\x81(y\n*N: 1\n";
  standin::SetProfileValue("acp", "932");
  EXPECT_EQ(Describe(ReadAll(quote)), "0[K|||\"x\x81\"y\"] 0[N|||1] 1 ");
  EXPECT_EQ(Describe(ReadAll(paren)), "0[K|||x\x81(y] 0[N|||1] 1 ");
  standin::SetProfileValue("acp", "1252");
  EXPECT_EQ(Describe(ReadAll(quote)), "1 ");
  EXPECT_EQ(Describe(ReadAll(paren)), "1 ");
}

// A value buffer over a text, cursor at 0.
struct Value {
  explicit Value(const std::string& text) : storage(text.size() + 1, '\0') {
    std::memcpy(storage.data(), text.data(), text.size());
    buffer = {static_cast<uint32_t>(text.size()), 0, storage.data()};
  }
  std::vector<char> storage;
  StatementBuffer buffer;
};

TEST(DescriptionReader, QuotedTexts) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;  // null: no text
    char delimiter;
  } cases[] = {
      {"plain", "x \"abc\";", "abc", ';'},
      {"percent quote", "\"a%\"b\"", "a\"b", 0},
      {"hex pairs with blanks", "\"<41 42>C\"", "ABC", 0},
      {"line ends dropped", "\"a\r\nb\"", "ab", 0},
      {"unclosed", "\"ab", "ab", 0},
      {"empty", "\"\"", nullptr, 0},
      {"no quote", "abc", nullptr, 0},
  };
  for (const Case& c : cases) {
    Value v(c.text);
    char delimiter = 'z';
    char* text = NextQuotedText(&v.buffer, &delimiter);
    if (!c.expected) {
      EXPECT_EQ(text, nullptr) << c.name;
      EXPECT_EQ(v.buffer.length, 0u) << c.name;
    } else {
      ASSERT_NE(text, nullptr) << c.name;
      EXPECT_STREQ(text, c.expected) << c.name;
      EXPECT_EQ(delimiter, c.delimiter) << c.name;
    }
    FreeMem(text);
  }
  Value two("\"a\" \"b\"");
  char* first = NextQuotedText(&two.buffer, nullptr);
  char* second = NextQuotedText(&two.buffer, nullptr);
  EXPECT_STREQ(first, "a");
  EXPECT_STREQ(second, "b");
  FreeMem(first);
  FreeMem(second);
}

TEST(DescriptionReader, IntegerParsers) {
  EXPECT_EQ(ParseDescInt("Judge12"), 12);
  EXPECT_EQ(ParseDescInt("12=name"), 12);
  EXPECT_EQ(ParseDescInt("-3"), -3);
  EXPECT_EQ(ParseDescInt("4 5"), 4);
  int count = 0;
  EXPECT_EQ(ParseLeadingInt("-42x", &count), -42);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ParseLeadingInt("x1", &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(IsDecimalString(""));
  EXPECT_FALSE(IsDecimalString("1a"));
  EXPECT_STREQ(FindValueAfterEquals("3=Foo=x"), "Foo=x");
  EXPECT_EQ(FindValueAfterEquals("3"), nullptr);
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitValue('b'), 11);
  EXPECT_EQ(HexDigitValue('B'), 11);
}

TEST(DescriptionReader, WordsAndIntegers) {
  Value v("  *Alpha|beta 12,x");
  char delimiter = 0;
  EXPECT_STREQ(NextValueWord(&v.buffer, &delimiter), "Alpha");
  EXPECT_EQ(delimiter, '|');
  EXPECT_STREQ(NextValueWord(&v.buffer, &delimiter), "beta");
  EXPECT_EQ(NextValueInt(&v.buffer, &delimiter), 12);
  EXPECT_EQ(delimiter, ',');
  EXPECT_EQ(NextValueInt(&v.buffer, &delimiter), 0);  // ',' is no number: the cursor stays
  EXPECT_TRUE(SkipPastChar(&v.buffer, ','));
  EXPECT_STREQ(NextValueWord(&v.buffer, &delimiter), "x");
  EXPECT_EQ(delimiter, 0);
  EXPECT_EQ(NextValueWord(&v.buffer, &delimiter), nullptr);
  EXPECT_FALSE(SkipPastChar(&v.buffer, ','));
}

TEST(DescriptionReader, FileVersionProbe) {
  standin::TempWorld world;
  std::string host = standin::HostPathOf(u"C:\\drv\\MODEL.PPD");
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream(host, std::ios::binary) << "*% model\n*Other: 1\n*FileVersion: \"7.89 build 2024-01\"\n";
  WCHAR version[16];
  ReadDescFileVersion(u"C:\\drv\\MODEL.PPD", version);
  EXPECT_EQ(std::u16string(version), u"\"7.89 build 20");
  version[0] = u'x';
  ReadDescFileVersion(u"C:\\drv\\MISSING.PPD", version);
  EXPECT_EQ(version[0], 0);
}

TEST(DescriptionReader, FileVersionBeyondTheFirstRead) {
  standin::TempWorld world;
  std::string host = standin::HostPathOf(u"C:\\drv\\LONG.PPD");
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  const std::string comment = "*% " + std::string(60, 'c') + "\n";
  struct Case {
    size_t before;      // bytes of comment lines before the statement
    std::string value;  // as written; a quoted value may run over lines
    std::u16string expected;
  } cases[] = {
      {0, "7.89", u"7.89"},
      {5000, "7.89", u"7.89"},
      {100000, "7.90", u"7.90"},
      // The statement runs over the end of the first 4,096 bytes read, its
      // quoted value over two lines; it reads as it does at the start.
      {4085, "\"7.91\n  build 5\"", u"\"7.91\n  build "},
      {0, "\"7.91\n  build 5\"", u"\"7.91\n  build "},
  };
  for (const Case& c : cases) {
    std::string text;
    while (text.size() + comment.size() <= c.before) text += comment;
    text.append(c.before - text.size(), '\n');
    text += "*FileVersion: " + c.value + "\n*Other: 1\n" + comment;
    std::ofstream(host, std::ios::binary | std::ios::trunc) << text;
    WCHAR version[16];
    EXPECT_EQ(ReadDescFileVersion(u"C:\\drv\\LONG.PPD", version), 1) << c.before;
    EXPECT_EQ(std::u16string(version), c.expected) << c.before;
  }
  // No version statement at all: the whole file is read and none is given.
  std::ofstream(host, std::ios::binary | std::ios::trunc) << std::string(9000, '\n') << "*Other: 1\n";
  WCHAR version[16] = {u'x'};
  EXPECT_EQ(ReadDescFileVersion(u"C:\\drv\\LONG.PPD", version), 1);
  EXPECT_EQ(version[0], 0);
}

TEST(DescriptionReader, FileVersionAfterLongStatementsAndBeyondAscii) {
  standin::TempWorld world;
  standin::SetProfileValue("acp", "1252");
  std::string host = standin::HostPathOf(u"C:\\drv\\MODEL.PPD");
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  struct Case {
    std::string text;
    std::u16string expected;
  } cases[] = {
      // Statements longer than the search's first buffers grow them.
      {"*" + std::string(300, 'K') + " " + std::string(200, 'o') + ": \"" + std::string(2000, 'v') + "\"\n*FileVersion: 7.89\n",
       u"7.89"},
      // A version beyond ASCII goes through the code page.
      {"*FileVersion: 7.89\xE9\n", u"7.89\u00E9"},
      {"*FileVersion: \xE9" + std::string(20, '9') + "\n", u"\u00E9" + std::u16string(13, u'9')},
  };
  for (const Case& c : cases) {
    std::ofstream(host, std::ios::binary | std::ios::trunc) << c.text;
    WCHAR version[16];
    EXPECT_EQ(ReadDescFileVersion(u"C:\\drv\\MODEL.PPD", version), 1);
    EXPECT_EQ(std::u16string(version), c.expected);
  }
}

TEST(DescriptionReader, DriverDataFileOfAPrinter) {
  standin::TempWorld world;
  standin::DriverSetup driver;
  driver.name = u"TPLX Test Driver";
  driver.driverFile = u"ZTAEE100.DLL";
  driver.configFile = u"ZTAEE130.DLL";
  driver.dataFile = u"MODEL.XPD";
  ASSERT_TRUE(standin::AddDriver(driver));
  standin::PrinterSetup printer;
  printer.name = u"Desk";
  printer.driver = driver.name;
  ASSERT_TRUE(standin::AddPrinter(printer));
  std::u16string name = u"Desk";
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
  WCHAR* path = GetDriverDataFile(h);
  ClosePrinter(h);
  ASSERT_NE(path, nullptr);
  std::u16string text(path);
  FreeMem(path);
  EXPECT_EQ(text.substr(text.size() - 10), u"\\MODEL.XPD");
  std::string host = standin::HostPathOf(text);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream(host, std::ios::binary) << "*FileVersion: 7.89\n";
  WCHAR version[16];
  ReadDescFileVersion(text.c_str(), version);
  EXPECT_EQ(std::u16string(version), u"7.89");
  EXPECT_EQ(GetDriverDataFile(nullptr), nullptr);
}

}  // namespace
