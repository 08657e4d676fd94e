// Checking a DEVMODE file by its size fields and the signature of its
// private part, read through the settings library's sizes and offsets.
#include "devmode_file.h"

#include <cstddef>
#include <cstring>

#include "input_file.h"
#include "items/settings_image.h"
#include "shown_text.h"
#include "win/windows.h"

namespace tplxprint {
namespace {

// What writes a DEVMODE this driver's host programs take, for messages.
constexpr char kWhatWritesOne[] = "tplxhost prefs --out FILE or tplx-api drv-devmode FLAGS FILE writes one";

uint16_t Get16(const std::vector<uint8_t>& bytes, size_t offset) {
  uint16_t v = 0;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// Why the bytes are no DEVMODE at all: too short for the public fields up
// to dmFields, a public size no DEVMODEW has, or sizes that do not add up
// to the bytes' count; "" when they are one.
std::string NotADevmodeReason(const std::vector<uint8_t>& bytes) {
  const size_t minimum = offsetof(DEVMODEW, dmFields) + 4;
  if (bytes.size() < minimum) {
    return std::to_string(bytes.size()) + " bytes, a DEVMODE has at least " + std::to_string(minimum);
  }
  const size_t size = Get16(bytes, kDmSizeOffset);
  const size_t extra = Get16(bytes, kDmDriverExtraOffset);
  if (size < minimum || size > sizeof(DEVMODEW)) {
    return "its dmSize " + std::to_string(size) + " is no DEVMODE's (" + std::to_string(minimum) + " to " +
           std::to_string(sizeof(DEVMODEW)) + ")";
  }
  if (size + extra != bytes.size()) {
    return "dmSize " + std::to_string(size) + " + dmDriverExtra " + std::to_string(extra) +
           " is not its size of " + std::to_string(bytes.size()) + " bytes";
  }
  return "";
}

}  // namespace

bool IsDriverDevmode(const std::vector<uint8_t>& devmode) {
  return devmode.size() >= GetDevmodeSize() && Get16(devmode, kDmSizeOffset) == GetPublicDevmodeSize() &&
         Get16(devmode, kDmDriverExtraOffset) == GetPrivateDevmodeSize() &&
         std::memcmp(devmode.data() + kSignatureOffset, kDriverSignature, sizeof kDriverSignature) == 0;
}

bool ReadDevmodeFile(const std::string& path, std::vector<uint8_t>* devmode, std::string* error) {
  devmode->clear();
  std::string text;
  std::string why;
  if (!hostkit::ReadInputFile(path, hostkit::kMaxDevmodeBytes, &text, &why)) {
    *error = "cannot read " + hostkit::Quoted(path) + ": " + why;
    return false;
  }
  std::vector<uint8_t> bytes(text.begin(), text.end());
  why = NotADevmodeReason(bytes);
  if (!why.empty()) {
    *error = hostkit::Quoted(path) + " is not a DEVMODE: " + why + " (" + kWhatWritesOne + ")";
    return false;
  }
  if (!IsDriverDevmode(bytes)) {
    const bool sizes = Get16(bytes, kDmSizeOffset) == GetPublicDevmodeSize() &&
                       Get16(bytes, kDmDriverExtraOffset) == GetPrivateDevmodeSize();
    why = sizes ? "its private part does not open with the driver's signature \"TPLX\""
                : "dmSize " + std::to_string(Get16(bytes, kDmSizeOffset)) + " + dmDriverExtra " +
                      std::to_string(Get16(bytes, kDmDriverExtraOffset)) + ", where this driver's are " +
                      std::to_string(GetPublicDevmodeSize()) + " + " + std::to_string(GetPrivateDevmodeSize());
    *error = hostkit::Quoted(path) + " is not a DEVMODE of this driver: " + why + " (" + kWhatWritesOne + ")";
    return false;
  }
  *devmode = std::move(bytes);
  return true;
}

}  // namespace tplxprint
