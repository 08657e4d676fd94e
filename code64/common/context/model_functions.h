// Static model questions: the model-function bit set compiled into the
// library and the model flags that a context takes from its model's row.
#pragma once

#include <cstdint>

struct SettingsContext;

// Model functions tested by number.
constexpr uint32_t kModelFunctionDriverSettings = 1;
constexpr uint32_t kModelFunctionWideInputChars = 2;
// The job and stored passwords in their wide items.
constexpr uint32_t kModelFunctionWidePasswords = 14;

// 1 when bit `bit` of the model-function bit set is set, else 0 (also for
// a bit number beyond the set's 256 bits).
int HasModelFunction(uint32_t bit);
// Test control: makes HasModelFunction answer `value` (0 or 1) for the bit
// in this process; any other value gives the bit back to the compiled set.
void OverrideModelFunction(uint32_t bit, int value);
// 1 when the context's model flags have any bit of the mask; 0 for a
// null context.
int HasModelFlag(const SettingsContext* context, uint32_t mask);
