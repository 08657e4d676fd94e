#include "script_words.h"

namespace hostkit {

bool SplitScriptWords(const std::string& line, std::vector<ScriptWord>* words, std::string* error) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A "#" starts a comment only as the first word or when a blank or the line's end follows, so
    // "#ff0000" after a word stays a word.
    if (c == '#' && (words->empty() || i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t')) break;
    ScriptWord w;
    if (c == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) d = line[i++];
        w.text += d;
      }
      if (!closed) {
        *error = "a text without its closing quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w.text += line[i++];
    }
    words->push_back(std::move(w));
  }
  return true;
}

}  // namespace hostkit
