// BMP file decoding and encoding through little-endian offset helpers.
#include "bmp_file.h"

#include <cstring>

namespace tplxprint {
namespace {

// The 14-byte file header is followed by the info header, so every info-header field is read at
// kFileHeaderSize plus its offset within that header: width at +4, height at +8, bits at +14,
// compression at +16 and colours used at +32.
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitFields = 3;
// Largest pixel count a script bitmap may have.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

// A file's bytes, read only within them.
struct FileBytes {
  // Neither operator[] nor the readers below check an offset; ParseBmp compares each offset with
  // Size() before it reads there.
  const uint8_t* data;
  size_t size;
  size_t Size() const { return size; }
  uint8_t operator[](size_t at) const { return data[at]; }
};

// memcpy reads at any alignment and takes the bytes in the host's order.
uint16_t U16(const FileBytes& b, size_t at) {
  uint16_t v;
  std::memcpy(&v, b.data + at, sizeof v);
  return v;
}
uint32_t U32(const FileBytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data + at, sizeof v);
  return v;
}
int32_t I32(const FileBytes& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data + at, sizeof v);
  return v;
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, sizeof v); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, sizeof v); }

// Stored rows are padded to whole 32-bit words. At 24 bits and width 3, (72 + 31) / 32 = 3 words,
// which is 12 bytes. At 1 bit and width 10, 41 / 32 = 1 word, which is 4 bytes.
size_t StoredRowSize(int bits, LONG width) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

}  // namespace

