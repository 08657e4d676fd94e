// Values in the description's words: the command node of an item, its
// prefix and suffix texts, a value formatted by the node (option name,
// switch text, scaled number, quoted text) and a number parsed back.
#pragma once

#include <cstdint>

#include "win/types.h"

struct CommandBuffer;
struct SettingsContext;

// How a value is formatted.
enum DescValueKind { kDescValueNone = 0, kDescValueOption, kDescValueBoolean, kDescValueNumber, kDescValueString };

// The first node of the description's item list with the item id and sub
// key, preferring one that has command texts; null when there is none.
const uint8_t* FindDescCommandNode(SettingsContext* context, uint16_t item, uint16_t subKey);
// The node's command prefix and suffix; "" when absent.
const char* GetNodeCommandPrefix(const uint8_t* node);
const char* GetNodeCommandSuffix(const uint8_t* node);
// The kind by which the node's UI type formats a value.
DescValueKind GetNodeValueKind(const uint8_t* node);

// Appends the value formatted as `kind` with the node's options, switch
// texts or factors: an option's name; the true or false text; the number
// scaled by the node's two factors (margins first turned from 1/1200 inch
// into dots of the destination resolution), a non-zero value that scales
// to 0 written as 1, "0" without factors; the item's text in double quotes
// with SanitizePjlValue applied, nothing for an empty text. False when
// nothing was appended (nothing formed, or the buffer could not grow).
bool AppendDescValue(SettingsContext* context, const uint8_t* node, uint16_t item, ULONG_PTR value, DescValueKind kind,
                     CommandBuffer* out);
// Appends prefix, value and suffix as one piece (nothing when the value
// forms no text): true when appended. With `innerQuotes` a final double
// quote of the prefix and a leading one of the suffix are left out.
bool AppendDescLine(SettingsContext* context, const uint8_t* node, uint16_t item, ULONG_PTR value, DescValueKind kind,
                    bool innerQuotes, CommandBuffer* out);
// The number of a command text, scaled back by the node's factors (and the
// margin rule) with the same rule for 0: true with *value set, false for a
// text that is no decimal number in range.
bool ParseDescNumber(SettingsContext* context, const uint8_t* node, uint16_t item, const char* text, int32_t* value);
