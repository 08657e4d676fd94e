// The stamp and copy-protection sample painter.
#include "ui64/sheet/stamp_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "context/context.h"
#include "description/description_query.h"
#include "items/item_ids.h"
#include "items/item_table.h"
#include "items/items.h"
#include "items/name_tables.h"
#include "ui64/services/resource_pictures.h"
#include "ui64/sheet/control_types.h"
#include "ui64/sheet/item_control.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/printdc.h"
#include "win/user.h"

namespace {

// Entries of the stamp's kind-8 block (item ids after the kind word).
enum StampEntry {
  // Entry n's item id is the 16-bit word at byte 2n of the block (see StampItem), so these values
  // are offsets as well as names.
  kStampText = 1,
  kStampFontName,
  kStampFontStyle,
  kStampEffect,
  kStampColour,
  kStampDensity,
  kStampAngle,
  kStampSize,
  kStampPicture,
  kStampPictureSize,
  kStampPosition,
  kStampTiling,
  kStampOpaque,
  kStampPage,
};
// The highest entry StampItem accepts; it equals kStampPage, the last value above.
constexpr int kStampEntries = 14;
// Compared with the kItemWmKind value in DrawStampSample; any other kind paints only the
// background.
constexpr uint32_t kStampKindText = 1;
constexpr uint32_t kStampKindPicture = 2;
// Values of the effect item; any other value draws plain filled text with no frame.
constexpr uint32_t kEffectBox = 1;
constexpr uint32_t kEffectCircle = 2;
constexpr uint32_t kEffectOutline = 3;
// Values of the style item; 0 or any other value keeps the parent font's weight and italic.
constexpr uint32_t kStyleBold = 1;
constexpr uint32_t kStyleItalic = 2;
constexpr uint32_t kStyleBoldItalic = 3;
// Tiling is on only for exactly this value.
constexpr uint32_t kTilingOn = 1;

// Colour and position codes.
constexpr uint32_t kColourRed = 1;
constexpr uint32_t kColourGreen = 2;
constexpr uint32_t kColourBlue = 3;
constexpr uint32_t kColourCyan = 4;
constexpr uint32_t kColourMagenta = 5;
constexpr uint32_t kColourYellow = 6;
// SamplePosition matches these codes one at a time, so a combination of them or any other value
// places the block at the top-left.
constexpr uint32_t kPositionCentre = 0;
constexpr uint32_t kPositionTopCentre = 2;
constexpr uint32_t kPositionTopRight = 4;
constexpr uint32_t kPositionBottomLeft = 8;
constexpr uint32_t kPositionBottomCentre = 16;
constexpr uint32_t kPositionBottomRight = 32;

// The stamp's text box margins and the circle's extra room.
constexpr int kStampBoxExtraWidth = 2;
constexpr int kStampBoxExtraHeight = 10;
// The text origin inside its box: with the extras above, one pixel of margin left and right and
// five above and below.
constexpr int kStampTextX = 1;
constexpr int kStampTextY = 5;
// The circled stamp's square side is the longer box side plus this.
constexpr int kCircleRoom = 12;
// Copy protection: density steps and the line pitch's units a pixel.
constexpr int kCopyProtectLevels = 5;
// kItemCopyProtectLinePitch divided by this gives the pixel gap between pattern rows, e.g. 700
// gives 10.
constexpr int kLinePitchPerPixel = 70;
// Half a turn in escapement units (tenths of a degree), used to turn reversed pattern rows upside
// down.
constexpr int kHalfTurn = 1800;

constexpr int kPointsPerInch = 72;
constexpr LONG kBoldWeight = 700;
constexpr COLORREF kBlack = 0x000000;
// Brush raster operations: the pattern ANDed into the destination, and
// ORed into it.
constexpr DWORD kPatternAnd = 0xA000C9;
constexpr DWORD kPatternOr = 0xFA0089;
// One table entry per whole degree; TurnPoint reduces any angle into 0-359.
constexpr int kTableDegrees = 360;
constexpr double kPi = 3.14159265358979323846;

struct RotationTables {
  int16_t sine[kTableDegrees];
  int16_t cosine[kTableDegrees];
};

// Computed once, on first use (the initialisation is thread-safe).
const RotationTables& Tables() {
  static const RotationTables tables = [] {
    RotationTables t = {};
    for (int d = 0; d < kTableDegrees; ++d) {
      double radians = d * kPi / 180.0;
      // Entries are hundredths, rounded: sine[30] is 50 and cosine[90] is 0; TurnPoint divides by
      // 100 again.
      t.sine[d] = static_cast<int16_t>(std::lround(100.0 * std::sin(radians)));
      t.cosine[d] = static_cast<int16_t>(std::lround(100.0 * std::cos(radians)));
    }
    return t;
  }();
  return tables;
}

// ---- Reading the settings.

int32_t Value(SettingsContext* context, uint16_t id) { return static_cast<int32_t>(GetItemValue(context, id)); }
int32_t Option(SettingsContext* context, uint16_t id) { return static_cast<int32_t>(GetOptionById(context, id)); }

// The item's text into `buffer` of kTextBufferChars; empty when the item
// is none, no text or larger than the buffer.
void ReadText(SettingsContext* context, uint16_t id, WCHAR* buffer) {
  // Cleared first so every early return leaves an empty, terminated string; `buffer` must hold
  // kTextBufferChars characters.
  buffer[0] = 0;
  SettingItem* row = nullptr;
  GetItemValue(context, id, &row);
  // A row whose low 16 bits of typeWord reach the buffer size is refused before GetItemString can
  // write into the buffer.
  if (row == nullptr || (row->typeWord & 0xFFFF) >= kTextBufferChars) return;
  if (GetItemString(context, row, buffer) == nullptr) buffer[0] = 0;
  // Forces the last character to end the string, whatever GetItemString wrote.
  buffer[kTextBufferChars - 1] = 0;
}

// Counts up to the first zero; ReadText always leaves one inside the buffer.
int TextLength(const WCHAR* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// The paper's short side in dots and the resolution, and whether a size
// can be scaled by them at all (neither, nor their quotient, is 0).
struct Scale {
  int64_t shortSide;
  int64_t resolution;
  bool usable;
};
Scale ReadScale(SettingsContext* context) {
  Scale scale = {};
  // The smaller of width and length, so portrait and landscape of one paper size scale alike.
  scale.shortSide = std::min<int64_t>(Value(context, kItemDstPaperWidthDot), Value(context, kItemDstPaperLengthDot));
  scale.resolution = Value(context, kItemDstResolutionW);
  // The quotient is the short side in whole inches: 4800 dots at 600 give 8. Under one inch it is
  // 0, which marks the scale unusable and keeps it out of the divisions in ScaledFontHeight and
  // PaintStampPicture.
  scale.usable = scale.shortSide > 0 && scale.resolution > 0 && scale.shortSide / scale.resolution > 0;
  return scale;
}

// The font height of `points` in the sample; 0 when it cannot be scaled.
int ScaledFontHeight(const Scale& scale, int points, bool turned) {
  if (!scale.usable) return 0;
  // The point size is taken as a share of the paper's short side: with 8 inches, 72 points gives
  // kSampleShortSide / 8, one eighth of the sample's short side, as one inch is of the paper's.
  int64_t height = MulDiv(points, kSampleShortSide, kPointsPerInch) / (scale.shortSide / scale.resolution);
  // Turned text is kept at 3 pixels or more and upright text at 2 or more, so only an unusable
  // scale returns 0.
  if (turned && height <= 2) return 3;
  if (height <= 1) return 2;
  return static_cast<int>(std::min<int64_t>(height, 0x7FFF));
}

// ---- The sample bitmap.

struct Frame {
  // The page picture's DC, taken from the picture state and not freed here.
  HDC composition = nullptr;
  HDC dc = nullptr;  // the sample
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  // The black drawing of an inexact colour, white elsewhere.
  HDC mask = nullptr;
  HBITMAP maskBitmap = nullptr;
  HGDIOBJ maskPrevious = nullptr;
  int width = 0;
  int height = 0;
  // The sample's top-left on the page picture, used both to copy the page under it and to put it
  // back.
  POINT place = {};
  // The true colour that ApplyColour lays into the sample when the figures were drawn on the mask.
  COLORREF colour = 0;
};

// The previous bitmap is selected back before the bitmap is deleted, since GDI does not delete a
// bitmap still selected into a DC. All three fields end null, so a second call does nothing.
void FreeDc(HDC& dc, HBITMAP& bitmap, HGDIOBJ& previous) {
  if (dc != nullptr && previous != nullptr) SelectObject(dc, previous);
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (dc != nullptr) DeleteDC(dc);
  dc = nullptr;
  bitmap = nullptr;
  previous = nullptr;
}

// The bitmap is made compatible with the composition DC, not the new memory DC, so it gets the
// page picture's colour format.
bool MakeDc(HDC composition, int width, int height, HDC* dc, HBITMAP* bitmap, HGDIOBJ* previous) {
  *dc = CreateCompatibleDC(composition);
  if (*dc == nullptr) return false;
  *bitmap = CreateCompatibleBitmap(composition, width, height);
  *previous = *bitmap != nullptr ? SelectObject(*dc, *bitmap) : nullptr;
  if (*previous == nullptr) {
    FreeDc(*dc, *bitmap, *previous);
    return false;
  }
  return true;
}

// The sample of width - 2 by height - 2 pixels at its place on the page
// picture (centred on the rectangle, moved up and left as `dx`, `dy` say).
bool OpenFrame(SettingsContext* context, int width, int height, const RECT* rect, int dx, int dyUpright,
               int dyLandscape, Frame* frame) {
  // Nothing can be drawn unless the page picture is open and the target rectangle is given.
  const PictureUiState& pictures = context->work->pictures;
  if (pictures.compositionOpen == 0 || pictures.compositionDc == nullptr || rect == nullptr) return false;
  frame->composition = pictures.compositionDc;
  // The sample is two pixels smaller than the control's size in each direction.
  frame->width = width - 2;
  frame->height = height - 2;
  if (frame->width <= 0 || frame->height <= 0) return false;
  if (!MakeDc(frame->composition, frame->width, frame->height, &frame->dc, &frame->bitmap, &frame->previous)) {
    return false;
  }
  int cx = (rect->left + rect->right) / 2;
  int cy = (rect->top + rect->bottom) / 2;
  // A sample narrower than it is tall takes dyUpright, any other takes dyLandscape.
  int dy = frame->width < frame->height ? dyUpright : dyLandscape;
  // For a 100 x 80 control on rect (0, 0, 200, 160) with dx 1 and dyLandscape 3: the sample is 98
  // x 78 and sits at (100 - 49 - 1, 80 - 39 - 3) = (50, 38).
  frame->place = {cx - frame->width / 2 - dx, cy - frame->height / 2 - dy};
  return true;
}

void FillBackground(const Frame& frame, bool copyPage) {
  if (copyPage) {
    // The sample starts as the part of the page it will cover, so what is drawn on it replaces the
    // page only where figures fall.
    BitBlt(frame.dc, 0, 0, frame.width, frame.height, frame.composition, frame.place.x, frame.place.y, SRCCOPY);
  } else {
    PatBlt(frame.dc, 0, 0, frame.width, frame.height, WHITENESS);
  }
}

void FillColour(HDC dc, int width, int height, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) return;
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
}

// The DC the sample's figures are drawn into and their colour: the sample
// itself in the colour when the display shows it exactly, else the white
// mask in black, coloured afterwards by ApplyColour.
HDC DrawingDc(Frame* frame, COLORREF colour, COLORREF* drawColour) {
  frame->colour = colour;
  *drawColour = colour;
  // When the display can show the colour exactly, figures are drawn straight into the sample and
  // no mask is made.
  if (GetNearestColor(frame->dc, colour) == colour) return frame->dc;
  if (!MakeDc(frame->composition, frame->width, frame->height, &frame->mask, &frame->maskBitmap,
              &frame->maskPrevious)) {
    // Without a mask the figures go into the sample in the colour as given, and ApplyColour later
    // does nothing.
    return frame->dc;
  }
  // The mask starts all white; only the black figures drawn into it are later coloured.
  PatBlt(frame->mask, 0, 0, frame->width, frame->height, WHITENESS);
  *drawColour = kBlack;
  return frame->mask;
}

// Puts the mask's black pixels into the sample in the true colour through
// a brush: opaque drawing replaces them, transparent drawing ANDs the
// coloured mask in.
void ApplyColour(Frame* frame, bool opaque) {
  if (frame->mask == nullptr) return;
  int w = frame->width;
  int h = frame->height;
  HBRUSH brush = CreateSolidBrush(frame->colour);
  HGDIOBJ oldBrush = brush != nullptr ? SelectObject(frame->mask, brush) : nullptr;
  if (opaque) {
    // ANDing the mask blacks out the sample where figures were drawn and leaves it as it was under
    // the white.
    BitBlt(frame->dc, 0, 0, w, h, frame->mask, 0, 0, SRCAND);
    if (oldBrush != nullptr) {
      // Inverted, the figures are white and the rest black; ANDing the brush then turns the
      // figures into the true colour while the rest stays black.
      PatBlt(frame->mask, 0, 0, w, h, DSTINVERT);
      PatBlt(frame->mask, 0, 0, w, h, kPatternAnd);
      // ORing that in fills the black holes with the true colour and leaves other pixels
      // unchanged. Without a brush the figures stay black.
      BitBlt(frame->dc, 0, 0, w, h, frame->mask, 0, 0, SRCPAINT);
    }
  } else {
    // ORing the brush turns black figures into the colour and keeps white white; the AND then
    // tints whatever is under the figures.
    if (oldBrush != nullptr) PatBlt(frame->mask, 0, 0, w, h, kPatternOr);
    BitBlt(frame->dc, 0, 0, w, h, frame->mask, 0, 0, SRCAND);
  }
  if (oldBrush != nullptr) SelectObject(frame->mask, oldBrush);
  if (brush != nullptr) DeleteObject(brush);
  // The mask is freed here, so CloseFrame's later FreeDc of it finds null fields and does nothing.
  FreeDc(frame->mask, frame->maskBitmap, frame->maskPrevious);
}

// Copies the sample to its place and frees it.
void CloseFrame(Frame* frame, DWORD rop) {
  FreeDc(frame->mask, frame->maskBitmap, frame->maskPrevious);
  // SRCCOPY replaces the page under the sample; SRCAND lets a white sample leave the page
  // untouched and darkens it only where figures were drawn.
  BitBlt(frame->composition, frame->place.x, frame->place.y, frame->width, frame->height, frame->dc, 0, 0, rop);
  FreeDc(frame->dc, frame->bitmap, frame->previous);
}

// ---- Fonts and text boxes.

// The picture control's parent window font with the sample's face, height,
// escapement and style; null when it cannot be made.
HFONT MakeSampleFont(const ControlRecord* control, const WCHAR* face, int height, int escapement, uint32_t style,
                     LOGFONTW* made) {
  LOGFONTW font = {};
  HWND parent = control->window != nullptr ? GetParent(control->window) : nullptr;
  // Starting from the dialog's font means a null face or a 0 height keeps the dialog font's face
  // or height.
  auto parentFont = reinterpret_cast<HGDIOBJ>(parent != nullptr ? SendMessageW(parent, WM_GETFONT, 0, 0) : 0);
  if (parentFont != nullptr) GetObjectW(parentFont, sizeof font, &font);
  // A default character set and no pitch or family let the font mapper choose by face name alone.
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfPitchAndFamily = 0;
  if (face != nullptr) {
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    // The face name is cleared and copied to at most LF_FACESIZE - 1 characters, so it always
    // stays terminated.
    for (int i = 0; i < LF_FACESIZE - 1 && face[i] != 0; ++i) font.lfFaceName[i] = face[i];
  }
  if (height != 0) font.lfHeight = height;
  font.lfEscapement = escapement;
  if (style == kStyleBold || style == kStyleBoldItalic) font.lfWeight = kBoldWeight;
  if (style == kStyleItalic || style == kStyleBoldItalic) font.lfItalic = 1;
  if (made != nullptr) *made = font;
  return CreateFontIndirectW(&font);
}

// The text's extent in the DC's font, its width widened to the glyphs'
// overhangs; {0, 0} when the extent is empty.
SIZE MeasureSampleText(HDC dc, const WCHAR* text, int length) {
  SIZE size = {};
  // An empty string, a failed measurement or an empty extent gives {0, 0}, which callers take as
  // nothing to draw.
  if (length <= 0 || !GetTextExtentPoint32W(dc, text, length, &size) || size.cx <= 0 || size.cy <= 0) return {0, 0};
  int64_t sum = 0;
  ABC first = {};
  ABC last = {};
  for (int i = 0; i < length; ++i) {
    ABC abc = {};
    GetCharABCWidthsW(dc, text[i], text[i], &abc);
    // A + B + C is each character's advance, so the sum is the advance width of the run.
    sum += int64_t{abc.abcA} + abc.abcB + abc.abcC;
    if (i == 0) first = abc;
    last = abc;
  }
  // A negative A of the first glyph or C of the last hangs outside the advances: a sum of 50 with
  // first A of -3 and last C of -2 becomes 55.
  if (first.abcA < 0) sum += -int64_t{first.abcA};
  if (length >= 2 && last.abcC < 0) sum += -int64_t{last.abcC};
  // The extent is only ever widened, never narrowed, and the sum is capped to fit a LONG.
  size.cx = static_cast<LONG>(std::max<int64_t>(size.cx, std::min<int64_t>(sum, 0x7FFFFFFF)));
  return size;
}

// A text box turned by a table angle: its four corners, the text origin
// and the size of the block it covers, with the block's top-left at (0, 0).
struct TurnedBox {
  POINT corners[4];
  POINT origin;
  int width;
  int height;
};

TurnedBox TurnBox(int cx, int cy, POINT origin, int angle) {
  TurnedBox box = {};
  // Corners run top-left, bottom-left, bottom-right, top-right; DrawStampCopy joins them in this
  // order for the box effect.
  const POINT plain[4] = {{0, 0}, {0, cy}, {cx, cy}, {cx, 0}};
  LONG minX = 0x7FFFFFFF;
  LONG minY = 0x7FFFFFFF;
  for (int i = 0; i < 4; ++i) {
    box.corners[i] = TurnPoint(plain[i], angle);
    minX = std::min(minX, box.corners[i].x);
    minY = std::min(minY, box.corners[i].y);
  }
  box.origin = TurnPoint(origin, angle);
  // Everything is shifted so the smallest x and y become 0, making width and height the turned
  // block's bounding size.
  box.origin = {box.origin.x - minX, box.origin.y - minY};
  for (POINT& p : box.corners) {
    p = {p.x - minX, p.y - minY};
    // For a 100 x 20 box at angle 90 the corners turn to (0, 0), (-20, 0), (-20, 100), (0, 100);
    // shifted by 20 in x the block is 20 wide and 100 tall.
    box.width = std::max<int>(box.width, p.x);
    box.height = std::max<int>(box.height, p.y);
  }
  return box;
}

// The circled stamp's box: an S x S square whatever the angle, the text
// box turned about its centre.
TurnedBox TurnCircleBox(int cx, int cy, int angle) {
  TurnedBox box = {};
  // A 60 x 30 text box gives a 72-pixel square with the box at (6, 21) inside it.
  int side = std::max(cx, cy) + kCircleRoom;
  POINT centre = {side / 2, side / 2};
  int x0 = side / 2 - cx / 2;
  int y0 = side / 2 - cy / 2;
  const POINT plain[4] = {{x0, y0}, {x0, y0 + cy}, {x0 + cx, y0 + cy}, {x0 + cx, y0}};
  auto about = [&](POINT p) {
    POINT turned = TurnPoint({p.x - centre.x, p.y - centre.y}, angle);
    return POINT{turned.x + centre.x, turned.y + centre.y};
  };
  for (int i = 0; i < 4; ++i) box.corners[i] = about(plain[i]);
  // Only the origin, width and height are used when the circle is drawn; the turned corners are
  // drawn for the box effect only.
  box.origin = about({x0 + kStampTextX, y0 + kStampTextY});
  box.width = side;
  box.height = side;
  return box;
}

void DrawText(HDC dc, const WCHAR* text, int length, int x, int y, bool outline) {
  if (outline) {
    // The glyphs become a path that is stroked with the selected pen, so outlined text is drawn
    // with the one-pixel pen from SetUpText and is not filled.
    BeginPath(dc);
    TextOutW(dc, x, y, text, length);
    EndPath(dc);
    StrokePath(dc);
  } else {
    TextOutW(dc, x, y, text, length);
  }
}

// One stamp copy with its block's top-left at (x, y).
void DrawStampCopy(HDC dc, const WCHAR* text, int length, const TurnedBox& box, uint32_t effect, int x, int y) {
  DrawText(dc, text, length, box.origin.x + x, box.origin.y + y, effect == kEffectOutline);
  if (effect == kEffectBox) {
    POINT line[5];
    for (int i = 0; i < 4; ++i) line[i] = {box.corners[i].x + x, box.corners[i].y + y};
    line[4] = line[0];
    Polyline(dc, line, 5);
  } else if (effect == kEffectCircle) {
    int midY = y + box.height / 2;
    // Start and end points are the same, so Arc draws the whole ellipse inscribed in the block.
    Arc(dc, x, y, x + box.width, y + box.height, x + box.width, midY, x + box.width, midY);
  }
}

// The text setup of a sample's drawing DC: colour, a one-pixel pen of it
// and a transparent background. Undone by the returned pen's release.
struct TextSetup {
  HDC dc = nullptr;
  HPEN pen = nullptr;
  HGDIOBJ oldPen = nullptr;
  HGDIOBJ oldBrush = nullptr;
};
TextSetup SetUpText(HDC dc, COLORREF colour) {
  TextSetup setup;
  setup.dc = dc;
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  setup.pen = CreatePen(PS_SOLID, 1, colour);
  // If the pen cannot be made, the DC's current pen draws the box or circle.
  if (setup.pen != nullptr) setup.oldPen = SelectObject(dc, setup.pen);
  // Box and circle are outlines only.
  setup.oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  return setup;
}
void ReleaseText(TextSetup& setup) {
  if (setup.oldBrush != nullptr) SelectObject(setup.dc, setup.oldBrush);
  if (setup.oldPen != nullptr) SelectObject(setup.dc, setup.oldPen);
  if (setup.pen != nullptr) DeleteObject(setup.pen);
  // Reset so a second release does nothing; text colour and background mode are left as SetUpText
  // set them.
  setup = TextSetup();
}

// ---- The stamp.

// The stamp block's item id of an entry (1-14); 0 when none.
uint16_t StampItem(const uint8_t* block, int entry) {
  if (entry < 1 || entry > kStampEntries) return 0;
  uint16_t id = 0;
  // Entry n is the 16-bit word at byte 2n (kStampAngle reads bytes 14 and 15); memcpy reads it
  // whatever the block's alignment.
  std::memcpy(&id, block + 2 * entry, sizeof id);
  return id;
}

void PaintStampText(SettingsContext* context, const ControlRecord* control, const uint8_t* block, Frame* frame,
                    bool opaque) {
  WCHAR text[kTextBufferChars];
  ReadText(context, StampItem(block, kStampText), text);
  int length = TextLength(text);
  uint16_t faceItem = StampItem(block, kStampFontName);
  WCHAR face[kTextBufferChars] = {};
  // Without a face item the face stays empty and null is passed, so the dialog font's face is
  // kept.
  if (faceItem != 0) ReadText(context, faceItem, face);
  uint16_t angleItem = StampItem(block, kStampAngle);
  // The angle option is taken in degrees and turned into tenths, the escapement's unit: 45 becomes
  // 450.
  int escapement = angleItem != 0 ? 10 * Option(context, angleItem) : 0;
  uint16_t sizeItem = StampItem(block, kStampSize);
  int height = 0;
  if (sizeItem != 0) {
    // Without a size item the height stays 0 and the dialog font's height is used.
    height = ScaledFontHeight(ReadScale(context), Option(context, sizeItem), escapement != 0);
    // A size that cannot be scaled to this paper draws nothing.
    if (height == 0) return;
  }
  uint16_t styleItem = StampItem(block, kStampFontStyle);
  uint32_t style = styleItem != 0 ? static_cast<uint32_t>(Value(context, styleItem)) : 0;
  uint32_t effect = static_cast<uint32_t>(Value(context, StampItem(block, kStampEffect)));
  int density = Option(context, StampItem(block, kStampDensity));
  // The density is a percentage: red at density 40 gives level MulDiv(255, 60, 100) = 153, so
  // 0x9999FF; density 0 gives white in any colour.
  COLORREF colour = SampleColour(static_cast<uint32_t>(Value(context, StampItem(block, kStampColour))),
                                 MulDiv(255, 100 - density, 100));

  COLORREF drawColour = colour;
  // From here the mask, if one was made, must be coloured by ApplyColour, which the end of this
  // function always calls.
  HDC dc = DrawingDc(frame, colour, &drawColour);
  TextSetup setup = SetUpText(dc, drawColour);
  HFONT font = MakeSampleFont(control, faceItem != 0 ? face : nullptr, height, escapement, style, nullptr);
  HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  SIZE size = MeasureSampleText(dc, text, length);
  if (size.cx > 0 && size.cy > 0) {
    int cx = size.cx + kStampBoxExtraWidth;
    int cy = size.cy + kStampBoxExtraHeight;
    // Converts the counter-clockwise escapement into the table's angle, so the box turns with the
    // text.
    int angle = TableAngleOf(escapement);
    TurnedBox box = effect == kEffectCircle ? TurnCircleBox(cx, cy, angle)
                                            : TurnBox(cx, cy, {kStampTextX, kStampTextY}, angle);
    if (static_cast<uint32_t>(Value(context, StampItem(block, kStampTiling))) == kTilingOn) {
      // Copies start at the top-left and step by the block's size plus one pixel; those crossing
      // the right or bottom edge are clipped by the bitmap.
      for (int y = 0; y < frame->height; y += box.height + 1) {
        for (int x = 0; x < frame->width; x += box.width + 1) DrawStampCopy(dc, text, length, box, effect, x, y);
      }
    } else {
      POINT at = SamplePosition(static_cast<uint32_t>(Value(context, StampItem(block, kStampPosition))),
                                frame->width, frame->height, box.width, box.height);
      DrawStampCopy(dc, text, length, box, effect, at.x, at.y);
    }
  }
  // The font is deselected and deleted, and the pen and brush restored, before ApplyColour frees
  // the mask they were selected into.
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  if (font != nullptr) DeleteObject(font);
  ReleaseText(setup);
  ApplyColour(frame, opaque);
}

void PaintStampPicture(SettingsContext* context, const uint8_t* block, Frame* frame) {
  uint16_t pictureItem = StampItem(block, kStampPicture);
  if (pictureItem == 0) return;
  Scale scale = ReadScale(context);
  // An unusable scale would make the size formula below divide by zero.
  if (!scale.usable) return;
  WCHAR path[kTextBufferChars];
  ReadText(context, pictureItem, path);
  int32_t iw = 0;
  int32_t ih = 0;
  // An empty path loads nothing and draws nothing; the background already filled stays.
  HBITMAP bitmap = path[0] != 0 ? LoadBmpFile(path, &iw, &ih) : nullptr;
  if (bitmap == nullptr) return;
  int64_t percent = Option(context, StampItem(block, kStampPictureSize));
  auto scaled = [&](int64_t pixels) {
    // Percent, then whole hundreds of dots per inch, then the short side's share: 200 pixels at
    // 50%, resolution 600 and a 4800-dot short side give 600 * kSampleShortSide / 4800. The result
    // is clamped to 1-32767.
    int64_t size = pixels * percent / 100 * (scale.resolution / 100) * kSampleShortSide / scale.shortSide;
    return static_cast<int>(std::clamp<int64_t>(size, 1, 0x7FFF));
  };
  int w = scaled(iw);
  int h = scaled(ih);
  HDC pictureDc = CreateCompatibleDC(frame->composition);
  HGDIOBJ oldPicture = pictureDc != nullptr ? SelectObject(pictureDc, bitmap) : nullptr;
  if (oldPicture != nullptr) {
    if (static_cast<uint32_t>(Value(context, StampItem(block, kStampTiling))) == kTilingOn) {
      // Stretched once, then laid edge to edge.
      HDC tile = nullptr;
      HBITMAP tileBitmap = nullptr;
      HGDIOBJ oldTile = nullptr;
      // If the tile cannot be made, nothing is drawn for a tiled picture.
      if (MakeDc(frame->composition, w, h, &tile, &tileBitmap, &oldTile)) {
        StretchBlt(tile, 0, 0, w, h, pictureDc, 0, 0, iw, ih, SRCCOPY);
        // Tiles are laid with no gap from the top-left; the last column and row are clipped by the
        // sample.
        for (int y = 0; y < frame->height; y += h) {
          for (int x = 0; x < frame->width; x += w) BitBlt(frame->dc, x, y, w, h, tile, 0, 0, SRCCOPY);
        }
        FreeDc(tile, tileBitmap, oldTile);
      }
    } else {
      POINT at = SamplePosition(static_cast<uint32_t>(Value(context, StampItem(block, kStampPosition))),
                                frame->width, frame->height, w, h);
      // The picture is stretched straight into the sample with SRCCOPY; no mask or colour is
      // applied to it.
      StretchBlt(frame->dc, at.x, at.y, w, h, pictureDc, 0, 0, iw, ih, SRCCOPY);
    }
    SelectObject(pictureDc, oldPicture);
  }
  if (pictureDc != nullptr) DeleteDC(pictureDc);
  // The picture DC is deleted with the bitmap already selected back out, so the bitmap can be
  // deleted.
  DeleteObject(bitmap);
}

// ---- Copy protection.

// The pattern's text font and its turned box.
struct PatternText {
  // Created by MakePatternText and deleted by the caller of PaintPatternText's pair.
  HFONT font = nullptr;
  TurnedBox box = {};
  // True only when the font was made and the text has a non-empty extent.
  bool drawable = false;
};

PatternText MakePatternText(HDC dc, const ControlRecord* control, const WCHAR* text, int length, const WCHAR* face,
                            int height, int escapement, uint32_t style) {
  PatternText pattern;
  pattern.font = MakeSampleFont(control, face, height, escapement, style, nullptr);
  if (pattern.font == nullptr) return pattern;
  // The text is measured in its own font, then the DC's font is selected back so the DC is left as
  // it was.
  HGDIOBJ old = SelectObject(dc, pattern.font);
  SIZE size = MeasureSampleText(dc, text, length);
  if (old != nullptr) SelectObject(dc, old);
  if (size.cx <= 0 || size.cy <= 0) return pattern;
  // The text origin is the box's top-left, so after turning the origin says where to start the
  // text inside the block.
  pattern.box = TurnBox(size.cx, size.cy, {0, 0}, TableAngleOf(escapement));
  pattern.drawable = true;
  return pattern;
}

void DrawPatternCopy(HDC dc, const PatternText& pattern, const WCHAR* text, int length, int x, int y,
                     bool outline) {
  // Each copy selects its own font, so upright and reversed rows can use different fonts on one
  // DC.
  HGDIOBJ old = SelectObject(dc, pattern.font);
  DrawText(dc, text, length, x, y, outline);
  if (old != nullptr) SelectObject(dc, old);
}

void PaintPatternText(SettingsContext* context, const ControlRecord* control, HDC dc, const Frame& frame) {
  WCHAR text[kTextBufferChars];
  WCHAR face[kTextBufferChars];
  ReadText(context, kItemCopyProtectChar, text);
  ReadText(context, kItemCopyProtectFontName, face);
  int length = TextLength(text);
  int escapement = 10 * Option(context, kItemCopyProtectAngle);
  int height = ScaledFontHeight(ReadScale(context), Option(context, kItemCopyProtectFontPoint), escapement != 0);
  // An unusable scale or empty text draws no pattern; the colour fill done by the caller stays.
  if (height == 0 || length == 0) return;
  auto style = static_cast<uint32_t>(Value(context, kItemCopyProtectFontStyle));
  bool outline = Value(context, kItemCopyProtectOutline) != 0;
  PatternText upright = MakePatternText(dc, control, text, length, face, height, escapement, style);
  PatternText reversed;
  // Reversed rows are used only for exactly 1.
  bool reverse = Value(context, kItemCopyProtectReverse) == 1;
  if (reverse) {
    // Adds or takes half a turn, keeping the escapement in 0-3599: 300 becomes 2100 and 2500
    // becomes 700, so the reversed text is upside down.
    int turned = escapement < kHalfTurn ? escapement + kHalfTurn : escapement - kHalfTurn;
    reversed = MakePatternText(dc, control, text, length, face, height, turned, style);
  }
  if (upright.drawable) {
    const TurnedBox& box = upright.box;
    if (Value(context, kItemCopyProtectRepeat) == 1) {
      int gap = Value(context, kItemCopyProtectLinePitch) / kLinePitchPerPixel;
      int row = 1;
      // Rows step by the block height plus the line-pitch gap, at least one pixel; the row counter
      // starts at 1 so the second, fourth and later rows are the even ones.
      for (int top = 0; top < frame.height; top += std::max(1, box.height + gap), ++row) {
        if (reverse && reversed.drawable && row % 2 == 0) {
          // Laid from the right edge leftwards, each box ending at x.
          for (int x = frame.width; x > 0; x -= reversed.box.width + 1) {
            // Each reversed row starts at the right edge and steps left by the reversed block's
            // width plus one pixel, stopping once x reaches 0.
            DrawPatternCopy(dc, reversed, text, length, x - box.origin.x, top + reversed.box.origin.y, outline);
          }
        } else {
          for (int x = 0; x < frame.width; x += box.width + 1) {
            DrawPatternCopy(dc, upright, text, length, x + box.origin.x, top + box.origin.y, outline);
          }
        }
      }
    } else {
      // With repeat off a single upright copy is placed by the position code.
      POINT at = SamplePosition(static_cast<uint32_t>(Value(context, kItemCopyProtectPosi)), frame.width,
                                frame.height, box.width, box.height);
      DrawPatternCopy(dc, upright, text, length, at.x + box.origin.x, at.y + box.origin.y, outline);
    }
  }
  // Both fonts are deleted here; the DC's font was restored after each copy, so neither is still
  // selected.
  if (upright.font != nullptr) DeleteObject(upright.font);
  if (reversed.font != nullptr) DeleteObject(reversed.font);
}

}  // namespace

