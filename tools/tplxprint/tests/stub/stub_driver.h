// The recording stub drivers the printing tests build: a rendering DLL
// that answers the engine's calls as a printer driver does, in vector,
// banded raster or whole-page bitmap mode, and an interface DLL that only
// handles the document events. Both journal every call they get in a file
// in the world and read their settings from an ini file there.
#pragma once

namespace stubdriver {

// One line per call: "NAME ARGUMENTS".
inline constexpr char16_t kJournalPath[] = u"C:\\stub\\calls.log";
// [Stub] keys, read when the driver is enabled:
//   Mode=vector|raster|bitmap   the surface DrvEnableSurface makes (vector)
//   Width=N, Height=N           the page in pixels (1000 x 1000)
//   BandHeight=N                rows of a raster band (512)
//   Hooks=N                     EngAssociateSurface's hooks (0x24EB vector,
//                               0x0B raster and bitmap)
//   Mono=1                      one bit a pixel, a black and white palette
//   Icm=1                       GCAPS_ICM in the DEVINFO
//   Refuse=NAME                 the entry point NAME fails (null or FALSE);
//                               read at every call
//   StallBands=1                DrvNextBand never moves to the next band
//   Output=1                    the pages go as a small stream through the
//                               package's ZTAEC124.DLL
//   EventRefuse=N               the interface DLL answers document event N
//                               with DOCUMENTEVENT_FAILURE
inline constexpr char16_t kConfigPath[] = u"C:\\stub\\stub.ini";
inline constexpr char16_t kSection[] = u"Stub";

}  // namespace stubdriver
