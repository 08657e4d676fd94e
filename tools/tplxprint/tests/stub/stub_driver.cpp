// The recording stub rendering DLL (stub_driver.h): every entry point the
// engine calls is journalled and answered as a printer driver would, with
// the surface, hooks, page size and refusals its ini file asks for. With
// Output=1 each page reaches the package's output module as a small TPLX
// stream (job block, page-start and page-mark blocks, a records block with
// the page-start and page-end records, page-end block).
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "output_module.h"
#include "stub_driver.h"
#include "win/windows.h"

// Gives DrvEnableDriver and DrvDisableDriver C linkage and default visibility, so the engine can
// find them by name; every other entry point is reached only through kTable.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using stubdriver::kConfigPath;
using stubdriver::kSection;

// Chooses the surface EnableSurface makes: Vector a device surface, Raster a banding bitmap of
// BandHeight rows, Bitmap one bitmap for the whole page.
enum class Mode { Vector, Raster, Bitmap };

// Settings ReadConfig fills at each DrvEnableDriver; the defaults here match the ini defaults.
// Refuse is not kept here because Refused reads it at every call.
struct Config {
  Mode mode = Mode::Vector;
  LONG width = 1000;
  LONG height = 1000;
  LONG bandHeight = 512;
  FLONG hooks = 0;
  bool mono = false;
  bool icm = false;
  bool output = false;
  bool stallBands = false;
};

// The bound output module, the handle its start-document entry returned, and its write entry.
// These stay null when Output=0 or binding failed, and then Write does nothing.
struct Output {
  HMODULE module = nullptr;
  HANDLE handle = nullptr;
  outputmodule::PFN_DrvSplWritePrinter write = nullptr;
};

// Per-PDEV state that EnablePDEV allocates and hands to the engine as the DHPDEV, read back
// through PdevOf and freed by DisablePDEV. bandTop is the first row of the current band; pages
// counts the current document's pages.
struct Pdev {
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  HPALETTE palette = nullptr;
  LONG bandTop = 0;
  int pages = 0;
  Output output;
};

// Shared by every PDEV in the process; each DrvEnableDriver overwrites it.
Config g_config;

std::string Narrow(const WCHAR* s) {
  std::string out;
  // A null string gives an empty result, and any UTF-16 unit of 0x80 or more becomes '?', so
  // u"raster" gives "raster" and only ASCII names can match.
  for (; s != nullptr && *s != 0; ++s) out += *s < 0x80 ? static_cast<char>(*s) : '?';
  return out;
}

// Appends one line to the journal. Threads of one process take turns: the
// seek to the end and the write are two calls, and two threads between
// them would write over each other's line.
void Journal(const std::string& line) {
  static std::mutex journalLock;
  std::lock_guard<std::mutex> hold(journalLock);
  // Called on every line so that the journal's directory exists; the result is not checked.
  CreateDirectoryW(u"C:\\stub", nullptr);
  // OPEN_ALWAYS keeps the earlier lines, and the sharing flags let a test read the journal while
  // the stub writes it.
  HANDLE f = CreateFileW(stubdriver::kJournalPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // If the file cannot be opened, the line is dropped without notice.
  if (f == INVALID_HANDLE_VALUE) return;
  SetFilePointer(f, 0, nullptr, FILE_END);
  std::string text = line + "\r\n";
  DWORD done = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  CloseHandle(f);
}

std::string Rect(const RECTL* r) {
  // Prints left,top,right,bottom, for example "0,0,1000,512".
  if (r == nullptr) return "none";
  return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
         std::to_string(r->bottom);
}

std::string Clip(const CLIPOBJ* clip) {
  // Only the bounding rectangle of a clip that is not trivial is journalled, not its region.
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) return " clip=none";
  return " clip=" + Rect(&clip->rclBounds);
}

std::string Hex(ULONG v) {
  char buffer[16];
  // Upper-case hex with no leading zeros, for example 0x24EB.
  std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(v));
  return buffer;
}

// True when the ini file asks this entry point to fail (read at every
// call, so that a test can turn it on in the middle of a document); it then
// fails with ERROR_INVALID_PARAMETER.
bool Refused(const char* name) {
  WCHAR text[64] = {};
  // Read at each call rather than cached in Config. The match is the whole, exact entry-point
  // name.
  GetPrivateProfileStringW(kSection, u"Refuse", u"", text, 64, kConfigPath);
  if (Narrow(text) != name) return false;
  Journal(std::string(name) + " refused");
  SetLastError(ERROR_INVALID_PARAMETER);
  return true;
}

