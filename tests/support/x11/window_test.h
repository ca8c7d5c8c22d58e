// The window tests' fixture: an X server of the test's own, a home holding the bundled defaults
// as a user's first start gets them, the program under test (ended at the test's end if it is
// still running), and the comparison of its window with the script host's snapshot.
// Skips the test where Xvfb, xdotool or setxkbmap is missing.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/png_read.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/x11/x_session.h"

namespace testsupport {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A session in the window (in work/) or on the script host (in scripted/): each works in a
  // directory of its own, so that what one saved does not change what the other loads.
  ProgramOptions sessionOptions(bool window) const;

  // The script host's snapshot NAME.png as a window of this size shows it.
  Image snapshotInWindow(const std::string& name, int width, int height) const;

  // Waits up to 10 s for the window to show the picture: the host redraws after the events have
  // come. WINDOW_TEST_SHOTS=dir keeps what was expected and what was shown when they differ, as
  // TEST-WHAT-expected.png and TEST-WHAT-shown.png.
  ::testing::AssertionResult showsSoon(const Image& expected, const std::string& what);

  TempDir dir;
  std::unique_ptr<XSession> x;
  StartedProgram program;
  unsigned long window = 0;
};

}  // namespace testsupport
