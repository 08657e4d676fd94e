// A registry hive in memory and its text file form.
//
// A hive is a tree of keys; each key has subkeys, kept in case-insensitive
// name order, and values, kept in the order they were first set. Names
// keep the case they were created with and are found by their folded form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Windows' limits on names and nesting.
const size_t kMaxKeyNameLength = 255;
const size_t kMaxValueNameLength = 16383;
const size_t kMaxKeyDepth = 512;

struct HiveValue {
  std::u16string name;
  std::u16string folded;
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

struct HiveKey {
  std::u16string name;
  std::u16string folded;
  std::vector<HiveValue> values;
  std::vector<std::unique_ptr<HiveKey>> subkeys;  // ordered by folded name
};

// Upper-case form of a name, as keys and values are compared.
std::u16string FoldName(std::u16string_view name);
// Subkey or value by folded name, or null.
HiveKey* FindSubkey(const HiveKey& key, std::u16string_view folded);
HiveValue* FindValue(HiveKey& key, std::u16string_view folded);
const HiveValue* FindValue(const HiveKey& key, std::u16string_view folded);
// Adds a subkey in its ordered place and returns it (the existing one when
// the name is already there).
HiveKey* AddSubkey(HiveKey& key, std::u16string_view name);
// Removes a subkey by folded name; false when it is not there.
bool RemoveSubkey(HiveKey& key, std::u16string_view folded);

// Reads a hive file's text into *root (emptied first). False when the
// text is not a well-formed hive; *root then holds what was read so far.
bool ParseHive(std::string_view text, HiveKey* root);
// The text file form of a hive.
std::string SerializeHive(const HiveKey& root);

}  // namespace standin