void ReadConfig() {
  Config c;
  WCHAR text[64] = {};
  GetPrivateProfileStringW(kSection, u"Mode", u"vector", text, 64, kConfigPath);
  std::string mode = Narrow(text);
  // A missing or unknown Mode, or one in another case such as "Raster", falls back to Vector.
  c.mode = mode == "raster" ? Mode::Raster : mode == "bitmap" ? Mode::Bitmap : Mode::Vector;
  c.width = static_cast<LONG>(GetPrivateProfileIntW(kSection, u"Width", 1000, kConfigPath));
  c.height = static_cast<LONG>(GetPrivateProfileIntW(kSection, u"Height", 1000, kConfigPath));
  c.bandHeight = static_cast<LONG>(GetPrivateProfileIntW(kSection, u"BandHeight", 512, kConfigPath));
  // The default hooks depend on the mode read just above, so Mode has to be read first.
  c.hooks = GetPrivateProfileIntW(kSection, u"Hooks", c.mode == Mode::Vector ? 0x24EB : 0x0B, kConfigPath);
  c.mono = GetPrivateProfileIntW(kSection, u"Mono", 0, kConfigPath) != 0;
  c.icm = GetPrivateProfileIntW(kSection, u"Icm", 0, kConfigPath) != 0;
  c.output = GetPrivateProfileIntW(kSection, u"Output", 0, kConfigPath) != 0;
  c.stallBands = GetPrivateProfileIntW(kSection, u"StallBands", 0, kConfigPath) != 0;
  // Keeps band rows positive: 0, or a value that turns negative in the cast to LONG, becomes 1.
  if (c.bandHeight <= 0) c.bandHeight = 1;
  // Assigned whole at the end, so every field comes from the same reading of the file.
  g_config = c;
}

// ---- The stream through the output module.

void Write(Pdev* p, const std::vector<uint8_t>& bytes) {
  // With no output module bound, the bytes are dropped. The count written is never checked.
  if (p->output.write == nullptr) return;
  DWORD written = 0;
  p->output.write(p->output.handle, const_cast<uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written);
}

