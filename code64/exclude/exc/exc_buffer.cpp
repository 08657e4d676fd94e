// The growing byte buffer of the Exc interface.
#include "exc_buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "context/library_memory.h"

bool CreateCommandBuffer(CommandBuffer* buffer) {
  if (buffer == nullptr) return false;
  *buffer = {};
  buffer->bytes = static_cast<char*>(AllocZero(kCommandBufferStep));
  if (buffer->bytes == nullptr) return false;
  buffer->capacity = kCommandBufferStep;
  return true;
}

void FreeCommandBuffer(CommandBuffer* buffer) {
  if (buffer == nullptr) return;
  FreeMem(buffer->bytes);
  *buffer = {};
}

bool AppendCommandBytes(CommandBuffer* buffer, const char* bytes, size_t length) {
  if (buffer == nullptr || buffer->bytes == nullptr || (bytes == nullptr && length > 0)) return false;
  // Room for the text and the closing NUL, counted without overflow.
  size_t needed = static_cast<size_t>(buffer->length) + length + 1;
  if (length > static_cast<size_t>(INT_MAX) - kCommandBufferStep || needed > static_cast<size_t>(INT_MAX)) {
    return false;
  }
  if (needed > static_cast<size_t>(buffer->capacity)) {
    // At least double, so that a text built line by line is copied a
    // bounded number of times per byte; whole steps up to INT_MAX.
    size_t wanted = std::max(needed, 2 * static_cast<size_t>(buffer->capacity));
    size_t steps = (wanted + kCommandBufferStep - 1) / kCommandBufferStep;
    size_t capacity = std::min(steps * kCommandBufferStep, static_cast<size_t>(INT_MAX));
    auto* grown = static_cast<char*>(AllocZero(capacity));
    if (grown == nullptr) return false;
    std::memcpy(grown, buffer->bytes, static_cast<size_t>(buffer->length));
    FreeMem(buffer->bytes);
    buffer->bytes = grown;
    buffer->capacity = static_cast<int>(capacity);
  }
  if (length > 0) std::memcpy(buffer->bytes + buffer->length, bytes, length);
  buffer->length += static_cast<int>(length);
  buffer->bytes[buffer->length] = 0;
  return true;
}

bool AppendCommandText(CommandBuffer* buffer, const char* text) {
  if (text == nullptr) return false;
  return AppendCommandBytes(buffer, text, std::strlen(text));
}

int CountedLength(const CommandBuffer* buffer) {
  if (buffer == nullptr || buffer->bytes == nullptr || buffer->length == 0) return 0;
  return buffer->length + 1;
}
