// The page-description script: a document written as text (SCRIPT.md
// describes the format) and its parsed form, in which every drawing
// operation carries the drawing state (clip, brush, pen, mix, fill mode,
// font) in force where it stands, so that it can be drawn alone, once per
// band of a raster page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "standin/engine.h"
#include "win/ddi.h"

namespace tplxprint {

// A bitmap of the script: packed rows (no padding), top row first; or,
// read from a BMP file, the file's bytes with its rows in place (`file`
// not empty, `bits` empty): `stride` bytes a row from `rowsAt` on, in the
// file's row order.
struct ScriptBitmap {
  std::string name;
  ULONG format = BMF_24BPP;
  LONG width = 0;
  LONG height = 0;
  bool bottomUp = false;        // the engine bitmap's rows run bottom-up
  std::vector<ULONG> palette;   // colours 0xRRGGBB of an indexed format
  std::vector<uint8_t> bits;
  std::string file;
  size_t rowsAt = 0;
  size_t stride = 0;
};

// A public DEVMODE field by its script name, with a number or a text.
struct DevmodeField {
  std::string name;
  int64_t value = 0;
  std::u16string text;  // formname
};

struct ItemSetting {
  uint16_t id = 0;    // 0 when the item is named
  std::string name;   // the item's name when not given by id
  bool isText = false;
  uint32_t value = 0;
  std::u16string text;
  int line = 0;
};

struct ClipState {
  std::vector<RECTL> rects;  // none: no clip
};

enum class BrushKind { None, Solid, Hatch, Pattern };
struct BrushState {
  BrushKind kind = BrushKind::None;
  ULONG color = 0;        // solid colour, hatch lines
  ULONG background = 0;   // behind hatch lines
  ULONG hatch = 0;        // HS_ style
  int bitmap = -1;        // pattern
  bool hostIcm = false;   // BR_HOST_ICM
};

struct PenState {
  ULONG color = 0;
  float width = 1;
  bool geometric = false;
  ULONG join = JOIN_ROUND;
  ULONG cap = ENDCAP_ROUND;
  std::vector<float> style;  // dash and gap lengths
};

struct FontState {
  standin::FontParams params;
};

struct DrawState {
  std::shared_ptr<const ClipState> clip;
  BrushState brush;
  PenState pen;
  MIX mix = R2_COPYPEN | (R2_COPYPEN << 8);
  FLONG fillMode = FP_ALTERNATEMODE;
  std::shared_ptr<const FontState> font;
};

enum class DrawKind { Fill, Blit, Copy, Stretch, StretchRop, Stroke, FillPath, StrokeFill, Text };

struct DrawOp {
  DrawKind kind = DrawKind::Fill;
  int line = 0;
  DrawState state;
  RECTL rect{};         // target rectangle (ends may be inverted for stretches)
  RECTL source{};       // source rectangle (stretches) or point and size (blits)
  POINTL from{};        // source point (blits, copies)
  int bitmap = -1;
  int mask = -1;
  POINTL maskPoint{};
  ULONG rop4 = 0;
  ULONG mode = COLORONCOLOR;
  std::vector<standin::PathFigure> figures;  // 28.4
  // Text.
  POINTL at{};
  std::u16string text;
  standin::StringParams string;
  bool opaque = false;
  RECTL opaqueRect{};
  bool extra = false;
  RECTL extraRect{};
  ULONG textColor = 0;
  ULONG background = 0xFFFFFF;
};

enum class StatementKind { Draw, Escape, Reset, IcmCreate, IcmDelete, Page, Repeat };

struct Statement {
  StatementKind kind = StatementKind::Draw;
  int line = 0;
  DrawOp draw;
  // Escape.
  int escape = 0;
  std::vector<uint8_t> input;
  int outputSize = 0;
  // Reset.
  std::vector<DevmodeField> fields;
  // Icm create: the destination profile.
  std::vector<uint8_t> profile;
  // Repeat count; page and repeat bodies.
  int count = 1;
  std::vector<Statement> body;
};

struct Script {
  std::string fileName;
  std::u16string printer;
  std::u16string document;
  bool devmodeNone = false;
  std::vector<DevmodeField> devmode;
  std::vector<ItemSetting> items;
  std::u16string escapeTexts[3];
  bool emfReplay = false;
  std::vector<ScriptBitmap> bitmaps;
  std::vector<Statement> body;
  // The files the script read (bitmap and profile files), as opened.
  std::vector<std::string> readFiles;
};

// Parses a script's text. fileName names it in messages; folder is where
// bitmap and profile files are looked for. False with *error as
// "FILE:LINE: message".
bool ParseScript(const std::string& text, const std::string& fileName, const std::string& folder, Script* script,
                 std::string* error);
// Reads and parses a script file; a file that cannot be read gives
// "FILE: cannot read the script (reason)".
bool LoadScript(const std::string& path, Script* script, std::string* error);

// The public DEVMODE field names the script knows, for messages and help.
const std::vector<std::string>& DevmodeFieldNames();

}  // namespace tplxprint
