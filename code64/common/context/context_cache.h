// The cache of closed settings contexts: two tables of two slots, each
// slot a context and the tick count of its close; an entry lives 500 ms.
#pragma once

#include <cstdint>

#include "win/spool.h"
#include "win/types.h"

struct SettingsContext;

// An entry has expired when more than this many milliseconds passed since
// its close.
constexpr uint32_t kCacheLifetimeMs = 500;

// Frees the expired entries of both tables (all entries when `force` is
// non-zero); returns how many contexts were freed.
int PurgeContextCache(int force);
// First purges the expired entries, then takes out of the table of the
// mode a context of the printer that the open may reuse (see
// TakeMatchingContext in the source); null when there is none or no
// printer name can be found. The caller owns what it gets.
SettingsContext* FindCachedContext(HANDLE printer, uint16_t openFlags, uint32_t openMode, int32_t subMode,
                                   const PRINTER_INFO_2W* info);
// Offers a closing context to the cache: returns the context the caller
// must now free (the closing one when it is not cached, an evicted one, or
// null when it went into an empty slot). Whether the context's own settings
// let it be cached is the caller's question (library/context_open.cpp).
SettingsContext* CacheContext(SettingsContext* context, uint16_t closeType);
// Empties both tables and their stamps without freeing anything.
void ResetContextCache();
