// Generator of large driver data files for the benchmarks: from a seed, a
// description built on the sample model's data file with every other name
// of the item-name table opened as an item of every UI type, options drawn
// from the value-name table, Judges, two-way option constraints of every
// rule kind and command groups with many commands. Every statement it
// writes compiles (no statement is rejected).
#pragma once

#include <cstdint>
#include <string>

struct GeneratedCounts {
  int items = 0;         // OpenUI blocks, the sample's included
  int options = 0;       // option words and ID-list entries written
  int judges = 0;
  int directions = 0;    // option-constraint entries of the Item rules
  int rules = 0;         // Item, Action, Transact, AlertAction and Alert rules
  int commands = 0;      // GroupType commands added to the command groups
};

// The sample model's data file as it is checked in; empty when it cannot
// be read.
std::string ReadSampleDataFile();

// A generated data file. `scale` (0 < scale <= 1) is the share of the
// item-name table opened as items (constraints and commands grow with
// it). Past 1 (up to kMaxGeneratorScale) every name is open and the file
// grows by choices instead: each list item has `scale` times as many
// options (up to the number of value names), and there are `scale` times
// as many constraints. The same seed and scale always give the same text.
// `counts` may be null. Empty when the sample data file cannot be read.
constexpr double kMaxGeneratorScale = 16;
std::string GenerateDescription(uint32_t seed, double scale, GeneratedCounts* counts);

// The description as a PPD file of the same shape, for a PPD parser to
// read side by side with the compiler: the same lines, with a PPD header,
// each option of an ID list on a line of its own, CloseUI naming its item,
// and the value of every statement that spans lines (rules, command
// groups) quoted so that a PPD parser takes it as one attribute.
std::string DescriptionAsPpd(const std::string& description);