void Put32(std::vector<uint8_t>* b, uint32_t v) {
  // Little-endian: 0x1234 goes out as 34 12 00 00.
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Block(uint8_t type, const std::string& payload) {
  // Layout: the type byte, three zero bytes, a 4-byte little-endian payload length, then the
  // payload. Block(0xF0, "") is eight bytes, F0 followed by seven zeros.
  std::vector<uint8_t> b = {type, 0, 0, 0};
  Put32(&b, static_cast<uint32_t>(payload.size()));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

std::vector<uint8_t> PageRecords() {
  // Builds two records with 4-byte headers; the first carries the configured width, height and two
  // 16-bit values. That makes 4+4+4+4+4 = 20 bytes, which are then wrapped with the same header
  // layout Block uses, giving 28 bytes in all.
  std::vector<uint8_t> records = {0x60, 0, 0, 0};
  Put32(&records, static_cast<uint32_t>(g_config.width));
  Put32(&records, static_cast<uint32_t>(g_config.height));
  records.insert(records.end(), {0x58, 0x02, 0x58, 0x02});  // 600 x 600
  records.insert(records.end(), {0x61, 0, 0, 0});
  std::vector<uint8_t> b = {0xF5, 0, 0, 0};
  Put32(&b, static_cast<uint32_t>(records.size()));
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

template <class Proc>
Proc OutputEntry(const Pdev* p, const char* name) {
  // Null when no module is loaded or the name is not exported, so callers test the result before
  // calling.
  return p->output.module != nullptr ? reinterpret_cast<Proc>(GetProcAddress(p->output.module, name)) : nullptr;
}

void BindOutput(Pdev* p, DWORD job) {
  DWORD needed = 0;
  // The first call only learns the size needed; the buffer is padded by one DRIVER_INFO_2W. If the
  // second call fails, nothing is bound and output stays empty.
  GetPrinterDriverW(p->printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed + sizeof(DRIVER_INFO_2W));
  if (!GetPrinterDriverW(p->printer, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) return;
  std::u16string path = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data())->pDriverPath;
  // The output module is looked for beside the driver DLL. With no backslash, find_last_of gives
  // npos, npos+1 is 0, and the path is just the file name.
  path = path.substr(0, path.find_last_of(u'\\') + 1) + u"ZTAEC124.DLL";
  // If loading fails, module stays null and every OutputEntry lookup below gives null.
  p->output.module = LoadLibraryW(path.c_str());
  auto start = OutputEntry<outputmodule::PFN_DrvSplStartDoc>(p, "DrvSplStartDocEx");
  // The Ex entry is preferred; the plain one is the fallback.
  if (start == nullptr) start = OutputEntry<outputmodule::PFN_DrvSplStartDoc>(p, "DrvSplStartDoc");
  p->output.handle = start != nullptr ? start(p->printer, job) : nullptr;
  p->output.write = OutputEntry<outputmodule::PFN_DrvSplWritePrinter>(p, "DrvSplWritePrinter");
}

void CallOutput(const Pdev* p, const char* name) {
  // The call is skipped when the module lacks the export.
  if (auto call = OutputEntry<outputmodule::PFN_DrvSplPageOrDoc>(p, name)) call(p->output.handle);
}

void WritePageEnd(Pdev* p) {
  // The module hears about the page end before the page records and the end-of-page block are
  // written. Called from SendPage, and from NextBand after the last band.
  CallOutput(p, "DrvSplEndPage");
  Write(p, PageRecords());
  Write(p, Block(0xF1, "@PJL EOP \r\n"));
}

// Reads back the Pdev pointer that the engine keeps in the surface's dhpdev; a null SURFOBJ gives
// null.
Pdev* PdevOf(SURFOBJ* so) { return so != nullptr ? reinterpret_cast<Pdev*>(so->dhpdev) : nullptr; }

// ---- Entry points.

DHPDEV APIENTRY EnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                           ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR pwszDeviceName, HANDLE hDriver) {
  // The size journalled is the public part plus the private part, the same count written to
  // devmode.bin.
  std::string devmode = pdm == nullptr ? "none" : std::to_string(pdm->dmSize + pdm->dmDriverExtra) + " bytes";
  if (pdm != nullptr) {
    devmode += " copies=" + std::to_string(pdm->dmCopies) + " orientation=" + std::to_string(pdm->dmOrientation) +
               " fields=" + Hex(pdm->dmFields);
  }
  Journal("DrvEnablePDEV devmode=" + devmode + " device=" + Narrow(pwszDeviceName) +
          " caps=" + std::to_string(cjCaps) + " devinfo=" + std::to_string(cjDevInfo) +
          " patterns=" + std::to_string(cPat));
  // The journal line comes first, so refused calls are still recorded.
  if (Refused("DrvEnablePDEV")) return nullptr;
  // The DEVMODE as the driver got it, for the tests that check its bytes.
  if (pdm != nullptr) {
    // CREATE_ALWAYS overwrites the file at each EnablePDEV, so it holds the latest DEVMODE only.
    HANDLE f = CreateFileW(u"C:\\stub\\devmode.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      DWORD done = 0;
      WriteFile(f, pdm, pdm->dmSize + pdm->dmDriverExtra, &done, nullptr);
      CloseHandle(f);
    }
  }
  // No pattern surfaces are supplied; every slot the engine offers is set to null.
  for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
  auto* p = new Pdev;
  // The printer handle is kept for BindOutput's GetPrinterDriverW and the module's start entry.
  p->printer = hDriver;
  GDIINFO gdi{};
  gdi.ulVersion = 0x500;
  gdi.ulTechnology = DT_RASPRINTER;
  gdi.ulHorzRes = static_cast<ULONG>(g_config.width);
  gdi.ulVertRes = static_cast<ULONG>(g_config.height);
  gdi.cBitsPixel = g_config.mono ? 1 : 24;
  gdi.cPlanes = 1;
  gdi.ulNumColors = g_config.mono ? 2 : 0xFFFFFF;
  gdi.ulLogPixelsX = gdi.ulLogPixelsY = 600;
  gdi.ulHTOutputFormat = g_config.mono ? HT_FORMAT_1BPP : HT_FORMAT_24BPP;
  // Copies no more than the caller's cjCaps bytes. In a larger buffer, the bytes past GDIINFO keep
  // whatever the caller put there.
  std::memcpy(pdevcaps, &gdi, cjCaps < sizeof gdi ? cjCaps : sizeof gdi);
  DEVINFO info{};
  // GCAPS_ICM is added only when Icm=1.
  info.flGraphicsCaps = 0x1F | (g_config.icm ? GCAPS_ICM : 0);
  ULONG mono[2] = {0x000000, 0xFFFFFF};
  // Mono gets a two-entry indexed palette, black then white; colour gets a BGR palette.
  p->palette = g_config.mono ? EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0)
                             : EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  info.iDitherFormat = g_config.mono ? BMF_1BPP : BMF_24BPP;
  info.hpalDefault = p->palette;
  std::memcpy(pdi, &info, cjDevInfo < sizeof info ? cjDevInfo : sizeof info);
  return reinterpret_cast<DHPDEV>(p);
}

VOID APIENTRY CompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  Journal("DrvCompletePDEV");
  // EnableSurface's EngAssociateSurface needs this hdev, so CompletePDEV must come before
  // EnableSurface.
  reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
}

