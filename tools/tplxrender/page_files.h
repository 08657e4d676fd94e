// The pages of a stream drawn into PNG files of a folder, one a page
// (page-1.png, page-2.png, ...), as the inspector and the printing host
// write them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "page_render.h"

namespace tplxrender {

struct PageFileOptions {
  std::string folder;  // made when missing
  uint32_t dpi = 0;    // 0: the stream's resolution
};

// Draws the stream (decoded with keep_records set) into the folder, each
// picture written as its rows are made. Lists each file written on out
// ("page N: PATH WxH pixels at D dpi") and on err the pages refused (why,
// one line each: the pages after them are drawn), the records not drawn
// and the damage where drawing stopped. False with *error when the folder
// or a file cannot be written; the outcome says whether the stream was
// damaged and which pages were refused.
bool RenderToFolder(const tplxstream::DecodedStream& stream, const PageFileOptions& options, std::ostream& out,
                    std::ostream& err, RenderOutcome* outcome, std::string* error);

// The name of page n's file in the folder.
std::string PageFileName(const std::string& folder, int n);

// The page pictures' file names: page-N.png, or with a dialog's number
// page-N-ID.png (N and ID decimal, without leading zeros).
enum class PageFileKind { Page, DialogPage };
bool IsPageFileName(const std::string& name, PageFileKind kind);

// Removes the folder's files of that kind left by an earlier run, so that
// the folder holds only the pages of this one (a job with fewer pages would
// otherwise leave pages of another job beside them). Nothing else in the
// folder is touched. False with *error when one cannot be removed.
bool RemovePageFiles(const std::string& folder, PageFileKind kind, std::string* error);

}  // namespace tplxrender
