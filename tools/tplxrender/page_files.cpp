#include "page_files.h"

#include <filesystem>
#include <system_error>

namespace tplxrender {

std::string PageFileName(const std::string& folder, int n) {
  return (std::filesystem::path(folder) / ("page-" + std::to_string(n) + ".png")).string();
}

bool RenderToFolder(const tplxstream::DecodedStream& stream, const PageFileOptions& options, std::ostream& out,
                    std::ostream& err, RenderOutcome* outcome, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(options.folder, ec);
  if (ec) {
    *error = "cannot make the folder '" + options.folder + "': " + ec.message();
    return false;
  }
  bool written = true;
  *outcome = RenderStream(stream, [&](RenderedPage& page) {
    const uint32_t dpi = options.dpi != 0 ? options.dpi : page.xres;
    const Picture picture = ScalePicture(page.picture, page.xres, page.yres, options.dpi);
    if (picture.width == 0) {
      *error = "page " + std::to_string(page.number) + " at " + std::to_string(dpi) + " dpi would have more than " +
               std::to_string(LargestPicturePixels() / 1'000'000) + " million pixels, more than the renderer " +
               "allows: give a lower --dpi";
      written = false;
      return false;
    }
    const std::string path = PageFileName(options.folder, page.number);
    if (!WritePng(path, picture, error)) {
      written = false;
      return false;
    }
    out << "page " << page.number << ": " << path << " " << picture.width << "x" << picture.height << " pixels at "
        << dpi << " dpi" << (page.complete ? "" : " (cut short by the damage)") << "\n";
    return true;
  });
  if (!written) return false;
  if (!outcome->refused.empty()) {
    *error = outcome->refused;
    return false;
  }
  for (const auto& [what, count] : outcome->undrawn) err << "not drawn: " << count << " x " << what << "\n";
  if (outcome->damaged) {
    err << "the stream is damaged at offset " << outcome->damage_offset << " (" << outcome->damage
        << "): drawing stopped there\n";
  }
  if (outcome->pages == 0) out << "no page to draw\n";
  return true;
}

}  // namespace tplxrender