BOOL APIENTRY ResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) {
  Journal("DrvResetPDEV");
  if (Refused("DrvResetPDEV")) return FALSE;
  auto* old = reinterpret_cast<Pdev*>(oldPdev);
  auto* fresh = reinterpret_cast<Pdev*>(newPdev);
  // The document's output moves to the new PDEV.
  fresh->output = old->output;
  // The page count moves too, so a reset in the middle of a document does not write a second job
  // block.
  fresh->pages = old->pages;
  // Clearing the old output means DisablePDEV on the old PDEV cannot FreeLibrary the module the
  // new PDEV now uses.
  old->output = Output{};
  return TRUE;
}

VOID APIENTRY DisablePDEV(DHPDEV dhpdev) {
  Journal("DrvDisablePDEV");
  auto* p = reinterpret_cast<Pdev*>(dhpdev);
  if (p->palette != nullptr) EngDeletePalette(p->palette);
  // A document still open at this point has its module freed here.
  if (p->output.module != nullptr) FreeLibrary(p->output.module);
  delete p;
}

HSURF APIENTRY EnableSurface(DHPDEV dhpdev) {
  Journal("DrvEnableSurface");
  if (Refused("DrvEnableSurface")) return nullptr;
  auto* p = reinterpret_cast<Pdev*>(dhpdev);
  ULONG format = g_config.mono ? BMF_1BPP : BMF_24BPP;
  HSURF surface = nullptr;
  if (g_config.mode == Mode::Vector) {
    // A device surface that the engine does not draw on; the Pdev is passed as its DHSURF.
    surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), SIZEL{g_config.width, g_config.height}, format);
  } else {
    // For example, with Height 1000 and BandHeight 512, Raster gets 512 rows; with BandHeight 2000
    // it gets 1000 rows, one band for the page. Bitmap always gets the full height.
    LONG rows = g_config.mode == Mode::Raster && g_config.bandHeight < g_config.height ? g_config.bandHeight
                                                                                        : g_config.height;
    surface = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{g_config.width, rows}, 0, format, BMF_TOPDOWN, nullptr));
    // Only Raster marks the bitmap as a banding surface.
    if (surface != nullptr && g_config.mode == Mode::Raster) EngMarkBandingSurface(surface);
  }
  if (surface == nullptr) return nullptr;
  // If association with the configured hooks fails, the surface is deleted and the engine gets
  // null.
  if (!EngAssociateSurface(surface, p->hdev, g_config.hooks)) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  p->surface = surface;
  return surface;
}

VOID APIENTRY DisableSurface(DHPDEV dhpdev) {
  Journal("DrvDisableSurface");
  auto* p = reinterpret_cast<Pdev*>(dhpdev);
  // Nulling the field keeps a second DisableSurface from deleting the surface again.
  if (p->surface != nullptr) EngDeleteSurface(p->surface);
  p->surface = nullptr;
}

BOOL APIENTRY StartDoc(SURFOBJ* so, LPWSTR name, DWORD job) {
  Journal("DrvStartDoc name=" + (name != nullptr ? Narrow(name) : std::string("(none)")) +
          " job=" + std::to_string(job));
  if (Refused("DrvStartDoc")) return FALSE;
  Pdev* p = PdevOf(so);
  // The count restarts per document, so the first StartPage writes the job block again.
  p->pages = 0;
  // Binding happens only with Output=1; if it fails, output stays empty and pages are not
  // streamed.
  if (g_config.output) BindOutput(p, job);
  return TRUE;
}

