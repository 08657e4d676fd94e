// Playing a script through a printer DC. The engine objects of a drawing
// operation (clip, brushes, translation, path, transform, string) are made
// for the surface being drawn and released right after the call; fonts and
// the script's bitmaps live for the document.
#include "script_player.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "bmp_file.h"
#include "devmode_build.h"
#include "output_module.h"
#include "standin/engine.h"
#include "standin/files.h"
#include "standin/printer.h"
#include "win/windows.h"

namespace tplxprint {
namespace {

// Each row of the string table holds two 16-bit numbers and then kStringRowChars UTF-16 units: 2 +
// 2 + 261 × 2 = 526 bytes.
constexpr size_t kStringRowSize = 526;
constexpr size_t kStringRowChars = 261;
// The two numbers written at the head of table rows 0, 1 and 2, in that order; EscapeStringTable
// pairs row i with texts[i].
constexpr uint16_t kStringRows[3][2] = {{731, 15000}, {733, 15001}, {735, 15002}};
// Passed as eMiterLimit in every LINEATTRS that DrawPath builds, whether or not the pen is
// geometric.
constexpr float kMiterLimit = 10.0f;

// An engine object released by its delete function.
template <class T, void (*Delete)(T*)>
class Owned {
 public:
  // Takes ownership of p; a null p is allowed and is never passed to Delete.
  explicit Owned(T* p = nullptr) : p_(p) {}
  ~Owned() {
    if (p_ != nullptr) Delete(p_);
  }
  // Not copyable, so each engine object has exactly one owner and is deleted once.
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* get() const { return p_; }

