// Keyword handlers of the description that describe the model's settings:
// item blocks ("OpenUI" to "CloseUI") with their options, defaults and
// value records, the paper, tray and font tables, option command texts, the
// five command groups and the header texts.
#pragma once

#include <cstdint>

#include "description/description_compiler.h"

// Item blocks; each returns 1 (accepted) or 0 (rejected).
int ParseOpenUIKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseCloseUIKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseItemDefaultStatement(DescriptionCompileState* state, StatementBuffers* statement);
int ParseItemOptionStatement(DescriptionCompileState* state, StatementBuffers* statement);
int ParseStringValueKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseNumericValueKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParsePageValueKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParsePageMMValueKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseSlotPaperKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseTtfsKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseOptionCommandKeyword(DescriptionCompileState* state, StatementBuffers* statement);

// Header keywords.
int ParseFileVersionKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseUIResDLLNameKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseExcDepDLLNameKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseCommandGroupKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseCommandStringKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseDeviceFontsKeyword(DescriptionCompileState* state, StatementBuffers* statement);
int ParseFontCartridgeKeyword(DescriptionCompileState* state, StatementBuffers* statement);

// UI type of an "OpenUI" value ("PickMany|TypeUnknown" 0x2002; a word not
// in the list is "PickOne"); "Identity" also sets the node's linked key.
// -1 for a type word longer than 23 characters.
int ParseUIType(DescriptionCompileState* state, const char* value, uint8_t* node);
// Bytes of one option record of a UI type (modifier bits ignored).
size_t OptionRecordSize(uint16_t uiType);
// First item node with the name key (and linked key); null when none.
uint8_t* FindDescNodeByKey(const DescriptionCompileState* state, uint16_t nameKey);
uint8_t* FindDescNodeByKeys(const DescriptionCompileState* state, uint16_t nameKey, uint16_t linkedKey);
// First option of a list with the code; null when none.
uint8_t* FindOptionByValue(uint16_t code, uint8_t* list);
// Appends option to the node's list unless an option with its code is
// there already, in which case option is freed. Returns the option kept.
// The state's option index finds the code and the list's end; when it
// cannot grow, the state is marked out of memory.
uint8_t* AddOptionUnique(DescriptionCompileState* state, uint8_t* node, uint8_t* option, uint16_t uiType);
// Frees a command block with its lists.
void FreeCommandBlock(uint8_t* block);
// Frees every item node, option list, value record and text the item list
// of a compile state holds (shared records once).
void FreeDescItems(DescriptionCompileState* state);
// Frees the header's texts, command groups and font lists.
void FreeDescHeaderParts(DescriptionCompileState* state);
// Drops, from the command groups, every conditional node whose condition
// names no Judge of the compile, recording each as rejected.
void DropUndefinedCommandConditions(DescriptionCompileState* state);
