// Fields of the caller's status structures as the structured set handlers
// read them: 8-bit texts bounded by their field, the test that keeps
// control bytes out of texts that end up in PJL lines and ini values,
// item texts written and read in ANSI, and the last errors these handlers
// report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "win/types.h"

struct SettingsContext;

// A signed field value as the items take it: sign-extended to 32 bits.
ULONG_PTR SignedValue(int32_t value);

// Last errors of the structured set handlers.
constexpr int32_t kApiErrorFontMissing = 8;     // a named font is not installed
constexpr int32_t kApiErrorBadChar = 11;        // a character not allowed
constexpr int32_t kApiErrorSubCommand = 12;     // a sub-command refused
constexpr int32_t kApiErrorNotAdmin = 14;       // the caller is not an administrator
constexpr int32_t kApiErrorConflict = 15;       // load-share or chapter conflict

// The text of a field of `fieldBytes` bytes at `offset`: up to its first
// NUL, never past the field's end (an unterminated field gives all its
// bytes).
std::string StatusFieldText(const void* record, size_t offset, size_t fieldBytes);
// 1 when the text holds a byte below 0x20 or the byte 0x7F: such a text
// could end a PJL line or an ini value early and start a line of its own.
int HasControlBytes(const std::string& text);
// 1 when every character is a decimal digit (an empty text too).
int IsDecimalText(const std::string& text);
// Stores the ANSI text in the text item (converted through the ANSI code
// page): 1, or 0 when the item is missing or no text.
int SetItemAnsiText(SettingsContext* context, uint16_t item, const std::string& text);
// The item's text in ANSI; empty for a missing item.
std::string GetItemAnsiText(SettingsContext* context, uint16_t item);
// Whether the item's validation accepts `value`.
bool IsItemValueAccepted(SettingsContext* context, uint16_t item, ULONG_PTR value);
// CheckItemValueById against the item's own row: its answer, or the
// refusal when the item has no row.
int CheckItemOwnRow(SettingsContext* context, uint16_t item, ULONG_PTR value);
// Whether the capability's handler answers neither 0 nor -1.
bool IsCapsAnswered(SettingsContext* context, uint32_t capsId);
// The structure version a set handler reads the caller's structure as: the
// caller's version, a newer one taken as the newest the id knows; 0 (with
// last error 6) for a version without size or one the current API version
// may not use.
uint32_t SetRecordVersion(SettingsContext* context, uint32_t statusId, const void* record);
