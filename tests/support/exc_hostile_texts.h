// Hostile command texts for the Exc interface: lines that break the line
// syntax, tokens around the 272-byte token buffers, embedded NULs, 8-bit
// and double-byte bytes, thousands of lines and unknown or repeated names.
// Each is appended to a valid base of the four required variables and,
// alone, handed over as an update line; the answers are those of the line
// rules (-1 for a syntax error, 0 for lines that are skipped or not
// taken, 1 with the change list when a value the base holds changed).
// The conformance program pins the answers; the Exc fuzz target starts
// from the same texts.
#pragma once

#include <string>
#include <vector>

struct ExcHostileText {
  const char* label;
  std::string text;          // may hold a NUL: only the bytes before it are seen
  int baseAnswer;            // ExcSetCommandBase of the valid base + text
  int updateAnswer;          // ExcUpdateCommand of the text on that valid base
  std::string changes = "";  // the change list the base answers, NUL not shown
};

inline const std::vector<ExcHostileText>& ExcHostileTexts() {
  static const std::vector<ExcHostileText> texts = [] {
    auto line = [](const std::string& name, const std::string& value) {
      return "@PJL SET " + name + " = " + value + " \r\n";
    };
    std::string thousands;
    for (int i = 0; i < 5000; ++i) thousands += line("COPIES", "2");
    return std::vector<ExcHostileText>{
        {"a line without CR LF", "@PJL SET COPIES = 2 ", -1, -1},
        {"a line ended by a lone LF", "@PJL SET COPIES = 2 \n", -1, -1},
        {"a line ended by a lone CR", "@PJL SET COPIES = 2 \r", -1, -1},
        {"\"@pjl\" in lower case", "@pjl SET COPIES = 2 \r\n", -1, -1},
        {"a name written against \"=\"", "@PJL SET COPIES= 2 \r\n", -1, -1},
        {"an empty line", "\r\n", -1, -1},
        {"an unknown name of 271 bytes (fits the token buffer)", line(std::string(271, 'N'), "1"), 0, 0},
        {"a name of 272 bytes (one past the token buffer)", line(std::string(272, 'N'), "1"), -1, -1},
        {"a value of 272 bytes", line("COPIES", std::string(272, '7')), -1, -1},
        {"a name of 4000 bytes", line(std::string(4000, 'N'), "1"), -1, -1},
        {"a NUL inside the name", std::string("@PJL SET COP\0IES = 2 \r\n", 23), -1, -1},
        {"an unknown name of 8-bit bytes", line("\xC4\xD6\xDC\xE9", "1"), 0, 0},
        {"an unknown name of double-byte characters", line("\x83\x5C\x82\xA0\x88\x9F", "1"), 0, 0},
        {"a number value of 8-bit bytes", line("COPIES", "\xE9\xE9"), 0, 0},
        {"5000 lines of one known name", thousands, 0, 0},
        // The base's value of a name is its first line; the last one set
        // wins, so the change list reports it.
        {"an unknown name, then a known name twice",
         line("NOSUCHNAME", "1") + line("COPIES", "2") + line("COPIES", "3"), 1, 0, line("COPIES", "3")},
    };
  }();
  return texts;
}