POINT TurnPoint(POINT point, int angle) {
  const RotationTables& t = Tables();
  // Reduces any angle, negative included, into 0-359: -30 becomes 330.
  int a = ((angle % kTableDegrees) + kTableDegrees) % kTableDegrees;
  int64_t x = point.x;
  int64_t y = point.y;
  // With y growing downwards a positive table angle turns clockwise on screen; (100, 0) at 90
  // gives (0, 100). The division truncates towards zero.
  return {static_cast<LONG>((t.cosine[a] * x - t.sine[a] * y) / 100),
          static_cast<LONG>((t.sine[a] * x + t.cosine[a] * y) / 100)};
}

// Escapement in tenths, counter-clockwise, becomes a table angle turning the same way on screen:
// 450 gives 315, 0 gives 0 and -900 gives 90.
int TableAngleOf(int escapement) { return ((kTableDegrees - escapement / 10) % kTableDegrees + kTableDegrees) % kTableDegrees; }

COLORREF SampleColour(uint32_t code, int level) {
  // `level` is the lightness of the channels the colour code does not name; an unknown code gives
  // grey at that level.
  uint32_t r = static_cast<uint32_t>(std::clamp(level, 0, 255));
  uint32_t g = r;
  uint32_t b = r;
  switch (code) {
    case kColourRed: r = 255; break;
    case kColourGreen: g = 255; break;
    case kColourBlue: b = 255; break;
    case kColourCyan: g = b = 255; break;
    case kColourMagenta: r = b = 255; break;
    case kColourYellow: r = g = 255; break;
    default: break;
  }
  // COLORREF keeps red in the low byte, then green, then blue.
  return r | g << 8 | b << 16;
}

