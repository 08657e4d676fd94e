// Build-time generator of the stand-in's code-page tables: asks the host's
// converter once, here, and writes every supported page as constant data
// (C++ source), so that no process of the stand-in converts anything to
// build a table. Decoding pairs and encoding are kept in rows of 256
// entries, one row per high byte that has any entry.
//   codepage_gen OUT.cpp
#include <cstdio>
#include <string>
#include <vector>

#include "codepage_host.h"

namespace {

void WriteArray(FILE* out, const char* type, const std::string& name, const std::vector<unsigned>& values) {
  std::fprintf(out, "constexpr %s %s[%zu] = {", type, name.c_str(), values.empty() ? size_t{1} : values.size());
  for (size_t i = 0; i < values.size(); ++i) std::fprintf(out, "%s0x%x,", i % 16 == 0 ? "\n" : "", values[i]);
  if (values.empty()) std::fprintf(out, "0");
  std::fprintf(out, "};\n");
}

// Splits a 65,536-entry table into a row number per high byte (-1 for a
// row whose every entry is `empty`) and the rows that have entries.
template <typename T>
void SplitRows(const std::vector<T>& table, T empty, std::vector<unsigned>* rowOf, std::vector<unsigned>* rows) {
  for (unsigned high = 0; high < 256; ++high) {
    bool any = false;
    for (unsigned low = 0; low < 256; ++low) any = any || table[(high << 8) | low] != empty;
    if (!any) {
      rowOf->push_back(0xFFFF);
      continue;
    }
    rowOf->push_back(static_cast<unsigned>(rows->size() / 256));
    for (unsigned low = 0; low < 256; ++low) rows->push_back(table[(high << 8) | low]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: codepage_gen OUT.cpp\n");
    return 2;
  }
  std::string temporary = std::string(argv[1]) + ".tmp";
  FILE* out = std::fopen(temporary.c_str(), "w");
  if (out == nullptr) {
    std::perror(temporary.c_str());
    return 1;
  }
  std::fprintf(out,
               "// Generated at build time by platform/codegen/codepage_gen from the host's\n"
               "// converter: the stand-in's code-page tables. Do not edit.\n"
               "#include \"codepage_tables.h\"\n\nnamespace standin {\nnamespace {\n\n");
  std::vector<std::string> rows;
  for (uint32_t number : codepagehost::SupportedCodePages()) {
    codepagehost::HostTable t;
    if (!codepagehost::BuildHostTable(number, &t)) continue;  // unknown to the host: not supported
    std::string n = std::to_string(number);
    std::vector<unsigned> lead(t.lead, t.lead + 256);
    std::vector<unsigned> single(t.single, t.single + 256);
    WriteArray(out, "uint8_t", "kLead" + n, lead);
    WriteArray(out, "char16_t", "kSingle" + n, single);
    std::vector<unsigned> pairRowOf, pairRows, encodeRowOf, encodeRows;
    if (t.doubleByte) {
      SplitRows<char16_t>(t.pairs, codepagehost::kUndefined, &pairRowOf, &pairRows);
      WriteArray(out, "uint16_t", "kPairRowOf" + n, pairRowOf);
      WriteArray(out, "char16_t", "kPairs" + n, pairRows);
    }
    SplitRows<uint16_t>(t.encode, 0, &encodeRowOf, &encodeRows);
    WriteArray(out, "uint16_t", "kEncodeRowOf" + n, encodeRowOf);
    WriteArray(out, "uint16_t", "kEncode" + n, encodeRows);
    std::fprintf(out, "\n");
    char row[512];
    std::snprintf(row, sizeof row, "    {%u, %s, kLead%s, kSingle%s, %s, %s, kEncodeRowOf%s, kEncode%s, 0x%x},\n",
                  number, t.doubleByte ? "true" : "false", n.c_str(), n.c_str(),
                  t.doubleByte ? ("kPairRowOf" + n).c_str() : "nullptr",
                  t.doubleByte ? ("kPairs" + n).c_str() : "nullptr", n.c_str(), n.c_str(),
                  static_cast<unsigned>(t.defaultUnit));
    rows.push_back(row);
  }
  std::fprintf(out, "}  // namespace\n\nconst CodePageTables kCodePageTables[] = {\n");
  for (const std::string& row : rows) std::fputs(row.c_str(), out);
  std::fprintf(out, "};\nconst size_t kCodePageTableCount = %zu;\n\n}  // namespace standin\n", rows.size());
  bool written = std::fclose(out) == 0;
  if (!written || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