BOOL APIENTRY EndDoc(SURFOBJ* so, FLONG fl) {
  Journal("DrvEndDoc flags=" + std::to_string(fl));
  Pdev* p = PdevOf(so);
  // EndDoc cannot be refused. It ends and closes the module's document, frees the module and
  // clears output, so DisablePDEV will not free it a second time.
  CallOutput(p, "DrvSplEndDoc");
  CallOutput(p, "DrvSplClose");
  if (p->output.module != nullptr) FreeLibrary(p->output.module);
  p->output = Output{};
  return TRUE;
}

BOOL APIENTRY StartPage(SURFOBJ* so) {
  Journal("DrvStartPage");
  if (Refused("DrvStartPage")) return FALSE;
  Pdev* p = PdevOf(so);
  CallOutput(p, "DrvSplStartPage");
  // The job block goes only before the first page of a document.
  if (++p->pages == 1) Write(p, Block(0xF3, "@PJL JOB \r\n"));
  // The second page, for example, writes "@PJL SET PAGE = 2 \r\n".
  Write(p, Block(0xF4, "@PJL SET PAGE = " + std::to_string(p->pages) + " \r\n"));
  // An empty block, eight bytes long.
  Write(p, Block(0xF0, ""));
  return TRUE;
}

BOOL APIENTRY SendPage(SURFOBJ* so) {
  Journal("DrvSendPage");
  if (Refused("DrvSendPage")) return FALSE;
  WritePageEnd(PdevOf(so));
  return TRUE;
}

BOOL APIENTRY StartBanding(SURFOBJ* so, POINTL* origin) {
  Journal("DrvStartBanding");
  if (Refused("DrvStartBanding")) return FALSE;
  Pdev* p = PdevOf(so);
  // Each page's bands start again at row 0.
  p->bandTop = 0;
  *origin = POINTL{0, 0};
  return TRUE;
}

BOOL APIENTRY NextBand(SURFOBJ* so, POINTL* origin) {
  if (Refused("DrvNextBand")) return FALSE;
  Pdev* p = PdevOf(so);
  // Advances by the surface's bitmap height. With Height 1000 and bands of 512, the first NextBand
  // gives origin 0,512; the second gives 1024, which is past the page. With StallBands, bandTop
  // never changes and the same origin comes back each time.
  if (!g_config.stallBands) p->bandTop += so->sizlBitmap.cy;
  if (p->bandTop >= g_config.height) {
    *origin = POINTL{-1, -1};
    WritePageEnd(p);
  } else {
    *origin = POINTL{0, p->bandTop};
  }
  // Journalled after the origin is chosen, so the line shows what the engine was given.
  Journal("DrvNextBand origin=" + std::to_string(origin->x) + "," + std::to_string(origin->y));
  return TRUE;
}

ULONG APIENTRY Escape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID) {
  std::string line = "DrvEscape " + std::to_string(iEsc) + " in=" + std::to_string(cjIn) + " out=" +
                     std::to_string(cjOut);
  // The resource-string table: each row's option code and text.
  if (iEsc == 122 && pvIn != nullptr && cjIn >= 526) {
    const auto* bytes = static_cast<const uint8_t*>(pvIn);
    // Rows are 526 bytes each and only whole rows count: cjIn 1052 gives two rows, and cjIn 1100
    // also gives two.
    for (ULONG row = 0; (row + 1) * 526 <= cjIn; ++row) {
      uint16_t code;
      // The code is the row's first two bytes and bytes 2 and 3 are skipped. memcpy reads the
      // values without assuming any alignment.
      std::memcpy(&code, bytes + 526 * row, 2);
      std::string text;
      for (size_t i = 0; i < 260; ++i) {
        uint16_t c;
        // The text is UTF-16 from byte 4 of the row, up to 260 units or the first zero unit.
        std::memcpy(&c, bytes + 526 * row + 4 + 2 * i, 2);
        if (c == 0) break;
        text += c < 0x80 ? static_cast<char>(c) : '?';
      }
      line += " " + std::to_string(code) + "=\"" + text + "\"";
    }
  }
  Journal(line);
  // Every escape answers 1, and the output buffer is never touched.
  return 1;
}

BOOL APIENTRY RealizeBrush(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ*, ULONG iHatch) {
  Journal("DrvRealizeBrush hatch=" + std::to_string(iHatch) + " pattern=" +
          (pattern != nullptr ? std::to_string(pattern->sizlBitmap.cx) + "x" + std::to_string(pattern->sizlBitmap.cy)
                              : std::string("none")));
  // A 16-byte realization is allocated; the result is just whether the allocation worked.
  return BRUSHOBJ_pvAllocRbrush(pbo, 16) != nullptr;
}

