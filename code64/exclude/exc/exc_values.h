// The value queries of the Exc interface: which values a PJL variable is
// offered with, which of them can be set without disturbing the command
// base, the text of a printer value and the watermark list.
#pragma once

#include "rules/pjl_option_table.h"
#include "win/types.h"

struct CommandBuffer;
struct ExcHandle;
struct SettingsContext;

// 1 when the value row is offered now: never with flag 0x100, not with
// flag 0x10 and no condition, else when its condition holds.
int IsPjlValueAllowed(SettingsContext* context, const PjlOptionRow* row, const PjlValueRow* value);
// 1 when the term list holds with every item first mapped into the
// 244-510 copies of the installed-option items (terms outside the five
// ranges are skipped).
int CheckRowCondition(SettingsContext* context, const PjlTermList& terms);
// 1 when the value could be set without changing any other variable of
// the stored base; the settings image and the recorded arrays are the
// same afterwards.
int TryCommandValue(ExcHandle* handle, const PjlOptionRow* row, const PjlValueRow* value);
// The value the row's item holds after `number` is written and the paper
// settings refreshed; the settings image is put back afterwards.
int32_t ResolveNumericValue(SettingsContext* context, const PjlOptionRow* row, int32_t number);
// Appends the value list of a command variable (NUL-separated texts):
// false when the buffer could not grow.
bool BuildCommandValueList(ExcHandle* handle, const PjlOptionRow* row, int onlySettable, CommandBuffer* out);
// False when `text` names values of the row of which the value query (all
// values, not only the settable ones) offers none for the current
// settings; true for values it offers, for texts it does not know and for
// number and force-feed rows.
bool IsCommandValueOffered(ExcHandle* handle, const PjlOptionRow* row, const char* text);
// The text of a printer value into `buffer` when it fits: 1 when the
// buffer is smaller than the text with its NUL, else 0; `length` gets the
// length with NUL (0 when no text is formed).
int FormatPrinterValue(SettingsContext* context, const PjlOptionRow* row, int size, char* buffer, int* length);
// Appends the lines of the stamp loaded in the context for the requested
// kind, closed by a NUL when any was written.
bool BuildWaterMarkList(CommandBuffer* buffer, SettingsContext* context, int kind);

// The Exc request cores behind the exports (handle already found live).
int ExcGetCommandValueCore(ExcHandle* handle, const char* name, int onlySettable, int size, char* buffer,
                           int* needed);
int ExcGetPrinterOptionCore(ExcHandle* handle, const char* name, int size, char* buffer, int* needed);
int ExcGetPrinterValueCore(ExcHandle* handle, const char* name, int size, char* buffer, int* needed);
int ExcGetWaterMarkListCore(ExcHandle* handle, int kind, int size, char* buffer, int* needed);
