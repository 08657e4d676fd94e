#include "png_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tplxrender {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr size_t kWindow = 32768;
constexpr int kHashBits = 15;
constexpr uint8_t kFilterSub = 1;

// Deflate's length and distance codes: base values and extra bits.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(const uint8_t* p, size_t n) {
  uint32_t a = 1, b = 0;
  while (n > 0) {
    const size_t chunk = n < 5552 ? n : 5552;
    for (size_t i = 0; i < chunk; ++i) {
      a += p[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
    p += chunk;
    n -= chunk;
  }
  return (b << 16) | a;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

uint32_t GetU32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, Crc32(out.data() + start, out.size() - start));
}

// Bits written least significant first, as deflate packs them.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Bits(uint32_t value, int count) {
    acc_ |= static_cast<uint64_t>(value) << used_;
    used_ += count;
    while (used_ >= 8) {
      out_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      used_ -= 8;
    }
  }
  // A Huffman code: its bits go out from the most significant one.
  void Code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
    Bits(reversed, length);
  }
  void Flush() {
    if (used_ > 0) out_.push_back(static_cast<uint8_t>(acc_));
    acc_ = 0;
    used_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int used_ = 0;
};

// A literal or length symbol in the fixed code.
void FixedSymbol(BitWriter& w, int symbol) {
  if (symbol < 144) {
    w.Code(0x30 + symbol, 8);
  } else if (symbol < 256) {
    w.Code(0x190 + symbol - 144, 9);
  } else if (symbol < 280) {
    w.Code(symbol - 256, 7);
  } else {
    w.Code(0xC0 + symbol - 280, 8);
  }
}

