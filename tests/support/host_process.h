// The build's host programs (tplxhost, tplx-api, ...) run as separate
// processes the way a person runs them from a shell, for the tests that
// check what such a run prints and how it exits.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace hostprocess {

struct Outcome {
  int status = -1;     // the exit status; -1 when the program did not run or exit by itself
  std::string output;  // stdout and stderr as they came
};

// `s` as one shell word, whatever quotes or blanks it holds.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the build's `program` with each of `args` as one word.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::string command = Quote(std::string(TPLX_BIN_DIR) + "/" + program);
  for (const std::string& a : args) command += " " + Quote(a);
  Outcome o;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return o;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) o.output.append(buffer, n);
  int status = pclose(p);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// Runs the build's `program` on the world at `root`, named to it by
// `worldOption` ("--root", "--world"), with each of `args` as one word.
inline Outcome RunProgram(const std::string& program, const std::string& worldOption, const std::string& root,
                          const std::vector<std::string>& args) {
  std::vector<std::string> words = {worldOption, root};
  words.insert(words.end(), args.begin(), args.end());
  return RunProgram(program, words);
}

}  // namespace hostprocess
