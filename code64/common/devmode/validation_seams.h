// Operations of value validation, the default fix-ups and the paper rules
// that the settings state and the default section call and whose own
// modules come later. Each has its real declaration and the least
// behaviour its callers need.
#pragma once

#include <cstdint>

#include "win/types.h"

struct SettingsContext;

// Mode of ApplyDefaultFixups that asks every handler for its default.
constexpr uint32_t kFixupModeDefaults = 1;

// Judges the item's value against the description and puts a valid value
// back when it was not allowed: 1, or 2 (no name key) or 3 (no active
// node). For now every value is kept: 1.
int ValidateItemValue(uint16_t id, ULONG_PTR value, SettingsContext* context);
// Validates items 35 to 648 of the context's image and runs the fix-up
// handlers of the items the description does not describe: 1, or 0 for a
// null context or another image. For now nothing is changed: 1.
int ApplyDefaultFixups(BYTE* image, SettingsContext* context, uint32_t mode);
// True for the ten user sizes 384-393 and the custom sizes 448 and 256.
// For now no paper is: 0.
int IsUserOrSpecialPaper(ULONG_PTR value);