 private:
  T* p_;
};
// Adapts EngDeletePath to the void(T*) signature that Owned needs as a template argument.
void DeletePath(PATHOBJ* p) { EngDeletePath(p); }
using ClipHolder = Owned<CLIPOBJ, standin::DeleteClip>;
using BrushHolder = Owned<BRUSHOBJ, standin::DeleteBrush>;
using XlateHolder = Owned<XLATEOBJ, standin::DeleteTranslation>;
using XformHolder = Owned<XFORMOBJ, standin::DeleteTransform>;
using PathHolder = Owned<PATHOBJ, DeletePath>;
using StringHolder = Owned<STROBJ, standin::DeleteString>;

// Shifts both corners by the same amount, so inverted ends stay inverted; Execute uses it to move
// a page rectangle into band coordinates.
RECTL Moved(const RECTL& r, LONG dx, LONG dy) { return RECTL{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// *out is always written, even when the result is empty. A false result means no area is left,
// e.g. {0,0,10,10} and {10,0,20,10} give left 10 and right 10, which is false.
bool Intersect(const RECTL& a, const RECTL& b, RECTL* out) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  return out->left < out->right && out->top < out->bottom;
}

// Weights 30/59/11 with +50 for rounding before dividing by 100. For example, 0xFF0000 gives (7650
// + 50) / 100 = 77, and 0xFFFFFF gives 25550 / 100 = 255.
ULONG Luminance(ULONG c) { return (30 * ((c >> 16) & 0xFF) + 59 * ((c >> 8) & 0xFF) + 11 * (c & 0xFF) + 50) / 100; }

class Player {
 public:
  // base_ keeps a reference to options.devmode, so the options must outlive the Player; PlayScript
  // keeps them alive for the Player's whole life.
  Player(const Script& script, std::u16string printer, const PlayOptions& options)
      : s_(script),
        printer_(std::move(printer)),
        base_(options.devmode),
        beforeDeleteDC_(options.beforeDeleteDC),
        maxJobBytes_(options.maxJobBytes) {}
  ~Player() { Release(); }

  // Cleanup runs whether Run succeeded or not: the DC is deleted, the file-size cap is lifted
  // (-1), and fonts and bitmaps are released. Only the first recorded error reaches the caller.
  bool Play(PlayResult* result, std::string* error) {
    bool ok = Run(result);
    if (hdc_ != nullptr) {
      DeleteDC(hdc_);
      hdc_ = nullptr;
    }
    if (jobFileLimited_) standin::LimitFileSize(outputmodule::JobFilePath(jobId_), -1);
    Release();
    if (!ok) *error = error_;
    return ok;
  }

 private:
  bool Fail(int line, const std::string& message) {
    // Only the first failure is kept, because later calls such as EndPage after a band failure
    // would otherwise overwrite the real cause. A line of 0 gives the message without the
    // "FILE:LINE: " prefix.
    if (error_.empty()) error_ = line > 0 ? s_.fileName + ":" + std::to_string(line) + ": " + message : message;
    return false;
  }
  // A refused call; when the job's file refused bytes past the cap, that
  // is why (the output module's write failed there).
  bool FailCall(int line) {
    // The cap is checked first because a capped write appears to the caller only as a generic
    // printer failure.
    if (JobCapStruck()) return FailJobCap(line);
    return Fail(line, standin::PrinterFailure());
  }

  // Whether the job's file refused bytes past the cap: a driver may fail
  // the call at hand, or go on with its writes failing.
  bool JobCapStruck() const {
    return jobFileLimited_ && standin::FileLimitRefusedBytes(outputmodule::JobFilePath(jobId_));
  }
  bool FailJobCap(int line) {
    // pages_ counts the finished pages, so if two pages have ended and the third is open, the
    // message says "on page 3".
    std::string where = pageOpen_ ? "on page " + std::to_string(pages_ + 1) : "at the end of the document";
    return Fail(line, "the job would write more than the " + std::to_string(maxJobBytes_) +
                          " bytes a script's job may write (" + where + "); the print stops there");
  }

  bool Run(PlayResult* result) {
    std::string why;
    // Devmode bytes that come out empty make CreateDCW and ResetDCW get a null DEVMODE, so the
    // printer's own defaults apply.
    if (!BuildDevmode(s_, printer_, base_, &devmode_, &why)) return Fail(0, why);
    hdc_ = CreateDCW(nullptr, printer_.c_str(), nullptr,
                     devmode_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode_.data()));
    if (hdc_ == nullptr) return Fail(0, standin::PrinterFailure());
    // Set right after the DC exists, before the escape, StartDoc or any drawing.
    standin::SetEmfReplay(hdc_, s_.emfReplay);
    standin::PrinterDevice device;
    standin::QueryPrinterDevice(hdc_, &device);
    // Without the interface DLL's document events the application hands
    // the rendering DLL the resource-string table itself; its answer is
    // not used.
    if (!device.documentEvents) {
      // The table must be sent before StartDocW, so the rendering DLL has it when the document
      // begins.
      std::vector<uint8_t> table = EscapeStringTable(s_.escapeTexts);
      ExtEscape(hdc_, kResourceStringEscape, static_cast<int>(table.size()),
                reinterpret_cast<const char*>(table.data()), 0, nullptr);
    }
    std::u16string document = s_.document;
    if (document.empty()) {
      // With no '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole name is kept.
      // "scripts/a.txt" gives "a.txt"; each byte is widened to one UTF-16 unit.
      std::string base = s_.fileName.substr(s_.fileName.find_last_of('/') + 1);
      document.assign(base.begin(), base.end());
    }
    DOCINFOW info{static_cast<int>(sizeof(DOCINFOW)), document.c_str(), nullptr, nullptr, 0};
    int job = StartDocW(hdc_, &info);
    if (job <= 0) return FailCall(0);
    result->jobId = static_cast<DWORD>(job);
    jobId_ = result->jobId;
    // The output module writes the job's file from here on; it is held to
    // the bytes the job may write as they are written, so that a write
    // past them fails the driver's call at hand, whatever a page holds.
    int64_t limit = static_cast<int64_t>(std::min<uint64_t>(maxJobBytes_, INT64_MAX));
    if (!standin::LimitFileSize(outputmodule::JobFilePath(jobId_), limit)) {
      return Fail(0, "the job's file cannot be held to the " + std::to_string(maxJobBytes_) +
                         " bytes a script's job may write");
    }
    // Set only once the cap is in place, so Play and JobCapStruck touch the job file's limit only
    // when one was set.
    jobFileLimited_ = true;
    if (!RunBody(s_.body)) return false;
    result->pages = pages_;
    // EndDoc can report success even though writes past the cap were refused, so the cap is
    // checked as well.
    if (EndDoc(hdc_) <= 0 || JobCapStruck()) return FailCall(0);
    // Called only on success, while the DC still exists; Play deletes the DC afterwards.
    if (beforeDeleteDC_) beforeDeleteDC_(hdc_);
    return true;
  }

  // Runs a statement list in order and stops at the first statement that fails. Repeat recurses,
  // so pages and escapes nested in repeats run once per pass; a count of 0 or less runs the body
  // no times.
  bool RunBody(const std::vector<Statement>& body) {
    for (const Statement& st : body) {
      switch (st.kind) {
        case StatementKind::Escape: RunEscape(st); break;
        case StatementKind::Reset:
          if (!RunReset(st)) return false;
          break;
        case StatementKind::IcmCreate:
          if (!RunIcmCreate(st)) return false;
          break;
        case StatementKind::IcmDelete:
          // A null transform_ (none made, or already deleted) is not passed to the device, and the
          // statement then does nothing.
          if (transform_ != nullptr && !standin::PrinterDeleteColorTransform(hdc_, transform_)) return FailCall(st.line);
          transform_ = nullptr;
          break;
        case StatementKind::Page:
          if (!RunPage(st)) return false;
          break;
        case StatementKind::Repeat:
          for (int i = 0; i < st.count; ++i) {
            if (!RunBody(st.body)) return false;
          }
          break;
        // Drawing is accepted only inside a page body, where RunPage handles it.
        case StatementKind::Draw: return Fail(st.line, "drawing outside a page");
      }
    }
    return true;
  }

  // An escape's answer never stops the document; the trace shows it.
  void RunEscape(const Statement& st) {
    // A buffer of outputSize bytes receives the answer; with a size of 0, a null pointer is passed
    // instead.
    std::vector<char> output(static_cast<size_t>(st.outputSize));
    ExtEscape(hdc_, st.escape, static_cast<int>(st.input.size()), reinterpret_cast<const char*>(st.input.data()),
              st.outputSize, output.empty() ? nullptr : output.data());
  }

  bool RunReset(const Statement& st) {
    // The fields are applied to a copy, and devmode_ is replaced only after ResetDCW accepts it,
    // so a failed reset leaves the last accepted devmode as the base for the next one.
    std::vector<uint8_t> next = devmode_;
    ApplyDevmodeFields(st.fields, printer_, &next);
    if (ResetDCW(hdc_, next.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(next.data())) == nullptr) {
      return Fail(st.line, "ResetDCW: " + standin::PrinterFailure());
    }
    devmode_ = std::move(next);
    return true;
  }

  // Only a device with GCAPS_ICM is asked; a transform it does not give
  // leaves the document without device colour management.
  bool RunIcmCreate(const Statement& st) {
    standin::PrinterDevice device;
    standin::QueryPrinterDevice(hdc_, &device);
    if ((device.devInfo.flGraphicsCaps & GCAPS_ICM) == 0) return true;
    LOGCOLORSPACEW space{};
    space.lcsSignature = LCS_SIGNATURE;
    space.lcsVersion = 0x400;
    space.lcsSize = sizeof space;
    space.lcsCSType = LCS_sRGB;
    space.lcsIntent = LCS_GM_IMAGES;
    // The result is stored even when it is null; IcmDelete then skips the device call.
    transform_ = standin::PrinterCreateColorTransform(hdc_, &space, st.profile.data(),
                                                      static_cast<ULONG>(st.profile.size()));
    return true;
  }

  bool RunPage(const Statement& page) {
    // Set before StartPage, so a cap failure raised by StartPage itself is reported against this
    // page.
    pageOpen_ = true;
    if (StartPage(hdc_) <= 0) return FailCall(page.line);
    standin::PrinterDevice device;
    standin::QueryPrinterDevice(hdc_, &device);
    // The device mode is read after StartPage. On a raster device, drawing is put off until
    // EndPage, which calls the band drawer once per band, so each operation may run several times
    // with different origins.
    bool banded = device.mode == standin::PrinterMode::Raster;
    std::vector<const DrawOp*> deferred;
    for (const Statement& st : page.body) {
      if (st.kind == StatementKind::Escape) {
        // Escapes run at once in both modes, so on a banded page they reach the device before any
        // of the page's drawing.
        RunEscape(st);
      } else if (banded) {
        deferred.push_back(&st.draw);
      } else if (!Execute(st.draw, POINTL{0, 0}, false)) {
        return false;
      }
    }
    if (banded) {
      // The drawer holds deferred by reference; it is removed after EndPage, before deferred goes
      // out of scope, so it can never see a dead vector.
      standin::SetBandDrawer(hdc_, [this, &deferred](POINTL origin) {
        for (const DrawOp* op : deferred) {
          if (!Execute(*op, origin, true)) return false;
        }
        return true;
      });
    }
    int ended = EndPage(hdc_);
    standin::SetBandDrawer(hdc_, nullptr);
    // When a band's Execute failed, error_ already holds the cause and is kept; otherwise the
    // EndPage failure is explained through FailCall.
    if (ended <= 0) return error_.empty() ? FailCall(page.line) : false;
    if (JobCapStruck()) return FailJobCap(page.line);
    ++pages_;
    pageOpen_ = false;
    return true;
  }

  // ---- Colours and objects for the surface drawn on.

  // The value of a colour on the target: the colour itself on an RGB
  // surface, the nearest entry of the device's palette (else the
  // luminance) on an indexed one.
  ULONG TargetValue(const SURFOBJ* target, ULONG color) {
    // Only the three indexed formats are mapped; any other format takes the 0xRRGGBB value
    // unchanged.
    ULONG format = target->iBitmapFormat;
    if (format != BMF_1BPP && format != BMF_4BPP && format != BMF_8BPP) return color;
    std::vector<ULONG> palette;
    standin::PrinterDevice device;
    ULONG mode = 0;
    // The device palette is queried again on every call. If there is no default palette, or its
    // mode is not PAL_INDEXED, the luminance fallback below is used.
    if (standin::QueryPrinterDevice(hdc_, &device) && device.devInfo.hpalDefault != nullptr) {
      standin::QueryPalette(device.devInfo.hpalDefault, &mode, &palette);
    }
    if (mode == PAL_INDEXED && !palette.empty()) {
      ULONG best = 0;
      long bestDistance = -1;
      for (ULONG i = 0; i < palette.size(); ++i) {
        long dr = long((palette[i] >> 16) & 0xFF) - long((color >> 16) & 0xFF);
        long dg = long((palette[i] >> 8) & 0xFF) - long((color >> 8) & 0xFF);
        long db = long(palette[i] & 0xFF) - long(color & 0xFF);
        long d = dr * dr + dg * dg + db * db;
        // Picks the smallest squared RGB distance; on a tie the first (lowest) index wins because
        // the test is a strict <.
        if (bestDistance < 0 || d < bestDistance) {
          best = i;
          bestDistance = d;
        }
      }
      return best;
    }
    ULONG y = Luminance(color);
    // For 1bpp the result is black or white at the 128 threshold; for 4bpp, y / 17 maps 0..255
    // onto 0..15 (255 / 17 = 15); for 8bpp the luminance itself is used.
    return format == BMF_1BPP ? (y >= 128 ? 1 : 0) : format == BMF_4BPP ? y / 17 : y;
  }

  // The engine bitmap of a script bitmap, made on first use.
  SURFOBJ* Source(int index) {
    // A negative index means the operation has no bitmap or no mask.
    if (index < 0) return nullptr;
    // The cache is grown to one slot per script bitmap, filled with null, the first time any
    // bitmap is asked for.
    if (sources_.size() < s_.bitmaps.size()) sources_.resize(s_.bitmaps.size(), nullptr);
    if (sources_[index] != nullptr) return sources_[index];
    const ScriptBitmap& b = s_.bitmaps[index];
    // A bitmap read from a file lends the engine the file's rows as they
    // lie (the engine only reads a source); the others are copied into the
    // engine's own bitmap.
    void* inPlace = b.file.empty() ? nullptr : const_cast<char*>(b.file.data()) + b.rowsAt;
    // A stride of 0 lets the engine choose the row size of its own bitmap. Top-down rows get
    // BMF_TOPDOWN; bottom-up file rows are lent in file order without the flag.
    HBITMAP bitmap = EngCreateBitmap(SIZEL{b.width, b.height}, inPlace != nullptr ? static_cast<LONG>(b.stride) : 0,
                                     b.format, b.bottomUp ? 0 : BMF_TOPDOWN, inPlace);
    // A failure is not cached, so a later use tries again.
    if (bitmap == nullptr) return nullptr;
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    if (so == nullptr) {
      EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
      return nullptr;
    }
    size_t rowBytes = PackedRowSize(b.format, b.width);
    // Rows are copied one at a time through lDelta, which may differ from the packed size or be
    // negative. The loop does nothing for in-place bitmaps.
    for (LONG y = 0; inPlace == nullptr && y < b.height; ++y) {
      std::memcpy(static_cast<BYTE*>(so->pvScan0) + static_cast<int64_t>(y) * so->lDelta,
                  b.bits.data() + rowBytes * y, rowBytes);
    }
    sources_[index] = so;
    return so;
  }

  // The translation of an indexed bitmap's palette to the target; null
  // for an RGB bitmap.
  XLATEOBJ* Translation(int index, const SURFOBJ* target) {
    if (index < 0 || s_.bitmaps[index].palette.empty()) return nullptr;
    std::vector<ULONG> table;
    // Each palette entry becomes its value on the target. For example, {0x000000, 0xFFFFFF} on a
    // 1bpp target with no indexed device palette gives {0, 1}.
    for (ULONG c : s_.bitmaps[index].palette) table.push_back(TargetValue(target, c));
    return standin::CreateTranslation(table);
  }

  BRUSHOBJ* Brush(const BrushState& b, SURFOBJ* target) {
    // The BR_HOST_ICM flag is passed on to every kind of brush made here.
    FLONG type = b.hostIcm ? BR_HOST_ICM : 0;
    switch (b.kind) {
      case BrushKind::None: return nullptr;
      case BrushKind::Solid: return standin::CreateSolidBrush(target, TargetValue(target, b.color), type);
      case BrushKind::Hatch:
        return standin::CreateHatchBrush(target, b.hatch, TargetValue(target, b.background),
                                         TargetValue(target, b.color), type);
      case BrushKind::Pattern: {
        SURFOBJ* pattern = Source(b.bitmap);
        // A pattern whose bitmap cannot be made yields no brush, and Execute then fails the
        // operation.
        if (pattern == nullptr) return nullptr;
        // The translation is deleted when this block ends, right after CreatePatternBrush returns.
        XlateHolder xlate(Translation(b.bitmap, target));
        return standin::CreatePatternBrush(target, pattern, xlate.get(), type);
      }
    }
    return nullptr;
  }

  // Compares every listed parameter, and the transform byte by byte, to decide whether two font
  // statements ask for the same font.
  static bool SameParams(const standin::FontParams& a, const standin::FontParams& b) {
    return a.family == b.family && a.face == b.face && a.style == b.style && a.unitsPerEm == b.unitsPerEm &&
           a.ascender == b.ascender && a.descender == b.descender && a.aveWidth == b.aveWidth &&
           a.maxWidth == b.maxWidth && a.weight == b.weight && a.charset == b.charset &&
           a.pitchAndFamily == b.pitchAndFamily && a.defaultChar == b.defaultChar && a.fsType == b.fsType &&
           a.fontType == b.fontType && a.fixedPitch == b.fixedPitch && a.uniqueZero == b.uniqueZero &&
           std::memcmp(&a.transform, &b.transform, sizeof a.transform) == 0 && a.withoutBits == b.withoutBits;
  }

  // A font statement that asks for a font already made gets that font, as
  // the engine hands an application the font it realised before.
  FONTOBJ* Font(const std::shared_ptr<const FontState>& state) {
    // The fastest hit is the same FontState object, since operations share the font state in force
    // where they stand.
    auto it = fonts_.find(state.get());
    if (it != fonts_.end()) return it->second;
    for (const auto& made : fontStates_) {
      auto found = fonts_.find(made.get());
      // Only states that made a font are kept in fontStates_, so a match here always yields a live
      // FONTOBJ.
      if (found != fonts_.end() && SameParams(made->params, state->params)) return found->second;
    }
    FONTOBJ* font = standin::CreateFont(state->params);
    if (font != nullptr) {
      // A failed creation is not remembered, so the next use tries again.
      fonts_[state.get()] = font;
      fontStates_.push_back(state);
    }
    return font;
  }

  // Draws one operation on the current surface, moved by -origin; on a
  // band it is clipped to the band, and left out where it has no part in
  // the band.
  bool Execute(const DrawOp& op, POINTL origin, bool band) {
    SURFOBJ* target = standin::PrinterSurface(hdc_);
    if (target == nullptr) return Fail(op.line, "no surface to draw on");
    // The page is shifted by -origin: with a band at {0, 150}, a page point at y = 200 lands at
    // band y = 50.
    LONG dx = -origin.x;
    LONG dy = -origin.y;
    std::vector<RECTL> rects;
    if (op.state.clip != nullptr) {
      for (const RECTL& r : op.state.clip->rects) rects.push_back(Moved(r, dx, dy));
    }
    if (band) {
      RECTL bounds{0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy};
      // Without a clip, a band still gets the band's bounds as its only clip rectangle. On a whole
      // page (band false) the clip list stays empty.
      if (op.state.clip == nullptr) {
        rects.push_back(bounds);
      } else {
        std::vector<RECTL> inside;
        for (const RECTL& r : rects) {
          RECTL cut;
          // For example, clip {0,100,50,200} moved by -150 is {0,-50,50,50}, and on a 100×100 band
          // it is cut to {0,0,50,50}.
          if (Intersect(r, bounds, &cut)) inside.push_back(cut);
        }
        // An operation with nothing in this band is skipped and counts as success, so the other
        // bands and operations still run.
        if (inside.empty()) return true;
        rects = std::move(inside);
      }
    }
    ClipHolder clip(standin::CreateClip(rects));
    BrushHolder brush(Brush(op.state.brush, target));
    // Making a brush fails only where one was asked for; BrushKind::None gives null on purpose.
    if (op.state.brush.kind != BrushKind::None && brush.get() == nullptr) return Fail(op.line, "the brush cannot be made");
    // The brush origin moves with the band, so patterns and hatches line up across band edges.
    POINTL brushOrigin{dx, dy};
    BOOL ok = FALSE;
    switch (op.kind) {
      case DrawKind::Fill: {
        RECTL r = Moved(op.rect, dx, dy);
        ok = standin::PrinterBitBlt(hdc_, nullptr, nullptr, clip.get(), nullptr, &r, nullptr, nullptr, brush.get(),
                                    &brushOrigin, op.rop4);
        break;
      }
      case DrawKind::Blit:
      case DrawKind::Copy:
      case DrawKind::Stretch:
      case DrawKind::StretchRop: ok = DrawBitmap(op, target, clip.get(), brush.get(), dx, dy); break;
      case DrawKind::Stroke:
      case DrawKind::FillPath:
      case DrawKind::StrokeFill: ok = DrawPath(op, target, clip.get(), brush.get(), dx, dy); break;
      case DrawKind::Text: ok = DrawText(op, target, clip.get(), dx, dy); break;
    }
    // A failure that has already recorded its cause (such as a bitmap, path, font or string that
    // could not be made) keeps that message.
    return ok ? true : (error_.empty() ? FailCall(op.line) : false);
  }

  BOOL DrawBitmap(const DrawOp& op, SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, LONG dx, LONG dy) {
    SURFOBJ* source = Source(op.bitmap);
    SURFOBJ* mask = Source(op.mask);
    // A mask index with no bitmap behind it fails the operation rather than drawing without the
    // mask.
    if (source == nullptr || (op.mask >= 0 && mask == nullptr)) return Fail(op.line, "the bitmap cannot be made");
    XlateHolder xlate(Translation(op.bitmap, target));
    RECTL r = Moved(op.rect, dx, dy);
    POINTL from = op.from;
    POINTL maskPoint = op.maskPoint;
    POINTL brushOrigin{dx, dy};
    switch (op.kind) {
      case DrawKind::Blit:
        // The mask point is passed only when there is a mask surface.
        return standin::PrinterBitBlt(hdc_, source, mask, clip, xlate.get(), &r, &from, mask ? &maskPoint : nullptr,
                                      brush, &brushOrigin, op.rop4);
      // Copy uses neither the mask nor the brush.
      case DrawKind::Copy: return standin::PrinterCopyBits(hdc_, source, clip, xlate.get(), &r, &from);
      default: break;
    }
    COLORADJUSTMENT adjust{sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
    // The halftone origin moves with the band, like the brush origin.
    POINTL halftoneOrigin{dx, dy};
    RECTL sourceRect = op.source;
    if (op.kind == DrawKind::Stretch) {
      return standin::PrinterStretchBlt(hdc_, source, mask, clip, xlate.get(), &adjust, &halftoneOrigin, &r,
                                        &sourceRect, mask ? &maskPoint : nullptr, op.mode);
    }
    return standin::PrinterStretchBltROP(hdc_, source, mask, clip, xlate.get(), &adjust, &halftoneOrigin, &r,
                                         &sourceRect, mask ? &maskPoint : nullptr, op.mode, brush, op.rop4);
  }

  BOOL DrawPath(const DrawOp& op, SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, LONG dx, LONG dy) {
    // The figures are copied, because one operation is drawn once per band with different offsets.
    std::vector<standin::PathFigure> figures = op.figures;
    // Coordinates are FIX 28.4, so a whole-pixel offset is multiplied by 16: dx = -150 becomes
    // -2400.
    FIX fx = dx * 16;
    FIX fy = dy * 16;
    for (standin::PathFigure& f : figures) {
      f.start.x += fx;
      f.start.y += fy;
      for (standin::PathSegment& seg : f.segments) {
        for (POINTFIX& p : seg.points) {
          p.x += fx;
          p.y += fy;
        }
      }
    }
    PathHolder path(standin::CreatePath(figures));
    if (path.get() == nullptr) return Fail(op.line, "the path cannot be made");
    // An identity transform, since the figures are already in device space.
    XformHolder xform(standin::CreateTransform(XFORML{1, 0, 0, 1, 0, 0}));
    const PenState& pen = op.state.pen;
    std::vector<FLOAT_LONG> style(pen.style.size());
    for (size_t i = 0; i < pen.style.size(); ++i) {
      if (pen.geometric) {
        style[i].e = pen.style[i];
      } else {
        // Cosmetic styles are whole pixels, rounded to the nearest and never below 1: 2.4 gives 2,
        // and 0.2 gives 1.
        style[i].l = std::max<LONG>(1, static_cast<LONG>(pen.style[i] + 0.5f));
      }
    }
    LINEATTRS line{};
    line.fl = (pen.geometric ? LA_GEOMETRIC : 0) | (style.empty() ? 0 : LA_STYLED);
    line.iJoin = pen.join;
    line.iEndCap = pen.cap;
    if (pen.geometric) {
      line.elWidth.e = pen.width;
    } else {
      // A non-geometric (cosmetic) pen is always one pixel wide, whatever width the script gave.
      line.elWidth.l = 1;
    }
    line.eMiterLimit = kMiterLimit;
    line.cstyle = static_cast<ULONG>(style.size());
    line.pstyle = style.empty() ? nullptr : style.data();
    // The pen is drawn with a solid brush of its colour; the state's brush is used only for fills.
    BrushHolder penBrush(standin::CreateSolidBrush(target, TargetValue(target, pen.color)));
    POINTL brushOrigin{dx, dy};
    switch (op.kind) {
      case DrawKind::Stroke:
        return standin::PrinterStrokePath(hdc_, path.get(), clip, xform.get(), penBrush.get(), &brushOrigin, &line,
                                          op.state.mix);
      case DrawKind::FillPath:
        return standin::PrinterFillPath(hdc_, path.get(), clip, brush, &brushOrigin, op.state.mix, op.state.fillMode);
      // Only StrokeFill reaches here, since DrawPath is called just for the three path kinds.
      default:
        return standin::PrinterStrokeAndFillPath(hdc_, path.get(), clip, xform.get(), penBrush.get(), &line, brush,
                                                 &brushOrigin, op.state.mix, op.state.fillMode);
    }
  }

  BOOL DrawText(const DrawOp& op, SURFOBJ* target, CLIPOBJ* clip, LONG dx, LONG dy) {
    FONTOBJ* font = Font(op.state.font);
    if (font == nullptr) return Fail(op.line, "the font cannot be made");
    // The string's start point is moved by the band offset like every other coordinate.
    StringHolder string(standin::CreateString(font, op.text, POINTL{op.at.x + dx, op.at.y + dy}, op.string));
    if (string.get() == nullptr) return Fail(op.line, "the string cannot be made");
    BrushHolder fore(standin::CreateSolidBrush(target, TargetValue(target, op.textColor)));
    // A background brush is made only for opaque text; otherwise null is passed.
    BrushHolder back(op.opaque ? standin::CreateSolidBrush(target, TargetValue(target, op.background)) : nullptr);
    RECTL opaque = Moved(op.opaqueRect, dx, dy);
    // The extra rectangles are a list ended by an empty one.
    RECTL extra[2] = {Moved(op.extraRect, dx, dy), RECTL{0, 0, 0, 0}};
    POINTL brushOrigin{dx, dy};
    return standin::PrinterTextOut(hdc_, string.get(), font, clip, op.extra ? extra : nullptr,
                                   op.opaque ? &opaque : nullptr, fore.get(), back.get(), &brushOrigin, op.state.mix);
  }

  // Called from Play and again from the destructor; the second call finds empty containers and
  // does nothing.
  void Release() {
    for (auto& f : fonts_) standin::DeleteFont(f.second);
    fonts_.clear();
    fontStates_.clear();
    for (SURFOBJ* so : sources_) {
      if (so == nullptr) continue;
      // The handle is read before the surface is unlocked, because the SURFOBJ may not be used
      // once it is unlocked.
      HSURF h = so->hsurf;
      EngUnlockSurface(so);
      EngDeleteSurface(h);
    }
    sources_.clear();
  }

  const Script& s_;
  std::u16string printer_;
  const std::vector<uint8_t>& base_;
  std::function<void(HDC)> beforeDeleteDC_;
  std::vector<uint8_t> devmode_;
  HDC hdc_ = nullptr;
  // The device's colour transform from the last IcmCreate, or null when none was given or it has
  // been deleted.
  HANDLE transform_ = nullptr;
  int pages_ = 0;
  // Chooses "on page N" or "at the end of the document" in FailJobCap.
  bool pageOpen_ = false;  // between StartPage and the page's successful end
  DWORD jobId_ = 0;
  uint64_t maxJobBytes_;
  bool jobFileLimited_ = false;  // the job's file is held to maxJobBytes_
  std::string error_;
  std::vector<SURFOBJ*> sources_;
  // Keyed by the FontState address; fontStates_ keeps these objects alive so that a freed address
  // cannot be reused by a different font state.
  std::map<const FontState*, FONTOBJ*> fonts_;
  std::vector<std::shared_ptr<const FontState>> fontStates_;  // keeps the keys alive
};

}  // namespace

// Builds the table rows in host byte order: two numbers, then the text.
std::vector<uint8_t> EscapeStringTable(const std::u16string (&texts)[3]) {
  // Space is made for four rows, but only the first three are filled; the fourth stays all zero.
  std::vector<uint8_t> table(kStringRowSize * 4, 0);
  for (size_t row = 0; row < 3; ++row) {
    uint8_t* p = table.data() + kStringRowSize * row;
    std::memcpy(p, &kStringRows[row][0], 2);
    std::memcpy(p + 2, &kStringRows[row][1], 2);
    // At most 260 units are copied, so every row ends with at least one zero unit; longer texts
    // are cut.
    size_t n = std::min(texts[row].size(), kStringRowChars - 1);
    for (size_t i = 0; i < n; ++i) {
      uint16_t c = texts[row][i];
      std::memcpy(p + 4 + 2 * i, &c, 2);
    }
  }
  return table;
}

bool PlayScript(const Script& script, const PlayOptions& options, PlayResult* result, std::string* error) {
  // A printer given in the options takes precedence over the script's 'printer' statement.
  std::u16string printer = !options.printer.empty() ? options.printer : script.printer;
  if (printer.empty()) {
    *error = script.fileName + ": no printer (give --printer or a 'printer' statement)";
    return false;
  }
  *result = PlayResult{};
  Player player(script, printer, options);
  return player.Play(result, error);
}

}  // namespace tplxprint
