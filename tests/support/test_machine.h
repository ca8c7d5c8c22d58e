// A machine driven by the script host, for tests that run program code in process.
//
//   testsupport::TestMachine tm(R"(<F10> "l" <Enter>)");
//   runTheCode();                 // services act on tm.machine()
//   EXPECT_TRUE(tm.host().finished());
//
// The script is parsed first; a malformed one fails the test with the parser's message. When
// the script is used up and the code wants a key, the test process ends with exit status 3 and
// a message on stderr, so a test can never hang.
#pragma once
#include <memory>
#include <string_view>

#include "host/script_host.h"
#include "pc/machine.h"

namespace testsupport {

struct TestMachine {
  explicit TestMachine(std::string_view script, pc::DosConfig config = {});
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  pc::Machine& machine() { return *machine_; }
  host::ScriptHost& host() { return *host_; }
  // False when the script was refused (the test has already been failed).
  bool loaded() const { return loaded_; }

 private:
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<host::ScriptHost> host_;
  bool loaded_ = false;
};

}  // namespace testsupport
