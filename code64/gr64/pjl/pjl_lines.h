// The PJL lines the expansion writes of its own, each ending " \r\n": the
// device-font list, the font substitution table and the chapter settings;
// and the option literals they and the value writers look up.
#pragma once

#include <cstdint>

#include "gr64/pjl/pjl_output.h"
#include "win/types.h"

struct SettingsContext;

// The option of a description node's option list (only nodes of the pick
// types carry one) whose code is `code`; null when there is none.
const uint8_t* FindNodeOption(const uint8_t* node, uint16_t code);
// The literal text of an option; null when it has none.
const char* GetOptionText(const uint8_t* option);

// The literal the description gives a stored value of an item: for the
// pick types the text of the first option whose code maps to the value,
// for Boolean items the text for non-zero or for zero; null otherwise or
// when there is none. The text belongs to the description.
const char* GetOptionLiteral(SettingsContext* context, uint16_t id, ULONG_PTR storedValue);

// "@PJL SET DEVFONTID" with the quoted list id+name/... of the device-font
// rows whose id is not 0xFFFF; nothing without rows, or when every row is
// skipped.
void WriteDeviceFontCommands(PjlText* out, SettingsContext* context);
// "@PJL SET SUBFONTTABLE" with the quoted list TrueType+device/... of the
// substitution table, when the FontTbl node's option of the code `value`
// has substitution pairs and the table has rows.
void WriteFontSubstitutionCommand(PjlText* out, SettingsContext* context, const uint8_t* node, ULONG_PTR value);
// The chapter lines (trays with their duplex switch, then one group of
// lines per chapter) when chapters are on and the chapter and tray counts
// are non-zero. A chapter whose tray is not among the listed trays gets no
// CHAPTERPAGETRAY line.
void WriteChapterCommands(PjlText* out, SettingsContext* context, ULONG_PTR chaptersOn);
