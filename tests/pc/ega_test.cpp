// The adapter's write and read logic against bytes worked out by hand from the register values,
// driven through the ports as the programs drive it.
#include "pc/ega.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using pc::Ega;
using Planes = std::array<uint8_t, 4>;

// A 16-bit port write: index in the low byte, value in the high byte.
void outw(Ega& ega, uint16_t port, uint8_t index, uint8_t value) {
  pc::egaOut(ega, port, index);
  pc::egaOut(ega, static_cast<uint16_t>(port + 1), value);
}
void gc(Ega& ega, uint8_t index, uint8_t value) { outw(ega, 0x3CE, index, value); }

Planes at(const Ega& ega, uint16_t offset) {
  return {ega.planes[0][offset], ega.planes[1][offset], ega.planes[2][offset],
          ega.planes[3][offset]};
}
void put(Ega& ega, uint16_t offset, Planes bytes) {
  for (int p = 0; p < 4; ++p) ega.planes[p][offset] = bytes[p];
}

std::unique_ptr<Ega> freshAdapter(uint8_t mode = 0x0E) {
  auto ega = std::make_unique<Ega>();
  pc::resetEgaRegisters(*ega, mode);
  return ega;
}

constexpr uint16_t target = 100;
constexpr Planes targetBytes = {0xF0, 0xCC, 0xAA, 0x0F};   // the byte's four planes before

struct WriteCase {
  const char* name;
  uint8_t mode, setReset, enable, function, bitMask, data;
  Planes expected;
};

