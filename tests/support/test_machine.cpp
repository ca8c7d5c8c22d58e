#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/dos.h"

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

// Files a test left open go back to the host with the machine.
TestMachine::~TestMachine() {
  pc::closeAllFiles(machine_->dos);
  pc::attachMachine(nullptr);
}

}  // namespace testsupport
