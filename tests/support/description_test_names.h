// A small set of name tables for compiler tests, and helpers that compile
// an inline description text against it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "description/description_compiler.h"
#include "description/description_layout.h"
#include "items/name_tables.h"

namespace testnames {

// Items: A, B, C are plain setting items; Paper, Tray, Fonts, Flag, Count,
// Code and Late carry item blocks of each kind; Options is a description-
// only item (no setting item); Control is the name of a dialog control.
inline constexpr ItemNameEntry kItems[] = {
    {7, 101, 0, "XPD_A"},        {15, 102, 0, "XPD_B"},       {16, 103, 0, "XPD_C"},
    {8, 104, 0, "XPD_Paper"},    {13, 105, 0, "XPD_Tray"},    {180, 106, 0, "XPD_Fonts"},
    {60, 107, 0, "XPD_Flag"},    {12, 108, 0, "XPD_Count"},   {203, 109, 0, "XPD_Code"},
    {54, 110, 0, "XPD_Late"},    {1600, 111, 0, "XPD_Far"},   {0, 120, 0, "XPD_Options"},
    {0, 130, 0, "XPD_IDC_Choice"},
};
inline constexpr ValueNameEntry kValues[] = {
    {7, 101, 1, 1, 0, "V_ONE", 1},      {7, 101, 2, 1, 0, "V_TWO", 2},      {7, 101, 3, 1, 0, "V_THREE", 3},
    {8, 104, 9, 1, 0, "P_A4", 9},       {8, 104, 1, 1, 0, "P_LETTER", 1},   {8, 104, 5, 1, 0, "P_LEGAL", 5},
    {13, 105, 5601, 1, 0, "T_AUTO", 1}, {13, 105, 5602, 1, 0, "T_ONE", 2},  {14, 0, 600, 1, 0, "R_600", 600},
    {7, 0, 2026, 1, 0, "O_PORTRAIT", 1}, {7, 0, 2027, 1, 0, "O_LANDSCAPE", 2}, {0, 120, 8, 1, 0, "Opt_LCT1", 8},
};
inline constexpr ValueNameEntry kResources[] = {
    {0, 0, 3001, 1, 0, "IDS_EXTRA", 0},
};
inline constexpr MessageEntry kMessages[] = {
    {428, 235, 0, "XPD_ScaleIllegalMessage", 0},
};
inline ControlRecord kControls[] = {
    {130, 2001, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
};
inline const DialogRecord kDialogs[] = {
    {1001, 140, 1, "XPD_IDD_PRESET", 20101, kControls, 0, 1, nullptr, 0},
};
inline constexpr ItemNameTable kItemTable = {sizeof kItems / sizeof kItems[0], kItems};
inline constexpr ValueNameTable kValueTable = {sizeof kValues / sizeof kValues[0], kValues};
inline constexpr ValueNameTable kResourceTable = {1, kResources};
inline constexpr MessageTable kMessageTable = {1, kMessages};
inline const NameTables kTables = {&kItemTable, &kValueTable, &kResourceTable, &kMessageTable, 1, kDialogs};

// Compiles a text against the test tables; the caller frees the state.
inline DescriptionCompileState* Compile(const std::string& text) {
  return ParseDescriptionText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                              &kTables);
}

// Condition code as "op,operand op,operand ...".
inline std::string Cells(const uint8_t* code, size_t bytes) {
  std::string s;
  for (size_t i = 0; i < bytes / kCellSize; ++i) {
    if (!s.empty()) s += ' ';
    s += std::to_string(CellOpcode(code, i)) + "," + std::to_string(CellOperand(code, i));
  }
  return s;
}

// "line:keyword" of every skipped statement.
inline std::string Rejected(const DescriptionCompileState* state) {
  std::string s;
  for (const RejectedStatement* r = state->rejected; r; r = r->next) {
    if (!s.empty()) s += ' ';
    s += std::to_string(r->line) + ":" + r->keyword;
  }
  return s;
}

inline int CountChain(const uint8_t* rec) {
  int n = 0;
  for (; rec; rec = LoadLink(rec, 0)) ++n;
  return n;
}

}  // namespace testnames