// A brush that is not solid is realised, as a driver that sends patterns
// does.
void UseBrush(BRUSHOBJ* pbo) {
  // An iSolidColor of all ones marks a brush that is not solid; asking for its realization makes
  // the engine call DrvRealizeBrush.
  if (pbo != nullptr && pbo->iSolidColor == 0xFFFFFFFFu) BRUSHOBJ_pvGetRbrush(pbo);
}

BOOL APIENTRY BitBlt(SURFOBJ*, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ*, RECTL* rect, POINTL*, POINTL*,
                     BRUSHOBJ* pbo, POINTL*, ROP4 rop4) {
  Journal("DrvBitBlt rect=" + Rect(rect) + " rop4=" + Hex(rop4) + (src != nullptr ? " source" : "") +
          (mask != nullptr ? " mask" : "") + Clip(clip));
  // Refused before the brush is used, so a refused BitBlt realises nothing; StretchBltROP and
  // FillPath realise the brush first.
  if (Refused("DrvBitBlt")) return FALSE;
  UseBrush(pbo);
  return TRUE;
}

BOOL APIENTRY CopyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ*, RECTL* rect, POINTL*) {
  Journal("DrvCopyBits rect=" + Rect(rect) + Clip(clip));
  return !Refused("DrvCopyBits");
}

BOOL APIENTRY StretchBlt(SURFOBJ*, SURFOBJ*, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                         RECTL* dest, RECTL* src, POINTL*, ULONG mode) {
  Journal("DrvStretchBlt rect=" + Rect(dest) + " source=" + Rect(src) + " mode=" + std::to_string(mode) +
          (mask != nullptr ? " mask" : "") + Clip(clip));
  return !Refused("DrvStretchBlt");
}

BOOL APIENTRY StretchBltROP(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                            RECTL* dest, RECTL* src, POINTL*, ULONG mode, BRUSHOBJ* pbo, ROP4 rop4) {
  Journal("DrvStretchBltROP rect=" + Rect(dest) + " source=" + Rect(src) + " mode=" + std::to_string(mode) +
          " rop4=" + Hex(rop4) + Clip(clip));
  UseBrush(pbo);
  return !Refused("DrvStretchBltROP");
}

std::string PathText(PATHOBJ* ppo) {
  RECTFX bounds{};
  PATHOBJ_vGetBounds(ppo, &bounds);
  // The path bounds are 28.4 fixed-point, so dividing by 16 gives whole pixels, truncated toward
  // zero: 160 becomes 10.
  return "curves=" + std::to_string(ppo->cCurves) + " bounds=" + std::to_string(bounds.xLeft / 16) + "," +
         std::to_string(bounds.yTop / 16) + "," + std::to_string(bounds.xRight / 16) + "," +
         std::to_string(bounds.yBottom / 16);
}

BOOL APIENTRY StrokePath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ* clip, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS* la, MIX mix) {
  Journal("DrvStrokePath " + PathText(ppo) + " mix=" + Hex(mix) + " geometric=" +
          std::to_string((la->fl & LA_GEOMETRIC) ? 1 : 0) + Clip(clip));
  return !Refused("DrvStrokePath");
}

BOOL APIENTRY FillPath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ* clip, BRUSHOBJ* pbo, POINTL*, MIX mix, FLONG options) {
  Journal("DrvFillPath " + PathText(ppo) + " mix=" + Hex(mix) + " mode=" + std::to_string(options) + Clip(clip));
  UseBrush(pbo);
  return !Refused("DrvFillPath");
}

BOOL APIENTRY StrokeAndFillPath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ* clip, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*,
                                BRUSHOBJ* fill, POINTL*, MIX mix, FLONG options) {
  Journal("DrvStrokeAndFillPath " + PathText(ppo) + " mix=" + Hex(mix) + " mode=" + std::to_string(options) +
          Clip(clip));
  UseBrush(fill);
  return !Refused("DrvStrokeAndFillPath");
}

BOOL APIENTRY TextOut(SURFOBJ*, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ*,
                      BRUSHOBJ*, POINTL*, MIX) {
  Journal("DrvTextOut glyphs=" + std::to_string(str->cGlyphs) + " accel=" + Hex(str->flAccel) +
          " font=" + Hex(font->flFontType) + " background=" + Rect(&str->rclBkGround) +
          " opaque=" + Rect(opaque) + " extra=" + Rect(extra) + Clip(clip));
  return !Refused("DrvTextOut");
}

