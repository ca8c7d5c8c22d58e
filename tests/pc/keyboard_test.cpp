// The type-ahead buffer, and the BIOS keyboard and mouse services on a machine.
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/services.h"
#include "support/bare_machine.h"

namespace {

TEST(TypeAheadBuffer, KeepsFifteenKeysInOrderAndDropsTheSixteenth) {
  pc::Keyboard kb;
  EXPECT_TRUE(pc::keyboardEmpty(kb));
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(pc::keyboardPush(kb, static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>('a' + i),
                                 static_cast<uint8_t>(0x10 + i)));
  }
  // Full: the key is lost, but the keyboard still sent its make code.
  EXPECT_FALSE(pc::keyboardPush(kb, 0x2C, 'z', 0x2C));
  EXPECT_EQ(kb.port60, 0x2C);
  for (int i = 0; i < 15; ++i) {
    ASSERT_FALSE(pc::keyboardEmpty(kb));
    const uint16_t expected = static_cast<uint16_t>(('a' + i) | ((0x10 + i) << 8));
    EXPECT_EQ(pc::keyboardPeek(kb), expected);
    EXPECT_EQ(pc::keyboardTake(kb), expected);
  }
  EXPECT_TRUE(pc::keyboardEmpty(kb));
}

TEST(TypeAheadBuffer, WrapsAroundAndIsSafeWhenEmpty) {
  pc::Keyboard kb;
  // Walk the head and tail around the ring several times.
  for (int round = 0; round < 40; ++round) {
    ASSERT_TRUE(pc::keyboardPush(kb, 0x1E, static_cast<uint8_t>(round), 0x1E));
    ASSERT_TRUE(pc::keyboardPush(kb, 0x30, static_cast<uint8_t>(round + 1), 0x30));
    EXPECT_EQ(pc::keyboardTake(kb) & 0xFF, round);
    EXPECT_EQ(pc::keyboardTake(kb) & 0xFF, round + 1);
  }
  // Taking from an empty buffer answers 0 and leaves it empty, not 16 stale keys.
  EXPECT_EQ(pc::keyboardTake(kb), 0);
  EXPECT_TRUE(pc::keyboardEmpty(kb));
  EXPECT_TRUE(pc::keyboardPush(kb, 0x1E, 'a', 0x1E));
  EXPECT_EQ(pc::keyboardTake(kb), 0x1E61);
  EXPECT_TRUE(pc::keyboardEmpty(kb));
}

using testsupport::BareMachine;

TEST_F(BareMachine, KeyServicesReadThePortAndTheFlags) {
  pc::keyboardPush(m->keyboard, 0x3B, 0, 0x54);   // Shift+F1
  m->keyboard.shiftFlags = 0x02;
  const auto peeked = pc::bios::peekKey();
  ASSERT_TRUE(peeked.has_value());
  EXPECT_EQ(peeked->scan, 0x54);
  const pc::bios::KeyWord key = pc::bios::readKey();
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scan, 0x54);
  EXPECT_EQ(pc::inb(0x60), 0x3B);
  EXPECT_EQ(pc::bios::shiftFlags(), 0x02);
  EXPECT_FALSE(pc::bios::peekKey().has_value());
}

TEST_F(BareMachine, RetraceBitAlternatesAndCountsWithoutAHost) {
  const uint64_t before = m->retraces;
  int inRetrace = 0;
  for (int i = 0; i < 10; ++i) inRetrace += (pc::inb(0x3DA) & 0x08) != 0;
  EXPECT_EQ(inRetrace, 5);
  EXPECT_EQ(m->retraces - before, 5u);
}

TEST_F(BareMachine, SixteenBitPortWritesAreIndexThenValue) {
  pc::outw(0x3CE, 0x0F08);   // bit mask := 0x0F
  EXPECT_EQ(m->ega.gc[8], 0x0F);
  pc::outw(0x3CE, 0x0A00);   // set/reset := 0x0A
  EXPECT_EQ(m->ega.gc[0], 0x0A);
  pc::outb(0x3D4, 0x0C);
  pc::outb(0x3D5, 0x3E);
  pc::outw(0x3D4, 0x800D);
  EXPECT_EQ(m->ega.crtc[0x0C], 0x3E);
  EXPECT_EQ(m->ega.crtc[0x0D], 0x80);
  EXPECT_EQ(pc::inb(0x1234), 0xFF);   // nothing answers there
}

TEST_F(BareMachine, MouseDriverHideCountAndReleaseCounter) {
  auto reset = pc::mouse::reset();
  EXPECT_TRUE(reset.present);
  EXPECT_EQ(m->mouse.hideCount, 1);
  pc::mouse::showCursor();
  EXPECT_EQ(m->mouse.hideCount, 0);
  pc::mouse::showCursor();   // does not go below zero
  EXPECT_EQ(m->mouse.hideCount, 0);
  pc::mouse::hideCursor();
  pc::mouse::hideCursor();
  EXPECT_EQ(m->mouse.hideCount, 2);

  m->mouse.leftReleases = 3;
  EXPECT_EQ(pc::mouse::releaseCount(1), 0);   // the right button's count is not kept
  EXPECT_EQ(pc::mouse::releaseCount(0), 3);
  EXPECT_EQ(pc::mouse::releaseCount(0), 0);   // cleared by the call

  m->mouse.leftReleases = 2;
  m->mouse.x = 80;
  m->mouse.y = 16;
  m->mouse.buttons = 1;
  const auto state = pc::mouse::state();
  EXPECT_EQ(state.x, 80);
  EXPECT_EQ(state.y, 16);
  EXPECT_EQ(state.buttons, 1);
  reset = pc::mouse::reset();
  EXPECT_EQ(m->mouse.leftReleases, 0);
  EXPECT_EQ(m->mouse.hideCount, 1);

  m->mouse.installed = false;
  EXPECT_FALSE(pc::mouse::reset().present);
}

}  // namespace
