// Field and finding helpers of the decoded stream.
#include "stream_model.h"

namespace tplxstream {

// This is a linear search, so with duplicate keys the first one wins. A later AddField can grow
// the vector and leave the pointer dangling.
const std::string* FindField(const Entry& entry, std::string_view key) {
  for (const Field& f : entry.fields) {
    if (f.key == key) return &f.value;
  }
  return nullptr;
}

void AddField(Entry& entry, std::string key, std::string value) {
  entry.fields.push_back(Field{std::move(key), std::move(value)});
}

void AddIssue(Entry& entry, Severity severity, uint64_t offset, std::string message) {
  entry.issues.push_back(Issue{severity, offset, std::move(message)});
}

void CountIssues(DecodedStream& stream) {
  // The totals are reset first, so a second call does not double them. Any severity other than
  // error counts as a warning.
  stream.errors = 0;
  stream.warnings = 0;
  for (const Entry& e : stream.entries) {
    for (const Issue& i : e.issues) {
      if (i.severity == Severity::kError) {
        ++stream.errors;
      } else {
        ++stream.warnings;
      }
    }
  }
}

}  // namespace tplxstream
