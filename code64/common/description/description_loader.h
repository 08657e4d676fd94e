// Loading the compiled description of a context's printer: from the
// process-wide list, else from the .BCS cache beside the data file when it
// is current and sound, else by compiling the data file (and writing a new
// cache when the data file carries the driver's version).
#pragma once

#include <cstdint>

#include "win/types.h"

struct DescriptionImage;
struct SettingsContext;

// The description of the data file of the context's printer (its second
// printer handle), in pointer form; null when there is no data-file path,
// it cannot be compiled, memory runs out, or the named mutex that the
// context asks for cannot be created, opened or taken. The process-wide
// list owns the image; every context of the process with the same data
// file shares it. Holds the named mutex (unless the context skips it) and
// the list's lock.
const DescriptionImage* LoadDescription(SettingsContext* context);

// Compiles a data file into a new image in pointer form, or null. With
// `mayWriteCache` set, the stored block is also written as the file's
// cache (stamped with the data file's time before the compile) when there
// is no context or the image's version equals the context's driver
// version. A compile that fails writes no cache and leaves none behind.
// The caller owns the image (FreeMem).
DescriptionImage* CompileDescription(SettingsContext* context, const WCHAR* dataFile, bool mayWriteCache);

// Number of data files compiled by CompileDescription in this process.
uint32_t GetDescriptionCompileCount();
