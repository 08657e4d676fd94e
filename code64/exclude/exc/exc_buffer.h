// The growing byte buffer the Exc interface builds its texts in: command
// texts, change lists and value lists. It always ends in a NUL that its
// length does not count.
#pragma once

#include <cstddef>

// Bytes a buffer starts with; its capacity is a multiple of them.
constexpr int kCommandBufferStep = 4096;

struct CommandBuffer {
  int capacity;
  int length;
  char* bytes;
};

// Allocates the first kCommandBufferStep bytes: true, or false (the buffer
// left empty) when memory runs out.
bool CreateCommandBuffer(CommandBuffer* buffer);
// Frees the bytes and leaves the buffer empty; an empty buffer is ignored.
void FreeCommandBuffer(CommandBuffer* buffer);
// Appends `length` bytes (NULs may be among them), growing the buffer to
// at least twice its size, in whole steps of kCommandBufferStep. False, with the text unchanged, when the
// buffer cannot grow or holds no block.
bool AppendCommandBytes(CommandBuffer* buffer, const char* bytes, size_t length);
// Appends a NUL-terminated text without its NUL.
bool AppendCommandText(CommandBuffer* buffer, const char* text);
// Bytes of the text with its closing NUL counted: length + 1, or 0 for an
// empty buffer.
int CountedLength(const CommandBuffer* buffer);
