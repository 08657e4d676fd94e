// The code-page tables from the host's converter: every byte, byte pair
// and UTF-16 unit is converted once.
#include "codepage_host.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace codepagehost {
namespace {

// One conversion of a short input with a fresh state. Returns 0 or the
// errno of the failure; *outLen is the output size in, the bytes made out.
int ConvertOnce(iconv_t cd, const unsigned char* in, size_t inLen, unsigned char* out, size_t* outLen) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
  char* op = reinterpret_cast<char*>(out);
  size_t il = inLen;
  size_t ol = *outLen;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return errno;
  if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return errno;
  *outLen -= ol;
  return 0;
}

// The single UTF-16 unit the bytes decode to, or kUndefined.
char16_t DecodeWithHost(iconv_t dec, const unsigned char* in, size_t len, int* error) {
  unsigned char out[16];
  size_t outLen = sizeof(out);
  *error = ConvertOnce(dec, in, len, out, &outLen);
  if (*error != 0 || outLen != 2) return kUndefined;
  char16_t u = static_cast<char16_t>(out[0] | (out[1] << 8));
  return u == kUndefined ? kUndefined : u;
}

void AddWindows932Singles(HostTable* t) {
  for (int b = 0; b < 256; ++b) t->lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  t->single[0x80] = 0x0080;
  t->single[0xA0] = 0xF8F0;
  t->single[0xFD] = 0xF8F1;
  t->single[0xFE] = 0xF8F2;
  t->single[0xFF] = 0xF8F3;
  t->defaultUnit = 0x30FB;
}

}  // namespace

const std::vector<uint32_t>& SupportedCodePages() {
  static const std::vector<uint32_t> kPages = {437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 864, 865,
                                               866, 869, 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254,
                                               1255, 1256, 1257, 1258};
  return kPages;
}

bool IsDoubleBytePage(uint32_t n) { return n == 932 || n == 936 || n == 949 || n == 950; }

bool IsTrailByte(uint32_t number, unsigned char b) {
  if (number == 932) return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

bool BuildHostTable(uint32_t number, HostTable* t) {
  bool dbcs = IsDoubleBytePage(number);
  std::string name = "CP" + std::to_string(number);
  iconv_t dec = iconv_open("UTF-16LE", name.c_str());
  if (dec == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_t enc = iconv_open(name.c_str(), "UTF-16LE");
  if (enc == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(dec);
    return false;
  }
  *t = HostTable{};
  t->number = number;
  t->doubleByte = dbcs;
  for (int b = 0; b < 256; ++b) {
    unsigned char in = static_cast<unsigned char>(b);
    int error = 0;
    char16_t u = DecodeWithHost(dec, &in, 1, &error);
    if (u != kUndefined) {
      t->single[b] = u;
    } else if (dbcs) {
      t->lead[b] = error == EINVAL;  // an incomplete character: a lead byte
      t->single[b] = kUndefined;
    } else {
      t->single[b] = static_cast<char16_t>(b);  // holes keep their own value
    }
  }
  if (number == 932) AddWindows932Singles(t);
  if (dbcs) {
    t->pairs.assign(65536, kUndefined);
    for (int lead = 0; lead < 256; ++lead) {
      if (!t->lead[lead]) continue;
      for (int trail = 0; trail < 256; ++trail) {
        if (!IsTrailByte(number, static_cast<unsigned char>(trail))) continue;
        unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
        int error = 0;
        t->pairs[(lead << 8) | trail] = DecodeWithHost(dec, in, 2, &error);
      }
    }
  }
  t->encode.assign(65536, 0);
  for (uint32_t u = 1; u < 65536; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    unsigned char in[2] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)};
    unsigned char out[8];
    size_t outLen = sizeof(out);
    if (ConvertOnce(enc, in, 2, out, &outLen) != 0) continue;
    if (outLen == 1) t->encode[u] = out[0];
    if (outLen == 2 && t->lead[out[0]]) t->encode[u] = static_cast<uint16_t>((out[0] << 8) | out[1]);
  }
  // Whatever decodes but is unknown to the host's encoder (the Windows
  // additions above) encodes back to the same bytes.
  for (int b = 1; b < 256; ++b) {
    char16_t u = t->single[b];
    if (!t->lead[b] && u != kUndefined && t->encode[u] == 0) t->encode[u] = static_cast<uint16_t>(b);
  }
  iconv_close(enc);
  iconv_close(dec);
  return true;
}

}  // namespace codepagehost
