/*
 * Names, recognises and clears a folder's page-N.png pictures, and draws a stream's pages into
 * them. RenderToFolder makes the folder and removes the earlier run's page files. It then lets
 * RenderStream hand each page to a PageFileSink, which opens a PNG at Begin, writes rows as they
 * come, finishes and lists the file at End, and abandons it at Drop. Errors travel through the
 * shared *error string, and the sink's written flag tells a failed write from a refused page.
 */
#include "page_files.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace tplxrender {

std::string PageFileName(const std::string& folder, int n) {
  return (std::filesystem::path(folder) / ("page-" + std::to_string(n) + ".png")).string();
}

namespace {

// Takes a decimal number without a leading zero from name at *at.
bool TakeNumber(const std::string& name, size_t* at) {
  const size_t start = *at;
  while (*at < name.size() && name[*at] >= '0' && name[*at] <= '9') ++*at;
  // *at is advanced past the digits even when false is returned: "07" from 0 leaves *at at 2 and
  // fails for its leading zero. No digits also fail.
  return *at > start && name[start] != '0';
}

}  // namespace

bool IsPageFileName(const std::string& name, PageFileKind kind) {
  const std::string prefix = "page-";
  const std::string suffix = ".png";
  // The name must be longer than prefix and suffix together, so "page-.png" is rejected before the
  // middle is cut out.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  size_t at = 0;
  if (!TakeNumber(middle, &at)) return false;
  if (kind == PageFileKind::DialogPage) {
    if (at == middle.size() || middle[at] != '-') return false;
    ++at;
    if (!TakeNumber(middle, &at)) return false;
  }
  // Nothing may follow the numbers: "page-3-4.png" fails as a Page but passes as a DialogPage.
  return at == middle.size();
}

bool RemovePageFiles(const std::string& folder, PageFileKind kind, std::string* error) {
  std::error_code ec;
  // Matching files are gathered first and removed afterwards, so the folder is not changed while
  // it is iterated.
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    *error = "cannot read the folder '" + folder + "': " + ec.message();
    return false;
  }
  std::vector<std::filesystem::path> old;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // Only regular files are taken; a folder with a page-like name is left alone.
    if (IsPageFileName(it->path().filename().string(), kind) && it->is_regular_file(ec)) old.push_back(it->path());
  }
  if (ec) {
    *error = "cannot read the folder '" + folder + "': " + ec.message();
    return false;
  }
  for (const std::filesystem::path& path : old) {
    // A file already gone counts as removed: remove returning false without an error is passed
    // over.
    if (!std::filesystem::remove(path, ec) && ec) {
      *error = "cannot remove the earlier page picture '" + path.string() + "': " + ec.message();
      return false;
    }
  }
  return true;
}

namespace {

// Each page's picture written into its PNG file as its rows are made, and
// listed when it is whole.
class PageFileSink : public PageRowSink {
 public:
  PageFileSink(const PageFileOptions& options, std::ostream& out, std::string* error)
      : options_(options), out_(out), error_(error) {}
  // Each hook's result also becomes written_, so RenderToFolder can tell a write failure from a
  // stop for other reasons.
  bool Begin(const RenderedPage& page) override {
    return written_ = file_.Open(PageFileName(options_.folder, page.number), page.picture.width, page.picture.height,
                                 error_);
  }
  bool Rows(int32_t, int32_t count, const uint32_t* pixels) override {
    return written_ = file_.Rows(pixels, count, error_);
  }
  bool End(const RenderedPage& page) override {
    if (!(written_ = file_.Finish(error_))) return false;
    // The dpi listed is the one asked for, or the page's horizontal resolution when none was.
    const uint32_t dpi = options_.dpi != 0 ? options_.dpi : page.xres;
    out_ << "page " << page.number << ": " << PageFileName(options_.folder, page.number) << " " << page.picture.width
         << "x" << page.picture.height << " pixels at " << dpi << " dpi"
         << (page.complete ? "" : " (cut short by the damage)") << "\n";
    return true;
  }
  // A page refused while it was drawn leaves no part of its picture.
  void Drop(const RenderedPage&) override { file_.Abandon(); }
  bool written() const { return written_; }

 private:
  const PageFileOptions& options_;
  std::ostream& out_;
  std::string* error_;
  PngFileWriter file_;
  // Starts true, so a stream with no page counts as written.
  bool written_ = true;
};

}  // namespace

bool RenderToFolder(const tplxstream::DecodedStream& stream, const PageFileOptions& options, std::ostream& out,
                    std::ostream& err, RenderOutcome* outcome, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(options.folder, ec);
  if (ec) {
    *error = "cannot make the folder '" + options.folder + "': " + ec.message();
    return false;
  }
  // Only Page-kind names are cleared; dialog pictures named page-N-ID.png stay.
  if (!RemovePageFiles(options.folder, PageFileKind::Page, error)) return false;
  PageFileSink sink(options, out, error);
  *outcome = RenderStream(stream, RenderOptions{options.dpi}, sink);
  // On a write failure *error holds the PNG writer's message, and *outcome is still filled.
  if (!sink.written()) return false;
  for (const std::string& refused : outcome->refused) err << refused << "\n";
  for (const auto& [what, count] : outcome->undrawn) err << "not drawn: " << count << " x " << what << "\n";
  if (outcome->damaged) {
    err << "the stream is damaged at offset " << outcome->damage_offset << " (" << outcome->damage
        << "): drawing stopped there\n";
  }
  if (outcome->pages == 0 && outcome->refused.empty()) out << "no page to draw\n";
  return true;
}

}  // namespace tplxrender
