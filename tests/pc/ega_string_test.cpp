// The string moves must leave exactly what the byte-by-byte loop of reads and writes leaves:
// every plane byte and the latches, for any register state, overlap and wrap at the window end.
#include <gtest/gtest.h>

#include <random>

#include "pc/ega.h"

namespace {

using pc::Ega;

void fillRandom(Ega& ega, std::mt19937& rng) {
  for (auto& plane : ega.planes)
    for (auto& b : plane) b = static_cast<uint8_t>(rng());
}

void setRegisters(Ega& ega, uint8_t mode, uint8_t function, uint8_t mapMask, uint8_t bitMask) {
  ega.gc = {};
  ega.gc[pc::gcreg::mode] = mode;
  ega.gc[pc::gcreg::dataRotate] = function;
  ega.gc[pc::gcreg::setReset] = 0x05;
  ega.gc[pc::gcreg::enableSetReset] = 0x03;
  ega.gc[pc::gcreg::bitMask] = bitMask;
  ega.seq[2] = mapMask;
}

struct Case {
  const char* name;
  uint8_t mode, function, mapMask, bitMask;
  uint16_t source, destination, count;
};

class EgaStringTest : public ::testing::TestWithParam<Case> {};

TEST_P(EgaStringTest, MoveEqualsTheByteLoop) {
  const Case& c = GetParam();
  std::mt19937 rng(1234);
  auto fast = std::make_unique<Ega>();
  fillRandom(*fast, rng);
  setRegisters(*fast, c.mode, c.function, c.mapMask, c.bitMask);
  fast->latches = {1, 2, 3, 4};
  auto slow = std::make_unique<Ega>(*fast);

  pc::egaMove(*fast, c.source, c.destination, c.count);
  for (uint16_t i = 0; i < c.count; ++i) {
    const uint8_t v = pc::egaRead(*slow, static_cast<uint16_t>(c.source + i));
    pc::egaWrite(*slow, static_cast<uint16_t>(c.destination + i), v);
  }
  EXPECT_EQ(fast->planes, slow->planes);
  EXPECT_EQ(fast->latches, slow->latches);
}

TEST_P(EgaStringTest, FillEqualsTheByteLoop) {
  const Case& c = GetParam();
  std::mt19937 rng(99);
  auto fast = std::make_unique<Ega>();
  fillRandom(*fast, rng);
  setRegisters(*fast, c.mode, c.function, c.mapMask, c.bitMask);
  fast->latches = {0x11, 0x22, 0x33, 0x44};
  auto slow = std::make_unique<Ega>(*fast);

  pc::egaFill(*fast, c.destination, 0xA5, c.count);
  for (uint16_t i = 0; i < c.count; ++i)
    pc::egaWrite(*slow, static_cast<uint16_t>(c.destination + i), 0xA5);
  EXPECT_EQ(fast->planes, slow->planes);
  EXPECT_EQ(fast->latches, slow->latches);
}

INSTANTIATE_TEST_SUITE_P(
    Registers, EgaStringTest,
    ::testing::Values(
        Case{"latchCopyBand", 0x01, 0x00, 0x0F, 0xFF, 62720, 14720, 1280},
        Case{"latchCopyPage", 0x01, 0x00, 0x0F, 0x00, 48000, 16000, 14720},
        Case{"latchCopyDestinationInsideSource", 0x01, 0x00, 0x0F, 0xFF, 1000, 1040, 500},
        Case{"latchCopySourceInsideDestination", 0x01, 0x00, 0x0F, 0xFF, 1040, 1000, 500},
        Case{"latchCopyWrapsAtTheWindowEnd", 0x01, 0x00, 0x0F, 0xFF, 65000, 100, 1000},
        Case{"latchCopyTwoPlanes", 0x01, 0x00, 0x05, 0xFF, 0, 20000, 3000},
        Case{"mode0Replace", 0x00, 0x00, 0x0F, 0xFF, 48000, 0, 2000},
        Case{"mode0XorMasked", 0x00, 0x18, 0x0F, 0x3C, 100, 50, 700},
        Case{"mode2OrWraps", 0x02, 0x10, 0x0F, 0x81, 64000, 65500, 1200},
        Case{"empty", 0x01, 0x00, 0x0F, 0xFF, 10, 20, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
