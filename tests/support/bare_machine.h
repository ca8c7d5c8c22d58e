// Machines without a host, for the tests of the emulated PC's own units and services.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "pc/machine.h"
#include "pc/services.h"
#include "pc/video_bios.h"

namespace testsupport {

// A machine fresh from power-on and then set to the BIOS video mode, not attached.
inline std::unique_ptr<pc::Machine> machineInMode(uint8_t mode) {
  auto m = std::make_unique<pc::Machine>();
  pc::setVideoMode(*m, mode);
  return m;
}

// An attached machine with no host: the services act on its state alone.
class BareMachine : public testing::Test {
 protected:
  void SetUp() override {
    pc::initMachine(*m, {});
    pc::attachMachine(m.get());
  }
  void TearDown() override { pc::attachMachine(nullptr); }
  std::unique_ptr<pc::Machine> m = std::make_unique<pc::Machine>();
};

}  // namespace testsupport
