// The masked runs must leave exactly what their byte-by-byte loop leaves: every plane byte, the
// latches and every register, whatever the registers hold, the masks, the value and where the run
// lies in the window.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "pc/ega.h"

namespace {

using pc::Ega;

// The loop the runs stand for: a read, the bit mask loaded through its index, a write.
void byteLoop(Ega& ega, uint16_t offset, const std::vector<uint8_t>& masks, uint8_t value) {
  for (size_t i = 0; i < masks.size(); ++i) {
    if (masks[i] == 0) continue;
    const auto address = static_cast<uint16_t>(offset + i);
    pc::egaRead(ega, address);
    pc::egaOut(ega, pc::ioport::graphicsIndex, pc::gcreg::bitMask);
    pc::egaOut(ega, pc::ioport::graphicsData, masks[i]);
    pc::egaWrite(ega, address, value);
  }
}

void expectSameAdapter(const Ega& run, const Ega& loop) {
  EXPECT_EQ(run.planes, loop.planes);
  EXPECT_EQ(run.latches, loop.latches);
  EXPECT_EQ(run.gc, loop.gc);
  EXPECT_EQ(run.gcIndex, loop.gcIndex);
  EXPECT_EQ(run.seq, loop.seq);
  EXPECT_EQ(run.seqIndex, loop.seqIndex);
}

// Random planes, latches and registers: any write mode (3 included), read mode, rotation,
// function, set/reset and map mask, with the bits the adapter ignores set at random too.
std::unique_ptr<Ega> randomAdapter(std::mt19937& rng) {
  auto ega = std::make_unique<Ega>();
  for (auto& plane : ega->planes)
    for (auto& b : plane) b = static_cast<uint8_t>(rng());
  for (auto& latch : ega->latches) latch = static_cast<uint8_t>(rng());
  for (auto& r : ega->gc) r = static_cast<uint8_t>(rng());
  ega->gc[pc::gcreg::mode] &= pc::gcmode::writeModeBits | pc::gcmode::readModeCompare;
  ega->gcIndex = static_cast<uint8_t>(rng() % 16);
  for (auto& r : ega->seq) r = static_cast<uint8_t>(rng());
  ega->seqIndex = static_cast<uint8_t>(rng() % 8);
  return ega;
}

// Masks with runs of zeros, single bits and full bytes, as glyph rows give them.
std::vector<uint8_t> randomMasks(std::mt19937& rng, size_t count) {
  std::vector<uint8_t> masks(count);
  for (auto& m : masks) {
    const unsigned kind = rng() % 4;
    m = kind == 0 ? 0 : kind == 1 ? 0xFF : static_cast<uint8_t>(rng());
  }
  return masks;
}

TEST(EgaMaskedRun, EqualsTheByteLoopForAnyRegistersMasksAndPlace) {
  std::mt19937 rng(20240613);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    auto run = randomAdapter(rng);
    auto loop = std::make_unique<Ega>(*run);
    // Every third run ends near the window's end, so that some wrap to its start.
    const size_t count = rng() % 200;
    const auto offset = static_cast<uint16_t>(trial % 3 == 0 ? 65536 - rng() % 150 : rng());
    const std::vector<uint8_t> masks = randomMasks(rng, count);
    const auto value = static_cast<uint8_t>(rng());

    pc::egaMaskedRun(*run, offset, masks, value);
    byteLoop(*loop, offset, masks, value);
    expectSameAdapter(*run, *loop);
  }
}

TEST(EgaMaskedRun, FillEqualsTheByteLoopForAnyRegistersMaskAndPlace) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    auto run = randomAdapter(rng);
    auto loop = std::make_unique<Ega>(*run);
    const auto count = static_cast<uint16_t>(trial == 0 ? 0 : rng() % 2000);
    const auto offset = static_cast<uint16_t>(trial % 3 == 0 ? 65536 - rng() % 1000 : rng());
    const auto mask = static_cast<uint8_t>(trial % 10 == 1 ? 0 : rng());
    const auto value = static_cast<uint8_t>(rng());

    pc::egaMaskedFill(*run, offset, count, mask, value);
    byteLoop(*loop, offset, std::vector<uint8_t>(count, mask), value);
    expectSameAdapter(*run, *loop);
  }
}

// The cases the random ones meet only by chance.
struct Case {
  const char* name;
  uint8_t mode, dataRotate, mapMask;
  uint16_t offset;
  size_t count;
  size_t zeroEvery;   // every n-th mask 0; 1: all of them
};

class EgaMaskedRunCase : public testing::TestWithParam<Case> {};

TEST_P(EgaMaskedRunCase, EqualsTheByteLoop) {
  const Case& c = GetParam();
  std::mt19937 rng(5);
  auto run = randomAdapter(rng);
  run->gc[pc::gcreg::mode] = c.mode;
  run->gc[pc::gcreg::dataRotate] = c.dataRotate;
  run->seq[pc::seqreg::mapMask] = c.mapMask;
  auto loop = std::make_unique<Ega>(*run);
  std::vector<uint8_t> masks = randomMasks(rng, c.count);
  for (size_t i = 0; i < masks.size(); ++i) {
    if (masks[i] == 0) masks[i] = 0x18;
    if ((i + 1) % c.zeroEvery == 0) masks[i] = 0;
  }

  pc::egaMaskedRun(*run, c.offset, masks, 0xA5);
  byteLoop(*loop, c.offset, masks, 0xA5);
  expectSameAdapter(*run, *loop);
}

INSTANTIATE_TEST_SUITE_P(
    Registers, EgaMaskedRunCase,
    testing::Values(
        // Nothing is read or written: latches, bit mask and index stay as they were.
        Case{"allMasksZero", 0x00, 0x00, 0x0F, 1000, 80, 1},
        Case{"glyphRowReplace", 0x00, 0x00, 0x0F, 16000 + 80 * 7, 80, 3},
        Case{"highlightOr", 0x00, 0x10, 0x0F, 0, 14400, 1000},
        Case{"cellsXor", 0x00, 0x18, 0x0F, 14400, 80, 5},
        Case{"andWithRotation", 0x03, 0x0B, 0x0F, 200, 90, 4},
        Case{"writeMode1KeepsThePlanes", 0x01, 0x18, 0x0F, 300, 64, 7},
        Case{"writeMode2TwoPlanes", 0x0A, 0x10, 0x06, 65500, 100, 6},
        Case{"lastMaskOnTheWindowsLastByte", 0x00, 0x00, 0x0F, 65535, 1, 1000},
        // Past a whole window the run meets its own first bytes again.
        Case{"longerThanTheWindow", 0x00, 0x18, 0x0F, 40000, 70000, 9}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
