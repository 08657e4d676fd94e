// The PJL expansion of the description's command groups: the JobStart,
// PageStart and PageEnd groups become the text of the job-start (0xF3),
// page-start (0xF4) and page-end (0xF1) blocks. Each group is a tree of
// literal, value, conditional and font nodes; the text-block writer calls
// an expander twice, once to measure and once to fill the block it sized.
#pragma once

#include <cstdint>

#include "gr64/pjl/pjl_output.h"
#include "win/types.h"

struct RecordStream;
struct SettingsContext;

// The measure-or-fill operations of the three groups: without a buffer
// (or with size 0) the text's length goes to `length` and the answer is 1
// when there is text, 0 when there is none; with a buffer of `size` bytes
// the text is written there (never past `size`) and its length given, the
// answer 0. Negative when a node stops the walk or, while filling, the text
// has outgrown `size`. A context without a description has empty groups.
int ExpandJobStartCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length);
int ExpandPageStartCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length);
int ExpandPageEndCommands(SettingsContext* context, uint32_t size, BYTE* buffer, uint32_t* length);

// The three groups' blocks of the print stream, each written through
// WriteTextBlock with its group's expander: the job-start block (0xF3);
// the page-start block (0xF4) and the empty block 0xF0 behind it; the
// page-end block (0xF1).
int WriteJobHeaderBlock(RecordStream* stream, SettingsContext* context);
int WritePageStartBlock(RecordStream* stream, SettingsContext* context);
int WritePageEndBlock(RecordStream* stream, SettingsContext* context);

// One group (`block` is its CommandBlock, null for an empty slot) by the
// rules above; `count` (when given) receives the bytes counted or written.
int ExpandCommandGroup(SettingsContext* context, const uint8_t* block, uint32_t size, BYTE* buffer, uint32_t* count);

// The walk. Each takes the pass's text and answers -1 when the walk must
// stop, else the result of the last value, conditional or font node (0).
// A block takes its then-list when it has no condition or the condition
// holds, else its else-list.
int ExpandCommandList(SettingsContext* context, const uint8_t* block, PjlText* out);
int ExpandCommandNodes(SettingsContext* context, const uint8_t* node, PjlText* out);
// A value node: -1 when the setting item or the description item of its
// key is missing, or a String item has no stored text.
int ExpandCommandItem(SettingsContext* context, const uint8_t* node, PjlText* out);
