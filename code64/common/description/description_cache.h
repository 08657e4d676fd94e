// The .BCS cache file of a compiled description: the stored block byte for
// byte, beside the data file under the data file's path with the extension
// "BCS". Reading takes a cache that is not older than the data file and
// whose length equals its size field; what is inside is checked later,
// when the block is relocated.
#pragma once

#include <cstdint>

#include "win/types.h"

// Writes the cache file name of a data-file path into `out` (MAX_PATH
// characters): everything after the path's last dot replaced by "BCS", or
// ".BCS" appended when there is no dot. 1, or 0 when the name does not fit
// (out is then empty).
int MakeBcsFileName(WCHAR* out, const WCHAR* dataFile);

// Reads the cache of a data file: a new block (the caller frees it with
// FreeMem) in stored form, its length in *size; null when there is no
// cache, it is older than the data file, its times cannot be read, or its
// length is not above 16,360 or differs from its size field.
uint8_t* LoadBcsFile(const WCHAR* dataFile, uint32_t* size);

// Writes the block in stored form as the data file's cache, replacing an
// existing one: as many bytes as its size field says. Failures are not
// reported; a short file is refused by the next read.
void WriteBcsFile(const uint8_t* block, const WCHAR* dataFile);

// Deletes the data file's cache; a missing file is no error.
void DeleteBcsFile(const WCHAR* dataFile);
