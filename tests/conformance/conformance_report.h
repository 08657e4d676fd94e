// The report of the conformance program: one line a case in the exported
// interface's own terms ("call -> answer: PASS" or "FAIL (what differed)"),
// group headings that state the rule a group pins, and a closing summary;
// and the guarded caller buffers every case hands to the DLL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace conformance {

// Counts the cases and prints them to standard output.
class Report {
 public:
  // A heading and the rule the following cases pin, as prose.
  void Group(const std::string& title, const std::string& rule);
  // One case: the call as a client writes it, what it answered, and the
  // faults found (empty: PASS).
  void Case(const std::string& call, const std::string& answer, const std::vector<std::string>& faults);
  // The summary line; the exit status of the program (0 all passed).
  int Finish(const std::string& scenario);
  int failed() const { return failed_; }

 private:
  int passed_ = 0;
  int failed_ = 0;
};

// Collects the faults of one case.
struct Faults {
  std::vector<std::string> list;
  // Adds `what` unless `ok`.
  void Expect(bool ok, const std::string& what) {
    if (!ok) list.push_back(what);
  }
  // Adds "<what> <actual>, expected <expected>" unless they are equal.
  void Equal(long long actual, long long expected, const std::string& what);
};

// A caller buffer of `size` bytes between two guard zones. The inside is
// filled with a known pattern before each call, so that the bytes the DLL
// wrote can be measured and a write past either end is seen.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t size, uint8_t fill = kFill);
  uint8_t* data() { return bytes_.data() + kGuard; }
  const uint8_t* data() const { return bytes_.data() + kGuard; }
  char* text() { return reinterpret_cast<char*>(data()); }
  size_t size() const { return size_; }
  // Fills the inside with `fill` again (guards too).
  void Reset(uint8_t fill = kFill);
  // True while both guard zones hold their pattern.
  bool GuardsIntact() const;
  // One past the last inside byte that differs from the fill; 0 when the
  // DLL wrote nothing that differs.
  size_t WrittenExtent() const;
  // The inside bytes.
  std::vector<uint8_t> Bytes() const;
  // Adds the guard fault, and a fault when more than `answered` bytes were
  // written.
  void Check(Faults* faults, size_t answered) const;

  static constexpr uint8_t kFill = 0xA5;

 private:
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kGuardByte = 0xCD;
  std::vector<uint8_t> bytes_;
  size_t size_;
  uint8_t fill_;
};

// Texts a report line shows: a byte string with control and 8-bit bytes
// escaped, cut to `limit` characters with its full length given.
std::string Shown(const std::string& text, size_t limit = 48);

}  // namespace conformance
