// PJL text of the job-start, page-start and page-end blocks: lines and
// their line ends, and the masking of secret values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tplxstream {

struct PjlLine {
  size_t offset = 0;  // of the line's first byte within the text
  std::string text;   // the line without its line end
  const char* end = "none";  // "CRLF", "LF" or "none" (text ends without one)
};

// Splits n bytes of text into lines at each LF; a CR just before the LF
// belongs to the line end. An empty text gives no line.
std::vector<PjlLine> SplitPjlLines(const uint8_t* p, size_t n);

// The line with every value of a key that contains PASSWORD or PASSCODE (in
// any case) replaced by *** (inside its quotes when it is quoted). A key is
// the word just before an '='; its value is the quoted text or the word
// after it.
std::string MaskPjlSecrets(std::string_view line);

}  // namespace tplxstream
