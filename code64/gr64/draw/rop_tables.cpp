/*
 * Tables that translate between source-less ROP3 bytes and R2 mix codes, built once at start-up,
 * with small lookups over them: a ROP4 is split into its two ROP3 bytes, and a mix is
 * range-checked before its lookup.
 */
#include "gr64/draw/rop_tables.h"

namespace {

constexpr std::array<uint8_t, 256> BuildRop3ToMix() {
  // The sixteen source-less ROP3s, in the order of the mixes R2_BLACK (1)
  // to R2_WHITE (16).
  constexpr uint8_t kMixRops[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                    0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  std::array<uint8_t, 256> table{};
  // Each listed ROP3 indexes its mix, 1 to 16; every other index keeps the 0 of the zero
  // initialisation, meaning no mix.
  for (int i = 0; i < 16; ++i) table[kMixRops[i]] = static_cast<uint8_t>(i + 1);
  return table;
}

}  // namespace

const std::array<uint8_t, 256> Rop3ToMixTable = BuildRop3ToMix();

const std::array<uint8_t, 17> MixToRop3Table = {0xCC, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x00};

uint8_t GetRop3(DWORD rop) { return static_cast<uint8_t>(rop >> 16); }

uint16_t Rop4ToMix(ROP4 rop4) {
  uint16_t low = Rop3ToMixTable[rop4 & 0xFF];
  uint16_t high = Rop3ToMixTable[(rop4 >> 8) & 0xFF];
  return static_cast<uint16_t>(low | (high << 8));
}

uint8_t MixToRop3(uint8_t mix) { return mix < MixToRop3Table.size() ? MixToRop3Table[mix] : 0xCC; }
