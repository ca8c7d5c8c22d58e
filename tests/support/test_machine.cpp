#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

TestMachine::TestMachine(std::string_view script, pc::DosConfig config)
    : machine_(std::make_unique<pc::Machine>()), host_(std::make_unique<host::ScriptHost>()) {
  std::string error;
  loaded_ = host_->load(script, error);
  if (!loaded_) ADD_FAILURE() << "script refused: " << error;
  machine_->host = host_.get();
  pc::initMachine(*machine_, config);
  pc::attachMachine(machine_.get());
}

TestMachine::~TestMachine() { pc::attachMachine(nullptr); }

}  // namespace testsupport