// Returns the block's top-left inside the sample; a block larger than the sample gets negative
// coordinates and is clipped.
POINT SamplePosition(uint32_t code, int sampleWidth, int sampleHeight, int width, int height) {
  switch (code) {
    case kPositionCentre: return {sampleWidth / 2 - width / 2, sampleHeight / 2 - height / 2};
    case kPositionTopCentre: return {sampleWidth / 2 - width / 2, 0};
    case kPositionTopRight: return {sampleWidth - width, 0};
    case kPositionBottomLeft: return {0, sampleHeight - height};
    case kPositionBottomCentre: return {sampleWidth / 2 - width / 2, sampleHeight - height};
    case kPositionBottomRight: return {sampleWidth - width, sampleHeight - height};
    default: return {0, 0};
  }
}

int DrawStampSample(SettingsContext* context, const ControlRecord* control, int width, int height, HDC /*target*/,
                    const RECT* rect) {
  // Returns 0 and draws nothing for missing inputs, a missing stamp block, the watermark switched
  // off, or a frame that cannot be opened.
  if (context == nullptr || context->work == nullptr || control == nullptr) return 0;
  const auto* block = static_cast<const uint8_t*>(GetItemExtraBlock(control, kExtraBlockStampSample));
  if (block == nullptr || Value(context, kItemFuncSelectWaterMark) == 0) return 0;
  Frame frame;
  // The sample sits one pixel left and two (three on landscape pages) up
  // of the centre.
  if (!OpenFrame(context, width, height, rect, 1, 2, 3, &frame)) return 0;
  // The opaque option chooses all three: the page copied in as background, colour laid over the
  // figures, and the sample copied back with SRCCOPY rather than ANDed.
  bool opaque = Option(context, StampItem(block, kStampOpaque)) != 0;
  FillBackground(frame, opaque);
  auto kind = static_cast<uint32_t>(Value(context, kItemWmKind));
  if (kind == kStampKindText) {
    PaintStampText(context, control, block, &frame, opaque);
  } else if (kind == kStampKindPicture) {
    PaintStampPicture(context, block, &frame);
  }
  CloseFrame(&frame, opaque ? SRCCOPY : SRCAND);
  // Returns 1 once the frame is closed, also when the kind is neither text nor picture and only
  // the background was put back.
  return 1;
}