// Every case reads the target first (loading the latches with targetBytes), then writes.
// clang-format off
const WriteCase writeCases[] = {
  //                                                      mode  s/r  enable  fn   mask  data   planes 0-3 after
  {"mode 0 replace, data to every plane",                   0, 0x00, 0x00, 0x00, 0xFF, 0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
  {"mode 0 set/reset on all planes ignores data",           0, 0x05, 0x0F, 0x00, 0xFF, 0x5A, {0xFF, 0x00, 0xFF, 0x00}},
  {"mode 0 set/reset on planes 0 and 1 only",               0, 0x01, 0x03, 0x00, 0xFF, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
  {"mode 0 AND with the latches",                           0, 0x00, 0x00, 0x08, 0xFF, 0x3C, {0x30, 0x0C, 0x28, 0x0C}},
  {"mode 0 OR with the latches",                            0, 0x00, 0x00, 0x10, 0xFF, 0x3C, {0xFC, 0xFC, 0xBE, 0x3F}},
  {"mode 0 XOR with the latches",                           0, 0x00, 0x00, 0x18, 0xFF, 0x3C, {0xCC, 0xF0, 0x96, 0x33}},
  {"mode 0 rotate right 3",                                 0, 0x00, 0x00, 0x03, 0xFF, 0x01, {0x20, 0x20, 0x20, 0x20}},
  {"bit mask keeps the latch bits outside it",              0, 0x0F, 0x0F, 0x00, 0x18, 0x00, {0xF8, 0xDC, 0xBA, 0x1F}},
  {"bit mask 0 writes the latches back",                    0, 0x0F, 0x0F, 0x00, 0x00, 0xFF, {0xF0, 0xCC, 0xAA, 0x0F}},
  // The cell operations of the text renderer: six pixels, colour 2 ORed in, then XORed out.
  {"cell OR colour 2",                                      0, 0x02, 0x0F, 0x10, 0xFC, 0x00, {0xF0, 0xFC, 0xAA, 0x0F}},
  {"cell XOR colour 2",                                     0, 0x02, 0x0F, 0x18, 0xFC, 0x00, {0xF0, 0x30, 0xAA, 0x0F}},
  {"cell replace colour 9 (glyph row)",                     0, 0x09, 0x0F, 0x00, 0x3C, 0x00, {0xFC, 0xC0, 0x82, 0x3F}},
  {"mode 2 colour from the data bits",                      2, 0x00, 0x00, 0x00, 0xFF, 0x0B, {0xFF, 0xFF, 0x00, 0xFF}},
  {"mode 2 ignores data bits 4-7 and set/reset",            2, 0x0F, 0x0F, 0x00, 0xFF, 0xF4, {0x00, 0x00, 0xFF, 0x00}},
  {"mode 2 under a one-bit mask",                           2, 0x00, 0x00, 0x00, 0x01, 0x0E, {0xF0, 0xCD, 0xAB, 0x0F}},
  {"mode 2 with XOR",                                       2, 0x00, 0x00, 0x18, 0xFF, 0x03, {0x0F, 0x33, 0xAA, 0x0F}},
  {"mode 1 stores the latches whatever the data and mask",  1, 0x0F, 0x0F, 0x18, 0x00, 0x77, {0xF0, 0xCC, 0xAA, 0x0F}},
};
// clang-format on

TEST(EgaWrite, CombinesDataSetResetFunctionAndBitMaskAsTheHardware) {
  for (const WriteCase& c : writeCases) {
    SCOPED_TRACE(c.name);
    auto ega = freshAdapter();
    put(*ega, target, targetBytes);
    gc(*ega, 0x05, c.mode);
    gc(*ega, 0x00, c.setReset);
    gc(*ega, 0x01, c.enable);
    gc(*ega, 0x03, c.function);
    gc(*ega, 0x08, c.bitMask);
    pc::egaRead(*ega, target);
    pc::egaWrite(*ega, target, c.data);
    EXPECT_EQ(at(*ega, target), c.expected);
  }
}

TEST(EgaWrite, MergesWithTheLatchesOfTheLastReadNotWithMemory) {
  auto ega = freshAdapter();
  put(*ega, 200, {0x11, 0x22, 0x44, 0x88});
  put(*ega, 300, {0xFF, 0xFF, 0xFF, 0xFF});
  pc::egaRead(*ega, 200);
  gc(*ega, 0x08, 0x0F);
  pc::egaWrite(*ega, 300, 0x00);   // replace, no set/reset: 0 where the mask is, latches elsewhere
  EXPECT_EQ(at(*ega, 300), (Planes{0x10, 0x20, 0x40, 0x80}));
  EXPECT_EQ(at(*ega, 200), (Planes{0x11, 0x22, 0x44, 0x88}));
}

TEST(EgaWrite, MapMaskLimitsTheWriteToItsPlanes) {
  for (uint8_t mode : {0, 1}) {
    SCOPED_TRACE(int(mode));
    auto ega = freshAdapter();
    put(*ega, 10, {0x12, 0x34, 0x56, 0x78});
    put(*ega, 11, {0xAA, 0xAA, 0xAA, 0xAA});
    outw(*ega, 0x3C4, 0x02, 0x05);   // planes 0 and 2
    gc(*ega, 0x05, mode);
    pc::egaRead(*ega, 10);
    pc::egaWrite(*ega, 11, 0x00);
    const Planes expected =
        mode == 1 ? Planes{0x12, 0xAA, 0x56, 0xAA} : Planes{0x00, 0xAA, 0x00, 0xAA};
    EXPECT_EQ(at(*ega, 11), expected);
  }
}

TEST(EgaRead, LoadsAllFourLatchesAndReturnsTheReadMapPlane) {
  auto ega = freshAdapter();
  put(*ega, 4242, {0x01, 0x23, 0x45, 0x67});
  for (uint8_t map = 0; map < 4; ++map) {
    gc(*ega, 0x04, map);
    EXPECT_EQ(pc::egaRead(*ega, 4242), at(*ega, 4242)[map]);
    EXPECT_EQ(ega->latches, (Planes{0x01, 0x23, 0x45, 0x67}));
  }
}

TEST(EgaRead, ColourCompareModeMarksMatchingPixels) {
  auto ega = freshAdapter();
  // Pixels from the left: colours 5, 5, 4, 1, 0, 0, 13, 5.
  put(*ega, 7, {0b11010011, 0b00000000, 0b11100011, 0b00000010});
  gc(*ega, 0x05, 0x08);   // read mode 1
  gc(*ega, 0x02, 0x05);
  EXPECT_EQ(pc::egaRead(*ega, 7), 0b11000001);
  gc(*ega, 0x07, 0x07);   // plane 3 does not matter: colour 13 matches 5 too
  EXPECT_EQ(pc::egaRead(*ega, 7), 0b11000011);
}

// The margin line: write mode 2, one-bit mask, a read, a write of the colour, for 184 rows.
TEST(EgaWrite, MarginLinePixelChangesOnlyBit4OfByte16InPlane2) {
  auto ega = freshAdapter();
  const uint16_t page = 48000;
  put(*ega, page + 16, {0x81, 0x00, 0x00, 0x24});        // neighbours of the pixel hold colours
  put(*ega, page + 80 + 16, {0x10, 0x10, 0x00, 0x10});   // the pixel itself had colour 11
  const auto before = std::make_unique<Ega>(*ega);
  gc(*ega, 0x05, 0x02);
  for (int row = 0; row < 184; ++row) {
    const auto offset = static_cast<uint16_t>(page + 16 + 80 * row);
    gc(*ega, 0x08, 0x10);   // 131 = 8 x 16 + 3: bit 7 - 3
    pc::egaRead(*ega, offset);
    pc::egaWrite(*ega, offset, 4);
  }
  gc(*ega, 0x08, 0xFF);
  gc(*ega, 0x05, 0x00);

  EXPECT_EQ(at(*ega, page + 16), (Planes{0x81, 0x00, 0x10, 0x24}));
  EXPECT_EQ(at(*ega, page + 80 + 16), (Planes{0x00, 0x00, 0x10, 0x00}));
  int changed = 0;
  for (int p = 0; p < 4; ++p)
    for (int o = 0; o < Ega::planeSize; ++o) {
      if (ega->planes[p][o] == before->planes[p][o]) continue;
      ++changed;
      const int row = (o - page) / 80;
      ASSERT_TRUE(o >= page && (o - page) % 80 == 16 && row < 184)
          << "plane " << p << " byte " << o;
      ASSERT_TRUE(p == 2 || row == 1) << "plane " << p << " byte " << o;
    }
  EXPECT_EQ(changed, 184 + 3);   // plane 2 in every row, and row 1's old colour 11 cleared
}

// Fills every plane with a pattern that differs per plane and per byte.
void fillPattern(Ega& ega) {
  for (int p = 0; p < 4; ++p)
    for (int o = 0; o < Ega::planeSize; ++o)
      ega.planes[p][o] = static_cast<uint8_t>(o * 7 + p * 61 + (o >> 8));
}

TEST(EgaWrite, StatusBandLatchCopyMovesExactlyThoseBytesInAllPlanes) {
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    auto ega = freshAdapter();
    fillPattern(*ega);
    const auto before = std::make_unique<Ega>(*ega);
    const int source = 62720, destination = page * 16000 + 14720, count = 1280;
    gc(*ega, 0x05, 0x01);
    for (int i = 0; i < count; ++i) {
      pc::egaRead(*ega, static_cast<uint16_t>(source + i));
      pc::egaWrite(*ega, static_cast<uint16_t>(destination + i), 0);
    }
    for (int p = 0; p < 4; ++p)
      for (int o = 0; o < Ega::planeSize; ++o) {
        const bool inBand = o >= destination && o < destination + count;
        const uint8_t expected =
            inBand ? before->planes[p][source + (o - destination)] : before->planes[p][o];
        ASSERT_EQ(ega->planes[p][o], expected) << "plane " << p << " byte " << o;
      }
  }
}

TEST(EgaPorts, SixteenBitWritesSelectAndLoadRegisters) {
  auto ega = freshAdapter();
  outw(*ega, 0x3D4, 0x0C, 0x3E);
  outw(*ega, 0x3D4, 0x0D, 0x80);
  EXPECT_EQ(pc::egaStartAddress(*ega), 0x3E80);   // page 1 of the editor: 16000
  outw(*ega, 0x3CE, 0x08, 0x42);
  EXPECT_EQ(ega->gc[8], 0x42);
  EXPECT_EQ(pc::egaIn(*ega, 0x3CE), 0x08);
  EXPECT_EQ(pc::egaIn(*ega, 0x3CF), 0x42);
  outw(*ega, 0x3C4, 0x02, 0x03);
  EXPECT_EQ(ega->seq[2], 0x03);
  EXPECT_EQ(pc::egaIn(*ega, 0x3C5), 0x03);

  // Indexes past the last register select nothing; their data writes are lost.
  const auto before = std::make_unique<Ega>(*ega);
  outw(*ega, 0x3CE, 0x0F, 0x99);
  outw(*ega, 0x3C4, 0x07, 0x99);
  outw(*ega, 0x3D4, 0x1F, 0x99);
  EXPECT_EQ(ega->gc, before->gc);
  EXPECT_EQ(ega->seq, before->seq);
  EXPECT_EQ(ega->crtc, before->crtc);
  EXPECT_EQ(pc::egaIn(*ega, 0x3CF), 0xFF);
}

TEST(EgaRegisters, ResetRestoresTheModeSetState) {
  auto ega = freshAdapter();
  for (int i = 0; i < 9; ++i) gc(*ega, static_cast<uint8_t>(i), 0x5A);
  outw(*ega, 0x3C4, 0x02, 0x01);
  outw(*ega, 0x3D4, 0x0C, 0x7D);
  ega->palette.fill(0x3F);
  ega->overscan = 0x11;

  pc::resetEgaRegisters(*ega, 0x0E);
  EXPECT_EQ(ega->gc[0], 0);
  EXPECT_EQ(ega->gc[1], 0);
  EXPECT_EQ(ega->gc[3], 0);
  EXPECT_EQ(ega->gc[4], 0);
  EXPECT_EQ(ega->gc[5], 0);
  EXPECT_EQ(ega->gc[8], 0xFF);
  EXPECT_EQ(ega->seq[2], 0x0F);
  EXPECT_EQ(pc::egaStartAddress(*ega), 0);
  EXPECT_EQ(ega->palette,
            (std::array<uint8_t, 16>{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39,
                                     0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F}));
  EXPECT_EQ(ega->overscan, 0);
  // A plain byte write after the reset reaches every plane unchanged.
  pc::egaWrite(*ega, 5, 0xA5);
  EXPECT_EQ(at(*ega, 5), (Planes{0xA5, 0xA5, 0xA5, 0xA5}));

  pc::resetEgaRegisters(*ega, 0x07);
  EXPECT_EQ(ega->palette[7], 0x08);
  EXPECT_EQ(ega->palette[15], 0x18);
}

}   // namespace
