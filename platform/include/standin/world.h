// Test and host control of the stand-in world: which root folder this
// process works on, the machine profile, and path mapping for checks.
// Linked by tests and host programs only, never by driver code.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

// Points the process at a root folder and creates the world's folders.
// Returns false when the folders cannot be created.
bool UseWorld(const std::string& root);
// Host path of the current world root.
std::string CurrentWorldRoot();
// Sets a machine-profile value (also written to the world's config.ini, so
// that processes started later see it). Keys: os_major, os_minor, os_build,
// csd, sp_major, sp_minor, product_type, suite_mask, acp, lcid, country,
// user, computer, session_id, is_admin, host_image, windows_dir, system_dir,
// utc_offset (minutes east of UTC for the local time; the host's when
// unset), ...
// font_families: the installed font families that EnumFontFamiliesW
// lists, separated by ";", each a face name with an optional ":raster" or
// ":device" (TrueType otherwise); a name beginning with "@" is the
// vertical form of a family. Unset: "Standin Sans;@Standin Sans;Standin
// Serif;Standin Mono;Standin System:raster".
// palette_display: "1" makes the display a palette device (256 colours) as
// GetNearestColor, GetDeviceCaps and RealizePalette see it; surfaces keep
// 32 bits a pixel (see standin/display.h).
void SetProfileValue(const std::string& key, const std::string& value);
std::string GetProfileValue(const std::string& key, const std::string& dflt = "");
// Host path that a Windows path maps to ("" when the path is refused).
std::string HostPathOf(const std::u16string& windowsPath);

// A fresh world in a new temporary folder for the life of the object; the
// folder is removed afterwards unless STANDIN_KEEP_WORLD is set.
class TempWorld {
 public:
  TempWorld();
  ~TempWorld();
  TempWorld(const TempWorld&) = delete;
  TempWorld& operator=(const TempWorld&) = delete;
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::string previous_;
};

}  // namespace standin
