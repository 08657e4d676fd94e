// The .BCS cache file of a compiled description: the stored block byte for
// byte, beside the data file under the data file's name with the extension
// "BCS". The header's otherwise unused u32 at offset 36 holds a CRC-32 of
// the block (computed with those four bytes zero), and the cache carries
// the data file's last-write time. Reading takes a cache only when its
// time equals the data file's, its length equals its size field and its
// CRC matches; what is inside is checked again when the block is
// relocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// Writes the cache file name of a data-file path into `out` (MAX_PATH
// characters): the extension of the file name (after the last dot that
// follows the last path separator) replaced by "BCS", or ".BCS" appended
// when the file name has no dot. 1, or 0 when the name does not fit (out
// is then empty).
int MakeBcsFileName(WCHAR* out, const WCHAR* dataFile);

// The last-write time of a data file; false when it cannot be opened or
// its time read.
bool GetDataFileTime(const WCHAR* dataFile, FILETIME* time);

// CRC-32 of a stored block of `size` bytes, with the bytes of its CRC field
// taken as zero.
uint32_t DescriptionBlockCrc(const uint8_t* block, size_t size);

// Reads the cache of a data file whose last-write time the caller read
// (the loader holds the data file open meanwhile, for its version): a new
// block (the caller frees it with FreeMem) in stored form with its CRC
// field zero, its length in *size; null when there is no cache, its
// last-write time differs from `dataTime` or cannot be read, its length is
// not above 16,360 or differs from its size field, or its CRC does not
// match.
uint8_t* LoadBcsFile(const WCHAR* dataFile, const FILETIME& dataTime, uint32_t* size);

// Writes the block in stored form (as many bytes as its size field says,
// the CRC in its field) as the data file's cache, stamped with `dataTime`
// as its last-write time. It is written under a temporary name beside the
// cache and renamed into place, so that no reader ever sees half a cache.
// 1 when the cache is in place; 0 when anything failed (no file is left
// behind then, and an earlier cache stays as it was).
int WriteBcsFile(const uint8_t* block, const WCHAR* dataFile, const FILETIME& dataTime);

// Deletes the data file's cache; a missing file is no error.
void DeleteBcsFile(const WCHAR* dataFile);
