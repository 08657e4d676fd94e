// Font-list blocks (font tables, device fonts, option fonts) that a
// context owns and that its settings images refer to from their 32-bit
// font-list items by handle, never by address: a handle is a number the
// context gave out, 0 refers to no block.
#pragma once

#include <cstdint>

struct SettingsContext;

// Takes the block (from AllocZero) into the context's care and returns its
// handle: never 0, never one given out before by this context. 0 when an
// argument is null or the handle table cannot grow; the block then stays
// the caller's.
uint32_t AddFontListBlock(SettingsContext* context, void* block);
// The block of a handle; null for 0 and for a handle that refers to no
// live block (freed already, or brought by an image from elsewhere).
void* GetFontListBlock(const SettingsContext* context, uint32_t handle);
// Frees the block of the handle and forgets the handle; a handle that
// refers to no live block is ignored.
void FreeFontListBlock(SettingsContext* context, uint32_t handle);
// Frees every block the context holds and its handle table (at close).
void FreeAllFontListBlocks(SettingsContext* context);
