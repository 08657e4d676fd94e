// Tables that map the words of a data file to their values, and the lookup
// over them.
#pragma once

#include <cstddef>
#include <cstring>

struct WordValue {
  const char* word;
  int value;
};

// The value of `word` in `table`; `missing` when the word is null or absent.
template <size_t N>
int LookupWord(const WordValue (&table)[N], const char* word, int missing) {
  if (!word) return missing;
  for (const WordValue& row : table) {
    if (std::strcmp(row.word, word) == 0) return row.value;
  }
  return missing;
}
