// Settings block decoder. The block carries the first bytes of the driver's
// settings image: the public DEVMODEW (220 bytes), then the private part,
// whose first 148 bytes are its header.
#include "settings_block.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "field_text.h"
#include "le_bytes.h"

namespace tplxstream {

namespace {

// The private header runs from 220 to 368: 148 bytes.
constexpr size_t kPublicDevmodeSize = 220;
constexpr size_t kPrivateHeaderEnd = 368;
// The smallest block size the check below expects, whatever dmSize and dmDriverExtra say.
constexpr size_t kDevmodeSize = 1236;  // public part and private part together
// Both name fields are 32 UTF-16 units, 64 bytes: dmDeviceName at 0 to 63 and dmFormName at 102 to
// 165.
constexpr size_t kNameChars = 32;

enum class FieldType { kWide, kU16, kI16, kU32, kFlags32 };

struct DevmodeField {
  const char* name;
  size_t offset;
  FieldType type;
};

// The DEVMODEW fields in their order.
const DevmodeField kDevmodeFields[] = {
    {"dmDeviceName", 0, FieldType::kWide},       {"dmSpecVersion", 64, FieldType::kU16},
    {"dmDriverVersion", 66, FieldType::kU16},    {"dmSize", 68, FieldType::kU16},
    {"dmDriverExtra", 70, FieldType::kU16},      {"dmFields", 72, FieldType::kFlags32},
    {"dmOrientation", 76, FieldType::kI16},      {"dmPaperSize", 78, FieldType::kI16},
    {"dmPaperLength", 80, FieldType::kI16},      {"dmPaperWidth", 82, FieldType::kI16},
    {"dmScale", 84, FieldType::kI16},            {"dmCopies", 86, FieldType::kI16},
    {"dmDefaultSource", 88, FieldType::kI16},    {"dmPrintQuality", 90, FieldType::kI16},
    {"dmColor", 92, FieldType::kI16},            {"dmDuplex", 94, FieldType::kI16},
    {"dmYResolution", 96, FieldType::kI16},      {"dmTTOption", 98, FieldType::kI16},
    {"dmCollate", 100, FieldType::kI16},         {"dmFormName", 102, FieldType::kWide},
    {"dmLogPixels", 166, FieldType::kU16},       {"dmBitsPerPel", 168, FieldType::kU32},
    {"dmPelsWidth", 172, FieldType::kU32},       {"dmPelsHeight", 176, FieldType::kU32},
    {"dmDisplayFlags", 180, FieldType::kU32},    {"dmDisplayFrequency", 184, FieldType::kU32},
    {"dmICMMethod", 188, FieldType::kU32},       {"dmICMIntent", 192, FieldType::kU32},
    {"dmMediaType", 196, FieldType::kU32},       {"dmDitherType", 200, FieldType::kU32},
    {"dmReserved1", 204, FieldType::kU32},       {"dmReserved2", 208, FieldType::kU32},
    {"dmPanningWidth", 212, FieldType::kU32},    {"dmPanningHeight", 216, FieldType::kU32},
};

// The private header, at its offsets in the settings image.
constexpr size_t kSignatureOffset = 220;
// Offsets from 220 to 367 index the whole settings image, not the private part.
constexpr size_t kBatchMergerOffset = 224;
constexpr size_t kIniFileNameOffset = 228;
constexpr size_t kCdcVersionOffset = 244;
constexpr size_t kPjlVersionOffset = 260;
constexpr size_t kHeaderTextSize = 16;
constexpr size_t kZcomMarkOffset = 276;
constexpr size_t kZcomMarkSize = 8;
constexpr size_t kZcomVersionOffset = 284;
constexpr size_t kPrivateSignatureOffset = 349;
constexpr size_t kPrivateSizeOffset = 353;
constexpr size_t kPrivateVersionOffset = 357;
// The three 16-bit block starts at 361, 363 and 365 end exactly at kPrivateHeaderEnd.
constexpr size_t kBlockStartOffsets[] = {361, 363, 365};
// The signatures are compared by their 4 bytes only, without the terminating zero.
constexpr char kDriverSignature[] = "TPLX";
constexpr char kPrivateSignature[] = "priv";

// A fixed text field shown up to its first zero byte.
std::string FixedText(const uint8_t* p, size_t size) {
  // A field with no zero byte is shown at its full size.
  size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return QuoteBytes(p, n);
}

// kFlags32 values are shown as 8 hex digits; the other number types are shown in decimal.
void AddDevmodeField(Entry& e, const uint8_t* p, const DevmodeField& f) {
  switch (f.type) {
    case FieldType::kWide: AddField(e, f.name, QuoteUtf16(p + f.offset, kNameChars)); break;
    case FieldType::kU16: AddField(e, f.name, Dec(GetU16(p, f.offset))); break;
    case FieldType::kI16: AddField(e, f.name, Dec(GetI16(p, f.offset))); break;
    case FieldType::kU32: AddField(e, f.name, Dec(GetU32(p, f.offset))); break;
    case FieldType::kFlags32: AddField(e, f.name, Hex(GetU32(p, f.offset), 8)); break;
  }
}

}  // namespace

// With fewer than 220 bytes, only a devmode entry with a warning is added, and no private-header
// entry.
void DecodeSettingsBlock(const uint8_t* p, size_t n, uint64_t offset, std::vector<Entry>& out) {
  Entry devmode;
  devmode.kind = EntryKind::kDevmode;
  devmode.offset = offset;
  if (n < kPublicDevmodeSize) {
    AddIssue(devmode, Severity::kWarning, offset,
             "settings block of " + Dec(n) + " bytes is shorter than the public DEVMODE (220 bytes)");
    out.push_back(std::move(devmode));
    return;
  }
  // Every field in the table ends by byte 220, so all reads stay within the checked length.
  for (const DevmodeField& f : kDevmodeFields) AddDevmodeField(devmode, p, f);
  // dmSize at 68 plus dmDriverExtra at 70. Example: 220 + 1016 = 1236; with 500 extra the sum is
  // 720, and the floor below still expects 1236.
  const size_t stated = static_cast<size_t>(GetU16(p, 68)) + GetU16(p, 70);
  const size_t expected = std::max(stated, kDevmodeSize);
  // A mismatch is a warning only; decoding goes on to the private header.
  if (n != expected) {
    AddIssue(devmode, Severity::kWarning, offset,
             "settings block holds " + Dec(n) + " bytes, dmSize + dmDriverExtra ask for " + Dec(expected));
  }
  out.push_back(std::move(devmode));

  Entry header;
  header.kind = EntryKind::kPrivateHeader;
  header.offset = offset + kSignatureOffset;
  // A block of 220 to 367 bytes gets a header entry with no fields, only this warning.
  if (n < kPrivateHeaderEnd) {
    AddIssue(header, Severity::kWarning, header.offset, "settings block ends inside the private header");
    out.push_back(std::move(header));
    return;
  }
  AddField(header, "signature", QuoteBytes(p + kSignatureOffset, 4));
  AddField(header, "xdmBatchMerger", Dec(GetU32(p, kBatchMergerOffset)));
  AddField(header, "xdmIniFileName", FixedText(p + kIniFileNameOffset, kHeaderTextSize));
  AddField(header, "xdmiCDCVerStr", FixedText(p + kCdcVersionOffset, kHeaderTextSize));
  AddField(header, "xdmiZPJLVerStr", FixedText(p + kPjlVersionOffset, kHeaderTextSize));
  AddField(header, "xdmZcomMark", FixedText(p + kZcomMarkOffset, kZcomMarkSize));
  AddField(header, "xdmZcomVersion", Dec(GetU8(p, kZcomVersionOffset)));
  AddField(header, "private_signature", QuoteBytes(p + kPrivateSignatureOffset, 4));
  AddField(header, "private_size", Dec(GetU32(p, kPrivateSizeOffset)));
  AddField(header, "private_version", Dec(GetU32(p, kPrivateVersionOffset)));
  // The fields are named block1_start, block2_start and block3_start.
  for (size_t i = 0; i < 3; ++i) {
    AddField(header, "block" + Dec(static_cast<int64_t>(i + 1)) + "_start", Dec(GetU16(p, kBlockStartOffsets[i])));
  }
  // The signatures are checked after all fields are added, and a mismatch only adds a warning.
  if (std::memcmp(p + kSignatureOffset, kDriverSignature, 4) != 0) {
    AddIssue(header, Severity::kWarning, header.offset, "driver signature is not \"TPLX\"");
  }
  if (std::memcmp(p + kPrivateSignatureOffset, kPrivateSignature, 4) != 0) {
    AddIssue(header, Severity::kWarning, offset + kPrivateSignatureOffset, "private signature is not \"priv\"");
  }
  out.push_back(std::move(header));
}

}  // namespace tplxstream
