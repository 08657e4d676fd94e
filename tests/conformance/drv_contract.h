// What a TPLXDrv client knows of the interface before it calls: the id
// limits of every interface version, the ids the driver implements, the
// newest structure version of every status id and the structure sizes of
// each version with the interface version each needs; and the helpers the
// TPLXDrv cases share (the client's view of one handle).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api_client.h"
#include "conformance/conformance_report.h"

namespace conformance {

// Basic and extended id limits of an interface version (above 19: 19).
struct IdLimits {
  uint32_t basic;
  uint32_t extended;
};
IdLimits StatusLimits(int version);
IdLimits CapsLimits(int version);

// Whether the driver offers an id at an interface version: implemented,
// with a supported row, and inside the version's limits.
bool IsStatusEnabled(uint32_t id, int version);
bool IsCapsEnabled(uint32_t id, int version);
// The status ids a client may use at a version, in id order.
std::vector<uint32_t> EnabledStatusIds(int version);
// Every capability id a client can name: 1 to 144, 257 to 282 and the
// three extra ids.
std::vector<uint32_t> AllCapsIds();

// The structure of a status id: its newest version, and per version 1 to 3
// the size a get answers and the lowest interface version that version
// needs (0 where no version table applies).
struct StatusShape {
  uint32_t id;
  uint32_t newest;
  int32_t size[4];    // index = structure version; [0] the answer of version 0
  int32_t minApi[4];  // index = structure version
  bool apiTested;     // the get refuses a version whose minApi is above the current
};
StatusShape ShapeOf(uint32_t id);
// The buffer a client gives any get of the id: its newest structure.
size_t FullSize(uint32_t id);

// Bytes of the support and changed-item bitmaps at a version.
size_t BitmapBytes(int version);

// The name of a status or capability id as a client writes it.
std::string StatusName(uint32_t id);
std::string CapsName(uint32_t id);

// One handle as the client holds it.
struct Drv {
  tplxapi::ApiExports* api;
  uint32_t handle;
  int version;  // the current interface version the client expects
  // The last error, or -1 (below version 9 always -1).
  int32_t LastError() const;
  // " , last error N" as the report shows it.
  std::string LastErrorText() const;
  // Adds a fault unless the last error is `code` (or -1 below version 9).
  void ExpectLastError(Faults* faults, int32_t code) const;
  // The DEVMODE of the current settings (flag 4), 1236 bytes; empty on
  // failure.
  std::vector<uint8_t> CurrentDevmode() const;
  // The answer of a capability with a null buffer.
  int32_t Caps(uint32_t id) const;
};

// The DEVMODE the interface answers: public part and private part.
inline constexpr int32_t kDevmodeBytes = 1236;

}  // namespace conformance
