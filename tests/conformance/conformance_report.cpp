// The conformance report and the guarded buffers.
#include "conformance/conformance_report.h"

#include <cstdio>
#include <iostream>

namespace conformance {

// Greedy wrap: words split on single spaces, and a word starts a new line when adding it would
// pass 100 characters. A single word longer than 100 still stands alone on one line; doubled
// spaces give empty words, which add a space.
void Report::Group(const std::string& title, const std::string& rule) {
  std::cout << "\n== " << title << "\n";
  // The rule, wrapped at about 100 columns.
  std::string line;
  size_t start = 0;
  while (start < rule.size()) {
    size_t space = rule.find(' ', start);
    std::string word = rule.substr(start, space == std::string::npos ? std::string::npos : space - start);
    if (!line.empty() && line.size() + word.size() + 1 > 100) {
      std::cout << "   " << line << "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    if (space == std::string::npos) break;
    start = space + 1;
  }
  if (!line.empty()) std::cout << "   " << line << "\n";
}

// A case passes exactly when `faults` is empty; faults are joined in parentheses, for example
// {"a", "b"} prints "FAIL (a; b)".
void Report::Case(const std::string& call, const std::string& answer, const std::vector<std::string>& faults) {
  std::cout << call << " -> " << answer << ": ";
  if (faults.empty()) {
    ++passed_;
    std::cout << "PASS\n";
    return;
  }
  ++failed_;
  std::cout << "FAIL";
  for (size_t i = 0; i < faults.size(); ++i) std::cout << (i == 0 ? " (" : "; ") << faults[i];
  std::cout << ")\n";
}

int Report::Finish(const std::string& scenario) {
  std::cout << "\n"
            << scenario << ": " << passed_ + failed_ << " cases, " << passed_ << " passed, " << failed_ << " failed\n";
  // Any failed case gives exit status 1.
  return failed_ == 0 ? 0 : 1;
}

void Faults::Equal(long long actual, long long expected, const std::string& what) {
  if (actual != expected)
    list.push_back(what + " " + std::to_string(actual) + ", expected " + std::to_string(expected));
}

// bytes_ holds the inside plus 64 guard bytes on each side; the inside starts at offset kGuard.
GuardedBuffer::GuardedBuffer(size_t size, uint8_t fill) : bytes_(size + 2 * kGuard), size_(size), fill_(fill) {
  Reset(fill);
}

void GuardedBuffer::Reset(uint8_t fill) {
  fill_ = fill;
  // The guards are rewritten too, so a reused buffer's guard check starts clean.
  for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = (i < kGuard || i >= kGuard + size_) ? kGuardByte : fill;
}

bool GuardedBuffer::GuardsIntact() const {
  for (size_t i = 0; i < kGuard; ++i) {
    if (bytes_[i] != kGuardByte || bytes_[kGuard + size_ + i] != kGuardByte) return false;
  }
  return true;
}

// Scans backwards for the last inside byte that differs from the fill. Trailing bytes the DLL
// wrote with the fill value itself are not counted. For example, size 8 with "ab\0" written then
// fill gives 3.
size_t GuardedBuffer::WrittenExtent() const {
  for (size_t i = size_; i > 0; --i) {
    if (bytes_[kGuard + i - 1] != fill_) return i;
  }
  return 0;
}

std::vector<uint8_t> GuardedBuffer::Bytes() const {
  return std::vector<uint8_t>(bytes_.begin() + kGuard, bytes_.begin() + kGuard + size_);
}

void GuardedBuffer::Check(Faults* faults, size_t answered) const {
  faults->Expect(GuardsIntact(), "guard bytes overwritten");
  size_t extent = WrittenExtent();
  // For example, 10 bytes changed with 6 answered adds "10 bytes written, 6 answered".
  if (extent > answered)
    faults->list.push_back(std::to_string(extent) + " bytes written, " + std::to_string(answered) + " answered");
}

// `limit` counts source bytes, not output characters, since escapes expand. Longer texts get
// "...(N bytes)" with their full length.
std::string Shown(const std::string& text, size_t limit) {
  std::string out = "\"";
  size_t shown = 0;
  for (unsigned char c : text) {
    if (shown >= limit) break;
    char escaped[8];
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
    ++shown;
  }
  out += "\"";
  if (text.size() > limit) out += "...(" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace conformance
