// The words of a line of a host program's script: blanks separate them,
// double quotes hold a text with blanks (\" and \\ inside), "#" at the
// start of the line or followed by a blank begins a comment.
#pragma once

#include <string>
#include <vector>

namespace hostkit {

struct ScriptWord {
  std::string text;
  bool quoted = false;  // the word was a quoted text (it may be empty)
};

// Splits one line into its words. False, with *error set, for a text
// without its closing quote.
bool SplitScriptWords(const std::string& line, std::vector<ScriptWord>* words, std::string* error);

}  // namespace hostkit
