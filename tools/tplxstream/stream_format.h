// The inspector's text output: the listing (one line per block, raw
// segment, PJL line, settings part, record and subpath, fields as
// key=value) and the summary. Both are stable so that golden files can hold
// them; the format is described by the program's --help.
#pragma once

#include <ostream>

#include "stream_model.h"

namespace tplxstream {

struct FormatOptions {
  bool rows = false;    // image rows, brush patterns, spans and raw bytes in hex
  bool glyphs = false;  // glyph bitmaps drawn as text
};

// Writes the listing of the decoded stream to out.
void WriteListing(std::ostream& out, const DecodedStream& stream, const FormatOptions& options);

// Writes the summary: counts per block type and opcode, bytes per page,
// then every finding.
void WriteSummary(std::ostream& out, const DecodedStream& stream);

}  // namespace tplxstream