void FixedMatch(BitWriter& w, int length, size_t distance) {
  int i = 28;
  while (kLengthBase[i] > length) --i;
  FixedSymbol(w, 257 + i);
  w.Bits(length - kLengthBase[i], kLengthExtra[i]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  w.Code(d, 5);
  w.Bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// One final deflate block in the fixed code: greedy matches found through
// a hash of three bytes (the last position of each hash).
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  out.reserve(data.size() / 8 + 64);
  BitWriter w(out);
  w.Bits(1, 1);  // final block
  w.Bits(1, 2);  // fixed Huffman codes
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  const size_t n = data.size();
  auto hash = [&](size_t i) {
    return ((static_cast<uint32_t>(data[i]) << 10) ^ (static_cast<uint32_t>(data[i + 1]) << 5) ^ data[i + 2]) &
           ((1u << kHashBits) - 1);
  };
  size_t i = 0;
  while (i < n) {
    int best = 0;
    size_t distance = 0;
    if (i + kMinMatch <= n) {
      const uint32_t h = hash(i);
      const int64_t candidate = head[h];
      head[h] = static_cast<int64_t>(i);
      if (candidate >= 0 && i - static_cast<size_t>(candidate) <= kWindow) {
        const size_t c = static_cast<size_t>(candidate);
        const size_t limit = std::min<size_t>(kMaxMatch, n - i);
        size_t len = 0;
        while (len < limit && data[c + len] == data[i + len]) ++len;
        if (len >= kMinMatch) {
          best = static_cast<int>(len);
          distance = i - c;
        }
      }
    }
    if (best == 0) {
      FixedSymbol(w, data[i]);
      ++i;
      continue;
    }
    FixedMatch(w, best, distance);
    // Positions inside the match enter the hash too, so that later runs find them.
    for (size_t k = i + 1; k < i + static_cast<size_t>(best) && k + kMinMatch <= n; ++k) {
      head[hash(k)] = static_cast<int64_t>(k);
    }
    i += static_cast<size_t>(best);
  }
  FixedSymbol(w, 256);
  w.Flush();
  return out;
}

// ---- Reading: stored and fixed-code blocks (what Deflate writes), and
// dynamic blocks, which other writers use.

class BitReader {
 public:
  BitReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Bits(int count, uint32_t* v) {
    *v = 0;
    for (int i = 0; i < count; ++i) {
      if (pos_ >= n_ * 8) return false;
      *v |= static_cast<uint32_t>((p_[pos_ / 8] >> (pos_ % 8)) & 1) << i;
      ++pos_;
    }
    return true;
  }
  void AlignToByte() { pos_ = (pos_ + 7) / 8 * 8; }
  size_t BytePos() const { return pos_ / 8; }
  void SkipBytes(size_t k) { pos_ += k * 8; }
  size_t size() const { return n_; }
  const uint8_t* data() const { return p_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

// A canonical Huffman code from code lengths.
struct Huffman {
  std::array<uint16_t, 16> counts{};
  std::vector<uint16_t> symbols;
  bool Build(const uint8_t* lengths, int n) {
    counts.fill(0);
    for (int i = 0; i < n; ++i) ++counts[lengths[i]];
    counts[0] = 0;
    std::array<uint16_t, 16> offsets{};
    for (int i = 1; i < 16; ++i) offsets[i] = static_cast<uint16_t>(offsets[i - 1] + counts[i - 1]);
    symbols.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      if (lengths[i] != 0) symbols[offsets[lengths[i]]++] = static_cast<uint16_t>(i);
    }
    return true;
  }
  bool Decode(BitReader& r, int* symbol) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      uint32_t bit;
      if (!r.Bits(1, &bit)) return false;
      code |= static_cast<int>(bit);
      const int count = counts[len];
      if (code - count < first) {
        *symbol = symbols[static_cast<size_t>(index + (code - first))];
        return true;
      }
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    return false;
  }
};

bool InflateCodes(BitReader& r, const Huffman& lit, const Huffman& dist, std::vector<uint8_t>* out,
                  size_t max_out) {
  for (;;) {
    int symbol;
    if (!lit.Decode(r, &symbol)) return false;
    if (symbol < 256) {
      if (out->size() >= max_out) return false;
      out->push_back(static_cast<uint8_t>(symbol));
      continue;
    }
    if (symbol == 256) return true;
    symbol -= 257;
    if (symbol >= 29) return false;
    uint32_t extra;
    if (!r.Bits(kLengthExtra[symbol], &extra)) return false;
    const size_t length = kLengthBase[symbol] + extra;
    int d;
    if (!dist.Decode(r, &d) || d >= 30) return false;
    if (!r.Bits(kDistanceExtra[d], &extra)) return false;
    const size_t distance = kDistanceBase[d] + extra;
    if (distance > out->size() || out->size() + length > max_out) return false;
    for (size_t k = 0; k < length; ++k) out->push_back((*out)[out->size() - distance]);
  }
}

bool Inflate(const uint8_t* p, size_t n, std::vector<uint8_t>* out, size_t max_out) {
  if (n < 6 || (p[0] & 0x0F) != 8 || ((p[0] << 8) | p[1]) % 31 != 0 || (p[1] & 0x20)) return false;
  BitReader r(p + 2, n - 2);
  uint32_t final_block = 0;
  while (!final_block) {
    uint32_t type;
    if (!r.Bits(1, &final_block) || !r.Bits(2, &type)) return false;
    if (type == 0) {
      r.AlignToByte();
      const size_t at = r.BytePos();
      if (at + 4 > r.size()) return false;
      const uint8_t* q = r.data() + at;
      const size_t len = q[0] | (q[1] << 8);
      if ((len ^ (q[2] | (q[3] << 8))) != 0xFFFF || at + 4 + len > r.size() || out->size() + len > max_out) return false;
      out->insert(out->end(), q + 4, q + 4 + len);
      r.SkipBytes(4 + len);
    } else if (type == 1) {
      uint8_t lengths[288];
      for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
      uint8_t dlengths[30];
      std::memset(dlengths, 5, sizeof dlengths);
      Huffman lit, dist;
      lit.Build(lengths, 288);
      dist.Build(dlengths, 30);
      if (!InflateCodes(r, lit, dist, out, max_out)) return false;
    } else if (type == 2) {
      uint32_t hlit, hdist, hclen;
      if (!r.Bits(5, &hlit) || !r.Bits(5, &hdist) || !r.Bits(4, &hclen)) return false;
      static const uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      uint8_t clen[19] = {};
      for (uint32_t i = 0; i < hclen + 4; ++i) {
        uint32_t v;
        if (!r.Bits(3, &v)) return false;
        clen[kOrder[i]] = static_cast<uint8_t>(v);
      }
      Huffman code_lengths;
      code_lengths.Build(clen, 19);
      uint8_t lengths[320] = {};
      const uint32_t total = hlit + 257 + hdist + 1;
      for (uint32_t i = 0; i < total;) {
        int symbol;
        if (!code_lengths.Decode(r, &symbol)) return false;
        uint32_t repeat = 0;
        uint8_t value = 0;
        if (symbol < 16) {
          lengths[i++] = static_cast<uint8_t>(symbol);
          continue;
        } else if (symbol == 16) {
          if (i == 0 || !r.Bits(2, &repeat)) return false;
          value = lengths[i - 1];
          repeat += 3;
        } else if (symbol == 17) {
          if (!r.Bits(3, &repeat)) return false;
          repeat += 3;
        } else {
          if (!r.Bits(7, &repeat)) return false;
          repeat += 11;
        }
        if (i + repeat > total) return false;
        while (repeat-- > 0) lengths[i++] = value;
      }
      Huffman lit, dist;
      lit.Build(lengths, static_cast<int>(hlit + 257));
      dist.Build(lengths + hlit + 257, static_cast<int>(hdist + 1));
      if (!InflateCodes(r, lit, dist, out, max_out)) return false;
    } else {
      return false;
    }
  }
  return true;
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture) {
  const size_t row_bytes = static_cast<size_t>(picture.width) * 3;
  std::vector<uint8_t> raw;
  raw.reserve((row_bytes + 1) * static_cast<size_t>(picture.height));
  std::vector<uint8_t> row(row_bytes);
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint32_t c = picture.At(x, y);
      row[3 * x] = static_cast<uint8_t>(c >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(c);
    }
    // The Sub filter: each byte less the one three to its left, so that a
    // plain area becomes zero bytes, which the matches take in long runs.
    raw.push_back(kFilterSub);
    for (size_t k = 0; k < row_bytes; ++k) raw.push_back(static_cast<uint8_t>(row[k] - (k >= 3 ? row[k - 3] : 0)));
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  const std::vector<uint8_t> deflated = Deflate(raw);
  z.insert(z.end(), deflated.begin(), deflated.end());
  PutU32(z, Adler32(raw.data(), raw.size()));

  std::vector<uint8_t> out(kSignature, kSignature + 8);
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(picture.width));
  PutU32(header, static_cast<uint32_t>(picture.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits a channel, RGB, deflate, filters, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", z);
  PutChunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  const std::vector<uint8_t> bytes = EncodePng(picture);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

bool DecodePng(const uint8_t* p, size_t n, Picture* picture, std::string* error) {
  if (n < 8 || std::memcmp(p, kSignature, 8) != 0) {
    *error = "not a PNG file";
    return false;
  }
  size_t pos = 8;
  uint32_t width = 0, height = 0;
  int channels = 0;
  std::vector<uint8_t> z;
  bool ended = false;
  while (!ended) {
    if (pos + 12 > n) {
      *error = "PNG file cut short";
      return false;
    }
    const uint32_t len = GetU32(p + pos);
    if (len > n - pos - 12) {
      *error = "PNG chunk runs past the file";
      return false;
    }
    const uint8_t* type = p + pos + 4;
    const uint8_t* data = p + pos + 8;
    if (Crc32(type, len + 4) != GetU32(data + len)) {
      *error = "PNG chunk with a bad CRC";
      return false;
    }
    if (std::memcmp(type, "IHDR", 4) == 0 && len == 13) {
      width = GetU32(data);
      height = GetU32(data + 4);
      if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[10] != 0 || data[11] != 0 || data[12] != 0) {
        *error = "PNG file that is not 8-bit RGB or RGBA without interlacing";
        return false;
      }
      channels = data[9] == 2 ? 3 : 4;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      z.insert(z.end(), data, data + len);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    }
    pos += 12 + len;
  }
  if (channels == 0 || width == 0 || height == 0 || width > 100000 || height > 100000) {
    *error = "PNG file without a usable header";
    return false;
  }
  const size_t row_bytes = static_cast<size_t>(width) * channels;
  const size_t expected = (row_bytes + 1) * height;
  std::vector<uint8_t> raw;
  raw.reserve(expected);
  if (!Inflate(z.data(), z.size(), &raw, expected) || raw.size() != expected) {
    *error = "PNG image data that does not inflate to its size";
    return false;
  }
  picture->width = static_cast<int32_t>(width);
  picture->height = static_cast<int32_t>(height);
  picture->pixels.assign(static_cast<size_t>(width) * height, 0);
  std::vector<uint8_t> prev(row_bytes, 0), cur(row_bytes);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* line = raw.data() + y * (row_bytes + 1);
    const uint8_t filter = line[0];
    for (size_t k = 0; k < row_bytes; ++k) {
      const int a = k >= static_cast<size_t>(channels) ? cur[k - channels] : 0;
      const int b = prev[k];
      const int c = k >= static_cast<size_t>(channels) ? prev[k - channels] : 0;
      int v = line[1 + k];
      switch (filter) {
        case 0: break;
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: v += Paeth(a, b, c); break;
        default: *error = "PNG row with an unknown filter"; return false;
      }
      cur[k] = static_cast<uint8_t>(v);
    }
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* px = cur.data() + static_cast<size_t>(x) * channels;
      picture->pixels[static_cast<size_t>(y) * width + x] = (uint32_t{px[0]} << 16) | (uint32_t{px[1]} << 8) | px[2];
    }
    std::swap(prev, cur);
  }
  return true;
}

bool ReadPng(const std::string& path, Picture* picture, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open '" + path + "'";
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePng(bytes.data(), bytes.size(), picture, error);
}

}  // namespace tplxrender