// Returns 0 for a bit count outside the six taken; ParseBmp and the script's InlineBitmap both
// test for that 0.
ULONG FormatOfBits(int64_t bits) {
  switch (bits) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

int FormatBits(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// Packed rows are rounded only to whole bytes, with no padding. At 4 bits and width 5 a row is (20
// + 7) / 8 = 3 bytes, while the file stores it in 4.
size_t PackedRowSize(ULONG format, LONG width) {
  int bits = FormatBits(format);
  return bits == 0 || width <= 0 ? 0 : (static_cast<size_t>(width) * bits + 7) / 8;
}

namespace {

// Reads the headers and palette of a BMP file into *out (all but its
// rows) and where its rows lie; false with *error saying what is wrong.
bool ParseBmp(const FileBytes& file, ScriptBitmap* out, size_t* rowsAt, size_t* stride, std::string* error) {
  // Both headers must fit before any field is read.
  if (file.Size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') {
    *error = "not a BMP file";
    return false;
  }
  uint32_t offBits = U32(file, 10);
  uint32_t infoSize = U32(file, kFileHeaderSize);
  // A header longer than 40 bytes is accepted if it fits in the file; the subtraction cannot wrap,
  // because both headers are already known to fit.
  if (infoSize < kInfoHeaderSize || infoSize > file.Size() - kFileHeaderSize) {
    *error = "BMP info header of " + std::to_string(infoSize) + " bytes";
    return false;
  }
  int32_t width = I32(file, kFileHeaderSize + 4);
  int32_t height = I32(file, kFileHeaderSize + 8);
  int bits = U16(file, kFileHeaderSize + 14);
  uint32_t compression = U32(file, kFileHeaderSize + 16);
  uint32_t colorsUsed = U32(file, kFileHeaderSize + 32);
  ULONG format = FormatOfBits(bits);
  if (format == 0) {
    *error = "BMP of " + std::to_string(bits) + " bits a pixel";
    return false;
  }
  // INT32_MIN is refused along with zero sizes, so the height's magnitude always fits an int32.
  if (width <= 0 || height == 0 || height == INT32_MIN) {
    *error = "BMP of size " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  // A negative height marks top-down rows: -100 gives 100 rows with bottomUp false.
  int64_t rows = height < 0 ? -int64_t(height) : height;
  // Both factors are below 2^31, so their 64-bit product cannot wrap.
  if (uint64_t(width) * uint64_t(rows) > kMaxPixels) {
    *error = "BMP too large";
    return false;
  }
  size_t after = kFileHeaderSize + infoSize;
  if (compression == kCompressionBitFields && (bits == 16 || bits == 32)) {
    // The masks follow a 40-byte header; a longer header holds them itself.
    size_t masks = kFileHeaderSize + kInfoHeaderSize;
    // The three masks take 12 bytes starting at byte 54.
    if (masks + 12 > file.Size()) {
      *error = "BMP bit fields cut short";
      return false;
    }
    uint32_t r = U32(file, masks), g = U32(file, masks + 4), b = U32(file, masks + 8);
    bool standard = bits == 16 ? (r == 0x7C00 && g == 0x03E0 && b == 0x001F)
                               : (r == 0xFF0000 && g == 0x00FF00 && b == 0x0000FF);
    if (!standard) {
      *error = "BMP bit fields other than 5-5-5 or 8-8-8";
      return false;
    }
    // Only with the bare 40-byte header do the masks lie between the header and the palette, so
    // only then does `after` move past them.
    if (infoSize == kInfoHeaderSize) after += 12;
  } else if (compression != kCompressionRgb) {
    *error = "compressed BMP (compression " + std::to_string(compression) + ")";
    return false;
  }
  out->format = format;
  out->width = width;
  out->height = static_cast<LONG>(rows);
  out->bottomUp = height > 0;
  if (bits <= 8) {
    // A colorsUsed of 0 means a full palette: at 8 bits that is 256 entries, 1024 bytes starting
    // at `after`.
    uint32_t entries = colorsUsed != 0 ? colorsUsed : (1u << bits);
    if (entries > (1u << bits) || after + size_t(entries) * 4 > file.Size()) {
      *error = "BMP palette of " + std::to_string(entries) + " entries";
      return false;
    }
    // An entry is stored as blue, green, red, reserved; read as a little-endian word and masked,
    // it becomes 0x00RRGGBB.
    for (uint32_t i = 0; i < entries; ++i) out->palette.push_back(U32(file, after + 4 * i) & 0xFFFFFF);
  }
  size_t stored = StoredRowSize(bits, width);
  // offBits is tested first so that the subtraction cannot wrap; every stored row, padding
  // included, must lie inside the file.
  if (offBits > file.Size() || stored * uint64_t(rows) > file.Size() - offBits) {
    *error = "BMP pixels cut short";
    return false;
  }
  *rowsAt = offBits;
  *stride = stored;
  return true;
}

}  // namespace

// Works on a local bitmap, so *bitmap changes only on success. Each row is copied without its
// padding into `bits`, top row first.
bool DecodeBmp(const std::vector<uint8_t>& file, ScriptBitmap* bitmap, std::string* error) {
  ScriptBitmap out;
  size_t rowsAt = 0;
  size_t stride = 0;
  if (!ParseBmp(FileBytes{file.data(), file.size()}, &out, &rowsAt, &stride, error)) return false;
  size_t packed = PackedRowSize(out.format, out.width);
  size_t rows = static_cast<size_t>(out.height);
  out.bits.resize(packed * rows);
  for (size_t y = 0; y < rows; ++y) {
    // A bottom-up file stores the top row last: with 3 rows, y 0 reads file row 2.
    size_t fileRow = out.bottomUp ? rows - 1 - y : y;
    std::memcpy(out.bits.data() + packed * y, file.data() + rowsAt + stride * fileRow, packed);
  }
  out.name = bitmap->name;
  *bitmap = std::move(out);
  return true;
}

// ParseBmp reads the string before it is moved into the bitmap; rowsAt and stride are offsets, so
// they stay valid after the move.
bool DecodeBmpInPlace(std::string file, ScriptBitmap* bitmap, std::string* error) {
  ScriptBitmap out;
  const auto* data = reinterpret_cast<const uint8_t*>(file.data());
  if (!ParseBmp(FileBytes{data, file.size()}, &out, &out.rowsAt, &out.stride, error)) return false;
  out.file = std::move(file);
  out.name = bitmap->name;
  *bitmap = std::move(out);
  return true;
}


// A decoded bitmap holds packed rows, top first; an in-place one is read from its padded file rows
// in file order. y is not checked and must be 0 to height - 1.
const uint8_t* BitmapRow(const ScriptBitmap& bitmap, LONG y) {
  if (bitmap.file.empty()) return bitmap.bits.data() + PackedRowSize(bitmap.format, bitmap.width) * y;
  LONG fileRow = bitmap.bottomUp ? bitmap.height - 1 - y : y;
  return reinterpret_cast<const uint8_t*>(bitmap.file.data()) + bitmap.rowsAt + bitmap.stride * fileRow;
}

// The zero-filled buffer leaves compression at 0 and each row's padding at zero; each packed row
// is copied to the start of its padded file row.
std::vector<uint8_t> EncodeBmp(const ScriptBitmap& bitmap) {
  int bits = FormatBits(bitmap.format);
  size_t stored = StoredRowSize(bits, bitmap.width);
  size_t packed = PackedRowSize(bitmap.format, bitmap.width);
  size_t paletteBytes = bits <= 8 ? bitmap.palette.size() * 4 : 0;
  size_t offBits = kFileHeaderSize + kInfoHeaderSize + paletteBytes;
  std::vector<uint8_t> file(offBits + stored * bitmap.height, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, static_cast<uint32_t>(offBits));
  Put32(file, kFileHeaderSize, kInfoHeaderSize);
  Put32(file, kFileHeaderSize + 4, static_cast<uint32_t>(bitmap.width));
  // A top-down bitmap gets a negative height, which ParseBmp reads back as bottomUp false.
  Put32(file, kFileHeaderSize + 8, static_cast<uint32_t>(bitmap.bottomUp ? bitmap.height : -bitmap.height));
  Put16(file, kFileHeaderSize + 12, 1);
  Put16(file, kFileHeaderSize + 14, static_cast<uint16_t>(bits));
  Put32(file, kFileHeaderSize + 32, bits <= 8 ? static_cast<uint32_t>(bitmap.palette.size()) : 0);
  // Each palette entry is written as one 32-bit word, so 0x00RRGGBB lands in the file as blue,
  // green, red, 0.
  for (size_t i = 0; i * 4 < paletteBytes; ++i) Put32(file, kFileHeaderSize + kInfoHeaderSize + 4 * i, bitmap.palette[i]);
  for (LONG y = 0; y < bitmap.height; ++y) {
    LONG fileRow = bitmap.bottomUp ? bitmap.height - 1 - y : y;
    std::memcpy(file.data() + offBits + stored * fileRow, bitmap.bits.data() + packed * y, packed);
  }
  return file;
}

}  // namespace tplxprint
