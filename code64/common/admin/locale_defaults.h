// The locale defaults: the default paper and unit by the user's country
// code, kept in the context's work area.
#pragma once

#include <cstdint>

struct SettingsContext;

// Indexes of the locale fields of the work area.
constexpr int kLocalePaper = 0;
constexpr int kLocaleUnit = 1;
constexpr int kLocaleCountry = 2;
// Locale default papers.
constexpr uint16_t kLocalePaperLetter = 1;
constexpr uint16_t kLocalePaperA4 = 9;

// The first digit of the user's country code when it is 1, 2 or 5; else 0.
int GetUserCountryCode(SettingsContext* context);
// Fills the locale fields of the work area (Letter and inches for the
// codes 1, 2 and 5, A4 and millimetres otherwise) and item 172 with the
// code.
void SetLocaleDefaults(SettingsContext* context);