HANDLE APIENTRY IcmCreateColorTransform(DHPDEV, LPLOGCOLORSPACEW space, PVOID, ULONG, PVOID profile, ULONG size, PVOID,
                                        ULONG, DWORD) {
  Journal("DrvIcmCreateColorTransform space=" + Hex(static_cast<ULONG>(space->lcsCSType)) +
          " profile=" + std::to_string(size) +
          (profile != nullptr && size >= 40 && std::memcmp(static_cast<char*>(profile) + 36, "acsp", 4) == 0
               ? " acsp"
               : ""));
  if (Refused("DrvIcmCreateColorTransform")) return nullptr;
  // Every transform gets the address of this one static as its handle; nothing is allocated, so
  // deleting a transform frees nothing.
  static int transform;
  return &transform;
}

BOOL APIENTRY IcmDeleteColorTransform(DHPDEV, HANDLE) {
  Journal("DrvIcmDeleteColorTransform");
  return !Refused("DrvIcmDeleteColorTransform");
}

template <class F>
PFN Entry(F f) {
  // Casts each entry point to the generic PFN that DRVFN holds.
  return reinterpret_cast<PFN>(f);
}

// Not in index order, as a real driver's table need not be.
const DRVFN kTable[] = {
    {INDEX_DrvEnablePDEV, Entry(EnablePDEV)},
    {INDEX_DrvDisablePDEV, Entry(DisablePDEV)},
    {INDEX_DrvCompletePDEV, Entry(CompletePDEV)},
    {INDEX_DrvResetPDEV, Entry(ResetPDEV)},
    {INDEX_DrvEnableSurface, Entry(EnableSurface)},
    {INDEX_DrvDisableSurface, Entry(DisableSurface)},
    {INDEX_DrvStartPage, Entry(StartPage)},
    {INDEX_DrvSendPage, Entry(SendPage)},
    {INDEX_DrvStartDoc, Entry(StartDoc)},
    {INDEX_DrvEndDoc, Entry(EndDoc)},
    {INDEX_DrvStartBanding, Entry(StartBanding)},
    {INDEX_DrvNextBand, Entry(NextBand)},
    {INDEX_DrvBitBlt, Entry(BitBlt)},
    {INDEX_DrvStretchBlt, Entry(StretchBlt)},
    {INDEX_DrvStrokePath, Entry(StrokePath)},
    {INDEX_DrvFillPath, Entry(FillPath)},
    {INDEX_DrvStrokeAndFillPath, Entry(StrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, Entry(RealizeBrush)},
    {INDEX_DrvEscape, Entry(Escape)},
    {INDEX_DrvCopyBits, Entry(CopyBits)},
    {INDEX_DrvIcmCreateColorTransform, Entry(IcmCreateColorTransform)},
    {INDEX_DrvIcmDeleteColorTransform, Entry(IcmDeleteColorTransform)},
    {INDEX_DrvStretchBltROP, Entry(StretchBltROP)},
    {INDEX_DrvTextOut, Entry(TextOut)},
};

}  // namespace

STUB_EXPORT BOOL WINAPI DrvEnableDriver(ULONG version, ULONG cj, DRVENABLEDATA* ded) {
  // The configuration is read before anything else, even when DrvEnableDriver is then refused.
  ReadConfig();
  Journal("DrvEnableDriver version=" + Hex(version) + " size=" + std::to_string(cj));
  if (Refused("DrvEnableDriver")) return FALSE;
  // The engine's version and buffer are checked only after the refusal test.
  if (version < DDI_DRIVER_VERSION_NT5 || cj < sizeof(DRVENABLEDATA) || ded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ded->iDriverVersion = DDI_DRIVER_VERSION_NT5_01_SP1;
  // The count comes from the array itself, 24 entries here, so adding a row needs no other change.
  ded->c = sizeof kTable / sizeof kTable[0];
  // The engine gets a pointer into the static table, which lives as long as the DLL is loaded.
  ded->pdrvfn = const_cast<DRVFN*>(kTable);
  return TRUE;
}

// Only journals the call; nothing is freed, since each PDEV's state goes in DisablePDEV.
STUB_EXPORT VOID WINAPI DrvDisableDriver() { Journal("DrvDisableDriver"); }