int DrawCopyProtectSample(SettingsContext* context, const ControlRecord* control, int width, int height,
                          HDC /*target*/, const RECT* rect) {
  if (context == nullptr || context->work == nullptr || control == nullptr) return 0;
  // Only the swatch and pattern controls are drawn by this function.
  if (control->controlId != kControlCopyProtectSwatch && control->controlId != kControlCopyProtectPattern) return 0;
  if (Value(context, kItemCopyProtect) == 0) return 0;
  Frame frame;
  if (!OpenFrame(context, width, height, rect, 2, 2, 1, &frame)) return 0;
  // The copy-protect sample always starts from the page under it and is put back with SRCCOPY.
  FillBackground(frame, true);
  // The guard applies only to the pattern control with the copy guard item set.
  bool guard = control->controlId == kControlCopyProtectPattern && Value(context, kItemCopyProtectCopyGuard) != 0;
  // Under the guard the density is the item's default rather than the chosen option.
  int density = guard ? GetItemDefault(kItemCopyProtectDensity, context) : Option(context, kItemCopyProtectDensity);
  COLORREF colour = SampleColour(static_cast<uint32_t>(Value(context, kItemCopyProtectColor)),
                                 MulDiv(255, kCopyProtectLevels - density, kCopyProtectLevels));
  // The swatch is always filled with the colour; the pattern only under the guard, with the text
  // drawn on top.
  if (control->controlId == kControlCopyProtectSwatch || guard) {
    FillColour(frame.dc, frame.width, frame.height, colour);
  }
  if (control->controlId == kControlCopyProtectPattern) {
    COLORREF drawColour = colour;
    HDC dc = DrawingDc(&frame, colour, &drawColour);
    TextSetup setup = SetUpText(dc, drawColour);
    PaintPatternText(context, control, dc, frame);
    ReleaseText(setup);
    // Opaque, so the pattern's figures take the true colour over what is beneath them.
    ApplyColour(&frame, true);
  }
  CloseFrame(&frame, SRCCOPY);
  return 1;
}
