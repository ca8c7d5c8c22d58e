#include "support/x11/window_test.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "host/snapshot.h"
#include "host/window_scale.h"

namespace testsupport {

namespace fs = std::filesystem;

void WindowTest::SetUp() {
  const std::string missing = XSession::missingTool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
  x = std::make_unique<XSession>();
  if (!x->started()) GTEST_SKIP() << "Xvfb did not start";
  std::error_code ec;
  fs::create_directories(dir.file("home"), ec);
  for (const auto& entry :
       fs::directory_iterator(std::string(TAVO_BUILD_DIR) + "/tavo-defaults", ec)) {
    fs::copy_file(entry.path(), fs::path(dir.file("home")) / entry.path().filename(), ec);
  }
}

void WindowTest::TearDown() {
  if (program.pid > 0) {
    if (programRunning(program)) ::kill(program.pid, SIGKILL);
    finishProgram(program);
  }
}

ProgramOptions WindowTest::sessionOptions(bool window) const {
  const std::string work = dir.file(window ? "work" : "scripted");
  ProgramOptions o;
  o.environment = {{"TAVO_HOME", dir.file("home")}, {"TAVO_DRIVE_C", work}};
  if (window) {
    o.environment.emplace_back("DISPLAY", x->displayName());
    o.environment.push_back(windowSanitizerOptions());
    o.unset = {"TAVO_HOST", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  }
  o.workingDirectory = work;
  o.snapshotDirectory = dir.path();
  o.timeoutSeconds = 60;
  return o;
}

Image WindowTest::snapshotInWindow(const std::string& name, int width, int height) const {
  const Image shot = readPng(dir.file(name + ".png"));
  pc::Frame frame{shot.width, shot.height, shot.pixels};
  pc::Frame composed;
  host::composeWindow(frame, width, height, composed);
  return Image{composed.width, composed.height, composed.pixels};
}

::testing::AssertionResult WindowTest::showsSoon(const Image& expected, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  Image shown;
  for (;;) {
    shown = x->capture(window);
    if (shown.width == expected.width && shown.height == expected.height &&
        shown.pixels == expected.pixels)
      return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  size_t differ = 0;
  for (size_t i = 0; i < shown.pixels.size() && i < expected.pixels.size(); ++i)
    differ += shown.pixels[i] != expected.pixels[i];
  if (const char* keep = std::getenv("WINDOW_TEST_SHOTS")) {
    // A parameterised test's name holds a slash.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    const std::string stem = std::string(keep) + "/" + test + "-" + what;
    std::string error;
    (void)host::writePng(stem + "-expected.png", expected.width, expected.height, expected.pixels,
                         error);
    (void)host::writePng(stem + "-shown.png", shown.width, shown.height, shown.pixels, error);
  }
  return ::testing::AssertionFailure() << what << ": the " << shown.width << " x " << shown.height
                                       << " window differs in " << differ << " pixels";
}

}  // namespace testsupport
