// PJL line splitting and secret masking.
#include "pjl_text.h"

#include <cctype>

namespace tplxstream {

// Scans to each LF and emits the bytes before it as one line, so a text ending in LF gives no
// empty last line. A final piece without LF keeps the end "none". For example, "A\r\nB" gives "A"
// at offset 0 with CRLF, then "B" at offset 3 with none.
std::vector<PjlLine> SplitPjlLines(const uint8_t* p, size_t n) {
  std::vector<PjlLine> lines;
  size_t start = 0;
  while (start < n) {
    size_t i = start;
    while (i < n && p[i] != '\n') ++i;
    PjlLine line;
    line.offset = start;
    size_t text_end = i;
    if (i < n) {
      // The i > start test keeps an empty line from looking at the previous line's LF, and keeps a
      // leading LF from reading before p.
      if (i > start && p[i - 1] == '\r') {
        line.end = "CRLF";
        --text_end;
      } else {
        line.end = "LF";
      }
    }
    line.text.assign(reinterpret_cast<const char*>(p + start), text_end - start);
    lines.push_back(std::move(line));
    // With no LF left, start jumps to n and the loop ends.
    start = i < n ? i + 1 : n;
  }
  return lines;
}

namespace {

bool IsKeyChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  // The cast to unsigned char keeps negative chars out of isalnum.
  return std::isalnum(u) != 0 || c == '_' || c == '-' || c == '.';
}

bool IsSecretKey(std::string_view key) {
  std::string upper;
  // Upper-casing makes the match case-blind, and find matches anywhere in the key, so a key such
  // as "ADMINPASSWORD" is a secret too.
  for (char c : key) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return upper.find("PASSWORD") != std::string::npos || upper.find("PASSCODE") != std::string::npos;
}

}  // namespace

// copied is how much of line is already in out; key scans stop there so a masked value is never
// reread as a key. For example, `SET PASSWORD = "a b" X=1` becomes `SET PASSWORD = "***" X=1`.
std::string MaskPjlSecrets(std::string_view line) {
  std::string out;
  size_t copied = 0;
  for (size_t eq = line.find('='); eq != std::string_view::npos; eq = line.find('=', eq + 1)) {
    size_t key_end = eq;
    while (key_end > copied && line[key_end - 1] == ' ') --key_end;
    size_t key_start = key_end;
    while (key_start > copied && IsKeyChar(line[key_start - 1])) --key_start;
    if (!IsSecretKey(line.substr(key_start, key_end - key_start))) continue;
    size_t v = eq + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    size_t v_end;
    std::string mask;
    if (v < line.size() && line[v] == '"') {
      const size_t close = line.find('"', v + 1);
      // An unclosed quote masks everything to the end of the line.
      v_end = close == std::string_view::npos ? line.size() : close + 1;
      mask = "\"***\"";
    } else {
      // An empty value (nothing after the spaces) still gets *** inserted.
      v_end = v;
      while (v_end < line.size() && line[v_end] != ' ') ++v_end;
      mask = "***";
    }
    out.append(line.substr(copied, v - copied));
    out += mask;
    copied = v_end;
    // Setting eq to v_end - 1 makes the next find start at v_end, so an '=' inside a masked value
    // is never taken as a key.
    eq = v_end - 1;  // the search goes on behind the value
  }
  out.append(line.substr(copied));
  return out;
}

}  // namespace tplxstream
